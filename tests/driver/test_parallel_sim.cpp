// Round trips: driver -> parallel set -> port layer -> simulated instrument.
#include "driver/adkx520.h"
#include "driver/checkpp.h"
#include "driver/eeprom.h"
#include "driver/parallelaccess.h"
#include "platform/portaccess.h"
#include "platform/timer.h"
#include "sim/instrument.h"
#include "sim/parallel.h"

using namespace kardeno;

namespace {

// Runs the driver's parallel path against a simulated instrument and compares what the driver
// reads with what the model holds. Start builds the chain from the bottom up: clock, model, port
// backend, driver and at last the access path, which the tests then call directly. Time passes
// through Clock.Advance, so sample counts can be worked out exactly. Tests that loop over both
// memory generations call Start and TearDown themselves in each pass.
class SimRoundTrip : public ::testing::Test {
protected:
    void Start(const sim::TSimParams& params) {
        Clock.Install();
        Model = std::make_shared<sim::TSimInstrument>(params);
        // The backend has to be in place before the driver is constructed, since bPortAccess is
        // expected to be true straight afterwards. The fixture keeps its own reference to the
        // model for comparing memories.
        PortAccess().SetBackend(std::make_unique<sim::TSimPortBackend>(Model));
        Driver = std::make_unique<TKX520>();
        ASSERT_TRUE(Driver->bPortAccess);
        ASSERT_TRUE(OpenLptDevice("LPT1"));
        Driver->SetnHardwareAddress(888);
        Path = dynamic_cast<TParallelAccessPath*>(&Driver->Path());
        ASSERT_NE(Path, nullptr);
    }
    // Also called from inside test loops and then once more by the framework, so it has to work
    // with Driver already empty. The driver goes first, while its backend still exists.
    void TearDown() override {
        Driver.reset();
        PortAccess().SetBackend(nullptr);
    }
    TManualTimeSource Clock;
    std::shared_ptr<sim::TSimInstrument> Model;
    std::unique_ptr<TKX520> Driver;
    // Borrowed from Driver and invalid once that is reset, so each Start fetches it again.
    TParallelAccessPath* Path = nullptr;
};

TEST_F(SimRoundTrip, RegistersReadBack) {
    Start({});
    for (bool slow : {false, true}) {
        Driver->SetbSlowIO(slow);
        // Both registers are written before either is read: a write that landed in the wrong
        // register would show up as 0x3C in register 45.
        Path->FWriteRegister(45, 0xA5);
        Path->FWriteRegister(46, 0x3C);
        EXPECT_EQ(Path->FReadRegister(45), 0xA5);
        EXPECT_EQ(Path->FReadRegister(46), 0x3C);
    }
    // The write position and status come from the model.
    EXPECT_EQ(Path->FReadRegister(2) & 0x80, 0);
}

TEST_F(SimRoundTrip, IdentificationMemoryOfBothGenerations) {
    for (bool compact : {true, false}) {
        sim::TSimParams p;
        p.Compact = compact;
        p.Serial = 10121;
        Start(p);
        const int probe = ProbeMemory(*Path, Path->BlockBits);
        EXPECT_EQ(probe, compact ? 1 : 2);
        // Taken from the probe's answer (1 for compact, 2 for the other), not from the loop
        // variable, so the layout and limits checked below depend on the detection.
        Driver->bCompactEeprom = probe == 1;
        SetMemoryLayout(*Driver);
        EXPECT_EQ(MemoryLayout(Driver->bCompactEeprom).ImageLength, compact ? 503 : 2003);
        EXPECT_EQ(Driver->lGainMaximum, compact ? 32767 : 65535);
        EXPECT_EQ(Driver->lOffsetMinimum, compact ? -32768 : -65535);
        Driver->MemoryImage.fill(0x5A);
        Path->FReadMemoryImage();
        const auto& bytes = Model->Memory().Contents();
        const int length = compact ? 503 : 2003;
        for (int i = 0; i < length; ++i)
            ASSERT_EQ(Driver->MemoryImage[i], bytes[i]) << i;
        EXPECT_EQ(Driver->MemoryImage[length], 0x5A); // not read beyond the length
        EXPECT_EQ(SerialNumberFromImage(Driver->MemoryImage), 10121);
        // 0x1F5 is 501, still inside the 503 bytes of the compact image, so one offset serves both
        // generations.
        EXPECT_EQ(ReadMemoryByte(*Path, Path->BlockBits, compact, 0x1F5), bytes[0x1F5]);
        TearDown();
    }
}

TEST_F(SimRoundTrip, ForcedRecordLandsWhereTheAlignmentSays) {
    for (bool compact : {true, false}) {
        sim::TSimParams p;
        p.Compact = compact;
        Start(p);
        Driver->bCompactEeprom = compact;
        Driver->SetmMeasureMode(mCh12);
        Driver->SetlRecordLength(1000);
        Driver->SetlPostSamples(500);
        Driver->tsActiveTrigger = tsCh1;
        // Arm: counter, no trigger source but a forced one.
        const int counter = Driver->lPostSamples() + 10;
        // The counter is split over two registers, low byte first: 510 goes out as 254 in 58 and 1
        // in 59.
        Path->FWriteRegister(58, counter & 0xFF);
        Path->FWriteRegister(59, counter >> 8);
        Path->FWriteRegister(42, 4);
        Path->FWriteRegister(41, 0);
        Path->FStartAcquisition();
        Clock.Advance(1); // 50,000 samples at 50 MHz
        Path->FWriteRegister(41, 3);
        // The 510 samples left after the forced trigger take about 10 microseconds at 50 MHz, so a
        // millisecond lets the counter run out before the status is read.
        Clock.Advance(1);
        ASSERT_EQ(Path->FReadRegister(2) & 0x80, 0);
        const uint16_t p0 = Driver->GetWritePosition();
        // 50000 + 510 is 50510, below 65536, which is why the memory must not count as wrapped
        // yet.
        ASSERT_EQ(p0, (50000 + counter) & 0xFFFF);
        ASSERT_FALSE(Driver->IsMemoryWrapped());

        Path->FReadRecord();

        const int32_t L = 1000, start = p0 - L;
        const TReadoutAlignment a =
            ParallelReadoutAlignment(compact, false, tsCh1, Driver->rSampleFreq() <= 100000);
        const int position = std::clamp(start - a.c0, 1, 65535);
        for (int ch : {1, 2}) {
            const uint16_t* buffer = Driver->ChannelData[ch];
            const auto& memory = Model->ChannelMemory(ch);
            // At i = 10, buffer[c1 + 9] is compared with memory[position]; both indices then
            // advance together. The model's samples are shifted into the high byte to match the
            // driver's format.
            for (int i = 10; i <= L - a.c2; ++i) {
                const int index = a.c1 + i - 1;
                if (index < 0) continue;
                ASSERT_EQ(buffer[index], memory[(position + i - 10) & 0xFFFF] << 8)
                    << compact << " ch" << ch << " i" << i;
            }
        }
        TearDown();
    }
}

} // namespace
