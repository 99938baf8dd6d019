// Importing text logs: value parsers, header and caption position, time base,
// ranges, samples and comments.
#include "fileio_fixture.h"

#include <gtest/gtest.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// These tests turn text logs into records, with the parsers called directly in the plain tests and
// ImportAsciiFile run on a written file in the fixture's. Log sets the start and stop moments in
// the settings and returns the rows; Import writes them to log.dat and reads them into Fake's
// settings and the sample buffers. The sample time comes from those moments and not from the rows,
// so Log has to run before Import, as it does when it is Import's argument. Displays decides which
// columns count as shown, with which units, and what the comment lines say.
class TextImport : public FileIoFixture {
protected:
    void SetUp() override {
        FileIoFixture::SetUp();
        Fake->Setting->SetmMeasureMode(mCh12);
        Fake->Setting->SetrmReferenceMode(rmNone);
        Start = EncodeDate(2026, 12, 14) + EncodeTime(13, 7, 11, 123);
    }
    // rows lines "k 0.5 -0.25 0.125 2" over seconds from Start.
    std::string Log(int rows, double seconds, const std::string& header = "") {
        Fake->Setting->SetVoltLogStartMoment(Start);
        // Moments count in days, so seconds are divided by the 86400 of a day.
        Fake->Setting->SetVoltLogStopMoment(Start + seconds / 86400.0);
        std::string text = header;
        for (int k = 0; k < rows; ++k)
            text += "0.5 -0.25 0.125 2\r\n";
        return text;
    }
    bool Import(const std::string& text) {
        Put("log.dat", text);
        return ImportAsciiFile(dtScope, Path("log.dat"), Displays);
    }
    TImportDisplays Displays{};
    TDateTime Start = 0;
};

} // namespace

TEST(ImportParsers, BlankAndCommaSeparatedValues) {
    struct Case {
        const char* line;
        TImportValues values;
    };
    // A field keeps its place whatever it holds: an unreadable one, or 1e99999, which is too
    // large, counts as 0 and the next value stays in its own column. Missing fields are 0 too, and
    // a fifth one is dropped.
    const Case cases[] = {
        {"1 2 3 4", {1, 2, 3, 4}},       {"1,2,3,4", {1, 2, 3, 4}},
        {"1,2,3,4,", {1, 2, 3, 4}},      {"0.1 2.5 3.5 4.5 5.5", {0.1L, 2.5, 3.5, 4.5}},
        {"1, 2 ,x,4", {1, 2, 0, 4}},     {"  7   -8  ", {7, -8, 0, 0}},
        {"x 2 1e99999 4", {0, 2, 0, 4}}, {"", {0, 0, 0, 0}},
        {",,,", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::string line = c.line;
        // Neither parser finds out the separator itself, so a comma in the line decides which one
        // is called.
        const TImportValues v = line.find(',') != std::string::npos
                                    ? ParseCommaSeparatedValues(line)
                                    : ParseBlankSeparatedValues(line);
        for (size_t k = 0; k < 4; ++k)
            EXPECT_DOUBLE_EQ(double(v[k]), double(c.values[k])) << c.line << " value " << k + 1;
    }
}

TEST(ImportParsers, HeaderCaptionPositionAndRowWalk) {
    TImportParse p;
    // "Display" at character 9 of the last tab line ("é" is one character).
    const std::string text =
        "Log\tof\r\nMomént\t\tDisplay 1\r\n12:00:01 1,2,3,4\r\n\r\n12:00:02 5 6\r\n";
    ASSERT_TRUE(ParseImportText(text, 100, "Display", p).Ok);
    EXPECT_EQ(p.HeaderLines, 2);
    // "Momént" is 6 characters and two tabs follow, so the caption starts at character 9, counted
    // from 1. In bytes it would be 10, as "é" takes two in UTF-8.
    EXPECT_EQ(p.P, 9);
    ASSERT_EQ(p.Count, 3); // an empty line inside the data counts
    // Rows holds one entry more than Count: the line after the last one counted, or zeros at the
    // end of the text.
    ASSERT_EQ(p.Rows.size(), 4u);
    EXPECT_EQ(p.Rows[0], (TImportValues{1, 2, 3, 4}));
    EXPECT_EQ(p.Rows[1], (TImportValues{0, 0, 0, 0}));
    EXPECT_EQ(p.Rows[2], (TImportValues{5, 6, 0, 0}));
    EXPECT_EQ(p.Rows[3], (TImportValues{0, 0, 0, 0}));
    // Each column has its own maximum, here 5 and 6 from the third row, 3 and 4 from the first.
    EXPECT_EQ(p.Maxima, (TImportValues{5, 6, 3, 4}));

    // Cut after maxRows lines; the row after them is the next line.
    ASSERT_TRUE(ParseImportText("1\n2\n3\n", 2, "Display", p).Ok);
    EXPECT_EQ(p.Count, 2);
    EXPECT_EQ(p.Rows[2][0], 3);
    // A line shorter than P - 1 characters reads as an empty rest.
    ASSERT_TRUE(ParseImportText("ab\tDisplay\nxy\n", 10, "Display", p).Ok);
    EXPECT_EQ(p.Rows[0], (TImportValues{0, 0, 0, 0}));

    EXPECT_EQ(ParseImportText("Moment\tDisplay\r\n", 10, "Display", p).Cause, "no data lines");
    EXPECT_EQ(ParseImportText("", 10, "Display", p).Cause, "no data lines");
    EXPECT_FALSE(ParseImportText(std::string(70000, '1'), 10, "Display", p).Ok);
}

TEST_F(TextImport, TimeBaseFromTheLogMoments) {
    struct Case {
        double seconds;
        Extended sampleTime;
        bool result;
    };
    // The sample time is the logged span over the rows: 10 / 100 = 0.1 s and 5 / 100 = 0.05 s. Two
    // seconds would need 0.02 s; the setting then reads 0.05 and the result is false, yet the
    // samples are loaded all the same. False therefore does not mean that the record is unchanged.
    for (const Case& c : {Case{10, 0.1L, true}, Case{5, 0.05L, true}, Case{2, 0.05L, false}}) {
        SCOPED_TRACE(c.seconds);
        // Zeros put in before each pass keep the samples of the previous one from passing for
        // freshly loaded ones.
        Fill(1, {0, 0});
        EXPECT_EQ(Import(Log(100, c.seconds)), c.result);
        EXPECT_EQ(Fake->Setting->rTransSampleTime(), c.sampleTime);
        EXPECT_EQ(Fake->Setting->rSampleFrequency(), 1 / c.sampleTime);
        EXPECT_EQ(Fake->Setting->lRecordLength(), 100);
        EXPECT_EQ(Fake->Setting->lPreSamples(), 0);
        EXPECT_EQ(Fake->Setting->MeasureMoment(), Start);
        EXPECT_NE(Words(1, 2), (std::vector<uint16_t>{0, 0})); // samples loaded
        EXPECT_TRUE(Fake->bRecordFromFile);
        EXPECT_EQ(Fake->sShownDataFileName, Path("log.dat"));
    }
}

TEST_F(TextImport, NothingChangesWithoutDataLines) {
    // The length, the samples and the comment get recognisable values first, so that even a
    // partial import shows up.
    Fake->Setting->SetlRecordLength(777);
    Fill(1, {9, 9});
    Fake->Setting->sScopeComment()[2] = "kept";
    EXPECT_FALSE(Import(Log(0, 10, "Moment\tDisplay 1\r\n")));
    EXPECT_FALSE(ImportAsciiFile(dtScope, Path("absent.dat"), Displays));
    EXPECT_EQ(Fake->Setting->lRecordLength(), 777);
    EXPECT_EQ(Words(1, 2), (std::vector<uint16_t>{9, 9}));
    EXPECT_EQ(Fake->Setting->sScopeComment()[2], "kept");
    EXPECT_FALSE(Fake->bRecordFromFile);
}

TEST_F(TextImport, UnitsRangesSamplesAndExtremes) {
    // Displays shown: channel 1 display 1 and 2, channel 2 display 1.
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d)
            Displays[c][d].bShowDisplay = Displays[c][d].bShowIndicator = false;
    // Either flag alone makes a display count as shown. The log's columns go to Ch1, Ch2, Ref1 and
    // Ref2 in this order, with display 1 of each channel taken before display 2 of channel 1.
    Displays[1][1] = {0, 0, 2, 0, true, false};   // Ch1: units gain 2
    Displays[2][1] = {1, 1, 1, 0.5, false, true}; // Ch2: offset -0.5
    Displays[1][2] = {2, 0, 1, 0, true, true};    // Ref1
    Fake->ReferenceSetting->SetUnitsGain(2, 7);
    ASSERT_TRUE(Import(Log(4, 10)));
    const TSettings& live = *Fake->Setting;
    const TSettings& ref = *Fake->ReferenceSetting;
    EXPECT_EQ(live.mMeasureMode(), mCh12);
    EXPECT_EQ(live.rmReferenceMode(), rmRef1);
    EXPECT_EQ(live.GetUnitsGain(1), 2);
    // The sign turns round: the display's 0.5 is stored as an offset of -0.5.
    EXPECT_EQ(live.GetUnitsOffset(2), -0.5);
    EXPECT_EQ(ref.GetUnitsGain(2), 7); // no fourth display: Ref2 keeps its units
    // Maxima in volts: 0.5 / 2, (0.25 + 0.5) / 1, 0.125, 2 / 7: smallest covering range.
    auto smallest = [&](Extended v) {
        // The first range that covers v is the smallest only if ranges rise with their index,
        // which counts from 1. A range equal to v is enough; a v above them all gets the last.
        for (int i = 1; i <= Driver->NumberOfRanges; ++i)
            if (v <= Driver->GetRangeByIndex(i)) return Driver->GetRangeByIndex(i);
        return Driver->GetRangeByIndex(Driver->NumberOfRanges);
    };
    EXPECT_EQ(live.GetSensitivity(1), smallest(0.25L));
    EXPECT_EQ(live.GetSensitivity(2), smallest(0.75L));
    EXPECT_EQ(ref.GetSensitivity(1), smallest(0.125L));
    EXPECT_EQ(ref.GetSensitivity(2), smallest(2.0L / 7));
    EXPECT_EQ(Words(1, 1)[0], VoltsToSample(1, 0.5));
    EXPECT_EQ(Words(6, 1)[0], VoltsToSample(6, 2));
    // Index Count holds the empty line after the data: zeros.
    EXPECT_EQ(Words(1, 5)[4], VoltsToSample(1, 0));
    // The extra zero sample lies between these extremes, so these two checks cannot tell whether
    // it was counted.
    EXPECT_EQ(Driver->ChannelMaximum[1], VoltsToSample(1, 0.5));
    EXPECT_EQ(Driver->ChannelMinimum[2], VoltsToSample(2, -0.25));
    // Both live channels share this line; only its first 22 characters, Ch1's entry, are compared.
    // The references go to the next line.
    EXPECT_EQ(live.sScopeComment()[2].substr(0, 22), "Ch1: True RMS  (Ch1)  ");
    EXPECT_EQ(live.sScopeComment()[3], "Ref1: Mean  (Ch1)  ");
}

TEST_F(TextImport, CommentOfOneDisplayAndCut) {
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d)
            Displays[c][d].bShowDisplay = Displays[c][d].bShowIndicator = false;
    Displays[1][1].bShowDisplay = true;
    Fake->Setting->sScopeComment()[1] = "old";
    ASSERT_TRUE(Import(Log(3, 10)));
    // A successful import empties the old comment lines as well, even those it writes nothing to.
    EXPECT_EQ(Fake->Setting->sScopeComment()[1], "");
    EXPECT_EQ(Fake->Setting->sScopeComment()[2], "Ch1: True RMS  (Ch1)  ");
    EXPECT_EQ(Fake->Setting->mMeasureMode(), mCh1);

    AddChannelInfoToComment(dtTrans, Displays[1][1], "R" + std::string(100, 'x'));
    EXPECT_EQ(CharLength(Fake->Setting->sTransComment()[3]), 80u);
    AddChannelInfoToComment(dtSpectrum, Displays[1][1], "cH2");
    EXPECT_EQ(Fake->Setting->sSpectrumComment()[2], "cH2: True RMS  (Ch1)  ");
}
