/*
 * Checks the crash log: the format and permissions of an entry, the moving aside of a large log,
 * and the handling of fatal signals. Each test writes below a fresh temporary directory that is
 * removed afterwards. The signal tests run in a forked child, because handlers belong to the whole
 * process and one child has to die; the parent then judges its exit status and the log.
 */
#include "platform/crashlog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kardeno;

namespace {

class CrashLog : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kardeno-crash-XXXXXX";
        // mkdtemp writes the final name into its argument, so tmpl must be a writable array.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        Dir = tmpl;
        // The two directories in between don't exist yet; writing the first entry has to create
        // them.
        Path = Dir + "/state/kardeno/crash.log";
        SetCrashLogPath(Path);
    }
    void TearDown() override {
        SetCrashLogPath("");
        std::filesystem::remove_all(Dir);
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Dir, Path;
};

TEST_F(CrashLog, AnEntryIsOneLineInAPrivateFile) {
    ASSERT_TRUE(WriteCrashLogEntry("Form1 (TScope).OnTimer", "EConvertError", "bad\r\nvalue"));
    std::string text = Read(Path);
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    // "yyyy-mm-dd hh:nn:ss.zzz | event | class | message"
    EXPECT_EQ(text.substr(4, 1), "-");
    // The timestamp takes 10 + 1 + 12 = 23 characters. "\r" and "\n" each become a space, hence
    // the two in "bad  value".
    EXPECT_EQ(text.substr(23), " | Form1 (TScope).OnTimer | EConvertError | bad  value\n");
    struct stat st {};
    ASSERT_EQ(stat(Path.c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((Dir + "/state/kardeno").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(CrashLog, ALogAbove1MBMovesAside) {
    std::string big(100000, 'x');
    // Ten entries make about 1,000,000 bytes, still below 1,048,576; the eleventh crosses the
    // limit but stays in the same file. The next write is the one that moves it.
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(WriteCrashLogEntry("e", "c", big));
    EXPECT_GT(std::filesystem::file_size(Path), 1024u * 1024u);
    ASSERT_TRUE(WriteCrashLogEntry("e", "c", "after"));
    EXPECT_GT(std::filesystem::file_size(Path + ".1"), 1024u * 1024u);
    std::string text = Read(Path);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_NE(text.find("| after"), std::string::npos);
}

// A run that installs the handlers and ends well leaves nothing behind.
TEST_F(CrashLog, NoFileUntilThereIsSomethingToWrite) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        InstallFatalSignalHandlers();
        // _exit skips the cleanup that belongs to the parent's test run.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_FALSE(std::filesystem::exists(Path));
    EXPECT_FALSE(std::filesystem::exists(Dir + "/state"));
}

TEST_F(CrashLog, AFatalSignalLeavesABacktraceAndEndsTheProgram) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Keeps the intended crash from leaving a core file; only the child's limit changes.
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        InstallFatalSignalHandlers();
        raise(SIGSEGV);
        // Reached only if the signal were swallowed; the normal exit would then fail WIFSIGNALED
        // in the parent.
        _exit(0); // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    std::string text = Read(Path);
    EXPECT_NE(text.find("| fatal signal | SIGSEGV | signal 11\nbacktrace:\n"), std::string::npos)
        << text;
    // A frame has to name the test program, so this text depends on the name of the binary.
    EXPECT_NE(text.find("platform_tests"), std::string::npos) << text; // frames
}

} // namespace
