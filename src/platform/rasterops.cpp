// Pixel operations of the raster canvas.
#include "platform/rasterops.h"

#include "platform/canvasgeometry.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace kardeno::raster {

// Turns shapes and images into pixels of a 32-bit surface. A shape is first gathered in a TMask,
// one byte per pixel, and ApplyMask then puts each marked pixel through the pen mode once; FillBox
// does plain boxes without a mask, and Blit copies images through a copy mode. Mask buffers are
// recycled per thread: constructors take one, the destructor and move assignment give it back.
// ApplyMask and FillBox do not clip, so their areas must already lie within the surface, while
// Blit clips for itself.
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
    // cmSrcCopy lands here, as does a mode without a case of its own.
    default:
        r = s;
        break;
    }
    // Inverting also flips the top byte, so it is cut off and set again: ~0xFF102030 is 0x00EFDFCF
    // and is returned as 0xFFEFDFCF.
    return (r & 0xFFFFFFu) | Opaque;
}

namespace {
// Buffers given back by masks of this thread, for the next masks to take.
// Large ones are not kept, so that a single huge shape does not hold its
// memory for good.
class TMaskBuffers {
public:
    ~TMaskBuffers() { Alive = false; }
    std::vector<uint8_t> Take() {
        // The buffer comes back with its old contents, so the caller must overwrite it; with no
        // spare, an empty vector makes the caller allocate.
        if (FSpare.empty()) return {};
        std::vector<uint8_t> b = std::move(FSpare.back());
        FSpare.pop_back();
        return b;
    }
    void Give(std::vector<uint8_t>&& b) {
        // Capacity counts, not size, as that is the memory held: at most 8 buffers of up to 8 MiB
        // each per thread. A refused buffer is not moved from and stays with the caller.
        if (b.capacity() == 0 || b.capacity() > kLargest || FSpare.size() >= kKept) return;
        FSpare.push_back(std::move(b));
    }
    // False once the thread's buffers are gone (a mask ended at thread exit
    // after them then frees its own).
    static inline thread_local bool Alive = true;

private:
    static constexpr size_t kKept = 8;
    static constexpr size_t kLargest = size_t(8) << 20;
    std::vector<std::vector<uint8_t>> FSpare;
};

TMaskBuffers* MaskBuffers() {
    // Must come before the thread_local below, which may not be touched once destroyed. Callers
    // have to cope with nullptr.
    if (!TMaskBuffers::Alive) return nullptr;
    thread_local TMaskBuffers buffers;
    return &buffers;
}
} // namespace

TMask::TMask(const TRect& area) : FArea(area.IsEmpty() ? TRect() : area) {
    if (FArea.IsEmpty()) return;
    // Rows of whole 32-bit words, as QImage lays out its own.
    FStride = (int64_t(FArea.Width()) + 3) & ~int64_t(3);
    // Includes the padding at the row ends: a width of 5 gives a stride of 8.
    const size_t bytes = static_cast<size_t>(FStride) * static_cast<size_t>(FArea.Height());
    if (TMaskBuffers* spare = MaskBuffers()) FBits = spare->Take();
    try {
        FBits.assign(bytes, 0); // every value cleared: nothing of the last shape stays
    } catch (const std::bad_alloc&) {
        // Without memory the mask turns into an empty one, so later fills, strokes and ApplyMask
        // do nothing.
        FBits = {};
        FArea = TRect();
        FStride = 0;
    }
}

TMask::~TMask() {
    GiveBack();
}

void TMask::GiveBack() {
    if (TMaskBuffers* spare = MaskBuffers()) spare->Give(std::move(FBits));
    FBits = {};
}

TMask::TMask(const TMask& other) : FArea(other.FArea), FStride(other.FStride) {
    if (TMaskBuffers* spare = MaskBuffers()) FBits = spare->Take();
    FBits.assign(other.FBits.begin(), other.FBits.end());
}

TMask& TMask::operator=(const TMask& other) {
    // Needed because vector::assign must not read from its own elements.
    if (this == &other) return *this;
    FArea = other.FArea;
    FStride = other.FStride;
    FBits.assign(other.FBits.begin(), other.FBits.end());
    return *this;
}

TMask::TMask(TMask&& other) noexcept
    : FArea(std::exchange(other.FArea, TRect())), FStride(std::exchange(other.FStride, 0)),
      FBits(std::move(other.FBits)) {
    other.FBits = {};
}

TMask& TMask::operator=(TMask&& other) noexcept {
    if (this == &other) return *this;
    // Hands the old buffer to the spares first; the move below would otherwise drop it.
    GiveBack();
    FArea = std::exchange(other.FArea, TRect());
    FStride = std::exchange(other.FStride, 0);
    FBits = std::move(other.FBits);
    other.FBits = {};
    return *this;
}

// The image does not own the bytes, so it must not outlive FBits or a change of its size.
QImage TMask::View() {
    return QImage(FBits.data(), FArea.Width(), FArea.Height(), static_cast<qsizetype>(FStride),
                  QImage::Format_Grayscale8);
}

void TMask::Fill(const QPainterPath& path, uint8_t v) {
    if (Empty()) return;
    QImage image = View();
    QPainter p(&image);
    // Mask values are labels, not shades: a half-covered edge of mkPen (2) over 0 could blend to
    // 1, which means mkBrush.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.translate(-FArea.Left, -FArea.Top);
    p.setPen(Qt::NoPen);
    // Equal red, green and blue make the stored grey exactly v.
    p.setBrush(QColor(v, v, v));
    p.drawPath(path);
}

void TMask::Stroke(const QPainterPath& path, QPen pen, uint8_t v) {
    if (Empty()) return;
    QImage image = View();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.translate(-FArea.Left, -FArea.Top);
    pen.setColor(QColor(v, v, v));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void TMask::FillRect(const TRect& r, uint8_t v) {
    // The memset below checks nothing, so the rectangle is cut to the mask's area here.
    TRect c = IntersectRect(r, FArea);
    if (c.IsEmpty()) return;
    for (int y = c.Top; y < c.Bottom; ++y)
        std::memset(RowAt(y) + (c.Left - FArea.Left), v, static_cast<size_t>(c.Width()));
}

void ApplyMask(const TSurface& s, const TMask& mask, TPenMode mode, uint32_t pen, uint32_t brush,
               TBrushStyle brushStyle) {
    ApplyMask(s, mask, mode, pen, brush, brushStyle, TPoint(mask.Area().Left, mask.Area().Top));
}

void ApplyMask(const TSurface& s, const TMask& mask, TPenMode mode, uint32_t pen, uint32_t brush,
               TBrushStyle brushStyle, TPoint at) {
    const TRect& m = mask.Area();
    const TRect a(at.X, at.Y, at.X + m.Width(), at.Y + m.Height());
    bool hatched = brushStyle != bsSolid;
    for (int y = a.Top; y < a.Bottom; ++y) {
        uint32_t* row = &s.At(0, y);
        // Rows are matched by their distance from the top: with m.Top 40 and at.Y 100, surface row
        // 103 reads mask row 43.
        const uint8_t* values = mask.Row(m.Top + (y - a.Top));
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
    // The mode is chosen once, outside the loops; for pmNop the body is not called at all.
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
        // Samples at the middle of the destination pixel, floor((j + 0.5) * sn / dn): 2 pixels
        // stretched to 4 give 0, 0, 1, 1, and 4 shrunk to 2 give 1, 3. Division truncates, which
        // equals floor only because j is not negative here; 128 bits keep the product from
        // overflowing.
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
    // Pixels are read below as whole uint32_t values, hence the depth check.
    if (d.IsEmpty() || sr.IsEmpty() || src.isNull() || src.depth() != 32) return;
    TRect vis = IntersectRect(d, clip);
    if (vis.IsEmpty()) return;
    // Normalising has lost the direction, so it is read from the boxes as passed. Two reversed
    // boxes cancel out; only one reversed mirrors the copy.
    bool flipX = (dstBox.Right < dstBox.Left) != (srcBox.Right < srcBox.Left);
    bool flipY = (dstBox.Bottom < dstBox.Top) != (srcBox.Bottom < srcBox.Top);
    // Offsets count from the whole box, not its visible part, so clipping does not shift the
    // picture: with d.Left -10 and vis.Left 0 the map starts at offset 10.
    std::vector<int> xs = SourceMap(int64_t(vis.Left) - d.Left, int64_t(vis.Right) - d.Left,
                                    int64_t(d.Right) - d.Left, sr.Left, int64_t(sr.Right) - sr.Left,
                                    flipX, src.width());
    std::vector<int> ys =
        SourceMap(int64_t(vis.Top) - d.Top, int64_t(vis.Bottom) - d.Top, int64_t(d.Bottom) - d.Top,
                  sr.Top, int64_t(sr.Bottom) - sr.Top, flipY, src.height());
    for (int y = vis.Top; y < vis.Bottom; ++y) {
        int sy = ys[static_cast<size_t>(y - vis.Top)];
        // Rows and columns beyond the source leave the destination unchanged.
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
