/*
 * Shows a modal OK/Cancel question through one dialog that is built on the first call and reused.
 * Confirm puts the question into the label, centres the form and turns the modal result into a
 * bool. The constructor creates the controls and hooks the two handlers: FormCreate positions the
 * controls from the client size, FormActivate fills in the captions.
 */
#include "dialogs/confirm.h"

#include "core/global.h"
#include "dialogs/message.h"
#include "platform/application.h"

namespace kardeno {

TConfirmDlg* ConfirmDlg = nullptr;

TConfirmLayout LayConfirmDialog(int clientWidth, int clientHeight, int buttonHeight) {
    TConfirmLayout l;
    // With 400 x 150 and 27-pixel buttons, top is 115, Cancel starts at 282 and OK at 164. The
    // bevel is 384 x 99 and so ends at 107, 8 above the buttons.
    int top = clientHeight - 8 - buttonHeight;
    l.Cancel = Bounds(clientWidth - 118, top, 110, buttonHeight);
    l.OK = Bounds(l.Cancel.Left - 118, top, 110, buttonHeight);
    l.Bevel = Bounds(8, 8, clientWidth - 16, clientHeight - (buttonHeight + 24));
    l.Label = Bounds(16, 16, l.Bevel.Width() - 16, l.Bevel.Height() - 16);
    return l;
}

TConfirmDlg::TConfirmDlg(TComponent* AOwner) : TForm(AOwner) {
    SetName("ConfirmDlg");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetPosition(poScreenCenter);
    Font()->SetName("Arial");
    Font()->SetHeight(-13);
    Font()->SetColor(clBlack);
    SetClientWidth(400);
    SetClientHeight(150);

    Bevel1 = new TBevel(this);
    Bevel1->SetName("Bevel1");
    Bevel1->SetParent(this);
    Bevel1->SetShape(bsFrame);

    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetParent(this);
    // With a fixed size the label keeps the rectangle from the layout, and a long question wraps
    // inside it.
    Label1->SetAutoSize(false);
    Label1->SetWordWrap(true);

    OKBtn = new TBitBtn(this);
    OKBtn->SetName("OKBtn");
    OKBtn->SetParent(this);
    OKBtn->SetKind(bkOK);
    OKBtn->SetBounds(0, 0, 110, 27);
    OKBtn->SetTabStop(true);

    CancelBtn = new TBitBtn(this);
    CancelBtn->SetName("CancelBtn");
    CancelBtn->SetParent(this);
    CancelBtn->SetKind(bkCancel);
    CancelBtn->SetBounds(0, 0, 110, 27);
    CancelBtn->SetTabStop(true);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
}

void TConfirmDlg::FormCreate(TObject*) {
    TConfirmLayout l = LayConfirmDialog(ClientWidth(), ClientHeight(), CancelBtn->Height());
    CancelBtn->SetBoundsRect(l.Cancel);
    OKBtn->SetBoundsRect(l.OK);
    Bevel1->SetBoundsRect(l.Bevel);
    Label1->SetBoundsRect(l.Label);
}

void TConfirmDlg::FormActivate(TObject*) {
    // Texts are fetched at each activation because the dialog outlives a single question.
    const TLanguageTexts& texts = DialogTexts();
    SetCaption(texts.AppText<41545>());
    OKBtn->SetCaption(texts.AppText<6765>());
    CancelBtn->SetCaption(texts.AppText<6796>());
}

bool Confirm(TControl* over, const std::string& question) {
    if (!ConfirmDlg) ConfirmDlg = Create<TConfirmDlg>(&Application);
    ConfirmDlg->Label1->SetCaption(question);
    CenterFormOverControl(over, ConfirmDlg);
    // Any result but mrOk, such as closing the window, counts as a no.
    return ConfirmDlg->ShowModal() == mrOk;
}

} // namespace kardeno
