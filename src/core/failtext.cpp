/*
 * Reduces errno values, numeric file error codes and exceptions to one TFailReason, then words
 * that reason from the language texts, so a caller handles causes and wording separately.
 * FillPlaces joins a message with its file name or count, and SettingsDefaultsText builds on it
 * for the longer settings message. No function here keeps state, and only ShowFailure touches the
 * screen.
 */
#include "core/failtext.h"

#include "core/langdef.h"

#include "platform/dialogs.h"
#include "platform/sysutils.h"

#include <cerrno>
#include <vector>

namespace kardeno {

// Values not listed, 0 included, become Other. ReadOnlyFile and Unusable come from none of the
// mapping functions here, so a caller that wants them must choose them itself.
TFailReason FailReasonOfErrno(int err) {
    switch (err) {
    case EACCES:
    case EPERM:
        return TFailReason::NoPermission;
    case ENOENT:
        return TFailReason::NotFound;
    case ENOTDIR:
        return TFailReason::NoFolder;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return TFailReason::DiskFull;
    case EROFS:
        return TFailReason::ReadOnlyDisk;
    case EISDIR:
        return TFailReason::IsFolder;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
        return TFailReason::InUse;
    default:
        return TFailReason::Other;
    }
}

TFailReason FailReasonOfWrite(int err, const std::string& fileName) {
    // ENOENT does not tell a missing file from a missing folder, so the folder is looked up. A
    // bare name such as "b.txt" has no folder part and keeps NotFound.
    if (err == ENOENT) {
        const std::string dir = ExtractFilePath(fileName);
        if (!dir.empty() && !DirectoryExists(dir)) return TFailReason::NoFolder;
    }
    return FailReasonOfErrno(err);
}

TFailReason FailReasonOfCode(int code) {
    switch (code) {
    case 2:
        return TFailReason::NotFound;
    case 3:
        return TFailReason::NoFolder;
    case 5:
        return TFailReason::NoPermission;
    case 32:
        return TFailReason::InUse;
    case 101:
        return TFailReason::DiskFull;
    case 267:
        return TFailReason::IsFolder;
    default:
        return TFailReason::Other;
    }
}

TFailReason FailReasonOf(const std::exception& e) {
    // The casts look at the object's real type, so e must refer to the exception as thrown; a copy
    // sliced to std::exception ends as Other.
    if (const auto* io = dynamic_cast<const EInOutError*>(&e))
        return FailReasonOfCode(io->ErrorCode);
    if (const auto* ini = dynamic_cast<const EIniFileException*>(&e))
        return FailReasonOfCode(ini->ErrorCode);
    return TFailReason::Other;
}

std::string FailReasonText(const TLanguageTexts& texts, TFailReason reason) {
    // The text number is a template argument and must be a compile-time constant, hence one call
    // per reason. Other, and a value outside the enumerators, reach the return below the switch.
    switch (reason) {
    case TFailReason::NoPermission:
        return texts.MenuTextOrEnglish<11960>();
    case TFailReason::NotFound:
        return texts.MenuTextOrEnglish<11999>();
    case TFailReason::NoFolder:
        return texts.MenuTextOrEnglish<12038>();
    case TFailReason::DiskFull:
        return texts.MenuTextOrEnglish<12077>();
    case TFailReason::ReadOnlyDisk:
        return texts.MenuTextOrEnglish<12116>();
    case TFailReason::ReadOnlyFile:
        return texts.MenuTextOrEnglish<12155>();
    case TFailReason::InUse:
        return texts.MenuTextOrEnglish<12194>();
    case TFailReason::IsFolder:
        return texts.MenuTextOrEnglish<19100>();
    case TFailReason::Unusable:
        return texts.MenuTextOrEnglish<6513>();
    case TFailReason::Other:
        break;
    }
    return texts.MenuTextOrEnglish<12233>();
}

// Reads text once and never rescans what it inserted, so a file name containing "%2" stays intact.
// A place is one digit: "%12" is the first value followed by "2", and "%0" is plain text.
std::string FillPlaces(std::string text, std::initializer_list<std::string> values) {
    const std::vector<std::string> v(values);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const auto n = static_cast<size_t>(text[i + 1] - '1');
            // Without a value for the place, the '%' is copied below and its digit follows on the
            // next round.
            if (n < v.size()) {
                out += v[n];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

void ShowFailure(const std::string& text) {
    MessageDlg(text, mtError, TMsgDlgButtons{mbOK});
}

std::string SettingsDefaultsText(const TLanguageTexts& texts, const std::string& file,
                                 const std::vector<std::string>& faulty,
                                 const std::vector<std::string>& missing) {
    std::string text;
    // Appends one part to the shared text, or nothing for an empty list; the calls below therefore
    // put faulty settings before missing ones.
    auto list = [&](const std::string& head, const std::vector<std::string>& keys) {
        if (keys.empty()) return;
        // The blank line separates two parts, so it is left out when this part comes first.
        if (!text.empty()) text += "\n\n";
        text += FillPlaces(head, {file});
        for (size_t i = 0; i < keys.size() && i < kListedSettings; ++i)
            text += "\n" + keys[i];
        // With 15 keys, 12 are listed and the count reads 3; the check also keeps the unsigned
        // subtraction from wrapping.
        if (keys.size() > kListedSettings)
            text += "\n" + FillPlaces(texts.MenuTextOrEnglish<19232>(),
                                      {std::to_string(keys.size() - kListedSettings)});
    };
    list(texts.MenuTextOrEnglish<12272>(), faulty);
    list(texts.MenuTextOrEnglish<19141>(), missing);
    return text;
}

} // namespace kardeno
