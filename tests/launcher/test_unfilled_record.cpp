// The program as its main block makes it, on the simulated instrument at
// LPT1 and over USB (channel 1 a 1 kHz sine, channel 2 a square): a record
// whose leading part holds no sample (the instrument took the trigger before
// it had filled the pre-trigger part) shows no sample there on the screen, on
// the printed page and its preview, in a window image, in a reference copied
// from it and in XY mode, and the values window reads "---" over a span of
// it; an average takes each position only from the records that measured
// it; a start-up settings file saved on hold starts measuring.
#include "components/graph.h"
#include "components/vscursor.h"
#include "core/appset.h"
#include "core/global.h"
#include "core/settings.h"
#include "dialogs/compdisp.h"
#include "instruments/files/hardcopy.h"
#include "instruments/files/printpreview.h"
#include "instruments/scope/scooplayout.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/valueswin.h"
#include "launcher/main.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/extctrls.h"
#include "platform/graphics.h"
#include "platform/grids.h"
#include "platform/recordingcanvas.h"
#include "platform/sysutils.h"
#include "platform/usbdevice.h"
#include "support_launcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace kardeno::test {
namespace {

class UnfilledRecord : public SimProgramFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        SimProgramFixture::SetUp();
        UsbAccess().ForgetSettings();
        if (Usb())
            WriteIni(
                "[Common]\nInterface=USB\n[Hardware]\nSimulator=On\nSimulatorConnection=USB\n");
    }
    void TearDown() override {
        SimProgramFixture::TearDown();
        UsbAccess().ForgetSettings();
    }
    bool Usb() const { return std::string(GetParam()) == "USB"; }
    void Click(std::initializer_list<int> path) {
        TMenuItem* item = MenuItemAt(Scope->MainMenu->Items(), path);
        ASSERT_NE(item, nullptr);
        item->Click();
        Application.ProcessMessages();
    }
    // What the values window shows for an item.
    std::string Shown(int item) {
        TVoltmeterValuesWindow* w = Scope->ValuesWindow;
        const int row = w->Rows.Row[static_cast<size_t>(item)];
        if (row <= 0) return "(no row)";
        return w->StringGrid->Cells(1, row);
    }
    // The page columns x (1-based, of the graticule) where the trace of a
    // kind shows on the page drawn last: its first and its last column.
    std::pair<int32_t, int32_t> PageColumns(int kind) {
        ComputeTraceColumns(kind);
        const std::vector<int32_t>& c = HardCopyColumns();
        int32_t first = 0, last = 0;
        for (int32_t x = 1; x <= HardCopyLayout.GraticuleWidth - 1; ++x)
            if (c[2 * static_cast<size_t>(x) - 1] != NoTraceColumn) {
                if (first == 0) first = x;
                last = x;
            }
        return {first, last};
    }
    // The leftmost pixel column inside the graticule that shows colour.
    template <class Pixel> int32_t FirstColumnOf(TColor colour, Pixel pixel) {
        const THardCopyLayout& l = HardCopyLayout;
        for (int32_t x = l.GraticuleLeft + 1; x < l.GraticuleLeft + l.GraticuleWidth; ++x)
            for (int32_t y = l.GraticuleTop + 1; y < l.GraticuleTop + l.GraticuleHeight; ++y)
                if (pixel(x, y) == colour) return x - l.GraticuleLeft;
        return -1;
    }
};

// Measure > Ch1 and Ch2, Auto setup, 100 kHz and 50 % pre-trigger, then a
// held record whose first Unfilled positions hold no sample, as the
// instrument leaves a record it triggered before the pre-trigger part was
// filled.
TEST_P(UnfilledRecord, NoSampleIsShownPrintedCopiedPlottedOrMeasured) {
    StartProgram();
    // The instrument's own early trigger: records whose first positions
    // hold no sample.
    Main->Hardware->rShortestHeldPreTriggerMs = 1e9;
    ASSERT_EQ(Main->Hardware->sInterface, GetParam());
    Press(Main->ScopeButton, true);
    ASSERT_TRUE(Scope->Visible());
    TSettings& live = *Main->Setting;
    Click({smMeasure, 4});
    ASSERT_EQ(live.mMeasureMode(), mCh12);
    Scope->AutoSetupButton->Click();
    Measure(3000);
    live.SetrSampleFrequency(100000);
    live.SetptPreTrigKind(ptPercentage);
    live.SetrPreTrigValue(50);
    live.SetctScopeCursorType(ctLargeCursors);
    live.SetrHorGain(1); // the whole record in view
    live.SetlHorOffset(0);
    Application.ProcessMessages();
    Measure(1000);
    Scope->HoldRunButton->Click();
    Application.ProcessMessages();
    ASSERT_EQ(live.amAcquisitionMode(), amHold);
    TKX520& hw = *Main->Hardware;
    const int32_t L = Main->MeasurementSetting->lRecordLength();
    ASSERT_GE(L, 1000);
    const int32_t unfilled = std::max(hw.lUnfilledSamples, L * 2 / 5);
    for (int ch = 1; ch <= 2; ++ch)
        std::fill_n(hw.ChannelData[ch], unfilled, kNoSample);
    hw.lUnfilledSamples = unfilled;
    Scope->DrawMeasurement();
    Application.ProcessMessages();
    TGraphDisplay* graph = Scope->Display->GraphDisplay;
    const int screenFirst = static_cast<int>(unfilled * (graph->Width() - 2) / L);
    EXPECT_EQ(graph->TraceData[1][1], NoTraceColumn);
    EXPECT_EQ(graph->TraceData[1][2 * (screenFirst - 2) - 1], NoTraceColumn);
    EXPECT_NE(graph->TraceData[1][2 * (screenFirst + 2) - 1], NoTraceColumn);

    // The page, as the print draws it, and the columns it drew from.
    live.CopyViewTo(*Main->MeasurementSetting);
    TApplicationSettings& app = *Main->asApplicationSetting;
    app.SetbColorHardcopy(true);
    app.SetbSymbolsHardcopy(false);
    SetUpHardCopyPage(HardCopyLayout, HardCopyPage, HardCopyScope, 1400, 1000);
    HardCopyPage.LegendOffset = 0;
    TRecordingCanvas page(1400, 1000);
    DrawHardCopy(&page);
    const int32_t gw = HardCopyLayout.GraticuleWidth;
    const int32_t pageFirst = unfilled * (gw - 2) / L;
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        const auto [first, last] = PageColumns(kind);
        EXPECT_GE(first, pageFirst - 1);
        EXPECT_LE(first, pageFirst + 2);
        EXPECT_EQ(last, gw - 2) << "the record's last sample's column";
    }
    // No line of channel 1's colour starts left of its first sample.
    const std::string pen = "pen=" + ColorToString(app.GetclChColor(1)) + "/";
    int leftOfSamples = 0, traced = 0;
    for (const std::string& line : page.Lines()) {
        if (line.rfind("LineTo(", 0) != 0 || line.find(pen) == std::string::npos) continue;
        const int x = std::stoi(line.substr(7));
        if (x <= HardCopyLayout.GraticuleLeft || x >= HardCopyLayout.GraticuleLeft + gw) continue;
        ++traced;
        if (x < HardCopyLayout.GraticuleLeft + pageFirst - 1) ++leftOfSamples;
    }
    EXPECT_GT(traced, gw / 2);
    EXPECT_EQ(leftOfSamples, 0);

    // The print preview, through the hard-copy path the File menu takes.
    PrintHardCopy(HardCopyScope, true);
    Application.ProcessMessages();
    ASSERT_TRUE(PreviewForm->Visible());
    TCanvas* preview = PreviewForm->PaintBox1->Canvas();
    const TColor ch1 = ColorToRGB(app.GetclChColor(1));
    // The printed page, scaled into the sheet's printable area: its first
    // column of channel 1 is the printed page's first one, scaled.
    const THardCopySheet sheet = PrintedHardCopySheet();
    const TRect shown =
        PreviewPageRect(PreviewSheetOf(sheet), sheet, PreviewForm->PaintBox1->Width(),
                        PreviewForm->PaintBox1->Height());
    const double sx = static_cast<double>(shown.Width()) / sheet.Width;
    const double sy = static_cast<double>(shown.Height()) / sheet.Height;
    const THardCopyLayout& printed = HardCopyLayout;
    const int32_t pgl = shown.Left + static_cast<int32_t>(std::lround(printed.GraticuleLeft * sx));
    const int32_t pgt = shown.Top + static_cast<int32_t>(std::lround(printed.GraticuleTop * sy));
    const int32_t pgw = static_cast<int32_t>(std::lround(printed.GraticuleWidth * sx));
    const int32_t pgh = static_cast<int32_t>(std::lround(printed.GraticuleHeight * sy));
    int32_t previewFirst = -1;
    for (int32_t x = 1; x < pgw && previewFirst < 0; ++x)
        for (int32_t y = 1; y < pgh; ++y)
            if (ColorToRGB(preview->Pixels(pgl + x, pgt + y)) == ch1) {
                previewFirst = x;
                break;
            }
    const int32_t previewExpected =
        static_cast<int32_t>(unfilled * (printed.GraticuleWidth - 2) / L * sx);
    EXPECT_GE(previewFirst, previewExpected - 2);
    EXPECT_LE(previewFirst, previewExpected + 3);
    PreviewForm->Hide();

    // The large window image.
    TBitmap image;
    RenderHardCopyToBitmap(HardCopyScope, &image, 3);
    const int32_t imageFirst = FirstColumnOf(
        ch1, [&image](int32_t x, int32_t y) { return ColorToRGB(image.Canvas->Pixels(x, y)); });
    const int32_t imageExpected = unfilled * (HardCopyLayout.GraticuleWidth - 2) / L;
    EXPECT_GE(imageFirst, imageExpected - 2);
    EXPECT_LE(imageFirst, imageExpected + 3);

    // The values window: true RMS over a span that holds no sample reads
    // "---", over a span partly filled it is measured over the samples.
    TVoltmeterValuesWindow* values = Scope->ValuesWindow;
    ASSERT_TRUE(values->Visible());
    values->ItemOf(0)->Click();
    Application.ProcessMessages();
    TVoltSampleCursors* cursors = Scope->Display->Cursors;
    cursors->SetLeftCursorSampleNr(10);
    cursors->SetRightCursorSampleNr(unfilled - 20);
    cursors->SetLeftCursorSampleNr(10);
    Scope->DrawMeasurement();
    EXPECT_EQ(Shown(0), "---");
    cursors->SetRightCursorSampleNr(L - 10);
    Scope->DrawMeasurement();
    const std::string rms = Shown(0);
    EXPECT_NE(rms, "---");
    EXPECT_NE(rms.find_first_of("123456789"), std::string::npos) << rms; // not 0.000
    // The whole-record figure is about that of the sine's measured part.
    cursors->SetLeftCursorSampleNr(unfilled + 10);
    Scope->DrawMeasurement();
    EXPECT_NEAR(std::stod(Shown(0)), std::stod(rms), std::stod(rms) * 0.05);

    // Reference > Copy channels keeps the positions without samples.
    Click({smReference, 0});
    ASSERT_TRUE(live.bSourceActive()[5]);
    EXPECT_TRUE(std::equal(Main->Ref1.begin(), Main->Ref1.begin() + unfilled, hw.ChannelData[1]));
    Scope->DrawMeasurement();
    EXPECT_EQ(graph->TraceData[5][2 * (screenFirst - 2) - 1], NoTraceColumn);
    EXPECT_NE(graph->TraceData[5][2 * (screenFirst + 2) - 1], NoTraceColumn);
    SetUpHardCopyPage(HardCopyLayout, HardCopyPage, HardCopyScope, 1400, 1000);
    TRecordingCanvas refPage(1400, 1000);
    DrawHardCopy(&refPage);
    EXPECT_GE(PageColumns(5).first, pageFirst - 1);

    // XY: no point where channel 1 or 2 holds no sample, no line from the
    // centre.
    Click({smMeasure, 5});
    ASSERT_EQ(live.mMeasureMode(), mXY);
    Scope->DrawMeasurement();
    Application.ProcessMessages();
    const int32_t off = live.lHorOffset();
    // A run of the no-sample code at the record's end counts as unmeasured,
    // also where the sine's last sample happens to stand at mid-scale.
    int32_t last = off + graph->nXYPoints;
    while (last > unfilled &&
           (IsNoSample(hw.ChannelData[1][last]) || IsNoSample(hw.ChannelData[2][last])))
        --last;
    for (int32_t i = 1; i <= graph->nXYPoints; ++i) {
        const bool sample = off + i >= unfilled && off + i <= last;
        ASSERT_EQ(graph->TraceData[1][i] != NoTraceColumn, sample) << i;
    }
    // The XY page: channel 2, a square, never passes the centre row, where
    // a position without samples would land.
    live.CopyViewTo(*Main->MeasurementSetting);
    SetUpHardCopyPage(HardCopyLayout, HardCopyPage, HardCopyScope, 1400, 1000);
    TRecordingCanvas xyPage(1400, 1000);
    DrawHardCopy(&xyPage);
    const int32_t centreRow = HardCopyLayout.GraticuleTop + HardCopyLayout.GraticuleHeight / 2;
    int xyLines = 0, atCentre = 0;
    for (const std::string& line : xyPage.Lines()) {
        if (line.rfind("LineTo(", 0) != 0 || line.find(pen) == std::string::npos) continue;
        ++xyLines;
        const int y = std::stoi(line.substr(line.find(',') + 1));
        if (std::abs(y - centreRow) <= 1) ++atCentre;
    }
    EXPECT_GT(xyLines, 100);
    EXPECT_EQ(atCentre, 0);
}

// Ch1 and Ch2 at 100 kHz and 100 % pre-trigger, where the instrument takes
// the trigger before it has filled the record: a one-shot average of 16
// records equals a single record where any of them measured, and holds no
// sample, and shows none, where none did.
TEST_P(UnfilledRecord, AveragingTakesOnlyMeasuredPositions) {
    StartProgram();
    // The instrument's own early trigger: records whose first positions
    // hold no sample.
    Main->Hardware->rShortestHeldPreTriggerMs = 1e9;
    Press(Main->ScopeButton, true);
    TSettings& live = *Main->Setting;
    Click({smMeasure, 4});
    Scope->AutoSetupButton->Click();
    Measure(3000);
    live.SetrSampleFrequency(100000);
    live.SetptPreTrigKind(ptPercentage);
    live.SetrPreTrigValue(100);
    live.SetrHorGain(1);
    live.SetlHorOffset(0);
    Application.ProcessMessages();
    Measure(500);
    TKX520& hw = *Main->Hardware;
    const int32_t L = live.lRecordLength();
    ASSERT_EQ(live.lPostSamples(), 0);
    // Single records, each with the positions it measured.
    std::vector<std::vector<uint16_t>> single[3];
    std::vector<int32_t> singleUnfilled;
    for (int k = 0; k < 6; ++k) {
        Scope->OneShotButton->Click();
        for (int t = 0; t < 200 && live.amAcquisitionMode() != amHold; ++t)
            Measure(10);
        ASSERT_EQ(live.amAcquisitionMode(), amHold);
        singleUnfilled.push_back(hw.lUnfilledSamples);
        for (int ch = 1; ch <= 2; ++ch)
            single[ch].emplace_back(hw.ChannelData[ch], hw.ChannelData[ch] + L);
    }
    ASSERT_GT(*std::max_element(singleUnfilled.begin(), singleUnfilled.end()), 0)
        << "no record with an unfilled part";

    // Measure > Averaging > 16, one shot.
    Click({smMeasure, 13, 3});
    ASSERT_EQ(AveragingNumbers[live.nAveragingNumber()], 16);
    Scope->OneShotButton->Click();
    for (int t = 0; t < 2000 && live.amAcquisitionMode() != amHold; ++t)
        Measure(10);
    ASSERT_EQ(live.amAcquisitionMode(), amHold);
    Application.ProcessMessages();
    const int32_t unfilled = hw.lUnfilledSamples;
    ASSERT_GT(unfilled, 0);
    ASSERT_LT(unfilled, L - 10);
    for (int ch = 1; ch <= 2; ++ch) {
        SCOPED_TRACE(ch);
        const uint16_t* avg = hw.ChannelData[ch];
        EXPECT_TRUE(std::all_of(avg + 1, avg + unfilled, IsNoSample));
        // Where a single record measured, the average is its signal: no
        // position strays further than the noise and the edges' jitter.
        int32_t stray = 0, compared = 0;
        for (size_t k = 0; k < singleUnfilled.size(); ++k)
            for (int32_t i = std::max(singleUnfilled[k], 1); i < L; ++i, ++compared)
                if (std::abs(int(avg[i]) - int(single[ch][k][size_t(i)])) > 1500) ++stray;
        ASSERT_GT(compared, 100);
        EXPECT_LE(stray, compared / 50) << stray << " of " << compared;
    }
    // The screen draws nothing where no record measured.
    Scope->DrawMeasurement();
    TGraphDisplay* graph = Scope->Display->GraphDisplay;
    const int screenFirst = static_cast<int>(int64_t(unfilled) * (graph->Width() - 2) / L);
    for (int ch = 1; ch <= 2; ++ch) {
        if (screenFirst > 3) {
            EXPECT_EQ(graph->TraceData[ch][1], NoTraceColumn);
            EXPECT_EQ(graph->TraceData[ch][2 * (screenFirst - 2) - 1], NoTraceColumn);
        }
        EXPECT_NE(graph->TraceData[ch][2 * (screenFirst + 2) - 1], NoTraceColumn);
    }
}

// A start-up settings file saved on hold: the oscilloscope starts measuring
// instead of holding the empty buffers as a 0 V record.
TEST_P(UnfilledRecord, StartupSettingsFileSavedOnHoldStartsMeasuring) {
    const std::string file = TempDir + "/held.set";
    {
        TSettings saved;
        saved.SetmMeasureMode(mCh12);
        saved.SetrSampleFrequency(100000);
        saved.SetlRecordLength(1000);
        saved.SetamAcquisitionMode(amHold);
        ASSERT_TRUE(saved.WriteSettingsFile(file));
    }
    WriteIni(std::string("[Common]\nInterface=") + GetParam() + "\nStartup settings file=" + file +
             "\n[Hardware]\nSimulator=On\nSimulatorConnection=" + (Usb() ? "USB" : "LPT") +
             "\n[ScopeWindow]\nStartup=On\n");
    StartProgram();
    // The instrument's own early trigger: records whose first positions
    // hold no sample.
    Main->Hardware->rShortestHeldPreTriggerMs = 1e9;
    ASSERT_TRUE(Scope->Visible());
    TSettings& live = *Main->Setting;
    EXPECT_EQ(live.rSampleFrequency(), 100000) << "the file was read";
    EXPECT_EQ(live.amAcquisitionMode(), amContinuous);
    Measure(1000);
    ASSERT_TRUE(Main->bMeasurementAvailable);
    // The trace is the measured sine: its columns span more than one row.
    TGraphDisplay* graph = Scope->Display->GraphDisplay;
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (int c = 1; c < graph->Width() - 2; ++c) {
        const int32_t a = graph->TraceData[1][2 * c - 1], b = graph->TraceData[1][2 * c];
        if (a == NoTraceColumn) continue;
        lo = std::min({lo, a, b});
        hi = std::max({hi, a, b});
    }
    EXPECT_GT(hi - lo, 20);
}

INSTANTIATE_TEST_SUITE_P(Paths, UnfilledRecord, ::testing::Values("LPT1", "USB"));

} // namespace
} // namespace kardeno::test
