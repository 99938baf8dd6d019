// The voltmeter's menus: the channel menus built at the window's creation
// for one, two and four channels, the fixed items, the input ranges of
// channel 2 by its measuring mode, the captions from the marker texts, and
// clicks reaching the handler and the window their item names.
#include "instruments/menus/voltmenus.h"

#include "support_menus.h"

#include "menucore/menucore.h"
#include "platform/forms.h"
#include "platform/support_later.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Checks the voltmeter's menu bar by building the window under different drivers and then reading
// the item tree by index path. Bar positions 2 to 5 are the menus of channels 1 to 4, so channel 2
// is menu 3 throughout. Building decides how many items a menu has, and SetVoltMeterMenuCaptions
// later fills in their texts; the two may run in either order, and several tests depend on that
// split. Clicks are judged by the handler names and senders that the recording windows write to
// MenuLog and MenuLogSenders.
class VoltMenus : public MenuFixture {
protected:
    // The captions of the input-range submenu of channel menu m.
    std::vector<std::string> RangeCaptions(int m) const {
        std::vector<std::string> captions;
        TMenuItem* ranges = VoltBar({m, 0});
        for (int i = 0; i < ranges->Count(); ++i)
            captions.push_back(ranges->Items(i)->Caption());
        return captions;
    }
    // Lets one test try several drivers. The fixture has already been set up once when the test
    // body starts, so it is taken down first; the new setup is left for the normal teardown at the
    // end.
    void Restart(uint16_t channels) {
        TearDown();
        SetUp();
        TDriverSetup setup;
        setup.Channels = channels;
        StartUp(setup);
    }
};

// Whether display value v of column c of channel menu m is shown.
bool ValueShown(TMenuItem* bar, int m, int column, int value) {
    // Submenu 1 of a display column holds the display values. Visible is the item's own flag, so
    // it can be true inside a hidden channel menu.
    return MenuItemAt(bar, {m, column, 1, value})->Visible();
}

TEST_F(VoltMenus, ChannelMenusForOneTwoAndFourChannels) {
    struct ChannelCase {
        uint16_t Channels;
        std::vector<bool> MenusShown;               // menus 2 to 5
        std::vector<std::vector<int>> HiddenValues; // per menu 2 to 5
    };
    // With one channel, values 1 to 3 of its menu are hidden; with two channels, 2 and 3 are
    // hidden in both menus; with four, none are. The menus of absent channels are hidden as a
    // whole and keep all their values, hence their empty lists.
    const std::vector<ChannelCase> cases = {
        {1, {true, false, false, false}, {{1, 2, 3}, {}, {}, {}}},
        {2, {true, true, false, false}, {{2, 3}, {2, 3}, {}, {}}},
        {4, {true, true, true, true}, {{}, {}, {}, {}}},
    };
    for (const ChannelCase& c : cases) {
        SCOPED_TRACE(c.Channels);
        Restart(c.Channels);
        TMenuItem* bar = VoltWindow->MainMenu->Items();
        ASSERT_EQ(bar->Count(), 9);
        // The cases are indexed from 0, so menu m is found at m - 2.
        for (int m = 2; m <= 5; ++m) {
            SCOPED_TRACE(m);
            TMenuItem* menu = bar->Items(m);
            EXPECT_EQ(menu->Visible(), c.MenusShown[m - 2]);
            ASSERT_EQ(menu->Count(), 10);
            EXPECT_EQ(menu->Items(0)->Count(), 11); // ten ranges and one more
            EXPECT_EQ(menu->Items(1)->Count(), 2);
            EXPECT_EQ(menu->Items(2)->Count(), 0);
            EXPECT_TRUE(menu->Items(2)->Visible());
            // The connector selector: hidden, its items tagged 2^i.
            TMenuItem* connector = menu->Items(3);
            EXPECT_FALSE(connector->Visible());
            // The tags are single bits, 1, 2, 4 and 8, and not positions.
            ASSERT_EQ(connector->Count(), 4);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(connector->Items(i)->Tag(), 1 << i);
            for (int k : {4, 5, 6})
                EXPECT_EQ(menu->Items(k)->Count(), 0) << k;
            for (int column = 7; column <= 9; ++column) {
                TMenuItem* items = menu->Items(column);
                ASSERT_EQ(items->Count(), 13);
                // The first four items of a column are submenus of these sizes; the 18 is the
                // number of display values the loop below runs through.
                const int counts[4] = {11, 18, 13, 7};
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(items->Items(i)->Count(), counts[i]) << column << "/" << i;
                for (int value = 0; value < 18; ++value) {
                    bool hidden = false;
                    for (int h : c.HiddenValues[m - 2])
                        hidden = hidden || h == value;
                    EXPECT_EQ(ValueShown(bar, m, column, value), !hidden)
                        << column << " value " << value;
                }
            }
            // Everything built at run time belongs to the bar.
            for (int k = 0; k < 10; ++k)
                EXPECT_EQ(menu->Items(k)->Owner(), VoltWindow->MainMenu);
        }
    }
}

TEST_F(VoltMenus, FixedItemsKeepTheirNamesAndPositions) {
    StartUp();
    struct NameCase {
        std::vector<int> Path;
        const char* Name;
        const char* Handler; // nullptr: none
    };
    // Names do not follow positions: position 4 carries MainMenuItem07 and position 6 carries
    // MainMenuItem04, because the menus of channels 3 and 4 sit in between. Two items of menu 1
    // have a handler but no name, so items are looked up by path here.
    const std::vector<NameCase> cases = {
        {{0}, "MainMenuItem00", nullptr},
        {{1}, "MainMenuItem01", nullptr},
        {{2}, "MainMenuItem02", nullptr},
        {{3}, "MainMenuItem03", nullptr},
        {{4}, "MainMenuItem07", nullptr},
        {{5}, "MainMenuItem08", nullptr},
        {{6}, "MainMenuItem04", nullptr},
        {{7}, "MainMenuItem05", nullptr},
        {{8}, "MainMenuItem06", nullptr},
        {{0, 0}, "FileMenuItem00", "FileMenuItemClick"},
        {{0, 1}, "FileMenuItem01", "FileMenuItemClick"},
        {{0, 5}, "FileMenuItem05", "FileMenuItemClick"},
        {{1, 0}, "MeasureMenuItem00", "MeasureMenuItemClick"},
        {{1, 1}, "MeasureMenuItem01", "MeasureMenuItemClick"},
        {{1, 2}, "", "MeasureMenuItemClick"},
        {{1, 3}, "", "MeasureMenuItemClick"},
        {{1, 4}, "MeasureMenuItem02", "MeasureMenuItemClick"},
        {{1, 7}, "MeasureMenuItem05", "MeasureMenuItemClick"},
        {{6, 0}, "AcqMenuItem00", "AcqMenuItemClick"},
        {{6, 2}, "AcqMenuItem02", nullptr},
        {{6, 2, 0}, "AcqWriteMenuItem00", "SaveAquisitionClick"},
        {{6, 2, 1}, "AcqWriteMenuItem01", "PrintAquisitionClick"},
        {{7, 0}, "SettingsMenuItem00", "SettingsMenuItemClick"},
        {{7, 2}, "SettingsMenuItem02", "SettingsMenuItemClick"},
        {{7, 3}, "SettingsMenuItem03", nullptr},
        {{7, 5}, "SettingsMenuItem05", "SettingsMenuItemClick"},
        {{7, 6}, "SettingsMenuItem06", "SettingsMenuItemClick"},
        {{8, 0}, "HelpMenuItem00", "HelpMenuItemClick"},
        {{8, 2}, "HelpMenuItem02", "HelpMenuItemClick"},
    };
    // Designed states (before the clicks below change them): hysteresis and
    // fast measuring disabled, mean values on.
    EXPECT_FALSE(VoltBar({6, 1})->Enabled());
    EXPECT_FALSE(VoltBar({7, 4})->Enabled());
    EXPECT_TRUE(VoltBar({7, 5})->Checked());
    TMenuItem* bar = VoltWindow->MainMenu->Items();
    for (const NameCase& c : cases) {
        TMenuItem* item = MenuItemAt(bar, c.Path);
        ASSERT_NE(item, nullptr) << c.Name;
        EXPECT_EQ(item->Name(), c.Name);
        // Fixed items belong to the window, unlike the channel items built at run time, which
        // belong to the menu bar.
        EXPECT_EQ(item->Owner(), VoltWindow) << c.Name;
        // Both logs are emptied for each item, so that entry 0 comes from this click.
        MenuLog.clear();
        MenuLogSenders.clear();
        // A command that opens one of the window's dialogs gets it cancelled
        // (a click that opens none leaves the call to do nothing later).
        auto clicking = std::make_shared<bool>(true);
        // Queued before the click, because a modal dialog would keep Click from returning. The
        // flag is shared with the callback, which may run after this round has ended; by then it
        // is false and the callback does nothing.
        test::Later([w = VoltWindow, clicking] {
            if (!*clicking) return;
            // The dialogs are found among the window's own components, and a modal result of
            // mrCancel ends the one that is showing.
            for (int i = 0; i < w->ComponentCount(); ++i)
                if (auto* f = dynamic_cast<TForm*>(w->Components(i)); f && f->Visible())
                    f->SetModalResult(mrCancel);
        });
        item->Click();
        *clicking = false;
        if (!c.Handler) {
            EXPECT_TRUE(MenuLog.empty()) << c.Name;
            continue;
        }
        // The handler comes first; what it goes on to do is its own affair.
        ASSERT_FALSE(MenuLog.empty()) << c.Name;
        // Entry 0 alone is compared, since the handler may set off further logged calls.
        EXPECT_EQ(MenuLog[0], std::string("Volt.") + c.Handler);
        EXPECT_EQ(MenuLogSenders[0], item);
    }
    EXPECT_EQ(bar->Items(0)->Count(), 6);
    EXPECT_EQ(bar->Items(1)->Count(), 8);
    EXPECT_EQ(bar->Items(6)->Count(), 3);
    EXPECT_EQ(bar->Items(7)->Count(), 7);
    EXPECT_EQ(bar->Items(8)->Count(), 3);
    // The frequency range ends with following the oscilloscope and automatic,
    // and is the window's frequency-range menu.
    TMenuItem* range = VoltWindow->FrequencyRangeMenu();
    EXPECT_EQ(range, VoltBar({7, 3}));
    // The two closing items are addressed from the end, because the number of frequencies before
    // them is not fixed.
    ASSERT_GE(range->Count(), 2);
    EXPECT_EQ(range->Items(range->Count() - 2)->Name(), "frScope");
    EXPECT_EQ(range->Items(range->Count() - 1)->Name(), "frAuto");
    MenuLog.clear();
    range->Items(range->Count() - 1)->Click();
    EXPECT_EQ(MenuLog, std::vector<std::string>{"Volt.SampleFrequencyClick"});
}

TEST_F(VoltMenus, ClicksReachTheHandlerAndWindowTheyNamed) {
    TDriverSetup setup;
    setup.Channels = 4;
    StartUp(setup);
    std::vector<TClickPathCase> cases;
    for (int m = 2; m <= 5; ++m) {
        // The entries with nullptr are submenu heads and separators. Item 2 is the one command
        // here that lands in the oscilloscope's handler. The large indexes pick the last item of
        // their lists, such as 10 for the ranges and 17 for the display values.
        std::vector<TClickPathCase> menu = {
            {{m, 0}, nullptr},
            {{m, 0, 0}, "Volt.InputRangePopupClicked"},
            {{m, 0, 10}, "Volt.InputRangePopupClicked"},
            {{m, 1}, nullptr},
            {{m, 1, 1}, "Volt.CouplingSpeedButtonClick"},
            {{m, 2}, "Scope.ChannelAdjustMenuItemClick"},
            {{m, 3, 3}, "Volt.ChModeClick"},
            {{m, 4}, nullptr},
            {{m, 5}, "Volt.ResetMinMaxBtnClick"},
            {{m, 6}, nullptr},
            {{m, 7, 12}, "Volt.DisplaySettingsClick"},
            {{m, 8, 0, 10}, "Volt.MeasurementChangeClick"},
            {{m, 9, 1, 17}, "Volt.DisplayValueChangeClicked"},
            {{m, 7, 2, 12}, "Volt.UnitsOfMeasureChangeClick"},
            {{m, 8, 3, 6}, "Volt.NumbersPrecisionChangedClick"},
        };
        cases.insert(cases.end(), menu.begin(), menu.end());
    }
    ExpectClicksReach(VoltWindow->MainMenu->Items(), cases);
}

TEST_F(VoltMenus, ChannelTwoRangesFollowTheMeasuringModeInEitherOrder) {
    StartUp();
    TSettings& settings = *Services->Setting;
    // The ohm sign is written as its two UTF-8 bytes, so the captions are compared byte for byte.
    // Nine resistance ranges against ten voltage ranges and three current ranges give each mode
    // its own item count.
    const std::vector<std::string> ohms = {"200\xCE\xA9",  "1k\xCE\xA9",  "2k\xCE\xA9",
                                           "10k\xCE\xA9",  "20k\xCE\xA9", "100k\xCE\xA9",
                                           "200k\xCE\xA9", "1M\xCE\xA9",  "2M\xCE\xA9"};
    const std::vector<std::string> amperes = {"20mA", "200mA", "400mA"};
    std::vector<std::string> volts;
    for (int i = 0; i < 10; ++i)
        volts.push_back(Services->MenuTables.SensitivityMenuValues[i].Caption);
    // Takes the list by value, so the expected ranges can be used again with the closing item
    // added.
    auto with = [](std::vector<std::string> v, const std::string& last) {
        v.push_back(last);
        return v;
    };

    // Rebuilt first, then captioned: exactly the items present, to the end.
    settings.SetAVOMeasureMode(OhmMeasure);
    // Menu 3 is channel 2. Nine resistance ranges plus the closing item make 10.
    BuildVoltMeterRangeMenu(3);
    EXPECT_EQ(VoltBar({3, 0})->Count(), 10);
    // A visible menu 4 and a blank caption on menu 8 are planted here, so that the caption call
    // has to put both right.
    VoltBar({4})->SetVisible(true);
    VoltBar({8})->SetCaption("");
    SetVoltMeterMenuCaptions();
    EXPECT_EQ(RangeCaptions(3), with(ohms, "m2519"));
    EXPECT_EQ(RangeCaptions(2), with(volts, "m2519"));
    // The caption joins two marker texts, 2483 and a channel's own, here 390 for channel 3.
    EXPECT_EQ(VoltBar({4, 0})->Caption(), "m2483m390");
    EXPECT_EQ(VoltBar({5, 1, 1})->Caption(), "m2627m530");
    EXPECT_EQ(VoltBar({6})->Caption(), "m9559");
    EXPECT_EQ(VoltBar({8})->Caption(), "m1274");
    EXPECT_FALSE(VoltBar({4})->Visible()); // the visibility rules ran

    settings.SetAVOMeasureMode(AmpMeasure);
    BuildVoltMeterRangeMenu(3);
    SetVoltMeterMenuCaptions();
    EXPECT_EQ(RangeCaptions(3), with(amperes, "m2519"));

    // Captioned before the rebuild: the ranges the mode has, the rest from
    // the voltage table, the last item as always.
    settings.SetAVOMeasureMode(VoltMeasure);
    SetVoltMeterMenuCaptions();
    // The menu still has the four items of the current mode, so the first three take voltage
    // captions and the last keeps its own text.
    EXPECT_EQ(RangeCaptions(3), with({volts[0], volts[1], volts[2]}, "m2519"));
    BuildVoltMeterRangeMenu(3);
    // The rebuild brings back all ten voltage ranges and the closing item.
    EXPECT_EQ(VoltBar({3, 0})->Count(), 11);
    SetVoltMeterMenuCaptions();
    EXPECT_EQ(RangeCaptions(3), with(volts, "m2519"));

    settings.SetAVOMeasureMode(OhmMeasure);
    SetVoltMeterMenuCaptions(); // eleven items still
    // Eleven items remain from the voltage mode: positions 0 to 8 take the nine resistance texts,
    // position 9 has no resistance range and takes the tenth voltage text, and position 10 is the
    // closing item.
    std::vector<std::string> mixed = ohms;
    mixed.push_back(volts[9]);
    EXPECT_EQ(RangeCaptions(3), with(mixed, "m2519"));
    BuildVoltMeterRangeMenu(3);
    SetVoltMeterMenuCaptions();
    EXPECT_EQ(RangeCaptions(3), with(ohms, "m2519"));

    // The other channels never follow the mode; menus outside 2..5 are none.
    for (int m : {2, 4, 5}) {
        BuildVoltMeterRangeMenu(static_cast<uint16_t>(m));
        EXPECT_EQ(VoltBar({m, 0})->Count(), 11) << m;
    }
    // The menus on either side of the channel menus are left alone, so menu 1 keeps its eight
    // items.
    BuildVoltMeterRangeMenu(1);
    BuildVoltMeterRangeMenu(6);
    EXPECT_EQ(VoltBar({1})->Count(), 8);
}

TEST_F(VoltMenus, RangeCountFollowsTheDriver) {
    TDriverSetup setup;
    setup.NumberOfRanges = 8;
    StartUp(setup);
    for (int m = 2; m <= 5; ++m)
        EXPECT_EQ(VoltBar({m, 0})->Count(), 9) << m;
    // The closing item moves with the range count: after eight ranges it stands at index 8 and
    // still gets its text.
    EXPECT_EQ(VoltBar({2, 0, 8})->Caption(), "m2519");
}

TEST_F(VoltMenus, BuiltAtCreationFromTheRegisteredLauncher) {
    TDriverSetup setup;
    setup.Channels = 1;
    setup.NumberOfRanges = 6;
    Start(setup);
    // The mode is set before the window is made, so the constructor itself has to read it.
    Services->Setting->SetAVOMeasureMode(AmpMeasure);
    // Made before the launcher fills the menus' context: the registered
    // launcher's driver and settings decide.
    VoltWindow->Free();
    // With the context emptied, the new window cannot get its driver or settings from there; it
    // only enters itself.
    MenuContext = TMenuContext{};
    VoltWindow = new TRecordingVoltMeter(nullptr);
    EXPECT_EQ(MenuContext.VoltMeter, VoltWindow);
    // Six driver ranges plus the closing item make 7. Channel 2 follows the current mode instead
    // and has 3 plus 1, whatever the driver's count.
    EXPECT_EQ(VoltBar({2, 0})->Count(), 7);
    EXPECT_EQ(VoltBar({3, 0})->Count(), 4);
    // With one channel, value 1 is hidden in channel 1's menu but stays visible in the menu of the
    // absent channel 2.
    EXPECT_FALSE(VoltBar({2, 7, 1, 1})->Visible());
    EXPECT_TRUE(VoltBar({3, 7, 1, 1})->Visible());
    VoltWindow->Free();
    VoltWindow = nullptr;
    // A destroyed window takes itself out of the context, so the menus are not left with a
    // dangling pointer.
    EXPECT_EQ(MenuContext.VoltMeter, nullptr);

    // No launcher at all: the supported instruments' ten ranges, nothing
    // hidden, and no captions yet.
    UnregisterLauncherServices(Services.get());
    VoltWindow = new TRecordingVoltMeter(nullptr);
    for (int m = 2; m <= 5; ++m)
        EXPECT_EQ(VoltBar({m, 0})->Count(), 11) << m;
    EXPECT_TRUE(VoltBar({2, 7, 1, 3})->Visible());
    // Before any captions are set, an item's text is its own index, here 5 and 6.
    EXPECT_EQ(VoltBar({2, 5})->Caption(), "5");
    EXPECT_EQ(VoltBar({2, 9, 3, 6})->Caption(), "6");
    // Registered again so that the fixture's teardown meets the same state as after an ordinary
    // test.
    RegisterLauncherServices(Services.get());
}

TEST_F(VoltMenus, CaptionsFromTheMarkerTexts) {
    TDriverSetup setup;
    setup.Channels = 4;
    StartUp(setup);
    struct CaptionCase {
        std::vector<int> Path;
        std::string Caption;
    };
    const auto& units = Services->MenuTables.UnitsMenuTexts;
    // In the expected texts, "m" and a number stand for that entry of the menu marker texts, so
    // m986 is Markers.Menu[986]. The numbers do not have to follow positions: in column 8, item 3
    // has a32701 and item 4 has a31813, which is why the pairs are spelled out. The connector
    // texts are fixed in the code and do not come from the markers.
    const std::vector<CaptionCase> cases = {
        {{0}, "m914"},
        {{0, 0}, "m1310..."},
        {{0, 1}, "m1361..."},
        {{0, 2}, "-"},
        {{0, 3}, "m1846..."},
        {{0, 4}, "-"},
        {{0, 5}, "m1882"},
        {{1}, "m950"},
        {{1, 3}, "m2000"},
        {{1, 4}, "m2036"},
        {{1, 5}, "-"},
        {{1, 6}, "m2144"},
        {{1, 7}, "m2180"},
        {{2}, "m986"},
        {{2, 0}, "m2483m90"},
        {{3, 0}, "m2483m370"},
        {{5, 0}, "m2483m410"},
        {{2, 1}, "m2555"},
        {{2, 1, 0}, "m2591m150"},
        {{3, 1, 1}, "m2627m310"},
        {{5, 1, 1}, "m2627m530"},
        {{4, 2}, "m2663..."},
        {{2, 3}, "Gebruik ingang"},
        {{2, 3, 0}, "&BNC"},
        {{3, 3, 1}, "banaan &Volt"},
        {{4, 3, 2}, "banaan &Ampere"},
        {{5, 3, 3}, "banaan &Ohm"},
        {{2, 4}, "-"},
        {{2, 5}, "a34588"},
        {{2, 6}, "-"},
        {{2, 7}, "a30037 1"},
        {{5, 9}, "a30037 3"},
        {{3, 8, 0}, "a31591"},
        {{3, 8, 3}, "a32701"},
        {{3, 8, 4}, "a31813..."},
        {{3, 8, 8}, "a32146..."},
        {{3, 8, 9}, "a32257"},
        {{3, 8, 10}, "-"},
        {{3, 8, 12}, "a32923"},
        {{2, 7, 0, 3}, "m8416"},
        {{2, 7, 0, 10}, "m8563"},
        {{4, 9, 1, 17}, "m8941"},
        {{5, 7, 2, 0}, units[0].Caption},
        {{5, 7, 2, 12}, units[12].Caption},
        {{2, 8, 3, 6}, "m9492"},
        {{6}, "m9559"},
        {{6, 0}, "m9661..."},
        {{6, 1}, "m9610..."},
        {{6, 2}, "m9712"},
        {{6, 2, 0}, "m9763..."},
        {{6, 2, 1}, "m9814..."},
        {{7}, "m1238"},
        {{7, 0}, "m9967..."},
        {{7, 2}, "m9916..."},
        {{7, 3}, "m3686"},
        {{7, 4}, "m10018"},
        {{7, 6}, "m6014"},
        {{8}, "m1274"},
        {{8, 0}, "m5942"},
        {{8, 1}, "-"},
        {{8, 2}, "m5978..."},
    };
    for (const CaptionCase& c : cases) {
        TMenuItem* item = MenuItemAt(VoltWindow->MainMenu->Items(), c.Path);
        ASSERT_NE(item, nullptr) << c.Caption;
        EXPECT_EQ(item->Caption(), c.Caption);
    }
    EXPECT_FALSE(units[0].Caption.empty());

    // "#" carries the channel; joined texts are cut at 54 characters.
    Markers.Menu[986] = "Ch#";
    Markers.Menu[2483] = std::string(50, 'r');
    Markers.Menu[370] = " (channel two)";
    // The hold mode swaps the text of item 6 in menu 1: m2144 in the table above, m2108 after
    // this.
    Services->Setting->SetamAcquisitionMode(amHold);
    SetVoltMeterMenuCaptions();
    EXPECT_EQ(VoltBar({4})->Caption(), "Ch3");
    // The fifty letters leave room for four more characters of the second text, " (ch", which
    // makes 54.
    const std::string cut = std::string(50, 'r').append(" (ch");
    EXPECT_EQ(VoltBar({3, 0})->Caption(), cut);
    EXPECT_EQ(VoltBar({1, 6})->Caption(), "m2108");
}

TEST_F(VoltMenus, FrequencyRangeCaptionsByPosition) {
    StartUp();
    TMenuItem* range = VoltWindow->FrequencyRangeMenu();
    // New items go in at the front, so the two closing items stay last and end up at 12 and 13.
    while (range->Count() < 14)
        range->Insert(0, new TMenuItem(VoltWindow));
    SetVoltMeterMenuCaptions();
    // Twelve frequencies are spaced 31 apart: item 11 gets 8962 + 341 = 9303, and the two closing
    // texts carry on with 9334 and 9365.
    for (int i = 0; i <= 11; ++i)
        EXPECT_EQ(range->Items(i)->Caption(), "m" + std::to_string(8962 + 31 * i)) << i;
    EXPECT_EQ(range->Items(11)->Caption(), "m9303");
    EXPECT_EQ(range->Items(12)->Caption(), "m9334");
    EXPECT_EQ(range->Items(13)->Caption(), "m9365");

    // Two items: only following the oscilloscope and automatic.
    while (range->Count() > 2)
        range->Items(0)->Free();
    // A planted text, so that an item the caption call skipped would be noticed.
    range->Items(0)->SetCaption("kept?");
    SetVoltMeterMenuCaptions();
    // With two items left, item 0 gets m9334 and not the first frequency's m8962, so the closing
    // pair is recognised by its distance from the end.
    EXPECT_EQ(range->Items(0)->Caption(), "m9334");
    EXPECT_EQ(range->Items(1)->Caption(), "m9365");
}

TEST_F(VoltMenus, WithoutDcLevelItemTwoIsHiddenEverywhere) {
    TDriverSetup setup;
    setup.Channels = 4;
    // The driver reports no DC level, which must hide the adjustment item in all four channel
    // menus.
    setup.bHasDCLevel = false;
    StartUp(setup);
    for (int m = 2; m <= 5; ++m) {
        EXPECT_FALSE(VoltBar({m, 2})->Visible()) << m;
        // Item 5 is checked as well, to show that the rule hides that one item and not the rest of
        // the menu.
        EXPECT_TRUE(VoltBar({m, 5})->Visible()) << m;
    }
}

} // namespace
