// The language loader with real modules copied into temporary program
// directories, and scripted answers to its questions.
#include "core/langdef.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kardeno;
namespace fs = std::filesystem;

namespace {

fs::path TestBinDir() {
    return fs::canonical("/proc/self/exe").parent_path();
}
fs::path EnglishModule() {
    return TestBinDir().parent_path() / "bin" / "lang001.dll";
}
fs::path LanguageFixture(const char* name) {
    return TestBinDir() / "langfix" / name;
}

class LangDefTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("langdef_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        SetDialogService(&dialogs);
        saved = FormatSettings();
        savedMicro = MicroPrefix;
    }
    void TearDown() override {
        SetDialogService(nullptr);
        FormatSettings() = saved;
        MicroPrefix = savedMicro;
        Application.ResetForTesting();
        fs::remove_all(dir);
    }
    void Put(const fs::path& from, const char* as) { fs::copy_file(from, dir / as); }

    fs::path dir;
    TRecordingDialogService dialogs;
    TFormatSettings saved;
    std::string savedMicro;
};

} // namespace

TEST(LanguageBitTest, CountryCodes) {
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
    EXPECT_EQ(texts.LanguageMask(), 1u | 4u);
    EXPECT_EQ(wInstrumentChannels, 2);
}

TEST_F(LangDefTest, NoModulesEndsTheProgram) {
    TLanguageTexts texts(dir.string());
    texts.ScanLanguageDlls(2);
    TApplicationSettings settings;
    settings.SetlAppLanguage(lEnglish);
    EXPECT_EQ(texts.LoadLanguageStrings(settings), llTerminated);
    ASSERT_EQ(dialogs.Boxes.size(), 1u);
    EXPECT_EQ(dialogs.Boxes[0].Text, "The language DLLs are missing. De taal DLLs ontbreken");
    EXPECT_EQ(dialogs.Boxes[0].Flags, MB_OK | MB_ICONERROR);
    EXPECT_TRUE(Application.Terminated());
}

// The fall-back table: chosen language x modules present x answer.
TEST_F(LangDefTest, FallBackDecisions) {
    struct Case {
        const char* name;
        TLanguage chosen;
        std::vector<std::pair<fs::path, const char*>> modules;
        int answer; // 0: no question expected
        const char* question;
        TLanguageLoad result;
        TLanguage finalLanguage;
    };
    const Case cases[] = {
        {"German only, Yes",
         lEnglish,
         {{LanguageFixture("lang049.dll"), "lang049.dll"}},
         IDYES,
         "Language DLL is missing, load other language?",
         llLoaded,
         lDeutsch},
        {"German only, No",
         lEnglish,
         {{LanguageFixture("lang049.dll"), "lang049.dll"}},
         IDNO,
         "Language DLL is missing, load other language?",
         llTerminated,
         lEnglish},
        {"English copied as Dutch",
         lNederlands,
         {{EnglishModule(), "lang031.dll"}},
         IDYES,
         "Verkeerde DLL, andere taal laden?",
         llTerminated,
         lNederlands},
        {"Dutch in capitals",
         lNederlands,
         {{LanguageFixture("lang031.dll"), "lang031.dll"}},
         0,
         "",
         llLoaded,
         lNederlands},
        {"English present",
         lEnglish,
         {{EnglishModule(), "lang001.dll"}},
         0,
         "",
         llLoaded,
         lEnglish},
        {"French without entry points",
         lFrancais,
         {{LanguageFixture("lang033.dll"), "lang033.dll"}, {EnglishModule(), "lang001.dll"}},
         IDYES,
         "Langue dll manque, prenez autre langue?",
         llLoaded,
         lEnglish},
        {"German chosen, Dutch and English present",
         lDeutsch,
         {{LanguageFixture("lang031.dll"), "lang031.dll"}, {EnglishModule(), "lang001.dll"}},
         IDYES,
         "Sprache DLL fehlt, andere Sprache suchen?",
         llLoaded,
         lEnglish},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        dialogs.Clear();
        Application.ResetForTesting();
        for (const auto& [from, as] : c.modules)
            Put(from, as);
        if (c.answer != 0) dialogs.Answers.push_back(c.answer);
        TLanguageTexts texts(dir.string());
        texts.ScanLanguageDlls(2);
        TApplicationSettings settings;
        settings.SetlAppLanguage(c.chosen);
        EXPECT_EQ(texts.LoadLanguageStrings(settings), c.result);
        EXPECT_EQ(settings.lAppLanguage(), c.finalLanguage);
        if (c.answer != 0) {
            ASSERT_EQ(dialogs.Boxes.size(), 1u);
            EXPECT_EQ(dialogs.Boxes[0].Text, c.question);
            EXPECT_EQ(dialogs.Boxes[0].Flags, MB_YESNO | MB_ICONERROR);
            ASSERT_FALSE(dialogs.Beeps.empty());
            EXPECT_EQ(dialogs.Beeps[0], 0u);
        } else {
            EXPECT_TRUE(dialogs.Boxes.empty());
        }
        EXPECT_EQ(Application.Terminated(), c.result == llTerminated);
        EXPECT_EQ(texts.hLanguageDll() != nullptr, c.result == llLoaded);
    }
}

TEST_F(LangDefTest, EnglishTextsDatesAndMicroPrefix) {
    Put(EnglishModule(), "lang001.dll");
    TLanguageTexts texts(dir.string());
    texts.ScanLanguageDlls(2);
    TApplicationSettings settings;
    settings.SetlAppLanguage(lEnglish);
    FormatSettings().LongMonthNames[2] = "xxx";
    MicroPrefix = "u";
    ASSERT_EQ(texts.LoadLanguageStrings(settings), llLoaded);
    EXPECT_EQ(MicroPrefix, "µ");
    EXPECT_EQ(texts.AppText<6469>(), "V");
    EXPECT_EQ(texts.AppText<6765>(), "OK");
    EXPECT_EQ(texts.MenuText<0>(), "-");
    EXPECT_EQ(texts.MenuText<5>(), "...");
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
    EXPECT_EQ(FormatDateTime("d mmmm", EncodeDate(2024, 3, 5)), "5 März");
}

TEST_F(LangDefTest, SlotReadingGuardsLengthAndRange) {
    TLanguageTexts texts(dir.string());
    // Long month name 1 is a 10-character slot; 38579 an 80-character one.
    auto& app = texts.AppStrings();
    app[41813] = 200;
    for (int i = 1; i <= 10; ++i)
        app[41813 + i] = 'a' + i;
    EXPECT_EQ(texts.AppTextAt(41813), "bcdefghijk");
    app[0] = 200;
    for (int i = 1; i <= 30; ++i)
        app[i] = 'x';
    EXPECT_EQ(CharLength(texts.AppText<0>()), 30u);
    EXPECT_THROW(texts.AppTextAt(41814), ERangeError);
    EXPECT_THROW(texts.MenuTextAt(1), ERangeError);
    EXPECT_THROW(texts.AppTextAt(-1), ERangeError);
}

TEST(LanguageTextDecoding, CodePagesByLanguage) {
    EXPECT_EQ(DecodeLanguageText("\xB5", lEnglish), "µ");
    EXPECT_EQ(DecodeLanguageText("\xC4\xE0", lRussian), "Да");
    EXPECT_EQ(DecodeLanguageText("\x8A", lCzech), "Š");
    EXPECT_EQ(CharLength(DecodeLanguageText("\xC4\xE3", lChinese)), 1u);
}
