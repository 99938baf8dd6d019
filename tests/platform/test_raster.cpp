// The raster canvas: GDI pixel rules on small images.
#include <gtest/gtest.h>

#include "platform/bitmap.h"
#include "platform/raster.h"
#include "support_qtapp.h"

#include <QImage>

#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace kardeno;

namespace {

// Draws shapes, text and image copies through a raster canvas into small images and checks the
// pixels that result. The fixture ties a white image to a canvas; a test sets up pen and brush,
// draws, then reads the image back through the fixture's helpers. A pixel counts as touched when
// its final value differs from this white, so drawing in white, or twice under XOR, reads as
// untouched. Checks are of two kinds: a picture, count or box worked out by hand, and two drawings
// that must come out the same.
constexpr QRgb White = 0xFFFFFFFF;

// An image of w x h white pixels with a raster canvas on it.
struct TSurfaceFixture {
    // Declared before Canvas because the canvas is constructed with this member's address: members
    // are built in declaration order and destroyed in reverse, so the image outlives the canvas
    // drawing on it.
    QImage Image;
    TRasterCanvas Canvas;
    TSurfaceFixture(int w, int h) : Image(w, h, QImage::Format_RGB32), Canvas(&Image) {
        // QImage allocates its pixels without initialising them, so this fill is what makes
        // untouched pixels equal White. It goes directly to the image and not through the canvas.
        Image.fill(White);
    }
    // One string per row: '.' for white, '#' for anything else.
    std::string Picture() const {
        std::string s;
        for (int y = 0; y < Image.height(); ++y) {
            for (int x = 0; x < Image.width(); ++x)
                s += Image.pixel(x, y) == White ? '.' : '#';
            s += '\n';
        }
        return s;
    }
    // Lists pixels in image coordinates, row by row. It looks at final colours and not at drawing
    // calls, so a pixel painted several times is listed once, and one painted back to white is not
    // listed.
    std::vector<QPoint> Touched() const {
        std::vector<QPoint> v;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                if (Image.pixel(x, y) != White) v.push_back(QPoint(x, y));
        return v;
    }
    // Takes image coordinates: a canvas origin is not applied here, unlike in Canvas.Pixels. The
    // point must lie inside the image.
    bool IsSet(int x, int y) const { return Image.pixel(x, y) != White; }
    // The bounding box of the touched pixels as a box (right/bottom exclusive).
    TRect TouchedBox() const {
        // Starts inside out so that the first touched pixel replaces all four sides. With nothing
        // touched the box stays inside out, which no expected box here equals.
        TRect r(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
        for (QPoint p : Touched()) {
            r.Left = std::min(r.Left, p.x()), r.Top = std::min(r.Top, p.y());
            // The +1 turns the last touched pixel into an exclusive side: pixels 2 to 4 give Left
            // 2 and Right 5.
            r.Right = std::max(r.Right, p.x() + 1), r.Bottom = std::max(r.Bottom, p.y() + 1);
        }
        return r;
    }
};

// Ends each row with a newline, the last one too, so that the result can be compared directly with
// Picture().
std::string Rows(std::initializer_list<const char*> rows) {
    std::string s;
    for (const char* r : rows)
        s += std::string(r) + "\n";
    return s;
}

} // namespace

TEST(RasterCanvas, RectangleFrameLeavesRightColumnAndBottomRowOut) {
    TSurfaceFixture s(10, 10);
    s.Canvas.Pen->Color = clGray;
    s.Canvas.Brush->Style = bsClear;
    // The box 0,0,9,9 covers pixels 0 to 8, so column 9 and row 9 of the 10 x 10 image must stay
    // white.
    s.Canvas.Rectangle(0, 0, 9, 9);
    EXPECT_EQ(s.Picture(),
              Rows({"#########.", "#.......#.", "#.......#.", "#.......#.", "#.......#.",
                    "#.......#.", "#.......#.", "#.......#.", "#########.", ".........."}));
}

TEST(RasterCanvas, LineLeavesOutItsEndPixel) {
    TSurfaceFixture s(10, 10);
    s.Canvas.MoveTo(5, 7);
    // One step upwards: the start (5,7) is drawn and the end (5,6) is not, yet the pen position
    // becomes (5,6). The next line can therefore draw that pixel as its own start.
    s.Canvas.LineTo(5, 6);
    ASSERT_EQ(s.Touched().size(), 1u);
    EXPECT_TRUE(s.IsSet(5, 7));
    EXPECT_EQ(s.Canvas.PenPos(), TPoint(5, 6));
    s.Canvas.LineTo(5, 6); // to the same point: nothing
    EXPECT_EQ(s.Touched().size(), 1u);
}

TEST(RasterCanvas, XorLimeOnWhiteGivesMagenta) {
    TSurfaceFixture s(4, 4);
    s.Canvas.Pen->Mode = pmXor;
    s.Canvas.Pen->Color = clLime;
    s.Canvas.MoveTo(0, 1);
    s.Canvas.LineTo(3, 1);
    // White FFFFFF ^ lime 00FF00 gives FF00FF. The alpha byte of the image stays FF, so XOR must
    // leave it out.
    EXPECT_EQ(s.Image.pixel(1, 1), 0xFFFF00FFu);
    EXPECT_EQ(s.Canvas.Pixels(1, 1), RGB(255, 0, 255));
    // Canvas colours carry no alpha. Magenta reads the same with red and blue swapped, so this
    // value says nothing about the channel order.
    EXPECT_EQ(s.Canvas.Pixels(1, 1), 0xFF00FF);
}

// Lines in all eight octants and along the axes: one pixel per step, start
// included, end excluded; drawn twice under XOR the picture is restored.
TEST(RasterCanvas, LinesInEveryOctantTouchEachPixelOnce) {
    // The first eight ends lie one in each octant, the next four on the axes and the last four on
    // the diagonals. Each is 10 steps from the centre (10,10) along its longer side.
    const TPoint ends[] = {{20, 13}, {17, 20}, {3, 20},  {0, 14},  {0, 6},  {4, 0},
                           {16, 0},  {20, 7},  {20, 10}, {10, 20}, {0, 10}, {10, 0},
                           {20, 20}, {0, 0},   {0, 20},  {20, 0}};
    for (TPoint e : ends) {
        SCOPED_TRACE(testing::Message() << "to " << e.X << "," << e.Y);
        TSurfaceFixture s(21, 21);
        QImage before = s.Image.copy();
        s.Canvas.Pen->Mode = pmXor;
        s.Canvas.Pen->Color = clRed;
        s.Canvas.MoveTo(10, 10);
        s.Canvas.LineTo(e.X, e.Y);
        // A line has as many pixels as its longer distance: to (20,13) that is max(10, 3) = 10. A
        // pixel hit twice would cancel out under XOR and make the touched count too small.
        size_t steps = static_cast<size_t>(std::max(std::abs(e.X - 10), std::abs(e.Y - 10)));
        EXPECT_EQ(s.Touched().size(), steps);
        EXPECT_TRUE(s.IsSet(10, 10));
        EXPECT_FALSE(s.IsSet(e.X, e.Y));
        // The pen now stands at the end point, so it has to go back first. Drawing from there to
        // the centre would include the end pixel and leave out the centre, which would not undo
        // the first line.
        s.Canvas.MoveTo(10, 10);
        s.Canvas.LineTo(e.X, e.Y);
        EXPECT_EQ(s.Image, before);
    }
}

TEST(RasterCanvas, PolylineDrawsEachJointOnceAndNotTheLastPoint) {
    TSurfaceFixture s(12, 12);
    QImage before = s.Image.copy();
    s.Canvas.Pen->Mode = pmXor;
    s.Canvas.Pen->Color = clBlue;
    std::vector<TPoint> pts = {{1, 1}, {8, 4}, {3, 10}};
    s.Canvas.Polyline(pts);
    // (1,1) to (8,4) takes max(7, 3) = 7 steps and (8,4) to (3,10) takes max(5, 6) = 6. The joint
    // (8,4) is left out as the end of the first side and drawn as the start of the second; drawn
    // by both, it would vanish under XOR.
    EXPECT_EQ(s.Touched().size(), 7u + 6u);
    EXPECT_TRUE(s.IsSet(1, 1));
    EXPECT_TRUE(s.IsSet(8, 4));
    EXPECT_FALSE(s.IsSet(3, 10));
    EXPECT_EQ(s.Canvas.PenPos(), TPoint(0, 0)); // Polyline does not move the pen
    s.Canvas.Polyline(pts);
    EXPECT_EQ(s.Image, before);
}

TEST(RasterCanvas, XorRectangleOutlineTouchesEveryPixelOnce) {
    // A box and the number of outline pixels it must give. The cases take in boxes one pixel wide
    // or high, a single pixel, an empty box and one with its corners reversed.
    struct Case {
        TRect Box;
        // For 1,1,8,6 the outline is 7 x 5 pixels, so 2 * 6 + 2 * 4 = 20 with each corner counted
        // once. In a box one pixel wide both long sides fall on the same pixels, which must not
        // cancel out: 2,2,3,9 gives 7. The reversed 8,7,1,2 counts like 1,2,8,7.
        size_t Pixels;
    } cases[] = {{{1, 1, 8, 6}, 2 * 6 + 2 * 4},
                 {{2, 2, 3, 9}, 7},
                 {{0, 4, 9, 5}, 9},
                 {{3, 3, 4, 4}, 1},
                 {{5, 5, 5, 9}, 0},
                 {{8, 7, 1, 2}, 2 * 6 + 2 * 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Box.Left << "," << c.Box.Top << "," << c.Box.Right
                                        << "," << c.Box.Bottom);
        TSurfaceFixture s(10, 10);
        QImage before = s.Image.copy();
        s.Canvas.Pen->Mode = pmXor;
        s.Canvas.Pen->Color = clTeal;
        // Without a fill, the touched pixels are the outline alone and can be counted.
        s.Canvas.Brush->Style = bsClear;
        s.Canvas.Rectangle(c.Box);
        EXPECT_EQ(s.Touched().size(), c.Pixels);
        s.Canvas.Rectangle(c.Box);
        EXPECT_EQ(s.Image, before);
    }
}

TEST(RasterCanvas, DottedXorRectangleDrawnTwiceRestoresThePicture) {
    TSurfaceFixture s(9, 9);
    QImage before = s.Image.copy();
    s.Canvas.Pen->Mode = pmXor;
    // White ^ white is black, so each dot shows up on the white image.
    s.Canvas.Pen->Color = clWhite;
    s.Canvas.Pen->Style = psDot;
    s.Canvas.Brush->Color = clBlack; // a black brush under XOR keeps the inside
    s.Canvas.Rectangle(0, 0, 7, 7);  // 24 steps around: 3 on, 3 off; every corner on
    // The dots run clockwise from the top left corner. Each side is 6 steps, one full period of 3
    // on and 3 off, so each corner starts a new dot and the pattern closes without a seam: 4 * 3 =
    // 12 pixels.
    EXPECT_EQ(s.Picture(), Rows({"###...#..", "......#..", "......#..", ".........", "#........",
                                 "#........", "#...###..", ".........", "........."}));
    EXPECT_EQ(s.Touched().size(), 12u);
    s.Canvas.Rectangle(0, 0, 7, 7);
    EXPECT_EQ(s.Image, before);
}

TEST(RasterCanvas, DashPatternsContinueAlongThePath) {
    // The rows spell out the runs in pixels: a dash is 18 on and 6 off; dash-dot is 9 on, 6 off, 3
    // on, 6 off; dash-dot-dot is 9, 3, 3, 3, 3, 3. These three repeat after 24 pixels, the dot
    // pattern after 6.
    struct Case {
        TPenStyle Style;
        const char* Row; // 30 pixels from x = 0
    } cases[] = {
        {psDot, "###...###...###...###...###..."},
        {psDash, "##################......######"},
        {psDashDot, "#########......###......######"},
        {psDashDotDot, "#########...###...###...######"},
        {psSolid, "##############################"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Row);
        TSurfaceFixture s(31, 1);
        s.Canvas.Pen->Style = c.Style;
        s.Canvas.MoveTo(0, 0);
        // The break at x = 7 falls inside a run of each broken pattern, so a pattern that started
        // again at the joint would give a different row.
        s.Canvas.LineTo(7, 0);
        s.Canvas.LineTo(30, 0); // continues the pattern
        // The added dot is the pixel at x = 30, the end of the line, which is left out.
        EXPECT_EQ(s.Picture(), std::string(c.Row) + ".\n");
    }
    TSurfaceFixture s(31, 1);
    s.Canvas.Pen->Style = psDot;
    s.Canvas.MoveTo(0, 0);
    s.Canvas.LineTo(4, 0);
    // The pen is already at (4,0), yet MoveTo must still restart the pattern. Pixels 4 to 6 are
    // then on; a continued pattern would have left 4 and 5 off.
    s.Canvas.MoveTo(4, 0); // a new path starts the pattern again
    s.Canvas.LineTo(10, 0);
    EXPECT_EQ(s.Picture(), "###.###" + std::string(24, '.') + "\n");
}

// Clipping must not change which pixels a line has: drawing on a small image
// gives the same pixels as the matching window of a large one.
TEST(RasterCanvas, ClippedLinesKeepTheirPixels) {
    // The fixed seed gives the same lines on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-40, 50);
    for (int i = 0; i < 400; ++i) {
        TPoint a(coord(rng), coord(rng)), b(coord(rng), coord(rng));
        TSurfaceFixture small(10, 10), large(100, 100);
        // Moves the coordinates -40..50 to 5..95, so no line is clipped on the large image. The
        // small image corresponds to its window from 45 to 54 in both directions.
        large.Canvas.SetOrigin(TPoint(45, 45));
        // The dashed lines also check that pixels clipped away before the image still count in the
        // dash pattern.
        small.Canvas.Pen->Style = large.Canvas.Pen->Style = (i % 2) ? psDashDot : psSolid;
        for (TRasterCanvas* c : {&small.Canvas, &large.Canvas}) {
            c->MoveTo(a.X, a.Y);
            c->LineTo(b.X, b.Y);
        }
        ASSERT_EQ(small.Image, large.Image.copy(45, 45, 10, 10))
            << a.X << "," << a.Y << " -> " << b.X << "," << b.Y;
    }
}

TEST(RasterCanvas, HugeCoordinatesAreClippedQuickly) {
    TSurfaceFixture s(10, 10);
    // The distance between the ends is 4000000000, more than a 32-bit int holds, and stepping
    // through it pixel by pixel would take far too long.
    s.Canvas.MoveTo(-2000000000, 5);
    s.Canvas.LineTo(2000000000, 5);
    s.Canvas.MoveTo(3, -2000000000);
    s.Canvas.LineTo(3, 2000000000);
    s.Canvas.MoveTo(-2000000000, -2000000000);
    s.Canvas.LineTo(2000000000, 2000000000);
    // The row at y = 5 gives 10 pixels. The column at x = 3 shares (3,5) with it and adds 9. The
    // diagonal shares (5,5) with the row and (3,3) with the column and adds 8.
    EXPECT_EQ(s.Touched().size(), 10u + 9u + 8u);
    // Shapes far beyond the image draw their visible part and nothing else.
    const int M = 2000000000;
    TBitmap bmp(2, 2);
    s.Canvas.Ellipse(-M, -M, M, M);
    s.Canvas.Rectangle(-M, -M, M, M);
    s.Canvas.FrameRect(Rect(-M, -M, M, M));
    s.Canvas.RoundRect(-M, -M, M, M, M, M);
    s.Canvas.Pie(-M, -M, M, M, 0, 0, M, 0);
    s.Canvas.Polygon({{-M, -M}, {M, 0}, {0, M}});
    s.Canvas.StretchDraw(Rect(-M, -M, M, M), &bmp);
    s.Canvas.Pen->Width = 5;
    // Near the image this line is flat at y = 5, halfway between 3 and 7, and its width of 5
    // covers rows 3 to 7. So (0,5) turns black while (0,0) keeps the white that was there before.
    s.Canvas.MoveTo(-M, 3);
    s.Canvas.LineTo(M, 7);
    EXPECT_EQ(s.Canvas.Pixels(0, 5), clBlack);
    EXPECT_EQ(s.Canvas.Pixels(0, 0), clWhite);
    // The outline lies far outside the image, so only the white fill is seen here and it paints
    // over the wide line.
    s.Canvas.Ellipse(-M, -M, M, M);
    EXPECT_EQ(s.Canvas.Pixels(0, 5), clWhite);
}

TEST(RasterCanvas, ClipRectLimitsDrawingAndPixels) {
    TSurfaceFixture s(10, 10);
    s.Canvas.SetClipRect(Rect(2, 2, 5, 5));
    EXPECT_EQ(s.Canvas.ClipRect(), Rect(2, 2, 5, 5));
    s.Canvas.Brush->Color = clRed;
    s.Canvas.FillRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(s.TouchedBox(), Rect(2, 2, 5, 5));
    // Reading obeys the clip as well: (1,1) lies inside the image but outside the clip box, and so
    // gives -1 and not a colour.
    EXPECT_EQ(s.Canvas.Pixels(1, 1), -1);
    EXPECT_EQ(s.Canvas.Pixels(3, 3), clRed);
    s.Canvas.ResetClipRect();
    EXPECT_EQ(s.Canvas.ClipRect(), Rect(0, 0, 10, 10));
    EXPECT_EQ(s.Canvas.Pixels(1, 1), clWhite);
    // One past the right edge: with the clip reset, the image itself is the limit.
    EXPECT_EQ(s.Canvas.Pixels(10, 0), -1);
    EXPECT_EQ(s.Canvas.Pixels(0, -1), -1);
}

TEST(RasterCanvas, PenModeSparesFillRectPixelsAndCopies) {
    TSurfaceFixture s(6, 6);
    s.Canvas.Pen->Mode = pmXor;
    s.Canvas.Brush->Color = clRed;
    s.Canvas.FillRect(Rect(0, 0, 3, 3));
    // If FillRect obeyed the pen mode, this second XOR fill would bring back white. The pixel
    // stays red, so the fill is a plain copy. The repeated SetPixels below works the same way.
    s.Canvas.FillRect(Rect(0, 0, 3, 3));
    EXPECT_EQ(s.Canvas.Pixels(1, 1), clRed);
    s.Canvas.SetPixels(4, 4, clBlue);
    s.Canvas.SetPixels(4, 4, clBlue);
    EXPECT_EQ(s.Canvas.Pixels(4, 4), clBlue);
    // The frame is one pixel thick and takes the brush colour, not the pen's. The centre of this 3
    // x 3 box, (1,4), stays untouched.
    s.Canvas.FrameRect(Rect(0, 3, 3, 6));
    EXPECT_EQ(s.Canvas.Pixels(0, 3), clRed);
    EXPECT_EQ(s.Canvas.Pixels(1, 4), clWhite);
}

TEST(RasterCanvas, XorFillOfClosedShapesUsesThePenMode) {
    TSurfaceFixture s(10, 10);
    QImage before = s.Image.copy();
    s.Canvas.Pen->Mode = pmXor;
    s.Canvas.Pen->Color = clBlack; // outline keeps the picture: only the fill shows
    s.Canvas.Brush->Color = clAqua;
    s.Canvas.Rectangle(1, 1, 6, 6);
    // The outline runs over pixels 1 to 5, where XOR with black changes nothing. The fill covers 2
    // to 4, so its box is 2,2,5,5; a fill reaching under the outline would make it larger.
    EXPECT_EQ(s.TouchedBox(), Rect(2, 2, 5, 5));
    EXPECT_EQ(s.Canvas.Pixels(3, 3), RGB(255, 0, 0)); // white ^ aqua
    s.Canvas.Rectangle(1, 1, 6, 6);
    EXPECT_EQ(s.Image, before);
}

TEST(RasterCanvas, NotModeInvertsAndKeepsAlpha) {
    TSurfaceFixture s(5, 5);
    // A pixel with different digits in each channel: 123456 inverted is EDCBA9, while its alpha FF
    // stays. No pen colour is set because inverting does not use one.
    s.Image.setPixel(2, 2, 0xFF123456);
    QImage before = s.Image.copy();
    s.Canvas.Pen->Mode = pmNot;
    s.Canvas.MoveTo(0, 2);
    // The excluded end lies just outside the image, so the whole row of 5 is inverted.
    s.Canvas.LineTo(5, 2);
    EXPECT_EQ(s.Image.pixel(2, 2), 0xFFEDCBA9u);
    EXPECT_EQ(s.Image.pixel(0, 2), 0xFF000000u);
    s.Canvas.MoveTo(0, 2);
    s.Canvas.LineTo(5, 2);
    EXPECT_EQ(s.Image, before);
}

TEST(RasterCanvas, CurvesStayInsideTheirBox) {
    TSurfaceFixture s(16, 16);
    s.Canvas.Brush->Style = bsClear;
    // The box covers columns 2 to 11 and rows 3 to 8, so the mirror image of (x, y) is (13 - x, 11
    // - y): the first and last column add up to 13, the first and last row to 11.
    s.Canvas.Ellipse(2, 3, 12, 9);
    EXPECT_EQ(s.TouchedBox(), Rect(2, 3, 12, 9));
    // Symmetric about the box centre.
    for (QPoint p : s.Touched())
        EXPECT_TRUE(s.IsSet(13 - p.x(), 11 - p.y()));

    TSurfaceFixture f(16, 16);
    f.Canvas.Brush->Color = clRed;
    // Pixels 1 to 13 in both directions, an odd size with its centre at (7,7). The topmost outline
    // pixel is therefore (7,1).
    f.Canvas.Ellipse(1, 1, 14, 14);
    EXPECT_EQ(f.TouchedBox(), Rect(1, 1, 14, 14));
    EXPECT_EQ(f.Canvas.Pixels(7, 7), clRed);
    EXPECT_EQ(f.Canvas.Pixels(7, 1), clBlack);

    TSurfaceFixture r(16, 16);
    r.Canvas.RoundRect(0, 0, 12, 10, 6, 6);
    EXPECT_EQ(r.TouchedBox(), Rect(0, 0, 12, 10));
    EXPECT_FALSE(r.IsSet(0, 0));
}

TEST(RasterCanvas, SmallEllipsesAreRound) {
    struct Case {
        int Size;
        std::string Picture;
    } cases[] = {
        {3, Rows({".#.", "#.#", ".#."})},
        {4, Rows({".##.", "#..#", "#..#", ".##."})},
        {5, Rows({".###.", "#...#", "#...#", "#...#", ".###."})},
        {6, Rows({".####.", "#....#", "#....#", "#....#", "#....#", ".####."})},
        {2, Rows({"##", "##"})},
    };
    for (const Case& c : cases) {
        // The image is exactly as large as the ellipse's box, so the picture compares each pixel
        // of the box.
        TSurfaceFixture s(c.Size, c.Size);
        s.Canvas.Brush->Style = bsClear;
        s.Canvas.Ellipse(0, 0, c.Size, c.Size);
        EXPECT_EQ(s.Picture(), c.Picture) << c.Size;
    }
}

TEST(RasterCanvas, ArcsRunCounterClockwiseFromTheStartRadial) {
    // From the right (3 o'clock) to the top: the upper right quarter.
    TSurfaceFixture s(21, 21);
    // The last four numbers are two points that set the start and end directions seen from the
    // centre (10,10): (20,10) points right and (10,0) points up.
    s.Canvas.Arc(0, 0, 21, 21, 20, 10, 10, 0);
    ASSERT_FALSE(s.Touched().empty());
    for (QPoint p : s.Touched())
        EXPECT_TRUE(p.x() >= 10 && p.y() <= 10) << p.x() << "," << p.y();
    EXPECT_TRUE(s.IsSet(20, 9));
    EXPECT_TRUE(s.IsSet(11, 0));

    // The other way round: three quarters, the upper right one left out.
    TSurfaceFixture t(21, 21);
    // The same two points in the other order. (17,3) is the middle of the quarter left out; (3,17)
    // and (17,17) lie in two of the three that are drawn.
    t.Canvas.Arc(0, 0, 21, 21, 10, 0, 20, 10);
    EXPECT_FALSE(t.IsSet(17, 3));
    EXPECT_TRUE(t.IsSet(3, 17));
    EXPECT_TRUE(t.IsSet(17, 17));

    // Equal radials: the whole ellipse, the same as Ellipse with a clear brush.
    TSurfaceFixture whole(21, 21), ellipse(21, 21);
    // Both directions go to (20,7), level with the centre of a 21 x 15 box. Equal directions must
    // mean a full turn and not an empty arc.
    whole.Canvas.Arc(0, 0, 21, 15, 20, 7, 20, 7);
    ellipse.Canvas.Brush->Style = bsClear;
    ellipse.Canvas.Ellipse(0, 0, 21, 15);
    EXPECT_EQ(whole.Image, ellipse.Image);
    EXPECT_EQ(whole.TouchedBox(), Rect(0, 0, 21, 15));
}

TEST(RasterCanvas, PieAndChordFillTheirPart) {
    TSurfaceFixture pie(21, 21);
    pie.Canvas.Brush->Color = clRed;
    // The upper right quarter: (14,6) lies inside it, and (6,14), its mirror image through the
    // centre, outside.
    pie.Canvas.Pie(0, 0, 21, 21, 20, 10, 10, 0);
    EXPECT_EQ(pie.Canvas.Pixels(14, 6), clRed);
    EXPECT_EQ(pie.Canvas.Pixels(10, 10), clBlack); // the centre lies on both radii
    EXPECT_EQ(pie.Canvas.Pixels(6, 14), clWhite);
    TSurfaceFixture chord(21, 21);
    chord.Canvas.Brush->Color = clRed;
    // The chord joins (20,10) and (10,0), where x - y = 10. (16,4) has 12 and lies between chord
    // and curve, so it is filled. (12,8) has 4 and lies on the centre's side, so it stays white.
    chord.Canvas.Chord(0, 0, 21, 21, 20, 10, 10, 0);
    EXPECT_EQ(chord.Canvas.Pixels(16, 4), clRed);
    EXPECT_EQ(chord.Canvas.Pixels(12, 8), clWhite); // below the chord
}

TEST(RasterCanvas, XorShapesDrawnTwiceRestoreThePicture) {
    using Draw = void (*)(TCanvas&);
    // Lambdas without captures convert to plain function pointers, so the shapes fit in one array.
    // The first polygon has a notch at (9,9); the second crosses itself there.
    const Draw shapes[] = {
        [](TCanvas& c) { c.Ellipse(1, 2, 17, 13); },
        [](TCanvas& c) { c.Pie(0, 0, 19, 19, 0, 3, 18, 15); },
        [](TCanvas& c) { c.Chord(2, 1, 18, 17, 15, 0, 0, 17); },
        [](TCanvas& c) { c.Arc(2, 1, 18, 17, 15, 0, 0, 17); },
        [](TCanvas& c) { c.RoundRect(1, 1, 18, 16, 7, 5); },
        [](TCanvas& c) {
            c.Polygon({{1, 1}, {17, 4}, {3, 17}, {9, 9}});
        },
        [](TCanvas& c) {
            c.Polygon({{1, 1}, {17, 17}, {17, 1}, {1, 17}});
        },
    };
    for (TPenStyle style : {psSolid, psDot}) {
        for (int width : {1, 3}) {
            for (size_t i = 0; i < std::size(shapes); ++i) {
                SCOPED_TRACE(testing::Message()
                             << "shape " << i << " width " << width << " style " << style);
                TSurfaceFixture s(20, 20);
                QImage before = s.Image.copy();
                s.Canvas.Pen->Mode = pmXor;
                s.Canvas.Pen->Color = clRed;
                s.Canvas.Pen->Width = width;
                s.Canvas.Pen->Style = style;
                s.Canvas.Brush->Color = clBlue;
                shapes[i](s.Canvas);
                // A shape that drew nothing would also restore the picture, so something must have
                // been drawn first.
                EXPECT_FALSE(s.Touched().empty());
                // The canvas state is the same as before, and the dashes must begin at the same
                // place too. A pattern carried over from the first drawing would leave pixels
                // behind.
                shapes[i](s.Canvas);
                EXPECT_EQ(s.Image, before);
            }
        }
    }
}

TEST(RasterCanvas, PolygonsDrawnAgainElsewhereGetTheirPixelsAfresh) {
    // Shapes drawn once, then at other places in whole pixels from the kept
    // masks: the pixels a fresh drawing there gives, for fills, one-pixel and
    // dashed outlines, XOR, an outline alone, a place past the edge (clipped:
    // worked out afresh) and a wide outline (never kept).
    const std::vector<TPoint> shapes[] = {
        {{2, 1}, {9, 3}, {7, 12}, {3, 8}},
        {{1, 1}, {14, 14}, {14, 1}, {1, 14}},
        {{0, 5}, {5, 0}, {10, 5}, {5, 10}, {3, 5}},
    };
    struct TStyle {
        TBrushStyle Brush;
        TPenStyle Pen;
        int Width;
        TPenMode Mode;
    };
    // One row for each case named above: solid outline, dotted under XOR, outline without fill,
    // hatched fill without outline, and the wide pen.
    const TStyle styles[] = {{bsSolid, psSolid, 1, pmCopy},
                             {bsSolid, psDot, 1, pmXor},
                             {bsClear, psDash, 1, pmCopy},
                             {bsDiagCross, psClear, 1, pmCopy},
                             {bsSolid, psSolid, 3, pmCopy}};
    // The largest shape reaches 14, so at (33,25) it ends at (47,39), the last pixel of the 48 x
    // 40 image, still unclipped. At (-4,30) it runs over the left and the bottom edge.
    const TPoint places[] = {{3, 4}, {20, 7}, {33, 25}, {-4, 30}};
    auto draw = [](TSurfaceFixture& f, const std::vector<TPoint>& shape, const TStyle& st,
                   TPoint at) {
        f.Canvas.Brush->Color = clRed;
        f.Canvas.Brush->Style = st.Brush;
        f.Canvas.Pen->Color = clBlue;
        f.Canvas.Pen->Style = st.Pen;
        f.Canvas.Pen->Width = st.Width;
        f.Canvas.Pen->Mode = st.Mode;
        std::vector<TPoint> p;
        for (const TPoint& q : shape)
            p.push_back(TPoint(q.X + at.X, q.Y + at.Y));
        f.Canvas.Polygon(p);
    };
    for (const auto& shape : shapes)
        for (const TStyle& st : styles) {
            TSurfaceFixture kept(48, 40), fresh(48, 40);
            // A static switch shared by all canvases, so the fresh drawings must be finished
            // before it is turned on. It is on again before the comparison, so a failure there
            // does not leave it off for later tests.
            TRasterCanvas::KeepPolygonMasks = false;
            for (const TPoint& at : places)
                draw(fresh, shape, st, at);
            TRasterCanvas::KeepPolygonMasks = true;
            for (const TPoint& at : places)
                draw(kept, shape, st, at);
            ASSERT_EQ(kept.Image, fresh.Image) << "brush " << st.Brush << " pen " << st.Pen;
        }
}

TEST(RasterCanvas, ShapesAfterOthersGetTheirPixelsAfresh) {
    // Each shape works in a coverage buffer that the shapes before it may
    // have used: a wide filled one leaves every value set, and a dashed
    // outline keeps a pen value it finds where its dash is off. Drawn after
    // them on another canvas, the shapes must give what they give as the
    // first drawing of a new thread.
    using Draw = void (*)(TCanvas&);
    const Draw shapes[] = {
        [](TCanvas& c) { c.Ellipse(2, 1, 15, 12); },
        [](TCanvas& c) { c.RoundRect(1, 2, 14, 13, 6, 5); },
        [](TCanvas& c) { c.Arc(1, 1, 16, 14, 15, 0, 0, 13); },
        [](TCanvas& c) {
            c.Polygon({{1, 1}, {13, 3}, {4, 12}});
        },
        [](TCanvas& c) {
            c.MoveTo(1, 2);
            c.LineTo(14, 11);
        },
    };
    // A clear brush and a dotted pen leave many pixels of a shape undrawn, which is where values
    // left by an earlier shape would show.
    auto style = [](TCanvas& c) {
        c.Brush->Style = bsClear;
        c.Pen->Color = clBlue;
        c.Pen->Style = psDot;
    };
    for (size_t i = 0; i < std::size(shapes); ++i) {
        SCOPED_TRACE(testing::Message() << "shape " << i);
        TSurfaceFixture first(17, 15);
        // The new thread has drawn nothing before, which makes this the reference picture. It uses
        // local variables by reference, so join() must come before they are read or go out of
        // scope.
        std::thread([&] {
            style(first.Canvas);
            shapes[i](first.Canvas);
        }).join();

        TSurfaceFixture before(40, 40), after(17, 15);
        before.Canvas.Pen->Width = 7;
        before.Canvas.Brush->Color = clRed;
        // Wide, filled shapes on a larger canvas, three times with slightly different sizes, so
        // that the shapes drawn next come after a well used buffer.
        for (int k = 0; k < 3; ++k) {
            before.Canvas.Ellipse(0, 0, 39 - k, 37 - k);
            before.Canvas.Polygon({{0, 0}, {38 - k, 2}, {20, 39}});
            before.Canvas.MoveTo(0, 0);
            before.Canvas.LineTo(39, 38 - k);
        }
        style(after.Canvas);
        shapes[i](after.Canvas);
        ASSERT_FALSE(first.Touched().empty());
        EXPECT_EQ(after.Picture(), first.Picture());
    }
}

TEST(RasterCanvas, WidePensCoverTheirWidth) {
    TSurfaceFixture s(12, 12);
    s.Canvas.Pen->Width = 3;
    s.Canvas.MoveTo(2, 5);
    // A width of 3 puts one row on each side of y = 5, so rows 4 to 6 are covered and 3 and 7 are
    // not.
    s.Canvas.LineTo(9, 5);
    for (int y = 4; y <= 6; ++y)
        EXPECT_TRUE(s.IsSet(5, y)) << y;
    EXPECT_FALSE(s.IsSet(5, 3));
    EXPECT_FALSE(s.IsSet(5, 7));

    TSurfaceFixture r(12, 12);
    r.Canvas.Pen->Width = 3;
    r.Canvas.Brush->Style = bsClear;
    r.Canvas.Rectangle(2, 2, 10, 10); // centred on the one-pixel outline 2..9
    EXPECT_EQ(r.TouchedBox(), Rect(1, 1, 11, 11));
    EXPECT_FALSE(r.IsSet(5, 5));

    TSurfaceFixture in(12, 12);
    in.Canvas.Pen->Width = 3;
    // With this style the whole width stays within the box: the touched area is 2,2,10,10, where
    // the ordinary pen above reaches one pixel further on each side.
    in.Canvas.Pen->Style = psInsideFrame;
    in.Canvas.Brush->Style = bsClear;
    in.Canvas.Rectangle(2, 2, 10, 10);
    EXPECT_EQ(in.TouchedBox(), Rect(2, 2, 10, 10));
}

TEST(RasterCanvas, ClearPenFillsTheWholeBox) {
    TSurfaceFixture s(8, 8);
    s.Canvas.Pen->Style = psClear;
    s.Canvas.Brush->Color = clRed;
    // With no outline the fill takes its place as well: 4 columns x 3 rows = 12 pixels, right up
    // to the exclusive sides of the box.
    s.Canvas.Rectangle(1, 1, 5, 4);
    EXPECT_EQ(s.TouchedBox(), Rect(1, 1, 5, 4));
    EXPECT_EQ(s.Touched().size(), 12u);
    s.Canvas.MoveTo(0, 7);
    s.Canvas.LineTo(7, 7);
    EXPECT_FALSE(s.IsSet(3, 7));
}

TEST(RasterCanvas, HatchedBrushLeavesTheGaps) {
    TSurfaceFixture s(8, 8);
    s.Canvas.Brush->Style = bsHorizontal;
    s.Canvas.Brush->Color = clRed;
    s.Canvas.FillRect(Rect(0, 0, 8, 8));
    // 8 of the 64 pixels, as many as one full row; the gaps are left as they were and not painted.
    EXPECT_EQ(s.Touched().size(), 8u);
}

TEST(RasterCanvas, CopyRectStretchesAndMirrors) {
    TBitmap src(2, 2);
    src.Canvas->SetPixels(0, 0, clRed);
    src.Canvas->SetPixels(1, 0, clLime);
    src.Canvas->SetPixels(0, 1, clBlue);
    src.Canvas->SetPixels(1, 1, clBlack);
    TSurfaceFixture s(6, 6);
    // Each source pixel becomes a 2 x 2 block: (2,1) falls in the block of source pixel (1,0),
    // which is lime. (4,4) lies just outside the target.
    s.Canvas.StretchDraw(Rect(0, 0, 4, 4), &src);
    EXPECT_EQ(s.Canvas.Pixels(1, 1), clRed);
    EXPECT_EQ(s.Canvas.Pixels(2, 1), clLime);
    EXPECT_EQ(s.Canvas.Pixels(3, 3), clBlack);
    EXPECT_EQ(s.Canvas.Pixels(4, 4), clWhite);
    // Left 6 is greater than right 4, so columns 4 and 5 are filled in reverse: source column 0
    // lands in column 5 and column 1 in column 4.
    s.Canvas.CopyRect(Rect(6, 4, 4, 6), src.Canvas, Rect(0, 0, 2, 2)); // mirrored left-right
    EXPECT_EQ(s.Canvas.Pixels(4, 4), clLime);
    EXPECT_EQ(s.Canvas.Pixels(5, 4), clRed);
    s.Canvas.Draw(4, 0, &src);
    EXPECT_EQ(s.Canvas.Pixels(5, 1), clBlack);
}

TEST(RasterCanvas, CopyRectWithinOneImageReadsTheOldPixels) {
    TSurfaceFixture s(6, 1);
    // Each pixel holds its own x, so its value after the copy tells where it came from.
    for (int x = 0; x < 6; ++x)
        s.Image.setPixel(x, 0, 0xFF000000u | static_cast<QRgb>(x));
    // Source and target overlap. Copying in place from left to right would carry pixel 0 into all
    // the others; the expected values are 0, 1, 2, 3, 4 in columns 1 to 5.
    s.Canvas.CopyRect(Rect(1, 0, 6, 1), &s.Canvas, Rect(0, 0, 5, 1)); // scroll right by one
    for (int x = 1; x < 6; ++x)
        EXPECT_EQ(s.Image.pixel(x, 0) & 0xFF, QRgb(x - 1));
}

TEST(RasterCanvas, CopyModesCombineSourceAndDestination) {
    TBitmap src(1, 1);
    src.Canvas->SetPixels(0, 0, 0x0F0F0F);
    TSurfaceFixture s(1, 1);
    s.Image.setPixel(0, 0, 0xFF00FF00u);
    s.Canvas.CopyMode = cmSrcInvert;
    s.Canvas.Draw(0, 0, &src);
    // 00FF00 ^ 0F0F0F = 0FF00F, and the AND below then gives 0F000F. The alpha byte stays FF in
    // both.
    EXPECT_EQ(s.Image.pixel(0, 0), 0xFF0FF00Fu);
    s.Canvas.CopyMode = cmSrcAnd;
    s.Canvas.Draw(0, 0, &src);
    EXPECT_EQ(s.Image.pixel(0, 0), 0xFF0F000Fu);
}

TEST(RasterCanvas, OriginShiftsDrawingAndClip) {
    TSurfaceFixture s(10, 10);
    s.Canvas.SetOrigin(TPoint(3, 4));
    s.Canvas.SetClipRect(Rect(0, 0, 2, 2));
    s.Canvas.Brush->Color = clRed;
    s.Canvas.FillRect(Rect(-5, -5, 20, 20));
    // The clip box is given in canvas coordinates, so the origin (3,4) moves 0,0,2,2 to 3,4,5,6 in
    // the image. Pixels and ClipRect below take and give canvas coordinates too.
    EXPECT_EQ(s.TouchedBox(), Rect(3, 4, 5, 6));
    EXPECT_EQ(s.Canvas.Pixels(0, 0), clRed);
    EXPECT_EQ(s.Canvas.ClipRect(), Rect(0, 0, 2, 2));
}

TEST(RasterCanvas, ChangedRectAndOnChangeFollowDrawing) {
    TSurfaceFixture s(10, 10);
    int changes = 0;
    s.Canvas.OnChange = [&](TObject*) { ++changes; };
    s.Canvas.MoveTo(2, 3);
    s.Canvas.LineTo(6, 3);
    s.Canvas.SetPixels(8, 8, clRed);
    // LineTo and SetPixels report one change each; MoveTo draws nothing and reports none.
    EXPECT_EQ(changes, 2);
    // The changed area is one box around both drawings: the line starts at (2,3), and the pixel
    // (8,8) sets the exclusive sides to 9.
    EXPECT_EQ(s.Canvas.ChangedRect(), Rect(2, 3, 9, 9));
    s.Canvas.ResetChangedRect();
    EXPECT_TRUE(s.Canvas.ChangedRect().IsEmpty());
}

TEST(RasterCanvas, ColumnRunsDrawAsTheirMoveToLineToPairs) {
    // Runs inside, across and outside a clip with an origin, empty and
    // overlapping ones, in each pen kind: pixels, pen position, dash phase,
    // changed area and change notices as the same MoveTo/LineTo pairs give.
    const std::vector<TRasterCanvas::TColumnRun> runs = {
        {2, 1, 9},  {2, 4, 6}, {3, 5, 5}, {4, 6, 2},  {5, -20, 30}, {0, 0, 3},
        {14, 2, 8}, {6, 7, 8}, {7, 3, 4}, {-4, 1, 5}, {8, 0, 1}};
    // The pen settings that are compared: one-pixel solid pens in four modes, one of them drawing
    // nothing, then a dotted and a wide pen.
    struct TPenCase {
        TPenMode Mode;
        TPenStyle Style;
        int Width;
    };
    for (const TPenCase& pen :
         {TPenCase{pmXor, psSolid, 1}, TPenCase{pmCopy, psSolid, 1}, TPenCase{pmNot, psSolid, 1},
          TPenCase{pmNop, psSolid, 1}, TPenCase{pmXor, psDot, 1}, TPenCase{pmCopy, psSolid, 3}}) {
        TSurfaceFixture batch(12, 12), pairs(12, 12);
        int batchChanges = 0, pairChanges = 0;
        batch.Canvas.OnChange = [&](TObject*) { ++batchChanges; };
        pairs.Canvas.OnChange = [&](TObject*) { ++pairChanges; };
        for (TSurfaceFixture* f : {&batch, &pairs}) {
            f->Image.fill(0xFF00FF00u);
            f->Canvas.SetOrigin(TPoint(1, 1));
            f->Canvas.SetClipRect(Rect(1, 2, 9, 8));
            f->Canvas.Pen->Color = clRed;
            f->Canvas.Pen->Mode = pen.Mode;
            f->Canvas.Pen->Style = pen.Style;
            f->Canvas.Pen->Width = pen.Width;
        }
        batch.Canvas.ColumnRuns(runs.data(), static_cast<int>(runs.size()));
        for (const auto& r : runs) {
            if (r.Top >= r.Bottom) continue;
            // Runs are drawn from the bottom up. Because a line leaves out its end, it has to aim
            // one above Top: {2, 1, 9} goes from y = 8 to y = 0 and draws 8 to 1.
            pairs.Canvas.MoveTo(r.X, r.Bottom - 1);
            pairs.Canvas.LineTo(r.X, r.Top - 1);
        }
        const std::string what = "mode " + std::to_string(pen.Mode) + ", style " +
                                 std::to_string(pen.Style) + ", width " + std::to_string(pen.Width);
        EXPECT_EQ(batch.Image, pairs.Image) << what;
        // The last run, {8, 0, 1}, lies above the clip box but must still move the pen, to (8,-1).
        EXPECT_EQ(batch.Canvas.PenPos(), pairs.Canvas.PenPos()) << what;
        EXPECT_EQ(batch.Canvas.ChangedRect(), pairs.Canvas.ChangedRect()) << what;
        EXPECT_EQ(batchChanges, pairChanges) << what;
        // The dash phase shows in the next dashed line from the pen position.
        for (TSurfaceFixture* f : {&batch, &pairs}) {
            f->Canvas.Pen->Mode = pmCopy;
            f->Canvas.Pen->Style = psDot;
            f->Canvas.Pen->Width = 1;
            // There is no MoveTo before this line: it would restart the pattern and hide a
            // difference in the dash phase.
            f->Canvas.LineTo(0, 10);
        }
        EXPECT_EQ(batch.Image, pairs.Image) << what << ", then a dotted line";
    }
}

TEST(RasterCanvas, RetargetsToAnotherImage) {
    QImage a(4, 4, QImage::Format_RGB32), b(8, 8, QImage::Format_ARGB32);
    a.fill(White);
    b.fill(White);
    TRasterCanvas c(&a);
    c.Pen->Color = clRed;
    // The pen set up before the change of image stays in use: the line on the second image comes
    // out red.
    c.SetImage(&b);
    c.MoveTo(6, 6);
    c.LineTo(7, 6);
    EXPECT_EQ(b.pixel(6, 6), 0xFFFF0000u);
    EXPECT_EQ(a.pixel(3, 3), White);
    // Without an image, drawing does nothing and reading gives -1, the same answer as for a point
    // outside the image.
    c.SetImage(nullptr);
    c.LineTo(0, 0); // nothing to draw on
    EXPECT_EQ(c.Pixels(0, 0), -1);
}

TEST(RasterCanvasText, TextOutFillsTheExtentAndMovesThePen) {
    // Qt needs its application object before fonts can be measured or drawn.
    kardeno_test_EnsureQtApp();
    TSurfaceFixture s(80, 40);
    s.Canvas.Font->SetName("Arial");
    s.Canvas.Font->SetColor(clBlack);
    s.Canvas.Brush->Color = clRed;
    s.Canvas.Pen->Mode = pmXor; // text ignores the pen mode
    TSize ext = s.Canvas.TextExtent("Hi");
    ASSERT_GT(ext.cx, 0);
    // The height comes from the font and not from the letters: "Hi" and "x" are equally high.
    EXPECT_EQ(ext.cy, s.Canvas.TextHeight("x"));
    s.Canvas.TextOut(5, 6, "Hi");
    EXPECT_EQ(s.Canvas.PenPos(), TPoint(5 + ext.cx, 6));
    // The brush fills the whole extent behind the letters, so the touched box is exact, and both
    // opposite corners show the brush colour.
    EXPECT_EQ(s.TouchedBox(), Rect(5, 6, 5 + ext.cx, 6 + ext.cy));
    EXPECT_EQ(s.Canvas.Pixels(5, 6), clRed);
    EXPECT_EQ(s.Canvas.Pixels(5 + ext.cx - 1, 6 + ext.cy - 1), clRed);

    TSurfaceFixture clear(80, 40);
    // With a clear brush only the letters are drawn, so the corner of the extent keeps its white.
    clear.Canvas.Brush->Style = bsClear;
    clear.Canvas.TextOut(5, 6, "Hi");
    EXPECT_EQ(clear.Canvas.Pixels(5, 6), clWhite);
    EXPECT_FALSE(clear.Touched().empty());
    for (QPoint p : clear.Touched())
        EXPECT_TRUE(Rect(5, 6, 5 + ext.cx + 1, 6 + ext.cy).Contains(TPoint(p.x(), p.y())));
}

TEST(RasterCanvasText, TextRectClipsAndFillsItsBox) {
    kardeno_test_EnsureQtApp();
    TSurfaceFixture s(60, 30);
    s.Canvas.Brush->Color = clYellow;
    // The text starts at (0,0), outside the box, and is too wide for it, so clipping is needed on
    // the left and top as well as on the right. The box is filled down to its last pixel (11,19).
    s.Canvas.TextRect(Rect(2, 2, 12, 20), 0, 0, "WWWWWWWW");
    EXPECT_EQ(s.TouchedBox(), Rect(2, 2, 12, 20));
    EXPECT_EQ(s.Canvas.Pixels(11, 19), clYellow);
}

TEST(RasterCanvasText, WidthsFollowTheFontThroughItsChanges) {
    // A canvas keeps the widths it measured while its font stays the same:
    // every change of font, and a font assigned back, must give what a
    // canvas measuring afresh gives.
    kardeno_test_EnsureQtApp();
    struct TLook {
        int Size;
        TFontStyles Style;
    };
    // Changes the size, then only the style, then goes back to the first look and finally assigns
    // the same one again. Widths kept from one look must not be used for another.
    const TLook looks[] = {{8, {}}, {28, {}}, {28, TFontStyles{fsBold}}, {8, {}}, {8, {}}};
    // Lives through all the looks, so it can hold old widths, while the canvas it is compared with
    // is new in each round.
    TSurfaceFixture kept(8, 8);
    for (const TLook& look : looks) {
        SCOPED_TRACE(testing::Message() << "size " << look.Size);
        TFont font;
        font.SetName("Arial");
        font.SetSize(look.Size);
        font.SetStyle(look.Style);
        kept.Canvas.Font->Assign(font);
        TSurfaceFixture fresh(8, 8);
        fresh.Canvas.Font->Assign(font);
        for (const char* text : {"WWW", "Memo 1", "il"})
            EXPECT_EQ(kept.Canvas.TextExtent(text), fresh.Canvas.TextExtent(text)) << text;
    }
}
