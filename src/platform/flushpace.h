// The pace of copies from the backing stores to the screen, as plain
// arithmetic on times, so that its rules can be checked without a clock.
//
// Drawing into a store is immediate; what the window system gets goes out in
// rounds, at most one per pace: two screen frames for drawing that comes by
// itself (a live trace at half the screen's rate looks as smooth and costs
// half the copies), one frame while the user works a window (a dragged
// cursor follows the pointer). A request after a quiet pace goes out at once;
// one within a pace of the last round waits until a quarter frame past the
// pace's end, so that records arriving every few milliseconds bring the round
// along in their own wake-up and the program does not wake once more only to
// copy. The wake-up is there for the last drawing, which always goes out.
#pragma once

#include <cstdint>

namespace kardeno {

// Within this many milliseconds of the user's mouse or keyboard input, the
// pace is one frame.
inline constexpr int64_t kFlushUserWorksMs = 300;

// The time between rounds, in nanoseconds.
int64_t FlushPaceNs(int64_t frameNs, int64_t msSinceUserInput);

struct TFlushPlan {
    enum TStep {
        RoundNow,         // copy at once
        RoundInEventLoop, // copy when the event loop next runs
        WakeUp,           // copy at a wake-up WakeUpMs from now
    };
    TStep Step;
    int64_t WakeUpMs = 0; // WakeUp only: whole milliseconds, rounded up
};

// What a request for a copy does. sinceRoundNs: the time since the last
// round, negative when none went out yet. deferred: the request comes from a
// canvas that has only begun to draw, so even a due round waits for the
// event loop.
TFlushPlan PlanFlush(int64_t sinceRoundNs, int64_t frameNs, int64_t msSinceUserInput,
                     bool deferred);

} // namespace kardeno
