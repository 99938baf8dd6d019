// TDFTProgressForm: the progress of the spectrum window's DFT command, with
// the remaining time and an Abort button. It exists only while the command
// runs (the command makes and releases it).
#pragma once

#include "components/progress.h"
#include "core/global.h"
#include "platform/buttons.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

#include <cstdint>

namespace kardeno {

class TDFTProgressForm : public TForm {
public:
    explicit TDFTProgressForm(TComponent* AOwner);
    const char* ClassName() const override { return "TDFTProgressForm"; }

    // Notes the start time.
    void FormShow(TObject* Sender);
    // Progress at bin k of the source being transformed: both bars and the
    // remaining time. With no work to do the form stays as it is.
    void UpdateProgress(int32_t k);
    // Abort: the transform stops at its next report.
    void BitBtn1Click(TObject* Sender);

    TLabel* Label1;                         // the source being transformed
    TLabel* Label2;                         // "Totaal:"
    TLabel* ETA;                            // the remaining time
    TBitmapProgressBar* BitmapProgressBar1; // all sources
    TBitmapProgressBar* BitmapProgressBar2; // the current source
    TBitBtn* BitBtn1;

    uint64_t StartTicks = 0;
    int32_t TotalWork = 0;
    int32_t DoneWork = 0;
    uint16_t SourceCount = 0;
};

// The form while a DFT runs; nullptr otherwise.
extern TDFTProgressForm* DFTProgressForm;

} // namespace kardeno
