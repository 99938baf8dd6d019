// Geometry shared by the raster and painter canvases.
#include "platform/canvasgeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kardeno::geometry {

namespace {

// Supplies the arithmetic behind drawn lines and shapes: dash patterns, curve outlines, clipping
// and hatching. The functions keep no changing state, so they can be called in any order. The dash
// functions all read one set of constant tables through DashOf, which keeps stepping by pixel and
// Qt's pen pattern in agreement. The curve builders all start from CentreBox, so their outlines
// line up on the same pixel centres.
struct TDash {
    int Count;
    // Drawn and skipped lengths alternate, starting with a drawn one; only the first Count entries
    // are used.
    int Lengths[6];
    // Must equal the sum of the used lengths, for example 9 + 6 + 3 + 6 = 24.
    int Period;
};

const TDash* DashOf(TPenStyle style) {
    static const TDash dash{2, {18, 6}, 24};
    static const TDash dot{2, {3, 3}, 6};
    static const TDash dashDot{4, {9, 6, 3, 6}, 24};
    static const TDash dashDotDot{6, {9, 3, 3, 3, 3, 3}, 24};
    switch (style) {
    case psDash:
        return &dash;
    case psDot:
        return &dot;
    case psDashDot:
        return &dashDot;
    case psDashDotDot:
        return &dashDotDot;
    default:
        return nullptr;
    }
}

} // namespace

bool IsDashed(TPenStyle style) {
    return DashOf(style) != nullptr;
}

bool DashOn(TPenStyle style, int64_t phase) {
    const TDash* d = DashOf(style);
    // Styles without a table count as drawn throughout. That includes psClear, so visibility has
    // to be checked separately with PenVisible.
    if (!d) return true;
    // Walks the lengths until the remainder fits. For psDash at phase 44, p is 20, which passes
    // the 18 drawn steps and leaves 2 in the gap at index 1, so nothing is drawn.
    int p = static_cast<int>(phase % d->Period);
    for (int i = 0; i < d->Count; ++i) {
        if (p < d->Lengths[i]) return i % 2 == 0;
        p -= d->Lengths[i];
    }
    return false;
}

QVector<qreal> DashPattern(TPenStyle style) {
    QVector<qreal> v;
    if (const TDash* d = DashOf(style))
        for (int i = 0; i < d->Count; ++i)
            v.append(d->Lengths[i]);
    return v;
}

TRect ClampRect(const TRect& r) {
    auto c = [](int v) { return std::clamp(v, -CoordLimit, CoordLimit); };
    return TRect(c(r.Left), c(r.Top), c(r.Right), c(r.Bottom));
}

QRectF CentreBox(const TRect& box) {
    // A box from 0 to 10 gives 0.5 to 9.5, a width of 9, because the path runs through the centres
    // of the outer pixels.
    return QRectF(box.Left + 0.5, box.Top + 0.5, box.Width() - 1.0, box.Height() - 1.0);
}

QPainterPath EllipsePath(const TRect& box) {
    QPainterPath p;
    p.addEllipse(CentreBox(box));
    return p;
}

QPainterPath RoundRectPath(const TRect& box, int cornerWidth, int cornerHeight) {
    QPainterPath p;
    QRectF r = CentreBox(box);
    // The corner size is a full diameter, so it is halved, then held to half the box. A corner
    // width of 20 on a 10-pixel box gives 4.5, not 10.
    qreal rx = std::min<qreal>(std::abs(cornerWidth) / 2.0, r.width() / 2);
    qreal ry = std::min<qreal>(std::abs(cornerHeight) / 2.0, r.height() / 2);
    if (rx <= 0 || ry <= 0)
        p.addRect(r);
    else
        p.addRoundedRect(r, rx, ry);
    return p;
}

QPainterPath ArcPath(TArcKind kind, const TRect& box, TPoint start, TPoint end) {
    QRectF r = CentreBox(box);
    QPointF c = r.center();
    // A box one pixel wide has radius 0 here; the minimum keeps the divisions in angle defined.
    qreal a = std::max<qreal>(r.width() / 2, 0.5);
    qreal b = std::max<qreal>(r.height() / 2, 0.5);
    // The parameter angle of the point where the radial through p meets the
    // ellipse, counter-clockwise on the screen, in degrees.
    auto angle = [&](TPoint p) {
        // Dividing by the radii turns the ellipse into a unit circle, which gives the parameter
        // angle that arcTo expects rather than the plain geometric one.
        qreal dx = (p.X + 0.5 - c.x()) / a;
        qreal dy = (p.Y + 0.5 - c.y()) / b;
        if (dx == 0 && dy == 0) return qreal(0);
        // The y difference is negated because y grows downwards on the screen.
        return std::atan2(-dy, dx) * 180 / std::numbers::pi;
    };
    qreal a1 = angle(start);
    // fmod keeps the sign, so a clockwise difference comes out negative: from 90 to 0 gives -90,
    // which becomes 270. Equal angles give 0 and become 360.
    qreal sweep = std::fmod(angle(end) - a1, qreal(360));
    if (sweep < 1e-9) sweep += 360;
    // Catches a difference just above -360, which the line before turns into almost nothing.
    if (sweep < 1e-9) sweep = 360;
    QPainterPath p;
    // Starting at the centre makes arcTo add the first radius and closeSubpath the second. A chord
    // starts on the curve, so closing it draws the straight line.
    if (kind == TArcKind::Pie)
        p.moveTo(c);
    else
        p.arcMoveTo(r, a1);
    p.arcTo(r, a1, sweep);
    if (kind != TArcKind::Arc) p.closeSubpath();
    return p;
}

// Narrows the range t0 to t1 of the segment edge by edge. From (-5, 5) to (15, 5) against 0 to 10,
// the left edge gives 0.25 and the right 0.75, so the ends become (0, 5) and (10, 5). On false
// both points are left unchanged.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& r) {
    qreal t0 = 0, t1 = 1;
    qreal dx = b.x() - a.x(), dy = b.y() - a.y();
    auto edge = [&](qreal p, qreal q) {
        // The segment runs parallel to this edge, so it is either wholly on the inner side or
        // lost.
        if (p == 0) return q >= 0;
        qreal t = q / p;
        // A negative p means the segment enters across this edge and can only raise t0; a positive
        // one means it leaves and can only lower t1.
        if (p < 0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!edge(-dx, a.x() - r.left()) || !edge(dx, r.right() - a.x()) ||
        !edge(-dy, a.y() - r.top()) || !edge(dy, r.bottom() - a.y()))
        return false;
    // The old start is still needed for b after a is overwritten.
    QPointF a0 = a;
    a = QPointF(a0.x() + t0 * dx, a0.y() + t0 * dy);
    b = QPointF(a0.x() + t1 * dx, a0.y() + t1 * dy);
    return true;
}

QPolygonF ClipPolygon(const QPolygonF& polygon, const QRectF& r) {
    QPolygonF out = polygon;
    // Each pass cuts the previous result along one edge of r, and stops early once nothing is
    // left.
    for (int side = 0; side < 4 && !out.isEmpty(); ++side) {
        auto inside = [&](const QPointF& p) {
            switch (side) {
            case 0:
                return p.x() >= r.left();
            case 1:
                return p.x() <= r.right();
            case 2:
                return p.y() >= r.top();
            default:
                return p.y() <= r.bottom();
            }
        };
        // Called only when p and q lie on different sides of the edge, so the divisor is never
        // zero.
        auto cross = [&](const QPointF& p, const QPointF& q) {
            qreal t;
            switch (side) {
            case 0:
                t = (r.left() - p.x()) / (q.x() - p.x());
                break;
            case 1:
                t = (r.right() - p.x()) / (q.x() - p.x());
                break;
            case 2:
                t = (r.top() - p.y()) / (q.y() - p.y());
                break;
            default:
                t = (r.bottom() - p.y()) / (q.y() - p.y());
                break;
            }
            return p + (q - p) * t;
        };
        QPolygonF in = out;
        out.clear();
        for (int i = 0; i < in.size(); ++i) {
            const QPointF& p = in[i];
            // The index wraps round, so the closing edge is clipped without repeating the first
            // point.
            const QPointF& q = in[(i + 1) % in.size()];
            bool pi = inside(p), qi = inside(q);
            if (pi) out.append(p);
            if (pi != qi) out.append(cross(p, q));
        }
    }
    return out;
}

bool HatchHit(TBrushStyle style, int x, int y) {
    // The pattern repeats every 8 pixels from the device origin, so neighbouring shapes join up.
    // Masking also works for negative coordinates: -1 becomes 7.
    int hx = x & 7, hy = y & 7;
    // Of the two diagonals, f runs down to the right through (3, 3), and b runs up to the right
    // through (2, 5).
    bool f = ((hx - hy) & 7) == 0, b = ((hx + hy) & 7) == 7;
    switch (style) {
    case bsHorizontal:
        return hy == 0;
    case bsVertical:
        return hx == 0;
    case bsFDiagonal:
        return f;
    case bsBDiagonal:
        return b;
    case bsCross:
        return hx == 0 || hy == 0;
    case bsDiagCross:
        return f || b;
    case bsClear:
        return false;
    default:
        return true;
    }
}

} // namespace kardeno::geometry
