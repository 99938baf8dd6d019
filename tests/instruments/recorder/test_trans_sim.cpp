// One record of the simulated instrument on LPT1 end to end: the generator's
// output cabled to channel 1 (the loopback of the simulator), the driver's
// streaming loop on a hand-moved clock, the recorder window drawing every
// update, and the launcher's handling of the finished message.
#include "trans_fixture.h"

#include "driver/checkpp.h"
#include "driver/generator.h"
#include "driver/sim_setup.h"
#include "instruments/files/fileio.h"
#include "instruments/recorder/transdraw.h"
#include "platform/inifiles.h"
#include "platform/usbdevice.h"
#include "sim/instrument.h"
#include "sim/parallel.h"
#include "sim/usbadapter.h"

#include <gtest/gtest.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class TransSim : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        SavedBases = PortBaseAddresses();
        // Each message turn of the streaming loop moves the clock on.
        Pump = AllocateHWnd([this](TMessage&) {
            if (!bPumping) return;
            Clock.Wait(2);
            PostMessage(Pump, WM_USER);
        });
        // The launcher: its handling of the finished and removed messages.
        Owner = AllocateHWnd([this](TMessage& m) {
            if (m.Msg == WM_TRANSIENTFINISHED && W) {
                ++Finished;
                W->RecordStopped(m);
            }
            if (m.Msg == WM_INSTRUMENTREMOVED) {
                ++Removed;
                Sim->StopMeasuring();
                if (Services.bTransientRecording) {
                    Sim->bStopTransientRecord = true;
                    TMessage stopped{WM_TRANSIENTFINISHED, 0, 0, 0};
                    if (W) W->RecordStopped(stopped);
                }
            }
        });
    }
    // The simulated instrument with the generator cabled to channel 1
    // ([Hardware] SimulatorLoopback=On) on LPT1 or on USB, and the driver
    // found it; the driver's events go to the window as the launcher sends
    // them.
    void Connect(bool usb, const sim::TSimParams& params = SimLoopbackParams()) {
        Model = std::make_shared<sim::TSimInstrument>(params);
        UsbSim = ConnectSimulatedInstrument(Model, usb);
        Sim = std::make_unique<TKX520>();
        Sim->hOwnerWindow = Owner;
        ASSERT_TRUE(Sim->SearchInstrument());
        Services.Hardware = Sim.get();
        Sim->OnTransientUpdate = [this](TObject*) {
            if (bInUpdate) return; // the launcher skips an update while one runs
            bInUpdate = true;
            W->TransientUpdate();
            bInUpdate = false;
            if (EachUpdate) EachUpdate();
        };
        Sim->OnMeasurementReady = [this](TObject*) {
            if (W && W->bRecording) W->MeasurementReady();
        };
    }
    // One record of length samples at 100 per second, the generator's sine
    // of 1 Hz on channel 1.
    void Record(int32_t length) {
        Make();
        W->bRecording = true; // the window is shown
        TSettings& s = *Services.Setting;
        s.SetmMeasureMode(mCh1);
        s.SetrTransSampleTime(0.01);
        s.SetlRecordLength(length);
        // What the launcher pushes into the driver.
        Sim->SetmMeasureMode(mCh1);
        Sim->SetAutoRanging(1, false);
        Sim->SetChannelRange(1, 0.8);
        Sim->SetrSampleFreq(100);
        Sim->SetlRecordLength(length);
        Sim->SetGeneratorSignalType(kGenSine);
        Sim->SetGeneratorFrequency(1);
        Sim->SetGeneratorAmplitude(0.5);
        Sim->SetGeneratorOutput(true);
        ASSERT_NEAR(Model->Generator().Frequency(), 1, 0.001);
        bPumping = true;
        PostMessage(Pump, WM_USER);
        W->StartButtonClick(W);
        for (int i = 0; i < 4; ++i)
            Application.ProcessMessages(); // the finished message
        bPumping = false;
    }
    void TearDown() override {
        if (W) W->Free();
        W = nullptr;
        Services.Hardware = Kx.get();
        Sim.reset();
        DeallocateHWnd(Owner);
        DeallocateHWnd(Pump);
        PortAccess().SetBackend(nullptr);
        UsbAccess().SetBackend(nullptr);
        PortBaseAddresses() = SavedBases;
        RecorderFixture::TearDown();
    }

    // A record of 1000 samples stopped once 400 are in: the record keeps its
    // length, its first n samples the instrument's own and the rest no
    // sample, as the driver marks it; its data file, its settings file and
    // the screen say so.
    void StoppedRecordKeepsItsLength(bool usb) {
        Connect(usb);
        EachUpdate = [this] {
            if (Sim->lTransientIndex >= 400) W->StopButtonClick(W->StopButton);
        };
        Record(1000);
        ASSERT_TRUE(Sim->bStopTransientRecord);
        ASSERT_EQ(Finished, 1);
        const TSettings& m = *Services.MeasurementSetting;
        EXPECT_EQ(m.lRecordLength(), 1000);
        EXPECT_EQ(W->ShownRecordLength(), 1000);
        const int32_t n = Sim->lTransientMeasured;
        EXPECT_EQ(Sim->lRecordedSamples, n);
        EXPECT_GE(n, 390);
        EXPECT_LE(n, 402);
        const uint16_t* b = Sim->ChannelData[1];
        const auto& memory = Model->ChannelMemory(1);
        for (int32_t i = 0; i < n; ++i)
            ASSERT_EQ(b[i], memory[size_t(i)] << 8) << i;
        for (int32_t i = n; i <= 1001; ++i)
            ASSERT_EQ(b[i], 0x8000) << i;
        // Saved: 1000 positions, the measured n and no sample after them.
        const std::string data = TempDir + "/stopped.dat";
        WriteDataFile(data, dtTrans, ftBinary);
        const std::string bytes = ReadFileBytes(data);
        EXPECT_EQ(bytes.size(), 12 + 16 * size_t(1000));
        TBinaryRecord record;
        ASSERT_TRUE(ParseBinaryDataFile(bytes, 1000, record).Ok);
        for (int32_t i = 0; i < 1000; ++i)
            ASSERT_EQ(record.Word(i, 1), i < n ? b[i] : kNoSample) << i;
        const std::string settings = TempDir + "/stopped.set";
        ASSERT_TRUE(Services.MeasurementSetting->WriteSettingsFile(settings));
        EXPECT_EQ(TMemIniFile(settings).ReadInteger("Horizontal", "RecordLength", 0), 1000);
        // The screen draws the n samples and nothing after them.
        const TTraceBuffer& t = W->Sink.Slots[1];
        const int32_t columns = W->Sink.W - 1;
        int32_t drawn = 0;
        for (int c = 1; c <= columns; ++c)
            if (t[2 * c - 1] != NoTraceColumn) drawn = c;
        EXPECT_NEAR(drawn, columns * n / 1000.0, 2);
    }

    std::shared_ptr<sim::TSimInstrument> Model;
    std::unique_ptr<TKX520> Sim;
    sim::TSimUsbBackend* UsbSim = nullptr;
    HWND Pump = 0;
    HWND Owner = 0;
    bool bPumping = false;
    bool bInUpdate = false;
    std::function<void()> EachUpdate;
    int Finished = 0;
    int Removed = 0;
    std::array<int32_t, 3> SavedBases{};
};

} // namespace

TEST_F(TransSim, GeneratorSineRecordEndsByItselfWithHalfPeriodsOf50Samples) {
    Connect(false);
    Record(1000);
    TSettings& s = *Services.Setting;
    EXPECT_FALSE(Sim->bStopTransientRecord) << "ended by itself";
    EXPECT_GT(Sim->lTransientIndex, 1000);
    EXPECT_EQ(Finished, 1);
    EXPECT_EQ(AutoDisk->Saves, 1);
    EXPECT_FALSE(Services.bTransientRecording);
    EXPECT_FALSE(W->StartButton->Down());
    EXPECT_DOUBLE_EQ(s.rHorGain(), 1.0);
    EXPECT_EQ(W->lIndexOffset, 0);

    // Channel 1 crosses zero every half period: 0.5 s, 50 samples.
    const uint16_t* b = Sim->ChannelData[1];
    std::vector<int32_t> crossings;
    for (int32_t i = TKX520::lTransientExtra + 1; i < TKX520::lTransientExtra + 1000; ++i)
        if ((b[i - 1] >= 0x8000) != (b[i] >= 0x8000)) crossings.push_back(i);
    ASSERT_GE(crossings.size(), 18u);
    for (size_t k = 1; k < crossings.size(); ++k)
        EXPECT_NEAR(crossings[k] - crossings[k - 1], 50, 1) << k;
    // The trace of the whole record: one column per two samples, the sine's
    // highest and lowest columns at opposite sides of the centre row.
    const TTraceBuffer& t = W->Sink.Slots[1];
    int32_t top = 0, bottom = 0;
    for (int c = 1; c <= 500; ++c) {
        top = std::min(top, t[2 * c]);
        bottom = std::max(bottom, t[2 * c - 1]);
    }
    EXPECT_LT(top, -50);
    EXPECT_GT(bottom, 50);
}

TEST_F(TransSim, UnplugMidRecordEndsItOnceAndUnlocksTheWindow) {
    Connect(true);
    EachUpdate = [this] {
        if (Sim->lTransientIndex >= 100 && UsbSim->Instrument() && Removed == 0) UsbSim->Unplug();
    };
    Record(1000);
    EXPECT_EQ(Removed, 1);
    EXPECT_TRUE(Sim->bStopTransientRecord);
    EXPECT_LT(Sim->lTransientIndex, 1000);
    EXPECT_EQ(AutoDisk->Saves, 1) << "the record is saved once";
    EXPECT_FALSE(Services.bTransientRecording);
    EXPECT_FALSE(W->StopButton->Enabled());
    EXPECT_FALSE(W->StartButton->Down());
    EXPECT_TRUE(W->EraseButton->Enabled());
    // Without the instrument a start only releases the button.
    W->StartButtonClick(W);
    EXPECT_FALSE(W->StartButton->Down());
    EXPECT_EQ(AutoDisk->Saves, 1);
}

TEST_F(TransSim, ARecordStoppedAt40PercentKeepsItsLengthOnLpt) {
    StoppedRecordKeepsItsLength(false);
}

TEST_F(TransSim, ARecordStoppedAt40PercentKeepsItsLengthOnUsb) {
    StoppedRecordKeepsItsLength(true);
}

namespace {

// Channel 1's trace: every drawn column at the one row of a level signal
// (within the simulator's noise), the drawn columns one run from column 1
// on, and how many there are.
int DrawnLevelColumns(const TTraceBuffer& t, int columns) {
    const int32_t row = t[1];
    int drawn = 0;
    for (int c = 1; c <= columns; ++c) {
        if (t[2 * c - 1] == NoTraceColumn) continue;
        EXPECT_EQ(drawn, c - 1) << "column " << c << " after an empty one";
        EXPECT_NEAR(t[2 * c - 1], row, 2) << "column " << c;
        EXPECT_NEAR(t[2 * c], row, 2) << "column " << c;
        ++drawn;
    }
    return drawn;
}

} // namespace

// A 0.5 V level recorded 1,000 samples long, stopped at 40 % and complete,
// on both paths: while it grows, after the stop and at the end the trace
// ends at the last sample, with no drop to the zero row (40 pixels away)
// and nothing after it.
TEST_F(TransSim, TheTraceEndsAtTheLastSampleWhileItGrowsAndAfterTheEnd) {
    sim::TSimParams level;
    level.Channel[0] = {sim::TShape::Dc, 0, 0, 0.5};
    level.Loopback = false; // the level itself, not the generator's output
    for (bool usb : {false, true}) {
        for (bool stop : {true, false}) {
            SCOPED_TRACE(testing::Message() << (usb ? "USB" : "LPT1") << (stop ? " stopped" : ""));
            Connect(usb, level);
            // The columns of the view that begin at a buffer index before end.
            auto columnsBefore = [&](int64_t end) {
                int n = 0;
                for (int c = 1; c <= 501; ++c)
                    if (TransColumnStart(c, W->rSamplesPerPixel, Services.Setting->lHorOffset()) +
                            int64_t{W->lIndexOffset} <
                        end)
                        ++n;
                return n;
            };
            int updates = 0;
            EachUpdate = [&] {
                // The newest sample at buffer index newest, the record's last
                // at 1,000 + the index offset - 1.
                const int32_t newest = Sim->lTransientIndex;
                const int drawn = DrawnLevelColumns(W->Sink.Slots[1], 501);
                EXPECT_EQ(drawn, columnsBefore(std::min(newest + 1, 1000 + W->lIndexOffset)))
                    << "sample " << newest;
                EXPECT_TRUE(newest <= 10 || drawn > 0) << "sample " << newest;
                ++updates;
                if (stop && newest >= 400) W->StopButtonClick(W->StopButton);
            };
            Record(1000);
            EachUpdate = nullptr;
            EXPECT_GT(updates, stop ? 30 : 100); // LPT1 calls back every fifth sample
            ASSERT_EQ(Finished, 1);
            EXPECT_NE(W->Sink.Slots[1][1], 0) << "the level is not at the zero row";
            const int drawn = DrawnLevelColumns(W->Sink.Slots[1], 501);
            EXPECT_EQ(W->lIndexOffset, 0);
            if (stop) {
                EXPECT_EQ(drawn, columnsBefore(Sim->lTransientMeasured));
                EXPECT_GT(drawn, 150);
                EXPECT_LT(drawn, 220);
            } else {
                EXPECT_EQ(drawn, 501) << "a complete record fills the graph";
            }
            W->Free();
            W = nullptr;
            Finished = 0;
        }
    }
}
