// The program itself, on an X server of its own with a window manager
// (openbox) and without one, on the simulated instrument: the launcher and
// every instrument window moved and sized, the program ended with its Exit
// button and started again three times. Each window comes back with its
// frame exactly where and as large as it was, inside the screen.
#include "support_program_x11.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {
namespace placement_x11 {

namespace fs = std::filesystem;
using kardeno::test::TFrameRect;
using kardeno::test::TProgramOnX11;

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;

// The windows, by their captions (the launcher by its own).
const std::array<const char*, 5> kInstruments{"Oscilloscope", "Voltmeter", "Spectrum analyzer",
                                              "Function generator", "Transient recorder"};

class ProgramPlacement : public ::testing::TestWithParam<bool>, protected TProgramOnX11 {
protected:
    bool WithWindowManager() const { return GetParam(); }

    void SetUp() override {
        if (const std::string missing = MissingTools(WithWindowManager()); !missing.empty())
            GTEST_SKIP() << missing << " is needed (scripts/setup.sh installs it)";
        ASSERT_NO_FATAL_FAILURE(MakeFolder());
        std::ofstream(IniPath()) << "[Hardware]\nSimulator=On\n[Common]\nInterface=LPT1\n"
                                 << "[MainWindow]\nStayOnTop=Off\n[ScopeWindow]\nStartup=On\n";
        ASSERT_NO_FATAL_FAILURE(StartServer(kScreenWidth, kScreenHeight, WithWindowManager()));
    }
    void TearDown() override {
        EndAll();
        RemoveFolder(HasFailure());
    }

    // The program started; its launcher shown and the oscilloscope opened
    // by the start-up (so its buttons work), unless no start-up window is
    // set.
    void StartProgram(bool scopeAtStartup = true) {
        TProgramOnX11::StartProgram(scopeAtStartup ? "Oscilloscope" : "KX520");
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
    TFrameRect ShownFrame(const std::string& id) {
        return TProgramOnX11::ShownFrame(id, WithWindowManager());
    }
    void Exit() { TProgramOnX11::Exit(WithWindowManager()); }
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
