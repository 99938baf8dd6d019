// The trigger level and hysteresis dialog: edit ranges, steps and range
// texts; the layout; the refresh after the caller's eight setters (modes
// forced by window triggers and fixed levels, enabled states, settling);
// the user's clicks and typing; captions by language; OK and Cancel.
#include "instruments/scope/triglevhysdlg.h"

#include "scope_dialog_fixture.h"

#include "components/support_numkeys.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// ------------------------------------------------------------ edit ranges

TEST(TrigLevHysRanges, HysteresisLimitsStepsAndTextFollowRangeKindAndLevel) {
    // PreviousMax matters only for kinds that have no formula of their own, such as tkInWindow and
    // tkTVLine, where it comes back unchanged. Rising gives level plus range (2 + 8 = 10), falling
    // gives range minus level (8 - 2 = 6). The minimum is range / 32, so 8 gives 0.25.
    struct Case {
        Extended Range;
        TTrigKind Kind;
        Extended Level, PreviousMax;
        Extended Max, Min;
        // The expected count is twice the rounded number of range / 16 units in the maximum, less
        // one. For range 8 the unit is 0.5: a maximum of 10 holds 20 units, giving 39. A maximum
        // of 0 gives -1, and callers must expect that value.
        int Steps;
        const char* Text;
    };
    const Case cases[] = {
        {8, tkRising, 2, 0, 10, 0.25, 39, "0.250 V .. 10.000 V"},
        {8, tkFalling, 2, 0, 6, 0.25, 23, "0.250 V .. 6.000 V"},
        {8, tkRising, -2, 0, 6, 0.25, 23, "0.250 V .. 6.000 V"},
        {8, tkFalling, 8, 0, 0, 0.25, -1, "0.250 V .. 0.000 V"},  // band leaves no room
        {8, tkRising, -8, 0, 0, 0.25, -1, "0.250 V .. 0.000 V"},  // the same, rising
        {8, tkInWindow, 2, 4, 4, 0.25, 15, "0.250 V .. 4.000 V"}, // window: maximum kept
        {8, tkTVLine, 2, 3, 3, 0.25, 11, "0.250 V .. 3.000 V"},
        {0.8, tkRising, 0.2, 0, 1, 0.025, 39, "0.025 V .. 1.000 V"},
        {8, tkRising, 0.125, 0, 8.125, 0.25, 31, "0.250 V .. 8.125 V"}, // 16.25 steps: 16
        {8, tkRising, 0.375, 0, 8.375, 0.25, 33, "0.250 V .. 8.375 V"}, // 16.75 steps: 17
        {0, tkRising, 0, 0, 0, 0, 0, "0.000 V .. 0.000 V"},             // no step to count in
    };
    for (const Case& c : cases) {
        Extended max = HysteresisMaximum(c.Kind, c.Level, c.Range, c.PreviousMax);
        Extended min = HysteresisMinimum(c.Range);
        // The casts bring Extended down to double for a comparison that tolerates rounding, needed
        // for values such as 0.8 / 32 that have no exact binary form.
        EXPECT_DOUBLE_EQ(static_cast<double>(max), static_cast<double>(c.Max)) << c.Text;
        EXPECT_DOUBLE_EQ(static_cast<double>(min), static_cast<double>(c.Min)) << c.Text;
        EXPECT_EQ(HysteresisSteps(max, c.Range), c.Steps) << c.Text;
        EXPECT_EQ(VoltRangeText(min, max), c.Text);
    }
    EXPECT_EQ(VoltRangeText(-8, 8), "-8.000 V .. 8.000 V");
}

// Uses plain numbers for the font heights, so the arithmetic is checked without a form. The label
// height is odd on purpose of the check: 15 / 2 is 7 in integer division, and a layout that
// rounded up would miss by one.
TEST(TrigLevHysLayout, GroupsFollowEachOtherAndButtonsCloseTheDialog) {
    const int title = 22, label = 15, radio = 17;
    TTrigLevHysLayout l = LayTrigLevHysDialog(470, title, label, radio);
    // The width is 470 less a margin of 8 on both sides, 454; the height is 22 + 16 = 38, so the
    // bevel ends at 46 and the level group starts at 46 + 8 - 7 = 47.
    EXPECT_EQ(l.Bevel, Bounds(8, 8, 454, title + 16));
    EXPECT_EQ(l.Title, Bounds(16, 16, 438, title)); // inside the bevel, centred
    // Each group's frame (half a label below its top) lies 8 below what
    // comes before it.
    EXPECT_EQ(l.Level.Group.Top, l.Bevel.Bottom + 8 - label / 2);
    EXPECT_EQ(l.Hysteresis.Group.Top, l.Level.Group.Bottom + 8 - label / 2);
    EXPECT_EQ(l.Level.Group.Width(), 454);
    // Positions inside a group count from the group's own corner. The first edit lies at 7 + 8 =
    // 15 and ends at 34, the second starts at 42 and ends at 61, and the panel follows at 69.
    EXPECT_EQ(l.Level.FixedEdit, Bounds(160, label / 2 + 8, 100, 19));
    EXPECT_EQ(l.Level.AutoEdit, Bounds(160, l.Level.FixedEdit.Bottom + 8, 100, 19));
    EXPECT_EQ(l.Level.FixedButton.Top, l.Level.FixedEdit.Top + 4);
    EXPECT_EQ(l.Level.RangeLabel, TPoint(268, l.Level.FixedButton.Top));
    EXPECT_EQ(l.Level.UnitLabel, TPoint(268, l.Level.AutoButton.Top));
    EXPECT_EQ(l.Level.Panel, Bounds(24, l.Level.AutoEdit.Bottom + 8, 422, 3 * radio));
    EXPECT_EQ(l.Hysteresis.Panel.Height(), 2 * radio);
    // An ASSERT, because the next check indexes the third button and must not run on a shorter
    // list.
    ASSERT_EQ(l.Level.PanelButtons.size(), 3u);
    // Button positions are relative to the panel, hence x 0 and y 2 * 17 = 34.
    EXPECT_EQ(l.Level.PanelButtons[2], Bounds(0, 2 * radio, 422, radio));
    EXPECT_EQ(l.Level.Group.Height(), l.Level.Panel.Bottom + 6);
    // The buttons are placed from the right edge: 470 - 8 - 125 = 337 for Cancel, then 337 - 8 -
    // 125 = 204 for OK.
    EXPECT_EQ(l.Cancel, Bounds(337, l.Hysteresis.Group.Bottom + 8, 125, 25));
    EXPECT_EQ(l.OK, Bounds(204, l.Cancel.Top, 125, 25));
    EXPECT_EQ(l.ClientHeight, l.Cancel.Bottom + 8);
}

// ---------------------------------------------------------------- dialog

// What the trigger menu's level item passes in, in its order.
struct TFill {
    // Tests name just the members that matter to them and take the rest from these defaults.
    // Designated initializers must follow the declaration order, so reordering the members breaks
    // the tests' braces.
    double Range = 8;
    TTrigKind Kind = tkRising;
    uint8_t LevelMode = 0, HystMode = 0;
    double Level = 2, Hyst = 1;
    int AutoLevel = 50, AutoHyst = 10;
};

// Range and kind go in before level and hysteresis, since the limits of both edits depend on them.
// Tests that look at a settled dialog rely on all eight setters having run.
void Fill(TTrigLevHysDlg* d, const TFill& f) {
    d->SetChannelRange(f.Range);
    d->SetTriggerKind(f.Kind);
    d->SetLevelMode(f.LevelMode);
    d->SetHysteresisMode(f.HystMode);
    d->SetLevel(f.Level);
    d->SetHysteresis(f.Hyst);
    d->SetAutoLevel(f.AutoLevel);
    d->SetAutoHysteresis(f.AutoHyst);
}

// make_tuple copies the values, so a result taken before a refresh stays unchanged and can be
// compared with a later one.
auto Fields(const TTrigLevHysDlg* d) {
    return std::make_tuple(d->rChannelRange, d->rManualLevel, d->rManualHysteresis,
                           d->tkTriggerKind, d->LevelMode, d->HysteresisMode,
                           d->nAutoLevelPercentage, d->nAutoHystPercentage);
}

class TrigLevHysDialog : public ScopeDialogFixture {
protected:
    TTrigLevHysDlg* Make(const TFill& f) {
        // Frees the dialog of the previous case, so a loop can call Make repeatedly; on the first
        // call the pointer is still null.
        FreeAndNil(Dlg);
        Dlg = Create<TTrigLevHysDlg>(&Application);
        Fill(Dlg, f);
        return Dlg;
    }
    void TearDown() override {
        // The dialog goes before the base fixture takes down its own set-up.
        FreeAndNil(Dlg);
        ScopeDialogFixture::TearDown();
    }
    // Counts the clicks of every radio button from now on.
    void CountClicks() {
        for (TRadioButton* b : {Dlg->rb_LevMan, Dlg->rb_LevAuto, Dlg->rb_LevMinMax,
                                Dlg->rb_LevAvgMax, Dlg->rb_LevAvgMin, Dlg->rb_HysMan,
                                Dlg->rb_HysAuto, Dlg->rb_HysFullScale, Dlg->rb_HysMinMax}) {
            // The existing handler is copied and still called, so the dialog reacts as before
            // while being counted. It is called without a test, so each of these buttons needs a
            // handler already. A second CountClicks on the same dialog would count each click
            // twice.
            TNotifyEvent handler = b->OnClick;
            b->OnClick = [this, handler](TObject* s) {
                ++Clicks;
                handler(s);
            };
        }
    }

    TTrigLevHysDlg* Dlg = nullptr;
    int Clicks = 0;
};

TEST_F(TrigLevHysDialog, RangeEightGivesTheLevelAndHysteresisEdits) {
    Make({.Range = 8, .Kind = tkRising, .Level = 2});
    EXPECT_EQ(Dlg->LevManEdit->MinValue(), -8);
    EXPECT_EQ(Dlg->LevManEdit->MaxValue(), 8);
    // 32 steps across the 16 V from -8 to 8 make 0.5 V each, whereas the hysteresis edit below
    // steps by (10 - 0.25) / 39 = 0.25 V.
    EXPECT_EQ(Dlg->LevManEdit->NumberOfSteps(), 32);
    EXPECT_EQ(Dlg->LevManRangeLbl->Caption(), "-8.000 V .. 8.000 V");
    EXPECT_EQ(Dlg->HysManEdit->MinValue(), 0.25);
    EXPECT_EQ(Dlg->HysManEdit->MaxValue(), 10);
    EXPECT_EQ(Dlg->HysManEdit->NumberOfSteps(), 39);
    EXPECT_EQ(Dlg->HysManRangeLbl->Caption(), "0.250 V .. 10.000 V");
    EXPECT_EQ(Dlg->LevManEdit->Value(), 2);
    EXPECT_EQ(Dlg->HysManEdit->Value(), 1);
    EXPECT_EQ(Dlg->LevAutoEdit->Value(), 50);
    EXPECT_EQ(Dlg->HysAutoEdit->Value(), 10);

    // Changing the kind alone must recompute the hysteresis limit: 8 - 2 = 6, and (6 - 0.25) / 23
    // is again 0.25 V per step.
    Dlg->SetTriggerKind(tkFalling);
    EXPECT_EQ(Dlg->HysManEdit->MaxValue(), 6);
    EXPECT_EQ(Dlg->HysManEdit->NumberOfSteps(), 23);
    EXPECT_EQ(Dlg->HysManRangeLbl->Caption(), "0.250 V .. 6.000 V");
}

TEST_F(TrigLevHysDialog, ModesButtonsAndEnabledStatesSettle) {
    struct Case {
        const char* Name;
        TTrigKind Kind;
        uint8_t LevelIn, HystIn;
        uint8_t LevelOut, HystOut;
        // Pointers to members, because the table is built before any dialog exists and each case
        // gets a new one.
        TRadioButton* TTrigLevHysDlg::*LevelButton;
        TRadioButton* TTrigLevHysDlg::*HystButton;
        // The automatic level is barred only for the two window kinds; automatic hysteresis is
        // barred whenever the resulting level mode is 0.
        bool LevAutoEnabled, HysAutoEnabled;
    };
    using D = TTrigLevHysDlg;
    const Case cases[] = {
        {"fixed and fixed", tkRising, 0, 0, 0, 0, &D::rb_LevMan, &D::rb_HysMan, true, false},
        {"mean-maximum, peak-peak", tkRising, 2, 2, 2, 2, &D::rb_LevAvgMax, &D::rb_HysMinMax, true,
         true},
        {"minimum-mean, fixed", tkFalling, 3, 0, 3, 0, &D::rb_LevAvgMin, &D::rb_HysMan, true, true},
        {"minimum-maximum, full scale", tkFalling, 1, 1, 1, 1, &D::rb_LevMinMax,
         &D::rb_HysFullScale, true, true},
        {"fixed level forces fixed hysteresis", tkRising, 0, 1, 0, 0, &D::rb_LevMan, &D::rb_HysMan,
         true, false},
        {"inside a window: fixed", tkInWindow, 2, 1, 0, 0, &D::rb_LevMan, &D::rb_HysMan, false,
         false},
        {"outside a window: fixed", tkOutWindow, 1, 2, 0, 0, &D::rb_LevMan, &D::rb_HysMan, false,
         false},
        {"other kinds keep the modes", tkNthPulse, 3, 2, 3, 2, &D::rb_LevAvgMin, &D::rb_HysMinMax,
         true, true},
    };
    for (const Case& c : cases) {
        // The remaining values come from TFill's defaults, so only kind and modes differ between
        // cases.
        Make({.Kind = c.Kind, .LevelMode = c.LevelIn, .HystMode = c.HystIn});
        EXPECT_EQ(Dlg->LevelMode, c.LevelOut) << c.Name;
        EXPECT_EQ(Dlg->HysteresisMode, c.HystOut) << c.Name;
        EXPECT_TRUE((Dlg->*c.LevelButton)->Checked()) << c.Name;
        EXPECT_TRUE((Dlg->*c.HystButton)->Checked()) << c.Name;
        // Mode 0 means the fixed button; any other mode checks the automatic button and a kind
        // button together, which works only because the two belong to separate radio groups.
        EXPECT_EQ(Dlg->rb_LevAuto->Checked(), c.LevelOut != 0) << c.Name;
        EXPECT_EQ(Dlg->rb_HysAuto->Checked(), c.HystOut != 0) << c.Name;
        EXPECT_EQ(Dlg->rb_LevAuto->Enabled(), c.LevAutoEnabled) << c.Name;
        EXPECT_EQ(Dlg->rb_HysAuto->Enabled(), c.HysAutoEnabled) << c.Name;

        // The states below follow the resulting modes, not those passed in, so a forced mode is
        // checked through to the edits, their colours and their labels.
        const bool fixedLevel = c.LevelOut == 0, fixedHyst = c.HystOut == 0;
        EXPECT_EQ(Dlg->LevManEdit->Enabled(), fixedLevel) << c.Name;
        EXPECT_EQ(Dlg->LevManEdit->Edit->Color(), fixedLevel ? clWindow : clBtnFace) << c.Name;
        EXPECT_EQ(Dlg->LevManRangeLbl->Enabled(), fixedLevel) << c.Name;
        EXPECT_EQ(Dlg->LevAutoEdit->Enabled(), !fixedLevel) << c.Name;
        EXPECT_EQ(Dlg->LevAutoEdit->Edit->Color(), fixedLevel ? clBtnFace : clWindow) << c.Name;
        EXPECT_EQ(Dlg->Panel1->Enabled(), !fixedLevel) << c.Name;
        EXPECT_EQ(Dlg->rb_LevAvgMin->Enabled(), !fixedLevel) << c.Name;
        EXPECT_EQ(Dlg->LevAutoUnitLbl->Enabled(), !fixedLevel) << c.Name;
        EXPECT_EQ(Dlg->HysManEdit->Enabled(), fixedHyst) << c.Name;
        EXPECT_EQ(Dlg->HysManRangeLbl->Enabled(), fixedHyst) << c.Name;
        EXPECT_EQ(Dlg->HysAutoEdit->Enabled(), !fixedHyst) << c.Name;
        EXPECT_EQ(Dlg->HysAutoUnitLbl->Enabled(), !fixedHyst) << c.Name;
        EXPECT_EQ(Dlg->rb_HysMinMax->Enabled(), !fixedHyst) << c.Name;

        // Once filled, a further refresh neither clicks nor stores.
        auto before = Fields(Dlg);
        // Counting starts after Make, so clicks caused by filling the dialog do not matter. A
        // refresh that clicked a button would run its handler and could overwrite a stored mode.
        Clicks = 0;
        CountClicks();
        Dlg->UpdateControls();
        EXPECT_EQ(Clicks, 0) << c.Name;
        EXPECT_EQ(Fields(Dlg), before) << c.Name;
    }
}

// The maximum shows which level is used for it: the corrected 8 gives 8 + 8 = 16, while the 9
// passed in would have given 17. The hysteresis of 0.1 rises to the minimum of 8 / 32 = 0.25.
TEST_F(TrigLevHysDialog, ValuesOutsideTheEditsComeBackAsTheNearestInRange) {
    Make({.Range = 8, .Kind = tkRising, .Level = 9, .Hyst = 0.1});
    EXPECT_EQ(Dlg->rManualLevel, 8);
    EXPECT_EQ(Dlg->rManualHysteresis, 0.25);
    EXPECT_EQ(Dlg->HysManEdit->MaxValue(), 16);
}

// The automatic button has no mode number of its own; the mode comes from the kind button selected
// in its panel. The level must turn automatic first, because the hysteresis button is disabled
// until then.
TEST_F(TrigLevHysDialog, AutomaticLevelFromAFreshFixedLevel) {
    Make({.LevelMode = 0});
    Dlg->rb_LevAuto->SetChecked(true); // the user's click
    EXPECT_EQ(Dlg->LevelMode, 1) << "between minimum and maximum, selected from the start";
    EXPECT_TRUE(Dlg->rb_LevAuto->Checked());
    EXPECT_TRUE(Dlg->rb_HysAuto->Enabled());
    Dlg->rb_HysAuto->SetChecked(true);
    EXPECT_EQ(Dlg->HysteresisMode, 1) << "the full scale, selected from the start";
}

// Hysteresis mode goes 2, 0, 2: the fixed level resets the stored mode, but the panel's selection
// survives and supplies the 2 again once automatic hysteresis is chosen.
TEST_F(TrigLevHysDialog, ChoosingAFixedLevelMakesTheHysteresisFixed) {
    Make({.Kind = tkRising, .LevelMode = 1, .HystMode = 2});
    ASSERT_EQ(Dlg->HysteresisMode, 2);
    Dlg->rb_LevMan->SetChecked(true); // the user's click
    EXPECT_EQ(Dlg->LevelMode, 0);
    EXPECT_EQ(Dlg->HysteresisMode, 0);
    EXPECT_TRUE(Dlg->rb_HysMan->Checked());
    EXPECT_FALSE(Dlg->rb_HysAuto->Enabled());

    // Back to automatic: the kind still selected in the panel comes back.
    Dlg->rb_LevAuto->SetChecked(true);
    EXPECT_EQ(Dlg->LevelMode, 1);
    EXPECT_TRUE(Dlg->rb_HysAuto->Enabled());
    Dlg->rb_LevAvgMin->SetChecked(true);
    EXPECT_EQ(Dlg->LevelMode, 3);
    Dlg->rb_HysAuto->SetChecked(true);
    EXPECT_EQ(Dlg->HysteresisMode, 2); // the peak-to-peak button was left selected
}

TEST_F(TrigLevHysDialog, TypedValuesReachTheFieldsAndTheHysteresisRange) {
    Make({.Range = 8, .Kind = tkRising, .Level = 2});
    // Selecting the text first lets the typed digits replace the old value instead of joining it.
    // Enter follows before the field is read.
    Dlg->LevManEdit->Edit->SelectAll();
    TypeKeys(Dlg->LevManEdit->Edit, "4");
    PressEnter(Dlg->LevManEdit->Edit);
    EXPECT_EQ(Dlg->rManualLevel, 4);
    // The typed level moves the hysteresis limit at once: 4 + 8 = 12, which is 48 quarter volts
    // and so 47 steps.
    EXPECT_EQ(Dlg->HysManEdit->MaxValue(), 12);
    EXPECT_EQ(Dlg->HysManEdit->NumberOfSteps(), 47);

    Dlg->LevManEdit->Edit->SelectAll();
    TypeKeys(Dlg->LevManEdit->Edit, "12");
    PressEnter(Dlg->LevManEdit->Edit);
    EXPECT_EQ(Dlg->rManualLevel, 8) << "the nearest in range";

    // The percentage edit is disabled while the level is fixed, so the automatic level has to be
    // chosen before typing into it.
    Dlg->rb_LevAuto->SetChecked(true);
    Dlg->LevAutoEdit->Edit->SelectAll();
    TypeKeys(Dlg->LevAutoEdit->Edit, "75");
    PressEnter(Dlg->LevAutoEdit->Edit);
    EXPECT_EQ(Dlg->nAutoLevelPercentage, 75);

    // The spin arrows step the level by half a volt.
    Dlg->rb_LevMan->SetChecked(true);
    Dlg->LevManEdit->SetValue(2);
    // Goes through the edit's own step, not a typed number, and still has to reach rManualLevel: 2
    // + 16 / 32 = 2.5.
    Dlg->LevManEdit->StepUp();
    EXPECT_EQ(Dlg->rManualLevel, 2.5);
}

// CaptionLanguage remembers the language last applied, and ApplyLanguage sets the texts only when
// the new one differs.
TEST_F(TrigLevHysDialog, CaptionsFollowOnlyALanguageChange) {
    Make({});
    EXPECT_EQ(Dlg->CaptionLanguage, lFirstLanguage);
    Dlg->ApplyLanguage(lEnglish);
    EXPECT_EQ(Dlg->CaptionLanguage, lEnglish);
    EXPECT_EQ(Dlg->Caption(), "");
    EXPECT_EQ(Dlg->LevelGroup->Caption(), "Level");
    EXPECT_EQ(Dlg->HysteresisGroup->Caption(), "Hysteresis");
    EXPECT_EQ(Dlg->rb_LevMan->Caption(), "Manual");
    EXPECT_EQ(Dlg->rb_HysAuto->Caption(), "Auto");
    EXPECT_EQ(Dlg->rb_LevAvgMax->Caption(), "Between mean and maximum");
    EXPECT_EQ(Dlg->rb_HysMinMax->Caption(), "Of the peak-to-peak value");
    EXPECT_EQ(Dlg->LevAutoUnitLbl->Caption(), "%");
    EXPECT_EQ(Dlg->OKBtn->Caption(), "OK");
    EXPECT_EQ(Dlg->CancelBtn->Caption(), "Cancel");

    // The stored text changes before the same language is applied again, so a caption that was
    // read anew would show up as "Niveau".
    PutText(Texts, true, 43104, "Niveau");
    Dlg->ApplyLanguage(lEnglish);
    EXPECT_EQ(Dlg->LevelGroup->Caption(), "Level") << "the same language: not set again";
    Dlg->ApplyLanguage(lDeutsch);
    EXPECT_EQ(Dlg->LevelGroup->Caption(), "Niveau");

    // The channel number is put into the title by its own setter, without another ApplyLanguage
    // call.
    Dlg->SetChannelTitle(3);
    EXPECT_EQ(Dlg->TitleLabel->Caption(), "Trigger level of channel 3");
}

TEST_F(TrigLevHysDialog, LayoutAndModalResults) {
    Make({});
    EXPECT_EQ(Dlg->ClientWidth(), 470);
    EXPECT_EQ(Dlg->CancelBtn->Left(), 337);
    EXPECT_EQ(Dlg->OKBtn->Left(), 204);
    EXPECT_EQ(Dlg->CancelBtn->Width(), 125);
    EXPECT_EQ(Dlg->OKBtn->Height(), 25);
    EXPECT_EQ(Dlg->ClientHeight(), Dlg->CancelBtn->Top() + 25 + 8);
    // Both groups lie the same distance below what comes before them.
    EXPECT_EQ(Dlg->HysteresisGroup->Top() - Dlg->LevelGroup->BoundsRect().Bottom,
              Dlg->LevelGroup->Top() - Dlg->Bevel1->BoundsRect().Bottom);
    // Expected sizes are looked up in the scaling table, so the check does not assume that 9 and
    // 14 are used unscaled.
    EXPECT_EQ(Dlg->Font()->Size(), ScaledFontSizes[9]);
    EXPECT_EQ(Dlg->TitleLabel->Font()->Size(), ScaledFontSizes[14]);

    // The action has to be handed over before ShowModal, which does not return until the dialog
    // closes. Its click on OK is what ends the modal loop; without it the test would hang.
    Later([this] {
        Dlg->SetLevel(-3);
        Dlg->OKBtn->Click();
    });
    EXPECT_EQ(Dlg->ShowModal(), mrOk);
    EXPECT_EQ(Dlg->rManualLevel, -3);
    EXPECT_EQ(Dlg->LevManEdit->Value(), -3) << "FormShow refreshed the edits";
    // The same dialog object is shown a second time, so the earlier mrOk must not linger in the
    // result.
    Later([this] { Dlg->CancelBtn->Click(); });
    EXPECT_EQ(Dlg->ShowModal(), mrCancel);
}

} // namespace
