// Small controls and synthetic input for the tests of controls and forms.
// Input goes through QCoreApplication::sendEvent, as the window system's
// would, so the application's input router sees it first.
#pragma once

#include "platform/application.h"
#include "platform/controls_qt.h"
#include "platform/forms.h"
#include "platform/menus.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kardeno::test {

// A push button: takes the focus on a left press, Enter clicks it when
// focused; Default and Cancel make the form's Enter and Escape click it;
// ModalResult goes to the form before OnClick.
class TTestButton : public TWinControl {
public:
    explicit TTestButton(TWinControl* parent, const std::string& name = "") : TWinControl(parent) {
        SetName(name);
        SetParent(parent);
        SetTabStop(true);
        SetControlStyle(ControlStyle() | csFocusOnClick);
        SetBounds(0, 0, 75, 25);
    }
    bool Default = false;
    bool Cancel = false;
    TModalResult Result = mrNone;

    bool IsPushButton() const override { return true; }
    bool IsDefaultButton() const override { return Default; }
    bool IsCancelButton() const override { return Cancel; }
    void Click() override {
        if (TForm* form = GetParentForm(this); form && Result != mrNone)
            form->SetModalResult(Result);
        TWinControl::Click();
    }
};

// An edit: wants the arrows (and all keys with WantAll, as a memo does).
class TTestEdit : public TWinControl {
public:
    explicit TTestEdit(TWinControl* parent, const std::string& name = "") : TWinControl(parent) {
        SetName(name);
        SetParent(parent);
        SetTabStop(true);
        SetBounds(0, 0, 100, 21);
    }
    bool WantAll = false;

protected:
    LRESULT DefaultDialogCode() const override {
        return DLGC_WANTARROWS | (WantAll ? DLGC_WANTALLKEYS : 0);
    }
};

// A window-less control that fills itself with its colour.
class TTestShape : public TGraphicControl {
public:
    explicit TTestShape(TWinControl* parent, const std::string& name = "")
        : TGraphicControl(parent) {
        SetName(name);
        SetParent(parent);
    }

protected:
    void Paint() override {
        Canvas()->Brush->Color = Color();
        Canvas()->FillRect(ClientRect());
    }
};

// A windowed panel with a backing store in its colour.
class TTestPanel : public TCustomControl {
public:
    explicit TTestPanel(TWinControl* parent, const std::string& name = "")
        : TCustomControl(parent) {
        SetName(name);
        SetParent(parent);
    }
};

// --- synthetic input

// The deepest widget of form's window at p (client coordinates) and p in it.
inline QWidget* WidgetAt(TWinControl* control, QPoint& p) {
    QWidget* top = control->Widget();
    QPoint inTop(p.x() + control->ClientOffset().X, p.y() + control->ClientOffset().Y);
    QWidget* w = top->childAt(inTop);
    if (!w) w = top;
    p = w->mapFrom(top, inTop);
    return w;
}

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QPointF global = QPointF(w->mapToGlobal(local));
    QMouseEvent e(type, QPointF(local), global, button, buttons, mods);
    QCoreApplication::sendEvent(w, &e);
}

// Mouse input at p in control's client coordinates, to the widget there.
inline void MouseAt(TWinControl* control, QEvent::Type type, TPoint p,
                    Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {}) {
    QPoint q(p.X, p.Y);
    QWidget* w = WidgetAt(control, q);
    Qt::MouseButtons held = Qt::NoButton;
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) held = button;
    SendMouse(w, type, q, button, held, mods);
}

// A move to p (client coordinates) with held buttons down.
inline void MoveTo(TWinControl* control, TPoint p, Qt::MouseButtons held = Qt::NoButton) {
    QPoint q(p.X, p.Y);
    QWidget* w = WidgetAt(control, q);
    SendMouse(w, QEvent::MouseMove, q, Qt::NoButton, held);
}

inline void ClickAt(TWinControl* control, TPoint p, Qt::MouseButton button = Qt::LeftButton) {
    MouseAt(control, QEvent::MouseButtonPress, p, button);
    MouseAt(control, QEvent::MouseButtonRelease, p, button);
}

// A key press and release at w (the form's widget will do: keys go to the
// focused control).
inline void SendKey(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers mods = {},
                    const QString& text = {}) {
    QKeyEvent e(type, key, mods, text);
    QCoreApplication::sendEvent(w, &e);
}

inline void PressKey(QWidget* w, int key, Qt::KeyboardModifiers mods = {},
                     const QString& text = {}) {
    SendKey(w, QEvent::KeyPress, key, mods, text);
    SendKey(w, QEvent::KeyRelease, key, mods, text);
}

inline void SendWheel(QWidget* w, QPoint local, QPoint angle, Qt::KeyboardModifiers mods = {}) {
    QWheelEvent e(QPointF(local), QPointF(w->mapToGlobal(local)), QPoint(), angle, Qt::NoButton,
                  mods, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

inline std::string ShiftText(TShiftState s) {
    std::string r = "[";
    const char* names[] = {"Shift", "Alt", "Ctrl", "Left", "Right", "Middle", "Double"};
    for (int i = 0; i < 7; ++i) {
        if (!s.Contains(static_cast<TShiftStateItem>(i))) continue;
        if (r.size() > 1) r += ",";
        r += names[i];
    }
    return r + "]";
}

// On a real X server: runs the event loop until done(). Its limit only
// guards against a hang (a server that never answers), far beyond what a slow
// or loaded machine takes; false, with a note, when it trips.
inline bool Until(const std::function<bool()>& done) {
    constexpr qint64 kHangGuardMs = 2 * 60 * 1000;
    QElapsedTimer guard;
    guard.start();
    while (!done()) {
        if (guard.elapsed() > kHangGuardMs) {
            std::fprintf(stderr, "Until: the hang guard of two minutes ended the wait\n");
            return false;
        }
        Application.ProcessMessages();
        QThread::msleep(5);
    }
    return true;
}

// While it lives, every popup menu asked for is logged with its opener and
// opened through the hook there was before, and once shown it is closed with
// Escape; that hook comes back when the log ends.
class TPopupLog {
public:
    TPopupLog() : previous_(PopupMenuHook) {
        PopupMenuHook = [this](TPopupMenu* m, TPoint at, TControl* sender) {
            Opened.push_back({m, sender});
            QTimer::singleShot(0, [this] {
                if (QWidget* open = QApplication::activePopupWidget()) {
                    ++Shown;
                    PressKey(open, Qt::Key_Escape);
                }
            });
            previous_(m, at, sender);
        };
    }
    ~TPopupLog() { PopupMenuHook = previous_; }
    TPopupLog(const TPopupLog&) = delete;
    TPopupLog& operator=(const TPopupLog&) = delete;

    void Clear() {
        Opened.clear();
        Shown = 0;
    }

    std::vector<std::pair<TPopupMenu*, TControl*>> Opened;
    int Shown = 0; // how many of them showed

private:
    TPopupMenuHook previous_;
};

} // namespace kardeno::test
