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

#include "components/speedbtn.h"
#include "components/twostate.h"
#include "instruments/generator/funcgensettings.h"

namespace {

// ------------------------------------------------------------ the generator

// What has the generator's keyboard: its marked button, else its focused
// control; shown (a mark is always drawn, a focused control shows its
// frame) and held by the window system's focus too.
TControl* GeneratorKeyHolder() {
    TFunctionGenerator* g = FunctionGenerator;
    if (TSpeedButton* b = g->KeyMarkedButton())
        return g->ActiveControl() == nullptr && QApplication::focusWidget() == g->WidgetIfMade()
                   ? b
                   : nullptr;
    TWinControl* a = g->ActiveControl();
    QWidget* w = a ? a->WidgetIfMade() : nullptr;
    return w && QApplication::focusWidget() == w && a->FocusShown() ? a : nullptr;
}

// A stop of the generator's key order as Tab reaches it: a button group
// that chooses one is one stop (its first button).
TControl* GeneratorStop(TControl* c) {
    auto* b = dynamic_cast<TSpeedButton*>(c);
    if (!b || b->GroupIndex() == 0 || b->AllowAllUp()) return c;
    for (TControl* other : FunctionGenerator->KeyOrder()) {
        auto* o = dynamic_cast<TSpeedButton*>(other);
        if (o && o->GroupIndex() == b->GroupIndex() && o->Parent() == b->Parent()) return o;
    }
    return c;
}

bool KeyReachable(const TControl* c) {
    for (; c && c != FunctionGenerator; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return c != nullptr;
}

// The generator opened by the keyboard starts at its first stop, the
// signal group's chosen button. The arrows choose a kind; Tab goes round
// every control that can be reached, each showing it has the keyboard, and
// on the way a decade is chosen by the arrows, the frequency and offset
// sliders move by a key (the number they set follows), the offset's button
// puts it back to 0 and Space switches the output on and off.
void GeneratorByKeys(TKeyScript& script, int& controls) {
    TFunctionGenerator* g = FunctionGenerator;
    script.Add(
        "", [g] { return GeneratorKeyHolder() == g->rbSine; },
        "the generator opens with its chosen kind marked");
    script.Add(
        "Down",
        [g] {
            return g->Settings->SignalKind() == kKindTriangle && g->rbTriangle->Down() &&
                   GeneratorKeyHolder() == g->rbTriangle;
        },
        "Down chooses the triangle");
    script.Add(
        "Up", [g] { return g->Settings->SignalKind() == kKindSine && g->rbSine->Down(); },
        "Up chooses the sine again");
    auto reached = std::make_shared<std::vector<TControl*>>();
    // Each Tab adds the next; the steps hold the walk, not the walk itself.
    auto tab = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> walk = tab;
    *tab = [g, &script, &controls, reached, walk] {
        TControl* before = GeneratorKeyHolder();
        script.Add(
            "Tab",
            [before] {
                TControl* now = GeneratorKeyHolder();
                return now && now != before;
            },
            "the generator: Tab moves on from " + (before ? before->Name() : "none"),
            [g, &script, &controls, reached, tab = walk.lock()] {
                ++controls;
                TControl* now = GeneratorKeyHolder();
                reached->push_back(GeneratorStop(now));
                if (now == g->MulButtons[3]) {
                    script.Add(
                        "Right",
                        [g] { return g->MultiplierIndex() == 4 && g->MulButtons[4]->Down(); },
                        "the generator: Right chooses the next decade");
                    script.Add(
                        "Left", [g] { return g->MultiplierIndex() == 3; },
                        "the generator: Left chooses the decade before");
                } else if (now == g->FrequencySlider) {
                    const int at = g->FrequencySlider->Position();
                    const Extended shown = g->FrequencyDisplay->Value();
                    script.Add(
                        "Right",
                        [g, at, shown] {
                            return g->FrequencySlider->Position() > at &&
                                   g->FrequencyDisplay->Value() > shown;
                        },
                        "the generator: Right moves the frequency slider and its number");
                } else if (now == g->DCOffsetSlider) {
                    const std::string shown = g->OffsetReadout->Caption();
                    script.Add(
                        "Right",
                        [g, shown] {
                            return g->DCOffsetSlider->Position() > 0 &&
                                   g->Settings->DCOffset() > 0 &&
                                   g->OffsetReadout->Caption() != shown;
                        },
                        "the generator: Right moves the offset slider and its number");
                } else if (now == g->ResetOffset) {
                    script.Add(
                        "space",
                        [g] {
                            return g->DCOffsetSlider->Position() == 0 &&
                                   g->Settings->DCOffset() == 0;
                        },
                        "the generator: Space on its button puts the offset back to 0");
                } else if (now == g->TwoStateSwitch1) {
                    script.Add(
                        "space", [g] { return g->Settings->Output() && g->TwoStateSwitch1->pOn(); },
                        "the generator: Space switches the output on");
                    script.Add(
                        "space",
                        [g] { return !g->Settings->Output() && !g->TwoStateSwitch1->pOn(); },
                        "the generator: Space switches the output off");
                }
                if (now != g->rbSine && reached->size() < 60) (*tab)();
            });
    };
    (*tab)();
    script.Add(
        "", [] { return true; }, "the generator: every control reached",
        [g, reached] {
            for (TControl* c : g->KeyOrder()) {
                if (!KeyReachable(c)) continue;
                TControl* stop = GeneratorStop(c);
                EXPECT_NE(std::find(reached->begin(), reached->end(), stop), reached->end())
                    << "the generator: Tab never reached " << c->Name();
            }
        });
}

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
        [this] { GeneratorByKeys(Script, Controls); });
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
