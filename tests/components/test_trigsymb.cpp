/*
 * Checks a trigger symbol, a narrow strip that shows a level and its hysteresis as two rows, from
 * the arithmetic up to pointer input. Free functions turn values into rows, limit drags, choose
 * the drag under the pointer and draw the glyph; the control's tests then meet the same numbers
 * again through setters, messages and mouse events. Many examples share one scale, 200 rows for -4
 * to +4, so that level 1 with hysteresis 0.2 stands at rows 75 and 80 for a rising edge. The input
 * fixture builds on the control fixture and counts notifications in Changes.
 */
#include "support_components.h"

#include "components/trigsymb.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/menus.h"
#include "platform/support_controls.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace kardeno;

namespace {

// ------------------------------------------------------------ rows and steps

// The scale of the examples: 200 rows for +-4 V at gain 1.
TTrigScale Example(bool inverted = false) {
    // One unit is 25 rows and rows grow downwards: a value stands at row 100 - 25 x value,
    // inverted at 100 + 25 x value.
    TTrigScale s;
    s.Sensitivity = 4;
    s.Gain = 1;
    s.Offset = 0;
    s.Inverted = inverted;
    s.Height = 200;
    return s;
}

TEST(TrigSymbolArithmetic, RowsOfEachKindAndInversion) {
    // The level fixes one row and the hysteresis the other. A rising edge has its level on the
    // upper row and 0.2 x 25 = 5 rows below it, a falling edge has its level on the lower row.
    // Inversion swaps this: level 1 goes to row 125, and the rising edge's band then lies above
    // it, from 120 to 125.
    struct Case {
        TTrigKind Kind;
        bool Inverted;
        Extended Level, Hyst;
        int32_t Upper, Lower;
    } cases[] = {
        {tkRising, false, 1, 0.2L, 75, 80},     {tkRising, true, 1, 0.2L, 120, 125},
        {tkFalling, false, 1, 0.2L, 70, 75},    {tkFalling, true, 1, 0.2L, 125, 130},
        {tkInWindow, false, 1, 0.2L, 75, 80},   {tkInWindow, true, 1, 0.2L, 120, 125},
        {tkOutWindow, false, 1, 1, 75, 100},    {tkOutWindow, true, -1, 1, 50, 75},
        {tkRising, false, 4.5L, 1, 1, 13},   // beyond the range: held at TopRow
        {tkFalling, false, -4, 1, 175, 199}, // the band held at BottomRow
        {tkTVLine, false, 1, 0.2L, 33, 44},  // TV kinds keep their rows
        {tkTVFieldEven, true, 1, 0.2L, 33, 44},
    };
    // The hold at the range ends acts on each row after the band is laid out: 4.5 gives 100 -
    // 112.5 = -12.5, rounded to -12, and 25 rows further down is 13, while the upper row itself is
    // held at 1.
    for (const Case& c : cases) {
        const TTrigRows r =
            CalcTrigRows({0, 0, 33, 44}, Example(c.Inverted), c.Kind, c.Level, c.Hyst);
        // The values +4 and -4 belong to rows 0 and 200; the usable rows stop one inside them.
        // Both ends are worked out afresh for the TV kinds too.
        EXPECT_EQ(r.Top, 1);
        EXPECT_EQ(r.Bottom, 199);
        EXPECT_EQ(r.Upper, c.Upper) << int(c.Kind) << " " << c.Inverted;
        EXPECT_EQ(r.Lower, c.Lower) << int(c.Kind) << " " << c.Inverted;
    }
    // Gain and offset move the range ends; a zero sensitivity or gain keeps
    // all rows.
    TTrigScale s = Example();
    s.Gain = 0.5;
    s.Offset = 1;
    // The gain scales the value but not the offset: the row is 100 - 25 x (0.5 x value + 1). So 0
    // stands at 75, and +4 and -4 at 25 and 125, with Top and Bottom one row inside.
    TTrigRows r = CalcTrigRows({}, s, tkRising, 0, 0);
    EXPECT_EQ(r.Top, 26);
    EXPECT_EQ(r.Bottom, 124);
    EXPECT_EQ(r.Upper, 75);
    s.Sensitivity = 0;
    // The rows passed in come back whole here, Top and Bottom included, unlike with a TV kind.
    EXPECT_EQ(CalcTrigRows({1, 2, 3, 4}, s, tkRising, 1, 1), (TTrigRows{1, 2, 3, 4}));
    s = Example();
    s.Gain = 0;
    EXPECT_EQ(CalcTrigRows({1, 2, 3, 4}, s, tkRising, 1, 1), (TTrigRows{1, 2, 3, 4}));
    EXPECT_FALSE(s.Reversible());
    s = Example();
    s.Height = 1;
    EXPECT_TRUE(s.Usable());
    // The two conditions differ: a height of 1 passes Usable but not Reversible, so code that
    // turns rows back into values has to ask for the second.
    EXPECT_FALSE(s.Reversible());
}

TEST(TrigSymbolArithmetic, ValuesOfRowsAndSteps) {
    const TTrigScale s = Example(), inv = Example(true);
    EXPECT_EQ(TrigRowOfValue(s, 1), 75);
    EXPECT_EQ(TrigRowOfValue(inv, 1), 125);
    EXPECT_EQ(TrigValueOfRow(s, 75), 1);
    EXPECT_EQ(TrigValueOfRow(inv, 125), 1);
    // Row 1 is the highest usable row of this scale, so the largest level a drag can reach is 4 -
    // 1 / 25 = 3.96, not 4.
    EXPECT_EQ(TrigValueOfRow(s, 1), 3.96L);
    TTrigScale fine = Example();
    // 256 rows make 32 per unit, so 1 / 64 is half a row and the result falls exactly between 127
    // and 128.
    fine.Height = 256;
    EXPECT_EQ(TrigRowOfValue(fine, 1.0L / 64), 128); // 127.5: halves go to the even side
    EXPECT_EQ(TrigHystRows(s, 0.2L), 5);
    EXPECT_EQ(TrigHystOfRows(s, 75, 80), 0.2L);
    // The half range is 2^(bits - 1) - 1, the largest positive number of a signed value with that
    // many bits.
    EXPECT_EQ(TrigHalfRange(8), 127);
    EXPECT_EQ(TrigHalfRange(12), 2047);
    EXPECT_EQ(TrigHalfRange(14), 8191);
    EXPECT_EQ(TrigHalfRange(16), 32767);
    // Level steps count from the bottom of the range: (1 / 4 + 1) x 127 = 158.75, so -4 is step 0
    // and +4 is twice the half range. Hysteresis steps are a plain distance, 0.2 / 4 x 127 = 6.35,
    // rounded to 6.
    EXPECT_EQ(TrigLevelSteps(1, 4, 127), 159); // 158.75
    EXPECT_EQ(TrigHystSteps(0.2L, 4, 127), 6);
    EXPECT_EQ(TrigLevelSteps(-4, 4, 127), 0);
    EXPECT_EQ(TrigLevelSteps(4, 4, 2047), 4094);
}

TEST(TrigSymbolArithmetic, DragLimitsOfEveryDragKind) {
    const TTrigRows band{1, 199, 75, 80};
    const TTrigRows wide{1, 199, 50, 100};
    // D counts rows upwards, so a positive D makes the row numbers smaller. A level drag moves
    // just the level's own row and may pass the other one, as 194 against 80 shows. The 5 rows it
    // leaves free at the range end are room for the band, which the control works out again from
    // the hysteresis: there, moving the level from 75 to 65 takes the lower row from 80 to 70.
    struct Case {
        const char* What;
        TTrigRows From;
        int Kind;
        bool LevelOnUpper, Inverted;
        int32_t D, Upper, Lower;
    } cases[] = {
        {"level on the upper row", band, 1, true, false, 10, 65, 80},
        {"... up past the range end", band, 1, true, false, 100, 1, 80},
        {"... down to the end less 5", band, 1, true, false, -200, 194, 80},
        {"level on the lower row", band, 1, false, false, 5, 75, 75},
        {"... up to the top plus 5", band, 1, false, false, 100, 75, 6},
        {"... down to the end less 1", band, 1, false, false, -200, 75, 198},
        {"hysteresis under the level", band, 2, true, false, -5, 75, 85},
        {"... stops 5 below the level", band, 2, true, false, 10, 75, 80},
        {"... and 1 above the end", band, 2, true, false, -200, 75, 198},
        {"hysteresis over the level", band, 2, false, false, 5, 70, 80},
        {"... stops 5 above the level", band, 2, false, false, -10, 75, 80},
        {"... and 1 below the top", band, 2, false, false, 100, 2, 80},
        {"upper window edge", wide, 3, false, false, 3, 47, 100},
        {"... not past the lower one", wide, 3, false, false, -60, 95, 100},
        {"... up to the top", wide, 3, false, false, 60, 1, 100},
        {"lower edge, inverted", wide, 3, false, true, -3, 50, 103},
        {"... not past the upper one", wide, 3, false, true, 60, 50, 55},
        {"the whole window", wide, 4, false, false, 10, 40, 90},
        {"... against the top", {1, 199, 10, 100}, 4, false, false, 15, 1, 85},
        {"... against the bottom", wide, 4, false, false, -120, 170, 199},
        {"... the upper edge never passes the lower one", wide, 4, false, false, -160, 194, 199},
        {"... a big step up widens it", wide, 4, false, false, 60, -10, 55},
        {"lower window edge", wide, 5, false, false, -10, 50, 110},
        {"upper edge, inverted", wide, 5, false, true, 10, 40, 100},
        {"no drag", wide, 0, false, false, 10, 50, 100},
    };
    // Kinds 3 and 5 follow the value, not the place on the strip: with inversion, kind 3 moves the
    // lower row and kind 5 the upper one.
    for (const Case& c : cases) {
        const TTrigRows r = DragTrigRows(c.From, c.Kind, c.LevelOnUpper, c.Inverted, c.D);
        // A whole window does not keep its size against a range end: from 10 and 100, a move of 15
        // up gives 1 and 85, so a distance of 90 shrinks to 84.
        EXPECT_EQ(r.Upper, c.Upper) << c.What;
        EXPECT_EQ(r.Lower, c.Lower) << c.What;
        EXPECT_EQ(r.Top, c.From.Top);
        EXPECT_EQ(r.Bottom, c.From.Bottom);
    }
    // The wheel: 10 rows a notch, with the limits of drags 1 and 2.
    EXPECT_EQ(WheelTrigRows(band, true, false, 120).Upper, 65);
    EXPECT_EQ(WheelTrigRows(band, false, false, -120).Lower, 90);
    // The third argument chooses the hysteresis in place of the level. The band already has its
    // least size of 5 rows, so a notch down widens it to 90 while the notch up in the next check
    // leaves 80.
    EXPECT_EQ(WheelTrigRows(band, true, true, -120).Lower, 90);
    EXPECT_EQ(WheelTrigRows(band, true, true, 120).Lower, 80);
    EXPECT_EQ(WheelTrigRows(band, true, false, 6).Upper, 75); // 0.5 rounds to 0
    // 18 x 10 / 120 = 1.5 rows, which rounds to the even 2.
    EXPECT_EQ(WheelTrigRows(band, true, false, 18).Upper, 73);
    // Which row holds the level.
    EXPECT_TRUE(TrigLevelOnUpperRow(tkRising, false));
    EXPECT_TRUE(TrigLevelOnUpperRow(tkFalling, true));
    EXPECT_FALSE(TrigLevelOnUpperRow(tkInWindow, false));
    EXPECT_FALSE(TrigLevelOnUpperRow(tkTVLine, false));
}

TEST(TrigSymbolArithmetic, HoverChoosesTheDrag) {
    using H = TTrigHover;
    const H none{};
    const H level{true, 1, crSizeNS, TTrigHint::Level};
    const H hyst{true, 2, crVSplit, TTrigHint::Hyst};
    // The two lines stand at rows 75 and 80 in each case. On an edge the level answers on three
    // rows, from its own line towards the other one, and the hysteresis up to two rows either side
    // of its line: 75 to 77 and 78 to 82 for a rising edge, 78 to 80 and 73 to 77 for a falling
    // one.
    struct Case {
        TTrigKind Kind;
        // Auto takes away the level's drag and leaves that of the hysteresis: on a rising edge row
        // 76 then offers nothing, while row 80 still gives kind 2.
        bool Inverted, Auto;
        int Y;
        H Want;
    } cases[] = {
        {tkRising, false, false, 75, level},
        {tkRising, false, false, 77, level},
        {tkRising, false, false, 78, hyst},
        {tkRising, false, false, 82, hyst},
        {tkRising, false, false, 83, none},
        {tkRising, false, false, 74, none},
        {tkRising, false, true, 76, none},
        {tkRising, false, true, 80, hyst},
        {tkFalling, false, false, 73, hyst},
        {tkFalling, false, false, 77, hyst},
        {tkFalling, false, false, 78, level},
        {tkFalling, false, false, 80, level},
        {tkFalling, false, false, 81, none},
        {tkFalling, false, true, 79, none},
        {tkRising, true, false, 78, level},
        {tkFalling, true, false, 76, level},
        {tkInWindow, false, false, 77, {true, 4, crSizeNS, TTrigHint::None}},
        {tkInWindow, false, false, 76, {true, 3, crVSplit, TTrigHint::None}},
        {tkInWindow, false, false, 74, {true, 3, crVSplit, TTrigHint::None}},
        {tkInWindow, false, false, 79, {true, 5, crVSplit, TTrigHint::None}},
        {tkOutWindow, false, false, 73, none},
        {tkOutWindow, true, false, 75, {true, 5, crVSplit, TTrigHint::None}},
        {tkOutWindow, true, false, 81, {true, 3, crVSplit, TTrigHint::None}},
        {tkTVLine, false, false, 76, {false, 0, crDefault, TTrigHint::None}},
    };
    // In a window, a row next to an edge takes that edge, and a row further in, such as 77, takes
    // the whole window. Inversion swaps kinds 3 and 5 here just as in DragTrigRows; the two must
    // agree, or the edge away from the pointer would move.
    for (const Case& c : cases)
        EXPECT_EQ(TrigHoverAt(c.Kind, c.Inverted, c.Auto, 75, 80, c.Y), c.Want)
            << int(c.Kind) << " inv " << c.Inverted << " y " << c.Y;
}

TEST(TrigSymbolArithmetic, DoubleClickKindsAndPairs) {
    // Edges and windows switch between their two kinds, and the TV kinds go round in a ring of
    // three. The glitch kind, which is in none of these groups, comes back unchanged.
    EXPECT_EQ(TrigDoubleClickKind(tkRising), tkFalling);
    EXPECT_EQ(TrigDoubleClickKind(tkFalling), tkRising);
    EXPECT_EQ(TrigDoubleClickKind(tkInWindow), tkOutWindow);
    EXPECT_EQ(TrigDoubleClickKind(tkOutWindow), tkInWindow);
    EXPECT_EQ(TrigDoubleClickKind(tkTVLine), tkTVFieldOdd);
    EXPECT_EQ(TrigDoubleClickKind(tkTVFieldOdd), tkTVFieldEven);
    EXPECT_EQ(TrigDoubleClickKind(tkTVFieldEven), tkTVLine);
    EXPECT_EQ(TrigDoubleClickKind(tkGlitch), tkGlitch);
    // A pair is not the same as a double-click step: FieldEven steps to Line, yet these two are no
    // pair, while the two fields are.
    EXPECT_TRUE(TrigSamePair(tkFalling, tkRising));
    EXPECT_TRUE(TrigSamePair(tkTVFieldEven, tkTVFieldOdd));
    EXPECT_FALSE(TrigSamePair(tkTVFieldEven, tkTVLine));
    EXPECT_FALSE(TrigSamePair(tkRising, tkInWindow));
}

// ------------------------------------------------------------ glyphs

using TPixels = std::set<std::pair<int, int>>; // (x, y)

// Both ends are included. The set drops a pixel added twice, so the lines of a shape may cross.
void AddRow(TPixels& p, int y, int x1, int x2) {
    for (int x = x1; x <= x2; ++x)
        p.insert({x, y});
}

void AddColumn(TPixels& p, int x, int y1, int y2) {
    for (int y = y1; y <= y2; ++y)
        p.insert({x, y});
}

// Pixels of neither glyph colour are in neither set, which is how untouched red is told from
// background drawn on purpose.
struct TDrawn {
    TPixels Front, Back;
};

// Draws a glyph on red, so that what is drawn in the background colour
// shows too.
TDrawn DrawOnRed(const TTrigGlyph& g) {
    TBitmap bmp(g.Width, g.Height);
    bmp.Canvas->Brush->Color = clRed;
    bmp.Canvas->FillRect(Rect(0, 0, g.Width, g.Height));
    DrawTrigGlyph(bmp.Canvas, g);
    TDrawn d;
    for (int y = 0; y < g.Height; ++y)
        for (int x = 0; x < g.Width; ++x) {
            const TColor c = bmp.Canvas->Pixels(x, y);
            // The two tests keep the cases apart only while the glyph's colours differ from each
            // other and from red.
            if (c == g.Front) d.Front.insert({x, y});
            if (c == g.Back) d.Back.insert({x, y});
        }
    return d;
}

// The previous rows equal the new ones, so a glyph made here erases the very place it is drawn on.
// Tests of a moved glyph set PrevUpper or PrevLower themselves.
TTrigGlyph Glyph(TTrigKind kind, bool inverted, int32_t upper, int32_t lower) {
    TTrigGlyph g;
    g.Kind = kind;
    g.Inverted = inverted;
    g.Height = 200;
    g.Upper = g.PrevUpper = upper;
    g.Lower = g.PrevLower = lower;
    return g;
}

// An edge glyph with c = 4: the two lines, the vertical and the arrow.
TPixels Edge(int upperFrom, int upperTo, int lowerFrom, int lowerTo, int U, int L, int arrowRow) {
    // The vertical stops at L - 1, so column 4 is lit on row L just when the lower line reaches
    // it: with 2 to 4 it does, with 1 to 3 it does not.
    TPixels p;
    AddRow(p, U, upperFrom, upperTo);
    AddRow(p, L, lowerFrom, lowerTo);
    AddColumn(p, 4, U, L - 1);
    for (int x : {3, 5})
        AddColumn(p, x, arrowRow, arrowRow + 1);
    return p;
}

TEST(TrigSymbolGlyphs, EdgeGlyphsPixelByPixel) {
    struct Case {
        TTrigKind Kind;
        bool Inverted;
        TPixels Want;
    } cases[] = {
        // The line at the upper row runs right of the vertical, the lower one
        // left of it; the arrow stands near the top.
        {tkRising, false, Edge(4, 6, 2, 4, 75, 80, 77)},
        // The mirror image, the arrow on rows L - 3 and L - 2.
        {tkFalling, false, Edge(1, 3, 4, 6, 75, 80, 77)},
        {tkRising, true, Edge(1, 3, 4, 6, 75, 80, 77)}, // the other edge's picture
        {tkFalling, true, Edge(4, 6, 1, 3, 75, 80, 77)},
    };
    for (const Case& c : cases) {
        const TDrawn d = DrawOnRed(Glyph(c.Kind, c.Inverted, 75, 80));
        EXPECT_EQ(d.Front, c.Want) << int(c.Kind) << " " << c.Inverted;
        // A leftover pixel in the background colour would mean that the erased shape and the drawn
        // one differ.
        EXPECT_TRUE(d.Back.empty()); // erased first, then drawn over
    }
}

TEST(TrigSymbolGlyphs, AMovedEdgeErasesItsOldRowsFirst) {
    TBitmap bmp(8, 200);
    bmp.Canvas->Brush->Color = clBlack;
    bmp.Canvas->FillRect(Rect(0, 0, 8, 200));
    TTrigGlyph g = Glyph(tkRising, false, 70, 75);
    // Whatever the first call erases leaves no trace, since the bitmap is already black.
    g.PrevUpper = g.PrevLower = 0;
    DrawTrigGlyph(bmp.Canvas, g);
    // Row 75 held the old lower line and now takes the new upper one. Erasing after drawing would
    // blacken pixel (4, 75) of the new glyph, so the order matters.
    g.PrevUpper = 70;
    g.PrevLower = 75;
    g.Upper = 75;
    g.Lower = 80;
    DrawTrigGlyph(bmp.Canvas, g);
    TPixels white;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 8; ++x)
            if (bmp.Canvas->Pixels(x, y) == clWhite)
                white.insert({x, y});
            else
                EXPECT_EQ(bmp.Canvas->Pixels(x, y), clBlack) << x << "," << y;
    EXPECT_EQ(white, Edge(4, 6, 2, 4, 75, 80, 77));
}

TEST(TrigSymbolGlyphs, WindowGlyphsPointIntoOrOutOfTheWindow) {
    TPixels front, back;
    // With a lower row of 100 the column ends at 99: the glyph stops one row short of Lower, and
    // the lower arrow is built upwards from there.
    AddColumn(front, 4, 75, 99);
    AddRow(front, 75, 2, 6); // 5, 3, 1 pixels wide downwards
    front.insert({3, 76});
    front.insert({5, 76});
    AddRow(front, 99, 2, 6); // and upwards at the lower row
    front.insert({3, 98});
    front.insert({5, 98});
    // Where an arrow is one pixel wide, the other four pixels of its row are painted in the
    // background colour. The other window kind is five wide on these rows, so a change of kind
    // leaves nothing of the old arrows behind.
    for (int y : {77, 97})
        for (int x : {2, 3, 5, 6})
            back.insert({x, y});
    TDrawn d = DrawOnRed(Glyph(tkInWindow, false, 75, 100));
    EXPECT_EQ(d.Front, front);
    EXPECT_EQ(d.Back, back);
    // Inverted alike.
    d = DrawOnRed(Glyph(tkInWindow, true, 75, 100));
    EXPECT_EQ(d.Front, front);

    front.clear();
    back.clear();
    // The widths now run 1, 3, 5 from each end, so the arrows point out of the window. Rows 76 and
    // 98 are three wide in either kind and need no erasing.
    AddColumn(front, 4, 75, 99);
    front.insert({3, 76});
    front.insert({5, 76});
    front.insert({3, 98});
    front.insert({5, 98});
    for (int y : {77, 97})
        for (int x : {2, 3, 5, 6})
            front.insert({x, y});
    for (int y : {75, 99})
        for (int x : {2, 3, 5, 6})
            back.insert({x, y});
    d = DrawOnRed(Glyph(tkOutWindow, false, 75, 100));
    EXPECT_EQ(d.Front, front);
    EXPECT_EQ(d.Back, back);
}

TEST(TrigSymbolGlyphs, TVLettersAndTheAutoLevelMark) {
    // T and V above the middle row 100, whatever the rows.
    TPixels tv;
    AddRow(tv, 82, 2, 6);
    AddColumn(tv, 4, 83, 88);
    AddColumn(tv, 2, 91, 93);
    AddColumn(tv, 6, 91, 93);
    AddColumn(tv, 3, 94, 95);
    AddColumn(tv, 5, 94, 95);
    tv.insert({4, 96});
    // Below the middle row stands an L for the line kind or an F for the fields, and a field adds
    // a small o or e from row 114 on.
    TPixels line = tv;
    AddColumn(line, 2, 101, 107);
    AddRow(line, 107, 3, 6);
    TPixels field = tv;
    AddRow(field, 101, 3, 6);
    AddRow(field, 104, 3, 4);
    AddColumn(field, 2, 101, 107);
    AddRow(field, 114, 3, 5);
    AddRow(field, 118, 3, 5);
    TPixels odd = field;
    AddColumn(odd, 2, 115, 117);
    AddColumn(odd, 6, 115, 117);
    TPixels even = field;
    even.insert({2, 115});
    even.insert({6, 115});
    AddRow(even, 116, 2, 6);
    even.insert({2, 117});
    EXPECT_EQ(DrawOnRed(Glyph(tkTVLine, false, 10, 20)).Front, line);
    EXPECT_EQ(DrawOnRed(Glyph(tkTVFieldOdd, true, 30, 40)).Front, odd);
    EXPECT_EQ(DrawOnRed(Glyph(tkTVFieldEven, false, 50, 60)).Front, even);
    // A kind without a picture draws nothing; it does not fall back on an edge.
    EXPECT_TRUE(DrawOnRed(Glyph(tkNthPulse, false, 50, 60)).Front.empty());

    // The A: above the band when the level is on the upper row, else below.
    auto mark = [](int apex) {
        // The A is five wide and six high. Above the band its apex is 8 rows over the upper row,
        // 75 - 8 = 67, which leaves rows 73 and 74 free; below the band it is 3 rows under the
        // lower row, 100 + 3 = 103.
        TPixels a;
        a.insert({4, apex});
        a.insert({3, apex + 1});
        a.insert({5, apex + 1});
        a.insert({2, apex + 2});
        a.insert({6, apex + 2});
        AddRow(a, apex + 3, 2, 6);
        AddColumn(a, 2, apex + 4, apex + 5);
        AddColumn(a, 6, apex + 4, apex + 5);
        return a;
    };
    TTrigGlyph g = Glyph(tkRising, false, 75, 80);
    g.AutoLevel = true;
    TPixels want = Edge(4, 6, 2, 4, 75, 80, 77);
    want.merge(mark(67));
    EXPECT_EQ(DrawOnRed(g).Front, want);
    g.Kind = tkInWindow;
    g.Lower = g.PrevLower = 100;
    TDrawn d = DrawOnRed(g);
    // The window's own arrows are in Front as well, so the check asks whether the mark is
    // contained, not whether the sets are equal.
    for (const auto& p : mark(103))
        EXPECT_TRUE(d.Front.count(p)) << p.first << "," << p.second;
    // Moved: the old A goes in the background colour.
    g.PrevLower = 90;
    d = DrawOnRed(g);
    // The old apex was at 90 + 3 = 93.
    EXPECT_TRUE(d.Back.count({4, 93}));
    EXPECT_TRUE(d.Front.count({4, 103}));
}

// ------------------------------------------------------------ the control

class TrigSymbol : public test::ComponentFixture {
protected:
    // A strip 200 high with the scale of the examples, the level 1 and the
    // hysteresis 0.2 of a rising edge: rows 75 and 80.
    TTrigSymbol* MakeSymbol() {
        auto* s = new TTrigSymbol(Host);
        s->SetParent(Host);
        s->SetBounds(300, 50, 8, 200);
        // The sensitivity has to come before the level and the hysteresis, because changing it
        // rescales both: with the level 1 set first, going from the default 5 to 4 would leave
        // 0.8. Gain and offset need setting too, as they start at 2 and 1.
        s->SetSensitivity(4);
        s->SetGain(1);
        s->SetOffset(0);
        s->SetrLevel(1);
        s->SetrHysteresis(0.2L);
        Settle();
        return s;
    }
};

TEST_F(TrigSymbol, ConstructionDefaults) {
    auto* s = new TTrigSymbol(Host);
    EXPECT_FALSE(s->Creating());
    EXPECT_EQ(s->Width(), 8);
    EXPECT_EQ(s->Kind(), tkRising);
    EXPECT_EQ(s->clFrontColor(), clWhite);
    EXPECT_EQ(s->clBackColor(), clBlack);
    EXPECT_FALSE(s->bHoldRePaint());
    EXPECT_FALSE(s->bAutoLevel());
    EXPECT_EQ(s->Sensitivity(), 5);
    EXPECT_EQ(s->Gain(), 2);
    EXPECT_EQ(s->Offset(), 1);
    EXPECT_EQ(s->rLevel(), 1);
    EXPECT_EQ(s->rHysteresis(), 1);
    EXPECT_EQ(s->wResolution(), 8);
    EXPECT_EQ(s->HalfRange(), 127);
    EXPECT_EQ(s->lLevelSteps, 127);
    EXPECT_EQ(s->lHystSteps, 16);
    // Filling in the defaults must not leave a notification waiting for the first handler.
    EXPECT_FALSE(s->ChangePending());
    EXPECT_EQ(TTrigSymbol::HiddenProperty("Hint"), "nvt");
    EXPECT_EQ(TTrigSymbol::HiddenProperty("PopupMenu"), "");
    EXPECT_EQ(TTrigSymbol::HiddenControlProperties().size(), 9u);
    EXPECT_NE(TTrigSymbol::TriggerResizeMessage(), 0u);
    // RegisterWindowMessage gives the same number for the same string within a session, so a
    // sender needs just the name.
    EXPECT_EQ(TTrigSymbol::TriggerResizeMessage(), RegisterWindowMessage("wm_triggerresize"));
}

TEST_F(TrigSymbol, RowsStepsAndTheResizeMessage) {
    auto* s = MakeSymbol();
    EXPECT_EQ(s->TopRow(), 1);
    EXPECT_EQ(s->BottomRow(), 199);
    EXPECT_EQ(s->UpperRow(), 75);
    EXPECT_EQ(s->LowerRow(), 80);
    EXPECT_EQ(s->lLevelSteps, 159);
    EXPECT_EQ(s->lHystSteps, 6);
    s->SetInverted(true);
    EXPECT_EQ(s->UpperRow(), 120);
    EXPECT_EQ(s->LowerRow(), 125);
    s->SetKind(tkInWindow);
    // A window with its level inverted takes the same rows as the inverted rising edge, so the
    // change of kind moves nothing here.
    EXPECT_EQ(s->UpperRow(), 120);
    EXPECT_EQ(s->LowerRow(), 125);
    s->SetInverted(false);
    s->SetKind(tkFalling);
    EXPECT_EQ(s->UpperRow(), 70);
    EXPECT_EQ(s->LowerRow(), 75);
    // The resolution sets the steps.
    s->SetwResolution(12);
    EXPECT_EQ(s->HalfRange(), 2047);
    EXPECT_EQ(s->lLevelSteps, 2559); // 2558.75
    // The sensitivity rescales level and hysteresis: the steps stay.
    s->SetwResolution(8);
    // Doubling the range doubles both values, which keeps their share of it: (2 / 8 + 1) x 127 is
    // again 158.75.
    s->SetSensitivity(8);
    EXPECT_EQ(s->rLevel(), 2);
    EXPECT_EQ(s->rHysteresis(), 0.4L);
    EXPECT_EQ(s->lLevelSteps, 159);
    EXPECT_EQ(s->lHystSteps, 6);
    // No sensitivity: values refused, rows kept.
    s->SetSensitivity(0);
    EXPECT_EQ(s->rLevel(), 2);
    s->SetrLevel(3);
    s->SetrHysteresis(3);
    EXPECT_EQ(s->rLevel(), 2);
    EXPECT_EQ(s->rHysteresis(), 0.4L);
    EXPECT_EQ(s->UpperRow(), 70);
    s->SetSensitivity(4); // from 0 nothing is rescaled
    // The factor is new / old, which does not exist after 0, so the level comes through a
    // sensitivity of 0 unharmed.
    EXPECT_EQ(s->rLevel(), 2);
}

// A strip whose size changes reach it only through "WM_TRIGGERRESIZE".
class TStaleSymbol : public TTrigSymbol {
public:
    using TTrigSymbol::TTrigSymbol;
    // WM_SIZE goes straight to TCustomControl, past TTrigSymbol, so the general size handling
    // still takes place but the strip's rows go stale. Other messages, the registered one among
    // them, take the normal way.
    void WndProc(TMessage& Message) override {
        if (Message.Msg == WM_SIZE) {
            TCustomControl::WndProc(Message);
            return;
        }
        TTrigSymbol::WndProc(Message);
    }
};

TEST_F(TrigSymbol, TheResizeMessageRecomputesTheRows) {
    auto* s = new TStaleSymbol(Host);
    s->SetParent(Host);
    s->SetBounds(300, 50, 8, 200);
    s->SetSensitivity(4);
    s->SetGain(1);
    s->SetOffset(0);
    // The setters called after SetBounds computed the rows for a height of 200.
    EXPECT_EQ(s->BottomRow(), 199);
    s->SetHeight(300);
    // The old row is checked before the message is sent; otherwise the later 299 could have come
    // from the size change itself.
    EXPECT_EQ(s->BottomRow(), 199);
    // SendMessage returns after the window procedure has run, so the new rows can be read at once.
    EXPECT_EQ(SendMessage(s->Handle(), TTrigSymbol::TriggerResizeMessage()), 0);
    EXPECT_EQ(s->TopRow(), 1);
    EXPECT_EQ(s->BottomRow(), 299);
}

TEST_F(TrigSymbol, ChangeProtocol) {
    auto* s = MakeSymbol();
    int changes = 0;
    s->OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, s);
        ++changes;
    };
    // Three changes made while notification is off become one, and the second EnableOnChange finds
    // nothing left to send.
    s->DisableOnChange();
    s->SetSensitivity(2);
    s->SetrLevel(0.5L);
    s->SetKind(tkFalling);
    EXPECT_EQ(changes, 0);
    s->EnableOnChange();
    EXPECT_EQ(changes, 1);
    s->EnableOnChange();
    EXPECT_EQ(changes, 1);
    // The scale's offset, gain, inversion and auto level never notify.
    s->SetOffset(0.5L);
    s->SetGain(2);
    s->SetInverted(true);
    s->SetAutoLevel(true);
    EXPECT_EQ(changes, 1);
    // A kind after the TV kinds is not taken but notifies.
    s->SetKind(tkNthPulse);
    // A notification is thus no proof that the kind changed; a handler has to read Kind.
    EXPECT_EQ(s->Kind(), tkFalling);
    EXPECT_EQ(changes, 2);
    s->SetwResolution(12);
    // The resolution changes the step counts, so it notifies, unlike the display settings above.
    EXPECT_EQ(changes, 3);
}

TEST_F(TrigSymbol, TheGlyphIsDrawnAtOnceAndAFullRepaintFillsTheStrip) {
    auto* s = MakeSymbol();
    TCanvas* c = s->Canvas();
    for (int x = 4; x <= 6; ++x)
        EXPECT_EQ(c->Pixels(x, 75), clWhite) << x;
    for (int x = 2; x <= 4; ++x)
        EXPECT_EQ(c->Pixels(x, 80), clWhite) << x;
    for (int y = 75; y <= 79; ++y)
        EXPECT_EQ(c->Pixels(4, y), clWhite) << y;
    for (TPoint p : {TPoint(3, 77), TPoint(3, 78), TPoint(5, 77), TPoint(5, 78)})
        EXPECT_EQ(c->Pixels(p.X, p.Y), clWhite);
    EXPECT_EQ(c->Pixels(7, 75), clBlack);
    EXPECT_EQ(c->Pixels(0, 0), clBlack); // not the host's colour
    // The fill uses clBackColor; the strip's Color does not show.
    EXPECT_NE(s->Color(), clBlack);

    // A new gain draws at once: the old rows go black, the new ones white.
    s->SetGain(1.25L);
    // The level goes to 100 - 31.25 = 68.75, row 69, and the band of 5 x 1.25 = 6.25 becomes 6
    // rows. Row 75 thereby turns from the upper line into the lower one, so its right end must go
    // black and its left end white. No Settle or Repaint follows SetGain, so the setter itself has
    // to draw.
    ASSERT_EQ(s->UpperRow(), 69);
    ASSERT_EQ(s->LowerRow(), 75);
    EXPECT_EQ(c->Pixels(6, 75), clBlack);
    EXPECT_EQ(c->Pixels(2, 80), clBlack);
    EXPECT_EQ(c->Pixels(6, 69), clWhite);
    EXPECT_EQ(c->Pixels(2, 75), clWhite);

    s->SetclBackColor(clNavy);
    EXPECT_EQ(c->Pixels(0, 0), clNavy);
    s->SetclFrontColor(clYellow);
    EXPECT_EQ(c->Pixels(6, 69), clYellow);
    // Held back: nothing is drawn until the caller repaints.
    s->SetbHoldRePaint(true);
    s->SetGain(1);
    // The new rows are not lost meanwhile: the Repaint below draws them at 75.
    EXPECT_EQ(c->Pixels(6, 69), clYellow);
    s->SetbHoldRePaint(false);
    s->Repaint();
    EXPECT_EQ(c->Pixels(6, 69), clNavy);
    EXPECT_EQ(c->Pixels(6, 75), clYellow);
}

// ------------------------------------------------------------ pointer and wheel

class TrigSymbolInput : public TrigSymbol {
protected:
    // The handler goes in last, so that the notifications from MakeSymbol are not counted.
    void SetUp() override {
        TrigSymbol::SetUp();
        Symbol = MakeSymbol();
        Symbol->SetHintLevel("level");
        Symbol->SetHintHyst("hysteresis");
        Symbol->OnChange = [this](TObject*) { ++Changes; };
    }
    void TearDown() override {
        Screen.SetCursor(crDefault);
        TrigSymbol::TearDown();
    }
    // The way through screen coordinates stays right when the strip gets another parent, as it
    // does in FocusFollowsThePointer. Column 4 is the middle of the strip.
    TPoint At(int y, int x = 4) const {
        return Host->ScreenToClient(Symbol->ClientToScreen(TPoint(x, y)));
    }
    void Hover(int y) { test::MoveTo(Host, At(y)); }
    void Press(int y) { test::MouseAt(Host, QEvent::MouseButtonPress, At(y)); }
    void Drag(int y) { test::MoveTo(Host, At(y), Qt::LeftButton); }
    void Release(int y) { test::MouseAt(Host, QEvent::MouseButtonRelease, At(y)); }
    // GetCursorPos reports screen coordinates, so expected pointer places need this form and not
    // that of At.
    TPoint OnScreen(int y, int x = 4) const { return Symbol->ClientToScreen(TPoint(x, y)); }

    TTrigSymbol* Symbol = nullptr;
    int Changes = 0;
};

TEST_F(TrigSymbolInput, DraggingTheLevelAndTheHysteresisOfARisingEdge) {
    // Hovering already picks the drag kind from the row under the pointer; the press then starts
    // what was picked.
    Hover(76);
    EXPECT_EQ(Symbol->DragKind(), 1);
    EXPECT_EQ(Symbol->Hint(), "level");
    EXPECT_EQ(Symbol->Cursor(), crSizeNS);
    Press(76);
    EXPECT_EQ(Screen.Cursor(), crNone);
    // Ten rows up from the press at 76 take the level from 75 to 65, which is (100 - 65) / 25 =
    // 1.4. The lower row follows to 70 because the hysteresis keeps its 5 rows.
    Drag(66);
    EXPECT_EQ(Symbol->UpperRow(), 65);
    EXPECT_EQ(Symbol->LowerRow(), 70);
    EXPECT_EQ(Symbol->rLevel(), 1.4L);
    Drag(-100); // far past the range end
    EXPECT_EQ(Symbol->UpperRow(), Symbol->TopRow());
    Release(-100);
    EXPECT_EQ(Screen.Cursor(), crDefault);
    EXPECT_EQ(Symbol->DragKind(), 0);
    // Back on the level at the grab point, in the middle of the strip.
    EXPECT_EQ(GetCursorPos(), OnScreen(Symbol->UpperRow() + 1));
    // One for each of the two moves; hover, press and release do not notify.
    EXPECT_EQ(Changes, 2);

    Symbol->SetrLevel(1);
    Symbol->SetrHysteresis(0.8L); // rows 75 and 95
    Hover(94);
    EXPECT_EQ(Symbol->DragKind(), 2);
    EXPECT_EQ(Symbol->Hint(), "hysteresis");
    EXPECT_EQ(Symbol->Cursor(), crVSplit);
    Press(94);
    // Forty rows up would put the lower row at 55, above the level. It stops at the least band
    // instead, 75 + 5 = 80, and 5 / 25 = 0.2.
    Drag(54);
    EXPECT_EQ(Symbol->LowerRow(), Symbol->UpperRow() + 5);
    EXPECT_EQ(Symbol->rHysteresis(), 0.2L);
    EXPECT_EQ(Symbol->lHystSteps, 6);
    Release(54);
    // The pointer returns to row 80, where the band stopped, not to 54, where the button was
    // released.
    EXPECT_EQ(GetCursorPos(), OnScreen(80));
}

TEST_F(TrigSymbolInput, TheAutomaticLevelCannotBeDraggedItsHysteresisCan) {
    Symbol->SetAutoLevel(true);
    Hover(76);
    // No drag is picked here, so the press, move and release that follow must leave the level at
    // 1.
    EXPECT_EQ(Symbol->DragKind(), 0);
    EXPECT_EQ(Symbol->Hint(), "");
    EXPECT_EQ(Symbol->Cursor(), crDefault);
    Press(76);
    Drag(50);
    Release(50);
    EXPECT_EQ(Symbol->rLevel(), 1);
    // A click away from the rows: the pointer goes to the middle of the
    // strip at the height of the release.
    EXPECT_EQ(GetCursorPos(), OnScreen(50));
    Hover(80);
    EXPECT_EQ(Symbol->DragKind(), 2);
    Press(80);
    Drag(90);
    Release(90);
    EXPECT_EQ(Symbol->LowerRow(), 90);
    // The band is now 90 - 75 = 15 rows, and 15 / 25 = 0.6.
    EXPECT_EQ(Symbol->rHysteresis(), 0.6L);
    // The wheel still moves the level.
    Symbol->Perform(CM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(Symbol->UpperRow(), 65);
}

TEST_F(TrigSymbolInput, DraggingTheWindowAndItsEdges) {
    Symbol->SetKind(tkInWindow);
    Symbol->SetrHysteresis(1); // rows 75 and 100
    ASSERT_EQ(Symbol->LowerRow(), 100);
    Changes = 0;
    // With a band of 25 rows, 87 is far from either edge and so takes the whole window.
    Hover(87);
    EXPECT_EQ(Symbol->DragKind(), 4);
    EXPECT_EQ(Symbol->Hint(), "");
    Press(87);
    Drag(77);
    EXPECT_EQ(Symbol->UpperRow(), 65);
    // Both rows move by ten, so the level changes while the hysteresis, their distance, stays at
    // 1.
    EXPECT_EQ(Symbol->LowerRow(), 90);
    EXPECT_EQ(Symbol->rLevel(), 1.4L);
    EXPECT_EQ(Symbol->rHysteresis(), 1);
    EXPECT_EQ(Symbol->lLevelSteps, TrigLevelSteps(1.4L, 4, 127));
    Drag(77); // not moved: reported all the same
    EXPECT_EQ(Changes, 2);
    Release(77);
    EXPECT_EQ(GetCursorPos(), OnScreen(77));

    Hover(65);
    EXPECT_EQ(Symbol->DragKind(), 3);
    Press(65);
    Drag(60);
    Release(60);
    EXPECT_EQ(Symbol->UpperRow(), 60);
    EXPECT_EQ(Symbol->LowerRow(), 90);
    // The distance between the rows is now 30, and 30 / 25 = 1.2.
    EXPECT_EQ(Symbol->rHysteresis(), 1.2L);
    EXPECT_EQ(GetCursorPos(), OnScreen(60));

    Hover(91);
    EXPECT_EQ(Symbol->DragKind(), 5);
    Press(91);
    Drag(101);
    Release(101);
    EXPECT_EQ(Symbol->UpperRow(), 60);
    EXPECT_EQ(Symbol->LowerRow(), 100);
    // The grab at 91 was one row below the edge. The pointer ends on the edge at 100, not on the
    // release row 101.
    EXPECT_EQ(GetCursorPos(), OnScreen(100));
}

TEST_F(TrigSymbolInput, TheWheelMovesTheLevelOrWithShiftTheHysteresis) {
    // The result is 1 when the wheel message was taken. The signed delta travels in the high word
    // and the shift state in the low one.
    auto wheel = [&](int delta, TShiftState shift = {}) {
        return Symbol->Perform(CM_MOUSEWHEEL,
                               MAKEWPARAM(shift.Bits(), static_cast<uint16_t>(int16_t(delta))), 0);
    };
    EXPECT_EQ(wheel(120), 1);
    EXPECT_EQ(Symbol->UpperRow(), 65);
    EXPECT_EQ(Symbol->rLevel(), 1.4L);
    EXPECT_EQ(wheel(-120, ssShift), 1);
    EXPECT_EQ(Symbol->LowerRow(), 80);
    // The lower row followed the level to 70 and goes ten further to 80, so the band is 80 - 65 =
    // 15 rows, or 0.6.
    EXPECT_EQ(Symbol->rHysteresis(), 0.6L);
    // Inverted window: the level on the lower row.
    Symbol->SetKind(tkOutWindow);
    Symbol->SetInverted(true);
    const int lower = Symbol->LowerRow();
    wheel(-120);
    EXPECT_EQ(Symbol->LowerRow(), lower + 10);
    // Nothing to map onto rows without a sensitivity: taken, nothing done.
    Symbol->SetSensitivity(0);
    // The level is read after the sensitivity went to 0, so the comparison shows the effect of the
    // wheel alone.
    const Extended level = Symbol->rLevel();
    EXPECT_EQ(wheel(120), 1);
    EXPECT_EQ(Symbol->rLevel(), level);
}

TEST_F(TrigSymbolInput, ADoubleClickSwitchesTheKindAndSwallowsTheNextPressAndRelease) {
    auto* menu = new TPopupMenu(Host);
    Symbol->SetPopupMenu(menu);
    Symbol->SetKind(tkTVFieldEven);
    Changes = 0;
    int dblClicks = 0;
    Symbol->OnDblClick = [&](TObject*) { ++dblClicks; };
    Press(150);
    // The menu is detached while the button is down and comes back on release.
    EXPECT_EQ(Symbol->PopupMenu(), nullptr);
    Release(150);
    EXPECT_EQ(Symbol->PopupMenu(), menu);
    // This place serves as a mark: a release that counted would move the pointer to the middle of
    // the strip.
    SetCursorPos(7, 7);
    test::MouseAt(Host, QEvent::MouseButtonDblClick, At(150));
    EXPECT_EQ(dblClicks, 1);
    EXPECT_EQ(Symbol->Kind(), tkTVLine);
    EXPECT_EQ(Changes, 2);                // one from the kind, one from the double click
    EXPECT_EQ(Symbol->PopupMenu(), menu); // the press after it is ignored
    Release(150);
    EXPECT_EQ(GetCursorPos(), TPoint(7, 7)); // and so is its release
    // The next click counts again.
    Press(150);
    Release(150);
    EXPECT_EQ(GetCursorPos(), OnScreen(150));

    Symbol->SetKind(tkInWindow);
    test::MouseAt(Host, QEvent::MouseButtonDblClick, At(150));
    Release(150);
    EXPECT_EQ(Symbol->Kind(), tkOutWindow);
    Symbol->SetKind(tkGlitch); // not taken
    test::MouseAt(Host, QEvent::MouseButtonDblClick, At(150));
    Release(150);
    // The refused kind left tkOutWindow in place, so the double click starts from there.
    EXPECT_EQ(Symbol->Kind(), tkInWindow);
}

TEST_F(TrigSymbolInput, FocusFollowsThePointer) {
    EXPECT_NE(Symbol->Perform(WM_GETDLGCODE) & DLGC_WANTARROWS, 0);
    auto* panel = new test::TTestPanel(Host, "display");
    // The panel reaches well beyond the strip, so the move to (200, 280) leaves the strip but
    // stays inside the panel.
    panel->SetBounds(0, 0, 400, 300);
    Symbol->SetParent(panel);
    Settle();
    Host->SetActive(true);
    Hover(100);
    EXPECT_TRUE(Symbol->Focused());
    test::MoveTo(Host, TPoint(200, 280));
    EXPECT_TRUE(panel->Focused());
    // The window's hint line follows the hovered strip.
    Hover(76);
    EXPECT_EQ(Application.Hint(), "level");
}

} // namespace
