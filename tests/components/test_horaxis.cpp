#include "support_components.h"

#include "components/horaxis.h"
#include "platform/menus.h"
#include "platform/support_controls.h"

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
    // A frequency axis's labels read as quantities.
    EXPECT_EQ(TimeLabelText(1500, afSampleTime, "Hz", 0, 0, -1, true), "1.50 kHz");
    EXPECT_EQ(TimeLabelText(0, afSampleTime, "Hz", 0, 0, -1, true), "0 Hz");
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

namespace {

// ------------------------------------------------------------ the control

class HorAxis : public test::ComponentFixture {
protected:
    THorizontalAxis* MakeAxis(int width) {
        auto* a = new THorizontalAxis(Host);
        a->SetParent(Host);
        a->SetBounds(0, 300, width, 14);
        Settle();
        return a;
    }
    static std::vector<std::string> Texts(THorizontalAxis* a, int count = AxisLabelCount) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i)
            out.push_back(a->Labels(i)->Caption());
        return out;
    }
    static std::vector<int> VisibleLabels(THorizontalAxis* a) {
        std::vector<int> out;
        for (int i = 0; i < AxisLabelCount; ++i)
            if (a->Labels(i)->Visible()) out.push_back(i);
        return out;
    }
    // Sets the time formula of the first example.
    static void TimeExample(THorizontalAxis* a) {
        a->SetSampleFrequency(1000);
        a->SetRecordLength(1000);
        a->SetPostSamples(500);
        a->SetHorGain(1);
        a->SetHorOffset(0);
        a->SetsUnit("s");
    }
};

TEST_F(HorAxis, ConstructionDefaults) {
    auto* a = new THorizontalAxis(Host);
    EXPECT_EQ(a->Width(), 100);
    EXPECT_EQ(a->Height(), 14);
    EXPECT_EQ(a->clAxisColor(), clLime);
    EXPECT_EQ(a->clBackColor(), clBlack);
    EXPECT_EQ(a->Color(), clBlack);
    EXPECT_EQ(a->Caption(), " ");
    EXPECT_EQ(a->LabelFormat(), afSampleTime);
    EXPECT_EQ(a->displayMode(), dmYt);
    EXPECT_EQ(a->atAxisType(), atLinear);
    EXPECT_EQ(a->StartTime(), 0);
    EXPECT_EQ(a->rLoFreq(), 10);
    EXPECT_EQ(a->rHiFreq(), 10000);
    EXPECT_EQ(a->sUnit(), "s");
    EXPECT_EQ(a->rSensitivity(), 8);
    EXPECT_EQ(a->rOffset(), 0);
    EXPECT_EQ(a->rDClevel(), 0);
    EXPECT_EQ(a->rGain(), 1);
    EXPECT_EQ(a->Invert(), itInvertOff);
    EXPECT_EQ(a->rUnitsOffset(), 0);
    EXPECT_EQ(a->rUnitsGain(), 1);
    EXPECT_EQ(a->NrSignificantFigures(), 2);
    EXPECT_EQ(a->nOffsetStep(), 100);
    EXPECT_EQ(a->nMouseSense(), 2);
    EXPECT_EQ(a->SampleFrequency(), 50000000);
    EXPECT_EQ(a->RecordLength(), 132000);
    EXPECT_EQ(a->PostSamples(), 12345);
    EXPECT_EQ(a->HorGain(), 1);
    EXPECT_EQ(a->HorOffset(), 10);
    // The templates are the widths of their texts in the label font.
    TFont f;
    f.SetName("Arial");
    f.SetSize(ScaledFontSizes[8]);
    EXPECT_EQ(a->TimeTemplateWidth(), AxisTextExtent(f, "-100.31MHz").cx);
    EXPECT_EQ(a->RealTimeTemplateWidth(), AxisTextExtent(f, "25 sep 1996 23:58:43.00").cx);
    EXPECT_EQ(a->XYTemplateWidth(), AxisTextExtent(f, "-0.2000").cx);
    EXPECT_GT(a->RealTimeTemplateWidth(), a->TimeTemplateWidth());
    EXPECT_GT(a->TimeTemplateWidth(), a->XYTemplateWidth());
    for (int i = 0; i < AxisLabelCount; ++i) {
        EXPECT_EQ(a->Labels(i)->Width(), a->TimeTemplateWidth()) << i;
        EXPECT_EQ(a->Labels(i)->Parent(), a);
        EXPECT_EQ(a->Labels(i)->Font()->Color(), clLime);
        EXPECT_EQ(a->Labels(i)->Color(), clBlack);
    }
    EXPECT_EQ(a->nLabelSpan, 100 - a->TimeTemplateWidth());
    EXPECT_EQ(a->Labels(10)->Left(), 100 - a->TimeTemplateWidth());
    EXPECT_EQ(THorizontalAxis::HiddenProperty("TabStop"), "nvt");
    EXPECT_EQ(THorizontalAxis::HiddenProperty("Font"), "");
    EXPECT_EQ(THorizontalAxis::HiddenPanelProperties().size(), 17u);
    EXPECT_THROW(a->Labels(11), ERangeError);
}

TEST_F(HorAxis, TimeLabelsOfTheExamples) {
    auto* a = MakeAxis(700);
    TimeExample(a);
    auto t = Texts(a);
    EXPECT_EQ(t[0], "-500.00ms");
    EXPECT_EQ(t[1], "-400.00ms");
    EXPECT_EQ(t[5], "0s");
    EXPECT_EQ(t[10], "500.00ms");
    a->SetHorGain(2);
    a->SetHorOffset(100);
    t = Texts(a);
    EXPECT_EQ(t[0], "-400.00ms");
    EXPECT_EQ(t[10], "100.00ms");
    // Labels at the tenths of the span, label 10 flush right.
    const int w = a->TimeTemplateWidth();
    EXPECT_EQ(a->nLabelSpan, 700 - w);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a->Labels(i)->Left(), static_cast<int>(std::nearbyint(i * (700.0 - w) / 10)));
    EXPECT_EQ(a->Labels(10)->Left(), 700 - a->Labels(10)->Width());

    // The unit keeps two characters; the real-time format hides it and shows
    // dates after the trigger, "0" before it.
    a->SetsUnit("abc");
    EXPECT_EQ(a->sUnit(), "ab");
    EXPECT_EQ(a->Labels(10)->Caption(), "100.00mab");
    a->SetsUnit("\xC2\xB5V"); // a two-byte character counts once
    EXPECT_EQ(a->sUnit(), "\xC2\xB5V");
    a->DateTimeStyle = 0x0800;
    a->SetStartTime(EncodeDate(2004, 3, 9));
    a->SetLabelFormat(afRealTime);
    EXPECT_EQ(a->sUnit(), "");
    EXPECT_EQ(a->Labels(0)->Caption(), "0");
    EXPECT_EQ(a->Labels(10)->Caption(),
              FormatDateTimeStyled(0x0800, EncodeDate(2004, 3, 9) + 0.1 / 86400));
    EXPECT_EQ(a->Labels(3)->Width(), a->RealTimeTemplateWidth());
}

// An 18-hour record (65520 samples a second apart): a time axis reads its
// labels from an hour on in hours, minutes and seconds, whole seconds while
// the labels lie seconds apart and tenths when zoomed in to tenths; an axis
// that is not a time axis keeps its prefixes.
TEST_F(HorAxis, LongTimesReadInHoursMinutesAndSeconds) {
    auto* a = MakeAxis(1000);
    a->bHoursMinutes = true;
    a->SetSampleFrequency(1);
    a->SetRecordLength(65520);
    a->SetPostSamples(65520);
    a->SetHorGain(1);
    a->SetHorOffset(0);
    a->SetsUnit("s");
    auto t = Texts(a);
    EXPECT_EQ(t[0], "0s");
    EXPECT_EQ(t[1], "1h 49m 12s");
    EXPECT_EQ(t[10], "18h 12m 00s");
    // Each shown label holds its whole text inside the axis, and the span
    // (the graph's width) stays the template's.
    auto whole = [&] {
        for (int i = 0; i < AxisLabelCount; ++i) {
            THorAxisLabel* l = a->Labels(i);
            if (!l->Visible()) continue;
            EXPECT_GE(l->Width(), AxisTextExtent(*l->Font(), l->Caption()).cx) << i;
            EXPECT_GE(l->Left(), 0) << i;
            EXPECT_LE(l->Left() + l->Width(), a->Width()) << i;
        }
        EXPECT_EQ(a->nLabelSpan, a->Width() - a->TimeTemplateWidth());
    };
    whole();
    a->SetBounds(0, 300, 500, 14);
    Settle();
    whole();
    EXPECT_FALSE(a->Labels(1)->Visible()); // thinned to fit
    a->SetBounds(0, 300, 1000, 14);
    Settle();
    // Zoomed in on the first hour's end: labels 0.5 s apart.
    a->SetHorGain(65520 / 5.0L);
    a->SetHorOffset(3598);
    t = Texts(a);
    EXPECT_EQ(t[0], "59m 58.0s") << "one style along the axis";
    EXPECT_EQ(t[4], "1h 00m 00.0s");
    EXPECT_EQ(t[5], "1h 00m 00.5s");
    // A record of 1000 samples 10 s apart reaches past an hour: every
    // label reads in that style, none with a prefix.
    a->SetSampleFrequency(0.1L);
    a->SetRecordLength(1000);
    a->SetPostSamples(1000);
    a->SetHorGain(1);
    a->SetHorOffset(0);
    t = Texts(a);
    EXPECT_EQ(t[0], "0s");
    EXPECT_EQ(t[1], "16m 40s");
    EXPECT_EQ(t[2], "33m 20s");
    EXPECT_EQ(t[4], "1h 06m 40s");
    EXPECT_EQ(t[10], "2h 46m 40s");
    // Zoomed in below the hour, the prefixes are back.
    a->SetHorGain(10);
    EXPECT_EQ(Texts(a)[10], "1.00ks");
    a->SetSampleFrequency(1);
    a->SetRecordLength(65520);
    a->SetPostSamples(65520);
    a->bHoursMinutes = false;
    a->SetHorGain(1);
    a->SetHorOffset(0);
    EXPECT_EQ(Texts(a)[10], "65.52ks");
}

TEST_F(HorAxis, ThinningFollowsTheWidth) {
    auto* a = MakeAxis(700);
    const int w = a->TimeTemplateWidth();
    a->SetWidth(11 * w + 10);
    EXPECT_EQ(VisibleLabels(a).size(), 11u);
    a->SetWidth(11 * w + 9);
    EXPECT_EQ(VisibleLabels(a), (std::vector<int>{0, 2, 4, 6, 8, 10}));
    a->SetWidth(6 * w + 5);
    EXPECT_EQ(VisibleLabels(a), (std::vector<int>{0, 2, 4, 6, 8, 10}));
    a->SetWidth(std::max(6 * w + 4, 100));
    EXPECT_EQ(VisibleLabels(a), (std::vector<int>{0, 5, 10}));
    // Sizes: below the minimum raised through SetBounds, refused by the setters.
    a->SetWidth(99);
    a->SetHeight(13);
    EXPECT_EQ(a->Height(), 14);
    EXPECT_GE(a->Width(), 100);
    a->SetBounds(0, 300, 20, 5);
    EXPECT_EQ(a->Width(), 100);
    EXPECT_EQ(a->Height(), 14);
    EXPECT_EQ(a->nLabelSpan, 100 - w);
}

TEST_F(HorAxis, LogarithmicAxisLabelsChosenLines) {
    auto* a = MakeAxis(640);
    a->SetatAxisType(atLogarithmic);
    a->SetrLoFreq(10);
    a->SetrHiFreq(10000);
    auto t = Texts(a);
    EXPECT_EQ(t[0], "10.00");
    EXPECT_EQ(t[1], "30.00");
    EXPECT_EQ(t[2], "100.00");
    EXPECT_EQ(t[3], "300.00");
    EXPECT_EQ(t[4], "1.00k");
    EXPECT_EQ(t[5], "3.00k");
    for (int i = 6; i <= 9; ++i) {
        EXPECT_EQ(t[static_cast<size_t>(i)], "") << i;
        EXPECT_FALSE(a->Labels(i)->Visible()) << i;
        EXPECT_EQ(a->Labels(i)->Left(), 0);
    }
    EXPECT_EQ(t[10], "10.00k");
    EXPECT_EQ(VisibleLabels(a), (std::vector<int>{0, 1, 2, 3, 4, 5, 10}));
    // Each label centred on its grid line. Without a graph placed under it
    // the axis takes a graph of the label span centred on it, whose scale
    // runs over its width - 2 as the graph's grid does.
    const auto centre = [&](int i) { return a->Labels(i)->Left() + a->Labels(i)->Width() / 2; };
    EXPECT_EQ(a->nLabelSpan, 640 - a->TimeTemplateWidth());
    int origin = (640 - a->nLabelSpan) / 2;
    TLogGridPositions pos;
    LogGridPositions(static_cast<uint16_t>(a->nLabelSpan - 2), pos, 10, 10000);
    EXPECT_EQ(centre(1), origin + pos[3]);  // 30 Hz
    EXPECT_EQ(centre(4), origin + pos[19]); // 1 kHz
    EXPECT_EQ(centre(0), origin);
    EXPECT_EQ(centre(10), origin + a->nLabelSpan - 2);
    // Where the composite display put the graph.
    a->SetGraphPlace(50, 500);
    origin = 50;
    LogGridPositions(498, pos, 10, 10000);
    EXPECT_EQ(centre(1), origin + pos[3]);
    EXPECT_EQ(centre(4), origin + pos[19]);
    EXPECT_EQ(centre(0), origin);
    EXPECT_EQ(centre(10), origin + 498);
    // An end label wider than the room beside the graph stays inside the axis.
    a->SetGraphPlace(0, 640);
    EXPECT_EQ(a->Labels(0)->Left(), 0);
    EXPECT_EQ(a->Labels(10)->Left(), 640 - a->Labels(10)->Width());
    // Auto-sized: each label as wide as its text.
    EXPECT_EQ(a->Labels(4)->Width(), AxisTextExtent(*a->Labels(4)->Font(), "1.00k").cx);

    // Narrow: a label touching its left neighbour is hidden.
    a->SetGraphPlace(0, 0);
    a->SetWidth(160);
    std::vector<int> shown = VisibleLabels(a);
    EXPECT_LT(shown.size(), 7u);
    for (size_t k = 1; k < shown.size(); ++k) {
        THorAxisLabel* prev = a->Labels(shown[k - 1]);
        EXPECT_LT(prev->Left() + prev->Width() + 1, a->Labels(shown[k])->Left() + (shown[k] == 10))
            << shown[k];
    }
    // Back to linear: template widths again.
    a->SetatAxisType(atLinear);
    EXPECT_EQ(a->Labels(4)->Width(), a->TimeTemplateWidth());
}

TEST_F(HorAxis, XYLabelsAndTheirEnds) {
    auto* a = MakeAxis(500);
    a->SetdisplayMode(dmXY);
    const int w = a->XYTemplateWidth();
    EXPECT_EQ(a->nLabelSpan, 500 - w);
    auto t = Texts(a, 9);
    EXPECT_EQ(t, (std::vector<std::string>{"-8.00", "-6.00", "-4.00", "-2.00", "0.00", "2.00",
                                           "4.00", "6.00", "8.00"}));
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(a->XYLabelValue(i), (i - 4) * 2.0);
    EXPECT_EQ(VisibleLabels(a), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(a->LeftEndLabel(), 0);
    EXPECT_EQ(a->RightEndLabel(), 8);
    EXPECT_EQ(a->Labels(0)->Left(), 0);
    EXPECT_EQ(a->Labels(8)->Left(), a->nLabelSpan);
    // End labels with inverted colours, the others plain.
    EXPECT_EQ(a->Labels(0)->Color(), clLime);
    EXPECT_EQ(a->Labels(0)->Font()->Color(), clBlack);
    EXPECT_EQ(a->Labels(4)->Color(), clBlack);
    EXPECT_EQ(a->Labels(4)->Font()->Color(), clLime);
    EXPECT_EQ(a->Labels(4)->Width(), w);
    EXPECT_EQ(a->Labels(4)->Left(), static_cast<int>(std::nearbyint(4 * a->nLabelSpan / 8.0)));

    // Gain limits; the offset range follows the gain.
    a->SetrGain(5);
    EXPECT_EQ(a->rGain(), 4);
    a->SetrGain(0.1);
    EXPECT_EQ(a->rGain(), 0.25L);
    a->SetrGain(2);
    EXPECT_EQ(a->LargestOffset(), 16);
    a->SetrOffset(100);
    EXPECT_EQ(a->rOffset(), 16);
    a->SetrOffset(-100);
    EXPECT_EQ(a->rOffset(), -16);
    a->SetrOffset(0);
    // Zoomed in: step 1, labels -4 .. 4, all inside the range.
    EXPECT_EQ(a->Labels(0)->Caption(), "-8.00"); // the left end shows the range end
    EXPECT_EQ(a->Labels(1)->Caption(), "-3.00");
    // Units and figures relabel.
    a->SetrGain(1);
    a->SetNrSignificantFigures(1);
    EXPECT_EQ(a->Labels(2)->Caption(), "-4.0");
    a->SetrUnitsGain(0);
    EXPECT_EQ(a->rUnitsGain(), 0.0001L);
    a->SetrUnitsGain(-5e10);
    EXPECT_EQ(a->rUnitsGain(), -1e9L);
    a->SetrUnitsOffset(2e9);
    EXPECT_EQ(a->rUnitsOffset(), 1e9L);
    a->SetnOffsetStep(0);
    EXPECT_EQ(a->nOffsetStep(), 1);
    a->SetnOffsetStep(5000);
    EXPECT_EQ(a->nOffsetStep(), 1000);
    EXPECT_EQ(a->OffsetStep(), 8.0L / 1000);
    a->SetnMouseSense(0);
    EXPECT_EQ(a->nMouseSense(), 1);
    a->SetnMouseSense(101);
    EXPECT_EQ(a->nMouseSense(), 100);

    // Back to Yt: time labels again (thinned to the even ones at this
    // width), auto-sized.
    a->SetdisplayMode(dmYt);
    EXPECT_EQ(VisibleLabels(a), (std::vector<int>{0, 2, 4, 6, 8, 10}));
    EXPECT_EQ(a->Labels(10)->Caption(), TimeLabelText(TimeLabelValue(10, 132000, 12345, 1, 10, 5e7),
                                                      afSampleTime, "s", 0, 0));
    EXPECT_TRUE(a->Labels(3)->AutoSize());
}

TEST_F(HorAxis, ChangeProtocol) {
    auto* a = MakeAxis(400);
    int changes = 0;
    a->OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, a);
        ++changes;
    };
    a->SetrSensitivity(4);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(a->OffsetStep(), 0.04L);
    a->SetrSensitivity(4); // unchanged
    EXPECT_EQ(changes, 1);
    a->DisableOnChange();
    a->SetrDClevel(1);
    a->SetInvert(itInvertOn);
    a->SetrGain(2);
    a->SetrOffset(1);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(a->ChangePending());
    a->EnableOnChange(); // one notice for the whole batch
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(a->ChangePending());
    a->EnableOnChange();
    EXPECT_EQ(changes, 2);
    // Relabelling setters do not notify.
    a->SetSampleFrequency(1e6);
    a->SetrUnitsGain(2);
    a->SetLabelFormat(afRealTime);
    a->SetdisplayMode(dmXY);
    a->SetclAxisColor(clYellow);
    EXPECT_EQ(changes, 2);
    // An axis colour equal to the background (or the current one) is refused.
    a->SetclAxisColor(clBlack);
    EXPECT_EQ(a->clAxisColor(), clYellow);
    a->SetclBackColor(clYellow);
    EXPECT_EQ(a->clBackColor(), clYellow);
    a->SetclAxisColor(clYellow);
    EXPECT_EQ(a->clAxisColor(), clYellow);
}

TEST_F(HorAxis, TheLabelsArePaintedOnTheAxis) {
    auto* a = MakeAxis(400);
    TimeExample(a);
    Settle();
    // Each visible label fills its box with the background and shows text in
    // the axis colour.
    THorAxisLabel* l = a->Labels(5);
    TCanvas* c = a->Canvas();
    int ink = 0;
    for (int y = 0; y < l->Height(); ++y)
        for (int x = l->Left(); x < l->Left() + l->Width(); ++x)
            ink += c->Pixels(x, y) != clBlack;
    EXPECT_GT(ink, 0);
    a->SetclBackColor(clNavy);
    Settle();
    EXPECT_EQ(c->Pixels(l->Left(), 13), clNavy);
    // A paint of the linear time axis puts moved labels back.
    const int left = a->Labels(3)->Left();
    a->Labels(3)->SetLeft(0);
    a->Repaint();
    EXPECT_EQ(a->Labels(3)->Left(), left);
    Settle();
}

// ------------------------------------------------------------ pointer and wheel

class HorAxisInput : public HorAxis {
protected:
    void SetUp() override {
        HorAxis::SetUp();
        SavedClip = ScreenClipRect;
        ScreenClipRect = TRect();
        Axis = MakeAxis(420);
        Axis->SetdisplayMode(dmXY);
        Axis->OnStartAdjust = [this](TObject*) { Log.push_back("start"); };
        Axis->OnStopAdjust = [this](TObject*) { Log.push_back("stop"); };
        Axis->OnChange = [this](TObject*) { Log.push_back("change"); };
        Settle();
    }
    void TearDown() override {
        ScreenClipRect = SavedClip;
        Screen.SetCursor(crDefault);
        HorAxis::TearDown();
    }
    // Host coordinates of a point of the axis.
    TPoint At(int x, int y = 7) const {
        return Host->ScreenToClient(Axis->ClientToScreen(TPoint(x, y)));
    }
    void Press(int x) { test::MouseAt(Host, QEvent::MouseButtonPress, At(x)); }
    void Drag(int x) { test::MoveTo(Host, At(x), Qt::LeftButton); }
    void Hover(int x) { test::MoveTo(Host, At(x)); }
    void Release(int x) { test::MouseAt(Host, QEvent::MouseButtonRelease, At(x)); }
    int Centre(int label) const {
        return Axis->Labels(label)->Left() + Axis->Labels(label)->Width() / 2;
    }

    THorizontalAxis* Axis = nullptr;
    std::vector<std::string> Log;
    TRect SavedClip;
};

TEST_F(HorAxisInput, DraggingTheRightEndLabelStepsTheGain) {
    ASSERT_EQ(Axis->RightEndLabel(), 8);
    const int x = Centre(8);
    Press(x);
    EXPECT_EQ(Axis->DragKind(), 1);
    EXPECT_EQ(Screen.Cursor(), crNone); // hidden for the whole screen
    EXPECT_EQ(Log, (std::vector<std::string>{"start"}));
    Drag(x + 2); // not beyond nMouseSense
    EXPECT_EQ(Axis->rGain(), 1);
    Drag(x + 3);
    EXPECT_NEAR(static_cast<double>(Axis->rGain()), 1.01, 1e-12);
    Drag(x + 7);
    EXPECT_NEAR(static_cast<double>(Axis->rGain()), 1.02, 1e-12);
    Drag(x + 2); // back left: down again
    EXPECT_NEAR(static_cast<double>(Axis->rGain()), 1.01, 1e-12);
    Release(x + 2);
    EXPECT_EQ(Axis->DragKind(), 0);
    EXPECT_EQ(Screen.Cursor(), crDefault);
    EXPECT_EQ(Log, (std::vector<std::string>{"start", "change", "change", "change", "stop"}));
    // The pointer goes back onto the label that was dragged.
    THorAxisLabel* right = Axis->Labels(Axis->RightEndLabel());
    EXPECT_EQ(GetCursorPos(), Axis->ClientToScreen(TPoint(Centre(Axis->RightEndLabel()),
                                                          right->Top() + right->Height() / 2)));
}

TEST_F(HorAxisInput, TheLeftEndLabelTurnsTheOtherWayAndTheMiddleMovesTheOffset) {
    const int x = Centre(0);
    Press(x);
    EXPECT_EQ(Axis->DragKind(), 2);
    Drag(x + 5);
    EXPECT_NEAR(static_cast<double>(Axis->rGain()), 0.99, 1e-12);
    Release(x + 5);

    Axis->SetrGain(2); // the offset range grows to +-16
    const int middle =
        (Axis->Labels(Axis->LeftEndLabel())->Left() + Axis->Labels(Axis->RightEndLabel())->Left()) /
        2;
    const int grab = middle + 40;
    Press(grab);
    EXPECT_EQ(Axis->DragKind(), 3);
    Drag(grab - 10);
    Drag(grab - 20);
    EXPECT_NEAR(static_cast<double>(Axis->rOffset()), -0.16, 1e-12);
    Release(grab - 20);
    // Back to the same grab point between the end labels.
    const int nowMiddle =
        (Axis->Labels(Axis->LeftEndLabel())->Left() + Axis->Labels(Axis->RightEndLabel())->Left()) /
        2;
    EXPECT_EQ(GetCursorPos().X, Axis->ClientToScreen(TPoint(nowMiddle + 40, 0)).X);
}

TEST_F(HorAxisInput, PressesOutsideTheEndLabelsOnlyAdjust) {
    Axis->SetrGain(0.5); // end labels 1 and 7, with room outside them
    ASSERT_EQ(Axis->LeftEndLabel(), 1);
    ASSERT_EQ(Axis->RightEndLabel(), 7);
    const int outside = Axis->Labels(7)->Left() + Axis->Labels(7)->Width() + 5;
    Log.clear();
    Press(outside);
    EXPECT_EQ(Axis->DragKind(), 0);
    EXPECT_EQ(Screen.Cursor(), crDefault);
    Drag(outside - 30);
    Release(outside - 30);
    EXPECT_EQ(Log, (std::vector<std::string>{"start", "stop"}));
    // Cursor shapes while hovering.
    Hover(Centre(7));
    EXPECT_EQ(Axis->Cursor(), crHSplit);
    Hover(Centre(1));
    EXPECT_EQ(Axis->Cursor(), crHSplit);
    Hover(Centre(4));
    EXPECT_EQ(Axis->Cursor(), crSizeWE);
    Axis->SetHint("gain");
    Hover(outside);
    EXPECT_EQ(Axis->Cursor(), crArrow);
    EXPECT_EQ(Axis->Hint(), "");
    // In Yt mode a press starts nothing.
    Axis->SetdisplayMode(dmYt);
    Log.clear();
    Press(50);
    Release(50);
    EXPECT_TRUE(Log.empty());
}

TEST_F(HorAxisInput, ThePopupMenuIsDetachedWhileTheLeftButtonIsDown) {
    auto* menu = new TPopupMenu(Host);
    Axis->SetPopupMenu(menu);
    Press(Centre(4));
    EXPECT_EQ(Axis->PopupMenu(), nullptr);
    Release(Centre(4));
    EXPECT_EQ(Axis->PopupMenu(), menu);
    // Freed while detached: not attached again.
    Press(Centre(4));
    menu->Free();
    Release(Centre(4));
    EXPECT_EQ(Axis->PopupMenu(), nullptr);
    // In Yt mode it stays.
    auto* other = new TPopupMenu(Host);
    Axis->SetPopupMenu(other);
    Axis->SetdisplayMode(dmYt);
    Press(Centre(4));
    EXPECT_EQ(Axis->PopupMenu(), other);
    Release(Centre(4));
}

TEST_F(HorAxisInput, ThePointerIsKeptInsideTheClipRectangle) {
    ScreenClipRect = Rect(0, 0, 1280, 1024);
    const int x = Centre(8);
    Press(x);
    SetCursorPos(0, 500); // at the left edge
    Drag(x);
    EXPECT_EQ(GetCursorPos(), TPoint(3, 500));
    // The reference moved right by 2: a move to x + 4 is not yet a step.
    Drag(x + 4);
    EXPECT_EQ(Axis->rGain(), 1);
    Drag(x + 5);
    EXPECT_NEAR(static_cast<double>(Axis->rGain()), 1.01, 1e-12);
    SetCursorPos(1279, 500); // at the right edge - 1
    Drag(x + 5);
    EXPECT_EQ(GetCursorPos(), TPoint(1277, 500));
    Release(x + 5);
}

TEST_F(HorAxisInput, WheelStepsOffsetOrGainInEveryMode) {
    auto wheel = [&](int delta, TShiftState shift = {}) {
        return Axis->Perform(CM_MOUSEWHEEL,
                             MAKEWPARAM(shift.Bits(), static_cast<uint16_t>(int16_t(delta))), 0);
    };
    EXPECT_EQ(wheel(120), 1);
    EXPECT_NEAR(static_cast<double>(Axis->rOffset()), 0.08, 1e-12);
    EXPECT_EQ(wheel(-120), 1);
    EXPECT_EQ(Axis->rOffset(), 0);
    EXPECT_EQ(wheel(2), 1); // not above nMouseSense: answered, nothing done
    EXPECT_EQ(Axis->rOffset(), 0);
    Axis->SetdisplayMode(dmYt);
    Axis->SetnOffsetStep(4);
    EXPECT_EQ(wheel(120, ssCtrl), 1);
    EXPECT_EQ(Axis->rGain(), 1.25L);
    EXPECT_EQ(wheel(-120, ssCtrl), 1);
    EXPECT_EQ(Axis->rGain(), 1);
}

TEST_F(HorAxisInput, FocusFollowsThePointerAndArrowsAreWanted) {
    EXPECT_NE(Axis->Perform(WM_GETDLGCODE) & DLGC_WANTARROWS, 0);
    // On a panel, as in the composite display: the panel gets the focus back.
    auto* panel = new test::TTestPanel(Host, "display");
    panel->SetBounds(0, 250, 600, 100);
    Axis->SetParent(panel);
    Axis->SetBounds(0, 50, 420, 14);
    Settle();
    Host->SetActive(true);
    ASSERT_TRUE(Host->Active());
    Hover(Axis->Width() / 2 + 3); // between labels or on one: both count
    EXPECT_TRUE(Axis->Focused());
    // A routed wheel turn reaches the focused axis.
    QWidget* w = Host->Widget();
    test::SendWheel(w, QPoint(At(30).X, At(30).Y), QPoint(0, 120));
    EXPECT_NEAR(static_cast<double>(Axis->rOffset()), 0.08, 1e-12);
    test::MoveTo(Host, TPoint(10, 10)); // off the axis
    EXPECT_FALSE(Axis->Focused());
    EXPECT_TRUE(panel->Focused());
}

} // namespace
