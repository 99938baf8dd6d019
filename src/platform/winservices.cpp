// Window services: shaped windows and images of a window's client area.
#include "platform/bitmap.h"
#include "platform/controls_qt.h"
#include "platform/forms.h"

#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kardeno {

// Builds window shapes, applies them to widgets and takes images of a client area. The creating
// functions give a row-by-row inset to one builder, which returns a heap-allocated region the
// caller owns; it ends either in DeleteObject or in SetWindowRgn, which uses it up. For an image,
// pending paints are done first, then the client rectangle is rendered, and PaintTo stores it in a
// bitmap.
struct TRegionData {
    QRegion Region;
};

namespace {

// A region of rows: for each row the span [left + inset, right - inset).
template <class Inset> HRGN RowRegion(int x1, int y1, int x2, int y2, const Inset& inset) {
    auto* r = new TRegionData;
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    // Neighbouring rows with equal spans become one rectangle. The first run has its right edge
    // before its left, so the first flush adds nothing; the same test drops rows whose insets
    // meet.
    int runStart = y1, runL = 0, runR = -1;
    auto flush = [&](int end) {
        if (runR > runL && end > runStart)
            r->Region += QRegion(runL, runStart, runR - runL, end - runStart);
    };
    for (int y = y1; y < y2; ++y) {
        int d = inset(y);
        int l = x1 + d, rr = x2 - d;
        if (l != runL || rr != runR) {
            flush(y);
            runStart = y;
            runL = l;
            runR = rr;
        }
    }
    flush(y2);
    return r;
}

// How far an ellipse of radii rx, ry lies inside its box's edge at a row
// dy rows (from the middle of the row) from its horizontal axis.
int EllipseInset(double rx, double ry, double dy) {
    if (ry <= 0 || rx <= 0) return 0;
    double t = std::clamp(dy / ry, -1.0, 1.0);
    // Rounding up keeps the span inside the curve; the 1e-9 stops a tiny floating-point excess
    // from adding a pixel to a whole result.
    return static_cast<int>(std::ceil(rx - rx * std::sqrt(1.0 - t * t) - 1e-9));
}

} // namespace

HRGN CreateRectRgn(int x1, int y1, int x2, int y2) {
    return RowRegion(x1, y1, x2, y2, [](int) { return 0; });
}

// w and h are full corner diameters, capped at the box so opposite corners cannot overlap. For (0,
// 0, 20, 10, 8, 8) both radii are 4: row 0, 3.5 from the axis, is inset by 3, rows 1 to 3 by 1,
// rows 4 and 5 by 0.
HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h) {
    int top = std::min(y1, y2), bottom = std::max(y1, y2);
    double rx = std::min(std::abs(w), std::abs(x2 - x1)) / 2.0;
    double ry = std::min(std::abs(h), bottom - top) / 2.0;
    return RowRegion(x1, y1, x2, y2, [&](int y) {
        double mid = y + 0.5;
        if (mid < top + ry) return EllipseInset(rx, ry, top + ry - mid);
        if (mid > bottom - ry) return EllipseInset(rx, ry, mid - (bottom - ry));
        return 0;
    });
}

HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2) {
    int top = std::min(y1, y2), bottom = std::max(y1, y2);
    double rx = std::abs(x2 - x1) / 2.0, ry = (bottom - top) / 2.0;
    return RowRegion(x1, y1, x2, y2,
                     [&](int y) { return EllipseInset(rx, ry, std::abs(y + 0.5 - (top + ry))); });
}

bool PtInRegion(HRGN region, int x, int y) {
    return region && region->Region.contains(QPoint(x, y));
}

void DeleteObject(HRGN region) {
    delete region;
}

// The region is deleted even when the result is false, so the caller must not use it again.
bool SetWindowRgn(HWND window, HRGN region, bool redraw) {
    auto* control = dynamic_cast<TWinControl*>(detail::HandleOwner(window));
    QRegion shape;
    if (region) shape = region->Region;
    delete region; // the window has it now
    if (!control) return false;
    QWidget* w = control->Widget();
    if (!w) return false;
    if (shape.isEmpty() && !region) {
        w->clearMask();
    } else {
        // Window coordinates: a form's are its outer frame's.
        TPoint origin = control->ClientOrigin();
        // With Left 100 and a client origin X of 104, region x 4 becomes mask x 0. A control with
        // a parent gets no shift.
        int dx = origin.X - control->Left();
        int dy = origin.Y - control->Top() - control->ClientOffsetY();
        if (control->Parent()) dx = dy = 0;
        w->setMask(shape.translated(-dx, -dy));
    }
    if (redraw) w->update();
    return true;
}

QImage ClientAreaImage(TWinControl* control) {
    if (!control) return QImage();
    QWidget* w = control->Widget();
    if (!w) return QImage();
    int cw = control->ClientWidth(), ch = control->ClientHeight();
    if (cw <= 0 || ch <= 0) return QImage();
    // What the window shows now; pending paints first.
    std::vector<TWinControl*> all{control};
    control->GetTabOrderList(all);
    for (TWinControl* c : all)
        if (c->NeedsPaint()) c->PaintWindow();
    QImage image(cw, ch, QImage::Format_RGB32);
    // The render below leaves out the window background, so whatever no one paints keeps this
    // colour.
    image.fill(ColorToQRgb(control->Color()));
    w->render(&image, QPoint(0, 0),
              QRegion(control->ClientOffset().X, control->ClientOffset().Y, cw, ch),
              QWidget::DrawChildren);
    return image;
}

void PaintTo(TWinControl* control, TBitmap* bitmap) {
    if (!bitmap) return;
    QImage image = ClientAreaImage(control);
    // A null control or an empty client area gives a null image, which empties the bitmap.
    if (image.isNull())
        bitmap->SetSize(0, 0);
    else
        bitmap->SetImage(image);
}

} // namespace kardeno
