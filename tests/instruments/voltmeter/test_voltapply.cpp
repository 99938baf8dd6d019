// The voltmeter window with its settings files, its indicator scales and
// the display settings applied to its controls.
#include "core/fake_services.h"
#include "core/langdef.h"
#include "core/marker_texts.h"
#include "driver/adkx520.h"
#include "instruments/voltmeter/displset.h"
#include "instruments/voltmeter/subvolt.h"
#include "instruments/voltmeter/voltmeter.h"
#include "menucore/menucore.h"
#include "platform/support_core.h"
#include "voltwindow_fixture.h"

#include <cmath>
#include <fstream>
#include <memory>

namespace kardeno::test {
namespace {

// Records the commands and steps a settings file sets off.
class TRecordingVoltMeter : public TVoltMeter {
public:
    using TVoltMeter::TVoltMeter;
    // Holds one entry per recorded call, in call order, so a test can compare the whole sequence
    // or count one entry. Make() and Load() empty it, which keeps the entries of building the
    // window out of the comparison.
    std::vector<std::string> Log;
    // While true, ApplyDisplaySettingsFor, ApplyLanguage and ArrangeDisplays are logged without
    // running. A test that checks real controls sets it to false first. The flag has no effect on
    // the other overrides: the two range setters pass on to TVoltMeter in either case, and
    // BuildRangeMenu and SettingsMenuItemClick never do.
    bool bRecordOnly = true;
    // Turns a clicked item into its index, looking first in the frequency range menu and then in
    // the eighth menu of the bar. The index alone does not tell which menu matched; the command
    // name in the log entry does. An item found in neither gives -1.
    int Position(TObject* item) {
        TMenuItem* range = FrequencyRangeMenu();
        for (int i = 0; i < range->Count(); ++i)
            if (range->Items(i) == item) return i;
        TMenuItem* settings = MainMenu->Items()->Items(7);
        for (int i = 0; i < settings->Count(); ++i)
            if (settings->Items(i) == item) return i;
        return -1;
    }
    // The base command is not run, so no item gets ticked and no frequency is written. Just the
    // two range flags are cleared, through qualified calls that bypass the overrides below and so
    // leave no entries of their own in the log.
    void SampleFrequencyClick(TObject* s) override {
        Log.push_back("SampleFrequencyClick " + std::to_string(Position(s)));
        // What the command does to the range flags.
        TVoltMeter::SetAutoFrequencyRange(false);
        TVoltMeter::SetScopeFrequencyRange(false);
    }
    // The click is swallowed, so Analysis.bFastMeasuring and the menu ticks stay as they were. A
    // test that needs the state after the click has to set it by hand.
    void SettingsMenuItemClick(TObject* s) override {
        Log.push_back("SettingsMenuItemClick " + std::to_string(Position(s)));
    }
    // Logged before the base runs, so the entry stands ahead of anything the base itself sets off.
    void SetAutoFrequencyRange(bool on) override {
        Log.push_back(std::string("SetAutoFrequencyRange ") + (on ? "on" : "off"));
        TVoltMeter::SetAutoFrequencyRange(on);
    }
    void SetScopeFrequencyRange(bool on) override {
        Log.push_back(std::string("SetScopeFrequencyRange ") + (on ? "on" : "off"));
        TVoltMeter::SetScopeFrequencyRange(on);
    }
    void BuildRangeMenu(uint16_t index) override {
        Log.push_back("BuildRangeMenu " + std::to_string(index));
    }
    // The entry tells whether the window passed itself as the caller, because the real method
    // treats its own call differently from another caller's when it decides about a new layout.
    void ApplyDisplaySettingsFor(TForm* caller) override {
        Log.push_back(caller == this ? "ApplyDisplaySettings self" : "ApplyDisplaySettings other");
        if (!bRecordOnly) TVoltMeter::ApplyDisplaySettingsFor(caller);
    }
    void ApplyLanguage() override {
        Log.push_back("ApplyLanguage");
        if (!bRecordOnly) TVoltMeter::ApplyLanguage();
    }
    void ArrangeDisplays() override {
        Log.push_back("ArrangeDisplays");
        if (!bRecordOnly) TVoltMeter::ArrangeDisplays();
    }
};

class VoltApply : public VoltWindowFixture<TRecordingVoltMeter> {
protected:
    // Texts is a member of this class and is not yet constructed when the base constructor
    // receives it, so nothing may be read from it at that point.
    VoltApply() : VoltWindowFixture(Texts) {}
    void SetUp() override {
        VoltWindowFixture::SetUp();
        Live().SetrSampleFrequency(100000);
        // Puts the four channels on a fixed 20 V range whatever the window's channel count, so a
        // test that changes one sensitivity knows what the others hold. Channels count from 1 here
        // and in the driver's arrays.
        for (int c = 1; c <= 4; ++c) {
            Live().SetSensitivity(c, 20);
            Live().SetAutoRanging(c, false);
            Driver->bySigFigures[c] = 1; // the driver's figure for the 20 V range
        }
        Name = TempDir + "/volt.ini";
    }
    // Builds the window for n channels and drops what its construction logged. Tests call it
    // before S(), G() or Item(), which all reach through Window.
    TRecordingVoltMeter& Make(int n = 2) {
        VoltWindowFixture::Make(n);
        Window->Log.clear();
        return *Window;
    }
    // Fixed frequency items 1000, 2000 and 5000 Hz.
    void ThreeFrequencies() {
        // The three frequencies become items 0 to 2, and the menu adds Scope as item 3 and Auto as
        // item 4, hence the count of 5. A failed ASSERT leaves just this helper, not the test that
        // called it.
        Window->SampleFrequencies = {{1000, 2000, 5000}};
        Window->BuildSampleFrequencyMenu();
        ASSERT_EQ(Window->FrequencyRangeMenu()->Count(), 5);
    }
    // Writes a fresh file and loads it. The first text lands in the general section, the second in
    // that of channel 1, display 1. The stream is a temporary, destroyed at the end of its
    // statement, so the file is flushed and closed before LoadSettings opens it. The log is
    // cleared last so that it holds the load alone.
    void Load(const std::string& volt, const std::string& display = "") {
        std::ofstream(Name, std::ios::binary) << "[Voltmeter]\n"
                                              << volt << "[Voltmeter display 1,1]\n"
                                              << display;
        Window->Log.clear();
        Window->LoadSettings(Name);
    }
    // Gives the first ticked item of the frequency range menu, or -1 when none is ticked; a second
    // tick further down would go unnoticed.
    int Checked() {
        TMenuItem* range = Window->FrequencyRangeMenu();
        for (int i = 0; i < range->Count(); ++i)
            if (range->Items(i)->Checked()) return i;
        return -1;
    }
    // Gives a reference into the window's own settings, so assigning to it changes the window
    // directly. The channel comes first, then the display, both counted from 1.
    TVoltDisplaySettings& S(int c, int d) { return Window->DisplaySettings()[c][d]; }
    TVoltDisplayGroup& G(int c, int d) { return Window->DisplayGroups[c][d]; }
    TMenuItem* Item(int top, int i) { return Window->MainMenu->Items()->Items(top)->Items(i); }

    // Just these two offsets read as real text; other captions come out as a letter and their
    // offset, such as a6703. The # in the second text is replaced by the channel number: channel 1
    // gives "Ch1: ".
    TMarkerTexts Texts{{{6469, "V"}, {28261, "Ch#: "}}};
    std::string Name;
};

// ---------------------------------------------------------------------------
// Settings files.

TEST_F(VoltApply, LoadRunsItsStepsInOrder) {
    TRecordingVoltMeter& w = Make();
    ThreeFrequencies();
    S(1, 1).bResetIndicatorRange = true; // not stored: stays
    Load("Frequency range=2000\nMean values=False\nFast measuring=True\nNormal dutycycle=False\n"
         "Time=0.3\n",
         "Relative measuring=True\nDisplay measure value=Max\nMax value=7.5\n");
    // 2000 Hz is entry 1 of the three frequencies, hence click 1. The False for mean values and
    // the True for fast measuring each differ from the window's state, so items 5 and 4 are
    // clicked once each. The frequency comes first because fast measuring needs a fixed one. Range
    // menu 3 is channel 2's.
    const std::vector<std::string> expected = {
        "SampleFrequencyClick 1", "SettingsMenuItemClick 5",   "SettingsMenuItemClick 4",
        "BuildRangeMenu 3",       "ApplyDisplaySettings self", "ApplyLanguage",
        "ArrangeDisplays"};
    EXPECT_EQ(w.Log, expected);
    EXPECT_FALSE(w.bNormalDutyCycle);
    EXPECT_EQ(w.rMeasuringTime, 0.3L);
    EXPECT_TRUE(Item(6, 1)->Enabled()); // the hysteresis command below 0.5 s
    // The read-outs are written again at the end, relative captions included.
    EXPECT_EQ(G(1, 1).Display->RelMeasCaption(), "Rel=0.00");
    EXPECT_EQ(G(1, 2).Display->RelMeasCaption(), "");
    // The stored maximum comes back as the shown result because this display is set to Max.
    EXPECT_EQ(w.Analysis.DisplayResult[1][1].Value, 7.5L);
    EXPECT_TRUE(S(1, 1).bResetIndicatorRange);
    EXPECT_EQ(S(1, 1).byDisplayValue, dvMax);

    // The limit itself is excluded: 0.3 s enables the hysteresis command, exactly 0.5 s disables
    // it.
    Load("Time=0.5\n");
    EXPECT_FALSE(Item(6, 1)->Enabled());
}

TEST_F(VoltApply, FrequencyRangeFromTheFile) {
    TRecordingVoltMeter& w = Make();
    ThreeFrequencies();
    struct Case {
        const char* line;
        std::vector<std::string> first; // the log up to BuildRangeMenu
        int checked;
    };
    // 1999.9999995 is within rounding of 2000 and takes entry 1, not the lower 1000. 4999 falls
    // back to 2000, the highest entry not above it. 900 lies below the whole list and ends on
    // entry 2. In the last case the lower-case false still counts, giving click 5, while fast
    // measuring gives no click 4 because the range is Auto.
    const Case cases[] = {
        {"Frequency range=1999.9999995\n", {"SampleFrequencyClick 1"}, -1},
        {"Frequency range=4999\n", {"SampleFrequencyClick 1"}, -1},
        {"Frequency range=5000\n", {"SampleFrequencyClick 2"}, -1},
        {"Frequency range=900\n", {"SampleFrequencyClick 2"}, -1},
        {"Frequency range=scope\n", {"SetAutoFrequencyRange off", "SetScopeFrequencyRange on"}, 3},
        // A text that is no number is Auto, and the later keys still apply.
        {"Frequency range=12.5x\nMean values=false\nFast measuring=True\n",
         {"SetAutoFrequencyRange on", "SetScopeFrequencyRange off", "SettingsMenuItemClick 5"},
         4},
    };
    // One window serves all the cases, so each load starts from the range flags the previous one
    // left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Load(c.line);
        std::vector<std::string> first;
        // Keeps just the entries that depend on the line under test; from BuildRangeMenu on the
        // steps are those already checked in LoadRunsItsStepsInOrder.
        for (const std::string& s : w.Log) {
            if (s == "BuildRangeMenu 3") break;
            first.push_back(s);
        }
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(Checked(), c.checked); // the recorded command checks no item
    }
}

TEST_F(VoltApply, FastMeasuringOnlyWithAFixedFrequency) {
    TRecordingVoltMeter& w = Make();
    ThreeFrequencies();
    // With Auto the stored True is passed over; the same key with a fixed 2000 Hz leads to one
    // click.
    Load("Frequency range=Auto\nFast measuring=True\n");
    EXPECT_EQ(std::count(w.Log.begin(), w.Log.end(), "SettingsMenuItemClick 4"), 0);
    Load("Frequency range=2000\nFast measuring=True\n");
    EXPECT_EQ(std::count(w.Log.begin(), w.Log.end(), "SettingsMenuItemClick 4"), 1);
    // The click of the load before was recorded but not carried out, so the flag has to be set
    // here. The command toggles, and a click now would switch fast measuring off.
    w.Analysis.bFastMeasuring = true; // already on: nothing to toggle
    Load("Frequency range=2000\nFast measuring=True\n");
    EXPECT_EQ(std::count(w.Log.begin(), w.Log.end(), "SettingsMenuItemClick 4"), 0);
}

TEST_F(VoltApply, SaveWritesTheWindowsStateAndChannelsOnly) {
    // The window has one channel, yet settings exist for channel 2 as well. The value 9 given to
    // channel 2 below must not reach the file.
    TRecordingVoltMeter& w = Make(1);
    w.rMeasuringTime = 2.5L;
    w.Analysis.wHighSound = 500;
    S(1, 3).rHysteresis = 7;
    S(2, 1).rHysteresis = 9;
    w.SaveSettings(Name);
    // A fresh state holds the defaults, so a section missing from the file shows as the default
    // hysteresis of 3 and not as the 9 the window held.
    TVoltFileState back;
    const TVoltFileRequest q = ReadVoltmeterSections(Name, back, 4, false, false);
    EXPECT_EQ(q.rMeasuringTime, 2.5L);
    EXPECT_EQ(q.Range, TVoltFrequencyRange::Auto);
    EXPECT_EQ(back.wHighSound, 500);
    EXPECT_EQ(back.Displays[1][3].rHysteresis, 7);
    EXPECT_EQ(back.Displays[2][1].rHysteresis, 3); // channel 2 was not written

    // Channel 2 gets 11, which differs from the earlier 9 and from the default 3, so a load that
    // touched the channel in either way would show. Channel 1 is moved off 7 to prove that the 7
    // comes from the file.
    S(2, 1).rHysteresis = 11;
    S(1, 3).rHysteresis = 3;
    w.LoadSettings(Name);
    EXPECT_EQ(S(1, 3).rHysteresis, 7);
    EXPECT_EQ(S(2, 1).rHysteresis, 11); // nor read
}

// ---------------------------------------------------------------------------
// Indicators.

TEST_F(VoltApply, IndicatorsOnThe20VoltRange) {
    TRecordingVoltMeter& w = Make();
    S(1, 1).byMeasurement = mkTrueRms;
    S(1, 2).byMeasurement = mkDbm;
    S(1, 3).byMeasurement = mkFrequency;
    S(2, 1).byDisplayValue = dvRatio12; // both channels on True RMS
    S(2, 2).bShowIndicator = false;
    // The scale labels read in the unit the digits show, with its prefix.
    G(1, 1).Display->SetUnitsCaption("V");
    G(1, 2).Display->SetUnitsCaption("dBm");
    G(1, 3).Display->SetUnitsCaption("Hz");
    // The reading decides the prefix of the scale label: the bar's maximum stays 50000 in hertz,
    // half the 100000 Hz sample frequency of SetUp, while the label says 50 kHz.
    w.Analysis.DisplayResult[1][3].Value = 1500; // read in kilohertz
    w.UpdateIndicators();
    EXPECT_EQ(G(1, 1).Indicator->MinValue(), 0);
    EXPECT_EQ(G(1, 1).Indicator->MaxValue(), 20);
    EXPECT_EQ(G(1, 1).LowLabel->Caption(), "0 V");
    EXPECT_EQ(G(1, 1).HighLabel->Caption(), "20 V");
    // dBm from one converter step of the 8-bit converter (20 V / 128 RMS)
    // to the full scale.
    EXPECT_EQ(G(1, 2).LowLabel->Caption(), "-13.9 dBm");
    EXPECT_EQ(G(1, 2).HighLabel->Caption(), "28.2 dBm");
    EXPECT_EQ(G(1, 3).Indicator->MaxValue(), 50000);
    EXPECT_EQ(G(1, 3).HighLabel->Caption(), "50 kHz");
    // A ratio of the two channels is scaled from 0 to 1 and does not take over the 20 V range.
    EXPECT_EQ(G(2, 1).Indicator->MinValue(), 0);
    EXPECT_EQ(G(2, 1).Indicator->MaxValue(), 1);
    EXPECT_FALSE(G(2, 2).Indicator->Visible());
    EXPECT_FALSE(G(2, 2).HighLabel->Visible());
    // Automatic precision takes the driver's figures for the read-out.
    EXPECT_EQ(w.Analysis.DisplayDecimals[1][1], 1);
    EXPECT_EQ(G(1, 1).Display->DigitSettings()->NumberOfDigitsAfterSeparator(), 1);
    // A chosen precision holds, whatever decimals were pending.
    S(1, 1).nNumbersPrecision = 2;
    // The pending 4 is overwritten with the chosen 2, so the digits and the analysis agree on the
    // number of decimals.
    w.Analysis.DisplayDecimals[1][1] = 4;
    w.UpdateIndicators();
    EXPECT_EQ(G(1, 1).Display->DigitSettings()->NumberOfDigitsAfterSeparator(), 2);
    EXPECT_EQ(w.Analysis.DisplayDecimals[1][1], 2);
    // A channel that is not measured hides its bars.
    Live().SetmMeasureMode(mCh1);
    w.UpdateIndicators();
    EXPECT_FALSE(G(2, 1).Indicator->Visible());
    EXPECT_TRUE(G(1, 1).Indicator->Visible());
}

// Follows one bar through the ranges 20, 8, 40 and 8 V. A pending reset takes the range as it is
// and clears the flag. After that 8 V leaves the scale at 20, because a maximum held from the
// wider range must still fit, and 40 V widens it.
TEST_F(VoltApply, HeldMaximumOnlyWidensUntilReset) {
    TRecordingVoltMeter& w = Make();
    S(1, 1).byDisplayValue = dvMax;
    S(1, 1).bResetIndicatorRange = true;
    G(1, 1).Display->SetUnitsCaption("V");
    w.UpdateIndicators();
    EXPECT_FALSE(S(1, 1).bResetIndicatorRange);
    EXPECT_EQ(G(1, 1).Indicator->MaxValue(), 20);
    Live().SetSensitivity(1, 8);
    w.UpdateIndicators();
    EXPECT_EQ(G(1, 1).Indicator->MaxValue(), 20);
    EXPECT_EQ(G(1, 1).HighLabel->Caption(), "20 V");
    Live().SetSensitivity(1, 40);
    w.UpdateIndicators();
    EXPECT_EQ(G(1, 1).Indicator->MaxValue(), 40);
    EXPECT_EQ(G(1, 1).HighLabel->Caption(), "40 V");
    Live().SetSensitivity(1, 8);
    // The button refreshes the scale by itself: no UpdateIndicators call is needed before the bar
    // and its label show 8 V.
    w.ResetMinMaxBtnClick(w.ResetMinMaxButtons[1]);
    EXPECT_EQ(G(1, 1).Indicator->MaxValue(), 8);
    EXPECT_EQ(G(1, 1).HighLabel->Caption(), "8 V");
}

// ---------------------------------------------------------------------------
// Display settings.

TEST_F(VoltApply, RangeAndProbeCaptions) {
    TRecordingVoltMeter& w = Make();
    w.bRecordOnly = false;
    Live().SetSensitivity(1, 80);
    // Below one volt the caption changes to millivolts, so 0.2 reads 200mV. The x10 probe set on
    // the same channel changes the probe button but not this text.
    Live().SetSensitivity(2, 0.2L);
    Live().SetProbeX10(2, true);
    Live().SetAutoRanging(3, true); // on a two-channel instrument all the same
    w.ApplyDisplaySettings();
    EXPECT_EQ(w.Ch1InputRangeBtn->Caption(), "80.0V");
    EXPECT_EQ(w.Ch2InputRangeBtn->Caption(), "200mV");
    // With auto ranging on, the button shows the marker text in place of a range and stays
    // pressed.
    EXPECT_EQ(w.Ch3InputRangeBtn->Caption(), "a6703");
    EXPECT_TRUE(w.Ch3InputRangeBtn->Down());
    EXPECT_FALSE(w.Ch1InputRangeBtn->Down());
    EXPECT_EQ(w.Ch1_InputRangeLbl->Caption(), "Ch1: 80.0V");
    EXPECT_EQ(w.Ch2_InputRangeLbl->Caption(), "Ch2: 200mV");
    EXPECT_TRUE(w.Ch2ProbeGainBtn->Down());
    EXPECT_EQ(w.Ch2ProbeGainBtn->Caption(), "a7509");
    EXPECT_EQ(w.Ch1ProbeGainBtn->Caption(), "a7478");
    Live().SetSensitivity(1, 0.02L);
    Live().SetAutoRanging(2, true);
    w.ApplyDisplaySettings();
    EXPECT_EQ(w.Ch1InputRangeBtn->Caption(), "20mV");
    EXPECT_EQ(w.Ch2InputRangeBtn->Caption(), "a6703");
}

TEST_F(VoltApply, ChannelsNotMeasuredAndInterleavedSampling) {
    TRecordingVoltMeter& w = Make(4);
    w.bRecordOnly = false;
    Live().SetmMeasureMode(mCh12);
    // Two channels are measured on a four-channel window while the double rate is active. Channel
    // 3 loses its controls, digits and bars; channel 2 keeps its controls and bars and loses just
    // the digits.
    Driver->bDoubleRateActive = true;
    w.ApplyDisplaySettings();
    for (TControl* b : std::initializer_list<TControl*>{w.Ch3InputRangeBtn, w.Ch3CouplingBtn,
                                                        w.Ch3ResetMinMaxBtn, w.Ch3ProbeGainBtn})
        EXPECT_FALSE(b->Enabled());
    EXPECT_TRUE(w.Ch2CouplingBtn->Enabled());
    // Channel menus sit one place behind the channel number in the bar: channel 3 is item 4.
    EXPECT_FALSE(w.MainMenu->Items()->Items(4)->Enabled()); // Ch3
    EXPECT_TRUE(w.MainMenu->Items()->Items(3)->Enabled());  // Ch2
    for (int d = 1; d <= 3; ++d) {
        SCOPED_TRACE(d);
        EXPECT_FALSE(G(3, d).Display->Visible());
        EXPECT_FALSE(G(3, d).Indicator->Visible());
        EXPECT_FALSE(G(3, d).LowLabel->Visible());
        EXPECT_FALSE(G(2, d).Display->Visible()); // channel 1 takes both converters
        EXPECT_TRUE(G(2, d).Indicator->Visible());
        EXPECT_TRUE(G(1, d).Display->Visible());
    }
    // With the double rate off the digits of channel 2 return, while the bar now goes by its own
    // setting and takes its label with it.
    S(2, 2).bShowIndicator = false;
    Driver->bDoubleRateActive = false;
    w.ApplyDisplaySettings();
    EXPECT_TRUE(G(2, 2).Display->Visible());
    EXPECT_FALSE(G(2, 2).Indicator->Visible());
    EXPECT_FALSE(G(2, 2).HighLabel->Visible());
}

TEST_F(VoltApply, WriteDataNeedsSomethingShown) {
    TRecordingVoltMeter& w = Make();
    w.bRecordOnly = false;
    // Clears both flags on all twelve displays, since a single one left on can keep the commands
    // enabled: further down the bar of channel 2, display 3 is enough.
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d)
            S(c, d).bShowDisplay = S(c, d).bShowIndicator = false;
    w.ApplyDisplaySettings();
    EXPECT_FALSE(Item(6, 2)->Enabled());
    EXPECT_FALSE(w.PrintAquisitionBtn->Enabled());
    EXPECT_FALSE(w.SaveAquisitionBtn->Enabled());
    S(2, 3).bShowIndicator = true;
    w.ApplyDisplaySettings();
    EXPECT_TRUE(Item(6, 2)->Enabled());
    EXPECT_TRUE(w.SaveAquisitionBtn->Enabled());
}

TEST_F(VoltApply, SingleChannelModeShowsTheChannelItself) {
    TRecordingVoltMeter& w = Make();
    Live().SetmMeasureMode(mCh2);
    // Product and logarithm need both channels, so with channel 2 alone they fall back to the
    // channel's own value. The time above the high limit needs one channel and stays.
    S(2, 1).byDisplayValue = dvProduct;
    S(2, 2).byDisplayValue = dvAboveHigh;
    S(2, 3).byDisplayValue = dvLog21;
    S(1, 1).byDisplayValue = dvSum; // not the measured channel
    w.bRecordOnly = false;
    w.ApplyDisplaySettingsFor(&w);
    EXPECT_EQ(S(2, 1).byDisplayValue, dvCh2);
    EXPECT_EQ(S(2, 2).byDisplayValue, dvAboveHigh);
    EXPECT_EQ(S(2, 3).byDisplayValue, dvCh2);
    EXPECT_EQ(S(1, 1).byDisplayValue, dvSum);
    // Two displays were changed, yet the captions are renewed once. The second call finds nothing
    // to replace and leaves them alone.
    EXPECT_EQ(std::count(w.Log.begin(), w.Log.end(), "ApplyLanguage"), 1);
    w.Log.clear();
    w.ApplyDisplaySettingsFor(&w); // nothing changes now
    EXPECT_EQ(std::count(w.Log.begin(), w.Log.end(), "ApplyLanguage"), 0);
}

TEST_F(VoltApply, ChangedRangeRestartsTheMeanAndResetsTheBars) {
    TRecordingVoltMeter& w = Make();
    w.bRecordOnly = false;
    S(1, 2).bRelativeMeasuring = true;
    S(1, 2).rRelativeValue = 3;
    // The first call makes 20 V the range last applied; the later calls are compared with it. The
    // bars and the flag are set after it, so that whatever it did to them does not count.
    w.ApplyDisplaySettings();
    for (int d = 1; d <= 3; ++d)
        G(1, d).Indicator->SetValue(5);
    G(2, 1).Indicator->SetValue(5);
    w.Analysis.bRestartMean = false;
    w.ApplyDisplaySettings(); // same range: nothing
    EXPECT_FALSE(w.Analysis.bRestartMean);
    EXPECT_EQ(G(1, 1).Indicator->Value(), 5);
    Live().SetSensitivity(1, 40);
    w.ApplyDisplaySettings();
    EXPECT_TRUE(w.Analysis.bRestartMean);
    // The changed channel's bars show no value (a relative one neither)
    // until a reading on the new range; the other channel's keep theirs.
    for (int d = 1; d <= 3; ++d)
        EXPECT_TRUE(std::isnan(G(1, d).Indicator->Value())) << d;
    EXPECT_EQ(G(2, 1).Indicator->Value(), 5);
}

TEST_F(VoltApply, StopStartCaptionAndRelayout) {
    TRecordingVoltMeter& w = Make();
    w.bRecordOnly = false;
    // Hold and its flag are set together, and the call must leave the flag on. Going to continuous
    // then clears it, changes the caption of item 6 and disables the one-shot item and button.
    Live().SetamAcquisitionMode(amHold);
    w.Analysis.bHoldMode = true;
    w.ApplyDisplaySettingsFor(&w);
    EXPECT_TRUE(Item(1, 7)->Enabled());
    EXPECT_EQ(Item(1, 6)->Caption(), "m2108");
    EXPECT_TRUE(w.HoldRunBtn->Down());
    EXPECT_TRUE(w.OneShotBtn->Enabled());
    EXPECT_TRUE(w.Analysis.bHoldMode);
    Live().SetamAcquisitionMode(amContinuous);
    w.ApplyDisplaySettingsFor(&w);
    EXPECT_FALSE(Item(1, 7)->Enabled());
    EXPECT_EQ(Item(1, 6)->Caption(), "m2144");
    EXPECT_FALSE(w.OneShotBtn->Enabled());
    EXPECT_FALSE(w.Analysis.bHoldMode);

    // A changed mode lays the window out again only for another caller.
    w.LaidOutMeasureMode = mCh1;
    w.bRecordOnly = true;
    w.Log.clear();
    // The qualified call runs the real method although bRecordOnly is on, and the ArrangeDisplays
    // it may call is still virtual and lands in the log. The window's own call adds no entry; the
    // mode still counts as changed for the call after it.
    w.TVoltMeter::ApplyDisplaySettingsFor(&w);
    EXPECT_EQ(std::count(w.Log.begin(), w.Log.end(), "ArrangeDisplays"), 0);
    w.TVoltMeter::ApplyDisplaySettingsFor(nullptr);
    EXPECT_EQ(std::count(w.Log.begin(), w.Log.end(), "ArrangeDisplays"), 1);
}

} // namespace
} // namespace kardeno::test
