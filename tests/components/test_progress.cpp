/*
 * Checks a progress bar from its arithmetic up to its pixels. ProgressGeometry turns size, range
 * and value into one filled rectangle and a list of unfilled ones, and ProgressText gives the
 * caption; both are tested as plain functions. The bar is then drawn to a recording canvas and the
 * recorded calls are compared as text, so order, coordinates, pen and brush all count. Pictures
 * are written to a temporary folder and loaded back by name, and the bar loads the file again when
 * its size changes.
 */
#include "support_components.h"

#include "components/progress.h"
#include "platform/bitmap.h"
#include "platform/recordingcanvas.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

using Rects = std::vector<TRect>;

// ------------------------------------------------------------ rectangles

TEST(ProgressGeometry, BarFromTheMinimum) {
    // Filled and unfilled parts are scaled separately. Vertically, 18 x 0.25 = 4.5 rounds to the
    // even 4, while 19 x 0.25 = 4.75 gives 5 and the unfilled part starts one row further, at 6.
    // Starting from the right or bottom measures from the far edge: 59 - 14 = 45 and 59 - 15 = 44.
    struct Case {
        TOrientation Orientation;
        TStartDrawing Start;
        bool Picture;
        TRect Filled;
        TRect Unfilled;
    } cases[] = {
        // 58 x 0.25 = 14.5 rounds to 14; 59 x 0.25 = 14.75 to 15.
        {oHorizontal, sdLeftTop, false, Rect(1, 1, 14, 18), Rect(15, 0, 59, 19)},
        {oHorizontal, sdRightBottom, false, Rect(45, 1, 58, 18), Rect(0, 0, 44, 19)},
        {oVertical, sdLeftTop, false, Rect(1, 1, 58, 4), Rect(0, 6, 59, 19)},
        {oVertical, sdRightBottom, false, Rect(1, 15, 58, 18), Rect(0, 0, 59, 14)},
        // With a picture the filled part is copied from it.
        {oHorizontal, sdLeftTop, true, Rect(0, 0, 15, 19), Rect(15, 0, 59, 19)},
        {oHorizontal, sdRightBottom, true, Rect(44, 0, 59, 19), Rect(0, 0, 44, 19)},
        {oVertical, sdLeftTop, true, Rect(0, 0, 59, 5), Rect(0, 6, 59, 19)},
        {oVertical, sdRightBottom, true, Rect(0, 16, 59, 19), Rect(0, 0, 59, 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Orientation) + std::to_string(c.Start) +
                     std::to_string(c.Picture));
        const TProgressGeometry g =
            ProgressGeometry(60, 20, 0, 100, 25, true, c.Orientation, c.Start, c.Picture);
        EXPECT_FALSE(g.NoRange);
        EXPECT_EQ(g.Filled, c.Filled);
        // In this mode there is exactly one unfilled rectangle, on the side away from the start.
        EXPECT_EQ(g.Unfilled, Rects{c.Unfilled});
    }
}

TEST(ProgressGeometry, BarFromTheZeroLine) {
    // In a range of -50 to 50 the zero line is at 29 of 60 columns. The value 25 fills from there
    // to 44, and -25 fills from 15 back to it, with an unfilled part on either side. sdRightBottom
    // turns the direction round, so a positive value grows to the left, or upwards when vertical.
    struct Case {
        TOrientation Orientation;
        TStartDrawing Start;
        Extended Min, Max, Value;
        TRect Filled;
        Rects Unfilled;
    } cases[] = {
        {oHorizontal,
         sdLeftTop,
         -50,
         50,
         25,
         Rect(29, 1, 44, 19),
         {Rect(1, 1, 29, 19), Rect(44, 1, 59, 19)}},
        {oHorizontal,
         sdLeftTop,
         -50,
         50,
         -25,
         Rect(15, 1, 29, 19),
         {Rect(1, 1, 15, 19), Rect(29, 1, 59, 19)}},
        {oHorizontal,
         sdRightBottom,
         -50,
         50,
         25,
         Rect(15, 1, 30, 19),
         {Rect(1, 1, 15, 19), Rect(30, 1, 59, 19)}},
        {oHorizontal,
         sdLeftTop,
         -50,
         50,
         0,
         Rect(29, 1, 29, 19), // the zero line only
         {Rect(1, 1, 29, 19), Rect(29, 1, 59, 19)}},
        // The zero line at the left edge: left becomes 1.
        {oHorizontal,
         sdLeftTop,
         0,
         50,
         25,
         Rect(1, 1, 30, 19),
         {Rect(1, 1, 1, 19), Rect(30, 1, 59, 19)}},
        // The value at the right end: no unfilled part there.
        {oHorizontal, sdLeftTop, -50, 50, 50, Rect(29, 1, 59, 19), {Rect(1, 1, 29, 19)}},
        {oVertical,
         sdLeftTop,
         -50,
         50,
         25,
         Rect(1, 9, 58, 14),
         {Rect(1, 1, 58, 9), Rect(1, 14, 58, 18)}},
        {oVertical,
         sdRightBottom,
         -50,
         50,
         25,
         Rect(1, 5, 58, 10),
         {Rect(1, 1, 58, 5), Rect(1, 10, 58, 18)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Orientation) + std::to_string(c.Start) + " value " +
                     std::to_string(double(c.Value)));
        // Measured from the zero line, the rectangles are the same with and without a picture,
        // unlike those of the bar that starts at the minimum.
        for (bool picture : {false, true}) {
            const TProgressGeometry g = ProgressGeometry(60, 20, c.Min, c.Max, c.Value, false,
                                                         c.Orientation, c.Start, picture);
            EXPECT_EQ(g.Filled, c.Filled);
            EXPECT_EQ(g.Unfilled, c.Unfilled);
        }
    }
}

TEST(ProgressGeometry, AnEmptyRangeFillsTheWholeControl) {
    // With equal limits there is no proportion to compute. The whole control counts as filled,
    // outer edge included, whichever mode is chosen.
    for (bool full : {true, false}) {
        const TProgressGeometry g =
            ProgressGeometry(60, 20, 5, 5, 5, full, oHorizontal, sdLeftTop, false);
        EXPECT_TRUE(g.NoRange);
        EXPECT_EQ(g.Filled, Rect(0, 0, 60, 20));
        EXPECT_TRUE(g.Unfilled.empty());
    }
    // A range as small as 9e-7 counts as empty as well, while the 1e-5 used below is still a
    // range.
    EXPECT_TRUE(
        ProgressGeometry(60, 20, 0, 0.0000009L, 0, true, oVertical, sdLeftTop, false).NoRange);
    // Values far outside the range (the range changed after the value) stay
    // drawable; no value (NaN) fills nothing and marks no zero line.
    const TProgressGeometry far =
        ProgressGeometry(60, 20, 0, 1e-5L, 1e30L, true, oHorizontal, sdLeftTop, false);
    // The far edge is held at 1000000000, which fits a 32-bit int. The unlimited result would be
    // far too large to convert to one.
    EXPECT_EQ(far.Filled, Rect(1, 1, 1000000000, 18));
    for (bool full : {true, false}) {
        // NaN fails ordinary range comparisons, so it needs its own flag. Both modes give the same
        // single unfilled rectangle.
        const TProgressGeometry nan =
            ProgressGeometry(60, 20, -50, 50, std::nanl(""), full, oHorizontal, sdLeftTop, false);
        EXPECT_TRUE(nan.NoValue);
        EXPECT_EQ(nan.Unfilled, std::vector<TRect>{Rect(0, 0, 59, 19)});
    }
    EXPECT_EQ(ProgressText(TProgressText::ptReal, 0, 100, std::nanl("")), "");
}

TEST(ProgressText, ValueOrPercentage) {
    EXPECT_EQ(ProgressText(TProgressText::ptPercentage, 0, 100, 25), "25");
    EXPECT_EQ(ProgressText(TProgressText::ptReal, 0, 100, 25), "25");
    EXPECT_EQ(ProgressText(TProgressText::ptReal, 0, 100, 2.5L), "2.5");
    // 25 of 200 is 12.5 percent, and the tie goes to the even 12.
    EXPECT_EQ(ProgressText(TProgressText::ptPercentage, 0, 200, 25), "12"); // 12.5 to even
    EXPECT_EQ(ProgressText(TProgressText::ptNone, 0, 100, 25), "");
    // An empty range has no percentage, since the division would be by zero; the text is empty,
    // not "0" or "100".
    EXPECT_EQ(ProgressText(TProgressText::ptPercentage, 7, 7, 7), "");
}

// ------------------------------------------------------------ the bar

class ProgressBar : public ComponentFixture {
protected:
    // The size matches the 60 x 20 of the geometry tests, so their rectangles turn up again in the
    // recorded lines. The offset of 10 matters only where pixels of the parent are read.
    TBitmapProgressBar* Place() {
        auto* bar = new TBitmapProgressBar(Host);
        bar->SetParent(Host);
        bar->SetBounds(10, 10, 60, 20);
        return bar;
    }
    // Returns one string per recorded drawing call, in drawing order. It calls DrawTo directly and
    // needs no paint cycle.
    std::vector<std::string> Drawn(TBitmapProgressBar* bar) {
        TRecordingCanvas c;
        bar->DrawTo(&c);
        return c.Lines();
    }
    // A BMP file of width x height: the left half red, the right half blue.
    std::string Picture(const std::string& name, int width, int height) {
        // Two distinct halves let a test tell from one pixel which part of a tile it is in, and so
        // whether the picture was stretched or repeated.
        TBitmap b(width, height);
        b.Canvas->Brush->Color = clRed;
        b.Canvas->FillRect(Rect(0, 0, width / 2, height));
        b.Canvas->Brush->Color = clBlue;
        b.Canvas->FillRect(Rect(width / 2, 0, width, height));
        const std::string path = TempDir + "/" + name;
        b.SaveToFile(path);
        return path;
    }
};

// The order is filled part, unfilled part, outline, text. The outline uses a clear brush, because
// it covers the whole control and a solid one would paint over the bar.
TEST_F(ProgressBar, DrawsFilledUnfilledOutlineAndText) {
    TBitmapProgressBar* bar = Place();
    bar->SetMaxValue(100);
    bar->SetValue(25);
    bar->SetShowProgressText(TProgressText::ptPercentage);
    const auto lines = Drawn(bar);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Rectangle(1,1,14,18) pen=clBlue/1/psSolid/pmCopy brush=clBlue/bsSolid");
    EXPECT_EQ(lines[1],
              "Rectangle(15,0,59,19) pen=clBtnFace/1/psSolid/pmCopy brush=clBtnFace/bsSolid");
    EXPECT_EQ(lines[2],
              "Rectangle(0,0,60,20) pen=clWindowText/1/psSolid/pmCopy brush=clBtnFace/bsClear");
    // The comparison stops at the first comma, so only the horizontal position is fixed and the
    // vertical one is left open.
    EXPECT_EQ(lines[3].substr(0, lines[3].find(',')), "TextOut(24"); // (60 - 2 x 6) div 2
    EXPECT_NE(lines[3].find("\"25\""), std::string::npos);
    EXPECT_NE(lines[3].find("bsClear"), std::string::npos);
    // Without the border the text stands on the no-fill colour.
    bar->SetDrawBorder(false);
    const auto plain = Drawn(bar);
    // One call fewer, as the outline is gone; the text is now the third line.
    ASSERT_EQ(plain.size(), 3u);
    EXPECT_NE(plain[2].find("brush=clBtnFace/bsSolid"), std::string::npos);
}

// A bar given no value draws its inside in the no-fill colour and its
// outline, nothing of the value it had.
TEST_F(ProgressBar, NoValueDrawsAnEmptyBar) {
    TBitmapProgressBar* bar = Place();
    bar->SetMinValue(-100);
    bar->SetMaxValue(100);
    bar->SetFullRange(false);
    // The 40 comes first so that anything kept from it would show up in the drawing. Mode and
    // range are those in which a zero line would otherwise be marked.
    bar->SetValue(40);
    bar->SetValue(std::nanl(""));
    EXPECT_TRUE(std::isnan(bar->Value()));
    EXPECT_EQ(Drawn(bar),
              (std::vector<std::string>{
                  "Rectangle(0,0,59,19) pen=clBtnFace/1/psSolid/pmCopy brush=clBtnFace/bsSolid",
                  "Rectangle(0,0,60,20) pen=clWindowText/1/psSolid/pmCopy brush=clBtnFace/bsClear",
              }));
    // Having no value is not permanent: the next number set is held again, zero included.
    bar->SetValue(0);
    EXPECT_EQ(bar->Value(), 0);
}

// The range is still 0 to 0. That case has its own drawing: one full rectangle and the outline,
// even with the border switched off, and no text although one is requested.
TEST_F(ProgressBar, AnEmptyRangeIsFilledAndOutlinedWithoutText) {
    TBitmapProgressBar* bar = Place();
    bar->SetShowProgressText(TProgressText::ptReal);
    bar->SetDrawBorder(false);
    EXPECT_EQ(Drawn(bar),
              (std::vector<std::string>{
                  "Rectangle(0,0,60,20) pen=clBlue/1/psSolid/pmCopy brush=clBlue/bsSolid",
                  "Rectangle(0,0,60,20) pen=clWindowText/1/psSolid/pmCopy brush=clBlue/bsClear",
              }));
}

// Only SetValue holds the value in the range. Moving a limit afterwards leaves the value alone, so
// 40 outlives a maximum of 10, and a minimum above the maximum is accepted. Code that reads these
// fields can't assume that they are in order.
TEST_F(ProgressBar, SettersKeepTheirRules) {
    TBitmapProgressBar* bar = Place();
    bar->SetValue(5); // range 0 .. 0
    EXPECT_EQ(bar->Value(), 0);
    bar->SetMaxValue(100);
    bar->SetValue(150);
    EXPECT_EQ(bar->Value(), 100);
    bar->SetValue(-3);
    EXPECT_EQ(bar->Value(), 0);
    bar->SetValue(40);
    bar->SetMaxValue(10); // not held in the range again
    EXPECT_EQ(bar->Value(), 40);
    bar->SetMinValue(20); // above the maximum: accepted
    EXPECT_EQ(bar->MinValue(), 20);

    // The two colours must differ or the bar could not be seen. Whichever setter would make them
    // equal is ignored and keeps its old colour.
    bar->SetFillColor(clBtnFace); // the no-fill colour
    EXPECT_EQ(bar->FillColor(), clBlue);
    bar->SetNoFillColor(clBlue);
    EXPECT_EQ(bar->NoFillColor(), clBtnFace);
    bar->SetFillColor(clHighlight);
    EXPECT_EQ(bar->FillColor(), clHighlight);

    bar->SetShowProgressText(TProgressText::ptPercentage);
    EXPECT_EQ(bar->ShowProgressText(), TProgressText::ptPercentage);
    // A percentage belongs to the full-range mode. Leaving that mode resets the text to ptNone,
    // and asking for the percentage again has no effect, while ptReal is still allowed.
    bar->SetFullRange(false);
    EXPECT_EQ(bar->ShowProgressText(), TProgressText::ptNone);
    bar->SetShowProgressText(TProgressText::ptPercentage);
    EXPECT_EQ(bar->ShowProgressText(), TProgressText::ptNone);
    bar->SetShowProgressText(TProgressText::ptReal);
    EXPECT_EQ(bar->ShowProgressText(), TProgressText::ptReal);

    bar->SetNumberOfRepetitions(0);
    // The accepted counts run from 1 to one less than the width, here 59. Zero and 60 are ignored,
    // not moved to the nearest permitted count.
    bar->SetNumberOfRepetitions(60); // not below the width
    EXPECT_EQ(bar->NumberOfRepetitions(), 1);
    bar->SetNumberOfRepetitions(59);
    EXPECT_EQ(bar->NumberOfRepetitions(), 59);
}

TEST_F(ProgressBar, DrawsAtOnceOnItsParent) {
    TBitmapProgressBar* bar = Place();
    bar->SetMaxValue(100);
    // Finishes pending paints first, so that the pixels read below can only come from the SetValue
    // call.
    Settle();
    bar->SetValue(50); // no paint cycle between
    const TPixelSnapshot s = Snapshot(Host);
    // With 50 of 100 the bar changes colour near column 30. Column 5 lies well inside the filled
    // part, 45 well outside it, and the corner belongs to the outline.
    EXPECT_EQ(s.At(10 + 5, 10 + 10), ColorToRGB(clBlue));
    EXPECT_EQ(s.At(10 + 45, 10 + 10), ColorToRGB(clBtnFace));
    EXPECT_EQ(s.At(10, 10), ColorToRGB(clWindowText));
}

// The tile width is the integer quotient of width and count: 60 / 3 = 20 and 64 / 3 = 21. Three
// tiles of 21 cover columns 0 to 62, and column 63 keeps the white of the new bitmap. The
// two-pixel picture is stretched to the tile, so a tile begins red and ends blue.
TEST(FillPicture, TilesFromTheLeftAndKeepsTheRest) {
    TBitmap picture(2, 1);
    picture.Canvas->SetPixels(0, 0, clRed);
    picture.Canvas->SetPixels(1, 0, clBlue);
    struct Case {
        int Width;
        std::vector<int> Red, Blue, White;
    } cases[] = {
        {60, {0, 20, 40}, {19, 39, 59}, {}},
        {64, {0, 21, 42}, {20, 41, 62}, {63}}, // tiles of 21, one column left
    };
    for (const Case& c : cases) {
        TBitmap fill(c.Width, 4);
        TileFillPicture(fill, picture, 3);
        for (int x : c.Red)
            EXPECT_EQ(fill.Canvas->Pixels(x, 2), clRed) << c.Width << ": " << x;
        for (int x : c.Blue)
            EXPECT_EQ(fill.Canvas->Pixels(x, 2), clBlue) << c.Width << ": " << x;
        for (int x : c.White)
            EXPECT_EQ(fill.Canvas->Pixels(x, 2), clWhite) << c.Width << ": " << x;
    }
}

TEST_F(ProgressBar, APictureFillsTheBarFromItsFile) {
    TBitmapProgressBar* bar = Place();
    bar->SetMaxValue(100);
    bar->SetValue(25);
    const std::string file = Picture("fill.bmp", 6, 2);
    bar->SetFilename(file);
    EXPECT_EQ(bar->Filename(), file);
    ASSERT_NE(bar->FillBitmap(), nullptr);
    // The 6 x 2 picture is held stretched to the size of the control, so drawing is a plain copy
    // without scaling.
    EXPECT_EQ(bar->FillBitmap()->Width(), 60);
    EXPECT_EQ(bar->FillBitmap()->Height(), 20);
    EXPECT_EQ(Drawn(bar).at(0), "CopyRect(0,0,15,19,TRasterCanvas,0,0,15,19) copymode=cmSrcCopy");
    // Source and target coordinates are the same. The picture stays fixed to the control, and the
    // value only decides how much of it is uncovered and from which side.
    bar->SetStartDrawing(sdRightBottom);
    EXPECT_EQ(Drawn(bar).at(0), "CopyRect(44,0,59,19,TRasterCanvas,44,0,59,19) copymode=cmSrcCopy");
    // This pointer is used again after the repetitions and the width change, so the test relies on
    // the bar rebuilding its picture in the same bitmap object.
    TBitmap* fill = const_cast<TBitmap*>(bar->FillBitmap());
    EXPECT_EQ(fill->Canvas->Pixels(5, 5), clRed);
    EXPECT_EQ(fill->Canvas->Pixels(55, 5), clBlue);
    // Three tiles of 20 columns have red and blue halves of 10. Column 15 is now in the blue half
    // of the first tile and column 25 in the red half of the second.
    bar->SetNumberOfRepetitions(3);
    EXPECT_EQ(fill->Canvas->Pixels(15, 5), clBlue);
    EXPECT_EQ(fill->Canvas->Pixels(25, 5), clRed);
    // A new size builds the picture again at that size.
    bar->SetWidth(64);
    EXPECT_EQ(bar->FillBitmap()->Width(), 64);
    EXPECT_EQ(fill->Canvas->Pixels(21, 5), clRed);
    // The empty name draws in colours; the picture stays for later.
    bar->SetFilename("");
    EXPECT_EQ(Drawn(bar).at(0).substr(0, 9), "Rectangle");
    EXPECT_NE(bar->FillBitmap(), nullptr);
}

TEST_F(ProgressBar, AFileThatCannotBeLoadedChangesNothing) {
    TBitmapProgressBar* bar = Place();
    bar->SetMaxValue(100);
    bar->SetValue(25);
    const std::string missing = TempDir + "/missing.bmp";
    const std::string spoilt = TempDir + "/spoilt.bmp";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // bar tries to load it.
    std::ofstream(spoilt) << "not a picture";
    // Without a picture yet: one error, and the bar goes on in colours.
    EXPECT_THROW(bar->SetFilename(missing), Exception);
    EXPECT_EQ(bar->Filename(), "");
    EXPECT_EQ(bar->FillBitmap(), nullptr);
    EXPECT_EQ(Drawn(bar).at(0).substr(0, 9), "Rectangle");
    EXPECT_NO_THROW(bar->SetWidth(80));
    EXPECT_NO_THROW(bar->SetNumberOfRepetitions(2));
    // With one: name and picture stay.
    const std::string good = Picture("good.bmp", 4, 4);
    bar->SetFilename(good);
    // A file that is absent and one that is no picture must behave alike: an exception for the
    // caller, with the old name and picture still in use.
    for (const std::string& bad : {missing, spoilt}) {
        EXPECT_THROW(bar->SetFilename(bad), Exception) << bad;
        EXPECT_EQ(bar->Filename(), good);
        EXPECT_EQ(Drawn(bar).at(0).substr(0, 8), "CopyRect");
    }
}

TEST_F(ProgressBar, AFileGoneBeforeAResizeDropsThePictureQuietly) {
    TBitmapProgressBar* bar = Place();
    bar->SetMaxValue(100);
    bar->SetValue(25);
    const std::string file = Picture("gone.bmp", 4, 4);
    bar->SetFilename(file);
    // The bar has its picture by now; the missing file is noticed only when the new width makes it
    // load the file again.
    std::remove(file.c_str());
    // A resize may come from layout code that expects no exception, so a failed load here is not
    // reported as it is in SetFilename. The new width is kept, the name is cleared and the bar
    // returns to colours.
    EXPECT_NO_THROW(bar->SetWidth(80));
    EXPECT_EQ(bar->Filename(), "");
    EXPECT_EQ(bar->Width(), 80);
    // At width 80 the filled part ends at 78 x 0.25 = 19.5, a tie that goes to the even 20.
    EXPECT_EQ(Drawn(bar).at(0),
              "Rectangle(1,1,20,18) pen=clBlue/1/psSolid/pmCopy brush=clBlue/bsSolid");
    Settle();
    Host->Repaint(); // and the platform's paint draws it too
}

} // namespace
