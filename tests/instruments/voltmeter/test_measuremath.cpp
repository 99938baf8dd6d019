// The level-crossing search on small records.
#include "instruments/voltmeter/measuremath.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace kardeno {
namespace {

TEST(MeasureMath, FindLevelCrossingTable) {
    struct {
        const char* what;
        std::vector<uint16_t> s;
        int start, n, max, min;
        int want;
        int rising; // -1: left untouched
    } const cases[] = {
        {"start on m", {0, 50, 100, 100}, 1, 4, 100, 0, 1, 1},
        // m = (101 + 0) div 2 = 50, not 50.5: sample 50 is on the level.
        {"level truncates", {0, 50, 100}, 1, 3, 101, 0, 1, 1},
        {"tie goes to the earlier", {100, 100, 0, 0, 0, 100, 100}, 3, 7, 100, 0, 2, 0},
        {"nearer forward wins", {100, 0, 0, 0, 0, 0, 100}, 4, 7, 100, 0, 5, 1},
        {"nearer backward wins", {100, 0, 0, 0, 0, 0, 100}, 2, 7, 100, 0, 1, 0},
        {"only forward", {0, 0, 0, 100, 100}, 1, 5, 100, 0, 2, 1},
        {"constant", {50, 50, 50, 50}, 1, 4, 50, 50, -1, -1},
        {"max below min", {0, 100, 0, 100}, 1, 4, 0, 100, -1, -1},
        {"ramp on one side", {90, 80, 70, 60}, 2, 4, 100, 0, -1, -1},
        // A real crossing before index 1 counts; rising is left alone at 0.
        {"crossing at index 0", {50, 100, 100, 100}, 2, 4, 100, 0, 0, -1},
        {"start past n", {0, 100, 0, 100}, 4, 4, 100, 0, -1, -1},
        {"negative start", {0, 100, 0, 100}, -1, 4, 100, 0, -1, -1},
        {"n beyond the buffer", {100, 100, 0, 0}, 1, 1000, 100, 0, 2, 0},
        {"n cuts the record", {100, 100, 100, 0}, 1, 3, 100, 0, -1, -1},
    };
    for (const auto& c : cases) {
        bool rising = false, untouched = true;
        int got = FindLevelCrossing(c.s, c.start, c.n, c.max, c.min, rising);
        bool got2 = true;
        FindLevelCrossing(c.s, c.start, c.n, c.max, c.min, got2);
        untouched = !rising && got2; // neither call wrote it
        EXPECT_EQ(got, c.want) << c.what;
        if (c.rising < 0)
            EXPECT_TRUE(untouched) << c.what;
        else
            EXPECT_EQ(rising, c.rising == 1) << c.what;
    }
}

TEST(MeasureMath, BandNoiseAfterTheCrossingTakesTheDirectionFromBefore) {
    // m 50, b 12: samples 39..61 lie inside the band up to the record's end.
    const std::vector<uint16_t> up{0, 0, 0, 20, 50, 52, 48, 51, 49};
    const std::vector<uint16_t> down{100, 100, 100, 80, 50, 52, 48, 51, 49};
    bool rising = false;
    EXPECT_EQ(FindLevelCrossing(up, 4, 9, 100, 0, rising), 4);
    EXPECT_TRUE(rising);
    EXPECT_EQ(FindLevelCrossing(down, 4, 9, 100, 0, rising), 4);
    EXPECT_FALSE(rising);
    // Leaving the band after the crossing decides first.
    const std::vector<uint16_t> leaves{0, 0, 20, 50, 55, 90};
    EXPECT_EQ(FindLevelCrossing(leaves, 3, 6, 100, 0, rising), 3);
    EXPECT_TRUE(rising);
}

TEST(MeasureMath, ZeroWidthBandAndWalks) {
    // max 17, min 0: m = 8 and b = 17 div 8 = 2, so U = 10 and sample 10
    // leaves the band upwards (with b rounded up it would not).
    const std::vector<uint16_t> b{0, 8, 10, 0};
    EXPECT_TRUE(CrossingIsRising(b, 1, 4, 17, 0));

    // max = min: every sample off the level is outside the band.
    const std::vector<uint16_t> s{50, 50, 49, 51};
    EXPECT_FALSE(CrossingIsRising(s, 1, 4, 50, 50));
    EXPECT_TRUE(CrossingIsRising(s, 2, 4, 50, 50));

    // The backward walk that runs into index 0 on one side finds nothing
    // (the unmended walk ended at 1 and called it a crossing).
    const std::vector<uint16_t> ramp{90, 80, 70, 60};
    int p = 2;
    EXPECT_FALSE(SearchCrossingBackward(ramp, p, 50));
    p = 3;
    EXPECT_FALSE(SearchCrossingForward(ramp, p, 50));
    EXPECT_EQ(p, 4);
    const std::vector<uint16_t> step{100, 100, 0, 0};
    p = 3;
    EXPECT_TRUE(SearchCrossingBackward(step, p, 50));
    EXPECT_EQ(p, 2); // equal distances: the later sample
    p = 1;
    EXPECT_TRUE(SearchCrossingForward(step, p, 50));
    EXPECT_EQ(p, 1); // equal distances: the earlier sample
}

// Crossings of level 30000 placed between samples: on a slope by the line
// through the samples about them, at a jump half way between the two, and
// with the uncertainty each leaves.
TEST(MeasureMath, PlaceCrossingBetweenSamples) {
    auto line = [](double slope, double at) {
        std::vector<uint16_t> s(40);
        for (size_t k = 0; k < s.size(); ++k)
            s[k] =
                static_cast<uint16_t>(std::clamp(30000 + slope * (double(k) - at), 0.0, 65535.0));
        return s;
    };
    std::vector<uint16_t> jump(40, 10000);
    std::fill(jump.begin() + 20, jump.end(), uint16_t{50000});
    struct {
        const char* what;
        std::vector<uint16_t> s;
        int i, halfBand, first, last;
        double at, uncertaintyAtMost, uncertaintyAtLeast;
        int samples;
    } const cases[] = {
        // Eight samples a side in the band: the line through sixteen, its
        // crossing as spread as a converter step of them makes it.
        {"slope", line(1000, 10.3), 11, 8000, 0, 39, 10.3, 0.15, 0.1, 16},
        {"falling slope", line(-1000, 10.3), 11, 8000, 0, 39, 10.3, 0.15, 0.1, 16},
        // One sample in the band before it: the line through the two.
        {"steep", line(6000, 9.75), 10, 8000, 0, 39, 9.75, 0.1, 0.05, 2},
        {"jump", jump, 20, 8000, 0, 39, 19.5, 0.5, 0.5, 2},
        // The window keeps to the samples that may be used.
        {"window cut", line(1000, 10.3), 11, 8000, 9, 39, 10.3, 0.5, 0.15, 4},
        {"pair outside", line(1000, 10.3), 11, 8000, 11, 39, 11, 0.5, 0.5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TCrossingMoment m = PlaceCrossing(c.s, c.i, 30000, c.halfBand, c.first, c.last, 256);
        EXPECT_NEAR(m.At, c.at, 0.01);
        EXPECT_LE(m.Uncertainty, c.uncertaintyAtMost);
        EXPECT_GE(m.Uncertainty, c.uncertaintyAtLeast);
        EXPECT_EQ(m.Samples, c.samples);
    }
}

// A square whose edges jump between samples, rising at a + k T and falling
// a quarter period later, as the samples see it: each edge lies between the
// sample before it and the first past it. The bounds hold the true period
// and high part; phases that move from period to period (a period of no
// whole number of samples) pin them far closer than half a sample, phases
// that repeat only to a sample over the span. Spans that no one period fits
// give no bounds.
TEST(MeasureMath, BoundPeriodicCrossingsOfJumps) {
    struct {
        const char* what;
        double period, first;
        int periods;
        double periodWithin, partWithin; // half widths, in samples
    } const cases[] = {
        // 19 periods: the period to about 1e-4 of itself, the high part to
        // a sixth of a percent of the period.
        {"phases move", 50.37, 3.21, 19, 0.006, 0.09},
        {"phases move, few periods", 249.39, 10.5, 4, 0.17, 0.6},
        // A sample either way over the span, and over the part.
        {"phases repeat", 250, 10.5, 4, 0.25, 1.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const double part = c.period / 4;
        std::vector<TCrossingSpan> rises;
        std::vector<std::optional<TCrossingSpan>> falls;
        auto span = [](double t) {
            const double past = std::ceil(t);
            return TCrossingSpan{past - 1, past};
        };
        for (int k = 0; k <= c.periods; ++k) {
            rises.push_back(span(c.first + k * c.period));
            if (k < c.periods) falls.push_back(span(c.first + k * c.period + part));
        }
        falls[2].reset(); // an opposite edge not found
        const TPeriodicBounds b = BoundPeriodicCrossings(rises, falls);
        ASSERT_TRUE(b.Valid);
        ASSERT_TRUE(b.HasPart);
        EXPECT_LE(b.PeriodLow, c.period);
        EXPECT_GE(b.PeriodHigh, c.period);
        EXPECT_LE(b.PartLow, part);
        EXPECT_GE(b.PartHigh, part);
        EXPECT_LE((b.PeriodHigh - b.PeriodLow) / 2, c.periodWithin);
        EXPECT_LE((b.PartHigh - b.PartLow) / 2, c.partWithin);
    }
    // Edges 50 samples apart, then one 60 after: no period fits them all.
    const std::vector<TCrossingSpan> uneven{{9, 10}, {59, 60}, {109, 110}, {169, 170}};
    EXPECT_FALSE(BoundPeriodicCrossings(uneven, {}).Valid);
    EXPECT_FALSE(BoundPeriodicCrossings(std::vector<TCrossingSpan>{{9, 10}}, {}).Valid);
}

} // namespace
} // namespace kardeno
