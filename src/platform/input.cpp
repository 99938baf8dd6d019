// The input router: one application event filter that sees every mouse,
// wheel, key, enter/leave, focus and tooltip event before the widget does
// (and before Qt's own Tab handling), and turns them into the controls'
// messages. Native Qt controls (WidgetTakesInput) get the event handed on
// after the handlers, unless a handler took it.
#include "platform/application.h"
#include "platform/buttons.h"
#include "platform/controls_qt.h"
#include "platform/forms.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace kardeno {

namespace {

// Dynamic property that ExcludeFromInputRouting sets and HostOf reads. HostOf walks up from the
// receiver, so the mark also covers the widgets inside the marked one.
const char* const UnroutedProperty = "kardenoUnrouted";

// Modifiers and Buttons hold what the last routed event carried, not the live keyboard or mouse;
// GetKeyState and the shift state functions answer from them.
struct TInputState {
    Qt::KeyboardModifiers Modifiers;
    Qt::MouseButtons Buttons;
    // Controls between ControlCreated and ControlDestroyed. Handlers may destroy controls, so a
    // pointer kept across a message is looked up here before it is used again.
    std::unordered_set<const TControl*> Alive;
    // While set and alive, it gets the mouse messages in place of the control under the pointer.
    TControl* Capture = nullptr;
    TControl* Mouse = nullptr; // under the pointer
    // The event being handed on to a native widget (and Qt's propagation of
    // it to the widget's parents): not routed again.
    QWidget* DeliveringTo = nullptr;
    // The re-entry guard holds for this type alone: an event of another type that arises during
    // the delivery, such as a focus change, is still routed.
    QEvent::Type DeliveringType = QEvent::None;
    // A count rather than a flag, because setFocus can run code that calls GiveQtFocus again; the
    // inner call must not end the outer one's mark.
    int SettingFocus = 0;
    QElapsedTimer SinceUserInput; // invalid before the first
    bool KeyboardInUse = false;   // a key typed since the last mouse press
};

TInputState& Input() {
    // Not deleted at exit, so a control that dies during static destruction can still call
    // ControlDestroyed.
    static auto* state = new TInputState; // lives for the process
    return *state;
}

// The control whose widget is w or holds it (the inner widgets of a native
// control); nullptr for foreign widgets and other windows.
TWinControl* HostOf(QWidget* w, QWidget** hostWidget) {
    // The exclusion mark is tested first, so it wins even on a widget that is a control itself.
    // The window test comes last, so a form's own window is still found, while a dialog parented
    // to a form does not count as part of it.
    for (QWidget* x = w; x; x = x->parentWidget()) {
        if (x->property(UnroutedProperty).toBool()) return nullptr;
        if (TWinControl* c = ControlOfWidget(x)) {
            *hostWidget = x;
            return c;
        }
        if (x->isWindow()) return nullptr;
    }
    return nullptr;
}

bool IsAncestorOrSelf(const QObject* ancestor, const QWidget* w) {
    for (const QWidget* x = w; x; x = x->parentWidget())
        if (x == ancestor) return true;
    return false;
}

// Hands e on to a native widget; Qt's propagation of it is not routed again.
void Deliver(QWidget* receiver, QEvent* e) {
    // sendEvent passes through the application's event filters again, so without this mark
    // eventFilter would route the event a second time. The old values are put back afterwards
    // because deliveries can nest.
    auto& in = Input();
    QWidget* savedTo = in.DeliveringTo;
    QEvent::Type savedType = in.DeliveringType;
    in.DeliveringTo = receiver;
    in.DeliveringType = e->type();
    QCoreApplication::sendEvent(receiver, e);
    in.DeliveringTo = savedTo;
    in.DeliveringType = savedType;
}

// Builds the wParam of the Windows mouse messages: left button with Shift gives MK_LBUTTON |
// MK_SHIFT, 1 | 4 = 5.
WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    WPARAM k = 0;
    if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
    if (buttons & Qt::RightButton) k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
    if (mods & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

// p (host client coordinates) in target's client coordinates.
TPoint ToControl(TControl* target, TWinControl* host, TPoint p) {
    // With p = (50, 40) and a child of the host at Left 30, Top 10 the result is (20, 30). A
    // captured control may sit in quite another host, and that case goes through screen
    // coordinates.
    if (target == host) return p;
    if (target->Parent() == host) return TPoint(p.X - target->Left(), p.Y - target->Top());
    return target->ScreenToClient(host->ClientToScreen(p));
}

// The lParam carries each coordinate in 16 bits. Unclamped, an x of 40000 would come out as
// -25536; here it arrives as 32767.
void Send(TControl* target, UINT msg, WPARAM keys, TPoint p) {
    Guarded(target, "mouse", [&] {
        int x = std::clamp(p.X, -32768, 32767), y = std::clamp(p.Y, -32768, 32767);
        target->Perform(msg, keys, PointToLParam(x, y));
    });
}

// Mouse is set before any message goes out, so a leave handler already sees the new control and a
// nested call for the same one returns at once. Handlers may move the pointer on or destroy
// controls, and ControlDestroyed clears Mouse; so Mouse is compared with control again before the
// shape and the enter message. A null host leaves the pointer shape alone.
void SetMouseControl(TControl* control, TWinControl* host) {
    auto& in = Input();
    if (control == in.Mouse) return;
    TControl* old = in.Mouse;
    in.Mouse = control;
    if (old && detail::ControlAlive(old) && !old->Destroying())
        Guarded(old, "CM_MOUSELEAVE", [&] { old->Perform(CM_MOUSELEAVE); });
    if (host && detail::ControlAlive(host) && in.Mouse == control)
        detail::ApplyPointerShape(host, control);
    if (control && in.Mouse == control && detail::ControlAlive(control))
        Guarded(control, "CM_MOUSEENTER", [&] { control->Perform(CM_MOUSEENTER); });
}

// The hint of control or of its nearest parent with one.
std::string HintOf(const TControl* control) {
    // control may be nullptr, as when the pointer is over no control; the empty result then clears
    // the application's hint.
    for (const TControl* c = control; c; c = c->Parent())
        if (!c->Hint().empty()) return c->Hint();
    return std::string();
}

// Relies on the Windows numbering, where each button's down, up and double-click messages follow
// one another: WM_RBUTTONDOWN is 0x0204, the release 0x0205, the double click 0x0206. A button
// that is neither right nor middle counts as left.
UINT ButtonMessage(Qt::MouseButton button, QEvent::Type type) {
    int base = button == Qt::RightButton    ? WM_RBUTTONDOWN
               : button == Qt::MiddleButton ? WM_MBUTTONDOWN
                                            : WM_LBUTTONDOWN;
    switch (type) {
    case QEvent::MouseButtonRelease:
        return static_cast<UINT>(base + 1);
    case QEvent::MouseButtonDblClick:
        return static_cast<UINT>(base + 2);
    default:
        return static_cast<UINT>(base);
    }
}

// Returns true on every path, so Qt does not process the event by itself; a native widget gets it
// through Deliver at the end, after the handlers. Positions go from the receiver to the host's
// widget and then, less ClientOffset, to client coordinates: local (12, 50) with an offset of (2,
// 20) is (10, 30).
bool RouteMouse(QWidget* receiver, TWinControl* host, QWidget* hostWidget, QMouseEvent* me) {
    auto& in = Input();
    TForm* form = GetParentForm(host);
    if (form && detail::InputBlocked(form)) return true;
    if (!hostWidget->isEnabled()) return true;
    in.Modifiers = me->modifiers();
    in.Buttons = me->buttons();
    QPoint local = receiver->mapTo(hostWidget, me->position().toPoint());
    TPoint p(local.x() - host->ClientOffset().X, local.y() - host->ClientOffset().Y);
    QPoint global = me->globalPosition().toPoint();
    TControl* hit = host->ControlAtPos(p);
    TControl* over = hit ? hit : host;
    bool inside = host->ClientRect().Contains(p);
    // Capture wins over the position, so a drag keeps getting its moves and its release outside
    // the control. Without capture the target is the child hit, else the host, so it is not null.
    TControl* target = in.Capture && detail::ControlAlive(in.Capture) ? in.Capture : over;
    TPoint tp = ToControl(target, host, p);
    WPARAM keys = MouseKeys(me->buttons(), me->modifiers());
    // A handler may delete the receiving widget; this pointer then turns null and the delivery at
    // the end is skipped.
    QPointer<QWidget> guardReceiver(receiver);
    switch (me->type()) {
    case QEvent::MouseMove:
        // Mouse follows the pointer whatever is captured. While a button is held, Qt keeps sending
        // moves to the pressed widget even outside it; p is then outside the client area and no
        // control counts as under the pointer.
        SetMouseControl(inside ? over : nullptr, host);
        if (detail::ControlAlive(target)) Send(target, WM_MOUSEMOVE, keys, tp);
        detail::UpdateApplicationHint();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Focus moves before the button message, so the mouse-down handler finds the clicked
        // control focused. The focus change can run handlers that destroy the target, hence the
        // check that follows.
        if (me->button() == Qt::LeftButton && !in.Capture) {
            auto* win = dynamic_cast<TWinControl*>(target);
            if (win && (win->ControlStyle() & csFocusOnClick) && win->CanFocus() && !win->Focused())
                Guarded(win, "SetFocus", [&] { win->SetFocus(); });
        }
        if (!detail::ControlAlive(target)) break;
        Send(target, ButtonMessage(me->button(), me->type()), keys, tp);
        if (me->button() == Qt::RightButton && me->type() == QEvent::MouseButtonPress) {
            // The nearest control with a menu, from the target upwards, ends the search. A handler
            // of the press may have destroyed the target, so each step checks that the control
            // still lives.
            for (TControl* c = target; c && detail::ControlAlive(c); c = c->Parent()) {
                if (!c->PopupMenu()) continue;
                if (PopupMenuHook) {
                    // Capture is dropped before the menu opens; left set, it would go on claiming
                    // the mouse events that come after.
                    detail::SetCaptureControl(nullptr);
                    TPopupMenu* menu = c->PopupMenu();
                    Guarded(c, "PopupMenu",
                            [&] { PopupMenuHook(menu, TPoint(global.x(), global.y()), c); });
                }
                break;
            }
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (detail::ControlAlive(target))
            Send(target, ButtonMessage(me->button(), me->type()), keys, tp);
        // On a release buttons() no longer holds the button let go. With left and right down,
        // releasing the right one keeps the capture until the left one is up as well.
        if (me->buttons() == Qt::NoButton) in.Capture = nullptr;
        break;
    default:
        break;
    }
    if (guardReceiver && detail::ControlAlive(host) && host->WidgetTakesInput())
        Deliver(receiver, me);
    return true;
}

// The wheel goes to the form's active control, or to the form without one, not to the control
// under the pointer.
bool RouteWheel(QWidget* receiver, TWinControl* host, QWheelEvent* we) {
    TForm* form = GetParentForm(host);
    if (!form) return false;
    if (detail::InputBlocked(form)) return true;
    auto& in = Input();
    in.Modifiers = we->modifiers();
    in.Buttons = we->buttons();
    QPoint d = we->angleDelta();
    // Vertical movement comes first; the horizontal one counts when there is no vertical. Qt
    // reports 120 for one notch of a usual wheel. The clamp keeps the value within the 16 bits it
    // has in the message.
    int delta = std::clamp(d.y() != 0 ? d.y() : d.x(), -32768, 32767);
    if (delta == 0) return true;
    TWinControl* focused = form->ActiveControl() ? form->ActiveControl() : form;
    TShiftState shift =
        ShiftStateFromQt(static_cast<int>(we->modifiers()), static_cast<int>(we->buttons()));
    QPoint global = we->globalPosition().toPoint();
    LRESULT handled = 0;
    Guarded(focused, "OnMouseWheel", [&] {
        // The shift state goes into the low word and the delta into the high word as a signed
        // 16-bit value: -120 is stored as 0xFF88, and the receiver gets the sign back by reading
        // the word as signed.
        handled = focused->Perform(
            CM_MOUSEWHEEL,
            MAKEWPARAM(shift.Bits(), static_cast<uint16_t>(static_cast<int16_t>(delta))),
            PointToLParam(global.x(), global.y()));
    });
    if (!handled && detail::ControlAlive(focused) && focused->WidgetTakesInput()) {
        QWidget* target = focused->WidgetIfMade();
        if (target) {
            // A native control may consist of several widgets. The inner one that holds the focus
            // gets the event, provided it really lies inside this control; otherwise the outer
            // widget does.
            QWidget* fw = target->focusWidget();
            Deliver(fw && IsAncestorOrSelf(target, fw) ? fw : target, we);
        }
    }
    (void)receiver;
    return true;
}

// The menu key and Shift+F10 pop up the menu that a right press on the
// focused control would (its own or its nearest parent's), at that control
// rather than at the pointer: a small control's menu drops down from its
// lower left corner, a large one's opens a little inside its upper left. A
// form without a focused control offers its key-marked speed button, else
// itself. True when a menu was popped up.
bool PopupMenuByKey(TForm* form, int vk, TShiftState shift) {
    // The shift states must match exactly: Shift with the menu key, or Ctrl+Shift+F10, pops up
    // nothing.
    const bool menuKey = vk == VK_APPS && shift.Bits() == 0;
    const bool shiftF10 = vk == VK_F10 && shift.Bits() == TShiftState{ssShift}.Bits();
    if ((!menuKey && !shiftF10) || !PopupMenuHook) return false;
    TControl* at = form->ActiveControl();
    if (!at) at = form->KeyMarkedButton();
    if (!at) at = form;
    // at decides where the menu opens, owner whose menu it is; they differ when the menu comes
    // from a parent.
    TControl* owner = at;
    while (owner && !owner->PopupMenu())
        owner = owner->Parent();
    if (!owner) return false;
    const int small = 32;
    // A control 21 high gives (0, 21), just below it. One of 200 by 100 gives (16, 16), and one 20
    // wide and 100 high gives (10, 16), so the point stays within a narrow control.
    const TPoint inside =
        at->Height() <= small ? TPoint(0, at->Height()) : TPoint(std::min(at->Width() / 2, 16), 16);
    const TPoint p = at->ClientToScreen(inside);
    detail::SetCaptureControl(nullptr);
    TPopupMenu* menu = owner->PopupMenu();
    Guarded(owner, "PopupMenu", [&] { PopupMenuHook(menu, p, owner); });
    return true;
}

// The character a key event types, for OnKeyPress; 0 when none.
char CharOfKey(QKeyEvent* ke) {
    if (ke->modifiers() & Qt::AltModifier) return 0;
    switch (ke->key()) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Delete:
        return 0;
    default:
        break;
    }
    QString text = ke->text();
    // OnKeyPress deals in single bytes. An é (U+00E9) becomes 0xE9, but a euro sign (U+20AC) or a
    // text of several characters gives 0: it raises no OnKeyPress and reaches a native widget in
    // the original event.
    if (text.size() != 1) return 0;
    char16_t u = text.at(0).unicode();
    if (u == 0 || u > 0xFF || u == 0x7F) return 0;
    return static_cast<char>(u);
}

// A key-down passes through the form's shortcuts, the mnemonics, the dialog keys, OnKeyDown, the
// popup menu keys, OnKeyPress and last the native widget; a step that takes the key ends the
// chain, except as noted where pass is set. Handlers can destroy the form or the focused control,
// so each step checks again before going on.
bool RouteKey(QWidget* receiver, TWinControl* host, QKeyEvent* ke) {
    TForm* form = GetParentForm(host);
    if (!form) return false;
    if (detail::InputBlocked(form)) return true;
    if (ke->type() == QEvent::KeyPress) detail::ShowKeyboardFocus(form);
    auto& in = Input();
    in.Modifiers = ke->modifiers();
    TWinControl* focused = form->ActiveControl() ? form->ActiveControl() : form;
    int vk = VirtualKeyFromQt(ke->key(), static_cast<int>(ke->modifiers()), ke->nativeScanCode());
    TShiftState shift = ShiftStateFromQt(static_cast<int>(ke->modifiers()));
    bool alt = shift.Contains(ssAlt);
    bool release = ke->type() == QEvent::KeyRelease;
    // The flag bits of a Windows key message: 29 for Alt held, 30 for a key that was already down,
    // 31 for a release. An Alt combination that auto-repeats has 0x60000000.
    LPARAM keyData = (alt ? LPARAM(1) << 29 : 0) | (ke->isAutoRepeat() ? LPARAM(1) << 30 : 0) |
                     (release ? LPARAM(1) << 31 : 0);
    // Taken while the form surely exists. Later steps ask IsWindow about this value instead of
    // touching a form that a handler may have destroyed.
    HWND formHandle = form->Handle();
    // Worked out at the time of the call, after the handlers, because the focused control may be
    // gone by then. Prefers the inner widget with the focus, then the receiver if it belongs to
    // the control, then the control's own widget.
    auto nativeTarget = [&]() -> QWidget* {
        if (!detail::ControlAlive(focused) || !focused->WidgetTakesInput()) return nullptr;
        QWidget* w = focused->WidgetIfMade();
        if (!w) return nullptr;
        QWidget* fw = w->focusWidget();
        if (fw && IsAncestorOrSelf(w, fw)) return fw;
        return IsAncestorOrSelf(w, receiver) ? receiver : w;
    };

    if (release) {
        if (ke->isAutoRepeat()) return true; // a held key repeats key-downs only
        bool swallowed = false;
        if (vk != 0) {
            LRESULT r = 0;
            Guarded(focused, "OnKeyUp", [&] {
                r = focused->Perform(alt ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(vk),
                                     keyData);
            });
            swallowed = r != 0;
        }
        if (!swallowed)
            if (QWidget* t = nativeTarget()) Deliver(t, ke);
        // Handled whole (the native widget's parents had it in Deliver):
        // Qt does not hand it on to the parents, where it would be routed
        // again.
        ke->accept();
        return true;
    }

    bool downSwallowed = false;
    // Without a virtual key the shortcut, dialog and key-down steps are skipped, but a character
    // can still be sent below.
    if (vk != 0) {
        if (FormShortCutHook) {
            bool taken = false;
            Guarded(form, "shortcut",
                    [&] { taken = FormShortCutHook(form, static_cast<uint16_t>(vk), shift); });
            if (taken || !IsWindow(formHandle)) return true;
        }
        // Alt and a letter or digit no native widget took as its mnemonic:
        // one our own controls draw (a label's, a tab's).
        if (alt && !shift.Contains(ssCtrl) &&
            ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))) {
            bool taken = false;
            Guarded(form, "mnemonic", [&] {
                taken = form->Perform(CM_DIALOGCHAR, static_cast<WPARAM>(vk), keyData) != 0;
            });
            if (taken || !IsWindow(formHandle)) return true;
        }
        // The dialog code with which the focused control claims this key for itself; 0 means an
        // ordinary key that is not offered to the form as a dialog key.
        LRESULT mask = 0;
        switch (vk) {
        case VK_PRIOR:
        case VK_NEXT:
            // Ctrl+Page Up/Down turn the pages of a paged form.
            if (shift.Contains(ssCtrl)) mask = DLGC_WANTALLKEYS;
            break;
        case VK_TAB:
            mask = DLGC_WANTTAB;
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            mask = DLGC_WANTARROWS;
            break;
        case VK_RETURN:
        case VK_EXECUTE:
        case VK_ESCAPE:
        case VK_CANCEL:
            mask = DLGC_WANTALLKEYS;
            break;
        default:
            break;
        }
        if (mask != 0) {
            bool dialogKey = false;
            // The focused control is asked first, by CM_WANTSPECIALKEY and then by WM_GETDLGCODE.
            // If either claims the key, it goes on to OnKeyDown; a Tab, for instance, stays with a
            // control that answers DLGC_WANTTAB. Otherwise the form may use it up through
            // CM_DIALOGKEY.
            Guarded(focused, "dialog key", [&] {
                if (focused->Perform(CM_WANTSPECIALKEY, static_cast<WPARAM>(vk)) != 0) return;
                if (!detail::ControlAlive(focused)) return;
                if ((focused->Perform(WM_GETDLGCODE) & mask) != 0) return;
                if (!IsWindow(formHandle)) return;
                dialogKey = form->Perform(CM_DIALOGKEY, static_cast<WPARAM>(vk), keyData) != 0;
            });
            if (dialogKey || !IsWindow(formHandle) || !detail::ControlAlive(focused)) return true;
        }
        LRESULT r = 0;
        Guarded(focused, "OnKeyDown", [&] {
            r = focused->Perform(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(vk),
                                 keyData);
        });
        downSwallowed = r != 0;
        if (!detail::ControlAlive(focused)) return true;
        // Comes after OnKeyDown, so a handler can take the menu key or Shift+F10 and no menu
        // appears.
        if (!downSwallowed && PopupMenuByKey(form, vk, shift)) {
            ke->accept();
            return true;
        }
    }
    char c = CharOfKey(ke);
    char typed = c;
    bool charSwallowed = false;
    if (c != 0 && detail::ControlAlive(focused)) {
        // The message is built here rather than sent with Perform because a handler may replace
        // the character, which is read back from WParam. The cast to unsigned char makes 0xE9
        // arrive as 233 and not as a negative number.
        TMessage m{WM_CHAR, static_cast<unsigned char>(c), keyData, 0};
        Guarded(focused, "OnKeyPress", [&] { focused->WndProc(m); });
        charSwallowed = m.Result != 0;
        typed = static_cast<char>(m.WParam);
    }
    // For a key with a character the answer to WM_CHAR alone decides, so a key-down that was
    // swallowed does not hold the character back. For keys without one, such as F5 or Delete, the
    // answer to the key-down decides.
    bool pass = c != 0 ? !charSwallowed : !downSwallowed;
    if (pass) {
        if (QWidget* t = nativeTarget()) {
            if (typed == c) {
                Deliver(t, ke);
            } else {
                // The handler changed the character, say from "a" to "A". Native editors insert
                // the event's text, so a copy with the new text is delivered; the byte maps to the
                // code point of the same number, as in CharOfKey.
                QKeyEvent changed(
                    ke->type(), ke->key(), ke->modifiers(), ke->nativeScanCode(),
                    ke->nativeVirtualKey(), ke->nativeModifiers(),
                    QString(QChar(static_cast<char16_t>(static_cast<unsigned char>(typed)))),
                    ke->isAutoRepeat(), static_cast<quint16>(ke->count()));
                Deliver(t, &changed);
            }
        }
    }
    // Handled whole, also when the native widget ignored it: Qt does not
    // hand it on to the parents, where it would be routed a second time (a
    // form's key handler would see the key twice).
    ke->accept();
    return true;
}

// Returns true with or without a text, so Qt shows no tooltip of its own for a routed widget.
bool RouteToolTip(TWinControl* host, QWidget* hostWidget, QWidget* receiver, QHelpEvent* he) {
    QPoint local = receiver->mapTo(hostWidget, he->pos());
    TPoint p(local.x() - host->ClientOffset().X, local.y() - host->ClientOffset().Y);
    TControl* hit = host->ControlAtPos(p);
    TControl* c = hit ? hit : host;
    std::string text = GetShortHint(HintOf(c));
    if (!Application.ShowHint() || !c->ShowHint() || text.empty()) {
        QToolTip::hideText();
        he->ignore();
        return true;
    }
    // Qt hides the tip once the pointer leaves this rectangle. A child's position is in client
    // coordinates, so ClientOffset is added back to get those of the host's widget.
    QRect area = hit ? QRect(hit->Left() + host->ClientOffset().X,
                             hit->Top() + host->ClientOffset().Y, hit->Width(), hit->Height())
                     : hostWidget->rect();
    QToolTip::showText(he->globalPos(), ToQString(text), hostWidget, area);
    return true;
}

// The form whose menu bar w is; nullptr for any other widget. No menu of
// the bar is open when a key reaches it: an open menu takes the keys.
TForm* FormOfMenuBar(QWidget* w) {
    // The comparison with MenuBarWidget makes sure that it is the form's own bar and not another
    // QMenuBar placed in it.
    if (!qobject_cast<QMenuBar*>(w)) return nullptr;
    auto* form = dynamic_cast<TForm*>(ControlOfWidget(w->parentWidget()));
    return form && form->MenuBarWidget() == w ? form : nullptr;
}

// Returning true from eventFilter ends the event there; false lets Qt go on with it. The filter
// sees all events of the application's main thread, so types of no interest leave at the first
// switch.
class TInputRouter : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            Input().SinceUserInput.start();
            // Menus and Qt's own dialogs count too.
            if (e->type() == QEvent::KeyPress) Input().KeyboardInUse = true;
            if (e->type() == QEvent::MouseButtonPress) Input().KeyboardInUse = false;
            break;
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::ToolTip:
        case QEvent::FocusIn:
            break;
        default:
            return false;
        }
        auto* receiver = qobject_cast<QWidget*>(object);
        // Qt hands mouse and key events to the QWindow first and then to the widget; just the
        // widget's turn is routed, or each event would count twice.
        if (!receiver) return false;
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)
            if (TForm* form = FormOfMenuBar(receiver)) {
                // The bar still holds the keyboard its menu left it: it
                // lets go, and the key is the form's.
                Guarded(form, "input", [&] { form->TakeKeyboardFromMenuBar(); });
                // The form's window stands in for the bar as receiver, so the key takes the usual
                // way to the active control. Giving up the keyboard can run handlers, so the form
                // is looked at again; if it is going away, the key is dropped.
                QWidget* window = form->WidgetIfMade();
                if (!window || form->Destroying()) return true;
                bool taken = false;
                Guarded(form, "input", [&] { taken = Route(window, form, window, e); });
                return taken;
            }
        auto& in = Input();
        // An ignored event climbs from the native widget to its parents, and the filter sees it at
        // each of them. Comparing with the ancestors of DeliveringTo lets this climb through
        // unrouted.
        if (in.DeliveringTo && e->type() == in.DeliveringType &&
            IsAncestorOrSelf(object, in.DeliveringTo))
            return false;
        QWidget* hostWidget = nullptr;
        TWinControl* host = HostOf(receiver, &hostWidget);
        if (!host || host->Destroying()) return false;
        bool taken = false;
        Guarded(host, "input", [&] { taken = Route(receiver, host, hostWidget, e); });
        return taken;
    }

private:
    // Enter, Leave and FocusIn are merely observed: they return false so that Qt's own handling
    // still takes place.
    static bool Route(QWidget* receiver, TWinControl* host, QWidget* hostWidget, QEvent* e) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return RouteMouse(receiver, host, hostWidget, static_cast<QMouseEvent*>(e));
        case QEvent::Wheel:
            return RouteWheel(receiver, host, static_cast<QWheelEvent*>(e));
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return RouteKey(receiver, host, static_cast<QKeyEvent*>(e));
        case QEvent::Enter: {
            if (!hostWidget->isEnabled()) return false;
            auto* ee = static_cast<QEnterEvent*>(e);
            QPoint local = receiver->mapTo(hostWidget, ee->position().toPoint());
            TPoint p(local.x() - host->ClientOffset().X, local.y() - host->ClientOffset().Y);
            TControl* hit = host->ControlAtPos(p);
            SetMouseControl(hit ? hit : host, host);
            detail::UpdateApplicationHint();
            return false;
        }
        case QEvent::Leave: {
            TControl* m = Input().Mouse;
            // Clears Mouse if it is the host or a child without a widget of its own. A child
            // TWinControl gets Enter and Leave itself, so leaving the host must not undo an entry
            // already made there.
            if (m == host || (m && m->Parent() == host && !dynamic_cast<TWinControl*>(m))) {
                SetMouseControl(nullptr, host);
                detail::UpdateApplicationHint();
            }
            return false;
        }
        case QEvent::ToolTip:
            return RouteToolTip(host, hostWidget, receiver, static_cast<QHelpEvent*>(e));
        case QEvent::FocusIn: {
            // Keeps the form's active control in step when Qt moves the focus by itself. A change
            // made through GiveQtFocus is skipped, as it would otherwise feed back into
            // FocusControl.
            if (detail::SettingQtFocus()) return false;
            TForm* form = GetParentForm(host);
            if (form && !form->Destroying() && host != form && form->ActiveControl() != host &&
                host->CanFocus())
                form->FocusControl(host);
            return false;
        }
        default:
            return false;
        }
    }
};

} // namespace

// INT64_MAX before the first input, so a test for a minimum idle time is met from the start.
int64_t detail::MsSinceUserInput() {
    const QElapsedTimer& t = Input().SinceUserInput;
    return t.isValid() ? t.elapsed() : INT64_MAX;
}

void ExcludeFromInputRouting(QWidget* widget) {
    if (widget) widget->setProperty(UnroutedProperty, true);
}

// Left and right variants of a key are not told apart, and keys not listed read as up. -128 is
// 0xFF80: the value is negative and its bit 0x8000 is set, so both customary tests work; the
// toggle bit stays 0.
int16_t GetKeyState(int vk) {
    auto& in = Input();
    bool down = false;
    switch (vk) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
        down = in.Modifiers & Qt::ShiftModifier;
        break;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        down = in.Modifiers & Qt::ControlModifier;
        break;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        down = in.Modifiers & Qt::AltModifier;
        break;
    case VK_LBUTTON:
        down = in.Buttons & Qt::LeftButton;
        break;
    case VK_RBUTTON:
        down = in.Buttons & Qt::RightButton;
        break;
    case VK_MBUTTON:
        down = in.Buttons & Qt::MiddleButton;
        break;
    default:
        break;
    }
    return down ? static_cast<int16_t>(-128) : 0;
}

TShiftState CurrentShiftState() {
    auto& in = Input();
    return ShiftStateFromQt(static_cast<int>(in.Modifiers), static_cast<int>(in.Buttons));
}

// Leaves the mouse buttons out, unlike CurrentShiftState, so a button held during a key press does
// not show up in the result.
TShiftState KeyShiftState() {
    return ShiftStateFromQt(static_cast<int>(Input().Modifiers));
}

namespace detail {

void InstallInputRouter() {
    // Kept for the process; held here so leak checks see it kept.
    static TInputRouter* router = nullptr;
    // A call before the application object exists does nothing and can be repeated later; once the
    // filter is installed, further calls have no effect.
    auto* app = QCoreApplication::instance();
    if (router || !app) return;
    router = new TInputRouter;
    app->installEventFilter(router);
}

void ControlCreated(const TControl* control) {
    Input().Alive.insert(control);
}

// Clearing Capture and Mouse here keeps later events from sending messages to a destroyed control;
// SetMouseControl also relies on it to notice that a handler destroyed the new control.
void ControlDestroyed(const TControl* control) {
    auto& in = Input();
    in.Alive.erase(control);
    if (in.Capture == control) in.Capture = nullptr;
    if (in.Mouse == control) in.Mouse = nullptr;
}

// Looks the address up without dereferencing it, so it may be asked about a control that is
// already gone.
bool ControlAlive(const TControl* control) {
    return control && Input().Alive.count(control) != 0;
}

TControl* CaptureControl() {
    return Input().Capture;
}

void SetCaptureControl(TControl* control) {
    Input().Capture = control;
}

TControl* MouseControl() {
    return Input().Mouse;
}

// Covers the control and whatever it contains, for both the control under the pointer and the
// capture. CM_MOUSELEAVE goes out first, so Capture is read afterwards, when a handler may have
// changed it.
void PointerMayHaveLeft(TControl* control) {
    TControl* m = Input().Mouse;
    if (!m || !control) return;
    auto* win = dynamic_cast<TWinControl*>(control);
    if (m == control || (win && win->ContainsControl(m))) {
        SetMouseControl(nullptr, nullptr);
        UpdateApplicationHint();
    }
    TControl* cap = Input().Capture;
    if (cap && (cap == control || (win && win->ContainsControl(cap)))) Input().Capture = nullptr;
}

void UpdateApplicationHint() {
    Application.SetHint(GetLongHint(HintOf(Input().Mouse)));
}

void ApplyPointerShape(TWinControl* host, TControl* over) {
    QWidget* w = host ? host->WidgetIfMade() : nullptr;
    if (!w) return;
    // A child without a widget has no cursor in Qt, so its shape is set on the host's widget. A
    // child with crDefault shows the host's shape, and a host with crDefault unsets its own, which
    // lets the parent widget's show.
    TCursor c = over && over != host && over->Parent() == host && over->Cursor() != crDefault
                    ? over->Cursor()
                    : host->Cursor();
    if (c == crDefault)
        w->unsetCursor();
    else
        w->setCursor(CursorShape(c));
}

bool SettingQtFocus() {
    return Input().SettingFocus > 0;
}

void ShowKeyboardFocus(const TWinControl* control) {
    QWidget* w = control ? control->WidgetIfMade() : nullptr;
    QWidget* window = w ? w->window() : nullptr;
    // Qt's styles draw focus frames depending on this window attribute. It is set once per window,
    // and the focused widget is repainted so that its frame appears at once.
    if (!window || window->testAttribute(Qt::WA_KeyboardFocusChange)) return;
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    if (QWidget* focus = window->focusWidget()) focus->update();
}

bool KeyboardInUse() {
    return Input().KeyboardInUse;
}

void GiveQtFocus(QWidget* widget) {
    if (!widget) return;
    // The FocusIn that setFocus causes in the meantime finds the count above 0, and Route leaves
    // the active control alone.
    ++Input().SettingFocus;
    widget->setFocus(Qt::OtherFocusReason);
    --Input().SettingFocus;
}

} // namespace detail

} // namespace kardeno
