// The crash log: a local record of the exceptions that ended a handler and of
// fatal signals, made when there is the first of them to write. It lives in
// UserStateDir() + "crash.log" (file mode 0600, directory 0700), moves to
// crash.log.1 once above 1 MB, holds no environment, and nothing in it is
// sent anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kardeno {

constexpr int64_t CrashLogRotateSize = 1024 * 1024;

// The file written to; tests point it elsewhere ("" restores the default).
std::string CrashLogPath();
void SetCrashLogPath(const std::string& path);

// Appends one line: local time, the event (what was running), the exception's
// class and its message (line breaks become blanks). Never throws; returns
// false when the file could not be written.
bool WriteCrashLogEntry(std::string_view event, std::string_view exceptionClass,
                        std::string_view message);

// On SIGSEGV, SIGABRT, SIGBUS, SIGFPE and SIGILL: writes the signal and a
// backtrace to the crash log (async-signal-safe, on an alternate stack; the
// file is made only then, so a run without a crash leaves none) and ends the
// program with that signal.
void InstallFatalSignalHandlers();

} // namespace kardeno
