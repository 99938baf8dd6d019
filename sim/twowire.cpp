/*
 * Plays the memory's side of the bus as a state machine stepped by line changes. Drive sorts its
 * calls into starts, stops and clock edges. Bits are sampled on the rise, while the memory moves
 * its own line on the fall, so the level is settled at the next rise. ByteReceived judges a byte
 * on its eighth rise, and the acknowledge follows on the fall after it.
 */
#include "sim/twowire.h"

namespace kardeno::sim {

// Short contents are padded with 0xFF and long ones cut, so the size is never zero and the pointer
// can be taken modulo it.
TTwoWireMemory::TTwoWireMemory(bool compact, std::vector<uint8_t> contents)
    : FCompact(compact), FBytes(std::move(contents)) {
    FBytes.resize(compact ? 512 : 4096, 0xFF);
}

void TTwoWireMemory::Drive(bool scl, bool sda) {
    if (FScl && scl) {
        // Clock high: a change of the data line is a start or a stop.
        bool before = Sda();
        // Both levels come from Sda(), so while the memory holds the line low, a move of the
        // master's line is neither start nor stop.
        FMasterSda = sda;
        bool after = Sda();
        if (before && !after)
            Start();
        else if (!before && after)
            Stop();
        return;
    }
    if (!FScl && scl) {
        // Data settles while the clock is low, then the clock rises.
        FMasterSda = sda;
        FScl = true;
        Rising();
    } else if (FScl && !scl) {
        FScl = false;
        Falling();
        FMasterSda = sda;
    } else {
        FMasterSda = sda;
    }
}

// Accepted in any phase and leaves FPointer alone, so a repeated start can switch from setting the
// address to reading.
void TTwoWireMemory::Start() {
    FPhase = TPhase::Receive;
    FExpect = TExpect::Control;
    FBit = 0;
    FShift = 0;
    FSlaveLow = false;
}

void TTwoWireMemory::Stop() {
    FPhase = TPhase::Idle;
    FSlaveLow = false;
}

void TTwoWireMemory::Rising() {
    switch (FPhase) {
    case TPhase::Receive:
        if (FBit < 8) {
            FShift = static_cast<uint8_t>((FShift << 1) | (Sda() ? 1 : 0));
            if (++FBit == 8) ByteReceived();
        }
        break;
    case TPhase::AckIn:
        FMasterAck = !Sda();
        break;
    default:
        break;
    }
}

void TTwoWireMemory::Falling() {
    switch (FPhase) {
    case TPhase::Receive:
        if (FBit == 8) {
            if (FAcknowledge) {
                FSlaveLow = true;
                FPhase = TPhase::AckOut;
            } else {
                FPhase = TPhase::Idle;
            }
        }
        break;
    case TPhase::AckOut:
        // The release comes before LoadByte, which may pull the line low again for the first data
        // bit.
        FSlaveLow = false;
        if (FReading) {
            LoadByte();
        } else {
            FPhase = TPhase::Receive;
            FBit = 0;
            FShift = 0;
        }
        break;
    case TPhase::Send:
        // The byte goes out high bit first: LoadByte puts out bit 7 and the next seven falls bits
        // 6 to 0.
        if (++FBit < 8) {
            FSlaveLow = !((FShift << FBit) & 0x80);
        } else {
            FSlaveLow = false;
            FPhase = TPhase::AckIn;
        }
        break;
    case TPhase::AckIn:
        if (FMasterAck)
            LoadByte();
        else
            FPhase = TPhase::Idle;
        break;
    case TPhase::Idle:
        break;
    }
}

void TTwoWireMemory::ByteReceived() {
    const uint8_t b = FShift;
    FAcknowledge = true;
    switch (FExpect) {
    case TExpect::Control:
        if ((b & 0xF0) != 0xA0 || (!FCompact && (b & 0x0E) != 0)) {
            FAcknowledge = false; // not addressed to this memory
            return;
        }
        FReading = b & 1;
        if (FCompact) FBlock = (b >> 1) & 1;
        // A read goes on from the pointer the last address left.
        if (!FReading) FExpect = FCompact ? TExpect::AddressLow : TExpect::AddressHigh;
        break;
    case TExpect::AddressHigh:
        FHigh = b;
        FExpect = TExpect::AddressLow;
        break;
    case TExpect::AddressLow:
        // Block 1 with address 0x20 gives 288 in the compact memory; bytes 0x12 and 0x34 give 4660
        // in the other, which wraps to 564.
        FPointer = (FCompact ? (FBlock << 8) : (FHigh << 8)) | b;
        FPointer %= FBytes.size();
        FExpect = TExpect::Data;
        break;
    case TExpect::Data:
        break; // written bytes are ignored
    }
}

void TTwoWireMemory::LoadByte() {
    FShift = FBytes[FPointer % FBytes.size()];
    FPointer = (FPointer + 1) % FBytes.size();
    FBit = 0;
    FPhase = TPhase::Send;
    FSlaveLow = !(FShift & 0x80);
}

} // namespace kardeno::sim
