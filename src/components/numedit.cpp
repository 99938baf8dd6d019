/*
 * Keeps the typed text and the number behind it in step. KeyPress runs each character through
 * FilterNumberKey, writes the result back and lets FValue follow whatever parses, without a range
 * check. Enter and leaving the box go through CheckTyped, which hands the number to SetValue; that
 * applies the range, rewrites the text and records FPreviousValue. Typing leaves FPreviousValue
 * alone, so the last validated value is still there to fall back on.
 */
#include "components/numedit.h"

#include "platform/dialogs.h"
#include "platform/keys.h"
#include "platform/scopeexit.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kardeno {

namespace {

constexpr char Backspace = 8;
constexpr char Enter = 13;
// The decimal separator of number texts.
constexpr char DecimalPoint = '.';
// The slack of the range check, and the value below every range that makes
// the next SetValue see a change.
constexpr Extended RangeSlack = 1e-18L;
constexpr Extended BelowRange = 2e-18L;
// Decimals after the point that a digit may still join.
constexpr size_t MaxDecimals = 18;

bool IsSign(char c) {
    return c == '+' || c == '-';
}
bool IsExponent(char c) {
    return c == 'E' || c == 'e';
}
// The first exponent mark, npos when none.
size_t FindExponent(std::string_view text) {
    return text.find_first_of("Ee");
}

} // namespace

// Works on a copy of the text and touches no control, so the caller applies the result. Order
// matters: keys that are turned away early leave the selection alone, while a key that gets past
// those tests deletes it even if it is then refused, so Changed and Beep can both be set.
TNumberKeyResult FilterNumberKey(std::string_view text, int selStart, int selLength, char key,
                                 TypeOfNum type, bool readOnly) {
    TNumberKeyResult r;
    r.Text = std::string(text);
    int length = static_cast<int>(text.size());
    // A selection reaching past the text is cut to fit, which keeps the erase and insert positions
    // below valid.
    int start = std::clamp(selStart, 0, length);
    int count = std::clamp(selLength, 0, length - start);
    r.Caret = start;
    if (readOnly) {
        r.Beep = true;
        r.Consumed = false;
        return r;
    }
    // The edit's own shortcuts (Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z ...)
    // stay with the edit control; what they put into the text is checked
    // when the edit ends, as typed text is.
    const auto code = static_cast<unsigned char>(key);
    // Going through unsigned char keeps a byte above 127 from turning negative where char is
    // signed; it is refused below with a beep instead of passing as a shortcut.
    if (code < 32 && key != Backspace && key != Enter) {
        r.Consumed = false;
        return r;
    }
    bool digit = key >= '0' && key <= '9';
    if (!(key == Backspace || IsSign(key) || key == DecimalPoint || digit || IsExponent(key))) {
        // Enter is swallowed without a beep; its check comes in KeyUp.
        r.Beep = key != Enter;
        return r;
    }

    // The selection goes first, whatever the key.
    std::string& s = r.Text;
    if (count > 0) {
        s.erase(static_cast<size_t>(start), static_cast<size_t>(count));
        r.Changed = true;
    }
    size_t caret = static_cast<size_t>(start);
    auto insert = [&](std::string_view piece, size_t at) {
        s.insert(at, piece);
        caret = at + piece.size();
        r.Changed = true;
    };
    auto finish = [&] {
        r.Caret = static_cast<int>(caret);
        return r;
    };

    if (IsSign(key)) {
        std::string sign(1, key);
        // A sign is taken at the front if none is there, or right after the exponent mark: "1E"
        // becomes "1E-". Elsewhere, as after "12", it is dropped silently.
        if (s.empty() || (caret == 0 && !IsSign(s[0]))) {
            insert(sign, 0);
        } else if (caret > 0) {
            bool signAfter = caret < s.size() && IsSign(s[caret]);
            if (!signAfter && IsExponent(s[caret - 1])) {
                if (FindExponent(s) == caret - 1)
                    insert(sign, caret);
                else
                    r.Beep = true;
            }
        }
        return finish();
    }

    if (IsExponent(key)) {
        if (FindExponent(s) != std::string::npos) {
            r.Beep = true;
            return finish();
        }
        size_t point = s.find(DecimalPoint);
        // In "12.5" with the caret after 12 the mark is refused, since the point would end up
        // inside the exponent.
        bool pointBefore = point == std::string::npos || point < caret;
        bool digitsBefore = caret >= 2 || (caret == 1 && !IsSign(s[0]));
        if (pointBefore && digitsBefore) {
            insert("E", caret);
        } else if (s.empty()) {
            insert("1E", 0);
        } else {
            r.Beep = true;
        }
        return finish();
    }

    size_t exponent = FindExponent(s);
    if (key == DecimalPoint && exponent != std::string::npos && exponent < caret) {
        r.Beep = true; // no point in the exponent
        return finish();
    }

    if (key == DecimalPoint) {
        if (type == tnLongInteger || s.find(DecimalPoint) != std::string::npos)
            r.Beep = true;
        else
            insert(s.empty() ? "0." : ".", caret);
    } else if (digit) {
        size_t point = s.find(DecimalPoint);
        // Counts the characters after the point wherever the caret is, an exponent included. With
        // 18 of them a digit still goes in; with 19 it is refused, even one typed before the
        // point.
        if (point != std::string::npos && s.size() - point - 1 > MaxDecimals)
            r.Beep = true;
        else
            insert(std::string(1, key), caret);
    } else if (caret > 0) { // Backspace: also the character before the caret
        s.erase(caret - 1, 1);
        --caret;
        r.Changed = true;
    }
    return finish();
}

std::optional<Extended> ParseNumberText(std::string_view text) {
    Extended value = 0;
    if (!TextToFloat(text, value)) return std::nullopt;
    return value;
}

Extended RoundHalfEven(Extended value) {
    // The default rounding mode rounds halves to the even neighbour.
    return std::nearbyint(value);
}

std::string NumberText(Extended value, TypeOfNum type, int digits) {
    std::string s;
    if (type == tnLongInteger)
        s = FloatToStrF(RoundHalfEven(value), ffFixed, 18, 0);
    else if (digits > 0)
        s = FloatToStrF(value, ffFixed, 18, digits);
    else
        s = FloatToStrF(value, ffGeneral, 15, 0);
    return s;
}

// ---------------------------------------------------------------- TNumberEdit

TNumberEdit::TNumberEdit(TComponent* AOwner) : TEdit(AOwner) {
    SetText("0");
}

void TNumberEdit::WriteText() {
    // Without a parent the text stays as it was, although SetValue still changes FValue.
    if (!HasParentWindow()) return;
    int caret = SelStart();
    SetText(NumberText(FValue, FTypeOfNumber, FNumberOfDigits));
    SetSelStart(caret);
}

void TNumberEdit::SetValue(Extended x) {
    // An unchanged value skips the range check but still gets its text rewritten, so CheckTyped
    // has to move FValue away first.
    if (x != FValue) {
        bool longInteger = FTypeOfNumber == tnLongInteger;
        if (x >= FMinValue - RangeSlack && x <= FMaxValue + RangeSlack) {
            FValue = longInteger ? RoundHalfEven(x) : x;
        } else {
            // With a range of 0 to 10, 12 becomes 10 under tnNearestRange and FPreviousValue
            // otherwise.
            Extended v;
            if (FWhenInvalidNumber == tnNearestRange)
                v = x < FMinValue - RangeSlack ? FMinValue : FMaxValue;
            else
                v = FPreviousValue;
            FValue = longInteger ? RoundHalfEven(v) : v;
            Refuse();
        }
    }
    WriteText();
    FPreviousValue = FValue;
    // CheckText sets the flag to hold this event back; DoExit raises it after the check.
    if (!FInExitCheck) Change();
}

void TNumberEdit::SetMaxValue(Extended x) {
    if (x == FMaxValue) return;
    if (FTypeOfNumber == tnExtended) {
        if (x <= MaxExtendedLimit) FMaxValue = x;
    } else if (x <= MaxLongInteger) {
        FMaxValue = RoundHalfEven(x);
    }
    if (FValue > FMaxValue) SetValue(FMaxValue);
}

void TNumberEdit::SetMinValue(Extended x) {
    if (x == FMinValue) return;
    if (FTypeOfNumber == tnExtended) {
        if (x >= MinExtendedLimit) FMinValue = x;
    } else if (x >= -MaxLongInteger) {
        FMinValue = RoundHalfEven(x);
    }
    if (FValue < FMinValue) SetValue(FMinValue);
}

void TNumberEdit::SetTypeOfNumber(TypeOfNum value) {
    if (value == FTypeOfNumber) return;
    // Must be stored before the limits are set below, so that SetMinValue and SetMaxValue take
    // their integer branch and round.
    FTypeOfNumber = value;
    if (value != tnLongInteger) return;
    FNumberOfDigits = 0;
    SetMinValue(FMinValue < -MaxLongInteger ? -MaxLongInteger : RoundHalfEven(FMinValue));
    SetMaxValue(FMaxValue > MaxLongInteger ? MaxLongInteger : RoundHalfEven(FMaxValue));
    FValue = RoundHalfEven(FValue);
    WriteText();
}

void TNumberEdit::SetNumberOfDigits(int n) {
    if (n == FNumberOfDigits || n < 0 || n >= 19 || FTypeOfNumber == tnLongInteger) return;
    FNumberOfDigits = n;
    WriteText();
}

void TNumberEdit::KeyPress(char& Key) {
    TEdit::KeyPress(Key);
    if (Key == 0) return;
    FCorrected = false; // the user types again
    TNumberKeyResult r =
        FilterNumberKey(Text(), SelStart(), SelLength(), Key, FTypeOfNumber, ReadOnly());
    // Only growth is refused, so a text already over the limit can still be shortened. The
    // replacement result holds the old text, which also keeps a selection the filter had deleted.
    if (r.Changed && MaxLength() > 0 && r.Text.size() > Text().size() &&
        static_cast<int>(r.Text.size()) > MaxLength()) {
        r = TNumberKeyResult{Text(), SelStart(), false, true, true};
    }
    if (r.Beep) Refuse();
    if (r.Consumed) Key = 0;
    if (ReadOnly()) return;
    if (r.Changed) {
        SetText(r.Text);
        SetSelStart(r.Caret);
    }
    if (auto v = ParsedText()) FValue = *v;
}

void TNumberEdit::KeyUp(uint16_t& Key, TShiftState Shift) {
    TEdit::KeyUp(Key, Shift);
    if (ReadOnly() || !HasParentWindow()) return;
    // Parsed before CheckTyped rewrites the text, so the Change below depends on what the user
    // typed and not on the corrected text.
    std::optional<Extended> parsed = ParsedText();
    if (Key == VK_RETURN) {
        CheckTyped();
        SelectAll();
    } else if (parsed) {
        // Picks up edits that bypass the filter, such as a paste.
        FValue = *parsed;
    }
    if (parsed) Change();
    if (Key == VK_RETURN) Key = 0;
}

bool TNumberEdit::CheckTyped() {
    Extended before = FValue;
    std::optional<Extended> parsed = ParsedText();
    // Typing has already put the parsed number into FValue. For 12 typed in a range of 0 to 10,
    // SetValue(12) would see no change and skip the range check without this step.
    FValue = FMinValue - BelowRange;
    bool kept = true;
    if (parsed) {
        kept = *parsed >= FMinValue - RangeSlack && *parsed <= FMaxValue + RangeSlack;
        SetValue(*parsed);
    } else {
        // Text that does not parse keeps the value it had.
        kept = false;
        // The value kept is the last one that parsed, which may itself be out of range, so it goes
        // through SetValue as well.
        SetValue(before);
        Refuse();
    }
    if (!kept) FCorrected = true;
    return kept;
}

bool TNumberEdit::CheckText() {
    if (!HasParentWindow() || ReadOnly()) return true;
    FInExitCheck = true;
    // Clears the flag on every way out, an exception from a handler included; otherwise SetValue
    // would stay silent from then on.
    TAtExit done{[this] { FInExitCheck = false; }};
    return CheckTyped();
}

void TNumberEdit::Refuse() {
    MessageBeep(0);
    if (OnInvalidInput) OnInvalidInput(this);
}

bool TNumberEdit::TakeCorrected() {
    return std::exchange(FCorrected, false);
}

void TNumberEdit::DoExit() {
    if (HasParentWindow()) {
        // Comes before the base class call, so that code run from there finds the checked value.
        CheckText();
        SelectAll();
    }
    TEdit::DoExit();
    Change();
}

} // namespace kardeno
