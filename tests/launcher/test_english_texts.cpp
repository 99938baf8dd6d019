// The English language module where the program joins a text and a value
// (read-outs, captions, menu items, dialog lines): the blank between them
// comes from the text, so every joined text is checked on the side where the
// value meets it, and the joins are built the way the program builds them.
#include "core/appset.h"
#include "core/global.h"
#include "core/langdef.h"
#include "instruments/files/autodsk.h"
#include "instruments/menus/scopemenus.h"
#include "instruments/recorder/translayout.h"
#include "instruments/shared/autosetup.h"
#include "instruments/shared/scopeview.h"
#include "instruments/spectrum/distdlg.h"
#include "instruments/voltmeter/voltlog.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/support_core.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <filesystem>

namespace kardeno::test {
namespace {

std::filesystem::path EnglishModulePath() {
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    return exe.parent_path().parent_path() / "bin" / "lang001.dll";
}

class EnglishTexts : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        SavedMicro = MicroPrefix;
        std::filesystem::copy_file(EnglishModulePath(), TempDir + "/lang001.dll");
        Texts = std::make_unique<TLanguageTexts>(TempDir);
        Texts->ScanLanguageDlls(2);
        TApplicationSettings settings;
        settings.SetlAppLanguage(lEnglish);
        ASSERT_EQ(Texts->LoadLanguageStrings(settings), llLoaded);
    }
    void TearDown() override {
        Texts.reset();
        MicroPrefix = SavedMicro;
        CoreFixture::TearDown();
    }
    std::string A(int32_t offset) const { return Texts->AppTextAt(offset); }
    std::string M(int32_t offset) const { return Texts->MenuTextAt(offset); }

    std::unique_ptr<TLanguageTexts> Texts;
    std::string SavedMicro;
};

bool EndsWithBlank(const std::string& s) {
    return !s.empty() && s.back() == ' ';
}
bool StartsWithBlank(const std::string& s) {
    return !s.empty() && s.front() == ' ';
}

// Texts that a value follows end with a blank; texts that follow a value
// start with one.
TEST_F(EnglishTexts, JoinedTextsCarryTheBlankOnTheValuesSide) {
    const struct {
        const char* Record;
        int32_t Offset;
        bool ValueAfter; // true: text + value, false: value + text
    } joined[] = {
        {"app", 4749, true},   // hard copy read-out: sample frequency
        {"app", 4810, true},   // hard copy read-out: record length
        {"app", 8614, true},   // opening a measurement: record length line
        {"app", 13720, true},  // automatic saving: the file saved last
        {"app", 14164, true},  // automatic saving: free space
        {"app", 17383, true},  // spectrum read-out: averaging
        {"app", 36364, true},  // program settings: instrument
        {"app", 36475, true},  // program settings: connection
        {"app", 36586, true},  // program settings: resolution
        {"app", 36808, true},  // calibration date
        {"app", 36919, true},  // serial number
        {"app", 8392, true},   // splash screen: calibration file
        {"app", 19159, true},  // distortion: number of harmonics
        {"app", 11500, true},  // colour dialog: item name
        {"app", 7013, false},  // samples after a count
        {"app", 7106, false},  // spectral lines after a count
        {"app", 7261, false},  // KiB
        {"app", 7292, false},  // MiB
        {"app", 7323, false},  // GiB
        {"app", 14275, false}, // automatic saving caption: waiting
        {"app", 14386, false}, // automatic saving caption: saving
        {"app", 17494, false}, // "of" between two counts
        {"app", 19270, false}, // harmonics after a count
        {"app", 34810, false}, // values window caption after the window's
        {"menu", 734, false},  // measurement after a count
        {"menu", 770, false},  // measurements after a count
        {"menu", 70, false},   // frequency range: bandwidth
    };
    for (const auto& j : joined) {
        const std::string text = std::string(j.Record) == "app" ? A(j.Offset) : M(j.Offset);
        if (j.ValueAfter)
            EXPECT_TRUE(EndsWithBlank(text)) << j.Record << " " << j.Offset << " '" << text << "'";
        else
            EXPECT_TRUE(StartsWithBlank(text))
                << j.Record << " " << j.Offset << " '" << text << "'";
    }
    // The channel suffixes of menu items ("Sensitivity Ch1", "Invert Ch2").
    for (int32_t offset = 50; offset <= 570; offset += 20) {
        if (offset == 70) continue;
        const std::string text = M(offset);
        EXPECT_TRUE(StartsWithBlank(text)) << "menu " << offset << " '" << text << "'";
        EXPECT_EQ(text.substr(1, 2), "Ch") << offset;
    }
}

// The joins themselves, built by the program's routines where it has them.
TEST_F(EnglishTexts, ReadOutsCaptionsAndMenuItemsReadWithBlanks) {
    std::string averaging;
    AveragingReadoutText(*Texts, 16, 3, averaging); // 16 of the 16 chosen
    EXPECT_EQ(averaging, "Measurement 16 of 16");
    EXPECT_EQ(A(17383) + "16" + A(17494) + "16", "Averaging 16 of 16");
    EXPECT_EQ(RecordLengthReadout(1000, A(7013)), "1000 samples");
    EXPECT_EQ(TransRecordLengthText(1000, A(7013)), "1000 samples");
    EXPECT_EQ(A(8614) + "1000" + A(7013), "Record length: 1000 samples");
    EXPECT_EQ(A(4749) + "50MHz", "Sample frequency: 50MHz");

    EXPECT_EQ(LastSavedText(A(13720), M(5), "DATA_1.dat"), "Last saved: DATA_1.dat");
    const TSpaceTexts space{A(14164), A(7261), A(7292), A(7323)};
    const int64_t free = 68911939010LL; // 64.18 GiB
    EXPECT_EQ(SpaceGaugeOf(true, 2 * free, free, space).Text, "Free space: 64.18 GiB");
    EXPECT_EQ(A(13831) + A(14386), "Automatic saving - saving");

    EXPECT_EQ(JoinCut(StripAmpersands(M(2483)), M(90), 100), "Sensitivity Ch1");
    EXPECT_EQ(M(2771) + M(330), "Invert Ch2");
    EXPECT_EQ("1" + M(734), "1 measurement");
    EXPECT_EQ("16" + M(770), "16 measurements");
    EXPECT_EQ(StripAmpersands(M(1448)), "Text file");
    EXPECT_EQ(StripAmpersands(M(1484)), "Binary file");

    // The measuring moment: a label inside the date-time pattern, which the
    // distortion printout takes out as its label.
    EXPECT_EQ(FormatDateTime(A(4688), EncodeDate(2024, 3, 5) + EncodeTime(10, 20, 30, 0)),
              "Measured: 05-03-2024 10:20:30");
    EXPECT_EQ(ThdMomentLabel(A(4688)), "Measured:");

    // View hints: short hint, long hint with the popup note; the popup's
    // items are the long hints without the note.
    EXPECT_EQ(GetShortHint(ReplaceChannelMark(A(21157), 1)), "Full height for Ch1");
    EXPECT_EQ(GetLongHint(A(21157)), "Full height" + A(20158));
    EXPECT_EQ(ViewCaptionFromHint(ReplaceChannelMark(A(21268), 2), A(20158)), "Top half");
    EXPECT_EQ(ViewCaptionFromHint(A(22378), A(20158)), "The half after the trigger");
    EXPECT_EQ(GetLongHint(A(27151) + A(20158)), "Averaging, right-click for a menu");
    for (int32_t offset : {21157, 21268, 21379, 21490, 21601, 22267, 22378, 22489, 22600, 22711})
        EXPECT_NE(A(offset).find(A(20158)), std::string::npos) << offset;
}

// The voltmeter log's header: the writer puts " : " after each label, so
// the labels carry no colon of their own ("Measuring time:   : 1.00s").
TEST_F(EnglishTexts, TheVoltmeterLogHeaderHasOneColonALine) {
    TLogHeader h;
    h.MeasuringTime = 1;
    TLogDisplay d;
    d.Channel = 1;
    d.Display = 1;
    d.MeasurementCaption = "True RMS";
    d.CalculationCaption = "Ch1";
    d.UnitsCaption = "V";
    h.Displays = {d};
    TLogTexts& t = h.Texts;
    t.MeasuringTime = A(29038);
    t.Hysteresis = A(31702);
    t.Measurement = A(29149);
    t.Calculation = A(29260);
    t.RelativeTo = A(29371);
    t.Impedance = A(29482);
    t.LowValue = A(29593);
    t.HighValue = A(29704);
    t.DateColumn = A(29815);
    t.TimeColumn = A(29926);
    t.DisplayColumn = A(30037);
    const std::vector<std::string> lines = LogFileHeader(h);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Measuring time                    : 1.00s\t");
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ':'), 1);
    }
    for (const TLogPrintEntry& e : LogPrintEntries(h)) {
        SCOPED_TRACE(e.Label + e.Value);
        EXPECT_EQ(std::count(e.Label.begin(), e.Label.end(), ':') +
                      std::count(e.Value.begin(), e.Value.end(), ':'),
                  1);
    }
}

} // namespace
} // namespace kardeno::test
