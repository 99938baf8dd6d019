// The calibration report: the calibration values printed as tables, three
// row blocks side by side in a band, three bands to a page, with the model
// and the print date above, the calibration date and serial number below
// each page's bands and a warning line when offsets sit at their limits.
//
// The layout is a plain function: CalibrationReportLayout turns the values
// and the font's metrics into positioned drawing operations (with the page
// breaks among them), DrawCalibrationReport puts them on a canvas. In
// printer pixels, with X the width and H the height of the text "X":
// L = (3 H) div 2 is the line pitch, C = 12 X a column's width; the first
// line is at round(0.05 x page height), band b lies ((b - 1) mod 3) x (NS + 4)
// x L below the first band of its page (NS calibrated ranges).
#pragma once

#include "driver/calfile.h"
#include "platform/graphics.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kardeno {

class TPrinter;

// Whether the values of a block (its gains, or its offsets, in one range)
// are out of tolerance: the first up to the last but one all at the upper
// or all at the lower limit, and the last at either (a value is at a limit
// when <= lower or >= upper). No values: never.
bool CalibrationValuesOutOfTolerance(const std::vector<int32_t>& values, int32_t lower,
                                     int32_t upper);
// Which values are tested: gains not for the family's types, offsets not for
// the models "KX520", "MRV520" and "Model 7340" (whole names).
bool CalibrationGainsTested(uint8_t instrumentType);
bool CalibrationOffsetsTested(const std::string& modelName);

struct TCalibrationReportInput {
    int Gains = 2;   // G
    int Offsets = 2; // O
    int Ranges = 10; // NS
    int Rows = 2;    // S: shown rows, the mixed row included
    bool Mixed = false;
    std::string SensitivityString;
    std::string MixedString;
    std::vector<std::string> SensitivityList; // item k - 1 labels range k
    // The grid's text of gain (isGain) or offset index of row, range.
    std::function<std::string(int row, int range, bool isGain, int index)> Cell;
    TCalibrationTitles Titles;
    std::string HeaderLine;  // model, date and time of printing
    std::string DateLine;    // calibration-date label, date and time
    std::string SerialLine;  // serial-number label and number
    std::string WarningText; // out of tolerance
    uint8_t InstrumentType = 0;
    std::string ModelName;
    int32_t GainCheckLower = -32768, GainCheckUpper = 32767;
    int32_t OffsetCheckLower = -32768, OffsetCheckUpper = 32767;
};

struct TCalibrationReportOp {
    enum TKind { Box, Line, Text, NewPage };
    TKind Kind = Text;
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0; // Text: at (X1, Y1)
    std::string Caption;
    TColor Brush = clWhite; // Box
    int PenWidth = 1;       // Line
    bool Bold = false;      // Text
};

struct TCalibrationReportMetrics {
    int X = 0;          // width of "X"
    int H = 0;          // height of "X"
    int PageHeight = 0; // printable height
    std::function<int(const std::string&)> TextWidth;
};

// The light grey of the header lines and the range column.
inline constexpr TColor kReportGrey = 0xEEEEEE;

std::vector<TCalibrationReportOp> CalibrationReportLayout(const TCalibrationReportInput& input,
                                                          const TCalibrationReportMetrics& m);
// The operations on canvas with pen and font black; newPage at every page
// break. Bold texts in bold, the font otherwise as the canvas has it.
void DrawCalibrationReport(const std::vector<TCalibrationReportOp>& ops, TCanvas* canvas,
                           const std::function<void()>& newPage);
// One print job on printer: landscape, "Arial" 7 points, the layout drawn,
// the canvas font given back. EPrinter passes on (the job then aborted).
void PrintCalibrationReportOn(TPrinter& printer, const TCalibrationReportInput& input,
                              const std::string& title);

} // namespace kardeno
