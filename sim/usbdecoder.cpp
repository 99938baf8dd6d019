/*
 * Executes the instrument's USB command packets on the model. The first byte selects the
 * operation, and arguments wider than a byte are little-endian words. Commands that return data
 * append it to FAnswer, which Answer hands out in the same order, so several commands may queue
 * before a read. Generator samples take a separate way in and replace the previous set.
 */
#include "sim/usbdecoder.h"

#include <algorithm>

namespace kardeno::sim {

namespace {

uint16_t Word(const uint8_t* p, int at) {
    return static_cast<uint16_t>(p[at] | p[at + 1] << 8);
}

} // namespace

void TUsbPacketDecoder::Serial(uint8_t select, uint32_t bits, int count) {
    FModel.WriteSerial(TSerialWord{select, bits, count});
}

bool TUsbPacketDecoder::Command(const uint8_t* p, int length) {
    // The cases index the packet without further checks, so the length has to be settled here.
    if (length != 8) return false;
    switch (p[0]) {
    case 1:
        FModel.WriteRegister(p[1], p[3]);
        return true;
    case 2: {
        uint8_t value = FModel.ReadRegister(p[1]);
        FAnswer.push_back(value);
        // The value is padded to an eight-byte answer.
        FAnswer.insert(FAnswer.end(), 7, 0);
        return true;
    }
    case 3:
    case 18: {
        // The one-address-byte read does not reach a second-generation memory.
        if (p[0] == 3 && !FModel.Params().Compact) return false;
        const uint16_t address = Word(p, 1);
        const int count = p[3];
        // Refused before anything is queued, so a bad count leaves no partial answer behind.
        if (count < 1 || count > 64) return false;
        const std::vector<uint8_t>& bytes = FModel.Memory().Contents();
        for (int i = 0; i < count; ++i) {
            // The address does not wrap here, unlike on the two-wire bus: 4 bytes from 510 of a
            // 512-byte memory give its last two bytes and then 0xFF twice.
            const size_t at = static_cast<size_t>(address) + static_cast<size_t>(i);
            FAnswer.push_back(at < bytes.size() ? bytes[at] : 0xFF);
        }
        return true;
    }
    case 4:
        FModel.WriteLatch(static_cast<uint8_t>(Word(p, 1) & 0xFF),
                          static_cast<uint8_t>(Word(p, 3) & 0xFF));
        return true;
    case 11:
        FModel.Generator().DacPair(p[1], Word(p, 2), Word(p, 4));
        [[fallthrough]];
    case 5:
    case 6:
        // The word at byte 4 goes out first and the word at byte 2 second, marked by bit 15:
        // 0x0123 is sent as 0x8123.
        Serial(p[1], Word(p, 4), 16);
        Serial(p[1], Word(p, 2) | 0x8000u, 16);
        return true;
    case 7: {
        // The low byte is sent inverted: 200 becomes 55, or 311 when the second word is 1 and sets
        // bit 8.
        uint32_t bits = static_cast<uint32_t>(255 - (Word(p, 2) & 0xFF));
        if (Word(p, 4) == 1) bits |= 0x100;
        Serial(p[1], bits, 10);
        return true;
    }
    case 8:
        Serial(p[1], Word(p, 2), 16);
        return true;
    case 9:
        Serial(p[1], Word(p, 2), 16);
        Serial(p[1], Word(p, 4), 10);
        return true;
    case 12: {
        const int blocks = Word(p, 1);
        for (int k = 0; k < blocks * 64; ++k) {
            // The sample is taken before the step, so the answer starts with the one at the
            // current read pointer.
            FAnswer.push_back(FModel.ReadoutSample());
            FModel.ReadoutStep();
        }
        return true;
    }
    case 13:
        FModel.WriteRegister(36, 126);
        FModel.WriteRegister(36, 32);
        return true;
    case 14: {
        // The firmware loads the pointer one past the word it is given.
        const uint16_t position = static_cast<uint16_t>(Word(p, 1) + 1);
        FModel.WriteRegister(58, static_cast<uint8_t>(position & 0xFF));
        FModel.WriteRegister(59, static_cast<uint8_t>(position >> 8));
        FModel.WriteRegister(36, 86);
        FModel.WriteRegister(36, 0);
        return true;
    }
    case 16: {
        FModel.Advance();
        const uint16_t index = FModel.WritePosition();
        // While streaming, the newest sample is at the write position itself, otherwise one before
        // it.
        const uint16_t newest = FModel.Streaming() ? index : static_cast<uint16_t>(index - 1);
        FAnswer.push_back(static_cast<uint8_t>(index & 0xFF));
        FAnswer.push_back(static_cast<uint8_t>(index >> 8));
        FAnswer.push_back(static_cast<uint8_t>(index & 0xFF));
        FAnswer.push_back(0);
        FAnswer.push_back(FModel.MemoryCode(1, newest));
        FAnswer.push_back(FModel.MemoryCode(2, newest));
        FAnswer.push_back(0);
        FAnswer.push_back(0);
        return true;
    }
    case 20:
        FModel.Generator().LevelWord(Word(p, 2) & 0x7FF);
        [[fallthrough]];
    case 19:
        Serial(p[1], Word(p, 2) & 0x7FF, 11);
        return true;
    default:
        return false;
    }
}

int TUsbPacketDecoder::Answer(uint8_t* data, int length) {
    const int n = std::min(length, static_cast<int>(FAnswer.size()));
    std::copy_n(FAnswer.begin(), n, data);
    FAnswer.erase(FAnswer.begin(), FAnswer.begin() + n);
    return n;
}

void TUsbPacketDecoder::GeneratorData(const uint8_t* data, int length) {
    // Samples are byte pairs, low byte first; an odd last byte is ignored, so 5 bytes give 2
    // samples.
    GeneratorSamples.clear();
    for (int i = 0; i + 1 < length; i += 2)
        GeneratorSamples.push_back(static_cast<uint16_t>(data[i] | data[i + 1] << 8));
    FModel.Generator().LoadSamples(GeneratorSamples);
}

} // namespace kardeno::sim
