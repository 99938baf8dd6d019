// The voltmeter window's forwarders to its analysis.
#include "instruments/voltmeter/voltmeter.h"
#include "platform/buttons.h"
#include "volt_fixture.h"

namespace kardeno::test {
namespace {

// Checks that reset clicks and analysis requests made on a voltmeter window reach the right
// channel and the right result array. The subclass replaces the indicator refresh with a counter,
// so each click can be shown to cause exactly one refresh. The analysis test lends the fixture's
// settings, driver and view to a plain meter, then passes its own array.
class TCountingVoltMeter : public TVoltMeter {
public:
    using TVoltMeter::TVoltMeter;
    int IndicatorUpdates = 0;
    void VoltUpdateIndicators() override { ++IndicatorUpdates; }
};

using Window = VoltFixture;

TEST_F(Window, ResetButtonsAndMenuItemPickTheirChannel) {
    TCountingVoltMeter meter(nullptr);
    TSpeedButton button(&meter);
    button.SetTag(3);
    meter.ResetMinMaxBtnClick(&button);
    EXPECT_EQ(meter.DisplaySettings()[3][2].rMaxValue, kHeldMaxReset);
    EXPECT_EQ(meter.DisplaySettings()[3][2].rMinValue, kHeldMinReset);
    EXPECT_TRUE(meter.DisplaySettings()[3][1].bResetIndicatorRange);
    EXPECT_FALSE(meter.DisplaySettings()[2][1].bResetIndicatorRange);
    EXPECT_EQ(meter.IndicatorUpdates, 1);

    TMenuItem item(&meter);
    // Tag 4 differs from PopupChannel 2 on purpose, so a handler reading the tag would reset
    // channel 4 and fail below.
    item.SetTag(4); // a menu item's channel is the popup's
    meter.PopupChannel = 2;
    meter.ResetMinMaxBtnClick(&item);
    EXPECT_TRUE(meter.DisplaySettings()[2][3].bResetIndicatorRange);
    EXPECT_FALSE(meter.DisplaySettings()[4][3].bResetIndicatorRange);
    EXPECT_EQ(meter.IndicatorUpdates, 2);
}

TEST_F(Window, AnalyseChannelForAnotherWindow) {
    TVoltMeter meter(nullptr);
    meter.Analysis.Settings = &Live;
    meter.Analysis.Driver = Driver.get();
    meter.Analysis.View = &View;
    Fill(1, Sine(0.5, 1000, 25));
    TResultArray mine{};
    int start = 100, end = 800;
    TForm other(nullptr);
    EXPECT_EQ(meter.AnalyseChannel(&other, 1, true, true, false, false, 0.8L, start, end, mine),
              kAnalysisDone);
    // Both crossings lie 25 samples from the requested start of 100, so this pins the tie.
    EXPECT_EQ(start, 75); // crossings at 75 and 125: the earlier
    EXPECT_NEAR(static_cast<double>(mine[1].Frequency), 1000, 1);
    // A sine of peak 1 has an RMS of 1/√2, about 0.7071.
    EXPECT_NEAR(static_cast<double>(meter.GetMeasurementValue(1, mkTrueRms, 2, 600, mine)), 0.7071,
                0.005);
    EXPECT_TRUE(View.Leds.empty()); // only the voltmeter's own analysis lights its LEDs
    // Still zero because the results went into the caller's array.
    EXPECT_EQ(meter.Analysis.Results[1].RMS, 0);
}

} // namespace
} // namespace kardeno::test
