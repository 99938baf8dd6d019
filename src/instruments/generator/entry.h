// The generator's value entry apart from its widgets: what a key does to the
// typed text, how the text is corrected while it is typed (per entry), and
// the arithmetic of committing a typed value (attenuator step and slider
// position of an amplitude, offset slider position, whole-percent duty
// cycle, frequency limits).
#pragma once

#include "platform/sysutils.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kardeno {

// Entry states: what is being typed.
inline constexpr uint8_t kEntryIdle = 0;
inline constexpr uint8_t kEntrySymmetry = 1;
inline constexpr uint8_t kEntryOffset = 2;
inline constexpr uint8_t kEntryAmplitude = 3;
inline constexpr uint8_t kEntryFrequency = 4;

// Key codes of the keypad buttons and the keys that start, end or widen.
inline constexpr uint16_t kEntryKeyBack = 8;
inline constexpr uint16_t kEntryKeyEnter = 13;
inline constexpr uint16_t kEntryKeyEsc = 27;
inline constexpr uint16_t kEntryKeyCancel = 67;    // C
inline constexpr uint16_t kEntryKeyAmplitude = 65; // A
inline constexpr uint16_t kEntryKeyOffset = 68;    // D
inline constexpr uint16_t kEntryKeyFrequency = 70; // F
inline constexpr uint16_t kEntryKeySymmetry = 83;  // S

enum class TEntryAction {
    None,
    Commit,
    Cancel,
    StartSymmetry,
    StartOffset,
    StartAmplitude,
    StartFrequency,
    Widen,  // Shift + period key: the window with keypad and presets
    Narrow, // Shift + comma key: the window without them
};

struct TEntryKey {
    std::string Text; // the text after the key
    TEntryAction Action = TEntryAction::None;
};

// One key on the typed text, which reads as typed: Backspace deletes the
// last character ("" becomes "0"); Insert, the numeric-pad minus
// and the keyboard's minus (without Shift) toggle a leading "-"; Delete, the
// numeric-pad point and the period key append "." once; a digit (main row or
// numeric pad) replaces the 0 of the text "0" or "-0" or is appended, 0 is
// not appended to "0" or "-0". The other keys leave the text and name what
// they do.
TEntryKey EntryKey(std::string_view text, uint16_t key, bool shift);

// The entry state a start action begins (kEntryIdle for other actions).
uint8_t EntryStateOf(TEntryAction action);

// The typed text read as a number; text that is not a number gives 0.
Extended EntryValue(std::string_view text);

struct TEntryCorrection {
    Extended Value = 0;
    std::string Text;
    bool Replaced = false; // the value was corrected and Text rewritten
};

// The timer's correction of the typed text per entry state:
// symmetry and frequency: below the minimum (0) the value is negated, above
// the maximum it becomes the maximum (general number format);
// offset: in the DC kind +amplitude when not negative, else -amplitude (4
// decimals), otherwise held to the limits (4 decimals);
// amplitude: held to the limits (general number format).
// Idle leaves the text as it is.
TEntryCorrection CorrectEntry(uint8_t state, std::string_view text, Extended min, Extended max,
                              bool dcKind, Extended amplitude);

// Decimals of a typed number's display: the digits after its ".", at most
// 3; 0 without ".".
int EntryDecimals(std::string_view text);

struct TAmplitudeCommit {
    uint8_t Attenuator = 0; // 0 dB, 1 -20 dB, 2 -40 dB
    int32_t Position = 0;   // amplitude slider, 0..sliderMax
    bool Negative = false;  // the typed value was below 0
};

// The attenuator step and amplitude slider position of a typed amplitude:
// |value| up to maxAmplitude / 100 is -40 dB, up to maxAmplitude / 10 is
// -20 dB, above 0 dB; the position is |value| over that step's full scale
// times sliderMax, rounded.
TAmplitudeCommit CommitAmplitude(Extended value, Extended maxAmplitude, int32_t sliderMax);

// The offset slider position of a typed offset (not the DC kind):
// value / maxAmplitude x sliderMax rounded, held to -sliderMax..sliderMax.
int32_t CommitOffsetPosition(Extended value, Extended maxAmplitude, int32_t sliderMax);

// A typed duty cycle is whole percent (halves to even).
Extended CommitDutyCycle(Extended value);

// A typed frequency below 0.2 Hz is 0.2 Hz, above maxFrequency maxFrequency.
Extended CommitFrequency(Extended value, Extended maxFrequency);

} // namespace kardeno
