/*
 * Computes, places and writes the labels of a horizontal axis that shows time, frequency or the X
 * quantity of an XY figure, and turns dragging and wheel turns into gain and offset changes. The
 * free functions do the arithmetic on plain values; THorizontalAxis feeds them from its fields and
 * copies the results to its child labels. UpdateLayout sets widths, derives nLabelSpan, spreads
 * the labels and then has the texts written by UpdateTimeLabels or UpdateLabels; on a logarithmic
 * axis UpdateTimeLabels goes on to UpdateLogLabels. FConstructing holds all of this back until the
 * constructor has measured the template widths. The labels hand their pointer events back to the
 * axis, shifted to its coordinates.
 */
#include "components/horaxis.h"

#include "core/timetext.h"
#include "platform/bitmap.h"
#include "platform/forms.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kardeno {

namespace {

// Nearest, halves to even; non-finite values give 0, huge ones the int ends.
int NearestInt(double value) {
    if (!std::isfinite(value)) return 0;
    // The range is tested before the cast because converting a double outside the int range is
    // undefined behaviour.
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    if (value <= lo) return std::numeric_limits<int>::min();
    if (value >= hi) return std::numeric_limits<int>::max();
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

// ------------------------------------------------------------ time labels

double TimeLabelValue(int i, int32_t recordLength, int32_t postSamples, Extended gain,
                      int32_t offset, Extended sampleFrequency) {
    const double rl = recordLength;
    const double g = static_cast<double>(gain);
    const double fs = static_cast<double>(sampleFrequency);
    // The share of the record that lies before the trigger point, in percent; an empty record
    // gives 0 instead of a division by zero.
    const double pre = rl != 0 ? (rl - postSamples) / rl * 100.0 : 0.0;
    // The sum runs in percent of the magnified record, then in samples, then in seconds, and the
    // division by the gain at the end takes the magnification out again. With 1000 samples, 500 of
    // them post samples, 1000 samples per second and gain 1, label 0 reads -0.5 and label 10 reads
    // 0.5; with gain 2 they read -0.5 and 0, half the record.
    double v = i * 10.0 - pre * g;
    v = rl / 100.0 * v;
    v = offset * g + v;
    // With a sample frequency of 0 the value stays a count of samples.
    if (fs != 0) v = (1.0 / fs) * v;
    if (g != 0) v = v / g;
    // Rounding residue near the zero point would otherwise be written as a tiny quantity with an
    // SI prefix.
    if (std::fabs(v) < 1e-10) v = 0;
    return v;
}

std::string TimeLabelText(double value, THorAxisFormat format, const std::string& unit,
                          uint16_t dateTimeStyle, TDateTime start, int hourDecimals,
                          bool spacedUnit) {
    // The value is in seconds and TDateTime counts days, hence the division by 86400. Times before
    // the start read "0".
    if (format == afRealTime)
        return value >= 0 ? FormatDateTimeStyled(dateTimeStyle, start + value / 86400.0) : "0";
    // A negative hourDecimals switches the hours style off. An empty result from HoursMinutesText
    // means that the style does not apply to this value, which then gets the SI form below.
    if (hourDecimals >= 0) {
        std::string hours = HoursMinutesText(value, hourDecimals);
        if (!hours.empty()) return hours;
    }
    return spacedUnit ? FormatSIQuantity(2, value, unit) : FormatSIValue(2, value) + unit;
}

// ------------------------------------------------------------ thinning

TLabelThinning ChooseThinning(const std::array<int, AxisLabelCount>& widths, int width) {
    // Each label but the last needs one pixel of space after it. Eleven labels of 50 pixels need
    // 50 + 10 x 51 = 560, the six even ones 50 + 5 x 51 = 305, so an axis of 400 pixels shows the
    // even ones.
    int all = widths[10];
    for (int i = 0; i <= 9; ++i)
        all += widths[static_cast<size_t>(i)] + 1;
    if (all <= width) return TLabelThinning::All;
    int even = widths[10];
    for (int i = 0; i <= 8; i += 2)
        even += widths[static_cast<size_t>(i)] + 1;
    if (even <= width) return TLabelThinning::Even;
    // The last resort is not measured: labels 0, 5 and 10 are kept however narrow the axis is.
    return TLabelThinning::Ends;
}

bool LabelVisible(TLabelThinning thinning, int label) {
    switch (thinning) {
    case TLabelThinning::All:
        return true;
    case TLabelThinning::Even:
        return label % 2 == 0;
    case TLabelThinning::Ends:
        return label == 0 || label == 5 || label == 10;
    }
    return true;
}

int SpreadLabelLeft(int label, int count, int span) {
    // Multiplying before dividing keeps the rounding error from adding up along the axis. Label 3
    // of 10 over a span of 455 gives 136.5, which rounds to the even 136; label 10 lands exactly
    // on the span.
    return NearestInt(double(label) * span / count);
}

// ------------------------------------------------------------ logarithmic labels

std::array<double, 70> LogLineFrequencies(const TLogGridPositions& positions, int span,
                                          Extended loFreq) {
    std::array<double, 70> f{};
    double q = static_cast<double>(loFreq);
    // Without this test the scaling loops below would never end for zero, negative or infinite
    // input. The zeros returned mean "no line" to ChooseLogLabels.
    if (!(q > 0) || !std::isfinite(q)) return f;
    double s = 1;
    // Splits the frequency into a mantissa q from 1 to below 10 and a decade s, so that loFreq = q
    // x s.
    if (q < 1) {
        while (q < 1) {
            q *= 10;
            s /= 10;
        }
    } else {
        while (q >= 10) {
            q /= 10;
            s *= 10;
        }
    }
    // The first grid line is the next whole digit above the low frequency, never that frequency
    // itself: 20 starts at 30, 25 also at 30. At 95 the digit would be 10, so the line becomes 1
    // of the next decade, 100.
    int j = static_cast<int>(std::trunc(q)) + 1;
    if (j >= 10) {
        j = 1;
        s *= 10;
    }
    for (int n = 1; n <= 70; ++n) {
        const int p = positions[n];
        // The digit advances only for positions inside the span, so the entries inside it must
        // come in ascending order and begin with the first line above loFreq. Skipped entries keep
        // frequency 0.
        if (p > 0 && p < span) {
            f[static_cast<size_t>(n - 1)] = j * s;
            // After 9 comes 1 of the next decade: 80, 90, 100, 200.
            if (j >= 9) {
                j = 1;
                s *= 10;
            } else {
                ++j;
            }
        }
    }
    return f;
}

int LeadingDigit(double value) {
    // 0 stands for "no digit" and matches none of the lists of LogLabelDigits.
    if (!(value > 0) || !std::isfinite(value)) return 0;
    const double scaled = value / std::pow(10.0, std::floor(std::log10(value)));
    // Decimal steps that are not exact in binary (0.3 = 0.29999..) keep
    // their digit.
    const int d = static_cast<int>(std::trunc(scaled * (1 + 1e-12)));
    // Rounding in log10 or pow can push the scaled value just outside 1 to 10; the clamp keeps the
    // result a digit.
    return std::clamp(d, 1, 9);
}

std::vector<int> LogLabelDigits(double ratio) {
    // The wider the frequency range, the fewer digits of a decade get a label. From 10 to 10000
    // the ratio is 1000, which selects 1 and 3 and so the lines at 30, 100, 300, 1000 and 3000.
    if (ratio < 10) return {1, 2, 3, 4, 5, 6, 7, 8, 9};
    if (ratio < 100) return {1, 2, 3, 6};
    if (ratio < 1000) return {1, 2, 5};
    if (ratio < 10000) return {1, 3};
    return {1};
}

std::vector<TLogLabel> ChooseLogLabels(const TLogGridPositions& positions,
                                       const std::array<double, 70>& frequencies, int span,
                                       Extended loFreq, Extended hiFreq) {
    std::vector<TLogLabel> labels;
    int first = 1;
    // Leading zero positions are unused entries of the 1-based grid table.
    while (first < 70 && positions[first] == 0)
        ++first;
    // A low frequency of 0 gives ratio 0 instead of a division by zero.
    const double ratio = loFreq != 0 ? static_cast<double>(hiFreq / loFreq) : 0.0;
    const std::vector<int> digits = LogLabelDigits(ratio);
    // At most nine labels are chosen, because UpdateLogLabels has labels 1 to 9 for them; 0 and 10
    // carry the ends of the scale.
    for (int n = first; n <= 69 && labels.size() < 9; ++n) {
        const double f = frequencies[static_cast<size_t>(n - 1)];
        if (f == 0) continue;
        if (std::find(digits.begin(), digits.end(), LeadingDigit(f)) == digits.end()) continue;
        // Strictly inside the span: a line at either end would lie under an end label.
        const int left = positions[n];
        if (left > 0 && left < span) labels.push_back({left, f});
    }
    return labels;
}

std::vector<TLogLabel> ChooseBandLabels(const std::vector<double>& centres, int span,
                                        Extended loFreq, Extended hiFreq) {
    std::vector<TLogLabel> labels;
    // A positive low frequency and a higher high one keep the logarithm below above zero, so the
    // division that gives g is sound.
    if (!(loFreq > 0) || !(hiFreq > loFreq) || span <= 0) return labels;
    // The place the grid lines of the same scale get (LogGridPositions).
    const Extended g = span / std::log10(hiFreq / loFreq);
    // g is the number of pixels per decade: a span of 300 from 10 to 10000 gives 100, so a centre
    // of 1000 lands about 200 pixels in. Centres that are not positive or fall on or beyond the
    // ends are skipped, and the first nine that fit are kept in the order given.
    for (double f : centres) {
        if (labels.size() >= 9) break;
        if (!(f > 0)) continue;
        const int left = RoundClamped(g * std::log10(f / loFreq) + 0.5L);
        if (left > 0 && left < span) labels.push_back({left, f});
    }
    return labels;
}

void HideOverlappingLogLabels(std::array<TLabelBox, AxisLabelCount>& b) {
    // From left to right, a label is hidden when its left neighbour is visible and reaches it with
    // no free pixel between them. A neighbour that has just been hidden no longer blocks, so the
    // order of the loop matters. Left = 0 marks a label without a frequency.
    for (size_t i = 1; i <= 9; ++i) {
        const TLabelBox& prev = b[i - 1];
        b[i].Visible =
            !((prev.Visible && prev.Left + prev.Width + 1 >= b[i].Left) || b[i].Left == 0);
    }
    // The end label 10 has precedence: the rightmost label in use gives way if it reaches label
    // 10. The break ends the search there, so labels further left are not tested.
    for (size_t i = 9; i >= 1; --i) {
        if (b[i].Left == 0) continue;
        if (b[i].Visible && b[i].Left + b[i].Width + 1 >= b[10].Left) b[i].Visible = false;
        break;
    }
}

// ------------------------------------------------------------ XY labels

std::string XYLabelText(double value, int figures) {
    std::string s = FloatToStrF(value, ffFixed, 8, std::clamp(figures, 0, 18));
    // Seven characters are what the XY template "-0.2000" measures. The rest is cut off and not
    // rounded: 12345.678 with three figures reads "12345.6".
    if (s.size() > 7) s.resize(7);
    return s;
}

// Labels the eight divisions of the X range after gain, offset and inversion, and finds where the
// ends of the measured range fall among them. UpdateLabels copies the result to the controls.
TXYAxisLabels ComputeXYLabels(const TXYAxisInput& in) {
    TXYAxisLabels r;
    const double sens = static_cast<double>(in.Sensitivity);
    const double gain = static_cast<double>(in.Gain);
    const double ugain = static_cast<double>(in.UnitsGain);
    const double base = static_cast<double>(in.UnitsOffset + in.DCLevel);
    // Top and Bottom are taken from the step before gain and offset, so they bound what can be
    // measured, whatever part of it is on display.
    double step = sens / 4 * ugain;
    double centre = base;
    r.Top = centre + 4 * step;
    r.Bottom = centre - 4 * step;
    if (gain != 0 && sens != 0) {
        // The gain narrows the step, and an inverted axis makes it negative, so that the values
        // fall from left to right. The offset moves the centre by its own size in units divided by
        // the gain.
        step = sens / 4 * ugain / (in.InvertFactor * gain);
        centre = -static_cast<double>(in.Offset) / sens * step * 4 + base;
    }
    r.Step = step;
    r.Centre = centre;
    for (int c = 0; c < XYLabelCount; ++c) {
        const auto i = static_cast<size_t>(c);
        // With sensitivity 4, units gain 1 and no offset the range is -4 to 4. At gain 0.5 the
        // step is 2 and the labels run from -8 to 8, of which only 2 to 6 lie in range.
        r.Values[i] = (c - 4) * step + centre;
        r.Texts[i] = XYLabelText(r.Values[i], in.Figures);
        r.InRange[i] = r.Bottom <= r.Values[i] && r.Values[i] <= r.Top;
    }
    int hi = 8;
    while (hi > 1 && !r.InRange[static_cast<size_t>(hi)])
        --hi;
    int lo = 0;
    while (lo < 8 && !r.InRange[static_cast<size_t>(lo)])
        ++lo;
    // lo = 9 means that no label is in range; the test below then shows none.
    if (lo == 8 && !r.InRange[8]) lo = 9;
    for (int c = 0; c < XYLabelCount; ++c)
        r.Shown[static_cast<size_t>(c)] = lo <= c && c <= hi;

    int firstShown = 0;
    while (firstShown < 8 && !r.Shown[static_cast<size_t>(firstShown)])
        ++firstShown;
    int lastShown = 8;
    while (lastShown > 0 && !r.Shown[static_cast<size_t>(lastShown)])
        --lastShown;
    // The end labels take over the labels just outside the shown ones, or the outermost if there
    // are none outside. In the example with labels 2 to 6 in range these are 1 and 7.
    r.LeftEnd = std::max(firstShown - 1, 0);
    r.RightEnd = std::min(lastShown + 1, 8);

    // On an inverted axis the top of the range lies at the left.
    const bool inverted = in.InvertFactor < 0;
    const double rightValue = inverted ? r.Bottom : r.Top;
    const double leftValue = inverted ? r.Top : r.Bottom;
    r.RightText = XYLabelText(rightValue, in.Figures);
    r.LeftText = XYLabelText(leftValue, in.Figures);
    // Converts a value to a left edge on the scale of SpreadLabelLeft, centre at half the span. In
    // the example the value 4 is two steps from the centre, so it lands at 3/4 of the span, the
    // place of label 6. A sensitivity of 0 makes this 0 / 0, and NearestInt turns the NaN into 0.
    auto place = [&](double v) {
        return NearestInt(in.Span / 8.0 * ((v - centre) / step) + in.Span / 2.0);
    };
    r.RightEndLeft = place(rightValue);
    r.LeftEndLeft = place(leftValue);
    return r;
}

// ------------------------------------------------------------ labels

TSize AxisTextExtent(const TFont& font, const std::string& text) {
    static TBitmap* measure = new TBitmap(1, 1); // lives for the process
    // The bitmap is shared by all callers and keeps the font of the last call, so the font has to
    // be assigned before each measurement.
    measure->Canvas->Font->Assign(font);
    return measure->Canvas->TextExtent(text);
}

THorAxisLabel::THorAxisLabel(THorizontalAxis* axis, TComponent* AOwner)
    : TGraphicControl(AOwner), FAxis(axis) {
    Font()->SetName("Arial");
    Font()->SetSize(ScaledFontSizes[8]);
    Font()->SetStyle({});
    SetParentFont(false);
    SetShowHint(false);
}

void THorAxisLabel::SetAutoSize(bool value) {
    if (value == FAutoSize) return;
    FAutoSize = value;
    AdjustSize();
}

void THorAxisLabel::AdjustSize() {
    // With automatic sizing off, the width set by the axis stands whatever the caption is.
    if (!FAutoSize || Destroying()) return;
    const TSize extent = AxisTextExtent(*Font(), Caption());
    SetBounds(Left(), Top(), extent.cx, extent.cy);
}

void THorAxisLabel::CaptionChanged() {
    AdjustSize();
    Invalidate();
}

void THorAxisLabel::FontChanged() {
    AdjustSize();
    Invalidate();
}

void THorAxisLabel::Paint() {
    TCanvas* c = Canvas();
    c->Brush->Style = bsSolid;
    c->Brush->Color = Color();
    c->FillRect(Rect(0, 0, Width(), Height()));
    c->Font->Assign(*Font());
    c->Brush->Style = bsClear;
    const int tw = c->TextWidth(Caption());
    // A text wider than the label gets a negative start and loses the same amount at both ends.
    c->TextOut((Width() - tw) / 2, 0, Caption());
}

void THorAxisLabel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The axis works in its own coordinates, so the label's left edge is added. Y needs no shift,
    // as the layout puts the labels at top 0.
    FAxis->MouseDown(Button, Shift, X + Left(), Y);
}

void THorAxisLabel::MouseMove(TShiftState Shift, int X, int Y) {
    FAxis->MouseMove(Shift, X + Left(), Y);
}

void THorAxisLabel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FAxis->MouseUp(Button, Shift, X + Left(), Y);
}

void THorAxisLabel::MouseEnter() {
    TGraphicControl::MouseEnter();
    FAxis->MouseEnter();
}

void THorAxisLabel::MouseLeave() {
    TGraphicControl::MouseLeave();
    FAxis->MouseLeave();
}

// ------------------------------------------------------------ the axis

namespace {

constexpr int MinAxisWidth = 100;
constexpr int MinAxisHeight = 14;

// The first count characters of a UTF-8 text.
std::string FirstCharacters(const std::string& text, size_t count) {
    // Counts characters, not bytes: after each lead byte the continuation bytes (10xxxxxx) are
    // taken along, so a character is never cut in half. "µs" is two characters but three bytes.
    size_t i = 0, n = 0;
    while (i < text.size() && n < count) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
        ++n;
    }
    return text.substr(0, i);
}

} // namespace

THorizontalAxis::THorizontalAxis(TComponent* AOwner) : TCustomControl(AOwner) {
    // The size is set before the labels exist; FConstructing makes Resize return early meanwhile.
    TCustomControl::SetBounds(Left(), Top(), MinAxisWidth, MinAxisHeight);
    for (int i = 0; i < AxisLabelCount; ++i) {
        auto* label = new THorAxisLabel(this, this);
        label->SetParent(this);
        label->SetCaption("-100." + std::to_string(i + 30) + "MHz");
        FLabels[static_cast<size_t>(i)] = label;
    }
    // The labels still size themselves to their captions here, so their widths give the templates
    // for times, for dates and for XY values. This has to come before SetAutoSize(false) below.
    FTimeTemplate = L(1)->Width();
    L(2)->SetCaption("25 sep 1996 23:58:43.00");
    FRealTimeTemplate = L(2)->Width();
    L(3)->SetCaption("-0.2000");
    FXYTemplate = L(3)->Width();
    for (auto* label : FLabels) {
        label->SetAutoSize(false); // a linear axis uses the template widths
        label->SetWidth(FTimeTemplate);
    }
    FUnit = "s";
    FLabelFormat = afSampleTime;
    // clNone differs from the colours set next, so the setters do not return early as for an
    // unchanged colour.
    FAxisColor = clNone;
    FBackColor = clNone;
    SetclBackColor(clBlack);
    SetclAxisColor(clLime);
    SetCaption(" ");
    SetColor(FBackColor);
    FOffsetStep = FSensitivity / FOffsetSteps;
    FLargestOffset = FSensitivity * std::max<Extended>(FGain, 1);
    FSmallestOffset = -FLargestOffset;
    // From here on the update methods do their work; the first real layout follows at once.
    FConstructing = false;
    UpdateLayout();
    FNotice.Enable(this, OnChange);
}

THorizontalAxis::~THorizontalAxis() = default;

THorAxisLabel* THorizontalAxis::Labels(int i) const {
    if (i < 0 || i >= AxisLabelCount) throw ERangeError("Range check error");
    return L(i);
}

const std::vector<std::string_view>& THorizontalAxis::HiddenPanelProperties() {
    static const std::vector<std::string_view> names{
        "Alignment", "BevelInner",  "BevelOuter",  "BevelWidth", "BorderStyle", "BorderWidth",
        "Caption",   "Color",       "Ctl3D",       "Cursor",     "DragCursor",  "DragMode",
        "Locked",    "ParentColor", "ParentCtl3D", "TabOrder",   "TabStop"};
    return names;
}

std::string THorizontalAxis::HiddenProperty(std::string_view name) {
    return HiddenPropertyText(HiddenPanelProperties(), name);
}

// ------------------------------------------------------------ sizes

void THorizontalAxis::SetBounds(int left, int top, int width, int height) {
    // Sizes that are too small are raised here, but ignored by SetWidth and SetHeight: a width of
    // 80 becomes 100 through SetBounds and changes nothing through SetWidth.
    TCustomControl::SetBounds(left, top, std::max(width, MinAxisWidth),
                              std::max(height, MinAxisHeight));
}

void THorizontalAxis::SetWidth(int value) {
    if (value >= MinAxisWidth) TCustomControl::SetWidth(value);
}

void THorizontalAxis::SetHeight(int value) {
    if (value >= MinAxisHeight) TCustomControl::SetHeight(value);
}

void THorizontalAxis::RecomputeSpan() {
    // Labels sized to their texts would make the span (and the graph the
    // composite display fits to it) follow whatever label 1 reads.
    const int labelWidth = !Linear() ? FTimeTemplate : FLabels[1] ? LinearLabelWidth() : 0;
    // The span is the range of the labels' left edges: with a width of 500 and labels of 45 it is
    // 455, and the last label ends at the right edge.
    nLabelSpan = Width() - labelWidth;
}

void THorizontalAxis::SetGraphPlace(int left, int width) {
    if (left == FGraphLeft && width == FGraphWidth) return;
    FGraphLeft = left;
    // A width of 0 means that no graph is placed; UpdateLogLabels then uses the axis's own span.
    FGraphWidth = std::max(width, 0);
    if (!FConstructing && FDisplayMode == dmYt && FAxisType == atLogarithmic) UpdateLogLabels();
}

void THorizontalAxis::Resize() {
    TCustomControl::Resize();
    if (FConstructing) return;
    RecomputeSpan();
    UpdateLayout();
    Invalidate();
}

void THorizontalAxis::Paint() {
    TCustomControl::Paint();
    // A linear time axis is laid out again at each paint, so that state changed without a layout
    // shows at the next one.
    if (FDisplayMode == dmYt && Linear()) UpdateLayout();
}

// ------------------------------------------------------------ time formula

void THorizontalAxis::SetSampleFrequency(Extended value) {
    // The values of the time formula change texts, not template widths, so the setters of this
    // group rewrite the labels without a full layout.
    if (value == FSampleFrequency) return;
    FSampleFrequency = value;
    UpdateTimeLabels();
}

void THorizontalAxis::SetRecordLength(int32_t value) {
    if (value == FRecordLength) return;
    FRecordLength = value;
    UpdateTimeLabels();
}

void THorizontalAxis::SetPostSamples(int32_t value) {
    if (value == FPostSamples) return;
    FPostSamples = value;
    UpdateTimeLabels();
}

void THorizontalAxis::SetHorGain(Extended value) {
    if (value == FHorGain) return;
    FHorGain = value;
    UpdateTimeLabels();
}

void THorizontalAxis::SetHorOffset(int32_t value) {
    if (value == FHorOffset) return;
    FHorOffset = value;
    UpdateTimeLabels();
}

void THorizontalAxis::SetStartTime(TDateTime value) {
    if (value == FStartTime) return;
    FStartTime = value;
    UpdateTimeLabels();
}

// The frequencies play no part in the time formula; they reach the labels through the
// UpdateLogLabels call at the end of UpdateTimeLabels.
void THorizontalAxis::SetrLoFreq(Extended value) {
    if (value == FLoFreq) return;
    FLoFreq = value;
    UpdateTimeLabels();
}

void THorizontalAxis::SetrHiFreq(Extended value) {
    if (value == FHiFreq) return;
    FHiFreq = value;
    UpdateTimeLabels();
}

// Dates carry no unit. FUnit is kept meanwhile and shows again with the other format.
std::string THorizontalAxis::sUnit() const {
    return FLabelFormat == afRealTime ? std::string() : FUnit;
}

void THorizontalAxis::SetsUnit(const std::string& value) {
    // The text is cut before the comparison, so "kHz" is stored as "kH" and setting it again
    // changes nothing.
    const std::string cut = FirstCharacters(value, 2);
    if (cut == FUnit) return;
    FUnit = cut;
    UpdateTimeLabels();
}

// ------------------------------------------------------------ looks and modes

void THorizontalAxis::SetLabelFormat(THorAxisFormat value) {
    // The format selects the template width, so a new one needs a whole layout and not only new
    // texts.
    if (value == FLabelFormat) return;
    FLabelFormat = value;
    UpdateLayout();
}

void THorizontalAxis::SetdisplayMode(TDisplayMode value) {
    if (value == FDisplayMode) return;
    FDisplayMode = value;
    if (value == dmXY) {
        for (auto* label : FLabels) {
            label->SetAutoSize(false);
            label->SetWidth(FXYTemplate);
        }
    } else {
        // MouseMove sets the drag cursors in XY mode only and would not take them back after the
        // change.
        SetCursor(crArrow);
        for (auto* label : FLabels)
            label->SetAutoSize(true);
    }
    UpdateLayout();
}

void THorizontalAxis::SetatAxisType(TSpectrumAxisType value) {
    if (value == FAxisType) return;
    FAxisType = value;
    // Logarithmic labels size themselves to their texts, because UpdateLogLabels centres and
    // separates them by their real widths.
    for (auto* label : FLabels)
        label->SetAutoSize(value != atLinear);
    UpdateLayout();
}

void THorizontalAxis::SetBandFrequencies(const std::vector<double>& value) {
    if (value == FBandFrequencies) return;
    FBandFrequencies = value;
    UpdateTimeLabels();
}

void THorizontalAxis::SetclAxisColor(TColor value) {
    // Text in the background colour would be invisible, so that colour is refused.
    if (value == FAxisColor || value == FBackColor) return;
    FAxisColor = value;
    for (auto* label : FLabels)
        label->Font()->SetColor(value);
    // The loop has also recoloured the two end labels, which XY mode shows in swapped colours; the
    // layout swaps them again.
    if (FDisplayMode == dmXY) UpdateLayout();
}

void THorizontalAxis::SetclBackColor(TColor value) {
    if (value == FBackColor) return;
    FBackColor = value;
    SetColor(value);
    if (!FConstructing) UpdateLayout();
}

// ------------------------------------------------------------ XY settings

void THorizontalAxis::SetrSensitivity(Extended value) {
    if (value == FSensitivity) return;
    FSensitivity = value;
    // The sensitivity is divided into a fixed number of offset steps, so a step grows and shrinks
    // with it.
    FOffsetStep = FSensitivity / FOffsetSteps;
    UpdateLayout();
    FNotice.Mark(this, OnChange);
}

void THorizontalAxis::SetrOffset(Extended value) {
    if (value == FOffset) return;
    // std::clamp requires the lower limit not to exceed the upper one; the inner max ensures this
    // when a negative sensitivity has reversed the limits.
    FOffset = std::clamp(value, FSmallestOffset, std::max(FSmallestOffset, FLargestOffset));
    UpdateLayout();
    FNotice.Mark(this, OnChange);
}

void THorizontalAxis::SetrDClevel(Extended value) {
    if (value == FDCLevel) return;
    FDCLevel = value;
    UpdateLayout();
    FNotice.Mark(this, OnChange);
}

void THorizontalAxis::SetrGain(Extended value) {
    if (value == FGain) return;
    FGain = std::clamp<Extended>(value, 0.25L, 4.0L);
    // In XY mode UpdateLayout reaches UpdateLabels, which sets the limits again and does not let
    // them fall below the sensitivity when the gain is under 1.
    FLargestOffset = FSensitivity * FGain;
    FSmallestOffset = -FLargestOffset;
    UpdateLayout();
    FNotice.Mark(this, OnChange);
}

void THorizontalAxis::SetInvert(TInvertType value) {
    if (value == Invert()) return;
    FInvertFactor = value == itInvertOn ? -1 : 1;
    UpdateLayout();
    FNotice.Mark(this, OnChange);
}

void THorizontalAxis::SetrUnitsOffset(Extended value) {
    if (value == FUnitsOffset) return;
    FUnitsOffset = std::clamp<Extended>(value, -1e9L, 1e9L);
    // Units change only what the labels read, so no layout is needed, and FNotice is not marked.
    if (FDisplayMode == dmXY) UpdateLabels();
}

void THorizontalAxis::SetrUnitsGain(Extended value) {
    if (value == FUnitsGain) return;
    value = std::clamp<Extended>(value, -1e9L, 1e9L);
    // A units gain of 0 would make the step 0 and all labels equal. Values too close to 0 move to
    // 0.0001 with their sign kept; 0 itself becomes positive.
    if (std::fabs(value) < 1e-4L) value = value < 0 ? -1e-4L : 1e-4L;
    FUnitsGain = value;
    if (FDisplayMode == dmXY) UpdateLabels();
}

void THorizontalAxis::SetNrSignificantFigures(uint8_t value) {
    if (value == FFigures) return;
    FFigures = value;
    if (FDisplayMode == dmXY) UpdateLabels();
}

void THorizontalAxis::SetnOffsetStep(int32_t value) {
    // At least 1, because the sensitivity is divided by it here and the gain steps of the pointer
    // and the wheel use 1 / FOffsetSteps.
    FOffsetSteps = std::clamp(value, 1, 1000);
    FOffsetStep = FSensitivity / FOffsetSteps;
}

void THorizontalAxis::SetnMouseSense(int32_t value) {
    // One threshold serves two units: pixels of pointer travel in MouseMove and wheel delta in
    // DoMouseWheel.
    FMouseSense = std::clamp(value, 1, 100);
}

// ------------------------------------------------------------ change protocol

void THorizontalAxis::DisableOnChange() {
    FNotice.Disable();
}

void THorizontalAxis::EnableOnChange() {
    FNotice.Enable(this, OnChange);
}

void THorizontalAxis::NotifyChange() {
    FNotice.Notify(this, OnChange);
}

// ------------------------------------------------------------ layout and texts

int THorizontalAxis::LinearLabelWidth() const {
    // The order counts: real-time format decides the width even in XY mode.
    if (FLabelFormat == afRealTime) return FRealTimeTemplate;
    if (FDisplayMode == dmXY) return FXYTemplate;
    return FTimeTemplate;
}

// Where this holds, PlaceLongTimeLabels takes over the widths, places and thinning that
// UpdateLayout otherwise gives from the template.
bool THorizontalAxis::FitsLongTimes() const {
    return bHoursMinutes && Linear() && FDisplayMode == dmYt && FLabelFormat == afSampleTime;
}

void THorizontalAxis::PlaceLongTimeLabels() {
    // A label wider than the template (a time in hours, minutes and seconds)
    // widens about its place, inside the axis; the span stays the
    // template's, so the graph keeps its width.
    const int w = LinearLabelWidth();
    std::array<int, AxisLabelCount> widths;
    for (int i = 0; i < AxisLabelCount; ++i) {
        THorAxisLabel* label = L(i);
        // The two extra pixels leave a margin beside the text.
        const int width = std::max(w, AxisTextExtent(*label->Font(), label->Caption()).cx + 2);
        // Half of the extra width goes to the left, which keeps the middle in place: in an axis of
        // 500 with template 45, label 5 starts at 228, and at 218 when it is 65 wide.
        int left = SpreadLabelLeft(i, 10, nLabelSpan) - (width - w) / 2;
        left = i == 10 ? Width() - width : std::clamp(left, 0, std::max(0, Width() - width));
        // This also runs from Paint, so labels that already lie right are left untouched.
        if (label->Left() != left || label->Width() != width)
            label->SetBounds(left, 0, width, label->Height());
        widths[static_cast<size_t>(i)] = width;
    }
    const TLabelThinning thinning = ChooseThinning(widths, Width());
    for (int i = 0; i < AxisLabelCount; ++i)
        L(i)->SetVisible(LabelVisible(thinning, i));
}

void THorizontalAxis::UpdateLayout() {
    if (FConstructing) return;
    // Widths come first, since the span and the thinning below depend on them.
    if (Linear() && !FitsLongTimes()) {
        const int w = LinearLabelWidth();
        for (auto* label : FLabels)
            label->SetWidth(w);
    }
    RecomputeSpan();
    // The labels still hold their old captions here; UpdateTimeLabels places them once more after
    // writing the new ones.
    if (FitsLongTimes()) {
        PlaceLongTimeLabels();
    } else if (FDisplayMode == dmYt) {
        for (int i = 0; i < AxisLabelCount; ++i)
            L(i)->SetBounds(SpreadLabelLeft(i, 10, nLabelSpan), 0, L(i)->Width(), L(i)->Height());
    } else {
        // XY mode has eight divisions and so uses labels 0 to 8; UpdateLabels hides 9 and 10.
        for (int i = 0; i < XYLabelCount; ++i)
            L(i)->SetBounds(SpreadLabelLeft(i, 8, nLabelSpan), 0, L(i)->Width(), L(i)->Height());
    }
    // In XY mode this visibility is provisional, as UpdateLabels sets it again for all labels.
    if (Linear() && !FitsLongTimes()) {
        std::array<int, AxisLabelCount> widths;
        for (int i = 0; i < AxisLabelCount; ++i)
            widths[static_cast<size_t>(i)] = L(i)->Width();
        const TLabelThinning thinning = ChooseThinning(widths, Width());
        for (int i = 0; i < AxisLabelCount; ++i)
            L(i)->SetVisible(LabelVisible(thinning, i));
    }
    // Texts come last because the logarithmic and XY calculations read nLabelSpan, and the latter
    // move labels away from the even spread.
    if (FDisplayMode == dmYt)
        UpdateTimeLabels();
    else
        UpdateLabels();
}

void THorizontalAxis::UpdateTimeLabels() {
    if (FConstructing) return;
    const auto value = [this](int i) {
        return TimeLabelValue(i, FRecordLength, FPostSamples, FHorGain, FHorOffset,
                              FSampleFrequency);
    };
    // The distance between neighbouring labels decides how many decimals of a second are needed to
    // tell them apart; -1 turns the hours style off.
    const int hourDecimals = bHoursMinutes ? SecondDecimals(std::fabs(value(1) - value(0))) : -1;
    // An axis that reaches past an hour reads every label in that style.
    const bool allInHours =
        hourDecimals >= 0 && FLabelFormat == afSampleTime &&
        !HoursMinutesText(std::max(std::fabs(value(0)), std::fabs(value(10))), hourDecimals)
             .empty();
    // On a logarithmic axis the captions written here are replaced by UpdateLogLabels, but the
    // font and the colours set here remain.
    for (int i = 0; i < AxisLabelCount; ++i) {
        THorAxisLabel* label = L(i);
        label->SetCaption(allInHours ? HoursMinutesStyleText(value(i), hourDecimals)
                                     : TimeLabelText(value(i), FLabelFormat, FUnit, DateTimeStyle,
                                                     FStartTime, hourDecimals, bSpacedUnit));
        label->Font()->SetName(FFontName);
        label->Font()->SetColor(FAxisColor);
        label->SetColor(FBackColor);
    }
    // Aligns the last label with the right edge by its actual width, which may differ from the
    // template the span was based on.
    L(10)->SetLeft(Width() - L(10)->Width());
    // The new captions may need other widths than those placed before.
    if (FitsLongTimes()) PlaceLongTimeLabels();
    if (FAxisType == atLogarithmic) UpdateLogLabels();
}

void THorizontalAxis::UpdateLogLabels() {
    // The graph's scale: its grid lines and traces run over its width - 2.
    const bool placed = FGraphWidth > 0;
    // Without a graph the scale starts half a template width in, at the middle of an evenly spread
    // first label.
    const int origin = placed ? FGraphLeft : (Width() - nLabelSpan) / 2;
    // The upper limit makes the span fit the 16-bit parameter of LogGridPositions, and the lower
    // one keeps a narrow graph from giving a negative span.
    const int span = std::clamp((placed ? FGraphWidth : nLabelSpan) - 2, 0, 0xFFFF);
    TLogGridPositions positions;
    positions.Fill(0);
    LogGridPositions(static_cast<uint16_t>(span), positions, FLoFreq, FHiFreq);
    const auto frequencies = LogLineFrequencies(positions, span, FLoFreq);
    const auto chosen = FBandFrequencies.empty()
                            ? ChooseLogLabels(positions, frequencies, span, FLoFreq, FHiFreq)
                            : ChooseBandLabels(FBandFrequencies, span, FLoFreq, FHiFreq);
    // Each label centred on its frequency's place, kept inside the axis; the
    // end labels on the graph's ends.
    const auto centreOn = [this](THorAxisLabel* label, int x) {
        // The width is read after the caption is set, since these labels size themselves to their
        // text.
        const int w = label->Width();
        label->SetLeft(std::clamp(x - w / 2, 0, std::max(0, Width() - w)));
    };
    // Both choosers return at most nine entries, so next stays within labels 1 to 9 while captions
    // are written.
    int next = 1;
    for (const TLogLabel& c : chosen) {
        L(next)->SetCaption(FormatSIValue(2, c.Frequency));
        centreOn(L(next), origin + c.Left);
        ++next;
    }
    // Left = 0 is the sign by which HideOverlappingLogLabels knows an unused label.
    for (; next <= 9; ++next) {
        L(next)->SetCaption("");
        L(next)->SetLeft(0);
    }
    L(0)->SetCaption(FormatSIValue(2, FLoFreq));
    L(10)->SetCaption(FormatSIValue(2, FHiFreq));
    // The ends are made visible before the boxes are taken, because only a visible neighbour can
    // hide a label.
    L(0)->SetVisible(true);
    L(10)->SetVisible(true);
    centreOn(L(0), origin);
    centreOn(L(10), origin + span);
    std::array<TLabelBox, AxisLabelCount> boxes;
    for (int i = 0; i < AxisLabelCount; ++i)
        boxes[static_cast<size_t>(i)] = {L(i)->Left(), L(i)->Width(), L(i)->Visible()};
    HideOverlappingLogLabels(boxes);
    // Only the inner labels take over the result; the two ends of the scale stay visible.
    for (int i = 1; i <= 9; ++i)
        L(i)->SetVisible(boxes[static_cast<size_t>(i)].Visible);
}

void THorizontalAxis::UpdateLabels() {
    if (FConstructing) return;
    // The offset may reach one sensitivity at any gain up to 1, and in proportion more above it:
    // at gain 4, four times the sensitivity.
    FLargestOffset = FGain > 1 ? FSensitivity * FGain : FSensitivity;
    FSmallestOffset = -FLargestOffset;
    // While the axis is not showing, an offset outside the limits is left as it is.
    if (Showing()) FOffset = std::clamp(FOffset, FSmallestOffset, FLargestOffset);

    TXYAxisInput in;
    in.Sensitivity = FSensitivity;
    in.Gain = FGain;
    in.Offset = FOffset;
    in.DCLevel = FDCLevel;
    in.UnitsOffset = FUnitsOffset;
    in.UnitsGain = FUnitsGain;
    in.InvertFactor = FInvertFactor;
    in.Figures = FFigures;
    in.Span = nLabelSpan;
    const TXYAxisLabels r = ComputeXYLabels(in);
    for (int c = 0; c < XYLabelCount; ++c) {
        const auto i = static_cast<size_t>(c);
        // These are the values at the even spacing, also for the two labels that are reused below
        // to show the ends of the range.
        FXYValues[i] = r.Values[i];
        L(c)->SetCaption(r.Texts[i]);
        L(c)->SetVisible(r.Shown[i]);
        L(c)->SetColor(FBackColor);
        L(c)->Font()->SetColor(FAxisColor);
    }
    // Nine labels serve XY mode; these two belong to the time and frequency scales.
    L(9)->SetVisible(false);
    L(10)->SetVisible(false);
    FLeftEnd = r.LeftEnd;
    FRightEnd = r.RightEnd;
    // The end labels are marked by swapped colours and lie in front, since the end of the range
    // can fall on a neighbouring label.
    for (int end : {FLeftEnd, FRightEnd}) {
        L(end)->SetVisible(true);
        L(end)->SetColor(FAxisColor);
        L(end)->Font()->SetColor(FBackColor);
        L(end)->BringToFront();
    }
    // Text and place of the ends replace what the loop and the even spread gave them, so this has
    // to come after both.
    L(FRightEnd)->SetCaption(r.RightText);
    L(FRightEnd)->SetLeft(r.RightEndLeft);
    L(FLeftEnd)->SetCaption(r.LeftText);
    L(FLeftEnd)->SetLeft(r.LeftEndLeft);
}

// ------------------------------------------------------------ pointer and keys

void THorizontalAxis::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (FDisplayMode != dmXY || Button != mbLeft) return;
    // Detached for the length of the press; MouseUp restores it under the same test of mode and
    // button.
    FPopupHold.Detach(this);
    if (OnStartAdjust) OnStartAdjust(this);
    const THorAxisLabel* right = L(FRightEnd);
    const THorAxisLabel* left = L(FLeftEnd);
    // 1 is the right end label, 2 the left one, 3 the stretch between them; 0 means that nothing
    // was grabbed. Where the end labels overlap the left one wins, as it is tested last.
    FDragKind = 0;
    if (X >= right->Left() && X <= right->Left() + right->Width()) FDragKind = 1;
    if (X >= left->Left() && X <= left->Left() + left->Width()) FDragKind = 2;
    if (FDragKind == 0 && X > left->Left() + left->Width() && X < right->Left()) {
        FDragKind = 3;
        // The distance from the middle between the ends is kept so that MouseUp can put the
        // pointer back on the same spot of the moved stretch.
        FGrabOffset = X - (right->Left() + left->Left()) / 2;
    }
    FRefX = X;
    // The pointer is hidden while it drags; MouseUp shows it again under the same condition.
    if (FDragKind != 0) Screen.SetCursor(crNone);
}

void THorizontalAxis::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    if (FDisplayMode != dmXY) return;
    const THorAxisLabel* right = L(FRightEnd);
    const THorAxisLabel* left = L(FLeftEnd);
    // Nothing is held, so only the cursor changes to show what a press here would grab.
    if (FDragKind == 0) {
        const bool onRight = X >= right->Left() && X <= right->Left() + right->Width();
        const bool onLeft = X >= left->Left() && X <= left->Left() + left->Width();
        if (onRight || onLeft) {
            SetCursor(crHSplit);
        } else if (X > left->Left() + left->Width() && X < right->Left()) {
            SetCursor(crSizeWE);
        } else {
            SetHint("");
            SetCursor(crArrow);
        }
    } else if (std::abs(X - FRefX) > FMouseSense) {
        // One step is made per threshold crossed, however far the pointer went beyond it.
        const bool toRight = X > FRefX;
        const Extended gainStep = 1.0L / FOffsetSteps;
        switch (FDragKind) {
        case 1:
            // Pulling an end label outwards raises the gain and pushing it inwards lowers it, so
            // the left end uses the opposite sign.
            SetrGain(FGain + (toRight ? gainStep : -gainStep));
            break;
        case 2:
            SetrGain(FGain + (toRight ? -gainStep : gainStep));
            break;
        default:
            SetrOffset(FOffset + (toRight ? FOffsetStep : -FOffsetStep));
            break;
        }
        // The reference moves only after a step, so small movements add up until they cross the
        // threshold.
        FRefX = X;
    }
    KeepPointerInside();
}

void THorizontalAxis::KeepPointerInside() {
    const TRect clip = ScreenClipRect;
    // An empty rectangle means that the pointer is not confined.
    if (clip.IsEmpty()) return;
    const TPoint p = GetCursorPos();
    if (p.X <= clip.Left) {
        // Moving the pointer off the screen edge lets a drag go on in the same direction. The
        // reference shifts along, so the jump is not taken for a move back: from the left edge
        // pixel X gains 3 and the reference 2, and the remaining 1 is never above the threshold,
        // which is at least 1.
        SetCursorPos(clip.Left + 3, p.Y);
        FRefX += 2;
    } else if (p.X >= clip.Right - 1) {
        SetCursorPos(clip.Right - 3, p.Y);
        FRefX -= 2;
    }
}

void THorizontalAxis::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (FDisplayMode != dmXY || Button != mbLeft) return;
    FPopupHold.Restore(this);
    if (OnStopAdjust) OnStopAdjust(this);
    if (FDragKind == 0) return;
    // Read afresh, because the drag may have given the role of end label to other labels.
    const THorAxisLabel* right = L(FRightEnd);
    const THorAxisLabel* left = L(FLeftEnd);
    // The hidden pointer has drifted away from what it dragged; it reappears on the middle of the
    // end label, or at the grabbed spot of the stretch.
    TPoint p(0, left->Top() + left->Height() / 2);
    switch (FDragKind) {
    case 1:
        p.X = right->Left() + right->Width() / 2;
        break;
    case 2:
        p.X = left->Left() + left->Width() / 2;
        break;
    default:
        p.X = (right->Left() + left->Left()) / 2 + FGrabOffset;
        break;
    }
    const TPoint s = ClientToScreen(p);
    SetCursorPos(s.X, s.Y);
    FDragKind = 0;
    Screen.SetCursor(crDefault);
}

bool THorizontalAxis::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos);
    // Small deltas are swallowed: they change nothing but still count as handled. The threshold is
    // at most 100, so a standard wheel notch of 120 gets through.
    if (std::abs(WheelDelta) <= FMouseSense) return true;
    const bool up = WheelDelta > 0;
    // With Ctrl the wheel changes the gain, by the same step as a drag; without it, the offset.
    if (Shift.Contains(ssCtrl))
        SetrGain(FGain + (up ? 1.0L : -1.0L) / FOffsetSteps);
    else
        SetrOffset(FOffset + (up ? FOffsetStep : -FOffsetStep));
    return true;
}

void THorizontalAxis::MouseEnter() {
    TCustomControl::MouseEnter();
    FocusOnPointerEnter(this);
}

void THorizontalAxis::MouseLeave() {
    TCustomControl::MouseLeave();
    FocusParentOnPointerLeave(this, true);
}

void THorizontalAxis::Notification(TComponent* component, TOperation operation) {
    FPopupHold.Notification(component, operation);
    TCustomControl::Notification(component, operation);
}

LRESULT THorizontalAxis::DefaultDialogCode() const {
    // Without DLGC_WANTARROWS the dialog navigation would use the arrow keys to move the focus,
    // and they would not arrive here.
    return TCustomControl::DefaultDialogCode() | DLGC_WANTARROWS;
}

} // namespace kardeno
