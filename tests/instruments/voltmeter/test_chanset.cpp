// The channel settings dialog: the working copy's rules over fake settings
// and driver, then the form headless (tabs, check box, range list, DC level,
// reset, keys and layout), and once over the live settings and driver.
#include "chanset_fakes.h"

#include "components/numedit.h"
#include "core/fake_services.h"
#include "driver/adkx520.h"
#include "instruments/voltmeter/chanset.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "platform/support_core.h"
#include "voltwindow_fixture.h"

#include <gtest/gtest.h>

namespace kardeno::test {
namespace {

// ------------------------------------------------------------ plain rules

TEST(ChannelWorkingCopy, PackAndUnpackFollowTheChannelBits) {
    // Packed is listed apart from Mode because packing rebuilds the byte from the channel flags
    // and does not return ModeByte: flags 1 and 3 give 1 + 4 = 5, while an unpacked XY leaves no
    // flag set and packs to 0.
    struct Case {
        uint8_t Mode;
        std::array<bool, 4> Enabled;
        uint8_t Packed;
    };
    const Case cases[] = {{mCh1, {true, false, false, false}, 1},
                          {mCh12, {true, true, false, false}, 3},
                          {mCh13, {true, false, true, false}, 5},
                          {mCh1234, {true, true, true, true}, 15},
                          // XY is no channel bit: the flags come from the settings.
                          {mXY, {false, false, false, false}, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(+k.Mode);
        TChannelWorkingCopy w;
        w.UnpackMeasureMode(k.Mode);
        EXPECT_EQ(w.ModeByte, k.Mode);
        for (int c = 1; c <= 4; ++c)
            EXPECT_EQ(w.ChannelEnabled[c], k.Enabled[static_cast<size_t>(c - 1)]) << c;
        EXPECT_EQ(w.PackMeasureMode(), k.Packed);
    }
}

TEST(ChannelWorkingCopy, TakesTheDriversChannelsAndTheXYFlags) {
    FakeChannelSettings s;
    FakeChannelDriver d;
    s.Mode = mXY;
    s.Sensitivity[1] = 2;
    // Channel 3 gets a value on purpose: the fake driver reports two channels, so the copy must
    // stop after channel 2 and leave its own entry for channel 3 at 0.
    s.Sensitivity[3] = 40;
    // The driver's level for channel 2 stays 0, so finding 0.25 in the copy shows that this
    // channel's level comes from the settings.
    s.Dc[2] = 0.25L;
    s.Coupling[2] = 0;
    s.Auto[1] = true; // the driver's flag counts, not the settings'
    d.Auto[2] = true;
    TChannelWorkingCopy w;
    w.Take(s, d);
    EXPECT_EQ(w.ModeByte, mXY);
    EXPECT_TRUE(w.ChannelEnabled[1]);
    EXPECT_TRUE(w.ChannelEnabled[2]);
    EXPECT_FALSE(w.ChannelEnabled[3]);
    EXPECT_EQ(w.ChannelSensitivity[1], 2);
    EXPECT_FALSE(w.ChannelAutoRange[1]);
    EXPECT_TRUE(w.ChannelAutoRange[2]);
    EXPECT_EQ(w.ChannelDCLevel[2], 0.25L);
    EXPECT_EQ(w.ChannelCoupling[2], 0);
    EXPECT_EQ(w.ChannelSensitivity[3], 0) << "channel 3 is not on a 2-channel instrument";
}

TEST(ChannelWorkingCopy, TheOnlyMeasuredChannelCannotBeSwitchedOff) {
    struct Case {
        uint8_t Mode;
        int Tab;
        // Tabs count from 0, so tab 0 is channel 1. False means the box is locked because its
        // channel is the last one measured, true means it may be changed, and no value means that
        // the tab belongs to none of the four channels.
        std::optional<bool> Enabled;
    };
    const Case cases[] = {{mCh1, 0, false}, {mCh1, 1, true},         {mCh2, 1, false},
                          {mCh12, 0, true}, {mCh3, 2, false},        {mCh4, 3, false},
                          {mXY, 0, true},   {mCh1, 4, std::nullopt}, {mCh1, -1, std::nullopt}};
    for (const Case& k : cases) {
        TChannelWorkingCopy w;
        w.UnpackMeasureMode(k.Mode);
        EXPECT_EQ(w.MeasureBoxEnabled(k.Tab), k.Enabled) << +k.Mode << " tab " << k.Tab;
    }
    TChannelWorkingCopy w;
    w.UnpackMeasureMode(mCh12);
    // Switching a channel repacks the mode at once: 3 without the bit of channel 2 leaves 1.
    // Channel 1 is then the last one measured, which locks its box.
    w.EnableChannel(2, false);
    EXPECT_EQ(w.ModeByte, mCh1);
    EXPECT_EQ(w.MeasureBoxEnabled(0), false);
    // From XY, switching a channel on again gives the channel set.
    w.UnpackMeasureMode(mXY);
    // Unpacking XY leaves the flags clear, so channel 1 is set by hand here, as taking the
    // settings would do. Enabling channel 2 then packs 1 + 2 = 3, and the XY byte is replaced.
    w.ChannelEnabled[1] = true;
    w.EnableChannel(2, true);
    EXPECT_EQ(w.ModeByte, mCh12);
}

TEST(ChannelWorkingCopy, RangeItemWithinTheTolerance) {
    FakeChannelDriver d;
    struct Case {
        int Count;
        bool Auto;
        Extended Sensitivity;
        // Item numbers run one below range indexes: 0.8 is range 4 and so item 3, and 80 is range
        // 10 and so item 9. No value means that the list should not be moved.
        std::optional<int> Item;
    };
    // With 11 items the last one, 10, is the automatic item. A difference of 1e-7 at 0.8 still
    // matches, but 2e-5 at 0.1 does not. With 5 items the ranges end at item 3, so sensitivity 2,
    // range 5, would land on the automatic item 4 and is refused. An empty list has no automatic
    // item to offer, even with auto ranging on.
    const Case cases[] = {{11, false, 0.8000001L, 3},
                          {11, true, 0.8L, 10},
                          {11, false, 80, 9},
                          {11, false, 0.1L - 2e-5L, std::nullopt},
                          {11, false, 0.3L, std::nullopt},
                          // The automatic item never matches a range.
                          {5, false, 2, std::nullopt},
                          {0, true, 2, std::nullopt}};
    for (const Case& k : cases)
        EXPECT_EQ(InputRangeItem(d, k.Count, k.Auto, k.Sensitivity), k.Item)
            << static_cast<double>(k.Sensitivity) << " of " << k.Count;
}

TEST(ChannelWorkingCopy, ChoosingTheAutomaticItemKeepsTheRange) {
    FakeChannelDriver d;
    TChannelWorkingCopy w;
    w.ChannelSensitivity[1] = 0.8L;
    // Item 10 of 11 is the last and so the automatic one: it sets the flag and leaves 0.8 in
    // place, so the manual range is not lost.
    w.ChooseInputRange(1, 10, 11, d);
    EXPECT_TRUE(w.ChannelAutoRange[1]);
    EXPECT_EQ(w.ChannelSensitivity[1], 0.8L);
    // Item 5 stands for range 6, which the fake driver gives as 4. Choosing a fixed range also
    // clears the automatic flag.
    w.ChooseInputRange(1, 5, 11, d);
    EXPECT_FALSE(w.ChannelAutoRange[1]);
    EXPECT_EQ(w.ChannelSensitivity[1], 4);
    w.ChooseCoupling(1, 0);
    // An index of -1, a list with nothing selected, must not overwrite the coupling chosen just
    // before.
    w.ChooseCoupling(1, -1);
    EXPECT_EQ(w.ChannelCoupling[1], 0);
}

TEST(ChannelWorkingCopy, ApplyWritesChannelByChannelThenTheMode) {
    FakeChannelSettings s;
    FakeChannelDriver d;
    TChannelWorkingCopy w;
    w.UnpackMeasureMode(mCh1);
    w.ChannelSensitivity[1] = 0.8L;
    w.ChannelCoupling[1] = 0;
    w.ChannelDCLevel[1] = 0.5L;
    // With auto ranging on, channel 2's sensitivity must not be written, which is why the expected
    // calls hold no SetSensitivity for it.
    w.ChannelAutoRange[2] = true;
    w.ChannelCoupling[2] = 1;
    w.ChannelDCLevel[2] = 0.2L;
    w.Apply(s, d);
    // The whole sequence is compared, so a changed order inside a channel, or a mode written
    // before the channels, fails as well as a wrong value.
    const std::vector<std::string> expected = {
        "SetSensitivity(1,0.8)", "SetAutoRanging(1,0)", "SetCoupling(1,0)",  "SetDCLevel(1,0.5)",
        "SetAutoRanging(2,1)",   "SetCoupling(2,1)",    "SetDCLevel(2,0.2)", "SetMeasureMode(1)"};
    EXPECT_EQ(s.Calls, expected);
}

TEST(ChannelWorkingCopy, ALiveXYModeStaysForChannelsOneAndTwo) {
    struct Case {
        TMeasureMode Live;
        uint8_t ModeByte;
        TMeasureMode After;
    };
    // ModeByte cannot tell XY from plain channels 1 and 2 once a box has been clicked, so a live
    // XY is kept when the byte is 3. A byte of 1 drops a measured channel and replaces XY, and a
    // live mode other than XY is overwritten.
    const Case cases[] = {{mXY, mCh12, mXY},
                          {mXY, mXY, mXY},
                          {mXY, mCh1, mCh1},
                          {mCh12, mCh2, mCh2},
                          {mCh1, mCh12, mCh12}};
    for (const Case& k : cases) {
        FakeChannelSettings s;
        FakeChannelDriver d;
        s.Mode = k.Live;
        TChannelWorkingCopy w;
        w.Take(s, d);
        // Overwrites what Take loaded, in place of the user's clicks; it has to come after Take
        // and before Apply.
        w.ModeByte = k.ModeByte;
        w.Apply(s, d);
        EXPECT_EQ(s.Mode, k.After) << +k.Live << " " << +k.ModeByte;
    }
}

TEST(ChannelWorkingCopy, RangeLabelAndHeldValueReset) {
    // The second argument is the number of decimals: 1 turns 4 into "4.0" and 3 turns 0.5 into
    // "0.500".
    EXPECT_EQ(DCLevelRangeText(4, 1), "(-4.0 .. 4.0)");
    EXPECT_EQ(DCLevelRangeText(0.5L, 3), "(-0.500 .. 0.500)");
    TDisplayGrid<TVoltDisplaySettings> records{};
    // The first index is the channel and the second one of its displays, 1 to 3. The maximum goes
    // to a huge negative value and the minimum to a huge positive one, so that an ordinary reading
    // replaces both. Channel 1 is checked too, to show that its records stay untouched.
    ResetHeldMinMax(records, 2);
    for (int d = 1; d <= 3; ++d) {
        EXPECT_EQ(records[2][d].rMaxValue, -1.1e4932L);
        EXPECT_EQ(records[2][d].rMinValue, 1.1e4932L);
        EXPECT_TRUE(records[2][d].bResetIndicatorRange);
        EXPECT_EQ(records[1][d].rMaxValue, 0);
        EXPECT_FALSE(records[1][d].bResetIndicatorRange);
    }
    ResetHeldMinMax(records, 5); // no such channel: nothing
}

// ------------------------------------------------------------ the form

class ChannelDialog : public CoreFixture {
protected:
    void TearDown() override {
        // The dialog is made without an owner, so the fixture has to free it, and does so before
        // the base class takes its own setup down.
        if (Dlg) Dlg->Free();
        CoreFixture::TearDown();
    }
    // The dialog made and created over the fakes, its lists and tabs filled
    // as the language routine fills them.
    TChannelSettingsDialog& Make() {
        Dlg = new TChannelSettingsDialog(nullptr);
        // The sources must be in place before FormCreate, which already adapts the form to the
        // driver's channel count.
        Dlg->SettingsAccess = &Settings;
        Dlg->DriverInfo = &Driver;
        Dlg->DisplayRecords = &Records;
        // As an earlier language run for two channels left them.
        if (Dlg->TabSet->Tabs()->Count() < 2) Dlg->TabSet->Tabs()->Add("Channel 2");
        Dlg->FormCreate(Dlg);
        // The order matters, because the code maps items by position: item k is range k + 1 and
        // the automatic item must come last, giving 11 in all.
        for (int k = 0; k < 10; ++k)
            Dlg->InputRangeComboBox->Items()->Add("r" + std::to_string(k));
        Dlg->InputRangeComboBox->Items()->Add("auto");
        Dlg->CouplingComboBox->Items()->Add("AC");
        Dlg->CouplingComboBox->Items()->Add("DC");
        TStrings* tabs = Dlg->TabSet->Tabs();
        // Adds just the tabs still lacking. With two present, a four-channel driver gets channels
        // 3 and 4, and a single-channel driver gets none, so the tab count that FormCreate left
        // can be checked.
        for (int c = 1; c <= Driver.Channels; ++c)
            if (c > tabs->Count()) tabs->Add("Channel " + std::to_string(c));
        return *Dlg;
    }
    // Showing the form loads the working copy, so a test has to set Settings and Driver before
    // this call. Later changes go through the controls or through Work.
    TChannelSettingsDialog& Shown() {
        Make();
        Dlg->FormShow(Dlg);
        return *Dlg;
    }
    void Tab(int t) { Dlg->TabSet->SetTabIndex(t); }
    // The user picks an item of a list.
    void Pick(TComboBox* box, int item) {
        // The handler is called explicitly after the selection, so a test does not depend on
        // SetItemIndex raising the change event itself.
        box->SetItemIndex(item);
        box->OnChange(box);
    }

    FakeChannelSettings Settings;
    FakeChannelDriver Driver;
    TDisplayGrid<TVoltDisplaySettings> Records{};
    TChannelSettingsDialog* Dlg = nullptr;
};

TEST_F(ChannelDialog, MeasureBoxOnTwoChannels) {
    Settings.Mode = mCh1;
    Shown();
    EXPECT_TRUE(Dlg->EnableChMeasure->Checked());
    EXPECT_FALSE(Dlg->EnableChMeasure->Enabled());
    Tab(1);
    EXPECT_FALSE(Dlg->EnableChMeasure->Checked());
    // Channel 2 is not measured, so its box is clear but free to be ticked; the locked box belongs
    // to channel 1, the last one measured.
    EXPECT_TRUE(Dlg->EnableChMeasure->Enabled());
    // An unmeasured channel's controls are off.
    EXPECT_FALSE(Dlg->InputRangeComboBox->Enabled());
    EXPECT_FALSE(Dlg->ResetMinMaxButton->Enabled());
    EXPECT_EQ(Dlg->Work.ModeByte, mCh1) << "tab changes leave the mode";
}

TEST_F(ChannelDialog, ClearingChannelTwoLeavesChannelOneAlone) {
    Settings.Mode = mCh12;
    Shown();
    EXPECT_TRUE(Dlg->EnableChMeasure->Enabled());
    Tab(1);
    Dlg->EnableChMeasure->SetChecked(false); // runs the click handler
    EXPECT_EQ(Dlg->Work.ModeByte, mCh1);
    EXPECT_FALSE(Dlg->CouplingComboBox->Enabled());
    // Channel 1's box was free when the form opened with two measured channels. Coming back must
    // work the lock out again from the changed mode.
    Tab(0);
    EXPECT_TRUE(Dlg->EnableChMeasure->Checked());
    EXPECT_FALSE(Dlg->EnableChMeasure->Enabled());
    EXPECT_TRUE(Dlg->CouplingComboBox->Enabled());
    Dlg->OKBtnClick(Dlg->OKBtn);
    EXPECT_EQ(Settings.Mode, mCh1);
}

TEST_F(ChannelDialog, XYModeSurvivesOK) {
    Settings.Mode = mXY;
    Shown();
    Dlg->OKBtnClick(Dlg->OKBtn);
    EXPECT_EQ(Settings.Mode, mXY);

    // Channel 2 off and on again: channels 1 and 2, which XY measures.
    Dlg->FormShow(Dlg);
    Tab(1);
    Dlg->EnableChMeasure->SetChecked(false);
    Dlg->EnableChMeasure->SetChecked(true);
    // Clearing channel 2 and ticking it again ends at 1 + 2 = 3, no longer XY. OK still keeps XY,
    // because the live mode is XY and the byte names the same two channels.
    EXPECT_EQ(Dlg->Work.ModeByte, mCh12);
    Dlg->OKBtnClick(Dlg->OKBtn);
    EXPECT_EQ(Settings.Mode, mXY);
}

TEST_F(ChannelDialog, RangeListFollowsTheChannel) {
    Settings.Sensitivity[1] = 0.8000001L;
    Settings.Auto[2] = true;
    // The driver's flag is the one that moves the list to the automatic item 10; the settings'
    // flag alone would not.
    Driver.Auto[2] = true;
    Shown();
    EXPECT_EQ(Dlg->InputRangeComboBox->ItemIndex(), 3);
    Tab(1);
    EXPECT_EQ(Dlg->InputRangeComboBox->ItemIndex(), 10);
    // A range that matches no item leaves the list where it was.
    Dlg->Work.ChannelAutoRange[1] = false;
    // The list still shows item 10 from channel 2. Since 0.3 lies between ranges 0.2 and 0.4,
    // returning to channel 1 finds no item and 10 stays selected.
    Dlg->Work.ChannelSensitivity[1] = 0.3L;
    Tab(0);
    EXPECT_EQ(Dlg->InputRangeComboBox->ItemIndex(), 10);
}

TEST_F(ChannelDialog, ChoosingRangesAndOK) {
    Settings.Sensitivity[1] = 0.8L;
    Settings.Sensitivity[2] = 8;
    Shown();
    Pick(Dlg->InputRangeComboBox, 10);
    EXPECT_TRUE(Dlg->Work.ChannelAutoRange[1]);
    EXPECT_EQ(Dlg->Work.ChannelSensitivity[1], 0.8L);
    Tab(1);
    Pick(Dlg->InputRangeComboBox, 5);
    Pick(Dlg->CouplingComboBox, 0);
    EXPECT_FALSE(Dlg->Work.ChannelAutoRange[2]);
    // Drops anything logged so far, so that the comparison below covers just the writes made by
    // OK.
    Settings.Calls.clear();
    Dlg->OKBtnClick(Dlg->OKBtn);
    // Channel 1 is automatic, so its sensitivity is not written. Channel 2 had item 5 picked,
    // which is range 6 and gives 4, and coupling item 0 is stored as 0.
    const std::vector<std::string> expected = {
        "SetAutoRanging(1,1)", "SetCoupling(1,1)", "SetDCLevel(1,0)", "SetSensitivity(2,4)",
        "SetAutoRanging(2,0)", "SetCoupling(2,0)", "SetDCLevel(2,0)", "SetMeasureMode(3)"};
    EXPECT_EQ(Settings.Calls, expected);
}

TEST_F(ChannelDialog, DCLevelPerTab) {
    Settings.Dc[1] = 0.5L;
    Settings.Dc[2] = 0.2L;
    // Channel 1's level is taken from the driver when the form is shown, so it must agree with the
    // settings for 0.5 to come back unchanged.
    Driver.Dc[1] = 0.5L;
    Driver.Limit[2] = 0.4L;
    Driver.Figures[2] = 3;
    Shown();
    EXPECT_EQ(Dlg->DCLevelNumberEdit->Value(), 0.5L);
    EXPECT_EQ(Dlg->DCLevelRangeLabel->Caption(), "(-4.0 .. 4.0)");
    Tab(1);
    EXPECT_EQ(Dlg->DCLevelNumberEdit->Value(), 0.2L);
    EXPECT_EQ(Dlg->DCLevelRangeLabel->Caption(), "(-0.400 .. 0.400)");
    // One edit serves both channels, each with its own limit. Going back and then pressing OK
    // shows that neither the 0.2 nor the narrower limit of 0.4 leaks into channel 1.
    Tab(0);
    EXPECT_EQ(Dlg->DCLevelNumberEdit->Value(), 0.5L);
    Dlg->OKBtnClick(Dlg->OKBtn);
    EXPECT_EQ(Settings.Dc[1], 0.5L);
    EXPECT_EQ(Settings.Dc[2], 0.2L);
}

TEST_F(ChannelDialog, ChannelOneTakesTheDriversDCLevelAndEditsCount) {
    Settings.Dc[1] = 0.1L;
    Driver.Dc[1] = 0.7L;
    Shown();
    EXPECT_EQ(Dlg->Work.ChannelDCLevel[1], 0.7L);
    Tab(1);
    Dlg->DCLevelNumberEdit->SetValue(-1.5L);
    // The driver's limit for channel 2 is 4, so 9 is cut to 4. This second edit also replaces the
    // -1.5, and OK writes 4.
    Dlg->DCLevelNumberEdit->SetValue(9); // kept within the limit
    Dlg->OKBtnClick(Dlg->OKBtn);
    EXPECT_EQ(Settings.Dc[1], 0.7L);
    EXPECT_EQ(Settings.Dc[2], 4);
}

TEST_F(ChannelDialog, WithoutDCLevelTheSettingStays) {
    Driver.DcLevel = false;
    // Without a DC level the driver reports a limit and a level of 0. Neither may reach the
    // setting: taking the level, or clamping to the limit, would turn 0.3 into 0.
    Driver.Limit[1] = 0;
    Driver.Dc[1] = 0;
    Settings.Dc[1] = 0.3L;
    Shown();
    EXPECT_FALSE(Dlg->DCLevelLabel->Visible());
    EXPECT_FALSE(Dlg->DCLevelNumberEdit->Visible());
    EXPECT_FALSE(Dlg->DCLevelRangeLabel->Visible());
    Dlg->OKBtnClick(Dlg->OKBtn);
    EXPECT_EQ(Settings.Dc[1], 0.3L);
}

TEST_F(ChannelDialog, ResetActsAtOnceAndCancelKeepsIt) {
    Shown();
    Tab(1);
    Dlg->ResetMinMaxButton->Click();
    for (int d = 1; d <= 3; ++d) {
        EXPECT_EQ(Records[2][d].rMaxValue, -1.1e4932L);
        EXPECT_EQ(Records[2][d].rMinValue, 1.1e4932L);
        EXPECT_TRUE(Records[2][d].bResetIndicatorRange);
        EXPECT_FALSE(Records[1][d].bResetIndicatorRange);
    }
    // Cancel discards the working copy, but the reset went straight to the display records and is
    // not undone.
    Dlg->CancelBtn->Click();
    EXPECT_EQ(Dlg->ModalResult(), mrCancel);
    EXPECT_TRUE(Records[2][1].bResetIndicatorRange);
    EXPECT_EQ(Records[2][3].rMinValue, 1.1e4932L);
    // The log was not cleared before, so this also shows that opening the form, changing tabs and
    // resetting write nothing to the settings.
    EXPECT_TRUE(Settings.Calls.empty());
}

TEST_F(ChannelDialog, CtrlTabWrapsAround) {
    Driver.Channels = 4;
    Shown();
    ASSERT_EQ(Dlg->TabSet->Tabs()->Count(), 4);
    struct Case {
        int From;
        TShiftState Shift;
        int To;
    };
    // With four tabs, 3 + 1 wraps to 0, and with Shift 0 - 1 wraps to 3. The other two rows move
    // by one without wrapping.
    const Case cases[] = {
        {3, {ssCtrl}, 0}, {0, {ssCtrl}, 1}, {0, {ssCtrl, ssShift}, 3}, {2, {ssCtrl, ssShift}, 1}};
    for (const Case& k : cases) {
        Tab(k.From);
        uint16_t key = VK_TAB;
        Dlg->FormKeyDown(Dlg, key, k.Shift);
        EXPECT_EQ(Dlg->TabSet->TabIndex(), k.To) << k.From;
        // The key is passed by reference, and 0 tells the caller that the stroke has been used up.
        EXPECT_EQ(key, 0);
    }
    uint16_t plain = VK_TAB;
    Dlg->FormKeyDown(Dlg, plain, {});
    EXPECT_EQ(plain, VK_TAB) << "Tab alone is left to the form";
    // Windows sends this message to ask which keys a control wants for itself. Without these bits,
    // dialog navigation could take Tab before the form's key handler sees it.
    EXPECT_EQ(Dlg->Perform(WM_GETDLGCODE) & (DLGC_WANTTAB | DLGC_WANTALLKEYS),
              DLGC_WANTTAB | DLGC_WANTALLKEYS);
}

TEST_F(ChannelDialog, LayoutAndSingleChannel) {
    Driver.Channels = 1;
    // The form is created but not shown, so the layout checked below comes from FormCreate alone.
    Make();
    EXPECT_EQ(Dlg->ClientHeight(), 229);
    EXPECT_EQ(Dlg->EnableChMeasure->Top(), 138);
    EXPECT_EQ(Dlg->ResetMinMaxButton->Top(), 168);
    // A second tab was added before FormCreate, so a count of 1 means that it was removed for the
    // single-channel driver.
    EXPECT_EQ(Dlg->TabSet->Tabs()->Count(), 1);
    EXPECT_FALSE(Dlg->EnableChMeasure->Visible());
    for (TSpeedButton* b : {Dlg->BncBtn, Dlg->VoltBtn, Dlg->AmpBtn, Dlg->OhmBtn})
        EXPECT_FALSE(b->Visible());
    EXPECT_FALSE(Dlg->HelpBtn->Visible());
    EXPECT_EQ(Dlg->OKBtn->ModalResult(), mrOk);
    EXPECT_EQ(Dlg->CancelBtn->ModalResult(), mrCancel);
}

// ------------------------------------------------------------ live sources

using ChannelDialogLive = VoltDialogFixture<TChannelSettingsDialog>;

TEST_F(ChannelDialogLive, WritesTheLiveSettings) {
    TSettings& live = *Services->Setting;
    for (int c = 1; c <= 2; ++c) {
        Driver->rDcLimit[c] = 4;
        Driver->bySigFigures[c] = 1;
        Driver->bAutoRanging[c] = false; // the working copy takes the driver's flag
        live.SetAutoRanging(c, false);
        // Range 4 is item 3 in the list, which is checked after the form is shown. Auto ranging is
        // off in both driver and settings, so the list follows this value.
        live.SetSensitivity(c, Driver->GetRangeByIndex(4));
    }
    // Driver and settings get the same level because channel 1 takes the driver's; otherwise OK
    // would write a different value than the one set here.
    Driver->rDcLevel[1] = 0.5L;
    live.SetDCLevel(1, 0.5L);
    live.SetmMeasureMode(mXY);
    Dlg = new TChannelSettingsDialog(nullptr);
    // The form's own creation event runs here and has to find the live sources itself, since no
    // access pointers are assigned as they are over the fakes.
    Dlg->AfterConstruction(); // OnCreate over the launcher's driver
    EXPECT_EQ(ChannelSettingsDialog, Dlg);
    for (int k = 0; k < 10; ++k)
        Dlg->InputRangeComboBox->Items()->Add("r");
    Dlg->InputRangeComboBox->Items()->Add("auto");
    Dlg->CouplingComboBox->Items()->Add("AC");
    Dlg->CouplingComboBox->Items()->Add("DC");
    Dlg->TabSet->Tabs()->Add("Channel 2");
    Dlg->FormShow(Dlg);
    EXPECT_EQ(Dlg->InputRangeComboBox->ItemIndex(), 3);
    EXPECT_EQ(Dlg->DCLevelRangeLabel->Caption(), "(-4.0 .. 4.0)");
    Dlg->TabSet->SetTabIndex(1);
    Dlg->DCLevelNumberEdit->SetValue(0.2L);
    Dlg->CouplingComboBox->SetItemIndex(0);
    Dlg->CouplingComboBox->OnChange(Dlg->CouplingComboBox);
    Dlg->OKBtnClick(Dlg->OKBtn);
    EXPECT_EQ(live.GetDCLevel(1), 0.5L);
    EXPECT_EQ(live.GetDCLevel(2), 0.2L);
    EXPECT_EQ(live.GetCoupling(2), 0);
    EXPECT_FALSE(live.GetAutoRanging(1));
    // Both channels stayed on, so the live XY mode outlasts OK here too.
    EXPECT_EQ(live.mMeasureMode(), mXY);
    Dlg->Free();
    // Cleared so that no pointer to the freed dialog stays in the fixture. Freeing must also reset
    // the global pointer, which is checked next.
    Dlg = nullptr;
    EXPECT_EQ(ChannelSettingsDialog, nullptr);
}

// The hidden input-kind row of channel 2, with the Tags 0..3 of the kinds.
// The tab refresh at the end enables the lists and the edit of a measured
// channel again; the labels keep what the kind allows.
TEST_F(ChannelDialogLive, InputKindOfChannelTwo) {
    TSettings& live = *Services->Setting;
    Driver->bAutoRanging[2] = false;
    live.SetAutoRanging(2, false);
    live.SetSensitivity(2, 0.3L); // no range item: the kind's positioning stays
    live.SetOhmMeterSens(OhmRange2K);
    live.SetAmpMeterSens(AmpRange200m);
    live.SetmMeasureMode(mCh12);
    Dlg = new TChannelSettingsDialog(nullptr);
    Dlg->AfterConstruction();
    for (int k = 0; k < 10; ++k)
        Dlg->InputRangeComboBox->Items()->Add("r");
    Dlg->InputRangeComboBox->Items()->Add("auto");
    Dlg->TabSet->Tabs()->Add("Channel 2");
    Dlg->FormShow(Dlg);
    // Set after showing, so the working copy still holds 0.3, which matches no item. The scope and
    // volt kinds can then place the list from the live range 5, item 4, and the tab refresh leaves
    // it there.
    live.SetSensitivity(2, Driver->GetRangeByIndex(5));
    struct Case {
        TSpeedButton* Button;
        int Tag;
        TCh2MeasureMode Mode;
        bool Coupling, DcLevel;
        int RangeItem;
    };
    // The ohm and amp kinds place the list from their own sensitivity, whose numbers start at 1,
    // hence the minus 1. The scope and volt kinds use channel 2's sensitivity instead.
    const Case cases[] = {{Dlg->OhmBtn, 1, OhmMeasure, false, false, OhmRange2K - 1},
                          {Dlg->AmpBtn, 2, AmpMeasure, true, false, AmpRange200m - 1},
                          {Dlg->BncBtn, 3, ScopeMeasure, true, true, 4},
                          {Dlg->VoltBtn, 0, VoltMeasure, true, true, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Tag);
        // Clears the selection before each click, so that an expected item cannot simply be left
        // over from the row before, as with the last two rows, which both expect 4.
        Dlg->InputRangeComboBox->SetItemIndex(-1);
        // The handler learns the kind from the button's Tag, so the Tag must be set before the
        // call.
        k.Button->SetTag(k.Tag);
        Dlg->Ch2InputSelectClick(k.Button);
        EXPECT_EQ(live.AVOMeasureMode(), k.Mode);
        EXPECT_EQ(Dlg->CouplingLabel->Enabled(), k.Coupling);
        EXPECT_EQ(Dlg->DCLevelLabel->Enabled(), k.DcLevel);
        EXPECT_EQ(Dlg->InputRangeComboBox->ItemIndex(), k.RangeItem);
        EXPECT_TRUE(Dlg->CouplingComboBox->Enabled());
    }
}

} // namespace
} // namespace kardeno::test
