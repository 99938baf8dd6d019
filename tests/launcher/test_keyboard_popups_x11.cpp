// Popup menus and values windows from the keyboard alone, on an X server with
// a window manager (openbox) and the simulated instrument, from a fresh start:
// in the oscilloscope, the recorder and the spectrum analyzer the Cursors
// menu's item shows the values window with the keyboard in it; there the
// menu key and Shift+F10 open its menu at the focused grid, its font and
// colour dialogs open from that menu by letters and close by Escape with
// nothing changed, and Alt+F4 closes it, the keyboard back with the
// instrument. The voltmeter's File > Show main window gives the keyboard to
// the launcher; its print command (its printed log) opens by Ctrl+P and
// closes by Escape; the menu key on the launcher's button of the open
// voltmeter brings it to the front.
#include "support_keyboard_x11.h"

#include "instruments/shared/valueswin.h"
#include "instruments/spectrum/spectwnd.h"

namespace {

class KeyboardPopups : public KeyboardOnly {
protected:
    // The values window's settings as a settings file holds them.
    static std::string ValuesNow(TFloatingValuesWindow* w) {
        TMemIniFile ini("values", TMemIniFile::StartEmpty);
        if (auto* v = dynamic_cast<TVoltmeterValuesWindow*>(w))
            v->WriteIniSettings(ini);
        else if (auto* s = dynamic_cast<TSpectrumValuesWindow*>(w))
            s->SaveValuesWindowSettings(ini);
        return ini.ToBytes();
    }

    // The popup of values is open, touching its grid (where the focus is,
    // not where the pointer is).
    static bool MenuAtGrid(TFloatingValuesWindow* values) {
        TMenuView* view = MenuViewOf(values->DisplayPopupMenu);
        QMenu* menu = view ? view->PopupMenu() : nullptr;
        if (!menu || OpenMenu() != menu) return false;
        QWidget* grid = values->StringGrid->WidgetIfMade();
        if (!grid) return false;
        const QRect at(grid->mapToGlobal(QPoint(0, 0)), grid->size());
        return at.adjusted(-2, -2, 2, 2).intersects(menu->geometry());
    }

    // item of the open popup chosen by its letters (and its submenus'),
    // then ready is waited for and then runs.
    void ChooseInPopup(TPopupMenu* popup, TMenuItem* item, std::function<bool()> ready,
                       std::function<void()> then) {
        std::vector<TMenuItem*> path;
        for (TMenuItem* i = item; i && i != popup->Items(); i = i->Parent())
            path.insert(path.begin(), i);
        ChooseLevel(popup, path, 0, ready, then);
    }
    void ChooseLevel(TPopupMenu* popup, std::vector<TMenuItem*> path, size_t depth,
                     std::function<bool()> ready, std::function<void()> then) {
        TMenuView* view = MenuViewOf(popup);
        ASSERT_NE(view, nullptr);
        view->Sync();
        TMenuItem* item = path[depth];
        QAction* action = view->ActionOf(item);
        ASSERT_NE(action, nullptr) << item->Caption();
        const std::string letter = MnemonicKey(action->text());
        ASSERT_FALSE(letter.empty()) << item->Caption() << " has no letter";
        if (depth + 1 == path.size()) {
            Script.Add(letter, ready, item->Caption() + " chosen by its letter " + letter, then);
            return;
        }
        Script.Add(
            letter, [view, item] { return Opened(view, item); }, item->Caption() + " opens",
            [=, this] { ChooseLevel(popup, path, depth + 1, ready, then); });
    }

    // From the launcher's button: the window opens, its Cursors menu's item
    // (bar item cursorsMenu, its item 2) shows the values window with the
    // keyboard in it, its menu and dialogs are walked, and it closes.
    void ValuesWindow(TSpeedButton* TMainWindow::*button, std::function<TForm*()> window,
                      std::function<TFloatingValuesWindow*()> values, int cursorsMenu) {
        TabTo(MainWindow->*button, 10);
        const std::string name = (MainWindow->*button)->Name();
        Script.Add(
            "space", [window] { return Active(window()); }, "Space opens " + name,
            [=, this] { InValuesWindow(window(), values(), cursorsMenu); });
    }
    void InValuesWindow(TForm* window, TFloatingValuesWindow* values, int cursorsMenu) {
        TMenuItem* cursors = window->Menu()->Items()->Items(cursorsMenu);
        const std::string name = values->Name() + " of " + window->Name();
        Choose(
            window, {Readable(cursors->Caption()), Readable(cursors->Items(2)->Caption())},
            [values] {
                return !OpenMenu() && Active(values) &&
                       values->ActiveControl() == values->StringGrid;
            },
            [=, this] {
                auto before = std::make_shared<std::string>(ValuesNow(values));
                Script.Add(
                    "Menu", [values] { return MenuAtGrid(values); },
                    name + ": the menu key opens its menu at the grid");
                Script.Add(
                    "Escape", [values] { return !OpenMenu() && Active(values); },
                    name + ": its menu closes by Escape");
                for (TMenuItem* item : {DialogItem(values, true), DialogItem(values, false)}) {
                    ASSERT_NE(item, nullptr) << name;
                    Script.Add(
                        "shift+F10", [values] { return MenuAtGrid(values); },
                        name + ": Shift+F10 opens its menu at the grid",
                        [=, this] {
                            ChooseInPopup(
                                values->DisplayPopupMenu, item,
                                [] { return SystemDialog() != nullptr; }, [] {});
                            Script.Add(
                                "Escape",
                                [values] {
                                    return !QApplication::activeModalWidget() && Active(values);
                                },
                                name + " > " + item->Caption() +
                                    " closes by Escape, the keyboard back in the values window",
                                [=] {
                                    EXPECT_EQ(ValuesNow(values), *before)
                                        << name << " > " << item->Caption() << " changed it";
                                });
                        });
                }
                Script.Add(
                    "alt+F4", [values, window] { return !values->Visible() && Active(window); },
                    name + " closes by Alt+F4, the keyboard back with " + window->Name());
                Script.Add(
                    "alt+F4", [window] { return !window->Visible() && Active(MainWindow); },
                    window->Name() + " closes by Alt+F4");
            });
    }
    static TMenuItem* DialogItem(TFloatingValuesWindow* values, bool font) {
        if (auto* v = dynamic_cast<TVoltmeterValuesWindow*>(values))
            return font ? v->DisplayFontMenuItem : v->BackgroundColorMenuItem;
        if (auto* s = dynamic_cast<TSpectrumValuesWindow*>(values))
            return font ? s->DisplayFontMenuItem : s->BackgroundColorMenuItem;
        return nullptr;
    }
};

TEST_F(KeyboardPopups, ValuesWindowsAndTheVoltmetersPrintFromAFreshStart) {
    StartProgram();
    ASSERT_TRUE(Until([] { return Active(MainWindow); })) << "the launcher is active";

    ValuesWindow(
        &TMainWindow::ScopeButton, [] { return static_cast<TForm*>(Scope); },
        [] { return static_cast<TFloatingValuesWindow*>(Scope->ValuesWindow); }, 8);
    ValuesWindow(
        &TMainWindow::TransButton, [] { return static_cast<TForm*>(Trans); },
        [] { return static_cast<TFloatingValuesWindow*>(Trans->ValuesWindow); }, 8);
    ValuesWindow(
        &TMainWindow::SpectrumButton, [] { return static_cast<TForm*>(Spectrum); },
        [] { return static_cast<TFloatingValuesWindow*>(Spectrum->ValuesWindow); }, 7);

    // The voltmeter, then its print command by Ctrl+P: its first question
    // closed by Escape, nothing printed and the settings as they were.
    TabTo(MainWindow->VoltButton, 10);
    Script.Add(
        "space", [] { return Active(VoltMeter); }, "Space opens the voltmeter",
        [this] {
            // File > Show main window brings the launcher forward with the
            // keyboard in it, the first time after the window opened too (the
            // menu bar let go of the keyboard by asking for its own window
            // again); the menu key on the marked button brings the voltmeter
            // back.
            Script.Add(
                "alt+f", [] { return OpenMenu() != nullptr; }, "Alt+F opens the File menu");
            Script.Add(
                "m", [] { return !OpenMenu() && Active(MainWindow); },
                "Show main window brings the launcher forward");
            Script.Add(
                "shift+Tab",
                [] {
                    return Active(MainWindow) &&
                           MainWindow->KeyMarkedButton() != MainWindow->VoltButton;
                },
                "the keys go to the launcher");
            Script.Add(
                "Tab",
                [] {
                    return Active(MainWindow) &&
                           MainWindow->KeyMarkedButton() == MainWindow->VoltButton;
                },
                "Tab marks the voltmeter's button again");
            Script.Add(
                "Menu", [] { return Active(VoltMeter); },
                "the menu key brings the open voltmeter forward");
            // On the launcher's marked button the menu key and Shift+F10 do
            // what a right press does: open the closed window, never close it.
            for (const char* key : {"Menu", "shift+F10"}) {
                Script.Add(
                    "alt+F4", [] { return !VoltMeter->Visible() && Active(MainWindow); },
                    "the voltmeter closes by Alt+F4");
                Script.Add(
                    key, [] { return Active(VoltMeter); },
                    std::string(key) + " on the voltmeter's button opens it");
            }
            Remember();
            Script.Add(
                "ctrl+p", [] { return Dialog() != nullptr; }, "Ctrl+P starts the printed log",
                [this] { Close("Escape", Dialog(), VoltMeter, "the printed log's question"); });
            ExpectUnchanged("the voltmeter's Ctrl+P");
            Script.Add(
                "", [] { return VoltMeter->LogTarget() == 0; }, "no log runs");
            Script.Add(
                "alt+F4", [] { return !VoltMeter->Visible() && Active(MainWindow); },
                "the voltmeter closes by Alt+F4");
        });
    Script.Run();
    std::printf("%d keys\n", Script.Keys());
}

} // namespace
