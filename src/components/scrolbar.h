// The record scroll bar: the bar under a measurement display that shows which
// stretch of the record the display shows, and lets the user change it.
//
// Values. nMax is the record length in samples (9 .. 132000), nPosition the
// first sample shown (the horizontal offset) and rGain the horizontal gain:
// the display shows nMax / rGain samples. The slider's left end stands for
// nPosition and its width for the shown share of the record, so moving the
// slider scrolls and dragging one of its two edges zooms.
//
// Geometry, in pixels of the bar's client area (which starts inside its
// one-pixel frame): the "<" button at (-1, -1) and the ">" button at
// (Width - Height - 1, -1), both Height square; the track from
// Height - 2 to Width - Height; the slider at top -1, Height high,
// Trunc(track width / rGain) wide, its left at
// Nearest(nPosition / nMax x track width + track left). Width and Height are
// the bar's outer size.
//
// Input. "<" and ">" step nPosition by nFine, a press on the track beside the
// slider pages by nCourse, both repeating every 100 ms while held (buttons
// from the sixth tick, the track from the first); the wheel moves the slider
// by 2 x nCourse pixels, with Ctrl it widens or narrows it. Two red lines
// mark the sample numbers of the display's measuring cursors, on the bar, on
// the slider or on the edge that covers them.
//
// Change protocol. Every change of nPosition or rGain marks a change and runs
// DoChange, which normalises the two (the shown stretch never runs past the
// record end) and fires OnChange while enabled; between DisableOnChange and
// EnableOnChange the changes wait and OnChange fires once at the end.
#pragma once

#include "core/global.h"
#include "platform/extctrls.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kardeno {

class TTimer;
class TPopupMenu;

// ------------------------------------------------------------ arithmetic

// The track between the buttons; both buttons are as wide as the bar is
// high. Shared with the trigger-position bar.
struct TScrollTrack {
    int Left = 0;  // "<" width - 2
    int Right = 0; // Width - ">" width
    int Width = 0;
    friend bool operator==(const TScrollTrack&, const TScrollTrack&) = default;
};
TScrollTrack ScrollTrackOf(int barWidth, int barHeight);

// Slider and values, both ways:
// the slider's left for a position, Nearest(position / max x width + left);
int SliderLeftOf(int32_t position, int32_t max, const TScrollTrack& track);
// its width for a gain, Trunc(track width / gain), or current while
// |gain| <= 0.0001;
int SliderWidthOf(Extended gain, const TScrollTrack& track, int current);
// the position of a slider left, Nearest((left - track left) / track width
// x max), and the gain of a slider width, track width / width (in double
// precision, as the bar has always computed it).
int32_t PositionOfSlider(int sliderLeft, const TScrollTrack& track, int32_t max);
Extended GainOfSlider(int sliderWidth, const TScrollTrack& track);

// The values DoChange normalises.
struct TScrollValues {
    int32_t Max = 100;
    int32_t Position = 0;
    Extended Gain = 1;
    friend bool operator==(const TScrollValues&, const TScrollValues&) = default;
};
// DoChange: the position is kept below Max; with the shown stretch's end,
// end = Trunc(Max / Gain + Position + 0.5), the gain becomes
// Max / (Max - Position) when end runs past Max (cut at the record end), else
// Max / (end - Position) (a whole number of shown samples). An end beyond
// the integer range keeps the gain; a gain of 0 counts as end Position + 1
// (and so becomes Max).
void NormaliseScrollValues(TScrollValues& values);

// SetnPosition's rule, with the bar's whole outer width: a value whose
// slider would reach the bar's right end gives
// Nearest((width - slider width) / width x max), a negative one 0.
int32_t LimitScrollPosition(int32_t value, int32_t max, int barWidth, int sliderWidth);
// UpdateLayout's rule: when Nearest(position / max x width) + slider width
// reaches the bar's width, Nearest((width - slider width) / width x max) - 3.
int32_t LayoutScrollPosition(int32_t position, int32_t max, int barWidth, int sliderWidth);

// What SetrGain makes of a gain.
struct TScrollGain {
    Extended Gain = 1;
    // The slider would not fit right of its left end: it moves left so that
    // the shown stretch ends at the record end.
    bool Moves = false;
    int SliderLeft = 0;
    int32_t Position = 0;
};
// value is taken while its slider width track width / value lies between
// minWidth and barWidth - sliderLeft; narrower gives track width / minWidth
// (the largest gain).
TScrollGain ChooseScrollGain(Extended value, const TScrollTrack& track, int minWidth, int barWidth,
                             int sliderLeft, int32_t max);

// The repeat modes of the buttons and the track.
enum class TRepeatMode : uint8_t { None, Back, Forward, PageBack, PageForward };
// One step of a held button, a click or a paging tick: the new position, or
// nothing where it would pass an end (Back below 0, Forward past the last
// position nMax - nMax / rGain).
std::optional<int32_t> ScrollStep(TRepeatMode mode, int32_t position, int32_t max, Extended gain,
                                  int32_t fine, int32_t course);
// A click on "<" (back) or ">": ">" steps while the position is before the
// last start nMax - nMax / rGain (it may then pass it by up to nFine - 1).
std::optional<int32_t> ScrollClickStep(bool forward, int32_t position, int32_t max, Extended gain,
                                       int32_t fine);
// The repeat counter: a press on a button starts at 0, on the track at 5;
// every tick counts and acts from 6 on.
constexpr int32_t RepeatActsFrom = 6;

// The x on the bar of a cursor marker: track left + Trunc(sample x track
// width / max). -1 falls under the "<" button.
int MarkerXOf(int32_t sample, const TScrollTrack& track, int32_t max);

// The size a resize leaves (both bars): a height below minHeight raised, one
// above Trunc(width / 3) lowered to it, then a width below 55 raised and one
// below 3 x height raised to it.
TSize LimitBarSize(int width, int height, int minHeight);
constexpr int MinBarWidth = 55;
// Whether SetHeight / SetWidth take a value.
bool BarHeightAccepted(int value, int width, int minHeight);
bool BarWidthAccepted(int value, int height);

// A font size n designed for 96 pixels per inch on this screen:
// Nearest(96 / pixels per inch x n), or Nearest(n) when the screen reports 0.
int BarFontSize(Extended n);

// Which way a left press on the track pages: back left of the slider,
// forward right of its right end (x > left + width), None on the slider.
TRepeatMode TrackPageMode(int x, int sliderLeft, int sliderWidth);

// ------------------------------------------------------------ shared pieces

// A bar's "<" and ">" buttons: centred captions in bold "Arial", a single
// border, a raised bevel; no hint windows of their own. A left press and its
// release go to Down and Up with the button and its repeat mode (Back for
// "<", Forward for ">"), a click to Click; the pointer coming over them
// moves the focus as over the bar itself.
struct TBarButtons {
    TPanel* Left = nullptr;
    TPanel* Right = nullptr;
};
struct TBarButtonEvents {
    std::function<void(bool forward)> Click;
    std::function<void(TPanel* button, TRepeatMode mode)> Down;
    std::function<void(TPanel* button)> Up;
};
TBarButtons CreateBarButtons(TWinControl* bar, const TBarButtonEvents& events);

// A resize that left a bar outside its size limits (LimitBarSize): sets the
// limited bounds, which resize the bar again, and answers true.
bool KeepBarSizeLimits(TControl* bar, int minHeight);

// Keeps a control's popup menu away while a left press lasts. The owner
// forwards its Notification so that a menu freed meanwhile is forgotten.
class TPopupDetacher {
public:
    void Detach(TControl* owner);
    void Restore(TControl* owner);
    void Notification(TComponent* component, TOperation operation);

private:
    TPopupMenu* FSaved = nullptr;
};

// The bars take the keyboard focus when the pointer comes over them (or
// over one of their parts) while their form is active (not while they are
// being loaded), and hand it to their parent when it leaves.
void TakeFocusWithPointer(TWinControl* control);
void ReturnFocusToParent(TWinControl* control);

// What both bars are besides a panel: the focus follows the pointer, the
// arrow keys are asked for, and the popup menu is held back during a left
// press.
class TBarPanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;

protected:
    void MouseEnter() override;
    void MouseLeave() override;
    LRESULT DefaultDialogCode() const override;
    void Notification(TComponent* component, TOperation operation) override;

    TPopupDetacher FPopup;
};

// ------------------------------------------------------------ the controls

class TSizableScrollBar;

namespace scrolbar {

class TSlider;

// A resize handle of the slider, two pixels wide: index 1 at the slider's
// left end, 2 at its right end.
class TSliderEdge : public TCustomPanel {
public:
    TSliderEdge(TSlider* slider, uint8_t index);
    const char* ClassName() const override { return "TSliderEdge"; }

    uint8_t Index() const { return FIndex; }
    // 0, or the index while this edge is being dragged.
    uint8_t Dragging() const { return FDragging; }
    // Marker i (1 or 2) in the edge's own coordinates, -1 none; DrawMarker
    // erases the last line and draws the wanted one.
    void SetWantedMarker(int i, int x);
    int WantedMarker(int i) const;
    int DrawnMarker(int i) const;
    void DrawMarker(int i);

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    TSizableScrollBar* Bar() const;
    void DragLeft(int X);
    void DragRight(int X);

    TSlider* FSlider;
    TPoint FCursorPoint;
    TPoint FLastStepPoint; // the screen pointer after the last right-edge step
    uint8_t FDragging = 0;
    bool FDoubleClick = false;
    std::array<int, 2> FDrawn{-1, -1};
    uint8_t FIndex;
    std::array<int, 2> FWanted{-1, -1};
};

// The slider: dragged to scroll, its edges dragged to zoom.
class TSlider : public TCustomPanel {
public:
    explicit TSlider(TSizableScrollBar* bar);
    const char* ClassName() const override { return "TSlider"; }

    TSizableScrollBar* Bar() const { return FBar; }
    TSliderEdge* LeftEdge() const { return FLeftEdge; }
    TSliderEdge* RightEdge() const { return FRightEdge; }
    bool Dragging() const { return FDragging; }
    int MinWidth() const { return FMinWidth; }
    // The edges at 0 and width - 4, one pixel down, height - 4 high.
    void PlaceEdges();
    // Marker i in the slider's coordinates (-1 none): drawn in the body,
    // else handed to the edge that covers it.
    void SetWantedMarker(int i, int x);
    int WantedMarker(int i) const;
    int DrawnMarker(int i) const;
    void DrawMarker(int i);
    // Both edges in their usual colours (left light, right dark), swapped
    // while the slider is pressed, or both in the slider's colour.
    enum class TEdgeLooks { Normal, Swapped, Hidden };
    void SetEdgeLooks(TEdgeLooks looks);

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    friend class TSliderEdge;
    TSizableScrollBar* FBar;
    bool FDragging = false;
    int FGrabX = 0;
    int FMinWidth = 8;
    TSliderEdge* FLeftEdge = nullptr;
    TSliderEdge* FRightEdge = nullptr;
    bool FDoubleClick = false;
    std::array<int, 2> FDrawn{-1, -1};
    std::array<int, 2> FWanted{-1, -1};
};

} // namespace scrolbar

class TSizableScrollBar : public TBarPanel {
public:
    explicit TSizableScrollBar(TComponent* AOwner);
    ~TSizableScrollBar() override;
    const char* ClassName() const override { return "TSizableScrollBar"; }

    // --- the values: a change marks a change and runs DoChange
    int32_t nMax() const { return FMax; }
    void SetnMax(int32_t value); // 9 .. 132000, others ignored
    int32_t nPosition() const { return FPosition; }
    void SetnPosition(int32_t value);
    Extended rGain() const { return FGain; }
    void SetrGain(Extended value); // 0 ignored
    // The steps of the buttons and of the track; values below 1 ignored.
    int32_t nFine() const { return FFine; }
    void SetnFine(int32_t value);
    int32_t nCourse() const { return FCourse; }
    void SetnCourse(int32_t value);
    // The largest gain the slider can show: track width / minimum width.
    Extended rMaxGain() const { return FMaxGain; }

    // --- sizes: Height 11 .. Trunc(Width / 3); Width at least 55 and more
    // than 3 x Height; other values ignored, a resize corrects them.
    void SetHeight(int value);
    void SetWidth(int value);

    // --- hints for the window's hint line: the bar, the slider, both
    // edges, both buttons
    const std::string& HintTotal() const { return FHintTotal; }
    void SetHintTotal(const std::string& value);
    const std::string& HintSldr() const { return FHintSldr; }
    void SetHintSldr(const std::string& value);
    const std::string& HintSldrEdge() const { return FHintSldrEdge; }
    void SetHintSldrEdge(const std::string& value);
    const std::string& HintBtn() const { return FHintBtn; }
    void SetHintBtn(const std::string& value);

    // --- the change protocol
    void DisableOnChange();
    // Enables and runs DoChange: OnChange once when a change is pending.
    void EnableOnChange();
    // Marks a change, so that the next EnableOnChange fires OnChange even
    // when nothing else changed.
    void MarkChangePending() { FChangePending = true; }
    bool ChangePending() const { return FChangePending; }
    bool OnChangeEnabled() const { return FOnChangeEnabled; }
    // Normalises and notifies when a change is pending (see the top).
    void DoChange();

    // --- the measuring cursors' markers: index 1 or 2 (ERangeError else),
    // sample number or -1 for none
    void SetCursorMarker(int index, int32_t sample);
    int32_t GetCursorMarker(int index) const;
    // Erases marker i's last line and draws it where it now belongs: on the
    // bar, the slider or an edge.
    void DrawCursorMarker(int index);
    // The x of marker i's last line on the bar, -1 none.
    int MarkerDrawnX(int index) const;

    // Places buttons, track, slider and edges from the values; may lower
    // nPosition (see LayoutScrollPosition) but reports nothing.
    void UpdateLayout();

    TNotifyEvent OnChange;
    // At every left press on the track, the slider, an edge or a button, and
    // at its release.
    TNotifyEvent OnStartAdjust;
    TNotifyEvent OnStopAdjust;

    // The parts, for the window and for tests.
    scrolbar::TSlider* Slider() const { return FSlider; }
    TPanel* LeftButton() const { return FLeftButton; }
    TPanel* RightButton() const { return FRightButton; }
    TTimer* RepeatTimer() const { return FTimer; }
    TRepeatMode RepeatMode() const { return FRepeatMode; }
    const TScrollTrack& Track() const { return FTrack; }

    // The panel properties hidden from the designer read "nvt"; other names
    // read "".
    static std::string HiddenProperty(std::string_view name);

protected:
    // The size limits, then the layout; the button fonts follow at the next
    // paint.
    void Resize() override;
    void Paint() override;
    // A left press on the track beside the slider pages.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // Moves the slider, with Ctrl resizes it; always taken.
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;

private:
    friend class scrolbar::TSlider;
    friend class scrolbar::TSliderEdge;
    void MarkChange() { FChangePending = true; }
    // A left press or its release on any part.
    void StartAdjust();
    void StopAdjust();
    // Takes position and gain from the slider and reports them when they
    // changed (normalised at once when asked).
    void TakeValuesFromSlider(bool normaliseNow);
    void ButtonDown(TPanel* button, TRepeatMode mode);
    void ButtonUp(TPanel* button);
    void ButtonClick(bool forward);
    void RepeatTick();
    void RefreshFonts();
    size_t MarkerSlot(int index) const;

    bool FOnChangeEnabled = false;
    bool FFontRefresh = true;
    TScrollTrack FTrack;
    int32_t FMax = 100;
    int32_t FPosition = 0;
    Extended FGain = 0;
    int32_t FFine = 1;
    int32_t FCourse = 5;
    std::array<int32_t, 2> FMarker{-1, -1};
    std::array<int, 2> FMarkerDrawn{-1, -1};
    std::string FHintTotal;
    std::string FHintSldr;
    std::string FHintSldrEdge;
    std::string FHintBtn;
    scrolbar::TSlider* FSlider = nullptr;
    TPanel* FLeftButton = nullptr;
    TPanel* FRightButton = nullptr;
    TTimer* FTimer = nullptr;
    int32_t FRepeatCount = 0;
    TRepeatMode FRepeatMode = TRepeatMode::None;
    bool FChangePending = false;
    Extended FMaxGain = 0;
};

} // namespace kardeno
