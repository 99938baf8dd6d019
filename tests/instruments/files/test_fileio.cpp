// Waveform data files: layouts, round trips, corrupt inputs, conversion.
#include "core/write_blocker.h"
#include "csv_rows.h"
#include "dialogs/textdlg.h"
#include "fileio_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class DataFiles : public FileIoFixture {};

// Two digits per byte with a space between, so the bytes 0xFF 0x7F give "FF 7F". The loop takes
// unsigned char because a negative char, such as 0xAA where char is signed, would index before the
// digits.
std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

} // namespace

// Writes a two-channel record, checks the raw bytes, then wipes the buffers and reads the file
// back, so layout and reader are tested apart from each other.
TEST_F(DataFiles, BinaryTwoChannelsLayoutAndRoundTrip) {
    Record(3);
    Fill(1, {0xFFFE, 0x8000, 0x0000});
    Fill(2, {1, 2, 3});
    Fill(5, {10, 11, 12});
    Fill(6, {20, 21, 22});
    Fill(7, {5, 5, 5}); // beyond the channel count: never written
    WriteDataFile(Path("a.dat"), dtScope, ftBinary);
    const std::string bytes = ReadFileBytes(Path("a.dat"));
    // A header of 12 bytes, then 8 words of 2 bytes for each of the 3 samples: 12 + 3 * 16 = 60.
    ASSERT_EQ(bytes.size(), 60u);
    EXPECT_EQ(Hex(bytes.substr(0, 12)), "3C AA 56 AA 32 AA 30 AA 30 AA 3E AA");
    // Sources 3, 4, 7 and 8 are absent on two channels, yet keep their place as 0x7FFF, low byte
    // first. Source w of sample i starts at 12 + 16 * i + 2 * (w - 1); source 3 of sample 1 is at
    // 12 + 16 + 4 = 32.
    for (int i = 0; i < 3; ++i)
        for (int w : {3, 4, 7, 8})
            EXPECT_EQ(Hex(bytes.substr(12 + 16 * i + 2 * (w - 1), 2)), "FF 7F") << i << " " << w;

    // Wiped so that the words compared below can only have come from the file.
    for (int s : {1, 2, 5, 6})
        Fill(s, {0, 0, 0});
    // Cleared first, so that finding it true afterwards shows the reader sets it.
    Fake->bRecordFromFile = false;
    ASSERT_TRUE(ReadBinaryDataFile(Path("a.dat"), mCh12, rmRef12).Ok);
    EXPECT_EQ(Words(1, 3), (std::vector<uint16_t>{0xFFFE, 0x8000, 0x0000}));
    EXPECT_EQ(Words(2, 3), (std::vector<uint16_t>{1, 2, 3}));
    EXPECT_EQ(Words(5, 3), (std::vector<uint16_t>{10, 11, 12}));
    EXPECT_EQ(Words(6, 3), (std::vector<uint16_t>{20, 21, 22}));
    EXPECT_EQ(Driver->ChannelMaximum[1], 0xFFFE);
    EXPECT_EQ(Driver->ChannelMinimum[1], 0x0000);
    EXPECT_TRUE(Fake->bRecordFromFile);
    EXPECT_EQ(Fake->sShownDataFileName, Path("a.dat"));
}

TEST_F(DataFiles, OlderBinaryFileFillsAbsentSourcesOnFourChannels) {
    FourChannels();
    Record(2);
    // Second word 0xAB56: no header; Ch1, Ch2, Ref1, Ref2 per sample.
    std::string bytes;
    // The first word equals the header's first word, so only the second (0xAB56 here, 0xAA56 in a
    // header) tells the layouts apart. Without a header each sample takes 8 bytes, so these 8
    // words are 2 samples.
    for (uint16_t w : {0xAA3C, 0xAB56, 0x1111, 0x2222, 0x0100, 0x0200, 0x0300, 0x0400})
        bytes += {char(w & 0xFF), char(w >> 8)};
    Put("old.dat", bytes);
    // A value found nowhere in the file: a source the reader left alone would still hold 9.
    for (int s = 1; s <= 8; ++s)
        Fill(s, {9, 9});
    ASSERT_TRUE(ReadBinaryDataFile(Path("old.dat"), mCh1234, rmRef1234).Ok);
    EXPECT_EQ(Words(1, 2), (std::vector<uint16_t>{0xAA3C, 0x0100}));
    EXPECT_EQ(Words(2, 2), (std::vector<uint16_t>{0xAB56, 0x0200}));
    EXPECT_EQ(Words(5, 2), (std::vector<uint16_t>{0x1111, 0x0300}));
    EXPECT_EQ(Words(6, 2), (std::vector<uint16_t>{0x2222, 0x0400}));
    // All four channels and references are wanted but the file carries only two of each, so the
    // reader fills the others with 0x7FFF instead of leaving the old words.
    for (int s : {3, 4, 7, 8})
        EXPECT_EQ(Words(s, 2), (std::vector<uint16_t>{0x7FFF, 0x7FFF})) << s;
    // The older file's Ch3 and Ch4 are filled, so their extremes follow.
    EXPECT_EQ(Driver->ChannelMaximum[3], 0x7FFF);
    EXPECT_EQ(Driver->ChannelMinimum[4], 0x7FFF);
}

TEST_F(DataFiles, TextTwoChannelsLayoutAndRoundTrip) {
    Record(3, 1);
    Fake->MeasurementSetting->SetrSampleFrequency(1e6);
    // The lowest, middle and highest word of the symmetric range. Volts are (word - 32767) / 32767
    // at the scale in force here, which gives -1, 0 and 1 in the lines below.
    Fill(1, {0x0000, 0x7FFF, 0xFFFE});
    for (int s : {2, 5, 6})
        Fill(s, {0x7FFF, 0x7FFF, 0x7FFF});
    WriteDataFile(Path("t.txt"), dtScope, ftASCII);
    const std::vector<std::string> lines = SplitTextLines(ReadFileBytes(Path("t.txt")));
    // Three heading lines, the column line, the marker, the instrument line and three samples. The
    // line break at the end of the file adds no empty tenth line.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "; Velmor text data file");
    // The columns named in a comment line, which the readers pass over.
    EXPECT_EQ(lines[3], "; Index, Time, Ch1, Ch2, Ch3, Ch4, Ref1, Ref2, Ref3, Ref4");
    EXPECT_EQ(lines[4], "<V200>");
    EXPECT_EQ(lines[5], "[" + Fake->Texts->AppText<6442>() + "]");
    // Channels 3 and 4 and their references the instrument has not: empty.
    EXPECT_EQ(lines[6], "-1,-0.000001000,-1.000000,0.000000,,,0.000000,0.000000,,,");
    // Times are padded on the left to 12 characters: "0.000000000" has 11 and gets one space,
    // while "-0.000001000" already has 12.
    EXPECT_EQ(lines[7], "0, 0.000000000,0.000000,0.000000,,,0.000000,0.000000,,,");
    EXPECT_EQ(lines[8], "1, 0.000001000,1.000000,0.000000,,,0.000000,0.000000,,,");
    const std::string bytes = ReadFileBytes(Path("t.txt"));
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'),
              std::count(bytes.begin(), bytes.end(), '\r'));

    Fill(1, {1, 1, 1});
    ASSERT_TRUE(ReadTextDataFile(Path("t.txt"), mCh12, rmRef12).Ok);
    EXPECT_EQ(Words(1, 3), (std::vector<uint16_t>{0x0000, 0x7FFF, 0xFFFE}));
    EXPECT_EQ(Driver->ChannelMaximum[1], 0xFFFE);
    EXPECT_EQ(Driver->ChannelMinimum[1], 0x0000);
}

// Positions that hold no sample (the part the instrument had not filled,
// the runs of the no-sample code at a record's ends) are empty fields in the
// text file, and read back as no sample.
TEST_F(DataFiles, TextFieldsAreEmptyWhereNoSampleWasMeasured) {
    constexpr uint16_t N = kNoSample;
    Record(4, 1);
    // The second word, 0x7000, is an ordinary value. It must still come out empty, because the
    // unfilled count below covers it and not because of its code.
    Fill(1, {N, 0x7000, 0xFFFE, 0x7FFF}); // the first two positions unfilled
    Fill(2, {N, N, 0x9000, N});
    Fill(5, {N, 0x1000, N, 0x2000}); // a no-sample code inside is a sample
    Fill(6, {0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF});
    // The count applies to the channels only: Ref1 still shows its second position as -0.874996.
    Driver->lUnfilledSamples = 2;
    WriteDataFile(Path("gaps.txt"), dtScope, ftASCII);
    const std::vector<std::string> lines = SplitTextLines(ReadFileBytes(Path("gaps.txt")));
    ASSERT_EQ(lines.size(), 10u);
    // The index starts at -1 for the one sample before the trigger point, and one step is 20 ns
    // here.
    EXPECT_EQ(lines[6], "-1,-0.000000020,,,,,,0.000000,,,");
    EXPECT_EQ(lines[7], "0, 0.000000000,,,,,-0.874996,0.000000,,,");
    // The no-sample code inside Ref1 is written as the voltage it stands for, one step above zero:
    // 1 / 32767 = 0.000031.
    EXPECT_EQ(lines[8], "1, 0.000000020,1.000000,0.125034,,,0.000031,0.000000,,,");
    EXPECT_EQ(lines[9], "2, 0.000000040,0.000000,,,,-0.749992,0.000000,,,");

    Fill(1, {1, 1, 1, 1});
    Fill(2, {1, 1, 1, 1});
    Fill(5, {1, 1, 1, 1});
    // With the count back at 0, the no-sample words found after reading must come from the empty
    // fields.
    Driver->lUnfilledSamples = 0;
    ASSERT_TRUE(ReadTextDataFile(Path("gaps.txt"), mCh12, rmRef12).Ok);
    // The 0x7000 at the second position does not come back: its field was empty, so the position
    // now holds the no-sample code.
    EXPECT_EQ(Words(1, 4), (std::vector<uint16_t>{N, N, 0xFFFE, 0x7FFF}));
    EXPECT_EQ(Words(2, 4), (std::vector<uint16_t>{N, N, 0x9000, N}));
    EXPECT_EQ(Words(5, 4), (std::vector<uint16_t>{N, 0x1000, N, 0x2000}));
    // Channel 2 has a single sample, so both extremes equal it. Had the no-sample code been
    // counted, the minimum would be lower than 0x9000.
    EXPECT_EQ(Driver->ChannelMinimum[2], 0x9000) << "the extremes of the samples";
    EXPECT_EQ(Driver->ChannelMaximum[2], 0x9000);
}

// A file holds the channels its record measured and the references shown
// with it: a channel's buffer left from an earlier record and a reference
// not shown are no numbers in the text file (empty fields) and no samples in
// the binary one (no 0 V).
TEST_F(DataFiles, OnlyTheSourcesOfTheRecordAreWritten) {
    Record(3);
    Fill(1, {0x1000, 0x2000, 0x3000});
    Fill(2, {0x9000, 0x9100, 0x9200}); // an earlier record's
    Fill(5, {0x7000, 0x7100, 0x7200});
    Fill(6, {0x6000, 0x6100, 0x6200});
    // Character s - 1 of held stands for source s: the first four are channels, the last four
    // references. "01000100" is therefore channel 2 with reference 2.
    struct Case {
        TMeasureMode mode;
        TReferenceMode refs;
        std::string held; // per source 1..8
    };
    // The third case shows that XY mode measures both channels, and the last that references are
    // written even when no channel is measured.
    const Case cases[] = {{mCh1, rmNone, "10000000"},
                          {mCh2, rmRef2, "01000100"},
                          {mXY, rmRef1, "11001000"},
                          {mNone, rmRef12, "00001100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        Fake->MeasurementSetting->SetmMeasureMode(c.mode);
        Fake->MeasurementSetting->SetrmReferenceMode(c.refs);
        WriteDataFile(Path("s.txt"), dtScope, ftASCII);
        const auto rows = CsvSampleRows(ReadFileBytes(Path("s.txt")));
        ASSERT_EQ(rows.size(), 3u);
        for (const auto& row : rows) {
            // Index, time, eight sources and the empty piece after the closing comma make 11, so
            // source s is at s + 1.
            ASSERT_EQ(row.size(), 11u);
            for (int s = 1; s <= 8; ++s)
                EXPECT_EQ(IsNumber(row[size_t(s) + 1]), c.held[size_t(s) - 1] == '1')
                    << "source " << s << ": " << row[size_t(s) + 1];
        }
        WriteDataFile(Path("s.dat"), dtScope, ftBinary);
        TBinaryRecord r;
        ASSERT_TRUE(ParseBinaryDataFile(ReadFileBytes(Path("s.dat")), 3, r).Ok);
        for (int32_t i = 0; i < 3; ++i)
            for (int s = 1; s <= 8; ++s) {
                // True for sources 1, 2, 5 and 6, those a two-channel instrument has.
                const bool provided = (s - 1) % 4 < 2;
                // The binary file has no empty fields, so there are three outcomes. In the first
                // case source 1 keeps its word, source 2 is present but not held and reads as the
                // no-sample code, and source 3 does not exist on the instrument and reads 0x7FFF.
                const uint16_t want = c.held[size_t(s) - 1] == '1' ? Source(s)[i]
                                      : provided                   ? kNoSample
                                                                   : uint16_t(0x7FFF);
                EXPECT_EQ(r.Word(i, s), want) << "source " << s << " sample " << i;
            }
    }
}

// The recorder's sample moments in the program's date and time format,
// to the millisecond of the moment rounded once (never a 60th second).
TEST_F(DataFiles, RecorderTimeFieldNeverShowsSixtySeconds) {
    TDataFileContent c;
    c.Kind = dtTrans;
    c.TransSampleTime = 1;
    // Four minutes and 59.9996 seconds. Rounding the seconds alone would show 4:60.000; rounding
    // the whole moment to a millisecond first carries into the minute, giving 0:05:00.000.
    c.MeasureMoment = EncodeDate(2026, 12, 14) + (59.9996 + 60 * 4) / 86400.0;
    EXPECT_EQ(TextTimeField(c, 0), "14/12/26 0:05:00.000");
    c.DateTimeStyle = 0x0C03;
    c.MeasureMoment = EncodeDate(2026, 1, 2) + 0.5;
    // The measuring moment belongs to index 0, so index 2 at one second per sample is two seconds
    // after noon.
    EXPECT_EQ(TextTimeField(c, 2), "2026/01/02 12:00:02.000 PM");
    c.Kind = dtVolt;
    EXPECT_EQ(TextTimeField(c, 0), "");
}

// Round trips over channel counts and modes: what is wanted and present
// comes back, everything else keeps its words.
TEST_F(DataFiles, RoundTripsOverChannelCountsAndModes) {
    struct Case {
        uint16_t channels;
        TMeasureMode mode;
        TReferenceMode refs;
        TFileType layout;
    };
    const Case cases[] = {
        {1, mCh1, rmRef1, ftBinary},       {1, mCh12, rmRef12, ftASCII},
        {2, mCh2, rmRef1, ftBinary},       {2, mXY, rmRef12, ftASCII},
        {4, mCh1234, rmRef1234, ftBinary}, {4, mCh34, rmRef34, ftASCII},
        {4, mCh13, rmNone, ftBinary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " " << int(c.mode) << " " << int(c.refs)
                                        << " " << int(c.layout));
        FourChannels();
        Driver->nChannels = c.channels;
        Record(5, 2);
        // The first and last words differ per source, so a mix-up between sources shows. The
        // others are the ends of the word range and its zero. The text layout can return each word
        // exactly because a step of 1 / 32767 V, about 0.00003, is much coarser than six decimals.
        for (int s = 1; s <= 8; ++s)
            Fill(s, {uint16_t(s * 1000), 0, 65535, 32767, uint16_t(s * 1000 + 7)});
        WriteDataFile(Path("r.dat"), dtScope, c.layout);
        // Marks each buffer, so a source the reader should leave alone is recognised by its ones.
        for (int s = 1; s <= 8; ++s)
            Fill(s, {1, 1, 1, 1, 1});
        const TFileResult r = c.layout == ftBinary
                                  ? ReadBinaryDataFile(Path("r.dat"), c.mode, c.refs)
                                  : ReadTextDataFile(Path("r.dat"), c.mode, c.refs);
        ASSERT_TRUE(r.Ok) << r.Cause;
        for (int s = 1; s <= 8; ++s) {
            // The channel or reference number within its group of four: source 7 gives 3.
            const int n = (s - 1) % 4 + 1;
            // A source is taken only if the instrument has its number and the mode asks for it.
            // With one channel, mCh12 and rmRef12, sources 1 and 5 change while 2 and 6 keep their
            // ones.
            const bool taken =
                n <= c.channels && (s <= 4 ? ChannelWanted(c.mode, n) : ReferenceWanted(c.refs, n));
            const std::vector<uint16_t> expected =
                taken ? std::vector<uint16_t>{uint16_t(s * 1000), 0, 65535, 32767,
                                              uint16_t(s * 1000 + 7)}
                      : std::vector<uint16_t>{1, 1, 1, 1, 1};
            EXPECT_EQ(Words(s, 5), expected) << "source " << s;
        }
    }
}

// One table per parser: each corrupt file fails with its cause and leaves
// buffers, extremes and the shown-file fields untouched.
TEST_F(DataFiles, CorruptFilesFailAndChangeNothing) {
    Record(3);
    Fill(1, {0x1000, 0x2000, 0x3000});
    Fill(2, {1, 2, 3});
    for (int s : {5, 6})
        Fill(s, {0x7FFF, 0x7FFF, 0x7FFF});
    WriteDataFile(Path("good.dat"), dtScope, ftBinary);
    WriteDataFile(Path("good.txt"), dtScope, ftASCII);
    const std::string bin = ReadFileBytes(Path("good.dat"));
    const std::string txt = ReadFileBytes(Path("good.txt"));
    // Swaps the first occurrence in the good text. If the text is not found, string::replace
    // throws std::out_of_range, so a changed layout cannot silently turn a case into an intact
    // file.
    auto replaced = [&](std::string what, std::string by) {
        std::string s = txt;
        s.replace(s.find(what), what.size(), by);
        return s;
    };
    const std::string body = txt.substr(0, txt.size() - 2);
    const std::string withoutLast = body.substr(0, body.rfind("\r\n") + 2);
    struct Case {
        const char* name;
        bool binary;
        std::string bytes;
        const char* cause;
    };
    const Case cases[] = {
        {"two of three samples", true, bin.substr(0, 12 + 2 * 16), "sample 2 is missing"},
        {"shorter than the header", true, bin.substr(0, 11), "shorter than its header"},
        {"older, too short", true, std::string(12, 'x'), "sample 1 is missing"},
        {"no instrument line", false,
         "\r\n; c\r\n<V200>\r\n[Scope]\r\n" + txt.substr(txt.find("0,")), "no instrument line"},
        {"bad number", false, replaced("0.000000,0.0", "0.0x0000,0.0"),
         "line 7: value 5 is not a number"},
        {"missing comma", false, txt.substr(0, txt.size() - 3) + "\r\n",
         "line 9: value 8 has no comma"},
        {"too few lines", false, withoutLast, "line 9 is missing"},
        {"index without comma", false, withoutLast + "x\r\n", "line 9: the index has no comma"},
        {"long line", false, std::string(70000, ';') + "\r\n" + txt,
         "line 1 is longer than 64 KiB"},
    };
    // Recognisable values in everything a successful read changes, checked again after each
    // failure.
    Fake->bRecordFromFile = false;
    Fake->sShownDataFileName = "before";
    Driver->ChannelMaximum[1] = 7;
    Driver->ChannelMinimum[1] = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int s : {1, 2, 5, 6})
            Fill(s, {4, 4, 4});
        Put("bad", c.bytes);
        const TFileResult r = c.binary ? ReadBinaryDataFile(Path("bad"), mCh12, rmRef12)
                                       : ReadTextDataFile(Path("bad"), mCh12, rmRef12);
        EXPECT_FALSE(r.Ok);
        // The cause begins its message with the file's path, so the user can tell which file
        // failed.
        EXPECT_NE(r.Cause.find(Path("bad") + ": "), std::string::npos) << r.Cause;
        EXPECT_NE(r.Cause.find(c.cause), std::string::npos) << r.Cause;
        for (int s : {1, 2, 5, 6})
            EXPECT_EQ(Words(s, 3), (std::vector<uint16_t>{4, 4, 4}));
        EXPECT_EQ(Driver->ChannelMaximum[1], 7);
        EXPECT_EQ(Driver->ChannelMinimum[1], 5);
        EXPECT_FALSE(Fake->bRecordFromFile);
        EXPECT_EQ(Fake->sShownDataFileName, "before");
    }
    // A file that does not exist is reported through the result like a corrupt one, not by an
    // exception.
    EXPECT_FALSE(ReadBinaryDataFile(Path("absent"), mCh1, rmNone).Ok);
}

TEST_F(DataFiles, TextReaderAcceptsLfOlderLayoutAndLatinOne) {
    Record(2);
    // Older layout: no marker, four values, the last without a comma.
    Put("old.txt", "; comment \xE9\n[Scope]\n0,0,1.0,-1.0,0.5,0.25\n1,1,0,0,0,0\n");
    for (int s : {1, 2, 5, 6})
        Fill(s, {4, 4});
    // Here a last value without a comma is accepted, whereas a file with the <V200> marker fails
    // for it.
    ASSERT_TRUE(ReadTextDataFile(Path("old.txt"), mCh12, rmRef12).Ok);
    EXPECT_EQ(Words(1, 2), (std::vector<uint16_t>{65534, 32767}));
    EXPECT_EQ(Words(2, 2), (std::vector<uint16_t>{0, 32767}));
    // The zero word is added before rounding: 0.5 * 32767 + 32767 = 49150.5, which goes to the
    // even 49150. Rounding 16383.5 first would give 49151. For 0.25 the sum is 40958.75, so 40959.
    EXPECT_EQ(Words(5, 2), (std::vector<uint16_t>{49150, 32767}));
    EXPECT_EQ(Words(6, 2), (std::vector<uint16_t>{40959, 32767}));
}

TEST(VoltConversion, VoltsToWordRoundsHalvesToEvenAndClamps) {
    // With this sensitivity one volt is one word step, so half volts fall exactly between two
    // words.
    const TSourceScale s{32767, 1, 0};
    struct Case {
        Extended volts;
        uint16_t word;
    };
    const Extended inf = std::numeric_limits<Extended>::infinity();
    // The word is volts + 32767, rounded and held within 0 to 65535. Both 0.5 (32767.5) and 1.5
    // (32768.5) go to the even 32768. Infinities end at the limits and NaN becomes the zero word.
    for (const Case& c :
         {Case{0.5, 32768}, Case{1.5, 32768}, Case{-0.5, 32766}, Case{-2 * 32767.0L, 0},
          Case{2 * 32767.0L, 65535}, Case{inf, 65535}, Case{-inf, 0}, Case{std::nan(""), 32767}})
        EXPECT_EQ(VoltsToWord(c.volts, s), c.word) << double(c.volts);
    // Units gain 0 from a file: no integer conversion of a non-finite value.
    EXPECT_EQ(VoltsToWord(0, TSourceScale{1, 0, 0}), 32767);
    // Dividing by the gain of 0 gives infinity here and so the upper limit; with 0 volts it gives
    // NaN and so the middle.
    EXPECT_EQ(VoltsToWord(1, TSourceScale{1, 0, 0}), 65535);
    // Gain is applied before offset: full scale is 8 V, then 8 * 2 + 1 = 17.
    EXPECT_NEAR(double(WordToVolts(0xFFFE, TSourceScale{8, 2, 1})), 17.0, 1e-12);
}

TEST_F(DataFiles, VoltsToSampleUsesLiveAndReferenceSettings) {
    Fake->Setting->SetSensitivity(1, 32767);
    Fake->ReferenceSetting->SetSensitivity(2, 32767);
    Fake->ReferenceSetting->SetUnitsOffset(2, 10);
    EXPECT_EQ(VoltsToSample(1, 0.5), 32768);
    // Source 6 is reference 2, so its own offset counts: 9.5 - 10 = -0.5, which rounds to 32766.
    // The live settings play no part.
    EXPECT_EQ(VoltsToSample(6, 9.5), 32766);
    EXPECT_EQ(VoltsToSample(9, 0.5), 32768); // volts + 32767
    EXPECT_EQ(SampleToVolts(0, 9), 0);
}

TEST(FileProgress, PercentAgainstRecordLength) {
    struct Case {
        int32_t index, length;
        int percent;
    };
    // -1 means there is nothing new to show. From 100 samples up, only multiples of length / 100
    // count: for 65520 the step is 655, and index 655 gives 1, although 655 * 100 / 65520 would
    // truncate to 0. Shorter records advance by 100 / length per sample, so 1 of 50 gives 2. A
    // length of 0 must not divide.
    for (const Case& c :
         {Case{0, 50, -1}, Case{1, 50, 2}, Case{25, 50, 50}, Case{1, 1000, -1}, Case{10, 1000, 1},
          Case{500, 1000, 50}, Case{655, 65520, 1}, Case{3, 0, -1}})
        EXPECT_EQ(FileProgressPercent(c.index, c.length), c.percent) << c.index << "/" << c.length;
}

TEST_F(DataFiles, ReadersAdvanceTheInformationGauge) {
    auto* dlg = Create<TTextInfoDlg>(nullptr);
    // The readers reach the dialog through this global pointer, so it is set before reading and
    // reset at the end; otherwise later tests would still report to this dialog.
    TextInfoDlg = dlg;
    Record(50);
    WriteDataFile(Path("g.dat"), dtScope, ftBinary);
    ASSERT_TRUE(ReadBinaryDataFile(Path("g.dat"), mCh1, rmNone).Ok);
    EXPECT_EQ(dlg->Gauge1->Progress(), 98); // index 49 of 50
    Record(1000);
    ShowFileProgress(500);
    EXPECT_EQ(dlg->Gauge1->Progress(), 50);
    // The step for 1000 samples is 10, so this index yields no percentage and the gauge keeps its
    // 50.
    ShowFileProgress(505); // not a multiple of 10
    EXPECT_EQ(dlg->Gauge1->Progress(), 50);
    TextInfoDlg = nullptr;
}

TEST_F(DataFiles, FailedWriteKeepsTheOlderFile) {
    Record(3);
    Put("keep.dat", "older");
    {
        // The limit ends with this block, before the file is read back and the next write is
        // tried.
        TWriteBlocker blocked(TempDir, 64); // the new file would be longer
        EXPECT_THROW(WriteDataFile(Path("keep.dat"), dtScope, ftASCII), EInOutError);
    }
    EXPECT_EQ(ReadFileBytes(Path("keep.dat")), "older");
    // A missing directory raises the same exception as a write that breaks off. Writers throw,
    // while readers return a result.
    EXPECT_THROW(WriteDataFile(Path("none/x.dat"), dtScope, ftBinary), EInOutError);
}

// The text data file's numbers are composed by AppendFixed; it must give
// exactly what FloatToStrF(ffFixed, 18) gives, whose text the files have
// always held ("." as decimal separator, half away from zero, no sign on a
// value that rounds to zero, scientific beyond the precision).
TEST(TextNumbers, AppendFixedMatchesFloatToStrF) {
    // Values on and just beside a rounding half, with both signs, then sizes up to the limits of
    // the type. At six decimals -0.0000004999 must lose its sign, and 999999.9999995 can carry
    // through every digit.
    const Extended values[] = {0.0L,
                               -0.0L,
                               1.0L,
                               -1.0L,
                               0.5L,
                               0.0000005L,
                               -0.0000005L,
                               0.0000004999L,
                               -0.0000004999L,
                               0.0000015L,
                               2.5e-7L,
                               1.2345675L,
                               -1.2345675L,
                               1.2345665L,
                               0.1234564999999999999L,
                               0.1234565000000000001L,
                               9.9999995L,
                               -9.9999995L,
                               999999.9999995L,
                               123456789.123456789L,
                               -123456789.987654321L,
                               1e9L,
                               1e10L,
                               1e11L - 0.5L,
                               1e12L,
                               1e15L,
                               1e17L,
                               -1e20L,
                               1e-20L,
                               -3.000000499999999L,
                               std::numeric_limits<Extended>::min(),
                               std::numeric_limits<Extended>::max(),
                               std::numeric_limits<Extended>::infinity(),
                               -std::numeric_limits<Extended>::infinity(),
                               std::numeric_limits<Extended>::quiet_NaN()};
    for (int decimals : {1, 3, 6, 9, 11})
        for (Extended v : values) {
            // Starting with text already in the string shows that AppendFixed adds to it and
            // leaves what stands before.
            std::string out = "x";
            AppendFixed(out, v, decimals);
            EXPECT_EQ(out, "x" + FloatToStrF(v, ffFixed, 18, decimals))
                << "value " << double(v) << " decimals " << decimals;
        }

    // Every word through the scales a measurement uses (volts, 6 decimals)
    // and the time field of a sample rate (seconds, 9 decimals).
    const TSourceScale scales[] = {{5, 1, 0},       {0.2L, 1, 0},   {20, 2.5L, -1.25L},
                                   {0.05L, 1, 0},   {400, 1000, 3}, {1, -1, 0.0000005L},
                                   {10, 0.001L, 0}, {2, 1, 1e-7L}};
    // Each difference is counted but only the first four are reported, so a broken routine does
    // not flood the log. The count is judged once, after both loops.
    int mismatches = 0;
    // The word counter is 32 bits wide because a uint16_t would wrap from 0xFFFF to 0 and the loop
    // would not end.
    for (const TSourceScale& scale : scales)
        for (uint32_t w = 0; w <= 0xFFFF; ++w) {
            const Extended v = WordToVolts(uint16_t(w), scale);
            std::string out;
            AppendFixed(out, v, 6);
            if (out != FloatToStrF(v, ffFixed, 18, 6) && ++mismatches < 5)
                ADD_FAILURE() << "word " << w << " sensitivity " << double(scale.Sensitivity)
                              << ": " << out;
        }
    // Negative k stands for samples before the trigger. Rates such as 3 and 3e7 give quotients
    // with endless decimals, which exercise the rounding at the ninth place.
    for (Extended rate : {1.0L, 3.0L, 7.0L, 1e3L, 48000.0L, 1e6L, 3e7L, 1e8L})
        for (int32_t k = -70000; k <= 70000; k += 7) {
            std::string out;
            AppendFixed(out, Extended(k) / rate, 9);
            if (out != FloatToStrF(Extended(k) / rate, ffFixed, 18, 9) && ++mismatches < 5)
                ADD_FAILURE() << "sample " << k << " rate " << double(rate) << ": " << out;
        }
    EXPECT_EQ(mismatches, 0);
}

// The whole text data file against the composition it has always had.
TEST(TextNumbers, TextDataFileMatchesFormerComposition) {
    // A second, plain composition that sends every voltage through FloatToStrF. The real formatter
    // must match it byte for byte, so a deliberate change of the layout has to be made in both.
    auto former = [](const TDataFileContent& c) {
        auto fixed = [](Extended v, int d) { return FloatToStrF(v, ffFixed, 18, d); };
        std::string out;
        for (const std::string& line : c.HeaderLines)
            out += line + "\r\n";
        // No column line is composed, and the contents below leave theirs unset, so the marker
        // directly follows the heading lines.
        out += std::string(kDataMarker) + "\r\n";
        const int nameIndex = c.Kind == dtScope ? 0 : c.Kind == dtTrans ? 1 : 2;
        out += "[" + c.InstrumentNames[size_t(nameIndex)] + "]\r\n";
        for (int32_t i = 0; i < c.RecordLength; ++i) {
            std::string time;
            if (c.Kind == dtTrans) {
                time = TextTimeField(c, i);
            } else {
                time = fixed(Extended(i - c.PreSamples) / c.SampleFrequency, 9);
                // Index 0 gives -1234 / 3e6 = -0.000411333, 12 characters and unpadded; index 1234
                // gives "0.000000000" and gets one space. The recorder's date and time are not
                // padded.
                if (time.size() < 12) time.insert(0, 12 - time.size(), ' ');
            }
            out += IntToStr(i - c.PreSamples) + "," + time + ",";
            for (int s = 1; s <= 8; ++s) {
                // A source the record does not hold: an empty field.
                if ((s - 1) % 4 + 1 > c.ChannelCount || !c.Sources[s]) {
                    // The comma is written even for an absent source, so those after it keep their
                    // column: Ref1 stays the seventh field with one channel or four.
                    out += ",";
                    continue;
                }
                out += fixed(WordToVolts(c.Sources[s][i], c.Scales[s]), 6) + ",";
            }
            out += "\r\n";
        }
        return out;
    };
    std::vector<uint16_t> a(3000), b(3000);
    for (size_t i = 0; i < a.size(); ++i) {
        // The cast keeps the low 16 bits, so both series run past an end of the word range and
        // wrap: the last a is 2999 * 37 + 11 = 110974, stored as 45438.
        a[i] = uint16_t(i * 37 + 11);
        b[i] = uint16_t(0xFFFF - i * 23);
    }
    for (int kind : {dtScope, dtTrans, dtSpectrum})
        for (uint16_t channels : {uint16_t(1), uint16_t(2), uint16_t(4)}) {
            TDataFileContent c;
            c.Kind = kind;
            c.ChannelCount = channels;
            c.RecordLength = int32_t(a.size());
            // Indexes run from -1234 to 1765, so negative, zero and positive times all occur.
            c.PreSamples = 1234;
            c.SampleFrequency = 3e6L;
            c.TransSampleTime = 0.5L;
            c.MeasureMoment = EncodeDate(2026, 12, 14) + 0.25;
            // The content holds plain pointers into a and b, which must outlive it and not be
            // resized. With one channel, source 2 is given but lies beyond the count; with four,
            // sources 3, 4, 6, 7 and 8 are null. Both ways of being absent must give empty fields.
            c.Sources[1] = a.data();
            c.Sources[2] = b.data();
            c.Sources[5] = b.data();
            // Every source gets its own scale, and even ones a negative gain, so using a
            // neighbour's scale would change the text.
            for (int s = 1; s <= 8; ++s)
                c.Scales[s] = {Extended(s) * 0.7L, s % 2 ? 1.0L : -2.5L, Extended(s) * 0.01L};
            c.HeaderLines = {"one", "two", "three"};
            c.InstrumentNames = {"Scope", "Recorder", "Spectrum"};
            EXPECT_EQ(FormatTextDataFile(c), former(c))
                << "kind " << kind << " channels " << channels;
        }
}
