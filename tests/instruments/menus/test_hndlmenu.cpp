// The oscilloscope's check marks when its menus open: the bar's submenus by
// their handle (the window's WM_INITMENUPOPUP), and the File, envelope,
// channel, horizontal, trigger, view, cursor, math, undo-zoom and
// remove-memos popups with each kind of opener.
#include "instruments/menus/hndlmenu.h"

#include "support_menus.h"

#include "components/cmemcomp.h"
#include "instruments/menus/cursmenu.h"
#include "instruments/menus/hormenu.h"
#include "instruments/menus/refmenu.h"
#include "instruments/menus/scopemenus.h"
#include "instruments/menus/trigmenu.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/buttons.h"
#include "platform/menus_qt.h"
#include "platform/stdctrls.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Changes a setting, opens a menu and compares the indices of the checked items with the expected
// list. Open goes through the handle of a bar submenu to UpdateScopeMenuPopup, while PopUp records
// an opener and calls the popup's own handler. Several popups read their window or channel from
// that opener, so the tests give the windows or channels different settings to tell which one was
// read. Marks are often set wrong by hand first, so that a right mark can only come from the
// refresh. StartUp has to run before the menus are used.
class ScopeMenuMarks : public MenuFixture {
protected:
    TSettings& S() { return *Services->Setting; }
    TApplicationSettings& App() { return *Services->asApplicationSetting; }
    // The bar's submenu at path opens.
    void Open(std::initializer_list<int> path) {
        TMenuItem* item = Bar(path);
        // A failed ASSERT leaves only Open, not the test that called it.
        ASSERT_NE(item, nullptr);
        UpdateScopeMenuPopup(item->Handle());
    }
    // The indices of the checked items of menu.
    static std::vector<int> Checked(const TMenuItem* menu) {
        std::vector<int> checked;
        // A null menu gives an empty list, so a wrong path shows up as a difference where marks
        // are expected.
        for (int i = 0; menu && i < menu->Count(); ++i)
            if (menu->Items(i)->Checked()) checked.push_back(i);
        return checked;
    }
    // Opens popup as if from opener and runs its refresh.
    static void PopUp(TPopupMenu* popup, TComponent* opener, void (*handler)(TObject*)) {
        // The opener has to be set before the handler runs, since the handler reads it from the
        // popup.
        popup->SetPopupComponent(opener);
        handler(popup);
    }
    // The index of value in the sensitivity table.
    int RangeItem(Extended value) {
        const auto& table = Services->MenuTables.SensitivityMenuValues;
        // HighIndex is itself a valid index. The comparison is exact, and -1 means the table lacks
        // the value.
        for (int i = 0; i <= table.HighIndex; ++i)
            if (table[i].Value == value) return i;
        return -1;
    }
};

using Items = std::vector<int>;

// ------------------------------------------------------------ measure

TEST_F(ScopeMenuMarks, MeasureMarksFollowTheModeAndTheChannelCount) {
    struct Case {
        uint16_t Channels;
        TMeasureMode Before, Mode;
        Items Want;
    };
    // With four channels, mCh12 checks one item per measured channel, 0 and 1; with one or two
    // channels it has the single item 4. The Before mode leaves marks that the second opening must
    // remove, as in going from mXY to mCh12.
    const std::vector<Case> cases = {
        {4, mNone, mCh12, {0, 1}}, {2, mNone, mCh12, {4}},    {1, mNone, mCh12, {4}},
        {2, mNone, mXY, {5}},      {2, mCh12, mXY, {5}},      {4, mXY, mCh12, {0, 1}},
        {2, mXY, mCh12, {4}},      {4, mNone, mCh13, {0, 2}}, {4, mNone, mCh4, {3}},
        {2, mNone, mCh2, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Channels << " channels, mode " << int(c.Mode)
                                        << " after " << int(c.Before));
        // The channel count is fixed at start-up, so each case needs a new fixture. This first
        // TearDown pairs with the framework's SetUp, and the last SetUp here pairs with the
        // framework's TearDown.
        TearDown();
        SetUp();
        TDriverSetup setup;
        setup.Channels = c.Channels;
        StartUp(setup);
        S().SetmMeasureMode(c.Before);
        Open({1});
        S().SetmMeasureMode(c.Mode);
        Open({1});
        Items marks;
        // Items above 5 belong to other settings, such as the auto-start mark at 16, and would
        // disturb the comparison.
        for (int i : Checked(Bar({1})))
            if (i <= 5) marks.push_back(i);
        EXPECT_EQ(marks, c.Want);
    }
}

TEST_F(ScopeMenuMarks, AutoStartItemFollowsTheSetting) {
    StartUp();
    // Goes back to true at the end, so the mark is seen both to appear and to disappear.
    for (bool on : {true, false, true}) {
        S().SetbScopeAutoStart(on);
        Open({1});
        EXPECT_EQ(Bar({1, 16})->Checked(), on);
    }
}

// ------------------------------------------------------------ channels

TEST_F(ScopeMenuMarks, ChannelBarMenuSetsMenuChannelAndShowChannel) {
    StartUp();
    for (int ch = 1; ch <= 4; ++ch) {
        for (bool shown : {true, false}) {
            S().SetShowChannel(ch, shown);
            // The channel menus start at index 2 of the bar, so channel 1 opens 2 and channel 4
            // opens 5.
            Open({ch + 1});
            EXPECT_EQ(ScopeWindow->MenuChannel, ch);
            EXPECT_EQ(Bar({ch + 1, 12})->Checked(), shown) << ch;
        }
    }
}

TEST_F(ScopeMenuMarks, BarRangeSubmenuChecksAutomaticOrRangeElseLast) {
    StartUp();
    TMenuItem* range = Bar({3, 0});
    ASSERT_EQ(range->Count(), 11);
    int twoVolt = RangeItem(2);
    ASSERT_EQ(twoVolt, 4);
    struct Case {
        bool Auto;
        Extended Sensitivity;
        Items Want;
    };
    // Automatic wins over a range that is in the table, so 2 with automatic gives item 10 and
    // without it item 4. The value 3 is not in the table and falls to the last item, 10 again.
    for (const Case& c : std::vector<Case>{{true, 2, {10}}, {false, 2, {4}}, {false, 3, {10}}}) {
        SCOPED_TRACE(testing::Message() << c.Auto << " " << double(c.Sensitivity));
        S().SetSensitivity(2, c.Sensitivity);
        S().SetAutoRanging(2, c.Auto);
        Open({3, 0});
        EXPECT_EQ(Checked(range), c.Want);
    }
}

TEST_F(ScopeMenuMarks, BarChannelSubmenusFollowTheirChannel) {
    StartUp();
    const auto& units = Services->MenuTables.UnitsMenuTexts;
    const auto& mouse = Services->MenuTables.MouseSensMenuValues;
    // An empty text could not serve as a real unit for channel 3, so the table is checked before
    // it is used.
    ASSERT_FALSE(units[1].Units.empty());
    // Channel 3 set one way, channel 1 the other: each menu reads its own.
    S().SetCoupling(3, 1);
    S().SetCoupling(1, 0);
    S().SetInvert(3, true);
    S().SetUnits(3, units[1].Units);
    // Neither this unit nor the 12345 below is in its table, so channel 1 must end on the last
    // item of both submenus.
    S().SetUnits(1, "no such unit");
    App().SetnMouseAdjustSensCh(3, static_cast<int32_t>(mouse[2].Value));
    App().SetnMouseAdjustSensCh(1, 12345);
    // All eight submenus open before anything is compared, so a refresh that touched the other
    // channel's marks would show.
    for (auto path : {std::initializer_list<int>{4, 1},
                      {4, 5},
                      {4, 6},
                      {4, 10},
                      {2, 1},
                      {2, 5},
                      {2, 6},
                      {2, 10}})
        Open(path);
    EXPECT_EQ(Checked(Bar({4, 1})), Items{1});
    EXPECT_EQ(Checked(Bar({4, 5})), Items{0});
    EXPECT_EQ(Checked(Bar({4, 6})), Items{1});
    EXPECT_EQ(Checked(Bar({4, 10})), Items{2});
    EXPECT_EQ(Checked(Bar({2, 1})), Items{0});
    EXPECT_EQ(Checked(Bar({2, 5})), Items{1});
    EXPECT_EQ(Checked(Bar({2, 6})), Items{Bar({2, 6})->Count() - 1});
    EXPECT_EQ(Checked(Bar({2, 10})), Items{Bar({2, 10})->Count() - 1});
}

TEST_F(ScopeMenuMarks, ChannelPopupTakesItsChannelFromTheOpener) {
    StartUp();
    TLabel* label2 = ScopeWindow->UnitLabels[2];
    TPopupMenu* popup = ScopeWindow->ChannelAdjustMenu;
    TMenuItem* range = MenuItemAt(popup, {0});
    TMenuItem* show = MenuItemAt(popup, {12});
    S().SetSensitivity(2, 2);
    // Automatic ranging is on for both channels, so the differing marks below come from the kind
    // of opener and not from the setting.
    S().SetAutoRanging(2, true);
    S().SetSensitivity(3, 2);
    S().SetAutoRanging(3, true);
    S().SetShowChannel(2, true);
    S().SetShowChannel(3, false);

    // A unit label: its channel, the present range in place of automatic,
    // the automatic item shown, show-channel refreshed.
    PopUp(popup, label2, ChannelAdjustMenuPopupHandler);
    EXPECT_EQ(ScopeWindow->MenuChannel, 2);
    // Item 4 is the range of 2, checked even though automatic ranging is on for channel 2.
    EXPECT_EQ(Checked(range), Items{4});
    EXPECT_TRUE(range->Items(10)->Visible());
    EXPECT_TRUE(show->Checked());
    EXPECT_EQ(MenuItemAt(popup, {0})->Caption(), Bar({3, 0})->Caption());
    EXPECT_EQ(MenuItemAt(popup, {1, 1})->Caption(), Bar({3, 1, 1})->Caption());

    // The scope's own vertical axis: automatic checked.
    ASSERT_NE(ScopeWindow->Display->VerticalAxis(3), nullptr);
    PopUp(popup, ScopeWindow->Display->VerticalAxis(3), ChannelAdjustMenuPopupHandler);
    EXPECT_EQ(ScopeWindow->MenuChannel, 3);
    EXPECT_EQ(Checked(range), Items{10});
    EXPECT_FALSE(show->Checked());

    // The recorder's vertical axis: automatic hidden, show-channel untouched.
    show->SetChecked(true);
    // The mark was just set by hand while channel 3 is not shown, so it survives only if the
    // recorder's opener leaves the item alone.
    ASSERT_NE(TransWindow->Display->VerticalAxis(3), nullptr);
    PopUp(popup, TransWindow->Display->VerticalAxis(3), ChannelAdjustMenuPopupHandler);
    EXPECT_EQ(ScopeWindow->MenuChannel, 3);
    EXPECT_FALSE(range->Items(10)->Visible());
    EXPECT_EQ(Checked(range), Items{4});
    EXPECT_TRUE(show->Checked());

    // The X axis: channel 1; any other opener: channel 1 too.
    PopUp(popup, ScopeWindow->Display->HorAxis, ChannelAdjustMenuPopupHandler);
    EXPECT_EQ(ScopeWindow->MenuChannel, 1);
    // Set to another channel first, so that the 1 below must come from the handler and not from
    // the call before.
    ScopeWindow->MenuChannel = 3;
    PopUp(popup, ScopeWindow->OneShotButton, ChannelAdjustMenuPopupHandler);
    EXPECT_EQ(ScopeWindow->MenuChannel, 1);
    ScopeWindow->MenuChannel = 4;
    PopUp(popup, nullptr, ChannelAdjustMenuPopupHandler);
    EXPECT_EQ(ScopeWindow->MenuChannel, 1);
}

TEST_F(ScopeMenuMarks, ChannelPopupShowsTheRangeItemOfTheMeasuringMode) {
    StartUp();
    TPopupMenu* popup = ScopeWindow->ChannelAdjustMenu;
    TMenuItem* range = MenuItemAt(popup, {0});
    struct Case {
        TCh2MeasureMode Mode;
        int Item;
    };
    // The item that the recorder's axis hides depends on the measuring mode: 10 for volts and
    // scope, 9 for ohms, 3 for amperes.
    for (const Case& c : std::vector<Case>{
             {VoltMeasure, 10}, {ScopeMeasure, 10}, {OhmMeasure, 9}, {AmpMeasure, 3}}) {
        SCOPED_TRACE(int(c.Mode));
        S().SetAVOMeasureMode(c.Mode);
        PopUp(popup, TransWindow->Display->VerticalAxis(1), ChannelAdjustMenuPopupHandler);
        EXPECT_FALSE(range->Items(c.Item)->Visible());
        // The popup is shared, so opening it over the oscilloscope must bring back the item that
        // the recorder hid.
        PopUp(popup, ScopeWindow->Display->VerticalAxis(1), ChannelAdjustMenuPopupHandler);
        EXPECT_TRUE(range->Items(c.Item)->Visible());
    }
}

// ------------------------------------------------------------ file, envelope, averaging

TEST_F(ScopeMenuMarks, FileAndEnvelopeMarksInBarAndPopups) {
    StartUp();
    const auto& envelope = Services->MenuTables.EnvelopeMenuValues;
    for (bool binary : {true, false}) {
        App().SetftDataFileType(binary ? ftBinary : ftASCII);
        App().SetbReadCurrentSignals(binary);
        S().SetbEnvelopeMode(binary);
        Open({0, 3});
        Open({0, 4});
        Open({1, 11});
        PopUp(ScopeWindow->FileMenu, nullptr, FileMenuPopupHandler);
        PopUp(ScopeWindow->EnvelopeMenu, nullptr, EnvelopeMenuPopupHandler);
        // The order of the items differs: binary and envelope on are item 0 of their submenus, but
        // reading current signals is item 1 when on.
        Items type{binary ? 0 : 1}, read{binary ? 1 : 0}, mode{binary ? 0 : 1};
        EXPECT_EQ(Checked(Bar({0, 3})), type);
        EXPECT_EQ(Checked(MenuItemAt(ScopeWindow->FileMenu, {3})), type);
        EXPECT_EQ(Checked(Bar({0, 4})), read);
        EXPECT_EQ(Checked(MenuItemAt(ScopeWindow->FileMenu, {4})), read);
        EXPECT_EQ(Checked(Bar({1, 11})), mode);
        EXPECT_EQ(Checked(MenuItemAt(ScopeWindow->EnvelopeMenu, {0})), mode);
    }
    // A count in the table checks its item; one without a match none.
    S().SetnEnvelopeNumber(static_cast<int32_t>(envelope[3].Value));
    Open({1, 12});
    PopUp(ScopeWindow->EnvelopeMenu, nullptr, EnvelopeMenuPopupHandler);
    EXPECT_EQ(Checked(Bar({1, 12})), Items{3});
    EXPECT_EQ(Checked(MenuItemAt(ScopeWindow->EnvelopeMenu, {1})), Items{3});
    // No entry matches 7777 and, unlike the range submenu, there is no last item to fall back on,
    // so the mark at 3 must go.
    S().SetnEnvelopeNumber(7777);
    Open({1, 12});
    PopUp(ScopeWindow->EnvelopeMenu, nullptr, EnvelopeMenuPopupHandler);
    EXPECT_EQ(Checked(Bar({1, 12})), Items{});
    EXPECT_EQ(Checked(MenuItemAt(ScopeWindow->EnvelopeMenu, {1})), Items{});
}

TEST_F(ScopeMenuMarks, AveragingChecksOnlyAnIndexInsideTheList) {
    StartUp();
    TMenuItem* averaging = Bar({1, 13});
    ASSERT_EQ(averaging->Count(), 20);
    // Opening the bar's submenu must also clear marks in the separate averaging popup, so one is
    // planted here.
    ScopeWindow->AverageMenu->Items()->Items(5)->SetChecked(true);
    // The setting is used directly as the item index, and 19 is the last of the 20 items.
    S().SetnAveragingNumber(19);
    Open({1, 13});
    EXPECT_EQ(Checked(averaging), Items{19});
    EXPECT_EQ(Checked(ScopeWindow->AverageMenu->Items()), Items{});
    // Cut down to ten items, the list no longer holds index 19; the refresh must then check
    // nothing and not reach past the end.
    while (averaging->Count() > 10)
        averaging->Delete(averaging->Count() - 1);
    EXPECT_NO_THROW(Open({1, 13}));
    EXPECT_EQ(Checked(averaging), Items{});
}

// ------------------------------------------------------------ dispatch

TEST_F(ScopeMenuMarks, OnlyTheMatchingBlockRunsAndThePrintItemAlways) {
    StartUp();
    Services->bPrinterAvailable = false;
    // Enabled by hand while no printer is available, so the disabled state below proves that
    // opening the Help menu refreshed this item.
    Bar({0, 9})->SetEnabled(true);
    // Trigger marks out of step; opening the Help menu leaves them alone.
    S().SettsTriggerSource(tsCh2);
    Open({7, 0});
    ASSERT_EQ(Checked(Bar({7, 0})), Items{1});
    // A refresh of the source submenu would move the mark from 1 to 9; that it stays at 1 shows
    // the block did not run.
    S().SettsTriggerSource(tsXor);
    Open({12});
    EXPECT_FALSE(Bar({0, 9})->Enabled());
    EXPECT_EQ(Checked(Bar({7, 0})), Items{1});
    // A handle of no bar item: only the print item.
    Services->bPrinterAvailable = true;
    // This handle belongs to an item of the File popup, which is no part of the bar.
    UpdateScopeMenuPopup(ScopeWindow->FileMenu->Items()->Items(3)->Handle());
    EXPECT_TRUE(Bar({0, 9})->Enabled());
    EXPECT_EQ(Checked(Bar({7, 0})), Items{1});
    // Every bar submenu refreshes the print item.
    for (int top = 0; top < Bar({})->Count(); ++top) {
        // Alternates with the index, so from the second submenu on each opening has to change the
        // item's state.
        Services->bPrinterAvailable = top % 2 == 0;
        Open({top});
        EXPECT_EQ(Bar({0, 9})->Enabled(), top % 2 == 0) << top;
    }
}

// ------------------------------------------------------------ trigger

TEST_F(ScopeMenuMarks, TriggerSourceAndKindInBarAndPopup) {
    TDriverSetup setup;
    // Set so that the instrument has the PXI trigger, which the list below expects at item 13.
    setup.bHasPxiTrigger = true;
    StartUp(setup);
    struct Source {
        TTrigSource Value;
        Items Want;
    };
    // The last two sources have no item. They follow tsPxiExt, so its mark at 13 must be taken
    // away and not just left.
    const std::vector<Source> sources = {
        {tsCh1, {0}},       {tsCh4, {3}},     {tsNoTrig, {4}},   {tsExternal, {5}},
        {tsAnaExt, {6}},    {tsAnd, {7}},     {tsOr, {8}},       {tsXor, {9}},
        {tsGenStart, {10}}, {tsGenNew, {11}}, {tsGenStop, {12}}, {tsPxiExt, {13}},
        {tsNeverTrig, {}},  {tsUnknown, {}},
    };
    for (const Source& c : sources) {
        SCOPED_TRACE(int(c.Value));
        S().SettsTriggerSource(c.Value);
        Open({7, 0});
        PopUp(ScopeWindow->TriggerMenu, nullptr, TriggerMenuPopupHandler);
        EXPECT_EQ(Checked(Bar({7, 0})), c.Want);
        EXPECT_EQ(Checked(MenuItemAt(ScopeWindow->TriggerMenu, {0})), c.Want);
    }
    // Item 4, the one checked for tsNoTrig, is hidden in the popup although the refresh still
    // marks it.
    EXPECT_FALSE(MenuItemAt(ScopeWindow->TriggerMenu, {0, 4})->Visible());
    struct Kind {
        TTrigKind Value;
        Items Want;
    };
    // Kinds without an item must clear the mark of the kind before, here the one at 6.
    for (const Kind& c :
         std::vector<Kind>{{tkRising, {0}}, {tkTVFieldEven, {6}}, {tkNet, {}}, {tkGlitch, {}}}) {
        SCOPED_TRACE(int(c.Value));
        S().SettkTriggerKind(c.Value);
        Open({7, 1});
        PopUp(ScopeWindow->TriggerMenu, nullptr, TriggerMenuPopupHandler);
        EXPECT_EQ(Checked(Bar({7, 1})), c.Want);
        EXPECT_EQ(Checked(MenuItemAt(ScopeWindow->TriggerMenu, {1})), c.Want);
    }
}

// ------------------------------------------------------------ horizontal

TEST_F(ScopeMenuMarks, HorizontalMouseSensitivityInBarAndPopupAlike) {
    StartUp();
    // The value 50 matches none of the four step counts and falls to item 2, the item of 10.
    for (auto [steps, item] :
         std::vector<std::pair<int32_t, int>>{{100, 0}, {20, 1}, {10, 2}, {4, 3}, {50, 2}}) {
        SCOPED_TRACE(steps);
        App().SetnMouseAdjustSensHor(steps);
        // Only the bar's submenu is opened, yet the popup's copy must carry the same mark
        // afterwards.
        Open({6, 9});
        EXPECT_EQ(Checked(Bar({6, 9})), Items{item});
        EXPECT_EQ(Checked(MenuItemAt(ScopeWindow->HorizontalMenu, {9})), Items{item});
        // Puts the bar out of step, so that opening the popup has to repair the bar as well as
        // itself.
        Bar({6, 9})->Items(item)->SetChecked(false);
        PopUp(ScopeWindow->HorizontalMenu, nullptr, HorizontalMenuPopupHandler);
        EXPECT_EQ(Checked(Bar({6, 9})), Items{item});
        EXPECT_EQ(Checked(MenuItemAt(ScopeWindow->HorizontalMenu, {9})), Items{item});
    }
}

TEST_F(ScopeMenuMarks, PreTriggerMatchesWithinATolerance) {
    StartUp({}, [](TMenuTables& t) {
        // Only the first five entries hold real percentages, at indices 0 to 4; the rest are 0.
        const Extended values[] = {0, 25, 50, 75, 100, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i <= 10; ++i)
            t.PreTrigMenuValues[i].Value = values[i];
    });
    SetScopeMenuTexts();
    // Five values and the user item, which is therefore at index 5, where a value without a match
    // goes.
    ASSERT_EQ(Bar({6, 2})->Count(), 6);
    // A difference of 5e-10 still counts as 25 and gives item 1, while 0.001 is too much and gives
    // the user item 5.
    for (auto [value, item] :
         std::vector<std::pair<Extended, int>>{{25 + 5e-10L, 1}, {25.001L, 5}, {100, 4}}) {
        SCOPED_TRACE(double(value));
        S().SetptPreTrigKind(ptPercentage);
        S().SetrPreTrigValue(value);
        // If the setting rounded the value, the two cases near 25 would no longer test the
        // tolerance, so the stored value must be exact.
        ASSERT_EQ(S().rPreTrigValue(), value);
        Open({6, 2});
        PopUp(ScopeWindow->HorizontalMenu, nullptr, HorizontalMenuPopupHandler);
        EXPECT_EQ(Checked(Bar({6, 2})), Items{item});
        EXPECT_EQ(Checked(MenuItemAt(ScopeWindow->HorizontalMenu, {2})), Items{item});
    }
}

TEST_F(ScopeMenuMarks, UserSampleFrequencyChecksTheUserItem) {
    StartUp({}, [](TMenuTables& t) {
        // Entries 0 to 19 hold 1000 to 20000 in steps of 1000, and zero follows from 20 on. So
        // 3000 is item 2, 20000 is item 19, and 1234.5 goes to the user item 20.
        for (int i = 0; i <= 25; ++i)
            t.SampleFreqMenuValues[i].Value = i < 20 ? 1000.0L * (i + 1) : 0;
    });
    SetScopeMenuTexts();
    for (auto [fs, item] :
         std::vector<std::pair<Extended, int>>{{1234.5L, 20}, {3000, 2}, {20000, 19}}) {
        SCOPED_TRACE(double(fs));
        S().SetrSampleFrequency(fs);
        ASSERT_EQ(S().rSampleFrequency(), fs);
        Open({6, 0});
        PopUp(ScopeWindow->HorizontalMenu, nullptr, HorizontalMenuPopupHandler);
        EXPECT_EQ(Checked(Bar({6, 0})), Items{item});
        EXPECT_EQ(Checked(MenuItemAt(ScopeWindow->HorizontalMenu, {0})), Items{item});
    }
}

TEST_F(ScopeMenuMarks, RecordLengthFirstMatchElseTheUserItem) {
    StartUp();
    const auto& table = Services->MenuTables.RecLenMenuValues;
    TMenuItem* menu = Bar({6, 1});
    int user = menu->Count() - 1;
    // The user item is the last one and its table entry holds 0, not a length of its own.
    ASSERT_EQ(table[user].Value, 0);
    S().SetlRecordLength(static_cast<int32_t>(table[2].Value));
    Open({6, 1});
    EXPECT_EQ(Checked(menu), Items{2});
    // One sample more than entry 2 is no longer a match, so the mark moves to the user item.
    S().SetlRecordLength(static_cast<int32_t>(table[2].Value) + 1);
    Open({6, 1});
    EXPECT_EQ(Checked(menu), Items{user});
}

TEST_F(ScopeMenuMarks, TimebaseViewPopupRecognisesTheViewAndSetsTheButtonTag) {
    StartUp();
    struct Case {
        int32_t Length, Post, Offset;
        Extended Gain;
        int Item, Tag;
    };
    // The first case shows 1000 / 2 = 500 samples from 500 on, exactly the part after the trigger.
    // With a length of 1001 the part before the trigger is 501, the offset 500 misses it, and item
    // 4 is checked. A gain of 1.005 still passes for the full view, 1.5 does not. The button's tag
    // is the item plus one.
    const std::vector<Case> cases = {
        {1000, 500, 500, 2, 0, 1}, {1000, 500, 0, 1.005L, 1, 2}, {1000, 1000, 0, 1, 2, 3},
        {1000, 0, 0, 1, 3, 4},     {1001, 500, 500, 2, 4, 5},    {1000, 500, 0, 1.5L, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Length << " " << c.Post << " " << c.Offset);
        S().SetlRecordLength(c.Length);
        S().SetlPostSamples(c.Post);
        S().SetrHorGain(c.Gain);
        S().SetlHorOffset(c.Offset);
        // The settings depend on one another, so the case counts only if the values were kept as
        // given.
        ASSERT_EQ(S().lPostSamples(), c.Post);
        ASSERT_EQ(S().lHorOffset(), c.Offset);
        PopUp(ScopeWindow->HorViewMenu, nullptr, HorViewMenuPopupHandler);
        EXPECT_EQ(Checked(ScopeWindow->HorViewMenu->Items()), Items{c.Item});
        EXPECT_EQ(ScopeWindow->TimebaseFullViewButton->Tag(), c.Tag);
    }
}

TEST_F(ScopeMenuMarks, VerticalViewPopupReadsTheOpenersChannel) {
    StartUp();
    TSpeedButton* button3 = ScopeWindow->FullViewBtns[3];
    TSpeedButton* transButton2 = TransWindow->FullViewBtns[2];
    for (int ch = 1; ch <= 4; ++ch) {
        S().SetOffset(ch, 0);
        S().SetGain(ch, 1);
    }
    Extended range3 = S().GetSensitivity(3);
    // With gain 0.5, an offset of minus half the range is item 2; channel 2 gets plus half, which
    // is item 1. The mark thus tells whose settings were read.
    S().SetOffset(3, -0.5L * range3);
    S().SetGain(3, 0.5L);
    S().SetOffset(2, 0.5L * S().GetSensitivity(2));
    S().SetGain(2, 0.5L);
    TPopupMenu* popup = ScopeWindow->VertViewMenu;
    PopUp(popup, button3, VertViewMenuPopupHandler);
    EXPECT_EQ(Checked(popup->Items()), Items{2});
    PopUp(popup, transButton2, VertViewMenuPopupHandler);
    EXPECT_EQ(Checked(popup->Items()), Items{1});
    // A button that belongs to no channel falls back to channel 1, which is still at offset 0 and
    // gain 1.
    PopUp(popup, ScopeWindow->OneShotButton, VertViewMenuPopupHandler);
    EXPECT_EQ(Checked(popup->Items()), Items{0});
    // Gain 3 fits none of the three known views, so item 3 is checked. With no opener at all,
    // channel 1 is read again.
    S().SetGain(1, 3);
    PopUp(popup, nullptr, VertViewMenuPopupHandler);
    EXPECT_EQ(Checked(popup->Items()), Items{3});
}

TEST_F(ScopeMenuMarks, RecorderHorizontalPopupRecordLengthAndOffsetItem) {
    StartUp();
    TPopupMenu* popup = TransWindow->HorizontalMenu;
    TMenuItem* lengths = MenuItemAt(popup, {1});
    ASSERT_NE(lengths, nullptr);
    const auto& table = Services->MenuTables.TransRecLenMenuValues;
    S().SetlRecordLength(static_cast<int32_t>(table[1].Value));
    S().SetrHorGain(1);
    // Called through the popup's own event, so the test also covers that a handler is attached to
    // it.
    popup->OnPopup(popup);
    EXPECT_EQ(Checked(lengths), Items{1});
    // Item 3 can be used only when the view is magnified: disabled at gain 1, enabled at gain 2
    // below.
    EXPECT_FALSE(MenuItemAt(popup, {3})->Enabled());
    S().SetlRecordLength(static_cast<int32_t>(table[1].Value) + 3);
    S().SetrHorGain(2);
    popup->OnPopup(popup);
    EXPECT_EQ(Checked(lengths), Items{lengths->Count() - 1});
    EXPECT_TRUE(MenuItemAt(popup, {3})->Enabled());
}

// ------------------------------------------------------------ cursors, math

TEST_F(ScopeMenuMarks, CursorsPopupRecordsTheWindowOverWhichItOpened) {
    StartUp();
    // The three windows get three different cursor types, so the checked item alone tells which
    // window was read.
    S().SetctScopeCursorType(ctLargeCursors);
    S().SetctTransCursorType(ctSmallCursors);
    S().SetctSpectrumCursorType(ctNoCursors);
    TPopupMenu* popup = ScopeWindow->CursorsMenu;
    struct Case {
        TComponent* Opener;
        intptr_t Tag;
        Items Want;
    };
    // The tags are 1 for the oscilloscope, 3 for the recorder and 4 for the spectrum. An opener in
    // none of them gives 0 and must also clear the marks of the case before.
    const std::vector<Case> cases = {
        {TransWindow->Display->GraphDisplay, 3, {3}}, {ScopeWindow->Display->Cursors, 1, {2}},
        {SpectrumWindow->Display->ZoomBox, 4, {0}},   {ScopeWindow->Display->GraphDisplay, 1, {2}},
        {ScopeWindow->OneShotButton, 0, {}},          {nullptr, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Tag);
        // A display part that was never made would look like the case without an opener, so it
        // stops the test here.
        ASSERT_TRUE(c.Opener || c.Tag == 0);
        PopUp(popup, c.Opener, CursorsMenuPopupHandler);
        EXPECT_EQ(popup->Tag(), c.Tag);
        EXPECT_EQ(Checked(popup->Items()), c.Want);
        // The handler clears the opener after use; from then on only the tag carries the window to
        // the click.
        EXPECT_EQ(popup->PopupComponent(), nullptr);
    }
    Open({8});
    EXPECT_EQ(Checked(Bar({8})), Items{2});
}

TEST_F(ScopeMenuMarks, MathMarksAndTheEnabledItemsOfChannelOneAndTwo) {
    StartUp();
    struct Case {
        TMathMode Mode;
        Items Want;
    };
    // The last two modes have no mark, so the one at item 4 must be removed.
    for (const Case& c : std::vector<Case>{{mmNone, {0}},
                                           {mmCh1plusCh2, {2}},
                                           {mmCh1MinCh2, {3}},
                                           {mmCh2MinCh1, {4}},
                                           {mmCh1MulCh2, {}},
                                           {mmCh1plusCh3, {}}}) {
        SCOPED_TRACE(int(c.Mode));
        S().SetmmMathMode(c.Mode);
        Open({9});
        PopUp(ScopeWindow->MathMenu, nullptr, MathMenuPopupHandler);
        EXPECT_EQ(Checked(Bar({9})), c.Want);
        EXPECT_EQ(Checked(ScopeWindow->MathMenu->Items()), c.Want);
    }
    // Returns to mCh12 at the end, so items 2 to 4 are seen to be enabled again after two modes
    // that disabled them.
    for (TMeasureMode mode : {mCh12, mCh1, mXY, mCh12}) {
        S().SetmMeasureMode(mode);
        Open({9});
        for (int i = 2; i <= 4; ++i)
            EXPECT_EQ(Bar({9, i})->Enabled(), mode == mCh12) << int(mode) << " item " << i;
    }
}

TEST_F(ScopeMenuMarks, ReferenceAndSettingsMarks) {
    StartUp();
    S().SetrmReferenceMode(rmRef2);
    S().SetbScaleReferences(true);
    S().SetbScopeShowRiseTime(true);
    Services->bReferencesFromFile = false;
    App().SetitScopeInterpolation(itLinear);
    Open({10});
    Open({11});
    Open({11, 3});
    // Two marks from two separate settings stand in one menu, the reference mode and the scaling.
    EXPECT_EQ(Checked(Bar({10})), (Items{3, 7}));
    EXPECT_FALSE(Bar({10, 6})->Enabled());
    EXPECT_TRUE(Bar({11, 2})->Checked());
    EXPECT_EQ(Checked(Bar({11, 3})), Items{1});
    // With itNone the refresh moves no mark, so item 1 stays checked from the opening before.
    App().SetitScopeInterpolation(itNone);
    Open({11, 3});
    EXPECT_EQ(Checked(Bar({11, 3})), Items{1});
}

// ------------------------------------------------------------ undo zoom, memos

TEST_F(ScopeMenuMarks, UndoZoomFollowsTheWindowOfTheZoomButton) {
    StartUp();
    // A button may be absent after start-up, and a null opener would test another case, so a
    // missing one is made here.
    if (!TransWindow->ZoomButton) TransWindow->ZoomButton = new TSpeedButton(TransWindow);
    if (!SpectrumWindow->ZoomButton) SpectrumWindow->ZoomButton = new TSpeedButton(SpectrumWindow);
    TPopupMenu* popup = ScopeWindow->UndoZoomMenu;
    TMenuItem* undo = ScopeWindow->Undo1;
    // The two windows get opposite zoom states, swapped further down, so that reading the wrong
    // window gives the wrong result. The recorder counts by history index, the spectrum by zoom
    // level.
    TransWindow->nZoomHistoryIndex = 0;
    SpectrumWindow->ZoomLevel = 2;
    PopUp(popup, TransWindow->ZoomButton, UndoZoomMenuPopupHandler);
    EXPECT_FALSE(undo->Enabled());
    PopUp(popup, SpectrumWindow->ZoomButton, UndoZoomMenuPopupHandler);
    EXPECT_TRUE(undo->Enabled());
    TransWindow->nZoomHistoryIndex = 1;
    SpectrumWindow->ZoomLevel = 0;
    PopUp(popup, TransWindow->ZoomButton, UndoZoomMenuPopupHandler);
    EXPECT_TRUE(undo->Enabled());
    // Another opener leaves the item as it was.
    PopUp(popup, ScopeWindow->OneShotButton, UndoZoomMenuPopupHandler);
    EXPECT_TRUE(undo->Enabled());
    // Turned off by hand to show that an unrelated opener does not enable the item either; the
    // check above covers the other direction.
    undo->SetEnabled(false);
    PopUp(popup, nullptr, UndoZoomMenuPopupHandler);
    EXPECT_FALSE(undo->Enabled());
}

TEST_F(ScopeMenuMarks, RemoveMemosCaptionedAndEnabledByTheCommentButtonsDisplay) {
    StartUp();
    TSpeedButton* scopeComment = ScopeWindow->CommentButton;
    TSpeedButton* transComment = TransWindow->CommentButton;
    TPopupMenu* popup = ScopeWindow->RemoveMemosMenu;
    TMenuItem* item = ScopeWindow->RemoveAllMemos;
    TCommentMemoComponent* memos = ScopeWindow->Display->MemoComponent;
    ASSERT_NE(memos, nullptr);
    ASSERT_EQ(memos->MemoCount(), 0u);
    // Enabled by hand, so the disabled state below must come from the handler finding no memos.
    item->SetEnabled(true);
    PopUp(popup, scopeComment, RemoveMemosMenuPopupHandler);
    EXPECT_EQ(item->Caption(), "m8302");
    EXPECT_FALSE(item->Enabled());
    memos->AddMemo(ScopeWindow->Display->MemoPaintBox);
    PopUp(popup, scopeComment, RemoveMemosMenuPopupHandler);
    EXPECT_TRUE(item->Enabled());
    // The recorder's button reads the recorder's display; other openers none.
    PopUp(popup, transComment, RemoveMemosMenuPopupHandler);
    // The oscilloscope still has its memo, so only reading the recorder's display can disable the
    // item.
    EXPECT_FALSE(item->Enabled());
    PopUp(popup, ScopeWindow->OneShotButton, RemoveMemosMenuPopupHandler);
    EXPECT_FALSE(item->Enabled());
}

// ------------------------------------------------------------ through the platform

void PressOn(QMenuBar* bar, QAction* action) {
    // The middle of the item in the bar's own coordinates; the event also needs the same point on
    // the screen.
    QPointF at = bar->actionGeometry(action).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so the submenu has been opened and refreshed when this returns,
    // and the event may live on the stack.
    QCoreApplication::sendEvent(bar, &press);
}

TEST_F(ScopeMenuMarks, OpeningChannelTwoOfTheBarRefreshesItBeforeItShows) {
    StartUp();
    // The first activation places the window from its stored placement.
    App().ScopePlacement() = {0, 0, 800, 600, 0, false, false};
    ScopeWindow->AfterConstruction(); // its OnCreate, as Create<T> runs it
    // The menu is attached before the window is shown, and the Qt bar is looked up only after
    // that.
    ScopeWindow->SetMenu(ScopeWindow->MainMenu);
    ScopeWindow->Show();
    QMenuBar* qbar = FormMenuBar(ScopeWindow);
    ASSERT_NE(qbar, nullptr);
    // Index 3, the menu of channel 2, is pressed below, so at least four entries are needed.
    ASSERT_GE(qbar->actions().size(), 4);
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        S().SetShowChannel(2, shown);
        // The mark is set to the opposite of the setting and MenuChannel to 0, so both can only
        // become right through the press.
        Bar({3, 12})->SetChecked(!shown);
        ScopeWindow->MenuChannel = 0;
        PressOn(qbar, qbar->actions()[3]);
        EXPECT_EQ(ScopeWindow->MenuChannel, 2);
        QMenu* sub = MenuViewOf(ScopeWindow->MainMenu)->SubmenuOf(Bar({3}));
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(sub->isVisible());
        ASSERT_GT(sub->actions().size(), 12);
        // Reads Qt's own action and not the menu item, which shows that the refreshed mark reached
        // the submenu on the screen.
        EXPECT_EQ(sub->actions()[12]->isChecked(), shown);
        sub->hide();
        // Lets the closing of the submenu be handled before the next round presses the same entry.
        Application.ProcessMessages();
    }
    ScopeWindow->Hide();
}

} // namespace
