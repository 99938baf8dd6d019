// The simulated function generator of the AWG models.
//
// Waveform memory: control code 49 (or 57) on register 63 resets the write
// address; on the parallel port each sample is taken from registers 0 (low)
// and 1 (high) when register 63 goes to 81 (or 89); over USB the samples of
// one pipe-1 transfer fill the memory from address 0.
//
// Clock: control code 87 on register 63 loads the 1024-point mode, with the
// phase increment W from registers 2 (low), 3, 4 (high) and the divider index
// from register 62: the output runs through the 1024 codes at
// W × clock / 2^23 periods per second. Code 95 loads the long mode: one code
// per clock, over the length last loaded. The clock is 50 MHz over the
// divider of the index.
//
// Levels: the compact generation's DAC pair (select nibble 0xF, 0xE or 0xC
// for bands 1, 2, 3; amplitude code A and offset code O) gives
//     amplitude = A × gain / K,   offset = (O − 2048 − zero) × offset gain / 4e6
// with the band's words of the generator's own calibration and K = 1e7, 1e8
// or 2e8, the exact inverse of the driver's rule. The other generation's
// stepped DACs give an amplitude that rises with the coarse word and falls
// with the fine word (the driver sends 255 − fine), and an offset that falls
// with both words.
//
// The output in volts at time t is amplitude × (code − H) / H + offset, H the
// half scale (2047 compact, 8192 other; the other generation's codes are
// inverted). The output counts as on unless the last levels were amplitude 0
// and offset 0.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kardeno::sim {

// The generator's calibration words of one band (compact generation).
struct TSimGeneratorBand {
    uint16_t GainCode = 0;
    uint16_t OffsetGainCode = 0;
    int16_t ZeroCode = 0;
};

class TSimGenerator {
public:
    explicit TSimGenerator(bool compact = true);
    void SetCompact(bool compact) { FCompact = compact; }
    void SetBands(const std::array<TSimGeneratorBand, 3>& bands) { FBands = bands; }

    // Register writes the generator sees (0, 1, 2, 3, 4, 62, 63); regs holds
    // the register file after the write.
    void Register(uint8_t reg, uint8_t value, const std::array<uint8_t, 64>& regs);
    // Latch 64: the parallel port's bit-serial DAC pair.
    void Latch64(uint8_t value);
    // The DAC pair directly: select nibble, amplitude code, offset code.
    void DacPair(uint8_t select, uint16_t amplitude, uint16_t offset);
    // One level DAC word of the other generation (sub-address in bits 8..11).
    void LevelWord(uint16_t word);
    // Register 5: the parallel port's bit-serial level DAC.
    void Register5(uint8_t value);
    // A whole waveform at once (USB pipe 1).
    void LoadSamples(const std::vector<uint16_t>& samples);

    double Amplitude() const { return FAmplitude; }
    double Offset() const { return FOffset; }
    bool OutputOn() const { return FAmplitude != 0 || FOffset != 0; }
    double Frequency() const; // periods per second of the loaded waveform
    double Volts(double t) const;
    // The lowest and highest volts Volts gives for the moments ta..tb.
    void VoltsBounds(double ta, double tb, double& lo, double& hi) const;
    const std::vector<uint16_t>& Memory() const { return FMemory; }
    uint32_t Length() const { return FLength; }

private:
    void SteppedLevels();
    // The smallest and largest code of the memory addresses first ..
    // first + count - 1, counted around the waveform's length.
    void CodeRange(uint32_t first, uint64_t count, uint32_t length, int& lo, int& hi) const;

    bool FCompact = true;
    std::array<TSimGeneratorBand, 3> FBands{};
    std::vector<uint16_t> FMemory;
    uint32_t FAddress = 0;
    uint32_t FLength = 1024;
    bool FShortMode = true;
    uint32_t FPhaseStep = 0;
    int FDivider = 1;
    double FAmplitude = 0;
    double FOffset = 0;
    // Latch 64 serial state.
    uint8_t FLatch = 0x30;
    uint32_t FShift = 0;
    int FBits = 0;
    std::vector<uint16_t> FWords;
    // Stepped level words: amplitude coarse/fine, offset coarse/fine.
    int FLevel[6] = {};
    // The smallest and largest code of each block of the memory, for the
    // bounds; built again after the memory changed.
    mutable std::vector<uint16_t> FBlockLow, FBlockHigh;
    mutable bool FBlocksValid = false;
    // Register 5 serial state.
    uint8_t FPrev5 = 0;
    uint32_t FShift5 = 0;
    int FBits5 = 0;
};

} // namespace kardeno::sim
