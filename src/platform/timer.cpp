#include "platform/timer.h"

#include "platform/application.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace kardeno {

// One scheduler for every timer; GUI thread only.
struct TTimerScheduler {
    std::vector<TTimer*> Active;
    TTimeSource* Source = nullptr;
    uint64_t Seq = 0;
    uint64_t WakeSerial = 0;
    QTimer* Wakeup = nullptr;
    uint64_t WakeDue = 0; // the tick Wakeup is set for, while it runs

    static TTimerScheduler& Get() {
        static auto* scheduler = new TTimerScheduler; // outlives static timers
        return *scheduler;
    }

    static bool Manual() { return dynamic_cast<TManualTimeSource*>(&TimeSource()) != nullptr; }

    // A new time source means a new clock: every running period restarts on it.
    void Sync() {
        if (Source == &TimeSource()) return;
        Source = &TimeSource();
        Disarm(); // set on the old clock
        uint64_t now = Source->TickMs();
        for (TTimer* t : Active) {
            t->FDue = now + t->FInterval;
            t->FSeq = ++Seq;
        }
    }

    void Schedule(TTimer* t) {
        Sync();
        t->FDue = TimeSource().TickMs() + t->FInterval;
        t->FSeq = ++Seq;
        if (!t->FScheduled) {
            t->FScheduled = true;
            Active.push_back(t);
        }
        Arm();
    }

    void Unschedule(TTimer* t) {
        if (!t->FScheduled) return;
        t->FScheduled = false;
        Active.erase(std::remove(Active.begin(), Active.end(), t), Active.end());
        Arm();
    }

    // The earliest timer due at or before limit that may fire now.
    TTimer* Earliest(uint64_t limit, bool onceThisWake) const {
        TTimer* best = nullptr;
        for (TTimer* t : Active) {
            if (t->FInHandler || t->FDue > limit) continue;
            if (onceThisWake && t->FLastWake == WakeSerial) continue;
            if (!best || t->FDue < best->FDue || (t->FDue == best->FDue && t->FSeq < best->FSeq))
                best = t;
        }
        return best;
    }

    void Fire(TTimer* t) {
        uint64_t now = TimeSource().TickMs();
        uint64_t next = t->FDue + t->FInterval;
        if (next <= now) next = now + t->FInterval; // late: no catching up
        t->FDue = next;
        t->FSeq = ++Seq;
        t->FLastWake = WakeSerial;
        t->FInHandler = true;
        bool freed = false;
        t->FFreedFlag = &freed;
        TNotifyEvent handler = t->OnTimer; // the timer may be freed inside
        Arm();
        if (handler) {
            try {
                handler(t);
            } catch (...) {
                Application.HandleException(freed ? nullptr : t, "OnTimer");
            }
        }
        if (!freed) {
            t->FFreedFlag = nullptr;
            t->FInHandler = false;
        }
        Arm();
    }

    // Sets the Qt wake-up for the earliest timer under the system source.
    void Arm() {
        if (Manual()) {
            Disarm();
            return;
        }
        auto* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread()) return;
        Sync();
        TTimer* first = Earliest(UINT64_MAX, false);
        if (!first) {
            Disarm();
            return;
        }
        if (!Wakeup) {
            Wakeup = new QTimer; // lives for the process
            Wakeup->setSingleShot(true);
            Wakeup->setTimerType(Qt::PreciseTimer);
            QObject::connect(Wakeup, &QTimer::timeout, [] { Get().OnWakeup(); });
        }
        // Already set for that tick or an earlier one: a Qt timer restart
        // costs a round through the event dispatcher's timer list, and a
        // timer switched off and on inside its own handler would restart it
        // twice per tick. A wake-up that comes early finds nothing due and
        // sets the next one.
        if (Wakeup->isActive() && WakeDue <= first->FDue) return;
        uint64_t now = TimeSource().TickMs();
        uint64_t delay = first->FDue > now ? first->FDue - now : 0;
        Wakeup->start(static_cast<int>(std::min<uint64_t>(delay, 0x7FFFFFFF)));
        WakeDue = first->FDue;
    }

    void Disarm() {
        if (Wakeup && Wakeup->isActive()) Wakeup->stop();
    }

    void OnWakeup() {
        if (Manual()) return;
        ++WakeSerial;
        for (;;) {
            Sync();
            TTimer* t = Earliest(TimeSource().TickMs(), true);
            if (!t) break;
            Fire(t);
        }
        Arm();
    }
};

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    TTimerScheduler::Get().Schedule(this);
}

TTimer::~TTimer() {
    if (FFreedFlag) *FFreedFlag = true;
    TTimerScheduler::Get().Unschedule(this);
}

void TTimer::SetEnabled(bool value) {
    if (value == FEnabled) return;
    FEnabled = value;
    if (FEnabled && FInterval > 0)
        TTimerScheduler::Get().Schedule(this);
    else
        TTimerScheduler::Get().Unschedule(this);
}

void TTimer::SetInterval(unsigned value) {
    if (value == FInterval) return;
    FInterval = value;
    if (FEnabled && FInterval > 0)
        TTimerScheduler::Get().Schedule(this);
    else
        TTimerScheduler::Get().Unschedule(this);
}

TManualTimeSource::TManualTimeSource(uint64_t startTick)
    : FNow(startTick), FDateTick(startTick), FDate(EncodeDate(2004, 3, 5) + 0.5) {}

TManualTimeSource::~TManualTimeSource() {
    if (&TimeSource() == this) SetTimeSource(nullptr);
}

TDateTime TManualTimeSource::LocalNow() {
    return FDate + (static_cast<double>(FNow.load()) - static_cast<double>(FDateTick)) / 86400000.0;
}

void TManualTimeSource::Install() {
    SetTimeSource(this);
}

void TManualTimeSource::SetLocalNow(TDateTime now) {
    FDate = now;
    FDateTick = FNow.load();
}

void TManualTimeSource::Advance(uint64_t ms) {
    uint64_t target = FNow.load() + ms;
    auto& scheduler = TTimerScheduler::Get();
    while (&TimeSource() == this) {
        scheduler.Sync();
        TTimer* t = scheduler.Earliest(target, false);
        if (!t) break;
        if (t->FDue > FNow.load()) FNow = t->FDue;
        scheduler.Fire(t);
    }
    if (FNow.load() < target) FNow = target;
}

void Sleep(unsigned ms) {
    TimeSource().Wait(ms);
}

} // namespace kardeno
