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

namespace {

TEST(SimulatorChoice, AutoSimulatesWhenNoListedPortIsReachableAndNoUsbInstrumentIsThere) {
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
        const TPortSurvey survey{c.root, c.listed, c.opens, c.usb};
        EXPECT_EQ(ChooseSimulator(SimulatorModeOf(c.word), survey), c.simulated)
            << c.word << " root " << c.root << " listed " << c.listed << " opens " << c.opens
            << " usb " << c.usb;
    }
}

} // namespace

namespace {

TEST_F(Discovery, SurveyReadsThePortsThePortDiscoveryLists) {
    // Nothing listed: a device node alone does not count.
    std::filesystem::create_directories(dir + "dev");
    Put(dir + "dev/parport3", "");
    TPortSurvey s = SurveyPorts(dir);
    EXPECT_EQ(s.PortsListed, 0);
    EXPECT_FALSE(s.PortOpens);
    // Listed with a base: counted; its device opens once it exists.
    ListPort(0, "888");
    ListPort(1, "0"); // no base: cannot be claimed
    s = SurveyPorts(dir);
    EXPECT_EQ(s.PortsListed, 1);
    EXPECT_FALSE(s.PortOpens);
    Put(dir + "dev/parport0", "");
    EXPECT_TRUE(SurveyPorts(dir).PortOpens);
    // The USB presence hook answers for USB.
    EXPECT_FALSE(s.UsbPresent);
    UsbDevicePresentHook() = [] { return true; };
    EXPECT_TRUE(SurveyPorts(dir).UsbPresent);
    UsbDevicePresentHook() = nullptr;
}

TEST_F(Discovery, AutoFollowsTheSurvey) {
    SetProgramDirForTesting(dir);
    Put(Path("Velmor.ini"), "[Hardware]\nSimulator=Auto\n");
    PortSurveyHook() = [] { return TPortSurvey{true, 0, false, false}; };
    PortAccess().SetBackend(nullptr);
    EXPECT_TRUE(PreparePortAccess());
    EXPECT_NE(SimulatedInstrument(), nullptr) << "root, no port listed: simulated";
    PortSurveyHook() = [] { return TPortSurvey{true, 1, false, false}; };
    PortAccess().SetBackend(nullptr);
    PreparePortAccess();
    EXPECT_EQ(SimulatedInstrument(), nullptr) << "root with a listed port: the system's";
    PortSurveyHook() = nullptr;
}

} // namespace
