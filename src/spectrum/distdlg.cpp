/*
 * Works out the layout, the texts and the print plan of the distortion table without touching a
 * window or printer. For the print, PlanThdPage gives the margins and bottom limit, ThdRowsPerPage
 * turns the space left into a row count, PlanThdRows stores the split into halves and pages in the
 * plan, and ThdRowAt then reads that plan to find the row for a place on the page.
 */
#include "spectrum/distdlg.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace kardeno {

TThdLayout ThdLayoutFor(TMeasureMode mode) {
    TThdLayout l;
    if (mode == mNone || mode == mXY) return l;
    l.Changed = true;
    // The mode's set bits are its channels, so two bits give 3 columns and a table width of 101 *
    // 3 + 18 = 321.
    const int channels = std::popcount(static_cast<unsigned>(mode));
    l.ClientWidth = channels >= 4 ? 567 : channels == 3 ? 465 : 364;
    l.TableColumns = channels + 1;
    l.TableWidth = 101 * l.TableColumns + 18;
    l.SecondLabels = channels >= 2;
    return l;
}

TBoundedArray<int, 1, 4> ThdChannelColumns(uint8_t visible, int channelCount) {
    TBoundedArray<int, 1, 4> columns{};
    int next = 1;
    // Hidden channels leave no gap: with channels 2 and 4 visible (0b1010), channel 2 gets column
    // 1 and channel 4 column 2.
    for (int c = 1; c <= std::min(channelCount, 4); ++c)
        if (visible & (1u << (c - 1))) columns[c] = next++;
    return columns;
}

std::string ThdFrequencyText(double frequency) {
    return FormatSIValue(6, frequency) + "Hz";
}

std::string ThdDistortionText(bool valid, double value, TTHDPresentationType presentation,
                              const TThdTexts& texts) {
    if (!valid) return texts.NotComputable;
    if (presentation == tpdB) return FormatSIValue(3, value) + texts.DecibelUnit;
    return FloatToFixed(2, value) + texts.PercentUnit;
}

std::string ThdHarmonicText(int h, double amplitude, double fundamental,
                            TTHDPresentationType presentation, bool logarithmic,
                            const std::string& unit) {
    if (presentation == tpPercentage) {
        if (h == 1) return FormatSIValue(2, amplitude) + unit;
        // A fundamental of nothing has no percentages.
        if (fundamental == 0) return "";
        return FloatToFixed(2, amplitude / fundamental * 100) + "%";
    }
    if (logarithmic) {
        // The logarithm needs an amplitude above zero.
        if (amplitude <= 0) return "----- dB";
        return FormatSIValue(2, 20 * std::log10(amplitude)) + " dB";
    }
    return FormatSIValue(2, amplitude) + "V";
}

std::string ThdMomentLabel(const std::string& text) {
    if (text.empty()) return text;
    std::string label = text.substr(1);
    const size_t quote = label.find('"');
    if (quote != std::string::npos) label.resize(quote);
    return label;
}

TThdPagePlan PlanThdPage(int pageWidth, int pageHeight) {
    TThdPagePlan p;
    p.Margin = static_cast<int>(std::nearbyint(pageWidth * 0.095));
    p.Right = pageWidth - p.Margin;
    p.Bottom = static_cast<int>(std::nearbyint(pageHeight * 0.95));
    return p;
}

int ThdRowsPerPage(int bottom, int y, int textHeight) {
    if (textHeight <= 0) return 1;
    return static_cast<int>(std::trunc((bottom - y) / (1.2 * textHeight)));
}

void PlanThdRows(TThdPagePlan& plan, int rowsPerPage, int tableRows, int tableColumns) {
    // Headers that fill the page still leave one row per page.
    plan.RowsPerPage = std::max(1, rowsPerPage);
    const int data = std::max(0, tableRows - 1);
    plan.TwoColumns = plan.RowsPerPage < data && tableColumns <= 3;
    const int perPage = plan.TwoColumns ? 2 * plan.RowsPerPage : plan.RowsPerPage;
    // Rounds up. Table row 0 is the header, so 51 rows are 50 data rows; at 20 rows per page and 3
    // columns two halves hold 40, which makes 2 pages.
    plan.Pages = (data + perPage - 1) / perPage;
}

int ThdRowAt(const TThdPagePlan& plan, int page, int line, int half, int tableRows) {
    const int L = plan.RowsPerPage;
    int row = 0;
    if (plan.TwoColumns)
        row = 2 * (page - 1) * L + half * L + line;
    else if (half == 0)
        row = (page - 1) * L + line;
    return row >= 1 && row < tableRows ? row : 0;
}

} // namespace kardeno
