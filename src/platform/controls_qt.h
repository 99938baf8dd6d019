// The Qt side of the controls, for the platform's own sources only (program
// code never includes it). Each TWinControl owns one widget made from
// TControlWidget<SomeQtWidget>: the widget routes its events to the control
// first (TWinControl::WidgetEvent) and knows nothing else. The control deletes
// the widget; the widget never deletes the control.
#pragma once

#include "platform/controls.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <string>
#include <string_view>
#include <utility>

namespace kardeno {

// Text across the Qt boundary (our text is UTF-8).
inline QString QtText(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
inline std::string FromQtText(const QString& s) {
    return s.toUtf8().toStdString();
}

// The back link from a widget to its control; cleared before the control goes.
class TWidgetLink {
public:
    virtual ~TWidgetLink() = default;
    TWinControl* Control = nullptr;
};

namespace detail {
// Gives e to the control's WidgetEvent inside the exception boundary; true
// when the control took it.
bool RouteWidgetEvent(TWinControl* control, QEvent* e);
} // namespace detail

template <class Base> class TControlWidget : public Base, public TWidgetLink {
public:
    template <class... Args>
    explicit TControlWidget(Args&&... args) : Base(std::forward<Args>(args)...) {}

protected:
    bool event(QEvent* e) override {
        if (Control && detail::RouteWidgetEvent(Control, e)) return true;
        return Base::event(e);
    }
};

// The control behind a widget (nullptr for widgets of no control).
inline TWinControl* ControlOfWidget(QObject* widget) {
    auto* link = dynamic_cast<TWidgetLink*>(widget);
    return link ? link->Control : nullptr;
}

// The RGB (0xFFRRGGBB) a TColor shows as.
uint32_t ColorToQRgb(TColor color);

// Points a canvas at another image (after a store was reallocated).
template <class C> void RebindCanvas(C& canvas, QImage* image) {
    if constexpr (requires { canvas.SetImage(image); }) canvas.SetImage(image);
}

} // namespace kardeno
