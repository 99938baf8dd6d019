/*
 * Runs the driver against a simulated USB adapter: firmware download, arrival, removal and a
 * shortened answer. A test installs the simulator as the USB backend before it makes the driver,
 * because construction already opens a present instrument or downloads the firmware. Arrival and
 * removal then travel as posted messages, so their effects show only after pumping. The fixture
 * collects what comes out of this: the searches started and the messages sent to the owner window.
 */
#include "driver/adkx520.h"
#include "driver/checkpp.h"
#include "driver/routines.h"
#include "driver/usbaccess.h"
#include "platform/portaccess.h"
#include "platform/sysutils.h"
#include "sim/usbadapter.h"

#include "hexrecord.h"
#include "support_usbfake.h"

#include <cstdio>
#include <fstream>

using namespace kardeno;

namespace {

std::string HexRecord(uint16_t address, int count) {
    return test::HexRecord(address, test::CountingBytes(count));
}

// Counts the searches the device-change window starts.
class TCountingDriver : public TKX520 {
public:
    // Only a reference is kept, so the counter has to outlive the driver; TearDown resets the
    // driver while the fixture's counter still exists.
    explicit TCountingDriver(int& searches) : FSearches(searches) {}
    bool SearchInstrument() override {
        ++FSearches;
        return TKX520::SearchInstrument();
    }

private:
    int& FSearches;
};

class UsbSimulator : public test::UsbFixture {
protected:
    void SetUp() override {
        UsbFixture::SetUp();
        SetProgramDirForTesting(TempDir);
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        Owner = AllocateHWnd([this](TMessage& m) { OwnerMessages.push_back(m.Msg); });
    }
    void TearDown() override {
        // The driver goes first, while its owner window and both backends still exist.
        Driver.reset();
        DeallocateHWnd(Owner);
        PortAccess().SetBackend(nullptr);
        SetProgramDirForTesting("");
        UsbFixture::TearDown();
    }
    // UsbAccess takes ownership, so Sim is a bare pointer that holds only while this backend stays
    // installed. The base fixture's Backend is cleared, since another backend now takes its place.
    sim::TSimUsbBackend& InstallSim(bool programmed) {
        auto backend = std::make_unique<sim::TSimUsbBackend>(nullptr, programmed);
        Sim = backend.get();
        UsbAccess().SetBackend(std::move(backend));
        Backend = nullptr;
        return *Sim;
    }
    void MakeDriver() {
        Driver = std::make_unique<TCountingDriver>(Searches);
        Driver->hOwnerWindow = Owner;
    }
    // Handling one message can post the next, as the removal by the handle does, so a single round
    // may not reach the end of a chain.
    void Pump(int rounds = 4) {
        for (int i = 0; i < rounds; ++i)
            DispatchPostedMessages();
    }

    sim::TSimUsbBackend* Sim = nullptr;
    std::unique_ptr<TKX520> Driver;
    HWND Owner = 0;
    std::vector<UINT> OwnerMessages;
    int Searches = 0;
};

TEST_F(UsbSimulator, FirmwareTurnsTheAdapterIntoTheInstrument) {
    // Two data records of 16 bytes, at 0x0000 and 0x0010, and the end record: the 32 bytes of RAM
    // expected below.
    std::ofstream(TempDir + "/Kx520.hex")
        << HexRecord(0x0000, 16) << HexRecord(0x0010, 16) << ":00000001FF\n";
    InstallSim(false);
    auto adapter = Sim->Adapter();
    MakeDriver();
    EXPECT_EQ(adapter->RamBytes(), 32u) << "construction downloads the firmware";
    EXPECT_FALSE(adapter->Held());
    EXPECT_TRUE(Reported.empty());
    EXPECT_EQ(Sim->Instrument(), nullptr);

    Pump();
    ASSERT_NE(Sim->Instrument(), nullptr) << "the instrument arrived";
    EXPECT_TRUE(Driver->UsbIo->IsOpen());
    EXPECT_EQ(Driver->UsbIo->DevicePath(), sim::kSimUsbPath);
    EXPECT_EQ(DevicePathOf(Driver->pDeviceRecord), sim::kSimUsbPath);
    EXPECT_EQ(Searches, 1);
    EXPECT_EQ(OwnerMessages, (std::vector<UINT>{WM_INSTRUMENTCONNECTED}));

    // The instrument answers through the USB set.
    Driver->SelectUsbAccess();
    Driver->Path().FWriteRegister(10, 0x33);
    EXPECT_EQ(Driver->Path().FReadRegister(10), 0x33);
}

TEST_F(UsbSimulator, MissingFirmwareIsReportedAndTheStartGoesOn) {
    // TempDir is the program directory and holds no Kx520.hex in this test.
    InstallSim(false);
    MakeDriver();
    ASSERT_EQ(Reported.size(), 1u);
    EXPECT_EQ(Reported[0].Text, "Error opening Kx520.hex : file not found");
    EXPECT_EQ(Sim->Adapter()->RamBytes(), 0u);
    Pump();
    EXPECT_EQ(Sim->Instrument(), nullptr);
    EXPECT_EQ(Searches, 0);
}

TEST_F(UsbSimulator, RemovalOfTheInstrument) {
    InstallSim(true);
    MakeDriver();
    ASSERT_TRUE(Driver->UsbIo->IsOpen()) << "an instrument present at the start opens";
    int removals = 0;
    Driver->UsbIo->OnRemoval = [&](TObject*) { ++removals; };
    // Set by hand, without a search, so that the removal has a found instrument and a running
    // timer to clear.
    Driver->bInstrumentFound = true;
    Driver->PollTimer->SetEnabled(true);

    Sim->Unplug();
    Pump(1);
    EXPECT_FALSE(Driver->bInstrumentFound);
    EXPECT_FALSE(Driver->PollTimer->Enabled());
    EXPECT_TRUE(Driver->bRemoved);
    EXPECT_FALSE(Driver->UsbIo->IsOpen());
    EXPECT_EQ(removals, 1);
    Pump();
    EXPECT_EQ(OwnerMessages, (std::vector<UINT>{WM_INSTRUMENTREMOVED}));
    EXPECT_EQ(removals, 1) << "the handle's own removal finds the device closed";
}

TEST_F(UsbSimulator, TheHandleAloneClosesWhenTheDriverWindowMissesTheRemoval) {
    InstallSim(true);
    MakeDriver();
    ASSERT_TRUE(Driver->UsbIo->IsOpen());
    // Leaves the device handle's own notification as the only way to learn of the removal. The
    // member is zeroed so that the driver keeps no registration that is already gone.
    UnregisterDeviceNotification(Driver->hDeviceNotify);
    Driver->hDeviceNotify = 0;
    Sim->Unplug();
    Pump(1);
    EXPECT_TRUE(Driver->UsbIo->IsOpen()) << "closed only by the posted 1038";
    Pump(1);
    EXPECT_FALSE(Driver->UsbIo->IsOpen());
    EXPECT_TRUE(Driver->bRemoved) << "OnUsbRemoval ran";
}

TEST_F(UsbSimulator, ShortAnswerOfTheSimulatedInstrument) {
    InstallSim(true);
    MakeDriver();
    std::vector<int> errors;
    Driver->UsbIo->OnError = [&](TObject*, int code) { errors.push_back(code); };
    Driver->SelectUsbAccess();
    Driver->Path().FWriteRegister(10, 0x33);
    // Cuts one answer to five bytes: the read gives 0 instead of a partial value, pipe 2 is
    // aborted and error 0 is reported once.
    Sim->Instrument()->ShortAnswer = 5;
    EXPECT_EQ(Driver->Path().FReadRegister(10), 0);
    EXPECT_EQ(Sim->Instrument()->Aborted, (std::vector<int>{2}));
    EXPECT_EQ(errors, (std::vector<int>{0}));
    EXPECT_EQ(Driver->Path().FReadRegister(10), 0x33) << "the next read is whole again";
}

} // namespace
