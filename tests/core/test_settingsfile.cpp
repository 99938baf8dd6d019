/*
 * Checks how TSettings is written to a settings file in ini form and read back, including old,
 * hand-written, incomplete and unreadable files. The tests put files in a temporary directory,
 * from literal bytes or through WriteSettingsFile, let a TSettings read them, and compare its
 * getters, the written text and the lists of faulty or missing keys. The fixture holds the faulty
 * list and the report counter for a whole test. A test that counts reports over several cases
 * therefore sets the counter to zero before each read, while the read itself starts the faulty
 * list anew.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/inifiles.h"
#include "platform/temp_dir.h"
#include "write_blocker.h"

using namespace kardeno;
using Names = std::vector<std::string>;

namespace {

// Gives each test a fresh directory through TempDirTest, plus the two results a read produces
// besides its return value: the faulty names and the number of change reports.
class SettingsFile : public TempDirTest {
protected:
    // Reads bytes as a settings file into s; counts the reports.
    bool ReadBytes(TSettings& s, const std::string& bytes, TMeasureMode set = mCh12) {
        // Each call uses the same file name, so a loop over cases replaces the file of the case
        // before. A test that needs two files at once has to Put them itself.
        Put(Path("in.set"), bytes);
        // The handler is attached just before the read, so changes a test made to s earlier are
        // not counted. It holds a pointer to the fixture, which is why s must not report after the
        // test has ended; the tests keep s local.
        s.OnSettingChanged = [this](TObject*) { ++reports; };
        return s.ReadSettingsFile(Path("in.set"), set, faulty);
    }
    // The value of a key in a written file.
    std::string Value(const std::string& file, const std::string& section, const std::string& key) {
        // Reads the file with the ini class instead of TSettings, so that the stored text itself
        // is compared. The default "<missing>" tells an absent key from one that is present but
        // empty, such as "Active device=".
        TMemIniFile ini(file);
        return ini.ReadString(section, key, "<missing>");
    }

    // Filled by ReadSettingsFile with "Section/Key" for a value it could not use, or with the
    // file's path when the file itself cannot be read.
    std::vector<std::string> faulty;
    // Calls of OnSettingChanged since the last reset. A whole read is expected to add exactly one,
    // however many settings it touches.
    int reports = 0;
};

// Every stored value changed away from what a new object holds.
void ChangeEverything(TSettings& s) {
    s.SetdtActiveDevice(dtSpectrum);
    s.SetftDataFileType(ftBinary);
    s.SetbScopeShowRiseTime(true);
    s.SetwHardwareResolution(14);
    s.SetmMeasureMode(mCh3);
    s.SetmmMathMode(mmCh3MinCh2);
    s.SetamAcquisitionMode(amHold);
    s.SetrmReferenceMode(rmRef4);
    s.SetbScaleReferences(false);
    // This is an index, not a count: index 7 is stored in the file as the count 256.
    s.SetnAveragingNumber(7);
    s.SetnCurrAvgNumber(3);
    for (int ch = 1; ch <= 4; ++ch) {
        s.SetShowChannel(ch, ch % 2 == 0);
        // Gives 0.2, 4, 6 and 8. As 0.2 is also what a read falls back to when the key is missing,
        // channel 1 alone could not show that the key was read; the other channels do.
        s.SetSensitivity(ch, ch == 1 ? 0.2L : ch * 2.0L);
        s.SetDCLevel(ch, 2.5e-6L);
        s.SetCoupling(ch, 0);
        s.SetAutoRanging(ch, false);
        s.SetOffset(ch, -0.125L * ch);
        s.SetGain(ch, 1.5L * ch);
        s.SetSpectrumOffset(ch, 3.0L * ch);
        s.SetSpectrumGain(ch, 4.0L * ch);
        s.SetInvert(ch, true);
        s.SetUnitsOffset(ch, 0.5L);
        s.SetUnitsGain(ch, 2.0L);
        s.SetSpectrumUnitsOffset(ch, 7.0L);
        s.SetSpectrumUnitsGain(ch, 8.0L);
        s.SetUnits(ch, "mA" + std::to_string(ch));
        s.SetProbeX10(ch, true);
        s.SetAxisType(ch, 1);
        // Gives levels of 61 to 64 percent and, on the next line, hysteresis of 21 to 24, so that
        // a mix-up of channels would show.
        s.SetTrigLevelPercentage(ch, static_cast<uint8_t>(60 + ch));
        s.SetTrigHystPercentage(ch, static_cast<uint8_t>(20 + ch));
    }
    s.SetOhmMeterSens(OhmRange20K);
    s.SetAmpMeterSens(AmpRange400m);
    s.SetlRecordLength(2000);
    s.SetrHorGain(2);
    s.SetlHorOffset(100);
    s.SetrSampleFrequency(50000000);
    s.SetptPreTrigKind(ptSamples);
    // With the record length of 2000 set above, 300 samples before the trigger leave 1700 after
    // it, the split that the round trip test expects.
    s.SetrPreTrigValue(300);
    s.SettsTriggerSource(tsAnaExt);
    s.SettkTriggerKind(tkGlitch);
    // Kind 0 is a level given as a number; the other kinds are written as words, for example kind
    // 2 on channel 3 as AutoLevelZeroMax. Channels 1 and 4 take a number and channels 2 and 3 an
    // automatic kind, so both forms pass through the file.
    s.SetTrigLevelKind(1, 0);
    s.SetTrigLevel(1, 0.35L);
    s.SetTrigLevelKind(2, 3);
    s.SetTrigLevelKind(3, 2);
    s.SetTrigLevelKind(4, 0);
    s.SetTrigLevel(4, -1.25L);
    // Hysteresis works the same way: kind 0 is a number and kind 1 is written as
    // AutoHystFullScale. Kind 2 is avoided here because it is what a read sets when the key is
    // missing.
    s.SetTrigHystKind(1, 0);
    s.SetTrigHysteresis(1, 0.05L);
    s.SetTrigHystKind(2, 1);
    s.SetTrigHystKind(3, 0);
    s.SetTrigHystKind(4, 1);
    s.SetrTrigTimeOut(2.5L);
    s.SetrTrigDipTime(0.5L);
    for (int i = 1; i <= 3; ++i) {
        s.sScopeComment()[i] = "scope " + std::to_string(i);
        // The leading blanks here and the equals sign in the next line are the parts an ini reader
        // could lose, by trimming the value or by splitting the line at the wrong sign.
        s.sTransComment()[i] = "  recorder " + std::to_string(i);
        s.sSpectrumComment()[i] = "spectrum=" + std::to_string(i);
    }
    // Day, month, hour, minute and second are all single digits, so the written text shows both
    // the field order and the padding: 05-03-2004 09:07:03.
    s.SetMeasureMoment(EncodeDate(2004, 3, 5) + EncodeTime(9, 7, 3, 0));
    s.SetVoltLogStartMoment(EncodeDate(2010, 12, 31) + EncodeTime(23, 59, 58, 0));
    s.SetVoltLogStopMoment(EncodeDate(2011, 1, 1) + EncodeTime(0, 0, 1, 0));
    s.SetctScopeCursorType(ctLargeCursors);
    s.SetctTransCursorType(ctSmallCursors);
    s.SetctSpectrumCursorType(ctLargeCursors);
    for (int ch = 1; ch <= 4; ++ch) {
        // The cursor sets of the three instruments get different numbers, so that reading one from
        // another's section would be noticed. They include negative positions and voltages from
        // 1e-9 to 1e9.
        s.ScopeCursors()[ch] = {10 * ch, 20 * ch, 0.5L * ch, -0.25L * ch};
        s.TransCursors()[ch] = {30 * ch, 40 * ch, 1.5L, -1.5L};
        s.SpectrumCursors()[ch] = {-ch, ch, 1e-9L, 1e9L};
    }
    s.SetbEnvelopeMode(false);
    s.SetnEnvelopeNumber(8);
    s.SetbScopeAutoStart(true);
    s.SetsScopeAutoDiskName("scope");
    s.SetsScopeAutoDiskDir("/data/scope");
    s.SetrSpectrumHorGain(3);
    s.SetlSpectrumHorOffset(7);
    s.SetnNrHarmonics(50);
    s.SetTHDPresentation(tpPercentage);
    s.SetatSpectrumHorAxisType(atThirdOctaves);
    s.SetwtWindowtype(wtCosineTaper);
    s.SetbFFTMaxValues(true);
    s.SetrTransSampleTime(2.5e-6L);
    s.SettmTransScrollMode(tmScan);
    s.SetbTransAutoStart(true);
    s.SetsTransAutoDiskName("rec");
    s.SetsTransAutoDiskDir("/data/rec");
    s.SetbTransShowReferences(false);
    s.SetafTransTimebase(afRealTime);
}

} // namespace

// Neither a missing nor an empty file is an error: the read returns true, names nothing as faulty
// and sets the defaults as if every key were absent.
TEST_F(SettingsFile, EmptyOrMissingFileGivesTheDefaults) {
    for (bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "empty");
        TSettings s;
        // Moves one value off its default beforehand. The 12 expected below can then only come
        // from the read, which must not leave old values standing where a key is absent.
        s.SetwHardwareResolution(16);
        reports = 0;
        bool ok;
        if (missing) {
            // ReadBytes would create a file, so this branch attaches the counter itself and reads
            // a name that was never put in the directory.
            s.OnSettingChanged = [this](TObject*) { ++reports; };
            ok = s.ReadSettingsFile(Path("none.set"), mCh12, faulty);
        } else {
            ok = ReadBytes(s, "");
        }
        EXPECT_TRUE(ok);
        EXPECT_TRUE(faulty.empty());
        // The mode becomes mCh1 although mCh12 was passed. That argument selects which channel
        // sections are read; it does not supply the measure mode.
        EXPECT_EQ(s.mMeasureMode(), mCh1);
        EXPECT_EQ(s.amAcquisitionMode(), amContinuous);
        EXPECT_EQ(s.mmMathMode(), mmNone);
        EXPECT_EQ(s.rmReferenceMode(), rmNone);
        EXPECT_EQ(s.lRecordLength(), 512);
        EXPECT_EQ(s.lPreSamples(), 0);
        EXPECT_EQ(s.lPostSamples(), 512);
        EXPECT_EQ(s.rSampleFrequency(), 25000000);
        // Just channels 1 and 2 are checked because the set mCh12 reads no others. A channel
        // outside the set keeps the 80 of a new object instead of taking the default 0.2.
        EXPECT_EQ(s.GetSensitivity(1), 0.2L);
        EXPECT_EQ(s.GetSensitivity(2), 0.2L);
        // Trigger keys do not depend on the set, so all four channels take the automatic kinds, 1
        // for the level and 2 for the hysteresis.
        for (int ch = 1; ch <= 4; ++ch) {
            EXPECT_EQ(s.GetTrigLevelKind(ch), 1);
            EXPECT_EQ(s.GetTrigHystKind(ch), 2);
        }
        EXPECT_EQ(s.rTrigTimeOut(), 1);
        EXPECT_EQ(s.rTrigDipTime(), 1);
        EXPECT_EQ(s.wHardwareResolution(), 12);
        EXPECT_TRUE(s.bEnvelopeMode());
        EXPECT_TRUE(s.bScaleReferences());
        EXPECT_TRUE(s.bNotifyEnabled());
        // The many changes of one read are gathered into a single report, and the areas of the
        // channels read, the time base and the trigger are marked as changed.
        EXPECT_EQ(reports, 1);
        for (int area : {1, 2, TSettings::AreaTimeBase, TSettings::AreaTrigger})
            EXPECT_TRUE(s.bAreaChanged()[area]);
    }
}

// Relies on ChangeEverything: a key that the reader ignored would leave b with another value, and
// b would then write a different file. A newly stored setting should be added to ChangeEverything,
// or this test cannot notice its loss.
TEST_F(SettingsFile, WriteThenReadReproducesEveryStoredValue) {
    TSettings a;
    ChangeEverything(a);
    ASSERT_TRUE(a.WriteSettingsFile(Path("a.set")));

    TSettings b;
    // The set has to be mCh1234 here, since with a smaller one the sections of the remaining
    // channels would be skipped and their values lost.
    ASSERT_TRUE(b.ReadSettingsFile(Path("a.set"), mCh1234, faulty));
    EXPECT_TRUE(faulty.empty());
    // Whatever was written comes back: b writes the same file.
    ASSERT_TRUE(b.WriteSettingsFile(Path("b.set")));
    EXPECT_EQ(Get(Path("b.set")), Get(Path("a.set")));

    // The comparison of files cannot show a value that the writer leaves out or alters, as both
    // files would then agree. These checks look at the object itself.
    EXPECT_EQ(b.mMeasureMode(), mCh3);
    EXPECT_EQ(b.rmReferenceMode(), rmRef4);
    EXPECT_EQ(b.mmMathMode(), mmCh3MinCh2);
    EXPECT_EQ(b.wtWindowtype(), wtCosineTaper);
    EXPECT_EQ(b.nAveragingNumber(), 7);
    // 300 samples before the trigger out of a record of 2000 leave 1700 after it.
    EXPECT_EQ(b.lPreSamples(), 300);
    EXPECT_EQ(b.lPostSamples(), 1700);
    EXPECT_EQ(b.GetTrigLevel(1), 0.35L);
    EXPECT_EQ(b.GetTrigLevelKind(2), 3);
    EXPECT_EQ(b.tsTriggerSource(), tsAnaExt);
    EXPECT_EQ(b.sTransComment()[2], "  recorder 2");
    EXPECT_EQ(b.SpectrumCursors()[3], a.SpectrumCursors()[3]);
    EXPECT_TRUE(b.bScopeShowRiseTime());
    EXPECT_EQ(b.OhmMeterSens(), OhmRange20K);
    EXPECT_EQ(b.AmpMeterSens(), AmpRange400m);

    const std::string file = Path("a.set");
    // From here on the text in the file is fixed, not just its meaning to the reader. A change of
    // key, word or number format that still survives a round trip would break files that already
    // exist, and fails here.
    EXPECT_EQ(Value(file, "Ch1", "Sensitivity"), "0.2");
    EXPECT_EQ(Value(file, "Horizontal", "SampleFrequency"), "50000000");
    EXPECT_EQ(Value(file, "Transient Recorder", "Sampling time"), "2.5E-6");
    EXPECT_EQ(Value(file, "Common", "MeasureMoment"), "05-03-2004 09:07:03");
    EXPECT_EQ(Value(file, "Oscilloscope", "Rise time indicators"), "On");
    // The rise time setting belongs to the oscilloscope section alone and must not turn up under
    // Common as well.
    EXPECT_EQ(Value(file, "Common", "Rise time indicators"), "<missing>");
    EXPECT_EQ(Value(file, "Mode", "MeasureMode"), "Ch3");
    EXPECT_EQ(Value(file, "Mode", "MathMode"), "Ch3MinCh2");
    EXPECT_EQ(Value(file, "Mode", "ReferenceMode"), "Ref4");
    // The averaging index 7 appears in the file as its count.
    EXPECT_EQ(Value(file, "Mode", "AverageNumber"), "256");
    EXPECT_EQ(Value(file, "Spectrum Analyzer", "FFT Window"), "CosineTaper");
    EXPECT_EQ(Value(file, "Trigger", "Ch3 Level"), "AutoLevelZeroMax");
    EXPECT_EQ(Value(file, "Trigger", "Ch2 rHysteresis"), "AutoHystFullScale");
    EXPECT_EQ(Value(file, "Trigger", "Source"), "Analog external");
}

// Writes and reads each mode in turn, so that a word missing from either the writing or the
// reading side is caught. The loops step through the enumerators by number and cover a new one
// only if it lies between the two ends named here.
TEST_F(SettingsFile, EveryModeWordSurvives) {
    struct Case {
        TMeasureMode mode;
        TMathMode math;
        TReferenceMode ref;
    };
    std::vector<Case> cases;
    // Pairs each measure mode with a reference mode as well; the remainder by 16 keeps the
    // reference number between 0 and 15.
    for (int m = mNone; m <= mXY; ++m)
        cases.push_back(
            {static_cast<TMeasureMode>(m), mmNone, static_cast<TReferenceMode>(m % 16)});
    for (int mm = mmNone; mm <= mmCh2DivCh1; ++mm)
        cases.push_back({mCh12, static_cast<TMathMode>(mm), rmNone});
    for (const Case& c : cases) {
        TSettings a;
        a.SetmMeasureMode(c.mode);
        a.SetmmMathMode(c.math);
        a.SetrmReferenceMode(c.ref);
        ASSERT_TRUE(a.WriteSettingsFile(Path("m.set")));
        TSettings b;
        // The set stays mCh12 whatever mode was written, which again shows that the mode comes
        // from the file.
        EXPECT_TRUE(b.ReadSettingsFile(Path("m.set"), mCh12, faulty));
        EXPECT_EQ(b.mMeasureMode(), c.mode);
        EXPECT_EQ(b.mmMathMode(), c.math);
        EXPECT_EQ(b.rmReferenceMode(), c.ref);
    }
}

TEST_F(SettingsFile, AveragingCountBecomesIndexOfTheFirstEight) {
    // The file holds a count and the reader turns it back into an index, but only for indexes 0 to
    // 7. The counts written for 8 and 19 are not among those and come back as 0.
    struct Case {
        int32_t index;
        int32_t readBack;
    } cases[] = {{0, 0}, {1, 1}, {7, 7}, {8, 0}, {19, 0}};
    for (const Case& c : cases) {
        TSettings a;
        a.SetnAveragingNumber(c.index);
        ASSERT_TRUE(a.WriteSettingsFile(Path("avg.set")));
        TSettings b;
        // Starts b at 5, which is none of the expected results, so a value left untouched by the
        // read would fail.
        b.SetnAveragingNumber(5);
        EXPECT_TRUE(b.ReadSettingsFile(Path("avg.set"), mCh1, faulty));
        EXPECT_EQ(b.nAveragingNumber(), c.readBack) << c.index;
    }
}

TEST_F(SettingsFile, HandWrittenFiles) {
    // One small file with the channel set to read it with, an optional preparation of the object
    // and the check to run afterwards. In all these cases the read succeeds and names no faulty
    // key, even where a word is unknown.
    struct Case {
        const char* name;
        std::string bytes;
        TMeasureMode set;
        std::function<void(TSettings&)> before;
        std::function<void(const TSettings&)> check;
    };
    const Case cases[] = {
        {"old word Chop", "[Mode]\nMeasureMode=Chop\n", mCh12, nullptr,
         [](const TSettings& s) { EXPECT_EQ(s.mMeasureMode(), mCh12); }},
        {"small letters", "[mode]\nmeasuremode=ch12\nmathmode=CH2MINCH1\n", mCh12, nullptr,
         [](const TSettings& s) {
             // Section names, key names and mode words are all matched without regard to case.
             EXPECT_EQ(s.mMeasureMode(), mCh12);
             EXPECT_EQ(s.mmMathMode(), mmCh2MinCh1);
         }},
        {"unknown mode word", "[Mode]\nMeasureMode=mCh3\nReferenceMode=Ref5\n", mCh12, nullptr,
         [](const TSettings& s) {
             // The word in the file is Ch3; mCh3 is only the name in the code. Unknown mode words
             // fall back to mCh1 and rmNone without being named as faulty, unlike numbers that
             // cannot be used.
             EXPECT_EQ(s.mMeasureMode(), mCh1);
             EXPECT_EQ(s.rmReferenceMode(), rmNone);
         }},
        {"old word Both", "[Mode]\nReferenceMode=Both\n", mCh12, nullptr,
         [](const TSettings& s) { EXPECT_EQ(s.rmReferenceMode(), rmRef12); }},
        {"AutoLevel", "[Trigger]\nCh1 Level=AutoLevel\nCh2 rHysteresis=AutoHystFullScale\n", mCh12,
         nullptr,
         [](const TSettings& s) {
             // AutoLevel on channel 1 gives level kind 1, and AutoHystFullScale on channel 2 gives
             // hysteresis kind 1. That 1 differs from the default hysteresis kind 2, so it must
             // come from the file.
             EXPECT_EQ(s.GetTrigLevelKind(1), 1);
             EXPECT_EQ(s.GetTrigHystKind(2), 1);
         }},
        {"level number", "[Trigger]\nCh1 Level=0.35\nCh4 rHysteresis=-2E-3\n", mCh1, nullptr,
         [](const TSettings& s) {
             // A number in place of a word sets the kind to 0 and is stored as the value. Both
             // signs and the exponent form are accepted, so -2E-3 reads as -0.002. Channel 4 is
             // read although the set is mCh1, as trigger keys do not depend on it.
             EXPECT_EQ(s.GetTrigLevelKind(1), 0);
             EXPECT_EQ(s.GetTrigLevel(1), 0.35L);
             EXPECT_EQ(s.GetTrigHystKind(4), 0);
             EXPECT_EQ(s.GetTrigHysteresis(4), -0.002L);
         }},
        {"ohm range 123", "[Ch2]\nOhmMeterSens=123\n", mCh12, nullptr,
         [](const TSettings& s) { EXPECT_EQ(s.OhmMeterSens(), OhmRange2M); }},
        {"ohm range 20000 amp 200", "[Ch2]\nOhmMeterSens=20000\nAmpMeterSens=200\n", mCh12, nullptr,
         [](const TSettings& s) {
             // The meter ranges are stored as plain numbers, 20000 for OhmRange20K and 200 for
             // AmpRange200m. An ohm number that matches no range, like the 123 above, gives
             // OhmRange2M, whereas an amp range of 0 or a missing one keeps what the object had.
             EXPECT_EQ(s.OhmMeterSens(), OhmRange20K);
             EXPECT_EQ(s.AmpMeterSens(), AmpRange200m);
         }},
        {"amp range 0", "[Ch2]\nAmpMeterSens=0\n", mCh12,
         [](TSettings& s) { s.SetAmpMeterSens(AmpRange400m); },
         [](const TSettings& s) { EXPECT_EQ(s.AmpMeterSens(), AmpRange400m); }},
        {"amp range missing", "[Ch2]\n", mCh12,
         [](TSettings& s) { s.SetAmpMeterSens(AmpRange400m); },
         [](const TSettings& s) { EXPECT_EQ(s.AmpMeterSens(), AmpRange400m); }},
        {"one channel skips Ch2", "[Ch2]\nSensitivity=5\nMeasureMode=Volt\n", mCh1,
         [](TSettings& s) { s.SetAVOMeasureMode(OhmMeasure); },
         [](const TSettings& s) {
             // With mCh1 the whole Ch2 section is passed over, including the meter's mode kept
             // there. Both values stay as they were before the read, 80 being that of a new
             // object.
             EXPECT_EQ(s.AVOMeasureMode(), OhmMeasure);
             EXPECT_EQ(s.GetSensitivity(2), 80);
         }},
        {"two channels read Ch2", "[Ch2]\nSensitivity=5\nMeasureMode=Ohm\n", mCh12,
         [](TSettings& s) { s.SetAVOMeasureMode(OhmMeasure); },
         [](const TSettings& s) {
             // With Ch2 in the set the section is read: the sensitivity becomes 5 and the meter
             // mode set beforehand does not stay.
             EXPECT_EQ(s.AVOMeasureMode(), ScopeMeasure);
             EXPECT_EQ(s.GetSensitivity(2), 5);
         }},
        {"XY reads no channel", "[Ch1]\nSensitivity=5\n[Ch2]\nSensitivity=5\n", mXY, nullptr,
         [](const TSettings& s) {
             // mXY selects no channel section at all, so both channels keep the 80 of a new object
             // although the file holds a 5 for each.
             EXPECT_EQ(s.GetSensitivity(1), 80);
             EXPECT_EQ(s.GetSensitivity(2), 80);
         }},
        {"Ch3 set reads Ch3 only", "[Ch1]\nSensitivity=5\n[Ch3]\nSensitivity=4\n", mCh3, nullptr,
         [](const TSettings& s) {
             // A single channel set reads that channel alone, not the ones below it: channel 1
             // stays at 80 while channel 3 takes the 4.
             EXPECT_EQ(s.GetSensitivity(1), 80);
             EXPECT_EQ(s.GetSensitivity(3), 4);
         }},
        {"8-bit units", "[Ch1]\nUnits=\xB5V\n", mCh1, nullptr,
         [](const TSettings& s) { EXPECT_EQ(s.GetUnits(1), "\xC2\xB5V"); }},
        {"words in any case",
         "[Spectrum Analyzer]\nFFT Window=HANNING\nAxis type=third OCTAVES\n"
         "[Transient Recorder]\nScroll mode=scan\nAxis type=date time\n"
         "[Oscilloscope]\nRise time indicators=on\nEnvelope Mode=OFF\n"
         "[Common]\nActive device=voltmeter\nDataFileType=ascii\n",
         mCh1, nullptr,
         [](const TSettings& s) {
             // The words for windows, axes, scroll mode, switches and devices ignore case too,
             // including those made of two words.
             EXPECT_EQ(s.wtWindowtype(), wtHanning);
             EXPECT_EQ(s.atSpectrumHorAxisType(), atThirdOctaves);
             EXPECT_EQ(s.tmTransScrollMode(), tmScan);
             EXPECT_EQ(s.afTransTimebase(), afRealTime);
             EXPECT_TRUE(s.bScopeShowRiseTime());
             EXPECT_FALSE(s.bEnvelopeMode());
             EXPECT_EQ(s.dtActiveDevice(), dtVolt);
             EXPECT_EQ(s.ftDataFileType(), ftASCII);
         }},
        {"fallback words", "[Common]\nActive device=\nDataFileType=text\n[Trigger]\nSource=Ch9\n",
         mCh1, [](TSettings& s) { s.SettsTriggerSource(tsCh3); },
         [](const TSettings& s) {
             // Words that are not recognised end in different ways: an empty device becomes
             // dtNone, a file type other than the known words becomes ftBinary, and an unknown
             // trigger source leaves the earlier tsCh3 in place. None of them is named as faulty.
             EXPECT_EQ(s.dtActiveDevice(), dtNone);
             EXPECT_EQ(s.ftDataFileType(), ftBinary);
             EXPECT_EQ(s.tsTriggerSource(), tsCh3);
         }},
        {"old file without new keys", "[Mode]\nMeasureMode=Chop\nMathMode=Ch1plusCh2\n", mCh12,
         nullptr,
         [](const TSettings& s) {
             // Keys absent from an older file take their defaults while the words that are present
             // still count.
             EXPECT_EQ(s.mmMathMode(), mmCh1plusCh2);
             EXPECT_EQ(s.wtWindowtype(), wtRectangle);
             EXPECT_TRUE(s.bScaleReferences());
             EXPECT_EQ(s.GetTrigLevelKind(3), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSettings s;
        // Cases without a preparation hold an empty std::function, and calling that would throw.
        if (c.before) c.before(s);
        reports = 0;
        EXPECT_TRUE(ReadBytes(s, c.bytes, c.set));
        EXPECT_TRUE(faulty.empty());
        EXPECT_EQ(reports, 1);
        c.check(s);
    }
}

// In memory the units are UTF-8, where the micro sign takes the two bytes C2 B5, but in the file
// it is the single byte B5. The line ends in the searched text make sure that the whole value is
// just those two characters.
TEST_F(SettingsFile, EightBitUnitsAreWrittenBackAsTheSameBytes) {
    TSettings s;
    ASSERT_TRUE(ReadBytes(s, "[Ch1]\r\nUnits=\xB5V\r\n", mCh1));
    ASSERT_TRUE(s.WriteSettingsFile(Path("out.set")));
    EXPECT_NE(Get(Path("out.set")).find("\r\nUnits=\xB5V\r\n"), std::string::npos);
}

TEST_F(SettingsFile, UnusableValuesTakeTheirDefaultsAndAreNamed) {
    TSettings s;
    const bool ok = ReadBytes(s, "[Trigger]\nCh1 Level=abc\nKind=Falling\nCh2 Level=0.5\n"
                                 "[Horizontal]\nRecordLength=-5\nGain=0\nSampleFrequency=1000\n"
                                 "[Ch1]\nSensitivity=5\n[Mode]\nMeasureMode=Ch12\n");
    EXPECT_FALSE(ok);
    // The names come in the order in which the reader goes through the sections, Horizontal before
    // Trigger, not in the order of the file, where Trigger stands first.
    EXPECT_EQ(faulty, (Names{"Horizontal/RecordLength", "Horizontal/Gain", "Trigger/Ch1 Level"}));
    // The unusable level falls back to the automatic kind 1, while the valid 0.5 of channel 2
    // below switches that channel to kind 0.
    EXPECT_EQ(s.GetTrigLevelKind(1), 1);
    EXPECT_EQ(s.lRecordLength(), 512);
    EXPECT_EQ(s.rHorGain(), 1);
    // Everything else is applied, also after the bad keys.
    EXPECT_EQ(s.tkTriggerKind(), tkFalling);
    EXPECT_EQ(s.GetTrigLevel(2), 0.5L);
    EXPECT_EQ(s.GetTrigLevelKind(2), 0);
    EXPECT_EQ(s.rSampleFrequency(), 1000);
    EXPECT_EQ(s.GetSensitivity(1), 5);
    EXPECT_EQ(s.mMeasureMode(), mCh12);
    EXPECT_EQ(s.wHardwareResolution(), 12);
    EXPECT_TRUE(s.bNotifyEnabled());
    EXPECT_EQ(reports, 1);
    // Later changes reach the handler again.
    s.SetrTrigTimeOut(5);
    EXPECT_EQ(reports, 2);
}

TEST_F(SettingsFile, ValuesOutsideTheirRangesAreReplaced) {
    // Each case spoils exactly one key and gives the name expected for it. Numbers too large for
    // their type must be refused, not wrapped: a percentage of 300 cut to eight bits would pass as
    // 44, and a resolution of 70000 cut to sixteen bits as 4464.
    struct Case {
        std::string bytes;
        const char* key;
        std::function<void(const TSettings&)> check;
    };
    const Case cases[] = {
        {"[Horizontal]\nRecordLength=70000\n", "Horizontal/RecordLength",
         [](const TSettings& s) { EXPECT_EQ(s.lRecordLength(), 512); }},
        {"[Horizontal]\nRecordLength=1000\nPostSamples=1500\n", "Horizontal/PostSamples",
         [](const TSettings& s) {
             // 1500 samples after the trigger do not fit into a record of 1000, so the whole
             // record is put after the trigger and none before it.
             EXPECT_EQ(s.lPostSamples(), 1000);
             EXPECT_EQ(s.lPreSamples(), 0);
         }},
        {"[Horizontal]\nPostSamples=-3\n", "Horizontal/PostSamples",
         [](const TSettings& s) { EXPECT_EQ(s.lPostSamples(), 512); }},
        {"[Horizontal]\nGain=-2\n", "Horizontal/Gain",
         [](const TSettings& s) { EXPECT_EQ(s.rHorGain(), 1); }},
        // Accepted as a number, refused by the setter (the offset would not
        // fit).
        {"[Horizontal]\nGain=1E-300\n", "Horizontal/Gain",
         [](const TSettings& s) { EXPECT_EQ(s.rHorGain(), 1); }},
        {"[Horizontal]\nSampleFrequency=0\n", "Horizontal/SampleFrequency",
         [](const TSettings& s) { EXPECT_EQ(s.rSampleFrequency(), 25000000); }},
        {"[Horizontal]\nSampleFrequency=1E5000\n", "Horizontal/SampleFrequency",
         [](const TSettings& s) { EXPECT_EQ(s.rSampleFrequency(), 25000000); }},
        {"[Horizontal]\nPreTrigKind=Percentage\nPreTrigValue=150\n", "Horizontal/PreTrigValue",
         [](const TSettings& s) {
             // A pre-trigger of 150 percent is more than the record holds and becomes 0, which
             // leaves no samples before the trigger.
             EXPECT_EQ(s.rPreTrigValue(), 0);
             EXPECT_EQ(s.lPreSamples(), 0);
         }},
        {"[Horizontal]\nSampleFrequency=1000\nPreTrigKind=Time\nPreTrigValue=1\n",
         "Horizontal/PreTrigValue", [](const TSettings& s) { EXPECT_EQ(s.rPreTrigValue(), 0); }},
        {"[Horizontal]\nPreTrigKind=Samples\nPreTrigValue=-1\n", "Horizontal/PreTrigValue",
         [](const TSettings& s) { EXPECT_EQ(s.lPostSamples(), 512); }},
        {"[Ch2]\nSensitivity=0\n", "Ch2/Sensitivity",
         [](const TSettings& s) { EXPECT_EQ(s.GetSensitivity(2), 0.2L); }},
        {"[Ch1]\nGain=x\n", "Ch1/Gain", [](const TSettings& s) { EXPECT_EQ(s.GetGain(1), 1); }},
        {"[Ch1]\nShowChannel=yes\n", "Ch1/ShowChannel",
         [](const TSettings& s) { EXPECT_TRUE(s.GetShowChannel(1)); }},
        {"[Transient Recorder]\nSampling time=-1\n", "Transient Recorder/Sampling time",
         [](const TSettings& s) { EXPECT_EQ(s.rTransSampleTime(), 1); }},
        {"[Spectrum Analyzer]\nGain=0\n", "Spectrum Analyzer/Gain",
         [](const TSettings& s) { EXPECT_EQ(s.rSpectrumHorGain(), 1); }},
        {"[Trigger]\nCh3 rHysteresis=12V\n", "Trigger/Ch3 rHysteresis",
         [](const TSettings& s) { EXPECT_EQ(s.GetTrigHystKind(3), 2); }},
        {"[Trigger]\nCh2 LevelPercentage=300\n", "Trigger/Ch2 LevelPercentage",
         [](const TSettings& s) { EXPECT_EQ(s.GetTrigLevelPercentage(2), 50); }},
        {"[Oscilloscope]\nEnvelope Number=99999999999\n", "Oscilloscope/Envelope Number",
         [](const TSettings& s) { EXPECT_EQ(s.nEnvelopeNumber(), 0); }},
        {"[Common]\nHardwareResolution=70000\n", "Common/HardwareResolution",
         [](const TSettings& s) { EXPECT_EQ(s.wHardwareResolution(), 12); }},
        {"[Oscilloscope]\nLeftCursorVoltValueCh2=none\n", "Oscilloscope/LeftCursorVoltValueCh2",
         [](const TSettings& s) { EXPECT_EQ(s.ScopeCursors()[2].LeftCursorVoltValue, 0); }},
        {"[Common]\nMeasureMoment=yesterday\n", "Common/MeasureMoment",
         [](const TSettings& s) { EXPECT_GT(s.MeasureMoment(), EncodeDate(2020, 1, 1)); }},
        // Numbers beyond what the program computes with are as unusable as
        // no number: 1e308, infinities and NaN.
        {"[Ch1]\nOffset=1e308\n", "Ch1/Offset",
         [](const TSettings& s) { EXPECT_EQ(s.GetOffset(1), 0); }},
        {"[Ch1]\nSensitivity=0.2\nSpectrumOffset=-inf\n", "Ch1/SpectrumOffset",
         [](const TSettings& s) { EXPECT_EQ(s.GetSpectrumOffset(1), 0); }},
        {"[Ch2]\nGain=NaN\n", "Ch2/Gain", [](const TSettings& s) { EXPECT_EQ(s.GetGain(2), 1); }},
        {"[Ch1]\nSensitivity=1e308\n", "Ch1/Sensitivity",
         [](const TSettings& s) { EXPECT_EQ(s.GetSensitivity(1), 0.2L); }},
        {"[Ch2]\nUnitsGain=-1e10\n", "Ch2/UnitsGain",
         [](const TSettings& s) { EXPECT_EQ(s.GetUnitsGain(2), 1); }},
        {"[Trigger]\nCh1 Level=1e308\n", "Trigger/Ch1 Level",
         [](const TSettings& s) { EXPECT_EQ(s.GetTrigLevelKind(1), 1); }},
        {"[Trigger]\nTimeOut=inf\n", "Trigger/TimeOut",
         [](const TSettings& s) { EXPECT_EQ(s.rTrigTimeOut(), 1); }},
        {"[Horizontal]\nGain=1e308\n", "Horizontal/Gain",
         [](const TSettings& s) { EXPECT_EQ(s.rHorGain(), 1); }},
        {"[Spectrum Analyzer]\nRightCursorVoltValueCh1=-1e308\n",
         "Spectrum Analyzer/RightCursorVoltValueCh1",
         [](const TSettings& s) { EXPECT_EQ(s.SpectrumCursors()[1].RightCursorVoltValue, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        TSettings s;
        reports = 0;
        EXPECT_FALSE(ReadBytes(s, c.bytes));
        // Exactly one name is expected, so a replaced value must not make other keys look faulty,
        // and names from the previous case must be gone.
        EXPECT_EQ(faulty, Names{c.key});
        EXPECT_EQ(reports, 1);
        c.check(s);
    }
}

// A file the program wrote, with a few of its keys taken out: exactly those
// are named as missing (the channel sections of the set only); the keys the
// writer leaves out for some values are never named.
TEST_F(SettingsFile, MissingKeysAreNamed) {
    TSettings a;
    a.SetmMeasureMode(mCh3); // written without a measure mode
    ASSERT_TRUE(a.WriteSettingsFile(Path("a.set")));
    std::string text = ReadFileBytes(Path("a.set"));
    for (const char* line : {"TimeOut=", "Units=", "Comment2="}) {
        // Finds the first place where the text occurs, hence the Units of channel 1 and the
        // Comment2 of the oscilloscope, although later sections hold the same keys.
        const size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        // Removes the line up to and including its line feed, so that no empty line or stray key
        // remains.
        text.erase(at, text.find('\n', at) + 1 - at);
    }
    Put(Path("cut.set"), text);
    TSettings b;
    std::vector<std::string> missing;
    // A missing key is not a fault: the read still returns true, and the names go to the optional
    // last argument instead of to faulty.
    EXPECT_TRUE(b.ReadSettingsFile(Path("cut.set"), mCh1, faulty, &missing));
    EXPECT_TRUE(faulty.empty());
    EXPECT_EQ(missing, (Names{"Ch1/Units", "Trigger/TimeOut", "Oscilloscope/Comment2"}));
    // The list still holds three names from the read before, so finding it empty shows that each
    // read clears it.
    EXPECT_TRUE(b.ReadSettingsFile(Path("a.set"), mCh1234, faulty, &missing));
    EXPECT_TRUE(missing.empty());
}

// The three moments of a file read back whatever the year the reader took.
TEST_F(SettingsFile, MomentsOfEarlyAndLateYearsReadBack) {
    // Years 0001, 0899 and 9999 lie at or near the ends of what four digits can hold. The year
    // must be written with its leading zero, as 0899, to be read again.
    TSettings a;
    ASSERT_TRUE(ReadBytes(a, "[Common]\nMeasureMoment=30-12-0899 00:00:00\n"
                             "[Voltmeter]\nLogStartMoment=01-01-0001 00:00:00\n"
                             "LogStopMoment=31-12-9999 23:59:59\n"));
    ASSERT_TRUE(a.WriteSettingsFile(Path("a.set")));
    EXPECT_EQ(Value(Path("a.set"), "Common", "MeasureMoment"), "30-12-0899 00:00:00");
    TSettings b;
    EXPECT_TRUE(b.ReadSettingsFile(Path("a.set"), mCh12, faulty));
    EXPECT_TRUE(faulty.empty());
    EXPECT_EQ(b.MeasureMoment(), a.MeasureMoment());
    EXPECT_EQ(b.VoltLogStartMoment(), a.VoltLogStartMoment());
    EXPECT_EQ(b.VoltLogStopMoment(), a.VoltLogStopMoment());
}

TEST_F(SettingsFile, UnreadableFileGivesDefaultsAndIsNamed) {
    // A directory exists under this name but cannot be read as a file. Unlike a missing file this
    // is a failure, and the path itself is named because no key is to blame.
    ASSERT_EQ(mkdir(Path("dir.set").c_str(), 0755), 0);
    TSettings s;
    EXPECT_FALSE(s.ReadSettingsFile(Path("dir.set"), mCh12, faulty));
    EXPECT_EQ(faulty, Names{Path("dir.set")});
    EXPECT_EQ(s.lRecordLength(), 512);
    EXPECT_TRUE(s.bNotifyEnabled());
}

TEST_F(SettingsFile, WritingStartsAfreshAndKeepsNothingOld) {
    // The old file holds a section that the writer does not know. It must vanish, as
    // WriteSettingsFile replaces the file instead of merging into it; WriteComments is the call
    // that keeps the rest.
    Put(Path("old.set"), "[Voltmeter display]\nDigits=4\n[Mode]\nMeasureMode=Ch1234\n");
    TSettings s;
    s.SetdtActiveDevice(dtGenerator);
    s.SetAmpMeterSens(AmpRange0m);
    ASSERT_TRUE(s.WriteSettingsFile(Path("old.set")));
    const std::string bytes = Get(Path("old.set"));
    EXPECT_EQ(bytes.find("Voltmeter display"), std::string::npos);
    // Searching backwards from position 0 can only match at the very start, so this checks the
    // first lines of the file. The generator has no device word and is written as an empty value,
    // which reads back as dtNone below.
    EXPECT_EQ(bytes.rfind("[Common]\r\nActive device=\r\nDataFileType=ASCII\r\n", 0), 0u);
    EXPECT_EQ(bytes.find("AmpMeterSens"), std::string::npos);
    // One entry in the directory means that no helper file was left beside the result.
    EXPECT_EQ(Entries(), 1u);
    TSettings b;
    b.SetdtActiveDevice(dtScope);
    EXPECT_TRUE(b.ReadSettingsFile(Path("old.set"), mCh12, faulty));
    EXPECT_EQ(b.dtActiveDevice(), dtNone);
}

TEST_F(SettingsFile, FailedWriteLeavesTheOldFileAndThrowsNothing) {
    // The file gets a directory of its own, so that the count of entries below sees just this file
    // and whatever a failed write might leave.
    ASSERT_EQ(mkdir(Path("ro").c_str(), 0755), 0);
    const std::string name = Path("ro/keep.set");
    const std::string old = "[Mode]\r\nMeasureMode=Ch12\r\n";
    Put(name, old);
    TSettings s;
    s.sScopeComment()[1] = "new comment";
    // Both flags start as true, so a false afterwards can only come from the calls.
    bool written = true;
    bool comments = true;
    {
        // The blocker lasts for this block only; the checks after it look at the directory once
        // writing is no longer held up.
        TWriteBlocker block(Path("ro"), old.size());
        EXPECT_NO_THROW(written = s.WriteSettingsFile(name));
        EXPECT_NO_THROW(comments = s.WriteComments(name, dtScope));
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(comments);
    EXPECT_EQ(Get(name), old);
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("ro")),
                            std::filesystem::directory_iterator()),
              1);

    // A directory that cannot exist: a file stands in its path.
    EXPECT_FALSE(s.WriteSettingsFile(name + "/sub/x.set"));
    EXPECT_EQ(Get(name), old);
}

TEST_F(SettingsFile, WriteCommentsTouchesOnlyItsInstrument) {
    TSettings a;
    ChangeEverything(a);
    ASSERT_TRUE(a.WriteSettingsFile(Path("c.set")));
    TSettings b;
    for (int i = 1; i <= 3; ++i) {
        b.sScopeComment()[i] = "s" + std::to_string(i);
        b.sTransComment()[i] = "t" + std::to_string(i);
        b.sSpectrumComment()[i] = "f" + std::to_string(i);
    }
    const std::string before = Get(Path("c.set"));
    // These two instruments have no comments in the file. The call still returns true and must
    // leave every byte as it was.
    EXPECT_TRUE(b.WriteComments(Path("c.set"), dtVolt));
    EXPECT_TRUE(b.WriteComments(Path("c.set"), dtGenerator));
    EXPECT_EQ(Get(Path("c.set")), before);

    EXPECT_TRUE(b.WriteComments(Path("c.set"), dtTrans));
    TSettings c;
    // Just the recorder's three comments may now come from b; the other comments and settings are
    // still those that a wrote.
    ASSERT_TRUE(c.ReadSettingsFile(Path("c.set"), mCh1234, faulty));
    EXPECT_EQ(c.sTransComment()[1], "t1");
    EXPECT_EQ(c.sTransComment()[3], "t3");
    EXPECT_EQ(c.sScopeComment()[1], "scope 1");
    EXPECT_EQ(c.sSpectrumComment()[2], "spectrum=2");
    EXPECT_EQ(c.wtWindowtype(), wtCosineTaper);

    // A file that does not exist yet is created.
    EXPECT_TRUE(b.WriteComments(Path("new.set"), dtSpectrum));
    EXPECT_EQ(Get(Path("new.set")), "[Spectrum Analyzer]\r\nComment1=f1\r\nComment2=f2\r\n"
                                    "Comment3=f3\r\n");
}
