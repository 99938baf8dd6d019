// The level-crossing search on small records.
#include "instruments/voltmeter/measuremath.h"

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

} // namespace
} // namespace kardeno
