/*
 * Appends crash records to one log file by two separate paths. WriteCrashLogEntry runs in ordinary
 * code: it builds its line with std::string, takes g_lock and opens the file through OpenLog.
 * FatalHandler runs inside a signal, so it takes no lock and builds no strings; it works from the
 * char arrays that SetFatalPathLocked filled beforehand. SetCrashLogPath refreshes those arrays
 * along with g_path, and InstallFatalSignalHandlers fills them before it registers the handler.
 */
#include "platform/crashlog.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace kardeno {

namespace {

std::mutex g_lock;
std::string g_path; // "" = the default

// The state directory, worked out here so that the log needs nothing else:
// $XDG_STATE_HOME/kardeno/, else ~/.local/state/kardeno/.
std::string DefaultPath() {
    // A relative XDG_STATE_HOME is ignored, as the XDG rules ask. Without HOME the user's passwd
    // entry gives the directory, and /tmp is the last resort.
    const char* xdg = getenv("XDG_STATE_HOME");
    std::string dir;
    if (xdg && xdg[0] == '/') {
        dir = xdg;
    } else {
        const char* home = getenv("HOME");
        if (!home || !*home) {
            passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : "/tmp";
        }
        dir = std::string(home) + "/.local/state";
    }
    if (dir.back() != '/') dir += '/';
    return dir + "kardeno/crash.log";
}

// The caller holds g_lock, since SetCrashLogPath may replace g_path from another thread.
std::string PathLocked() {
    return g_path.empty() ? DefaultPath() : g_path;
}

// Creates the directories leading to file with mode 0700.
void MakeParents(const std::string& file) {
    // The search starts at 1 to pass over the root slash: for /a/b/crash.log it makes /a, then
    // /a/b, and never the file's own name.
    for (size_t p = file.find('/', 1); p != std::string::npos; p = file.find('/', p + 1)) {
        std::string dir = file.substr(0, p);
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return;
    }
}

// Opens the log for appending, rotating it first when it is above the limit.
int OpenLog(const std::string& path) {
    MakeParents(path);
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && st.st_size > CrashLogRotateSize)
        rename(path.c_str(), (path + ".1").c_str());
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    // The mode given to open counts only for a new file, so an existing log is set back to 0600
    // here.
    if (fd >= 0) fchmod(fd, 0600);
    return fd;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // write may take only part of the data; the loop goes on from the first byte not yet
        // written.
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void AppendDigits(std::string& out, long value, int width) {
    char buf[24];
    int n = 0;
    // Digits are gathered from the last to the first and then written in reverse, after zeros up
    // to width: 7 with width 3 gives 007. A negative value counts as 0.
    unsigned long v = value < 0 ? 0 : static_cast<unsigned long>(value);
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    for (int i = n; i < width; ++i)
        out += '0';
    while (n > 0)
        out += buf[--n];
}

std::string Flatten(std::string_view s) {
    std::string r(s);
    // The cast keeps UTF-8 bytes from 0x80 up out of the test; as signed chars they would count as
    // below the blank and be lost.
    for (char& c : r)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7F) c = ' ';
    return r;
}

// ------------------------------------------------------------ fatal signals

const int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// The log's path for the handler, which opens the file only when a signal
// comes: a run that ends well leaves no file behind. Written under g_lock
// while the handler is installed; a path that does not fit leaves it empty.
char g_fatalPath[4096];
// Two bytes longer than g_fatalPath: a path of at most 4095 characters, the two of .1 and the
// ending zero make 4098.
char g_fatalRotated[4096 + 2];
bool g_fatalInstalled = false;
alignas(16) char g_altStack[64 * 1024];

// Async-signal-safe: the directories leading to g_fatalPath (mode 0700),
// the rotation above the limit, then the file opened for appending.
int OpenFatalLog() {
    // An empty or relative path opens nothing; the handler then still writes its note to stderr
    // and ends the program.
    if (g_fatalPath[0] != '/') return -1;
    char dir[sizeof g_fatalPath];
    for (size_t i = 1; g_fatalPath[i] != '\0'; ++i) {
        if (g_fatalPath[i] != '/') continue;
        for (size_t j = 0; j < i; ++j)
            dir[j] = g_fatalPath[j];
        dir[i] = '\0';
        mkdir(dir, 0700);
    }
    struct stat st {};
    if (stat(g_fatalPath, &st) == 0 && st.st_size > CrashLogRotateSize)
        rename(g_fatalPath, g_fatalRotated);
    return open(g_fatalPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// Async-signal-safe number output.
void SafeNumber(char*& p, unsigned long v, int width) {
    char buf[24];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    for (int i = n; i < width; ++i)
        *p++ = '0';
    while (n > 0)
        *p++ = buf[--n];
}
void SafeText(char*& p, const char* s) {
    while (*s)
        *p++ = *s++;
}

const char* SignalName(int sig) {
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    default:
        return "signal";
    }
}

void FatalHandler(int sig) {
    const int fd = OpenFatalLog();
    char line[160];
    char* p = line;
    // UTC date from the epoch, by arithmetic only.
    long secs = static_cast<long>(time(nullptr));
    long days = secs / 86400, rem = secs % 86400;
    // Counts days from 1 March of year 0, so that a leap day falls at the end of a counted year.
    // Day 0 of the epoch gives z 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, hence d 1,
    // m 1 and, as January belongs to the next calendar year, y 1970.
    long z = days + 719468, era = z / 146097, doe = z - era * 146097;
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    long d = doy - (153 * mp + 2) / 5 + 1, m = mp < 10 ? mp + 3 : mp - 9;
    long y = yoe + era * 400 + (m <= 2);
    SafeNumber(p, static_cast<unsigned long>(y), 4);
    *p++ = '-';
    SafeNumber(p, static_cast<unsigned long>(m), 2);
    *p++ = '-';
    SafeNumber(p, static_cast<unsigned long>(d), 2);
    *p++ = ' ';
    SafeNumber(p, static_cast<unsigned long>(rem / 3600), 2);
    *p++ = ':';
    SafeNumber(p, static_cast<unsigned long>(rem / 60 % 60), 2);
    *p++ = ':';
    SafeNumber(p, static_cast<unsigned long>(rem % 60), 2);
    SafeText(p, " UTC | fatal signal | ");
    SafeText(p, SignalName(sig));
    SafeText(p, " | signal ");
    SafeNumber(p, static_cast<unsigned long>(sig), 1);
    SafeText(p, "\nbacktrace:\n");
    if (fd >= 0) {
        WriteAll(fd, line, static_cast<size_t>(p - line));
        void* frames[64];
        int n = backtrace(frames, 64);
        backtrace_symbols_fd(frames, n, fd);
        WriteAll(fd, "\n", 1);
    }
    const char note[] = "kardeno: fatal signal, see the crash log\n";
    WriteAll(STDERR_FILENO, note, sizeof note - 1);
    // The signal is blocked while its handler runs, so raise leaves it pending; it ends the
    // program with the default action once the handler returns.
    signal(sig, SIG_DFL);
    raise(sig);
}

void SetFatalPathLocked() {
    const std::string path = PathLocked();
    if (path.size() >= sizeof g_fatalPath) {
        g_fatalPath[0] = '\0';
        return;
    }
    std::memcpy(g_fatalPath, path.c_str(), path.size() + 1);
    std::memcpy(g_fatalRotated, path.c_str(), path.size());
    std::memcpy(g_fatalRotated + path.size(), ".1", 3);
}

} // namespace

std::string CrashLogPath() {
    std::lock_guard<std::mutex> g(g_lock);
    return PathLocked();
}

void SetCrashLogPath(const std::string& path) {
    std::lock_guard<std::mutex> g(g_lock);
    g_path = path;
    SetFatalPathLocked();
}

bool WriteCrashLogEntry(std::string_view event, std::string_view exceptionClass,
                        std::string_view message) {
    // Building the strings may throw for lack of memory; the catch turns that into false, so a
    // caller already handling an exception meets no second one.
    try {
        timeval tv{};
        gettimeofday(&tv, nullptr);
        tm lt{};
        time_t t = tv.tv_sec;
        localtime_r(&t, &lt);
        std::string line;
        AppendDigits(line, lt.tm_year + 1900, 4);
        line += '-';
        AppendDigits(line, lt.tm_mon + 1, 2);
        line += '-';
        AppendDigits(line, lt.tm_mday, 2);
        line += ' ';
        AppendDigits(line, lt.tm_hour, 2);
        line += ':';
        AppendDigits(line, lt.tm_min, 2);
        line += ':';
        AppendDigits(line, lt.tm_sec, 2);
        line += '.';
        AppendDigits(line, tv.tv_usec / 1000, 3);
        line += " | " + Flatten(event) + " | " + Flatten(exceptionClass) + " | " +
                Flatten(message) + "\n";

        std::lock_guard<std::mutex> g(g_lock);
        int fd = OpenLog(PathLocked());
        if (fd < 0) return false;
        bool ok = WriteAll(fd, line.data(), line.size());
        close(fd);
        return ok;
    } catch (...) {
        return false;
    }
}

void InstallFatalSignalHandlers() {
    std::lock_guard<std::mutex> g(g_lock);
    if (g_fatalInstalled) return;
    g_fatalInstalled = true;
    SetFatalPathLocked();
    // The first call loads the unwinder; the handler must not.
    void* frames[4];
    backtrace(frames, 4);
    stack_t ss{};
    // sigaltstack counts for the calling thread alone. A stack overflow leaves no room on the
    // normal stack, so the handler needs this one.
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof g_altStack;
    sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_handler = FatalHandler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
    for (int sig : kFatalSignals)
        sigaction(sig, &sa, nullptr);
}

} // namespace kardeno
