// The data files kept in tests/instruments/files/data (also the fuzz targets' seeds):
// written by our writers from one known record, older layouts and a
// voltmeter log by hand, and former.txt as the writer wrote text files
// before it named the columns and left the fields of sources the record
// does not hold empty. Each still reads as it should; with
// KARDENO_WRITE_FIXTURES set the test writes them afresh (and the seeds).
#include "fileio_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace kardeno;
using namespace kardeno::test;

namespace {

const std::string kData = KARDENO_SOURCE_DIR "/tests/instruments/files/data/";
const std::string kCorpus = KARDENO_SOURCE_DIR "/tests/fuzz/corpus/";

const std::vector<uint16_t> kCh1{0, 16384, 32767, 49151, 65534};
const std::vector<uint16_t> kCh2{100, 200, 300, 400, 500};
const std::vector<uint16_t> kRef1{65535, 1, 32768, 7, 8};
const std::vector<uint16_t> kRef2{32767, 32767, 40000, 20000, 0};

std::string LeWords(std::initializer_list<uint16_t> words) {
    std::string out;
    for (uint16_t w : words)
        out += {char(w & 0xFF), char(w >> 8)};
    return out;
}

class DataFixtures : public FileIoFixture {
protected:
    TDataFileContent Content(int kind) {
        TDataFileContent c;
        c.Kind = kind;
        c.RecordLength = 5;
        c.PreSamples = 2;
        c.SampleFrequency = 1000;
        c.TransSampleTime = 0.5;
        c.MeasureMoment = EncodeDate(2026, 3, 9) + EncodeTime(23, 59, 59, 0);
        c.Sources[1] = kCh1.data();
        c.Sources[2] = kCh2.data();
        c.Sources[5] = kRef1.data();
        c.Sources[6] = kRef2.data();
        for (int s = 1; s <= 8; ++s)
            c.Scales[s] = {1, 1, 0};
        c.HeaderLines = {Fake->Texts->AppText<5889>(), Fake->Texts->AppText<6040>(),
                         Fake->Texts->AppText<6191>()};
        c.ColumnLine = Fake->Texts->AppTextOrEnglish<49204>();
        c.InstrumentNames = {Fake->Texts->AppText<6442>(), Fake->Texts->AppText<6451>(),
                             Fake->Texts->AppText<6460>()};
        return c;
    }
    // The record with positions that hold no sample: channels 1 and 2 the
    // first two (the instrument had not filled them), Ref1 its ends.
    TDataFileContent Unfilled() {
        TDataFileContent c = Content(dtScope);
        c.Held[1] = c.Held[2] = {2, 4};
        c.Held[5] = {1, 3};
        return c;
    }
    // name, bytes, the fuzz targets whose seed it is.
    struct File {
        std::string name, bytes;
        std::vector<std::string> corpora;
    };
    std::vector<File> Files() {
        std::string olderText = "[Scope]\r\n";
        for (size_t i = 0; i < 5; ++i)
            olderText += IntToStr(int(i) - 2) + ",0," +
                         FloatToStrF(WordToVolts(kCh1[i], {}), ffFixed, 18, 6) + ",0.5,-0.25,1\r\n";
        std::string older;
        for (size_t i = 0; i < 5; ++i)
            older += LeWords({kCh1[i], kCh2[i], kRef1[i], kRef2[i]});
        const std::string log =
            "Velmor voltmeter\tlog\r\nMoment       \tDisplay 1,1\tDisplay 1,2\r\n"
            "12:00:00.000  0.5 -0.25\r\n12:00:01.000  0.75 -0.5\r\n12:00:02.000  1,-1,2,3\r\n";
        return {{"current.dat", FormatBinaryDataFile(Content(dtScope)), {"fuzz_binarydata"}},
                {"older.dat", older, {"fuzz_binarydata"}},
                {"current.txt", FormatTextDataFile(Content(dtScope)), {"fuzz_textdata"}},
                {"recorder.txt", FormatTextDataFile(Content(dtTrans)), {"fuzz_textdata"}},
                {"older.txt", olderText, {"fuzz_textdata"}},
                {"unfilled.txt", FormatTextDataFile(Unfilled()), {"fuzz_textdata"}},
                {"voltlog.dat", log, {"fuzz_textlog"}},
                {"current-as-log.txt", FormatTextDataFile(Content(dtSpectrum)), {"fuzz_textlog"}}};
    }
};

} // namespace

TEST_F(DataFixtures, FilesAreTheWritersOutputAndReadBack) {
    if (std::getenv("KARDENO_WRITE_FIXTURES")) {
        for (const File& f : Files()) {
            WriteFileAtomic(kData + f.name, f.bytes);
            for (const std::string& c : f.corpora) {
                std::filesystem::create_directories(kCorpus + c);
                WriteFileAtomic(kCorpus + c + "/" + f.name, f.bytes);
            }
        }
    }
    for (const File& f : Files()) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(ReadFileBytes(kData + f.name), f.bytes);
        for (const std::string& c : f.corpora)
            EXPECT_TRUE(FileExists(kCorpus + c + "/" + f.name));
    }
    TBinaryRecord b;
    for (const char* name : {"current.dat", "older.dat"}) {
        ASSERT_TRUE(ParseBinaryDataFile(ReadFileBytes(kData + name), 5, b).Ok);
        for (int32_t i = 0; i < 5; ++i) {
            EXPECT_EQ(b.Word(i, 1), kCh1[size_t(i)]);
            EXPECT_EQ(b.Word(i, 6), kRef2[size_t(i)]);
        }
    }
    const std::array<std::string, 3> names{"Scope", "Recorder", "Spectrum"};
    TTextRecord t;
    // recorder-monthnames.txt: the recorder's sample moments as the program
    // wrote them before they took its date and time format.
    for (const char* name :
         {"current.txt", "recorder.txt", "older.txt", "former.txt", "recorder-monthnames.txt"}) {
        ASSERT_TRUE(ParseTextDataFile(ReadFileBytes(kData + name), 5, names, t).Ok) << name;
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(VoltsToWord(t.Value(i, 1), {}), kCh1[size_t(i)]) << name << " " << i;
    }
    // The empty fields read as no sample, the others as written.
    ASSERT_TRUE(ParseTextDataFile(ReadFileBytes(kData + "unfilled.txt"), 5, names, t).Ok);
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::isnan(t.Value(i, 1)), i < 2);
        EXPECT_EQ(std::isnan(t.Value(i, 2)), i < 2);
        EXPECT_EQ(std::isnan(t.Value(i, 5)), i == 0 || i == 4);
        if (i >= 2) {
            EXPECT_EQ(VoltsToWord(t.Value(i, 1), {}), kCh1[size_t(i)]);
        }
    }
    EXPECT_EQ(SplitTextLines(ReadFileBytes(kData + "recorder.txt"))[6].substr(0, 32),
              "-2,9/3/26 23:59:58.000,-1.000000");
    TImportParse p;
    ASSERT_TRUE(ParseImportText(ReadFileBytes(kData + "voltlog.dat"), 100, "Display", p).Ok);
    EXPECT_EQ(p.HeaderLines, 2);
    EXPECT_EQ(p.P, 15);
    EXPECT_EQ(p.Count, 3);
    EXPECT_EQ(p.Rows[2], (TImportValues{1, -1, 2, 3}));
    EXPECT_EQ(p.Rows[0], (TImportValues{0.5, -0.25, 0, 0}));
}
