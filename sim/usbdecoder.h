// The simulated instrument behind its USB adapter's firmware: command
// packets from pipe 3 become the model's operations, answers wait for pipe-2
// reads, and raw generator samples arrive on pipe 1.
//
//   1 register write, 2 register read (8-byte answer, byte 0 the value),
//   3/18 identification memory bytes, 4 latch, 5/6/7/8/9/11/19/20 serial
//   words (recorded by the model), 12 sample blocks from the read pointer
//   (one byte per sample, the channel of register 60), 13 start (register 36
//   := 126 then 32), 14 read pointer := word + 1 (register 58/59, then 36 :=
//   86 and 0), 16 streaming poll (write position, check byte, both channels'
//   codes at the newest sample).
//
// A packet that is not exactly 8 bytes, or an unknown opcode, fails its
// transfer. A read asks for the next answer bytes; fewer waiting than asked
// is a short read.
#pragma once

#include "sim/instrument.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace kardeno::sim {

class TUsbPacketDecoder {
public:
    explicit TUsbPacketDecoder(TSimInstrument& model) : FModel(model) {}

    // False for a malformed packet or an unknown opcode.
    bool Command(const uint8_t* packet, int length);
    // Takes up to length answer bytes; returns how many.
    int Answer(uint8_t* data, int length);
    size_t Pending() const { return FAnswer.size(); }
    void DropAnswers() { FAnswer.clear(); }

    // The generator's waveform as last written on pipe 1.
    std::vector<uint16_t> GeneratorSamples;
    void GeneratorData(const uint8_t* data, int length);

private:
    void Serial(uint8_t select, uint32_t bits, int count);

    TSimInstrument& FModel;
    std::deque<uint8_t> FAnswer;
};

} // namespace kardeno::sim
