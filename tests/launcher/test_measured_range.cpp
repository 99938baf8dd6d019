// The program as its main block makes it, on the simulated instrument
// (channel 1 a 1 kHz sine of 1 Vpp): every record is drawn, analysed, held
// and kept with the input range it was measured with, also when the
// automatic ranging steps the range between two records.
#include "components/graph.h"
#include "components/vertaxis.h"
#include "core/settings.h"
#include "instruments/scope/scooplayout.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/valueswin.h"
#include "launcher/launchbackend.h"
#include "launcher/main.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/grids.h"
#include "sim/frontend.h"
#include "sim/instrument.h"
#include "support_launcher.h"

#include <gtest/gtest.h>

namespace kardeno::test {
namespace {

class MeasuredRange : public SimProgramFixture {
protected:
    void OpenScope() {
        StartProgram();
        Press(Main->ScopeButton, true);
        ASSERT_TRUE(Scope->Visible());
    }
    std::string Shown(int item) {
        TVoltmeterValuesWindow* w = Scope->ValuesWindow;
        const int row = w->Rows.Row[static_cast<size_t>(item)];
        if (row <= 0) return "(no row)";
        return w->StringGrid->Cells(1, row) + " " + w->StringGrid->Cells(2, row);
    }
    void Click(std::initializer_list<int> path) {
        TMenuItem* item = MenuItemAt(Scope->MainMenu->Items(), path);
        ASSERT_NE(item, nullptr);
        item->Click();
        Application.ProcessMessages();
    }
};

// Measure > Ch1 and Ch2, Auto setup, Horizontal > Pre-trigger > 100 %: most
// of each record is pre-trigger the instrument had not filled yet. Channel
// 1's sine changes between 1 Vpp and 0.3 Vpp every 50 records, so that the
// ranging steps between records (down once the few samples of several
// records together cover a whole record, up at once). The axis
// the record is drawn against, the values window's analysis and the
// measured settings (hold, saving) always carry the range the instrument
// measured that record with, and the axis keeps it until the next record
// comes, however the ranging moved meanwhile.
TEST_F(MeasuredRange, FullPreTriggerRecordsKeepTheirOwnRange) {
    OpenScope();
    TSettings& live = *Main->Setting;
    Click({smMeasure, 4});
    ASSERT_EQ(live.mMeasureMode(), mCh12);
    Scope->AutoSetupButton->Click();
    Measure(3000);
    ASSERT_TRUE(live.GetAutoRanging(1));
    Click({smTimebase, 2, 4});
    ASSERT_EQ(live.rPreTrigValue(), 100);

    const auto sim = SimulatedInstrument();
    const TNotifyEvent dispatch = Main->Hardware->OnMeasurementReady;
    int records = 0, steps = 0, shownWrong = 0, drawnWrong = 0;
    Extended previous = 0;
    Main->Hardware->OnMeasurementReady = [&](TObject* sender) {
        const Extended measured = sim->FrontEnd().FullScale(1);
        // Up to now the axis showed the record before, whatever the ranging
        // chose for this one at its arming.
        if (previous != 0 && Scope->Display->VerticalAxis(1)->rSensitivity() != previous)
            ++shownWrong;
        dispatch(sender);
        ++records;
        if (records % 50 == 0) {
            sim::TSimParams params = sim->Params();
            params.Channel[0].Amplitude = params.Channel[0].Amplitude == 0.5 ? 0.15 : 0.5;
            sim->SetParams(params);
            Main->Hardware->ApplyFrontEnd(); // the new model's front end as it was
        }
        if (previous != 0 && measured != previous) ++steps;
        previous = measured;
        const bool right = Scope->Display->VerticalAxis(1)->rSensitivity() == measured &&
                           Scope->RecordSettings().GetSensitivity(1) == measured &&
                           Main->MeasurementSetting->GetSensitivity(1) == measured;
        if (!right) ++drawnWrong;
    };
    for (int i = 0; i < 6000 && records < 200; ++i)
        Measure(10);
    Main->Hardware->OnMeasurementReady = dispatch;
    ASSERT_EQ(records, 200);
    EXPECT_GT(steps, 0) << "the ranging stepped between records";
    EXPECT_EQ(drawnWrong, 0);
    EXPECT_EQ(shownWrong, 0);

    // Held, the record keeps its range, its values and its drawing when the
    // next one is chosen by hand.
    Scope->HoldRunButton->Click();
    Application.ProcessMessages();
    ASSERT_EQ(live.amAcquisitionMode(), amHold);
    live.SetctScopeCursorType(ctLargeCursors);
    Application.ProcessMessages();
    TVoltmeterValuesWindow* values = Scope->ValuesWindow;
    ASSERT_TRUE(values->Visible());
    values->ItemOf(3)->Click(); // Max
    Scope->DrawMeasurement();
    const std::string max = Shown(3);
    const TTraceBuffer trace = Scope->Display->GraphDisplay->TraceData[1];
    live.SetAutoRanging(1, false);
    live.SetSensitivity(1, previous == 2 ? 0.8 : 2);
    Application.ProcessMessages();
    Scope->DrawMeasurement();
    EXPECT_EQ(Scope->Display->VerticalAxis(1)->rSensitivity(), previous);
    EXPECT_EQ(Scope->RecordSettings().GetSensitivity(1), previous);
    EXPECT_EQ(Main->MeasurementSetting->GetSensitivity(1), previous);
    EXPECT_EQ(Shown(3), max);
    const TTraceBuffer& after = Scope->Display->GraphDisplay->TraceData[1];
    for (int c = 1; c <= Scope->Display->GraphDisplay->Width() - 1; ++c)
        ASSERT_EQ(after[2 * c], trace[2 * c]) << c;
}

} // namespace
} // namespace kardeno::test
