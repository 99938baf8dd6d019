/*
 * Keeps the speaker ports' state in one shared object and turns writes to them into tones. A
 * divisor goes in low byte first, and sounds only when the system control port is next written.
 */
#include "instruments/voltmeter/portio.h"

#include "platform/sound.h"

namespace kardeno {

namespace {

constexpr uint16_t kCounter2 = 0x42;
constexpr uint16_t kTimerControl = 0x43;
constexpr uint16_t kSystemControl = 0x61;

} // namespace

TSpeakerPorts& SpeakerPorts() {
    static TSpeakerPorts ports;
    return ports;
}

void ResetSpeakerPorts() {
    TSpeakerPorts& p = SpeakerPorts();
    // Taken out first, since assigning a fresh state would drop it.
    auto watcher = std::move(p.OnAccess);
    p = {};
    p.OnAccess = std::move(watcher);
}

uint8_t PortIoRead(uint16_t port) {
    TSpeakerPorts& p = SpeakerPorts();
    const uint8_t value = port == kSystemControl ? p.SystemControl : 0xFF;
    if (p.OnAccess) p.OnAccess('R', port, value);
    return value;
}

void PortIoWrite(uint16_t port, uint8_t value) {
    TSpeakerPorts& p = SpeakerPorts();
    // Called before the write takes effect, so a watcher that looks at SpeakerPorts() sees the old
    // state.
    if (p.OnAccess) p.OnAccess('W', port, value);
    switch (port) {
    case kTimerControl:
        // Counter 2 (bits 7-6 = 10); its access mode in bits 5-4 restarts
        // the latch at the low byte.
        if ((value & 0xC0) == 0x80) {
            p.Control = value;
            p.bHighByteNext = false;
        }
        break;
    case kCounter2:
        if (!p.bHighByteNext) {
            p.Latch = value;
            p.bHighByteNext = true;
        } else {
            // Bytes 0xA9 and then 0x04 give 0x04A9 = 1193. Divisor changes only here, never half
            // written.
            p.Latch = static_cast<uint16_t>(p.Latch | value << 8);
            p.Divisor = p.Latch;
            p.bHighByteNext = false;
        }
        break;
    case kSystemControl:
        p.SystemControl = value;
        SoundService().SpeakerTone((value & 3) == 3 ? p.Divisor : 0);
        break;
    default:
        break;
    }
}

} // namespace kardeno
