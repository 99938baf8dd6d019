// The shared slow-sampling loop over a scripted connection: gaps, repeats,
// the stop flag, untrusted indices, callbacks and the end.
#include "driver/streaming.h"
#include "driver_fixture.h"
#include "platform/messages.h"

#include <deque>

namespace kardeno::test {
namespace {

// Answers the polls from a script; when it runs out, the recorder stops.
class TScriptLink : public TTransientLink {
public:
    // One scripted answer. Sample is the value for channel 1; Poll derives that of channel 2 from
    // it.
    struct TStep {
        int32_t Index;
        uint16_t Sample;
    };
    std::deque<TStep> Script;
    int32_t Divisor = 1;
    std::vector<std::string> Log;

    void Start() override { Log.push_back("Start"); }
    int32_t CallbackDivisor(Extended) const override { return Divisor; }
    // Once the script is used up, this raises the stop flag and repeats the last answer, so the
    // loop still has one poll to handle. That is why the script 0, 1, 4 leads to updates 0, 1, 4,
    // 4.
    TTransientPoll Poll(uint8_t) override {
        if (Script.empty()) {
            D->bStopTransientRecord = true; // the last answer once more
        } else {
            Last = Script.front();
            Script.pop_front();
        }
        TTransientPoll p;
        p.Index = Last.Index;
        p.Sample[0] = Last.Sample;
        // One higher than channel 1, so that a mix-up of the two buffers shows.
        p.Sample[1] = static_cast<uint16_t>(Last.Sample + 1);
        return p;
    }
    void ReadBack(uint8_t channels) override {
        Log.push_back("ReadBack " + std::to_string(channels));
    }

    // Set by the fixture before any run, because Poll needs it to raise the stop flag.
    TKX520* D = nullptr;

private:
    // Also the answer to the first poll when the script is empty from the start.
    TStep Last{0, 0};
};

// Runs RunTransientRecord over the scripted link. Both buffers are filled to their full size with
// a marker beforehand, so a test can tell which words the loop wrote, including those past the end
// of the record.
class Streaming : public DriverFixture {
protected:
    void SetUp() override {
        DriverFixture::SetUp();
        Link.D = Driver.get();
        Driver->bInstrumentFound = true;
        Driver->SetmMeasureMode(mCh1);
        Driver->SetlRecordLength(1000);
        for (int ch = 1; ch <= 2; ++ch)
            std::fill_n(Driver->ChannelData[ch], kChannelBufferWords, kUntouched);
        Driver->OnTransientUpdate = [this](TObject*) {
            Updates.push_back(Driver->lTransientIndex);
        };
    }
    // Replaces whatever an earlier run left of the script, but keeps Log and Updates; a test that
    // runs twice clears them itself where it matters.
    void Run(std::vector<TScriptLink::TStep> steps) {
        Link.Script.assign(steps.begin(), steps.end());
        RunTransientRecord(*Driver, Link);
    }
    static constexpr uint16_t kUntouched = 0x1234;
    TScriptLink Link;
    std::vector<int32_t> Updates;
};

TEST_F(Streaming, GapsAreFilledWithTheLastStoredValue) {
    Run({{0, 0x1000}, {1, 0x2000}, {4, 0x5000}});
    const uint16_t* b = Driver->ChannelData[1];
    EXPECT_EQ((std::vector<uint16_t>{b[0], b[1], b[2], b[3], b[4]}),
              (std::vector<uint16_t>{0x1000, 0x2000, 0x2000, 0x2000, 0x5000}));
    EXPECT_TRUE(Driver->bSamplesSkipped);
    EXPECT_EQ(Driver->ChannelData[2][0], kUntouched) << "only the measured channel";
    EXPECT_EQ(Updates, (std::vector<int32_t>{0, 1, 4, 4})) << "the stop ends with one more";
}

TEST_F(Streaming, RepeatsOverwriteAndOnlyIndexZeroCallsBackAgain) {
    Driver->SetmMeasureMode(mCh12);
    Run({{0, 0x1000}, {0, 0x1100}, {1, 0x2000}, {1, 0x2100}, {2, 0x3000}});
    EXPECT_EQ(Driver->ChannelData[1][0], 0x1100);
    EXPECT_EQ(Driver->ChannelData[1][1], 0x2100);
    EXPECT_EQ(Driver->ChannelData[2][1], 0x2101);
    EXPECT_FALSE(Driver->bSamplesSkipped);
    // The second answer for index 1 replaces the sample without a callback, while index 0 calls
    // back both times. The last 2 comes from the poll that raised the stop flag.
    EXPECT_EQ(Updates, (std::vector<int32_t>{0, 0, 1, 2, 2}));
    EXPECT_EQ(Link.Log, (std::vector<std::string>{"Start", "ReadBack 3"}));
}

TEST_F(Streaming, RecordLengthAndTheEnd) {
    std::vector<std::string> order;
    const HWND owner = AllocateHWnd([&](TMessage& m) {
        if (m.Msg == WM_TRANSIENTFINISHED && m.WParam == 0 && m.LParam == 0)
            order.push_back("1036");
    });
    Driver->hOwnerWindow = owner;
    // Notes how many messages are waiting at the time of the callback: "ready 0" shows that the
    // finish message is posted only after this handler has run.
    Driver->OnMeasurementReady = [&](TObject*) {
        order.push_back("ready " + std::to_string(PostedMessageCount()));
    };
    std::vector<TScriptLink::TStep> steps;
    // Exactly as many steps as the loop polls. One fewer would exhaust the script and raise the
    // stop flag, which is expected to stay false below.
    for (int32_t i = 0; i <= 1003; ++i)
        steps.push_back({i, static_cast<uint16_t>(i << 4)});
    Run(steps);
    // The requested 1000 becomes 1001, the post samples are one more at 1002, and the difference
    // leaves -1 pre samples. The record ends when the index passes 1002.
    EXPECT_EQ(Driver->lRecordLength(), 1001);
    EXPECT_EQ(Driver->lPostSamples(), 1002);
    EXPECT_EQ(Driver->lPreSamples(), -1);
    EXPECT_EQ(Driver->rTrigTimeOut(), 0);
    EXPECT_EQ(Driver->lTransientIndex, 1003) << "ends past the last index";
    EXPECT_FALSE(Driver->bStopTransientRecord);
    DispatchPostedMessages();
    EXPECT_EQ(order, (std::vector<std::string>{"ready 0", "1036"}));
    DeallocateHWnd(owner);
}

TEST_F(Streaming, IndexBeyondTheRecordEndsItInsideTheBuffers) {
    Run({{0, 0x1000}, {70000, 0x7000}});
    // 70000 is cut to 1003, the first index past the end. The gap from 1 to 1002 is filled with
    // 0x1000, the new sample goes to 1003, and 1004 keeps the marker.
    EXPECT_EQ(Driver->lTransientIndex, 1003);
    EXPECT_TRUE(Driver->bSamplesSkipped);
    EXPECT_FALSE(Driver->bStopTransientRecord) << "ended as a complete record";
    EXPECT_EQ(Driver->ChannelData[1][1002], 0x1000);
    EXPECT_EQ(Driver->ChannelData[1][1003], 0x7000);
    EXPECT_EQ(Driver->ChannelData[1][1004], kUntouched);
}

TEST_F(Streaming, NoLoopWithoutMeasuredChannelsAndNothingWithoutInstrument) {
    // This mode gives an empty channel mask: nothing is polled, but the start, the read-back and
    // the ready callback still take place. Without an instrument none of them do, so the count
    // stays at 1.
    Driver->SetmMeasureMode(mXY);
    Run({{0, 0x1000}});
    EXPECT_TRUE(Updates.empty());
    EXPECT_EQ(Link.Log, (std::vector<std::string>{"Start", "ReadBack 0"}));
    EXPECT_EQ(MeasurementsReady, 1);

    Driver->bInstrumentFound = false;
    Link.Log.clear();
    Run({{0, 0x1000}});
    EXPECT_TRUE(Link.Log.empty());
    EXPECT_EQ(MeasurementsReady, 1);
}

TEST_F(Streaming, ParallelCallbacksAreThinnedOut) {
    const std::pair<Extended, int32_t> divisors[] = {{20, 1}, {25, 2}, {30, 2}, {35, 3},
                                                     {45, 4}, {50, 4}, {60, 5}};
    for (const auto& [rate, divisor] : divisors)
        EXPECT_EQ(ParallelCallbackDivisor(rate), divisor) << rate;
    // With a divisor of 2 only even indices call back. The script ends at 5, and the repeated poll
    // at the stop does not force a callback for it.
    Link.Divisor = 2;
    Run({{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}});
    EXPECT_EQ(Updates, (std::vector<int32_t>{0, 2, 4}));
}

// An instrument sampling on the program's clock: sample n comes at n
// periods after the start; counts the polls.
class TClockLink : public TTransientLink {
public:
    explicit TClockLink(Extended periodNs) : PeriodNs(periodNs) {}
    void Start() override { StartNs = TimeSource().TickNs(); }
    int32_t CallbackDivisor(Extended) const override { return 1; }
    TTransientPoll Poll(uint8_t) override {
        ++Polls;
        TTransientPoll p;
        // Whole periods since the start, cut down: 25 ms at a period of 10 ms gives index 2. A
        // poll that comes too late therefore skips indices, and the loop reports skipped samples.
        p.Index = static_cast<int32_t>((TimeSource().TickNs() - StartNs) / PeriodNs);
        p.Sample[0] = static_cast<uint16_t>(p.Index << 4);
        return p;
    }
    // Left empty so that the buffers keep exactly what the polls stored.
    void ReadBack(uint8_t) override {}

    Extended PeriodNs;
    uint64_t StartNs = 0;
    int Polls = 0;
};

TEST_F(Streaming, SlowSamplesAreAwaitedInTheMessageLoopWithoutLosingOne) {
    // The fastest slow sampling (10 ms), then one a second: the loop waits
    // for each sample (here the manual clock moves on while it waits) and
    // polls a few times per sample instead of without end.
    for (const Extended rate : {100.0L, 1.0L}) {
        SCOPED_TRACE(static_cast<double>(rate));
        Driver->SetrSampleFreq(rate);
        Driver->SetlRecordLength(200);
        Updates.clear();
        int posted = 0;
        const HWND window = AllocateHWnd([&](TMessage&) { ++posted; });
        Driver->OnTransientUpdate = [&](TObject*) {
            Updates.push_back(Driver->lTransientIndex);
            PostMessage(window, WM_USER); // handled while the loop waits
        };
        TClockLink link(1e9L / rate);
        const uint64_t start = Clock.TickMs();
        RunTransientRecord(*Driver, link);
        EXPECT_EQ(Driver->lTransientIndex, 203);
        EXPECT_FALSE(Driver->bSamplesSkipped);
        for (int32_t i = 0; i <= 203; ++i)
            ASSERT_EQ(Driver->ChannelData[1][i], static_cast<uint16_t>(i << 4)) << i;
        EXPECT_GE(posted + 1, static_cast<int>(Updates.size())) << "all but the last one's";
        // Indices 0 to 203 make 204 samples. The limit of six polls for each would be far exceeded
        // by a loop that polls without waiting.
        EXPECT_LE(link.Polls, 6 * 204);
        // Index 203 is due after 203 periods: 2030 ms at 100 per second, 203,000 ms at one per
        // second. The tolerance is one period and 2 ms.
        EXPECT_NEAR(static_cast<double>(Clock.TickMs() - start), 203 * 1000 / rate,
                    1000 / rate + 2);
        DeallocateHWnd(window);
    }
}

TEST_F(Streaming, AClockThatDriftsCostsNoSampleAndNoExtraPolls) {
    // The instrument's clock 1 % slower or faster than its nominal rate over
    // 10,000 samples: the drift passes the wait's 2 ms lead after 200
    // samples at 100 per second, at once at one a second. The loop follows
    // the instrument's own period: a few polls per sample (each poll is a
    // wake-up) instead of one every millisecond once the drift passes the
    // lead, and no sample lost when the clock runs fast either.
    const struct {
        // Drift stretches the period, so 1.01 is an instrument that runs slow and 0.99 one that
        // runs fast: 10.1 ms or 9.9 ms instead of 10 ms.
        Extended Rate, Drift;
    } cases[] = {{100, 1.01L}, {1, 1.01L}, {100, 0.99L}, {1, 0.99L}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<double>(c.Rate) << " per second, drift "
                                        << static_cast<double>(c.Drift));
        Driver->SetrSampleFreq(c.Rate);
        Driver->SetlRecordLength(10000);
        TClockLink link(1e9L / c.Rate * c.Drift);
        RunTransientRecord(*Driver, link);
        const int32_t samples = Driver->lTransientIndex + 1;
        EXPECT_EQ(samples, 10004);
        EXPECT_FALSE(Driver->bSamplesSkipped);
        // From index 4096 on, the shifted value no longer fits 16 bits. The link and this
        // comparison cut it alike, so index 10003 is expected as 28976.
        for (int32_t i = 0; i < samples; ++i)
            ASSERT_EQ(Driver->ChannelData[1][i], static_cast<uint16_t>(i << 4)) << i;
        EXPECT_LE(link.Polls, 5 * samples);
    }
}

TEST_F(Streaming, StartProgramsContinuousSampling) {
    Driver->Register37Shadow = 0x11;
    Driver->Register40Shadow = 7;
    Rec->Calls.clear();
    // The empty script stops the loop at its first poll. The link's own Start only logs, so the
    // register writes recorded here come from the shared routine.
    Run({});
    std::vector<std::string> writes = Rec->CallsStartingWith("FWriteRegister");
    const std::vector<std::string> tail = {"FWriteRegister 41 3",   "FWriteRegister 42 0",
                                           "FWriteRegister 37 81",  "FWriteRegister 61 12",
                                           "FWriteRegister 36 126", "FWriteRegister 36 32",
                                           "FWriteRegister 61 14"};
    // Guards the iterator arithmetic below, which would start before the beginning if there were
    // fewer writes than expected. Comparing just the tail leaves the earlier writes free, while
    // their order at the end is fixed.
    ASSERT_GE(writes.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(writes.end() - tail.size(), writes.end()), tail);
    // Register 40 goes out as its shadow 7 with bit 0 cleared; in the tail, register 37 is its
    // shadow 0x11 with 0x40 added, which is 81.
    EXPECT_EQ(Count("FWriteRegister 40 6"), 1);
    EXPECT_EQ(Count("FWriteRegister 58 234"), 1) << "read-out position 1002";
}

} // namespace
} // namespace kardeno::test
