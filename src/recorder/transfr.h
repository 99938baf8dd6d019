// The recorder's measuring-time dialog: sample interval, total time and
// number of points; the dialog works out the third from the two entered.
// For now it holds the three fields and shows them unchanged.
#pragma once

#include "app/global.h"
#include "platform/buttons.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

#include <cstdint>

namespace kardeno {

class TTransFreqDlg : public TForm {
public:
    explicit TTransFreqDlg(TComponent* AOwner);
    const char* ClassName() const override { return "TTransFreqDlg"; }

    TLabel* TitleLabel;
    TRadioButton* RadioButton1;
    TRadioButton* RadioButton2;
    TRadioButton* RadioButton3;
    TBitBtn* OKBtn;
    TBitBtn* CancelBtn;

    // Set by the caller, read back after OK.
    Extended rSampleInterval = 0; // seconds
    Extended rTotalTime = 0;      // seconds
    int32_t lPoints = 0;
};

} // namespace kardeno
