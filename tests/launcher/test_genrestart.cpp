// The function generator's whole setting over Exit and a new start, on the
// program's own forms and the simulated instrument: what its window showed
// at Exit comes back with the output, and the output that comes on at the
// start gives no more than was set, and the offset with it however it was
// entered. A file opened in any window leaves an output that is on as it is.
#include "platform/support_later.h"
#include "program_fixture.h"

#include "components/digfloat.h"
#include "components/twostate.h"
#include "components/voltdisp.h"
#include "dialogs/message.h"
#include "instruments/files/fileio.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class GeneratorRestart : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\n");
        StartProgram();
        ASSERT_TRUE(MainWindow->Hardware->bGeneratorPresent);
    }
    void ExitAndStartAgain() {
        MainWindow->ExitButton->Click();
        ASSERT_TRUE(Application.Terminated());
        Application.ResetForTesting();
        ForgetForms();
        StartProgram();
        ASSERT_NE(FunctionGenerator, nullptr);
    }
    // A fresh start with an ini that opens the voltmeter at start-up.
    void StartAgainWithTheVoltmeter() {
        MainWindow->ExitButton->Click();
        Application.ResetForTesting();
        ForgetForms();
        WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\n"
                 "[VoltmeterWindow]\nStartup=On\n");
        StartProgram();
        ASSERT_TRUE(VoltMeter->Visible());
    }
    static void OpenGenerator() {
        TSpeedButton* b = MainWindow->GeneratorButton;
        b->SetDown(true);
        b->OnClick(b);
        Application.ProcessMessages();
        // Without a window manager its activation as the window system runs it.
        FunctionGenerator->FormActivate(FunctionGenerator);
    }
    // Keys as the keypad sends them.
    static void Type(const std::vector<uint16_t>& keys) {
        for (uint16_t k : keys)
            FunctionGenerator->HandleEntryKey(k, 0);
    }

    struct TShown {
        uint8_t Kind;
        Extended Frequency, Amplitude, Offset, DutyCycle;
        uint8_t Attenuator;
        bool Output;
        std::string Waveform;
        friend bool operator==(const TShown&, const TShown&) = default;
    };
    static TShown Shown() {
        const TFuncGenSettings& s = *FunctionGenerator->Settings;
        return {s.SignalKind(), s.Frequency(),  s.Amplitude(), s.DCOffset(),
                s.DutyCycle(),  s.Attenuator(), s.Output(),    s.WaveformName()};
    }
    static std::string Describe(const TShown& s) {
        return "kind " + IntToStr(s.Kind) + ", " + FloatToStr(s.Frequency) + " Hz, " +
               FloatToStr(s.Amplitude) + " V at step " + IntToStr(s.Attenuator) + ", offset " +
               FloatToStr(s.Offset) + ", duty " + FloatToStr(s.DutyCycle) + ", output " +
               (s.Output ? "on" : "off") + ", " + s.Waveform;
    }
    TKX520& Hw() { return *MainWindow->Hardware; }

    // The voltmeter's mean of channel 1 (its third read-out as it opens) in
    // volts; -100 for no number.
    static double ShownMean() {
        TVoltDisplay* display = VoltMeter->DisplayGroups[1][3].Display;
        const std::string text = ReadOutText(*display);
        if (text.find_first_of("0123456789") == std::string::npos) return -100;
        const double v = std::stod(text);
        return display->UnitsCaption().rfind("m", 0) == 0 ? v / 1000 : v;
    }
    // Records until the mean has read near the value for two seconds (the
    // voltmeter's ranges settle first); at most 30 s.
    void MeasureMean(double volts) {
        for (int i = 0, steady = 0; i < 300 && steady < 20; ++i) {
            Clock.Advance(100);
            Application.ProcessMessages();
            steady = std::fabs(ShownMean() - volts) <= 0.01 ? steady + 1 : 0;
        }
    }
};

TEST_F(GeneratorRestart, TheWholeSettingAtMinus20dBComesBackAsLeft) {
    OpenGenerator();
    TFunctionGenerator* g = FunctionGenerator;
    g->SignalTypeClick(g->rbTriangle);
    g->VoltageAttButtonClick(g->AttMin20Button);
    // 0.5 V typed: A 0 . 5 Enter.
    Type({'A', '0', 110, '5', 13});
    // An offset and a symmetry by their sliders, the frequency typed.
    g->DCOffsetSlider->SetPosition(100);
    g->DutyCycleSlider->SetPosition(300);
    Type({'F', '2', '5', '0', '0', 13});
    g->TwoStateSwitch1->SetpOn(true);
    const TShown left = Shown();
    ASSERT_EQ(left.Attenuator, 1);
    ASSERT_NEAR(static_cast<double>(left.Amplitude), 0.5, 0.001);
    ASSERT_EQ(left.Kind, kKindTriangle);
    ASSERT_NE(left.Offset, 0);
    ASSERT_EQ(left.DutyCycle, 30);
    ASSERT_NEAR(static_cast<double>(left.Frequency), 2500, 0.5);
    ASSERT_TRUE(left.Output);

    ExitAndStartAgain();

    // Before the window is opened the instrument already plays the setting
    // as it was left, no more.
    EXPECT_EQ(Shown(), left) << Describe(Shown()) << "\n" << Describe(left);
    EXPECT_TRUE(Hw().bGenOutput);
    EXPECT_EQ(Hw().rGenAmplitude, left.Amplitude);
    EXPECT_EQ(Hw().rGenOffset, left.Offset);
    EXPECT_EQ(Hw().byGenSignalType, kKindTriangle);

    // The window shows it: -20 dB, the amplitude with four decimals.
    OpenGenerator();
    g = FunctionGenerator;
    EXPECT_EQ(Shown(), left) << Describe(Shown());
    EXPECT_TRUE(g->AttMin20Button->Down());
    EXPECT_TRUE(g->rbTriangle->Down());
    EXPECT_TRUE(g->TwoStateSwitch1->pOn());
    EXPECT_EQ(g->AmplitudeDisplay->NumberOfDigitsAfterSeparator(), 4);
    EXPECT_EQ(g->AmplitudeDisplay->Value(), left.Amplitude);
    EXPECT_EQ(g->DutyReadout->Caption(), " 30.0%");

    // Twice more: nothing creeps.
    ExitAndStartAgain();
    ExitAndStartAgain();
    OpenGenerator();
    EXPECT_EQ(Shown(), left) << Describe(Shown());
}

// The window widened to its keypad (Shift and the period key) comes back
// widened after hiding and after a new start, and narrowed as it was left;
// the keypad shows what is typed.
TEST_F(GeneratorRestart, TheWidenedWindowComesBackAsLeft) {
    OpenGenerator();
    EXPECT_FALSE(FunctionGenerator->Expanded()) << "narrow on a fresh start";
    FunctionGenerator->HandleEntryKey(190, 1); // Shift and the period key
    ASSERT_TRUE(FunctionGenerator->Expanded());
    const int wide = FunctionGenerator->Width();
    Type({68, 109, 49}); // an offset entry: minus, 1
    EXPECT_EQ(FunctionGenerator->EntryText(), "-1");
    Type({27});
    MainWindow->GeneratorButton->Press(); // hidden
    ASSERT_FALSE(FunctionGenerator->Visible());
    OpenGenerator();
    EXPECT_TRUE(FunctionGenerator->Expanded()) << "after hiding";
    ExitAndStartAgain();
    OpenGenerator();
    EXPECT_TRUE(FunctionGenerator->Expanded()) << "after a new start";
    EXPECT_NEAR(FunctionGenerator->Width(), wide, 8); // within a frame
    EXPECT_TRUE(FunctionGenerator->Button_Enter->Visible());
    FunctionGenerator->ExpandButtonClick(FunctionGenerator->ExpandButton);
    ExitAndStartAgain();
    OpenGenerator();
    EXPECT_FALSE(FunctionGenerator->Expanded());
    EXPECT_LT(FunctionGenerator->Width(), wide);
}

TEST_F(GeneratorRestart, AWaveformFileComesBackWithItsSetting) {
    // A stored measurement of 1024 samples on the 2 V range at 50 kHz.
    const std::string base = TempDir + "/wave";
    std::vector<uint16_t> ch1(1024);
    for (size_t i = 0; i < ch1.size(); ++i)
        ch1[i] = static_cast<uint16_t>(i * 64);
    WriteWaveformFiles(base, ch1, 2, 50000);
    if (HasFatalFailure()) return;

    OpenGenerator();
    TFunctionGenerator* g = FunctionGenerator;
    Dialogs.AnswerFile(base + ".DAT");
    g->SignalTypeClick(g->rbFile);
    ASSERT_EQ(g->Settings->SignalKind(), kKindArbitrary);
    ASSERT_EQ(g->Settings->WaveformName(), base + ".DAT");
    // Played softer and slower than recorded.
    g->VoltageAttButtonClick(g->AttMin20Button);
    g->Settings->SetFrequency(20000);
    g->TwoStateSwitch1->SetpOn(true);
    const TShown left = Shown();
    ASSERT_EQ(left.Attenuator, 1);
    ASSERT_TRUE(left.Output);

    ExitAndStartAgain();

    EXPECT_EQ(Shown(), left) << Describe(Shown()) << "\n" << Describe(left);
    EXPECT_TRUE(Hw().bGenOutput);
    EXPECT_EQ(Hw().byGenSignalType, kKindArbitrary);
    EXPECT_EQ(Hw().rGenAmplitude, left.Amplitude);
    EXPECT_TRUE(Dialogs.Boxes.empty());
    OpenGenerator();
    EXPECT_EQ(Shown(), left) << Describe(Shown());
    EXPECT_TRUE(FunctionGenerator->rbFile->Down());
    EXPECT_EQ(FunctionGenerator->FileName(), base + ".DAT");

    // The file gone before the next start: not played, the output off.
    ASSERT_TRUE(DeleteFile(base + ".DAT"));
    ExitAndStartAgain();
    EXPECT_NE(FunctionGenerator->Settings->SignalKind(), kKindArbitrary);
    EXPECT_FALSE(FunctionGenerator->Settings->Output());
    EXPECT_FALSE(Hw().bGenOutput);
}

// The offset over Exit and start, however it was entered: the output comes
// back with it, the voltmeter's mean reads it and the window's offset
// read-out and slider show it. A negative DC level, which the offset holds in
// the DC kind, keeps its polarity the same way.
TEST_F(GeneratorRestart, TheOffsetComesBackHoweverItWasEntered) {
    struct TCase {
        uint8_t Kind, Attenuator;
        double Offset;
        bool Keypad;
    };
    const TCase cases[] = {
        {kKindSine, 0, 1.0, true},   {kKindSine, 0, 1.0, false},  {kKindSine, 0, -0.2, true},
        {kKindSine, 0, -0.2, false}, {kKindSine, 1, 1.0, true},   {kKindSine, 1, 1.0, false},
        {kKindSine, 1, -0.2, true},  {kKindSine, 1, -0.2, false}, {kKindDC, 0, -2.0, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Kind == kKindDC ? "DC level" : "offset") + " " +
                     std::to_string(c.Offset) + (c.Attenuator ? " at -20 dB" : " at 0 dB") +
                     (c.Keypad ? " by keypad" : " by slider"));
        StartAgainWithTheVoltmeter();
        if (HasFatalFailure()) return;
        OpenGenerator();
        TFunctionGenerator* g = FunctionGenerator;
        if (c.Kind == kKindDC) {
            // The level typed: A - 2 Enter.
            g->SignalTypeClick(g->rbDC);
            Type({'A', 109, '2', 13});
        } else {
            g->SignalTypeClick(g->rbSine);
            // 2 V at 0 dB, 0.2 V at -20 dB, typed: A 2 Enter, A 0 . 2 Enter.
            if (c.Attenuator == 0)
                Type({'A', '2', 13});
            else
                Type({'A', '0', 110, '2', 13});
            const double factor = c.Attenuator == 0 ? 1 : 10;
            if (c.Keypad) {
                // The keypad's buttons; they take the volts of the 0 dB step:
                // at -20 dB ten times the offset wanted.
                g->SelectOffsetBtn->Click();
                for (char ch : FloatToStr(c.Offset * factor))
                    (ch == '-'   ? g->Button_minus
                     : ch == '.' ? g->Button_dot
                                 : g->KeypadButtons[static_cast<size_t>(ch - '0')])
                        ->Click();
                g->Button_Enter->Click();
            } else {
                g->DCOffsetSlider->SetPosition(static_cast<int>(
                    std::lround(c.Offset * factor / 12 * g->DCOffsetSlider->Max())));
            }
        }
        ASSERT_EQ(g->Settings->Attenuator(), c.Attenuator);
        g->TwoStateSwitch1->SetpOn(true);
        const TShown left = Shown();
        ASSERT_NEAR(static_cast<double>(left.Offset), c.Offset, 0.005);
        const std::string readout = g->OffsetReadout->Caption();
        const int position = g->DCOffsetSlider->Position();
        MeasureMean(c.Offset);
        ASSERT_NEAR(ShownMean(), c.Offset, 0.01);

        ExitAndStartAgain();

        // The output on again with the whole setting, the offset among it.
        EXPECT_EQ(Shown(), left) << Describe(Shown()) << "\n" << Describe(left);
        EXPECT_TRUE(Hw().bGenOutput);
        EXPECT_EQ(Hw().rGenOffset, left.Offset);
        ASSERT_TRUE(VoltMeter->Visible());
        MeasureMean(c.Offset);
        EXPECT_NEAR(ShownMean(), c.Offset, 0.01);
        // The window shows it, and opening it changes nothing.
        OpenGenerator();
        g = FunctionGenerator;
        EXPECT_EQ(Shown(), left) << Describe(Shown());
        EXPECT_EQ(g->OffsetReadout->Caption(), readout);
        EXPECT_EQ(g->DCOffsetSlider->Position(), position);
        EXPECT_EQ(Hw().rGenOffset, left.Offset);
    }
}

// What the generator puts out while its output is on, as the driver holds it.
struct TOutput {
    uint8_t Kind;
    Extended Frequency, Amplitude, Offset, Symmetry;
    bool On;
    friend bool operator==(const TOutput&, const TOutput&) = default;
};
TOutput OutputOf(const TKX520& hw) {
    return {hw.byGenSignalType, hw.rGenFrequency, hw.rGenAmplitude,
            hw.rGenOffset,      hw.rGenSymmetry,  hw.bGenOutput};
}

// Every kind of file opened in every window that opens it, and the file the
// launcher is handed, while the generator's output is on at 5 V: the output
// stays as it was, and so does the generator's window. With the output off a
// file with a generator section still brings its setting, and one without
// leaves the generator as it is.
TEST_F(GeneratorRestart, AFileOpenedLeavesTheOutputThatIsOnAsItIs) {
    StartAgainWithTheVoltmeter();
    if (HasFatalFailure()) return;
    // A launcher button pressed or released.
    auto press = [](TSpeedButton* b, bool down) {
        b->SetDown(down);
        b->OnClick(b);
        Application.ProcessMessages();
    };
    auto file = [](TMainMenu* menu, int item) { return menu->Items()->Items(0)->Items(item); };
    const std::string dir = TempDir + "/";
    auto save = [&](TMainMenu* menu, int item, const std::string& name) {
        Dialogs.AnswerFile(dir + name);
        file(menu, item)->Click();
        Application.ProcessMessages();
        ASSERT_TRUE(std::filesystem::exists(dir + name)) << name;
    };

    // The files hold another setting: a triangle of 2.5 kHz, 1 V at -20 dB,
    // offset 0.1 V, output on.
    OpenGenerator();
    TFunctionGenerator* g = FunctionGenerator;
    g->SignalTypeClick(g->rbTriangle);
    Type({'A', '1', 13});
    Type({'F', '2', '5', '0', '0', 13});
    g->DCOffsetSlider->SetPosition(171);
    g->TwoStateSwitch1->SetpOn(true);
    ASSERT_EQ(g->Settings->Attenuator(), 1);
    const TShown inFiles = Shown();
    // A voltmeter log of three seconds, the voltmeter measuring alone; its
    // settings file holds no generator section.
    Dialogs.AnswerFile(dir + "log.log");
    Later([this] {
        Clock.Advance(3000);
        ASSERT_NE(VoltMeter->LogDialog, nullptr);
        // Stop, and Stop again in the question it asks.
        Later([] { VoltMeter->LogStopQuestion->OKButton->Click(); });
        VoltMeter->LogDialog->CancelButton->Click();
    });
    VoltMeter->SaveAquisitionBtn->Click();
    ASSERT_TRUE(std::filesystem::exists(dir + "log.geg"));
    ASSERT_FALSE(TMemIniFile(dir + "log.geg").SectionExists("Function generator"));
    // The recorder's file; the recorder hides the other instruments while
    // it is open.
    press(MainWindow->TransButton, true);
    ASSERT_TRUE(Trans->Visible());
    // A short record to save (an empty recorder has none).
    MainWindow->Setting->SetlRecordLength(100);
    RecordFromStart();
    save(Trans->MainMenu, 5, "recorder.dat");
    press(MainWindow->TransButton, false);
    for (TSpeedButton* b :
         {MainWindow->VoltButton, MainWindow->ScopeButton, MainWindow->SpectrumButton})
        press(b, true);
    ASSERT_TRUE(Scope->Visible() && Spectrum->Visible() && VoltMeter->Visible());
    save(Scope->MainMenu, 5, "scopetext.dat");
    file(Scope->MainMenu, 3)->Items(0)->Click(); // binary
    save(Scope->MainMenu, 5, "scopebin.dat");
    file(Scope->MainMenu, 3)->Items(1)->Click(); // text again
    save(Spectrum->MainMenu, 5, "spectrum.dat");
    save(Scope->MainMenu, 0, "settings.set");

    // The output on at 5 V.
    g->SignalTypeClick(g->rbSine);
    Type({'A', '5', 13});
    Type({'F', '1', '0', '0', '0', 13});
    ASSERT_TRUE(g->Settings->Output());
    const TShown live = Shown();
    const TOutput output = OutputOf(Hw());
    ASSERT_NEAR(static_cast<double>(output.Amplitude), 5, 0.01);
    ASSERT_NE(live, inFiles);

    enum class TWay { Waveform, Settings, Launcher };
    struct TCase {
        const char* File;
        const char* Window;
        TWay Way;
    };
    // Each file in each window that opens it: a measurement by File > Open
    // waveform, a settings file by File > Open settings; the launcher as
    // another start hands it its command line.
    auto run = [&](const TCase& c) {
        SCOPED_TRACE(std::string(c.File) + " in the " + c.Window);
        if (c.Way == TWay::Launcher) {
            MainWindow->OpenStartupFile(dir + c.File);
        } else {
            const std::string w = c.Window;
            TMainMenu* menu = w == "scope"      ? Scope->MainMenu
                              : w == "recorder" ? Trans->MainMenu
                              : w == "spectrum" ? Spectrum->MainMenu
                                                : VoltMeter->MainMenu;
            Dialogs.AnswerFile(dir + c.File);
            file(menu, c.Way == TWay::Waveform ? 6 : 1)->Click();
        }
        Application.ProcessMessages();
        Clock.Advance(500);
        Application.ProcessMessages();
        // Opened without a word.
        if (c.Way == TWay::Waveform) {
            EXPECT_EQ(MainWindow->sShownDataFileName, dir + c.File);
        }
        EXPECT_TRUE(Dialogs.Boxes.empty()) << Dialogs.Boxes.front().Text;
        Dialogs.Boxes.clear();
        EXPECT_EQ(OutputOf(Hw()), output);
        EXPECT_EQ(Shown(), live) << Describe(Shown());
        EXPECT_TRUE(FunctionGenerator->TwoStateSwitch1->pOn());
        EXPECT_EQ(FunctionGenerator->AmplitudeDisplay->Value(), live.Amplitude);
    };
    for (const TCase& c : std::initializer_list<TCase>{
             {"scopetext.dat", "scope", TWay::Waveform},
             {"scopetext.dat", "spectrum", TWay::Waveform},
             {"scopebin.dat", "scope", TWay::Waveform},
             {"scopebin.dat", "spectrum", TWay::Waveform},
             {"recorder.dat", "scope", TWay::Waveform},
             {"spectrum.dat", "spectrum", TWay::Waveform},
             {"log.log", "scope", TWay::Waveform},
             {"log.log", "spectrum", TWay::Waveform},
             {"settings.set", "scope", TWay::Settings},
             {"settings.set", "voltmeter", TWay::Settings},
             {"settings.set", "spectrum", TWay::Settings},
             {"scopetext.geg", "scope", TWay::Settings},
             {"scopetext.ref", "spectrum", TWay::Settings},
             {"log.geg", "voltmeter", TWay::Settings},
             {"log.geg", "scope", TWay::Settings},
             {"settings.set", "launcher", TWay::Launcher},
         })
        run(c);
    press(MainWindow->TransButton, true);
    ASSERT_TRUE(Trans->Visible());
    for (const TCase& c : std::initializer_list<TCase>{
             {"recorder.dat", "recorder", TWay::Waveform},
             {"scopetext.dat", "recorder", TWay::Waveform},
             {"scopebin.dat", "recorder", TWay::Waveform},
             {"log.log", "recorder", TWay::Waveform},
             {"settings.set", "recorder", TWay::Settings},
             {"log.geg", "recorder", TWay::Settings},
         })
        run(c);

    // The output off: a file with the section brings its setting, the output
    // staying off; one without leaves the generator as it is.
    g = FunctionGenerator;
    g->TwoStateSwitch1->SetpOn(false);
    const TShown off = Shown();
    Dialogs.AnswerFile(dir + "log.geg");
    file(Trans->MainMenu, 1)->Click();
    Application.ProcessMessages();
    EXPECT_EQ(Shown(), off) << Describe(Shown());
    Dialogs.AnswerFile(dir + "settings.set");
    file(Trans->MainMenu, 1)->Click();
    Application.ProcessMessages();
    TShown taken = inFiles;
    taken.Output = false;
    EXPECT_EQ(Shown(), taken) << Describe(Shown()) << "\n" << Describe(taken);
    EXPECT_FALSE(Hw().bGenOutput);
}

} // namespace
