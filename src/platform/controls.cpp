/*
 * Implements the base controls on top of Qt widgets: bounds, parentage, inherited settings, input
 * messages, focus, alignment and painting. Messages enter through Perform or the window handle and
 * pass through WndProc to virtual methods that fire the handlers. A windowed control may have a
 * QImage store, and graphic controls draw into views of their parent's store. Invalidate queues a
 * control in TPaintQueue, PaintWindow redraws the store, and TFlushClock later hands changed areas
 * to Qt, whose paint event copies them to the screen. Both queues hold plain pointers, so a
 * windowed control leaves them in its destructor.
 */
#include "platform/controls.h"

#include "platform/flushpace.h"

#include "platform/application.h"
#include "platform/controls_qt.h"
#include "platform/fonts.h"
#include "platform/forms.h"
#include "platform/raster.h"
#include "platform/sysutils.h"
#include "platform/wmframe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kardeno {

// ------------------------------------------------------------------- colours

uint32_t ColorToQRgb(TColor color) {
    TColor c = ColorToRGB(color);
    // The result is laid out as 0xAARRGGBB with full alpha: red 255, green 128, blue 0 becomes
    // 0xFFFF8000.
    return 0xFF000000u | static_cast<uint32_t>(GetRValue(c)) << 16 |
           static_cast<uint32_t>(GetGValue(c)) << 8 | static_cast<uint32_t>(GetBValue(c));
}

// ---------------------------------------------------------------- paint queue

namespace {
const QEvent::Type PaintPassEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
} // namespace

// Controls waiting for their coalesced paint; one low-priority event runs them.
struct TPaintQueue : QObject {
    std::vector<TWinControl*> Pending;
    // True from posting the pass event until it arrives, so that many invalidations share one
    // event.
    bool Posted = false;

    static TPaintQueue& Get() {
        static auto* queue = new TPaintQueue; // lives for the process
        return *queue;
    }

    void Add(TWinControl* c) {
        // The flag lives in the control, which spares a search of Pending and keeps duplicates
        // out.
        if (!c->FPaintQueued) {
            c->FPaintQueued = true;
            Pending.push_back(c);
        }
        auto* app = QCoreApplication::instance();
        // Without an application, or on another thread, the control stays in Pending with no event
        // posted. The next Add on the application's thread posts the event and that pass takes the
        // waiting controls too.
        if (Posted || !app || QThread::currentThread() != app->thread()) return;
        Posted = true;
        QCoreApplication::postEvent(this, new QEvent(PaintPassEvent), Qt::LowEventPriority);
    }

    void Remove(TWinControl* c) {
        if (!c->FPaintQueued) return;
        c->FPaintQueued = false;
        Pending.erase(std::remove(Pending.begin(), Pending.end(), c), Pending.end());
    }

    bool event(QEvent* e) override {
        if (e->type() != PaintPassEvent) return QObject::event(e);
        // Cleared before any painting, so that an Invalidate from a Paint handler can post the
        // next event. The budget is the length at the start: with three controls waiting, at most
        // three are taken, even if one of them queues itself again.
        Posted = false;
        // Those invalidated while painting wait for the next pass.
        for (size_t budget = Pending.size(); budget > 0 && !Pending.empty(); --budget) {
            // The control leaves the queue before it is painted, because its handlers may queue it
            // again or free other waiting controls. The front is read afresh each time for the
            // same reason.
            TWinControl* c = Pending.front();
            Pending.erase(Pending.begin());
            c->FPaintQueued = false;
            // A control that Update or Repaint has painted meanwhile has its mark cleared and is
            // skipped here. A hidden one keeps its mark and is painted by ShowingChanged.
            if (c->FNeedsPaint && c->Showing()) c->PaintWindow();
        }
        return true;
    }
};

// ---------------------------------------------------------------- flush clock

// Copies of the backing stores to the screen, in rounds at the pace that
// PlanFlush gives (flushpace.h), each round together with every request
// until then. Drawing into the stores stays immediate; only what the window
// system gets is paced, and the last change always reaches it.
struct TFlushClock : QObject {
    std::vector<TWinControl*> Pending;
    QTimer Timer;
    QElapsedTimer SinceRound;
    uint64_t Rounds = 0;

    static TFlushClock& Get() {
        static auto* clock = new TFlushClock; // lives for the process
        return *clock;
    }

    TFlushClock() {
        Timer.setSingleShot(true);
        Timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&Timer, &QTimer::timeout, this, [this] { Round(); });
    }

    static int64_t FrameNs() {
        // The screen's own rate where it tells one, else 60 Hz.
        qreal hz = 60;
        // Rates under 20 Hz are taken as not told and leave 60 in force; higher ones are capped at
        // 240. At 60 Hz the frame is 16666667 ns, rounded up.
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            if (QScreen* screen = app->primaryScreen(); screen && screen->refreshRate() >= 20)
                hz = std::min<qreal>(screen->refreshRate(), 240);
        return static_cast<int64_t>(std::ceil(1e9 / hz));
    }

    // deferred: the round waits for the event loop even when one is due
    // (a canvas that just began to draw has not finished).
    void Add(TWinControl* c, bool deferred = false) {
        if (!c->FFlushQueued) {
            c->FFlushQueued = true;
            Pending.push_back(c);
        }
        auto* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread()) return;
        // Read once, by the first Add that gets this far on the application's thread, and kept for
        // the process.
        static const int64_t frame = FrameNs();
        // An elapsed time of -1 stands for "no round has run yet", since the clock becomes valid
        // in Round.
        const TFlushPlan plan = PlanFlush(SinceRound.isValid() ? SinceRound.nsecsElapsed() : -1,
                                          frame, detail::MsSinceUserInput(), deferred);
        switch (plan.Step) {
        case TFlushPlan::RoundNow:
            Timer.stop();
            Round();
            break;
        case TFlushPlan::RoundInEventLoop:
            // A longer wake-up is cut short to the next turn of the event loop. A timer already
            // due is left alone, so repeated requests do not keep restarting it.
            if (!Timer.isActive() || Timer.remainingTime() > 0) Timer.start(0);
            break;
        case TFlushPlan::WakeUp:
            // A wake-up already set stays.
            if (!Timer.isActive()) Timer.start(static_cast<int>(plan.WakeUpMs));
            break;
        }
    }

    void Remove(TWinControl* c) {
        if (!c->FFlushQueued) return;
        c->FFlushQueued = false;
        Pending.erase(std::remove(Pending.begin(), Pending.end(), c), Pending.end());
    }

    void Round() {
        SinceRound.start();
        ++Rounds;
        std::vector<TWinControl*> round;
        // The list is swapped out first, so requests that arrive during the round gather in an
        // empty Pending and belong to the next one.
        round.swap(Pending);
        for (TWinControl* c : round) {
            c->FFlushQueued = false;
            // This merges what the canvases recorded into FBlitArea, so it has to come before the
            // area is read and cleared.
            c->TakeCanvasChanges();
            const TRect a = c->FBlitArea;
            c->FBlitArea = TRect();
            // For a hidden widget the area is simply dropped, because Qt paints a widget as a
            // whole when it is shown.
            if (c->FWidget && c->FWidget->isVisible() && !a.IsEmpty())
                c->FWidget->update(QRect(a.Left, a.Top, a.Width(), a.Height()));
        }
    }
};

uint64_t ScreenFlushRounds() {
    return TFlushClock::Get().Rounds;
}

bool ScreenFlushPending() {
    return !TFlushClock::Get().Pending.empty();
}

namespace detail {
bool RouteWidgetEvent(TWinControl* control, QEvent* e) {
    return control->DispatchWidgetEvent(e);
}
} // namespace detail

// --------------------------------------------------------------------- hints

std::string GetShortHint(const std::string& hint) {
    // "Open|Opens a file" gives "Open"; a hint without a bar serves as both the short and the long
    // one.
    size_t bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(0, bar);
}

std::string GetLongHint(const std::string& hint) {
    size_t bar = hint.find('|');
    // "Open|Opens a file" gives "Opens a file". Just the first bar divides, so further bars stay
    // in the long text.
    return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

TPopupMenuHook PopupMenuHook;

// ------------------------------------------------------------------- TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
    detail::ControlCreated(this);
    // Changes made on the font object itself come back to the control here. The callback holds a
    // plain this, which works because the control owns the font.
    FFont->OnChange = [this](TObject*) { FontObjectChanged(); };
}

void TControl::FontObjectChanged() {
    // A change that does not come from ParentFontChanged makes the font the control's own and ends
    // the following of the parent. The loop below then offers the new font to the children; one
    // that follows assigns it, its own font reports the change, and so the news runs down the
    // tree.
    if (!FTakingParentFont) FParentFont = false;
    if (Destroying()) return;
    FontChanged();
    Guarded(this, "CM_FONTCHANGED", [&] { Perform(CM_FONTCHANGED); });
    if (auto* win = dynamic_cast<TWinControl*>(this))
        for (int i = 0; i < win->ControlCount(); ++i)
            win->Controls(i)->ParentFontChanged();
}

void TControl::SetParentFont(bool value) {
    if (value == FParentFont) return;
    FParentFont = value;
    if (value) ParentFontChanged();
}

void TControl::ParentFontChanged() {
    if (!FParentFont || !FParent) return;
    // Assign makes the font report a change, which lands in FontObjectChanged. The flag marks it
    // as the parent's doing; without it the control would stop following its parent after the
    // first inherited font.
    FTakingParentFont = true;
    FFont->Assign(*FParent->Font());
    FTakingParentFont = false;
}

TControl::~TControl() {
    detail::ControlDestroyed(this);
    // Windowed and graphic controls have already left their parent in their own destructors, so
    // this serves classes derived straight from TControl.
    if (FParent) FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == FParent) return;
    if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    if (FParent) FParent->RemoveControl(this);
    // Longer cycles, where the new parent lies somewhere inside this control, are caught by
    // InsertControl.
    if (parent) parent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    UpdateBounds(left, top, width, height, false);
}

void TControl::ConstrainSize(int& width, int& height) const {
    // A maximum of 0 means no limit. The minimum is applied last and so wins when the two
    // conflict: maximum 50 with minimum 80 gives 80.
    if (FConstraints.MaxWidth > 0) width = std::min(width, FConstraints.MaxWidth);
    if (FConstraints.MaxHeight > 0) height = std::min(height, FConstraints.MaxHeight);
    width = std::max(width, FConstraints.MinWidth);
    height = std::max(height, FConstraints.MinHeight);
}

void TControl::SetConstraints(const TSizeConstraints& value) {
    if (value == FConstraints) return;
    FConstraints = value;
    ConstraintsChanged();
    // Passing the present bounds again applies the new limits at once: a control 300 wide given a
    // maximum of 200 shrinks to 200 here.
    SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TControl::UpdateBounds(int left, int top, int width, int height, bool fromWindow) {
    // fromWindow says the widget already has these bounds and need not be given them again. The
    // asked size is kept to notice when limits changed it. Say MaxWidth is 200 and the system
    // stretches a 200 wide window to 300: the width goes back to 200, nothing counts as moved or
    // sized, and BoundsRejected returns the widget to 200.
    int askedWidth = width, askedHeight = height;
    ConstrainSize(width, height);
    width = std::max(width, 0);
    height = std::max(height, 0);
    // A window the system sized beyond the limits is put back.
    if (fromWindow && (width != askedWidth || height != askedHeight)) fromWindow = false;
    bool moved = left != FLeft || top != FTop;
    bool sized = width != FWidth || height != FHeight;
    if (!moved && !sized) {
        if (!fromWindow && (width != askedWidth || height != askedHeight)) BoundsRejected();
        return;
    }
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    // Handlers run by BoundsChanged may set the bounds again, which enters this method a second
    // time with its own origin. Saving and restoring keeps the outer call's answer right for the
    // code that runs after the inner one.
    bool saved = FBoundsFromWindow;
    FBoundsFromWindow = fromWindow;
    BoundsChanged(moved, sized);
    FBoundsFromWindow = saved;
}

void TControl::BoundsChanged(bool, bool sized) {
    if (Destroying()) return;
    Guarded(this, "WM_WINDOWPOSCHANGED", [&] { Perform(WM_WINDOWPOSCHANGED); });
    if (sized) {
        // WM_SIZE packs both client sizes into one LPARAM with 16 bits each, hence the clamp.
        auto cw = static_cast<uint16_t>(std::clamp(ClientWidth(), 0, 0xFFFF));
        auto ch = static_cast<uint16_t>(std::clamp(ClientHeight(), 0, 0xFFFF));
        Guarded(this, "WM_SIZE", [&] { Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch)); });
        // A windowed control realigns its children here, before OnResize fires, so the handler
        // finds them already placed for the new size.
        SizeChanged();
        Guarded(this, "OnResize", [&] { Resize(); });
    }
    RequestAlign();
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

void TControl::SetClientWidth(int value) {
    // What lies between the outer and the client width is added on: with outer 116 and client 100,
    // asking for a client width of 200 sets the width to 216.
    SetWidth(value + (FWidth - ClientWidth()));
}
void TControl::SetClientHeight(int value) {
    SetHeight(value + (FHeight - ClientHeight()));
}

void TControl::RequestAlign() {
    if (FParent && FAlign != alNone && !Destroying()) FParent->AlignControl(this);
}

void TControl::SetAlign(TAlign value) {
    if (value == FAlign) return;
    TAlign old = FAlign;
    FAlign = value;
    // Turning between a horizontal and a vertical edge swaps the sides.
    bool oldVertical = old == alTop || old == alBottom;
    // The comparison holds for top or bottom turning to left or right, and for the reverse. A 200
    // x 30 bar going from alTop to alLeft becomes 30 x 200, so its thickness survives; alTop to
    // alBottom gives true against false and swaps nothing.
    bool newHorizontal = value == alLeft || value == alRight;
    if (old != alNone && old != alClient && value != alNone && value != alClient &&
        oldVertical == newHorizontal)
        SetBounds(FLeft, FTop, FHeight, FWidth);
    // Done for alNone as well, so that the siblings can take the room this control gives up.
    if (FParent) FParent->AlignControl(this);
}

bool TControl::Showing() const {
    // The walk up the parents ends at a top-level window, which answers from its own flag. A
    // control without a parent does not show, whatever its Visible says.
    return FVisible && FParent && FParent->Showing();
}

void TControl::SetVisible(bool value) {
    if (FVisible == value) return;
    if (!Destroying()) VisibleChanging(value);
    if (FVisible == value) return; // a handler did it
    FVisible = value;
    VisibleChanged();
    if (!Destroying()) {
        if (!value) detail::PointerMayHaveLeft(this);
        // AlignControls leaves out hidden controls, so hiding one frees its room for the siblings
        // and showing it claims the room back.
        if (FParent && FAlign != alNone) FParent->AlignControl(this);
    }
}

void TControl::VisibleChanging(bool) {}

void TControl::VisibleChanged() {
    // A graphic control is just pixels in its parent's store, so the parent has to redraw for it
    // to appear or vanish.
    if (FParent) FParent->Invalidate();
}

void TControl::SetEnabled(bool value) {
    if (FEnabled == value) return;
    FEnabled = value;
    EnabledChanged();
    if (!value && !Destroying()) detail::PointerMayHaveLeft(this);
    if (!Destroying()) Guarded(this, "CM_ENABLEDCHANGED", [&] { Perform(CM_ENABLEDCHANGED); });
}

void TControl::EnabledChanged() {
    Invalidate();
}

void TControl::SetCaption(const std::string& value) {
    if (value == FCaption) return;
    FCaption = value;
    CaptionChanged();
    if (!Destroying()) Guarded(this, "CM_TEXTCHANGED", [&] { Perform(CM_TEXTCHANGED); });
}

void TControl::SetColor(TColor value) {
    // Setting the colour the control already has still makes it the control's own, so a later
    // change of the parent's colour no longer reaches it.
    if (value == FColor) {
        FParentColor = false;
        return;
    }
    FColor = value;
    FParentColor = false;
    ColorChanged();
    if (auto* win = dynamic_cast<TWinControl*>(this)) {
        for (int i = 0; i < win->ControlCount(); ++i)
            win->Controls(i)->ParentColorChanged();
    }
}

void TControl::SetParentColor(bool value) {
    if (value == FParentColor) return;
    FParentColor = value;
    if (value) ParentColorChanged();
}

void TControl::ParentColorChanged() {
    if (!FParentColor || !FParent) return;
    SetColor(FParent->Color());
    // SetColor clears FParentColor, as it does for a colour chosen by hand, so the flag is raised
    // again to go on following the parent.
    FParentColor = true;
}

void TControl::SetShowHint(bool value) {
    // Cleared even when the value stays the same: an explicit setting ends the following of the
    // parent. ParentShowHintChanged raises the flag again after its own call.
    FParentShowHint = false;
    if (value == FShowHint) return;
    FShowHint = value;
    if (auto* win = dynamic_cast<TWinControl*>(this))
        for (int i = 0; i < win->ControlCount(); ++i)
            win->Controls(i)->ParentShowHintChanged();
}

void TControl::SetParentShowHint(bool value) {
    if (value == FParentShowHint) return;
    FParentShowHint = value;
    if (value) ParentShowHintChanged();
}

void TControl::ParentShowHintChanged() {
    if (!FParentShowHint || !FParent) return;
    SetShowHint(FParent->ShowHint());
    FParentShowHint = true;
}

void TControl::SetCursor(TCursor value) {
    if (value == FCursor) return;
    FCursor = value;
    CursorChanged();
    if (FParent && detail::MouseControl() == this) detail::ApplyPointerShape(FParent, this);
}

void TControl::SetPopupMenu(TPopupMenu* menu, TComponent* component) {
    if (menu == FPopupMenu) return;
    // The link to the old component goes before the new one is made. The link makes Notification
    // clear both pointers when the component is freed, so the control is not left with a pointer
    // to a dead menu.
    if (FPopupMenuComponent) FPopupMenuComponent->RemoveFreeNotification(this);
    FPopupMenu = menu;
    FPopupMenuComponent = component;
    if (component) component->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove && component && component == FPopupMenuComponent) {
        FPopupMenu = nullptr;
        FPopupMenuComponent = nullptr;
    }
    TComponent::Notification(component, operation);
}

void TControl::SetCreating(bool value) {
    if (value)
        FControlState |= csCreating;
    else
        FControlState &= ~csCreating;
}

void TControl::BringToFront() {
    if (FParent) FParent->MoveInZOrder(this, true);
}

void TControl::SendToBack() {
    if (FParent) FParent->MoveInZOrder(this, false);
}

TPoint TControl::ClientOrigin() const {
    if (!FParent) return TPoint(FLeft, FTop);
    TPoint p = FParent->ClientOrigin();
    return TPoint(p.X + FLeft, p.Y + FTop);
}

TPoint TControl::ClientToScreen(TPoint p) const {
    TPoint o = ClientOrigin();
    return TPoint(p.X + o.X, p.Y + o.Y);
}

TPoint TControl::ScreenToClient(TPoint p) const {
    TPoint o = ClientOrigin();
    return TPoint(p.X - o.X, p.Y - o.Y);
}

void TControl::Invalidate() {}
void TControl::Repaint() {}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The message is handled at once on the caller's stack, without a queue. Result starts at 0,
    // so a message that no one answers returns 0.
    TMessage m{msg, wParam, lParam, 0};
    WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        MouseMessage(Message);
        return;
    case CM_MOUSEENTER:
        MouseEnter();
        return;
    case CM_MOUSELEAVE:
        MouseLeave();
        return;
    case CM_MOUSEWHEEL: {
        auto shift = TShiftState::FromBits(static_cast<uint8_t>(LOWORD(Message.WParam)));
        // The wheel turn is signed and sits in the high word: 0xFF88 reads as -120. An event that
        // no handler takes climbs to the parent with the same parameters, until some control
        // handles it or there is no parent left.
        int delta = static_cast<int16_t>(HIWORD(Message.WParam));
        TPoint pos(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
        if (DoMouseWheel(shift, delta, pos))
            Message.Result = 1;
        else if (FParent)
            Message.Result = FParent->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
        return;
    }
    case CM_PARENTCOLORCHANGED:
        ParentColorChanged();
        return;
    case CM_PARENTSHOWHINTCHANGED:
        ParentShowHintChanged();
        return;
    case CM_PARENTFONTCHANGED:
        ParentFontChanged();
        return;
    default:
        DefaultHandler(Message);
    }
}

void TControl::DefaultHandler(TMessage&) {}

namespace {
TShiftState MouseShift(WPARAM keys) {
    TShiftState s;
    if (keys & MK_SHIFT) s.Include(ssShift);
    if (keys & MK_CONTROL) s.Include(ssCtrl);
    if (keys & MK_LBUTTON) s.Include(ssLeft);
    if (keys & MK_RBUTTON) s.Include(ssRight);
    if (keys & MK_MBUTTON) s.Include(ssMiddle);
    // The mouse message's key bits carry no Alt, so its state is read from the keyboard; a
    // negative value means the key is down.
    if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
    return s;
}
} // namespace

void TControl::MouseMessage(TMessage& Message) {
    UINT msg = Message.Msg;
    // A control that does not want double clicks gets a second press instead. Each double click
    // message lies 2 above its press (0x203 and 0x201 for the left button), so one subtraction
    // serves all three buttons.
    if (!(FControlStyle & csDoubleClicks) &&
        (msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK))
        msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    TShiftState shift = MouseShift(Message.WParam);
    int x = GET_X_LPARAM(Message.LParam), y = GET_Y_LPARAM(Message.LParam);
    bool capture = (FControlStyle & csCaptureMouse) != 0;
    switch (msg) {
    case WM_MOUSEMOVE:
        MouseMove(shift, x, y);
        break;
    case WM_LBUTTONDOWN:
        if (capture) SetMouseCapture(true);
        // The press arms a click and the release fires it, provided the pointer is still inside. A
        // press that is dragged off and released outside ends without Click.
        if (FControlStyle & csClickEvents) FControlState |= csClicked;
        FControlState |= csLButtonDown;
        MouseDown(mbLeft, shift, x, y);
        break;
    case WM_LBUTTONDBLCLK:
        if (capture) SetMouseCapture(true);
        FControlState |= csLButtonDown;
        // csClicked is not set here, so the release that ends a double click fires no further
        // Click. The sequence is press, Click, release, then DblClick, press and release.
        if (FControlStyle & csClickEvents) {
            DblClick();
            // The handler may have freed this control; then nothing of it may be touched any more.
            // The same holds after Click below.
            if (!detail::ControlAlive(this)) return;
        }
        MouseDown(mbLeft, shift | ssDouble, x, y);
        break;
    case WM_LBUTTONUP: {
        // Capture and the pressed state are given up before Click runs, so a handler that opens
        // another window does not hold on to the mouse. MouseUp follows Click.
        if (capture) SetMouseCapture(false);
        FControlState &= ~csLButtonDown;
        if (FControlState & csClicked) {
            FControlState &= ~csClicked;
            if (ClientRect().Contains(TPoint(x, y))) {
                Click();
                if (!detail::ControlAlive(this)) return;
            }
        }
        MouseUp(mbLeft, shift, x, y);
        break;
    }
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (capture) SetMouseCapture(true);
        MouseDown(msg == WM_RBUTTONDOWN ? mbRight : mbMiddle, shift, x, y);
        break;
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        if (capture) SetMouseCapture(true);
        MouseDown(msg == WM_RBUTTONDBLCLK ? mbRight : mbMiddle, shift | ssDouble, x, y);
        break;
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        if (capture) SetMouseCapture(false);
        MouseUp(msg == WM_RBUTTONUP ? mbRight : mbMiddle, shift, x, y);
        break;
    default:
        break;
    }
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}
void TControl::Click() {
    if (OnClick) OnClick(this);
}
void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}
void TControl::MouseEnter() {
    if (OnMouseEnter) OnMouseEnter(this);
}
void TControl::MouseLeave() {
    if (OnMouseLeave) OnMouseLeave(this);
}
bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    bool handled = false;
    if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    return handled;
}

bool TControl::MouseCapture() const {
    return detail::CaptureControl() == this;
}

void TControl::SetMouseCapture(bool value) {
    // Releasing works just for the present holder, so a control cannot take the capture away from
    // another one by passing false.
    if (value)
        detail::SetCaptureControl(this);
    else if (MouseCapture())
        detail::SetCaptureControl(nullptr);
}

// ------------------------------------------------------------ TGraphicControl

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), FImage(std::make_unique<QImage>(1, 1, QImage::Format_RGB32)),
      FCanvas(std::make_unique<TRasterCanvas>(FImage.get())) {
    // The first drawing after a reset puts the control on its parent's watch list, and the next
    // flush round collects the changed area. Without a parent there is no store or screen area to
    // bring up to date, so the record is dropped.
    FCanvas->OnFirstChange = [this] {
        if (FParent)
            FParent->WatchCanvas(this);
        else
            FCanvas->ResetChangedRect();
    };
}

TGraphicControl::~TGraphicControl() {
    // Done here and not left to ~TControl: RemoveControl recognises a graphic control by
    // dynamic_cast and uses its canvas, and both are gone by the time the base destructor runs.
    if (FParent) FParent->RemoveControl(this);
}

bool TGraphicControl::BindingCurrent() const {
    // The view points straight into the parent's pixels, so it is out of date once the store is
    // replaced, the pixels move or the bounds change. The generation number also tells apart new
    // pixels that happen to lie at the old address.
    const QImage* store = FParent ? FParent->FStore.get() : nullptr;
    if (store != FBoundStore || FBoundRect != BoundsRect()) return false;
    return !store ||
           (store->constBits() == FBoundBits && FParent->FStoreGeneration == FBoundGeneration);
}

void TGraphicControl::BindCanvas() {
    // What was drawn at the old place goes to the screen as a whole.
    if (FParent && !FCanvas->ChangedRect().IsEmpty()) FParent->RequestBlit(FBoundRect);
    // The changes were recorded relative to the old place and would be put in the wrong spot after
    // the binding moves.
    FCanvas->ResetChangedRect();
    QImage* store = FParent ? FParent->FStore.get() : nullptr;
    TRect r = BoundsRect();
    // The view covers just the part of the control that lies inside the store. For Left -10 and
    // width 50 it starts at store column 0 and is 40 wide, and the origin of -10 set below puts
    // logical x 10 on its first column.
    int l = std::max(r.Left, 0), t = std::max(r.Top, 0);
    int rr = std::min(r.Right, store ? store->width() : 0);
    int bb = std::min(r.Bottom, store ? store->height() : 0);
    if (store && rr > l && bb > t) {
        // The image made here borrows the store's memory and does not own it. It uses the store's
        // line length, since one row of the view is shorter than one of the store; a pixel takes 4
        // bytes.
        qsizetype bpl = store->bytesPerLine();
        uchar* bits = store->bits() + t * bpl + l * 4;
        *FImage = QImage(bits, rr - l, bb - t, bpl, QImage::Format_RGB32);
    } else {
        *FImage = QImage(1, 1, QImage::Format_RGB32); // nothing of it shows
    }
    FBoundStore = store;
    FBoundBits = store ? store->constBits() : nullptr;
    FBoundGeneration = FParent ? FParent->FStoreGeneration : 0;
    FBoundRect = r;
    FCanvas->SetImage(FImage.get());
    // Logical (0, 0) is the control's corner, also when it lies outside.
    FCanvas->SetOrigin(TPoint(std::min(r.Left, 0), std::min(r.Top, 0)));
}

TCanvas* TGraphicControl::Canvas() {
    // The store must have its pixels before the binding is checked, because making them changes
    // the generation and leaves the old view out of date.
    if (FParent) FParent->MakeStore();
    if (!BindingCurrent()) BindCanvas();
    return FCanvas.get();
}

TCanvas* TGraphicControl::MeasureCanvas() {
    // Skips the store and the binding, so that measuring does not make pixels. The canvas may
    // still be bound to an earlier place, so drawing belongs on Canvas().
    return FCanvas.get();
}

QImage* TGraphicControl::CanvasImage() {
    if (FParent) FParent->MakeStore();
    if (!BindingCurrent()) BindCanvas();
    // Written past the canvas, which cannot tell where.
    if (FParent) FParent->RequestBlit(BoundsRect());
    return FImage.get();
}

void TGraphicControl::Invalidate() {
    // There are no pixels of its own to redraw: the parent fills its background and paints its
    // overlapping graphic children anew, in order.
    if (FParent && FVisible) FParent->Invalidate();
}

void TGraphicControl::Repaint() {
    if (FParent && FVisible) FParent->Repaint();
}

void TGraphicControl::Update() {
    if (FParent) FParent->Update();
}

void TGraphicControl::BoundsChanged(bool moved, bool sized) {
    // Rebinding comes first, so that size handlers fired by the base method draw at the new place.
    // The repaint of the parent also restores the background where the control was.
    BindCanvas();
    if (FParent && FVisible) FParent->Invalidate();
    TControl::BoundsChanged(moved, sized);
}

// ---------------------------------------------------------------- TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
    FHandle = detail::AllocateWindowHandle([this](TMessage& m) { WndProc(m); }, this);
}

TWinControl::~TWinControl() {
    // Raised first, so that calls made during the teardown no longer queue paints, create a widget
    // or align children. After DeallocateHWnd no window message can reach the half-destroyed
    // control.
    FDestroyingWindow = true;
    MarkDestroying();
    detail::WinControlGone(this);
    DeallocateHWnd(FHandle);
    if (FParent) FParent->RemoveControl(this);
    // Done before the base destructor gets to it, while the child lists, the store and the widget
    // that the children refer to still exist.
    DestroyComponents();
    // Children that others own go too, before the widget they live in.
    for (auto* list : {&FControls, &FWinControls}) {
        while (!list->empty()) {
            // Freeing a child normally takes it off the list through RemoveControl; the check
            // below drops it if it is still there, so the loop makes progress either way.
            TControl* last = list->back();
            last->Free();
            if (!list->empty() && list->back() == last) list->pop_back();
        }
    }
    // Only after the children are gone, because removing a drawn graphic child may ask for another
    // blit and queue this control again.
    TPaintQueue::Get().Remove(this);
    TFlushClock::Get().Remove(this);
    if (FWidget) {
        // Deleting the widget can still produce events; without this they would be routed to a
        // control that is partly destroyed.
        if (auto* link = dynamic_cast<TWidgetLink*>(FWidget)) link->Control = nullptr;
        delete FWidget;
        FWidget = nullptr;
    }
    // The canvas goes first because it holds a pointer to the store's image.
    FCanvas.reset();
    FStore.reset();
}

int TWinControl::ControlCount() const {
    return static_cast<int>(FControls.size() + FWinControls.size());
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    // Graphic controls come first, then windowed ones: with 3 graphic and 2 windowed children,
    // index 3 is the first windowed one. Inserting a graphic control therefore shifts the indices
    // of the windowed ones.
    size_t i = static_cast<size_t>(index);
    return i < FControls.size() ? FControls[i] : FWinControls[i - FControls.size()];
}

bool TWinControl::ContainsControl(const TControl* control) const {
    for (const TControl* c = control; c; c = c->FParent)
        if (c == this) return true;
    return false;
}

TControl* TWinControl::ControlAtPos(TPoint p, bool allowDisabled) const {
    // Searched from the back because later controls are painted over earlier ones. Windowed
    // children are left out: their widgets get their own events.
    for (size_t i = FControls.size(); i-- > 0;) {
        TControl* c = FControls[i];
        if (!c->FVisible || (!c->FEnabled && !allowDisabled)) continue;
        if (c->BoundsRect().Contains(p)) return c;
    }
    return nullptr;
}

void TWinControl::InsertControl(TControl* control) {
    if (!control || control->FParent == this) return;
    // A control counts as containing itself, and the walk up from this one finds any deeper cycle.
    // Such a cycle would make walks like Showing or ClientOrigin endless.
    if (control == this || (dynamic_cast<TWinControl*>(control) &&
                            static_cast<TWinControl*>(control)->ContainsControl(this)))
        throw EInvalidOperation("A control cannot be its own parent");
    if (control->FParent) control->FParent->RemoveControl(control);
    control->FParent = this;
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        FWinControls.push_back(control);
        FTabList.push_back(win);
        // Once the parent has a widget, a windowed child needs one too. Without one here, the
        // child's is made later together with the parent's.
        if (FWidget) {
            if (!win->FWidget) {
                win->Widget();
            } else {
                win->FWidget->setParent(FWidget);
                win->ApplyGeometry();
                win->FWidget->setEnabled(win->FEnabled);
                // Qt hides a widget when its parent changes, so it has to be shown again.
                // ShowingChanged paints the store first, so the new picture is there when the
                // widget appears.
                if (win->FVisible) {
                    win->ShowingChanged();
                    win->FWidget->show();
                }
            }
        }
    } else {
        FControls.push_back(control);
        if (auto* g = dynamic_cast<TGraphicControl*>(control)) g->BindCanvas();
        if (control->FVisible) Invalidate();
    }
    if (control->Destroying()) return;
    // The three calls act just on settings the control still takes from its parent; ones it set
    // for itself stay.
    control->ParentColorChanged();
    control->ParentFontChanged();
    control->ParentShowHintChanged();
    if (control->FAlign != alNone) AlignControl(control);
}

void TWinControl::RemoveControl(TControl* control) {
    if (!control || control->FParent != this) return;
    // The form hears of it while FParent still stands and the control can be found in its tree. A
    // control or parent that is being freed skips this.
    if (!control->Destroying() && !Destroying()) {
        if (auto* form = GetParentForm(this)) form->ControlRemoving(control);
        detail::PointerMayHaveLeft(control);
    }
    control->FParent = nullptr;
    auto drop = [control](auto& v) {
        auto it = std::find(v.begin(), v.end(), control);
        if (it == v.end()) return false;
        v.erase(it);
        return true;
    };
    drop(FTabList);
    if (drop(FWinControls)) {
        auto* win = static_cast<TWinControl*>(control);
        // A control that stays alive keeps its widget for a later parent, merely hidden and
        // detached. One in its destructor deletes the widget itself.
        if (win->FWidget && !win->FDestroyingWindow) {
            win->FWidget->hide();
            win->FWidget->setParent(nullptr);
        }
    } else if (drop(FControls)) {
        if (auto* g = dynamic_cast<TGraphicControl*>(control)) {
            // Drawn, not yet on the screen: its last area goes.
            if (drop(FWatchedCanvases)) RequestBlit(g->FBoundRect);
            // FParent is already null, so this detaches the canvas from the store and gives it a 1
            // x 1 image of its own; later drawing cannot reach the parent's pixels.
            g->BindCanvas();
        }
        if (control->FVisible && !FDestroyingWindow) Invalidate();
    }
    if (control->FAlign != alNone && !FDestroyingWindow && !Destroying()) Realign();
}

void TWinControl::MoveInZOrder(TControl* control, bool toFront) {
    auto move = [&](std::vector<TControl*>& v) {
        auto it = std::find(v.begin(), v.end(), control);
        if (it == v.end()) return false;
        v.erase(it);
        // The end of the list is the front. Graphic and windowed controls have separate lists, so
        // a graphic control brought to the front still lies under the windowed siblings, whose
        // widgets cover the parent's store.
        if (toFront)
            v.push_back(control);
        else
            v.insert(v.begin(), control);
        return true;
    };
    if (move(FControls)) {
        if (control->FVisible) Invalidate();
    } else if (move(FWinControls)) {
        auto* win = static_cast<TWinControl*>(control);
        if (win->FWidget) {
            if (toFront)
                win->FWidget->raise();
            else
                win->FWidget->lower();
        }
    }
}

TPoint TWinControl::ClientOrigin() const {
    // For a window, Left and Top give the outer corner, so the frame and the strip above the
    // client area are added. For a child, the parent's client origin is the base: parent at 100,
    // Left 10 and a border of 1 give 111.
    if (IsTopLevel() || !FParent)
        return TPoint(FLeft + FFrameLeft, FTop + FFrameTop + FClientOffsetY);
    TPoint p = FParent->ClientOrigin();
    TPoint inside = ClientOffset();
    return TPoint(p.X + FLeft + inside.X, p.Y + FTop + inside.Y);
}

TPoint TWinControl::ClientOffset() const {
    int border = FSingleBorder && !IsTopLevel() ? 1 : 0;
    return TPoint(border, border + FClientOffsetY);
}

void TWinControl::SetSingleBorder(bool value) {
    if (value == FSingleBorder || IsTopLevel()) return;
    int clientWidth = ClientWidth(), clientHeight = ClientHeight();
    FSingleBorder = value;
    // One pixel on each side: a 100 pixel wide control keeps its width and its client area goes
    // from 100 to 98. The client origin moves by one as well, so the child widgets must be placed
    // again.
    int delta = value ? 2 : -2;
    FFrameWidth += delta; // the outer size stays
    FFrameHeight += delta;
    ResizeStore();
    for (TControl* c : FWinControls)
        static_cast<TWinControl*>(c)->ApplyGeometry();
    if (clientWidth != ClientWidth() || clientHeight != ClientHeight()) Realign();
    Invalidate();
    if (FWidget) FWidget->update();
}

void TWinControl::ClipToParentClient() {
    if (!FWidget || IsTopLevel()) return;
    // Qt clips a child widget to the parent's whole widget, border included, so a child reaching
    // over the edge would cover the border line. A mask keeps it off. FClippedByParent remembers
    // that a mask is set, so clearing happens just when needed.
    if (!FParent || !FParent->FSingleBorder) {
        if (FClippedByParent) FWidget->clearMask();
        FClippedByParent = false;
        return;
    }
    // Both rectangles are in the child's coordinates. With a parent client width of 98 and a child
    // at Left 90, width 20, the child's first 8 columns remain visible.
    QRect own(0, 0, FWidth, FHeight);
    QRect client(-FLeft, -FTop, FParent->ClientWidth(), FParent->ClientHeight());
    QRect visible = own.intersected(client);
    if (visible == own) {
        if (FClippedByParent) FWidget->clearMask();
        FClippedByParent = false;
        return;
    }
    // An empty region would clear the mask: a pixel outside hides it all.
    FWidget->setMask(visible.isEmpty() ? QRegion(-1, -1, 1, 1) : QRegion(visible));
    FClippedByParent = true;
}

bool TWinControl::Showing() const {
    if (IsTopLevel()) return FVisible;
    return FVisible && FParent && FParent->Showing();
}

void TWinControl::Invalidate() {
    if (FDestroyingWindow) return;
    // The mark is set even while the control is hidden and not queued; ShowingChanged looks at it
    // and paints when the control appears.
    FNeedsPaint = true;
    if (Showing()) TPaintQueue::Get().Add(this);
}

void TWinControl::Repaint() {
    if (FDestroyingWindow) return;
    if (!Showing()) {
        FNeedsPaint = true;
        return;
    }
    PaintWindow(); // the store is current now, the screen at the next flush
}

void TWinControl::Update() {
    if (FDestroyingWindow || !Showing()) return;
    // Paints at once whatever is outstanding. The control may stay in the paint queue, but the
    // pass skips it because the mark is gone.
    if (FNeedsPaint) PaintWindow();
}

// ------------------------------------------------------------------ alignment

void TWinControl::AdjustClientRect(TRect&) const {}

void TWinControl::AlignControl(TControl* control) {
    if (FDestroyingWindow || Destroying()) return;
    // One pass runs at a time. Requests raised under a caller's DisableAlign are noted, and the
    // last EnableAlign serves them with a full Realign.
    if (FAlignLevel != 0) {
        FControlState |= csAlignmentNeeded;
        return;
    }
    DisableAlign();
    TRect r = ClientRect();
    AlignControls(control, r);
    // The pass itself raises requests, as each SetBounds asks the parent to align. They are
    // dropped before EnableAlign, which would otherwise start another pass each time.
    FControlState &= ~csAlignmentNeeded;
    EnableAlign();
}

void TWinControl::Realign() {
    AlignControl(nullptr);
}

void TWinControl::DisableAlign() {
    ++FAlignLevel;
}

void TWinControl::EnableAlign() {
    // A surplus call does not push the level below zero, so a later DisableAlign still blocks.
    if (FAlignLevel > 0) --FAlignLevel;
    if (FAlignLevel == 0 && (FControlState & csAlignmentNeeded)) Realign();
}

void TWinControl::AlignControls(TControl* control, TRect& rect) {
    AdjustClientRect(rect);
    // The present position decides the order, so moving a control past a sibling changes places
    // with it. With equal tops or lefts, later controls go inside; with equal bottoms or rights,
    // the later one goes to the edge.
    auto before = [](const TControl* a, const TControl* b, TAlign kind) {
        switch (kind) {
        case alTop:
            return a->FTop < b->FTop;
        case alBottom:
            return a->FTop + a->FHeight >= b->FTop + b->FHeight;
        case alLeft:
            return a->FLeft < b->FLeft;
        case alRight:
            return a->FLeft + a->FWidth >= b->FLeft + b->FWidth;
        default:
            return false;
        }
    };
    std::vector<TControl*> all(FControls.begin(), FControls.end());
    all.insert(all.end(), FWinControls.begin(), FWinControls.end());
    // Top and bottom take the full width first, then left and right the height that remains, then
    // client the rest. In 300 x 200, a top bar 30 high and a left one 50 wide leave (50, 30) with
    // 250 x 170 for the client control.
    for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl*> list;
        if (control && control->FAlign == kind && control->FVisible && control->FParent == this)
            list.push_back(control);
        for (TControl* c : all) {
            if (c == control || c->FAlign != kind || !c->FVisible) continue;
            size_t j = 0;
            while (j < list.size() && !before(c, list[j], kind))
                ++j;
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(j), c);
        }
        for (TControl* c : list) {
            // SetBounds fires size handlers, which may free or reparent controls further down this
            // list.
            if (!detail::ControlAlive(c) || c->FParent != this) continue;
            // The edge controls may use up more than there is and turn the rectangle inside out;
            // the sizes then stay at 0.
            int w = std::max(rect.Width(), 0), h = std::max(rect.Height(), 0);
            switch (kind) {
            case alTop:
                c->SetBounds(rect.Left, rect.Top, w, c->FHeight);
                // The height is read again after SetBounds, since a handler may have changed it;
                // the next control starts at the edge that resulted.
                rect.Top += c->FHeight;
                break;
            case alBottom:
                c->SetBounds(rect.Left, rect.Bottom - c->FHeight, w, c->FHeight);
                rect.Bottom -= c->FHeight;
                break;
            case alLeft:
                c->SetBounds(rect.Left, rect.Top, c->FWidth, h);
                rect.Left += c->FWidth;
                break;
            case alRight:
                c->SetBounds(rect.Right - c->FWidth, rect.Top, c->FWidth, h);
                rect.Right -= c->FWidth;
                break;
            default:
                // The rectangle is not reduced, so several client-aligned controls lie on top of
                // each other with the same bounds.
                c->SetBounds(rect.Left, rect.Top, w, h);
                break;
            }
        }
    }
}

void TWinControl::SizeChanged() {
    Realign();
}

// ---------------------------------------------------------- focus and keys

void TWinControl::SetTabStop(bool value) {
    if (value == FTabStop) return;
    FTabStop = value;
    if (!Destroying()) Guarded(this, "CM_TABSTOPCHANGED", [&] { Perform(CM_TABSTOPCHANGED); });
}

int TWinControl::TabOrder() const {
    if (!FParent) return -1;
    auto& list = FParent->FTabList;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int value) {
    if (!FParent) return;
    auto& list = FParent->FTabList;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // The place is counted after the control has been taken out: moving A to 1 in A, B, C gives B,
    // A, C. A negative or too large value puts it last.
    size_t place = value < 0 ? list.size() : std::min(static_cast<size_t>(value), list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(place), this);
}

bool TWinControl::CanFocus() const {
    TForm* form = GetParentForm(this);
    if (!form) return false;
    // Each control from this one up to the form must be visible and enabled; the form's own state
    // is not asked.
    for (const TControl* c = this; c && c != form; c = c->FParent)
        if (!c->FVisible || !c->FEnabled) return false;
    return true;
}

bool TWinControl::Focused() const {
    TForm* form = GetParentForm(this);
    return form && form != this && form->ActiveControl() == this;
}

bool TWinControl::FocusShown() const {
    if (!Focused()) return false;
    const QWidget* w = GetParentForm(this)->WidgetIfMade();
    // Qt sets this attribute on a window when the focus was last moved by keyboard, so a focus
    // reached by clicking does not count as shown.
    return w && w->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void TWinControl::SetFocus() {
    TForm* form = GetParentForm(this);
    if (!form || !CanFocus()) return;
    if (form == this) {
        form->SetFocus();
        return;
    }
    form->FocusControl(this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
    for (TWinControl* c : FTabList) {
        // A container comes directly before its own contents, so the flat list follows the nested
        // tab order.
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool forward, bool checkTabStop,
                                          bool checkParent) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    auto it = std::find(list.begin(), list.end(), current);
    // If current is not in the list, the search starts one step outside: forward from the last
    // place, so the first step wraps to 0, and backward from 0, so it wraps to the end.
    size_t start =
        it != list.end() ? static_cast<size_t>(it - list.begin()) : (forward ? list.size() - 1 : 0);
    size_t i = start;
    // The step comes before the test, so current itself is tried last. It is returned when nothing
    // else qualifies, and the loop ends after one round.
    do {
        if (forward)
            i = i + 1 == list.size() ? 0 : i + 1;
        else
            i = i == 0 ? list.size() - 1 : i - 1;
        TWinControl* c = list[i];
        if (c->CanFocus() && (!checkTabStop || c->FTabStop) && (!checkParent || c->FParent == this))
            return c;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool forward, bool checkTabStop) {
    // Moving by tab stops searches the nested controls too; without tab stops the search keeps to
    // direct children.
    TWinControl* next = FindNextControl(current, forward, checkTabStop, !checkTabStop);
    if (next) next->SetFocus();
}

void TWinControl::Broadcast(TMessage& Message) {
    for (int i = 0; i < ControlCount(); ++i) {
        Controls(i)->WndProc(Message);
        // The first control that sets a result ends the round. Windowed children pass dialog keys
        // on to their own children in the same way, so the message reaches the whole tree.
        if (Message.Result != 0) return;
    }
}

void TWinControl::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        // Handlers get the key by reference and may change it or set it to 0 to swallow it. The
        // key is written back for the caller, and a result of 1 says that it was handled.
        auto key = static_cast<uint16_t>(Message.WParam);
        Message.Result = DoKeyDown(key, KeyShiftState()) ? 1 : 0;
        Message.WParam = key;
        return;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        auto key = static_cast<uint16_t>(Message.WParam);
        Message.Result = DoKeyUp(key, KeyShiftState()) ? 1 : 0;
        Message.WParam = key;
        return;
    }
    case WM_CHAR:
    case WM_SYSCHAR: {
        char c = static_cast<char>(Message.WParam);
        Message.Result = DoKeyPress(c) ? 1 : 0;
        // Going through unsigned char keeps a character such as 0xE4 from being sign-extended in
        // the wider WParam.
        Message.WParam = static_cast<unsigned char>(c);
        return;
    }
    case WM_GETDLGCODE:
        Message.Result = DefaultDialogCode();
        return;
    case CM_ENTER:
        DoEnter();
        return;
    case CM_EXIT:
        DoExit();
        return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
        Broadcast(Message);
        return;
    default:
        TControl::WndProc(Message);
    }
}

bool TWinControl::DoKeyDown(uint16_t& key, TShiftState shift) {
    TForm* form = GetParentForm(this);
    // With KeyPreview the form sees the key first and may use it up or alter it; the control then
    // gets the altered key. The form's handler may also have freed this control, and then the key
    // counts as handled. DoKeyUp and DoKeyPress work alike.
    if (form && form != this && form->KeyPreview() && form->DoKeyDown(key, shift)) return true;
    if (!detail::ControlAlive(this)) return true;
    KeyDown(key, shift);
    return key == 0;
}

bool TWinControl::DoKeyUp(uint16_t& key, TShiftState shift) {
    TForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && form->DoKeyUp(key, shift)) return true;
    if (!detail::ControlAlive(this)) return true;
    KeyUp(key, shift);
    return key == 0;
}

bool TWinControl::DoKeyPress(char& key) {
    TForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && form->DoKeyPress(key)) return true;
    if (!detail::ControlAlive(this)) return true;
    KeyPress(key);
    return key == 0;
}

void TWinControl::KeyDown(uint16_t& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}
void TWinControl::KeyUp(uint16_t& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}
void TWinControl::KeyPress(char& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
}
void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

// ------------------------------------------------------------------- widgets

QWidget* TWinControl::Widget() {
    // Widgets are made on first demand, and none is made once destruction has begun, so the result
    // may be null then.
    if (FWidget || FDestroyingWindow) return FWidget;
    if (!IsTopLevel() && FParent) FParent->Widget(); // may make ours on the way
    // Making the parent's widget also makes those of its windowed children, this one included;
    // without the second look a second widget would replace it.
    if (FWidget) return FWidget;
    detail::InstallInputRouter();
    FWidget = CreateWidget();
    if (auto* link = dynamic_cast<TWidgetLink*>(FWidget)) link->Control = this;
    FWidget->setMouseTracking(true);
    InitWidget();
    return FWidget;
}

QWidget* TWinControl::CreateWidget() {
    auto* w = new TControlWidget<QWidget>();
    if (FStore) {
        // The store covers the whole client area, so Qt need not erase the background before each
        // paint, which would flicker.
        w->setAttribute(Qt::WA_OpaquePaintEvent);
        w->setAttribute(Qt::WA_NoSystemBackground);
    }
    return w;
}

void TWinControl::InitWidget() {
    // The parent is set before the geometry because a child's position is relative to it.
    if (!IsTopLevel() && FParent && FParent->FWidget) FWidget->setParent(FParent->FWidget);
    ApplyGeometry();
    if (IsTopLevel()) FWidget->setWindowTitle(ToQString(ShownWindowTitle(FCaption)));
    FWidget->setEnabled(FEnabled);
    ApplyCursorToWidget();
    if (WidgetTakesInput()) FWidget->setFont(ToQFont(*FFont));
    // The children's widgets are made before this one shows, so the tree appears complete. The
    // size is read on each turn because creating a widget may change the list.
    for (size_t i = 0; i < FWinControls.size(); ++i)
        static_cast<TWinControl*>(FWinControls[i])->Widget();
    if (!IsTopLevel() && FParent && FVisible) {
        ShowingChanged();
        FWidget->setVisible(true);
    } else if (!IsTopLevel()) {
        FWidget->setVisible(false); // else it would show with its parent
    }
}

void TWinControl::ApplyGeometry() {
    if (!FWidget) return;
    if (IsTopLevel()) {
        // Qt puts a made window it knows no frame of by its client area (also
        // when the window manager has framed it and Qt has not read that):
        // the frame read last puts the client area inside the frame at
        // Left/Top.
        // Where the window manager tells frames, Qt's move() offsets the
        // client area by the frame Qt has read, which may lag behind the one
        // read last: the difference is made up.
        QPoint corner(FLeft, FTop);
        // With Left 100 and a last read frame of 8, the move goes to 100 if Qt also knows 8, and
        // to 108 if Qt still knows 0.
        if (FWidget->testAttribute(Qt::WA_WState_Created) && detail::WindowFrameTold(FWidget))
            corner +=
                QPoint(FFrameLeft, FFrameTop) - (FWidget->geometry().topLeft() - FWidget->pos());
        else if (FWidget->testAttribute(Qt::WA_WState_Created) &&
                 FWidget->frameGeometry() == FWidget->geometry())
            corner += QPoint(FFrameLeft, FFrameTop);
        FWidget->move(corner);
        FWidget->resize(std::max(ClientWidth(), 1), std::max(ClientHeight(), 1) + FClientOffsetY);
    } else {
        // The parent's border and top strip lie inside its widget but outside its client area:
        // Left 10 in a bordered parent puts the widget at 11.
        TPoint offset = FParent ? FParent->ClientOffset() : TPoint(0, 0);
        FWidget->setGeometry(FLeft + offset.X, FTop + offset.Y, FWidth, FHeight);
        ClipToParentClient();
    }
}

void TWinControl::SetClientOffsetY(int value) {
    if (value == FClientOffsetY) return;
    // The strip is counted as part of the frame. Going from 0 to 24 with a client height of 200
    // adds 24 to the frame and the outer height, and the client height stays 200. The fields are
    // set directly, so no size handlers run.
    int delta = value - FClientOffsetY;
    int clientHeight = ClientHeight();
    FClientOffsetY = value;
    FFrameHeight += delta; // the client area keeps its size
    FHeight = clientHeight + FFrameHeight;
    ApplyGeometry();
    for (TControl* c : FWinControls)
        static_cast<TWinControl*>(c)->ApplyGeometry();
    if (FWidget) FWidget->update();
}

void TWinControl::ReadFrameFromWidget() {
    if (!FWidget || !IsTopLevel() || !FWidget->isVisible()) return;
    QRect frame = detail::WindowFrameRect(FWidget);
    QRect client = FWidget->geometry();
    int fw = std::max(frame.width() - client.width(), 0);
    // The widget's height includes the top strip, so it is added to the frame part. A frame 238
    // high around a widget of 200 with a strip of 24 gives 38 + 24 = 62, which leaves a client
    // height of 176.
    int fh = std::max(frame.height() - client.height(), 0) + FClientOffsetY;
    // Before the window is on the screen an X11 window manager has not
    // framed it yet, and just after it may not have: an empty frame then
    // tells nothing.
    const QWindow* window = FWidget->windowHandle();
    if ((!window || !window->isExposed() || FrameAwaited()) && frame == client) return;
    FFrameLeft = client.x() - frame.x();
    FFrameTop = client.y() - frame.y();
    if (fw == FFrameWidth && fh == FFrameHeight) return;
    // The client area stays; the outer size takes the frame in.
    int cw = ClientWidth(), ch = ClientHeight();
    FFrameWidth = fw;
    FFrameHeight = fh;
    FWidth = cw + fw;
    FHeight = ch + fh;
}

bool TWinControl::DispatchWidgetEvent(QEvent* e) {
    // While the control is being freed only the blit goes on.
    if (Destroying() && e->type() != QEvent::Paint) return false;
    bool taken = false;
    Guarded(this, "event", [&] { taken = WidgetEvent(e); });
    return taken;
}

bool TWinControl::WidgetEvent(QEvent* e) {
    switch (e->type()) {
    case QEvent::Paint: {
        if (!FStore) return false;
        if (FStore->isNull()) PaintWindow(); // shown before anything asked for the pixels
        // This paint brings the outstanding area to the screen; a change after it needs a request
        // of its own. It comes after PaintWindow, whose own request sets the flag.
        FBlitPending = false;
        ++FScreenCopies;
        QPainter p(FWidget);
        QRect r = static_cast<QPaintEvent*>(e)->rect();
        TPoint offset = ClientOffset();
        QRect client(offset.X, offset.Y, FStore->width(), FStore->height());
        if (FSingleBorder && !IsTopLevel()) {
            p.setPen(QColor::fromRgb(ColorToQRgb(clWindowFrame)));
            p.setBrush(Qt::NoBrush);
            // A one pixel pen draws the right and bottom lines just past the rectangle's size, so
            // it is made one smaller to stay inside the widget.
            p.drawRect(QRect(0, 0, FWidth, FHeight).adjusted(0, 0, -1, -1));
        }
        r = r.intersected(client);
        // Each rectangle of the region: two small areas far apart do not
        // copy all that lies between them.
        for (const QRect& part : static_cast<QPaintEvent*>(e)->region()) {
            const QRect q = part.intersected(r);
            // The target is in widget coordinates and the source in store coordinates: with a
            // border, widget pixel (1, 1) shows store pixel (0, 0).
            if (!q.isEmpty()) p.drawImage(q, *FStore, q.translated(-offset.X, -offset.Y));
        }
        return true;
    }
    case QEvent::Resize: {
        ReadFrameFromWidget();
        // A window's widget is its client area (and menu bar), a child's
        // widget its whole bounds.
        QSize s = FWidget->size();
        int extraWidth = IsTopLevel() ? 0 : FFrameWidth;
        int extraHeight = IsTopLevel() ? FClientOffsetY : FFrameHeight;
        // A resize that came from ApplyGeometry normally matches the fields already and stops
        // here. A difference means the window system chose the size, and UpdateBounds is told so.
        if (s.width() - extraWidth != ClientWidth() || s.height() - extraHeight != ClientHeight())
            UpdateBounds(FLeft, FTop, s.width() - extraWidth + FFrameWidth,
                         s.height() - extraHeight + FFrameHeight, true);
        return false;
    }
    case QEvent::Move: {
        if (!IsTopLevel()) return false;
        ReadFrameFromWidget();
        const QPoint p = detail::WindowFrameCorner(FWidget);
        // Between two frames (shown again, not framed yet) Qt tells a corner
        // the window manager has yet to frame: the window's stays.
        if (detail::WindowUnframed(FWidget) && (FFrameLeft || FFrameTop)) return false;
        if (p.x() != FLeft || p.y() != FTop) UpdateBounds(p.x(), p.y(), FWidth, FHeight, true);
        return false;
    }
    case QEvent::Show:
        ReadFrameFromWidget();
        FBlitPending = false;
        return false;
    case QEvent::Hide:
        // The paint that was outstanding may not come any more. If the flag stayed set, QueueBlit
        // would take later changes for ones already handed to Qt.
        FBlitPending = false;
        return false;
    default:
        return false;
    }
}

void TWinControl::RequestBlit() {
    if (!FWidget) return;
    QueueBlit(TRect(0, 0, FWidget->width(), FWidget->height()));
}

TRect TWinControl::WidgetAreaOf(const TRect& clientArea) const {
    if (!FStore) return TRect();
    const TPoint offset = ClientOffset();
    // Swapped edges are put in order and the area is cut to the store, then shifted past the
    // border and top strip. In a bordered control, (0, 0, 10, 10) becomes (1, 1, 11, 11).
    TRect a =
        IntersectRect(NormalizeRect(clientArea), TRect(0, 0, FStore->width(), FStore->height()));
    if (a.IsEmpty()) return TRect();
    return TRect(a.Left + offset.X, a.Top + offset.Y, a.Right + offset.X, a.Bottom + offset.Y);
}

void TWinControl::RequestBlit(const TRect& clientArea) {
    if (!FWidget) return;
    const TRect a = WidgetAreaOf(clientArea);
    if (!a.IsEmpty()) QueueBlit(a);
}

void TWinControl::BlitWithChildren() {
    if (!FWidget || !FWidget->isVisible()) return;
    // The whole widget is handed to Qt right away, so the queued round and the recorded partial
    // areas are no longer needed.
    TFlushClock::Get().Remove(this);
    TakeCanvasChanges();
    FBlitArea = TRect();
    FBlitPending = true;
    FWidget->update();
    for (TControl* control : FControls)
        if (auto* child = dynamic_cast<TWinControl*>(control)) child->BlitWithChildren();
}

void TWinControl::WatchCanvas(TGraphicControl* g) {
    TRasterCanvas* canvas = g ? g->FCanvas.get() : FCanvas.get();
    if (!FWidget || !FWidget->isVisible()) {
        // Shown whole when it shows; the next drawing calls again.
        canvas->ResetChangedRect();
        return;
    }
    // A null g stands for the control's own canvas. The canvas stays listed until
    // TakeCanvasChanges reads its rectangle, so drawing that goes on after this call is included.
    if (!g)
        FWatchOwnCanvas = true;
    else if (std::find(FWatchedCanvases.begin(), FWatchedCanvases.end(), g) ==
             FWatchedCanvases.end())
        FWatchedCanvases.push_back(g);
    FBlitPending = true;
    TFlushClock::Get().Add(this, true);
}

void TWinControl::TakeCanvasChanges() {
    auto take = [this](TRasterCanvas& canvas, TPoint at) {
        // Read and reset together: the reset lets the canvas report its next first change, which
        // puts it back on the watch.
        const TRect r = canvas.ChangedRect();
        canvas.ResetChangedRect();
        FBlitArea = UnionRect(FBlitArea, WidgetAreaOf(TRect(r.Left + at.X, r.Top + at.Y,
                                                            r.Right + at.X, r.Bottom + at.Y)));
    };
    if (FWatchOwnCanvas && FCanvas) take(*FCanvas, TPoint(0, 0));
    FWatchOwnCanvas = false;
    for (TGraphicControl* g : FWatchedCanvases) {
        // The canvas draws into its view of the store, which starts at the
        // control's corner (or the store's where the control lies outside).
        const TRect b = g->FBoundRect;
        // A change at columns 0 to 5 of a control at Left 20 lands at store columns 20 to 25. With
        // Left -10 the view starts at store column 0, so nothing is added.
        take(*g->FCanvas, TPoint(std::max(b.Left, 0), std::max(b.Top, 0)));
    }
    FWatchedCanvases.clear();
}

void TWinControl::QueueBlit(const TRect& widgetArea) {
    if (!FWidget || !FWidget->isVisible()) return;
    if (FBlitPending && !FFlushQueued) {
        // Handed to Qt, not painted yet: Qt adds the area to that paint.
        FWidget->update(
            QRect(widgetArea.Left, widgetArea.Top, widgetArea.Width(), widgetArea.Height()));
        return;
    }
    FBlitArea = UnionRect(FBlitArea, widgetArea);
    // Together with FFlushQueued this gives two stages: both set means waiting for a round, the
    // pending flag alone means that Qt has the area but has not painted it.
    FBlitPending = true;
    TFlushClock::Get().Add(this);
}

void TWinControl::PaintWindow() {
    // Cleared before the handlers run, so an Invalidate made while painting leads to another pass
    // and is not lost.
    FNeedsPaint = false;
    if (!FStore) return;
    MakeStore();
    // The picture is built from back to front: background, the control's own Paint, then the
    // visible graphic children in list order.
    FStore->fill(ColorToQRgb(FColor));
    Guarded(this, "Paint", [&] { Paint(); });
    for (size_t i = 0; i < FControls.size(); ++i) {
        auto* g = dynamic_cast<TGraphicControl*>(FControls[i]);
        if (!g || !g->FVisible) continue;
        // An earlier Paint handler may have moved this control or resized the store, so its view
        // is checked just before use.
        if (!g->BindingCurrent()) g->BindCanvas();
        Guarded(g, "Paint", [&] { g->Paint(); });
    }
    RequestBlit();
}

void TWinControl::EnableStore() {
    if (FStore) return;
    // The null image marks a store that is wanted but has no pixels yet. CreateWidget, MakeStore
    // and the paint event tell the cases apart by it.
    FStore = std::make_unique<QImage>(); // the pixels come with the first use
    FCanvas = std::make_unique<TRasterCanvas>(FStore.get());
    FCanvas->OnFirstChange = [this] { WatchCanvas(nullptr); };
    ++FStoreGeneration;
}

void TWinControl::MakeStore() {
    if (!FStore || !FStore->isNull()) return;
    *FStore = QImage(std::max(ClientWidth(), 1), std::max(ClientHeight(), 1), QImage::Format_RGB32);
    FStore->fill(ColorToQRgb(FColor));
    // Views bound to the null image become out of date with this. The size above is at least 1 x
    // 1, since an image of no size is null and would be made again on each call.
    ++FStoreGeneration;
    FCanvas->SetImage(FStore.get());
}

QImage* TWinControl::Store() {
    MakeStore();
    // The pixels may be written directly, past the canvas.
    if (FStore) RequestBlit(TRect(0, 0, FStore->width(), FStore->height()));
    return FStore.get();
}

TCanvas* TWinControl::StoreCanvas() {
    if (!FCanvas) return nullptr;
    MakeStore();
    return FCanvas.get();
}

void TWinControl::ResizeStore() {
    if (!FStore || FStore->isNull()) return; // made at the size of its first use
    int w = std::max(ClientWidth(), 1), h = std::max(ClientHeight(), 1);
    if (FStore->width() == w && FStore->height() == h) return;
    QImage fresh(w, h, QImage::Format_RGB32);
    fresh.fill(ColorToQRgb(FColor));
    // The overlapping part is kept, and new space shows the control's colour until the repaint.
    // Rows are copied one by one, 4 bytes to a pixel, because the two images have different line
    // lengths.
    int cw = std::min(w, FStore->width()), ch = std::min(h, FStore->height());
    for (int y = 0; y < ch; ++y)
        std::memcpy(fresh.scanLine(y), FStore->constScanLine(y), static_cast<size_t>(cw) * 4);
    *FStore = std::move(fresh); // the same QImage object: canvases keep their pointer
    ++FStoreGeneration;
    FCanvas->SetImage(FStore.get());
    // The children's views still point into the old pixels, which the move has released, so they
    // are bound again at once.
    for (TControl* c : FControls)
        if (auto* g = dynamic_cast<TGraphicControl*>(c)) g->BindCanvas();
}

void TWinControl::ShowingChanged() {
    if (!Showing()) return;
    // What was invalidated while hidden is painted now, before the widget shows, and then the same
    // is done for the windowed children that show with it.
    if (FNeedsPaint) PaintWindow();
    for (size_t i = 0; i < FWinControls.size(); ++i)
        static_cast<TWinControl*>(FWinControls[i])->ShowingChanged();
}

void TWinControl::VisibleChanged() {
    if (FVisible) {
        // Without a parent widget there is nothing to show in yet; InitWidget makes this control
        // visible when the parent's widget is made.
        if (!IsTopLevel() && !(FParent && FParent->FWidget)) return; // shows with its parent
        Widget();
        ShowingChanged();
        FWidget->setVisible(true);
    } else {
        if (!Destroying())
            if (auto* form = GetParentForm(this); form && form != this) form->ControlRemoving(this);
        if (FWidget) FWidget->setVisible(false);
        FBlitPending = false;
    }
}

void TWinControl::EnabledChanged() {
    if (!FEnabled && !Destroying())
        if (auto* form = GetParentForm(this); form && form != this) form->ControlRemoving(this);
    if (FWidget) FWidget->setEnabled(FEnabled);
    Invalidate();
}

void TWinControl::CaptionChanged() {
    if (FWidget && IsTopLevel()) FWidget->setWindowTitle(ToQString(ShownWindowTitle(FCaption)));
}

void TWinControl::CursorChanged() {
    ApplyCursorToWidget();
}

void TWinControl::FontChanged() {
    if (FWidget && WidgetTakesInput()) FWidget->setFont(ToQFont(*FFont));
    Invalidate();
}

void TWinControl::ApplyCursorToWidget() {
    if (!FWidget) return;
    if (FCursor == crDefault)
        FWidget->unsetCursor();
    else
        FWidget->setCursor(detail::CursorShape(FCursor));
}

void TWinControl::BoundsRejected() {
    // The fields did not change, but the widget may have another size than they say, so their
    // values are applied again.
    ApplyGeometry();
}

void TWinControl::BoundsChanged(bool moved, bool sized) {
    // Bounds that came from the window are already in force; setting them again would work against
    // a user who is still dragging the edge.
    if (!BoundsFromWindow()) ApplyGeometry();
    if (sized) {
        // The store gets its new size before the base method fires the size handlers, so drawing
        // done there lands in the right pixels.
        ResizeStore();
        Invalidate();
        // The children's masks depend on this control's client size, so they are worked out anew
        // even though the children did not move.
        if (FSingleBorder)
            for (TControl* c : FWinControls)
                static_cast<TWinControl*>(c)->ClipToParentClient();
    }
    TControl::BoundsChanged(moved, sized);
}

// ------------------------------------------------------------- TCustomControl

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {
    EnableStore();
}

std::string WindowTitleOf(const std::string& caption) {
    std::string title;
    title.reserve(caption.size());
    for (char c : caption) {
        // Leading spaces are dropped and runs of spaces shrink to one, which leaves at most one at
        // the end to remove: "  My   App " becomes "My App".
        if (c == ' ' && (title.empty() || title.back() == ' ')) continue;
        title += c;
    }
    if (!title.empty() && title.back() == ' ') title.pop_back();
    return title;
}

std::string ShownWindowTitle(const std::string& caption) {
    std::string title = WindowTitleOf(caption);
    // A caption that is empty or made up of spaces falls back to the application's title, tidied
    // in the same way.
    return title.empty() ? WindowTitleOf(Application.Title()) : title;
}

} // namespace kardeno
