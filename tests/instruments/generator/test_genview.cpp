// The generator window's arithmetic: model tables, frequency placement,
// long-memory clocks, slider positions, the preview and the scale labels.
#include "instruments/generator/genview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

using namespace kardeno;

namespace {

// NaN fails every ordered comparison, and converting NaN or an infinity to an integer is undefined
// in C++. The tables below therefore pin a definite result wherever one of the two reaches a
// function that returns an index, a position or a row.
constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();
constexpr Extended Inf = std::numeric_limits<Extended>::infinity();

TEST(GeneratorModels, TablesAndKindFromTheMaximumFrequency) {
    const TGeneratorModel& k0 = GeneratorModel(0);
    EXPECT_EQ(k0.SliderMin, 3200);
    EXPECT_EQ(k0.SliderMax, 32000);
    // The L suffix matters: 0.2 as a double is a different value from 0.2 in long double, so an
    // exact comparison without it would fail where Extended is the wider type.
    EXPECT_EQ(k0.LowestFrequency, 0.2L);
    EXPECT_EQ(k0.HighestFrequency, 2000000);
    EXPECT_STREQ(k0.Captions[6], "  1M");
    const TGeneratorModel& k1 = GeneratorModel(1);
    EXPECT_EQ(k1.SliderMin, 1600);
    EXPECT_EQ(k1.SliderMax, 16000);
    EXPECT_EQ(k1.Multipliers[0], 10);
    EXPECT_EQ(k1.Multipliers[6], 1e7L);
    EXPECT_EQ(k1.LowestFrequency, 1);
    EXPECT_EQ(k1.HighestFrequency, 10000000);
    EXPECT_STREQ(k1.LeftLabel, "0.1");
    EXPECT_STREQ(k1.MiddleLabel, "0.5");
    EXPECT_STREQ(GeneratorModel(2).Captions[0], "20");
    EXPECT_FALSE(GeneratorModel(3).SetsSliderRange);
    EXPECT_FALSE(GeneratorModel(4).HasFrequencyLimits);
    EXPECT_EQ(GeneratorModel(4).Multipliers[0], 1e-4L);
    // Comparing addresses shows that a kind outside the table yields the very entry of kind 0, not
    // a copy that merely looks like it.
    EXPECT_EQ(&GeneratorModel(9), &GeneratorModel(0));

    // Only a recognised maximum changes the kind; otherwise the current one comes back, as for 5e6
    // and NaN. The half values show rounding before the match: 1999999.5 becomes 2000000 and
    // selects kind 0, while 2000001.5 becomes 2000002 and leaves kind 1 in place.
    const struct {
        Extended max;
        uint8_t current, kind;
    } cases[] = {{2000000, 5, 0}, {2000001, 5, 0}, {1999999.5L, 1, 0}, {2000001.5L, 1, 1},
                 {1e7L, 0, 1},    {9999999, 0, 1}, {5e6L, 3, 3},       {NaN, 4, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(GeneratorKindFor(c.max, c.current), c.kind) << static_cast<double>(c.max);
}

// A position is frequency / multiplier x 16000, rounded. For kind 0, 1234.56 Hz at index 3 (x1000)
// gives 19752.96, so 19753. At 2000 Hz two decades fit: x1000 gives 32000, the top of the slider,
// and x10000 gives 3200, its bottom, so the result depends on the current index. NaN goes to the
// lowest frequency and counts as clamped.
TEST(GeneratorFrequency, PlacesFrequenciesByModelAndClampsAtTheEnds) {
    const struct {
        uint8_t kind;
        Extended f;
        uint8_t current;
        Extended frequency;
        bool clamped;
        uint8_t index;
        int32_t position;
    } cases[] = {
        // kind 0: 0.2 Hz .. 2 MHz over 3200..32000.
        {0, 1234.56L, 4, 1234.56L, false, 3, 19753},
        {0, 10000, 3, 10000, false, 4, 16000},
        {0, 5000000, 4, 2000000, true, 6, 32000},
        {0, 2000000, 0, 2000000, false, 6, 32000}, // p6 at the maximum
        {0, 0.1L, 4, 0.2L, true, 0, 3200},
        {0, 0.2L, 4, 0.2L, false, 0, 3200}, // p0 at the minimum
        {0, 0.21L, 4, 0.21L, false, 0, 3360},
        {0, -5, 3, 0.2L, true, 0, 3200},
        {0, NaN, 3, 0.2L, true, 0, 3200},
        {0, Inf, 3, 2000000, true, 6, 32000},
        {0, 1e300L, 3, 2000000, true, 6, 32000},
        // A decade boundary keeps a multiplier that holds it, else the last one that does.
        {0, 2000, 3, 2000, false, 3, 32000},
        {0, 2000, 0, 2000, false, 4, 3200},
        // kind 1: 1 Hz .. 10 MHz over 1600..16000.
        {1, 0.5L, 3, 1, true, 0, 1600},
        {1, 2e7L, 3, 10000000, true, 6, 16000},
        {1, 1234.56L, 0, 1234.56L, false, 3, 1975},
        {1, 1000, 2, 1000, false, 2, 16000},
        {1, 1000, 0, 1000, false, 3, 1600},
        // kinds 3 and 4 have no limits: the index goes to the end, the frequency stays.
        {3, 0.001L, 3, 0.001L, false, 0, 3200},
    };
    for (const auto& c : cases) {
        const TGeneratorModel& m = GeneratorModel(c.kind);
        // A model that sets no slider range has no limits of its own to pass, so the test supplies
        // 3200..32000, the same ends as kind 0.
        const int32_t lo = m.SetsSliderRange ? m.SliderMin : 3200;
        const int32_t hi = m.SetsSliderRange ? m.SliderMax : 32000;
        const TFrequencyPlacement p = PlaceFrequency(c.f, m.Multipliers, c.kind, lo, hi, c.current);
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " f " << double(c.f));
        // The comparison is exact on purpose: a frequency inside the limits must come back
        // unchanged, not recomputed from the rounded slider position.
        EXPECT_EQ(p.Frequency, c.frequency);
        EXPECT_EQ(p.Clamped, c.clamped);
        EXPECT_EQ(p.Index, c.index);
        EXPECT_EQ(p.Position, c.position);
    }
    // The slider then stores position / 16000 x multiplier.
    EXPECT_NEAR(static_cast<double>(19753 / FrequencySliderSteps * 1000), 1234.5625, 1e-9);
}

TEST(GeneratorFrequency, SquareOnlyMultiplierIndex) {
    // The second argument, 2 here, is the index returned when no band holds the frequency: below
    // 100, above 100000, and at exactly 1000 and 10000. Index 3 covers 100 up to below 1000, 4
    // lies strictly between 1000 and 10000, and 5 runs from above 10000 through 100000.
    const struct {
        Extended f;
        uint8_t expected;
    } cases[] = {{99.9L, 2}, {100, 3},   {999, 3},   {1000, 2},   {1001, 4},
                 {9999, 4},  {10000, 2}, {10001, 5}, {100000, 5}, {100001, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(SquareOnlyMultiplierIndex(c.f, 2), c.expected) << static_cast<double>(c.f);
}

TEST(GeneratorFrequency, LongMemoryClocks) {
    // Powers of two by which 10 MHz is divided for the first 13 clocks. Such divisions are exact
    // in binary, so equality can be tested: index 0 is 1e7 / 2^18 = 38.14697265625 Hz. Indexes
    // past the table yield the last clock.
    const int k[] = {18, 14, 12, 10, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(LongMemoryClock(i), 1e7L / std::ldexp(1.0L, k[i]));
    EXPECT_EQ(LongMemoryClock(13), 25000000);
    EXPECT_EQ(LongMemoryClock(14), 50000000);
    EXPECT_EQ(LongMemoryClock(99), 50000000);

    // The index is that of the slowest clock not below the frequency. 1000 Hz lies above clock 1
    // (1e7 / 2^14, about 610) and below clock 2 (2441.40625), so it gets 2. An exact match stays
    // on its clock, and 2441.5 moves on to 3. Nothing satisfies NaN, which ends at the last index
    // like a frequency that is too high.
    const struct {
        Extended f;
        int32_t index;
    } cases[] = {{1000, 2},      {0, 0},           {-1, 0},      {38.14697265625L, 0},
                 {38.2L, 1},     {2441.40625L, 2}, {2441.5L, 3}, {50000000, 14},
                 {60000000, 14}, {NaN, 14},        {Inf, 14}};
    for (const auto& c : cases)
        EXPECT_EQ(LongMemoryClockIndex(c.f), c.index) << static_cast<double>(c.f);
}

// Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Values such as 4e9 do not fit
// an int32_t, so the limits have to be applied before the conversion; NaN takes the minimum.
TEST(GeneratorSliders, PositionsAreHeldInLongDoubleBeforeRounding) {
    const struct {
        Extended v;
        int32_t min, max, expected;
    } cases[] = {{2.5L, 0, 10, 2}, {3.5L, 0, 10, 4},       {-2.5L, -10, 10, -2},
                 {NaN, -5, 5, -5}, {1e30L, 0, 1024, 1024}, {-1e4000L, 0, 1024, 0},
                 {Inf, -1, 0, 0},  {-Inf, -1, 0, -1},      {4e9L, -2048, 2048, 2048}};
    for (const auto& c : cases)
        EXPECT_EQ(SliderPosition(c.v, c.min, c.max), c.expected) << static_cast<double>(c.v);

    // 5 V at 12 V full scale over 1024 steps; the attenuator multiplies.
    EXPECT_EQ(AmplitudeSliderPosition(1, 5, 1024 / 12.0L, 1024), 427);
    // With the attenuator at 10, an output of 0.5 V needs the same slider place as 5 V without it:
    // 10 x 0.5 x 1024 / 12 = 426.67, so 427.
    EXPECT_EQ(AmplitudeSliderPosition(10, 0.5L, 1024 / 12.0L, 1024), 427);
    EXPECT_EQ(AmplitudeSliderPosition(100, 1e300L, 1024 / 12.0L, 1024), 1024);
    EXPECT_EQ(AmplitudeSliderPosition(1, NaN, 1024 / 12.0L, 1024), 0);
    EXPECT_EQ(OffsetSliderPosition(1, 2.5L, 2048, 12), 427);
    EXPECT_EQ(OffsetSliderPosition(1, -2.5L, 2048, 12), -427);
    EXPECT_EQ(OffsetSliderPosition(100, -1e20L, 2048, 12), -2048);
    EXPECT_EQ(DutySliderPosition(50, 0, 1000), 500);
    // 50.25 % of 1000 steps is 502.5, a tie that goes to the even 502.
    EXPECT_EQ(DutySliderPosition(50.25L, 0, 1000), 502);
    EXPECT_EQ(DutySliderPosition(1e12L, 0, 1000), 1000);
}

// ------------------------------------------------------------------ preview

TPreviewInput Input(uint8_t kind, Extended duty = 50, uint8_t attenuator = 0) {
    TPreviewInput in;
    in.Kind = kind;
    in.DutyCycle = duty;
    // A centred offset slider; the preview's middle then comes out at 47, which the tests below
    // use as their reference level.
    in.OffsetParam = PreviewOffsetParam(2048, 0);
    in.AmpParam = PreviewAmpParam(5);
    in.Attenuator = attenuator;
    return in;
}

// Columns 0, 1 and 129 stay at the middle level, so the wave is framed by its edges. Half duty
// puts the change of level between columns 64 and 65.
TEST(Preview, SquareAtHalfDuty) {
    EXPECT_EQ(PreviewOffsetParam(2048, 0), 128);
    const TPreview y = ComputePreview(Input(2));
    EXPECT_EQ(y[0], 47);
    EXPECT_EQ(y[1], 47);
    EXPECT_EQ(y[129], 47);
    for (int k = 2; k <= 64; ++k)
        EXPECT_EQ(y[k], 36) << k;
    for (int k = 65; k <= 128; ++k)
        EXPECT_EQ(y[k], 58) << k;
}

TEST(Preview, DutyEndsAttenuatorLimitsAndSquareOnly) {
    // Duty 0 and 100 still show one edge at 2 and 129.
    TPreview y = ComputePreview(Input(2, 0));
    // The duty cycle sets how long the curve stays at the smaller value. At 0 that stretch is gone
    // and column 2 already holds 58; at 100 it reaches column 128.
    EXPECT_EQ(y[2], 58);
    y = ComputePreview(Input(2, 100));
    EXPECT_EQ(y[128], 36);
    // Per attenuator step: gain and limits (0 dB 25..78, else 0..103).
    const struct {
        uint8_t attenuator;
        bool squareOnly;
        int32_t low, high;
    } cases[] = {{0, false, 36, 58}, {1, false, 0, 103}, {2, false, 0, 103}, {0, true, 0, 103}};
    for (const auto& c : cases) {
        TPreviewInput in = Input(2, 50, c.attenuator);
        in.SquareOnly = c.squareOnly;
        y = ComputePreview(in);
        EXPECT_EQ(y[10], c.low) << int(c.attenuator) << c.squareOnly;
        EXPECT_EQ(y[100], c.high) << int(c.attenuator) << c.squareOnly;
        // The gain acts on the swing about the middle and not on the middle itself, so column 0
        // remains at 47 even when both levels are driven to the limits.
        EXPECT_EQ(y[0], 47);
    }
    // A low offset holds the 0 dB curve at its lower limit.
    TPreviewInput in = Input(2);
    in.OffsetParam = PreviewOffsetParam(2048, 2048);
    y = ComputePreview(in);
    EXPECT_EQ(*std::min_element(y.begin(), y.end()), 25);
}

TEST(Preview, SineAndTriangleStartAtTheMidCrossing) {
    TPreview y = ComputePreview(Input(0));
    EXPECT_EQ(y[0], 47);
    EXPECT_EQ(*std::max_element(y.begin(), y.end()), 58);
    EXPECT_EQ(*std::min_element(y.begin(), y.end()), 36);
    // Columns 32 and 97 lie about a quarter and three quarters through the 130 columns, so they
    // check the sine's phase, which the extremes alone would not.
    EXPECT_GT(y[32], y[0]);
    EXPECT_LT(y[97], y[0]);

    // The triangle falls from its top to the middle at k = 32; rotated by 31
    // it starts just above the middle and its top lands at 130 - 31 = 99.
    y = ComputePreview(Input(1));
    EXPECT_EQ(y[0], 47);
    EXPECT_EQ(y[98], 57);
    EXPECT_EQ(y[99], 58);
    EXPECT_EQ(*std::min_element(y.begin(), y.end()), 36);
}

TEST(Preview, DCNoiseAndOtherKinds) {
    // DC ignores the offset parameter; its polarity flips the level.
    TPreviewInput in = Input(3);
    // An offset parameter of 0 instead of the centred 128 would shift any kind that uses it. The
    // DC levels 40 and 62 lie evenly about 51, not about the 47 of the other kinds.
    in.OffsetParam = 0;
    TPreview y = ComputePreview(in);
    EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](int32_t v) { return v == 40; }));
    in.NegativeDC = true;
    y = ComputePreview(in);
    EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](int32_t v) { return v == 62; }));

    // Noise: between mid - amp and mid + amp - 1 (90..143 before scaling), repeatable by seed.
    TPreviewNoise noise(7);
    const TPreview a = ComputePreview(Input(4), noise);
    std::set<int32_t> seen(a.begin(), a.end());
    EXPECT_GE(*seen.begin(), 36);
    EXPECT_LE(*seen.rbegin(), 57);
    // The range checks would also pass for a constant line; several distinct values prove that the
    // noise varies.
    EXPECT_GT(seen.size(), 5u);
    // Reseeding restarts the sequence, so the same input must reproduce the picture column for
    // column.
    noise.Seed(7);
    EXPECT_EQ(ComputePreview(Input(4), noise), a);
    EXPECT_EQ(noise.Next(0), 0);

    // No amplitude: a flat noise line; absurd amplitudes stay inside the limits.
    in = Input(4);
    in.AmpParam = 0;
    y = ComputePreview(in, noise);
    EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](int32_t v) { return v == 47; }));
    for (uint8_t kind = 0; kind <= 4; ++kind)
        for (Extended amp : {1e300L, -1e300L, NaN}) {
            in = Input(kind, 50, 2);
            // The sign and size of the amplitude are out of any sensible range here, and NaN
            // passes through a plain comparison clamp unnoticed, so each column is checked against
            // the wide limits 0..103.
            in.AmpParam = amp;
            y = ComputePreview(in, noise);
            for (int32_t v : y) {
                EXPECT_GE(v, 0);
                EXPECT_LE(v, 103);
            }
        }
    // A kind that is not known gives a picture of zeros, not the middle level 47.
    y = ComputePreview(Input(7));
    EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](int32_t v) { return v == 0; }));
}

// ------------------------------------------------------------- scale labels

TEST(ScaleLabels, CentresOfTheFullAndSquareOnlyScales) {
    // Frequency slider (14, 69, 212, 17); amplitude slider (13, 69, 204, 17) at 12 V.
    const int32_t frequency[] = {40, 66, 111, 156, 200};
    // The expected centres fit left + 1.5 x 17 + (width - 3 x 17) x the label's share of the span.
    // The ends are 14 + 25.5 = 39.5 and 39.5 + 161 = 200.5, and ties go to the even number: 40 and
    // 200.
    for (size_t i = 0; i < FullFrequencyScale.size(); ++i)
        EXPECT_EQ(Round(ScaleLabelCentre(14, 212, 17, FullFrequencySpan, FullFrequencyOrigin,
                                         FullFrequencyScale[i])),
                  frequency[i])
            << i;
    // The square-only scale has its own span, origin and values, yet its labels must land on the
    // same centres as the full scale's.
    for (size_t i = 0; i < SquareFrequencyScale.size(); ++i)
        EXPECT_EQ(Round(ScaleLabelCentre(14, 212, 17, SquareFrequencySpan, SquareFrequencyOrigin,
                                         SquareFrequencyScale[i])),
                  frequency[i])
            << i;
    // Same rule with the amplitude slider: the first label is at 13 + 25.5 = 38.5, so 38, and full
    // scale is at 38.5 + 153 = 191.5, so 192.
    const int32_t amplitude[] = {38, 102, 166, 192};
    for (size_t i = 0; i < AmplitudeScale.size(); ++i)
        EXPECT_EQ(Round(ScaleLabelCentre(13, 204, 17, 12, 0, AmplitudeScale[i])), amplitude[i])
            << i;
    // At 10 V full scale "10" sits at the right end (191.5).
    EXPECT_EQ(Round(ScaleLabelCentre(13, 204, 17, 10, 0, 10)), 192);
    EXPECT_EQ(CentredLabelLeft(200.5L, 25), 188);
    // Half the width is taken off the centre: 38.5 - 5 = 33.5 ends at 33, whereas rounding that
    // tie to even would give 34.
    EXPECT_EQ(CentredLabelLeft(38.5L, 10), 33);
}

} // namespace
