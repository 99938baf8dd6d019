/*
 * Loads the program's texts from a language module, or from built-in English, and hands them out
 * as UTF-8. A directory scan collects a mask of the modules present; loading tests that mask, so
 * the scan has to come first. A module copies its texts into two byte records, empty slots are
 * filled from English, and date names and the micro prefix then go to program-wide values. Reads
 * address a slot by byte offset and decode it with the code page of FTextLanguage, which therefore
 * has to match the records.
 */
#include "core/langdef.h"

#include "core/failtext.h"

#include "platform/application.h"
#include "platform/dialogs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dlfcn.h>
#include <filesystem>
#include <iconv.h>
#include <system_error>

namespace kardeno {

const TBoundedArray<std::string_view, 0, 15> LanguageDllNames{
    {"", "lang001.dll", "lang031.dll", "lang049.dll", "lang033.dll", "lang039.dll", "lang034.dll",
     "lang007.dll", "lang086.dll", "lang081.dll", "lang385.dll", "lang420.dll", "lang045.dll",
     "lang047.dll", "lang062.dll", ""}};

// Entry n is 1 << (n - 1) and has to agree with LanguageBit for the code in the file name:
// lDeutsch is 3, its module lang049.dll, and both give 4.
const TBoundedArray<uint32_t, 0, 15> LanguageBits{
    {0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 0}};

namespace {
constexpr std::string_view kMissingEn = "Language DLL is missing, load other language?";
constexpr std::string_view kWrongEn = "Wrong DLL, load other language?";
constexpr std::string_view kItalian = "Selezionare altra lingua";
} // namespace

const TBoundedArray<std::string_view, 0, 15> MissingDllTexts{
    {"", kMissingEn, "Taal-DLL ontbreekt, andere taal laden?",
     "Sprache DLL fehlt, andere Sprache suchen?", "Langue dll manque, prenez autre langue?",
     kItalian, kMissingEn, kMissingEn, kMissingEn, kMissingEn, kMissingEn, kMissingEn, kMissingEn,
     kMissingEn, kMissingEn, ""}};

const TBoundedArray<std::string_view, 0, 15> WrongDllTexts{
    {"", kWrongEn, "Verkeerde DLL, andere taal laden?", "Falsche DLL, andere Sprache suchen?",
     "Mal dll, prenez autre langue?", kItalian, kWrongEn, kWrongEn, kWrongEn, kWrongEn, kWrongEn,
     kWrongEn, kWrongEn, kWrongEn, kWrongEn, ""}};

uint16_t LanguageBit(int countryCode) {
    switch (countryCode) {
    case 1:
        return 1;
    case 31:
        return 2;
    case 49:
        return 4;
    case 33:
        return 8;
    case 39:
        return 16;
    case 34:
        return 32;
    case 7:
        return 64;
    case 86:
        return 128;
    case 81:
        return 256;
    case 385:
        return 512;
    case 420:
        return 1024;
    case 45:
        return 2048;
    case 47:
        return 4096;
    case 62:
        return 8192;
    default:
        // An unlisted code counts as English. The mask is only a first test, since loading still
        // looks for the file by its name.
        return 1;
    }
}

const char* LanguageCodePage(TLanguage language) {
    switch (language) {
    case lRussian:
        return "CP1251";
    case lCzech:
    case lYugoslavian:
        return "CP1250";
    case lChinese:
        return "CP936";
    case lJapanese:
        return "CP932";
    default:
        return "CP1252";
    }
}

std::string DecodeLanguageText(std::string_view bytes, TLanguage language) {
    const char* codePage = LanguageCodePage(language);
    if (std::string_view(codePage) == "CP1252") return Cp1252ToUtf8(bytes);
    iconv_t cd = iconv_open("UTF-8", codePage);
    if (cd == reinterpret_cast<iconv_t>(-1)) return Cp1252ToUtf8(bytes);
    // Four output bytes per input byte leave room for a converted character or the three-byte
    // replacement; 10 bytes of input get a buffer of 44.
    std::string out(bytes.size() * 4 + 4, '\0');
    std::string in(bytes);
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        // iconv moves both pointers past what it converted, so after an error inPtr stands on the
        // offending byte. EINVAL is a sequence cut off at the end, such as the first half of a
        // two-byte CP936 character.
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) break;
        if (errno != EILSEQ && errno != EINVAL) break;
        // An undecodable byte: the replacement character, then go on.
        static constexpr char replacement[] = "\xEF\xBF\xBD";
        if (outLeft < 3) break;
        std::copy(replacement, replacement + 3, outPtr);
        outPtr += 3;
        outLeft -= 3;
        ++inPtr;
        --inLeft;
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

namespace {

bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

using TEntryPoint = bool (*)(void*);

} // namespace

TLanguageTexts::TLanguageTexts(std::string programDir)
    : FProgramDir(IncludeTrailingPathDelimiter(programDir)) {}

TLanguageTexts::~TLanguageTexts() {
    UnloadLanguageDll();
}

void TLanguageTexts::ScanLanguageDlls(uint16_t instrumentChannels) {
    wInstrumentChannels = instrumentChannels;
    FLanguageMask = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(FProgramDir, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::string name = it->path().filename().string();
        // Eight characters keep the indexes 4 to 6 and the four-character suffix below inside the
        // name.
        if (name.size() < 8) continue;
        if (!SameNoCase(std::string_view(name).substr(0, 4), "lang") ||
            !SameNoCase(std::string_view(name).substr(name.size() - 4), ".dll"))
            continue;
        int code = 0;
        bool digits = true;
        for (size_t i = 4; i < 7; ++i) {
            if (name[i] < '0' || name[i] > '9') {
                digits = false;
                break;
            }
            // Leading zeros drop out: "031" runs through 0, 3 and 31, which LanguageBit turns into
            // 2.
            code = code * 10 + (name[i] - '0');
        }
        if (!digits) continue;
        FLanguageMask |= LanguageBit(code);
    }
}

void* TLanguageTexts::EntryPoint(const char* name) const {
    return FhLanguageDll != nullptr ? dlsym(FhLanguageDll, name) : nullptr;
}

void TLanguageTexts::UnloadLanguageDll() {
    if (FhLanguageDll != nullptr) dlclose(FhLanguageDll);
    FhLanguageDll = nullptr;
}

bool TLanguageTexts::LoadLanguageDll(uint32_t bit, std::string_view dllName,
                                     std::string_view missing, std::string_view wrong,
                                     std::string& message) {
    // Set before the first test so that the early returns below carry it; only a module reporting
    // another name changes it to wrong.
    message = std::string(missing);
    if ((FLanguageMask & bit) == 0) return false;
    UnloadLanguageDll();
    std::string path = FindFileNoCase(FProgramDir, std::string(dllName));
    if (path.empty() || !FileExists(path)) return false;
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
    // entry names, which the modules share, out of global symbol lookup.
    FhLanguageDll = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (FhLanguageDll == nullptr) return false;
    auto retrieve = reinterpret_cast<TEntryPoint>(EntryPoint("RetrieveDLLName"));
    if (retrieve == nullptr || EntryPoint("CopyAppStringsToRecord") == nullptr ||
        EntryPoint("CopyMenuStringsToRecord") == nullptr) {
        UnloadLanguageDll();
        return false;
    }
    // Room for a length byte and 11 characters, as in "lang031.dll". The module gets only the
    // pointer, so it has to stay within these 12 bytes.
    std::array<uint8_t, 12> buffer{};
    if (!retrieve(buffer.data())) {
        UnloadLanguageDll();
        return false;
    }
    size_t length = std::min<size_t>(buffer[0], buffer.size() - 1);
    std::string_view reported(reinterpret_cast<const char*>(buffer.data() + 1), length);
    if (!SameNoCase(reported, dllName)) {
        UnloadLanguageDll();
        message = std::string(wrong);
        return false;
    }
    return true;
}

bool TLanguageTexts::LoadModule(TLanguage language) {
    if (language < lEnglish || language > lBahasa) return false;
    std::string message;
    if (!LoadLanguageDll(LanguageBits[language], LanguageDllNames[language],
                         MissingDllTexts[language], WrongDllTexts[language], message))
        return false;
    auto copyApp = reinterpret_cast<TEntryPoint>(EntryPoint("CopyAppStringsToRecord"));
    auto copyMenu = reinterpret_cast<TEntryPoint>(EntryPoint("CopyMenuStringsToRecord"));
    // The texts go to local records first, so a module that fails halfway leaves the present ones
    // as they were.
    TAppStrings app{};
    TMenuStrings menu{};
    if (!copyApp(app.data()) || !copyMenu(menu.data())) {
        UnloadLanguageDll();
        return false;
    }
    FAppStrings = app;
    FMenuStrings = menu;
    return true;
}

// Tries the chosen language, then the English module, then the built-in English. Either
// substitution changes the setting to English and shows a warning; llLoaded is also returned when
// the English module stood in for the chosen one.
TLanguageLoad TLanguageTexts::LoadLanguageStrings(TApplicationSettings& settings) {
    UnloadLanguageDll();
    const TLanguage chosen = settings.lAppLanguage();
    bool loaded = LoadModule(chosen);
    if (loaded) {
        FTextLanguage = chosen;
        FillGapsFromEnglish();
    } else {
        // English instead: its module, else the texts built into the program.
        loaded = chosen != lEnglish && LoadModule(lEnglish);
        if (loaded)
            FillGapsFromEnglish();
        else
            UseBuiltInEnglish();
        FTextLanguage = lEnglish;
        settings.SetlAppLanguage(lEnglish);
        // Composed after the switch, so the warning itself reads in English; chosen still holds
        // the language that failed.
        std::string text;
        if (chosen >= lEnglish && chosen <= lBahasa)
            text =
                FillPlaces(AppText<39513>(), {std::string(LanguageDllNames[chosen]), FProgramDir});
        else
            text = FillPlaces(AppText<39823>(), {settings.sUnknownLanguage()});
        DialogService().MessageBox(text, MenuText<12457>(), MB_OK | MB_ICONWARNING);
    }
    ApplyLanguageDateNames();
    MicroPrefix = CutChars(AppText<7385>(), 2);
    return loaded ? llLoaded : llNotLoaded;
}

void TLanguageTexts::FillGapsFromEnglish() {
    TAppStrings app{};
    TMenuStrings menu{};
    lang::FillEnglishAppStrings(app.data());
    lang::FillEnglishMenuStrings(menu.data());
    auto fill = [](uint8_t* record, const uint8_t* english, const auto& slots) {
        for (const lang::TTextSlot& slot : slots) {
            const auto at = static_cast<size_t>(slot.Offset);
            // A slot starts with its length byte, so 0 marks an empty text. That byte is copied
            // along: an English text of 5 characters takes 6 bytes.
            if (record[at] != 0 || english[at] == 0) continue;
            std::copy(english + at, english + at + 1 + english[at], record + at);
        }
    };
    fill(FAppStrings.data(), app.data(), lang::AppSlots);
    fill(FMenuStrings.data(), menu.data(), lang::MenuSlots);
}

// Both statics are initialised on the first call, the second only to run the fill once; later
// calls return the same object.
const TLanguageTexts& BuiltInEnglishTexts() {
    static TLanguageTexts texts("");
    static const bool filled = [] {
        texts.UseBuiltInEnglish();
        return true;
    }();
    (void)filled;
    return texts;
}

void TLanguageTexts::UseBuiltInEnglish() {
    lang::FillEnglishAppStrings(FAppStrings.data());
    lang::FillEnglishMenuStrings(FMenuStrings.data());
    FTextLanguage = lEnglish;
}

// Changes the process-wide FormatSettings, from which styled dates take their month names. The
// four tables lie back to back: 41813 + 12 * 11 = 41945, 41945 + 12 * 9 = 42053, 42053 + 7 * 12 =
// 42137.
void TLanguageTexts::ApplyLanguageDateNames() const {
    TFormatSettings& fs = FormatSettings();
    for (int m = 0; m < 12; ++m) {
        fs.LongMonthNames[m] = AppTextAt(41813 + 11 * m);
        fs.ShortMonthNames[m] = AppTextAt(41945 + 9 * m);
    }
    for (int d = 0; d < 7; ++d) {
        fs.LongDayNames[d] = AppTextAt(42053 + 12 * d);
        fs.ShortDayNames[d] = AppTextAt(42137 + 5 * d);
    }
}

// Cuts the stored length to the slot's capacity and to the bytes left in the record: a length byte
// of 200 with capacity 10 reads 10 bytes. The offset has to lie inside the record; callers look it
// up in the slot table first.
std::string TLanguageTexts::ReadSlot(const uint8_t* record, size_t size, int32_t offset,
                                     int32_t capacity) const {
    size_t start = static_cast<size_t>(offset);
    size_t length = std::min<size_t>(record[start], static_cast<size_t>(capacity));
    length = std::min(length, size - start - 1);
    return DecodeLanguageText(
        std::string_view(reinterpret_cast<const char*>(record + start + 1), length), FTextLanguage);
}

namespace {
const TTestTextSource* TestTextSource = nullptr;
}

// Keeps the pointer without taking ownership, so the source has to outlive its use; null returns
// reading to the records.
void InstallTestTextSource(const TTestTextSource* source) {
    TestTextSource = source;
}

const TTestTextSource* InstalledTestTextSource() {
    return TestTextSource;
}

std::string TLanguageTexts::AppTextAt(int32_t offset) const {
    // Checked before the test source is asked, so an offset without a slot raises ERangeError with
    // or without one.
    int32_t capacity = lang::SlotCapacity(lang::AppSlots, offset);
    if (capacity <= 0) throw ERangeError("No application text at " + std::to_string(offset));
    if (TestTextSource) return TestTextSource->AppText(offset);
    return ReadSlot(FAppStrings.data(), FAppStrings.size(), offset, capacity);
}

std::string TLanguageTexts::MenuTextAt(int32_t offset) const {
    int32_t capacity = lang::SlotCapacity(lang::MenuSlots, offset);
    if (capacity <= 0) throw ERangeError("No menu text at " + std::to_string(offset));
    if (TestTextSource) return TestTextSource->MenuText(offset);
    return ReadSlot(FMenuStrings.data(), FMenuStrings.size(), offset, capacity);
}

} // namespace kardeno
