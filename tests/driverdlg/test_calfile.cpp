// The calibration file as tables: section and key names, the order the
// writer keeps, what the reader makes of missing, large and foreign values,
// and the seed corpus of the reader's fuzz target, which this writer makes.
#include "driver/calfile.h"

#include "platform/inifiles.h"
#include "platform/stringlist.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace kardeno::test {
namespace {

// The defaults give 15 rows of 10 ranges with four values each, so 150 value sections and 600
// values. The section count in the order test and the half-way point in the failing save both
// depend on these numbers.
TCalibrationShape FamilyShape(int gains = 2, int offsets = 2) {
    TCalibrationShape s;
    s.Gains = gains;
    s.Offsets = offsets;
    s.Ranges = 10;
    s.Rows = 15;
    s.InstrumentType = 9;
    s.ModelName = "KX520";
    return s;
}

// Gains and offsets get the same limits. The slots count from 1, like the indexes passed to
// ValueOf, so slot 0 is left as constructed.
TCalibrationLimits Limits(int32_t lower, int32_t upper) {
    TCalibrationLimits l;
    for (int i = 1; i <= kCalDialogValues; ++i) {
        l.GainLowerLimit[i] = l.OffsetLowerLimit[i] = lower;
        l.GainUpperLimit[i] = l.OffsetUpperLimit[i] = upper;
    }
    return l;
}

// A value unique to its place.
int32_t ValueOf(int row, int range, bool isGain, int index) {
    // The sign separates gains from offsets, so a swap of the two shows up at once. Row 3, range
    // 6, offset 2 gives -(3000 + 60 + 2) = -3062. In the family shape the largest magnitude is
    // 15102, and no value is 0.
    return (isGain ? 1 : -1) * (row * 1000 + range * 10 + index);
}

// Every item gets a closing bar, so a single comparison checks the names, their order and their
// number.
std::string Joined(const TStringList& list) {
    std::string all;
    for (const std::string& item : list)
        all += item + "|";
    return all;
}

TEST(CalibrationFile, SectionNamesByRowAndRange) {
    struct Case {
        int row;
        uint8_t type;
        int range;
        const char* name;
    };
    // The row only sets the channel number, while type and range together pick the rest. Range 1
    // is 0.200 for type 9 but 0.000 for type 0, and range 10 of types 9 and 17 is 0.000 as well.
    const Case cases[] = {
        {1, 9, 1, "Ch1 0.200"},     {1, 9, 2, "Ch1 0.400"},   {1, 9, 3, "Ch1 0.800"},
        {1, 9, 4, "Ch1 2.000"},     {1, 9, 9, "Ch1 80.000"},  {1, 9, 10, "Ch1 0.000"},
        {15, 17, 10, "Ch15 0.000"}, {2, 12, 9, "Ch2 80.000"}, {1, 0, 1, "Ch1 0.000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalibrationSectionName(c.row, c.type, c.range), c.name) << c.name;
    // The index comes first and the count second. A count of 1 drops the number from the key;
    // index 1 of 3 keeps it.
    EXPECT_EQ(CalibrationGainKey(1, 1), "Calibration gain");
    EXPECT_EQ(CalibrationGainKey(2, 2), "Calibration gain 2");
    EXPECT_EQ(CalibrationOffsetKey(1, 1), "Calibration offset");
    EXPECT_EQ(CalibrationOffsetKey(1, 3), "Calibration offset 1");
    // The default is the midpoint, rounded toward zero: -1 / 2 gives 0, and -7 / 2 gives -3, not
    // -4.
    EXPECT_EQ(CalibrationDefault(-32768, 32767), 0);
    EXPECT_EQ(CalibrationDefault(-7, 0), -3);
}

TEST(CalibrationFile, RowCountsByInstrumentType) {
    struct Case {
        uint8_t type;
        int channels;
        bool mixed;
        int r, s;
    };
    // The first number is the rows of the table, the second the rows shown. Type 17 in mixed mode
    // shows one more than it has, 16 against 15. For type 0 both follow the channels, and mixed
    // mode adds one to both: 4 channels give 5 and 5.
    const Case cases[] = {
        {9, 2, false, 15, 15}, {17, 2, true, 15, 16}, {0, 2, false, 2, 2},
        {0, 4, true, 5, 5},    {0, 1, false, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CalibrationRowCount(c.type, c.channels, c.mixed), c.r) << int(c.type);
        EXPECT_EQ(CalibrationShownRows(c.type, c.channels, c.mixed), c.s) << int(c.type);
    }
    TCalibrationTitles t = CalibrationTitles(10);
    EXPECT_EQ(t.Rows[8], ".. Coeff. Func Gen 1");
    EXPECT_EQ(t.Gains[1][2], "-");
    EXPECT_EQ(CalibrationTitles(9).Gains[1][2], "Gain 100 MHz");
    EXPECT_EQ(CalibrationTitles(0).Rows[1], "");
}

TEST(CalibrationFile, WriterKeepsTheOrderOfSectionsAndKeys) {
    TMemIniFile ini("");
    WriteCalibrationFile(ini, FamilyShape(), ValueOf);
    TStringList sections, keys;
    ini.ReadSections(&sections);
    // One Common section, then 15 rows of 10 ranges. All ranges of a row come before the next row,
    // so a section stands at 1 + (row - 1) * 10 + (range - 1): row 2, range 1 is at 11, and row
    // 15, range 10 at 150.
    ASSERT_EQ(sections.Count(), 151);
    EXPECT_EQ(sections[0], "Common");
    EXPECT_EQ(ini.ReadString("Common", "Instrument type", ""), "KX520");
    EXPECT_EQ(sections[1], "Ch1 0.200");
    EXPECT_EQ(sections[4], "Ch1 2.000");
    EXPECT_EQ(sections[10], "Ch1 0.000");
    EXPECT_EQ(sections[11], "Ch2 0.200");
    EXPECT_EQ(sections[150], "Ch15 0.000");
    ini.ReadSection("Ch3 8.000", &keys);
    EXPECT_EQ(Joined(keys), "Calibration gain 1|Calibration gain 2|Calibration offset 1|"
                            "Calibration offset 2|");
    // Section "Ch3 8.000" is range 6 of row 3. Reading the value back by name ties the section and
    // key names to the indexes the callback was given.
    EXPECT_EQ(ini.ReadInteger("Ch3 8.000", "Calibration offset 2", 0), ValueOf(3, 6, false, 2));

    TMemIniFile single("");
    WriteCalibrationFile(single, FamilyShape(1, 1), ValueOf);
    // The list still holds the four keys read above, so the exact match also requires ReadSection
    // to replace the contents and not append to them.
    single.ReadSection("Ch1 0.200", &keys);
    EXPECT_EQ(Joined(keys), "Calibration gain|Calibration offset|");
}

// A source over file text.
class TTextSource : public TIniCalibrationSource {
public:
    // Load runs while the argument for the base class is being made, before this object exists, so
    // it has to be static. The base constructor is handed ownership of the ini file.
    explicit TTextSource(const std::string& text) : TIniCalibrationSource(Load(text)) {}
    static std::unique_ptr<TCustomIniFile> Load(const std::string& text) {
        auto ini = std::make_unique<TMemIniFile>("");
        ini->LoadFromBytes(text);
        return ini;
    }
};

TEST(CalibrationFile, ReaderClampsDefaultsAndRefusesOtherInstruments) {
    struct Case {
        const char* text;
        int32_t lower, upper;
        TCalibrationRead result;
        int32_t gain1, offset2; // of row 1, range 1
    };
    const Case cases[] = {
        // missing keys: the midpoint of the limits
        {"[Common]\nInstrument type=KX520\n", -32768, 32767, TCalibrationRead::Read, 0, 0},
        {"[Common]\nInstrument type=KX520\n[Ch1 0.200]\nCalibration gain 1=100000\n"
         "Calibration offset 2=-100000\n",
         -32768, 32767, TCalibrationRead::Read, 32767, -32768},
        {"[Common]\nInstrument type=KX520\n[Ch1 0.200]\nCalibration gain 1=100000\n", -65535, 65535,
         TCalibrationRead::Read, 65535, 0},
        // not an integer: the default
        {"[Common]\nInstrument type=KX520\n[Ch1 0.200]\nCalibration gain 1=12x\n", 0, 10,
         TCalibrationRead::Read, 5, 5},
        // whole-name, case-sensitive comparison
        {"[Common]\nInstrument type=KX520 AWG\n", -1, 1, TCalibrationRead::OtherInstrument, 7, 7},
        {"[Common]\nInstrument type=kx520\n", -1, 1, TCalibrationRead::OtherInstrument, 7, 7},
        // no instrument type at all: no calibration file
        {"", -1, 1, TCalibrationRead::NoCalibrationFile, 7, 7},
        {"[Ch1 0.200]\nCalibration gain 1=3\n", -1, 1, TCalibrationRead::NoCalibrationFile, 7, 7},
    };
    for (const Case& c : cases) {
        TCalibrationRows table{};
        // 7 marks a cell nobody has written. It lies outside the limits of -1 to 1 used by the
        // refused files, so finding it afterwards proves that a refusal leaves the table alone. In
        // the files that are read, even a missing key overwrites it with the default.
        table[1][1].Gains[1] = table[1][1].Offsets[2] = 7;
        TTextSource source(c.text);
        // The same text is read under different limits: 100000 becomes 32767 under the narrow pair
        // and 65535 under the wide one.
        EXPECT_EQ(ReadCalibrationFile(source, FamilyShape(), Limits(c.lower, c.upper), table),
                  c.result)
            << c.text;
        EXPECT_EQ(table[1][1].Gains[1], c.gain1) << c.text;
        EXPECT_EQ(table[1][1].Offsets[2], c.offset2) << c.text;
    }
}

TEST(CalibrationFile, WhatIsWrittenReadsBack) {
    const std::string path = std::filesystem::temp_directory_path() / "kardeno_calfile_test.CAL";
    SaveCalibrationFileAs(path, FamilyShape(), ValueOf);
    TCalibrationRows table{};
    TIniCalibrationSource source(std::make_unique<TMemIniFile>(path));
    // The limits are wider than any value ValueOf makes here, so clamping cannot hide a wrong
    // number. The table starts at zero, which ValueOf does not produce for these places, so a cell
    // left unread fails too.
    ASSERT_EQ(ReadCalibrationFile(source, FamilyShape(), Limits(-65535, 65535), table),
              TCalibrationRead::Read);
    for (int r = 1; r <= 15; ++r)
        for (int k = 1; k <= 10; ++k)
            for (int i = 1; i <= 2; ++i) {
                EXPECT_EQ(table[r][k].Gains[i], ValueOf(r, k, true, i));
                EXPECT_EQ(table[r][k].Offsets[i], ValueOf(r, k, false, i));
            }
    std::filesystem::remove(path);
}

TEST(CalibrationFile, FailingSaveLeavesThePreviousFile) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kardeno_calfile_ro";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "old.CAL").string();
    {
        // The inner block closes the stream, so the old text is on disk before the directory is
        // made read-only and the saves begin.
        std::ofstream out(path);
        out << "[Common]\nInstrument type=old\n";
    }
    // With read and search permission only, the file can still be opened by name, but no entry of
    // the directory can be created, renamed or removed.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_read |
                                          std::filesystem::perms::owner_exec);
    // A writer that fails half-way, as a bad grid cell does.
    int calls = 0;
    // The table has 600 values, so throwing on call 300 stops the writer after it has produced
    // much of its output.
    auto failing = [&calls](int, int, bool, int) -> int32_t {
        if (++calls == 300) throw EConvertError("bad cell");
        return 1;
    };
    // The callback's own exception has to reach the caller as it is, while a directory that
    // refuses the write is reported as an ini file error.
    EXPECT_THROW(SaveCalibrationFileAs(path, FamilyShape(), failing), EConvertError);
    if (geteuid() != 0) { // root writes into a read-only directory
        EXPECT_THROW(SaveCalibrationFileAs(path, FamilyShape(), ValueOf), EIniFileException);
    }
    // Write permission has to come back before the cleanup, because removing a file changes its
    // directory.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // Checked after both failures, so neither may have truncated or partly replaced the old file.
    EXPECT_EQ(text.str(), "[Common]\nInstrument type=old\n");
    std::filesystem::remove_all(dir);
}

// The fuzz target's seeds are files of this writer: a family instrument of
// both generations' limits, one gain and offset per entry, and a two-channel
// instrument in mixed mode. KARDENO_WRITE_CORPUS=1 writes them afresh.
TEST(CalibrationFile, SeedCorpusIsWhatTheWriterWrites) {
    const std::filesystem::path dir =
        std::filesystem::path(KARDENO_SOURCE_DIR) / "tests" / "fuzz" / "corpus" / "fuzz_calfile";
    // Three rows of one range make a small file: three value sections after Common.
    TCalibrationShape mixed = FamilyShape();
    mixed.InstrumentType = 0;
    mixed.Rows = 3;
    mixed.Ranges = 1;
    mixed.ModelName = "KX520 AWG";
    const std::pair<const char*, TCalibrationShape> seeds[] = {
        {"family.CAL", FamilyShape()},
        {"single.CAL", FamilyShape(1, 1)},
        {"mixed.CAL", mixed},
    };
    // Only the presence of the variable counts; setting it to any value, even 0, rewrites the
    // seeds.
    const bool write = std::getenv("KARDENO_WRITE_CORPUS") != nullptr;
    for (const auto& [name, shape] : seeds) {
        TMemIniFile ini("");
        WriteCalibrationFile(ini, shape, ValueOf);
        const std::filesystem::path path = dir / name;
        if (write) {
            std::filesystem::create_directories(dir);
            // The temporary stream is closed at the end of this statement, so the read below sees
            // the whole file. A writing run therefore compares the bytes it has just written.
            std::ofstream(path, std::ios::binary) << ini.ToBytes();
        }
        // Binary mode keeps line ends as they are, so the comparison is byte for byte. A seed that
        // cannot be opened reads as empty text and fails the test.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), ini.ToBytes()) << name;
    }
}

} // namespace
} // namespace kardeno::test
