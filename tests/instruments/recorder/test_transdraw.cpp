// The recorder's trace drawing: vertical mapping, column boundaries, the
// min/max and interpolation forms, the math pairs and the guards against
// values no drawing can use.
#include "instruments/recorder/transdraw.h"
#include "trans_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace kardeno;
using kardeno::test::TTransTestSink;

namespace {

// The unrounded row of a code, with 0 as the centre row and negative values above it.
Extended Y(const TTransMapping& m, int32_t code) {
    return (m.z - code) * m.k;
}

// A mapping that draws a code as its own value: y = code.
TTransMapping Identity() {
    // k is -1 and z is 0, so (0 - code) * -1 gives the code back and the expectations below can be
    // written as sample codes.
    return {-1, 0, 0};
}

// Codes after the head take the value of rest. A span that runs past the head therefore shows
// 32767 as its maximum, which several tests below rely on.
std::vector<uint16_t> Buffer(std::initializer_list<uint16_t> head, uint16_t rest = 32767) {
    std::vector<uint16_t> b(132001, rest);
    std::copy(head.begin(), head.end(), b.begin());
    return b;
}

} // namespace

TEST(TransDraw, VerticalMappingOfCodes) {
    struct Case {
        Extended gain, offset, sens;
        bool invert;
        int32_t code, y;
    } cases[] = {
        {1, 0, 1, false, 33023, -1},    {1, 0, 1, false, 0x8000, 0},   {1, 0, 1, true, 33023, 1},
        {1, 0.5, 1, false, 32767, -64}, {1, 0.5, 1, true, 32767, -64}, // offset still moves up
        {2, 0, 1, false, 33023, -2},    {1, 1, 2, false, 32767, -64},
    };
    // At height 258 and gain 1 a pixel is 256 codes: 33023 lies 256 above 32767 and gives -1,
    // while 0x8000 lies 1 above and rounds to 0. An offset moves the trace by offset / sensitivity
    // x 128 pixels, so 0.5 at sensitivity 1 and 1 at sensitivity 2 both give -64. Inverting flips
    // the signal but not the offset.
    for (const Case& c : cases) {
        TTransMapping m = TransVerticalMapping(258, c.gain, c.offset, c.sens, c.invert);
        EXPECT_EQ(TransPixel(Y(m, c.code)), c.y) << c.code << " gain " << c.gain;
    }
}

TEST(TransDraw, MappingGuardsDrawAtTheCentreRow) {
    // Gain 0, a 2-pixel graph, sensitivity 0: o is 0 and nothing is infinite.
    TTransMapping zeroGain = TransVerticalMapping(258, 0, 0.5, 1, false);
    EXPECT_EQ(zeroGain.o, 0);
    // With gain 0 even a code far from the middle lands on the centre row.
    EXPECT_EQ(TransPixel(Y(zeroGain, 60000)), 0);
    EXPECT_EQ(TransVerticalMapping(2, 1, 0.5, 1, false).o, 0);
    TTransMapping zeroSens = TransVerticalMapping(258, 1, 0.5, 0, false);
    EXPECT_EQ(zeroSens.o, 0);
    // Sensitivity 0 drops only the offset; the codes keep their normal scale of 256 to a pixel,
    // hence -1.
    EXPECT_EQ(TransPixel(Y(zeroSens, 33023)), -1);
    // A scale that is not a number counts as 1: the result is the same -1 as without a scale.
    TTransMapping nanScale = TransVerticalMapping(258, 1, 0, 1, false, std::nan(""));
    EXPECT_EQ(TransPixel(Y(nanScale, 33023)), -1);
}

TEST(TransDraw, ScaledReferenceTakenAtTwoVoltsIsTwiceAsTall) {
    TTransMapping plain = TransVerticalMapping(258, 1, 0, 2, false);
    TTransMapping scaled = TransVerticalMapping(258, 1, 0, 2, false, 2.0 / 1.0);
    // 2560 codes at 256 to a pixel are 10 rows, and the scale of 2 makes them 20. The sensitivity
    // of 2 plays no part here, as it only divides the offset and that is 0.
    EXPECT_EQ(TransPixel(Y(plain, 32767 + 2560)), -10);
    EXPECT_EQ(TransPixel(Y(scaled, 32767 + 2560)), -20);
}

TEST(TransDraw, SamplesPerPixelAndGraphsTooNarrow) {
    // The length is divided by the width less one, then by the gain: 1000 / 500 = 2, and a gain of
    // 4 leaves 0.5. A width of 1 or less has no column to draw, and 0 is returned instead of a
    // division by zero or a negative step.
    EXPECT_DOUBLE_EQ(TransSamplesPerPixel(1000, 501, 1), 2.0);
    EXPECT_DOUBLE_EQ(TransSamplesPerPixel(1000, 501, 4), 0.5);
    EXPECT_DOUBLE_EQ(TransSamplesPerPixel(1000, 501, 0), 2.0); // gain 0 counts as 1
    EXPECT_EQ(TransSamplesPerPixel(1000, 1, 1), 0);
    EXPECT_EQ(TransSamplesPerPixel(1000, 0, 1), 0);
    EXPECT_EQ(TransSamplesPerPixel(1000, -3, 1), 0);
}

TEST(TransDraw, ColumnBoundariesAtAnEighthFallOnEvenHalves) {
    // A column starts at (c - 1) x 0.125 - 0.5, rounded with halves going to the even number.
    // Column 9 gives 0.5 and stays at 0, column 17 gives 1.5 and goes to 2, column 25 gives 2.5
    // and stays at 2. That is why runs of 9 and 7 columns alternate instead of 8 each.
    const int32_t expected[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, // columns 1..9
                                1, 1, 1, 1, 1, 1, 1,       // 10..16
                                2, 2, 2, 2, 2, 2, 2, 2, 2, // 17..25
                                3, 3, 3, 3, 3, 3, 3};      // 26..32
    for (int32_t c = 1; c <= 32; ++c)
        EXPECT_EQ(TransColumnStart(c, 0.125, 0), expected[c - 1]) << "column " << c;
    EXPECT_EQ(TransColumnStart(10, 0.125, 100), 101);
}

TEST(TransDraw, LinearReachesTheNextSampleInTheNinthColumn) {
    std::vector<uint16_t> b = Buffer({1000, 1800, 1800});
    TTransTraceSource src{b, 0, 0x7FFFFFFF, Identity()};
    TTransColumnWalker w(src, 0.125, 0, itLinear);
    for (int32_t c = 1; c <= 9; ++c) {
        TTransColumn y = w.Column(c);
        // Each column is an eighth of the way from 1000 to 1800, so 100 codes. Column 9 is at
        // position 8 x 0.125 = 1 and shows sample 1 in full, although its start index is still 0.
        EXPECT_EQ(TransPixel(y.yHi), 1000 + 100 * (c - 1)) << c;
        if (c > 1) {
            // The lower end is the value of the column before, which leaves no gap between
            // neighbouring columns on a slope.
            EXPECT_EQ(TransPixel(y.yLo), 1000 + 100 * (c - 2)) << c; // connected
        }
    }
}

TEST(TransDraw, QuadraticPassesThroughEachSampleInItsFirstColumn) {
    std::vector<uint16_t> b = Buffer({1000, 2000, 1500, 3000, 500});
    TTransTraceSource src{b, 0, 0x7FFFFFFF, Identity()};
    TTransColumnWalker w(src, 0.125, 0, itQuadratic);
    for (int32_t c = 1; c <= 26; ++c) {
        TTransColumn y = w.Column(c);
        // Columns 1, 10, 17 and 26 are those where the start index moves on to samples 0, 1, 2 and
        // 3, as in the boundary table above. The other columns are marked -1 and not checked, but
        // they are still walked so that the columns are asked in order.
        int32_t first = c == 1 ? 1000 : c == 10 ? 2000 : c == 17 ? 1500 : c == 26 ? 3000 : -1;
        if (first < 0) continue;
        // The column's value is the sample; its pair reaches it.
        EXPECT_TRUE(TransPixel(y.yLo) == first || TransPixel(y.yHi) == first) << c;
    }
}

TEST(TransDraw, StepAndOneSamplePerPixelUseMinMax) {
    std::vector<uint16_t> b = Buffer({100, 5000, 200, 300, 9000});
    TTransTraceSource src{b, 0, 0x7FFFFFFF, Identity()};
    // Exactly one sample per pixel: column 2 spans samples 0..2 whatever the
    // interpolation says.
    for (TInterpolationType it : {itNone, itLinear, itQuadratic, itStep}) {
        TTransColumnWalker w(src, 1.0, 0, it);
        w.Column(1);
        // Column 2 starts at 0.5, rounded to 0, and column 3 at 1.5, rounded to 2. The span is
        // therefore codes 100, 5000 and 200.
        TTransColumn y = w.Column(2);
        EXPECT_EQ(TransPixel(y.yLo), 100) << int(it);
        EXPECT_EQ(TransPixel(y.yHi), 5000) << int(it);
    }
    // Step below one sample per pixel: flat runs, one column with the step.
    TTransColumnWalker step(src, 0.125, 0, itStep);
    for (int32_t c = 1; c <= 9; ++c)
        step.Column(c); // column 9 reaches sample 1
    // Columns 10 and 11 both start at sample 1, so this span holds that one sample and its ends
    // agree. The jump from 100 belongs to column 9, whose span runs from sample 0 to 1.
    TTransColumn flat = step.Column(10);
    EXPECT_EQ(TransPixel(flat.yLo), 5000);
    EXPECT_EQ(TransPixel(flat.yHi), 5000);
}

TEST(TransDraw, MinMaxSpansShareTheNextColumnsFirstSample) {
    std::vector<uint16_t> b = Buffer({10, 20, 30, 40, 50});
    TTransTraceSource src{b, 1, 0x7FFFFFFF, Identity()}; // sample i at buffer i + 1
    TTransColumnWalker w(src, 2.0, 0, itStep);
    TTransColumn c1 = w.Column(1); // samples 0..2: buffer 1..3
    EXPECT_EQ(TransPixel(c1.yLo), 20);
    EXPECT_EQ(TransPixel(c1.yHi), 40);
    TTransColumn c2 = w.Column(2); // samples 2..4 (rnd(1.5) = 2, rnd(3.5) = 4)
    // Sample 2, code 40, ends the first column and begins the second. Without the shared sample
    // the vertical lines of neighbouring columns could leave a gap between them.
    EXPECT_EQ(TransPixel(c2.yLo), 40);
    // Sample 4 is at buffer index 5, one past the five given codes, so the maximum is the filler.
    EXPECT_EQ(TransPixel(c2.yHi), 32767);
}

TEST(TransDraw, ReferencesSkipIndicesBeyondTheLargestRecord) {
    std::vector<uint16_t> b = Buffer({});
    b[65520] = 100;
    b[65521] = 60000; // past the largest record: never read
    // The third field is the last buffer index the trace may read, here 65520, well inside the
    // vector itself.
    TTransTraceSource src{b, 0, 65520, Identity()};
    TTransColumnWalker w(src, 4.0, 65518, itStep);
    TTransColumn y = w.Column(1); // samples 65518..65520 (+ skipped 65521, 65522)
    EXPECT_EQ(TransPixel(y.yLo), 100);
    // The filler at 65518 and 65519. Had index 65521 been read, this would be 60000.
    EXPECT_EQ(TransPixel(y.yHi), 32767);
}

TEST(TransDraw, ViewOffsetsOutsideTheBufferReadNothingOutside) {
    std::vector<uint16_t> b = Buffer({7}, 32767);
    b.back() = 9;
    // The index offset of 1 is added to the view offset, so the largest 32-bit offset would
    // overflow if the sum were kept in 32 bits.
    TTransTraceSource src{b, 1, 0x7FFFFFFF, Identity()};
    // 131990 begins inside the buffer and runs off its end: at 3 samples per pixel it does so
    // within the first few columns. The other offsets lie wholly outside.
    for (int32_t off : {std::numeric_limits<int32_t>::min(), -5000, 131990, 2000000000,
                        std::numeric_limits<int32_t>::max()}) {
        for (TInterpolationType it : {itStep, itLinear, itQuadratic}) {
            // One spacing below one sample per pixel, where the interpolation form counts, and two
            // that take the min/max form.
            for (Extended spp : {0.125, 1.0, 3.0}) {
                TTransColumnWalker w(src, spp, off, it);
                for (int32_t c = 1; c <= 50; ++c) {
                    TTransColumn y = w.Column(c);
                    EXPECT_TRUE(std::isfinite(y.yLo) && std::isfinite(y.yHi));
                }
            }
        }
    }
}

TEST(TransDraw, MathPairs) {
    TTransColumn up{-64, -64}, ch2{-64, -64};
    // At height 258 half the graph is 128 rows, so -64 is half of full scale. The product is a
    // quarter of it, 64 x 64 / 128 = 32 rows, and goes up because both inputs do.
    EXPECT_EQ(TransMathPair(mmCh1MulCh2, up, ch2, 258), (TTransMathPair{-32, -32}));
    // Height 0 leaves no scale to divide by, and the pair becomes 0, 0.
    EXPECT_EQ(TransMathPair(mmCh1MulCh2, up, ch2, 0), (TTransMathPair{0, 0}));
    EXPECT_EQ(TransMathPair(mmCh1plusCh2, {10, -5}, {3, -2}, 258), (TTransMathPair{13, -7}));
    // Like ends are subtracted from each other: 10 - 3 = 7 and -5 - -2 = -3.
    EXPECT_EQ(TransMathPair(mmCh1MinCh2, {10, -5}, {3, -2}, 258), (TTransMathPair{7, -3}));
    // 2 - 1 of these turns the pair over: A stays the larger.
    EXPECT_EQ(TransMathPair(mmCh2MinCh1, {10, -5}, {3, -2}, 258), (TTransMathPair{3, -7}));
    // A mode the recorder does not draw gives no pair at all, as distinct from a pair of zeros.
    EXPECT_FALSE(TransMathPair(mmNone, up, ch2, 258));
    EXPECT_FALSE(TransMathPair(mmCh1DivCh2, up, ch2, 258));
}

TEST(TransDraw, FillDrawsChannelsAndAFlatDifferenceOfEqualInputs) {
    std::vector<uint16_t> b(132001);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint16_t>(32767 + 8000 * std::sin(i / 7.0));
    TTransTestSink sink;
    sink.W = 101;
    TTransMapping m = TransVerticalMapping(sink.H, 1, 0, 1, false);
    TTransTraceSource s1{b, 0, 0x7FFFFFFF, m}, s2{b, 0, 0x7FFFFFFF, m};
    for (Extended spp : {0.3, 1.0, 5.0}) {
        // Width 101 means 100 columns with two entries each, so 199 and 200 belong to the last
        // one. The 77 set before each pass would remain if the math trace stopped a column short.
        sink.Slots[9][199] = sink.Slots[9][200] = 77;
        TTransFill fill;
        fill.Width = sink.W;
        fill.Height = sink.H;
        fill.SamplesPerPixel = spp;
        fill.Interpolation = itLinear;
        fill.MathMode = mmCh1MinCh2;
        fill.Traces[1] = &s1;
        fill.Traces[2] = &s2;
        ASSERT_TRUE(FillTransTraces(fill, sink));
        for (int i = 1; i <= 200; ++i) {
            // Both sources read the same buffer through the same mapping, so the difference has to
            // be exactly 0 at each spacing, interpolated or not.
            ASSERT_EQ(sink.Slots[9][i], 0) << "entry " << i << " spp " << spp;
            ASSERT_EQ(sink.Slots[1][i], sink.Slots[2][i]);
        }
    }
    // The ninth slot stays as it was without a mode the recorder draws.
    sink.Slots[9][1] = 55;
    TTransFill other;
    other.Width = sink.W;
    other.Height = sink.H;
    other.SamplesPerPixel = 1;
    other.MathMode = mmCh1DivCh2;
    other.Traces[1] = &s1;
    other.Traces[2] = &s2;
    // The result speaks of the ninth slot: it is false here although both channels have a trace to
    // draw.
    EXPECT_FALSE(FillTransTraces(other, sink));
    EXPECT_EQ(sink.Slots[9][1], 55);
}

TEST(TransDraw, NarrowGraphFillsNothing) {
    std::vector<uint16_t> b = Buffer({1000});
    TTransTraceSource src{b, 0, 0x7FFFFFFF, Identity()};
    TTransTestSink sink;
    sink.Slots[1][1] = 42;
    for (int32_t w : {1, 0, -10}) {
        TTransFill fill;
        fill.Width = w;
        // Gives 0 for these widths, so the fill has to cope with a zero step as well as with no
        // columns. The 42 must survive.
        fill.SamplesPerPixel = TransSamplesPerPixel(1000, w, 1);
        fill.Traces[1] = &src;
        FillTransTraces(fill, sink);
        EXPECT_EQ(sink.Slots[1][1], 42);
    }
}

// Samples from MeasuredEnd on hold none: every form ends the trace at the
// last sample before it (no column reaches the empty code's row) and leaves
// the columns that begin there empty, the math trace with them.
TEST(TransDraw, TheTraceEndsAtTheLastMeasuredSample) {
    std::vector<uint16_t> b(132001, kNoSample);
    for (int i = 0; i < 40; ++i)
        b[size_t(i)] = 50000; // a level far from the empty code
    TTransTestSink sink;
    sink.W = 101; // columns 1 .. 100
    const TTransMapping m = TransVerticalMapping(sink.H, 1, 0, 1, false);
    // About -67.3, which rounds to -67.
    const int32_t level = TransPixel((m.z - 50000) * m.k);
    // The sum is rounded once, after adding: twice -67.3 is -134.6 and gives -135, whereas adding
    // the two rounded rows would give -134.
    const int32_t sum = TransPixel(2 * (m.z - 50000) * m.k);
    // The last field, 40, is the first sample that holds none; samples 0 to 39 are measured.
    TTransTraceSource s1{b, 0, 0x7FFFFFFF, m, 40}, s2{b, 0, 0x7FFFFFFF, m, 40};
    // At 2 samples per pixel column 20 starts at 37.5, rounded to 38, and column 21 at 39.5,
    // rounded to 40, so 20 are drawn. At 0.5 column 80 starts at 39 and column 81 at 40. At 0.25
    // column 100 only starts at 24, so the graph is full.
    struct {
        Extended spp;
        TInterpolationType interpolation;
        int drawn; // columns that begin before sample 40
    } const cases[] = {{2.0, itLinear, 20},
                       {0.5, itStep, 80},
                       {0.5, itLinear, 80},
                       {0.5, itQuadratic, 80},
                       {0.25, itLinear, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spp << " " << int(c.interpolation));
        TTransFill fill;
        fill.Width = sink.W;
        fill.Height = sink.H;
        fill.SamplesPerPixel = c.spp;
        fill.Interpolation = c.interpolation;
        fill.MathMode = mmCh1plusCh2;
        fill.Traces[1] = &s1;
        fill.Traces[2] = &s2;
        ASSERT_TRUE(FillTransTraces(fill, sink));
        for (int col = 1; col <= 100; ++col) {
            const bool drawn = col <= c.drawn;
            if (!drawn) {
                // The first entry of a column's pair carries the empty mark.
                ASSERT_EQ(sink.Slots[1][2 * col - 1], NoTraceColumn) << col;
                ASSERT_EQ(sink.Slots[9][2 * col - 1], NoTraceColumn) << col;
                continue;
            }
            // The last drawn column is the critical one. At 2 samples per pixel column 20 spans
            // samples 38 to 40, and sample 40 must be left out of its minimum and maximum; the
            // interpolating forms must not slope towards it either.
            ASSERT_EQ(sink.Slots[1][2 * col - 1], level) << col;
            ASSERT_EQ(sink.Slots[1][2 * col], level) << col;
            ASSERT_EQ(sink.Slots[9][2 * col - 1], sum) << col;
            ASSERT_EQ(sink.Slots[9][2 * col], sum) << col;
        }
    }
}

// Which samples of a record hold samples: the driver's count of a record it
// takes, the runs of no sample at the ends of either, none of a channel the
// record was not measured on.
TEST(TransDraw, HeldSamplesOfARecord) {
    // Samples 10 to 59 hold a level, with runs of no sample on both sides.
    std::vector<uint16_t> codes(100, kNoSample);
    for (int i = 10; i < 60; ++i)
        codes[size_t(i)] = 50000;
    const std::vector<uint16_t> none(100, kNoSample);
    struct Case {
        const char* What;
        const std::vector<uint16_t>* Codes;
        // IndexOffset is the buffer index of the record's sample 0, and First and Last count from
        // there. Recorded counts buffer positions, with -1 for no count: at offset 2 and 30
        // recorded, the last is 30 - 1 - 2 = 27 and the first 10 - 2 = 8. Unfilled leaves out that
        // many samples at the start.
        int32_t IndexOffset, Length, Recorded, Unfilled;
        bool Channel;
        int32_t First, Last; // Last < First: none
    } cases[] = {
        {"opened", &codes, 0, 100, -1, 0, true, 10, 59},
        {"opened, its first 20 unfilled", &codes, 0, 100, -1, 20, true, 20, 59},
        {"opened, longer than the buffer", &codes, 0, 200, -1, 0, true, 10, 59},
        {"opened, no sample at all", &none, 0, 100, -1, 0, true, 0, -1},
        {"stopped after 30", &codes, 0, 100, 30, 0, true, 10, 29},
        {"stopped after 65, the last read back without a sample", &codes, 0, 100, 65, 0, true, 10,
         59},
        {"running, 2 extra samples before it", &codes, 2, 100, 30, 0, true, 8, 27},
        {"a channel not measured", &codes, 0, 100, -1, 0, false, 0, -1},
        {"no length", &codes, 0, 0, -1, 0, true, 0, -1},
    };
    for (const Case& c : cases) {
        const TSampleSpan s =
            TransHeldSamples(*c.Codes, c.IndexOffset, c.Length, c.Recorded, c.Unfilled, c.Channel);
        // For an empty span just the emptiness is checked, not which First and Last express it.
        if (c.Last < c.First) {
            EXPECT_TRUE(s.Empty()) << c.What;
            continue;
        }
        EXPECT_EQ(s.First, c.First) << c.What;
        EXPECT_EQ(s.Last, c.Last) << c.What;
    }
}

// A trace begins at its first held sample, and one without any draws no
// column, nor does the math trace over it.
TEST(TransDraw, TheTraceBeginsAtItsFirstSampleAndAnEmptyOneDrawsNothing) {
    // The buffer holds the level throughout, so the empty columns below can come only from the
    // limits given in the sources, not from the codes.
    std::vector<uint16_t> b(132001, 50000);
    TTransTestSink sink;
    sink.W = 51; // columns 1 .. 50
    const TTransMapping m = TransVerticalMapping(sink.H, 1, 0, 1, false);
    // The last two fields are the end of the measured samples and the first held one: late holds
    // 20 to 99, empty holds none.
    TTransTraceSource late{b, 0, 0x7FFFFFFF, m, 100, 20}, empty{b, 0, 0x7FFFFFFF, m, 0, 0};
    TTransFill fill;
    fill.Width = sink.W;
    fill.Height = sink.H;
    fill.SamplesPerPixel = 2.0; // column c: samples 2c - 2 .. 2c
    fill.MathMode = mmCh1plusCh2;
    fill.Traces[1] = &late;
    fill.Traces[2] = &empty;
    ASSERT_TRUE(FillTransTraces(fill, sink));
    for (int col = 1; col <= 50; ++col) {
        // Column 10 spans samples 18 to 20 and reaches the first held sample, so it is drawn
        // although it begins before it. Column 9 ends at 18 and stays empty.
        EXPECT_EQ(sink.Slots[1][2 * col - 1] == NoTraceColumn, col < 10) << col;
        EXPECT_EQ(sink.Slots[2][2 * col - 1], NoTraceColumn) << col;
        // The sum needs both channels, so it stays empty even where channel 1 has samples.
        EXPECT_EQ(sink.Slots[9][2 * col - 1], NoTraceColumn) << col;
    }
}
