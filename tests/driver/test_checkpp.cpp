// Port discovery, the LPT claims and the port backend the driver receives.
#include "driver/checkpp.h"
#include "platform/portaccess.h"
#include "platform/timer.h"

#include "../platform/temp_dir.h"

#include <filesystem>

using namespace kardeno;

namespace {

using E = TRecordingPortBackend::TEntry;

// Ports are described to the code under test as files below the temporary directory: ListPort
// writes the base-addr file of one port, and Install gives the recording backend that same
// directory. The manual clock makes waits show up as exact tick counts.
class Discovery : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        Clock.Install();
        // The address table outlives a single test and detection overwrites it, so it goes back to
        // the defaults here.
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
    // Ownership of the recorder passes to PortAccess, so the returned reference must not be used
    // after the backend is replaced again.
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
    // 0x378 is 888. In the log, register 890 is base + 2, and the claim (C) and the release (X)
    // enclose the accesses. Slots without a listed port become 0.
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
    // Reads give 0xFF instead of the 0xAA written, so ports 0 and 1 fail the comparison. Port 2
    // refuses its claim, hence no access at 956.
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
    // The device name is accepted in lower case. Claim numbers count from 0, so LPT2 is 1, and -1
    // means that nothing is claimed.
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

TEST_F(Discovery, PreparedAccessKeepsAnInstalledBackendElseTakesTheSystems) {
    TRecordingPortBackend& installed = Install();
    installed.UsableAnswer = false;
    // A backend that reports itself unusable makes the call return false, but it is not replaced.
    EXPECT_FALSE(PreparePortAccess());
    EXPECT_EQ(&PortAccess().Backend(), &installed);
    PortAccess().SetBackend(nullptr);
    PreparePortAccess();
    EXPECT_TRUE(PortAccess().Installed());
    EXPECT_FALSE(PortAccess().Backend().Simulated());
}

} // namespace
