// The instrument's identification memory: its two generations, the memory
// image the driver keeps, the layout of each generation, the accessors and
// the identification data (serial number, calibration date).
//
// The compact generation is addressed with one address byte (the address's
// high bits ride in the control byte); the second generation with two. The
// two-wire read on the parallel port runs over register 33 (line states) and
// register 2 bit 4 (the data line) through any access path's register
// entries; over USB the path reads the memory in blocks of its own.
//
// Words in the memory are stored most significant byte first.
#pragma once

#include "platform/sysutils.h"

#include <array>
#include <cstdint>

namespace kardeno {

class TAccessPath;
class TKX520;

inline constexpr int32_t kImageBytes = 4097;
using TMemoryImage = std::array<uint8_t, kImageBytes>;

inline constexpr uint8_t kMemoryMarker = 170;

// The layout values of one generation; strides and starts are byte positions
// in the image. Values a generation does not use are 0.
struct TMemoryLayout {
    uint16_t FrontEndStride = 0;
    uint16_t FrontEndStart[2] = {}; // channel 1, channel 2
    uint16_t GeneratorStart = 0, GeneratorStride = 0;
    uint16_t TriggerStart = 0, TriggerStride = 0;
    uint16_t LevelStart = 0, LevelStride = 0;
    uint16_t DoubleRateStart = 0, DoubleRateStride = 0;
    uint16_t GenTable1Start = 0, GenTable2Start = 0, GenRowStride = 0;
    uint16_t GenTripleAStart = 0, GenTripleAStride = 0;
    uint16_t GenTripleBStart = 0, GenTripleBStride = 0;
    uint16_t GenSingleWord = 0;
    uint16_t ImageLength = 0;
    // Generation values.
    uint16_t wGenMaxCode = 0;
    int32_t GainMinimum = 0, GainMaximum = 0;
    int32_t OffsetMinimum = 0, OffsetMaximum = 0;
    int32_t GainsPerChannel = 2, OffsetsPerChannel = 2;
    bool operator==(const TMemoryLayout&) const = default;
};

// The layout of the compact generation (compact true) or the second.
const TMemoryLayout& MemoryLayout(bool compact);
// Sets the driver's calibration limits from the layout of its generation
// (bCompactEeprom); the layout itself is MemoryLayout(bCompactEeprom).
void SetMemoryLayout(TKX520& driver);

// ------------------------------------------------------------ two-wire reads

// Reads through path's register entries. blockBits is the driver's memory of
// the block bits of the last compact read (updated by compact reads).
class TTwoWireReader {
public:
    TTwoWireReader(TAccessPath& path, uint8_t& blockBits) : FPath(path), FBlockBits(blockBits) {}
    // Reads count bytes from address with the addressing of the generation.
    void Read(bool compact, uint16_t address, uint8_t* dest, int32_t count);

private:
    void Drive(int data, int clock);
    int Release(int clock);
    void StartControl(int read);
    void Send(int byte);
    uint8_t Receive(int ack);
    void Stop();

    TAccessPath& FPath;
    uint8_t& FBlockBits;
};

// 1 when byte 1 reads 170 with the one-address-byte read, else 2 when it does
// with the two-address-byte read, else 0.
int ProbeMemory(TAccessPath& path, uint8_t& blockBits);
// One byte straight from the memory with the read of the generation.
uint8_t ReadMemoryByte(TAccessPath& path, uint8_t& blockBits, bool compact, uint16_t address);
// The generation's image length from address 0 into image.
void ReadMemoryImage(TAccessPath& path, uint8_t& blockBits, bool compact, TMemoryImage& image);

// ------------------------------------------------------------ image access

// Positions 0 .. 4,096; others raise ERangeError.
uint8_t ImageByte(const TMemoryImage& image, int32_t position);
uint16_t ImageWord(const TMemoryImage& image, int32_t position);
int16_t ImageSignedWord(const TMemoryImage& image, int32_t position);

// image[222] + 256 × image[223].
uint16_t SerialNumberFromImage(const TMemoryImage& image);
// Bytes 226..231 as date and time; 1980-01-01 00:00 when they are not valid.
TDateTime CalibrationDate(const TMemoryImage& image);
// Byte 224 is 0.
bool GeneratorPresentInImage(const TMemoryImage& image);

// ------------------------------------------------------------ calibration sections

// The calibration words of the memory, per section. Ranges and channels are
// stored from index 0 (range 1, channel 1).
struct TMemoryCalWords {
    struct TFrontEnd {
        // compact
        uint16_t DacWord = 0;
        uint8_t Adjust[2] = {};
        uint16_t Fixed = 0; // 2048 on the compact generation
        // second generation: bytes 0 and 1, words at 2, 4, 6, 8 and 10
        uint8_t Level[2] = {};
        uint16_t Words[5] = {};
    };
    TFrontEnd FrontEnd[2][12];
    // compact generator entries 1..3: unsigned, unsigned, signed
    struct TGenerator {
        uint16_t A = 0, B = 0;
        int16_t C = 0;
    } Generator[3];
    // second generation generator tables
    uint16_t GenTable[2][7][15] = {};
    uint16_t GenTripleA[3] = {}, GenTripleB[3] = {};
    int16_t GenSingle = 0;
    // analog trigger per range: compact offset only; second gain and offset
    int16_t TriggerGain[12] = {}, TriggerOffset[12] = {};
    uint16_t LevelWord[2] = {};
    int16_t DoubleRate[2][2] = {}; // channel, first/second word
};

void ReadFrontEndEntries(const TMemoryImage& image, bool compact, int32_t channel,
                         TMemoryCalWords& cal);
void ReadGeneratorEntries(const TMemoryImage& image, bool compact, TMemoryCalWords& cal);
void ReadAnalogTriggerWords(const TMemoryImage& image, bool compact, TMemoryCalWords& cal);
void ReadLevelWords(const TMemoryImage& image, bool compact, TMemoryCalWords& cal);
void ReadDoubleRateCorrection(const TMemoryImage& image, bool compact, TMemoryCalWords& cal);

} // namespace kardeno
