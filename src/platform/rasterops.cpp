// Pixel operations of the raster canvas.
#include "platform/rasterops.h"

#include "platform/canvasgeometry.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <vector>

namespace kardeno::raster {

uint32_t Rop3(TCopyMode mode, uint32_t s, uint32_t d) {
    uint32_t r;
    switch (mode) {
    case cmBlackness:
        r = 0;
        break;
    case cmDstInvert:
        r = ~d;
        break;
    case cmMergePaint:
        r = ~s | d;
        break;
    case cmNotSrcCopy:
        r = ~s;
        break;
    case cmNotSrcErase:
        r = ~(s | d);
        break;
    case cmSrcAnd:
        r = s & d;
        break;
    case cmSrcErase:
        r = s & ~d;
        break;
    case cmSrcInvert:
        r = s ^ d;
        break;
    case cmSrcPaint:
        r = s | d;
        break;
    case cmWhiteness:
        r = 0xFFFFFF;
        break;
    default:
        r = s;
        break;
    }
    return (r & 0xFFFFFFu) | Opaque;
}

TMask::TMask(const TRect& area) : FArea(area.IsEmpty() ? TRect() : area) {
    if (FArea.IsEmpty()) return;
    FImage = QImage(FArea.Width(), FArea.Height(), QImage::Format_Grayscale8);
    if (FImage.isNull()) {
        FArea = TRect();
        return;
    }
    FImage.fill(0);
}

void TMask::Fill(const QPainterPath& path, uint8_t v) {
    if (Empty()) return;
    QPainter p(&FImage);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.translate(-FArea.Left, -FArea.Top);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(v, v, v));
    p.drawPath(path);
}

void TMask::Stroke(const QPainterPath& path, QPen pen, uint8_t v) {
    if (Empty()) return;
    QPainter p(&FImage);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.translate(-FArea.Left, -FArea.Top);
    pen.setColor(QColor(v, v, v));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void TMask::FillRect(const TRect& r, uint8_t v) {
    TRect c = IntersectRect(r, FArea);
    for (int y = c.Top; y < c.Bottom; ++y)
        for (int x = c.Left; x < c.Right; ++x)
            Set(x, y, v);
}

void ApplyMask(const TSurface& s, const TMask& mask, TPenMode mode, uint32_t pen, uint32_t brush,
               TBrushStyle brushStyle) {
    const TRect& a = mask.Area();
    bool hatched = brushStyle != bsSolid;
    for (int y = a.Top; y < a.Bottom; ++y) {
        uint32_t* row = &s.At(0, y);
        const uint8_t* values = mask.Row(y);
        for (int x = a.Left; x < a.Right; ++x) {
            uint8_t v = values[x - a.Left];
            if (v == mkPen)
                row[x] = Rop2(mode, row[x], pen);
            else if (v == mkBrush && (!hatched || geometry::HatchHit(brushStyle, x, y)))
                row[x] = Rop2(mode, row[x], brush);
        }
    }
}

void FillBox(const TSurface& s, const TRect& r, TPenMode mode, uint32_t c, TBrushStyle brushStyle) {
    if (r.IsEmpty() || brushStyle == bsClear) return;
    bool hatched = brushStyle != bsSolid;
    if (!hatched && mode == pmCopy) {
        // Every row the same, whatever was there: the first one filled, the
        // others copied from it.
        uint32_t* first = &s.At(r.Left, r.Top);
        const size_t width = static_cast<size_t>(r.Right - r.Left);
        std::fill_n(first, width, c | Opaque);
        for (int y = r.Top + 1; y < r.Bottom; ++y)
            std::memcpy(&s.At(r.Left, y), first, width * sizeof(uint32_t));
        return;
    }
    WithOp(mode, c, [&](auto op) {
        for (int y = r.Top; y < r.Bottom; ++y) {
            uint32_t* row = &s.At(0, y);
            if (hatched) {
                for (int x = r.Left; x < r.Right; ++x)
                    if (geometry::HatchHit(brushStyle, x, y)) op(row[x]);
            } else {
                for (int x = r.Left; x < r.Right; ++x)
                    op(row[x]);
            }
        }
    });
}

namespace {
// Nearest-neighbour map from destination offsets [j0, j1) of a span of dn
// pixels to source indices of a span of sn pixels from s0; -1 where the
// source index falls outside [0, limit).
std::vector<int> SourceMap(int64_t j0, int64_t j1, int64_t dn, int64_t s0, int64_t sn, bool flip,
                           int limit) {
    std::vector<int> m(static_cast<size_t>(j1 - j0));
    for (int64_t j = j0; j < j1; ++j) {
        int64_t k = static_cast<int64_t>(((__int128(2) * j + 1) * sn) / (__int128(2) * dn));
        if (flip) k = sn - 1 - k;
        int64_t v = s0 + k;
        m[static_cast<size_t>(j - j0)] = v >= 0 && v < limit ? static_cast<int>(v) : -1;
    }
    return m;
}
} // namespace

void Blit(const TSurface& dst, const TRect& clip, const TRect& dstBox, const QImage& src,
          const TRect& srcBox, TCopyMode mode) {
    TRect d = NormalizeRect(dstBox), sr = NormalizeRect(srcBox);
    if (d.IsEmpty() || sr.IsEmpty() || src.isNull() || src.depth() != 32) return;
    TRect vis = IntersectRect(d, clip);
    if (vis.IsEmpty()) return;
    bool flipX = (dstBox.Right < dstBox.Left) != (srcBox.Right < srcBox.Left);
    bool flipY = (dstBox.Bottom < dstBox.Top) != (srcBox.Bottom < srcBox.Top);
    std::vector<int> xs = SourceMap(int64_t(vis.Left) - d.Left, int64_t(vis.Right) - d.Left,
                                    int64_t(d.Right) - d.Left, sr.Left, int64_t(sr.Right) - sr.Left,
                                    flipX, src.width());
    std::vector<int> ys =
        SourceMap(int64_t(vis.Top) - d.Top, int64_t(vis.Bottom) - d.Top, int64_t(d.Bottom) - d.Top,
                  sr.Top, int64_t(sr.Bottom) - sr.Top, flipY, src.height());
    for (int y = vis.Top; y < vis.Bottom; ++y) {
        int sy = ys[static_cast<size_t>(y - vis.Top)];
        if (sy < 0) continue;
        const uint32_t* srow = reinterpret_cast<const uint32_t*>(src.constScanLine(sy));
        uint32_t* drow = &dst.At(0, y);
        for (int x = vis.Left; x < vis.Right; ++x) {
            int sx = xs[static_cast<size_t>(x - vis.Left)];
            if (sx < 0) continue;
            drow[x] = mode == cmSrcCopy ? (srow[sx] | Opaque) : Rop3(mode, srow[sx], drow[x]);
        }
    }
}

} // namespace kardeno::raster
