// Geometry shared by the raster and painter canvases: dash patterns, the
// outlines of curved shapes and segment clipping. Shapes are built in pixel
// centre coordinates: pixel (x, y) is the unit square around (x + 0.5,
// y + 0.5), so a box (x1, y1, x2, y2) becomes the path through the centres
// of its outer pixels, x1 + 0.5 .. x2 - 0.5.
#pragma once

#include "platform/graphics.h"

#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QVector>

namespace kardeno::geometry {

// Whether the pen style draws at step `phase` of its pattern (any phase >= 0).
bool DashOn(TPenStyle style, int64_t phase);
bool IsDashed(TPenStyle style);
// The on/off lengths for QPen::setDashPattern (empty for solid styles).
QVector<qreal> DashPattern(TPenStyle style);

// Coordinates beyond this are pulled in before curves go to Qt.
constexpr int CoordLimit = 1 << 22;
TRect ClampRect(const TRect& r);

// The path through the outer pixel centres of a normalised box.
QRectF CentreBox(const TRect& box);
QPainterPath EllipsePath(const TRect& box);
QPainterPath RoundRectPath(const TRect& box, int cornerWidth, int cornerHeight);
// The arc from the radial through start counter-clockwise to the radial
// through end; equal radials give the whole ellipse. Pie adds the two radii,
// Chord the closing chord.
QPainterPath ArcPath(TArcKind kind, const TRect& box, TPoint start, TPoint end);

// Clips the segment a-b to r (Liang-Barsky); false when nothing is left.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& r);
// Clips a closed polygon to r (Sutherland-Hodgman).
QPolygonF ClipPolygon(const QPolygonF& polygon, const QRectF& r);

// The effective pen width (0 counts as 1).
inline int PenWidth(const TPen& pen) {
    return pen.Width < 1 ? 1 : pen.Width;
}
inline bool PenVisible(const TPen& pen) {
    return pen.Style != psClear;
}
// One-pixel pens take the integer rasteriser and the dash patterns.
inline bool IsThin(const TPen& pen) {
    return PenWidth(pen) == 1;
}

// Whether the hatch of a brush style covers device pixel (x, y).
bool HatchHit(TBrushStyle style, int x, int y);

// 0x00BBGGRR (after ColorToRGB) to 0x00RRGGBB.
inline uint32_t ToRgb(TColor c) {
    c = ColorToRGB(c);
    return (static_cast<uint32_t>(c & 0xFF) << 16) | (static_cast<uint32_t>(c) & 0xFF00) |
           ((static_cast<uint32_t>(c) >> 16) & 0xFF);
}
// 0xAARRGGBB to 0x00BBGGRR.
inline TColor FromRgb(uint32_t px) {
    return static_cast<TColor>(((px >> 16) & 0xFF) | (px & 0xFF00) | ((px & 0xFF) << 16));
}

} // namespace kardeno::geometry
