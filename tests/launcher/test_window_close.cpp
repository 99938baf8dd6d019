// The voltmeter open, another instrument window opened beside it and closed
// again, by every way it closes: the window system's close (its close box,
// Alt+F4), its launcher button, and the program's Exit with the program
// started again. Whatever closed and however, the voltmeter measures with
// its own acquisition again: its frequency range on Auto and the
// simulator's sine (1 kHz, 1 Vpp) read as 0.354 V RMS and 1000 Hz.
#include "program_fixture.h"
#include "support_launcher.h"

#include "core/settings.h"
#include "menucore/menucore.h"
#include "platform/application.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>

#include <string>

namespace kardeno::test {
namespace {

enum class TWindow { Scope, Spectrum, Recorder };
enum class TWay { WindowSystem, LauncherButton, Exit };

struct TCloseCase {
    TWindow Window;
    TWay Way;
};

class WindowClose : public SimProgramFixture, public ::testing::WithParamInterface<TCloseCase> {
protected:
    TSpeedButton* Button(TWindow w) {
        switch (w) {
        case TWindow::Scope:
            return Main->ScopeButton;
        case TWindow::Spectrum:
            return Main->SpectrumButton;
        case TWindow::Recorder:
            return Main->TransButton;
        }
        return nullptr;
    }
    TForm* Form(TWindow w) {
        switch (w) {
        case TWindow::Scope:
            return Scope;
        case TWindow::Spectrum:
            return Spectrum;
        case TWindow::Recorder:
            return Trans;
        }
        return nullptr;
    }
    // What read-out d of channel 1 shows, in the unit of its measurement
    // (-1 for no number).
    double Shown(int d) {
        TVoltDisplay* display = VoltMeter->DisplayGroups[1][d].Display;
        const std::string text = ReadOutText(*display);
        if (text.find_first_of("0123456789") == std::string::npos) return -1;
        const double v = std::stod(text);
        const std::string unit = display->UnitsCaption();
        if (unit.rfind("k", 0) == 0) return v * 1000;
        if (unit.rfind("m", 0) == 0) return v / 1000;
        return v;
    }
    // The item the voltmeter's Settings > Frequency range ticks.
    std::string TickedFrequencyRange() {
        TMenuItem* range = VoltMeter->FrequencyRangeMenu();
        for (int i = 0; i < range->Count(); ++i)
            if (range->Items(i)->Checked()) return StripAmpersands(range->Items(i)->Caption());
        return "(none)";
    }
    // The voltmeter from its button, its third read-out the frequency.
    void OpenVoltmeter() {
        if (!Main->VoltButton->Down()) Press(Main->VoltButton, true);
        ASSERT_TRUE(VoltMeter->Visible());
        VoltMeter->PopupChannel = 1;
        VoltMeter->PopupDisplay = 3;
        VoltMeter->DisplaySettingsPopup->Items()->Items(0)->Items(mkFrequency)->Click();
    }
    void ExpectVoltmeterOnItsOwn() {
        ASSERT_TRUE(VoltMeter->Visible());
        EXPECT_TRUE(Main->VoltButton->Down());
        Measure(4000);
        EXPECT_TRUE(VoltMeter->bAutoFrequencyRange());
        EXPECT_EQ(TickedFrequencyRange(), "Auto");
        EXPECT_NEAR(Shown(1), 0.354, 0.005);
        EXPECT_NEAR(Shown(3), 1000, 2);
    }
};

std::string CaseName(const ::testing::TestParamInfo<TCloseCase>& info) {
    static const char* const windows[] = {"Scope", "Spectrum", "Recorder"};
    static const char* const ways[] = {"WindowSystem", "LauncherButton", "Exit"};
    return std::string(windows[static_cast<int>(info.param.Window)]) +
           ways[static_cast<int>(info.param.Way)];
}

TEST_P(WindowClose, TheVoltmeterMeasuresOnItsOwnAgain) {
    const TCloseCase c = GetParam();
    // The voltmeter opens at start-up, for the start after Exit.
    WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\n"
             "[VoltmeterWindow]\nStartup=1\n");
    StartProgram();
    ASSERT_NO_FATAL_FAILURE(OpenVoltmeter());
    ASSERT_NO_FATAL_FAILURE(ExpectVoltmeterOnItsOwn());

    TSpeedButton* button = Button(c.Window);
    TForm* form = Form(c.Window);
    Press(button, true);
    ASSERT_TRUE(form->Visible());
    if (c.Window == TWindow::Recorder) {
        Main->Setting->SetlRecordLength(100);
        RecordFromStart();
        ASSERT_FALSE(Main->bTransientRecording);
    } else {
        Measure(1000);
        EXPECT_EQ(TickedFrequencyRange(), "Scope") << "the voltmeter follows the window's record";
    }

    switch (c.Way) {
    case TWay::WindowSystem: {
        // Its close box, or Alt+F4: the window system asks the window.
        QCloseEvent close;
        QCoreApplication::sendEvent(form->WidgetIfMade(), &close);
        Application.ProcessMessages();
        break;
    }
    case TWay::LauncherButton:
        Press(button, false);
        break;
    case TWay::Exit:
        Main->ExitButton->Click();
        ASSERT_TRUE(Application.Terminated());
        Application.ResetForTesting();
        ForgetProgramForms();
        StartProgram();
        ASSERT_NO_FATAL_FAILURE(OpenVoltmeter());
        form = Form(c.Window);
        button = Button(c.Window);
        break;
    }
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(button->Down());
    ExpectVoltmeterOnItsOwn();
}

INSTANTIATE_TEST_SUITE_P(WindowsAndWays, WindowClose,
                         ::testing::Values(TCloseCase{TWindow::Scope, TWay::WindowSystem},
                                           TCloseCase{TWindow::Scope, TWay::LauncherButton},
                                           TCloseCase{TWindow::Scope, TWay::Exit},
                                           TCloseCase{TWindow::Spectrum, TWay::WindowSystem},
                                           TCloseCase{TWindow::Spectrum, TWay::LauncherButton},
                                           TCloseCase{TWindow::Spectrum, TWay::Exit},
                                           TCloseCase{TWindow::Recorder, TWay::WindowSystem},
                                           TCloseCase{TWindow::Recorder, TWay::LauncherButton},
                                           TCloseCase{TWindow::Recorder, TWay::Exit}),
                         CaseName);

} // namespace
} // namespace kardeno::test
