// The voltmeter window's controls: the plain rules (units, the channels a
// display value needs, relative items, the frequency ranges' sample
// frequencies), the right click and display popup with its items, number
// inputs and toggles, the acquisition buttons, the entry points and the
// alarm tone choice.
#include "components/digfloat.h"
#include "components/voltdisp.h"
#include "core/fake_services.h"
#include "core/langdef.h"
#include "dialogs/numinput.h"
#include "driver/adkx520.h"
#include "instruments/voltmeter/subvolt.h"
#include "instruments/voltmeter/voltcontrols.h"
#include "instruments/voltmeter/voltmeter.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/inifiles.h"
#include "platform/support_core.h"
#include "platform/support_later.h"
#include "voltwindow_fixture.h"

#include <QApplication>
#include <QWidget>

#include <cmath>
#include <set>

namespace kardeno::test {
namespace {

// ---------------------------------------------------------------------------
// Plain rules.

TEST(VoltControlRules, EachMeasurementHasItsDefaultUnit) {
    // True RMS .. Moment: Volt, Volt, Volt, Volt, Volt, user, Watt, user,
    // Hertz, Percent, Volt.
    const int32_t units[11] = {0, 0, 0, 0, 0, -1, 4, -1, 11, 5, 0};
    for (uint8_t k = 0; k <= 10; ++k) {
        EXPECT_EQ(DefaultUnitOfMeasurement(k), units[k]) << int(k);
        EXPECT_EQ(DefaultUnitTextSlot(k), k == 5 ? 28039 : k == 7 ? 28150 : 0) << int(k);
    }
}

TEST(VoltControlRules, DisplayValuesThatNeedChannelsOneAndTwo) {
    for (int ch = 1; ch <= 4; ++ch)
        for (uint8_t v = 0; v <= 17; ++v) {
            const bool both = (v == 0 && ch == 2) || (v == 1 && ch == 1) || (v >= 4 && v <= 9) ||
                              v == 16 || v == 17;
            EXPECT_EQ(DisplayValueNeedsChannels12(ch, v), both) << ch << " " << int(v);
        }
}

TEST(VoltControlRules, FrequencyOrDutyCycleElsewhereForbidsRelativeItems) {
    TDisplayGrid<TVoltDisplaySettings> grid{};
    for (uint8_t kind : {mkFrequency, mkDutyCycle}) {
        grid[3][1].byMeasurement = kind;
        for (int ch = 1; ch <= 4; ++ch)
            EXPECT_EQ(RelativeItemsAllowed(grid, ch), ch == 3) << ch;
    }
    grid[3][1].byMeasurement = mkMean;
    for (int ch = 1; ch <= 4; ++ch)
        EXPECT_TRUE(RelativeItemsAllowed(grid, ch));
}

TEST(VoltControlRules, RangeCaptionsGiveTheirFrequency) {
    const struct {
        const char* caption;
        Extended f;
    } cases[] = {
        {"1 kHz", 1000},      {"20 Hz", 20}, {"2 MHz", 2e6}, {"500 Hz max", 500},
        {"abc", 0},           {"", 0},       {"1kHz", 0}, // no blank: not a number
        {"1.5 kHz", 0},       {"-5 Hz", 0},  {"+5 Hz", 0},   {"0 Hz", 0},
        {"1234567890 Hz", 0}, // beyond any instrument
        {" 1 kHz", 0},        // nothing before the first blank
    };
    for (const auto& c : cases)
        EXPECT_EQ(RangeFrequencyOfCaption(c.caption), c.f) << c.caption;
}

TEST(VoltControlRules, SampleFrequencyOfOneRange) {
    const struct {
        Extended max, f, sampleFrequency;
    } cases[] = {
        {50e6, 1000, 50e6 / 315}, // 312.5 rounds to the even 312, raised to 315
        {50e6, 100, 16000},       // 3125 stays a multiple of 5
        {50e6, 100e3, 10e6},      // 3.125 -> 3 -> 5
        {40e6, 100e3, 20e6},      // 2.5 -> 2 stays
        {24e6, 100e3, 12e6},      // 1.5 -> 2
        {50e6, 1e6, 50e6},        // target above the maximum: n = 1
        {100e6, 1000, 160000},    // 625
        {50e6, 0, 0},             // no frequency
    };
    for (const auto& c : cases)
        EXPECT_NEAR(RangeSampleFrequency(c.max, c.f), c.sampleFrequency, 1e-6L)
            << c.max << " " << c.f;
}

// An instrument that accepts whole hertz only.
Extended WholeHertz(std::vector<Extended>& written, Extended f) {
    written.push_back(f);
    return std::round(f);
}

TEST(VoltControlRules, ProbeStopsAfterARepeatOrAnUnusableRange) {
    const struct {
        const char* name;
        std::array<std::string, 12> captions;
        std::vector<Extended> expected; // the rest 0
        size_t writes;
    } cases[] = {
        {"repeat",
         {"100 Hz", "1 kHz", "10 kHz", "100 kHz", "1 MHz", "2 MHz", "5 MHz", "10 MHz", "1 Hz",
          "1 Hz", "1 Hz", "1 Hz"},
         {16000, 158730, 1428571, 10e6, 50e6},
         5},
        {"unusable caption",
         {"100 Hz", "1 kHz", "abc", "100 kHz", "1 MHz", "2 MHz", "5 MHz", "10 MHz", "1 Hz", "1 Hz",
          "1 Hz", "1 Hz"},
         {16000, 158730},
         2},
        {"unusable first", {"abc", "1 kHz", "1 kHz"}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Extended> written;
        const auto table = ProbeRangeSampleFrequencies(
            50e6, c.captions, [&](Extended f) { return WholeHertz(written, f); });
        for (int i = 0; i <= 11; ++i)
            EXPECT_EQ(table[i], size_t(i) < c.expected.size() ? c.expected[size_t(i)] : 0) << i;
        EXPECT_EQ(written.size(), c.writes);
    }
}

// ---------------------------------------------------------------------------
// The window.

class ControlTexts : public TTestTextSource {
public:
    std::array<std::string, 12> Ranges{"1 kHz", "1 MHz", "2 MHz", "10 kHz", "abc"};
    std::string AppText(int32_t offset) const override { return "a" + std::to_string(offset); }
    std::string MenuText(int32_t offset) const override {
        const int32_t i = (offset - 8962) / 31;
        if (offset >= 8962 && (offset - 8962) % 31 == 0 && i <= 11) return Ranges[size_t(i)];
        return offset == 0 ? "-" : "m" + std::to_string(offset);
    }
};

// A driver that logs its sample-frequency writes and update brackets, and
// runs at whole hertz.
class TRecordingDriver : public TKX520 {
public:
    using TKX520::TKX520;
    std::vector<Extended> Written;
    int Begins = 0, Ends = 0;
    void SetrSampleFreq(Extended value) override {
        Written.push_back(value);
        TKX520::SetrSampleFreq(value);
    }
    void BeginUpdate() override {
        ++Begins;
        TKX520::BeginUpdate();
    }
    void EndUpdate() override {
        ++Ends;
        TKX520::EndUpdate();
    }
    Extended ProgramTimeBase(Extended frequency) override { return std::round(frequency); }
};

// Records tones; a started tone sounds until it is stopped.
class TToneRecorder : public TVoltToneOutput {
public:
    std::vector<std::string> Calls;
    std::set<std::pair<int, int>> Sounds;
    void StartTone(int c, int d, uint16_t f) override {
        Calls.push_back("Start " + std::to_string(c) + "," + std::to_string(d) + " " +
                        std::to_string(f));
        Sounds.insert({c, d});
    }
    void StopTone(int c, int d) override {
        Calls.push_back("Stop " + std::to_string(c) + "," + std::to_string(d));
        Sounds.erase({c, d});
    }
    bool Sounding(int c, int d) const override { return Sounds.count({c, d}) > 0; }
};

// Notes the selected display's record as the display settings are applied
// (the indicator update that follows consumes the reset request).
class TObservedVoltMeter : public TVoltMeter {
public:
    using TVoltMeter::TVoltMeter;
    TVoltDisplaySettings Applied;
    void ApplyDisplaySettingsFor(TForm* caller) override {
        if (PopupChannel >= 1 && PopupChannel <= 4 && PopupDisplay >= 1 && PopupDisplay <= 3)
            Applied = DisplaySettings()[PopupChannel][PopupDisplay];
        TVoltMeter::ApplyDisplaySettingsFor(caller);
    }
};

class VoltControls : public VoltWindowFixture<TObservedVoltMeter> {
protected:
    VoltControls() : VoltWindowFixture(Texts) {}
    void SetUp() override {
        VoltWindowFixture::SetUp();
        Driver->Free();
        Driver = Recorder = new TRecordingDriver(nullptr);
        Services->Hardware = Driver;
        MenuContext.Hardware = Driver;
        NumberInputDlg = Create<TNumberInputDlg>(nullptr);
        Launcher = new TForm(nullptr);
        Launcher->SetFormStyle(fsStayOnTop);
        Services->Form = Launcher;
        for (int k = 0; k < 12; ++k)
            Services->MenuTables.UnitsMenuTexts[k] = {"u" + std::to_string(k),
                                                      "unit " + std::to_string(k)};
    }
    void TearDown() override {
        if (Window) Window->Analysis.Tones = nullptr;
        NumberInputDlg->Free();
        NumberInputDlg = nullptr;
        Launcher->Free();
        VoltWindowFixture::TearDown();
    }
    // The window shown (its popups made and captioned).
    TObservedVoltMeter& Shown(int channels = 2) {
        TObservedVoltMeter& w = Make(channels);
        w.Show();
        w.Analysis.Tones = &Tones;
        return w;
    }
    void Select(int ch, int d) {
        Window->PopupChannel = ch;
        Window->PopupDisplay = d;
        Window->RangeMenuIndex = ch + 1;
        Window->MenuColumnItem = d + 6;
    }
    TMenuItem* Popup(std::initializer_list<int> path) {
        return MenuItemAt(Window->DisplaySettingsPopup->Items(), path);
    }
    TVoltDisplaySettings& S(int ch, int d) { return Window->DisplaySettings()[ch][d]; }

    ControlTexts Texts;
    TRecordingDriver* Recorder = nullptr;
    TToneRecorder Tones;
    TForm* Launcher = nullptr;
};

TEST_F(VoltControls, RightClickOnABarLabelSelectsItsDisplayAndOpensThePopup) {
    TVoltMeter& w = Shown(4);
    S(3, 2).byMeasurement = mkMean;
    bool shown = false;
    Later([&] {
        QWidget* popup = QApplication::activePopupWidget();
        shown = popup != nullptr;
        if (popup) popup->close();
    });
    TLabel* label = w.DisplayGroups[3][2].LowLabel;
    label->OnMouseDown(label, mbRight, {}, 2, 2);
    EXPECT_TRUE(shown);
    EXPECT_EQ(w.PopupChannel, 3);
    EXPECT_EQ(w.PopupDisplay, 2);
    EXPECT_EQ(w.RangeMenuIndex, 4);
    EXPECT_EQ(w.MenuColumnItem, 8);
    EXPECT_TRUE(Popup({0, mkMean})->Checked()); // the popup showed that display

    // A left click selects nothing and opens nothing.
    TVoltDisplay* other = w.DisplayGroups[1][1].Display;
    other->OnMouseDown(other, mbLeft, {}, 2, 2);
    EXPECT_EQ(w.PopupChannel, 3);
    EXPECT_EQ(w.PopupDisplay, 2);
}

TEST_F(VoltControls, PopupMarksFollowTheSelectedDisplay) {
    TVoltMeter& w = Shown(4);
    S(3, 1).byMeasurement = mkFrequency;
    for (int ch = 1; ch <= 4; ++ch) {
        Select(ch, 2);
        w.DisplaySettingsPopupPopup(w.DisplaySettingsPopup);
        EXPECT_EQ(Popup({8})->Enabled(), ch == 3) << ch;
        EXPECT_EQ(Popup({9})->Enabled(), ch == 3) << ch;
    }
    TVoltDisplaySettings& r = S(2, 3);
    r.nUnitsOfMeasure = kUserDefinedUnit;
    r.byDisplayValue = dvMax;
    r.nNumbersPrecision = 4;
    r.bRelativeMeasuring = true;
    r.bShowIndicator = false;
    Select(2, 3);
    w.DisplaySettingsPopupPopup(w.DisplaySettingsPopup);
    TMenuItem* units = Popup({2});
    EXPECT_TRUE(units->Items(units->Count() - 1)->Checked());
    EXPECT_FALSE(units->Items(0)->Checked());
    EXPECT_TRUE(Popup({1, dvMax})->Checked());
    EXPECT_FALSE(Popup({1, dvCh2})->Checked());
    EXPECT_TRUE(Popup({3, 4})->Checked());
    EXPECT_TRUE(Popup({9})->Checked());
    EXPECT_TRUE(Popup({11})->Checked());
    EXPECT_FALSE(Popup({12})->Checked());
}

TEST_F(VoltControls, MeasurementChangeSetsUnitPrecisionAndIndicatorReset) {
    TObservedVoltMeter& w = Shown();
    // The precision the user chose stays whatever kind came before (a crest
    // factor, a frequency or a duty cycle no longer leaves two decimals).
    const struct {
        uint8_t from, to;
        int32_t precision, unit; // the precision before is 4
        const char* unitText;
    } cases[] = {
        {mkFrequency, mkTrueRms, 4, 0, ""}, {mkTrueRms, mkMean, 4, 0, ""},
        {mkMean, mkDbm, 4, -1, "a28039"},   {mkMean, mkCrest, 4, -1, "a28150"},
        {mkCrest, mkPower, 4, 4, ""},       {mkDutyCycle, mkFrequency, 4, 11, ""},
        {mkMean, mkDutyCycle, 4, 5, ""},
    };
    Select(1, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.to));
        TVoltDisplaySettings& r = S(1, 2);
        r.byMeasurement = c.from;
        r.nNumbersPrecision = 4;
        r.sUnitsOfMeasure = "";
        r.bResetIndicatorRange = false;
        Popup({0, c.to})->Click();
        EXPECT_EQ(r.byMeasurement, c.to);
        EXPECT_EQ(r.nNumbersPrecision, c.precision);
        EXPECT_EQ(r.nUnitsOfMeasure, c.unit);
        EXPECT_EQ(r.sUnitsOfMeasure, c.unitText);
        EXPECT_TRUE(w.Applied.bResetIndicatorRange);
        for (int k = 0; k <= 10; ++k)
            EXPECT_EQ(Popup({0, k})->Checked(), k == c.to) << k;
    }
    // The same kind again requests no new scale; held extremes start afresh
    // on a change.
    S(1, 2).bResetIndicatorRange = false;
    Popup({0, mkDutyCycle})->Click();
    EXPECT_FALSE(w.Applied.bResetIndicatorRange);
    S(1, 2).byDisplayValue = dvMin;
    S(1, 2).rMinValue = 3;
    Popup({0, mkMean})->Click();
    EXPECT_EQ(w.Applied.rMinValue, kHeldMinReset);

    // From the channel 2 menu's third column: that display.
    Select(2, 3);
    S(2, 3).byMeasurement = mkTrueRms;
    MenuItemAt(w.MainMenu, {3, 9, 0, mkPower})->Click();
    EXPECT_EQ(S(2, 3).byMeasurement, mkPower);
    EXPECT_EQ(S(2, 3).nUnitsOfMeasure, 4);
    EXPECT_EQ(S(1, 2).byMeasurement, mkMean);
}

TEST_F(VoltControls, DisplayValuesThatNeedBothChannelsSwitchToCh12) {
    TVoltMeter& w = Shown(4);
    const struct {
        int ch;
        uint8_t value;
        bool switches;
    } cases[] = {{3, dvProduct, true}, {3, dvCh3, false}, {2, dvCh1, true},
                 {1, dvCh1, false},    {1, dvCh2, true},  {4, dvLog21, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ch) + " " + std::to_string(c.value));
        Live().SetmMeasureMode(mCh1234);
        Select(c.ch, 1);
        Popup({1, c.value})->Click();
        EXPECT_EQ(S(c.ch, 1).byDisplayValue, c.value);
        EXPECT_EQ(Live().mMeasureMode(), c.switches ? mCh12 : mCh1234);
    }
    (void)w;
}

TEST_F(VoltControls, DisplayValueChangeReleasesTheHeldToneByDisplayNumber) {
    TVoltMeter& w = Shown();
    w.Analysis.AlarmChannel = 1;
    w.Analysis.AlarmDisplay = 2;
    Select(2, 2); // another channel, the same display number
    Popup({1, dvMax})->Click();
    EXPECT_EQ(w.Analysis.AlarmDisplay, 0);
    EXPECT_EQ(Tones.Calls, std::vector<std::string>{"Stop 2,2"});

    // MIDI: the selected display's note stops; the held display becomes the
    // first sounding display of the last channel that has one.
    w.Analysis.bySoundDevice = 2;
    Tones.Sounds = {{1, 3}, {2, 1}, {2, 2}};
    Tones.Calls.clear();
    Select(2, 1);
    Popup({1, dvMin})->Click();
    EXPECT_EQ(Tones.Calls, std::vector<std::string>{"Stop 2,1"});
    EXPECT_EQ(w.Analysis.AlarmDisplay, 2);
}

TEST_F(VoltControls, HoldRunAndOneShot) {
    TVoltMeter& w = Shown();
    Live().SetamAcquisitionMode(amContinuous);
    w.HoldRunBtn->Click();
    EXPECT_EQ(Live().amAcquisitionMode(), amHold);
    EXPECT_EQ(w.HoldRunBtn->Hint(), "a24598");
    EXPECT_TRUE(w.HoldRunBtn->Down());
    EXPECT_TRUE(w.OneShotBtn->Enabled());

    const struct {
        bool mean, fast;
        int count;
    } cases[] = {{true, false, 0}, {false, false, 3}, {true, true, 3}};
    for (const auto& c : cases) {
        w.Analysis.bMeanValues = c.mean;
        w.Analysis.bFastMeasuring = c.fast;
        w.Analysis.bHoldMode = true;
        w.OneShotBtn->Click();
        EXPECT_EQ(w.Analysis.MeanCount, c.count);
        EXPECT_EQ(Live().amAcquisitionMode(), amOneShot);
        EXPECT_FALSE(w.OneShotBtn->Down());
        EXPECT_FALSE(w.Analysis.bHoldMode);
    }

    // Hold/run in one shot goes back to continuous.
    w.Analysis.bHoldMode = true;
    w.HoldRunBtn->Click();
    EXPECT_EQ(Live().amAcquisitionMode(), amContinuous);
    EXPECT_EQ(w.HoldRunBtn->Hint(), "a24487");
    EXPECT_FALSE(w.HoldRunBtn->Down());
    EXPECT_FALSE(w.OneShotBtn->Enabled());
    EXPECT_FALSE(w.Analysis.bHoldMode);
}

TEST_F(VoltControls, CouplingProbeAndInputKindButtons) {
    TVoltMeter& w = Shown();
    Live().SetCoupling(2, 0);
    w.Ch2CouplingBtn->Click();
    EXPECT_EQ(Live().GetCoupling(2), 1);
    w.Ch2CouplingBtn->Click();
    EXPECT_EQ(Live().GetCoupling(2), 0);
    // A channel menu's coupling item acts on the selected channel.
    Select(1, 1);
    Live().SetCoupling(1, 1);
    w.CouplingSpeedButtonClick(MenuItemAt(w.MainMenu, {2, 1, 0}));
    EXPECT_EQ(Live().GetCoupling(1), 0);
    EXPECT_EQ(Live().GetCoupling(2), 0);

    Services->Calls.clear();
    w.Ch2ProbeGainBtn->Click();
    EXPECT_TRUE(Live().GetProbeX10(2));
    EXPECT_TRUE(w.Ch2ProbeGainBtn->Down());
    EXPECT_EQ(Services->Calls, std::vector<std::string>{"ApplyProbeGain(2)"});

    Services->Calls.clear();
    w.VoltBtn->SetTag(2);
    w.AVOBtnClick(w.VoltBtn);
    w.ChModeClick(MenuItemAt(w.MainMenu, {2, 3, 2})); // Tag 4
    EXPECT_EQ(Services->Calls,
              (std::vector<std::string>{"AVOModeChanged(2,2)", "AVOModeChanged(4,2)"}));
}

TEST_F(VoltControls, NumberInputsCaptionBoundsAndAnswer) {
    TVoltMeter& w = Shown();
    const struct {
        int item;
        const char* prompt;
        Extended lower, upper, answer;
        Extended TVoltDisplaySettings::*field;
    } cases[] = {
        {4, "a9280", -10000, 10000, 12.5, &TVoltDisplaySettings::rUnitsGain},
        {5, "a31147", -1e7, 1e7, -3, &TVoltDisplaySettings::rLowValue},
        {6, "a31258", -1e7, 1e7, 7, &TVoltDisplaySettings::rHighValue},
        {7, "a30925", 1e-5, 20000, 50, &TVoltDisplaySettings::rImpedance},
        {8, "a31036", -1e7, 1e7, 0.25, &TVoltDisplaySettings::rRelativeValue},
    };
    Select(2, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const Extended before = S(2, 3).*c.field;
        std::string caption, prompt;
        Extended lower = 0, upper = 0, start = 0;
        TFormStyle style = fsStayOnTop;
        bool busy = false;
        Later([&] {
            TNumberInputDlg* d = NumberInputDlg;
            caption = d->Caption();
            prompt = d->Label1->Caption();
            lower = d->LowerBound;
            upper = d->UpperBound;
            start = d->Value;
            style = Launcher->FormStyle();
            // A second box while this one is open is refused: the click
            // returns at once.
            busy = w.bDialogBusy;
            Popup({5})->Click();
            d->SetFocus(); // activated, as the window manager does
            Application.ProcessMessages();
            d->InputEdit->SetValue(c.answer);
            d->OKBtn->Click();
        });
        Popup({c.item})->Click();
        EXPECT_EQ(caption, "a709");
        EXPECT_EQ(prompt, c.prompt);
        EXPECT_EQ(lower, c.lower);
        EXPECT_EQ(upper, c.upper);
        EXPECT_EQ(start, before);
        EXPECT_EQ(style, fsNormal);
        EXPECT_TRUE(busy);
        EXPECT_EQ(Launcher->FormStyle(), fsStayOnTop);
        EXPECT_EQ(S(2, 3).*c.field, c.answer);
        EXPECT_FALSE(w.bDialogBusy);
    }
    // Cancel keeps the value.
    Later([&] { NumberInputDlg->CancelBtn->Click(); });
    Popup({5})->Click();
    EXPECT_EQ(S(2, 3).rLowValue, -3);
}

TEST_F(VoltControls, TogglesActOnTheSelectedDisplay) {
    TVoltMeter& w = Shown();
    // The popup showed display 1,1 (not relative); the channel 2 menu's third
    // column then negates display 3,2's own flag.
    Select(1, 1);
    w.DisplaySettingsPopupPopup(w.DisplaySettingsPopup);
    S(2, 3).bRelativeMeasuring = true;
    Select(2, 3);
    MenuItemAt(w.MainMenu, {3, 9, 9})->Click();
    EXPECT_FALSE(S(2, 3).bRelativeMeasuring);
    EXPECT_EQ(w.DisplayGroups[2][3].Display->RelMeasCaption(), "");
    Popup({9})->Click();
    EXPECT_TRUE(S(2, 3).bRelativeMeasuring);
    EXPECT_FALSE(w.DisplayGroups[2][3].Display->RelMeasCaption().empty());

    // Show indicator: from the clicked item's mark.
    Popup({12})->SetChecked(true);
    Popup({12})->Click();
    EXPECT_FALSE(S(2, 3).bShowIndicator);
    EXPECT_FALSE(w.DisplayGroups[2][3].Indicator->Visible());
    EXPECT_FALSE(w.DisplayGroups[2][3].HighLabel->Visible());
    Popup({11})->SetChecked(true);
    Popup({11})->Click();
    EXPECT_FALSE(S(2, 3).bShowDisplay);
    EXPECT_FALSE(w.DisplayGroups[2][3].Display->Visible());
    EXPECT_TRUE(w.DisplayGroups[2][2].Display->Visible());
}

// The voltmeter's own acquisition, with which it measures with the automatic
// frequency range: that starts at the top of the table (channel 1 alone may
// use the doubled rate), not at a rate kept from another signal.
TEST_F(VoltControls, AcquisitionDefaults) {
    TVoltMeter& w = Make();
    Services->MenuTables.SampleFreqMenuValues[0].Value = 100e6;
    Services->MenuTables.SampleFreqMenuValues[1].Value = 50e6;
    Services->VoltAcquisition.rSampleFrequency = 20000;
    for (TMeasureMode mode : {mCh1, mCh12}) {
        Live().SetmMeasureMode(mode);
        Live().SetlRecordLength(5000);
        Live().SetrSampleFrequency(1e6);
        w.SetAcquisitionDefaults();
        EXPECT_EQ(Live().lRecordLength(), 1000);
        EXPECT_EQ(Live().rPreTrigValue(), 0);
        EXPECT_EQ(Live().lPostSamples(), 1000);
        EXPECT_EQ(Live().rSampleFrequency(), mode == mCh1 ? 100e6 : 50e6);
    }
}

TEST_F(VoltControls, WindowProbeWritesEachRangeAndEndsAtTheMaximum) {
    TVoltMeter& w = Make();
    Driver->rMaxSampleFreq = 50e6;
    int reports = 0;
    Driver->OnSettingsChanged = [&](TObject*) { ++reports; };
    Recorder->Written.clear();
    Recorder->Begins = Recorder->Ends = 0;
    w.ProbeSampleFrequencies();
    // "1 kHz"; "1 MHz" above the maximum; "2 MHz" a repeat of it; "10 kHz"
    // after an unusable range; "abc"; then the maximum.
    ASSERT_EQ(Recorder->Written.size(), 3u);
    EXPECT_NEAR(Recorder->Written[0], 158730.16L, 0.005L);
    EXPECT_EQ(Recorder->Written[1], 50e6L);
    EXPECT_EQ(Recorder->Written[2], 50e6L);
    EXPECT_EQ(w.SampleFrequencies[0], 158730); // the driver's answer
    EXPECT_EQ(w.SampleFrequencies[1], 50e6L);
    for (int i = 2; i <= 11; ++i)
        EXPECT_EQ(w.SampleFrequencies[i], 0) << i;
    EXPECT_EQ(Driver->rSampleFreq(), 50e6L);
    EXPECT_EQ(Recorder->Begins, 1);
    EXPECT_EQ(Recorder->Ends, 1);
    EXPECT_EQ(reports, 1);

    // The frequency menu offers the usable ranges.
    w.BuildSampleFrequencyMenu();
    EXPECT_EQ(w.FrequencyRangeMenu()->Count(), 4);
}

TEST_F(VoltControls, SpeakerHoldsTheFirstAlarmAndMidiSoundsEvery) {
    TVoltMeter& w = Shown();
    TVoltAnalysis& a = w.Analysis;
    a.wLowSound = 100;
    a.wHighSound = 200;
    a.wPassSound = 0;
    a.wFailSound = 500;
    a.DisplayResult[1][2].StatusText = a.Texts.High;
    a.DisplayResult[2][1].StatusText = a.Texts.Low;
    a.AlarmChannel = a.AlarmDisplay = 0;

    Tones.Calls.clear();
    w.UpdateAlarmTones();
    w.UpdateAlarmTones(); // held: the same display again
    EXPECT_EQ(Tones.Calls, (std::vector<std::string>{"Start 1,2 200", "Start 1,2 200"}));
    EXPECT_EQ(a.AlarmChannel, 1);
    EXPECT_EQ(a.AlarmDisplay, 2);

    // It leaves its alarm state (pass has no tone): the next one takes over.
    a.DisplayResult[1][2].StatusText = a.Texts.Pass;
    Tones.Calls.clear();
    w.UpdateAlarmTones();
    EXPECT_EQ(Tones.Calls.back(), "Start 2,1 100");
    EXPECT_EQ(std::count(Tones.Calls.begin(), Tones.Calls.end(), "Stop 1,2"), 2);
    EXPECT_EQ(a.AlarmChannel, 2);
    EXPECT_EQ(a.AlarmDisplay, 1);

    // MIDI: both sound, none is held.
    a.DisplayResult[1][2].StatusText = a.Texts.Fail;
    a.bySoundDevice = 2;
    a.AlarmChannel = a.AlarmDisplay = 0;
    Tones.Calls.clear();
    w.UpdateAlarmTones();
    EXPECT_EQ(Tones.Calls, (std::vector<std::string>{"Start 1,2 500", "Start 2,1 100"}));
    EXPECT_EQ(a.AlarmDisplay, 0);
}

// ---------------------------------------------------------------------------
// The read-outs' texts.

// What a read-out shows: its text, or the sign (with "<" for the overflow
// arrow), the digits and the point as they stand; hidden cells left out.
std::string ReadOutText(const TVoltDisplay& display) {
    const TDigitFloat* r = display.ReadOut();
    if (!r->Text().empty()) return r->Text();
    std::string s;
    const TEightSegment* sign = r->Digit(1);
    if (sign->Visible()) s += sign->Value();
    if (sign->Arrow() != atNone) s += "<";
    const TDotsSegment* point = r->DecimalPoint();
    for (int p = 2; p <= r->TotalNumberOfDigits() + 1; ++p) {
        if (point->Visible() && point->Left() + point->Width() == r->Digit(p)->Left()) s += ".";
        if (r->Digit(p)->Visible()) s += r->Digit(p)->Value();
    }
    return s;
}

// A frequency read-out at automatic precision shows the digits its edges
// resolve (here to a hundredth of a hertz) however the measurement was
// chosen, and keeps them through the indicator updates that follow any
// settings change, whatever decimals the channel's range gives.
TEST_F(VoltControls, FrequencyShowsTheDigitsItsEdgesResolveAfterEveryWayOfChoosingIt) {
    TObservedVoltMeter& w = Shown();
    TVoltDisplay* display = w.DisplayGroups[1][1].Display;
    auto show = [&](Extended f) {
        w.Analysis.Results[1].Frequency = f;
        w.Analysis.Results[1].FrequencyResolution = 0.01L;
        // As a record arrives: every read-out's status cleared.
        for (int d = 1; d <= 3; ++d) {
            w.Analysis.DisplayResult[1][d].StatusText.clear();
            w.Analysis.DisplayResult[1][d].bNoValue = false;
        }
        w.Analysis.UpdateDisplayValues();
        w.Analysis.WriteDisplays();
        return ReadOutText(*display);
    };
    ASSERT_NE(Driver->GetNrSignificantFigures(1), 2); // else the fault cannot show

    // The popup choice.
    S(1, 1).nNumbersPrecision = kAutoPrecision;
    Select(1, 1);
    Popup({0, mkFrequency})->Click();
    EXPECT_EQ(show(1000), "1000.00");
    w.VoltUpdateIndicators();
    EXPECT_EQ(show(1000), "1000.00");
    EXPECT_EQ(show(998.89L), "998.89");

    // A settings file that holds it.
    const std::string file = TempDir + "/frequency.set";
    SaveVoltmeterSettings(&w, file);
    Popup({0, mkMean})->Click();
    S(1, 1).nNumbersPrecision = kAutoPrecision;
    w.VoltUpdateIndicators();
    LoadVoltmeterSettings(&w, file);
    EXPECT_EQ(S(1, 1).byMeasurement, mkFrequency);
    EXPECT_EQ(show(1000), "1000.00");
    w.VoltUpdateIndicators();
    EXPECT_EQ(show(1000), "1000.00");

    // Display settings, OK.
    bool opened = false;
    Later([&] {
        opened = Displays->Visible();
        Displays->OKBtn->Click();
        if (Displays->Visible()) Displays->SetModalResult(mrOk);
    });
    w.SettingsMenuItemClick(MenuItemAt(w.MainMenu, {7, 1}));
    EXPECT_TRUE(opened);
    EXPECT_EQ(show(1000), "1000.00");
}

// Values near zero and values that cannot be computed, as the read-out
// shows them after the display settings were applied again (which shows
// every read-out anew).
TEST_F(VoltControls, ReadOutTextsNearZeroAndNotComputable) {
    TObservedVoltMeter& w = Shown();
    const struct {
        uint8_t kind;
        Extended impedance, mean, rms;
        const char* want;
    } cases[] = {
        {mkMean, 600, 0, 0.35L, "0.00"},
        {mkMean, 600, 1e-5L, 0.35L, "0.00"},
        {mkMean, 600, -1e-5L, 0.35L, "0.00"},
        {mkMean, 600, 0.0031L, 0.35L, "0.00"},
        // 60 mW on the channel's range of 80 V: a step of its volts' last
        // decimal makes about 2 mW of a full-scale sine's power.
        {mkMean, 600, -0.5L, 0.35L, "-0.50"},
        {mkPower, 600, 0, 6, "60"},
        {mkPower, 0, 0, 0.35L, "a28816"}, // the not-computable text
        {mkPower, 0, 0, 0, "a28816"},
        {mkDbm, 0, 0, 0.35L, "a28816"},
    };
    TVoltDisplay* display = w.DisplayGroups[1][3].Display;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.want) + " " + std::to_string(static_cast<double>(c.mean)));
        TVoltDisplaySettings& r = S(1, 3);
        r.byMeasurement = c.kind;
        r.rImpedance = c.impedance;
        r.nNumbersPrecision = 2;
        w.Analysis.Results[1].Mean = 123.25L; // another value first
        w.Analysis.Results[1].RMS = 1;
        for (Extended mean : {123.25L, c.mean}) {
            w.Analysis.Results[1].Mean = mean;
            w.Analysis.Results[1].RMS = mean == c.mean ? c.rms : 1;
            w.Analysis.DisplayResult[1][3] = {w.Analysis.DisplayResult[1][3].Value, "", false};
            w.Analysis.UpdateDisplayValues();
            w.Analysis.WriteDisplays();
            w.ApplyDisplaySettingsFor(&w);
        }
        EXPECT_EQ(ReadOutText(*display), c.want);
        EXPECT_TRUE(std::isfinite(w.Analysis.DisplayResult[1][3].Value));
    }
}

// A settings file that changes what a read-out measures leaves no value of
// the old measurement under the new caption: the record in hand was taken
// with the settings before it, so every read-out shows the no-value text,
// also when refreshed, until the next record arrives.
TEST_F(VoltControls, OpeningASettingsFileShowsNoValueUntilTheNextRecord) {
    TObservedVoltMeter& w = Shown();
    TVoltDisplay* display = w.DisplayGroups[1][1].Display;
    S(1, 1).byMeasurement = mkTrueRms;
    S(1, 1).nNumbersPrecision = 3;
    // A value in hand (the window shown before any record shows none).
    w.Analysis.Results[1].RMS = 0.354L;
    w.Analysis.DisplayResult[1][1].bNoValue = false;
    w.Analysis.UpdateDisplayValues();
    w.Analysis.WriteDisplays();
    ASSERT_EQ(ReadOutText(*display), "0.354");

    const std::string file = TempDir + "/log.set";
    SaveVoltmeterSettings(&w, file);
    {
        TIniFile ini(file);
        ini.WriteString(VoltDisplaySection(1, 1), "Measurement", "Frequency");
    }
    LoadVoltmeterSettings(&w, file);
    EXPECT_EQ(S(1, 1).byMeasurement, mkFrequency);
    const std::string noValue = w.Analysis.Texts.NoValue.substr(0, 20);
    for (int c = 1; c <= 2; ++c)
        for (int d = 1; d <= 3; ++d)
            EXPECT_EQ(ReadOutText(*w.DisplayGroups[c][d].Display), noValue) << c << "," << d;
    // A refresh before the next record (a unit chosen, the window activated).
    w.RefreshDisplays();
    EXPECT_EQ(ReadOutText(*display), noValue);

    // The next record (a 50 mV level on the channel's range).
    Driver->ChannelMaximum[1] = Driver->ChannelMinimum[1] = 34815;
    std::fill_n(Driver->ChannelData[1], kChannelBufferWords, uint16_t(34815));
    S(1, 2).byMeasurement = mkMean;
    w.MeasurementReady();
    // A level has no frequency: no value, where 0 Hz would read as one.
    EXPECT_TRUE(w.Analysis.DisplayResult[1][1].bNoValue);
    EXPECT_EQ(ReadOutText(*display), noValue);
    EXPECT_NE(ReadOutText(*w.DisplayGroups[1][2].Display), noValue);
    EXPECT_NEAR(static_cast<double>(w.Analysis.DisplayResult[1][2].Value),
                2048.0 / 32767 * static_cast<double>(Live().GetSensitivity(1)), 1e-6);
}

} // namespace
} // namespace kardeno::test
