// The recorder window's own menu work on the menu test fixture's recorder
// bar with marker texts: the captions of every bar item and the record-length
// list, the check marks and enabled states of each submenu as it opens (by
// the window's WM_INITMENUPOPUP), and the scroll-mode items.
#include "support_menus.h"

#include "menucore/menucore.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

using Items = std::vector<int>;

// The tests follow one pattern: change a setting, let Open announce the submenu to the window,
// then compare the indices that Checked returns. The settings are reached by reference, so a
// change applies to the same objects the fixture's services hold.
class TransWindowMenus : public MenuFixture {
protected:
    TSettings& S() { return *Services->Setting; }
    TApplicationSettings& App() { return *Services->asApplicationSetting; }
    // The recorder's table: lengths 10000, 9000, .. (count entries), then 0.
    static std::function<void(TMenuTables&)> Lengths(int count) {
        // The count is captured by value, so the returned function can be handed to StartUp or
        // called later on the live table. Entry i is 10000 - 1000 * i, which makes index 2 the
        // length 8000. The count must not exceed 10, because entry 10 would come out as 0 and end
        // the list by itself.
        return [count](TMenuTables& t) {
            for (int i = 0; i <= t.TransRecLenMenuValues.HighIndex; ++i)
                t.TransRecLenMenuValues[i] = {i < count ? Extended(10000 - 1000 * i) : 0.0,
                                              "L" + std::to_string(i)};
        };
    }
    // The submenu at path opens, as the platform announces it to the window.
    void Open(std::initializer_list<int> path) {
        TMenuItem* item = TransBar(path);
        ASSERT_NE(item, nullptr);
        // The message carries the submenu's handle in its first parameter, and the window has to
        // find the item from it. Sending it directly runs the window's update without a popup on
        // the screen.
        TransWindow->Perform(WM_INITMENUPOPUP, static_cast<WPARAM>(item->Handle()));
    }
    // Returns the indices of the checked direct children in ascending order, so expected lists
    // must be written in that order too. A null menu gives an empty list.
    static Items Checked(const TMenuItem* menu) {
        Items checked;
        for (int i = 0; menu && i < menu->Count(); ++i)
            if (menu->Items(i)->Checked()) checked.push_back(i);
        return checked;
    }
};

TEST_F(TransWindowMenus, CaptionsOfTheBarFromTheLanguageTexts) {
    // These texts must be in place before StartUp sets the captions. The # gives way to the
    // channel number: the first becomes Ch1 to Ch4 on the channel menus, the last Level 1... to
    // Level 4... in the trigger menu, with the dots added.
    Markers.Menu[986] = "Ch#";
    Markers.Menu[2000] = "Channel #";
    Markers.Menu[4976] = "Level #";
    StartUp();
    struct Case {
        std::vector<int> Path;
        std::string Caption;
    };
    // A caption such as m5762 is the marker of menu text 5762, so a case pins which text an item
    // shows as well as whether the dialog dots follow it. Item {6, 0} must show that text with
    // dots, item {6, 1} text 3722 without.
    const std::vector<Case> cases = {
        {{0}, "m914"},
        {{1}, "m950"},
        {{2}, "Ch1"},
        {{5}, "Ch4"},
        {{6}, "m1022"},
        {{12}, "m1274"},
        {{0, 7}, "Export waveform"},
        {{0, 7, 0}, "DasyLab .ASC"},
        {{1, 0}, "Channel 1"},
        {{1, 3}, "Channel 4"},
        {{1, 4}, "m2036"},
        {{1, 5}, "-"},
        {{1, 6}, "m950"},
        {{1, 6, 0}, "m8563"},
        {{1, 6, 5}, "m8437"},
        {{1, 7}, "m3686"},
        {{1, 9}, "m5690"},
        {{1, 10}, "m5726"},
        {{1, 12}, "m2339"},
        {{1, 12, 1}, "m2411"},
        {{1, 14}, "m2252..."},
        {{1, 15}, "m2303"},
        {{6, 0}, "m5762..."},
        {{6, 1}, "m3722"},
        {{6, 3}, "m3794..."},
        {{6, 4}, "m3845..."},
        {{7, 0}, "m4220"},
        {{7, 0, 2}, "Channel 3"},
        {{7, 0, 9}, "m4436"},
        {{7, 1}, "m4616"},
        {{7, 1, 8}, "m4940"},
        {{7, 2}, "Level 1..."},
        {{7, 5}, "Level 4..."},
        {{7, 7}, "m5084"},
        {{10, 8}, "m5639"},
        {{11, 0}, "m7075..."},
        {{11, 3}, "m7490"},
        {{11, 3, 1}, "m7531"},
        {{11, 4, 2}, "m5906"},
        {{11, 5}, "m6014"},
        {{12, 0}, "m5942"},
        {{12, 1}, "-"},
        {{12, 2}, "m5978..."},
    };
    for (const Case& c : cases) {
        TMenuItem* item = MenuItemAt(TransWindow->MainMenu->Items(), c.Path);
        ASSERT_NE(item, nullptr) << c.Caption;
        EXPECT_EQ(item->Caption(), c.Caption);
    }
    // The oscilloscope's captions where the bar copies its menus.
    for (std::initializer_list<int> path :
         {std::initializer_list<int>{0, 3}, {0, 3, 1}, {3, 1, 0}, {4, 5}, {8, 2}, {9, 4}, {10, 7}})
        EXPECT_EQ(TransBar(path)->Caption(), Bar(path)->Caption());
    // Hidden: the export item, the pre-trigger and two more time-base items,
    // the channel menus' last two items.
    for (std::initializer_list<int> path :
         {std::initializer_list<int>{0, 7}, {6, 2}, {6, 5}, {6, 9}, {2, 11}, {5, 12}})
        EXPECT_FALSE(TransBar(path)->Visible());
    // Item 2 of a channel menu shows here because the default instrument has the DC level; the
    // next test takes that feature away.
    EXPECT_TRUE(TransBar({2, 2})->Visible());
    // A long text is cut with its dialog mark: 54 in the time base, 39 in the
    // trigger menu.
    Markers.Menu[5762] = std::string(60, 't');
    Markers.Menu[4976] = std::string(60, 'g');
    TransWindow->ApplyLanguageMenus();
    // The text of 60 characters and its three dots make 63. The cut comes after the dots are
    // added, so they fall away and just the first 54 letters remain.
    EXPECT_EQ(TransBar({6, 0})->Caption(), std::string(54, 't'));
    EXPECT_EQ(TransBar({7, 2})->Caption(), std::string(39, 'g'));
}

TEST_F(TransWindowMenus, ChannelItemsWithoutTheInstrumentsFeatureAreHidden) {
    TDriverSetup setup;
    setup.bHasDCLevel = false;
    StartUp(setup);
    for (int top = 2; top <= 5; ++top)
        EXPECT_FALSE(TransBar({top, 2})->Visible()) << top;
    // A sub-item whose caption is the "not available" text hides.
    Markers.Menu[2519] = Bar({2, 6, 0})->Caption();
    // Visibility is worked out anew when the captions are applied. Sub-item 0 now matches the
    // changed marker and hides, while its neighbour has another caption and stays.
    TransWindow->ApplyLanguageMenus();
    EXPECT_FALSE(TransBar({2, 6, 0})->Visible());
    EXPECT_TRUE(TransBar({2, 6, 1})->Visible());
}

TEST_F(TransWindowMenus, RecordLengthListFollowsTheRecordersTable) {
    StartUp({}, Lengths(10));
    TMenuItem* lengths = TransBar({6, 1});
    ASSERT_EQ(lengths->Count(), 11) << "the items after the table's end are deleted";
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(lengths->Items(i)->Caption(), "L" + std::to_string(i));
    // The closing item is no table entry: it follows the ten lengths and keeps its own text.
    EXPECT_EQ(lengths->Items(10)->Caption(), "a11389...");
    // A shorter table later trims the list further; the clicks still reach
    // the window.
    Lengths(3)(Services->MenuTables);
    TransWindow->ApplyLanguageMenus();
    ASSERT_EQ(lengths->Count(), 4);
    EXPECT_EQ(lengths->Items(2)->Caption(), "L2");
    EXPECT_EQ(lengths->Items(3)->Caption(), "a11389...");
    MenuLog.clear();
    lengths->Items(3)->Click();
    ASSERT_FALSE(MenuLog.empty());
    EXPECT_EQ(MenuLog.front(), "Trans.RecordLengthMenuItemClick");
}

TEST_F(TransWindowMenus, MeasureMarksByModeAndChannelCount) {
    struct Case {
        uint16_t Channels;
        TMeasureMode Mode;
        Items Want;
    };
    // With both channels measured, a two-channel instrument marks the combined item 4, while a
    // four-channel one marks items 0 and 1 separately. XY mode is marked like mCh12 in both cases.
    const std::vector<Case> cases = {
        {2, mCh12, {4}}, {2, mXY, {4}},  {4, mCh12, {0, 1}}, {4, mXY, {0, 1}},
        {2, mCh1, {0}},  {2, mCh2, {1}}, {4, mCh13, {0, 2}}, {4, mCh1234, {0, 1, 2, 3}},
        {1, mCh1, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Channels << " channels, mode " << int(c.Mode));
        // StartUp needs a fresh fixture for each channel count. The pair stands at the start of
        // the pass, so the last window stays usable for the checks after the loop.
        TearDown();
        SetUp();
        TDriverSetup setup;
        setup.Channels = c.Channels;
        StartUp(setup);
        // All five items start checked, so the test also proves that opening the menu clears marks
        // that no longer apply.
        for (int i = 0; i <= 4; ++i)
            TransBar({1, i})->SetChecked(true);
        S().SetmMeasureMode(c.Mode);
        Open({1});
        // Items after 4 are left out because their marks follow other settings, as item 15 does
        // with the automatic start below.
        Items marks;
        for (int i : Checked(TransBar({1})))
            if (i <= 4) marks.push_back(i);
        EXPECT_EQ(marks, c.Want);
    }
    // mCh1 after mCh12 on two channels: item 4 loses its mark.
    S().SetmMeasureMode(mCh12);
    Open({1});
    S().SetmMeasureMode(mCh1);
    S().SetbTransAutoStart(true);
    Open({1});
    EXPECT_EQ(Checked(TransBar({1})), (Items{0, 15}));
}

TEST_F(TransWindowMenus, SubmenuMarksWhenTheyOpen) {
    StartUp({}, Lengths(10));
    S().SettmTransScrollMode(tmRoll);
    Open({1, 12});
    EXPECT_EQ(Checked(TransBar({1, 12})), Items{1});

    // 8000 is 10000 - 1000 * 2, so item 2 gets the mark.
    S().SetlRecordLength(8000);
    Open({6, 1});
    EXPECT_EQ(Checked(TransBar({6, 1})), Items{2});
    // 1500 lies between the entries 2000 and 1000. The match must be exact: neither neighbour is
    // marked.
    S().SetlRecordLength(1500); // not in the table: the last item
    Open({6, 1});
    EXPECT_EQ(Checked(TransBar({6, 1})), Items{10});

    S().SetctTransCursorType(ctSmallCursors);
    Open({8});
    EXPECT_EQ(Checked(TransBar({8})), Items{3});

    S().SetmMeasureMode(mCh1);
    S().SetmmMathMode(mmCh1MulCh2);
    // A mark set by hand must go when the menu opens. With one channel measured the math items are
    // disabled and none is checked, although a math mode is set.
    TransBar({9, 0})->SetChecked(true);
    Open({9});
    EXPECT_EQ(Checked(TransBar({9})), Items{});
    EXPECT_FALSE(TransBar({9, 2})->Enabled());
    S().SetmMeasureMode(mCh12);
    S().SetmmMathMode(mmCh2MinCh1);
    Open({9});
    EXPECT_EQ(Checked(TransBar({9})), Items{4});
    EXPECT_TRUE(TransBar({9, 4})->Enabled());

    // Item 8, the recorder's own, is checked as the references show while
    // it records.
    S().SetrmReferenceMode(rmRef13);
    S().SetbScaleReferences(true);
    // The first check relies on the references being shown by default, so this is asserted rather
    // than set.
    ASSERT_TRUE(S().bTransShowReferences());
    Open({10});
    EXPECT_EQ(Checked(TransBar({10})), (Items{2, 4, 7, 8}));
    S().SetbTransShowReferences(false);
    Open({10});
    EXPECT_EQ(Checked(TransBar({10})), (Items{2, 4, 7}));

    S().SetbScopeShowRiseTime(true);
    S().SetafTransTimebase(afRealTime);
    Open({11});
    EXPECT_EQ(Checked(TransBar({11})), Items{2});
    // The marks of submenu 3 are expected after its parent alone has been opened.
    EXPECT_EQ(Checked(TransBar({11, 3})), Items{0});

    struct Interp {
        TInterpolationType Type;
        int Item;
    };
    // Four interpolation types share three items: no interpolation and steps both mark item 0.
    for (Interp c :
         {Interp{itNone, 0}, Interp{itStep, 0}, Interp{itLinear, 1}, Interp{itQuadratic, 2}}) {
        App().SetitTransInterpolation(c.Type);
        Open({11, 4});
        EXPECT_EQ(Checked(TransBar({11, 4})), Items{c.Item}) << int(c.Type);
    }

    App().SetftDataFileType(ftBinary);
    Open({0, 3});
    EXPECT_EQ(Checked(TransBar({0, 3})), Items{0});
}

TEST_F(TransWindowMenus, ChannelMenusSetTheOscilloscopesMenuChannel) {
    TDriverSetup setup;
    setup.Channels = 4;
    StartUp(setup);
    // Starts from another channel, so the 3 expected below can come only from opening the menu.
    ScopeWindow->MenuChannel = 1;
    Open({4}); // channel 3's menu
    EXPECT_EQ(ScopeWindow->MenuChannel, 3);

    // Input range: a sensitivity the table does not hold marks the last item.
    const auto& ranges = Services->MenuTables.SensitivityMenuValues;
    S().SetSensitivity(2, ranges[1].Value);
    Open({3, 0});
    EXPECT_EQ(ScopeWindow->MenuChannel, 2);
    EXPECT_EQ(Checked(TransBar({3, 0})), Items{1});
    // Changes the table entry and leaves the channel's setting alone, so the sensitivity that
    // matched item 1 now matches no entry.
    Services->MenuTables.SensitivityMenuValues[1].Value = 12345;
    Open({3, 0});
    const int last = TransBar({3, 0})->Count() - 1;
    EXPECT_EQ(Checked(TransBar({3, 0})), Items{last});

    S().SetCoupling(4, 1);
    S().SetInvert(4, true);
    // Opening a submenu inside a channel menu selects the channel as well, not just opening the
    // channel menu itself.
    Open({5, 1});
    EXPECT_EQ(Checked(TransBar({5, 1})), Items{1});
    Open({5, 5});
    EXPECT_EQ(Checked(TransBar({5, 5})), Items{0});
    EXPECT_EQ(ScopeWindow->MenuChannel, 4);
}

TEST_F(TransWindowMenus, PrintItemFollowsThePrinterWhateverOpens) {
    StartUp();
    Services->bPrinterAvailable = false;
    // The print item sits in the File menu, yet the submenus opened here are others. Its enabled
    // state must follow the printer all the same.
    Open({8});
    EXPECT_FALSE(TransBar({0, 9})->Enabled());
    Services->bPrinterAvailable = true;
    Open({6, 1});
    EXPECT_TRUE(TransBar({0, 9})->Enabled());
}

TEST_F(TransWindowMenus, ScrollItemsSetTheScrollModeAndNoOtherItemDoes) {
    StartUp();
    // Starts in scan mode so that the change to roll can be seen.
    S().SettmTransScrollMode(tmScan);
    TransWindow->ScrollMenuItemClick(TransBar({1, 12, 1}));
    EXPECT_EQ(S().tmTransScrollMode(), tmRoll);
    // These items share the click handler with the two scroll items, and item 0 here has the same
    // index as the scan item. The handler must therefore not go by the index alone, or roll mode
    // would be lost on the first pass.
    for (int i : {0, 5, 11}) {
        TransWindow->ScrollMenuItemClick(TransBar({1, 6, i}));
        EXPECT_EQ(S().tmTransScrollMode(), tmRoll) << i;
    }
    TransWindow->ScrollMenuItemClick(TransBar({1, 12, 0}));
    EXPECT_EQ(S().tmTransScrollMode(), tmScan);
}

} // namespace
