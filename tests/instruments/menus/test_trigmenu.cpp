// The trigger commands: the source and kind rules, the pre-trigger and
// time-out entries, and the commands over the oscilloscope's popup and bar
// and the recorder's bar with the scripted dialogs.
#include "instruments/menus/trigmenu.h"

#include "support_menus.h"

#include "instruments/scope/triglevhysdlg.h"
#include "menucore/menucore.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Checks the trigger menu commands at two levels: first the plain rule functions, called with bare
// values, then the click handlers, run against the started windows. A command test presets
// settings, queues a scripted reply in DialogAnswers, hands a menu item to a handler, and compares
// the logged DialogRequests and the settings afterwards. The reply has to be queued before the
// handler runs; a dialog that finds none counts as cancelled and leaves the settings as they were.
// Requests add up within a test, so their indexes count from its first dialog.
TEST(TriggerRules, SourceItemsAndTheKindRule) {
    // Going from item to source and back must return the same item, which also proves that no two
    // of the fourteen items share a source.
    for (int item = 0; item <= 13; ++item) {
        std::optional<TTrigSource> source = TriggerSourceOfItem(item);
        ASSERT_TRUE(source.has_value());
        EXPECT_EQ(TriggerSourceItem(*source), item);
    }
    // One step beyond either end gives an empty result instead of a clamped source.
    EXPECT_FALSE(TriggerSourceOfItem(14).has_value());
    EXPECT_FALSE(TriggerSourceOfItem(-1).has_value());

    struct Case {
        TTrigSource Source;
        TTrigKind Kind, Want;
    };
    // An external or analog-external source cannot keep a window kind and falls back to rising,
    // while falling survives the change. Channel 1 and the tsAnd source keep their window kinds,
    // so the rule depends on source and kind together.
    const std::vector<Case> cases = {
        {tsExternal, tkOutWindow, tkRising}, {tsAnaExt, tkInWindow, tkRising},
        {tsExternal, tkFalling, tkFalling},  {tsCh1, tkOutWindow, tkOutWindow},
        {tsAnd, tkInWindow, tkInWindow},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KindAfterSource(c.Source, c.Kind), c.Want) << int(c.Source) << " " << int(c.Kind);
}

TEST(TriggerRules, PreTriggerAndTimeOutEntries) {
    // Percentages and sample counts are cut to whole numbers, not rounded: 250.9 samples become
    // 250. A time keeps its fraction.
    EXPECT_EQ(PreTriggerOfEntry(ptPercentage, 33.3L), 33);
    EXPECT_EQ(PreTriggerOfEntry(ptSamples, 250.9L), 250);
    EXPECT_EQ(PreTriggerOfEntry(ptTime, 0.0025L), 0.0025L);
    // A stored -1 means no time-out: the entry then starts at 0 with the box ticked. A stored 0 is
    // a real time-out of zero and leaves the box clear.
    EXPECT_EQ(TimeOutEntry(-1).Initial, 0);
    EXPECT_TRUE(TimeOutEntry(-1).bNoTimeOut);
    EXPECT_EQ(TimeOutEntry(2.5L).Initial, 2.5L);
    EXPECT_FALSE(TimeOutEntry(0).bNoTimeOut);
    // The ticked box outranks the number, so the same 0 is stored as -1 or as 0 depending on the
    // box.
    EXPECT_EQ(TimeOutOfAnswer(true, 0), -1);
    EXPECT_EQ(TimeOutOfAnswer(false, 0), 0);
}

class TriggerCommands : public MenuFixture {
protected:
    TSettings& S() { return *Services->Setting; }
    void SetUp() override {
        MenuFixture::SetUp();
        StartUp();
    }
    void TearDown() override {
        // The level dialog stays alive after a command, so it is released here, before the base
        // fixture takes its own objects down. The check covers tests that never opened it.
        if (TrigLevHysDlg) TrigLevHysDlg->Free();
        MenuFixture::TearDown();
    }
};

TEST_F(TriggerCommands, SourceFromEveryListKeepsOrTurnsTheKind) {
    TMenuItem* popup = MenuItemAt(ScopeWindow->TriggerMenu, {0});
    for (TMenuItem* list : {popup, Bar({7, 0}), TransBar({7, 0})}) {
        // Both settings are preset again for each list, so no round can pass on what the previous
        // one left behind.
        S().SettsTriggerSource(tsCh2);
        S().SettkTriggerKind(tkOutWindow);
        TrigSourceMenuItemClickHandler(MenuItemAt(list, {0}));
        EXPECT_EQ(S().tsTriggerSource(), tsCh1);
        EXPECT_EQ(S().tkTriggerKind(), tkOutWindow);
        // Item 5 is the external source, so the command itself has to apply the kind rule: the
        // out-of-window kind that survived item 0 now turns to rising.
        TrigSourceMenuItemClickHandler(MenuItemAt(list, {5}));
        EXPECT_EQ(S().tsTriggerSource(), tsExternal);
        EXPECT_EQ(S().tkTriggerKind(), tkRising);
    }
    // The generator sources belong to the oscilloscope's lists only.
    S().SettsTriggerSource(tsCh1);
    TrigSourceMenuItemClickHandler(TransBar({7, 0, 11}));
    EXPECT_EQ(S().tsTriggerSource(), tsCh1);
    TrigSourceMenuItemClickHandler(Bar({7, 0, 11}));
    EXPECT_EQ(S().tsTriggerSource(), tsGenNew);
}

TEST_F(TriggerCommands, PxiLinesCancelKeepsTheSourceOkSetsIt) {
    S().SettsTriggerSource(tsCh2);
    // No reply is queued here, so the request is logged and then cancelled.
    TrigSourceMenuItemClickHandler(Bar({7, 0, 13}));
    ASSERT_EQ(DialogRequests.size(), 1u);
    EXPECT_EQ(DialogRequests[0].Kind, TMenuDialogKind::PxiTrigger);
    EXPECT_EQ(S().tsTriggerSource(), tsCh2);
    // The two values go to the switches and the slopes in that order; 5 and 1 differ, so a swap
    // would show. The source changes only once the dialog is accepted.
    DialogAnswers.push_back({true, [](TMenuDialogRequest& r) { r.Values = {5, 1}; }});
    TrigSourceMenuItemClickHandler(MenuItemAt(ScopeWindow->TriggerMenu, {0, 13}));
    EXPECT_EQ(S().tsTriggerSource(), tsPxiExt);
    EXPECT_EQ(S().byPxiExtTrigSwitches(), 5);
    EXPECT_EQ(S().byPXIExtTrigSlopes(), 1);
}

TEST_F(TriggerCommands, KindItems) {
    TrigModeMenuItemClickHandler(Bar({7, 1, 4}));
    EXPECT_EQ(S().tkTriggerKind(), tkTVLine);
    TrigModeMenuItemClickHandler(TransBar({7, 1, 1}));
    EXPECT_EQ(S().tkTriggerKind(), tkFalling);
    // The falling kind set by the click before must still stand after both of these.
    TrigModeMenuItemClickHandler(Bar({7, 1, 7})); // net: nothing
    TrigModeMenuItemClickHandler(Bar({7, 1, 8})); // glitch: nothing
    EXPECT_EQ(S().tkTriggerKind(), tkFalling);
}

TEST_F(TriggerCommands, TimeOutWithAndWithoutTheBox) {
    S().SetrTrigTimeOut(3);
    DialogAnswers.push_back({true, [](TMenuDialogRequest& r) { r.bChecked = true; }});
    TrigMenuItemClickHandler(Bar({7, 6}));
    ASSERT_EQ(DialogRequests.size(), 1u);
    const TMenuDialogRequest& first = DialogRequests[0];
    EXPECT_EQ(first.Prompt, "a10390");
    EXPECT_EQ(first.CheckBoxCaption, "a10501");
    EXPECT_EQ(first.MaxValue, 10000);
    EXPECT_EQ(first.MinValue, 0);
    EXPECT_EQ(first.NumberOfSteps, 100000);
    EXPECT_TRUE(first.bSpinner);
    // The logged request holds what the dialog was offered, not what the reply made of it: the
    // reply ticked the box, yet it reads clear here.
    EXPECT_EQ(first.Value, 3);
    EXPECT_FALSE(first.bChecked);
    // The offered 3 is still in the value field, but the ticked box makes the stored time-out -1.
    EXPECT_EQ(S().rTrigTimeOut(), -1);

    // The second round starts from the stored -1, so the dialog opens with 0 and a ticked box.
    // Clearing the box while leaving 0 must store 0, not -1 again.
    DialogAnswers.push_back({true, [](TMenuDialogRequest& r) {
                                 r.bChecked = false;
                                 r.Value = 0;
                             }});
    TrigMenuItemClickHandler(MenuItemAt(ScopeWindow->TriggerMenu, {6}));
    ASSERT_EQ(DialogRequests.size(), 2u);
    EXPECT_EQ(DialogRequests[1].Value, 0);
    EXPECT_TRUE(DialogRequests[1].bChecked);
    EXPECT_EQ(S().rTrigTimeOut(), 0);

    // The recorder's bar has no time-out command.
    TrigMenuItemClickHandler(TransBar({7, 6}));
    EXPECT_EQ(DialogRequests.size(), 2u);
}

TEST_F(TriggerCommands, DipTimeLimits) {
    DialogAnswers.push_back({true, [](TMenuDialogRequest& r) { r.Value = 50; }});
    TrigMenuItemClickHandler(Bar({7, 7}));
    ASSERT_EQ(DialogRequests.size(), 1u);
    // The span of 100 over 10000 steps gives 0.01 a step. The bounds are compared exactly, hence
    // the long double literals.
    EXPECT_EQ(DialogRequests[0].MinValue, 0.11L);
    EXPECT_EQ(DialogRequests[0].MaxValue, 100.11L);
    EXPECT_EQ(DialogRequests[0].NumberOfSteps, 10000);
    EXPECT_EQ(S().rTrigDipTime(), 50);
}

TEST_F(TriggerCommands, LevelDialogOfChannelThree) {
    // The "#" in the text is replaced by the channel number, which gives "Channel 3 trigger"
    // below.
    Markers.App[42836] = "Channel # trigger";
    const Extended range = S().GetSensitivity(3);
    S().SetTrigLevelKind(3, 0);
    S().SetTrigLevel(3, range / 4);
    S().SetTrigLevelPercentage(3, 60);
    S().SetTrigHystPercentage(3, 7);
    // The values stand in the order sensitivity, level, hysteresis, level kind, hysteresis kind,
    // level percentage, hysteresis percentage.
    DialogAnswers.push_back({true, [range](TMenuDialogRequest& r) {
                                 ASSERT_EQ(r.Values.size(), 7u);
                                 r.Values = {range, range / 8, range / 20, 1, 2, 40, 12};
                             }});
    // Item 4 belongs to channel 3, just as item 2 opens channel 1 further down.
    TrigMenuItemClickHandler(TransBar({7, 4}));
    ASSERT_EQ(DialogRequests.size(), 1u);
    const TMenuDialogRequest& r = DialogRequests[0];
    EXPECT_EQ(r.Kind, TMenuDialogKind::TrigLevelHys);
    EXPECT_EQ(r.Caption, "Channel 3 trigger");
    EXPECT_DOUBLE_EQ(double(r.Values[0]), double(range));
    EXPECT_DOUBLE_EQ(double(r.Values[1]), double(range / 4));
    EXPECT_EQ(r.Values[5], 60);
    EXPECT_EQ(r.Values[6], 7);
    ASSERT_NE(TrigLevHysDlg, nullptr);
    EXPECT_EQ(TrigLevHysDlg->TitleLabel->Caption(), "Channel 3 trigger");

    EXPECT_EQ(S().GetTrigLevelKind(3), 1);
    EXPECT_EQ(S().GetTrigHystKind(3), 2);
    EXPECT_NEAR(double(S().GetTrigLevel(3)), double(range / 8), 1e-3 * double(range));
    EXPECT_EQ(S().GetTrigLevelPercentage(3), 40);
    EXPECT_EQ(S().GetTrigHystPercentage(3), 12);

    // The seven values are written in the dialog's order: each report sees
    // the next one changed first.
    S().EnableNotification();
    std::vector<std::vector<double>> seen;
    // The fields are listed in the order the settings are written, which differs from the order of
    // the dialog's values: both kinds come before the level.
    auto snapshot = [this] {
        return std::vector<double>{
            double(S().GetSensitivity(3)),       double(S().GetTrigLevelKind(3)),
            double(S().GetTrigHystKind(3)),      double(S().GetTrigLevel(3)),
            double(S().GetTrigHysteresis(3)),    double(S().GetTrigLevelPercentage(3)),
            double(S().GetTrigHystPercentage(3))};
    };
    // The state before the command is the baseline against which the first report is compared.
    seen.push_back(snapshot());
    S().OnSettingChanged = [&](TObject*) { seen.push_back(snapshot()); };
    // Every value of this reply differs from the stored one; a write that changed nothing would
    // leave a gap in the sequence.
    const Extended wider = Driver->rInputRanges[8];
    DialogAnswers.push_back({true, [wider](TMenuDialogRequest& r) {
                                 r.Values = {wider, wider / 3, wider / 30, 2, 1, 20, 5};
                             }});
    TrigMenuItemClickHandler(Bar({7, 4}));
    // The callback refers to locals of this test, so it is detached before they go out of scope.
    S().OnSettingChanged = {};
    // For each report, the first field that differs from the previous snapshot is noted. A write
    // that also shifts a later field still counts as its own, and 0 to 6 in sequence means seven
    // writes in the expected order.
    std::vector<int> firstChanged;
    for (size_t i = 1; i < seen.size(); ++i)
        for (size_t f = 0; f < seen[i].size(); ++f)
            if (seen[i][f] != seen[i - 1][f]) {
                firstChanged.push_back(static_cast<int>(f));
                break;
            }
    EXPECT_EQ(firstChanged, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));

    // The dialog is kept; Cancel writes nothing.
    TTrigLevHysDlg* kept = TrigLevHysDlg;
    TrigMenuItemClickHandler(Bar({7, 2}));
    EXPECT_EQ(TrigLevHysDlg, kept);
    EXPECT_EQ(DialogRequests.back().Caption, "Channel 1 trigger");
    EXPECT_EQ(S().GetTrigLevelPercentage(3), 20);
}

TEST_F(TriggerCommands, PreTriggerEntries) {
    // Entry 1 is given a fraction so that the click shows the cut to whole percents: 33.3 is
    // stored as 33.
    FillTables([](TMenuTables& t) { t.PreTrigMenuValues[1].Value = 33.3L; });
    S().SetptPreTrigKind(ptPercentage);
    S().SetrPreTrigValue(50);
    PreTrigMenuItemClickHandler(Bar({6, 2, 1}));
    EXPECT_EQ(S().rPreTrigValue(), 33);
    PreTrigMenuItemClickHandler(MenuItemAt(ScopeWindow->HorizontalMenu, {2, 0}));
    EXPECT_EQ(S().rPreTrigValue(), 0);
    EXPECT_TRUE(DialogRequests.empty());
    // The click came from the popup, yet the check mark must move on the bar as well and leave
    // entry 1 there.
    EXPECT_TRUE(MenuItemAt(ScopeWindow->HorizontalMenu, {2, 0})->Checked());
    EXPECT_TRUE(Bar({6, 2, 0})->Checked());
    EXPECT_FALSE(Bar({6, 2, 1})->Checked());
}

TEST_F(TriggerCommands, PreTriggerUserItemAsksTheDialog) {
    // The user entry's position is looked up in the table, because it depends on how the table is
    // filled.
    const int user = UserItem(Services->MenuTables.PreTrigMenuValues, 1);
    ASSERT_GT(user, 0);
    DialogAnswers.push_back({true, [](TMenuDialogRequest& r) {
                                 // The reply carries the kind first and the amount second, and
                                 // both are stored: the kind moves to samples together with the
                                 // 120.
                                 r.Values = {Extended(ptSamples), 120};
                             }});
    PreTrigMenuItemClickHandler(Bar({6, 2, user}));
    ASSERT_EQ(DialogRequests.size(), 1u);
    EXPECT_EQ(DialogRequests[0].Kind, TMenuDialogKind::PreTrigger);
    EXPECT_EQ(S().ptPreTrigKind(), ptSamples);
    EXPECT_EQ(S().rPreTrigValue(), 120);
}

} // namespace
