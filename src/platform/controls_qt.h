// The Qt side of the controls, for the platform's own sources only (program
// code never includes it). Each TWinControl owns one widget made from
// TControlWidget<SomeQtWidget>: the widget routes its events to the control
// first (TWinControl::WidgetEvent) and knows nothing else. The control deletes
// the widget; the widget never deletes the control.
#pragma once

#include "platform/controls.h"
#include "platform/qtstring.h"

#include <QCursor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <string>
#include <string_view>
#include <utility>

namespace kardeno {

// Text across the Qt boundary (qtstring.h; kept under these names for the
// platform's sources).
inline QString QtText(std::string_view s) {
    return ToQString(s);
}
inline std::string FromQtText(const QString& s) {
    return FromQString(s);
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

// --- the input router (input.cpp): an application event filter that turns
// Qt's mouse, wheel, key, focus and tooltip events into the controls'
// messages, ahead of Qt's own focus handling.
void InstallInputRouter();
// Every live control (a handler may free the control it runs for).
void ControlCreated(const TControl* control);
void ControlDestroyed(const TControl* control);
bool ControlAlive(const TControl* control);
// The control holding the mouse from a press to the release.
TControl* CaptureControl();
void SetCaptureControl(TControl* control);
// The control under the pointer (enter/leave), nullptr outside our windows.
TControl* MouseControl();
// A control was hidden, disabled or moved away from the pointer: the
// pointer leaves it (CM_MOUSELEAVE) when it was over it.
void PointerMayHaveLeft(TControl* control);
// Application.Hint from the control under the pointer (after each move and
// when idle).
void UpdateApplicationHint();
// The pointer shape for a cursor id (Screen.Cursors, screen.cpp).
QCursor CursorShape(TCursor cursor);
// Sets the pointer shape of host's widget for the control under the pointer.
void ApplyPointerShape(TWinControl* host, TControl* over);
// A windowed control is being freed: forms forget it as their focus.
void WinControlGone(TWinControl* control);
// True while a modal form (or box) keeps input from form.
bool InputBlocked(const TForm* form);
// The form of the innermost modal loop; nullptr for none or a message box.
TForm* InnermostModalForm();
// A modal loop runs: a modal form's, a message box's or one of the window
// system's dialogs.
bool ModalLoopRunning();
// Ends the running dialogs of the window system (message boxes, file and
// other dialogs) as cancelled; modal forms end by themselves on a close
// request (Application.CloseRequested).
void CancelModalLoops();
// A visible window other than except stays on top of the others (the
// launcher's stay-on-top style): dialogs then stay on top too, so that it
// does not cover them.
bool StayOnTopFormShown(const TForm* except = nullptr);
// Gives a dialog of Qt's own the stay-on-top flag while such a window shows.
void KeepAboveStayOnTopForms(QWidget& dialog);
// A dialog of Qt's own about to show, placed where Qt put it: moved wholly
// onto its screen and clear of the main form as the program's own dialogs
// are (its frame taken as a dialog's frame was last).
void PlaceDialogWindow(QWidget& dialog);
// True while the framework itself moves Qt's focus.
bool SettingQtFocus();
// Milliseconds since the user last pressed, moved or turned the mouse or
// typed in one of the program's windows (a large number before any).
int64_t MsSinceUserInput();
void GiveQtFocus(QWidget* widget);
// The window of control shows the focus of its controls from now on (a key
// was typed in it, or it became active while the keyboard is in use: since
// the last key typed anywhere in the program no mouse button was pressed).
void ShowKeyboardFocus(const TWinControl* control);
bool KeyboardInUse();
} // namespace detail

// The control's client area as it paints itself, windowed children
// included (RGB32); a null image for a control without a window.
QImage ClientAreaImage(TWinControl* control);

// Marks a child widget whose input stays Qt's own (a form's menu bar): the
// router leaves its events alone.
void ExcludeFromInputRouting(QWidget* widget);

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

// The RGB (0xFFRRGGBB) a TColor shows as (ColorToRGB).
uint32_t ColorToQRgb(TColor color);

} // namespace kardeno
