// Records of the simulated instrument taken through the driver on LPT1 or
// USB (the polling timer on a hand-moved clock) and analysed as the
// voltmeter does.
#include "driver/generator.h"
#include "driver/sim_setup.h"
#include "volt_fixture.h"

namespace kardeno::test {
namespace {

class SimRecord : public VoltFixture {
protected:
    void TearDown() override {
        Driver.reset();
        Model.reset();
        VoltFixture::TearDown();
    }
    // One record of 1,200 samples at 100 kHz, 1,000 behind the trigger,
    // triggered by channel 1 rising or falling through its middle; channel
    // 2 on range2 volts. The live settings follow the driver.
    void Record(const sim::TSimParams& params, uint8_t kind, Extended range2 = 0.8L) {
        Driver.reset();
        Model = std::make_shared<sim::TSimInstrument>(params);
        SimulatorOnPorts(Model);
        Driver = std::make_unique<TKX520>();
        A.Driver = Driver.get();
        ASSERT_TRUE(Driver->SearchInstrument());
        Driver->SetmMeasureMode(mCh12);
        Driver->SetrTrigTimeOut(-1);
        for (int ch = 1; ch <= 2; ++ch)
            FixChannel(*Driver, ch, ch == 1 ? 0.8L : range2);
        SetChannelOneRecord(*Driver, 1e5, 1200, 1000);
        Driver->SetTriggerKind(1, kind);
        ASSERT_EQ(MeasureOneRecord(*Driver, Clock, 3000), 1);
        TakeRecordSettings(Live, *Driver, 2);
    }
    // The generator cabled to channel 1 ([Hardware] SimulatorLoopback=On),
    // reached over USB or LPT1; the driver found the instrument.
    void ConnectLoopback(bool usb) {
        Driver.reset();
        Model = std::make_shared<sim::TSimInstrument>(SimLoopbackParams());
        ConnectSimulatedInstrument(Model, usb);
        Driver = std::make_unique<TKX520>();
        A.Driver = Driver.get();
        ASSERT_TRUE(Driver->SearchInstrument());
    }
    // One record of channel 1 alone on range volts: 20,000 samples at
    // 500 kHz, triggered rising through 0 V; analysed for its frequency.
    void RecordChannelOne(Extended range) {
        Driver->SetmMeasureMode(mCh1);
        Driver->SetrTrigTimeOut(-1);
        FixChannel(*Driver, 1, range);
        SetChannelOneRecord(*Driver, 5e5, 20000, 19000);
        Driver->SetTriggerKind(1, tkRising);
        ASSERT_EQ(MeasureOneRecord(*Driver, Clock, 5000), 1);
        Live.SetmMeasureMode(mCh1);
        TakeRecordSettings(Live, *Driver, 1);
        S(1, 1).byMeasurement = mkFrequency;
        A.AnalyseChannels(false);
    }
    std::shared_ptr<sim::TSimInstrument> Model;
};

// With the loopback, channel 1 shows the generator while its output is on
// (waveform, frequency, amplitude and offset), and the simulator's own 1 kHz
// sine of 0.5 V once it is off; on both paths.
TEST_F(SimRecord, GeneratorLoopbackOnChannelOne) {
    for (bool usb : {false, true}) {
        SCOPED_TRACE(usb ? "USB" : "LPT1");
        ConnectLoopback(usb);
        Driver->SetGeneratorSignalType(kGenSine);
        Driver->SetGeneratorFrequency(2500);
        Driver->SetGeneratorAmplitude(2);
        Driver->SetGeneratorOffset(0.5L);
        Driver->SetGeneratorDutyCycle(0.5L);
        Driver->SetGeneratorOutput(true);
        RecordChannelOne(4);
        const TChannelResults& on = A.Results[1];
        EXPECT_NEAR(D(on.Frequency), 2500, 2.5);
        // 2 V peak about +0.5 V: RMS sqrt(0.5² + 2²/2) = 1.5 V.
        EXPECT_NEAR(D(on.RMS), 1.5, 0.015);
        EXPECT_NEAR(D(on.Mean), 0.5, 0.005);
        EXPECT_NEAR(D(on.PeakPeak), 4, 0.1);

        // A square of 25 %: the duty cycle comes through too.
        Driver->SetGeneratorSignalType(kGenSquare);
        Driver->SetGeneratorDutyCycle(0.25L);
        RecordChannelOne(4);
        EXPECT_NEAR(D(A.Results[1].Frequency), 2500, 2.5);
        EXPECT_NEAR(D(A.Results[1].DutyCycle), 25, 1);

        Driver->SetGeneratorOutput(false);
        RecordChannelOne(0.8L);
        const TChannelResults& off = A.Results[1];
        EXPECT_NEAR(D(off.Frequency), 1000, 1);
        EXPECT_NEAR(D(off.RMS), 0.353553, 0.005);
        EXPECT_LT(std::fabs(D(off.Mean)), 0.01);
    }
    Driver.reset();
    UsbAccess().SetBackend(nullptr);
    PortBaseAddresses() = kDefaultPortBases;
}

TEST_F(SimRecord, SineOnChannelOne) {
    sim::TSimParams p;
    p.Noise = false;
    for (uint8_t kind : {tkRising, tkFalling}) {
        Record(p, kind);
        ASSERT_EQ(D(Live.GetSensitivity(1)), 0.8);
        ASSERT_EQ(D(Live.rSampleFrequency()), 1e5);
        Live.SetmMeasureMode(mCh1);
        S(1, 1).byMeasurement = mkFrequency;
        A.AnalyseChannels(false);
        const TChannelResults& r = A.Results[1];
        EXPECT_NEAR(D(r.RMS), 0.353553, 0.005 * 0.353553);
        EXPECT_NEAR(D(r.Frequency), 1000, 1);
        EXPECT_NEAR(D(r.PeakPeak), 1.0, 0.02);
        EXPECT_NEAR(D(GetMeasurementValue(1, mkCrest, 1, 600, A.Results)), 1.41421, 0.028);
        EXPECT_LT(std::fabs(D(r.Mean)), 0.01);
        // Half of each period above the middle, whichever edge triggered;
        // within one sample of a period.
        EXPECT_NEAR(D(r.DutyCycle), 50, 1);
    }
}

TEST_F(SimRecord, SquareAndAmpereOnChannelTwo) {
    sim::TSimParams p;
    p.Noise = false;
    struct {
        double duty;
        bool normal;
        double want;
    } const cases[] = {{0.25, true, 25}, {0.25, false, 75}, {0.5, true, 50}};
    for (const auto& c : cases) {
        p.Channel[1].Duty = c.duty;
        A.bNormalDutyCycle = c.normal;
        Record(p, tkRising);
        S(2, 1).byMeasurement = mkDutyCycle;
        Live.SetmMeasureMode(mCh2);
        A.AnalyseChannels(false);
        EXPECT_NEAR(D(A.Results[2].DutyCycle), c.want, 1) << c.duty;
        EXPECT_NEAR(D(A.Results[2].Frequency), 1000, 1) << c.duty;
    }

    // 10 mA of 20 mA full scale on the 2 V range: half of it.
    p.Ch2Input = sim::TCh2Input::Ampere;
    p.Current = 0.01;
    p.CurrentFullScale = 0.02;
    Record(p, tkRising, 2);
    ASSERT_EQ(D(Live.GetSensitivity(2)), 2);
    Live.SetmMeasureMode(mCh2);
    A.AnalyseChannels(false);
    EXPECT_NEAR(D(A.Results[2].Mean), 1.0, 0.02);
}

// One channel counts edges: with a frequency display on channel 1, the duty
// cycle display of channel 2 shows the no-value text, not a count it never
// made (0 %, or the last one it made, frozen). A channel outside the measure
// mode does not take the counting from the one measured.
TEST_F(SimRecord, OnlyTheCountingChannelShowsFrequencyAndDutyCycle) {
    sim::TSimParams p;
    p.Noise = false;
    Record(p, tkRising);
    S(1, 2).byMeasurement = mkFrequency;
    S(2, 3).byMeasurement = mkDutyCycle;
    // Channel 2 counted once, alone.
    Live.SetmMeasureMode(mCh2);
    A.AnalyseChannels(false);
    A.UpdateDisplayValues();
    EXPECT_FALSE(R(2, 3).bNoValue);
    EXPECT_NEAR(D(R(2, 3).Value), 50, 1);

    Live.SetmMeasureMode(mCh12);
    A.Results[2].DutyCycle = 0; // as before any count
    for (int record = 0; record < 2; ++record) {
        A.AnalyseChannels(false);
        for (int c = 1; c <= 2; ++c)
            for (int d = 1; d <= 3; ++d)
                R(c, d).bNoValue = false;
        A.UpdateDisplayValues();
        EXPECT_NEAR(D(R(1, 2).Value), 1000, 1);
        EXPECT_FALSE(R(1, 2).bNoValue);
        EXPECT_TRUE(R(2, 3).bNoValue);
        EXPECT_NEAR(D(R(2, 1).Value), 0.25, 0.005); // the rest of channel 2 as measured
        EXPECT_FALSE(R(2, 1).bNoValue);
    }
    // Compared with limits or shown on another display: no value either.
    S(2, 1).byMeasurement = mkDutyCycle;
    S(2, 1).byDisplayValue = dvWindow;
    S(1, 3).byDisplayValue = dvCh2;
    S(2, 3).byMeasurement = mkDutyCycle;
    R(2, 1) = {};
    R(1, 3) = {};
    A.UpdateDisplayValues();
    EXPECT_TRUE(R(2, 1).bNoValue);
    EXPECT_TRUE(R(2, 1).StatusText.empty());
    EXPECT_TRUE(R(1, 3).bNoValue);

    // Channel 1's frequency display outside the measure mode: channel 2
    // counts.
    S(2, 1).byDisplayValue = dvCh2;
    Live.SetmMeasureMode(mCh2);
    A.AnalyseChannels(false);
    R(2, 3) = {};
    A.UpdateDisplayValues();
    EXPECT_FALSE(R(2, 3).bNoValue);
    EXPECT_NEAR(D(R(2, 3).Value), 50, 1);
}

} // namespace
} // namespace kardeno::test
