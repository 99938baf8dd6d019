// Port discovery, the LPT claims and the simulator choice.
#include "driver/checkpp.h"
#include "platform/portaccess.h"
#include "platform/timer.h"
#include "sim/instrument.h"

#include "../platform/temp_dir.h"

#include <filesystem>

using namespace kardeno;

namespace {

using E = TRecordingPortBackend::TEntry;

class Discovery : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        Clock.Install();
        PortBaseAddresses() = kDefaultPortBases;
    }
    void TearDown() override {
        PortAccess().SetBackend(nullptr);
        SetProgramDirForTesting("");
        TempDirTest::TearDown();
    }
    void ListPort(int n, const std::string& base) {
        std::string d = dir + "proc/sys/dev/parport/parport" + std::to_string(n);
        std::filesystem::create_directories(d);
        Put(d + "/base-addr", base + "\t0\n");
    }
    TRecordingPortBackend& Install(uint8_t (*answer)(TPortRegister) = nullptr) {
        auto backend = std::make_unique<TRecordingPortBackend>(dir);
        if (answer) backend->Answer = answer;
        auto& ref = *backend;
        PortAccess().SetBackend(std::move(backend));
        return ref;
    }
    TManualTimeSource Clock;
};

TEST_F(Discovery, ListedPortThatReadsBackIsKept) {
    ListPort(0, "888"); // 0x378
    auto& rec = Install();
    // The recorder reads the data port back as written: 0xAA.
    uint64_t before = Clock.TickMs();
    DetectParallelPorts();
    EXPECT_EQ(PortBaseAddresses(), (std::array<int32_t, 3>{888, 0, 0}));
    EXPECT_EQ(
        rec.Log,
        (std::vector<E>{
            {'C', 888, 0}, {'W', 888, 0xAA}, {'W', 890, 0}, {'R', 888, 0xAA}, {'X', 888, 0}}));
    EXPECT_EQ(Clock.TickMs() - before, 100u);
    EXPECT_EQ(PortAccess().ClaimedNumber(), -1);
}

TEST_F(Discovery, NothingListedTouchesNothing) {
    auto& rec = Install();
    DetectParallelPorts();
    EXPECT_EQ(PortBaseAddresses(), (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_TRUE(rec.Log.empty());
}

TEST_F(Discovery, SilentOrRefusedPortsAreDropped) {
    ListPort(0, "888");
    ListPort(1, "632");
    ListPort(2, "956");
    auto& rec = Install([](TPortRegister) -> uint8_t { return 0xFF; });
    rec.Refused = {2};
    DetectParallelPorts();
    EXPECT_EQ(PortBaseAddresses(), (std::array<int32_t, 3>{0, 0, 0}));
    for (const E& e : rec.Accesses())
        EXPECT_TRUE(e.Address >= 632 && e.Address <= 890);
    // A base that is not the listed one is not tested at all.
    rec.Log.clear();
    EXPECT_FALSE(TestParallelPort(956, "LPT1"));
    EXPECT_TRUE(rec.Log.empty());
}

TEST_F(Discovery, TestKeepsTheInstrumentsClaim) {
    ListPort(0, "888");
    ListPort(1, "632");
    Install();
    ASSERT_TRUE(OpenLptDevice("lpt2"));
    EXPECT_TRUE(TestParallelPort(888, "LPT1"));
    EXPECT_EQ(PortAccess().ClaimedNumber(), 1); // LPT2 claimed again
    EXPECT_TRUE(TestParallelPort(632, "LPT2"));
    EXPECT_EQ(PortAccess().ClaimedNumber(), 1);
    CloseLptDevice();
    EXPECT_EQ(PortAccess().ClaimedNumber(), -1);
    EXPECT_FALSE(OpenLptDevice("LPT3"));
    EXPECT_FALSE(OpenLptDevice("COM1"));
    EXPECT_EQ(GetPortBaseAddress("LPT2"), 632);
    EXPECT_EQ(GetPortBaseAddress("LPT3"), 0);
}

TEST_F(Discovery, SimulatorWord) {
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
        Put(Path("a.ini"), c.text);
        EXPECT_EQ(ReadSimulatorMode(Path("a.ini")), c.mode) << c.text;
    }
    EXPECT_EQ(ReadSimulatorMode(Path("missing.ini")), TSimulatorMode::Auto);
}

TEST_F(Discovery, ChoiceFromTheProgramIni) {
    SetProgramDirForTesting(dir);
    Put(Path("Velmor.ini"), "[Hardware]\nSimulator=On\n");
    PortAccess().SetBackend(nullptr);
    EXPECT_TRUE(PreparePortAccess());
    auto model = SimulatedInstrument();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->Params().Compact);
    EXPECT_EQ(model->Params().ModelCode, 66);
    EXPECT_EQ(model->Params().GeneratorByte, 0);
    EXPECT_EQ(PortAccess().Ports(), (std::vector<TParallelPortInfo>{{0, "simulated LPT1", 888}}));
    DetectParallelPorts();
    EXPECT_EQ(PortBaseAddresses(), (std::array<int32_t, 3>{888, 0, 0}));

    // An installed backend stays whatever the ini says.
    Put(Path("Velmor.ini"), "[Hardware]\nSimulator=Off\n");
    EXPECT_TRUE(PreparePortAccess());
    EXPECT_NE(SimulatedInstrument(), nullptr);
    // Off: the system's ports, never the simulator.
    PortAccess().SetBackend(nullptr);
    PreparePortAccess();
    EXPECT_EQ(SimulatedInstrument(), nullptr);
    // Auto with a USB instrument present: no simulator either.
    Put(Path("Velmor.ini"), "[Hardware]\nSimulator=Auto\n");
    UsbDevicePresentHook() = [] { return true; };
    PortAccess().SetBackend(nullptr);
    PreparePortAccess();
    EXPECT_EQ(SimulatedInstrument(), nullptr);
    UsbDevicePresentHook() = nullptr;
}

} // namespace
