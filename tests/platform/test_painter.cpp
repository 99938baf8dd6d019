// The painter canvas, drawing through QPainter on an image.
#include <gtest/gtest.h>

#include "platform/bitmap.h"
#include "platform/painter.h"
#include "support_qtapp.h"

#include <QImage>
#include <QPainter>

using namespace kardeno;

namespace {

// A QRgb holds alpha, red, green and blue from the top byte down, and pixels of an RGB32 image
// read back with alpha 0xFF.
constexpr QRgb OpaqueWhite = 0xFFFFFFFF;

// The order of the members matters: the painter is built on the image and the canvas on the
// painter, and they are destroyed in reverse.
struct TPainterFixture {
    QImage Image;
    QPainter Painter;
    TPainterCanvas Canvas;
    explicit TPainterFixture(int w = 20, int h = 20)
        : Image(Init(w, h)), Painter(&Image), Canvas(&Painter) {}
    static QImage Init(int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(OpaqueWhite);
        return img;
    }
    // The smallest box, right and bottom exclusive, around the pixels that are no longer white. It
    // ends the painter, so it comes after the last drawing. White drawn on white does not count,
    // and an untouched image gives a box turned inside out.
    TRect TouchedBox() {
        Painter.end();
        TRect r(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                if (Image.pixel(x, y) != OpaqueWhite) {
                    r.Left = std::min(r.Left, x), r.Top = std::min(r.Top, y);
                    r.Right = std::max(r.Right, x + 1), r.Bottom = std::max(r.Bottom, y + 1);
                }
        return r;
    }
};

} // namespace

TEST(PainterCanvas, BoxesCoverTheSamePixelsAsTheRaster) {
    using Draw = void (*)(TCanvas&);
    struct Case {
        const char* Name;
        Draw Paint;
        TRect Box;
    } cases[] = {
        {"frame",
         [](TCanvas& c) {
             c.Brush->Style = bsClear;
             c.Rectangle(0, 0, 9, 9);
         },
         Rect(0, 0, 9, 9)},
        {"filled",
         [](TCanvas& c) {
             c.Brush->Color = clRed;
             c.Rectangle(2, 3, 12, 8);
         },
         Rect(2, 3, 12, 8)},
        {"no pen",
         [](TCanvas& c) {
             c.Pen->Style = psClear;
             // Without a pen the fill has to reach the same edges as with one.
             c.Brush->Color = clRed;
             c.Rectangle(2, 3, 12, 8);
         },
         Rect(2, 3, 12, 8)},
        {"fillrect",
         [](TCanvas& c) {
             c.Brush->Color = clBlue;
             c.FillRect(Rect(4, 4, 7, 9));
         },
         Rect(4, 4, 7, 9)},
        {"ellipse", [](TCanvas& c) { c.Ellipse(1, 2, 15, 12); }, Rect(1, 2, 15, 12)},
        {"line",
         [](TCanvas& c) {
             c.MoveTo(3, 5);
             // The end point is not drawn: pixels 3 to 9 are set, so the box ends at 10.
             c.LineTo(10, 5);
         },
         Rect(3, 5, 10, 6)},
    };
    for (const Case& c : cases) {
        TPainterFixture f;
        c.Paint(f.Canvas);
        EXPECT_EQ(f.TouchedBox(), c.Box) << c.Name;
    }
}

TEST(PainterCanvas, PenModesDrawAsCopyAndPixelsCannotBeRead) {
    TPainterFixture f;
    f.Canvas.Pen->Mode = pmXor;
    f.Canvas.Pen->Color = clLime;
    f.Canvas.MoveTo(0, 0);
    f.Canvas.LineTo(5, 0);
    // The same line again: a real xor would bring the white back, while copying leaves it lime.
    f.Canvas.MoveTo(0, 0);
    f.Canvas.LineTo(5, 0);
    EXPECT_EQ(f.Canvas.Pixels(2, 0), -1);
    f.Painter.end();
    EXPECT_EQ(f.Image.pixel(2, 0), 0xFF00FF00u);
}

TEST(PainterCanvas, FarCoordinatesAreHarmless) {
    TPainterFixture f;
    // From -M to M is 4,000,000,000, more than a 32-bit int holds, so a width computed in int
    // would overflow.
    const int M = 2000000000;
    f.Canvas.Brush->Color = clRed;
    f.Canvas.Rectangle(-M, -M, M, M);
    f.Canvas.FrameRect(Rect(-M, -M, M, M));
    f.Canvas.FillRect(Rect(-M, -M, M, M));
    f.Canvas.Ellipse(-M, -M, M, M);
    f.Canvas.MoveTo(-M, 3);
    f.Canvas.LineTo(M, 3);
    EXPECT_EQ(f.TouchedBox(), Rect(0, 0, 20, 20));
}

TEST(PainterCanvas, FontFollowsTheDeviceResolution) {
    QImage img(10, 10, QImage::Format_RGB32);
    img.setDotsPerMeterX(23622); // 600 dpi
    img.setDotsPerMeterY(23622);
    QPainter p(&img);
    TPainterCanvas c(&p);
    EXPECT_EQ(c.PixelsPerInch(), 600);
    EXPECT_EQ(c.Font->Size(), 8);
    // 8 points at 600 dpi are 8 * 600 / 72 = 66.7 pixels, rounded to 67.
    EXPECT_EQ(c.Font->Height(), -67);
}

TEST(PainterCanvas, ClipOriginTextAndImages) {
    kardeno_test_EnsureQtApp();
    TPainterFixture f(40, 30);
    f.Canvas.SetOrigin(TPoint(5, 5));
    f.Canvas.SetClipRect(Rect(0, 0, 10, 10));
    f.Canvas.Brush->Color = clRed;
    f.Canvas.FillRect(Rect(-5, -5, 50, 50));
    TSize ext = f.Canvas.TextExtent("Ab");
    f.Canvas.TextOut(0, 0, "Ab");
    // The pen moves on by the whole text width, counted from the origin, though the clip may cut
    // the text.
    EXPECT_EQ(f.Canvas.PenPos(), TPoint(ext.cx, 0));
    TBitmap bmp(2, 2);
    bmp.Canvas->SetPixels(0, 0, clBlue);
    f.Canvas.ResetClipRect();
    f.Canvas.StretchDraw(Rect(20, 0, 24, 4), &bmp);
    // The clip becomes 5 to 15 on the image. The bitmap, doubled in size, lands at 25 to 29, but
    // just its blue pixel shows, on 25 and 26, hence the right edge of 27.
    EXPECT_EQ(f.TouchedBox(), Rect(5, 5, 27, 15));
    EXPECT_EQ(f.Image.pixel(25, 5), 0xFF0000FFu);
    EXPECT_EQ(f.Image.pixel(26, 6), 0xFF0000FFu);
    EXPECT_EQ(f.Image.pixel(27, 6), OpaqueWhite);
}
