// The generator's computations against the recording path: memory clock,
// waveforms, upload, both level routines and the setters' re-programming.
#include "driver/generator.h"
#include "driver_fixture.h"

#include <algorithm>

namespace kardeno::test {
namespace {

// Checks the generator half of the driver by comparing the exact port calls it makes with expected
// lists, so both the values and the order of writes count. The tests call computing routines
// directly or go through the public setters, then read the recorder's log and the driver's stored
// fields. The log keeps growing within a test, so steps that compare it again clear it first. Each
// test starts from the compact calibration layout; those that need the other generation switch
// bCompactEeprom themselves.
class Generator : public DriverFixture {
protected:
    // The base set-up has to run first because the lines after it already use Driver. The band
    // words are round numbers so that expected codes can be worked out by hand: a first word of
    // 10000 gives an amplitude step of 0.001, and the third word shifts the offset centre, 2048 -
    // 5 = 2043 in the first band.
    void SetUp() override {
        DriverFixture::SetUp();
        Driver->bCompactEeprom = true;
        auto& bands = Driver->CalWords.Compact.GeneratorBand;
        bands[0] = {10000, 4000, -5};
        bands[1] = {20000, 4000, 0};
        bands[2] = {30000, 4000, 3};
    }
    std::vector<std::string> Writes() const { return Rec->CallsStartingWith("FWrite"); }
    static std::string Reg(int reg, int value) {
        return "FWriteRegister " + std::to_string(reg) + " " + std::to_string(value);
    }
    // Counts memory writes of 1024 points only, so a regeneration at another length would not show
    // up here.
    int Uploads() const { return Count("FWriteGeneratorMemory 1024"); }
};

TEST_F(Generator, MemoryClockOfBothModes) {
    struct Case {
        Extended f;
        int32_t points;
        std::vector<std::string> writes;
        Extended stored;
    };
    // Registers 2, 3 and 4 take a 24-bit word, low byte first: 153 + 153 * 256 + 25 * 65536 =
    // 1677721, a tenth of 2^24 cut to an integer. With 65536 points that word stays at 128 and
    // only register 62 follows the frequency, 12 for 1000 and 0 for 1e9. The long length also adds
    // 8 to the last two values of register 63.
    const Case cases[] = {
        {1000,
         1024,
         {Reg(2, 109), Reg(3, 52), Reg(4, 0), Reg(62, 6), Reg(63, 86), Reg(63, 86), Reg(63, 87)},
         1000},
        {8000000,
         1024,
         {Reg(2, 153), Reg(3, 153), Reg(4, 25), Reg(62, 1), Reg(63, 86), Reg(63, 86), Reg(63, 87)},
         5000000},
        // Below every limit: the slowest clock.
        {0.01L,
         1024,
         {Reg(2, 151), Reg(3, 8), Reg(4, 0), Reg(62, 14), Reg(63, 86), Reg(63, 86), Reg(63, 87)},
         0.01L},
        {1000,
         65536,
         {Reg(2, 128), Reg(3, 0), Reg(4, 0), Reg(62, 12), Reg(63, 86), Reg(63, 94), Reg(63, 95)},
         1000},
        {1e9,
         65536,
         {Reg(2, 128), Reg(3, 0), Reg(4, 0), Reg(62, 0), Reg(63, 86), Reg(63, 94), Reg(63, 95)},
         1e9},
    };
    for (const Case& c : cases) {
        Rec->Calls.clear();
        Driver->lGenPoints = c.points;
        // The routine writes the frequency it really set back into its argument, so it gets a
        // copy: 8000000 comes back as 5000000 with 1024 points.
        Extended f = c.f;
        Driver->ProgramGeneratorFrequency(f);
        EXPECT_EQ(Writes(), c.writes) << c.f;
        EXPECT_EQ(f, c.stored) << c.f;
    }
}

TEST_F(Generator, FrequencyIsLoweredOnlyWhileTheOutputIsOn) {
    Driver->SetGeneratorFrequency(8000000);
    EXPECT_EQ(Driver->rGenFrequency, 8000000);
    EXPECT_TRUE(Writes().empty());
    Driver->SetGeneratorOutput(true); // regenerates: the clock lowers the stored value
    EXPECT_EQ(Driver->rGenFrequency, 5000000);
    Driver->SetGeneratorFrequency(7000000);
    EXPECT_EQ(Driver->rGenFrequency, 5000000);
}

TEST_F(Generator, WaveformsOfBothGenerations) {
    struct Case {
        bool compact;
        uint8_t type;
        Extended symmetry;
        int32_t split; // first index of the second part
        uint16_t first, last, atSplit;
    };
    // The compact generation gives the low code 1 - symmetry of the buffer, 0.75 * 1024 = 768
    // entries, while the other gives it symmetry itself, 256 entries. Sine and triangle start at
    // the top code and reach 0 at the middle. The triangle climbs back by about 4094 / 512 = 8
    // codes per point, so its last point is one step short of the top.
    const Case cases[] = {
        {true, kGenSquare, 0.25, 768, 0, 4094, 4094},
        {false, kGenSquare, 0.25, 256, 0, 16384, 16384},
        {true, kGenSine, 0.5, 512, 4094, 4094, 0},
        {true, kGenTriangle, 0.5, 512, 4094, 4094 - 8, 0},
        {true, kGenSquare, 0.0, 1023, 0, 4094, 4094}, // split limited to N - 1
        {true, kGenSquare, 1.0, 1, 0, 4094, 4094},    // and to 1
    };
    std::vector<uint16_t> buffer(1024);
    for (const Case& c : cases) {
        Driver->bCompactEeprom = c.compact;
        const int32_t h = GeneratorHalfScale(c.compact);
        Driver->ComputeWaveform(buffer.data(), 1024, c.type, c.symmetry, h, h);
        EXPECT_EQ(buffer[0], c.first) << int(c.type) << " " << c.compact;
        EXPECT_EQ(buffer[c.split], c.atSplit) << int(c.type) << " " << c.compact;
        EXPECT_EQ(buffer[1023], c.last) << int(c.type) << " " << c.compact;
        if (c.type == kGenSquare) {
            // The two ends and the split alone would miss a stray code in between; the count shows
            // that the low part has exactly split entries.
            EXPECT_EQ(std::count(buffer.begin(), buffer.end(), c.first), c.split);
        }
    }
    // Noise stays inside the codes and repeats with its seed.
    Driver->bCompactEeprom = true;
    SeedGeneratorNoise(7);
    Driver->ComputeWaveform(buffer.data(), 1024, kGenNoise, 0.5, 2047, 2047);
    const std::vector<uint16_t> first = buffer;
    EXPECT_LE(*std::max_element(buffer.begin(), buffer.end()), 4093);
    EXPECT_NE(std::count(buffer.begin(), buffer.end(), buffer[0]), 1024);
    // Seeding again restarts the sequence; without it the second run would continue from where the
    // first one stopped.
    SeedGeneratorNoise(7);
    Driver->ComputeWaveform(buffer.data(), 1024, kGenNoise, 0.5, 2047, 2047);
    EXPECT_EQ(buffer, first);
    // Unknown types leave the buffer alone.
    Driver->ComputeWaveform(buffer.data(), 1024, 5, 0.5, 2047, 2047);
    EXPECT_EQ(buffer, first);
}

TEST_F(Generator, DcFillsByTheSignOfTheOffset) {
    Driver->bGenOutput = true;
    Driver->byGenSignalType = kGenDc;
    // Only the sign picks the code, the top one for a positive offset and 0 for a negative one.
    // The offset DAC stays at its centre for DC, as CompactLevels checks.
    for (const auto& [offset, code] : {std::pair{1.0L, 4094}, {-1.0L, 0}}) {
        Driver->rGenOffset = offset;
        Driver->RegenerateSignal();
        EXPECT_EQ(std::count(Driver->WaveBuffer.begin(), Driver->WaveBuffer.begin() + 1024, code),
                  1024);
    }
}

TEST_F(Generator, UploadSequenceOfBothLengths) {
    Driver->UploadWaveform(Driver->WaveBuffer.data(), 1024);
    // The order matters here: register 63 gains 64 before the memory is written and 4 only
    // afterwards. The long length runs the same sequence with 8 added to each value of register
    // 63.
    EXPECT_EQ(Writes(),
              (std::vector<std::string>{Reg(2, 0), Reg(3, 32), Reg(4, 0), Reg(62, 15), Reg(63, 49),
                                        Reg(63, 113), "FWriteGeneratorMemory 1024", Reg(63, 117)}));
    Rec->Calls.clear();
    Driver->lGenPoints = 65536;
    Driver->UploadWaveform(Driver->ArbitraryBuffer.data(), 65536);
    EXPECT_EQ(Writes(), (std::vector<std::string>{Reg(2, 128), Reg(3, 0), Reg(4, 0), Reg(62, 15),
                                                  Reg(63, 57), Reg(63, 121),
                                                  "FWriteGeneratorMemory 65536", Reg(63, 125)}));
}

TEST_F(Generator, SettersRegenerateOnlyWhatChanged) {
    Driver->SetArbitraryLength(131072);
    EXPECT_EQ(Driver->lArbLengthRequest, 32760);
    EXPECT_TRUE(Rec->Calls.empty());

    Driver->PresetGenerator(0);
    EXPECT_EQ(Driver->rGenAmplitude, 0);
    EXPECT_EQ(Driver->byGenSignalType, kGenSquare);
    EXPECT_EQ(Driver->rGenSymmetry, 0.5);
    EXPECT_EQ(Driver->byGenOption, 0);
    EXPECT_TRUE(Driver->bGenOutput);
    Driver->PresetGenerator(100);
    EXPECT_EQ(Driver->rGenAmplitude, 2.5);
    EXPECT_EQ(Driver->rGenFrequency, 100);

    Rec->Calls.clear();
    // The preset left the output on, so a setter now uploads at once. Repeating the same type is
    // ignored, hence one upload for two calls.
    Driver->SetGeneratorSignalType(kGenSine);
    Driver->SetGeneratorSignalType(kGenSine);
    EXPECT_EQ(Uploads(), 1);
    // Brings the arbitrary length to the one that Uploads() counts. Unlike the sine, the arbitrary
    // type is uploaded again even when it is already selected.
    Driver->SetArbitraryLength(1024);
    Rec->Calls.clear();
    Driver->SetGeneratorSignalType(kGenArbitrary);
    Driver->SetGeneratorSignalType(kGenArbitrary);
    EXPECT_EQ(Uploads(), 2);
}

TEST_F(Generator, ArbitraryWaveformIsConvertedAndLimited) {
    std::vector<uint16_t> samples(100000, 0xFFFF);
    samples[0] = 0x1234;
    Driver->LoadArbitraryWaveform(samples.data(), 100000);
    // Compact codes are the top 12 bits of a sample: 0x1234 >> 4 = 0x123.
    EXPECT_EQ(Driver->ArbitraryBuffer[0], 0x123);
    EXPECT_EQ(Driver->ArbitraryBuffer[65535], 0x0FFF);
    EXPECT_FALSE(Driver->bArbLoaded);

    Driver->bCompactEeprom = false;
    Driver->byGenSignalType = kGenArbitrary;
    Driver->LoadArbitraryWaveform(samples.data(), 2);
    // The other generation inverts the sample and keeps the top 14 bits: 0xFFFF - 0x1234 = 0xEDCB,
    // shifted right by 2 gives 0x3B72. A full-scale sample therefore becomes 0.
    EXPECT_EQ(Driver->ArbitraryBuffer[0], ((0xFFFF - 0x1234) >> 2) & 0x3FFF);
    EXPECT_EQ(Driver->ArbitraryBuffer[1], 0);
    EXPECT_TRUE(Driver->bArbLoaded);
}

TEST_F(Generator, CompactLevels) {
    struct Case {
        Extended a, o;
        std::string write; // empty: nothing written
    };
    // The first number written tells the band: 255, 254 or 252 for bands 1 to 3. The last is 2048
    // plus the band's shift plus 1000 per unit of offset, so offset 1 in band 1 gives 2048 - 5 +
    // 1000 = 3043.
    const Case cases[] = {
        {2, 1, "FWriteGeneratorDacs 255 2000 3043"},   // band 1: 2 / (10000 / 1e7)
        {0.9, 0, "FWriteGeneratorDacs 254 4095 2048"}, // band 2, code limited to 4095
        {0.3, 0, "FWriteGeneratorDacs 252 2000 2051"}, // band 3
        {0, -12, "FWriteGeneratorDacs 252 0 0"},       // negative offset code: 0
        {20, 20, "FWriteGeneratorDacs 255 4095 4095"}, // limits of a and o
    };
    for (const Case& c : cases) {
        Rec->Calls.clear();
        Driver->WriteGeneratorLevels(c.a, c.o);
        EXPECT_EQ(Writes(), std::vector<std::string>{c.write}) << c.a << " " << c.o;
    }
    // DC writes offset 0; a zero gain word writes nothing.
    Rec->Calls.clear();
    Driver->byGenSignalType = kGenDc;
    Driver->WriteGeneratorLevels(2, 1);
    EXPECT_EQ(Writes(), std::vector<std::string>{"FWriteGeneratorDacs 255 2000 2043"});
    // The gain word is part of the divisor that yields the amplitude code, so with 0 there is no
    // code to write.
    Driver->CalWords.Compact.GeneratorBand[0].GainCode = 0;
    Rec->Calls.clear();
    Driver->WriteGeneratorLevels(2, 1);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(Generator, SteppedLevels) {
    Driver->bCompactEeprom = false;
    TSecondCalWords& w = Driver->CalWords.Second;
    for (auto& row : w.GainSteps)
        std::fill(std::begin(row), std::end(row), 4000); // 0.01 per step
    for (auto& row : w.OffsetSteps)
        std::fill(std::begin(row), std::end(row), 10000); // 0.1 per step
    w.GeneratorGain[1] = 1000;                            // band 2: g = 1
    // Packs a level word the way the driver does, the value in the low byte and the level's number
    // from bit 8 up.
    auto level = [](int value, int sub) {
        return "FWriteGeneratorLevelDac " + std::to_string(value | sub << 8) + " 24";
    };
    // t = 0.5025: coarse 51 (sum 0.51 passes it at step 52), fine 64 -> 191;
    // u = 12.04: coarse 120, fine 102.
    Driver->WriteGeneratorLevels(0.5025L, -0.04L);
    EXPECT_EQ(Writes(), (std::vector<std::string>{level(52, 0), level(50, 4), level(191, 2),
                                                  level(121, 3), level(119, 1), level(102, 5)}));

    // A fine weight of 0 leaves that level unwritten; a tiny one gives a fine
    // value far beyond 255, which is limited.
    std::fill(std::begin(w.GainSteps[12 - 8]), std::end(w.GainSteps[12 - 8]), 0);
    std::fill(std::begin(w.OffsetSteps[14 - 8]), std::end(w.OffsetSteps[14 - 8]), 1);
    Rec->Calls.clear();
    Driver->WriteGeneratorLevels(0.5025L, -0.04L);
    EXPECT_EQ(Writes(), (std::vector<std::string>{level(121, 3), level(119, 1), level(255, 5)}));
}

TEST_F(Generator, LevelWordsAreLimited) {
    // The fine value comes first and is held to 0..255, the coarse one to 1..254 so that both
    // neighbours fit a byte. Coarse 0 becomes 1 and yields 2 and 0; coarse 300 becomes 254 and
    // yields 255 and 253, the latter written as 256 + 253 = 509.
    Driver->WriteAmplitudeLevel(300, 0, 40);
    Driver->WriteOffsetLevel(-4, 300, 0);
    EXPECT_EQ(Writes(), (std::vector<std::string>{
                            "FWriteGeneratorLevelDac 2 40", "FWriteGeneratorLevelDac 1024 40",
                            "FWriteGeneratorLevelDac 767 40", "FWriteGeneratorLevelDac 1023 0",
                            "FWriteGeneratorLevelDac 509 0", "FWriteGeneratorLevelDac 1280 0"}));
}

} // namespace
} // namespace kardeno::test
