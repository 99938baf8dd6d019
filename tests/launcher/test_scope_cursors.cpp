// The program as its main block makes it, on the simulated instrument at
// LPT1 (channel 1 a 1 kHz sine of 1 Vpp): the oscilloscope's measuring
// cursors of a saved measurement come back with it in a later run, values
// and all; and the cursors stand inside the graph, where the mouse can take
// them, after the input range changed tenfold and in XY mode, with small
// and large cursors.
#include "program_fixture.h"

#include "components/graph.h"
#include "components/vertaxis.h"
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

#include <algorithm>
#include <cstdlib>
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
    // The file menu of the oscilloscope's bar: item 5 saves the measurement,
    // item 6 opens one.
    void FileCommand(int item, const std::string& name) {
        Dialogs.AnswerFile(name);
        Scope->MainMenu->Items()->Items(0)->Items(item)->Click();
        Application.ProcessMessages();
    }
};

// Cursors placed on a held record, the measurement saved, the program ended
// and started again, its cursors elsewhere on a smaller range: opening the
// measurement brings the cursors and the values as they were saved.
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
    // A range on which the saved volt cursors lie beyond the graph.
    next.SetAutoRanging(1, false);
    next.SetSensitivity(1, 0.1L);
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

// The cursor menu of the bar switched on in a measuring mode, the volt (or
// Y) cursors dragged to a quarter and three quarters of the graph's height,
// then channel 1's range (and in XY channel 2's) ten times smaller, by hand
// or by automatic ranging: every cursor stands inside the graph, the volt
// cursors at the places they had on the screen, and the mouse takes each of
// them. A time display then shows its X cursors in XY mode at the same
// columns and gets its time cursors back; an XY display keeps its cursors
// inside in the time display too.
enum class TRangeChange { ByHand, Automatic };

struct TCursorRow {
    const char* Name;
    TMeasureMode Mode;
    TCursor2Type Type;
    TRangeChange Change;
};

class ScopeCursorTable : public ScopeCursors, public ::testing::WithParamInterface<TCursorRow> {
protected:
    static void Click(std::initializer_list<int> path) {
        TMenuItem* item = MenuItemAt(Scope->MainMenu->Items(), path);
        ASSERT_NE(item, nullptr);
        item->Click();
        Application.ProcessMessages();
    }
    // Of a few candidates, the one farthest from both given places.
    static int AwayFrom(int a, int b, int last) {
        int best = 0, bestDistance = -1;
        for (int p : {last / 8, last / 2, last * 7 / 8}) {
            const int d = std::min(std::abs(p - a), std::abs(p - b));
            if (d > bestDistance) bestDistance = d, best = p;
        }
        return best;
    }
    // Moves the crossing of the time and the volt cursor of a side, which
    // the mouse takes with small and with large cursors.
    static void DragCrossing(bool left, int toX, int toY) {
        TVoltSampleCursors& k = Cursors();
        Drag(left ? k.LeftCursorPosHor() : k.RightCursorPosHor(),
             left ? k.LeftCursorPosVert() : k.RightCursorPosVert(), toX, toY);
    }
    // Every cursor inside the graph, in order, and each one taken by the
    // mouse, moved ten pixels and put back: at its crossing, and large
    // cursors along their lines too.
    void ExpectInsideAndMovable(const std::string& when) {
        SCOPED_TRACE(when);
        TVoltSampleCursors& k = Cursors();
        const int lastRow = k.Height() - 2, lastColumn = k.Width() - 2;
        ASSERT_GT(lastRow, 100);
        EXPECT_GE(k.LeftCursorPosHor(), 0);
        EXPECT_LT(k.LeftCursorPosHor(), k.RightCursorPosHor());
        EXPECT_LE(k.RightCursorPosHor(), lastColumn);
        for (int row : {k.LeftCursorPosVert(), k.RightCursorPosVert()}) {
            EXPECT_GE(row, 0);
            EXPECT_LE(row, lastRow);
        }
        auto column = [&k](bool left) {
            return left ? k.LeftCursorPosHor() : k.RightCursorPosHor();
        };
        auto row = [&k](bool left) {
            return left ? k.LeftCursorPosVert() : k.RightCursorPosVert();
        };
        // Ten pixels away from the other time cursor, or towards it at an edge.
        auto nextColumn = [lastColumn](bool left, int from) {
            return left ? (from >= 10 ? from - 10 : from + 10)
                        : (from <= lastColumn - 10 ? from + 10 : from - 10);
        };
        auto nextRow = [](int from) { return from >= 10 ? from - 10 : from + 10; };
        for (bool left : {true, false}) {
            SCOPED_TRACE(left ? "left crossing" : "right crossing");
            const int fromX = column(left), fromY = row(left);
            const int toX = nextColumn(left, fromX), toY = nextRow(fromY);
            DragCrossing(left, toX, toY);
            Measure(100);
            EXPECT_EQ(column(left), toX);
            EXPECT_EQ(row(left), toY);
            DragCrossing(left, fromX, fromY);
            Measure(100);
            EXPECT_EQ(column(left), fromX);
            EXPECT_EQ(row(left), fromY);
        }
        if (k.DrawSmallCursors()) return;
        for (bool left : {true, false}) {
            SCOPED_TRACE(left ? "left time cursor" : "right time cursor");
            const int from = column(left), to = nextColumn(left, from);
            const int y = AwayFrom(k.LeftCursorPosVert(), k.RightCursorPosVert(), lastRow);
            Drag(from, y, to, y);
            Measure(100);
            EXPECT_EQ(column(left), to);
            Drag(to, y, from, y);
            Measure(100);
            EXPECT_EQ(column(left), from);
        }
        for (bool left : {true, false}) {
            SCOPED_TRACE(left ? "left volt cursor" : "right volt cursor");
            const int from = row(left), to = nextRow(from);
            const int x = AwayFrom(k.LeftCursorPosHor(), k.RightCursorPosHor(), lastColumn);
            Drag(x, from, x, to);
            Measure(100);
            EXPECT_EQ(row(left), to);
            Drag(x, to, x, from);
            Measure(100);
            EXPECT_EQ(row(left), from);
        }
    }
};

TEST_P(ScopeCursorTable, EveryCursorStandsInsideTheGraphAndMoves) {
    const TCursorRow& p = GetParam();
    const bool xy = p.Mode == mXY;
    OpenScope();
    TSettings& live = *MainWindow->Setting;
    for (int ch : {1, 2}) {
        live.SetAutoRanging(ch, false);
        live.SetSensitivity(ch, 2);
    }
    Application.ProcessMessages();
    ASSERT_EQ(live.ctScopeCursorType(), ctNoCursors);
    Click({smMeasure, xy ? 5 : 4});
    ASSERT_EQ(int(live.mMeasureMode()), int(p.Mode));
    Measure(300);
    // Cursors switched on in that mode, from the bar's cursor menu.
    Click({smCursors, p.Type == ctLargeCursors ? 2 : 3});
    ASSERT_EQ(live.ctScopeCursorType(), p.Type);
    Measure(300);
    ASSERT_TRUE(Scope->ValuesWindow->Visible());
    ASSERT_EQ(Scope->Display->GraphDisplay->bXYMode, xy);
    ExpectInsideAndMovable("switched on");

    TVoltSampleCursors& k = Cursors();
    const int lastRow = k.Height() - 2, lastColumn = k.Width() - 2;
    DragCrossing(true, k.LeftCursorPosHor(), lastRow / 4);
    DragCrossing(false, k.RightCursorPosHor(), lastRow * 3 / 4);
    Measure(200);
    const int leftRow = k.LeftCursorPosVert(), rightRow = k.RightCursorPosVert();
    ASSERT_EQ(leftRow, lastRow / 4);
    ASSERT_EQ(rightRow, lastRow * 3 / 4);
    if (!xy) {
        ASSERT_NEAR(double(k.LeftCursorVoltValue()), 1, 0.03);
        ASSERT_NEAR(double(k.RightCursorVoltValue()), -1, 0.03);
    }
    const int leftColumn = k.LeftCursorPosHor(), rightColumn = k.RightCursorPosHor();

    if (p.Change == TRangeChange::ByHand) {
        for (int ch : {1, 2})
            live.SetSensitivity(ch, 0.2L);
        Measure(300);
    } else {
        // The 1 Vpp sine and the quiet channel 2 take smaller ranges.
        for (int ch : {1, 2})
            live.SetAutoRanging(ch, true);
        AdvanceUntil([&live] { return live.GetSensitivity(1) <= 0.5L; }, 600000, 100);
        // No further step.
        for (int ch : {1, 2})
            live.SetAutoRanging(ch, false);
        Measure(300);
    }
    ASSERT_LE(live.GetSensitivity(1), 0.5L);
    // At the places they had on the screen. Automatic ranging steps through
    // the ranges between: in the time display a volt cursor that one of them
    // put on the graph's edge stays at that edge.
    if (xy || p.Change == TRangeChange::ByHand) {
        EXPECT_EQ(k.LeftCursorPosVert(), leftRow);
        EXPECT_EQ(k.RightCursorPosVert(), rightRow);
    } else {
        EXPECT_TRUE(k.LeftCursorPosVert() == leftRow || k.LeftCursorPosVert() == 0)
            << k.LeftCursorPosVert();
        EXPECT_TRUE(k.RightCursorPosVert() == rightRow || k.RightCursorPosVert() == lastRow)
            << k.RightCursorPosVert();
    }
    EXPECT_EQ(k.LeftCursorPosHor(), leftColumn);
    EXPECT_EQ(k.RightCursorPosHor(), rightColumn);
    if (!xy) {
        if (p.Change == TRangeChange::ByHand) {
            const Extended quarter = live.GetSensitivity(1) / 2;
            EXPECT_NEAR(double(k.LeftCursorVoltValue()), double(quarter), double(quarter) / 20);
            EXPECT_NEAR(double(k.RightCursorVoltValue()), -double(quarter), double(quarter) / 20);
        }
        EXPECT_LE(std::abs(double(k.LeftCursorVoltValue())), double(live.GetSensitivity(1)));
        EXPECT_LE(std::abs(double(k.RightCursorVoltValue())), double(live.GetSensitivity(1)));
        EXPECT_EQ(live.ScopeCursors()[1].LeftCursorVoltValue, k.LeftCursorVoltValue());
        EXPECT_EQ(Shown(viVoltageLeft).find("---"), std::string::npos) << Shown(viVoltageLeft);
    }
    ExpectInsideAndMovable("after the range change");

    // The other display.
    Click({smMeasure, xy ? 4 : 5});
    Measure(300);
    ASSERT_EQ(Scope->Display->GraphDisplay->bXYMode, !xy);
    if (!xy) {
        // The same places across the graph (its width changes with the mode).
        const int xyLast = k.Width() - 2;
        EXPECT_NEAR(k.LeftCursorPosHor(), leftColumn * xyLast / lastColumn, 2);
        EXPECT_NEAR(k.RightCursorPosHor(), rightColumn * xyLast / lastColumn, 2);
    }
    ExpectInsideAndMovable("in the other display");
    // Channel 1's axis shows the range measured with.
    if (xy) {
        EXPECT_EQ(Scope->Display->VerticalAxis(1)->rSensitivity(), live.GetSensitivity(1));
    }
    if (!xy) {
        // Back in the time display the time cursors are where they were.
        Click({smMeasure, 4});
        Measure(300);
        EXPECT_EQ(k.LeftCursorPosHor(), leftColumn);
        EXPECT_EQ(k.RightCursorPosHor(), rightColumn);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ModeSizeRange, ScopeCursorTable,
    ::testing::Values(TCursorRow{"Yt_large_byhand", mCh12, ctLargeCursors, TRangeChange::ByHand},
                      TCursorRow{"Yt_small_byhand", mCh12, ctSmallCursors, TRangeChange::ByHand},
                      TCursorRow{"Yt_large_auto", mCh12, ctLargeCursors, TRangeChange::Automatic},
                      TCursorRow{"Yt_small_auto", mCh12, ctSmallCursors, TRangeChange::Automatic},
                      TCursorRow{"XY_large_byhand", mXY, ctLargeCursors, TRangeChange::ByHand},
                      TCursorRow{"XY_small_byhand", mXY, ctSmallCursors, TRangeChange::ByHand},
                      TCursorRow{"XY_large_auto", mXY, ctLargeCursors, TRangeChange::Automatic},
                      TCursorRow{"XY_small_auto", mXY, ctSmallCursors, TRangeChange::Automatic}),
    [](const ::testing::TestParamInfo<TCursorRow>& i) { return std::string(i.param.Name); });

} // namespace
