// The program's dialogs from the keyboard alone, on an X server with a window
// manager (openbox) and the simulated instrument, from a fresh start: in each
// instrument window every kind of dialog its menu items open is opened by Alt
// and the items' letters, in the state that offers it. A dialog of the program shows the focus on
// each of its controls in turn as Tab goes round them (the arrows moving within each group of radio
// buttons), has no mnemonic twice and one on each push button but the default and cancel ones, and
// Escape closes it (Enter, where OK is the default) with the settings as they were and the
// keyboard back with the window that opened it; a dialog of the window system (file dialogs,
// message boxes) opens and closes by Escape alike. The launcher's program settings come from its
// Settings button, each of its pages by Ctrl+Tab and by its tab's letter; the distortion dialog's
// Tab leaves its table for Print and OK. A step failing inside dialogs ends the script with them
// closed.
#include "support_keyboard_x11.h"

#include "instruments/spectrum/distdlg.h"
#include "launcher/progset.h"

#include "platform/tabs.h"

#include <QFileDialog>

#include <gtest/gtest-spi.h>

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

    // Tab leaves the distortion's table for Print (a speed button: the key
    // mark), then OK, then the table again; Escape closes the dialog.
    void DistortionTabs() {
        auto* dlg = dynamic_cast<TTHDDlg*>(Dialog());
        ASSERT_NE(dlg, nullptr);
        auto stop = [dlg]() -> TControl* {
            if (TWinControl* a = dlg->ActiveControl()) return a;
            return dlg->KeyMarkedButton();
        };
        auto seen = std::make_shared<std::vector<TControl*>>();
        Script.Add(
            "", [stop] { return stop() != nullptr; }, "the distortion dialog has the focus",
            [stop, seen] { seen->push_back(stop()); });
        for (int i = 0; i < 4; ++i)
            Script.Add(
                "Tab", [stop, seen] { return stop() && stop() != seen->back(); },
                "Tab moves on in the distortion dialog", [stop, seen] { seen->push_back(stop()); });
        Script.Add(
            "", [] { return true; }, "the distortion dialog's stops",
            [dlg, seen] {
                const std::vector<TControl*> round{dlg->StringGrid1, dlg->PrintBtn, dlg->OKBtn,
                                                   dlg->StringGrid1};
                bool found = false;
                for (size_t k = 0; k + round.size() <= seen->size(); ++k)
                    found = found || std::equal(round.begin(), round.end(), seen->begin() + k);
                std::string names;
                for (TControl* c : *seen)
                    names += " " + c->Name();
                EXPECT_TRUE(found) << "Tab went" << names;
            });
        Close("Escape", dlg, Spectrum, "the distortion dialog");
    }

    // The program settings' pages: each by Ctrl+Tab from where the focus is
    // (a page's control gives it to the row of tabs), its controls walked
    // by Tab from the row and back; each by Alt and its tab's letter; back
    // and on by Ctrl+Shift+Tab and Ctrl+Page Down; a label's letter reaches
    // its box. The tabs' letters are no button's.
    void SettingsPages(TProgramSettingsDialog* settings) {
        TTabbedNotebook* book = settings->TabbedNotebook;
        const int pages = book->PageCount();
        std::vector<std::string> letters;
        for (int page = 0; page < pages; ++page) {
            const QString caption = QString::fromStdString(book->Pages()->Get(page));
            letters.push_back(MnemonicKey(caption));
            EXPECT_FALSE(letters.back().empty()) << book->TabText(page) << " has no letter";
            for (QAbstractButton* b : settings->Widget()->findChildren<QAbstractButton*>())
                EXPECT_NE(QKeySequence::mnemonic(b->text()), QKeySequence::mnemonic(caption))
                    << book->TabText(page) << " and " << b->text().toStdString();
        }
        auto on = [settings, book](int page) {
            return [settings, book, page] {
                QWidget* focus = QApplication::focusWidget();
                return book->PageIndex() == page && settings->ActiveControl() == book &&
                       focus == book->WidgetIfMade();
            };
        };
        for (int i = 1; i <= pages; ++i) {
            const int page = i % pages;
            const std::string name = "the program settings' page " + book->TabText(page);
            Script.Add("ctrl+Tab", on(page), name + " by Ctrl+Tab",
                       [this, settings, name] { TabAround(settings, name); });
        }
        for (int page = pages - 1; page >= 0; --page)
            if (!letters[static_cast<size_t>(page)].empty())
                Script.Add("alt+" + letters[static_cast<size_t>(page)], on(page),
                           "the program settings' page " + book->TabText(page) + " by Alt+" +
                               letters[static_cast<size_t>(page)]);
        Script.Add("ctrl+shift+Tab", on(pages - 1), "Ctrl+Shift+Tab turns back to the last page");
        Script.Add("ctrl+Next", on(0), "Ctrl+Page Down turns on to the first page");
        Script.Add("ctrl+Next", on(1), "Ctrl+Page Down turns on to the dates");
        Script.Add(
            "alt+y",
            [settings] { return settings->ActiveControl() == settings->DateStyleComboBox; },
            "Alt+Y reaches the date style's box");
        Script.Add("alt+" + letters[0], on(0), "Alt+" + letters[0] + " back to the first page");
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
            // measurement is saved through a file dialog and printed. One
            // second a sample: the record cannot end by itself before Stop
            // is chosen, however slowly the keys arrive.
            Script.Add(
                "", [] { return true; }, "a record of 1000 s",
                [] { MainWindow->Setting->SetrTransSampleTime(1); });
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
            Choose(
                Spectrum, {"Measure", "Harmonic distortion"},
                [] { return dynamic_cast<TTHDDlg*>(Dialog()) != nullptr; },
                [this] { DistortionTabs(); });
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
                "", [] { return true; }, "the program settings' pages",
                [this, settings] { SettingsPages(settings); });
            Script.Add(
                "", [] { return true; }, "the program settings walked",
                [this] { TabRound("the program settings", MainWindow); });
        });
    Script.Run();
    EXPECT_GT(Controls, 100);
    std::printf("%d keys: %d dialog controls\n", Script.Keys(), Controls);
}

// A step that fails inside nested dialogs (the colours over the program
// settings, which close only as Escape closes them) ends the script within
// its guard, every dialog closed and the launcher active again.
TEST_F(KeyboardDialogs, AStepFailingInsideDialogsEndsTheScriptWithThemClosed) {
    StartProgram();
    ASSERT_TRUE(Until([] { return Active(MainWindow); })) << "the launcher is active";
    TabTo(MainWindow->SettingsButton, 10);
    Script.Add(
        "Return", [] { return Dialog(); }, "Enter opens the program settings",
        [this] {
            auto* settings = dynamic_cast<TProgramSettingsDialog*>(Dialog());
            ASSERT_NE(settings, nullptr);
            TabToControl(settings->ColorSettingsBtn, 30);
            Script.Add(
                "space", [settings] { return Dialog() && Dialog() != settings; },
                "Space opens the colours");
            Script.Add(
                "", [] { return false; }, "a step that never holds");
        });
    Script.SetHangGuard(1000);
    EXPECT_NONFATAL_FAILURE(Script.Run(), "a step that never holds");
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_TRUE(Until([] { return Active(MainWindow); })) << "the launcher is active again";
}

} // namespace
