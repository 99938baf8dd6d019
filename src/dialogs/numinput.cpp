/*
 * Asks the user for a number within a range, with an optional check box that disables the edit. On
 * activation ApplyRange loads the caller's bounds and value into the edit, and the range text is
 * built from the limits the edit then holds. LayOut stacks the controls by their current heights.
 * On OK, FormClose checks the entry and keeps the dialog open if it had to be corrected, with the
 * range text in red. FormHide resets the optional features for the next caller.
 */
#include "dialogs/numinput.h"

#include "components/numedit.h"
#include "dialogs/message.h"
#include "platform/sysutils.h"

namespace kardeno {

TNumberInputDlg* NumberInputDlg = nullptr;

// Orders the three settings so that the limits do not cross and the value stays between them,
// starting from an edit closed to the single value point. From 50 to a range of 1 to 10 with value
// 5, the steps give 1 to 50, then 5, then 1 to 10. From 0 to a range of 5 to 10, the maximum rises
// first, then the value, then the minimum. This needs lower <= upper and a value within them.
TRangeOrder InputRangeOrder(Extended point, Extended lower, Extended upper) {
    using enum TRangeStep;
    if (upper <= point) return {Min, Value, Max};
    if (point >= lower) return {Max, Min, Value};
    return {Max, Value, Min};
}

// Adds no spaces of its own, so before and between must bring theirs.
std::string InputRangeText(const std::string& before, const std::string& between, Extended min,
                           Extended max, bool wholeNumbers) {
    auto number = [wholeNumbers](Extended v) {
        return wholeNumbers ? IntToStr(Round(v)) : NumberText(v, tnExtended, 0);
    };
    return before + number(min) + between + number(max);
}

TNumberInputDlg::TNumberInputDlg(TComponent* AOwner) : TForm(AOwner) {
    SetName("NumberInputDlg");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetClientWidth(370);
    SetClientHeight(178);

    auto label = [this](const char* name, int top) {
        auto* l = new TLabel(this);
        l->SetName(name);
        l->SetParent(this);
        l->SetLeft(16);
        l->SetTop(top);
        return l;
    };
    Label1 = label("Label1", 14);
    Label2 = label("Label2", 36);
    // Keeps the normal colour so that ShowRangeWarning can undo the red.
    FRangeColor = Label2->Font()->Color();

    InputEdit = new TSpinNumberEdit(this);
    InputEdit->SetName("InputEdit");
    InputEdit->SetParent(this);
    InputEdit->SetBounds(16, 60, 200, 22);
    InputEdit->SetTypeOfNumber(tnExtended);
    InputEdit->SetSpinnerVisible(false);
    InputEdit->SetWhenInvalidNumber(tnNearestRange);
    InputEdit->SetTabStop(true);

    CheckBox1 = new TCheckBox(this);
    CheckBox1->SetName("CheckBox1");
    CheckBox1->SetParent(this);
    CheckBox1->SetBounds(16, 96, 338, 20);
    CheckBox1->SetTabStop(true);
    CheckBox1->SetVisible(false);

    OKBtn = new TBitBtn(this);
    OKBtn->SetName("OKBtn");
    OKBtn->SetParent(this);
    OKBtn->SetKind(bkOK);
    OKBtn->SetBounds(128, 137, 110, 27);
    OKBtn->SetTabStop(true);

    CancelBtn = new TBitBtn(this);
    CancelBtn->SetName("CancelBtn");
    CancelBtn->SetParent(this);
    CancelBtn->SetKind(bkCancel);
    CancelBtn->SetBounds(244, 137, 110, 27);
    CancelBtn->SetTabStop(true);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnShow = [this](TObject*) { LayOut(); };
    OnHide = [this](TObject* s) { FormHide(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    InputEdit->Edit->OnInvalidInput = [this](TObject*) { ShowRangeWarning(true); };
    CheckBox1->OnClick = [this](TObject* s) { CheckBox1Click(s); };
    OKBtn->OnClick = [this](TObject* s) { OKBtnClick(s); };
}

void TNumberInputDlg::FormCreate(TObject*) {
    Font()->SetSize(ScaledFontSizes[9]);
}

// Closes the edit to its old minimum first, the state InputRangeOrder counts on, then opens it to
// the new range one step at a time.
void TNumberInputDlg::ApplyRange() {
    Extended point = InputEdit->MinValue();
    InputEdit->SetMaxValue(point);
    InputEdit->SetValue(point);
    for (TRangeStep step : InputRangeOrder(point, LowerBound, UpperBound)) {
        switch (step) {
        case TRangeStep::Min:
            InputEdit->SetMinValue(LowerBound);
            break;
        case TRangeStep::Max:
            InputEdit->SetMaxValue(UpperBound);
            break;
        case TRangeStep::Value:
            InputEdit->SetValue(Value);
            break;
        }
    }
}

void TNumberInputDlg::FormActivate(TObject*) {
    const TLanguageTexts& texts = DialogTexts();
    Font()->SetName(DialogFontName());
    SetCaption(texts.AppText<709>());
    OKBtn->SetCaption(texts.AppText<6765>());
    CancelBtn->SetCaption(texts.AppText<6796>());

    ApplyRange();
    Label2->SetCaption(InputRangeText(texts.AppText<8725>(), texts.AppText<7354>(),
                                      InputEdit->MinValue(), InputEdit->MaxValue(),
                                      InputEdit->TypeOfNumber() == tnLongInteger));
    // Giving the edit its range is no refusal of the user's.
    InputEdit->Edit->TakeCorrected();
    // Also clears a red that ApplyRange may have caused through OnInvalidInput.
    ShowRangeWarning(false);

    // OnShow has already laid the dialog out, but the font and captions set above can change the
    // label heights.
    LayOut();
    // With the box ticked the edit is about to be disabled, so the focus goes to the box. If
    // RememberValue is on, the caller must have set RememberedValue beforehand.
    if (CheckBox1->Visible() && CheckBox1->Checked()) {
        CheckBox1->SetFocus();
        InputEdit->SetSelLength(0);
        InputEdit->SetEnabled(false);
        if (RememberValue) InputEdit->SetValue(RememberedValue);
    } else {
        InputEdit->SelectAllAndFocus();
    }
}

// Each control hangs below the one before it, so the order of the steps matters. With both labels
// 13 high, Label1 at 14 puts Label2 at 33 and the edit at 54; an empty Label1 lets Label2 move up
// to 14. A hidden check box takes no room.
void TNumberInputDlg::LayOut() {
    auto bottom = [](const TControl* c) { return c->Top() + c->Height(); };
    int y = Label1->Top();
    if (!Label1->Caption().empty()) y = bottom(Label1) + 6;
    Label2->SetTop(y);
    InputEdit->SetTop(bottom(Label2) + 8);
    y = bottom(InputEdit) + 14;
    if (CheckBox1->Visible()) {
        CheckBox1->SetTop(y);
        y = bottom(CheckBox1) + 14;
    }
    OKBtn->SetTop(y);
    CancelBtn->SetTop(y);
    SetClientHeight(bottom(OKBtn) + 14);
}

void TNumberInputDlg::CheckBox1Click(TObject*) {
    if (CheckBox1->Checked()) {
        // Ticking stores the current value and unticking puts it back, replacing whatever the edit
        // showed in between.
        if (RememberValue) RememberedValue = InputEdit->Value();
        InputEdit->SetEnabled(false);
        InputEdit->SetSelLength(0);
    } else {
        InputEdit->SetEnabled(true);
        InputEdit->SetSelLength(InputEdit->MaxLength());
        if (RememberValue) InputEdit->SetValue(RememberedValue);
    }
}

void TNumberInputDlg::OKBtnClick(TObject*) {
    // Enter can press OK while the edit still has the focus; moving the focus makes the user leave
    // the edit before the dialog closes.
    OKBtn->SetFocus();
}

void TNumberInputDlg::ShowRangeWarning(bool on) {
    Label2->Font()->SetColor(on ? clRed : FRangeColor);
}

void TNumberInputDlg::FormClose(TObject*, TCloseAction& Action) {
    // Cancel, and an edit disabled by the check box, need no valid number.
    if (ModalResult() != mrOk || !InputEdit->Enabled()) return;
    // A typed value outside the range (or no number) was brought into it by
    // this check or when the click on OK took the focus: the dialog stays
    // open so that the value it became is seen before it is taken.
    TNumberEdit* edit = InputEdit->Edit;
    const bool kept = edit->CheckText();
    // TakeCorrected stands first so that it runs even when CheckText failed. With a range of 1 to
    // 10, a typed 50 becomes 10 and the dialog stays open; a second OK accepts the 10.
    if (edit->TakeCorrected() || !kept) {
        Action = caNone;
        ShowRangeWarning(true);
        edit->SetFocus();
        edit->SelectAll();
    }
}

// The bounds, the value, Label1's caption and the tick itself are not reset, so each caller must
// set those it relies on.
void TNumberInputDlg::FormHide(TObject*) {
    InputEdit->SetEnabled(true);
    InputEdit->SetSpinnerVisible(false);
    CheckBox1->SetVisible(false);
    RememberValue = false;
}

} // namespace kardeno
