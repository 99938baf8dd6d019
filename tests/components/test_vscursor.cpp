#include "support_components.h"
#include "support_graphhost.h"

#include "components/graph.h"
#include "components/vscursor.h"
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

TEST(VoltCursorArithmetic, RowsAndVoltsBothWays) {
    const TVoltScale plain{402, 8, 1, 0}; // h = 200
    struct Case {
        int Row;
        Extended Volts;
    } cases[] = {{0, 8}, {200, 0}, {400, -8}, {100, 4}, {300, -4}, {402, -8.08L}};
    for (const Case& c : cases) {
        int row = -1;
        ASSERT_TRUE(VoltToRow(plain, c.Volts, row));
        EXPECT_EQ(row, c.Row) << double(c.Volts);
        Extended v = 99;
        ASSERT_TRUE(RowToVolt(plain, c.Row, v));
        EXPECT_NEAR(double(v), double(c.Volts), 1e-15) << c.Row;
    }
    // Gain 2, offset 2: row 0 shows (8 - 2) / 2 = 3 V, row 400 -5 V.
    const TVoltScale scaled{402, 8, 2, 2};
    int row = 0;
    ASSERT_TRUE(VoltToRow(scaled, 3, row));
    EXPECT_EQ(row, 0);
    ASSERT_TRUE(VoltToRow(scaled, -5, row));
    EXPECT_EQ(row, 400);
    ASSERT_TRUE(VoltToRow(scaled, -1, row)); // the centre row
    EXPECT_EQ(row, 200);
    ASSERT_TRUE(VoltToRow(plain, 0.02L, row)); // 199.5 to even
    EXPECT_EQ(row, 200);

    // Divisors at 0: the conversion is skipped and nothing changes.
    row = 17;
    EXPECT_FALSE(VoltToRow({402, 0, 1, 0}, 4, row));
    EXPECT_FALSE(VoltToRow({402, 5e-7L, 1, 0}, 4, row));
    EXPECT_EQ(row, 17);
    Extended v = 3;
    EXPECT_FALSE(RowToVolt({402, 8, 0, 0}, 100, v));
    EXPECT_FALSE(RowToVolt({402, 8, -1e-6L, 0}, 100, v));
    EXPECT_EQ(v, 3);
    // A layer 2 high has no rows to scale: every row reads 0.
    EXPECT_TRUE(RowToVolt({2, 8, 1, 0}, 50, v));
    EXPECT_EQ(v, 0);
}

// A model 1002 x 402 over 1000 samples: one sample a column; the left pair
// at column 100, row 50, the right pair at column 200, row 250.
struct CursorModel : TVoltSampleModel {
    CursorModel() {
        Width = 1002;
        Height = 402;
        Changed = [this] { ++Changes; };
        SetRightCursorSampleNr(200);
        SetLeftCursorSampleNr(100);
        SetLeftCursorPosVert(50);
        SetRightCursorPosVert(250);
        Changes = 0;
    }
    int Changes = 0;
};

TEST(VoltCursorPositions, TheScaleMovesTheLinesAndKeepsTheValues) {
    CursorModel m;
    EXPECT_DOUBLE_EQ(double(m.LeftCursorVoltValue), 6); // rows set the values
    EXPECT_DOUBLE_EQ(double(m.RightCursorVoltValue), -2);
    m.SetLeftCursorVoltValue(4);
    EXPECT_EQ(m.nLeftRow, 100);
    m.SetGainFactorVert(2); // 4 V now stands where 8 V stood
    EXPECT_EQ(m.nLeftRow, 0);
    EXPECT_EQ(m.nRightRow, 300); // -2 V x 2
    EXPECT_EQ(m.LeftCursorVoltValue, 4);
    EXPECT_EQ(m.RightCursorVoltValue, -2);
    EXPECT_TRUE(m.bVoltsFollowRows);

    // Changes of 1e-6 or less are ignored.
    const int changes = m.Changes;
    m.SetLeftCursorVoltValue(4 + 1e-7L);
    m.SetGainFactorVert(2 + 1e-7L);
    EXPECT_EQ(m.LeftCursorVoltValue, 4);
    EXPECT_EQ(m.GainFactorVert, 2);
    EXPECT_EQ(m.Changes, changes);

    // No sensitivity: stored, but the rows and values stay.
    m.SetSensitivity(0);
    EXPECT_EQ(m.Sensitivity, 0);
    EXPECT_EQ(m.nLeftRow, 0);
    EXPECT_EQ(m.nRightRow, 300);
    EXPECT_EQ(m.LeftCursorVoltValue, 4);
    m.SetSensitivity(8);

    // A row sets the value unless the gain is 0.
    m.SetLeftCursorPosVert(200);
    EXPECT_EQ(m.LeftCursorVoltValue, 0);
    m.SetGainFactorVert(0);
    m.SetLeftCursorPosVert(100);
    EXPECT_EQ(m.nLeftRow, 100);
    EXPECT_EQ(m.LeftCursorVoltValue, 0);
    // Rows are not limited to the layer.
    m.SetGainFactorVert(1);
    m.SetRightCursorVoltValue(12);
    EXPECT_EQ(m.nRightRow, -100);
}

// ------------------------------------------------------------ hover

// Time cursors at columns 100 and 300, volt cursors at rows 50 and 250.
THoverState Layer400By300(TCursorType type) {
    THoverState s;
    s.Width = 400;
    s.Height = 300;
    s.LeftCol = 100;
    s.RightCol = 300;
    s.LeftRow = 50;
    s.RightRow = 250;
    s.Tolerance = 8;
    s.CursorType = type;
    return s;
}

TEST(VoltCursorHover, WhatThePointerIsOver) {
    const THoverState s = Layer400By300(ctHorizontalVertical);
    struct Case {
        const char* What;
        int X, Y;
        bool Small, Tracking;
        uint8_t Kind;
        TCursor Shape;
    } cases[] = {
        {"left time line", 100, 150, false, false, 2, crHSplit},
        {"left crossing", 104, 54, false, false, 3, crSizeAll},
        {"left volt line", 200, 50, false, false, 1, crVSplit},
        {"right crossing", 300, 250, false, false, 6, crSizeAll},
        {"right time line", 292, 20, false, false, 5, crHSplit},
        {"right volt line", 150, 258, false, false, 4, crVSplit},
        {"nothing", 200, 150, false, false, 0, crDefault},
        {"just too far", 109, 150, false, false, 0, crDefault},
        // small cursors: only the crossings, within 16
        {"small: a time line", 100, 150, true, false, 0, crDefault},
        {"small: a volt line", 200, 50, true, false, 0, crDefault},
        {"small: left crossing", 110, 60, true, false, 3, crSizeAll},
        {"small: right crossing", 316, 234, true, false, 6, crSizeAll},
        // tracking: the volt lines cannot be grabbed, crossings are time
        {"tracking: crossing", 104, 54, false, true, 2, crHSplit},
        {"tracking: volt line", 200, 50, false, true, 0, crDefault},
        {"tracking: right crossing", 300, 250, false, true, 5, crHSplit},
        {"tracking small: crossing", 110, 60, true, true, 2, crHSplit},
        {"tracking small: time line", 100, 150, true, true, 0, crDefault},
    };
    for (const Case& c : cases) {
        THoverState t = s;
        t.SmallCursors = c.Small;
        t.Tolerance = c.Small ? 16 : 8;
        t.AutoTracking = c.Tracking;
        EXPECT_EQ(ClassifyHover(t, c.X, c.Y), (THit{c.Kind, c.Shape})) << c.What;
    }
}

TEST(VoltCursorHover, ExactlyOnTheRightTimeCursorTakesTheRightOne) {
    THoverState s = Layer400By300(ctVertical);
    s.RightCol = 104;
    EXPECT_EQ(ClassifyHover(s, 104, 150).Kind, 5);
    EXPECT_EQ(ClassifyHover(s, 103, 150).Kind, 2);
    EXPECT_EQ(ClassifyHover(s, 106, 150).Kind, 2);
    // ctVertical: volt lines are not there.
    EXPECT_EQ(ClassifyHover(s, 100, 50).Kind, 2);
    EXPECT_EQ(ClassifyHover(s, 200, 50).Kind, 0);
}

TEST(VoltCursorHover, CursorsBeyondTheEdgesAreGrabbedInTheBands) {
    THoverState s = Layer400By300(ctHorizontalVertical);
    s.LeftRow = -5;
    struct Case {
        const char* What;
        int LeftCol, RightCol, LeftRow, RightRow;
        int X, Y;
        uint8_t Kind;
    } cases[] = {
        {"left row above", 100, 300, -5, 250, 200, 7, 1},
        {"below the band", 100, 300, -5, 250, 200, 8, 0},
        {"at its time line", 100, 300, -5, 250, 104, 3, 3},
        {"right row above", 100, 300, 50, -5, 200, 2, 4},
        {"right row above, at its line", 100, 300, 50, -5, 305, 2, 6},
        {"both above: the nearer", 100, 300, -40, -5, 200, 2, 4},
        {"both above: a tie is left", 100, 300, -5, -5, 200, 2, 1},
        {"right row below", 100, 300, 50, 320, 200, 295, 4},
        {"both below: the nearer", 100, 300, 310, 330, 200, 295, 1},
        {"left column left", -20, 300, 50, 250, 3, 150, 2},
        {"left column left, at its row", -20, 300, 50, 250, 3, 56, 3},
        {"right column right", 100, 450, 50, 250, 395, 150, 5},
        {"right column right, at its row", 100, 450, 50, 250, 395, 245, 6},
        {"both right: the nearer", 410, 450, 50, 250, 395, 150, 2},
        // the top band comes first and decides
        {"top before left", -20, 300, -5, 250, 3, 3, 1},
    };
    for (const Case& c : cases) {
        THoverState t = s;
        t.LeftCol = c.LeftCol;
        t.RightCol = c.RightCol;
        t.LeftRow = c.LeftRow;
        t.RightRow = c.RightRow;
        EXPECT_EQ(ClassifyHover(t, c.X, c.Y).Kind, c.Kind) << c.What;
    }
    // With small cursors a band gives the crossing; while tracking, the top
    // and bottom bands are off and the others give the time cursor.
    s.SmallCursors = true;
    s.Tolerance = 16;
    EXPECT_EQ(ClassifyHover(s, 200, 3).Kind, 3);
    s.AutoTracking = true;
    EXPECT_EQ(ClassifyHover(s, 200, 3).Kind, 0);
    s.LeftCol = -20;
    EXPECT_EQ(ClassifyHover(s, 3, 150), (THit{2, crHSplit}));
}

// ------------------------------------------------------------ drags

TEST(VoltCursorDrag, TheLeftTimeCursorPulledAcrossTheRightOneExchangesThePairs) {
    CursorModel m;
    uint8_t kind = DragStep(m, 2, 150, 60);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(m.LeftCursorPos, 150);
    EXPECT_EQ(m.LeftCursorSampleNr, 150);
    EXPECT_EQ(m.nLeftRow, 50); // a time cursor does not move its row

    kind = DragStep(m, 2, 250, 60);
    EXPECT_EQ(kind, 5); // going on as the right cursor
    EXPECT_EQ(m.RightCursorSampleNr, 201);
    EXPECT_EQ(m.RightCursorPos, 201);
    EXPECT_EQ(m.LeftCursorPos, 200); // where the right one was
    EXPECT_EQ(m.LeftCursorSampleNr, 200);
    EXPECT_EQ(m.nLeftRow, 250); // the rows exchanged
    EXPECT_EQ(m.nRightRow, 50);
    kind = DragStep(m, kind, 300, 60);
    EXPECT_EQ(kind, 5);
    EXPECT_EQ(m.RightCursorPos, 300);
    EXPECT_EQ(m.LeftCursorPos, 200);
    EXPECT_GT(m.Changes, 0); // reported during the drag
}

TEST(VoltCursorDrag, TheRightTimeCursorPulledAcrossTheLeftOneMirrorsIt) {
    CursorModel m;
    const uint8_t kind = DragStep(m, 5, 50, 70);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(m.LeftCursorSampleNr, 99);
    EXPECT_EQ(m.LeftCursorPos, 99);
    EXPECT_EQ(m.RightCursorPos, 100);
    EXPECT_EQ(m.RightCursorSampleNr, 100);
    EXPECT_EQ(m.nLeftRow, 250);
    EXPECT_EQ(m.nRightRow, 50);
}

TEST(VoltCursorDrag, WithoutRoomToStepNoExchangeHappens) {
    CursorModel m;
    m.SetRightCursorSampleNr(999);
    ASSERT_EQ(m.RightCursorPos, 999);
    EXPECT_EQ(DragStep(m, 2, 1000, 60), 2);
    EXPECT_EQ(m.LeftCursorPos, 999); // stopped on the right one's column
    EXPECT_EQ(m.RightCursorSampleNr, 999);
    EXPECT_EQ(m.LeftCursorSampleNr, 998);
    EXPECT_EQ(m.nLeftRow, 50);

    CursorModel l;
    l.SetLeftCursorSampleNr(0);
    EXPECT_EQ(DragStep(l, 5, -30, 60), 5);
    EXPECT_EQ(l.RightCursorPos, 0);
    EXPECT_EQ(l.LeftCursorPos, 0);
}

TEST(VoltCursorDrag, CrossingsCarryTheirRowAndLinesStayInside) {
    CursorModel m;
    EXPECT_EQ(DragStep(m, 3, 140, 80), 3);
    EXPECT_EQ(m.LeftCursorPos, 140);
    EXPECT_EQ(m.nLeftRow, 80);
    // Across the right pair: the left pair takes the right one's place and
    // row, the dragged crossing goes on as the right one.
    EXPECT_EQ(DragStep(m, 3, 260, 90), 6);
    EXPECT_EQ(m.LeftCursorPos, 200);
    EXPECT_EQ(m.nLeftRow, 250);
    EXPECT_EQ(m.RightCursorPos, 201);
    EXPECT_EQ(m.nRightRow, 90);
    // Held inside 0 .. W - 2 and 0 .. H - 2.
    EXPECT_EQ(DragStep(m, 6, 5000, 900), 6);
    EXPECT_EQ(m.RightCursorPos, 1000);
    EXPECT_EQ(m.nRightRow, 400);
    EXPECT_EQ(DragStep(m, 1, 10, -50), 1);
    EXPECT_EQ(m.nLeftRow, 0);
    EXPECT_DOUBLE_EQ(double(m.LeftCursorVoltValue), 8);
    EXPECT_EQ(DragStep(m, 4, 10, 150), 4);
    EXPECT_EQ(m.nRightRow, 150);
    EXPECT_EQ(DragStep(m, 2, -50, 0), 2);
    EXPECT_EQ(m.LeftCursorPos, 0);
}

// ------------------------------------------------------------ the control

// Draws what the cursors should show, on white.
struct XorPicture {
    int W, H;
    std::vector<TColor> Pixels;
    XorPicture(int w, int h) : W(w), H(h), Pixels(size_t(w * h), clWhite) {}
    void Set(int x, int y, TColor pen) {
        if (x >= 0 && y >= 0 && x < W && y < H) Pixels[size_t(y * W + x)] ^= pen;
    }
    // An axis-aligned line without its end point.
    void Line(int x0, int y0, int x1, int y1, TColor pen) {
        if (x0 == x1)
            for (int y = y0; y != y1; y += y1 > y0 ? 1 : -1)
                Set(x0, y, pen);
        else
            for (int x = x0; x != x1; x += x1 > x0 ? 1 : -1)
                Set(x, y0, pen);
    }
    void Cross(int x, int y, TColor pen) {
        Line(x, y - 2, x, y + 3, pen);
        Line(x - 2, y, x + 3, y, pen);
    }
    // The host's pixels as a picture.
    static XorPicture Of(const TPixelSnapshot& s) {
        XorPicture p(s.Width, s.Height);
        p.Pixels = s.Pixels;
        return p;
    }
    bool operator==(const XorPicture& o) const { return Pixels == o.Pixels; }
};

class VoltSampleCursors : public test::ComponentFixture, protected test::TLayerMouse {
protected:
    void SetUp() override {
        ComponentFixture::SetUp();
        Graph = new test::TGraphTestHost(Host, clWhite);
        Graph->SetBounds(10, 10, 402, 302); // 400 samples: one a column
        C = new TVoltSampleCursors(Host);
        C->SetParent(Graph);
        C->SetAlign(alClient);
        Form = Host;
        Layer = C;
        C->SetVisible(true); // hidden, it would not be aligned
        C->SetBackgroundColor(clWhite);
        C->SetCursorType(ctHorizontalVertical);
        C->SetSamplesTotalHor(400);
        C->SetRightCursorSampleNr(300);
        C->SetLeftCursorSampleNr(100);
        C->SetLeftCursorPosVert(50);
        C->SetRightCursorPosVert(250);
        C->OnChange = [this](TObject*) { Log.push_back("change"); };
        C->OnMouseCursorShapeChange = [this](TObject* sender, TCursor shape) {
            EXPECT_EQ(sender, C);
            Shapes.push_back(shape);
        };
        Settle();
    }
    void TearDown() override {
        Screen.SetCursor(crDefault);
        ComponentFixture::TearDown();
    }
    // What the four cursors should look like on white.
    XorPicture Expected() const {
        const int w = C->Width(), h = C->Height();
        XorPicture p(w, h);
        const TColor pen = clWhite; // black on white
        const int lh = C->LeftCursorPosHor(), rh = C->RightCursorPosHor();
        const int lv = C->LeftCursorPosVert(), rv = C->RightCursorPosVert();
        const bool small = C->DrawSmallCursors();
        auto time = [&](int x, int y) {
            if (small) {
                TLineSpan s = ShortLineSpan(y, h);
                p.Line(x, s.From, x, s.To, pen);
            } else {
                p.Line(x, 1, x, h - 2, pen);
            }
        };
        auto volt = [&](int x, int y) {
            TLineSpan s = small ? ShortLineSpan(x, w) : FullLineSpan(w);
            p.Line(s.From, y, s.To, y, pen);
        };
        time(lh, lv);
        time(rh, rv);
        volt(lh, lv);
        p.Cross(lh, lv, clBlack ^ 0xFF7FFF);
        volt(rh, rv);
        p.Cross(rh, rv, pen);
        return p;
    }
    XorPicture Shown() const { return XorPicture::Of(Snapshot(Graph)); }

    test::TGraphTestHost* Graph = nullptr;
    TVoltSampleCursors* C = nullptr;
    std::vector<std::string> Log;
    std::vector<TCursor> Shapes;
};

TEST_F(VoltSampleCursors, ConstructionDefaults) {
    auto* c = new TVoltSampleCursors(Host);
    EXPECT_FALSE(c->Visible());
    EXPECT_EQ(c->CursorType(), ctVertical);
    EXPECT_EQ(c->LeftCursorPosVert(), 10);
    EXPECT_EQ(c->RightCursorPosVert(), 20);
    EXPECT_EQ(c->LeftCursorVoltValue(), 4);
    EXPECT_EQ(c->RightCursorVoltValue(), -4);
    EXPECT_EQ(c->Sensitivity(), 8);
    EXPECT_EQ(c->GainFactorVert(), 1);
    EXPECT_EQ(c->nHitTolerance(), 8);
    EXPECT_FALSE(c->DrawSmallCursors());
    EXPECT_FALSE(c->bAutoTracking);
    EXPECT_TRUE(c->bVoltCursorsNotDrawn());
    EXPECT_EQ(TVoltSampleCursors::HiddenProperty("SamplesTotal"), "Do not use this property");
    EXPECT_EQ(TVoltSampleCursors::HiddenProperty("OnMouseUp"), "Do not use this property");
    EXPECT_EQ(TVoltSampleCursors::HiddenProperty("SamplesTotalHor"), "");
    // Small cursors need both kinds of cursor.
    c->SetDrawSmallCursors(true);
    EXPECT_FALSE(c->DrawSmallCursors());
    c->SetCursorType(ctHorizontalVertical);
    c->SetDrawSmallCursors(true);
    EXPECT_EQ(c->nHitTolerance(), 16);
    c->SetCursorType(ctVertical);
    EXPECT_FALSE(c->DrawSmallCursors());
    EXPECT_EQ(c->nHitTolerance(), 8);
}

TEST_F(VoltSampleCursors, LinesAndCrossesAsDrawnAndAfterARepaint) {
    ASSERT_EQ(C->LeftCursorPosHor(), 100);
    ASSERT_EQ(C->RightCursorPosHor(), 300);
    EXPECT_TRUE(Shown() == Expected());
    // Moves draw incrementally into the same picture a repaint gives.
    C->SetLeftCursorPosVert(80);
    C->SetLeftCursorPosHor(60);
    C->SetRightCursorVoltValue(-6); // row 150 + 0.75 x 150 = 262.5, to even
    EXPECT_EQ(C->RightCursorPosVert(), 262);
    const XorPicture moved = Shown();
    EXPECT_TRUE(moved == Expected());
    Graph->Repaint();
    EXPECT_TRUE(Shown() == moved);

    // Small cursors: short segments and crosses only.
    C->SetDrawSmallCursors(true);
    EXPECT_TRUE(Shown() == Expected());
    C->SetLeftCursorPosHor(8); // the segments are cut at column 1
    C->SetRightCursorPosVert(296);
    EXPECT_TRUE(Shown() == Expected());
    Graph->Repaint();
    EXPECT_TRUE(Shown() == Expected());

    // Time cursors only.
    C->SetCursorType(ctVertical);
    XorPicture times(C->Width(), C->Height());
    times.Line(8, 1, 8, 300, clWhite);
    times.Line(300, 1, 300, 300, clWhite);
    EXPECT_TRUE(Shown() == times);
    EXPECT_TRUE(C->bVoltCursorsNotDrawn());
    C->SetCursorType(ctHorizontalVertical);
    EXPECT_TRUE(Shown() == Expected());
}

TEST_F(VoltSampleCursors, DraggingACrossingReportsAndSnapsAtTheRelease) {
    Hover(104, 54);
    EXPECT_EQ(C->HitKind(), 3);
    EXPECT_EQ(C->Cursor(), crSizeAll);
    EXPECT_EQ(Shapes, (std::vector<TCursor>{crSizeAll}));
    Press(104, 54);
    EXPECT_EQ(C->DragKind(), 3);
    EXPECT_EQ(Screen.Cursor(), crNone); // the cross stands in for the pointer
    Drag(150, 90);
    EXPECT_EQ(C->LeftCursorPosHor(), 150);
    EXPECT_EQ(C->LeftCursorPosVert(), 90);
    EXPECT_EQ(C->LeftCursorSampleNr(), 150);
    EXPECT_FALSE(Log.empty()); // reported during the drag
    Log.clear();
    Release(150, 90);
    EXPECT_EQ(C->DragKind(), 0);
    EXPECT_EQ(Screen.Cursor(), crDefault);
    EXPECT_EQ(C->Cursor(), crDefault);
    EXPECT_EQ(Shapes.back(), crDefault);
    ASSERT_FALSE(Log.empty()); // and once more at the end
    EXPECT_EQ(C->SamplesOffsetHor(), 0);
    EXPECT_EQ(C->LeftCursorPosHor(), 150);
    EXPECT_TRUE(Shown() == Expected());
}

TEST_F(VoltSampleCursors, ARightPressCancelsTheDrag) {
    Hover(200, 250);
    ASSERT_EQ(C->HitKind(), 4);
    Press(200, 250);
    Drag(200, 120);
    EXPECT_EQ(C->RightCursorPosVert(), 120);
    Press(300, 120, Qt::RightButton);
    EXPECT_EQ(C->DragKind(), 0);
    EXPECT_EQ(C->RightCursorPosVert(), 250);
    EXPECT_EQ(C->LeftCursorPosHor(), 100);
    EXPECT_EQ(C->RightCursorPosHor(), 300);
    EXPECT_EQ(C->LeftCursorPosVert(), 50);
    Release(300, 120, Qt::RightButton);
    Release(300, 120);
    EXPECT_EQ(C->RightCursorPosVert(), 250);
    EXPECT_TRUE(Shown() == Expected());

    // A time cursor pulled across the other one exchanges the pairs.
    Hover(100, 150);
    Press(100, 150);
    EXPECT_EQ(C->DragKind(), 2);
    EXPECT_EQ(Screen.Cursor(), crDefault); // a line keeps the pointer
    Drag(350, 150);
    EXPECT_EQ(C->DragKind(), 5);
    EXPECT_EQ(C->RightCursorPosHor(), 301); // one sample on; the next move follows
    EXPECT_EQ(C->LeftCursorPosHor(), 300);
    EXPECT_EQ(C->LeftCursorSampleNr(), 300);
    EXPECT_EQ(C->RightCursorPosVert(), 50);
    EXPECT_EQ(C->LeftCursorPosVert(), 250);
    Drag(360, 150);
    EXPECT_EQ(C->RightCursorPosHor(), 360);
    Release(360, 150);
    EXPECT_TRUE(Shown() == Expected());
}

TEST_F(VoltSampleCursors, ShapesAreToldOnlyWhileVisible) {
    C->MouseMove({}, 200, 50); // passed on by the display
    EXPECT_EQ(Shapes, (std::vector<TCursor>{crVSplit}));
    C->SetVisible(false);
    C->MouseMove({}, 100, 150);
    EXPECT_EQ(C->Cursor(), crHSplit);
    EXPECT_EQ(Shapes.size(), 1u);
    C->SetVisible(true);
    C->MouseMove({}, 200, 150);
    EXPECT_EQ(Shapes, (std::vector<TCursor>{crVSplit, crDefault}));
    // While tracking, a volt line cannot be grabbed.
    C->bAutoTracking = true;
    C->MouseMove({}, 200, 50);
    EXPECT_EQ(C->HitKind(), 0);
    C->MouseMove({}, 104, 54);
    EXPECT_EQ(C->HitKind(), 2);
    EXPECT_EQ(C->Cursor(), crHSplit);
}

TEST_F(VoltSampleCursors, TheGraphsSizeMovesTheLines) {
    Graph->SetBounds(10, 10, 802, 602);
    Settle();
    EXPECT_EQ(C->Width(), 802);
    EXPECT_EQ(C->LeftCursorPosHor(), 200); // sample 100 of 400 on 800 columns
    EXPECT_EQ(C->RightCursorPosHor(), 600);
    EXPECT_EQ(C->LeftCursorPosVert(), 100); // the values stay
    EXPECT_TRUE(Shown() == Expected());

    // In XY mode the "samples" are pixels and the columns keep their place.
    C->SetDisplayMode(dmXY);
    C->SetSamplesTotalHor(800);
    C->SetLeftCursorPosHor(200);
    C->SetRightCursorPosHor(600);
    Graph->SetBounds(10, 10, 402, 302);
    Settle();
    EXPECT_EQ(C->SamplesTotalHor(), 400);
    EXPECT_EQ(C->LeftCursorPosHor(), 100);
    EXPECT_EQ(C->RightCursorPosHor(), 301); // 300.75
    EXPECT_TRUE(Shown() == Expected());
}

} // namespace

// ------------------------------------------------------------ on the graph

class LayersOnTheGraph : public test::ComponentFixture {};

TEST_F(LayersOnTheGraph, CursorsAndZoomBoxFollowTheGraphAndSurviveItsRepaints) {
    auto* graph = new TGraphDisplay(Host);
    graph->SetParent(Host);
    graph->SetBounds(10, 10, 402, 302);
    for (int x = 1; x <= TraceColumnCount(402); ++x) {
        const auto y = static_cast<int32_t>(std::lround(100 * std::sin(x / 30.0)));
        graph->TraceData[1][2 * x - 1] = y;
        graph->TraceData[1][2 * x] = y;
    }
    graph->TraceVisible[1] = true;
    auto* zoom = new TZoomBox(Host);
    zoom->SetParent(graph);
    zoom->SetAlign(alClient);
    zoom->Hide();
    auto* cursors = new TVoltSampleCursors(Host);
    cursors->SetParent(graph);
    cursors->SetAlign(alClient);
    cursors->SetVisible(true);
    cursors->SetBackgroundColor(graph->clBackColor());
    cursors->SetCursorType(ctHorizontalVertical);
    cursors->SetSamplesTotalHor(400);
    cursors->SetRightCursorSampleNr(300);
    cursors->SetLeftCursorSampleNr(100);
    cursors->SetLeftCursorVoltValue(2);
    Settle();

    // Moving a cursor and moving it back gives the picture a repaint gives.
    const TPixelSnapshot shown = Snapshot(graph);
    cursors->SetLeftCursorPosHor(150);
    cursors->SetLeftCursorPosHor(100);
    EXPECT_EQ(Snapshot(graph), shown);
    graph->Repaint();
    EXPECT_EQ(Snapshot(graph), shown);
    EXPECT_EQ(Snapshot(graph).At(100, 200), clBlack); // on the white background

    // A larger graph: the cursors keep their samples and values.
    graph->SetBounds(10, 10, 802, 402);
    Settle();
    EXPECT_EQ(cursors->Width(), 802);
    EXPECT_EQ(cursors->LeftCursorPosHor(), 200);
    EXPECT_EQ(cursors->LeftCursorPosVert(), 150); // 2 V of 8: a quarter of 200 rows up
    const TPixelSnapshot larger = Snapshot(graph);
    graph->Repaint();
    EXPECT_EQ(Snapshot(graph), larger);

    // The zoom box over it: its outline goes with the graph's repaint when
    // it is hidden again.
    zoom->Show();
    zoom->BringToFront();
    Settle();
    EXPECT_EQ(zoom->Width(), 802); // aligned once shown
    const TPixelSnapshot withBox = Snapshot(graph);
    const test::TLayerMouse mouse{Host, zoom};
    mouse.Press(100, 50);
    mouse.Drag(300, 150);
    EXPECT_NE(Snapshot(graph), withBox);
    mouse.Release(300, 150);
    zoom->Hide();
    Settle();
    EXPECT_EQ(Snapshot(graph), larger);
}
