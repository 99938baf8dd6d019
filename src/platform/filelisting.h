// Directory listing and file masks for the file controls (filectrl.h), free
// of widgets.
//
// Masks are Windows-style, several separated by ";", each matched as
// MatchesFileMask does (filefilter.h): without regard to ASCII case, so
// "*.SET" takes "a.set", and "*.*" takes every name; no mask at all takes
// every name. Names starting with "." are hidden and never listed. Lists are
// sorted without regard to ASCII case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

// The masks of "*.SET; *.DAT": blanks around each trimmed, empty ones dropped.
std::vector<std::string> SplitFileMasks(std::string_view masks);

// The regular files in dir (links to regular files too) whose names match
// masks; empty when dir cannot be read.
std::vector<std::string> ListFiles(const std::string& dir, std::string_view masks);

// The subdirectories of dir (links to directories too); empty when dir
// cannot be read.
std::vector<std::string> ListSubdirectories(const std::string& dir);

// How many times the file routines (these lists, the sweep of temporary
// files, the search of a name's spelling) have listed a directory in this
// run, and the count's step.
uint64_t DirectoryListings();
void CountDirectoryListing();

// An absolute directory path in its plain form: "." and ".." resolved by
// the text alone (no links followed), no doubled or trailing "/" ("/" stays).
// A relative path is taken from the current directory.
std::string NormalizeDirectory(const std::string& path);

// One line of a directory list: the open directories from the root down to
// the current one, then the current one's subdirectories.
struct TDirectoryLine {
    std::string Name;  // as shown: the root's whole path, else the last part
    std::string Path;  // full path
    int Level = 0;     // indentation: 0 for the root
    bool Open = false; // on the chain down to the current directory
};

// The lines for directory dir seen from root (dir is root or lies under it;
// otherwise the chain starts at "/"). Both are normalised first.
std::vector<TDirectoryLine> DirectoryLines(const std::string& root, const std::string& dir);

} // namespace kardeno
