// The vertical axis: the strip of nine value labels beside the graph of a
// measurement display, one per channel, in the channel's colour.
//
// Label i (-4 .. 4, 4 the top one) stands at the graph's horizontal grid line
// i: its top is round(h / 2 - h / 8 i) with h = nDisplayHeight (Height less a
// label's height). Each label's Tag tells its state: 1 its value lies in the
// input range, 2 outside it, 3 hidden. Only the labels inside the input range
// show, plus one handle label beyond each end (drawn inverted); a handle whose
// value lies beyond the input range shows the range end instead, moved to the
// row of that value.
//
// Two scales:
// - the signal axis (AxisMode 1): the input range +-rSensitivity in units
//   (rUnitsGain x volts + rUnitsOffset) around rDClevel, stretched by rGain,
//   shifted by rOffset (volts), turned over by Invert;
// - the spectrum axis (AxisMode 4): linear (atLin) from rUnitsOffset up to
//   twice the sensitivity, or in decibels (atLog) over 180 dB below the top.
//
// It is also a control: dragging the upper or lower handle steps rGain by
// 1 / nOffsetStep, dragging between them steps rOffset by rSensitivity /
// nOffsetStep, one step whenever the pointer moved more than nMouseSense
// pixels; the wheel does the same (with Shift the gain). A left press fires
// OnStartAdjust and withholds the popup menu until the release, which fires
// OnStopAdjust; during a drag the pointer is hidden and kept off the top and
// bottom edges of the screen, and the release puts it back on what was
// dragged.
//
// The owner builds the axis with the "being created" mark (csCreating) set
// and removes it once it has set the axis up: until then no label text is
// computed. Values are pushed between DisableOnChange and EnableOnChange,
// which then fires OnChange once if anything changed (the first
// EnableOnChange after construction always does). Set rGain before rOffset:
// the offset is clamped against the limits of the gain of the moment.
#pragma once

#include "components/adjust.h"
#include "core/global.h"
#include "platform/extctrls.h"
#include "platform/stdctrls.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

// Left or right justified labels (taLeftJustify or taRightJustify).
using TLeftRight = TAlignment;

// ------------------------------------------------------------ arithmetic

constexpr uint8_t SignalAxisMode = 1;
constexpr uint8_t SpectrumAxisMode = 4;

// The label tags.
constexpr int LabelInRange = 1;
constexpr int LabelOutOfRange = 2;
constexpr int LabelHidden = 3;

struct TOffsetLimits {
    Extended Min = 0;
    Extended Max = 0;
};
// The range of rOffset for sensitivity S and gain G: the signal axis +-S, or
// +-G S when G > 1; the spectrum axis S down to -G S below gain 1, else
// S .. -1.5 G S (linear) or 2 G S .. -(2 G - 1) S (decibels).
TOffsetLimits VertAxisOffsetLimits(uint8_t axisMode, TAxisType axisType, Extended sensitivity,
                                   Extended gain);

// What the labels are computed from.
struct TVertAxisScale {
    uint8_t AxisMode = SignalAxisMode;
    TAxisType AxisType = atLin;
    Extended Sensitivity = 4;
    Extended Gain = 1;
    Extended Offset = 0;
    Extended DCLevel = 0;
    Extended UnitsOffset = 0;
    Extended UnitsGain = 1;
    Extended AlignOffset = 0;
    int32_t InvertFactor = 1; // -1 inverted
    int Figures = 2;          // decimals
    int32_t DisplayHeight = 0;
};

struct TVertAxisLabels {
    Extended Centre = 0; // the value of label 0
    Extended Step = 1;   // value per label
    Extended Top = 0;    // the input range
    Extended Bottom = 0;
    TBoundedArray<Extended, -4, 4> Values{};
    TBoundedArray<std::string, -4, 4> Texts{};
    TBoundedArray<int, -4, 4> Tags{};
    // Shown: the labels in range and the two handles.
    TBoundedArray<bool, -4, 4> Visible{};
    TBoundedArray<int32_t, -4, 4> Tops{};
    int32_t UpperHandle = 4;
    int32_t LowerHandle = -4;
};
// The labels of a scale whose offset already lies within its limits. A zero
// sensitivity shows the DC level plus the units offset on every label of a
// signal axis, and centre 0, step 1 and the range [0, 0] on a spectrum axis.
TVertAxisLabels ComputeVertAxisLabels(const TVertAxisScale& scale);
// The top of a label standing at position p (label index, fractions between
// them): round(h / 2 - h / 8 p).
int32_t VertAxisLabelTop(int32_t displayHeight, Extended position);

// ------------------------------------------------------------ the control

class TVerticalAxis;

// One label of the axis: opaque, no hint of its own. Its presses, moves and
// releases are the axis's (y moved by the label's top), its double click the
// axis's OnDblClick, and the pointer's coming and going the axis's.
class TVertAxisLabel : public TLabel {
public:
    TVertAxisLabel(TVerticalAxis* axis, TComponent* AOwner);
    const char* ClassName() const override { return "TVertAxisLabel"; }

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    TVerticalAxis* FAxis;
};

class TVerticalAxis : public TPanel {
public:
    explicit TVerticalAxis(TComponent* AOwner);
    ~TVerticalAxis() override;
    const char* ClassName() const override { return "TVerticalAxis"; }

    // Label i (-4 .. 4); ERangeError otherwise.
    TVertAxisLabel* Labels(int i) const { return FLabels[i]; }
    // The value label i shows (before a range end replaces a handle's text).
    Extended LabelValues(int i) const { return FLabelValues[i]; }
    // 1 signal axis, 4 spectrum axis; read at the next relabelling.
    uint8_t AxisMode = SignalAxisMode;

    // --- looks: lay out again when changed
    // Heights below 50 and widths below 20 are refused.
    void SetHeight(int value);
    void SetWidth(int value);
    void SetBounds(int left, int top, int width, int height) override;
    // Refused when equal to clBackColor.
    TColor clAxisColor() const { return FAxisColor; }
    void SetclAxisColor(TColor value);
    TColor clBackColor() const { return FBackColor; }
    void SetclBackColor(TColor value);
    TLeftRight Kind() const { return FKind; }
    void SetKind(TLeftRight value);
    TAxisType atAxisType() const { return FAxisType; }
    void SetatAxisType(TAxisType value);
    uint8_t NrSignificantFigures() const { return FFigures; }
    void SetNrSignificantFigures(uint8_t value);
    // Setting either also sets the control's hint.
    const std::string& hOffsetAdjustHint() const { return FOffsetHint; }
    void SethOffsetAdjustHint(const std::string& value);
    const std::string& hGainAdjustHint() const { return FGainHint; }
    void SethGainAdjustHint(const std::string& value);

    // --- the scale: these mark a change and notify
    Extended rSensitivity() const { return FSensitivity; }
    void SetrSensitivity(Extended value);
    // Limited to OffsetMin .. OffsetMax.
    Extended rOffset() const { return FOffset; }
    void SetrOffset(Extended value);
    Extended rDClevel() const { return FDCLevel; }
    void SetrDClevel(Extended value);
    // Limited to MinDisplayGain .. MaxDisplayGain.
    Extended rGain() const { return FGain; }
    void SetrGain(Extended value);
    TInvertType Invert() const { return FInvertFactor < 0 ? itInvertOn : itInvertOff; }
    void SetInvert(TInvertType value);
    // These relabel without notifying: -1e9 .. 1e9, the units gain at least
    // 1e-4 away from 0.
    Extended rUnitsOffset() const { return FUnitsOffset; }
    void SetrUnitsOffset(Extended value);
    Extended rUnitsGain() const { return FUnitsGain; }
    void SetrUnitsGain(Extended value);
    // Shifts the decibel scale (rounds its top to 5 dB when not 0).
    Extended rAlignOffset() const { return FAlignOffset; }
    void SetrAlignOffset(Extended value);

    int32_t nDisplayHeight() const { return FDisplayHeight; }
    int32_t nOffsetStep() const { return FOffsetSteps; }
    void SetnOffsetStep(int32_t value); // 1 .. 1000
    int32_t nMouseSense() const { return FMouseSense; }
    void SetnMouseSense(int32_t value); // 1 .. 100
    // rSensitivity / nOffsetStep.
    Extended OffsetStep() const { return FOffsetStep; }
    Extended OffsetMax() const { return FOffsetMax; }
    Extended OffsetMin() const { return FOffsetMin; }
    int32_t UpperHandle() const { return FUpperHandle; }
    int32_t LowerHandle() const { return FLowerHandle; }
    // 0 none, 1 the upper handle, 2 the lower handle, 3 between them.
    int32_t DragKind() const { return FDragKind; }

    // --- the change protocol
    void DisableOnChange();
    // Enables and delivers a pending change.
    void EnableOnChange();
    // Fires OnChange when assigned, enabled and a change is pending.
    void NotifyChange();
    bool ChangePending() const { return FNotice.Pending(); }

    TNotifyEvent OnChange;
    TNotifyEvent OnStartAdjust;
    TNotifyEvent OnStopAdjust;

    // Places the labels, then relabels.
    void UpdateLayout();
    // The offset limits always; the rest (clamping the offset, the texts,
    // tags, handles and range ends) only while visible and not being created.
    void UpdateLabels();

    // The panel properties hidden from the designer read "nvt"; other names
    // read "".
    static const std::vector<std::string_view>& HiddenPanelProperties();
    static std::string HiddenProperty(std::string_view name);

    // Raises a size below 50 high or 20 wide, then lays out again.
    void WndProc(TMessage& Message) override;

protected:
    void Resize() override;
    void VisibleChanged() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    // The focus comes with the pointer (while the form is active) and goes
    // to the parent when it leaves.
    void MouseEnter() override;
    void MouseLeave() override;
    LRESULT DefaultDialogCode() const override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TVertAxisLabel;
    void Changed();
    void UpdateDisplayHeight();
    bool LabelsMade() const;
    int32_t LabelHeight() const;
    // Whether y lies on the handle label i.
    bool OnHandle(int32_t handle, int y) const;

    TBoundedArray<TVertAxisLabel*, -4, 4> FLabels{};
    TBoundedArray<Extended, -4, 4> FLabelValues{};
    // Construction leaves a change pending: the first EnableOnChange reports.
    TChangeNotice FNotice{true, false};
    int32_t FDragKind = 0;
    int32_t FPressX = 0;
    int32_t FLastY = 0;
    Extended FOffsetMax = 4;
    Extended FOffsetMin = -4;
    int32_t FGrabOffset = 0;
    TPopupHold FPopupHold;
    int32_t FUpperHandle = 4;
    int32_t FLowerHandle = -4;
    TColor FAxisColor = clNone;
    TColor FBackColor = clNone;
    TLeftRight FKind = taRightJustify;
    TAxisType FAxisType = atLin;
    Extended FSensitivity = 4;
    Extended FOffset = 0;
    Extended FDCLevel = 0;
    Extended FGain = 1;
    Extended FUnitsOffset = 0;
    Extended FUnitsGain = 1;
    int32_t FInvertFactor = 1;
    Extended FAlignOffset = 0;
    std::string FOffsetHint;
    std::string FGainHint;
    uint8_t FFigures = 2;
    int32_t FDisplayHeight = 0;
    int32_t FMouseSense = 2;
    int32_t FOffsetSteps = 100;
    Extended FOffsetStep = 0.04L;
};

} // namespace kardeno
