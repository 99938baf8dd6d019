// The calibration report's layout against a recording canvas's metrics:
// bands, pages, footers, positions, and the tolerance warning.
#include "driverdlg/calreport.h"

#include "platform/recordingcanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace kardeno::test {
namespace {

// SetUp measures the font and fills the input, a test adjusts In and Values, and Layout turns both
// into a list of drawing operations. The static helpers then search that list, so positions are
// checked without drawing anything.
class CalibrationReport : public ::testing::Test {
protected:
    void SetUp() override {
        // The font must be set before the measuring below, since every expected position is
        // computed from M.X and M.H.
        Canvas.Font->SetName("Arial");
        Canvas.Font->SetHeight(-20);
        M.X = Canvas.TextWidth("X");
        M.H = Canvas.TextHeight("X");
        M.PageHeight = 4961;
        M.TextWidth = [this](const std::string& t) { return Canvas.TextWidth(t); };
        In.Ranges = 10;
        In.HeaderLine = "KX520 1/1/26, 9:00:00";
        In.DateLine = "Calibrated 2/2/25";
        In.SerialLine = "Serial 1234";
        In.WarningText = "Out of tolerance";
        In.InstrumentType = 9;
        In.ModelName = "KX520";
        // The layout asks for its cells through this callback, so changes to Values take effect at
        // the next Layout. A place not in the map reads as "0", and a test need only set the cells
        // it cares about.
        In.Cell = [this](int row, int range, bool gain, int index) {
            auto it = Values.find({row, range, gain, index});
            return it == Values.end() ? std::string("0") : it->second;
        };
    }
    std::vector<TCalibrationReportOp> Layout(int rows) {
        In.Rows = rows;
        return CalibrationReportLayout(In, M);
    }
    // The pointers lead into the caller's vector, so it must outlive them and not be resized.
    // Their addresses also tell where an operation stands in the drawing order.
    static std::vector<const TCalibrationReportOp*>
    Texts(const std::vector<TCalibrationReportOp>& ops, const std::string& caption) {
        std::vector<const TCalibrationReportOp*> found;
        for (const auto& op : ops)
            if (op.Kind == TCalibrationReportOp::Text && op.Caption == caption)
                found.push_back(&op);
        return found;
    }
    static int Pages(const std::vector<TCalibrationReportOp>& ops) {
        return 1 + static_cast<int>(std::count_if(ops.begin(), ops.end(), [](const auto& op) {
                   return op.Kind == TCalibrationReportOp::NewPage;
               }));
    }
    // The bands: the grey header boxes, as (top, width).
    static std::vector<std::pair<int, int>> Bands(const std::vector<TCalibrationReportOp>& ops) {
        // A band is recognised by two grey boxes in direct succession, and the first one supplies
        // the top and the right edge. A third grey box directly after them would count as another
        // band.
        std::vector<std::pair<int, int>> bands;
        for (size_t i = 0; i < ops.size(); ++i)
            if (ops[i].Kind == TCalibrationReportOp::Box && ops[i].Brush == kReportGrey &&
                i + 1 < ops.size() && ops[i + 1].Kind == TCalibrationReportOp::Box &&
                ops[i + 1].Brush == kReportGrey)
                bands.emplace_back(ops[i].Y1, ops[i].X2);
        return bands;
    }

    TRecordingCanvas Canvas{3508, 2480};
    TCalibrationReportMetrics M;
    TCalibrationReportInput In;
    std::map<std::tuple<int, int, bool, int>, std::string> Values;
};

TEST_F(CalibrationReport, BandsAndPagesByShownRows) {
    // L is the line pitch, one and a half text heights, and C is a column of twelve X widths. A
    // block holds one row's two gains and two offsets, hence four columns.
    const int L = 3 * M.H / 2, C = 12 * M.X, block = 4 * C;
    const int first = static_cast<int>(std::nearbyint(0.05 * M.PageHeight));
    const int yTop = first + L;
    struct Case {
        int rows, bands, pages;
        int lastWidth; // blocks in the last band
    };
    // A band takes three blocks and a page three bands. 15 rows fill 5 bands on 2 pages; a 16th
    // row opens a sixth band with a single block, still on page 2.
    const Case cases[] = {{15, 5, 2, 3}, {16, 6, 2, 1}, {2, 1, 1, 2}, {3, 1, 1, 3}};
    for (const Case& c : cases) {
        const auto ops = Layout(c.rows);
        const auto bands = Bands(ops);
        ASSERT_EQ(static_cast<int>(bands.size()), c.bands) << c.rows;
        EXPECT_EQ(Pages(ops), c.pages) << c.rows;
        // The position in the page restarts after every third band. With 10 ranges the bands are
        // 14 lines apart, so band 4 is back at yTop and band 5 is at yTop + 14 * L.
        for (int b = 1; b <= c.bands; ++b)
            EXPECT_EQ(bands[b - 1].first, yTop + ((b - 1) % 3) * (In.Ranges + 4) * L)
                << c.rows << " band " << b;
        EXPECT_EQ(bands.back().second, C + c.lastWidth * block) << c.rows;
        EXPECT_EQ(Texts(ops, "Serial 1234").size(), static_cast<size_t>(c.pages)) << c.rows;
    }
    const auto ops = Layout(15);
    ASSERT_EQ(ops.front().Kind, TCalibrationReportOp::Text);
    EXPECT_EQ(ops.front().Y1, first);
    EXPECT_EQ(Texts(ops, In.HeaderLine).size(), 1u) << "the header only on page 1";
    // The footer after band 3 stands below it, before the page break.
    const size_t pageBreak = static_cast<size_t>(
        std::find_if(ops.begin(), ops.end(),
                     [](const auto& op) { return op.Kind == TCalibrationReportOp::NewPage; }) -
        ops.begin());
    const auto dates = Texts(ops, "Calibrated 2/2/25");
    ASSERT_EQ(dates.size(), 2u);
    // Subtracting the start of the vector gives the operation's index, so this compares drawing
    // order and not height on the page.
    EXPECT_LT(dates[0] - ops.data(), static_cast<long>(pageBreak));
    // Counted from the top of band 3, which is 28 lines below yTop: two header lines, ten range
    // lines and one line of space, in all yTop + 41 * L.
    EXPECT_EQ(dates[0]->Y1, yTop + 2 * L + In.Ranges * L + L + 2 * (In.Ranges + 4) * L);
    // The final footer under band 5 (the second of its page).
    EXPECT_EQ(dates[1]->Y1, yTop + 2 * L + In.Ranges * L + L + (In.Ranges + 4) * L);
}

TEST_F(CalibrationReport, WarningOnlyForTestedOffsetsAtTheirLimits) {
    struct Case {
        const char* model;
        uint8_t type;
        const char *offset1, *offset2, *gain1, *gain2;
        bool warning;
    };
    // One offset at its limit is not enough, as 32767 with 5 shows. The model name counts beside
    // the type: under type 9, "KX520" stays silent with all four values at their limits, while
    // "KX520 AWG" warns.
    const Case cases[] = {
        {"DL520", 17, "32767", "-32768", "0", "0", true},
        {"DL520", 17, "32767", "5", "0", "0", false},
        {"DL520", 17, "0", "0", "32767", "32767", false}, // family gains are not tested
        {"KX520", 9, "32767", "-32768", "32767", "32767", false},
        {"KX520 AWG", 9, "-32768", "-32768", "0", "0", true},
        {"Other", 0, "0", "0", "32767", "-32768", true}, // other types test the gains
    };
    for (const Case& c : cases) {
        // Values left by the previous case would otherwise remain in the map. All four values go
        // to row 2, range 7, so a single place in the table is enough to raise the warning.
        Values.clear();
        In.ModelName = c.model;
        In.InstrumentType = c.type;
        Values[{2, 7, false, 1}] = c.offset1;
        Values[{2, 7, false, 2}] = c.offset2;
        Values[{2, 7, true, 1}] = c.gain1;
        Values[{2, 7, true, 2}] = c.gain2;
        const auto ops = Layout(2);
        const auto warning = Texts(ops, "Out of tolerance");
        EXPECT_EQ(warning.size(), c.warning ? 1u : 0u) << c.model << " " << c.offset1;
        if (c.warning) {
            EXPECT_TRUE(warning[0]->Bold);
            EXPECT_EQ(&ops.back(), warning[0]) << "the last line";
        }
    }
    EXPECT_TRUE(CalibrationValuesOutOfTolerance({5}, 0, 5));
    // An empty list is within tolerance. Being at a limit is not the whole rule either: 5, 5, 0
    // and 5, 0, 0 hold nothing but limit values, yet only the first is out of tolerance.
    EXPECT_FALSE(CalibrationValuesOutOfTolerance({}, 0, 5));
    EXPECT_TRUE(CalibrationValuesOutOfTolerance({5, 5, 0}, 0, 5));
    EXPECT_FALSE(CalibrationValuesOutOfTolerance({5, 0, 0}, 0, 5));
}

TEST_F(CalibrationReport, CellsAndLabelsSitInTheirColumns) {
    const int L = 3 * M.H / 2, C = 12 * M.X;
    In.SensitivityList = {"0.20 V", "0.40 V"};
    In.SensitivityString = "Range";
    Values[{2, 2, false, 1}] = "-123";
    const auto ops = Layout(2);
    const int yTop = static_cast<int>(std::nearbyint(0.05 * M.PageHeight)) + L;
    const auto cell = Texts(ops, "-123");
    ASSERT_EQ(cell.size(), 1u);
    // Row 2's block starts one block right of row 1's; offset 1 follows two gains.
    const int left = C + 4 * C + 2 * C;
    // The text is centred in its column: half of the width it leaves free goes to its left.
    EXPECT_EQ(cell[0]->X1, left + (C - Canvas.TextWidth("-123")) / 2);
    // Two header lines and the line of range 1 stand above. A line is half a text height taller
    // than its text, so a quarter above centres it vertically.
    EXPECT_EQ(cell[0]->Y1, yTop + 2 * L + L + M.H / 4);
    const auto label = Texts(ops, "0.40 V");
    ASSERT_EQ(label.size(), 1u);
    // Labels are aligned right, ending one X width before the first value column.
    EXPECT_EQ(label[0]->X1 + Canvas.TextWidth("0.40 V"), C - M.X);

    TRecordingCanvas page(3508, 2480);
    // Two rows fit on one page, so drawing must not call the page break callback at all.
    int breaks = 0;
    DrawCalibrationReport(ops, &page, [&breaks] { ++breaks; });
    EXPECT_EQ(breaks, 0);
    // The quotes are part of the searched text, so a longer caption that merely contains -123 does
    // not match.
    EXPECT_NE(std::find_if(page.Lines().begin(), page.Lines().end(),
                           [](const std::string& l) { return l.find("\"-123\"") != l.npos; }),
              page.Lines().end());
}

} // namespace
} // namespace kardeno::test
