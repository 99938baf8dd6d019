// The generator window headless: creation per instrument type, the frequency
// rule through the slider, the groups, read-outs and preset buttons per
// settings, the calls to the instrument, the preview, both layouts and the
// enabling.
#include "components/digfloat.h"
#include "components/speedbtn.h"
#include "components/twostate.h"
#include "generator_fixture.h"
#include "instruments/generator/presets.h"
#include "platform/application.h"
#include "platform/extctrls.h"
#include "platform/inifiles.h"
#include "platform/recordingcanvas.h"
#include "platform/stdctrls.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace kardeno;
using namespace kardeno::test;

namespace {

using S = TFuncGenSettings;

// Turns a control's place and size into a rectangle, so that one comparison with Bounds(left, top,
// width, height) covers all four numbers. The coordinates are relative to the control's parent:
// the preview image, for instance, is expected at 2, 2 inside its panel.
TRect BoundsOf(const TControl* c) {
    return Bounds(c->Left(), c->Top(), c->Width(), c->Height());
}

// Gives the suite its name and adds nothing to the fixture. The tests drive the window through its
// settings, sliders and buttons and read the result from the controls and from the simulated
// driver Kx. A test that frees the window itself sets G to nullptr straight after, so that no
// pointer to the freed window is left in the fixture.
class Generator : public GeneratorFixture {};

// ------------------------------------------------------------ creation

TEST_F(Generator, CreationByInstrumentType) {
    // AmpMax is the amplitude slider's upper end in steps, and OffsetHalf is how far the offset
    // slider reaches to either side of zero.
    struct Case {
        uint8_t Type;
        int AmpMax, OffsetHalf;
    };
    for (const Case c :
         {Case{9, 1024, 2048}, Case{17, 1024, 2048}, Case{19, 2400, 2400}, Case{13, 1000, 1000}}) {
        SCOPED_TRACE(c.Type);
        Kx->byInstrumentType = c.Type;
        TFunctionGenerator* g = Make();
        EXPECT_EQ(g->AmplitudeSlider->Min(), 0);
        EXPECT_EQ(g->AmplitudeSlider->Max(), c.AmpMax);
        EXPECT_EQ(g->DCOffsetSlider->Min(), -c.OffsetHalf);
        EXPECT_EQ(g->DCOffsetSlider->Max(), c.OffsetHalf);
        // The start position is the same for the four types although their ranges differ, so the
        // start amplitude differs: 427 steps of 12/1024 V are 5.00390625 V, while 427 steps of
        // 12/2400 V are 2.135 V.
        EXPECT_EQ(g->AmplitudeSlider->Position(), 427);
        // The amplitude comes from the slider's position.
        EXPECT_NEAR(static_cast<double>(g->Settings->Amplitude()), 427.0 * 12 / c.AmpMax, 1e-12);
        // The window is made again for the next type, because the slider ranges are checked as
        // they stand after creation.
        g->Free();
        G = nullptr;
    }
    Kx->byInstrumentType = 9;
    TFunctionGenerator* g = Make();
    EXPECT_NEAR(static_cast<double>(g->Settings->Amplitude()), 5.00390625, 1e-12);
    EXPECT_TRUE(g->AmplitudeScale[3]->Visible());
    EXPECT_EQ(g->AmplitudeScale[3]->Caption(), "12");
    // The created state: 10 kHz on the 10k multiplier, mid-slider; timers off.
    EXPECT_EQ(g->Settings->Frequency(), 10000);
    EXPECT_EQ(g->MultiplierIndex(), 4);
    // The slider holds the factor of the multiplier times 16000, so 16000 on the 10k button is 1.0
    // x 10 kHz.
    EXPECT_EQ(g->FrequencySlider->Position(), 16000);
    EXPECT_TRUE(g->MulButtons[4]->Down());
    EXPECT_FALSE(g->Timer1->Enabled());
    EXPECT_FALSE(g->BurstTImer->Enabled());
    EXPECT_TRUE(g->KeyPreview());
    EXPECT_TRUE(g->TaskbarEntry());
    g->Free();
    G = nullptr;

    // Up to 10 V the scale has no "12".
    Kx->rGenMaxAmplitude = 10;
    g = Make();
    EXPECT_FALSE(g->AmplitudeScale[3]->Visible());
}

// ------------------------------------------------------------ frequency rule

TEST_F(Generator, FrequencyRuleThroughTheSlider) {
    Services.Hardware = nullptr; // no instrument: the window alone
    TFunctionGenerator* g = Make();
    // Asked is the frequency set; Ends, Index and Position are where the settings, the multiplier
    // and the slider come to rest. Settings pass through the slider's whole steps: 1234.56 Hz on
    // the 1k button is 19752.96 steps, rounded to 19753, which reads back as 1234.5625 Hz. 5 MHz
    // is held to the top, 2.0 on the 1M button, and 0.1 Hz to the bottom, 3200/16000 = 0.2 Hz. 20
    // kHz would also be 2.0 on the 10k button, but a value on that border goes to the next one, as
    // 0.2 on 100k.
    struct Case {
        Extended Asked, Ends;
        int Index, Position;
    };
    for (const Case c : {Case{1234.56L, 1234.5625L, 3, 19753}, Case{5000000, 2000000, 6, 32000},
                         Case{0.1L, 0.2L, 0, 3200}, Case{20000, 20000, 5, 3200}}) {
        SCOPED_TRACE(static_cast<double>(c.Asked));
        g->Settings->SetFrequency(c.Asked);
        EXPECT_NEAR(static_cast<double>(g->Settings->Frequency()), static_cast<double>(c.Ends),
                    1e-9);
        EXPECT_EQ(g->MultiplierIndex(), c.Index);
        EXPECT_EQ(g->FrequencySlider->Position(), c.Position);
        EXPECT_TRUE(g->MulButtons[c.Index]->Down());
    }
    // The read-out follows the multiplier: kHz from the 10k button on.
    g->Settings->SetFrequency(150000);
    EXPECT_EQ(g->MultiplierIndex(), 5);
    EXPECT_EQ(g->FrequencyUnit->Caption(), "kHz");
    EXPECT_NEAR(static_cast<double>(g->FrequencyDisplay->Value()), 150.0, 1e-9);
    // 1.5 on the 1M button: the unit changes once more and the read-out has four decimals.
    g->Settings->SetFrequency(1500000);
    EXPECT_EQ(g->FrequencyUnit->Caption(), "MHz");
    EXPECT_EQ(g->FrequencyDisplay->NumberOfDigitsAfterSeparator(), 4);
}

TEST_F(Generator, ModelKindOneAndTheLongMemory) {
    TFunctionGenerator* g = Make();
    g->SetGeneratorKind(1);
    RefreshAll();
    // In this kind a button names the top of its decade, not the middle of the slider: the factor
    // runs from 1600/16000 = 0.1 to 16000/16000 = 1. The lowest button therefore starts at 0.1 x
    // 10 Hz = 1 Hz and the last one ends at 1 x 10 MHz, which are the two limits that 0.5 Hz and
    // 20 MHz are held to below.
    EXPECT_EQ(g->FrequencySlider->Min(), 1600);
    EXPECT_EQ(g->FrequencySlider->Max(), 16000);
    EXPECT_EQ(g->FrequencyScale[0]->Caption(), "0.1");
    EXPECT_EQ(g->FrequencyScale[2]->Caption(), "0.5");
    EXPECT_EQ(g->FrequencyScale[4]->Caption(), "1");
    EXPECT_FALSE(g->FrequencyScale[1]->Visible());
    g->Settings->SetFrequency(0.5L);
    EXPECT_EQ(g->Settings->Frequency(), 1);
    EXPECT_EQ(g->MultiplierIndex(), 0);
    g->Settings->SetFrequency(20000000);
    EXPECT_EQ(g->Settings->Frequency(), 10000000);
    EXPECT_EQ(g->MultiplierIndex(), 6);
    EXPECT_EQ(g->MulButtons[6]->Caption(), "10M");

    // The long arbitrary memory: the slider picks the sample clock.
    g->SetGeneratorKind(0);
    // The flag is a plain field and tells the window nothing. The change of signal kind after it
    // is what makes the window refresh and swap the slider's range to the 15 positions 0 to 14, so
    // the flag has to be set first.
    Kx->bArbLongWave = true;
    g->Settings->SetSignalKind(kKindArbitrary);
    EXPECT_EQ(g->FrequencySlider->Min(), 0);
    EXPECT_EQ(g->FrequencySlider->Max(), 14);
    g->Settings->SetFrequency(1000);
    EXPECT_EQ(g->FrequencySlider->Position(), 2);
    // In this mode the value asked for and the value in use part ways: 1000 Hz selects a position
    // whose clock is 2441.40625 Hz. The read-out shows the driver's value, 2.44140625 kHz.
    EXPECT_EQ(Kx->rGenFrequency, 2441.40625L);
    EXPECT_EQ(g->FrequencyScale[0]->Caption(), "38.1 Hz");
    EXPECT_EQ(g->FrequencyScale[2]->Caption(), "625 kHz");
    EXPECT_EQ(g->FrequencyScale[4]->Caption(), "50 MHz");
    // The slider covers the whole range by itself here, so there is no decade left to choose.
    for (TOwnSpeedButton* b : g->MulButtons)
        EXPECT_FALSE(b->Visible());
    EXPECT_EQ(g->FrequencyUnit->Caption(), "kHz");
    EXPECT_NEAR(static_cast<double>(g->FrequencyDisplay->Value()), 2.44140625, 1e-9);
    // The settings keep the frequency asked for; the clock is the driver's.
    EXPECT_EQ(g->Settings->Frequency(), 1000);
}

// ------------------------------------------------------------ the instrument

TEST_F(Generator, DriverCallsInOrderOnlyAfterStartUpWithAnInstrument) {
    // The flag has to be set before the window is made, so that creation and its first refreshes
    // also fall into the start-up.
    Services.bStartingUp = true;
    TFunctionGenerator* g = Make();
    g->Settings->SetDutyCycle(30);
    EXPECT_TRUE(Kx->Calls.empty()) << "nothing before the start-up has finished";

    Services.bStartingUp = false;
    g->Settings->SetDutyCycle(25);
    // One changed setting sends the whole set, and the order is part of the check: the output
    // comes last, after the signal it switches has been set. The duty cycle goes out as a
    // fraction, 25 % as 0.25, and the amplitude is the slider's 427 steps of 12/1024 V.
    const std::vector<std::string> expected{"Amplitude(5.00390625)", "Frequency(10000)",
                                            "SignalType(0)",         "Offset(0)",
                                            "DutyCycle(0.25)",       "Output(0)"};
    EXPECT_EQ(Kx->Calls, expected);

    // The driver's frequency comes back into the settings.
    Kx->Calls.clear();
    // With Quantise on, the simulated driver rounds a frequency to what its clock can make. 1234
    // Hz is not such a value, so the second check shows that the settings took over the rounded
    // one and did not simply keep what was asked.
    Kx->Quantise = true;
    g->Settings->SetFrequency(1234);
    EXPECT_EQ(g->Settings->Frequency(), Kx->rGenFrequency);
    EXPECT_NE(g->Settings->Frequency(), 1234);

    Kx->Calls.clear();
    Kx->bInstrumentFound = false;
    g->Settings->SetDutyCycle(40);
    EXPECT_TRUE(Kx->Calls.empty()) << "nothing without an instrument";
    EXPECT_EQ(g->DutyReadout->Caption(), " 40.0%") << "the window follows all the same";
}

// A changed setting refreshes the window, the refresh places the slider and calls the driver, and
// both can change the settings again, which starts a refresh inside the first. This test runs over
// all seven multipliers, by slider and by typed value, to show that such nesting settles after a
// few levels whatever the rounding does.
TEST_F(Generator, RefreshesNestShallowOverTheWholeSliderRange) {
    Kx->Quantise = true;
    TFunctionGenerator* g = Make();
    g->Settings->SetOutput(true);
    int deepest = 0;
    for (uint8_t mul = 0; mul < 7; ++mul) {
        // 1.5 fits this button alone: on the next one it would be 0.15, below the slider's lower
        // end of 0.2. The slider moves that follow need the right button, hence the ASSERT.
        g->Settings->SetFrequency(1.5L * std::pow(10.0L, mul));
        ASSERT_EQ(g->MultiplierIndex(), mul);
        // Steps of 97 give 297 positions per multiplier, from the lower end 3200 up to 31912.
        for (int p = 3200; p <= 32000; p += 97) {
            // By the slider ...
            g->FrequencySlider->SetPosition(p);
            // (At the lowest frequency the settings keep it; see below.)
            if (g->Settings->Frequency() != 0.2L) {
                EXPECT_EQ(g->Settings->Frequency(), Kx->rGenFrequency) << "position " << p;
            }
            // ... and typed in.
            g->Settings->SetFrequency(p / 16000.0L * std::pow(10.0L, mul) + 0.3L);
            EXPECT_EQ(g->Settings->Frequency(), Kx->rGenFrequency) << "typed " << p;
        }
        deepest = std::max(deepest, g->DeepestRefresh());
    }
    RecordProperty("DeepestRefresh", deepest);
    // The upper limit catches a refresh that keeps starting itself. The lower one shows that
    // nesting did take place and was counted; with a counter stuck at zero the upper limit alone
    // would pass.
    EXPECT_LE(deepest, 8);
    EXPECT_GE(deepest, 2);
}

TEST_F(Generator, TheFirstActivationKeepsTheFrequency) {
    // Set at start-up from the program settings, placed on the 100k button.
    TFunctionGenerator* g = Make();
    // 50 kHz is 0.5 on the 100k button, slider position 8000. Opening the window must not send it
    // back to the created state, 10 kHz on the button below.
    g->Settings->SetFrequency(50000);
    ASSERT_EQ(g->MultiplierIndex(), 5);
    g->Show();
    Application.ProcessMessages();
    g->FormActivate(g);
    EXPECT_EQ(g->Settings->Frequency(), 50000);
    EXPECT_EQ(g->MultiplierIndex(), 5);
    EXPECT_EQ(g->FrequencySlider->Position(), 8000);
    EXPECT_EQ(g->FrequencyUnit->Caption(), "kHz");

    // A 10 MHz instrument: its own multipliers and slider from then on.
    g->Free();
    G = nullptr;
    // The maximum frequency is set before the window is made; after activation the window is
    // expected in generator kind 1. Its buttons name the top of their decade, so the one labelled
    // 100k is now index 4 instead of 5. The index moves while the frequency and the slider factor
    // 0.5 stay the same.
    Kx->rGenMaxFrequency = 10000000;
    g = Make();
    g->Settings->SetFrequency(50000);
    g->Show();
    Application.ProcessMessages();
    g->FormActivate(g);
    EXPECT_EQ(g->GeneratorKind(), 1);
    EXPECT_EQ(g->FrequencySlider->Max(), 16000);
    EXPECT_EQ(g->Settings->Frequency(), 50000);
    EXPECT_EQ(g->MultiplierIndex(), 4);
    EXPECT_EQ(g->MulButtons[4]->Caption(), "100k");
}

TEST_F(Generator, AHardwareFrequencyBelowTheLowestEndsTheRefresh) {
    // The simulated clock makes 0.199998 Hz of 0.2 Hz: the settings keep the
    // model's lowest frequency instead of clamping it back and sending it
    // again without end.
    Kx->Quantise = true;
    TFunctionGenerator* g = Make();
    g->Settings->SetOutput(true);
    g->Settings->SetFrequency(0.1L);
    EXPECT_EQ(g->Settings->Frequency(), 0.2L);
    // Makes sure that the driver really went below the limit; otherwise the checks around it would
    // pass without touching the case.
    EXPECT_LT(Kx->rGenFrequency, 0.2L);
    EXPECT_EQ(g->FrequencySlider->Position(), 3200);
    EXPECT_LE(g->DeepestRefresh(), 8);
    // The slider already stands at 3200, so the frequency first goes to 1 Hz, position 16000.
    // Setting 3200 is then a real move, and the lowest frequency is reached by the slider as well
    // as by a set value.
    g->Settings->SetFrequency(1);
    g->FrequencySlider->SetPosition(3200);
    EXPECT_EQ(g->Settings->Frequency(), 0.2L);
}

// ------------------------------------------------------------ groups and read-outs

TEST_F(Generator, GroupsAndReadOutsPerKind) {
    TFunctionGenerator* g = Make();
    // Frequency, Offset and Symmetry say whether that group can be used in the kind. Button is a
    // pointer to a member of the window, so the table can name the signal button without having a
    // window at hand.
    struct Case {
        uint8_t Kind;
        bool Frequency, Offset, Symmetry;
        int OffsetMin, OffsetMax;
        const char* OffsetCaption;
        TOwnSpeedButton* TFunctionGenerator::*Button;
    };
    // The order of the rows matters. Noise follows DC, which shows that the offset slider gets its
    // wide range and its caption back after having been the two-position switch. Sine comes last,
    // and the amplitude checks after the loop run with it.
    const Case cases[] = {
        {kKindTriangle, true, true, true, -2048, 2048, "DC offset",
         &TFunctionGenerator::rbTriangle},
        {kKindDC, false, false, false, -1, 0, "DC level", &TFunctionGenerator::rbDC},
        {kKindNoise, true, false, false, -2048, 2048, "DC offset", &TFunctionGenerator::rbNoise},
        {kKindArbitrary, true, false, false, -2048, 2048, "DC offset", &TFunctionGenerator::rbFile},
        {kKindSine, true, true, true, -2048, 2048, "DC offset", &TFunctionGenerator::rbSine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Kind));
        g->Settings->SetSignalKind(c.Kind);
        EXPECT_TRUE((g->*c.Button)->Down());
        EXPECT_EQ(g->FrequencyGroup->Enabled(), c.Frequency);
        EXPECT_EQ(g->FrequencySlider->Enabled(), c.Frequency);
        EXPECT_EQ(g->SelectFreqBtn->Enabled(), c.Frequency);
        EXPECT_EQ(g->SymmetryGroup->Enabled(), c.Symmetry);
        EXPECT_EQ(g->ResetDutyCycle->Enabled(), c.Symmetry);
        EXPECT_EQ(g->ResetOffset->Enabled(), c.Offset);
        EXPECT_EQ(g->SelectOffsetBtn->Enabled(), c.Offset);
        // In the DC kind the slider is the polarity switch and stays usable.
        EXPECT_EQ(g->DCOffsetSlider->Enabled(), c.Offset || c.Kind == kKindDC);
        EXPECT_EQ(g->DCOffsetSlider->Min(), c.OffsetMin);
        EXPECT_EQ(g->DCOffsetSlider->Max(), c.OffsetMax);
        EXPECT_EQ(g->OffsetGroup->Caption(), c.OffsetCaption);
        // Disabled while the recorder records, and activated again (its
        // language texts renewed): the group still says what it sets.
        g->DisableControls();
        g->ApplyLanguageTexts();
        EXPECT_EQ(g->OffsetGroup->Caption(), c.OffsetCaption);
        g->EnableControls();
        EXPECT_EQ(g->OffsetGroup->Caption(), c.OffsetCaption);
        EXPECT_EQ(g->OffsetReadout->Font()->Color(), c.Offset ? PanelTextColor : PanelAltTextColor);
        EXPECT_EQ(g->DutyReadout->Font()->Color(), c.Symmetry ? PanelTextColor : PanelAltTextColor);
        EXPECT_EQ(g->FrequencyDisplay->EnabledColor(),
                  c.Frequency ? PanelTextColor : PanelAltTextColor);
    }

    // Amplitude read-out by attenuator step.
    struct Att {
        uint8_t Step;
        int Decimals;
        Extended Scale;
        const char* Unit;
    };
    for (const Att a : {Att{0, 3, 1, "V"}, Att{1, 4, 1, "V"}, Att{2, 2, 1000, "mV"}}) {
        SCOPED_TRACE(static_cast<int>(a.Step));
        g->Settings->SetAttenuator(a.Step);
        EXPECT_TRUE((a.Step == 0   ? g->Att0Button
                     : a.Step == 1 ? g->AttMin20Button
                                   : g->AttMin40Button)
                        ->Down());
        EXPECT_EQ(g->AmplitudeDisplay->NumberOfDigitsAfterSeparator(), a.Decimals);
        EXPECT_NEAR(static_cast<double>(g->AmplitudeDisplay->Value()),
                    static_cast<double>(g->Settings->Amplitude() * a.Scale), 1e-9);
        EXPECT_EQ(g->AmplitudeUnit->Caption(), a.Unit);
    }
    // Back to step 0, because the offset positions further down are worked out for the full 12 V
    // range.
    g->Settings->SetAttenuator(0);

    // DC: a level other than +amplitude turns the switch to negative, and
    // the amplitude read-out shows the negative level.
    g->Settings->SetSignalKind(kKindDC);
    // In the DC kind the slider knows two positions, 0 for positive and -1 for negative, and the
    // level is the amplitude with that sign. Asking for -1 V therefore does not give -1 V: it
    // selects the negative position, and the settings end at minus the amplitude.
    g->Settings->SetDCOffset(-1);
    EXPECT_EQ(g->DCOffsetSlider->Position(), -1);
    EXPECT_EQ(g->Settings->DCOffset(), -g->Settings->Amplitude());
    EXPECT_LT(g->AmplitudeDisplay->Value(), 0);
    EXPECT_NEAR(static_cast<double>(g->AmplitudeDisplay->Value()),
                -static_cast<double>(g->Settings->Amplitude()), 1e-12);
    // The level stands in the amplitude display in this kind, so the offset read-out shows zero
    // although the settings hold an offset.
    EXPECT_EQ(g->OffsetReadout->Caption(), " 0.0000 V");
    g->DCOffsetSlider->SetPosition(0);
    EXPECT_EQ(g->Settings->DCOffset(), g->Settings->Amplitude());
    EXPECT_GT(g->AmplitudeDisplay->Value(), 0);

    // Other kinds: the offset on its slider, 4 decimals in the read-out.
    g->Settings->SetSignalKind(kKindSine);
    // The slider's 2048 steps per side stand for 12 V, so 3 V is 3 / 12 x 2048 = 512.
    g->Settings->SetDCOffset(3);
    EXPECT_EQ(g->DCOffsetSlider->Position(), 512);
    EXPECT_EQ(g->OffsetReadout->Caption(), " 3.0000 V");
    g->Settings->SetDutyCycle(33.3L);
    // The duty cycle slider counts tenths of a percent: 33.3 % is 333.
    EXPECT_EQ(g->DutyCycleSlider->Position(), 333);
    EXPECT_EQ(g->DutyReadout->Caption(), " 33.3%");
}

TEST_F(Generator, SlidersHoldValuesFromFilesToTheirRange) {
    TFunctionGenerator* g = Make();
    // Area tells which setter to call and Slider which control to look at; Position is the end of
    // the range where the slider must stop. A value far outside the range, or not a number, must
    // not reach an integer position unchecked, since converting it is undefined in C++.
    struct Case {
        int Area;
        Extended Value;
        TScrollBar* TFunctionGenerator::*Slider;
        int Position;
    };
    const Extended nan = std::nan("");
    for (const Case c :
         {Case{S::AreaOffset, 1e300L, &TFunctionGenerator::DCOffsetSlider, 2048},
          Case{S::AreaOffset, -1e300L, &TFunctionGenerator::DCOffsetSlider, -2048},
          Case{S::AreaDutyCycle, 1e30L, &TFunctionGenerator::DutyCycleSlider, 999},
          Case{S::AreaDutyCycle, nan, &TFunctionGenerator::DutyCycleSlider, 1},
          Case{S::AreaAmplitude, 1e300L, &TFunctionGenerator::AmplitudeSlider, 1024}}) {
        SCOPED_TRACE(c.Area);
        if (c.Area == S::AreaOffset) g->Settings->SetDCOffset(c.Value);
        if (c.Area == S::AreaDutyCycle) g->Settings->SetDutyCycle(c.Value);
        if (c.Area == S::AreaAmplitude) g->Settings->SetAmplitude(c.Value);
        EXPECT_EQ((g->*c.Slider)->Position(), c.Position);
    }
    // The sliders then wrote their own, finite values back.
    EXPECT_NEAR(static_cast<double>(g->Settings->DutyCycle()), 0.1, 1e-12);
    EXPECT_NEAR(static_cast<double>(g->Settings->Amplitude()), 12.0, 1e-12);
}

// A setting taken from a file or kept over a start states its offset: the
// slider goes where that offset stands with the attenuator step that comes
// with it, also when the offset is the one of before. Opening the window then
// reads the same offset back from it.
TEST_F(Generator, AnOffsetTakenWithAnotherAttenuatorMovesItsSlider) {
    TFunctionGenerator* g = Make();
    g->VoltageAttButtonClick(g->AttMin20Button);
    // At -20 dB the slider's 2048 steps stand for 1.2 V, so position 171 is 171 x 1.2/2048 =
    // 0.1002 V.
    g->DCOffsetSlider->SetPosition(171);
    const Extended offset = g->Settings->DCOffset();
    ASSERT_NEAR(static_cast<double>(offset), 0.1, 0.001);
    // The offset written is the one the settings already hold, so of the two only the attenuator
    // changes on loading. A slider that moved for a changed offset alone would stay at 171, which
    // is about 1 V in the 12 V range.
    WriteFileAtomic(TempDir + "/o.set", "[Function generator]\r\nAttenuator=Att1\r\n"
                                        "Amplitude=2\r\nDC offset=" +
                                            FloatToStr(offset) + "\r\n");
    g->Settings->LoadFromIni(TempDir + "/o.set");
    EXPECT_EQ(g->Settings->Attenuator(), 0);
    // 0.1002 V in the 12 V range is 0.1002 / 12 x 2048 = 17.1 steps, so 17. Read back, that is
    // 0.0996 V, which is why the last check allows one step of 12/2048 V.
    EXPECT_EQ(g->DCOffsetSlider->Position(), 17);
    g->FormActivate(g);
    // Within a step of the 0 dB slider.
    EXPECT_NEAR(static_cast<double>(g->Settings->DCOffset()), 0.1, 12.0 / 2048);
}

// ------------------------------------------------------------ presets

TEST_F(Generator, PresetButtonStates) {
    // The slots in use count from 1 to 8, as the buttons do. They are saved before the window is
    // made, because it reads them from the ini file on creation.
    TGeneratorPresets presets{};
    // The stored 5.0039 V is not exactly the slider's 5.00390625 V, and still the preset must
    // count as matching. Slot 4 differs from it by a duty cycle of 50.1 instead of 50, which must
    // not.
    presets[1] = {kKindSine, 10000, 5.0039L, 0, 0, 50, true};
    presets[2] = {kKindSquare, 1000, 1, 0, 0, 50, true};
    presets[4] = {kKindSine, 10000, 5.0039L, 0, 0, 50.1L, true};
    ASSERT_TRUE(SavePresets(TempDir + "/Velmor.ini", presets));
    TFunctionGenerator* g = Make();
    EXPECT_TRUE(g->FPresetButtons[1]->Enabled());
    EXPECT_TRUE(g->FPresetButtons[1]->Down()) << "matches the settings";
    EXPECT_TRUE(g->FPresetButtons[2]->Enabled());
    EXPECT_FALSE(g->FPresetButtons[2]->Down());
    EXPECT_FALSE(g->FPresetButtons[3]->Enabled()) << "not in use";
    EXPECT_FALSE(g->FPresetButtons[4]->Down()) << "a duty cycle 0.1 apart does not match";
    // Clear applies to the preset that matches the settings; store needs settings that match none
    // and a slot that is free. The steps below go through the cases: a match, no match with a free
    // slot, and no match with all eight in use.
    EXPECT_TRUE(g->ClearButton->Enabled());
    EXPECT_FALSE(g->StoreButton->Enabled()) << "never together with clear";
    // rfind with position 0 can find the text at the very start alone, so this checks how the hint
    // begins and leaves its rest open.
    EXPECT_EQ(g->FPresetButtons[1]->Hint().rfind("Sine; Amplitude 5.004 V; Frequency", 0), 0u)
        << g->FPresetButtons[1]->Hint();

    g->Settings->SetDutyCycle(60);
    EXPECT_FALSE(g->FPresetButtons[1]->Down());
    EXPECT_FALSE(g->ClearButton->Enabled());
    EXPECT_TRUE(g->StoreButton->Enabled()) << "a preset is free";

    for (int n = 1; n <= 8; ++n)
        g->Presets()[n].Used = true;
    // Writing into Presets() changes the data without telling the window, so the refresh is called
    // by hand to bring the buttons up to date.
    g->SettingsChanged(g);
    EXPECT_FALSE(g->StoreButton->Enabled()) << "none is free";
    EXPECT_FALSE(g->ClearButton->Enabled());
    EXPECT_TRUE(g->FPresetButtons[3]->Enabled());

    // The presets go back into the program's ini file when the window goes.
    g->Presets()[2].Used = false;
    g->Free();
    G = nullptr;
    TGeneratorPresets read{};
    LoadPresets(TempDir + "/Velmor.ini", read);
    EXPECT_TRUE(read[1].Used);
    EXPECT_FALSE(read[2].Used);
    EXPECT_TRUE(read[8].Used);
}

TEST_F(Generator, PresetsNeedTheLauncher) {
    // Without these services the window has no presets to offer and must not leave an ini file
    // behind when it goes.
    UnregisterLauncherServices(&Services);
    TFunctionGenerator* g = Make();
    EXPECT_FALSE(g->FPresetButtons[1]->Enabled());
    g->Free();
    G = nullptr;
    EXPECT_FALSE(FileExists(TempDir + "/Velmor.ini"));
    // Undoes the unregistering above, so that the test ends with the services registered as it
    // found them.
    RegisterLauncherServices(&Services);
}

// With no ini beside the program the program uses the user's one; the
// presets go there, and no file appears beside the program that the next
// start would take for the program's ini.
TEST_F(Generator, PresetsGoToTheUsersIniWhenNoneLiesBesideTheProgram) {
    ASSERT_TRUE(ForceDirectories(TempDir + "/config/kardeno"));
    const std::string users = TempDir + "/config/kardeno/Velmor.ini";
    {
        // TMemIniFile works in memory, so UpdateFile is needed to put the entry on disk, and the
        // block ends the object before the window opens the same file.
        TMemIniFile ini(users);
        ini.WriteString("MainWindow", "StayOnTop", "Off");
        ini.UpdateFile();
    }
    TFunctionGenerator* g = Make();
    g->Presets()[3] = {kKindSquare, 500, 2, 0, 0, 25, true};
    g->Free();
    G = nullptr;
    EXPECT_FALSE(FileExists(TempDir + "/Velmor.ini"));
    TGeneratorPresets read{};
    LoadPresets(users, read);
    EXPECT_TRUE(read[3].Used);
    // The entry written at the start belongs to another section. It must still be there, since
    // saving the presets may change their own part of the file and nothing else.
    EXPECT_EQ(TMemIniFile(users).ReadString("MainWindow", "StayOnTop", ""), "Off");
}

// ------------------------------------------------------------ preview

TEST_F(Generator, PreviewDrawing) {
    TFunctionGenerator* g = Make();
    g->Settings->SetSignalKind(kKindSquare);
    // The rows below hold for a signal without offset: its middle is row 47, and the two levels
    // lie 11 rows above and below it, at 36 and 58. Rows count downwards, so 36 is the high level.
    ASSERT_EQ(g->DCOffsetSlider->Position(), 0);
    const TPreview& y = g->Preview();
    EXPECT_EQ(y[0], 47);
    EXPECT_EQ(y[1], 47);
    EXPECT_EQ(y[129], 47);
    for (int k = 2; k <= 64; ++k)
        EXPECT_EQ(y[static_cast<size_t>(k)], 36) << k;
    for (int k = 65; k <= 128; ++k)
        EXPECT_EQ(y[static_cast<size_t>(k)], 58) << k;

    TCanvas* c = g->PreviewImage->Canvas();
    // ColorToRGB turns a colour constant into plain RGB, so that it can be compared with what the
    // canvas returns for a pixel.
    const TColor ink = ColorToRGB(PanelTextColor), back = ColorToRGB(PanelBackColor);
    // Value k of the preview lands at x = k + 5 and y = value + 6. The high level starts with y[2]
    // = 36 at (7, 42) and ends with k = 64 at x 69; the low level starts with y[65] = 58 at (70,
    // 64) and ends with k = 128 at x 133.
    for (const TPoint p : {TPoint(5, 53), TPoint(6, 53), TPoint(7, 42), TPoint(40, 42),
                           TPoint(69, 42), TPoint(70, 64), TPoint(100, 64), TPoint(133, 64)})
        EXPECT_EQ(c->Pixels(p.X, p.Y), ink) << p.X << "," << p.Y;
    // y0 is not drawn: nothing left of x 5; the rest is background.
    for (const TPoint p :
         {TPoint(4, 53), TPoint(0, 0), TPoint(139, 113), TPoint(40, 64), TPoint(100, 42)})
        EXPECT_EQ(c->Pixels(p.X, p.Y), back) << p.X << "," << p.Y;

    // A frequency change alone does not redraw.
    c->SetPixels(100, 100, clRed);
    g->Settings->SetFrequency(2000);
    EXPECT_EQ(c->Pixels(100, 100), ColorToRGB(clRed));
    g->Settings->SetDutyCycle(25);
    EXPECT_EQ(c->Pixels(100, 100), back);

    // An arbitrary waveform shows its file's name in the middle.
    g->SetFileName("/data/waves/pulse.dat");
    g->Settings->SetSignalKind(kKindArbitrary);
    // Finds the box around everything that is not background. The limits start the wrong way
    // round, so the first such pixel sets all four, and right stays at -1 if there is none, which
    // the ASSERT below catches.
    int left = 1000, right = -1, top = 1000, bottom = -1;
    for (int py = 0; py < g->PreviewImage->Height(); ++py)
        for (int px = 0; px < g->PreviewImage->Width(); ++px)
            if (c->Pixels(px, py) != back) {
                left = std::min(left, px);
                right = std::max(right, px);
                top = std::min(top, py);
                bottom = std::max(bottom, py);
            }
    ASSERT_GE(right, 0) << "the name is written";
    // 70 and 57 are the middle of the 140 x 114 image. The few pixels allowed leave room for the
    // shapes of the letters.
    EXPECT_NEAR((left + right) / 2.0, 70, 4);
    EXPECT_NEAR((top + bottom) / 2.0, 57, 4);
    // The width tells what was written: the bare file name stays under 90 pixels, and the lower
    // limit rules out a stray mark.
    EXPECT_GT(right - left, 20) << "the name, not the folders: " << left << ".." << right;
    EXPECT_LT(right - left, 90);
}

// ------------------------------------------------------------ layouts

TEST_F(Generator, FullLayout) {
    TFunctionGenerator* g = Make();
    TOwnSpeedButton* signal[6] = {g->rbSine, g->rbTriangle, g->rbSquare,
                                  g->rbDC,   g->rbNoise,    g->rbFile};
    // The six signal buttons stand 18 pixels apart and are 18 high, so they touch without
    // overlapping: the tops run from 8 to 98.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(BoundsOf(signal[k]), Bounds(88, 8 + 18 * k, 18, 18)) << k;
    EXPECT_EQ(BoundsOf(g->SweepButton), Bounds(88, 122, 18, 18));
    EXPECT_EQ(BoundsOf(g->DisplayBevel), Bounds(115, 8, 368, 132));
    EXPECT_EQ(BoundsOf(g->DisplayPanel), Bounds(122, 16, 352, 118));
    EXPECT_EQ(BoundsOf(g->PreviewImage), Bounds(2, 2, 140, 114));
    EXPECT_EQ(BoundsOf(g->AmplitudeDisplay), Bounds(157, 53, 129, 24));
    EXPECT_EQ(BoundsOf(g->FrequencyDisplay), Bounds(135, 85, 148, 24));
    EXPECT_EQ(BoundsOf(g->FrequencyGroup), Bounds(8, 146, 241, 97));
    EXPECT_EQ(BoundsOf(g->AmplitudeGroup), Bounds(258, 146, 225, 97));
    EXPECT_EQ(BoundsOf(g->MulButtons[6]), Bounds(197, 21, 32, 20));
    EXPECT_EQ(BoundsOf(g->AttMin40Button), Bounds(146, 22, 69, 20));
    EXPECT_EQ(BoundsOf(g->SymmetryGroup), Bounds(8, 250, 241, 49));
    EXPECT_EQ(BoundsOf(g->OffsetGroup), Bounds(259, 250, 175, 49));
    EXPECT_EQ(BoundsOf(g->TwoStateSwitch1), Bounds(434, 243, 62, 62));
    // Keypad: 7 8 9 back / 4 5 6 C / 1 2 3 Enter / 0 . -
    const int lefts[4] = {588, 607, 626, 645}, tops[4] = {16, 35, 54, 73};
    TOwnSpeedButton* rows[4][3] = {{g->KeypadButtons[7], g->KeypadButtons[8], g->KeypadButtons[9]},
                                   {g->KeypadButtons[4], g->KeypadButtons[5], g->KeypadButtons[6]},
                                   {g->KeypadButtons[1], g->KeypadButtons[2], g->KeypadButtons[3]},
                                   {g->KeypadButtons[0], g->Button_dot, g->Button_minus}};
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(BoundsOf(rows[r][col]), Bounds(lefts[col], tops[r], 20, 20)) << r << col;
    EXPECT_EQ(BoundsOf(g->Button_back), Bounds(645, 16, 20, 20));
    EXPECT_EQ(BoundsOf(g->Button_Esc), Bounds(645, 35, 20, 20));
    // Enter covers the two lower rows: from 54 down to 93, where a 20 pixel key at 73 would end.
    EXPECT_EQ(BoundsOf(g->Button_Enter), Bounds(645, 54, 20, 39));
    TOwnSpeedButton* select[4] = {g->SelectSymBtn, g->SelectOffsetBtn, g->SelectAmpBtn,
                                  g->SelectFreqBtn};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(BoundsOf(select[k]), Bounds(503, 16 + 19 * k, 77, 20)) << k;
    EXPECT_EQ(BoundsOf(g->PreSetsGroup), Bounds(495, 109, 178, 66));
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(BoundsOf(g->FPresetButtons[n]), Bounds(20 * n - 12, 16, 21, 21)) << n;
    EXPECT_EQ(g->StoreButton->Top(), 37);
    EXPECT_EQ(g->ClearButton->Left(), g->StoreButton->Left() + g->StoreButton->Width() - 1);
    // The burst controls have their places although the group is hidden; they are laid out whether
    // or not the instrument has the function.
    EXPECT_EQ(BoundsOf(g->BurstGroup), Bounds(495, 183, 178, 46));
    EXPECT_EQ(BoundsOf(g->BurstButton), Bounds(8, 16, 36, 18));
    EXPECT_EQ(BoundsOf(g->BurstCountEdit), Bounds(52, 16, 72, 18));
    EXPECT_EQ(BoundsOf(g->BurstStartButton), Bounds(132, 16, 36, 18));
    EXPECT_FALSE(g->BurstGroup->Visible()) << "no instrument reports a burst";
    EXPECT_FALSE(g->TriggeredBox->Visible());
    EXPECT_EQ(g->Width(), 501);
    EXPECT_EQ(g->Height(), 334);
    EXPECT_EQ(g->ExpandButton->Left(), g->ClientWidth() - 15);

    // Going wide and back again must return to the exact width. The button's caption points the
    // way the next click will go.
    g->ExpandButtonClick(g->ExpandButton);
    EXPECT_EQ(g->Width(), 684);
    EXPECT_EQ(g->ExpandButton->Caption(), "<");
    g->ExpandButtonClick(g->ExpandButton);
    EXPECT_EQ(g->Width(), 501);
    EXPECT_EQ(g->ExpandButton->Caption(), ">");
    // The keyboard's way: Shift with period and comma.
    g->HandleEntryKey(190, 1);
    EXPECT_EQ(g->Width(), 684);
    g->HandleEntryKey(188, 1);
    EXPECT_EQ(g->Width(), 501);
}

TEST_F(Generator, SweepRowControlsStandApart) {
    TFunctionGenerator* g = Make();
    g->ApplyLanguageTexts();
    const TRect start = BoundsOf(g->SweepStartButton), label = BoundsOf(g->SweepLabel),
                sweep = BoundsOf(g->SweepButton);
    // No two of the three overlap: the on/off button can be clicked all
    // over and shows its caption, and the label stands between the two.
    EXPECT_LE(start.Right, label.Left);
    EXPECT_LE(label.Right, sweep.Left);
    EXPECT_EQ(start.Top, sweep.Top);
    // The label's text fits its place.
    ASSERT_FALSE(g->SweepLabel->Caption().empty());
    TRecordingCanvas measure;
    // The canvas measures with its own font, so it has to take over the label's first; otherwise
    // the width would be that of some other text size.
    measure.Font->Assign(*g->SweepLabel->Font());
    EXPECT_LE(measure.TextWidth(g->SweepLabel->Caption()), label.Right - label.Left);
    EXPECT_EQ(g->SweepLabel->Alignment(), taRightJustify);
}

// The narrow window ends a few pixels inside the keypad area: none of it
// shows there, and every control shown lies wholly inside the window; the
// widened window shows the keypad, the select buttons and the presets.
TEST_F(Generator, TheNarrowWindowShowsNoPieceOfTheKeypadArea) {
    TFunctionGenerator* g = Make();
    // Collects the names of the window's direct children that are shown and stick out over the
    // right edge. Comparing the list with an empty one, instead of counting, makes a failure print
    // which controls they are.
    auto shownBeyondTheRightEdge = [g] {
        std::vector<std::string> cut;
        for (int i = 0; i < g->ControlCount(); ++i) {
            TControl* c = g->Controls(i);
            if (c->Visible() && c->Left() + c->Width() > g->ClientWidth()) cut.push_back(c->Name());
        }
        return cut;
    };
    std::vector<TControl*> area{g->KeypadBevel,  g->SelectSymBtn,  g->SelectOffsetBtn,
                                g->SelectAmpBtn, g->SelectFreqBtn, g->PreSetsGroup};
    for (TOwnSpeedButton* b : g->KeypadButtons)
        area.push_back(b);
    // The second round starts from a window that has been wide before, so it also shows that
    // narrowing hides the whole area again.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_FALSE(g->Expanded());
        EXPECT_EQ(shownBeyondTheRightEdge(), std::vector<std::string>{});
        for (TControl* c : area)
            EXPECT_FALSE(c->Visible()) << c->Name();
        g->ExpandButtonClick(g->ExpandButton);
        ASSERT_TRUE(g->Expanded());
        EXPECT_EQ(shownBeyondTheRightEdge(), std::vector<std::string>{});
        for (TControl* c : area)
            EXPECT_TRUE(c->Visible()) << c->Name();
        EXPECT_FALSE(g->BurstGroup->Visible()) << "no instrument reports a burst";
        g->ExpandButtonClick(g->ExpandButton);
    }
    // With the burst and the triggered start the widened window shows them.
    Kx->bHasBurst = true;
    Kx->bHasTriggeredGenerator = true;
    // The two fields alone change nothing on the window; SetFullFunctions lays it out again with
    // them. It leaves the window narrow, so the new groups must stay hidden until the next click.
    g->SetFullFunctions();
    EXPECT_FALSE(g->BurstGroup->Visible());
    EXPECT_FALSE(g->TriggeredBox->Visible());
    g->ExpandButtonClick(g->ExpandButton);
    EXPECT_TRUE(g->BurstGroup->Visible());
    EXPECT_TRUE(g->TriggeredBox->Visible());
    // The square wave alone has no keypad.
    g->SetSquareOnly();
    for (TControl* c : area)
        EXPECT_FALSE(c->Visible()) << c->Name();
    EXPECT_EQ(shownBeyondTheRightEdge(), std::vector<std::string>{});
}

TEST_F(Generator, ExpandFollowsItsOwnStateWhateverTheFrame) {
    TFunctionGenerator* g = Make();
    // A window manager's frame: the window measures more than it was given.
    for (int framed : {501, 509, 684, 700}) {
        SCOPED_TRACE(framed);
        // Starts the round from the narrow layout, whatever width the previous one left.
        g->SetFullFunctions();
        ASSERT_FALSE(g->Expanded());
        g->SetWidth(framed);
        g->ExpandButtonClick(g->ExpandButton);
        EXPECT_TRUE(g->Expanded());
        EXPECT_EQ(g->Width(), 684);
        EXPECT_EQ(g->ExpandButton->Caption(), "<");
        // The same the other way: 501 + 190 = 691 is not the width that widening gave, and the
        // click must still bring the window back to 501.
        g->SetWidth(framed + 190);
        g->ExpandButtonClick(g->ExpandButton);
        EXPECT_FALSE(g->Expanded());
        EXPECT_EQ(g->Width(), 501);
        EXPECT_EQ(g->ExpandButton->Caption(), ">");
    }
    // The keyboard shares the state with the button.
    g->HandleEntryKey(190, 1);
    EXPECT_TRUE(g->Expanded());
    g->ExpandButtonClick(g->ExpandButton);
    EXPECT_FALSE(g->Expanded());
    EXPECT_EQ(g->Width(), 501);
}

TEST_F(Generator, ScaleLabels) {
    TFunctionGenerator* g = Make();
    auto centre = [](const TLabel* l) { return l->Left() + l->Width() / 2; };
    // The centres follow the slider's linear scale: 0.2 to 2 spreads over the 160 pixels from 40
    // to 200, so 1 stands at 40 + 0.8 / 1.8 x 160 = 111.
    const int frequency[5] = {40, 66, 111, 156, 200};
    const char* captions[5] = {"0.2", "0.5", "1", "1.5", "2"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(centre(g->FrequencyScale[i]), frequency[i]) << i;
        EXPECT_EQ(g->FrequencyScale[i]->Top(), 50);
    }
    // The model shows only the ends and the middle.
    EXPECT_EQ(g->FrequencyScale[0]->Caption(), captions[0]);
    EXPECT_EQ(g->FrequencyScale[2]->Caption(), captions[2]);
    EXPECT_EQ(g->FrequencyScale[4]->Caption(), captions[4]);
    EXPECT_TRUE(g->FrequencyScale[0]->Visible());
    EXPECT_FALSE(g->FrequencyScale[1]->Visible());
    // Comparing centres instead of left edges keeps the check independent of how wide a caption
    // is.
    const int amplitude[4] = {38, 102, 166, 192};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(centre(g->AmplitudeScale[i]), amplitude[i]) << i;
}

TEST_F(Generator, SquareOnlyLayoutAndItsDriverCall) {
    // Set before the window is made: with no generator in the instrument the window comes up as
    // the plain square wave source.
    Kx->bGeneratorPresent = false;
    TFunctionGenerator* g = Make();
    g->Show();
    Application.ProcessMessages();
    ASSERT_TRUE(g->SquareOnly());
    EXPECT_EQ(BoundsOf(g->TwoStateSwitch1), Bounds(257, 146, 62, 62));
    EXPECT_EQ(g->ClientWidth(), 327);
    EXPECT_EQ(g->ClientHeight(), 253);
    EXPECT_EQ(BoundsOf(g->DisplayBevel), Bounds(8, 8, 311, 132));
    EXPECT_EQ(BoundsOf(g->DisplayPanel), Bounds(16, 16, 295, 118));
    EXPECT_EQ(g->DutyReadout->Left(), 109);
    EXPECT_EQ(g->OffsetReadout->Left(), 94);
    EXPECT_EQ(g->AmplitudeDisplay->Left(), 57);
    EXPECT_EQ(g->FrequencyDisplay->Left(), 35);
    for (TLabel* l : {g->SymmetryUnit, g->OffsetUnit, g->AmplitudeUnit, g->FrequencyUnit})
        EXPECT_EQ(l->Left(), 188);
    for (size_t i : {0u, 1u, 2u, 6u})
        EXPECT_FALSE(g->MulButtons[i]->Visible()) << i;
    // The three buttons left are widened to 74 pixels and placed edge to edge: 11, 85 and 159.
    EXPECT_EQ(BoundsOf(g->MulButtons[3]), Bounds(11, 21, 74, 20));
    EXPECT_EQ(BoundsOf(g->MulButtons[4]), Bounds(85, 21, 74, 20));
    EXPECT_EQ(BoundsOf(g->MulButtons[5]), Bounds(159, 21, 74, 20));
    EXPECT_EQ(g->MulButtons[3]->Caption(), "1k");
    // As in generator kind 1, a button names the top of its decade: the 1k button covers 100 Hz to
    // 1 kHz and the third one ends at 100 kHz.
    EXPECT_EQ(g->FrequencySlider->Min(), 1600);
    EXPECT_EQ(g->FrequencySlider->Max(), 16000);
    for (TControl* c :
         std::initializer_list<TControl*>{g->rbSine, g->SymmetryGroup, g->AmplitudeGroup,
                                          g->OffsetGroup, g->ExpandButton, g->PreviewImage})
        EXPECT_FALSE(c->Visible()) << c->Name();
    EXPECT_EQ(g->Caption(), "Square wave generator");
    // The square wave's settings: 2.5 V passes through the amplitude slider.
    EXPECT_EQ(g->Settings->SignalKind(), kKindSquare);
    EXPECT_EQ(g->Settings->Frequency(), 1000);
    // 2.5 V is 213.33 steps of 12/1024 V; the slider takes 213, and the settings get 213 x 12/1024
    // = 2.49609375 V back. The display shows 2.5 all the same, so the two must not be compared
    // with each other.
    EXPECT_NEAR(static_cast<double>(g->Settings->Amplitude()), 2.49609375, 1e-12);
    EXPECT_FALSE(g->Settings->Output());
    EXPECT_EQ(g->AmplitudeDisplay->Value(), 2.5L);
    EXPECT_EQ(g->AmplitudeDisplay->NumberOfDigitsAfterSeparator(), 1);
    // Scale labels of 100 Hz to 100 kHz.
    EXPECT_EQ(g->FrequencyScale[1]->Caption(), "0.25");
    EXPECT_TRUE(g->FrequencyScale[1]->Visible());

    // The driver gets one preset call: the frequency with the output on, 0 off.
    Kx->Calls.clear();
    g->Settings->SetOutput(true);
    // One call carries both settings, so switching off is a frequency of 0. The settings keep
    // their 1000 Hz meanwhile.
    EXPECT_EQ(Kx->Calls, std::vector<std::string>{"PresetGenerator(1000)"});
    Kx->Calls.clear();
    g->Settings->SetOutput(false);
    EXPECT_EQ(Kx->Calls, std::vector<std::string>{"PresetGenerator(0)"});
    // 1000 and 10000 Hz exactly keep the multiplier; 5 kHz takes the 10k one.
    g->Settings->SetFrequency(5000);
    EXPECT_EQ(g->MultiplierIndex(), 4);
    EXPECT_EQ(g->FrequencySlider->Position(), 8000);
    g->Settings->SetFrequency(10000);
    EXPECT_EQ(g->MultiplierIndex(), 4);
    // Keys change nothing here.
    g->HandleEntryKey(190, 1);
    EXPECT_EQ(g->ClientWidth(), 327);
}

// ------------------------------------------------------------ enabling

TEST_F(Generator, DisableAndEnableControls) {
    // This variant of the window counts refreshes in Outer, which the check for a single refresh
    // below needs.
    auto* g = Make<TRefreshCounter>();
    const std::vector<TControl*> listed{
        g->rbSine,         g->rbFile,          g->SweepButton,       g->FrequencyGroup,
        g->MulButtons[0],  g->MulButtons[6],   g->FrequencyScale[0], g->FrequencySlider,
        g->AmplitudeGroup, g->Att0Button,      g->AmplitudeScale[2], g->AmplitudeSlider,
        g->SymmetryGroup,  g->DutyCycleSlider, g->ResetDutyCycle,    g->OffsetGroup,
        g->ResetOffset,    g->DCOffsetSlider,  g->TwoStateSwitch1,   g->ExpandButton,
        g->PreSetsGroup,   g->StoreButton,     g->ClearButton,       g->BurstGroup,
        g->BurstButton,    g->BurstCountEdit,  g->BurstStartButton,  g->SweepStartButton,
        g->SelectSymBtn,   g->SelectOffsetBtn, g->SelectAmpBtn,      g->SelectFreqBtn};
    g->DisableControls();
    EXPECT_FALSE(g->ControlsEnabled());
    for (TControl* c : listed)
        EXPECT_FALSE(c->Enabled()) << c->Name();
    for (TOwnSpeedButton* b : g->KeypadButtons)
        EXPECT_FALSE(b->Enabled()) << b->Name();
    EXPECT_TRUE(g->KeypadBevel->Enabled());

    // Presses a select button while the controls are off, as if an entry had been left open.
    // Enabling must release it and end with entry state 0. The counter is cleared after that, so
    // it holds nothing but what EnableControls causes.
    g->SelectAmpBtn->SetDown(true);
    g->Outer = 0;
    g->EnableControls();
    EXPECT_TRUE(g->ControlsEnabled());
    EXPECT_EQ(g->Outer, 1) << "one refresh";
    EXPECT_FALSE(g->SelectAmpBtn->Down());
    EXPECT_EQ(g->EntryState(), 0);
    for (TOwnSpeedButton* b : g->KeypadButtons)
        EXPECT_FALSE(b->Enabled()) << b->Name() << ": the keypad waits for a select button";
    // The store button belongs in this list because the settings match no preset and a slot is
    // free; with a matching preset it would stay off.
    for (TControl* c :
         {static_cast<TControl*>(g->rbSine), static_cast<TControl*>(g->FrequencySlider),
          static_cast<TControl*>(g->TwoStateSwitch1), static_cast<TControl*>(g->SelectFreqBtn),
          static_cast<TControl*>(g->StoreButton)})
        EXPECT_TRUE(c->Enabled()) << c->Name();
    EXPECT_FALSE(g->SweepStartButton->Enabled()) << "the sweep was never set up";
    EXPECT_FALSE(g->BurstStartButton->Enabled()) << "the burst button is up";
}

TEST_F(Generator, RefusedOutputIsReportedOnceAfterwards) {
    // The text is the language module's.
    PutText(*Services.Texts, true, 42619, "The file wants the output on; it stays off.");
    TFunctionGenerator* g = Make();
    Dialogs.Clear();
    // The flag is set by hand as a loaded file would leave it, and the change of the duty cycle
    // brings the refresh that picks it up and clears it. Doing this twice before any message is
    // handled gives two refusals, which must still end in a single box.
    g->Settings->OutputOnRefused = true;
    g->Settings->SetDutyCycle(20);
    g->Settings->OutputOnRefused = true;
    g->Settings->SetDutyCycle(30);
    EXPECT_TRUE(Dialogs.Boxes.empty()) << "not inside the refresh";
    EXPECT_FALSE(g->Settings->OutputOnRefused);
    Application.ProcessMessages();
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Text, "The file wants the output on; it stays off.");
    EXPECT_FALSE(g->Settings->Output());
    // A second round of messages shows that the other refusal did not leave a box waiting in the
    // queue.
    Application.ProcessMessages();
    EXPECT_EQ(Dialogs.Boxes.size(), 1u);
}

TEST_F(Generator, LanguageTexts) {
    // This text is replaced before the window takes its texts, and it comes back as the caption of
    // the Enter key at the end, so that caption is read from the text table.
    PutText(*Services.Texts, true, 6765, "Ok");
    TFunctionGenerator* g = Make();
    g->ApplyLanguageTexts();
    EXPECT_EQ(g->Caption(), "Function generator");
    // On USB the caption names the instrument's serial number, as the other
    // instrument windows do.
    Kx->sInterface = "USB";
    Kx->wSerialNumber = 10200;
    g->ApplyLanguageTexts();
    EXPECT_EQ(g->Caption(), "Function generator  [SN# 10200]");
    // The serial number is still set here, so its absence from the caption is due to the interface
    // alone. It also shows that the caption is built anew and not added to.
    Kx->sInterface = "LPT1";
    g->ApplyLanguageTexts();
    EXPECT_EQ(g->Caption(), "Function generator");
    EXPECT_EQ(g->rbSineLabel->Caption(), "Sine");
    EXPECT_EQ(g->SweepLabel->Caption(), "Sweep");
    EXPECT_EQ(g->AttMin20Button->Caption(), "-20 dB");
    EXPECT_EQ(g->SelectSymBtn->Caption(), "&Symmetry");
    EXPECT_EQ(g->SelectFreqBtn->Caption(), "&Frequency");
    EXPECT_EQ(g->SweepStartButton->Caption(), "off");
    EXPECT_EQ(g->MulButtons[6]->Caption(), "  1M");
    EXPECT_EQ(g->ExpandButton->Hint(), "More controls");
    EXPECT_EQ(g->TwoStateSwitch1->Caption(), "Output");
    EXPECT_EQ(g->OffsetReadout->Caption(), " 0.0000 V");
    EXPECT_EQ(g->Button_Enter->Caption(), "Ok");
}

} // namespace
