// The oscilloscope's small control loops that run with every record: the
// automatic trigger level and hysteresis, the averaging read-out, and the
// steps of the automatic set-up (tracking of ranges and sample frequency, an
// automatic hysteresis, the time-base step by the period count and the end
// test). The drawing engine (drawing.h) runs them at their places in
// DrawMeasurement; the pure rules are plain functions so they can be tested
// on their own.
#pragma once

#include "core/global.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kardeno {

class TLanguageTexts;
class TSettings;

// A value at the last two records.
struct TAutoSetupTrack {
    Extended rCurrent = 0;
    Extended rPrevious = 0;
};

// The automatic set-up's state. The window owns it; its start and stop
// routine sets the flags and the saved time-out, the steps here track and end.
struct TAutoSetupState {
    bool bAutoSetupActive = false;
    bool bAutoSetupStepping = false;
    Extended rSavedTrigTimeOut = 0;
    // The pre-trigger position the set-up gives back at its end: it steps
    // the time base on records that hold samples after their trigger.
    bool bPreTrigSaved = false;
    TPreTrigKind SavedPreTrigKind = ptPercentage;
    Extended rSavedPreTrigValue = 0;
    TBoundedArray<TAutoSetupTrack, 1, 4> AutoSetupRange{};
    TAutoSetupTrack AutoSetupSampleFreq{};
};

// The virtual keys the time-base step presses.
inline constexpr uint16_t AutoSetupSlowerKey = 114; // F3: next lower frequency
inline constexpr uint16_t AutoSetupFasterKey = 115; // F4: next higher frequency

// Step A's hysteresis in volts: a tenth of the peak-to-peak code span, at
// least 6 converter steps (span in steps of 256 codes, floor 60).
Extended AutoSetupHysteresis(uint16_t maximum, uint16_t minimum, Extended sensitivity);

// The automatic trigger level in volts for level kind 1 (minimum to
// maximum), 2 (mean to maximum) or 3 (minimum to mean) at percentage; none
// for kind 0 or any other kind.
std::optional<Extended> AutomaticTrigLevel(uint8_t kind, uint8_t percentage, uint16_t maximum,
                                           uint16_t minimum, int32_t mean, Extended sensitivity);

// Whether a new automatic value replaces the present one: it must differ by
// more than 5 % of the present value (signed, so a present value at or
// below 0 is replaced whenever the new one differs).
bool AutomaticValueMoves(Extended present, Extended value);

// The channel whose periods step B counts (0: none).
int AutoSetupPeriodChannel(TTrigSource source, TMeasureMode mode);

// The set-up's start keeps the pre-trigger position and, where the
// instrument would take the trigger before it has filled the part before
// it (more than half the record before the trigger), measures with the
// trigger at the record's start; its end (every way) gives the position
// back unless the user picked another one meanwhile.
void SaveAutoSetupPreTrigger(TAutoSetupState& a, TSettings& s);
void RestoreAutoSetupPreTrigger(TAutoSetupState& a, TSettings& s);

// Step E's key for a period count: F3 below 2, F4 above 5, else 0 (none).
uint16_t AutoSetupTimebaseKey(int periods);

// Step C's text: the averaging caption and a space (cut to 111 characters),
// the count reached, the text between and the chosen averaging number.
// Written into out, whose capacity is kept, so a call allocates nothing once
// out has grown.
void AveragingReadoutText(const TLanguageTexts& texts, int32_t reached, int32_t averagingIndex,
                          std::string& out);

} // namespace kardeno
