// The USB set of the access-path table: every instrument operation as fixed
// 8-byte command packets on pipe 3, answers read from pipe 2, generator
// samples raw on pipe 1, all through the driver's TUsbIo.
//
// Packet: byte 0 the opcode, multi-byte fields little-endian, unnamed bytes 0.
//   1 write register   [1, reg, 0, value]
//   2 read register    [2, reg]                 answer 8 bytes, byte 0
//   3/18 memory block  [op, addr lo, addr hi, n] answer n (1..64) bytes
//   4 latch            [4, value(2), select(2)]
//   5 trigger DACs     [5, latch bits, A(2), B(2)], A and B at most 4095
//   6 serial pair      [6, select, A(2), B(2)]
//   7 10-bit serial    [7, select, value(2), high bit(2)]
//   8 shift word       [8, 0 compact / 2 else, word(2)]
//   9 channel DAC      [9, as 8, control(2), DAC value(2)]
//  11 generator DACs   [11, nibble, A(2), B(2)]
//  12 sample memory    [12, blocks(2)]             answer blocks x 64 bytes
//  13 start            [13]
//  14 read-out start   [14, position(2)]
//  16 streaming poll   [16]                        answer 8 bytes
//  19 front-end DAC    [19, select, word(2)]
//  20 generator level  [20, select, word(2)]
//
// Every entry returns at once (reads give 0) without an open device. A
// failed transfer, and an answer shorter than asked, stops the entry: a
// register read gives 0, a memory read keeps the rest of the image as it
// was, and a failed sample read leaves the channel's samples at the zero
// line (0x8000) so that nothing stale passes as measured.
#pragma once

#include "driver/accesspath.h"

#include <array>
#include <cstdint>
#include <memory>

namespace kardeno {

class TUsbIo;

using TUsbPacket = std::array<uint8_t, 8>;

// One streaming poll's answer.
struct TUsbStreamSample {
    uint16_t SampleIndex = 0;
    uint8_t CheckIndex = 0;
    uint16_t Channel[2] = {}; // byte x 256
};

class TUsbAccessPath : public TAccessPath {
public:
    TUsbAccessPath(TKX520& driver, TUsbIo& io) : TAccessPath(driver), FIo(io) {}

    uint8_t FReadRegister(uint8_t reg) override;
    void FWriteRegister(uint8_t reg, uint8_t value) override;
    void FWriteLatch(uint16_t value, uint16_t select) override;
    void FWriteSerialPair(uint8_t select, uint16_t wordA, uint16_t wordB) override;
    void FWriteSerial10(uint8_t select, uint16_t value, uint16_t highBit) override;
    void FShiftWord(uint16_t value) override;
    void FWriteChannelDac(uint16_t& control, uint16_t value, uint16_t dac) override;
    void FWriteTriggerDacs(uint8_t latchBits, int32_t wordA, int32_t wordB) override;
    void FReadChannel(int32_t channel, int32_t start, int32_t third, uint16_t* buffer) override;
    void FStartAcquisition() override;
    void FStartReadout(uint16_t position) override;
    void FReadMemoryImage() override;
    void FWriteGeneratorDacs(uint8_t lowNibble, uint16_t wordA, uint16_t wordB) override;
    void FWriteGeneratorMemory(const uint16_t* samples, int32_t count) override;
    void FReadRecord() override;
    void FWriteGeneratorLevelDac(uint16_t value, uint8_t select) override;
    void FWriteFrontEndDac(uint16_t value, uint8_t select) override;
    // Slow-sampling streaming (streaming.cpp), polling with StreamingPoll.
    void RecordTransient() override;

    // Opcode 16 and its 8-byte answer; false when a transfer failed.
    bool StreamingPoll(TUsbStreamSample& sample);
    // Opcode 12 for n samples rounded up to 64 (N), then N bytes into the
    // driver's transfer buffer, each byte k becoming word k's high byte.
    // False (and the N words at 0x8000) when a transfer fails; false with
    // nothing sent when N does not fit the buffers.
    bool ReadSampleMemory(int32_t n, uint16_t* buffer);
    // The read-out start and the blank count of a record read.
    struct TRecordStart {
        int32_t Start = 0;
        int32_t Blank = 0;
    };
    TRecordStart ComputeRecordStart(uint16_t writePosition, bool wrapped) const;

    // Reads length bytes of the identification memory from address into
    // dest in blocks of at most 64; stops at the first failed transfer.
    // False when a transfer failed.
    bool ReadMemory(int32_t address, int32_t length, uint8_t* dest);
    // Memory image length of the hardware generation (503 or 2003).
    int32_t ImageLength() const;

private:
    bool Send(const TUsbPacket& packet);
    bool Read(uint8_t* data, int length);

    TUsbIo& FIo;
};

// Makes the USB set for driver, over io.
std::unique_ptr<TAccessPath> CreateUsbAccessPath(TKX520& driver, TUsbIo& io);

} // namespace kardeno
