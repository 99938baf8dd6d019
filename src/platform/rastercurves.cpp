// One-pixel ellipses, rounded rectangles, arcs, pies and chords.
//
// Geometry in doubled coordinates: pixel x sits at 2x, so the centre of a box
// (l, t, r, b) is (l + r - 1, t + b - 1) and the ellipse through its outer
// pixel centres has the radii RX = W - 1, RY = H - 1. The outline is made
// row by row, mirrored about both axes: on each row it covers the columns
// whose curve point rounds to that row (column sampling, right for the flat
// parts) and the column nearest to the curve at the row's height (row
// sampling, right for the steep parts).
#include "platform/canvasgeometry.h"
#include "platform/rasterops.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kardeno::raster {

namespace {

using i128 = __int128;

struct TEllipseRows {
    int64_t RX, RY, U0;
    TEllipseRows(int64_t rx, int64_t ry) : RX(rx), RY(ry), U0(rx % 2) {}

    // Whether the curve's height at column u is below w (w >= 0).
    bool Below(int64_t u, int64_t w) const {
        return i128(RY) * RY * (i128(RX) * RX - i128(u) * u) < i128(w) * w * RX * RX;
    }
    // The curve's column at height w (w <= RY), as a real.
    double ColumnAt(int64_t w) const {
        double f = double(w) / double(RY);
        return double(RX) * std::sqrt(std::max(0.0, 1 - f * f));
    }
    int64_t Parity(double u, bool nearest) const {
        double k = (u - double(U0)) / 2;
        int64_t c = U0 + 2 * static_cast<int64_t>(nearest ? std::floor(k + 0.5) : std::floor(k));
        return std::clamp(c, U0, RX);
    }
    // The outline run [a, b] (column offsets, both >= 0) of row offset v.
    void Run(int64_t v, int64_t& a, int64_t& b) const {
        int64_t lo, hi;
        if (v + 1 > RY) {
            lo = U0;
        } else {
            lo = Parity(ColumnAt(v + 1), false);
            while (lo - 2 >= U0 && Below(lo - 2, v + 1))
                lo -= 2;
            while (lo < RX && !Below(lo, v + 1))
                lo += 2;
        }
        if (v - 1 <= 0) {
            hi = RX;
        } else {
            hi = Parity(ColumnAt(v - 1), false);
            while (hi + 2 <= RX && !Below(hi + 2, v - 1))
                hi += 2;
            while (hi > U0 && Below(hi, v - 1))
                hi -= 2;
        }
        int64_t rs = Parity(ColumnAt(v), true);
        if (lo <= hi) {
            a = std::min(lo, rs);
            b = std::max(hi, rs);
        } else {
            a = b = rs;
        }
    }
};

// What one row of a rounded box holds: outline from l + d1 to l + d2 and from
// r - 1 - d2 to r - 1 - d1, the inside between; when full, outline from
// l + d1 to r - 1 - d1.
struct TRowShape {
    int64_t D1 = 0, D2 = 0;
    bool Full = false;
};

class TRoundBox {
public:
    // A box with corner ellipses of cw x ch (the box itself for an ellipse).
    TRoundBox(const TRect& box, int64_t cw, int64_t ch)
        : FBox(box), FCH(ch), FRows(cw - 1, ch - 1) {}

    TRowShape Row(int64_t y) const {
        TRowShape s;
        int64_t yd = std::min<int64_t>(y - FBox.Top, int64_t(FBox.Bottom) - 1 - y);
        if (2 * yd >= FCH) return s; // a straight side
        int64_t a, b;
        FRows.Run(FCH - 1 - 2 * yd, a, b);
        s.D1 = (FRows.RX - b) / 2;
        s.D2 = (FRows.RX - a) / 2;
        s.Full = a <= FRows.U0 || yd == 0;
        return s;
    }

private:
    TRect FBox;
    int64_t FCH;
    TEllipseRows FRows;
};

struct TPixel {
    int64_t X, Y;
    double Key;
};

double Degrees(double rad) {
    return rad * 180 / std::numbers::pi;
}

} // namespace

void ThinCurve(TMask& mask, TCurve shape, const TRect& box, int cornerWidth, int cornerHeight,
               TPoint start, TPoint end, bool outline, TPenStyle style, bool fill) {
    const int64_t l = box.Left, t = box.Top, r = box.Right, b = box.Bottom;
    const int64_t W = r - l, H = b - t;
    const TRect& area = mask.Area();
    const TRect vis = IntersectRect(area, box);
    if (vis.IsEmpty()) return;
    int64_t cw = W, ch = H;
    if (shape == TCurve::RoundRect) {
        cw = std::min<int64_t>(std::abs(int64_t(cornerWidth)), W);
        ch = std::min<int64_t>(std::abs(int64_t(cornerHeight)), H);
    }
    if (W <= 2 || H <= 2 || cw <= 2 || ch <= 2) {
        // Too small to be round: the box (with its outline) as for Rectangle.
        for (int64_t y = vis.Top; y < vis.Bottom; ++y)
            for (int64_t x = vis.Left; x < vis.Right; ++x) {
                bool edge = x == l || x == r - 1 || y == t || y == b - 1;
                if (edge && outline)
                    mask.SetOutline(x, y, true);
                else if (fill && shape != TCurve::Arc)
                    mask.Set(x, y, mkBrush);
            }
        return;
    }

    const bool sector = shape == TCurve::Arc || shape == TCurve::Pie || shape == TCurve::Chord;
    const int64_t cx2 = l + r - 1, cy2 = t + b - 1; // doubled centre
    const double rx = double(W - 1), ry = double(H - 1);
    auto angleOf = [&](double x2, double y2) { // doubled coordinates
        double dx = (x2 - double(cx2)) / rx, dy = (y2 - double(cy2)) / ry;
        if (dx == 0 && dy == 0) return 0.0;
        double a = Degrees(std::atan2(-dy, dx));
        return a < 0 ? a + 360 : a;
    };
    double a1 = 0, sweep = 360;
    double sx2 = 0, sy2 = 0, ex2 = 0, ey2 = 0, mx2 = 0, my2 = 0; // doubled points
    if (sector) {
        a1 = angleOf(2.0 * start.X, 2.0 * start.Y);
        double a2 = angleOf(2.0 * end.X, 2.0 * end.Y);
        sweep = std::fmod(a2 - a1 + 720, 360.0);
        if (sweep < 1e-9) sweep = 360;
        auto onCurve = [&](double deg, double& x2, double& y2) {
            double rad = deg * std::numbers::pi / 180;
            x2 = double(cx2) + rx * std::cos(rad);
            y2 = double(cy2) - ry * std::sin(rad);
        };
        onCurve(a1, sx2, sy2);
        onCurve(a1 + sweep, ex2, ey2);
        onCurve(a1 + sweep / 2, mx2, my2);
    }
    auto offset = [&](double angle) { return std::fmod(angle - a1 + 720, 360.0); };
    auto inSweep = [&](int64_t x, int64_t y) {
        return !sector || sweep >= 360 || offset(angleOf(2.0 * x, 2.0 * y)) <= sweep + 1e-9;
    };
    // The chord's side of the arc: same sign as the arc's midpoint.
    auto crossOf = [&](double x2, double y2) {
        return (ex2 - sx2) * (y2 - sy2) - (ey2 - sy2) * (x2 - sx2);
    };
    const double arcSide = crossOf(mx2, my2);
    auto inChord = [&](int64_t x, int64_t y) {
        if (sweep >= 360) return true;
        double c = crossOf(2.0 * x, 2.0 * y);
        return c == 0 || (c > 0) == (arcSide > 0);
    };

    TRoundBox shapeRows(box, cw, ch);
    const bool dashed = outline && geometry::IsDashed(style);
    std::vector<TPixel> ring;
    auto ringPixel = [&](int64_t x, int64_t y) {
        if (!inSweep(x, y)) return;
        if (dashed)
            ring.push_back({x, y, offset(angleOf(2.0 * x, 2.0 * y))});
        else
            mask.SetOutline(x, y, true);
    };
    const bool fillInside = fill && shape != TCurve::Arc;
    auto inside = [&](int64_t x, int64_t y) {
        return shape == TCurve::Pie ? inSweep(x, y) : shape == TCurve::Chord ? inChord(x, y) : true;
    };
    for (int64_t y = vis.Top; y < vis.Bottom; ++y) {
        TRowShape row = shapeRows.Row(y);
        int64_t x0 = std::max<int64_t>(vis.Left, l), x1 = std::min<int64_t>(vis.Right, r);
        for (int64_t x = x0; x < x1; ++x) {
            int64_t d = std::min(x - l, r - 1 - x); // distance from the nearer side
            bool onRing = row.Full ? d >= row.D1 : (d >= row.D1 && d <= row.D2);
            if (onRing) {
                if (outline)
                    ringPixel(x, y);
                else if (fillInside && inside(x, y))
                    mask.Set(x, y, mkBrush);
            } else if (!row.Full && d > row.D2 && fillInside && inside(x, y)) {
                mask.Set(x, y, mkBrush);
            }
        }
    }
    if (!outline) return;

    // Straight parts of pies and chords, and the dash pattern along the path.
    std::vector<TPixel> before, after;
    auto pixelOf = [](double x2, double y2) {
        return TPoint(static_cast<int>(std::lround(x2 / 2)), static_cast<int>(std::lround(y2 / 2)));
    };
    TPoint sp = pixelOf(sx2, sy2), ep = pixelOf(ex2, ey2);
    TPoint centre = pixelOf(double(cx2), double(cy2));
    auto walk = [&](TPoint from, TPoint to, std::vector<TPixel>& into) {
        WalkLine(from, to, area, [&](int64_t x, int64_t y, int64_t i) {
            into.push_back({x, y, double(i)});
        });
    };
    if (shape == TCurve::Pie) {
        walk(centre, sp, before);
        walk(ep, centre, after);
    } else if (shape == TCurve::Chord) {
        walk(ep, sp, after);
    }
    if (sector && sweep < 360) {
        if (area.Contains(sp)) ring.push_back({sp.X, sp.Y, -1});
        if (shape == TCurve::Arc && area.Contains(ep)) ring.push_back({ep.X, ep.Y, 361});
    }
    if (!dashed) {
        for (auto* group : {&before, &ring, &after})
            for (const TPixel& p : *group)
                mask.SetOutline(p.X, p.Y, true);
        return;
    }
    std::stable_sort(ring.begin(), ring.end(),
                     [](const TPixel& p, const TPixel& q) { return p.Key < q.Key; });
    int64_t phase = 0;
    for (auto* group : {&before, &ring, &after})
        for (const TPixel& p : *group)
            mask.SetOutline(p.X, p.Y, geometry::DashOn(style, phase++));
}

} // namespace kardeno::raster
