// The seeds of the generator's fuzz targets are what our writers write; with
// KARDENO_WRITE_FIXTURES set the test writes them afresh.
#include "instruments/files/fileio.h"
#include "instruments/generator/funcgensettings.h"
#include "instruments/generator/presets.h"
#include "platform/support_core.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace kardeno;
using namespace kardeno::test;

namespace {

const std::string kCorpus = KARDENO_SOURCE_DIR "/tests/fuzz/corpus/";

// Builds each seed in memory by running the real writers, so the test can compare those bytes with
// the corpus files or store them there.
class GeneratorSeeds : public CoreFixture {
protected:
    // target is the subdirectory of the corpus and name the file in it; bytes is the whole
    // expected content.
    struct Seed {
        std::string target, name, bytes;
    };
    std::string Written(const std::function<void(const std::string&)>& write) {
        const std::string file = TempDir + "/seed";
        // Every seed goes through the same path, so the previous one is removed first and cannot
        // leak into a writer that keeps what it finds.
        DeleteFile(file);
        write(file);
        return ReadFileBytes(file);
    }
    std::vector<Seed> Seeds() {
        std::vector<Seed> out;
        TFuncGenSettings s;
        s.SetOutput(true);
        out.push_back({"fuzz_genini", "start.set", Written([&](auto f) { s.SaveToIni(f); })});
        // The same settings object goes on from start.set, so the output stays on here; start.set
        // has to be taken before these setters run.
        s.SetSignalKind(kKindArbitrary);
        s.SetWaveformName("C:\\data\\B.DAT");
        s.SetFrequency(1234.5625L);
        s.SetAttenuator(2);
        s.SetAmplitude(0.0125L);
        s.SetDutyCycle(33.3L);
        out.push_back({"fuzz_genini", "arbitrary.set", Written([&](auto f) { s.SaveToIni(f); })});
        TGeneratorPresets p;
        p[1] = {kKindSine, 1000, 1, 0, 0, 50, true};
        p[4] = {kKindDC, 10000, 2.5L, 1, -2.5L, 50, true};
        p[8] = {kKindNoise, 2e6L, 12, 2, 0.5L, 12.5L, true};
        out.push_back({"fuzz_genini", "presets.ini", Written([&](auto f) { SavePresets(f, p); })});

        const std::vector<uint16_t> ch1{0, 16384, 32767, 49151, 65535};
        const std::vector<uint16_t> ch2{1, 2, 3, 4, 5};
        TDataFileContent c;
        c.RecordLength = 5;
        c.SampleFrequency = 50000;
        // Sources holds bare pointers into ch1 and ch2, so both vectors must outlive the two
        // Format calls below.
        c.Sources[1] = ch1.data();
        c.Sources[2] = ch2.data();
        c.Scales[1] = {20, 1, 0};
        c.Scales[2] = {1, 2, 1};
        c.HeaderLines = {";Kardeno", ";waveform", ";"};
        c.ColumnLine = "; Index, Time, Ch1, Ch2, Ch3, Ch4, Ref1, Ref2, Ref3, Ref4";
        c.InstrumentNames = {"Scope", "Recorder", "Spectrum"};
        out.push_back({"fuzz_arbwave", "current.dat", FormatBinaryDataFile(c)});
        out.push_back({"fuzz_arbwave", "current.txt", FormatTextDataFile(c)});
        // Headerless layout: four 16-bit words per sample, low byte first, the last two fixed at
        // 0x7FFF. The second sample, 16384 and 2, gives 00 40 02 00 FF 7F FF 7F; five samples make
        // 40 bytes.
        std::string older;
        for (size_t i = 0; i < ch1.size(); ++i)
            for (uint16_t w : {ch1[i], ch2[i], uint16_t(0x7FFF), uint16_t(0x7FFF)})
                older += {char(w & 0xFF), char(w >> 8)};
        out.push_back({"fuzz_arbwave", "older.dat", older});
        return out;
    }
};

TEST_F(GeneratorSeeds, AreOurWritersOutput) {
    const std::vector<Seed> seeds = Seeds();
    // Only the variable's presence counts, not its value. The comparison below runs in either
    // case, so freshly written files are read back too.
    if (std::getenv("KARDENO_WRITE_FIXTURES"))
        for (const Seed& s : seeds) {
            std::filesystem::create_directories(kCorpus + s.target);
            WriteFileAtomic(kCorpus + s.target + "/" + s.name, s.bytes);
        }
    for (const Seed& s : seeds) {
        SCOPED_TRACE(s.target + "/" + s.name);
        // A missing file ends the test here, while differing bytes are reported and the remaining
        // seeds are still checked.
        ASSERT_TRUE(FileExists(kCorpus + s.target + "/" + s.name));
        EXPECT_EQ(ReadFileBytes(kCorpus + s.target + "/" + s.name), s.bytes);
    }
}

} // namespace
