// The settings file beside a voltmeter log, opened again from the voltmeter's
// File menu, all on the program's own forms and the simulated instrument:
// the log written by the window's own log command, the file read through the
// menu command and the launcher's settings reader, the records measured by
// the program's own driver on the simulator (channel 1: 1 kHz sine of 0.5 V,
// channel 2: 1 kHz square of 0.25 V).
#include "platform/support_later.h"
#include "program_fixture.h"

#include "components/digfloat.h"
#include "components/voltdisp.h"
#include "dialogs/memodlg.h"
#include "dialogs/message.h"
#include "dialogs/numinput.h"
#include "dialogs/strinput.h"
#include "dialogs/textdlg.h"
#include "driver/checkpp.h"
#include "driverdlg/caldlg.h"
#include "instruments/files/printpreview.h"
#include "instruments/generator/sweepset.h"
#include "instruments/voltmeter/chanset.h"
#include "instruments/voltmeter/displset.h"
#include "launcher/launchbackend.h"
#include "launcher/programforms.h"
#include "menucore/menucore.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/portaccess.h"
#include "platform/usbdevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace kardeno;
using namespace kardeno::test;

namespace {

std::string ReadAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The program's own forms, made as its main block makes them, on the
// simulated instrument at LPT1 with the voltmeter as start-up window.
class VoltLogSettings : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        // A work area narrower than two read-outs of a full-width window.
        Metrics = Screen.Metrics();
        Metrics.WorkArea = TRect{0, 0, 1100, 1000};
        Screen.SetMetricsForTesting(&Metrics);
        WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\n"
                 "[VoltmeterWindow]\nStartup=On\n");
    }
    void TearDown() override {
        ProgramFixture::TearDown();
        Screen.SetMetricsForTesting(nullptr);
    }

    TSettings& Live() { return *MainWindow->Setting; }
    TMenuItem* Menu(int bar, int item) {
        return VoltMeter->MainMenu->Items()->Items(bar)->Items(item);
    }
    TVoltDisplay* Display(int c, int d) { return VoltMeter->DisplayGroups[c][d].Display; }
    // The Measure menu as it opens: the captions of its ticked channel
    // items (Ch1, Ch2, Ch3, Ch4, Ch1 and Ch2), visible or not.
    std::vector<std::string> MeasureTicks() {
        TMenuItem* measure = VoltMeter->MainMenu->Items()->Items(1);
        SendMessage(VoltMeter->Handle(), WM_INITMENUPOPUP, static_cast<WPARAM>(measure->Handle()),
                    0);
        std::vector<std::string> ticked;
        for (int i = 0; i <= 4; ++i)
            if (measure->Items(i)->Checked()) ticked.push_back(measure->Items(i)->Caption());
        return ticked;
    }
    // The measurement kind of a display, chosen from the display popup.
    void Choose(int c, int d, int kind) {
        VoltMeter->PopupChannel = c;
        VoltMeter->PopupDisplay = d;
        VoltMeter->DisplaySettingsPopup->Items()->Items(0)->Items(kind)->Click();
    }
    // A disk log into name, stopped after ms of logging.
    void RunLog(const std::string& name, int ms) {
        Dialogs.AnswerFile(name);
        Later([this, ms] {
            Clock.Advance(ms);
            ASSERT_NE(VoltMeter->LogDialog, nullptr);
            // Stop, and Stop again in the question it asks.
            Later([] { VoltMeter->LogStopQuestion->OKButton->Click(); });
            VoltMeter->LogDialog->CancelButton->Click();
        });
        VoltMeter->SaveAquisitionBtn->Click();
    }
    // What a read-out shows, as a number in the units of its measurement
    // (a "k" unit read back to the unit).
    double Shown(int c, int d) {
        const std::string text = ReadOutText(*Display(c, d));
        const double v = std::stod(text);
        return Display(c, d)->UnitsCaption().rfind("k", 0) == 0 ? v * 1000 : v;
    }

    TScreenMetrics Metrics;
};

// The log's settings file brings back what was measured when the log ran:
// the channels, the read-outs' measurements, a running acquisition. Until the
// first record measured with them arrives the read-outs show no value; then
// every read-out, channel 2's included, shows that record's value under its
// caption.
TEST_F(VoltLogSettings, TheLogsSettingsFileOpensFromTheFileMenu) {
    StartProgram();
    ASSERT_NE(SimulatedInstrument(), nullptr);
    ASSERT_TRUE(VoltMeter->Visible());
    ASSERT_TRUE(MainWindow->Hardware->PollTimer->Enabled());

    // Both channels, channel 1's second read-out the frequency and channel
    // 2's third the crest factor.
    Menu(1, 4)->Click();
    Choose(1, 2, mkFrequency);
    Choose(2, 3, mkCrest);
    // The automatic frequency range settles on the 1 kHz signals.
    Clock.Advance(3000);
    ASSERT_EQ(Live().mMeasureMode(), mCh12);
    ASSERT_NEAR(Shown(1, 2), 1000, 5);
    // Two read-outs of the one-channel width would not fit: the work area's
    // width.
    EXPECT_EQ(VoltMeter->Width(), Screen.WorkAreaWidth());

    const std::string log = TempDir + "/run.dat";
    RunLog(log, 3000);
    const std::string geg = TempDir + "/run.geg";
    ASSERT_TRUE(std::filesystem::exists(geg));
    EXPECT_NE(ReadAll(geg).find("AcquisitionMode=Continuous"), std::string::npos);
    EXPECT_EQ(Live().amAcquisitionMode(), amContinuous);

    // Something else measured, held.
    Menu(1, 0)->Click();
    Choose(1, 2, mkPeakPeak);
    Clock.Advance(500);
    VoltMeter->HoldRunBtn->Click();
    Clock.Advance(500);
    ASSERT_EQ(Live().mMeasureMode(), mCh1);
    ASSERT_EQ(Live().amAcquisitionMode(), amHold);
    ASSERT_EQ(Display(1, 2)->MeasurementCaption(), "Peak-Peak");

    // File > Open settings, the log's settings file.
    Dialogs.AnswerFile(geg);
    Menu(0, 1)->Click();

    // The acquisition as the file has it, running; one Measure item ticked.
    EXPECT_EQ(Live().amAcquisitionMode(), amContinuous);
    EXPECT_EQ(Live().mMeasureMode(), mCh12);
    EXPECT_TRUE(MainWindow->Hardware->PollTimer->Enabled());
    EXPECT_EQ(MeasureTicks(), std::vector<std::string>{"Ch1 and Ch2"});
    EXPECT_FALSE(VoltMeter->HoldRunBtn->Down());
    // The window within the work area.
    EXPECT_LE(VoltMeter->Width(), Screen.WorkAreaWidth());
    // The captions of the file, channel 2's read-outs shown.
    EXPECT_EQ(Display(1, 1)->MeasurementCaption(), "True RMS");
    EXPECT_EQ(Display(1, 2)->MeasurementCaption(), "Frequency");
    EXPECT_EQ(Display(1, 3)->MeasurementCaption(), "Mean");
    EXPECT_EQ(Display(2, 1)->MeasurementCaption(), "True RMS");
    EXPECT_EQ(Display(2, 2)->MeasurementCaption(), "Peak-Peak");
    EXPECT_EQ(Display(2, 3)->MeasurementCaption(), "Crest factor");
    for (int c = 1; c <= 2; ++c)
        for (int d = 1; d <= 3; ++d) {
            EXPECT_TRUE(Display(c, d)->Visible()) << c << "," << d;
            // No value of the held record, taken with other settings.
            EXPECT_EQ(ReadOutText(*Display(c, d)), "---") << c << "," << d;
        }

    // The next records: their values under the file's captions.
    Clock.Advance(1000);
    EXPECT_NEAR(Shown(1, 1), 0.3536, 0.0036);
    EXPECT_NEAR(Shown(1, 2), 1000, 5);
    EXPECT_NEAR(Shown(1, 3), 0, 0.005);
    EXPECT_NEAR(Shown(2, 1), 0.25, 0.0025);
    EXPECT_NEAR(Shown(2, 2), 0.5, 0.01);
    EXPECT_NEAR(Shown(2, 3), 1.0, 0.02);
    EXPECT_LE(VoltMeter->Width(), Screen.WorkAreaWidth());

    MainWindow->ExitButtonClick(nullptr);
}

// The log started from the voltmeter's own button offers its own file type
// in the voltmeter's folder, and ends whole with the program's Exit, which
// runs inside the log's status box as the program's end does there: the log
// under the typed name with its dots, its settings files beside it, the
// program ended. The next start's log dialog opens in that folder.
TEST_F(VoltLogSettings, ExitDuringALogWritesTheLogAndItsSettingsFiles) {
    const std::string logs = TempDir + "/logs/";
    std::filesystem::create_directories(logs);
    WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\n"
             "[VoltmeterWindow]\nStartup=On\n[Directories]\nVoltDataDirectory=" +
             TempDir + "/\n");
    StartProgram();
    ASSERT_TRUE(VoltMeter->Visible());
    const std::string typed = logs + "Run 2.5 kHz";
    Dialogs.AnswerFile(typed);
    bool running = false;
    Later([this, &running] {
        Clock.Advance(2500);
        running = VoltMeter->LogDialog && VoltMeter->LogDialog->Visible();
        MainWindow->ExitButtonClick(nullptr);
    });
    VoltMeter->SaveAquisitionBtn->Click();
    EXPECT_TRUE(running);
    EXPECT_TRUE(Application.Terminated());
    const auto dialogs = Dialogs.CallsOf(TRecordingDialogService::kSaveFile);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].File.Filter, "Voltmeter logs (*.log)|*.log");
    EXPECT_EQ(dialogs[0].File.InitialDir, TempDir + "/");
    const std::string log = ReadAll(typed + ".log");
    EXPECT_GE(std::count(log.begin(), log.end(), '\n'), 10) << log;
    EXPECT_NE(ReadAll(typed + ".geg").find("[Voltmeter]"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(typed + ".ref"));
    EXPECT_FALSE(std::filesystem::exists(logs + "Run 2.geg"));

    Application.ResetForTesting();
    ForgetProgramForms();
    StartProgram();
    Dialogs.CancelFile();
    VoltMeter->SaveAquisitionBtn->Click();
    const auto again = Dialogs.CallsOf(TRecordingDialogService::kSaveFile);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1].File.InitialDir, logs);
    MainWindow->ExitButtonClick(nullptr);
}

} // namespace
