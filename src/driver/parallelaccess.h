// The parallel-port set of the access-path table.
//
// The instrument sits on the three registers of a PC parallel port at base
// B = nHardwareAddress: data B, status B + 1, control B + 2. A register
// write puts the register number on the data lines with control 12 (address
// strobe), the value with control 6 (data strobe), each followed by the idle
// control value 4; with bSlowIO every step is performed 8 times. A register
// read names the register through register 60 and reads it back a nibble at
// a time on status bits 3..6 (data 0xFE high nibble, 0xFC low nibble).
// Serial devices, latches, the shift register, the identification memory and
// the generator memory are built on register cycles; the sample memory is
// clocked through the data port directly.
//
// Every port access goes through PortWrite/PortRead, which do nothing (read
// 0) while bPortAccess is clear (the record read-out checks once and clocks
// its samples through the port layer directly, as one run of the sample
// cycle). Below them the platform's port layer drops
// every access outside the port currently claimed (OpenLptDevice or
// TestParallelPort), so a register cycle before a search touches nothing.
//
// The 10 ms waits (second generation latch, read-out poll) use DelayMs.
#pragma once

#include "core/global.h"
#include "driver/accesspath.h"

#include <memory>
#include <vector>

namespace kardeno {

// Read-out alignment: c0 read-out start correction, c1 store offset, c2 end
// correction, c3 trailing clocks.
struct TReadoutAlignment {
    int32_t c0, c1, c2, c3;
    bool operator==(const TReadoutAlignment&) const = default;
};
// The constants for the generation, a start of 0 or not, the active trigger
// source and slow sampling (at most 100 kHz).
TReadoutAlignment ParallelReadoutAlignment(bool compact, bool startZero, TTrigSource source,
                                           bool slow);

class TParallelAccessPath : public TAccessPath {
public:
    using TAccessPath::TAccessPath;

    // Single port output and input, nothing while bPortAccess is clear.
    void PortWrite(uint16_t port, uint8_t value);
    uint8_t PortRead(uint16_t port);

    uint8_t FReadRegister(uint8_t reg) override;
    void FWriteRegister(uint8_t reg, uint8_t value) override;
    void FWriteLatch(uint16_t value, uint16_t select) override;
    void FWriteSerialPair(uint8_t select, uint16_t wordA, uint16_t wordB) override;
    void FWriteSerial10(uint8_t select, uint16_t value, uint16_t highBit) override;
    void FShiftWord(uint16_t value) override;
    void FWriteChannelDac(uint16_t& control, uint16_t value, uint16_t dac) override;
    void FWriteTriggerDacs(uint8_t latchBits, int32_t wordA, int32_t wordB) override;
    void FReadChannel(int32_t channel, int32_t start, int32_t validCount,
                      uint16_t* buffer) override;
    void FStartAcquisition() override;
    void FStartReadout(uint16_t position) override;
    void FReadMemoryImage() override;
    void FWriteGeneratorDacs(uint8_t lowNibble, uint16_t wordA, uint16_t wordB) override;
    void FWriteGeneratorMemory(const uint16_t* samples, int32_t count) override;
    void FReadRecord() override;
    void FWriteGeneratorLevelDac(uint16_t value, uint8_t select) override;
    void FWriteFrontEndDac(uint16_t value, uint8_t select) override;
    // Slow-sampling streaming (streaming.cpp).
    void RecordTransient() override;

    // The block bits of the last compact memory read.
    uint8_t BlockBits = 0;
    // The low nibble kept in latch 64 between generator DAC transfers.
    uint8_t wGenSelectNibble = 0;

private:
    bool Usable() const;
    int Repeats() const;
    uint16_t Base() const;
    void SerialBits(uint32_t word, int bits, bool clockFirst);

    bool FForceSlowIO = false;
    // The status bytes of the record read-out, two per sample, and its
    // samples.
    std::vector<uint16_t> FReadouts;
    std::vector<uint16_t> FSamples;
};

std::unique_ptr<TAccessPath> MakeParallelAccessPath(TKX520& driver);

} // namespace kardeno
