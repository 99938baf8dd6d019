// The arithmetic of the generator's frequency sweep: the next frequency of a
// step, and the spectrum analyzer's sample frequency, gain and offset that
// make its display span a typed sweep.
#pragma once

#include "core/global.h"

#include <cstdint>
#include <span>

namespace kardeno {

struct TSweepStepResult {
    Extended Frequency = 0;
    int32_t Index = 0; // the step index after this step
};

// Step index + 1 from start; tiedToSpectrum moves the start to the nearest
// bin of spacing binSpacing first (the unmoved start when the spacing is not
// finite or not above 0). Past stop the index restarts at 0 with the
// unmoved start.
TSweepStepResult SweepStepFrequency(Extended start, Extended stop, Extended step,
                                    bool tiedToSpectrum, Extended binSpacing, int32_t index);

struct TSpectrumFit {
    bool Changed = false; // false: leave the spectrum as it is
    Extended SampleFrequency = 0;
    Extended HorGain = 1;
    int32_t HorOffset = 0;
    Extended Step = 0; // the bin spacing at the new sample frequency
};

// table: the selectable sample frequencies, highest first; usableCount: how
// many the spectrum offers. Takes the lowest usable entry whose half reaches
// stop (entry 0 when none does). Nothing changes when stop - start is not
// above 0, bins is 0 or a value is not finite.
TSpectrumFit FitSpectrumToSweep(std::span<const Extended> table, int usableCount, Extended start,
                                Extended stop, int32_t bins);

// The decimals the sweep dialog shows a frequency in hertz with: three, as
// the generator's read-out shows one, and below 1 Hz as many as four
// significant digits take (0.0001526 Hz); at most 12.
int SweepFrequencyDecimals(Extended hz);

} // namespace kardeno
