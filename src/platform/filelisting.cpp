/*
 * Reads directories into sorted name lists and builds the lines of a directory tree from them.
 * Files and subdirectories share one listing routine, which hands each visible name with its
 * status to the caller's test. The tree lines compare and cut paths as text, so both paths are
 * normalised before anything else. The only shared state is an atomic count of directories opened.
 */
#include "platform/filelisting.h"

#include "platform/filefilter.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

namespace kardeno {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

char Fold(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Bytes compare as unsigned, so UTF-8 letters sort after ASCII. Names equal but for case fall back
// to a plain comparison, which keeps their order independent of the order on disk.
bool LessWithoutCase(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char x = Fold(a[i]), y = Fold(b[i]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

template <class Keep> std::vector<std::string> List(const std::string& dir, Keep keep) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec), end;
    // Only a directory that opened is counted. An error while stepping ends the loop, and the
    // names read so far are still returned.
    if (!ec) CountDirectoryListing();
    for (; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code statError;
        auto status = it->status(statError); // follows links
        if (statError) continue;
        if (keep(name, status)) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), LessWithoutCase);
    return names;
}

std::atomic<uint64_t> g_listings{0};

} // namespace

uint64_t DirectoryListings() {
    return g_listings;
}

void CountDirectoryListing() {
    ++g_listings;
}

std::vector<std::string> SplitFileMasks(std::string_view masks) {
    std::vector<std::string> list;
    while (true) {
        size_t cut = masks.find(';');
        std::string_view mask = Trim(masks.substr(0, cut));
        // Masks such as ";" leave the list empty, and ListFiles then takes every visible regular
        // file.
        if (!mask.empty()) list.emplace_back(mask);
        if (cut == std::string_view::npos) return list;
        masks.remove_prefix(cut + 1);
    }
}

std::vector<std::string> ListFiles(const std::string& dir, std::string_view masks) {
    std::vector<std::string> list = SplitFileMasks(masks);
    return List(dir, [&list](const std::string& name, const std::filesystem::file_status& s) {
        return std::filesystem::is_regular_file(s) && MatchesFileMasks(name, list);
    });
}

std::vector<std::string> ListSubdirectories(const std::string& dir) {
    return List(dir, [](const std::string&, const std::filesystem::file_status& s) {
        return std::filesystem::is_directory(s);
    });
}

std::string NormalizeDirectory(const std::string& path) {
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        std::error_code ec;
        std::string cwd = std::filesystem::current_path(ec).string();
        // An unreadable current directory counts as "/", so the result is still absolute.
        if (ec) cwd = "/";
        full = cwd + "/" + full;
    }
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= full.size()) {
        size_t end = full.find('/', pos);
        if (end == std::string::npos) end = full.size();
        std::string part = full.substr(pos, end - pos);
        if (part == "..") {
            // At the root ".." has nothing to remove: "/../x" gives "/x", and "/a/./b//../c/"
            // gives "/a/c".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    std::string result;
    for (const auto& part : parts)
        result += "/" + part;
    return result.empty() ? "/" : result;
}

std::vector<TDirectoryLine> DirectoryLines(const std::string& root, const std::string& dir) {
    std::string r = NormalizeDirectory(root);
    std::string d = NormalizeDirectory(dir);
    // The "/" after the root's length keeps "/data2" from passing as a child of "/data".
    bool under = d == r || r == "/" ||
                 (d.size() > r.size() && d.compare(0, r.size(), r) == 0 && d[r.size()] == '/');
    if (!under) r = "/";
    std::vector<TDirectoryLine> lines;
    lines.push_back({r, r, 0, true});
    // Starts just past the root's slash. Root "/a" with "/a/b/c" gives "/a" at level 0, "b" at 1
    // and "c" at 2, and the subdirectories get level 3. When dir is the root, the loop does not
    // run.
    size_t pos = r == "/" ? 1 : r.size() + 1;
    int level = 1;
    while (pos < d.size()) {
        size_t end = d.find('/', pos);
        if (end == std::string::npos) end = d.size();
        lines.push_back({d.substr(pos, end - pos), d.substr(0, end), level++, true});
        pos = end + 1;
    }
    // An empty prefix at "/" avoids paths such as "//name".
    std::string prefix = d == "/" ? "" : d;
    for (const auto& name : ListSubdirectories(d))
        lines.push_back({name, prefix + "/" + name, level, false});
    return lines;
}

} // namespace kardeno
