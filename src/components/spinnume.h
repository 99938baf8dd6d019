// TSpinNumberEdit: a TNumberEdit with an up/down spin button beside it.
//
// The arrows of the button and the Up/Down keys in the edit (while the
// button is visible) step Value through a grid of NumberOfSteps steps
// between MinValue and MaxValue: to the grid point one step above (below)
// the grid point nearest to Value, halves counting to the upper one, held
// inside the range. A range smaller than 1e-6 per step turns stepping off.
// Typing works as in TNumberEdit, which also commits the value on Enter and
// when the edit loses the focus.
//
// Visible shows and hides the inner edit only; SpinnerVisible the button.
// Enabled goes to the edit and the button. The remaining edit properties are
// reached through Edit.
#pragma once

#include "components/numedit.h"
#include "platform/controls.h"
#include "platform/gauges.h"

#include <optional>

namespace kardeno {

// The value one grid step above (StepUp) or below (StepDown) value, on the
// grid of steps steps from minValue to maxValue; nothing when stepping is off
// (step size between -1e-6 and 1e-6; StepUp steps at exactly 1e-6).
std::optional<Extended> SpinStepUp(Extended value, Extended minValue, Extended maxValue, int steps);
std::optional<Extended> SpinStepDown(Extended value, Extended minValue, Extended maxValue,
                                     int steps);

class TSpinNumberEdit : public TWinControl {
public:
    explicit TSpinNumberEdit(TComponent* AOwner);
    const char* ClassName() const override { return "TSpinNumberEdit"; }

    // The parts, owned by this control.
    TNumberEdit* Edit = nullptr;
    TSpinButton* SpinButton = nullptr;

    // Grid steps between MinValue and MaxValue (default 1); 0 or less is
    // ignored.
    int NumberOfSteps() const { return FNumberOfSteps; }
    void SetNumberOfSteps(int value);
    bool SpinnerVisible() const;
    void SetSpinnerVisible(bool value);

    // The inner edit's number properties (TNumberEdit's setters).
    Extended Value() const { return Edit->Value(); }
    void SetValue(Extended value) { Edit->SetValue(value); }
    Extended MaxValue() const { return Edit->MaxValue(); }
    void SetMaxValue(Extended value) { Edit->SetMaxValue(value); }
    Extended MinValue() const { return Edit->MinValue(); }
    void SetMinValue(Extended value) { Edit->SetMinValue(value); }
    TypeOfNum TypeOfNumber() const { return Edit->TypeOfNumber(); }
    void SetTypeOfNumber(TypeOfNum value) { Edit->SetTypeOfNumber(value); }
    int NumberOfDigits() const { return Edit->NumberOfDigits(); }
    void SetNumberOfDigits(int value) { Edit->SetNumberOfDigits(value); }
    TypeOfInvalidNumber WhenInvalidNumber() const { return Edit->WhenInvalidNumber(); }
    void SetWhenInvalidNumber(TypeOfInvalidNumber value) { Edit->SetWhenInvalidNumber(value); }

    // The inner edit's text properties.
    std::string Text() const { return Edit->Text(); }
    int MaxLength() const { return Edit->MaxLength(); }
    void SetMaxLength(int value) { Edit->SetMaxLength(value); }
    bool ReadOnly() const { return Edit->ReadOnly(); }
    void SetReadOnly(bool value) { Edit->SetReadOnly(value); }
    int SelStart() const { return Edit->SelStart(); }
    void SetSelStart(int value) { Edit->SetSelStart(value); }
    int SelLength() const { return Edit->SelLength(); }
    void SetSelLength(int value) { Edit->SetSelLength(value); }
    std::string SelText() const { return Edit->SelText(); }
    void SetSelText(const std::string& value) { Edit->SetSelText(value); }

    // Read from the edit; written to the edit and the button.
    bool Enabled() const { return Edit->Enabled(); }
    void SetEnabled(bool value);
    // The inner edit's visibility; showing it focuses it.
    bool Visible() const { return Edit->Visible(); }
    void SetVisible(bool value);
    // Only while its edit can: Tab passes over a spin edit whose edit is
    // hidden or disabled, as the focus would rest on nothing shown.
    bool CanFocus() const override;

    // Selects the whole text and focuses the edit.
    void SelectAllAndFocus();
    // Focuses this control, then the edit.
    void SetFocus() override;

    // The steps of the arrows.
    void StepUp();
    void StepDown();

    // With this control as Sender, whenever the edit fires its OnChange.
    TNotifyEvent OnChange;

    void WndProc(TMessage& Message) override;

protected:
    void DoEnter() override;

private:
    bool Quiet() const { return ComponentState() != 0; }
    void ArrangeParts();
    void ApplyStep(std::optional<Extended> value);
    void EditKeyDown(uint16_t& Key);

    int FNumberOfSteps = 1;
};

} // namespace kardeno
