// The polling cycle on the recording path with the manual clock.
#include "driver_fixture.h"

namespace kardeno::test {
namespace {

using CycleTest = DriverFixture;

const std::string kForce = "FWriteRegister 41 3";

TEST_F(CycleTest, IntervalFallsFrom55To5) {
    EXPECT_EQ(Driver->PollTimer->Interval(), 6u);
    EXPECT_FALSE(Driver->PollTimer->Enabled());
    Driver->StartMeasuring();
    EXPECT_EQ(Driver->PollTimer->Interval(), 55u);
    EXPECT_TRUE(Driver->PollTimer->Enabled());
    for (int i = 0; i < 49; ++i)
        Driver->PollTimerTick();
    EXPECT_EQ(Driver->PollTimer->Interval(), 6u);
    Driver->PollTimerTick();
    EXPECT_EQ(Driver->PollTimer->Interval(), 5u);
    for (int i = 0; i < 20; ++i)
        Driver->PollTimerTick();
    EXPECT_EQ(Driver->PollTimer->Interval(), 5u);
    // Without an instrument no step reaches the path.
    EXPECT_TRUE(Rec->Calls.empty());
}

TEST_F(CycleTest, TheTimerDrivesTheSteps) {
    Present(kPending);
    Driver->StartMeasuring();
    Clock.Advance(54);
    EXPECT_EQ(Count("FStartAcquisition"), 0);
    Clock.Advance(1);
    EXPECT_EQ(Count("FStartAcquisition"), 1);
    EXPECT_EQ(Driver->PollTimer->Interval(), 54u);
    EXPECT_TRUE(Driver->PollTimer->Enabled());
}

// An error while arming is reported (by the timer's error path) and polling
// goes on: the next tick arms again and the records come as before. The same
// error on every tick is reported once; a new error after a good arming is
// reported again.
TEST_F(CycleTest, AnArmingErrorIsReportedOnceAndPollingGoesOn) {
    Present(kPending);
    Driver->StartMeasuring();
    auto tick = [this] { Clock.Advance(Driver->PollTimer->Interval()); };

    Driver->ArmFailures = 1;
    tick();
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Text, "Range check error");
    EXPECT_TRUE(Driver->PollTimer->Enabled());
    EXPECT_FALSE(Driver->bArmed);
    EXPECT_EQ(Count("FStartAcquisition"), 0);
    tick();
    EXPECT_EQ(Count("FStartAcquisition"), 1) << "armed again on the next tick";
    Rec->Registers[2] = kComplete;
    tick();
    EXPECT_EQ(MeasurementsReady, 1);
    EXPECT_EQ(Dialogs.Boxes.size(), 1u);

    // Ten failing ticks: one report, nine repeats counted, and each tick
    // tried to arm.
    Dialogs.Boxes.clear();
    Rec->Registers[2] = kPending;
    Driver->ArmFailures = -1;
    const int before = Count("ComputeTriggerLevels");
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Driver->ArmingErrorRepeats(), 9);
    EXPECT_EQ(Count("ComputeTriggerLevels") - before, 10);
    EXPECT_TRUE(Driver->PollTimer->Enabled());

    // The fault goes away: measuring resumes; when it comes back, it is
    // news again.
    Driver->ArmFailures = 0;
    Rec->Registers[2] = kComplete;
    tick();
    EXPECT_EQ(MeasurementsReady, 2);
    Driver->ArmFailures = 1;
    tick();
    EXPECT_EQ(Dialogs.Boxes.size(), 2u);
}

TEST_F(CycleTest, StartAcquisitionOrder) {
    Present(kPending);
    Driver->SetlPostSamples(300);
    Rec->Calls.clear();
    Driver->StartAcquisition();
    const std::vector<std::string> expected = {"ProgramTimeBase",     "FWriteRegister 58 54",
                                               "FWriteRegister 59 1", "ComputeTriggerLevels",
                                               "ProgramTrigger",      "FStartAcquisition"};
    EXPECT_EQ(Rec->CallsStartingWith(""), expected);

    // A time base that cannot make the frequency: the real one is kept and
    // the settings are to be sent again.
    Driver->TimeBaseAnswer = 20000000;
    Driver->bApplySettings = false;
    Driver->StartAcquisition();
    EXPECT_EQ(Driver->rActualSampleFreq, 20000000);
    EXPECT_TRUE(Driver->bApplySettings);

    // No instrument: nothing is sent.
    Driver->bInstrumentFound = false;
    Rec->Calls.clear();
    Driver->StartAcquisition();
    EXPECT_TRUE(Rec->Calls.empty());
}

TEST_F(CycleTest, ReadoutPositionIsClamped) {
    struct {
        int32_t position;
        const char* low;
        const char* high;
    } const cases[] = {{0, "FWriteRegister 58 1", "FWriteRegister 59 0"},
                       {-7, "FWriteRegister 58 1", "FWriteRegister 59 0"},
                       {70000, "FWriteRegister 58 255", "FWriteRegister 59 255"},
                       {65535, "FWriteRegister 58 255", "FWriteRegister 59 255"},
                       {266, "FWriteRegister 58 10", "FWriteRegister 59 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        Rec->Calls.clear();
        Driver->SetReadoutPosition(c.position);
        EXPECT_EQ(Rec->Calls, (std::vector<std::string>{c.low, c.high}));
    }
}

TEST_F(CycleTest, StatusQueries) {
    struct {
        TTrigSource source;
        uint8_t status;
    } const cases[] = {{tsCh1, 1}, {tsCh2, 2},    {tsExternal, 8}, {tsAnd, 3},
                       {tsOr, 3},  {tsAnaExt, 4}, {tsNoTrig, 4},   {tsXor, 4}};
    Rec->Registers[2] = 0xFF;
    for (const auto& c : cases) {
        Driver->SettsTriggerSource(c.source);
        EXPECT_EQ(Driver->GetTriggerStatus(), c.status) << int(c.source);
    }
    EXPECT_FALSE(Driver->IsRecordReady());
    EXPECT_TRUE(Driver->IsMemoryWrapped());
    Rec->Registers[2] = 0x3F;
    EXPECT_TRUE(Driver->IsRecordReady());
    EXPECT_FALSE(Driver->IsMemoryWrapped());
    Rec->Registers[3] = 0x12;
    Rec->Registers[4] = 0x34;
    EXPECT_EQ(Driver->GetWritePosition(), 0x1234);
}

// Completes one record, then waits without one at steps gap ms apart; the
// number of the step after the record that forced a trigger, 0 for none.
int StepOfForcedTrigger(TTestDriver& d, TRecordingAccessPath& rec, uint64_t gap, Extended timeOut,
                        int maxSteps) {
    d.SetrTrigTimeOut(timeOut);
    d.bInstrumentFound = true;
    rec.Registers[2] = kComplete;
    d.StartMeasuring();
    d.PollTimerTick();
    rec.Registers[2] = kPending;
    for (int step = 1; step <= maxSteps; ++step) {
        rec.Calls.clear();
        static_cast<TManualTimeSource&>(TimeSource()).Wait(gap);
        d.PollTimerTick();
        for (const std::string& c : rec.Calls)
            if (c == kForce) return step;
    }
    return 0;
}

TEST_F(CycleTest, TriggerTimeOutCountsRealTime) {
    struct {
        uint64_t gap;
        Extended timeOut;
        int forcedOn;
    } const cases[] = {{50, 1.0, 22}, {5, 1.0, 211}, {50, 0, 2},
                       {50, -1, 0},   {50, 150, 0},  {50, 99, 1982}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gap << " ms, " << static_cast<double>(c.timeOut));
        auto d = std::make_unique<TTestDriver>();
        auto path = std::make_unique<TRecordingAccessPath>(*d);
        TRecordingAccessPath& rec = *path;
        d->InstallAccessPath(std::move(path));
        int measured = 0;
        d->OnMeasurementReady = [&](TObject*) { ++measured; };
        EXPECT_EQ(StepOfForcedTrigger(*d, rec, c.gap, c.timeOut, 4000), c.forcedOn);
        EXPECT_EQ(measured, 1);
        if (c.forcedOn) {
            EXPECT_TRUE(d->bApplySettings);
            EXPECT_EQ(d->lTimeOutTicks, 0);
            EXPECT_EQ(d->TimeOutElapsedMs, 0u);
            EXPECT_FALSE(d->bTriggered);
        }
    }
}

TEST_F(CycleTest, TimeWhilePollingIsStoppedDoesNotCount) {
    Present(kComplete);
    Driver->StartMeasuring();
    TickAfter(50); // a record completes
    Rec->Registers[2] = kPending;
    for (int i = 0; i < 10; ++i)
        TickAfter(50); // 500 ms waited
    EXPECT_EQ(Driver->lTimeOutTicks, 10);
    EXPECT_EQ(Driver->TimeOutElapsedMs, 500u);
    Driver->StopMeasuring();
    Clock.Wait(5000);
    Driver->StartMeasuring();
    Rec->Calls.clear();
    int forcedOn = 0;
    for (int step = 1; step <= 20 && !forcedOn; ++step) {
        TickAfter(50);
        if (Count(kForce)) forcedOn = step;
    }
    // 500 ms before, nothing for the first step after the restart, then 50 each.
    EXPECT_EQ(forcedOn, 13);
}

TEST_F(CycleTest, ArmingSendsSettingsOnlyWhenAsked) {
    Present(kPending);
    Driver->EndUpdate(); // a bulk push: settings pending, next tick arms
    Driver->rDcLevel[1] = 3.0;
    Driver->StartMeasuring();
    Rec->Calls.clear();
    TickAfter(55);
    EXPECT_EQ(Count("ApplyFrontEnd"), 1);
    EXPECT_EQ(Count("FStartAcquisition"), 1);
    // Continuous: the record started with new settings is not awaited.
    EXPECT_FALSE(Driver->bArmed);
    EXPECT_FALSE(Driver->bApplySettings);
    // The range tables were copied and the DC level clamped to them.
    EXPECT_EQ(Driver->rDcLimit[1], Driver->rDcLimitByRange[6]);
    EXPECT_EQ(Driver->bySigFigures[2], Driver->bySigFiguresByRange[6]);
    EXPECT_EQ(Driver->GetDcLevel(1), Driver->rDcLimitByRange[6]);

    TickAfter(54); // arms again, without the settings
    EXPECT_EQ(Count("ApplyFrontEnd"), 1);
    EXPECT_EQ(Count("FStartAcquisition"), 2);
    EXPECT_TRUE(Driver->bArmed);
    TickAfter(53); // waits
    EXPECT_EQ(Count("FStartAcquisition"), 2);

    // A bulk push re-arms with the settings.
    Driver->EndUpdate();
    TickAfter(52);
    EXPECT_EQ(Count("ApplyFrontEnd"), 2);
    EXPECT_EQ(Count("FStartAcquisition"), 3);
}

TEST_F(CycleTest, OneShotAveragesThenHolds) {
    for (bool notify : {true, false}) {
        SCOPED_TRACE(notify);
        TearDown();
        SetUp();
        Present(kComplete);
        Driver->SetnAverageNumber(4);
        Driver->SetamAcquisitionMode(amOneShot);
        Driver->EndUpdate();
        if (!notify) Driver->BeginUpdate();
        SettingsChanged = 0;
        Driver->StartMeasuring();
        for (int i = 0; i < 10; ++i)
            TickAfter(50);
        EXPECT_EQ(MeasurementsReady, 4);
        EXPECT_EQ(Driver->amAcquisitionMode(), amHold);
        // One report after each one-shot tick whatever bNotify says, and the
        // end of the run reported when reports are on.
        EXPECT_EQ(SettingsChanged, notify ? 5 : 4);
        EXPECT_EQ(Count("FStartAcquisition"), 4);
    }
}

TEST_F(CycleTest, TriggeredIndicationAndItsHold) {
    Present(kPending | 1);
    Driver->SetrTrigTimeOut(-1);
    Driver->SettsTriggerSource(tsAnd);
    int triggeredEvents = 0;
    Driver->OnTriggered = [&](TObject*) { ++triggeredEvents; };
    Driver->StartMeasuring();
    TickAfter(50);
    EXPECT_FALSE(Driver->bTriggered); // one channel of two
    Rec->Registers[2] = kPending | 3;
    TickAfter(50);
    EXPECT_TRUE(Driver->bTriggered);
    EXPECT_EQ(Driver->TriggerTick, GetTickCount64());
    Rec->Registers[2] = kPending;
    TickAfter(200);
    TickAfter(50);
    EXPECT_TRUE(Driver->bTriggered); // 250 ms: still held
    TickAfter(1);
    EXPECT_FALSE(Driver->bTriggered);
    EXPECT_EQ(triggeredEvents, 5);

    // Any other source triggers on its own bit.
    Driver->SettsTriggerSource(tsCh2);
    Rec->Registers[2] = kPending | 2;
    TickAfter(5);
    EXPECT_TRUE(Driver->bTriggered);
}

TEST_F(CycleTest, StopDuringAPendingRecordAndRestart) {
    Present(kPending);
    Driver->StartMeasuring();
    Clock.Advance(55);
    Clock.Advance(54); // armed and waiting
    ASSERT_TRUE(Driver->bArmed);
    const int started = Count("FStartAcquisition");
    Driver->StopMeasuring();
    Rec->Calls.clear();
    Clock.Advance(2000);
    EXPECT_TRUE(Rec->Calls.empty());
    EXPECT_TRUE(Driver->bArmed); // the instrument stays armed
    Driver->StartMeasuring();
    EXPECT_FALSE(Driver->bArmed);
    Clock.Advance(55);
    EXPECT_EQ(Count("FStartAcquisition"), 1);
    EXPECT_GE(started, 1);
}

TEST_F(CycleTest, SampleLongerThanTheTimeOutReadsWithoutTrigger) {
    Present(kPending);
    Driver->SetrSampleFreq(100);
    Driver->SetrTrigTimeOut(0.001);
    Driver->StartMeasuring();
    TickAfter(55);
    EXPECT_EQ(Driver->tsActiveTrigger, tsNoTrig);
    EXPECT_EQ(Driver->tsTriggerSource(), tsCh1);
    Driver->SettsTriggerSource(tsCh2);
    EXPECT_EQ(Driver->tsActiveTrigger, tsCh2);
}

// A front-end setting the record's handler changes (the voltmeter's move
// into the doubled sample rate, a range) reaches the instrument at the next
// arming; the record's own reading asks for nothing.
TEST_F(CycleTest, FrontEndChangeInsideTheRecordHandlerReachesTheNextArming) {
    Present(kComplete);
    Driver->EndUpdate();
    bool change = true;
    Driver->OnMeasurementReady = [&](TObject*) {
        ++MeasurementsReady;
        if (change) Driver->SetCoupling(1, Driver->GetCoupling(1) == 0 ? 1 : 0);
    };
    Driver->StartMeasuring();
    TickAfter(55);
    EXPECT_EQ(MeasurementsReady, 1);
    EXPECT_TRUE(Driver->bApplySettings);
    change = false;
    TickAfter(54);
    EXPECT_EQ(MeasurementsReady, 2);
    EXPECT_EQ(Count("ApplyFrontEnd"), 2);
    EXPECT_FALSE(Driver->bApplySettings);
    TickAfter(53);
    EXPECT_EQ(Count("ApplyFrontEnd"), 2);
}

} // namespace
} // namespace kardeno::test
