// Pixel operations of the raster canvas: raster operations, the clipped
// integer line walker, coverage masks and the blitter. Internal to
// src/platform/.
#pragma once

#include "platform/graphics.h"

#include <QImage>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kardeno::raster {

// A 32-bit surface (RGB32: 0xFFRRGGBB per pixel).
struct TSurface {
    uint32_t* Bits = nullptr;
    int64_t Stride = 0; // in pixels
    int Width = 0;
    int Height = 0;
    uint32_t& At(int64_t x, int64_t y) const { return Bits[y * Stride + x]; }
};

constexpr uint32_t Opaque = 0xFF000000u;

// The binary raster operation of a pen mode on the colour bits.
inline uint32_t Rop2(TPenMode mode, uint32_t d, uint32_t p) {
    uint32_t r;
    switch (mode) {
    case pmBlack:
        r = 0;
        break;
    case pmWhite:
        r = 0xFFFFFF;
        break;
    case pmNop:
        r = d;
        break;
    case pmNot:
        r = ~d;
        break;
    case pmCopy:
        r = p;
        break;
    case pmNotCopy:
        r = ~p;
        break;
    case pmMergePenNot:
        r = p | ~d;
        break;
    case pmMaskPenNot:
        r = p & ~d;
        break;
    case pmMergeNotPen:
        r = ~p | d;
        break;
    case pmMaskNotPen:
        r = ~p & d;
        break;
    case pmMerge:
        r = p | d;
        break;
    case pmNotMerge:
        r = ~(p | d);
        break;
    case pmMask:
        r = p & d;
        break;
    case pmNotMask:
        r = ~(p & d);
        break;
    case pmXor:
        r = p ^ d;
        break;
    case pmNotXor:
        r = ~(p ^ d);
        break;
    default:
        r = p;
        break;
    }
    return (r & 0xFFFFFFu) | Opaque;
}

// The raster operation of a copy mode, source s on destination d.
uint32_t Rop3(TCopyMode mode, uint32_t s, uint32_t d);

// Calls body(op) with op(uint32_t& pixel) applying the pen mode with colour p
// (0x00RRGGBB); the common modes get their own tight code.
template <class Body> void WithOp(TPenMode mode, uint32_t p, Body&& body) {
    switch (mode) {
    case pmCopy:
        body([p](uint32_t& d) { d = p | Opaque; });
        break;
    case pmXor:
        body([p](uint32_t& d) { d = (d ^ p) | Opaque; });
        break;
    case pmNot:
        body([](uint32_t& d) { d = ~d | Opaque; });
        break;
    case pmNop:
        break;
    default:
        body([mode, p](uint32_t& d) { d = Rop2(mode, d, p); });
        break;
    }
}

namespace detail {
inline __int128 CeilDiv(__int128 num, __int128 den) { // den > 0
    return num >= 0 ? (num + den - 1) / den : -((-num) / den);
}
} // namespace detail

// Walks the line from a to b, leaving out b, and calls plot(x, y, step) for
// each of its pixels inside clip (step counts from 0 at a, also over the
// pixels clipped away). The minor coordinate at step i is the major slope
// rounded to nearest, ties away from a. Returns the number of steps,
// max(|dx|, |dy|), so that a dash pattern can continue after the line.
template <class Plot> int64_t WalkLine(TPoint a, TPoint b, const TRect& clip, Plot&& plot) {
    int64_t dx = int64_t(b.X) - a.X, dy = int64_t(b.Y) - a.Y;
    int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    int64_t n = std::max(adx, ady);
    if (n == 0 || clip.IsEmpty()) return n;
    const bool xMajor = adx >= ady;
    const int64_t M0 = xMajor ? a.X : a.Y, m0 = xMajor ? a.Y : a.X;
    const int64_t dMaj = xMajor ? dx : dy, dMin = xMajor ? dy : dx;
    const int64_t sM = dMaj > 0 ? 1 : -1;
    const int64_t sm = dMin > 0 ? 1 : (dMin < 0 ? -1 : 0);
    const int64_t aMaj = xMajor ? adx : ady, aMin = xMajor ? ady : adx;
    const int64_t majLo = xMajor ? clip.Left : clip.Top, majHi = xMajor ? clip.Right : clip.Bottom;
    const int64_t minLo = xMajor ? clip.Top : clip.Left, minHi = xMajor ? clip.Bottom : clip.Right;

    __int128 lo = 0, hi = n; // steps [lo, hi)
    if (sM > 0) {
        lo = std::max<__int128>(lo, majLo - M0);
        hi = std::min<__int128>(hi, majHi - M0);
    } else {
        lo = std::max<__int128>(lo, M0 - majHi + 1);
        hi = std::min<__int128>(hi, M0 - majLo + 1);
    }
    if (sm == 0) {
        if (m0 < minLo || m0 >= minHi) return n;
    } else {
        // q(i) = floor((2 i aMin + aMaj) / (2 aMaj)) must lie in [qLo, qHi].
        int64_t qLo = sm > 0 ? minLo - m0 : m0 - (minHi - 1);
        int64_t qHi = sm > 0 ? minHi - 1 - m0 : m0 - minLo;
        auto firstStep = [&](int64_t q) { // smallest i with q(i) >= q
            return detail::CeilDiv(__int128(2) * aMaj * q - aMaj, __int128(2) * aMin);
        };
        lo = std::max(lo, firstStep(qLo));
        hi = std::min(hi, firstStep(qHi + 1));
    }
    if (lo >= hi) return n;

    const int64_t first = static_cast<int64_t>(lo), last = static_cast<int64_t>(hi);
    if (sm == 0) { // along an axis: the minor coordinate stays
        int64_t M = M0 + sM * first;
        if (xMajor) {
            for (int64_t i = first; i < last; ++i, M += sM)
                plot(M, m0, i);
        } else {
            for (int64_t i = first; i < last; ++i, M += sM)
                plot(m0, M, i);
        }
        return n;
    }
    const int64_t twoMaj = 2 * aMaj, twoMin = 2 * aMin;
    __int128 num = __int128(2) * lo * aMin + aMaj;
    int64_t e = static_cast<int64_t>(num % twoMaj);
    int64_t M = M0 + sM * static_cast<int64_t>(lo);
    int64_t m = m0 + sm * static_cast<int64_t>(num / twoMaj);
    if (xMajor) {
        for (int64_t i = first; i < last; ++i) {
            plot(M, m, i);
            M += sM;
            e += twoMin;
            if (e >= twoMaj) e -= twoMaj, m += sm;
        }
    } else {
        for (int64_t i = first; i < last; ++i) {
            plot(m, M, i);
            M += sM;
            e += twoMin;
            if (e >= twoMaj) e -= twoMaj, m += sm;
        }
    }
    return n;
}

// Mask values: what a pixel of a shape gets.
enum : uint8_t { mkNone = 0, mkBrush = 1, mkPen = 2, mkPenOff = 3 };

// The coverage of one shape over a device area: each pixel is drawn once,
// with the pen, with the brush, or not at all (the off part of a dash).
// The values live in a plain byte buffer (rows of Stride() bytes); a mask
// takes a buffer that an earlier mask of the same thread gave back and
// clears it, so that drawing shape after shape allocates nothing new.
class TMask {
public:
    explicit TMask(const TRect& area);
    ~TMask();
    TMask(const TMask& other);
    TMask& operator=(const TMask& other);
    TMask(TMask&& other) noexcept;
    TMask& operator=(TMask&& other) noexcept;

    const TRect& Area() const { return FArea; }
    bool Empty() const { return FArea.IsEmpty(); }
    int64_t Stride() const { return FStride; }
    uint8_t Get(int64_t x, int64_t y) const { return Row(y)[x - FArea.Left]; }
    // The values of row y from Area().Left on.
    const uint8_t* Row(int64_t y) const { return FBits.data() + (y - FArea.Top) * FStride; }
    void Set(int64_t x, int64_t y, uint8_t v) { RowAt(y)[x - FArea.Left] = v; }
    // An outline pixel: on wins over off, both over the brush.
    void SetOutline(int64_t x, int64_t y, bool on) {
        uint8_t& p = RowAt(y)[x - FArea.Left];
        if (on)
            p = mkPen;
        else if (p != mkPen)
            p = mkPenOff;
    }
    // Unantialiased QPainter coverage in value v (device coordinates).
    void Fill(const QPainterPath& path, uint8_t v);
    void Stroke(const QPainterPath& path, QPen pen, uint8_t v);
    void FillRect(const TRect& r, uint8_t v);

private:
    uint8_t* RowAt(int64_t y) { return FBits.data() + (y - FArea.Top) * FStride; }
    // The buffer as an 8-bit image for QPainter (sharing its bytes).
    QImage View();
    void GiveBack();

    TRect FArea;
    int64_t FStride = 0;
    std::vector<uint8_t> FBits;
};

// One-pixel curved shapes in a normalised device box, drawn into a mask with
// the program's own integer geometry: the outline (dashed by style, when
// outline is set) and, when fill is set, the inside. The shapes are symmetric
// and touch all four sides of their box. Arc, Pie and Chord take the
// ellipse's part counter-clockwise from the radial through start to the
// radial through end (device points).
enum class TCurve { Ellipse, RoundRect, Arc, Pie, Chord };
void ThinCurve(TMask& mask, TCurve shape, const TRect& box, int cornerWidth, int cornerHeight,
               TPoint start, TPoint end, bool outline, TPenStyle style, bool fill);

// Applies a mask: pen pixels get the pen, brush pixels the brush (where its
// hatch covers them), both through the pen mode.
void ApplyMask(const TSurface& s, const TMask& mask, TPenMode mode, uint32_t pen, uint32_t brush,
               TBrushStyle brushStyle);
// The same with the mask's values placed at another place of its size, its
// top left at at (the place lies within the surface).
void ApplyMask(const TSurface& s, const TMask& mask, TPenMode mode, uint32_t pen, uint32_t brush,
               TBrushStyle brushStyle, TPoint at);
// Fills r (device, already clipped) with colour c through the pen mode,
// honouring the hatch of brushStyle (nothing for bsClear).
void FillBox(const TSurface& s, const TRect& r, TPenMode mode, uint32_t c, TBrushStyle brushStyle);
// Copies src (any 32-bit QImage) box srcBox to the device box dstBox through
// the copy mode, nearest neighbour; either box may be mirrored. Only pixels
// inside clip and inside the source image are touched.
void Blit(const TSurface& dst, const TRect& clip, const TRect& dstBox, const QImage& src,
          const TRect& srcBox, TCopyMode mode);

} // namespace kardeno::raster
