// The tone-file tool as the build and a user run it: its usage on --help,
// a refused option, and the seven files written into a folder.
#include "platform/support_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// The tool built beside the program.
fs::path Tool() {
    return kardeno::test::BuiltProgram().parent_path() / "kardeno_tonefiles";
}

struct TRun {
    int Status = -1;
    std::string Out, Err;
};

// Runs the tool in dir with args; its exit status and what it printed.
TRun RunTool(const fs::path& dir, const std::string& args) {
    TRun r;
    const std::string err = (dir / ".err").string();
    r.Out = kardeno::test::ShellOutput("cd '" + dir.string() + "' && '" + Tool().string() + "' " +
                                       args + " 2>'" + err + "'; echo \"status $?\"");
    const size_t at = r.Out.rfind("status ");
    if (at != std::string::npos) {
        r.Status = std::atoi(r.Out.c_str() + at + 7);
        r.Out.erase(at);
    }
    r.Err = kardeno::test::ShellOutput("cat '" + err + "'");
    fs::remove(dir / ".err");
    return r;
}

class ToneFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(Tool())) << Tool() << ": build the program first";
        char tmpl[] = "/tmp/kardeno-tonefiles-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        Dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(Dir, ec);
    }
    bool Empty() const { return fs::is_empty(Dir); }
    fs::path Dir;
};

TEST_F(ToneFiles, HelpPrintsTheUsageAndWritesNothing) {
    for (const char* help : {"--help", "-h"}) {
        const TRun r = RunTool(Dir, help);
        EXPECT_EQ(r.Status, 0) << help;
        EXPECT_NE(r.Out.find("usage: kardeno_tonefiles <directory>"), std::string::npos) << r.Out;
        EXPECT_TRUE(r.Err.empty()) << r.Err;
        EXPECT_TRUE(Empty()) << help;
    }
}

TEST_F(ToneFiles, AnOptionItDoesNotKnowAndNoFolderAreRefused) {
    for (const char* args : {"--verbose", "-", "", "a b"}) {
        const TRun r = RunTool(Dir, args);
        EXPECT_EQ(r.Status, 2) << args;
        EXPECT_NE(r.Err.find("usage:"), std::string::npos) << args;
        EXPECT_TRUE(Empty()) << args;
    }
}

TEST_F(ToneFiles, WritesTheSevenToneFilesIntoTheFolder) {
    fs::create_directory(Dir / "out");
    const TRun r = RunTool(Dir, "out");
    EXPECT_EQ(r.Status, 0) << r.Err;
    for (const char* name :
         {"100HZ.WAV", "200HZ.WAV", "500HZ.WAV", "1KHZ.WAV", "2KHZ.WAV", "5KHZ.WAV", "10KHZ.WAV"})
        EXPECT_GT(fs::file_size(Dir / "out" / name), 88200u) << name; // one second, 16 bits
}

} // namespace
