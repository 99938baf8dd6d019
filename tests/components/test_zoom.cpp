#include "support_components.h"
#include "support_graphhost.h"

#include "components/zoom.h"
#include "platform/support_controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kardeno;
using kardeno::test::Snapshot;
using kardeno::test::TPixelSnapshot;

namespace {

// ------------------------------------------------------------ arithmetic

// The corners of a selection from (x1, y1) to (x2, y2).
struct Selection {
    TZoomCorner C1, C2;
    Selection(int x1, int y1, int x2, int y2) {
        C1.X = x1;
        C1.Y = y1;
        C2.X = x2;
        C2.Y = y2;
    }
};

TEST(ZoomArithmetic, ASelectionOnTheDefaultsOfA500By400Box) {
    TZoomModel m; // 512 samples, 256 after the trigger, 25 MHz, gain 1
    Selection s(100, 50, 300, 150);
    TZoomResult r;
    ComputeZoom(m, 500, 400, s.C1, s.C2, r);
    EXPECT_DOUBLE_EQ(double(s.C1.rVolt[1]), 6);
    EXPECT_DOUBLE_EQ(double(s.C2.rVolt[1]), 2);
    EXPECT_DOUBLE_EQ(double(r.rZoomGain[1]), 4);
    EXPECT_DOUBLE_EQ(double(r.rZoomOffset[1]), -16); // the band's middle to the centre
    EXPECT_NEAR(double(r.rZoomStart), -6.144e-6, 1e-18);
    EXPECT_NEAR(double(s.C2.rHor), 2.048e-6, 1e-18);
    EXPECT_NEAR(double(r.rZoomHorGain), 2.5, 1e-12);

    // The centre value with the new gain and offset is the band's middle.
    TZoomModel zoomed = m;
    zoomed.Gain[1] = r.rZoomGain[1];
    zoomed.Offset[1] = r.rZoomOffset[1];
    Selection centre(0, 200, 0, 200);
    ComputeZoom(zoomed, 500, 400, centre.C1, centre.C2, r);
    EXPECT_DOUBLE_EQ(double(centre.C1.rVolt[1]), 4);

    m.DeviceType = dtSpectrum; // the band's lower edge to the bottom
    ComputeZoom(m, 500, 400, s.C1, s.C2, r);
    EXPECT_DOUBLE_EQ(double(r.rZoomOffset[1]), -8);
    EXPECT_DOUBLE_EQ(double(r.rZoomGain[1]), 4);
}

TEST(ZoomArithmetic, ChannelSettingsAndDeviceTypes) {
    struct Case {
        const char* What;
        TDeviceType Device;
        Extended Sensitivity, Gain, Offset, UnitsGain, UnitsOffset, DCLevel;
        Extended WantU1, WantU2, WantGain, WantOffset;
    } cases[] = {
        // vpd = 8 / 4 x 1 / 2 = 1; rows 50 and 150 of 400: 3 and 1 divisions
        {"gain 2", dtScope, 8, 2, 0, 1, 0, 0, 3, 1, 8, -16},
        // centre (-4 / 8) x 2 x 4 = -4
        {"offset 4", dtScope, 8, 1, 4, 1, 0, 0, 2, -2, 4, 0},
        // vpd 20; units offset and DC level shift the values, not the offset
        {"units", dtTrans, 8, 1, 0, 10, 5, 1, 66, 26, 4, -16},
        {"spectrum units", dtSpectrum, 8, 1, 0, 10, 5, 1, 66, 26, 4, -104},
        // no gain or no sensitivity: 1 per division around 0
        {"no gain", dtScope, 8, 0, 3, 1, 0, 0, 3, 1, 8, -16},
        {"no sensitivity", dtScope, 0, 1, 3, 1, 0, 0, 3, 1, 0, -0.0},
        // other windows keep the offsets (here the 99 put in before)
        {"voltmeter", dtVolt, 8, 1, 0, 1, 0, 0, 6, 2, 4, 99},
    };
    for (const Case& c : cases) {
        TZoomModel m;
        m.DeviceType = c.Device;
        m.Sensitivity[2] = c.Sensitivity;
        m.Gain[2] = c.Gain;
        m.Offset[2] = c.Offset;
        m.UnitsGain[2] = c.UnitsGain;
        m.UnitsOffset[2] = c.UnitsOffset;
        m.DCLevel[2] = c.DCLevel;
        Selection s(100, 50, 300, 150);
        TZoomResult r;
        r.rZoomOffset[2] = 99;
        ComputeZoom(m, 500, 400, s.C1, s.C2, r);
        EXPECT_DOUBLE_EQ(double(s.C1.rVolt[2]), double(c.WantU1)) << c.What;
        EXPECT_DOUBLE_EQ(double(s.C2.rVolt[2]), double(c.WantU2)) << c.What;
        EXPECT_DOUBLE_EQ(double(r.rZoomGain[2]), double(c.WantGain)) << c.What;
        EXPECT_DOUBLE_EQ(double(r.rZoomOffset[2]), double(c.WantOffset)) << c.What;
    }
}

TEST(ZoomArithmetic, AZeroUnitsGainKeepsTheOffset) {
    TZoomModel m;
    m.UnitsGain[2] = 0;
    Selection s(100, 50, 300, 150);
    TZoomResult r;
    r.rZoomOffset[2] = -3;
    ComputeZoom(m, 500, 400, s.C1, s.C2, r);
    EXPECT_EQ(r.rZoomOffset[2], -3);
    EXPECT_TRUE(std::isfinite(r.rZoomOffset[2]));
    EXPECT_EQ(r.rZoomGain[2], 1); // no units: both corners read 0
    m.DeviceType = dtTrans;
    ComputeZoom(m, 500, 400, s.C1, s.C2, r);
    EXPECT_EQ(r.rZoomOffset[2], -3);
    EXPECT_DOUBLE_EQ(double(r.rZoomOffset[1]), -16); // the other channels as usual
}

TEST(ZoomArithmetic, HorizontalValuesNearZeroAndTheTimeBase) {
    TZoomModel m;
    m.SampleFrequency = 2e10;
    // Column 257 of 512 shows sample 257 of 512, one after the trigger
    // sample: 5e-11 s, which counts as 0; column 260 is 2e-10 s.
    Selection s(257, 10, 260, 20);
    TZoomResult r;
    ComputeZoom(m, 512, 400, s.C1, s.C2, r);
    EXPECT_EQ(s.C1.rHor, 0);
    EXPECT_NEAR(double(s.C2.rHor), 2e-10, 1e-22);
    EXPECT_EQ(r.rZoomStart, 0);
    EXPECT_NEAR(double(r.rZoomHorGain), 128, 1e-9); // 25.6 ns over 0.2 ns

    // Gain 2 and offset 100: column x shows sample 100 + x / W x 256.
    m.SampleFrequency = 1000;
    m.HorGain = 2;
    m.HorOffset = 100;
    Selection g(0, 10, 250, 20);
    ComputeZoom(m, 500, 400, g.C1, g.C2, r);
    EXPECT_NEAR(double(g.C1.rHor), -0.156, 1e-15); // sample 100 is 156 before 256
    EXPECT_NEAR(double(g.C2.rHor), -0.028, 1e-15);
    EXPECT_NEAR(double(r.rZoomHorGain), 0.512 / 0.128, 1e-12);

    // Without a frequency the values are samples and nothing becomes 0.
    m.SampleFrequency = 0;
    m.HorGain = 1;
    m.HorOffset = 0;
    Selection n(250, 10, 300, 20);
    ComputeZoom(m, 500, 400, n.C1, n.C2, r);
    EXPECT_NEAR(double(n.C1.rHor), 0, 1e-15);
    EXPECT_NEAR(double(n.C2.rHor), 51.2, 1e-12);
    EXPECT_EQ(r.rZoomHorGain, 1); // no frequency: no gain
}

TEST(ZoomArithmetic, XYModeAndMissingSizesKeepThePreviousValues) {
    TZoomModel m;
    Selection s(100, 50, 300, 150);
    TZoomResult r;
    ComputeZoom(m, 500, 400, s.C1, s.C2, r);
    const Extended h1 = s.C1.rHor, h2 = s.C2.rHor;

    // XY: channel 1 from the columns, no new horizontal values.
    m.XYMode = true;
    s.C1.X = 50;
    s.C2.X = 150;
    ComputeZoom(m, 400, 400, s.C1, s.C2, r);
    EXPECT_DOUBLE_EQ(double(s.C1.rVolt[1]), -6); // -(4 - 1) x 2
    EXPECT_DOUBLE_EQ(double(s.C2.rVolt[1]), -2);
    EXPECT_DOUBLE_EQ(double(s.C1.rVolt[2]), 6); // the others from the rows
    EXPECT_EQ(s.C1.rHor, h1);
    EXPECT_EQ(s.C2.rHor, h2);

    // No height: the volt values stay; no record: the horizontal ones.
    m.XYMode = false;
    m.RecordLength = 0;
    Selection z(10, 10, 20, 20);
    z.C1.rVolt[3] = 7;
    z.C1.rHor = 0.5;
    ComputeZoom(m, 500, 0, z.C1, z.C2, r);
    EXPECT_EQ(z.C1.rVolt[3], 7);
    EXPECT_EQ(z.C1.rHor, 0.5);
}

TEST(ZoomArithmetic, OnePointSelectsNothing) {
    TZoomModel m;
    Selection s(120, 80, 120, 80);
    TZoomResult r;
    ComputeZoom(m, 500, 400, s.C1, s.C2, r);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(r.rZoomGain[i], 1) << i;
    EXPECT_EQ(r.rZoomHorGain, 1);
}

TEST(ZoomArithmetic, TheMovingCornerStaysInsideTheBox) {
    struct Case {
        int Value, Delta, Limit, Want;
    } cases[] = {
        {100, 50, 500, 150}, {490, 20, 500, 498}, {498, 1, 500, 498}, {497, 1, 500, 498},
        {10, -9, 500, 1},    {10, -20, 500, 1},   {2, -1, 500, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoveCornerCoordinate(c.Value, c.Delta, c.Limit), c.Want)
            << c.Value << "+" << c.Delta;
}

// ------------------------------------------------------------ the control

class ZoomBox : public test::ComponentFixture, protected test::TLayerMouse {
protected:
    void SetUp() override {
        ComponentFixture::SetUp();
        Graph = new test::TGraphTestHost(Host, clWhite);
        Graph->SetBounds(10, 10, 500, 400);
        Box = new TZoomBox(Host);
        Box->SetParent(Graph);
        Box->SetAlign(alClient);
        Form = Host;
        Layer = Box;
        Box->OnStartAdjust = [this](TObject* sender) {
            EXPECT_EQ(sender, Box);
            Log.push_back("start");
        };
        Box->OnStopAdjust = [this](TObject*) { Log.push_back("stop"); };
        Settle();
    }
    void TearDown() override {
        Screen.SetCursor(crDefault);
        ComponentFixture::TearDown();
    }

    test::TGraphTestHost* Graph = nullptr;
    TZoomBox* Box = nullptr;
    std::vector<std::string> Log;
};

TEST_F(ZoomBox, ConstructionDefaults) {
    auto* b = new TZoomBox(Host); // alone: raised to its minimum size
    EXPECT_EQ(b->Width(), 200);
    EXPECT_EQ(b->Height(), 150);
    EXPECT_EQ(b->Corner1().X, 150); // 3 / 4 of the width, 1 / 4 of the height
    EXPECT_EQ(b->Corner1().Y, 38);  // 37.5 to even
    EXPECT_EQ(b->Corner2().X, 150);
    EXPECT_DOUBLE_EQ(double(b->Corner1().rFracX), 0.75);
    EXPECT_EQ(b->clFrontColor(), clWhite);
    EXPECT_EQ(b->DeviceType, dtScope);
    EXPECT_EQ(b->Model().RecordLength, 512);
    EXPECT_EQ(b->Model().SampleFrequency, 25000000);
    EXPECT_EQ(b->Model().Sensitivity[4], 8);
    EXPECT_FALSE(b->bDragging());
    EXPECT_EQ(b->Canvas()->Pen->Mode, pmXor);
    EXPECT_EQ(TZoomBox::HiddenProperty("BevelOuter"), "nvt");
    EXPECT_EQ(TZoomBox::HiddenProperty("TabStop"), "nvt");
    EXPECT_EQ(TZoomBox::HiddenProperty("Width"), "");
    EXPECT_THROW(b->SetGain(5, 1), ERangeError);
}

TEST_F(ZoomBox, ADragZoomsToTheSelection) {
    ASSERT_EQ(Box->Width(), 500);
    ASSERT_EQ(Box->Height(), 400);
    Box->SetSensitivity(1, 8);
    Box->SetstrHintFirst("first");
    Box->SetstrHintSecond("second");
    EXPECT_EQ(Box->Hint(), "first");
    Press(100, 50);
    EXPECT_EQ(Log, (std::vector<std::string>{"start"}));
    EXPECT_TRUE(Box->bDragging());
    EXPECT_EQ(Screen.Cursor(), crNone);
    EXPECT_EQ(Box->Hint(), "second");
    // The corner moves by the mouse's steps.
    Drag(200, 100);
    EXPECT_EQ(Box->Corner2().X, 200);
    Drag(300, 150);
    EXPECT_EQ(Box->Corner2().X, 300);
    EXPECT_EQ(Box->Corner2().Y, 150);
    Box->SetstrHintSecond("other"); // shows the first hint again
    EXPECT_EQ(Box->Hint(), "first");
    Release(300, 150);
    EXPECT_EQ(Log, (std::vector<std::string>{"start", "stop"}));
    EXPECT_FALSE(Box->bDragging());
    EXPECT_EQ(Screen.Cursor(), crDefault);
    EXPECT_EQ(Box->Hint(), "first");
    EXPECT_DOUBLE_EQ(double(Box->rZoomGain(1)), 4);
    EXPECT_DOUBLE_EQ(double(Box->rZoomOffset(1)), -16);
    EXPECT_NEAR(double(Box->rZoomStart()), -6.144e-6, 1e-18);
    EXPECT_NEAR(double(Box->rZoomHorGain()), 2.5, 1e-12);
    // Both corners collapse onto the release point.
    EXPECT_EQ(Box->Corner1().X, 300);
    EXPECT_EQ(Box->Corner1().Y, 150);
    EXPECT_DOUBLE_EQ(double(Box->Corner1().rFracX), 0.6);

    Box->DeviceType = dtSpectrum;
    Press(100, 50);
    Drag(300, 150);
    Release(300, 150);
    EXPECT_DOUBLE_EQ(double(Box->rZoomOffset(1)), -8);

    // A press and release on one point selects nothing.
    Press(220, 180);
    Release(220, 180);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(Box->rZoomGain(i), 1);
    EXPECT_EQ(Box->rZoomHorGain(), 1);
}

TEST_F(ZoomBox, OnlyTheLeftButtonZoomsAndAReleaseNeedsAPress) {
    Release(300, 150); // mended: no stale zoom
    EXPECT_TRUE(Log.empty());
    Press(100, 50, Qt::RightButton);
    Release(300, 150, Qt::RightButton);
    EXPECT_TRUE(Log.empty());
    EXPECT_FALSE(Box->bDragging());
    EXPECT_EQ(Box->rZoomHorGain(), 0); // never computed
}

TEST_F(ZoomBox, TheCornerStopsAtTheEdgeAndTheReleaseIsClamped) {
    Press(100, 50);
    Drag(400, 150);
    Drag(560, 150); // beyond the right edge
    EXPECT_EQ(Box->Corner2().X, 498);
    Drag(540, 150); // steps, not places: 20 to the left of 498
    EXPECT_EQ(Box->Corner2().X, 478);
    Drag(-5, 150); // beyond the left edge
    EXPECT_EQ(Box->Corner2().X, 1);
    Drag(94, 50); // the corners would meet: one up and one left
    EXPECT_EQ(Box->Corner2().X, 99);
    EXPECT_EQ(Box->Corner2().Y, 49);
    Release(520, 150);
    // Computed with x = 500: sample 512 is 256 after the trigger.
    const Extended right = 256 / 25e6L, left = -153.6L / 25e6L;
    EXPECT_NEAR(double(Box->rZoomStart()), double(left), 1e-18);
    EXPECT_NEAR(double(Box->rZoomHorGain()), double((512 / 25e6L) / (right - left)), 1e-12);
    EXPECT_EQ(Box->Corner2().X, 520); // the collapse keeps the release point
    EXPECT_DOUBLE_EQ(double(Box->Corner2().rFracX), 1.04);
}

TEST_F(ZoomBox, SizesBelowTheMinimumAreIgnoredOrRaised) {
    auto* b = new TZoomBox(Host);
    b->SetParent(Host);
    b->SetBounds(0, 0, 300, 200);
    b->SetWidth(199);
    b->SetHeight(149);
    EXPECT_EQ(b->Width(), 300);
    EXPECT_EQ(b->Height(), 200);
    b->SetWidth(400); // places the corners again
    EXPECT_EQ(b->Width(), 400);
    EXPECT_EQ(b->Corner1().X, 300);
    b->SetBounds(0, 0, 100, 100); // the size message raises it
    EXPECT_EQ(b->Width(), 200);
    EXPECT_EQ(b->Height(), 150);
    EXPECT_EQ(b->Corner1().X, 150);

    // On a graph lower than 150 the aligned box stays 150 high.
    Graph->SetHeight(120);
    Settle();
    EXPECT_EQ(Box->Height(), 150);
    EXPECT_EQ(Box->Width(), 500);
}

TEST_F(ZoomBox, TheSizeNoticePlacesTheCornersWithoutPainting) {
    // The corners start at (375, 101); their fractions follow them only at
    // a release, so during a drag the notice puts them back there.
    Press(100, 50);
    Drag(300, 150);
    const TPixelSnapshot drawn = Snapshot(Graph);
    const int paints = Graph->Paints;
    Box->Perform(TGraphDisplay::ScopeResizedMessage(), 500, 400);
    EXPECT_EQ(Box->Corner1().X, 375);
    EXPECT_EQ(Box->Corner1().Y, 101); // 38 / 150 of 400
    EXPECT_EQ(Box->Corner2().X, 375);
    EXPECT_EQ(Graph->Paints, paints);
    EXPECT_EQ(Snapshot(Graph), drawn);
    Release(300, 150);

    // A resize of the graph reaches the box through the alignment and the
    // notice; the corners keep their fractions.
    Graph->SetBounds(10, 10, 600, 300);
    Settle();
    EXPECT_EQ(Box->Width(), 600);
    EXPECT_EQ(Box->Corner1().X, 360);
    EXPECT_EQ(Box->Corner1().Y, 112); // 150 / 400 x 300 = 112.5 to even
    EXPECT_GT(Graph->Notices, 0);
}

TEST_F(ZoomBox, TheOutlineIsADottedXorRectangle) {
    const TPixelSnapshot blank = Snapshot(Graph);
    Press(100, 50);
    EXPECT_EQ(Snapshot(Graph), blank); // nothing drawn at the press
    Drag(300, 150);
    const TPixelSnapshot drawn = Snapshot(Graph);
    // White under a white XOR pen turns black; the dots run 3 on, 3 off
    // along the top edge; the inside stays.
    EXPECT_EQ(drawn.At(100, 50), clBlack);
    EXPECT_EQ(drawn.At(101, 50), clBlack);
    EXPECT_EQ(drawn.At(102, 50), clBlack);
    EXPECT_EQ(drawn.At(103, 50), clWhite);
    EXPECT_EQ(drawn.At(106, 50), clBlack);
    EXPECT_EQ(drawn.At(200, 100), clWhite);
    EXPECT_EQ(drawn.At(300, 150), clWhite); // the box leaves out its far corner
    // Moving away and back draws the same rectangle: the picture is as before.
    Drag(320, 170);
    EXPECT_NE(Snapshot(Graph), drawn);
    Drag(300, 150);
    EXPECT_EQ(Snapshot(Graph), drawn)
        << ::testing::PrintToString(test::Differences(Snapshot(Graph), drawn));
    // Drawing the box twice over itself leaves it unchanged.
    Box->DrawBox();
    EXPECT_EQ(Snapshot(Graph), drawn);
    // The same outline drawn once more takes it away, and again brings it
    // back: the picture beneath is untouched.
    Box->Canvas()->Rectangle(100, 50, 300, 150);
    EXPECT_EQ(Snapshot(Graph), blank);
    Box->Canvas()->Rectangle(100, 50, 300, 150);
    EXPECT_EQ(Snapshot(Graph), drawn);
    // The release leaves the outline; repainting the graph removes it.
    Release(300, 150);
    EXPECT_EQ(Snapshot(Graph), drawn);
    Graph->Repaint();
    EXPECT_EQ(Snapshot(Graph), blank);
    // The front colour shows through XOR: red on white.
    Box->SetclFrontColor(clRed);
    Press(10, 10);
    Drag(50, 50);
    EXPECT_EQ(Snapshot(Graph).At(10, 10), clWhite ^ clRed);
    Release(50, 50);
}

} // namespace
