// The whole program on an X server of its own (Xvfb at a size and scale
// factor of the test's choice, with openbox or without a window manager),
// on the simulated instrument, driven from outside as a user drives it:
// xdotool clicks and keys, xwininfo and xprop for where the windows stand.
// Every wait is for an event; its limit only guards against a hang and is
// far beyond what a slow or loaded machine takes.
#pragma once

#include "platform/support_process.h"

#include <gtest/gtest.h>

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

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kardeno::test {

// A window's frame on the screen, in the screen's pixels: the client area
// and the frame extents the window manager sets (none without one).
struct TFrameRect {
    int X = 0, Y = 0, W = 0, H = 0;
    bool Framed = false; // the window manager has told its frame
    friend bool operator==(const TFrameRect&, const TFrameRect&) = default;
    bool Overlaps(const TFrameRect& o) const {
        return X < o.X + o.W && o.X < X + W && Y < o.Y + o.H && o.Y < Y + H;
    }
};
inline std::ostream& operator<<(std::ostream& o, const TFrameRect& r) {
    return o << r.X << "," << r.Y << " " << r.W << "x" << r.H;
}

class TProgramOnX11 {
protected:
    static constexpr auto kHangGuard = std::chrono::minutes(3);

    // Ends a process; the X server and the window manager by SIGTERM, so
    // that they take their display's lock and socket with them.
    static void Stop(pid_t& pid, int sig = SIGKILL) {
        if (pid <= 0) return;
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = 0;
    }

    // Empty when the tools are there, else what is missing.
    static std::string MissingTools(bool windowManager) {
        for (const char* tool : {"Xvfb", "xdotool", "xprop", "xwininfo"})
            if (!ToolOnPath(tool)) return tool;
        if (windowManager && !ToolOnPath("openbox")) return "openbox";
        return {};
    }

    // A work folder with a copy of the program (without a Velmor.ini beside
    // it, so that it uses the one of the folder's configuration directory).
    void MakeFolder() {
        const std::filesystem::path built = BuiltProgram();
        ASSERT_TRUE(std::filesystem::exists(built)) << built << ": build the program first";
        char tmpl[] = "/tmp/kardeno-placement-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        Dir = tmpl;
        const std::string copyFailure = CopyProgramWithoutIni(built, Dir / "bin");
        ASSERT_TRUE(copyFailure.empty()) << copyFailure;
        std::filesystem::create_directories(IniPath().parent_path());
    }
    std::filesystem::path IniPath() const { return Dir / "config" / "kardeno" / "Velmor.ini"; }
    void EndAll() {
        Stop(Kardeno);
        Stop(WindowManager, SIGTERM);
        Stop(Xvfb, SIGTERM);
    }
    void RemoveFolder(bool keep) {
        std::error_code ec;
        if (!Dir.empty() && !keep) std::filesystem::remove_all(Dir, ec);
    }

    // An X server of width × height pixels, with openbox when asked.
    void StartServer(int width, int height, bool windowManager) {
        ScreenWidth = width;
        ScreenHeight = height;
        const std::string number = SpawnXvfb(
            std::to_string(width) + "x" + std::to_string(height) + "x24", Dir / "xvfb.log",
            static_cast<int>(std::chrono::milliseconds(kHangGuard).count()), Xvfb);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        Display = ":" + number;
        if (!windowManager) return;
        // Its start-up command runs once it manages windows.
        const std::filesystem::path ready = Dir / ("openbox-ready" + number);
        WindowManager =
            SpawnProcess({"openbox", "--sm-disable", "--startup", "touch '" + ready.string() + "'"},
                         {"DISPLAY=" + Display, "HOME=" + Dir.string()}, Dir / "openbox.log");
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(ready); }))
            << "openbox did not start";
    }

    std::string X(const std::string& command) {
        return ShellOutput("DISPLAY=" + Display + " " + command + " 2>/dev/null");
    }
    // Waits until done(), at most the hang guard; false when it tripped.
    template <class F> bool WaitFor(F done) {
        const auto end = std::chrono::steady_clock::now() + kHangGuard;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    // The program started with env added; its launcher shown, and the
    // window whose caption starts with firstWindow (the launcher's "KX520"
    // by default) mapped.
    void StartProgram(const std::string& firstWindow = "KX520",
                      const std::vector<std::string>& env = {}) {
        std::vector<std::string> all{
            "DISPLAY=" + Display, "QT_QPA_PLATFORM=xcb", "HOME=" + Dir.string(),
            "XDG_CONFIG_HOME=" + (Dir / "config").string(),
            "XDG_STATE_HOME=" + (Dir / "state").string(),
            // A sanitizer build: the caches of system libraries.
            "LSAN_OPTIONS=suppressions=" KARDENO_SOURCE_DIR "/tests/fuzz/lsan.supp"};
        all.insert(all.end(), env.begin(), env.end());
        Kardeno = SpawnProcess({(Dir / "bin" / "kardeno").string()}, all, Dir / "kardeno.log");
        int status = 0;
        bool ended = false;
        ASSERT_TRUE(WaitFor([&] {
            ended = waitpid(Kardeno, &status, WNOHANG) == Kardeno;
            return ended || !Window(firstWindow).empty();
        })) << "the program did not start";
        if (ended) {
            Kardeno = 0;
            std::ifstream log(Dir / "kardeno.log");
            FAIL() << "the program ended at its start:\n" << log.rdbuf();
        }
        ASSERT_NO_FATAL_FAILURE(FindLauncher());
    }
    // The launcher, once the splash screen (of the same title) is gone. (Its
    // stay-on-top switch may give it a new window.)
    void FindLauncher() {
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
    // A click at (x, y) of the launcher's client area, in the program's
    // coordinates (scale: the screen's pixels per program pixel).
    void ClickLauncher(int x, int y = 34) {
        FindLauncher();
        X("xdotool mousemove --window " + Launcher + " " + std::to_string(x * Scale) + " " +
          std::to_string(y * Scale) + " click 1");
    }
    // The middle of each launcher button in the row (scope, voltmeter,
    // recorder, spectrum, generator, each 60 pixels wide from x = 10; then
    // settings after 5 pixels).
    static int ButtonX(const std::string& caption) {
        const std::map<std::string, int> index{{"Oscilloscope", 0},
                                               {"Voltmeter", 1},
                                               {"Transient recorder", 2},
                                               {"Spectrum analyzer", 3},
                                               {"Function generator", 4}};
        return 40 + 60 * index.at(caption);
    }
    static constexpr int kSettingsButtonX = 345;
    static constexpr int kHelpButtonX = 410;
    // Opens (or closes) an instrument window by its launcher button.
    void Toggle(const std::string& caption, bool open) {
        ClickLauncher(ButtonX(caption));
        ASSERT_TRUE(WaitFor([&] { return Window(caption).empty() != open; }))
            << caption << (open ? " did not open" : " did not close") << "; the launcher "
            << Launcher << ", the windows:" << Shown();
    }
    // The window's frame once it is on the screen and, with a window
    // manager, framed (a window just shown on a loaded machine may be
    // neither yet).
    TFrameRect ShownFrame(const std::string& id, bool framed) {
        TFrameRect r;
        EXPECT_TRUE(WaitFor([&] {
            r = Frame(id);
            return r.W > 0 && r.H > 0 && (r.Framed || !framed);
        })) << id
            << " is not on the screen in its frame";
        return r;
    }
    // Ends the program with its Exit button.
    void Exit(bool framed) {
        // The exit button ends the row 12 pixels before the launcher's outer
        // width; its middle 30 pixels before its right edge.
        ClickLauncher(ShownFrame(Launcher, framed).W / Scale - 12 - 30);
        int status = 0;
        const pid_t pid = Kardeno;
        ASSERT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }))
            << "the program did not end; the launcher " << Launcher << ", the windows:" << Shown();
        Kardeno = 0;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::filesystem::path Dir;
    std::string Display;
    std::string Launcher;
    int ScreenWidth = 0, ScreenHeight = 0;
    int Scale = 1; // QT_SCALE_FACTOR of the program
    pid_t Xvfb = 0;
    pid_t WindowManager = 0;
    pid_t Kardeno = 0;
};

} // namespace kardeno::test
