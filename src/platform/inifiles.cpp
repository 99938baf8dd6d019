#include "platform/inifiles.h"

#include <cerrno>
#include <unordered_set>
#include <vector>

#include <sys/stat.h>

namespace kardeno {

// ------------------------------------------------------------- the document

// The file as a list of lines, each kept with its own bytes and line end, so
// that lines nobody writes come out exactly as they came in.
class TIniDocument {
public:
    static constexpr size_t npos = std::string::npos;
    enum Kind : uint8_t { kOther, kSection, kKey };
    struct Line {
        std::string raw; // the bytes without the line end
        std::string eol; // "\r\n", "\n", or "" for a last line without one
        Kind kind = kOther;
        std::string name; // section or key name, UTF-8, trimmed
        size_t eq = 0;    // position of the "=" of a key line in raw
    };

    void Clear() { lines_.clear(); }
    void Parse(std::string_view bytes);
    std::string Serialize() const;

    size_t FindSection(std::string_view name, size_t from = 0) const;
    // The line after the section's last line: the next header or the end.
    size_t SectionEnd(size_t header) const;
    size_t FindKey(size_t header, std::string_view key) const;
    std::string Value(size_t line) const;
    const std::vector<Line>& Lines() const { return lines_; }

    bool SetValue(const std::string& section, const std::string& key, const std::string& value,
                  bool alwaysQuote);
    bool DeleteKey(std::string_view section, std::string_view key);
    bool EraseSection(std::string_view section);

private:
    static Line MakeLine(std::string raw, std::string eol, bool first);
    void EnsureLineEnd(size_t line);
    bool IsBlank(size_t line) const;
    std::vector<Line> lines_;
};

namespace {
const std::string_view kBom = "\xEF\xBB\xBF";

// Windows-1252 when every character has a byte there and the bytes read back
// as the same text; UTF-8 otherwise.
std::string EncodeText(std::string_view utf8) {
    std::string out;
    if (Utf8ToCp1252(utf8, out) && ToUtf8Lenient(out) == utf8) return out;
    return std::string(utf8);
}

// A value that reading would change (blanks at an end, enclosing quotes) is
// written inside quotes, and so is every value when alwaysQuote is set.
std::string EncodeValue(std::string_view utf8, bool alwaysQuote) {
    std::string encoded = EncodeText(utf8);
    bool quoted = utf8.size() >= 2 && utf8.front() == '"' && utf8.back() == '"';
    if (alwaysQuote || quoted || Trim(utf8).size() != utf8.size()) return '"' + encoded + '"';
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
    std::string name = Trim(ToUtf8Lenient(section));
    if (name.empty() || name.find(']') != std::string::npos) Refuse("section name", section);
    return name;
}

std::string CheckedKey(std::string_view key) {
    CheckLineSafe("key", key);
    std::string name = Trim(ToUtf8Lenient(key));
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
    std::string t = Trim(s);
    if (t.empty() || t[0] == ';') return line;
    if (t[0] == '[') {
        size_t close = t.find(']');
        if (close != std::string::npos) {
            line.kind = kSection;
            line.name = Trim(ToUtf8Lenient(std::string_view(t).substr(1, close - 1)));
            return line;
        }
    }
    size_t eq = s.find('=');
    if (eq == std::string_view::npos) return line;
    std::string name = Trim(ToUtf8Lenient(s.substr(0, eq)));
    if (name.empty()) return line;
    line.kind = kKey;
    line.name = std::move(name);
    line.eq = skip + eq;
    return line;
}

void TIniDocument::Parse(std::string_view bytes) {
    lines_.clear();
    size_t pos = 0;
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
        lines_.push_back(MakeLine(std::move(raw), std::move(eol), lines_.empty()));
    }
}

std::string TIniDocument::Serialize() const {
    std::string out;
    for (const auto& line : lines_)
        out += line.raw + line.eol;
    return out;
}

size_t TIniDocument::FindSection(std::string_view name, size_t from) const {
    for (size_t i = from; i < lines_.size(); ++i)
        if (lines_[i].kind == kSection && SameText(lines_[i].name, name)) return i;
    return npos;
}

size_t TIniDocument::SectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != kSection)
        ++i;
    return i;
}

size_t TIniDocument::FindKey(size_t header, std::string_view key) const {
    for (size_t i = header + 1; i < lines_.size() && lines_[i].kind != kSection; ++i)
        if (lines_[i].kind == kKey && SameText(lines_[i].name, key)) return i;
    return npos;
}

std::string TIniDocument::Value(size_t index) const {
    const Line& line = lines_[index];
    // A value ends at a NUL byte, as a C string does, and at a CR that ends
    // no line, so that every value read can be written again.
    std::string_view raw = std::string_view(line.raw).substr(line.eq + 1);
    raw = raw.substr(0, raw.find_first_of(std::string_view("\r\0", 2)));
    std::string v = Trim(ToUtf8Lenient(raw));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
}

bool TIniDocument::IsBlank(size_t index) const {
    return lines_[index].kind == kOther && Trim(lines_[index].raw).empty();
}

void TIniDocument::EnsureLineEnd(size_t index) {
    if (index < lines_.size() && lines_[index].eol.empty()) lines_[index].eol = "\r\n";
}

bool TIniDocument::SetValue(const std::string& section, const std::string& key,
                            const std::string& value, bool alwaysQuote) {
    std::string encoded = EncodeValue(value, alwaysQuote);
    size_t header = FindSection(section);
    if (header == npos) {
        if (!lines_.empty()) EnsureLineEnd(lines_.size() - 1);
        lines_.push_back(MakeLine("[" + EncodeText(section) + "]", "\r\n", lines_.empty()));
        lines_.push_back(MakeLine(EncodeText(key) + "=" + encoded, "\r\n", false));
        return true;
    }
    size_t found = FindKey(header, key);
    if (found != npos) {
        Line& line = lines_[found];
        // An unchanged value keeps its line, unless it must gain its quotes.
        if (Value(found) == value &&
            (!alwaysQuote || Trim(std::string_view(line.raw).substr(line.eq + 1)) == encoded))
            return false;
        // The key keeps its spelling (and a byte-order mark on the first line).
        std::string name = Trim(std::string_view(line.raw).substr(0, line.eq));
        line = MakeLine(name + "=" + encoded, "\r\n", found == 0);
        return true;
    }
    size_t at = SectionEnd(header);
    while (at > header + 1 && IsBlank(at - 1))
        --at;
    EnsureLineEnd(at - 1);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                  MakeLine(EncodeText(key) + "=" + encoded, "\r\n", false));
    return true;
}

bool TIniDocument::DeleteKey(std::string_view section, std::string_view key) {
    size_t header = FindSection(section);
    if (header == npos) return false;
    bool changed = false;
    for (size_t i = FindKey(header, key); i != npos; i = FindKey(header, key)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
    }
    return changed;
}

bool TIniDocument::EraseSection(std::string_view section) {
    bool changed = false;
    for (size_t h = FindSection(section); h != npos; h = FindSection(section, h)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(h),
                     lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(h)));
        changed = true;
    }
    // A line that moved to the top is read as a first line (byte-order mark).
    if (changed && !lines_.empty()) lines_[0] = MakeLine(lines_[0].raw, lines_[0].eol, true);
    return changed;
}

// ------------------------------------------------------------ TCustomIniFile

TCustomIniFile::TCustomIniFile(std::string fileName)
    : fileName_(std::move(fileName)), document_(std::make_unique<TIniDocument>()) {}

TCustomIniFile::~TCustomIniFile() = default;

std::string TCustomIniFile::ReadString(std::string_view section, std::string_view key,
                                       const std::string& defaultValue) const {
    const TIniDocument& doc = Document();
    std::string s = Trim(section), k = Trim(key);
    size_t header = doc.FindSection(s);
    if (header == TIniDocument::npos) return defaultValue;
    size_t line = doc.FindKey(header, k);
    return line == TIniDocument::npos ? defaultValue : doc.Value(line);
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
    const TIniDocument& doc = Document();
    size_t header = doc.FindSection(Trim(section));
    if (header == TIniDocument::npos) return;
    std::unordered_set<std::string> seen;
    const auto& lines = doc.Lines();
    for (size_t i = header + 1, end = doc.SectionEnd(header); i < end; ++i)
        if (lines[i].kind == TIniDocument::kKey && seen.insert(UpperName(lines[i].name)).second)
            strings->Add(lines[i].name);
}

void TCustomIniFile::ReadSectionValues(std::string_view section, TStrings* strings) const {
    if (!strings) return;
    strings->Clear();
    const TIniDocument& doc = Document();
    size_t header = doc.FindSection(Trim(section));
    if (header == TIniDocument::npos) return;
    std::unordered_set<std::string> seen;
    const auto& lines = doc.Lines();
    for (size_t i = header + 1, end = doc.SectionEnd(header); i < end; ++i)
        if (lines[i].kind == TIniDocument::kKey && seen.insert(UpperName(lines[i].name)).second)
            strings->Add(lines[i].name + "=" + doc.Value(i));
}

void TCustomIniFile::ReadSections(TStrings* strings) const {
    if (!strings) return;
    strings->Clear();
    std::unordered_set<std::string> seen;
    for (const auto& line : Document().Lines())
        if (line.kind == TIniDocument::kSection && seen.insert(UpperName(line.name)).second)
            strings->Add(line.name);
}

bool TCustomIniFile::SectionExists(std::string_view section) const {
    return Document().FindSection(Trim(section)) != TIniDocument::npos;
}

bool TCustomIniFile::ValueExists(std::string_view section, std::string_view key) const {
    const TIniDocument& doc = Document();
    size_t header = doc.FindSection(Trim(section));
    return header != TIniDocument::npos && doc.FindKey(header, Trim(key)) != TIniDocument::npos;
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
