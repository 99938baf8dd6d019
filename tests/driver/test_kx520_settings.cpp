// Construction defaults, property setters, per-channel methods and lookups.
#include "driver/usbaccess.h"
#include "driver_fixture.h"

#include "platform/forms.h"

#include <functional>

namespace kardeno::test {
namespace {

using SettingsTest = DriverFixture;

// With no owner there is no window handle and no form to free the driver. The 25 MHz rate, trigger
// source, level 127 and range index 6 checked here matter elsewhere: the "same value" cases of the
// setter test rely on them to be no change.
TEST_F(SettingsTest, ConstructionDefaults) {
    TKX520 d;
    EXPECT_EQ(d.byInstrumentType, 9);
    EXPECT_EQ(d.sInstrumentName, "KX520");
    EXPECT_EQ(d.nChannels, 2);
    EXPECT_EQ(d.rMaxSampleFreq, 50000000);
    EXPECT_EQ(d.nResolution, 8);
    EXPECT_EQ(d.byConnection, kConnectionNone);
    EXPECT_EQ(d.hOwnerWindow, 0u);
    EXPECT_FALSE(d.bInstrumentFound);
    EXPECT_EQ(d.rSampleFreq(), 25000000);
    EXPECT_EQ(d.lRecordLength(), 512);
    // The two parts add up to the record length, 256 + 256 = 512; the length setters keep that
    // sum.
    EXPECT_EQ(d.lPreSamples(), 256);
    EXPECT_EQ(d.lPostSamples(), 256);
    EXPECT_EQ(d.rTrigTimeOut(), 1.0);
    EXPECT_EQ(d.nCalculations(), 1);
    EXPECT_TRUE(d.bApplySettings);
    EXPECT_FALSE(d.bNotify);
    EXPECT_EQ(d.Cursor(), "nvt");
    EXPECT_EQ(d.Hint(), "nvt");
    EXPECT_EQ(d.Tag(), "nvt");
    // The timer exists, disabled, at 6 ms.
    ASSERT_NE(d.PollTimer, nullptr);
    EXPECT_FALSE(d.PollTimer->Enabled());
    EXPECT_EQ(d.PollTimer->Interval(), 6u);
    // Buffers: channels 1 and 2 only; accumulators zero.
    EXPECT_NE(d.ChannelData[1], nullptr);
    EXPECT_NE(d.ChannelData[2], nullptr);
    EXPECT_EQ(d.ChannelData[3], nullptr);
    EXPECT_EQ(d.ChannelData[4], nullptr);
    EXPECT_EQ(d.SpareBufferA.size(), 132001u);
    EXPECT_EQ(d.TransferBuffer.size(), 132001u);
    EXPECT_EQ(d.Accumulator[1].size(), 65521u);
    // The last index, 65520, belongs to the longest record the setter accepts, 65,521 samples.
    EXPECT_EQ(d.Accumulator[2][65520], 0.0f);
    EXPECT_EQ(d.ArbitraryBuffer.size(), 65536u);
    // Per-channel defaults.
    for (int ch = 1; ch <= 4; ++ch) {
        EXPECT_EQ(d.wRange[ch], 6);
        EXPECT_TRUE(d.GetAutoRanging(ch));
        // The limit is still 0 although range index 6 is selected; it is filled in when a setter
        // really changes the range.
        EXPECT_EQ(d.GetDcLevelLimit(ch), 0);
    }
    EXPECT_EQ(d.lTrigLevel[1], 127);
    EXPECT_EQ(d.lTrigHysteresis[2], 10);
    EXPECT_EQ(d.GetSampleFrequencyByIndex(3), 10000000);
    // Index 4 is inside the accepted span but has no frequency, so the answer is 0 and not an
    // ERangeError. Resolutions behave the same way from index 1.
    EXPECT_EQ(d.GetSampleFrequencyByIndex(4), 0);
    EXPECT_EQ(d.GetResolutionByIndex(0), 8);
    EXPECT_EQ(d.GetResolutionByIndex(1), 0);
}

TEST_F(SettingsTest, OwnerWindowIsTheWindowedOwnersHandle) {
    TForm form(nullptr);
    TKX520 d(&form);
    EXPECT_NE(d.hOwnerWindow, 0u);
    EXPECT_EQ(d.hOwnerWindow, form.Handle());
}

// Freeing the owner frees the driver with it; its owned poll timer goes first
// and must not be freed a second time.
TEST_F(SettingsTest, FreedThroughItsOwner) {
    // Both objects are plain heap pointers because ownership passes to the component tree: Free on
    // the owner deletes the driver too, so a delete of d here would be a second one.
    auto* owner = new TComponent(nullptr);
    auto* d = new TKX520(owner);
    d->StartMeasuring();
    owner->Free();
    // Arriving here is the whole check; a second free of the timer would crash or be caught by the
    // heap checks before this point.
    SUCCEED();
}

// A setter applied after bNotify is on: how many OnSettingsChanged it fires
// and whether it restarts the averaging count.
struct SetterCase {
    const char* name;
    std::function<void(TKX520&)> set;
    // Counts the calls made by the setter alone, since the test zeroes its counter after the
    // set-up. A value above 0 also means bApplySettings must come back on.
    int notifications;
    // True when nCalculations must fall from 2 to 1. The transfer mode is the case that reports a
    // change and yet keeps the count.
    bool resetsCount;
};

TEST_F(SettingsTest, SettersNotifyOnceAndOnlyOnChange) {
    // The "same" rows pass the construction defaults, and a frequency of 0 is ignored as well.
    // Rows marked "plain" store a value without reporting. The record length row fires twice
    // because the post part stays 256 and the pre part moves to 744 through its own setter.
    const SetterCase cases[] = {
        {"sample frequency", [](TKX520& d) { d.SetrSampleFreq(1000000); }, 1, true},
        {"same sample frequency", [](TKX520& d) { d.SetrSampleFreq(25000000); }, 0, false},
        {"zero sample frequency", [](TKX520& d) { d.SetrSampleFreq(0); }, 0, false},
        {"pre samples", [](TKX520& d) { d.SetlPreSamples(100); }, 1, true},
        // The pre-trigger length follows through its own setter: two reports.
        {"post samples", [](TKX520& d) { d.SetlPostSamples(100); }, 2, true},
        {"record length", [](TKX520& d) { d.SetlRecordLength(1000); }, 2, true},
        {"trigger source", [](TKX520& d) { d.SettsTriggerSource(tsCh2); }, 1, true},
        {"same trigger source", [](TKX520& d) { d.SettsTriggerSource(tsCh1); }, 0, false},
        {"time-out", [](TKX520& d) { d.SetrTrigTimeOut(-1); }, 1, true},
        {"dip time", [](TKX520& d) { d.SetrTrigDipTime(0.002); }, 1, true},
        {"transfer mode", [](TKX520& d) { d.SettmTransferMode(tmStream); }, 1, false},
        {"coupling", [](TKX520& d) { d.SetCoupling(2, 1); }, 1, true},
        {"trigger level", [](TKX520& d) { d.SetTriggerLevel(1, 100); }, 1, true},
        {"same trigger level", [](TKX520& d) { d.SetTriggerLevel(1, 127); }, 0, false},
        {"hysteresis", [](TKX520& d) { d.SetTriggerHysteresis(2, 4); }, 1, true},
        {"trigger kind", [](TKX520& d) { d.SetTriggerKind(3, tkFalling); }, 1, true},
        {"channel range", [](TKX520& d) { d.SetChannelRange(1, 2.0); }, 1, true},
        {"same channel range", [](TKX520& d) { d.SetChannelRange(1, 0.8); }, 0, false},
        {"plain: address", [](TKX520& d) { d.SetnHardwareAddress(888); }, 0, false},
        {"plain: averages", [](TKX520& d) { d.SetnAverageNumber(8); }, 0, false},
        {"plain: measure mode", [](TKX520& d) { d.SetmMeasureMode(mCh1); }, 0, false},
        {"plain: auto-ranging", [](TKX520& d) { d.SetAutoRanging(1, false); }, 0, false},
        {"plain: slow sampling", [](TKX520& d) { d.SetrTransSampleTime(2); }, 0, false},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh driver per row keeps the defaults in place; a shared one would carry an earlier
        // row's value into the "same" rows.
        TKX520 d;
        int fired = 0;
        d.OnSettingsChanged = [&](TObject*) { ++fired; };
        d.SetnAverageNumber(4);
        d.SetamAcquisitionMode(amContinuous);
        // The first EndUpdate turns reporting on and fires a report itself, which is why the
        // counter is cleared again before the setter runs.
        d.EndUpdate();
        d.UpdateAveraging(); // nCalculations 2
        // The count must have left 1 here, otherwise a setter that restarts it could not be told
        // from one that leaves it alone.
        ASSERT_EQ(d.nCalculations(), 2);
        fired = 0;
        // The flag is true after construction, so it is cleared first; only then does finding it
        // set prove that the setter raised it.
        d.bApplySettings = false;
        c.set(d);
        EXPECT_EQ(fired, c.notifications);
        EXPECT_EQ(d.nCalculations(), c.resetsCount ? 1 : 2);
        // The flag follows the reports: one or two reports set it, none leaves it false.
        EXPECT_EQ(d.bApplySettings, c.notifications > 0);
    }
}

// Two changes made while reporting is off are gathered into the single report of EndUpdate.
// BeginUpdate silences the setters again.
TEST_F(SettingsTest, NoReportsBeforeTheFirstEndUpdate) {
    Driver->SetlPreSamples(10);
    Driver->SetChannelRange(1, 4);
    EXPECT_EQ(SettingsChanged, 0);
    Driver->EndUpdate();
    EXPECT_EQ(SettingsChanged, 1);
    Driver->BeginUpdate();
    Driver->SetlPreSamples(20);
    EXPECT_EQ(SettingsChanged, 1);
    // Set by hand to show that EndUpdate also disarms the driver, besides reporting.
    Driver->bArmed = true;
    Driver->EndUpdate();
    EXPECT_EQ(SettingsChanged, 2);
    EXPECT_FALSE(Driver->bArmed);
}

// The steps build on each other: the measure mode and the capability flag must be in place before
// the frequency is set, because the setter consults both.
TEST_F(SettingsTest, SampleFrequencyAndDoubleRate) {
    TKX520& d = *Driver;
    d.SetmMeasureMode(mCh1);
    d.bDoubleRate = true;
    // 80 MHz is above the 50 MHz maximum. With one channel and the capability present it becomes
    // 100 MHz, made from an actual rate of 50 MHz doubled.
    d.SetrSampleFreq(80000000);
    EXPECT_EQ(d.rSampleFreq(), 100000000);
    EXPECT_EQ(d.rActualSampleFreq, 50000000);
    EXPECT_TRUE(d.bDoubleRateActive);
    EXPECT_EQ(Count("ProgramTimeBase"), 0); // the doubled rate programs nothing here
    // Measuring both channels ends the doubling, so the reported rate falls from 100 MHz to the
    // actual 50 MHz without a new frequency being set.
    d.SetmMeasureMode(mCh12);
    EXPECT_EQ(d.rSampleFreq(), 50000000);
    // Without the capability the value is kept as asked.
    d.bDoubleRate = false;
    d.SetrSampleFreq(60000000);
    EXPECT_EQ(d.rSampleFreq(), 60000000);
    // The time base answers with the frequency it really makes.
    Driver->TimeBaseAnswer = 1250000;
    d.SetrSampleFreq(1300000);
    EXPECT_EQ(d.rSampleFreq(), 1250000);
    // The request is overwritten as well: 1,300,000 was asked for, and 1,250,000 is what remains
    // in both values.
    EXPECT_EQ(d.rRequestedSampleFreq, 1250000);
}

TEST_F(SettingsTest, MeasureModeChannelsAndDoubleRate) {
    struct {
        TMeasureMode mode;
        uint8_t channels;
        // Whether an active doubled rate survives the switch to this mode.
        bool keepsDoubleRate;
    } const cases[] = {{mNone, 0, true},  {mCh1, 1, true}, {mCh2, 2, false},
                       {mCh12, 3, false}, {mXY, 3, false}, {mCh3, 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TKX520 d;
        d.SetmMeasureMode(mCh1);
        // The value 3 is planted on purpose, as mCh1 itself would give 1. Finding 3 after
        // selecting mCh1 again proves that the setter returned early; for the other modes it must
        // be replaced by the table's value.
        d.byMeasuredChannels = 3;
        d.bDoubleRateActive = true;
        d.SetmMeasureMode(c.mode);
        EXPECT_EQ(d.byMeasuredChannels, c.mode == mCh1 ? 3 : c.channels); // mCh1: no change
        EXPECT_EQ(d.bDoubleRateActive, c.mode == mCh1 || c.keepsDoubleRate);
    }
}

TEST_F(SettingsTest, RecordLengthAndTriggerPosition) {
    TKX520& d = *Driver;
    // The post-trigger part is kept and the pre-trigger part gives way: 1000 - 256 = 744. Raising
    // the post part to 900 then leaves 1000 - 900 = 100.
    d.SetlRecordLength(1000);
    EXPECT_EQ(d.lPreSamples(), 744);
    d.SetlPostSamples(900);
    EXPECT_EQ(d.lPreSamples(), 100);
    // Limits: the record to 1 .. 65,521, the post-trigger part to 0 .. length + 1.
    struct {
        int32_t length, post;
        // In each row wantPre is wantLength - wantPost, and it may reach -1 because the post part
        // can exceed the record by one. For {-5, 10} the length becomes 1, the post part is cut to
        // 1 + 1 = 2, and 1 - 2 gives -1.
        int32_t wantLength, wantPost, wantPre;
    } const cases[] = {
        {200000, 256, 65521, 256, 65265},
        {65521, 65522, 65521, 65522, -1},
        {0, 0, 1, 0, 1},
        {-5, 10, 1, 2, -1},
        {600, -3, 600, 0, 600},
        {65520, 65520, 65520, 65520, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        TKX520 e;
        // The length goes first because the limit of the post part is taken from it.
        e.SetlRecordLength(c.length);
        e.SetlPostSamples(c.post);
        EXPECT_EQ(e.lRecordLength(), c.wantLength);
        EXPECT_EQ(e.lPostSamples(), c.wantPost);
        EXPECT_EQ(e.lPreSamples(), c.wantPre);
    }
}

TEST_F(SettingsTest, ChannelRangeChoosesTheNearest) {
    struct {
        Extended volts;
        // Index into rInputRanges. Voltages beyond the ends are accepted and moved to an end:
        // 0.001 and -7 give index 3, and 100 gives index 12.
        int range;
        uint8_t figures;
        Extended limit;
    } const cases[] = {
        {0.03, 3, 3, 0.2}, {0.001, 3, 3, 0.2}, {3.0, 7, 1, 4.0}, {0.25, 4, 2, 0.4},
        {0.5, 5, 2, 0.8},  {100, 12, 1, 160},  {20, 10, 1, 40},  {-7, 3, 3, 0.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.volts));
        // A new driver starts at index 6, which no row selects. Each call is therefore a real
        // change and the limit gets computed; choosing the present range would leave it at 0.
        TKX520 d;
        d.SetChannelRange(1, c.volts);
        EXPECT_EQ(d.wRange[1], c.range);
        EXPECT_EQ(d.GetNrSignificantFigures(1), c.figures);
        EXPECT_EQ(d.GetDcLevelLimit(1), c.limit);
        // The getter returns the table's range, not the voltage asked for.
        EXPECT_EQ(d.GetChannelRange(1), d.rInputRanges[c.range]);
    }
}

TEST_F(SettingsTest, DcLevelStaysInsideTheLimitOfChannelsOneAndTwo) {
    TKX520& d = *Driver;
    // A limit of 0 squeezes any level to 0, so 0.5 is stored as 0.
    d.SetDcLevel(1, 0.5); // fresh: the limit is still 0
    EXPECT_EQ(d.GetDcLevel(1), 0);
    d.SetChannelRange(1, 0.8); // the present range: nothing changes
    EXPECT_EQ(d.GetDcLevelLimit(1), 0);
    // The limit is written directly because selecting 0.8 V again would not compute it.
    d.rDcLimit[1] = 1.6L;
    d.SetDcLevel(1, 5);
    EXPECT_EQ(d.GetDcLevel(1), 1.6L);
    d.SetDcLevel(1, -5);
    EXPECT_EQ(d.GetDcLevel(1), -1.6L);
    // The limit of channel 3 is also still 0, yet 5 is stored unchanged: the clamp does not apply
    // to it.
    d.SetDcLevel(3, 5);
    EXPECT_EQ(d.GetDcLevel(3), 5);
    // A smaller range pulls the level in.
    d.SetDcLevel(1, 1.5);
    // The level must be set before the range shrinks. 0.2 V is index 4, whose limit lies below
    // 1.5, so the range setter has to lower the stored level itself.
    d.SetChannelRange(1, 0.2);
    EXPECT_EQ(d.GetDcLevel(1), d.rDcLimitByRange[4]);
}

TEST_F(SettingsTest, IndexesOutsideTheirRangeRaise) {
    TKX520& d = *Driver;
    // The entries sit just outside the accepted spans: channels 1 to 4, range indexes -1 to 10,
    // frequencies 1 to 12 and resolutions 0 to 9. The last one is a time whose count in
    // milliseconds, 1e33, fits no integer type.
    const std::function<void()> bad[] = {
        [&] { d.SetChannelRange(0, 1); },
        [&] { d.SetChannelRange(5, 1); },
        [&] { d.SetDcLevel(5, 1); },
        [&] { d.ClampDcLevel(0); },
        [&] { d.SetCoupling(-1, 0); },
        [&] { d.SetTriggerLevel(5, 1); },
        [&] { (void)d.GetChannelRange(5); },
        [&] { (void)d.GetRangeByIndex(-2); },
        [&] { (void)d.GetRangeByIndex(11); },
        [&] { (void)d.GetSampleFrequencyByIndex(0); },
        [&] { (void)d.GetSampleFrequencyByIndex(13); },
        [&] { (void)d.GetResolutionByIndex(-1); },
        [&] { (void)d.GetResolutionByIndex(10); },
        [&] { d.SetrTrigDipTime(1e30L); },
    };
    for (size_t i = 0; i < std::size(bad); ++i) {
        SCOPED_TRACE(i);
        // The type matters: another exception, or a clamped index, fails the entry named by the
        // trace.
        EXPECT_THROW(bad[i](), ERangeError);
    }
    // The valid ends.
    EXPECT_EQ(d.GetRangeByIndex(-1), Extended{0.02});
    EXPECT_EQ(d.GetRangeByIndex(10), 80);
    // Index 9 is the last one accepted; like index 1 it holds no resolution and answers 0.
    EXPECT_EQ(d.GetResolutionByIndex(9), 0);
    d.SetTriggerKind(99, tkFalling); // the channel of the kind is ignored
    EXPECT_EQ(d.GetTriggerKind(), tkFalling);
}

TEST_F(SettingsTest, SmallRules) {
    TKX520& d = *Driver;
    // An unsupported resolution is ignored without an exception, and the 8 bits stay.
    d.SetResolution(12);
    EXPECT_EQ(d.nResolution, 8);
    d.SetrTrigDipTime(0.002);
    // The time is given in seconds and kept as whole milliseconds: 0.002 becomes 2 and reads back
    // as 0.002.
    EXPECT_EQ(d.lTrigDipTimeMs, 2);
    EXPECT_EQ(d.rTrigDipTime(), 0.002L);
    // One-shot restarts the averaging count.
    d.SetnAverageNumber(4);
    d.UpdateAveraging();
    ASSERT_EQ(d.nCalculations(), 2);
    d.SetamAcquisitionMode(amOneShot);
    EXPECT_EQ(d.nCalculations(), 1);
    // Enabling measurements starts and stops polling.
    d.SetbEnableMeasurements(true);
    EXPECT_TRUE(d.PollTimer->Enabled());
    // Enabling also moves the interval from its construction value of 6 ms to 55 ms.
    EXPECT_EQ(d.PollTimer->Interval(), 55u);
    d.SetbEnableMeasurements(false);
    EXPECT_FALSE(d.PollTimer->Enabled());
    // A settings change copies the trigger source back into the read-out's.
    d.tsActiveTrigger = tsNoTrig;
    // tsExternal differs from the stored source, so this counts as a change; passing the present
    // source would trigger no copy.
    d.SettsTriggerSource(tsExternal);
    EXPECT_EQ(d.tsActiveTrigger, tsExternal);
}

TEST_F(SettingsTest, FailedSearchStopsPollingAndReleaseLeavesTheUsbSet) {
    TKX520& d = *Driver;
    // The timer is switched on first, so that finding it off shows the failed search stopped it.
    d.PollTimer->SetEnabled(true);
    EXPECT_FALSE(d.SearchInstrument());
    EXPECT_FALSE(d.bInstrumentFound);
    EXPECT_FALSE(d.PollTimer->Enabled());

    // A release leaves a path that reads 0 and writes nothing.
    d.ReleaseInstrument();
    EXPECT_FALSE(d.bNotify);
    EXPECT_NE(dynamic_cast<TUsbAccessPath*>(&d.Path()), nullptr); // the USB set, no device
    EXPECT_EQ(d.Path().FReadRegister(2), 0);
    EXPECT_EQ(d.byMemoryReadCommand, 18);
    // The flag is read when the path is selected, so it has to be set before SelectUsbAccess; the
    // command then changes from 18 to 3.
    d.bCompactEeprom = true;
    d.SelectUsbAccess();
    EXPECT_EQ(d.byMemoryReadCommand, 3);
}

} // namespace
} // namespace kardeno::test
