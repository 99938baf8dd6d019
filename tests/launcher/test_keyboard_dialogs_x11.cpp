// The program's dialogs from the keyboard alone, on an X server with a window
// manager (openbox) and the simulated instrument, from a fresh start: in each
// instrument window every kind of dialog its menu items open is opened by Alt
// and the items' letters, in the state that offers it. A dialog of the program shows the focus on
// each of its controls in turn as Tab goes round them (the arrows moving within each group of radio
// buttons), has no mnemonic twice, and Escape closes it (Enter, where OK is the default) with the
// settings as they were and the keyboard back with the window that opened it; a dialog of the
// window system (file dialogs, message boxes) opens and closes by Escape alike. The launcher's
// program settings come from its Settings button.
#include "support_keyboard_x11.h"

#include "launcher/progset.h"

#include <QFileDialog>

namespace {

// A dialog of the window system, in the tables below.
constexpr bool kSystem = true;

class KeyboardDialogs : public KeyboardOnly {
protected:
    // The voltmeter's measuring time typed into its dialog, taken by Enter.
    void MeasuringTime(const std::string& seconds, std::function<bool()> taken) {
        Choose(
            VoltMeter, {"Acquisition", "Measuring time"}, [] { return Dialog() != nullptr; },
            [this, seconds, taken] {
                Script.Add(
                    "ctrl+a", [] { return true; }, "Ctrl+A selects the measuring time");
                for (char c : seconds)
                    Script.Add(
                        c == '.' ? "period" : std::string(1, c), [] { return true; },
                        "the measuring time typed");
                Script.Add(
                    "Return", [taken] { return taken() && Active(VoltMeter); },
                    "Enter takes the measuring time " + seconds);
            });
    }
};

TEST_F(KeyboardDialogs, EveryDialogOfEveryWindowFromAFreshStart) {
    StartProgram();
    ASSERT_TRUE(Until([] { return Active(MainWindow); })) << "the launcher is active";

    // Each kind of dialog once a window: the number and text inputs, which
    // many items share, from one of them.
    Instrument(
        &TMainWindow::ScopeButton, [] { return static_cast<TForm*>(Scope); },
        [this] {
            MenuDialogs(Scope,
                        {
                            {{"File", "Save settings"}, kSystem},
                            {{"File", "Open settings"}, kSystem},
                            {{"File", "Save measurement"}, kSystem},
                            {{"File", "Open measurement"}, kSystem},
                            {{"File", "Save image"}},
                            {{"Measure", "Envelope count", "User-defined number of measurements"}},
                            {{"Measure", "Auto save"}},
                            {{"Channel 1", "DC level"}},
                            {{"Channel 1", "Units", "User defined"}},
                            {{"Horizontal", "Pre-trigger", "User defined"}},
                            {{"Trigger", "Ch1 Level and Hysteresis"}},
                            {{"Help", "Help"}, kSystem},
                            {{"Help", "About Kardeno"}},
                        });
            // The print dialog's buttons by their letters: the printer set-up
            // of the window system and the print preview, each closed by
            // Escape, back to the print dialog.
            Remember();
            Choose(
                Scope, {"File", "Print"}, [] { return Dialog() == HardcopyDlg; },
                [this] {
                    Script.Add(
                        "alt+s", [] { return SystemDialog() != nullptr; },
                        "Alt+S opens the printer set-up");
                    Script.Add(
                        "Escape",
                        [] {
                            return !QApplication::activeModalWidget() || Dialog() == HardcopyDlg;
                        },
                        "the printer set-up closes by Escape");
                    Script.Add(
                        "", [] { return Active(HardcopyDlg); }, "the print dialog is active again");
                    Script.Add(
                        "alt+v", [] { return Active(PreviewForm); },
                        "Alt+V opens the print preview",
                        [this] { Close("Escape", PreviewForm, HardcopyDlg, "the print preview"); });
                    Script.Add(
                        "", [] { return Dialog() == HardcopyDlg; }, "the print dialog in front",
                        [this] { TabRound("the print dialog", Scope); });
                });
            // The references' comments (enabled once references were read
            // from a file) ask in the same comment dialog as the title.
            MenuDialogs(Scope, {{{"Settings", "Title comment"}}});
        });
    Instrument(
        &TMainWindow::VoltButton, [] { return static_cast<TForm*>(VoltMeter); },
        [this] {
            MenuDialogs(VoltMeter, {
                                       {{"File", "Save settings"}, kSystem},
                                       {{"File", "Open settings"}, kSystem},
                                       {{"File", "Save image"}},
                                       {{"Acquisition", "Measuring time"}},
                                       {{"Acquisition", "Write data", "To disk"}, kSystem},
                                       {{"Acquisition", "Write data", "To printer"}},
                                       {{"Channel 1", "Display 1", "Unit", "User defined"}},
                                       {{"Settings", "Channels"}},
                                       {{"Settings", "Displays"}},
                                       {{"Settings", "Sound"}},
                                       {{"Help", "About Kardeno"}},
                                   });
            // The hysteresis, offered for measuring times below half a
            // second: one typed in, and the second given back after.
            MeasuringTime("0.2", [] { return VoltMeter->rMeasuringTime < 0.5; });
            MenuDialogs(VoltMeter, {{{"Acquisition", "Hysteresis"}}});
            MeasuringTime("1", [] { return VoltMeter->rMeasuringTime == 1; });
            // Enter keeps its meaning: the channel settings taken.
            Choose(
                VoltMeter, {"Settings", "Channels"}, [] { return Dialog(); },
                [this] { Close("Return", Dialog(), VoltMeter, "the Channels dialog"); });
        });
    Instrument(
        &TMainWindow::TransButton, [] { return static_cast<TForm*>(Trans); },
        [this] {
            MenuDialogs(Trans, {
                                   {{"File", "Save settings"}, kSystem},
                                   {{"File", "Open measurement"}, kSystem},
                                   {{"File", "Save image"}},
                                   {{"Measure", "Auto save"}},
                                   {{"Horizontal", "Measuring time"}},
                                   {{"Settings", "Title comment"}},
                                   {{"Help", "About Kardeno"}},
                               });
            // With a record made (started and stopped by its items) the
            // measurement is saved through a file dialog and printed.
            Choose(
                Trans, {"Measure", "Start record"},
                [] { return !OpenMenu() && Trans->StopButton->Enabled(); }, [] {});
            Choose(
                Trans, {"Measure", "Stop record"},
                [] { return !OpenMenu() && !Trans->StopButton->Enabled(); }, [] {});
            Remember();
            Choose(
                Trans, {"File", "Save measurement"},
                [] { return qobject_cast<QFileDialog*>(SystemDialog()) != nullptr; },
                [this] { EscapeSystemDialog("Trans > File > Save measurement", Trans); });
            MenuDialogs(Trans, {{{"File", "Print"}}});
        });
    Instrument(
        &TMainWindow::SpectrumButton, [] { return static_cast<TForm*>(Spectrum); },
        [this] {
            MenuDialogs(Spectrum, {
                                      {{"File", "Save measurement"}, kSystem},
                                      {{"File", "Open settings"}, kSystem},
                                      {{"File", "Print"}},
                                      {{"File", "Save image"}},
                                      {{"Measure", "Harmonic distortion"}},
                                      {{"Measure", "Number of harmonics", "User defined"}},
                                      {{"Settings", "Window function"}},
                                      {{"Settings", "Title comment"}},
                                      {{"Help", "About Kardeno"}},
                                  });
        });
    // The generator has no menu bar; Tab passes its button.
    Script.Add(
        "Tab", [] { return MainWindow->KeyMarkedButton() == MainWindow->GeneratorButton; },
        "Tab marks the generator's button");
    // The program settings from the launcher's Settings button.
    Script.Add(
        "Tab", [] { return MainWindow->KeyMarkedButton() == MainWindow->SettingsButton; },
        "Tab marks the settings button");
    Remember();
    Script.Add(
        "Return", [] { return Dialog(); }, "Enter opens the program settings",
        [this] {
            // Its buttons open dialogs of their own: the colours, the
            // folders (from a menu of their kinds) and the default texts.
            auto* settings = dynamic_cast<TProgramSettingsDialog*>(Dialog());
            ASSERT_NE(settings, nullptr);
            TabToControl(settings->ColorSettingsBtn, 30);
            Script.Add(
                "space", [settings] { return Dialog() && Dialog() != settings; },
                "Space opens the colours", [this, settings] { TabRound("the colours", settings); });
            TabToControl(settings->DirectoriesBtn, 30);
            Script.Add(
                "space", [] { return OpenMenu() != nullptr; }, "Space opens the folders' menu");
            Script.Add(
                "Down", [] { return OpenMenu() && OpenMenu()->activeAction(); },
                "Down reaches the first folder");
            Script.Add(
                "Return", [settings] { return Dialog() && Dialog() != settings; },
                "Enter chooses the first folder",
                [this, settings] { TabRound("the folder input", settings); });
            TabToControl(settings->DefaultTextBtn, 30);
            Script.Add(
                "space", [settings] { return Dialog() && Dialog() != settings; },
                "Space opens the default texts",
                [this, settings] { TabRound("the default texts", settings); });
            Script.Add(
                "", [] { return true; }, "the program settings walked",
                [this] { TabRound("the program settings", MainWindow); });
        });
    Script.Run();
    EXPECT_GT(Controls, 100);
    std::printf("%d keys: %d dialog controls\n", Script.Keys(), Controls);
}

} // namespace
