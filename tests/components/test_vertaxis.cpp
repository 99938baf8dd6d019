/*
 * Tests the vertical axis in two layers, first the label arithmetic and then the control that
 * shows its results. The arithmetic tests fill a TVertAxisScale, pass it to ComputeVertAxisLabels
 * and check the values, texts, tags, tops and handles that come back for labels 4 at the top to -4
 * at the bottom. The control tests build a TVerticalAxis on the fixture's Host and follow property
 * changes through to captions, positions, colours and OnChange calls. The input tests send pointer
 * and wheel events and read the resulting gain and offset, the order of notifications, the cursor,
 * hint and focus.
 */
#include "support_components.h"

#include "components/vertaxis.h"
#include "platform/application.h"
#include "platform/menus.h"
#include "platform/support_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kardeno;

namespace {

// ------------------------------------------------------------ arithmetic

std::vector<std::string> TextsTopDown(const TVertAxisLabels& r) {
    std::vector<std::string> out;
    // Labels are indexed from 4 down to -4, so entry 0 of the result is label 4 and entry 8 is
    // label -4. Hidden labels are included, which lets a test see the text they still carry.
    for (int i = 4; i >= -4; --i)
        out.push_back(r.Texts[i]);
    return out;
}

// Gives label indices rather than texts. In a zoomed-out scale two labels can show the same text,
// and the index tells them apart.
std::vector<int> VisibleTopDown(const TVertAxisLabels& r) {
    std::vector<int> out;
    for (int i = 4; i >= -4; --i)
        if (r.Visible[i]) out.push_back(i);
    return out;
}

// The signal rows give plus and minus S * G, so 4 at gain 2 allows -8 to 8. In the spectrum rows
// the type starts to matter at gain 1: at gain 2 both types have the minimum -12, but the maximum
// is 4 for linear and 16 for logarithmic.
TEST(VertAxisArithmetic, OffsetLimitsOfEachScale) {
    struct Case {
        uint8_t Mode;
        TAxisType Type;
        Extended S, G, Min, Max;
    } cases[] = {
        {SignalAxisMode, atLin, 4, 1, -4, 4},     {SignalAxisMode, atLin, 4, 0.5, -4, 4},
        {SignalAxisMode, atLog, 4, 2, -8, 8},     // the type plays no part
        {SpectrumAxisMode, atLin, 4, 0.5, -2, 4}, // below gain 1 either type
        {SpectrumAxisMode, atLog, 4, 0.5, -2, 4}, {SpectrumAxisMode, atLin, 4, 2, -12, 4},
        {SpectrumAxisMode, atLog, 4, 2, -12, 16}, {SpectrumAxisMode, atLog, 4, 1, -4, 8},
    };
    for (const Case& c : cases) {
        const TOffsetLimits l = VertAxisOffsetLimits(c.Mode, c.Type, c.S, c.G);
        // The mode, type and gain are streamed as the failure message, because all rows share
        // these two checks and the line number alone would not tell which row failed.
        EXPECT_EQ(l.Min, c.Min) << int(c.Mode) << " " << int(c.Type) << " " << double(c.G);
        EXPECT_EQ(l.Max, c.Max) << int(c.Mode) << " " << int(c.Type) << " " << double(c.G);
    }
}

// Walks one scale through gain 1, 2 and 0.5 and then inversion, changing the same input in place.
// Each block therefore inherits the settings of the one before unless it sets them again.
TEST(VertAxisArithmetic, SignalLabelsInRangeHandlesAndRangeEnds) {
    TVertAxisScale in;
    in.DisplayHeight = 186;
    TVertAxisLabels r = ComputeVertAxisLabels(in);
    EXPECT_EQ(TextsTopDown(r), (std::vector<std::string>{"4.00", "3.00", "2.00", "1.00", "0.00",
                                                         "-1.00", "-2.00", "-3.00", "-4.00"}));
    for (int i = -4; i <= 4; ++i) {
        EXPECT_EQ(r.Tags[i], LabelInRange) << i;
        EXPECT_EQ(r.Tops[i], VertAxisLabelTop(186, i));
    }
    EXPECT_EQ(r.UpperHandle, 4);
    EXPECT_EQ(r.LowerHandle, -4);
    EXPECT_EQ(r.Tops[4], 0);
    EXPECT_EQ(r.Tops[0], 93);
    EXPECT_EQ(r.Tops[-4], 186);
    // A label's top is half the display height less an eighth of it per label: 93 - 23.25 = 69.75,
    // which rounds to 70.
    EXPECT_EQ(VertAxisLabelTop(186, 1), 70); // 69.75
    EXPECT_EQ(VertAxisLabelTop(100, 1), 38); // 37.5: halves go to the even side
    EXPECT_EQ(VertAxisLabelTop(100, 3), 12); // 12.5

    in.Gain = 2; // zoomed in: all inside the range
    r = ComputeVertAxisLabels(in);
    EXPECT_EQ(r.Texts[4], "2.00");
    EXPECT_EQ(r.Texts[-4], "-2.00");
    EXPECT_EQ(VisibleTopDown(r).size(), 9u);
    EXPECT_EQ(r.UpperHandle, 4);

    in.Gain = 0.5; // zoomed out: 8 .. -8, the range ends on the handles
    r = ComputeVertAxisLabels(in);
    for (int i = -4; i <= 4; ++i)
        EXPECT_EQ(r.Values[i], 2 * i);
    // The range 4 to -4 now falls on labels 2 and -2. Labels 3 and -3, the first ones outside it,
    // stay visible as handles; 4 and -4 lie further out and are hidden.
    EXPECT_EQ(VisibleTopDown(r), (std::vector<int>{3, 2, 1, 0, -1, -2, -3}));
    EXPECT_EQ(r.Tags[4], LabelHidden);
    EXPECT_EQ(r.Tags[-4], LabelHidden);
    EXPECT_EQ(r.Tags[2], LabelInRange);
    EXPECT_EQ(r.UpperHandle, 3);
    EXPECT_EQ(r.LowerHandle, -3);
    // The handle's value is 6, but its text is held at the range end and it is drawn at the row of
    // label 2, where 4 belongs on the scale.
    EXPECT_EQ(r.Texts[3], "4.00");
    EXPECT_EQ(r.Texts[-3], "-4.00");
    EXPECT_EQ(r.Tops[3], 46); // round(93 - 46.5)
    // The exact position is 93 + 46.5 = 139.5. Halves go to the even side, so this end rounds up
    // to 140 while the upper one, 46.5, rounds down to 46.
    EXPECT_EQ(r.Tops[-3], 140);

    in.Gain = 1;
    in.InvertFactor = -1;
    r = ComputeVertAxisLabels(in);
    EXPECT_EQ(r.Texts[4], "-4.00");
    EXPECT_EQ(r.Texts[-4], "4.00");
    EXPECT_EQ(r.UpperHandle, 4);

    // Inverted and zoomed out: the upper handle shows the bottom of the range.
    in.Gain = 0.5;
    r = ComputeVertAxisLabels(in);
    EXPECT_EQ(r.Texts[3], "-4.00");
    EXPECT_EQ(r.Tops[3], 46);
    EXPECT_EQ(r.Texts[-3], "4.00");
}

TEST(VertAxisArithmetic, SignalLabelsShiftedAndInUnits) {
    TVertAxisScale in;
    in.DisplayHeight = 186;
    in.Offset = 2; // the centre shows -2, the bottom of the range lies at label -2
    TVertAxisLabels r = ComputeVertAxisLabels(in);
    EXPECT_EQ(r.Centre, -2);
    // With the centre at -2 and a step of 1, label -3 would be -5. That is below the range, so it
    // becomes the lower handle and reads -4.00, the same as label -2. Label -4 keeps its computed
    // text -6.00 although it is hidden.
    EXPECT_EQ(TextsTopDown(r), (std::vector<std::string>{"2.00", "1.00", "0.00", "-1.00", "-2.00",
                                                         "-3.00", "-4.00", "-4.00", "-6.00"}));
    EXPECT_EQ(VisibleTopDown(r), (std::vector<int>{4, 3, 2, 1, 0, -1, -2, -3}));
    EXPECT_EQ(r.LowerHandle, -3);
    EXPECT_EQ(r.Tops[-3], VertAxisLabelTop(186, -2)); // -4 stands at label -2

    in = TVertAxisScale{};
    in.DisplayHeight = 186;
    in.UnitsGain = 2;
    in.UnitsOffset = 1;
    in.DCLevel = 0.5;
    in.Figures = 1;
    r = ComputeVertAxisLabels(in);
    // The units gain scales the sensitivity alone; the units offset and the DC level are added
    // unscaled: 4 * 2 + 1 + 0.5 = 9.5, and at the bottom -8 + 1.5 = -6.5.
    EXPECT_EQ(r.Top, 9.5L);
    EXPECT_EQ(r.Bottom, -6.5L);
    EXPECT_EQ(r.Texts[4], "9.5");
    EXPECT_EQ(r.Texts[-4], "-6.5");

    // A negative units gain turns the range over; every label stays in it.
    in = TVertAxisScale{};
    in.UnitsGain = -1;
    r = ComputeVertAxisLabels(in);
    EXPECT_EQ(r.Texts[4], "-4.00");
    for (int i = -4; i <= 4; ++i)
        EXPECT_EQ(r.Tags[i], LabelInRange) << i;

    // Texts longer than 7 characters are cut.
    in = TVertAxisScale{};
    in.DCLevel = 12345.678L;
    in.Sensitivity = 0; // every label shows the DC level
    r = ComputeVertAxisLabels(in);
    for (int i = -4; i <= 4; ++i) {
        // The cut drops characters without rounding: 12345.678 with two figures is 12345.68, and
        // its first seven characters are 12345.6.
        EXPECT_EQ(r.Texts[i], "12345.6") << i;
        EXPECT_EQ(r.Tags[i], LabelInRange) << i;
    }
    EXPECT_EQ(r.UpperHandle, 4);
    // A zero sensitivity gives a zero step in signal mode, so all nine labels coincide on the
    // range and none of them is hidden.
    EXPECT_EQ(r.Step, 0);
}

TEST(VertAxisArithmetic, SpectrumLabelsLinearAndInDecibels) {
    TVertAxisScale in;
    in.AxisMode = SpectrumAxisMode;
    in.DisplayHeight = 186;
    TVertAxisLabels r = ComputeVertAxisLabels(in);
    // The linear spectrum scale starts at zero instead of being centred on it: sensitivity 4 at
    // gain 1 spans 0 to 8.
    EXPECT_EQ(r.Top, 8);
    EXPECT_EQ(r.Bottom, 0);
    EXPECT_EQ(TextsTopDown(r), (std::vector<std::string>{"8.00", "7.00", "6.00", "5.00", "4.00",
                                                         "3.00", "2.00", "1.00", "0.00"}));
    in.Offset = 2; // the bottom of the range at label -2
    r = ComputeVertAxisLabels(in);
    EXPECT_EQ(r.Texts[4], "6.00");
    // Label -2 is 0, the bottom of the range, and label -3 would be -1. It becomes the lower
    // handle, reads 0.00 and is drawn at the row of label -2.
    EXPECT_EQ(VisibleTopDown(r), (std::vector<int>{4, 3, 2, 1, 0, -1, -2, -3}));
    EXPECT_EQ(r.LowerHandle, -3);
    EXPECT_EQ(r.Texts[-3], "0.00");
    EXPECT_EQ(r.Tops[-3], VertAxisLabelTop(186, -2));
    in.Offset = 0;
    in.Gain = 2;
    r = ComputeVertAxisLabels(in);
    // Zooming keeps the bottom label at 0 and halves the span, so the top label falls from 8 to 4.
    EXPECT_EQ(r.Texts[4], "4.00");
    EXPECT_EQ(r.Texts[-4], "0.00");

    // Decibels: 40 dB above the range value down to 180 dB below that.
    in = TVertAxisScale{};
    in.AxisMode = SpectrumAxisMode;
    in.AxisType = atLog;
    in.Sensitivity = 1;
    in.DisplayHeight = 186;
    r = ComputeVertAxisLabels(in);
    EXPECT_EQ(r.Top, 40);
    EXPECT_EQ(r.Bottom, -140);
    EXPECT_EQ(r.Texts[4], "40.00");
    EXPECT_EQ(r.Texts[-4], "-40.00");
    in.Gain = 2;
    r = ComputeVertAxisLabels(in);
    // The step halves from 10 to 5 dB. Label -4 stays at -40, so label 4 drops from 40 to -40 + 8
    // * 5 = 0.
    EXPECT_EQ(r.Step, 5);
    EXPECT_EQ(r.Texts[4], "0.00");
    EXPECT_EQ(r.Texts[-4], "-40.00");
    // An align offset rounds the top to 5 dB and shifts the scale.
    in.Gain = 1;
    in.UnitsOffset = 2;
    in.AlignOffset = 3;
    r = ComputeVertAxisLabels(in);
    EXPECT_EQ(r.Top, 40);
    EXPECT_EQ(r.Bottom, -140);
    EXPECT_EQ(r.Centre, -118);
    EXPECT_EQ(r.LowerHandle, -3);
    EXPECT_EQ(r.Texts[-3], "-140.00");
    // From the centre -118 in steps of 10, label -3 would be -148, below the bottom of -140. The
    // handle is drawn where -140 lies: (-140 + 118) / 10 = -2.2 labels from the centre.
    EXPECT_EQ(r.Tops[-3], VertAxisLabelTop(186, -2.2L));

    // No sensitivity: the start values, only label 0 lies in [0, 0].
    in = TVertAxisScale{};
    in.AxisMode = SpectrumAxisMode;
    in.Sensitivity = 0;
    in.DisplayHeight = 186;
    r = ComputeVertAxisLabels(in);
    EXPECT_EQ(r.Centre, 0);
    EXPECT_EQ(r.Step, 1);
    // With step 1, labels 1 and -1 are the first outside the empty range, so they become handles.
    // Both read 0.00 and fall on the centre row at 93, on top of label 0.
    EXPECT_EQ(VisibleTopDown(r), (std::vector<int>{1, 0, -1}));
    EXPECT_EQ(r.Texts[1], "0.00");
    EXPECT_EQ(r.Tops[1], 93);
    EXPECT_EQ(r.Tops[-1], 93);
}

// ------------------------------------------------------------ the control

class VertAxis : public test::ComponentFixture {
protected:
    // An axis on the host, set up as its owner does.
    TVerticalAxis* MakeAxis(int height = 200) {
        auto* a = new TVerticalAxis(Host);
        a->SetParent(Host);
        a->SetBounds(100, 20, 45, height);
        // Label texts stay empty while the creating mark is set, so it must be cleared before the
        // layout below for the axis to come up labelled.
        a->SetCreating(false);
        a->UpdateLayout();
        Settle();
        return a;
    }
    // Reads the captions top down like TextsTopDown, so entry 0 is label 4 and entry 8 is label
    // -4.
    static std::vector<std::string> Texts(TVerticalAxis* a) {
        std::vector<std::string> out;
        for (int i = 4; i >= -4; --i)
            out.push_back(a->Labels(i)->Caption());
        return out;
    }
};

TEST_F(VertAxis, ConstructionDefaultsAndTheBeingCreatedMark) {
    auto* a = new TVerticalAxis(Host);
    EXPECT_TRUE(a->Creating());
    EXPECT_EQ(a->Width(), 45);
    EXPECT_EQ(a->Height(), 200);
    EXPECT_EQ(a->clAxisColor(), clLime);
    EXPECT_EQ(a->clBackColor(), clBlack);
    EXPECT_EQ(a->Color(), clBlack);
    EXPECT_EQ(a->Kind(), taRightJustify);
    EXPECT_EQ(a->atAxisType(), atLin);
    EXPECT_EQ(a->AxisMode, SignalAxisMode);
    EXPECT_EQ(a->Caption(), " ");
    EXPECT_EQ(a->BevelOuter(), bvNone);
    EXPECT_EQ(a->Cursor(), crSizeNS);
    EXPECT_EQ(a->rSensitivity(), 4);
    EXPECT_EQ(a->rGain(), 1);
    EXPECT_EQ(a->rOffset(), 0);
    EXPECT_EQ(a->rDClevel(), 0);
    EXPECT_EQ(a->Invert(), itInvertOff);
    EXPECT_EQ(a->rUnitsOffset(), 0);
    EXPECT_EQ(a->rUnitsGain(), 1);
    EXPECT_EQ(a->rAlignOffset(), 0);
    EXPECT_EQ(a->NrSignificantFigures(), 2);
    EXPECT_EQ(a->nOffsetStep(), 100);
    EXPECT_EQ(a->nMouseSense(), 2);
    // The step is the sensitivity divided by nOffsetStep: 4 / 100 = 0.04.
    EXPECT_EQ(a->OffsetStep(), 0.04L);
    EXPECT_EQ(a->OffsetMax(), 4);
    EXPECT_EQ(a->OffsetMin(), -4);
    const int labelHeight = a->Labels(0)->Height();
    EXPECT_GT(labelHeight, 8);
    // The display height leaves out one label height. Label -4 has its top at that height, so its
    // lower edge meets the bottom of the axis at 200.
    EXPECT_EQ(a->nDisplayHeight(), 200 - labelHeight);
    TFont f;
    // The expected size goes through a TFont too and is read back from it, so any conversion made
    // by the size property applies to both sides of the comparison.
    f.SetSize(ScaledFontSizes[8]);
    for (int i = -4; i <= 4; ++i) {
        TVertAxisLabel* l = a->Labels(i);
        EXPECT_EQ(l->Parent(), a);
        EXPECT_EQ(l->Font()->Size(), f.Size());
        EXPECT_FALSE(l->Transparent());
        EXPECT_EQ(l->Height(), labelHeight);
        EXPECT_EQ(l->Left(), 1);
        // The label is 2 narrower than the axis and starts at 1, which leaves one pixel free on
        // each side.
        EXPECT_EQ(l->Width(), 43);
        EXPECT_EQ(l->Top(), VertAxisLabelTop(a->nDisplayHeight(), i));
        EXPECT_EQ(l->Alignment(), taRightJustify);
        // No label text while the mark is set, whatever is pushed.
        EXPECT_EQ(l->Caption(), "") << i;
    }
    // Valid label indices run from -4 to 4; one beyond throws instead of returning a null pointer.
    EXPECT_THROW(a->Labels(5), ERangeError);
    a->SetrSensitivity(8);
    a->SetrGain(2);
    EXPECT_EQ(a->Labels(4)->Caption(), "");
    EXPECT_EQ(a->OffsetMax(), 16); // the limits are computed all the same
    a->SetCreating(false);
    // A relabelling setter follows the cleared mark to bring out the texts. The top label is 8 / 2
    // + 1 = 5.
    a->SetrDClevel(1);
    EXPECT_EQ(Texts(a)[0], "5.00");
    EXPECT_EQ(TVerticalAxis::HiddenProperty("ParentCtl3D"), "nvt");
    EXPECT_EQ(TVerticalAxis::HiddenProperty("Font"), "");
    EXPECT_EQ(TVerticalAxis::HiddenPanelProperties().size(), 16u);
}

TEST_F(VertAxis, LabelsFollowGainOffsetAndInversion) {
    auto* a = MakeAxis();
    const int h = a->nDisplayHeight();
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"4.00", "3.00", "2.00", "1.00", "0.00", "-1.00",
                                                  "-2.00", "-3.00", "-4.00"}));
    for (int i = -4; i <= 4; ++i) {
        EXPECT_TRUE(a->Labels(i)->Visible());
        EXPECT_EQ(a->Labels(i)->Tag(), LabelInRange);
        EXPECT_EQ(a->LabelValues(i), i);
    }
    EXPECT_EQ(a->UpperHandle(), 4);
    EXPECT_EQ(a->LowerHandle(), -4);
    // Handles inverted, the others plain.
    EXPECT_EQ(a->Labels(4)->Color(), clLime);
    EXPECT_EQ(a->Labels(4)->Font()->Color(), clBlack);
    EXPECT_EQ(a->Labels(0)->Color(), clBlack);
    EXPECT_EQ(a->Labels(0)->Font()->Color(), clLime);

    a->SetrGain(2);
    EXPECT_EQ(Texts(a)[0], "2.00");
    EXPECT_EQ(Texts(a)[8], "-2.00");
    EXPECT_EQ(a->OffsetMax(), 8);
    EXPECT_EQ(a->OffsetMin(), -8);

    a->SetrGain(0.5);
    EXPECT_EQ(a->UpperHandle(), 3);
    EXPECT_EQ(a->LowerHandle(), -3);
    EXPECT_FALSE(a->Labels(4)->Visible());
    EXPECT_FALSE(a->Labels(-4)->Visible());
    EXPECT_EQ(a->Labels(4)->Tag(), LabelHidden);
    EXPECT_EQ(a->Labels(3)->Caption(), "4.00");
    // The handle stands two label rows above the centre, where the range ends, and not at its own
    // third row. Label 2 shares that row and text.
    EXPECT_EQ(a->Labels(3)->Top(), RoundTo<int>(h / 2.0L - h / 8.0L * 2));
    EXPECT_EQ(a->Labels(-3)->Caption(), "-4.00");
    EXPECT_EQ(a->Labels(-3)->Top(), RoundTo<int>(h / 2.0L + h / 8.0L * 2));
    EXPECT_EQ(a->Labels(2)->Caption(), "4.00");
    EXPECT_EQ(a->Labels(3)->Color(), clLime);

    // Back to gain 1: the former handles stand at their own rows again.
    a->SetrGain(1);
    EXPECT_EQ(a->Labels(3)->Top(), VertAxisLabelTop(h, 3));
    EXPECT_EQ(a->Labels(3)->Color(), clBlack);
    a->SetInvert(itInvertOn);
    EXPECT_EQ(Texts(a)[0], "-4.00");

    // A lower gain pulls the offset inside the new limits, silently.
    a->SetInvert(itInvertOff);
    a->SetrGain(2);
    // An offset of 7 is allowed here because gain 2 widens the limits to 8 either way. At gain 1
    // they shrink to 4, and the correction of the offset must not raise a second OnChange beside
    // the one for the gain.
    a->SetrOffset(7);
    int changes = 0;
    a->OnChange = [&](TObject*) { ++changes; };
    a->SetrGain(1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(a->rOffset(), 4);
    a->SetrOffset(-10);
    EXPECT_EQ(a->rOffset(), -4);

    // The spectrum axis.
    a->SetrOffset(0);
    // AxisMode is a plain field, so assigning it redraws nothing; the labels keep the old mode
    // until a setter relabels them.
    a->AxisMode = SpectrumAxisMode;
    a->SetrDClevel(3); // any relabelling takes the mode
    // The DC level of 3 does not appear here: the top label is 8.00, not 11.00.
    EXPECT_EQ(Texts(a)[0], "8.00");
    a->SetatAxisType(atLog);
    EXPECT_EQ(a->OffsetMax(), 8);
    EXPECT_EQ(a->OffsetMin(), -4);
}

TEST_F(VertAxis, PropertyLimits) {
    auto* a = MakeAxis();
    // MaxDisplayGain is shared by all axes in the process, so it is saved here and put back below.
    // EXPECT checks carry on after a failure, so a failed one does not skip the restore.
    const Extended savedMax = MaxDisplayGain;
    a->SetrGain(10);
    EXPECT_EQ(a->rGain(), 4);
    a->SetrGain(0.1);
    EXPECT_EQ(a->rGain(), 0.25L);
    MaxDisplayGain = 160; // a 14-bit instrument
    a->SetrGain(10);
    EXPECT_EQ(a->rGain(), 10);
    MaxDisplayGain = savedMax;

    // The magnitude of the units gain is held between 1e-4 and 1e9 and its sign is kept, so -1e-5
    // becomes -1e-4. Zero counts as positive.
    a->SetrUnitsGain(0);
    EXPECT_EQ(a->rUnitsGain(), 1e-4L);
    a->SetrUnitsGain(-1e-5L);
    EXPECT_EQ(a->rUnitsGain(), -1e-4L);
    a->SetrUnitsGain(5e10L);
    EXPECT_EQ(a->rUnitsGain(), 1e9L);
    a->SetrUnitsOffset(-2e9L);
    EXPECT_EQ(a->rUnitsOffset(), -1e9L);
    a->SetnOffsetStep(0);
    EXPECT_EQ(a->nOffsetStep(), 1);
    a->SetnOffsetStep(5000);
    EXPECT_EQ(a->nOffsetStep(), 1000);
    // The step is derived from the new divisor as it stands after limiting, 1000 and not 5000.
    EXPECT_EQ(a->OffsetStep(), 4.0L / 1000);
    a->SetnMouseSense(-3);
    EXPECT_EQ(a->nMouseSense(), 1);
    a->SetnMouseSense(500);
    EXPECT_EQ(a->nMouseSense(), 100);

    // Sizes: the setters refuse small ones, a resize raises them.
    a->SetHeight(49);
    EXPECT_EQ(a->Height(), 200);
    a->SetWidth(19);
    EXPECT_EQ(a->Width(), 45);
    a->SetHeight(300);
    EXPECT_EQ(a->nDisplayHeight(), 300 - a->Labels(0)->Height());
    EXPECT_EQ(a->Labels(-4)->Top(), a->nDisplayHeight());
    a->SetWidth(60);
    EXPECT_EQ(a->Labels(0)->Width(), 58);
    // SetBounds takes the other path: the axis is resized and then raised to the minimum, and the
    // labels must be laid out for the raised height.
    a->SetBounds(100, 20, 10, 30);
    EXPECT_EQ(a->Height(), 50);
    EXPECT_EQ(a->Width(), 20);
    EXPECT_EQ(a->nDisplayHeight(), 50 - a->Labels(0)->Height());
    EXPECT_EQ(a->Labels(-4)->Top(), a->nDisplayHeight());

    // Colours: the axis colour never equals the background.
    a->SetclAxisColor(clBlack);
    EXPECT_EQ(a->clAxisColor(), clLime);
    a->SetclAxisColor(clYellow);
    EXPECT_EQ(a->Labels(0)->Font()->Color(), clYellow);
    EXPECT_EQ(a->Labels(4)->Color(), clYellow);
    a->SetclBackColor(clNavy);
    EXPECT_EQ(a->Color(), clNavy);
    EXPECT_EQ(a->Labels(0)->Color(), clNavy);
    // Handles swap the two colours, so a new background shows up as their text colour while the
    // plain labels take it as their ground.
    EXPECT_EQ(a->Labels(4)->Font()->Color(), clNavy);
    a->SetKind(taLeftJustify);
    EXPECT_EQ(a->Labels(2)->Alignment(), taLeftJustify);
    a->SethGainAdjustHint("gain");
    EXPECT_EQ(a->Hint(), "gain");
    a->SethOffsetAdjustHint("offset");
    EXPECT_EQ(a->Hint(), "offset");
    // Figures relabel; a hidden axis only keeps its limits.
    a->SetrUnitsOffset(0);
    a->SetrUnitsGain(1);
    // The units are back at 1 and 0 by now. The limit checks above left them at 1e9 and -1e9,
    // which would make label 0 read something other than zero.
    a->SetNrSignificantFigures(3);
    EXPECT_EQ(a->Labels(0)->Caption(), "0.000");
    a->SetVisible(false);
    a->SetrDClevel(1);
    // The new DC level is stored while the axis is hidden, but the caption stays old until showing
    // the axis relabels it.
    EXPECT_EQ(a->Labels(0)->Caption(), "0.000");
    a->SetVisible(true);
    EXPECT_EQ(a->Labels(0)->Caption(), "1.000");
}

TEST_F(VertAxis, ChangeProtocol) {
    auto* a = new TVerticalAxis(Host);
    int changes = 0;
    a->OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, a);
        ++changes;
    };
    // Construction leaves a change pending: the first bracket reports it.
    a->DisableOnChange();
    a->EnableOnChange();
    EXPECT_EQ(changes, 1);
    // A second bracket with nothing changed in between stays silent: the first one used up the
    // pending change.
    a->DisableOnChange();
    a->EnableOnChange();
    EXPECT_EQ(changes, 1);
    a->SetCreating(false);
    a->DisableOnChange();
    // Three changes inside one bracket are merged into a single OnChange, sent when the bracket
    // closes.
    a->SetrSensitivity(8);
    a->SetrGain(2);
    a->SetrOffset(1);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(a->ChangePending());
    a->EnableOnChange();
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(a->ChangePending());
    // Outside a bracket each change notifies; units and looks never do.
    a->SetrDClevel(2);
    EXPECT_EQ(changes, 3);
    // Setting the value it already has is not a change and sends nothing.
    a->SetrDClevel(2);
    a->SetrUnitsGain(3);
    a->SetrUnitsOffset(1);
    a->SetNrSignificantFigures(1);
    a->SetrAlignOffset(1);
    a->SetclAxisColor(clRed);
    EXPECT_EQ(changes, 3);
    a->SetInvert(itInvertOn);
    EXPECT_EQ(changes, 4);
}

// ------------------------------------------------------------ pointer and wheel

class VertAxisInput : public VertAxis {
protected:
    void SetUp() override {
        VertAxis::SetUp();
        Axis = MakeAxis(300);
        Axis->OnStartAdjust = [this](TObject*) { Log.push_back("start"); };
        Axis->OnStopAdjust = [this](TObject*) { Log.push_back("stop"); };
        Axis->OnChange = [this](TObject*) { Log.push_back("change"); };
        // Lets out the change that construction leaves pending, so that the log cleared next holds
        // just what the test itself causes.
        Axis->EnableOnChange();
        Log.clear();
    }
    void TearDown() override {
        // The cursor belongs to the global Screen and a press on a handle hides it. Resetting it
        // keeps a test that stops in mid-drag from affecting the next one.
        Screen.SetCursor(crDefault);
        VertAxis::TearDown();
    }
    // Host coordinates of a point of the axis.
    TPoint At(int y, int x = 20) const {
        // Goes through screen coordinates because the events are sent to Host, not to the axis.
        // The default x of 20 lies on the labels.
        return Host->ScreenToClient(Axis->ClientToScreen(TPoint(x, y)));
    }
    void Press(int y) { test::MouseAt(Host, QEvent::MouseButtonPress, At(y)); }
    void Drag(int y) { test::MoveTo(Host, At(y), Qt::LeftButton); }
    void Hover(int y) { test::MoveTo(Host, At(y)); }
    void Release(int y) { test::MouseAt(Host, QEvent::MouseButtonRelease, At(y)); }
    // Reads the label's present position, so the result moves when a gain or offset change moves
    // the label. Tests that drag relative to a fixed point store it first.
    int Middle(int label) const {
        return Axis->Labels(label)->Top() + Axis->Labels(label)->Height() / 2;
    }

    TVerticalAxis* Axis = nullptr;
    std::vector<std::string> Log;
};

TEST_F(VertAxisInput, DraggingTheHandlesStepsTheGainBeyondTheMouseSense) {
    const int y = Middle(4);
    Press(y);
    EXPECT_EQ(Axis->DragKind(), 1);
    EXPECT_EQ(Screen.Cursor(), crNone);
    Drag(y - 2); // not beyond nMouseSense
    EXPECT_EQ(Axis->rGain(), 1);
    Drag(y - 3); // up: the gain grows
    EXPECT_NEAR(double(Axis->rGain()), 1.01, 1e-12);
    // Only 2 pixels from y - 3, where the last step was taken, so it is not beyond the mouse
    // sense. Distances count from the last step, not from the press.
    Drag(y - 5);
    EXPECT_NEAR(double(Axis->rGain()), 1.01, 1e-12);
    Drag(y + 1); // down again, 4 from the last step
    // A move gives one step of 0.01 however far it goes: 4 pixels down undo exactly one step.
    EXPECT_NEAR(double(Axis->rGain()), 1.00, 1e-12);
    Release(y + 1);
    EXPECT_EQ(Axis->DragKind(), 0);
    EXPECT_EQ(Screen.Cursor(), crDefault);
    EXPECT_EQ(Log, (std::vector<std::string>{"start", "change", "change", "stop"}));
    // Back on the middle of the handle, at the x of the press (a label passes
    // its own x on: 19 on the axis is 20 on the label's parent).
    EXPECT_EQ(GetCursorPos(), Axis->ClientToScreen(TPoint(19, Middle(Axis->UpperHandle()))));

    // The lower handle turns the other way.
    Press(Middle(-4));
    EXPECT_EQ(Axis->DragKind(), 2);
    // Down is away from the centre for this handle, as up is for the other, so both outward drags
    // raise the gain.
    Drag(Middle(-4) + 3);
    EXPECT_NEAR(double(Axis->rGain()), 1.01, 1e-12);
    Release(Middle(-4) + 3);
}

TEST_F(VertAxisInput, DraggingBetweenTheHandlesMovesTheOffset) {
    const int grab = Middle(1) + 3; // on label 1: labels pass their input on
    // The distance of the press from the midpoint between the handles. On release the pointer is
    // put back at this distance from the midpoint as it is then.
    const int grabOffset = grab - (Axis->Labels(4)->Top() + Axis->Labels(-4)->Top()) / 2;
    Press(grab);
    EXPECT_EQ(Axis->DragKind(), 3);
    Drag(grab - 3);
    Drag(grab - 6);
    // Two moves of 3 pixels, each beyond the mouse sense of 2, give two offset steps of 0.04.
    EXPECT_NEAR(double(Axis->rOffset()), 0.08, 1e-12);
    Drag(grab - 3);
    EXPECT_NEAR(double(Axis->rOffset()), 0.04, 1e-12);
    Release(grab - 3);
    // Worked out after the drag because the handles may have moved: with the offset at 0.04, label
    // -4 would be -4.04, so the lower handle is drawn slightly higher, where -4 lies.
    const int mid =
        (Axis->Labels(Axis->UpperHandle())->Top() + Axis->Labels(Axis->LowerHandle())->Top()) / 2;
    EXPECT_EQ(GetCursorPos(), Axis->ClientToScreen(TPoint(19, mid + grabOffset)));

    // The pointer is kept off the top edge of the screen while it moves.
    Press(grab);
    // Finds the axis y that falls on row 0 of the screen; the x merely completes the point for the
    // conversion.
    const TPoint edge = Axis->ScreenToClient(TPoint(Axis->ClientToScreen(TPoint(20, 0)).X, 0));
    Drag(edge.Y); // a big step up, then the pointer goes to y 3
    EXPECT_EQ(GetCursorPos().Y, 3);
    const Extended after = Axis->rOffset();
    Drag(edge.Y + 3); // last y moved 2 down with it: 1 pixel, no step
    EXPECT_EQ(Axis->rOffset(), after);
    Release(edge.Y + 3);
}

TEST_F(VertAxisInput, APressOutsideTheHandlesOnlyAdjusts) {
    auto* menu = new TPopupMenu(Host);
    Axis->SetPopupMenu(menu);
    Axis->SetrGain(0.5); // handles 3 and -3, room above and below
    Log.clear();
    const int above = Axis->Labels(3)->Top() - 5;
    // Without room above the handle the press would miss the axis and the checks below would say
    // nothing, so the test stops here.
    ASSERT_GT(above, 0);
    Press(above);
    EXPECT_EQ(Axis->DragKind(), 0);
    // The popup menu is detached for the time of the press and attached again on release.
    EXPECT_EQ(Axis->PopupMenu(), nullptr);
    EXPECT_EQ(Screen.Cursor(), crDefault);
    Drag(above + 20);
    Release(above + 20);
    // The start and stop events come even though nothing was grabbed; 20 pixels of movement add no
    // change between them.
    EXPECT_EQ(Log, (std::vector<std::string>{"start", "stop"}));
    EXPECT_EQ(Axis->PopupMenu(), menu);
    // A menu freed while it is held back is not attached again.
    Press(Middle(0));
    // The axis must notice that the menu it holds back is gone, or the release would attach a
    // dangling pointer.
    menu->Free();
    Release(Middle(0));
    EXPECT_EQ(Axis->PopupMenu(), nullptr);
    // A right press adjusts nothing.
    Log.clear();
    test::ClickAt(Host, At(Middle(0)), Qt::RightButton);
    EXPECT_TRUE(Log.empty());
}

TEST_F(VertAxisInput, HoverShowsHintsAndPointerShapes) {
    Axis->SethGainAdjustHint("gain");
    Axis->SethOffsetAdjustHint("offset");
    // Gain 0.5 moves the handles in to labels 3 and -3, which leaves free space outside them for
    // the last hover.
    Axis->SetrGain(0.5);
    Hover(Middle(3));
    EXPECT_EQ(Axis->Hint(), "gain");
    EXPECT_EQ(Axis->Cursor(), crVSplit);
    Hover(Middle(0));
    EXPECT_EQ(Axis->Hint(), "offset");
    EXPECT_EQ(Axis->Cursor(), crSizeNS);
    Hover(Middle(-3));
    EXPECT_EQ(Axis->Hint(), "gain");
    // Four pixels under the lower edge of the lower handle, where neither gain nor offset can be
    // dragged.
    Hover(Axis->Labels(-3)->Top() + Axis->Labels(-3)->Height() + 4);
    EXPECT_EQ(Axis->Hint(), "");
    EXPECT_EQ(Axis->Cursor(), crArrow);
    // The window's hint line follows the hovered axis.
    Hover(Middle(0));
    EXPECT_EQ(Application.Hint(), "offset");
}

TEST_F(VertAxisInput, TheWheelStepsOffsetOrWithShiftTheGain) {
    // Packs the message as the control expects it: shift state in the low word, delta in the high
    // word. The cast to uint16_t keeps the bit pattern of a negative delta, so -120 travels as
    // 65416. A result of 1 means the message was taken.
    auto wheel = [&](int delta, TShiftState shift = {}) {
        return Axis->Perform(CM_MOUSEWHEEL,
                             MAKEWPARAM(shift.Bits(), static_cast<uint16_t>(int16_t(delta))), 0);
    };
    EXPECT_EQ(wheel(120, ssShift), 1);
    // A delta of 120 makes one step of 0.01, the same as one step of a handle drag.
    EXPECT_NEAR(double(Axis->rGain()), 1.01, 1e-12);
    EXPECT_EQ(wheel(120), 1);
    EXPECT_NEAR(double(Axis->rOffset()), 0.04, 1e-12); // rSensitivity / 100
    EXPECT_EQ(wheel(-120), 1);
    EXPECT_NEAR(double(Axis->rOffset()), 0, 1e-12);
    EXPECT_EQ(wheel(2), 1); // not beyond nMouseSense: taken, nothing done
    EXPECT_NEAR(double(Axis->rOffset()), 0, 1e-12);
}

TEST_F(VertAxisInput, FocusFollowsThePointerAndLabelsDoubleClickForTheAxis) {
    // DLGC_WANTARROWS asks for the arrow keys to be delivered to the axis instead of moving the
    // focus between controls.
    EXPECT_NE(Axis->Perform(WM_GETDLGCODE) & DLGC_WANTARROWS, 0);
    auto* panel = new test::TTestPanel(Host, "display");
    panel->SetBounds(0, 0, 400, 400);
    Axis->SetParent(panel);
    Settle();
    Host->SetActive(true);
    Hover(Middle(2)); // over a label: the axis all the same
    EXPECT_TRUE(Axis->Focused());
    // The axis covers x 100 to 145 and y 20 to 320, so this point lies on the panel alone, and the
    // focus goes to the axis's parent.
    test::MoveTo(Host, TPoint(300, 380)); // off the axis
    EXPECT_TRUE(panel->Focused());
    Hover(Middle(0) + 12);
    EXPECT_TRUE(Axis->Focused());

    TObject* clicked = nullptr;
    Axis->OnDblClick = [&](TObject* sender) { clicked = sender; };
    test::MouseAt(Host, QEvent::MouseButtonDblClick, At(Middle(2)));
    test::MouseAt(Host, QEvent::MouseButtonRelease, At(Middle(2)));
    // The double click lands on label 2, but the handler must receive the axis as the sender, not
    // the label.
    EXPECT_EQ(clicked, Axis);
}

} // namespace
