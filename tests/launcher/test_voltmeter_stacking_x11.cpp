// The program's own forms on the simulated instrument, on an X server with a
// window manager (openbox): the voltmeter's dialogs switch the launcher's
// stay-on-top style off while they are open. A channel dialog, a disk log and
// the about box opened from the voltmeter's menus and closed again leave the
// launcher the same window in the same place, kept above the others, and the
// keyboard with the voltmeter: a key typed at once reaches it.
#include "platform/support_controls.h"
#include "platform/support_later.h"
#include "platform/support_process.h"
#include "program_fixture.h"
#include "support_launcher.h"

#include "dialogs/about.h"
#include "dialogs/message.h"
#include "instruments/voltmeter/chanset.h"
#include "instruments/voltmeter/voltmeter.h"
#include "menucore/menucore.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace kardeno::test {
namespace {

std::string X(const std::string& command) {
    return ShellOutput(command + " 2>/dev/null");
}

// The client windows as the window manager stacks them, bottom first.
int StackPosition(unsigned long id) {
    const std::string text = X("xprop -root -notype _NET_CLIENT_LIST_STACKING");
    const size_t hash = text.find('#');
    if (hash == std::string::npos) return -1;
    std::stringstream list(text.substr(hash + 1));
    int position = 0;
    for (std::string item; std::getline(list, item, ','); ++position) {
        const size_t hex = item.find("0x");
        if (hex != std::string::npos && std::strtoul(item.c_str() + hex, nullptr, 16) == id)
            return position;
    }
    return -1;
}

// Where the X server has the window (client area), its size and whether it
// is mapped.
std::string XGeometry(unsigned long id) {
    std::stringstream lines(X("xwininfo -id " + std::to_string(id)));
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        for (const char* key : {"Absolute upper-left X:", "Absolute upper-left Y:", "Width:",
                                "Height:", "Map State:"})
            if (line.find(key) != std::string::npos) kept += line + ";";
    return kept;
}

bool Framed(unsigned long id) {
    return X("xprop -id " + std::to_string(id) + " _NET_FRAME_EXTENTS").find('=') !=
           std::string::npos;
}

bool KeptAbove(unsigned long id) {
    return X("xprop -id " + std::to_string(id) + " _NET_WM_STATE").find("_NET_WM_STATE_ABOVE") !=
           std::string::npos;
}

unsigned long ActiveWindow() {
    const std::string text = X("xprop -root -notype _NET_ACTIVE_WINDOW");
    const size_t hex = text.find("0x");
    return hex == std::string::npos ? 0 : std::strtoul(text.c_str() + hex, nullptr, 16);
}

// Runs act on the first form that find gives once it shows and has the
// keyboard, as a user sees it before clicking in it (inside its modal loop).
void WhenShown(std::function<TForm*()> find, std::function<void(TForm*)> act) {
    Later([find, act] {
        TForm* f = find();
        if (f && f->Visible() && f->Widget()->isActiveWindow())
            act(f);
        else
            WhenShown(find, act);
    });
}

template <class T> TForm* ShownForm() {
    for (TForm* f : detail::AllForms())
        if (dynamic_cast<T*>(f) && f->Visible()) return f;
    return nullptr;
}

class VoltmeterUnderWindowManager : public SimProgramFixture {
protected:
    void SetUp() override {
        SimProgramFixture::SetUp();
        for (const char* tool : {"openbox", "xprop", "xwininfo", "xdotool"})
            if (!ToolOnPath(tool))
                GTEST_SKIP() << tool << " is needed (scripts/setup.sh installs it)";
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        const std::string ready = TempDir + "/openbox-ready";
        WindowManager = fork();
        ASSERT_GE(WindowManager, 0);
        if (WindowManager == 0) {
            const std::string command = "touch '" + ready + "'";
            execlp("openbox", "openbox", "--sm-disable", "--startup", command.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_TRUE(Until([&] { return access(ready.c_str(), F_OK) == 0; }))
            << "openbox did not start";
    }
    void TearDown() override {
        SimProgramFixture::TearDown();
        if (WindowManager > 0) {
            kill(WindowManager, SIGTERM);
            int status = 0;
            waitpid(WindowManager, &status, 0);
        }
    }

    pid_t WindowManager = 0;
};

TEST_F(VoltmeterUnderWindowManager, DialogsLeaveTheLauncherInPlaceAndTheKeysWithTheVoltmeter) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_EQ(Main->FormStyle(), fsStayOnTop);
    Press(Main->VoltButton, true);
    ASSERT_TRUE(VoltMeter->Visible());
    const unsigned long launcher = Main->Widget()->winId();
    const unsigned long volt = VoltMeter->Widget()->winId();
    ASSERT_TRUE(Until([&] {
        return StackPosition(launcher) >= 0 && StackPosition(volt) >= 0 && Framed(launcher) &&
               Framed(volt) && KeptAbove(launcher);
    }));
    VoltMeter->SetFocus();
    ASSERT_TRUE(Until([&] { return ActiveWindow() == volt; }));
    const std::string place = XGeometry(launcher);
    ASSERT_NE(place.find("IsViewable"), std::string::npos) << place;

    auto* bar = VoltMeter->MainMenu->Items();
    const std::string log = TempDir + "/volt.log";
    struct Step {
        const char* Name;
        std::function<void()> Run;
    };
    const Step steps[] = {
        {"channel settings",
         [&] {
             WhenShown(
                 [] { return ShownForm<TChannelSettingsDialog>(); },
                 [](TForm* f) { static_cast<TChannelSettingsDialog*>(f)->CancelBtn->Click(); });
             MenuItemAt(bar, {7, 0})->Click();
         }},
        {"disk log",
         [&] {
             Dialogs.AnswerFile(log);
             WhenShown(
                 [] { return ShownForm<TMessageDialog>(); },
                 [](TForm* status) {
                     // Stop, and Stop again in its question.
                     WhenShown(
                         [status]() -> TForm* {
                             for (TForm* f : detail::AllForms())
                                 if (dynamic_cast<TMessageDialog*>(f) && f != status &&
                                     f->Visible())
                                     return f;
                             return nullptr;
                         },
                         [](TForm* q) { static_cast<TMessageDialog*>(q)->OKButton->Click(); });
                     static_cast<TMessageDialog*>(status)->CancelButton->Click();
                 });
             MenuItemAt(bar, {6, 2, 0})->Click();
         }},
        {"about box",
         [&] {
             WhenShown([] { return ShownForm<TAboutBox>(); },
                       [](TForm* f) { static_cast<TAboutBox*>(f)->OKButton->Click(); });
             MenuItemAt(bar, {8, 2})->Click();
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        step.Run();
        EXPECT_EQ(Main->Widget()->winId(), launcher);
        EXPECT_EQ(Main->FormStyle(), fsStayOnTop);
        // The window manager and the program agree that the voltmeter is
        // active (the program once it has handled the window system's word).
        EXPECT_TRUE(Until([&] {
            return KeptAbove(launcher) && ActiveWindow() == volt &&
                   VoltMeter->Widget()->isActiveWindow();
        })) << "active "
            << ActiveWindow() << ", the voltmeter " << volt << ", X focus "
            << X("xdotool getwindowfocus") << ", launcher above " << KeptAbove(launcher)
            << ", the voltmeter active in the program " << VoltMeter->Widget()->isActiveWindow()
            << ", the program's active window "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->winId() : 0);
        EXPECT_EQ(XGeometry(launcher), place);
        EXPECT_GT(StackPosition(launcher), StackPosition(volt));
        // A key typed at once goes to the voltmeter: S holds or runs it.
        const TAcquisitionMode before = Main->Setting->amAcquisitionMode();
        X("xdotool key s");
        EXPECT_TRUE(Until([&] { return Main->Setting->amAcquisitionMode() != before; }))
            << "the voltmeter did not get the key";
    }
    EXPECT_TRUE(FileExists(log));
    Press(Main->VoltButton, false);
}

} // namespace
} // namespace kardeno::test
