/*
 * Checks a panel that shows a digit readout with four captions around it, on a host form built by
 * the shared component fixture. Each test makes its own panel, changes it through its setters and
 * reads the child controls back. Because text size depends on the installed fonts, positions are
 * mostly checked as relations between the children, gathered in one helper that the tests rerun
 * after a change. The last test sends mouse events to the host and follows them back to the
 * panel's own handler.
 */
#include "support_components.h"

#include "components/voltdisp.h"
#include "platform/support_controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kardeno;

namespace {

class VoltDisplay : public kardeno::test::ComponentFixture {
protected:
    // The panel sits at (20, 30) rather than at the origin, so a mix-up of host and panel
    // coordinates shows up in the mouse test.
    TVoltDisplay* Make() {
        auto* panel = new TVoltDisplay(Host);
        panel->SetParent(Host);
        panel->SetLeft(20);
        panel->SetTop(30);
        return panel;
    }
};

// One past the last column, so Right(a) + 4 == b->Left() means four free columns between the two.
int Right(const TControl* c) {
    return c->Left() + c->Width();
}
int Bottom(const TControl* c) {
    return c->Top() + c->Height();
}

// What every layout leaves, whatever the fonts measure.
void ExpectLaidOut(const TVoltDisplay& p, const std::string& what) {
    const TDigitFloat* r = p.ReadOut();
    // Names the calling step in a failure, since every caller fails on the same lines here.
    SCOPED_TRACE(what);
    // With the two checks below, the height adds up from the top: 4, the caption, 4, the digits,
    // 4.
    EXPECT_EQ(p.Height(), Bottom(r) + 4);
    EXPECT_EQ(r->Top(), Bottom(p.CalcLabel()) + 4);
    EXPECT_EQ(p.CalcLabel()->Left(), 4);
    EXPECT_EQ(p.CalcLabel()->Top(), 4);
    EXPECT_EQ(p.MeasLabel()->Top(), 4);
    EXPECT_EQ(Right(p.MeasLabel()) + 4, p.Width());
    EXPECT_EQ(p.UnitsLabel()->Left(), Right(r) + 4);
    // The right margin is measured from the reserved UnitsRoom(), not from the label's own width.
    EXPECT_EQ(p.UnitsLabel()->Left() + p.UnitsRoom() + 4, p.Width());
    EXPECT_EQ(Bottom(p.UnitsLabel()), Bottom(r));
    EXPECT_EQ(p.RelLabel()->Left(), Right(r) + 4);
    // Halfway between the two tops, in whole pixels: tops of 4 and 35 give 39 / 2 = 19.
    EXPECT_EQ(p.RelLabel()->Top(), (p.CalcLabel()->Top() + p.UnitsLabel()->Top()) / 2);
    EXPECT_TRUE(r->Visible());
}

TEST_F(VoltDisplay, NewPanel) {
    auto* p = Make();
    EXPECT_EQ(p->Size(), sCustom);
    EXPECT_EQ(p->Color(), clBlack);
    EXPECT_EQ(p->BevelOuter(), bvLowered);
    EXPECT_EQ(p->CalculationCaption(), "x Channel #");
    EXPECT_EQ(p->MeasurementCaption(), "x Ch1");
    EXPECT_EQ(p->UnitsCaption(), "x V");
    EXPECT_EQ(p->RelMeasCaption(), "R");
    EXPECT_EQ(p->FontName(), "Arial");
    EXPECT_EQ(p->UnitsLabel()->Font()->Size(), 10);
    EXPECT_TRUE(p->UnitsLabel()->Font()->Style().Contains(fsBold));
    EXPECT_EQ(p->CalcLabel()->Font()->Size(), 9);
    EXPECT_EQ(p->CalcLabel()->Font()->Color(), clRed);
    EXPECT_EQ(p->DigitSettings()->TotalNumberOfDigits(), 5);
    EXPECT_EQ(p->DigitSettings()->DigitWidth(), 15);
    EXPECT_GE(p->Height(), 54);
    ExpectLaidOut(*p, "new");
}

TEST_F(VoltDisplay, SizePresetsAndCustomHeight) {
    auto* p = Make();
    struct Case {
        TSizes Size;
        uint16_t DigitWidth;
        int Width;
    } cases[] = {{sSmall, 15, 182}, {sMedium, 22, 237}, {sLarge, 30, 300}};
    // One panel goes through all the presets, so each has to replace the digit width and panel
    // width left by the one before.
    for (const Case& c : cases) {
        p->SetSize(c.Size);
        EXPECT_EQ(p->DigitSettings()->DigitWidth(), c.DigitWidth);
        // The preset's width, or wider when the digits and the units room need it.
        const int needed = 4 + p->ReadOut()->Width() + 4 + p->UnitsRoom() + 4;
        // If the digits took 130 and the units room 50, needed would be 192 and would win over the
        // small preset's 182.
        EXPECT_EQ(p->Width(), std::max(c.Width, needed)) << c.Size;
        ExpectLaidOut(*p, "preset " + std::to_string(c.Size));
    }
    p->SetSize(sCustom);
    // A height of 30 is not taken as given: the panel stays at 54 or more, while the 120 below is
    // kept exactly.
    p->SetHeight(30);
    EXPECT_GE(p->Height(), 54);
    ExpectLaidOut(*p, "custom, low");
    p->SetHeight(120); // a taller panel: taller digits
    EXPECT_EQ(p->Height(), 120);
    EXPECT_GT(p->ReadOut()->Digit(2)->Height(), 40);
    ExpectLaidOut(*p, "custom, tall");
    p->SetWidth(50); // too narrow for the digits and units: it grows
    // No fixed width can be expected here, as it depends on the fonts; the right margin checks
    // show that the panel has grown enough.
    ExpectLaidOut(*p, "custom, narrow");
}

TEST_F(VoltDisplay, CaptionsRunTheLayoutButTheRelativeMarkDoesNot) {
    auto* p = Make();
    p->SetCalculationCaption("True RMS value of channel 1");
    EXPECT_EQ(p->CalculationCaption(), "True RMS value of channel 1");
    p->SetMeasurementCaption("Ch2 AC");
    ExpectLaidOut(*p, "captions");
    // Taken after the other captions have settled, so any later shift could only come from the
    // relative mark's own text.
    const int left = p->RelLabel()->Left(), top = p->RelLabel()->Top();
    const int widthBefore = p->RelLabel()->Width();
    p->SetRelMeasCaption("Relative");
    EXPECT_EQ(p->RelLabel()->Left(), left);
    EXPECT_EQ(p->RelLabel()->Top(), top);
    EXPECT_GT(p->RelLabel()->Width(), widthBefore); // the label itself measures the text
    p->SetUnitsCaption("mV");
    ExpectLaidOut(*p, "units");
    p->SetFontName("Courier New");
    EXPECT_EQ(p->MeasLabel()->Font()->Name(), "Courier New");
}

TEST_F(VoltDisplay, ColoursFollowTheSettingsAndKeepUnlitSegmentsHidden) {
    auto* p = Make();
    TDigitFloat* r = p->ReadOut();
    // Disabled colour apart from the background: only the background moves.
    p->SetColor(clNavy);
    EXPECT_EQ(r->BackgroundColor(), clNavy);
    EXPECT_EQ(r->DisabledColor(), clMaroon);
    // Disabled colour equal to it: it moves along, unlit segments stay invisible.
    p->DigitSettings()->SetDisabledColor(clNavy);
    p->SetColor(clBlack);
    EXPECT_EQ(r->BackgroundColor(), clBlack);
    EXPECT_EQ(r->DisabledColor(), clBlack);
    EXPECT_EQ(p->Color(), clBlack);

    // Changes also travel the other way: a digit setting recolours the captions, and the
    // background setting becomes the panel's colour.
    p->DigitSettings()->SetEnabledColor(clLime);
    EXPECT_EQ(p->CalcLabel()->Font()->Color(), clLime);
    EXPECT_EQ(p->UnitsLabel()->Font()->Color(), clLime);
    p->DigitSettings()->SetBackgroundColor(clTeal);
    EXPECT_EQ(p->Color(), clTeal);
    ExpectLaidOut(*p, "settings");

    p->SetDigitValue(1.5L);
    // 1.5 is exact in binary, so comparing with == is sound.
    EXPECT_EQ(p->DigitValue(), 1.5L);
    p->SetDigitText("OL");
    EXPECT_EQ(r->Text(), "OL");
    p->SetEnabled(false);
    EXPECT_FALSE(r->Enabled());
    EXPECT_FALSE(p->Enabled());
}

TEST_F(VoltDisplay, APressOnADigitCellReachesThePanelInItsCoordinates) {
    auto* p = Make();
    p->DigitSettings()->SetEraseLeadingZeros(false); // every digit cell shows
    Settle();
    std::vector<TPoint> presses;
    p->OnMouseDown = [&](TObject* sender, TMouseButton, TShiftState, int x, int y) {
        EXPECT_EQ(sender, p);
        presses.push_back(TPoint(x, y));
    };
    const TDigitFloat* r = p->ReadOut();
    const TEightSegment* cell = r->Digit(3);
    // Point (3, 5) inside the cell, moved by the cell's place in the readout and the readout's
    // place in the panel. The handler should report this point, not (3, 5).
    const TPoint inPanel(3 + cell->Left() + r->Left(), 5 + cell->Top() + r->Top());
    const TPoint onHost(p->Left() + inPanel.X, p->Top() + inPanel.Y);
    kardeno::test::MouseAt(Host, QEvent::MouseButtonPress, onHost);
    kardeno::test::MouseAt(Host, QEvent::MouseButtonRelease, onHost);
    // And one on the units caption.
    const TLabel* units = p->UnitsLabel();
    const TPoint onUnits(p->Left() + units->Left() + 2, p->Top() + units->Top() + 2);
    kardeno::test::MouseAt(Host, QEvent::MouseButtonPress, onUnits);
    kardeno::test::MouseAt(Host, QEvent::MouseButtonRelease, onUnits);
    // Stops the test before presses is indexed; a press that got lost or arrived twice fails here.
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0], inPanel);
    EXPECT_EQ(presses[1], TPoint(units->Left() + 2, units->Top() + 2));
}

} // namespace
