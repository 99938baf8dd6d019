// The PC speaker's three I/O ports, as a model: the voltmeter's tone
// routines program the interval timer's counter 2 and the system control
// port as on a PC, and the model turns that into the sound service's
// speaker tone. No real port is ever touched.
//
//   0x43  timer control (write only): a control word for counter 2 with the
//         low-then-high access mode (0xB6) makes the next write to 0x42 the
//         low byte of the divisor;
//   0x42  counter 2's divisor latch: low byte, then high byte;
//   0x61  system control: bit 0 the timer gate, bit 1 the speaker data.
//         Writing both bits set sends the latched divisor to
//         SoundService().SpeakerTone; writing them not both set sends 0.
//         A read returns the byte last written (0 at start).
//
// Every other port is refused: a write is ignored, a read gives 0xFF; so is
// a read of 0x42 or 0x43.
#pragma once

#include <cstdint>
#include <functional>

namespace kardeno {

uint8_t PortIoRead(uint16_t port);
void PortIoWrite(uint16_t port, uint8_t value);

// The voltmeter's names for the same two routines.
inline uint8_t ReadPortByte(uint16_t port) {
    return PortIoRead(port);
}
inline void WritePortByte(uint16_t port, uint8_t value) {
    PortIoWrite(port, value);
}

// The model's state, process-wide.
struct TSpeakerPorts {
    uint8_t Control = 0; // last control word for counter 2
    bool bHighByteNext = false;
    uint16_t Latch = 0;   // the divisor being written
    uint16_t Divisor = 0; // the last whole divisor
    uint8_t SystemControl = 0;
    // Tests watch every access: kind 'R' or 'W', the port, the value read or
    // written (refused ports included).
    std::function<void(char kind, uint16_t port, uint8_t value)> OnAccess;
};
TSpeakerPorts& SpeakerPorts();
// Back to the state at start (the watcher stays).
void ResetSpeakerPorts();

} // namespace kardeno
