// Instrument search, identification and release over simulated memories on
// both connections, and the order in which the parallel ports are tried.
#include "driver/adkx520.h"
#include "driver/checkpp.h"
#include "driver/generator.h"
#include "driver/parallelaccess.h"
#include "driver/search.h"
#include "driver/usbaccess.h"
#include "platform/portaccess.h"
#include "platform/timer.h"
#include "sim/parallel.h"
#include "sim/usbadapter.h"

#include "support_usbfake.h"

#include <fstream>

namespace kardeno::test {
namespace {

// Keeps the tables the search hands to the hardware calibration.
class TSearchDriver : public TKX520 {
public:
    // Copies taken before the base class reads the calibration, so they show what the search
    // itself had put into the tables.
    TCalibrationTable GainsBefore{}, OffsetsBefore{};
    int CalibrationReads = 0;
    // Takes the copies first, then lets the base class carry on, so the search runs its full
    // course.
    void ReadHardwareCalibration() override {
        GainsBefore = GainTable;
        OffsetsBefore = OffsetTable;
        ++CalibrationReads;
        TKX520::ReadHardwareCalibration();
    }
};

// Each Connect gives a test a new model, backend and driver. The driver is destroyed before the
// things it talks to, both here in TearDown and when Connect is called again in a loop.
class Search : public UsbFixture {
protected:
    void TearDown() override {
        Driver.reset();
        UsbFixture::TearDown();
    }
    // The simulated instrument on LPT1 or on USB.
    void Connect(const sim::TSimParams& params, bool usb) {
        Driver.reset();
        Model = std::make_shared<sim::TSimInstrument>(params);
        UsbSim = ConnectSimulator(Model, usb);
        Driver = std::make_unique<TSearchDriver>();
    }

    std::shared_ptr<sim::TSimInstrument> Model;
    // Not owned; it is whatever ConnectSimulator returned last, and the replug test uses it to
    // unplug the device.
    sim::TSimUsbBackend* UsbSim = nullptr;
    std::unique_ptr<TSearchDriver> Driver;
};

TEST_F(Search, IdentificationByModelCodeGeneratorByteGenerationAndConnection) {
    struct Case {
        uint8_t code, generatorByte;
        bool compact, usb;
        const char* name;
        uint8_t type;
        bool found, doubleRate, generator;
    };
    // With code 66, generator byte 0 means a generator and 1 means none. Code 67 has none even
    // with byte 0. Code 68 has one in both generations, but its name carries the suffix only when
    // the memory is not compact.
    const Case cases[] = {
        {66, 0, true, false, "KX520 AWG", 9, true, true, true},
        {66, 1, true, false, "KX520", 9, true, true, false},
        {66, 0, false, true, "KX520 AWG", 9, true, true, true},
        {64, 0, true, false, "MRV520", 10, true, false, true},
        {65, 0, false, false, "Model 7340", 11, true, false, true},
        {67, 0, true, false, "Aroscan 400", 12, true, false, false},
        {67, 0, true, true, "Aroscan 400", 12, true, false, false},
        {68, 0, false, false, "DL520 AWG", 17, true, false, true},
        {68, 0, true, true, "DL520", 17, true, false, true},
        // Unknown codes: nothing found; a USB device leaves type 9 " AWG".
        {70, 0, true, false, "", 0, false, false, true},
        {70, 0, false, true, " AWG", 9, false, true, true},
    };
    for (const Case& c : cases) {
        sim::TSimParams p;
        p.ModelCode = c.code;
        p.GeneratorByte = c.generatorByte;
        p.Compact = c.compact;
        p.Serial = 12345;
        Connect(p, c.usb);
        const std::string what = std::to_string(c.code) + (c.usb ? " USB" : " LPT");
        // Switched on beforehand, so that finding it off after a failed search proves the search
        // stopped it.
        Driver->PollTimer->SetEnabled(true);
        EXPECT_EQ(Driver->SearchInstrument(), c.found) << what;
        EXPECT_EQ(Driver->bInstrumentFound, c.found) << what;
        EXPECT_EQ(Driver->sInstrumentName, c.name) << what;
        EXPECT_EQ(Driver->byInstrumentType, c.type) << what;
        EXPECT_EQ(Driver->bDoubleRate, c.doubleRate) << what;
        EXPECT_EQ(Driver->bGeneratorPresent, c.generator) << what;
        // This flag follows the type, not the presence of a generator: the second case has no
        // generator and still expects true, while type 12 alone expects false.
        EXPECT_EQ(Driver->bGeneratorEnabled, c.type != 12) << what;
        if (!c.found) {
            EXPECT_FALSE(Driver->PollTimer->Enabled()) << what;
            continue;
        }
        EXPECT_EQ(Driver->bCompactEeprom, c.compact) << what;
        EXPECT_EQ(Driver->wSerialNumber, 12345) << what;
        EXPECT_EQ(Driver->sInterface, c.usb ? "USB" : "LPT1") << what;
        EXPECT_EQ(Driver->byConnection, c.usb ? kConnectionUsb : kConnectionParallel) << what;
        if (c.usb) {
            EXPECT_NE(dynamic_cast<TUsbAccessPath*>(&Driver->Path()), nullptr) << what;
        } else {
            EXPECT_EQ(Driver->nHardwareAddress(), 888) << what;
            EXPECT_EQ(PortAccess().ClaimedNumber(), 0) << "the port stays claimed";
        }
        // The driver's table counts from 1 and this list from 0. Without the double rate the 100
        // MHz entry drops out, the others move up and the fourth place is 0, outside the count of
        // 3.
        const std::vector<Extended> top = c.doubleRate
                                              ? std::vector<Extended>{100e6, 50e6, 25e6, 10e6}
                                              : std::vector<Extended>{50e6, 25e6, 10e6, 0};
        for (int i = 1; i <= 4; ++i)
            EXPECT_EQ(Driver->rTopSampleFreqs[i], top[i - 1]) << what << " " << i;
        EXPECT_EQ(Driver->nTopSampleFreqCount, c.doubleRate ? 4 : 3) << what;
    }
}

TEST_F(Search, SuccessSetsTablesCalibrationAndGeneratorStart) {
    Connect({}, false);
    ASSERT_TRUE(Driver->SearchInstrument());
    const uint8_t figures[12] = {4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1};
    for (int r = 1; r <= 12; ++r)
        EXPECT_EQ(Driver->bySigFiguresByRange[r], figures[r - 1]);
    EXPECT_EQ(Driver->rDcLimitByRange[12], 160);
    EXPECT_EQ(Driver->NumberOfRanges, 10);

    ASSERT_EQ(Driver->CalibrationReads, 1);
    for (int e = 1; e <= 12; ++e) {
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(Driver->GainsBefore[r][e][1] == 127, e <= 10) << r << " " << e;
        if (e <= 10) {
            EXPECT_EQ(Driver->OffsetsBefore[1][e][1], 0);
            EXPECT_EQ(Driver->OffsetsBefore[2][e][1], 0);
        }
    }

    // The generator: DC, 0.2 Hz, levels 0 and 0, output off.
    EXPECT_FALSE(Driver->bGenOutput);
    EXPECT_EQ(Driver->byGenSignalType, kGenDc);
    EXPECT_EQ(Driver->rGenFrequency, 0.2L);
    EXPECT_EQ(Driver->rGenAmplitude, 0);
    EXPECT_EQ(Driver->rGenOffset, 0);
    // The same start state is checked in the model, which shows that the settings reached the
    // instrument and not just the driver's fields.
    sim::TSimGenerator& g = Model->Generator();
    EXPECT_EQ(g.Amplitude(), 0);
    EXPECT_NEAR(g.Frequency(), 0.2, 0.0001);
    EXPECT_FALSE(g.OutputOn());
}

TEST_F(Search, ParallelPortOrder) {
    struct Case {
        std::array<int32_t, 3> bases;
        int32_t address;
        std::vector<int> claims;
        int32_t addressAfter;
    };
    // An address that is one of the bases is tried first, and again in its turn; 700 is not a base
    // and is not tried. A base of 0 is not claimed, yet it still becomes the address when its turn
    // comes, so the last case ends at 0.
    const Case cases[] = {
        {{888, 632, 956}, 632, {632, 888, 632, 956}, 956},
        {{888, 632, 956}, 700, {888, 632, 956}, 956},
        {{0, 632, 956}, 0, {632, 956}, 956},
        {{888, 632, 0}, 0, {888, 632}, 0},
    };
    for (const Case& c : cases) {
        Driver.reset();
        auto backend = std::make_unique<TRecordingPortBackend>();
        backend->Listed = {{0, "lp0", 888}, {1, "lp1", 632}, {2, "lp2", 956}};
        // Taken before the move below, after which PortAccess owns the backend.
        TRecordingPortBackend* rec = backend.get();
        PortAccess().SetBackend(std::move(backend));
        Driver = std::make_unique<TSearchDriver>();
        Driver->bPortAccess = false; // the bases stay as given
        PortBaseAddresses() = c.bases;
        Driver->SetnHardwareAddress(c.address);
        // Claims from constructing the driver or setting its address must not count; only those of
        // the search itself are compared.
        rec->Log.clear();
        // The recording backend has no instrument behind it, so the search fails and goes through
        // its whole list.
        EXPECT_FALSE(Driver->SearchParallelPort());
        std::vector<int> claims;
        for (const auto& e : rec->Log)
            if (e.Kind == 'C') claims.push_back(e.Address);
        EXPECT_EQ(claims, c.claims) << c.address;
        EXPECT_EQ(Driver->nHardwareAddress(), c.addressAfter) << c.address;
    }
}

TEST_F(Search, ReleaseLeavesNothingReachable) {
    for (bool usb : {false, true}) {
        Connect({}, usb);
        ASSERT_TRUE(Driver->SearchInstrument());
        Driver->ReleaseInstrument();
        EXPECT_FALSE(Driver->bNotify) << "the update bracket stays open";
        EXPECT_EQ(Driver->wRange[1], 12);
        EXPECT_EQ(Driver->wRange[2], 12);
        EXPECT_EQ(Driver->byCh2Function, ScopeMeasure);
        // A negative number means that no port is claimed; 0 would be the first port, as after a
        // successful search on LPT1.
        EXPECT_LT(PortAccess().ClaimedNumber(), 0);
        EXPECT_FALSE(Driver->UsbIo->IsOpen());
        // One more than the present value differs from it in every case, 255 becoming 0, so a
        // write that got through could not go unnoticed.
        const uint8_t before = Model->Register(45);
        Driver->Path().FWriteRegister(45, static_cast<uint8_t>(before + 1));
        EXPECT_EQ(Model->Register(45), before) << usb;
        EXPECT_EQ(Driver->Path().FReadRegister(45), 0) << usb;
    }
}

TEST_F(Search, ReplugPostsRemovalThenConnection) {
    Connect({}, true);
    std::vector<UINT> messages;
    // Collects every message the owner window receives. The list is compared as a whole, so an
    // additional message, for example from the first search, would fail the test too.
    const HWND owner = AllocateHWnd([&](TMessage& m) { messages.push_back(m.Msg); });
    Driver->hOwnerWindow = owner;
    ASSERT_TRUE(Driver->SearchInstrument());
    UsbSim->Reenumerate(); // leaves, and comes back two message rounds later
    // Six rounds leave room for the return after two rounds and for the messages that follow it.
    for (int i = 0; i < 6; ++i)
        DispatchPostedMessages();
    EXPECT_EQ(messages, (std::vector<UINT>{WM_INSTRUMENTREMOVED, WM_INSTRUMENTCONNECTED}));
    EXPECT_TRUE(Driver->bInstrumentFound);
    EXPECT_EQ(Driver->sInterface, "USB");
    // The driver goes before the window, so that it cannot post to a handle that no longer exists.
    Driver.reset();
    DeallocateHWnd(owner);
}

} // namespace
} // namespace kardeno::test
