/*
 * Checks how parallel ports are found and how access to their registers is confined to the port
 * that was claimed. The listing tests build a small proc and dev tree in a temporary directory and
 * pass it as the root, so no real port is touched. The layer tests put a recording backend under
 * TPortAccess and compare what reaches it with what was asked for. A port has to be claimed before
 * an access gets through, and a new claim, a release or a new backend ends the old claim.
 */
#include "platform/portaccess.h"

#include "temp_dir.h"

#include <filesystem>
#include <vector>

using namespace kardeno;

namespace {

class PortListing : public TempDirTest {
protected:
    // An empty baseAddr leaves the port's directory without its base-addr file, so the port is
    // known but its base is not.
    void Sys(int n, const std::string& baseAddr) {
        std::string d = dir + "proc/sys/dev/parport/parport" + std::to_string(n);
        std::filesystem::create_directories(d);
        if (!baseAddr.empty()) Put(d + "/base-addr", baseAddr);
    }
    void IoPorts(const std::string& text) {
        std::filesystem::create_directories(dir + "proc");
        Put(dir + "proc/ioports", text);
    }
};

TEST_F(PortListing, BaseFromSysctlElseFromIoports) {
    Sys(0, "888\t1912\n");
    Sys(1, "");          // no base-addr: ioports decides
    Sys(2, "garbage\n"); // unreadable number: ioports has nothing either
    // This directory sits beside the ports but has no number, and must not be listed.
    std::filesystem::create_directories(dir + "proc/sys/dev/parport/default");
    // The addresses here are hexadecimal, those of base-addr decimal: 0278 is 632 and 03bc is 956.
    // Port 3 appears nowhere else and is still listed.
    IoPorts("0000-0cf7 : PCI Bus 0000:00\n"
            "  0278-027a : parport1\n"
            "  03bc-03be : parport3\n"
            "  0378-037a : parport0\n");
    auto ports = ListParallelPorts(dir);
    ASSERT_EQ(ports.size(), 4u);
    EXPECT_EQ(ports[0], (TParallelPortInfo{0, dir + "dev/parport0", 888}));
    EXPECT_EQ(ports[1].Base, 632);
    EXPECT_EQ(ports[2].Base, 0);
    EXPECT_EQ(ports[3], (TParallelPortInfo{3, dir + "dev/parport3", 956}));
}

TEST_F(PortListing, NothingListedAndOutOfRangeBases) {
    EXPECT_TRUE(ListParallelPorts(dir).empty());
    // Such ports stay in the list with base 0, which means that the base is unknown.
    Sys(0, "65535\n"); // no room for three registers
    Sys(1, "0\n");
    auto ports = ListParallelPorts(dir);
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[0].Base, 0);
    EXPECT_EQ(ports[1].Base, 0);
}

TEST_F(PortListing, PpdevRefusesWhatIsNotAPortDevice) {
    Sys(0, "888\n");
    EXPECT_FALSE(ParportDeviceOpens(dir));
    std::filesystem::create_directories(dir + "dev");
    Put(dir + "dev/parport0", "");
    // A plain file opens but cannot be claimed.
    EXPECT_TRUE(ParportDeviceOpens(dir));
    TPpdevBackend ppdev(dir);
    // Claiming needs a port driver behind the file. After the failed claim a read gives 0.
    EXPECT_FALSE(ppdev.Claim(ppdev.ListPorts().at(0)));
    EXPECT_EQ(ppdev.Read(prStatus), 0);
}

struct LayerFixture : ::testing::Test {
    TPortAccess access;
    // Borrowed: access owns the backend, so this pointer is good until SetBackend puts another in
    // its place.
    TRecordingPortBackend* rec = nullptr;
    void SetUp() override {
        auto backend = std::make_unique<TRecordingPortBackend>();
        backend->Listed = {
            {0, "/dev/parport0", 888}, {1, "/dev/parport1", 0}, {2, "/dev/parport2", 956}};
        rec = backend.get();
        access.SetBackend(std::move(backend));
    }
    using E = TRecordingPortBackend::TEntry;
};

TEST_F(LayerFixture, AccessOnlyInsideTheClaimedPort) {
    EXPECT_TRUE(access.Installed());
    // Nothing claimed: every access is dropped and reads 0.
    access.Out(888, 1);
    EXPECT_EQ(access.In(889), 0);
    EXPECT_TRUE(rec->Log.empty());

    ASSERT_TRUE(access.Claim(0));
    EXPECT_EQ(access.ClaimedBase(), 888);
    // 887 and 891 lie just outside the three registers 888 to 890; 956 and 632 are bases of other
    // ports.
    for (int a : {0, 887, 891, 956, 632})
        access.Out(static_cast<uint16_t>(a), 7);
    access.Out(888, 0xAA);
    access.Out(890, 4);
    EXPECT_EQ(access.In(888), 0xAA); // the recorder echoes the last write
    EXPECT_EQ(access.In(891), 0);
    EXPECT_EQ(rec->Accesses(), (std::vector<E>{{'W', 888, 0xAA}, {'W', 890, 4}, {'R', 888, 0xAA}}));

    // A new claim releases the old one; afterwards 888 is outside.
    ASSERT_TRUE(access.Claim(2));
    access.Out(888, 1);
    access.Out(958, 12);
    // The write to 888 left no entry, and 958 is the last register of the port at 956.
    EXPECT_EQ(rec->Log.back(), (E{'W', 958, 12}));
    access.Release();
    access.Out(956, 1);
    // The release itself is logged as X with the base; the write after it is not.
    EXPECT_EQ(rec->Log.back(), (E{'X', 956, 0}));
}

TEST_F(LayerFixture, CyclesMakeTheAccessesOneByOneAndDropWhatLiesOutside) {
    using A = TPortAccess::TAccess;
    // Filled with 9 so that a read that is dropped must be seen to store its 0.
    uint8_t reads[4] = {9, 9, 9, 9};
    // Nothing claimed: dropped, the reads 0.
    access.RunCycles(std::vector<A>{{888, false, 1}, {889, true, 0}}, 2, reads);
    EXPECT_TRUE(rec->Log.empty());
    EXPECT_EQ((std::vector<uint8_t>(reads, reads + 2)), (std::vector<uint8_t>{0, 0}));

    ASSERT_TRUE(access.Claim(0));
    // Answers 1, 2 and so on, which shows that the reads are stored in the order of the cycles.
    rec->Answer = [n = 0](TPortRegister) mutable { return static_cast<uint8_t>(++n); };
    access.RunCycles(std::vector<A>{{888, false, 0xFC}, {889, true, 0}, {890, false, 4}}, 2, reads);
    EXPECT_EQ(rec->Accesses(), (std::vector<E>{{'W', 888, 0xFC},
                                               {'R', 889, 1},
                                               {'W', 890, 4},
                                               {'W', 888, 0xFC},
                                               {'R', 889, 2},
                                               {'W', 890, 4}}));
    EXPECT_EQ((std::vector<uint8_t>(reads, reads + 2)), (std::vector<uint8_t>{1, 2}));
    // One address outside the port: that access alone is dropped.
    rec->Log.clear();
    // The outside read still takes its place in reads, as 0, in both cycles.
    access.RunCycles(std::vector<A>{{891, true, 0}, {888, false, 5}}, 2, reads);
    EXPECT_EQ(rec->Accesses(), (std::vector<E>{{'W', 888, 5}, {'W', 888, 5}}));
    EXPECT_EQ((std::vector<uint8_t>(reads, reads + 2)), (std::vector<uint8_t>{0, 0}));
}

TEST_F(LayerFixture, ClaimFailures) {
    EXPECT_FALSE(access.Claim(1)); // listed without a base
    EXPECT_FALSE(access.Claim(5)); // not listed
    rec->Refused = {2};
    EXPECT_FALSE(access.Claim(2)); // held by someone else
    EXPECT_EQ(access.ClaimedNumber(), -1);
    // None of the failed claims may leave a port open for access.
    access.Out(956, 1);
    EXPECT_TRUE(rec->Accesses().empty());
}

TEST_F(LayerFixture, ReplacingTheBackendReleasesTheClaim) {
    ASSERT_TRUE(access.Claim(0));
    access.SetBackend(std::make_unique<TRecordingPortBackend>());
    EXPECT_EQ(access.ClaimedNumber(), -1);
    access.Out(888, 1);
    // The recorder of the fixture went with the old backend, so the new one is fetched from
    // access.
    auto* fresh = static_cast<TRecordingPortBackend*>(&access.Backend());
    EXPECT_TRUE(fresh->Log.empty());
}

} // namespace
