// The program's own forms, made as its main block makes them, on the
// simulated instrument at LPT1: the launcher shown, activated and its
// start-up tick run. The program ini file lies beside the program
// (LauncherFixture's TempDir).
#pragma once

#include "support_launcher.h"

#include "dialogs/memodlg.h"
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
#include "platform/portaccess.h"
#include "platform/usbdevice.h"

#include <memory>

namespace kardeno::test {

class ProgramFixture : public LauncherFixture {
protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        PortSurveyHook() = [] { return TPortSurvey{false, 0, false, false}; };
        PortAccess().SetBackend(nullptr);
        UsbAccess().SetBackend(std::make_unique<TModelUsbBackend>());
        PortBaseAddresses() = kDefaultPortBases;
    }
    void TearDown() override {
        LauncherFixture::TearDown();
        ForgetForms();
        PortSurveyHook() = nullptr;
        PortAccess().SetBackend(nullptr);
        UsbAccess().SetBackend(nullptr);
        PortBaseAddresses() = kDefaultPortBases;
    }
    // The forms are gone with the application's components.
    static void ForgetForms() {
        MainWindow = nullptr;
        Scope = nullptr;
        VoltMeter = nullptr;
        Spectrum = nullptr;
        FunctionGenerator = nullptr;
        Trans = nullptr;
        StringInputDlg = nullptr;
        NumberInputDlg = nullptr;
        MemoColorDlg = nullptr;
        TextInfoDlg = nullptr;
        MemoTextDlg = nullptr;
        ChannelSettingsDialog = nullptr;
        DisplaySettingsDialog = nullptr;
        PreviewForm = nullptr;
        HardcopyDlg = nullptr;
        AutoDiskDlg = nullptr;
        CalibrationDialog = nullptr;
        SweepSetDlg = nullptr;
    }

    // The main block's forms, the launcher shown and its start-up tick.
    void StartProgram() {
        MenuContext = TMenuContext{};
        CreateProgramForms(MainWindow);
        MainWindow->Show();
        Application.ProcessMessages();
        if (MainWindow->bFirstActivation) MainWindow->SetActive(true);
        Clock.Advance(1000);
        Application.ProcessMessages();
    }
};

// ProgramFixture with the program started at once from an ini of the
// simulated instrument at LPT1.
class ProgramFormsFixture : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\n");
        StartProgram();
    }
};

} // namespace kardeno::test
