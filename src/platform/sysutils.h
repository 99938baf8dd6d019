// Basic run-time services: exceptions, number and text conversion, dates and
// times, file names and the program's directories.
//
// Numbers never depend on the user's locale: "." is always the decimal
// separator, and no routine here calls strtod, printf or iostreams.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

using Extended = long double;
using TDateTime = double; // days since 1899-12-30, time as the fraction

// ---------------------------------------------------------------- exceptions

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }
    virtual const char* ClassName() const { return "Exception"; }
    std::string Message;
};

#define KARDENO_EXCEPTION(Name, Base)                                                              \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
        const char* ClassName() const override { return #Name; }                                   \
    };

KARDENO_EXCEPTION(EConvertError, Exception)
KARDENO_EXCEPTION(ERangeError, Exception)
KARDENO_EXCEPTION(EListError, Exception)
KARDENO_EXCEPTION(EInvalidGraphic, Exception)
KARDENO_EXCEPTION(EResNotFound, Exception)
KARDENO_EXCEPTION(EInvalidOperation, Exception)
KARDENO_EXCEPTION(EPrinter, Exception)

// File errors carry the framework's error code: 2 file not found, 3 path not
// found, 5 access denied, 32 sharing violation, 103 file not open, 104 file
// not open for input, 267 the name is a folder (a directory where a file was
// to be read or written).
class EInOutError : public Exception {
public:
    EInOutError(std::string message, int errorCode)
        : Exception(std::move(message)), ErrorCode(errorCode) {}
    const char* ClassName() const override { return "EInOutError"; }
    int ErrorCode;
};

// Ini file failures; ErrorCode is the file error code of the read or write
// that failed (as EInOutError's), 0 when the file itself was not the cause.
class EIniFileException : public Exception {
public:
    explicit EIniFileException(std::string message, int errorCode = 0)
        : Exception(std::move(message)), ErrorCode(errorCode) {}
    const char* ClassName() const override { return "EIniFileException"; }
    int ErrorCode;
};

// Maps an errno value to the framework's file error code.
int InOutErrorCodeFromErrno(int err);
// Throws EInOutError for errno err, naming the file.
[[noreturn]] void RaiseInOutError(int err, const std::string& fileName);

// ------------------------------------------------------------------- numbers

enum TFloatFormat { ffGeneral, ffExponent, ffFixed };

// Digits are made as the framework always made them: the 18 most significant
// digits of the exact value, then rounded half away from zero to the
// precision and decimals asked. NaN and infinities give "NAN", "INF", "-INF".
// A value that rounds to zero has no sign.

// ffGeneral, 15 significant digits, no trailing zeros, no "+" in the
// exponent: "0.2", "50000000"; scientific with more than 15 integer digits or
// below 0.00001 in magnitude ("1E15", "5E-6", "2.5E-6").
std::string FloatToStr(Extended value);
// precision: significant digits (2..18).
// ffGeneral: fixed notation without trailing zeros while the integer digits
//   fit the precision and the value is at least 0.00001, else scientific.
// ffExponent: "-d.ddd…E+dd" with precision digits in all.
// ffFixed: "-ddd.ddd" with digits decimals (0..18); scientific as ffGeneral
//   when the integer digits exceed the precision.
// digits: the least exponent width (0..4) in both scientific forms.
std::string FloatToStrF(Extended value, TFloatFormat format, int precision, int digits);
// Blanks, sign, digits with one optional ".", optional exponent ("E" or "e",
// sign, digits), blanks; at least one digit before the exponent. Anything
// else ("INF", "NAN", hex, ","), or a value beyond the long double range,
// raises EConvertError. Values below the normal range keep what precision
// they can (to a unit in the last place); below the smallest, zero.
Extended StrToFloat(std::string_view text);
// Like StrToFloat, returning false instead of raising.
bool TextToFloat(std::string_view text, Extended& value);
Extended StrToFloatDef(std::string_view text, Extended defaultValue);
std::string IntToStr(int64_t value);
// Leading blanks, sign, then decimal (the signed 32-bit range) or "$"/"0x"
// hexadecimal (any 32-bit pattern: "$FFFFFFFF" is -1). EConvertError else.
int32_t StrToInt(std::string_view text);
int32_t StrToIntDef(std::string_view text, int32_t defaultValue);
bool TryStrToInt(std::string_view text, int32_t& value);

// Round is half to even (0.5 -> 0, 1.5 -> 2, -2.5 -> -2); both raise
// ERangeError for NaN, infinities or results beyond 64 bits. Round runs on
// every drawn sample, so it is inline: on x86 one rounding store of the FPU
// while its rounding mode is the default (to nearest, ties to even), else
// RoundReference, which gives the same results in any mode.
int64_t RoundReference(Extended value);
int64_t Trunc(Extended value);
[[noreturn]] void RaiseRangeError();

inline int64_t Round(Extended value) {
    // Every value in this range rounds into 64 bits (2^63 - 0.5 is above it
    // and rounds to 2^63); NaN fails the test too.
    if (!(value >= -9223372036854775808.0L && value <= 9223372036854775807.0L)) [[unlikely]]
        RaiseRangeError();
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    uint16_t control;
    asm volatile("fnstcw %0" : "=m"(control));
    if ((control & 0x0C00) == 0) [[likely]] {
        int64_t result;
        asm("fistpll %0" : "=m"(result) : "t"(value) : "st");
        return result;
    }
#endif
    return RoundReference(value);
}
Extended Frac(Extended value);

template <typename T> T CheckedRange(int64_t v) {
    if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
        (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max())))
        throw ERangeError("Range check error");
    return static_cast<T>(v);
}
// Round or Trunc into the integer type T, raising ERangeError outside it.
template <typename T> T RoundTo(Extended value) {
    return CheckedRange<T>(Round(value));
}
template <typename T> T TruncTo(Extended value) {
    return CheckedRange<T>(Trunc(value));
}

// ---------------------------------------------------------------------- text

// Text is UTF-8 std::string throughout.
std::string UpperCase(std::string_view s); // ASCII only
std::string LowerCase(std::string_view s); // ASCII only
bool SameText(std::string_view a, std::string_view b);
std::string Trim(std::string_view s); // blanks and control characters
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// Cuts s to at most n characters (not bytes), like assigning to a short
// string; never splits a character. A byte that is not part of valid UTF-8
// counts as one character, here and in CharLength.
std::string CutChars(std::string_view s, size_t n);
// The last n characters of s (all of s when it is shorter), by the same rule.
std::string LastChars(std::string_view s, size_t n);
// Number of characters (code points) in UTF-8 text.
size_t CharLength(std::string_view s);
bool IsValidUtf8(std::string_view s);
// Windows-1252 bytes to UTF-8, and back where every character has a byte
// (returns false, leaving out unchanged, when one has none).
std::string Cp1252ToUtf8(std::string_view s);
bool Utf8ToCp1252(std::string_view s, std::string& out);
// Valid UTF-8 stays; otherwise the bytes are taken as Windows-1252.
std::string ToUtf8Lenient(std::string_view s);

// Command line: ParamStr(0) is the program, ParamCount() the arguments. Until
// SetCommandLine is called they come from the process's own command line.
void SetCommandLine(int argc, char** argv);
std::string ParamStr(int index);
int ParamCount();

// ------------------------------------------------------------ dates and times

// Before 1899-12-30 the whole days count down while the fraction still
// counts the time forward: -1.25 is 1899-12-29 06:00.
TDateTime EncodeDate(int year, int month, int day);               // EConvertError if invalid
TDateTime EncodeTime(int hour, int minute, int second, int msec); // EConvertError if invalid
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);
// Both round the value to whole milliseconds first (so 23:59:59.9999 is the
// next day's midnight); a value outside years 1..9999 decodes as zeros.
void DecodeDate(TDateTime date, int& year, int& month, int& day);
void DecodeTime(TDateTime time, int& hour, int& minute, int& second, int& msec);
int DayOfWeek(TDateTime date); // 1 = Sunday ... 7 = Saturday
// The current local date and time, from the program's time source.
TDateTime Now();

struct TFormatSettings {
    char DateSeparator = '/';
    char TimeSeparator = ':';
    std::string ShortDateFormat = "d/mm/yyyy";
    std::string LongDateFormat = "dddd, d mmmm yyyy";
    std::string ShortTimeFormat = "h:nn";
    std::string LongTimeFormat = "hh:nn:ss";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    std::string ShortMonthNames[12];
    std::string LongMonthNames[12];
    std::string ShortDayNames[7]; // Sunday first
    std::string LongDayNames[7];
    TFormatSettings(); // English names, the defaults above
};
// The process-wide settings, read once from the user's LC_TIME at first use
// (names, AM/PM, the short date and long time patterns with their
// separators; a C or POSIX locale keeps the English defaults); tests and the
// language loader change them.
TFormatSettings& FormatSettings();
// Reads FormatSettings() from the user's LC_TIME again.
void LoadFormatSettingsFromLocale();

// Tokens, in either case: c (short date, and long time unless midnight), d,
// dd, ddd/dddd (day names), ddddd (short date), dddddd (long date), m, mm,
// mmm, mmmm, y/yy (two digits), yyy/yyyy (four), h, hh, n, nn, s, ss, z, zzz,
// t (short time), tt (long time), am/pm and a/p (the letters as written),
// ampm (TimeAMString/TimePMString), "/" and ":" (the separators), text in '…'
// or "…". A token is a run of one same character. An "m" run right after an
// "h" token is minutes with at most two digits; an am/pm token after "h"
// makes it a 12-hour clock (0 -> 12). An empty format is "c".
std::string FormatDateTime(std::string_view format, TDateTime value);
std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& fs);

// The program's one clock. The system source reads the real clocks; tests
// install a manual source (see timer.h) that moves only when told.
class TTimeSource {
public:
    virtual ~TTimeSource() = default;
    virtual uint64_t TickMs() = 0; // monotonic milliseconds
    // The same clock in nanoseconds, as fine as the source can tell them.
    virtual uint64_t TickNs() { return TickMs() * 1000000; }
    virtual TDateTime LocalNow() = 0;   // local date and time
    virtual void Wait(uint64_t ms) = 0; // blocks (or moves the clock) ms milliseconds
};
TTimeSource& TimeSource();
// Installs source (not owned); nullptr restores the system source.
void SetTimeSource(TTimeSource* source);

// Monotonic milliseconds, from the program's time source.
uint64_t GetTickCount64();
uint32_t GetTickCount();

// ------------------------------------------------------------ files and paths

bool FileExists(const std::string& fileName); // regular files only
bool DirectoryExists(const std::string& dir);
// True when the two names name one file as the file system resolves them:
// equal names, or two names of one existing file (names that differ only in
// case on a file system that ignores case, a link, "a/../b").
bool SameFileName(const std::string& a, const std::string& b);
bool DeleteFile(const std::string& fileName);
// Makes dir and the directories leading to it; mode is given to mkdir, so the
// user's umask applies (0777: the folders a user's programs make; 0700 only
// where a folder must stay private).
bool ForceDirectories(const std::string& dir, unsigned mode = 0777);
std::string ExtractFilePath(const std::string& fileName); // with trailing "/"
std::string ExtractFileName(const std::string& fileName);
std::string ExtractFileExt(const std::string& fileName); // with the "."
// Replaces what follows the last "." of the last component; appends when none.
std::string ChangeFileExt(const std::string& fileName, const std::string& ext);
std::string IncludeTrailingPathDelimiter(const std::string& dir);
std::string ExpandFileName(const std::string& fileName);
// Finds name in dir without regard to case; returns the full path of the
// entry as it is spelled on disk, or "" when there is none.
std::string FindFileNoCase(const std::string& dir, const std::string& name);
// Free bytes on the file system holding path, -1 when unknown.
int64_t DiskFree(const std::string& path);
// Reads or writes a whole file; RaiseInOutError on failure.
std::string ReadFileBytes(const std::string& fileName);
// Reads a file from its start in pieces of at most a megabyte, each handed to
// take as it comes; RaiseInOutError on failure.
void ReadFileInPieces(const std::string& fileName,
                      const std::function<void(std::string_view piece)>& take);
// Why WriteFileAtomic could not write a file of that name now: 0 when it
// could, else the errno it would meet: EISDIR when the name is a folder,
// ENOTDIR when a file stands where its folder should be, and that of the
// folder (or of the nearest one that exists, where folders are still to be
// made) when no file can be made in it.
int FileWriteErrno(const std::string& fileName);
// Writes through a temporary file in the same directory, fsync and rename, so
// that a failure keeps the old file. The first write into a directory in a run
// removes what interrupted writes left there (RemoveStaleTemporaryFilesOnce).
void WriteFileAtomic(const std::string& fileName, std::string_view bytes);
// The name under which a write of target takes shape beside it until it is
// complete: ".<name>.<process id>.<n>.tmp" in target's directory.
std::string TemporaryNameFor(const std::string& target, unsigned n);
// Removes the temporary files in dir that writes left behind when they were
// interrupted (the program was killed): those named as TemporaryNameFor
// names them, and ".<name>.kardeno-tmp" of earlier versions, whose process
// no longer runs (a process of that number that is not this program is no
// writer either); the files of this process stay. Lists the whole directory.
// Never throws; false when the directory cannot be listed.
bool RemoveStaleTemporaryFiles(const std::string& dir);
// RemoveStaleTemporaryFiles at the first write into dir in a run, nothing at
// the later ones: a write then costs the same whatever the directory holds
// (an automatic save beside ten thousand files lists none of them). What a
// write killed later leaves is removed at the next start.
void RemoveStaleTemporaryFilesOnce(const std::string& dir);

// The executable's directory, with a trailing "/".
std::string ProgramDir();
// $XDG_CONFIG_HOME/kardeno/, else ~/.config/kardeno/.
std::string UserConfigDir();
// $XDG_STATE_HOME/kardeno/, else ~/.local/state/kardeno/.
std::string UserStateDir();
// ProgramDir() + "Velmor.ini" when that file exists and both it and the
// directory are writable; else UserConfigDir() + "Velmor.ini".
std::string ProgramIniFileName();
// The same rule for a program living in programDir (ends with a delimiter).
std::string ProgramIniFileNameIn(const std::string& programDir);
// The directory of ProgramIniFileName(), where the program's own files live
// (the start-up settings file named without a directory, the crash log's
// neighbours); not where the user's measurements go.
std::string UserDataDir();
// The user's documents folder, with a trailing "/": $XDG_DOCUMENTS_DIR, else
// XDG_DOCUMENTS_DIR of the user-dirs.dirs file in the configuration
// directory (as xdg-user-dir gives it), when it is an existing directory;
// else ~/Documents when it exists; else the home folder (found at each call).
std::string UserDocumentsDir();
// XDG_DOCUMENTS_DIR of the text of a user-dirs.dirs file, "$HOME" replaced
// by home; "" when the file names none or names it in a form the file does
// not allow (only "$HOME/..." and absolute paths in double quotes). The
// last line naming it counts, as the shell reads the file.
std::string DocumentsDirFromUserDirs(std::string_view text, const std::string& home);
// Tests point the program directory elsewhere ("" restores the real one).
void SetProgramDirForTesting(const std::string& dir);

} // namespace kardeno
