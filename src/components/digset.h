// TDigitSettings: the settings of one multi-digit read-out (digfloat.h) as
// one object, so that a composite control can offer them together and hear
// of changes. Every property reads and writes the read-out's; a setter whose
// value differs from the read-out's sets it and fires OnChange, also when the
// read-out then refuses the value (a DigitWidth below 15, say).
#pragma once

#include "components/digfloat.h"

namespace kardeno {

class TDigitSettings : public TObject {
public:
    // readOut is not owned and must outlive the settings.
    explicit TDigitSettings(TDigitFloat* readOut) : FReadOut(readOut) {}
    const char* ClassName() const override { return "TDigitSettings"; }

    TDigitFloat* ReadOut() const { return FReadOut; }

    TColor BackgroundColor() const { return FReadOut->BackgroundColor(); }
    void SetBackgroundColor(TColor c);
    uint16_t DigitWidth() const { return FReadOut->DigitWidth(); }
    void SetDigitWidth(uint16_t w);
    TColor DisabledColor() const { return FReadOut->DisabledColor(); }
    void SetDisabledColor(TColor c);
    uint16_t DotRadius() const { return FReadOut->DotRadius(); }
    void SetDotRadius(uint16_t r);
    TColor EnabledColor() const { return FReadOut->EnabledColor(); }
    void SetEnabledColor(TColor c);
    bool EraseLeadingZeros() const { return FReadOut->EraseLeadingZeros(); }
    void SetEraseLeadingZeros(bool b);
    int NumberOfDigitsAfterSeparator() const { return FReadOut->NumberOfDigitsAfterSeparator(); }
    void SetNumberOfDigitsAfterSeparator(int n);
    bool ShowPlusSign() const { return FReadOut->ShowPlusSign(); }
    void SetShowPlusSign(bool b);
    bool SlashedZeros() const { return FReadOut->SlashedZeros(); }
    void SetSlashedZeros(bool b);
    int TotalNumberOfDigits() const { return FReadOut->TotalNumberOfDigits(); }
    void SetTotalNumberOfDigits(int n);

    TNotifyEvent OnChange;

private:
    template <class T>
    void Pass(T value, T (TDigitFloat::*get)() const, void (TDigitFloat::*set)(T));

    TDigitFloat* FReadOut;
};

} // namespace kardeno
