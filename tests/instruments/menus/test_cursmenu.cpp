// The cursor and math commands: the first placement as plain functions,
// then the commands over CursorsMenu, MathMenu and the bars' copies.
#include "instruments/menus/cursmenu.h"

#include "support_menus.h"

#include "components/graph.h"
#include "components/vscursor.h"
#include "menucore/menucore.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Checks the placement arithmetic on plain functions first, then the same numbers through the menu
// commands. StartView sets up a view whose cursors must land where the plain functions put them,
// so a difference points at the commands. A click finds its window from the bar that holds the
// item, or from the popup's tag, which opening the popup sets and a click uses up. The window's
// bCursorsUnplaced flag lets the first choice of a cursor type place the cursors and keeps later
// choices from moving them.
TEST(CursorRules, FirstPlacementAndShownChannel) {
    EXPECT_EQ(ViewEnd(1000, 4000, 2), 3000);
    EXPECT_EQ(ViewEnd(0, 1001, 2), 500); // 500.5 to even
    // Each cursor stands a fifth of the view in from its end: 1000 to 3000 is 2000 wide, which
    // gives 1000 + 400 and 3000 - 400. The volts are plus and minus half of the range 4.
    TCursorPositions p = FirstCursorPlacement(1000, 3000, 4);
    EXPECT_EQ(p.LeftCursorSampleNr, 1400);
    EXPECT_EQ(p.RightCursorSampleNr, 2600);
    EXPECT_EQ(p.LeftCursorVoltValue, 2);
    EXPECT_EQ(p.RightCursorVoltValue, -2);
    TCursorPositions odd = FirstCursorPlacement(0, 5, 1); // 1 and 4
    EXPECT_EQ(odd.LeftCursorSampleNr, 1);
    EXPECT_EQ(odd.RightCursorSampleNr, 4);

    struct Case {
        TMeasureMode Mode;
        int Want;
    };
    // Modes that name no single channel, mNone and mXY, fall back to channel 1; the others give
    // their smallest channel, as mCh24 gives 2.
    for (const Case& c : std::vector<Case>{
             {mNone, 1}, {mXY, 1}, {mCh2, 2}, {mCh34, 3}, {mCh24, 2}, {mCh4, 4}, {mCh12, 1}})
        EXPECT_EQ(LowestMeasuredChannel(c.Mode), c.Want) << int(c.Mode);
    EXPECT_EQ(CursorTypeOfItem(0), ctNoCursors);
    EXPECT_EQ(CursorTypeOfItem(2), ctLargeCursors);
    EXPECT_EQ(CursorTypeOfItem(3), ctSmallCursors);
    // Index 1 stands for no cursor type and must give an empty result, not a default that a
    // command would then apply.
    EXPECT_FALSE(CursorTypeOfItem(1).has_value());
    EXPECT_EQ(MathModeOfItem(5), mmCh1MulCh2);
    EXPECT_FALSE(MathModeOfItem(1).has_value());
}

class CursorCommands : public MenuFixture {
protected:
    TSettings& S() { return *Services->Setting; }
    // The view runs from 1000 to 1000 + 4000 / 2 = 3000, so a first placement must give 1400 and
    // 2600. Each channel takes its own entry of the range table, index 4 for channel 1 up to 7 for
    // channel 4.
    void StartView(uint16_t channels) {
        TDriverSetup setup;
        setup.Channels = channels;
        StartUp(setup);
        S().SetlRecordLength(4000);
        S().SetrHorGain(2);
        S().SetlHorOffset(1000);
        for (int ch = 1; ch <= 4; ++ch)
            S().SetSensitivity(ch, Driver->rInputRanges[3 + ch]);
    }
};

TEST_F(CursorCommands, FirstChoicePlacesEveryChannel) {
    StartView(4);
    S().SetmMeasureMode(mCh34);
    // A copy, not a reference, so the comparison at the end sees a change made to the recorder's
    // positions in between.
    const TCursorPositions transBefore = S().TransCursors()[1];
    CursorMenuItemClickHandler(Bar({8, 2}));
    EXPECT_EQ(S().ctScopeCursorType(), ctLargeCursors);
    EXPECT_FALSE(ScopeWindow->bCursorsUnplaced);
    for (int ch = 1; ch <= 4; ++ch) {
        SCOPED_TRACE(ch);
        const TCursorPositions& p = S().ScopeCursors()[ch];
        EXPECT_EQ(p.LeftCursorSampleNr, 1400);
        EXPECT_EQ(p.RightCursorSampleNr, 2600);
        EXPECT_EQ(p.LeftCursorVoltValue, S().GetSensitivity(ch) / 2);
        EXPECT_EQ(p.RightCursorVoltValue, -S().GetSensitivity(ch) / 2);
    }
    // The display shows channel 3's record.
    TVoltSampleCursors* cursors = ScopeWindow->Display->Cursors;
    // The measure mode is mCh34, whose lowest channel is 3, so the display must take its volts
    // from that record although all four were placed.
    EXPECT_EQ(cursors->LeftCursorVoltValue(), S().GetSensitivity(3) / 2);
    EXPECT_EQ(cursors->RightCursorVoltValue(), -S().GetSensitivity(3) / 2);
    // The recorder and the spectrum have no cursors: nothing placed there.
    EXPECT_TRUE(TransWindow->bCursorsUnplaced);
    EXPECT_EQ(S().TransCursors()[1], transBefore);

    // A later choice keeps the user's positions.
    S().ScopeCursors()[1].LeftCursorSampleNr = 1234;
    // The first choice cleared bCursorsUnplaced, so this one changes the type only and 1234
    // survives.
    CursorMenuItemClickHandler(Bar({8, 3}));
    EXPECT_EQ(S().ctScopeCursorType(), ctSmallCursors);
    EXPECT_EQ(S().ScopeCursors()[1].LeftCursorSampleNr, 1234);
}

TEST_F(CursorCommands, TwoChannelsPlaceTwoRecords) {
    StartView(2);
    const TCursorPositions third = S().ScopeCursors()[3];
    CursorMenuItemClickHandler(Bar({8, 3}));
    EXPECT_EQ(S().ScopeCursors()[2].RightCursorSampleNr, 2600);
    EXPECT_EQ(S().ScopeCursors()[3], third);
}

TEST_F(CursorCommands, NoCursorsClosesTheValuesWindowAndPlacesNothing) {
    StartView(2);
    const TCursorPositions before = S().ScopeCursors()[1];
    ScopeWindow->ValuesWindow->Show();
    // The popup's tag is still 0 here, so the click finds no window and the values window stays
    // open.
    CursorMenuItemClickHandler(MenuItemAt(ScopeWindow->CursorsMenu, {0}));
    // A popup item with no window recorded acts on none.
    EXPECT_TRUE(ScopeWindow->ValuesWindow->Visible());
    // Tag 1 is the oscilloscope; the popup handler would set it, but here it is written by hand to
    // try the click alone.
    ScopeWindow->CursorsMenu->SetTag(1);
    CursorMenuItemClickHandler(MenuItemAt(ScopeWindow->CursorsMenu, {0}));
    EXPECT_EQ(S().ctScopeCursorType(), ctNoCursors);
    EXPECT_FALSE(ScopeWindow->ValuesWindow->Visible());
    // Choosing no cursors must leave the flag set, or the next real choice would skip its first
    // placement.
    EXPECT_TRUE(ScopeWindow->bCursorsUnplaced);
    EXPECT_EQ(S().ScopeCursors()[1], before);
    EXPECT_EQ(ScopeWindow->CursorsMenu->Tag(), 0);
}

TEST_F(CursorCommands, PopupOverTheRecorder) {
    StartView(2);
    TPopupMenu* popup = ScopeWindow->CursorsMenu;
    popup->SetPopupComponent(TransWindow->Display->GraphDisplay);
    CursorsMenuPopupHandler(popup);
    // Tag 3 is the recorder. The click below depends on it, so the test stops if the popup handler
    // did not record it.
    ASSERT_EQ(popup->Tag(), 3);
    CursorMenuItemClickHandler(MenuItemAt(popup, {3}));
    EXPECT_EQ(S().ctTransCursorType(), ctSmallCursors);
    EXPECT_EQ(S().ctScopeCursorType(), ctNoCursors);
    EXPECT_TRUE(TransWindow->ValuesWindow->Visible());
    EXPECT_EQ(popup->Tag(), 0);
}

TEST_F(CursorCommands, BarItemActsAfterThePopupClosedWithoutAChoice) {
    StartView(2);
    TPopupMenu* popup = ScopeWindow->CursorsMenu;
    popup->SetPopupComponent(TransWindow->Display->Cursors);
    CursorsMenuPopupHandler(popup);
    ASSERT_EQ(popup->Tag(), 3);
    // Closed without a choice; then the oscilloscope bar's small cursors.
    CursorMenuItemClickHandler(Bar({8, 3}));
    // The tag left at 3 must not send a bar click to the recorder: the bar decides the window, and
    // the stale tag is cleared.
    EXPECT_EQ(S().ctScopeCursorType(), ctSmallCursors);
    EXPECT_EQ(S().ctTransCursorType(), ctNoCursors);
    EXPECT_EQ(popup->Tag(), 0);
    // Each bar acts on its own window.
    CursorMenuItemClickHandler(SpectrumBar({7, 2}));
    EXPECT_EQ(S().ctSpectrumCursorType(), ctLargeCursors);
    CursorMenuItemClickHandler(TransBar({8, 2}));
    EXPECT_EQ(S().ctTransCursorType(), ctLargeCursors);
}

TEST_F(CursorCommands, MathModesAndTheMathTrace) {
    StartView(2);
    S().SetamAcquisitionMode(amHold);
    struct Case {
        TMenuItem* Sender;
        TMathMode Want;
    };
    const std::vector<Case> cases = {
        {MenuItemAt(ScopeWindow->MathMenu, {2}), mmCh1plusCh2},
        {Bar({9, 3}), mmCh1MinCh2},
        {TransBar({9, 4}), mmCh2MinCh1},
        {Bar({9, 5}), mmCh1MulCh2},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the comparison below covers the drawing of one command, in its
        // order: oscilloscope first, then recorder.
        MenuLog.clear();
        MathMenuItemClickHandler(c.Sender);
        EXPECT_EQ(S().mmMathMode(), c.Want);
        // The math trace is number 9 in both windows, and either window's item must switch it in
        // both.
        EXPECT_TRUE(ScopeWindow->Display->GraphDisplay->TraceVisible[9]);
        EXPECT_TRUE(TransWindow->Display->GraphDisplay->TraceVisible[9]);
        EXPECT_EQ(MenuLog,
                  (std::vector<std::string>{"Scope.DrawMeasurement", "Trans.DrawSignals"}));
    }
    MenuLog.clear();
    MathMenuItemClickHandler(TransBar({9, 0}));
    EXPECT_EQ(S().mmMathMode(), mmNone);
    EXPECT_FALSE(ScopeWindow->Display->GraphDisplay->TraceVisible[9]);
    EXPECT_FALSE(TransWindow->Display->GraphDisplay->TraceVisible[9]);
    EXPECT_TRUE(MenuLog.empty());
}

} // namespace
