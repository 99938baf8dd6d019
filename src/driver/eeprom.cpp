/*
 * Reads the instrument's calibration memory bit by bit over a clock and a data line, and decodes
 * the resulting byte image. ProbeMemory finds out which form of addressing answers,
 * ReadMemoryImage copies the memory from address 0, and the section readers pick values out of the
 * image into a TMemoryCalWords. Positions come from the MemoryLayout of the generation, so the
 * image must be read and decoded with the same compact flag.
 */
#include "driver/eeprom.h"

#include "driver/accesspath.h"
#include "driver/adkx520.h"

namespace kardeno {

namespace {

TMemoryLayout MakeLayout(bool compact) {
    TMemoryLayout l;
    if (compact) {
        l.FrontEndStride = 4;
        // The compact sections from here on adjoin: twelve entries of 4 bytes from 20 end at 68,
        // where channel 2 starts, and the generator's three entries of 6 bytes from 266 end at
        // 284, where the trigger words start.
        l.FrontEndStart[0] = 20;
        l.FrontEndStart[1] = 68;
        l.GeneratorStart = 266;
        l.GeneratorStride = 6;
        l.TriggerStart = 284;
        l.TriggerStride = 2;
        l.LevelStart = 308;
        l.LevelStride = 2;
        l.DoubleRateStart = 312;
        l.DoubleRateStride = 4;
        l.ImageLength = 503;
        l.wGenMaxCode = 4095;
        l.GainMinimum = l.OffsetMinimum = -32768;
        l.GainMaximum = l.OffsetMaximum = 32767;
    } else {
        l.FrontEndStride = 12;
        l.FrontEndStart[0] = 20;
        l.FrontEndStart[1] = 176;
        l.TriggerStart = 1010;
        l.TriggerStride = 4;
        l.GenTable1Start = 332;
        l.GenTable2Start = 542;
        l.GenRowStride = 30;
        l.GenTripleAStart = 758;
        l.GenTripleAStride = 2;
        l.GenTripleBStart = 752;
        l.GenTripleBStride = 2;
        l.GenSingleWord = 764;
        l.ImageLength = 2003;
        l.wGenMaxCode = 16384;
        // Wide enough for signed and unsigned 16-bit words alike. The exact range of a value is
        // checked when it is converted to its word.
        l.GainMinimum = l.OffsetMinimum = -65535;
        l.GainMaximum = l.OffsetMaximum = 65535;
    }
    return l;
}

} // namespace

const TMemoryLayout& MemoryLayout(bool compact) {
    // Built once, on first use. Index 0 is the second generation and index 1 the compact one.
    static const TMemoryLayout layouts[2] = {MakeLayout(false), MakeLayout(true)};
    return layouts[compact ? 1 : 0];
}

void SetMemoryLayout(TKX520& driver) {
    // The limits are copied into the driver, so this has to run again whenever bCompactEeprom
    // changes.
    const TMemoryLayout& l = MemoryLayout(driver.bCompactEeprom);
    driver.lGainMinimum = l.GainMinimum;
    driver.lGainMaximum = l.GainMaximum;
    driver.lOffsetMinimum = l.OffsetMinimum;
    driver.lOffsetMaximum = l.OffsetMaximum;
}

// ------------------------------------------------------------ two-wire reads

// Line states on register 33: bit 0 clock, bit 1 data, bit 2 drives the data
// line, bit 3 always set.
void TTwoWireReader::Drive(int data, int clock) {
    FPath.FWriteRegister(33, static_cast<uint8_t>(12 + clock + 2 * data));
}

int TTwoWireReader::Release(int clock) {
    // With bit 2 clear the memory can drive the data line. Its level is sampled only while the
    // clock is high; with a low clock the result is simply 0.
    FPath.FWriteRegister(33, static_cast<uint8_t>(8 + clock));
    if (clock == 1) return (FPath.FReadRegister(2) >> 4) & 1;
    return 0;
}

void TTwoWireReader::StartControl(int read) {
    // Data falling while the clock is high is the start condition. The control byte then carries
    // the block bits and the direction: block 1 for reading gives 160 + 2 + 1 = 163.
    Drive(1, 1);
    Drive(0, 1);
    Drive(0, 0);
    Send(160 + FBlockBits + read);
}

void TTwoWireReader::Send(int byte) {
    for (int bit = 7; bit >= 0; --bit) {
        int b = (byte >> bit) & 1;
        // Data changes only while the clock is low. A change during the high phase would look like
        // a start or stop condition.
        Drive(b, 0);
        Drive(b, 1);
        Drive(b, 0);
    }
    // A ninth clock pulse with the line released gives the receiver its acknowledge slot.
    Release(0);
    Release(1); // the acknowledge is not checked
    Drive(0, 0);
}

uint8_t TTwoWireReader::Receive(int ack) {
    int value = 0;
    for (int bit = 0; bit < 8; ++bit) {
        Release(0);
        // The highest bit arrives first, so each new bit doubles what is there: 1, 0, 1 gives 1,
        // 2, 5.
        value = value * 2 + Release(1);
        Release(0);
    }
    Drive(ack, 0);
    Drive(ack, 1);
    Drive(ack, 0);
    return static_cast<uint8_t>(value);
}

void TTwoWireReader::Stop() {
    // Data rising while the clock is high is the stop condition.
    Drive(0, 1);
    Drive(1, 1);
}

void TTwoWireReader::Read(bool compact, uint16_t address, uint8_t* dest, int32_t count) {
    if (compact) {
        // Compact memories take one address byte, and the higher address bits travel in the
        // control byte: address 300 gives block bits 2 and address byte 44. The other generation
        // sends two address bytes, so 1010 goes out as 3 and 242.
        FBlockBits = static_cast<uint8_t>(2 * (address / 256));
        StartControl(0);
    } else {
        FBlockBits = 0;
        StartControl(0);
        Send(address / 256);
    }
    Send(address % 256);
    Stop();
    // The first transfer only sets the memory's address; a second start, now for reading, fetches
    // bytes from there.
    StartControl(1);
    // Acknowledging with 0 asks for another byte. The last one gets 1, which tells the memory to
    // stop sending.
    for (int32_t i = 0; i < count; ++i)
        dest[i] = Receive(i + 1 < count ? 0 : 1);
    Stop();
}

int ProbeMemory(TAccessPath& path, uint8_t& blockBits) {
    // The compact form must be tried first: a memory with one-byte addresses would take the second
    // address byte of the other form as data to store.
    if (ReadMemoryByte(path, blockBits, true, 1) == kMemoryMarker) return 1;
    if (ReadMemoryByte(path, blockBits, false, 1) == kMemoryMarker) return 2;
    return 0;
}

uint8_t ReadMemoryByte(TAccessPath& path, uint8_t& blockBits, bool compact, uint16_t address) {
    uint8_t value = 0;
    TTwoWireReader(path, blockBits).Read(compact, address, &value, 1);
    return value;
}

void ReadMemoryImage(TAccessPath& path, uint8_t& blockBits, bool compact, TMemoryImage& image) {
    // One continuous read of 503 or 2003 bytes. Read does not check the destination, so the image
    // must hold the longer length; bytes past the length read keep their contents.
    TTwoWireReader(path, blockBits)
        .Read(compact, 0, image.data(), MemoryLayout(compact).ImageLength);
}

// ------------------------------------------------------------ image access

uint8_t ImageByte(const TMemoryImage& image, int32_t position) {
    if (position < 0 || position >= kImageBytes) throw ERangeError("Range check error");
    return image[position];
}

uint16_t ImageWord(const TMemoryImage& image, int32_t position) {
    // High byte first: bytes 1 and 44 give 300. Both positions are checked, so a word can't start
    // at the last byte.
    return static_cast<uint16_t>(ImageByte(image, position) * 256 + ImageByte(image, position + 1));
}

int16_t ImageSignedWord(const TMemoryImage& image, int32_t position) {
    return static_cast<int16_t>(ImageWord(image, position));
}

uint16_t SerialNumberFromImage(const TMemoryImage& image) {
    // Low byte first here, unlike ImageWord: bytes 44 and 1 give 300.
    return static_cast<uint16_t>(image[222] + 256 * image[223]);
}

TDateTime CalibrationDate(const TMemoryImage& image) {
    TDateTime date = 0, time = 0;
    // The year is stored low byte first as well, so 208 and 7 give 2000. If either the date or the
    // time is not valid, the whole stamp falls back to 1 January 1980.
    if (TryEncodeDate(image[226] + 256 * image[227], image[228], image[229], date) &&
        TryEncodeTime(image[230], image[231], 0, 0, time))
        return date + time;
    return EncodeDate(1980, 1, 1);
}

bool GeneratorPresentInImage(const TMemoryImage& image) {
    return image[224] == 0;
}

// ------------------------------------------------------------ calibration sections

void ReadFrontEndEntries(const TMemoryImage& image, bool compact, int32_t channel,
                         TMemoryCalWords& cal) {
    if (channel < 1 || channel > 2) throw ERangeError("Range check error");
    const TMemoryLayout& l = MemoryLayout(compact);
    for (int r = 0; r < 12; ++r) {
        // Channel 2, range 12 of the compact memory is at 68 + 11 * 4 = 112.
        const int at = l.FrontEndStart[channel - 1] + r * l.FrontEndStride;
        TMemoryCalWords::TFrontEnd& e = cal.FrontEnd[channel - 1][r];
        if (compact) {
            e.DacWord = ImageWord(image, at);
            e.Adjust[0] = ImageByte(image, at + 2);
            e.Adjust[1] = ImageByte(image, at + 3);
            e.Fixed = 2048;
        } else {
            e.Level[0] = ImageByte(image, at);
            e.Level[1] = ImageByte(image, at + 1);
            // The words follow the two level bytes, and the fifth, at offset 10, completes the
            // 12-byte entry.
            for (int w = 0; w < 5; ++w)
                e.Words[w] = ImageWord(image, at + 2 + 2 * w);
        }
    }
}

void ReadGeneratorEntries(const TMemoryImage& image, bool compact, TMemoryCalWords& cal) {
    const TMemoryLayout& l = MemoryLayout(compact);
    if (compact) {
        for (int i = 0; i < 3; ++i) {
            const int at = l.GeneratorStart + i * l.GeneratorStride;
            cal.Generator[i] = {ImageWord(image, at), ImageWord(image, at + 2),
                                ImageSignedWord(image, at + 4)};
        }
        return;
    }
    for (int k = 0; k < 7; ++k)
        for (int a = 0; a < 15; ++a) {
            // The last word of the first table is at 332 + 30 * 6 + 2 * 14 = 540, just before the
            // second table at 542.
            cal.GenTable[0][k][a] = ImageWord(image, l.GenTable1Start + l.GenRowStride * k + 2 * a);
            cal.GenTable[1][k][a] = ImageWord(image, l.GenTable2Start + l.GenRowStride * k + 2 * a);
        }
    for (int i = 0; i < 3; ++i) {
        cal.GenTripleA[i] = ImageWord(image, l.GenTripleAStart + i * l.GenTripleAStride);
        cal.GenTripleB[i] = ImageWord(image, l.GenTripleBStart + i * l.GenTripleBStride);
    }
    cal.GenSingle = ImageSignedWord(image, l.GenSingleWord);
}

void ReadAnalogTriggerWords(const TMemoryImage& image, bool compact, TMemoryCalWords& cal) {
    const TMemoryLayout& l = MemoryLayout(compact);
    for (int r = 0; r < 12; ++r) {
        const int at = l.TriggerStart + r * l.TriggerStride;
        if (compact) {
            // Compact memories hold only an offset per range, so the gain is set to 0.
            cal.TriggerGain[r] = 0;
            cal.TriggerOffset[r] = ImageSignedWord(image, at);
        } else {
            cal.TriggerGain[r] = ImageSignedWord(image, at);
            cal.TriggerOffset[r] = ImageSignedWord(image, at + 2);
        }
    }
}

void ReadLevelWords(const TMemoryImage& image, bool compact, TMemoryCalWords& cal) {
    // The other generation has no such section; cal is left as it was, which lets callers run
    // every reader for both.
    if (!compact) return;
    const TMemoryLayout& l = MemoryLayout(compact);
    for (int c = 0; c < 2; ++c)
        cal.LevelWord[c] = ImageWord(image, l.LevelStart + c * l.LevelStride);
}

void ReadDoubleRateCorrection(const TMemoryImage& image, bool compact, TMemoryCalWords& cal) {
    if (!compact) return;
    const TMemoryLayout& l = MemoryLayout(compact);
    for (int c = 0; c < 2; ++c) {
        const int at = l.DoubleRateStart + c * l.DoubleRateStride;
        cal.DoubleRate[c][0] = ImageSignedWord(image, at);
        cal.DoubleRate[c][1] = ImageSignedWord(image, at + 2);
    }
}

} // namespace kardeno
