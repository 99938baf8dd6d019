// The instrument's backends, chosen once at start-up before the driver is
// made: the system's parallel ports and USB devices, or the simulated
// instrument. The driver only receives what is installed here.
//
// Key Simulator of section [Hardware] in the program ini file: Auto
// (default), On or Off. Auto simulates when the system lists no parallel
// port that this process can reach (its device opens, or direct port
// instructions are permitted for it) and no configured USB instrument or
// adapter is present. With the simulator on LPT1 the port list holds LPT1
// at 888 and nothing else; with SimulatorConnection=USB the programmed
// simulated instrument is on the USB bus from the start and no port is
// listed. The simulated generator's output is cabled to channel 1 unless
// SimulatorLoopback=Off.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kardeno {

namespace sim {
class TSimInstrument;
}

enum class TSimulatorMode { Auto, On, Off };
// "On" or "Off" in either case; any other word counts as Auto.
TSimulatorMode SimulatorModeOf(const std::string& word);
// [Hardware] Simulator of iniFileName; an unknown word counts as Auto.
TSimulatorMode ReadSimulatorMode(const std::string& iniFileName);
// [Hardware] SimulatorLoopback of iniFileName is not Off (default On).
bool ReadSimulatorLoopback(const std::string& iniFileName);

// What the simulator choice needs to know of the machine.
struct TPortSurvey {
    bool RawPortAccess = false; // direct port instructions permitted (root)
    int PortsListed = 0;        // parallel ports the system lists with a base
    bool PortOpens = false;     // the device of such a port opens
    bool UsbPresent = false;    // a configured USB instrument or adapter
};
// The ports the system lists under root and the process's rights; USB
// presence from the USB layer's device lists.
TPortSurvey SurveyPorts(const std::string& root = "/");
// The survey PrepareInstrumentBackends uses: SurveyPorts() unless one is
// installed (tests).
std::function<TPortSurvey()>& PortSurveyHook();

// The rule: On simulates, Off never does, Auto only when no listed port is
// reachable and no USB device is present.
bool ChooseSimulator(TSimulatorMode mode, const TPortSurvey& survey);

// Chooses from the program ini file and the system and installs the
// backends, unless a port backend has been installed already (tests, an
// earlier choice). The launcher calls it before it makes the driver.
void PrepareInstrumentBackends();
// Installs the simulator's port backend over model (a default instrument
// when null).
void InstallSimulator(std::shared_ptr<sim::TSimInstrument> model = nullptr);
// The simulated instrument when the simulator's port backend is installed,
// else null.
std::shared_ptr<sim::TSimInstrument> SimulatedInstrument();

} // namespace kardeno
