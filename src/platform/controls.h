// Controls: the visual component model.
//
// TControl           everything visible: parent, bounds and Align, Visible,
//                    Enabled, Caption, Color and Font (inherited from the
//                    parent while ParentColor/ParentFont), Hint/ShowHint,
//                    Cursor, PopupMenu, z-order, Perform/WndProc, the mouse
//                    events, Invalidate/Repaint, OnResize.
//   TGraphicControl  window-less: no handle, no widget; it paints into its
//                    parent's backing store through its own Canvas.
//   TWinControl      windowed: a message handle (HWND) from construction to
//                    destruction, child controls, focus, tab order, the key
//                    events, and one Qt widget, made when first needed
//                    (CreateWidget) and owned by the control alone.
//     TCustomControl a windowed control with a backing store and a Canvas;
//                    TForm (forms.h) is one.
//
// Handles. A TWinControl's Handle() is allocated in its constructor
// (messages.h) and ends in its destructor, independent of the widget: posting
// to it works before the window exists, and posts after the control died are
// refused or dropped. WndProc gets posted, sent and performed messages alike;
// the framework's own (mouse, keys, enter/exit, wheel, parent changes) are
// handled there and turned into the virtual handlers (MouseDown, KeyDown,
// DoEnter ...), which fire the events; the rest goes to DefaultHandler.
//
// Geometry is ours. Left/Top/Width/Height live in the control and are pushed
// to the widget; a change made by the window system (a user resizing a
// window) is read back from the widget. Any change of bounds runs, at once,
// re-entrantly and also when hidden: Constraints first, then
// WM_WINDOWPOSCHANGED, then (size changed) WM_SIZE, the layout of the aligned
// children and Resize/OnResize, and last the parent's layout when the control
// is aligned. For a top-level form Left/Top is the frame's position,
// Width/Height the outer size and ClientWidth/ClientHeight the client area;
// the client area is what is kept when the frame's size becomes known (and a
// form shown for the first time takes the frame the window system gave the
// last form of its border style). A form's menu bar lies above the client
// area (ClientOffsetY); the outer height takes it in. A child control with a
// single border (SetSingleBorder) draws a one-pixel clWindowFrame frame
// around its client area, which then starts at (1, 1) of its bounds and is
// two pixels smaller each way; its windowed children are clipped to it.
//
// Alignment. alTop, alBottom, alLeft, alRight and alClient children are laid
// out in the parent's client area (AdjustClientRect) in that order of kinds;
// within a kind by position, the control that changed first among equals.
// Turning alTop/alBottom into alLeft/alRight (or back) swaps width and
// height. DisableAlign/EnableAlign bracket bulk changes.
//
// Backing stores. A windowed control with a canvas (TCustomControl, TForm)
// keeps a persistent QImage (RGB32) of its client size, made when first used
// (its canvas, Store(), the first paint) rather than with the control, so
// that windows made at start-up and never shown hold no pixels; drawing
// happens at once into that store through a TRasterCanvas, also outside
// Paint. Qt's paint events only copy the store to the screen: what a canvas
// draws goes, as the area it drew, at the next paint cycle, or, when copies
// went out less than a pace ago, at the pace's end (ScreenFlushRounds): two
// screen frames, one while the user works a window. A resize keeps the old
// pixels, clears the rest to Color and invalidates.
// Painting (PaintWindow) clears the store to Color, runs Paint (OnPaint for
// forms), then the Paint of every visible window-less child in Controls[]
// order (z-order), each clipped to its bounds. Paint runs when the control
// first shows, after a resize, after Invalidate (coalesced: one paint for
// any number of calls, from a low-priority event, after pending posted
// messages) and at once on Repaint (the store is current when it returns;
// the screen follows with the next copy).
//
// Window-less children. A TGraphicControl's Canvas draws straight into the
// parent's store through a QImage that shares the store's pixels at the
// visible part of the control's rectangle, so drawing lands at once, clipped,
// and pen modes read what the parent drew. The canvas origin keeps logical
// (0, 0) at the control's corner, also when it sticks out to the left or top
// of its parent. Invalidate/Repaint of a window-less control repaint its
// parent.
//
// Children. Controls(i) lists the window-less children first, then the
// windowed ones, each in z-order (BringToFront/SendToBack move a control
// among those of its kind). Windowed children lie above all window-less ones
// (their widgets are Qt children of the parent's widget).
//
// Mouse input (routed by input.cpp, an application event filter). Window-less
// children are hit-tested topmost first, hidden and disabled ones skipped; the
// control found (else the windowed control) gets WM_LBUTTONDOWN & co. in its
// own coordinates: a press fires OnMouseDown; a left release inside fires
// OnClick, then OnMouseUp; the second press of a double click fires
// OnDblClick, then OnMouseDown with ssDouble, its release OnMouseUp. The
// pressed control (csCaptureMouse) gets every move and the release, also
// outside it. A windowed control with csFocusOnClick (push buttons) takes the
// focus before the press is handled. A right press fires OnMouseDown, then
// pops up the PopupMenu of the control or its nearest parent with one through
// PopupMenuHook. CM_MOUSEENTER/CM_MOUSELEAVE (OnMouseEnter/OnMouseLeave)
// follow the control under the pointer, window-less ones too; its Cursor
// shows. The wheel (±120 a notch, either axis) goes to the focused control as
// CM_MOUSEWHEEL, then to its parents until an OnMouseWheel sets Handled.
// After each move and when idle Application.Hint becomes the long part of the
// hint of the control under the pointer or its nearest parent with one; a
// tooltip shows the short part while ShowHint.
//
// Key input. Keys go to the focused control of the form (ActiveControl, else
// the form). Tab (without Ctrl), the arrows, Enter and Escape first ask the
// control's dialog code (WM_GETDLGCODE, DefaultDialogCode: DLGC_WANTTAB,
// DLGC_WANTARROWS, DLGC_WANTALLKEYS); when it does not want them the form
// handles them (CM_DIALOGKEY: Tab moves in tab order, arrows among the
// siblings, Enter clicks the focused push button or the Default one, Escape
// the Cancel one) and no key-down or character follows; the key-up still
// comes. Otherwise WM_KEYDOWN, WM_CHAR, WM_KEYUP: each reaches the form's
// handler first under KeyPreview, then the control's unless the key became 0.
// Key codes are virtual-key codes (keys.h). A native widget
// (WidgetTakesInput) gets the key after the handlers unless they took it.
//
// Focus. SetFocus does nothing where the control cannot have the focus (not
// visible or enabled up to its form, or on no form). A focus change fires
// OnExit of the controls left, then OnEnter of those entered (containers
// too), at once; a handler moving the focus again ends the rest. Window-less
// controls never have the focus. Hiding, disabling or removing the focused
// control (or one holding it) takes the focus to the form.
//
// Extending. Platform code (never program code) includes controls_qt.h. A
// control backed by a native Qt widget overrides CreateWidget to return a
// TControlWidget<QSomething> (the bridge that hands every Qt event to
// WidgetEvent first), WidgetTakesInput (true) and has no store; InitWidget
// pushes further state; WidgetEvent sees the widget's other events (paint,
// geometry, show, activation). Push buttons override IsPushButton,
// IsDefaultButton, IsCancelButton and Click (setting the form's ModalResult
// before calling the inherited Click). ControlOfWidget maps a widget back to
// its control; ExcludeFromInputRouting marks a child widget (a menu bar)
// whose input stays Qt's.
//
// Lifetime. Components are freed with Free() (classes.h). A TWinControl frees
// its owned components, then its remaining child controls, then its widget.
// Once BeforeDestruction has begun (csDestroying) only OnDestroy fires. The
// "being created" mark (SetCreating, csCreating in ControlState) is the
// control's own: the framework's events fire regardless.
//
// Exceptions from handlers called here (OnResize, Paint, messages ...) are
// reported by Application and end only that handler (application.h).
#pragma once

#include "platform/classes.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QEvent;
class QImage;
class QWidget;

namespace kardeno {

class TControl;
class TWinControl;
class TForm;
class TRasterCanvas;
class TPopupMenu; // menus.h

// The default colour of forms and panels.
constexpr TColor DefaultControlColor = clBtnFace;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
// Border styles: controls use bsNone and bsSingle, forms all of them.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;

// Limits of a control's outer size; 0 is no limit.
struct TSizeConstraints {
    int MinWidth = 0;
    int MinHeight = 0;
    int MaxWidth = 0;
    int MaxHeight = 0;
    friend bool operator==(const TSizeConstraints&, const TSizeConstraints&) = default;
};
enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Mouse pointer shapes: Screen.Cursors() ids. Negative ids are the standard
// shapes; positive ones are the program's own (Screen.SetCursors).
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1; // hidden
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSize = -5; // the same shape as crSizeAll
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// ControlStyle bits.
enum : unsigned {
    csAcceptsControls = 1u << 0,
    csCaptureMouse = 1u << 1, // a press captures the mouse until the release
    csClickEvents = 1u << 2,  // a left press and release inside make Click()
    csDoubleClicks = 1u << 3, // double clicks come as such (else as presses)
    csOpaque = 1u << 4,
    csFocusOnClick = 1u << 5, // a left press gives a windowed control the focus first
};

// ControlState bits.
enum : unsigned {
    csLButtonDown = 1u << 0,
    csClicked = 1u << 1, // a left press that may end in Click()
    csFocusing = 1u << 2,
    csCreating = 1u << 3, // being built: the control's own code leaves events alone
    csAlignmentNeeded = 1u << 4,
};

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent = std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta,
                                            TPoint MousePos, bool& Handled)>;
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
// The character typed: ASCII, Latin-1 above 127; Backspace 8, Enter 13,
// Escape 27. Setting it to 0 drops it.
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

// Pops up menu at screenPos for sender (the control whose PopupMenu it is);
// menus.cpp installs it. Unset, a right press shows nothing.
using TPopupMenuHook = std::function<void(TPopupMenu* menu, TPoint screenPos, TControl* sender)>;
extern TPopupMenuHook PopupMenuHook;

// Rounds of copies from the backing stores to the screen so far: at most one
// per two screen frames (the primary screen's refresh rate, else 60 Hz), one
// per frame within 300 ms of the user's mouse or keyboard, however often the
// stores change.
uint64_t ScreenFlushRounds();
// Whether drawing in a store still waits for its round to the screen.
bool ScreenFlushPending();

// A hint is "short|long": the tooltip shows the short part, Application.Hint
// gets the long one. Without "|" both are the whole text.
std::string GetShortHint(const std::string& hint);
std::string GetLongHint(const std::string& hint);

// The state of a key or mouse button (VK_SHIFT, VK_CONTROL, VK_MENU,
// VK_LBUTTON, VK_RBUTTON, VK_MBUTTON) as of the input event being handled:
// negative while down.
int16_t GetKeyState(int vk);
// The modifiers and mouse buttons held, as of the input event being handled.
TShiftState CurrentShiftState();
// The modifiers alone (Shift, Alt, Ctrl): the shift state of key events.
TShiftState KeyShiftState();

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;
    const char* ClassName() const override { return "TControl"; }

    TWinControl* Parent() const { return FParent; }
    // Moves the control into parent's Controls[] (nullptr: none).
    virtual void SetParent(TWinControl* parent);

    // Bounds in the parent's client coordinates (top-level forms: screen).
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
    void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
    void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
    void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    virtual int ClientWidth() const { return FWidth; }
    virtual int ClientHeight() const { return FHeight; }
    void SetClientWidth(int value);
    void SetClientHeight(int value);
    TRect ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }
    // Limits Width and Height from now on; the current size is put inside
    // them at once.
    const TSizeConstraints& Constraints() const { return FConstraints; }
    void SetConstraints(const TSizeConstraints& value);

    // Where the control sits in its parent's client area: alTop, alBottom,
    // alLeft, alRight and alClient controls are laid out at once whenever
    // the parent's size, their own bounds, their visibility or their Align
    // change (see TWinControl::AlignControls).
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign value);

    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and so are all parents up to a shown top-level window.
    virtual bool Showing() const;

    // A disabled control gets no mouse or key input; a disabled windowed
    // control disables its children's windows too.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& value);

    // Color: setting it clears ParentColor; with ParentColor the control
    // takes its parent's colour, now and on every change.
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);

    // The font: a change clears ParentFont; with ParentFont the control
    // takes its parent's font, now and on every change. SetFont copies.
    TFont* Font() const { return FFont.get(); }
    void SetFont(const TFont& value) { FFont->Assign(value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool value);

    // Hint "short|long"; ShowHint shows the short part as a tooltip. Setting
    // ShowHint clears ParentShowHint; with ParentShowHint it follows the parent.
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& value) { FHint = value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool value);

    // The pointer shape over the control (crDefault: the parent's).
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);

    // The menu a right press pops up (through PopupMenuHook). The control is
    // told when the menu is freed and forgets it.
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    template <class M> void SetPopupMenu(M* menu) { SetPopupMenu(menu, menu); }
    void SetPopupMenu(std::nullptr_t) { SetPopupMenu(nullptr, nullptr); }
    // The same with the menu's component side given apart (menus.h's
    // TPopupMenu is one).
    void SetPopupMenu(TPopupMenu* menu, TComponent* component);

    unsigned ControlStyle() const { return FControlStyle; }
    void SetControlStyle(unsigned value) { FControlStyle = value; }
    unsigned ControlState() const { return FControlState; }
    void SetControlState(unsigned value) { FControlState = value; }
    // The "being created" mark (csCreating): set it while building a control
    // whose own code must not react yet; the framework's events still fire.
    bool Creating() const { return (FControlState & csCreating) != 0; }
    void SetCreating(bool value);

    // Z-order among the siblings of the same kind (window-less children stay
    // below windowed ones).
    virtual void BringToFront();
    virtual void SendToBack();

    // The screen position of the client area's top-left corner.
    virtual TPoint ClientOrigin() const;
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;

    // Marks the control for painting (coalesced).
    virtual void Invalidate();
    // Paints at once.
    virtual void Repaint();
    void Refresh() { Repaint(); }
    // Paints now what is marked for painting.
    virtual void Update() {}

    // Calls WndProc at once and returns Result; exceptions reach the caller.
    LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    // Handles the framework's messages (mouse, enter/leave, wheel, parent
    // changes ...), the rest goes to DefaultHandler. Override to see every
    // message; call the base for the ones not taken.
    virtual void WndProc(TMessage& Message);
    // Messages WndProc leaves alone; does nothing here.
    virtual void DefaultHandler(TMessage& Message);

    // Fires OnClick (also called by code: a button's click).
    virtual void Click();
    // True while a mouse button pressed on this control is held.
    bool MouseCapture() const;
    void SetMouseCapture(bool value);

    TNotifyEvent OnResize;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TMouseWheelEvent OnMouseWheel;

protected:
    // Fires OnResize; runs after every size change.
    virtual void Resize();
    // Before Visible changes (forms fire OnShow/OnHide here).
    virtual void VisibleChanging(bool newValue);
    virtual void VisibleChanged();
    virtual void EnabledChanged();
    virtual void CaptionChanged() {}
    virtual void ColorChanged() { Invalidate(); }
    virtual void CursorChanged() {}
    // After Font changed (windowed controls give it to their widget).
    virtual void FontChanged() { Invalidate(); }
    // After the fields changed: steps of a move or resize.
    virtual void BoundsChanged(bool moved, bool sized);
    // Between WM_SIZE and Resize (windowed controls align their children).
    virtual void SizeChanged() {}
    // Sets the fields and runs BoundsChanged; fromWindow: the window system
    // made the change, so nothing is pushed back to the widget.
    void UpdateBounds(int left, int top, int width, int height, bool fromWindow);
    bool BoundsFromWindow() const { return FBoundsFromWindow; }
    // The parent lays out its aligned children again (this one first).
    void RequestAlign();
    // Puts a size inside Constraints (a form also keeps its menu bar whole).
    virtual void ConstrainSize(int& width, int& height) const;
    virtual void ConstraintsChanged() {}
    // A size asked for lay outside Constraints and nothing changed.
    virtual void BoundsRejected() {}

    // Mouse and click handlers: they fire the events.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DblClick();
    virtual void MouseEnter();
    virtual void MouseLeave();
    // OnMouseWheel; true when handled.
    virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);

    void Notification(TComponent* component, TOperation operation) override;

    TWinControl* FParent = nullptr;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    bool FVisible = true;
    bool FEnabled = true;
    std::string FCaption;
    TColor FColor = DefaultControlColor;
    bool FParentColor = true;
    TAlign FAlign = alNone;
    std::string FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TCursor FCursor = crDefault;
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
    TSizeConstraints FConstraints;
    unsigned FControlStyle = csCaptureMouse | csClickEvents | csDoubleClicks;
    unsigned FControlState = 0;

private:
    friend class TWinControl;
    void MouseMessage(TMessage& Message);
    void ParentColorChanged();
    void ParentShowHintChanged();
    void ParentFontChanged();
    void FontObjectChanged();

    bool FTakingParentFont = false;

    bool FBoundsFromWindow = false;
    TPopupMenu* FPopupMenu = nullptr;
    TComponent* FPopupMenuComponent = nullptr;
};

class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;
    const char* ClassName() const override { return "TGraphicControl"; }

    // Draws into the parent's store at this control's rectangle, clipped.
    TCanvas* Canvas();
    // For the platform: the image Canvas() draws into (a view of the store).
    QImage* CanvasImage();
    void Invalidate() override;
    void Repaint() override;
    void Update() override;

protected:
    virtual void Paint() {}
    void BoundsChanged(bool moved, bool sized) override;
    // The canvas for text metrics only: it neither makes the parent's store
    // nor asks for a copy to the screen, so that sizing a label of a window
    // that never shows costs no image. Draw through Canvas().
    TCanvas* MeasureCanvas();

private:
    friend class TWinControl;
    void BindCanvas();
    bool BindingCurrent() const;

    std::unique_ptr<QImage> FImage; // shares the parent store's pixels
    std::unique_ptr<TRasterCanvas> FCanvas;
    const QImage* FBoundStore = nullptr;
    const unsigned char* FBoundBits = nullptr;
    uint64_t FBoundGeneration = 0;
    TRect FBoundRect;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;
    const char* ClassName() const override { return "TWinControl"; }

    HWND Handle() const { return FHandle; }
    bool HandleAllocated() const { return FHandle != 0; }

    int ControlCount() const;
    // Window-less children first, then windowed; EListError out of range.
    TControl* Controls(int index) const;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    bool ContainsControl(const TControl* control) const;
    // The topmost visible window-less child at p (client coordinates),
    // skipping disabled ones unless allowDisabled; nullptr when none.
    TControl* ControlAtPos(TPoint p, bool allowDisabled = false) const;

    int ClientWidth() const override { return FWidth - FFrameWidth; }
    int ClientHeight() const override { return FHeight - FFrameHeight; }
    TPoint ClientOrigin() const override;
    bool Showing() const override;
    void Invalidate() override;
    void Repaint() override;
    void Update() override;

    // --- alignment
    // Lays out the aligned children in the client area (after
    // AdjustClientRect): alTop, alBottom, alLeft, alRight, then alClient.
    // Within one kind the order is by position (top for alTop, bottom edge
    // for alBottom ...); the control that asked comes first among equals.
    void Realign();
    // Between DisableAlign and the matching EnableAlign no layout runs; the
    // last EnableAlign runs one when needed.
    void DisableAlign();
    void EnableAlign();
    // The area the aligned children share; panels with borders shrink it.
    virtual void AdjustClientRect(TRect& rect) const;

    // --- focus and keys
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value);
    // The place in the parent's tab order (0 first); out of range: last.
    int TabOrder() const;
    void SetTabOrder(int value);
    // Visible and enabled up to its form.
    virtual bool CanFocus() const;
    bool Focused() const;
    // Focused, and its window shows the focus (the keyboard is in use): a
    // control that paints itself draws its focus frame then.
    bool FocusShown() const;
    // Gives the control the focus; does nothing where it cannot have it.
    virtual void SetFocus();
    // The windowed descendants in tab order, depth first.
    void GetTabOrderList(std::vector<TWinControl*>& list) const;
    // The next (or previous) control after current in this control's tab
    // order list that can take the focus; with checkTabStop only tab stops,
    // with checkParent only this control's own children. nullptr when none.
    TWinControl* FindNextControl(TWinControl* current, bool forward, bool checkTabStop,
                                 bool checkParent) const;
    void SelectNext(TWinControl* current, bool forward, bool checkTabStop);
    // Sends the message to each child until one sets Result.
    void Broadcast(TMessage& Message);

    // Push buttons (stdctrls) answer these; the form's Enter and Escape
    // handling uses them: Enter clicks the focused push button, else the
    // first Default button; Escape the first Cancel button.
    virtual bool IsPushButton() const { return false; }
    virtual bool IsDefaultButton() const { return false; }
    virtual bool IsCancelButton() const { return false; }

    void WndProc(TMessage& Message) override;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;

    // --- for the platform's own code
    // The widget, made (with its parent's) when first needed.
    QWidget* Widget();
    QWidget* WidgetIfMade() const { return FWidget; }
    // Where the client area starts in the widget (a form's menu bar lies
    // above it); (0, 0) for most controls.
    int ClientOffsetY() const { return FClientOffsetY; }
    // The same in both directions: a child control with a border starts its
    // client area inside the frame, at (1, 1).
    TPoint ClientOffset() const;
    // A child control's one-pixel clWindowFrame frame around its client area
    // (SetSingleBorder, for controls with a BorderStyle).
    bool SingleBorder() const { return FSingleBorder; }
    // The backing store; nullptr for controls without one. Its pixels are
    // made on first use (this call, the canvas, painting), not with the
    // control: windows that never show and are never drawn into cost none.
    QImage* Store();
    uint64_t StoreGeneration() const { return FStoreGeneration; }
    // Asks Qt to copy the store to the screen: at the next paint cycle, or
    // at the pace's end when the last copies went out less than a pace ago
    // (see ScreenFlushRounds). Without an area the whole widget goes; with
    // one (client coordinates) only that part, so that a window-less child's
    // drawing does not repaint the whole window.
    // Drawing through a canvas needs neither: the canvas reports the area
    // it drew; pixels written past it (Store, CanvasImage) ask for a copy.
    void RequestBlit();
    void RequestBlit(const TRect& clientArea);
    // Hands the whole control and its windowed children to Qt now, ahead of
    // the pace, so that they reach the screen in one paint cycle: for parts
    // that must never show apart (a reading's digits and the unit beside
    // them), where one part shown again would otherwise go out at once and
    // the other at the pace's end.
    void BlitWithChildren();
    // How often the store was copied to the screen (paint events).
    uint64_t ScreenCopies() const { return FScreenCopies; }
    // Paints into the store now: clear, Paint, window-less children.
    void PaintWindow();
    bool NeedsPaint() const { return FNeedsPaint; }
    // Whether the widget does its own input (native Qt controls): routed
    // mouse and key events are handed on to it after the handlers.
    virtual bool WidgetTakesInput() const { return false; }

protected:
    // Makes the widget; the default is a plain widget showing the store.
    virtual QWidget* CreateWidget();
    // Pushes the control's state (geometry, caption, visibility) to a new
    // widget; the windowed children's widgets follow.
    virtual void InitWidget();
    // Qt events for the widget other than input (which the application's
    // input router handles); true when taken (Qt does nothing more).
    virtual bool WidgetEvent(QEvent* e);
    // A window of its own (a form without parent).
    virtual bool IsTopLevel() const { return false; }
    virtual void ApplyGeometry();
    // Draws the client area into the store (TCustomControl, TForm).
    virtual void Paint() {}
    // Gives the control a backing store and a canvas on it.
    void EnableStore();
    TCanvas* StoreCanvas();
    // Showing() may have changed: paint what needs it, tell the children.
    virtual void ShowingChanged();
    // WM_GETDLGCODE's answer when WndProc does not change it: DLGC_* bits
    // for the keys the control handles itself (Tab, arrows, Enter, Escape).
    virtual LRESULT DefaultDialogCode() const { return 0; }
    // The keys: the form first (KeyPreview), then these, which fire the events.
    virtual void KeyDown(uint16_t& Key, TShiftState Shift);
    virtual void KeyUp(uint16_t& Key, TShiftState Shift);
    virtual void KeyPress(char& Key);
    // The focus came in (CM_ENTER) or left (CM_EXIT): OnEnter, OnExit.
    virtual void DoEnter();
    virtual void DoExit();
    // Lays out the aligned children; control (may be nullptr) comes first
    // among equals.
    virtual void AlignControls(TControl* control, TRect& rect);

    void VisibleChanged() override;
    void EnabledChanged() override;
    void CaptionChanged() override;
    void CursorChanged() override;
    void FontChanged() override;
    void BoundsChanged(bool moved, bool sized) override;
    void BoundsRejected() override;
    void SizeChanged() override;
    // Sets where the client area starts in the widget (forms' menu bars).
    void SetClientOffsetY(int value);
    // Gives a child control a one-pixel frame around its client area, or
    // takes it away: the outer bounds stay, the client area (and with it the
    // store, the children's origin and the mouse coordinates) moves in by a
    // pixel on each side. Windowed children are clipped to the client area,
    // as the window system clips child windows (a mask on their widgets, so
    // such children cannot have a window region of their own).
    void SetSingleBorder(bool value);

    // Frame added to the client area (top-level windows; a child's single
    // border).
    int FFrameWidth = 0;
    int FFrameHeight = 0;
    // The client area's offset from the frame's top-left corner.
    int FFrameLeft = 0;
    int FFrameTop = 0;
    // Takes the frame of a shown window from the window system; the client
    // area keeps its size and the outer size follows.
    void ReadFrameFromWidget();
    // A window manager frames this window but Qt tells no frame yet (it was
    // just mapped): an empty frame then is not the window's.
    virtual bool FrameAwaited() const { return false; }

private:
    friend struct TPaintQueue;
    friend struct TFlushClock;
    friend class TGraphicControl;
    friend class TControl;
    void ResizeStore();
    // Gives the store its pixels (the client size, cleared to Color) when it
    // has none yet.
    void MakeStore();
    // Limits the widget to the parent's client area when the parent has a
    // border.
    void ClipToParentClient();
    void AlignControl(TControl* control);
    void MoveInZOrder(TControl* control, bool toFront);
    bool DoKeyDown(uint16_t& key, TShiftState shift);
    bool DoKeyUp(uint16_t& key, TShiftState shift);
    bool DoKeyPress(char& key);
    void ApplyCursorToWidget();
    void QueueBlit(const TRect& widgetArea);
    // A client area in widget coordinates, cut to the store; empty without.
    TRect WidgetAreaOf(const TRect& clientArea) const;
    // A canvas on the store (g's, or the control's own for nullptr) began
    // to draw: at the next flush round the area it drew by then goes to
    // the screen (TakeCanvasChanges), and only that area.
    void WatchCanvas(TGraphicControl* g);
    // For the flush round: adds the areas the watched canvases drew to the
    // blit area and lets them go; their next drawing watches them again.
    void TakeCanvasChanges();
    std::vector<TWinControl*>& TabList() { return FTabList; }

    HWND FHandle = 0;
    QWidget* FWidget = nullptr;
    std::unique_ptr<QImage> FStore;
    std::unique_ptr<TRasterCanvas> FCanvas;
    uint64_t FStoreGeneration = 0;
    std::vector<TControl*> FControls;    // window-less, z-order
    std::vector<TControl*> FWinControls; // windowed, z-order
    std::vector<TWinControl*> FTabList;  // windowed, tab order
    bool FNeedsPaint = true;
    bool FPaintQueued = false;
    bool FBlitPending = false;
    bool FFlushQueued = false;
    TRect FBlitArea; // widget coordinates, waiting for the flush clock
    std::vector<TGraphicControl*> FWatchedCanvases; // window-less children
    bool FWatchOwnCanvas = false;
    uint64_t FScreenCopies = 0;
    bool FDestroyingWindow = false;
    bool FTabStop = false;
    int FAlignLevel = 0;
    int FClientOffsetY = 0;
    bool FSingleBorder = false;
    bool FClippedByParent = false;

public:
    // The widget bridge (controls_qt.h) hands Qt events in here.
    bool DispatchWidgetEvent(QEvent* e);
};

class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);
    const char* ClassName() const override { return "TCustomControl"; }
    // Draws at once into the backing store.
    TCanvas* Canvas() { return StoreCanvas(); }
};

// The form a control lies on (the top-level form above it, or itself);
// nullptr when it is on none.
TForm* GetParentForm(const TControl* control);

// A control as a form's designer makes one: owned by owner, named, and
// placed on parent.
template <class T> T* NewChild(TComponent* owner, TWinControl* parent, const char* name) {
    T* control = new T(owner);
    control->SetName(name);
    control->SetParent(parent);
    return control;
}

// The title a window shows for its caption: each run of blanks one blank,
// none at either end (captions are put together from parts that may be
// empty). Caption() keeps the text as it was set.
std::string WindowTitleOf(const std::string& caption);
// The title a top-level window shows: WindowTitleOf its caption, or, for a
// window without one, the application's title (as a message box without a
// caption shows it), never the name of the program file.
std::string ShownWindowTitle(const std::string& caption);

} // namespace kardeno
