// The transient recorder's menu bar and horizontal popup: structure after
// the start-up for one, two and four channels, clicks reaching the handler
// and the window their item names, and the popup's captions and record-length
// trimming.
#include "instruments/menus/transmenus.h"

#include "support_menus.h"

#include "menucore/menucore.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Adds nothing to the menu fixture but a name for the tests. Each test calls StartUp itself,
// because they need different channel counts or table contents, and reads the recorder's menus
// after that call.
class TransMenus : public MenuFixture {};

// Each entry is a path of child indices from the bar's root and the number of direct children
// expected there. The empty path is the root with its 13 top items; {1, 12} is item 12 below top
// item 1 and holds 2. A count of 0 pins an item that must stay a leaf, such as {6, 0}. Two tests
// share the table, so adding or removing a menu item means changing its parent's count here.
const std::vector<CountCase> RecorderBarCounts = {
    {{}, 13},     {{0}, 13},    {{0, 7}, 1},  {{0, 3}, 2},  {{1}, 16},   {{1, 6}, 12},
    {{1, 12}, 2}, {{1, 0}, 0},  {{2}, 13},    {{2, 0}, 11}, {{2, 1}, 2}, {{4, 6}, 13},
    {{5, 10}, 6}, {{6}, 10},    {{6, 0}, 0},  {{6, 1}, 12}, {{6, 2}, 0}, {{6, 9}, 4},
    {{7}, 8},     {{7, 0}, 14}, {{7, 1}, 9},  {{8}, 4},     {{8, 0}, 0}, {{9}, 6},
    {{10}, 9},    {{11}, 6},    {{11, 3}, 2}, {{11, 4}, 3}, {{12}, 3},
};

// The same counts, names and owners are expected for one, two and four channels: an instrument
// with fewer channels still gets all four channel menus in its bar.
TEST_F(TransMenus, BarStructureAfterStartUpForOneTwoAndFourChannels) {
    for (uint16_t channels : {1, 2, 4}) {
        SCOPED_TRACE(channels);
        TDriverSetup setup;
        setup.Channels = channels;
        StartUp(setup);
        TMenuItem* root = TransWindow->MainMenu->Items();
        for (const CountCase& c : RecorderBarCounts) {
            TMenuItem* item = MenuItemAt(root, c.Path);
            // A path that leads nowhere must stop the test here, since the next line reads through
            // the pointer.
            ASSERT_NE(item, nullptr) << "path of size " << c.Path.size();
            EXPECT_EQ(item->Count(), c.Count) << "at " << item->Caption();
        }
        const char* names[13] = {"File1",       "M1",        "C11",      "C21",      "Ch31",
                                 "Ch41",        "T1",        "Trigger1", "Cursors1", "Math1",
                                 "References1", "Settings1", "Help1"};
        for (int i = 0; i < 13; ++i) {
            EXPECT_EQ(root->Items(i)->Name(), names[i]);
            EXPECT_EQ(root->Items(i)->Owner(), TransWindow);
        }
        // Ownership has two levels: the top items belong to the window, what lies deeper to the
        // main menu. The parent check leaves out the top items, which the loop above has covered.
        ForEachBelow(root, [&](TMenuItem* item) {
            if (item->Parent() != root) {
                EXPECT_EQ(item->Owner(), TransWindow->MainMenu);
            }
        });
        // Measure's items the recorder does not caption keep the separator.
        for (int i : {5, 8, 11, 13})
            EXPECT_EQ(TransBar({1, i})->Caption(), "-") << i;
        // Channel copies carry their channel on both levels.
        for (int ch = 1; ch <= 4; ++ch)
            ForEachBelow(TransBar({ch + 1}), [&](TMenuItem* item) { EXPECT_EQ(item->Tag(), ch); });
        // The channel menus are top items 2 to 5, reached above as channel plus 1. These are the
        // other nine, whose items carry no channel.
        for (int top : {0, 1, 6, 7, 8, 9, 10, 11, 12})
            ForEachBelow(TransBar({top}), [](TMenuItem* item) { EXPECT_EQ(item->Tag(), 0); });
        // Hidden: the pre-trigger, the oscilloscope's hidden horizontal items,
        // the trigger time-out.
        for (const std::vector<int>& path :
             std::vector<std::vector<int>>{{6, 2}, {6, 6}, {6, 7}, {6, 8}, {7, 6}})
            EXPECT_FALSE(MenuItemAt(root, path)->Visible()) << path[0] << "," << path[1];
        // Neighbours of the hidden items stay in view, so hiding has to work on single items and
        // not on a whole submenu.
        EXPECT_TRUE(TransBar({6, 1})->Visible());
        EXPECT_TRUE(TransBar({10, 8})->Visible());
        // The popup as the time base, its items owned by the popup.
        TMenuItem* popup = TransWindow->HorizontalMenu->Items();
        // The count is asserted because the lines below index up to item 9.
        ASSERT_EQ(popup->Count(), 10);
        EXPECT_EQ(popup->Items(0)->Count(), 0);
        EXPECT_EQ(popup->Items(2)->Count(), 0);
        EXPECT_EQ(popup->Items(9)->Count(), 4);
        ForEachBelow(
            popup, [&](TMenuItem* item) { EXPECT_EQ(item->Owner(), TransWindow->HorizontalMenu); });
        EXPECT_TRUE(TransWindow->bMenusBuilt);
        // The test framework calls SetUp before the body and TearDown after it. Ending each pass
        // with this pair gives the next StartUp a fresh fixture, and after the last pass leaves
        // one set up for the framework's own TearDown. The item pointers taken in this pass must
        // not be used beyond this point.
        TearDown();
        SetUp();
    }
}

// StartUp has already built the menus, so building again must change no count. If the items were
// appended a second time, the root would hold 26 instead of 13.
TEST_F(TransMenus, SecondBuildAddsNothing) {
    StartUp();
    TransWindow->BuildMenus();
    TransWindow->ApplyLanguageMenus();
    for (const CountCase& c : RecorderBarCounts)
        EXPECT_EQ(MenuItemAt(TransWindow->MainMenu->Items(), c.Path)->Count(), c.Count);
    EXPECT_EQ(TransWindow->HorizontalMenu->Items()->Count(), 10);
}

TEST_F(TransMenus, ClicksReachTheHandlerAndWindowTheyNamed) {
    StartUp();
    TMenuItem* popup = TransWindow->HorizontalMenu->Items();
    // The part before the dot tells whose handler must run: some items of the recorder's bar go to
    // the oscilloscope's, others to the recorder's own. For the long lists {1, 6} and {6, 1} the
    // first and last of twelve items stand for the rest.
    const std::vector<TClickCase> cases = {
        {TransBar({0}), nullptr},
        {TransBar({0, 3, 1}), "Scope.FileTypeMenuItemClick"},
        {TransBar({0, 7, 0}), "Scope.FileExportClick"},
        {TransBar({1, 3}), "Scope.MeasureMenuItemClick"},
        {TransBar({1, 12, 0}), "Trans.ScrollMenuItemClick"},
        {TransBar({1, 12, 1}), "Trans.ScrollMenuItemClick"},
        {TransBar({1, 6, 0}), "Trans.ScrollMenuItemClick"},
        {TransBar({1, 6, 11}), "Trans.ScrollMenuItemClick"},
        {TransBar({4, 1, 0}), "Scope.CouplingMenuClick"},
        {TransBar({5, 5, 1}), "Scope.InvertMenuClick"},
        {TransBar({6, 1, 0}), "Trans.RecordLengthMenuItemClick"},
        {TransBar({6, 1, 11}), "Trans.RecordLengthMenuItemClick"},
        {TransBar({6, 9, 2}), "Scope.HorMouseSensMenuItemClick"},
        {TransBar({7, 1, 8}), "Scope.TrigModeMenuItemClick"},
        {TransBar({8, 2}), "Scope.CursorMenuItemClick"},
        {TransBar({9, 1}), "Scope.MathMenuItemClick"},
        {TransBar({10, 1}), "Scope.ReferenceMenuItemClick"},
        {TransBar({10, 8}), "Scope.ReferenceMenuItemClick"},
        {TransBar({11, 5}), "Scope.SettingsMenuItemClick"},
        {TransBar({11, 3, 1}), "Trans.HorAxisTypeMenuClick"},
        {TransBar({11, 4, 2}), "Scope.SettingsMenuItemClick"},
        {TransBar({12, 2}), "Scope.HelpMenuItemClick"},
        {MenuItemAt(popup, {1, 0}), "Trans.RecordLengthMenuItemClick"},
        {MenuItemAt(popup, {9, 3}), "Scope.HorMouseSensMenuItemClick"},
    };
    ExpectClicksReach(cases);
    // The record lengths never reach the oscilloscope's command.
    MenuLog.clear();
    TransBar({6, 1, 0})->Click();
    MenuItemAt(popup, {1, 0})->Click();
    // The whole log is compared, so a further entry from the oscilloscope would fail the test even
    // if the recorder's handler ran as well.
    EXPECT_EQ(MenuLog, (std::vector<std::string>{"Trans.RecordLengthMenuItemClick",
                                                 "Trans.RecordLengthMenuItemClick"}));
}

TEST_F(TransMenus, HorizontalPopupCaptionsAndTrimmingWithSevenLengths) {
    // Fills the table up to its last index with the lengths 100 to 700 and zeros after them. The
    // first zero, at index 7, ends the list although that entry still has a text.
    auto sevenLengths = [](TMenuTables& tables) {
        for (int i = 0; i <= tables.TransRecLenMenuValues.HighIndex; ++i)
            tables.TransRecLenMenuValues[i] = {i < 7 ? 100.0 * (i + 1) : 0.0,
                                               "L" + std::to_string(i)};
    };
    StartUp({}, sevenLengths);
    TMenuItem* popup = TransWindow->HorizontalMenu->Items();
    ASSERT_EQ(popup->Count(), 10);
    // Hidden items keep their place: the popup still counts 10, and items 3 and 4 are found at
    // their usual indices.
    for (int i : {2, 5, 9})
        EXPECT_FALSE(popup->Items(i)->Visible()) << i;
    for (int i : {0, 1, 3, 4})
        EXPECT_TRUE(popup->Items(i)->Visible()) << i;
    EXPECT_EQ(popup->Items(0)->Caption(), "m5762...");
    EXPECT_EQ(popup->Items(1)->Caption(), "m3722");
    EXPECT_EQ(popup->Items(3)->Caption(), "m3794...");
    EXPECT_EQ(popup->Items(4)->Caption(), "m3845...");
    TMenuItem* lengths = popup->Items(1);
    // Seven lengths from the table and the closing item, which shows its own text and not the
    // table's L7.
    ASSERT_EQ(lengths->Count(), 8);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(lengths->Items(i)->Caption(), "L" + std::to_string(i));
    EXPECT_EQ(lengths->Items(7)->Caption(), "a11389...");
    EXPECT_EQ(TransWindow->ValuesWindow->Caption(), "a15052a34810");
    // The bar's time base follows the same table (the recorder's captions).
    EXPECT_EQ(TransBar({6, 1})->Count(), 8);

    // The window caption is refreshed without a file name.
    MenuLog.clear();
    TransWindow->ApplyLanguageMenus();
    EXPECT_EQ(MenuLog, std::vector<std::string>{"Trans.UpdateCaption(0,)"});

    // Trimmed for good: a longer table later brings nothing back.
    for (int i = 0; i < 12; ++i)
        Services->MenuTables.TransRecLenMenuValues[i] = {100.0 * (i + 1), "N" + std::to_string(i)};
    // The zero at index 12 ends the new table after twelve lengths, 100 to 1200.
    Services->MenuTables.TransRecLenMenuValues[12] = {0, ""};
    SetTransHorizontalMenuCaptions();
    ASSERT_EQ(lengths->Count(), 8);
    // The list still has 8 items, but entry 7 is now a real length of 800. The item that was the
    // closing one therefore takes that entry's text.
    EXPECT_EQ(lengths->Items(7)->Caption(), "N7");

    // The values window's title is cut at 220 characters.
    Markers.App[15052] = std::string(215, 'v');
    SetTransHorizontalMenuCaptions();
    // The title joins two texts. The first now fills 215 characters, which leaves room for five of
    // the second: a34810, seen in full above, ends as a3481.
    const std::string cut = std::string(215, 'v').append("a3481");
    EXPECT_EQ(TransWindow->ValuesWindow->Caption(), cut);
}

TEST_F(TransMenus, DisplayMenuCaptionsAreTheOscilloscopes) {
    StartUp();
    TPopupMenu* memo = TransWindow->Display->MemoPopupMenu;
    TPopupMenu* scopeMemo = ScopeWindow->Display->MemoPopupMenu;
    ASSERT_NE(memo, nullptr);
    ASSERT_NE(scopeMemo, nullptr);
    // Equal counts are needed before the loop, which uses one index for both menus.
    ASSERT_EQ(memo->Items()->Count(), scopeMemo->Items()->Count());
    ASSERT_GE(memo->Items()->Count(), 7);
    // Two captions are pinned to their marker texts, so the comparison below cannot pass merely
    // because both menus are blank.
    EXPECT_EQ(MenuItemAt(memo, {0})->Caption(), "m7817...");
    EXPECT_EQ(MenuItemAt(memo, {6})->Caption(), "m8220");
    for (int i = 0; i < memo->Items()->Count(); ++i) {
        EXPECT_EQ(memo->Items()->Items(i)->Caption(), scopeMemo->Items()->Items(i)->Caption()) << i;
        TMenuItem* sub = memo->Items()->Items(i);
        for (int j = 0; j < sub->Count(); ++j)
            EXPECT_EQ(sub->Items(j)->Caption(), scopeMemo->Items()->Items(i)->Items(j)->Caption());
    }
}

} // namespace
