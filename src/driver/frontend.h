// Front end, trigger and time base: the fixed tables and the pure
// computations behind the driver's programming routines (TKX520::
// ApplyFrontEnd, ProgramChannel, ProgramTrigger, ProgramTimeBase ... in
// frontend.cpp).
//
// Ranges are the input range indices 1..12 (0.02 V .. 80 V).
#pragma once

#include "core/global.h"

#include <cstdint>

namespace kardeno {

using TFrontEndRangeTable = TBoundedArray<uint16_t, 1, 12>;

// Compact generation: register-34 range codes of channel 1 and 2.
extern const TFrontEndRangeTable kCompactRangeCode1;
extern const TFrontEndRangeTable kCompactRangeCode2;
// Relay latch words (both channels); + 8 (compact) or + 1 (second) for DC.
extern const TFrontEndRangeTable kCompactRelayLatch;
extern const TFrontEndRangeTable kSecondRelayLatch;
// Analog trigger: attenuator latch bits, span and divisor.
extern const TFrontEndRangeTable kAnalogTriggerAttenuator;
extern const TFrontEndRangeTable kAnalogTriggerSpan;
extern const TFrontEndRangeTable kAnalogTriggerDivisor;
// Channel 2's volt function: control word and register-34 range code.
extern const TFrontEndRangeTable kVoltControlWord;
extern const TFrontEndRangeTable kVoltRangeCode;
// Time-base prescalers, index 1..15.
extern const TBoundedArray<uint32_t, 1, 15> kTimeBasePrescaler;

inline constexpr Extended kTimeBaseClock = 50000000;
// Fixed value added to the compact offset word.
inline constexpr int32_t kCompactOffsetBase = 2048;

// One comparator entry of the digital trigger (1 and 3 for channel 1, 2 for
// channel 2): first and second level and two zeros, the slope flags and the
// two bytes of the net trigger.
struct TTriggerEntry {
    int32_t Levels[4] = {};
    uint8_t Above = 0;
    uint8_t Below = 0;
    uint8_t Net[2] = {};
    bool operator==(const TTriggerEntry&) const = default;
};

// What ProgramTrigger last sent: source select (register 42), combination
// (41) and the kind parameters (47, 48, 57, 56).
struct TTriggerShadows {
    uint8_t Source = 0;
    uint8_t Combination = 0;
    uint8_t P47 = 0, P48 = 0, P57 = 0, P56 = 0;
    bool operator==(const TTriggerShadows&) const = default;
};

// First and second comparator level for trigger level a and hysteresis b,
// each limited to 0..255.
void ComparatorLevels(uint8_t kind, int32_t a, int32_t b, int32_t& first, int32_t& second);

// The clock setting for a requested frequency.
struct TTimeBaseSetting {
    Extended Frequency = 0; // the frequency really set
    uint8_t Code = 0;       // register 37
    bool Divided = false;   // registers 38/39 and the load of register 36 used
    int32_t Prescaler = 0;  // index 1..15 when divided
    int32_t Divider = 0;    // n, 2..65,535, when divided
    // Source for register 40: 6 or 255 when divided; otherwise the caller's.
    uint8_t Source = 0;
};
TTimeBaseSetting ComputeTimeBase(Extended frequency, uint8_t source);

} // namespace kardeno
