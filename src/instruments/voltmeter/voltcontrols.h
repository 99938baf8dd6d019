// The rules behind the voltmeter window's controls and display popup, as
// plain functions: the unit a display takes with a new measurement kind,
// the display values that need channels 1 and 2 measured together, when a
// display may measure relatively, and the sample frequency of each of the
// twelve frequency ranges. The window's handlers (voltcontrols.cpp) call
// them; they read and write nothing else.
//
// Frequencies are in Hz. A range's caption is a language text: a whole
// number, a blank and a unit ("1 kHz", "20 Hz", "1 MHz").
#pragma once

#include "core/global.h"
#include "instruments/voltmeter/subvolt.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kardeno {

// The UnitNames index a display takes when it changes to measurement kind
// `measurement`: Volt (0) for True RMS, Peak-Peak, Mean, Max, Min and
// Moment; user defined (-1) for dBm and Crest; Watt (4) for Power; Hertz
// (11) for Frequency; Percent (5) for Duty cycle. Volt for unknown kinds.
int32_t DefaultUnitOfMeasurement(uint8_t measurement);
// The language text (app slot) of the user-defined unit of dBm (28039) and
// Crest (28150); 0 for every other kind.
int32_t DefaultUnitTextSlot(uint8_t measurement);

// Whether display-value kind `value` on a display of channel ch needs
// channels 1 and 2 measured together (mCh12): "Ch1" on channel 2, "Ch2" on
// channel 1, and on any channel the kinds that combine both ("Ch1 * Ch2"
// .. "Ch1 + Ch2", "log(1/2)", "log(2/1)").
bool DisplayValueNeedsChannels12(int ch, uint8_t value);

// Whether the relative-value items of a display of channel ch (1..4) are
// offered: none of the three displays of the other three channels measures
// Frequency or Duty cycle.
bool RelativeItemsAllowed(const TDisplayGrid<TVoltDisplaySettings>& displays, int ch);

// The highest frequency of a range from its caption: the whole number before
// the first blank, times 1,000,000 when the caption holds "MHz", times 1000
// when it holds "kHz". 0 (the range cannot be used) when the caption does
// not start with a whole number of at most nine digits, or starts with 0.
Extended RangeFrequencyOfCaption(std::string_view caption);

// The sample frequency a range of highest frequency f asks for on an
// instrument whose highest sample frequency is max: 160 samples per period
// make the target 160 f; n = max / target rounded (halves to even), at least
// 1; above 2 it is raised to the next multiple of 5. The result is max / n;
// 0 for f <= 0.
Extended RangeSampleFrequency(Extended max, Extended f);

// Writes a sample frequency to the instrument and answers the one it runs at.
using TSampleFrequencyAccept = std::function<Extended(Extended)>;

// The usable sample frequency of each of the twelve ranges (0: not usable).
// Range i asks RangeSampleFrequency of its caption's frequency; a range that
// lands within 1e-6 Hz of the one before it, or follows an unusable one, is
// not usable; below 1 Hz it asks 1 Hz. Each usable frequency goes through
// accept, and the answer is stored.
TBoundedArray<Extended, 0, 11>
ProbeRangeSampleFrequencies(Extended max, const std::array<std::string, 12>& captions,
                            const TSampleFrequencyAccept& accept);

} // namespace kardeno
