// The program as its main block makes it, on the simulated instrument at
// LPT1 (channel 1 a 1 kHz sine of 1 Vpp): the oscilloscope's measuring
// cursors of a saved measurement come back with it in a later run, values
// and all; and the cursors stand inside the graph, where the mouse can take
// them, after the input range changed tenfold and in XY mode.
#include "program_fixture.h"

#include "components/graph.h"
#include "components/vscursor.h"
#include "core/settings.h"
#include "instruments/scope/scooplayout.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/valueswin.h"
#include "launcher/main.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/grids.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>

#include <string>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class ScopeCursors : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\n");
        StartProgram();
    }
    void ExitAndStartAgain() {
        MainWindow->ExitButton->Click();
        ASSERT_TRUE(Application.Terminated());
        Application.ResetForTesting();
        ForgetForms();
        StartProgram();
        ASSERT_NE(MainWindow, nullptr);
    }
    static void OpenScope() {
        TSpeedButton* b = MainWindow->ScopeButton;
        b->SetDown(true);
        b->OnClick(b);
        Application.ProcessMessages();
        ASSERT_TRUE(Scope->Visible());
    }
    void Measure(int ms) {
        AdvanceUntil([] { return false; }, ms, 10);
    }
    static TVoltSampleCursors& Cursors() { return *Scope->Display->Cursors; }
    // A row of the values window: its value and unit.
    static std::string Shown(int item) {
        TVoltmeterValuesWindow* w = Scope->ValuesWindow;
        const int row = w->Rows.Row[static_cast<size_t>(item)];
        if (row <= 0) return "(no row)";
        return w->StringGrid->Cells(1, row) + " " + w->StringGrid->Cells(2, row);
    }
    struct TShown {
        int32_t Left, Right;
        Extended LeftVolts, RightVolts;
        std::string Time, Voltage;
        friend bool operator==(const TShown&, const TShown&) = default;
    };
    static TShown ShownNow() {
        const TVoltSampleCursors& k = Cursors();
        return {k.LeftCursorSampleNr(),
                k.RightCursorSampleNr(),
                k.LeftCursorVoltValue(),
                k.RightCursorVoltValue(),
                Shown(viSampleTimeLeft) + " | " + Shown(viSampleTimeRight),
                Shown(viVoltageLeft) + " | " + Shown(viVoltageRight)};
    }
    static std::string Text(const TShown& s) {
        return IntToStr(s.Left) + "/" + IntToStr(s.Right) + " " + FloatToStr(s.LeftVolts) + "/" +
               FloatToStr(s.RightVolts) + " [" + s.Time + "] [" + s.Voltage + "]";
    }
    // The mouse takes a cursor at (x, y) and lets it go at (toX, toY); the
    // kind of cursor it took.
    static int Drag(int x, int y, int toX, int toY) {
        TVoltSampleCursors& k = Cursors();
        k.MouseMove({}, x, y);
        const int kind = k.HitKind();
        k.MouseDown(mbLeft, {ssLeft}, x, y);
        k.MouseMove({ssLeft}, toX, toY);
        k.MouseUp(mbLeft, {}, toX, toY);
        Application.ProcessMessages();
        return kind;
    }
    // A column between the time cursors, away from both.
    static int Between() {
        return (Cursors().LeftCursorPosHor() + Cursors().RightCursorPosHor()) / 2;
    }
    // The file menu of the oscilloscope's bar: item 5 saves the measurement,
    // item 6 opens one.
    void FileCommand(int item, const std::string& name) {
        Dialogs.AnswerFile(name);
        Scope->MainMenu->Items()->Items(0)->Items(item)->Click();
        Application.ProcessMessages();
    }
};

// Cursors placed on a held record, the measurement saved, the program ended
// and started again, its cursors elsewhere: opening the measurement brings
// the cursors and the values as they were saved.
TEST_F(ScopeCursors, ASavedMeasurementBringsItsCursorsInALaterRun) {
    OpenScope();
    TSettings& live = *MainWindow->Setting;
    live.SetmMeasureMode(mCh1);
    live.SetctScopeCursorType(ctLargeCursors);
    // Half a second from the trigger on, unlike what the next run measures.
    live.SetrSampleFrequency(10000);
    live.SetlRecordLength(5000);
    live.SetptPreTrigKind(ptPercentage);
    live.SetrPreTrigValue(0);
    live.SetrHorGain(1); // the whole record in view
    live.SetlHorOffset(0);
    Application.ProcessMessages();
    Measure(2000);
    ASSERT_TRUE(Scope->ValuesWindow->Visible());
    Scope->HoldRunButton->Click();
    Application.ProcessMessages();
    ASSERT_EQ(live.amAcquisitionMode(), amHold);
    TVoltSampleCursors& k = Cursors();
    k.PlaceAtSamples(1413, 3593);
    k.SetLeftCursorVoltValue(0.3L);
    k.SetRightCursorVoltValue(-0.2L);
    Application.ProcessMessages();
    const TShown saved = ShownNow();
    ASSERT_EQ(saved.Left, 1413);
    ASSERT_EQ(saved.Right, 3593);
    ASSERT_EQ(saved.Time.find("---"), std::string::npos) << saved.Time;
    const std::string file = TempDir + "/cursors";
    FileCommand(5, file);
    const std::string data = file + "." + MainWindow->Texts->AppTextAt(5420);
    ASSERT_TRUE(FileExists(data)) << data;

    ExitAndStartAgain();
    OpenScope();
    TSettings& next = *MainWindow->Setting;
    next.SetrSampleFrequency(100000);
    next.SetlRecordLength(1000);
    next.SetrPreTrigValue(50);
    next.SetctScopeCursorType(ctLargeCursors);
    Application.ProcessMessages();
    Measure(500);
    // Elsewhere now.
    Cursors().PlaceAtSamples(600, 900);
    Measure(300);
    ASSERT_NE(ShownNow(), saved);

    FileCommand(6, data);
    Measure(300); // held: nothing measured over it
    EXPECT_EQ(MainWindow->Setting->amAcquisitionMode(), amHold);
    const TShown opened = ShownNow();
    EXPECT_EQ(opened, saved) << Text(opened) << "\n" << Text(saved);
    EXPECT_EQ(opened.Time.find("---"), std::string::npos) << opened.Time;
}

// Volt cursors at +-1 V on channel 1's 2 V range, then the range ten times
// smaller: both stand inside the graph, at the places they had on the
// screen, and the mouse takes them. In XY mode the X cursors keep their
// columns instead of running to the right edge, and the mouse takes them.
TEST_F(ScopeCursors, CursorsStandInsideTheGraphAfterATenfoldRangeAndInXY) {
    OpenScope();
    TSettings& live = *MainWindow->Setting;
    live.SetmMeasureMode(mCh12);
    live.SetctScopeCursorType(ctLargeCursors);
    live.SetAutoRanging(1, false);
    live.SetSensitivity(1, 2);
    Application.ProcessMessages();
    Measure(500);
    ASSERT_TRUE(Scope->ValuesWindow->Visible());
    ASSERT_EQ(Scope->ValuesWindow->ActiveChannel, 1);
    TVoltSampleCursors& k = Cursors();
    const int lastRow = k.Height() - 2, lastColumn = k.Width() - 2;
    ASSERT_GT(lastRow, 100);
    // The volt cursors dragged to about +1 V and -1 V.
    ASSERT_EQ(Drag(Between(), k.LeftCursorPosVert(), Between(), lastRow / 4), 1);
    ASSERT_EQ(Drag(Between(), k.RightCursorPosVert(), Between(), lastRow * 3 / 4), 4);
    Measure(200);
    const int leftRow = k.LeftCursorPosVert(), rightRow = k.RightCursorPosVert();
    ASSERT_EQ(leftRow, lastRow / 4);
    ASSERT_EQ(rightRow, lastRow * 3 / 4);
    ASSERT_NEAR(double(k.LeftCursorVoltValue()), 1, 0.03);
    ASSERT_NEAR(double(k.RightCursorVoltValue()), -1, 0.03);

    live.SetSensitivity(1, 0.2L);
    Measure(300);
    ASSERT_NEAR(double(Scope->Display->Cursors->Sensitivity()), 0.2, 1e-9);
    EXPECT_EQ(k.LeftCursorPosVert(), leftRow);
    EXPECT_EQ(k.RightCursorPosVert(), rightRow);
    EXPECT_NEAR(double(k.LeftCursorVoltValue()), 0.1, 0.005);
    EXPECT_NEAR(double(k.RightCursorVoltValue()), -0.1, 0.005);
    EXPECT_EQ(live.ScopeCursors()[1].LeftCursorVoltValue, k.LeftCursorVoltValue());
    EXPECT_EQ(Shown(viVoltageLeft).find("---"), std::string::npos) << Shown(viVoltageLeft);
    // The mouse takes it.
    EXPECT_EQ(Drag(Between(), leftRow, Between(), leftRow + 30), 1);
    Measure(100);
    EXPECT_EQ(k.LeftCursorPosVert(), leftRow + 30);
    EXPECT_LT(k.LeftCursorVoltValue(), 0.1L);

    // XY mode: the X cursors keep their columns.
    const int leftColumn = k.LeftCursorPosHor(), rightColumn = k.RightCursorPosHor();
    ASSERT_LT(rightColumn, lastColumn - 10);
    live.SetmMeasureMode(mXY);
    Measure(300);
    ASSERT_TRUE(Scope->Display->GraphDisplay->bXYMode);
    // The same places across the graph (its width changes with the mode).
    const int xyLast = k.Width() - 2;
    EXPECT_NEAR(k.LeftCursorPosHor(), leftColumn * xyLast / lastColumn, 2);
    EXPECT_NEAR(k.RightCursorPosHor(), rightColumn * xyLast / lastColumn, 2);
    EXPECT_LT(k.RightCursorPosHor(), xyLast - 10);
    for (int row : {k.LeftCursorPosVert(), k.RightCursorPosVert()}) {
        EXPECT_GE(row, 0);
        EXPECT_LE(row, k.Height() - 2);
    }
    const int from = k.LeftCursorPosHor(), y = k.Height() / 2 + 40;
    EXPECT_EQ(Drag(from, y, from - 20, y), 2);
    Measure(100);
    EXPECT_EQ(k.LeftCursorPosHor(), from - 20);
    // Back in the time display the time cursors are where they were.
    live.SetmMeasureMode(mCh12);
    Measure(300);
    EXPECT_EQ(k.LeftCursorPosHor(), leftColumn);
    EXPECT_EQ(k.RightCursorPosHor(), rightColumn);
}

} // namespace
