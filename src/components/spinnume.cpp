/*
 * Couples a number edit with a spin button so that arrow clicks and the Up and Down keys end in
 * the same two step methods. These read the value and limits from the edit, compute the target
 * with the free functions and pass it to ApplyStep, which writes it back. The edit holds the
 * value; this control adds only the step count. Focus given to the control is handed on to the
 * edit unless a component state flag is set.
 */
#include "components/spinnume.h"

#include "platform/keys.h"
#include "platform/messages.h"

#include <cmath>

namespace kardeno {

namespace {

// Steps smaller than this turn stepping off.
constexpr Extended MinStep = 1e-6L;

// The nearest integer, halves going up.
Extended NearUp(Extended x) {
    // Flooring after adding a half sends 2.5 to 3 and -2.5 to -2, so halves go up on both sides of
    // zero.
    return std::floor(x + 0.5L);
}

} // namespace

std::optional<Extended> SpinStepUp(Extended value, Extended minValue, Extended maxValue,
                                   int steps) {
    if (steps <= 0) return std::nullopt;
    Extended a = (maxValue - minValue) / steps;
    // Equal limits give a step of 0 and leave here, before the division by the range below.
    if (a >= -MinStep && a < MinStep) return std::nullopt;
    // From 0 to 10 in 5 steps a is 2; value 3 gives (2 + 3) / 10 * 5 = 2.5, rounded to 3, so the
    // result is 6.
    Extended k = NearUp((a + (value - minValue)) / (maxValue - minValue) * steps);
    Extended v = minValue + a * k;
    return v > maxValue ? maxValue : v;
}

std::optional<Extended> SpinStepDown(Extended value, Extended minValue, Extended maxValue,
                                     int steps) {
    if (steps <= 0) return std::nullopt;
    Extended a = (maxValue - minValue) / steps;
    if (a >= -MinStep && a <= MinStep) return std::nullopt;
    // On the same grid value 3 gives (3 - 2) / 10 * 5 = 0.5, rounded to 1, so the result is 2.
    Extended k = NearUp((value - minValue - a) / (maxValue - minValue) * steps);
    Extended v = minValue + a * k;
    return v < minValue ? minValue : v;
}

// ------------------------------------------------------------ TSpinNumberEdit

TSpinNumberEdit::TSpinNumberEdit(TComponent* AOwner) : TWinControl(AOwner) {
    Edit = new TNumberEdit(this);
    Edit->SetParent(this);
    // Key is passed by reference, so the zero that EditKeyDown writes gets back to the edit.
    Edit->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState) { EditKeyDown(Key); };
    SetBounds(Left(), Top(), 99, Edit->Height());
    Edit->SetBounds(1, 1, Edit->Width(), Edit->Height());
    Edit->SetTabStop(true);
    Edit->SetTabOrder(0);

    SpinButton = new TSpinButton(this);
    SpinButton->SetParent(this);
    Edit->SetWidth(Width() - SpinButton->Width());
    SpinButton->SetBounds(Edit->Width(), SpinButton->Top(), SpinButton->Width(), Height());
    SpinButton->OnDownClick = [this](TObject*) { StepDown(); };
    SpinButton->OnUpClick = [this](TObject*) { StepUp(); };
    SpinButton->SetVisible(true);
    SpinButton->SetTabStop(false);
    SpinButton->SetTabOrder(1);

    FNumberOfSteps = 1;
    Edit->OnChange = [this](TObject*) {
        if (OnChange) OnChange(this);
    };
}

void TSpinNumberEdit::SetNumberOfSteps(int value) {
    if (value <= 0 || value == FNumberOfSteps) return;
    FNumberOfSteps = value;
}

bool TSpinNumberEdit::SpinnerVisible() const {
    return SpinButton->Visible();
}

void TSpinNumberEdit::SetSpinnerVisible(bool value) {
    SpinButton->SetVisible(value);
}

void TSpinNumberEdit::SetEnabled(bool value) {
    try {
        Edit->SetEnabled(value);
        SpinButton->SetEnabled(value);
    } catch (const Exception&) {
        // Parts being destroyed with the owner need no new state.
    }
}

void TSpinNumberEdit::SetVisible(bool value) {
    try {
        Edit->SetVisible(value);
        if (value && !Quiet()) Edit->SetFocus();
    } catch (const Exception&) {
        // Parts being destroyed with the owner need no new state.
    }
}

bool TSpinNumberEdit::CanFocus() const {
    return TWinControl::CanFocus() && Edit && Edit->CanFocus();
}

void TSpinNumberEdit::SelectAllAndFocus() {
    Edit->SelectAll();
    if (!Quiet()) Edit->SetFocus();
}

void TSpinNumberEdit::SetFocus() {
    TWinControl::SetFocus();
    if (!Quiet()) Edit->SetFocus();
}

void TSpinNumberEdit::DoEnter() {
    TWinControl::DoEnter();
    if (!Quiet()) Edit->SetFocus();
}

void TSpinNumberEdit::ApplyStep(std::optional<Extended> value) {
    // No value means that stepping is off: number, focus and caret then stay as they are.
    if (!value) return;
    Edit->SetValue(*value);
    if (!Quiet()) Edit->SetFocus();
    Edit->SetSelStart(0);
}

void TSpinNumberEdit::StepUp() {
    ApplyStep(SpinStepUp(Edit->Value(), Edit->MinValue(), Edit->MaxValue(), FNumberOfSteps));
}

void TSpinNumberEdit::StepDown() {
    ApplyStep(SpinStepDown(Edit->Value(), Edit->MinValue(), Edit->MaxValue(), FNumberOfSteps));
}

void TSpinNumberEdit::EditKeyDown(uint16_t& Key) {
    if (!SpinButton->Visible()) return;
    if (Key == VK_UP) {
        StepUp();
        // A zero key marks the press as used up, even when the step yielded no value.
        Key = 0;
    } else if (Key == VK_DOWN) {
        StepDown();
        Key = 0;
    }
}

void TSpinNumberEdit::ArrangeParts() {
    // The constructor sets the bounds before the spin button exists, so a size message at that
    // point finds a part missing.
    if (!Edit || !SpinButton) return;
    Edit->SetHeight(Height());
    // At width 99 with a 20 pixel button the edit gets 78, the button starts at 78 and one pixel
    // stays free at the right.
    Edit->SetWidth(Width() - (SpinButton->Width() + 1));
    SpinButton->SetBounds(Edit->Width(), 0, SpinButton->Width(), Height());
}

void TSpinNumberEdit::WndProc(TMessage& Message) {
    if (Message.Msg == WM_SIZE) {
        ArrangeParts();
        Message.Result = 0;
        return;
    }
    TWinControl::WndProc(Message);
}

} // namespace kardeno
