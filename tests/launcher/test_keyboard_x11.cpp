// The program from the keyboard alone, on an X server with a window manager
// (openbox) and the simulated instrument, from a fresh start: every key is
// typed as a user types it (xdotool, to the window that has the focus). Tab
// reaches the launcher's buttons and Space opens each instrument window; in
// each window every menu opens by Alt and its letter, every item of every
// menu is reached by the arrows and every submenu opens by its letter; Tab
// goes round the generator's controls; the window closes by the window
// manager's key (Alt+F4). The dialogs have a test of their own
// (test_keyboard_dialogs_x11.cpp), which runs beside this one.
#include "support_keyboard_x11.h"

namespace {

TEST_F(KeyboardOnly, EveryWindowAndMenuFromAFreshStart) {
    StartProgram();
    ASSERT_TRUE(Until([] { return Active(MainWindow); })) << "the launcher is active";

    Instrument(
        &TMainWindow::ScopeButton, [] { return static_cast<TForm*>(Scope); },
        [this] { WalkBar(Scope); });
    Instrument(
        &TMainWindow::VoltButton, [] { return static_cast<TForm*>(VoltMeter); },
        [this] {
            WalkBar(VoltMeter);
            // Letters choose in an open menu: the display value by its sign.
            Choose(
                VoltMeter, {"Channel 1", "Display 1", "Display value", "Ch2 / Ch1"},
                [] {
                    return !OpenMenu() && Active(VoltMeter) &&
                           VoltMeter->DisplaySettings()[1][1].byDisplayValue == dvRatio21;
                },
                [] {});
        });
    Instrument(
        &TMainWindow::TransButton, [] { return static_cast<TForm*>(Trans); },
        [this] { WalkBar(Trans); });
    Instrument(
        &TMainWindow::SpectrumButton, [] { return static_cast<TForm*>(Spectrum); },
        [this] { WalkBar(Spectrum); });
    Instrument(
        &TMainWindow::GeneratorButton, [] { return static_cast<TForm*>(FunctionGenerator); },
        [this] { TabAround(FunctionGenerator, "the generator"); });
    // The generator widened by its key.
    Script.Add(
        "", [] { return MainWindow->KeyMarkedButton() == MainWindow->GeneratorButton; },
        "the launcher's mark stays at the generator's button");
    Script.Add(
        "space", [] { return Active(FunctionGenerator); }, "Space opens the generator again");
    Script.Add(
        "shift+period", [] { return FunctionGenerator->Expanded(); },
        "Shift and the period key widen the generator");
    Script.Add(
        "alt+F4", [] { return !FunctionGenerator->Visible() && Active(MainWindow); },
        "the generator closes by Alt+F4");
    // The program settings from the launcher's Settings button.
    Script.Add(
        "Tab", [] { return MainWindow->KeyMarkedButton() == MainWindow->SettingsButton; },
        "Tab marks the settings button");
    Script.Add(
        "Return", [] { return Dialog(); }, "Enter opens the program settings",
        [this] { Close("Escape", Dialog(), MainWindow, "the program settings"); });
    // Exit, from the keyboard too.
    Script.Add(
        "", [] { return Active(MainWindow); }, "the launcher is active again",
        [this] { TabTo(MainWindow->ExitButton, 10); });
    Script.Add(
        "space", [] { return Application.Terminated(); }, "Space ends the program");
    Script.Run();
    EXPECT_GE(Menus, 90);
    EXPECT_GE(Items, 600);
    EXPECT_GE(Controls, 5);
    std::printf("%d keys: %d menus, %d items, %d dialog controls\n", Script.Keys(), Menus, Items,
                Controls);
}

} // namespace
