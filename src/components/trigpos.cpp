/*
 * Runs a bar on which a slider, two buttons, presses on the track and the wheel set how much of a
 * record lies before the trigger. FValue holds this in the unit of FKind, with FRange as full
 * scale, and lPostSamples is derived from it. UpdateValue reads the value from the slider's pixel
 * offset, while KeepPlace moves the slider to the value. SnapValue joins the two, placing the
 * slider and reading back until the value settles. Changes are marked first and then reported
 * through NotifyChange. Button steps and paging work in percent and switch the bar to that unit.
 */
#include "components/trigpos.h"

#include "platform/forms.h"
#include "platform/scopeexit.h"
#include "platform/sysutils.h"
#include "platform/timer.h"

#include <algorithm>
#include <cmath>

namespace kardeno {

namespace {

constexpr int MinTrigBarHeight = 15;
constexpr int RepeatInterval = 100; // ms
// Setting a value and reading it back from the slider settles after a step
// or two; a rounding that never settles stops here.
constexpr int MaxSettleDepth = 8;

} // namespace

// ------------------------------------------------------------ arithmetic

TTrigPosGeometry TrigPosGeometryOf(int barWidth, int barHeight) {
    TTrigPosGeometry g;
    g.Track = ScrollTrackOf(barWidth, barHeight);
    // The slider's travel: its left edge can move this far before its right edge meets the end of
    // the track. Offsets are turned into values over Span, not over the track width.
    g.Span = g.Track.Width - TrigSliderWidth;
    return g;
}

TTrigSteps PercentSteps(int32_t steps, TTrigSteps current) {
    // 10 steps give 10 and 20 percent. Integer division reaches 0 for large counts, and a step of
    // 0 would move nothing, so the old size is kept then: 150 steps leave Fine alone and set
    // Coarse to 1. The count itself must not be 0.
    if (100 / steps != 0) current.Fine = 100 / steps;
    if (200 / steps != 0) current.Coarse = 200 / steps;
    return current;
}

std::optional<Extended> TrigRangeOf(TPreTrigKind kind, int32_t recordLength,
                                    Extended sampleFrequency) {
    Extended range = 100;
    switch (kind) {
    case ptTime:
        if (sampleFrequency == 0) return std::nullopt;
        range = recordLength / sampleFrequency;
        break;
    case ptPercentage:
        return range;
    case ptSamples:
        range = recordLength;
        break;
    }
    // A range of 0 is refused because TrigOffsetOfValue and KeepPlace divide by it.
    if (range == 0 || !std::isfinite(range)) return std::nullopt;
    return range;
}

Extended TrigValueOfOffset(TPreTrigKind kind, int offset, const TTrigPosGeometry& g, Extended range,
                           int32_t steps) {
    const Extended width = g.Track.Width;
    // The track width cancels out, which leaves offset / Span * range.
    if (kind != ptPercentage) return offset / width * range * (width / g.Span);
    // Percentages lie on multiples of e: with 10 steps e is 10, and an offset of 67 on a Span of
    // 180 is 37.2 percent, which becomes 40.
    const int64_t e = Round(100.0L / steps);
    return e * Round(offset / width * 100 * (width / g.Span) / e);
}

int TrigOffsetOfValue(Extended value, Extended range, const TTrigPosGeometry& g) {
    // The way back from TrigValueOfOffset, but in whole pixels, so a round trip can change the
    // value; SnapValue repeats it for that reason.
    return RoundTo<int>(g.Span * value / range);
}

int32_t TrigPostSamples(TPreTrigKind kind, Extended value, int32_t recordLength,
                        Extended sampleFrequency) {
    // With 1000 samples, 30 percent before the trigger leaves 700 after it; at 500 samples per
    // second a value of 0.5 leaves (2 - 0.5) * 500 = 750. The time case needs a frequency other
    // than 0, which TakeRange has checked before the callers get here.
    switch (kind) {
    case ptTime:
        return RoundTo<int32_t>((recordLength / sampleFrequency - value) * sampleFrequency);
    case ptPercentage:
        return RoundTo<int32_t>((100 - value) / 100 * recordLength);
    case ptSamples:
        break;
    }
    return RoundTo<int32_t>(recordLength - value);
}

int TrigDragLeft(int sliderLeft, int dx, const TTrigPosGeometry& g, int32_t steps) {
    const TScrollTrack& t = g.Track;
    // A move past either end stops at that end and bypasses the grid.
    if (sliderLeft - t.Left < -dx) return t.Left;
    if (t.Right - (sliderLeft + TrigSliderWidth) < dx) return t.Right - TrigSliderWidth;
    // Snaps to the nearest of the equally spaced places: with Span 180 and 10 steps, offset 65 is
    // 3.6 steps, becomes step 4 and lands on pixel 72.
    const int64_t q = Round(Extended(sliderLeft + dx - t.Left) / g.Span * steps);
    return t.Left + RoundTo<int>(g.Span * (Extended(q) / steps));
}

std::optional<Extended> TrigButtonStep(bool up, Extended value, int32_t fine) {
    // A step that would leave 0 to 100 is dropped, not shortened: 95 with a fine step of 10 stays
    // 95.
    if (up && value <= 100 - fine) return value + fine;
    if (!up && value >= fine) return value - fine;
    return std::nullopt;
}

bool TrigPageMayStep(bool right, Extended value, int32_t coarse, int sliderLeft, int pressX) {
    // A whole coarse step must fit in the range, and the slider must still lie entirely on the
    // near side of the press.
    if (right) return value <= 100 - coarse && sliderLeft + TrigSliderWidth < pressX;
    return value >= coarse && sliderLeft > pressX;
}

bool TrigPagePassed(bool right, int sliderLeft, int pressX) {
    // Tests the leading edge, so a slider that has moved over the press counts as passed even if
    // part of it is still on the near side.
    return right ? sliderLeft + TrigSliderWidth > pressX : sliderLeft < pressX;
}

// ------------------------------------------------------------ the slider

namespace trigpos {

TSlider::TSlider(TTriggerPosBar* bar) : TCustomPanel(bar), FBar(bar) {
    SetParent(bar);
    SetCaption("^");
    SetAlignment(taCenter);
    SetParentFont(false);
    Font()->SetName("Arial");
    Font()->SetStyle({fsBold});
    Font()->SetSize(BarFontSize(9));
    Font()->SetColor(bar->clFrontColor());
    SetColor(bar->clBackColor());
    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
    SetCursor(crSizeWE);
    SetShowHint(false);
    SetParentShowHint(false);
    SetBounds(Left(), -1, TrigSliderWidth, bar->Height());
}

void TSlider::Paint() {
    // The geometry and the drag limits reckon with TrigSliderWidth, so any other width is put
    // right before painting.
    if (Width() != TrigSliderWidth) SetWidth(TrigSliderWidth);
    TCustomPanel::Paint();
}

void TSlider::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft) FBar->SliderDown(X);
}

void TSlider::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseMove(Shift, X, Y);
    if (FDragging) FBar->SliderMove(X);
}

void TSlider::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseUp(Button, Shift, X, Y);
    if (Button == mbLeft) FBar->SliderUp();
}

void TSlider::MouseEnter() {
    TCustomPanel::MouseEnter();
    TakeFocusWithPointer(FBar);
}

void TSlider::MouseLeave() {
    TCustomPanel::MouseLeave();
    ReturnFocusToParent(FBar);
}

} // namespace trigpos

// ------------------------------------------------------------ the bar

TTriggerPosBar::TTriggerPosBar(TComponent* AOwner) : TBarPanel(AOwner) {
    SetBounds(Left(), Top(), 200, 15);
    SetCaption(" ");
    SetColor(clBtnShadow);
    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
    SetBevelWidth(1);
    SetBorderStyle(bsSingle);
    // Both colours and the bar's height must be set before the slider is created, because its
    // constructor reads them.
    FFrontColor = clWhite;
    FBackColor = clBtnShadow;
    FFontRefresh = true;
    FRepeatMode = TRepeatMode::None;
    FRepeatCount = 0;
    FSteps = TTrigSteps{1, 5};
    FRange = 100;
    FRecordLength = 1;
    FSampleFrequency = 1.0L;
    FNumberOfSteps = 10;
    FSlider = new trigpos::TSlider(this);
    const TBarButtons buttons = CreateBarButtons(
        this, {[this](bool up) { ButtonClick(up); },
               [this](TPanel* button, TRepeatMode mode) { ButtonDown(button, mode); },
               [this](TPanel* button) { ButtonUp(button); }});
    FLeftButton = buttons.Left;
    FRightButton = buttons.Right;
    FTimer = new TTimer(this);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(RepeatInterval);
    FTimer->OnTimer = [this](TObject*) { RepeatTick(); };
    SetSliderOffset(10);
    // The first value is the percentage the slider shows.
    FKind = ptPercentage;
    UpdateValue();
    UpdateLayout();
    FOnChangeEnabled = true;
}

TTriggerPosBar::~TTriggerPosBar() = default;

std::string TTriggerPosBar::HiddenProperty(std::string_view name) {
    static constexpr std::string_view names[] = {
        "Alignment", "BevelInner", "BevelOuter",  "BevelWidth",  "BorderStyle", "BorderWidth",
        "Caption",   "Color",      "Ctl3D",       "Cursor",      "DragCursor",  "DragMode",
        "Font",      "Locked",     "ParentColor", "ParentCtl3D", "ParentFont"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names) ? "nvt" : "";
}

// ------------------------------------------------------------ the value

void TTriggerPosBar::PlaceSlider() {
    const TTrigPosGeometry g = Geometry();
    FSlider->SetLeft(g.Track.Left + TrigOffsetOfValue(FValue, FRange, g));
    // Read back from the slider, so that the stored offset is the place it really took.
    FSliderOffset = FSlider->Left() - g.Track.Left;
}

void TTriggerPosBar::SetrPreTrigValue(Extended value) {
    if (value == FValue) return;
    FValue = value;
    // The value is not snapped here: 33 stays 33 on a grid of 10 percent, and the slider moves to
    // it.
    KeepPlace(FRange);
}

void TTriggerPosBar::SnapValue(Extended value) {
    // Ends the recursion, as UpdateValue below calls this method again with the value read back
    // from the slider. With 10 steps and Span 180, 37 puts the slider at 67, which reads as 40; 40
    // puts it at 72, which reads as 40 again and returns here.
    if (value == FValue) return;
    FValue = value;
    PlaceSlider();
    if (FSettleDepth >= MaxSettleDepth) return;
    ++FSettleDepth;
    // Lowers the depth on each way out, including an exception thrown by an OnChange handler.
    TAtExit done{[this] { --FSettleDepth; }};
    UpdateValue();
}

bool TTriggerPosBar::TakeRange() {
    const auto range = TrigRangeOf(FKind, FRecordLength, FSampleFrequency);
    // Without a usable range the old FRange and FSteps stay in force, so later divisions by FRange
    // still work.
    if (!range) return false;
    FRange = *range;
    FSteps = FKind == ptPercentage ? PercentSteps(FNumberOfSteps, FSteps) : TTrigSteps{1, 5};
    return true;
}

void TTriggerPosBar::UpdateValue() {
    if (TakeRange()) {
        SnapValue(TrigValueOfOffset(FKind, FSliderOffset, Geometry(), FRange, FNumberOfSteps));
        // Must follow the snap, since the count has to match the settled FValue.
        lPostSamples = TrigPostSamples(FKind, FValue, FRecordLength, FSampleFrequency);
    }
    MarkChange();
    NotifyChange();
}

void TTriggerPosBar::KeepPlace(Extended oldRange) {
    if (TakeRange()) {
        // Keeps the same share of the record: 30 percent becomes 300 when the unit changes to
        // samples and the record has 1000. The callers' argument is a copy made before TakeRange
        // replaces FRange.
        if (FRange != oldRange && oldRange != 0) FValue = FValue / oldRange * FRange;
        PlaceSlider();
        lPostSamples = TrigPostSamples(FKind, FValue, FRecordLength, FSampleFrequency);
    }
    MarkChange();
    NotifyChange();
}

void TTriggerPosBar::SetptPreTrigKind(TPreTrigKind value) {
    if (value == FKind) return;
    FKind = value;
    KeepPlace(FRange);
}

void TTriggerPosBar::SetRecordLength(int32_t value) {
    if (value == FRecordLength) return;
    FRecordLength = value;
    KeepPlace(FRange);
}

void TTriggerPosBar::SetSampleFrequency(Extended value) {
    if (value == FSampleFrequency) return;
    FSampleFrequency = value;
    KeepPlace(FRange);
}

void TTriggerPosBar::SetNumberOfSteps(int32_t value) {
    // Counts below 1 are refused because the count is used as a divisor. The value and the slider
    // are not moved to the new grid here.
    if (value == FNumberOfSteps || value < 1) return;
    FNumberOfSteps = value;
    FSteps = PercentSteps(value, FSteps);
    if (FKind != ptPercentage) FSteps = TTrigSteps{1, 5};
}

void TTriggerPosBar::SetSliderOffset(int offset) {
    const TTrigPosGeometry g = Geometry();
    if (offset < 0) offset = 0;
    if (offset + TrigSliderWidth >= g.Track.Width) offset = g.Span;
    FSlider->SetLeft(g.Track.Left + offset);
    FSliderOffset = offset;
    // Only a first figure, taken over the full track width; with a usable range UpdateValue goes
    // on to the one taken over Span. For a track of 200 and a Span of 180, offset 90 gives 45
    // percent here and 50 there.
    FValue = Extended(offset) / g.Track.Width * FRange;
    UpdateValue();
    MarkChange();
    NotifyChange();
}

// ------------------------------------------------------------ looks and hints

void TTriggerPosBar::SetclFrontColor(TColor value) {
    if (value == FFrontColor) return;
    FFrontColor = value;
    FSlider->Font()->SetColor(value);
}

void TTriggerPosBar::SetclBackColor(TColor value) {
    if (value == FBackColor) return;
    FBackColor = value;
    FSlider->SetColor(value);
}

void TTriggerPosBar::SwapColours() {
    // Both are copied first because each setter overwrites its field. A second call restores the
    // colours, so SliderDown and SliderUp have to stay paired.
    const TColor front = FFrontColor, back = FBackColor;
    SetclFrontColor(back);
    SetclBackColor(front);
}

void TTriggerPosBar::SetHintTotal(const std::string& value) {
    if (value == FHintTotal) return;
    FHintTotal = value;
    SetHint(value);
}

void TTriggerPosBar::SetHintSlider(const std::string& value) {
    if (value == FHintSlider) return;
    FHintSlider = value;
    FSlider->SetHint(value);
}

void TTriggerPosBar::SetHintBtn(const std::string& value) {
    if (value == FHintBtn) return;
    FHintBtn = value;
    FLeftButton->SetHint(value);
    FRightButton->SetHint(value);
}

// ------------------------------------------------------------ change protocol

void TTriggerPosBar::DisableOnChange() {
    FOnChangeEnabled = false;
}

void TTriggerPosBar::EnableOnChange() {
    FOnChangeEnabled = true;
    // Reports a change that was held back while notification was off; several of them arrive as
    // one call.
    NotifyChange();
}

void TTriggerPosBar::NotifyChange() {
    if (!OnChange || !FOnChangeEnabled || !FChangePending) return;
    // Cleared before the call, so that a change marked inside the handler is not wiped out
    // afterwards.
    FChangePending = false;
    OnChange(this);
}

// ------------------------------------------------------------ sizes and layout

void TTriggerPosBar::SetHeight(int value) {
    if (!BarHeightAccepted(value, Width(), MinTrigBarHeight)) return;
    TCustomPanel::SetHeight(value);
    UpdateLayout();
    Invalidate();
}

void TTriggerPosBar::SetWidth(int value) {
    if (!BarWidthAccepted(value, Height())) return;
    TCustomPanel::SetWidth(value);
    UpdateLayout();
    Invalidate();
}

void TTriggerPosBar::Resize() {
    TCustomPanel::Resize();
    // The constructor's SetBounds can lead here before the slider exists.
    if (!FSlider || Destroying()) return;
    if (KeepBarSizeLimits(this, MinTrigBarHeight)) return; // comes back here
    // A new width moves the slider to the value; the value itself (and so
    // the part of the record before the trigger) stays. Taking the value back
    // from the old pixel offset on the new track would move the trigger point
    // of the shown record at every resize.
    UpdateLayout();
    FFontRefresh = true;
}

void TTriggerPosBar::UpdateLayout() {
    if (!FSlider) return;
    const int w = Width(), h = Height();
    FLeftButton->SetBounds(-1, -1, h, h);
    FRightButton->SetBounds(w - h - 1, -1, h, h);
    FSlider->SetBounds(FSlider->Left(), -1, FSlider->Width(), h);
    PlaceSlider();
    Invalidate();
}

void TTriggerPosBar::Paint() {
    TCustomPanel::Paint();
    if (!FFontRefresh) return;
    // Cleared before the fonts are set, so that a repaint they cause does not size them again.
    FFontRefresh = false;
    for (TPanel* button : {FLeftButton, FRightButton})
        button->Font()->SetSize(BarFontSize((button->Height() - 2) / 2.0L));
    FSlider->Font()->SetSize(BarFontSize(FSlider->Height() / 2.0L));
}

// ------------------------------------------------------------ dragging

void TTriggerPosBar::SliderDown(int X) {
    FPopup.Detach(this);
    FSlider->FDragging = true;
    FSlider->FGrabX = X;
    SwapColours();
    Screen.SetCursor(crNone);
}

void TTriggerPosBar::SliderMove(int X) {
    const TTrigPosGeometry g = Geometry();
    // X is relative to the slider, which moves along, so its difference from the grab point is the
    // distance still to go. A rest too small for a step is kept and counts in the next move: at 18
    // pixels per step a distance of 8 moves nothing, while 10 moves one step.
    const int left = TrigDragLeft(FSlider->Left(), X - FSlider->FGrabX, g, FNumberOfSteps);
    FSlider->SetLeft(left);
    SetSliderOffset(left - g.Track.Left);
    MarkChange();
    NotifyChange();
}

void TTriggerPosBar::SliderUp() {
    FSlider->FDragging = false;
    SwapColours();
    Screen.SetCursor(crDefault);
    // The slider's place is relative to the bar, so the bar converts it to the screen. The pointer
    // was hidden and can be off the snapped slider by now; it reappears on the slider's centre.
    const TPoint centre(FSlider->Left() + RoundTo<int>(FSlider->Width() / 2.0L),
                        FSlider->Top() + RoundTo<int>(FSlider->Height() / 2.0L));
    const TPoint screen = ClientToScreen(centre);
    SetCursorPos(screen.X, screen.Y);
    FPopup.Restore(this);
}

// ------------------------------------------------------------ buttons and paging

void TTriggerPosBar::ButtonDown(TPanel* button, TRepeatMode mode) {
    FPopup.Detach(this);
    FTimer->SetEnabled(true);
    button->SetBevelOuter(bvLowered);
    // A held button waits for RepeatActsFrom ticks before it repeats; ButtonClick makes the step
    // of a click.
    FRepeatCount = 0;
    FRepeatMode = mode;
}

void TTriggerPosBar::ButtonUp(TPanel* button) {
    FTimer->SetEnabled(false);
    button->SetBevelOuter(bvRaised);
    FRepeatMode = TRepeatMode::None;
    FPopup.Restore(this);
}

void TTriggerPosBar::ButtonClick(bool up) {
    // Comes first so that FValue is rescaled before the step, which works on 0 to 100: 300 of 1000
    // samples is then 30. The bar stays in percent afterwards.
    SetptPreTrigKind(ptPercentage);
    if (const auto value = TrigButtonStep(up, FValue, FSteps.Fine)) {
        SnapValue(*value);
        MarkChange();
        NotifyChange();
    }
}

void TTriggerPosBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    FPopup.Detach(this);
    FRepeatMode = TrackPageMode(X, FSlider->Left(), FSlider->Width());
    if (FRepeatMode == TRepeatMode::None) return;
    // One short of the threshold, so the very first tick already pages; a press on the track does
    // not step by itself.
    FRepeatCount = RepeatActsFrom - 1;
    FPressX = X;
    FStop = false;
    FTimer->SetEnabled(true);
}

void TTriggerPosBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomPanel::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    FRepeatMode = TRepeatMode::None;
    FTimer->SetEnabled(false);
    FPopup.Restore(this);
}

void TTriggerPosBar::RepeatTick() {
    if (FRepeatMode == TRepeatMode::None) return;
    if (++FRepeatCount < RepeatActsFrom) return;
    SetptPreTrigKind(ptPercentage);
    auto stepped = [this](Extended value) {
        SnapValue(value);
        MarkChange();
        NotifyChange();
    };
    switch (FRepeatMode) {
    case TRepeatMode::Back:
    case TRepeatMode::Forward:
        if (const auto value =
                TrigButtonStep(FRepeatMode == TRepeatMode::Forward, FValue, FSteps.Fine))
            stepped(*value);
        break;
    case TRepeatMode::PageBack:
    case TRepeatMode::PageForward: {
        const bool right = FRepeatMode == TRepeatMode::PageForward;
        const int32_t coarse = right ? FSteps.Coarse : -FSteps.Coarse;
        if (!TrigPageMayStep(right, FValue, FSteps.Coarse, FSlider->Left(), FPressX)) break;
        // The step is tried and then judged by where the slider lands. Once it has passed the
        // press, the step is taken back and FStop ends the paging: 40 with a coarse step of 20
        // goes to 60 and returns to 40.
        SnapValue(FValue + coarse);
        if (TrigPagePassed(right, FSlider->Left(), FPressX)) {
            SnapValue(FValue - coarse);
            FStop = true;
        }
        MarkChange();
        NotifyChange();
        break;
    }
    case TRepeatMode::None:
        break;
    }
    MarkChange();
    NotifyChange();
    // Paging can end while the mouse button is still held; the popup menu is restored later, in
    // MouseUp.
    if (FStop) {
        FRepeatMode = TRepeatMode::None;
        FStop = false;
        FTimer->SetEnabled(false);
    }
}

// ------------------------------------------------------------ wheel, focus, keys

bool TTriggerPosBar::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint) {
    // With Ctrl held the wheel turn counts as handled but moves nothing.
    if (Shift.Contains(ssCtrl)) return true;
    // Measured in the current unit, with no switch to percent: 1000 samples in 10 steps give 100
    // per turn. A step that would leave the range is dropped, so 950 does not go up to 1000.
    const Extended step = FRange / FNumberOfSteps;
    if (WheelDelta > 0) {
        if (FValue + step <= FRange) SnapValue(FValue + step);
    } else if (FValue - step >= 0) {
        SnapValue(FValue - step);
    }
    return true;
}

} // namespace kardeno
