// The hard-copy page: set-up, fractions and trace columns.
#include "instruments/files/hardcopy.h"

#include "components/graph.h"
#include "core/global.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/sysutils.h"

using namespace kardeno;

namespace {

// One row of the page table: w and h are the device size handed in, the rest is what set-up must
// give back. The shorter side becomes 500 units and p is device pixels per unit, so 634 x 483 has
// p = 483 / 500 = 0.966.
struct PageCase {
    int32_t w, h;
    int32_t W, H, left, top, width, height;
    double p;
};

// The rows pin how the longer side is rounded: 1900 / 2.894 is about 656.53 and the page is 656
// wide, so the quotient is cut, not rounded. In each row the plot starts a tenth of the page
// height down, keeps the other nine tenths, and is one unit narrower than the page.
TEST(HardCopyPage, SetUpByDeviceShape) {
    const PageCase cases[] = {
        {1000, 500, 1000, 500, 1, 50, 999, 450, 1.0},  // landscape
        {500, 1000, 500, 1000, 1, 100, 499, 900, 1.0}, // portrait
        {600, 600, 500, 500, 1, 50, 499, 450, 1.2},    // square is portrait
        {634, 483, 656, 500, 1, 50, 655, 450, 0.966},  // image sizes
        {1267, 965, 656, 500, 1, 50, 655, 450, 1.93},
        {1900, 1447, 656, 500, 1, 50, 655, 450, 2.894},
    };
    for (const auto& c : cases) {
        THardCopyLayout layout;
        THardCopyPage page;
        // A stale offset is planted so that the check for 0 below proves set-up clears it, rather
        // than passing on a default.
        page.LegendOffset = 7;
        SetUpHardCopyPage(layout, page, HardCopyScope, c.w, c.h);
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        EXPECT_DOUBLE_EQ(page.p, c.p);
        EXPECT_EQ(layout.PageWidth, c.W);
        EXPECT_EQ(layout.PageHeight, c.H);
        EXPECT_EQ(layout.PlotLeft, c.left);
        EXPECT_EQ(layout.PlotTop, c.top);
        EXPECT_EQ(layout.PlotWidth, c.width);
        EXPECT_EQ(layout.PlotHeight, c.height);
        EXPECT_EQ(page.LegendOffset, 0);
        EXPECT_EQ(page.CurrentCode, HardCopyScope);
    }
}

// The correction works on a page that set-up has already filled and scales the width by the ratio
// of the two resolutions. p must stay as it was, since the height still maps to the device in the
// same way.
TEST(HardCopyPage, PrinterCorrectsUnequalResolutions) {
    THardCopyLayout layout;
    THardCopyPage page;
    SetUpHardCopyPage(layout, page, HardCopyScope, 7000, 5000);
    EXPECT_DOUBLE_EQ(page.p, 10.0);
    EXPECT_EQ(layout.PageWidth, 700);
    // Landscape takes the second resolution over the first: 700 x 300 / 600 = 350, and the plot
    // follows at one unit less.
    CorrectHardCopyForPrinter(layout, page, 600, 300);
    EXPECT_EQ(layout.PageWidth, 350);
    EXPECT_EQ(layout.PlotWidth, 349);
    EXPECT_DOUBLE_EQ(page.p, 10.0);
    // Portrait: W from the resolutions alone.
    SetUpHardCopyPage(layout, page, HardCopyScope, 5000, 7000);
    // Portrait turns the ratio round, first over second, on the base width of 500: 500 x 300 / 600
    // = 250. Set-up had to run again first, because the previous correction changed the layout in
    // place.
    CorrectHardCopyForPrinter(layout, page, 300, 600);
    EXPECT_EQ(layout.PageWidth, 250);
    EXPECT_EQ(layout.PlotWidth, 249);
}

TEST(HardCopyPage, NominalFontSizes) {
    // The three heights are those of the image sizes in the page table above, each paired with the
    // divisor for its own bitmap scale.
    EXPECT_EQ(HardCopyNominalFontSize(483, HardCopyBitmapDivisor(1)), 6);
    EXPECT_EQ(HardCopyNominalFontSize(965, HardCopyBitmapDivisor(2)), 8);
    EXPECT_EQ(HardCopyNominalFontSize(1447, HardCopyBitmapDivisor(3)), 12);
    EXPECT_EQ(HardCopyBitmapDivisor(9), 75);
    // Outside the table's 1 .. 72: clamped.
    EXPECT_EQ(HardCopyNominalFontSize(10, 115), 1);
    EXPECT_EQ(HardCopyNominalFontSize(20000, 115), 72);
}

TEST(HardCopyPage, PageRoundClampsAndRoundsHalfToEven) {
    // Ties go to the even neighbour, so 2.5 falls to 2 while 3.5 rises to 4. The column tests
    // further down depend on this rule for their expected values.
    EXPECT_EQ(PageRound(2.5L), 2);
    EXPECT_EQ(PageRound(-0.5L), 0);
    EXPECT_EQ(PageRound(3.5L), 4);
    // NaN has no nearest integer and gives 0; values outside int32_t stop at its limits instead of
    // wrapping.
    EXPECT_EQ(PageRound(std::numeric_limits<long double>::quiet_NaN()), 0);
    EXPECT_EQ(PageRound(std::numeric_limits<long double>::infinity()), INT32_MAX);
    EXPECT_EQ(PageRound(-1e30L), INT32_MIN);
    // Truncation goes toward zero, so -2.9 gives -2 and not -3.
    EXPECT_EQ(PageTrunc(-2.9L), -2);
    // The same results as the platform's rounding, halves and near-halves included.
    for (long double v : {0.5L, 1.5L, -1.5L, -2.5L, 2.5000000000000000001L, 1e9L + 0.5L,
                          2147483646.5L, -2147483647.5L, 123.499999999999999L, -0.0L}) {
        EXPECT_EQ(PageRound(v), RoundTo<int32_t>(v)) << static_cast<double>(v);
    }
    // Sweeps -2500 to 2500 in eighths, which meets an exact half at every eighth step. The tiny
    // term pushes some values just off the tie where long double can still hold it; i % 3 has the
    // sign of i, so the push is away from zero. ASSERT stops at the first mismatch instead of
    // printing thousands.
    for (int i = -20000; i <= 20000; ++i) {
        const long double v = i / 8.0L + 1e-19L * (i % 3);
        ASSERT_EQ(PageRound(v), RoundTo<int32_t>(v)) << i;
    }
}

// ------------------------------------------------------------ fractions

struct FractionCase {
    // Inputs come first, then the expected fractions of the page width. The arrays here count
    // channels from 0 and the layout counts from 1, hence the n - 1 in the loop; 0 stands for a
    // channel the mode does not show.
    TMeasureMode mode;
    uint8_t code;
    double left, right;
    double axis[4];
    double symbol[4];
};

TEST(HardCopyFractions, ByModeAndCode) {
    const double c1 = 0.067, c3 = 0.054;
    const double e1 = 1 - (0.183 + c1), e13 = 1 - (0.183 + c3);
    const FractionCase cases[] = {
        {mCh1, 1, 0.070, 0.797, {0.003, 0, 0, 0}, {0.057, 0, 0, 0}},
        {mCh2, 1, 0.070, 0.797, {0, 0.003, 0, 0}, {0, 0.057, 0, 0}},
        {mCh12, 1, 0.070, e1, {0.003, 0.766, 0, 0}, {0.057, 0.753, 0, 0}},
        {mCh13, 1, 0.070, e1, {0.003, 0, 0.766, 0}, {0.057, 0, 0.753, 0}},
        {mCh123, 1, 0.137, e1, {0.003, 0.070, 0.766, 0}, {0.057, 0.124, 0.753, 0}},
        {mCh4, 1, 0.070, 0.797, {0, 0, 0, 0.003}, {0, 0, 0, 0.057}},
        {mCh234, 1, 0.137, e1, {0, 0.003, 0.070, 0.766}, {0, 0.057, 0.124, 0.753}},
        {mCh1234, 1, 0.137, 0.683, {0.003, 0.070, 0.699, 0.766}, {0.057, 0.124, 0.686, 0.753}},
        {mXY, 1, 0.070, e1, {0.003, 0.766, 0, 0}, {0.057, 0.753, 0, 0}},
        {mCh12, 3, 0.057, 0.763, {0.003, 0.766, 0, 0}, {0.057, 0.753, 0, 0}},
        {mCh124, 3, 0.111, e13, {0.003, 0.057, 0, 0.766}, {0.057, 0.111, 0, 0.753}},
        {mCh1234,
         4,
         0.111,
         1 - (0.183 + 2 * c3),
         {0.003, 0.057, 1 - (0.234 + c3), 0.766},
         {0.057, 0.111, 1 - (0.234 + c3) - 0.013, 0.753}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " code " << int(c.code));
        // A fresh layout for every row, so that no fraction of an earlier mode can be left in a
        // channel expected to be 0.
        THardCopyLayout layout;
        SetHardCopyFractions(layout, c.mode, c.code);
        EXPECT_NEAR(layout.LeftFraction, c.left, 1e-12);
        EXPECT_NEAR(layout.RightFraction, c.right, 1e-12);
        for (int n = 1; n <= 4; ++n) {
            EXPECT_NEAR(layout.AxisFraction[n], c.axis[n - 1], 1e-12) << "axis " << n;
            EXPECT_NEAR(layout.TrigSymbolFraction[n], c.symbol[n - 1], 1e-12) << "symbol " << n;
        }
        // Top and bottom do not depend on mode or code. They are compared exactly because they are
        // plain constants, while the horizontal fractions come from sums and need a tolerance.
        EXPECT_EQ(layout.TopFraction, 0.14);
        EXPECT_EQ(layout.BottomFraction, 0.86);
    }
}

TEST(HardCopyFractions, NoneKeepsThePreviousPage) {
    THardCopyLayout layout;
    SetHardCopyFractions(layout, mCh1234, 1);
    // A full copy taken before the second call; code 3 would give other margins than code 1, so
    // any recalculation for mNone would show up here.
    const THardCopyLayout before = layout;
    SetHardCopyFractions(layout, mNone, 3);
    EXPECT_EQ(layout.LeftFraction, before.LeftFraction);
    EXPECT_EQ(layout.RightFraction, before.RightFraction);
    EXPECT_EQ(layout.AxisFraction[3], before.AxisFraction[3]);
}

// ------------------------------------------------------------ trace columns

TTraceColumnInput Columns(std::span<const uint16_t> samples, int32_t gw, int32_t gh) {
    // Builds the input the trace tests start from. Samples is a view, so the caller's vector must
    // outlive the result. The samples per column m come out as RecordLength / (gw - 2): 200
    // samples with gw = 12 give m = 20.
    TTraceColumnInput in;
    in.Samples = samples;
    in.gw = gw;
    in.gh = gh;
    in.RecordLength = static_cast<long double>(samples.size());
    in.Scale = TraceScale(gh, 1, 0, 1, false);
    return in;
}

// Offsets count downward from the centre line, so a large code, high on the page, gives a negative
// number. With gh = 400, code 33768 lies 1000 above centre: -1000 x 400 / 65536 = -6.1, drawn at
// -6.
struct ScaleCase {
    uint16_t code;
    bool invert;
    long double offset;
    int32_t expected;
};

// Inverting mirrors the sample but not the offset: 0.5 moves a centred sample by -100 in both
// cases.
TEST(HardCopyColumns, ScaleOfOneSample) {
    const ScaleCase cases[] = {
        {0, false, 0, 200},        {65535, false, 0, -200}, {33768, false, 0, -6},
        {0, true, 0, -200},        {65535, true, 0, 200},   {32768, false, 0.5L, -100},
        {32768, true, 0.5L, -100}, {0, false, 2, -200}, // clipped to the top row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.code << " inv " << c.invert << " off " << double(c.offset));
        // A constant record makes both ends of a column equal, so the scale can be read from
        // either. Column x owns cols[2x - 1] and cols[2x]; index 0 belongs to no column.
        const std::vector<uint16_t> samples(10, c.code);
        TTraceColumnInput in = Columns(samples, 12, 400);
        in.Scale = TraceScale(400, 1, c.offset, 1, c.invert);
        std::vector<int32_t> cols;
        int32_t t1, t2;
        ComputeColumns(in, cols, t1, t2);
        EXPECT_EQ(cols[1], c.expected);
        EXPECT_EQ(cols[2], c.expected);
        // No cursor was set, and -1 is how the result says there is none to draw.
        EXPECT_EQ(t1, -1);
    }
}

TEST(HardCopyColumns, ZeroGainOrSensitivityDrawsWithoutFault) {
    const std::vector<uint16_t> samples(10, 1000);
    TTraceColumnInput in = Columns(samples, 12, 400);
    std::vector<int32_t> cols;
    int32_t t1, t2;
    // Zero is passed for the second and fourth arguments, and further down for HorGain too. No
    // column values are checked, just that the calls return without an exception.
    in.Scale = TraceScale(400, 0, 0.5L, 0, false);
    EXPECT_NO_THROW(ComputeColumns(in, cols, t1, t2));
    in.HorGain = 0;
    EXPECT_NO_THROW(ComputeColumns(in, cols, t1, t2));
}

// The spectrum keeps one unit free at each end: 0 lands on 199 and 131071 on -199. Values beyond
// that range are held at the plot's edge, so -1000, which works out near 202, gives 200.
TEST(HardCopyColumns, SpectrumScale) {
    struct Case {
        int32_t value, expected;
    } const cases[] = {{0, 199}, {131071, -199}, {-1000, 200}, {400000, -200}};
    for (const auto& c : cases) {
        const std::vector<int32_t> values(20, c.value);
        TSpectrumColumnInput in;
        in.Values = values;
        in.gw = 10;
        in.gh = 400;
        in.BinCount = 20;
        std::vector<int32_t> cols;
        int32_t t1, t2;
        ComputeSpectrumColumnValues(in, cols, t1, t2);
        EXPECT_EQ(cols[1], c.expected) << c.value;
        EXPECT_EQ(cols[20], c.expected) << c.value;
    }
}

// With gh = 65536 the scale is 1: a column offset is 32768 less the code.
TEST(HardCopyColumns, QuarterSamplePerColumnStepAndLinear) {
    const std::vector<uint16_t> samples{32768, 32368, 31968, 31568, 31168};
    TTraceColumnInput in = Columns(samples, 18, 65536);
    in.RecordLength = 4; // m = 4 / 16 = 0.25
    std::vector<int32_t> cols;
    int32_t t1, t2;
    // The sample for column x is (x - 1) / 4 - 0.5 rounded half to even. Column 5 gives 0.5 and
    // stays on 0, column 9 gives 1.5 and goes to 2, which is why the runs are 5, 3 and 5 columns
    // long.
    in.Interpolation = itStep;
    ComputeColumns(in, cols, t1, t2);
    // s0: columns 1-5 on sample 0, 6-8 on 1, 9-13 on 2; s1 reaches the next.
    const int32_t lows[] = {0, 0, 0, 0, 400, 400, 400, 800, 800, 800, 800, 800, 1200};
    const int32_t highs[] = {0, 0, 0, 0, 0, 400, 400, 400, 800, 800, 800, 800, 800};
    // The first entry of a pair holds the larger offset, the lower point on the page. The last
    // column of a run draws the vertical edge: column 5 holds 400 and 0, joining sample 0 to
    // sample 1.
    for (int x = 1; x <= 13; ++x) {
        EXPECT_EQ(cols[2 * x - 1], lows[x - 1]) << x;
        EXPECT_EQ(cols[2 * x], highs[x - 1]) << x;
    }
    in.Interpolation = itLinear;
    ComputeColumns(in, cols, t1, t2);
    // Columns 1..5 on sample 0 take 0, 1/4, 2/4, 3/4, 4/4 of the step of 400,
    // each joined with the previous column's value.
    const int32_t values[] = {0, 100, 200, 300, 400};
    for (int x = 1; x <= 5; ++x) {
        EXPECT_EQ(cols[2 * x - 1], values[x - 1]) << x;
        // Column 1 has no predecessor and is joined to itself; column 2 takes values[0], hence x -
        // 2.
        EXPECT_EQ(cols[2 * x], values[x == 1 ? 0 : x - 2]) << x;
    }
    // Column 6 starts sample 1 at its own value.
    EXPECT_EQ(cols[11], 400);
    EXPECT_EQ(cols[12], 400);
}

TEST(HardCopyColumns, FewSamplesOtherInterpolations) {
    // Samples on the parabola 32768 - 10 s^2.
    const std::vector<uint16_t> samples{32768, 32758, 32728, 32678, 32608};
    TTraceColumnInput in = Columns(samples, 18, 65536);
    in.RecordLength = 4;
    std::vector<int32_t> cols;
    int32_t t1, t2;
    // A parabola is reproduced exactly by quadratic interpolation, so rounding alone shapes the
    // expected values: column 3 gives 10 x 4 / 16 = 2.5, which becomes 2.
    in.Interpolation = itQuadratic;
    ComputeColumns(in, cols, t1, t2);
    // Column x on sample 0 lies x - 1 columns on: 10 (x - 1)^2 / 16.
    const int32_t quad[] = {0, 1, 2, 6, 10};
    for (int x = 1; x <= 5; ++x)
        EXPECT_EQ(cols[2 * x - 1], quad[x - 1]) << x;
    // itNone follows the screens: the oscilloscope steps, the recorder interpolates.
    in.Interpolation = itNone;
    ComputeColumns(in, cols, t1, t2);
    EXPECT_EQ(cols[3], 0);
    in.Code = HardCopyTrans;
    ComputeColumns(in, cols, t1, t2);
    EXPECT_EQ(cols[3], 2); // a quarter of the step of -10, -2.5 rounded to even
}

// With about ten samples to a column, picking single samples would lose a one-sample spike. Each
// column must scan its whole range, and since neighbours share their boundary sample, a spike
// there may appear twice.
TEST(HardCopyColumns, SpikeShowsInOneOrTwoColumns) {
    for (size_t at : {0u, 37u, 500u, 998u}) {
        std::vector<uint16_t> samples(1000, 32768);
        samples[at] = 0;
        TTraceColumnInput in = Columns(samples, 101, 65536);
        std::vector<int32_t> cols;
        int32_t t1, t2;
        ComputeColumns(in, cols, t1, t2);
        int hits = 0;
        // Code 0 with a scale of 1 gives 32768, the lowest point, so it is found in the first
        // entry of the pair.
        for (int x = 1; x <= 100; ++x)
            hits += cols[2 * x - 1] == 32768;
        EXPECT_GE(hits, 1) << at;
        EXPECT_LE(hits, 2) << at;
    }
}

TEST(HardCopyColumns, OffsetsPastTheRecordRepeatTheEdge) {
    // The two end samples differ from the flat middle, which would give 0, so the result shows
    // which edge was repeated: 32768 - 32000 = 768 at the end, 32768 - 33000 = -232 at the start.
    std::vector<uint16_t> samples(132001, 32768);
    samples.back() = 32000;
    samples.front() = 33000;
    std::vector<int32_t> cols;
    int32_t t1, t2;
    // 2000000000 is close to the int32_t limit, so adding sample positions to the offset in 32
    // bits has little room left.
    for (int32_t offset : {200000, 2000000000, -200000}) {
        for (auto type : {itStep, itLinear, itQuadratic}) {
            TTraceColumnInput in = Columns(samples, 102, 65536);
            // Over 100 columns this is 10 samples each or half a sample each, which takes both the
            // scanning and the interpolating path.
            in.RecordLength = offset > 0 ? 1000 : 50; // many and few per column
            in.HorOffset = offset;
            in.Interpolation = type;
            ComputeColumns(in, cols, t1, t2);
            const int32_t edge = offset > 0 ? 768 : -232;
            EXPECT_EQ(cols[1], edge) << offset;
            EXPECT_EQ(cols[202], edge) << offset;
        }
    }
    // A short record: the columns past its end keep its last value.
    const std::vector<uint16_t> shortRecord{32768, 32000};
    TTraceColumnInput in = Columns(shortRecord, 12, 65536);
    // The record claims 100 positions but holds two samples, so column 10, spanning 90 to 100,
    // lies wholly past the data.
    in.RecordLength = 100;
    ComputeColumns(in, cols, t1, t2);
    EXPECT_EQ(cols[20], 768);
}

TEST(HardCopyColumns, TimeCursorsByCode) {
    std::vector<uint16_t> samples(1000, 32768);
    TTraceColumnInput in = Columns(samples, 102, 65536);
    in.gl = 70;
    in.Cursor1 = 1;   // sample 0: column 1
    in.Cursor2 = 500; // sample 499: columns 50 (and 51, which shares it)
    std::vector<int32_t> cols;
    int32_t t1, t2;
    ComputeColumns(in, cols, t1, t2);
    // The oscilloscope page places a cursor at the plot's left edge plus its column plus 2. The
    // recorder page leaves out the 2, so the same cursor moves from 73 to 71 below.
    EXPECT_EQ(t1, 70 + 1 + 2);
    EXPECT_EQ(t2, 70 + 50 + 2);
    in.Code = HardCopyTrans;
    // Past the 1000 samples no column meets the cursor, so its position is reported as -1.
    in.Cursor2 = 5000;
    ComputeColumns(in, cols, t1, t2);
    EXPECT_EQ(t1, 71);
    EXPECT_EQ(t2, -1);
}

struct MathCase {
    TMathMode mode;
    int32_t expected; // column 1, both entries
};

// Sums and differences act on the scaled offsets. The product first divides each by half the
// height; its sign flips because offsets grow downward: two signals below centre multiply to a
// positive value, drawn above it.
TEST(HardCopyColumns, MathModes) {
    // Channel 1 at offset 100, channel 2 at offset 40 (gh 400, k 400/65536).
    const uint16_t code1 = 32768 - 16384, code2 = 32768 - 6554;
    const std::vector<uint16_t> ch1(20, code1), ch2(20, code2);
    const MathCase cases[] = {
        {mmCh1plusCh2, 140},
        {mmCh1MinCh2, 60},
        {mmCh2MinCh1, -60},
        {mmCh1MulCh2, -20}, // (100 / 200) x (40 / 200) x -200
    };
    for (const auto& c : cases) {
        TTraceColumnInput in = Columns(ch1, 12, 400);
        in.Math = true;
        in.Samples2 = ch2;
        in.Scale2 = TraceScale(400, 1, 0, 1, false);
        in.MathMode = c.mode;
        std::vector<int32_t> cols;
        int32_t t1, t2;
        ComputeColumns(in, cols, t1, t2);
        EXPECT_EQ(cols[1], c.expected) << int(c.mode);
        EXPECT_EQ(cols[2], c.expected) << int(c.mode);
    }
    // Drawing is refused for the quotient, for a pairing with channel 3 and for no math at all, so
    // those modes leave the page without a math trace.
    EXPECT_TRUE(HardCopyDrawsMath(mmCh1MulCh2));
    EXPECT_FALSE(HardCopyDrawsMath(mmCh1DivCh2));
    EXPECT_FALSE(HardCopyDrawsMath(mmCh1plusCh3));
    EXPECT_FALSE(HardCopyDrawsMath(mmNone));
}

TEST(HardCopyColumns, MathReachesBackToThePreviousColumn) {
    std::vector<uint16_t> ch1(200, 32768), ch2(200, 32768);
    for (size_t i = 100; i < 200; ++i)
        ch1[i] = 32768 - 16384; // step to offset 100
    TTraceColumnInput in = Columns(ch1, 12, 400);
    in.Math = true;
    in.Samples2 = ch2;
    in.Scale2 = in.Scale;
    in.MathMode = mmCh1plusCh2;
    std::vector<int32_t> cols;
    int32_t t1, t2;
    ComputeColumns(in, cols, t1, t2);
    // m = 20: column 5 spans samples 80..100 (offsets 0..100) yet is drawn
    // from its predecessor's pair; column 6 (100..120, all at 100) reaches back
    // to column 5's low end, column 7 stays at 100.
    EXPECT_EQ(cols[9], 0);
    EXPECT_EQ(cols[10], 0);
    EXPECT_EQ(cols[11], 100);
    EXPECT_EQ(cols[12], 0);
    EXPECT_EQ(cols[13], 100);
    EXPECT_EQ(cols[14], 100);
}

// The first 40 of 100 positions hold no sample (and channel 2, the math
// trace's other channel, is whole): those columns are not drawn, the column
// that reaches into them takes only its samples, with and without
// interpolation.
TEST(HardCopyColumns, PositionsWithoutSamplesAreNotDrawn) {
    std::vector<uint16_t> ch1(101, 40000), ch2(101, 30000);
    std::fill_n(ch1.begin(), 40, kNoSample);
    // The offset of a plain channel 1 column: 400 / 65536 x -7232 = -44.1, so -44.
    const int32_t level = PageRound(400 / 65536.0L * (32768 - 40000));
    struct Case {
        const char* Name;
        int32_t gw;
        TInterpolationType Type;
        bool Math;
        int32_t LastEmpty, FirstDrawn; // columns
    };
    const Case cases[] = {
        // m = 2: column x scans 2x - 2 .. 2x; column 20 reaches sample 40.
        {"two samples a column", 52, itStep, false, 19, 20},
        {"the math trace", 52, itStep, true, 19, 20},
        // m = 0.25: column x starts on sample Rnd((x - 1) / 4 - 0.5).
        {"interpolated", 402, itLinear, false, 160, 161},
    };
    // The interpolated row turns on a tie: column 160 gives 39.25 and sample 39, still empty,
    // while column 161 gives 39.5, which rounds to the even 40, the first real sample.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTraceColumnInput in = Columns(ch1, c.gw, 400);
        in.RecordLength = 100;
        in.Interpolation = c.Type;
        // The span is taken from the finished data, after the empty positions were marked.
        in.Span = RecordSampleSpan(ch1.data(), 100);
        if (c.Math) {
            in.Math = true;
            in.MathMode = mmCh1plusCh2;
            in.Samples2 = ch2;
            in.Scale2 = in.Scale;
            in.Span2 = RecordSampleSpan(ch2.data(), 100);
        }
        std::vector<int32_t> cols;
        int32_t t1, t2;
        ComputeColumns(in, cols, t1, t2);
        for (int x = 1; x <= c.LastEmpty; ++x)
            ASSERT_EQ(cols[2 * x - 1], NoTraceColumn) << x;
        ASSERT_NE(cols[2 * c.FirstDrawn - 1], NoTraceColumn);
        // The math trace adds channel 2, so level does not apply to it; for that row it is enough
        // that the column is drawn.
        if (!c.Math) {
            EXPECT_EQ(cols[2 * c.FirstDrawn - 1], level);
            EXPECT_EQ(cols[2 * c.FirstDrawn], level);
        }
    }
}

TEST(HardCopyColumns, SpectrumBinsAndBuffer) {
    std::vector<int32_t> values(131072, 0);
    // Just the last bin is at full scale, so -199 in the first and last columns shows that every
    // bin read there was that one.
    values[131071] = 131071;
    TSpectrumColumnInput in;
    in.Values = values;
    in.gw = 10;
    in.gh = 400;
    in.BinCount = 10;
    in.HorOffset = 500000; // past the last bin: its value
    std::vector<int32_t> cols;
    int32_t t1, t2;
    ComputeSpectrumColumnValues(in, cols, t1, t2);
    EXPECT_EQ(cols[1], -199);
    EXPECT_EQ(cols[20], -199);
    // A few bins per column, linear between them.
    const std::vector<int32_t> ramp{0, 131071, 0};
    in.Values = ramp;
    in.HorOffset = 0;
    in.BinCount = 2;
    // Here the divisor is gw - 1, unlike the traces: 2 bins / 8 = 0.25.
    in.gw = 9; // m = 0.25
    in.Interpolation = itLinear;
    ComputeSpectrumColumnValues(in, cols, t1, t2);
    EXPECT_EQ(cols[1], 199);
    // The interpolated bin is rounded before scaling: a quarter of 131071 is 32767.75, taken as
    // 32768, which gives 99.499 and so 99. Unrounded it would be exactly 99.5 and go to 100. The
    // new value is in the second entry because it lies above column 1's.
    EXPECT_EQ(cols[4], PageRound(400 - 398.0L / 131071 * 32768 - 201));
    // Pairs start at index 1, so column 25000 ends at index 50000 and the buffer must reach past
    // it. Small widths still get 40000 entries.
    EXPECT_GE(NewColumnBuffer(25000).size(), 50002u);
    EXPECT_EQ(NewColumnBuffer(100).size(), 40000u);
}

} // namespace
