// Parallel-port discovery and port rights.
//
// The port base table holds the I/O bases of LPT1..LPT3 (start values 888,
// 632, 956; 0 = no such port). DetectParallelPorts takes LPTn's base from the
// system's listing of parport(n − 1) and keeps it only when TestParallelPort
// on that claimed port reads 0xAA back; an unlisted port gets 0. No address
// outside a listed port is ever touched: all port I/O goes through the
// platform's port layer, which drops every access outside the claimed port.
//
// The driver only receives a port backend: the launcher chooses between the
// system's ports and the simulated instrument before it makes the driver
// (app/launchbackend.h); without a choice the system's backend is used.
#pragma once

#include "platform/portaccess.h"

#include <array>
#include <cstdint>
#include <string>

namespace kardeno {

// LPT1..LPT3 at indices 0..2.
std::array<int32_t, 3>& PortBaseAddresses();
inline constexpr std::array<int32_t, 3> kDefaultPortBases = {888, 632, 956};

void DetectParallelPorts();
// The base the system lists for "LPTn" (n − 1 = the parport number), or 0.
int64_t GetPortBaseAddress(const std::string& portName);
// Claims the port named portName when it is listed at base, writes 0xAA to
// the data port and 0 to the control port, waits 100 ms and reads the data
// port back. The claim is given up afterwards unless the port was already
// claimed; a claim on another port is restored.
bool TestParallelPort(uint16_t base, const std::string& portName);
// A backend can be used: the simulator is active, a /dev/parport* device
// opens, or ioperm is permitted.
bool GiveIoAvailable();

inline void PortOut(uint16_t port, uint8_t value) {
    PortAccess().Out(port, value);
}
inline uint8_t PortIn(uint16_t port) {
    return PortAccess().In(port);
}

// "LPTn" (either case) -> n − 1, else -1.
int LptPortNumber(const std::string& portName);
// Opens and claims "LPTn" exclusively (/dev/parport(n − 1)); false when it is
// not listed or another holder has it.
bool OpenLptDevice(const std::string& portName);
void CloseLptDevice();

// Installs the system's backend unless a backend has been installed already
// (the launcher's choice, tests), then answers GiveIoAvailable(). The driver
// stores the answer as bPortAccess.
bool PreparePortAccess();

} // namespace kardeno
