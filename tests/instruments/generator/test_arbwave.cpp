// The arbitrary-waveform loader on small trios written by the tests, with a
// generator that records what it is asked.
#include "driver/adkx520.h"
#include "instruments/files/fileio.h"
#include "instruments/generator/arbwave.h"
#include "platform/inifiles.h"
#include "platform/portaccess.h"
#include "platform/support_core.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Tests LoadArbitraryWaveform, which turns channel 1 of a stored measurement into generator codes.
// Helpers write a trio of .DAT, .GEG and .REF files into TempDir; Load then runs the loader on a
// context that ties together the settings S, the recording generator Gen and the message list. The
// tests check the order of Gen.Calls, the codes loaded, the settings and Messages. A load starts
// with Load itself or through S, whose OnLoadWaveform event leads to the same function. Code 32767
// is 0 V, and 32768 steps make up one range.
const std::array<std::string, 3> kNames{"Scope", "Recorder", "Spectrum"};
const std::string kMissing = "Reference settings file not found:";

// A length other than 1024 or 65536 is recorded but leaves ArbitraryLength as it was. This shows
// that the loader goes by the length it was granted and not by the one it asked for.
class TRecordingGenerator : public TArbitraryGenerator {
public:
    uint8_t InstrumentType() const override { return Type; }
    Extended MaxAmplitude() const override { return Max; }
    int32_t ArbitraryLength() const override { return Length; }
    void SetArbitraryLength(int32_t n) override {
        Calls.push_back("length " + IntToStr(n));
        if (n == 1024 || n == 65536) Length = n;
    }
    void SetLongMemory(bool on) override { Calls.push_back(on ? "long" : "short"); }
    void MarkWaveformChanged() override { Calls.push_back("changed"); }
    // The codes are copied because tests read them after the loader has returned. The signal kind
    // is noted in the middle of the load, and the throw comes last, so a failing load is recorded
    // too.
    void LoadWaveform(const uint16_t* codes, int32_t count) override {
        Calls.push_back("load " + IntToStr(count));
        Loaded.assign(codes, codes + count);
        if (Watch) KindAtLoad = Watch->SignalKind();
        if (Throw) throw std::runtime_error("device gone");
    }

    uint8_t Type = 9;
    Extended Max = 12;
    int32_t Length = 32760;
    std::vector<std::string> Calls;
    std::vector<uint16_t> Loaded;
    TFuncGenSettings* Watch = nullptr;
    int KindAtLoad = -1;
    bool Throw = false;
};

// Low byte first, as the data file stores its words: 0xAA3C becomes 3C AA.
std::string LeWords(const std::vector<uint16_t>& words) {
    std::string out;
    for (uint16_t w : words)
        out += {char(w & 0xFF), char(w >> 8)};
    return out;
}

class ArbWave : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        Gen.Watch = &S;
        S.OnSettingsChanged = [this](TObject*) { ++Reports; };
        // Lets SetWaveformName and LoadFromIni run the loader on the same S while they are still
        // at work on it.
        S.OnLoadWaveform = [this](const std::string& name) { Load(name); };
    }
    // Built anew for each load, so PreviousKind is the value Previous has at that moment. The
    // context points at S, Awg and Gen, which belong to the fixture and outlive the call.
    TArbWaveContext Context() {
        TArbWaveContext c;
        c.Settings = &S;
        c.AWGSetting = &Awg;
        c.Generator = Gen.Generator();
        c.PreviousKind = Previous;
        c.InstrumentNames = kNames;
        c.MissingFileText = kMissing;
        c.ShowMessage = [this](const std::string& m) { Messages.push_back(m); };
        return c;
    }
    void Load(const std::string& name) { LoadArbitraryWaveform(Context(), name); }
    // Loads with the generator's calls, the messages and the signal kind before it reset.
    void LoadAfresh(const std::string& name) {
        // Kind 1 is what a refused load has to put back. Gen.Loaded is not cleared and keeps the
        // codes of the last load that reached the generator.
        Previous = 1;
        Messages.clear();
        Gen.Calls.clear();
        Load(name);
    }
    std::string Path(const std::string& name) { return TempDir + "/" + name; }

    // The settings file of a measurement of n samples on range r.
    void Geg(const std::string& name, int32_t n, Extended r, bool binary, Extended fs = 50000,
             Extended unitsGain = 1, Extended unitsOffset = 0) {
        // The range is stored as channel 1's sensitivity and becomes the amplitude on loading; the
        // sample frequency becomes the generator's frequency. ASSERT_TRUE below leaves only this
        // helper, not the test that called it.
        TSettings g;
        g.SetlRecordLength(n);
        g.SetSensitivity(1, r);
        g.SetrSampleFrequency(fs);
        g.SetftDataFileType(binary ? ftBinary : ftASCII);
        g.SetUnitsGain(1, unitsGain);
        g.SetUnitsOffset(1, unitsOffset);
        ASSERT_TRUE(g.WriteSettingsFile(Path(name)));
    }
    // A binary trio B whose channel 1 holds ch1 (the record length n).
    void BinaryTrio(const std::vector<uint16_t>& ch1, int32_t n, Extended r = 1,
                    const std::string& base = "B") {
        TDataFileContent c;
        c.RecordLength = int32_t(ch1.size());
        c.Sources[1] = ch1.data();
        // Channel 2 holds ones throughout, so codes taken from the wrong column would show.
        std::vector<uint16_t> ch2(ch1.size(), 1);
        c.Sources[2] = ch2.data();
        WriteFileAtomic(Path(base + ".DAT"), FormatBinaryDataFile(c));
        // Empty is enough, as the loader plays a measurement even without this file.
        WriteFileAtomic(Path(base + ".REF"), "");
        Geg(base + ".GEG", n, r, true);
    }
    void TextTrio(const std::string& text, int32_t n, Extended r = 1, Extended unitsGain = 1,
                  Extended unitsOffset = 0) {
        WriteFileAtomic(Path("B.DAT"), text);
        WriteFileAtomic(Path("B.REF"), "");
        Geg("B.GEG", n, r, false, 50000, unitsGain, unitsOffset);
    }

    struct Fake : TRecordingGenerator {
        TArbitraryGenerator* Generator() { return this; }
    };

    TFuncGenSettings S;
    TSettings Awg;
    Fake Gen;
    uint8_t Previous = 0;
    int Reports = 0;
    std::vector<std::string> Messages;
};

TEST_F(ArbWave, ShortRecordLoadsInThePartsOrder) {
    std::vector<uint16_t> ch1(1024);
    for (size_t i = 0; i < ch1.size(); ++i)
        ch1[i] = uint16_t(i * 60);
    BinaryTrio(ch1, 1024, 2.5L);
    S.SetDCOffset(0.5L);
    // Cleared after the offset is set, so the flags found later come from the load.
    S.bChanged.Fill(false);
    Reports = 0;
    S.SetWaveformName(Path("B.DAT"));

    // 1024 samples just fit the short memory. The length comes first because the number of codes
    // handed over depends on the length the generator grants.
    EXPECT_EQ(Gen.Calls,
              (std::vector<std::string>{"length 1024", "short", "changed", "load 1024"}));
    EXPECT_NE(Gen.KindAtLoad, 7) << "the kind follows the load";
    EXPECT_EQ(Gen.Loaded, ch1);
    EXPECT_EQ(S.SignalKind(), 7);
    EXPECT_EQ(S.Amplitude(), 2.5L);
    EXPECT_EQ(S.Frequency(), 50000);
    EXPECT_EQ(S.DCOffset(), 0);
    for (int area : {TFuncGenSettings::AreaKind, TFuncGenSettings::AreaAmplitude,
                     TFuncGenSettings::AreaFrequency, TFuncGenSettings::AreaOffset})
        EXPECT_TRUE(S.bChanged[area]) << area;
    EXPECT_EQ(Reports, 1) << "only SetWaveformName's own report";
    // The load changes four settings, yet one report was counted: the loader holds notification
    // back meanwhile and has to switch it on again.
    EXPECT_TRUE(S.Notify());
    EXPECT_TRUE(Messages.empty());
}

TEST_F(ArbWave, LongerRecordsTakeTheLongMemoryFilledWithZeroVolts) {
    struct Case {
        uint8_t type;
        int32_t n;
        const char* length;
        int32_t loaded;
    };
    // The driver accepts 1024 and 65536 only; types 18..20 ask for 131072.
    const Case cases[] = {{9, 1025, "length 65536", 65536}, {19, 1025, "length 131072", 1024}};
    // 1025 samples are one too many for the short memory. Type 9 gets its 65536, and positions
    // 1025 to 65535 are filled with 32767. Type 19 asks for 131072, which the fake does not
    // accept, so the length stays at 1024 and the record's last sample is cut off.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Gen.Calls.clear();
        Gen.Type = c.type;
        Gen.Length = 1024;
        std::vector<uint16_t> ch1(size_t(c.n), 1000);
        BinaryTrio(ch1, c.n);
        Load(Path("B.DAT"));
        EXPECT_EQ(Gen.Calls, (std::vector<std::string>{c.length, "long", "changed",
                                                       "load " + IntToStr(c.loaded)}));
        ASSERT_EQ(Gen.Loaded.size(), size_t(c.loaded));
        for (int32_t i = 0; i < c.loaded; ++i)
            ASSERT_EQ(Gen.Loaded[size_t(i)], i < c.n ? 1000 : 32767) << i;
    }
}

TEST_F(ArbWave, BinaryLayoutsChannelOneAndRescaling) {
    const std::vector<uint16_t> header{0xAA3C, 0xAA56, 0xAA32, 0xAA30, 0xAA30, 0xAA3E};
    // Two samples of eight words each, channel 1 first.
    std::vector<uint16_t> words = header;
    for (uint16_t w : {100, 2, 3, 4, 5, 6, 7, 8, 200, 12, 13, 14, 15, 16, 17, 18})
        words.push_back(w);
    WriteFileAtomic(Path("B.DAT"), LeWords(words));
    WriteFileAtomic(Path("B.REF"), "");
    Geg("B.GEG", 2, 1, true);
    Load(Path("B.DAT"));
    ASSERT_GE(Gen.Loaded.size(), 3u);
    EXPECT_EQ(Gen.Loaded[0], 100);
    EXPECT_EQ(Gen.Loaded[1], 200);
    EXPECT_EQ(Gen.Loaded[2], 32767);

    // One low byte off: the older layout of four words per sample from the
    // start of the file.
    words[3] = 0xAA31;
    WriteFileAtomic(Path("B.DAT"), LeWords(words));
    Geg("B.GEG", 3, 1, true);
    Load(Path("B.DAT"));
    ASSERT_GE(Gen.Loaded.size(), 4u);
    // In the older layout the six header words are data too. Channel 1 is at words 0, 4 and 8:
    // 0xAA3C, 0xAA30 and, after the header and the values 100 and 2, the value 3. The record
    // length is 3, so position 3 is fill.
    EXPECT_EQ(Gen.Loaded[0], 0xAA3C);
    EXPECT_EQ(Gen.Loaded[1], 0xAA30);
    EXPECT_EQ(Gen.Loaded[2], 3);
    EXPECT_EQ(Gen.Loaded[3], 32767);

    // A record on 20 V with a generator of 12 V keeps its volts.
    Gen.Max = 12;
    // Code 49151 is 16384 steps above 0 V, half of 20 V. On 12 V the same 10 V takes 16384 x 20 /
    // 12 = 27307 steps, which gives 32767 + 27307 = 60074. In the same way 40000 becomes 32767 +
    // 12055 = 44822. The codes 0 and 65535 would run past the scale and are held at its ends.
    BinaryTrio({49151, 32767, 65535, 0, 40000}, 5, 20);
    Load(Path("B.DAT"));
    EXPECT_EQ(S.Amplitude(), 20) << "the amplitude still takes the range";
    EXPECT_EQ(std::vector<uint16_t>(Gen.Loaded.begin(), Gen.Loaded.begin() + 5),
              (std::vector<uint16_t>{60074, 32767, 65535, 0, 44822}));
    // On a range within the generator's the codes stay.
    BinaryTrio({49151, 65535, 0}, 3, 12);
    Load(Path("B.DAT"));
    EXPECT_EQ(std::vector<uint16_t>(Gen.Loaded.begin(), Gen.Loaded.begin() + 3),
              (std::vector<uint16_t>{49151, 65535, 0}));
}

TEST_F(ArbWave, TextValuesInUnitsBecomeCodes) {
    // Channel 1 in units of gain 2 and offset 1 on a 1 V range: a value of
    // 2 units is 0.5 V, half the range above 0 V.
    const std::string current = ";a\r\n;b\r\n;c\r\n<V200>\r\n[Scope]\r\n"
                                "0,0,2,9,9,9,9,9,9,9,\r\n"
                                "1,0,1,9,9,9,9,9,9,9,\r\n"
                                "2,0,-1,9,9,9,9,9,9,9,\r\n"
                                "3,0,99,9,9,9,9,9,9,9,\r\n";
    // Volts are (value - offset) / gain. The value 2 gives 0.5 V and 32767 + 16384 = 49151, and 1
    // gives 0 V. The value -1 gives -1 V, one step below the scale, and is held at 0; 99 gives 49
    // V and is held at 65535. The fifth code is fill.
    TextTrio(current, 4, 1, 2, 1);
    Load(Path("B.DAT"));
    ASSERT_GE(Gen.Loaded.size(), 5u);
    EXPECT_EQ(std::vector<uint16_t>(Gen.Loaded.begin(), Gen.Loaded.begin() + 5),
              (std::vector<uint16_t>{49151, 32767, 0, 65535, 32767}));
    EXPECT_EQ(Gen.Calls.back(), "load 1024");

    // The older layout: no marker, four values.
    TextTrio("[Recorder]\n0,0,0.25,1,2,3\n1,0,-0.25,1,2,3\n", 2, 1);
    Load(Path("B.DAT"));
    // A quarter of the 1 V range is 8192 steps, so the codes are 32767 + 8192 = 40959 and 32767 -
    // 8192 = 24575.
    EXPECT_EQ(std::vector<uint16_t>(Gen.Loaded.begin(), Gen.Loaded.begin() + 3),
              (std::vector<uint16_t>{40959, 24575, 32767}));
}

TEST_F(ArbWave, AMissingFileRestoresTheKindAndNamesTheFile) {
    BinaryTrio({1, 2, 3}, 3);
    DeleteFile(Path("B.GEG"));
    S.SetSignalKind(7);
    S.SetFrequency(777);
    Previous = 2;
    Reports = 0;
    Load(Path("B.DAT"));
    // Named as the program writes it.
    EXPECT_EQ(Messages, (std::vector<std::string>{kMissing + Path("B.geg")}));
    EXPECT_EQ(S.SignalKind(), 2);
    EXPECT_EQ(Reports, 1) << "the kind's change is reported";
    EXPECT_EQ(S.Frequency(), 777);
    EXPECT_TRUE(Gen.Calls.empty());

    // The data file is looked for first.
    Messages.clear();
    // Neither file of C exists, and the message names only C.dat, so the search stops at the data
    // file.
    Load(Path("C.DAT"));
    EXPECT_EQ(Messages, (std::vector<std::string>{kMissing + Path("C.dat")}));

    // The reference settings file is not needed: a measurement without it
    // plays all the same.
    Messages.clear();
    BinaryTrio({1, 2, 3}, 3);
    DeleteFile(Path("B.REF"));
    // The extension passed in does not matter: B.xyz leads to B.DAT and B.GEG.
    Load(Path("B.xyz"));
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(S.SignalKind(), 7);
    ASSERT_FALSE(Gen.Loaded.empty());
    EXPECT_EQ(Gen.Loaded[2], 3);
}

TEST_F(ArbWave, TheTrioIsFoundWithoutRegardToCase) {
    BinaryTrio({11, 22}, 2, 1, "tmp");
    // Where the file system tells case apart, only a search that ignores case finds b.dat, since
    // the name passed in begins with a capital B.
    std::filesystem::rename(Path("tmp.DAT"), Path("b.dat"));
    std::filesystem::rename(Path("tmp.GEG"), Path("B.geg"));
    std::filesystem::rename(Path("tmp.REF"), Path("b.REF"));
    Load(Path("B.DAT"));
    EXPECT_TRUE(Messages.empty());
    ASSERT_FALSE(Gen.Loaded.empty());
    EXPECT_EQ(Gen.Loaded[0], 11);
    EXPECT_EQ(Gen.Loaded[1], 22);
    // A directory of the name is no file.
    std::filesystem::remove(Path("B.geg"));
    // The name fits but the entry is a folder, so the settings file has to count as missing.
    std::filesystem::create_directory(Path("B.GEG"));
    Load(Path("B.DAT"));
    EXPECT_EQ(Messages, (std::vector<std::string>{kMissing + Path("B.geg")}));
}

// A file that holds fewer samples than its record is refused, as the
// oscilloscope refuses it: binary cut in half or by part of its last sample,
// empty, and text without its last lines.
TEST_F(ArbWave, ATruncatedFileIsRefusedAsTheOscilloscopeRefusesIt) {
    std::vector<uint16_t> whole(100);
    for (size_t i = 0; i < whole.size(); ++i)
        whole[i] = uint16_t(20000 + 100 * i);
    BinaryTrio(whole, 100);
    const std::string bytes = ReadFileBytes(Path("B.DAT"));
    const std::string text = ";a\r\n<V200>\r\n[Scope]\r\n0,0,0.5,,,,,,,,\r\n1,0,0.25,,,,,,,,\r\n";
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    // The whole file has 12 + 100 x 16 = 1612 bytes. The first case keeps 50 samples, 812 bytes.
    // The second leaves 13 of the last sample's 16 bytes, so its channel 1 word is still there and
    // the file is refused all the same.
    const Case cases[] = {
        {"binary cut in half",
         [&] { WriteFileAtomic(Path("B.DAT"), bytes.substr(0, 12 + 50 * 16)); }},
        {"binary without part of its last sample",
         [&] { WriteFileAtomic(Path("B.DAT"), bytes.substr(0, bytes.size() - 3)); }},
        {"an empty binary file", [&] { WriteFileAtomic(Path("B.DAT"), ""); }},
        {"text of two lines for three", [&] { TextTrio(text, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the data and settings files back, since the case before may have changed either.
        BinaryTrio(whole, 100);
        c.make();
        S.SetSignalKind(1);
        LoadAfresh(Path("B.DAT"));
        EXPECT_EQ(Messages, (std::vector<std::string>{"The file " + Path("B.DAT") +
                                                      " could not be read: the data are "
                                                      "unusable."}));
        EXPECT_EQ(S.SignalKind(), 1);
        EXPECT_TRUE(Gen.Calls.empty());
    }
    // Whole, it plays: the record's codes, then 0 V to the memory's end.
    BinaryTrio(whole, 100);
    Messages.clear();
    Load(Path("B.DAT"));
    EXPECT_TRUE(Messages.empty());
    ASSERT_EQ(Gen.Loaded.size(), 1024u);
    EXPECT_EQ(std::vector<uint16_t>(Gen.Loaded.begin(), Gen.Loaded.begin() + 100), whole);
    // The same two lines load once the record length says 2, so the count alone was at fault.
    // Empty fields in the other channels do no harm.
    TextTrio(text, 2);
    Load(Path("B.DAT"));
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(Gen.Loaded[0], 49151);
    EXPECT_EQ(Gen.Loaded[1], 40959);
}

// Only measured samples are played: a record with positions that hold no
// sample (the part the instrument had not filled, which the settings file
// names, the no-sample runs at a binary record's ends, the empty fields of
// a text record) is refused with a message that says how many, and never
// plays those positions as a flat 0 V.
TEST_F(ArbWave, ARecordWithPositionsWithoutASampleIsRefused) {
    constexpr uint16_t N = kNoSample;
    std::vector<uint16_t> triangle(1000);
    // Rises from 10000 to 10000 + 40 x 500 = 30000 and falls again, staying below the 0 V code
    // 32767, so a gap played as 0 V could not pass for a sample.
    for (size_t i = 0; i < triangle.size(); ++i)
        triangle[i] = uint16_t(10000 + 40 * (i < 500 ? i : 1000 - i));
    struct Case {
        const char* what;
        std::function<void()> make;
        int count, positions;
    };
    // Edits the settings file that BinaryTrio has just written, so it has to come second.
    // TMemIniFile keeps the change in memory until UpdateFile.
    auto unfilled = [&](int n) {
        TMemIniFile ini(Path("B.GEG"));
        ini.WriteInteger(kUnfilledSection, kUnfilledKey, n);
        ini.UpdateFile();
    };
    // In the first case the 437 positions are both marked in the data and named in the settings
    // file, yet they count once: 437, not 874. In the text case channel 1 is empty in the first of
    // two lines, so 1 of 2.
    const Case cases[] = {
        {"437 unfilled positions of a record at half pre-trigger",
         [&] {
             std::vector<uint16_t> words = triangle;
             std::fill_n(words.begin(), 437, N);
             BinaryTrio(words, 1000);
             unfilled(437);
         },
         437, 1000},
        {"the rest of a stopped record",
         [&] {
             std::vector<uint16_t> words = triangle;
             std::fill(words.begin() + 900, words.end(), N);
             BinaryTrio(words, 1000);
         },
         100, 1000},
        {"a record without a sample", [&] { BinaryTrio(std::vector<uint16_t>(1000, N), 1000); },
         1000, 1000},
        {"empty text fields",
         [&] { TextTrio(";a\r\n<V200>\r\n[Scope]\r\n0,0,,,,,,,,,\r\n1,0,0.25,,,,,,,,\r\n", 2); }, 1,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        S.SetSignalKind(1);
        LoadAfresh(Path("B.DAT"));
        EXPECT_EQ(Messages, (std::vector<std::string>{
                                "The file " + Path("B.DAT") + " cannot be played as a waveform: " +
                                IntToStr(c.count) + " of its " + IntToStr(c.positions) +
                                " positions hold no measured sample."}));
        EXPECT_EQ(S.SignalKind(), 1);
        EXPECT_TRUE(Gen.Calls.empty()) << "nothing loaded, no flat 0 V";
    }
    // The same triangle whole: played as measured, no position at 0 V.
    BinaryTrio(triangle, 1000);
    Messages.clear();
    Load(Path("B.DAT"));
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(std::vector<uint16_t>(Gen.Loaded.begin(), Gen.Loaded.begin() + 1000), triangle);
}

TEST_F(ArbWave, AnUnusableFileIsReportedAndChangesNothing) {
    const std::string good = ";a\r\n<V200>\r\nScope\r\n0,0,0.5,0,0,0,0,0,0,0,\r\n";
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* named;
    };
    auto edit = [&](const char* section, const char* key, const char* value) {
        TMemIniFile ini(Path("B.GEG"));
        ini.WriteString(section, key, value);
        ini.UpdateFile();
    };
    // The file named depends on the fault: bad text points to B.DAT, a bad value in the settings
    // to B.GEG. Gain 0 stands in the settings, yet B.DAT is named, as its values cannot be divided
    // by 0. The y case shows that a column which is not played still has to hold numbers.
    const Case cases[] = {
        {"a channel-1 text value that is no number",
         [&] { TextTrio(";a\r\n<V200>\r\nScope\r\n0,0,x,0,0,0,0,0,0,0,\r\n", 1); }, "B.DAT"},
        {"a malformed line in another column",
         [&] { TextTrio(";a\r\n<V200>\r\nScope\r\n0,0,1,0,0,y,0,0,0,0,\r\n", 1); }, "B.DAT"},
        {"an unknown instrument line",
         [&] { TextTrio(";a\r\n<V200>\r\nVoltmeter\r\n0,0,1\r\n", 1); }, "B.DAT"},
        {"units gain 0", [&] { TextTrio(good, 1, 1, 0); }, "B.DAT"},
        {"record length 132000",
         [&] {
             BinaryTrio({1, 2}, 2);
             edit("Horizontal", "RecordLength", "132000");
         },
         "B.GEG"},
        {"record length 0",
         [&] {
             BinaryTrio({1, 2}, 2);
             edit("Horizontal", "RecordLength", "0");
         },
         "B.GEG"},
        {"a range that is no number",
         [&] {
             BinaryTrio({1, 2}, 2);
             edit("Ch1", "Sensitivity", "abc");
         },
         "B.GEG"},
        {"a sample frequency of INF",
         [&] {
             BinaryTrio({1, 2}, 2);
             edit("Horizontal", "SampleFrequency", "INF");
         },
         "B.GEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        // The kind starts at 7 and LoadAfresh makes 1 the kind to go back to, so the checks below
        // see the kind change while amplitude, frequency and offset stay as set here.
        S.SetSignalKind(7);
        S.SetAmplitude(3);
        S.SetFrequency(456);
        S.SetDCOffset(0.25L);
        LoadAfresh(Path("B.DAT"));
        EXPECT_EQ(Messages, (std::vector<std::string>{"The file " + Path(c.named) +
                                                      " could not be read: the data are "
                                                      "unusable."}));
        EXPECT_EQ(S.SignalKind(), 1);
        EXPECT_EQ(S.Amplitude(), 3);
        EXPECT_EQ(S.Frequency(), 456);
        EXPECT_EQ(S.DCOffset(), 0.25L);
        EXPECT_TRUE(S.Notify());
        EXPECT_TRUE(Gen.Calls.empty());
    }
    // A key the loader does not use may be faulty.
    BinaryTrio({1, 2}, 2);
    edit("Horizontal", "Gain", "abc");
    Messages.clear();
    Load(Path("B.DAT"));
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(S.SignalKind(), 7);
}

TEST_F(ArbWave, NotificationIsRestoredWhenTheGeneratorFails) {
    BinaryTrio({1, 2}, 2);
    Gen.Throw = true;
    // The exception passes through the loader to the caller, so notification has to come back on
    // that way out too. Otherwise later changes of the settings would go unreported.
    EXPECT_THROW(Load(Path("B.DAT")), std::runtime_error);
    EXPECT_TRUE(S.Notify());
}

TEST_F(ArbWave, AMovedSettingsFileLoadsItsWaveformWithOneReport) {
    std::filesystem::create_directories(Path("moved"));
    BinaryTrio({7, 8, 9}, 3, 4, "moved/B");
    // The stored path is not where the trio now lies, so the waveform has to be found by its file
    // name beside the settings file.
    WriteFileAtomic(Path("moved/m.set"),
                    "[Function generator]\r\nSignal type=Arbitrary\r\nFrequency=1234\r\n"
                    "Amplitude=1\r\nWaveformName=C:\\old\\B.DAT\r\nOutput=0\r\n");
    Previous = 0;
    Reports = 0;
    S.LoadFromIni(Path("moved/m.set"));
    EXPECT_EQ(Reports, 1);
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(S.SignalKind(), 7);
    EXPECT_EQ(S.WaveformName(), Path("moved/B.DAT"));
    EXPECT_EQ(S.Frequency(), 1234) << "the file's frequency, not the record's";
    EXPECT_EQ(S.Amplitude(), 4) << "the record's range: the file gives no attenuator step";
    // A file with the whole setting (as the program writes it) keeps its
    // step and amplitude: -20 dB and 0.2 V do not come back as the
    // record's 4 V at 0 dB.
    WriteFileAtomic(Path("moved/m20.set"),
                    "[Function generator]\r\nSignal type=Arbitrary\r\nFrequency=100\r\n"
                    "Attenuator=Att10\r\nAmplitude=0.2\r\nWaveformName=B.DAT\r\nOutput=1\r\n");
    S.LoadFromIni(Path("moved/m20.set"));
    EXPECT_EQ(S.SignalKind(), 7);
    EXPECT_EQ(S.Attenuator(), 1);
    EXPECT_EQ(S.Amplitude(), 0.2L);
    EXPECT_EQ(S.Frequency(), 100);
    ASSERT_FALSE(Gen.Loaded.empty());
    EXPECT_EQ(Gen.Loaded[0], 7);
    EXPECT_TRUE(S.Notify());
}

TEST_F(ArbWave, TheDriversGeneratorTakesTheLoad) {
    PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
    auto driver = std::make_unique<TKX520>();
    TDriverArbitraryGenerator port(*driver);
    TArbWaveContext c = Context();
    c.Generator = &port;
    // The samples are code 0 and the fill is code 32767. Index 1025 is the first fill position, so
    // it has to differ from index 0 and match the last one, 65535.
    std::vector<uint16_t> ch1(1025, 0);
    BinaryTrio(ch1, 1025);
    LoadArbitraryWaveform(c, Path("B.DAT"));
    EXPECT_EQ(driver->lArbLengthRequest, 65536);
    EXPECT_TRUE(driver->bArbLongWave);
    EXPECT_TRUE(driver->bArbLoaded);
    // The driver holds the codes in its own converter format: code 0 and
    // code 32767 differ.
    EXPECT_NE(driver->ArbitraryBuffer[0], driver->ArbitraryBuffer[1025]);
    EXPECT_EQ(driver->ArbitraryBuffer[1025], driver->ArbitraryBuffer[65535]);

    // A short record after a long one: both the length request and the long-memory flag have to go
    // back.
    BinaryTrio({1, 2}, 2);
    LoadArbitraryWaveform(c, Path("B.DAT"));
    EXPECT_EQ(driver->lArbLengthRequest, 1024);
    EXPECT_FALSE(driver->bArbLongWave);
    // The driver goes first, while the recording backend is still there for any port access during
    // its destruction. port refers to the driver and must not be used after this.
    driver.reset();
    PortAccess().SetBackend(nullptr);
}

} // namespace
