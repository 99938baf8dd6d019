// The program itself, on an X server of its own with a window manager
// (openbox) and without one, on the simulated instrument: the launcher and
// every instrument window moved and sized, the program ended with its Exit
// button and started again three times. Each window comes back with its
// frame exactly where and as large as it was, inside the screen.
#include "platform/support_process.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
namespace placement_x11 {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kardeno::test::BuiltProgram;
using kardeno::test::CopyProgramWithoutIni;
using kardeno::test::ShellOutput;
using kardeno::test::SpawnProcess;
using kardeno::test::ToolOnPath;

// Every wait below is for an event; its limit only guards against a hang
// and is far beyond what a slow or loaded machine takes.
constexpr auto kHangGuard = 3min;
constexpr int kScreenWidth = 1280, kScreenHeight = 1024;

// Ends a process; the X server and the window manager by SIGTERM, so that
// they take their display's lock and socket with them.
void Stop(pid_t& pid, int sig = SIGKILL) {
    if (pid <= 0) return;
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = 0;
}

// A window's frame on the screen: the client area and the frame extents the
// window manager sets (none without one).
struct TFrameRect {
    int X = 0, Y = 0, W = 0, H = 0;
    bool Framed = false; // the window manager has told its frame
    friend bool operator==(const TFrameRect&, const TFrameRect&) = default;
};
std::ostream& operator<<(std::ostream& o, const TFrameRect& r) {
    return o << r.X << "," << r.Y << " " << r.W << "x" << r.H;
}

// The windows, by their captions (the launcher by its own).
const std::array<const char*, 5> kInstruments{"Oscilloscope", "Voltmeter", "Spectrum analyzer",
                                              "Function generator", "Transient recorder"};
// Their launcher buttons in the row (scope, voltmeter, recorder, spectrum,
// generator, each 60 pixels wide from x = 10).
int ButtonX(const std::string& caption) {
    const std::map<std::string, int> index{{"Oscilloscope", 0},
                                           {"Voltmeter", 1},
                                           {"Transient recorder", 2},
                                           {"Spectrum analyzer", 3},
                                           {"Function generator", 4}};
    return 40 + 60 * index.at(caption);
}

class ProgramPlacement : public ::testing::TestWithParam<bool> {
protected:
    bool WithWindowManager() const { return GetParam(); }

    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "xprop", "xwininfo"})
            if (!ToolOnPath(tool))
                GTEST_SKIP() << tool << " is needed (scripts/setup.sh installs it)";
        if (WithWindowManager() && !ToolOnPath("openbox"))
            GTEST_SKIP() << "openbox is needed (scripts/setup.sh installs it)";
        const fs::path built = BuiltProgram();
        ASSERT_TRUE(fs::exists(built)) << built << ": build the program first";
        char tmpl[] = "/tmp/kardeno-placement-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        Dir = tmpl;
        // A copy of the program without a Velmor.ini beside it, so that it
        // uses the one of this test's configuration directory.
        const std::string copyFailure = CopyProgramWithoutIni(built, Dir / "bin");
        ASSERT_TRUE(copyFailure.empty()) << copyFailure;
        fs::create_directories(Dir / "config" / "kardeno");
        std::ofstream(Dir / "config" / "kardeno" / "Velmor.ini")
            << "[Hardware]\nSimulator=On\n[Common]\nInterface=LPT1\n"
            << "[MainWindow]\nStayOnTop=Off\n[ScopeWindow]\nStartup=On\n";
        ASSERT_NO_FATAL_FAILURE(StartServer());
    }
    void TearDown() override {
        Stop(Kardeno);
        Stop(WindowManager, SIGTERM);
        Stop(Xvfb, SIGTERM);
        std::error_code ec;
        if (!Dir.empty() && !HasFailure()) fs::remove_all(Dir, ec);
    }

    void StartServer() {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        Xvfb = SpawnProcess(
            {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
             std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24",
             // The server stays up when its last client leaves: a reset
             // between two clients refuses the next one's connection.
             "-nolisten", "tcp", "-noreset"},
            {}, Dir / "xvfb.log", fds[1]);
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        const int guardMs = static_cast<int>(std::chrono::milliseconds(kHangGuard).count());
        while (poll(&p, 1, guardMs) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        Display = ":" + number;
        if (!WithWindowManager()) return;
        // Its start-up command runs once it manages windows.
        const fs::path ready = Dir / "openbox-ready";
        WindowManager =
            SpawnProcess({"openbox", "--sm-disable", "--startup", "touch '" + ready.string() + "'"},
                         {"DISPLAY=" + Display, "HOME=" + Dir.string()}, Dir / "openbox.log");
        ASSERT_TRUE(WaitFor([&] { return fs::exists(ready); })) << "openbox did not start";
    }

    std::string X(const std::string& command) {
        return ShellOutput("DISPLAY=" + Display + " " + command + " 2>/dev/null");
    }
    // Waits until done(), at most the hang guard; false when it tripped.
    template <class F> bool WaitFor(F done) {
        const auto end = std::chrono::steady_clock::now() + kHangGuard;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(50ms);
        }
        return true;
    }

    // The program started; its launcher shown and the oscilloscope opened
    // by the start-up (so its buttons work), unless no start-up window is
    // set.
    void StartProgram(bool scopeAtStartup = true) {
        Kardeno =
            SpawnProcess({(Dir / "bin" / "kardeno").string()},
                         {"DISPLAY=" + Display, "QT_QPA_PLATFORM=xcb", "HOME=" + Dir.string(),
                          "XDG_CONFIG_HOME=" + (Dir / "config").string(),
                          "XDG_STATE_HOME=" + (Dir / "state").string(),
                          // A sanitizer build: the caches of system libraries.
                          "LSAN_OPTIONS=suppressions=" KARDENO_SOURCE_DIR "/tests/fuzz/lsan.supp"},
                         Dir / "kardeno.log");
        int status = 0;
        bool ended = false;
        ASSERT_TRUE(WaitFor([&] {
            ended = waitpid(Kardeno, &status, WNOHANG) == Kardeno;
            return ended || !Window(scopeAtStartup ? "Oscilloscope" : "KX520").empty();
        })) << "the program did not start";
        if (ended) {
            Kardeno = 0;
            std::ifstream log(Dir / "kardeno.log");
            FAIL() << "the program ended at its start:\n" << log.rdbuf();
        }
        // The launcher, once the splash screen (of the same title) is gone.
        ASSERT_TRUE(WaitFor([&] {
            const std::string ids = X("xdotool search --all --onlyvisible --pid " +
                                      std::to_string(Kardeno) + " --name '^KX520'");
            const size_t end = ids.find('\n');
            Launcher = ids.substr(0, end);
            return !Launcher.empty() && ids.find('\n', end + 1) == std::string::npos;
        }));
    }
    // The mapped window of the program whose caption starts with caption.
    std::string Window(const std::string& caption) {
        const std::string ids = X("xdotool search --all --onlyvisible --pid " +
                                  std::to_string(Kardeno) + " --name '^" + caption + "'");
        return ids.substr(0, ids.find('\n'));
    }
    TFrameRect Frame(const std::string& id) {
        TFrameRect r;
        std::stringstream info(X("xwininfo -id " + id));
        for (std::string line; std::getline(info, line);) {
            auto value = [&](const char* key) {
                const size_t at = line.find(key);
                return at == std::string::npos ? -1
                                               : std::atoi(line.c_str() + at + std::strlen(key));
            };
            if (int v = value("Absolute upper-left X:"); v != -1) r.X = v;
            if (int v = value("Absolute upper-left Y:"); v != -1) r.Y = v;
            if (int v = value("Width:"); v != -1) r.W = v;
            if (int v = value("Height:"); v != -1) r.H = v;
        }
        // left, right, top, bottom
        const std::string extents = X("xprop -id " + id + " _NET_FRAME_EXTENTS");
        const size_t eq = extents.find('=');
        if (eq != std::string::npos) {
            int l = 0, right = 0, t = 0, b = 0;
            if (std::sscanf(extents.c_str() + eq + 1, " %d, %d, %d, %d", &l, &right, &t, &b) == 4) {
                r.X -= l;
                r.Y -= t;
                r.W += l + right;
                r.H += t + b;
                r.Framed = true;
            }
        }
        return r;
    }
    // What the program shows, for a failure's message.
    std::string Shown() {
        std::string text;
        std::stringstream ids(
            X("xdotool search --all --onlyvisible --pid " + std::to_string(Kardeno) + " --name ."));
        for (std::string id; std::getline(ids, id);) {
            const TFrameRect r = Frame(id);
            std::stringstream line;
            line << "\n  " << id << " " << X("xdotool getwindowname " + id).substr(0, 30) << " "
                 << r;
            text += line.str();
        }
        return text;
    }
    void ClickLauncher(int x) {
        X("xdotool mousemove --window " + Launcher + " " + std::to_string(x) + " 34 click 1");
    }
    // Opens (or closes) an instrument window by its launcher button.
    void Toggle(const std::string& caption, bool open) {
        ClickLauncher(ButtonX(caption));
        ASSERT_TRUE(WaitFor([&] { return Window(caption).empty() != open; }))
            << caption << (open ? " did not open" : " did not close") << "; the launcher "
            << Launcher << ", the windows:" << Shown();
    }
    // Moves (and, with a size, sizes) a window as the user would, and the
    // frame it ends with.
    TFrameRect MoveAndSize(const std::string& id, int x, int y, int w = 0, int h = 0) {
        const auto move = [&] {
            if (w > 0 && h > 0)
                X("xdotool windowsize " + id + " " + std::to_string(w) + " " + std::to_string(h));
            X("xdotool windowmove " + id + " " + std::to_string(x) + " " + std::to_string(y));
        };
        move();
        // Settled when the client has the size asked (a fixed-size window
        // keeps its own) and the frame stands still at the place. A window
        // just opened may still be taking its own place when the move comes
        // (a slow machine): the user moves it again, as one would.
        TFrameRect last = Frame(id);
        int polls = 0;
        EXPECT_TRUE(WaitFor([&] {
            const TFrameRect now = Frame(id);
            const bool same = now == last;
            last = now;
            const bool there = std::abs(now.X - x) <= 30 && std::abs(now.Y - y) <= 40;
            if (!there && same && ++polls % 40 == 0) move();
            return same && there;
        })) << id
            << " did not move";
        return last;
    }
    // Waits until the window's frame is expected.
    void ExpectFrame(const std::string& caption, const TFrameRect& expected) {
        TFrameRect last;
        const bool settled = WaitFor([&] {
            const std::string id = caption == "Launcher" ? Launcher : Window(caption);
            if (id.empty()) return false;
            last = Frame(id);
            return last == expected;
        });
        EXPECT_TRUE(settled) << caption << ": " << last << " instead of " << expected;
        EXPECT_GE(last.X, 0) << caption;
        EXPECT_GE(last.Y, 0) << caption;
        EXPECT_LE(last.X + last.W, kScreenWidth) << caption;
        EXPECT_LE(last.Y + last.H, kScreenHeight) << caption;
    }
    // The window's frame once it is on the screen and, with a window
    // manager, framed (a window just shown on a loaded machine may be
    // neither yet).
    TFrameRect ShownFrame(const std::string& id) {
        TFrameRect r;
        EXPECT_TRUE(WaitFor([&] {
            r = Frame(id);
            return r.W > 0 && r.H > 0 && (r.Framed || !WithWindowManager());
        })) << id
            << " is not on the screen in its frame";
        return r;
    }
    void Exit() {
        // The exit button ends the row 12 pixels before the launcher's outer
        // width; its middle 30 pixels before its right edge.
        ClickLauncher(ShownFrame(Launcher).W - 12 - 30);
        int status = 0;
        const pid_t pid = Kardeno;
        ASSERT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }))
            << "the program did not end; the launcher " << Launcher << ", the windows:" << Shown();
        Kardeno = 0;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    fs::path Dir;
    std::string Display;
    std::string Launcher;
    pid_t Xvfb = 0;
    pid_t WindowManager = 0;
    pid_t Kardeno = 0;
};

TEST_P(ProgramPlacement, EveryWindowComesBackWhereAndAsLargeAsItWas) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // Moved and sized: the launcher, the oscilloscope, voltmeter, spectrum
    // analyzer and generator, then the recorder (which hides the others
    // while it is open).
    std::map<std::string, TFrameRect> frames;
    MoveAndSize(Launcher, 700, 40);
    const std::map<std::string, std::array<int, 4>> wanted{
        {"Oscilloscope", {30, 140, 1000, 620}},
        {"Voltmeter", {560, 230, 700, 470}},
        {"Spectrum analyzer", {80, 400, 760, 520}},
        {"Function generator", {690, 520, 0, 0}},
        {"Transient recorder", {200, 180, 900, 600}}};
    for (const char* caption : kInstruments) {
        const std::string name = caption;
        if (name == "Transient recorder") continue;
        if (name != "Oscilloscope") Toggle(name, true);
        const auto& w = wanted.at(name);
        const std::string id = Window(name);
        MoveAndSize(id, w[0], w[1], w[2], w[3]);
    }
    Toggle("Transient recorder", true);
    {
        const auto& w = wanted.at("Transient recorder");
        frames["Transient recorder"] =
            MoveAndSize(Window("Transient recorder"), w[0], w[1], w[2], w[3]);
    }
    Toggle("Transient recorder", false);
    // As they are when the program ends (a window's layout may still have
    // taken its own minimum after the move).
    frames["Launcher"] = ShownFrame(Launcher);
    for (const char* name :
         {"Oscilloscope", "Voltmeter", "Spectrum analyzer", "Function generator"}) {
        ASSERT_TRUE(WaitFor([&] { return !Window(name).empty(); })) << name;
        frames[name] = ShownFrame(Window(name));
    }
    Exit();

    for (int run = 1; run <= 3 && !HasFailure(); ++run) {
        SCOPED_TRACE("start " + std::to_string(run));
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ExpectFrame("Launcher", frames["Launcher"]);
        ExpectFrame("Oscilloscope", frames["Oscilloscope"]);
        for (const char* name : {"Voltmeter", "Spectrum analyzer", "Function generator"}) {
            Toggle(name, true);
            ExpectFrame(name, frames[name]);
        }
        Toggle("Transient recorder", true);
        ExpectFrame("Transient recorder", frames["Transient recorder"]);
        Toggle("Transient recorder", false);
        Exit();
    }
    // Nothing went wrong: no crash log was made.
    EXPECT_FALSE(fs::exists(Dir / "state" / "kardeno" / "crash.log"));
}

// Windows the user never moved or sized, the voltmeter opened first in one
// series of runs and the oscilloscope first in another: each keeps the
// frame it had in the first run over five restarts. The first sizeable
// window of a run is placed before the window system has told the frame of
// its kind, and moved by the window system before it is framed.
TEST_P(ProgramPlacement, UntouchedWindowsKeepTheirFramesWhicheverOpensFirst) {
    for (const auto& order : {std::array<const char*, 2>{"Voltmeter", "Oscilloscope"},
                              std::array<const char*, 2>{"Oscilloscope", "Voltmeter"}}) {
        SCOPED_TRACE(std::string(order[0]) + " first");
        // No start-up window and no placement kept from an earlier series.
        std::ofstream(Dir / "config" / "kardeno" / "Velmor.ini")
            << "[Hardware]\nSimulator=On\n[Common]\nInterface=LPT1\n"
            << "[MainWindow]\nStayOnTop=Off\n";
        std::map<std::string, TFrameRect> frames;
        for (int run = 0; run <= 5 && !HasFailure(); ++run) {
            SCOPED_TRACE("start " + std::to_string(run));
            ASSERT_NO_FATAL_FAILURE(StartProgram(false));
            for (const char* name : order) {
                Toggle(name, true);
                if (run > 0) ExpectFrame(name, frames[name]);
            }
            // As the window system and the windows' layouts leave them when
            // the program ends.
            for (const char* name : order) {
                TFrameRect last;
                int still = 0;
                ASSERT_TRUE(WaitFor([&] {
                    const TFrameRect now = Frame(Window(name));
                    const bool framed = now.Framed || !WithWindowManager();
                    still = now == last && now.W > 0 && framed ? still + 1 : 0;
                    last = now;
                    return still >= 5;
                }));
                if (run == 0)
                    frames[name] = last;
                else
                    EXPECT_EQ(last, frames[name]) << name;
            }
            Exit();
        }
    }
    EXPECT_FALSE(fs::exists(Dir / "state" / "kardeno" / "crash.log"));
}

INSTANTIATE_TEST_SUITE_P(WindowManager, ProgramPlacement, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Openbox") : std::string("None");
                         });

} // namespace placement_x11
} // namespace
