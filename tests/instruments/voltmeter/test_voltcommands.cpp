// The voltmeter's menu commands: measure-mode transitions, the input-range
// submenus and the shared range popup, the check marks of the menu bar, the
// frequency range with fast measuring and mean values, and the modal bracket
// around the window's dialogs.
#include "components/numedit.h"
#include "core/fake_services.h"
#include "core/langdef.h"
#include "driver/adkx520.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/voltmeter/hystdial.h"
#include "instruments/voltmeter/subvolt.h"
#include "instruments/voltmeter/voltmeter.h"
#include "menucore/menucore.h"
#include "platform/messages.h"
#include "platform/support_core.h"
#include "platform/support_later.h"
#include "voltwindow_fixture.h"

#include <cmath>
#include <stdexcept>

namespace kardeno::test {
namespace {

// ------------------------------------------------------------ plain rules

TEST(VoltMeasureMenuRules, ModeTransitions) {
    // One row of the table: the mode before, the index of the Measure item clicked, the number of
    // channels and the mode expected after.
    struct Case {
        TMeasureMode From;
        int Item;
        int Channels;
        TMeasureMode To;
    };
    // Items 0 to 3 stand for channels 1 to 4. Item 2 on mCh13 takes channel 3 away and leaves
    // mCh1; item 3 on mCh4 would leave no channel and changes nothing. Item 4 selects channels 1
    // and 2 together on either kind of instrument.
    const Case cases[] = {
        // Four channels: an item toggles its channel, never the last one.
        {mCh1, 0, 4, mCh1},
        {mCh1, 1, 4, mCh12},
        {mCh12, 0, 4, mCh2},
        {mCh1234, 0, 4, mCh234},
        {mCh234, 3, 4, mCh23},
        {mCh4, 3, 4, mCh4},
        {mCh13, 2, 4, mCh1},
        // mXY: the channel alone; mNone stays.
        {mXY, 0, 4, mCh1},
        {mXY, 1, 4, mCh2},
        {mXY, 2, 4, mCh3},
        {mXY, 3, 4, mCh4},
        {mNone, 2, 4, mNone},
        // Two channels: items 0 and 1 select their channel alone.
        {mCh12, 1, 2, mCh2},
        {mCh1, 1, 2, mCh2},
        {mCh2, 0, 2, mCh1},
        {mCh2, 4, 2, mCh12},
        {mCh1, 4, 4, mCh12},
        // Items without a mode leave it.
        {mCh12, 5, 2, mCh12},
        {mCh12, 6, 2, mCh12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.From) + " item " + std::to_string(c.Item) + " on " +
                     std::to_string(c.Channels));
        EXPECT_EQ(VoltMeasureModeAfter(c.From, c.Item, c.Channels), c.To);
    }
}

TEST(VoltMeasureMenuRules, AcquisitionTransitions) {
    struct Case {
        TAcquisitionMode From;
        int Item;
        TAcquisitionMode To;
    };
    // Item 6 stops a continuous run and starts one from any other mode, so one-shot goes to
    // continuous and not to hold. Item 7 leads to one-shot. The other items tried here keep the
    // mode.
    const Case cases[] = {
        {amContinuous, 6, amHold},    {amHold, 6, amContinuous}, {amOneShot, 6, amContinuous},
        {amContinuous, 7, amOneShot}, {amHold, 7, amOneShot},    {amHold, 5, amHold},
        {amOneShot, 0, amOneShot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.From) + " item " + std::to_string(c.Item));
        EXPECT_EQ(VoltAcquisitionAfter(c.From, c.Item), c.To);
    }
}

TEST(VoltMeasureMenuRules, RangeMatchingAndFrequencyChoice) {
    // The result is a zero-based index, or -1 without a match. 0.8000009 and 0.7999991 lie 9e-7
    // from 0.8 and still match; 0.800002 is 2e-6 away and does not.
    const Extended ranges[] = {0.1L, 0.2L, 0.4L, 0.8L, 2};
    EXPECT_EQ(VoltMatchingRange(0.8L, ranges, 5), 3);
    EXPECT_EQ(VoltMatchingRange(0.8000009L, ranges, 5), 3);
    EXPECT_EQ(VoltMatchingRange(0.7999991L, ranges, 5), 3);
    EXPECT_EQ(VoltMatchingRange(0.800002L, ranges, 5), -1);
    EXPECT_EQ(VoltMatchingRange(2, ranges, 4), -1); // only the first count entries

    // The choice is counted from the end of the menu: of 5 items the last is Auto, the one before
    // it Scope, and those ahead of them are fixed frequencies.
    EXPECT_EQ(VoltFrequencyChoice(4, 5), TVoltFrequencyChoice::Auto);
    EXPECT_EQ(VoltFrequencyChoice(3, 5), TVoltFrequencyChoice::Scope);
    EXPECT_EQ(VoltFrequencyChoice(0, 5), TVoltFrequencyChoice::Fixed);
    TBoundedArray<TMenuItemContent, 0, 25> table{};
    table[0].Value = 50e6;
    table[1].Value = 25e6;
    // Channel 1 alone gets entry 0 of the table. As soon as channel 2 is measured, alone or with
    // channel 1, entry 1 applies.
    EXPECT_EQ(VoltAutoSampleFrequency(mCh1, table), 50e6);
    EXPECT_EQ(VoltAutoSampleFrequency(mCh12, table), 25e6);
    EXPECT_EQ(VoltAutoSampleFrequency(mCh2, table), 25e6);
}

// ------------------------------------------------------------ on the window

class CommandTexts : public TTestTextSource {
public:
    // Each text names the offset it was asked for, so a caption such as a6703 proves which text
    // the window fetched, without depending on a language.
    std::string AppText(int32_t offset) const override { return "a" + std::to_string(offset); }
    // Offset 0 gives a bare dash in place of m0.
    std::string MenuText(int32_t offset) const override {
        return offset == 0 ? "-" : "m" + std::to_string(offset);
    }
};

class VoltCommands : public VoltWindowFixture<TVoltMeter> {
protected:
    VoltCommands() : VoltWindowFixture(Texts) {}
    void SetUp() override {
        VoltWindowFixture::SetUp();
        // Fills the twelve built-in units, indexes 0 to 11. The item after them, index 12, is the
        // user's own unit.
        for (int k = 0; k < 12; ++k)
            Services->MenuTables.UnitsMenuTexts[k] = {"u" + std::to_string(k),
                                                      "unit " + std::to_string(k)};
        // The input-range table as the launcher fills it from the driver.
        for (int i = 0; i < 10; ++i)
            Services->MenuTables.SensitivityMenuValues[i].Value = Driver->GetRangeByIndex(i + 1);
        // The frequencies Auto chooses from: the first for channel 1 alone, the second once
        // channel 2 takes part. The range table above counts from 0 and the driver from 1, so
        // entry 3 holds the driver's range 4, 0.8 V.
        Services->MenuTables.SampleFreqMenuValues[0].Value = 50e6;
        Services->MenuTables.SampleFreqMenuValues[1].Value = 25e6;
    }
    // The dialog handler goes first because it captures locals of the finished test by reference.
    // The windows made here are freed before the base takes down what they were built on.
    void TearDown() override {
        MenuContext.ShowDialog = nullptr;
        if (Spectrum) Spectrum->Free();
        if (Launcher) Launcher->Free();
        VoltWindowFixture::TearDown();
    }
    // Walks down the main menu by child index and gives the item reached. {2, 0} is the range
    // submenu of channel 1 and {2, 0, 0} its first range. A channel's menu sits at channel + 1.
    TMenuItem* Bar(std::initializer_list<int> path) {
        TMenuItem* item = Window->MainMenu->Items();
        for (int i : path)
            item = item->Items(i);
        return item;
    }
    TMenuItem* PopupItem(int i) { return Window->InputRangePopup->Items()->Items(i); }
    // The window gets WM_INITMENUPOPUP for the submenu of item.
    void Open(TMenuItem* item) {
        // SendMessage returns after the window has handled the message, so the tests can read the
        // new check marks on the next line.
        SendMessage(Window->Handle(), WM_INITMENUPOPUP, static_cast<WPARAM>(item->Handle()), 0);
    }
    // Collects all the ticks of one menu level, so a stale tick left beside the right one fails
    // the comparison too.
    std::vector<int> Checked(TMenuItem* menu) {
        std::vector<int> marks;
        for (int i = 0; i < menu->Count(); ++i)
            if (menu->Items(i)->Checked()) marks.push_back(i);
        return marks;
    }
    // The launcher's window, on top as the launcher keeps it.
    void MakeLauncher() {
        Launcher = new TForm(nullptr);
        Launcher->SetFormStyle(fsStayOnTop);
        Services->Form = Launcher;
    }
    // Three fixed frequency items, then Scope and Auto.
    TMenuItem* MakeWithFrequencies(int channels = 2) {
        // The window must exist before its frequency table can be filled, and the menu is built
        // from that table afterwards. Item i then belongs to entry i, with Scope at index 3 and
        // Auto at index 4.
        Make(channels);
        Window->SampleFrequencies[0] = 1e6;
        Window->SampleFrequencies[1] = 2e5;
        Window->SampleFrequencies[2] = 5e4;
        Window->BuildSampleFrequencyMenu();
        return Window->FrequencyRangeMenu();
    }

    CommandTexts Texts;
    TForm* Launcher = nullptr;
    TSpectrum* Spectrum = nullptr;
};

TEST_F(VoltCommands, MeasureItemsWriteTheModes) {
    // Four channels are needed here: on two, item 1 would select channel 2 alone instead of adding
    // it to channel 1.
    Make(4);
    Live().SetmMeasureMode(mCh1);
    Window->MeasureMenuItemClick(Bar({1, 1}));
    EXPECT_EQ(Live().mMeasureMode(), mCh12);
    // From here each click starts from the mode the one before left: one-shot, continuous, hold,
    // one-shot.
    Live().SetamAcquisitionMode(amOneShot);
    Window->MeasureMenuItemClick(Bar({1, 6}));
    EXPECT_EQ(Live().amAcquisitionMode(), amContinuous);
    Window->MeasureMenuItemClick(Bar({1, 6}));
    EXPECT_EQ(Live().amAcquisitionMode(), amHold);
    Window->MeasureMenuItemClick(Bar({1, 7}));
    EXPECT_EQ(Live().amAcquisitionMode(), amOneShot);
}

TEST_F(VoltCommands, LastRangeItemSwitchesAutoRangingOn) {
    Make();
    Window->ApplyLanguage(); // fills the range popup
    Live().SetAutoRanging(1, false);
    // The range commands take their channel from RangeMenuIndex, which is the channel number plus
    // one: 2 means channel 1. Opening a menu sets it; here it is set by hand because no menu is
    // opened.
    Window->RangeMenuIndex = 2;
    TMenuItem* ranges = Bar({2, 0});
    Window->InputRangePopupClicked(ranges->Items(ranges->Count() - 1));
    EXPECT_TRUE(Live().GetAutoRanging(1));
    EXPECT_TRUE(Window->Ch1InputRangeBtn->Down());
    EXPECT_EQ(Window->Ch1InputRangeBtn->Caption(), "a6703");
    // The command leaves RangeChannel at 0, so no channel chosen earlier is carried into the next
    // command.
    EXPECT_EQ(Window->RangeChannel, 0);
    EXPECT_EQ(Checked(ranges), std::vector<int>{ranges->Count() - 1});
}

TEST_F(VoltCommands, RangeItemSetsTheRangeAndReleasesTheButton) {
    Make();
    Window->ApplyLanguage();
    Live().SetAutoRanging(1, true);
    // Pressed by hand to agree with auto ranging, so that its release by the range command can be
    // seen.
    Window->Ch1InputRangeBtn->SetDown(true);
    Window->RangeMenuIndex = 2;
    Window->InputRangePopupClicked(Bar({2, 0, 0}));
    EXPECT_FALSE(Live().GetAutoRanging(1));
    EXPECT_EQ(Live().GetSensitivity(1), Driver->GetRangeByIndex(1));
    EXPECT_FALSE(Window->Ch1InputRangeBtn->Down());
    EXPECT_EQ(Window->Ch1InputRangeBtn->Caption(), "100ma6469"); // "100m" and the volt symbol
    EXPECT_EQ(Window->RangeChannel, 0);

    // A popup item of channel 2 (range index 3): its range, the glyph gone.
    auto hasGlyph = [&] {
        const TBitmap* glyph = Window->Ch2InputRangeBtn->Glyph();
        return glyph && !glyph->Empty();
    };
    // If the button had no glyph at the start, finding none after the click would prove nothing.
    ASSERT_TRUE(hasGlyph());
    Window->RangeMenuIndex = 3;
    Window->InputRangePopupClicked(PopupItem(3));
    EXPECT_EQ(Live().GetSensitivity(2), Driver->GetRangeByIndex(4));
    EXPECT_FALSE(hasGlyph());
    EXPECT_EQ(Window->Ch2InputRangeBtn->Caption(), VoltChannelRangeText(2));
    // The tick goes to the menu that was clicked. The same range in channel 2's own submenu stays
    // unticked until that menu is opened and marked anew.
    EXPECT_EQ(Checked(Window->InputRangePopup->Items()), std::vector<int>{3});
    EXPECT_TRUE(Checked(Bar({3, 0})).empty());
}

TEST_F(VoltCommands, RangePopupTakesTheChannelOfItsOpener) {
    Make(4);
    Window->ApplyLanguage();
    Spectrum = new TSpectrum(nullptr);
    MenuContext.Spectrum = Spectrum;
    Live().SetAutoRanging(3, false);
    // The driver's range 2 is item 1 of the popup, which is the tick expected below.
    Live().SetSensitivity(3, Driver->GetRangeByIndex(2));
    Live().SetAutoRanging(4, true);

    // The popup is shared by several buttons, and its handler finds the channel from the component
    // that opened it. That component must therefore be set before the handler runs. Here a button
    // of the spectrum window leads to channel 3 and range index 4.
    Window->InputRangePopup->SetPopupComponent(Spectrum->AutoBtn3);
    Window->InputRangePopupPopup(Window->InputRangePopup);
    EXPECT_EQ(Window->RangeChannel, 3);
    EXPECT_EQ(Window->RangeMenuIndex, 4);
    EXPECT_EQ(Checked(Window->InputRangePopup->Items()), std::vector<int>{1});
    Window->InputRangePopupClicked(PopupItem(0));
    EXPECT_EQ(Live().GetSensitivity(3), Driver->GetRangeByIndex(1));
    EXPECT_EQ(Window->RangeChannel, 0);

    // Channel 4 is on auto ranging, so the last item is ticked whatever its sensitivity is.
    Window->InputRangePopup->SetPopupComponent(Spectrum->AutoBtn4);
    Window->InputRangePopupPopup(Window->InputRangePopup);
    EXPECT_EQ(Window->RangeMenuIndex, 5);
    const int last = Window->InputRangePopup->Items()->Count() - 1;
    EXPECT_EQ(Checked(Window->InputRangePopup->Items()), std::vector<int>{last});
}

TEST_F(VoltCommands, PopupMatchesWithinToleranceTheChannelMenuExactly) {
    Make();
    Window->ApplyLanguage();
    Live().SetAutoRanging(1, false);
    // 4e-7 V away from 0.8 V: inside the tolerance of the popup, which ticks item 3, but not equal
    // to the table's value, so the channel's menu ticks nothing.
    Live().SetSensitivity(1, 0.8000004L);
    Window->InputRangePopup->SetPopupComponent(Window->Ch1InputRangeBtn);
    Window->InputRangePopupPopup(Window->InputRangePopup);
    EXPECT_EQ(Checked(Window->InputRangePopup->Items()), std::vector<int>{3}); // 0.8 V
    Open(Bar({2}));
    EXPECT_TRUE(Checked(Bar({2, 0})).empty());

    Live().SetSensitivity(1, Driver->GetRangeByIndex(4)); // the table's 0.8 V
    Open(Bar({2}));
    EXPECT_EQ(Checked(Bar({2, 0})), std::vector<int>{3});
}

// On two channels the Measure menu ticks one item, however the mode was set:
// the item for channels 1 and 2 for mCh12.
TEST_F(VoltCommands, MeasureMenuTicksOneItemOnTwoChannels) {
    Make(2);
    const struct {
        TMeasureMode mode;
        std::vector<int> marks;
    } cases[] = {{mCh12, {4}}, {mCh1, {0}}, {mCh2, {1}}, {mXY, {0, 1}}};
    for (const auto& c : cases) {
        // Item 0 is ticked and item 4 gets the opposite of what is expected, so opening the menu
        // has to remove wrong ticks as well as set the right ones. The last row, mXY, is the one
        // with two ticks.
        Bar({1, 0})->SetChecked(true); // left from an earlier click
        Bar({1, 4})->SetChecked(c.mode != mCh12);
        Live().SetmMeasureMode(c.mode);
        Open(Bar({1}));
        EXPECT_EQ(Checked(Bar({1})), c.marks) << int(c.mode);
    }
}

TEST_F(VoltCommands, CheckMarksOfMeasureAndChannelMenus) {
    Make(4);
    Live().SetmMeasureMode(mXY);
    Open(Bar({1}));
    EXPECT_EQ(Checked(Bar({1})), (std::vector<int>{0, 1}));
    // Going from mXY to mCh234 must also take the tick off item 0. On four channels each measured
    // channel has its own tick.
    Live().SetmMeasureMode(mCh234);
    Open(Bar({1}));
    EXPECT_EQ(Checked(Bar({1})), (std::vector<int>{1, 2, 3}));

    // Channel 4's menu, then its third display column.
    TVoltDisplaySettings& r = Window->DisplaySettings()[4][3];
    r.byMeasurement = mkFrequency;
    r.byDisplayValue = dvSum;
    r.nUnitsOfMeasure = kUserDefinedUnit;
    r.nNumbersPrecision = 4;
    r.bRelativeMeasuring = true;
    r.bShowIndicator = false;
    Live().SetCoupling(4, 1);
    // The channel's menu is opened before its column, as a user would do it. The first sets
    // PopupChannel to 4 and RangeMenuIndex to 5; the second sets the display. Columns start at
    // item 7, so item 9 is display 3.
    Open(Bar({5}));
    Open(Bar({5, 9}));
    EXPECT_EQ(Window->PopupChannel, 4);
    EXPECT_EQ(Window->RangeMenuIndex, 5);
    EXPECT_EQ(Window->PopupDisplay, 3);
    EXPECT_EQ(Window->MenuColumnItem, 9);
    // The items of the measurement and value submenus stand in the order of their constants, so
    // the constant itself is the index of the tick.
    EXPECT_EQ(Checked(Bar({5, 9, 0})), std::vector<int>{mkFrequency});
    EXPECT_EQ(Checked(Bar({5, 9, 1})), std::vector<int>{dvSum});
    EXPECT_EQ(Checked(Bar({5, 9, 2})), std::vector<int>{12}); // the user's own unit
    EXPECT_EQ(Checked(Bar({5, 9, 3})), std::vector<int>{4});
    // The relative measuring set above ticks item 9, and the indicator switched off leaves item 12
    // without a tick.
    EXPECT_TRUE(Bar({5, 9, 9})->Checked());
    EXPECT_TRUE(Bar({5, 9, 11})->Checked());
    EXPECT_FALSE(Bar({5, 9, 12})->Checked());
    EXPECT_EQ(Checked(Bar({5, 1})), std::vector<int>{1}); // DC
    // The column of display 1 still shows its own unit, 0: the settings of display 3 do not spread
    // to it.
    EXPECT_EQ(Checked(Bar({5, 7, 2})), std::vector<int>{0});
}

TEST_F(VoltCommands, Channel2RangesFollowTheInputKind) {
    Make();
    Live().SetAutoRanging(2, false);
    Live().SetAVOMeasureMode(OhmMeasure);
    Live().SetOhmMeterSens(OhmRange2K);
    // Channel 2's range submenu is built for the input kind in force at the time, so the kind must
    // be set before this call. Index 3 is channel 2.
    Window->BuildRangeMenu(3);
    Open(Bar({3}));
    EXPECT_EQ(Checked(Bar({3, 0})), std::vector<int>{2});
    EXPECT_EQ(Checked(Bar({3, 3})), std::vector<int>{3});
    Live().SetAutoRanging(2, true);
    // Opening the menu again replaces the tick of the 2K range with that of the last item, the
    // automatic one.
    Open(Bar({3}));
    EXPECT_EQ(Checked(Bar({3, 0})), std::vector<int>{Bar({3, 0})->Count() - 1});
}

TEST_F(VoltCommands, UnitAndPrecisionItems) {
    Make();
    Window->ApplyLanguage();
    // Opening the two menus tells the window which channel and display the unit and precision
    // commands below are meant for.
    Open(Bar({2}));
    Open(Bar({2, 8})); // channel 1, display 2
    TVoltDisplaySettings& r = Window->DisplaySettings()[1][2];
    r.nUnitsOfMeasure = 4;
    r.sUnitsOfMeasure = "old";
    std::vector<TMenuDialogRequest> asked;
    bool answer = false;
    // The request is copied before its text is changed, so asked keeps what the window proposed.
    // The answer is captured by reference, so the test can change from cancel to OK without a new
    // handler.
    MenuContext.ShowDialog = [&](TMenuDialogRequest& request) {
        asked.push_back(request);
        request.Text = "dBx";
        return answer;
    };
    // The user's own unit, cancelled: the former unit comes back.
    Window->UnitsOfMeasureChangeClick(Bar({2, 8, 2, 12}));
    // A fatal check, because asked[0] below must not be read from an empty vector.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Kind, TMenuDialogKind::StringInput);
    EXPECT_EQ(asked[0].Prompt, "a8836");
    EXPECT_EQ(asked[0].MaxLength, 5);
    EXPECT_EQ(asked[0].Text, "old");
    EXPECT_EQ(r.nUnitsOfMeasure, 4);
    EXPECT_EQ(r.sUnitsOfMeasure, "old");
    answer = true;
    // The same item of the shared popup acts on the channel and display chosen above, this time
    // confirmed.
    Window->UnitsOfMeasureChangeClick(Window->DisplaySettingsPopup->Items()->Items(2)->Items(12));
    EXPECT_EQ(r.nUnitsOfMeasure, kUserDefinedUnit);
    EXPECT_EQ(r.sUnitsOfMeasure, "dBx");
    Window->UnitsOfMeasureChangeClick(Bar({2, 8, 2, 5}));
    EXPECT_EQ(r.nUnitsOfMeasure, 5);
    // Still two requests: a built-in unit is stored without asking for a text.
    EXPECT_EQ(asked.size(), 2u);

    Window->NumbersPrecisionChangedClick(Bar({2, 8, 3, 3}));
    EXPECT_EQ(r.nNumbersPrecision, 3);
    EXPECT_EQ(Window->DisplayGroups[1][2].Display->DigitSettings()->NumberOfDigitsAfterSeparator(),
              3);
    EXPECT_EQ(Checked(Bar({2, 8, 3})), std::vector<int>{3});
}

TEST_F(VoltCommands, AutoRangeOfFrequencyDependsOnTheMode) {
    TMenuItem* range = MakeWithFrequencies();
    const int n = range->Count();
    ASSERT_EQ(n, 5);
    Live().SetmMeasureMode(mCh12);
    // Scope is chosen first so that the Auto click has something to clear.
    Window->SampleFrequencyClick(range->Items(n - 2));
    Window->SampleFrequencyClick(range->Items(n - 1));
    EXPECT_EQ(Live().rSampleFrequency(), 25e6);
    EXPECT_FALSE(Window->bScopeFrequencyRange());
    EXPECT_TRUE(Window->bAutoFrequencyRange());
    Live().SetmMeasureMode(mCh1);
    // Auto is already on, yet the click works out the frequency again for the new mode: 50 MHz for
    // channel 1 alone where two channels had 25 MHz.
    Window->SampleFrequencyClick(range->Items(n - 1));
    EXPECT_EQ(Live().rSampleFrequency(), 50e6);
    EXPECT_EQ(Checked(range), std::vector<int>{n - 1});
}

TEST_F(VoltCommands, ScopeAndFixedRangesAndFastMeasuring) {
    TMenuItem* range = MakeWithFrequencies();
    const int n = range->Count();
    TMenuItem* fast = Window->FastMeasuringItem();
    EXPECT_FALSE(fast->Enabled());

    // A fixed frequency makes fast measuring available without switching it on.
    Window->SampleFrequencyClick(range->Items(1));
    EXPECT_EQ(Live().rSampleFrequency(), 2e5);
    EXPECT_FALSE(Window->bScopeFrequencyRange() || Window->bAutoFrequencyRange());
    EXPECT_TRUE(fast->Enabled());
    EXPECT_FALSE(fast->Checked());
    Window->SettingsMenuItemClick(fast);
    ASSERT_TRUE(fast->Checked());

    // Scope takes fast measuring back completely: the tick, the item and the analysis flag. The
    // fixed frequency chosen afterwards enables the item again but does not restore the tick.
    Window->SampleFrequencyClick(range->Items(n - 2));
    EXPECT_TRUE(Window->bScopeFrequencyRange());
    EXPECT_FALSE(Window->bAutoFrequencyRange());
    EXPECT_FALSE(fast->Checked());
    EXPECT_FALSE(fast->Enabled());
    EXPECT_FALSE(Window->Analysis.bFastMeasuring);
    EXPECT_EQ(Checked(range), std::vector<int>{n - 2});

    Window->SampleFrequencyClick(range->Items(2));
    EXPECT_EQ(Live().rSampleFrequency(), 5e4);
    EXPECT_TRUE(fast->Enabled());
    EXPECT_FALSE(fast->Checked());
    EXPECT_EQ(Checked(range), std::vector<int>{2});
}

TEST_F(VoltCommands, AutoFrequencyRangeTwiceAndOverScope) {
    TMenuItem* range = MakeWithFrequencies();
    const int n = range->Count();
    // Calls the setters directly instead of clicking, so the ticks seen here are the setters' own
    // work.
    Window->SetScopeFrequencyRange(true);
    EXPECT_EQ(Checked(range), std::vector<int>{n - 2});
    Window->SetAutoFrequencyRange(true);
    EXPECT_FALSE(Window->bScopeFrequencyRange());
    EXPECT_TRUE(Window->bAutoFrequencyRange());
    EXPECT_EQ(Checked(range), std::vector<int>{n - 1});
    EXPECT_EQ(Window->CheckedFrequencyItem, range->Items(n - 1));
    // Untick by hand: a second call must not tick again.
    range->Items(n - 1)->SetChecked(false);
    Window->SetAutoFrequencyRange(true);
    EXPECT_TRUE(Checked(range).empty());
    Window->SetAutoFrequencyRange(false);
    EXPECT_FALSE(Window->bAutoFrequencyRange());
}

TEST_F(VoltCommands, FastMeasuringSetsTheAcquisitionAndExcludesMeanValues) {
    TMenuItem* range = MakeWithFrequencies();
    Window->SampleFrequencyClick(range->Items(0));
    // Starts from values that differ from those fast measuring writes, so each of the writes can
    // be seen. The new record of 1000 samples has no pre-trigger part, which leaves all 1000 as
    // post samples.
    Live().SetlRecordLength(5000);
    Live().SetptPreTrigKind(ptPercentage);
    Live().SetrPreTrigValue(50);
    Live().SetrTrigTimeOut(1);
    TMenuItem* mean = Window->MeanValuesItem();
    ASSERT_TRUE(mean->Checked());

    Window->SettingsMenuItemClick(Window->FastMeasuringItem());
    EXPECT_EQ(Live().lRecordLength(), 1000);
    EXPECT_EQ(Live().ptPreTrigKind(), ptSamples);
    EXPECT_EQ(Live().rPreTrigValue(), 0);
    EXPECT_EQ(Live().rTrigTimeOut(), 0);
    EXPECT_EQ(Live().lPostSamples(), 1000);
    // The mean item is disabled but keeps its tick while the analysis flag goes off. That tick is
    // what brings the flag back when fast measuring ends.
    EXPECT_FALSE(mean->Enabled());
    EXPECT_FALSE(Window->Analysis.bMeanValues);
    EXPECT_TRUE(Window->Analysis.bFastMeasuring);

    Window->SettingsMenuItemClick(Window->FastMeasuringItem());
    EXPECT_TRUE(mean->Enabled());
    EXPECT_TRUE(Window->Analysis.bMeanValues); // follows the kept tick
    EXPECT_FALSE(Window->Analysis.bFastMeasuring);
}

TEST_F(VoltCommands, MeanValuesOnStartsTheRunningMeanFromTheShownValues) {
    Make();
    TMenuItem* mean = Window->MeanValuesItem();
    // Mean values are on in a new window, so the first click switches them off and the second is
    // the one under test.
    Window->SettingsMenuItemClick(mean);
    ASSERT_FALSE(Window->Analysis.bMeanValues);
    TVoltAnalysis& a = Window->Analysis;
    for (int ch = 1; ch <= 4; ++ch)
        a.Results[ch] = {0.1L * ch, 0.2L, 0.3L, -0.4L, 0.5L, 1000.0L * ch, 50, 7};
    Window->SettingsMenuItemClick(mean);
    EXPECT_TRUE(a.bMeanValues);
    // All three history slots of each channel must hold the shown values; a slot left empty would
    // pull the next mean towards zero.
    for (int slot = 1; slot <= 3; ++slot)
        for (int ch = 1; ch <= 4; ++ch) {
            SCOPED_TRACE(std::to_string(slot) + "," + std::to_string(ch));
            const TChannelResults& h = a.ResultHistory[slot][ch];
            EXPECT_EQ(h.Mean, 0.1L * ch);
            EXPECT_EQ(h.Frequency, 1000.0L * ch);
            EXPECT_EQ(h.Moment, 7);
        }

    // The next record of channel 1 (a steady 0.5 V) moves its mean a quarter
    // of the way from 0.1 V.
    a.Settings = &Live();
    a.Driver = Driver;
    // A pending restart would drop the history that was just filled.
    a.bRestartMean = false;
    Live().SetSensitivity(1, 0.8L);
    Live().SetDCLevel(1, 0);
    // 32767 stands for 0 V here and another 32767 for the full 0.8 V. For 0.5 V that gives 32767 +
    // 20479 = 53246.
    const auto code = static_cast<uint16_t>(32767 + std::lround(0.5 / 0.8 * 32767));
    for (int i = 0; i < kChannelBufferWords; ++i)
        Driver->ChannelData[1][i] = code;
    Driver->ChannelMaximum[1] = Driver->ChannelMinimum[1] = code;
    int start = 0, end = 999;
    a.AnalyseChannel(true, 1, false, false, true, true, 0.8L, start, end, a.Results);
    // Three slots of 0.1 V and one new reading of 0.5 V average to 0.8 / 4 = 0.2 V. The tolerance
    // of 1 mV leaves room for the rounding to a whole code.
    EXPECT_NEAR(static_cast<double>(a.Results[1].Mean), 0.1 + (0.5 - 0.1) / 4, 1e-3);
}

TEST_F(VoltCommands, MeasuringTimeDialogHoldsAcquisitionAndRefusesASecondDialog) {
    Make();
    MakeLauncher();
    Live().SetamAcquisitionMode(amContinuous);
    std::vector<TMenuDialogRequest> asked;
    // Both start with the opposite of what is expected, so a handler that was never called would
    // fail the checks below.
    TAcquisitionMode during = amContinuous;
    TFormStyle style = fsStayOnTop;
    MenuContext.ShowDialog = [&](TMenuDialogRequest& request) {
        asked.push_back(request);
        during = Live().amAcquisitionMode();
        style = Launcher->FormStyle();
        // A second dialog command while this one is open returns at once.
        Window->AcqMenuItemClick(Bar({6, 1}));
        Window->HelpMenuItemClick(Bar({8, 2}));
        // 0.4 s lies under the 0.5 s limit, so the hysteresis command is enabled afterwards. The
        // second handler returns exactly 0.5 and the command is disabled.
        request.Value = 0.4L;
        return true;
    };
    Window->AcqMenuItemClick(Bar({6, 0}));
    // A single request, together with the missing hysteresis dialog, shows that both nested
    // commands were turned away.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Kind, TMenuDialogKind::NumberInput);
    EXPECT_EQ(asked[0].Caption, "a709");
    EXPECT_EQ(asked[0].Prompt, "a30814");
    EXPECT_EQ(asked[0].MinValue, 0);
    EXPECT_EQ(asked[0].MaxValue, 300);
    EXPECT_EQ(asked[0].Value, 1);
    EXPECT_EQ(during, amHold);
    EXPECT_EQ(style, fsNormal);
    EXPECT_EQ(Window->HysteresisDialog, nullptr);
    EXPECT_EQ(Window->rMeasuringTime, 0.4L);
    EXPECT_TRUE(Bar({6, 1})->Enabled());
    EXPECT_EQ(Live().amAcquisitionMode(), amContinuous);
    EXPECT_EQ(Launcher->FormStyle(), fsStayOnTop);
    EXPECT_FALSE(Window->bDialogBusy);

    MenuContext.ShowDialog = [&](TMenuDialogRequest& request) {
        request.Value = 0.5L;
        return true;
    };
    Window->AcqMenuItemClick(Bar({6, 0}));
    EXPECT_FALSE(Bar({6, 1})->Enabled());
}

TEST_F(VoltCommands, BracketRestoresOnAnException) {
    Make();
    MakeLauncher();
    // One-shot is used so that a bracket which simply went back to continuous would be noticed.
    Live().SetamAcquisitionMode(amOneShot);
    // The return type is written out because the body just throws and would otherwise be taken as
    // void, which does not fit a handler that returns bool.
    MenuContext.ShowDialog = [&](TMenuDialogRequest&) -> bool {
        throw std::runtime_error("dialog failed");
    };
    EXPECT_THROW(Window->HelpMenuItemClick(Bar({8, 2})), std::runtime_error);
    EXPECT_EQ(Live().amAcquisitionMode(), amOneShot);
    EXPECT_EQ(Launcher->FormStyle(), fsStayOnTop);
    EXPECT_FALSE(Window->bDialogBusy);
}

TEST_F(VoltCommands, HysteresisDialogFillsAndStoresTheMeasuredChannels) {
    Make();
    // One value for a measured channel, which the dialog must show, and one for channel 3, which a
    // two-channel dialog does not offer and must leave alone.
    Window->DisplaySettings()[2][3].rHysteresis = 7;
    Window->DisplaySettings()[3][1].rHysteresis = 9;
    bool sawHold = false;
    // Queued before the command, because the command does not return until the dialog is closed;
    // the checks and the closing have to happen while it is open.
    Later([&] {
        auto* dlg = dynamic_cast<THysteresisDialog*>(Window->HysteresisDialog);
        ASSERT_NE(dlg, nullptr);
        sawHold = Live().amAcquisitionMode() == amHold;
        EXPECT_EQ(dlg->BuiltChannels(), 2);
        EXPECT_EQ(dlg->Caption(), "a30703");
        EXPECT_FALSE(dlg->HelpButton->Visible());
        EXPECT_EQ(dlg->HysteresisRangeLabel->Caption(), "a87251a73541000");
        // The arrays are indexed by channel, then display, while the caption names the display
        // first: [2][3] reads 3,2.
        EXPECT_EQ(dlg->HysteresisLabels[2][3]->Caption(), "a30037 3,2");
        EXPECT_EQ(dlg->HysteresisEdits[2][3]->Value(), 7);
        dlg->HysteresisEdits[1][1]->SetValue(5000); // kept within 1 .. 1000
        dlg->HysteresisEdits[2][2]->SetValue(12);
        dlg->SetModalResult(mrOk);
    });
    Window->AcqMenuItemClick(Bar({6, 1}));
    EXPECT_TRUE(sawHold);
    const Extended first = Window->DisplaySettings()[1][1].rHysteresis;
    EXPECT_TRUE(first >= 1 && first <= 1000) << static_cast<double>(first);
    EXPECT_EQ(Window->DisplaySettings()[2][2].rHysteresis, 12);
    EXPECT_EQ(Window->DisplaySettings()[3][1].rHysteresis, 9);
    EXPECT_EQ(Live().amAcquisitionMode(), amContinuous);
}

TEST_F(VoltCommands, DisplaySettingsDialogRunsInTheBracket) {
    Make();
    MakeLauncher();
    Live().SetamAcquisitionMode(amContinuous);
    bool held = false, busy = false;
    TFormStyle style = fsStayOnTop;
    // The state is copied while the dialog is open, since the bracket has undone it by the time
    // the command returns.
    Later([&] {
        held = Live().amAcquisitionMode() == amHold;
        style = Launcher->FormStyle();
        busy = Window->bDialogBusy;
        Displays->SetModalResult(mrCancel);
    });
    Window->SettingsMenuItemClick(Bar({7, 1}));
    EXPECT_TRUE(held);
    EXPECT_EQ(style, fsNormal);
    EXPECT_TRUE(busy);
    EXPECT_FALSE(Window->bDialogBusy);
    EXPECT_EQ(Live().amAcquisitionMode(), amContinuous);
    EXPECT_EQ(Launcher->FormStyle(), fsStayOnTop);
}

TEST_F(VoltCommands, SimpleModeHidesTheFullVoltmetersControls) {
    Make();
    Live().SetmMeasureMode(mCh2);
    Window->VoltSetSimpleMode(true);
    // The probe buttons go the other way from the rest: they appear in simple mode and are hidden
    // again in the full voltmeter.
    EXPECT_TRUE(Window->Ch1ProbeGainBtn->Visible() && Window->Ch2ProbeGainBtn->Visible());
    EXPECT_FALSE(Window->Ch1ResetMinMaxBtn->Visible() || Window->Ch2ResetMinMaxBtn->Visible());
    EXPECT_FALSE(Window->PrintAquisitionBtn->Visible() || Window->SaveAquisitionBtn->Visible());
    EXPECT_FALSE(Bar({6})->Visible());
    for (int i : {0, 1, 4})
        EXPECT_FALSE(Bar({7, i})->Visible()) << i;
    EXPECT_TRUE(Bar({7, 5})->Visible());
    // Channel 1 is not measured in mode mCh2, so its digits are hidden.
    EXPECT_FALSE(Window->DisplayGroups[1][1].Display->Visible());

    // Hidden by hand, to show that leaving simple mode makes this item visible again.
    Bar({1, 5})->SetVisible(false);
    Window->VoltSetSimpleMode(false);
    EXPECT_FALSE(Window->Ch1ProbeGainBtn->Visible() || Window->Ch2ProbeGainBtn->Visible());
    EXPECT_TRUE(Window->Ch1ResetMinMaxBtn->Visible() && Window->SaveAquisitionBtn->Visible());
    EXPECT_TRUE(Window->Ch1_InputRangeLbl->Visible() && Window->ChannelLed1->Visible());
    EXPECT_TRUE(Bar({6})->Visible() && Bar({7, 4})->Visible() && Bar({1, 5})->Visible());
}

TEST_F(VoltCommands, ProbeAttenuationAndRangeButton) {
    Make();
    // Each call switches the attenuation over: the first turns x10 on and presses the button, the
    // second releases it. The last service call recorded after the first shows that the gain was
    // passed on for channel 2.
    VoltProbeAttenuation(Window, 2);
    EXPECT_TRUE(Live().GetProbeX10(2));
    EXPECT_TRUE(Window->Ch2ProbeGainBtn->Down());
    EXPECT_EQ(Services->Calls.back(), "ApplyProbeGain(2)");
    VoltProbeAttenuation(Window, 2);
    EXPECT_FALSE(Window->Ch2ProbeGainBtn->Down());

    Live().SetAutoRanging(2, false);
    // With auto ranging off, a click on the range button turns it on for the button's own channel.
    Window->InputRangeSpeedButtonClick(Window->Ch2InputRangeBtn);
    EXPECT_TRUE(Live().GetAutoRanging(2));
}

} // namespace
} // namespace kardeno::test
