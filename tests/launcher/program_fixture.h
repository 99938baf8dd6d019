// The program's own forms, made as its main block makes them, on the
// simulated instrument at LPT1: the launcher shown, activated and its
// start-up tick run. The program ini file lies beside the program
// (LauncherFixture's TempDir).
#pragma once

#include "support_launcher.h"

#include "components/digfloat.h"
#include "components/voltdisp.h"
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
#include <string>

namespace kardeno::test {

// The program's forms are gone with the application's components: their
// globals point nowhere.
inline void ForgetProgramForms() {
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
    static void ForgetForms() { ForgetProgramForms(); }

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

// What a voltmeter read-out shows: its text, or its digits with sign and
// point.
inline std::string ReadOutText(const TVoltDisplay& display) {
    const TDigitFloat* r = display.ReadOut();
    if (!r->Text().empty()) return r->Text();
    std::string s;
    const TEightSegment* sign = r->Digit(1);
    if (sign->Visible()) s += sign->Value();
    const TDotsSegment* point = r->DecimalPoint();
    for (int p = 2; p <= r->TotalNumberOfDigits() + 1; ++p) {
        if (point->Visible() && point->Left() + point->Width() == r->Digit(p)->Left()) s += ".";
        if (r->Digit(p)->Visible()) s += r->Digit(p)->Value();
    }
    return s;
}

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
