// The simulated two-wire identification memory.
//
// Two generations: the compact memory takes one address byte and the high
// address bits in its control byte (160 + 2 × block + read flag, 512 bytes);
// the second generation takes two address bytes after the control byte
// 160/161 (4096 bytes). Writes of data bytes are acknowledged and ignored,
// so the memory never changes. An address cut short by a stop leaves the
// read pointer where it was.
//
// The bus is driven by line states: Drive(scl, sda) with sda the master's
// line (1 = released). The data line is open drain: it reads 0 while either
// side pulls it low.
#pragma once

#include <cstdint>
#include <vector>

namespace kardeno::sim {

class TTwoWireMemory {
public:
    TTwoWireMemory(bool compact, std::vector<uint8_t> contents);

    bool Compact() const { return FCompact; }
    const std::vector<uint8_t>& Contents() const { return FBytes; }

    // New line states from the master.
    void Drive(bool scl, bool sda);
    // The data line as the master sees it.
    bool Sda() const { return FMasterSda && !FSlaveLow; }

private:
    enum class TPhase { Idle, Receive, AckOut, Send, AckIn };
    enum class TExpect { Control, AddressHigh, AddressLow, Data };

    void Start();
    void Stop();
    void Rising();
    void Falling();
    void ByteReceived();
    void LoadByte();

    bool FCompact;
    std::vector<uint8_t> FBytes;
    bool FScl = true;
    bool FMasterSda = true;
    bool FSlaveLow = false;
    TPhase FPhase = TPhase::Idle;
    TExpect FExpect = TExpect::Control;
    int FBit = 0;
    uint8_t FShift = 0;
    bool FAcknowledge = false;
    bool FReading = false;
    bool FMasterAck = false;
    unsigned FBlock = 0;   // compact: high address bits from the control byte
    unsigned FHigh = 0;    // second generation: first address byte
    unsigned FPointer = 0; // next byte to send
};

} // namespace kardeno::sim
