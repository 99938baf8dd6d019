/*
 * Puts a menu command's question to the user in a modal dialog and brings the answer back in the
 * request that carried the set-up. The number, comment and confirm runners each stamp the
 * request's Kind and hand it, with a routine that shows the real form, to RunMenuDialog, which
 * uses the hook in MenuContext or else that routine. True means the dialog was accepted, and
 * callers read the answer only then.
 */
#include "instruments/menus/menudialogs.h"

#include "core/global.h"
#include "dialogs/comment.h"
#include "dialogs/confirm.h"
#include "dialogs/numinput.h"
#include "platform/application.h"
#include "platform/forms.h"

#include <memory>
#include <sstream>

namespace kardeno {

namespace {

// The request keeps its control const; the cast gives the mutable pointer that is passed to
// CenterFormOverControl.
TControl* Over(const TMenuDialogRequest& request) {
    return const_cast<TControl*>(request.CenteredOver);
}

// A form made for one use (its OnCreate run), freed on every way out.
template <class Form> struct TOneUseForm {
    Form* F = Create<Form>(&Application);
    ~TOneUseForm() { F->Free(); }
};

// Uses the shared NumberInputDlg when it exists. Otherwise own holds a form for this call and
// frees it on return, after the answers have been copied out.
bool ShowNumberForm(TMenuDialogRequest& r) {
    std::unique_ptr<TOneUseForm<TNumberInputDlg>> own;
    TNumberInputDlg* dlg = NumberInputDlg;
    if (!dlg) {
        own = std::make_unique<TOneUseForm<TNumberInputDlg>>();
        dlg = own->F;
    }
    dlg->Label1->SetCaption(r.Prompt);
    dlg->InputEdit->SetTypeOfNumber(r.bFloat ? tnExtended : tnLongInteger);
    if (r.NumberOfSteps > 0) dlg->InputEdit->SetNumberOfSteps(r.NumberOfSteps);
    dlg->InputEdit->SetSpinnerVisible(r.bSpinner);
    dlg->UpperBound = r.MaxValue;
    dlg->Value = r.Value;
    dlg->LowerBound = r.MinValue;
    bool withBox = !r.CheckBoxCaption.empty();
    if (withBox) {
        dlg->CheckBox1->SetCaption(r.CheckBoxCaption);
        dlg->CheckBox1->SetChecked(r.bChecked);
        dlg->CheckBox1->SetVisible(true);
        dlg->RememberValue = true;
        dlg->InputEdit->SetEnabled(!r.bChecked);
    }
    CenterFormOverControl(Over(r), dlg);
    bool ok = dlg->ShowModal() == mrOk;
    if (ok) {
        r.Value = dlg->InputEdit->Value();
        // Without a check box bChecked comes back false after OK. On cancel neither Value nor
        // bChecked is touched.
        r.bChecked = withBox && dlg->CheckBox1->Checked();
    }
    // The shared form outlives this call, so the box is hidden and the edit enabled again after
    // cancel as well as OK; otherwise the next caller would inherit them.
    dlg->CheckBox1->SetVisible(false);
    dlg->InputEdit->SetEnabled(true);
    return ok;
}

std::string JoinLines(const std::array<std::string, 3>& lines) {
    return lines[0] + "\n" + lines[1] + "\n" + lines[2];
}

void SplitLines(const std::string& text, std::array<std::string, 3>& lines) {
    std::istringstream in(text);
    // Fills exactly three lines: "a\nb" gives "a", "b" and an empty third, and text after a third
    // line break is dropped.
    for (auto& line : lines)
        if (!std::getline(in, line)) line.clear();
}

} // namespace

bool RunMenuDialog(TMenuDialogRequest& request,
                   const std::function<bool(TMenuDialogRequest&)>& showForm) {
    if (MenuContext.ShowDialog) return MenuContext.ShowDialog(request);
    return showForm ? showForm(request) : false;
}

bool RunNumberDialog(TMenuDialogRequest& request) {
    request.Kind = TMenuDialogKind::NumberInput;
    return RunMenuDialog(request, ShowNumberForm);
}

bool RunCommentDialog(TMenuDialogRequest& request, std::array<std::string, 3>& lines) {
    request.Kind = TMenuDialogKind::CommentInput;
    request.Text = JoinLines(lines);
    // The form reads the caller's lines through the reference but writes its answer to Text; the
    // lines change only after OK, by SplitLines below.
    bool ok = RunMenuDialog(request, [&lines](TMenuDialogRequest& r) {
        TOneUseForm<TInputCommentDlg> dlg;
        dlg.F->Label1->SetCaption(r.Prompt);
        dlg.F->Label2->SetCaption("");
        dlg.F->CommentRule1->SetText(lines[0]);
        dlg.F->CommentRule2->SetText(lines[1]);
        dlg.F->CommentRule3->SetText(lines[2]);
        CenterFormOverControl(Over(r), dlg.F);
        if (dlg.F->ShowModal() != mrOk) return false;
        r.Text = dlg.F->CommentRule1->Text() + "\n" + dlg.F->CommentRule2->Text() + "\n" +
                 dlg.F->CommentRule3->Text();
        return true;
    });
    if (ok) SplitLines(request.Text, lines);
    return ok;
}

bool RunConfirmDialog(TMenuDialogRequest& request) {
    request.Kind = TMenuDialogKind::Confirm;
    return RunMenuDialog(request, [](TMenuDialogRequest& r) {
        TOneUseForm<TConfirmDlg> dlg;
        dlg.F->Label1->SetCaption(r.Prompt);
        CenterFormOverControl(Over(r), dlg.F);
        return dlg.F->ShowModal() == mrOk;
    });
}

TMenuDialogRequest MenuDialogRequest(TMenuDialogKind kind, const std::string& prompt,
                                     const TControl* over) {
    TMenuDialogRequest request;
    request.Kind = kind;
    request.Prompt = prompt;
    request.CenteredOver = over;
    return request;
}

} // namespace kardeno
