// The transient recorder in the program as its main block makes it, on the
// simulated instrument (channel 1 a 1 kHz sine of 1 Vpp, sampled slowly):
// the menus stay locked for the whole record, whatever runs after the lock,
// and a finished record keeps the range it was measured with when another
// one is chosen for the next record: its drawing, its values and what is
// saved of it stay as they were.
#include "components/vertaxis.h"
#include "core/settings.h"
#include "instruments/recorder/trans.h"
#include "instruments/shared/valueswin.h"
#include "launcher/main.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/messages.h"
#include "support_launcher.h"

#include <gtest/gtest.h>

namespace kardeno::test {
namespace {

class RecorderRanges : public SimProgramFixture {
protected:
    // Start as the user presses it; returns when the record has ended.
    void Record() { RecordFromStart(); }
    TMenuItem* Bar(int i) { return Trans->MainMenu->Items()->Items(i); }
    // Channel 1 > Sensitivity > the item of the range given.
    TMenuItem* RangeItem(const std::string& caption) {
        TMenuItem* ranges = MenuItemAt(Trans->MainMenu->Items(), {2, 0});
        for (int i = 0; ranges && i < ranges->Count(); ++i)
            if (ranges->Items(i)->Caption().rfind(caption, 0) == 0) return ranges->Items(i);
        return nullptr;
    }
    std::string Shown(int item) {
        TVoltmeterValuesWindow* w = Trans->ValuesWindow;
        const int row = w->Rows.Row[static_cast<size_t>(item)];
        if (row <= 0) return "(no row)";
        return w->StringGrid->Cells(1, row) + " " + w->StringGrid->Cells(2, row);
    }
};

TEST_F(RecorderRanges, RangeWaitsForTheNextRecordAndMenusStayLocked) {
    StartProgram();
    TSettings& live = *Main->Setting;
    Press(Main->TransButton, true);
    ASSERT_TRUE(Trans->Visible());
    live.SetmMeasureMode(mCh1);
    live.SetAutoRanging(1, false);
    live.SetSensitivity(1, 0.8);
    live.SetrTransSampleTime(0.01);
    live.SetlRecordLength(200);
    live.SetctTransCursorType(ctLargeCursors);
    Application.ProcessMessages();
    TVoltmeterValuesWindow* values = Trans->ValuesWindow;
    ASSERT_TRUE(values->Visible());
    values->ItemOf(3)->Click(); // Max
    ASSERT_GT(values->Rows.Row[3], 0);
    TMenuItem* twoVolt = RangeItem("2.00");
    ASSERT_NE(twoVolt, nullptr);

    // While the record runs: every top-level menu but Measure stays
    // disabled, Channel 1's too, however the settings change meanwhile.
    int turns = 0, unlocked = 0, cursorsShown = 0;
    EachRecordTurn = [&] {
        if (!Main->bTransientRecording) return;
        ++turns;
        for (int i = 0; i < Trans->MainMenu->Items()->Count(); ++i)
            if (i != 1 && Bar(i)->Enabled()) ++unlocked;
        if (Trans->Display->Cursors->Visible()) ++cursorsShown;
        // F6, the next range of channel 1 by the keyboard.
        uint16_t key = VK_F6;
        Trans->FormKeyDown(Trans, key, TShiftState{});
    };
    Record();
    EachRecordTurn = nullptr;
    ASSERT_GT(turns, 10);
    EXPECT_EQ(unlocked, 0);
    EXPECT_EQ(cursorsShown, 0) << "no cursors while recording";
    EXPECT_EQ(live.GetSensitivity(1), Extended(0.8)) << "no range chosen during the record";
    EXPECT_TRUE(Bar(2)->Enabled()) << "unlocked after the record";

    // A range chosen after the record applies to the next one.
    const std::string max = Shown(3);
    const Extended axis = Trans->Display->VerticalAxis(1)->rSensitivity();
    const TTraceBuffer trace = Trans->Display->GraphDisplay->TraceData[1];
    ASSERT_EQ(axis, Extended(0.8));
    twoVolt->Click();
    Application.ProcessMessages();
    ASSERT_EQ(live.GetSensitivity(1), 2.0L);
    Trans->DrawSignals();
    Trans->UpdateCursorValues();
    EXPECT_EQ(Shown(3), max);
    EXPECT_EQ(Trans->Display->VerticalAxis(1)->rSensitivity(), axis);
    EXPECT_EQ(Main->MeasurementSetting->GetSensitivity(1), Extended(0.8)) << "what is saved";
    const TTraceBuffer& after = Trans->Display->GraphDisplay->TraceData[1];
    for (int c = 1; c <= Trans->Display->GraphDisplay->Width() - 1; ++c)
        ASSERT_EQ(after[2 * c], trace[2 * c]) << c;
}

} // namespace
} // namespace kardeno::test
