/*
 * Pins down the behaviour of a comment memo: a shape that fits its text, a pointer line with an
 * end mark, hit testing, and storage in ini sections. The checks run from the inside out. Plain
 * geometry functions are compared with fixed numbers, then a memo without paint box draws to a
 * recording canvas. After that, memos on a real paint box fit, paint and answer hit tests through
 * a shared bitmap, and finally they are saved and read back. Later expectations rest on the
 * earlier geometry, so a change to a size or start formula shows up in several groups.
 */
#include "support_components.h"

#include "components/commemo.h"
#include "components/scommem.h"
#include "platform/inifiles.h"
#include "platform/recordingcanvas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace kardeno;
using kardeno::test::DataFile;

namespace {

// The caller owns the list. Where a test writes *StringList(...) inside an argument, the list
// lives only to the end of that full expression, so no reference to it may be kept.
std::unique_ptr<TStringList> StringList(std::initializer_list<const char*> lines) {
    auto list = std::make_unique<TStringList>();
    for (const char* line : lines)
        list->Add(line);
    return list;
}

// The key names of a section, in file order.
std::vector<std::string> KeysInOrder(const TCustomIniFile& ini, const std::string& section) {
    // The keys are copied into the returned vector because the string list goes away with this
    // function.
    TStringList keys;
    ini.ReadSection(section, &keys);
    return {keys.begin(), keys.end()};
}

// ------------------------------------------------------------ geometry

TEST(MemoGeometry, LineStartForEachSide) {
    // The box is at (10, 20) and measures 100 x 40. Middles are start + size / 2 - 1, so x = 10 +
    // 50 - 1 = 59 and y = 20 + 20 - 1 = 39. The far sides are start + size - 2, giving 108 on the
    // right and 58 at the bottom.
    struct Case {
        int Start;
        TPoint Want;
    } cases[] = {
        {spLeft, {10, 39}},   {spTop, {59, 20}}, {spRight, {108, 39}},
        {spBottom, {59, 58}}, {spNone, {7, 8}}, // keeps the old start
        {9, {7, 8}},                            // unknown: the same
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineStartFor(c.Start, 10, 20, 100, 40, TPoint(7, 8)), c.Want) << c.Start;
    // A pointer exists only for a known side. An unknown ordinal such as 5 counts like spNone and
    // is not an error.
    EXPECT_FALSE(HasPointer(spNone));
    EXPECT_FALSE(HasPointer(5));
    EXPECT_TRUE(HasPointer(spBottom));
}

// Before scaling, the width is the widest line plus one pen width, and the height is the text
// block plus two. With pen 1 that is 50 + 1 = 51 and 22 + 2 = 24. Squares and circles keep this
// size, so their fitted width and height may differ.
TEST(MemoGeometry, FittedSizesWithFixedMetrics) {
    TRecordingCanvas canvas;
    canvas.Font->SetHeight(-9); // 5 pixels a character, 10 a line
    const auto text = StringList({"abcdefghij", "abc"});
    ASSERT_EQ(canvas.TextWidth("abcdefghij"), 50);
    // The index counts from 1, which leaves 0 free to mean that there is no text.
    EXPECT_EQ(WidestLineIndex(canvas, *text), 1);
    // Each line takes its text height plus 1 pixel, so two lines of 10 give 2 x 11 = 22.
    EXPECT_EQ(TextBlockHeight(canvas, *text), 22);
    struct Case {
        int Shape, Widest, Pen;
        TSize Want;
    } cases[] = {
        {stRectangle, 1, 1, {61, 29}}, // round(1.2 x 51), round(1.2 x 24)
        {stRoundRect, 1, 1, {61, 29}},
        {stEllipse, 1, 1, {76, 29}}, // round(1.5 x 51) = 76.5 to even
        {stSquare, 1, 1, {51, 24}},
        {stCircle, 1, 1, {51, 24}},
        {stRoundSquare, 1, 3, {53, 28}}, // the pen counts once across, twice down
        {stRectangle, 0, 1, {24, 24}},   // no text: 20 x 20 scaled
        {stRoundRect, 0, 1, {24, 24}},
        {stEllipse, 0, 1, {30, 24}},
        {stSquare, 0, 1, {20, 20}},
        {stCircle, 0, 1, {20, 20}},
        {9, 0, 1, {20, 20}},
        {9, 1, 1, {51, 24}},           // unknown shapes unscaled
        {stRectangle, 3, 1, {24, 24}}, // a stale index past the lines counts as no text
    };
    for (const Case& c : cases)
        EXPECT_EQ(FittedShapeSize(canvas, *text, c.Widest, c.Shape, c.Pen), c.Want)
            << c.Shape << " " << c.Widest;
    // The first of two equally wide lines counts; no lines give 0.
    EXPECT_EQ(WidestLineIndex(canvas, *StringList({"abc", "xyz", "ab"})), 1);
    // A later line replaces the widest one only if it is strictly wider: "abc" beats "ab" and then
    // holds against the equally wide "xyz", so the answer is 2.
    EXPECT_EQ(WidestLineIndex(canvas, *StringList({"ab", "abc", "xyz"})), 2);
    EXPECT_EQ(WidestLineIndex(canvas, TStringList()), 0);
    // An empty line is as high as a "W".
    EXPECT_EQ(TextBlockHeight(canvas, *StringList({""})), canvas.TextHeight("W") + 1);
}

TEST(MemoGeometry, ShapeOutlines) {
    using O = TShapeOutline;
    // The wanted outline ends with the width on which the text is centred. The box runs to start +
    // size - 1, so 10 + 100 - 1 = 109 and 20 + 40 - 1 = 59. Square and circle use the shorter side
    // for both directions: min(100, 40) = 40 makes the right edge 49 and the text width 40.
    struct Case {
        int Shape;
        bool Hidden;
        TShapeOutline Want;
    } cases[] = {
        {stRectangle, false, {O::Rectangle, {10, 20, 109, 59}, 0, 100}},
        {stSquare, false, {O::Rectangle, {10, 20, 49, 59}, 0, 40}},
        {stRoundRect, false, {O::RoundRect, {10, 20, 109, 59}, 20, 100}},
        {stRoundSquare, false, {O::RoundRect, {10, 20, 49, 59}, 20, 40}},
        {stEllipse, false, {O::Ellipse, {10, 20, 109, 59}, 0, 100}},
        {stCircle, false, {O::Ellipse, {10, 20, 49, 59}, 0, 40}},
        {stEllipse, true, {}}, // clear pen and brush: no outline, text on a width of 0
        {6, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShapeOutlineFor(c.Shape, 10, 20, 100, 40, c.Hidden), c.Want) << c.Shape;
}

// For the offset (30, 40) the length is 50 and the direction (0.6, 0.8). Going 8 back from (100,
// 200) gives (95.2, 193.6). Going 4 to either side along (0.8, -0.6) gives (98.4, 191.2) and (92,
// 196), which round to the corners in the first case.
TEST(MemoGeometry, EndMarks) {
    const TPoint e(100, 200);
    using M = TEndMark;
    auto poly = [](TPoint a, TPoint b, TPoint c) {
        M m;
        m.Kind = M::Polygon;
        m.Points = {a, b, c};
        return m;
    };
    auto box = [](M::TKind kind, TRect r) {
        M m;
        m.Kind = kind;
        m.Box = r;
        return m;
    };
    // Marks grow with the pen. With pen 2 the arrow is 16 long and 8 to each side, and the circle
    // reaches 8 from the end point, where the square with pen 1 reaches 4. Only the arrow turns
    // with the pointer; the other marks ignore the offset.
    struct Case {
        int Shape, Dx, Dy, Pen;
        TEndMark Want;
    } cases[] = {
        {epsArrow, 30, 40, 1, poly(e, {92, 196}, {98, 191})}, // base 8 back, corners 4 aside
        {epsArrow, -20, 0, 1, poly(e, {108, 196}, {108, 204})},
        {epsArrow, 0, 25, 1, poly(e, {96, 192}, {104, 192})},
        {epsArrow, 0, -25, 2, poly(e, {108, 216}, {92, 216})},
        {epsArrow, 0, 0, 1, poly(e, {92, 204}, {92, 196})}, // length 0 points right
        {epsCircle, 5, 5, 2, box(M::Ellipse, {92, 192, 108, 208})},
        {epsSquare, 5, 5, 1, box(M::Rectangle, {96, 196, 104, 204})},
        {epsTriangle, -30, 9, 1, poly({100, 196}, {96, 202}, {104, 202})}, // always apex up
        {epsNone, 5, 5, 1, M()},
        {7, 5, 5, 1, M()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EndMarkFor(c.Shape, e, c.Dx, c.Dy, c.Pen), c.Want)
            << c.Shape << " " << c.Dx << "," << c.Dy;
}

// ------------------------------------------------------------ painting

// A memo without paint box, so that nothing fits it: a box at (10, 20) of 100
// x 40 with a pointer from the bottom by (30, 40) and an arrow.
struct PaintCase {
    // The tests that use this case rely on the missing paint box: with one, the shape would be
    // fitted to "ab" and the 100 x 40 set below would be lost.
    TCommentMemo Memo{nullptr};
    PaintCase() {
        Memo.Caption()->Add("ab");
        Memo.SetShape(stRoundRect);
        Memo.SetShapeLeft(10);
        Memo.SetShapeTop(20);
        Memo.SetShapeWidth(100);
        Memo.SetShapeHeight(40);
        Memo.ShapePen()->Color = clRed;
        Memo.ShapeBrush()->Color = clYellow;
        Memo.LinePen()->Color = clBlue;
        Memo.LineBrush()->Color = clLime;
        // The start becomes (10 + 50 - 1, 20 + 40 - 2) = (59, 58). Line width and height are
        // signed offsets from there, so the pointer ends at (89, 98).
        Memo.SetLineStartPoint(spBottom);
        Memo.SetLineWidth(30);
        Memo.SetLineHeight(40);
        Memo.SetEndPointShape(epsArrow);
        Memo.SetDrawIndicator(true);
    }
};

// The order matters because later steps cover earlier ones: outline, text, pointer line, end mark,
// then the indicator. The pointer is drawn from its end (89, 98) back to the start (59, 58). The
// indicator is a small corner at the top left of the shape, drawn with the shape pen in pmNot,
// which inverts whatever is already there.
TEST(MemoPaint, ShapeTextPointerAndIndicatorInOrder) {
    PaintCase p;
    TRecordingCanvas c;
    p.Memo.PaintTo(c);
    EXPECT_EQ(c.Text(),
              "RoundRect(10,20,109,59,20,20) pen=clRed/1/psSolid/pmCopy brush=clYellow/bsSolid\n"
              "TextOut(54,33,\"ab\") font=Arial/-11/-/clBlack brush=clYellow/bsSolid\n"
              "MoveTo(89,98)\n"
              "LineTo(59,58) pen=clBlue/1/psSolid/pmCopy\n"
              "Polygon((89,98),(81,94),(87,89)) pen=clBlue/1/psSolid/pmCopy brush=clLime/bsSolid\n"
              "MoveTo(10,24)\n"
              "LineTo(10,20) pen=clRed/1/psSolid/pmNot\n"
              "LineTo(15,20) pen=clRed/1/psSolid/pmNot\n");
    EXPECT_EQ(c.Pen->Mode, pmNot); // left for the next memo's first step to replace
}

TEST(MemoPaint, HiddenOutlineUnknownOrdinalsAndNoPaintBox) {
    PaintCase p;
    // Pen and brush must both be clear for the outline to count as hidden. The text then starts at
    // x = 4 instead of 54, which fits a text 12 pixels wide: 10 + (0 - 12) / 2 against 10 + (100 -
    // 12) / 2.
    p.Memo.ShapePen()->Style = psClear;
    p.Memo.ShapeBrush()->Style = bsClear;
    p.Memo.SetDrawIndicator(false);
    p.Memo.SetLineStartPoint(spNone);
    TRecordingCanvas c;
    p.Memo.PaintTo(c);
    // No outline; the text centred on a width of 0, transparent.
    EXPECT_EQ(c.Text(), "TextOut(4,33,\"ab\") font=Arial/-11/-/clBlack brush=clYellow/bsClear\n");

    // The pen draws again here, so it is now the unknown shape 9 that suppresses the outline. The
    // result is the same text on a width of 0.
    p.Memo.ShapePen()->Style = psSolid;
    p.Memo.SetShape(9);
    p.Memo.SetLineStartPoint(7); // unknown: no pointer, start kept
    p.Memo.SetEndPointShape(6);
    // The recording canvas collects everything drawn on it, so the first painting has to be
    // dropped before the text is compared again.
    c.Clear();
    p.Memo.PaintTo(c);
    EXPECT_EQ(c.Text(), "TextOut(4,33,\"ab\") font=Arial/-11/-/clBlack brush=clYellow/bsClear\n");
    // The start is still the one computed for spBottom: neither spNone nor the unknown side 7
    // moved it.
    EXPECT_EQ(TPoint(p.Memo.LineLeft(), p.Memo.LineTop()), TPoint(59, 58));

    // Without paint box Paint and FitShape do nothing.
    p.Memo.SetVisible(true);
    p.Memo.Paint();
    p.Memo.FitShape();
    EXPECT_EQ(p.Memo.ShapeWidth(), 100);
    // No fit has run, so the widest line is still 0 although the caption already holds "ab".
    EXPECT_EQ(p.Memo.WidestLine(), 0);
}

// The count goes up once for each real change of position: shape left gives 1, line width 2, the
// new start point 3, shape top 4. Setting an equal value or a size reports nothing.
TEST(MemoPaint, SettersAndTheirEffects) {
    TCommentMemo m(nullptr);
    int moves = 0;
    m.OnPosChanged = [&](TObject* sender) {
        EXPECT_EQ(sender, &m);
        ++moves;
    };
    m.SetShapeLeft(5);
    m.SetShapeLeft(5); // unchanged: nothing
    m.SetLineWidth(3);
    m.SetShapeWidth(30); // size: no position report
    EXPECT_EQ(moves, 2);
    m.SetLineStartPoint(spRight);
    EXPECT_EQ(moves, 3);
    // The start follows the shape by the same formula as in the geometry tests: 5 + 30 - 2 = 33.
    EXPECT_EQ(m.LineLeft(), 33);
    m.SetShapeTop(10);
    // Moving the shape takes the pointer start along without another call: 10 + 20 / 2 - 1 = 19.
    // Both moves together make a single report.
    EXPECT_EQ(m.LineTop(), 19);
    EXPECT_EQ(moves, 4);
    // The same start point again only brings the start up to date.
    m.SetLineStartPoint(spRight);
    EXPECT_EQ(moves, 4);
    // Objects are copied, not taken over.
    TPen pen;
    pen.Color = clAqua;
    pen.Width = 3;
    m.SetLinePen(pen);
    pen.Color = clRed;
    EXPECT_EQ(m.LinePen()->Color, clAqua);
    EXPECT_EQ(m.LinePen()->Width, 3);
    // A new memo: invisible, Arial 8 black, rectangle 20 x 20.
    TCommentMemo fresh(nullptr);
    EXPECT_FALSE(fresh.Visible());
    EXPECT_EQ(fresh.Font()->Name(), "Arial");
    EXPECT_EQ(fresh.Font()->Size(), 8);
    EXPECT_EQ(fresh.Font()->Color(), clBlack);
    EXPECT_EQ(fresh.Shape(), stRectangle);
    EXPECT_EQ(TSize({fresh.ShapeWidth(), fresh.ShapeHeight()}), TSize({20, 20}));
}

// ------------------------------------------------------------ on a paint box

class MemoOnBox : public test::ComponentFixture {
protected:
    // The base class must be set up first because Host is used right after it. The memo then gets
    // its paint box and hit bitmap before it is made visible. The 200 x 150 of the box is also the
    // size that the hit bitmap takes on.
    void SetUp() override {
        ComponentFixture::SetUp();
        Box = new TPaintBox(Host);
        Box->SetParent(Host);
        Box->SetBounds(0, 0, 200, 150);
        Memo = Create<TCommentMemo>(Box);
        Memo->SetDrawingCanvas(Box);
        Memo->SetHitBitmap(&HitBitmap);
        Memo->SetVisible(true);
    }

    TPaintBox* Box = nullptr;
    TCommentMemo* Memo = nullptr;
    // Memos hold only a pointer to this bitmap, and CopyFrom passes the same pointer on, so
    // several memos can share it.
    TBitmap HitBitmap;
};

TEST_F(MemoOnBox, ShapeFollowsTextAndFont) {
    Memo->SetShape(stRoundRect);
    // Without text the base is 20 x 20, which the factor 1.2 of the round rectangle turns into 24
    // x 24.
    EXPECT_EQ(TSize({Memo->ShapeWidth(), Memo->ShapeHeight()}), TSize({24, 24}));
    Memo->Caption()->Add("short");
    Memo->Caption()->Add("a longer line");
    // Adding a line through Caption() is enough to trigger the fit. No explicit call to FitShape
    // is needed for the index to be up to date.
    EXPECT_EQ(Memo->WidestLine(), 2);
    TCanvas& c = *Box->Canvas();
    // FittedShapeSize measures with whatever font the canvas holds, so the memo's font has to be
    // selected first for the two sizes to be comparable.
    c.Font->Assign(*Memo->Font());
    EXPECT_EQ(TSize({Memo->ShapeWidth(), Memo->ShapeHeight()}),
              FittedShapeSize(c, *Memo->Caption(), 2, stRoundRect, 1));
    // Sizes given by hand last until the next fit; a font change fits.
    Memo->SetShapeWidth(300);
    // On a paint box the 300 is already gone at the next read, with no other call in between. Only
    // a memo without box keeps a size given by hand.
    EXPECT_NE(Memo->ShapeWidth(), 300);
    const int before = Memo->ShapeWidth();
    Memo->Font()->SetSize(16);
    EXPECT_GT(Memo->ShapeWidth(), before);
    // Equal widths: the first line counts.
    Memo->SetCaption(*StringList({"same", "same"}));
    EXPECT_EQ(Memo->WidestLine(), 1);
}

TEST_F(MemoOnBox, CopyFitsTheCopyToItsText) {
    TCommentMemo source(nullptr);
    source.SetDrawingCanvas(Box);
    source.Caption()->Add("copied text");
    source.SetShapeLeft(40);
    source.SetLineStartPoint(spLeft);
    source.SetLineWidth(-30);
    source.SetVisible(true);
    source.SetHitBitmap(&HitBitmap);
    TCommentMemo copy(nullptr);
    int moves = 0;
    copy.OnPosChanged = [&](TObject*) { ++moves; };
    // Each CopyFrom makes one position report, however many position values it takes over. The two
    // copies in this test therefore add up to 2.
    copy.CopyFrom(&source);
    // The box is taken away while the width is set, since the memo would otherwise refit itself
    // and 400 would not stay. The second copy then has to arrive at the fitted width by itself.
    source.SetDrawingCanvas(nullptr);
    source.SetShapeWidth(400); // no paint box now: kept, not fitted
    source.SetDrawingCanvas(Box);
    copy.CopyFrom(&source);
    EXPECT_EQ(copy.DrawingCanvas(), Box);
    EXPECT_EQ(copy.HitBitmap(), &HitBitmap);
    EXPECT_EQ(copy.Caption()->Text(), "copied text\r\n");
    EXPECT_EQ(copy.ShapeLeft(), 40);
    EXPECT_EQ(copy.LineWidth(), -30);
    EXPECT_TRUE(copy.Visible());
    EXPECT_EQ(copy.WidestLine(), 1);
    EXPECT_NE(copy.ShapeWidth(), 400);
    EXPECT_EQ(copy.ShapeWidth(),
              FittedShapeSize(*Box->Canvas(), *copy.Caption(), 1, stRectangle, 1).cx);
    EXPECT_EQ(moves, 2);

    // A sample memo takes its precise values from the integers.
    TSampleCommentMemo sample(nullptr);
    // The 3.7 is there to be overwritten. Were it left alone, the precise position would disagree
    // with the integer one after the copy.
    sample.SetPreciseShapeLeft(3.7L);
    sample.CopyFrom(&source);
    EXPECT_EQ(sample.PreciseShapeLeft(), 40);
    EXPECT_EQ(sample.PreciseLineWidth(), -30);
}

TEST_F(MemoOnBox, FreedPaintBoxIsForgotten) {
    auto* other = new TPaintBox(Host);
    Memo->SetDrawingCanvas(other);
    // The memo has to learn of the deletion and clear its pointer. Otherwise the calls below,
    // which fit, paint and hit test, would reach for a freed box. With the pointer cleared they do
    // nothing, and the hit test gives 0.
    delete other;
    EXPECT_EQ(Memo->DrawingCanvas(), nullptr);
    Memo->Caption()->Add("still fine");
    Memo->Paint();
    EXPECT_EQ(Memo->HitTest(5, 5), 0);
}

// A hit test answers 0 for nothing, 1 for the shape and 2 for the pointer. The point (60, 50) lies
// inside the shape at (50, 40), so each 0 here comes from the hidden memo or the missing bitmap
// and not from the position.
TEST_F(MemoOnBox, HitTestZeroWhenHiddenOrWithoutBitmap) {
    Memo->SetShapeLeft(50);
    Memo->SetShapeTop(40);
    EXPECT_EQ(Memo->HitTest(60, 50), 1);
    Memo->SetVisible(false);
    EXPECT_EQ(Memo->HitTest(60, 50), 0);
    EXPECT_EQ(Memo->HitTestByDrawing(60, 50), 0);
    const TPoint points[] = {{60, 50}, {61, 50}};
    // The -1 values show that the call for many points writes its results even for a hidden memo
    // and does not just return early with the array untouched.
    int results[] = {-1, -1};
    Memo->HitTestByDrawing(points, 2, results);
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0);
    Memo->SetVisible(true);
    Memo->SetHitBitmap(nullptr);
    EXPECT_EQ(Memo->HitTest(60, 50), 0);
    EXPECT_EQ(Memo->HitArea(), TRect());
}

TEST_F(MemoOnBox, HitTestShapeLineAndOverlap) {
    // A solid rectangle of 24 x 24 at (50, 40) with a pen-1 pointer from its
    // bottom (start (61, 62)) straight down by 60.
    Memo->FitShape(); // no text: 24 x 24
    Memo->SetShapeLeft(50);
    Memo->SetShapeTop(40);
    // The outline box is (50, 40, 73, 63), and its right and bottom edges are not part of the
    // filled area. That leaves the pixels 50 to 72 across and 40 to 62 down, one less each way
    // than the size of 24.
    for (int y = 40; y < 63; ++y)
        for (int x = 50; x < 73; ++x)
            ASSERT_EQ(Memo->HitTest(x, y), 1) << x << "," << y;
    EXPECT_EQ(Memo->HitTest(50, 70), 0);
    Memo->SetLineStartPoint(spBottom);
    Memo->SetLineHeight(60);
    ASSERT_EQ(TPoint(Memo->LineLeft(), Memo->LineTop()), TPoint(61, 62));
    EXPECT_EQ(Memo->HitTest(63, 90), 2); // 2 pixels beside the line
    EXPECT_EQ(Memo->HitTest(59, 90), 2);
    EXPECT_EQ(Memo->HitTest(65, 90), 0);
    // The pointer starts at (61, 62). Its tolerance reaches a little beyond the line, so the point
    // one pixel above the start still counts as pointer although the filled shape covers it too.
    EXPECT_EQ(Memo->HitTest(61, 61), 2); // inside the shape, on the line: the line wins
    EXPECT_EQ(Memo->HitTest(55, 45), 1);
    // A clear brush leaves the inside unhit, the outline hit.
    Memo->ShapeBrush()->Style = bsClear;
    EXPECT_EQ(Memo->HitTest(55, 50), 0);
    // The left edge is at x = 50, so the outline has a tolerance as well: one pixel inside still
    // hits, while five pixels inside, at 55, does not.
    EXPECT_EQ(Memo->HitTest(51, 50), 1);
}

// HitTest may use the hit area to spare itself the drawing, but it must give the same answer as
// HitTestByDrawing at every point tried. An area that is too small would turn real hits into 0 and
// fail here.
TEST_F(MemoOnBox, PrefilterAgreesWithDrawing) {
    struct Look {
        // One pen style goes to both pens and one brush style to both brushes. The ordinals 9, 7
        // and 9 in the last look are unknown, so neither outline, pointer nor end mark is left and
        // only the text can be hit.
        int Shape, Start, End, LineWidth, LineHeight, ShapePen, LinePen;
        TBrushStyle Brush;
        TPenStyle Pen;
        const char* Text;
        bool Italic, Indicator;
    } looks[] = {
        {stRoundRect, spBottom, epsArrow, 40, 50, 1, 1, bsSolid, psSolid, "Memo 1", false, true},
        {stEllipse, spLeft, epsCircle, -45, -20, 3, 4, bsClear, psDash, "two\nlines", true, false},
        {stCircle, spTop, epsTriangle, 0, -30, 1, 2, bsCross, psSolid, "", false, true},
        {stRectangle, spRight, epsSquare, 60, 0, 20, 1, bsSolid, psClear, "wide pen", false, false},
        {9, 7, 9, 10, 10, 1, 1, bsClear, psClear, "WWWW", true, false}, // text only
    };
    for (const Look& l : looks) {
        // Italic looks also get the large size, since slanted letters can reach beyond their
        // measured width. That is where a hit area taken from the text width alone would be too
        // tight.
        Memo->Font()->SetSize(l.Italic ? 28 : 8);
        Memo->Font()->SetStyle(l.Italic ? TFontStyles{fsItalic} : TFontStyles{});
        TStringList text;
        text.SetText(l.Text);
        Memo->SetCaption(text);
        Memo->SetShape(l.Shape);
        Memo->SetShapeLeft(70);
        Memo->SetShapeTop(55);
        Memo->SetLineStartPoint(l.Start);
        Memo->SetEndPointShape(l.End);
        Memo->SetLineWidth(l.LineWidth);
        Memo->SetLineHeight(l.LineHeight);
        Memo->ShapePen()->Width = l.ShapePen;
        Memo->ShapePen()->Style = l.Pen;
        Memo->LinePen()->Width = l.LinePen;
        Memo->LinePen()->Style = l.Pen;
        Memo->ShapeBrush()->Style = l.Brush;
        Memo->LineBrush()->Style = l.Brush;
        Memo->SetDrawIndicator(l.Indicator);
        int hits = 0, outside = 0;
        // The area depends on the shape, text, pens and pointer, so it is read only after the last
        // setter of this look.
        const TRect area = Memo->HitArea();
        std::vector<TPoint> points;
        std::vector<int> each;
        // The grid starts at -2 and goes down to y = 150, so it includes points outside the 200 x
        // 150 box. It has 77 rows of 68 points, 5236 for each look.
        for (int y = -2; y < 152; y += 2)
            for (int x = -2; x < 202; x += 3) {
                const int drawn = Memo->HitTestByDrawing(x, y);
                ASSERT_EQ(Memo->HitTest(x, y), drawn) << l.Text << " at " << x << "," << y;
                hits += drawn != 0;
                outside += !area.Contains(TPoint(x, y));
                points.push_back(TPoint(x, y));
                each.push_back(drawn);
            }
        // All points at once: one drawing, the same answers (pointer over
        // shape included).
        std::vector<int> together(points.size(), -1);
        // The points go in the same order as the single answers were collected, so the two vectors
        // can be compared as a whole.
        Memo->HitTestByDrawing(points.data(), static_cast<int>(points.size()), together.data());
        EXPECT_EQ(together, each) << l.Text;
        EXPECT_GT(hits, 0) << l.Text;
        EXPECT_GT(outside, 0) << l.Text; // the box does spare work
    }
}

// Three hit tests on an unchanged box resize the bitmap once, to the size of the box. Making the
// box smaller resizes it again, so the bitmap follows the box in both directions and does not only
// grow.
TEST_F(MemoOnBox, HitBitmapKeptWhileItsSizeStays) {
    int resizes = 0;
    HitBitmap.OnChange = [&](TObject*) { ++resizes; };
    Memo->HitTest(60, 50);
    Memo->HitTest(61, 50);
    Memo->HitTestByDrawing(5, 5);
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(TSize({HitBitmap.Width(), HitBitmap.Height()}), TSize({200, 150}));
    Box->SetBounds(0, 0, 150, 100);
    Memo->HitTestByDrawing(5, 5);
    EXPECT_EQ(resizes, 2);
}

TEST_F(MemoOnBox, PaintsOnlyWhenVisible) {
    Memo->ShapeBrush()->Color = clRed;
    Memo->SetShapeLeft(20);
    Memo->SetShapeTop(20);
    // Repainting the host gives the box a fresh surface and does not paint the memo, as the check
    // before Paint shows.
    Host->Repaint();
    TCanvas& c = *Box->Canvas();
    EXPECT_NE(c.Pixels(30, 30), clRed);
    Memo->Paint();
    EXPECT_EQ(c.Pixels(30, 30), clRed);
    // The red from the visible memo has to be wiped first. Otherwise the last check would find the
    // old pixel and fail even though the hidden memo painted nothing.
    Host->Repaint();
    Memo->SetVisible(false);
    Memo->Paint();
    EXPECT_NE(c.Pixels(30, 30), clRed);
}

// ------------------------------------------------------------ settings files

TEST(MemoIni, FontStyleWords) {
    EXPECT_EQ(FontStyleText({fsItalic, fsBold}), "Bold Italic ");
    EXPECT_EQ(FontStyleText({fsUnderline, fsStrikeOut, fsItalic, fsBold}),
              "Bold Strikeout Italic Underline ");
    EXPECT_EQ(FontStyleText({}), "");
    struct Case {
        const char* Text;
        TFontStyles Want;
    } cases[] = {
        {"italic,bold", {fsBold, fsItalic}},
        {"Bold Italic ", {fsBold, fsItalic}},
        {"xUNDERLINEstrikeoutx", {fsUnderline, fsStrikeOut}},
        {"", {}},
        {"heavy", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseFontStyle(c.Text), c.Want) << c.Text;
}

TEST(MemoIni, FullSetWritesLinesThenKeysInOrder) {
    const std::string dir = testing::TempDir() + "memo_full";
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/full.set";
    TCommentMemo memo(nullptr);
    // Leading blanks could be lost in an ini value. Each line is therefore stored behind a dot, so
    // "  two" becomes ".  two", and reading drops that first character again.
    memo.SetCaption(*StringList({"", "  two"}));
    memo.Font()->SetStyle({fsItalic, fsBold});
    memo.SaveToIni(file, "Memo");
    TStringList text;
    text.LoadFromFile(file);
    // Index 0 is the section header, so the first caption line is found at 1.
    EXPECT_EQ(text[1], "Line 1=.");
    EXPECT_EQ(text[2], "Line 2=.  two");
    // The style text ends in a blank, which the quotes preserve in the file.
    EXPECT_NE(text.IndexOf("Font style=\"Bold Italic \""), -1);
    const std::vector<std::string> want = {"Line 1",
                                           "Line 2",
                                           "Draw indicator",
                                           "End point shape",
                                           "Font color",
                                           "Font name",
                                           "Font size",
                                           "Font style",
                                           "Line brush color",
                                           "Line brush style",
                                           "Line height",
                                           "Line pen color",
                                           "Line pen style",
                                           "Line pen width",
                                           "Line start point",
                                           "Line width",
                                           "Shape",
                                           "Shape brush color",
                                           "Shape brush style",
                                           "Shape height",
                                           "Shape left",
                                           "Shape pen color",
                                           "Shape pen style",
                                           "Shape pen width",
                                           "Shape top",
                                           "Shape width",
                                           "Visible"};
    // The caption lines come first, followed by the 25 other keys in alphabetical order.
    EXPECT_EQ(KeysInOrder(TIniFile(file), "Memo"), want);

    TCommentMemo back(nullptr);
    back.LoadFromIni(file, "Memo");
    EXPECT_EQ(back.Caption()->Text(), "\r\n  two\r\n");
    EXPECT_EQ(back.Font()->Style(), TFontStyles({fsBold, fsItalic}));
    // The checks above are EXPECTs, which do not leave the test, so the directory is removed even
    // when one of them fails.
    std::filesystem::remove_all(dir);
}

TEST(MemoIni, FullSetRoundTrip) {
    TCommentMemo memo(nullptr);
    // Trailing blanks and a text with its own quotes are easily damaged in an ini file. Both must
    // come back exactly, since the whole records are compared below.
    memo.SetCaption(*StringList({"first", "trailing  ", "\"quoted\""}));
    memo.SetDrawIndicator(true);
    memo.SetEndPointShape(epsTriangle);
    memo.Font()->SetColor(clNavy);
    memo.Font()->SetName("Courier New");
    memo.Font()->SetSize(14);
    memo.Font()->SetStyle({fsUnderline, fsStrikeOut});
    memo.LineBrush()->Color = clTeal;
    memo.LineBrush()->Style = bsDiagCross;
    memo.LinePen()->Color = clBtnFace; // a system colour: negative in the file
    memo.LinePen()->Style = psDashDot;
    memo.LinePen()->Width = 7;
    memo.SetLineStartPoint(spTop);
    memo.SetLineWidth(-12);
    memo.SetLineHeight(-34);
    memo.SetShape(stCircle);
    memo.ShapeBrush()->Color = clSilver;
    memo.ShapeBrush()->Style = bsHorizontal;
    memo.ShapePen()->Color = clPurple;
    memo.ShapePen()->Style = psInsideFrame;
    memo.ShapePen()->Width = 2;
    memo.SetShapeLeft(-5);
    memo.SetShapeTop(300);
    memo.SetShapeWidth(77);
    memo.SetShapeHeight(55);
    memo.SetVisible(false);
    TMemIniFile ini("");
    memo.SaveToIni(ini, "M");
    TCommentMemo back(nullptr);
    std::vector<std::string> faulty;
    back.LoadFromIni(ini, "M", &faulty);
    EXPECT_EQ(back.Record(), memo.Record());
    EXPECT_TRUE(faulty.empty());
    // System colours have the top byte 0xFF and are written as signed 32-bit numbers. clBtnFace is
    // 0xFF00000F, so the file holds -16777216 + 15 = -16777201.
    EXPECT_NE(ini.ToBytes().find("Line pen color=-16777201"), std::string::npos);
}

TEST(MemoIni, ShortSet) {
    TSampleCommentMemo memo(nullptr);
    memo.SetCaption(*StringList({"one"}));
    memo.SetShape(stEllipse);
    memo.ShapePen()->Color = clRed;
    memo.ShapeBrush()->Color = clYellow;
    memo.LinePen()->Color = clBlue;
    // Neither the line pen's colour nor its width has a key in the short set. Blue and 5 are set
    // only to show that they are lost: the memo read back has red and 1.
    memo.LinePen()->Width = 5;
    memo.SetLineStartPoint(spBottom);
    memo.SetShapeLeft(12);
    memo.SetShapeTop(34);
    memo.SetLineHeight(56);
    memo.SetLineWidth(-78);
    TMemIniFile ini("");
    memo.SaveShortToIni(ini, "S");
    // The short set has its own fixed order, which is not alphabetical: the caption lines, then
    // ten keys.
    const std::vector<std::string> want = {
        "Line 1",           "Shape",           "Draw indicator",    "End point shape",
        "Line start point", "Shape pen color", "Shape brush color", "Shape left",
        "Shape top",        "Line height",     "Line width"};
    EXPECT_EQ(KeysInOrder(ini, "S"), want);

    TSampleCommentMemo back(nullptr);
    // Size 20 and the cross pattern are set before loading to show that the short reader resets
    // what its set does not contain, here to 8 and bsSolid, and does not leave old values
    // standing.
    back.Font()->SetSize(20);
    back.LineBrush()->Style = bsCross;
    EXPECT_TRUE(back.LoadShortFromIni(ini, "S"));
    const TMemoRecord r = back.Record();
    EXPECT_EQ(r.Lines, std::vector<std::string>{"one"});
    EXPECT_EQ(r.Shape, stEllipse);
    EXPECT_EQ(r.LineStartPoint, spBottom);
    // One pen colour, one brush colour, the rest fixed.
    EXPECT_EQ(r.LinePenColor, clRed);
    EXPECT_EQ(r.FontColor, clRed);
    EXPECT_EQ(r.LineBrushColor, clYellow);
    EXPECT_EQ(r.LinePenWidth, 1);
    EXPECT_EQ(r.LineBrushStyle, bsSolid);
    EXPECT_EQ(r.FontName, "Arial");
    EXPECT_EQ(r.FontSize, 8);
    EXPECT_TRUE(r.Visible);
    EXPECT_EQ(TPoint(r.ShapeLeft, r.ShapeTop), TPoint(12, 34));
    EXPECT_EQ(TPoint(r.LineWidth, r.LineHeight), TPoint(-78, 56));
    EXPECT_EQ(back.PreciseShapeLeft(), 12);
    EXPECT_EQ(back.PreciseLineWidth(), -78);
    // A section without "Line 1" holds no memo.
    EXPECT_FALSE(back.LoadShortFromIni(ini, "Nothing here"));
    // A failed load does not keep the previous memo: the line "one" from the load before is gone.
    EXPECT_EQ(back.Caption()->Count(), 0);
}

// Faulty values never stop the reading. Each is listed as "section/key" and replaced by a usable
// value or kept as a raw ordinal. The list follows the order of reading, with the keys of the
// short set first and those found only in the full set after them.
TEST(MemoIni, MalformedSections) {
    TIniFile ini(DataFile("memo_malformed.ini"));
    struct Case {
        const char* Section;
        std::vector<std::string> Lines;
        std::vector<std::string> Faulty;
    } cases[] = {
        {"Gap", {"first", " second"}, {}}, // ends at the missing line 3
        {"Empty line 1", {}, {}},          // an empty value ends the text
        {"Any first character", {"bc", "", "é"}, {}},
        {"Control", {"a", "c"}, {}}, // the ini file ends a value at a NUL or a lone CR
        {"Huge",
         {"x"},
         {"Huge/Shape", "Huge/End point shape", "Huge/Line start point", "Huge/Shape left",
          "Huge/Shape top", "Huge/Line height", "Huge/Line width", "Huge/Font size",
          "Huge/Line pen style", "Huge/Line pen width", "Huge/Shape brush style",
          "Huge/Shape pen width", "Huge/Shape height", "Huge/Shape width"}},
        {"Not numbers",
         {"y"},
         {"Not numbers/Draw indicator", "Not numbers/Shape pen color", "Not numbers/Shape left",
          "Not numbers/Font name", "Not numbers/Font size", "Not numbers/Line brush style",
          "Not numbers/Line pen width", "Not numbers/Visible"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> faulty;
        // Only the first character of a stored line is dropped, and it need not be a dot. Lines
        // are read from 1 upwards until one is missing or has no value.
        const TMemoRecord r = ReadMemoSection(ini, c.Section, TMemoKeySet::Full, &faulty);
        EXPECT_EQ(r.Lines, c.Lines) << c.Section;
        EXPECT_EQ(faulty, c.Faulty) << c.Section;
    }
    const TMemoRecord huge = ReadMemoSection(ini, "Huge", TMemoKeySet::Full);
    // Ordinals outside the known range are reported but kept, so that saving does not destroy
    // them. Numbers are brought to a limit instead: 32767 either way for positions, 200 for the
    // font size, 1 to 20 for pen widths, 0 to 32767 for shape sizes.
    EXPECT_EQ(huge.Shape, 9); // kept as it stands
    EXPECT_EQ(huge.EndPointShape, -1);
    EXPECT_EQ(huge.LineStartPoint, 12);
    EXPECT_EQ(huge.ShapeLeft, 32767);
    EXPECT_EQ(huge.ShapeTop, -32767);
    EXPECT_EQ(huge.LineHeight, 32767);
    EXPECT_EQ(huge.LineWidth, -32767);
    EXPECT_EQ(huge.FontSize, 200);
    EXPECT_EQ(huge.LinePenStyle, 12);
    EXPECT_EQ(huge.LinePenWidth, 20);
    EXPECT_EQ(huge.ShapeBrushStyle, -3);
    EXPECT_EQ(huge.ShapePenWidth, 1);
    EXPECT_EQ(huge.ShapeHeight, 0);
    EXPECT_EQ(huge.ShapeWidth, 32767);
    // Text that cannot be read as the expected kind gives the default of the key: indicator off,
    // black, Arial, 8, visible.
    const TMemoRecord bad = ReadMemoSection(ini, "Not numbers", TMemoKeySet::Full);
    EXPECT_FALSE(bad.DrawIndicator);
    EXPECT_EQ(bad.ShapePenColor, clBlack);
    EXPECT_EQ(bad.FontName, "Arial");
    EXPECT_EQ(bad.FontSize, 8);
    EXPECT_TRUE(bad.Visible);
    // The short reader reads only its keys.
    std::vector<std::string> faulty;
    ReadMemoSection(ini, "Huge", TMemoKeySet::Short, &faulty);
    // Seven of the fourteen faulty keys in this section belong to the short set. The others, from
    // the font size on, are not looked at.
    EXPECT_EQ(faulty.size(), 7u);

    // An unknown shape draws no outline and is written back as it was read.
    TCommentMemo memo(nullptr);
    memo.LoadFromIni(ini, "Huge");
    TRecordingCanvas canvas;
    // Only the shape step is drawn, so neither pointer nor indicator can add output to what is
    // searched here.
    memo.DrawShape(canvas);
    EXPECT_EQ(canvas.Text().find("Rectangle"), std::string::npos);
    TMemIniFile out("");
    memo.SaveToIni(out, "Huge");
    EXPECT_EQ(out.ReadInteger("Huge", "Shape", 0), 9);
    EXPECT_EQ(out.ReadInteger("Huge", "Line pen width", 0), 20);
    // Unknown pen and brush styles draw nothing and go back as they came,
    // until the style is set again.
    EXPECT_EQ(memo.LinePen()->Style, psClear);
    EXPECT_EQ(memo.ShapeBrush()->Style, bsClear);
    EXPECT_EQ(out.ReadInteger("Huge", "Line pen style", 0), 12);
    EXPECT_EQ(out.ReadInteger("Huge", "Shape brush style", 0), -3);
    TCommentMemo copy(nullptr);
    // The copy also takes over the raw ordinals behind the clear styles. Its untouched line pen is
    // saved as 12 again, while the shape brush, set to bsCross after the copy, no longer goes back
    // to -3.
    copy.CopyFrom(&memo);
    copy.ShapeBrush()->Style = bsCross;
    copy.SaveToIni(out, "Copy");
    EXPECT_EQ(out.ReadInteger("Copy", "Line pen style", 0), 12);
    EXPECT_EQ(out.ReadInteger("Copy", "Shape brush style", 0), bsCross);
}

} // namespace
