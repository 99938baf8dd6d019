/*
 * Hands property changes on to the read-out through one template, Pass, which takes the getter and
 * setter as member pointers. No setting is stored here, so the read-out remains the only holder of
 * the values.
 */
#include "components/digset.h"

namespace kardeno {

// T is deduced from the value and from both pointers, so argument, getter and setter must agree
// exactly; an int cannot be passed for a uint16_t property.
template <class T>
void TDigitSettings::Pass(T value, T (TDigitFloat::*get)() const, void (TDigitFloat::*set)(T)) {
    if ((FReadOut->*get)() == value) return;
    (FReadOut->*set)(value);
    // Fired after the setter, so a handler that reads the property gets what the read-out now
    // holds.
    if (OnChange) OnChange(this);
}

void TDigitSettings::SetBackgroundColor(TColor c) {
    Pass(c, &TDigitFloat::BackgroundColor, &TDigitFloat::SetBackgroundColor);
}

void TDigitSettings::SetDigitWidth(uint16_t w) {
    Pass(w, &TDigitFloat::DigitWidth, &TDigitFloat::SetDigitWidth);
}

void TDigitSettings::SetDisabledColor(TColor c) {
    Pass(c, &TDigitFloat::DisabledColor, &TDigitFloat::SetDisabledColor);
}

void TDigitSettings::SetDotRadius(uint16_t r) {
    Pass(r, &TDigitFloat::DotRadius, &TDigitFloat::SetDotRadius);
}

void TDigitSettings::SetEnabledColor(TColor c) {
    Pass(c, &TDigitFloat::EnabledColor, &TDigitFloat::SetEnabledColor);
}

void TDigitSettings::SetEraseLeadingZeros(bool b) {
    Pass(b, &TDigitFloat::EraseLeadingZeros, &TDigitFloat::SetEraseLeadingZeros);
}

void TDigitSettings::SetNumberOfDigitsAfterSeparator(int n) {
    Pass(n, &TDigitFloat::NumberOfDigitsAfterSeparator,
         &TDigitFloat::SetNumberOfDigitsAfterSeparator);
}

void TDigitSettings::SetShowPlusSign(bool b) {
    Pass(b, &TDigitFloat::ShowPlusSign, &TDigitFloat::SetShowPlusSign);
}

void TDigitSettings::SetSlashedZeros(bool b) {
    Pass(b, &TDigitFloat::SlashedZeros, &TDigitFloat::SetSlashedZeros);
}

void TDigitSettings::SetTotalNumberOfDigits(int n) {
    Pass(n, &TDigitFloat::TotalNumberOfDigits, &TDigitFloat::SetTotalNumberOfDigits);
}

} // namespace kardeno
