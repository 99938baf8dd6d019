/*
 * Runs timers on the fixture's simulated clock, so that tick times can be checked to the
 * millisecond without real waiting. Clock.Advance moves the time and fires the timers that fall
 * due on the way, while Clock.Wait moves it without firing. Handlers note their calls in local
 * counters or lists, which the tests compare after each step. The cases cover changes made from
 * inside a handler, late and nested ticks, exceptions and the freeing of timers.
 */
#include "support_core.h"

#include "platform/application.h"
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kardeno;

namespace {

class Timers : public test::CoreFixture {
protected:
    // Ticks as milliseconds since the test began.
    uint64_t Start = 0;
    void SetUp() override {
        CoreFixture::SetUp();
        Start = GetTickCount64();
    }
    // The clock need not start at zero, so times are taken relative to the start of the test.
    uint64_t Elapsed() const { return GetTickCount64() - Start; }
};

TEST_F(Timers, PollingIntervalFalls55To5In50Ticks) {
    TComponent owner;
    auto* t = new TTimer(&owner);
    int ticks = 0;
    t->OnTimer = [&](TObject*) {
        ++ticks;
        // Set from inside the tick, the new interval already governs the next period, giving 55,
        // 54, 53 and so on. At 5 the condition fails and the period stays.
        if (t->Interval() >= 6) t->SetInterval(t->Interval() - 1);
    };
    t->SetInterval(55);
    Clock.Advance(55 + 54 + 53); // sum of the first three periods
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(t->Interval(), 52u);
    Clock.Advance(1525 - (55 + 54 + 53)); // 55 + 54 + ... + 6
    EXPECT_EQ(ticks, 50);
    EXPECT_EQ(t->Interval(), 5u);
    Clock.Advance(5);
    EXPECT_EQ(ticks, 51);
    EXPECT_EQ(t->Interval(), 5u);
}

TEST_F(Timers, SettingTheCurrentValueKeepsTheNextTick) {
    TTimer t;
    std::vector<uint64_t> at;
    t.OnTimer = [&](TObject*) { at.push_back(Elapsed()); };
    t.SetInterval(100);
    Clock.Advance(60);
    t.SetEnabled(true); // already running
    // If setting the same value restarted the period, the first tick would come at 160 instead of
    // 100.
    t.SetInterval(100); // already so
    Clock.Advance(40);
    EXPECT_EQ(at, std::vector<uint64_t>{100});
    // Off and on again restarts the period; so does a new interval.
    Clock.Advance(60);
    t.SetEnabled(false);
    // The restart happens at 160, so the next tick is due at 260, not at 200 as before.
    t.SetEnabled(true);
    Clock.Advance(99);
    EXPECT_EQ(at.size(), 1u);
    Clock.Advance(1);
    EXPECT_EQ(at, (std::vector<uint64_t>{100, 260}));
    Clock.Advance(30);
    // Set at 290, so the tick comes at 290 + 50 = 340.
    t.SetInterval(50);
    Clock.Advance(50);
    EXPECT_EQ(at, (std::vector<uint64_t>{100, 260, 340}));
    // An interval of 0 stops the ticks but leaves the timer enabled.
    t.SetInterval(0); // stops
    Clock.Advance(1000);
    EXPECT_EQ(at.size(), 3u);
    EXPECT_TRUE(t.Enabled());
}

TEST_F(Timers, AOneShotFreeingItselfGetsNoSecondTick) {
    TComponent owner;
    auto* startup = new TTimer(&owner);
    // Switched off while it is being set up, so the period starts only at the enabling below.
    startup->SetEnabled(false);
    startup->SetInterval(1000);
    int ticks = 0;
    startup->OnTimer = [&](TObject*) {
        ++ticks;
        FreeAndNil(startup);
        // The handler's own state is still there after the free.
        EXPECT_EQ(ticks, 1);
    };
    startup->SetEnabled(true);
    // Long enough for five periods, had the timer lived on.
    Clock.Advance(5000);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(startup, nullptr);
    // The timer has left its owner's list, so the owner will not free it a second time.
    EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST_F(Timers, HandlersMayDisableOrRetimeTheirTimer) {
    TTimer a, b;
    int aTicks = 0, bTicks = 0;
    a.SetInterval(10);
    a.OnTimer = [&](TObject*) {
        if (++aTicks == 2) a.SetEnabled(false);
    };
    b.SetInterval(10);
    b.OnTimer = [&](TObject*) {
        ++bTicks;
        // The first tick at 10 sets the next for 110. The second sets the same value, and its next
        // tick at 210 lies beyond the test.
        b.SetInterval(100);
    };
    Clock.Advance(200);
    EXPECT_EQ(aTicks, 2);
    EXPECT_EQ(bTicks, 2); // at 10 and 110
}

TEST_F(Timers, DueTimersFireInOrderOfTheirDueTimes) {
    TTimer slow, fast;
    std::vector<std::string> log;
    slow.SetInterval(30);
    fast.SetInterval(20);
    slow.OnTimer = [&](TObject*) { log.push_back("slow@" + std::to_string(Elapsed())); };
    fast.OnTimer = [&](TObject*) { log.push_back("fast@" + std::to_string(Elapsed())); };
    // At 60 slow has been waiting since 30 and fast only since 40, which decides their order.
    Clock.Advance(60);
    // Both due at 60: the one scheduled first (at 30) goes first.
    EXPECT_EQ(log,
              (std::vector<std::string>{"fast@20", "slow@30", "fast@40", "slow@60", "fast@60"}));
}

TEST_F(Timers, LateTicksDoNotPileUp) {
    TTimer t;
    std::vector<uint64_t> at;
    t.SetInterval(100);
    t.OnTimer = [&](TObject*) {
        at.push_back(Elapsed());
        // Sleep moves the simulated clock from 100 to 450. The ticks missed meanwhile become one
        // at 450, and the period counts from there: 550, not 500.
        if (at.size() == 1) Sleep(350); // the handler is slow once
    };
    Clock.Advance(1000);
    // Late by three periods: one tick as soon as it can, then the period.
    EXPECT_EQ(at, (std::vector<uint64_t>{100, 450, 550, 650, 750, 850, 950}));
}

TEST_F(Timers, ANestedLoopRunsOtherTimersButNotTheBusyOne) {
    TTimer busy, other;
    int busyTicks = 0, otherTicks = 0, nestedBusy = 0;
    bool inBusy = false;
    busy.SetInterval(50);
    other.SetInterval(100);
    busy.OnTimer = [&](TObject*) {
        if (inBusy) ++nestedBusy;
        ++busyTicks;
        // Only the first tick runs the nested loop.
        if (busyTicks > 1) return;
        inBusy = true;
        // Moves the time from 50 to 350. The busy timer would be due at 100 but has to wait until
        // its handler returns.
        Clock.Advance(300); // like a handler running a message loop
        inBusy = false;
    };
    other.OnTimer = [&](TObject*) { ++otherTicks; };
    Clock.Advance(50);
    EXPECT_EQ(nestedBusy, 0);
    EXPECT_EQ(busyTicks, 1);
    EXPECT_EQ(otherTicks, 3); // 100, 200, 300 inside the busy handler
    Clock.Advance(0);         // the busy timer is overdue: one tick, no backlog
    EXPECT_EQ(busyTicks, 2);
    // The late tick came at 350, so the next is due at 400 and not at 399.
    Clock.Advance(49);
    EXPECT_EQ(busyTicks, 2);
    Clock.Advance(1);
    EXPECT_EQ(busyTicks, 3);
}

TEST_F(Timers, AnExceptionIsLoggedShownAndTheTimerGoesOn) {
    TTimer t;
    t.SetName("PollTimer");
    int ticks = 0;
    t.SetInterval(55);
    t.OnTimer = [&](TObject*) {
        if (++ticks == 1) throw EConvertError("'x' is not a valid integer value");
    };
    Clock.Advance(55);
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Text, "'x' is not a valid integer value");
    auto lines = CrashLogLines();
    ASSERT_EQ(lines.size(), 1u);
    // The log line names the component, its class, the event, the exception's class and its
    // message.
    EXPECT_NE(lines[0].find("PollTimer (TTimer).OnTimer | EConvertError | 'x' is not"),
              std::string::npos)
        << lines[0];
    Clock.Advance(55);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(Dialogs.Boxes.size(), 1u);
}

TEST_F(Timers, WaitMovesTheClockWithoutFiring) {
    TTimer t;
    int ticks = 0;
    t.SetInterval(10);
    t.OnTimer = [&](TObject*) { ++ticks; };
    TDateTime before = Now();
    // Passes two due times, at 10 and 20.
    Clock.Wait(25);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(Elapsed(), 25u);
    // A date value counts days, so the factor turns the difference into milliseconds; the
    // tolerance allows for rounding in the fraction.
    EXPECT_NEAR((Now() - before) * 86400000.0, 25.0, 1e-3);
    Clock.Advance(0); // falls due now: the late timer ticks once
    EXPECT_EQ(ticks, 1);
}

TEST_F(Timers, TheOwnerFreesItsTimers) {
    int ticks = 0;
    {
        TComponent owner;
        auto* t = new TTimer(&owner);
        t->SetInterval(10);
        t->OnTimer = [&](TObject*) { ++ticks; };
        Clock.Advance(10);
    }
    Clock.Advance(100);
    EXPECT_EQ(ticks, 1);
}

} // namespace
