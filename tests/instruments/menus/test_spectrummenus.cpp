// The spectrum analyzer's menu bar: structure after the start-up for one,
// two and four channels, clicks reaching the handler and the window their
// item names, and the captions from the marker texts, the value tables and
// the oscilloscope's captions.
#include "instruments/menus/spectrummenus.h"

#include "support_menus.h"

#include "menucore/menucore.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Tests a bar that is built partly from copies of the oscilloscope's menus and partly from items
// of its own. The fixture starts both windows; the tests then walk the analyzer's bar by index
// paths and compare it with fixed tables, with the value tables, or with the oscilloscope's items
// at the matching place. Clicks may end in either window, so their expected names include it.
// Because captions are taken over from the oscilloscope, a change of texts has to be applied there
// first and to this bar afterwards.
class SpectrumMenus : public MenuFixture {};

// Direct children expected at each path, hidden ones included. A 0 is a real expectation: {6, 2}
// and {6, 9} have no submenu here, and {6, 1} has 10 items because it follows the FFT lengths, not
// the oscilloscope's record lengths.
const std::vector<CountCase> SpectrumBarCounts = {
    {{}, 11},     {{0}, 13},    {{0, 7}, 0},  {{0, 3}, 2},  {{1}, 18},   {{1, 9}, 20}, {{1, 14}, 9},
    {{1, 15}, 2}, {{1, 0}, 0},  {{2}, 13},    {{2, 0}, 11}, {{3, 5}, 2}, {{4, 6}, 13}, {{5, 10}, 6},
    {{6}, 10},    {{6, 0}, 26}, {{6, 1}, 10}, {{6, 2}, 0},  {{6, 5}, 4}, {{6, 9}, 0},  {{7}, 4},
    {{8}, 8},     {{9}, 6},     {{9, 3}, 2},  {{9, 4}, 2},  {{10}, 3},
};

TEST_F(SpectrumMenus, BarStructureAfterStartUpForOneTwoAndFourChannels) {
    for (uint16_t channels : {1, 2, 4}) {
        SCOPED_TRACE(channels);
        TDriverSetup setup;
        setup.Channels = channels;
        StartUp(setup);
        TMenuItem* root = SpectrumWindow->MainMenu->Items();
        for (const CountCase& c : SpectrumBarCounts) {
            TMenuItem* item = MenuItemAt(root, c.Path);
            ASSERT_NE(item, nullptr) << "path of size " << c.Path.size();
            EXPECT_EQ(item->Count(), c.Count) << "at " << item->Caption();
        }
        // Position and name are checked together, as the other tests reach these items by index
        // alone: channel ch is at index ch + 1, after File1 and M1.
        const char* names[11] = {"File1", "M1",       "C11",         "C21",       "Ch31", "Ch41",
                                 "T1",    "Cursors1", "References1", "Settings1", "Help1"};
        for (int i = 0; i < 11; ++i) {
            EXPECT_EQ(root->Items(i)->Name(), names[i]);
            EXPECT_EQ(root->Items(i)->Owner(), SpectrumWindow);
        }
        ForEachBelow(root, [&](TMenuItem* item) {
            if (item->Parent() != root) {
                EXPECT_EQ(item->Owner(), SpectrumWindow->MainMenu);
            }
        });
        for (int ch = 1; ch <= 4; ++ch) {
            ForEachBelow(SpectrumBar({ch + 1}),
                         [&](TMenuItem* item) { EXPECT_EQ(item->Tag(), ch); });
            // Items 11 and 12 are present but hidden in each channel, so the count of 13 still
            // includes them. Item 2 is shown because the default setup has a DC level.
            EXPECT_FALSE(SpectrumBar({ch + 1, 11})->Visible());
            EXPECT_FALSE(SpectrumBar({ch + 1, 12})->Visible());
            EXPECT_TRUE(SpectrumBar({ch + 1, 2})->Visible());
        }
        for (int top : {0, 1, 6, 7, 8, 9, 10})
            ForEachBelow(SpectrumBar({top}), [](TMenuItem* item) { EXPECT_EQ(item->Tag(), 0); });
        EXPECT_FALSE(SpectrumBar({0, 7})->Visible());
        EXPECT_FALSE(SpectrumBar({1, 16})->Visible());
        EXPECT_TRUE(SpectrumBar({1, 17})->Visible());
        EXPECT_FALSE(SpectrumBar({6, 2})->Visible());
        EXPECT_FALSE(SpectrumBar({6, 9})->Visible());
        EXPECT_TRUE(SpectrumWindow->bMenusBuilt);
        // Renews the fixture for the next channel number and leaves one standing for the
        // framework's own TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(SpectrumMenus, RecordLengthsKeepOneItemPerFftLength) {
    // Eleven FFT lengths: eleven of the copied record-length items stay.
    StartUp({}, [](TMenuTables& tables) {
        // Shifting 65536 right by i gives 65536 down to 64 for i from 0 to 10; the entries after
        // that are 0 and end the table. Item 10 shows "F10", so no extra user-defined item closes
        // this submenu.
        for (int i = 0; i <= tables.FFTLengthMenuValues.HighIndex; ++i)
            tables.FFTLengthMenuValues[i] = {i < 11 ? Extended(65536 >> i) : 0.0,
                                             "F" + std::to_string(i)};
    });
    TMenuItem* lengths = SpectrumBar({6, 1});
    ASSERT_EQ(lengths->Count(), 11);
    EXPECT_EQ(lengths->Items(10)->Caption(), "F10");
    // The launcher's own table for 65,520 samples: 32768 down to 64.
    TearDown();
    SetUp();
    StartUp();
    const auto& table = Services->MenuTables.FFTLengthMenuValues;
    // From 32768 down to 64 by halves makes ten lengths, so entry 10 is the first 0 and the
    // submenu keeps exactly ten items.
    EXPECT_EQ(table[0].Value, 32768);
    EXPECT_EQ(table[9].Value, 64);
    EXPECT_EQ(table[10].Value, 0);
    EXPECT_EQ(SpectrumBar({6, 1})->Count(), 10);
    // A second build adds nothing.
    SpectrumWindow->BuildSpectrumPopupMenus();
    EXPECT_EQ(SpectrumBar({1})->Count(), 18);
}

TEST_F(SpectrumMenus, ClicksReachTheHandlerAndWindowTheyNamed) {
    StartUp();
    // The names carry their window because neighbouring items differ: in the {9} menu, item 5 goes
    // to the oscilloscope while the children of 3 and 4 go to the analyzer.
    std::vector<TClickPathCase> cases = {
        {{0}, nullptr},
        {{0, 3, 1}, "Scope.FileTypeMenuItemClick"},
        {{1, 3}, "Scope.MeasureMenuItemClick"},
        {{1, 9, 0}, "Spectrum.AverageMenuClick"},
        {{1, 9, 19}, "Spectrum.AverageMenuClick"},
        {{1, 14, 8}, "Spectrum.THDMenuItemClick"},
        {{1, 15, 1}, "Spectrum.THDPresentMenuItemClick"},
        {{3, 0, 2}, "Scope.SensitivityMenuClick"},
        {{4, 1, 0}, "Scope.CouplingMenuClick"},
        {{5, 6, 3}, "Scope.UnitsMenuClick"},
        {{6, 0, 3}, "Scope.SamplFreqMenuItemClick"},
        {{6, 1, 2}, "Scope.RecLenMenuItemClick"},
        {{6, 5, 0}, "Spectrum.HorAxisTypeMenuClick"},
        {{6, 5, 3}, "Spectrum.HorAxisTypeMenuClick"},
        {{7, 2}, "Scope.CursorMenuItemClick"},
        {{8, 1}, "Scope.ReferenceMenuItemClick"},
        {{9, 5}, "Scope.SettingsMenuItemClick"},
        {{9, 3, 1}, "Spectrum.LogRangeMenuClick"},
        {{9, 4, 0}, "Spectrum.InterpolationMenuClick"},
        {{10, 2}, "Scope.HelpMenuItemClick"},
    };
    // The same split is needed in all four channel copies: the axis-type items under 5 reach the
    // analyzer, item 3 the oscilloscope.
    for (int ch = 1; ch <= 4; ++ch) {
        cases.push_back({{ch + 1, 5, 0}, "Spectrum.AxisTypeMenuClick"});
        cases.push_back({{ch + 1, 5, 1}, "Spectrum.AxisTypeMenuClick"});
        cases.push_back({{ch + 1, 3}, "Scope.ChannelAdjustMenuItemClick"});
    }
    ExpectClicksReach(SpectrumWindow->MainMenu->Items(), cases);
}

TEST_F(SpectrumMenus, CaptionsFromTheMarkerTexts) {
    StartUp();
    const TMenuTables& tables = Services->MenuTables;
    // Finds the entry that ends the frequency table, which relies on the table holding a 0. Its
    // index is also that of the user-defined item, so the cases below need no fixed number.
    int firstZero = 0;
    while (tables.SampleFreqMenuValues[firstZero].Value != 0)
        ++firstZero;
    struct CaptionCase {
        std::vector<int> Path;
        std::string Caption;
    };
    // Some captions are reshaped, not just joined. The harmonic numbers are padded to three
    // places, as in "  2" and " 10", and {1, 15, 0} drops the first character of its marker text,
    // so "a6610" shows as "6610".
    const std::vector<CaptionCase> cases = {
        {{0}, "m914"},
        {{1}, "m950"},
        {{3}, "m986"},
        {{6}, "m1058"},
        {{7}, "m1130"},
        {{8}, "m1202"},
        {{9}, "m1238"},
        {{10}, "m1274"},
        {{1, 0}, "m2000"},
        {{1, 4}, "m2036"},
        {{1, 5}, "-"},
        {{1, 16}, "-"},
        {{1, 6}, "m2144"},
        {{1, 7}, "m2180"},
        {{1, 9}, "m7291"},
        {{1, 9, 0}, "1m734"},
        {{1, 9, 1}, std::to_string(AveragingNumbers[1]) + "m770"},
        {{1, 11}, "m878"},
        {{1, 13}, "a18382..."},
        {{1, 14}, "m7613"},
        {{1, 14, 0}, "  2"},
        {{1, 14, 4}, " 10"},
        {{1, 14, 7}, "100"},
        {{1, 14, 8}, "a11389..."},
        {{1, 15}, "m7659"},
        {{1, 15, 0}, "6610"},
        {{1, 15, 1}, "a5237"},
        {{1, 17}, "m2447"},
        {{2, 1, 0}, "m2591m150"},
        {{4, 1, 1}, "m2627m450"},
        {{3, 5}, "m3506m350"},
        {{5, 5}, "m3506m570"},
        {{3, 5, 0}, "m3542"},
        {{3, 5, 1}, "m3578"},
        {{2, 6}, "m2879"},
        {{6, 0}, "m3686m70"},
        {{6, 0, 0}, "25.00 Ma6548"},
        {{6, 0, firstZero}, "a11389..."},
        {{6, 1}, "m3722"},
        {{6, 3}, "m3794..."},
        {{6, 4}, "m3845..."},
        {{6, 5}, "m3896"},
        {{6, 5, 0}, "m3932"},
        {{6, 5, 3}, "m4040"},
        {{9, 0}, "m7075..."},
        {{9, 1}, "m7700"},
        {{9, 2}, "m7255..."},
        {{9, 3}, "m7327"},
        {{9, 3, 1}, "m7449"},
        {{9, 4}, "m5798"},
        {{9, 4, 0}, "m5834"},
        {{9, 5}, "m6014"},
        {{10, 0}, "m5942"},
        {{10, 1}, "-"},
        {{10, 2}, "m5978..."},
    };
    for (const CaptionCase& c : cases) {
        TMenuItem* item = MenuItemAt(SpectrumWindow->MainMenu->Items(), c.Path);
        ASSERT_NE(item, nullptr) << c.Caption;
        EXPECT_EQ(item->Caption(), c.Caption);
    }
    // The frequency-range items keep the visibility of their copies.
    TMenuItem* frequencies = SpectrumBar({6, 0});
    for (int i = 0; i < frequencies->Count(); ++i)
        EXPECT_EQ(frequencies->Items(i)->Visible(), i <= firstZero) << i;
    for (int i = 0; i < SpectrumBar({6, 1})->Count(); ++i)
        EXPECT_EQ(SpectrumBar({6, 1, i})->Caption(), tables.FFTLengthMenuValues[i].Caption);

    // Copied from the oscilloscope: File, the channel items but 5, the range
    // and mouse-sensitivity sub-items, Cursors and Reference.
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(SpectrumBar({0, i})->Caption(),
                  MenuItemAt(ScopeWindow->FileMenu, {i})->Caption());
    for (int ch = 1; ch <= 4; ++ch)
        for (int i : {0, 2, 3, 4, 7, 8, 9, 10})
            EXPECT_EQ(SpectrumBar({ch + 1, i})->Caption(), Bar({ch + 1, i})->Caption())
                << ch << "/" << i;
    EXPECT_EQ(SpectrumBar({3, 0})->Caption(), "m2483m110");
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(SpectrumBar({4, 0, i})->Caption(),
                  MenuItemAt(ScopeWindow->ChannelAdjustMenu, {0, i})->Caption());
    EXPECT_EQ(SpectrumBar({2, 10, 5})->Caption(),
              MenuItemAt(ScopeWindow->ChannelAdjustMenu, {10, 5})->Caption());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(SpectrumBar({7, i})->Caption(),
                  MenuItemAt(ScopeWindow->CursorsMenu, {i})->Caption());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(SpectrumBar({8, i})->Caption(),
                  MenuItemAt(ScopeWindow->ReferenceMenu, {i})->Caption());
    // Units from the table up to its first empty entry, then user defined.
    TMenuItem* units = SpectrumBar({2, 6});
    int u = 0;
    // The second condition keeps the last item out of the loop, so that an item is left for the
    // user-defined caption even if the table has no empty entry in reach.
    while (!tables.UnitsMenuTexts[u].Caption.empty() && u < units->Count() - 1) {
        EXPECT_EQ(units->Items(u)->Caption(), tables.UnitsMenuTexts[u].Caption) << u;
        ++u;
    }
    // An empty first entry would skip the loop and compare no unit at all; this makes sure at
    // least one was checked.
    EXPECT_GT(u, 0);
    EXPECT_EQ(units->Items(u)->Caption(), "a11389...");
}

TEST_F(SpectrumMenus, CaptionsFollowTheOscilloscopeAndCutTheirJoins) {
    StartUp();
    // A language change: the oscilloscope's captions first, then these.
    Markers.Menu[2483] = "Range";
    // The join is cut at 54 characters: 50 letters leave room for four more, so " channel two" is
    // reduced to " cha".
    Markers.Menu[3506] = std::string(50, 'x');
    Markers.Menu[350] = " channel two";
    Markers.App[6610] = "#" + std::string(40, 'd');
    // The order matters: the refresh copies captions from the oscilloscope, so running it first
    // would carry over the old range text instead of "Rangem90".
    ScopeWindow->FillMenus();
    ScopeWindow->ApplyLanguageMenus();
    SpectrumWindow->RefreshSpectrumPopupMenus();
    EXPECT_EQ(SpectrumBar({2, 0})->Caption(), "Rangem90");
    const std::string cut = std::string(50, 'x').append(" cha");
    EXPECT_EQ(SpectrumBar({3, 5})->Caption(), cut);
    // The marker text has 41 characters; its first is dropped and the remaining 40 are cut to 34.
    EXPECT_EQ(SpectrumBar({1, 15, 0})->Caption(), std::string(34, 'd'));
}

TEST_F(SpectrumMenus, WithoutDcLevelTheChannelsHideItemTwo) {
    TDriverSetup setup;
    setup.bHasDCLevel = false;
    StartUp(setup);
    for (int ch = 1; ch <= 4; ++ch) {
        EXPECT_FALSE(SpectrumBar({ch + 1, 2})->Visible()) << ch;
        // Item 3 serves as the counter-check that only the DC level item disappears and not the
        // channel's other commands.
        EXPECT_TRUE(SpectrumBar({ch + 1, 3})->Visible()) << ch;
    }
}

} // namespace
