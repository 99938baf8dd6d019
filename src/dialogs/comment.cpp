/*
 * Shows a small modal form that asks for three lines of text. The constructor builds the controls
 * at fixed places, while the texts and font name, which come from the language settings, wait
 * until the form is activated. AskComment carries the whole use: it fills the labels and edits,
 * shows the form, copies the edits back only on OK and frees the form on every way out.
 */
#include "dialogs/comment.h"

#include "dialogs/message.h"

namespace kardeno {

TInputCommentDlg::TInputCommentDlg(TComponent* AOwner) : TForm(AOwner) {
    SetName("InputCommentDlg");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetClientWidth(420);
    SetClientHeight(170);

    auto label = [this](const char* name, int top) {
        auto* l = new TLabel(this);
        l->SetName(name);
        l->SetParent(this);
        l->SetLeft(20);
        l->SetTop(top);
        return l;
    };
    Label1 = label("Label1", 12);
    Label2 = label("Label2", 32);

    auto edit = [this](const char* name, int top) {
        auto* e = new TEdit(this);
        e->SetName(name);
        e->SetParent(this);
        e->SetBounds(20, top, 380, 22);
        e->SetMaxLength(CommentLineLength);
        e->SetTabStop(true);
        return e;
    };
    CommentRule1 = edit("CommentRule1", 56);
    CommentRule2 = edit("CommentRule2", 77);
    CommentRule3 = edit("CommentRule3", 98);

    OKBtn = new TBitBtn(this);
    OKBtn->SetName("OKBtn");
    OKBtn->SetParent(this);
    OKBtn->SetKind(bkOK);
    OKBtn->SetBounds(174, 135, 110, 27);
    OKBtn->SetTabStop(true);

    CancelBtn = new TBitBtn(this);
    CancelBtn->SetName("CancelBtn");
    CancelBtn->SetParent(this);
    CancelBtn->SetKind(bkCancel);
    CancelBtn->SetBounds(290, 135, 110, 27);
    CancelBtn->SetTabStop(true);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
}

void TInputCommentDlg::FormCreate(TObject*) {
    Font()->SetSize(ScaledFontSizes[9]);
}

void TInputCommentDlg::FormActivate(TObject*) {
    const TLanguageTexts& texts = DialogTexts();
    Font()->SetName(DialogFontName());
    SetCaption(texts.AppText<750>());
    OKBtn->SetCaption(texts.AppText<6765>());
    CancelBtn->SetCaption(texts.AppText<6796>());
    // Each edit starts on the last pixel row of the one above, so the touching borders share a
    // row: with the height of 22, 56 gives 77 and then 98. The order matters, as the third edit's
    // place is read from the second's new one.
    CommentRule2->SetTop(CommentRule1->Top() + CommentRule1->Height() - 1);
    CommentRule3->SetTop(CommentRule2->Top() + CommentRule2->Height() - 1);
    CommentRule1->SetFocus();
    CommentRule1->SelectAll();
}

bool AskComment(TControl* over, const std::string& prompt, std::array<std::string, 3>& lines) {
    // The dialog is made with a null owner, so this function has to free it itself, on the normal
    // way out and on the exception path.
    auto* dlg = Create<TInputCommentDlg>(nullptr);
    bool ok = false;
    try {
        dlg->Label1->SetCaption(prompt);
        dlg->Label2->SetCaption("");
        dlg->CommentRule1->SetText(lines[0]);
        dlg->CommentRule2->SetText(lines[1]);
        dlg->CommentRule3->SetText(lines[2]);
        CenterFormOverControl(over, dlg);
        // Any answer other than OK leaves the caller's lines untouched.
        if (dlg->ShowModal() == mrOk) {
            lines = {dlg->CommentRule1->Text(), dlg->CommentRule2->Text(),
                     dlg->CommentRule3->Text()};
            ok = true;
        }
    } catch (...) {
        dlg->Free();
        throw;
    }
    dlg->Free();
    return ok;
}

} // namespace kardeno
