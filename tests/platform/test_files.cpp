/*
 * Tests the file functions: taking names apart, finding and deleting files, creating folders,
 * reading, atomic writing, the folders for the program's data, and conversion between Windows-1252
 * and UTF-8. Many of the tests use real files in a temporary folder from a shared fixture.
 * Failures are compared by the number in EInOutError, which one helper extracts. Environment
 * variables, the file size limit, the umask and the program folder belong to the whole process, so
 * they are put back after use. The test of leftover temporary files forks children, because a
 * writer's process id is part of the file's name.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <utility>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sysutils.h"
#include "temp_dir.h"

using namespace kardeno;

namespace {
// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // A null value removes the variable for the scope. The name is kept as a pointer and used
    // again in the destructor, so it must outlive the object, as a string literal does.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied at once, since the pointer from getenv may no longer hold it
        // after setenv.
        if (const char* old = std::getenv(name)) old_ = old;
        // setenv copies the value, so a caller may pass the c_str() of a temporary string.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // An empty optional means that the variable was not set before, which is not the same as
        // set to an empty text; it is then removed again.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Limits the size of files this process may write, so that a write fails even
// for root.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        // Writing past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write fails with EFBIG instead, so this must come before the limit
        // is lowered.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        // Just the soft limit is lowered. The hard limit stays, so a process without privileges
        // can raise the soft one again in the destructor.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit() {
        // The limit goes back before the signal handler, so no write can meet the low limit with
        // the default action in force.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int);
};

// Gives 0 when the action does not throw. Exceptions of other types pass through and fail the
// test.
int ErrorCodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EInOutError& e) {
        return e.ErrorCode;
    }
    return 0;
}
} // namespace

TEST(FileNames, PartsOfAName) {
    // The extension starts at the last dot after the last slash. So "/a.d/log" has none and gets
    // one added, while ".hidden" is extension from its first character and becomes ".set". A lone
    // closing dot counts as an extension and is replaced.
    struct Case {
        const char* name;
        const char* path;
        const char* file;
        const char* ext;
        const char* changed; // ChangeFileExt(name, ".set")
    } cases[] = {
        {"/data/log.txt", "/data/", "log.txt", ".txt", "/data/log.set"},
        {"log.txt", "", "log.txt", ".txt", "log.set"},
        {"/a.d/log", "/a.d/", "log", "", "/a.d/log.set"},
        {"/a/b.tar.gz", "/a/", "b.tar.gz", ".gz", "/a/b.tar.set"},
        {"/a/b.", "/a/", "b.", ".", "/a/b.set"},
        {"/a/.hidden", "/a/", ".hidden", ".hidden", "/a/.set"},
        {"/a/dir/", "/a/dir/", "", "", "/a/dir/.set"},
        {"", "", "", "", ".set"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
        EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
        EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
        EXPECT_EQ(ChangeFileExt(c.name, ".set"), c.changed) << c.name;
    }
    // An empty new extension takes the old one away together with its dot.
    EXPECT_EQ(ChangeFileExt("/x/a.b", ""), "/x/a");
}

TEST(FileNames, DelimiterAndExpansion) {
    EXPECT_EQ(IncludeTrailingPathDelimiter("a"), "a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("a/"), "a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter(""), ""); // never the root by accident

    // The text of the name is resolved, so none of these folders has to exist. A closing slash is
    // kept, and ".." at the root is dropped.
    EXPECT_EQ(ExpandFileName("/a/./b/../c"), "/a/c");
    EXPECT_EQ(ExpandFileName("/a//b/"), "/a/b/");
    EXPECT_EQ(ExpandFileName("/../x"), "/x");
    EXPECT_EQ(ExpandFileName("/"), "/");
    EXPECT_EQ(ExpandFileName(""), "");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The delimiter is added by the function and not by hand, so the expected name is also right
    // when the current directory is "/".
    EXPECT_EQ(ExpandFileName("x/y"), IncludeTrailingPathDelimiter(ExpandFileName(cwd)) + "x/y");
}

TEST(FileErrors, CodesFromErrno) {
    // Several errno values fold into one code: ENOSPC and EFBIG both give 101, so the code does
    // not tell a full disk from a size limit. The failed write further down relies on EFBIG giving
    // 101.
    struct Case {
        int err, code;
    } cases[] = {{ENOENT, 2},  {ENOTDIR, 3},  {ENAMETOOLONG, 3}, {EACCES, 5},   {EPERM, 5},
                 {EROFS, 5},   {EISDIR, 267}, {EBUSY, 32},       {ETXTBSY, 32}, {EAGAIN, 32},
                 {EBADF, 103}, {ENOSPC, 101}, {EFBIG, 101},      {EMFILE, 4},   {EIO, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(InOutErrorCodeFromErrno(c.err), c.code) << c.err;
}

class Files : public TempDirTest {};

TEST_F(Files, ExistenceAndDeletion) {
    Put(Path("f"), "x");
    ASSERT_EQ(mkdir(Path("d").c_str(), 0755), 0);
    ASSERT_EQ(symlink(Path("f").c_str(), Path("link").c_str()), 0);
    EXPECT_TRUE(FileExists(Path("f")));
    // A link is followed, so it counts as a file when its target is one.
    EXPECT_TRUE(FileExists(Path("link")));
    EXPECT_FALSE(FileExists(Path("d")));
    EXPECT_FALSE(FileExists(Path("none")));
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(DirectoryExists(Path("d")));
    EXPECT_FALSE(DirectoryExists(Path("f")));

    EXPECT_FALSE(DeleteFile(Path("d")));
    EXPECT_FALSE(DeleteFile(Path("none")));
    // Deleting goes the other way: the link itself is removed and its target stays.
    EXPECT_TRUE(DeleteFile(Path("link")));
    EXPECT_TRUE(FileExists(Path("f")));
    EXPECT_TRUE(DeleteFile(Path("f")));
    EXPECT_FALSE(FileExists(Path("f")));
}

TEST_F(Files, ForceDirectoriesCreatesThePathAsTheUmaskAllows) {
    // New folders get 0777 less the bits of the umask: 022 leaves 0755, and 077 leaves 0700.
    for (const auto& [mask, mode] : {std::pair{mode_t(022), 0755u}, {mode_t(077), 0700u}}) {
        SCOPED_TRACE(mode);
        // The mode in decimal serves as the folder's name (0755 gives "493"), so the second round
        // does not find the folders of the first.
        const std::string top = Path(std::to_string(mode));
        mode_t old = umask(mask);
        EXPECT_TRUE(ForceDirectories(top + "/b//c/"));
        // The umask is put back before the ASSERT lines, which leave the test at once when they
        // fail.
        umask(old);
        struct stat st;
        ASSERT_EQ(stat((top + "/b/c").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode);
        // The topmost folder is checked too, since the parents made on the way must get the same
        // mode as the last one.
        ASSERT_EQ(stat(top.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode);
    }
    // A private folder where one is asked for.
    mode_t old = umask(022);
    // The umask 022 would allow 0755, so 0700 can come only from the mode passed in.
    EXPECT_TRUE(ForceDirectories(Path("a/b//c/"), 0700));
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(Path("a/b/c").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Folders that already exist count as success.
    EXPECT_TRUE(ForceDirectories(Path("a/b")));

    Put(Path("file"), "");
    // A file in the middle of the path is reported by false, not by an exception.
    EXPECT_FALSE(ForceDirectories(Path("file/sub")));
    EXPECT_FALSE(ForceDirectories(""));
}

TEST_F(Files, FindFileNoCase) {
    Put(Path("Velmor.INI"), "");
    // These two names are separate files, so the test needs a file system that tells case.
    Put(Path("data.set"), "");
    Put(Path("DATA.SET"), "");
    EXPECT_EQ(FindFileNoCase(dir, "velmor.ini"), Path("Velmor.INI"));
    // The folder may be given with or without its closing slash.
    EXPECT_EQ(FindFileNoCase(dir.substr(0, dir.size() - 1), "VELMOR.ini"), Path("Velmor.INI"));
    EXPECT_EQ(FindFileNoCase(dir, "data.set"), Path("data.set")); // exact spelling first
    // No spelling matches exactly, so byte order decides: capital letters come before small ones,
    // and "DATA.SET" is the smaller name.
    EXPECT_EQ(FindFileNoCase(dir, "Data.Set"), Path("DATA.SET")); // then the smallest name
    EXPECT_EQ(FindFileNoCase(dir, "none.ini"), "");
    EXPECT_EQ(FindFileNoCase(dir, ""), "");
    EXPECT_EQ(FindFileNoCase(Path("nodir"), "velmor.ini"), "");
}

// Names compare as the file system resolves them: on a file system that
// tells case, names that differ in case are two files.
TEST_F(Files, SameFileName) {
    Put(Path("Run.GEG"), "");
    // "sub" has to exist, or the file system could not resolve "sub/../Run.GEG".
    ASSERT_TRUE(ForceDirectories(Path("sub")));
    EXPECT_TRUE(SameFileName(Path("Run.GEG"), Path("Run.GEG")));
    EXPECT_TRUE(SameFileName(Path("Run.GEG"), Path("sub/../Run.GEG")));
    EXPECT_FALSE(SameFileName(Path("Run.GEG"), Path("Run.geg")));
    EXPECT_FALSE(SameFileName(Path("Run.GEG"), Path("other")));
    EXPECT_TRUE(SameFileName(Path("none"), Path("none")));
    // Files that do not exist cannot be looked up, so their names count as the same just when the
    // text is equal, even if both would lead to one place.
    EXPECT_FALSE(SameFileName(Path("none"), Path("sub/../none")));
}

TEST_F(Files, DiskFree) {
    EXPECT_GT(DiskFree(dir), 0);
    // A folder that cannot be asked gives -1, which stays distinct from a full disk with 0 bytes
    // free.
    EXPECT_EQ(DiskFree(Path("none/x")), -1);
}

TEST_F(Files, ReadErrorsCarryTheirCodes) {
    // The length is given because a plain literal would end at the zero byte and leave just "a".
    Put(Path("f"), std::string("a\0b", 3));
    EXPECT_EQ(ReadFileBytes(Path("f")), std::string("a\0b", 3));
    EXPECT_EQ(ErrorCodeOf([&] { ReadFileBytes(Path("none")); }), 2);
    // Opening fails with ENOENT for a missing file and for a missing folder alike, so errno alone
    // would give 2 here; the folder has to be looked at as well to give 3.
    EXPECT_EQ(ErrorCodeOf([&] { ReadFileBytes(Path("nodir/f")); }), 3);
    EXPECT_EQ(ErrorCodeOf([&] { ReadFileBytes(Path("f/x")); }), 3);
    EXPECT_EQ(ErrorCodeOf([&] { ReadFileBytes(dir); }), 267); // a folder
    // The same call was shown to throw above, so the handler is reached; here the message must
    // name the file.
    try {
        ReadFileBytes(Path("none"));
    } catch (const EInOutError& e) {
        EXPECT_NE(e.Message.find(Path("none")), std::string::npos) << e.Message;
    }
}

TEST_F(Files, WriteFileAtomicReplacesKeepingModeAndLinks) {
    WriteFileAtomic(Path("new"), "one");
    EXPECT_EQ(Get(Path("new")), "one");

    // A mode that a fresh file would not usually get shows that it was carried over from the old
    // file.
    ASSERT_EQ(chmod(Path("new").c_str(), 0640), 0);
    WriteFileAtomic(Path("new"), "two");
    EXPECT_EQ(Get(Path("new")), "two");
    struct stat st;
    ASSERT_EQ(stat(Path("new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // The link's target is relative, so it has to be resolved from the link's own folder and not
    // from the current directory.
    ASSERT_EQ(symlink("new", Path("link").c_str()), 0);
    WriteFileAtomic(Path("link"), "three");
    // lstat looks at the link itself. Renaming a new file over "link" would have turned it into a
    // plain file and left "new" with its old content.
    ASSERT_EQ(lstat(Path("link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Get(Path("new")), "three");
    EXPECT_EQ(Entries(), 2u); // no temporary file left
}

TEST_F(Files, FailedWriteKeepsTheOldFile) {
    Put(Path("keep"), "old content");
    {
        // 100 bytes against a limit of 16 make the write fail part of the way. The block ends the
        // limit before the test goes on.
        ScopedFileSizeLimit limit(16);
        EXPECT_EQ(ErrorCodeOf([&] { WriteFileAtomic(Path("keep"), std::string(100, 'x')); }), 101);
    }
    EXPECT_EQ(Get(Path("keep")), "old content");
    // One entry means that the temporary file of the failed write was removed as well.
    EXPECT_EQ(Entries(), 1u);

    EXPECT_EQ(ErrorCodeOf([&] { WriteFileAtomic(Path("nodir/f"), "x"); }), 3);
    ASSERT_EQ(mkdir(Path("d").c_str(), 0755), 0);
    EXPECT_EQ(ErrorCodeOf([&] { WriteFileAtomic(Path("d"), "x"); }), 267); // a folder
    EXPECT_TRUE(DirectoryExists(Path("d")));
}

// Temporary files that killed writes left: a writer that ended (a child
// that made its file as a write does, then ended) or one whose number another
// program has now is gone; this process's file and a running copy's stay, and
// so does whatever is not named as a temporary file.
TEST_F(Files, TemporaryFilesOfWritersThatAreGoneAreRemoved) {
    // A child of this program makes target's temporary file; a running one
    // keeps running until its pipe closes.
    auto leftBy = [&](const std::string& target, bool keepRunning, int& release) {
        // The pipe is how the parent ends a running child: closing the write end makes the child's
        // read return 0.
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        if (child == 0) {
            // The child's own copy of the write end must go, or its read would never see the pipe
            // close.
            close(fds[1]);
            // The name holds the process id of the caller, so it has to be built in the child. The
            // parent puts the same name together from the number fork returned.
            Put(TemporaryNameFor(Path(target), 0), "half");
            char c;
            if (keepRunning && read(fds[0], &c, 1) < 0) _exit(1);
            // _exit skips the cleanup that the child inherited from the test program, such as exit
            // handlers and buffered output.
            _exit(0);
        }
        close(fds[0]);
        release = fds[1];
        const std::string left = dir + "." + target + "." + std::to_string(child) + ".0.tmp";
        // The child runs on its own, so the parent waits until the file is really there.
        while (!std::filesystem::exists(left))
            usleep(1000);
        // An ended child keeps its process id until it is waited for, and its file would still
        // seem to have a living writer.
        if (!keepRunning) waitpid(child, nullptr, 0);
        return left;
    };
    int release = -1;
    const std::string deadA = leftBy("a.dat", false, release);
    close(release);
    const std::string deadB = leftBy("b.ini", false, release);
    close(release);
    const std::string running = leftBy("running.dat", true, release);
    // The parent's number belongs to a running process, so asking whether the writer is alive
    // would keep this file; the sweep must also see that it is a different program.
    Put(Path(".c.dat." + std::to_string(getppid()) + ".0.tmp"), "another program's number");
    Put(Path(".old.dat.kardeno-tmp"), "an earlier version's");
    const std::string mine = TemporaryNameFor(Path("mine.dat"), 0);
    Put(mine, "being written");
    // Near misses, each short of the full pattern of a leading dot, target, process id, counter
    // and ".tmp". For example ".a.dat.12.tmp" has one number and not two, and "a.dat.1.2.tmp" has
    // no leading dot.
    for (const char* other : {"a.dat", ".x.tmp", ".a.dat.tmp", ".a.dat.12.tmp", "a.dat.1.2.tmp"})
        Put(Path(other), "not a temporary file");
    // A folder whose name fits the pattern must stay, since the sweep is meant for files.
    ASSERT_EQ(mkdir(Path(".d.dat.1.0.tmp").c_str(), 0755), 0);
    auto names = [&] {
        std::set<std::string> n;
        for (auto& e : std::filesystem::directory_iterator(dir))
            n.insert(e.path().filename().string());
        return n;
    };
    auto name = [](const std::string& path) { return ExtractFileName(path); };

    // The first write into the folder removes the leftovers of every writer
    // that is gone.
    WriteFileAtomic(Path("a.dat"), "whole");
    EXPECT_EQ(Get(Path("a.dat")), "whole");
    const std::set<std::string> kept{"a.dat",         ".x.tmp",        ".a.dat.tmp",
                                     ".a.dat.12.tmp", "a.dat.1.2.tmp", ".d.dat.1.0.tmp",
                                     name(mine),      name(running)};
    // Comparing the whole set shows both that the leftovers are gone and that nothing else was
    // touched.
    EXPECT_EQ(names(), kept);
    EXPECT_EQ(names().count(name(deadA)) + names().count(name(deadB)), 0u);

    // Later writes there list the folder no more, whatever it holds: what a
    // writer killed since then left stays until the next sweep (the next
    // start).
    int releaseC = -1;
    const std::string deadC = leftBy("c.dat", false, releaseC);
    close(releaseC);
    WriteFileAtomic(Path("c.dat"), "again");
    EXPECT_EQ(names().count(name(deadC)), 1u);
    // A direct call sweeps the folder again, although the first write has already done so once.
    RemoveStaleTemporaryFiles(dir);
    EXPECT_EQ(names().count(name(deadC)), 0u);
    close(release);
    // Waits until no child is left, so that the number of the running copy is free before the last
    // sweep looks for it.
    while (waitpid(-1, nullptr, 0) > 0) {
    }
    RemoveStaleTemporaryFiles(dir);
    EXPECT_EQ(names().count(name(running)), 0u);
}

TEST_F(Files, WriteIntoReadOnlyDirectoryFails) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
    ASSERT_EQ(mkdir(Path("ro").c_str(), 0755), 0);
    Put(Path("ro/f"), "old");
    ASSERT_EQ(chmod(Path("ro").c_str(), 0555), 0);
    // The file itself may be written, but an atomic write puts a new file into the folder and
    // renames it, so the folder's permission decides.
    EXPECT_EQ(ErrorCodeOf([&] { WriteFileAtomic(Path("ro/f"), "new"); }), 5);
    EXPECT_EQ(Get(Path("ro/f")), "old");
}

class ProgramDirs : public TempDirTest {
protected:
    void TearDown() override {
        // The override belongs to the process and would outlast the test, so it is taken back
        // before the temporary folder it may point to is removed.
        SetProgramDirForTesting("");
        TempDirTest::TearDown();
    }
};

TEST_F(ProgramDirs, ProgramDirIsTheExecutablesDirectory) {
    // On Linux this link leads to the running program, which gives the expected folder without
    // using the function under test.
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(ProgramDir(), ExtractFilePath(exe));
    SetProgramDirForTesting(Path("prog"));
    EXPECT_EQ(ProgramDir(), Path("prog/"));
    SetProgramDirForTesting("");
    EXPECT_EQ(ProgramDir(), ExtractFilePath(exe));
}

TEST_F(ProgramDirs, UserDirectoriesFollowXdgThenHome) {
    ScopedEnv home("HOME", "/home/tester");
    {
        ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
        // A slash at the end of the variable must not lead to a double one in the result.
        ScopedEnv state("XDG_STATE_HOME", "/st/");
        EXPECT_EQ(UserConfigDir(), "/cfg/kardeno/");
        EXPECT_EQ(UserStateDir(), "/st/kardeno/");
    }
    {
        // Without the variable the path is built from HOME, which the outer object has set.
        ScopedEnv config("XDG_CONFIG_HOME", nullptr);
        ScopedEnv state("XDG_STATE_HOME", "relative/dir"); // not absolute: ignored
        EXPECT_EQ(UserConfigDir(), "/home/tester/.config/kardeno/");
        EXPECT_EQ(UserStateDir(), "/home/tester/.local/state/kardeno/");
    }
}

TEST_F(ProgramDirs, IniBesideTheProgramOnlyWhenWritable) {
    ScopedEnv config("XDG_CONFIG_HOME", Path("cfg").c_str());
    ASSERT_EQ(mkdir(Path("prog").c_str(), 0755), 0);
    SetProgramDirForTesting(Path("prog"));

    // The name is returned although neither the file nor its folder exists yet.
    EXPECT_EQ(ProgramIniFileName(), Path("cfg/kardeno/Velmor.ini"));
    EXPECT_EQ(UserDataDir(), Path("cfg/kardeno/"));

    // An ini file beside the program moves the data folder along with it, so settings and data
    // stay together.
    Put(Path("prog/Velmor.ini"), "");
    EXPECT_EQ(ProgramIniFileName(), Path("prog/Velmor.ini"));
    EXPECT_EQ(UserDataDir(), Path("prog/"));

    if (geteuid() == 0) return; // root passes every write-permission check
    ASSERT_EQ(chmod(Path("prog/Velmor.ini").c_str(), 0444), 0);
    EXPECT_EQ(ProgramIniFileName(), Path("cfg/kardeno/Velmor.ini"));
    ASSERT_EQ(chmod(Path("prog/Velmor.ini").c_str(), 0644), 0);
    // The file is writable again but its folder is not. WriteFileAtomic could not replace the file
    // there, so the user's configuration folder is chosen.
    ASSERT_EQ(chmod(Path("prog").c_str(), 0555), 0);
    EXPECT_EQ(ProgramIniFileName(), Path("cfg/kardeno/Velmor.ini"));
}

// The documents folder as xdg-user-dir gives it, never a folder that is not
// there: the variable, the configuration's user-dirs.dirs, ~/Documents, the
// home folder.
TEST_F(ProgramDirs, DocumentsFolderFromTheUsersDirectoriesElseHome) {
    ASSERT_EQ(mkdir(Path("home").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Path("home/Dokumente").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Path("cfg").c_str(), 0755), 0);
    ScopedEnv home("HOME", Path("home").c_str());
    ScopedEnv config("XDG_CONFIG_HOME", Path("cfg").c_str());
    // Removed so that the settings of whoever runs the tests cannot answer in place of the files
    // made here.
    ScopedEnv docs("XDG_DOCUMENTS_DIR", nullptr);
    EXPECT_EQ(UserDocumentsDir(), Path("home/")); // no user-dirs.dirs
    Put(Path("cfg/user-dirs.dirs"), "# written by xdg-user-dirs-update\n"
                                    "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                    "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    // The entry is picked out among the others, and $HOME is replaced by the value set above.
    EXPECT_EQ(UserDocumentsDir(), Path("home/Dokumente/"));
    Put(Path("cfg/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"); // not there
    EXPECT_EQ(UserDocumentsDir(), Path("home/"));
    {
        // The configuration file names a missing folder at this point, so the answer can come only
        // from the variable.
        ScopedEnv set("XDG_DOCUMENTS_DIR", Path("home/Dokumente").c_str());
        EXPECT_EQ(UserDocumentsDir(), Path("home/Dokumente/"));
    }
    // ~/Documents made while the program runs is found without a
    // user-dirs.dirs, and then also where the file names a missing folder.
    ASSERT_EQ(mkdir(Path("home/Documents").c_str(), 0755), 0);
    // The same configuration file led to the home folder before; the folders are looked up again
    // on each call.
    EXPECT_EQ(UserDocumentsDir(), Path("home/Documents/"));
    Put(Path("cfg/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    // "Docs" does not exist, so this answer comes from the fallback to ~/Documents.
    EXPECT_EQ(UserDocumentsDir(), Path("home/Documents/"));
    ASSERT_EQ(unlink(Path("cfg/user-dirs.dirs").c_str()), 0);
    EXPECT_EQ(UserDocumentsDir(), Path("home/Documents/"));
}

TEST(UserDirsFile, DocumentsEntry) {
    struct Case {
        const char* Text;
        const char* Dir;
    };
    // The value must be in double quotes and start with $HOME or a slash, and a backslash makes
    // the next character plain. A later valid entry replaces an earlier one, but an invalid one
    // does not: "/a" followed by an unquoted value stays "/a". An empty result means that no
    // usable entry was found.
    const Case cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", "/home/u/Documents"},
        {"XDG_DOCUMENTS_DIR=\"$HOME\"", "/home/u"},
        {"  XDG_DOCUMENTS_DIR=\"/data/docs\"\r\n", "/data/docs"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/My\\ \\\"Files\\\"\"", "/home/u/My \"Files\""},
        {"XDG_DOCUMENTS_DIR=\"/a\"\nXDG_DOCUMENTS_DIR=\"/b\"\n", "/b"}, // the last counts
        {"XDG_DOCUMENTS_DIR=\"/a\"\nXDG_DOCUMENTS_DIR=relative\n", "/a"},
        {"#XDG_DOCUMENTS_DIR=\"/commented\"\n", ""},
        {"XDG_DOCUMENTS_DIR=\"Documents\"", ""},   // neither $HOME nor absolute
        {"XDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"", ""}, // another variable
        {"XDG_DOCUMENTS_DIR=\"/a\"b\"", ""},       // a quote inside
        {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentsDirFromUserDirs(c.Text, "/home/u"), c.Dir) << c.Text;
    // With no home folder to put in, $HOME/D would become "/D", a path nobody asked for, so the
    // result is empty.
    EXPECT_EQ(DocumentsDirFromUserDirs("XDG_DOCUMENTS_DIR=\"$HOME/D\"", ""), "");
}

TEST(Text8Bit, Windows1252Conversion) {
    // 0xB5 and 0xE9 have the same numbers in Unicode, while 0x80 and 0x9F stand for characters
    // elsewhere, U+20AC and U+0178, and need a table.
    EXPECT_EQ(Cp1252ToUtf8("\x80\xB5\xE9\x9F"), "€µéŸ");
    EXPECT_EQ(Cp1252ToUtf8("\x81\x8D"), "\xC2\x81\xC2\x8D"); // unassigned bytes: C1 controls
    std::string out = "unchanged";
    EXPECT_TRUE(Utf8ToCp1252("€µ a", out));
    EXPECT_EQ(out, "\x80\xB5 a");
    // Filled again so that the last check can show that none of the failed conversions below wrote
    // to it.
    out = "unchanged";
    EXPECT_FALSE(Utf8ToCp1252("µΩ", out));           // Ω has no byte
    // Byte 0x80 is the euro sign, so writing U+0080 as that byte would change the character when
    // it is read back.
    EXPECT_FALSE(Utf8ToCp1252("\xC2\x80", out));     // U+0080 has none either
    EXPECT_FALSE(Utf8ToCp1252("a\xB5", out));        // not UTF-8
    EXPECT_FALSE(Utf8ToCp1252("\xC0\xAF", out));     // overlong
    EXPECT_FALSE(Utf8ToCp1252("\xED\xA0\x80", out)); // surrogate
    EXPECT_EQ(out, "unchanged");

    std::string all;
    // Covers each byte value, including zero and the unassigned ones. Those survive the way back
    // just because they are read as C1 controls and not as a replacement character.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    ASSERT_TRUE(Utf8ToCp1252(Cp1252ToUtf8(all), out));
    EXPECT_EQ(out, all);
}

TEST(Text8Bit, LenientUtf8) {
    EXPECT_EQ(ToUtf8Lenient("Grüße €"), "Grüße €");
    // The literal is split because "e" is a hexadecimal digit and would otherwise be read as part
    // of the escape before it.
    EXPECT_EQ(ToUtf8Lenient("Gr\xFC\xDF"
                            "e"),
              "Grüße");
    // The bytes look like a UTF-8 sequence but are overlong, so they are read as Windows-1252:
    // 0xC0 gives À and 0xAF gives ¯.
    EXPECT_EQ(ToUtf8Lenient("\xC0\xAF"), "À¯");
    // Read byte by byte, 0xF4 gives ô, 0x90 is unassigned and becomes U+0090, and each 0x80 gives
    // a euro sign.
    EXPECT_EQ(ToUtf8Lenient("\xF4\x90\x80\x80"), "ô\xC2\x90€€"); // beyond U+10FFFF
    // 0xE2 gives â, and 0x82 gives the low quotation mark U+201A, which is E2 80 9A in UTF-8.
    EXPECT_EQ(ToUtf8Lenient("\xE2\x82"), "â\xE2\x80\x9A");       // cut short
}
