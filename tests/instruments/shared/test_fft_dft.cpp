// The whole-period search and the DFT over it.
#include "instruments/spectrum/spectrum_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace kardeno;

namespace {

class WholePeriods : public SpectrumFixture {
protected:
    // Channel c's record from f, with its extremes noted as the driver does.
    void Record(int c, int32_t length, int32_t pre, const std::function<double(int32_t)>& f) {
        SetRecord(length, pre);
        Fill(c, 0, length, f);
        const auto [lo, hi] = std::minmax_element(Samples(c).begin(), Samples(c).begin() + length);
        SpectrumInput.ChannelMinimum[c] = *lo;
        SpectrumInput.ChannelMaximum[c] = *hi;
    }
    static std::function<double(int32_t)> Square(double amplitude, int32_t period) {
        return
            [=](int32_t i) { return 32768 + (i % period < period / 2 ? amplitude : -amplitude); };
    }
    std::pair<int32_t, int32_t> Range(int c) {
        int32_t left = -1, right = -1;
        FindWholePeriods(c, left, right);
        return {left, right};
    }
};

TEST_F(WholePeriods, TrimsRecordsToWholePeriods) {
    struct Case {
        const char* Name;
        std::function<double(int32_t)> Signal;
        int32_t Length, Pre, Left, Right;
    } cases[] = {
        // Starts on the mid level (a touch) and rises: 10 of 10.5 periods.
        {"sine of 10.5 periods", Sine(16384, 10.5, 1000), 1000, 0, 1, 953},
        // Starts falling: the range ends after the last falling crossing.
        {"falling sine", Sine(-16384, 10.5, 1000), 1000, 0, 1, 953},
        {"sine off a bin", Sine(20000, 7.3, 1000), 1000, 0, 1, 959},
        {"square", Square(10000, 100), 1000, 0, 50, 950},
        // From the first (falling) crossing after the trigger to the record's
        // end, where the entry behind it holds the zero level.
        {"after the trigger", Sine(16384, 10.5, 1000), 1000, 300, 334, 1000},
    };
    for (const Case& c : cases) {
        Record(1, c.Length, c.Pre, c.Signal);
        EXPECT_EQ(Range(1), std::make_pair(c.Left, c.Right)) << c.Name;
    }
}

TEST_F(WholePeriods, RecordWithoutCrossingIsEmpty) {
    // A step at the trigger: the part after it never reaches the mid level.
    Record(2, 1000, 500, [](int32_t i) { return i < 500 ? 10000 : 60000; });
    Fill(2, 1000, 132001, [](int32_t) { return 60000; });
    EXPECT_EQ(Range(2), std::make_pair(1000, 1000));
    // One crossing only: nothing in the same direction after it.
    Record(2, 1000, 0, [](int32_t i) { return i < 500 ? 10000 : 60000; });
    EXPECT_EQ(Range(2), std::make_pair(500, 500));
    // A channel without a buffer.
    SpectrumInput.ChannelBuffer[4] = {};
    EXPECT_EQ(Range(4), std::make_pair(0, 0));
}

TEST_F(WholePeriods, RangeFitsTheSpectrumArrays) {
    // A record from a settings file may be longer than the arrays.
    Record(1, 132000, 0, Sine(16384, 1000, 1000 * 100));
    const auto [left, right] = Range(1);
    EXPECT_EQ(left, 1);
    EXPECT_LE(right - left, kSpectrumEntries);
    EXPECT_GT(right - left, kSpectrumEntries - 100);
}

TEST_F(WholePeriods, HoldTakesTheLastMeasurementsRecord) {
    Record(1, 1000, 0, Sine(16384, 10.5, 1000));
    Last.SetlRecordLength(1000);
    Last.SetlPostSamples(700);
    Live.SetamAcquisitionMode(amHold);
    EXPECT_EQ(Range(1), std::make_pair(334, 1000));
}

// ------------------------------------------------------------ DFT

class DFT : public WholePeriods {};

TEST_F(DFT, WholePeriodsPutTheSineIntoOneBin) {
    Record(1, 1000, 0, Sine(16384, 10.5, 1000));
    const auto [left, right] = Range(1);
    ASSERT_EQ(right - left, 952);
    EXPECT_FALSE(ComputeDFT(Samples(1), left, right, SpectrumValues[1].data()));
    EXPECT_EQ(Peak(SpectrumValues[1], 1, 476), 10);
    EXPECT_NEAR(SpectrumValues[1][10], 32768 * kSineRms, 328);
    // Bins above the half mirror the lower ones.
    EXPECT_NEAR(SpectrumValues[1][942], SpectrumValues[1][10], 1e-6);
}

TEST_F(DFT, ScaleMatchesTheFFT) {
    // An on-bin full-scale sine gives its RMS, 65535.5 / sqrt 2; a constant
    // c gives 65535.5 |c|.
    Fill(1, 0, 1000, Sine(32767, 25, 1000));
    ComputeDFT(Samples(1), 0, 1000, SpectrumValues[1].data());
    EXPECT_NEAR(SpectrumValues[1][25], 65535.5 * kSineRms * 32767 / 32768, 0.5); // sample rounding
    Fill(2, 0, 999, [](int32_t) { return 16384; });
    ComputeDFT(Samples(2), 0, 999, SpectrumValues[2].data());
    EXPECT_NEAR(SpectrumValues[2][0], 32767.75, 1e-6);
}

TEST_F(DFT, MaximumHoldWithoutHalvingTheHeldDC) {
    Fill(1, 0, 100, [](int32_t) { return 49152; });
    ComputeDFT(Samples(1), 0, 100, SpectrumValues[1].data());
    EXPECT_NEAR(SpectrumValues[1][0], 32767.75, 1e-6);
    bOverwriteSpectrum = false;
    ComputeDFT(Samples(1), 0, 100, SpectrumValues[1].data());
    EXPECT_NEAR(SpectrumValues[1][0], 32767.75, 1e-6);
    // Bins only rise.
    Fill(1, 0, 100, [](int32_t) { return 40960; });
    ComputeDFT(Samples(1), 0, 100, SpectrumValues[1].data());
    EXPECT_NEAR(SpectrumValues[1][0], 32767.75, 1e-6);
    bOverwriteSpectrum = true;
    ComputeDFT(Samples(1), 0, 100, SpectrumValues[1].data());
    EXPECT_NEAR(SpectrumValues[1][0], 16383.875, 1e-6);
}

TEST_F(DFT, ReportsProgressAndStopsOnAbort) {
    Fill(1, 0, 1000, Sine(16384, 25, 1000));
    std::vector<int32_t> reports;
    DFTProgressHook = [&](int32_t k) { reports.push_back(k); };
    EXPECT_FALSE(ComputeDFT(Samples(1), 0, 1000, SpectrumValues[1].data()));
    EXPECT_EQ(reports, (std::vector<int32_t>{0, 200, 400, 600, 800, 1000}));

    // An abort after the second stage leaves the output as it was.
    SpectrumValues[1].assign(kSpectrumEntries, -1);
    reports.clear();
    DFTProgressHook = [&](int32_t k) {
        reports.push_back(k);
        if (k == 400) bDFTAbort = true;
    };
    EXPECT_TRUE(ComputeDFT(Samples(1), 0, 1000, SpectrumValues[1].data()));
    EXPECT_EQ(reports, (std::vector<int32_t>{0, 200, 400}));
    EXPECT_EQ(SpectrumValues[1][25], -1);
    // Once aborted, later sources stop at their first report.
    reports.clear();
    EXPECT_TRUE(ComputeDFT(Samples(1), 0, 1000, SpectrumValues[1].data()));
    EXPECT_EQ(reports, (std::vector<int32_t>{0}));
    // An abort after the last stage still writes nothing.
    bDFTAbort = false;
    DFTProgressHook = [&](int32_t k) { bDFTAbort = k == 1000; };
    EXPECT_TRUE(ComputeDFT(Samples(1), 0, 1000, SpectrumValues[1].data()));
    EXPECT_EQ(SpectrumValues[1][25], -1);
}

TEST_F(DFT, TooShortRangesTouchNothing) {
    bool called = false;
    DFTProgressHook = [&](int32_t) { called = true; };
    SpectrumValues[1].assign(kSpectrumEntries, -1);
    for (int32_t end : {0, 1, -5}) {
        EXPECT_FALSE(ComputeDFT(Samples(1), 0, end, SpectrumValues[1].data()));
        EXPECT_EQ(SpectrumValues[1][0], -1);
    }
    EXPECT_FALSE(called);
}

TEST_F(DFT, WindowedLikeTheFFT) {
    Fill(1, 0, 1000, Sine(32767, 25, 1000));
    Live.SetwtWindowtype(wtHanning);
    ComputeDFT(Samples(1), 0, 1000, SpectrumValues[1].data());
    EXPECT_NEAR(SpectrumValues[1][25], 65535.5 * kSineRms, 65.5); // amplitude corrected
    EXPECT_NEAR(SpectrumValues[1][24], SpectrumValues[1][25] / 2, 65.5);
}

} // namespace
