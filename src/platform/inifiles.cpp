#include "platform/inifiles.h"

#include "platform/asciiscan.h"

#include <algorithm>
#include <cerrno>
#include <unordered_set>
#include <vector>

#include <sys/stat.h>

namespace kardeno {

// ------------------------------------------------------------- the document

// The file as a list of lines, each kept with its own bytes and line end, so
// that lines nobody writes come out exactly as they came in. The lines are
// grouped by section: group 0 holds the lines before the first header (often
// none), every later group starts with its header line. Every header and
// every key line of a later group is found through one hash table, so that
// reading or writing a key costs a few steps however long its section or the
// file is.
//
// The bytes of all lines, and the names that had to be converted to UTF-8,
// lie in one text of the document; a line holds their places in it. A line
// written anew puts its bytes at the text's end, and the text is compacted
// once more than half of it belongs to no line.
class TIniDocument {
public:
    enum Kind : uint8_t { kOther, kSection, kKey };
    enum Eol : uint8_t { kNoEol, kLf, kCrLf };
    struct Line {
        size_t at = 0, size = 0;         // the bytes without the line end
        size_t nameAt = 0, nameSize = 0; // section or key name, UTF-8, trimmed
        size_t eq = 0;                   // position of the "=" of a key line in the bytes
        size_t hash = 0;                 // NameHash of the name, which compares first
        Eol eol = kNoEol;
        Kind kind = kOther;
        bool ownName = false; // the name lies apart from the bytes (converted)
    };
    using Section = std::vector<Line>; // the header, then its lines

    TIniDocument() : sections_(1) {}
    void Clear();
    // The line end of lines added while the document has none of its own.
    void SetDefaultLineEnd(Eol eol) { defaultEol_ = eol; }
    void Parse(std::string_view bytes);
    std::string Serialize() const;

    std::string_view Raw(const Line& line) const {
        return std::string_view(text_).substr(line.at, line.size);
    }
    std::string_view Name(const Line& line) const {
        return std::string_view(text_).substr(line.nameAt, line.nameSize);
    }
    // The first section of that name; nullptr when there is none.
    const Section* FindSection(std::string_view name) const;
    // The first key line of that name in the section; nullptr when none.
    const Line* FindKey(const Section& section, std::string_view key) const {
        const size_t i = KeyIndex(section, key);
        return i == 0 ? nullptr : &section[i];
    }
    // The value of a key line; it lies in scratch when it had to be converted.
    std::string_view Value(const Line& line, std::string& scratch) const;
    std::string Value(const Line& line) const {
        std::string scratch;
        return std::string(Value(line, scratch));
    }
    // The sections with a header, in file order.
    template <class F> void ForEachSection(F&& f) const {
        for (size_t i = 1; i < sections_.size(); ++i)
            f(sections_[i]);
    }

    bool SetValue(std::string_view section, std::string_view key, std::string_view value,
                  bool alwaysQuote);
    bool DeleteKey(std::string_view section, std::string_view key);
    bool EraseSection(std::string_view section);

private:
    // The line of the bytes text_[at, at + size).
    Line MakeLine(size_t at, size_t size, Eol eol, bool first);
    // The line of these bytes, put at the text's end.
    Line AddLine(std::string_view raw, bool first);
    // The same in place of line, keeping its line end.
    Line ReplaceLine(const Line& line, std::string_view raw);
    // Notes that the line's bytes belong to no line any more.
    void Drop(const Line& line);
    // Moves the lines' bytes into a text of their own when more than half of
    // the text is waste; no line may be held apart from sections_ meanwhile.
    void CompactIfWasteful();
    void EnsureLineEnd(Line& line) const;
    bool IsBlank(const Line& line) const;
    size_t KeyIndex(const Section& section, std::string_view key) const; // 0: none
    size_t IndexOf(std::string_view name) const; // 0 when there is no such section

    // The table: open addressing with linear probing, at most half full,
    // never a slot freed (a removal builds it anew). A header is held as line
    // 0 of its group. Lines go in in file order (a new key or section comes
    // after every line of its kind already there), and equal names share
    // their hash and so their first slot: the first match along the probe is
    // the first section or key of that name, as the file's readers take it.
    struct Slot {
        uint32_t group = kFree;
        uint32_t line = 0;
        size_t hash = 0;
    };
    static constexpr uint32_t kFree = UINT32_MAX;
    static size_t SlotHash(size_t hash, size_t group, size_t line) {
        return line == 0 ? hash : (hash ^ (group * 0x9E3779B97F4A7C15ull)) * 0xD6E8FEB86659FD93ull;
    }
    // Puts a line in place into the table, which has room for it.
    void Index(size_t group, size_t line);
    // Builds the table anew when more lines would fill it over half, and
    // tells so: it then holds every line in place.
    bool Regrown(size_t more);
    void Reindex();
    std::vector<Section> sections_;
    std::string text_;
    size_t waste_ = 0;    // bytes of text_ that belong to no line
    std::string scratch_; // a line being put together
    // The line end of lines added: the first one the file has, else the
    // default of the document's owner.
    Eol fileEol_ = kNoEol, defaultEol_ = kCrLf;
    Eol NewEol() const { return fileEol_ != kNoEol ? fileEol_ : defaultEol_; }
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

namespace {
const std::string_view kBom = "\xEF\xBB\xBF";

using ascii::NameHash;

// Trim's result without a copy.
std::string_view Trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

// Trim(ToUtf8Lenient(s)), in place when s is UTF-8 already, else in
// converted: blanks are single bytes in either encoding, so they may go first.
std::string_view TrimmedUtf8(std::string_view s, std::string& converted) {
    const std::string_view t = Trimmed(s);
    if (IsValidUtf8(t)) return t;
    converted = Cp1252ToUtf8(t);
    return converted;
}

// Windows-1252 when every character has a byte there and the bytes read back
// as the same text; UTF-8 otherwise. ASCII text is the same in both.
void AppendEncodedText(std::string& out, std::string_view utf8) {
    if (ascii::IsAscii(utf8)) {
        out.append(utf8);
        return;
    }
    std::string cp;
    if (Utf8ToCp1252(utf8, cp) && ToUtf8Lenient(cp) == utf8)
        out.append(cp);
    else
        out.append(utf8);
}

// A value that reading would change (blanks at an end, enclosing quotes) is
// written inside quotes, and so is every value when alwaysQuote is set.
void AppendEncodedValue(std::string& out, std::string_view utf8, bool alwaysQuote) {
    const bool quoted = utf8.size() >= 2 && utf8.front() == '"' && utf8.back() == '"';
    const bool quote = alwaysQuote || quoted || Trimmed(utf8).size() != utf8.size();
    if (quote) out += '"';
    AppendEncodedText(out, utf8);
    if (quote) out += '"';
}

[[noreturn]] void Refuse(const std::string& what, std::string_view text) {
    throw EIniFileException("Invalid ini " + what + " \"" + ToUtf8Lenient(text) + "\"");
}

void CheckLineSafe(const std::string& what, std::string_view text) {
    if (ascii::FindByte(text, '\r', '\n', '\0') != std::string_view::npos) Refuse(what, text);
}

// The checked names and value, trimmed and in UTF-8: in place when they are
// UTF-8 already, else in the converted strings.
std::string_view CheckedSection(std::string_view section, std::string& converted) {
    CheckLineSafe("section name", section);
    const std::string_view name = TrimmedUtf8(section, converted);
    if (name.empty() || name.find(']') != std::string_view::npos) Refuse("section name", section);
    return name;
}

std::string_view CheckedKey(std::string_view key, std::string& converted) {
    CheckLineSafe("key", key);
    const std::string_view name = TrimmedUtf8(key, converted);
    if (name.empty() || name.find('=') != std::string_view::npos || name[0] == ';' ||
        name[0] == '[')
        Refuse("key", key);
    return name;
}

std::string_view CheckedValue(std::string_view value, std::string& converted) {
    CheckLineSafe("value", value);
    if (IsValidUtf8(value)) return value;
    converted = Cp1252ToUtf8(value);
    return converted;
}

std::string UpperName(std::string_view name) {
    return UpperCase(name);
}
} // namespace

TIniDocument::Line TIniDocument::MakeLine(size_t at, size_t size, Eol eol, bool first) {
    Line line;
    line.at = at;
    line.size = size;
    line.eol = eol;
    std::string_view s = std::string_view(text_).substr(at, size);
    const size_t skip = first && s.substr(0, kBom.size()) == kBom ? kBom.size() : 0;
    s.remove_prefix(skip);
    const std::string_view t = Trimmed(s);
    if (t.empty() || t[0] == ';') return line;
    std::string_view name;
    size_t eq = 0;
    if (t[0] == '[') {
        const size_t close = t.find(']');
        if (close != std::string_view::npos) {
            line.kind = kSection;
            name = Trimmed(t.substr(1, close - 1));
        }
    }
    if (line.kind == kOther) {
        eq = s.find('=');
        if (eq == std::string_view::npos) return line;
        name = Trimmed(s.substr(0, eq));
        if (name.empty()) return line;
        line.kind = kKey;
        line.eq = skip + eq;
    }
    line.nameAt = static_cast<size_t>(name.data() - text_.data());
    line.nameSize = name.size();
    if (!IsValidUtf8(name)) {
        const std::string converted = Cp1252ToUtf8(name);
        line.nameAt = text_.size();
        line.nameSize = converted.size();
        line.ownName = true;
        text_.append(converted);
    }
    line.hash = NameHash(Name(line));
    return line;
}

TIniDocument::Line TIniDocument::AddLine(std::string_view raw, bool first) {
    const size_t at = text_.size();
    text_.append(raw);
    return MakeLine(at, raw.size(), NewEol(), first);
}

TIniDocument::Line TIniDocument::ReplaceLine(const Line& line, std::string_view raw) {
    Drop(line);
    Line added = AddLine(raw, false);
    added.eol = line.eol;
    return added;
}

void TIniDocument::Drop(const Line& line) {
    waste_ += line.size + (line.ownName ? line.nameSize : 0);
}

void TIniDocument::CompactIfWasteful() {
    if (waste_ < 4096 || waste_ * 2 < text_.size()) return;
    std::string text;
    text.reserve(text_.size() - waste_);
    for (Section& section : sections_)
        for (Line& line : section) {
            const size_t at = text.size();
            text.append(text_, line.at, line.size);
            if (line.ownName) {
                const size_t nameAt = text.size();
                text.append(text_, line.nameAt, line.nameSize);
                line.nameAt = nameAt;
            } else if (line.kind != kOther) {
                line.nameAt = line.nameAt - line.at + at;
            }
            line.at = at;
        }
    text_ = std::move(text);
    waste_ = 0;
}

void TIniDocument::Clear() {
    sections_.assign(1, Section());
    slots_.clear();
    used_ = 0;
    text_.clear();
    waste_ = 0;
    fileEol_ = kNoEol;
}

void TIniDocument::Parse(std::string_view bytes) {
    Clear();
    text_.assign(bytes);
    // Names converted while parsing go after the file's bytes.
    const size_t total = bytes.size();
    size_t pos = 0;
    bool first = true;
    while (pos < total) {
        const size_t nl = std::string_view(text_.data(), total).find('\n', pos);
        size_t end;
        Eol eol;
        if (nl == std::string::npos) {
            end = total;
            eol = kNoEol;
        } else if (nl > pos && text_[nl - 1] == '\r') {
            end = nl - 1;
            eol = kCrLf;
        } else {
            end = nl;
            eol = kLf;
        }
        const size_t at = pos;
        pos = nl == std::string::npos ? total : nl + 1;
        const Line line = MakeLine(at, end - at, eol, first);
        first = false;
        if (line.kind == kSection) sections_.emplace_back();
        sections_.back().push_back(line);
        // Lines added later end as the file's first line does.
        if (fileEol_ == kNoEol) fileEol_ = eol;
    }
    Reindex();
}

std::string TIniDocument::Serialize() const {
    size_t size = 0;
    for (const Section& section : sections_)
        for (const Line& line : section)
            size += line.size + (line.eol == kCrLf ? 2 : line.eol == kLf ? 1 : 0);
    std::string out;
    out.reserve(size);
    for (const Section& section : sections_)
        for (const Line& line : section) {
            out.append(text_, line.at, line.size);
            if (line.eol == kCrLf)
                out.append("\r\n", 2);
            else if (line.eol == kLf)
                out += '\n';
        }
    return out;
}

bool TIniDocument::Regrown(size_t more) {
    if (2 * (used_ + more) <= slots_.size()) return false;
    Reindex();
    return true;
}

void TIniDocument::Index(size_t group, size_t line) {
    const size_t hash = sections_[group][line].hash;
    const size_t mask = slots_.size() - 1;
    size_t i = SlotHash(hash, group, line) & mask;
    while (slots_[i].group != kFree)
        i = (i + 1) & mask;
    slots_[i] = Slot{static_cast<uint32_t>(group), static_cast<uint32_t>(line), hash};
    ++used_;
}

void TIniDocument::Reindex() {
    size_t count = 0;
    for (size_t g = 1; g < sections_.size(); ++g)
        for (const Line& line : sections_[g])
            count += line.kind != kOther;
    size_t size = 16;
    while (size < 2 * count + 2)
        size *= 2;
    slots_.assign(size, Slot());
    used_ = 0;
    for (size_t g = 1; g < sections_.size(); ++g) {
        const Section& lines = sections_[g];
        for (size_t l = 0; l < lines.size(); ++l)
            if (lines[l].kind == (l == 0 ? kSection : kKey)) Index(g, l);
    }
}

size_t TIniDocument::IndexOf(std::string_view name) const {
    if (slots_.empty()) return 0;
    const size_t hash = NameHash(name);
    const size_t mask = slots_.size() - 1;
    const Slot* slots = slots_.data();
    for (size_t i = SlotHash(hash, 0, 0) & mask; slots[i].group != kFree; i = (i + 1) & mask)
        if (slots[i].hash == hash && slots[i].line == 0 &&
            ascii::SameText(Name(sections_[slots[i].group].front()), name))
            return slots[i].group;
    return 0;
}

const TIniDocument::Section* TIniDocument::FindSection(std::string_view name) const {
    const size_t i = IndexOf(name);
    return i == 0 ? nullptr : &sections_[i];
}

size_t TIniDocument::KeyIndex(const Section& section, std::string_view key) const {
    if (slots_.empty()) return 0;
    const size_t group = static_cast<size_t>(&section - sections_.data());
    const size_t hash = NameHash(key);
    const size_t mask = slots_.size() - 1;
    const Slot* slots = slots_.data();
    for (size_t i = SlotHash(hash, group, 1) & mask; slots[i].group != kFree; i = (i + 1) & mask)
        if (slots[i].hash == hash && slots[i].group == group && slots[i].line != 0 &&
            ascii::SameText(Name(section[slots[i].line]), key))
            return slots[i].line;
    return 0;
}

std::string_view TIniDocument::Value(const Line& line, std::string& scratch) const {
    // A value ends at a NUL byte, as a C string does, and at a CR that ends
    // no line, so that every value read can be written again.
    std::string_view raw = Raw(line).substr(line.eq + 1);
    raw = raw.substr(0, ascii::FindByte(raw, '\r', '\0', '\0'));
    std::string_view v = TrimmedUtf8(raw, scratch);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
}

bool TIniDocument::IsBlank(const Line& line) const {
    return line.kind == kOther && Trimmed(Raw(line)).empty();
}

void TIniDocument::EnsureLineEnd(Line& line) const {
    if (line.eol == kNoEol) line.eol = NewEol();
}

bool TIniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value,
                            bool alwaysQuote) {
    CompactIfWasteful();
    const size_t index = IndexOf(section);
    std::string& raw = scratch_;
    raw.clear();
    if (index == 0) {
        // A header is never first but in an empty document.
        Section& last = sections_.back();
        const bool empty = sections_.size() == 1 && last.empty();
        if (!last.empty()) EnsureLineEnd(last.back());
        Section added;
        raw += '[';
        AppendEncodedText(raw, section);
        raw += ']';
        added.push_back(AddLine(raw, empty));
        raw.clear();
        AppendEncodedText(raw, key);
        raw += '=';
        AppendEncodedValue(raw, value, alwaysQuote);
        added.push_back(AddLine(raw, false));
        sections_.push_back(std::move(added));
        if (!Regrown(2)) {
            Index(sections_.size() - 1, 0);
            Index(sections_.size() - 1, 1);
        }
        return true;
    }
    Section& lines = sections_[index];
    if (const size_t found = KeyIndex(lines, key)) {
        Line& line = lines[found];
        // An unchanged value keeps its line, unless it must gain its quotes.
        std::string converted;
        if (Value(line, converted) == value) {
            if (!alwaysQuote) return false;
            AppendEncodedValue(raw, value, true);
            if (Trimmed(Raw(line).substr(line.eq + 1)) == raw) return false;
            raw.clear();
        }
        // The key keeps its spelling; a key line is never the file's first.
        raw.append(Trimmed(Raw(line).substr(0, line.eq)));
        raw += '=';
        AppendEncodedValue(raw, value, alwaysQuote);
        line = ReplaceLine(line, raw);
        return true;
    }
    size_t at = lines.size();
    while (at > 1 && IsBlank(lines[at - 1]))
        --at;
    EnsureLineEnd(lines[at - 1]);
    AppendEncodedText(raw, key);
    raw += '=';
    AppendEncodedValue(raw, value, alwaysQuote);
    const Line added = AddLine(raw, false);
    // Only blank lines follow, and no blank line is in the table.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), added);
    if (!Regrown(1)) Index(index, at);
    return true;
}

bool TIniDocument::DeleteKey(std::string_view section, std::string_view key) {
    const size_t index = IndexOf(section);
    if (index == 0) return false;
    Section& lines = sections_[index];
    const auto gone = std::remove_if(lines.begin() + 1, lines.end(), [&](const Line& line) {
        if (line.kind != kKey || !SameText(Name(line), key)) return false;
        Drop(line);
        return true;
    });
    if (gone == lines.end()) return false;
    lines.erase(gone, lines.end());
    Reindex();
    return true;
}

bool TIniDocument::EraseSection(std::string_view section) {
    // The line that follows an erased section is a header, which carries no
    // byte-order mark unless it was first: the next first line reads as it did.
    const auto gone = std::remove_if(sections_.begin() + 1, sections_.end(), [&](const Section& s) {
        if (!SameText(Name(s.front()), section)) return false;
        for (const Line& line : s)
            Drop(line);
        return true;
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

void TCustomIniFile::SetNewFileLineEnd(std::string_view lineEnd) {
    document_->SetDefaultLineEnd(lineEnd == "\n" ? TIniDocument::kLf : TIniDocument::kCrLf);
}

std::string TCustomIniFile::ReadString(std::string_view section, std::string_view key,
                                       const std::string& defaultValue) const {
    return ReadValue(section, key).value_or(defaultValue);
}

std::optional<std::string> TCustomIniFile::ReadValue(std::string_view section,
                                                     std::string_view key) const {
    const TIniDocument& doc = Document();
    const TIniDocument::Section* found = doc.FindSection(Trimmed(section));
    if (!found) return std::nullopt;
    const TIniDocument::Line* line = doc.FindKey(*found, Trimmed(key));
    if (!line) return std::nullopt;
    std::string scratch;
    return std::string(doc.Value(*line, scratch));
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
    std::string convertedSection, convertedKey, convertedValue;
    const std::string_view s = CheckedSection(section, convertedSection);
    const std::string_view k = CheckedKey(key, convertedKey);
    const std::string_view v = CheckedValue(value, convertedValue);
    auto edit = [&](TIniDocument& doc) { return doc.SetValue(s, k, v, alwaysQuote); };
    Change(TEdit(edit));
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
    const TIniDocument::Section* found = doc.FindSection(Trimmed(section));
    if (!found) return;
    std::unordered_set<std::string> seen;
    for (size_t i = 1; i < found->size(); ++i) {
        const TIniDocument::Line& line = (*found)[i];
        if (line.kind == TIniDocument::kKey && seen.insert(UpperName(doc.Name(line))).second)
            strings->Add(std::string(doc.Name(line)));
    }
}

void TCustomIniFile::ReadSectionValues(std::string_view section, TStrings* strings) const {
    if (!strings) return;
    strings->Clear();
    const TIniDocument& doc = Document();
    const TIniDocument::Section* found = doc.FindSection(Trimmed(section));
    if (!found) return;
    std::unordered_set<std::string> seen;
    for (size_t i = 1; i < found->size(); ++i) {
        const TIniDocument::Line& line = (*found)[i];
        if (line.kind == TIniDocument::kKey && seen.insert(UpperName(doc.Name(line))).second)
            strings->Add(std::string(doc.Name(line)) + "=" + doc.Value(line));
    }
}

void TCustomIniFile::ReadSections(TStrings* strings) const {
    if (!strings) return;
    strings->Clear();
    std::unordered_set<std::string> seen;
    const TIniDocument& doc = Document();
    doc.ForEachSection([&](const TIniDocument::Section& s) {
        if (seen.insert(UpperName(doc.Name(s.front()))).second)
            strings->Add(std::string(doc.Name(s.front())));
    });
}

bool TCustomIniFile::SectionExists(std::string_view section) const {
    return Document().FindSection(Trimmed(section)) != nullptr;
}

bool TCustomIniFile::ValueExists(std::string_view section, std::string_view key) const {
    const TIniDocument& doc = Document();
    const TIniDocument::Section* found = doc.FindSection(Trimmed(section));
    return found && doc.FindKey(*found, Trimmed(key));
}

void TCustomIniFile::EraseSection(std::string_view section) {
    std::string s = Trim(section);
    auto edit = [&](TIniDocument& doc) { return doc.EraseSection(s); };
    Change(TEdit(edit));
}

void TCustomIniFile::DeleteKey(std::string_view section, std::string_view key) {
    std::string s = Trim(section), k = Trim(key);
    auto edit = [&](TIniDocument& doc) { return doc.DeleteKey(s, k); };
    Change(TEdit(edit));
}

void TCustomIniFile::Save(const TIniDocument& document) const {
    if (fileName_.empty()) throw EIniFileException("Ini file without a name cannot be written");
    std::string dir = ExtractFilePath(fileName_);
    if (!dir.empty() && !DirectoryExists(dir) && !ForceDirectories(dir))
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

void TIniFile::Change(TEdit edit) {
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

TMemIniFile::TMemIniFile(std::string fileName, const TSectionFilter& keep)
    : TCustomIniFile(std::move(fileName)) {
    if (fileName_.empty()) return;
    TIniSectionFilter filter(keep);
    try {
        ReadFileInPieces(fileName_, [&](std::string_view piece) { filter.Feed(piece); });
    } catch (const EInOutError& e) {
        if (e.ErrorCode != 2 && e.ErrorCode != 3)
            throw EIniFileException("Cannot read " + fileName_ + ": " + e.Message, e.ErrorCode);
        return;
    }
    filter.Finish();
    FLinesLeftOut = filter.Left();
    document_->Parse(filter.Kept());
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

// --------------------------------------------------------- TIniSectionFilter

namespace {
// A line dropped while it is being read keeps only this much of its start:
// enough to tell a section header of any name a filter keeps.
constexpr size_t kDroppedLineStart = 4096;
} // namespace

void TIniSectionFilter::Feed(std::string_view bytes) {
    while (!bytes.empty()) {
        const size_t nl = bytes.find('\n');
        const size_t take = nl == std::string_view::npos ? bytes.size() : nl + 1;
        // A dropped line needs only its start; a kept one is kept whole.
        const size_t room = FInKept ? take
                                    : std::min(take, kDroppedLineStart > FLine.size()
                                                         ? kDroppedLineStart - FLine.size()
                                                         : size_t{0});
        FLine.append(bytes.data(), room);
        FLineSize += take;
        bytes.remove_prefix(take);
        if (nl != std::string_view::npos) {
            Line(FLine);
            FLine.clear();
            FLineSize = 0;
        }
    }
}

void TIniSectionFilter::Finish() {
    if (FLineSize > 0) Line(FLine);
    FLine.clear();
    FLineSize = 0;
}

void TIniSectionFilter::Line(std::string_view line) {
    const bool whole = FLine.size() == FLineSize;
    std::string_view s = line;
    if (!s.empty() && s.back() == '\n') s.remove_suffix(1);
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    if (FFirst && s.substr(0, kBom.size()) == kBom) s.remove_prefix(kBom.size());
    FFirst = false;
    const std::string_view t = Trimmed(s);
    auto keep = [&] { FKept.append(line); };
    auto leave = [&] { ++FLeft; };
    if (t.empty()) {
        if (FInKept || !FSeenHeader) keep();
        return;
    }
    if (t[0] == ';') {
        if (FInKept || !FSeenHeader)
            keep();
        else
            leave();
        return;
    }
    if (t[0] == '[') {
        const size_t close = t.find(']');
        if (close != std::string_view::npos) {
            FSeenHeader = true;
            FInKept = whole && FKeep && FKeep(Trimmed(t.substr(1, close - 1)));
            if (FInKept)
                keep();
            else
                leave();
            return;
        }
    }
    // A name no writer gives a key (an opening bracket) makes no key either.
    const size_t eq = s.find('=');
    const std::string_view name = eq == std::string_view::npos ? s : Trimmed(s.substr(0, eq));
    const bool key = eq != std::string_view::npos && !name.empty() && name[0] != '[';
    // A key before the first section belongs to no section: no reader finds it.
    if (key && FInKept)
        keep();
    else
        leave();
}

} // namespace kardeno
