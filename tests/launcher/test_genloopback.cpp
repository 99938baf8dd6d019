// The generator window drives the simulated output the instruments measure:
// the program's own forms, made as its main block makes them, on the
// simulated instrument with its generator cabled to channel 1 ([Hardware]
// SimulatorLoopback=On), on LPT1 and on USB. The generator is set through
// its own controls (a sine of 100 Hz, then a square) and the voltmeter
// reads channel 1; a settings file brings the generator's settings back.
#include "program_fixture.h"

#include "dialogs/dialog_fixture.h"

#include "components/digfloat.h"
#include "components/speedbtn.h"
#include "components/twostate.h"
#include "components/voltdisp.h"
#include "core/services.h"
#include "core/settings.h"
#include "driver/checkpp.h"
#include "instruments/files/fileio.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/valueswin.h"
#include "instruments/spectrum/spectrum.h"
#include "launcher/launchbackend.h"
#include "launcher/programforms.h"
#include "launcher/progset.h"
#include "menucore/menucore.h"
#include "platform/grids.h"
#include "platform/inifiles.h"
#include "platform/portaccess.h"
#include "platform/support_controls.h"
#include "platform/usbdevice.h"
#include "sim/instrument.h"
#include "sim/usbadapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class GeneratorLoopback : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        UsbAccess().ForgetSettings();
    }
    void TearDown() override {
        ProgramFixture::TearDown();
        UsbAccess().ForgetSettings();
    }

    // The main block's forms on the connection, the voltmeter as start-up
    // window; the launcher shown and its start-up tick.
    void StartProgram(bool usb) {
        WriteIni(std::string("[Common]\nInterface=") + (usb ? "USB" : "LPT1") +
                 "\n[Hardware]\nSimulator=On\nSimulatorLoopback=On\nSimulatorConnection=" +
                 (usb ? "USB" : "LPT") + "\n[VoltmeterWindow]\nStartup=On\n");
        // Over USB the launcher puts the simulator in place of the system's
        // devices.
        if (usb) UsbAccess().SetBackend(nullptr);
        ProgramFixture::StartProgram();
        ASSERT_TRUE(MainWindow->Hardware->bInstrumentFound);
        ASSERT_EQ(MainWindow->Hardware->sInterface, usb ? "USB" : "LPT1");
        ASSERT_TRUE(VoltMeter->Visible());
        // Channel 1's second read-out the frequency.
        VoltMeter->PopupChannel = 1;
        VoltMeter->PopupDisplay = 2;
        VoltMeter->DisplaySettingsPopup->Items()->Items(0)->Items(mkFrequency)->Click();
    }
    // The launcher's generator button.
    void OpenGenerator() {
        MainWindow->GeneratorButton->SetDown(true);
        MainWindow->GeneratorButton->OnClick(MainWindow->GeneratorButton);
        Application.ProcessMessages();
        ASSERT_TRUE(FunctionGenerator->Visible());
        FunctionGenerator->SetActive(true);
        Application.ProcessMessages();
    }
    // The launcher's oscilloscope button.
    void OpenScope() {
        MainWindow->ScopeButton->SetDown(true);
        MainWindow->ScopeButton->OnClick(MainWindow->ScopeButton);
        Application.ProcessMessages();
        ASSERT_TRUE(Scope->Visible());
    }
    // A press on the output switch's body.
    void PressOutputSwitch() {
        TTwoStateSwitch* s = FunctionGenerator->TwoStateSwitch1;
        ClickAt(s, TPoint(s->SwitchBox->Left() + 5, s->SwitchBox->Top() + 6));
        Application.ProcessMessages();
    }
    // An amplitude typed on the keypad.
    void TypeAmplitude(const std::string& digits) {
        TFunctionGenerator* g = FunctionGenerator;
        g->SelectAmpBtn->Click();
        for (char c : digits)
            (c == '.' ? g->Button_dot : g->KeypadButtons[static_cast<size_t>(c - '0')])->Click();
        g->Button_Enter->Click();
        Application.ProcessMessages();
    }
    // A frequency typed on the keypad.
    void TypeFrequency(const std::string& digits) {
        TFunctionGenerator* g = FunctionGenerator;
        g->SelectFreqBtn->Click();
        for (char c : digits)
            (c == '.' ? g->Button_dot : g->KeypadButtons[static_cast<size_t>(c - '0')])->Click();
        g->Button_Enter->Click();
        Application.ProcessMessages();
    }
    struct TKeptSine {
        const char* Frequency;
        const char* Attenuator;
        double Amplitude, Hz;
    };
    // A sine kept on over Exit, the voltmeter the next start's window with
    // the read-outs it opens with.
    void KeptSineIsFound(const TKeptSine& c) {
        WriteIni(std::string("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\n"
                             "[VoltmeterWindow]\nStartup=On\n[GeneratorWindow]\nState=On\n"
                             "Frequency=") +
                 c.Frequency + "\nKind=0\nAmplitude=" + std::to_string(c.Amplitude) +
                 "\nAttenuator=" + c.Attenuator + "\nOffset=0\nSymmetry=50\n");
        ProgramFixture::StartProgram();
        ASSERT_TRUE(VoltMeter->Visible());
        ASSERT_TRUE(FunctionGenerator->Settings->Output());
        int records = 0;
        const TNotifyEvent ready = MainWindow->Hardware->OnMeasurementReady;
        MainWindow->Hardware->OnMeasurementReady = [&](TObject* s) {
            ++records;
            ready(s);
        };
        const double rms = c.Amplitude / std::sqrt(2.0), pp = 2 * c.Amplitude;
        const auto right = [&] {
            return std::fabs(Shown(1) - rms) <= rms * 0.02 && std::fabs(Shown(2) - pp) <= pp * 0.03;
        };
        const int ms = AdvanceUntil(right, 20000, 50);
        EXPECT_TRUE(right()) << Shown(1) << " V RMS, " << Shown(2) << " Vpp at "
                             << MainWindow->Setting->rSampleFrequency() << " Hz";
        // The input range steps down first, a record a step, then the
        // sample frequency from the top with fast records.
        EXPECT_LE(records, 25);
        EXPECT_LE(ms, 3000);
        Clock.Advance(2000);
        Application.ProcessMessages();
        EXPECT_TRUE(right()) << Shown(1) << " V RMS, " << Shown(2) << " Vpp";
        VoltMeter->PopupChannel = 1;
        VoltMeter->PopupDisplay = 3;
        VoltMeter->DisplaySettingsPopup->Items()->Items(0)->Items(mkFrequency)->Click();
        Clock.Advance(2000);
        Application.ProcessMessages();
        EXPECT_NEAR(Shown(3), c.Hz, c.Hz * 0.005);
        MainWindow->ExitButtonClick(nullptr);
        Application.ProcessMessages();
    }
    // What a read-out of channel 1 shows, in the unit of its measurement.
    double Shown(int d) {
        TVoltDisplay* display = VoltMeter->DisplayGroups[1][d].Display;
        const std::string text = ReadOutText(*display);
        if (text.empty() || text.find_first_of("0123456789") == std::string::npos) return -1;
        const double v = std::stod(text);
        const std::string unit = display->UnitsCaption();
        if (unit.rfind("k", 0) == 0) return v * 1000;
        if (unit.rfind("M", 0) == 0) return v * 1e6;
        if (unit.rfind("m", 0) == 0) return v / 1000;
        return v;
    }
    // A read-out of channel 1 as the window shows it: its value in the base
    // unit of its measurement, the step of its last digit in that unit, and
    // whether it shows a number at all.
    struct TReading {
        bool Number = false;
        double Value = 0, LastDigit = 0;
        std::string Text;
    };
    TReading Reading(int d) {
        TVoltDisplay* display = VoltMeter->DisplayGroups[1][d].Display;
        TReading r;
        const std::string text = ReadOutText(*display);
        const std::string unit = display->UnitsCaption();
        r.Text = text + " " + unit;
        if (text.find_first_of("0123456789") == std::string::npos) return r;
        double factor = 1;
        if (unit.rfind("k", 0) == 0) factor = 1e3;
        if (unit.rfind("M", 0) == 0) factor = 1e6;
        if (unit.rfind("m", 0) == 0 && unit != "m") factor = 1e-3;
        if (unit.rfind(MicroPrefix, 0) == 0) factor = 1e-6;
        const size_t point = text.find('.');
        const int decimals = point == std::string::npos ? 0 : int(text.size() - point - 1);
        r.Number = true;
        r.Value = std::stod(text) * factor;
        r.LastDigit = std::pow(10.0, -decimals) * factor;
        return r;
    }
    // The simulated instrument, on LPT1 or over USB.
    static sim::TSimInstrument& Model() {
        if (auto lpt = SimulatedInstrument()) return *lpt;
        auto* usb = dynamic_cast<sim::TSimUsbBackend*>(&UsbAccess().Backend());
        return *usb->SharedModel();
    }
    // Whether the bar under read-out d of channel 1 shows a value.
    bool BarShowsValue(int d) {
        const TBitmapProgressBar* bar = VoltMeter->DisplayGroups[1][d].Indicator;
        return bar && std::isfinite(static_cast<double>(bar->Value()));
    }
    // Chooses display d's measurement in its popup.
    void Measure(int d, uint8_t kind) {
        VoltMeter->PopupChannel = 1;
        VoltMeter->PopupDisplay = d;
        VoltMeter->DisplaySettingsPopup->Items()->Items(0)->Items(kind)->Click();
    }
    // Each multiplier key of the generator (1 Hz to 1 MHz) with each
    // waveform: the voltmeter's frequency and duty cycle read-outs, while
    // they show the generator's signal, read its own frequency (its clock's,
    // a little off the key's) and the share above the middle within the
    // uncertainty their last digit claims (two of it, and half of it for
    // the rounding); every frequency is measured within 0.01 % (and shown
    // so, but for the rounding to its last digit): a sine's and a
    // triangle's, their crossings placed between samples on their slopes,
    // and a square's, whose edges lie anywhere between two samples, from
    // the period and high part that put every edge between its two
    // samples. The automatic range samples a square at a rate in step with
    // the generator's clock (a whole number of samples a period), where
    // every period shows its edges at the same phase: a sample over the
    // record's span for the period and a sample of the period for the duty
    // cycle, in long records of many samples to a period. Wherever the top
    // sample frequency gives a period a thousand samples (a sample 0.1 %
    // of it), the duty cycle shows a decimal, 25.0 or 50.0 % within 0.1 %;
    // above, as many digits as its samples resolve. At 1 Hz no sample
    // frequency of the range holds two periods: no value anywhere, bar
    // included.
    void EdgesReadTheGenerator(bool usb) {
        StartProgram(usb);
        Measure(3, mkDutyCycle);
        OpenGenerator();
        TFunctionGenerator* g = FunctionGenerator;
        PressOutputSwitch();
        ASSERT_TRUE(g->Settings->Output());
        struct TKind {
            const char* Name;
            TOwnSpeedButton* Button;
            int Slider; // tenths of a percent
            double Duty;
            bool Slopes;
        };
        const double top = static_cast<double>(
            (*VoltMeter->Analysis
                  .FrequencyTable)[MainWindow->Setting->mMeasureMode() == mCh1 ? 0 : 1]
                .Value);
        const double longest =
            TVoltAnalysis::kVoltRecordLength /
            static_cast<double>(
                (*VoltMeter->Analysis.FrequencyTable)[VoltMeter->Analysis.UsableFrequencyCount]
                    .Value);
        const TKind kinds[] = {{"sine", g->rbSine, 500, 50, true},
                               {"triangle", g->rbTriangle, 500, 50, true},
                               {"square 25 %", g->rbSquare, 250, 25, false},
                               {"square 50 %", g->rbSquare, 500, 50, false}};
        for (const TKind& k : kinds) {
            k.Button->Click();
            g->DutyCycleSlider->SetPosition(k.Slider);
            for (size_t m = 0; m < 7; ++m) {
                g->MulButtons[m]->Click();
                Application.ProcessMessages();
                const double hz = Model().Generator().Frequency();
                SCOPED_TRACE(std::string(k.Name) + " at " + std::to_string(hz) + " Hz");
                if (m == 0) {
                    // Once the range has looked for it from the top down:
                    // the true RMS of the slices, marked with the reason
                    // beside the channel's caption, on an input range that
                    // stays (no slice takes it down for the next to
                    // overload); no frequency or duty cycle, their units and
                    // bars as they were.
                    std::string units, labels;
                    Extended range = 0;
                    for (int look = 0; look < 4; ++look) {
                        Clock.Advance(look == 0 ? 10000 : 1500);
                        Application.ProcessMessages();
                        if (look == 0) range = MainWindow->Setting->GetSensitivity(1);
                        EXPECT_EQ(MainWindow->Setting->GetSensitivity(1), range);
                        EXPECT_FALSE(MainWindow->Hardware->ChannelOverflow[1]);
                        EXPECT_TRUE(Reading(1).Number) << Reading(1).Text;
                        EXPECT_TRUE(BarShowsValue(1));
                        EXPECT_FALSE(Reading(2).Number) << Reading(2).Text;
                        EXPECT_FALSE(Reading(3).Number) << Reading(3).Text;
                        EXPECT_FALSE(BarShowsValue(2));
                        EXPECT_FALSE(BarShowsValue(3));
                        EXPECT_TRUE(VoltMeter->ChannelLeds[1]->bLedOn());
                        const TLabel* note = VoltMeter->ChannelNotes[1];
                        EXPECT_TRUE(note->Visible());
                        EXPECT_EQ(note->Hint(), VoltMeter->ChannelLeds[1]->Hint());
                        const TVoltDisplayGroup& f = VoltMeter->DisplayGroups[1][2];
                        const std::string u = f.Display->UnitsCaption(),
                                          l = f.LowLabel->Caption() + f.HighLabel->Caption();
                        if (look == 0) units = u, labels = l;
                        EXPECT_EQ(u, units);
                        EXPECT_EQ(l, labels);
                    }
                    continue;
                }
                const auto near = [&] {
                    return Reading(2).Number && std::fabs(Reading(2).Value - hz) <= hz * 0.005;
                };
                AdvanceUntil(near, 20000, 50);
                for (int look = 0; look < 4; ++look) {
                    Clock.Advance(look == 0 ? 2000 : 700);
                    Application.ProcessMessages();
                    const TReading f = Reading(2), duty = Reading(3);
                    ASSERT_TRUE(f.Number && duty.Number) << f.Text << ", " << duty.Text;
                    const double step =
                        static_cast<double>(VoltMeter->Analysis.Results[1].FrequencyResolution);
                    EXPECT_GE(f.LastDigit, step * 0.999) << f.Text << " to " << step;
                    EXPECT_LE(std::fabs(f.Value - hz), 2.5 * f.LastDigit) << f.Text;
                    // Measured within 0.01 %, shown so but for the
                    // rounding to its last digit.
                    const double measured =
                        static_cast<double>(VoltMeter->Analysis.Results[1].Frequency);
                    EXPECT_LE(std::fabs(measured - hz), hz * 1e-4) << measured;
                    EXPECT_LE(std::fabs(f.Value - hz), hz * 1e-4 + f.LastDigit / 2) << f.Text;
                    EXPECT_LE(std::fabs(duty.Value - k.Duty), 2.5 * duty.LastDigit) << duty.Text;
                    const double dutyStep =
                        static_cast<double>(VoltMeter->Analysis.Results[1].DutyCycleResolution);
                    // (A step of ten shows in whole percent all the same.)
                    EXPECT_GE(duty.LastDigit, std::min(dutyStep, 1.0) * 0.999)
                        << duty.Text << " to " << dutyStep;
                    // A sine's crossings place its duty cycle within 0.1 %;
                    // a triangle's peaks and a square's edges, which the
                    // samples may miss by a part of one, as its digits show:
                    // within 0.1 % where they show a decimal.
                    const double raw =
                        static_cast<double>(VoltMeter->Analysis.Results[1].DutyCycle);
                    if (k.Button == g->rbSine || dutyStep <= 0.1)
                        EXPECT_LE(std::fabs(raw - k.Duty), 0.1) << duty.Text << " from " << raw;
                    else
                        EXPECT_LE(std::fabs(raw - k.Duty), 2.5 * dutyStep) << duty.Text;
                    if (!k.Slopes && hz * 1000 <= top) {
                        EXPECT_LE(duty.LastDigit, 0.1 + 1e-9) << duty.Text;
                        EXPECT_LE(std::fabs(raw - k.Duty), 0.1) << duty.Text << " from " << raw;
                        EXPECT_LE(std::fabs(duty.Value - k.Duty), 0.1) << duty.Text;
                    }
                    // The bars show the readings, in the digits' unit.
                    EXPECT_TRUE(BarShowsValue(2) && BarShowsValue(3));
                    // A record lasts no longer than the usual one at the
                    // range's lowest sample frequency, long or not.
                    const TSettings& live = *MainWindow->Setting;
                    EXPECT_LE(live.lRecordLength() / static_cast<double>(live.rSampleFrequency()),
                              longest * 1.000001)
                        << live.lRecordLength() << " at " << live.rSampleFrequency();
                }
            }
        }
        MainWindow->ExitButtonClick(nullptr);
    }
    // Channel 1 on the fixed input range of `volts`, by its channel menu.
    void FixRange(double volts) {
        TMenuItem* ranges = VoltMeter->MainMenu->Items()->Items(2)->Items(0);
        for (int k = 0; k + 1 < ranges->Count(); ++k)
            if (std::fabs(static_cast<double>(MainWindow->Hardware->GetRangeByIndex(k + 1)) -
                          volts) < 1e-9) {
                VoltMeter->RangeMenuIndex = 2;
                VoltMeter->InputRangePopupClicked(ranges->Items(k));
                Application.ProcessMessages();
                ASSERT_EQ(static_cast<double>(MainWindow->Setting->GetSensitivity(1)), volts);
                return;
            }
        FAIL() << "no range of " << volts << " V";
    }
    // Whether both labels of the bar under read-out d of channel 1 read in
    // one of units, the same for both, and tell its two ends apart.
    void ExpectLabelsInKindUnit(int d, const std::vector<std::string>& units,
                                const std::string& shown) {
        const TVoltDisplayGroup& dg = VoltMeter->DisplayGroups[1][d];
        const std::string low = dg.LowLabel->Caption(), high = dg.HighLabel->Caption();
        const auto unitOf = [](const std::string& t) {
            const size_t space = t.rfind(' ');
            return space == std::string::npos ? std::string() : t.substr(space + 1);
        };
        EXPECT_NE(std::find(units.begin(), units.end(), unitOf(high)), units.end())
            << "\"" << high << "\" under " << shown;
        EXPECT_EQ(unitOf(low), unitOf(high)) << "\"" << low << "\" under " << shown;
        EXPECT_NE(low, high) << shown;
    }
    // Every read-out kind of channel 1, three at a time, on three fixed
    // input ranges, a 1 kHz sine of the generator at about half of each:
    // over six records each read-out shows a number near the sine's value,
    // in one unit of its kind's (with a prefix where it takes one) and one
    // count of digits, and its bar's labels read in that same unit. Then
    // overloaded: each kind chosen in turn over the no-value text of the
    // kind before shows no number, the channel's LED says why, and the bar's
    // labels read in the unit of the kind now chosen.
    void KindsOnEachRange(bool usb) {
        StartProgram(usb);
        OpenGenerator();
        TFunctionGenerator* g = FunctionGenerator;
        g->rbSine->Click();
        g->MulButtons[3]->Click();
        PressOutputSwitch();
        ASSERT_TRUE(g->Settings->Output());
        const std::string micro = MicroPrefix;
        const std::vector<std::string> volts{"V", "mV", micro + "V"}, watts{"W", "mW", micro + "W"},
            hertz{"Hz", "kHz", "MHz"};
        struct TRange {
            double Volts;
            const char* Amplitude;
            TOwnSpeedButton* Attenuator;
        };
        const TRange ranges[] = {
            {0.8, "4", g->AttMin20Button}, {4, "2", g->Att0Button}, {8, "5", g->Att0Button}};
        const uint8_t groups[4][3] = {{mkTrueRms, mkPeakPeak, mkMean},
                                      {mkMax, mkMin, mkDbm},
                                      {mkPower, mkCrest, mkFrequency},
                                      {mkDutyCycle, mkMoment, mkTrueRms}};
        const auto unitsOf = [&](uint8_t kind) {
            return kind == mkDbm         ? std::vector<std::string>{"dBm"}
                   : kind == mkCrest     ? std::vector<std::string>{"CF"}
                   : kind == mkPower     ? watts
                   : kind == mkFrequency ? hertz
                   : kind == mkDutyCycle ? std::vector<std::string>{"%"}
                                         : volts;
        };
        for (const TRange& range : ranges) {
            TypeAmplitude(range.Amplitude);
            range.Attenuator->Click();
            Application.ProcessMessages();
            const double a = static_cast<double>(g->Settings->Amplitude()),
                         rms = a / std::sqrt(2.0);
            ASSERT_NO_FATAL_FAILURE(FixRange(range.Volts));
            for (const auto& group : groups) {
                for (int d = 1; d <= 3; ++d)
                    Measure(d, group[d - 1]);
                Clock.Advance(3000);
                Application.ProcessMessages();
                std::string first[4];
                for (int look = 0; look < 6; ++look) {
                    Clock.Advance(300);
                    Application.ProcessMessages();
                    for (int d = 1; d <= 3; ++d) {
                        const uint8_t kind = group[d - 1];
                        SCOPED_TRACE(std::to_string(range.Volts) + " V range, " +
                                     MeasurementNames[kind].Word);
                        const TVoltDisplayGroup& dg = VoltMeter->DisplayGroups[1][d];
                        const TReading r = Reading(d);
                        // The moment is the sample at the trigger point, on
                        // the middle: a code of exactly the middle there reads
                        // as no sample at the record's start.
                        if (kind == mkMoment && !r.Number) continue;
                        ASSERT_TRUE(r.Number) << r.Text;
                        EXPECT_TRUE(BarShowsValue(d)) << r.Text;
                        const std::string unit = dg.Display->UnitsCaption();
                        const std::vector<std::string> units = unitsOf(kind);
                        EXPECT_NE(std::find(units.begin(), units.end(), unit), units.end())
                            << r.Text;
                        ExpectLabelsInKindUnit(d, {unit}, r.Text);
                        // One count of digits: the same places in the same unit.
                        const std::string text = ReadOutText(*dg.Display);
                        const size_t point = text.find('.');
                        const std::string shape =
                            unit + " " +
                            std::to_string(point == std::string::npos ? 0 : text.size() - point);
                        if (first[d].empty()) first[d] = shape;
                        EXPECT_EQ(shape, first[d]) << r.Text;
                        const double dbm = 10 * std::log10(rms * rms * 1000 / 600);
                        switch (kind) {
                        case mkTrueRms:
                            EXPECT_NEAR(r.Value, rms, rms * 0.02) << r.Text;
                            break;
                        case mkPeakPeak:
                            EXPECT_NEAR(r.Value, 2 * a, 2 * a * 0.03) << r.Text;
                            break;
                        case mkMean:
                            EXPECT_NEAR(r.Value, 0, range.Volts * 0.02) << r.Text;
                            break;
                        case mkMax:
                        case mkMin:
                            EXPECT_NEAR(r.Value, kind == mkMax ? a : -a, a * 0.03) << r.Text;
                            break;
                        case mkDbm:
                            EXPECT_NEAR(r.Value, dbm, 0.2) << r.Text;
                            break;
                        case mkPower:
                            EXPECT_NEAR(r.Value, rms * rms / 600, rms * rms / 600 * 0.04) << r.Text;
                            break;
                        case mkCrest:
                            EXPECT_NEAR(r.Value, std::sqrt(2.0), 0.06) << r.Text;
                            break;
                        case mkFrequency:
                            EXPECT_NEAR(r.Value, 1000, 1) << r.Text;
                            break;
                        case mkDutyCycle:
                            EXPECT_NEAR(r.Value, 50, 1) << r.Text;
                            break;
                        default:
                            EXPECT_LE(std::fabs(r.Value), a * 1.03) << r.Text;
                            break;
                        }
                    }
                }
            }
        }
        // A 5 V sine on the 0.8 V range.
        TypeAmplitude("5");
        g->Att0Button->Click();
        Application.ProcessMessages();
        ASSERT_NO_FATAL_FAILURE(FixRange(0.8));
        Clock.Advance(1000);
        Application.ProcessMessages();
        ASSERT_TRUE(MainWindow->Hardware->ChannelOverflow[1]);
        const std::string overload =
            ReplaceChannelMark(VoltMeter->Analysis.Texts.OverloadLarger, 1);
        for (const auto& group : groups) {
            for (int d = 1; d <= 3; ++d) {
                Measure(d, group[d - 1]);
                Application.ProcessMessages();
                SCOPED_TRACE(std::string("overloaded, ") + MeasurementNames[group[d - 1]].Word);
                const TReading r = Reading(d);
                EXPECT_FALSE(r.Number) << r.Text;
                const std::vector<std::string> units = unitsOf(group[d - 1]);
                const std::string unit = VoltMeter->DisplayGroups[1][d].Display->UnitsCaption();
                EXPECT_NE(std::find(units.begin(), units.end(), unit), units.end()) << r.Text;
                ExpectLabelsInKindUnit(d, units, r.Text);
            }
            Clock.Advance(1000);
            Application.ProcessMessages();
            ASSERT_TRUE(MainWindow->Hardware->ChannelOverflow[1]);
            EXPECT_TRUE(VoltMeter->ChannelLeds[1]->bLedOn());
            EXPECT_EQ(VoltMeter->ChannelLeds[1]->Hint(), overload);
            for (int d = 1; d <= 3; ++d) {
                SCOPED_TRACE(std::string("overloaded, ") + MeasurementNames[group[d - 1]].Word);
                EXPECT_FALSE(Reading(d).Number) << Reading(d).Text;
                EXPECT_FALSE(BarShowsValue(d));
                ExpectLabelsInKindUnit(d, unitsOf(group[d - 1]), Reading(d).Text);
            }
        }
        MainWindow->ExitButtonClick(nullptr);
    }
    // Records until channel 1 reads near frequency (the voltmeter's
    // automatic frequency range follows a new signal over a few records),
    // then two more seconds of records.
    void MeasureUntil(double frequency) {
        for (int i = 0; i < 200 && std::fabs(Shown(2) - frequency) > frequency * 0.01; ++i) {
            Clock.Advance(100);
            Application.ProcessMessages();
        }
        Clock.Advance(2000);
        Application.ProcessMessages();
    }

    // The launcher's spectrum analyzer button.
    void OpenSpectrum() {
        MainWindow->SpectrumButton->SetDown(true);
        MainWindow->SpectrumButton->OnClick(MainWindow->SpectrumButton);
        Application.ProcessMessages();
        ASSERT_TRUE(Spectrum->Visible());
    }
    // The oscilloscope's sample frequency by its own Horizontal menu.
    void ChooseScopeRate(double rate) {
        const auto& table = MainWindow->MenuTables.SampleFreqMenuValues;
        TMenuItem* rates = MenuItemAt(Scope->HorizontalMenu, {0});
        for (int i = 0; i < rates->Count() && i < table.Count; ++i)
            if (std::fabs(static_cast<double>(table[i].Value) - rate) <= rate * 1e-9) {
                rates->Items(i)->Click();
                Application.ProcessMessages();
                return;
            }
        FAIL() << "no sample frequency of " << rate << " Hz";
    }
    // What the analysis takes of the record in hand, read from its samples:
    // the true RMS, peak-peak and mean of channel 1 over the range the
    // voltmeter analyses (whole periods, or the range it asks for where the
    // record holds none), and whether it held whole periods.
    struct TRecordValues {
        bool Valid = false, Whole = false;
        double Rms = 0, PeakPeak = 0, Mean = 0;
        // The same over the range and one sample more at its end (a range
        // of whole periods may end on either sample about its crossing).
        double RmsLonger = 0, MeanLonger = 0, PeakPeakLonger = 0;
    };
    static TRecordValues ValuesOfRecord() {
        const TKX520& hw = *MainWindow->Hardware;
        const TSettings& live = *MainWindow->Setting;
        const int32_t length = live.lRecordLength();
        int start = length - live.lPostSamples(), end = length - 1;
        TResultArray scratch{};
        TRecordValues v;
        v.Whole = VoltMeter->Analysis.AnalyseChannel(false, 1, false, true, false, false,
                                                     live.GetSensitivity(1), start, end,
                                                     scratch) == kAnalysisDone;
        const double range = static_cast<double>(live.GetSensitivity(1));
        const auto over = [&](int from, int to, double& rms, double& pp, double& mean) {
            double sum = 0, squares = 0;
            int mx = 0, mn = 65535;
            for (int k = from; k <= to; ++k) {
                const int code = hw.ChannelData[1][k];
                const double volts = (code - 32767.0) / 32767 * range;
                sum += volts;
                squares += volts * volts;
                mx = std::max(mx, code);
                mn = std::min(mn, code);
            }
            const int n = to - from + 1;
            rms = std::sqrt(squares / n);
            mean = sum / n;
            pp = (mx - mn) / 32767.0 * range;
        };
        end = std::min(end, length - 1);
        if (end < start) return v;
        over(start, end, v.Rms, v.PeakPeak, v.Mean);
        over(start, std::min(end + 1, length - 1), v.RmsLonger, v.PeakPeakLonger, v.MeanLonger);
        v.Valid = true;
        return v;
    }
    // The voltmeter reads what its record holds beside every window: a
    // table of signal (a DC level of 0.5 V, a square of 1500 Hz, a triangle
    // of 2 kHz, a sine of 1 Hz) x what it follows (nothing: its own
    // automatic range; the oscilloscope's record of 20 us, 10 ms and 200 ms;
    // the spectrum analyzer's), channel 1 on its 0.8 V range, without the
    // mean of four. Each read-out (true RMS, peak-peak, mean) shows a number
    // within one converter step of what the record holds over the range the
    // analysis takes (its whole periods, or all it asked for where it holds
    // none); where the record holds no whole period the LED lights and the
    // note beside the channel's caption, readable without pointing at
    // anything, says why; the note says what the LED says, and is hidden
    // while the LED is off.
    void ReadsWhatItsRecordHolds(bool usb) {
        StartProgram(usb);
        Measure(1, mkTrueRms);
        Measure(2, mkPeakPeak);
        Measure(3, mkMean);
        VoltMeter->SettingsMenuItemClick(VoltMeter->MeanValuesItem());
        ASSERT_FALSE(VoltMeter->Analysis.bMeanValues);
        ASSERT_NO_FATAL_FAILURE(FixRange(0.8));
        TRecordValues last;
        const TNotifyEvent ready = MainWindow->Hardware->OnMeasurementReady;
        MainWindow->Hardware->OnMeasurementReady = [&](TObject* sender) {
            ready(sender);
            if (!VoltMeter->Analysis.CheckRecordInHand()) last = ValuesOfRecord();
        };
        sim::TSimParams params = Model().Params();
        params.Loopback = false;
        struct TSignalCase {
            const char* What;
            sim::TSignal Signal;
        } const shapes[] = {
            {"DC 0.5 V", {sim::TShape::Dc, 0, 0, 0.5, 0.5, {}}},
            {"square 1500 Hz", {sim::TShape::Square, 1500, 0.465, 0, 0.5, {}}},
            {"triangle 2 kHz", {sim::TShape::Triangle, 2000, 0.5, 0, 0.5, {}}},
            {"sine 1 Hz", {sim::TShape::Sine, 1, 0.5, 0, 0.5, {}}},
        };
        enum { kNothing, kScope, kSpectrum };
        struct TFollow {
            const char* What;
            int Window;
            double Rate;
        } const follows[] = {
            {"nothing", kNothing, 0},
            {"the oscilloscope's 20 us", kScope, 50e6},
            {"the oscilloscope's 10 ms", kScope, 1e5},
            {"the oscilloscope's 200 ms", kScope, 5e3},
            {"the spectrum analyzer", kSpectrum, 0},
        };
        const double step = 2 * 0.8 / std::pow(2.0, MainWindow->Hardware->nResolution);
        for (const TFollow& f : follows) {
            if (f.Window == kScope) {
                if (!Scope->Visible()) {
                    ASSERT_NO_FATAL_FAILURE(OpenScope());
                }
                ASSERT_NO_FATAL_FAILURE(ChooseScopeRate(f.Rate));
            }
            if (f.Window == kSpectrum) {
                Scope->Close();
                Application.ProcessMessages();
                ASSERT_NO_FATAL_FAILURE(OpenSpectrum());
            }
            VoltMeter->SetActive(true);
            Application.ProcessMessages();
            for (const TSignalCase& c : shapes) {
                SCOPED_TRACE(std::string(c.What) + " beside " + f.What);
                params.Channel[0] = c.Signal;
                Model().SetParams(params);
                Clock.Advance(3000);
                Application.ProcessMessages();
                if (f.Window == kScope) {
                    ASSERT_EQ(static_cast<double>(MainWindow->Setting->rSampleFrequency()), f.Rate);
                }
                for (int look = 0; look < 3; ++look) {
                    Clock.Advance(400);
                    Application.ProcessMessages();
                    ASSERT_TRUE(last.Valid);
                    ASSERT_FALSE(MainWindow->Hardware->ChannelOverflow[1]);
                    const TReading rms = Reading(1), pp = Reading(2), mean = Reading(3);
                    ASSERT_TRUE(rms.Number && pp.Number && mean.Number)
                        << rms.Text << ", " << pp.Text << ", " << mean.Text;
                    const auto near = [&](const TReading& r, double a, double b) {
                        const double off = std::min(std::fabs(r.Value - a), std::fabs(r.Value - b));
                        return off <= step + r.LastDigit / 2;
                    };
                    EXPECT_TRUE(near(rms, last.Rms, last.RmsLonger))
                        << rms.Text << " to " << last.Rms;
                    EXPECT_TRUE(near(pp, last.PeakPeak, last.PeakPeakLonger))
                        << pp.Text << " to " << last.PeakPeak;
                    EXPECT_TRUE(near(mean, last.Mean, last.MeanLonger))
                        << mean.Text << " to " << last.Mean;
                    // The reason in the window itself.
                    const TLed* led = VoltMeter->ChannelLeds[1];
                    const TLabel* note = VoltMeter->ChannelNotes[1];
                    if (!last.Whole) {
                        EXPECT_TRUE(led->bLedOn()) << "no whole period";
                    }
                    EXPECT_EQ(note->Visible(), led->bLedOn()) << led->Hint();
                    if (led->bLedOn()) {
                        EXPECT_FALSE(led->Hint().empty());
                        EXPECT_EQ(note->Hint(), led->Hint());
                    }
                }
            }
        }
        MainWindow->Hardware->OnMeasurementReady = ready;
        MainWindow->ExitButtonClick(nullptr);
    }

    void SineThroughTheWindow(bool usb) {
        StartProgram(usb);
        MeasureUntil(1000);
        // Before the output is on: the simulator's own sine of 0.5 V.
        EXPECT_NEAR(Shown(1), 0.353553, 0.0036);
        EXPECT_NEAR(Shown(2), 1000, 1);

        OpenGenerator();
        TFunctionGenerator* g = FunctionGenerator;
        ASSERT_FALSE(g->Settings->Output());
        g->rbSine->Click();
        // The slider at the top of the decade of 1 kHz: the 100 button
        // gives 100 Hz.
        ASSERT_EQ(g->Settings->Frequency(), 1000);
        g->MulButtons[2]->Click();
        ASSERT_EQ(g->Settings->Frequency(), 100);
        TypeAmplitude("2");
        const double amplitude = static_cast<double>(g->Settings->Amplitude());
        ASSERT_NEAR(amplitude, 2, 0.01);
        PressOutputSwitch();
        ASSERT_TRUE(g->Settings->Output());

        // The automatic range may settle where the record holds four
        // periods: the crossings, whole samples, give the period to a
        // third of a sample in 750.
        MeasureUntil(100);
        EXPECT_NEAR(Shown(2), 100, 0.2);
        EXPECT_NEAR(Shown(1), amplitude / std::sqrt(2.0), amplitude / std::sqrt(2.0) * 0.01);

        // A square of the same amplitude: its RMS is the amplitude.
        g->rbSquare->Click();
        ASSERT_EQ(g->Settings->SignalKind(), kKindSquare);
        MeasureUntil(100);
        EXPECT_NEAR(Shown(2), 100, 0.2);
        EXPECT_NEAR(Shown(1), amplitude, amplitude * 0.01);

        // Output off: the simulator's own sine again.
        PressOutputSwitch();
        ASSERT_FALSE(g->Settings->Output());
        MeasureUntil(1000);
        EXPECT_NEAR(Shown(2), 1000, 1);
        EXPECT_NEAR(Shown(1), 0.353553, 0.0036);

        MainWindow->ExitButtonClick(nullptr);
    }
};

// The simulator of a fresh program ini file, the oscilloscope as start-up
// window: the generator's output reaches channel 1 as a cable would carry
// it, while the output is on; SimulatorLoopback=Off takes the cable away.
class DefaultSimulatorLoopback : public GeneratorLoopback {
protected:
    void StartWithScope(const std::string& hardware) {
        WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\n" + hardware +
                 "[ScopeWindow]\nStartup=On\n");
        ProgramFixture::StartProgram();
        ASSERT_TRUE(MainWindow->Hardware->bInstrumentFound);
        ASSERT_TRUE(Scope->Visible());
        TSettings& live = *MainWindow->Setting;
        // 50 ms a record on a fixed range of 4 V; the values window's
        // frequency between the cursors.
        live.SetrSampleFrequency(20000);
        live.SetlRecordLength(1000);
        live.SetAutoRanging(1, false);
        live.SetSensitivity(1, 4);
        live.SetctScopeCursorType(ctLargeCursors);
        Application.ProcessMessages();
        ASSERT_TRUE(Scope->ValuesWindow->Visible());
        Scope->ValuesWindow->ItemOf(8)->Click();
        Scope->ValuesWindow->ItemOf(1)->Click(); // peak-peak
    }
    // What the values window shows for an item, in its unit.
    double Shown(int item) {
        TVoltmeterValuesWindow* w = Scope->ValuesWindow;
        const int row = w->Rows.Row[static_cast<size_t>(item)];
        if (row <= 0) return -1;
        const std::string text = w->StringGrid->Cells(1, row);
        const std::string unit = w->StringGrid->Cells(2, row);
        if (text.find_first_of("0123456789") == std::string::npos) return -1;
        const double v = std::stod(text);
        if (unit.rfind("k", 0) == 0) return v * 1000;
        if (unit.rfind("m", 0) == 0) return v / 1000;
        return v;
    }
    void Records(int ms) {
        for (int i = 0; i < ms / 50; ++i) {
            Clock.Advance(50);
            Application.ProcessMessages();
        }
    }
    // The generator from the launcher: a sine of 100 Hz and 2 V, output on.
    void SineOn() {
        OpenGenerator();
        TFunctionGenerator* g = FunctionGenerator;
        g->rbSine->Click();
        g->MulButtons[2]->Click();
        ASSERT_EQ(g->Settings->Frequency(), 100);
        TypeAmplitude("2");
        PressOutputSwitch();
        ASSERT_TRUE(g->Settings->Output());
    }
};

TEST_F(DefaultSimulatorLoopback, TheGeneratorsOutputReachesChannelOneByDefault) {
    StartWithScope("");
    Records(1000);
    // 20 samples a period: the crossings fall on whole samples (0.3 %).
    EXPECT_NEAR(Shown(8), 1000, 3) << "the simulator's own sine";
    EXPECT_NEAR(Shown(1), 1.0, 0.1);
    ASSERT_NO_FATAL_FAILURE(SineOn());
    Records(1000);
    EXPECT_NEAR(Shown(8), 100, 0.2);
    EXPECT_NEAR(Shown(1), 4.0, 0.2);
    // Output off: the simulator's own sine again.
    PressOutputSwitch();
    ASSERT_FALSE(FunctionGenerator->Settings->Output());
    Records(1000);
    EXPECT_NEAR(Shown(8), 1000, 3);
    EXPECT_NEAR(Shown(1), 1.0, 0.1);
    MainWindow->ExitButtonClick(nullptr);
}

TEST_F(DefaultSimulatorLoopback, OffInTheIniKeepsTheSimulatorsOwnSignal) {
    StartWithScope("SimulatorLoopback=Off\n");
    ASSERT_NO_FATAL_FAILURE(SineOn());
    Records(1000);
    EXPECT_NEAR(Shown(8), 1000, 3);
    EXPECT_NEAR(Shown(1), 1.0, 0.1);
    MainWindow->ExitButtonClick(nullptr);
}

// A settings file carries the generator's section: opening it brings the
// generator's settings back, but never switches its output on; that refusal
// is told once, in the language module's text.
TEST_F(GeneratorLoopback, ASettingsFileNeverSwitchesTheOutputOn) {
    StartProgram(false);
    OpenGenerator();
    TFunctionGenerator* g = FunctionGenerator;
    g->rbSquare->Click();
    g->MulButtons[2]->Click();
    PressOutputSwitch();
    ASSERT_TRUE(g->Settings->Output());
    // File > Save settings of the voltmeter.
    const std::string file = TempDir + "/square.set";
    Dialogs.AnswerFile(file);
    VoltMeter->MainMenu->Items()->Items(0)->Items(0)->Click();
    Application.ProcessMessages();
    {
        TIniFile ini(file);
        ASSERT_EQ(ini.ReadString("Function generator", "Signal type", ""), "Square");
        ASSERT_EQ(ini.ReadString("Function generator", "Output", ""), "1");
    }
    // Something else, the output off; then File > Open settings.
    g->rbSine->Click();
    g->MulButtons[3]->Click();
    PressOutputSwitch();
    ASSERT_FALSE(g->Settings->Output());
    Dialogs.Clear();
    Dialogs.AnswerFile(file);
    VoltMeter->MainMenu->Items()->Items(0)->Items(1)->Click();
    Application.ProcessMessages();
    EXPECT_EQ(g->Settings->SignalKind(), kKindSquare);
    EXPECT_EQ(g->Settings->Frequency(), 100);
    EXPECT_FALSE(g->Settings->Output());
    EXPECT_FALSE(g->TwoStateSwitch1->pOn());
    const std::string refused = LauncherServices()->Texts->AppText<42619>();
    ASSERT_FALSE(refused.empty());
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Text, refused);
    MainWindow->ExitButtonClick(nullptr);
}

TEST_F(GeneratorLoopback, TheWindowsSineOnChannelOneOverLpt1) {
    SineThroughTheWindow(false);
}

// A small slow sine (100 Hz at -20 dB): the automatic frequency range and
// the input ranging, each waiting on the other, still settle where the
// voltmeter reads it.
TEST_F(GeneratorLoopback, TheVoltmeterFindsASmallSlowSine) {
    StartProgram(false);
    MeasureUntil(1000);
    OpenGenerator();
    TFunctionGenerator* g = FunctionGenerator;
    g->rbSine->Click();
    g->MulButtons[2]->Click();
    ASSERT_EQ(g->Settings->Frequency(), 100);
    TypeAmplitude("2");
    g->AttMin20Button->Click();
    Application.ProcessMessages();
    const double amplitude = static_cast<double>(g->Settings->Amplitude());
    ASSERT_NEAR(amplitude, 0.2, 0.01);
    PressOutputSwitch();
    ASSERT_TRUE(g->Settings->Output());
    MeasureUntil(100);
    // It may settle where the record holds two periods of 250 samples: the
    // crossings, whole samples, give the period to a sample in 500.
    EXPECT_NEAR(Shown(2), 100, 0.25);
    EXPECT_NEAR(Shown(1), amplitude / std::sqrt(2.0), amplitude / std::sqrt(2.0) * 0.02);
    MainWindow->ExitButtonClick(nullptr);
}

// The same sine kept on over Exit: the voltmeter of the next start finds it
// from its first record.
TEST_F(GeneratorLoopback, TheVoltmeterFindsASmallSlowSineKeptOverExit) {
    WriteIni("[Common]\nInterface=LPT1\n[Hardware]\nSimulator=On\nSimulatorLoopback=On\n"
             "SimulatorConnection=LPT\n[VoltmeterWindow]\nStartup=On\n"
             "[GeneratorWindow]\nState=On\nFrequency=100\nKind=0\nAmplitude=0.2004\n"
             "Attenuator=1\nOffset=0\nSymmetry=50\n");
    ProgramFixture::StartProgram();
    ASSERT_TRUE(VoltMeter->Visible());
    VoltMeter->PopupChannel = 1;
    VoltMeter->PopupDisplay = 2;
    VoltMeter->DisplaySettingsPopup->Items()->Items(0)->Items(mkFrequency)->Click();
    ASSERT_TRUE(FunctionGenerator->Settings->Output());
    ASSERT_NEAR(static_cast<double>(FunctionGenerator->Settings->Amplitude()), 0.2004, 0.001);
    MeasureUntil(100);
    EXPECT_NEAR(Shown(2), 100, 0.2);
    EXPECT_NEAR(Shown(1), 0.2004 / std::sqrt(2.0), 0.2004 / std::sqrt(2.0) * 0.02);
    MainWindow->ExitButtonClick(nullptr);
}

// Sines kept on over Exit that a sample frequency kept from another signal
// sees only as an alias: at 10 kHz a 10 kHz sine reads as a flat line, a
// 100 kHz one as a slow sine, and so at every lower rate. The next start's
// voltmeter, with the read-outs it opens with, looks for them from the top
// and reads them within a few records; a frequency read-out then shows the
// generator's frequency.
TEST_F(GeneratorLoopback, ASineAtAMultipleOfTheKeptSampleFrequencyIsFoundFromTheTop) {
    KeptSineIsFound({"10000", "1", 0.500390625, 1e4});
}

TEST_F(GeneratorLoopback, ASineAboveTheKeptSampleFrequencyIsFoundFromTheTop) {
    KeptSineIsFound({"100000", "0", 5.004, 1e5});
}

// The duty cycle read-out: the share of each period the generator's signal
// spends above its middle, whatever edge the record starts on; the inverted
// polarity the share below.
TEST_F(GeneratorLoopback, TheDutyCycleReadOutFollowsTheSymmetry) {
    StartProgram(false);
    VoltMeter->PopupChannel = 1;
    VoltMeter->PopupDisplay = 3;
    VoltMeter->DisplaySettingsPopup->Items()->Items(0)->Items(mkDutyCycle)->Click();
    OpenGenerator();
    TFunctionGenerator* g = FunctionGenerator;
    PressOutputSwitch();
    ASSERT_TRUE(g->Settings->Output());
    struct TCase {
        const char* Name;
        TOwnSpeedButton* Kind;
        int Slider; // tenths of a percent
        double Duty;
    };
    const TCase cases[] = {
        {"square 30 %", g->rbSquare, 300, 30}, {"square 50 %", g->rbSquare, 500, 50},
        {"sine 50 %", g->rbSine, 500, 50},     {"triangle 50 %", g->rbTriangle, 500, 50},
        {"square 70 %", g->rbSquare, 700, 70},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Kind->Click();
        g->DutyCycleSlider->SetPosition(c.Slider);
        Application.ProcessMessages();
        MeasureUntil(1000);
        EXPECT_NEAR(Shown(3), c.Duty, 1.5);
        VoltMeter->bNormalDutyCycle = false;
        Clock.Advance(2000);
        Application.ProcessMessages();
        EXPECT_NEAR(Shown(3), 100 - c.Duty, 1.5);
        VoltMeter->bNormalDutyCycle = true;
    }
    MainWindow->ExitButtonClick(nullptr);
}

// A square's edges take the automatic range's long records, at twenty times
// the sample frequency for as long a record; a fixed sample frequency takes
// its own (as long as the slowest range's record), Auto the long one once
// it sees the square, and a sine the usual one, read within 0.01 % there.
TEST_F(GeneratorLoopback, ASquaresLongRecordsGiveWayToAFixedRangeAndToASine) {
    StartProgram(false);
    Measure(3, mkDutyCycle);
    OpenGenerator();
    TFunctionGenerator* g = FunctionGenerator;
    PressOutputSwitch();
    g->rbSquare->Click();
    g->DutyCycleSlider->SetPosition(250);
    g->MulButtons[3]->Click(); // 1 kHz
    Application.ProcessMessages();
    const TSettings& live = *MainWindow->Setting;
    const auto longSquare = [&] {
        return live.lRecordLength() == TVoltAnalysis::kRangeRecordLength &&
               Reading(3).Text == "25.0 %";
    };
    AdvanceUntil(longSquare, 20000, 50);
    ASSERT_TRUE(longSquare()) << Reading(3).Text << ", " << live.lRecordLength();
    EXPECT_EQ(live.lPostSamples(), TVoltAnalysis::kRangeRecordLength);
    // Two thousand samples a period or more.
    EXPECT_GE(static_cast<double>(live.rSampleFrequency()), 2e6);
    // Settings > Frequency range > the fixed range nearest to 250 kHz (four
    // periods in a usual record), then Auto.
    TMenuItem* range = VoltMeter->FrequencyRangeMenu();
    int fixed = -1;
    double apart = 1e9;
    for (int i = 0; i + 2 < range->Count() && i <= 11; ++i)
        if (const double f = static_cast<double>(VoltMeter->SampleFrequencies[i]); f > 0)
            if (std::fabs(std::log(f / 2.5e5)) < apart) {
                apart = std::fabs(std::log(f / 2.5e5));
                fixed = i;
            }
    ASSERT_GE(fixed, 0);
    range->Items(fixed)->Click();
    Application.ProcessMessages();
    ASSERT_FALSE(VoltMeter->bAutoFrequencyRange());
    // The fixed range's own records: as long as the slowest range's.
    const int32_t fixedLength =
        VoltMeter->Analysis.FixedRecordLength(VoltMeter->SampleFrequencies[fixed]);
    EXPECT_GT(fixedLength, TVoltAnalysis::kVoltRecordLength);
    EXPECT_EQ(live.lRecordLength(), fixedLength);
    EXPECT_EQ(live.lPostSamples(), fixedLength);
    EXPECT_EQ(live.rSampleFrequency(), VoltMeter->SampleFrequencies[fixed]);
    Clock.Advance(2000);
    Application.ProcessMessages();
    EXPECT_EQ(live.lRecordLength(), fixedLength);
    EXPECT_NE(Reading(3).Text.find('%'), std::string::npos) << Reading(3).Text;
    range->Items(range->Count() - 1)->Click();
    Application.ProcessMessages();
    ASSERT_TRUE(VoltMeter->bAutoFrequencyRange());
    AdvanceUntil(longSquare, 20000, 50);
    EXPECT_TRUE(longSquare()) << Reading(3).Text << ", " << live.lRecordLength();
    // A sine: the usual records.
    g->rbSine->Click();
    Application.ProcessMessages();
    const double hz = Model().Generator().Frequency();
    const auto sine = [&] {
        return live.lRecordLength() == TVoltAnalysis::kVoltRecordLength &&
               std::fabs(static_cast<double>(VoltMeter->Analysis.Results[1].Frequency) - hz) <=
                   hz * 1e-4;
    };
    AdvanceUntil(sine, 20000, 50);
    EXPECT_TRUE(sine()) << live.lRecordLength() << ", " << Reading(2).Text;
    EXPECT_FALSE(VoltMeter->Analysis.LongRecords());
    MainWindow->ExitButtonClick(nullptr);
}

// The generator's keypad jumps between frequencies far apart, up and down,
// with the voltmeter's frequency read-out beside it on Auto: each jump reads
// the generator's frequency within a bounded number of records, never an
// alias that a faster sample frequency would show as another frequency, and
// stays there.
TEST_F(GeneratorLoopback, KeypadJumpsReadTheTrueFrequency) {
    StartProgram(false);
    MeasureUntil(1000);
    OpenGenerator();
    TFunctionGenerator* g = FunctionGenerator;
    PressOutputSwitch();
    ASSERT_TRUE(g->Settings->Output());
    int records = 0;
    const TNotifyEvent ready = MainWindow->Hardware->OnMeasurementReady;
    MainWindow->Hardware->OnMeasurementReady = [&](TObject* s) {
        ++records;
        ready(s);
    };
    struct TKind {
        const char* Name;
        TOwnSpeedButton* Button;
    };
    const TKind kinds[] = {
        {"sine", g->rbSine}, {"triangle", g->rbTriangle}, {"square", g->rbSquare}};
    struct TLevel {
        const char* Name;
        TOwnSpeedButton* Button;
    };
    const TLevel levels[] = {{"0 dB", g->Att0Button}, {"-20 dB", g->AttMin20Button}};
    const char* const jumps[] = {"1000", "999990", "2000000", "10", "100000", "1000"};
    for (const TLevel& level : levels)
        for (const TKind& kind : kinds) {
            level.Button->Click();
            kind.Button->Click();
            Application.ProcessMessages();
            for (const char* jump : jumps) {
                SCOPED_TRACE(std::string(kind.Name) + " at " + level.Name + " to " + jump + " Hz");
                TypeFrequency(jump);
                const double hz = std::stod(jump);
                records = 0;
                const auto right = [&] { return std::fabs(Shown(2) - hz) <= hz * 0.005; };
                const int ms = AdvanceUntil(right, 20000, 20);
                EXPECT_TRUE(right())
                    << Shown(2) << " Hz at " << MainWindow->Setting->rSampleFrequency() << " Hz";
                // A slow signal comes from the top, a rate a record, while
                // the input range follows the slices of it up and down (the
                // levels of the slices, and so the records that takes, vary
                // with the moments the records start).
                EXPECT_LE(records, 60);
                EXPECT_LE(ms, 4000);
                // And it stays there, checked for aliases on the way.
                Clock.Advance(3000);
                Application.ProcessMessages();
                EXPECT_TRUE(right())
                    << Shown(2) << " Hz at " << MainWindow->Setting->rSampleFrequency() << " Hz";
            }
        }
    MainWindow->ExitButtonClick(nullptr);
}

// A jump to the held sample frequency plus the frequency read there shows
// at that rate the same reading as before: the periodic look from the top
// finds the new frequency all the same.
TEST_F(GeneratorLoopback, AnAliasOfTheSameReadingIsFoundWithinSeconds) {
    StartProgram(false);
    OpenGenerator();
    TFunctionGenerator* g = FunctionGenerator;
    PressOutputSwitch();
    ASSERT_TRUE(g->Settings->Output());
    MeasureUntil(1000);
    ASSERT_NEAR(Shown(2), 1000, 5);
    const Extended held = MainWindow->Setting->rSampleFrequency();
    ASSERT_LT(held, 2000000) << "a rate the sine's alias can show at";
    const double hz = static_cast<double>(held) + 1000;
    TypeFrequency(std::to_string(static_cast<int64_t>(hz)));
    const int ms = AdvanceUntil([&] { return std::fabs(Shown(2) - hz) <= hz * 0.005; }, 10000, 20);
    EXPECT_NEAR(Shown(2), hz, hz * 0.005) << "at " << MainWindow->Setting->rSampleFrequency();
    EXPECT_LE(ms, 3000);
    MainWindow->ExitButtonClick(nullptr);
}

// A stored measurement chosen as the generator's waveform while the
// voltmeter reads its 1 kHz sine: one period of a sine in 1000 samples at
// 1 MHz on the 0.8 V range, 0.5 V peak, which the generator plays over its
// 1024 codes at 1 MHz. Every sample frequency of the table up to 1 MHz
// samples that at a few fixed phases, a flat line or a slow alias whose
// RMS depends on the phases; the voltmeter's own acquisition reads the
// waveform's RMS and frequency within a few seconds, and the oscilloscope's
// record reads the same.
TEST_F(GeneratorLoopback, AWaveformFileReadsAlikeInTheVoltmeterAndTheScope) {
    const std::string base = TempDir + "/sine";
    std::vector<uint16_t> ch1(1000);
    for (size_t i = 0; i < ch1.size(); ++i)
        ch1[i] = static_cast<uint16_t>(
            std::lround(32767 + 0.5 / 0.8 * 32767 * std::sin(2 * std::numbers::pi * i / 1000.0)));
    WriteWaveformFiles(base, ch1, 0.8, 1e6);
    if (HasFatalFailure()) return;
    // 1000 codes of the sine and 24 of 0 V a period.
    const double rms = 0.5 / std::sqrt(2.0) * std::sqrt(1000 / 1024.0), hz = 1e6;

    StartProgram(false);
    OpenGenerator();
    TFunctionGenerator* g = FunctionGenerator;
    PressOutputSwitch();
    ASSERT_TRUE(g->Settings->Output());
    MeasureUntil(1000);
    ASSERT_NEAR(Shown(2), 1000, 5);
    Dialogs.AnswerFile(base + ".DAT");
    g->SignalTypeClick(g->rbFile);
    ASSERT_EQ(g->Settings->SignalKind(), kKindArbitrary);
    ASSERT_TRUE(g->Settings->Output());
    const auto right = [&] {
        return std::fabs(Shown(1) - rms) <= rms * 0.02 && std::fabs(Shown(2) - hz) <= hz * 0.02;
    };
    const int ms = AdvanceUntil(right, 10000, 20);
    EXPECT_TRUE(right()) << Shown(1) << " V, " << Shown(2) << " Hz at "
                         << MainWindow->Setting->rSampleFrequency() << " Hz";
    EXPECT_LE(ms, 3000);
    Clock.Advance(3000);
    Application.ProcessMessages();
    const double voltRms = Shown(1), voltHz = Shown(2);
    EXPECT_TRUE(right()) << voltRms << " V, " << voltHz << " Hz";

    // The oscilloscope from the launcher: 1000 samples at 50 MHz, twenty
    // periods, its values window between the large cursors.
    ASSERT_NO_FATAL_FAILURE(OpenScope());
    TSettings& live = *MainWindow->Setting;
    live.SetrSampleFrequency(50e6);
    live.SetlRecordLength(1000);
    live.SetctScopeCursorType(ctLargeCursors);
    Application.ProcessMessages();
    TVoltmeterValuesWindow* w = Scope->ValuesWindow;
    ASSERT_TRUE(w->Visible());
    w->ItemOf(0)->Click(); // true RMS
    w->ItemOf(8)->Click(); // frequency
    Clock.Advance(1000);
    Application.ProcessMessages();
    auto scopeShown = [&](int item) {
        const int row = w->Rows.Row[static_cast<size_t>(item)];
        if (row <= 0) return -1.0;
        const std::string text = w->StringGrid->Cells(1, row);
        const std::string unit = w->StringGrid->Cells(2, row);
        if (text.find_first_of("0123456789") == std::string::npos) return -1.0;
        const double v = std::stod(text);
        if (unit.rfind("M", 0) == 0) return v * 1e6;
        if (unit.rfind("k", 0) == 0) return v * 1000;
        if (unit.rfind("m", 0) == 0) return v / 1000;
        return v;
    };
    EXPECT_NEAR(scopeShown(0), voltRms, voltRms * 0.02);
    EXPECT_NEAR(scopeShown(8), voltHz, voltHz * 0.02);
    MainWindow->ExitButtonClick(nullptr);
}

TEST_F(GeneratorLoopback, TheWindowsSineOnChannelOneOverUsb) {
    SineThroughTheWindow(true);
}

TEST_F(GeneratorLoopback, FrequencyAndDutyCycleShowTheDigitsTheirEdgesResolveOverLpt1) {
    EdgesReadTheGenerator(false);
}

TEST_F(GeneratorLoopback, FrequencyAndDutyCycleShowTheDigitsTheirEdgesResolveOverUsb) {
    EdgesReadTheGenerator(true);
}

// Every read-out kind on each range: digits, prefixes and bar labels in one
// unit, one count of digits (over LPT1 and USB).
TEST_F(GeneratorLoopback, ReadOutKindsOnEachRangeShowOneUnitAndOneCountOverLpt1) {
    KindsOnEachRange(false);
}

TEST_F(GeneratorLoopback, ReadOutKindsOnEachRangeShowOneUnitAndOneCountOverUsb) {
    KindsOnEachRange(true);
}

// A 5 kHz sine sampled at 10 kHz (the rate the other instruments set, as
// the spectrum analyzer's 5 kHz bandwidth does), two samples a period: its
// true RMS reads as the record stands, marked by the LED and the note
// beside the channel's caption, and no frequency; a 5 V sine on the 0.4 V
// range (overload, which the LED and the note name) shows no number at all.
TEST_F(GeneratorLoopback, TooFewSamplesAPeriodReadMarkedAnOverloadShowsNoNumber) {
    StartProgram(false);
    Measure(1, mkTrueRms);
    Measure(3, mkMoment);
    OpenGenerator();
    TFunctionGenerator* g = FunctionGenerator;
    g->rbSine->Click();
    TypeFrequency("5000");
    TypeAmplitude("1");
    PressOutputSwitch();
    ASSERT_TRUE(g->Settings->Output());
    // The frequency range that follows the other instruments' rate (Scope),
    // the rate set to 10 kHz as they would.
    TMenuItem* rates = VoltMeter->FrequencyRangeMenu();
    VoltMeter->SampleFrequencyClick(rates->Items(rates->Count() - 2));
    MainWindow->Setting->SetrSampleFrequency(10000);
    Application.ProcessMessages();
    ASSERT_EQ(MainWindow->Setting->rSampleFrequency(), 10000);
    for (int look = 0; look < 4; ++look) {
        Clock.Advance(look == 0 ? 3000 : 700);
        Application.ProcessMessages();
        // (Peaks that the samples miss may overload the range the automatic
        // range chose from them: the LED says so while it lasts.)
        const bool overload = MainWindow->Hardware->ChannelOverflow[1];
        EXPECT_EQ(Reading(1).Number, !overload) << Reading(1).Text;
        EXPECT_FALSE(Reading(2).Number) << Reading(2).Text;
        EXPECT_FALSE(BarShowsValue(2));
        EXPECT_TRUE(VoltMeter->ChannelLeds[1]->bLedOn());
        const TVoltTexts& t = VoltMeter->Analysis.Texts;
        const std::string hint =
            overload ? ReplaceChannelMark(t.OverloadAutomatic, 1) : t.Undersampled;
        EXPECT_EQ(VoltMeter->ChannelLeds[1]->Hint(), hint);
        EXPECT_TRUE(VoltMeter->ChannelNotes[1]->Visible());
        EXPECT_EQ(VoltMeter->ChannelNotes[1]->Hint(), hint);
    }
    // Overload: automatic rates again, a fixed range far below the signal.
    VoltMeter->SampleFrequencyClick(rates->Items(rates->Count() - 1));
    TypeFrequency("1000");
    TypeAmplitude("5");
    ASSERT_NO_FATAL_FAILURE(FixRange(0.4));
    for (int look = 0; look < 4; ++look) {
        Clock.Advance(look == 0 ? 3000 : 700);
        Application.ProcessMessages();
        ASSERT_TRUE(MainWindow->Hardware->ChannelOverflow[1]);
        for (int d = 1; d <= 3; ++d) {
            EXPECT_FALSE(Reading(d).Number) << Reading(d).Text;
            EXPECT_FALSE(BarShowsValue(d)) << d;
        }
        // The LED and the note say it is an overload, and what helps.
        EXPECT_TRUE(VoltMeter->ChannelLeds[1]->bLedOn());
        EXPECT_EQ(VoltMeter->ChannelLeds[1]->Hint(), "Ch1 overload: choose a larger input range");
        EXPECT_EQ(VoltMeter->ChannelNotes[1]->Hint(), VoltMeter->ChannelLeds[1]->Hint());
    }
    MainWindow->ExitButtonClick(nullptr);
}

// Beside every window, over LPT1 and USB, the voltmeter shows what its
// record holds, marked where the record holds no whole period.
TEST_F(GeneratorLoopback, BesideEveryWindowTheVoltmeterReadsWhatItsRecordHoldsOverLpt1) {
    ReadsWhatItsRecordHolds(false);
}

TEST_F(GeneratorLoopback, BesideEveryWindowTheVoltmeterReadsWhatItsRecordHoldsOverUsb) {
    ReadsWhatItsRecordHolds(true);
}

// A square's frequency beside the oscilloscope, at a rate whose record reads
// it and at two whose records cannot (the bar's range moving under the
// no-value text): the bar's labels read in the read-out's unit, with a
// number or without.
TEST_F(GeneratorLoopback, BesideTheOscilloscopeTheFrequencysBarReadsInItsReadOutsUnit) {
    StartProgram(false);
    sim::TSimParams params = Model().Params();
    params.Channel[0] = {sim::TShape::Square, 1500, 0.465, 0, 0.5, {}};
    params.Loopback = false;
    Model().SetParams(params);
    ASSERT_NO_FATAL_FAILURE(OpenScope());
    Measure(3, mkFrequency);
    for (const double rate : {1e5, 50e6, 25e6, 1e5}) {
        SCOPED_TRACE(std::to_string(rate) + " Hz");
        ASSERT_NO_FATAL_FAILURE(ChooseScopeRate(rate));
        Clock.Advance(4000);
        Application.ProcessMessages();
        const TReading hz = Reading(3);
        EXPECT_EQ(hz.Number, rate < 1e6) << hz.Text;
        if (hz.Number) {
            EXPECT_NEAR(hz.Value, 1500, 1500 * 1e-3) << hz.Text;
        }
        const std::string unit = VoltMeter->DisplayGroups[1][3].Display->UnitsCaption();
        ExpectLabelsInKindUnit(3, {unit}, hz.Text);
    }
    MainWindow->ExitButtonClick(nullptr);
}

// Each fixed frequency range with a 1 kHz sine of the generator, 30 s of the
// program's clock on each: every frequency the read-out shows after any
// record lies within 0.01 % of the generator's (but for the rounding to its
// last digit), measured so, its bar's labels in the read-out's unit; a range
// whose record holds too few periods shows no frequency, its LED lit and the
// reason beside the channel's caption. The slow ranges read it.
TEST_F(GeneratorLoopback, FixedFrequencyRangesReadTheFrequencyWithinATenThousandth) {
    StartProgram(false);
    Measure(1, mkTrueRms);
    Measure(3, mkDutyCycle);
    OpenGenerator();
    TFunctionGenerator* g = FunctionGenerator;
    g->rbSine->Click();
    TypeFrequency("1000");
    TypeAmplitude("1");
    PressOutputSwitch();
    ASSERT_TRUE(g->Settings->Output());
    VoltMeter->SetActive(true);
    Application.ProcessMessages();
    const double hz = Model().Generator().Frequency();
    bool looking = false;
    int shown = 0, blank = 0;
    const TNotifyEvent ready = MainWindow->Hardware->OnMeasurementReady;
    MainWindow->Hardware->OnMeasurementReady = [&](TObject* sender) {
        ready(sender);
        if (!looking) return;
        const TReading f = Reading(2);
        const TVoltDisplayGroup& dg = VoltMeter->DisplayGroups[1][2];
        ExpectLabelsInKindUnit(2, {dg.Display->UnitsCaption()}, f.Text);
        if (!f.Number) {
            ++blank;
            EXPECT_TRUE(VoltMeter->ChannelLeds[1]->bLedOn()) << f.Text;
            EXPECT_TRUE(VoltMeter->ChannelNotes[1]->Visible()) << f.Text;
            EXPECT_FALSE(VoltMeter->ChannelNotes[1]->Hint().empty());
            return;
        }
        ++shown;
        const double measured = static_cast<double>(VoltMeter->Analysis.Results[1].Frequency);
        EXPECT_LE(std::fabs(measured - hz), hz * 1e-4) << measured;
        EXPECT_LE(std::fabs(f.Value - hz), hz * 1e-4 + f.LastDigit / 2) << f.Text;
    };
    TMenuItem* rates = VoltMeter->FrequencyRangeMenu();
    int reading = 0;
    for (int i = 0; i + 2 < rates->Count(); ++i) {
        SCOPED_TRACE(std::to_string(static_cast<double>(VoltMeter->SampleFrequencies[i])) + " Hz");
        rates->Items(i)->Click();
        Application.ProcessMessages();
        ASSERT_EQ(MainWindow->Setting->rSampleFrequency(), VoltMeter->SampleFrequencies[i]);
        // The input range settles first.
        Clock.Advance(2000);
        Application.ProcessMessages();
        looking = true;
        shown = blank = 0;
        for (int t = 0; t < 30000; t += 250) {
            Clock.Advance(250);
            Application.ProcessMessages();
        }
        looking = false;
        EXPECT_GT(shown + blank, 0);
        if (shown > 0) ++reading;
        // A range reads its frequency in every record or in none.
        EXPECT_TRUE(shown == 0 || blank == 0) << shown << " shown, " << blank << " without";
    }
    EXPECT_GE(reading, 5) << "ranges that read the frequency";
    MainWindow->Hardware->OnMeasurementReady = ready;
    MainWindow->ExitButtonClick(nullptr);
}

// The oscilloscope beside the voltmeter takes a 1 kHz sine at 10 kHz and at
// 1 kHz in turn (where every sample falls on one phase: a level that moves
// slowly, an alias): no read-out averages records of the two sample
// frequencies (the first after each change reads that record alone, every
// later one lies among the records of its own rate), and none shows a true
// RMS above its peak level (a crest factor below 1).
TEST_F(GeneratorLoopback, BesideTheOscilloscopeNoReadOutMixesRecordsOfTwoRates) {
    StartProgram(false);
    Measure(1, mkTrueRms);
    Measure(2, mkMean);
    Measure(3, mkCrest);
    ASSERT_TRUE(VoltMeter->Analysis.bMeanValues);
    ASSERT_NO_FATAL_FAILURE(FixRange(0.8));
    sim::TSimParams params = Model().Params();
    params.Channel[0] = {sim::TShape::Sine, 1000, 0.5, 0, 0.5, {}};
    params.Loopback = false;
    Model().SetParams(params);
    ASSERT_NO_FATAL_FAILURE(OpenScope());
    VoltMeter->SetActive(true);
    Application.ProcessMessages();
    // The true RMS of each record since the rate last changed (at most the
    // four the mean takes).
    std::vector<double> sinceChange;
    Extended rate = 0;
    int records = 0, checked = 0;
    const double step = 2 * 0.8 / std::pow(2.0, MainWindow->Hardware->nResolution);
    const TNotifyEvent ready = MainWindow->Hardware->OnMeasurementReady;
    MainWindow->Hardware->OnMeasurementReady = [&](TObject* sender) {
        const Extended recordRate = MainWindow->Setting->rSampleFrequency();
        ready(sender);
        if (VoltMeter->Analysis.CheckRecordInHand()) return;
        ++records;
        if (recordRate != rate) sinceChange.clear();
        rate = recordRate;
        const TRecordValues v = ValuesOfRecord();
        sinceChange.push_back(v.Rms);
        if (sinceChange.size() > 4) sinceChange.erase(sinceChange.begin());
        const TChannelResults& r = VoltMeter->Analysis.Results[1];
        EXPECT_LE(static_cast<double>(r.RMS), std::max(std::fabs(static_cast<double>(r.Max)),
                                                       std::fabs(static_cast<double>(r.Min))) +
                                                  1e-9)
            << "at " << static_cast<double>(rate) << " Hz";
        const TReading rms = Reading(1), crest = Reading(3);
        if (!rms.Number) return;
        ++checked;
        EXPECT_GE(crest.Value, 1 - crest.LastDigit / 2) << crest.Text;
        const auto [low, high] = std::minmax_element(sinceChange.begin(), sinceChange.end());
        EXPECT_GE(rms.Value, *low - step - rms.LastDigit / 2)
            << rms.Text << " at " << static_cast<double>(rate) << " Hz";
        EXPECT_LE(rms.Value, *high + step + rms.LastDigit / 2)
            << rms.Text << " at " << static_cast<double>(rate) << " Hz";
    };
    for (int round = 0; round < 3; ++round)
        for (const double r : {1e4, 1e3}) {
            // The rate in the oscilloscope's menu, then the voltmeter in
            // front, as a user going between them.
            Scope->SetActive(true);
            Application.ProcessMessages();
            ASSERT_NO_FATAL_FAILURE(ChooseScopeRate(r));
            Clock.Advance(2500);
            Application.ProcessMessages();
            VoltMeter->SetActive(true);
            Application.ProcessMessages();
            Clock.Advance(2500);
            Application.ProcessMessages();
            ASSERT_EQ(static_cast<double>(MainWindow->Setting->rSampleFrequency()), r);
        }
    EXPECT_GT(records, 12);
    EXPECT_GT(checked, 12);
    MainWindow->Hardware->OnMeasurementReady = ready;
    MainWindow->ExitButtonClick(nullptr);
}

// Each kind keeps its own digits on each input range: on every fixed range,
// a 1 kHz sine at about five eighths of it, the acquisition held, read-out
// 1 shows each kind chosen after every other kind with the unit and the
// decimals it shows when chosen after any other (a crest factor's two
// decimals do not stay for the kind after it: the 0.5 V sine's true RMS on
// the 0.8 V range reads 0.354 V after a crest factor); a voltage shows the
// digits its range resolves (on the 100 mV range a millivolt: "0.125 V",
// "0.000 V"). The generator's 1 MHz reads in megahertz ("1.0000 MHz").
TEST_F(GeneratorLoopback, EachKindKeepsItsOwnDigitsOnEachRange) {
    StartProgram(false);
    sim::TSimParams params = Model().Params();
    params.Loopback = false;
    const TKX520& hw = *MainWindow->Hardware;
    // The shape of read-out 1: its unit and its digits after the point.
    const auto shape = [&] {
        const TReading r = Reading(1);
        if (!r.Number) return r.Text;
        const std::string text = ReadOutText(*VoltMeter->DisplayGroups[1][1].Display);
        const size_t point = text.find('.');
        return VoltMeter->DisplayGroups[1][1].Display->UnitsCaption() + " " +
               std::to_string(point == std::string::npos ? 0 : text.size() - point - 1);
    };
    int ranges = 0;
    for (int k = 1; k <= hw.NumberOfRanges; ++k) {
        const double volts = static_cast<double>(hw.GetRangeByIndex(k));
        SCOPED_TRACE(std::to_string(volts) + " V range");
        params.Channel[0] = {sim::TShape::Sine, 1000, 0.625 * volts, 0, 0.5, {}};
        Model().SetParams(params);
        ASSERT_NO_FATAL_FAILURE(FixRange(volts));
        Measure(1, mkTrueRms);
        Clock.Advance(3000);
        Application.ProcessMessages();
        // Held: the read-outs show the record in hand whatever is chosen.
        VoltMeter->HoldRunBtn->Click();
        Application.ProcessMessages();
        ASSERT_EQ(MainWindow->Setting->amAcquisitionMode(), amHold);
        std::array<std::string, 11> first{};
        for (uint8_t before = 0; before < 11; ++before)
            for (uint8_t kind = 0; kind < 11; ++kind) {
                Measure(1, before);
                Measure(1, kind);
                const std::string now = shape();
                if (before == 0) first[kind] = now;
                EXPECT_EQ(now, first[kind])
                    << MeasurementNames[kind].Word << " after " << MeasurementNames[before].Word;
            }
        if (std::fabs(volts - 0.8) < 1e-9) {
            Measure(1, mkCrest);
            Measure(1, mkTrueRms);
            EXPECT_EQ(Reading(1).Text, "0.354 V");
        }
        if (std::fabs(volts - 0.1) < 1e-9) {
            EXPECT_EQ(first[mkPeakPeak], "V 3");
            EXPECT_EQ(first[mkMean], "V 3");
        }
        ++ranges;
        VoltMeter->HoldRunBtn->Click();
        Application.ProcessMessages();
        ASSERT_EQ(MainWindow->Setting->amAcquisitionMode(), amContinuous);
    }
    EXPECT_GE(ranges, 8);
    // The generator's 1 MHz on the automatic ranges.
    params.Loopback = true;
    Model().SetParams(params);
    VoltMeter->InputRangeSpeedButtonClick(VoltMeter->Ch1InputRangeBtn);
    Application.ProcessMessages();
    OpenGenerator();
    FunctionGenerator->rbSine->Click();
    PressOutputSwitch();
    FunctionGenerator->MulButtons[6]->Click();
    VoltMeter->SetActive(true);
    Application.ProcessMessages();
    Measure(1, mkTrueRms);
    const auto megahertz = [&] { return Reading(2).Text.find("MHz") != std::string::npos; };
    AdvanceUntil(megahertz, 20000, 100);
    Clock.Advance(2000);
    Application.ProcessMessages();
    EXPECT_EQ(Reading(2).Text, "1.0000 MHz");
    MainWindow->ExitButtonClick(nullptr);
}

// A disk log of readings that rest on no whole period (a sine of 1 Hz on
// the voltmeter's own ranges) marks each of their values with "*" and says
// why at the end of the line; the frequency, "---", carries no mark. A log
// of a 1 kHz sine has no mark.
TEST_F(GeneratorLoopback, ALogMarksReadingsWithoutAWholePeriod) {
    StartProgram(false);
    Measure(1, mkTrueRms);
    Measure(3, mkMean);
    sim::TSimParams params = Model().Params();
    params.Loopback = false;
    // The data lines of a disk log of ms, written to name.
    const auto log = [&](const std::string& name, int ms) {
        Dialogs.AnswerFile(name);
        Later([this, ms] {
            Clock.Advance(ms);
            ASSERT_NE(VoltMeter->LogDialog, nullptr);
            Later([] { VoltMeter->LogStopQuestion->OKButton->Click(); });
            VoltMeter->LogDialog->CancelButton->Click();
        });
        VoltMeter->SaveAquisitionBtn->Click();
        Application.ProcessMessages();
        std::ifstream in(name, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Header lines end in a TAB, data lines do not.
            if (!line.empty() && line.back() != '\t') lines.push_back(line);
        }
        return lines;
    };
    params.Channel[0] = {sim::TShape::Sine, 1, 0.5, 0, 0.5, {}};
    Model().SetParams(params);
    Clock.Advance(10000);
    Application.ProcessMessages();
    ASSERT_TRUE(VoltMeter->ChannelLeds[1]->bLedOn());
    const std::vector<std::string> slow = log(TempDir + "/slow.log", 3000);
    ASSERT_GE(slow.size(), 2u);
    for (const std::string& line : slow) {
        // Date, time, then the read-outs 1,1 2,1 3,1 (true RMS, frequency,
        // mean) in columns of 12, then the note.
        ASSERT_GE(line.size(), 28u + 36u) << line;
        const std::string rms = line.substr(28, 12), hz = line.substr(40, 12),
                          mean = line.substr(52, 12);
        EXPECT_NE(rms.find("* "), std::string::npos) << line;
        EXPECT_EQ(hz.find('*'), std::string::npos) << line;
        EXPECT_NE(hz.find(VoltMeter->Analysis.Texts.NoValue), std::string::npos) << line;
        EXPECT_NE(mean.find("* "), std::string::npos) << line;
        const std::string why = line.substr(64);
        EXPECT_TRUE(why == "* Ch1: " + VoltMeter->Analysis.Texts.BelowRange ||
                    why == "* Ch1: " + VoltMeter->Analysis.Texts.NoWholePeriod)
            << line;
    }
    params.Channel[0] = {sim::TShape::Sine, 1000, 0.5, 0, 0.5, {}};
    Model().SetParams(params);
    Clock.Advance(5000);
    Application.ProcessMessages();
    ASSERT_FALSE(VoltMeter->ChannelLeds[1]->bLedOn()) << VoltMeter->ChannelLeds[1]->Hint();
    const std::vector<std::string> fast = log(TempDir + "/fast.log", 3000);
    ASSERT_GE(fast.size(), 2u);
    for (const std::string& line : fast)
        EXPECT_EQ(line.find('*'), std::string::npos) << line;
    MainWindow->ExitButtonClick(nullptr);
}

// The program settings' Search instrument and Calibrate instrument release
// the instrument and find it again, which leaves its generator off and its
// input ranges at their start: once the dialog has closed, the instrument's
// generator puts out again what the generator window shows, and the
// voltmeter reads it, alone or beside the oscilloscope, also once the
// generator's level drops by 40 dB and the input range follows it down.
TEST_F(GeneratorLoopback, TheGeneratorPutsOutAgainWhatItsWindowShowsAfterASearch) {
    StartProgram(false);
    OpenGenerator();
    TFunctionGenerator* g = FunctionGenerator;
    g->rbSine->Click();
    TypeFrequency("2000");
    TypeAmplitude("1");
    PressOutputSwitch();
    ASSERT_TRUE(g->Settings->Output());
    const auto readsTheSine = [&] {
        const double rms = static_cast<double>(g->Settings->Amplitude()) / std::sqrt(2.0);
        return Model().Generator().OutputOn() && std::fabs(Shown(1) - rms) <= rms * 0.03;
    };
    ASSERT_LE(AdvanceUntil(readsTheSine, 20000, 100), 20000) << Shown(1);
    struct TCase {
        const char* What;
        TButton* TProgramSettingsDialog::*Button;
        bool Scope;
    } const cases[] = {
        {"search", &TProgramSettingsDialog::SearchInstrumentBtn, false},
        {"calibrate", &TProgramSettingsDialog::CalibrateInstrumentBtn, false},
        {"search beside the oscilloscope", &TProgramSettingsDialog::SearchInstrumentBtn, true},
        {"calibrate beside the oscilloscope", &TProgramSettingsDialog::CalibrateInstrumentBtn,
         true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        g->Att0Button->Click();
        Application.ProcessMessages();
        if (c.Scope && !Scope->Visible()) {
            ASSERT_NO_FATAL_FAILURE(OpenScope());
            Scope->SetActive(true);
            Application.ProcessMessages();
            MainWindow->Setting->SetrSampleFrequency(100000);
            Application.ProcessMessages();
        }
        // The voltmeter in front, as it reads the generator.
        VoltMeter->SetActive(true);
        Application.ProcessMessages();
        ASSERT_LE(AdvanceUntil(readsTheSine, 20000, 100), 20000) << Shown(1);
        bool offInTheDialog = false, readsOwnSine = false;
        Later([&] {
            auto* dialog = FindForm<TProgramSettingsDialog>();
            ASSERT_NE(dialog, nullptr);
            (dialog->*c.Button)->Click();
            offInTheDialog = !Model().Generator().OutputOn();
            // Meanwhile the voltmeter reads the simulator's own sine (0.5 V).
            const auto own = [&] { return std::fabs(Shown(1) - 0.354) <= 0.354 * 0.03; };
            readsOwnSine = AdvanceUntil(own, 20000, 100) < 20000;
            dialog->OKBtn->Click();
        });
        MainWindow->SettingsButton->Click();
        Application.ProcessMessages();
        EXPECT_TRUE(offInTheDialog) << "the search left the generator as it was";
        EXPECT_TRUE(readsOwnSine) << Shown(1);
        EXPECT_TRUE(g->Settings->Output());
        EXPECT_TRUE(Model().Generator().OutputOn());
        EXPECT_NEAR(Model().Generator().Frequency(), 2000, 2);
        EXPECT_LE(AdvanceUntil(readsTheSine, 20000, 100), 20000) << Shown(1);
        g->AttMin40Button->Click();
        Application.ProcessMessages();
        EXPECT_LE(AdvanceUntil(readsTheSine, 20000, 100), 20000)
            << Shown(1) << " V on " << MainWindow->Setting->GetSensitivity(1) << " V";
    }
    MainWindow->ExitButtonClick(nullptr);
}

} // namespace
