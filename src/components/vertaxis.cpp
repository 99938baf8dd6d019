/*
 * Turns sensitivity, gain, offset and units into nine value labels, and turns drags and wheel
 * movements back into gain and offset steps. Most setters store a value and run UpdateLayout,
 * which puts the labels on their grid rows and then calls UpdateLabels. That refreshes the offset
 * limits, clamps the offset and copies the result of ComputeVertAxisLabels, which touches no
 * control, into the labels. Labels pass their pointer events to the axis, which compares them with
 * the two handles chosen at the last relabelling.
 */
#include "components/vertaxis.h"

#include "components/horaxis.h"
#include "platform/forms.h"

#include <algorithm>
#include <cmath>

namespace kardeno {

namespace {

constexpr int MinAxisHeight = 50;
constexpr int MinAxisWidth = 20;

// v put inside [lo, hi]: above hi it becomes hi, below lo it becomes lo.
Extended Limit(Extended v, Extended lo, Extended hi) {
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return v;
}

} // namespace

// ------------------------------------------------------------ arithmetic

TOffsetLimits VertAxisOffsetLimits(uint8_t axisMode, TAxisType axisType, Extended sensitivity,
                                   Extended gain) {
    // With S = 4 and G = 2 the signal axis gives -8 .. 8, the linear spectrum -12 .. 4 and the
    // decibel one -12 .. 16. The spectrum formulas do not meet at gain 1: the linear low end jumps
    // from nearly -4 just below it to -6 at it.
    const Extended s = sensitivity, g = gain;
    if (axisMode == SpectrumAxisMode) {
        if (g < 1) return {-g * s, s};
        if (axisType == atLin) return {-1.5L * g * s, s};
        return {-(2 * g - 1) * s, 2 * g * s};
    }
    const Extended max = g <= 1 ? s : g * s;
    return {-max, max};
}

int32_t VertAxisLabelTop(int32_t displayHeight, Extended position) {
    const Extended h = displayHeight;
    // With h = 160 label 4 gets 80 - 80 = 0, label 0 gets 80 and label -4 gets 160. A fractional
    // position puts a handle between two grid lines.
    return RoundTo<int32_t>(h / 2 - h / 8 * position);
}

TVertAxisLabels ComputeVertAxisLabels(const TVertAxisScale& in) {
    TVertAxisLabels r;
    const Extended S = in.Sensitivity, G = in.Gain, O = in.Offset, UG = in.UnitsGain,
                   UO = in.UnitsOffset;
    Extended m = 0, s = 1, bottom = 0, top = 0;
    if (in.AxisMode == SpectrumAxisMode) {
        if (in.AxisType == atLin) {
            if (G != 0 && S != 0) {
                // With S = 4, UG = 1, UO = 0, G = 1 and O = 0 the range is 0 .. 8, the step 1 and
                // the centre 4, so the labels read 0 .. 8. At G = 2 step and centre halve and they
                // read 0 .. 4: without an offset the gain stretches the scale up from its bottom.
                top = UO + 2 * UG * S;
                bottom = UO;
                s = UG * S / (4 * G);
                m = UO + UG * (S - O) / G;
            }
        } else if (G != 0 && S != 0 && UG != 0) {
            // R is the sensitivity in decibels with units gain and offset included. For S = 1, UG
            // = 1, UO = 0, G = 1 and no offsets it is 0, which gives the range -140 .. 40, step 10
            // and labels from -40 to 40.
            const Extended R = UO + 20 * std::log10(UG) + 20 * std::log10(S);
            top = R + 40;
            // A non-zero alignment snaps the top to a multiple of 5: with S = 4, UG = 1 and UO = 0
            // the top 52.04 becomes 50 and the bottom -130. The centre below still uses the
            // unrounded R.
            if (std::fabs(in.AlignOffset) >= 1e-9L) top = Round(top / 5) * 5;
            bottom = top - 180;
            s = 10 / G;
            m = R - ((G - 1) / 2) * (80 / G) - s * 4 * (in.AlignOffset + O) / S;
        }
    } else {
        // The range comes from the step before gain, offset and inversion, so these move the
        // labels while the range stays. S = 4 and UG = 1 around 0 give the range -4 .. 4; with G =
        // 2 and O = 2 the step becomes 0.5 and the centre -4 * 0.5 * 2 / 4 = -1, so the labels run
        // from -3 to 1.
        s = UG * S / 4;
        m = in.DCLevel + UO;
        top = m + 4 * s;
        bottom = m - 4 * s;
        if (G != 0 && S != 0) {
            s = UG * S / 4 / (G * in.InvertFactor);
            m = in.DCLevel + UO - 4 * s * O / S;
        }
    }
    r.Centre = m;
    r.Step = s;
    r.Top = top;
    r.Bottom = bottom;

    auto inRange = [&](Extended v) {
        // With a positive sensitivity a negative units gain puts top below bottom on the signal
        // and linear axes, so the comparison turns round. Inversion has no such effect, as the
        // range is computed without InvertFactor.
        return UG <= 0 ? top <= v && v <= bottom : bottom <= v && v <= top;
    };
    for (int i = -4; i <= 4; ++i) {
        r.Values[i] = m + s * i;
        r.Texts[i] = XYLabelText(static_cast<double>(r.Values[i]), in.Figures);
        r.Tags[i] = inRange(r.Values[i]) ? LabelInRange : LabelOutOfRange;
        r.Tops[i] = VertAxisLabelTop(in.DisplayHeight, i);
    }
    // The labels in range run from the lowest to the highest one found.
    int u = -3;
    // With no label in range u stays -3 and l stays 3, an empty run.
    for (int i = 4; i >= -2; --i)
        if (r.Tags[i] == LabelInRange) {
            u = i;
            break;
        }
    int l = 3;
    for (int i = -4; i <= 2; ++i)
        if (r.Tags[i] == LabelInRange) {
            l = i;
            break;
        }
    for (int i = -4; i <= 4; ++i) {
        r.Visible[i] = l <= i && i <= u;
        // The tag is set before the handles are chosen, so a handle outside the run stays tagged
        // LabelHidden although it is made visible below.
        if (!r.Visible[i]) r.Tags[i] = LabelHidden;
    }
    // One handle beyond each end of the shown labels, or the outermost label.
    int f = 4;
    for (int i = -4; i <= 3; ++i)
        if (r.Visible[i]) {
            f = i;
            break;
        }
    int g = -4;
    for (int i = 4; i >= -3; --i)
        if (r.Visible[i]) {
            g = i;
            break;
        }
    // A run of -2 .. 2 gets the handles -3 and 3. Where the run reaches label 4 or -4, that label
    // is itself the handle.
    r.LowerHandle = std::max(f - 1, -4);
    r.UpperHandle = std::min(g + 1, 4);
    r.Visible[r.LowerHandle] = true;
    r.Visible[r.UpperHandle] = true;

    // A handle beyond the input range shows the range end, at its row.
    const bool normal = in.InvertFactor >= 0;
    // With S = 4, G = 0.5 and O = 0 the step is 2 and the range -4 .. 4, so labels -2 .. 2 are in
    // range and handle 3 stands for 6. It shows 4 instead, at position 4 / 2 = 2, the row of label
    // 2. A zero step cannot be divided by, so the row then stays as it was.
    auto showEnd = [&](int handle, Extended end) {
        r.Texts[handle] = XYLabelText(static_cast<double>(end), in.Figures);
        if (s != 0) r.Tops[handle] = VertAxisLabelTop(in.DisplayHeight, (end - m) / s);
    };
    const Extended upper = r.Values[r.UpperHandle];
    // With a positive units gain, inversion makes the values fall towards the top of the axis, so
    // the upper handle is then checked against the bottom of the range.
    if (normal ? upper > top : upper < bottom) showEnd(r.UpperHandle, normal ? top : bottom);
    const Extended lower = r.Values[r.LowerHandle];
    if (normal ? lower < bottom : lower > top) showEnd(r.LowerHandle, normal ? bottom : top);
    return r;
}

// ------------------------------------------------------------ labels

TVertAxisLabel::TVertAxisLabel(TVerticalAxis* axis, TComponent* AOwner)
    : TLabel(AOwner), FAxis(axis) {
    SetShowHint(false);
    // An opaque label paints its own colour, which the inverted handles depend on: their text has
    // the colour of the panel behind them.
    SetTransparent(false);
    SetShowAccelChar(false);
    Font()->SetSize(ScaledFontSizes[8]);
}

void TVertAxisLabel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TLabel::MouseDown(Button, Shift, X, Y);
    // X goes on unshifted, since the axis does its hit tests by Y alone and keeps X for the
    // pointer's column.
    FAxis->MouseDown(Button, Shift, X, Y + Top());
}

void TVertAxisLabel::MouseMove(TShiftState Shift, int X, int Y) {
    TLabel::MouseMove(Shift, X, Y);
    FAxis->MouseMove(Shift, X, Y + Top());
}

void TVertAxisLabel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TLabel::MouseUp(Button, Shift, X, Y);
    FAxis->MouseUp(Button, Shift, X, Y + Top());
}

void TVertAxisLabel::DblClick() {
    // The axis is the sender, and the inherited handler is not called.
    if (FAxis->OnDblClick) FAxis->OnDblClick(FAxis);
}

void TVertAxisLabel::MouseEnter() {
    TLabel::MouseEnter();
    FAxis->MouseEnter();
}

void TVertAxisLabel::MouseLeave() {
    TLabel::MouseLeave();
    FAxis->MouseLeave();
}

// ------------------------------------------------------------ the axis

TVerticalAxis::TVerticalAxis(TComponent* AOwner) : TPanel(AOwner) {
    SetCreating(true);
    TPanel::SetBounds(Left(), Top(), 45, 200);
    for (int i = -4; i <= 4; ++i) {
        auto* label = new TVertAxisLabel(this, this);
        label->SetParent(this);
        label->SetCaption("0.00"); // the height follows the font once
        // Switched off while the sample text is still set, so the label keeps the height of a line
        // when the caption is emptied. LabelHeight, and with it the row arithmetic, rests on this.
        label->SetAutoSize(false);
        label->SetCaption("");
        FLabels[i] = label;
    }
    SetclAxisColor(clLime);
    SetclBackColor(clBlack);
    FKind = taRightJustify;
    UpdateDisplayHeight();
    SetCaption(" ");
    SetBevelOuter(bvNone);
    SetColor(FBackColor);
    TPanel::SetCursor(crSizeNS);
    FOffsetStep = FSensitivity / FOffsetSteps;
    UpdateLayout();
    FNotice.Enable(this, nullptr);
}

TVerticalAxis::~TVerticalAxis() = default;

const std::vector<std::string_view>& TVerticalAxis::HiddenPanelProperties() {
    static const std::vector<std::string_view> names{
        "Alignment", "BevelInner",  "BevelOuter",  "BevelWidth", "BorderStyle", "BorderWidth",
        "Caption",   "Color",       "Ctl3D",       "Cursor",     "DragCursor",  "DragMode",
        "Locked",    "ParentColor", "ParentCtl3D", "ParentFont"};
    return names;
}

std::string TVerticalAxis::HiddenProperty(std::string_view name) {
    return HiddenPropertyText(HiddenPanelProperties(), name);
}

// ------------------------------------------------------------ sizes

bool TVerticalAxis::LabelsMade() const {
    // Label 4 is stored last, so once it is there all nine are. Size messages and resizes can
    // arrive before that, during construction.
    return FLabels[4] != nullptr;
}

int32_t TVerticalAxis::LabelHeight() const {
    return LabelsMade() ? FLabels[0]->Height() : 0;
}

void TVerticalAxis::UpdateDisplayHeight() {
    FDisplayHeight = Height() - LabelHeight();
}

void TVerticalAxis::SetHeight(int value) {
    if (value < MinAxisHeight) return;
    TPanel::SetHeight(value);
    UpdateDisplayHeight();
    UpdateLayout();
    Invalidate();
}

void TVerticalAxis::SetWidth(int value) {
    if (value < MinAxisWidth) return;
    TPanel::SetWidth(value);
    UpdateLayout();
    Invalidate();
}

void TVerticalAxis::SetBounds(int left, int top, int width, int height) {
    TPanel::SetBounds(left, top, width, height);
    // Only the height used for the rows is refreshed here; the labels are placed when WM_SIZE
    // reaches WndProc.
    if (LabelsMade()) UpdateDisplayHeight();
}

void TVerticalAxis::WndProc(TMessage& Message) {
    if (Message.Msg != WM_SIZE || !LabelsMade()) {
        TPanel::WndProc(Message);
        return;
    }
    // SetBounds, unlike SetHeight and SetWidth, does not refuse small sizes, so they are raised
    // here: 10 wide and 30 high becomes 20 by 50.
    if (Height() < MinAxisHeight || Width() < MinAxisWidth)
        TPanel::SetBounds(Left(), Top(), std::max(Width(), MinAxisWidth),
                          std::max(Height(), MinAxisHeight));
    TPanel::WndProc(Message);
    UpdateDisplayHeight();
    UpdateLayout();
}

void TVerticalAxis::Resize() {
    TPanel::Resize();
    if (LabelsMade()) UpdateDisplayHeight();
}

void TVerticalAxis::VisibleChanged() {
    TPanel::VisibleChanged();
    // UpdateLabels leaves the texts alone while the axis is hidden, so changes made meanwhile are
    // caught up with here.
    UpdateLabels();
}

// ------------------------------------------------------------ looks

void TVerticalAxis::SetclAxisColor(TColor value) {
    if (value == FAxisColor || value == FBackColor) return;
    FAxisColor = value;
    for (auto* label : FLabels)
        label->Font()->SetColor(value);
    // The loop above gave the handles the normal text colour too, so they are inverted again
    // afterwards.
    for (int handle : {FUpperHandle, FLowerHandle}) {
        FLabels[handle]->SetColor(FAxisColor);
        FLabels[handle]->Font()->SetColor(FBackColor);
    }
}

void TVerticalAxis::SetclBackColor(TColor value) {
    if (value == FBackColor) return;
    FBackColor = value;
    SetColor(value);
    for (int handle : {FUpperHandle, FLowerHandle})
        FLabels[handle]->Font()->SetColor(value);
    UpdateLayout();
}

void TVerticalAxis::SetKind(TLeftRight value) {
    if (value == FKind) return;
    FKind = value;
    UpdateLayout();
}

void TVerticalAxis::SetatAxisType(TAxisType value) {
    if (value == FAxisType) return;
    FAxisType = value;
    UpdateLayout();
}

void TVerticalAxis::SetNrSignificantFigures(uint8_t value) {
    if (value == FFigures) return;
    FFigures = value;
    UpdateLabels();
}

void TVerticalAxis::SethOffsetAdjustHint(const std::string& value) {
    if (value == FOffsetHint) return;
    FOffsetHint = value;
    SetHint(value);
}

void TVerticalAxis::SethGainAdjustHint(const std::string& value) {
    if (value == FGainHint) return;
    FGainHint = value;
    SetHint(value);
}

// ------------------------------------------------------------ the scale

void TVerticalAxis::Changed() {
    FNotice.Mark(this, OnChange);
}

void TVerticalAxis::SetrSensitivity(Extended value) {
    if (value == FSensitivity) return;
    FSensitivity = value;
    FOffsetStep = FSensitivity / FOffsetSteps;
    UpdateLayout();
    Changed();
}

void TVerticalAxis::SetrOffset(Extended value) {
    if (value == FOffset) return;
    // The limits are those of the last UpdateLabels. Equality is tested before limiting, so asking
    // for 4.04 at a maximum of 4 leaves the offset at 4 but still marks a change.
    FOffset = Limit(value, FOffsetMin, FOffsetMax);
    UpdateLayout();
    Changed();
}

void TVerticalAxis::SetrDClevel(Extended value) {
    if (value == FDCLevel) return;
    FDCLevel = value;
    UpdateLayout();
    Changed();
}

void TVerticalAxis::SetrGain(Extended value) {
    if (value == FGain) return;
    FGain = Limit(value, MinDisplayGain, MaxDisplayGain);
    // The new gain brings new offset limits, and on a visible axis the offset is cut to them
    // before the change is marked: on the signal axis with S = 4, going from gain 2 to 1 turns an
    // offset of 6 into 4.
    UpdateLayout();
    Changed();
}

void TVerticalAxis::SetInvert(TInvertType value) {
    if (value == Invert()) return;
    FInvertFactor = value == itInvertOn ? -1 : 1;
    UpdateLayout();
    Changed();
}

void TVerticalAxis::SetrUnitsOffset(Extended value) {
    if (value == FUnitsOffset) return;
    FUnitsOffset = Limit(value, -1e9L, 1e9L);
    UpdateLabels();
}

void TVerticalAxis::SetrUnitsGain(Extended value) {
    if (value == FUnitsGain) return;
    // Values near zero move out to 1e-4 with their sign kept, and 0 counts as positive: 0.00005
    // becomes 0.0001. A units gain of 0 would leave the decibel scale without a logarithm.
    if (value >= 0 && value < 1e-4L) value = 1e-4L;
    if (value < 0 && value > -1e-4L) value = -1e-4L;
    FUnitsGain = Limit(value, -1e9L, 1e9L);
    UpdateLabels();
}

void TVerticalAxis::SetrAlignOffset(Extended value) {
    if (value == FAlignOffset) return;
    FAlignOffset = value;
    UpdateLayout();
}

void TVerticalAxis::SetnOffsetStep(int32_t value) {
    // The lower bound keeps the divisor above 0. At 100 steps the gain moves by 0.01 a step and,
    // with S = 4, the offset by 0.04.
    FOffsetSteps = std::clamp(value, 1, 1000);
    FOffsetStep = FSensitivity / FOffsetSteps;
}

void TVerticalAxis::SetnMouseSense(int32_t value) {
    FMouseSense = std::clamp(value, 1, 100);
}

// ------------------------------------------------------------ change protocol

void TVerticalAxis::DisableOnChange() {
    FNotice.Disable();
}

void TVerticalAxis::EnableOnChange() {
    FNotice.Enable(this, OnChange);
}

void TVerticalAxis::NotifyChange() {
    FNotice.Notify(this, OnChange);
}

// ------------------------------------------------------------ layout and texts

void TVerticalAxis::UpdateLayout() {
    // These are the plain grid rows; UpdateLabels may then move a handle to the row of a range
    // end. While the axis is hidden or being created it returns early and the plain rows stand.
    for (int i = -4; i <= 4; ++i) {
        TVertAxisLabel* label = FLabels[i];
        label->SetBounds(1, VertAxisLabelTop(FDisplayHeight, i), Width() - 2, label->Height());
        label->SetAlignment(FKind);
    }
    UpdateLabels();
}

void TVerticalAxis::UpdateLabels() {
    // Done before the early return, so that SetrOffset has fitting limits while the axis is hidden
    // or being created.
    const TOffsetLimits limits = VertAxisOffsetLimits(AxisMode, FAxisType, FSensitivity, FGain);
    FOffsetMin = limits.Min;
    FOffsetMax = limits.Max;
    if (!Visible() || Creating()) return;
    FOffset = Limit(FOffset, FOffsetMin, FOffsetMax);

    TVertAxisScale in;
    in.AxisMode = AxisMode;
    in.AxisType = FAxisType;
    in.Sensitivity = FSensitivity;
    in.Gain = FGain;
    in.Offset = FOffset;
    in.DCLevel = FDCLevel;
    in.UnitsOffset = FUnitsOffset;
    in.UnitsGain = FUnitsGain;
    in.AlignOffset = FAlignOffset;
    in.InvertFactor = FInvertFactor;
    in.Figures = FFigures;
    in.DisplayHeight = FDisplayHeight;
    const TVertAxisLabels r = ComputeVertAxisLabels(in);
    for (int i = -4; i <= 4; ++i) {
        TVertAxisLabel* label = FLabels[i];
        FLabelValues[i] = r.Values[i];
        label->SetCaption(r.Texts[i]);
        label->SetTag(r.Tags[i]);
        label->SetVisible(r.Visible[i]);
        label->Font()->SetName(Font()->Name());
        // Each label goes back to the normal colours first, so the handles of the previous pass
        // lose their inverted look.
        label->SetColor(FBackColor);
        label->Font()->SetColor(FAxisColor);
        label->SetTop(r.Tops[i]);
    }
    FUpperHandle = r.UpperHandle;
    FLowerHandle = r.LowerHandle;
    // A handle moved to a range end can cover another label, as label 3 covers label 2 at gain
    // 0.5, so the handles go to the front.
    for (int handle : {FLowerHandle, FUpperHandle}) {
        FLabels[handle]->SetColor(FAxisColor);
        FLabels[handle]->Font()->SetColor(FBackColor);
        FLabels[handle]->BringToFront();
    }
}

// ------------------------------------------------------------ pointer and keys

bool TVerticalAxis::OnHandle(int32_t handle, int y) const {
    const TVertAxisLabel* label = FLabels[handle];
    return y >= label->Top() && y <= label->Top() + label->Height();
}

void TVerticalAxis::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TPanel::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    // A left press outside the handles and the space between them also gets this far: the menu is
    // withheld and OnStartAdjust fires, though FDragKind becomes 0.
    FPopupHold.Detach(this);
    if (OnStartAdjust) OnStartAdjust(this);
    FPressX = X;
    const TVertAxisLabel* upper = FLabels[FUpperHandle];
    const TVertAxisLabel* lower = FLabels[FLowerHandle];
    // Tested first, so the upper handle wins where the two overlap.
    if (OnHandle(FUpperHandle, Y)) {
        FDragKind = 1;
    } else if (OnHandle(FLowerHandle, Y)) {
        FDragKind = 2;
    } else if (Y > upper->Top() + upper->Height() && Y < lower->Top()) {
        FDragKind = 3;
        // The distance from the midpoint of the two tops, from which MouseUp finds the grabbed
        // spot again: tops 0 and 160 with Y = 100 give 20.
        FGrabOffset = Y - (upper->Top() + lower->Top()) / 2;
    } else {
        FDragKind = 0;
    }
    if (FDragKind != 0) {
        Screen.SetCursor(crNone);
        FLastY = Y;
    }
}

void TVerticalAxis::MouseMove(TShiftState Shift, int X, int Y) {
    TPanel::MouseMove(Shift, X, Y);
    if (FDragKind == 0) {
        const TVertAxisLabel* upper = FLabels[FUpperHandle];
        const TVertAxisLabel* lower = FLabels[FLowerHandle];
        if (OnHandle(FUpperHandle, Y) || OnHandle(FLowerHandle, Y)) {
            SetHint(FGainHint);
            SetCursor(crVSplit);
        } else if (Y > upper->Top() + upper->Height() && Y < lower->Top()) {
            SetHint(FOffsetHint);
            SetCursor(crSizeNS);
        } else {
            SetHint("");
            SetCursor(crArrow);
        }
    } else if (std::abs(Y - FLastY) > FMouseSense) {
        // One step is made per event, however far the pointer went. FLastY follows only when a
        // step is made, so slow movement adds up: at a sense of 2 the third pixel counts.
        const bool down = Y > FLastY;
        const Extended gainStep = 1.0L / FOffsetSteps;
        switch (FDragKind) {
        case 1:
            // On a signal axis without offset the range ends sit at rows 4 G and -4 G, row 4 at
            // gain 1 and row 2 at gain 0.5. Pulling a handle towards the middle therefore lowers
            // the gain, and the handle follows the pointer.
            SetrGain(FGain + (down ? -gainStep : gainStep));
            break;
        case 2:
            SetrGain(FGain + (down ? gainStep : -gainStep));
            break;
        default:
            // On the signal axis the middle of the range stands at row 4 * O / S, so a smaller
            // offset moves the scale down with the pointer.
            SetrOffset(FOffset + (down ? -FOffsetStep : FOffsetStep));
            break;
        }
        FLastY = Y;
    }
    // The result goes into FLastY so that a pointer shifted away from an edge does not count as
    // dragging at the next move.
    FLastY += KeepPointerOffScreenEdges(ClientToScreen(TPoint(X, Y)));
}

void TVerticalAxis::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TPanel::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    if (FDragKind != 0) {
        const TVertAxisLabel* upper = FLabels[FUpperHandle];
        const TVertAxisLabel* lower = FLabels[FLowerHandle];
        // The handles moved in steps, not pixel by pixel with the pointer, so the place is worked
        // out from their present tops: 20 and 180 with a grab offset of 20 give 120.
        int y = (upper->Top() + lower->Top()) / 2 + FGrabOffset;
        if (FDragKind == 1) y = upper->Top() + upper->Height() / 2;
        if (FDragKind == 2) y = lower->Top() + lower->Height() / 2;
        const TPoint s = ClientToScreen(TPoint(FPressX, y));
        SetCursorPos(s.X, s.Y);
        FDragKind = 0;
        Screen.SetCursor(crDefault);
    }
    FPopupHold.Restore(this);
    if (OnStopAdjust) OnStopAdjust(this);
}

bool TVerticalAxis::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    TPanel::DoMouseWheel(Shift, WheelDelta, MousePos);
    // The pixel threshold serves as the least wheel delta too; a standard notch of 120 passes at
    // every allowed sense. A larger delta is still one step, and the result is true even when
    // nothing was changed.
    if (std::abs(WheelDelta) <= FMouseSense) return true;
    const bool up = WheelDelta > 0;
    if (Shift.Contains(ssShift))
        SetrGain(FGain + (up ? 1.0L : -1.0L) / FOffsetSteps);
    else
        SetrOffset(FOffset + (up ? FOffsetStep : -FOffsetStep));
    return true;
}

void TVerticalAxis::MouseEnter() {
    TPanel::MouseEnter();
    FocusOnPointerEnter(this);
}

void TVerticalAxis::MouseLeave() {
    TPanel::MouseLeave();
    FocusParentOnPointerLeave(this, true);
}

void TVerticalAxis::Notification(TComponent* component, TOperation operation) {
    FPopupHold.Notification(component, operation);
    TPanel::Notification(component, operation);
}

LRESULT TVerticalAxis::DefaultDialogCode() const {
    // Asks for the arrow keys, which a dialog would otherwise use to move the focus.
    return TPanel::DefaultDialogCode() | DLGC_WANTARROWS;
}

} // namespace kardeno
