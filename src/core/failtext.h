// Failure messages in the program's words: what failed, the file, the reason
// in plain words and what was kept, from the language texts.
//
// A file or system error becomes a reason (FailReasonOf...), and the reason
// the language's words for it (FailReasonText, the menu texts 11960 ..
// 12233); FillPlaces puts the file name and the reason into a message text's
// "%1", "%2", ... places. ShowFailure shows one message box in the style of
// the program's other failures. No text of the program shows a bare error
// number.
#pragma once

#include <cstddef>
#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

namespace kardeno {

class TLanguageTexts; // core/langdef.h

enum class TFailReason {
    NoPermission,
    NotFound,
    NoFolder,
    DiskFull,
    ReadOnlyDisk,
    ReadOnlyFile,
    InUse,
    IsFolder, // the name is a folder where a file was meant
    Unusable, // read, but the data cannot be used
    Other,
};

// By errno.
TFailReason FailReasonOfErrno(int err);
// By errno of a failed write of fileName: a missing folder on the way is
// NoFolder rather than NotFound.
TFailReason FailReasonOfWrite(int err, const std::string& fileName);
// By a file error code of EInOutError and EIniFileException: 2 file not
// found, 3 path not found, 5 access denied, 32 in use, 101 disk write error,
// 267 a folder; any other (and 0) is Other.
TFailReason FailReasonOfCode(int code);
// By an exception: the code of an EInOutError or EIniFileException, else
// Other.
TFailReason FailReasonOf(const std::exception& e);

// The reason in the words of the language texts (lower case, no full stop),
// the English built into the program where they have none (the menu texts
// 11960 .. 12233, 6513 and 19100).
std::string FailReasonText(const TLanguageTexts& texts, TFailReason reason);

// text with "%1" replaced by the first value, "%2" by the second and so on;
// places without a value stay as they are.
std::string FillPlaces(std::string text, std::initializer_list<std::string> values);

// One message box with the error icon and an OK button, captioned as the
// program's other failures.
void ShowFailure(const std::string& text);

// The one message about a settings file that was read with settings it
// could not use (faulty) or did not hold (missing), each "Section/Key":
// their defaults were taken. Each list shows its first kListedSettings,
// then how many more; empty when both lists are.
inline constexpr size_t kListedSettings = 12;
std::string SettingsDefaultsText(const TLanguageTexts& texts, const std::string& file,
                                 const std::vector<std::string>& faulty,
                                 const std::vector<std::string>& missing);

} // namespace kardeno
