// The function generator of the AWG models: waveform computation, the memory
// clock, the waveform upload and the output levels.
//
// The driver's generator members (TKX520::SetGenerator..., RegenerateSignal,
// ComputeWaveform, ...) live in generator.cpp; this header holds the tables
// and the level computations they use, free of the driver so that they can
// be checked on their own.
//
// Waveform codes run from 0 to 2H, H the half scale: 2047 on the compact
// generation (12-bit codes), 8192 on the other (14-bit codes, inverted
// output). The memory clock is 50 MHz divided by GeneratorDividers[i].
//
// Levels, compact generation: an amplitude code and an offset code for the
// generator's DAC pair, from the band words of the amplitude's band. Other
// generation: coarse and fine amplitude and offset values for the stepped
// level DACs, found by walking the calibrated step tables.
#pragma once

#include "platform/sysutils.h"

#include <array>
#include <cstdint>

namespace kardeno {

inline constexpr std::array<int32_t, 15> GeneratorDividers = {
    1, 2, 5, 10, 20, 40, 80, 160, 320, 640, 1280, 5120, 20480, 81920, 1310720};
inline constexpr Extended kGeneratorBaseClock = 50000000;
inline constexpr int32_t kGeneratorShortLength = 1024;
inline constexpr int32_t kGeneratorLongLength = 65536;

// Signal types of byGenSignalType.
inline constexpr uint8_t kGenSine = 0;
inline constexpr uint8_t kGenTriangle = 1;
inline constexpr uint8_t kGenSquare = 2;
inline constexpr uint8_t kGenDc = 3;
inline constexpr uint8_t kGenNoise = 4;
inline constexpr uint8_t kGenArbitrary = 7;

// Half scale H of the waveform codes of a generation.
constexpr int32_t GeneratorHalfScale(bool compact) {
    return compact ? 2047 : 8192;
}

// The noise waveform's pseudo-random generator: seeded once per run at its
// first use unless seeded here first (tests).
void SeedGeneratorNoise(uint32_t seed);

// ------------------------------------------------------- compact generation

// One amplitude band's words (row 15 of the calibration tables).
struct TCompactGeneratorBand {
    uint16_t GainCode = 0;
    uint16_t OffsetGainCode = 0;
    int16_t ZeroCode = 0;
};

struct TCompactLevels {
    bool Write = false; // false: a zero gain word, nothing is written
    uint8_t Select = 0; // 0xFF, 0xFE, 0xFC for bands 1, 2, 3
    uint16_t Amplitude = 0;
    uint16_t Offset = 0;
};

// Amplitude a (V, limited to 0..12) and offset o (V, limited to -12..12)
// into DAC codes, each limited to 0..4095.
TCompactLevels ComputeCompactLevels(const std::array<TCompactGeneratorBand, 3>& bands, Extended a,
                                    Extended o);

// --------------------------------------------------------- other generation

struct TSteppedGeneratorWords {
    // Step tables of rows 8..14: [row - 8][step - 1].
    uint16_t GainSteps[7][15] = {};
    uint16_t OffsetSteps[7][15] = {};
    // Bands 1..3 at index 0..2.
    int32_t Gain[3] = {};
    int32_t Zero[3] = {};
    int32_t Correction = 0;
};

struct TSteppedLevels {
    uint8_t Select = 0;          // 0, 24 or 40
    bool WriteAmplitude = false; // false when the fine step's weight is 0
    int32_t AmplitudeFine = 0;   // already 255 - m
    int32_t AmplitudeCoarse = 0;
    bool WriteOffset = false;
    int32_t OffsetFine = 0;
    int32_t OffsetCoarse = 0;
};

TSteppedLevels ComputeSteppedLevels(const TSteppedGeneratorWords& words, Extended a, Extended o);

// The step table row (8..14) and entry (1..15) that weight step n.
int StepRow(int n);
int StepSegment(int n);

} // namespace kardeno
