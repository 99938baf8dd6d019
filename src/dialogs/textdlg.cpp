/*
 * Builds a read-only text box with a gauge and two buttons, and fills it for its next use.
 * FillTextInfo sets everything that differs between uses except the gauge, which the caller
 * handles; activation then looks up font and captions again.
 */
#include "dialogs/textdlg.h"

#include "dialogs/message.h"

namespace kardeno {

TTextInfoDlg* TextInfoDlg = nullptr;

void FillTextInfo(TTextInfoDlg& info, const std::string& caption,
                  std::initializer_list<std::string> lines, bool ok, bool cancel) {
    info.SetCaption(caption);
    // Without this the lines would be added below those of the previous use.
    info.Memo1->Lines()->Clear();
    for (const std::string& line : lines)
        info.Memo1->Lines()->Add(line);
    info.OKBtn->SetVisible(ok);
    info.CancelBtn->SetVisible(cancel);
    // The box is reused, so an answer left from an earlier showing must not be taken for the new
    // one.
    info.SetModalResult(mrNone);
}

TTextInfoDlg::TTextInfoDlg(TComponent* AOwner) : TForm(AOwner) {
    SetName("TextInfoDlg");
    SetBorderStyle(bsDialog);
    SetBorderIcons(0);
    SetPosition(poScreenCenter);
    SetClientWidth(420);
    SetClientHeight(260);

    Memo1 = new TMemo(this);
    Memo1->SetName("Memo1");
    Memo1->SetParent(this);
    Memo1->SetBounds(8, 8, 404, 201);
    Memo1->SetReadOnly(true);
    Memo1->SetScrollBars(ssVertical);
    Memo1->SetTabStop(true);

    Gauge1 = new TGauge(this);
    Gauge1->SetName("Gauge1");
    Gauge1->SetParent(this);
    // The gauge ends at 8 + 170 = 178, left of OKBtn at 185 and on the same row, so gauge and both
    // buttons can show together without overlapping.
    Gauge1->SetBounds(8, 223, 170, 27);
    Gauge1->SetForeColor(clRed);
    Gauge1->SetShowText(false);
    Gauge1->SetVisible(false);

    OKBtn = new TBitBtn(this);
    OKBtn->SetName("OKBtn");
    OKBtn->SetParent(this);
    OKBtn->SetKind(bkOK);
    OKBtn->SetBounds(185, 223, 110, 27);
    OKBtn->SetTabStop(true);

    CancelBtn = new TBitBtn(this);
    CancelBtn->SetName("CancelBtn");
    CancelBtn->SetParent(this);
    CancelBtn->SetKind(bkCancel);
    CancelBtn->SetBounds(302, 223, 110, 27);
    CancelBtn->SetTabStop(true);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
}

void TTextInfoDlg::FormCreate(TObject*) {
    Font()->SetSize(ScaledFontSizes[9]);
}

void TTextInfoDlg::FormActivate(TObject*) {
    const TLanguageTexts& texts = DialogTexts();
    Font()->SetName(DialogFontName());
    SetCaption(texts.AppText<873>());
    OKBtn->SetCaption(texts.AppText<6765>());
    CancelBtn->SetCaption(texts.AppText<6796>());
}

} // namespace kardeno
