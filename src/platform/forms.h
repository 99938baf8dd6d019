// Forms: top-level windows with a backing store (see controls.h), and the
// screen.
//
// Showing. A form starts hidden. Show fires OnShow before the window appears
// (and paints it first); Hide fires OnHide. On each show the form is placed
// by Position (centred on the screen, over the main form or its owner form;
// poDefault lets the window manager choose the first time). OnActivate fires
// on every activation of the window (also when it becomes active again after
// a modal form or a message box closed), OnDeactivate when it loses it.
//
// Closing. Close asks OnCloseQuery, then OnClose(Action) with caHide: caNone
// refuses, caHide hides, caMinimize minimises, caFree releases, and closing
// the main form (any action but caNone) terminates the application. The close
// box and a posted WM_CLOSE call Close. Release frees the form from a posted
// message, after the handlers running now. OnCreate runs after the derived
// constructor (Create<T>, Application.CreateForm), OnDestroy in Free before
// any destructor. A form that was made without them (a bare new) cannot be
// shown: Show, Visible := true and ShowModal raise EInvalidOperation naming
// its class, so a form whose OnCreate never ran cannot reach the screen.
//
// Modal forms. ShowModal shows the form (transient for the form active
// before), keeps input from every other window visible when it starts (a
// form shown during the loop, such as a preview, takes input and is
// transient for the modal form until the loop ends) and runs its own loop on
// Application.HandleMessage, so timers and posted messages go on inside.
// When a handler has returned to the loop with ModalResult ≠ 0 the form runs
// OnCloseQuery and OnClose (caNone sets ModalResult back to 0 and the loop
// goes on; caFree releases it), then hides, the form active before is
// activated again and ShowModal returns ModalResult. Application.Terminate
// ends the loop with mrCancel (no OnClose). Close of a modal form only sets
// ModalResult := mrCancel. Buttons with a ModalResult set the form's before
// their OnClick runs (which may set it back to 0).
//
// Keys. The form's KeyPreview gives its OnKeyDown, OnKeyPress and OnKeyUp
// every key before the focused control; setting the key to 0 there stops it.
// Tab (without Ctrl) and the arrows move the focus and Enter and Escape click
// the focused push button, the Default or the Cancel button (for Escape, a
// visible button with ModalResult mrCancel when no Cancel button is set; a
// modal form with neither closes with mrCancel), unless the focused control
// wants them (WM_GETDLGCODE); then no key-down fires. From a radio button the
// arrows go round the radio buttons of its parent, checking the one they
// reach. See the routing notes in controls.h. Once a key has been typed in a
// window, the control with the focus shows it (a frame), and so does a
// window that becomes active while the keyboard is in use (no mouse button
// pressed since the last key); a window used only with the mouse shows
// none.
//
// Speed buttons from the keyboard. A form without a windowed control that
// can take the focus lets the keyboard reach its speed buttons that have
// TabStop: Tab, Shift+Tab and the arrows move a mark among the visible and
// enabled ones (in rows from the top, each row from the left), drawn as a
// dotted frame inside the marked button, and Space or Enter presses the
// marked one as a click does (TSpeedButton::Press). No button is marked
// before the first such key. On a form with windowed controls Tab and
// Shift+Tab pass such buttons too, each in its place among the controls by
// position (before the first control that lies below it or right of it in
// its row): the focus goes to the form while one is marked, and the mark
// goes as soon as a control has the focus.
//
// A form that mixes windowed controls with speed buttons gives its keyboard
// order (SetKeyOrder): Tab and Shift+Tab then go round that list, skipping
// what is hidden or disabled, a windowed control taking the focus and a
// speed button the mark (the focus then with the form). A group of speed
// buttons that act as radio buttons (a GroupIndex without AllowAllUp) is one
// stop, entered at its down button; the arrows on it press the next or
// previous button of the group, as they check radio buttons. On another
// marked button the arrows move the mark among the speed buttons of its
// parent. A windowed control that takes the focus ends the mark.
//
// Window kinds. Instrument windows and the main form have a task-bar entry
// (TaskbarEntry); other forms are transient for their owner form or the main
// form, and modal forms for the form active before them. BorderStyle,
// BorderIcons and FormStyle map to window flags; changing them on a shown
// window keeps its place, size, state and focus and fires no OnShow/OnHide.
// Width/Height are the outer frame, Constraints limit it.
//
// Placement. Left/Top/Width/Height are the outer frame also before the
// window system has drawn one: a window not yet shown is placed with the
// frame its border style had last (see SetWindowPlacement for the rectangle
// the frame keeps once it is known). A window is shown wholly on the screen
// it lies on most (moved there, its size kept); the program places its
// windows clear of the main form (PlaceOnScreen). A form is never narrower
// than its menu bar's items in one row.
#pragma once

#include "platform/controls.h"
#include "platform/stringlist.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kardeno {

class TMainMenu;    // menus.h
class TSpeedButton; // buttons.h

enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;

// BorderIcons bits.
enum TBorderIcon : unsigned {
    biSystemMenu = 1u << 0, // the close box
    biMinimize = 1u << 1,
    biMaximize = 1u << 2,
    biHelp = 1u << 3,
};
using TBorderIcons = unsigned;

enum TPosition {
    poDesigned,        // Left/Top as set
    poDefault,         // the window manager places it (first show)
    poDefaultPosOnly,  // the same
    poDefaultSizeOnly, // Left/Top as set
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,  // over the main form (on the screen when none shows)
    poOwnerFormCenter, // over the owner form (else as poMainFormCenter)
};

enum TFormStyle { fsNormal, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

// The menu a form shows (Menu/SetMenu); menus.cpp installs it and makes the
// menu bar (SetMenuBarWidget).
using TFormMenuHook = std::function<void(TForm* form, TMainMenu* menu)>;
extern TFormMenuHook FormMenuHook;
// Menu shortcuts: called first for every key-down in a form; true takes the
// key (no other handler sees it). menus.cpp installs it.
using TShortCutHook = std::function<bool(TForm* form, uint16_t key, TShiftState shift)>;
extern TShortCutHook FormShortCutHook;

class TForm : public TCustomControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;
    const char* ClassName() const override { return "TForm"; }

    void AfterConstruction() override; // OnCreate
    void BeforeDestruction() override; // OnDestroy

    void Close();
    // OnCloseQuery's answer (true without a handler).
    bool CloseQuery();
    // Frees the form once the handlers running now have returned.
    void Release();
    // Shows the form modally and returns its ModalResult (see above);
    // EInvalidOperation for a visible or disabled form, or one whose
    // AfterConstruction has not run.
    TModalResult ShowModal();

    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }
    // True while the form runs modally (its Close only sets mrCancel).
    bool Modal() const { return FModal; }

    // The control with the focus inside the form (nullptr: the form itself).
    // Setting a control that cannot have the focus does nothing.
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* control);
    // Moves the focus to control (nullptr: the form): OnExit of the controls
    // left, then OnEnter of those entered, outermost first. A handler that
    // moves the focus again ends the rest. False when it was ended.
    bool FocusControl(TWinControl* control);
    // Activates the window.
    void SetFocus() override;
    // True while the form's window is the active one.
    bool Active() const { return FActive; }

    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool value) { FKeyPreview = value; }

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle value);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons value);
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle value);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition value) { FPosition = value; }
    // A shown window goes to the state at once; a hidden one when shown.
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState value);
    // Its own task-bar entry (always for the main form); without one the
    // window is transient for its owner form or the main form.
    bool TaskbarEntry() const;
    void SetTaskbarEntry(bool value);
    // A tool window of its owner form: it floats above that form only (never
    // above other windows or a modal dialog) and has no task-bar entry.
    bool ToolWindow() const { return FToolWindow; }
    void SetToolWindow(bool value);
    // The bounds the window has in the normal state (kept while it is
    // minimised or maximised).
    TRect NormalBounds() const;
    void SetNormalBounds(const TRect& r);
    // Sets the normal bounds as a placement: the outer rectangle stays r
    // when the window system adds or changes the frame (or the menu bar
    // changes its height), until the program sets other bounds or the user
    // (or the window manager) moves or sizes the window.
    void SetPlacementBounds(const TRect& r);
    // True while such a rectangle is kept.
    bool PlacementKept() const { return FPlacementKept; }
    // The least outer width that shows every item of the menu bar in one
    // row, so that none folds away (0 without a bar). A form is never
    // narrower than this: it widens when its bar grows.
    int MenuBarMinWidth() const;

    // Brings the window to the front (and activates it).
    void BringToFront() override;

    TMainMenu* Menu() const { return FMenu; }
    void SetMenu(TMainMenu* menu);
    // For menus.cpp: the menu bar widget above the client area (nullptr:
    // none). The form keeps its client size; the outer height grows.
    void SetMenuBarWidget(QWidget* bar);
    QWidget* MenuBarWidget() const { return FMenuBar; }
    // The bar's height may have changed (items wrapped, shown, hidden).
    void MenuBarChanged();
    // The bar took the keyboard as its menu closed (Escape leaves the bar
    // in its keyboard mode): the form's focused control (or the form) has it
    // back and the bar leaves that mode, so that the next key is the form's.
    void TakeKeyboardFromMenuBar();

    void WndProc(TMessage& Message) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnPaint;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // The speed button the keyboard has marked (see Keys), nullptr when
    // none; setting it (a speed button of this form, or nullptr) moves the
    // mark.
    TSpeedButton* KeyMarkedButton() const { return FKeyButton; }
    void SetKeyMarkedButton(TSpeedButton* button);
    // The keyboard order of the form's windowed controls and speed buttons
    // (see Keys); empty (the default) leaves Tab to the tab order.
    void SetKeyOrder(std::vector<TControl*> order);
    const std::vector<TControl*>& KeyOrder() const { return FKeyOrder; }

    // --- for the platform's own code
    // A control inside is hidden, disabled or removed: the focus leaves it.
    void ControlRemoving(TControl* control);
    // The window became active (true) or stopped being it: OnActivate,
    // OnDeactivate (once per change).
    void SetActive(bool active);

protected:
    bool IsTopLevel() const override { return Parent() == nullptr; }
    void Paint() override;
    void VisibleChanging(bool newValue) override;
    void VisibleChanged() override;
    void InitWidget() override;
    bool WidgetEvent(QEvent* e) override;
    void BoundsChanged(bool moved, bool sized) override;
    void ConstraintsChanged() override;
    void ConstrainSize(int& width, int& height) const override;
    void ApplyGeometry() override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void Notification(TComponent* component, TOperation operation) override;
    // Runs OnClose; Action comes in as caHide.
    virtual void DoClose(TCloseAction& Action);
    virtual void Activate();
    virtual void Deactivate();
    // A top-level form that asks for it is activated by the program when
    // it is shown and no activation has come by the time the messages of
    // its showing are handled (no window manager gives it the focus), so
    // that its first activation runs in any case. Off by default.
    void SetActivateWhenShown(bool value) { FActivateWhenShown = value; }
    // Escape in a modal form without a Cancel button (or a button whose
    // ModalResult is mrCancel): closes it as cancelled (ModalResult :=
    // mrCancel). A form that refuses other closings overrides it.
    virtual void EscapeKey();

    bool FModal = false;
    TModalResult FModalResult = mrNone;

private:
    // EInvalidOperation unless AfterConstruction has run.
    void CheckConstructed() const;

    void CloseModal();
    void DialogKey(TMessage& Message);
    // Moves the key mark among the speed buttons; false when the form has
    // none to mark or a windowed control to focus.
    bool MoveKeyMark(bool forward);
    // Tab in the key order: to the next (previous) stop that can be reached.
    void MoveInKeyOrder(bool forward);
    // The arrows on the marked button of a key order's form.
    void MoveFromKeyMark(bool forward);
    // Tab on a form with windowed controls and speed buttons with TabStop:
    // the buttons take their places among the controls (before the first
    // control below or right of them); false when it has no such buttons.
    bool TabAmongKeyButtons(bool forward);
    // Arrows from a radio button: to the next one of its parent, checked.
    bool MoveInRadioGroup(bool forward);
    void PlaceForShow();
    // A window shown partly off the screen it lies on most (placed over a
    // control near an edge, grown to its texts) moves onto it.
    void KeepWholeOnScreen();
    void ApplyWindowFlags(bool keepShown);
    void ApplyWidgetSizeLimits();
    void ApplyTransientParent();
    void LayoutMenuBar();
    void ReadWindowState();
    void LearnFrame();
    void TakeLearnedFrame();
    // The frame as last read (left, top, width, height with the menu bar).
    TRect FrameExtents() const;
    // The window is on the screen (Qt knows its frame from then on).
    bool Exposed() const;
    // Qt's frame is not the one last read.
    bool FrameDiffers() const;
    bool FrameAwaited() const override;
    // Reads the frame (and the place it puts the window's corner at); a
    // kept placement is applied again from a posted CM_FRAMECHANGED.
    void TakeFrame();
    // On the screen: a frame that came is read (TakeFrame), and a placement
    // the window stands in as placed is no longer kept.
    void CheckFrame();
    // After the frame was read: the kept placement rectangle is applied again
    // when the frame changed, and given up when the window system moved or
    // sized the window itself.
    void KeepPlacement(const TRect& boundsBefore, const TRect& frameBefore);
    void ApplyPlacementBounds();
    // A kept placement takes the size that Constraints and the menu bar now
    // allow (it stays kept).
    void KeepPlacementInLimits();

    TWinControl* FActiveControl = nullptr;
    TWinControl* FFocusedControl = nullptr; // where OnEnter has reached
    uint64_t FFocusCount = 0;
    bool FActive = false;
    bool FKeyPreview = false;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons = biSystemMenu | biMinimize | biMaximize;
    TFormStyle FFormStyle = fsNormal;
    TPosition FPosition = poDesigned;
    TWindowState FWindowState = wsNormal;
    bool FTaskbarEntry = false;
    bool FToolWindow = false;
    bool FShownBefore = false;
    bool FChangingFlags = false;
    bool FDefaultPlacement = false;
    TRect FNormalBounds;
    TRect FPlacement;      // SetPlacementBounds' rectangle
    TRect FPlacementFrame; // the frame when it was last applied
    bool FPlacementKept = false;
    bool FPlacementPosted = false; // CM_FRAMECHANGED is on its way
    bool FActivateWhenShown = false;
    bool FActivatedOnce = false;
    bool FShownPosted = false; // CM_SHOWNUNACTIVATED is on its way
    bool FApplyingPlacement = false;
    TMainMenu* FMenu = nullptr;
    QWidget* FMenuBar = nullptr;
    TSpeedButton* FKeyButton = nullptr;
    std::vector<TControl*> FKeyOrder;
    TForm* FTransientFor = nullptr;
    bool* FModalAlive = nullptr;
    bool FConstructed = false; // AfterConstruction has run
};

// While it lives, the program's windows other than modal (nullptr: all)
// that are visible when it begins get no input, and the form active before
// is deactivated; at its end that form is activated again (OnActivate).
// ShowModal and the message boxes use it; dialogs of other kinds should too.
class TModalGuard {
public:
    explicit TModalGuard(TForm* modal = nullptr);
    ~TModalGuard();
    TModalGuard(const TModalGuard&) = delete;
    TModalGuard& operator=(const TModalGuard&) = delete;
    // The form active when the guard began.
    TForm* PreviousForm() const { return FPrevious; }

private:
    TForm* FPrevious = nullptr;
    TForm* FModal = nullptr;
};

// Window placement: the normal rectangle (outer bounds) and the state.
struct TWindowPlacement {
    TRect NormalRect;
    int State = 0; // 0 normal, 1 minimised, 2 maximised
};
// False for a handle that is no form.
bool GetWindowPlacement(HWND window, TWindowPlacement& placement);
// Applies the rectangle and state to a form (a hidden one takes the state
// when shown); false for a handle that is no form. The rectangle is first
// brought onto the screen it lies on most and clear of the main form
// (PlaceOnScreen) and is then the window's outer frame, also when the window
// system adds the frame only after the window is shown (SetPlacementBounds).
bool SetWindowPlacement(HWND window, const TWindowPlacement& placement);
// r moved into the work area of areas that it overlaps most (the first, the
// primary screen's, when it overlaps none), made no larger than that area
// but not smaller than minSize (a window larger than the area then stands
// at its left and top). When it then covers part of keepClear (a window
// that stays in view, such as the launcher), it goes beside keepClear within
// the area instead: below, above, right or left of it, made smaller down to
// minSize where that side is too small, on the side that keeps the most of
// its size and, among equals, the nearest; with no side large enough for
// minSize it stays over keepClear.
TRect PlaceInWorkArea(const TRect& r, const std::vector<TRect>& areas, TSize minSize = {},
                      const TRect& keepClear = {});
// Where the program puts form when it asks for r (an outer frame): on the
// screens there are and clear of the main form while that is shown in its
// normal state (PlaceInWorkArea), never smaller than the form's least size
// (Constraints and its menu bar in one row); a form of fixed border keeps
// its size, and the main form keeps clear of nothing.
TRect PlaceOnScreen(const TForm* form, const TRect& r);
// A shown form in the normal state that its program made larger or moved
// comes back wholly onto its screen and clear of the main form, as
// PlaceOnScreen puts it; true when it was moved or sized.
bool KeepOnScreen(TForm* form);
// The work area of the screen that form lies on most (the primary's when
// it lies on none).
TRect FormWorkArea(const TForm* form);
// The tallest a window of outer width width can be on form's screen and
// clear of the main form (beside it, as PlaceInWorkArea puts windows); the
// work area's height where no side of the main form is that wide.
int RoomHeight(const TForm* form, int width);

namespace detail {
// Every form alive, in creation order.
const std::vector<TForm*>& AllForms();
} // namespace detail

// ---------------------------------------------------------------- the screen

// A pointer shape handle: a standard shape or a loaded image (0: none).
using HCURSOR = intptr_t;
// The handle of a standard shape (crArrow ... crSizeAll).
HCURSOR StandardCursor(TCursor shape);
// The image resource name (see bitmap.h's resource lookup) as a pointer
// shape with its hot spot (-1: the middle); 0 when there is no such image.
HCURSOR LoadCursorFromResource(const std::string& name, int hotX = -1, int hotY = -1);

// What the screen reports; tests set their own.
struct TScreenMetrics {
    int PixelsPerInch = 96;
    int ColorDepth = 32;
    TRect Desktop;        // the primary screen
    TRect WorkArea;       // the primary screen without panels
    TRect VirtualDesktop; // the available area of all screens
};

class TScreen : public TComponent {
public:
    TScreen();
    ~TScreen() override;
    const char* ClassName() const override { return "TScreen"; }

    int PixelsPerInch() const { return Metrics().PixelsPerInch; }
    int Width() const { return Metrics().Desktop.Width(); }
    int Height() const { return Metrics().Desktop.Height(); }
    TRect DesktopRect() const { return Metrics().Desktop; }
    TRect WorkAreaRect() const { return Metrics().WorkArea; }
    int WorkAreaLeft() const { return Metrics().WorkArea.Left; }
    int WorkAreaTop() const { return Metrics().WorkArea.Top; }
    int WorkAreaWidth() const { return Metrics().WorkArea.Width(); }
    int WorkAreaHeight() const { return Metrics().WorkArea.Height(); }
    TRect VirtualDesktopRect() const { return Metrics().VirtualDesktop; }
    // The work area of every screen, the primary's first (the test metrics'
    // work area alone while they are set).
    std::vector<TRect> WorkAreas() const;
    // Always 32.
    int ColorDepth() const { return Metrics().ColorDepth; }

    // Other than crDefault, the pointer takes this shape over every window
    // (crNone hides it).
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);
    // The shape of a cursor id: the standard ids have theirs, others are
    // set by the program (SetCursors); unset ones are the arrow.
    HCURSOR Cursors(TCursor index) const;
    void SetCursors(TCursor index, HCURSOR shape);

    // The installed font families and the names the program maps onto them
    // ("Arial", "Courier New", "MS Sans Serif" ...), sorted.
    const TStrings& Fonts();

    // The form last activated (nullptr once it is hidden or freed).
    TForm* ActiveForm() const { return FActiveForm; }
    TWinControl* ActiveControl() const;
    int FormCount() const;
    TForm* Forms(int index) const;
    TNotifyEvent OnActiveFormChange;

    // Tests: metrics to report instead of the real screen's (nullptr: real).
    void SetMetricsForTesting(const TScreenMetrics* metrics);
    TScreenMetrics Metrics() const;

    // --- for the platform's own code
    void FormActivated(TForm* form);
    void FormGone(TForm* form);

private:
    TCursor FCursor = crDefault;
    std::unique_ptr<TScreenMetrics> FTestMetrics;
    std::unique_ptr<TStringList> FFonts;
    TForm* FActiveForm = nullptr;
    bool FOverrideSet = false;
};

// Lives for the whole process (forms freed at exit may still report to it).
extern TScreen& Screen;

// GetSystemMetrics indices.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16; // the work area's width
constexpr int SM_CYFULLSCREEN = 17; // the work area's height less a caption
constexpr int SM_MOUSEPRESENT = 19;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_SWAPBUTTON = 23;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXMINTRACK = 34;
constexpr int SM_CYMINTRACK = 35;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CYSMCAPTION = 51;
constexpr int SM_CXMAXIMIZED = 61;
constexpr int SM_CYMAXIMIZED = 62;
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;
// Sizes from Screen's metrics and the style's; 0 for unknown indices.
int GetSystemMetrics(int index);

// The pointer position in screen coordinates. SetCursorPos moves the
// pointer where the window system allows it (X11); GetCursorPos reads it
// back, or the last position set where the pointer cannot be read.
TPoint GetCursorPos();
bool SetCursorPos(int x, int y);
// The area the pointer may move in: the whole available virtual desktop.
TRect GetClipCursor();

// ---------------------------------------------------------------- window services

// A region for a window's shape (owned by the caller until SetWindowRgn
// takes it over; DeleteObject frees one).
struct TRegionData;
using HRGN = TRegionData*;
HRGN CreateRectRgn(int x1, int y1, int x2, int y2);
// Corners: ellipses of w × h, as RoundRect draws them.
HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h);
HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2);
bool PtInRegion(HRGN region, int x, int y);
void DeleteObject(HRGN region);
// Shapes a windowed control to region (window coordinates: for a form the
// outer frame's, for a child its own); nullptr removes the shape. The
// window takes the region over. Returns false for an unknown handle (the
// region is freed anyway).
bool SetWindowRgn(HWND window, HRGN region, bool redraw);

// The control's client area as the window shows it (pending paints done
// first, windowed children included) into bitmap, which takes its size.
void PaintTo(TWinControl* control, TBitmap* bitmap);

} // namespace kardeno
