/*
 * Implements a scroll bar whose slider shows both the position and the gain: its left end stands
 * for the first shown sample, its width for the shown share of the record. Values set by the
 * program pass through the limiting functions and UpdateLayout into pixels; dragging and the wheel
 * change the pixels first, and TakeValuesFromSlider turns them back into values. Both ways end in
 * MarkChange and DoChange, which normalises the values and reports them. The slider and its two
 * edge panels share the drawing of two cursor markers with the bar, and a press takes the popup
 * menu away until the release.
 */
#include "components/scrolbar.h"

#include "platform/forms.h"
#include "platform/menus.h"
#include "platform/sysutils.h"
#include "platform/timer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kardeno {

namespace {

// The pointer may wander this far above or below a dragged part.
constexpr int DragMargin = 50;
// Gains closer than this count as equal when the slider reports.
constexpr Extended GainTolerance = 0.00001L;
constexpr int RepeatInterval = 100; // ms

// Both limits are exclusive: for a part 15 high, y may run from -49 to 64.
bool WithinDragMargin(int y, int height) {
    return y > -DragMargin && y < height + DragMargin;
}

// A vertical line from y0 to (not including) y1 on canvas, solid, copy mode.
void VerticalLine(TCanvas* canvas, int x, int y0, int y1, TColor color) {
    canvas->Pen->Color = color;
    canvas->Pen->Style = psSolid;
    canvas->Pen->Mode = pmCopy;
    canvas->Pen->Width = 1;
    canvas->MoveTo(x, y0);
    canvas->LineTo(x, y1);
}

} // namespace

// ------------------------------------------------------------ arithmetic

TScrollTrack ScrollTrackOf(int barWidth, int barHeight) {
    // For a bar of 200 x 15 the track runs from 13 to 185 and is 172 wide. UpdateLayout puts the
    // buttons one pixel outside the bar, so a slider at either end overlaps its button by one
    // pixel.
    TScrollTrack t;
    t.Left = barHeight - 2;
    t.Right = barWidth - barHeight;
    t.Width = t.Right - t.Left;
    return t;
}

int SliderLeftOf(int32_t position, int32_t max, const TScrollTrack& track) {
    // Example: position 10 of 100 on that track gives 0.1 x 172 + 13 = 30.2, so column 30.
    // PositionOfSlider goes back with 17 / 172 x 100 = 9.9, so 10.
    return RoundTo<int>(Extended(position) / max * track.Width + track.Left);
}

int SliderWidthOf(Extended gain, const TScrollTrack& track, int current) {
    // A gain of practically 0 would divide by zero or give an endless width, so the slider keeps
    // its current width.
    if (std::fabs(gain) <= 0.0001L) return current;
    return TruncTo<int>(track.Width / gain);
}

int32_t PositionOfSlider(int sliderLeft, const TScrollTrack& track, int32_t max) {
    return RoundTo<int32_t>(Extended(sliderLeft - track.Left) / track.Width * max);
}

Extended GainOfSlider(int sliderWidth, const TScrollTrack& track) {
    // The width was cut to whole pixels, so the gain read back can differ: gain 10 on a track of
    // 172 gives 17 pixels, and these give 10.12. The width must not be 0.
    return static_cast<double>(track.Width) / sliderWidth;
}

void NormaliseScrollValues(TScrollValues& v) {
    if (v.Position > v.Max - 1) v.Position = v.Max - 1;
    // The end of the shown stretch; the added half makes the later cut round it to the nearest
    // sample. A gain of 0 counts as one shown sample.
    const Extended end =
        v.Gain != 0 ? Extended(v.Max) / v.Gain + v.Position + 0.5L : Extended(v.Position) + 1;
    // An end that cannot be computed keeps the gain.
    constexpr Extended lo = std::numeric_limits<int32_t>::min();
    constexpr Extended hi = std::numeric_limits<int32_t>::max();
    // Tested before the cast, since converting a value that does not fit the integer type is
    // undefined.
    if (!std::isfinite(end) || std::trunc(end) < lo || std::trunc(end) > hi) return;
    const auto whole = static_cast<int64_t>(std::trunc(end));
    // Example: Max 1000, position 800, gain 2 would end at 1300, so the gain becomes 1000 / 200 =
    // 5.
    if (whole > v.Max) {
        // The shown stretch is cut at the record end.
        if (v.Max != v.Position) v.Gain = Extended(v.Max) / (int64_t(v.Max) - v.Position);
    } else if (whole != v.Position) {
        // The gain snaps to a whole number of shown samples.
        const Extended gain = Extended(v.Max) / (whole - v.Position);
        v.Gain = std::isfinite(gain) ? gain : Extended(v.Max);
    }
}

int32_t LimitScrollPosition(int32_t value, int32_t max, int barWidth, int sliderWidth) {
    // Measured on the whole bar width, not on the track. With max 1000, a bar of 200 and a slider
    // of 50, 700 gives 140 + 50 and stays, while 800 gives 160 + 50 and is brought back to 150 /
    // 200 x 1000 = 750.
    const int64_t t = Round(Extended(value) / max * barWidth);
    if (t + sliderWidth < barWidth && value >= 0) return value;
    if (value < 0) return 0;
    return RoundTo<int32_t>(Extended(barWidth - sliderWidth) / barWidth * max);
}

int32_t LayoutScrollPosition(int32_t position, int32_t max, int barWidth, int sliderWidth) {
    // Nearly the limit of LimitScrollPosition, but 3 samples lower: its 750 touches the end here
    // (150 + 50 = 200) and becomes 747. The replacement depends on the sizes alone, so repeated
    // layouts do not creep further down.
    if (Round(Extended(position) / max * barWidth) + sliderWidth < barWidth) return position;
    return RoundTo<int32_t>(Extended(barWidth - sliderWidth) / barWidth * max) - 3;
}

TScrollGain ChooseScrollGain(Extended value, const TScrollTrack& track, int minWidth, int barWidth,
                             int sliderLeft, int32_t max) {
    TScrollGain r;
    // The slider width this gain asks for. Three cases follow: it fits between the minimum and the
    // room right of sliderLeft, it is too narrow, or it is too wide for that room.
    const Extended w = track.Width / value;
    if (minWidth < w && w < barWidth - sliderLeft) {
        r.Gain = value;
    } else if (w <= minWidth && minWidth != 0) {
        // The gain stops where the slider reaches its minimum: a track of 172 and a minimum of 8
        // give 21.5 at most.
        r.Gain = Extended(track.Width) / minWidth;
    } else {
        r.Gain = value;
        r.Moves = true;
        // The slider is pushed left so that the shown stretch ends with the record. Track 172, bar
        // 200, slider at 120, gain 2: 86 pixels do not fit into 80, so the left becomes 86 and the
        // position 86 / 172 x 1000 = 500 for a max of 1000.
        r.SliderLeft = track.Width - RoundTo<int>(track.Width / value);
        r.Position = RoundTo<int32_t>(Extended(r.SliderLeft) / track.Width * max);
    }
    return r;
}

std::optional<int32_t> ScrollStep(TRepeatMode mode, int32_t position, int32_t max, Extended gain,
                                  int32_t fine, int32_t course) {
    // The last position that still shows a full stretch: max 1000 at gain 4 gives 750. Steps are
    // whole or not taken at all: with fine 10, 740 goes to 750, but 745 yields no value.
    const Extended last = max - max / gain;
    switch (mode) {
    case TRepeatMode::Back:
        if (position >= fine) return position - fine;
        break;
    case TRepeatMode::Forward:
        if (position <= last - fine) return position + fine;
        break;
    case TRepeatMode::PageBack:
        if (position >= course) return position - course;
        break;
    case TRepeatMode::PageForward:
        if (position <= last - course) return position + course;
        break;
    case TRepeatMode::None:
        break;
    }
    return std::nullopt;
}

std::optional<int32_t> ScrollClickStep(bool forward, int32_t position, int32_t max, Extended gain,
                                       int32_t fine) {
    if (!forward) return ScrollStep(TRepeatMode::Back, position, max, gain, fine, fine);
    // A click may pass the last full position by less than one step, where a repeat would not: 745
    // goes to 755 in the example of ScrollStep. SetnPosition then limits the result.
    if (position < max - max / gain) return position + fine;
    return std::nullopt;
}

int MarkerXOf(int32_t sample, const TScrollTrack& track, int32_t max) {
    // Example: sample 500 of 1000 on a track from 13, 172 wide, gives 13 + 86 = 99. The fraction
    // is cut, not rounded.
    return track.Left + TruncTo<int>(sample * (Extended(track.Width) / max));
}

TSize LimitBarSize(int width, int height, int minHeight) {
    if (height < minHeight) height = minHeight;
    // The third of the width comes after minHeight and wins over it: a height of 40 at a width of
    // 90 becomes 30. The width is raised last, so it is at least three times the final height.
    if (height > width / 3) height = width / 3;
    if (width < MinBarWidth) width = MinBarWidth;
    if (width < 3 * height) width = 3 * height;
    return TSize{width, height};
}

bool BarHeightAccepted(int value, int width, int minHeight) {
    return value >= minHeight && value <= width / 3;
}

// The limit is exclusive here, unlike the one for the height: a height of 15 is accepted at a
// width of 45, but a width of 45 is refused at a height of 15.
bool BarWidthAccepted(int value, int height) {
    return value >= MinBarWidth && value > 3 * height;
}

int BarFontSize(Extended n) {
    const int ppi = Screen.PixelsPerInch();
    // Font sizes are in points and grow with the screen's resolution; the factor cancels that. At
    // 120 pixels per inch a wanted 10 becomes 8. A resolution of 0 leaves n unscaled.
    return ppi == 0 ? RoundTo<int>(n) : RoundTo<int>(96.0L / ppi * n);
}

TRepeatMode TrackPageMode(int x, int sliderLeft, int sliderWidth) {
    if (x < sliderLeft) return TRepeatMode::PageBack;
    if (x > sliderLeft + sliderWidth) return TRepeatMode::PageForward;
    return TRepeatMode::None;
}

// ------------------------------------------------------------ shared pieces

namespace {

TPanel* CreateBarButton(TWinControl* bar, const char* caption) {
    // The bar is both owner and parent of the button.
    auto* button = new TPanel(bar);
    button->SetParent(bar);
    button->SetCaption(caption);
    button->SetAlignment(taCenter);
    button->SetParentFont(false);
    button->Font()->SetName("Arial");
    button->Font()->SetStyle({fsBold});
    button->Font()->SetSize(BarFontSize(8));
    button->SetBorderStyle(bsSingle);
    button->SetColor(clBtnFace);
    button->SetShowHint(false);
    button->SetParentShowHint(false);
    button->SetVisible(true);
    return button;
}

} // namespace

TBarButtons CreateBarButtons(TWinControl* bar, const TBarButtonEvents& events) {
    TBarButtons buttons{CreateBarButton(bar, "<"), CreateBarButton(bar, ">")};
    for (TPanel* button : {buttons.Left, buttons.Right}) {
        const bool forward = button == buttons.Right;
        const TRepeatMode mode = forward ? TRepeatMode::Forward : TRepeatMode::Back;
        // Each handler holds its own copy of events, so the argument may be a temporary. What
        // those functions capture must live as long as the buttons.
        button->OnClick = [events, forward](TObject*) { events.Click(forward); };
        button->OnMouseDown = [events, button, mode](TObject*, TMouseButton b, TShiftState, int,
                                                     int) {
            if (b == mbLeft) events.Down(button, mode);
        };
        button->OnMouseUp = [events, button](TObject*, TMouseButton b, TShiftState, int, int) {
            if (b == mbLeft) events.Up(button);
        };
        // The focus goes to the bar and not to the button, so keys and wheel reach the bar while
        // the pointer is over a button.
        button->OnMouseEnter = [bar](TObject*) { TakeFocusWithPointer(bar); };
        button->OnMouseLeave = [bar](TObject*) { ReturnFocusToParent(bar); };
    }
    return buttons;
}

void TBarPanel::MouseEnter() {
    TCustomPanel::MouseEnter();
    TakeFocusWithPointer(this);
}

void TBarPanel::MouseLeave() {
    TCustomPanel::MouseLeave();
    ReturnFocusToParent(this);
}

LRESULT TBarPanel::DefaultDialogCode() const {
    // Without this flag the dialog's keyboard navigation would use the arrow keys to change the
    // focus.
    return TCustomPanel::DefaultDialogCode() | DLGC_WANTARROWS;
}

void TBarPanel::Notification(TComponent* component, TOperation operation) {
    // FPopup has to hear of a menu being destroyed while it is detached, or it would put back a
    // dangling pointer.
    FPopup.Notification(component, operation);
    TCustomPanel::Notification(component, operation);
}

// True means that the bounds were changed. The call is skipped when the size already fits, which
// ends the chain of resizes that SetBounds sets off.
bool KeepBarSizeLimits(TControl* bar, int minHeight) {
    const TSize size = LimitBarSize(bar->Width(), bar->Height(), minHeight);
    if (size.cx == bar->Width() && size.cy == bar->Height()) return false;
    bar->SetBounds(bar->Left(), bar->Top(), size.cx, size.cy);
    return true;
}

void TPopupDetacher::Detach(TControl* owner) {
    TPopupMenu* menu = owner->PopupMenu();
    // While a menu is saved, a further call changes nothing, so the saved one is not lost. The
    // free notification covers a menu destroyed before Restore.
    if (!menu || FSaved) return;
    FSaved = menu;
    owner->SetPopupMenu(nullptr);
    owner->FreeNotification(menu);
}

void TPopupDetacher::Restore(TControl* owner) {
    TPopupMenu* menu = FSaved;
    // Without a saved menu this does nothing, so a release without a matching press leaves the
    // owner's menu as it is.
    if (!menu) return;
    FSaved = nullptr;
    owner->RemoveFreeNotification(menu);
    owner->SetPopupMenu(menu);
}

void TPopupDetacher::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove && FSaved && component == FSaved) FSaved = nullptr;
}

void TakeFocusWithPointer(TWinControl* control) {
    // The focus is taken within the active form alone, so moving the pointer over an inactive
    // window does not activate the control.
    if (control->ComponentState() & csLoading) return;
    TForm* form = GetParentForm(control);
    if (form && form->Active() && !control->Focused() && control->CanFocus()) control->SetFocus();
}

void ReturnFocusToParent(TWinControl* control) {
    TForm* form = GetParentForm(control);
    // The focus is handed back just when the control itself still holds it; if the user has moved
    // it elsewhere, it stays there.
    if (!form || !form->Active() || !control->Focused()) return;
    if (TWinControl* parent = control->Parent(); parent && parent->CanFocus()) parent->SetFocus();
}

namespace scrolbar {

// ------------------------------------------------------------ edges

TSliderEdge::TSliderEdge(TSlider* slider, uint8_t index)
    : TCustomPanel(slider), FSlider(slider), FIndex(index) {
    SetParent(slider);
    SetCaption("");
    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
    SetCursor(crSizeWE);
    // Index 1 is the left edge, 2 the right one. The light and dark colours continue the raised
    // look of the slider.
    SetColor(index == 1 ? clBtnHighlight : clBtnShadow);
    SetShowHint(false);
    SetParentShowHint(false);
    // Both edges start at the left; the slider's PlaceEdges moves them once both exist.
    SetBounds(0, 1, 2, std::max(slider->Height() - 4, 0));
}

TSizableScrollBar* TSliderEdge::Bar() const {
    return FSlider->Bar();
}

void TSliderEdge::SetWantedMarker(int i, int x) {
    // Markers are numbered 1 and 2. Any other number makes at() throw, 0 included, as it wraps to
    // a huge index.
    FWanted.at(static_cast<size_t>(i - 1)) = x;
}

int TSliderEdge::WantedMarker(int i) const {
    return FWanted.at(static_cast<size_t>(i - 1));
}

int TSliderEdge::DrawnMarker(int i) const {
    return FDrawn.at(static_cast<size_t>(i - 1));
}

void TSliderEdge::DrawMarker(int i) {
    const auto slot = static_cast<size_t>(i - 1);
    TCanvas* c = Canvas();
    // The old line is wiped in the panel's colour before the new one is drawn, so an unchanged
    // column ends up red again. A column of -1 lies outside the panel and shows nothing.
    VerticalLine(c, FDrawn.at(slot), 0, Height(), Color());
    VerticalLine(c, FWanted.at(slot), 0, Height(), clRed);
    FDrawn[slot] = FWanted[slot];
}

void TSliderEdge::Paint() {
    TCustomPanel::Paint();
    // The inherited painting covers the lines, so both are drawn again.
    DrawMarker(1);
    DrawMarker(2);
}

void TSliderEdge::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    TSizableScrollBar* bar = Bar();
    // The menu is detached before the adjustment starts and comes back in MouseUp; FDragging, set
    // last, is what lets MouseMove act.
    bar->FPopup.Detach(bar);
    bar->StartAdjust();
    FSlider->SetBevelOuter(bvNone);
    FSlider->SetEdgeLooks(TSlider::TEdgeLooks::Hidden);
    FDragging = FIndex;
}

void TSliderEdge::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseMove(Shift, X, Y);
    // After a double click, moves are ignored until the release, so a trembling hand does not
    // resize the slider.
    if (FDragging == 0 || FDoubleClick || !WithinDragMargin(Y, Height())) return;
    if (FDragging == 1)
        DragLeft(X);
    else
        DragRight(X);
}

// The left end follows the pointer; the right end stays.
void TSliderEdge::DragLeft(int X) {
    TSizableScrollBar* bar = Bar();
    const TScrollTrack& track = bar->Track();
    const int left = FSlider->Left(), width = FSlider->Width();
    int dx = X;
    // X counts from the edge, which sits at the slider's left end, so it is the wanted shift.
    // Slider at 50, width 60, track from 13, minimum 8: X = -40 is held at -37 and gives left 13,
    // width 97; X = 55 is held at 52 and gives left 102, width 8. The right end stays at 110.
    if (dx < 0) {
        if (track.Width <= width || left == track.Left)
            dx = 0;
        else
            dx = std::max(dx, -(left - track.Left));
    } else if (dx > 0) {
        dx = width <= FSlider->MinWidth() ? 0 : std::min(dx, width - FSlider->MinWidth());
    }
    FSlider->SetBounds(left + dx, FSlider->Top(), width - dx, FSlider->Height());
    DrawMarker(1);
    DrawMarker(2);
    bar->TakeValuesFromSlider(false);
}

// The right end follows the pointer; the left end stays. Moving the edge
// under the pointer makes a move of its own, which the unchanged screen
// position gives away.
void TSliderEdge::DragRight(int X) {
    FCursorPoint = GetCursorPos();
    if (FCursorPoint.X == FLastStepPoint.X) return;
    TSizableScrollBar* bar = Bar();
    const TScrollTrack& track = bar->Track();
    const int left = FSlider->Left(), width = FSlider->Width();
    int dx = X;
    if (dx < 0)
        dx = std::max(dx, -(width - FSlider->MinWidth()));
    else
        dx = std::min(dx, track.Right - (left + width));
    FSlider->SetBounds(left, FSlider->Top(), width + dx, FSlider->Height());
    // The edge has to follow the new width at once, as the next X is measured from it.
    SetLeft(FSlider->Width() - 4);
    DrawMarker(1);
    DrawMarker(2);
    bar->TakeValuesFromSlider(true);
    // Taken after the edge has moved, so that the move event this causes finds the same X and is
    // dropped above.
    FLastStepPoint = GetCursorPos();
}

void TSliderEdge::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseUp(Button, Shift, X, Y);
    FDoubleClick = false;
    if (Button != mbLeft) return;
    TSizableScrollBar* bar = Bar();
    // The stop is reported before the looks and the menu return to normal; it pairs with
    // StartAdjust in MouseDown.
    bar->StopAdjust();
    FSlider->SetBevelOuter(bvRaised);
    FSlider->SetEdgeLooks(TSlider::TEdgeLooks::Normal);
    bar->FPopup.Restore(bar);
    FDragging = 0;
}

void TSliderEdge::DblClick() {
    FDoubleClick = true;
    // Passed on to the bar, so a double click on an edge counts as one on the bar.
    FSlider->Bar()->DblClick();
}

void TSliderEdge::MouseEnter() {
    TCustomPanel::MouseEnter();
    TakeFocusWithPointer(Bar());
}

void TSliderEdge::MouseLeave() {
    TCustomPanel::MouseLeave();
    ReturnFocusToParent(Bar());
}

// ------------------------------------------------------------ slider

TSlider::TSlider(TSizableScrollBar* bar) : TCustomPanel(bar), FBar(bar) {
    SetParent(bar);
    SetCaption("");
    SetColor(clBtnFace);
    SetBevelOuter(bvRaised);
    SetBevelInner(bvNone);
    SetBevelWidth(1);
    SetBorderStyle(bsSingle);
    SetShowHint(false);
    SetParentShowHint(false);
    // The height must be set before the edges are created, since their constructor reads it.
    SetBounds(Left(), -1, Width(), bar->Height());
    FLeftEdge = new TSliderEdge(this, 1);
    FRightEdge = new TSliderEdge(this, 2);
    PlaceEdges();
}

void TSlider::PlaceEdges() {
    const int h = std::max(Height() - 4, 0);
    FLeftEdge->SetBounds(0, 1, 2, h);
    // The right edge covers the columns Width() - 4 and Width() - 3; DrawMarker relies on its Left
    // to tell which panel a marker belongs to.
    FRightEdge->SetBounds(Width() - 4, 1, 2, h);
}

void TSlider::SetWantedMarker(int i, int x) {
    FWanted.at(static_cast<size_t>(i - 1)) = x;
}

int TSlider::WantedMarker(int i) const {
    return FWanted.at(static_cast<size_t>(i - 1));
}

int TSlider::DrawnMarker(int i) const {
    return FDrawn.at(static_cast<size_t>(i - 1));
}

// Draws marker i on whichever panel shows its column, since the edges cover the slider's own
// canvas. With a width of 40, columns 2 to 35 belong to the slider, 0 and 1 to the left edge, 36
// and 37 to the right edge.
void TSlider::DrawMarker(int i) {
    const auto slot = static_cast<size_t>(i - 1);
    TCanvas* c = Canvas();
    VerticalLine(c, FDrawn.at(slot), 1, Height() - 3, Color());
    const int x = FWanted[slot];
    if (x >= FLeftEdge->Width() && x < FRightEdge->Left()) {
        for (TSliderEdge* edge : {FLeftEdge, FRightEdge}) {
            // The edges are cleared too, or a marker that has just left one of them would be seen
            // twice.
            edge->SetWantedMarker(i, -1);
            edge->DrawMarker(i);
        }
        VerticalLine(c, x, 1, Height() - 3, clRed);
        FDrawn[slot] = x;
        return;
    }
    FDrawn[slot] = -1;
    // A wanted column of -1, the bar's sign for a marker outside the slider, also comes here and
    // falls outside the left edge, so the marker vanishes.
    if (x <= FLeftEdge->Left() + FLeftEdge->Width() - 1) {
        FLeftEdge->SetWantedMarker(i, x);
        FRightEdge->SetWantedMarker(i, -1);
    } else {
        FLeftEdge->SetWantedMarker(i, -1);
        FRightEdge->SetWantedMarker(i, x - FRightEdge->Left());
    }
    FLeftEdge->DrawMarker(i);
    FRightEdge->DrawMarker(i);
}

void TSlider::SetEdgeLooks(TEdgeLooks looks) {
    switch (looks) {
    case TEdgeLooks::Normal:
        FLeftEdge->SetColor(clBtnHighlight);
        FRightEdge->SetColor(clBtnShadow);
        break;
    case TEdgeLooks::Swapped:
        FLeftEdge->SetColor(clBtnShadow);
        FRightEdge->SetColor(clBtnHighlight);
        break;
    case TEdgeLooks::Hidden:
        // The edges take the slider's own colour and blend into it while an edge is dragged.
        FLeftEdge->SetColor(Color());
        FRightEdge->SetColor(Color());
        break;
    }
}

void TSlider::Paint() {
    TCustomPanel::Paint();
    // The edges are put in place before the markers, because DrawMarker compares columns with
    // their positions.
    FLeftEdge->SetLeft(0);
    FRightEdge->SetLeft(Width() - 4);
    DrawMarker(1);
    DrawMarker(2);
}

void TSlider::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    FBar->FPopup.Detach(FBar);
    FBar->StartAdjust();
    FDragging = true;
    // The grab point within the slider; MouseMove keeps it under the pointer.
    FGrabX = X;
    SetBevelOuter(bvLowered);
    SetEdgeLooks(TEdgeLooks::Swapped);
}

void TSlider::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseMove(Shift, X, Y);
    if (!FDragging || FDoubleClick || !WithinDragMargin(Y, Height())) return;
    const TScrollTrack& track = FBar->Track();
    // X is relative to the slider, which moves along, so this is the distance still to go: grabbed
    // at 5 and now at 12, the slider moves 7 and the pointer is at 5 again. The limits hold both
    // ends inside the track.
    int dx = X - FGrabX;
    if (dx < 0)
        dx = std::max(dx, -(Left() - track.Left));
    else
        dx = std::min(dx, track.Right - (Left() + Width()));
    SetLeft(Left() + dx);
    DrawMarker(1);
    DrawMarker(2);
    // The width has not changed, but the gain is read back as well, so it takes the value of the
    // whole-pixel width.
    FBar->TakeValuesFromSlider(false);
}

void TSlider::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    FBar->StopAdjust();
    FDragging = false;
    FDoubleClick = false;
    SetBevelOuter(bvRaised);
    SetEdgeLooks(TEdgeLooks::Normal);
    FBar->FPopup.Restore(FBar);
}

void TSlider::DblClick() {
    FDoubleClick = true;
    FBar->DblClick();
}

void TSlider::MouseEnter() {
    TCustomPanel::MouseEnter();
    TakeFocusWithPointer(FBar);
}

void TSlider::MouseLeave() {
    TCustomPanel::MouseLeave();
    ReturnFocusToParent(FBar);
}

} // namespace scrolbar

// ------------------------------------------------------------ the bar

TSizableScrollBar::TSizableScrollBar(TComponent* AOwner) : TBarPanel(AOwner) {
    // Resize returns early as long as there is no slider, so setting the size here needs none of
    // the parts created below.
    SetBounds(Left(), Top(), 200, 15);
    SetCaption(" ");
    SetColor(clBtnShadow);
    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
    SetBevelWidth(1);
    SetBorderStyle(bsSingle);
    FFontRefresh = true;
    FRepeatMode = TRepeatMode::None;
    FRepeatCount = 0;
    FMax = 100;
    FCourse = 5;
    FFine = 1;
    FSlider = new scrolbar::TSlider(this);
    const TBarButtons buttons = CreateBarButtons(
        this, {[this](bool forward) { ButtonClick(forward); },
               [this](TPanel* button, TRepeatMode mode) { ButtonDown(button, mode); },
               [this](TPanel* button) { ButtonUp(button); }});
    FLeftButton = buttons.Left;
    FRightButton = buttons.Right;
    // The track must be known before the first position and gain are set, as both setters compute
    // pixels from it.
    FTrack = ScrollTrackOf(Width(), Height());
    FTimer = new TTimer(this);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(RepeatInterval);
    FTimer->OnTimer = [this](TObject*) { RepeatTick(); };
    SetnPosition(10);
    SetrGain(10);
    UpdateLayout();
    SetHint(FHintTotal);
    FSlider->SetHint(FHintSldr);
    FSlider->LeftEdge()->SetHint(FHintSldrEdge);
    FSlider->RightEdge()->SetHint(FHintSldrEdge);
    FLeftButton->SetHint(FHintBtn);
    FRightButton->SetHint(FHintBtn);
    FOnChangeEnabled = true;
}

TSizableScrollBar::~TSizableScrollBar() = default;

std::string TSizableScrollBar::HiddenProperty(std::string_view name) {
    static constexpr std::string_view names[] = {
        "Alignment", "BevelInner", "BevelOuter", "BevelWidth",  "BorderStyle", "BorderWidth",
        "Caption",   "Color",      "Ctl3D",      "Cursor",      "DragCursor",  "DragMode",
        "Font",      "Hint",       "Locked",     "ParentColor", "ParentCtl3D", "ParentFont"};
    // The whole name must match, including upper and lower case.
    return std::find(std::begin(names), std::end(names), name) != std::end(names) ? "nvt" : "";
}

// ------------------------------------------------------------ values

void TSizableScrollBar::SetnMax(int32_t value) {
    // Values outside 9 to 132000 are ignored without a report.
    if (value == FMax || value < 9 || value > 132000) return;
    FMax = value;
    if (FSlider) {
        FSlider->SetLeft(SliderLeftOf(FPosition, FMax, FTrack));
        UpdateLayout();
    }
    MarkChange();
    DoChange();
}

void TSizableScrollBar::SetnPosition(int32_t value) {
    if (value == FPosition) return;
    // The value is limited first, and UpdateLayout may lower it a little more. A value beyond the
    // end therefore differs from the stored one and reports again when it is repeated.
    FPosition = LimitScrollPosition(value, FMax, Width(), FSlider ? FSlider->Width() : 0);
    if (FSlider) FSlider->SetLeft(SliderLeftOf(FPosition, FMax, FTrack));
    UpdateLayout();
    MarkChange();
    DoChange();
}

void TSizableScrollBar::SetrGain(Extended value) {
    if (value == FGain || value == 0 || !FSlider) return;
    const TScrollGain g =
        ChooseScrollGain(value, FTrack, FSlider->MinWidth(), Width(), FSlider->Left(), FMax);
    // The stored gain need not be the given one: the minimum slider width may limit it here, and
    // DoChange then fits it to whole samples.
    FGain = g.Gain;
    if (g.Moves) {
        FSlider->SetLeft(g.SliderLeft);
        FPosition = g.Position;
    }
    FSlider->SetWidth(TruncTo<int>(FTrack.Width / FGain));
    UpdateLayout();
    MarkChange();
    DoChange();
}

void TSizableScrollBar::SetnFine(int32_t value) {
    if (value > 0) FFine = value;
}

void TSizableScrollBar::SetnCourse(int32_t value) {
    if (value > 0) FCourse = value;
}

// ------------------------------------------------------------ sizes

void TSizableScrollBar::SetHeight(int value) {
    // An unsuitable size is refused as a whole and not trimmed; Resize does the trimming for sizes
    // that come in through the bounds.
    if (!BarHeightAccepted(value, Width(), 11)) return;
    TCustomPanel::SetHeight(value);
    UpdateLayout();
    Invalidate();
}

void TSizableScrollBar::SetWidth(int value) {
    if (!BarWidthAccepted(value, Height())) return;
    TCustomPanel::SetWidth(value);
    Invalidate();
    UpdateLayout();
}

void TSizableScrollBar::Resize() {
    TCustomPanel::Resize();
    if (!FSlider || Destroying()) return;
    if (KeepBarSizeLimits(this, 11)) return; // comes back here
    UpdateLayout();
    // The button captions follow the bar's height, but their fonts are set at the next paint.
    FFontRefresh = true;
}

// ------------------------------------------------------------ hints

void TSizableScrollBar::SetHintTotal(const std::string& value) {
    if (value == FHintTotal) return;
    FHintTotal = value;
    SetHint(value);
}

void TSizableScrollBar::SetHintSldr(const std::string& value) {
    if (value == FHintSldr) return;
    FHintSldr = value;
    FSlider->SetHint(value);
}

void TSizableScrollBar::SetHintSldrEdge(const std::string& value) {
    if (value == FHintSldrEdge) return;
    FHintSldrEdge = value;
    FSlider->LeftEdge()->SetHint(value);
    FSlider->RightEdge()->SetHint(value);
}

void TSizableScrollBar::SetHintBtn(const std::string& value) {
    if (value == FHintBtn) return;
    FHintBtn = value;
    FLeftButton->SetHint(value);
    FRightButton->SetHint(value);
}

// ------------------------------------------------------------ change protocol

void TSizableScrollBar::DisableOnChange() {
    FOnChangeEnabled = false;
}

void TSizableScrollBar::EnableOnChange() {
    FOnChangeEnabled = true;
    // Changes made while reports were off stay pending, so several of them lead to one report
    // here.
    DoChange();
}

void TSizableScrollBar::DoChange() {
    if (!FChangePending) return;
    // The flag is cleared before OnChange runs, so a handler that changes a value marks a new
    // change, while a DoChange without one returns at once. With reports off, the values are still
    // normalised and the markers drawn, but the change stays pending.
    if (FOnChangeEnabled) FChangePending = false;
    TScrollValues v{FMax, FPosition, FGain};
    NormaliseScrollValues(v);
    FPosition = v.Position;
    FGain = v.Gain;
    // The gain at which the slider is at its narrowest: a track of 172 with a minimum of 8 gives
    // 21.5.
    if (FSlider) FMaxGain = Extended(FTrack.Width) / FSlider->MinWidth();
    DrawCursorMarker(1);
    DrawCursorMarker(2);
    if (OnChange && FOnChangeEnabled) OnChange(this);
}

void TSizableScrollBar::TakeValuesFromSlider(bool normaliseNow) {
    const int32_t position = PositionOfSlider(FSlider->Left(), FTrack, FMax);
    const Extended gain = GainOfSlider(FSlider->Width(), FTrack);
    // A drag that leads to the same position and practically the same gain is not reported.
    if (position == FPosition && std::fabs(gain - FGain) <= GainTolerance) return;
    FPosition = position;
    FGain = gain;
    if (normaliseNow) {
        TScrollValues v{FMax, FPosition, FGain};
        NormaliseScrollValues(v);
        FPosition = v.Position;
        FGain = v.Gain;
    }
    // There is no UpdateLayout here: it would recompute the slider from the rounded values and
    // could shift it under the pointer.
    MarkChange();
    DoChange();
}

// ------------------------------------------------------------ markers

size_t TSizableScrollBar::MarkerSlot(int index) const {
    // Markers are numbered 1 and 2; every public marker method gets its array index through this
    // check.
    if (index < 1 || index > 2) throw ERangeError("Range check error");
    return static_cast<size_t>(index - 1);
}

void TSizableScrollBar::SetCursorMarker(int index, int32_t sample) {
    const size_t slot = MarkerSlot(index);
    if (sample == FMarker[slot]) return;
    FMarker[slot] = sample;
    DrawCursorMarker(1);
    // Marker 2 is drawn after marker 1, whose wiped old line may have stood on marker 2's column.
    DrawCursorMarker(2);
}

int32_t TSizableScrollBar::GetCursorMarker(int index) const {
    return FMarker[MarkerSlot(index)];
}

int TSizableScrollBar::MarkerDrawnX(int index) const {
    return FMarkerDrawn[MarkerSlot(index)];
}

void TSizableScrollBar::DrawCursorMarker(int index) {
    const size_t slot = MarkerSlot(index);
    // Drawing needs a parent, since without one the bar has no window to draw on, and a slider to
    // compare the column with.
    if ((ComponentState() & csLoading) || !FSlider || !Parent() || Destroying()) return;
    const int x = MarkerXOf(FMarker[slot], FTrack, FMax);
    TCanvas* c = Canvas();
    VerticalLine(c, FMarkerDrawn[slot], 0, Height(), Color());
    const int left = FSlider->Left();
    if (left <= x && x <= left + FSlider->Width()) {
        // The column is turned into one of the slider, less one pixel for its border: x = 99 with
        // the slider at 90 gives 8.
        FSlider->SetWantedMarker(index, x - left - 1);
        FSlider->DrawMarker(index);
        return;
    }
    // Outside the slider the bar draws the line itself, and the slider is told to drop its copy.
    FSlider->SetWantedMarker(index, -1);
    FSlider->DrawMarker(index);
    VerticalLine(c, x, 0, Height(), clRed);
    FMarkerDrawn[slot] = x;
}

// ------------------------------------------------------------ layout and looks

void TSizableScrollBar::UpdateLayout() {
    if (!FSlider) return;
    const int w = Width(), h = Height();
    FLeftButton->SetBounds(-1, -1, h, h);
    FRightButton->SetBounds(w - h - 1, -1, h, h);
    // The order matters: the track comes from the size, the slider width from track and gain, the
    // position limit from that width, and the slider's left end from the position.
    FTrack = ScrollTrackOf(w, h);
    const int sliderWidth = SliderWidthOf(FGain, FTrack, FSlider->Width());
    // This may lower the position, yet a layout marks no change; the calling setters do that.
    FPosition = LayoutScrollPosition(FPosition, FMax, w, sliderWidth);
    FSlider->SetBounds(SliderLeftOf(FPosition, FMax, FTrack), -1, sliderWidth, h);
    FSlider->PlaceEdges();
    Invalidate();
    DrawCursorMarker(1);
    DrawCursorMarker(2);
}

void TSizableScrollBar::RefreshFonts() {
    // Half the button height: 15 gives 7.5, so size 8 at 96 pixels per inch.
    for (TPanel* button : {FLeftButton, FRightButton})
        button->Font()->SetSize(BarFontSize(button->Height() / 2.0L));
}

void TSizableScrollBar::Paint() {
    TCustomPanel::Paint();
    if (FFontRefresh) {
        // Cleared first, so a repaint caused by the font change does not set the fonts again.
        FFontRefresh = false;
        RefreshFonts();
    }
    DrawCursorMarker(1);
    DrawCursorMarker(2);
}

// ------------------------------------------------------------ pointer, wheel, keys

void TSizableScrollBar::StartAdjust() {
    if (OnStartAdjust) OnStartAdjust(this);
}

void TSizableScrollBar::StopAdjust() {
    if (OnStopAdjust) OnStopAdjust(this);
    // The markers are drawn again after the handler, which may have moved them.
    DrawCursorMarker(1);
    DrawCursorMarker(2);
}

void TSizableScrollBar::ButtonDown(TPanel* button, TRepeatMode mode) {
    FPopup.Detach(this);
    StartAdjust();
    button->SetBevelOuter(bvLowered);
    // Counting from 0 makes the repeat wait: RepeatTick ignores the ticks before RepeatActsFrom,
    // so a short press leaves the step to ButtonClick.
    FRepeatCount = 0;
    FRepeatMode = mode;
    FTimer->SetEnabled(true);
}

void TSizableScrollBar::ButtonUp(TPanel* button) {
    button->SetBevelOuter(bvRaised);
    StopAdjust();
    FTimer->SetEnabled(false);
    // With the mode at None, a tick that still arrives does nothing.
    FRepeatMode = TRepeatMode::None;
    FPopup.Restore(this);
}

void TSizableScrollBar::ButtonClick(bool forward) {
    if (auto to = ScrollClickStep(forward, FPosition, FMax, FGain, FFine)) SetnPosition(*to);
    // Marked even without a step, so a click at the end of the record reports too.
    MarkChange();
    DoChange();
}

void TSizableScrollBar::RepeatTick() {
    if (FRepeatMode == TRepeatMode::None) return;
    if (++FRepeatCount < RepeatActsFrom) return;
    if (auto to = ScrollStep(FRepeatMode, FPosition, FMax, FGain, FFine, FCourse))
        SetnPosition(*to);
    MarkChange(); // every acting tick reports, stepped or not
    DoChange();
}

void TSizableScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    FPopup.Detach(this);
    StartAdjust();
    // The mode is fixed at the press: paging goes on until the release or the end of the range,
    // even when the slider arrives under the pointer.
    FRepeatMode = TrackPageMode(X, FSlider->Left(), FSlider->Width());
    if (FRepeatMode == TRepeatMode::None) return;
    // One short of the threshold, so the very first tick already turns a page, without the delay
    // the buttons have.
    FRepeatCount = RepeatActsFrom - 1;
    FTimer->SetEnabled(true);
}

void TSizableScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    StopAdjust();
    FTimer->SetEnabled(false);
    FRepeatMode = TRepeatMode::None;
    FPopup.Restore(this);
}

bool TSizableScrollBar::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint) {
    // The step is in pixels of the slider, not in samples: a course of 5 moves it by 10. With Ctrl
    // the width changes and the left end stays; otherwise the slider moves.
    int step = 2 * FCourse * (WheelDelta > 0 ? 1 : -1);
    const int left = FSlider->Left(), width = FSlider->Width();
    if (Shift.Contains(ssCtrl)) {
        if (step < 0)
            step = std::max(step, -(width - FSlider->MinWidth()));
        else
            step = std::min(step, FTrack.Right - (left + width));
        FSlider->SetWidth(width + step);
    } else {
        // Near an end the step shrinks to what is left: a slider at 16 on a track from 13 moves by
        // -3 instead of -10.
        if (step < 0)
            step = std::max(step, FTrack.Left - left);
        else
            step = std::min(step, FTrack.Right - (left + width));
        FSlider->SetLeft(left + step);
    }
    TakeValuesFromSlider(false);
    return true;
}

} // namespace kardeno
