// The spectrum values window: the grid model's switches and channel shapes,
// the value and unit texts, the settings sections written and replayed, and
// the window's border, roll-up and keys offscreen.
#include "components/speedbtn.h"
#include "core/langdef.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/scope/scope_dialog_fixture.h"
#include "instruments/shared/fft.h"
#include "instruments/spectrum/distdlg.h"
#include "instruments/spectrum/spectwnd.h"
#include "platform/extctrls.h"
#include "platform/grids.h"
#include "platform/inifiles.h"
#include "platform/portaccess.h"
#include "platform/stringlist.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kardeno::test {
namespace {

// ------------------------------------------------------------ the grid model

std::vector<std::string> Row(const TSpectrumValuesGrid& g, int r) {
    // The length of the result follows ColCount, so a comparison with Row also checks how many
    // columns are visible, not just their texts.
    std::vector<std::string> cells;
    for (int c = 0; c < g.ColCount(); ++c)
        cells.push_back(g.Cell(c, r));
    return cells;
}

TEST(SpectrumValuesGrid, RowSwitchesKeepTheHeaderAndASpareRow) {
    // A new grid has the header row and the six quantities from sqFreqLeft to sqVoltDifference,
    // which makes seven rows. Distortion is off until it is switched on.
    TSpectrumValuesGrid g;
    EXPECT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.ColCount(), 3);
    // The loop counts through the enumerators, so it relies on these six having consecutive
    // values. Each switch off removes one row: 7 - 6 leaves the header alone.
    for (int q = sqFreqLeft; q <= sqVoltDifference; ++q)
        g.SwitchQuantity(static_cast<TSpectrumQuantity>(q), false);
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_FALSE(g.Layout().bSpareRow);
    // Calculation off leaves one row; a switch off then empties it.
    g.SwitchQuantity(sqDistortion, true);
    EXPECT_EQ(g.RowCount(), 2);
    g.SwitchCalculation(false);
    EXPECT_EQ(g.RowCount(), 1);
    // The row count is 1 both before and after the next switch, so the lost marker text and
    // bSpareRow are what show that the row was emptied and is free to be taken.
    g.SetCell(0, 0, "x");
    g.SwitchQuantity(sqDistortion, false);
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_TRUE(g.Layout().bSpareRow);
    EXPECT_EQ(g.Cell(0, 0), "");
    // The next switch on takes the spare row.
    g.SwitchQuantity(sqFreqLeft, true);
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_FALSE(g.Layout().bSpareRow);
    // The count rises from one to two: the header comes back above the frequency row that was
    // taken while calculation was off. No blank spare row is left behind.
    g.SwitchCalculation(true);
    EXPECT_EQ(g.RowCount(), 2);
}

TEST(SpectrumValuesGrid, CalculationOffShowsTheDisabledTextEverywhere) {
    TSpectrumValuesGrid g;
    // The six quantities are still switched on here, yet the grid falls from seven rows to one.
    // The fill then has to reach each of the three columns of that row.
    g.SwitchCalculation(false);
    ASSERT_EQ(g.RowCount(), 1);
    FillDisabledCells(g, "x Disabled");
    EXPECT_EQ(Row(g, 0), (std::vector<std::string>{"x Disabled", "x Disabled", "x Disabled"}));
}

TEST(SpectrumValuesGrid, NameColumnOffMovesValueAndUnitAndWidthsComeBack) {
    TSpectrumValuesGrid g;
    // Three different widths, so that a width landing on the wrong column shows up at once.
    g.SetColWidth(0, 50);
    g.SetColWidth(1, 60);
    g.SetColWidth(2, 70);
    g.SwitchColumn(scName, false);
    // The tests call this after a column switch and before reading widths. With the name hidden,
    // visible column 0 is the value column and gets 60, and column 1 is the unit column with 70.
    g.RestoreColumnWidths();
    ASSERT_EQ(g.ColCount(), 2);
    // ValueColumn is an index among the visible columns, not a fixed number: it is 0 once the name
    // column is gone.
    EXPECT_EQ(g.Layout().ValueColumn(), 0);
    EXPECT_EQ(g.ColWidth(0), 60);
    EXPECT_EQ(g.ColWidth(1), 70);
    // The name column's width of 50 must survive the time it was hidden, although the two-column
    // grid had no place for it.
    g.SwitchColumn(scName, true);
    g.RestoreColumnWidths();
    ASSERT_EQ(g.ColCount(), 3);
    EXPECT_EQ(g.ColWidth(0), 50);
    EXPECT_EQ(g.ColWidth(1), 60);
    EXPECT_EQ(g.ColWidth(2), 70);
    // The last column off empties the single column instead of removing it.
    g.SwitchColumn(scName, false);
    g.SwitchColumn(scValue, false);
    // Only the unit column is left by now, so it sits at index 0. The marker in row 3 shows
    // whether the last switch off clears the cells.
    g.SetCell(0, 3, "u");
    g.SwitchColumn(scUnit, false);
    EXPECT_EQ(g.ColCount(), 1);
    EXPECT_EQ(g.Cell(0, 3), "");
    // The column switched on again takes over the emptied one, so the count stays at 1 and does
    // not grow to 2.
    g.SwitchColumn(scUnit, true);
    EXPECT_EQ(g.ColCount(), 1);
}

TEST(SpectrumValuesGrid, EachChannelKeepsItsShape) {
    TSpectrumValuesGrid g;
    // Channel 1 loses one row and gains another, so it still has 7 rows, the same as an untouched
    // grid. That is why bDistortion is checked as well after the return to channel 1.
    g.SwitchQuantity(sqFreqLeft, false);
    g.SwitchQuantity(sqDistortion, true);
    g.SwitchColumn(scUnit, false);
    g.SetColWidth(0, 44);
    g.ShowChannel(2);
    // Channel 2 has not been touched yet and shows the starting shape: 7 rows, 3 columns and a
    // first column 120 wide, not the 44 set for channel 1.
    EXPECT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.ColCount(), 3);
    EXPECT_EQ(g.ColWidth(0), 120);
    g.SwitchCalculation(false);
    // Channel 1 has only two columns at this point, so a width for column 2 can come back only
    // from what was kept for channel 2.
    g.SetColWidth(2, 99);
    g.ShowChannel(1);
    EXPECT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.ColCount(), 2);
    EXPECT_EQ(g.ColWidth(0), 44);
    EXPECT_TRUE(g.Layout().bDistortion);
    g.ShowChannel(2);
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.ColCount(), 3);
    EXPECT_EQ(g.ColWidth(2), 99);
}

// ------------------------------------------------------------ values

TEST(SpectrumValues, ScaleWithPrefixPicksTheRange) {
    struct Case {
        Extended x;
        const char* unit;
        Extended scaled;
    };
    // The range goes by magnitude: -12000 becomes -12 with kHz, just as 12000 becomes 12. Zero
    // keeps the bare unit, and so does 500, which lies below the step to kilo.
    const Case cases[] = {{0, "Hz", 0},         {5e-7L, "nHz", 500}, {5e-4L, "\xC2\xB5Hz", 500},
                          {0.5, "mHz", 500},    {500, "Hz", 500},    {12000, "kHz", 12},
                          {-12000, "kHz", -12}, {2.5e6L, "MHz", 2.5}};
    for (const Case& c : cases) {
        // ScaleWithPrefix changes both arguments in place, so each case starts from a fresh unit
        // and a copy of its value. A reused unit would still carry the prefix of the case before.
        std::string unit = "Hz";
        Extended x = c.x;
        ScaleWithPrefix(unit, x);
        EXPECT_EQ(unit, c.unit) << static_cast<double>(c.x);
        EXPECT_NEAR(static_cast<double>(x), static_cast<double>(c.scaled), 1e-9);
    }
}

// Fixture for the cell texts without a window: a grid model, the texts to put into it and the
// input values, which each test changes before it fills the grid again.
class SpectrumValuesCells : public ::testing::Test {
protected:
    void SetUp() override {
        // Each name carries its quantity's number, so the first cell of a row tells which quantity
        // landed there: "q3" is the quantity with the value 3.
        for (int q = 0; q < kSpectrumQuantities; ++q)
            Texts.Names[static_cast<size_t>(q)] = "q" + std::to_string(q);
        Texts.FrequencyUnit = "Hz";
        Texts.VoltageUnit = "dBV";
        Texts.NotComputable = "t28816";
        Texts.DistortionUnit = "dB";
        In.Bins = 256;
        In.MaxFrequency = 24000;
    }
    TSpectrumValuesGrid Grid;
    TSpectrumValuesTexts Texts;
    TSpectrumValuesInput In;
};

TEST_F(SpectrumValuesCells, FrequencyRowsOnBothAxes) {
    // With 256 bins up to 24 kHz, bin 64 is 64 * 93.75 = 6000 Hz and bin 192 is 18000 Hz. The
    // third row shows their distance, 12 kHz, as a positive number.
    In.LeftBin = 64;
    In.RightBin = 192;
    FillSpectrumValueCells(Grid, In, Texts);
    // Lines 93.75 Hz apart: tens of hertz.
    EXPECT_EQ(Row(Grid, 1), (std::vector<std::string>{"q0", "6.00", "kHz"}));
    EXPECT_EQ(Row(Grid, 2), (std::vector<std::string>{"q1", "18.00", "kHz"}));
    EXPECT_EQ(Row(Grid, 3), (std::vector<std::string>{"q2", "12.00", "kHz"}));
    // No settings change yet: every frequency is 0, without a prefix.
    In.MaxFrequency = 0;
    FillSpectrumValueCells(Grid, In, Texts);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(Grid.Cell(1, r), "0");
        EXPECT_EQ(Grid.Cell(2, r), "Hz");
    }
    // Halfway along the logarithmic axis lies the geometric mean of the first line and the top:
    // sqrt(93.75 * 24000) = 1500 Hz. On a linear axis the same bin would read 12 kHz.
    EXPECT_NEAR(static_cast<double>(SpectrumBinFrequency(atLogarithmic, 128, 256, 24000)), 1500,
                1e-9);
    // The maximum was set to 0 above and has to be restored, or the logarithmic row would read 0
    // as well.
    In.MaxFrequency = 24000;
    In.Axis = atLogarithmic;
    In.LeftBin = 128;
    FillSpectrumValueCells(Grid, In, Texts);
    EXPECT_EQ(Row(Grid, 1), (std::vector<std::string>{"q0", "1.50", "kHz"}));
}

// A frequency shows the digits its lines resolve, the same in the values
// window and the distortion dialog: 1024 lines up to 25 kHz (24.4 Hz apart)
// read 977 Hz, 1.00 kHz and 1.03 kHz around 1 kHz, never two lines alike;
// band centres three digits.
TEST_F(SpectrumValuesCells, FrequenciesShowTheDigitsTheirLinesResolve) {
    In.Bins = 1024;
    In.MaxFrequency = 25000;
    std::vector<std::string> shown;
    // The bins are chosen around the change of prefix: bin 40 is 976.6 Hz, bin 41 is 1001.0 Hz and
    // bin 42 is 1025.4 Hz. They become shown[2] to shown[4], since the loop starts at 38.
    for (int32_t b = 38; b <= 44; ++b) {
        In.LeftBin = b;
        FillSpectrumValueCells(Grid, In, Texts);
        shown.push_back(Grid.Cell(1, 1) + " " + Grid.Cell(2, 1));
        // The dialog's function takes the frequency and the line spacing, here 25000 / 1024, and
        // must give the same text as the grid's value and unit cells joined by a space.
        EXPECT_EQ(
            ThdFrequencyText(static_cast<double>(SpectrumBinFrequency(atLinear, b, 1024, 25000)),
                             25000.0 / 1024),
            shown.back());
    }
    EXPECT_EQ(shown[2], "977 Hz");
    EXPECT_EQ(shown[3], "1.00 kHz");
    EXPECT_EQ(shown[4], "1.03 kHz");
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_NE(shown[i], shown[i - 1]);
    // On this axis the cursor's bin is the number of a band. Only the digits are counted, so the
    // check holds wherever the decimal point falls.
    In.Axis = atThirdOctaves;
    In.LeftBin = 20;
    FillSpectrumValueCells(Grid, In, Texts);
    const std::string centre = Grid.Cell(1, 1); // "1.00", "31.5", "250"
    EXPECT_EQ(
        std::count_if(centre.begin(), centre.end(), [](char c) { return c >= '0' && c <= '9'; }), 3)
        << centre;
}

TEST_F(SpectrumValuesCells, VoltageRowsAndTheDecibelScale) {
    In.Logarithmic = true;
    // A factor of 1 adds 20 * log10(1) = 0 dB, so the levels appear unchanged, with the three
    // decimals set below.
    In.UnitsGain = 1;
    In.Decimals = 3;
    In.LeftValue = -6;
    In.RightValue = -3;
    FillSpectrumValueCells(Grid, In, Texts);
    EXPECT_EQ(Row(Grid, 4), (std::vector<std::string>{"q3", "-6.000", "dBV"}));
    EXPECT_EQ(Row(Grid, 5), (std::vector<std::string>{"q4", "-3.000", "dBV"}));
    // A difference of two levels is a ratio, in dB.
    EXPECT_EQ(Row(Grid, 6), (std::vector<std::string>{"q5", "-3.000", "dB"}));
    // Linear: scaled by the units factor, left minus right.
    const auto v = SpectrumVoltageValues(false, 2, 1.5, 0.5);
    // 2 * 1.5 = 3 for the left cursor. The difference is scaled by the same factor: 2 * (1.5 -
    // 0.5) = 2.
    EXPECT_DOUBLE_EQ(static_cast<double>(v[0]), 3.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(v[2]), 2.0);
    // A units factor of 10 lifts the levels by 20 dB.
    const auto d = SpectrumVoltageValues(true, 10, -6, -3);
    // The left level becomes -6 + 20 = 14. The gain is added to both levels and cancels in their
    // difference, which stays at -3.
    EXPECT_NEAR(static_cast<double>(d[0]), 14, 1e-9);
    EXPECT_NEAR(static_cast<double>(d[2]), -3, 1e-9);
    // Auto-tracking: S 2 V, full-scale entry.
    EXPECT_DOUBLE_EQ(static_cast<double>(SpectrumCursorLevel(false, 2, 65535)),
                     2.0 * 2 * 65535 / 131071);
}

TEST_F(SpectrumValuesCells, DistortionRowAndItsMissingValue) {
    // Distortion is off at the start. Switched on, it is the seventh quantity and takes row 7,
    // below the two groups of three.
    Grid.SwitchQuantity(sqDistortion, true);
    int asked = 0;
    // The reading is fetched through a callback while the grid is filled. An empty result puts the
    // NotComputable text into the value cell and leaves the unit as it is.
    In.Distortion = [&]() -> std::optional<double> {
        ++asked;
        return std::nullopt;
    };
    FillSpectrumValueCells(Grid, In, Texts);
    EXPECT_EQ(Row(Grid, 7), (std::vector<std::string>{"q6", "t28816", "dB"}));
    // Too few lines for the signal's harmonics: the unit cell says so, or
    // without the unit column the value cell.
    Texts.MoreLinesNeeded = "t42791";
    // The second argument reports that there are too few lines. It changes which text stands
    // beside the missing value, not the fact that the value is missing.
    In.Distortion = [&]() { return TDistortionReading(std::nullopt, true); };
    FillSpectrumValueCells(Grid, In, Texts);
    EXPECT_EQ(Row(Grid, 7), (std::vector<std::string>{"q6", "t28816", "t42791"}));
    // Without the unit column there is no cell for the hint, so both texts share the value cell,
    // separated by a space.
    Grid.SwitchColumn(scUnit, false);
    FillSpectrumValueCells(Grid, In, Texts);
    EXPECT_EQ(Row(Grid, 7), (std::vector<std::string>{"q6", "t28816 t42791"}));
    Grid.SwitchColumn(scUnit, true);
    In.Distortion = [&]() -> std::optional<double> { return -40.5; };
    FillSpectrumValueCells(Grid, In, Texts);
    EXPECT_EQ(Grid.Cell(1, 7), "-40.500");
    // Without the value column nothing is computed.
    Grid.SwitchColumn(scValue, false);
    // The counter already holds the calls from the first callback, so it is set back before the
    // fill that must not ask at all.
    asked = 0;
    In.Distortion = [&]() -> std::optional<double> {
        ++asked;
        return 1.0;
    };
    FillSpectrumValueCells(Grid, In, Texts);
    EXPECT_EQ(asked, 0);
    // Name and unit are still filled in, so a hidden value column skips only the computation and
    // not the whole row.
    EXPECT_EQ(Row(Grid, 7), (std::vector<std::string>{"q6", "dB"}));
}

// ------------------------------------------------------------ the window

class SpectrumValuesWindowTest : public ScopeDialogFixture {
protected:
    void SetUp() override {
        ScopeDialogFixture::SetUp();
        // The port backend is replaced before the driver is constructed, so port access by the
        // driver goes to the replacement from its first moment on.
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        Driver = std::make_unique<TKX520>();
        // The number of channels limits SetChannel: with two of them, channel 3 is refused.
        Driver->nChannels = 2;
        W = new TSpectrumValuesWindow(nullptr);
        // The window gets plain pointers to Live and to the driver, both owned by the fixture.
        // They have to outlive the window, which TearDown ensures by deleting the window first.
        W->Sources = {&Live, nullptr, Driver.get(), nullptr};
        W->FormResize(W);
        // The handler reads nActiveChannel when it is called, so the log also shows that the new
        // channel is already set by the time the event fires.
        W->OnChannelChange = [this](TObject*) {
            Log.push_back("ChannelChange " + std::to_string(W->nActiveChannel));
        };
        W->OnAutoTrackingChange = [this](TObject*) { Log.push_back("AutoTracking"); };
        // The file name contains the test's name, so tests of this fixture do not write over each
        // other's files.
        File = ::testing::TempDir() + "spectwnd_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".set";
        // Saving keeps the foreign sections it finds in a file, so one left by an earlier run
        // would leak into this test.
        std::remove(File.c_str());
    }
    void TearDown() override {
        // The window goes before the driver because its Sources still point there.
        delete W;
        std::remove(File.c_str());
        Driver.reset();
        ScopeDialogFixture::TearDown();
    }
    std::string Read() {
        // Binary mode keeps the line ends as they are in the file, so that the tests can compare
        // \r\n byte for byte.
        std::ifstream in(File, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the window reads it. Any earlier content is replaced.
    void Write(const std::string& text) { std::ofstream(File, std::ios::binary) << text; }
    // Returns the section's lines as "key=value" in file order, and an empty list if the section
    // does not exist.
    std::vector<std::string> Section(const std::string& name) {
        TMemIniFile ini(File);
        TStringList lines;
        ini.ReadSectionValues(name, &lines);
        std::vector<std::string> out;
        for (int i = 0; i < lines.Count(); ++i)
            out.push_back(lines[i]);
        return out;
    }
    // Reads the visible StringGrid and not the model W->Grid, so these checks also cover the
    // copying from model to window.
    std::vector<std::string> GridRow(int r) {
        std::vector<std::string> cells;
        for (int c = 0; c < W->StringGrid->ColCount(); ++c)
            cells.push_back(W->StringGrid->Cells(c, r));
        return cells;
    }

    TSettings Live;
    std::unique_ptr<TKX520> Driver;
    TSpectrumValuesWindow* W = nullptr;
    std::vector<std::string> Log;
    std::string File;
};

TEST_F(SpectrumValuesWindowTest, StartsWithSevenRowsAndMirrorsTheModel) {
    EXPECT_EQ(W->StringGrid->RowCount(), 7);
    EXPECT_EQ(W->StringGrid->ColCount(), 3);
    // Calculation off before any language: one row of the built-in text.
    W->CalculateValueMenuItemClick(W->CalculateValueMenuItem);
    EXPECT_EQ(W->StringGrid->RowCount(), 1);
    EXPECT_EQ(GridRow(0), (std::vector<std::string>{"x Disabled", "x Disabled", "x Disabled"}));
    W->CalculateValueMenuItemClick(W->CalculateValueMenuItem);
    EXPECT_EQ(W->StringGrid->RowCount(), 7);
    // The cursors crossed: the whole spectrum.
    W->lLeftCursorBin = 100;
    // Two cursors on the same bin already count as crossed. Filling the grid then writes the full
    // range back into the cursor fields themselves.
    W->lRightCursorBin = 100;
    W->FillValuesGrid();
    EXPECT_EQ(W->lLeftCursorBin, 0);
    EXPECT_EQ(W->lRightCursorBin, SpectrumBins - 1);
}

TEST_F(SpectrumValuesWindowTest, ChannelsRestoreTheirGridsAndWidths) {
    W->DistortionMenuItemClick(W->DistortionMenuItem);
    // Set while channel 1 is active. Channel 2 must not take it over, and the return to channel 1
    // must bring it back.
    W->StringGrid->SetColWidths(0, 77);
    W->ShowMeasurementUnitMenuItemClick(W->ShowMeasurementUnitMenuItem);
    W->SetChannel(2);
    EXPECT_EQ(W->nActiveChannel, 2);
    EXPECT_EQ(W->StringGrid->RowCount(), 7);
    EXPECT_EQ(W->StringGrid->ColCount(), 3);
    // The sender tells which frequency row is toggled. Channel 2 falls from 7 rows to 6, while
    // channel 1 keeps its 8.
    W->FrequencyMenuItemClick(W->FrequencyLeftCursorMenuItem);
    W->SetChannel(1);
    EXPECT_EQ(W->StringGrid->RowCount(), 8);
    EXPECT_EQ(W->StringGrid->ColCount(), 2);
    EXPECT_EQ(W->StringGrid->ColWidths(0), 77);
    W->SetChannel(2);
    EXPECT_EQ(W->StringGrid->RowCount(), 6);
    // Each accepted switch fires the channel event first and the auto-tracking event second, even
    // though nobody touched the tracking: three switches make six entries.
    EXPECT_EQ(Log, (std::vector<std::string>{"ChannelChange 2", "AutoTracking", "ChannelChange 1",
                                             "AutoTracking", "ChannelChange 2", "AutoTracking"}));
    // Channel 0 and channels beyond the instrument's are ignored.
    W->SetChannel(0);
    W->SetChannel(3);
    EXPECT_EQ(W->nActiveChannel, 2);
}

TEST_F(SpectrumValuesWindowTest, DigitKeySelectsADisabledChannel) {
    // The value 0x2 has only bit 1 set and disables channel 2, so the mask counts channels from
    // bit 0. The key still selects the channel, although its button cannot be clicked.
    W->SetDisabledChannels(0x2);
    EXPECT_FALSE(W->MeasureChButtons[2]->Enabled());
    char key = '2';
    W->FormKeyPress(W, key);
    EXPECT_EQ(W->nActiveChannel, 2);
    EXPECT_TRUE(W->MeasureChButtons[2]->Down());
}

TEST_F(SpectrumValuesWindowTest, BorderDragStopsAtTheMinimumAndTheWorkArea) {
    const int panel = W->BorderPanel->Width();
    // The move without a pressed button comes first: two pixels inside the right edge it turns the
    // cursor into crSizeWE, which shows that the edge was recognised before the drag begins.
    W->BorderPanelMouseMove(W->BorderPanel, {}, panel - 2, 5);
    ASSERT_EQ(W->BorderPanel->Cursor(), crSizeWE);
    W->BorderPanelMouseDown(W->BorderPanel, mbLeft, {}, panel - 2, 5);
    W->BorderPanelMouseMove(W->BorderPanel, {}, -5000, 5);
    // The narrowest width keeps the configuration button visible and adds three times the distance
    // between the size and close panels.
    const int minimum = W->ConfigBtn->Left() + W->ConfigBtn->Width() +
                        3 * (W->ClosePanel->Left() - W->SizePanel->Left());
    EXPECT_EQ(W->Width(), minimum);
    // There was no mouse-up in between, so this move continues the same drag, from the lower limit
    // straight to the upper one.
    W->BorderPanelMouseMove(W->BorderPanel, {}, 100000, 5);
    EXPECT_EQ(W->Width(), GetSystemMetrics(SM_CXFULLSCREEN));
    W->BorderPanelMouseUp(W->BorderPanel, mbLeft, {}, 0, 0);
}

TEST_F(SpectrumValuesWindowTest, RollUpLeavesTheCaptionBar) {
    W->SizePanelClick(W->SizePanel);
    EXPECT_FALSE(W->bFullWindow);
    // Rolled up, the client area ends three pixels below the caption. The second click must make
    // it reach below the grid again.
    EXPECT_EQ(W->ClientHeight(), W->CaptionPaintBox->Top() + W->CaptionPaintBox->Height() + 3);
    W->SizePanelClick(W->SizePanel);
    EXPECT_GT(W->ClientHeight(), W->StringGrid->Top() + W->StringGrid->Height());
}

// ------------------------------------------------------------ sections

TEST_F(SpectrumValuesWindowTest, StartStateWritesBothSectionsAndKeepsOthers) {
    // With a single channel only one channel section is written, which the last check of this test
    // relies on.
    Driver->nChannels = 1;
    // Trailing blanks, a comment and \r\n line ends would be lost if the file were parsed and
    // written anew. The comparison below wants this part back byte for byte, ahead of the new
    // sections.
    const std::string other = "[Other]\r\nKey=keep me  \r\n; comment\r\n";
    Write(other);
    ASSERT_EQ(W->SaveValuesWindowSettings(File), 0);
    EXPECT_EQ(Read().substr(0, other.size()), other);
    EXPECT_EQ(Section("Spectrum values Common"),
              (std::vector<std::string>{"Active channel=1", "Full window=1"}));
    EXPECT_EQ(Section("Spectrum values Channel 1"),
              (std::vector<std::string>{
                  "Frequency left=1", "Frequency right=1", "Frequency difference=1",
                  "Voltage left=1", "Voltage right=1", "Voltage difference=1", "Distortion=0",
                  "Show measurement name=1", "Show measurement=1", "Show measurement unit=1",
                  "Calculate values=1", "Auto tracking cursors=0", "Background color=16777215",
                  "Font name=Arial", "Font color=-16777208",
                  "Font style=", "Font size=" + std::to_string(ScaledFontSizes[9])}));
    EXPECT_TRUE(Section("Spectrum values Channel 2").empty());
}

TEST_F(SpectrumValuesWindowTest, RoundTripOfTwoChannels) {
    // The two channels get opposite changes: channel 1 gains a row and tracking, channel 2 loses
    // its name column and calculation. A mix-up of their sections would show in either one.
    W->DistortionMenuItemClick(W->DistortionMenuItem);
    W->AutoTrackingCursorMenuItemClick(W->AutoTrackingCursorMenuItem);
    W->SetChannel(2);
    W->ShowMeasurementNameMenuItemClick(W->ShowMeasurementNameMenuItem);
    W->CalculateValueMenuItemClick(W->CalculateValueMenuItem);
    W->SizePanelClick(W->SizePanel);
    ASSERT_EQ(W->SaveValuesWindowSettings(File), 0);

    // The second window has no owner and is deleted at the end. The checks on it are EXPECT and
    // not ASSERT, because an ASSERT that fails would leave the test before the delete.
    auto* R = new TSpectrumValuesWindow(nullptr);
    R->Sources = W->Sources;
    EXPECT_EQ(R->LoadValuesWindowSettings(File), 0);
    EXPECT_EQ(R->nActiveChannel, 2);
    EXPECT_FALSE(R->bFullWindow);
    EXPECT_FALSE(R->Grid.Layout().bCalculateValues);
    EXPECT_FALSE(R->Grid.Layout().bShowName);
    EXPECT_EQ(R->StringGrid->RowCount(), 1);
    EXPECT_EQ(R->StringGrid->ColCount(), 2);
    R->SetChannel(1);
    // bAutoTracking holds the state of the active channel, so it can be checked for channel 1 only
    // after the switch.
    EXPECT_TRUE(R->bAutoTracking);
    EXPECT_EQ(R->StringGrid->RowCount(), 8);
    EXPECT_EQ(R->StringGrid->ColCount(), 3);
    EXPECT_TRUE(R->Grid.Layout().bDistortion);
    // The check marks are read only after the popup handler has run, since it brings them in line
    // with the active channel.
    R->DisplayPopupMenuPopup(R->DisplayPopupMenu);
    EXPECT_TRUE(R->DistortionMenuItem->Checked());
    EXPECT_TRUE(R->AutoTrackingCursorMenuItem->Checked());
    delete R;
}

TEST_F(SpectrumValuesWindowTest, ReadingMalformedOrForeignSections) {
    // No sections: no rows, no columns, calculation on.
    Write("[Other]\r\nA=1\r\n");
    // Missing sections are no error, the result is still 0. The counts of 1 below are the header
    // row and the one column that the grid never gives up.
    EXPECT_EQ(W->LoadValuesWindowSettings(File), 0);
    EXPECT_EQ(W->StringGrid->RowCount(), 1);
    EXPECT_EQ(W->StringGrid->ColCount(), 1);
    EXPECT_TRUE(W->Grid.Layout().bCalculateValues);
    EXPECT_EQ(W->nActiveChannel, 1);

    // Style words in any case; an unknown font is Arial.
    Write("[Spectrum values Channel 1]\r\nFont style= bold italic\r\nFont name=No Such Font\r\n"
          "Voltage left=1\r\nShow measurement=1\r\n");
    EXPECT_EQ(W->LoadValuesWindowSettings(File), 0);
    // Layouts is indexed by channel number, so entry 1 belongs to channel 1.
    TFont* font = W->Grid.Layouts[1].Font;
    EXPECT_TRUE(font->Style().Contains(fsBold));
    EXPECT_TRUE(font->Style().Contains(fsItalic));
    EXPECT_FALSE(font->Style().Contains(fsUnderline));
    EXPECT_EQ(font->Name(), "Arial");
    EXPECT_EQ(W->Grid.Layouts[1].ShownQuantities(), 1);

    // Another language's prefix: its sections are not this window's.
    W->sSectionPrefix = "SpectrumValues";
    Write("[Spectrum values Channel 1]\r\nVoltage left=1\r\n");
    EXPECT_EQ(W->LoadValuesWindowSettings(File), 0);
    // The load before this one left one quantity shown. Zero here means that loading resets the
    // layout even when it finds no section of its own.
    EXPECT_EQ(W->Grid.Layouts[1].ShownQuantities(), 0);
}

TEST_F(SpectrumValuesWindowTest, PrefixFromTheTextsIsSanitised) {
    // A closing bracket or a line break inside the prefix would end the section header early, so
    // these characters are dropped and "ab" remains.
    W->sSectionPrefix = "a]b\r\n";
    EXPECT_EQ(W->SectionPrefix(), "ab");
    ASSERT_EQ(W->SaveValuesWindowSettings(File), 0);
    // Prefix and section name are joined without a separator: "ab" and "Common" give "abCommon".
    // The default prefix therefore ends in a blank of its own.
    EXPECT_EQ(Section("abCommon").size(), 2u);
    // A prefix that would make another writer's section gets the fallback.
    EXPECT_EQ(SpectrumValuesSectionPrefix(""), "Spectrum values ");
    // "Scope values" joined with "Common" gives exactly the name already taken, so the prefix is
    // refused although it is valid in itself.
    const std::vector<std::string> taken{"Scope valuesCommon"};
    EXPECT_EQ(SpectrumValuesSectionPrefix("Scope values", taken), "Spectrum values ");
}

TEST_F(SpectrumValuesWindowTest, AFileThatCannotBeWrittenReturnsOne) {
    // Below a plain file no file can be made, whoever runs the test.
    Write("[Other]\r\nA=1\r\n");
    // The path uses the plain file as if it were a directory, which fails even for a user with
    // full rights.
    const std::string below = File + "/values.set";
    EXPECT_EQ(W->SaveValuesWindowSettings(below), 1);
    EXPECT_EQ(W->FailedSection, "Spectrum values Common");
    // The failure is reported under the last key of the first section, and the file already there
    // keeps its content.
    EXPECT_EQ(W->FailedKey, "Full window");
    EXPECT_EQ(Read(), "[Other]\r\nA=1\r\n");
    // A later save that succeeds clears the failure, so FailedSection describes the latest
    // attempt.
    ASSERT_EQ(W->SaveValuesWindowSettings(File), 0);
    EXPECT_TRUE(W->FailedSection.empty());
}

// The fuzz target's seeds, written by the window itself when asked
// (KARDENO_SPECTWND_SEEDS=tests/fuzz/corpus/fuzz_spectwndini).
TEST_F(SpectrumValuesWindowTest, WritesTheFuzzSeeds) {
    const char* dir = std::getenv("KARDENO_SPECTWND_SEEDS");
    if (!dir) GTEST_SKIP() << "seeds are written on request";
    File = std::string(dir) + "/defaults.set";
    // An old seed is removed first, because saving would keep its foreign sections and carry them
    // into the new one.
    std::remove(File.c_str());
    ASSERT_EQ(W->SaveValuesWindowSettings(File), 0);
    File = std::string(dir) + "/changed.set";
    std::remove(File.c_str());
    W->DistortionMenuItemClick(W->DistortionMenuItem);
    W->ShowMeasurementNameMenuItemClick(W->ShowMeasurementNameMenuItem);
    W->SetChannel(2);
    W->CalculateValueMenuItemClick(W->CalculateValueMenuItem);
    W->AutoTrackingCursorMenuItemClick(W->AutoTrackingCursorMenuItem);
    // Channel 2 is active here, so the bold italic font goes into its section, while the changes
    // made before the switch belong to channel 1.
    W->Grid.Layout().Font->SetStyle(TFontStyles{fsBold, fsItalic});
    W->SizePanelClick(W->SizePanel);
    ASSERT_EQ(W->SaveValuesWindowSettings(File), 0);
    // TearDown deletes whatever File names. With an empty name changed.set stays, and defaults.set
    // has been out of its reach since File was given the second name.
    File.clear(); // kept
}

} // namespace
} // namespace kardeno::test
