// The calibration tables of the driver and the hardware calibration words
// they are converted into.
//
// The tables (TKX520::GainTable, OffsetTable) are what the user edits: row 1
// and 2 the channels' input ranges, 3 the DC-level circuit, 4 the external
// (analog) trigger, 5 the voltmeter, 6 the ohmmeter, 7 the ampere meter, 8 to
// 14 the generator step tables, 15 the generator bands; 16 and 17 are empty.
// TKX520::ApplyCalibration turns them into TCalWords, the words the front-end,
// trigger, volt-function and generator routines send to the instrument.
// TKX520::ReadHardwareCalibration goes the other way from the memory image.
//
// Conversion is all or nothing: every value is checked against the word it
// goes to before any word changes; a value that does not fit raises
// ERangeError naming row, entry, value number, value and the word's range.
#pragma once

#include "core/global.h"

#include <cstdint>

namespace kardeno {

inline constexpr int kCalRows = 17;
inline constexpr int kCalStoredRows = 16;
inline constexpr int kCalEntries = 12;

// Table[row 1..17][entry 1..12][value 1..2].
using TCalEntry = TBoundedArray<int32_t, 1, 2>;
using TCalRow = TBoundedArray<TCalEntry, 1, kCalEntries>;
using TCalibrationTable = TBoundedArray<TCalRow, 1, kCalRows>;
using TStoredCalibrationTable = TBoundedArray<TCalRow, 1, kCalStoredRows>;

// Words of the compact generation. Arrays start at index 0 (range 1,
// channel 1, entry 1).
struct TCompactCalWords {
    struct TChannelRange {
        int16_t DacWord = 0;    // range DAC word of the serial pair (G[c][e][1])
        int16_t Adjust[2] = {}; // the two adjustment bytes (O[c][e][1..2])
        bool operator==(const TChannelRange&) const = default;
    };
    TChannelRange Channel[2][12];
    // DC-level scale per channel, counts per volt of full scale in
    // ten-thousandths of 1024 (G[3][c][1]).
    int16_t LevelWord[2] = {};
    // Double-rate correction per channel: [c][0] = G[3][c][2] (channel 1's is
    // the merge gain in ten-thousandths, channel 2's is added to its offset
    // word), [c][1] = O[3][c][1].
    int16_t DoubleRate[2][2] = {};
    int16_t TriggerOffset[12] = {}; // analog trigger per range (O[4][e][1])
    struct TVolt {
        int16_t Word1 = 0, Word2 = 0; // channel DAC values (G[5][e][1..2])
        int16_t Word3 = 0;            // offset base (O[5][e][1])
        bool operator==(const TVolt&) const = default;
    } Volt[12];
    struct TOhm {
        int16_t Gain[2] = {};
        int16_t Offset = 0;
        bool operator==(const TOhm&) const = default;
    } Ohm[9];
    struct TAmp {
        int16_t Gain[2] = {};
        int16_t Offset[2] = {};
        bool operator==(const TAmp&) const = default;
    } Amp[3];
    // Generator amplitude bands 1..3.
    struct TGeneratorBand {
        uint16_t GainCode = 0;       // G[15][e][1]
        uint16_t OffsetGainCode = 0; // G[15][e][2]
        int16_t ZeroCode = 0;        // O[15][e][1]
        bool operator==(const TGeneratorBand&) const = default;
    } GeneratorBand[3];
    bool operator==(const TCompactCalWords&) const = default;
};

// Words of the second generation.
struct TSecondCalWords {
    struct TChannelRange {
        // Reference-level bytes (G[c][e][1..2]).
        uint8_t Level[2] = {};
        // Words of the DC-offset circuit: [0] offset scale (O[3][e][c]),
        // [1] and [2] base words (O[c][e][1..2]), [3] step in hundredths and
        // [4] fine scale in fiftieths (from the memory only).
        uint16_t Words[5] = {};
        bool operator==(const TChannelRange&) const = default;
    };
    TChannelRange Channel[2][12];
    // Analog trigger per range: gain in ten-thousandths and offset
    // (G[4][e][1], O[4][e][1]).
    int16_t TriggerGain[12] = {};
    int16_t TriggerOffset[12] = {};
    struct TVolt {
        int16_t Word1 = 0, Word2 = 0; // channel DAC values (G[5][e][1..2])
        uint16_t Base = 0;            // DC-offset base word (O[5][e][1])
        bool operator==(const TVolt&) const = default;
    } Volt[12];
    uint8_t VoltLevel = 0; // reference level of the volt function
    struct TOhm {
        int16_t Gain[2] = {};
        uint16_t Offset = 0;
        bool operator==(const TOhm&) const = default;
    } Ohm[9];
    struct TAmp {
        int16_t Gain[2] = {};
        uint16_t Offset[2] = {};
        bool operator==(const TAmp&) const = default;
    } Amp[3];
    // Generator step tables of rows 8..14 ([row - 8][step 1..15 - 1]): gain
    // steps from GainTable, offset steps from OffsetTable.
    uint16_t GainSteps[7][15] = {};
    uint16_t OffsetSteps[7][15] = {};
    // Generator bands 1..3: gain word (G[15][e][1]) and zero word
    // (O[15][e][1]); the amplitude correction (G[15][1][2]).
    int32_t GeneratorGain[3] = {};
    int32_t GeneratorZero[3] = {};
    int32_t GeneratorCorrection = 0;
    bool operator==(const TSecondCalWords&) const = default;
};

// The hardware calibration words of both generations; the driver uses the
// set of its generation (bCompactEeprom).
struct TCalWords {
    TCompactCalWords Compact;
    TSecondCalWords Second;
    bool operator==(const TCalWords&) const = default;
};

// Converts the tables into words for the generation, checking every value
// first; on a value that does not fit raises ERangeError and leaves words
// unchanged.
void ConvertCalibration(bool compact, const TCalibrationTable& gains,
                        const TCalibrationTable& offsets, TCalWords& words);
// The exact inverse for the generation: every position the conversion does
// not read is set to 0 (row 17 included).
void CalibrationFromWords(bool compact, const TCalWords& words, TCalibrationTable& gains,
                          TCalibrationTable& offsets);

} // namespace kardeno
