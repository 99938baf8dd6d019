// TNumberEdit: a one-line edit that holds a number instead of free text.
//
// The number is an integer (tnLongInteger) or a floating-point value
// (tnExtended) with a range MinValue..MaxValue (1e-18 of slack on both
// sides), a number of decimals for its text and a policy for values outside
// the range: tnNearestRange takes the nearer limit, tnPreviousValue the last
// validated value; both beep. Keystrokes are filtered so that only sign,
// digits, one decimal point and one exponent can be typed; the edit's own
// shortcuts (Ctrl+A, Ctrl+V ...) stay with it. While the user
// types, Value follows the text without a range check; Enter, leaving the box
// and every SetValue validate it and rewrite the text. Numbers in the text
// always use "." as decimal point.
//
// OnChange (the edit's own event) fires whenever the text changes, at the end
// of every SetValue (also when the value did not change), after every key
// release whose text parses, and once after the check on leaving the box.
//
// The key filter and the text of a value are plain functions, so that they
// are checked without a widget.
#pragma once

#include "platform/stdctrls.h"
#include "platform/sysutils.h"

#include <optional>
#include <string>
#include <string_view>

namespace kardeno {

enum TypeOfNum { tnLongInteger, tnExtended };
enum TypeOfInvalidNumber { tnPreviousValue, tnNearestRange };

// What one typed character does to the edit's text.
struct TNumberKeyResult {
    std::string Text;     // the text afterwards
    int Caret = 0;        // characters before the caret afterwards
    bool Changed = false; // Text differs from the text before (the selection is gone)
    bool Consumed = true; // the edit control must not handle the key itself
    bool Beep = false;
};

// The key filter of TNumberEdit. text with the selection selStart,
// selLength (a caret when selLength is 0); key the typed character
// (Backspace 8, Enter 13). A read-only edit only beeps and leaves the key to
// the edit control.
TNumberKeyResult FilterNumberKey(std::string_view text, int selStart, int selLength, char key,
                                 TypeOfNum type, bool readOnly);

// The number in text ("." as decimal point), nothing when it does not parse.
std::optional<Extended> ParseNumberText(std::string_view text);

// The text TNumberEdit shows for value: tnLongInteger plain decimal digits;
// tnExtended with digits > 0 fixed-point with that many decimals (18
// significant digits), with 0 the general format (15 significant digits).
std::string NumberText(Extended value, TypeOfNum type, int digits);

// The nearest integer, halves to the even neighbour; any finite value.
Extended RoundHalfEven(Extended value);

class TNumberEdit : public TEdit {
public:
    // The integer limits and the floating-point ones.
    static constexpr Extended MaxLongInteger = 2147483647.0L;
    static constexpr Extended MaxExtendedLimit = 1.1E+4931L;
    static constexpr Extended MinExtendedLimit = -1.1E+4932L;

    explicit TNumberEdit(TComponent* AOwner);
    const char* ClassName() const override { return "TNumberEdit"; }

    Extended Value() const { return FValue; }
    // Range policy, text, OnChange (see above).
    void SetValue(Extended x);
    Extended MaxValue() const { return FMaxValue; }
    // Refused beyond 1.1E+4931 (integers: 2147483647, stored rounded); a
    // Value above the new maximum is brought to it.
    void SetMaxValue(Extended x);
    Extended MinValue() const { return FMinValue; }
    // Refused below -1.1E+4932 (integers: -2147483647, stored rounded); a
    // Value below the new minimum is brought to it.
    void SetMinValue(Extended x);
    TypeOfNum TypeOfNumber() const { return FTypeOfNumber; }
    // To tnLongInteger: no decimals, limits inside the 32-bit range and
    // rounded, Value rounded without a range check.
    void SetTypeOfNumber(TypeOfNum value);
    // Decimals of tnExtended, 0 (general format) to 18; other values and
    // any value for tnLongInteger are ignored.
    int NumberOfDigits() const { return FNumberOfDigits; }
    void SetNumberOfDigits(int n);
    TypeOfInvalidNumber WhenInvalidNumber() const { return FWhenInvalidNumber; }
    void SetWhenInvalidNumber(TypeOfInvalidNumber value) { FWhenInvalidNumber = value; }

    // Value as it stood after the last SetValue: what tnPreviousValue restores.
    Extended PreviousValue() const { return FPreviousValue; }

    // Checks the typed text as leaving the box does (without OnChange):
    // false when the check had to change it (a text that does not parse, or
    // lies outside the range). A form calls it before it takes Value.
    bool CheckText();
    // Whether a check since the user last typed changed the typed text
    // (leaving the box, Enter, CheckText); reading it clears it. A dialog
    // that closes on the click that moved the focus asks it, so that a
    // corrected value is seen before it is taken.
    bool TakeCorrected();

    // Fired with every beep: a key the edit refuses, a value brought into the
    // range, a text that is no number. A form may show it beyond the beep.
    TNotifyEvent OnInvalidInput;

protected:
    void KeyPress(char& Key) override;
    void KeyUp(uint16_t& Key, TShiftState Shift) override;
    void DoExit() override;

private:
    bool HasParentWindow() const { return Parent() != nullptr; }
    void WriteText();
    std::optional<Extended> ParsedText() const { return ParseNumberText(Text()); }

    Extended FMaxValue = 0;
    Extended FMinValue = 0;
    TypeOfNum FTypeOfNumber = tnExtended;
    Extended FValue = 0;
    int FNumberOfDigits = 0;
    TypeOfInvalidNumber FWhenInvalidNumber = tnNearestRange;
    Extended FPreviousValue = 0;
    bool FInExitCheck = false;
    bool FCorrected = false;

    // The check of Enter and of leaving the box; see CheckText.
    bool CheckTyped();
    // The beep, and OnInvalidInput.
    void Refuse();
};

} // namespace kardeno
