/*
 * Turns a dialog's filter text into masks, tests names against them, and settles which name a
 * dialog starts with and which it hands back. Matching runs from the mask list through the Windows
 * rules for dots down to one glob routine that works on views and copies no text. A chosen name
 * gets its default extension first, and the checks then judge the finished path, since the
 * extension can change which file is meant. No state is kept between calls, and answers about
 * files hold only for the moment they are read from disk.
 */
#include "platform/filefilter.h"

#include "platform/sysutils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace kardeno {

namespace {

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The parts are views into s, so the caller's characters must outlive them. Empty parts are kept
// and there is at least one part: "a||b" gives "a", "" and "b".
std::vector<std::string_view> Split(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        size_t at = s.find(separator);
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return parts;
        s.remove_prefix(at + 1);
    }
}

char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length of the character (UTF-8 sequence, or a stray byte) at s[i].
size_t CharLengthAt(std::string_view s, size_t i) {
    // Starting at 1 makes callers move on even from a stray byte; "é" (bytes C3 A9) gives 2.
    size_t n = 1;
    while (i + n < s.size() && IsContinuation(s[i + n]))
        ++n;
    return n;
}

// Glob match with "*" and "?", ASCII case folded.
bool Glob(std::string_view name, std::string_view mask) {
    // Backing up to the latest "*" is enough, as the earlier ones already took the least that
    // fits. With "abab" and "*ab", the mask runs out after the first "ab" while name is left, so
    // the star takes "a", then "b", and the second "ab" matches.
    size_t n = 0, m = 0;
    size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && mask[m] == '?') {
            n += CharLengthAt(name, n);
            ++m;
        } else if (m < mask.size() && FoldAscii(mask[m]) == FoldAscii(name[n])) {
            ++n;
            ++m;
        } else if (starMask != std::string_view::npos) {
            // Let the last "*" take one more character and try again.
            starName += CharLengthAt(name, starName);
            n = starName;
            m = starMask + 1;
        } else {
            return false;
        }
    }
    // The name is used up, so the rest of the mask may hold only stars, which also match nothing:
    // "a*" takes "a".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

std::string_view LastComponent(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Not writable for us, or marked read-only for everybody (which root would
// otherwise write through).
bool IsReadOnly(const std::string& path) {
    struct stat st {};
    // A path that cannot be examined is not reported as read-only.
    if (stat(path.c_str(), &st) != 0) return false;
    return access(path.c_str(), W_OK) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Links are followed, and whatever is not a directory counts, a device or pipe too. A status error
// reads as absent.
bool ExistsAsFile(const std::string& path) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

} // namespace

std::vector<TFileFilterEntry> ParseFileFilter(std::string_view filter) {
    std::vector<TFileFilterEntry> entries;
    if (filter.empty()) return entries;
    std::vector<std::string_view> parts = Split(filter, '|');
    // Steps by pairs; the trailing "|" of "Text|*.txt|" leaves a lone third part, which forms no
    // entry.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        TFileFilterEntry entry;
        entry.Description = std::string(parts[i]);
        for (std::string_view mask : Split(parts[i + 1], ';')) {
            mask = TrimBlanks(mask);
            if (!mask.empty()) entry.Masks.emplace_back(mask);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

int ValidFilterIndex(int index, int count) {
    if (count <= 0) return 0;
    return index >= 1 && index <= count ? index : 1;
}

bool MatchesFileMask(std::string_view name, std::string_view mask) {
    mask = TrimBlanks(mask);
    if (Glob(name, mask)) return true;
    bool hasDot = name.find('.') != std::string_view::npos;
    // For "makefile" and "*.*" the plain glob misses the dot, so the mask is cut to "*" and
    // matches. A name with a dot must pass the plain glob above.
    if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*")
        return !hasDot && Glob(name, mask.substr(0, mask.size() - 2));
    // Cuts "*." to "*" for a dotless name; a mask ending in two dots is left to the plain glob.
    if (!mask.empty() && mask.back() == '.' && (mask.size() < 2 || mask[mask.size() - 2] != '.'))
        return !hasDot && Glob(name, mask.substr(0, mask.size() - 1));
    return false;
}

bool MatchesFileMasks(std::string_view name, const std::vector<std::string>& masks) {
    if (masks.empty()) return true;
    for (const std::string& mask : masks)
        if (MatchesFileMask(name, mask)) return true;
    return false;
}

bool HasFileExtension(std::string_view fileName) {
    // The directory goes first, so the dot in "conf.d/list" does not count as an extension.
    std::string_view last = LastComponent(fileName);
    size_t dot = last.rfind('.');
    return dot != std::string_view::npos && dot > 0;
}

std::string ApplyDefaultExt(const std::string& fileName, std::string_view defaultExt) {
    if (!defaultExt.empty() && defaultExt.front() == '.') defaultExt.remove_prefix(1);
    if (fileName.empty() || defaultExt.empty() || fileName.back() == '/' ||
        HasFileExtension(fileName))
        return fileName;
    return fileName + "." + std::string(defaultExt);
}

std::string ChosenFileName(const std::string& chosen, std::string_view defaultExt, bool forSave) {
    std::string withExt = ApplyDefaultExt(chosen, defaultExt);
    // A save, or a name that gained nothing, is settled without asking the disk.
    if (forSave || withExt == chosen) return withExt;
    // With both "notes" and "notes.txt" on disk, or neither, the answer is "notes.txt".
    if (ExistsAsFile(chosen) && !ExistsAsFile(withExt)) return chosen;
    return withExt;
}

TFileDialogStart FileDialogStart(const std::string& fileName, const std::string& initialDir,
                                 const std::string& currentDir) {
    TFileDialogStart start;
    size_t slash = fileName.rfind('/');
    if (slash != std::string::npos) {
        // Keeping the slash gives "/" for "/a.txt" instead of an empty string, so dir.front()
        // below is valid.
        std::string dir = fileName.substr(0, slash + 1);
        start.Dir = dir.front() == '/' ? dir : IncludeTrailingPathDelimiter(currentDir) + dir;
        start.Name = fileName.substr(slash + 1);
        return start;
    }
    start.Name = fileName;
    start.Dir = !initialDir.empty() && DirectoryExists(initialDir) ? initialDir : currentDir;
    return start;
}

TFileCheck CheckChosenFile(const std::string& path, const TFileCheckOptions& options) {
    std::string name(LastComponent(path));
    // The first rule that applies decides: the read-only refusal comes before the replace
    // question, and a missing directory is named before a missing file.
    if (ExistsAsFile(path)) {
        if (options.NoReadOnlyReturn && IsReadOnly(path))
            return {TFileCheck::Refuse,
                    name + "\nThis file is read-only.\nUse a different file name."};
        if (options.ForSave && options.OverwritePrompt)
            return {TFileCheck::Ask, name + " already exists.\nDo you want to replace it?"};
        return {};
    }
    if (options.PathMustExist || options.FileMustExist) {
        std::string dir = ExtractFilePath(path);
        if (!dir.empty() && !DirectoryExists(dir))
            return {TFileCheck::Refuse,
                    path + "\nPath does not exist.\nCheck the path and try again."};
    }
    if (options.FileMustExist)
        return {TFileCheck::Refuse, name + "\nFile not found.\nCheck the file name and try again."};
    // Reached only without FileMustExist, which would have refused the name above.
    if (options.CreatePrompt)
        return {TFileCheck::Ask, name + "\nThis file does not exist.\nDo you want to create it?"};
    return {};
}

} // namespace kardeno
