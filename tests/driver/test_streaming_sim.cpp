// Slow sampling and the generator end to end: driver -> access path ->
// simulated instrument on a hand-advanced clock.
#include "driver/adkx520.h"
#include "driver/checkpp.h"
#include "driver/generator.h"
#include "platform/application.h"
#include "platform/portaccess.h"
#include "platform/timer.h"
#include "sim/parallel.h"
#include "sim/usbadapter.h"

#include "support_usbfake.h"

#include <algorithm>

namespace kardeno::test {
namespace {

class SimStreaming : public UsbFixture {
protected:
    void SetUp() override {
        UsbFixture::SetUp();
        // Each pass of the streaming loop processes messages: this window
        // moves the clock on by StepMs at each of them.
        Pump = AllocateHWnd([this](TMessage&) {
            Clock.Wait(StepMs);
            PostMessage(Pump, WM_USER);
        });
    }
    void TearDown() override {
        Driver.reset();
        DeallocateHWnd(Pump);
        UsbFixture::TearDown();
    }
    void Connect(bool usb, sim::TSimParams params = SlowSine()) {
        Model = std::make_shared<sim::TSimInstrument>(params);
        ConnectSimulator(Model, usb);
        Driver = std::make_unique<TKX520>();
        ASSERT_TRUE(Driver->SearchInstrument());
        Driver->SetmMeasureMode(mCh1);
    }
    // A slow-sampling record of length samples at rate samples per second.
    void Record(int32_t length, Extended rate) {
        Driver->SetrSampleFreq(rate);
        Driver->SetlRecordLength(length);
        Driver->OnTransientUpdate = [this](TObject*) {
            Updates.push_back(Driver->lTransientIndex);
            if (StopAt >= 0 && Driver->lTransientIndex >= StopAt)
                Driver->bStopTransientRecord = true;
        };
        PostMessage(Pump, WM_USER);
        Driver->RecordTransient();
    }
    // Channel 1 well below the sample rates used here.
    static sim::TSimParams SlowSine() {
        sim::TSimParams p;
        p.Channel[0].Frequency = 7;
        return p;
    }
    uint16_t Stored(int32_t i) const {
        return static_cast<uint16_t>(Model->ChannelMemory(1)[i] << 8);
    }

    std::shared_ptr<sim::TSimInstrument> Model;
    std::unique_ptr<TKX520> Driver;
    HWND Pump = 0;
    uint64_t StepMs = 1;
    int32_t StopAt = -1;
    std::vector<int32_t> Updates;
};

TEST_F(SimStreaming, CompleteRecordsAreReadBackOnBothPaths) {
    for (bool usb : {false, true}) {
        Connect(usb);
        Updates.clear();
        Record(50, 100);
        EXPECT_EQ(Driver->lTransientIndex, 53) << usb; // length 51, ended past 52
        EXPECT_FALSE(Driver->bSamplesSkipped) << usb;
        for (int32_t i = 0; i < 53; ++i)
            ASSERT_EQ(Driver->ChannelData[1][i], Stored(i)) << usb << " " << i;
        EXPECT_NE(Driver->ChannelData[1][0], Driver->ChannelData[1][13]) << "a sine, not a line";
        Driver.reset();
    }
}

// Polls that fall behind skip samples, which the loop fills for the moment;
// the read-back at the end brings them from the instrument's memory, so the
// record lacks none and the driver reports no skipped samples.
TEST_F(SimStreaming, SkippedPollsComeBackWithTheRecord) {
    for (bool usb : {false, true}) {
        SCOPED_TRACE(usb ? "USB" : "parallel");
        Connect(usb);
        StepMs = 35; // each pass of the loop waits 35 ms: samples every 10 ms are skipped
        bool skipped = false;
        Driver->OnTransientUpdate = nullptr;
        Driver->SetrSampleFreq(100);
        Driver->SetlRecordLength(50);
        Driver->OnTransientUpdate = [&](TObject*) { skipped = skipped || Driver->bSamplesSkipped; };
        PostMessage(Pump, WM_USER);
        Driver->RecordTransient();
        EXPECT_TRUE(skipped) << "the polls skipped samples";
        EXPECT_TRUE(Driver->bTransientReadBack);
        EXPECT_FALSE(Driver->bSamplesSkipped);
        for (int32_t i = 0; i < Driver->lTransientMeasured; ++i)
            ASSERT_EQ(Driver->ChannelData[1][i], Stored(i)) << i;
        Driver.reset();
        StepMs = 1;
    }
}

TEST_F(SimStreaming, UsbStopBlanksTheRestOfTheRecord) {
    Connect(true);
    StopAt = 100;
    Record(1000, 100);
    EXPECT_TRUE(Driver->bStopTransientRecord);
    const int32_t last = Driver->lTransientIndex;
    EXPECT_EQ(last, 100);
    for (int32_t i = 0; i < last - 2; ++i)
        ASSERT_EQ(Driver->ChannelData[1][i], Stored(i)) << i;
    for (int32_t i = last - 2; i <= 1001; ++i)
        ASSERT_EQ(Driver->ChannelData[1][i], 0x8000) << i;

    // A stop at the first sample blanks from index 0.
    StopAt = 0;
    Record(1000, 10);
    EXPECT_EQ(Driver->lTransientIndex, 0);
    EXPECT_EQ(Driver->ChannelData[1][0], 0x8000);
}

TEST_F(SimStreaming, ParallelCallsBackEverySecondSampleAt25PerSecond) {
    Connect(false);
    StepMs = 5;
    Record(40, 25);
    // Index 0 calls back at each poll until the second sample comes.
    std::vector<int32_t> indices = Updates;
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    std::vector<int32_t> even;
    for (int32_t i = 0; i <= 42; i += 2)
        even.push_back(i);
    EXPECT_EQ(indices, even) << "length 41, ended at 43";
}

TEST_F(SimStreaming, GeneratorLoopbackShowsOnePeriodOnChannel1) {
    sim::TSimParams params;
    params.Loopback = true;
    Connect(false, params);
    Driver->SetAutoRanging(1, false);
    Driver->SetChannelRange(1, 0.8);
    Driver->SettsTriggerSource(tsNoTrig);
    Driver->SetrSampleFreq(1000000);
    Driver->SetlRecordLength(1000);
    Driver->SetlPostSamples(1000);
    Driver->SetGeneratorFrequency(1000);
    Driver->SetGeneratorAmplitude(0.5);
    Driver->SetGeneratorDutyCycle(0.5);
    Driver->SetGeneratorSignalType(kGenSine); // the search left DC
    Driver->SetGeneratorOutput(true);
    EXPECT_NEAR(Model->Generator().Amplitude(), 0.5, 0.001);
    EXPECT_NEAR(Model->Generator().Frequency(), 1000, 0.1);

    int ready = 0;
    Driver->OnMeasurementReady = [&](TObject*) { ++ready; };
    Driver->SetbEnableMeasurements(true);
    for (int i = 0; i < 200 && ready == 0; ++i)
        Clock.Advance(10);
    ASSERT_GT(ready, 0);
    EXPECT_EQ(Driver->wRange[1], 6);
    const uint16_t* b = Driver->ChannelData[1];
    const auto [low, high] = std::minmax_element(b + 1, b + 1000);
    auto volts = [](uint16_t s) { return (s / 256.0 - 128) / 128 * 0.8; };
    EXPECT_NEAR(volts(*high), 0.5, 0.025);
    EXPECT_NEAR(volts(*low), -0.5, 0.025);
    // One period: the sign changes twice.
    int crossings = 0;
    for (int i = 2; i < 1000; ++i)
        crossings += (volts(b[i - 1]) < 0) != (volts(b[i]) < 0);
    EXPECT_LE(crossings, 4); // noise may flick at a crossing
    EXPECT_GE(crossings, 1);
}

} // namespace
} // namespace kardeno::test
