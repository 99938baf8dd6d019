// Range cursors (TRangeCursors) and sample range cursors
// (TSampleRangeCursors).
#include "support_components.h"
#include "support_graphhost.h"

#include "components/samprcur.h"
#include "platform/support_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kardeno;
using kardeno::test::Snapshot;
using kardeno::test::TPixelSnapshot;

namespace {

// ------------------------------------------------------------ positions

TEST(RangePositions, SettingACursorBeyondTheOtherExchangesThem) {
    struct Case {
        const char* What;
        bool Left; // which setter
        int Value;
        int WantLeft, WantRight, WantPrevLeft, WantPrevRight;
        int WantCalls;
    } cases[] = {
        {"left beyond right", true, 30, 20, 30, 10, 20, 1},
        {"left onto right", true, 20, 20, 20, 10, 20, 1},
        {"left unchanged", true, 10, 10, 20, 10, 20, 0},
        {"left further left", true, -4, -4, 20, 10, 20, 1},
        {"right before left", false, 5, 5, 10, 10, 20, 1},
        {"right further right", false, 25, 10, 25, 10, 20, 1},
        {"right unchanged", false, 20, 10, 20, 10, 20, 0},
    };
    for (const Case& c : cases) {
        TRangeModel m;
        int redraws = 0, changes = 0;
        m.Redraw = [&] { ++redraws; };
        m.Changed = [&] { ++changes; };
        if (c.Left)
            m.SetLeftCursorPos(c.Value);
        else
            m.SetRightCursorPos(c.Value);
        EXPECT_EQ(m.LeftCursorPos, c.WantLeft) << c.What;
        EXPECT_EQ(m.RightCursorPos, c.WantRight) << c.What;
        EXPECT_EQ(m.nPrevLeft, c.WantPrevLeft) << c.What;
        EXPECT_EQ(m.nPrevRight, c.WantPrevRight) << c.What;
        EXPECT_EQ(redraws, c.WantCalls) << c.What;
        EXPECT_EQ(changes, c.WantCalls) << c.What;
    }
}

TEST(RangePositions, LinesAndShortSegments) {
    EXPECT_EQ(FullLineSpan(100), (TLineSpan{1, 98})); // rows 1 .. 97
    struct Case {
        int Centre, Extent;
        TLineSpan Want;
    } cases[] = {
        {50, 100, {40, 61}}, {5, 100, {1, 16}},    {95, 100, {85, 98}},
        {-30, 100, {1, 1}},  {300, 100, {98, 98}}, {11, 100, {1, 22}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortLineSpan(c.Centre, c.Extent), c.Want) << c.Centre;
}

TEST(SamplePositions, PixelsAndSamples) {
    struct Case {
        int Pixel, Width;
        int32_t Total;
        Extended Gain;
        int32_t Offset, WantSample;
    } cases[] = {
        {250, 502, 1000, 2, 100, 350},                              // 250 x 1000 / 500 / 2 + 100
        {0, 502, 1000, 2, 100, 100},   {501, 502, 1000, 1, 0, 999}, // 1002 held at the last sample
        {-10, 502, 1000, 1, 0, 0},                                  // held at the first
        {175, 502, 1000, 1, 1, 351},                                // 350 + 1
        {1, 502, 1000, 4, 0, 0},                                    // 0.5 to even
        {3, 502, 1000, 4, 0, 2},                                    // 1.5 to even
        {7, 2, 1000, 1, 0, 0}, // mended: no division by W - 2 = 0
        {7, 1, 1000, 1, 0, 0},         {7, 0, 1000, 1, 0, 0},
        {7, 102, 0, 1, 0, 0}, // an empty record
    };
    for (const Case& c : cases)
        EXPECT_EQ(PixelToSample(c.Pixel, c.Width, c.Total, c.Gain, c.Offset), c.WantSample)
            << c.Pixel << " of " << c.Width;
    EXPECT_EQ(SampleToPixel(350, 502, 1000, 2, 100), 250);
    EXPECT_EQ(SampleToPixel(50, 502, 1000, 2, 100), -50); // not held to the layer
    EXPECT_EQ(SampleToPixel(351, 502, 1000, 1, 0), 176);  // 175.5 to even
    EXPECT_EQ(SampleToPixel(353, 502, 1000, 1, 0), 176);  // 176.5 to even
    EXPECT_EQ(SampleToPixel(10, 502, 0, 1, 0), 0);
    EXPECT_EQ(SampleToPixel(10, 502, -5, 1, 0), 0);
}

// A model 502 wide over 1000 samples: two samples a pixel.
struct SampleModel : TSampleRangeModel {
    SampleModel() {
        Width = 502;
        Height = 200;
        Redraw = [this] { ++Redraws; };
        Changed = [this] { ++Changes; };
        LeftCursorSampleNr = PixelToSample(LeftCursorPos);
        RightCursorSampleNr = PixelToSample(RightCursorPos);
    }
    int Redraws = 0;
    int Changes = 0;
};

TEST(SamplePositions, NumbersLandOnTheirPixels) {
    SampleModel m;
    ASSERT_EQ(m.LeftCursorSampleNr, 20);
    ASSERT_EQ(m.RightCursorSampleNr, 40);
    m.SetRightCursorSampleNr(600);
    EXPECT_EQ(m.RightCursorPos, 300);
    m.SetLeftCursorSampleNr(351); // pixel 175.5 -> 176, which shows 352
    EXPECT_EQ(m.LeftCursorPos, 176);
    EXPECT_EQ(m.LeftCursorSampleNr, 352);
    // Ignored: the same number, below 0, beyond the total.
    const int changes = m.Changes;
    m.SetLeftCursorSampleNr(352);
    m.SetLeftCursorSampleNr(-1);
    m.SetLeftCursorSampleNr(1001);
    EXPECT_EQ(m.LeftCursorSampleNr, 352);
    EXPECT_EQ(m.Changes, changes);
    m.SetRightCursorSampleNr(1000); // the total itself: the last sample's pixel
    EXPECT_EQ(m.RightCursorPos, 500);
    EXPECT_EQ(m.RightCursorSampleNr, 999);

    // Columns set the numbers; the left one stays below the right one.
    m.SetLeftCursorPos(500);
    EXPECT_EQ(m.LeftCursorSampleNr, 998);
    m.SetRightCursorPos(100); // exchanges: the left cursor goes to 100
    EXPECT_EQ(m.LeftCursorPos, 100);
    EXPECT_EQ(m.RightCursorPos, 500);
}

// Placed by a window, the numbers stay as given where two samples share a
// column, and stay through a change of gain; out-of-order or outside numbers
// go through the setters.
TEST(SamplePositions, PlacedNumbersStayAsGiven) {
    SampleModel m; // 1000 samples on 500 columns
    const int changes = m.Changes;
    m.PlaceAtSamples(251, 751);
    EXPECT_EQ(m.LeftCursorSampleNr, 251);
    EXPECT_EQ(m.RightCursorSampleNr, 751);
    EXPECT_EQ(m.LeftCursorPos, 126); // 125.5 to the even neighbour
    EXPECT_EQ(m.RightCursorPos, 376);
    EXPECT_GT(m.Changes, changes);
    // The setter would keep the column's number.
    SampleModel set;
    set.SetRightCursorSampleNr(751);
    set.SetLeftCursorSampleNr(251);
    EXPECT_EQ(set.LeftCursorSampleNr, 252);
    EXPECT_EQ(set.RightCursorSampleNr, 752);
    m.SetGainFactor(2);
    EXPECT_EQ(m.LeftCursorSampleNr, 251);
    EXPECT_EQ(m.RightCursorSampleNr, 751);
    // A number beyond the total: as the setters take it (ignored).
    m.SetGainFactor(1);
    m.PlaceAtSamples(100, 1001);
    EXPECT_EQ(m.LeftCursorSampleNr, 100);
    EXPECT_EQ(m.RightCursorSampleNr, 751);
}

TEST(SamplePositions, AShorterRecordBringsTheNumbersInside) {
    SampleModel m;
    m.SetRightCursorSampleNr(200);
    m.SetLeftCursorSampleNr(60);
    m.SetSamplesTotal(50);
    EXPECT_EQ(m.LeftCursorSampleNr, 48);
    EXPECT_EQ(m.RightCursorSampleNr, 49);
    // Both columns follow: 48 and 49 of 50 on 500 pixels.
    EXPECT_EQ(m.LeftCursorPos, 480);
    EXPECT_EQ(m.RightCursorPos, 490);

    SampleModel r;
    r.SetRightCursorSampleNr(80);
    r.SetSamplesTotal(60); // only the right one is beyond
    EXPECT_EQ(r.LeftCursorSampleNr, 20);
    EXPECT_EQ(r.RightCursorSampleNr, 59);
}

TEST(SamplePositions, GainAndOffsetMoveTheColumns) {
    SampleModel m;
    m.SetRightCursorSampleNr(400); // column 200
    m.SetLeftCursorSampleNr(300);  // column 150
    m.SetGainFactor(2);
    EXPECT_EQ(m.LeftCursorPos, 300);
    EXPECT_EQ(m.RightCursorPos, 400);
    m.SetSamplesOffset(250);
    EXPECT_EQ(m.LeftCursorPos, 50);
    EXPECT_EQ(m.RightCursorPos, 150);
    m.SetGainFactor(0.5); // below 1: ignored
    EXPECT_EQ(m.GainFactor, 2);
    // Numbers before the offset give columns left of the layer.
    m.SetSamplesOffset(400);
    EXPECT_EQ(m.LeftCursorPos, -100);
    EXPECT_EQ(m.RightCursorPos, 0);
    EXPECT_EQ(m.LeftCursorSampleNr, 300);
}

// ------------------------------------------------------------ the controls

template <class Cursors>
class CursorsOnHost : public test::ComponentFixture, protected test::TLayerMouse {
protected:
    void SetUp() override {
        ComponentFixture::SetUp();
        Graph = new test::TGraphTestHost(Host, clWhite);
        Graph->SetBounds(10, 10, 502, 300);
        C = new Cursors(Host);
        C->SetParent(Graph);
        C->SetAlign(alClient);
        this->Form = Host;
        this->Layer = C;
        C->SetBackgroundColor(clWhite);
        C->OnChange = [this](TObject* sender) {
            EXPECT_EQ(sender, C);
            ++Changes;
        };
        C->Show();
        Settle();
    }
    // The rows of column x that differ from white.
    std::vector<int> MarkedRows(const TPixelSnapshot& s, int x) const {
        std::vector<int> rows;
        for (int y = 0; y < s.Height; ++y)
            if (s.At(x, y) != clWhite) rows.push_back(y);
        return rows;
    }
    static std::vector<int> Rows(int from, int to) {
        std::vector<int> r;
        for (int y = from; y <= to; ++y)
            r.push_back(y);
        return r;
    }

    test::TGraphTestHost* Graph = nullptr;
    Cursors* C = nullptr;
    int Changes = 0;
};

using RangeCursors = CursorsOnHost<TRangeCursors>;
using SampleRangeCursors = CursorsOnHost<TSampleRangeCursors>;

TEST_F(RangeCursors, ConstructionDefaults) {
    auto* c = new TRangeCursors(Host);
    EXPECT_FALSE(c->Visible());
    EXPECT_EQ(c->LeftCursorPos(), 10);
    EXPECT_EQ(c->RightCursorPos(), 20);
    EXPECT_EQ(c->CursorColor(), clBlack);
    EXPECT_EQ(c->BackgroundColor(), clBtnFace);
    EXPECT_TRUE(c->bOnChangeEnabled());
    EXPECT_FALSE(c->bXorColorValid());
    EXPECT_EQ(c->DragState(), 0);
    EXPECT_EQ(TRangeCursors::HiddenProperty("OnPaint"), "Do not use this property");
    EXPECT_EQ(TRangeCursors::HiddenProperty("Color"), "Do not use this property");
    EXPECT_EQ(TRangeCursors::HiddenProperty("Visible"), "");
    auto* s = new TSampleRangeCursors(Host); // 105 wide: pixels 10 and 20
    EXPECT_EQ(s->LeftCursorSampleNr(), 97);
    EXPECT_EQ(s->RightCursorSampleNr(), 194);
    EXPECT_EQ(s->SamplesTotal(), 1000);
    EXPECT_EQ(s->DisplayMode(), dmYt);
}

TEST_F(RangeCursors, XorLinesShowInTheCursorColourAndUndoThemselves) {
    const int h = C->Height();
    ASSERT_EQ(h, 300);
    EXPECT_TRUE(C->bXorColorValid());
    EXPECT_EQ(C->nXorPenColor(), clWhite); // black on white
    const TPixelSnapshot at10 = Snapshot(Graph);
    EXPECT_EQ(MarkedRows(at10, 10), Rows(1, h - 3));
    EXPECT_EQ(MarkedRows(at10, 20), Rows(1, h - 3));
    EXPECT_EQ(at10.At(10, 5), clBlack);

    C->SetLeftCursorPos(15);
    const TPixelSnapshot at15 = Snapshot(Graph);
    EXPECT_TRUE(MarkedRows(at15, 10).empty());
    EXPECT_EQ(MarkedRows(at15, 15), Rows(1, h - 3));
    EXPECT_EQ(at15.At(15, 100), clBlack);
    EXPECT_EQ(MarkedRows(at15, 20), Rows(1, h - 3));

    // The same state drawn again gives the same picture, whether by moving
    // back or by repainting the graph and its layers.
    C->SetLeftCursorPos(10);
    EXPECT_EQ(Snapshot(Graph), at10);
    C->SetLeftCursorPos(15);
    Graph->Repaint();
    EXPECT_EQ(Snapshot(Graph), at15)
        << ::testing::PrintToString(test::Differences(Snapshot(Graph), at15));
    C->Repaint();
    EXPECT_EQ(Snapshot(Graph), at15);

    // Exchanging roles keeps the picture consistent.
    C->SetLeftCursorPos(40); // left 20, right 40
    EXPECT_TRUE(MarkedRows(Snapshot(Graph), 15).empty());
    EXPECT_EQ(MarkedRows(Snapshot(Graph), 40), Rows(1, h - 3));
    EXPECT_EQ(MarkedRows(Snapshot(Graph), 20), Rows(1, h - 3));
}

// The layer with its own painting in reach: a paint without the graph
// drawn again beneath it.
class TPaintableRangeCursors : public TRangeCursors {
public:
    using TRangeCursors::Paint;
    using TRangeCursors::TRangeCursors;
};

TEST_F(RangeCursors, TheSameStateDrawnTwiceRestoresTheImage) {
    C->Hide();
    Settle();
    const TPixelSnapshot blank = Snapshot(Graph);
    auto* p = new TPaintableRangeCursors(Host);
    p->SetParent(Graph);
    p->SetAlign(alClient);
    p->SetBackgroundColor(clWhite);
    p->Show();
    Settle();
    const TPixelSnapshot drawn = Snapshot(Graph);
    ASSERT_NE(drawn, blank);
    // An unchanged state is drawn whole, without erasing: over itself it
    // takes every pixel back to the background, and once more it shows.
    p->Paint();
    EXPECT_EQ(Snapshot(Graph), blank)
        << ::testing::PrintToString(test::Differences(Snapshot(Graph), blank));
    p->Paint();
    EXPECT_EQ(Snapshot(Graph), drawn);
}

TEST_F(RangeCursors, ANewColourRedrawsInIt) {
    C->SetCursorColor(clRed);
    EXPECT_TRUE(C->bXorColorValid());
    EXPECT_EQ(C->nXorPenColor(), clRed ^ clWhite);
    const TPixelSnapshot s = Snapshot(Graph);
    EXPECT_EQ(s.At(10, 50), clRed);
    EXPECT_EQ(s.At(20, 50), clRed);
    // A system colour counts with its RGB value.
    Graph->SetColor(clBtnFace);
    Graph->Repaint();
    C->SetBackgroundColor(clBtnFace);
    EXPECT_EQ(C->nXorPenColor(), clRed ^ ColorToRGB(clBtnFace));
    // Hidden, nothing is drawn.
    C->Hide();
    Settle();
    const TPixelSnapshot blank = Snapshot(Graph);
    C->SetLeftCursorPos(30);
    EXPECT_EQ(Snapshot(Graph), blank);
}

// The XOR colour comes from a pixel of the background found on the surface,
// one band of columns per paint. A surface that is all another colour gets
// nothing drawn and no XOR colour; each paint looks one band further, and
// once the background shows, the cursors draw as before.
TEST(RangeScan, BandsWalkAcrossTheWidth) {
    EXPECT_EQ(ScanBandColumns(502, 1), (TScanBand{1, 3}));
    EXPECT_EQ(ScanBandColumns(502, 2), (TScanBand{3, 5}));
    EXPECT_EQ(ScanBandColumns(299, 1), (TScanBand{1, 2}));
    EXPECT_EQ(ScanBandColumns(900, 300), (TScanBand{1197, 1201}));
}

TEST_F(RangeCursors, WithoutABackgroundPixelNothingIsDrawn) {
    C->Hide();
    Graph->SetColor(clNavy); // the surface has no pixel of the background
    Settle();
    const TPixelSnapshot navy = Snapshot(Graph);
    auto* p = new TPaintableRangeCursors(Host);
    p->SetParent(Graph);
    p->SetAlign(alClient);
    p->SetCursorColor(clRed);
    p->SetBackgroundColor(clWhite);
    p->Show();
    Settle();
    EXPECT_FALSE(p->bXorColorValid());
    EXPECT_EQ(p->nXorPenColor(), 0);
    EXPECT_EQ(Snapshot(Graph), navy);
    const int band = p->nScanBand();
    p->Paint();
    EXPECT_EQ(p->nScanBand(), band % ScanBandCount + 1);
    EXPECT_EQ(Snapshot(Graph), navy);

    // A white column inside the band scanned next: found there.
    Graph->SetColor(clWhite);
    Settle();
    EXPECT_TRUE(p->bXorColorValid());
    EXPECT_EQ(p->nXorPenColor(), clRed ^ clWhite);
    const TPixelSnapshot drawn = Snapshot(Graph);
    EXPECT_EQ(drawn.At(10, 50), clRed);
    EXPECT_EQ(drawn.At(20, 50), clRed);
}

TEST_F(RangeCursors, OnAPaletteScreenTheXorColourIsMeasuredOnTheFoundPixel) {
    const int depth = ScreenColorDepth;
    ScreenColorDepth = 16;
    C->SetCursorColor(clRed);
    EXPECT_TRUE(C->bXorColorValid());
    EXPECT_EQ(C->nXorPenColor(), clRed ^ clWhite);
    const TPixelSnapshot s = Snapshot(Graph);
    EXPECT_EQ(s.At(10, 50), clRed);
    EXPECT_EQ(s.At(1, 1), clWhite) << "the measured pixel is put back";
    ScreenColorDepth = depth;
}

TEST_F(RangeCursors, CursorsMovedOffScreenShowOnlyWhereTheyAre) {
    // Moved while hidden: shown again, no line is left at the old columns.
    C->Hide();
    Settle();
    C->SetLeftCursorPos(30); // exchanges: left 20, right 30
    C->Show();
    Settle();
    TPixelSnapshot s = Snapshot(Graph);
    EXPECT_TRUE(MarkedRows(s, 10).empty());
    EXPECT_EQ(MarkedRows(s, 20), Rows(1, 297));
    EXPECT_EQ(MarkedRows(s, 30), Rows(1, 297));

    // Moved while the graph is hidden, in a new colour too.
    Graph->Hide();
    Settle();
    C->SetRightCursorPos(60);
    C->SetCursorColor(clRed);
    Graph->Show();
    Graph->Repaint();
    s = Snapshot(Graph);
    EXPECT_TRUE(MarkedRows(s, 30).empty());
    EXPECT_EQ(s.At(20, 100), clRed);
    EXPECT_EQ(s.At(60, 100), clRed);
    Graph->Repaint();
    EXPECT_EQ(Snapshot(Graph), s);
}

TEST_F(RangeCursors, ADragReportsOnceAtItsRelease) {
    C->SetRightCursorPos(100);
    Changes = 0;
    Press(11, 100); // within a pixel of the left cursor
    EXPECT_EQ(C->DragState(), 1);
    EXPECT_EQ(C->Cursor(), crHSplit);
    Drag(40, 100);
    Drag(60, 100);
    EXPECT_EQ(C->LeftCursorPos(), 60);
    Drag(150, 100); // not past the right cursor
    EXPECT_EQ(C->LeftCursorPos(), 99);
    Drag(70, 400); // too far below: nothing
    EXPECT_EQ(C->LeftCursorPos(), 99);
    Drag(-6, 100); // left of the layer
    EXPECT_EQ(C->LeftCursorPos(), 0);
    EXPECT_EQ(Changes, 0);
    Release(-6, 100);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(C->DragState(), 0);

    // The right cursor: beyond the right edge it stops at Width - 2.
    Press(100, 100);
    EXPECT_EQ(C->DragState(), 2);
    Drag(600, 100);
    EXPECT_EQ(C->RightCursorPos(), 500);
    // A right press cancels: both back, nothing reported.
    Press(600, 100, Qt::RightButton);
    EXPECT_EQ(C->DragState(), 0);
    EXPECT_EQ(C->RightCursorPos(), 100);
    EXPECT_EQ(C->LeftCursorPos(), 0);
    EXPECT_EQ(C->Cursor(), crDefault);
    Release(600, 100, Qt::RightButton);
    Release(600, 100);
    EXPECT_EQ(Changes, 1);

    // On one column the left one is taken unless the press is exactly on
    // the right one.
    C->SetLeftCursorPos(99);
    Press(100, 100);
    EXPECT_EQ(C->DragState(), 2);
    Release(100, 100);
    Press(98, 100);
    EXPECT_EQ(C->DragState(), 1);
    Release(98, 100);
    Press(300, 100); // nothing near
    EXPECT_EQ(C->DragState(), 0);
    Release(300, 100);
}

TEST_F(RangeCursors, HoveringShowsTheSplitShape) {
    Hover(11, 50);
    EXPECT_EQ(C->Cursor(), crHSplit);
    Hover(15, 50);
    EXPECT_EQ(C->Cursor(), crDefault);
    Hover(21, 50);
    EXPECT_EQ(C->Cursor(), crHSplit);
}

TEST_F(RangeCursors, ABracketReportsOnceAndHandlersDoNotReenter) {
    Changes = 0;
    C->DisableOnChange();
    C->SetLeftCursorPos(30);
    C->SetRightCursorPos(80);
    C->SetLeftCursorPos(50);
    EXPECT_EQ(Changes, 0);
    C->EnableOnChange();
    EXPECT_EQ(Changes, 1);

    // A handler that moves the cursors is not called again from inside.
    int calls = 0;
    C->OnChange = [&](TObject*) {
        ++calls;
        C->SetRightCursorPos(C->RightCursorPos() + 1);
    };
    C->SetLeftCursorPos(20);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(C->RightCursorPos(), 81);
}

TEST_F(SampleRangeCursors, DragsCarryTheSampleNumbers) {
    C->SetSamplesTotal(1000); // 502 wide: two samples a pixel
    C->SetRightCursorSampleNr(400);
    C->SetLeftCursorSampleNr(100);
    ASSERT_EQ(C->LeftCursorPos(), 50);
    Changes = 0;
    Press(50, 100);
    Drag(75, 100);
    EXPECT_EQ(C->LeftCursorSampleNr(), 150);
    EXPECT_EQ(Changes, 0);
    Release(80, 100);
    EXPECT_EQ(C->LeftCursorSampleNr(), 150);
    EXPECT_EQ(Changes, 1);
}

TEST_F(SampleRangeCursors, ANarrowLayerHasOnlySampleZero) {
    C->SetAlign(alNone);
    C->SetBounds(0, 0, 2, 50);
    EXPECT_NO_THROW(C->SetLeftCursorPos(5));
    EXPECT_EQ(C->PixelToSample(5), 0);
}

TEST_F(SampleRangeCursors, TheLayerFollowsTheGraphsSize) {
    C->SetRightCursorSampleNr(400); // column 200
    C->SetLeftCursorSampleNr(100);  // column 50
    Graph->SetBounds(10, 10, 1002, 300);
    Settle();
    EXPECT_EQ(C->Width(), 1002);
    EXPECT_EQ(C->LeftCursorPos(), 100);
    EXPECT_EQ(C->RightCursorPos(), 400);
    EXPECT_EQ(C->LeftCursorSampleNr(), 100);
    // The picture is the one a full repaint gives.
    const TPixelSnapshot after = Snapshot(Graph);
    EXPECT_EQ(MarkedRows(after, 100), Rows(1, 297));
    EXPECT_TRUE(MarkedRows(after, 50).empty());
    Graph->Repaint();
    EXPECT_EQ(Snapshot(Graph), after);

    // The notice alone sets the size (unaligned, else the alignment would
    // give it the graph's size again).
    C->SetAlign(alNone);
    C->Perform(TGraphDisplay::ScopeResizedMessage(), 502, 200);
    EXPECT_EQ(C->Width(), 502);
    EXPECT_EQ(C->Height(), 200);
    EXPECT_EQ(C->LeftCursorPos(), 50);
}

// Into XY mode the numbers become the columns the cursors stand at, one
// sample a column; back, the columns follow the numbers.
TEST_F(SampleRangeCursors, IntoXYTheCursorsKeepTheirColumns) {
    C->SetRightCursorSampleNr(400);
    C->SetLeftCursorSampleNr(100);
    C->SetAlign(alNone);
    C->SetBounds(0, 0, 1002, 300); // the columns stay until asked
    EXPECT_EQ(C->LeftCursorPos(), 50);
    C->SetDisplayMode(dmXY);
    EXPECT_EQ(C->LeftCursorPos(), 50);
    EXPECT_EQ(C->RightCursorPos(), 200);
    EXPECT_EQ(C->LeftCursorSampleNr(), 50);
    EXPECT_EQ(C->RightCursorSampleNr(), 200);
    EXPECT_EQ(C->SamplesTotal(), 1000);
    EXPECT_EQ(C->GainFactor(), 1);
    EXPECT_EQ(C->SamplesOffset(), 0);
    C->SetDisplayMode(dmYt);
    C->SetRightCursorSampleNr(900);
    EXPECT_EQ(C->RightCursorPos(), 900);
    // Beyond the right edge: the edge.
    C->SetSamplesTotal(500);
    C->SetRightCursorSampleNr(499);
    C->SetSamplesTotal(250);
    C->SetDisplayMode(dmXY);
    EXPECT_LE(C->RightCursorPos(), 1000);
    EXPECT_LT(C->LeftCursorPos(), C->RightCursorPos());
}

} // namespace
