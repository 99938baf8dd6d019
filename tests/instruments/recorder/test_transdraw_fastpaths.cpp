// The drawing's quick paths against the plain rules: pixel rounding without
// the library call, min/max over long column spans in blocks, and column
// starts carried over from the column before.
#include "instruments/recorder/transdraw.h"
#include "instruments/recorder/transview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace kardeno;

TEST(TransDrawFastPaths, PixelsRoundAsTheViewRulesDo) {
    const Extended tiny = std::ldexp(Extended(1), -40);
    const Extended inf = std::numeric_limits<Extended>::infinity();
    struct Case {
        Extended y;
        int32_t pixel;
    } cases[] = {
        {0.5L, 0},
        {1.5L, 2},
        {2.5L, 2},
        {-0.5L, 0},
        {-1.5L, -2},
        {-2.5L, -2},
        {0.5L + tiny, 1},
        {2.5L - tiny, 2},
        {-2.5L - tiny, -3},
        {999999.5L, 1000000},
        {2e6L, 1000000},
        {-2e6L, -1000000},
        {inf, 0},
        {-inf, 0},
        {std::numeric_limits<Extended>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransPixel(c.y), c.pixel) << static_cast<double>(c.y);
    for (int k = -40000; k <= 40000; ++k) {
        Extended y = k / 8.0L;
        ASSERT_EQ(TransPixel(y), TransRound(y)) << k;
    }
}

TEST(TransDrawFastPaths, LongColumnsFindTheirExtremesAnywhere) {
    // Spans of 1 to about 70 samples, with the extremes placed at every
    // position in turn: the blocks and the tail must both be searched.
    std::vector<uint16_t> codes(4000, 30000);
    for (size_t i = 0; i < codes.size(); ++i)
        codes[i] = static_cast<uint16_t>(30000 + (i * 7919) % 1000);
    for (size_t i = 0; i < codes.size(); i += 37)
        codes[i] = 0xFFFF;
    for (size_t i = 5; i < codes.size(); i += 53)
        codes[i] = 0;
    TTransTraceSource src;
    src.Codes = codes;
    src.Map = {1, 0, 0}; // y = -code
    for (Extended spp : {1.0L, 16.0L, 31.5L, 32.0L, 47.25L, 69.9L}) {
        TTransColumnWalker w(src, spp, 3, itStep);
        for (int32_t c = 1; c <= 40; ++c) {
            TTransColumn y = w.Column(c);
            int64_t a = TransColumnStart(c, spp, 3);
            int64_t e = TransColumnStart(c + 1, spp, 3);
            auto [lo, hi] = std::minmax_element(codes.begin() + a, codes.begin() + e + 1);
            ASSERT_EQ(TransPixel(y.yLo), -*lo) << static_cast<double>(spp) << " column " << c;
            ASSERT_EQ(TransPixel(y.yHi), -*hi) << static_cast<double>(spp) << " column " << c;
        }
        // A column asked out of turn starts where its own rule says.
        TTransColumn y = w.Column(7);
        int64_t a = TransColumnStart(7, spp, 3);
        int64_t e = TransColumnStart(8, spp, 3);
        auto [lo, hi] = std::minmax_element(codes.begin() + a, codes.begin() + e + 1);
        EXPECT_EQ(TransPixel(y.yLo), -*lo);
        EXPECT_EQ(TransPixel(y.yHi), -*hi);
    }
}
