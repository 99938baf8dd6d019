/*
 * Builds a modal prompt for one line of text entirely in code. The constructor creates the
 * controls and hooks two handlers: the create handler sets the font size and geometry, and the
 * activate handler looks up font name and captions afresh at each activation, so the texts follow
 * what DialogTexts returns then.
 */
#include "dialogs/strinput.h"

#include "dialogs/message.h"

namespace kardeno {

TStringInputDlg* StringInputDlg = nullptr;

TStringInputDlg::TStringInputDlg(TComponent* AOwner) : TForm(AOwner) {
    SetName("StringInputDlg");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);

    Bevel1 = new TBevel(this);
    Bevel1->SetName("Bevel1");
    Bevel1->SetParent(this);
    Bevel1->SetShape(bsFrame);

    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetParent(this);

    InputEdit = new TEdit(this);
    InputEdit->SetName("InputEdit");
    InputEdit->SetParent(this);
    InputEdit->SetTabStop(true);

    OKBtn = new TBitBtn(this);
    OKBtn->SetName("OKBtn");
    OKBtn->SetParent(this);
    OKBtn->SetKind(bkOK);
    OKBtn->SetTabStop(true);

    CancelBtn = new TBitBtn(this);
    CancelBtn->SetName("CancelBtn");
    CancelBtn->SetParent(this);
    CancelBtn->SetKind(bkCancel);
    CancelBtn->SetTabStop(true);

    // Hooked last, when the controls the handlers touch exist.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
}

void TStringInputDlg::FormCreate(TObject*) {
    Font()->SetSize(ScaledFontSizes[9]);
    SetClientWidth(420);
    SetClientHeight(214);
    // The frame ends at 8 + 161 = 169, ten pixels above the buttons; these end at 179 + 27 = 206,
    // eight above the client edge of 214.
    Bevel1->SetBounds(8, 8, 401, 161);
    OKBtn->SetBounds(185, 179, 110, 27);
    CancelBtn->SetBounds(300, 179, 110, 27);
    Label1->SetLeft(20);
    Label1->SetTop(60);
    InputEdit->SetBounds(20, 84, 378, 22);
}

void TStringInputDlg::FormActivate(TObject*) {
    const TLanguageTexts& texts = DialogTexts();
    Font()->SetName(DialogFontName());
    SetCaption(texts.AppText<750>());
    OKBtn->SetCaption(texts.AppText<6765>());
    CancelBtn->SetCaption(texts.AppText<6796>());
}

} // namespace kardeno
