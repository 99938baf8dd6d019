// Start-up and exit of the launcher with the driver configured per case.
#include "platform/support_later.h"
#include "support_launcher.h"

#include "components/speedbtn.h"
#include "core/write_blocker.h"
#include "dialogs/intro.h"
#include "dialogs/memodlg.h"
#include "driver/checkpp.h"
#include "driverdlg/caldlg.h"
#include "driverdlg/missdlg.h"
#include "launcher/launchbackend.h"
#include "menucore/menucore.h"
#include "platform/inifiles.h"
#include "platform/messages.h"
#include "platform/portaccess.h"
#include "platform/usbdevice.h"
#include "sim/instrument.h"
#include "sim/usbadapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

using namespace kardeno;
using namespace kardeno::test;

namespace {

TInstrumentConfig UsbFound(bool generator) {
    TInstrumentConfig c;
    c.Found = true;
    c.Connection = kConnectionUsb;
    c.Interface = "USB";
    c.Serial = 12345;
    c.Channels = 2;
    c.Resolution = 8;
    c.Generator = generator;
    return c;
}

class Startup : public LauncherFixture {
protected:
    std::vector<int> Lefts() const {
        std::vector<int> lefts;
        for (TSpeedButton* b :
             {Main->ScopeButton, Main->VoltButton, Main->TransButton, Main->SpectrumButton,
              Main->GeneratorButton, Main->SettingsButton, Main->InfoButton, Main->ExitButton})
            lefts.push_back(b->Left());
        return lefts;
    }
    std::string IniValue(const std::string& section, const std::string& key) const {
        TMemIniFile ini(IniPath());
        return ini.ReadString(section, key, "<missing>");
    }
    // Settings file whose trigger time-out tells that it was loaded.
    void WriteSettings(const std::string& name, Extended timeOut) {
        TSettings s;
        s.SetrTrigTimeOut(timeOut);
        ASSERT_TRUE(s.WriteSettingsFile(name));
    }
};

} // namespace

TEST_F(Startup, TickFollowsFirstActivationAndLaysOutTheRow) {
    Create(UsbFound(true));
    Activate();
    Clock.Advance(999);
    EXPECT_FALSE(Main->SettingsButton->Enabled());
    Clock.Advance(1);
    EXPECT_TRUE(Main->SettingsButton->Enabled());
    EXPECT_EQ(Main->StartupTimer, nullptr);

    std::string title = "KX520 (USB, SN# 12345) " + Main->Texts->AppText<31>();
    EXPECT_EQ(Main->Caption(), title);
    EXPECT_EQ(Application.Title(), title);
    EXPECT_EQ(Main->asApplicationSetting->SerialNumber(), 12345u);
    for (TSpeedButton* b : {Main->ScopeButton, Main->ExitButton}) {
        EXPECT_EQ(b->Top(), 9);
        EXPECT_EQ(b->Width(), 60);
        EXPECT_EQ(b->Height(), 50);
    }
    EXPECT_EQ(Lefts(), (std::vector<int>{10, 70, 130, 190, 250, 315, 380, 445}));
    EXPECT_EQ(Main->Width(), 517);
    EXPECT_FALSE(Main->bStartingUp);
    // Nothing opens without start-up windows; polling waits for a window.
    EXPECT_FALSE(Scope->Visible());
    EXPECT_FALSE(Hw->bPolling);
}

TEST_F(Startup, RowWithoutGenerator) {
    Start(UsbFound(false));
    EXPECT_FALSE(Main->GeneratorButton->Visible());
    std::vector<int> lefts = Lefts();
    EXPECT_EQ(lefts[5], 255);
    EXPECT_EQ(lefts[6], 320);
    EXPECT_EQ(lefts[7], 385);
    EXPECT_EQ(Main->Width(), 457);
}

TEST_F(Startup, InterfaceTextAsksForPortAddress) {
    for (auto [text, address] : std::vector<std::pair<std::string, int32_t>>{{"LPT1", 888},
                                                                             {"LPT2 ", 632},
                                                                             {"LPT3", 956},
                                                                             {"USB", 0},
                                                                             {"Bus", 0},
                                                                             {"768", 768},
                                                                             {"abc", 0}}) {
        WriteIni("[Common]\nInterface=" + text + "\n");
        Create(TInstrumentConfig{});
        EXPECT_EQ(Hw->nHardwareAddress(), address) << text;
        Application.ResetForTesting();
    }
}

TEST_F(Startup, SecondStartUpBuildsTheMenusOfItsOwnWindows) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Start(UsbFound(false));
        EXPECT_EQ(MenuContext.Scope, Scope);
        EXPECT_EQ(MenuContext.VoltMeter, VoltMeter);
        EXPECT_EQ(MenuContext.Spectrum, Spectrum);
        EXPECT_EQ(MenuContext.Trans, Trans);
        TMenuItem* spectrum = Spectrum->MainMenu->Items();
        ASSERT_EQ(spectrum->Count(), 11);
        EXPECT_EQ(spectrum->Items(1)->Count(), 18);
        EXPECT_EQ(spectrum->Items(9)->Name(), "Settings1");
        EXPECT_FALSE(spectrum->Items(9)->Items(5)->Visible());
        TMenuItem* trans = Trans->MainMenu->Items();
        ASSERT_EQ(trans->Count(), 13);
        EXPECT_EQ(trans->Items(11)->Name(), "Settings1");
        EXPECT_FALSE(trans->Items(11)->Items(5)->Visible());
        TMenuItem* volt = VoltMeter->MainMenu->Items();
        EXPECT_EQ(volt->Items(2)->Count(), 10);
        EXPECT_EQ(volt->Items(7)->Items(6)->Name(), "SettingsMenuItem06");
        EXPECT_FALSE(volt->Items(7)->Items(6)->Visible());
        EXPECT_EQ(VoltMeter->FrequencyRangeMenu()->Name(), "SettingsMenuItem03");
        Application.ResetForTesting();
    }
}

TEST_F(Startup, ResolutionSetsDisplayGainAndRawLimit) {
    for (auto [bits, gain] :
         std::vector<std::pair<int, Extended>>{{8, 4}, {12, 10}, {14, 160}, {16, 2560}}) {
        TInstrumentConfig c = UsbFound(false);
        c.Resolution = bits;
        Start(c);
        EXPECT_EQ(MaxDisplayGain, gain) << bits;
        EXPECT_EQ(Main->Setting->wMaxRawValue(), (1 << bits) - 1) << bits;
        EXPECT_EQ(Main->Setting->wHardwareResolution(), bits);
        Application.ResetForTesting();
    }
    EXPECT_TRUE(Dialogs.Beeps.empty());
    TInstrumentConfig c = UsbFound(false);
    c.Resolution = 10;
    Start(c);
    EXPECT_EQ(MaxDisplayGain, 4); // kept: the 8 bits the driver starts with
    EXPECT_FALSE(Dialogs.Beeps.empty());
}

TEST_F(Startup, SplitCommandLineOpensTheJoinedFile) {
    WriteSettings(TempDir + "/My Set File.set", 0.75);
    WriteSettings(TempDir + "/My", 0.375);
    SetArgs({TempDir + "/My", "Set", "File.set"});
    Start(UsbFound(false));
    EXPECT_EQ(Main->Setting->rTrigTimeOut(), 0.75);
    EXPECT_EQ(Main->ScopeAcquisition.rTrigTimeOut, 0.75);
    EXPECT_TRUE(Dialogs.Boxes.empty());
}

TEST_F(Startup, CommandLineSettingsFileOpensTheWindowOfItsInstrument) {
    // (The spectrum window's activation takes the trigger time-out to 0;
    // a channel gain shows that the file was read.)
    TSettings s;
    s.SetGain(1, 3);
    s.SetdtActiveDevice(dtSpectrum);
    ASSERT_TRUE(s.WriteSettingsFile(TempDir + "/a.set"));
    SetArgs({TempDir + "/a.set"});
    Start(UsbFound(false));
    EXPECT_EQ(Main->Setting->GetGain(1), 3);
    EXPECT_TRUE(Main->SpectrumButton->Down());
    EXPECT_TRUE(Spectrum->Visible());
    EXPECT_FALSE(Scope->Visible());
    EXPECT_TRUE(Main->Visible());
}

TEST_F(Startup, SplitCommandLineWithoutSuchFileOpensNothing) {
    WriteSettings(TempDir + "/My", 0.375);
    SetArgs({TempDir + "/My", "Set", "File.set"});
    Start(UsbFound(false));
    EXPECT_EQ(Main->Setting->rTrigTimeOut(), 0.1);
    EXPECT_TRUE(Dialogs.Boxes.empty());
    EXPECT_FALSE(Application.Terminated());
}

TEST_F(Startup, QuitFileRunsTheExitSequence) {
    WriteSettings(TempDir + "/quit.set", 0.75);
    SetArgs({TempDir + "/quit.set"});
    Start(UsbFound(false));
    EXPECT_TRUE(Application.Terminated());
    EXPECT_EQ(IniValue("Common", "Interface"), "USB");
    EXPECT_NE(IniValue("MainWindow", "Width"), "<missing>");
    EXPECT_EQ(Main->Setting->rTrigTimeOut(), 0.1); // not loaded
    EXPECT_FALSE(Scope->Visible());
}

TEST_F(Startup, StartupSettingsFileFromIniIsRelativeToUserDirectory) {
    WriteSettings(TempDir + "/start.set", 0.625);
    WriteIni("[Common]\nInterface=USB\nStartup settings file=start.set\n");
    Start(UsbFound(false));
    EXPECT_EQ(Main->Setting->rTrigTimeOut(), 0.625);
}

TEST_F(Startup, OneChannelInstrument) {
    WriteIni("[Common]\nInterface=USB\nRead waveform method=Only current signals\n");
    TInstrumentConfig c = UsbFound(false);
    c.Channels = 1;
    Create(c);
    std::fill(Main->Ref2.begin(), Main->Ref2.end(), uint16_t{7});
    std::fill(Main->SpareBuffers[2].begin(), Main->SpareBuffers[2].end(), uint16_t{7});
    Activate();
    Clock.Advance(1000);

    int highest = Hw->lMaxRecordLength;
    auto all = [highest](const uint16_t* p, uint16_t v) {
        return std::all_of(p, p + highest + 1, [v](uint16_t s) { return s == v; });
    };
    EXPECT_TRUE(all(Hw->ChannelData[1], 0x8000));
    EXPECT_TRUE(all(Main->Ref1.data(), 0x8000));
    for (const TSampleBuffer& b : Main->SpareBuffers)
        EXPECT_TRUE(all(b.data(), 0x8000));
    EXPECT_TRUE(all(Main->Ref2.data(), 7));
    EXPECT_TRUE(all(Main->Ref3.data(), 0));
    EXPECT_FALSE(Main->asApplicationSetting->bReadCurrentSignals());
    EXPECT_EQ(wInstrumentChannels, 1);
    EXPECT_FALSE(Main->Setting->bSourceActive()[2]);
}

// The language at start-up, through the launcher's own start: whatever
// module is missing or incomplete, the start goes on, in English or in the
// module's language with English in its gaps, and a missing module or an
// unknown language name is told once, in readable words.
TEST_F(Startup, TheLanguageFallsBackToEnglishAndIsToldOnce) {
    const std::string german =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "langfix" / "lang049.dll")
            .string();
    struct Case {
        const char* Name;
        const char* Language; // the ini's word; "" none
        bool German;          // the German module (half the texts) is there
        bool English;         // the English module is there
        const char* Told;     // what the one message names; "" for none
        TLanguage Final;
        const char* Cancel; // a text the German module has
    } cases[] = {
        {"unknown name", "Klingon", false, true, "\"Klingon\"", lEnglish, "Cancel"},
        {"missing module", "Deutsch", false, true, "lang049.dll", lEnglish, "Cancel"},
        {"no module at all", "", false, false, "lang001.dll", lEnglish, "Cancel"},
        {"module with gaps", "Deutsch", true, true, "", lDeutsch, "Abbrechen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Application.ResetForTesting();
        Dialogs.Clear();
        std::filesystem::remove(TempDir + "/lang049.dll");
        std::filesystem::remove(TempDir + "/lang001.dll");
        if (c.German) std::filesystem::copy_file(german, TempDir + "/lang049.dll");
        if (c.English) std::filesystem::copy_file(EnglishModulePath(), TempDir + "/lang001.dll");
        std::string ini = "[Common]\nInterface=USB\n";
        if (*c.Language)
            ini += std::string("[Languages]\nApplicationLanguage=") + c.Language + "\n";
        WriteIni(ini);
        Start(UsbFound(false));
        EXPECT_FALSE(Application.Terminated());
        EXPECT_EQ(Hw->SearchCount, 1) << "the start went on";
        EXPECT_EQ(Main->asApplicationSetting->lAppLanguage(), c.Final);
        EXPECT_EQ(Main->Texts->AppText<6796>(), c.Cancel);
        // The gaps of a module, and every text without one, are English.
        EXPECT_EQ(Main->Texts->MenuText<7817>(), "Edit text");
        ASSERT_NE(Scope, nullptr);
        for (int i = 0; i < Scope->MainMenu->Items()->Count(); ++i)
            EXPECT_FALSE(Scope->MainMenu->Items()->Items(i)->Caption().empty()) << i;
        if (*c.Told) {
            ASSERT_EQ(Dialogs.Boxes.size(), 1u);
            EXPECT_NE(Dialogs.Boxes[0].Text.find(c.Told), std::string::npos)
                << Dialogs.Boxes[0].Text;
            EXPECT_EQ(Dialogs.Boxes[0].Text.find('%'), std::string::npos);
            EXPECT_EQ(Dialogs.Boxes[0].Flags, MB_OK | MB_ICONWARNING);
        } else {
            EXPECT_TRUE(Dialogs.Boxes.empty());
        }
    }
}

TEST_F(Startup, NothingFoundAndExitChosen) {
    std::string before = IniText();
    Create(TInstrumentConfig{});
    Activate();
    bool dialogShown = false;
    Later([&] {
        ASSERT_NE(Main->MissingInstrumentDlg, nullptr);
        dialogShown = true;
        Main->MissingInstrumentDlg->ExitBtn->Click();
    });
    Clock.Advance(1000);
    EXPECT_TRUE(dialogShown);
    EXPECT_TRUE(Application.Terminated());
    for (TSpeedButton* b : {Main->ScopeButton, Main->VoltButton, Main->TransButton,
                            Main->SpectrumButton, Main->GeneratorButton, Main->SettingsButton})
        EXPECT_TRUE(b->Enabled());
    for (TForm* f : std::initializer_list<TForm*>{Scope, VoltMeter, Spectrum, Trans})
        EXPECT_FALSE(f->Visible());
    EXPECT_FALSE(Hw->bPolling);
    EXPECT_EQ(IniText(), before);
    EXPECT_EQ(Main->Caption(),
              "KX520 (" + Main->Texts->AppText<7726>() + ") " + Main->Texts->AppText<31>());
}

TEST_F(Startup, NothingFoundThenFoundOnSearchingAgain) {
    TInstrumentConfig c = UsbFound(false);
    c.Found = false;
    Create(c);
    Activate();
    Later([&] {
        Hw->SearchHook = [](TKX520& hw) {
            hw.bInstrumentFound = true;
            hw.sInterface = "LPT1";
            hw.byConnection = kConnectionParallel;
            hw.nResolution = 12;
            return true;
        };
        Main->MissingInstrumentDlg->AgainBtn->Click();
    });
    Clock.Advance(1000);
    EXPECT_FALSE(Application.Terminated());
    EXPECT_EQ(MaxDisplayGain, 10);
    EXPECT_EQ(Main->Caption(), "KX520 (LPT1) " + Main->Texts->AppText<31>());
}

TEST_F(Startup, CloseBoxRunsTheExitSequence) {
    Start(UsbFound(false));
    Main->Close();
    EXPECT_TRUE(Main->bExiting);
    EXPECT_TRUE(Application.Terminated());
    EXPECT_EQ(IniValue("Common", "Interface"), "USB");
    EXPECT_NE(IniValue("MainWindow", "Left"), "<missing>");
}

TEST_F(Startup, RecordOnItsWayIsHandledBeforeTheIniIsWritten) {
    Start(UsbFound(false));
    Main->ScopeButton->SetDown(true);
    Main->ScopeButtonClick(nullptr);
    std::string before = IniText();
    bool iniWrittenAtDraw = true;
    static_cast<TTestScope*>(Scope)->OnDraw = [&] { iniWrittenAtDraw = IniText() != before; };
    Later([&] { Hw->OnMeasurementReady(Hw); });
    Main->ExitButtonClick(nullptr);
    EXPECT_FALSE(iniWrittenAtDraw);
    EXPECT_NE(IniText(), before);
    EXPECT_TRUE(Application.Terminated());
    EXPECT_FALSE(Hw->bPolling);
}

TEST_F(Startup, ExitInsideARecordFinishesAfterIt) {
    Start(UsbFound(false));
    Main->ScopeButton->SetDown(true);
    Main->ScopeButtonClick(nullptr);
    Main->VoltButton->SetDown(true);
    Main->VoltButtonClick(nullptr);
    std::string before = IniText();
    static_cast<TTestScope*>(Scope)->OnDraw = [&] {
        Main->ExitButtonClick(nullptr);
        EXPECT_EQ(IniText(), before);
        EXPECT_FALSE(Application.Terminated());
    };
    // The voltmeter's activation (it applies its display settings) is over.
    Application.ProcessMessages();
    CallLog.clear();
    Hw->OnMeasurementReady(Hw);
    EXPECT_EQ(CallLog,
              (std::vector<std::string>{"Scope.DrawMeasurement", "VoltMeter.MeasurementReady"}));
    EXPECT_NE(IniText(), before);
    EXPECT_TRUE(Application.Terminated());
}

TEST_F(Startup, ExitKeepsTheVoltmeterWidth) {
    Start(UsbFound(false));
    Main->Setting->SetmMeasureMode(mCh12);
    Main->ExitButtonClick(nullptr);
    EXPECT_EQ(IniValue("VoltmeterWindow", "Width"), "640");
    EXPECT_TRUE(Application.Terminated());
}

TEST_F(Startup, UnwritableIniShowsOneMessageAndStillEnds) {
    Start(UsbFound(false));
    std::string before = IniText();
    {
        TWriteBlocker blocker(TempDir, 1);
        Main->ExitButtonClick(nullptr);
    }
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_NE(Dialogs.Boxes[0].Text.find("Velmor.ini"), std::string::npos);
    EXPECT_TRUE(Application.Terminated());
    EXPECT_EQ(IniText(), before);
}

TEST_F(Startup, CalibrationFileThatCannotBeLoadedIsSwitchedOff) {
    WriteIni("[Common]\nInterface=USB\nStartup calibration file=/x/cal.cal\n"
             "Load calibration file=On\n");
    Create(UsbFound(false));
    Hw->wFeatures = 4;
    Activate();
    Clock.Advance(1000);
    EXPECT_TRUE(CalibrationDialog->CalibrationGrid->MixedMeasureMode());
    EXPECT_EQ(CalibrationDialog->sNotFoundText, Main->Texts->AppText<38660>());
    EXPECT_FALSE(Main->asApplicationSetting->bCalFileRead());
    EXPECT_FALSE(Main->asApplicationSetting->bUseCalFile());
}

TEST_F(Startup, TickHandsOverTheMemoDialogsAndHidesFourMenuItems) {
    Start(UsbFound(false));
    for (TCompleteDisplay* d : {Scope->Display, Trans->Display, Spectrum->Display}) {
        EXPECT_EQ(d->MemoColorDlg, MemoColorDlg);
        EXPECT_EQ(d->MemoTextDlg, MemoTextDlg);
    }
    EXPECT_FALSE(Scope->MainMenu->Items()->Items(11)->Items(4)->Visible());
    EXPECT_FALSE(Trans->MainMenu->Items()->Items(11)->Items(5)->Visible());
    EXPECT_FALSE(Spectrum->MainMenu->Items()->Items(9)->Items(5)->Visible());
    EXPECT_FALSE(VoltMeter->MainMenu->Items()->Items(7)->Items(6)->Visible());
    EXPECT_FALSE(Main->OwnSpeedButton1->Visible());
}

TEST_F(Startup, TickHidesTheExternalSourcesTheInstrumentLacksByTheirItems) {
    Create(UsbFound(false));
    Hw->bHasExternalTrigger = false;
    Hw->bHasAnalogExternalTrigger = true;
    Activate();
    Clock.Advance(1000);
    // Sources in menu order: 4 none, 5 external, 6 analog external.
    TMenuItem* sources = Scope->TriggerMenu->Items()->Items(0);
    ASSERT_EQ(sources->Items(5)->Name(), "TrigSourceMenuItem03");
    EXPECT_FALSE(sources->Items(4)->Visible());
    EXPECT_FALSE(sources->Items(5)->Visible());
    EXPECT_TRUE(sources->Items(6)->Visible());
    EXPECT_TRUE(sources->Items(0)->Visible());
    // The bar copies them as they are.
    TMenuItem* barSources = Scope->MainMenu->Items()->Items(7)->Items(0);
    EXPECT_FALSE(barSources->Items(5)->Visible());
    EXPECT_TRUE(barSources->Items(6)->Visible());
}

TEST_F(Startup, StartupWindowsOpenWhenFound) {
    WriteIni("[Common]\nInterface=USB\n[ScopeWindow]\nStartup=On\n"
             "[VoltmeterWindow]\nStartup=On\n[TransientRecorderWindow]\nStartup=On\n");
    Start(UsbFound(false));
    EXPECT_TRUE(Scope->Visible());
    EXPECT_TRUE(VoltMeter->Visible());
    EXPECT_FALSE(Trans->Visible());
    EXPECT_TRUE(Main->ScopeButton->Down());
    EXPECT_EQ(Main->asApplicationSetting->byStartupWindows(), 3);
    EXPECT_FALSE(Main->asApplicationSetting->TransPlacement().bStartup);
    // The oscilloscope opens too: the voltmeter keeps the shared acquisition.
    EXPECT_EQ(std::count(CallLog.begin(), CallLog.end(), "VoltMeter.SetAcquisitionDefaults"), 0);
    EXPECT_EQ(std::count(CallLog.begin(), CallLog.end(), "Scope.FullView5"), 1);
    EXPECT_TRUE(Hw->bPolling);
}

TEST_F(Startup, SplashShowsTheModelUntilTheTick) {
    CreateIntroScreen();
    IntroScreen->Show();
    Create(UsbFound(false));
    ASSERT_NE(IntroScreen, nullptr);
    EXPECT_NE(IntroScreen->InstrumentLabelC->Caption().find("KX520"), std::string::npos);
    Activate();
    Clock.Advance(1000);
    EXPECT_EQ(IntroScreen, nullptr);
}

// The driver shows nothing itself: what it reports while it is made (failed
// arrival and removal registrations, a missing firmware file) reaches the
// user as the same boxes through the launcher.
TEST_F(Startup, DriverReportsShowAsBoxesWithTheProgramTitle) {
    auto usb =
        std::make_unique<sim::TSimUsbBackend>(std::make_shared<sim::TSimInstrument>(), false);
    usb->RefuseRegistrations = true;
    UsbAccess().SetBackend(std::move(usb));
    const std::string title = Application.Title(); // the version is added after the driver
    Create(UsbFound(false));
    UsbAccess().SetBackend(nullptr);
    ASSERT_EQ(Dialogs.Boxes.size(), 3u);
    EXPECT_EQ(Dialogs.Boxes[0].Text, "RegisterDeviceNotification failed");
    EXPECT_EQ(Dialogs.Boxes[0].Flags, MB_OK | MB_ICONERROR);
    // The adapter opens; its removal registration is refused too.
    EXPECT_EQ(Dialogs.Boxes[1].Text, "Failed to register for device removal notification.");
    EXPECT_EQ(Dialogs.Boxes[1].Flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(Dialogs.Boxes[2].Text, "Error opening Kx520.hex : file not found");
    EXPECT_EQ(Dialogs.Boxes[2].Flags, MB_OK | MB_ICONINFORMATION);
    for (const auto& box : Dialogs.Boxes)
        EXPECT_EQ(box.Caption, title);
}

// The windows reach the launcher only as its registered services.
TEST_F(Startup, TheLauncherIsTheRegisteredServices) {
    EXPECT_EQ(LauncherServices(), nullptr);
    Create(UsbFound(false));
    TLauncherServices* services = LauncherServices();
    ASSERT_EQ(services, static_cast<TLauncherServices*>(Main));
    EXPECT_EQ(services->Setting, Main->Setting);
    EXPECT_EQ(services->Hardware, Main->Hardware);
    EXPECT_EQ(services->LauncherForm(), Main);
    EXPECT_EQ(services->TransButton, Main->TransButton);
    Application.ResetForTesting(); // frees the forms
    Main = nullptr;
    EXPECT_EQ(LauncherServices(), nullptr);
}

namespace kardeno::test {
namespace {

// The program's own driver on a machine that lists no parallel port, started
// with direct port rights (root) and no USB device.
class RootStart : public LauncherFixture {
protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        PortSurveyHook() = [] { return TPortSurvey{true, 0, false, false}; };
        PortAccess().SetBackend(nullptr);
        UsbAccess().SetBackend(std::make_unique<TModelUsbBackend>());
        PortBaseAddresses() = kDefaultPortBases;
    }
    void TearDown() override {
        LauncherFixture::TearDown();
        PortSurveyHook() = nullptr;
        PortAccess().SetBackend(nullptr);
        UsbAccess().SetBackend(nullptr);
        PortBaseAddresses() = kDefaultPortBases;
    }
    // Starts the launcher; true when the missing-instrument dialog came up
    // (its exit button is then chosen).
    bool StartReal() {
        TInstrumentConfig c;
        c.RealDriver = true;
        Create(c);
        Activate();
        bool missing = false;
        Later([&] {
            if (Main->MissingInstrumentDlg == nullptr) return;
            missing = true;
            Main->MissingInstrumentDlg->ExitBtn->Click();
        });
        Clock.Advance(1000);
        // Without the dialog no modal loop ran the call: run it now, while
        // the main window and `missing` still exist.
        Application.ProcessMessages();
        return missing;
    }
};

TEST_F(RootStart, AutoRunsOnTheSimulatedInstrument) {
    WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=Auto\n");
    EXPECT_FALSE(StartReal());
    EXPECT_FALSE(Application.Terminated());
    EXPECT_NE(SimulatedInstrument(), nullptr);
    // The simulated model has the generator.
    EXPECT_EQ(Main->Caption(), "KX520 AWG (LPT1) " + Main->Texts->AppText<31>());
}

TEST_F(RootStart, OffShowsTheMissingInstrumentDialog) {
    WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=Off\n");
    EXPECT_TRUE(StartReal());
    EXPECT_TRUE(Application.Terminated());
    EXPECT_EQ(SimulatedInstrument(), nullptr);
}

TEST_F(RootStart, TenMinutesOfPollingLeaveNothingForTheExit) {
    WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\n");
    EXPECT_FALSE(StartReal());
    const std::shared_ptr<sim::TSimInstrument> model = SimulatedInstrument();
    ASSERT_NE(model, nullptr);
    // Polling as the oscilloscope window starts it, waiting for a level the
    // sine never reaches.
    Main->Hardware->SettsTriggerSource(tsCh1);
    Main->Hardware->SetTriggerLevel(1, 250);
    Main->Hardware->SetrTrigTimeOut(-1);
    Main->Hardware->StartMeasuring();
    Clock.Advance(1000);
    const uint64_t afterOneSecond = model->CodesComputed();
    Clock.Advance(10 * 60 * 1000);
    EXPECT_TRUE(model->Running());
    EXPECT_EQ(model->CodesComputed(), afterOneSecond) << "waiting computes no samples";
    Main->ExitButtonClick(nullptr);
    EXPECT_TRUE(Application.Terminated());
    EXPECT_EQ(model->CodesComputed(), afterOneSecond) << "the exit computes no samples";
}

} // namespace
} // namespace kardeno::test

// Only the arbitrary-waveform generator starts as the program ini left it;
// the other generator kind keeps its output as it was, whatever the ini says
// (a missing key reads Off: a fresh home starts with the output off). The
// output comes on only with the whole setting kept and within the
// instrument's range.
TEST_F(Startup, GeneratorStateOnlyForTheArbitraryWaveformGenerator) {
    struct Case {
        const char* What;
        bool Present; // the arbitrary-waveform generator
        bool Enabled; // the other kind
        const char* Section;
        bool Output; // expected after the tick; -1 below: unchanged
        bool Changed;
        Extended Frequency;
    };
    const Case cases[] = {
        {"AWG, Off", true, true, "[GeneratorWindow]\nState=Off\nFrequency=1234\n", false, true,
         1234},
        {"AWG, On", true, true,
         "[GeneratorWindow]\nState=On\nFrequency=50\nKind=1\nAmplitude=0.5\nAttenuator=1\n"
         "Offset=0.1\nSymmetry=40\n",
         true, true, 50},
        // Kept by an earlier version, without the rest of the setting: what
        // the output would give is not known.
        {"AWG, On, the rest missing", true, true, "[GeneratorWindow]\nState=On\nFrequency=50\n",
         false, true, 50},
        {"AWG, On, beyond the instrument", true, true,
         "[GeneratorWindow]\nState=On\nFrequency=50\nKind=1\nAmplitude=2\nAttenuator=1\n"
         "Offset=0\nSymmetry=40\n",
         false, true, 50},
        {"AWG, On, unreadable", true, true,
         "[GeneratorWindow]\nState=On\nFrequency=50\nKind=5\nAmplitude=0.5\nAttenuator=1\n"
         "Offset=0\nSymmetry=40\n",
         false, true, 50},
        {"AWG, key missing", true, true, "", false, true, 1000},
        {"AWG, a window state", true, true, "[GeneratorWindow]\nState=Normal\n", false, true, 1000},
        {"other kind, On", false, true, "[GeneratorWindow]\nState=On\nFrequency=1234\n", false,
         false, 0},
        {"other kind, key missing", false, true, "", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TearDown();
        SetUp();
        WriteIni(std::string("[Common]\nInterface=USB\n") + c.Section);
        Create(UsbFound(false));
        Hw->bGeneratorPresent = c.Present;
        Hw->bGeneratorEnabled = c.Enabled;
        ASSERT_NE(FunctionGenerator, nullptr);
        const bool outputBefore = FunctionGenerator->Settings->Output();
        const Extended frequencyBefore = FunctionGenerator->Settings->Frequency();
        Activate();
        Clock.Advance(1000);
        ASSERT_EQ(Main->StartupTimer, nullptr);
        if (c.Changed) {
            EXPECT_EQ(FunctionGenerator->Settings->Output(), c.Output);
            EXPECT_EQ(FunctionGenerator->Settings->Frequency(), c.Frequency);
        } else {
            EXPECT_EQ(FunctionGenerator->Settings->Output(), outputBefore);
            EXPECT_EQ(FunctionGenerator->Settings->Frequency(), frequencyBefore);
        }
    }
}

// The calibration file fills the rows of the channels and the one after
// them; the trigger, voltmeter and generator rows keep the instrument's own
// values even when the file holds rows for them.
TEST_F(Startup, CalibrationFileFillsOnlyTheChannelRows) {
    const std::string file = TempDir + "/rows.cal";
    WriteIni("[Common]\nInterface=USB\nStartup calibration file=" + file +
             "\nLoad calibration file=On\n");
    Create(UsbFound(false));
    ASSERT_EQ(Hw->nChannels, 2);
    Hw->lGainMinimum = Hw->lOffsetMinimum = -32768;
    Hw->lGainMaximum = Hw->lOffsetMaximum = 32767;
    // The file: the dialog's grid saved with 100 + row everywhere.
    for (int r = 1; r <= kCalRows; ++r)
        for (int k = 1; k <= kCalDialogRanges; ++k) {
            CalibrationDialog->CalibrationTable[r][k].Gains.Fill(100 + r);
            CalibrationDialog->CalibrationTable[r][k].Offsets.Fill(150 + r);
        }
    CalibrationDialog->FormShow(CalibrationDialog); // the grid from the table
    ASSERT_TRUE(CalibrationDialog->SaveCalibrationFile(file));
    for (int r = 1; r <= kCalRows; ++r)
        for (int k = 1; k <= kCalDialogRanges; ++k) {
            CalibrationDialog->CalibrationTable[r][k].Gains.Fill(0);
            CalibrationDialog->CalibrationTable[r][k].Offsets.Fill(0);
        }
    // The instrument's own values.
    for (int r = 1; r <= kCalRows; ++r)
        for (int k = 1; k <= kCalEntries; ++k) {
            Hw->GainTable[r][k].Fill(7);
            Hw->OffsetTable[r][k].Fill(8);
        }
    Activate();
    Clock.Advance(1000);
    ASSERT_TRUE(Main->asApplicationSetting->bCalFileRead())
        << (Dialogs.Boxes.empty() ? std::string() : Dialogs.Boxes[0].Text);
    const int ranges = std::clamp(Hw->NumberOfRanges, 1, kCalEntries);
    for (int r = 1; r <= kCalRows; ++r) {
        SCOPED_TRACE(r);
        const bool copied = r <= 3;
        EXPECT_EQ(Hw->GainTable[r][1][1], copied ? 100 + r : 7);
        EXPECT_EQ(Hw->OffsetTable[r][ranges][2], copied ? 150 + r : 8);
    }
}

// An ini that exists but cannot be read stops nothing of the start: the
// start-up windows open, the settings reach the driver, polling starts and the
// start ends; the failure is told once.
TEST_F(Startup, UnreadableIniIsToldOnceAndTheStartGoesOn) {
    WriteIni("[Common]\nInterface=USB\n[ScopeWindow]\nStartup=On\n");
    Create(UsbFound(false));
    // Read while the launcher was made; by the time of the tick the program's
    // ini is one that exists but cannot be read, for root too: the one beside
    // the program is gone and the user's is a directory.
    std::filesystem::remove(IniPath());
    const std::string userIni = TempDir + "/config/kardeno/Velmor.ini";
    std::filesystem::create_directories(userIni);
    ASSERT_EQ(ProgramIniFileName(), userIni);
    Activate();
    Clock.Advance(1000);
    EXPECT_EQ(Main->StartupTimer, nullptr);
    EXPECT_TRUE(Scope->Visible());
    EXPECT_TRUE(Main->ScopeButton->Down());
    EXPECT_TRUE(Hw->bPolling);
    EXPECT_FALSE(Main->bStartingUp);
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_NE(Dialogs.Boxes[0].Text.find("Velmor.ini"), std::string::npos);
    // One launcher button of its own kind, however the start went.
    int own = 0;
    for (int i = 0; i < Main->ComponentCount(); ++i)
        own += dynamic_cast<TOwnSpeedButton*>(Main->Components(i)) != nullptr;
    EXPECT_EQ(own, 1);
}
