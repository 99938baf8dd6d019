// The program's own forms, made as its main block makes them, on the
// simulated instrument at LPT1: the launcher shown, activated and its
// start-up tick run. The program ini file lies beside the program
// (LauncherFixture's TempDir).
#pragma once

#include "support_launcher.h"

#include "components/digfloat.h"
#include "components/voltdisp.h"
#include "core/settings.h"
#include "dialogs/memodlg.h"
#include "dialogs/numinput.h"
#include "dialogs/strinput.h"
#include "dialogs/textdlg.h"
#include "driver/checkpp.h"
#include "driverdlg/caldlg.h"
#include "instruments/files/fileio.h"
#include "instruments/files/printpreview.h"
#include "instruments/generator/sweepset.h"
#include "instruments/voltmeter/chanset.h"
#include "instruments/voltmeter/displset.h"
#include "launcher/launchbackend.h"
#include "launcher/programforms.h"
#include "menucore/menucore.h"
#include "platform/portaccess.h"
#include "platform/sysutils.h"
#include "platform/usbdevice.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

    // Lets the program's clock run in steps of stepMs until done() holds or
    // limitMs have passed; the milliseconds that took.
    int AdvanceUntil(const std::function<bool()>& done, int limitMs, int stepMs) {
        int ms = 0;
        for (; ms < limitMs && !done(); ms += stepMs) {
            Clock.Advance(stepMs);
            Application.ProcessMessages();
        }
        return ms;
    }
};

// A stored measurement as the generator's file kind reads it: base.DAT with
// ch1 (and channel 2 at 0 V), an empty base.REF and base.GEG with the record
// length, the range of channel 1 and the sample frequency.
inline void WriteWaveformFiles(const std::string& base, const std::vector<uint16_t>& ch1,
                               double sensitivity, double sampleFrequency) {
    const std::vector<uint16_t> ch2(ch1.size(), 32767);
    TDataFileContent c;
    c.RecordLength = static_cast<int32_t>(ch1.size());
    c.Sources[1] = ch1.data();
    c.Sources[2] = ch2.data();
    WriteFileAtomic(base + ".DAT", FormatBinaryDataFile(c));
    WriteFileAtomic(base + ".REF", "");
    TSettings geg;
    geg.SetlRecordLength(static_cast<int32_t>(ch1.size()));
    geg.SetSensitivity(1, sensitivity);
    geg.SetrSampleFrequency(sampleFrequency);
    geg.SetftDataFileType(ftBinary);
    ASSERT_TRUE(geg.WriteSettingsFile(base + ".GEG"));
}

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
