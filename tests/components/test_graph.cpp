#include "support_components.h"

#include "components/graph.h"
#include "platform/application.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using namespace kardeno;
using kardeno::test::Snapshot;
using kardeno::test::TPixelSnapshot;

namespace {

// ------------------------------------------------------------ arithmetic

TEST(GraphArithmetic, ColumnsAreClampedIntoTheDrawableRowsAndOrdered) {
    struct Case {
        int32_t A, B, Height;
        TColumnSegment Want;
    } cases[] = {
        {10000, 10000, 300, {148, 148}},     // centre 149: row 297 = Height - 3
        {-10000, -10000, 300, {-148, -148}}, // row 1
        {5, 5, 300, {5, 5}},
        {3, -2, 300, {3, -2}},
        {-2, 3, 300, {3, -2}}, // either order
        {-10000, 10000, 300, {148, -148}},
        {0, 0, 101, {0, 0}}, // centre 49, rows 1 .. 98
        {60, -60, 101, {49, -48}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampTraceColumn(c.A, c.B, c.Height), c.Want) << c.A << "," << c.B;
    EXPECT_EQ(GraphCentreRow(300) + 148, 297);
    EXPECT_EQ(GraphCentreRow(300) - 148, 1);
}

TEST(GraphArithmetic, ColumnCountStopsAtTheSixteenBitLimit) {
    EXPECT_EQ(TraceColumnCount(200), 197);
    EXPECT_EQ(TraceColumnCount(3), 0);
    EXPECT_EQ(TraceColumnCount(0), 0);
    EXPECT_EQ(TraceColumnCount(32770), 32767);
    EXPECT_EQ(TraceColumnCount(100000), 32767);
}

TEST(GraphArithmetic, LinearGridOfA402By250Graph) {
    TLogGridPositions none;
    TGraticuleLayout g = ComputeGridLayout(402, 250, 10, atLin, none, true);
    EXPECT_EQ(g.HorLineRows, (std::vector<int>{31, 62, 93, 124, 155, 186, 217}));
    EXPECT_EQ(g.VerLineColumns, (std::vector<int>{40, 80, 120, 160, 200, 240, 280, 320, 360}));
    ASSERT_EQ(g.HorDotColumns.size(), 50u); // 5 dots per division
    EXPECT_EQ(g.HorDotColumns.front(), 8);
    EXPECT_EQ(g.HorDotColumns.back(), 400);
    ASSERT_EQ(g.VerDotRows.size(), 40u);
    EXPECT_EQ(g.VerDotRows[0], 6);  // round(6.2)
    EXPECT_EQ(g.VerDotRows[1], 12); // round(12.4)
    EXPECT_EQ(g.VerDotRows[4], 31); // 31.0
    EXPECT_EQ(g.VerDotRows[39], 248);
    // Rise-time lines: 46.5 and 201.5 round to even.
    EXPECT_EQ(g.RiseRows, (std::vector<int>{46, 202}));
    ASSERT_EQ(g.RiseDotColumns.size(), 100u);
    EXPECT_EQ(g.RiseDotColumns[0], 4);
    EXPECT_EQ(g.RiseLabelColumn, 4);

    TGraticuleLayout plain = ComputeGridLayout(402, 250, 10, atLin, none, false);
    EXPECT_TRUE(plain.RiseRows.empty());
    EXPECT_TRUE(plain.RiseDotColumns.empty());

    TGraticuleLayout one = ComputeGridLayout(200, 100, 1, atLin, none, false);
    EXPECT_TRUE(one.VerLineColumns.empty());
    EXPECT_EQ(one.HorDotColumns, (std::vector<int>{40, 79, 119, 158, 198}));
}

TEST(GraphArithmetic, RiseTimeLabelsSitOnTheirLines) {
    // "100" at 1.5 eighths, "90" at 2, "10" at 6, "0" at 6.5, centred on the
    // text height.
    EXPECT_EQ(RiseLabelRow(250, 1.5, 13), 40); // 46.875 - 6.5
    EXPECT_EQ(RiseLabelRow(250, 2, 13), 56);   // 62.5 - 6.5 = 56 (tie to even)
    EXPECT_EQ(RiseLabelRow(250, 6.5, 12), 197);
}

TEST(GraphArithmetic, LogarithmicDotSpacingClasses) {
    struct Case {
        int Spacing;
        std::vector<int> Factors;
    } cases[] = {
        {-5, {}},
        {3, {}},
        {4, {4}},
        {9, {4}},
        {10, {2, 5}},
        {29, {2, 5}},
        {30, {2, 4, 6, 8, 10}},
        {49, {2, 4, 6, 8, 10}},
        {50, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {400, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogDotFactors(c.Spacing), c.Factors) << c.Spacing;
}

TEST(GraphArithmetic, LogarithmicGridLinesAndDots) {
    TLogGridPositions pos;
    pos.Fill(0);
    pos[1] = -20; // a line left of the axis: no line, but dots towards the next
    pos[2] = 10;  // 30 apart
    pos[3] = 110; // 100 apart
    pos[4] = 500; // beyond W - 2
    TGraticuleLayout g = ComputeGridLayout(202, 100, 10, atLog, pos, false);
    // Lines at positions 0 .. W - 2 only; unused entries (0) lie on column 0.
    std::multiset<int> lines(g.VerLineColumns.begin(), g.VerLineColumns.end());
    EXPECT_EQ(lines.count(10), 1u);
    EXPECT_EQ(lines.count(110), 1u);
    EXPECT_EQ(lines.count(500), 0u);
    EXPECT_EQ(lines.count(-20), 0u);
    EXPECT_EQ(lines.count(0), 66u);
    // k = 1: p -20, d 30: factors 2, 4, 6, 8, 10 -> -11, -2, 3, 7, 10; the
    // negative ones are dropped. k = 2: p 10, d 100: 1..9. k = 3: p 110,
    // d 390: 1..9, of which only 110 lies within W - 2. k = 4: d -500: none.
    std::vector<int> want{3, 7, 10, 10, 40, 58, 70, 80, 88, 95, 100, 105, 110};
    EXPECT_EQ(g.HorDotColumns, want);
    EXPECT_EQ(g.HorDotColumns.back(), 110);
}

TEST(GraphArithmetic, XorPenShowsTheColourOnTheBackground) {
    EXPECT_EQ(XorPenFor(clLime, clWhite), 0xFF00FF);
    EXPECT_EQ(XorPenFor(clLime, clBlack), clLime);
    EXPECT_EQ(XorPenFor(0x0000B0, 0x0000B0), 0);
}

// ------------------------------------------------------------ the control

// Counts the paints.
struct CountingGraph : TGraphDisplay {
    using TGraphDisplay::TGraphDisplay;
    int Paints = 0;

protected:
    void Paint() override {
        ++Paints;
        TGraphDisplay::Paint();
    }
};

class Graph : public test::ComponentFixture {
protected:
    CountingGraph* MakeGraph(int width, int height) {
        auto* g = new CountingGraph(Host);
        g->SetParent(Host);
        g->SetBounds(10, 10, width, height);
        Settle();
        return g;
    }
    // Fills columns of slot n: entries 2x - 1 and 2x.
    static void SetColumn(TGraphDisplay* g, int n, int x, int32_t a, int32_t b) {
        g->TraceData[n][2 * x - 1] = a;
        g->TraceData[n][2 * x] = b;
    }
    // The pixels where two snapshots differ.
    static std::set<std::pair<int, int>> Changed(const TPixelSnapshot& a, const TPixelSnapshot& b) {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < a.Height; ++y)
            for (int x = 0; x < a.Width; ++x)
                if (a.At(x, y) != b.At(x, y)) out.insert({x, y});
        return out;
    }
};

TEST_F(Graph, ConstructionDefaults) {
    auto* g = new TGraphDisplay(Host);
    EXPECT_EQ(g->Width(), 200);
    EXPECT_EQ(g->Height(), 100);
    EXPECT_EQ(g->clBackColor(), clWhite);
    EXPECT_EQ(g->Color(), clWhite);
    EXPECT_EQ(g->clGridColor(), clGray);
    EXPECT_EQ(g->HorAxisType(), atLin);
    EXPECT_TRUE(g->bShowRiseTime());
    EXPECT_EQ(g->NumberHorDivs(), 10);
    EXPECT_EQ(g->rLoFreq(), 10);
    EXPECT_EQ(g->rHiFreq(), 10000);
    EXPECT_FALSE(g->bHoldUpdating());
    EXPECT_EQ(g->nXYPoints, 100);
    EXPECT_FALSE(g->bXYMode);
    EXPECT_TRUE(g->bCalibrateXor());
    const TColor defaults[] = {clLime, clAqua,  0x0080FF, clYellow, clRed,
                               clBlue, clGreen, clOlive,  clFuchsia};
    for (int n = 1; n <= 9; ++n) {
        EXPECT_TRUE(g->TraceErased[n]);
        EXPECT_FALSE(g->TraceVisible[n]);
        EXPECT_EQ(g->GetTraceColor(n), defaults[n - 1]);
        EXPECT_EQ(g->XorPenColor(n), defaults[n - 1]); // before any calibration
        EXPECT_EQ(g->TraceData[n][1], 0);
        EXPECT_EQ(g->TraceData[n][TraceBufferLength], 0);
    }
    EXPECT_EQ(g->XorPalette(2), 0x0000B0); // maroon
    EXPECT_THROW(g->TraceData[0], ERangeError);
    EXPECT_THROW(g->TraceData[10], ERangeError);
    EXPECT_THROW(g->TraceData[1][TraceBufferLength + 1], ERangeError);
    EXPECT_EQ(TGraphDisplay::HiddenProperty("BevelOuter"), "nvt");
    EXPECT_EQ(TGraphDisplay::HiddenProperty("Font"), "nvt");
    EXPECT_EQ(TGraphDisplay::HiddenProperty("Width"), "");
    EXPECT_EQ(TGraphDisplay::HiddenPanelProperties().size(), 17u);
}

TEST_F(Graph, SizesBelowTheMinimumAreRaisedOrIgnored) {
    auto* g = MakeGraph(300, 150);
    g->SetBounds(0, 0, 50, 40);
    EXPECT_EQ(g->Width(), 200);
    EXPECT_EQ(g->Height(), 100);
    g->SetWidth(250);
    g->SetWidth(199); // ignored
    g->SetHeight(99); // ignored
    EXPECT_EQ(g->Width(), 250);
    EXPECT_EQ(g->Height(), 100);
    static_cast<TControl*>(g)->SetWidth(10); // through the control: raised
    EXPECT_EQ(g->Width(), 200);
}

TEST_F(Graph, OffsetsColumnsAndSegments) {
    auto* g = MakeGraph(200, 300);
    TPixelSnapshot before = Snapshot(g);
    SetColumn(g, 1, 1, 10000, 10000);   // row 297
    SetColumn(g, 1, 2, -10000, -10000); // row 1
    SetColumn(g, 1, 3, 5, 5);           // one pixel, row 154
    SetColumn(g, 1, 4, 3, -2);          // rows 147 .. 152
    SetColumn(g, 1, 5, -2, 3);          // the same
    for (int x = 6; x <= 197; ++x)
        SetColumn(g, 1, x, 20, 20); // row 169
    SetColumn(g, 1, 198, -50, 50);  // entries 395, 396: beyond the columns drawn
    g->DrawTrace(1);
    std::set<std::pair<int, int>> want{{1, 297}, {2, 1}, {3, 154}};
    for (int y = 147; y <= 152; ++y) {
        want.insert({4, y});
        want.insert({5, y});
    }
    for (int x = 6; x <= 197; ++x)
        want.insert({x, 169});
    TPixelSnapshot after = Snapshot(g);
    // Changed pixels: exactly these (a grid dot under the trace changes too).
    EXPECT_EQ(Changed(before, after), want);
    // On the white background the lime trace shows lime.
    EXPECT_EQ(after.At(3, 154), clLime);
    EXPECT_EQ(after.At(1, 297), clLime);
    EXPECT_EQ(g->PrevTraceData[1][7], 3);
    EXPECT_EQ(g->PrevTraceData[1][8], -2);
    EXPECT_EQ(g->PrevTraceData[1][9], 3); // stored ordered
    EXPECT_EQ(g->PrevTraceData[1][10], -2);
    EXPECT_FALSE(g->TraceErased[1]);
}

TEST_F(Graph, XorRoundTripRestoresEveryPixel) {
    auto* g = MakeGraph(240, 160);
    TPixelSnapshot grid = Snapshot(g);
    auto fill = [&](int n, int seed) {
        for (int x = 1; x <= 237; ++x)
            SetColumn(g, n, x, ((x * seed) % 140) - 70, ((x * 7 + seed) % 90) - 45);
    };
    fill(1, 3);
    g->DrawTrace(1);
    TPixelSnapshot first = Snapshot(g);
    EXPECT_NE(first, grid);
    fill(1, 11);
    g->DrawTrace(1);
    fill(1, 29);
    g->DrawTrace(1);
    fill(1, 3);
    g->DrawTrace(1);
    EXPECT_EQ(Snapshot(g), first) << ::testing::PrintToString(
        test::Differences(Snapshot(g), first));
    // A second slot over the first: drawing both again changes nothing.
    fill(2, 5);
    g->DrawTrace(2);
    TPixelSnapshot both = Snapshot(g);
    g->DrawTrace(1);
    g->DrawTrace(2);
    EXPECT_EQ(Snapshot(g), both);

    // After Paint (slots not visible) the grid alone is back, and the first
    // DrawTrace erases nothing.
    g->Repaint();
    EXPECT_TRUE(g->TraceErased[1]);
    EXPECT_EQ(Snapshot(g), grid);
    g->DrawTrace(1);
    EXPECT_EQ(Snapshot(g), first);
}

TEST_F(Graph, EmptyColumnsShowNothingAndEraseNothing) {
    auto* g = MakeGraph(240, 160);
    TPixelSnapshot grid = Snapshot(g);
    // Columns 1..99 empty, the rest a line.
    auto fill = [&](int offset) {
        for (int x = 1; x <= 237; ++x)
            SetColumn(g, 1, x, x < 100 ? NoTraceColumn : offset, x < 100 ? 0 : offset);
    };
    fill(20);
    g->DrawTrace(1);
    TPixelSnapshot drawn = Snapshot(g);
    for (const auto& [x, y] : Changed(grid, drawn))
        EXPECT_GE(x, 100) << x << "," << y;
    EXPECT_FALSE(Changed(grid, drawn).empty());
    // The next record fills them: drawn there now, and the old line goes.
    for (int x = 1; x <= 237; ++x)
        SetColumn(g, 1, x, -30, -30);
    g->DrawTrace(1);
    // Empty again: the columns lose what they showed, the rest is redrawn.
    fill(20);
    g->DrawTrace(1);
    EXPECT_EQ(Snapshot(g), drawn) << ::testing::PrintToString(
        test::Differences(Snapshot(g), drawn));
    // Paint draws nothing there either.
    g->TraceVisible[1] = true;
    g->Repaint();
    EXPECT_EQ(Snapshot(g), drawn);
}

TEST_F(Graph, PaintRedrawsTheVisibleSlotsFromTheirData) {
    auto* g = MakeGraph(220, 120);
    TPixelSnapshot grid = Snapshot(g);
    for (int x = 1; x <= 217; ++x)
        SetColumn(g, 3, x, x % 30 - 15, x % 30 - 15);
    g->DrawTrace(3);
    TPixelSnapshot drawn = Snapshot(g);
    g->TraceVisible[3] = true;
    g->Repaint();
    EXPECT_EQ(Snapshot(g), drawn);
    EXPECT_FALSE(g->TraceErased[3]); // Paint drew it
    g->DrawTrace(3);                 // erases Paint's drawing, draws the same
    EXPECT_EQ(Snapshot(g), drawn);
    g->TraceVisible[3] = false;
    g->Repaint();
    EXPECT_EQ(Snapshot(g), grid);
}

TEST_F(Graph, XorPalettePensAndForeignColours) {
    auto* g = MakeGraph(200, 100);
    SetColumn(g, 1, 10, 0, 0);
    g->DrawTrace(1);
    EXPECT_FALSE(g->bCalibrateXor());
    EXPECT_EQ(g->XorPenColor(1), 0xFF00FF); // lime on white
    EXPECT_EQ(g->XorPenColor(2), 0x0000FF); // aqua on white
    for (int p = 1; p <= 20; ++p)
        EXPECT_EQ(g->XorPalette(p), ProgramColors[p].Color ^ 0xFFFFFF) << p;
    EXPECT_EQ(g->Canvas()->Pixels(10, GraphCentreRow(100)), clLime);

    g->SetTraceColor(1, 0x123456); // outside the palette: the pen stays
    EXPECT_EQ(g->GetTraceColor(1), 0x123456);
    EXPECT_EQ(g->XorPenColor(1), 0xFF00FF);
    g->SetTraceColor(1, clRed);
    EXPECT_EQ(g->XorPenColor(1), 0xFFFF00);

    // A new background recalibrates at the next DrawTrace, also when the
    // value is the same.
    g->SetclBackColor(clWhite);
    EXPECT_TRUE(g->bCalibrateXor());
    g->SetclBackColor(clBlack);
    EXPECT_EQ(g->Color(), clBlack);
    g->DrawTrace(1);
    EXPECT_EQ(g->XorPenColor(1), clRed);
    EXPECT_EQ(g->XorPalette(11), clLime);
}

TEST_F(Graph, WithoutABackgroundPixelTheCalibrationWaits) {
    auto* g = MakeGraph(200, 100);
    TCanvas* c = g->Canvas();
    c->Brush->Style = bsSolid;
    c->Brush->Color = clBlack;
    c->FillRect(Rect(0, 0, 200, 100)); // covers every white pixel
    SetColumn(g, 1, 5, 0, 0);
    g->DrawTrace(1);
    EXPECT_TRUE(g->bCalibrateXor());
    EXPECT_EQ(g->XorPenColor(1), clLime); // the pen before any calibration
    EXPECT_EQ(c->Pixels(5, GraphCentreRow(100)), clLime);
    // A background pixel only in the last rows or columns does not count.
    c->SetPixels(196, 50, clWhite);
    g->DrawTrace(1);
    EXPECT_TRUE(g->bCalibrateXor());
    c->SetPixels(195, 97, clWhite);
    g->DrawTrace(1);
    EXPECT_TRUE(g->bCalibrateXor());
    c->SetPixels(195, 96, clWhite);
    g->DrawTrace(1);
    EXPECT_FALSE(g->bCalibrateXor());
}

TEST_F(Graph, ShallowScreensMeasureThePaletteOnTheCanvas) {
    struct DepthGuard {
        ~DepthGuard() { ScreenColorDepth = 32; }
    } guard;
    ScreenColorDepth = 16;
    auto* g = MakeGraph(200, 100);
    g->DrawTrace(1);
    // The probe on the background gives what the computation gives.
    for (int p = 1; p <= 20; ++p)
        EXPECT_EQ(g->XorPalette(p), ProgramColors[p].Color ^ 0xFFFFFF) << p;

    // The first background pixel is (1, 1); the probe reads (3, 1) after
    // drawing (2, 1) and (3, 1), and restores both. (Hidden, so that the
    // repaint after the calibration leaves the store alone.)
    g->RecalibrateColors();
    g->Hide();
    TCanvas* c = g->Canvas();
    ASSERT_EQ(c->Pixels(1, 1), clWhite);
    c->SetPixels(3, 1, clBlack);
    TPixelSnapshot before = Snapshot(g);
    g->DrawTrace(2); // slot 2 holds zeros: one pixel per column on the centre row
    EXPECT_EQ(g->XorPalette(11), clLime); // black XOR lime, read back
    EXPECT_EQ(g->XorPenColor(1), clLime);
    TPixelSnapshot after = Snapshot(g);
    EXPECT_EQ(after.At(2, 1), before.At(2, 1));
    EXPECT_EQ(after.At(3, 1), clBlack);
}

TEST_F(Graph, SettersRepaintAsTheyShould) {
    auto* g = MakeGraph(300, 200);
    int paints = g->Paints;
    g->SetTraceColor(4, g->GetTraceColor(4)); // unchanged: nothing
    g->SetclGridColor(clGray);
    g->SetNumberHorDivs(10);
    EXPECT_EQ(g->Paints, paints);
    g->SetNumberHorDivs(0); // ignored
    g->SetNumberHorDivs(-3);
    EXPECT_EQ(g->NumberHorDivs(), 10);
    EXPECT_EQ(g->Paints, paints);
    g->SetclBackColor(clWhite); // the same colour still repaints
    EXPECT_GT(g->Paints, paints);
    paints = g->Paints;
    g->RecalibrateColors(); // one repaint for the whole batch
    EXPECT_EQ(g->Paints, paints + 1);
    EXPECT_TRUE(g->bCalibrateXor());
    EXPECT_FALSE(g->bForceColors());

    g->SetHorAxisType(atLog);
    paints = g->Paints;
    g->SetbHoldUpdating(true);
    g->SetrLoFreq(100);
    g->SetrHiFreq(100000);
    EXPECT_EQ(g->Paints, paints);
    TLogGridPositions want;
    want.Fill(0);
    LogGridPositions(298, want, 100, 100000);
    EXPECT_EQ(g->LogGridPos(), want); // recomputed meanwhile
    g->SetbHoldUpdating(false);
    EXPECT_EQ(g->Paints, paints + 1);
    Settle();
    EXPECT_EQ(g->Paints, paints + 1);

    // On a resize the log grid follows the new width.
    g->SetWidth(500);
    Settle();
    LogGridPositions(498, want, 100, 100000);
    EXPECT_EQ(g->LogGridPos(), want);
}

TEST_F(Graph, GridFrameAndRiseTimeLabelsOf402By250) {
    auto* g = MakeGraph(402, 250);
    g->SetclBackColor(clWhite);
    g->SetclGridColor(clBlack);
    TPixelSnapshot s = Snapshot(g);
    for (int y = 0; y <= 248; ++y) {
        EXPECT_EQ(s.At(0, y), clBlack) << y;
        EXPECT_EQ(s.At(400, y), clBlack) << y;
    }
    for (int x = 0; x <= 400; ++x) {
        EXPECT_EQ(s.At(x, 0), clBlack) << x;
        EXPECT_EQ(s.At(x, 248), clBlack) << x;
    }
    for (int y = 1; y <= 249; ++y)
        EXPECT_EQ(s.At(401, y), clWhite) << y;
    for (int x = 0; x <= 401; ++x)
        EXPECT_EQ(s.At(x, 249), clWhite) << x;
    // Horizontal lines: dots every 8 pixels; vertical lines: 40 dots.
    // (The 90 % and 10 % labels stand on the second and sixth line.)
    for (int y : {31, 62, 93, 124, 155, 186, 217}) {
        EXPECT_EQ(s.At(200, y), clBlack);
        EXPECT_EQ(s.At(208, y), clBlack);
        EXPECT_EQ(s.At(201, y), clWhite);
    }
    for (int x = 40; x <= 360; x += 40) {
        EXPECT_EQ(s.At(x, 6), clBlack);
        EXPECT_EQ(s.At(x, 12), clBlack);
        EXPECT_EQ(s.At(x, 8), clWhite);
    }
    EXPECT_EQ(s.At(44, 6), clWhite);
    // Rise-time lines at rows 46 and 202, a dot every 4 pixels.
    EXPECT_EQ(s.At(100, 46), clBlack);
    EXPECT_EQ(s.At(102, 46), clWhite);
    EXPECT_EQ(s.At(100, 202), clBlack);
    // The labels start at column 4: columns 1 to 3 stay background in their
    // rows, and the text shows right of them.
    TCanvas* c = g->Canvas();
    c->Font->SetName("Arial");
    c->Font->SetSize(ScaledFontSizes[7]);
    const int th = c->TextHeight("100");
    for (auto [text, eighths] : {std::pair{"100", 1.5}, {"90", 2.0}, {"10", 6.0}, {"0", 6.5}}) {
        const int top = RiseLabelRow(250, eighths, th);
        int ink = 0;
        for (int y = top; y < top + th; ++y) {
            for (int x = 1; x <= 3; ++x)
                EXPECT_EQ(s.At(x, y), clWhite) << text << " " << x << "," << y;
            for (int x = 4; x < 4 + c->TextWidth(text); ++x)
                ink += s.At(x, y) != clWhite;
        }
        EXPECT_GT(ink, 0) << text;
    }
    // DrawFrame alone repairs a damaged frame.
    c->Pen->Color = clRed;
    c->MoveTo(0, 0);
    c->LineTo(402, 250);
    g->DrawFrame();
    EXPECT_EQ(c->Pixels(0, 0), clBlack);
    EXPECT_EQ(c->Pixels(401, 249), clWhite);
    EXPECT_EQ(c->Pixels(100, 62), clRed); // the inside stays
}

TEST_F(Graph, LogarithmicGridDrawsItsLines) {
    auto* g = MakeGraph(402, 250);
    g->SetclGridColor(clBlack);
    g->SetbShowRiseTime(false);
    g->SetHorAxisType(atLog);
    TPixelSnapshot s = Snapshot(g);
    TGraticuleLayout layout = ComputeGridLayout(402, 250, 10, atLog, g->LogGridPos(), false);
    ASSERT_FALSE(layout.VerLineColumns.empty());
    for (int x : layout.VerLineColumns)
        EXPECT_EQ(s.At(x, 31), clBlack) << x; // row 31 = round(5 * 248 / 40)
    for (int x : layout.HorDotColumns)
        EXPECT_EQ(s.At(x, 62), clBlack) << x;
    EXPECT_EQ(s.At(5, 46), clWhite); // no rise-time line
}

TEST_F(Graph, XYFiguresDrawInCopyModeOverTheGrid) {
    auto* g = MakeGraph(202, 102);
    // A figure drawn by hand, to be cleared by DrawXY(1).
    TCanvas* c = g->Canvas();
    c->SetPixels(150, 20, clRed);
    g->nXYPoints = 1;
    TPixelSnapshot before = Snapshot(g);
    g->DrawXY(1);
    EXPECT_EQ(Snapshot(g), before); // fewer than two points: nothing

    g->SetTraceColor(1, clBlue);
    c->SetPixels(150, 20, clRed);
    g->nXYPoints = 2;
    g->TraceData[1][1] = -10; // X
    g->TraceData[1][2] = 10;
    g->TraceData[2][1] = 0; // Y
    g->TraceData[2][2] = 0;
    g->DrawXY(1);
    TPixelSnapshot s = Snapshot(g);
    EXPECT_EQ(s.At(150, 20), clWhite); // the grid was redrawn
    const int cx = GraphCentreColumn(202), cy = GraphCentreRow(102);
    for (int x = cx - 10; x <= cx + 10; ++x)
        EXPECT_EQ(s.At(x, cy), clBlue) << x; // the line and its end pixel
    EXPECT_EQ(s.At(cx - 11, cy), clWhite);
    EXPECT_EQ(s.At(cx + 11, cy), clWhite);

    // Slot pair 5/6 draws over what is there, in its own colour; offsets far
    // outside the graph are clipped, and the frame is drawn again.
    g->TraceData[5][1] = -2000000000;
    g->TraceData[5][2] = 2000000000;
    g->TraceData[6][1] = 5;
    g->TraceData[6][2] = 5;
    g->DrawXY(5);
    s = Snapshot(g);
    EXPECT_EQ(s.At(cx, cy), clBlue);
    EXPECT_EQ(s.At(10, cy + 5), clRed);
    EXPECT_EQ(s.At(0, cy + 5), clGray);   // frame
    EXPECT_EQ(s.At(200, cy + 5), clGray); // frame
    EXPECT_EQ(s.At(201, cy + 5), clWhite);

    // At most 132,000 points are read, whatever nXYPoints says.
    g->nXYPoints = 500000;
    EXPECT_NO_THROW(g->DrawXY(1));

    // Paint in XY mode draws the visible pairs.
    g->nXYPoints = 2;
    g->bXYMode = true;
    g->TraceVisible[1] = true;
    g->Repaint();
    s = Snapshot(g);
    EXPECT_EQ(s.At(cx, cy), clBlue);
    EXPECT_EQ(s.At(10, cy + 5), clWhite);
}

// A child that records the resize notices and answers with Answer.
struct Listener : TGraphicControl {
    Listener(TWinControl* parent, LRESULT answer) : TGraphicControl(parent), Answer(answer) {
        SetParent(parent);
    }
    LRESULT Answer;
    std::vector<TMessage> Seen;
    void WndProc(TMessage& m) override {
        if (m.Msg == RegisterWindowMessage("WM_SCOPERESIZED")) {
            Seen.push_back(m);
            m.Result = Answer;
            return;
        }
        TGraphicControl::WndProc(m);
    }
};

TEST_F(Graph, ChildrenHearOfEveryMoveAndResizeUntilOneAnswers) {
    auto* g = MakeGraph(300, 200);
    auto* a = new Listener(g, 0);
    auto* b = new Listener(g, 1);
    auto* c = new Listener(g, 0);
    g->SetLeft(40); // a move alone
    ASSERT_EQ(a->Seen.size(), 1u);
    EXPECT_EQ(a->Seen[0].WParam, 300u);
    EXPECT_EQ(a->Seen[0].LParam, 200);
    EXPECT_EQ(b->Seen.size(), 1u);
    EXPECT_TRUE(c->Seen.empty());
    g->SetBounds(40, 10, 350, 220);
    ASSERT_EQ(a->Seen.size(), 2u);
    EXPECT_EQ(a->Seen[1].WParam, 350u);
    EXPECT_EQ(a->Seen[1].LParam, 220);
    b->Answer = 0;
    g->SetTop(12);
    EXPECT_EQ(c->Seen.size(), 1u);
    EXPECT_EQ(TGraphDisplay::ScopeResizedMessage(), RegisterWindowMessage("wm_scoperesized"));
}

} // namespace
