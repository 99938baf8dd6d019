// The file dialogs' rules apart from any widget: the Windows filter string,
// file masks, the default extension, where a dialog starts and which chosen
// names it may return.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

// One entry of a filter: the text shown and the masks it lists.
struct TFileFilterEntry {
    std::string Description;
    std::vector<std::string> Masks; // blanks trimmed, empty ones dropped
    friend bool operator==(const TFileFilterEntry&, const TFileFilterEntry&) = default;
};

// Parses "description|masks|description|masks…" (masks separated by ";").
// An empty filter gives no entries; a description left without masks at the
// end is dropped; an entry whose masks are all empty lists every file.
std::vector<TFileFilterEntry> ParseFileFilter(std::string_view filter);

// The 1-based index of the entry a dialog shows first: index when it names an
// entry, else 1 (0 when there are no entries).
int ValidFilterIndex(int index, int count);

// Matches a file name (no directory) against one mask, without regard to
// ASCII case. "*" stands for any run of characters, "?" for one character
// (UTF-8 aware). As on the original platform, a mask ending in ".*" also
// matches names without that extension ("*.*" lists every file, "a.*" lists
// "a"), and a mask ending in a single "." lists only names without a dot.
bool MatchesFileMask(std::string_view name, std::string_view mask);
// True when any mask matches; an empty list matches every name.
bool MatchesFileMasks(std::string_view name, const std::vector<std::string>& masks);

// True when the last path component has an extension: a "." after its first
// character ("a.b" and "a." have one, "a" and ".profile" have none).
bool HasFileExtension(std::string_view fileName);
// fileName with "." + defaultExt added when it has no extension; a leading
// "." of defaultExt is ignored. Unchanged for an empty name, an empty
// defaultExt, or a name ending in "/".
std::string ApplyDefaultExt(const std::string& fileName, std::string_view defaultExt);

// The name a file dialog returns for the name chosen in it. A save dialog
// always adds the default extension (ApplyDefaultExt); an open dialog adds it
// unless the name without it exists and the name with it does not, so that an
// existing file chosen from the list comes back as it is.
std::string ChosenFileName(const std::string& chosen, std::string_view defaultExt, bool forSave);

// Where a file dialog opens: a directory part of fileName wins (relative to
// currentDir), then initialDir when it exists, else currentDir; Name is what
// stands in the name box (the last component of fileName).
struct TFileDialogStart {
    std::string Dir;
    std::string Name;
};
TFileDialogStart FileDialogStart(const std::string& fileName, const std::string& initialDir,
                                 const std::string& currentDir);

// The check of one chosen (final) file name against a dialog's options,
// before the dialog may close.
struct TFileCheckOptions {
    bool ForSave = false;
    bool PathMustExist = false;
    bool FileMustExist = false;
    bool CreatePrompt = false;
    bool NoReadOnlyReturn = false; // refuses files we cannot write or nobody may write
    bool OverwritePrompt = false;
};
struct TFileCheck {
    enum TAction {
        Accept, // the dialog may close with the name
        Refuse, // show Message as a warning; the dialog stays open
        Ask,    // ask Message with Yes and No; Yes accepts, No keeps it open
    };
    TAction Action = Accept;
    std::string Message;
};
TFileCheck CheckChosenFile(const std::string& path, const TFileCheckOptions& options);

} // namespace kardeno
