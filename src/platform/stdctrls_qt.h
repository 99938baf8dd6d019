// The Qt side of the standard controls, for their sources only.
#pragma once

#include "platform/controls_qt.h"
#include "platform/graphics.h"

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QWidget>

class QPainter;

#include <initializer_list>

class QStyle;

namespace kardeno {

inline QColor ToQColor(TColor color) {
    return QColor(QRgb(ColorToQRgb(color)));
}

// Sets roles of the active and inactive groups (the disabled look stays the
// style's).
inline void SetPaletteRoles(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles,
                            TColor color) {
    QPalette pal = widget->palette();
    QColor c = ToQColor(color);
    for (QPalette::ColorRole role : roles) {
        pal.setColor(QPalette::Active, role, c);
        pal.setColor(QPalette::Inactive, role, c);
    }
    widget->setPalette(pal);
}

// Draws source's rectangle from into target's rectangle to (scaled to nearest
// neighbour), leaving out the pixels of colour key (0xFFRRGGBB; with
// useKey false every pixel is drawn).
void DrawKeyed(QImage* target, const TRect& to, const QImage& source, const TRect& from,
               bool useKey, QRgb key);

// The keyboard focus as users know it: a dotted frame (one dot on, one off)
// on r, and where it lies inside a push button's face.
void DrawFocusFrame(QPainter& painter, const QRect& r, const QColor& colour);
QRect FocusFrameRect(const QRect& face);
// The program's style: Fusion, with a focused push button's focus shown as
// that dotted frame (also on the push buttons of the window system's
// dialogs).
QStyle* NewProgramStyle();

} // namespace kardeno
