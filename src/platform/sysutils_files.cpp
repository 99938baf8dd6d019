// Files, paths, the program's directories and 8-bit text conversion.
#include "platform/sysutils.h"

#include "platform/filelisting.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kardeno {

// ------------------------------------------------------------------ errors

int InOutErrorCodeFromErrno(int err) {
    // An errno that no case names, such as EIO, takes the default branch and gives 100, so the
    // result is nonzero for every input, 0 included.
    switch (err) {
    case ENOENT:
        return 2; // file not found
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return 3; // path not found
    case EACCES:
    case EPERM:
    case EROFS:
        return 5; // access denied
    case EISDIR:
        return 267; // the name is a folder
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
    case EDEADLK:
        return 32; // sharing violation (busy or locked)
    case EBADF:
        return 103; // file not open
    case EMFILE:
    case ENFILE:
        return 4; // too many open files
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return 101; // disk write error
    default:
        return 100; // disk read error, the catch-all
    }
}

// Must be handed errno as the failing call left it. The parameter is a copy, so the stat done
// below by DirectoryExists cannot disturb the value that selects the message text.
void RaiseInOutError(int err, const std::string& fileName) {
    int code = InOutErrorCodeFromErrno(err);
    // A missing directory on the way is "path not found", as the framework reports it.
    if (err == ENOENT) {
        // For "/no/such/a.ini" the folder part is "/no/such/"; if that is missing, code 2 becomes
        // 3. A bare "a.ini" has an empty folder part and keeps 2. Only the code changes: the text
        // still comes from ENOENT.
        std::string dir = ExtractFilePath(fileName);
        if (!dir.empty() && !DirectoryExists(dir)) code = 3;
    }
    // The lookup gives a null pointer for a number it does not know, and appending null to a
    // string is undefined, hence the substitute text below.
    const char* text = strerrordesc_np(err);
    throw EInOutError("I/O error " + std::to_string(code) + " (" + (text ? text : "unknown error") +
                          "): " + fileName,
                      code);
}

// ----------------------------------------------------------- names and paths

bool FileExists(const std::string& fileName) {
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts, while a dangling link, a
    // folder, a device or a pipe does not.
    return !fileName.empty() && stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& dir) {
    struct stat st;
    return !dir.empty() && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameFileName(const std::string& a, const std::string& b) {
    // Equal spellings are the same name even when nothing exists there, and two empty names are
    // equal too. Different spellings match only when both can be reached.
    if (a == b) return true;
    struct stat sa, sb;
    // Device and inode together identify a file, so hard links, symbolic links and detours such as
    // "a/../b" compare equal to the plain name. The inode alone would not do, since each file
    // system numbers its own.
    return !a.empty() && !b.empty() && stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool DeleteFile(const std::string& fileName) {
    struct stat st;
    // lstat looks at the link itself, so a symbolic link is removed rather than its target, and a
    // link that points to a folder can be deleted although a real folder is refused.
    if (fileName.empty() || lstat(fileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return unlink(fileName.c_str()) == 0;
}

// True means that the whole path exists as a directory on return, whoever made it. A failure
// halfway leaves the components already made in place. The umask still applies to mode.
bool ForceDirectories(const std::string& dir, unsigned mode) {
    if (dir.empty()) return false;
    if (DirectoryExists(dir)) return true;
    // Create each missing component from the top down.
    for (size_t pos = dir.find('/', 1);; pos = dir.find('/', pos + 1)) {
        std::string part = dir.substr(0, pos);
        // A part that ends in "/" comes from a doubled or trailing slash and names a component
        // already handled. EEXIST is accepted because the upper components usually exist and
        // another process may create one at the same moment.
        if (!part.empty() && part.back() != '/' && mkdir(part.c_str(), mode) != 0 &&
            errno != EEXIST)
            return false;
        if (pos == std::string::npos) break;
    }
    // EEXIST is also what mkdir says when a plain file has the name, so the final check decides.
    return DirectoryExists(dir);
}

std::string ExtractFilePath(const std::string& fileName) {
    size_t slash = fileName.rfind('/');
    // The slash stays on the result, so path + name gives the input back: "/etc/a.ini" splits into
    // "/etc/" and "a.ini". Without a slash the path is empty, which callers here read as the
    // current directory.
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& fileName) {
    size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// Position of the "." that starts the extension of the last component, or npos.
static size_t ExtensionDot(const std::string& fileName) {
    size_t dot = fileName.rfind('.');
    size_t slash = fileName.rfind('/');
    // A dot before the last slash belongs to a folder: "conf.d/readme" has no extension. A leading
    // dot does count, so the extension of ".profile" is the whole name.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string::npos;
    return dot;
}

std::string ExtractFileExt(const std::string& fileName) {
    size_t dot = ExtensionDot(fileName);
    return dot == std::string::npos ? std::string() : fileName.substr(dot);
}

std::string ChangeFileExt(const std::string& fileName, const std::string& ext) {
    size_t dot = ExtensionDot(fileName);
    // ext must bring its own dot. With ".bak", "a.ini" becomes "a.bak" and "readme" becomes
    // "readme.bak"; an empty ext strips the extension.
    return (dot == std::string::npos ? fileName : fileName.substr(0, dot)) + ext;
}

// An empty directory stays empty: "" + name is a name in the current directory,
// never one in the root.
std::string IncludeTrailingPathDelimiter(const std::string& dir) {
    if (dir.empty() || dir.back() == '/') return dir;
    return dir + '/';
}

std::string ExpandFileName(const std::string& fileName) {
    if (fileName.empty()) return std::string();
    std::string path = fileName;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        // Without a current directory there is nothing to prepend, so the caller gets its relative
        // name back unchanged.
        if (!getcwd(cwd, sizeof cwd)) return fileName;
        path = IncludeTrailingPathDelimiter(cwd) + path;
    }
    // Collapse "//", "." and ".." without touching the file system.
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        std::string part = path.substr(pos, next - pos);
        if (part == "..") {
            // ".." at the root stays at the root: "/a/../../b" gives "/b". As the step is purely
            // textual, the result can differ from what the kernel would reach when the component
            // before ".." is a symbolic link.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = next + 1;
    }
    std::string result;
    for (const auto& p : parts)
        result += '/' + p;
    // A path that collapses to nothing is the root. Otherwise a trailing slash in the input
    // survives, so "/a/b/../" gives "/a/" and still reads as a folder.
    if (result.empty() || path.back() == '/') result += '/';
    return result;
}

std::string FindFileNoCase(const std::string& dir, const std::string& name) {
    // name must be a single component. A slash would let the exact lookup below succeed in another
    // folder, which the scan of this one could never match.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return std::string();
    std::string prefix = IncludeTrailingPathDelimiter(dir);
    struct stat st;
    // The exact spelling wins over every other and spares reading the directory. lstat lets a
    // dangling link count as present, just as the scan below would find it.
    if (lstat((prefix + name).c_str(), &st) == 0) return prefix + name;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::string();
    CountDirectoryListing();
    std::string best;
    while (dirent* e = readdir(d)) {
        std::string entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        // Among several spellings the smallest wins, so the answer does not
        // depend on the directory's order.
        if (SameText(entry, name) && (best.empty() || entry < best)) best = entry;
    }
    closedir(d);
    // The result carries the spelling found on disk, not the one asked for; empty means no match
    // or an unreadable folder.
    return best.empty() ? std::string() : prefix + best;
}

int64_t DiskFree(const std::string& path) {
    struct statvfs vfs;
    // -1 marks a failed query and keeps it apart from 0, a full disk.
    if (path.empty() || statvfs(path.c_str(), &vfs) != 0) return -1;
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 1000 blocks of
    // 4096 bytes give 4096000. Both factors are widened first so that the product is computed in
    // 64 bits.
    return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

// ---------------------------------------------------------- whole-file I/O

std::string ReadFileBytes(const std::string& fileName) {
    if (fileName.empty()) RaiseInOutError(ENOENT, fileName);
    int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) RaiseInOutError(errno, fileName);
    std::string data;
    struct stat st;
    // The size is only a hint that saves reallocations. Files under /proc report 0 and a file may
    // grow meanwhile, so the loop below reads until read returns 0.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        data.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // close may overwrite errno, so the reason is saved before the descriptor is released.
            int err = errno;
            close(fd);
            RaiseInOutError(err, fileName);
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return data;
}

// Hands the file to take in order, in pieces of up to 1 MiB, so a large file never has to fit in
// memory. Each view points into the one reused buffer and is valid only during its call. An empty
// file produces no call.
void ReadFileInPieces(const std::string& fileName,
                      const std::function<void(std::string_view piece)>& take) {
    if (fileName.empty()) RaiseInOutError(ENOENT, fileName);
    int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) RaiseInOutError(errno, fileName);
    std::unique_ptr<char[]> buf(new char[1 << 20]);
    try {
        for (;;) {
            ssize_t n = read(fd, buf.get(), 1 << 20);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) RaiseInOutError(errno, fileName);
            if (n == 0) break;
            take(std::string_view(buf.get(), static_cast<size_t>(n)));
        }
    } catch (...) {
        close(fd);
        throw;
    }
    close(fd);
}

// write may accept fewer bytes than offered, so the rest is offered again until nothing remains.
// On false, errno still holds the reason and the caller must read it before any other call.
static bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The name lies in the target's own folder, because rename cannot cross file systems. For
// "/d/a.ini", process 1234 and n = 7 it is "/d/.a.ini.1234.7.tmp". TemporaryFileOf takes this form
// apart again, so the two must change together.
std::string TemporaryNameFor(const std::string& target, unsigned n) {
    const std::string dir = ExtractFilePath(target);
    return dir + "." + ExtractFileName(target) + "." + std::to_string(getpid()) + "." +
           std::to_string(n) + ".tmp";
}

namespace {

bool AllDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The target's name and the writer's process id (0 for a file of an earlier
// version, which named no process) of a temporary file's name; nothing for
// any other name.
std::optional<std::pair<std::string, pid_t>> TemporaryFileOf(std::string_view name) {
    if (name.size() < 2 || name[0] != '.') return std::nullopt;
    name.remove_prefix(1);
    constexpr std::string_view kOld = ".kardeno-tmp", kTmp = ".tmp";
    if (name.size() > kOld.size() && name.substr(name.size() - kOld.size()) == kOld)
        return std::pair{std::string(name.substr(0, name.size() - kOld.size())), pid_t{0}};
    if (name.size() <= kTmp.size() || name.substr(name.size() - kTmp.size()) != kTmp)
        return std::nullopt;
    // The fields are peeled off from the right because the target's name may hold dots itself:
    // "a.ini.1234.7.tmp" loses ".tmp", then ".7", then ".1234", which leaves "a.ini" and process
    // 1234.
    name.remove_suffix(kTmp.size());
    const size_t dotN = name.rfind('.');
    if (dotN == std::string_view::npos || !AllDigits(name.substr(dotN + 1))) return std::nullopt;
    name = name.substr(0, dotN);
    const size_t dotPid = name.rfind('.');
    // The length counts the dot, so at most nine digits pass. That keeps stol and the cast to
    // pid_t from overflowing. dotPid == 0 would mean an empty target name.
    if (dotPid == std::string_view::npos || dotPid == 0 || !AllDigits(name.substr(dotPid + 1)) ||
        name.size() - dotPid > 10)
        return std::nullopt;
    return std::pair{std::string(name.substr(0, dotPid)),
                     static_cast<pid_t>(std::stol(std::string(name.substr(dotPid + 1))))};
}

// Returns an empty string when the process has ended or /proc cannot be read; WriterGone treats
// that as unknown.
std::string ProcessName(pid_t pid) {
    std::string name;
    if (FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/comm").c_str(), "r")) {
        char buf[64];
        if (std::fgets(buf, sizeof buf, f)) name = buf;
        std::fclose(f);
    }
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    return name;
}

// The writer of a temporary file is gone: no process has its number, or the
// one that has it is another program.
bool WriterGone(pid_t pid) {
    // Besides marking a file without a process, 0 must not reach kill, where it means the caller's
    // whole process group.
    if (pid == 0) return true;
    // Signal 0 delivers nothing and only tests for existence. Only ESRCH proves that the process
    // is gone; EPERM means it exists under another user.
    if (kill(pid, 0) != 0 && errno == ESRCH) return true;
    static const std::string self = ProcessName(getpid());
    const std::string other = ProcessName(pid);
    // An unreadable name counts as still running, so in doubt the file stays. A live process of
    // the same name keeps its file too, since it may be in the middle of a write.
    return !other.empty() && other != self;
}

} // namespace

// The result says only whether the folder could be listed; a file that could not be removed does
// not change it.
bool RemoveStaleTemporaryFiles(const std::string& dir) {
    const std::string folder = dir.empty() ? std::string(".") : dir;
    DIR* d = opendir(folder.c_str());
    if (!d) return false;
    CountDirectoryListing();
    const pid_t self = getpid();
    // Names are collected first and removed after closedir, since changing a directory while
    // readdir walks it leaves open which entries are still returned.
    std::vector<std::string> stale;
    while (dirent* e = readdir(d)) {
        const auto found = TemporaryFileOf(e->d_name);
        // This process's own files are skipped, because another thread may be writing one right
        // now.
        if (!found || found->second == self) continue;
        if (WriterGone(found->second)) stale.emplace_back(e->d_name);
    }
    closedir(d);
    for (const std::string& name : stale) {
        const std::string path = IncludeTrailingPathDelimiter(folder) + name;
        struct stat st;
        // Only files: a directory of such a name is nobody's temporary file.
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
    }
    return true;
}

// Keeps WriteFileAtomic from listing the folder on every save. Folders are remembered by their
// text, so two spellings of one folder are swept separately.
void RemoveStaleTemporaryFilesOnce(const std::string& dir) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    const std::string folder = IncludeTrailingPathDelimiter(dir.empty() ? std::string(".") : dir);
    {
        std::lock_guard lock(mutex);
        if (swept.count(folder)) return;
    }
    // The sweep runs without the lock so that a slow folder does not hold up the others. Two
    // threads may then sweep the same folder at once, where the second unlink simply fails. A
    // folder that could not be opened is not recorded and is tried again next time.
    if (!RemoveStaleTemporaryFiles(folder)) return;
    std::lock_guard lock(mutex);
    swept.insert(folder);
}

namespace {
// The folder's name without its trailing "/" ("/" itself stays).
std::string WithoutTrailingSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}
} // namespace

// Predicts whether WriteFileAtomic could write the name, without touching anything: 0 or the errno
// to expect. The mode of an existing file is not consulted, because replacing it by rename needs
// rights on the folder, not on the file.
int FileWriteErrno(const std::string& fileName) {
    if (fileName.empty()) return ENOENT;
    struct stat st;
    if (fileName.back() == '/' || (stat(fileName.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
        return EISDIR;
    std::string dir = WithoutTrailingSlash(ExtractFilePath(fileName));
    if (dir.empty()) dir = ".";
    // Climbs to the nearest folder that exists: for "/x/new/a.ini" with only "/x" present, "/x" is
    // judged. So 0 can also mean that the folders still have to be created first.
    while (stat(dir.c_str(), &st) != 0) {
        if (errno != ENOENT) return errno;
        const std::string up = WithoutTrailingSlash(ExtractFilePath(dir));
        if (up.empty() || up == dir) return ENOENT;
        dir = up;
    }
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    // Creating an entry needs both write and search permission on the folder.
    return access(dir.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

// Writes a temporary file beside the target, syncs it and renames it over the target, so a reader
// sees either the old content or the new. On failure the temporary file is removed, the target is
// left as it was and EInOutError is thrown.
void WriteFileAtomic(const std::string& fileName, std::string_view bytes) {
    if (fileName.empty()) RaiseInOutError(ENOENT, fileName);
    if (fileName.back() == '/') RaiseInOutError(EISDIR, fileName);
    // A symbolic link stays a link: the file it points to is replaced.
    std::string target = fileName;
    struct stat st;
    bool exists = false;
    if (lstat(fileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = realpath(fileName.c_str(), nullptr);
        if (real) {
            target = real;
            free(real);
        }
    }
    if (stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) RaiseInOutError(EISDIR, fileName);
        // From here st describes the existing target, and its mode is copied to the temporary file
        // below.
        exists = true;
    }

    std::string dir = ExtractFilePath(target);
    RemoveStaleTemporaryFilesOnce(dir);
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = TemporaryNameFor(target, counter++);
        // O_EXCL makes open fail if the name is taken, so no existing file is overwritten. EEXIST
        // moves on to the next counter value; any other error would repeat and ends the loop.
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) RaiseInOutError(errno, fileName);

    int err = 0;
    // The new file takes over the permissions of the one it replaces; otherwise each save would
    // reset them to 0666 less the umask.
    if (exists && fchmod(fd, st.st_mode & 07777) != 0) err = errno;
    if (!err && !WriteAll(fd, bytes)) err = errno;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (!err && fsync(fd) != 0) err = errno;
    // close runs whatever happened before, but its own error counts only if there was no earlier
    // one.
    if (close(fd) != 0 && !err) err = errno;
    if (!err && rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err) {
        unlink(temp.c_str());
        RaiseInOutError(err, fileName);
    }
    // Make the rename itself durable; the new content is in place already, so
    // a failure here is not reported.
    int dfd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
}

// --------------------------------------------------- the program's directories

namespace {
// Guards g_programDirOverride. It is not recursive, so ProgramDir and whatever calls it must not
// run while it is held.
std::mutex g_dirMutex;
std::string g_programDirOverride;

std::string HomeDir() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[4096];
    // getpwuid_r returns 0 also when the user has no entry; only found tells the two apart. pw_dir
    // points into buf and is copied into the returned string before buf goes away.
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return std::string();
}

// $variable/kardeno/ when it holds an absolute path, else ~/fallback/kardeno/.
std::string XdgDir(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return IncludeTrailingPathDelimiter(value) + "kardeno/";
    std::string home = HomeDir();
    // Without any home the program's own directory serves, with no "kardeno/" below it.
    if (home.empty()) return ProgramDir();
    return IncludeTrailingPathDelimiter(home) + fallback + "/kardeno/";
}
} // namespace

std::string ProgramDir() {
    {
        std::lock_guard lock(g_dirMutex);
        if (!g_programDirOverride.empty()) return g_programDirOverride;
    }
    // Computed once, on the first call without an override, so the fallbacks that depend on the
    // current directory keep the value of that moment. The override is checked on each call and
    // can be set or cleared later.
    static const std::string dir = [] {
        char buf[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        // readlink does not terminate the text, so the string is built from the returned length.
        if (n > 0) return ExtractFilePath(std::string(buf, static_cast<size_t>(n)));
        std::string arg0 = ParamStr(0);
        if (arg0.find('/') != std::string::npos) return ExtractFilePath(ExpandFileName(arg0));
        return IncludeTrailingPathDelimiter(ExpandFileName("."));
    }();
    return dir;
}

void SetProgramDirForTesting(const std::string& dir) {
    std::lock_guard lock(g_dirMutex);
    g_programDirOverride = dir.empty() ? std::string() : IncludeTrailingPathDelimiter(dir);
}

std::string UserConfigDir() {
    return XdgDir("XDG_CONFIG_HOME", ".config");
}

std::string UserStateDir() {
    return XdgDir("XDG_STATE_HOME", ".local/state");
}

std::string ProgramIniFileName() {
    return ProgramIniFileNameIn(ProgramDir());
}

std::string ProgramIniFileNameIn(const std::string& programDir) {
    const std::string dir = IncludeTrailingPathDelimiter(programDir);
    std::string beside = dir + "Velmor.ini";
    // The folder must be writable as well as the file, because WriteFileAtomic creates its
    // temporary file there and renames it.
    if (FileExists(beside) && access(beside.c_str(), W_OK) == 0 && access(dir.c_str(), W_OK) == 0)
        return beside;
    return UserConfigDir() + "Velmor.ini";
}

std::string UserDataDir() {
    return ExtractFilePath(ProgramIniFileName());
}

// Scans the text line by line and returns the last acceptable value, as a later shell assignment
// replaces an earlier one. Lines that do not fit are passed over; empty means none did.
std::string DocumentsDirFromUserDirs(std::string_view text, const std::string& home) {
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
    std::string found;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.remove_suffix(1);
        if (line.substr(0, kKey.size()) != kKey) continue;
        line.remove_prefix(kKey.size());
        if (line.size() < 2 || line.front() != '"' || line.back() != '"') continue;
        line = line.substr(1, line.size() - 2);
        // The shell's escapes inside double quotes.
        std::string value;
        bool valid = true;
        for (size_t i = 0; i < line.size(); ++i) {
            char c = line[i];
            if (c == '\\' && i + 1 < line.size()) {
                // The backslash is dropped and the character after it kept, so an escaped quote
                // becomes part of the value instead of making it invalid.
                c = line[++i];
            } else if (c == '"' || c == '`') {
                valid = false; // a quote would have ended the value
                break;
            }
            value += c;
        }
        if (!valid) continue;
        constexpr std::string_view kHome = "$HOME";
        // "$HOME" must be a whole component: with home "/h", "$HOME/Docs" gives "/h/Docs", while
        // "$HOMEX/Docs" falls to the next branch and is passed over as not absolute.
        if (value.compare(0, kHome.size(), kHome) == 0 &&
            (value.size() == kHome.size() || value[kHome.size()] == '/')) {
            if (home.empty()) continue;
            value = home + value.substr(kHome.size());
        } else if (value.empty() || value.front() != '/') {
            continue;
        }
        // As a C string the path would end at the zero byte and name a different folder.
        if (value.find('\0') != std::string::npos) continue;
        found = value;
    }
    return found;
}

// Tries the environment, the user-dirs file, "Documents" in the home folder and the home folder
// itself, and takes the first that is an existing absolute directory. UserDataDir is the last
// resort and is not checked for existence.
std::string UserDocumentsDir() {
    const std::string home = HomeDir();
    auto usable = [](const std::string& dir) {
        return !dir.empty() && dir.front() == '/' && DirectoryExists(dir);
    };
    if (const char* env = std::getenv("XDG_DOCUMENTS_DIR"); env && usable(env))
        return IncludeTrailingPathDelimiter(env);
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string file;
    if (config && config[0] == '/')
        file = IncludeTrailingPathDelimiter(config) + "user-dirs.dirs";
    else if (!home.empty())
        file = IncludeTrailingPathDelimiter(home) + ".config/user-dirs.dirs";
    if (!file.empty() && FileExists(file)) {
        try {
            const std::string dir = DocumentsDirFromUserDirs(ReadFileBytes(file), home);
            if (usable(dir)) return IncludeTrailingPathDelimiter(dir);
        } catch (const std::exception&) {
            // Unreadable: the folders below.
        }
    }
    if (!home.empty() && usable(IncludeTrailingPathDelimiter(home) + "Documents"))
        return IncludeTrailingPathDelimiter(home) + "Documents/";
    if (usable(home)) return IncludeTrailingPathDelimiter(home);
    return UserDataDir();
}

// ------------------------------------------------------------ 8-bit text

namespace {
// Windows-1252 0x80..0x9F; the five bytes without a character map to the C1
// control of the same number, so every byte converts and converts back.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Covers code points up to U+FFFF, which is enough for its callers: the table's largest value is
// U+2122. U+20AC becomes the three bytes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 character at s[pos], advancing pos; false for anything
// that is not strict UTF-8 (overlong forms, surrogates, beyond U+10FFFF).
bool NextUtf8(std::string_view s, size_t& pos, char32_t& c) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b = byte(pos);
    int len;
    char32_t min;
    if (b < 0x80) {
        c = b;
        ++pos;
        return true;
    } else if ((b & 0xE0) == 0xC0) {
        len = 2, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4, c = b & 0x07, min = 0x10000;
    } else {
        return false;
    }
    if (pos + len > s.size()) return false;
    for (int i = 1; i < len; ++i) {
        unsigned char t = byte(pos + i);
        if ((t & 0xC0) != 0x80) return false;
        c = (c << 6) | (t & 0x3F);
    }
    // min is the smallest value that needs this length, so C0 AF, which decodes to 2F in two
    // bytes, is refused as below 0x80.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    pos += len;
    return true;
}

} // namespace

std::string Cp1252ToUtf8(std::string_view s) {
    std::string out;
    // Room for half as many bytes again is a guess that saves reallocations; a byte can grow to
    // three.
    out.reserve(s.size() + s.size() / 2);
    for (char ch : s) {
        unsigned char b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            out += ch;
        else if (b < 0xA0)
            AppendUtf8(out, kCp1252High[b - 0x80]);
        else
            AppendUtf8(out, b);
    }
    return out;
}

// All or nothing: out is assigned only once every character has converted, so after false it still
// holds what it had.
bool Utf8ToCp1252(std::string_view s, std::string& out) {
    std::string result;
    result.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size()) {
        char32_t c;
        if (!NextUtf8(s, pos, c)) return false;
        // U+0080 to U+009F must go through the table, because those bytes mostly stand for other
        // characters. U+0081 is found there, but U+0080 is not, since byte 0x80 is U+20AC, and the
        // conversion fails.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            result += static_cast<char>(c);
            continue;
        }
        const char32_t* hit = std::find(std::begin(kCp1252High), std::end(kCp1252High), c);
        if (hit == std::end(kCp1252High)) return false;
        // The position in the table gives the byte: U+2122 sits at index 25, hence 0x99.
        result += static_cast<char>(0x80 + (hit - kCp1252High));
    }
    out = std::move(result);
    return true;
}

std::string ToUtf8Lenient(std::string_view s) {
    // The text is judged as a whole, so one invalid byte makes all of it read as Windows-1252,
    // including sequences that were valid UTF-8 by themselves.
    return IsValidUtf8(s) ? std::string(s) : Cp1252ToUtf8(s);
}

} // namespace kardeno
