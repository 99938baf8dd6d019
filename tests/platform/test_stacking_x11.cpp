// On a real X server with a window manager (openbox): the dialogs, message
// boxes and file choosers an instrument window opens stand above the
// launcher that stays on top of the instrument windows.
#include "support_controls.h"
#include "support_core.h"
#include "support_process.h"

#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/forms.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace kardeno;
using kardeno::test::ShellOutput;
using kardeno::test::ToolOnPath;

namespace {

// The client windows as the window manager stacks them, bottom first.
std::vector<unsigned long> StackingOrder() {
    const std::string text =
        ShellOutput("xprop -root -notype _NET_CLIENT_LIST_STACKING 2>/dev/null");
    std::vector<unsigned long> ids;
    const size_t hash = text.find('#');
    if (hash == std::string::npos) return ids;
    std::stringstream list(text.substr(hash + 1));
    for (std::string item; std::getline(list, item, ',');) {
        const size_t hex = item.find("0x");
        if (hex != std::string::npos) ids.push_back(std::strtoul(item.c_str() + hex, nullptr, 16));
    }
    return ids;
}

// Where id stands in the stacking order (-1: not there).
int StackPosition(unsigned long id) {
    const std::vector<unsigned long> order = StackingOrder();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == id) return static_cast<int>(i);
    return -1;
}

class StackingWithWindowManager : public test::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        if (!ToolOnPath("openbox") || !ToolOnPath("xprop"))
            GTEST_SKIP() << "openbox and xprop are needed (scripts/setup.sh installs them)";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        // Its start-up command runs once it manages windows (a window mapped
        // while it starts up may be left unmanaged).
        const std::string ready = TempDir + "/openbox-ready";
        const std::string command = "touch '" + ready + "'";
        WindowManager = fork();
        ASSERT_GE(WindowManager, 0);
        if (WindowManager == 0) {
            execlp("openbox", "openbox", "--sm-disable", "--startup", command.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_TRUE(test::Until([&] { return access(ready.c_str(), F_OK) == 0; }))
            << "openbox did not start";
        // The real dialogs, not the recording ones.
        SetDialogService(nullptr);
    }
    void TearDown() override {
        SetDialogService(&Dialogs);
        if (WindowManager > 0) {
            kill(WindowManager, SIGTERM);
            int status = 0;
            waitpid(WindowManager, &status, 0);
        }
        CoreFixture::TearDown();
    }

    // A stay-on-top launcher and an instrument window under it, active.
    void ShowWindows() {
        Launcher = Create<TForm>(nullptr);
        Launcher->SetCaption("Launcher");
        Launcher->SetBorderStyle(bsSingle);
        Launcher->SetFormStyle(fsStayOnTop);
        Launcher->SetTaskbarEntry(true);
        Launcher->SetBounds(0, 0, 400, 120);
        Instrument = Create<TForm>(nullptr);
        Instrument->SetCaption("Instrument");
        Instrument->SetTaskbarEntry(true);
        Instrument->SetBounds(0, 0, 700, 500);
        Launcher->Show();
        Instrument->Show();
        for (TForm* f : {Launcher, Instrument}) {
            QWidget* w = f->Widget();
            ASSERT_TRUE(test::Until([&] { return StackPosition(w->winId()) >= 0; }));
        }
        Instrument->SetFocus();
        ASSERT_TRUE(test::Until([&] { return Instrument->Widget()->isActiveWindow(); }));
    }

    // Runs open (which shows a modal dialog and returns when it closes) and,
    // once the dialog is stacked, records whether it stands above the
    // launcher, then closes it.
    bool AboveLauncher(const std::function<void()>& open) {
        bool above = false, checked = false;
        const unsigned long launcher = Launcher->Widget()->winId();
        QTimer::singleShot(0, [&] {
            QWidget* dialog = nullptr;
            test::Until([&] {
                dialog = QApplication::activeModalWidget();
                return dialog && StackPosition(dialog->winId()) >= 0;
            });
            if (dialog) {
                // The order settles once the window manager has placed it.
                checked = test::Until(
                    [&] { return StackPosition(dialog->winId()) > StackPosition(launcher); });
                above = checked;
                dialog->close();
            }
        });
        open();
        return above && checked;
    }

    // The window's place and size as the X server has it (client area),
    // and whether the window manager keeps it above the others.
    static std::string XGeometry(unsigned long id) {
        const std::string info = ShellOutput("xwininfo -id " + std::to_string(id) + " 2>/dev/null");
        std::string kept;
        std::stringstream lines(info);
        for (std::string line; std::getline(lines, line);)
            for (const char* key : {"Absolute upper-left X:", "Absolute upper-left Y:", "Width:",
                                    "Height:", "Map State:"})
                if (line.find(key) != std::string::npos) kept += line + ";";
        return kept;
    }
    static bool KeptAbove(unsigned long id) {
        return ShellOutput("xprop -id " + std::to_string(id) + " _NET_WM_STATE 2>/dev/null")
                   .find("_NET_WM_STATE_ABOVE") != std::string::npos;
    }
    // The window the window manager has made active.
    static unsigned long ActiveWindow() {
        const std::string text = ShellOutput("xprop -root -notype _NET_ACTIVE_WINDOW 2>/dev/null");
        const size_t hex = text.find("0x");
        return hex == std::string::npos ? 0 : std::strtoul(text.c_str() + hex, nullptr, 16);
    }

    pid_t WindowManager = 0;
    TForm* Launcher = nullptr;
    TForm* Instrument = nullptr;
};

TEST_F(StackingWithWindowManager, DialogsStandAboveTheStayOnTopLauncher) {
    ShowWindows();
    // The launcher stays on top of the instrument window.
    EXPECT_GT(StackPosition(Launcher->Widget()->winId()),
              StackPosition(Instrument->Widget()->winId()));

    EXPECT_TRUE(AboveLauncher([] {
        DialogService().MessageBox("The file could not be written.", "Instrument", MB_OK);
    })) << "message box";
    EXPECT_TRUE(AboveLauncher([] {
        TFileDialogRequest request;
        request.Kind = TFileDialogKind::Save;
        request.Title = "Save measurement";
        request.Filter = "Data files (*.dat)|*.dat";
        DialogService().FileDialog(request);
    })) << "file dialog";
    auto* dialog = Create<TForm>(Instrument);
    dialog->SetCaption("Settings");
    dialog->SetBorderStyle(bsDialog);
    dialog->SetBounds(100, 10, 300, 200);
    EXPECT_TRUE(AboveLauncher([&] { dialog->ShowModal(); })) << "modal form";
    // Closed, the form is an ordinary window again.
    EXPECT_FALSE(dialog->Widget()->windowFlags() & Qt::WindowStaysOnTopHint);
    dialog->Free();

    // The launcher still stays on top of the instrument window.
    Instrument->SetFocus();
    EXPECT_TRUE(test::Until([&] {
        return StackPosition(Launcher->Widget()->winId()) >
               StackPosition(Instrument->Widget()->winId());
    }));
    Instrument->Free();
    Launcher->Free();
}

// The launcher's stay-on-top style switched off for a dialog of the
// instrument window and on again afterwards, as the voltmeter's dialogs do:
// the launcher stays the same window in the same place and size, never
// unmapped, above the instrument again at the end, and the keyboard goes
// back to the instrument window that opened the dialog.
TEST_F(StackingWithWindowManager, SwitchingStayOnTopKeepsTheWindowAndGivesTheFocusBack) {
    ShowWindows();
    const unsigned long launcher = Launcher->Widget()->winId();
    const unsigned long instrument = Instrument->Widget()->winId();
    ASSERT_TRUE(test::Until([&] { return KeptAbove(launcher); }));
    const std::string place = XGeometry(launcher);
    ASSERT_NE(place.find("IsViewable"), std::string::npos) << place;

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Launcher->SetFormStyle(fsNormal);
        EXPECT_TRUE(test::Until([&] { return !KeptAbove(launcher); }));
        auto* dialog = Create<TForm>(Instrument);
        dialog->SetCaption("Channel settings");
        dialog->SetBorderStyle(bsDialog);
        dialog->SetBounds(100, 10, 300, 200);
        QTimer::singleShot(0, [dialog] {
            test::Until([&] { return dialog->Visible() && dialog->Widget()->isActiveWindow(); });
            dialog->SetModalResult(mrOk);
        });
        dialog->ShowModal();
        Launcher->SetFormStyle(fsStayOnTop);
        dialog->Free();
        EXPECT_EQ(Launcher->Widget()->winId(), launcher);
        EXPECT_TRUE(test::Until([&] { return KeptAbove(launcher); }));
        EXPECT_TRUE(test::Until([&] {
            return Instrument->Widget()->isActiveWindow() && ActiveWindow() == instrument;
        })) << "active: "
            << ActiveWindow();
        EXPECT_EQ(XGeometry(launcher), place);
        EXPECT_GT(StackPosition(launcher), StackPosition(instrument));
    }
    Instrument->Free();
    Launcher->Free();
}

} // namespace
