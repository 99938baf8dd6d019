/*
 * Lays out the measuring-time dialog at fixed positions: a title, three choices and the OK and
 * Cancel buttons; the value fields are left to the caller.
 */
#include "recorder/transfr.h"

namespace kardeno {

TTransFreqDlg::TTransFreqDlg(TComponent* AOwner) : TForm(AOwner) {
    SetName("TransFreqDlg");
    SetBounds(0, 0, 300, 180);
    TitleLabel = new TLabel(this);
    TitleLabel->SetParent(this);
    TitleLabel->SetBounds(8, 8, 280, 16);
    RadioButton1 = new TRadioButton(this);
    RadioButton2 = new TRadioButton(this);
    RadioButton3 = new TRadioButton(this);
    int top = 32;
    // The choices get tops 32, 58 and 84, so the last ends at 104, clear of the buttons at 140.
    for (TRadioButton* button : {RadioButton1, RadioButton2, RadioButton3}) {
        button->SetParent(this);
        button->SetBounds(8, top, 280, 20);
        top += 26;
    }
    OKBtn = new TBitBtn(this);
    OKBtn->SetParent(this);
    OKBtn->SetBounds(60, 140, 80, 26);
    OKBtn->SetKind(bkOK);
    CancelBtn = new TBitBtn(this);
    CancelBtn->SetParent(this);
    CancelBtn->SetBounds(160, 140, 80, 26);
    CancelBtn->SetKind(bkCancel);
}

} // namespace kardeno
