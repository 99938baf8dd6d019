/*
 * Computes sweep steps, spectrum fits and display decimals from the arguments alone, with no state
 * kept between calls. Frequencies and offsets are tested for range before they are rounded to
 * integers.
 */
#include "instruments/generator/sweepmath.h"

#include "platform/sysutils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kardeno {

namespace {

// The half on both ends matches the rounding that follows: 2147483647.4 still rounds into range,
// 2147483647.5 would not.
bool FitsInt32(Extended v) {
    return std::isfinite(v) && v > std::numeric_limits<int32_t>::min() - 0.5L &&
           v < std::numeric_limits<int32_t>::max() + 0.5L;
}

} // namespace

TSweepStepResult SweepStepFrequency(Extended start, Extended stop, Extended step,
                                    bool tiedToSpectrum, Extended binSpacing, int32_t index) {
    TSweepStepResult r;
    r.Index = index + 1;
    Extended base = start;
    if (tiedToSpectrum && std::isfinite(binSpacing) && binSpacing > 0 &&
        std::isfinite(start / binSpacing) && std::fabs(start / binSpacing) < 9e18L)
        base = static_cast<Extended>(Round(start / binSpacing)) * binSpacing;
    // Multiplying from base avoids summing rounding errors step by step. Tied, a start of 100 with
    // spacing 30 moves to 90, so index 0 and step 30 give 120.
    r.Frequency = base + r.Index * step;
    if (r.Frequency > stop) {
        r.Index = 0;
        r.Frequency = start;
    }
    return r;
}

TSpectrumFit FitSpectrumToSweep(std::span<const Extended> table, int usableCount, Extended start,
                                Extended stop, int32_t bins) {
    TSpectrumFit fit;
    if (!(stop - start > 0) || bins == 0 || table.empty() || !std::isfinite(start) ||
        !std::isfinite(stop) || !FitsInt32(stop))
        return fit;
    const int64_t wanted = Round(stop);
    const int last = std::min<int>(usableCount - 2, int(table.size()) - 1);
    int i = 0;
    // The walk ends one past the last entry that reaches stop, hence i - 1 below: halves 500, 250,
    // 100 and stop 240 end at 2 and take entry 1.
    while (i <= last && FitsInt32(table[size_t(i)] / 2) && Round(table[size_t(i)] / 2) >= wanted)
        ++i;
    const Extended fs = table[size_t(std::max(i - 1, 0))];
    const Extended offset = start / (fs / 2 / bins);
    if (!FitsInt32(offset)) return fit;
    fit.Changed = true;
    fit.SampleFrequency = fs;
    // For fs 500, 250 bins and a sweep of 40 to 240: gain 250 / 200 = 1.25, offset 40, step 1.
    fit.HorGain = fs / 2 / (stop - start);
    fit.HorOffset = static_cast<int32_t>(Round(offset));
    fit.Step = fs / (2 * Extended(bins));
    return fit;
}

int SweepFrequencyDecimals(Extended hz) {
    const Extended a = std::fabs(hz);
    if (!std::isfinite(a) || a >= 1 || a == 0) return 3;
    // 0.0001526 gives -4 and so 7 decimals. Zero has left above, as it has no logarithm.
    const int first = static_cast<int>(std::floor(std::log10(a))); // -1 for 0.5
    return std::clamp(3 - first, 3, 12);
}

} // namespace kardeno
