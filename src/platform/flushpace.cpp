/*
 * Turns the times since the last round and the last input into the next copy step, without keeping
 * state.
 */
#include "platform/flushpace.h"

namespace kardeno {

int64_t FlushPaceNs(int64_t frameNs, int64_t msSinceUserInput) {
    return msSinceUserInput < kFlushUserWorksMs ? frameNs : 2 * frameNs;
}

TFlushPlan PlanFlush(int64_t sinceRoundNs, int64_t frameNs, int64_t msSinceUserInput,
                     bool deferred) {
    const int64_t pace = FlushPaceNs(frameNs, msSinceUserInput);
    const int64_t elapsed = sinceRoundNs < 0 ? pace : sinceRoundNs;
    if (elapsed >= pace) return {deferred ? TFlushPlan::RoundInEventLoop : TFlushPlan::RoundNow};
    // With a 16 ms frame, a 32 ms pace and 10 ms elapsed, 22 + 4 gives 26 ms; the 999999 rounds
    // up.
    return {TFlushPlan::WakeUp, (pace - elapsed + frameNs / 4 + 999999) / 1000000};
}

} // namespace kardeno
