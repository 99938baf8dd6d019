// Parallel-port discovery, port rights and the choice between the real
// ports and the simulated instrument.
//
// The port base table holds the I/O bases of LPT1..LPT3 (start values 888,
// 632, 956; 0 = no such port). DetectParallelPorts takes LPTn's base from the
// system's listing of parport(n − 1) and keeps it only when TestParallelPort
// on that claimed port reads 0xAA back; an unlisted port gets 0. No address
// outside a listed port is ever touched: all port I/O goes through the
// platform's port layer, which drops every access outside the claimed port.
//
// Simulator selection: key Simulator of section [Hardware] in the program ini
// file, Auto (default), On or Off, read when the driver is constructed
// (PreparePortAccess). Auto simulates when the system lists no parallel port
// that this process can reach (its device opens, or direct port instructions
// are permitted for it) and the USB presence hook reports no configured
// device. With the simulator the port list holds LPT1 at 888 and nothing
// else.
#pragma once

#include "platform/portaccess.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kardeno {

namespace sim {
class TSimInstrument;
}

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

enum class TSimulatorMode { Auto, On, Off };
// "On" or "Off" in either case; any other word counts as Auto.
TSimulatorMode SimulatorModeOf(const std::string& word);
// [Hardware] Simulator of iniFileName; an unknown word counts as Auto.
TSimulatorMode ReadSimulatorMode(const std::string& iniFileName);

// What the simulator choice needs to know of the machine.
struct TPortSurvey {
    bool RawPortAccess = false; // direct port instructions permitted (root)
    int PortsListed = 0;        // parallel ports the system lists with a base
    bool PortOpens = false;     // the device of such a port opens
    bool UsbPresent = false;    // a configured USB instrument or adapter
};
// The ports the port discovery lists under root, the process's rights and
// the USB presence hook.
TPortSurvey SurveyPorts(const std::string& root = "/");
// The survey PreparePortAccess uses: SurveyPorts() unless one is installed
// (tests).
std::function<TPortSurvey()>& PortSurveyHook();
// True: the simulated instrument; false: the system's port backend.
bool ChooseSimulator(TSimulatorMode mode, const TPortSurvey& survey);
// [Hardware] SimulatorLoopback of iniFileName is On (default Off): a cable
// from the simulated generator's output to channel 1.
bool ReadSimulatorLoopback(const std::string& iniFileName);
// Whether a configured USB instrument or adapter is present; the USB layer
// installs its answer (none: false).
std::function<bool()>& UsbDevicePresentHook();
// Chooses the backend from the program ini file unless a backend has been
// installed already (tests, an earlier choice), then answers
// GiveIoAvailable(). The driver stores the answer as bPortAccess.
bool PreparePortAccess();
// Installs the simulator backend over model (a default instrument when null).
void InstallSimulator(std::shared_ptr<sim::TSimInstrument> model = nullptr);
// The simulated instrument when the simulator backend is installed, else null.
std::shared_ptr<sim::TSimInstrument> SimulatedInstrument();

} // namespace kardeno
