// The pace of copies to the screen, checked on made-up times: at most one
// round per pace, the last drawing always out within a pace and a quarter
// frame, a frame's pace while the user works a window.
#include "platform/flushpace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace kardeno;

namespace {

constexpr int64_t kPaceMs = 1000000;
constexpr int64_t kPaceFrame = 16666667; // 60 Hz
constexpr int64_t kPaceQuiet = 1000000;  // no input for a long time

TEST(FlushPace, PlanForEachRequest) {
    struct Case {
        int64_t sinceRound, sinceInputMs;
        bool deferred;
        TFlushPlan::TStep step;
        int64_t wakeUpMs;
    };
    const Case cases[] = {
        {-1, kPaceQuiet, false, TFlushPlan::RoundNow, 0},        // the first round
        {-1, kPaceQuiet, true, TFlushPlan::RoundInEventLoop, 0}, // ... of a canvas still drawing
        {2 * kPaceFrame, kPaceQuiet, false, TFlushPlan::RoundNow, 0},   // a whole pace has passed
        {2 * kPaceFrame - 1, kPaceQuiet, false, TFlushPlan::WakeUp, 5}, // a quarter frame later
        {10 * kPaceMs, kPaceQuiet, false, TFlushPlan::WakeUp, 28},      // 33.3 - 10 + 4.2 ms
        {0, kPaceQuiet, true, TFlushPlan::WakeUp, 38},                  // deferred waits as well
        {kPaceFrame, 0, false, TFlushPlan::RoundNow, 0},                // the user works: one frame
        {kPaceFrame, kFlushUserWorksMs - 1, false, TFlushPlan::RoundNow, 0},
        {kPaceFrame, kFlushUserWorksMs, false, TFlushPlan::WakeUp, 21}, // input too long ago
        {10 * kPaceMs, 5, false, TFlushPlan::WakeUp, 11},               // 16.7 - 10 + 4.2 ms
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sinceRound << " ns, input " << c.sinceInputMs
                                          << " ms, deferred " << c.deferred);
        const TFlushPlan plan = PlanFlush(c.sinceRound, kPaceFrame, c.sinceInputMs, c.deferred);
        EXPECT_EQ(plan.Step, c.step);
        if (c.step == TFlushPlan::WakeUp) {
            EXPECT_EQ(plan.WakeUpMs, c.wakeUpMs);
        }
    }
}

// Records drawn every period for a second, then nothing: the rounds the
// plan gives, with a wake-up that, once set, stays until it fires (as the
// screen's flush clock keeps it).
struct TPaceTimeline {
    std::vector<int64_t> Rounds; // ns
    int64_t LastRecord = 0;
};

TPaceTimeline RunRecords(int64_t periodNs, int64_t sinceInputMs) {
    TPaceTimeline t;
    int64_t lastRound = -1;
    int64_t wakeUp = -1; // absolute ns, -1 when none is set
    bool pending = false;
    auto round = [&](int64_t now) {
        t.Rounds.push_back(now);
        lastRound = now;
        wakeUp = -1;
        pending = false;
    };
    for (int64_t now = 0; now < 1000 * kPaceMs; now += periodNs) {
        if (wakeUp >= 0 && wakeUp <= now) round(wakeUp);
        t.LastRecord = now;
        pending = true;
        const TFlushPlan plan =
            PlanFlush(lastRound < 0 ? -1 : now - lastRound, kPaceFrame, sinceInputMs, false);
        if (plan.Step == TFlushPlan::RoundNow)
            round(now);
        else if (plan.Step == TFlushPlan::WakeUp && wakeUp < 0)
            wakeUp = now + plan.WakeUpMs * kPaceMs;
    }
    if (pending && wakeUp >= 0) round(wakeUp);
    return t;
}

TEST(FlushPace, RecordsAt200PerSecondGoOutAtMostOncePerPaceAndTheLastOneAlways) {
    struct Case {
        int64_t sinceInputMs;
        int64_t pace;
    };
    for (const Case c : {Case{kPaceQuiet, 2 * kPaceFrame}, Case{0, kPaceFrame}}) {
        SCOPED_TRACE(c.sinceInputMs == 0 ? "the user works a window" : "records alone");
        const TPaceTimeline t = RunRecords(5 * kPaceMs, c.sinceInputMs);
        ASSERT_FALSE(t.Rounds.empty());
        for (size_t i = 1; i < t.Rounds.size(); ++i)
            EXPECT_GE(t.Rounds[i] - t.Rounds[i - 1], c.pace) << "round " << i;
        // 30 rounds a second for records alone, 60 while the user works.
        EXPECT_LE(t.Rounds.size(), static_cast<size_t>(1000 * kPaceMs / c.pace) + 1);
        EXPECT_GE(t.Rounds.size(), static_cast<size_t>(1000 * kPaceMs / (c.pace + kPaceFrame / 4)));
        // The last record goes out by itself, within a pace and a quarter
        // frame (plus the millisecond the wake-up is rounded up to).
        EXPECT_GE(t.Rounds.back(), t.LastRecord);
        EXPECT_LE(t.Rounds.back() - t.LastRecord, c.pace + kPaceFrame / 4 + kPaceMs);
    }
}

TEST(FlushPace, ARecordAfterAQuietPaceGoesOutAtOnce) {
    // One record every 100 ms: each one finds the pace over.
    const TPaceTimeline t = RunRecords(100 * kPaceMs, kPaceQuiet);
    ASSERT_EQ(t.Rounds.size(), 10u);
    for (size_t i = 0; i < t.Rounds.size(); ++i)
        EXPECT_EQ(t.Rounds[i], static_cast<int64_t>(i) * 100 * kPaceMs);
}

} // namespace
