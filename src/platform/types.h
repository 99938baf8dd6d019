// Geometry records shared by the whole platform layer.
#pragma once

#include <cstdint>

namespace kardeno {

// Gives positions, boxes and sizes as plain integer values, all zero by default and compared field
// by field. Boxes are built from four edges or from a corner and a size, and nothing reorders the
// edges, so an inverted box stays as given.
struct TPoint {
    int X = 0;
    int Y = 0;
    constexpr TPoint() = default;
    constexpr TPoint(int x, int y) : X(x), Y(y) {}
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

// A box covers Left..Right-1 and Top..Bottom-1.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    constexpr TRect() = default;
    constexpr TRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool Contains(TPoint p) const {
        return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom;
    }
    // An inverted box counts as empty too, while its Width or Height then comes out negative.
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

constexpr TRect Rect(int l, int t, int r, int b) {
    return TRect(l, t, r, b);
}
// Bounds(10, 20, 30, 40) has Right 40 and Bottom 60, so X 39 is the last one inside.
constexpr TRect Bounds(int l, int t, int w, int h) {
    return TRect(l, t, l + w, t + h);
}
constexpr TPoint Point(int x, int y) {
    return TPoint(x, y);
}

struct TSize {
    int cx = 0;
    int cy = 0;
    friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

} // namespace kardeno
