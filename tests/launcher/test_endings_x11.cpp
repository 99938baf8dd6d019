// The program itself, as a desktop ends it, on an X server of its own with a
// window manager (openbox), on the simulated instrument: every way a program
// is ended from outside (SIGTERM, SIGHUP when its terminal or session goes,
// SIGINT, its X server going) with each thing a user may have open at that
// moment (nothing but the windows, a message box, a message box over a file
// dialog, the program settings dialog, a running voltmeter log). Each time
// the program ends by itself, without a crash-log entry, having written its
// program ini file whole. And a program ini file of 100 MB of junk: the
// program starts on it, answers SIGTERM, and writes it back without the
// junk.
#include "platform/support_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
namespace endings_x11 {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kardeno::test::BuiltProgram;
using kardeno::test::CopyProgramWithoutIni;
using kardeno::test::ShellOutput;
using kardeno::test::SpawnProcess;
using kardeno::test::SpawnXvfb;
using kardeno::test::ToolOnPath;

// Every wait below is for an event; its limit only guards against a hang
// and is far beyond what a slow or loaded machine takes.
constexpr auto kHangGuard = 3min;

// How the program is ended.
enum class TEnd { Term, Hup, Int, DisplayGone };
// What is open when it is ended.
enum class TOpen { Nothing, Box, BoxOverFileDialog, ProgramSettings, VoltmeterLog };

const char* Name(TEnd e) {
    switch (e) {
    case TEnd::Term:
        return "SIGTERM";
    case TEnd::Hup:
        return "SIGHUP";
    case TEnd::Int:
        return "SIGINT";
    case TEnd::DisplayGone:
        return "the display going";
    }
    return "";
}

const char* Name(TOpen o) {
    switch (o) {
    case TOpen::Nothing:
        return "nothing";
    case TOpen::Box:
        return "a message box";
    case TOpen::BoxOverFileDialog:
        return "a message box over a file dialog";
    case TOpen::ProgramSettings:
        return "the program settings";
    case TOpen::VoltmeterLog:
        return "a voltmeter log";
    }
    return "";
}

void Stop(pid_t& pid, int sig = SIGKILL) {
    if (pid <= 0) return;
    kill(pid, sig);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = 0;
}

std::string FileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ProgramEndings : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "xprop", "openbox"})
            if (!ToolOnPath(tool))
                GTEST_SKIP() << tool << " is needed (scripts/setup.sh installs it)";
        const fs::path built = BuiltProgram();
        ASSERT_TRUE(fs::exists(built)) << built << ": build the program first";
        char tmpl[] = "/tmp/kardeno-endings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        Dir = tmpl;
        // A copy of the program without a Velmor.ini beside it, so that it
        // uses the one of the run's configuration directory.
        const std::string copyFailure = CopyProgramWithoutIni(built, Dir / "bin");
        ASSERT_TRUE(copyFailure.empty()) << copyFailure;
    }
    void TearDown() override {
        Stop(Kardeno);
        Stop(WindowManager, SIGTERM);
        Stop(Xvfb, SIGTERM);
        std::error_code ec;
        if (!Dir.empty() && !HasFailure()) fs::remove_all(Dir, ec);
    }

    // An X server on a display number it picks itself, and openbox on it.
    void StartServer() {
        const std::string number =
            SpawnXvfb("1280x1024x24", Run / "xvfb.log",
                      static_cast<int>(std::chrono::milliseconds(kHangGuard).count()), Xvfb);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        Display = ":" + number;
        // Its start-up command runs once it manages windows.
        const fs::path ready = Run / "openbox-ready";
        WindowManager =
            SpawnProcess({"openbox", "--sm-disable", "--startup", "touch '" + ready.string() + "'"},
                         {"DISPLAY=" + Display, "HOME=" + Run.string()}, Run / "openbox.log");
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
    // The program's mapped windows whose captions start with caption, one
    // id a line.
    std::string Windows(const std::string& caption) {
        return X("xdotool search --all --onlyvisible --pid " + std::to_string(Kardeno) +
                 " --name '^" + caption + "'");
    }
    std::string Window(const std::string& caption) {
        const std::string ids = Windows(caption);
        return ids.substr(0, ids.find('\n'));
    }
    // The window a window is transient for, "" for none.
    std::string TransientFor(const std::string& window) {
        const std::string out = X("xprop -id " + window + " WM_TRANSIENT_FOR");
        const size_t hash = out.find("# ");
        if (hash == std::string::npos) return {};
        return std::to_string(std::stoul(out.substr(hash + 2), nullptr, 16));
    }
    // A mapped window of the program transient for another that is itself
    // transient: a box over a dialog.
    bool BoxOverADialog() {
        std::istringstream ids(Windows(""));
        for (std::string id; std::getline(ids, id);) {
            const std::string under = TransientFor(id);
            if (!under.empty() && !TransientFor(under).empty()) return true;
        }
        return false;
    }
    // A mapped window of the program transient for the launcher.
    bool BoxOverTheLauncher() {
        const std::string launcher = Window("KX520");
        std::istringstream ids(Windows(""));
        for (std::string id; std::getline(ids, id);)
            if (!launcher.empty() && TransientFor(id) == launcher) return true;
        return false;
    }
    // The program holds file open.
    bool Reading(const fs::path& file) {
        std::error_code ec;
        for (const fs::directory_entry& fd :
             fs::directory_iterator("/proc/" + std::to_string(Kardeno) + "/fd", ec))
            if (fs::read_symlink(fd.path(), ec) == file) return true;
        return false;
    }
    void Keys(const std::string& window, const std::string& keys) {
        X("xdotool windowactivate --sync " + window);
        X("xdotool key --delay 80 " + keys);
    }
    void Type(const std::string& text) { X("xdotool type --delay 40 '" + text + "'"); }

    // The program ini file of the run: the simulated instrument, the
    // launcher in the corner, and extra.
    void WriteIni(const std::string& extra) {
        fs::create_directories(Config / "kardeno");
        std::ofstream(Config / "kardeno" / "Velmor.ini")
            << "[Hardware]\nSimulator=On\n[MainWindow]\nLeft=0\nTop=0\nStayOnTop=Off\n"
            << extra;
    }
    void StartProgram() {
        Kardeno = SpawnProcess({(Dir / "bin" / "kardeno").string()},
                               {"DISPLAY=" + Display, "QT_QPA_PLATFORM=xcb", "HOME=" + Run.string(),
                                "XDG_CONFIG_HOME=" + Config.string(),
                                "XDG_STATE_HOME=" + (Run / "state").string()},
                               Run / "kardeno.log");
    }
    // The program ended, by itself, within the hang guard; the time it took.
    std::chrono::milliseconds WaitForTheEnd(int& status) {
        const auto from = std::chrono::steady_clock::now();
        bool ended = false;
        EXPECT_TRUE(WaitFor([&] { return ended = waitpid(Kardeno, &status, WNOHANG) == Kardeno; }))
            << "the program did not end (hang guard of 3 minutes)";
        if (ended) Kardeno = 0;
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - from);
    }
    // The program ini file as the exit sequence writes it: every section of
    // the program, the last key written last, whole lines.
    void ExpectIniWhole() {
        const std::string ini = FileText(Config / "kardeno" / "Velmor.ini");
        for (const char* part :
             {"[MainWindow]", "[ScopeWindow]", "[GeneratorWindow]", "[Colors]", "[Directories]",
              "[Hardcopy]", "[Common]", "[Hardware]", "[OhmMeasurements]", "ZeroOffsetCh4="})
            EXPECT_NE(ini.find(part), std::string::npos) << part << " missing:\n" << ini;
        EXPECT_TRUE(!ini.empty() && ini.back() == '\n') << ini;
    }
    void ExpectNoCrashLog() {
        const fs::path crashLog = Run / "state" / "kardeno" / "crash.log";
        EXPECT_FALSE(fs::exists(crashLog) && fs::file_size(crashLog) > 0) << FileText(crashLog);
    }

    // One run: start, open what is to be open, end the program as asked.
    void RunOnce(TEnd end, TOpen open) {
        SCOPED_TRACE(std::string(Name(end)) + " with " + Name(open) + " open");
        Run = Dir / ("run" + std::to_string(++Runs));
        Config = Run / "config";
        fs::create_directories(Run);
        std::string extra;
        switch (open) {
        case TOpen::Box: {
            // A start-up calibration file of random bytes: its box at start.
            std::string random(4096, '\0');
            uint32_t seed = 7;
            for (char& c : random) {
                seed = seed * 1103515245u + 12345u;
                c = static_cast<char>(seed >> 16);
            }
            std::ofstream(Run / "random.CAL", std::ios::binary) << random;
            extra = "[Common]\nStartup calibration file=" + (Run / "random.CAL").string() +
                    "\nLoad calibration file=On\n";
            break;
        }
        case TOpen::VoltmeterLog:
            extra = "[VoltmeterWindow]\nStartup=On\nLeft=0\nTop=120\n";
            break;
        default:
            extra = "[ScopeWindow]\nStartup=On\nLeft=0\nTop=120\n";
            break;
        }
        extra += "[Directories]\nScopeDataDirectory=" + Run.string() +
                 "/\nVoltDataDirectory=" + Run.string() + "/\n";
        WriteIni(extra);
        ASSERT_NO_FATAL_FAILURE(StartServer());
        StartProgram();
        const char* startup = open == TOpen::VoltmeterLog ? "Voltmeter"
                              : open == TOpen::Box        ? "KX520"
                                                          : "Oscilloscope";
        ASSERT_TRUE(WaitFor([&] { return !Window(startup).empty(); }))
            << "the program did not start\n"
            << FileText(Run / "kardeno.log");

        switch (open) {
        case TOpen::Nothing:
            break;
        case TOpen::Box:
            ASSERT_TRUE(WaitFor([&] { return BoxOverTheLauncher(); })) << "no box";
            break;
        case TOpen::BoxOverFileDialog:
            // File > Save measurement, a name in a folder that does not exist.
            Keys(Window("Oscilloscope"), "alt+f Down Down Down Down Return");
            ASSERT_TRUE(WaitFor([&] { return !Window("Save").empty(); })) << "no file dialog";
            Type("nofolder/x.dat");
            X("xdotool key Return");
            ASSERT_TRUE(WaitFor([&] { return BoxOverADialog(); })) << "no box over the dialog";
            break;
        case TOpen::ProgramSettings: {
            const std::string launcher = Window("KX520");
            X("xdotool mousemove --window " + launcher + " 345 34 click 1");
            ASSERT_TRUE(WaitFor([&] { return !Window("Program settings").empty(); }))
                << "no program settings";
            break;
        }
        case TOpen::VoltmeterLog:
            // Acquisition > Write data > To disk, then the log's file.
            Keys(Window("Voltmeter"), "alt+a Down Right Return");
            ASSERT_TRUE(WaitFor([&] { return !Window("Save").empty(); })) << "no file dialog";
            Type((Run / "log").string());
            X("xdotool key Return");
            ASSERT_TRUE(WaitFor([&] { return !Window("Voltmeter data").empty(); }))
                << "the log did not start";
            break;
        }
        // A moment of measuring with it open.
        std::this_thread::sleep_for(300ms);

        switch (end) {
        case TEnd::Term:
            kill(Kardeno, SIGTERM);
            break;
        case TEnd::Hup:
            kill(Kardeno, SIGHUP);
            break;
        case TEnd::Int:
            kill(Kardeno, SIGINT);
            break;
        case TEnd::DisplayGone:
            Stop(Xvfb);
            break;
        }
        int status = 0;
        const std::chrono::milliseconds took = WaitForTheEnd(status);
        if (HasFailure()) return;
        RecordProperty(std::string(Name(end)) + ", " + Name(open) + ": ms to end",
                       static_cast<int>(took.count()));
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n"
                                       << FileText(Run / "kardeno.log");
        if (end == TEnd::DisplayGone)
            EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1)
                << WEXITSTATUS(status);
        else
            EXPECT_EQ(WEXITSTATUS(status), 0);
        ExpectNoCrashLog();
        ExpectIniWhole();
        if (open == TOpen::VoltmeterLog) {
            const std::string log = FileText(Run / "log.log");
            EXPECT_TRUE(!log.empty() && log.back() == '\n') << "the log's lines are not whole";
        }
        Stop(WindowManager, SIGTERM);
        Stop(Xvfb, SIGTERM);
    }

    fs::path Dir, Run, Config;
    int Runs = 0;
    std::string Display;
    pid_t Xvfb = 0, WindowManager = 0, Kardeno = 0;
};

TEST_F(ProgramEndings, EveryWayOfEndingWithAnythingOpenEndsWholeWritingTheIni) {
    for (TOpen open : {TOpen::Nothing, TOpen::Box, TOpen::BoxOverFileDialog, TOpen::ProgramSettings,
                       TOpen::VoltmeterLog})
        for (TEnd end : {TEnd::Term, TEnd::Hup, TEnd::Int, TEnd::DisplayGone}) {
            RunOnce(end, open);
            if (HasFatalFailure()) return;
        }
}

// A program ini file of 100 MB of junk lines after its own sections: the
// program starts on it, answers SIGTERM during the start and again once it
// runs, and each time writes the file back with its own sections only.
TEST_F(ProgramEndings, AHundredMegabyteIniOfJunkIsReadAndWrittenBackWithoutIt) {
    for (bool early : {true, false}) {
        SCOPED_TRACE(early ? "SIGTERM during the start" : "SIGTERM once the program runs");
        Run = Dir / ("run" + std::to_string(++Runs));
        Config = Run / "config";
        fs::create_directories(Run);
        WriteIni("[ScopeWindow]\nStartup=On\nLeft=0\nTop=120\n[Colors]\nGridColor=Red\n");
        {
            std::ofstream ini(Config / "kardeno" / "Velmor.ini", std::ios::app);
            std::string line;
            uint32_t seed = 11;
            for (size_t bytes = 0; bytes < (100u << 20); bytes += line.size()) {
                line.clear();
                seed = seed * 1103515245u + 12345u;
                const size_t n = 5 + (seed >> 16) % 60;
                for (size_t i = 0; i < n; ++i) {
                    seed = seed * 1103515245u + 12345u;
                    line += "abcdefghij klmnopqrs=[]; 0123456789"[(seed >> 16) % 36];
                }
                line += '\n';
                ini << line;
            }
        }
        ASSERT_NO_FATAL_FAILURE(StartServer());
        StartProgram();
        if (early) {
            // While the program reads its ini file (it holds the file open),
            // else as soon as a window shows.
            const fs::path ini = Config / "kardeno" / "Velmor.ini";
            ASSERT_TRUE(WaitFor([&] { return Reading(ini) || !Windows("").empty(); }))
                << "the program did not start";
        } else {
            ASSERT_TRUE(WaitFor([&] { return !Window("Oscilloscope").empty(); }))
                << "the program did not start\n"
                << FileText(Run / "kardeno.log");
        }
        kill(Kardeno, SIGTERM);
        int status = 0;
        const std::chrono::milliseconds took = WaitForTheEnd(status);
        if (HasFailure()) return;
        RecordProperty(early ? "ms to end, early" : "ms to end, running",
                       static_cast<int>(took.count()));
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        ExpectNoCrashLog();
        ExpectIniWhole();
        const std::string ini = FileText(Config / "kardeno" / "Velmor.ini");
        EXPECT_LT(ini.size(), 64u << 10) << "the junk was written back";
        EXPECT_NE(ini.find("GridColor=Red"), std::string::npos) << "the ini's own keys were lost";
        Stop(WindowManager, SIGTERM);
        Stop(Xvfb, SIGTERM);
    }
}

} // namespace endings_x11
} // namespace
