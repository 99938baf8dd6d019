// The voltmeter window on the form: creation, activation by channel count,
// keys, hiding, caption, the frequency menu, the layout applied to the
// controls and the language texts.
#include "components/digset.h"
#include "components/voltdisp.h"
#include "core/fake_services.h"
#include "core/langdef.h"
#include "driver/adkx520.h"
#include "instruments/voltmeter/displset.h"
#include "instruments/voltmeter/voltmeter.h"
#include "menucore/menucore.h"
#include "platform/keys.h"
#include "platform/scopeexit.h"
#include "platform/sound.h"
#include "platform/support_core.h"
#include "platform/support_later.h"
#include "voltwindow_fixture.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace kardeno::test {
namespace {

// Numbers the texts as offsets, except for the read-out hint, which a test can change through
// Hint. Its default begins with a comma and a space, so that removing leading separators can be
// checked.
class WindowTexts : public TTestTextSource {
public:
    std::string Hint = ", click here";
    std::string AppText(int32_t offset) const override {
        if (offset == 20158) return Hint;
        return "a" + std::to_string(offset);
    }
    std::string MenuText(int32_t offset) const override {
        return offset == 0 ? "-" : "m" + std::to_string(offset);
    }
};

// Counts the layout runs, nested ones included.
class TCountingVoltMeter : public TVoltMeter {
public:
    using TVoltMeter::TVoltMeter;
    int Runs = 0;
    std::vector<TMeasureMode> SeenLaidOut; // LaidOutMeasureMode as each run starts
    // The run is noted before the base class works. A layout that triggers another through a
    // resize is therefore listed in the order the runs start, the outer one first.
    void ArrangeDisplays() override {
        ++Runs;
        SeenLaidOut.push_back(LaidOutMeasureMode);
        TVoltMeter::ArrangeDisplays();
    }
};

class VoltWindow : public VoltWindowFixture<TCountingVoltMeter> {
protected:
    VoltWindow() : VoltWindowFixture(Texts) {}
    void SetUp() override {
        VoltWindowFixture::SetUp();
        Driver->wSerialNumber = 1234;
        // Twelve units with a short and a long name each. The short one, "u0" to "u11", is what
        // the read-outs show as their unit.
        for (int k = 0; k < 12; ++k)
            Services->MenuTables.UnitsMenuTexts[k] = {"u" + std::to_string(k),
                                                      "unit " + std::to_string(k)};
    }
    TMenuItem* Bar(int i) { return Window->MainMenu->Items()->Items(i); }
    // FormKeyDown takes the key by reference and sets it to 0 when it has used it up. LastKey
    // keeps the outcome, so a test can tell a handled key from one passed on.
    void Press(uint16_t key, TShiftState shift = {}) {
        LastKey = key;
        Window->FormKeyDown(Window, LastKey, shift);
    }

    WindowTexts Texts;
    uint16_t LastKey = 0;
};

TEST_F(VoltWindow, CreationDefaults) {
    Driver->sInstrumentName = "MRV330";
    // Hold mode is set before the window is made, since creation reads it to decide whether the
    // hysteresis item is enabled.
    Live().SetamAcquisitionMode(amHold);
    TVoltMeter& w = Make();
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d) {
            SCOPED_TRACE(std::to_string(c) + "," + std::to_string(d));
            const TVoltDisplaySettings& r = w.DisplaySettings()[c][d];
            // The three displays of a channel start with measurement kinds 0, 1 and 2, while the
            // shown value depends on the channel: channel 1 starts with 0 and channel 4 with 3.
            EXPECT_EQ(r.byMeasurement, d - 1);
            EXPECT_EQ(r.byDisplayValue, c - 1);
            EXPECT_EQ(r.rImpedance, 600);
            EXPECT_EQ(r.rLowValue, -20);
            EXPECT_EQ(r.rHighValue, 20);
            EXPECT_EQ(r.nNumbersPrecision, 6);
            EXPECT_EQ(r.rHysteresis, 3);
            EXPECT_TRUE(r.bShowDisplay && r.bShowIndicator);
            EXPECT_EQ(r.nUnitsOfMeasure, 0);
            EXPECT_EQ(r.rUnitsGain, 1);
            EXPECT_FALSE(r.bResetIndicatorRange);
            EXPECT_EQ(w.Analysis.LastShownValue[c][d], 1E8L);
            // The stored number of decimals is 2 for channels 1 and 2 and 0 for the others,
            // although the read-out controls themselves start with 2 on all four.
            EXPECT_EQ(w.Analysis.DisplayDecimals[c][d], c <= 2 ? 2 : 0);
            const TVoltDisplayGroup& g = w.DisplayGroups[c][d];
            ASSERT_TRUE(g.Display && g.Indicator && g.LowLabel && g.HighLabel);
            EXPECT_EQ(g.Indicator->Height(), 8);
            EXPECT_FALSE(g.Indicator->FullRange());
            EXPECT_EQ(g.LowLabel->Width(), 90);
            EXPECT_EQ(g.Display->DigitSettings()->TotalNumberOfDigits(), 6);
            EXPECT_EQ(g.Display->DigitSettings()->NumberOfDigitsAfterSeparator(), 2);
        }
    for (int c = 1; c <= 4; ++c) {
        EXPECT_EQ(w.InputRangeButtons[c]->Width(), 52);
        EXPECT_EQ(w.ProbeGainButtons[c]->Width(), 23);
        // The Tag holds the channel number, so it has to match the button's place in the array.
        EXPECT_EQ(w.CouplingButtons[c]->Tag(), c);
        EXPECT_EQ(w.ResetMinMaxButtons[c]->Tag(), c);
    }
    EXPECT_TRUE(Bar(6)->Items(1)->Enabled()); // hysteresis: hold
    EXPECT_FALSE(w.bNormalDutyCycle);
    EXPECT_TRUE(w.bAutoFrequencyRange());
    TMenuItem* range = w.FrequencyRangeMenu();
    EXPECT_EQ(w.CheckedFrequencyItem, range->Items(range->Count() - 1));
    EXPECT_TRUE(w.CheckedFrequencyItem->Checked());
    // 0 says that no layout has run yet. The layout itself stores the real count.
    EXPECT_EQ(w.LaidOutChannelCount, 0);
    EXPECT_EQ(w.LaidOutMeasureMode, mCh12);
    EXPECT_TRUE(w.TaskbarEntry());
    EXPECT_EQ(w.DisplaySettingsPopup->Items()->Count(), 13);
}

TEST_F(VoltWindow, FirstActivationByChannelCount) {
    // Menu m on the bar belongs to channel m - 1, so two channels show menus 2 and 3. Item 4 of
    // the Measure menu is there with exactly two channels, and four channels need a higher button
    // panel, 47 instead of 25.
    struct Case {
        int channels;
        int panel;
        std::vector<bool> menus;   // channel menus 2..5
        std::vector<bool> measure; // Measure items 0..7
        bool ch2Buttons;
    } const cases[] = {
        {1, 25, {true, false, false, false}, {0, 0, 0, 0, 0, 0, 1, 1}, false},
        {2, 25, {true, true, false, false}, {1, 1, 0, 0, 1, 1, 1, 1}, true},
        {4, 47, {true, true, true, true}, {1, 1, 1, 1, 0, 1, 1, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        TVoltMeter& w = Make(c.channels);
        w.Show();
        EXPECT_FALSE(w.bFirstActivation);
        EXPECT_EQ(w.SpeedButtonPanel->Height(), c.panel);
        for (int m = 2; m <= 5; ++m)
            EXPECT_EQ(Bar(m)->Visible(), c.menus[m - 2]) << m;
        for (int i = 0; i <= 7; ++i)
            EXPECT_EQ(Bar(1)->Items(i)->Visible(), c.measure[i]) << i;
        EXPECT_EQ(w.CouplingButtons[2]->Visible(), c.ch2Buttons);
        if (c.channels < 4) {
            EXPECT_FALSE(w.InputRangeButtons[3]->Visible());
        }
        EXPECT_FALSE(w.VoltBtn->Visible()); // no instrument has the input kinds
        EXPECT_EQ(Services->Calls.front(), "SwitchInstrumentSettings(2,0)");
        EXPECT_EQ(Live().dtActiveDevice(), dtVolt);
        w.Hide();
        Window->Free();
        Window = nullptr;
        // The calls are cleared after the window is gone, so that the first entry checked in the
        // next round is the one its own showing made.
        Services->Calls.clear();
    }
}

TEST_F(VoltWindow, ShiftStatePicksTheRangeChannel) {
    Make(4);
    const std::pair<TShiftState, int> cases[] = {
        {{}, 1}, {{ssShift}, 2}, {{ssCtrl}, 3}, {{ssShift, ssCtrl}, 4}, {{ssAlt}, 1}};
    for (const auto& [shift, channel] : cases) {
        // 'X' has no function of its own here, yet the channel is still chosen from the shift
        // state. Alt alone counts as no shift and gives channel 1.
        Press('X', shift);
        EXPECT_EQ(Window->RangeChannel, channel);
    }
}

TEST_F(VoltWindow, RangeKeys) {
    Make(4);
    // With four channels the shift state names the channel, Ctrl being channel 3, and the menu
    // index is one more than the channel. The same rule gives index 3 for channel 2 below.
    Press(VK_F5, {ssCtrl});
    EXPECT_EQ(Services->Calls, std::vector<std::string>{"PreviousRange(3)"});
    EXPECT_EQ(LastKey, 0);
    EXPECT_EQ(Window->RangeMenuIndex, 4);
    Services->Calls.clear();
    // With four channels F7 does nothing. The key that belongs to channel 2 is of use on
    // instruments with up to two channels.
    Press(VK_F7);
    EXPECT_TRUE(Services->Calls.empty());
    Window->Free();

    Make(2);
    // Here the key itself decides the channel: F8 acts on channel 2 although Ctrl is held. The
    // second argument of NextRange is the number of entries in the range menu, which is one more
    // than the instrument's ranges.
    Press(VK_F8, {ssCtrl});
    EXPECT_EQ(Services->Calls,
              std::vector<std::string>{"NextRange(2," + std::to_string(Driver->NumberOfRanges + 1) +
                                       ")"});
    EXPECT_EQ(Window->RangeChannel, 2);
    EXPECT_EQ(Window->RangeMenuIndex, 3);
    Services->Calls.clear();
    Press(VK_F6, {ssCtrl}); // up to two channels: channel 1 whatever the shift
    EXPECT_EQ(Window->RangeChannel, 1);
    EXPECT_EQ(Services->Calls.size(), 1u);
    Press('Q');
    EXPECT_EQ(LastKey, 'Q'); // other keys pass on
}

TEST_F(VoltWindow, SpaceAndSKeys) {
    TVoltMeter& w = Make();
    Live().SetamAcquisitionMode(amContinuous);
    w.Analysis.MeanCount = 7;
    // While measuring continuously the space key must change neither the mode nor the mean
    // counter, so the 7 stays.
    Press(VK_SPACE);
    EXPECT_EQ(Live().amAcquisitionMode(), amContinuous);
    EXPECT_EQ(w.Analysis.MeanCount, 7);

    struct Case {
        bool mean, fast;
        int count;
    } const cases[] = {{true, false, 0}, {false, false, 3}, {true, true, 3}};
    // Space in hold mode starts one measurement and sets the mean counter: 0 when mean values are
    // on without fast measuring, otherwise 3. The second case starts from the 0 of the first,
    // which shows that 3 is written and not left over.
    for (const Case& c : cases) {
        Live().SetamAcquisitionMode(amHold);
        w.Analysis.bMeanValues = c.mean;
        w.Analysis.bFastMeasuring = c.fast;
        Press(VK_SPACE);
        EXPECT_EQ(w.Analysis.MeanCount, c.count);
        EXPECT_EQ(Live().amAcquisitionMode(), amOneShot);
    }
    // S switches between running and hold. From the one-shot mode left by the loop it first goes
    // to continuous.
    Press('S');
    EXPECT_EQ(Live().amAcquisitionMode(), amContinuous);
    Press('S');
    EXPECT_EQ(Live().amAcquisitionMode(), amHold);
}

TEST_F(VoltWindow, HidingStopsEveryToneAndSavesTheSettings) {
    TVoltMeter& w = Make();
    // On the WAV output each display's stop stops the sound service's wave.
    TRecordingSoundService sound;
    SetSoundService(&sound);
    // Declared after the service and so run before it is destroyed, also when a check leaves the
    // test early.
    TAtExit restore{[] { SetSoundService(nullptr); }};
    w.Analysis.bySoundDevice = 1;
    w.Show();
    // An alarm is on record, so hiding must stop the tones. It does so for all 4 x 3 displays,
    // which gives 12 stops, and then clears the record; the second hiding finds none and stops
    // nothing.
    w.Analysis.AlarmChannel = 2;
    w.Analysis.AlarmDisplay = 3;
    Services->Calls.clear();
    w.Hide();
    EXPECT_EQ(sound.WaveStops, 12);
    EXPECT_EQ(w.Analysis.AlarmDisplay, 0);
    EXPECT_EQ(w.Analysis.AlarmChannel, 0);
    EXPECT_NE(
        std::find(Services->Calls.begin(), Services->Calls.end(), "SwitchInstrumentSettings(2,1)"),
        Services->Calls.end());
    w.Show();
    sound.WaveStops = 0;
    w.Hide(); // no tone sounds
    EXPECT_EQ(sound.WaveStops, 0);
}

TEST_F(VoltWindow, CloseOnlyHides) {
    TVoltMeter& w = Make();
    w.Show();
    // Starts as caFree so that the change to caHide can be seen. Freeing the window here would
    // leave the program with a dead pointer to it.
    TCloseAction action = caFree;
    w.FormClose(&w, action);
    EXPECT_EQ(action, caHide);
    EXPECT_EQ(Services->Calls.back(), "ShowWhenNoInstrumentOpen");
}

TEST_F(VoltWindow, CaptionOverUsbAndParallelPort) {
    TVoltMeter& w = Make();
    // The serial number follows the caption when the interface is USB. The second update has to
    // build the caption from the bare text again, or the number would remain.
    Driver->sInterface = "USB";
    w.VoltUpdateCaption();
    EXPECT_EQ(w.Caption(), "m9508  [SN# 1234]");
    Driver->sInterface = "LPT1";
    w.VoltUpdateCaption();
    EXPECT_EQ(w.Caption(), "m9508");
}

TEST_F(VoltWindow, FrequencyMenuCountAndCaptions) {
    for (int usable : {12, 3}) {
        SCOPED_TRACE(usable);
        TVoltMeter& w = Make();
        // Entries left at 0 get no menu item, so the count of non-zero frequencies decides the
        // length of the menu.
        w.SampleFrequencies = {};
        for (int i = 0; i < usable; ++i)
            w.SampleFrequencies[i] = 1e6 / (i + 1);
        w.BuildSampleFrequencyMenu();
        TMenuItem* range = w.FrequencyRangeMenu();
        ASSERT_EQ(range->Count(), usable + 2);
        // New items go in at position 1: the designed pair ends first and last.
        EXPECT_EQ(range->Items(0)->Name(), "frScope");
        EXPECT_EQ(range->Items(range->Count() - 1)->Name(), "frAuto");
        w.Show();
        // Captions go by position and not by item name: with three frequencies the first three
        // items get texts 8962, 8993 and 9024. The last two take 9334 and 9365, the places 12 and
        // 13 of that series, however few frequencies stand before them.
        for (int i = 0; i < usable; ++i)
            EXPECT_EQ(range->Items(i)->Caption(), "m" + std::to_string(8962 + 31 * i));
        EXPECT_EQ(range->Items(usable)->Caption(), "m9334");
        EXPECT_EQ(range->Items(usable + 1)->Caption(), "m9365");
        w.Hide();
        Window->Free();
        Window = nullptr;
    }
}

TEST_F(VoltWindow, PlacementAndDisplayClicks) {
    // The ini keeps one column's width; the window shows two columns here.
    TWindowPlacementRec& rec = Services->asApplicationSetting->VoltmeterPlacement();
    // The last field marks the placement as not yet applied. Showing the window uses it once and
    // clears the mark.
    rec = {30, 40, 300, 400, 0, false, true};
    TVoltMeter& w = Make();
    w.Show();
    EXPECT_FALSE(rec.bNotApplied);
    EXPECT_EQ(w.Left(), 30);
    EXPECT_EQ(w.Top(), 40);

    TVoltDisplayGroup& g = w.DisplayGroups[3][2];
    // Queued before the click, because the click opens a popup menu that holds up the test until
    // something closes it.
    Later([] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    g.Indicator->OnMouseDown(g.Indicator, mbRight, {}, 1, 1);
    EXPECT_EQ(w.PopupChannel, 3);
    EXPECT_EQ(w.PopupDisplay, 2);
    EXPECT_EQ(w.RangeMenuIndex, 4);
    // Display 2 of channel 3 is number 8 when the displays are counted three to a channel: (3 - 1)
    // x 3 + 2.
    EXPECT_EQ(w.MenuColumnItem, 8);
}

// Layout applied to the controls: a change from two channels to one sets the
// client width from the former read-out width in one nested run.
TEST_F(VoltWindow, ModeChangeSetsTheWidthWithOneNestedRun) {
    TCountingVoltMeter& w = Make();
    w.Show();
    // The 570 pixels are a margin of 2, a read-out of 281, a gap of 4, the second read-out of 281
    // and a margin of 2. The second one therefore starts at 2 + 281 + 4 = 287.
    ASSERT_EQ(w.ClientWidth(), 570);
    EXPECT_EQ(w.DisplayGroups[1][1].Display->Width(), 281);
    EXPECT_EQ(w.DisplayGroups[2][1].Display->Left(), 287);
    // The width of the window's frame, needed because the minimum width applies to the whole
    // window while the read-outs are measured in the client area.
    const int nc = w.Width() - w.ClientWidth();
    const int w1 = w.DisplayGroups[1][1].Display->Width();

    Live().SetmMeasureMode(mCh1);
    w.Runs = 0;
    w.SeenLaidOut.clear();
    w.ArrangeDisplays();
    // One read-out of the former width; the window as wide as its minimum.
    EXPECT_EQ(w.ClientWidth(), std::max(283 - nc, w1 + 4));
    EXPECT_EQ(w.DisplayGroups[1][1].Display->Width(), w1);
    EXPECT_EQ(w.Runs, 2);
    // The outer run starts with the old mode and the nested one already sees the new mode. The
    // layout must therefore store the mode before it sets the width, or the nested run would take
    // itself for another change of mode and resize again.
    EXPECT_EQ(w.SeenLaidOut, (std::vector<TMeasureMode>{mCh12, mCh1}));
    EXPECT_EQ(w.LaidOutChannelCount, 1);
    EXPECT_EQ(w.DisplayGroups[1][1].Display->Width(), w.ClientWidth() - 4);
    EXPECT_FALSE(w.DisplayGroups[2][1].Display->Visible());
    // The nested run leaves the resize minimum in force.
    EXPECT_EQ(w.Constraints().MinWidth, std::max(283, nc + 244));

    // Back and forth: the window does not grow by its frame each time.
    const int one = w.Width();
    Live().SetmMeasureMode(mCh12);
    w.ArrangeDisplays();
    const int two = w.Width();
    for (int round = 0; round < 3; ++round) {
        Live().SetmMeasureMode(mCh1);
        w.ArrangeDisplays();
        EXPECT_EQ(w.Width(), one);
        Live().SetmMeasureMode(mCh12);
        w.ArrangeDisplays();
        EXPECT_EQ(w.Width(), two);
    }
}

// Read-outs stretched over a window as wide as the screen in one-channel
// mode ask for twice their width in two-channel mode: the window stays
// within the screen's work area.
TEST_F(VoltWindow, ModeChangeKeepsTheWindowWithinTheWorkArea) {
    TCountingVoltMeter& w = Make();
    w.Show();
    const int screen = Screen.WorkAreaWidth();
    // Two columns need 570 client pixels, so on a smaller screen the test would say nothing about
    // the limit.
    ASSERT_GT(screen, 600);
    Live().SetmMeasureMode(mCh1);
    w.ArrangeDisplays();
    w.SetWidth(screen);
    w.ArrangeDisplays();
    // Makes sure the case is a real one: two read-outs of this width would not fit on the screen.
    ASSERT_GT(w.DisplayGroups[1][1].Display->Width(), screen / 2);
    Live().SetmMeasureMode(mCh12);
    w.ArrangeDisplays();
    EXPECT_LE(w.Width(), screen);
    // The minimum has to be limited as well, since a minimum above the screen width would push the
    // window out again.
    EXPECT_LE(w.Constraints().MinWidth, screen);
    EXPECT_TRUE(w.DisplayGroups[2][1].Display->Visible());
}

TEST_F(VoltWindow, ChannelTwoAloneOnATwoChannelInstrument) {
    TVoltMeter& w = Make(2);
    Live().SetmMeasureMode(mCh2);
    w.Show();
    w.ArrangeDisplays();
    const int cw = w.ClientWidth();
    for (int d = 1; d <= 3; ++d) {
        // Shown alone, channel 2 takes the place of the first column, with 2 pixels left on either
        // side. Its range label, lamp and range button nevertheless stay in the right half of the
        // window.
        EXPECT_EQ(w.DisplayGroups[2][d].Display->Left(), 2);
        EXPECT_EQ(w.DisplayGroups[2][d].Display->Width(), cw - 4);
    }
    EXPECT_GE(w.Ch2_InputRangeLbl->Left(), cw / 2);
    EXPECT_GE(w.ChannelLed2->Left(), cw / 2);
    EXPECT_TRUE(w.ChannelLed2->Visible());
    EXPECT_GT(w.Ch2InputRangeBtn->Left(), cw / 2);
    EXPECT_FALSE(w.Ch1_InputRangeLbl->Visible());
    EXPECT_FALSE(w.ChannelLed1->Visible());
}

TEST_F(VoltWindow, LanguageHintsListsAndSecondRun) {
    TVoltMeter& w = Make(2);
    w.ApplyLanguage();
    // The leading comma and space are removed, the first letter becomes a capital and "|" is put
    // in front. The part after "|" is the long hint, so no short hint pops up over the read-out.
    EXPECT_EQ(w.DisplayGroups[1][1].Display->Hint(), "|Click here");
    EXPECT_EQ(w.DisplayGroups[4][3].HighLabel->Hint(), "|Click here");
    // The read-outs' status texts and frequency unit follow the language.
    EXPECT_EQ(w.Analysis.Texts.Low, "a28372");
    EXPECT_EQ(w.Analysis.Texts.NoValue, "a28816");
    EXPECT_EQ(w.Analysis.Texts.FrequencyUnit, "a6513");
    TMenuItem* popup = w.DisplaySettingsPopup->Items();
    EXPECT_EQ(popup->Items(4)->Caption(), "a31813m5");
    EXPECT_EQ(popup->Items(1)->Count(), 18);
    EXPECT_EQ(popup->Items(0)->Count(), 11);
    EXPECT_EQ(popup->Items(2)->Count(), 13);
    EXPECT_EQ(popup->Items(3)->Count(), 7);
    // The dialog lists 16 kinds for two channels while the popup menu holds all 18 and hides what
    // does not apply, so a position in one is not a position in the other.
    EXPECT_EQ(Displays->cbDisplayMeasuredValue->Items()->Count(), 16);
    EXPECT_EQ(w.InputRangePopup->Items()->Count(), Driver->NumberOfRanges + 1);
    EXPECT_EQ(Channels->TabSet->Tabs()->Count(), 2);
    EXPECT_EQ(Displays->DisplayTabSet->Tabs()->Strings(2), "a30037 3");

    // A second run makes nothing new; a one-channel instrument offers kinds
    // 0 and 10 to 15, and the dialog's list keeps its older entries after.
    Driver->nChannels = 1;
    w.ApplyLanguage();
    EXPECT_EQ(popup->Count(), 13);
    EXPECT_EQ(popup->Items(1)->Count(), 18);
    EXPECT_EQ(w.InputRangePopup->Items()->Count(), Driver->NumberOfRanges + 1);
    for (int k = 0; k < 18; ++k)
        EXPECT_EQ(popup->Items(1)->Items(k)->Visible(), k == 0 || (k >= 10 && k <= 15)) << k;
    TStrings* kinds = Displays->cbDisplayMeasuredValue->Items();
    EXPECT_EQ(kinds->Count(), 16);
    // Seven kinds apply with one channel, 0 and 10 to 15, so position 6 is kind 15 and its text is
    // 8584 + 21 x 15 = 8899. The nine entries behind it are left from the first run.
    EXPECT_EQ(kinds->Strings(6), "m" + std::to_string(8584 + 21 * 15));
    EXPECT_EQ(Channels->TabSet->Tabs()->Strings(0), "a33922 1");

    // Japanese keeps the text; a text without separators keeps every letter.
    Services->asApplicationSetting->SetlAppLanguage(lJapanese);
    w.ApplyLanguage();
    EXPECT_EQ(w.DisplayGroups[2][2].Display->Hint(), ", click here");
    Services->asApplicationSetting->SetlAppLanguage(lEnglish);
    Texts.Hint = "click for measured values";
    // There is nothing to strip from this text, so it must come through whole, with just the
    // capital and the "|" added.
    w.ApplyLanguage();
    EXPECT_EQ(w.DisplayGroups[2][2].Display->Hint(), "|Click for measured values");
}

TEST_F(VoltWindow, OneChannelDialogsAndLists) {
    TVoltMeter& w = Make(1);
    w.ApplyLanguage();
    ASSERT_EQ(Channels->TabSet->Tabs()->Count(), 1);
    EXPECT_EQ(Channels->TabSet->Tabs()->Strings(0), "a33922 1");
    // A window made for one channel lists just the seven kinds that apply, unlike one whose
    // channel count drops later and whose list keeps its length.
    EXPECT_EQ(Displays->cbDisplayMeasuredValue->Items()->Count(), 7);
    EXPECT_EQ(Channels->CouplingComboBox->Items()->Strings(1), "m2627");
    EXPECT_EQ(Displays->cbSignDigits->Items()->Count(), 7);
}

TEST_F(VoltWindow, DisplayCaptionsFromTheRecords) {
    TVoltMeter& w = Make(4);
    w.ApplyLanguage();
    EXPECT_EQ(Displays->cbDisplayMeasuredValue->Items()->Count(), 18);
    TVoltDisplay* display = w.DisplayGroups[1][2].Display;
    // The text numbers advance by 21 per kind. Display 2 starts with measurement kind 1, which
    // gives 8353 + 21, and channel 1 with value kind 0, which gives 8584 itself.
    EXPECT_EQ(display->MeasurementCaption(), "m" + std::to_string(8353 + 21));
    EXPECT_EQ(display->CalculationCaption(), "m8584");
    EXPECT_EQ(display->UnitsCaption(), "u0");
    // -1 selects the unit typed in by the user, and numbers from 0 up are places in the unit
    // table. The read-outs pick up a changed record when ApplyLanguage runs.
    w.DisplaySettings()[1][2].nUnitsOfMeasure = -1;
    w.DisplaySettings()[1][2].sUnitsOfMeasure = "rpm";
    w.DisplaySettings()[1][3].nUnitsOfMeasure = 3;
    w.ApplyLanguage();
    EXPECT_EQ(display->UnitsCaption(), "rpm");
    EXPECT_EQ(w.DisplayGroups[1][3].Display->UnitsCaption(), "u3");
    EXPECT_EQ(w.CouplingButtons[3]->Hint(), "a20602");
}

} // namespace
} // namespace kardeno::test

namespace kardeno::test {
namespace {

// The notice that the record is too short, at two window widths: shown and
// enabled, as wide as the client area less 10 and centred, from the middle
// of channel 1's first read-out, in its colours (digits as background),
// in front of every read-out; hidden and disabled again with enough samples.
// Each channel's note stands on its caption's line, after the caption, and
// within its column: in two columns a long one is cut with "…" before the
// middle (its hint holds the whole text), a short one stands whole; one
// without text is hidden; with one column the note has the whole width.
TEST_F(VoltWindow, ChannelNotesStandBesideTheirCaptionsWithinTheColumn) {
    TCountingVoltMeter& w = Make();
    w.Show();
    ASSERT_EQ(w.LaidOutColumns, 2);
    // 200 letters cannot fit into half of this window, while "Hold" can, so one call has to cut
    // and the other must not.
    const std::string longText(200, 'x'), shortText = "Hold";
    VoltShowChannelNote(&w, 1, longText);
    VoltShowChannelNote(&w, 2, shortText);
    const int cw = w.ClientWidth();
    for (int c : {1, 2}) {
        SCOPED_TRACE(c);
        const TLabel* note = w.ChannelNotes[c];
        const TLabel* caption = w.InputRangeLabels[c];
        ASSERT_TRUE(caption->Visible());
        EXPECT_TRUE(note->Visible());
        EXPECT_GE(note->Left(), caption->Left() + caption->Width());
        // Compares the vertical centres and allows less than one caption height of difference, so
        // that differing font heights do not matter.
        EXPECT_LT(
            std::abs(note->Top() + note->Height() / 2 - (caption->Top() + caption->Height() / 2)),
            caption->Height());
        EXPECT_LE(note->Left() + note->Width(), c == 1 ? cw / 2 : cw);
    }
    EXPECT_EQ(w.ChannelNotes[1]->Hint(), longText);
    const std::string cut = w.ChannelNotes[1]->Caption();
    EXPECT_LT(cut.size(), longText.size());
    // The ellipsis is three bytes long in UTF-8, hence the last three bytes of the cut text.
    EXPECT_EQ(cut.substr(cut.size() - 3), "\u2026");
    EXPECT_EQ(w.ChannelNotes[2]->Caption(), shortText);
    VoltShowChannelNote(&w, 2, "");
    EXPECT_FALSE(w.ChannelNotes[2]->Visible());
    // Channel 1 alone: the note has the window's width.
    Live().SetmMeasureMode(mCh1);
    w.ArrangeDisplays();
    ASSERT_EQ(w.LaidOutColumns, 1);
    // Ending beyond the middle shows that the cut was made anew from the full text for the wider
    // column. A note that kept its shortened caption would still end in the left half.
    EXPECT_GT(w.ChannelNotes[1]->Left() + w.ChannelNotes[1]->Width(), w.ClientWidth() / 2);
    EXPECT_LE(w.ChannelNotes[1]->Left() + w.ChannelNotes[1]->Width(), w.ClientWidth());
}

TEST_F(VoltWindow, SampleCountNoticeLaidOutAtTwoWidths) {
    TCountingVoltMeter& w = Make();
    TPanel* notice = w.NumberOfSamplesToSmallPanel;
    TVoltDisplay* first = w.DisplayGroups[1][1].Display;
    // Two striking colours are set on the first read-out, so that the notice can only match them
    // by taking them from there: the digit colour as its background and the read-out's background
    // as its text colour.
    first->DigitSettings()->SetEnabledColor(clLime);
    first->DigitSettings()->SetBackgroundColor(clNavy);
    Live().SetlRecordLength(1000);
    for (int width : {600, 900}) {
        SCOPED_TRACE(width);
        w.SetClientWidth(width);
        // 4 samples after the trigger out of a record of 1000 are too few and bring the notice up.
        // The 500 set further down are enough to take it away.
        Live().SetlPostSamples(4);
        w.UpdateSampleCountNotice();
        EXPECT_TRUE(notice->Visible());
        EXPECT_TRUE(notice->Enabled());
        // At a client width of 600 the notice is 590 wide and starts at 5, which leaves 5 pixels
        // on either side.
        EXPECT_EQ(notice->Width(), width - 10);
        EXPECT_EQ(notice->Left(), 5);
        EXPECT_EQ(notice->Top(), first->Top() + first->Height() / 2);
        EXPECT_EQ(notice->Color(), clLime);
        EXPECT_EQ(notice->Font()->Color(), clNavy);
        // Windowed children run from the back to the front.
        int at = -1, lastDisplay = -1;
        for (int i = 0; i < w.ControlCount(); ++i) {
            if (w.Controls(i) == notice) at = i;
            if (dynamic_cast<TVoltDisplay*>(w.Controls(i))) lastDisplay = i;
        }
        // The notice has to come after the last read-out in the list, or that read-out would be
        // drawn over it.
        EXPECT_GT(at, lastDisplay);
        Live().SetlPostSamples(500);
        w.UpdateSampleCountNotice();
        EXPECT_FALSE(notice->Visible());
        EXPECT_FALSE(notice->Enabled());
    }
}

} // namespace
} // namespace kardeno::test
