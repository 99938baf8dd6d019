// Controls: the visual component model.
//
// TControl           everything visible: parent, bounds, Visible, Caption,
//                    Color, Perform/WndProc, Invalidate/Repaint, OnResize.
//   TGraphicControl  window-less: no handle, no widget; it paints into its
//                    parent's backing store through its own Canvas.
//   TWinControl      windowed: a message handle (HWND) from construction to
//                    destruction, child controls, and one Qt widget, made
//                    when first needed (CreateWidget) and owned by the
//                    control alone.
//     TCustomControl a windowed control with a backing store and a Canvas;
//                    TForm (forms.h) is one.
//
// Handles. A TWinControl's Handle() is allocated in its constructor
// (messages.h) and ends in its destructor, independent of the widget: posting
// to it works before the window exists, and posts after the control died are
// refused or dropped. WndProc gets posted, sent and performed messages alike;
// what it does not handle goes to DefaultHandler.
//
// Geometry is ours. Left/Top/Width/Height live in the control and are pushed
// to the widget; a change made by the window system (a user resizing a
// window) is read back from the widget. Any change of bounds runs, at once
// and also when hidden: WM_WINDOWPOSCHANGED, then (size changed) WM_SIZE and
// Resize/OnResize. For a top-level form Left/Top is the frame's position,
// Width/Height the outer size and ClientWidth/ClientHeight the client area;
// the client area is what is kept when the frame's size becomes known.
//
// Backing stores. A windowed control with a canvas (TCustomControl, TForm)
// keeps a persistent QImage (RGB32) of its client size; drawing happens at
// once into that store through a TRasterCanvas, also outside Paint. Qt's
// paint events only copy the store to the screen: getting a Canvas() marks
// the store for one copy at the next paint cycle. A resize keeps the old
// pixels, clears the rest to Color and invalidates. Painting (PaintWindow)
// clears the store to Color, runs Paint (OnPaint for forms), then the Paint
// of every visible window-less child in Controls[] order (z-order), each
// clipped to its bounds. Paint runs when the control first shows, after a
// resize, after Invalidate (coalesced: one paint for any number of calls,
// from a low-priority event, after pending posted messages) and at once on
// Repaint.
//
// Window-less children. A TGraphicControl's Canvas draws straight into the
// parent's store through a QImage that shares the store's pixels at the
// control's rectangle, so drawing lands at once, clipped, and pen modes read
// what the parent drew. (A control sticking out to the left or top of its
// parent draws shifted by that amount: the canvas has no origin yet.)
// Invalidate/Repaint of a window-less control repaint its parent.
//
// Children. Controls(i) lists the window-less children first, then the
// windowed ones, each in insertion order. Windowed children lie above all
// window-less ones (their widgets are Qt children of the parent's widget).
//
// Extending. Platform code (never program code) includes controls_qt.h. A
// control backed by a native Qt widget overrides CreateWidget to return a
// TControlWidget<QSomething> (the bridge that hands every Qt event to
// WidgetEvent first) and has no store; InitWidget pushes further state;
// WidgetEvent is the place for mouse, key, focus and activation routing.
// ControlOfWidget maps a widget back to its control.
//
// Lifetime. Components are freed with Free() (classes.h). A TWinControl frees
// its owned components, then its remaining child controls, then its widget.
// Once BeforeDestruction has begun (csDestroying) only OnDestroy fires.
//
// Exceptions from handlers called here (OnResize, Paint, messages ...) are
// reported by Application and end only that handler (application.h).
#pragma once

#include "platform/classes.h"
#include "platform/graphics.h"
#include "platform/messages.h"
#include "platform/types.h"

#include <memory>
#include <string>
#include <vector>

class QEvent;
class QImage;
class QWidget;

namespace kardeno {

class TWinControl;
class TRasterCanvas;

// clBtnFace, the default colour of forms and panels.
constexpr TColor DefaultControlColor = static_cast<TColor>(0xFF00000F);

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

    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and so are all parents up to a shown top-level window.
    virtual bool Showing() const;

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);

    // Marks the control for painting (coalesced).
    virtual void Invalidate();
    // Paints at once.
    virtual void Repaint();

    // Calls WndProc at once and returns Result; exceptions reach the caller.
    LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual void WndProc(TMessage& Message);
    // Messages WndProc leaves alone; does nothing here.
    virtual void DefaultHandler(TMessage& Message);

    TNotifyEvent OnResize;

protected:
    // Fires OnResize; runs after every size change.
    virtual void Resize();
    // Before Visible changes (forms fire OnShow/OnHide here).
    virtual void VisibleChanging(bool newValue);
    virtual void VisibleChanged();
    virtual void CaptionChanged() {}
    virtual void ColorChanged() { Invalidate(); }
    // After the fields changed: steps of a move or resize.
    virtual void BoundsChanged(bool moved, bool sized);
    // Sets the fields and runs BoundsChanged; fromWindow: the window system
    // made the change, so nothing is pushed back to the widget.
    void UpdateBounds(int left, int top, int width, int height, bool fromWindow);
    bool BoundsFromWindow() const { return FBoundsFromWindow; }

    TWinControl* FParent = nullptr;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    bool FVisible = true;
    std::string FCaption;
    TColor FColor = DefaultControlColor;

private:
    friend class TWinControl;
    bool FBoundsFromWindow = false;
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

protected:
    virtual void Paint() {}
    void BoundsChanged(bool moved, bool sized) override;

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

    int ClientWidth() const override { return FWidth - FFrameWidth; }
    int ClientHeight() const override { return FHeight - FFrameHeight; }
    bool Showing() const override;
    void Invalidate() override;
    void Repaint() override;

    // --- for the platform's own code
    // The widget, made (with its parent's) when first needed.
    QWidget* Widget();
    QWidget* WidgetIfMade() const { return FWidget; }
    // The backing store; nullptr for controls without one.
    QImage* Store() const { return FStore.get(); }
    uint64_t StoreGeneration() const { return FStoreGeneration; }
    // Asks Qt to copy the store to the screen at its next paint cycle.
    void RequestBlit();
    // Paints into the store now: clear, Paint, window-less children.
    void PaintWindow();
    bool NeedsPaint() const { return FNeedsPaint; }

protected:
    // Makes the widget; the default is a plain widget showing the store.
    virtual QWidget* CreateWidget();
    // Pushes the control's state (geometry, caption, visibility) to a new
    // widget; the windowed children's widgets follow.
    virtual void InitWidget();
    // Qt events for the widget; true when taken (Qt does nothing more).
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

    void VisibleChanged() override;
    void CaptionChanged() override;
    void BoundsChanged(bool moved, bool sized) override;

    // Frame added to the client area (top-level windows only).
    int FFrameWidth = 0;
    int FFrameHeight = 0;

private:
    friend struct TPaintQueue;
    friend class TGraphicControl;
    void ResizeStore();
    void ReadFrameFromWidget();

    HWND FHandle = 0;
    QWidget* FWidget = nullptr;
    std::unique_ptr<QImage> FStore;
    std::unique_ptr<TRasterCanvas> FCanvas;
    uint64_t FStoreGeneration = 0;
    std::vector<TControl*> FControls;    // window-less, z-order
    std::vector<TControl*> FWinControls; // windowed
    bool FNeedsPaint = true;
    bool FPaintQueued = false;
    bool FBlitPending = false;
    bool FDestroyingWindow = false;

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

} // namespace kardeno
