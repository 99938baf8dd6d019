// The generator's presets: their ini sections, store and clear, the match
// with the present settings and the hint.
#include "instruments/files/fileio.h"
#include "instruments/generator/presets.h"
#include "platform/inifiles.h"
#include "platform/support_core.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Each test works on a file of its own below the fixture's TempDir, so the order of the tests does
// not matter.
class Presets : public CoreFixture {
protected:
    std::string Ini() { return TempDir + "/Velmor.ini"; }
};

TEST_F(Presets, SaveWritesUsedPresetsInOrderAndErasesTheOthers) {
    // Three things are at stake in the old content: the foreign section must survive, section 2
    // must go because p[2] is unused, and section 3 must get its new values in place of Square.
    WriteFileAtomic(
        Ini(),
        "[Languages]\r\nApplicationLanguage=English\r\n[FuncGenPreSet2]\r\nSignal type=Sine\r\n"
        "[FuncGenPreSet3]\r\nSignal type=Square\r\n");
    TGeneratorPresets p;
    // The fields are kind, frequency, amplitude, attenuator, offset, duty cycle and Used. The
    // attenuator is an index written as a power of ten, so 2 becomes Att100 and 0 becomes Att1.
    p[3] = {kKindTriangle, 1234.5L, 0.5L, 2, -0.25L, 33.3L, true};
    p[8] = {kKindArbitrary, 50000, 4, 0, 0, 50, true};
    ASSERT_TRUE(SavePresets(Ini(), p));
    const std::vector<std::string> lines = SplitTextLines(ReadFileBytes(Ini()));
    const std::vector<std::string> want = {"[Languages]",           "ApplicationLanguage=English",
                                           "[FuncGenPreSet3]",      "Signal type=Triangle",
                                           "Frequency=1234.5",      "Attenuator=Att100",
                                           "Amplitude=0.5",         "DC offset=-0.25",
                                           "Duty Cycle=33.3",       "[FuncGenPreSet8]",
                                           "Signal type=Arbitrary", "Frequency=50000",
                                           "Attenuator=Att1",       "Amplitude=4",
                                           "DC offset=0",           "Duty Cycle=50"};
    EXPECT_EQ(lines, want);

    TGeneratorPresets back;
    LoadPresets(Ini(), back);
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(back[n].Used, n == 3 || n == 8);
    }
    EXPECT_EQ(back[3].Kind, kKindTriangle);
    // 1234.5 and 0.5 are exact in binary but 33.3 is not, so the plain comparison below also
    // proves that the text is parsed to the same Extended as the literal.
    EXPECT_EQ(back[3].Frequency, 1234.5L);
    EXPECT_EQ(back[3].Attenuator, 2);
    EXPECT_EQ(back[3].Amplitude, 0.5L);
    EXPECT_EQ(back[3].Offset, -0.25L);
    EXPECT_EQ(back[3].DutyCycle, 33.3L) << "33.3 comes back exactly";
    EXPECT_EQ(back[8].Kind, kKindArbitrary);
}

TEST_F(Presets, LoadMarksOnlyKindWordsUsedAndReadsJunkAsTheDefault) {
    // Section 1 joins a valid kind word in another letter case with numbers that are no finite
    // values. Each of those falls back to its own default: frequency 1000, amplitude 1, duty cycle
    // 50.
    WriteFileAtomic(Ini(), "[FuncGenPreSet1]\r\nSignal type=SINE\r\nFrequency=abc\r\n"
                           "Amplitude=INF\r\nDuty Cycle=1e99999\r\nAttenuator=att10\r\n"
                           "[FuncGenPreSet2]\r\nSignal type=Sinus\r\nFrequency=5\r\n"
                           "[FuncGenPreSet4]\r\nSignal type=noise\r\nDC offset=-2\r\n");
    TGeneratorPresets p;
    p[5].Used = true; // a section missing from the file frees the preset
    LoadPresets(Ini(), p);
    EXPECT_TRUE(p[1].Used);
    EXPECT_EQ(p[1].Kind, kKindSine);
    EXPECT_EQ(p[1].Frequency, 1000);
    EXPECT_EQ(p[1].Amplitude, 1);
    EXPECT_EQ(p[1].DutyCycle, 50);
    EXPECT_EQ(p[1].Attenuator, 1);
    // "Sinus" is not a kind word, and the kind word alone decides Used.
    EXPECT_FALSE(p[2].Used);
    EXPECT_EQ(p[2].Frequency, 5) << "numbers are read in any case";
    EXPECT_TRUE(p[4].Used);
    EXPECT_EQ(p[4].Kind, kKindNoise);
    EXPECT_EQ(p[4].Offset, -2);
    EXPECT_FALSE(p[5].Used);
}

TEST_F(Presets, SaveReportsAFileItCannotWriteAndLoadKeepsWhatItCannotRead) {
    TGeneratorPresets p;
    p[1].Used = true;
    EXPECT_FALSE(SavePresets(TempDir, p)) << "a directory is no ini file";
    // Nothing raises: the window that loads them goes on making itself.
    EXPECT_NO_THROW(LoadPresets(TempDir, p));
    // A file that cannot be read leaves the presets as they were, unlike a readable file without
    // the section, which frees the preset.
    EXPECT_TRUE(p[1].Used);
}

TEST_F(Presets, StoreTakesTheFirstFreePresetAndClearFreesTheButtonsDown) {
    TFuncGenSettings s;
    s.SetSignalKind(kKindSquare);
    s.SetDutyCycle(20);
    TGeneratorPresets p;
    p[1].Used = true;
    EXPECT_EQ(StorePreset(p, s), 2);
    EXPECT_EQ(p[2].Kind, kKindSquare);
    // Frequency and amplitude were not set above, so 10000 and 5 show that the settings' present
    // values are stored too.
    EXPECT_EQ(p[2].Frequency, 10000);
    EXPECT_EQ(p[2].Amplitude, 5);
    EXPECT_EQ(p[2].DutyCycle, 20);
    EXPECT_TRUE(p[2].Used);
    for (int n = 3; n <= 8; ++n)
        EXPECT_EQ(StorePreset(p, s), n);
    const TGeneratorPresets full = p;
    // With all eight in use the result is 0, which is no preset number, and no preset may be
    // overwritten. The copy taken before the call proves that.
    EXPECT_EQ(StorePreset(p, s), 0);
    EXPECT_EQ(p, full);

    TPresetFlags down{};
    // The flags have the same numbers as the presets, so down[4] stands for p[4]. ClearPresets
    // also resets the flag it has handled.
    down[4] = true;
    ClearPresets(p, down);
    EXPECT_FALSE(p[4].Used);
    EXPECT_FALSE(down[4]);
    EXPECT_TRUE(p[3].Used);
    // Number 4 is now the only gap, so the search finds it although higher presets are in use.
    EXPECT_EQ(StorePreset(p, s), 4);
}

TEST_F(Presets, PresetMatchesWithinItsTolerances) {
    TFuncGenSettings s;
    s.SetAmplitude(1);
    s.SetFrequency(1000);
    s.SetDutyCycle(50);
    const TGeneratorPreset base{kKindSine, 1000, 1, 0, 0, 50, true};
    struct Case {
        const char* what;
        std::function<void(TGeneratorPreset&)> change;
        bool matches;
    };
    // Each pair of values brackets a limit: 0.0001 for amplitude, 0.001 for frequency and 0.01 for
    // offset. The changes go both up and down, so a comparison that forgets the absolute value
    // fails.
    const Case cases[] = {
        {"equal", [](TGeneratorPreset&) {}, true},
        {"amplitude 0.00009", [](TGeneratorPreset& p) { p.Amplitude += 0.00009L; }, true},
        {"amplitude 0.00011", [](TGeneratorPreset& p) { p.Amplitude -= 0.00011L; }, false},
        {"frequency 0.0009", [](TGeneratorPreset& p) { p.Frequency -= 0.0009L; }, true},
        {"frequency 0.0011", [](TGeneratorPreset& p) { p.Frequency += 0.0011L; }, false},
        {"offset 0.009", [](TGeneratorPreset& p) { p.Offset = 0.009L; }, true},
        {"offset 0.011", [](TGeneratorPreset& p) { p.Offset = -0.011L; }, false},
        {"duty 50.1", [](TGeneratorPreset& p) { p.DutyCycle = 50.1L; }, false},
        {"kind", [](TGeneratorPreset& p) { p.Kind = kKindTriangle; }, false},
        {"attenuator", [](TGeneratorPreset& p) { p.Attenuator = 1; }, false},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one change from leaking into the next.
        TGeneratorPreset p = base;
        c.change(p);
        EXPECT_EQ(PresetMatches(p, s), c.matches) << c.what;
    }
}

TEST_F(Presets, HintListsThePresetsValues) {
    TPresetHintTexts t;
    // Five names are given and none for the arbitrary kind, which is why the second hint below
    // starts with its semicolon.
    t.KindNames = {"S", "T", "Q", "D", "N"};
    t.Amplitude = "A";
    t.Frequency = "F";
    t.Offset = "O";
    t.Symmetry = "Y";
    t.Volt = "V";
    t.Hz = "Hz";
    t.Percent = "%";
    // Amplitude, frequency and offset get three decimals and the symmetry one, so 0.0125 shows as
    // 0.013. The attenuator does not appear, even when it is 2.
    EXPECT_EQ(PresetHint({kKindSine, 1000, 1, 0, 0, 50, true}, t),
              "S; A 1.000 V; F 1000.000 Hz; O 0.000 V; Y 50.0 %");
    EXPECT_EQ(PresetHint({kKindArbitrary, 0.5L, 0.0125L, 2, -1.5L, 33.3L, true}, t),
              "; A 0.013 V; F 0.500 Hz; O -1.500 V; Y 33.3 %");
}

} // namespace
