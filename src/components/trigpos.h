// The trigger-position bar: a slim bar under the record scroll bar on which
// the user sets how much of the record lies before the trigger moment.
//
// A slider marked "^", 9 pixels wide, slides along the track between a "<"
// and a ">" button (the track as the record scroll bar's, see scrolbar.h).
// Its place is rPreTrigValue, read in one of three kinds: ptTime (seconds
// before the trigger), ptPercentage (percent of the record) or ptSamples
// (samples before the trigger). The slider's left can travel span = track
// width - 9 pixels; the value at its right end is the range: record length /
// sample frequency, 100 or the record length. From the value the bar also
// computes the post-trigger samples, lPostSamples.
//
// A value the window sets (one chosen from the menu, typed in the dialog or
// read from a file) is kept exactly: the slider goes to the pixel nearest to
// it. A new kind, record length or sample frequency keeps the value's place
// in the record, and a new NumberOfSteps only changes the steps. The user's
// gestures keep only values a whole-pixel slider shows: dragging snaps to
// NumberOfSteps + 1 places and reads the value from the pixel offset (in the
// percentage kind a multiple of e = Nearest(100 / NumberOfSteps)). Buttons
// and track paging switch the kind to ptPercentage and step by the fine step
// (100 div NumberOfSteps) or the coarse step (200 div NumberOfSteps), the
// result read back from the slider; paging stops with the slider just before
// the pointer. The wheel steps by range / NumberOfSteps, read back the same
// way, and keeps the kind.
#pragma once

#include "components/scrolbar.h"
#include "core/global.h"
#include "platform/extctrls.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kardeno {

class TTimer;

// ------------------------------------------------------------ arithmetic

constexpr int TrigSliderWidth = 9;

// The track and the distance the slider's left can travel.
struct TTrigPosGeometry {
    TScrollTrack Track;
    int Span = 0; // track width - slider width
};
TTrigPosGeometry TrigPosGeometryOf(int barWidth, int barHeight);

// The fine and coarse steps.
struct TTrigSteps {
    int32_t Fine = 1;
    int32_t Coarse = 5;
    friend bool operator==(const TTrigSteps&, const TTrigSteps&) = default;
};
// Percentage kind: 100 div steps and 200 div steps; a quotient of 0 keeps
// the step it would replace. steps must be at least 1.
TTrigSteps PercentSteps(int32_t steps, TTrigSteps current);
// The value of the slider's right end in the kind, or nothing where it
// cannot be given (a sample frequency of 0, a range of 0): the value then
// stays as it is.
std::optional<Extended> TrigRangeOf(TPreTrigKind kind, int32_t recordLength,
                                    Extended sampleFrequency);
// The value a slider offset shows: offset x range / span, in the percentage
// kind rounded to a multiple of Nearest(100 / steps).
Extended TrigValueOfOffset(TPreTrigKind kind, int offset, const TTrigPosGeometry& g, Extended range,
                           int32_t steps);
// The slider offset of a value: Nearest(span x value / range).
int TrigOffsetOfValue(Extended value, Extended range, const TTrigPosGeometry& g);
// The post-trigger samples of a value.
int32_t TrigPostSamples(TPreTrigKind kind, Extended value, int32_t recordLength,
                        Extended sampleFrequency);
// Where a drag by dx puts the slider's left: at the track ends when it would
// pass them, else on the nearest of steps + 1 equally spaced places.
int TrigDragLeft(int sliderLeft, int dx, const TTrigPosGeometry& g, int32_t steps);
// A button step (fine) in the percentage kind: the new value, or nothing
// below 0 or above 100.
std::optional<Extended> TrigButtonStep(bool up, Extended value, int32_t fine);
// Track paging: whether a tick may page (the value has room for a coarse
// step and the slider has not yet reached the pointer), and whether a page
// has carried the slider past the pointer (then it is undone and paging
// stops).
bool TrigPageMayStep(bool right, Extended value, int32_t coarse, int sliderLeft, int pressX);
bool TrigPagePassed(bool right, int sliderLeft, int pressX);

// ------------------------------------------------------------ the controls

class TTriggerPosBar;

namespace trigpos {

// The "^" slider. Its presses, moves and releases drag it along the bar.
class TSlider : public TCustomPanel {
public:
    explicit TSlider(TTriggerPosBar* bar);
    const char* ClassName() const override { return "TSlider"; }

    bool Dragging() const { return FDragging; }
    int GrabX() const { return FGrabX; }

protected:
    // The width goes back to 9 first.
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    friend class kardeno::TTriggerPosBar;
    TTriggerPosBar* FBar;
    bool FDragging = false;
    int FGrabX = 0;
};

} // namespace trigpos

class TTriggerPosBar : public TBarPanel {
public:
    explicit TTriggerPosBar(TComponent* AOwner);
    ~TTriggerPosBar() override;
    const char* ClassName() const override { return "TTriggerPosBar"; }

    // --- the value; each setter ignores the value it already holds
    Extended rPreTrigValue() const { return FValue; }
    // Keeps the value exactly and places the slider nearest to it.
    void SetrPreTrigValue(Extended value);
    TPreTrigKind ptPreTrigKind() const { return FKind; }
    void SetptPreTrigKind(TPreTrigKind value);
    int32_t RecordLength() const { return FRecordLength; }
    void SetRecordLength(int32_t value);
    Extended SampleFrequency() const { return FSampleFrequency; }
    void SetSampleFrequency(Extended value);
    // At least 1 (smaller values are ignored); callers give 4 to 100. The
    // value stays; the steps of the gestures follow.
    int32_t NumberOfSteps() const { return FNumberOfSteps; }
    void SetNumberOfSteps(int32_t value);
    // Puts the slider's left at track left + offset (0 .. span) and takes the
    // value from it.
    void SetSliderOffset(int offset);
    int SliderOffset() const { return FSliderOffset; }
    // The post-trigger samples of the value, read after OnChange.
    int32_t lPostSamples = 1;
    // The value of the slider's right end, and the steps.
    Extended Range() const { return FRange; }
    TTrigSteps Steps() const { return FSteps; }

    // --- looks: the slider's caption colour and colour
    TColor clFrontColor() const { return FFrontColor; }
    void SetclFrontColor(TColor value);
    TColor clBackColor() const { return FBackColor; }
    void SetclBackColor(TColor value);

    // --- sizes: Height 15 .. Trunc(Width / 3); Width at least 55 and more
    // than 3 x Height; other values ignored, a resize corrects them.
    void SetHeight(int value);
    void SetWidth(int value);

    // --- hints: the bar, the slider, both buttons
    const std::string& HintTotal() const { return FHintTotal; }
    void SetHintTotal(const std::string& value);
    const std::string& HintSlider() const { return FHintSlider; }
    void SetHintSlider(const std::string& value);
    const std::string& HintBtn() const { return FHintBtn; }
    void SetHintBtn(const std::string& value);

    // --- the change protocol
    void DisableOnChange();
    void EnableOnChange();
    // Fires OnChange when assigned, enabled and a change is pending; a change
    // made while disabled or without a handler stays pending.
    void NotifyChange();
    bool ChangePending() const { return FChangePending; }

    // Reads the value back from the slider in the current kind (range, steps,
    // value, lPostSamples), marks a change and notifies.
    void UpdateValue();
    // Places buttons, track and slider from the value; reports nothing.
    void UpdateLayout();

    TNotifyEvent OnChange;

    // The parts, for the window and for tests.
    trigpos::TSlider* Slider() const { return FSlider; }
    TPanel* LeftButton() const { return FLeftButton; }
    TPanel* RightButton() const { return FRightButton; }
    TTimer* RepeatTimer() const { return FTimer; }
    TRepeatMode RepeatMode() const { return FRepeatMode; }
    TTrigPosGeometry Geometry() const { return TrigPosGeometryOf(Width(), Height()); }

    // The panel properties hidden from the designer read "nvt"; other names
    // read "".
    static std::string HiddenProperty(std::string_view name);

protected:
    void Resize() override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // Steps the value, keeping the kind; Ctrl does nothing. Always taken.
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;

private:
    friend class trigpos::TSlider;
    void MarkChange() { FChangePending = true; }
    void PlaceSlider();
    // The range and steps of the kind; false where the range cannot be
    // given (the value then stays as it is).
    bool TakeRange();
    // The value at its place in the record after the range changed from
    // oldRange, the slider placed, lPostSamples; marks a change and
    // notifies.
    void KeepPlace(Extended oldRange);
    // A gesture's value: placed, then read back from the slider.
    void SnapValue(Extended value);
    void SliderDown(int X);
    void SliderMove(int X);
    void SliderUp();
    void ButtonDown(TPanel* button, TRepeatMode mode);
    void ButtonUp(TPanel* button);
    void ButtonClick(bool up);
    void RepeatTick();
    void SwapColours();

    bool FChangePending = false;
    bool FOnChangeEnabled = false;
    bool FFontRefresh = true;
    TColor FFrontColor = clWhite;
    TColor FBackColor = clBtnShadow;
    Extended FRange = 100;
    int FSliderOffset = 0;
    TTrigSteps FSteps;
    TPreTrigKind FKind = ptTime;
    TPanel* FLeftButton = nullptr;
    TPanel* FRightButton = nullptr;
    TTimer* FTimer = nullptr;
    int32_t FRepeatCount = 0;
    int FPressX = 0;
    bool FStop = false;
    TRepeatMode FRepeatMode = TRepeatMode::None;
    int32_t FRecordLength = 1;
    Extended FSampleFrequency = 1.0L;
    Extended FValue = 0;
    std::string FHintTotal;
    std::string FHintSlider;
    std::string FHintBtn;
    int32_t FNumberOfSteps = 10;
    trigpos::TSlider* FSlider = nullptr;
    // How deep setting a value and reading it back have nested.
    int FSettleDepth = 0;
};

} // namespace kardeno
