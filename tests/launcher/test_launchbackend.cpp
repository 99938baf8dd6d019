// The start-up choice between the system's backends and the simulated
// instrument, made before the driver exists; the driver then works on what
// was installed.
#include "app/launchbackend.h"
#include "driver/adkx520.h"
#include "driver/checkpp.h"
#include "platform/portaccess.h"
#include "platform/support_core.h"
#include "platform/usbdevice.h"
#include "sim/instrument.h"
#include "sim/usbadapter.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace kardeno;

namespace {

class Backends : public test::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        SetProgramDirForTesting(TempDir);
        Reset();
    }
    void TearDown() override {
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
    void WriteIni(const std::string& text) {
        std::ofstream(TempDir + "/Velmor.ini", std::ios::binary) << text;
    }
};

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

TEST(SimulatorRule, OnAlwaysOffNeverAutoOnlyWithoutAnyInstrumentPath) {
    struct Case {
        TSimulatorMode mode;
        bool portOpens, ioperm, usb;
        bool simulate;
    } cases[] = {
        {TSimulatorMode::On, true, true, true, true},
        {TSimulatorMode::Off, false, false, false, false},
        {TSimulatorMode::Auto, false, false, false, true},
        {TSimulatorMode::Auto, true, false, false, false},
        {TSimulatorMode::Auto, false, true, false, false},
        {TSimulatorMode::Auto, false, false, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseSimulator(c.mode, c.portOpens, c.ioperm, c.usb), c.simulate)
            << static_cast<int>(c.mode) << c.portOpens << c.ioperm << c.usb;
}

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
    EXPECT_EQ(PortBaseAddresses(), (std::array<int32_t, 3>{888, 0, 0}));

    // An installed backend stays whatever the ini says.
    WriteIni("[Hardware]\nSimulator=Off\n");
    PrepareInstrumentBackends();
    EXPECT_NE(SimulatedInstrument(), nullptr);
    // Off: the system's ports, never the simulator.
    PortAccess().SetBackend(nullptr);
    PrepareInstrumentBackends();
    EXPECT_TRUE(PortAccess().Installed());
    EXPECT_EQ(SimulatedInstrument(), nullptr);
    // Auto with a configured USB adapter present: no simulator either.
    WriteIni("[Hardware]\nSimulator=Auto\n");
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
        Reset();
        PrepareInstrumentBackends();
        const bool usb = std::string(connection) == "USB";
        EXPECT_EQ(UsbAccess().Backend().Simulated(), usb);
        EXPECT_EQ(PortAccess().Ports().empty(), usb);
        {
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
