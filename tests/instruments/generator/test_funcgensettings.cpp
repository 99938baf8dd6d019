// The generator's settings: start values, setters and their change marks,
// and the section "Function generator" of settings files.
#include "instruments/files/fileio.h"
#include "instruments/generator/funcgensettings.h"
#include "platform/inifiles.h"
#include "platform/support_core.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Tests the settings object against real files in a temporary folder and without a generator
// window. The fixture connects both of its callbacks: one counts change reports, the other records
// the waveform names it is asked to load. A test usually brings the settings into a known state,
// calls Clear, performs one step and then looks at the values, the area marks and the count. Tests
// that need a fresh or an already running generator build their own settings object, which has no
// callbacks unless the test sets them.
class GenSettings : public CoreFixture {
protected:
    // The callbacks are connected after S has been constructed, and the marks are left alone, so a
    // test can still see the state that construction leaves behind.
    void SetUp() override {
        CoreFixture::SetUp();
        S.OnSettingsChanged = [this](TObject* sender) {
            EXPECT_EQ(sender, &S);
            ++Reports;
        };
        // Stands in for the real loading: a test learns that a load was requested and for which
        // path, and no waveform data is read.
        S.OnLoadWaveform = [this](const std::string& name) { Loads.push_back(name); };
    }
    // Relative names may contain folders, but those must exist before a file is written there.
    std::string Path(const std::string& name) { return TempDir + "/" + name; }
    // A settings file holding text.
    std::string File(const std::string& text, const std::string& name = "s.set") {
        WriteFileAtomic(Path(name), text);
        return Path(name);
    }
    // Needed before a measured step, because construction marks every area and each earlier setter
    // may add a mark or a report.
    void Clear() {
        S.bChanged.Fill(false);
        Reports = 0;
    }

    TFuncGenSettings S;
    int Reports = 0;
    std::vector<std::string> Loads;
};

TEST_F(GenSettings, CreateHoldsTheStartValuesWithEveryAreaMarked) {
    EXPECT_EQ(S.SignalKind(), 0);
    EXPECT_EQ(S.Frequency(), 10000);
    EXPECT_EQ(S.Amplitude(), 5.0L);
    EXPECT_EQ(S.Attenuator(), 0);
    EXPECT_EQ(S.DCOffset(), 0);
    EXPECT_EQ(S.DutyCycle(), 50);
    EXPECT_FALSE(S.Output());
    EXPECT_EQ(S.WaveformName(), "");
    EXPECT_TRUE(S.Notify());
    // The marks are indexed from 1, not 0.
    for (int area = 1; area <= 7; ++area)
        EXPECT_TRUE(S.bChanged[area]) << area;
    // Pins both ends of the numbering that the loops from 1 to 7 in these tests rely on.
    EXPECT_EQ(TFuncGenSettings::AreaFrequency, 1);
    EXPECT_EQ(TFuncGenSettings::AreaOutput, 7);
}

TEST_F(GenSettings, EachSetterMarksItsAreaAndReportsOnlyAChange) {
    struct Case {
        const char* what;
        int area;
        std::function<void()> set;
    };
    // Each value differs from the start value, so the first call is a real change: the frequency,
    // for example, goes from 10000 to 1234.5. A row equal to the start value would give no report.
    const Case cases[] = {
        {"frequency", TFuncGenSettings::AreaFrequency, [&] { S.SetFrequency(1234.5L); }},
        {"amplitude", TFuncGenSettings::AreaAmplitude, [&] { S.SetAmplitude(2.5L); }},
        {"attenuator", TFuncGenSettings::AreaAttenuator, [&] { S.SetAttenuator(2); }},
        {"offset", TFuncGenSettings::AreaOffset, [&] { S.SetDCOffset(-1.25L); }},
        {"duty", TFuncGenSettings::AreaDutyCycle, [&] { S.SetDutyCycle(33.3L); }},
        {"output", TFuncGenSettings::AreaOutput, [&] { S.SetOutput(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clear();
        c.set();
        EXPECT_EQ(Reports, 1);
        // The comparison checks both directions: the row's own area must be marked and the other
        // six must not be.
        for (int area = 1; area <= 7; ++area)
            EXPECT_EQ(S.bChanged[area], area == c.area) << area;
        // The same value again: no mark, no report.
        Clear();
        c.set();
        EXPECT_EQ(Reports, 0);
        EXPECT_EQ(S.bChanged, (TBoundedArray<bool, 1, 7>{}));
    }
    // Notification off: stored and marked, not reported.
    Clear();
    {
        // The inner block ends the pause before the checks, so the last one can see that
        // notification is back on. The missed report is not made up for afterwards: the count
        // stays 0.
        TNotifyPause pause(S);
        S.SetFrequency(77);
    }
    EXPECT_EQ(S.Frequency(), 77);
    EXPECT_TRUE(S.bChanged[TFuncGenSettings::AreaFrequency]);
    EXPECT_EQ(Reports, 0);
    EXPECT_TRUE(S.Notify());
}

TEST_F(GenSettings, ThePauseRestoresWhatItFoundAlsoOnAnException) {
    // Notification is already off when the pause begins, so a pause that simply switched it on at
    // its end would fail here.
    S.SetNotify(false);
    {
        TNotifyPause pause(S);
        EXPECT_FALSE(S.Notify());
    }
    EXPECT_FALSE(S.Notify()) << "a pause inside a pause does not switch notification on";
    S.SetNotify(true);
    // The exception leaves the block through the destructor of the pause, which has to restore the
    // flag during unwinding. Otherwise a failed load would leave the settings silent.
    try {
        TNotifyPause pause(S);
        throw std::runtime_error("bad file");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(S.Notify());
}

TEST_F(GenSettings, SignalKindRules) {
    Clear();
    S.SetSignalKind(0);
    EXPECT_EQ(Reports, 0) << "the same kind";
    // The first call is a change from kind 0, the second is not, yet both count, so the total is
    // 2.
    S.SetSignalKind(7);
    S.SetSignalKind(7);
    EXPECT_EQ(Reports, 2) << "kind 7 always reports";

    // Leaving DC zeroes the offset, which held the DC level.
    S.SetSignalKind(3);
    S.SetDCOffset(3.0L);
    Clear();
    S.SetSignalKind(0);
    EXPECT_EQ(S.DCOffset(), 0);
    EXPECT_TRUE(S.bChanged[TFuncGenSettings::AreaKind]);
    EXPECT_TRUE(S.bChanged[TFuncGenSettings::AreaOffset]);
    // Kind and offset are both marked, but the change of kind is reported once.
    EXPECT_EQ(Reports, 1);
    // Other kinds keep the offset but still mark it.
    S.SetDCOffset(1.5L);
    Clear();
    S.SetSignalKind(1);
    EXPECT_EQ(S.DCOffset(), 1.5L);
    EXPECT_TRUE(S.bChanged[TFuncGenSettings::AreaOffset]);
}

TEST_F(GenSettings, SetWaveformNameLoadsAnExistingFileEveryTimeAndAlwaysReports) {
    // An empty file is enough, because the setter only needs the file to exist before it asks for
    // the load.
    const std::string wave = File("", "w.dat");
    Clear();
    S.SetWaveformName(wave);
    S.SetWaveformName(wave);
    EXPECT_EQ(Loads, (std::vector<std::string>{wave, wave}));
    EXPECT_EQ(Reports, 2);
    // A name without a file is still stored and reported. Only the load request is left out, so
    // the list stays at two names.
    S.SetWaveformName(Path("missing.dat"));
    EXPECT_EQ(S.WaveformName(), Path("missing.dat"));
    EXPECT_EQ(Loads.size(), 2u);
    EXPECT_EQ(Reports, 3);
    std::filesystem::create_directory(Path("dir.dat"));
    S.SetWaveformName(Path("dir.dat"));
    EXPECT_EQ(Loads.size(), 2u) << "a directory is no waveform";
}

TEST_F(GenSettings, SaveToIniWritesTheSectionInOrderAndKeepsTheOthers) {
    // Starts with two foreign sections and no generator section, so saving has to append its own
    // and leave the blank line and the other keys as they are.
    const std::string file = File("[Common]\r\nActive device=Scope\r\n\r\n[Other]\r\nKey=1\r\n");
    // Changes the last key from its start value, so the file must show Output=1.
    S.SetOutput(true);
    S.SaveToIni(file);
    const std::vector<std::string> lines = SplitTextLines(ReadFileBytes(file));
    // Attenuator index 0 is written as the word Att1, and whole numbers are written without a
    // decimal point.
    const std::vector<std::string> want = {"[Common]",
                                           "Active device=Scope",
                                           "",
                                           "[Other]",
                                           "Key=1",
                                           "[Function generator]",
                                           "Signal type=Sine",
                                           "Frequency=10000",
                                           "Attenuator=Att1",
                                           "Amplitude=5",
                                           "DC offset=0",
                                           "Duty Cycle=50",
                                           "WaveformName=",
                                           "Output=1"};
    EXPECT_EQ(lines, want);

    // Kind 7 writes its waveform; other kinds an empty name.
    S.SetSignalKind(7);
    S.SetWaveformName("/x/B.DAT");
    S.SaveToIni(file);
    // The fallback "?" tells a missing key from an empty one, which matters for the check of the
    // other kinds below.
    EXPECT_EQ(TMemIniFile(file).ReadString("Function generator", "WaveformName", "?"), "/x/B.DAT");
    S.SetSignalKind(1);
    S.SaveToIni(file);
    EXPECT_EQ(TMemIniFile(file).ReadString("Function generator", "WaveformName", "?"), "");
    // A missing file is created.
    S.SaveToIni(Path("new.set"));
    EXPECT_EQ(TMemIniFile(Path("new.set")).ReadString("Function generator", "Signal type", ""),
              "Triangle");
}

TEST_F(GenSettings, SaveAndLoadGiveTheSameValues) {
    // All six values differ from the start values and from the defaults used by loading, so a key
    // that was lost on the way cannot pass unnoticed.
    S.SetSignalKind(2);
    S.SetFrequency(1234.5625L);
    S.SetAttenuator(1);
    // Fifteen significant digits, compared exactly after the trip through text, so writing with
    // fewer digits would fail.
    S.SetAmplitude(0.123456789012345L);
    S.SetDCOffset(-0.5L);
    S.SetDutyCycle(33.3L);
    S.SaveToIni(Path("r.set"));
    // A new object has its output off, which is the condition for the section to be taken.
    TFuncGenSettings back;
    back.LoadFromIni(Path("r.set"));
    EXPECT_EQ(back.SignalKind(), 2);
    EXPECT_EQ(back.Frequency(), 1234.5625L);
    EXPECT_EQ(back.Attenuator(), 1);
    EXPECT_EQ(back.Amplitude(), 0.123456789012345L);
    EXPECT_EQ(back.DCOffset(), -0.5L);
    EXPECT_EQ(back.DutyCycle(), 33.3L);
}

// A section with any of its keys is taken while the output is off, missing
// keys by their defaults; a file without them, or any file while the output
// is on, changes nothing. One report each time.
TEST_F(GenSettings, LoadTakesASectionOnlyWhileTheOutputIsOff) {
    const std::string section = File("[Function generator]\r\nDuty Cycle=30\r\n", "d.set");
    // Has the section header but no key under it, which counts the same as having no section.
    const std::string empty = File("[Common]\r\nX=1\r\n[Function generator]\r\n", "e.set");
    struct Case {
        const char* what;
        std::string file;
        bool on, taken;
    };
    const Case cases[] = {
        {"a section, output off", section, false, true},
        {"a section, output on", section, true, false},
        {"no key of the section, output off", empty, false, false},
        {"no key of the section, output on", empty, true, false},
        {"no file, output off", Path("none.set"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFuncGenSettings s;
        int reports = 0;
        s.OnSettingsChanged = [&](TObject*) { ++reports; };
        // Kind, attenuator, amplitude, offset and duty cycle are moved off both the start values
        // and the loading defaults. The frequency can stay at 10000, since its loading default is
        // 1000.
        s.SetSignalKind(3);
        s.SetAttenuator(2);
        s.SetAmplitude(0.05L);
        s.SetDCOffset(-0.05L);
        s.SetDutyCycle(20);
        s.SetOutput(c.on);
        // Must follow the setters and precede the load, so that the marks and the count show what
        // the load alone did.
        s.bChanged.Fill(false);
        reports = 0;
        s.LoadFromIni(c.file);
        EXPECT_EQ(reports, 1);
        EXPECT_TRUE(s.Notify());
        EXPECT_EQ(s.Output(), c.on);
        if (c.taken) {
            EXPECT_EQ(s.SignalKind(), 0);
            // Missing keys take the loading defaults, which are not the start values of a new
            // object: frequency 1000 instead of 10000 and amplitude 1 instead of 5.
            EXPECT_EQ(s.Frequency(), 1000);
            EXPECT_EQ(s.Amplitude(), 1.0L);
            EXPECT_EQ(s.Attenuator(), 0);
            EXPECT_EQ(s.DCOffset(), 0);
            EXPECT_EQ(s.DutyCycle(), 30);
            // The output is marked by a taken section although its value did not change.
            EXPECT_TRUE(s.bChanged[TFuncGenSettings::AreaOutput]);
        } else {
            EXPECT_EQ(s.SignalKind(), 3);
            EXPECT_EQ(s.Frequency(), 10000);
            EXPECT_EQ(s.Amplitude(), 0.05L);
            EXPECT_EQ(s.Attenuator(), 2);
            EXPECT_EQ(s.DCOffset(), -0.05L);
            EXPECT_EQ(s.DutyCycle(), 20);
            // A refused load still reports once but leaves no area marked.
            for (int area = 1; area <= 7; ++area)
                EXPECT_FALSE(s.bChanged[area]) << area;
        }
    }
}

TEST_F(GenSettings, LoadReadsWordsWithoutCaseAndJunkAsTheDefault) {
    struct Case {
        const char* lines;
        uint8_t kind;
        uint8_t att;
        Extended freq, amp, offset, duty;
    };
    // Of two equal keys the first wins, so "dc" before "Square" gives kind 3. An unknown word
    // gives kind 0 or attenuator 0. A decimal comma, trailing letters, an empty value, infinity,
    // NaN and a number too large to hold each give the default. Blanks around a number and an
    // exponent are accepted: " 2.5E3 " is 2500.
    const Case cases[] = {
        {"Signal type=noise\r\nAttenuator=att100\r\n", 4, 2, 1000, 1, 0, 50},
        {"Signal type=TRIANGLE\r\nAttenuator=Att10\r\n", 1, 1, 1000, 1, 0, 50},
        {"Signal type=dc\r\nSignal type=Square\r\n", 3, 0, 1000, 1, 0, 50},
        {"Signal type=Arbitrary\r\n", 7, 0, 1000, 1, 0, 50},
        {"Signal type=Sinus\r\nAttenuator=Att1000\r\n", 0, 0, 1000, 1, 0, 50},
        {"Frequency=abc\r\nAmplitude=1,5\r\nDC offset=\r\nDuty Cycle=12x\r\n", 0, 0, 1000, 1, 0,
         50},
        {"Frequency=INF\r\nAmplitude=NAN\r\nDC offset=1e99999\r\nDuty Cycle=-inf\r\n", 0, 0, 1000,
         1, 0, 50},
        {"Frequency= 2.5E3 \r\nAmplitude=0.25\r\nDC offset=-1\r\nDuty Cycle=75.5\r\n", 0, 0, 2500,
         0.25L, -1, 75.5L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        TFuncGenSettings s;
        // The section name is written in another case on purpose, because it has to be found
        // regardless of case too.
        s.LoadFromIni(File(std::string("[function GENERATOR]\r\n") + c.lines));
        EXPECT_EQ(s.SignalKind(), c.kind);
        EXPECT_EQ(s.Attenuator(), c.att);
        EXPECT_EQ(s.Frequency(), c.freq);
        EXPECT_EQ(s.Amplitude(), c.amp);
        EXPECT_EQ(s.DCOffset(), c.offset);
        EXPECT_EQ(s.DutyCycle(), c.duty);
    }
}

TEST_F(GenSettings, LoadFindsTheWaveformBesideTheSettingsFile) {
    // The folder Sub is there so that a stored name can match something that exists but is not a
    // file.
    std::filesystem::create_directories(Path("moved/Sub"));
    WriteFileAtomic(Path("moved/B.DAT"), "");
    WriteFileAtomic(Path("moved/Mixed.Dat"), "");
    struct Case {
        const char* stored;
        const char* found; // "" nothing loaded
    };
    // Only the part after the last slash or backslash counts, and it is looked up beside the
    // settings file without regard to case. "c:\x/mixed.DAT" gives mixed.DAT, which finds
    // Mixed.Dat, and the name on disk is the one kept. A folder, an empty last part or an absent
    // file leads to no load.
    const Case cases[] = {
        {"C:\\old\\B.DAT", "moved/B.DAT"},
        {"/home/someone/B.DAT", "moved/B.DAT"},
        {"B.DAT", "moved/B.DAT"},
        {"c:\\x/mixed.DAT", "moved/Mixed.Dat"},
        {"..", ""},
        {"C:\\old\\", ""},
        {"Sub", ""},
        {"C:\\old\\C.DAT", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Loads.clear();
        Clear();
        S.LoadFromIni(File(std::string("[Function generator]\r\nSignal type=Arbitrary\r\n"
                                       "WaveformName=") +
                               c.stored + "\r\n",
                           "moved/s.set"));
        // Tests the first character, so an empty string selects the branch that expects no load.
        if (*c.found) {
            EXPECT_EQ(Loads, (std::vector<std::string>{Path(c.found)}));
            EXPECT_EQ(S.WaveformName(), Path(c.found));
        } else {
            EXPECT_TRUE(Loads.empty());
        }
        // Setting a waveform name reports by itself, but within a load everything is gathered into
        // a single report.
        EXPECT_EQ(Reports, 1);
    }
    // An empty name keeps the waveform as it was.
    const std::string before = S.WaveformName();
    S.LoadFromIni(File("[Function generator]\r\nWaveformName=\r\n", "moved/s.set"));
    EXPECT_EQ(S.WaveformName(), before);
}

TEST_F(GenSettings, LoadNeverSwitchesTheOutputOnOrOff) {
    const std::string on = File("[Function generator]\r\nOutput=1\r\n", "on.set");
    const std::string off = File("[Function generator]\r\nOutput=0\r\n", "off.set");
    S.LoadFromIni(on);
    EXPECT_FALSE(S.Output());
    // The flag records that a file asked for the output to be on while it was off, so a caller can
    // tell the user why nothing started.
    EXPECT_TRUE(S.OutputOnRefused);

    // With the output already on, the request changes nothing and is not counted as refused. The
    // file with Output=0 cannot stop the running output either.
    TFuncGenSettings running;
    running.SetOutput(true);
    running.LoadFromIni(on);
    EXPECT_TRUE(running.Output());
    EXPECT_FALSE(running.OutputOnRefused);
    running.LoadFromIni(off);
    EXPECT_TRUE(running.Output());
    EXPECT_FALSE(running.OutputOnRefused);
}

} // namespace
