// Automatic ranging on records that the simulated instrument, polled the way
// the program polls it, has filled only in part: at 100 % pre-trigger of less
// than a millisecond (which the driver does not wait for) a record holds the
// samples taken between arming and the trigger.
#include "driver/adkx520.h"
#include "sim/instrument.h"

#include "support_usbfake.h"

namespace kardeno::test {
namespace {

using RangingOnTheSimulator = UsbFixture;

TEST_F(RangingOnTheSimulator, FragmentsOfRecordsNeverStepOntoARangeThatClips) {
    for (bool usb : {false, true}) {
        SCOPED_TRACE(usb ? "USB" : "LPT1");
        // Channel 1 a 0.5 V sine of 1 kHz, channel 2 a 0.25 V square.
        auto model = std::make_shared<sim::TSimInstrument>(sim::TSimParams{});
        ConnectSimulator(model, usb);
        auto driver = std::make_unique<TKX520>();
        ASSERT_TRUE(driver->SearchInstrument());
        driver->BeginUpdate();
        driver->SetmMeasureMode(mCh12);
        driver->SetrSampleFreq(2e6); // 0.5 ms records
        driver->SetlRecordLength(1000);
        driver->SetlPostSamples(0); // all of the record before the trigger
        driver->SettsTriggerSource(tsCh1);
        driver->SetrTrigTimeOut(0.1);
        for (int ch = 1; ch <= 2; ++ch) {
            driver->SetChannelRange(ch, 0.8);
            driver->SetAutoRanging(ch, true);
            driver->SetTriggerLevel(ch, 128);
            driver->SetTriggerHysteresis(ch, 10);
        }
        driver->EndUpdate();

        int records = 0, partial = 0, clipped = 0, overflow = 0;
        driver->OnMeasurementReady = [&](TObject*) {
            ++records;
            if (driver->lFilledSamples < driver->lRecordLength()) ++partial;
            if (driver->RecordRange(1) < 0.5) ++clipped; // 0.4 V and below clip the sine
            if (driver->ChannelOverflow[1] || driver->ChannelOverflow[2]) ++overflow;
            if (records == 200) driver->StopMeasuring();
        };
        driver->StartMeasuring();
        for (int ms = 0; ms < 120000 && records < 200; ms += 5)
            Clock.Advance(5);
        driver->StopMeasuring();
        driver->OnMeasurementReady = nullptr;
        ASSERT_EQ(records, 200);
        EXPECT_GT(partial, 50) << "records the instrument had filled in part";
        EXPECT_EQ(clipped, 0);
        EXPECT_EQ(overflow, 0);
        EXPECT_DOUBLE_EQ(double(driver->GetChannelRange(1)), 0.8);
        // The square of 0.25 V fits 0.4 V: its fragments, whole periods
        // together, still take it there.
        EXPECT_DOUBLE_EQ(double(driver->GetChannelRange(2)), 0.4);
        driver.reset();
    }
}

} // namespace
} // namespace kardeno::test
