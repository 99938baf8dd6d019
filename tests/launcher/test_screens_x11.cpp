// The program on screens of three sizes with openbox, as a user meets them:
// 1600 × 1200 from a program ini kept on a larger screen, then 1024 × 768
// and 2560 × 1600 at scale factor 2 (the launcher and every window twice as
// large), each from the ini that the 1600 × 1200 run wrote (the sanitizer
// build makes the first run only). In each run every
// instrument window (the voltmeter with one channel and with two), the main
// dialogs (the program's own forms and the window system's dialogs: settings,
// colours, text input, a message box, the file, print and instrument settings
// dialogs) and the print preview open wholly on the screen and clear of the
// stay-on-top launcher, and the ini written at the end keeps every window on
// that screen. The voltmeter, left with two channels, keeps the width of one
// column: it opens again with one channel at that width (not stretched over
// the width of two) and grows to two columns when asked. With
// KARDENO_TEST_SHOTS set, the screen is saved
// there after each window opened (<run>-<nn>-<window>.png).
#include "support_program_x11.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {
namespace screens_x11 {

namespace fs = std::filesystem;
using kardeno::test::TFrameRect;
using kardeno::test::TProgramOnX11;

struct TScreenRun {
    const char* Name;
    int Width, Height, Scale;
};

// Placements as a screen of 2560 × 1600 left them: windows beyond this
// screen's edges and taller than it, the launcher at a negative place.
constexpr const char* kLargerScreenIni =
    "[Hardware]\nSimulator=On\n[Common]\nInterface=LPT1\n"
    "[MainWindow]\nLeft=-10\nTop=-10\nStayOnTop=On\n"
    "[ScopeWindow]\nLeft=1700\nTop=900\nWidth=900\nHeight=700\n"
    "[VoltmeterWindow]\nLeft=1400\nTop=20\nWidth=1100\n"
    "Height=1400\n"
    "[SpectrumAnalyserWindow]\nLeft=0\nTop=0\nWidth=1500\n"
    "Height=1500\n"
    "[TransientRecorderWindow]\nLeft=2000\nTop=1500\n"
    "Width=700\nHeight=500\n"
    "[GeneratorWindow]\nLeft=2200\nTop=1300\n";

class ProgramOnScreens : public ::testing::Test, protected TProgramOnX11 {
protected:
    void SetUp() override {
        if (const std::string missing = MissingTools(true); !missing.empty())
            GTEST_SKIP() << missing << " is needed (scripts/setup.sh installs it)";
        ASSERT_NO_FATAL_FAILURE(MakeFolder());
        if (const char* shots = std::getenv("KARDENO_TEST_SHOTS"); shots && *shots) ShotDir = shots;
    }
    void TearDown() override {
        EndAll();
        RemoveFolder(HasFailure());
    }

    // The screen saved as <run>-<nn>-<what>.png, when asked for.
    void Shot(const std::string& what) {
        if (ShotDir.empty() || !kardeno::test::ToolOnPath("import")) return;
        char number[8];
        std::snprintf(number, sizeof number, "%02d", ++ShotCount);
        fs::create_directories(ShotDir);
        X("import -window root '" +
          (ShotDir / (Run + "-" + number + "-" + what + ".png")).string() + "'");
    }

    bool OnScreen(const TFrameRect& r) const {
        return r.X >= 0 && r.Y >= 0 && r.X + r.W <= ScreenWidth && r.Y + r.H <= ScreenHeight;
    }
    // The window's frame once it and the launcher have stood still (framed)
    // for a few looks and it meets placed(frame, launcher's frame); the last
    // frame seen when it never does. (The launcher takes its place while the
    // windows open: its stay-on-top switch at the start gives it a new
    // window, framed anew.)
    template <class F> TFrameRect Settled(const std::string& caption, F placed) {
        TFrameRect last, lastLauncher;
        int still = 0;
        WaitFor([&] {
            const std::string id = Window(caption), launcher = Window("KX520");
            const TFrameRect now = id.empty() ? TFrameRect{} : Frame(id);
            const TFrameRect nowLauncher = launcher.empty() ? TFrameRect{} : Frame(launcher);
            const bool same = now == last && nowLauncher == lastLauncher;
            still = same && now.Framed && nowLauncher.Framed && now.W > 0 ? still + 1 : 0;
            last = now;
            lastLauncher = nowLauncher;
            return still >= 5 && placed(now, nowLauncher);
        });
        LauncherFrame = lastLauncher;
        return last;
    }
    // An instrument window: wholly on the screen and clear of the launcher.
    TFrameRect ExpectPlaced(const std::string& caption) {
        const TFrameRect r = Settled(caption, [&](const TFrameRect& f, const TFrameRect& l) {
            return OnScreen(f) && !f.Overlaps(l);
        });
        EXPECT_TRUE(OnScreen(r)) << caption << " " << r << " on " << ScreenWidth << "x"
                                 << ScreenHeight << Shown();
        EXPECT_FALSE(r.Overlaps(LauncherFrame))
            << caption << " " << r << " under the launcher " << LauncherFrame;
        return r;
    }
    // A dialog (or the print preview): wholly on the screen and clear of
    // the launcher, which stays on top and would cover it. Closed with
    // Escape unless it is kept open for a dialog opened from it; its window.
    std::string ExpectDialog(const std::string& caption, const std::string& shot,
                             bool close = true) {
        std::string id;
        EXPECT_TRUE(WaitFor([&] { return !(id = Window(caption)).empty(); }))
            << caption << " did not open;" << Shown();
        if (id.empty()) return id;
        const TFrameRect r = Settled(caption, [&](const TFrameRect& f, const TFrameRect& l) {
            return OnScreen(f) && !f.Overlaps(l);
        });
        EXPECT_TRUE(OnScreen(r)) << caption << " " << r << Shown();
        EXPECT_FALSE(r.Overlaps(LauncherFrame))
            << caption << " " << r << " under the launcher " << LauncherFrame;
        Shot(shot);
        if (!close) return id;
        Keys(id, {"Escape"});
        EXPECT_TRUE(WaitFor([&] { return Window(caption).empty(); })) << caption << " stayed";
        return id;
    }
    // A click at (x, y) of a window's client area, in the program's
    // coordinates.
    void ClickIn(const std::string& id, int x, int y) {
        X("xdotool mousemove --window " + id + " " + std::to_string(x * Scale) + " " +
          std::to_string(y * Scale) + " click 1");
    }
    // Keys typed into a window, as a user types them.
    void Keys(const std::string& id, const std::vector<std::string>& keys) {
        X("xdotool windowactivate --sync " + id);
        for (const std::string& key : keys)
            X("xdotool key --clearmodifiers " + key);
    }

    // The ini as the program left it: every window's place on the screen in
    // the program's coordinates.
    void ExpectIniOnScreen() {
        const auto values = IniPlaces();
        const int width = ScreenWidth / Scale, height = ScreenHeight / Scale;
        for (const char* s :
             {"MainWindow", "ScopeWindow", "VoltmeterWindow", "TransientRecorderWindow",
              "SpectrumAnalyserWindow", "GeneratorWindow"}) {
            auto v = values.count(s) ? values.at(s) : std::map<std::string, int>{};
            ASSERT_EQ(v.size(), 4u) << s << " in " << IniPath();
            EXPECT_GE(v["Left"], 0) << s;
            EXPECT_GE(v["Top"], 0) << s;
            EXPECT_LE(v["Left"] + v["Width"], width) << s;
            EXPECT_LE(v["Top"] + v["Height"], height) << s;
        }
    }
    // The windows' places in the ini: section -> Left, Top, Width, Height.
    std::map<std::string, std::map<std::string, int>> IniPlaces() const {
        std::ifstream file(IniPath());
        std::map<std::string, std::map<std::string, int>> values;
        std::string section;
        for (std::string line; std::getline(file, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.size() > 2 && line.front() == '[') {
                section = line.substr(1, line.find(']') - 1);
                continue;
            }
            const size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = line.substr(0, eq);
            if (key == "Left" || key == "Top" || key == "Width" || key == "Height")
                values[section][key] = std::atoi(line.c_str() + eq + 1);
        }
        return values;
    }

    // One program start on a screen: every window and the main dialogs.
    void VisitEveryWindow(const TScreenRun& run) {
        Run = run.Name;
        ShotCount = 0;
        Scale = run.Scale;
        SCOPED_TRACE(Run);
        ASSERT_NO_FATAL_FAILURE(StartServer(run.Width, run.Height, true));
        // Without a web browser on the path, the launcher's help button
        // answers with a message box.
        ASSERT_NO_FATAL_FAILURE(
            StartProgram("KX520", {"QT_SCALE_FACTOR=" + std::to_string(run.Scale),
                                   "PATH=" + (Dir / "bin").string()}));
        Settled("KX520", [&](const TFrameRect& f, const TFrameRect&) { return OnScreen(f); });
        EXPECT_TRUE(OnScreen(LauncherFrame)) << "the launcher " << LauncherFrame;

        for (const char* name :
             {"Oscilloscope", "Voltmeter", "Spectrum analyzer", "Function generator"}) {
            ASSERT_NO_FATAL_FAILURE(Toggle(name, true));
            ExpectPlaced(name);
            Shot(name[0] == 'V' ? "Voltmeter-Ch1" : name);
        }
        // With one channel, at the width of one column that the ini kept
        // (the frame's border aside).
        const TFrameRect one = ExpectPlaced("Voltmeter");
        if (KeptVoltWidth > 0) {
            EXPECT_NEAR(one.W / Scale, KeptVoltWidth, 12)
                << "the one-channel voltmeter " << one << " at scale " << Scale;
        }
        // The voltmeter measuring both channels grows to two columns.
        Keys(Window("Voltmeter"), {"alt+m", "Down", "Down", "Return"});
        ASSERT_TRUE(WaitFor([&] { return Frame(Window("Voltmeter")) != one; }))
            << "the voltmeter did not take two channels;" << Shown();
        const TFrameRect two = ExpectPlaced("Voltmeter");
        Shot("Voltmeter-Ch1-and-Ch2");

        // The launcher's dialogs: program settings, from there its colours.
        ClickLauncher(kSettingsButtonX);
        const std::string settings = ExpectDialog("Program settings", "Program-settings", false);
        ClickIn(settings, 94, 79);
        ExpectDialog("Colours", "Colours");
        Keys(settings, {"Escape"});
        EXPECT_TRUE(WaitFor([&] { return Window("Program settings").empty(); }));
        // The launcher is on top again (in a window of its own).
        ASSERT_NO_FATAL_FAILURE(FindLauncher());
        // A message box: the help button's, with no browser to show the help.
        ClickLauncher(kHelpButtonX);
        ExpectDialog("Information", "Message-box");
        // The oscilloscope's File, Open settings… and Settings, Title
        // comment… (a text input).
        Keys(Window("Oscilloscope"), {"alt+f", "Down", "Return"});
        ExpectDialog("Open settings", "Open-settings");
        Keys(Window("Oscilloscope"), {"alt+s", "Return"});
        ExpectDialog("Input", "Text-input");
        // The voltmeter's Settings, Displays…
        Keys(Window("Voltmeter"), {"alt+s", "Down", "Return"});
        ExpectDialog("Display settings", "Voltmeter-displays");
        // File, Print… (the seventh item), and from it the print preview.
        Keys(Window("Oscilloscope"),
             {"alt+f", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
        const std::string print = ExpectDialog("Print", "Print", false);
        ClickIn(print, 178, 194);
        ExpectDialog("Print preview", "Print-preview");
        Keys(print, {"Escape"});
        EXPECT_TRUE(WaitFor([&] { return Window("Print").empty(); }));

        // The recorder hides the other instruments while it is open.
        ASSERT_NO_FATAL_FAILURE(Toggle("Transient recorder", true));
        ExpectPlaced("Transient recorder");
        Shot("Transient-recorder");
        ASSERT_NO_FATAL_FAILURE(Toggle("Transient recorder", false));
        ASSERT_NO_FATAL_FAILURE(Exit(true));
        ExpectIniOnScreen();
        // Left with two channels: one column's width kept.
        const auto places = IniPlaces();
        if (places.count("VoltmeterWindow") && places.at("VoltmeterWindow").count("Width")) {
            EXPECT_NEAR(places.at("VoltmeterWindow").at("Width"), two.W / Scale / 2, 12)
                << "kept of the two-channel voltmeter " << two;
        }
        EndAll();
    }

    fs::path ShotDir;
    std::string Run;
    int ShotCount = 0;
    TFrameRect LauncherFrame;
    // The voltmeter's width in the ini a run starts from; 0: not checked.
    int KeptVoltWidth = 0;
};

TEST_F(ProgramOnScreens, EveryWindowOpensOnTheScreenClearOfTheLauncher) {
    std::ofstream(IniPath()) << kLargerScreenIni;
    ASSERT_NO_FATAL_FAILURE(VisitEveryWindow({"1600x1200", 1600, 1200, 1}));
    const fs::path saved = Dir / "Velmor-1600x1200.ini";
    fs::copy_file(IniPath(), saved);
    // The sanitizer build walks the same windows and dialogs once: its run
    // on 1600 × 1200 looks for memory faults in every one of them, and the
    // plain build checks the places on the other screens.
#ifdef KARDENO_TEST_SANITIZER_BUILD
    const std::vector<TScreenRun> others;
#else
    const std::vector<TScreenRun> others{TScreenRun{"1024x768", 1024, 768, 1},
                                         TScreenRun{"2560x1600-scale2", 2560, 1600, 2}};
#endif
    for (const TScreenRun& run : others) {
        fs::copy_file(saved, IniPath(), fs::copy_options::overwrite_existing);
        KeptVoltWidth = IniPlaces()["VoltmeterWindow"]["Width"];
        ASSERT_NO_FATAL_FAILURE(VisitEveryWindow(run));
    }
    EXPECT_FALSE(fs::exists(Dir / "state" / "kardeno" / "crash.log"));
}

} // namespace screens_x11
} // namespace
