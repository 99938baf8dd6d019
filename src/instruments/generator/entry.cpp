/*
 * Turns single key presses into edited text and typed text into values the generator's controls
 * can take. The functions keep no state between calls: the caller holds the text and the entry
 * state and passes them in again each time. A key goes through EntryKey, whose start actions
 * EntryStateOf turns into the state that selects the rules in CorrectEntry. The Commit functions
 * then map a number to slider positions, an attenuator step or a limited value.
 */
#include "instruments/generator/entry.h"

#include "core/global.h"
#include "instruments/generator/genview.h"

#include <cmath>

namespace kardeno {

TEntryKey EntryKey(std::string_view text, uint16_t key, bool shift) {
    TEntryKey r;
    r.Text = std::string(text);
    std::string& t = r.Text;
    auto appendPoint = [&] {
        if (t.find('.') == std::string::npos) t += '.';
    };
    switch (key) {
    case kEntryKeyBack:
        // A single character is replaced rather than removed, so deleting never leaves the text
        // empty: "-5" becomes "-", then "0".
        if (t.size() > 1)
            t.pop_back();
        else
            t.assign(1, '0');
        break;
    case kEntryKeyEnter:
        r.Action = TEntryAction::Commit;
        break;
    case kEntryKeyEsc:
    case kEntryKeyCancel:
        r.Action = TEntryAction::Cancel;
        break;
    case 45:  // Insert
    case 109: // numeric-pad minus
    case 189: // the keyboard's minus (Shift gives another character)
        if (key == 189 && shift) break;
        if (!t.empty() && t[0] == '-')
            t.erase(0, 1);
        else
            t = "-" + t;
        break;
    case 46:  // Delete
    case 110: // numeric-pad point
        appendPoint();
        break;
    case 48:
    case 96:
        if (t != "0" && t != "-0") t += '0';
        break;
    case kEntryKeyAmplitude:
        r.Action = TEntryAction::StartAmplitude;
        break;
    case kEntryKeyOffset:
        r.Action = TEntryAction::StartOffset;
        break;
    case kEntryKeyFrequency:
        r.Action = TEntryAction::StartFrequency;
        break;
    case kEntryKeySymmetry:
        r.Action = TEntryAction::StartSymmetry;
        break;
    case 188: // comma key
        if (shift) r.Action = TEntryAction::Narrow;
        break;
    case 190: // period key
        if (shift)
            r.Action = TEntryAction::Widen;
        else
            appendPoint();
        break;
    default:
        if ((key >= 49 && key <= 57) || (key >= 97 && key <= 105)) {
            // Numeric-pad codes start at 96 for 0 and main-row codes at 48, so 101 and 53 both
            // give '5'.
            const char digit = static_cast<char>('0' + (key >= 97 ? key - 96 : key - 48));
            // A digit takes the place of a lone 0, after its sign.
            if (t == "0" || t == "-0")
                t.back() = digit;
            else
                t += digit;
        }
        break;
    }
    return r;
}

uint8_t EntryStateOf(TEntryAction action) {
    switch (action) {
    case TEntryAction::StartSymmetry:
        return kEntrySymmetry;
    case TEntryAction::StartOffset:
        return kEntryOffset;
    case TEntryAction::StartAmplitude:
        return kEntryAmplitude;
    case TEntryAction::StartFrequency:
        return kEntryFrequency;
    default:
        // Widen and Narrow end here too, so a caller that wants to keep an entry open must look at
        // the action before taking this state.
        return kEntryIdle;
    }
}

Extended EntryValue(std::string_view text) {
    Extended v = 0;
    // Infinity and NaN also give 0, so CorrectEntry compares only finite values with its limits.
    if (!TextToFloat(text, v) || !std::isfinite(v)) return 0;
    return v;
}

TEntryCorrection CorrectEntry(uint8_t state, std::string_view text, Extended min, Extended max,
                              bool dcKind, Extended amplitude) {
    TEntryCorrection c;
    c.Text = std::string(text);
    c.Value = EntryValue(text);
    Extended v = c.Value;
    bool fixed4 = false;
    switch (state) {
    case kEntrySymmetry:
    case kEntryFrequency:
        if (v < min) v = -v;
        // Tested after the negation, not as its alternative: with limits 0 and 100, -150 first
        // becomes 150 and then 100.
        if (v > max) v = max;
        break;
    case kEntryOffset:
        fixed4 = true;
        if (dcKind)
            v = v >= 0 ? amplitude : -amplitude;
        else if (v < min)
            v = min;
        else if (v > max)
            v = max;
        break;
    case kEntryAmplitude:
        if (v < min)
            v = min;
        else if (v > max)
            v = max;
        break;
    default:
        return c;
    }
    // The text is rewritten only when the value moved, so an unfinished but valid entry such as
    // "1." stays as typed.
    if (v != c.Value) {
        c.Value = v;
        c.Text = fixed4 ? FloatToFixed(4, v) : FloatToStr(v);
        c.Replaced = true;
    }
    return c;
}

// "2." gives 0, "2.5" gives 1 and "1.23456" gives 3.
int EntryDecimals(std::string_view text) {
    const size_t point = text.find('.');
    if (point == std::string_view::npos) return 0;
    const size_t after = text.size() - point - 1;
    return static_cast<int>(after < 3 ? after : 3);
}

// Takes the smallest range that still holds the value, which spreads it over more of the slider.
// With maxAmplitude 10 and sliderMax 1000, 0.5 is above 0.1 but within 1, so step 1 is chosen and
// the position is 500. maxAmplitude must be above 0, as it is a divisor.
TAmplitudeCommit CommitAmplitude(Extended value, Extended maxAmplitude, int32_t sliderMax) {
    TAmplitudeCommit c;
    c.Negative = value < 0;
    const Extended v = std::fabs(value);
    Extended fullScale = maxAmplitude;
    if (v <= maxAmplitude / 100) {
        c.Attenuator = 2;
        fullScale = maxAmplitude / 100;
    } else if (v <= maxAmplitude / 10) {
        c.Attenuator = 1;
        fullScale = maxAmplitude / 10;
    }
    c.Position = SliderPosition(v / fullScale * sliderMax, 0, sliderMax);
    return c;
}

// Full scale is maxAmplitude whatever the attenuator step: -2.5 of 10 with sliderMax 1000 gives
// -250.
int32_t CommitOffsetPosition(Extended value, Extended maxAmplitude, int32_t sliderMax) {
    return SliderPosition(value / maxAmplitude * sliderMax, -sliderMax, sliderMax);
}

// 12.5 gives 12 and 13.5 gives 14; infinity and NaN give 0.
Extended CommitDutyCycle(Extended value) {
    // The default rounding mode rounds halves to the even neighbour.
    return std::isfinite(value) ? std::nearbyint(value) : 0;
}

Extended CommitFrequency(Extended value, Extended maxFrequency) {
    // Text that EntryValue reads as 0 therefore commits as 0.2.
    if (value < 0.2L) return 0.2L;
    if (value > maxFrequency) return maxFrequency;
    return value;
}

} // namespace kardeno
