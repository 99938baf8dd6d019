// Lists of text lines: the abstract TStrings and the TStringList that holds
// them, with "name=value" access and line-break conversion.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"

namespace kardeno {

// Whether a sorted TStringList takes a string it already holds.
enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TObject {
public:
    const char* ClassName() const override { return "TStrings"; }

    virtual int Count() const = 0;
    // Index out of range raises EListError in all of these.
    virtual std::string Get(int index) const = 0;
    virtual void Put(int index, const std::string& s) = 0;
    virtual void Insert(int index, const std::string& s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    // Appends s (a sorted list puts it in order) and returns its index.
    virtual int Add(const std::string& s);
    // The first line equal to s without regard to ASCII case, or -1.
    virtual int IndexOf(std::string_view s) const;

    std::string Strings(int index) const { return Get(index); }
    std::string operator[](int index) const { return Get(index); }
    void AddStrings(const TStrings& other);
    // Replaces the lines with those of other.
    void Assign(const TStrings& other);

    // Every line followed by CR LF.
    std::string Text() const;
    // Splits at CR LF, LF or CR; a final line break adds no empty line.
    void SetText(std::string_view text);

    // "name=value" lines: the name is everything before the first "=".
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    // The first line whose name equals name without regard to ASCII case, or -1.
    int IndexOfName(std::string_view name) const;
    // The value of the line named name, "" when there is none.
    std::string Values(std::string_view name) const;
    // Sets the value of the line named name, adding it when there is none; an
    // empty value deletes the line.
    void SetValue(std::string_view name, const std::string& value);

    // Lines from a file; text that is not UTF-8 is taken as Windows-1252.
    // EInOutError when the file cannot be read.
    void LoadFromFile(const std::string& fileName);
    // Writes Text() (UTF-8, CR LF) through a temporary file; EInOutError on
    // failure, the old file stays.
    void SaveToFile(const std::string& fileName) const;

protected:
    [[noreturn]] static void IndexError(int index);
};

class TStringList : public TStrings {
public:
    TStringList() = default;
    const char* ClassName() const override { return "TStringList"; }

    int Count() const override { return static_cast<int>(items_.size()); }
    std::string Get(int index) const override { return (*this)[index]; }
    void Put(int index, const std::string& s) override;
    void Insert(int index, const std::string& s) override;
    void Delete(int index) override;
    void Clear() override { items_.clear(); }
    int Add(const std::string& s) override;
    int IndexOf(std::string_view s) const override;

    const std::string& operator[](int index) const;

    // A sorted list keeps its lines in ASCII case-insensitive order; Insert
    // and Put raise EListError on it.
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }
    // Sorted lists only: true when s is in the list; index is its position,
    // or where it would go.
    bool Find(std::string_view s, int& index) const;
    void Sort();

    std::vector<std::string>::const_iterator begin() const { return items_.begin(); }
    std::vector<std::string>::const_iterator end() const { return items_.end(); }

private:
    void CheckIndex(int index) const;
    std::vector<std::string> items_;
    bool sorted_ = false;
    TDuplicates duplicates_ = dupIgnore;
};

} // namespace kardeno
