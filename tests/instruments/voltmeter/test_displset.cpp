// The display settings dialog: its plain rules over fake sources, then the
// form headless over a voltmeter window whose language routine filled its
// lists (marker texts), with the live settings and driver.
#include "chanset_fakes.h"
#include "components/numedit.h"
#include "components/voltdisp.h"
#include "core/marker_texts.h"
#include "instruments/voltmeter/displset.h"
#include "platform/keys.h"
#include "platform/messages.h"
#include "voltwindow_fixture.h"

#include <gtest/gtest.h>

namespace kardeno::test {
namespace {

// ------------------------------------------------------------ plain rules

TEST(DisplayRules, TabsForTheMeasuredChannels) {
    struct Case {
        TMeasureMode Mode;
        int Channels;
        std::vector<int> TabChannels; // three tabs each, displays 1, 2, 3
    };
    const Case cases[] = {{mCh12, 2, {1, 2}},
                          {mCh2, 2, {2}},
                          {mCh1234, 2, {1, 2}}, // none beyond the instrument
                          {mCh1234, 4, {1, 2, 3, 4}},
                          {mXY, 2, {1, 2}},
                          {mNone, 2, {1}}}; // nothing measured: channel 1
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.Mode) + " on " + std::to_string(k.Channels));
        FakeChannelSettings s;
        s.Mode = k.Mode;
        std::vector<TDisplayTab> expected;
        for (int c : k.TabChannels)
            for (int d = 1; d <= 3; ++d)
                expected.push_back({c, d});
        EXPECT_EQ(DisplayTabMap(s, k.Channels), expected);
    }
    EXPECT_EQ(DisplayTabText("Display", {1, 2}), "Display 2,1");
}

TEST(DisplayRules, OnlyOtherChannelKindsWidenASingleChannelMode) {
    // The kinds that need the other channel, channel 1 and channel 2.
    const std::vector<int> needs1 = {1, 4, 5, 6, 7, 8, 9, 16, 17};
    const std::vector<int> needs2 = {0, 4, 5, 6, 7, 8, 9, 16, 17};
    for (int kind = 0; kind < 18; ++kind) {
        SCOPED_TRACE(kind);
        const bool widens1 = std::find(needs1.begin(), needs1.end(), kind) != needs1.end();
        const bool widens2 = std::find(needs2.begin(), needs2.end(), kind) != needs2.end();
        TDisplayGrid<TVoltDisplaySettings> records{};
        for (int d = 1; d <= 3; ++d)
            records[2][d].byDisplayValue = dvCh2;                  // each channel on its own
        records[1][3].byDisplayValue = static_cast<uint8_t>(kind); // any display counts
        EXPECT_EQ(ModeAfterDisplayChange(mCh1, records, 2), widens1 ? mCh12 : mCh1);
        records[2][1].byDisplayValue = static_cast<uint8_t>(kind);
        records[1][3].byDisplayValue = 0;
        EXPECT_EQ(ModeAfterDisplayChange(mCh2, records, 2), widens2 ? mCh12 : mCh2);
        // Other modes never change.
        records[1][1].byDisplayValue = 9;
        EXPECT_EQ(ModeAfterDisplayChange(mXY, records, 2), mXY);
        EXPECT_EQ(ModeAfterDisplayChange(mCh13, records, 4), mCh13);
        // Nor on an instrument of one channel.
        EXPECT_EQ(ModeAfterDisplayChange(mCh1, records, 1), mCh1);
    }
}

TEST(DisplayRules, FrequencyAndDutyCycleOnOneMeasuredChannel) {
    FakeChannelSettings s;
    s.Mode = mCh12;
    TDisplayGrid<TVoltDisplaySettings> records{};
    records[1][2].byMeasurement = mkDutyCycle;
    records[3][1].byMeasurement = mkFrequency; // not measured: not compared
    TDisplayWorkingCopy w;
    w.Take(s, 4, records);
    struct Case {
        int Tab;
        int Measurement;
        bool Allowed;
    };
    const Case cases[] = {{3, mkFrequency, false},
                          {5, mkDutyCycle, false},
                          {3, mkMean, true},
                          {0, mkFrequency, true}, // the same channel
                          {2, mkDutyCycle, true}};
    for (const Case& k : cases)
        EXPECT_EQ(w.MeasurementAllowed(k.Tab, k.Measurement), k.Allowed)
            << k.Tab << " " << k.Measurement;
    s.Mode = mCh1;
    w.Take(s, 4, records);
    EXPECT_TRUE(w.MeasurementAllowed(0, mkFrequency)) << "channel 3 is not measured";
}

TEST(DisplayRules, DisplayValueListOfEachChannelCount) {
    EXPECT_EQ(DisplayValueKinds(1), (std::vector<int>{0, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(DisplayValueKinds(2).size(), 16u);
    EXPECT_EQ(DisplayValueKinds(4).size(), 18u);
    EXPECT_EQ(DisplayValueItem(DisplayValueKinds(2), dvProduct), 2);
    EXPECT_EQ(DisplayValueKind(DisplayValueKinds(2), 2, 0), dvProduct);
    // A kind the list lacks shows no item, and no item keeps the kind.
    EXPECT_EQ(DisplayValueItem(DisplayValueKinds(1), dvProduct), -1);
    EXPECT_EQ(DisplayValueKind(DisplayValueKinds(1), -1, dvProduct), dvProduct);
    EXPECT_EQ(DisplayValueKind(DisplayValueKinds(1), 7, dvProduct), dvProduct);
}

// ------------------------------------------------------------ the form

// The dialog over a voltmeter window on the live settings and driver; the
// window's language routine has filled the dialog's lists with marker texts.
class DisplayDialog : public VoltWindowFixture<TVoltMeter> {
protected:
    DisplayDialog() : VoltWindowFixture(Texts) {}
    void SetUp() override {
        VoltWindowFixture::SetUp();
        for (int k = 0; k < 12; ++k)
            Services->MenuTables.UnitsMenuTexts[k] = {"u" + std::to_string(k),
                                                      "unit " + std::to_string(k)};
    }
    // The window on n channels in mode with its language applied, and the
    // dialog created.
    void Open(int n, TMeasureMode mode) {
        Make(n);
        Window->ApplyLanguage();
        Live().SetmMeasureMode(mode);
        Displays->FormCreate(Displays);
    }
    // The dialog shown (opened first when it is not).
    TDisplaySettingsDialog& Shown(int n, TMeasureMode mode) {
        if (!Window) Open(n, mode);
        Displays->FormShow(Displays);
        return *Displays;
    }
    TDisplayGrid<TVoltDisplaySettings>& Records() { return Window->DisplaySettings(); }
    std::vector<std::string> TabCaptions() {
        std::vector<std::string> tabs;
        for (int t = 0; t < Displays->DisplayTabSet->Tabs()->Count(); ++t)
            tabs.push_back(Displays->DisplayTabSet->Tabs()->Strings(t));
        return tabs;
    }
    void Tab(int t) { Displays->DisplayTabSet->SetTabIndex(t); }
    // The user picks an item of a list.
    void Pick(TComboBox* box, int item) {
        box->SetItemIndex(item);
        if (box->OnChange) box->OnChange(box);
    }
    // The display-value item the language routine captioned for kind.
    static std::string KindText(int kind) { return "m" + std::to_string(8584 + 21 * kind); }

    TMarkerTexts Texts;
};

TEST_F(DisplayDialog, TabsOfTheMeasuredChannels) {
    Shown(2, mCh12);
    const std::vector<std::string> both = {"a30037 1,1", "a30037 2,1", "a30037 3,1",
                                           "a30037 1,2", "a30037 2,2", "a30037 3,2"};
    EXPECT_EQ(TabCaptions(), both);
    EXPECT_EQ(Displays->DisplayTabSet->TabIndex(), 0);

    // Shown again on channel 2 alone: three tabs, for channel 2.
    Tab(4);
    Live().SetmMeasureMode(mCh2);
    Displays->FormShow(Displays);
    EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"a30037 1,2", "a30037 2,2", "a30037 3,2"}));
    EXPECT_EQ(Displays->DisplayTabSet->TabIndex(), 0);
    EXPECT_EQ(Displays->cbMeasurement->ItemIndex(), Records()[2][1].byMeasurement);

    // Nothing measured: channel 1's three displays.
    Live().SetmMeasureMode(mNone);
    Displays->FormShow(Displays);
    EXPECT_EQ(TabCaptions(), (std::vector<std::string>{"a30037 1,1", "a30037 2,1", "a30037 3,1"}));
}

TEST_F(DisplayDialog, LayoutRangesAndButtons) {
    TDisplaySettingsDialog& dlg = Shown(2, mCh12);
    EXPECT_EQ(dlg.ClientWidth(), 579);
    EXPECT_EQ(dlg.ClientHeight(), 383);
    EXPECT_EQ(dlg.DisplayTabSet->Top() + dlg.DisplayTabSet->Height(), dlg.ClientHeight());
    EXPECT_EQ(dlg.lblImpedanceRange->Caption(), "(0.00001 .. 20000.000)");
    EXPECT_EQ(dlg.lblUnitsGainRange->Caption(), "(-10000.000 .. 10000.000)");
    for (TLabel* l : {dlg.lblLowRange, dlg.lblHighRange, dlg.lblRelativeRange})
        EXPECT_EQ(l->Caption(), "(-10000000.000 .. 10000000.000)");
    // Values outside a range are refused.
    dlg.neImpedance->SetValue(0);
    EXPECT_EQ(dlg.neImpedance->Value(), 0.00001L);
    dlg.neUnitsGain->SetValue(-20000);
    EXPECT_EQ(dlg.neUnitsGain->Value(), -10000);
    EXPECT_EQ(dlg.cbUnitsOfMeasure->MaxLength(), 5);
    EXPECT_EQ(dlg.cbUnitsOfMeasure->Style(), csDropDown);
    EXPECT_EQ(dlg.cbMeasurement->Style(), csDropDownList);
    // The rows: controls at 192, 32 pixels apart from 16, the buttons at 460.
    EXPECT_EQ(dlg.cbMeasurement->Top(), 16);
    EXPECT_EQ(dlg.neRelativeValue->Top(), 16 + 8 * 32);
    EXPECT_EQ(dlg.neImpedance->Left(), 192);
    EXPECT_EQ(dlg.lblImpedanceRange->Left(), 359);
    EXPECT_EQ(dlg.CancelBtn->Top(), 48);
    EXPECT_LE(dlg.chkShowIndicator->Top() + dlg.chkShowIndicator->Height(),
              dlg.DisplayTabSet->Top());
    EXPECT_FALSE(dlg.HelpBtn->Visible());
    EXPECT_EQ(dlg.OKBtn->ModalResult(), mrOk);
    EXPECT_TRUE(dlg.OKBtn->Default());
    EXPECT_TRUE(dlg.CancelBtn->Cancel());
    EXPECT_EQ(dlg.FormStyle(), fsStayOnTop);
}

TEST_F(DisplayDialog, TabsStoreIntoTheWorkingCopyAndOnlyOKWritesBack) {
    Open(2, mCh12);
    Records()[1][2].rUnitsGain = 4;
    Records()[1][2].nUnitsOfMeasure = kUserDefinedUnit;
    Records()[1][2].sUnitsOfMeasure = "rpm";
    TDisplaySettingsDialog& dlg = Shown(2, mCh12);
    dlg.neUnitsGain->SetValue(2.5L);
    dlg.neLowValue->SetValue(-3);
    dlg.chkShowIndicator->SetChecked(false);
    Pick(dlg.cbSignDigits, 2);
    Tab(1);
    EXPECT_EQ(dlg.neUnitsGain->Value(), 4);
    EXPECT_EQ(dlg.cbUnitsOfMeasure->ItemIndex(), -1);
    EXPECT_EQ(dlg.cbUnitsOfMeasure->Text(), "rpm");
    Tab(0);
    EXPECT_EQ(dlg.neUnitsGain->Value(), 2.5L);
    EXPECT_FALSE(dlg.chkShowIndicator->Checked());
    EXPECT_EQ(dlg.cbSignDigits->ItemIndex(), 2);
    EXPECT_EQ(Records()[1][1].rUnitsGain, 1) << "the window's records wait for OK";

    // Cancel drops the copy; the next show starts from the window's records.
    dlg.CancelBtn->Click();
    EXPECT_EQ(dlg.ModalResult(), mrCancel);
    dlg.FormShow(&dlg);
    EXPECT_EQ(dlg.neUnitsGain->Value(), 1);
    EXPECT_TRUE(dlg.chkShowIndicator->Checked());
}

TEST_F(DisplayDialog, OKWritesWholeRecordsAndRelativeCaptions) {
    Open(2, mCh12);
    Records()[2][3].rHysteresis = 7; // a field the dialog does not show
    TDisplaySettingsDialog& dlg = Shown(2, mCh12);
    Tab(5); // display 3 of channel 2
    dlg.chkRelativeMeasuring->SetChecked(true);
    dlg.neRelativeValue->SetValue(1.25L);
    dlg.neImpedance->SetValue(50);
    dlg.cbUnitsOfMeasure->SetText("kWh/d"); // typed: no item
    Pick(dlg.cbDisplayMeasuredValue, dlg.cbDisplayMeasuredValue->Items()->IndexOf(KindText(4)));
    Tab(0);
    Pick(dlg.cbUnitsOfMeasure, 3);
    dlg.OKBtn->Click();
    EXPECT_EQ(dlg.ModalResult(), mrOk);

    const TVoltDisplaySettings& r = Records()[2][3];
    EXPECT_TRUE(r.bRelativeMeasuring);
    EXPECT_EQ(r.rRelativeValue, 1.25L);
    EXPECT_EQ(r.rImpedance, 50);
    EXPECT_EQ(r.nUnitsOfMeasure, kUserDefinedUnit);
    EXPECT_EQ(r.sUnitsOfMeasure, "kWh/d");
    EXPECT_EQ(r.byDisplayValue, dvProduct);
    EXPECT_EQ(r.rHysteresis, 7);
    EXPECT_EQ(Records()[1][1].nUnitsOfMeasure, 3);
    EXPECT_EQ(Records()[1][1].sUnitsOfMeasure, "unit 3");
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d)
            EXPECT_EQ(Window->DisplayGroups[c][d].Display->RelMeasCaption(),
                      c == 2 && d == 3 ? "R" : "")
                << c << "," << d;

    // Shown again, the product item is selected for the stored kind.
    dlg.FormShow(&dlg);
    Tab(5);
    EXPECT_EQ(dlg.cbDisplayMeasuredValue->Text(), KindText(4));
}

TEST_F(DisplayDialog, FrequencyOnChannelTwoRevertsWhileChannelOneMeasuresDutyCycle) {
    Open(2, mCh12);
    Records()[1][2].byMeasurement = mkDutyCycle;
    Records()[2][1].byMeasurement = mkMean;
    TDisplaySettingsDialog& dlg = Shown(2, mCh12);
    Tab(3); // display 1 of channel 2
    Pick(dlg.cbMeasurement, mkFrequency);
    EXPECT_EQ(dlg.cbMeasurement->ItemIndex(), mkMean);
    EXPECT_TRUE(Dialogs.Boxes.empty()) << "without a message";
    Pick(dlg.cbMeasurement, mkPower);
    EXPECT_EQ(dlg.cbMeasurement->ItemIndex(), mkPower);
    // Channel 1 may take frequency on another of its displays.
    Tab(0);
    Pick(dlg.cbMeasurement, mkFrequency);
    EXPECT_EQ(dlg.cbMeasurement->ItemIndex(), mkFrequency);
    dlg.OKBtn->Click();
    EXPECT_EQ(Records()[1][1].byMeasurement, mkFrequency);
    EXPECT_EQ(Records()[2][1].byMeasurement, mkPower);
}

TEST_F(DisplayDialog, OKWidensChannelOneOnlyForValuesOfBothChannels) {
    struct Case {
        int Kind;
        TMeasureMode After;
    };
    const Case cases[] = {{dvSum, mCh12}, {dvMax, mCh1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Kind);
        if (!Window) Open(2, mCh1);
        Live().SetmMeasureMode(mCh1);
        Displays->FormShow(Displays);
        ASSERT_EQ(Displays->DisplayTabSet->Tabs()->Count(), 3);
        Tab(1);
        Displays->cbDisplayMeasuredValue->SetText(KindText(k.Kind));
        ASSERT_GE(Displays->cbDisplayMeasuredValue->ItemIndex(), 0);
        Displays->OKBtn->Click();
        EXPECT_EQ(Records()[1][2].byDisplayValue, k.Kind);
        EXPECT_EQ(Live().mMeasureMode(), k.After);
    }
}

TEST_F(DisplayDialog, OneChannelKeepsAKindItsListLacks) {
    Open(1, mCh1);
    Records()[1][1].byDisplayValue = dvProduct;
    TDisplaySettingsDialog& dlg = Shown(1, mCh1);
    EXPECT_EQ(dlg.cbDisplayMeasuredValue->ItemIndex(), -1);
    Tab(1);
    Tab(0);
    dlg.OKBtn->Click();
    EXPECT_EQ(Records()[1][1].byDisplayValue, dvProduct);
    EXPECT_EQ(Live().mMeasureMode(), mCh1) << "a one-channel instrument keeps its mode";
}

// The key flags are added to what the form answers already: a flag that is
// set before stays one flag, whatever bits come with it.
TEST(DisplayDialogKeys, KeyFlagsAreSetNotAdded) {
    struct TAnswering : TDisplaySettingsDialog {
        using TDisplaySettingsDialog::TDisplaySettingsDialog;
        LRESULT Base = 0;
        LRESULT DefaultDialogCode() const override { return Base; }
    };
    auto* dlg = Create<TAnswering>(nullptr);
    for (LRESULT base : {LRESULT{0}, DLGC_WANTTAB, DLGC_WANTTAB | DLGC_WANTALLKEYS,
                         DLGC_WANTARROWS | DLGC_WANTCHARS}) {
        SCOPED_TRACE(base);
        dlg->Base = base;
        EXPECT_EQ(dlg->Perform(WM_GETDLGCODE), base | DLGC_WANTTAB | DLGC_WANTALLKEYS);
    }
    dlg->Free();
}

TEST_F(DisplayDialog, CtrlTabWrapsAroundAndStoresTheTab) {
    TDisplaySettingsDialog& dlg = Shown(2, mCh12);
    struct Case {
        int From;
        TShiftState Shift;
        int To;
    };
    const Case cases[] = {
        {5, {ssCtrl}, 0}, {0, {ssCtrl}, 1}, {0, {ssCtrl, ssShift}, 5}, {3, {ssCtrl, ssShift}, 2}};
    for (const Case& k : cases) {
        Tab(k.From);
        uint16_t key = VK_TAB;
        dlg.FormKeyDown(&dlg, key, k.Shift);
        EXPECT_EQ(dlg.DisplayTabSet->TabIndex(), k.To) << k.From;
        EXPECT_EQ(key, 0);
    }
    uint16_t plain = VK_TAB;
    dlg.FormKeyDown(&dlg, plain, {});
    EXPECT_EQ(plain, VK_TAB) << "Tab alone is left to the form";
    EXPECT_EQ(dlg.Perform(WM_GETDLGCODE), DLGC_WANTTAB | DLGC_WANTALLKEYS);

    // A value typed on a tab goes with it through the keys.
    Tab(2);
    dlg.neHighValue->SetValue(99);
    uint16_t key = VK_TAB;
    dlg.FormKeyDown(&dlg, key, {ssCtrl});
    dlg.OKBtn->Click();
    EXPECT_EQ(Records()[1][3].rHighValue, 99);
}

} // namespace
} // namespace kardeno::test
