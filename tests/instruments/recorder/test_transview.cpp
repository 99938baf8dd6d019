// The recorder's view rules: the span of the visible window, the view offset
// in scan and roll mode, and the scale a record starts with.
#include "instruments/recorder/transview.h"

#include <gtest/gtest.h>

using namespace kardeno;

TEST(TransView, SpanRoundsHalvesToEvenAndIsAtLeastOne) {
    struct Case {
        int32_t L;
        Extended gain;
        int32_t n;
    } cases[] = {
        {1200, 2.4, 500},
        {1000, 1.0, 1000},
        {5, 2.0, 2},
        {7, 2.0, 4}, // 2.5 -> 2, 3.5 -> 4
        {10, 1e9, 1},
        {0, 1.0, 1},
        {1000, 0.0, 1000}, // gain 0 counts as 1
        {1000, std::numeric_limits<Extended>::quiet_NaN(), 1000},
        // A gain below 1 from a settings file: more than 16 bits still fit.
        {65520, 0.5, 131040},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransViewSpan(c.L, c.gain), c.n) << c.L << " / " << c.gain;
}

TEST(TransView, ScanJumpsWholeWindowsWithinTheRecord) {
    EXPECT_EQ(TransViewOffset(tmScan, 1234, 1, 500, 65520), 1000);
    EXPECT_EQ(TransViewOffset(tmScan, 1234, 1, 500, 1200), 700);
    EXPECT_EQ(TransViewOffset(tmScan, 500, 1, 500, 65520), 0);   // 499 samples: first window
    EXPECT_EQ(TransViewOffset(tmScan, 501, 1, 500, 65520), 500); // the edge passed
    EXPECT_EQ(TransViewOffset(tmScan, 0, 1, 500, 65520), 0);     // before the first sample
    EXPECT_EQ(TransViewOffset(tmScan, 100, 1, 500, 300), 0);     // window longer than the record
}

TEST(TransView, RollFollowsTheNewestSampleOnceTheWindowIsFull) {
    EXPECT_EQ(TransViewOffset(tmRoll, 500, 1, 500, 65520), 2);
    EXPECT_EQ(TransViewOffset(tmRoll, 100, 1, 500, 65520), 0);
    EXPECT_EQ(TransViewOffset(tmRoll, 498, 1, 500, 65520), 0);
    EXPECT_EQ(TransViewOffset(tmRoll, 499, 1, 500, 65520), 1);
    EXPECT_EQ(TransViewOffset(static_cast<TTransMode>(7), 5000, 1, 500, 65520), 0);
}

TEST(TransView, StartScaleSpansAboutOneSamplePerColumn) {
    struct Case {
        int32_t width, L;
        Extended spp;
    } cases[] = {
        {502, 1001, 2.0}, {502, 501, 1.0}, {502, 502, 501.0 / 500}, {502, 2, 1.0},
        {2, 1000, 1.0},   {0, 1000, 1.0},  {-5, 1000, 1.0}, // no column: gain 1
    };
    for (const Case& c : cases) {
        TTransStartScale s = TransStartScale(c.width, c.L);
        EXPECT_DOUBLE_EQ(s.SamplesPerPixel, c.spp) << c.width << " " << c.L;
        EXPECT_DOUBLE_EQ(s.HorGain, c.spp) << c.width << " " << c.L;
    }
}

TEST(TransView, AnOpenedRecordRunsOnItsOwnInstrumentsTime) {
    struct Case {
        TDeviceType device;
        Extended transSampleTime, sampleFrequency, want;
    } cases[] = {
        {dtTrans, 0.01, 100, 0.01},
        {dtTrans, 1, 3, 1},          // the recorder's own time, not 1 / frequency
        {dtNone, 0.02, 1e5, 0.02},   // a file that names no instrument
        {dtScope, 0.01, 1e5, 1e-5L}, // the recorder setting is the next record's
        {dtSpectrum, 0.01, 2e4, 5e-5L},
        {dtScope, 0.01, 0, 0}, // no sample frequency: no time
        {dtTrans, -1, 100, 0},
        {dtTrans, std::numeric_limits<Extended>::quiet_NaN(), 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpenedRecordSampleTime(c.device, c.transSampleTime, c.sampleFrequency), c.want)
            << int(c.device) << " " << c.transSampleTime << " " << c.sampleFrequency;
}
