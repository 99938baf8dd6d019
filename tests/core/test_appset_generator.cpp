// The generator's setting in the program ini file: written beside its
// output state and frequency, read back the same, and taken only whole,
// readable and in range.
#include <gtest/gtest.h>

#include <string>

#include "core/appset.h"
#include "platform/temp_dir.h"

using namespace kardeno;

namespace {

// Fixture for reading the generator's keys back from a file that has its output state and
// frequency in place.
class GeneratorKept : public TempDirTest {
protected:
    // The argument is appended to the open [GeneratorWindow] section, so it must consist of key
    // lines without a header. A new object per call keeps a setting accepted earlier from showing
    // up in a later result.
    TApplicationSettings::TGeneratorKept Read(const std::string& section) {
        Put(Path("Velmor.ini"), "[GeneratorWindow]\nState=On\nFrequency=1000\n" + section);
        TApplicationSettings a;
        a.ReadProgramIni(Path("Velmor.ini"));
        return a.GeneratorKept();
    }
};

} // namespace

TEST_F(GeneratorKept, WrittenAndReadBack) {
    TApplicationSettings a;
    EXPECT_FALSE(a.GeneratorKept().bKept);
    TApplicationSettings::TGeneratorKept k;
    k.Kind = 7;
    // The amplitude, the offset and the 33.3 have no finite binary form. The comparison with k
    // below therefore holds only if the file carries enough digits to restore each value.
    k.Amplitude = 0.500390625L;
    k.Attenuator = 1;
    k.Offset = -0.0099609375L;
    k.DutyCycle = 33.3L;
    // The blank and the mixed case have to come back unchanged.
    k.Waveform = "/data/wave form.DAT";
    k.bKept = true;
    a.SetGeneratorKept(k);
    ASSERT_TRUE(a.WriteProgramIni(Path("Velmor.ini")));
    const std::string text = Get(Path("Velmor.ini"));
    EXPECT_NE(text.find("Amplitude=0.500390625"), std::string::npos) << text;
    EXPECT_NE(text.find("Attenuator=1"), std::string::npos) << text;

    TApplicationSettings b;
    b.ReadProgramIni(Path("Velmor.ini"));
    EXPECT_EQ(b.GeneratorKept(), k);

    // Nothing kept: no keys written.
    TApplicationSettings none;
    // A setting without bKept writes none of its keys, so a later read finds nothing and bKept
    // stays false.
    ASSERT_TRUE(none.WriteProgramIni(Path("none.ini")));
    EXPECT_EQ(Get(Path("none.ini")).find("Amplitude"), std::string::npos);
}

TEST_F(GeneratorKept, OnlyWholeReadableAndInRange) {
    // These five keys are what a setting needs. The waveform name is optional and reads as empty,
    // and Symmetry is the stored name of DutyCycle.
    const std::string whole = "Kind=3\nAmplitude=1.5\nAttenuator=2\nOffset=-1.5\nSymmetry=50\n";
    const TApplicationSettings::TGeneratorKept k = Read(whole);
    EXPECT_TRUE(k.bKept);
    EXPECT_EQ(k.Kind, 3);
    EXPECT_EQ(k.Amplitude, 1.5L);
    EXPECT_EQ(k.Attenuator, 2);
    EXPECT_EQ(k.Offset, -1.5L);
    EXPECT_EQ(k.DutyCycle, 50);
    EXPECT_EQ(k.Waveform, "");

    // Each entry departs from a valid set in one point, so a refusal can be traced to it. 1e5000
    // exceeds even the largest extended number, about 1e4932.
    const struct {
        const char* What;
        std::string Section;
    } refused[] = {
        {"nothing", ""},
        {"kind missing", "Amplitude=1\nAttenuator=0\nOffset=0\nSymmetry=50\n"},
        {"symmetry missing", "Kind=0\nAmplitude=1\nAttenuator=0\nOffset=0\n"},
        {"kind 5", "Kind=5\nAmplitude=1\nAttenuator=0\nOffset=0\nSymmetry=50\n"},
        {"kind a word", "Kind=Sine\nAmplitude=1\nAttenuator=0\nOffset=0\nSymmetry=50\n"},
        {"step 3", "Kind=0\nAmplitude=1\nAttenuator=3\nOffset=0\nSymmetry=50\n"},
        {"amplitude below 0", "Kind=0\nAmplitude=-1\nAttenuator=0\nOffset=0\nSymmetry=50\n"},
        {"amplitude not a number", "Kind=0\nAmplitude=x\nAttenuator=0\nOffset=0\nSymmetry=50\n"},
        {"amplitude infinite", "Kind=0\nAmplitude=1e5000\nAttenuator=0\nOffset=0\nSymmetry=50\n"},
        {"offset nan", "Kind=0\nAmplitude=1\nAttenuator=0\nOffset=nan\nSymmetry=50\n"},
        {"symmetry above 100", "Kind=0\nAmplitude=1\nAttenuator=0\nOffset=0\nSymmetry=101\n"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.What);
        // One bad key refuses the whole setting; it is not repaired with a default.
        EXPECT_FALSE(Read(c.Section).bKept);
    }
}
