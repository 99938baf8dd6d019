// The hard-copy form (automatic saving: files/autodsk.h; print preview:
// files/unit1.h).
#pragma once

#include "files/autodsk.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

namespace kardeno {

class THardcopyDlg : public TForm {
public:
    explicit THardcopyDlg(TComponent* AOwner);
    ~THardcopyDlg() override;
    const char* ClassName() const override { return "THardcopyDlg"; }

    // The port address of the chosen printer: 888, 632 or 956 for a
    // printer on LPT1, LPT2 or LPT3, else -1.
    virtual int DeterminePrinterPort() { return -1; }

    // The print action, as when PrintBtn is pressed.
    virtual void PrintButtonClick(TObject* Sender) { (void)Sender; }

    TButton* PrintBtn = nullptr;
    int nInstrument = 0;
    bool bReportMode = false;
};

extern THardcopyDlg* HardcopyDlg;

} // namespace kardeno
