// The program itself on an X server of its own that goes away: the launcher
// with the oscilloscope, voltmeter and spectrum analyzer open at start and
// the generator opened from its button, on the simulated instrument; then
// the X server is killed. The program must end by itself, with status 0 or
// 1, without a crash-log entry, having written its program ini file, and
// must do so every time. SIGTERM ends it as Exit does, also while a box is
// open or a record runs.
#include "core/settings.h"
#include "platform/inifiles.h"
#include "platform/support_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kardeno::test::BuiltProgram;
using kardeno::test::CopyProgramWithoutIni;
using kardeno::test::ShellOutput;
using kardeno::test::SpawnProcess;
using kardeno::test::SpawnXvfb;
using kardeno::test::ToolOnPath;

// The program beside the test programs: build/tests/.. /bin/kardeno.
int Lines(const std::string& text) {
    int n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

// Every wait below is for an event; its limit only guards against a hang
// and is far beyond what a slow or loaded machine takes.
constexpr auto kHangGuard = 3min;

// Waits for pid to end, at most limit; false when it still runs.
bool WaitEnd(pid_t pid, int& status, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// A sanitizer build: the caches of system libraries are not the program's leaks.
const char* const kLsanOptions =
    "LSAN_OPTIONS=suppressions=" KARDENO_SOURCE_DIR "/tests/fuzz/lsan.supp";

class ProgramWithoutDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ToolOnPath("Xvfb") || !ToolOnPath("xdotool"))
            GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/setup.sh installs them)";
        const fs::path built = BuiltProgram();
        ASSERT_TRUE(fs::exists(built)) << built << ": build the program first";
        char tmpl[] = "/tmp/kardeno-exit-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        Dir = tmpl;
        // The program prefers a writable Velmor.ini beside itself to the one
        // in the user's configuration directory, and the build directory may
        // hold one (any run there writes it). A copy of the program without
        // it reads and writes the ini this test sets up.
        const std::string copyFailure = CopyProgramWithoutIni(built, Dir / "bin");
        ASSERT_TRUE(copyFailure.empty()) << copyFailure;
        Program = Dir / "bin" / "kardeno";
    }
    void TearDown() override {
        for (pid_t pid : {Kardeno, Xvfb})
            if (pid > 0) {
                kill(pid, SIGKILL);
                int status = 0;
                waitpid(pid, &status, 0);
            }
        std::error_code ec;
        if (!Dir.empty() && !HasFailure()) fs::remove_all(Dir, ec);
    }

    // An X server on a display number it picks itself.
    void StartXvfb() {
        const std::string number =
            SpawnXvfb("1280x1024x24", Dir / "xvfb.log",
                      static_cast<int>(std::chrono::milliseconds(kHangGuard).count()), Xvfb);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start (hang guard of 3 minutes)";
        Display = ":" + number;
    }

    // The program's windows that are mapped, one id a line.
    std::string Windows(const std::string& search) {
        return ShellOutput("DISPLAY=" + Display + " xdotool search --onlyvisible " + search +
                           " 2>/dev/null");
    }

    bool WaitForWindows(int count, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (Lines(Windows("--pid " + std::to_string(Kardeno))) >= count) return true;
            int status = 0;
            if (waitpid(Kardeno, &status, WNOHANG) == Kardeno) {
                Kardeno = 0;
                return false;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // One run: start, open the four instruments, kill the X server, wait.
    void RunOnce(int round) {
        SCOPED_TRACE(round);
        const fs::path config = Dir / ("config" + std::to_string(round));
        const fs::path state = Dir / ("state" + std::to_string(round));
        fs::create_directories(config / "kardeno");
        {
            std::ofstream ini(config / "kardeno" / "Velmor.ini");
            ini << "[Hardware]\nSimulator=On\n"
                << "[MainWindow]\nLeft=0\nTop=0\nStayOnTop=Off\n"
                << "[ScopeWindow]\nStartup=On\nLeft=0\nTop=120\n"
                << "[VoltmeterWindow]\nStartup=On\nLeft=640\nTop=120\n"
                << "[SpectrumAnalyserWindow]\nStartup=On\nLeft=0\nTop=500\n"
                << "[GeneratorWindow]\nLeft=640\nTop=500\n";
        }
        StartXvfb();
        Kardeno = SpawnProcess({Program.string()},
                               {"DISPLAY=" + Display, "QT_QPA_PLATFORM=xcb", "HOME=" + Dir.string(),
                                "XDG_CONFIG_HOME=" + config.string(),
                                "XDG_STATE_HOME=" + state.string(), kLsanOptions},
                               Dir / "kardeno.log");
        // The launcher and the three start-up windows.
        ASSERT_TRUE(WaitForWindows(4, kHangGuard))
            << "the start-up windows did not open (hang guard of 3 minutes)";
        // The generator from its launcher button (the fifth in the row).
        const std::string launcher =
            Windows("--pid " + std::to_string(Kardeno) + " --name 'Kardeno'");
        ASSERT_FALSE(launcher.empty());
        const std::string id = launcher.substr(0, launcher.find('\n'));
        ShellOutput("DISPLAY=" + Display + " xdotool mousemove --window " + id +
                    " 280 34 click 1 2>/dev/null");
        ASSERT_TRUE(WaitForWindows(5, kHangGuard))
            << "the generator did not open (hang guard of 3 minutes)";
        // Measuring for a moment, then the display goes.
        std::this_thread::sleep_for(500ms);
        kill(Xvfb, SIGKILL);
        int status = 0;
        waitpid(Xvfb, &status, 0);
        Xvfb = 0;
        ASSERT_TRUE(WaitEnd(Kardeno, status, kHangGuard))
            << "the program did not end (hang guard of 3 minutes)";
        Kardeno = 0;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1)
            << "status " << WEXITSTATUS(status);
        const fs::path crashLog = state / "kardeno" / "crash.log";
        EXPECT_FALSE(fs::exists(crashLog) && fs::file_size(crashLog) > 0)
            << ShellOutput("cat '" + crashLog.string() + "'");
        // The exit sequence wrote the program ini file as on a normal exit.
        std::ifstream in(config / "kardeno" / "Velmor.ini");
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_NE(text.str().find("BackgroundColor"), std::string::npos);
    }

    // SIGTERM to the program: it ends as its Exit does, with status 0 and
    // its ini file written; ini is that file's text.
    void TerminateAndReadIni(const fs::path& config, std::string& ini) {
        kill(Kardeno, SIGTERM);
        int status = 0;
        ASSERT_TRUE(WaitEnd(Kardeno, status, kHangGuard))
            << "the program did not end (hang guard of 3 minutes)";
        Kardeno = 0;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::ifstream in(config / "kardeno" / "Velmor.ini", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ini = text.str();
        EXPECT_NE(ini.find("BackgroundColor"), std::string::npos);
    }

    fs::path Program;
    fs::path Dir;
    std::string Display;
    pid_t Xvfb = 0;
    pid_t Kardeno = 0;
};

} // namespace

TEST_F(ProgramWithoutDisplay, EndsCleanlyWhenItsXServerIsKilledTenTimesInARow) {
    for (int round = 1; round <= 10 && !HasFailure(); ++round)
        RunOnce(round);
}

namespace {

// The number of a process that has ended.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// xprop's WM_TRANSIENT_FOR of a window: the window id, 0 for none.
unsigned long TransientFor(const std::string& display, const std::string& window) {
    const std::string out = ShellOutput("DISPLAY=" + display + " xprop -id " + window +
                                        " WM_TRANSIENT_FOR 2>/dev/null");
    const size_t hash = out.find("# ");
    return hash == std::string::npos ? 0 : std::stoul(out.substr(hash + 2), nullptr, 16);
}

} // namespace

// A start-up calibration file of random bytes: its box stands above the
// launcher with the program's title; SIGTERM while it is open ends the
// program as Exit does, the ini written with the line ends it had. The
// start removed the temporary files that killed writes had left beside the
// ini and in a data directory.
TEST_F(ProgramWithoutDisplay, SigtermWhileTheStartupBoxIsOpenEndsTheProgramAsExitDoes) {
    const fs::path config = Dir / "config", state = Dir / "state", data = Dir / "data";
    fs::create_directories(config / "kardeno");
    fs::create_directories(data);
    std::string random(4096, '\0');
    uint32_t seed = 3;
    for (char& c : random) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    std::ofstream(Dir / "random.CAL", std::ios::binary) << random;
    {
        std::ofstream ini(config / "kardeno" / "Velmor.ini");
        ini << "[Hardware]\nSimulator=On\n"
            << "[MainWindow]\nLeft=0\nTop=0\nStayOnTop=Off\n"
            << "[Common]\nStartup calibration file=" << (Dir / "random.CAL").string()
            << "\nLoad calibration file=On\n"
            << "[Directories]\nScopeDataDirectory=" << data.string() << "/\n";
    }
    const std::string dead = std::to_string(EndedProcess());
    const std::vector<fs::path> leftovers = {
        config / "kardeno" / (".Velmor.ini." + dead + ".0.tmp"),
        data / (".big.dat." + dead + ".0.tmp"), data / ".big.dat.kardeno-tmp"};
    for (const fs::path& p : leftovers)
        std::ofstream(p) << "half written";

    StartXvfb();
    Kardeno = SpawnProcess({Program.string()},
                           {"DISPLAY=" + Display, "QT_QPA_PLATFORM=xcb", "HOME=" + Dir.string(),
                            "XDG_CONFIG_HOME=" + config.string(),
                            "XDG_STATE_HOME=" + state.string(), kLsanOptions},
                           Dir / "kardeno.log");
    // The box: a window transient for another, the launcher.
    std::string box, launcher;
    const auto guardEnd = std::chrono::steady_clock::now() + kHangGuard;
    while (box.empty() && std::chrono::steady_clock::now() < guardEnd) {
        std::this_thread::sleep_for(100ms);
        std::istringstream ids(Windows("--pid " + std::to_string(Kardeno)));
        std::string id;
        while (std::getline(ids, id))
            if (TransientFor(Display, id) != 0) box = id;
    }
    ASSERT_FALSE(box.empty()) << "the box did not open (hang guard of 3 minutes)";
    std::istringstream ids(Windows("--pid " + std::to_string(Kardeno)));
    for (std::string id; std::getline(ids, id);)
        if (std::stoul(id) == TransientFor(Display, box)) launcher = id;
    ASSERT_FALSE(launcher.empty()) << "the box is transient for no window of the program";
    for (const fs::path& p : leftovers)
        EXPECT_FALSE(fs::exists(p)) << p;
    const auto name = [&](const std::string& w) {
        std::string n = ShellOutput("DISPLAY=" + Display + " xdotool getwindowname " + w);
        while (!n.empty() && n.back() == '\n')
            n.pop_back();
        return n;
    };
    EXPECT_EQ(name(box), name(launcher));
    EXPECT_NE(name(box).find("KX520"), std::string::npos) << name(box);

    std::string ini;
    TerminateAndReadIni(config, ini);
    if (HasFatalFailure()) return;
    EXPECT_EQ(ini.find('\r'), std::string::npos);
    for (const fs::directory_entry& e : fs::directory_iterator(config / "kardeno"))
        EXPECT_EQ(e.path().extension(), ".ini") << e.path();
}

// SIGTERM while the recorder records (started by automatic saving from the
// start-up settings, its dialog saying that a record runs): the record ends
// at once, automatic saving keeps what it holds, and the program ends
// without asking about the record, writing its program ini file.
TEST_F(ProgramWithoutDisplay, SigtermDuringARecordEndsTheProgramWithoutAQuestion) {
    const fs::path config = Dir / "config", state = Dir / "state", data = Dir / "data";
    fs::create_directories(config / "kardeno");
    fs::create_directories(data);
    {
        // A whole settings file (one lacking keys is refused), with the
        // record's keys.
        const std::string setFile = (Dir / "record.set").string();
        ASSERT_TRUE(kardeno::TSettings().WriteSettingsFile(setFile));
        kardeno::TMemIniFile set(setFile);
        set.WriteString("Horizontal", "RecordLength", "60000");
        set.WriteString("Transient Recorder", "Sampling time", "0.01");
        set.WriteString("Transient Recorder", "AutoStart", "1");
        set.WriteString("Transient Recorder", "AutoDiskName", "REC_");
        set.WriteString("Transient Recorder", "AutoDiskDir", data.string());
        set.UpdateFile();
        std::ofstream ini(config / "kardeno" / "Velmor.ini");
        ini << "[Hardware]\nSimulator=On\n"
            << "[MainWindow]\nLeft=0\nTop=0\nStayOnTop=Off\n"
            << "[TransientRecorderWindow]\nStartup=On\nLeft=0\nTop=120\n"
            << "[Common]\nStartup settings file=" << (Dir / "record.set").string() << "\n"
            << "[Directories]\nTransDataDirectory=" << data.string() << "/\n";
    }
    StartXvfb();
    Kardeno = SpawnProcess({Program.string()},
                           {"DISPLAY=" + Display, "QT_QPA_PLATFORM=xcb", "HOME=" + Dir.string(),
                            "XDG_CONFIG_HOME=" + config.string(),
                            "XDG_STATE_HOME=" + state.string(), kLsanOptions},
                           Dir / "kardeno.log");
    // The automatic saving's dialog names the running record.
    const auto guardEnd = std::chrono::steady_clock::now() + kHangGuard;
    std::string dialog;
    while (dialog.empty() && std::chrono::steady_clock::now() < guardEnd) {
        std::this_thread::sleep_for(100ms);
        dialog = Windows("--all --pid " + std::to_string(Kardeno) + " --name 'recording'");
    }
    ASSERT_FALSE(dialog.empty()) << "no record ran (hang guard of 3 minutes)";

    std::string ini;
    TerminateAndReadIni(config, ini);
    if (HasFatalFailure()) return;
    int saved = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(data))
        saved += e.path().filename().string().starts_with("REC_") && e.path().extension() == ".dat";
    EXPECT_EQ(saved, 1) << "the stopped record, saved";
}

// A voltmeter log started as a user starts it (the voltmeter's disk button,
// a name typed into its file dialog) ends whole however it ends: by its
// Stop button, by SIGTERM and by the display going. Each time the log holds
// its lines and its settings files stand beside it under the typed name,
// dots and all.
TEST_F(ProgramWithoutDisplay, AVoltmeterLogEndsWithItsSettingsFilesHoweverItEnds) {
    enum TEnd { Stop, Sigterm, DisplayGone };
    for (TEnd end : {Stop, Sigterm, DisplayGone}) {
        SCOPED_TRACE(end);
        const std::string round = std::to_string(int(end));
        const fs::path config = Dir / ("config" + round), state = Dir / ("state" + round),
                       logs = Dir / ("logs" + round);
        fs::create_directories(config / "kardeno");
        fs::create_directories(logs);
        {
            std::ofstream ini(config / "kardeno" / "Velmor.ini");
            ini << "[Hardware]\nSimulator=On\n"
                << "[MainWindow]\nLeft=0\nTop=0\nStayOnTop=Off\n"
                << "[VoltmeterWindow]\nStartup=On\nLeft=100\nTop=150\n"
                << "[Directories]\nVoltDataDirectory=" << logs.string() << "/\n";
        }
        StartXvfb();
        Kardeno = SpawnProcess({Program.string()},
                               {"DISPLAY=" + Display, "QT_QPA_PLATFORM=xcb", "HOME=" + Dir.string(),
                                "XDG_CONFIG_HOME=" + config.string(),
                                "XDG_STATE_HOME=" + state.string(), kLsanOptions},
                               Dir / ("kardeno" + round + ".log"));
        ASSERT_TRUE(WaitForWindows(2, kHangGuard))
            << "the voltmeter did not open (hang guard of 3 minutes)";
        const std::string pid = "--all --pid " + std::to_string(Kardeno);
        // The window found by its title, waited for.
        const auto waitFor = [&](const std::string& title) {
            const auto guardEnd = std::chrono::steady_clock::now() + kHangGuard;
            std::string id;
            while (id.empty() && std::chrono::steady_clock::now() < guardEnd) {
                std::this_thread::sleep_for(100ms);
                id = Windows(pid + " --name '^" + title + "$'");
            }
            return id.substr(0, id.find('\n'));
        };
        const std::string voltmeter = waitFor("Voltmeter");
        ASSERT_FALSE(voltmeter.empty());
        const std::string xdo = "DISPLAY=" + Display + " xdotool ";
        // The disk button of the tool bar.
        ShellOutput(xdo + "mousemove --window " + voltmeter + " 349 31 click 1");
        const std::string dialog = waitFor("Save voltmeter data");
        ASSERT_FALSE(dialog.empty()) << "no file dialog (hang guard of 3 minutes)";
        ShellOutput(xdo + "windowfocus --sync " + dialog + " type --delay 20 'Run 2.5 kHz'");
        ShellOutput(xdo + "key --delay 50 Return");
        const std::string box = waitFor("Voltmeter data");
        ASSERT_FALSE(box.empty()) << "the log did not start (hang guard of 3 minutes)";
        const fs::path log = logs / "Run 2.5 kHz.log";
        // Two lines logged at least (one a second) before it ends.
        const auto lines = [&] {
            std::ifstream in(log, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            return Lines(text.str());
        };
        const int header = lines();
        const auto guardEnd = std::chrono::steady_clock::now() + kHangGuard;
        while (lines() < header + 2 && std::chrono::steady_clock::now() < guardEnd)
            std::this_thread::sleep_for(100ms);
        ASSERT_GE(lines(), header + 2) << "nothing logged (hang guard of 3 minutes)";

        int status = 0;
        if (end == Stop) {
            // The box's one button, in its middle above the bottom edge.
            const std::string geometry =
                ShellOutput(xdo + "getwindowgeometry --shell " + box + " 2>/dev/null");
            const auto value = [&](const std::string& key) {
                const size_t at = geometry.find(key + "=");
                return at == std::string::npos ? 0
                                               : std::stoi(geometry.substr(at + key.size() + 1));
            };
            ShellOutput(xdo + "mousemove --window " + box + " " +
                        std::to_string(value("WIDTH") / 2) + " " +
                        std::to_string(value("HEIGHT") - 18) + " click 1");
            // Its question before it ends the log: Stop (before Cancel, which
            // has the focus) answers it.
            const auto askEnd = std::chrono::steady_clock::now() + kHangGuard;
            std::string question;
            while (question.empty() && std::chrono::steady_clock::now() < askEnd) {
                std::istringstream ids(Windows(pid + " --name '^Voltmeter data$'"));
                for (std::string id; std::getline(ids, id);)
                    if (!id.empty() && id != box) question = id;
                if (question.empty()) std::this_thread::sleep_for(100ms);
            }
            ASSERT_FALSE(question.empty()) << "Stop asked nothing (hang guard of 3 minutes)";
            ShellOutput(xdo + "windowfocus --sync " + question +
                        " key --delay 50 shift+Tab Return");
            const auto boxEnd = std::chrono::steady_clock::now() + kHangGuard;
            while (!Windows(pid + " --name '^Voltmeter data$'").empty() &&
                   std::chrono::steady_clock::now() < boxEnd)
                std::this_thread::sleep_for(100ms);
            // Written at the log's end, before the program ends.
            EXPECT_TRUE(fs::exists(logs / "Run 2.5 kHz.geg"));
            std::string ini;
            TerminateAndReadIni(config, ini);
        } else if (end == Sigterm) {
            std::string ini;
            TerminateAndReadIni(config, ini);
        } else {
            kill(Xvfb, SIGKILL);
            waitpid(Xvfb, &status, 0);
            Xvfb = 0;
            ASSERT_TRUE(WaitEnd(Kardeno, status, kHangGuard))
                << "the program did not end (hang guard of 3 minutes)";
            Kardeno = 0;
        }
        if (HasFatalFailure()) return;
        if (Xvfb > 0) {
            kill(Xvfb, SIGKILL);
            waitpid(Xvfb, &status, 0);
            Xvfb = 0;
        }
        EXPECT_GE(lines(), header + 2);
        std::ifstream settings(logs / "Run 2.5 kHz.geg");
        std::stringstream text;
        text << settings.rdbuf();
        EXPECT_NE(text.str().find("[Voltmeter]"), std::string::npos) << text.str();
        EXPECT_TRUE(fs::exists(logs / "Run 2.5 kHz.ref"));
        EXPECT_FALSE(fs::exists(logs / "Run 2.geg"));
    }
}
