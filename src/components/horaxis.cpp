#include "components/horaxis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kardeno {

namespace {

// Nearest, halves to even; non-finite values give 0, huge ones the int ends.
int NearestInt(double value) {
    if (!std::isfinite(value)) return 0;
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
    const double pre = rl != 0 ? (rl - postSamples) / rl * 100.0 : 0.0;
    double v = i * 10.0 - pre * g;
    v = rl / 100.0 * v;
    v = offset * g + v;
    if (fs != 0) v = (1.0 / fs) * v;
    if (g != 0) v = v / g;
    if (std::fabs(v) < 1e-10) v = 0;
    return v;
}

std::string TimeLabelText(double value, THorAxisFormat format, const std::string& unit,
                          uint16_t dateTimeStyle, TDateTime start) {
    if (format == afRealTime)
        return value >= 0 ? FormatDateTimeStyled(dateTimeStyle, start + value / 86400.0) : "0";
    return FormatSIValue(2, value) + unit;
}

// ------------------------------------------------------------ thinning

TLabelThinning ChooseThinning(const std::array<int, AxisLabelCount>& widths, int width) {
    int all = widths[10];
    for (int i = 0; i <= 9; ++i)
        all += widths[static_cast<size_t>(i)] + 1;
    if (all <= width) return TLabelThinning::All;
    int even = widths[10];
    for (int i = 0; i <= 8; i += 2)
        even += widths[static_cast<size_t>(i)] + 1;
    if (even <= width) return TLabelThinning::Even;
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
    return NearestInt(double(label) * span / count);
}

// ------------------------------------------------------------ logarithmic labels

std::array<double, 70> LogLineFrequencies(const TLogGridPositions& positions, int span,
                                          Extended loFreq) {
    std::array<double, 70> f{};
    double q = static_cast<double>(loFreq);
    if (!(q > 0) || !std::isfinite(q)) return f;
    double s = 1;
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
    int j = static_cast<int>(std::trunc(q)) + 1;
    if (j >= 10) {
        j = 1;
        s *= 10;
    }
    for (int n = 1; n <= 70; ++n) {
        const int p = positions[n];
        if (p > 0 && p < span) {
            f[static_cast<size_t>(n - 1)] = j * s;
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
    if (!(value > 0) || !std::isfinite(value)) return 0;
    const double scaled = value / std::pow(10.0, std::floor(std::log10(value)));
    // Decimal steps that are not exact in binary (0.3 = 0.29999..) keep
    // their digit.
    const int d = static_cast<int>(std::trunc(scaled * (1 + 1e-12)));
    return std::clamp(d, 1, 9);
}

std::vector<int> LogLabelDigits(double ratio) {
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
    while (first < 70 && positions[first] == 0)
        ++first;
    const double ratio = loFreq != 0 ? static_cast<double>(hiFreq / loFreq) : 0.0;
    const std::vector<int> digits = LogLabelDigits(ratio);
    for (int n = first; n <= 69 && labels.size() < 9; ++n) {
        const double f = frequencies[static_cast<size_t>(n - 1)];
        if (f == 0) continue;
        if (std::find(digits.begin(), digits.end(), LeadingDigit(f)) == digits.end()) continue;
        const int left = positions[n];
        if (left > 0 && left < span) labels.push_back({left, f});
    }
    return labels;
}

void HideOverlappingLogLabels(std::array<TLabelBox, AxisLabelCount>& b) {
    for (size_t i = 1; i <= 9; ++i) {
        const TLabelBox& prev = b[i - 1];
        b[i].Visible =
            !((prev.Visible && prev.Left + prev.Width + 1 >= b[i].Left) || b[i].Left == 0);
    }
    for (size_t i = 9; i >= 1; --i) {
        if (b[i].Left == 0) continue;
        if (b[i].Visible && b[i].Left + b[i].Width + 1 >= b[10].Left) b[i].Visible = false;
        break;
    }
}

// ------------------------------------------------------------ XY labels

std::string XYLabelText(double value, int figures) {
    std::string s = FloatToStrF(value, ffFixed, 8, std::clamp(figures, 0, 18));
    if (s.size() > 7) s.resize(7);
    return s;
}

TXYAxisLabels ComputeXYLabels(const TXYAxisInput& in) {
    TXYAxisLabels r;
    const double sens = static_cast<double>(in.Sensitivity);
    const double gain = static_cast<double>(in.Gain);
    const double ugain = static_cast<double>(in.UnitsGain);
    const double base = static_cast<double>(in.UnitsOffset + in.DCLevel);
    double step = sens / 4 * ugain;
    double centre = base;
    r.Top = centre + 4 * step;
    r.Bottom = centre - 4 * step;
    if (gain != 0 && sens != 0) {
        step = sens / 4 * ugain / (in.InvertFactor * gain);
        centre = -static_cast<double>(in.Offset) / sens * step * 4 + base;
    }
    r.Step = step;
    r.Centre = centre;
    for (int c = 0; c < XYLabelCount; ++c) {
        const auto i = static_cast<size_t>(c);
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
    if (lo == 8 && !r.InRange[8]) lo = 9;
    for (int c = 0; c < XYLabelCount; ++c)
        r.Shown[static_cast<size_t>(c)] = lo <= c && c <= hi;

    int firstShown = 0;
    while (firstShown < 8 && !r.Shown[static_cast<size_t>(firstShown)])
        ++firstShown;
    int lastShown = 8;
    while (lastShown > 0 && !r.Shown[static_cast<size_t>(lastShown)])
        --lastShown;
    r.LeftEnd = std::max(firstShown - 1, 0);
    r.RightEnd = std::min(lastShown + 1, 8);

    const bool inverted = in.InvertFactor < 0;
    const double rightValue = inverted ? r.Bottom : r.Top;
    const double leftValue = inverted ? r.Top : r.Bottom;
    r.RightText = XYLabelText(rightValue, in.Figures);
    r.LeftText = XYLabelText(leftValue, in.Figures);
    auto place = [&](double v) {
        return NearestInt(in.Span / 8.0 * ((v - centre) / step) + in.Span / 2.0);
    };
    r.RightEndLeft = place(rightValue);
    r.LeftEndLeft = place(leftValue);
    return r;
}

} // namespace kardeno
