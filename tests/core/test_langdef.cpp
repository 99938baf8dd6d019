// The language loader with real modules copied into temporary program
// directories, and scripted answers to its questions.
#include "core/langdef.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kardeno;
namespace fs = std::filesystem;

namespace {

// The path comes from the running executable, not the working directory, so the modules are found
// wherever the tests are started from. /proc/self/exe exists on Linux only.
fs::path TestBinDir() {
    return fs::canonical("/proc/self/exe").parent_path();
}
// The module is looked for in a "bin" directory beside the one that holds the test binary: for a
// binary in /b/tests it is /b/bin/lang001.dll.
fs::path EnglishModule() {
    return TestBinDir().parent_path() / "bin" / "lang001.dll";
}
fs::path LanguageFixture(const char* name) {
    return TestBinDir() / "langfix" / name;
}

// Loading a language changes program-wide state (date names, the micro prefix), so each test
// starts by saving that state and ends by putting it back. Each test also works in its own
// directory and has its message boxes recorded instead of shown.
class LangDefTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's directory.
        dir = fs::temp_directory_path() /
              ("langdef_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a directory left by an aborted run may already bear this
        // name.
        fs::remove_all(dir);
        fs::create_directories(dir);
        SetDialogService(&dialogs);
        saved = FormatSettings();
        savedMicro = MicroPrefix;
    }
    void TearDown() override {
        // The recorder is a member of the fixture and dies with it, so the global pointer to it
        // has to be dropped first.
        SetDialogService(nullptr);
        FormatSettings() = saved;
        MicroPrefix = savedMicro;
        Application.ResetForTesting();
        fs::remove_all(dir);
    }
    // copy_file throws if the target exists, so one name can be put only once into a directory.
    void Put(const fs::path& from, const char* as) { fs::copy_file(from, dir / as); }

    fs::path dir;
    TRecordingDialogService dialogs;
    TFormatSettings saved;
    std::string savedMicro;
};

} // namespace

TEST(LanguageBitTest, CountryCodes) {
    // Each known country code has a bit of its own. Codes outside the table, here 999 and 0, give
    // 1, the same bit as English.
    const std::pair<int, int> cases[] = {
        {1, 1},    {31, 2},    {49, 4},     {33, 8},    {39, 16},   {34, 32},   {7, 64},  {86, 128},
        {81, 256}, {385, 512}, {420, 1024}, {45, 2048}, {47, 4096}, {62, 8192}, {999, 1}, {0, 1}};
    for (auto [code, bit] : cases)
        EXPECT_EQ(LanguageBit(code), bit) << code;
}

TEST_F(LangDefTest, ScanReadsOnlyNumberedModules) {
    Put(EnglishModule(), "lang999.dll");
    Put(EnglishModule(), "langabc.dll");
    Put(EnglishModule(), "LANG049.DLL");
    fs::create_directory(dir / "lang031.dll"); // a directory is no module
    TLanguageTexts texts(dir.string());
    texts.ScanLanguageDlls(2);
    // 4 is the bit of code 49, found although the file name is in capitals. 2, the bit of code 31,
    // must stay clear because that name belongs to a directory.
    EXPECT_EQ(texts.LanguageMask(), 1u | 4u);
    EXPECT_EQ(wInstrumentChannels, 2);
}

// The choice table: chosen language x modules present. Whatever is
// missing, the program goes on: in the chosen language, or in English (its
// module, else the texts built into the program) with one warning that names
// the module and where it was looked for; nothing asks and nothing ends it.
TEST_F(LangDefTest, MissingOrUnusableModulesFallBackToEnglishWithOneWarning) {
    // A fallback to the English module still counts as llLoaded; llNotLoaded means that no module
    // is in use and the built-in texts serve.
    struct Case {
        const char* name;
        TLanguage chosen;
        std::vector<std::pair<fs::path, const char*>> modules;
        const char* named; // the module the warning names; "" for no warning
        TLanguageLoad result;
        TLanguage finalLanguage;
    };
    const Case cases[] = {
        {"no module at all", lEnglish, {}, "lang001.dll", llNotLoaded, lEnglish},
        {"German only, English chosen",
         lEnglish,
         {{LanguageFixture("lang049.dll"), "lang049.dll"}},
         "lang001.dll",
         llNotLoaded,
         lEnglish},
        {"English copied as Dutch",
         lNederlands,
         {{EnglishModule(), "lang031.dll"}},
         "lang031.dll",
         llNotLoaded,
         lEnglish},
        {"Dutch in capitals",
         lNederlands,
         {{LanguageFixture("lang031.dll"), "lang031.dll"}},
         "",
         llLoaded,
         lNederlands},
        {"English present", lEnglish, {{EnglishModule(), "lang001.dll"}}, "", llLoaded, lEnglish},
        {"French without entry points",
         lFrancais,
         {{LanguageFixture("lang033.dll"), "lang033.dll"}, {EnglishModule(), "lang001.dll"}},
         "lang033.dll",
         llLoaded,
         lEnglish},
        {"German chosen, Dutch and English present",
         lDeutsch,
         {{LanguageFixture("lang031.dll"), "lang031.dll"}, {EnglishModule(), "lang001.dll"}},
         "lang049.dll",
         llLoaded,
         lEnglish},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs an empty directory, or modules of the row before would be found and Put
        // would throw on a repeated name. The recorded boxes are cleared too, so that the count
        // below belongs to this row alone.
        fs::remove_all(dir);
        fs::create_directories(dir);
        dialogs.Clear();
        Application.ResetForTesting();
        for (const auto& [from, as] : c.modules)
            Put(from, as);
        TLanguageTexts texts(dir.string());
        texts.ScanLanguageDlls(2);
        TApplicationSettings settings;
        settings.SetlAppLanguage(c.chosen);
        EXPECT_EQ(texts.LoadLanguageStrings(settings), c.result);
        // The loader writes the language it ended up with back into the settings: French chosen
        // without a usable module leaves lEnglish there.
        EXPECT_EQ(settings.lAppLanguage(), c.finalLanguage);
        EXPECT_FALSE(Application.Terminated());
        EXPECT_EQ(texts.hLanguageDll() != nullptr, c.result == llLoaded);
        // The texts are there in any case.
        EXPECT_FALSE(texts.AppText<6765>().empty());
        EXPECT_FALSE(texts.MenuText<5>().empty());
        if (*c.named) {
            // Boxes[0] is read next, so a wrong count has to stop the test here; EXPECT would
            // carry on into an empty list.
            ASSERT_EQ(dialogs.Boxes.size(), 1u);
            const std::string& text = dialogs.Boxes[0].Text;
            EXPECT_NE(text.find(c.named), std::string::npos) << text;
            EXPECT_NE(text.find(dir.string()), std::string::npos) << text;
            // A percent sign left in the text would mean a placeholder that was not filled in.
            EXPECT_EQ(text.find("%"), std::string::npos) << text;
            EXPECT_EQ(dialogs.Boxes[0].Caption, "Warning");
            EXPECT_EQ(dialogs.Boxes[0].Flags, MB_OK | MB_ICONWARNING);
        } else {
            EXPECT_TRUE(dialogs.Boxes.empty());
        }
    }
}

TEST_F(LangDefTest, AnUnknownLanguageNameIsToldOnceAndEnglishShown) {
    Put(EnglishModule(), "lang001.dll");
    const fs::path ini = dir / "Velmor.ini";
    FILE* f = std::fopen(ini.c_str(), "w");
    std::fputs("[Languages]\nApplicationLanguage=Klingon\n", f);
    // Closing flushes the buffered text to disk, which must happen before the settings read the
    // file.
    std::fclose(f);
    TApplicationSettings settings;
    settings.ReadProgramIni(ini.string());
    // Reading the settings only keeps the unknown name; the box appears once the strings are
    // loaded.
    EXPECT_EQ(settings.sUnknownLanguage(), "Klingon");
    TLanguageTexts texts(dir.string());
    texts.ScanLanguageDlls(2);
    EXPECT_EQ(texts.LoadLanguageStrings(settings), llLoaded);
    EXPECT_EQ(settings.lAppLanguage(), lEnglish);
    ASSERT_EQ(dialogs.Boxes.size(), 1u);
    EXPECT_EQ(dialogs.Boxes[0].Text, "The language \"Klingon\" named in the program settings is "
                                     "not known; the English texts are shown.");
    EXPECT_EQ(texts.AppText<6796>(), "Cancel");
}

// A module that leaves slots empty: its own texts where it has them, the
// English built into the program in the gaps.
TEST_F(LangDefTest, TheGapsOfAModuleTakeTheBuiltInEnglish) {
    // No English module is copied, so English texts found below can come only from the program
    // itself.
    Put(LanguageFixture("lang049.dll"), "lang049.dll");
    TLanguageTexts texts(dir.string());
    texts.ScanLanguageDlls(2);
    TApplicationSettings settings;
    settings.SetlAppLanguage(lDeutsch);
    ASSERT_EQ(texts.LoadLanguageStrings(settings), llLoaded);
    EXPECT_TRUE(dialogs.Boxes.empty());
    EXPECT_EQ(texts.AppText<6796>(), "Abbrechen");
    EXPECT_EQ(texts.AppText<41835>(), "März");
    EXPECT_EQ(texts.MenuText<7817>(), "Edit text");
    EXPECT_EQ(texts.AppText<709>(), "Enter a value");
    // Month slots are 11 apart, a length and ten characters. Index 4 is the fifth month, at 41813
    // + 44 = 41857; March above is index 2, at 41813 + 22 = 41835.
    EXPECT_EQ(texts.AppTextAt(41813 + 11 * 4), "Mai");
}

TEST_F(LangDefTest, EnglishTextsDatesAndMicroPrefix) {
    Put(EnglishModule(), "lang001.dll");
    TLanguageTexts texts(dir.string());
    texts.ScanLanguageDlls(2);
    TApplicationSettings settings;
    settings.SetlAppLanguage(lEnglish);
    // Wrong values are planted first, so the checks below pass only if loading really overwrites
    // them. Index 2 is March, the month of the first date.
    FormatSettings().LongMonthNames[2] = "xxx";
    MicroPrefix = "u";
    ASSERT_EQ(texts.LoadLanguageStrings(settings), llLoaded);
    EXPECT_EQ(MicroPrefix, "µ");
    EXPECT_EQ(texts.AppText<6469>(), "V");
    EXPECT_EQ(texts.AppText<6765>(), "OK");
    EXPECT_EQ(texts.MenuText<0>(), "-");
    EXPECT_EQ(texts.MenuText<5>(), "\xE2\x80\xA6"); // the ellipsis
    EXPECT_EQ(FormatDateTime("d mmmm yyyy, dddd", EncodeDate(2024, 3, 5)), "5 March 2024, Tuesday");
    EXPECT_EQ(FormatDateTime("mmm ddd", EncodeDate(2024, 12, 1)), "Dec Sun");
}

TEST_F(LangDefTest, GermanMonthNamesAppearInDates) {
    Put(LanguageFixture("lang049.dll"), "lang049.dll");
    TLanguageTexts texts(dir.string());
    texts.ScanLanguageDlls(2);
    TApplicationSettings settings;
    settings.SetlAppLanguage(lDeutsch);
    ASSERT_EQ(texts.LoadLanguageStrings(settings), llLoaded);
    // The date function takes no language; the German name reaches it through the global format
    // settings that loading filled.
    EXPECT_EQ(FormatDateTime("d mmmm", EncodeDate(2024, 3, 5)), "5 März");
}

TEST_F(LangDefTest, SlotReadingGuardsLengthAndRange) {
    // Nothing is loaded here: the test writes straight into the raw slots, where the first element
    // holds the length and the characters follow.
    TLanguageTexts texts(dir.string());
    // Long month name 1 is a 10-character slot; 38579 an 80-character one.
    auto& app = texts.AppStrings();
    // The length claims 200, but the slot holds ten characters, 'a' + 1 to 'a' + 10, so the reader
    // must stop at "k" and not run into the next slot.
    app[41813] = 200;
    for (int i = 1; i <= 10; ++i)
        app[41813 + i] = 'a' + i;
    EXPECT_EQ(texts.AppTextAt(41813), "bcdefghijk");
    app[0] = 200;
    for (int i = 1; i <= 30; ++i)
        app[i] = 'x';
    EXPECT_EQ(CharLength(texts.AppText<0>()), 30u);
    // An index must be the start of a slot. 41814 lies within the one that starts at 41813, and is
    // refused although it is inside the array.
    EXPECT_THROW(texts.AppTextAt(41814), ERangeError);
    EXPECT_THROW(texts.MenuTextAt(1), ERangeError);
    EXPECT_THROW(texts.AppTextAt(-1), ERangeError);
}

// Module texts are bytes in the code page of their language and come out as UTF-8. The Chinese
// case has two bytes that form a single character, hence the length of 1.
TEST(LanguageTextDecoding, CodePagesByLanguage) {
    EXPECT_EQ(DecodeLanguageText("\xB5", lEnglish), "µ");
    EXPECT_EQ(DecodeLanguageText("\xC4\xE0", lRussian), "Да");
    EXPECT_EQ(DecodeLanguageText("\x8A", lCzech), "Š");
    EXPECT_EQ(CharLength(DecodeLanguageText("\xC4\xE3", lChinese)), 1u);
}
