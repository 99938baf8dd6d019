/*
 * Builds line lists in two layers. The base methods work through the virtual Count, Get, Put,
 * Insert, Delete and Clear, so they serve whatever storage a subclass has; TStringList keeps its
 * lines in a vector. Loading goes from LoadFromFile to SetText, which clears and then calls Add
 * line by line, so a sorted list orders and filters the lines as they arrive. Sorting, binary
 * search and name lookup share one ASCII comparison and must go on agreeing on it. The sorted flag
 * switches Add and IndexOf to binary search and makes Put and Insert raise.
 */
#include "platform/stringlist.h"

#include <algorithm>

#include "platform/sysutils.h"

namespace kardeno {

namespace {
// Three-way comparison without regard to ASCII case.
int CompareAsciiNoCase(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        // Letters fold to upper case, so '_' (95) sorts after them: "a_" comes after "AB". As
        // unsigned bytes, non-ASCII characters come after all ASCII ones.
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
} // namespace

// ------------------------------------------------------------------ TStrings

void TStrings::IndexError(int index) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

int TStrings::Add(const std::string& s) {
    int index = Count();
    Insert(index, s);
    return index;
}

int TStrings::IndexOf(std::string_view s) const {
    for (int i = 0, n = Count(); i < n; ++i)
        if (CompareAsciiNoCase(Get(i), s) == 0) return i;
    return -1;
}

void TStrings::AddStrings(const TStrings& other) {
    // Appending a list to itself reads from a copy, because Add on a sorted list may insert in
    // front of lines not yet read.
    if (&other == this) {
        std::vector<std::string> copy;
        for (int i = 0, n = Count(); i < n; ++i)
            copy.push_back(Get(i));
        for (const auto& s : copy)
            Add(s);
        return;
    }
    for (int i = 0, n = other.Count(); i < n; ++i)
        Add(other.Get(i));
}

void TStrings::Assign(const TStrings& other) {
    // Without this test Clear would empty the source before it is read.
    if (&other == this) return;
    Clear();
    AddStrings(other);
}

std::string TStrings::Text() const {
    std::string text;
    for (int i = 0, n = Count(); i < n; ++i) {
        text += Get(i);
        text += "\r\n";
    }
    return text;
}

void TStrings::SetText(std::string_view text) {
    Clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            Add(std::string(text.substr(pos)));
            break;
        }
        Add(std::string(text.substr(pos, end - pos)));
        // CR LF is one break and moves on by 2, a lone CR or LF by 1, so "a\n\nb" gives "a", ""
        // and "b".
        pos = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
}

std::string TStrings::Names(int index) const {
    std::string line = Get(index);
    size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string TStrings::ValueFromIndex(int index) const {
    std::string line = Get(index);
    size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

int TStrings::IndexOfName(std::string_view name) const {
    for (int i = 0, n = Count(); i < n; ++i) {
        std::string line = Get(i);
        size_t eq = line.find('=');
        // A line without "=" has no name and does not match even an empty name; "=x" does match
        // it.
        if (eq != std::string::npos &&
            CompareAsciiNoCase(std::string_view(line).substr(0, eq), name) == 0)
            return i;
    }
    return -1;
}

std::string TStrings::Values(std::string_view name) const {
    int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStrings::SetValue(std::string_view name, const std::string& value) {
    int i = IndexOfName(name);
    if (value.empty()) {
        if (i >= 0) Delete(i);
        return;
    }
    // Replacing rewrites the whole line, with the caller's spelling of the name. On a sorted
    // TStringList Put raises, so there a value can be added or deleted but not replaced.
    std::string line = std::string(name) + "=" + value;
    if (i < 0)
        Add(line);
    else
        Put(i, line);
}

void TStrings::LoadFromFile(const std::string& fileName) {
    std::string bytes = ReadFileBytes(fileName);
    std::string_view text = bytes;
    // A UTF-8 byte order mark left in place would become part of the first line and of its name.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    SetText(ToUtf8Lenient(text));
}

void TStrings::SaveToFile(const std::string& fileName) const {
    WriteFileAtomic(fileName, Text());
}

// --------------------------------------------------------------- TStringList

void TStringList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
}

const std::string& TStringList::operator[](int index) const {
    CheckIndex(index);
    return items_[static_cast<size_t>(index)];
}

void TStringList::Put(int index, const std::string& s) {
    if (sorted_) throw EListError("Operation not allowed on sorted list");
    CheckIndex(index);
    items_[static_cast<size_t>(index)] = s;
}

void TStringList::Insert(int index, const std::string& s) {
    if (sorted_) throw EListError("Operation not allowed on sorted list");
    // An index equal to Count() is allowed and appends; the base class's Add relies on it.
    if (index < 0 || index > Count()) IndexError(index);
    items_.insert(items_.begin() + index, s);
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    items_.erase(items_.begin() + index);
}

int TStringList::Add(const std::string& s) {
    if (!sorted_) {
        items_.push_back(s);
        return Count() - 1;
    }
    int index;
    // Find gives the first equal line or else the insertion point. dupIgnore keeps the spelling
    // already stored; dupAccept goes on and puts s in front of its equals.
    if (Find(s, index)) {
        if (duplicates_ == dupIgnore) return index;
        if (duplicates_ == dupError) throw EListError("String list does not allow duplicates");
    }
    items_.insert(items_.begin() + index, s);
    return index;
}

int TStringList::IndexOf(std::string_view s) const {
    if (!sorted_) return TStrings::IndexOf(s);
    int index;
    return Find(s, index) ? index : -1;
}

bool TStringList::Find(std::string_view s, int& index) const {
    // The first position not before s; with duplicates this is the first equal one.
    auto it = std::lower_bound(items_.begin(), items_.end(), s,
                               [](const std::string& item, std::string_view key) {
                                   return CompareAsciiNoCase(item, key) < 0;
                               });
    index = static_cast<int>(it - items_.begin());
    return it != items_.end() && CompareAsciiNoCase(*it, s) == 0;
}

void TStringList::Sort() {
    // Stable, so lines that differ only in case keep their order.
    std::stable_sort(items_.begin(), items_.end(), [](const std::string& a, const std::string& b) {
        return CompareAsciiNoCase(a, b) < 0;
    });
}

void TStringList::SetSorted(bool sorted) {
    // Only the change to sorted needs a sort, as Add keeps the order from then on. Duplicates
    // already in the list stay, whatever Duplicates() says.
    if (sorted && !sorted_) Sort();
    sorted_ = sorted;
}

} // namespace kardeno
