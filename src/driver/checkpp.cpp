/*
 * Finds parallel ports by name and checks them by writing a pattern to the data port and reading
 * it back. DetectParallelPorts runs this test for LPT1 to LPT3 and records the bases in one shared
 * table. The claim on a port belongs to the shared port-access object, so a test that borrows it
 * claims the earlier port again.
 */
#include "driver/checkpp.h"

#include "core/global.h"
#include "platform/sysutils.h"

#include <cctype>

namespace kardeno {

std::array<int32_t, 3>& PortBaseAddresses() {
    // One table for the whole program, handed out by reference: what DetectParallelPorts stores is
    // what later callers see.
    static std::array<int32_t, 3> bases = kDefaultPortBases;
    return bases;
}

int LptPortNumber(const std::string& portName) {
    if (portName.size() != 4) return -1;
    for (int i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(portName[i])) != "LPT"[i]) return -1;
    if (portName[3] < '1' || portName[3] > '9') return -1;
    return portName[3] - '1';
}

int64_t GetPortBaseAddress(const std::string& portName) {
    const int number = LptPortNumber(portName);
    if (number < 0) return 0;
    for (const TParallelPortInfo& port : PortAccess().Ports())
        if (port.Number == number) return port.Base;
    return 0;
}

bool TestParallelPort(uint16_t base, const std::string& portName) {
    const int number = LptPortNumber(portName);
    // A wrong name, an unlisted port or a base that differs from the listing ends here, before any
    // claim or port access.
    if (number < 0 || base == 0 || GetPortBaseAddress(portName) != base) return false;
    TPortAccess& access = PortAccess();
    const int before = access.ClaimedNumber();
    if (before != number && !access.Claim(number)) {
        if (before >= 0) access.Claim(before);
        return false;
    }
    PortOut(base, 0xAA);
    PortOut(static_cast<uint16_t>(base + 2), 0); // data lines as outputs
    DelayMs(100);
    const bool present = PortIn(base) == 0xAA;
    if (before != number) {
        access.Release();
        if (before >= 0) access.Claim(before);
    }
    return present;
}

void DetectParallelPorts() {
    std::array<int32_t, 3>& bases = PortBaseAddresses();
    const std::vector<TParallelPortInfo> ports = PortAccess().Ports();
    for (int n = 0; n < 3; ++n) {
        // Cleared first, so a port that fails the test ends as 0 instead of keeping its start
        // value.
        bases[n] = 0;
        const std::string name = "LPT" + std::to_string(n + 1);
        for (const TParallelPortInfo& port : ports)
            if (port.Number == n && port.Base != 0 && TestParallelPort(port.Base, name))
                bases[n] = port.Base;
    }
}

bool GiveIoAvailable() {
    return PortAccess().Usable();
}

bool OpenLptDevice(const std::string& portName) {
    const int number = LptPortNumber(portName);
    if (number < 0) return false;
    return PortAccess().Claim(number);
}

void CloseLptDevice() {
    PortAccess().Release();
}

bool PreparePortAccess() {
    TPortAccess& access = PortAccess();
    // The backend has to be in place before GiveIoAvailable asks it.
    if (!access.Installed()) access.SetBackend(CreateSystemPortBackend());
    return GiveIoAvailable();
}

} // namespace kardeno
