// The automatic trigger level and hysteresis, the averaging read-out and the
// automatic set-up steps, as rules and as run by the drawing engine.
#include "components/readout.h"
#include "components/trigsymb.h"
#include "drawing_fixture.h"
#include "instruments/shared/autosetup.h"

namespace kardeno::test {
namespace {

TEST(AutoSetupRules, HysteresisOfTheSetUp) {
    // A step is 256 codes, or range / 128 volts, and the hysteresis is a tenth of the swing in
    // whole steps. In the first row 38,912 codes are 152 steps of 0.0625 V, or 9.5 V, which gives
    // 0.95 V. A swing of 65,535 codes is cut down to 255 steps. Anything below 60 steps, also a
    // maximum below the minimum, counts as 60.
    struct {
        uint16_t max, min;
        Extended range, want;
    } const cases[] = {
        {52224, 13312, 8, 0.95L},  // 152 steps
        {20000, 20000, 8, 0.375L}, // flat: the floor of 60 steps
        {0, 65535, 8, 0.375L},     // no samples behind the pre-trigger part
        {65535, 0, 1.28L, 0.255L}, // 255 steps
        {30000, 14640, 8, 0.375L}, // 60 steps exactly
    };
    for (const auto& c : cases)
        EXPECT_NEAR(static_cast<double>(AutoSetupHysteresis(c.max, c.min, c.range)),
                    static_cast<double>(c.want), 1e-12)
            << c.max << " " << c.min;
}

TEST(AutoSetupRules, AutomaticLevel) {
    // Kind 1 goes from minimum to maximum, kind 2 from mean to maximum, kind 3 from minimum to
    // mean. The span is divided by 100 before it is multiplied: 38,912 div 100 = 389, times 50
    // plus 13,312 is 32,762. Less 32,768 and divided by 256 towards zero, that is the level in
    // steps of 0.0625 V. Other kinds have no automatic level.
    struct {
        uint8_t kind, percentage;
        uint16_t max, min;
        int32_t mean;
        std::optional<Extended> want; // volts at range 8
    } const cases[] = {
        {1, 50, 52224, 13312, 30000, 0},                // 32,762: 0 steps
        {1, 100, 52224, 13312, 30000, 8.0L / 128 * 75}, // 52,212
        {1, 0, 52224, 13312, 30000, 8.0L / 128 * -76},  // -19,456 div 256 = -76
        {3, 0, 52224, 13312, 30000, 8.0L / 128 * -76},  // the minimum
        {2, 100, 52224, 13312, 30000, 8.0L / 128 * 75}, // 100 x 222 + 30,000
        {2, 50, 52224, 13312, 30000, 8.0L / 128 * 32},  // 41,100: towards zero
        {3, 50, 52224, 13312, 30000, 8.0L / 128 * -43}, // 21,612 - 32,768 = -11,156
        {0, 50, 52224, 13312, 30000, std::nullopt},
        {4, 50, 52224, 13312, 30000, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << int(c.percentage));
        const auto level = AutomaticTrigLevel(c.kind, c.percentage, c.max, c.min, c.mean, 8);
        // Has to be an ASSERT: past it, a level implies a wanted value, so both can be
        // dereferenced.
        ASSERT_EQ(level.has_value(), c.want.has_value());
        if (level) {
            EXPECT_DOUBLE_EQ(static_cast<double>(*level), static_cast<double>(*c.want));
        }
    }
}

TEST(AutoSetupRules, FivePercentThresholdIsSigned) {
    // The value moves when its distance from the present one exceeds 5 % of the present one, sign
    // included. From 1.00 the threshold is 0.05, so 1.04 stays and 1.06 moves. From 0 it is 0, so
    // every different value moves. From -1 it is -0.05, which even a distance of 0 exceeds.
    struct {
        Extended present, value;
        bool moves;
    } const cases[] = {
        {1.00L, 1.04L, false}, {1.00L, 1.06L, true}, {1.00L, 0.96L, false},
        {1.00L, 0.94L, true},  {0, 0, false},        {0, 0.001L, true},
        {-1, -1.01L, true},    {-1, -1, true}, // at or below 0: always (the symbol ignores an equal
                                               // value)
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutomaticValueMoves(c.present, c.value), c.moves) << c.present << " " << c.value;
}

TEST(AutoSetupRules, PeriodsChannelAndTimebaseKey) {
    // A channel source names its own channel, whatever the mode shows. The external source follows
    // the mode, where 0 means that no channel can be counted. The last two sources fall back on
    // channel 1.
    struct {
        TTrigSource source;
        TMeasureMode mode;
        int channel;
    } const channels[] = {
        {tsCh1, mCh2, 1},      {tsCh2, mCh1, 2},      {tsCh3, mCh12, 3},
        {tsCh4, mCh12, 4},     {tsExternal, mCh1, 1}, {tsExternal, mCh12, 1},
        {tsExternal, mCh2, 2}, {tsExternal, mXY, 0},  {tsExternal, mCh1234, 0},
        {tsAnaExt, mCh2, 1},   {tsOr, mXY, 1},
    };
    for (const auto& c : channels)
        EXPECT_EQ(AutoSetupPeriodChannel(c.source, c.mode), c.channel)
            << int(c.source) << " " << int(c.mode);
    // Indexed by the number of periods: 0 and 1 press F3, 6 and 7 press F4, and 2 to 5 need no
    // key.
    const uint16_t keys[] = {114, 114, 0, 0, 0, 0, 115, 115};
    for (int periods = 0; periods <= 7; ++periods)
        EXPECT_EQ(AutoSetupTimebaseKey(periods), keys[periods]) << periods;
}

// ------------------------------------------------------------ in the engine

class AutoSetup : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        for (int n = 1; n <= 2; ++n) {
            Symbols[n] = std::make_unique<TTrigSymbol>(nullptr);
            // The same range as the live settings, so the symbols and the engine agree on volts.
            Symbols[n]->SetSensitivity(8);
            Engine.Sources.TrigSymbol[n] = Symbols[n].get();
        }
        // Channel 1 swings over 152 steps and channel 2 is flat, so the two differ in hysteresis:
        // 0.95 V against the floor of 0.375 V.
        Statistics(1, 52224, 13312, 30000);
        Statistics(2, 20000, 20000, 20000);
    }
    void Start() {
        // A fresh state forgets the ranges and frequency of earlier records, so the first record
        // after Start cannot end the set-up.
        Auto = TAutoSetupState{};
        Auto.bAutoSetupActive = Auto.bAutoSetupStepping = true;
        // Differs from the live 0.1 below, so a test can see that the end of the set-up restores
        // it.
        Auto.rSavedTrigTimeOut = 2.5;
        Live.SetrTrigTimeOut(0.1L);
        Live.SetTrigLevelKind(1, 1);
        Live.SetTrigLevelKind(2, 1);
    }
    // Three entries, so that the index is the channel number; entry 0 stays empty.
    std::unique_ptr<TTrigSymbol> Symbols[3];
};

TEST_F(AutoSetup, LevelAndHysteresisOfEachChannel) {
    Live.SetTrigLevelKind(1, 1);
    Live.SetTrigLevelPercentage(1, 100);
    // The automatic level is 75 steps of 0.0625 V, or 4.6875 V. That is 0.0875 V away, less than 5
    // % of 4.6 V (0.23 V).
    Live.SetTrigLevel(1, 4.6L); // within 5 %: kept
    Live.SetTrigLevelKind(2, 0);
    Live.SetTrigHystKind(2, 1);
    // Ten percent of the range of 8, or 0.8 V. Channel 2's record is flat, so the figure cannot
    // come from its swing.
    Live.SetTrigHystPercentage(2, 10);
    Engine.DrawMeasurement();
    EXPECT_NE(Symbols[1]->rLevel(), 8.0L / 128 * 75);
    EXPECT_DOUBLE_EQ(static_cast<double>(Symbols[2]->rHysteresis()), 0.8);
    // Now the distance is 0.2875 V and the threshold 0.22 V, so the level moves.
    Live.SetTrigLevel(1, 4.4L);
    Engine.DrawMeasurement();
    EXPECT_EQ(Symbols[1]->rLevel(), 8.0L / 128 * 75);
    // Step D's hysteresis wins over step A's.
    Start();
    Engine.DrawMeasurement();
    EXPECT_DOUBLE_EQ(static_cast<double>(Symbols[2]->rHysteresis()), 0.8);
    // With kind 0 the set-up's own value shows: 0.95 V from the swing of channel 1, not the 0.5 V
    // of the settings.
    Live.SetTrigHystKind(1, 0);
    Live.SetTrigHysteresis(1, 0.5L);
    Engine.DrawMeasurement();
    EXPECT_DOUBLE_EQ(static_cast<double>(Symbols[1]->rHysteresis()), 0.95);
}

TEST_F(AutoSetup, EndsAfterTwoRecordsWithEqualRangesAndFrequency) {
    Start();
    Engine.DrawMeasurement();
    EXPECT_TRUE(Auto.bAutoSetupActive); // the previous values were not yet taken
    // Leaves only the calls of the second record. With three periods counted it holds no key
    // press.
    Window.Calls.clear();
    Engine.DrawMeasurement();
    EXPECT_FALSE(Auto.bAutoSetupActive);
    EXPECT_FALSE(Auto.bAutoSetupStepping);
    EXPECT_EQ(Window.Calls,
              (std::vector<std::string>{"OneShotButton up", "Spectrum OneShotButton up",
                                        "CountSignalPeriods 1", "UpdateCursorValues",
                                        "AutoSetupButton up"}));
    // The end switches both level kinds back to 0, from the 1 that Start gave them, and brings
    // back the saved time-out.
    EXPECT_EQ(Live.GetTrigLevelKind(1), 0);
    EXPECT_EQ(Live.GetTrigLevelKind(2), 0);
    EXPECT_EQ(Live.rTrigTimeOut(), 2.5L);
    // Nothing more once it has ended.
    Window.Calls.clear();
    Engine.DrawMeasurement();
    EXPECT_EQ(Window.Calls,
              (std::vector<std::string>{"OneShotButton up", "Spectrum OneShotButton up",
                                        "UpdateCursorValues"}));
}

TEST_F(AutoSetup, ARecordThatSteppedTheFrequencyDoesNotEndIt) {
    Start();
    // The fake window changes no setting on a key, so this handler does: F3 divides the frequency
    // by ten, F4 multiplies it by ten. It is the moved frequency that keeps the set-up going.
    Window.OnKey = [&](uint16_t key) {
        Live.SetrSampleFrequency(Live.rSampleFrequency() / (key == 114 ? 10 : 0.1L));
    };
    Window.Periods = 1;
    Engine.DrawMeasurement();
    Engine.DrawMeasurement(); // ranges settled, but F3 moved the frequency
    EXPECT_TRUE(Auto.bAutoSetupActive);
    Window.Periods = 6;
    Window.Calls.clear();
    Engine.DrawMeasurement();
    // Index 3 follows the two button calls and the count.
    EXPECT_EQ(Window.Calls[3], "FormKeyDown 115");
    EXPECT_TRUE(Auto.bAutoSetupActive);
    Window.Periods = 3;
    Engine.DrawMeasurement(); // the frequency of the last record is still new
    EXPECT_TRUE(Auto.bAutoSetupActive);
    // No key was pressed in the record before, so the frequency is the same twice and the set-up
    // ends.
    Engine.DrawMeasurement();
    EXPECT_FALSE(Auto.bAutoSetupActive);
    // A range change by the auto-ranging keeps it going too.
    Start();
    Engine.DrawMeasurement();
    // Changed between two records, so the second finds another range than the one remembered, and
    // only the third finds both equal.
    Live.SetSensitivity(2, 4);
    Engine.DrawMeasurement();
    EXPECT_TRUE(Auto.bAutoSetupActive);
    Engine.DrawMeasurement();
    EXPECT_FALSE(Auto.bAutoSetupActive);
}

TEST_F(AutoSetup, ExternalTriggerCountsByMeasureMode) {
    Start();
    Live.SettsTriggerSource(tsExternal);
    struct {
        TMeasureMode mode;
        const char* call; // nullptr: none counted, F3 pressed
    } const cases[] = {{mCh1, "CountSignalPeriods 1"},
                       {mCh12, "CountSignalPeriods 1"},
                       {mCh2, "CountSignalPeriods 2"},
                       {mXY, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        Live.SetmMeasureMode(c.mode);
        // Armed again for each mode, because a second record with equal ranges and frequency ends
        // the set-up and nothing would be counted after that.
        Auto.bAutoSetupActive = Auto.bAutoSetupStepping = true;
        Window.Calls.clear();
        Engine.DrawMeasurement();
        if (c.call) {
            EXPECT_EQ(Window.Calls[2], c.call);
        } else {
            // The key comes straight after the two button calls, which shows that no count was
            // made: without a channel the periods are taken as 0.
            EXPECT_EQ(Window.Calls[2], "FormKeyDown 114");
        }
    }
}

TEST_F(AutoSetup, AveragingReadout) {
    TForm* host = Create<TForm>(nullptr);
    auto* bar = new TScopeReadoutBar(host);
    // The form owns the bar, so freeing the form at the end frees both. Nothing may be drawn after
    // that, as the engine still has the bar's address.
    bar->SetParent(host);
    Engine.Sources.ReadoutBar = bar;
    Live.SetnCurrAvgNumber(3);
    // The setting is not the number of records itself: 3 reads as 16 in the text, while the
    // current number is printed as it is.
    Live.SetnAveragingNumber(3);
    Engine.DrawMeasurement();
    EXPECT_EQ(bar->GetText(4), Texts.AppText<31591>() + " " + "3" + Texts.AppText<17494>() + "16");
    EXPECT_EQ(bar->GetText(4), "Measurement 3 of 16");
    // Written on every call, also while the window is hidden.
    Window.Visible = false;
    Live.SetnCurrAvgNumber(12);
    Engine.DrawMeasurement();
    EXPECT_EQ(bar->GetText(4), "Measurement 12 of 16");
    FreeAndNil(host);
}

} // namespace
} // namespace kardeno::test
