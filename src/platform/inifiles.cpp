#include "platform/inifiles.h"

#include <algorithm>
#include <cerrno>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <sys/stat.h>

namespace kardeno {

// ------------------------------------------------------------- the document

namespace {
// A name's hash without regard to ASCII case: names that SameText finds equal
// hash alike.
size_t NameHash(std::string_view name) {
    size_t h = 14695981039346656037ull;
    for (char c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return h;
}
} // namespace

// The file as a list of lines, each kept with its own bytes and line end, so
// that lines nobody writes come out exactly as they came in. The lines are
// grouped by section: group 0 holds the lines before the first header (often
// none), every later group starts with its header line. The first group of
// each section name is found through an index, so that reading or writing a
// key costs the length of its section, not of the file.
class TIniDocument {
public:
    enum Kind : uint8_t { kOther, kSection, kKey };
    struct Line {
        std::string raw; // the bytes without the line end
        std::string eol; // "\r\n", "\n", or "" for a last line without one
        Kind kind = kOther;
        std::string name; // section or key name, UTF-8, trimmed
        size_t hash = 0;  // NameHash of name, which compares first
        size_t eq = 0;    // position of the "=" of a key line in raw
    };
    using Section = std::vector<Line>; // the header, then its lines

    TIniDocument() : sections_(1) {}
    void Clear();
    void Parse(std::string_view bytes);
    std::string Serialize() const;

    // The first section of that name; nullptr when there is none.
    const Section* FindSection(std::string_view name) const;
    // The first key line of that name in the section; nullptr when none.
    static const Line* FindKey(const Section& section, std::string_view key) {
        const size_t i = KeyIndex(section, key);
        return i == 0 ? nullptr : &section[i];
    }
    static std::string Value(const Line& line);
    // The sections with a header, in file order.
    template <class F> void ForEachSection(F&& f) const {
        for (size_t i = 1; i < sections_.size(); ++i)
            f(sections_[i]);
    }

    bool SetValue(const std::string& section, const std::string& key, const std::string& value,
                  bool alwaysQuote);
    bool DeleteKey(std::string_view section, std::string_view key);
    bool EraseSection(std::string_view section);

private:
    static Line MakeLine(std::string raw, std::string eol, bool first);
    static void EnsureLineEnd(Line& line);
    static bool IsBlank(const Line& line);
    static size_t KeyIndex(const Section& section, std::string_view key); // 0: none
    size_t IndexOf(std::string_view name) const; // 0 when there is no such section
    void Reindex();
    std::vector<Section> sections_;
    // The NameHash of each section name to the index of the first section
    // with that hash (another name of the same hash is looked for past it).
    std::unordered_map<size_t, size_t> first_;
};

namespace {
const std::string_view kBom = "\xEF\xBB\xBF";

// Trim's result without a copy.
std::string_view Trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

// Trim(ToUtf8Lenient(s)): blanks are single bytes in either encoding, so
// they may go first.
std::string TrimmedUtf8(std::string_view s) {
    return ToUtf8Lenient(Trimmed(s));
}

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Windows-1252 when every character has a byte there and the bytes read back
// as the same text; UTF-8 otherwise.
std::string EncodeText(std::string_view utf8) {
    if (IsAscii(utf8)) return std::string(utf8); // the same bytes in both
    std::string out;
    if (Utf8ToCp1252(utf8, out) && ToUtf8Lenient(out) == utf8) return out;
    return std::string(utf8);
}

// A value that reading would change (blanks at an end, enclosing quotes) is
// written inside quotes, and so is every value when alwaysQuote is set.
std::string EncodeValue(std::string_view utf8, bool alwaysQuote) {
    std::string encoded = EncodeText(utf8);
    bool quoted = utf8.size() >= 2 && utf8.front() == '"' && utf8.back() == '"';
    if (alwaysQuote || quoted || Trimmed(utf8).size() != utf8.size()) return '"' + encoded + '"';
    return encoded;
}

[[noreturn]] void Refuse(const std::string& what, std::string_view text) {
    throw EIniFileException("Invalid ini " + what + " \"" + ToUtf8Lenient(text) + "\"");
}

void CheckLineSafe(const std::string& what, std::string_view text) {
    if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        Refuse(what, text);
}

std::string CheckedSection(std::string_view section) {
    CheckLineSafe("section name", section);
    std::string name = TrimmedUtf8(section);
    if (name.empty() || name.find(']') != std::string::npos) Refuse("section name", section);
    return name;
}

std::string CheckedKey(std::string_view key) {
    CheckLineSafe("key", key);
    std::string name = TrimmedUtf8(key);
    if (name.empty() || name.find('=') != std::string::npos || name[0] == ';' || name[0] == '[')
        Refuse("key", key);
    return name;
}

std::string CheckedValue(std::string_view value) {
    CheckLineSafe("value", value);
    return ToUtf8Lenient(value);
}

std::string UpperName(std::string_view name) {
    return UpperCase(name);
}
} // namespace

TIniDocument::Line TIniDocument::MakeLine(std::string raw, std::string eol, bool first) {
    Line line;
    line.raw = std::move(raw);
    line.eol = std::move(eol);
    std::string_view s = line.raw;
    size_t skip = first && s.substr(0, kBom.size()) == kBom ? kBom.size() : 0;
    s.remove_prefix(skip);
    const std::string_view t = Trimmed(s);
    if (t.empty() || t[0] == ';') return line;
    if (t[0] == '[') {
        size_t close = t.find(']');
        if (close != std::string_view::npos) {
            line.kind = kSection;
            line.name = TrimmedUtf8(t.substr(1, close - 1));
            line.hash = NameHash(line.name);
            return line;
        }
    }
    size_t eq = s.find('=');
    if (eq == std::string_view::npos) return line;
    std::string name = TrimmedUtf8(s.substr(0, eq));
    if (name.empty()) return line;
    line.kind = kKey;
    line.hash = NameHash(name);
    line.name = std::move(name);
    line.eq = skip + eq;
    return line;
}

void TIniDocument::Clear() {
    sections_.assign(1, Section());
    first_.clear();
}

void TIniDocument::Parse(std::string_view bytes) {
    Clear();
    size_t pos = 0;
    bool first = true;
    while (pos < bytes.size()) {
        size_t nl = bytes.find('\n', pos);
        std::string raw, eol;
        if (nl == std::string_view::npos) {
            raw = bytes.substr(pos);
            pos = bytes.size();
        } else {
            size_t end = nl > pos && bytes[nl - 1] == '\r' ? nl - 1 : nl;
            raw = bytes.substr(pos, end - pos);
            eol = bytes.substr(end, nl + 1 - end);
            pos = nl + 1;
        }
        Line line = MakeLine(std::move(raw), std::move(eol), first);
        first = false;
        if (line.kind == kSection) {
            first_.emplace(line.hash, sections_.size());
            sections_.emplace_back();
        }
        sections_.back().push_back(std::move(line));
    }
}

std::string TIniDocument::Serialize() const {
    size_t size = 0;
    for (const Section& section : sections_)
        for (const Line& line : section)
            size += line.raw.size() + line.eol.size();
    std::string out;
    out.reserve(size);
    for (const Section& section : sections_)
        for (const Line& line : section)
            out.append(line.raw).append(line.eol);
    return out;
}

size_t TIniDocument::IndexOf(std::string_view name) const {
    const size_t hash = NameHash(name);
    const auto it = first_.find(hash);
    if (it == first_.end()) return 0;
    if (SameText(sections_[it->second].front().name, name)) return it->second;
    for (size_t i = it->second + 1; i < sections_.size(); ++i)
        if (sections_[i].front().hash == hash && SameText(sections_[i].front().name, name))
            return i;
    return 0;
}

void TIniDocument::Reindex() {
    first_.clear();
    for (size_t i = 1; i < sections_.size(); ++i)
        first_.emplace(sections_[i].front().hash, i);
}

const TIniDocument::Section* TIniDocument::FindSection(std::string_view name) const {
    const size_t i = IndexOf(name);
    return i == 0 ? nullptr : &sections_[i];
}

size_t TIniDocument::KeyIndex(const Section& section, std::string_view key) {
    const size_t hash = NameHash(key);
    for (size_t i = 1; i < section.size(); ++i)
        if (section[i].hash == hash && section[i].kind == kKey && SameText(section[i].name, key))
            return i;
    return 0;
}

std::string TIniDocument::Value(const Line& line) {
    // A value ends at a NUL byte, as a C string does, and at a CR that ends
    // no line, so that every value read can be written again.
    std::string_view raw = std::string_view(line.raw).substr(line.eq + 1);
    raw = raw.substr(0, raw.find_first_of(std::string_view("\r\0", 2)));
    std::string v = TrimmedUtf8(raw);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
}

bool TIniDocument::IsBlank(const Line& line) {
    return line.kind == kOther && Trimmed(line.raw).empty();
}

void TIniDocument::EnsureLineEnd(Line& line) {
    if (line.eol.empty()) line.eol = "\r\n";
}

bool TIniDocument::SetValue(const std::string& section, const std::string& key,
                            const std::string& value, bool alwaysQuote) {
    std::string encoded = EncodeValue(value, alwaysQuote);
    const size_t index = IndexOf(section);
    if (index == 0) {
        // A header is never first but in an empty document.
        Section& last = sections_.back();
        const bool empty = sections_.size() == 1 && last.empty();
        if (!last.empty()) EnsureLineEnd(last.back());
        Section added;
        added.push_back(MakeLine("[" + EncodeText(section) + "]", "\r\n", empty));
        added.push_back(MakeLine(EncodeText(key) + "=" + encoded, "\r\n", false));
        first_.emplace(added.front().hash, sections_.size());
        sections_.push_back(std::move(added));
        return true;
    }
    Section& lines = sections_[index];
    if (const size_t found = KeyIndex(lines, key)) {
        Line& line = lines[found];
        // An unchanged value keeps its line, unless it must gain its quotes.
        if (Value(line) == value &&
            (!alwaysQuote || Trimmed(std::string_view(line.raw).substr(line.eq + 1)) == encoded))
            return false;
        // The key keeps its spelling; a key line is never the file's first.
        const std::string_view name = Trimmed(std::string_view(line.raw).substr(0, line.eq));
        line = MakeLine(std::string(name) + "=" + encoded, "\r\n", false);
        return true;
    }
    size_t at = lines.size();
    while (at > 1 && IsBlank(lines[at - 1]))
        --at;
    EnsureLineEnd(lines[at - 1]);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                 MakeLine(EncodeText(key) + "=" + encoded, "\r\n", false));
    return true;
}

bool TIniDocument::DeleteKey(std::string_view section, std::string_view key) {
    const size_t index = IndexOf(section);
    if (index == 0) return false;
    Section& lines = sections_[index];
    const auto gone = std::remove_if(lines.begin() + 1, lines.end(), [&](const Line& line) {
        return line.kind == kKey && SameText(line.name, key);
    });
    if (gone == lines.end()) return false;
    lines.erase(gone, lines.end());
    return true;
}

bool TIniDocument::EraseSection(std::string_view section) {
    // The line that follows an erased section is a header, which carries no
    // byte-order mark unless it was first: the next first line reads as it did.
    const auto gone = std::remove_if(sections_.begin() + 1, sections_.end(), [&](const Section& s) {
        return SameText(s.front().name, section);
    });
    if (gone == sections_.end()) return false;
    sections_.erase(gone, sections_.end());
    Reindex();
    return true;
}

// ------------------------------------------------------------ TCustomIniFile

TCustomIniFile::TCustomIniFile(std::string fileName)
    : fileName_(std::move(fileName)), document_(std::make_unique<TIniDocument>()) {}

TCustomIniFile::~TCustomIniFile() = default;

std::string TCustomIniFile::ReadString(std::string_view section, std::string_view key,
                                       const std::string& defaultValue) const {
    return ReadValue(section, key).value_or(defaultValue);
}

std::optional<std::string> TCustomIniFile::ReadValue(std::string_view section,
                                                     std::string_view key) const {
    const TIniDocument::Section* found = Document().FindSection(Trimmed(section));
    if (!found) return std::nullopt;
    const TIniDocument::Line* line = TIniDocument::FindKey(*found, Trimmed(key));
    if (!line) return std::nullopt;
    return TIniDocument::Value(*line);
}

void TCustomIniFile::WriteString(std::string_view section, std::string_view key,
                                 std::string_view value) {
    WriteValue(section, key, value, false);
}

void TCustomIniFile::WriteQuotedString(std::string_view section, std::string_view key,
                                       std::string_view value) {
    WriteValue(section, key, value, true);
}

void TCustomIniFile::WriteValue(std::string_view section, std::string_view key,
                                std::string_view value, bool alwaysQuote) {
    std::string s = CheckedSection(section), k = CheckedKey(key), v = CheckedValue(value);
    Change([&](TIniDocument& doc) { return doc.SetValue(s, k, v, alwaysQuote); });
}

int32_t TCustomIniFile::ReadInteger(std::string_view section, std::string_view key,
                                    int32_t defaultValue) const {
    return StrToIntDef(ReadString(section, key, std::string()), defaultValue);
}

void TCustomIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    WriteString(section, key, IntToStr(value));
}

bool TCustomIniFile::ReadBool(std::string_view section, std::string_view key,
                              bool defaultValue) const {
    return StrToIntDef(ReadString(section, key, std::string()), defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

Extended TCustomIniFile::ReadFloat(std::string_view section, std::string_view key,
                                   Extended defaultValue) const {
    Extended value;
    return TextToFloat(ReadString(section, key, std::string()), value) ? value : defaultValue;
}

void TCustomIniFile::WriteFloat(std::string_view section, std::string_view key, Extended value) {
    WriteString(section, key, FloatToStr(value));
}

void TCustomIniFile::ReadSection(std::string_view section, TStrings* strings) const {
    if (!strings) return;
    strings->Clear();
    const TIniDocument::Section* found = Document().FindSection(Trimmed(section));
    if (!found) return;
    std::unordered_set<std::string> seen;
    for (size_t i = 1; i < found->size(); ++i) {
        const TIniDocument::Line& line = (*found)[i];
        if (line.kind == TIniDocument::kKey && seen.insert(UpperName(line.name)).second)
            strings->Add(line.name);
    }
}

void TCustomIniFile::ReadSectionValues(std::string_view section, TStrings* strings) const {
    if (!strings) return;
    strings->Clear();
    const TIniDocument::Section* found = Document().FindSection(Trimmed(section));
    if (!found) return;
    std::unordered_set<std::string> seen;
    for (size_t i = 1; i < found->size(); ++i) {
        const TIniDocument::Line& line = (*found)[i];
        if (line.kind == TIniDocument::kKey && seen.insert(UpperName(line.name)).second)
            strings->Add(line.name + "=" + TIniDocument::Value(line));
    }
}

void TCustomIniFile::ReadSections(TStrings* strings) const {
    if (!strings) return;
    strings->Clear();
    std::unordered_set<std::string> seen;
    Document().ForEachSection([&](const TIniDocument::Section& s) {
        if (seen.insert(UpperName(s.front().name)).second) strings->Add(s.front().name);
    });
}

bool TCustomIniFile::SectionExists(std::string_view section) const {
    return Document().FindSection(Trimmed(section)) != nullptr;
}

bool TCustomIniFile::ValueExists(std::string_view section, std::string_view key) const {
    const TIniDocument::Section* found = Document().FindSection(Trimmed(section));
    return found && TIniDocument::FindKey(*found, Trimmed(key));
}

void TCustomIniFile::EraseSection(std::string_view section) {
    std::string s = Trim(section);
    Change([&](TIniDocument& doc) { return doc.EraseSection(s); });
}

void TCustomIniFile::DeleteKey(std::string_view section, std::string_view key) {
    std::string s = Trim(section), k = Trim(key);
    Change([&](TIniDocument& doc) { return doc.DeleteKey(s, k); });
}

void TCustomIniFile::Save(const TIniDocument& document) const {
    if (fileName_.empty()) throw EIniFileException("Ini file without a name cannot be written");
    std::string dir = ExtractFilePath(fileName_);
    if (!dir.empty() && !DirectoryExists(dir) && !ForceDirectories(dir, 0700))
        throw EIniFileException("Cannot create the directory of " + fileName_);
    try {
        WriteFileAtomic(fileName_, document.Serialize());
    } catch (const EInOutError& e) {
        throw EIniFileException("Cannot write " + fileName_ + ": " + e.Message, e.ErrorCode);
    }
}

// ------------------------------------------------------------------ TIniFile

TIniFile::TIniFile(std::string fileName) : TCustomIniFile(std::move(fileName)) {}

std::optional<TIniFile::Stamp> TIniFile::CurrentStamp() const {
    struct stat st;
    if (fileName_.empty() || stat(fileName_.c_str(), &st) != 0) return std::nullopt;
    Stamp s;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeSec = st.st_mtim.tv_sec;
    s.mtimeNsec = st.st_mtim.tv_nsec;
    s.ctimeSec = st.st_ctim.tv_sec;
    s.ctimeNsec = st.st_ctim.tv_nsec;
    return s;
}

void TIniFile::Refresh(bool forWrite) const {
    std::optional<Stamp> now = CurrentStamp();
    if (!now) {
        int err = errno;
        document_->Clear();
        stamp_.reset();
        if (forWrite && !fileName_.empty() && err != ENOENT && err != ENOTDIR)
            throw EIniFileException("Cannot read " + fileName_, InOutErrorCodeFromErrno(err));
        return;
    }
    if (stamp_ && *stamp_ == *now) return;
    try {
        document_->Parse(ReadFileBytes(fileName_));
        stamp_ = now;
    } catch (const EInOutError& e) {
        document_->Clear();
        stamp_.reset();
        // Writing now would replace content that could not be read.
        if (forWrite)
            throw EIniFileException("Cannot read " + fileName_ + ": " + e.Message, e.ErrorCode);
    }
}

const TIniDocument& TIniFile::Document() const {
    Refresh(false);
    return *document_;
}

void TIniFile::Change(const std::function<bool(TIniDocument&)>& edit) {
    Refresh(true);
    TIniDocument next = *document_;
    if (!edit(next)) return;
    Save(next);
    *document_ = std::move(next);
    stamp_ = CurrentStamp();
}

// --------------------------------------------------------------- TMemIniFile

TMemIniFile::TMemIniFile(std::string fileName) : TCustomIniFile(std::move(fileName)) {
    if (fileName_.empty()) return;
    try {
        document_->Parse(ReadFileBytes(fileName_));
    } catch (const EInOutError& e) {
        if (e.ErrorCode != 2 && e.ErrorCode != 3)
            throw EIniFileException("Cannot read " + fileName_ + ": " + e.Message, e.ErrorCode);
    }
}

TMemIniFile::TMemIniFile(std::string fileName, TStartEmpty) : TCustomIniFile(std::move(fileName)) {}

void TMemIniFile::UpdateFile() {
    Save(*document_);
}

void TMemIniFile::LoadFromBytes(std::string_view bytes) {
    document_->Parse(bytes);
}

void TMemIniFile::Clear() {
    document_->Clear();
}

std::string TMemIniFile::ToBytes() const {
    return document_->Serialize();
}

} // namespace kardeno
