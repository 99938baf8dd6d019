// Timers and the manual time source.
//
// All timers run on the GUI thread from one scheduler, on the program's time
// source (sysutils.h). Under the system source one precise Qt timer wakes the
// scheduler for the earliest due timer (no 10-16 ms floor); under a
// TManualTimeSource nothing fires by itself: Advance moves the clock and fires
// what falls due, in order.
//
// Rules:
//   - Enabled or Interval set to its current value does nothing; a new
//     Interval restarts the period from now; Interval 0 stops the timer.
//   - A handler may change, disable or free its own timer: after a free it
//     gets no further tick (the scheduler keeps the handler alive until it
//     returns, so freeing inside it is safe).
//   - A timer is not re-entered while its handler runs (nor while the message
//     box of an exception from it shows); other timers tick in nested loops.
//   - Ticks never pile up: a timer late by several periods ticks once, and
//     its next tick falls one interval later.
//   - An exception from OnTimer is logged and shown (Application) and the
//     timer goes on.
#pragma once

#include "platform/classes.h"
#include "platform/sysutils.h"

#include <atomic>
#include <cstdint>

namespace kardeno {

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner = nullptr);
    ~TTimer() override;
    const char* ClassName() const override { return "TTimer"; }

    // Runs from construction: Enabled, Interval 1000 ms.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    unsigned Interval() const { return FInterval; } // milliseconds
    void SetInterval(unsigned value);

    TNotifyEvent OnTimer;

private:
    friend struct TTimerScheduler;
    friend class TManualTimeSource;
    bool FEnabled = true;
    unsigned FInterval = 1000;
    bool FScheduled = false;
    bool FInHandler = false;
    uint64_t FDue = 0;
    uint64_t FSeq = 0;
    uint64_t FLastWake = 0;
    bool* FFreedFlag = nullptr; // set while the handler runs
};

// A clock that moves only when told: for tests and replays.
class TManualTimeSource : public TTimeSource {
public:
    // Starts at tick startTick and at 5 March 2004, 12:00.
    explicit TManualTimeSource(uint64_t startTick = 1000000);
    // Puts the system source back if this one is installed.
    ~TManualTimeSource() override;

    uint64_t TickMs() override { return FNow.load(); }
    TDateTime LocalNow() override;
    // Moves the clock at once without firing timers.
    void Wait(uint64_t ms) override { FNow += ms; }

    // SetTimeSource(this).
    void Install();
    // Moves the clock by ms, firing each timer that falls due on the way in
    // the order of their due times (when this source is installed).
    void Advance(uint64_t ms);
    // The local date and time at the current tick.
    void SetLocalNow(TDateTime now);

private:
    std::atomic<uint64_t> FNow;
    uint64_t FDateTick; // the tick at which the clock showed FDate
    TDateTime FDate;
};

// Waits ms milliseconds on the program's time source (blocks under the
// system source; moves a manual clock without firing timers).
void Sleep(unsigned ms);

} // namespace kardeno
