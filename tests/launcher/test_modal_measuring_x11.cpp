// The program's windows go on measuring and drawing while one of its modal
// dialogs is open, on a real screen with the real dialogs: a recorder record
// at 10 ms per sample while Program settings and then its file dialog stay
// open five seconds each (the record grows and its trace changes), and the
// voltmeter while Program settings, its file dialog and then the voltmeter's
// own File > Open settings dialog stay open five seconds each (its reading
// follows the signal, which the generator changes meanwhile). Five seconds
// are the program's: its clock moves on 2 ms at every turn of whichever
// message loop runs. Screenshots of each moment are written beside the test
// (or into KARDENO_SHOT_DIR): modal_<window>_<dialog>.png.
#include "program_fixture.h"
#include "support_launcher.h"

#include "components/voltdisp.h"
#include "core/settings.h"
#include "instruments/generator/funcgensettings.h"
#include "launcher/progset.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/forms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace kardeno::test {
namespace {

class MeasuringBehindDialogs : public SimProgramFixture {
protected:
    void SetUp() override {
        SimProgramFixture::SetUp();
        // The generator's output is cabled to channel 1.
        WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\nSimulatorLoopback=On\n");
        // The real dialogs.
        SetDialogService(nullptr);
    }
    void TearDown() override {
        Application.OnIdle = nullptr;
        SimProgramFixture::TearDown();
    }

    // The program's clock: every turn of any message loop (also the dialogs'
    // own) moves it StepMs on, so that its timers fire, then Watch runs.
    void StartClock(uint64_t stepMs) {
        GiveUpAt = Now() + kGiveUpMs;
        Pump = std::make_unique<QTimer>();
        Pump->setInterval(0);
        QObject::connect(Pump.get(), &QTimer::timeout, [this, stepMs] {
            if (InPump) return; // a timer's handler let the messages through
            InPump = true;
            Clock.Advance(stepMs);
            if (Now() > GiveUpAt && !GaveUp) {
                // Only against a hang: the dialogs close, the test fails.
                GaveUp = true;
                ADD_FAILURE() << "not done after " << kGiveUpMs << " ms of the program's clock";
                if (QDialog* f = FileDialog()) f->reject();
                if (TProgramSettingsDialog* d = SettingsDialog()) d->OKBtn->Click();
                if (Main->bTransientRecording) Trans->StopButton->Click();
            }
            if (Watch && !GaveUp) Watch();
            InPump = false;
        });
        Pump->start();
    }
    // Runs action from the next turn of a message loop that waits for
    // events (the program's own or a modal dialog's), as a user's click
    // would: never inside a handler that lets messages through.
    void AtLoop(std::function<void()> action) {
        Pending = std::move(action);
        Application.OnIdle = [this](TObject*, bool&) {
            if (!Pending) return;
            std::function<void()> run = std::move(Pending);
            Pending = nullptr;
            run();
        };
    }
    uint64_t Now() { return Clock.TickMs(); }

    TProgramSettingsDialog* SettingsDialog() const {
        for (int i = 0; i < Screen.FormCount(); ++i)
            if (auto* d = dynamic_cast<TProgramSettingsDialog*>(Screen.Forms(i)); d && d->Visible())
                return d;
        return nullptr;
    }
    static QDialog* FileDialog() {
        return qobject_cast<QDialog*>(QApplication::activeModalWidget());
    }
    // The file dialog beside the instrument window too.
    static void MoveAside(QDialog* dialog, TForm* window) {
        dialog->move(window->Left() + window->Width() + 10, window->Top() + 330);
    }
    // The screen as the user sees it: the drawing of the program's last
    // moments has reached it first (its rounds go at the screen's pace,
    // while the program's clock runs faster here).
    static void Shot(const std::string& name) {
        while (ScreenFlushPending())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(QString::fromStdString(ShotPath(name)));
    }
    // The settings dialog beside the instrument window, so that the shot
    // shows both.
    void MoveAside(TForm* dialog, TForm* window) {
        dialog->SetLeft(window->Left() + window->Width() + 10);
        dialog->SetTop(window->Top());
    }
    // The channel 1 RMS read-out as the user reads it, in volts.
    double ShownRms() {
        TVoltDisplay* display = VoltMeter->DisplayGroups[1][1].Display;
        const std::string text = ReadOutText(*display);
        if (text.find_first_of("0123456789") == std::string::npos) return -1;
        const double v = std::stod(text);
        return display->UnitsCaption().rfind("m", 0) == 0 ? v / 1000 : v;
    }
    // The recorder's graph as it is drawn.
    std::unique_ptr<TBitmap> Graph() {
        auto shot = std::make_unique<TBitmap>();
        PaintTo(Trans->Display->GraphDisplay, shot.get());
        return shot;
    }
    static bool Same(TBitmap& a, TBitmap& b) {
        if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
        for (int y = 0; y < a.Height(); y += 2)
            for (int x = 0; x < a.Width(); ++x)
                if (a.Canvas->Pixels(x, y) != b.Canvas->Pixels(x, y)) return false;
        return true;
    }
    // The generator on channel 1: a sine of frequency and amplitude (peak),
    // or its output off (the simulator's own sine of 0.5 V).
    void Generate(bool on, double frequency = 1000, double amplitude = 0.25) {
        TFuncGenSettings& g = *FunctionGenerator->Settings;
        g.SetSignalKind(0);
        g.SetFrequency(frequency);
        g.SetAmplitude(amplitude);
        g.SetOutput(on);
    }

    // Far beyond what either test takes on the program's clock.
    static constexpr uint64_t kGiveUpMs = 120000;
    std::unique_ptr<QTimer> Pump;
    bool InPump = false;
    bool GaveUp = false;
    uint64_t GiveUpAt = 0;
    std::function<void()> Watch;
    std::function<void()> Pending;
};

// A phase: a dialog open from Since on, done once five seconds of the
// program's clock have passed and what must change has changed.
struct TPhase {
    int Step = 0;
    uint64_t Since = 0;
};

TEST_F(MeasuringBehindDialogs, TheRecorderRecordsBehindProgramSettingsAndItsFileDialog) {
    StartProgram();
    Press(Main->GeneratorButton, true);
    // A slow sine, so that the trace changes from sample to sample.
    Generate(true, 0.5, 0.5);
    Press(Main->TransButton, true);
    ASSERT_TRUE(Trans->Visible());
    TSettings& live = *Main->Setting;
    live.SetAutoRanging(1, false);
    live.SetSensitivity(1, 0.8);
    live.SetrTransSampleTime(0.01);
    live.SetlRecordLength(1500);
    TKX520& driver = *Main->Hardware;

    TPhase phase;
    int32_t samplesAtStart = 0;
    std::unique_ptr<TBitmap> graphAtStart;
    int32_t grewInSettings = -1, grewInFileDialog = -1;
    bool changedInSettings = false, changedInFileDialog = false;
    bool fileDialogSeen = false;
    HWND open = AllocateHWnd([this](TMessage&) { Main->SettingsButton->Click(); });
    Watch = [&] {
        switch (phase.Step) {
        case 0: // the record under way: Program settings from the launcher
            if (driver.lRecordedSamples < 50) return;
            phase.Step = 1;
            // Posted: the record's own loop opens it, as it takes a click.
            PostMessage(open, WM_USER, 0, 0);
            return;
        case 1:
            if (TProgramSettingsDialog* d = SettingsDialog()) {
                MoveAside(d, Trans);
                phase = {2, Now()};
                samplesAtStart = driver.lRecordedSamples;
                graphAtStart = Graph();
            }
            return;
        case 2: // Program settings open
            if (Now() - phase.Since < 5000 || driver.lRecordedSamples - samplesAtStart < 400)
                return;
            grewInSettings = driver.lRecordedSamples - samplesAtStart;
            changedInSettings = !Same(*graphAtStart, *Graph());
            Shot("modal_recorder_settings.png");
            phase.Step = 3;
            // Its start-up page's Change button: the file dialog.
            AtLoop([this] {
                // A start-up window ticked: its settings file may be chosen.
                SettingsDialog()->OscilloscopeCheckBox->SetChecked(true);
                SettingsDialog()->ChangeButton->Click();
            });
            return;
        case 3:
            if (FileDialog() && FileDialog()->isVisible() && !SettingsDialog()->Active()) {
                fileDialogSeen = true;
                MoveAside(FileDialog(), Trans);
                phase = {4, Now()};
                samplesAtStart = driver.lRecordedSamples;
                graphAtStart = Graph();
            }
            return;
        case 4: // the file dialog open over Program settings
            if (Now() - phase.Since < 5000 || driver.lRecordedSamples - samplesAtStart < 400)
                return;
            grewInFileDialog = driver.lRecordedSamples - samplesAtStart;
            changedInFileDialog = !Same(*graphAtStart, *Graph());
            Shot("modal_recorder_filedialog.png");
            FileDialog()->reject();
            phase.Step = 5;
            AtLoop([this] { SettingsDialog()->OKBtn->Click(); });
            return;
        case 5:
            if (SettingsDialog() || !Main->bTransientRecording) return;
            phase.Step = 6;
            Trans->StopButton->Click();
            return;
        default:
            return;
        }
    };
    StartClock(2);
    Trans->StartButton->Click(); // returns when the record has ended
    for (int i = 0; i < 4; ++i)
        Application.ProcessMessages(); // its end
    Pump.reset();
    DeallocateHWnd(open);

    EXPECT_EQ(phase.Step, 6);
    EXPECT_TRUE(fileDialogSeen);
    // At 10 ms per sample five seconds are 500 samples.
    EXPECT_GE(grewInSettings, 400);
    EXPECT_GE(grewInFileDialog, 400);
    EXPECT_TRUE(changedInSettings) << "the trace was drawn behind Program settings";
    EXPECT_TRUE(changedInFileDialog) << "the trace was drawn behind the file dialog";
    EXPECT_FALSE(Main->bTransientRecording);
}

TEST_F(MeasuringBehindDialogs, TheVoltmeterMeasuresBehindProgramSettingsAndFileDialogs) {
    StartProgram();
    Press(Main->GeneratorButton, true);
    Press(Main->VoltButton, true);
    ASSERT_TRUE(VoltMeter->Visible());
    Measure(3000);
    ASSERT_NEAR(ShownRms(), 0.354, 0.01);

    // The reading expected while each dialog is open: the generator changes
    // the signal as the dialog opens.
    struct TExpect {
        bool GeneratorOn;
        double Rms;
    };
    const TExpect phases[] = {{true, 0.177}, {false, 0.354}, {true, 0.177}};
    TPhase phase;
    int met = 0;
    bool ownFileDialogSeen = false;
    auto opened = [&](int n) {
        phase = {phase.Step + 1, Now()};
        Generate(phases[n].GeneratorOn);
    };
    auto done = [&](int n) {
        return Now() - phase.Since >= 5000 && std::fabs(ShownRms() - phases[n].Rms) < 0.01;
    };
    Watch = [&] {
        switch (phase.Step) {
        case 0:
            if (TProgramSettingsDialog* d = SettingsDialog()) {
                MoveAside(d, VoltMeter);
                opened(0);
            }
            return;
        case 1: // Program settings open
            if (!done(0)) return;
            ++met;
            Shot("modal_voltmeter_settings.png");
            phase.Step = 2;
            AtLoop([this] {
                // A start-up window ticked: its settings file may be chosen.
                SettingsDialog()->OscilloscopeCheckBox->SetChecked(true);
                SettingsDialog()->ChangeButton->Click();
            });
            return;
        case 2:
            if (FileDialog() && FileDialog()->isVisible() && !SettingsDialog()->Active()) {
                MoveAside(FileDialog(), VoltMeter);
                opened(1);
            }
            return;
        case 3: // its file dialog open
            if (!done(1)) return;
            ++met;
            Shot("modal_voltmeter_settings_filedialog.png");
            FileDialog()->reject();
            phase.Step = 4;
            AtLoop([this] { SettingsDialog()->OKBtn->Click(); });
            return;
        case 4:
            if (SettingsDialog()) return;
            phase.Step = 5;
            // The voltmeter's own File > Open settings.
            AtLoop([] { MenuItemAt(VoltMeter->MainMenu->Items(), {0, 1})->Click(); });
            return;
        case 5:
            if (FileDialog() && FileDialog()->isVisible()) {
                ownFileDialogSeen = true;
                MoveAside(FileDialog(), VoltMeter);
                opened(2);
            }
            return;
        case 6: // the voltmeter's file dialog open
            if (!done(2)) return;
            ++met;
            Shot("modal_voltmeter_filedialog.png");
            FileDialog()->reject();
            phase.Step = 7;
            return;
        default:
            return;
        }
    };
    StartClock(5);
    AtLoop([this] { Main->SettingsButton->Click(); });
    while ((phase.Step < 7 || FileDialog() || SettingsDialog()) && !GaveUp)
        Application.HandleMessage();
    Pump.reset();

    EXPECT_EQ(met, 3);
    EXPECT_TRUE(ownFileDialogSeen);
}

} // namespace
} // namespace kardeno::test
