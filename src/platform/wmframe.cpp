#include "platform/wmframe.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace kardeno::detail {

namespace {

// The X11 connection and the atoms used, when the program runs on X11.
struct TX11 {
    xcb_connection_t* Connection = nullptr;
    xcb_window_t Root = 0;
    xcb_atom_t FrameExtents = 0; // _NET_FRAME_EXTENTS
    xcb_atom_t Supported = 0;    // _NET_SUPPORTED
};

xcb_atom_t Intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

const TX11& X11() {
    static const TX11 x11 = [] {
        TX11 x;
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        auto* native = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* c = native ? native->connection() : nullptr;
        if (!c) return x;
        const xcb_setup_t* setup = xcb_get_setup(c);
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
        if (!screens.rem) return x;
        x.Root = screens.data->root;
        x.FrameExtents = Intern(c, "_NET_FRAME_EXTENTS");
        x.Supported = Intern(c, "_NET_SUPPORTED");
        if (x.FrameExtents && x.Supported) x.Connection = c;
        return x;
    }();
    return x11;
}

// A window's frame as the window manager tells it (Told false: there is no
// window manager, or one that does not tell frames).
struct TKnownFrame {
    bool Told = false; // the window manager tells frames
    QMargins Margins;
};

// The frames read, by window, until the window system says they changed.
std::map<xcb_window_t, TKnownFrame>& KnownFrames() {
    static auto* frames = new std::map<xcb_window_t, TKnownFrame>;
    return *frames;
}

bool WindowManagerTellsFrames(const TX11& x) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        x.Connection,
        xcb_get_property(x.Connection, 0, x.Root, x.Supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
    bool told = false;
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count && !told; ++i)
            told = atoms[i] == x.FrameExtents;
    }
    std::free(reply);
    return told;
}

TKnownFrame ReadFrame(const TX11& x, xcb_window_t window) {
    TKnownFrame known;
    known.Told = WindowManagerTellsFrames(x);
    if (!known.Told) return known;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        x.Connection,
        xcb_get_property(x.Connection, 0, window, x.FrameExtents, XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_CARDINAL &&
        xcb_get_property_value_length(reply) == 16) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // left, right, top, bottom
        known.Margins = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
    }
    std::free(reply);
    return known;
}

std::function<void(unsigned long)>& FrameWatcher() {
    static auto* watcher = new std::function<void(unsigned long)>;
    return *watcher;
}

// Forgets a window's frame when the window system changes what it depends
// on, and tells the watcher when the frame property changed.
class TFrameEventFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || !message) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* e = static_cast<const xcb_property_notify_event_t*>(message);
            const TX11& x = X11();
            if (e->window == x.Root && e->atom == x.Supported) {
                KnownFrames().clear(); // a window manager came or went
            } else if (e->atom == x.FrameExtents) {
                KnownFrames().erase(e->window);
                if (FrameWatcher()) FrameWatcher()(e->window);
            }
            break;
        }
        case XCB_REPARENT_NOTIFY:
            KnownFrames().erase(static_cast<const xcb_reparent_notify_event_t*>(message)->window);
            break;
        case XCB_DESTROY_NOTIFY:
            KnownFrames().erase(static_cast<const xcb_destroy_notify_event_t*>(message)->window);
            break;
        default:
            break;
        }
        return false;
    }
};

void InstallFrameFilter() {
    static TFrameEventFilter* filter = nullptr; // kept for the process
    if (filter || !X11().Connection) return;
    filter = new TFrameEventFilter;
    QCoreApplication::instance()->installNativeEventFilter(filter);
}

// The frame the window manager tells (Told false: it tells none).
TKnownFrame ToldFrame(QWidget* w) {
    const TX11& x = X11();
    const WId id = w && w->isWindow() ? w->internalWinId() : 0;
    if (!x.Connection || !id) return {};
    InstallFrameFilter();
    auto& frames = KnownFrames();
    auto it = frames.find(xcb_window_t(id));
    if (it == frames.end())
        it = frames.emplace(xcb_window_t(id), ReadFrame(x, xcb_window_t(id))).first;
    return it->second;
}

// The window manager's frame in the program's coordinates: it tells the
// frame in the screen's pixels, which a scale factor makes fewer of the
// program's. A part pixel counts whole, so that the frame lies inside the
// rectangle the program takes for it.
QMargins ScaledMargins(QWidget* w, const QMargins& pixels) {
    const qreal ratio = w->devicePixelRatioF();
    if (ratio <= 1) return pixels;
    const auto scaled = [ratio](int v) { return int(std::ceil(v / ratio)); };
    return QMargins(scaled(pixels.left()), scaled(pixels.top()), scaled(pixels.right()),
                    scaled(pixels.bottom()));
}

} // namespace

QMargins WindowFrameMargins(QWidget* w) {
    if (!w || !w->isWindow()) return {};
    if (const TKnownFrame told = ToldFrame(w); told.Told) return ScaledMargins(w, told.Margins);
    const QRect frame = w->frameGeometry(), client = w->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
}

QRect WindowFrameRect(QWidget* w) {
    if (!w) return {};
    return w->geometry().marginsAdded(WindowFrameMargins(w));
}

QPoint WindowFrameCorner(QWidget* w) {
    if (!w) return {};
    if (const TKnownFrame told = ToldFrame(w); told.Told) {
        const QMargins m = ScaledMargins(w, told.Margins);
        return w->geometry().topLeft() - QPoint(m.left(), m.top());
    }
    return w->pos();
}

bool WindowUnframed(QWidget* w) {
    if (!w) return true;
    if (const TKnownFrame told = ToldFrame(w); told.Told) return told.Margins.isNull();
    return w->frameGeometry() == w->geometry();
}

bool WindowFrameTold(QWidget* w) {
    return ToldFrame(w).Told;
}

void WatchWindowFrames(std::function<void(unsigned long window)> changed) {
    FrameWatcher() = std::move(changed);
    InstallFrameFilter();
}

} // namespace kardeno::detail
