// The value lists of the instrument menus (sample frequencies, record
// lengths, pre-trigger values, input ranges, units, mouse sensitivities and
// envelope counts), range stepping and the count of signal periods after the
// trigger point.
#pragma once

#include "core/global.h"
#include "core/langdef.h"
#include "core/settings.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kardeno {

// What the lists need from the driver.
struct TDriverCapabilities {
    // The driver's top sample frequencies in Hz, highest first (the maximum,
    // its half and its fifth).
    std::vector<Extended> TopSampleFrequencies;
    int32_t HighestSampleIndex = 65520; // M
    // The usable input ranges in volts full scale, lowest first.
    std::vector<Extended> Ranges;
    std::string InterfaceName; // access path: "USB", "LPT1" ...
    uint8_t InstrumentType = 0;
};

struct TMenuTables {
    TBoundedArray<TMenuItemContent, 0, 25> SampleFreqMenuValues;
    TBoundedArray<TMenuItemContent, 0, 15> RecLenMenuValues;
    TBoundedArray<TMenuItemContent, 0, 15> TransRecLenMenuValues;
    TBoundedArray<TMenuItemContent, 0, 15> FFTLengthMenuValues;
    TBoundedArray<TMenuItemContent, 0, 15> SensitivityMenuValues;
    TBoundedArray<TMenuItemContent, 0, 10> PreTrigMenuValues;
    TBoundedArray<TMenuItemContent, 0, 5> MouseSensMenuValues;
    TBoundedArray<TUnitMenuItemContent, 0, 12> UnitsMenuTexts;
    TBoundedArray<TMenuItemContent, 0, 10> EnvelopeMenuValues;
};

// Builds every list afresh (each is cleared first) and returns the
// voltmeter's count of usable sample frequencies: 1 + the highest index 0 to
// 24 whose frequency is above 500 Hz.
int FillMenuContents(TMenuTables& tables, const TDriverCapabilities& driver,
                     const TSettings& settings, bool simpleMode, const TLanguageTexts& texts);

// Steps channel ch's sensitivity to the next or previous entry of the range
// list and switches its auto-ranging off. Nothing happens when the present
// sensitivity is not in the list or is its last (NextRange: index not below
// sensitivityItemCount - 2, the item count of the sensitivity submenu) or
// first entry.
void NextRange(const TMenuTables& tables, TSettings& settings, int ch, int sensitivityItemCount);
void PreviousRange(const TMenuTables& tables, TSettings& settings, int ch);

// Whole periods of channel ch's signal the screen shows: the record's part
// in view (its length over the horizontal gain) divided by the distance of the first two crossings
// of the trigger level in the trigger direction, with the hysteresis as arming band, searched over
// the samples the record holds (from its first position that holds one,
// wherever the trigger point stands). sampleBits is the converter width (8
// or 16; others give 0).
int CountSignalPeriods(std::span<const uint16_t> record, const TSettings& settings, int ch,
                       int sampleBits);

} // namespace kardeno
