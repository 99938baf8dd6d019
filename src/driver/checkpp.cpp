#include "driver/checkpp.h"

#include "app/global.h"
#include "platform/inifiles.h"
#include "platform/sysutils.h"
#include "sim/parallel.h"

#include <cctype>

namespace kardeno {

std::array<int32_t, 3>& PortBaseAddresses() {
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

// ------------------------------------------------------------ simulator choice

TSimulatorMode SimulatorModeOf(const std::string& word) {
    if (SameText(word, "On")) return TSimulatorMode::On;
    if (SameText(word, "Off")) return TSimulatorMode::Off;
    return TSimulatorMode::Auto;
}

TSimulatorMode ReadSimulatorMode(const std::string& iniFileName) {
    try {
        TIniFile ini(iniFileName);
        return SimulatorModeOf(ini.ReadString("Hardware", "Simulator", "Auto"));
    } catch (const Exception&) {
        return TSimulatorMode::Auto; // an unreadable file changes nothing
    }
}

bool ReadSimulatorLoopback(const std::string& iniFileName) {
    try {
        TIniFile ini(iniFileName);
        return SameText(ini.ReadString("Hardware", "SimulatorLoopback", "Off"), "On");
    } catch (const Exception&) {
        return false;
    }
}

std::function<bool()>& UsbDevicePresentHook() {
    static std::function<bool()> hook;
    return hook;
}

void InstallSimulator(std::shared_ptr<sim::TSimInstrument> model) {
    PortAccess().SetBackend(std::make_unique<sim::TSimPortBackend>(std::move(model)));
}

std::shared_ptr<sim::TSimInstrument> SimulatedInstrument() {
    auto* backend = dynamic_cast<sim::TSimPortBackend*>(&PortAccess().Backend());
    return backend ? backend->SharedModel() : nullptr;
}

TPortSurvey SurveyPorts(const std::string& root) {
    TPortSurvey survey;
    survey.RawPortAccess = IopermPermitted();
    for (const TParallelPortInfo& port : ListParallelPorts(root)) {
        if (port.Base == 0) continue; // cannot be claimed
        ++survey.PortsListed;
        if (!survey.PortOpens) survey.PortOpens = PortDeviceOpens(port);
    }
    const auto& usb = UsbDevicePresentHook();
    survey.UsbPresent = usb && usb();
    return survey;
}

std::function<TPortSurvey()>& PortSurveyHook() {
    static std::function<TPortSurvey()> hook;
    return hook;
}

bool ChooseSimulator(TSimulatorMode mode, const TPortSurvey& s) {
    switch (mode) {
    case TSimulatorMode::On:
        return true;
    case TSimulatorMode::Off:
        return false;
    case TSimulatorMode::Auto:
        break;
    }
    const bool portReachable = s.PortsListed > 0 && (s.PortOpens || s.RawPortAccess);
    return !portReachable && !s.UsbPresent;
}

bool PreparePortAccess() {
    TPortAccess& access = PortAccess();
    if (!access.Installed()) {
        const TSimulatorMode mode = ReadSimulatorMode(ProgramIniFileName());
        TPortSurvey survey;
        if (mode == TSimulatorMode::Auto) {
            const auto& hook = PortSurveyHook();
            survey = hook ? hook() : SurveyPorts();
        }
        const bool simulate = ChooseSimulator(mode, survey);
        if (simulate) {
            sim::TSimParams params;
            params.Loopback = ReadSimulatorLoopback(ProgramIniFileName());
            InstallSimulator(std::make_shared<sim::TSimInstrument>(params));
        } else {
            access.SetBackend(CreateSystemPortBackend());
        }
    }
    return GiveIoAvailable();
}

} // namespace kardeno
