/*
 * Decides at start-up whether the driver talks to real hardware or to a simulated instrument, and
 * installs the matching backends. PrepareInstrumentBackends runs the whole path: it reads the mode
 * from the ini file, surveys the machine only for Auto, lets ChooseSimulator decide and then sets
 * the port backend. With a USB simulation the same model also serves the USB side.
 */
#include "launcher/launchbackend.h"

#include "core/appset.h"
#include "driver/checkpp.h"
#include "driver/routines.h"
#include "platform/inifiles.h"
#include "platform/portaccess.h"
#include "platform/sysutils.h"
#include "platform/usbdevice.h"
#include "sim/parallel.h"
#include "sim/usbadapter.h"

namespace kardeno {

TSimulatorMode SimulatorModeOf(const std::string& word) {
    if (SameText(word, "On")) return TSimulatorMode::On;
    if (SameText(word, "Off")) return TSimulatorMode::Off;
    return TSimulatorMode::Auto;
}

TSimulatorMode ReadSimulatorMode(const std::string& iniFileName) {
    try {
        return SimulatorModeOf(
            OpenProgramIni(iniFileName)->ReadString("Hardware", "Simulator", "Auto"));
    } catch (const Exception&) {
        return TSimulatorMode::Auto; // an unreadable file changes nothing
    }
}

bool ReadSimulatorLoopback(const std::string& iniFileName) {
    try {
        // Any word but "Off" leaves the loopback on, as does a file that cannot be read.
        return !SameText(
            OpenProgramIni(iniFileName)->ReadString("Hardware", "SimulatorLoopback", "On"), "Off");
    } catch (const Exception&) {
        return true;
    }
}

TPortSurvey SurveyPorts(const std::string& root) {
    TPortSurvey survey;
    survey.RawPortAccess = IopermPermitted();
    for (const TParallelPortInfo& port : ListParallelPorts(root)) {
        if (port.Base == 0) continue; // cannot be claimed
        ++survey.PortsListed;
        // Once one device has opened, the others are only counted, not tried.
        if (!survey.PortOpens) survey.PortOpens = PortDeviceOpens(port);
    }
    survey.UsbPresent = UsbDevicePresent();
    return survey;
}

std::function<TPortSurvey()>& PortSurveyHook() {
    // Empty until a caller assigns to the returned reference.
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
    // Raw access alone is not enough without a listed port. One listed port that does not open,
    // with no raw access and no USB device, leads to the simulator.
    const bool portReachable = s.PortsListed > 0 && (s.PortOpens || s.RawPortAccess);
    return !portReachable && !s.UsbPresent;
}

void InstallSimulator(std::shared_ptr<sim::TSimInstrument> model) {
    PortAccess().SetBackend(std::make_unique<sim::TSimPortBackend>(std::move(model)));
}

std::shared_ptr<sim::TSimInstrument> SimulatedInstrument() {
    // The cast gives null under a different kind of backend, which makes this a test for the
    // simulator too.
    auto* backend = dynamic_cast<sim::TSimPortBackend*>(&PortAccess().Backend());
    return backend ? backend->SharedModel() : nullptr;
}

void PrepareInstrumentBackends() {
    // Makes a second call harmless: the first choice stands and the ini file is not read again.
    if (PortAccess().Installed()) return;
    // Comes first because SimulatorConnection is taken from these settings further down.
    LoadUsbSettingsFromIni();
    const std::string ini = ProgramIniFileName();
    const TSimulatorMode mode = ReadSimulatorMode(ini);
    // The system is asked only where the word leaves the choice open.
    TPortSurvey survey;
    if (mode == TSimulatorMode::Auto) {
        const auto& hook = PortSurveyHook();
        survey = hook ? hook() : SurveyPorts();
    }
    const bool simulate = ChooseSimulator(mode, survey);
    if (!simulate) {
        PortAccess().SetBackend(CreateSystemPortBackend());
        return;
    }
    sim::TSimParams params;
    params.Loopback = ReadSimulatorLoopback(ini);
    auto model = std::make_shared<sim::TSimInstrument>(params);
    if (UsbAccess().Settings().SimulatorConnection == TSimulatorConnection::Usb) {
        // The programmed instrument is on the bus from the start; no port.
        if (!UsbAccess().Backend().Simulated())
            UsbAccess().SetBackend(std::make_unique<sim::TSimUsbBackend>(model, true));
        PortAccess().SetBackend(std::make_unique<sim::TSimNoPortBackend>());
        PortBaseAddresses() = {0, 0, 0};
        return;
    }
    InstallSimulator(model);
}

} // namespace kardeno
