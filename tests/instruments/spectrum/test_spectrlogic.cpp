// The spectrum window's rules without widgets: caption, tool-bar layout,
// views, alignment offsets, source masks, the column planner and the texts.
#include "instruments/spectrum/spectrlogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace kardeno;

namespace {

// ------------------------------------------------------------ caption

TEST(SpectrumCaption, SerialAndFileName) {
    const std::string T = "Spectrum analyzer";
    struct Case {
        const char* Current;
        bool WithFile;
        const char* File;
        bool Usb;
        std::string Expected;
    };
    const Case cases[] = {
        {"", true, "/home/u/Messungen/Spek1 Test.DAT", true,
         T + "  [SN# 1234]  (/home/u/Messungen/Spek1 Test.DAT)"},
        {"", true, "/home/u/Messungen/Spek1 Test.DAT", false,
         T + "  (/home/u/Messungen/Spek1 Test.DAT)"},
        {"", true, "", true, T + "  [SN# 1234]"},
        {"x  (old)", true, "", false, T},
        // Refreshes keep the parenthesised part; the parallel port joins
        // it with one blank.
        {"x  [SN# 1234]  (/home/u/Messungen/Spek1 Test.DAT)", false, "", true,
         T + "  [SN# 1234]  (/home/u/Messungen/Spek1 Test.DAT)"},
        {"x  (/home/u/Messungen/Spek1 Test.DAT)", false, "", false,
         T + " (/home/u/Messungen/Spek1 Test.DAT)"},
        {"plain", false, "", true, T + "  [SN# 1234]"},
        {"plain", false, "", false, T},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(SpectrumCaption(T, c.Current, c.WithFile, c.File, c.Usb, 1234), c.Expected);
    }
    // A USB refresh is stable; a parallel-port one settles after one step.
    const std::string usb =
        SpectrumCaption(T, "", true, "/home/u/Messungen/Spek1 Test.DAT", true, 1234);
    EXPECT_EQ(SpectrumCaption(T, usb, false, "", true, 1234), usb);
    const std::string lpt =
        SpectrumCaption(T, "", true, "/home/u/Messungen/Spek1 Test.DAT", false, 1234);
    const std::string once = SpectrumCaption(T, lpt, false, "", false, 1234);
    EXPECT_EQ(once, T + " (/home/u/Messungen/Spek1 Test.DAT)");
    EXPECT_EQ(SpectrumCaption(T, once, false, "", false, 1234), once);
}

// ------------------------------------------------------------ layout

TEST(SpectrumLayout, MinimumWidthAndBarHeight) {
    EXPECT_EQ(SpectrumButtonRowWidth(false), 576);
    EXPECT_EQ(SpectrumButtonRowWidth(true), 333);
    EXPECT_EQ(SpectrumMinWidth(false), 576);
    EXPECT_EQ(SpectrumMinWidth(true), 453);
    // Wider buttons push the floor.
    TSpectrumButtonWidths wide;
    wide.Comment = 200;
    EXPECT_EQ(SpectrumMinWidth(true), 453);
    EXPECT_EQ(SpectrumMinWidth(true, wide), 333 - 21 + 200);
    EXPECT_EQ(SpectrumButtonBarHeight(1), 25);
    EXPECT_EQ(SpectrumButtonBarHeight(2), 25);
    EXPECT_EQ(SpectrumButtonBarHeight(4), 47);
}

TEST(SpectrumLayout, RowTopsByMeasureMode) {
    using Tops = std::array<int, 4>;
    const struct {
        TMeasureMode Mode;
        Tops Expected;
    } cases[] = {{mCh1, {2, 2, 2, 2}},    {mCh12, {2, 2, 2, 2}},     {mCh23, {2, 2, 2, 2}},
                 {mCh4, {2, 2, 2, 2}},    {mCh24, {2, 2, 2, 2}},     {mCh34, {2, 2, 2, 2}},
                 {mCh123, {2, 24, 2, 2}}, {mCh124, {2, 24, 2, 2}},   {mCh134, {2, 2, 24, 2}},
                 {mCh234, {2, 2, 24, 2}}, {mCh1234, {2, 24, 2, 24}}, {mXY, {2, 2, 24, 24}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Mode));
        EXPECT_EQ(SpectrumRowTops(c.Mode), c.Expected);
    }
}

TEST(SpectrumLayout, ChannelGroups) {
    EXPECT_EQ(SpectrumChannelGroup(false, 730), (TChannelGroupLefts{2, 34, 54}));
    EXPECT_EQ(SpectrumChannelGroup(true, 730), (TChannelGroupLefts{694, 674, 654}));
}

TEST(SpectrumLayout, CentreGroupNormalAndSimple) {
    // Two channels, bar 730, normal mode.
    const TCentreLefts two = SpectrumCentreGroup(false, 2, 730, 75);
    const std::array<int, cbCount> expected{162, 185, 213, 241, 272, 292, 315, 338, 358,
                                            376, -1,  -1,  394, 414, 437, 460, 483, 506};
    EXPECT_EQ(two, expected);
    // One channel: starts 9 right of the view button; read follows RefBtn1.
    const TCentreLefts one = SpectrumCentreGroup(false, 1, 730, 75);
    EXPECT_EQ(one[cbComment], 84);
    EXPECT_EQ(one[cbRef2], -1);
    EXPECT_EQ(one[cbReadWav], one[cbRef1] + 18);
    // Four channels: read follows RefBtn4.
    const TCentreLefts four = SpectrumCentreGroup(false, 4, 730, 75);
    EXPECT_EQ(four[cbRef4], four[cbRef3] + 18);
    EXPECT_EQ(four[cbReadWav], four[cbRef4] + 18);
    // Simple mode: the short chain, centred on its own width.
    const TCentreLefts simple = SpectrumCentreGroup(true, 2, 730, 75);
    EXPECT_EQ(SpectrumCentreWidth(true), 21 + 2 + 29 + 2 + 29 + 2 + 21 - 1 + 21);
    EXPECT_EQ(simple[cbComment], 365 - SpectrumCentreWidth(true) / 2);
    EXPECT_EQ(simple[cbWindow], simple[cbComment] + 23);
    EXPECT_EQ(simple[cbDFT], simple[cbWindow] + 28);
    EXPECT_EQ(simple[cbHoldRun], simple[cbDFT] + 31);
    EXPECT_EQ(simple[cbOneShot], simple[cbHoldRun] + 20);
    EXPECT_EQ(simple[cbTHD], -1);
    EXPECT_EQ(simple[cbRef1], -1);
}

TEST(SpectrumLayout, SimpleModeButtonChoice) {
    for (int channels : {1, 2, 4})
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE(channels * 10 + n);
            const bool upTo = n == 1 || (n == 2 && channels >= 2) || channels >= 4;
            EXPECT_EQ(SpectrumProbeButtonShown(n, true, channels), upTo);
            EXPECT_FALSE(SpectrumProbeButtonShown(n, false, channels));
            EXPECT_EQ(SpectrumRefButtonShown(n, false, channels), upTo);
            EXPECT_FALSE(SpectrumRefButtonShown(n, true, channels));
        }
}

// ------------------------------------------------------------ views

TEST(SpectrumViews, NumberAndCycleFromAUserView) {
    EXPECT_EQ(SpectrumViewNumber(0, 1, 2), 1);
    EXPECT_EQ(SpectrumViewNumber(0, 2, 2), 2);
    EXPECT_EQ(SpectrumViewNumber(2, 1, 2), 3);
    EXPECT_EQ(SpectrumViewNumber(0.3L, 1.7L, 2), 4);
    EXPECT_STREQ(SpectrumViewBitmap(2), "FULL2_BMP");
    EXPECT_EQ(SpectrumViewHint(4), 21490);

    // Channel 2 at (0.3, 1.7), range 2: (0, 1), (0, 2), (range, 1), back.
    Extended offset = 0.3L, gain = 1.7L, savedO = 0, savedG = 1;
    int tag = SpectrumViewNumber(offset, gain, 2);
    const std::pair<Extended, Extended> expected[] = {{0, 1}, {0, 2}, {2, 1}, {0.3L, 1.7L}};
    for (const auto& [o, g] : expected) {
        const TSpectrumViewStep s = SpectrumViewCycle(tag, offset, gain, 2, savedO, savedG);
        savedO = s.SavedOffset, savedG = s.SavedGain;
        offset = s.Offset, gain = s.Gain;
        tag = SpectrumViewNumber(offset, gain, 2);
        EXPECT_EQ(offset, o);
        EXPECT_EQ(gain, g);
    }
    // Only the user view is remembered.
    EXPECT_TRUE(SpectrumViewCycle(4, 0.3L, 1.7L, 2, 0, 1).RememberUser);
    EXPECT_FALSE(SpectrumViewCycle(1, 0, 1, 2, 0.3L, 1.7L).RememberUser);
    // A tag of 0 (to be worked out again) starts the cycle at view 1.
    EXPECT_EQ(SpectrumViewCycle(0, 0, 2, 2, 0, 1).View, 1);
}

// ------------------------------------------------------------ offsets and masks

TEST(SpectrumDrawing, AlignOffsets) {
    struct Case {
        bool Db;
        Extended Range, Gain, Live, Expected;
    };
    const Case cases[] = {
        {true, 2, 1, 2, 0.05103},      // 6.02 dB lies 1.02 dB above 5 dB
        {false, 2, 1, 2, 0},           // linear axes are not aligned
        {true, 1, 1, 1, 0},            // 0 dB is on the grid
        {true, 10, 1, 10, 0},          // 20 dB too
        {true, 0.2, 2, 0.2, 0.010206}, // -13.98 dB: 1.02 dB above -15, x 2 x 0.2 / 40
        {true, 2, 1, 4, 0.10206},      // a reference on a live range of 4 V
        {true, 0, 1, 1, 0},            // no range, no offset
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.Range));
        EXPECT_NEAR(static_cast<double>(SpectrumAlignOffset(c.Db, c.Range, c.Gain, c.Live)),
                    static_cast<double>(c.Expected), 5e-5);
    }
}

TEST(SpectrumDrawing, SourceMaskFollowsChannelCount) {
    TBoundedArray<bool, 1, 8> visible;
    visible.Fill(true);
    TBoundedArray<bool, 1, 4> pending;
    pending.Fill(true);
    EXPECT_EQ(SpectrumSourceMask(1, visible, pending), 0x11);
    EXPECT_EQ(SpectrumSourceMask(2, visible, pending), 0x33);
    EXPECT_EQ(SpectrumSourceMask(4, visible, pending), 0xFF);
    // A shown reference that is not pending is not computed.
    pending[2] = false;
    EXPECT_EQ(SpectrumSourceMask(2, visible, pending), 0x13);
    visible[1] = false;
    EXPECT_EQ(SpectrumSourceMask(4, visible, pending), 0xDE);
}

// ------------------------------------------------------------ column planner

std::vector<int32_t> Plan(const std::vector<int32_t>& a, int32_t bins, int W, int H, Extended g,
                          int32_t o, bool interpolate) {
    TSpectrumPlotInput in;
    in.Values = a;
    in.Bins = bins;
    in.W = W;
    in.H = H;
    in.HorGain = g;
    in.HorOffset = o;
    in.Interpolate = interpolate;
    in.Scale = SpectrumTraceScale(H, 0, 1, 1);
    std::vector<int32_t> pairs(static_cast<size_t>(std::max(0, 2 * (W - 2))), 12345);
    const int n = PlanSpectrumColumns(in, pairs.data());
    pairs.resize(static_cast<size_t>(2 * n));
    return pairs;
}

TEST(SpectrumColumns, ScaleOfTheLinearView) {
    // H 102, offset 0, gain 1: 0, 65535 and 131071 lie 50, 0 and -50 below
    // the centre.
    const TSpectrumTraceScale s = SpectrumTraceScale(102, 0, 1, 2);
    EXPECT_EQ(s.Centre, 52);
    for (const auto& [value, y] : {std::pair{0, 50}, {65535, 0}, {131071, -50}}) {
        const std::vector<int32_t> a(5, value);
        EXPECT_EQ(Plan(a, 4, 4, 102, 1, 0, false), (std::vector<int32_t>{y, y, y, y}));
    }
    // An offset of half the range lifts the zero level by a quarter of H.
    EXPECT_EQ(SpectrumTraceScale(102, 1, 1, 2).Centre, 52 + 26);
    EXPECT_EQ(SpectrumTraceScale(102, 1, 1, 2, 2).Centre, 52 + 51);
    EXPECT_DOUBLE_EQ(SpectrumTraceScale(102, 0, 2, 2, 3).Scale, 100.0 / 131071 * 6);
}

TEST(SpectrumColumns, MinMaxColumnsOverManyBins) {
    // 8 bins over 4 columns (W 6): b = 2, each column spans i .. j.
    std::vector<int32_t> a{0, 100, 0, 200, 0, 300, 0, 400, 400};
    TSpectrumPlotInput in;
    in.Values = a;
    in.Bins = 8;
    in.W = 6;
    in.H = 2 + 131071; // one pixel per unit: y = H - v - centre
    in.Scale = {1.0, 0};
    std::vector<int32_t> p(8);
    ASSERT_EQ(PlanSpectrumColumns(in, p.data()), 4);
    // k = 2: i = round(2.5) = 2, j = round(4.5) = 4 -> a[1..3] = 100, 0, 200
    const int32_t H = in.H;
    EXPECT_EQ(p[0], H - 0);
    EXPECT_EQ(p[1], H - 200);
    // k = 5: i = round(8.5) = 8, j = round(10.5) = 10 -> clamped to a[7..8]
    EXPECT_EQ(p[6], H - 400);
    EXPECT_EQ(p[7], H - 400);
}

TEST(SpectrumColumns, WideColumnsTakeTheLowestAndHighestOfTheirBins) {
    // Columns of 1 to 40 bins, their extremes anywhere in the run (first,
    // last, middle, negative values too): each column's pair is the pixel of
    // the lowest and the highest entry of bins i - 1 .. j - 1 (clamped).
    const int H = 2 + 131071;
    const auto pixel = [&](int64_t v) { return static_cast<int32_t>(H - v); };
    for (const int32_t bins : {40, 97, 320, 16384}) {
        for (const int W : {3, 4, 11, 50}) {
            SCOPED_TRACE(testing::Message() << bins << " bins, W " << W);
            std::vector<int32_t> a(static_cast<size_t>(bins) + 1);
            uint32_t seed = 12345;
            for (int32_t& v : a) {
                seed = seed * 1664525 + 1013904223;
                v = static_cast<int32_t>(seed >> 15) - 65536;
            }
            TSpectrumPlotInput in;
            in.Values = a;
            in.Bins = bins;
            in.W = W;
            in.H = H;
            in.Scale = {1.0, 0};
            std::vector<int32_t> p(static_cast<size_t>(2 * (W - 2)));
            ASSERT_EQ(PlanSpectrumColumns(in, p.data()), W - 2);
            const double b = static_cast<double>(bins) / (W - 2);
            for (int k = 2; k <= W - 1; ++k) {
                const int64_t i =
                    std::max<int64_t>(1, std::llround(std::nearbyint((k - 1) * b + 0.5)));
                const int64_t j = std::llround(std::nearbyint(k * b + 0.5));
                const int64_t first = std::clamp<int64_t>(i - 1, 0, bins);
                const int64_t last = std::clamp<int64_t>(j - 1, 0, bins);
                const auto [lo, hi] = std::minmax_element(a.begin() + first, a.begin() + last + 1);
                ASSERT_EQ(p[static_cast<size_t>(2 * (k - 1) - 2)], pixel(*lo)) << k;
                ASSERT_EQ(p[static_cast<size_t>(2 * (k - 1) - 1)], pixel(*hi)) << k;
            }
        }
    }
}

TEST(SpectrumColumns, StepAndLinearBelowOneBinPerColumn) {
    // 2 bins over 8 columns (W 10): b = 0.25, 4 columns per bin.
    std::vector<int32_t> a{0, 400, 400};
    TSpectrumPlotInput in;
    in.Values = a;
    in.Bins = 2;
    in.W = 10;
    in.H = 1000;
    in.Scale = {1.0, 0};
    std::vector<int32_t> step(16), linear(16);
    ASSERT_EQ(PlanSpectrumColumns(in, step.data()), 8);
    in.Interpolate = true;
    ASSERT_EQ(PlanSpectrumColumns(in, linear.data()), 8);
    // Step: flat at a[i - 1], with the jump in the column whose run reaches
    // the next bin (k = 4: i = 1, j = 2).
    EXPECT_EQ(step[0], 1000);
    EXPECT_EQ(step[1], 1000);
    EXPECT_EQ(step[4], 1000);
    EXPECT_EQ(step[5], 600);
    EXPECT_EQ(step[8], 600);
    EXPECT_EQ(step[9], 600);
    // Linear: k = 1 to 4 share i = 1 and rise by a quarter of the step each;
    // each column joins the previous one.
    std::vector<int32_t> lows, highs;
    for (size_t x = 0; x < 8; ++x) {
        lows.push_back(1000 - linear[2 * x]);
        highs.push_back(1000 - linear[2 * x + 1]);
    }
    // k = 2: v = 0 + round(1/4 x 400) = 100, joining 0 -> segment 0..100.
    EXPECT_EQ(lows[0], 0);
    EXPECT_EQ(highs[0], 100);
    EXPECT_EQ(lows[1], 100);
    EXPECT_EQ(highs[1], 200);
    // Every column joins the previous one: its low is the previous high.
    for (size_t x = 1; x < 8; ++x)
        EXPECT_TRUE(lows[x] == highs[x - 1] || lows[x] == highs[x]) << x;
}

TEST(SpectrumColumns, OffsetsAndClamps) {
    std::vector<int32_t> a(17);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<int32_t>(i);
    TSpectrumPlotInput in;
    in.Values = a;
    in.Bins = 8;
    in.W = 10;
    in.H = 100;
    in.Scale = {1.0, 0};
    std::vector<int32_t> p(16, -7);
    // Offset 4: column k = 2 starts at entry i - 1 = 1 + 4.
    in.HorOffset = 4;
    ASSERT_EQ(PlanSpectrumColumns(in, p.data()), 8);
    EXPECT_EQ(p[0], 100 - 5);
    // Entries above Bins are stale: every read stops at entry 8.
    for (int32_t v : p)
        EXPECT_GE(v, 100 - 8);
    // An offset far past the array and a negative one stay inside.
    for (int32_t o : {1 << 30, -(1 << 30), 131072}) {
        in.HorOffset = o;
        for (bool interp : {false, true}) {
            in.Interpolate = interp;
            in.HorGain = 8; // b < 1
            ASSERT_EQ(PlanSpectrumColumns(in, p.data()), 8);
            for (int32_t v : p) {
                EXPECT_GE(v, 100 - 8);
                EXPECT_LE(v, 100);
            }
        }
    }
    // Bins beyond the array read only the array.
    in.HorOffset = 0;
    in.HorGain = 1;
    in.Bins = 1000;
    ASSERT_EQ(PlanSpectrumColumns(in, p.data()), 8);
    for (int32_t v : p)
        EXPECT_GE(v, 100 - 16);
    // Nothing to draw.
    in.Bins = 8;
    for (Extended g : {Extended(0), Extended(-1), std::numeric_limits<Extended>::infinity(),
                       std::numeric_limits<Extended>::quiet_NaN()}) {
        in.HorGain = g;
        EXPECT_EQ(PlanSpectrumColumns(in, p.data()), 0);
    }
    in.HorGain = 1;
    in.W = 2;
    EXPECT_EQ(PlanSpectrumColumns(in, p.data()), 0);
    in.W = 10;
    in.Bins = 0;
    EXPECT_EQ(PlanSpectrumColumns(in, p.data()), 0);
}

// ------------------------------------------------------------ texts

TEST(SpectrumTexts, UnitsCaptionsAndNames) {
    EXPECT_EQ(SpectrumUnitText(true, 60, "V", "\xC2\xB5"), "dBmV");
    EXPECT_EQ(SpectrumUnitText(true, 60.0005L, "V", "\xC2\xB5"), "dBmV");
    EXPECT_EQ(SpectrumUnitText(true, 120, "V", "\xC2\xB5"), "dB\xC2\xB5V");
    EXPECT_EQ(SpectrumUnitText(true, 0, "V", "\xC2\xB5"), "dBV");
    EXPECT_EQ(SpectrumUnitText(true, 61, "V", "\xC2\xB5"), "dBV");
    EXPECT_EQ(SpectrumUnitText(false, 60, "A", "\xC2\xB5"), "A");
    EXPECT_EQ(SpectrumRangeCaption(0.2L, 3), "200m");
    EXPECT_EQ(SpectrumRangeCaption(2, 2), "2.00");
    const char* texts[] = {"  2", "  3", "  4", "  5", " 10", " 20", " 50", "100", "  0"};
    const int counts[] = {2, 3, 4, 5, 10, 20, 50, 100, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(HarmonicChoiceText(counts[i]), texts[i]);
    EXPECT_EQ(WindowFunctionNameOffset(wtRectangle), 16495);
    EXPECT_EQ(WindowFunctionNameOffset(wtWelch), 17161);
    EXPECT_EQ(WindowFunctionNameOffset(wtCosineTaper), 0);
}

} // namespace
