// Opening settings files handed to the program.
#include "files/setfiles.h"
#include "platform/support_core.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Hands files to the start-up code and observes which of the hooks in the global
// SettingsFileTarget fires. SetUp points that target at Live and at two counters, and a test then
// compares Loads, Exits, the message boxes and the trigger time-out. The hooks capture the
// fixture, so TearDown empties the target before the fixture goes.
class SetFiles : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        SettingsFileTarget = {};
        SettingsFileTarget.Setting = &Live;
        SettingsFileTarget.Loaded = [this] { ++Loads; };
        SettingsFileTarget.Exit = [this] { ++Exits; };
    }
    void TearDown() override {
        SettingsFileTarget = {};
        CoreFixture::TearDown();
    }
    std::string Write(const std::string& name, Extended timeOut) {
        TSettings s;
        s.SetrTrigTimeOut(timeOut);
        std::string path = TempDir + "/" + name;
        // EXPECT rather than ASSERT, since the function returns a string.
        EXPECT_TRUE(s.WriteSettingsFile(path));
        return path;
    }
    TSettings Live;
    int Loads = 0;
    int Exits = 0;
};

} // namespace

TEST_F(SetFiles, QuotedNameWithAnyCaseExtensionIsLoaded) {
    std::string path = Write("Bench Setup.SET", 0.75);
    OpenStartupFile("\"" + path + "\"");
    // 0.75 is exact in binary, so comparing for equality is sound after the trip through the file.
    EXPECT_EQ(Live.rTrigTimeOut(), 0.75);
    EXPECT_EQ(Loads, 1);
    EXPECT_EQ(Exits, 0);
}

TEST_F(SetFiles, QuitFileEndsTheProgramInAnyCase) {
    // The third name shows that a prefix before quit.set is accepted too.
    for (const char* name : {"quit.set", "QUIT.SET", "my_Quit.Set"}) {
        Exits = 0;
        OpenStartupFile(Write(name, 0.75));
        EXPECT_EQ(Exits, 1) << name;
    }
    EXPECT_EQ(Loads, 0);
    // The quit files hold 0.75, so a different value here means they were not read into Live.
    EXPECT_NE(Live.rTrigTimeOut(), 0.75);
}

TEST_F(SetFiles, OtherNamesOpenNothing) {
    // One file exists but has the wrong extension; the other has the right extension but does not
    // exist. Neither may raise a message.
    std::string other = Write("quit.txt", 0.75);
    OpenStartupFile(other);
    OpenStartupFile(TempDir + "/missing.set");
    EXPECT_EQ(Loads + Exits, 0);
    EXPECT_TRUE(Dialogs.Boxes.empty());
}

TEST_F(SetFiles, UnusableEntriesAreNamedInOneMessage) {
    std::string path = Write("bad.set", 0.75);
    std::string text = ReadFileBytes(path);
    // Replaces just the key and equals sign, so the old number stays behind the word soon and the
    // value no longer reads as a number.
    text.replace(text.find("TimeOut="), 8, "TimeOut=soon");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    Live.SetrTrigTimeOut(0.2);
    EXPECT_FALSE(LoadSettingsFile(path));
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_NE(Dialogs.Boxes[0].Text.find(path), std::string::npos);
    EXPECT_NE(Dialogs.Boxes[0].Text.find("Trigger/TimeOut"), std::string::npos);
    EXPECT_EQ(Loads, 0);
}
