// The sweep's next frequency and the spectrum fitted to a typed sweep.
#include "instruments/generator/sweepmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace kardeno;

namespace {

// Runs count steps from index 0; the frequencies sent.
std::vector<Extended> Steps(int count, Extended start, Extended stop, Extended step, bool tied,
                            Extended b, std::vector<int32_t>* indices = nullptr) {
    std::vector<Extended> out;
    int32_t index = 0;
    for (int k = 0; k < count; ++k) {
        // The index is all that passes from one step to the next. Start, stop and step are handed
        // over unchanged each time.
        const TSweepStepResult r = SweepStepFrequency(start, stop, step, tied, b, index);
        index = r.Index;
        out.push_back(r.Frequency);
        if (indices) indices->push_back(index);
    }
    return out;
}

TEST(SweepStep, ManualStepsWrapToTheStartAfterTheStop) {
    std::vector<int32_t> indices;
    // Each frequency is 100 + index * 50. Index 4 gives 300, which equals the stop and is still
    // sent; index 5 would give 350, so the index returns to 0 and the start itself is sent.
    EXPECT_EQ(Steps(6, 100, 300, 50, false, 48.828125L, &indices),
              (std::vector<Extended>{150, 200, 250, 300, 100, 150}));
    EXPECT_EQ(indices, (std::vector<int32_t>{1, 2, 3, 4, 0, 1}));
}

TEST(SweepStep, TiedStepsStartAtTheNearestBinButWrapToTheUnmovedStart) {
    const Extended b = 50000.0L / (2 * 512);
    ASSERT_EQ(b, 48.828125L);
    // The start 1000 is 20.48 bins, so the steps count from bin 20, 976.5625 Hz: one step gives
    // 1025.390625 and two give 1074.21875. The third would pass 1100 and wraps to 1000, not to
    // 976.5625.
    const std::vector<Extended> f = Steps(4, 1000, 1100, b, true, b);
    EXPECT_EQ(f, (std::vector<Extended>{1025.390625L, 1074.21875L, 1000, 1025.390625L}));
    // Without a usable bin spacing the start stays where it is.
    for (Extended bad : {Extended(0), Extended(-1), std::numeric_limits<Extended>::quiet_NaN(),
                         std::numeric_limits<Extended>::infinity()})
        EXPECT_EQ(Steps(1, 1000, 2000, 10, true, bad), (std::vector<Extended>{1010}));
}

// The frequencies fall from entry to entry, twenty in all. The expected results below depend on
// that order.
const std::vector<Extended> kTable = {50e6,  25e6,  10e6, 5e6,  2.5e6, 1e6, 500e3,
                                      250e3, 100e3, 50e3, 25e3, 10e3,  5e3, 2.5e3,
                                      1e3,   500,   250,  100,  50,    25};

TEST(SpectrumFit, TakesTheLowestSampleFrequencyWhoseHalfReachesTheStop) {
    // Half of 50000 is 25000 and reaches 20000, while half of the next entry, 25000, does not. The
    // gain is that half over the span of 19900, and the step is 50000 / (2 * 512).
    const TSpectrumFit fit = FitSpectrumToSweep(kTable, 20, 100, 20000, 512);
    ASSERT_TRUE(fit.Changed);
    EXPECT_EQ(fit.SampleFrequency, 50000);
    EXPECT_EQ(fit.HorGain, 25000.0L / 19900);
    EXPECT_EQ(fit.HorOffset, 2);
    EXPECT_EQ(fit.Step, 48.828125L);

    struct Case {
        Extended stop;
        // How many entries, counted from the front of the table, may be used.
        int usable;
        Extended fs;
    };
    // The walk ends one entry before the last usable one. With 20 usable a stop of 10 gives 50,
    // although half of 25 would reach it too; with 12 usable it gives entry 10, not entry 11.
    const Case cases[] = {
        {30e6, 20, 50e6},     // even entry 0 does not reach: entry 0
        {25e6, 20, 50e6},     // exactly half
        {12500.4L, 20, 25e3}, // halves compared after rounding
        {10, 20, 50},         // the lowest the walk reaches
        {10, 12, 25e3},       // only twelve offered: entry 10
    };
    for (const Case& c : cases) {
        const TSpectrumFit f = FitSpectrumToSweep(kTable, c.usable, 1, c.stop, 512);
        EXPECT_TRUE(f.Changed) << c.stop;
        EXPECT_EQ(f.SampleFrequency, c.fs) << c.stop << " of " << c.usable;
    }
}

// An empty span, a reversed one, a size of zero, an empty table and an infinite stop must each
// leave the spectrum alone.
TEST(SpectrumFit, NothingChangesWithoutASpan) {
    EXPECT_FALSE(FitSpectrumToSweep(kTable, 20, 1000, 1000, 512).Changed);
    EXPECT_FALSE(FitSpectrumToSweep(kTable, 20, 2000, 1000, 512).Changed);
    EXPECT_FALSE(FitSpectrumToSweep(kTable, 20, 100, 1000, 0).Changed);
    EXPECT_FALSE(FitSpectrumToSweep({}, 0, 100, 1000, 512).Changed);
    EXPECT_FALSE(FitSpectrumToSweep(kTable, 20, 100, std::numeric_limits<Extended>::infinity(), 512)
                     .Changed);
}

} // namespace
