// The frame a window manager puts around the program's windows, read from
// the window system itself. Qt keeps a copy of it that it reads at its own
// moments and does not always read again once the window manager has framed
// a window (a loaded machine frames late), and it tells no event when the
// frame comes: a window would then stay placed and sized for no frame.
//
// On X11 with a window manager that tells frames (_NET_FRAME_EXTENTS), the
// frame is that property: none until the window manager has framed the
// window. Elsewhere (no window manager, another platform) it is Qt's. The
// margins are in the program's coordinates: with a scale factor the window
// manager's pixels are divided by it, a part pixel counted whole.
#pragma once

#include <QMargins>
#include <QRect>

#include <functional>

class QWidget;

namespace kardeno::detail {

// The frame around a top-level widget's window: left, top, right and
// bottom widths (all 0 while it has none).
QMargins WindowFrameMargins(QWidget* w);
// The window's outer rectangle on the screen: its client area and frame.
QRect WindowFrameRect(QWidget* w);
// Where the window's frame begins on the screen (Qt's pos() where the window
// system tells no frame).
QPoint WindowFrameCorner(QWidget* w);
// The window has no frame (yet).
bool WindowUnframed(QWidget* w);
// The window manager tells the window's frame (on X11: it sets
// _NET_FRAME_EXTENTS), so that Qt's copy may lag behind it.
bool WindowFrameTold(QWidget* w);
// changed runs (from the event loop, for each event) when the window
// manager sets or changes the frame of a top-level window; its argument is
// the window's native id. One watcher for the process; a later call
// replaces it.
void WatchWindowFrames(std::function<void(unsigned long window)> changed);

} // namespace kardeno::detail
