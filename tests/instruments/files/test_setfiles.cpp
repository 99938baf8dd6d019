// Loading settings files and opening files handed to the program.
#include "file_windows_fixture.h"
#include "instruments/files/setfiles.h"
#include "platform/forms.h"
#include "platform/support_core.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// These tests drive LoadSettingsFile and OpenStartupFile against a private settings object, Live,
// which the global SettingsFileTarget points at. The callbacks of that target only append their
// names to Hooks, so a test can read from it which program steps ran and in what order. Calls to
// the file windows gather in Windows.Calls, message boxes and beeps in Dialogs. Because the target
// is global, SetUp fills it anew for each test and TearDown empties it.
class SetFiles : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        SettingsFileTarget = {};
        SettingsFileTarget.Setting = &Live;
        SettingsFileTarget.Loaded = [this] { Hooks.push_back("Loaded"); };
        SettingsFileTarget.Exit = [this] { Hooks.push_back("Exit"); };
        SettingsFileTarget.ShowLauncher = [this] { Hooks.push_back("ShowLauncher"); };
        SettingsFileTarget.CloseInstrumentWindows = [this] { Hooks.push_back("CloseWindows"); };
        SettingsFileTarget.OpenInstrumentWindow = [this](int d) {
            Hooks.push_back("Open(" + std::to_string(d) + ")");
        };
        SettingsFileTarget.RaiseCurrentWindow = [this] { Hooks.push_back("Raise"); };
    }
    void TearDown() override {
        // The callbacks capture this and Setting points at Live, so the target must be emptied
        // before the members of this object are destroyed.
        SettingsFileTarget = {};
        CoreFixture::TearDown();
    }
    std::string Write(const std::string& name, Extended timeOut) {
        // A fresh object is written, not Live, so a value of the file that turns up in Live can
        // have come there only by loading.
        TSettings s;
        s.SetrTrigTimeOut(timeOut);
        s.SetdtActiveDevice(dtSpectrum);
        for (int ch = 1; ch <= 4; ++ch)
            s.SetSensitivity(ch, 0.2);
        std::string path = TempDir + "/" + name;
        EXPECT_TRUE(s.WriteSettingsFile(path));
        return path;
    }
    void Edit(const std::string& path, const std::string& from, const std::string& to) {
        std::string text = ReadFileBytes(path);
        const size_t at = text.find(from);
        // A failed ASSERT leaves only this helper, not the calling test; it keeps replace from
        // throwing on a position of npos.
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // before the test loads it; binary mode leaves the line ends as they were read.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    TSettings Live;
    std::vector<std::string> Hooks;
    TRecordingFileWindows Windows;
};

} // namespace

TEST_F(SetFiles, LoadReadsTheChannelsOfTheInstrumentAndClearsTheMemos) {
    const std::string path = Write("a.set", 0.75);
    // All four sensitivities go back to 5 in each pass, so channels beyond the instrument's must
    // still show 5: with 2 channels, 1 and 2 read 0.2 while 3 and 4 stay at 5.
    for (int channels : {1, 2, 4}) {
        SettingsFileTarget.Channels = channels;
        for (int ch = 1; ch <= 4; ++ch)
            Live.SetSensitivity(ch, 5);
        Windows.Calls.clear();
        Hooks.clear();
        EXPECT_TRUE(LoadSettingsFile(path));
        for (int ch = 1; ch <= 4; ++ch)
            EXPECT_EQ(Live.GetSensitivity(ch), ch <= channels ? 0.2L : 5.0L)
                << channels << " " << ch;
        EXPECT_EQ(Windows.Calls,
                  (std::vector<std::string>{"Values1.Read(.set)", "Values3.Read(.set)",
                                            "Values4.Read(.set)", "Voltmeter.Load(.set)",
                                            "Generator.Load(.set)", "Memos.Clear(1)",
                                            "Memos.Clear(4)", "Memos.Clear(3)"}));
        EXPECT_EQ(Hooks, std::vector<std::string>{"Loaded"});
    }
    EXPECT_EQ(Live.rTrigTimeOut(), 0.75);
    EXPECT_TRUE(Dialogs.Boxes.empty());
}

TEST_F(SetFiles, UnusableEntriesAreNamedInOneMessage) {
    std::string path = Write("bad.set", 0.75);
    Live.SetlRecordLength(1000);
    // The old number stays behind the inserted word, so the entry starts with "soon" and does not
    // read as a number.
    Edit(path, "TimeOut=", "TimeOut=soon");
    // The leading line break ties the match to the start of a line, so a longer key ending in
    // RecordLength is not hit. Write leaves the record length alone, hence the default of a new
    // TSettings is the text to look for.
    Edit(path, "\nRecordLength=" + std::to_string(TSettings().lRecordLength()),
         "\nRecordLength=100000");
    Live.SetrTrigTimeOut(0.2);
    EXPECT_TRUE(LoadSettingsFile(path));
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_NE(Dialogs.Boxes[0].Text.find(path), std::string::npos);
    EXPECT_NE(Dialogs.Boxes[0].Text.find("Trigger/TimeOut"), std::string::npos);
    EXPECT_NE(Dialogs.Boxes[0].Text.find("Horizontal/RecordLength"), std::string::npos);
    // Neither the 1000 held before nor the 100000 of the file remains: an unusable entry is
    // replaced by 512 while the load still succeeds.
    EXPECT_EQ(Live.lRecordLength(), 512);
    EXPECT_EQ(Hooks, std::vector<std::string>{"Loaded"});
}

TEST_F(SetFiles, QuotedNameWithAnyCaseExtensionIsLoadedAndItsWindowShown) {
    std::string path = Write("Bench Setup.SET", 0.75);
    OpenStartupFile("\"" + path + "\"");
    EXPECT_EQ(Live.rTrigTimeOut(), 0.75);
    // The order matters: open windows close before the settings are loaded, and the new window
    // opens only after Loaded.
    EXPECT_EQ(Hooks, (std::vector<std::string>{"ShowLauncher", "CloseWindows", "Loaded", "Open(4)",
                                               "Raise"}));
    EXPECT_EQ(Screen.Cursor(), crDefault);
}

TEST_F(SetFiles, QuitFileEndsTheProgramInAnyCase) {
    // The third name shows that quit.set need not be the whole file name.
    for (const char* name : {"quit.set", "QUIT.SET", "my_Quit.Set"}) {
        Hooks.clear();
        OpenStartupFile(Write(name, 0.75));
        EXPECT_EQ(Hooks, std::vector<std::string>{"Exit"}) << name;
    }
    // Each quit file holds valid settings with 0.75, so this would fail if one had been loaded
    // before the exit.
    EXPECT_NE(Live.rTrigTimeOut(), 0.75);
}

TEST_F(SetFiles, OtherNamesOpenNothing) {
    // This file has usable contents and "quit" in its name; only the extension rules it out.
    std::string other = Write("quit.txt", 0.75);
    OpenStartupFile(other);
    OpenStartupFile(TempDir + "/missing.set");
    EXPECT_EQ(Hooks, (std::vector<std::string>{"Raise", "Raise"}));
    EXPECT_NE(Live.rTrigTimeOut(), 0.75);
    EXPECT_TRUE(Dialogs.Boxes.empty());
}

TEST_F(SetFiles, NothingOpensWhileAnotherFileOperationRuns) {
    std::string path = Write("a.set", 0.75);
    // While this object lives, both ways of loading are refused, and the startup call does not
    // even raise a window.
    TFileOperation running;
    OpenStartupFile(path);
    EXPECT_FALSE(LoadSettingsFile(path));
    EXPECT_TRUE(Hooks.empty());
    EXPECT_EQ(Dialogs.Beeps.size(), 2u);
    EXPECT_NE(Live.rTrigTimeOut(), 0.75);
}

TEST_F(SetFiles, AFileThatIsNoWholeSettingsFileIsRefusedWithOneMessageAndChangesNothing) {
    const std::string whole = ReadFileBytes(Write("whole.ref", 0.75));
    std::string random(4096, '\0');
    uint32_t seed = 7;
    for (char& c : random) {
        // The fixed seed gives the same 4096 bytes in every run. The unsigned product wraps at 32
        // bits, and the byte is taken from bit 16 up because the low bits of such a generator
        // repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    // "[Horizontal]" is 12 characters long, so the cut file keeps that heading and 8 characters
    // after it.
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"random.set", random},
        // A reference settings file cut short inside its time-base section.
        {"cut.set", whole.substr(0, whole.find("[Horizontal]") + 20)},
        {"empty.set", ""},
    };
    Live.SetlRecordLength(1000);
    Live.SetrTrigTimeOut(0.2);
    Live.SetSensitivity(1, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = TempDir + "/" + c.Name;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.Bytes;
        for (bool atStart : {false, true}) {
            Dialogs.Clear();
            Hooks.clear();
            Windows.Calls.clear();
            if (atStart)
                OpenStartupFile(path);
            else
                EXPECT_FALSE(LoadSettingsFile(path));
            ASSERT_EQ(Dialogs.Boxes.size(), 1u);
            EXPECT_NE(Dialogs.Boxes[0].Text.find(path), std::string::npos);
            EXPECT_NE(Dialogs.Boxes[0].Text.find("unusable"), std::string::npos)
                << Dialogs.Boxes[0].Text;
            // At startup the window is still raised, but without ShowLauncher or CloseWindows: a
            // refused file must not cost the user the open windows.
            EXPECT_EQ(Hooks,
                      atStart ? std::vector<std::string>{"Raise"} : std::vector<std::string>{});
            EXPECT_TRUE(Windows.Calls.empty());
            EXPECT_EQ(Live.lRecordLength(), 1000);
            // The setter was given the double 0.2, so the same double is widened here; 0.2L could
            // differ in its last digits.
            EXPECT_EQ(Live.rTrigTimeOut(), Extended(0.2));
            EXPECT_EQ(Live.GetSensitivity(1), 4.0L);
        }
    }
}
