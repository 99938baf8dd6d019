// The program from the keyboard alone, on an X server with a window manager
// (openbox) and the simulated instrument, from a fresh start: a script of
// keys typed as a user types them (xdotool, to the window that has the
// focus), each followed by a wait for what it should bring about, and the
// fixture that starts the program and walks its windows, menus and dialogs
// by such keys.
#pragma once
#include "platform/controls_qt.h"
#include "platform/support_controls.h"
#include "platform/support_process.h"
#include "program_fixture.h"

#include "instruments/generator/generator.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/voltmeter/voltmeter.h"
#include "platform/buttons.h"
#include "platform/dialogs.h"
#include "platform/inifiles.h"
#include "platform/keys.h"
#include "platform/menus_qt.h"
#include "platform/messages.h"
#include "platform/stdctrls.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// One step of a script: keys typed (xdotool's names; none when empty), then
// a wait until Ready holds, then Then (which may add steps; they come right
// after this one).
struct TKeyStep {
    std::string Keys;
    std::function<bool()> Ready;
    std::string What;
    std::function<void()> Then;
};

// Types the steps' keys one step at a time from a timer, so that the
// script goes on inside the loops of modal dialogs and open menus.
class TKeyScript {
public:
    explicit TKeyScript(std::string log) : FLog(std::move(log)) {}
    void Add(std::string keys, std::function<bool()> ready, std::string what,
             std::function<void()> then = {}) {
        TKeyStep step{std::move(keys), std::move(ready), std::move(what), std::move(then)};
        if (FAdding)
            FAdded.push_back(std::move(step));
        else
            FSteps.push_back(std::move(step));
    }
    // Runs until every step is done; a step whose wait passes the hang
    // guard fails and the script ends (see Tick).
    void Run() {
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [this] { Tick(); });
        timer.start(5);
        while (!FSteps.empty() || FChild > 0 || (FAborted && Open())) {
            Application.ProcessMessages();
            QThread::msleep(2);
        }
        timer.stop();
    }
    int Keys() const { return FKeys; }
    // The wait of a step before it fails (tests of the script itself).
    void SetHangGuard(int ms) { FGuardMs = ms; }

private:
    void Tick() {
        if (FInTick) return;
        if (FAborted) {
            // Each tick, from inside whatever loop runs it: a dialog the
            // closing let through to the front, or one that opened late,
            // closes too. What will not close ends the test program.
            if (FChild > 0) {
                int status = 0;
                if (waitpid(FChild, &status, WNOHANG) == FChild) FChild = 0;
            }
            Close();
            if (FClosing.elapsed() > 60 * 1000) {
                std::fprintf(stderr, "the keyboard script could not close what it left open\n");
                std::fflush(stderr);
                _exit(1);
            }
            return;
        }
        if (FSteps.empty()) return;
        FInTick = true;
        TKeyStep& step = FSteps.front();
        if (!FStarted) {
            FStarted = true;
            FGuard.start();
            if (!step.Keys.empty()) {
                ++FKeys;
                FChild = SpawnProcess({"xdotool", "key", "--delay", "10", step.Keys}, {}, FLog);
            }
        }
        if (FChild > 0) {
            int status = 0;
            if (waitpid(FChild, &status, WNOHANG) == FChild) FChild = 0;
        }
        if (FChild == 0) {
            if (step.Ready()) {
                TKeyStep done = std::move(step);
                FSteps.pop_front();
                FStarted = false;
                FAdding = true;
                if (done.Then) done.Then();
                FAdding = false;
                FSteps.insert(FSteps.begin(), FAdded.begin(), FAdded.end());
                FAdded.clear();
            } else if (FGuard.elapsed() > FGuardMs) {
                // The steps after it would wait in vain: the script ends,
                // closing what it left open.
                QWidget* aw = QApplication::activeWindow();
                ADD_FAILURE() << step.What << ": not after " << step.Keys
                              << " active: " << (aw ? aw->windowTitle().toStdString() : "none");
                FSteps.clear();
                FStarted = false;
                FAborted = true;
                FClosing.start();
            }
        }
        FInTick = false;
    }
    // A menu, a modal form or a dialog of the window system is open.
    static bool Open() {
        if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return true;
        for (TForm* f : detail::AllForms())
            if (f->Visible() && f->WidgetIfMade() && f->WidgetIfMade()->isModal()) return true;
        return false;
    }
    // Closes the menus, the window system's dialog in front (whose loop the
    // forms' loops wait on) and the modal forms.
    static void Close() {
        while (QWidget* menu = QApplication::activePopupWidget())
            if (!menu->close()) break;
        QWidget* modal = QApplication::activeModalWidget();
        bool ours = false;
        for (TForm* f : detail::AllForms())
            ours = ours || (modal && f->WidgetIfMade() == modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && !ours) dialog->reject();
        // As Escape does, which a form that refuses other closings (the
        // program settings) takes too.
        for (TForm* f : detail::AllForms())
            if (f->Visible() && f->WidgetIfMade() && f->WidgetIfMade()->isModal()) {
                if (f->Perform(CM_DIALOGKEY, VK_ESCAPE, 0) == 0) f->SetModalResult(mrCancel);
            }
    }

    std::deque<TKeyStep> FSteps;
    std::vector<TKeyStep> FAdded;
    std::string FLog;
    QElapsedTimer FGuard, FClosing;
    int FGuardMs = 2 * 60 * 1000;
    pid_t FChild = 0;
    bool FStarted = false, FInTick = false, FAdding = false, FAborted = false;
    int FKeys = 0;
};

// The mnemonic of a shown text as xdotool names its key ("" without one).
std::string MnemonicKey(const QString& text) {
    const int key = QKeySequence::mnemonic(text)[0].key();
    if (key == 0) return "";
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return std::string(1, char('a' + key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return std::string(1, char('0' + key - Qt::Key_0));
    switch (key) {
    case Qt::Key_Asterisk:
        return "asterisk";
    case Qt::Key_Slash:
        return "slash";
    case Qt::Key_Minus:
        return "minus";
    case Qt::Key_Plus:
        return "plus";
    default:
        return "";
    }
}

QMenu* OpenMenu() {
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The items of a menu the keyboard can reach: shown, enabled, no lines.
std::vector<TMenuItem*> Reachable(TMenuItem* parent) {
    std::vector<TMenuItem*> items;
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        if (item->Visible() && item->Enabled() && !item->IsLine()) items.push_back(item);
    }
    return items;
}

bool HasShownItems(TMenuItem* item) {
    for (int i = 0; i < item->Count(); ++i)
        if (item->Items(i)->Visible()) return true;
    return false;
}

// A caption as read: no mnemonic mark, no right-hand column, no ellipsis.
std::string Readable(const std::string& caption) {
    std::string text;
    for (size_t i = 0; i < caption.size() && caption[i] != '\b'; ++i) {
        if (caption[i] != '&')
            text += caption[i];
        else if (i + 1 < caption.size() && caption[i + 1] == '&')
            text += caption[++i];
    }
    const std::string ellipsis = "\xE2\x80\xA6";
    if (text.size() >= ellipsis.size() &&
        text.compare(text.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0)
        text.erase(text.size() - ellipsis.size());
    return text;
}

// The shown item of parent read as caption (nullptr when none).
TMenuItem* ItemCalled(TMenuItem* parent, const std::string& caption) {
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Items(i)->Visible() && Readable(parent->Items(i)->Caption()) == caption)
            return parent->Items(i);
    return nullptr;
}

class KeyboardOnly : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        if (!ToolOnPath("openbox") || !ToolOnPath("xdotool"))
            GTEST_SKIP() << "openbox and xdotool are needed (scripts/setup.sh installs them)";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        const std::string ready = TempDir + "/openbox-ready";
        WindowManager =
            SpawnProcess({"openbox", "--sm-disable", "--startup", "touch '" + ready + "'"},
                         {"HOME=" + TempDir}, TempDir + "/openbox.log");
        ASSERT_TRUE(Until([&] { return access(ready.c_str(), F_OK) == 0; }))
            << "openbox did not start";
        // The real dialogs of the window system, not the recording ones.
        SetDialogService(nullptr);
        // A fresh start: nothing but the simulated instrument set.
        WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\n");
    }
    void TearDown() override {
        SetDialogService(&Dialogs);
        if (WindowManager > 0) {
            kill(WindowManager, SIGTERM);
            int status = 0;
            waitpid(WindowManager, &status, 0);
        }
        ProgramFixture::TearDown();
    }

    static bool Active(TForm* form) {
        return form && form->Visible() && form->Widget()->isActiveWindow();
    }
    // The modal dialog in front, nullptr while none.
    static TForm* Dialog() {
        TForm* f = Screen.ActiveForm();
        return f && f->Visible() && f->Widget()->isModal() ? f : nullptr;
    }

    // Tab moves the launcher's mark to the button, Space opens its window;
    // inside runs once the window is active, then Alt+F4 closes it and the
    // launcher is active again.
    void Instrument(TSpeedButton* TMainWindow::*button, std::function<TForm*()> window,
                    std::function<void()> inside) {
        const std::string name = (MainWindow->*button)->Name();
        Script.Add(
            "Tab", [button] { return MainWindow->KeyMarkedButton() == MainWindow->*button; },
            "Tab marks " + name);
        Script.Add(
            "space", [window] { return Active(window()); }, "Space opens " + name,
            [this, window, inside, name] {
                inside();
                Script.Add(
                    "alt+F4", [window] { return !window()->Visible() && Active(MainWindow); },
                    name + ": its window closes by Alt+F4");
            });
    }

    // Opens every menu of form's bar by Alt and its letter and walks it.
    void WalkBar(TForm* form) {
        TMenuView* view = MenuViewOf(form->Menu());
        ASSERT_NE(view, nullptr);
        view->Sync();
        for (TMenuItem* top : Reachable(form->Menu()->Items())) {
            const std::string letter = MnemonicKey(view->ActionOf(top)->text());
            const std::string name = form->Name() + " > " + top->Caption();
            EXPECT_FALSE(letter.empty()) << name << " has no letter";
            if (letter.empty()) continue;
            Script.Add(
                "alt+" + letter, [view, top] { return Opened(view, top); },
                name + " opens by Alt+" + letter,
                [this, view, top, name] { WalkMenu(view, top, name); });
            Script.Add(
                "Escape", [] { return !OpenMenu(); }, name + " closes by Escape");
        }
    }
    static bool Opened(TMenuView* view, TMenuItem* item) {
        QMenu* menu = view->SubmenuOf(item);
        return menu && OpenMenu() == menu && menu->activeAction();
    }

    // The open submenu of item: each reachable item by Down (the first is
    // active already), each submenu opened by its letter, walked, and left
    // by Left.
    void WalkMenu(TMenuView* view, TMenuItem* item, const std::string& name) {
        QMenu* menu = view->SubmenuOf(item);
        const std::vector<TMenuItem*> items = Reachable(item);
        ++Menus;
        for (size_t i = 0; i < items.size(); ++i) {
            TMenuItem* sub = items[i];
            QAction* action = view->ActionOf(sub);
            const std::string subName = name + " > " + sub->Caption();
            auto reached = [menu, action] {
                return OpenMenu() == menu && menu->activeAction() == action;
            };
            Script.Add(i == 0 && menu->activeAction() == action ? "" : "Down", reached,
                       subName + " is reached by the arrows");
            ++Items;
            if (!HasShownItems(sub)) continue;
            const std::string letter = MnemonicKey(action->text());
            EXPECT_FALSE(letter.empty()) << subName << " has no letter";
            Script.Add(
                letter.empty() ? "Right" : letter, [view, sub] { return Opened(view, sub); },
                subName + " opens by its letter " + letter,
                [this, view, sub, subName] { WalkMenu(view, sub, subName); });
            Script.Add("Left", reached, subName + " closes by Left");
        }
    }

    // The item of form's bar named by captions, chosen by Alt and letters;
    // then opened runs.
    void Choose(TForm* form, std::vector<std::string> captions, std::function<bool()> ready,
                std::function<void()> opened) {
        TMenuView* view = MenuViewOf(form->Menu());
        TMenuItem* item = ItemCalled(form->Menu()->Items(), captions.front());
        ASSERT_NE(item, nullptr) << captions.front();
        const std::string name = form->Name() + " > " + captions.front();
        Script.Add(
            "alt+" + MnemonicKey(view->ActionOf(item)->text()),
            [view, item] { return Opened(view, item); }, name + " opens",
            [=, this] { ChooseIn(view, item, captions, 1, ready, opened); });
    }
    void ChooseIn(TMenuView* view, TMenuItem* parent, std::vector<std::string> captions,
                  size_t depth, std::function<bool()> ready, std::function<void()> opened) {
        TMenuItem* item = ItemCalled(parent, captions[depth]);
        ASSERT_NE(item, nullptr) << captions[depth];
        const std::string letter = MnemonicKey(view->ActionOf(item)->text());
        ASSERT_FALSE(letter.empty()) << captions[depth];
        if (depth + 1 == captions.size()) {
            Script.Add(letter, ready, captions[depth] + " chosen by its letter " + letter, opened);
            return;
        }
        Script.Add(
            letter, [view, item] { return Opened(view, item); }, captions[depth] + " opens",
            [=, this] { ChooseIn(view, item, captions, depth + 1, ready, opened); });
    }

    // In the dialog in front: Tab goes round its controls, each taking the
    // focus and showing it, back to the first, and reaches every control
    // that takes the focus (a control holding the focus for its part, as a
    // spin edit for its edit, counts as reached); then Escape closes it and
    // the keyboard is back with the window that opened it.
    // The settings are as they were before it opened (Remember).
    void TabRound(const std::string& name, TForm* opener) {
        TForm* form = Dialog();
        ASSERT_NE(form, nullptr) << name;
        ExpectUniqueMnemonics(form->Widget(), name);
        ExpectButtonMnemonics(form->Widget(), name);
        TabAround(form, name);
        Close("Escape", form, opener, name);
        ExpectUnchanged(name);
    }
    // The measuring settings as their file holds them, but for the target
    // of the automatic saving, which its dialog keeps however it closes.
    static std::string SettingsNow() {
        TMemIniFile ini("settings", TMemIniFile::StartEmpty);
        MenuContext.Settings().WriteSettingsFile(ini);
        std::string kept;
        std::istringstream lines(ini.ToBytes());
        for (std::string line; std::getline(lines, line);)
            if (!line.starts_with("AutoDisk")) kept += line + "\n";
        return kept;
    }
    // The settings now, for ExpectUnchanged, once the steps before are done.
    void Remember() {
        Script.Add(
            "", [] { return true; }, "the settings remembered", [this] { Before = SettingsNow(); });
    }
    void ExpectUnchanged(const std::string& name) {
        Script.Add(
            "", [] { return true; }, name + ": the settings as they were",
            [this, name] { EXPECT_EQ(SettingsNow(), Before) << name << " changed settings"; });
    }
    // No two buttons, boxes or group titles of a dialog share a mnemonic.
    static void ExpectUniqueMnemonics(QWidget* dialog, const std::string& name) {
        std::map<int, QString> taken;
        auto take = [&](const QString& text) {
            const int key = QKeySequence::mnemonic(text)[0].key();
            if (key == 0) return;
            EXPECT_FALSE(taken.count(key)) << name << ": \"" << text.toStdString() << "\" and \""
                                           << taken[key].toStdString() << "\" share a mnemonic";
            taken[key] = text;
        };
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->isVisible()) take(b->text());
        for (QGroupBox* g : dialog->findChildren<QGroupBox*>())
            if (g->isVisible()) take(g->title());
    }

    // Every push button of a dialog that shows a text has a mnemonic, but
    // for the default and the cancel buttons (Enter and Escape press them).
    static void ExpectButtonMnemonics(QWidget* dialog, const std::string& name) {
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
            if (!b->isVisible() || b->text().trimmed().isEmpty()) continue;
            TWinControl* c = ControlOfWidget(b);
            if (c && (c->IsDefaultButton() || c->IsCancelButton())) continue;
            if (auto* button = dynamic_cast<TButton*>(c);
                button && button->ModalResult() == mrCancel)
                continue; // Escape presses it too
            EXPECT_NE(QKeySequence::mnemonic(b->text())[0].key(), 0)
                << name << ": \"" << b->text().toStdString() << "\" has no mnemonic";
        }
    }

    // The dialog of the window system in front (file, colour, font, message
    // box), nullptr while none.
    static QWidget* SystemDialog() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isActiveWindow()) return nullptr;
        for (TForm* f : detail::AllForms())
            if (f->WidgetIfMade() == modal) return nullptr;
        return modal;
    }
    // The dialog of the window system in front closes by Escape, changing
    // nothing, and the keyboard is back with opener.
    void EscapeSystemDialog(const std::string& name, TForm* opener) {
        Script.Add(
            "Escape", [opener] { return !QApplication::activeModalWidget() && Active(opener); },
            name + " closes by Escape, the keyboard back with " + opener->Name());
        ExpectUnchanged(name);
    }

    // A dialog a menu item opens: the path of captions to the item, and
    // whether it is the window system's (opened and closed) or one of the
    // program's (walked by Tab and closed).
    struct TMenuDialog {
        std::vector<std::string> Path;
        bool System = false;
    };
    // Each dialog of the table opened from form's menu bar by letters.
    void MenuDialogs(TForm* form, const std::vector<TMenuDialog>& dialogs) {
        for (const TMenuDialog& d : dialogs) {
            std::string name = form->Name();
            for (const std::string& c : d.Path)
                name += " > " + c;
            Remember();
            if (d.System)
                Choose(
                    form, d.Path, [] { return SystemDialog() != nullptr; },
                    [this, name, form] { EscapeSystemDialog(name, form); });
            else
                Choose(
                    form, d.Path, [] { return Dialog() != nullptr; },
                    [this, name, form] { TabRound(name, form); });
        }
    }
    // Tab goes round the controls of form, as in a dialog.
    void TabAround(TForm* form, const std::string& name) {
        TWinControl* start = form->ActiveControl();
        ASSERT_NE(start, nullptr) << name << ": a control has the focus";
        auto reached = std::make_shared<std::vector<TWinControl*>>();
        TabOnce(form, start, reached, name);
        Script.Add(
            "", [] { return true; }, name + ": every control reached",
            [=] {
                std::vector<TWinControl*> stops;
                for (TWinControl* c = form->FindNextControl(nullptr, true, true, false); c;) {
                    if (std::find(stops.begin(), stops.end(), c) != stops.end()) break;
                    stops.push_back(c);
                    c = form->FindNextControl(c, true, true, false);
                }
                for (TWinControl* stop : stops) {
                    bool inside = false;
                    for (TWinControl* other : stops)
                        inside = inside || (other != stop && other->ContainsControl(stop));
                    if (inside) continue;
                    bool got = false;
                    for (TWinControl* r : *reached)
                        got = got || r == stop || stop->ContainsControl(r);
                    EXPECT_TRUE(got) << name << ": Tab never reached " << stop->Name();
                }
            });
    }
    // key closes the dialog form and the keyboard goes back to opener.
    void Close(const std::string& key, TForm* form, TForm* opener, const std::string& name) {
        Script.Add(
            key,
            // A dialog may be freed as it closes.
            [form, opener] {
                return (!detail::ControlAlive(form) || !form->Visible()) && Active(opener);
            },
            name + " closes by " + key + ", the keyboard back with " + opener->Name());
    }
    void TabOnce(TForm* form, TWinControl* start,
                 std::shared_ptr<std::vector<TWinControl*>> reached, const std::string& name) {
        TWinControl* before = form->ActiveControl();
        TSpeedButton* marked = form->KeyMarkedButton();
        Script.Add(
            "Tab",
            [form, before, marked] {
                // A speed button passed by Tab holds the form's key mark.
                if (TSpeedButton* m = form->KeyMarkedButton())
                    return !form->ActiveControl() && m != marked;
                TWinControl* a = form->ActiveControl();
                QWidget* w = a ? a->WidgetIfMade() : nullptr;
                QWidget* focus = QApplication::focusWidget();
                return a && a != before && w && focus && (focus == w || w->isAncestorOf(focus)) &&
                       w->window()->testAttribute(Qt::WA_KeyboardFocusChange);
            },
            name + ": Tab moves the focus on from " +
                (before   ? before->Name()
                 : marked ? marked->Name()
                          : "none"),
            [=, this] {
                ++Controls;
                TWinControl* now = form->ActiveControl();
                if (now) reached->push_back(now);
                if (auto* radio = dynamic_cast<TRadioButton*>(now))
                    ArrowsInGroup(radio, name, reached);
                if (now != start && reached->size() < 60) TabOnce(form, start, reached, name);
            });
    }
    // In a group of radio buttons Down chooses another of the group (which
    // may hand the focus on to what it enables, as an edit for its unit);
    // Up, where the focus stayed in the group, chooses the one it came from.
    void ArrowsInGroup(TRadioButton* radio, const std::string& name,
                       std::shared_ptr<std::vector<TWinControl*>> reached) {
        if (!radio->Checked()) return; // Tab enters a group at its choice
        int others = 0;
        TWinControl* group = radio->Parent();
        for (int i = 0; group && i < group->ControlCount(); ++i) {
            auto* r = dynamic_cast<TRadioButton*>(group->Controls(i));
            others += r && r != radio && r->Visible() && r->Enabled();
        }
        if (others == 0) return;
        TForm* form = Dialog();
        auto other = [group, radio] {
            for (int i = 0; i < group->ControlCount(); ++i) {
                auto* r = dynamic_cast<TRadioButton*>(group->Controls(i));
                if (r && r != radio && r->Checked()) return r;
            }
            return static_cast<TRadioButton*>(nullptr);
        };
        Script.Add(
            "Down", [other, radio] { return other() && !radio->Checked(); },
            name + ": Down chooses another of the group of " + radio->Name(),
            [this, form, radio, other, name, reached] {
                reached->push_back(other());
                reached->push_back(form->ActiveControl());
                if (form->ActiveControl() != other()) return;
                Script.Add(
                    "Up",
                    [form, radio] { return form->ActiveControl() == radio && radio->Checked(); },
                    name + ": Up goes back to " + radio->Name());
            });
    }

    // Tab, once at a time, until the focus is on target in the dialog in
    // front.
    void TabToControl(TWinControl* target, int left) {
        TForm* form = Dialog();
        ASSERT_NE(form, nullptr);
        TWinControl* before = form->ActiveControl();
        // The window system's focus too, before the next key goes to it.
        Script.Add(
            "Tab",
            [form, before] {
                TWinControl* a = form->ActiveControl();
                QWidget* w = a && a != before ? a->WidgetIfMade() : nullptr;
                QWidget* focus = QApplication::focusWidget();
                return w && focus && (focus == w || w->isAncestorOf(focus));
            },
            "Tab moves the focus towards " + target->Name(),
            [this, form, target, left] {
                if (form->ActiveControl() == target) return;
                if (left > 0)
                    TabToControl(target, left - 1);
                else
                    ADD_FAILURE() << "Tab never reaches " << target->Name();
            });
    }

    // Tab, once at a time, until the launcher's mark is on target.
    void TabTo(TSpeedButton* target, int left) {
        TSpeedButton* before = MainWindow->KeyMarkedButton();
        Script.Add(
            "Tab", [before] { return MainWindow->KeyMarkedButton() != before; },
            "Tab moves the launcher's mark",
            [this, target, left] {
                if (MainWindow->KeyMarkedButton() == target) return;
                if (left > 0)
                    TabTo(target, left - 1);
                else
                    ADD_FAILURE() << "Tab never marks " << target->Name();
            });
    }

    pid_t WindowManager = 0;
    std::string Before;
    TKeyScript Script{"/dev/null"};
    int Menus = 0, Items = 0, Controls = 0;
};

} // namespace
