// The voltmeter's automatic frequency range in the program, on the
// simulated instrument with its converter noise (channel 1 a 1 kHz sine of
// 1 Vpp): chosen from the menu it starts at the top sample frequency, where
// a record is a few microseconds of the sine, and comes down by itself to a
// range that measures the sine within a few records.
#include "components/voltdisp.h"
#include "core/settings.h"
#include "instruments/voltmeter/voltmeter.h"
#include "launcher/main.h"
#include "platform/application.h"
#include "program_fixture.h"
#include "support_launcher.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kardeno::test {
namespace {

class VoltAutoRange : public SimProgramFixture {
protected:
    // What a read-out of channel 1 shows, in the unit of its measurement
    // (-1 for no number).
    double Shown(int d) {
        TVoltDisplay* display = VoltMeter->DisplayGroups[1][d].Display;
        const std::string text = ReadOutText(*display);
        if (text.empty() || text.find_first_of("0123456789") == std::string::npos) return -1;
        const double v = std::stod(text);
        const std::string unit = display->UnitsCaption();
        if (unit.rfind("k", 0) == 0) return v * 1000;
        if (unit.rfind("m", 0) == 0) return v / 1000;
        return v;
    }
};

TEST_F(VoltAutoRange, FromTheTopSampleFrequencyToAMeasuringRangeWithinAFewRecords) {
    StartProgram();
    TSettings& live = *Main->Setting;
    Press(Main->VoltButton, true);
    ASSERT_TRUE(VoltMeter->Visible());
    // The third read-out of channel 1 the frequency.
    VoltMeter->PopupChannel = 1;
    VoltMeter->PopupDisplay = 3;
    VoltMeter->DisplaySettingsPopup->Items()->Items(0)->Items(mkFrequency)->Click();
    int records = 0;
    const TNotifyEvent ready = Main->Hardware->OnMeasurementReady;
    Main->Hardware->OnMeasurementReady = [&](TObject* s) {
        ++records;
        ready(s);
    };

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Settings > Frequency range > Auto: the top of the table.
        TMenuItem* range = VoltMeter->FrequencyRangeMenu();
        range->Items(range->Count() - 1)->Click();
        Application.ProcessMessages();
        ASSERT_TRUE(VoltMeter->bAutoFrequencyRange());
        const Extended top = live.rSampleFrequency();
        ASSERT_GE(top, 5e7L);
        // Down to a range that counts the sine's periods.
        records = 0;
        std::set<double> visited;
        for (int i = 0; i < 3000 && records < 60 && std::abs(Shown(3) - 1000) > 2; ++i) {
            visited.insert(static_cast<double>(live.rSampleFrequency()));
            Measure(10);
        }
        EXPECT_NEAR(Shown(3), 1000, 2);
        // The input range follows the first records' slice of the sine
        // down and comes back up as the sample frequency falls.
        EXPECT_LE(records, 25) << visited.size() << " sample frequencies visited";
        // And it stays there, reading the sine.
        Measure(3000);
        EXPECT_NEAR(Shown(1), 0.354, 0.005);
        EXPECT_NEAR(Shown(3), 1000, 2);
        EXPECT_TRUE(VoltMeter->bAutoFrequencyRange());
    }
}

// With the read-outs a voltmeter opens with (true RMS, peak-peak, mean) no
// read-out counts the sine's periods, and Auto still leaves the top. A read-out
// chosen anew shows the record in hand again and moves no range.
TEST_F(VoltAutoRange, ComesDownWithoutAFrequencyReadOut) {
    StartProgram();
    TSettings& live = *Main->Setting;
    Press(Main->VoltButton, true);
    ASSERT_TRUE(VoltMeter->Visible());
    int records = 0;
    const TNotifyEvent ready = Main->Hardware->OnMeasurementReady;
    Main->Hardware->OnMeasurementReady = [&](TObject* s) {
        ++records;
        ready(s);
    };
    TMenuItem* range = VoltMeter->FrequencyRangeMenu();
    range->Items(range->Count() - 1)->Click();
    Application.ProcessMessages();
    ASSERT_TRUE(VoltMeter->bAutoFrequencyRange());
    const Extended top = live.rSampleFrequency();
    ASSERT_GE(top, 5e7L);
    VoltMeter->PopupChannel = 1;
    VoltMeter->PopupDisplay = 3;
    for (int kind : {mkCrest, mkMean})
        VoltMeter->DisplaySettingsPopup->Items()->Items(0)->Items(kind)->Click();
    EXPECT_EQ(live.rSampleFrequency(), top);

    records = 0;
    for (int i = 0; i < 3000 && records < 60 && std::abs(Shown(1) - 0.354) > 0.005; ++i)
        Measure(10);
    EXPECT_NEAR(Shown(1), 0.354, 0.005) << "at " << live.rSampleFrequency() << " Hz";
    EXPECT_LE(records, 20);
    Measure(3000);
    EXPECT_NEAR(Shown(1), 0.354, 0.005);
    EXPECT_NEAR(Shown(2), 1.0, 0.03);
    EXPECT_TRUE(VoltMeter->bAutoFrequencyRange());
}

} // namespace
} // namespace kardeno::test
