// The horizontal axis: the strip of labels under the graph display.
//
// Three uses:
// - the time axis (Yt mode): 11 labels at the tenths of the label span, each
//   the time at that point relative to the trigger moment ("-500.00ms"), or
//   in the real-time format the date and time of day;
// - the frequency axis: linear (the same arithmetic, fed so that the labels
//   read frequencies) or logarithmic (labels at chosen grid lines between
//   rLoFreq and rHiFreq);
// - in XY mode the volts axis of channel 1: 9 labels, end labels marking the
//   measurable range, and drag and wheel to change gain and offset.
//
// Time formula, for label i (0..10), with record length RL, post-trigger
// samples Post, horizontal gain G, horizontal offset Off (samples) and sample
// frequency fs: the time of sample Off + i RL / (10 G) relative to the
// trigger sample RL - Post, in seconds.
#pragma once

#include "components/adjust.h"
#include "core/global.h"
#include "platform/controls.h"
#include "platform/sysutils.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

// ------------------------------------------------------------ arithmetic

constexpr int AxisLabelCount = 11;
constexpr int XYLabelCount = 9;

// The time of label i in seconds (see above). A sample frequency or gain of
// 0 skips its division, a record length of 0 counts as no pre-trigger part;
// magnitudes below 1e-10 are 0.
double TimeLabelValue(int i, int32_t recordLength, int32_t postSamples, Extended gain,
                      int32_t offset, Extended sampleFrequency);
// afSampleTime: the SI text with two decimals and the unit ("-500.00ms"),
// or with hourDecimals of 0 and more, a time from an hour on in hours,
// minutes and seconds with those decimals of a second ("18h 12m 00s");
// afRealTime: the moment start + value as date and time in style, or "0"
// before the trigger. spacedUnit puts a space before the prefix and unit of
// an SI text ("1.50 kHz").
std::string TimeLabelText(double value, THorAxisFormat format, const std::string& unit,
                          uint16_t dateTimeStyle, TDateTime start, int hourDecimals = -1,
                          bool spacedUnit = false);

// Which labels of a linear axis stay visible.
enum class TLabelThinning { All, Even, Ends };
// All when the 11 labels fit side by side with one pixel between them, else
// Even (0, 2, .., 10) when those fit, else Ends (0, 5, 10).
TLabelThinning ChooseThinning(const std::array<int, AxisLabelCount>& widths, int width);
bool LabelVisible(TLabelThinning thinning, int label);

// Left of label i when count + 1 labels are spread over span (count 10 in
// Yt mode, 8 in XY mode).
int SpreadLabelLeft(int label, int count, int span);

// The frequency of each logarithmic grid line that lies inside the span
// (0 < position < span), 0 for the others: the lines 1..9 times each decade
// from the first one above loFreq. All 0 for a loFreq that is not positive.
std::array<double, 70> LogLineFrequencies(const TLogGridPositions& positions, int span,
                                          Extended loFreq);
// The first digit of a positive value (1..9); 0 for other values.
int LeadingDigit(double value);
// The leading digits labelled for a frequency ratio: below 10 all, then
// {1, 2, 3, 6}, {1, 2, 5}, {1, 3}, and from 10,000 only 1.
std::vector<int> LogLabelDigits(double ratio);

// One labelled grid line of a logarithmic axis.
struct TLogLabel {
    int Left = 0;
    double Frequency = 0;
    friend bool operator==(const TLogLabel&, const TLogLabel&) = default;
};
// The lines labelled 1..9, in order: from the first line with a position
// other than 0 up to line 69, those with a frequency whose leading digit
// suits the ratio hi / lo, at most nine.
std::vector<TLogLabel> ChooseLogLabels(const TLogGridPositions& positions,
                                       const std::array<double, 70>& frequencies, int span,
                                       Extended loFreq, Extended hiFreq);

// The band centres labelled 1..9 on a logarithmic axis of a band analysis
// (octaves, third octaves), in the given order: those whose place on the
// logarithmic scale lo .. hi lies strictly inside the span, at most nine.
std::vector<TLogLabel> ChooseBandLabels(const std::vector<double>& centres, int span,
                                        Extended loFreq, Extended hiFreq);

// A label's place for the overlap pass.
struct TLabelBox {
    int Left = 0;
    int Width = 0;
    bool Visible = false;
};
// Labels 1..9 that touch their left neighbour (or stand at 0) are hidden;
// then the last placed one of them is hidden when it touches label 10.
void HideOverlappingLogLabels(std::array<TLabelBox, AxisLabelCount>& boxes);

// What the XY labels show.
struct TXYAxisInput {
    Extended Sensitivity = 8;
    Extended Gain = 1;
    Extended Offset = 0;
    Extended DCLevel = 0;
    Extended UnitsOffset = 0;
    Extended UnitsGain = 1;
    int InvertFactor = 1; // -1 inverted
    int Figures = 2;      // decimals
    int Span = 0;         // the label span in pixels
};
struct TXYAxisLabels {
    double Step = 0;   // value per label
    double Centre = 0; // value of label 4
    double Top = 0;    // the ends of the measurable range
    double Bottom = 0;
    std::array<double, XYLabelCount> Values{};
    std::array<std::string, XYLabelCount> Texts;
    std::array<bool, XYLabelCount> InRange{};
    std::array<bool, XYLabelCount> Shown{};
    // The end labels: indices, texts and lefts.
    int LeftEnd = 0;
    int RightEnd = 0;
    std::string LeftText;
    std::string RightText;
    int LeftEndLeft = 0;
    int RightEndLeft = 0;
};
TXYAxisLabels ComputeXYLabels(const TXYAxisInput& in);
// The value as an XY label shows it: fixed, precision 8, figures decimals,
// at most 7 characters.
std::string XYLabelText(double value, int figures);

// ------------------------------------------------------------ the control

class THorizontalAxis;

// One label of the axis: window-less, its text centred, filled with Color,
// its own font (not the parent's); with AutoSize its bounds follow the text
// (the left edge stays). Its mouse presses, releases and moves, and the
// pointer's coming and going, are the axis's (x moved by the label's left).
class THorAxisLabel : public TGraphicControl {
public:
    THorAxisLabel(THorizontalAxis* axis, TComponent* AOwner);
    const char* ClassName() const override { return "THorAxisLabel"; }

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);

protected:
    void Paint() override;
    void CaptionChanged() override;
    void FontChanged() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    void AdjustSize();
    THorizontalAxis* FAxis;
    bool FAutoSize = true;
};

// The extent of a text in a font, as the labels measure it.
TSize AxisTextExtent(const TFont& font, const std::string& text);

class THorizontalAxis : public TCustomControl {
public:
    explicit THorizontalAxis(TComponent* AOwner);
    ~THorizontalAxis() override;
    const char* ClassName() const override { return "THorizontalAxis"; }

    // Label i (0..10).
    THorAxisLabel* Labels(int i) const;
    // The width over which the labels are spread (Width - width of label 1
    // at the last layout; on a logarithmic axis, whose labels size to their
    // texts, Width - the time labels' width); the composite display gives it
    // to the graph.
    int32_t nLabelSpan = 0;
    // Where the graph lies under the axis, in the axis's coordinates, as the
    // composite display placed it. A logarithmic axis centres each label on
    // its frequency's place on the graph's scale (its grid lines and
    // traces); without a place it takes a graph of nLabelSpan centred on the
    // axis.
    void SetGraphPlace(int left, int width);
    int GraphLeft() const { return FGraphLeft; }
    int GraphWidth() const { return FGraphWidth; }
    // The style word for the real-time labels (see FormatDateTimeStyled).
    uint16_t DateTimeStyle = 0;
    // A time axis: labels from an hour on read in hours, minutes and
    // seconds, the seconds with the digits that tell the labels apart.
    bool bHoursMinutes = false;
    // A linear axis of frequencies: its labels read as quantities, a space
    // before the prefix and unit ("1.28 kHz").
    bool bSpacedUnit = false;

    // --- the time formula and the frequency range: relabel when changed
    Extended SampleFrequency() const { return FSampleFrequency; }
    void SetSampleFrequency(Extended value);
    int32_t RecordLength() const { return FRecordLength; }
    void SetRecordLength(int32_t value);
    int32_t PostSamples() const { return FPostSamples; }
    void SetPostSamples(int32_t value);
    Extended HorGain() const { return FHorGain; }
    void SetHorGain(Extended value);
    int32_t HorOffset() const { return FHorOffset; }
    void SetHorOffset(int32_t value);
    TDateTime StartTime() const { return FStartTime; }
    void SetStartTime(TDateTime value);
    Extended rLoFreq() const { return FLoFreq; }
    void SetrLoFreq(Extended value);
    Extended rHiFreq() const { return FHiFreq; }
    void SetrHiFreq(Extended value);
    // At most two characters (longer texts are cut); reads "" in afRealTime.
    std::string sUnit() const;
    void SetsUnit(const std::string& value);

    // --- looks and modes: lay out again when changed
    THorAxisFormat LabelFormat() const { return FLabelFormat; }
    void SetLabelFormat(THorAxisFormat value);
    TDisplayMode displayMode() const { return FDisplayMode; }
    void SetdisplayMode(TDisplayMode value);
    TSpectrumAxisType atAxisType() const { return FAxisType; }
    void SetatAxisType(TSpectrumAxisType value);
    // A logarithmic axis labels these frequencies (the band centres of an
    // octave analysis) instead of its grid lines; empty: the grid lines.
    const std::vector<double>& BandFrequencies() const { return FBandFrequencies; }
    void SetBandFrequencies(const std::vector<double>& value);
    // Refused when equal to clBackColor.
    TColor clAxisColor() const { return FAxisColor; }
    void SetclAxisColor(TColor value);
    TColor clBackColor() const { return FBackColor; }
    void SetclBackColor(TColor value);

    // --- the XY volts axis: these mark a change and notify
    Extended rSensitivity() const { return FSensitivity; }
    void SetrSensitivity(Extended value);
    // Limited to the smallest and largest offset.
    Extended rOffset() const { return FOffset; }
    void SetrOffset(Extended value);
    Extended rDClevel() const { return FDCLevel; }
    void SetrDClevel(Extended value);
    // Limited to 0.25 .. 4.
    Extended rGain() const { return FGain; }
    void SetrGain(Extended value);
    TInvertType Invert() const { return FInvertFactor < 0 ? itInvertOn : itInvertOff; }
    void SetInvert(TInvertType value);
    // These relabel (in XY mode) without notifying.
    Extended rUnitsOffset() const { return FUnitsOffset; }
    void SetrUnitsOffset(Extended value); // -1e9 .. 1e9
    Extended rUnitsGain() const { return FUnitsGain; }
    void SetrUnitsGain(Extended value); // -1e9 .. 1e9, magnitude at least 0.0001
    uint8_t NrSignificantFigures() const { return FFigures; }
    void SetNrSignificantFigures(uint8_t value);
    int32_t nOffsetStep() const { return FOffsetSteps; }
    void SetnOffsetStep(int32_t value); // 1 .. 1000
    int32_t nMouseSense() const { return FMouseSense; }
    void SetnMouseSense(int32_t value); // 1 .. 100
    Extended OffsetStep() const { return FOffsetStep; }
    Extended LargestOffset() const { return FLargestOffset; }
    Extended SmallestOffset() const { return FSmallestOffset; }
    // The value of XY label i (0..8) at the last relabelling.
    double XYLabelValue(int i) const { return FXYValues[static_cast<size_t>(i)]; }
    int LeftEndLabel() const { return FLeftEnd; }
    int RightEndLabel() const { return FRightEnd; }

    // --- sizes: below 100 x 14 are raised; SetWidth/SetHeight refuse them
    void SetBounds(int left, int top, int width, int height) override;
    void SetWidth(int value);
    void SetHeight(int value);

    // The widths measured at construction: time, real-time and XY labels.
    int TimeTemplateWidth() const { return FTimeTemplate; }
    int RealTimeTemplateWidth() const { return FRealTimeTemplate; }
    int XYTemplateWidth() const { return FXYTemplate; }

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

    // Lays the labels out again (thinning included) and relabels.
    void UpdateLayout();
    // The time (or linear frequency) texts, then the logarithmic labels.
    void UpdateTimeLabels();
    // The XY labels.
    void UpdateLabels();

    // The panel properties hidden from the designer read "nvt"; other names
    // read "".
    static const std::vector<std::string_view>& HiddenPanelProperties();
    static std::string HiddenProperty(std::string_view name);

    // The drag going on in XY mode: 0 none, 1 the right end label (gain),
    // 2 the left end label (gain, the other way), 3 between them (offset).
    int DragKind() const { return FDragKind; }

protected:
    void Resize() override;
    // A linear time axis lays its labels out again on every paint.
    void Paint() override;
    // XY mode: a left press starts adjusting (and maybe a drag), moves step
    // the gain or offset, the release ends it and puts the pointer back on
    // what was dragged.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // The wheel (any mode): offset, with Ctrl the gain; always taken.
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    // The focus comes with the pointer (while the form is active) and goes
    // to the parent when it leaves.
    void MouseEnter() override;
    void MouseLeave() override;
    LRESULT DefaultDialogCode() const override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class THorAxisLabel;
    bool Linear() const { return FAxisType == atLinear; }
    THorAxisLabel* L(int i) const { return FLabels[static_cast<size_t>(i)]; }
    void UpdateLogLabels();
    void RecomputeSpan();
    // The width of a linear axis's labels: the template of its format.
    int LinearLabelWidth() const;
    // A time axis's labels in seconds: widened to their texts where a time
    // in hours, minutes and seconds needs it.
    bool FitsLongTimes() const;
    void PlaceLongTimeLabels();
    // Keeps the pointer inside the program's clip rectangle during XY use.
    void KeepPointerInside();

    std::array<THorAxisLabel*, AxisLabelCount> FLabels{};
    std::array<double, XYLabelCount> FXYValues{};
    TColor FAxisColor = clLime;
    TColor FBackColor = clBlack;
    Extended FSampleFrequency = 50000000;
    int32_t FRecordLength = 132000;
    int32_t FPostSamples = 12345;
    Extended FHorGain = 1;
    int32_t FHorOffset = 10;
    TSpectrumAxisType FAxisType = atLinear;
    Extended FLoFreq = 10;
    Extended FHiFreq = 10000;
    std::vector<double> FBandFrequencies;
    int FGraphLeft = 0;
    int FGraphWidth = 0; // 0: no place given
    TDateTime FStartTime = 0;
    THorAxisFormat FLabelFormat = afSampleTime;
    TDisplayMode FDisplayMode = dmYt;
    std::string FUnit = "s";
    std::string FFontName = "Arial";
    int FTimeTemplate = 0;
    int FRealTimeTemplate = 0;
    int FXYTemplate = 0;
    TChangeNotice FNotice{false, false};
    Extended FSensitivity = 8;
    Extended FOffset = 0;
    Extended FDCLevel = 0;
    Extended FGain = 1;
    Extended FUnitsOffset = 0;
    Extended FUnitsGain = 1;
    int32_t FInvertFactor = 1;
    uint8_t FFigures = 2;
    int32_t FLeftEnd = 0;
    int32_t FRightEnd = 8;
    int32_t FMouseSense = 2;
    int32_t FOffsetSteps = 100;
    Extended FOffsetStep = 0.08;
    Extended FLargestOffset = 8;
    Extended FSmallestOffset = -8;
    int FDragKind = 0;
    int FRefX = 0;
    int FGrabOffset = 0;
    TPopupHold FPopupHold;
    bool FConstructing = true;
};

} // namespace kardeno
