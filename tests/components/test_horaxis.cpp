#include "support_components.h"

#include "components/horaxis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kardeno;

namespace {

// ------------------------------------------------------------ time labels

TEST(HorAxisArithmetic, TimeLabelValues) {
    struct Case {
        int Label;
        int32_t RL, Post;
        Extended Gain;
        int32_t Offset;
        Extended Fs;
        double Want;
    } cases[] = {
        {0, 1000, 500, 1, 0, 1000, -0.5},   {1, 1000, 500, 1, 0, 1000, -0.4},
        {5, 1000, 500, 1, 0, 1000, 0},      {10, 1000, 500, 1, 0, 1000, 0.5},
        {0, 1000, 500, 2, 100, 1000, -0.4},                                 // zoomed and shifted
        {10, 1000, 500, 2, 100, 1000, 0.1}, {0, 1000, 1000, 1, 0, 1000, 0}, // all after the trigger
        {10, 1000, 0, 1, 0, 1000, 0},                                       // all before it
        {10, 1000, 500, 1, 0, 0, 500},                                      // no frequency: samples
        {10, 1000, 500, 0, 0, 1000, 1.0}, // no gain: no division by it
        {3, 0, 0, 1, 0, 1000, 0},         // no record
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TimeLabelValue(c.Label, c.RL, c.Post, c.Gain, c.Offset, c.Fs), c.Want, 1e-12)
            << c.Label << " " << c.RL << " " << c.Gain;
    // Rounding noise around the trigger shows as 0.
    EXPECT_EQ(TimeLabelValue(3, 1000, 700, 1, 0, 1), 0.0);
}

TEST(HorAxisArithmetic, TimeLabelTexts) {
    EXPECT_EQ(TimeLabelText(-0.5, afSampleTime, "s", 0, 0), "-500.00ms");
    EXPECT_EQ(TimeLabelText(0, afSampleTime, "s", 0, 0), "0s");
    EXPECT_EQ(TimeLabelText(0.5, afSampleTime, "s", 0, 0), "500.00ms");
    EXPECT_EQ(TimeLabelText(1500, afSampleTime, "Hz", 0, 0), "1.50kHz");
    const TDateTime start = EncodeDate(2004, 3, 9) + EncodeTime(12, 0, 0, 0);
    EXPECT_EQ(TimeLabelText(-1, afRealTime, "s", 0, start), "0");
    EXPECT_EQ(TimeLabelText(90.5, afRealTime, "s", 0x0900, start),
              FormatDateTimeStyled(0x0900, start + 90.5 / 86400.0));
}

TEST(HorAxisArithmetic, ThinningByTheTemplateWidth) {
    std::array<int, AxisLabelCount> w;
    w.fill(60);
    struct Case {
        int Width;
        TLabelThinning Want;
    } cases[] = {
        {700, TLabelThinning::All},  {670, TLabelThinning::All},  {669, TLabelThinning::Even},
        {500, TLabelThinning::Even}, {365, TLabelThinning::Even}, {364, TLabelThinning::Ends},
        {300, TLabelThinning::Ends},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseThinning(w, c.Width), c.Want) << c.Width;
    std::vector<int> even, ends;
    for (int i = 0; i <= 10; ++i) {
        EXPECT_TRUE(LabelVisible(TLabelThinning::All, i));
        if (LabelVisible(TLabelThinning::Even, i)) even.push_back(i);
        if (LabelVisible(TLabelThinning::Ends, i)) ends.push_back(i);
    }
    EXPECT_EQ(even, (std::vector<int>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(ends, (std::vector<int>{0, 5, 10}));
    EXPECT_EQ(SpreadLabelLeft(1, 10, 625), 62); // 62.5 to even
    EXPECT_EQ(SpreadLabelLeft(3, 10, 625), 188);
    EXPECT_EQ(SpreadLabelLeft(8, 8, 350), 350);
}

// ------------------------------------------------------------ logarithmic labels

TEST(HorAxisArithmetic, LeadingDigitsAndRatioClasses) {
    EXPECT_EQ(LeadingDigit(30), 3);
    EXPECT_EQ(LeadingDigit(0.3), 3);
    EXPECT_EQ(LeadingDigit(0.1 * 3), 3);
    EXPECT_EQ(LeadingDigit(9000), 9);
    EXPECT_EQ(LeadingDigit(1), 1);
    EXPECT_EQ(LeadingDigit(0), 0);
    EXPECT_EQ(LeadingDigit(-5), 0);
    struct Case {
        double Ratio;
        std::vector<int> Digits;
    } cases[] = {
        {2, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {9.99, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {10, {1, 2, 3, 6}},
        {99, {1, 2, 3, 6}},
        {100, {1, 2, 5}},
        {1000, {1, 3}},
        {9999, {1, 3}},
        {10000, {1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogLabelDigits(c.Ratio), c.Digits) << c.Ratio;
}

TEST(HorAxisArithmetic, LogLineFrequenciesStartAboveTheLowEnd) {
    const int span = 600;
    TLogGridPositions pos;
    LogGridPositions(span, pos, 10, 10000);
    auto f = LogLineFrequencies(pos, span, 10);
    EXPECT_EQ(f[0], 0);  // 10 Hz lies at position 0
    EXPECT_EQ(f[1], 20); // the first line inside
    EXPECT_EQ(f[8], 90);
    EXPECT_EQ(f[9], 100); // after 90 the next decade
    EXPECT_EQ(f[26], 9000);
    EXPECT_EQ(f[27], 0); // 10 kHz lies at the span's end
    // A low end between lines, and below 1.
    LogGridPositions(span, pos, 15, 2000);
    f = LogLineFrequencies(pos, span, 15);
    EXPECT_EQ(f[0], 0);
    EXPECT_EQ(f[1], 20);
    LogGridPositions(span, pos, 0.25, 40);
    f = LogLineFrequencies(pos, span, 0.25);
    EXPECT_DOUBLE_EQ(f[2], 0.3);
    EXPECT_DOUBLE_EQ(f[8], 0.9);
    EXPECT_DOUBLE_EQ(f[9], 1);
    // A low end of 95 gives the next decade first.
    LogGridPositions(span, pos, 95, 900);
    EXPECT_EQ(LogLineFrequencies(pos, span, 95)[9], 100);
    // Not positive: nothing.
    for (double v : LogLineFrequencies(pos, span, 0))
        EXPECT_EQ(v, 0);
}

TEST(HorAxisArithmetic, LogLabelsForEachRatioClass) {
    const int span = 600;
    struct Case {
        Extended Lo, Hi;
        std::vector<double> Want;
    } cases[] = {
        {10, 10000, {30, 100, 300, 1000, 3000}},
        {10, 50, {20, 30, 40}},
        {10, 200, {20, 30, 60, 100}},
        {20, 5000, {50, 100, 200, 500, 1000, 2000}},
        {1, 100000, {10, 100, 1000, 10000}},
        {100, 1000000000, {1000, 1e4, 1e5, 1e6, 1e7, 1e8}},
    };
    for (const Case& c : cases) {
        TLogGridPositions pos;
        LogGridPositions(span, pos, c.Lo, c.Hi);
        auto labels = ChooseLogLabels(pos, LogLineFrequencies(pos, span, c.Lo), span, c.Lo, c.Hi);
        std::vector<double> got;
        for (const TLogLabel& l : labels) {
            got.push_back(l.Frequency);
            EXPECT_GT(l.Left, 0);
            EXPECT_LT(l.Left, span);
        }
        EXPECT_EQ(got, c.Want) << static_cast<double>(c.Lo) << ".." << static_cast<double>(c.Hi);
    }
}

TEST(HorAxisArithmetic, OverlappingLogLabelsAreHidden) {
    std::array<TLabelBox, AxisLabelCount> b{};
    b[0] = {0, 30, true};
    b[1] = {30, 20, false};  // touches label 0: 0 + 30 + 1 >= 30
    b[2] = {52, 20, false};  // label 1 hidden: shown
    b[3] = {73, 20, false};  // touches label 2: 52 + 20 + 1 >= 73
    b[4] = {100, 20, false}; // label 3 hidden: shown
    b[5] = {0, 0, false};    // unused (left 0): hidden
    b[10] = {570, 30, true};
    auto r = b;
    HideOverlappingLogLabels(r);
    EXPECT_FALSE(r[1].Visible);
    EXPECT_TRUE(r[2].Visible);
    EXPECT_FALSE(r[3].Visible);
    EXPECT_TRUE(r[4].Visible);
    for (int i = 5; i <= 9; ++i)
        EXPECT_FALSE(r[static_cast<size_t>(i)].Visible) << i;
    // The last placed label touching label 10 goes too.
    b[4] = {549, 20, false};
    r = b;
    HideOverlappingLogLabels(r);
    EXPECT_FALSE(r[4].Visible);
    b[4] = {548, 20, false};
    r = b;
    HideOverlappingLogLabels(r);
    EXPECT_TRUE(r[4].Visible);
}

// ------------------------------------------------------------ XY labels

TEST(HorAxisArithmetic, XYLabelsOfTheUnzoomedRange) {
    TXYAxisInput in;
    in.Span = 400;
    TXYAxisLabels r = ComputeXYLabels(in);
    const char* want[] = {"-8.00", "-6.00", "-4.00", "-2.00", "0.00",
                          "2.00",  "4.00",  "6.00",  "8.00"};
    for (int c = 0; c < 9; ++c) {
        const auto i = static_cast<size_t>(c);
        EXPECT_EQ(r.Texts[i], want[c]);
        EXPECT_DOUBLE_EQ(r.Values[i], (c - 4) * 2.0);
        EXPECT_TRUE(r.InRange[i]);
        EXPECT_TRUE(r.Shown[i]);
    }
    EXPECT_EQ(r.LeftEnd, 0);
    EXPECT_EQ(r.RightEnd, 8);
    EXPECT_EQ(r.LeftText, "-8.00");
    EXPECT_EQ(r.RightText, "8.00");
    EXPECT_EQ(r.LeftEndLeft, 0);
    EXPECT_EQ(r.RightEndLeft, 400);
}

TEST(HorAxisArithmetic, XYLabelsZoomedShiftedInvertedAndInUnits) {
    TXYAxisInput in;
    in.Span = 400;
    in.Gain = 0.5; // wider than the range: the outer labels drop out
    TXYAxisLabels r = ComputeXYLabels(in);
    EXPECT_DOUBLE_EQ(r.Step, 4);
    EXPECT_FALSE(r.Shown[1]);
    EXPECT_TRUE(r.Shown[2]);
    EXPECT_TRUE(r.Shown[6]);
    EXPECT_FALSE(r.Shown[7]);
    EXPECT_EQ(r.LeftEnd, 1);
    EXPECT_EQ(r.RightEnd, 7);
    EXPECT_EQ(r.LeftEndLeft, 100); // -8 lies at -2 steps
    EXPECT_EQ(r.RightEndLeft, 300);

    in.Gain = 2;
    in.Offset = 4; // centre moves to -2
    r = ComputeXYLabels(in);
    EXPECT_DOUBLE_EQ(r.Step, 1);
    EXPECT_DOUBLE_EQ(r.Centre, -2);
    EXPECT_EQ(r.Texts[0], "-6.00");
    EXPECT_EQ(r.RightEndLeft, 700); // 8 lies 10 steps right of the centre

    in = TXYAxisInput{};
    in.Span = 400;
    in.InvertFactor = -1;
    r = ComputeXYLabels(in);
    EXPECT_EQ(r.Texts[0], "8.00");
    EXPECT_EQ(r.Texts[8], "-8.00");
    EXPECT_EQ(r.RightText, "-8.00"); // bottom when inverted
    EXPECT_EQ(r.RightEndLeft, 400);

    in = TXYAxisInput{};
    in.Span = 400;
    in.UnitsGain = 1000;
    in.UnitsOffset = 5;
    in.Figures = 3;
    r = ComputeXYLabels(in);
    EXPECT_EQ(r.Texts[0], "-7995.0"); // cut to 7 characters
    EXPECT_EQ(r.Texts[4], "5.000");
    EXPECT_TRUE(r.Shown[0]);
}

} // namespace
