// The start-up choice between the system's backends and the simulated
// instrument, made before the driver exists; the driver then works on what
// was installed.
#include "driver/adkx520.h"
#include "driver/checkpp.h"
#include "launcher/launchbackend.h"
#include "platform/portaccess.h"
#include "platform/support_core.h"
#include "platform/usbdevice.h"
#include "sim/instrument.h"
#include "sim/usbadapter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace kardeno;

namespace {

// Tests the choice between real and simulated instrument at three levels: the word in the ini
// file, the rule that joins that word with a survey of the ports, and PrepareInstrumentBackends,
// which reads both and installs the result. The port and USB access, the base addresses, the
// survey hook and the program directory outlive a single test, so the fixture sets them up before
// each one and puts them back afterwards. A backend already installed is kept, which is why tests
// clear the backends before they ask for a new choice. The last test makes the driver only after
// that choice.
class Backends : public test::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        SetProgramDirForTesting(TempDir);
        Reset();
    }
    void TearDown() override {
        PortSurveyHook() = nullptr;
        Reset();
        PortBaseAddresses() = kDefaultPortBases;
        SetProgramDirForTesting("");
        CoreFixture::TearDown();
    }
    void Reset() {
        PortAccess().SetBackend(nullptr);
        UsbAccess().SetBackend(nullptr);
        UsbAccess().ForgetSettings();
        PortBaseAddresses() = kDefaultPortBases;
    }
    // Replaces the whole file, and the temporary stream closes at the end of the statement, so the
    // text is on disk before the next read.
    void WriteIni(const std::string& text) {
        std::ofstream(TempDir + "/Velmor.ini", std::ios::binary) << text;
    }
};

// The word is matched without regard to case; an unknown word, the key in another section and a
// missing file all give Auto.
TEST_F(Backends, SimulatorWord) {
    struct Case {
        const char* text;
        TSimulatorMode mode;
    } cases[] = {
        {"[Hardware]\nSimulator=On\n", TSimulatorMode::On},
        {"[Hardware]\nSimulator=off\n", TSimulatorMode::Off},
        {"[Hardware]\nSimulator=AUTO\n", TSimulatorMode::Auto},
        {"[Hardware]\nSimulator=perhaps\n", TSimulatorMode::Auto},
        {"[Other]\nSimulator=On\n", TSimulatorMode::Auto},
    };
    for (const Case& c : cases) {
        WriteIni(c.text);
        EXPECT_EQ(ReadSimulatorMode(ProgramIniFileName()), c.mode) << c.text;
    }
    EXPECT_EQ(ReadSimulatorMode(TempDir + "/missing.ini"), TSimulatorMode::Auto);
}

// On and Off override whatever the survey found. Under Auto, one listed port that does not open is
// enough for root (not simulated) but not for another user (simulated).
TEST(SimulatorRule, AutoSimulatesWhenNoListedPortIsReachableAndNoUsbInstrumentIsThere) {
    struct Case {
        const char* word;
        bool root;
        int listed;
        bool opens, usb;
        bool simulated;
    } cases[] = {
        {"Auto", false, 0, false, false, true},
        {"Auto", true, 0, false, false, true},  // a root start without ports
        {"Auto", true, 1, false, false, false}, // direct instructions on the listed port
        {"Auto", false, 1, false, false, true}, // listed, but this user may not open it
        {"Auto", false, 2, true, false, false},
        {"Auto", false, 0, false, true, false},
        {"Auto", true, 1, true, true, false},
        {"perhaps", true, 0, false, false, true}, // an unknown word counts as Auto
        {"on", false, 1, true, true, true},
        {"On", true, 0, false, false, true},
        {"OFF", false, 0, false, false, false},
        {"Off", true, 0, false, false, false},
    };
    for (const Case& c : cases) {
        // The values are positional: root, ports listed, port opens, USB present.
        const TPortSurvey survey{c.root, c.listed, c.opens, c.usb};
        EXPECT_EQ(ChooseSimulator(SimulatorModeOf(c.word), survey), c.simulated)
            << c.word << " root " << c.root << " listed " << c.listed << " opens " << c.opens
            << " usb " << c.usb;
    }
}

// SurveyPorts takes the root to search, so a small tree under TempDir takes the place of the
// system's own proc and dev.
TEST_F(Backends, SurveyCountsListedPortsWithABaseAndTheirDevices) {
    const std::string root = TempDir + "/";
    // Writes the base and a second number separated by a tab, for example "888", tab, "0".
    auto listPort = [&](int n, const std::string& base) {
        const std::string d = root + "proc/sys/dev/parport/parport" + std::to_string(n);
        std::filesystem::create_directories(d);
        std::ofstream(d + "/base-addr") << base << "\t0\n";
    };
    // Nothing listed: a device node alone does not count.
    std::filesystem::create_directories(root + "dev");
    // Opening the stream is what creates the file; an ordinary empty file is enough, since the
    // survey only tries to open it.
    std::ofstream(root + "dev/parport3").flush();
    TPortSurvey s = SurveyPorts(root);
    EXPECT_EQ(s.PortsListed, 0);
    EXPECT_FALSE(s.PortOpens);
    EXPECT_FALSE(s.UsbPresent);
    // Listed with a base: counted; its device opens once it exists.
    listPort(0, "888");
    listPort(1, "0"); // no base: cannot be claimed
    s = SurveyPorts(root);
    // Two ports are listed by now, but parport1 has base 0, which leaves one.
    EXPECT_EQ(s.PortsListed, 1);
    // The device file parport3 exists, yet its port is not listed, so it does not make PortOpens
    // true.
    EXPECT_FALSE(s.PortOpens);
    std::ofstream(root + "dev/parport0").flush();
    EXPECT_TRUE(SurveyPorts(root).PortOpens);
    // A configured USB adapter on the bus counts as an instrument path.
    UsbAccess().SetBackend(std::make_unique<sim::TSimUsbBackend>(nullptr, false));
    EXPECT_TRUE(SurveyPorts(root).UsbPresent);
}

TEST_F(Backends, AutoFollowsTheSurvey) {
    WriteIni("[Hardware]\nSimulator=Auto\n");
    // The hook takes the place of the real survey, so the ports of the machine running the test
    // have no influence. The two surveys here differ only in the number of listed ports, 0 and
    // then 1.
    PortSurveyHook() = [] { return TPortSurvey{true, 0, false, false}; };
    PrepareInstrumentBackends();
    EXPECT_NE(SimulatedInstrument(), nullptr) << "root, no port listed: simulated";
    // Without this the simulator from the first choice would stay installed and the second survey
    // would decide nothing.
    Reset();
    PortSurveyHook() = [] { return TPortSurvey{true, 1, false, false}; };
    PrepareInstrumentBackends();
    EXPECT_EQ(SimulatedInstrument(), nullptr) << "root with a listed port: the system's";
    PortSurveyHook() = nullptr;
}

// The steps build on each other: each starts from the backends the step before has left, so their
// order matters.
TEST_F(Backends, ChoiceFromTheProgramIni) {
    WriteIni("[Hardware]\nSimulator=On\n");
    PrepareInstrumentBackends();
    auto model = SimulatedInstrument();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->Params().Compact);
    EXPECT_EQ(model->Params().ModelCode, 66);
    EXPECT_EQ(model->Params().GeneratorByte, 0);
    EXPECT_EQ(PortAccess().Ports(), (std::vector<TParallelPortInfo>{{0, "simulated LPT1", 888}}));
    EXPECT_TRUE(PreparePortAccess()) << "the driver takes what was installed";
    DetectParallelPorts();
    // Detection replaces the default bases with those of the installed backend; slots without a
    // port become 0.
    EXPECT_EQ(PortBaseAddresses(), (std::array<int32_t, 3>{888, 0, 0}));

    // An installed backend stays whatever the ini says.
    WriteIni("[Hardware]\nSimulator=Off\n");
    PrepareInstrumentBackends();
    EXPECT_NE(SimulatedInstrument(), nullptr);
    // Off: the system's ports, never the simulator.
    PortAccess().SetBackend(nullptr);
    // Clearing the port backend alone is enough for the ini to be read anew.
    PrepareInstrumentBackends();
    EXPECT_TRUE(PortAccess().Installed());
    EXPECT_EQ(SimulatedInstrument(), nullptr);
    // Auto with a configured USB adapter present: no simulator either.
    WriteIni("[Hardware]\nSimulator=Auto\n");
    // No survey hook is set here: the adapter by itself rules the simulator out under Auto,
    // whatever ports the machine has.
    UsbAccess().SetBackend(std::make_unique<sim::TSimUsbBackend>(nullptr, false));
    PortAccess().SetBackend(nullptr);
    PrepareInstrumentBackends();
    EXPECT_EQ(SimulatedInstrument(), nullptr);
}

// The simulator on either connection, found by the driver made afterwards.
TEST_F(Backends, SimulatorConnectionChoosesThePath) {
    for (const char* connection : {"LPT", "USB"}) {
        SCOPED_TRACE(connection);
        WriteIni(std::string("[Hardware]\nSimulator=On\nSimulatorConnection=") + connection +
                 "\nSimulatorLoopback=On\n");
        // Each round needs empty backends, or the LPT simulator of the first round would still be
        // there in the USB round.
        Reset();
        PrepareInstrumentBackends();
        const bool usb = std::string(connection) == "USB";
        // Only one path carries the simulator: with USB the port list is empty, with LPT the USB
        // backend is not a simulated one.
        EXPECT_EQ(UsbAccess().Backend().Simulated(), usb);
        EXPECT_EQ(PortAccess().Ports().empty(), usb);
        {
            // The inner block destroys the driver before the next round's Reset takes away the
            // backends it works on.
            TKX520 driver(nullptr);
            EXPECT_EQ(driver.UsbIo->IsOpen(), usb);
            EXPECT_EQ(driver.bPortAccess, !usb);
            if (usb) {
                EXPECT_EQ(PortBaseAddresses(), (std::array<int32_t, 3>{0, 0, 0}));
            } else {
                EXPECT_TRUE(SimulatedInstrument()->Params().Loopback);
            }
            ASSERT_TRUE(driver.SearchInstrument());
            EXPECT_EQ(driver.sInstrumentName, "KX520 AWG");
            EXPECT_EQ(driver.sInterface, usb ? "USB" : "LPT1");
            EXPECT_EQ(driver.byConnection, usb ? kConnectionUsb : kConnectionParallel);
        }
    }
}

} // namespace
