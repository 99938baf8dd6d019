#include "files/hardcopy.h"

#include "platform/printers.h"

namespace kardeno {

// Until the hard-copy drawing exists the page stays empty.
void PrintHardCopy(int, bool preview) {
    if (preview) return;
    TPrinter* printer = Printer();
    printer->SetOrientation(poLandscape);
    printer->Title = "Hard copy";
    printer->BeginDoc();
    printer->EndDoc();
}

} // namespace kardeno
