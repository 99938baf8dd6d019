// The painter canvas.
#include "platform/painter.h"

#include "platform/bitmap.h"
#include "platform/canvasgeometry.h"
#include "platform/fonts.h"
#include "platform/qtstring.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>

namespace kardeno {

using namespace geometry;

namespace {

// The QRgb constructor of QColor ignores the alpha byte, so colours come out opaque.
QColor QtColor(TColor c) {
    return QColor(QRgb(ToRgb(c)));
}

// Qt's rectangles hold their size in int: far coordinates are pulled in.
QRect QtRect(const TRect& r) {
    TRect c = ClampRect(r);
    return QRect(c.Left, c.Top, c.Width(), c.Height());
}

// A pixel covers a unit square in Qt's coordinates: pixel (3, 5) spans 3 to 4 and 5 to 6, so its
// middle is (3.5, 5.5).
QPointF Centre(TPoint p) {
    return QPointF(p.X + 0.5, p.Y + 0.5);
}

Qt::BrushStyle QtBrushStyle(TBrushStyle s) {
    switch (s) {
    case bsClear:
        return Qt::NoBrush;
    case bsHorizontal:
        return Qt::HorPattern;
    case bsVertical:
        return Qt::VerPattern;
    case bsFDiagonal:
        return Qt::FDiagPattern;
    case bsBDiagonal:
        return Qt::BDiagPattern;
    case bsCross:
        return Qt::CrossPattern;
    case bsDiagCross:
        return Qt::DiagCrossPattern;
    // A style without a case of its own fills solid, bsSolid included.
    default:
        return Qt::SolidPattern;
    }
}

// The part srcBox of image scaled into dstBox, either of them mirrored.
void DrawImagePart(QPainter& p, const TRect& dstBox, const QImage& image, const TRect& srcBox) {
    TRect d = NormalizeRect(dstBox), s = NormalizeRect(srcBox);
    if (d.IsEmpty() || s.IsEmpty() || image.isNull()) return;
    // Mirrored only when exactly one of the two boxes runs backwards. With dest 10 to 0 and source
    // 0 to 10 the part is flipped; with both backwards the flips cancel out.
    bool fx = (dstBox.Right < dstBox.Left) != (srcBox.Right < srcBox.Left);
    bool fy = (dstBox.Bottom < dstBox.Top) != (srcBox.Bottom < srcBox.Top);
    QImage part = image.copy(QtRect(s)); // outside the image reads black
    if (fx || fy) part = part.mirrored(fx, fy);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QtRect(d), part);
}

} // namespace

TPainterCanvas::TPainterCanvas(QPainter* painter)
    : FPainter(nullptr), FFonts(std::make_unique<TFontCache>()) {
    SetPainter(painter);
}

// Defaulted here because the header only forward-declares TFontCache, and unique_ptr needs the
// complete type to delete it.
TPainterCanvas::~TPainterCanvas() = default;

void TPainterCanvas::SetPainter(QPainter* painter) {
    FPainter = painter;
    QPaintDevice* device = painter ? painter->device() : nullptr;
    // The cache belongs to one device, so a new painter gets a new cache; the one made in the
    // constructor is replaced here at once.
    FFonts = std::make_unique<TFontCache>(device);
    FDpi = device ? device->logicalDpiY() : ScreenPixelsPerInch();
    if (FDpi <= 0) FDpi = ScreenPixelsPerInch();
    // The size is read before the resolution changes and set again afterwards, so the font keeps
    // its size at the new device's resolution.
    int size = Font->Size();
    Font->SetPixelsPerInch(FDpi);
    Font->SetSize(size);
}

int TPainterCanvas::PixelsPerInch() const {
    return FDpi;
}

TRect TPainterCanvas::DeviceRect() const {
    if (!FPainter || !FPainter->device()) return TRect();
    return TRect(0, 0, FPainter->device()->width(), FPainter->device()->height());
}

// End may follow only when this returned true. On false nothing was saved, and a restore would pop
// a state that belongs to the painter's owner. That is why the drawing methods test Begin last,
// after their other reasons to return.
bool TPainterCanvas::Begin() {
    if (!FPainter || !FPainter->isActive()) return false;
    TRect clip = ClipRect();
    if (clip.IsEmpty()) return false;
    FPainter->save();
    FPainter->setRenderHint(QPainter::Antialiasing, false);
    FPainter->translate(Origin().X, Origin().Y);
    // Set after the translation, so Qt reads the clip relative to Origin. IntersectClip keeps
    // whatever clip the painter already had.
    FPainter->setClipRect(QtRect(clip), Qt::IntersectClip);
    return true;
}

void TPainterCanvas::End() {
    FPainter->restore();
}

void TPainterCanvas::ApplyPen(bool closedShape, int dashOffset) {
    if (!PenVisible(*Pen)) {
        FPainter->setPen(Qt::NoPen);
        return;
    }
    int w = PenWidth(*Pen);
    QPen pen(QtColor(Pen->Color));
    pen.setWidth(w);
    if (w == 1) {
        // Open lines get a flat cap, so a stroke ends exactly at the points computed for it;
        // DoLineTo relies on this to leave out its end pixel.
        pen.setCapStyle(closedShape ? Qt::SquareCap : Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        // Only pens one pixel wide are dashed; wider ones draw solid. Qt counts dash lengths and
        // offset in pen widths, which at width 1 are pixels.
        if (IsDashed(Pen->Style)) {
            pen.setDashPattern(DashPattern(Pen->Style));
            pen.setDashOffset(dashOffset);
        }
    } else {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    FPainter->setPen(pen);
}

void TPainterCanvas::ApplyBrush() {
    FPainter->setBrush(QBrush(QtColor(Brush->Color), QtBrushStyle(Brush->Style)));
}

// The parameter closed decides only about the brush. Qt's drawPath would also fill an open path,
// as if its ends were joined, so an open arc needs NoBrush.
void TPainterCanvas::DrawShape(const QPainterPath& path, bool closed) {
    ApplyPen(true, 0);
    if (closed)
        ApplyBrush();
    else
        FPainter->setBrush(Qt::NoBrush);
    FPainter->drawPath(path);
}

void TPainterCanvas::DoLineTo(TPoint from, TPoint to) {
    // The length in pixels along the longer axis. The differences are taken in 64 bits, since two
    // far apart int coordinates would overflow.
    int64_t steps =
        std::max(std::llabs(int64_t(to.X) - from.X), std::llabs(int64_t(to.Y) - from.Y));
    if (Begin()) {
        if (PenVisible(*Pen) && steps > 0) {
            ApplyPen(false, DashPhase());
            // Half a step back: the line covers its first pixel and stops
            // before its end pixel, as on the raster.
            QPointF half(0.5 * (double(to.X) - from.X) / double(steps),
                         0.5 * (double(to.Y) - from.Y) / double(steps));
            // From (0, 0) to (10, 5) there are 10 steps and half is (0.5, 0.25), so the line runs
            // from (0, 0.25) to (10, 5.25) and covers columns 0 to 9.
            FPainter->drawLine(Centre(from) - half, Centre(to) - half);
        }
        End();
    }
    // The phase moves on even when nothing was drawn, so a following line continues the dashes as
    // if this one were visible. Phase 20 and 10 steps give 6.
    SetDashPhase(static_cast<int>((DashPhase() + steps) % 24));
}

void TPainterCanvas::DoPolyline(const TPoint* points, int count) {
    if (count < 2 || !PenVisible(*Pen) || !Begin()) return;
    // One path for all points, so that wide pens join at the corners and dashes run on around
    // them. The phase kept for DoLineTo is neither used nor changed.
    QPainterPath path(Centre(points[0]));
    for (int i = 1; i < count; ++i)
        path.lineTo(Centre(points[i]));
    ApplyPen(false, 0);
    FPainter->setBrush(Qt::NoBrush);
    FPainter->drawPath(path);
    End();
}

void TPainterCanvas::DoPolygon(const TPoint* points, int count) {
    if (count < 2 || !Begin()) return;
    QPolygonF poly;
    for (int i = 0; i < count; ++i)
        poly.append(Centre(points[i]));
    ApplyPen(true, 0);
    ApplyBrush();
    // Qt joins the last point to the first. With the odd-even rule an area enclosed twice stays
    // empty, such as the middle of a five-pointed star drawn in one stroke.
    FPainter->drawPolygon(poly, Qt::OddEvenFill);
    End();
}

void TPainterCanvas::DoRectangle(const TRect& r) {
    TRect box = NormalizeRect(r);
    if (box.IsEmpty() || !Begin()) return;
    // Without a pen the fill covers the box itself; a path through the pixel centres would leave
    // out half a pixel at each edge.
    if (!PenVisible(*Pen)) {
        if (Brush->Style != bsClear)
            FPainter->fillRect(QtRect(box),
                               QBrush(QtColor(Brush->Color), QtBrushStyle(Brush->Style)));
    } else {
        int w = PenWidth(*Pen);
        TRect path = box;
        if (w > 1 && Pen->Style == psInsideFrame) {
            // Moves the path inwards so that the stroke stays in the box. For a pen 5 wide and a
            // box from 0 to 10 this gives 2 to 8; through the pixel centres, 2.5 to 7.5, the
            // stroke covers 0 to 10.
            TRect in(box.Left + w / 2, box.Top + w / 2, box.Right - (w - 1) / 2,
                     box.Bottom - (w - 1) / 2);
            // A box too small for the pen keeps its full path, and the stroke then reaches beyond
            // it.
            if (!in.IsEmpty()) path = in;
        }
        QPainterPath p;
        p.addRect(CentreBox(ClampRect(path)));
        DrawShape(p, true);
    }
    End();
}

void TPainterCanvas::DoFillRect(const TRect& r) {
    if (r.IsEmpty() || Brush->Style == bsClear || !Begin()) return;
    FPainter->fillRect(QtRect(r), QBrush(QtColor(Brush->Color), QtBrushStyle(Brush->Style)));
    End();
}

void TPainterCanvas::DoFrameRect(const TRect& b) {
    if (b.IsEmpty() || Brush->Style == bsClear || !Begin()) return;
    QBrush brush(QtColor(Brush->Color), QtBrushStyle(Brush->Style));
    FPainter->fillRect(QtRect(TRect(b.Left, b.Top, b.Right, b.Top + 1)), brush);
    // In a box one pixel high the bottom row is the top row, already painted. The 64-bit
    // difference cannot overflow.
    if (int64_t(b.Bottom) - b.Top > 1)
        FPainter->fillRect(QtRect(TRect(b.Left, b.Bottom - 1, b.Right, b.Bottom)), brush);
    // The sides leave out the corner pixels, which the rows have painted: a box 5 wide and 4 high
    // gets two rows of 5 and two sides of 2.
    FPainter->fillRect(QtRect(TRect(b.Left, b.Top + 1, b.Left + 1, b.Bottom - 1)), brush);
    if (int64_t(b.Right) - b.Left > 1)
        FPainter->fillRect(QtRect(TRect(b.Right - 1, b.Top + 1, b.Right, b.Bottom - 1)), brush);
    End();
}

void TPainterCanvas::DoRoundRect(const TRect& r, int cornerWidth, int cornerHeight) {
    TRect box = ClampRect(NormalizeRect(r));
    if (box.IsEmpty() || !Begin()) return;
    DrawShape(RoundRectPath(box, cornerWidth, cornerHeight), true);
    End();
}

void TPainterCanvas::DoEllipse(const TRect& r) {
    TRect box = ClampRect(NormalizeRect(r));
    if (box.IsEmpty() || !Begin()) return;
    DrawShape(EllipsePath(box), true);
    End();
}

void TPainterCanvas::DoArc(TArcKind kind, const TRect& r, TPoint start, TPoint end) {
    TRect box = ClampRect(NormalizeRect(r));
    if (box.IsEmpty() || !Begin()) return;
    // An open arc is only stroked; the other kinds are filled as well.
    DrawShape(ArcPath(kind, box, start, end), kind != TArcKind::Arc);
    End();
}

TSize TPainterCanvas::DoTextExtent(const std::string& text) {
    return FFonts->Extent(*Font, ToQString(text));
}

// Serves DoTextOut (no box) and DoTextRect. The background comes first, and only with a solid
// brush; with a box it fills the whole box, even when the text is empty.
void TPainterCanvas::DrawText(const TRect* box, int x, int y, const std::string& text) {
    QString qs = ToQString(text);
    const QFont& qf = FFonts->Font(*Font);
    const QFontMetrics& fm = FFonts->Metrics(*Font);
    if (!Begin()) return;
    if (box) FPainter->setClipRect(QtRect(*box), Qt::IntersectClip);
    if (Brush->Style == bsSolid) {
        QRect fill = box ? QtRect(*box) : QRect(x, y, fm.horizontalAdvance(qs), fm.height());
        FPainter->fillRect(fill, QtColor(Brush->Color));
    }
    if (!qs.isEmpty()) {
        FPainter->setFont(qf);
        FPainter->setPen(QtColor(Font->Color()));
        // Qt places text by its baseline while y is the top of the line, hence the ascent: y 10
        // and ascent 12 draw at 22.
        FPainter->drawText(QPointF(x, double(y) + fm.ascent()), qs);
    }
    End();
}

void TPainterCanvas::DoTextOut(int x, int y, const std::string& text) {
    DrawText(nullptr, x, y, text);
}

void TPainterCanvas::DoTextRect(const TRect& r, int x, int y, const std::string& text) {
    DrawText(&r, x, y, text);
}

TColor TPainterCanvas::DoGetPixel(int, int) {
    return -1;
}

void TPainterCanvas::DoSetPixel(int x, int y, TColor color) {
    if (!Begin()) return;
    // A fill of one pixel does not depend on the pen, unlike drawPoint.
    FPainter->fillRect(QRect(x, y, 1, 1), QtColor(color));
    End();
}

void TPainterCanvas::DoCopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) {
    // A source that offers no image is skipped without drawing. The source rectangle goes through
    // ToDevice to address the image's pixels, while dest stays as given because Begin has
    // translated the painter.
    const QImage* src = source->SourceImage();
    if (!src || !Begin()) return;
    DrawImagePart(*FPainter, dest, *src, source->ToDevice(sourceRect));
    End();
}

void TPainterCanvas::DoStretchDraw(const TRect& dest, const TBitmap& bitmap) {
    if (!Begin()) return;
    const QImage& img = bitmap.Image();
    DrawImagePart(*FPainter, dest, img, TRect(0, 0, img.width(), img.height()));
    End();
}

} // namespace kardeno
