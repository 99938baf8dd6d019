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

#include "app/global.h"
#include "platform/controls.h"
#include "platform/sysutils.h"

#include <array>
#include <cstdint>
#include <string>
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
// afSampleTime: the SI text with two decimals and the unit ("-500.00ms");
// afRealTime: the moment start + value as date and time in style, or "0"
// before the trigger.
std::string TimeLabelText(double value, THorAxisFormat format, const std::string& unit,
                          uint16_t dateTimeStyle, TDateTime start);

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

} // namespace kardeno
