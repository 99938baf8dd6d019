// The PXI trigger-line dialog: the picture's shift by screen resolution, the
// hit test of the boxes, the picture as drawing calls, the masks and their
// toggles through clicks, and the layout.
#include "instruments/scope/pxiexttrigdlg.h"

#include "scope_dialog_fixture.h"

#include "platform/recordingcanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// The expected values lie on a straight line through 96 pixels per inch, 35 pixels for each 48:
// (120 - 96) * 35 / 48 = 17.5, shown as 18. Below 96 the shift turns negative.
TEST(PxiPicture, ShiftGrowsWithThePixelsPerInch) {
    EXPECT_EQ(PxiPictureShift(96), 0);
    EXPECT_EQ(PxiPictureShift(120), 18); // 17.5 to the even neighbour
    EXPECT_EQ(PxiPictureShift(144), 35);
    EXPECT_EQ(PxiPictureShift(72), -18); // -17.5
}

TEST(PxiPicture, ClicksHitTheInsideOfTheBoxesOnly) {
    struct Case {
        int X, Y, Shift;
        TPxiHit Want;
    };
    const TPxiHit none;
    const Case cases[] = {
        {91, 21, 0, {TPxiPart::Switch, 0}},
        {90, 21, 0, none}, // the box's left border
        {91, 20, 0, none}, // its top border
        {114, 44, 0, {TPxiPart::Switch, 0}},
        {115, 30, 0, none},
        {100, 45, 0, none}, // between lines 0 and 1
        {100, 51, 0, {TPxiPart::Switch, 1}},
        {131, 51, 0, {TPxiPart::Slope, 1}},
        {154, 254, 0, {TPxiPart::Slope, 7}},
        {154, 255, 0, none}, // below the last box
        {120, 30, 0, none},  // between switch and edge selector
        {60, 30, 0, none},
        {109, 21, 18, {TPxiPart::Switch, 0}},
        {108, 21, 18, none},
        {91, 21, 18, none},
        {149, 51, 18, {TPxiPart::Slope, 1}},
        {173, 51, 18, none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PxiHitTest(c.X, c.Y, c.Shift), c.Want) << c.X << "," << c.Y << " d=" << c.Shift;
}

// Does the recording hold this line?
::testing::AssertionResult Holds(const TRecordingCanvas& canvas, const std::string& line) {
    // The whole line must match, pen and brush included, but its place in the recording doesn't
    // count. Checks that depend on order have to compare Lines() directly.
    const auto& lines = canvas.Lines();
    if (std::find(lines.begin(), lines.end(), line) != lines.end())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "missing: " << line << "\nrecorded:\n" << canvas.Text();
}

TEST(PxiPicture, DrawsLinesGateFrameAndOutput) {
    kardeno_test_EnsureCoreApp(); // label fonts
    // The braces clear all eight flags, so lines not named here are drawn disabled and falling.
    TPxiLineFlags enabled{}, rising{};
    enabled[0] = enabled[2] = true; // switches mask 5
    rising[0] = true;               // slopes mask 1
    TRecordingCanvas c(400, 300);
    DrawPxiPicture(&c, 361, 271, 0, enabled, rising);

    // Shared tail of the pen descriptions; in the checks below only the colour in front of it
    // varies.
    const std::string text = "/1/psSolid/pmCopy";
    EXPECT_TRUE(Holds(c, "TextOut(8,24,\"PXI Trig 0\") font=Arial/-12/-/clBtnText "
                         "brush=clBtnFace/bsSolid"));
    EXPECT_TRUE(Holds(c, "TextOut(8,234,\"PXI Trig 7\") font=Arial/-12/-/clBtnText "
                         "brush=clBtnFace/bsSolid"));
    EXPECT_TRUE(Holds(c, "Ellipse(70,29,77,36) pen=clBtnText" + text + " brush=clWhite/bsSolid"));
    EXPECT_TRUE(Holds(c, "LineTo(90,32) pen=clBtnText" + text));
    EXPECT_TRUE(Holds(c, "Rectangle(90,20,116,44) pen=clBlack" + text + " brush=clWhite/bsSolid"));
    // Line 0's switch closed, line 1's open.
    EXPECT_TRUE(Holds(c, "LineTo(113,34) pen=clBlack" + text));
    EXPECT_TRUE(Holds(c, "LineTo(110,58) pen=clBlack" + text));
    EXPECT_FALSE(Holds(c, "LineTo(110,28) pen=clBlack" + text));
    // Wires: enabled in the text colour, disabled in the shadow colour.
    EXPECT_TRUE(Holds(c, "Polyline((116,32),(200,32),(200,119),(228,119)) pen=clBtnText" + text));
    EXPECT_TRUE(Holds(c, "Polyline((116,62),(190,62),(190,124),(229,124)) pen=clBtnShadow" + text));
    EXPECT_TRUE(Holds(c, "Polyline((116,92),(180,92),(180,129),(230,129)) pen=clBtnText" + text));
    EXPECT_TRUE(
        Holds(c, "Polyline((116,242),(200,242),(200,154),(228,154)) pen=clBtnShadow" + text));
    // Edge selectors: line 0 enabled and rising, line 1 disabled and falling.
    EXPECT_TRUE(
        Holds(c, "Rectangle(130,20,156,44) pen=clBtnText" + text + " brush=clWhite/bsSolid"));
    EXPECT_TRUE(Holds(c, "Polyline((134,40),(143,40),(143,24),(151,24)) pen=clBtnText" + text));
    EXPECT_TRUE(
        Holds(c, "Rectangle(130,50,156,74) pen=clBtnShadow" + text + " brush=clBtnFace/bsSolid"));
    EXPECT_TRUE(Holds(c, "Polyline((134,54),(142,54),(142,70),(151,70)) pen=clBtnShadow" + text));
    // The OR gate, the sunken frame and the output.
    const std::string black = " pen=clBlack" + text;
    EXPECT_TRUE(Holds(c, "Arc(130,72,230,202,280,202,280,72)" + black));
    EXPECT_TRUE(Holds(c, "Arc(110,107,340,297,346,107,222,107)" + black));
    EXPECT_TRUE(Holds(c, "Arc(110,-23,340,168,223,160,310,138)" + black));
    const auto& lines = c.Lines();
    // Only the last 8 of these 12 lines are compared. Unlike Holds, this fixes their order too:
    // frame first, output last. The frame's far corner is 360,270, one less than the 361 by 271
    // passed in.
    const std::vector<std::string> tail(lines.end() - 12, lines.end());
    const std::vector<std::string> want = {
        "MoveTo(0,270)",
        "LineTo(0,0) pen=clBtnShadow" + text,
        "LineTo(360,0) pen=clBtnShadow" + text,
        "LineTo(360,270) pen=clBtnHighlight" + text,
        "LineTo(0,270) pen=clBtnHighlight" + text,
        "MoveTo(309,137)",
        "LineTo(330,137) pen=clBtnText" + text,
        "Ellipse(330,134,337,141) pen=clBtnText" + text + " brush=clWhite/bsSolid",
    };
    EXPECT_EQ(std::vector<std::string>(tail.end() - 8, tail.end()), want);

    // Shifted: the labels stay, everything right of them moves.
    TRecordingCanvas s(400, 300);
    // The width grows with the shift, 361 + 18 = 379. The equal line count shows that shifting
    // neither adds nor drops a drawing call.
    DrawPxiPicture(&s, 379, 271, 18, enabled, rising);
    EXPECT_EQ(s.Lines().size(), lines.size());
    EXPECT_TRUE(Holds(s, "TextOut(8,24,\"PXI Trig 0\") font=Arial/-12/-/clBtnText "
                         "brush=clBtnFace/bsSolid"));
    EXPECT_TRUE(Holds(s, "Ellipse(88,29,95,36) pen=clBtnText" + text + " brush=clWhite/bsSolid"));
    EXPECT_TRUE(Holds(s, "Rectangle(108,20,134,44) pen=clBlack" + text + " brush=clWhite/bsSolid"));
    EXPECT_TRUE(Holds(s, "Polyline((134,32),(218,32),(218,119),(246,119)) pen=clBtnText" + text));
    // Every x of the arc grows by 18, the start and end points included, while the y values stay;
    // moving only the bounding box would change the arc's shape.
    EXPECT_TRUE(Holds(s, "Arc(148,72,248,202,298,202,298,72)" + black));
    EXPECT_TRUE(Holds(s, "Arc(128,-23,358,168,241,160,328,138)" + black));
    EXPECT_TRUE(Holds(s, "MoveTo(327,137)"));
    EXPECT_TRUE(
        Holds(s, "Ellipse(348,134,355,141) pen=clBtnText" + text + " brush=clWhite/bsSolid"));
}

class PxiDialog : public ScopeDialogFixture {
protected:
    // Runs even when a test stops at a fatal assertion, so the 120 pixels per inch set by the
    // layout test don't reach later tests. The dialog goes before the base fixture is torn down.
    void TearDown() override {
        FreeAndNil(Dlg);
        Screen.SetMetricsForTesting(nullptr);
        ScopeDialogFixture::TearDown();
    }
    // Each test creates it itself; there is no SetUp here that would do so.
    TPxiExtTrigDlg* Dlg = nullptr;
};

TEST_F(PxiDialog, MasksToggleThroughClicksOnTheBoxes) {
    Dlg = Create<TPxiExtTrigDlg>(&Application);
    EXPECT_EQ(Dlg->GetTrigSwitches(), 255);
    EXPECT_EQ(Dlg->GetTrigSlopes(), 255);

    Dlg->SetTrigSwitches(5);
    Dlg->SetTrigSlopes(1);
    EXPECT_EQ(Dlg->TrigLineEnabled,
              (TPxiLineFlags{true, false, true, false, false, false, false, false}));
    EXPECT_EQ(Dlg->TrigLineRising,
              (TPxiLineFlags{true, false, false, false, false, false, false, false}));
    // Calls the paint box's handler directly with coordinates relative to the box, so the dialog
    // needn't be shown.
    auto click = [this](int x, int y, TMouseButton button = mbLeft) {
        Dlg->PaintBox1->OnMouseDown(Dlg->PaintBox1, button, TShiftState(), x, y);
    };
    click(91, 21); // switch 0 off
    EXPECT_EQ(Dlg->GetTrigSwitches(), 4);
    click(90, 21);
    click(91, 20);
    EXPECT_EQ(Dlg->GetTrigSwitches(), 4) << "border pixels do nothing";
    // Slopes go from 1 to 3 as bit 1 is set.
    click(131, 51, mbRight); // slope 1, any button
    EXPECT_EQ(Dlg->GetTrigSlopes(), 3);
    // Bit 7 joins the 4 left by the clicks, giving 0x84; clearing bit 0 of slopes 3 then gives 2.
    Dlg->ToggleSwitch(7);
    Dlg->ToggleSlope(0);
    EXPECT_EQ(Dlg->GetTrigSwitches(), 0x84);
    EXPECT_EQ(Dlg->GetTrigSlopes(), 2);
}

TEST_F(PxiDialog, LayoutAndFixedTexts) {
    Dlg = Create<TPxiExtTrigDlg>(&Application);
    const int w = Dlg->ClientWidth();
    EXPECT_EQ(Dlg->nPictureShift, 0);
    EXPECT_EQ(Dlg->ClientHeight(), 351);
    // The buttons keep 8 pixels to the right edge, to each other and to the bottom: 318 + 25 + 8 =
    // 351. The paint box ends at 39 + 271 = 310, 8 above them.
    EXPECT_EQ(Dlg->OKBtn->BoundsRect(), Bounds(w - 118, 318, 110, 25));
    EXPECT_EQ(Dlg->CancelBtn->BoundsRect(), Bounds(w - 236, 318, 110, 25));
    EXPECT_EQ(Dlg->PaintBox1->BoundsRect(), Bounds(8, 39, w - 16, 271));
    EXPECT_GE(Dlg->PaintBox1->Width(), 341) << "room for the output circle";
    EXPECT_EQ(Dlg->Caption(), "PxiExtTrigDlg");
    EXPECT_EQ(Dlg->Label1->Caption(), "PXI trigger inputs");
    EXPECT_EQ(Dlg->Label1->Font()->Name(), "Arial");
    EXPECT_EQ(Dlg->Font()->Name(), "MS Sans Serif");
    EXPECT_EQ(Dlg->Font()->Size(), 8);

    TScreenMetrics metrics;
    metrics.PixelsPerInch = 120;
    // Set before the second dialog is created, because its shift and width are checked straight
    // after creation.
    Screen.SetMetricsForTesting(&metrics);
    auto* wide = Create<TPxiExtTrigDlg>(&Application);
    EXPECT_EQ(wide->nPictureShift, 18);
    // The dialog widens by exactly the picture's shift, so the output circle still has its room.
    EXPECT_EQ(wide->ClientWidth(), w + 18);
    // TearDown frees only Dlg, so this second dialog has to be freed here.
    wide->Free();
}

TEST_F(PxiDialog, PaintsTheWiresOfEnabledLinesDarker) {
    Dlg = Create<TPxiExtTrigDlg>(&Application);
    Dlg->SetTrigSwitches(1);
    Dlg->Show();
    Dlg->Repaint();
    // The wires' first stretch at y 32 + 30n, right of the switch, in the
    // form's store (the paint box lies at 8, 39).
    TCanvas* c = Dlg->Canvas();
    // x 120 in the paint box lies between the switch box, which ends at 116, and the edge
    // selector, which starts at 130, so neither box covers the wire there.
    EXPECT_EQ(c->Pixels(8 + 120, 39 + 32), ColorToRGB(clBtnText));
    EXPECT_EQ(c->Pixels(8 + 120, 39 + 62), ColorToRGB(clBtnShadow));
    Dlg->Hide();
}

} // namespace
