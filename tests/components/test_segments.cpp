#include "support_components.h"

#include "components/dots.h"
#include "components/seg_7.h"
#include "components/seg_8.h"
#include "platform/recordingcanvas.h"
#include "platform/support_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kardeno;
using kardeno::test::Snapshot;

namespace {

std::string Points(const std::vector<TPoint>& points) {
    std::string s;
    for (const TPoint& p : points)
        s += (s.empty() ? "(" : ",(") + std::to_string(p.X) + "," + std::to_string(p.Y) + ")";
    return s;
}

std::string Points(const TSegmentShape& shape) {
    return Points(shape.ToVector());
}

// ------------------------------------------------------------ geometry

TEST(SegmentGeometry, A15By24CellAtTheOrigin) {
    EXPECT_EQ(SegmentLineWidth(15, 24, 0), 2);
    EXPECT_EQ(SegmentHalfHeight(24), 10);
    EXPECT_EQ(SegmentLineOffset(2), 1);
    const auto s = SegmentShapes(0, 0, 15, 24, 0);
    const char* want[7] = {
        "(2,1),(12,1),(10,3),(4,3)",                    // a
        "(13,2),(11,4),(11,8),(11,8),(13,10)",          // b
        "(13,12),(11,14),(11,14),(11,19),(13,21)",      // c
        "(2,22),(12,22),(10,20),(4,20)",                // d
        "(1,12),(3,14),(3,14),(3,19),(1,21)",           // e
        "(1,2),(3,4),(3,8),(3,8),(1,10)",               // f
        "(2,11),(3,10),(11,10),(12,11),(11,12),(3,12)", // g
    };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Points(s[static_cast<size_t>(i)]), want[i]) << "segment " << i + 1;

    const TCentreStroke lit = CentreStrokeShapes(0, 0, 15, 24, 0, true);
    ASSERT_EQ(lit.Count, 2);
    EXPECT_EQ(Points(lit.Pieces[0]), "(7,6),(8,7),(8,9),(6,9),(6,7)");
    EXPECT_EQ(Points(lit.Pieces[1]), "(8,13),(8,15),(7,16),(6,15),(6,13)");
    const TCentreStroke unlit = CentreStrokeShapes(0, 0, 15, 24, 0, false);
    ASSERT_EQ(unlit.Count, 1);
    EXPECT_EQ(Points(unlit.Pieces[0]), "(7,6),(8,7),(8,15),(7,16),(6,15),(6,7)");
}

TEST(SegmentGeometry, LineWidthHalfHeightAndOffsetRules) {
    EXPECT_EQ(SegmentLineWidth(30, 48, 0), 4);
    EXPECT_EQ(SegmentLineWidth(60, 40, 0), 2); // the smaller ratio decides
    EXPECT_EQ(SegmentLineWidth(15, 24, 3), 3); // set explicitly
    EXPECT_EQ(SegmentHalfHeight(25), 11);      // odd: (H - 1) div 2 - 1
    EXPECT_EQ(SegmentHalfHeight(40), 18);
    EXPECT_EQ(SegmentLineOffset(3), 2); // halves to even
    EXPECT_EQ(SegmentLineOffset(5), 2);
    EXPECT_EQ(SegmentLineOffset(8), 4);
    // The shapes move with the cell.
    EXPECT_EQ(Points(SegmentShapes(40, 7, 15, 24, 0)[0]), "(42,8),(52,8),(50,10),(44,10)");
}

TEST(SegmentGeometry, ArrowSizeAndPolygons) {
    EXPECT_LT(ArrowSize(15, 24, 2), 1);
    EXPECT_EQ(ArrowShape(atLeft, 0, 0, 15, 24, 0).Count, 0);
    EXPECT_EQ(ArrowShape(atNone, 0, 0, 15, 24, 0).Count, 0); // not even the erase

    EXPECT_EQ(ArrowSize(25, 40, 2), 3);
    EXPECT_EQ(ArrowShaftHalf(3), 0);
    // 25 x 40: row 10, tip at 6, shaft end at 19; a triangle with a flat shaft.
    EXPECT_EQ(Points(ArrowShape(atLeft, 0, 0, 25, 40, 0)),
              "(6,10),(9,13),(9,10),(19,10),(19,10),(9,10),(9,7)");
    EXPECT_EQ(Points(ArrowShape(atRight, 0, 0, 25, 40, 0)),
              "(18,10),(15,13),(15,10),(6,10),(6,10),(15,10),(15,7)");
    EXPECT_EQ(Points(ArrowShape(atNone, 0, 0, 25, 40, 0)), "(4,4),(20,4),(20,17),(4,17)");

    EXPECT_EQ(ArrowSize(60, 96, 8), 8);
    EXPECT_EQ(ArrowShaftHalf(8), 1); // three pixels thick
    EXPECT_EQ(Points(ArrowShape(atLeft, 0, 0, 60, 96, 0)),
              "(12,24),(20,32),(20,25),(48,25),(48,23),(20,23),(20,16)");
}

// ------------------------------------------------------------ glyphs

TEST(SegmentGlyphs, SevenAndEightSegmentTables) {
    auto lit = [](TSegmentSet s) {
        std::string out;
        for (int i = 1; i <= 8; ++i)
            if (s & SegmentBit(i)) out += i == 8 ? '+' : static_cast<char>('a' + i - 1);
        return out;
    };
    struct Case {
        char C;
        const char* Seven;
        const char* Eight;
    } cases[] = {
        {'0', "abcdef", "abcdef"},
        {'O', "abcdef", "abcdef"},
        {'1', "bc", "bc"},
        {'2', "abdeg", "abdeg"},
        {'4', "bcfg", "bcfg"},
        {'5', "acdfg", "acdfg"},
        {'s', "acdfg", "acdfg"},
        {'7', "abc", "abc"},
        {'8', "abcdefg", "abcdefg"},
        {'9', "abcdfg", "abcdfg"},
        {'G', "abcdfg", "acdef"}, // an eight-segment cell shows the letter
        {'i', "bc", "ad+"},
        {'k', "", ""},
        {'K', "", ""},
        {'X', "", ""},
        {'?', "", ""},
        {' ', "", ""},
        {'E', "adefg", "adefg"},
        {'r', "eg", "eg"},
        {'+', "", "g+"},
        {'-', "", "g"},
        {'=', "", "dg"},
        {'M', "", "abcef+"},
        {'w', "", "bcdef+"},
        {'u', "bcdef", "bcdef"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lit(SevenSegmentGlyph(c.C)), c.Seven) << c.C;
        EXPECT_EQ(lit(EightSegmentGlyph(c.C, false)), c.Eight) << c.C;
    }
    EXPECT_EQ(lit(EightSegmentGlyph('0', true)), "abcdef+");
    EXPECT_EQ(SegmentCharacter('k'), 'K');
    EXPECT_EQ(SegmentCharacter('+'), '+');
}

// ------------------------------------------------------ acceptance rules

TEST(SegmentRules, ColoursLineWidthsAndSizeFit) {
    // enabled red, disabled maroon, background black
    EXPECT_TRUE(AcceptEnabledColor(clLime, clRed, clMaroon, clBlack));
    EXPECT_FALSE(AcceptEnabledColor(clBlack, clRed, clMaroon, clBlack));  // the background
    EXPECT_FALSE(AcceptEnabledColor(clMaroon, clRed, clMaroon, clBlack)); // the disabled colour
    EXPECT_TRUE(AcceptDisabledColor(clBlack, clRed, clMaroon));           // may be the background
    EXPECT_FALSE(AcceptDisabledColor(clRed, clRed, clMaroon));
    EXPECT_FALSE(AcceptBackgroundColor(clRed, clRed, clBlack));
    EXPECT_TRUE(AcceptBackgroundColor(clMaroon, clRed, clBlack));

    EXPECT_TRUE(AcceptLineWidth(0, 15, 24));
    EXPECT_FALSE(AcceptLineWidth(1, 15, 24));
    EXPECT_TRUE(AcceptLineWidth(2, 15, 24));
    EXPECT_FALSE(AcceptLineWidth(3, 15, 24)); // 3/24 exceeds 1/12
    EXPECT_TRUE(AcceptLineWidth(4, 30, 48));
    EXPECT_FALSE(AcceptLineWidth(4, 29, 60)); // 4/29 exceeds 2/15

    struct Case {
        int W, H, WantW, WantH;
    } fits[] = {
        {60, 60, 38, 60},  // wide: height kept, width 37.5 -> 38
        {20, 100, 20, 32}, // tall: width kept
        {10, 10, 15, 24},  // both raised first
        {25, 40, 25, 40},
    };
    for (const Case& c : fits)
        EXPECT_EQ(FitSegmentCell(c.W, c.H), (TSize{c.WantW, c.WantH})) << c.W << "x" << c.H;
}

// ------------------------------------------------------------ the cells

class SegmentCells : public kardeno::test::ComponentFixture {
protected:
    void SetUp() override {
        ComponentFixture::SetUp();
        Owner = new kardeno::test::TTestPanel(Host);
        Owner->SetBounds(0, 0, 200, 120);
        Settle();
    }
    template <class T> T* Cell(int width = 15, int height = 24) {
        T* cell = new T(Owner);
        cell->SetBounds(0, 0, width, height);
        cell->SetDrawCanvas(&Recorder);
        Recorder.Clear();
        return cell;
    }
    std::vector<std::string> Lines() const { return Recorder.Lines(); }

    TCustomControl* Owner = nullptr;
    TRecordingCanvas Recorder{200, 120};
};

std::string Fill(const std::string& points, const char* colour) {
    return "Polygon(" + points + ") pen=" + colour + "/1/psSolid/pmCopy brush=" + colour +
           "/bsSolid";
}

TEST_F(SegmentCells, SevenSegmentDrawsLitAndUnlitSegmentsInTheirColours) {
    auto* cell = Cell<TSevenSegment>();
    cell->SetValue('1');
    const auto shapes = SegmentShapes(0, 0, 15, 24, 0);
    std::vector<std::string> want;
    for (int i = 0; i < 7; ++i) // no arrow erase: the arrow size is below 1
        want.push_back(
            Fill(Points(shapes[static_cast<size_t>(i)]), i == 1 || i == 2 ? "clRed" : "clMaroon"));
    EXPECT_EQ(Lines(), want);

    // Disabled: everything in the disabled colour (the platform state alone
    // does not redraw a seven-segment cell).
    Recorder.Clear();
    cell->SetEnabled(false);
    EXPECT_TRUE(Lines().empty());
    cell->DrawSegments();
    for (const std::string& line : Lines())
        EXPECT_NE(line.find("pen=clMaroon"), std::string::npos) << line;

    // Invisible: the rectangle in the background colour, with pen width 0.
    Recorder.Clear();
    cell->SetVisible(false);
    cell->DrawSegments();
    EXPECT_EQ(Lines(),
              std::vector<std::string>{
                  "Rectangle(0,0,15,24) pen=clBlack/0/psSolid/pmCopy brush=clBlack/bsSolid"});
}

TEST_F(SegmentCells, SettersKeepTheRatioAndTheirLimits) {
    auto* cell = Cell<TSevenSegment>(30, 48);
    cell->SetWidth(10);
    EXPECT_EQ(cell->Width(), 15);
    EXPECT_EQ(cell->Height(), 48); // height unchanged
    cell->SetHeight(20);
    EXPECT_EQ(cell->Height(), 24);
    EXPECT_EQ(cell->Width(), 15);
    cell->SetWidth(25);
    EXPECT_EQ(cell->Height(), 40);
    cell->SetHeight(48);
    EXPECT_EQ(cell->Width(), 30);
    // A size from elsewhere is fitted to the ratio.
    cell->SetBounds(0, 0, 60, 60);
    EXPECT_EQ(cell->Width(), 38);
    EXPECT_EQ(cell->Height(), 60);

    auto* small = Cell<TSevenSegment>();
    small->SetLineWidth(1);
    EXPECT_EQ(small->LineWidth(), 0);
    small->SetLineWidth(2);
    EXPECT_EQ(small->LineWidth(), 2);
    small->SetLineWidth(3);
    EXPECT_EQ(small->LineWidth(), 2);

    small->SetEnabledColor(clBlack);  // the background: refused
    small->SetEnabledColor(clMaroon); // the disabled colour: refused
    EXPECT_EQ(small->EnabledColor(), clRed);
    small->SetDisabledColor(clBlack); // the background: taken
    EXPECT_EQ(small->DisabledColor(), clBlack);
    small->SetBackgroundColor(clRed); // the enabled colour: refused
    EXPECT_EQ(small->BackgroundColor(), clBlack);
}

TEST_F(SegmentCells, EightSegmentCentreStrokeArrowAndSlashedZero) {
    auto* cell = Cell<TEightSegment>();
    cell->SetValue('+');
    ASSERT_EQ(Lines().size(), 9u); // 7 segments, two stroke pieces
    EXPECT_EQ(Lines()[6], Fill("(2,11),(3,10),(11,10),(12,11),(11,12),(3,12)", "clRed"));
    EXPECT_EQ(Lines()[7], Fill("(7,6),(8,7),(8,9),(6,9),(6,7)", "clRed"));
    EXPECT_EQ(Lines()[8], Fill("(8,13),(8,15),(7,16),(6,15),(6,13)", "clRed"));

    Recorder.Clear();
    cell->SetValue('M');
    ASSERT_EQ(Lines().size(), 8u);
    EXPECT_EQ(Lines()[7], Fill("(7,6),(8,7),(8,15),(7,16),(6,15),(6,7)", "clRed"));

    // SlashedZero while "0" shows adds or removes the stroke; otherwise it
    // is only recorded.
    cell->SetValue('0');
    Recorder.Clear();
    cell->SetSlashedZero(true);
    EXPECT_TRUE(cell->SegmentOn(8));
    EXPECT_EQ(Lines().back(), Fill("(7,6),(8,7),(8,15),(7,16),(6,15),(6,7)", "clRed"));
    Recorder.Clear();
    cell->SetSlashedZero(false);
    EXPECT_FALSE(cell->SegmentOn(8));
    EXPECT_EQ(Lines().back(), Fill("(7,6),(8,7),(8,15),(7,16),(6,15),(6,7)", "clMaroon"));
    cell->SetValue('5');
    Recorder.Clear();
    cell->SetSlashedZero(true);
    EXPECT_TRUE(Lines().empty());
    EXPECT_FALSE(cell->SegmentOn(8));
    cell->SetValue('0');
    EXPECT_TRUE(cell->SegmentOn(8));

    // A 25 x 40 cell: the arrow last, in the enabled colour also when
    // disabled; without an arrow the erase comes first.
    auto* big = Cell<TEightSegment>(25, 40);
    big->SetEnabled(false);
    Recorder.Clear();
    big->SetArrow(atLeft);
    ASSERT_EQ(Lines().size(), 9u);
    EXPECT_EQ(Lines().back(), Fill("(6,10),(9,13),(9,10),(19,10),(19,10),(9,10),(9,7)", "clRed"));
    EXPECT_NE(Lines()[0].find("pen=clMaroon"), std::string::npos);
    Recorder.Clear();
    big->SetArrow(atNone);
    EXPECT_EQ(Lines().front(), Fill("(4,4),(20,4),(20,17),(4,17)", "clBlack"));
}

TEST_F(SegmentCells, DotsCellBoxesAndRules) {
    auto* dots = Cell<TDotsSegment>(4, 16);
    dots->SetValue(dpBottom);
    ASSERT_EQ(Lines().size(), 3u);
    EXPECT_EQ(Lines()[0], "Rectangle(0,0,4,16) pen=clBlack/1/psSolid/pmCopy brush=clBlack/bsSolid");
    EXPECT_EQ(Lines()[1], "Ellipse(0,15,4,11) pen=clRed/1/psSolid/pmCopy brush=clRed/bsSolid");
    EXPECT_EQ(Lines()[2], "Ellipse(1,1,3,3) pen=clMaroon/1/psSolid/pmCopy brush=clMaroon/bsSolid");

    // An unlit dot in the background colour is not drawn at all.
    dots->SetDisabledColor(clBlack);
    EXPECT_EQ(Lines().size(), 2u + 3u);
    EXPECT_EQ(Lines().back(), "Ellipse(0,15,4,11) pen=clRed/1/psSolid/pmCopy brush=clRed/bsSolid");

    // Short cells: the dots a third of the height; with a radius, round dots.
    EXPECT_EQ(DotBoxes(0, 0, 10, 18, 0, 0).Bottom, TRect(0, 17, 10, 11));
    EXPECT_EQ(DotBoxes(0, 0, 10, 18, 0, 0).Top, TRect(1, 1, 9, 7));
    EXPECT_EQ(DotBoxes(0, 0, 8, 30, 2, 3).Bottom, TRect(1, 21, 7, 27));
    EXPECT_EQ(DotBoxes(0, 0, 8, 30, 2, 3).Top, TRect(1, 9, 7, 3));

    // 4 x 16: an offset needs 2 * 4 + 2 (v + 1) + 2 <= 16.
    dots->SetOffSet(3);
    EXPECT_EQ(dots->OffSet(), 0);
    dots->SetOffSet(2);
    EXPECT_EQ(dots->OffSet(), 2);
    dots->SetDotRadius(3); // wider than the cell
    EXPECT_EQ(dots->DotRadius(), 0);
    dots->SetDotRadius(2); // 16 >= 2 * 2 + 5 * 2
    EXPECT_EQ(dots->DotRadius(), 2);
    dots->SetWidth(2);
    EXPECT_EQ(dots->Width(), 4);
    dots->SetHeight(10);
    EXPECT_EQ(dots->Height(), 16);
}

// One real image per cell kind: the raster canvas fills the polygons with
// their outline and leaves the rest.
TEST_F(SegmentCells, CellsPaintIntoTheOwnersImage) {
    auto* seven = new TSevenSegment(Owner);
    seven->SetBounds(0, 0, 15, 24);
    seven->SetEnabledColor(clLime);
    seven->SetDisabledColor(clBlack);
    seven->SetDrawCanvas(Owner->Canvas());
    Owner->Canvas()->Brush->Color = clWhite;
    Owner->Canvas()->FillRect(Rect(0, 0, 200, 120));
    seven->SetValue('1');
    auto* eight = new TEightSegment(Owner);
    eight->SetBounds(20, 0, 15, 24);
    eight->SetDrawCanvas(Owner->Canvas());
    eight->SetValue('+');
    auto* dots = new TDotsSegment(Owner);
    dots->SetBounds(40, 0, 4, 16);
    dots->SetDrawCanvas(Owner->Canvas());
    dots->SetValue(dpTop);

    const auto px = Snapshot(Owner);
    EXPECT_EQ(px.At(12, 5), clLime);    // inside b
    EXPECT_EQ(px.At(13, 10), clLime);   // b's lowest point, outline included
    EXPECT_EQ(px.At(7, 2), clBlack);    // a, unlit in the background colour
    EXPECT_EQ(px.At(0, 0), clWhite);    // corner: untouched
    EXPECT_EQ(px.At(27, 8), clRed);     // centre stroke, upper piece
    EXPECT_EQ(px.At(27, 3), clMaroon);  // a of the "+" cell: unlit
    EXPECT_EQ(px.At(42, 2), clRed);     // top dot
    EXPECT_EQ(px.At(42, 13), clMaroon); // bottom dot, unlit
    EXPECT_EQ(px.At(40, 5), clBlack);   // the dots cell's background
}

} // namespace
