/*
 * Supports printing on a parallel port: a wait loop driven by callbacks, a lookup from port
 * address to name, and a test whether a port can be opened.
 */
#include "instruments/files/printwait.h"

#include "driver/checkpp.h"
#include "platform/application.h"
#include "platform/portaccess.h"
#include "platform/sysutils.h"
#include "platform/timer.h"

#include <algorithm>

namespace kardeno {

TPrintWaitEnd WaitForPrinter(const std::function<bool()>& done, uint64_t limitMs,
                             const std::function<void()>& poll, uint64_t intervalMs,
                             const std::function<bool()>& cancelled) {
    const uint64_t start = GetTickCount64();
    uint64_t nextPoll = start;
    for (;;) {
        // Messages go first so that done() sees what they brought. A finished print wins over a
        // cancel and over the limit, even with a limit of 0.
        Application.ProcessMessages();
        if (done()) return TPrintWaitEnd::Done;
        if (cancelled && cancelled()) return TPrintWaitEnd::Cancelled;
        const uint64_t now = GetTickCount64();
        if (now - start >= limitMs) return TPrintWaitEnd::TimedOut;
        if (now >= nextPoll) {
            poll();
            nextPoll = now + intervalMs;
            continue;
        }
        // Sleeps at most 50 ms, so with 500 ms left to the next poll messages and done() still get
        // their turn about ten times.
        Sleep(static_cast<unsigned>(std::min<uint64_t>(nextPoll - now, 50)));
    }
}

const char* LptNameOfAddress(int32_t address) {
    switch (address) {
    case 888:
        return "LPT1";
    case 632:
        return "LPT2";
    case 956:
        return "LPT3";
    default:
        return nullptr;
    }
}

bool LptPortReleased(const std::string& portName) {
    // A port the system does not list cannot be held by the spooler.
    if (GetPortBaseAddress(portName) == 0) return true;
    TPortAccess& access = PortAccess();
    // Noted before the device is opened, to tell afterwards whether the claim changed; a negative
    // number is not claimed again.
    const int before = access.ClaimedNumber();
    const bool opened = OpenLptDevice(portName);
    if (opened) CloseLptDevice();
    // The driver's own claim comes back.
    if (before >= 0 && access.ClaimedNumber() != before) access.Claim(before);
    return opened;
}

} // namespace kardeno
