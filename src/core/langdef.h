// Language modules and the two text records they fill.
//
// Every user-interface text but a few fixed ones comes from one language
// module ("lang" + three-digit country code + ".dll", a shared object in the
// program's directory). The module fills the application text record
// (TAppStrings) and the menu text record (TMenuStrings): packed slots of one
// length byte followed by up to "capacity" 8-bit characters, at fixed byte
// offsets. The slot list is lang/slots.txt; the generated lang/slots.h gives
// the offsets and capacities to the code.
//
// Reading texts: AppText<offset>() / MenuText<offset>() for a slot named in
// code (an offset that is not a slot does not compile), AppTextAt(offset) /
// MenuTextAt(offset) for computed offsets (ERangeError when the offset is not
// a slot). Texts come back as UTF-8, decoded from the code page of the loaded
// language; a length byte above the slot's capacity reads as the capacity.
//
// A module exports three entry points, each extern "C" bool Name(void*):
// RetrieveDLLName (writes its own file name as a length-prefixed string of at
// most 11 characters into a 12-byte buffer), CopyAppStringsToRecord and
// CopyMenuStringsToRecord (fill the whole record).
#pragma once

#include "core/appset.h"
#include "core/global.h"
#include "lang/slots.h"
#include "platform/sysutils.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kardeno {

using TAppStrings = std::array<uint8_t, lang::AppStringsSize>;
using TMenuStrings = std::array<uint8_t, lang::MenuStringsSize>;

// Per language ordinal: the module name, the language bit and the two
// questions asked when the module is missing or is the wrong one.
extern const TBoundedArray<std::string_view, 0, 15> LanguageDllNames;
extern const TBoundedArray<uint32_t, 0, 15> LanguageBits;
extern const TBoundedArray<std::string_view, 0, 15> MissingDllTexts;
extern const TBoundedArray<std::string_view, 0, 15> WrongDllTexts;

// Texts a test supplies in place of the records: while one is installed,
// AppText, MenuText, AppTextAt and MenuTextAt answer from it, whatever the
// slots' capacities (AppTextAt and MenuTextAt still refuse an offset that is
// not a slot). The program never installs one.
class TTestTextSource {
public:
    virtual ~TTestTextSource() = default;
    virtual std::string AppText(int32_t offset) const = 0;
    virtual std::string MenuText(int32_t offset) const = 0;
};
// Installs source (nullptr: none); the installed one, or nullptr.
void InstallTestTextSource(const TTestTextSource* source);
const TTestTextSource* InstalledTestTextSource();

class TLanguageTexts;
// The English texts built into the program, for code that has no loaded
// language at hand.
const TLanguageTexts& BuiltInEnglishTexts();

// The bit of a country code; every unknown code counts as English (1).
uint16_t LanguageBit(int countryCode);

// The iconv name of the 8-bit code page a language's texts are written in.
const char* LanguageCodePage(TLanguage language);
// 8-bit text of a language's code page as UTF-8 (undecodable bytes become
// U+FFFD).
std::string DecodeLanguageText(std::string_view bytes, TLanguage language);

// How LoadLanguageStrings ended.
enum TLanguageLoad {
    llLoaded,    // a module filled both records
    llNotLoaded, // no module loaded; the records hold the built-in English texts
};

class TLanguageTexts {
public:
    // programDir: the directory searched for modules (with or without a
    // trailing "/"). The records start zero-filled.
    explicit TLanguageTexts(std::string programDir);
    ~TLanguageTexts();
    TLanguageTexts(const TLanguageTexts&) = delete;
    TLanguageTexts& operator=(const TLanguageTexts&) = delete;

    // Sets wInstrumentChannels to the channel count and fills LanguageMask
    // from the regular files "lang###.dll" (any case) of the program
    // directory.
    void ScanLanguageDlls(uint16_t instrumentChannels);
    uint32_t LanguageMask() const { return FLanguageMask; }

    // Loads dllName from the program directory when bit is in LanguageMask
    // and checks the name it reports. True when it is loaded and the right
    // one. False with message = missing (not present, does not load, lacks
    // an entry point, its RetrieveDLLName answers false) or wrong (reports
    // another name); nothing stays loaded then.
    bool LoadLanguageDll(uint32_t bit, std::string_view dllName, std::string_view missing,
                         std::string_view wrong, std::string& message);

    // Chooses, loads and reads the module of settings.lAppLanguage(); then
    // the date names and MicroPrefix. Unloads a module loaded before. A slot
    // the module leaves empty takes the English text built into the program.
    // When the language is not known (settings.sUnknownLanguage()), or its
    // module is missing, is another one or cannot be used, the English
    // module is taken, else the built-in English texts; lAppLanguage becomes
    // lEnglish and one message box (a warning) says which module was not
    // found where, or which language name is not known. Never ends the
    // program: the result is llLoaded or llNotLoaded (built-in texts).
    TLanguageLoad LoadLanguageStrings(TApplicationSettings& settings);

    // Every slot left empty takes the built-in English text.
    void FillGapsFromEnglish();
    // The records hold the built-in English texts alone.
    void UseBuiltInEnglish();

    // Copies the month and day names into FormatSettings().
    void ApplyLanguageDateNames() const;

    void UnloadLanguageDll();
    void* hLanguageDll() const { return FhLanguageDll; }
    // The language whose code page the texts are decoded with.
    TLanguage TextLanguage() const { return FTextLanguage; }
    void SetTextLanguage(TLanguage language) { FTextLanguage = language; }

    template <int32_t Offset> std::string AppText() const {
        constexpr int32_t capacity = lang::SlotCapacity(lang::AppSlots, Offset);
        static_assert(capacity > 0, "not an application text slot");
        if (const TTestTextSource* source = InstalledTestTextSource())
            return source->AppText(Offset);
        return ReadSlot(FAppStrings.data(), FAppStrings.size(), Offset, capacity);
    }
    template <int32_t Offset> std::string MenuText() const {
        constexpr int32_t capacity = lang::SlotCapacity(lang::MenuSlots, Offset);
        static_assert(capacity > 0, "not a menu text slot");
        if (const TTestTextSource* source = InstalledTestTextSource())
            return source->MenuText(Offset);
        return ReadSlot(FMenuStrings.data(), FMenuStrings.size(), Offset, capacity);
    }
    // The text, or the English built into the program where the slot is
    // empty (records that no module filled).
    template <int32_t Offset> std::string AppTextOrEnglish() const {
        std::string t = AppText<Offset>();
        return t.empty() ? BuiltInEnglishTexts().AppText<Offset>() : t;
    }
    template <int32_t Offset> std::string MenuTextOrEnglish() const {
        std::string t = MenuText<Offset>();
        return t.empty() ? BuiltInEnglishTexts().MenuText<Offset>() : t;
    }
    std::string AppTextAt(int32_t offset) const;
    std::string MenuTextAt(int32_t offset) const;

    TAppStrings& AppStrings() { return FAppStrings; }
    const TAppStrings& AppStrings() const { return FAppStrings; }
    TMenuStrings& MenuStrings() { return FMenuStrings; }
    const TMenuStrings& MenuStrings() const { return FMenuStrings; }

private:
    std::string ReadSlot(const uint8_t* record, size_t size, int32_t offset,
                         int32_t capacity) const;
    void* EntryPoint(const char* name) const;
    // Loads the module of a language and has it fill the records; false
    // (nothing loaded, the records as they were) when it is missing, is
    // another one or fails.
    bool LoadModule(TLanguage language);

    std::string FProgramDir;
    uint32_t FLanguageMask = 0;
    void* FhLanguageDll = nullptr;
    TLanguage FTextLanguage = lEnglish;
    TAppStrings FAppStrings{};
    TMenuStrings FMenuStrings{};
};

} // namespace kardeno
