// Arming end to end: driver -> parallel set -> port layer -> simulated
// instrument, whose front end learns the ranges the driver programs.
#include "driver/adkx520.h"
#include "driver/checkpp.h"
#include "driver/eeprom.h"
#include "driver/parallelaccess.h"
#include "platform/portaccess.h"
#include "platform/support_core.h"
#include "sim/frontend.h"
#include "sim/instrument.h"
#include "sim/parallel.h"

#include <algorithm>

namespace kardeno::test {
namespace {

class FrontEndSim : public CoreFixture {
protected:
    void Start(bool compact, double amplitude, double frequency = 1000.0) {
        sim::TSimParams params;
        params.Compact = compact;
        params.Channel[0] = {sim::TShape::Sine, frequency, amplitude, 0.0};
        Model = std::make_shared<sim::TSimInstrument>(params);
        PortAccess().SetBackend(std::make_unique<sim::TSimPortBackend>(Model));
        Driver = std::make_unique<TKX520>();
        ASSERT_TRUE(OpenLptDevice("LPT1"));
        Driver->SetnHardwareAddress(888);
        Path = dynamic_cast<TParallelAccessPath*>(&Driver->Path());
        ASSERT_NE(Path, nullptr);
        // Identification as the search does it.
        Driver->bCompactEeprom = compact;
        SetMemoryLayout(*Driver);
        Path->FReadMemoryImage();
        Driver->wSerialNumber = SerialNumberFromImage(Driver->MemoryImage);
        Driver->ReadHardwareCalibration();
        Driver->bInstrumentFound = true;
        Driver->OnMeasurementReady = [this](TObject*) { ++Records; };
        Driver->SetrSampleFreq(1e6);
        Driver->SetlRecordLength(1000);
        Driver->SetlPostSamples(500);
        Driver->SetChannelRange(1, 0.8);
        ASSERT_EQ(Driver->wRange[1], 6);
        Model->LogOperations = true;
    }
    void Stop() {
        Driver.reset();
        PortAccess().SetBackend(nullptr);
        Records = 0;
    }
    void TearDown() override {
        Stop();
        CoreFixture::TearDown();
    }
    // Polling steps until one more record is in.
    void NextRecord() {
        const int before = Records;
        for (int i = 0; i < 100 && Records == before; ++i) {
            Driver->AcquisitionStep();
            Clock.Wait(5);
        }
        ASSERT_EQ(Records, before + 1);
    }
    // The operations of the log that begin with one of prefixes.
    std::vector<std::string> Ops(std::initializer_list<std::string> prefixes) const {
        std::vector<std::string> out;
        for (const std::string& op : Model->Operations)
            for (const std::string& p : prefixes)
                if (op.rfind(p, 0) == 0) {
                    out.push_back(op);
                    break;
                }
        return out;
    }

    std::shared_ptr<sim::TSimInstrument> Model;
    std::unique_ptr<TKX520> Driver;
    TParallelAccessPath* Path = nullptr;
    int Records = 0;
};

TEST_F(FrontEndSim, CompactArmingReachesTheModel) {
    Start(true, 0.3);
    Driver->byCoupling[1] = 1;
    NextRecord();
    // Range 6 DC on channel 1, range DAC word 2048 + 16 * 5 = 2128 through the
    // serial pair, adjustment bytes 128/127 through the 10-bit words
    // (inverted, high bit first), then the range codes.
    EXPECT_EQ(Ops({"Latch 1 ", "Latch 8 ", "Serial 4 ", "Register 34", "Range"}),
              (std::vector<std::string>{"Latch 1 168", "Range 1 6", "Serial 4 2128 16",
                                        "Serial 4 " + std::to_string(0x8000 | 2048) + " 16",
                                        "Latch 8 160", "Range 2 6", "Register 34 3"}));
    EXPECT_EQ(Ops({"Serial 2 "}),
              (std::vector<std::string>{"Serial 2 " + std::to_string(256 + 127) + " 10",
                                        "Serial 2 128 10"}));
    // Then the clock (1 MHz: prescaler 5, n = 5), the counter, the trigger
    // and the start, in this order.
    const std::vector<std::string> registers = Ops(
        {"Register 4", "Register 5", "Register 36", "Register 37", "Register 38", "Register 39"});
    ASSERT_GE(registers.size(), 20u);
    EXPECT_EQ(std::vector<std::string>(registers.begin(), registers.begin() + 20),
              (std::vector<std::string>{
                  "Register 37 33",  "Register 38 252", "Register 39 255", "Register 36 1",
                  "Register 36 0",   "Register 40 6",   "Register 58 254", "Register 59 1",
                  "Register 43 117", "Register 44 127", "Register 45 0",   "Register 46 0",
                  "Register 42 1",   "Register 41 1",   "Register 47 5",   "Register 48 1",
                  "Register 57 0",   "Register 56 0",   "Register 36 126", "Register 36 32"}));
    EXPECT_EQ(Model->FrontEnd().Range(1), 6);
    EXPECT_TRUE(Model->FrontEnd().DcCoupled(1));
    EXPECT_FALSE(Driver->bOverRange[1]);
}

TEST_F(FrontEndSim, AutomaticRangingMovesUpAndStays) {
    for (bool compact : {true, false}) {
        SCOPED_TRACE(compact);
        Start(compact, 1.0);
        NextRecord();
        EXPECT_EQ(Model->FrontEnd().Range(1), 6);
        EXPECT_TRUE(Driver->bOverRange[1]); // 1 V in 0.8 V
        EXPECT_DOUBLE_EQ(double(Driver->RecordRange(1)), 0.8);
        NextRecord();
        EXPECT_EQ(Driver->wRange[1], 7);
        EXPECT_EQ(Model->FrontEnd().Range(1), 7);
        EXPECT_EQ(Model->FrontEnd().FullScale(1), 2.0);
        EXPECT_DOUBLE_EQ(double(Driver->RecordRange(1)), 2.0);
        EXPECT_FALSE(Driver->bOverRange[1]);
        for (int i = 0; i < 3; ++i)
            NextRecord();
        EXPECT_EQ(Driver->wRange[1], 7);
        EXPECT_EQ(Ops({"Range 1"}), (std::vector<std::string>{"Range 1 6", "Range 1 7"}));
        Stop();
    }
}

// The doubled sample rate, asked for by the record's handler as the
// voltmeter's automatic range does: channel 2's converter takes channel 1's
// input between channel 1's samples, so that the merged record is the sine
// alone (channel 2's own signal, a 0.25 V square, between them would make
// it jump at every sample).
TEST_F(FrontEndSim, TheDoubledRateSamplesChannelOneOnBothConverters) {
    for (bool compact : {true, false}) {
        SCOPED_TRACE(compact);
        Start(compact, 0.5, 1e6);
        Driver->bDoubleRate = true;
        Driver->SetmMeasureMode(mCh1);
        Driver->SetrSampleFreq(25e6);
        Driver->OnMeasurementReady = [this](TObject*) {
            ++Records;
            Driver->SetrSampleFreq(1e8);
        };
        for (int i = 0; i < 3; ++i)
            NextRecord();
        ASSERT_TRUE(Driver->bDoubleRateActive);
        EXPECT_TRUE(Model->FrontEnd().DoubleRate(2));
        // Neighbours are a hundredth of the sine's period apart: at most
        // 0.5 V x 2 pi / 100 of the 0.8 V range, about 1300 sample units
        // (in the part of the record that holds samples).
        int largest = 0, lowest = 65535, highest = 0;
        for (int k = std::max(10, Driver->lUnfilledSamples + 1); k < 990; ++k) {
            const int a = Driver->ChannelData[1][k], b = Driver->ChannelData[1][k + 1];
            largest = std::max(largest, std::abs(b - a));
            lowest = std::min(lowest, a);
            highest = std::max(highest, a);
        }
        EXPECT_LT(largest, 2500);
        EXPECT_GT(highest - lowest, 30000); // the whole sine, 1 Vpp of 1.6
        Stop();
    }
}

} // namespace
} // namespace kardeno::test
