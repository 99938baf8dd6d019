// The program as its main block makes it, on the simulated instrument
// (channel 1 a 1 kHz sine): a record held in the oscilloscope keeps the time
// base it was measured with when File > Read settings opens a settings file
// on another time base, so its frequency and cursor times read as before;
// the next record is measured on the file's time base. An opened record
// held in the oscilloscope and the spectrum analyzer keeps its lines, its
// spectrum and its printed trace when the spectrum's record length changes.
#include "components/horaxis.h"
#include "components/trigpos.h"
#include "components/vscursor.h"
#include "core/settings.h"
#include "dialogs/memodlg.h"
#include "dialogs/numinput.h"
#include "dialogs/strinput.h"
#include "dialogs/textdlg.h"
#include "driver/checkpp.h"
#include "driverdlg/caldlg.h"
#include "instruments/files/autodsk.h"
#include "instruments/files/hardcopy.h"
#include "instruments/files/printdlg.h"
#include "instruments/files/printpreview.h"
#include "instruments/generator/generator.h"
#include "instruments/generator/sweepset.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scooplayout.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/scopeview.h"
#include "instruments/shared/valueswin.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/voltmeter/chanset.h"
#include "instruments/voltmeter/displset.h"
#include "instruments/voltmeter/voltmeter.h"
#include "launcher/launchbackend.h"
#include "launcher/main.h"
#include "launcher/programforms.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/grids.h"
#include "platform/inifiles.h"
#include "platform/portaccess.h"
#include "platform/recordingcanvas.h"
#include "platform/usbdevice.h"
#include "sim/instrument.h"
#include "support_launcher.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

namespace kardeno::test {
namespace {

class HeldRecord : public SimProgramFixture {
protected:
    // The launcher's oscilloscope button.
    void OpenScope() {
        Main->ScopeButton->SetDown(true);
        Main->ScopeButton->OnClick(Main->ScopeButton);
        Application.ProcessMessages();
        ASSERT_TRUE(Scope->Visible());
    }
    // The lines of the oscilloscope's hard copy that hold text, drawn on a
    // recording canvas as the print does after its view copy.
    std::vector<std::string> PageTexts() {
        Main->Setting->CopyViewTo(*Main->MeasurementSetting);
        return HardCopyPageTexts(HardCopyScope);
    }
    // The columns inside the graticule where the page draws channel 1's
    // trace, as the print draws it.
    int PageTraceColumns() { return ScopePageTraceColumns(*Main); }
    // Whether the page prints the label followed by the text.
    bool PagePrints(const std::string& label, const std::string& text) {
        for (const std::string& line : PageTexts())
            if (line.find("\"" + label + text + "\"") != std::string::npos) return true;
        return false;
    }
    // Exit by the launcher's button, the forms freed as at the end of the
    // run, and the program started again on the program ini file left.
    void ExitAndStartAgain() {
        ASSERT_NO_FATAL_FAILURE(ExitAndFree());
        StartProgram();
    }
    // Exit by the launcher's button and the forms freed as at the end of the
    // run.
    void ExitAndFree() {
        Main->ExitButton->Click();
        ASSERT_TRUE(Application.Terminated());
        Application.ResetForTesting();
        Main = nullptr;
        Scope = nullptr;
        VoltMeter = nullptr;
        Spectrum = nullptr;
        FunctionGenerator = nullptr;
        Trans = nullptr;
        TextInfoDlg = nullptr;
        PreviewForm = nullptr;
        HardcopyDlg = nullptr;
        AutoDiskDlg = nullptr;
        StringInputDlg = nullptr;
        NumberInputDlg = nullptr;
        MemoColorDlg = nullptr;
        MemoTextDlg = nullptr;
        ChannelSettingsDialog = nullptr;
        DisplaySettingsDialog = nullptr;
        CalibrationDialog = nullptr;
        SweepSetDlg = nullptr;
    }
    std::string RateText(Extended rate) {
        return SampleFrequencyReadout(rate, Main->Texts->AppTextAt(6982));
    }
    // A frequency as the values window shows it ("999.888 Hz", "1.000 kHz").
    static double HertzOf(const std::string& text) {
        const double v = std::stod(text);
        return text.find(" kHz") != std::string::npos ? v * 1000 : v;
    }
    // The value and unit the values window shows for an item.
    std::string Shown(int item) {
        TVoltmeterValuesWindow* w = Scope->ValuesWindow;
        const int row = w->Rows.Row[static_cast<size_t>(item)];
        if (row <= 0) return "(no row)";
        return w->StringGrid->Cells(1, row) + " " + w->StringGrid->Cells(2, row);
    }
};

TEST_F(HeldRecord, SettingsFileOpenedWhileHeldKeepsTheRecordsTimeBase) {
    StartProgram();
    TSettings& live = *Main->Setting;
    OpenScope();
    // The window brings its own acquisition when it opens; then the time
    // base and cursors are set, as the menus do.
    live.SetrSampleFrequency(50000);
    live.SetlRecordLength(1000);
    live.SetSensitivity(1, 0.8);
    live.SetctScopeCursorType(ctLargeCursors);
    Application.ProcessMessages();
    TVoltmeterValuesWindow* values = Scope->ValuesWindow;
    ASSERT_TRUE(values->Visible());
    // Frequency (voltmeter item 8) through the window's own menu item.
    values->ItemOf(8)->Click();
    ASSERT_GT(values->Rows.Row[8], 0);
    Measure(600);
    ASSERT_TRUE(Main->bMeasurementAvailable);
    ASSERT_EQ(Main->MeasurementSetting->rSampleFrequency(), 50000);

    // Hold, by the window's button.
    Scope->HoldRunButton->Click();
    Application.ProcessMessages();
    ASSERT_EQ(live.amAcquisitionMode(), amHold);
    const std::string frequency = Shown(8);
    const std::string cursorTime = Shown(viSampleTimeDifference);
    // The simulator's own sine of 1 kHz, its crossings placed between samples.
    EXPECT_NEAR(HertzOf(frequency), 1000, 0.5) << frequency;
    const Extended axisRate = Scope->Display->HorAxis->SampleFrequency();
    EXPECT_EQ(axisRate, 50000);

    // A settings file saved on hold by File > Save settings, then given
    // twice the sample frequency.
    const std::string file = TempDir + "/fast.set";
    Dialogs.AnswerFile(file);
    MenuItemAt(Scope->MainMenu->Items(), {smFile, 0})->Click();
    Application.ProcessMessages();
    {
        TIniFile ini(file);
        ASSERT_EQ(ini.ReadFloat("Horizontal", "SampleFrequency", 0), 50000);
        ini.WriteFloat("Horizontal", "SampleFrequency", 100000);
    }

    // File > Read settings, answered with that file.
    Dialogs.AnswerFile(file);
    MenuItemAt(Scope->MainMenu->Items(), {smFile, 1})->Click();
    Application.ProcessMessages();
    ASSERT_EQ(live.rSampleFrequency(), 100000) << "the file was read";
    ASSERT_EQ(live.amAcquisitionMode(), amHold);
    Scope->DrawMeasurement();
    EXPECT_EQ(Shown(8), frequency);
    EXPECT_EQ(Shown(viSampleTimeDifference), cursorTime);
    EXPECT_EQ(Scope->Display->HorAxis->SampleFrequency(), axisRate);

    // Running again, the records come on the file's time base; the sine
    // still reads 1 kHz and the axis follows.
    Scope->HoldRunButton->Click();
    Application.ProcessMessages();
    ASSERT_NE(live.amAcquisitionMode(), amHold);
    Measure(600);
    EXPECT_EQ(Main->MeasurementSetting->rSampleFrequency(), 100000);
    EXPECT_EQ(Scope->Display->HorAxis->SampleFrequency(), 100000);
    // Ten periods in the record, between level crossings placed between
    // samples.
    const std::string fast = Shown(8);
    EXPECT_NEAR(HertzOf(fast), 1000, 1) << fast;
}

// The read-out bar and the printed page of a held record name its own sample
// frequency and length, not the ones chosen for the next record.
TEST_F(HeldRecord, HeldRecordShowsItsOwnRateOnTheBarAndThePage) {
    StartProgram();
    TSettings& live = *Main->Setting;
    OpenScope();
    live.SetrSampleFrequency(50000);
    live.SetlRecordLength(1000);
    Measure(600);
    Scope->HoldRunButton->Click();
    Application.ProcessMessages();
    ASSERT_EQ(live.amAcquisitionMode(), amHold);
    const std::string rate = RateText(50000);
    const std::string length = Scope->ReadoutBar->GetText(1);
    EXPECT_EQ(Scope->ReadoutBar->GetText(0), rate);
    const std::string label = Main->Texts->AppTextAt(4749);
    EXPECT_TRUE(PagePrints(label, rate));

    // The time base of the next record, by the Horizontal menu's setters.
    live.SetrSampleFrequency(100000);
    live.SetlRecordLength(2000);
    Application.ProcessMessages();
    EXPECT_EQ(Scope->ReadoutBar->GetText(0), rate);
    EXPECT_EQ(Scope->ReadoutBar->GetText(1), length);
    EXPECT_TRUE(PagePrints(label, rate));
    EXPECT_FALSE(PagePrints(label, RateText(100000)));
    EXPECT_TRUE(PagePrints(Main->Texts->AppTextAt(4810), length));

    // Running again, the bar follows the records.
    Scope->HoldRunButton->Click();
    Application.ProcessMessages();
    Measure(600);
    EXPECT_EQ(Scope->ReadoutBar->GetText(0), RateText(100000));
}

// Measuring at 500 kHz (1000 samples, 2 ms), then 100 Hz chosen: the record
// shown keeps its axis, its trace and its rate on the bar and the page for the
// 10 s its successor takes, while the trigger-position bar already shows the
// rate it is measured at; the new record then brings its own axis.
TEST_F(HeldRecord, ANewSampleFrequencyLeavesTheRecordOnItsAxisUntilTheNextComes) {
    StartProgram();
    TSettings& live = *Main->Setting;
    OpenScope();
    live.SetrSampleFrequency(500000);
    live.SetlRecordLength(1000);
    Measure(600);
    ASSERT_EQ(live.amAcquisitionMode(), amContinuous);
    THorizontalAxis* axis = Scope->Display->HorAxis;
    const std::string last = axis->Labels(10)->Caption();
    const std::string rate = RateText(500000);
    const std::string label = Main->Texts->AppTextAt(4749);
    ASSERT_EQ(Scope->ReadoutBar->GetText(0), rate);
    const TTraceBuffer& trace = Scope->Display->GraphDisplay->TraceData[1];
    const std::vector<int32_t> drawn(trace.Items.begin(), trace.Items.begin() + 400);
    const Extended moment = Main->MeasurementSetting->MeasureMoment();

    // 100 Hz, by the Horizontal menu's setter.
    live.SetrSampleFrequency(100);
    Application.ProcessMessages();
    for (int second = 0; second < 2; ++second) {
        SCOPED_TRACE(second);
        ASSERT_EQ(Main->MeasurementSetting->MeasureMoment(), moment) << "no record yet";
        EXPECT_EQ(axis->SampleFrequency(), 500000);
        EXPECT_EQ(axis->Labels(10)->Caption(), last);
        EXPECT_EQ(Scope->ReadoutBar->GetText(0), rate);
        EXPECT_TRUE(PagePrints(label, rate));
        EXPECT_EQ(std::vector<int32_t>(trace.Items.begin(), trace.Items.begin() + 400), drawn);
        EXPECT_EQ(Scope->TriggerPosBar1->SampleFrequency(), 100) << "the next record's";
        Measure(1000);
    }
    for (int ms = 0; ms < 20000 && Main->MeasurementSetting->MeasureMoment() == moment; ms += 100)
        Measure(100);
    ASSERT_NE(Main->MeasurementSetting->MeasureMoment(), moment);
    EXPECT_EQ(axis->SampleFrequency(), 100);
    EXPECT_EQ(axis->Labels(10)->Caption(), "5.00s") << "10 s, half of it before the trigger";
    EXPECT_EQ(Scope->ReadoutBar->GetText(0), RateText(100));
}

// The spectrum analyzer measuring at 10 kHz, then 100 Hz chosen: the
// spectrum of the record shown keeps its frequency axis, its 1 kHz line and
// its rate on the bar until the record at 100 Hz arrives 10 s later, which
// brings its own.
TEST_F(HeldRecord, ANewSampleFrequencyLeavesTheSpectrumOnItsAxisUntilTheNextRecord) {
    StartProgram();
    TSettings& live = *Main->Setting;
    Main->SpectrumButton->SetDown(true);
    Main->SpectrumButton->OnClick(Main->SpectrumButton);
    Application.ProcessMessages();
    ASSERT_TRUE(Spectrum->Visible());
    live.SetrSampleFrequency(10000);
    live.SetlRecordLength(1024);
    Measure(600);
    auto peak = [] {
        int32_t best = 1;
        for (int32_t i = 1; i < SpectrumBins; ++i)
            if (LinSpectrum[1][i] > LinSpectrum[1][best]) best = i;
        return static_cast<double>(best / Spectrum->Display->HorAxis->SampleFrequency());
    };
    const double line = 10000.0 / FFTLength;
    ASSERT_NEAR(peak(), 1000, line);
    const std::string rate = Spectrum->ReadoutBar->GetText(0);
    const Extended moment = Main->MeasurementSetting->MeasureMoment();

    live.SetrSampleFrequency(100);
    Application.ProcessMessages();
    for (int second = 0; second < 2; ++second) {
        SCOPED_TRACE(second);
        ASSERT_EQ(Main->MeasurementSetting->MeasureMoment(), moment) << "no record yet";
        EXPECT_EQ(Spectrum->ReadoutBar->GetText(0), rate);
        EXPECT_NEAR(peak(), 1000, line);
        Spectrum->ApplySettingsToDisplay();
        Spectrum->DrawSpectra();
        EXPECT_NEAR(peak(), 1000, line);
        Measure(1000);
    }
    for (int ms = 0; ms < 30000 && Main->MeasurementSetting->MeasureMoment() == moment; ms += 100)
        Measure(100);
    ASSERT_NE(Main->MeasurementSetting->MeasureMoment(), moment);
    EXPECT_NEAR(static_cast<double>(Spectrum->Display->HorAxis->SampleFrequency()),
                FFTLength / 100.0, 1e-9)
        << "the record's own axis";
    EXPECT_NE(Spectrum->ReadoutBar->GetText(0), rate);
}

// A record averaged 16 times, held part way (n of 16 reached): the read-out
// and the page speak of that record when the averaging is set to 1 for the
// next, and the records after it of theirs. The recorder's page prints no
// averaging of the oscilloscope.
TEST_F(HeldRecord, TheAveragingReadOutAndThePageSpeakOfTheRecordShown) {
    StartProgram();
    TSettings& live = *Main->Setting;
    OpenScope();
    live.SetrSampleFrequency(50000);
    live.SetlRecordLength(1000);
    Measure(600);
    auto averagingItem = [&](int index) {
        MenuItemAt(Scope->MainMenu->Items(), {1, 13, index})->Click();
        Application.ProcessMessages();
    };
    averagingItem(3); // 16
    ASSERT_EQ(AveragingNumbers[live.nAveragingNumber()], 16);
    for (int ms = 0; ms < 10000 && live.nCurrAvgNumber() < 3; ms += 10)
        Measure(10);
    Scope->HoldRunButton->Click();
    Application.ProcessMessages();
    ASSERT_EQ(live.amAcquisitionMode(), amHold);
    const int32_t reached = Main->MeasurementSetting->nCurrAvgNumber();
    ASSERT_GE(reached, 3);
    ASSERT_LT(reached, 16);
    const std::string measurement = Main->Texts->AppTextAt(31591) + " ";
    const std::string of = Main->Texts->AppTextAt(17494);
    const std::string held = measurement + std::to_string(reached) + of + "16";
    EXPECT_EQ(Scope->ReadoutBar->GetText(4), held);

    averagingItem(0); // 1, for the next record
    Measure(500);
    ASSERT_EQ(live.amAcquisitionMode(), amHold);
    EXPECT_EQ(Scope->ReadoutBar->GetText(4), held);
    EXPECT_TRUE(PagePrints("", held));

    Scope->HoldRunButton->Click();
    Measure(600);
    const std::string next = measurement + "1" + of + "1";
    EXPECT_EQ(Scope->ReadoutBar->GetText(4), next);
    EXPECT_TRUE(PagePrints("", next));

    Main->TransButton->SetDown(true);
    Main->TransButton->OnClick(Main->TransButton);
    Application.ProcessMessages();
    live.SetlRecordLength(100);
    RecordFromStart();
    live.CopyViewTo(*Main->MeasurementSetting);
    for (const std::string& line : HardCopyPageTexts(HardCopyTrans))
        EXPECT_EQ(line.find("\"" + measurement), std::string::npos) << line;
}

// A measurement opened right after records at another sample frequency
// (the oscilloscope at 50 MHz, the file at 250 kHz): the values window's
// cursor times and the bar are the file's from the first drawing on.
TEST_F(HeldRecord, OpenedMeasurementShowsItsOwnTimesAtTheFirstDraw) {
    StartProgram();
    TSettings& live = *Main->Setting;
    OpenScope();
    live.SetrSampleFrequency(250000);
    live.SetlRecordLength(1000);
    live.SetctScopeCursorType(ctLargeCursors);
    Application.ProcessMessages();
    TVoltmeterValuesWindow* values = Scope->ValuesWindow;
    ASSERT_TRUE(values->Visible());
    Measure(600);
    // File > Save measurement.
    const std::string file = TempDir + "/slow.dat";
    Dialogs.AnswerFile(file);
    MenuItemAt(Scope->MainMenu->Items(), {smFile, 5})->Click();
    Application.ProcessMessages();
    ASSERT_TRUE(FileExists(file));

    live.SetrSampleFrequency(50000000);
    Measure(600);
    ASSERT_EQ(Main->MeasurementSetting->rSampleFrequency(), 50000000);

    // File > Open measurement.
    Dialogs.AnswerFile(file);
    MenuItemAt(Scope->MainMenu->Items(), {smFile, 6})->Click();
    ASSERT_EQ(live.rSampleFrequency(), 250000);
    ASSERT_GT(values->Rows.Row[viSampleTimeDifference], 0);
    const int items[] = {viSampleTimeLeft, viSampleTimeRight, viSampleTimeDifference,
                         viCursorFrequency};
    std::vector<std::string> first;
    for (int item : items)
        first.push_back(Shown(item));
    const std::string rate = Scope->ReadoutBar->GetText(0);
    EXPECT_EQ(rate, RateText(250000));
    EXPECT_TRUE(PagePrints(Main->Texts->AppTextAt(4749), rate));
    // A redraw, as the next settings change brings.
    Application.ProcessMessages();
    live.SetctScopeCursorType(ctSmallCursors);
    live.SetctScopeCursorType(ctLargeCursors);
    Application.ProcessMessages();
    Scope->DrawMeasurement();
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(Shown(items[i]), first[i]) << "item " << items[i];
}

// A record measured at 100 % pre-trigger, saved in either layout; the
// program ended and started again (its pre-trigger 50 % once more) and the
// measurement opened: the axis runs up to the trigger moment, the menu ticks
// the record's pre-trigger, the bars and the cursor times are the record's.
TEST_F(HeldRecord, OpenedMeasurementBringsItsTimeAxisIntoALaterRun) {
    struct {
        TFileType layout;
        TPreTrigKind kind;
        Extended whole; // the whole record before the trigger
        const char* ticked;
    } const cases[] = {{ftASCII, ptPercentage, 100, "100%"}, {ftBinary, ptTime, 0.005L, "5.00ms"}};
    for (const auto& c : cases) {
        const TFileType layout = c.layout;
        SCOPED_TRACE(layout == ftASCII ? "text" : "binary");
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        TSettings& live = *Main->Setting;
        ASSERT_EQ(live.rPreTrigValue(), 50);
        OpenScope();
        Main->asApplicationSetting->SetftDataFileType(layout);
        live.SetrSampleFrequency(100000);
        live.SetlRecordLength(500);
        live.SetptPreTrigKind(c.kind);
        live.SetrPreTrigValue(c.whole);
        live.SetrHorGain(1);
        live.SetlHorOffset(0);
        live.SetctScopeCursorType(ctLargeCursors);
        Application.ProcessMessages();
        Measure(600);
        Scope->HoldRunButton->Click();
        Application.ProcessMessages();
        ASSERT_EQ(live.lPostSamples(), 0);
        TVoltSampleCursors* cursors = Scope->Display->Cursors;
        cursors->SetLeftCursorSampleNr(100);
        cursors->SetRightCursorSampleNr(400);
        Scope->DrawMeasurement();
        const int items[] = {viSampleTimeLeft, viSampleTimeRight, viSampleTimeDifference};
        std::vector<std::string> saved;
        for (int item : items)
            saved.push_back(Shown(item));
        ASSERT_EQ(saved[0], "-4.000 ms");
        const std::string file = TempDir + "/full.dat";
        Dialogs.AnswerFile(file);
        MenuItemAt(Scope->MainMenu->Items(), {smFile, 5})->Click();
        Application.ProcessMessages();
        ASSERT_TRUE(FileExists(file));

        ASSERT_NO_FATAL_FAILURE(ExitAndStartAgain());
        TSettings& later = *Main->Setting;
        OpenScope();
        Measure(300);
        ASSERT_EQ(later.rPreTrigValue(), 50);
        Dialogs.AnswerFile(file);
        MenuItemAt(Scope->MainMenu->Items(), {smFile, 6})->Click();
        Application.ProcessMessages();
        EXPECT_EQ(later.ptPreTrigKind(), c.kind);
        EXPECT_NEAR(later.rPreTrigValue(), c.whole, 1e-12);
        EXPECT_EQ(later.lPostSamples(), 0);
        EXPECT_EQ(later.lRecordLength(), 500);
        EXPECT_EQ(later.rSampleFrequency(), 100000);
        THorizontalAxis* axis = Scope->Display->HorAxis;
        EXPECT_EQ(axis->Labels(0)->Caption(), "-5.00ms");
        EXPECT_EQ(axis->Labels(10)->Caption(), "0s");
        // Horizontal > Pre-trigger ticks the record's.
        TMenuItem* pre = MenuItemAt(Scope->MainMenu->Items(), {smTimebase, 2});
        Scope->Perform(WM_INITMENUPOPUP, static_cast<WPARAM>(pre->Handle()));
        std::string ticked;
        for (int i = 0; i < pre->Count(); ++i)
            if (pre->Items(i)->Checked()) ticked += pre->Items(i)->Caption();
        EXPECT_EQ(ticked, c.ticked);
        EXPECT_NEAR(Scope->TriggerPosBar1->rPreTrigValue(), c.whole, 1e-12);
        EXPECT_EQ(Scope->ReadoutBar->GetText(0), RateText(100000));
        Application.ProcessMessages();
        for (size_t i = 0; i < saved.size(); ++i)
            EXPECT_EQ(Shown(items[i]), saved[i]) << "item " << items[i];
        ASSERT_NO_FATAL_FAILURE(ExitAndFree());
    }
}

// XY mode with large cursors, the page drawn as the print draws it: each
// vertical cursor line stands where the page's XY trace has the X voltage
// the page prints for that cursor.
TEST_F(HeldRecord, XYPageCursorLinesStandAtThePrintedXVoltages) {
    StartProgram();
    TSettings& live = *Main->Setting;
    OpenScope();
    MenuItemAt(Scope->MainMenu->Items(), {smMeasure, 5})->Click();
    ASSERT_EQ(live.mMeasureMode(), mXY);
    live.SetrSampleFrequency(100000);
    for (int ch = 1; ch <= 2; ++ch) {
        live.SetAutoRanging(ch, false);
        live.SetSensitivity(ch, 2); // the 1 V sine over most of the width
    }
    live.SetctScopeCursorType(ctLargeCursors);
    Application.ProcessMessages();
    Measure(600);
    Scope->HoldRunButton->Click();
    Application.ProcessMessages();
    ASSERT_EQ(Main->MeasurementSetting->GetSensitivity(1), 2);
    TVoltSampleCursors* cursors = Scope->Display->Cursors;
    const int w = cursors->Width();
    cursors->SetLeftCursorPosHor(w * 3 / 10);
    cursors->SetRightCursorPosHor(w * 7 / 10);
    cursors->SetLeftCursorPosVert(cursors->Height() / 3);
    cursors->SetRightCursorPosVert(cursors->Height() * 2 / 3);
    Scope->DrawMeasurement();
    Application.ProcessMessages();

    Main->asApplicationSetting->SetbColorHardcopy(true);
    live.CopyViewTo(*Main->MeasurementSetting);
    SetUpHardCopyPage(HardCopyLayout, HardCopyPage, HardCopyScope, 1400, 1000);
    HardCopyPage.LegendOffset = 0;
    TRecordingCanvas page(1400, 1000);
    DrawHardCopy(&page);
    const std::vector<std::string>& lines = page.Lines();
    const std::regex text(R"re(^TextOut\((\d+),(\d+),"([^"]*)"\))re");
    const std::regex move(R"(^MoveTo\((-?\d+),(-?\d+)\))");
    const std::regex line(R"(^LineTo\((-?\d+),(-?\d+)\) pen=([^/]+)/\d+/(\w+))");
    // The printed X voltages, by the label's row.
    auto printed = [&](const std::string& label) {
        int row = -1;
        for (const std::string& l : lines) {
            std::smatch m;
            if (std::regex_search(l, m, text) && m[3].str().rfind(label, 0) == 0)
                row = std::stoi(m[2]);
        }
        for (const std::string& l : lines) {
            std::smatch m;
            if (std::regex_search(l, m, text) && std::stoi(m[2]) == row &&
                m[3].str().find_first_of("0123456789") != std::string::npos &&
                m[3].str().find(label) == std::string::npos)
                return std::stod(m[3]);
        }
        ADD_FAILURE() << "no value for " << label;
        return 0.0;
    };
    const double xLeft = printed(Main->Texts->MenuText<11293>());
    const double xRight = printed(Main->Texts->MenuText<11344>());
    // The vertical cursor lines: dotted the left, dashed the right.
    std::map<std::string, int> at;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::smatch a, b;
        if (std::regex_search(lines[i - 1], a, move) && std::regex_search(lines[i], b, line) &&
            a[1] == b[1] && a[2] != b[2] && b[3] == "clBlack")
            at[b[4]] = std::stoi(b[1]);
    }
    ASSERT_TRUE(at.count("psDot") && at.count("psDash"));
    // The XY trace's x against channel 1's volts: x grows with the code, so
    // the smallest and largest x of the trace belong to the smallest and
    // largest code it drew.
    const std::string pen = "pen=" + ColorToString(Main->asApplicationSetting->GetclChColor(1));
    int xMin = INT32_MAX, xMax = INT32_MIN;
    for (const std::string& l : lines) {
        std::smatch m;
        if (!std::regex_search(l, m, line) || l.find(pen + "/") == std::string::npos) continue;
        xMin = std::min(xMin, std::stoi(m[1]));
        xMax = std::max(xMax, std::stoi(m[1]));
    }
    ASSERT_LT(xMin, xMax);
    const TKX520& hw = *Main->Hardware;
    const int32_t L = Main->MeasurementSetting->lRecordLength();
    const uint16_t* ch1 = hw.ChannelData[1];
    const auto extremes = std::minmax_element(ch1 + std::max(hw.lUnfilledSamples, 0), ch1 + L);
    const uint16_t* lo = extremes.first;
    const uint16_t* hi = extremes.second;
    const double range = static_cast<double>(Main->MeasurementSetting->GetSensitivity(1));
    auto volts = [&](uint16_t code) { return (code - 32767.0) / 32767 * range; };
    auto pageX = [&](double v) {
        return xMin + (v - volts(*lo)) / (volts(*hi) - volts(*lo)) * (xMax - xMin);
    };
    EXPECT_NEAR(at["psDot"], pageX(xLeft), 3) << xLeft << " V";
    EXPECT_NEAR(at["psDash"], pageX(xRight), 3) << xRight << " V";
}

// A measurement of 1000 samples at 10 kHz opened in the oscilloscope and
// the spectrum analyzer, then the spectrum's Timebase > record length list
// used while the record is held: the record keeps its samples, the
// spectrum its own lines with the 1 kHz sine at 1 kHz, and the
// oscilloscope's page its trace.
TEST_F(HeldRecord, SpectrumRecordLengthLeavesTheOpenedRecordAsItIs) {
    StartProgram();
    TSettings& live = *Main->Setting;
    OpenScope();
    live.SetrSampleFrequency(10000);
    live.SetlRecordLength(1000);
    Application.ProcessMessages();
    Measure(600);
    Scope->HoldRunButton->Click();
    Application.ProcessMessages();
    const std::string file = TempDir + "/Spek1 Test.dat";
    Dialogs.AnswerFile(file);
    MenuItemAt(Scope->MainMenu->Items(), {smFile, 5})->Click();
    Application.ProcessMessages();
    ASSERT_TRUE(FileExists(file));
    Main->SpectrumButton->SetDown(true);
    Main->SpectrumButton->OnClick(Main->SpectrumButton);
    Application.ProcessMessages();
    ASSERT_TRUE(Spectrum->Visible());
    for (TForm* w : {static_cast<TForm*>(Scope), static_cast<TForm*>(Spectrum)}) {
        Dialogs.AnswerFile(file);
        TMenuItem* bar = w == Scope ? Scope->MainMenu->Items() : Spectrum->MainMenu->Items();
        MenuItemAt(bar, {smFile, 6})->Click();
        Application.ProcessMessages();
    }
    ASSERT_EQ(live.amAcquisitionMode(), amHold);
    ASSERT_EQ(live.lRecordLength(), 1000);
    ASSERT_EQ(live.lPostSamples(), 500);
    // The frequency the spectrum's axis gives its highest line.
    auto peak = [] {
        int32_t best = 1;
        for (int32_t i = 1; i < SpectrumBins; ++i)
            if (LinSpectrum[1][i] > LinSpectrum[1][best]) best = i;
        return static_cast<double>(best / Spectrum->Display->HorAxis->SampleFrequency());
    };
    const std::string lines = Spectrum->ReadoutBar->GetText(1);
    const double line = 10000.0 / 2 / SpectrumBins;
    ASSERT_NEAR(peak(), 1000, line);
    const int traced = PageTraceColumns();
    ASSERT_GT(traced, HardCopyLayout.GraticuleWidth / 2);
    const std::string length = Main->Texts->AppTextAt(4810) + Scope->ReadoutBar->GetText(1);

    // Timebase > record length > 1024 lines.
    const auto& lengths = Main->MenuTables.FFTLengthMenuValues;
    int index = -1;
    for (int i = lengths.LowIndex; i <= lengths.HighIndex && index < 0; ++i)
        if (lengths[i].Value == 2048) index = i;
    ASSERT_GE(index, 0);
    MenuItemAt(Spectrum->MainMenu->Items(), {smTimebase, 1, index})->Click();
    Application.ProcessMessages();
    // The next record's: 2048 samples after the trigger at its pre-trigger.
    EXPECT_EQ(live.lRecordLength(), 4096);
    EXPECT_EQ(Spectrum->ReadoutBar->GetText(1), lines);
    EXPECT_NEAR(peak(), 1000, line);
    // A redraw of the held record, and its reprocessing.
    Spectrum->ApplySettingsToDisplay();
    Spectrum->DrawSpectra();
    EXPECT_NEAR(peak(), 1000, line);
    Spectrum->ProcessNewMeasurement();
    EXPECT_EQ(Spectrum->ReadoutBar->GetText(1), lines);
    EXPECT_NEAR(peak(), 1000, line);
    // The oscilloscope's page: the record's length and its trace.
    Scope->DrawMeasurement();
    EXPECT_TRUE(PagePrints("", length));
    EXPECT_EQ(PageTraceColumns(), traced);

    // Running again, the records have the lines chosen.
    Spectrum->HoldRunButton->Click();
    Application.ProcessMessages();
    ASSERT_NE(live.amAcquisitionMode(), amHold);
    // The spectrum shows each record's own lines: the records measured at
    // the pre-trigger part the oscilloscope brings back have the lines chosen.
    Measure(600);
    for (int ms = 0; ms < 60000 && Main->MeasurementSetting->lPostSamples() != 2048; ms += 100)
        Measure(100);
    ASSERT_EQ(live.lPostSamples(), 2048);
    EXPECT_EQ(SpectrumBins, 1024);
    EXPECT_EQ(Spectrum->ReadoutBar->GetText(1), "1024" + Main->Texts->AppTextAt(7106));
    EXPECT_NEAR(peak(), 1000, 10000.0 / 2 / 1024);
}

} // namespace
} // namespace kardeno::test
