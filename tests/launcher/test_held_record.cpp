// The program as its main block makes it, on the simulated instrument
// (channel 1 a 1 kHz sine): a record held in the oscilloscope keeps the time
// base it was measured with when File > Read settings opens a settings file
// on another time base, so its frequency and cursor times read as before;
// the next record is measured on the file's time base.
#include "components/horaxis.h"
#include "core/settings.h"
#include "dialogs/memodlg.h"
#include "dialogs/numinput.h"
#include "dialogs/strinput.h"
#include "dialogs/textdlg.h"
#include "driver/checkpp.h"
#include "driverdlg/caldlg.h"
#include "instruments/files/autodsk.h"
#include "instruments/files/printdlg.h"
#include "instruments/files/printpreview.h"
#include "instruments/generator/generator.h"
#include "instruments/generator/sweepset.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scooplayout.h"
#include "instruments/scope/scope.h"
#include "instruments/scope/valueswin.h"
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
#include "platform/usbdevice.h"
#include "sim/instrument.h"
#include "support_launcher.h"

#include <gtest/gtest.h>

#include <string>

namespace kardeno::test {
namespace {

class HeldRecord : public LauncherFixture {
protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        PortAccess().SetBackend(nullptr);
        UsbAccess().SetBackend(nullptr);
        WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\n");
    }
    void TearDown() override {
        LauncherFixture::TearDown();
        PortAccess().SetBackend(nullptr);
        UsbAccess().SetBackend(nullptr);
        PortBaseAddresses() = kDefaultPortBases;
    }
    // The forms of the main block, in its order, and the start-up tick.
    void StartProgram() {
        TInstrumentConfig config;
        config.RealDriver = true;
        TTestMainWindow::NextConfig = config;
        MenuContext = TMenuContext{};
        CreateProgramForms(Main);
        Activate();
        Clock.Advance(1000);
        ASSERT_NE(SimulatedInstrument(), nullptr);
        ASSERT_TRUE(Main->Hardware->bInstrumentFound);
    }
    // The launcher's oscilloscope button, and records on the clock.
    void OpenScope() {
        Main->ScopeButton->SetDown(true);
        Main->ScopeButton->OnClick(Main->ScopeButton);
        Application.ProcessMessages();
        ASSERT_TRUE(Scope->Visible());
    }
    void Measure(int ms) {
        for (int i = 0; i < ms / 10; ++i) {
            Clock.Advance(10);
            Application.ProcessMessages();
        }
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
    EXPECT_EQ(frequency, "1.000 kHz");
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
    // Ten periods in the record, counted between level crossings.
    const std::string fast = Shown(8);
    EXPECT_TRUE(fast == "1.000 kHz" || fast == "990.099 Hz") << fast;
}

} // namespace
} // namespace kardeno::test
