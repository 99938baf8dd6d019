// The oscilloscope's popups and menu bar: structure after the start-up,
// captions from the marker texts, the value submenus against their tables,
// the instrument's features, and clicks on bar and popup items.
#include "instruments/menus/scopemenus.h"

#include "support_menus.h"

#include "menucore/menucore.h"

#include <gtest/gtest.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Checks built menus by walking them with index paths, where {} is the root and {6, 0} the first
// child of the seventh top item. A test may set up driver features, value tables or marker texts,
// runs the start-up, and compares counts, owners, tags, captions or visibility on the bar and on
// the popups. Marker texts left unset read as "m" or "a" and their number, so a caption shows
// which texts were joined. Tests that change a table or a marker afterwards must have the captions
// applied again before they look. Tests that start up repeatedly renew the fixture in between.
class ScopeMenus : public MenuFixture {};

// Each entry pairs an index path with the number of direct children expected there, hidden items
// included: {6, 0} keeps 26 sample-frequency items although a short table shows fewer. The numbers
// hold for the default tables and ten ranges, so {2, 0} has 11 items, the ten ranges and one more.
const std::vector<CountCase> ScopeBarCounts = {
    {{}, 13},     {{0}, 13},     {{0, 3}, 2},   {{0, 4}, 2},  {{0, 7}, 1},  {{1}, 17},
    {{1, 11}, 2}, {{1, 12}, 10}, {{1, 13}, 20}, {{2}, 13},    {{2, 0}, 11}, {{2, 1}, 2},
    {{2, 5}, 2},  {{2, 6}, 13},  {{2, 10}, 6},  {{3}, 13},    {{3, 0}, 11}, {{3, 6}, 13},
    {{4}, 13},    {{4, 10}, 6},  {{5}, 13},     {{5, 0}, 11}, {{6}, 10},    {{6, 0}, 26},
    {{6, 1}, 12}, {{6, 2}, 6},   {{6, 9}, 4},   {{7}, 8},     {{7, 0}, 14}, {{7, 1}, 9},
    {{8}, 4},     {{9}, 6},      {{10}, 8},     {{11}, 5},    {{11, 3}, 3}, {{12}, 3},
};

// The same table of counts is used for every channel number, because the bar keeps all four
// channel items even on an instrument with one channel.
TEST_F(ScopeMenus, BarStructureAfterStartUpForOneTwoAndFourChannels) {
    for (uint16_t channels : {1, 2, 4}) {
        SCOPED_TRACE(channels);
        TDriverSetup setup;
        setup.Channels = channels;
        StartUp(setup);
        for (const CountCase& c : ScopeBarCounts) {
            TMenuItem* item = MenuItemAt(ScopeWindow->MainMenu->Items(), c.Path);
            // The null check has to be an ASSERT, since the next line reads the item; the path's
            // size is printed because there is no caption to show yet.
            ASSERT_NE(item, nullptr) << "path of size " << c.Path.size();
            EXPECT_EQ(item->Count(), c.Count) << "at " << item->Caption();
        }
        // Top items belong to the form; everything under them to the bar.
        TMenuItem* root = ScopeWindow->MainMenu->Items();
        // Owner and parent differ here: the top items have the root as parent but the window as
        // owner, while the copies below them are owned by the menu. The walk that follows
        // therefore leaves out items whose parent is the root.
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ(root->Items(i)->Owner(), ScopeWindow) << i;
        ForEachBelow(root, [&](TMenuItem* item) {
            if (item->Parent() != root) {
                EXPECT_EQ(item->Owner(), ScopeWindow->MainMenu);
            }
        });
        // Channel copies carry their channel on both levels; no other item a tag.
        for (int ch = 1; ch <= 4; ++ch)
            ForEachBelow(Bar({ch + 1}), [&](TMenuItem* item) { EXPECT_EQ(item->Tag(), ch); });
        // These are the top items other than 2 to 5, which hold channels 1 to 4; channel ch stands
        // at bar index ch + 1.
        for (int top : {0, 1, 6, 7, 8, 9, 10, 11, 12})
            ForEachBelow(Bar({top}), [](TMenuItem* item) { EXPECT_EQ(item->Tag(), 0); });
        // Designed invisible items stay so in the copy.
        for (const std::vector<int>& path :
             std::vector<std::vector<int>>{{7, 1, 4}, {7, 1, 7}, {7, 7}, {9, 5}, {7, 0, 4}})
            EXPECT_FALSE(MenuItemAt(ScopeWindow->MainMenu->Items(), path)->Visible());
        // The framework calls SetUp once before the test body and TearDown once after it. Each
        // round therefore ends with a new SetUp, so that the next StartUp begins fresh and the
        // framework's last TearDown finds a fixture to take down.
        TearDown();
        SetUp();
    }
}

// Compares each popup with its bar item one level deep. The channel popup is held against bar item
// 2, the first channel, which is enough because the four channel copies have the same counts.
TEST_F(ScopeMenus, PopupsHoldTheBarsCountsAndBelongToTheForm) {
    StartUp();
    struct PopupCase {
        TPopupMenu* Popup;
        int BarItem;
    };
    TRecordingScope& s = *ScopeWindow;
    for (PopupCase c : {PopupCase{s.FileMenu, 0},
                        {s.ChannelAdjustMenu, 2},
                        {s.HorizontalMenu, 6},
                        {s.TriggerMenu, 7},
                        {s.CursorsMenu, 8},
                        {s.MathMenu, 9},
                        {s.ReferenceMenu, 10}}) {
        SCOPED_TRACE(c.Popup->Name());
        TMenuItem* popup = c.Popup->Items();
        TMenuItem* bar = Bar({c.BarItem});
        // Stops the test on a difference, since the loop below uses one index for both menus and
        // would run past the shorter one.
        ASSERT_EQ(popup->Count(), bar->Count());
        for (int i = 0; i < popup->Count(); ++i) {
            int expected = bar->Items(i)->Count();
            if (c.BarItem == 0 && i == 7) expected = 0; // the export item is the bar's own
            EXPECT_EQ(popup->Items(i)->Count(), expected) << i;
        }
        // The popups' items belong to the window at every level, unlike the bar's copies, which
        // belong to the main menu.
        ForEachBelow(popup, [&](TMenuItem* item) { EXPECT_EQ(item->Owner(), ScopeWindow); });
    }
    EXPECT_EQ(s.VertViewMenu->Items()->Count(), 4);
    EXPECT_EQ(s.EnvelopeMenu->Items()->Items(1)->Count(), 10);
    EXPECT_EQ(s.AverageMenu->Items()->Count(), 20);
    // The names pin down the order of the items. Position and the number in the name differ:
    // HorViewMenuItem2 comes last, at index 4, so code that works by index must not take it from
    // the name.
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i)
        names.push_back(s.HorViewMenu->Items()->Items(i)->Name());
    EXPECT_EQ(names,
              (std::vector<std::string>{"HorViewMenuItem0", "HorViewMenuItem1", "HorViewMenuItem3",
                                        "HorViewMenuItem4", "HorViewMenuItem2"}));
    // Here too the name does not give the place: number 08 stands at index 4 and number 09 at
    // index 13.
    EXPECT_EQ(MenuItemAt(s.TriggerMenu, {0, 4})->Name(), "TrigSourceMenuItem08");
    EXPECT_EQ(MenuItemAt(s.TriggerMenu, {0, 13})->Name(), "TrigSourceMenuItem09");
    EXPECT_EQ(s.MainMenu->Items()->Items(4)->Name(), "MainMenuItem12");
}

TEST_F(ScopeMenus, SecondBuildAddsNothing) {
    StartUp();
    // Kept to compare addresses after the second build. Equal counts alone would also result if
    // the items were thrown away and made anew, which would leave pointers held elsewhere
    // dangling.
    TMenuItem* firstAverage = ScopeWindow->AverageMenu->Items()->Items(0);
    ScopeWindow->BuildMenus();
    ScopeWindow->ApplyLanguageMenus();
    for (const CountCase& c : ScopeBarCounts)
        EXPECT_EQ(MenuItemAt(ScopeWindow->MainMenu->Items(), c.Path)->Count(), c.Count);
    ASSERT_EQ(ScopeWindow->AverageMenu->Items()->Count(), 20);
    EXPECT_EQ(ScopeWindow->AverageMenu->Items()->Items(0), firstAverage);
    // The caption is the averaging number followed by marker text 770, so a second pass that
    // appended to the old caption would show here.
    EXPECT_EQ(ScopeWindow->AverageMenu->Items()->Items(5)->Caption(), "64m770");
}

TEST_F(ScopeMenus, ClicksOnBarAndPopupReachOneHandlerWithTheirOwnSender) {
    StartUp();
    TRecordingScope& s = *ScopeWindow;
    TMenuItem* barSave = Bar({0, 5});
    TMenuItem* popupSave = MenuItemAt(s.FileMenu, {5});
    // Both logs are emptied together because they are read by the same index: entry i of the
    // senders belongs to entry i of the names.
    MenuLog.clear();
    MenuLogSenders.clear();
    barSave->Click();
    popupSave->Click();
    // Each click also runs the write-waveform command, which starts the
    // polling again after its dialog.
    ASSERT_EQ(MenuLog,
              (std::vector<std::string>{"Scope.FileMenuItemClick", "Driver.StartMeasuring",
                                        "Scope.FileMenuItemClick", "Driver.StartMeasuring"}));
    EXPECT_EQ(Services->Calls,
              (std::vector<std::string>{"SaveDataFileDialog(1)", "SaveDataFileDialog(1)"}));
    // Indexes 0 and 2 are the two handler calls; 1 and 3 are the driver's StartMeasuring entries.
    EXPECT_EQ(MenuLogSenders[0], barSave);
    EXPECT_EQ(MenuLogSenders[2], popupSave);
    // Both clicks run the same handler, so only the sender tells them apart. IsItemAt must accept
    // the bar's item and refuse the popup's, although both stand at index 5 of their File menu.
    EXPECT_TRUE(IsItemAt(MenuLogSenders[0], s.MainMenu, {0, 5}));
    EXPECT_FALSE(IsItemAt(MenuLogSenders[2], s.MainMenu, {0, 5}));

    // Each case names the handler without its window, as the prefix "Scope." is passed to
    // ExpectClicksReach. A null name marks an item whose click is expected to reach no handler.
    const std::vector<TClickCase> cases = {
        {Bar({0}), "MainMenuItemClick"},
        {Bar({4}), nullptr},
        {Bar({12}), nullptr},
        {Bar({0, 3, 1}), "FileTypeMenuItemClick"},
        {Bar({0, 4, 0}), "FileReadModeMenuItemClick"},
        {Bar({0, 7, 0}), "FileExportClick"},
        {Bar({0, 2}), nullptr},
        {Bar({1, 3}), "MeasureMenuItemClick"},
        {Bar({1, 11, 1}), "EnvelopeModeMenuItemClick"},
        {Bar({1, 12, 9}), "EnvelopeNumberMenuItemClick"},
        {Bar({1, 13, 19}), "AverageMenuClick"},
        {Bar({3, 0, 2}), "SensitivityMenuClick"},
        {Bar({3, 1, 0}), "CouplingMenuClick"},
        {Bar({4, 2}), "ChannelAdjustMenuItemClick"},
        {Bar({5, 5, 1}), "InvertMenuClick"},
        {Bar({2, 6, 3}), "UnitsMenuClick"},
        {Bar({2, 10, 5}), "MouseSensMenuItemClick"},
        {Bar({2, 0}), nullptr},
        {Bar({6, 0}), "HorizontalMenuClick"},
        {Bar({6, 0, 3}), "SamplFreqMenuItemClick"},
        {Bar({6, 1, 2}), "RecLenMenuItemClick"},
        {Bar({6, 2, 1}), "PreTrigMenuItemClick"},
        {Bar({6, 9, 3}), "HorMouseSensMenuItemClick"},
        {Bar({7, 3}), "TrigMenuItemClick"},
        {Bar({7, 0, 13}), "TrigSourceMenuItemClick"},
        {Bar({7, 1, 8}), "TrigModeMenuItemClick"},
        {Bar({8, 2}), "CursorMenuItemClick"},
        {Bar({9, 1}), "MathMenuItemClick"},
        {Bar({10, 1}), "ReferenceMenuItemClick"},
        {Bar({11, 3, 2}), "SettingsMenuItemClick"},
        {Bar({12, 2}), "HelpMenuItemClick"},
        {s.AverageMenu->Items()->Items(7), "AverageMenuClick"},
        {MenuItemAt(s.VertViewMenu, {2}), "VertViewMenuItemClick"},
        {MenuItemAt(s.HorViewMenu, {4}), "HorViewMenuItemClick"},
        {MenuItemAt(s.EnvelopeMenu, {0}), "EnvelopeMenuItemClick"},
        {MenuItemAt(s.EnvelopeMenu, {1, 3}), "EnvelopeNumberMenuItemClick"},
        {s.RemoveAllMemos, "RemoveAllMemosClick"},
    };
    ExpectClicksReach(cases, "Scope.");
    // Opening a popup reaches its handler with the popup as Sender.
    MenuLog.clear();
    s.TriggerMenu->OnPopup(s.TriggerMenu);
    EXPECT_EQ(MenuLog, std::vector<std::string>{"Scope.TriggerMenuPopup"});
}

// Uses Start instead of StartUp, so the menus are filled with captions while the bar has only its
// top items and the value submenus are still empty.
TEST_F(ScopeMenus, BeforeTheBuildOnlyPopupsAndTopItemsAreCaptioned) {
    Start();
    FillTables();
    ScopeWindow->FillMenus();
    EXPECT_EQ(MenuItemAt(ScopeWindow->FileMenu, {0})->Caption(), "m1310...");
    EXPECT_EQ(Bar({0})->Caption(), "m914");
    EXPECT_EQ(Bar({4})->Caption(), "m986");
    EXPECT_EQ(Bar({0})->Count(), 0);
    EXPECT_EQ(ScopeWindow->AverageMenu->Items()->Count(), 0);
    EXPECT_EQ(ScopeWindow->Undo1->Caption(), "m8251");
    EXPECT_EQ(ScopeWindow->ValuesWindow->Caption(), "a627a34810");
    EXPECT_FALSE(ScopeWindow->bMenusBuilt);
    // With the marker changed, a caption written by the next call would read "File". That it stays
    // "m914" shows that SetScopeMainMenuCaptions leaves the bar alone until the build is done.
    Markers.Menu[914] = "File";
    SetScopeMainMenuCaptions();
    EXPECT_EQ(Bar({0})->Caption(), "m914");
    EXPECT_EQ(Bar({0})->Count(), 0);
}

// Sample frequency table of count values (then the 0 entry).
void SampleFrequencies(TMenuTables& tables, int count) {
    // Writes all 26 entries, so a shorter table leaves nothing behind from a longer one. With
    // count 4, entries 0 to 3 hold 1000 to 4000 and entries 4 to 25 hold 0, yet each entry gets a
    // caption.
    for (int i = 0; i <= 25; ++i) {
        tables.SampleFreqMenuValues[i].Value = i < count ? 1000.0 * (i + 1) : 0;
        tables.SampleFreqMenuValues[i].Caption = "f" + std::to_string(i);
    }
}

// Sample-frequency items are hidden, not removed, so the submenu can grow again. The sequence 11,
// 25, 4, 11, 25, 4 makes the table both longer and shorter after the start-up, and 25 is the
// largest count that still leaves an entry for the closing 0.
TEST_F(ScopeMenus, SampleFrequenciesHideAndShowWithTheTable) {
    StartUp({}, [](TMenuTables& t) { SampleFrequencies(t, 11); });
    TMenuItem* popup = MenuItemAt(ScopeWindow->HorizontalMenu, {0});
    for (int count : {11, 25, 4, 11, 25, 4}) {
        SCOPED_TRACE(count);
        SampleFrequencies(Services->MenuTables, count);
        SetScopeMenuTexts();
        for (TMenuItem* menu : {popup, Bar({6, 0})}) {
            ASSERT_EQ(menu->Count(), 26);
            for (int i = 0; i < 26; ++i) {
                TMenuItem* item = menu->Items(i);
                // The item at index count is shown as well: it stands for the table's first 0
                // entry. With 4 frequencies, items 0 to 4 are visible and 5 to 25 hidden.
                EXPECT_EQ(item->Visible(), i <= count) << i;
                if (i < count) {
                    EXPECT_EQ(item->Caption(), "f" + std::to_string(i));
                }
            }
            // The table's own caption for this entry would be "f" and its index; the item shows
            // marker text 11389 with dots instead.
            EXPECT_EQ(menu->Items(count)->Caption(), "a11389...");
        }
    }
}

// Unlike the sample frequencies, these submenus lose their surplus items for good. Nine lengths
// leave 10 items, five pre-trigger values leave 6 and eight ranges leave 9, each time the values
// and one closing item.
TEST_F(ScopeMenus, RemovedSubmenuItemsNeverReturn) {
    // Record lengths: 9 values; pre-trigger 0, 25, 50, 75, 100 %.
    auto short_ = [](TMenuTables& t) {
        for (int i = 9; i <= 15; ++i)
            t.RecLenMenuValues[i].Value = 0;
        for (int i = 5; i <= 10; ++i)
            t.PreTrigMenuValues[i].Value = 0;
    };
    TDriverSetup eightRanges;
    eightRanges.NumberOfRanges = 8;
    StartUp(eightRanges, short_);
    TMenuItem* lengths = MenuItemAt(ScopeWindow->HorizontalMenu, {1});
    TMenuItem* pretrigger = MenuItemAt(ScopeWindow->HorizontalMenu, {2});
    TMenuItem* ranges = MenuItemAt(ScopeWindow->ChannelAdjustMenu, {0});
    // The second round goes from the long tables back to the short ones, so the counts are checked
    // after a change in each direction.
    for (int round = 0; round < 2; ++round) {
        FillTables(short_);
        SetScopeMenuTexts();
        for (TMenuItem* menu : {lengths, Bar({6, 1})}) {
            EXPECT_EQ(menu->Count(), 10);
            EXPECT_EQ(menu->Items(9)->Caption(), "a11389...");
        }
        for (TMenuItem* menu : {pretrigger, Bar({6, 2})}) {
            EXPECT_EQ(menu->Count(), 6);
            EXPECT_EQ(menu->Items(5)->Caption(), "a11389...");
        }
        for (TMenuItem* menu : {ranges, Bar({3, 0})}) {
            EXPECT_EQ(menu->Count(), 9);
            EXPECT_EQ(menu->Items(8)->Caption().substr(0, 5), "m2519");
        }
        // Longer tables: the submenus stay as they are, captioned as far as
        // they reach.
        Driver->NumberOfRanges = 10;
        FillTables();
        SetScopeMenuTexts();
        EXPECT_EQ(lengths->Count(), 10);
        EXPECT_EQ(Bar({6, 1})->Count(), 10);
        // Item 9 was the closing item under the short table. Entry 9 now holds a value, so the
        // same item takes that entry's caption and the submenu has no closing item left.
        EXPECT_EQ(lengths->Items(9)->Caption(), Services->MenuTables.RecLenMenuValues[9].Caption);
        EXPECT_EQ(ranges->Count(), 9);
        EXPECT_EQ(ranges->Items(8)->Caption(),
                  Services->MenuTables.SensitivityMenuValues[8].Caption);
        // The next round expects item 8 of the ranges to be the closing item again, which needs
        // eight ranges.
        Driver->NumberOfRanges = 8;
    }
}

struct CaptionCase {
    int Root; // bar item, or -1 .. -n for the popups below
    std::vector<int> Path;
    const char* Caption;
};

TEST_F(ScopeMenus, CaptionsFromTheMarkerTexts) {
    StartUp();
    TRecordingScope& s = *ScopeWindow;
    // The order is part of the table below: Root -1 means the first popup here and -9 the last, so
    // a new popup belongs at the end.
    const std::vector<TPopupMenu*> popups = {
        s.FileMenu, s.ChannelAdjustMenu, s.HorizontalMenu, s.TriggerMenu,           s.CursorsMenu,
        s.MathMenu, s.ReferenceMenu,     s.EnvelopeMenu,   s.Display->MemoPopupMenu};
    const std::vector<CaptionCase> cases = {
        {-1, {0}, "m1310..."},
        {-1, {2}, "-"},
        {-1, {3, 1}, "m1448"},
        {-1, {4, 0}, "m1632"},
        {-1, {10}, "m1846..."},
        {-1, {12}, "m1882"},
        {0, {0}, "m1310..."},
        {0, {7}, "Export waveform"},
        {0, {7, 0}, "DasyLab .ASC"},
        {0, {11}, "-"},
        {1, {0}, "m2000"},
        {1, {2}, "m2000"},
        {1, {4}, "m2036"},
        {1, {6}, "-"},
        {1, {7}, "m2216"},
        {1, {11, 1}, "m842"},
        {1, {12, 0}, "2m770"},
        {1, {13}, "m7291"},
        {1, {13, 0}, "1m734"},
        {1, {13, 1}, "4m770"},
        {1, {13, 15}, "65535m770"},
        {1, {16}, "m2303"},
        {2, {0}, "m2483m90"},
        {2, {1, 1}, "m2627m170"},
        {3, {0}, "m2483m110"},
        {3, {5}, "m2771m330"},
        {4, {1, 0}, "m2591m430"},
        {5, {5}, "m2771m550"},
        {5, {0, 10}, "m2519"},
        {5, {6, 12}, "a11389..."},
        {-2, {2}, "m2663..."},
        {-2, {12}, "m3614"},
        {-3, {6}, "Set speed of sound..."},
        {-3, {7}, "Set distance axis"},
        {-3, {9, 2}, "m4148"},
        {6, {3}, "m3794..."},
        {6, {9}, "m7741"},
        {-4, {3}, "Ch2 Level and Hysteresis..."},
        {7, {0, 2}, "m2000"},
        {7, {0, 4}, "m1964"},
        {7, {0, 13}, "m4472"},
        {7, {1, 8}, "m4940"},
        {7, {5}, "Ch4 Level and Hysteresis..."},
        {7, {6}, "m5048"},
        {8, {1}, "-"},
        {8, {3}, "m5192"},
        {9, {4}, "m5336"},
        {10, {2}, "m5531"},
        {10, {6}, "m5567..."},
        {11, {0}, "m7075..."},
        {11, {3, 2}, "m5906"},
        {11, {4}, "m6014"},
        {12, {0}, "m5942"},
        {12, {1}, "-"},
        {12, {2}, "m5978..."},
        {-8, {1}, "m626"},
        {-8, {1, 9}, "User definedm770..."},
        {-9, {0}, "m7817..."},
        {-9, {1, 2}, "m7941"},
        {-9, {3, 1}, "-"},
        {-9, {3, 3}, "m8127"},
        {-9, {4}, "m8189..."},
        {-9, {6}, "m8220"},
    };
    // Gives two envelope entries known texts, so that the cases can show the joining: "2" becomes
    // "2m770", and the last entry also gets dots after marker text 770.
    Services->MenuTables.EnvelopeMenuValues[0].Caption = "2";
    Services->MenuTables.EnvelopeMenuValues[9].Caption = "User defined";
    SetScopeMenuTexts();
    for (const CaptionCase& c : cases) {
        TMenuItem* item = c.Root >= 0 ? Bar({c.Root}) : popups[-c.Root - 1]->Items();
        TMenuItem* at = item;
        // Once an index lies outside its menu, the pointer becomes null and stays null for the
        // rest of the path, so a wrong path ends in the ASSERT below and not in a read past the
        // items.
        for (int index : c.Path)
            at = at && index < at->Count() ? at->Items(index) : nullptr;
        ASSERT_NE(at, nullptr) << c.Caption;
        EXPECT_EQ(at->Caption(), c.Caption) << "root " << c.Root;
    }
    // The top items, channels numbered.
    EXPECT_EQ(Bar({5})->Caption(), "m986");
    // A "#" in the marker text is replaced by the channel number, and bar item 5 is channel 4.
    // Without a "#" no number is added, which is why all channels read "m986" before.
    Markers.Menu[986] = "Ch#";
    SetScopeMenuTexts();
    EXPECT_EQ(Bar({5})->Caption(), "Ch4");
    EXPECT_EQ(Bar({10, 5})->Caption(), "m5531");
    Markers.Menu[5531] = "Ref #";
    SetScopeMenuTexts();
    EXPECT_EQ(Bar({10, 5})->Caption(), "Ref 4");
}

// The limit is 54 characters, not bytes: 60 two-byte characters are cut to 54, which still take
// 108 bytes. The dots are joined before the cut and so are lost here, while the short "Image"
// keeps them.
TEST_F(ScopeMenus, LongTextsAreCutByCharacters) {
    // 60 characters, two bytes each.
    std::string sixty;
    for (int i = 0; i < 60; ++i)
        sixty += "\xC3\xA9";
    Markers.Menu[1310] = sixty;
    Markers.Menu[1846] = "Image";
    StartUp();
    std::string cut;
    for (int i = 0; i < 54; ++i)
        cut += "\xC3\xA9";
    EXPECT_EQ(MenuItemAt(ScopeWindow->FileMenu, {0})->Caption(), cut);
    EXPECT_EQ(Bar({0, 0})->Caption(), cut);
    EXPECT_EQ(Bar({0, 10})->Caption(), "Image...");
}

TEST_F(ScopeMenus, FourChannelsGiveChannelTwoItsOwnRangeSuffix) {
    for (uint16_t channels : {2, 4}) {
        TDriverSetup setup;
        setup.Channels = channels;
        StartUp(setup);
        // Channel two's range caption joins marker 2483 with a suffix that depends on the number
        // of channels: 110 with two and 370 with four.
        EXPECT_EQ(Bar({3, 0})->Caption(), channels == 4 ? "m2483m370" : "m2483m110");
        TearDown();
        SetUp();
    }
}

TEST_F(ScopeMenus, ViewPopupsFromHintTexts) {
    // The caption is the part after the bar, with the first occurrence of marker text 20158 taken
    // out and "#" replaced by the channel. "Ch# top half (zoomed)" becomes "Ch2 top half"; the
    // hint for the right side has the words twice and keeps the second.
    Markers.App[21268] = "Top|Ch# top half (zoomed)";
    Markers.App[20158] = " (zoomed)";
    Markers.App[22711] = "Right|Trigger (zoomed) at the right (zoomed)";
    StartUp();
    EXPECT_EQ(MenuItemAt(ScopeWindow->VertViewMenu, {1})->Caption(), "Ch2 top half");
    EXPECT_EQ(MenuItemAt(ScopeWindow->VertViewMenu, {0})->Caption(), "a21157");
    EXPECT_EQ(MenuItemAt(ScopeWindow->HorViewMenu, {0})->Caption(), "a22378");
    EXPECT_EQ(MenuItemAt(ScopeWindow->HorViewMenu, {3})->Caption(),
              "Trigger at the right (zoomed)");
    EXPECT_EQ(MenuItemAt(ScopeWindow->HorViewMenu, {4})->Caption(), "a22489");

    struct HintCase {
        const char* Hint;
        const char* Deleted;
        const char* Caption;
    };
    // The cases fix the edges: without a bar the whole text is used, only the first bar splits, an
    // empty part stays empty, and the deletion respects case, so "Zoom zoom" without "zoom" leaves
    // "Zoom ".
    for (HintCase c : {HintCase{"Short|Long text", "", "Long text"},
                       {"No bar at all", "bar ", "No at all"},
                       {"a|b|c", "", "b|c"},
                       {"x|", "x", ""},
                       {"|Zoom zoom", "zoom", "Zoom "}})
        EXPECT_EQ(ViewCaptionFromHint(c.Hint, c.Deleted), c.Caption) << c.Hint;
}

TEST_F(ScopeMenus, FeatureFlagsHideAndShowOnBarAndPopup) {
    struct FlagCase {
        // Members are chosen through pointers, so that one loop can clear a feature in the setup
        // before the start-up and later switch it on in the running driver.
        bool TDriverSetup::*Flag;
        bool TKX520::*DriverFlag;
        std::vector<std::vector<int>> BarPaths; // the popup's item at path minus the bar item
        int PopupBarItem;
        bool ShowsAgain;
    };
    // ShowsAgain records a real difference: the trigger items follow their flag each time the
    // captions are applied, whereas the DC level items stay hidden once the start-up has hidden
    // them.
    const std::vector<FlagCase> cases = {
        {&TDriverSetup::bHasDCLevel,
         &TKX520::bHasDCLevel,
         {{2, 2}, {3, 2}, {4, 2}, {5, 2}},
         2,
         false},
        {&TDriverSetup::bHasAndOrTrigger,
         &TKX520::bHasAndOrTrigger,
         {{7, 0, 7}, {7, 0, 8}},
         7,
         true},
        {&TDriverSetup::bHasXorTrigger, &TKX520::bHasXorTrigger, {{7, 0, 9}}, 7, true},
        {&TDriverSetup::bHasWindowTrigger,
         &TKX520::bHasWindowTrigger,
         {{7, 1, 2}, {7, 1, 3}},
         7,
         true},
        {&TDriverSetup::bHasPxiTrigger, &TKX520::bHasPxiTrigger, {{7, 0, 13}}, 7, true},
    };
    // Starting at index 1 drops the bar item from the path, so {7, 0, 9} finds {0, 9} in the
    // trigger popup. The four DC level paths thus all lead to the same popup item.
    auto at = [](TMenuItem* root, const std::vector<int>& path, size_t from) {
        TMenuItem* item = root;
        for (size_t i = from; i < path.size(); ++i)
            item = item->Items(path[i]);
        return item;
    };
    for (const FlagCase& c : cases) {
        TDriverSetup setup;
        setup.*c.Flag = false;
        StartUp(setup);
        TPopupMenu* popup =
            c.PopupBarItem == 7 ? ScopeWindow->TriggerMenu : ScopeWindow->ChannelAdjustMenu;
        for (const auto& path : c.BarPaths) {
            EXPECT_FALSE(at(ScopeWindow->MainMenu->Items(), path, 0)->Visible());
            EXPECT_FALSE(at(popup->Items(), path, 1)->Visible());
        }
        Driver->*c.DriverFlag = true;
        ScopeWindow->ApplyLanguageMenus();
        for (const auto& path : c.BarPaths) {
            EXPECT_EQ(at(ScopeWindow->MainMenu->Items(), path, 0)->Visible(), c.ShowsAgain);
            EXPECT_EQ(at(popup->Items(), path, 1)->Visible(), c.ShowsAgain);
        }
        // The export item is captioned but never shown.
        EXPECT_EQ(Bar({0, 7})->Caption(), "Export waveform");
        EXPECT_FALSE(Bar({0, 7})->Visible());
        TearDown();
        SetUp();
    }
}

class ThrowingScope : public TRecordingScope {
public:
    using TRecordingScope::TRecordingScope;
    // Replaces the bar's caption step with one that fails, leaving the popups' captions to the
    // inherited code.
    void ApplyLanguageMenus() override { throw EListError("bar"); }
};

TEST_F(ScopeMenus, AnExceptionFromTheBarCaptionsIsDropped) {
    StartUp();
    auto* throwing = new ThrowingScope(nullptr);
    MenuContext.Scope = throwing;
    EXPECT_NO_THROW(SetScopeMenuTexts());
    // The popup's caption is in place although the bar's step threw, so the failure does not undo
    // or prevent the work on the popups.
    EXPECT_EQ(MenuItemAt(throwing->FileMenu, {1})->Caption(), "m1361...");
    // The shared context must point back to the fixture's window before the other one is freed, or
    // it would keep a pointer to a destroyed object.
    MenuContext.Scope = ScopeWindow;
    throwing->Free();
}

TEST_F(ScopeMenus, AverageAndReferencePopupsMarkTheSettings) {
    StartUp();
    Services->Setting->SetnAveragingNumber(3);
    Services->Setting->SetbScaleReferences(true);
    // Checks a wrong item first, so the loop below also proves that opening the popup clears old
    // marks. The setting is an index: 3 marks the fourth item, not an average of 3.
    ScopeWindow->AverageMenu->Items()->Items(0)->SetChecked(true);
    ScopeWindow->AverageMenuPopup(ScopeWindow->AverageMenu);
    ScopeWindow->ReferenceMenuPopup(ScopeWindow->ReferenceMenu);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(ScopeWindow->AverageMenu->Items()->Items(i)->Checked(), i == 3) << i;
    EXPECT_TRUE(MenuItemAt(ScopeWindow->ReferenceMenu, {7})->Checked());
}

} // namespace
