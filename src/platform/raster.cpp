// The raster canvas.
#include "platform/raster.h"

#include "platform/bitmap.h"
#include "platform/canvasgeometry.h"
#include "platform/fonts.h"
#include "platform/qtstring.h"
#include "platform/rasterops.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace kardeno {

using namespace raster;
using namespace geometry;

namespace {

// A box from 64-bit edges, held within the int range.
TRect BoxOf(int64_t l, int64_t t, int64_t r, int64_t b) {
    auto c = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
    return TRect(c(l), c(t), c(r), c(b));
}

// Widens in 64 bits and lets BoxOf hold the result, so a box near the end of the int range does
// not wrap round.
TRect Inflate(const TRect& r, int d) {
    return BoxOf(int64_t(r.Left) - d, int64_t(r.Top) - d, int64_t(r.Right) + d,
                 int64_t(r.Bottom) + d);
}

// The pixels of a set of points, widened by margin on every side.
TRect PointsBox(const TPoint* p, int count, int margin) {
    // Reads p[0] before any test, so count must be at least 1. The edges are 64-bit because the
    // added margin could overflow an int.
    int64_t l = p[0].X, t = p[0].Y, r = p[0].X, b = p[0].Y;
    for (int i = 1; i < count; ++i) {
        l = std::min<int64_t>(l, p[i].X), r = std::max<int64_t>(r, p[i].X);
        t = std::min<int64_t>(t, p[i].Y), b = std::max<int64_t>(b, p[i].Y);
    }
    // Right and bottom lie one past the last pixel: the single point (5, 7) with margin 0 gives
    // the box 5, 7, 6, 8.
    return BoxOf(l - margin, t - margin, r + 1 + margin, b + 1 + margin);
}

// Whole coordinates name pixels, while paths run in continuous space; the half moves a point to
// the middle of its pixel.
QPointF Centre(TPoint p) {
    return QPointF(p.X + 0.5, p.Y + 0.5);
}

QPen WidePen(int width, Qt::PenJoinStyle join) {
    QPen pen;
    pen.setWidth(width);
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(join);
    return pen;
}

// Wide segments, each clipped to the mask area (with room for the pen), as
// subpaths of one path; round caps make the joints round.
QPainterPath WideSegments(const TPoint* p, int count, bool closed, const TRect& area, int width) {
    QPainterPath path;
    // The limit lies a full pen width and one pixel outside the area. A segment cut there gets a
    // round cap at the cut, and that cap reaches only half a width, so it stays out of the mask.
    QRectF lim(area.Left - width - 1.0, area.Top - width - 1.0, area.Width() + 2.0 * width + 2,
               area.Height() + 2.0 * width + 2);
    int segments = closed ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
        // The modulo matters for closed shapes: the last segment runs from point count - 1 back to
        // point 0.
        QPointF a = Centre(p[i]), b = Centre(p[(i + 1) % count]);
        if (a == b || !ClipSegment(a, b, lim)) continue;
        path.moveTo(a);
        path.lineTo(b);
    }
    return path;
}

// Draws a one-pixel line (without its end) through the pen mode, dashed from
// phase; returns the steps taken.
int64_t DrawThinLine(const TSurface& s, TPoint a, TPoint b, const TRect& clip, TPenMode mode,
                     uint32_t color, TPenStyle style, int64_t phase) {
    int64_t steps = 0;
    if (!IsDashed(style)) {
        WithOp(mode, color, [&](auto op) {
            steps = WalkLine(a, b, clip, [&](int64_t x, int64_t y, int64_t) { op(s.At(x, y)); });
        });
    } else {
        // The dash pattern repeats after 24 steps, so it is tabulated once per line instead of
        // being worked out for each pixel. The phase passed in must not be negative, as it indexes
        // this table.
        bool on[24];
        for (int k = 0; k < 24; ++k)
            on[k] = DashOn(style, k);
        WithOp(mode, color, [&](auto op) {
            steps = WalkLine(a, b, clip, [&](int64_t x, int64_t y, int64_t i) {
                if (on[(phase + i) % 24]) op(s.At(x, y));
            });
        });
    }
    if (steps == 0) { // pmNop draws nothing but the pattern still moves on
        // The longer axis gives the number of steps: a line from (0, 0) to (10, 4) counts 10, and
        // one of no length counts 0.
        int64_t dx = std::abs(int64_t(b.X) - a.X), dy = std::abs(int64_t(b.Y) - a.Y);
        steps = std::max(dx, dy);
    }
    return steps;
}

// Walks a one-pixel line into a mask as outline pixels.
int64_t MaskThinLine(TMask& mask, TPoint a, TPoint b, TPenStyle style, int64_t phase) {
    // Steps in the gaps of a dash are reported to the mask too, with false. The result is the
    // number of steps, which the caller adds to the phase for the next side.
    return WalkLine(a, b, mask.Area(), [&](int64_t x, int64_t y, int64_t i) {
        mask.SetOutline(x, y, DashOn(style, phase + i));
    });
}

// The masks of polygons drawn lately, by shape: a polygon drawn again in
// whole pixels elsewhere, inside the clip, has the same mask moved there (the
// fill's coordinates and the one-pixel outline's walk are whole or half
// pixels relative to the mask). Wide outlines are not kept: their stroker
// rounds at the absolute place. The digit read-outs draw the same few
// segments at every record.
class TPolygonMasks {
public:
    // Holds what the shape of the mask depends on. Colours, pen mode and brush pattern are left
    // out because ApplyMask gets them at each drawing, so one mask serves them all. A new setting
    // that changes the mask must be added here.
    struct TKey {
        std::vector<TPoint> Points; // relative to the mask's top left
        int Width = 0, Height = 0;
        bool Fill = false, Outline = false;
        TPenStyle Style = psSolid;
        bool operator==(const TKey&) const = default;
    };
    // Each hit moves an entry one place forward. The pointer leads into the vector, so use it
    // before the next Find or Keep, which may move the entries.
    const TMask* Find(const TKey& key) {
        for (size_t i = 0; i < FEntries.size(); ++i)
            if (FEntries[i].first == key) {
                // The most used stay in front.
                if (i > 0) std::swap(FEntries[i], FEntries[i - 1]);
                // After the swap the entry found sits one place nearer the front, hence i - 1.
                return &FEntries[i > 0 ? i - 1 : 0].second;
            }
        return nullptr;
    }
    // Does not look for an equal key, so call it only after Find has failed. When 64 masks are
    // held the last one goes; the new one takes the last place and is the next to go unless a Find
    // moves it forward.
    void Keep(TKey key, const TMask& mask) {
        if (FEntries.size() >= kKept) FEntries.pop_back();
        FEntries.emplace_back(std::move(key), mask);
    }

private:
    static constexpr size_t kKept = 64;
    std::vector<std::pair<TKey, TMask>> FEntries;
};

TPolygonMasks& PolygonMasks() {
    // One store for each thread, shared by the canvases that draw on it, so no lock is needed.
    thread_local TPolygonMasks masks;
    return masks;
}

} // namespace

// ------------------------------------------------------------------ set-up

TRasterCanvas::TRasterCanvas(QImage* image)
    : FImage(nullptr), FFonts(std::make_unique<TFontCache>()) {
    SetImage(image);
}

TRasterCanvas::~TRasterCanvas() = default;

void TRasterCanvas::SetImage(QImage* image) {
    // Only the pointer is kept, so the image must outlive its use here. Null is allowed: Ready
    // then fails and the drawing methods do nothing.
    FImage = image;
    Ready();
}

// Drawing methods call this before they touch pixels, since the pixel code works on 32-bit words.
// An image in another format is replaced in place by an RGB32 copy, which the owner of the image
// sees as well.
bool TRasterCanvas::Ready() {
    if (!FImage || FImage->isNull()) return false;
    QImage::Format f = FImage->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
        f != QImage::Format_ARGB32_Premultiplied)
        *FImage = FImage->convertToFormat(QImage::Format_RGB32);
    // Tested again because a conversion that fails leaves a null image.
    return !FImage->isNull();
}

TRect TRasterCanvas::DeviceRect() const {
    if (!FImage || FImage->isNull()) return TRect();
    return TRect(0, 0, FImage->width(), FImage->height());
}

TRect TRasterCanvas::DeviceBox(const TRect& r) const {
    return ToDevice(r);
}

// For areas that may reach beyond the image. MarkChanged does not cut, so a caller going there
// directly must pass an area already inside.
void TRasterCanvas::Touch(const TRect& deviceArea) {
    MarkChanged(IntersectRect(deviceArea, DeviceRect()));
}

void TRasterCanvas::MarkChanged(const TRect& deviceArea) {
    if (deviceArea.IsEmpty()) return;
    // Read before the union, as afterwards the area is no longer empty. The callback runs last, so
    // it finds FChanged already holding the new area.
    const bool first = FChanged.IsEmpty();
    FChanged = UnionRect(FChanged, deviceArea);
    if (first && OnFirstChange) OnFirstChange();
}

namespace {
TSurface SurfaceOf(QImage& image) {
    TSurface s;
    // bits() first gives the image its own copy of pixels shared with another QImage. Take the
    // surface again rather than keep it across anything that may share or replace the image.
    s.Bits = reinterpret_cast<uint32_t*>(image.bits());
    // Counted in pixels, not bytes: 400 bytes per line make a stride of 100.
    s.Stride = image.bytesPerLine() / 4;
    s.Width = image.width();
    s.Height = image.height();
    return s;
}
} // namespace

// ------------------------------------------------------------------- lines

void TRasterCanvas::DoLineTo(TPoint from, TPoint to) {
    if (!Ready() || !PenVisible(*Pen)) return;
    TPoint a = ToDevice(from), b = ToDevice(to);
    TRect clip = DeviceClip();
    TSurface s = SurfaceOf(*FImage);
    uint32_t pc = ToRgb(Pen->Color);
    if (IsThin(*Pen)) {
        int64_t steps = DrawThinLine(s, a, b, clip, Pen->Mode, pc, Pen->Style, DashPhase());
        // The phase is stored so that the next joined line goes on with the pattern where this one
        // stopped: phase 20 after 10 steps becomes 6.
        SetDashPhase(static_cast<int>((DashPhase() + steps) % 24));
        TPoint pts[2] = {a, b};
        // The clip lies within the image: no second cut as in Touch.
        MarkChanged(IntersectRect(PointsBox(pts, 2, 0), clip));
        return;
    }
    if (a == b) return;
    int w = PenWidth(*Pen);
    TPoint pts[2] = {a, b};
    // Half the pen plus two spare pixels on each side, so a pen 5 wide adds 4. Cutting to the clip
    // keeps the mask small for long lines.
    TMask mask(IntersectRect(PointsBox(pts, 2, w / 2 + 2), clip));
    if (mask.Empty()) return;
    mask.Stroke(WideSegments(pts, 2, false, mask.Area(), w), WidePen(w, Qt::RoundJoin), mkPen);
    // The brush arguments, 0 and bsClear, are placeholders: a line has no inside.
    ApplyMask(s, mask, Pen->Mode, pc, 0, bsClear);
    Touch(mask.Area());
}

// Each run covers rows Top to Bottom - 1 of one column, drawn upwards. The general branch uses
// MoveTo and LineTo; the fast one must leave the same pixels, pen position, dash phase, changed
// area and notices, so a change to DoLineTo has to be repeated here.
void TRasterCanvas::ColumnRuns(const TColumnRun* runs, int count) {
    if (!Ready() || !PenVisible(*Pen) || !IsThin(*Pen) || IsDashed(Pen->Style)) {
        for (int i = 0; i < count; ++i) {
            const TColumnRun& r = runs[i];
            if (r.Top >= r.Bottom) continue;
            // The end of a line is not drawn, so the target is one row above the run: Top 3 and
            // Bottom 6 go from row 5 towards row 2 and paint 5, 4 and 3.
            MoveTo(r.X, r.Bottom - 1);
            LineTo(r.X, r.Top - 1);
        }
        return;
    }
    // A solid one-pixel pen: what DoLineTo does for a vertical line, with the
    // set-up done once, each run mapped to the device once.
    const TRect clip = DeviceClip();
    const TSurface s = SurfaceOf(*FImage);
    // The union of each run's pixels within the clip, kept as edges (what
    // UnionRect of the IntersectRect of each run's box gives).
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    int notices = 0;
    // Generic over the pixel operation, so the pen mode is chosen once, outside the loops, and not
    // for each pixel.
    auto walk = [&](auto op) {
        for (int i = 0; i < count; ++i) {
            const TColumnRun& r = runs[i];
            if (r.Top >= r.Bottom) continue;
            // From a up to b, b left out: rows b.Y + 1 .. a.Y.
            const TPoint a = ToDevice(TPoint(r.X, r.Bottom - 1));
            const TPoint b = ToDevice(TPoint(r.X, r.Top - 1));
            if (a.X >= clip.Left && a.X < clip.Right) {
                const int64_t from = std::max<int64_t>(int64_t(b.Y) + 1, clip.Top);
                const int64_t to = std::min<int64_t>(int64_t(a.Y) + 1, clip.Bottom);
                if (from < to) {
                    // The address is taken only once the column and the row range are known to lie
                    // in the clip; adding the stride then goes down one row.
                    uint32_t* pixel = &s.At(a.X, from);
                    for (int64_t y = from; y < to; ++y, pixel += s.Stride)
                        op(*pixel);
                }
            }
            FPenPos = TPoint(r.X, r.Top - 1);
            // The phase follows from the length of the run alone: 30 device rows leave 6.
            FDashPhase = static_cast<int>((int64_t(a.Y) - b.Y) % 24);
            // The run's box, from column a.X and rows b.Y .. a.Y, within
            // the clip.
            const int64_t l = std::max<int64_t>(a.X, clip.Left);
            // Starts at row b.Y although that row is not painted, because the box DoLineTo marks
            // includes its end point too.
            const int64_t t = std::max<int64_t>(std::min<int64_t>(a.Y, b.Y), clip.Top);
            const int64_t rr = std::min<int64_t>(int64_t(a.X) + 1, clip.Right);
            const int64_t bb = std::min<int64_t>(int64_t(std::max(a.Y, b.Y)) + 1, clip.Bottom);
            if (l < rr && t < bb) {
                if (!any) {
                    left = l, top = t, right = rr, bottom = bb;
                    any = true;
                } else {
                    left = std::min(left, l), top = std::min(top, t);
                    right = std::max(right, rr), bottom = std::max(bottom, bb);
                }
            }
            ++notices;
        }
    };
    // The pen position, dash phase and changed area move on also where the
    // pen mode leaves the pixels alone.
    if (Pen->Mode == pmNop)
        walk([](uint32_t&) {});
    else
        WithOp(Pen->Mode, ToRgb(Pen->Color), walk);
    if (any) MarkChanged(BoxOf(left, top, right, bottom));
    // The area is marked once for all runs, but each run that is not empty still gives its own
    // notice, after all the pixels are in place.
    for (int i = 0; i < notices; ++i)
        Changed();
}

void TRasterCanvas::DoPolyline(const TPoint* points, int count) {
    if (!Ready() || !PenVisible(*Pen) || count < 2) return;
    // A copy, because the points are mapped to the device in place and the caller's array is
    // const.
    std::vector<TPoint> p(points, points + count);
    for (TPoint& q : p)
        q = ToDevice(q);
    TRect clip = DeviceClip();
    TSurface s = SurfaceOf(*FImage);
    uint32_t pc = ToRgb(Pen->Color);
    if (IsThin(*Pen)) {
        // A polyline starts its pattern at 0 and carries it over the corners in this local; the
        // canvas's stored dash phase is neither read nor changed.
        int64_t phase = 0;
        for (int i = 1; i < count; ++i)
            phase =
                (phase + DrawThinLine(s, p[i - 1], p[i], clip, Pen->Mode, pc, Pen->Style, phase)) %
                24;
        Touch(IntersectRect(PointsBox(p.data(), count, 0), clip));
        return;
    }
    int w = PenWidth(*Pen);
    TMask mask(IntersectRect(PointsBox(p.data(), count, w / 2 + 2), clip));
    if (mask.Empty()) return;
    // All segments go into one mask before the pen mode is applied, so a joint shared by two
    // segments is not combined with the image twice.
    mask.Stroke(WideSegments(p.data(), count, false, mask.Area(), w), WidePen(w, Qt::RoundJoin),
                mkPen);
    ApplyMask(s, mask, Pen->Mode, pc, 0, bsClear);
    Touch(mask.Area());
}

// ----------------------------------------------------------- closed shapes

void TRasterCanvas::DoPolygon(const TPoint* points, int count) {
    // Two points are enough: there is nothing to fill, but the outline still runs there and back.
    if (!Ready() || count < 2) return;
    std::vector<TPoint> p(points, points + count);
    for (TPoint& q : p)
        q = ToDevice(q);
    bool thin = IsThin(*Pen), penOn = PenVisible(*Pen);
    int w = PenWidth(*Pen);
    TRect clip = DeviceClip();
    const TRect box = PointsBox(p.data(), count, thin ? 0 : w / 2 + 2);
    const TRect inside = IntersectRect(box, clip);
    if (inside.IsEmpty()) return;
    // A shape drawn before, whole inside the clip: its mask moved here.
    TPolygonMasks::TKey key;
    // The mask must be whole to be used elsewhere, so inside has to equal box; a shape cut by the
    // clip is drawn afresh each time. A wide pen rules it out unless the pen is invisible.
    const bool kept = KeepPolygonMasks && inside == box && (!penOn || thin);
    if (kept) {
        key.Points.reserve(p.size());
        for (const TPoint& q : p)
            key.Points.push_back(TPoint(q.X - box.Left, q.Y - box.Top));
        key.Width = box.Width();
        key.Height = box.Height();
        key.Fill = Brush->Style != bsClear;
        key.Outline = penOn;
        // Without a visible outline the style has no effect, so it is set to one fixed value and
        // equal fills share one entry.
        key.Style = penOn ? Pen->Style : psSolid;
        if (const TMask* m = PolygonMasks().Find(key)) {
            ApplyMask(SurfaceOf(*FImage), *m, Pen->Mode, ToRgb(Pen->Color), ToRgb(Brush->Color),
                      Brush->Style, TPoint(box.Left, box.Top));
            Touch(box);
            return;
        }
    }
    TMask mask(inside);
    if (mask.Empty()) return;
    const TRect& area = mask.Area();
    if (Brush->Style != bsClear) {
        QPolygonF poly;
        for (const TPoint& q : p)
            poly.append(Centre(q));
        // Cut two pixels outside the mask, so the edges that the clipping adds along its border do
        // not show, and far-off points do not reach the path filler.
        poly = ClipPolygon(
            poly, QRectF(area.Left - 2.0, area.Top - 2.0, area.Width() + 4.0, area.Height() + 4.0));
        if (poly.size() >= 3) {
            QPainterPath path;
            path.addPolygon(poly);
            path.closeSubpath();
            // Parts that the outline goes round twice stay empty, as the middle of a five-pointed
            // star drawn in one stroke.
            path.setFillRule(Qt::OddEvenFill);
            mask.Fill(path, mkBrush);
        }
    }
    if (penOn) {
        if (thin) {
            int64_t phase = 0;
            for (int i = 0; i < count; ++i)
                phase =
                    (phase + MaskThinLine(mask, p[i], p[(i + 1) % count], Pen->Style, phase)) % 24;
        } else {
            mask.Stroke(WideSegments(p.data(), count, true, area, w), WidePen(w, Qt::RoundJoin),
                        mkPen);
        }
    }
    ApplyMask(SurfaceOf(*FImage), mask, Pen->Mode, ToRgb(Pen->Color), ToRgb(Brush->Color),
              Brush->Style);
    // Only reached when Find had no such mask. The key is moved away here and must not be used
    // afterwards.
    if (kept) PolygonMasks().Keep(std::move(key), mask);
    Touch(area);
}

void TRasterCanvas::DoRectangle(const TRect& r) {
    if (!Ready()) return;
    TRect box = NormalizeRect(DeviceBox(r));
    if (box.IsEmpty()) return;
    TRect clip = DeviceClip();
    TSurface s = SurfaceOf(*FImage);
    uint32_t pc = ToRgb(Pen->Color), bc = ToRgb(Brush->Color);
    // With no outline the brush fills the box right up to its edges; it still goes through the
    // pen's mode.
    if (!PenVisible(*Pen)) {
        FillBox(s, IntersectRect(box, clip), Pen->Mode, bc, Brush->Style);
        Touch(IntersectRect(box, clip));
        return;
    }
    if (IsThin(*Pen)) {
        TRect inner =
            IntersectRect(TRect(box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1), clip);
        FillBox(s, inner, Pen->Mode, bc, Brush->Style);
        const int l = box.Left, t = box.Top, rr = box.Right - 1, bb = box.Bottom - 1;
        auto line = [&](TPoint a, TPoint b, int64_t phase) {
            return DrawThinLine(s, a, b, clip, Pen->Mode, pc, Pen->Style, phase);
        };
        // A box one pixel high or wide takes a single line up to the exclusive edge. Four sides
        // would run over the same pixels there and back.
        if (int64_t(box.Bottom) - box.Top == 1) {
            line(TPoint(l, t), TPoint(box.Right, t), 0);
        } else if (int64_t(box.Right) - box.Left == 1) {
            line(TPoint(l, t), TPoint(l, box.Bottom), 0);
        } else {
            // Each side leaves out its end, which the next side paints as its start, so every
            // corner is drawn once: a box of 10 by 10 takes four times 9 steps, its 36 border
            // pixels.
            int64_t phase = line(TPoint(l, t), TPoint(rr, t), 0);
            phase += line(TPoint(rr, t), TPoint(rr, bb), phase % 24);
            phase += line(TPoint(rr, bb), TPoint(l, bb), phase % 24);
            line(TPoint(l, bb), TPoint(l, t), phase % 24);
        }
        Touch(IntersectRect(box, clip));
        return;
    }
    int w = PenWidth(*Pen);
    TMask mask(IntersectRect(Inflate(box, w / 2 + 2), clip));
    if (mask.Empty()) return;
    TRect path = box;
    if (Pen->Style == psInsideFrame) {
        // Moves the path inwards so that the pen stays within the box: with a width of 5, edges 0
        // and 20 become 2 and 18; with 4 they become 2 and 19.
        TRect in(box.Left + w / 2, box.Top + w / 2, box.Right - (w - 1) / 2,
                 box.Bottom - (w - 1) / 2);
        // A pen too wide for the box would leave nothing, so the path then stays on the box
        // itself.
        if (!in.IsEmpty()) path = in;
    }
    if (Brush->Style != bsClear) mask.FillRect(box, mkBrush);
    QPainterPath outline;
    outline.addRect(CentreBox(ClampRect(path)));
    // Mitred joints give a rectangle square corners; the other shapes here use round ones.
    mask.Stroke(outline, WidePen(w, Qt::MiterJoin), mkPen);
    ApplyMask(s, mask, Pen->Mode, pc, bc, Brush->Style);
    Touch(mask.Area());
}

void TRasterCanvas::DoFillRect(const TRect& r) {
    if (!Ready()) return;
    TRect box = IntersectRect(DeviceBox(r), DeviceClip());
    // Copies the brush whatever the pen's mode is, and draws no outline.
    FillBox(SurfaceOf(*FImage), box, pmCopy, ToRgb(Brush->Color), Brush->Style);
    Touch(box);
}

void TRasterCanvas::DoFrameRect(const TRect& r) {
    if (!Ready()) return;
    TRect b = DeviceBox(r);
    if (b.IsEmpty()) return;
    TRect clip = DeviceClip();
    TSurface s = SurfaceOf(*FImage);
    uint32_t bc = ToRgb(Brush->Color);
    auto strip = [&](const TRect& part) {
        FillBox(s, IntersectRect(part, clip), pmCopy, bc, Brush->Style);
    };
    // The frame is drawn with the brush, one pixel wide. Top and bottom take the full width and
    // the sides only the rows between them, so no corner is painted twice.
    strip(TRect(b.Left, b.Top, b.Right, b.Top + 1));
    if (int64_t(b.Bottom) - b.Top > 1) strip(TRect(b.Left, b.Bottom - 1, b.Right, b.Bottom));
    strip(TRect(b.Left, b.Top + 1, b.Left + 1, b.Bottom - 1));
    if (int64_t(b.Right) - b.Left > 1) strip(TRect(b.Right - 1, b.Top + 1, b.Right, b.Bottom - 1));
    Touch(IntersectRect(b, clip));
}

void TRasterCanvas::DoRoundRect(const TRect& r, int cornerWidth, int cornerHeight) {
    // Corners of at most two pixels are treated as square. The size counts without its sign, and
    // the 64-bit cast keeps the smallest int from overflowing in abs.
    if (std::abs(int64_t(cornerWidth)) <= 2 || std::abs(int64_t(cornerHeight)) <= 2) {
        DoRectangle(r);
        return;
    }
    DrawCurve(TShape::RoundRect, r, cornerWidth, cornerHeight, TPoint(), TPoint());
}

void TRasterCanvas::DoEllipse(const TRect& r) {
    DrawCurve(TShape::Ellipse, r, 0, 0, TPoint(), TPoint());
}

void TRasterCanvas::DoArc(TArcKind kind, const TRect& r, TPoint start, TPoint end) {
    TShape shape = kind == TArcKind::Arc   ? TShape::Arc
                   : kind == TArcKind::Pie ? TShape::Pie
                                           : TShape::Chord;
    DrawCurve(shape, r, 0, 0, start, end);
}

// The common path of all curved shapes: it builds one mask, by ThinCurve for a one-pixel pen or by
// Qt paths for the rest, and applies it once. The corner sizes matter only to RoundRect, start and
// end only to the arc kinds.
void TRasterCanvas::DrawCurve(TShape shape, const TRect& r, int cornerWidth, int cornerHeight,
                              TPoint start, TPoint end) {
    if (!Ready()) return;
    TRect box = ClampRect(NormalizeRect(DeviceBox(r)));
    if (box.IsEmpty()) return;
    bool thin = IsThin(*Pen), penOn = PenVisible(*Pen);
    // An arc is an open line and has no inside, so the brush is ignored for it.
    bool filled = shape != TShape::Arc && Brush->Style != bsClear;
    if (!penOn && !filled) return;
    int w = PenWidth(*Pen);
    // One-pixel outlines stay inside the box; wide pens are centred on it.
    TMask mask(IntersectRect(thin ? box : Inflate(box, w / 2 + 2), DeviceClip()));
    if (mask.Empty()) return;

    TPoint a = ToDevice(start), b = ToDevice(end);
    if (thin) {
        TCurve curve = shape == TShape::Ellipse     ? TCurve::Ellipse
                       : shape == TShape::RoundRect ? TCurve::RoundRect
                       : shape == TShape::Arc       ? TCurve::Arc
                       : shape == TShape::Pie       ? TCurve::Pie
                                                    : TCurve::Chord;
        // Outline and fill are both made here, so an invisible pen is passed on as penOn rather
        // than skipped.
        ThinCurve(mask, curve, box, cornerWidth, cornerHeight, a, b, penOn, Pen->Style, filled);
    } else {
        TRect pathBox = box;
        if (Pen->Style == psInsideFrame) {
            TRect in(box.Left + w / 2, box.Top + w / 2, box.Right - (w - 1) / 2,
                     box.Bottom - (w - 1) / 2);
            if (!in.IsEmpty()) pathBox = in;
        }
        QPainterPath path;
        switch (shape) {
        case TShape::Ellipse:
            path = EllipsePath(pathBox);
            break;
        case TShape::RoundRect:
            path = RoundRectPath(pathBox, cornerWidth, cornerHeight);
            break;
        case TShape::Arc:
            path = ArcPath(TArcKind::Arc, pathBox, a, b);
            break;
        case TShape::Pie:
            path = ArcPath(TArcKind::Pie, pathBox, a, b);
            break;
        case TShape::Chord:
            path = ArcPath(TArcKind::Chord, pathBox, a, b);
            break;
        }
        // Fill and outline follow the same path, so with psInsideFrame the fill shrinks along with
        // it, unlike in DoRectangle, where it keeps the full box.
        if (filled) mask.Fill(path, mkBrush);
        if (penOn) mask.Stroke(path, WidePen(w, Qt::RoundJoin), mkPen);
    }
    ApplyMask(SurfaceOf(*FImage), mask, Pen->Mode, ToRgb(Pen->Color), ToRgb(Brush->Color),
              Brush->Style);
    Touch(mask.Area());
}

// --------------------------------------------------------------------- text

TSize TRasterCanvas::DoTextExtent(const std::string& text) {
    return FFonts->Extent(*Font, ToQString(text));
}

// Serves both text calls. With a box, the text is cut to it and the background covers all of it;
// without one, the background is as large as the measured text.
void TRasterCanvas::DrawText(const TRect* box, int x, int y, const std::string& text) {
    QString qs = ToQString(text);
    const QFont& qf = FFonts->Font(*Font);
    const QFontMetrics& fm = FFonts->Metrics(*Font);
    if (!Ready()) return;
    const int64_t width = box ? 0 : FFonts->Extent(*Font, qs).cx;
    TPoint p = ToDevice(TPoint(x, y));
    TRect clip = DeviceClip();
    TRect fill;
    if (box) {
        clip = IntersectRect(clip, DeviceBox(*box));
        fill = clip;
    } else {
        fill =
            IntersectRect(BoxOf(p.X, p.Y, int64_t(p.X) + width, int64_t(p.Y) + fm.height()), clip);
    }
    if (clip.IsEmpty()) return;
    // Any other brush style leaves the old pixels behind the letters.
    if (Brush->Style == bsSolid)
        FillBox(SurfaceOf(*FImage), fill, pmCopy, ToRgb(Brush->Color), bsSolid);
    if (!qs.isEmpty()) {
        QPainter painter(FImage);
        painter.setClipRect(QRect(clip.Left, clip.Top, clip.Width(), clip.Height()));
        painter.setFont(qf);
        painter.setPen(QColor(QRgb(ToRgb(Font->Color()))));
        // Qt places text by its baseline while y is the top of the line, so the ascent is added:
        // top 20 with an ascent of 12 puts the baseline at 32.
        painter.drawText(QPointF(p.X, double(p.Y) + fm.ascent()), qs);
    }
    // Glyphs may reach past their measured width, as slanted ones do, so the changed area gets one
    // line height more on the right.
    Touch(box ? clip
              : IntersectRect(
                    BoxOf(p.X, p.Y, int64_t(p.X) + width + fm.height(), int64_t(p.Y) + fm.height()),
                    clip));
}

void TRasterCanvas::DoTextOut(int x, int y, const std::string& text) {
    DrawText(nullptr, x, y, text);
}

void TRasterCanvas::DoTextRect(const TRect& r, int x, int y, const std::string& text) {
    DrawText(&r, x, y, text);
}

// ------------------------------------------------------------------- pixels

TColor TRasterCanvas::DoGetPixel(int x, int y) {
    if (!Ready()) return -1;
    TPoint p = ToDevice(TPoint(x, y));
    // Points outside the clip give -1 as well, even where the image has a pixel.
    if (!DeviceClip().Contains(p)) return -1;
    return FromRgb(SurfaceOf(*FImage).At(p.X, p.Y));
}

void TRasterCanvas::DoSetPixel(int x, int y, TColor color) {
    if (!Ready()) return;
    TPoint p = ToDevice(TPoint(x, y));
    if (!DeviceClip().Contains(p)) return;
    // The colour comes without alpha; the Opaque bits keep the pixel solid in formats that have an
    // alpha channel.
    SurfaceOf(*FImage).At(p.X, p.Y) = ToRgb(color) | Opaque;
    Touch(TRect(p.X, p.Y, p.X + 1, p.Y + 1));
}

void TRasterCanvas::DoCopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) {
    if (!Ready()) return;
    const QImage* src = source->SourceImage();
    if (!src || src->isNull()) return;
    TRect sb = source->ToDevice(sourceRect);
    QImage copy;
    // Equal constBits means two QImage objects that share one block of pixels. An image of another
    // depth takes the same way, since the copy is turned into 32 bits.
    if (src == FImage || src->constBits() == FImage->constBits() || src->depth() != 32) {
        // Overlapping copies within one image read from a snapshot.
        TRect n = IntersectRect(NormalizeRect(sb), TRect(0, 0, src->width(), src->height()));
        if (n.IsEmpty()) return;
        copy =
            src->copy(n.Left, n.Top, n.Width(), n.Height()).convertToFormat(QImage::Format_RGB32);
        // Made relative to the snapshot, but neither normalized nor cut, so a reversed source
        // keeps its direction. In an image 20 wide, columns 10 to 30 are copied from 10 and become
        // 0 to 20, of which the copy holds the first ten.
        sb = TRect(sb.Left - n.Left, sb.Top - n.Top, sb.Right - n.Left, sb.Bottom - n.Top);
        src = &copy;
    }
    TRect db = DeviceBox(dest);
    TRect clip = DeviceClip();
    Blit(SurfaceOf(*FImage), clip, db, *src, sb, CopyMode);
    // A reversed target has its edges swapped, so it is put in order before the changed area is
    // cut from it.
    Touch(IntersectRect(NormalizeRect(db), clip));
}

void TRasterCanvas::DoStretchDraw(const TRect& dest, const TBitmap& bitmap) {
    if (!Ready()) return;
    QImage img = bitmap.Image(); // shares the pixels; a snapshot if they are ours
    if (img.depth() != 32) img = img.convertToFormat(QImage::Format_RGB32);
    TRect db = DeviceBox(dest);
    TRect clip = DeviceClip();
    // SurfaceOf gives the canvas its own pixels if img shares them, so img goes on showing the old
    // picture while the new one is written.
    Blit(SurfaceOf(*FImage), clip, db, img, TRect(0, 0, img.width(), img.height()), CopyMode);
    Touch(IntersectRect(NormalizeRect(db), clip));
}

} // namespace kardeno
