// The harmonic-distortion table dialog: for every shown channel the
// fundamental frequency, the total harmonic distortion and the table of the
// harmonics, and the printed table.
//
// What the dialog shows and prints is worked out by plain functions: the
// layout per measure mode, the table's channel columns, the cell and label
// texts, and the page plan of the print (margins, column places, rows per
// page, one or two halves per page).
#pragma once

#include "app/global.h"

#include <array>
#include <cstdint>
#include <string>

namespace kardeno {

// ------------------------------------------------------------ layout

struct TThdLayout {
    bool Changed = false; // false: mNone and mXY keep the dialog as it is
    int ClientWidth = 0;
    int TableColumns = 3;
    int TableWidth = 0;
    bool SecondLabels = true;
};
// The dialog's width, the table's columns (100 pixels each) and whether the
// second value labels show, by the number of channels the mode measures.
TThdLayout ThdLayoutFor(TMeasureMode mode);

// The table column (1 to 4) of each shown channel in channel order, 0 for
// channels not shown; visible holds bit c - 1 for channel c.
TBoundedArray<int, 1, 4> ThdChannelColumns(uint8_t visible, int channelCount);

// ------------------------------------------------------------ texts

// "1.000000kHz".
std::string ThdFrequencyText(double frequency);

struct TThdTexts {
    std::string NotComputable = "---"; // 28816
    std::string DecibelUnit = " dB";   // 6610
    std::string PercentUnit = "%";     // 5237
};
// The distortion label: the not-computable text, the value in dB (3
// decimals, SI prefix) or in percent (2 decimals).
std::string ThdDistortionText(bool valid, double value, TTHDPresentationType presentation,
                              const TThdTexts& texts);

// One harmonic's cell: in percent presentation the fundamental's amplitude
// with the channel's unit, the others as percent of it; else on a
// logarithmic axis the level in dB ("----- dB" for nothing), else volts.
std::string ThdHarmonicText(int h, double amplitude, double fundamental,
                            TTHDPresentationType presentation, bool logarithmic,
                            const std::string& unit);

// The moment label of the print: the text without its first character, up
// to the next double quote.
std::string ThdMomentLabel(const std::string& text);

// ------------------------------------------------------------ page plan

struct TThdPagePlan {
    int Margin = 0; // page width x 0.095
    int Right = 0;  // page width - margin
    int Bottom = 0; // page height x 0.95
    int RowsPerPage = 1;
    bool TwoColumns = false;
    int Pages = 0;
    // Where table column c (0 to 5) prints.
    int ColumnX(int c) const { return Margin + (c * Right) / 6; }
};

// The page's margins and bottom limit.
TThdPagePlan PlanThdPage(int pageWidth, int pageHeight);
// Rows per page (at least 1), the two halves when the data rows do not fit
// one column of a table of at most 3 columns, and the page count.
void PlanThdRows(TThdPagePlan& plan, int rowsPerPage, int tableRows, int tableColumns);
// Rows per page from the space below the table header: trunc((bottom - y) /
// (1.2 x H)).
int ThdRowsPerPage(int bottom, int y, int textHeight);
// The data row printed on page p, line t (both from 1), in half 0 or 1; 0
// when there is none.
int ThdRowAt(const TThdPagePlan& plan, int page, int line, int half, int tableRows);

} // namespace kardeno
