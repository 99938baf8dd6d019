// Ini files: TIniFile works on the file at every call, TMemIniFile keeps the
// file in memory and writes it with UpdateFile.
//
// Format: "[Section]" lines, each followed by "Key=Value" lines; lines starting
// with ";" are comments. Section and key names compare without regard to ASCII
// case and the first match wins. Reading trims names and values and strips one
// pair of double quotes around a value. Lines end in CR LF or LF when read, CR
// LF when written.
//
// Values are UTF-8 in memory. A name or value in the file that is not valid
// UTF-8 is taken as Windows-1252. A written name or value goes into the file in
// Windows-1252 when all its characters have a byte there (so files stay
// 8-bit), else in UTF-8. A value that would lose blanks at either end, or that
// is itself enclosed in double quotes, is written inside double quotes so it
// reads back as written.
//
// Writing changes only the lines concerned; every other line stays byte for
// byte. An existing key keeps its spelling and place; a new key goes after the
// last non-blank line of its section, a new section at the end of the file.
// Each write replaces the file through a temporary file in the same directory
// (fsync, rename), so a failure raises EIniFileException and keeps the old
// file. Write* refuses empty names, CR, LF or NUL anywhere, "]" in a section
// name, and "=" in a key or a key starting with ";" or "[" (EIniFileException,
// nothing written).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/object.h"
#include "platform/stringlist.h"
#include "platform/sysutils.h"

namespace kardeno {

class TIniDocument; // the parsed lines, shared by both kinds of ini file

class TCustomIniFile : public TObject {
public:
    explicit TCustomIniFile(std::string fileName);
    ~TCustomIniFile() override;
    const char* ClassName() const override { return "TCustomIniFile"; }

    const std::string& FileName() const { return fileName_; }

    // A value ends at the line's end, or at a NUL byte or a lone CR in it.
    std::string ReadString(std::string_view section, std::string_view key,
                           const std::string& defaultValue) const;
    // ReadString's value; nothing when the key is missing.
    std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const;
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    // Writes the value inside double quotes whatever it holds; it reads back unchanged.
    void WriteQuotedString(std::string_view section, std::string_view key, std::string_view value);
    // Decimal or "$"/"0x" hexadecimal; the default when missing or not a number.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t defaultValue) const;
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);
    // Any non-zero integer is true; the default when missing or not a number.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    void WriteBool(std::string_view section, std::string_view key, bool value); // "1" or "0"
    // StrToFloat's form ("." always); the default when missing or not a number.
    Extended ReadFloat(std::string_view section, std::string_view key, Extended defaultValue) const;
    void WriteFloat(std::string_view section, std::string_view key, Extended value); // FloatToStr

    // The key names of the section, its "name=value" lines, and the section
    // names, each name once (first spelling). strings is cleared first.
    void ReadSection(std::string_view section, TStrings* strings) const;
    void ReadSectionValues(std::string_view section, TStrings* strings) const;
    void ReadSections(TStrings* strings) const;
    bool SectionExists(std::string_view section) const; // a header is there

    // Lines added end as the file's first line does; in a file without a
    // line end of its own (new or empty) they end in lineEnd, "\r\n" unless
    // set to "\n".
    void SetNewFileLineEnd(std::string_view lineEnd);
    bool ValueExists(std::string_view section, std::string_view key) const;

    // Removes every section of that name with all its lines.
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view key);

    // Writes pending changes (TMemIniFile); nothing for TIniFile.
    virtual void UpdateFile() = 0;

protected:
    void WriteValue(std::string_view section, std::string_view key, std::string_view value,
                    bool alwaysQuote);
    // The document as the reads should see it.
    virtual const TIniDocument& Document() const = 0;
    // An edit of the document, borrowed for the one call it is given to; it
    // returns whether it changed anything.
    class TEdit {
    public:
        template <class F> explicit TEdit(F& edit) : edit_(&edit), run_(&Run<F>) {}
        bool operator()(TIniDocument& document) const { return run_(edit_, document); }

    private:
        template <class F> static bool Run(void* edit, TIniDocument& document) {
            return (*static_cast<F*>(edit))(document);
        }
        void* edit_;
        bool (*run_)(void*, TIniDocument&);
    };
    // Runs edit on the document.
    virtual void Change(TEdit edit) = 0;
    // Writes document to the file, creating a missing directory (as the
    // user's umask allows); EIniFileException on failure.
    void Save(const TIniDocument& document) const;

    std::string fileName_;
    std::unique_ptr<TIniDocument> document_;
};

// Each call sees the file as it is now: the file is read again whenever its
// size, modification time or inode changed. Reading never creates the file; a
// missing or unreadable file reads as empty. Each write is written at once; a
// write to a file that exists but cannot be read raises.
class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(std::string fileName);
    const char* ClassName() const override { return "TIniFile"; }
    void UpdateFile() override {}

protected:
    const TIniDocument& Document() const override;
    void Change(TEdit edit) override;

private:
    struct Stamp {
        uint64_t dev = 0, ino = 0;
        int64_t size = 0, mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
        bool operator==(const Stamp&) const = default;
    };
    // Brings the document up to date; forWrite raises EIniFileException when
    // the file exists but cannot be read.
    void Refresh(bool forWrite) const;
    std::optional<Stamp> CurrentStamp() const;
    mutable std::optional<Stamp> stamp_; // of the file the document came from
};

// Which sections of a file are kept (TMemIniFile with a filter): given a
// section's name, trimmed.
using TSectionFilter = std::function<bool(std::string_view section)>;

// Reads the file once (a missing file gives an empty document; one that exists
// but cannot be read raises EIniFileException) and keeps every change in
// memory until UpdateFile writes the whole file once.
class TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(std::string fileName);
    // Keeps only what keep accepts: the sections whose names it accepts and,
    // before the first section, comments and blank lines. Every other line
    // (those of other sections, keys before the first section, and lines in
    // a kept section that are neither a key, a comment nor blank; a key
    // whose name begins with "[" is none) is left out: not read, and not
    // written back by UpdateFile. The file is read in pieces, so the time
    // follows its size and the memory what is kept.
    TMemIniFile(std::string fileName, const TSectionFilter& keep);
    // A file composed from nothing: the file of that name is not read.
    enum TStartEmpty { StartEmpty };
    TMemIniFile(std::string fileName, TStartEmpty);
    const char* ClassName() const override { return "TMemIniFile"; }
    // Writes the document to FileName(); EIniFileException on failure.
    void UpdateFile() override;
    // Replaces the document with the given file content, or with nothing.
    void LoadFromBytes(std::string_view bytes);
    void Clear();
    // The file content UpdateFile would write.
    std::string ToBytes() const;
    // The lines a filter left out, blank ones not counted.
    size_t LinesLeftOut() const { return FLinesLeftOut; }

protected:
    const TIniDocument& Document() const override { return *document_; }
    void Change(TEdit edit) override { edit(*document_); }

private:
    size_t FLinesLeftOut = 0;
};

// The bytes of an ini text that keep accepts, as TMemIniFile's filter keeps
// them; left counts the non-blank lines left out. feed takes the text in
// pieces of any size, finish ends it (a last line without a line end).
class TIniSectionFilter {
public:
    explicit TIniSectionFilter(TSectionFilter keep) : FKeep(std::move(keep)) {}
    void Feed(std::string_view bytes);
    void Finish();
    std::string& Kept() { return FKept; }
    size_t Left() const { return FLeft; }

private:
    void Line(std::string_view line); // with its line end, if any
    TSectionFilter FKeep;
    std::string FKept;
    std::string FLine;        // the line being read; its start only while dropping
    size_t FLineSize = 0;     // its whole length
    bool FInKept = false;     // in a kept section
    bool FSeenHeader = false; // past the first section header
    bool FFirst = true;       // the file's first line
    size_t FLeft = 0;
};

} // namespace kardeno
