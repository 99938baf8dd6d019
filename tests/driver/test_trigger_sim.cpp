// Records taken the way the program takes them (search, settings,
// StartMeasuring, the polling timer on a hand-moved clock) from the simulated
// instrument on either connection: where the trigger sample lands, how
// successive records differ, and what a long wait leaves for the exit.
#include "driver/adkx520.h"
#include "driver/checkpp.h"
#include "platform/portaccess.h"
#include "platform/timer.h"
#include "sim/instrument.h"

#include "support_usbfake.h"

#include <set>

namespace kardeno::test {
namespace {

// One record as the driver delivered it, with what the model knows of it.
struct TRecord {
    std::vector<uint16_t> Samples[2];
    uint64_t TriggerSample = 0;
    uint8_t AtTrigger[2] = {}; // the model's codes at the trigger sample
    uint8_t Before[2] = {};    // and at the one before
    int32_t Unfilled = 0;      // leading positions without a sample
    uint64_t ReadyMs = 0;      // the clock when it came
    sim::TComparator Comparator[2];
};

class SimRecords : public UsbFixture {
protected:
    void TearDown() override {
        Driver.reset();
        UsbFixture::TearDown();
    }
    // The simulated instrument on LPT1 or USB, both channels at frequency.
    void Connect(bool usb, double frequency) {
        Driver.reset();
        sim::TSimParams params;
        params.Channel[0].Frequency = params.Channel[1].Frequency = frequency;
        Model = std::make_shared<sim::TSimInstrument>(params);
        ConnectSimulator(Model, usb);
        Driver = std::make_unique<TKX520>();
        ASSERT_TRUE(Driver->SearchInstrument());
        Driver->SetmMeasureMode(mCh12);
        Driver->SetrTrigTimeOut(-1); // wait for the signal's own trigger
        for (int ch = 1; ch <= 2; ++ch) {
            Driver->SetAutoRanging(ch, false);
            Driver->SetTriggerLevel(ch, 128);
            Driver->SetTriggerHysteresis(ch, 10);
        }
    }
    void Set(double rate, int32_t length, TTrigSource source, uint8_t kind) {
        Driver->SetrSampleFreq(rate);
        Driver->SetlRecordLength(length);
        Driver->SetlPostSamples(length - length * 3 / 10);
        Driver->SettsTriggerSource(source);
        Driver->SetTriggerKind(1, kind);
    }
    // Polls until count records have come (or limitMs have passed).
    std::vector<TRecord> Measure(size_t count, uint64_t limitMs) {
        std::vector<TRecord> records;
        Driver->OnMeasurementReady = [&](TObject*) {
            if (records.size() >= count) return;
            TRecord r;
            const int32_t n = Driver->lRecordLength() + 10;
            const uint64_t t = Model->TriggerSample();
            r.TriggerSample = t;
            r.Unfilled = Driver->lUnfilledSamples;
            r.ReadyMs = Clock.TickMs();
            for (int ch = 1; ch <= 2; ++ch) {
                r.Samples[ch - 1].assign(Driver->ChannelData[ch], Driver->ChannelData[ch] + n);
                r.AtTrigger[ch - 1] = Model->Code(ch, t);
                r.Before[ch - 1] = t > 0 ? Model->Code(ch, t - 1) : 0;
                r.Comparator[ch - 1] = Model->Comparator(ch);
            }
            records.push_back(std::move(r));
        };
        Driver->StartMeasuring();
        for (uint64_t ms = 0; ms < limitMs && records.size() < count; ms += 5)
            Clock.Advance(5);
        Driver->StopMeasuring();
        Driver->OnMeasurementReady = nullptr;
        return records;
    }

    std::shared_ptr<sim::TSimInstrument> Model;
    std::unique_ptr<TKX520> Driver;
};

// Whether channel i's samples pass its comparator's level at index pre.
bool PassesAt(const TRecord& r, int i, int32_t pre) {
    const sim::TComparator& c = r.Comparator[i];
    const int at = r.Samples[i][pre] >> 8, before = r.Samples[i][pre - 1] >> 8;
    return c.Falling ? at <= c.Second && before > c.Second : at >= c.Second && before < c.Second;
}

TEST_F(SimRecords, TheTriggerSampleLandsAtThePreTriggerLength) {
    struct Trigger {
        TTrigSource source;
        uint8_t kind;
    } triggers[] = {
        {tsCh1, tkRising},  {tsCh1, tkFalling}, {tsCh2, tkRising},
        {tsCh2, tkFalling}, {tsOr, tkRising},
    };
    int late = 0; // records whose trigger came after a full record's samples
    for (bool usb : {false, true}) {
        for (double rate : {50e6, 1e6, 1e5, 1e3}) {
            for (int32_t length : {1000, 65520}) {
                // A sine (channel 1) and a square (channel 2) of 250 samples a
                // period, or of three records: a trigger before the
                // pre-trigger samples are in, or after the memory wrapped.
                for (int32_t period : {250, 3 * length}) {
                    Connect(usb, rate / period);
                    for (const Trigger& t : triggers) {
                        SCOPED_TRACE(testing::Message()
                                     << (usb ? "USB " : "LPT1 ") << rate << " Hz, " << length
                                     << " samples, period " << period << ", source "
                                     << int(t.source) << ", kind " << int(t.kind));
                        Set(rate, length, t.source, t.kind);
                        const uint64_t waitMs =
                            static_cast<uint64_t>((5.0 * period + 2.0 * length) / rate * 1000);
                        const std::vector<TRecord> records = Measure(1, waitMs + 2000);
                        ASSERT_EQ(records.size(), 1u);
                        ASSERT_NEAR(Model->SampleRate(), rate, rate * 1e-9);
                        const TRecord& r = records[0];
                        const int32_t pre = Driver->lPreSamples();
                        if (r.TriggerSample >= static_cast<uint64_t>(length)) ++late;
                        // Both channels show their trigger-sample codes at pre.
                        for (int i = 0; i < 2; ++i)
                            EXPECT_EQ(r.Samples[i][pre], r.AtTrigger[i] << 8)
                                << "channel " << i + 1;
                        // On LPT1 the memory's first address is not read: a
                        // trigger at sample 1 has no sample before it.
                        if (r.TriggerSample < 2) continue;
                        for (int i = 0; i < 2; ++i)
                            EXPECT_EQ(r.Samples[i][pre - 1], r.Before[i] << 8)
                                << "channel " << i + 1;
                        if (t.source == tsOr) {
                            EXPECT_TRUE(PassesAt(r, 0, pre) || PassesAt(r, 1, pre));
                        } else {
                            EXPECT_TRUE(PassesAt(r, t.source == tsCh1 ? 0 : 1, pre));
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(late, 10) << "records read from a wrapped or filled memory, too";
}

// The instrument would take the sine's first crossing after a record's
// start, long before a pre-trigger part of milliseconds is sampled: the
// driver lets the trigger act only once that part is in, so every record
// holds samples from its first position on. A trigger time-out counts from
// then too: a forced record is filled as well.
TEST_F(SimRecords, RecordsHoldSamplesBeforeTheirTrigger) {
    const struct {
        double Rate;
        int32_t Pre; // of 1000 samples
        bool Forced; // the level above the sine, a time-out of 100 ms
    } cases[] = {{1e5, 1000, false}, {1e5, 500, false}, {1e4, 1000, false}, {2e3, 900, true}};
    for (bool usb : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (usb ? "USB " : "LPT1 ") << c.Rate << " Hz, pre "
                                            << c.Pre << (c.Forced ? ", forced" : ""));
            Connect(usb, 1000);
            Set(c.Rate, 1000, tsCh1, tkRising);
            Driver->SetlPostSamples(1000 - c.Pre);
            if (c.Forced) {
                Driver->SetTriggerLevel(1, 250);
                Driver->SetrTrigTimeOut(0.1);
            }
            const uint64_t start = Clock.TickMs();
            const std::vector<TRecord> records = Measure(3, 20000);
            ASSERT_EQ(records.size(), 3u);
            const double preMs = c.Pre / c.Rate * 1000;
            for (const TRecord& r : records) {
                EXPECT_EQ(r.Unfilled, 0);
                EXPECT_GE(r.TriggerSample, static_cast<uint64_t>(c.Pre));
                for (int i = 0; i < 2; ++i)
                    EXPECT_NE(r.Samples[i][1], 0x8000) << "channel " << i + 1;
            }
            EXPECT_GE(static_cast<double>(records[0].ReadyMs - start),
                      preMs + (c.Forced ? 100 : 0));
        }
}

TEST_F(SimRecords, SuccessiveRecordsStartAtOtherPhases) {
    Connect(false, 1000);
    Set(1e6, 1000, tsCh1, tkRising);
    const std::vector<TRecord> records = Measure(10, 2000);
    ASSERT_EQ(records.size(), 10u);
    // The rising crossing comes at another sample of each acquisition.
    std::set<uint64_t> triggers;
    for (const TRecord& r : records)
        triggers.insert(r.TriggerSample);
    EXPECT_EQ(triggers.size(), 10u);
}

TEST_F(SimRecords, TenMinutesWithoutATriggerLeaveNothingForTheExit) {
    for (bool usb : {false, true}) {
        SCOPED_TRACE(usb ? "USB" : "LPT1");
        Connect(usb, 1000);
        Set(50e6, 1000, tsCh1, tkRising);
        Driver->SetTriggerLevel(1, 250); // above the sine
        Driver->StartMeasuring();
        Clock.Advance(1000);
        const uint64_t afterOneSecond = Model->CodesComputed();
        Clock.Advance(10 * 60 * 1000);
        EXPECT_TRUE(Model->Running());
        EXPECT_FALSE(Model->Triggered());
        EXPECT_EQ(Model->CodesComputed(), afterOneSecond) << "polling computes no samples";
        // The exit: polling stops, the front end is set safe, the port closes.
        Driver->StopMeasuring();
        Driver->ReleaseInstrument();
        EXPECT_EQ(Model->CodesComputed(), afterOneSecond);
        Driver.reset();
        EXPECT_EQ(Model->CodesComputed(), afterOneSecond);
    }
}

} // namespace
} // namespace kardeno::test
