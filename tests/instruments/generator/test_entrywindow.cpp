// The generator window's value entry headless: key sequences per entry with
// their timer corrections, commits and cancels, the attenuator buttons, and
// the keys while the controls are off or the square wave alone is shown.
#include "components/digfloat.h"
#include "components/speedbtn.h"
#include "components/twostate.h"
#include "generator_fixture.h"
#include "instruments/generator/entry.h"
#include "platform/extctrls.h"
#include "platform/stdctrls.h"
#include "platform/support_controls.h"
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class GeneratorEntry : public GeneratorFixture {
protected:
    TRefreshCounter* W = nullptr;
    void SetUp() override {
        GeneratorFixture::SetUp();
        W = Make<TRefreshCounter>();
    }
    // Keys as the keypad sends them (no shift).
    void Keys(std::initializer_list<uint16_t> keys) {
        for (uint16_t k : keys)
            W->HandleEntryKey(k, 0);
    }
    // Typed text on the numeric pad: digits, "." and "-".
    void Type(const std::string& text) {
        for (char c : text)
            W->HandleEntryKey(c == '.'   ? 110
                              : c == '-' ? 109
                                         : static_cast<uint16_t>(96 + (c - '0')),
                              0);
    }
    void Entry(uint16_t select, const std::string& text) {
        Keys({select});
        Type(text);
        Keys({kEntryKeyEnter});
    }
    static double D(Extended v) { return static_cast<double>(v); }
};

TEST_F(GeneratorEntry, StartingTypingAndTheTimersCorrections) {
    EXPECT_FALSE(W->Timer1->Enabled());
    Keys({kEntryKeySymmetry});
    EXPECT_EQ(W->EntryState(), kEntrySymmetry);
    EXPECT_TRUE(W->SelectSymBtn->Down());
    EXPECT_TRUE(W->Timer1->Enabled());
    EXPECT_TRUE(W->Button_Enter->Enabled()) << "the keypad serves the entry";
    EXPECT_FALSE(W->rbSine->Enabled()) << "locked for the entry";
    EXPECT_FALSE(W->TwoStateSwitch1->Enabled());
    Type("150");
    EXPECT_EQ(W->EntryText(), "100") << "above the maximum";
    EXPECT_EQ(W->DutyReadout->Caption(), "100%");
    Keys({8, 8, 8, 45});
    Type("5");
    EXPECT_EQ(W->EntryText(), "5") << "\"-5\" is negated";
    // The typed value blinks on the timer; the others stay lit.
    const TColor first = W->DutyReadout->Font()->Color();
    Clock.Advance(333);
    EXPECT_NE(W->DutyReadout->Font()->Color(), first);
    EXPECT_EQ(W->OffsetReadout->Font()->Color(), PanelTextColor);

    // Another select key cancels this entry and starts its own from "0".
    Keys({kEntryKeyFrequency});
    EXPECT_EQ(W->EntryState(), kEntryFrequency);
    EXPECT_FALSE(W->SelectSymBtn->Down());
    EXPECT_TRUE(W->SelectFreqBtn->Down());
    EXPECT_EQ(W->EntryText(), "0");
    EXPECT_EQ(W->FrequencyUnit->Caption(), "Hz");
    Keys({45, 8});
    EXPECT_EQ(W->EntryText(), "-");
    EXPECT_EQ(W->EntryValue(), 0) << "text that is not a number";
    Keys({8});
    Type("1234.5");
    EXPECT_EQ(W->FrequencyDisplay->NumberOfDigitsAfterSeparator(), 1);
    EXPECT_NEAR(D(W->FrequencyDisplay->Value()), 1234.5, 1e-9);

    // Main-row and numeric-pad digits type the same.
    Keys({kEntryKeyEsc, kEntryKeyAmplitude, 55});
    EXPECT_EQ(W->EntryText(), "7");
    Keys({8, 103});
    EXPECT_EQ(W->EntryText(), "7");
    Keys({190, 190});
    EXPECT_EQ(W->EntryText(), "7.");
}

TEST_F(GeneratorEntry, CancelsByEscCAndAnySettingsChange) {
    const Extended duty = W->Settings->DutyCycle();
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        Keys({kEntryKeySymmetry});
        Type("20");
        if (how == 0) Keys({kEntryKeyEsc});
        if (how == 1) Keys({kEntryKeyCancel});
        if (how == 2) W->Settings->SetOutput(!W->Settings->Output()); // from elsewhere
        EXPECT_EQ(W->EntryState(), kEntryIdle);
        EXPECT_EQ(W->EntryText(), "0");
        EXPECT_FALSE(W->SelectSymBtn->Down());
        EXPECT_FALSE(W->KeypadButtons[7]->Enabled());
        EXPECT_TRUE(W->rbSine->Enabled()) << "unlocked";
        EXPECT_EQ(W->Settings->DutyCycle(), duty) << "nothing committed";
        EXPECT_EQ(W->DutyReadout->Font()->Color(), PanelTextColor);
    }
    // Nothing blinks after a cancel: the timer stops with the entry.
    EXPECT_FALSE(W->Timer1->Enabled());
    Clock.Advance(1000);
    EXPECT_EQ(W->DutyReadout->Caption(), " 50.0%");
    EXPECT_EQ(W->DutyReadout->Font()->Color(), PanelTextColor);
}

TEST_F(GeneratorEntry, CommitsPerEntry) {
    // Symmetry: whole percent.
    Entry(kEntryKeySymmetry, "5.5");
    EXPECT_EQ(W->Settings->DutyCycle(), 6);
    EXPECT_EQ(W->DutyCycleSlider->Position(), 60);
    EXPECT_FALSE(W->Timer1->Enabled());
    EXPECT_FALSE(W->KeypadButtons[0]->Enabled());
    EXPECT_FALSE(W->SelectSymBtn->Down());
    EXPECT_TRUE(W->rbSine->Enabled());
    // Frequency: the lowest and highest of the 2 MHz model.
    Entry(kEntryKeyFrequency, "0.1");
    EXPECT_NEAR(D(W->Settings->Frequency()), 0.2, 1e-12);
    Entry(kEntryKeyFrequency, "3000000");
    EXPECT_EQ(W->Settings->Frequency(), 2000000);
    EXPECT_EQ(W->FrequencyDisplay->NumberOfDigitsAfterSeparator(), 4);
    Entry(kEntryKeyFrequency, "1234.56");
    EXPECT_NEAR(D(W->Settings->Frequency()), 1234.5625, 1e-9);
    // Offset: the slider takes the value, the attenuator divides it.
    W->AttMin20Button->SetDown(true);
    W->AttMin20Button->Click();
    Entry(kEntryKeyOffset, "1");
    EXPECT_EQ(W->DCOffsetSlider->Max(), 2048);
    EXPECT_EQ(W->DCOffsetSlider->Position(), 171);
    EXPECT_NEAR(D(W->Settings->DCOffset()), 0.1001953125, 1e-12);
}

TEST_F(GeneratorEntry, AmplitudeChoosesTheAttenuator) {
    struct Case {
        const char* Typed;
        uint8_t Att;
        int Position;
        double Volts;
        TOwnSpeedButton* TFunctionGenerator::*Button;
    };
    using G = TFunctionGenerator;
    for (const Case& c : {Case{"0.12", 2, 1024, 0.12, &G::AttMin40Button},
                          Case{"0.121", 1, 103, 103 * 12.0 / 1024 / 10, &G::AttMin20Button},
                          Case{"1.2", 1, 1024, 1.2, &G::AttMin20Button},
                          Case{"1.21", 0, 103, 1.20703125, &G::Att0Button}}) {
        SCOPED_TRACE(c.Typed);
        Entry(kEntryKeyAmplitude, c.Typed);
        EXPECT_EQ(W->Settings->Attenuator(), c.Att);
        EXPECT_EQ(W->AmplitudeSlider->Position(), c.Position);
        EXPECT_NEAR(D(W->Settings->Amplitude()), c.Volts, 1e-12);
        EXPECT_TRUE((W->*c.Button)->Down());
        EXPECT_FALSE(W->SelectAmpBtn->Down());
    }
    // In the DC kind a negative amplitude is a negative level.
    W->rbDC->SetDown(true);
    W->rbDC->Click();
    ASSERT_EQ(W->Settings->SignalKind(), kKindDC);
    Entry(kEntryKeyAmplitude, "-3");
    EXPECT_EQ(W->Settings->Attenuator(), 0);
    EXPECT_EQ(W->AmplitudeSlider->Position(), 256);
    EXPECT_NEAR(D(W->Settings->Amplitude()), 3, 1e-12);
    EXPECT_NEAR(D(W->Settings->DCOffset()), -3, 1e-12);
    EXPECT_EQ(W->DCOffsetSlider->Position(), -1);
    EXPECT_LT(W->AmplitudeDisplay->Value(), 0);
}

TEST_F(GeneratorEntry, AttenuatorButtonsKeepTheSlider) {
    ASSERT_EQ(W->AmplitudeSlider->Position(), 427);
    W->AttMin40Button->SetDown(true);
    W->AttMin40Button->Click();
    EXPECT_EQ(W->Settings->Attenuator(), 2);
    EXPECT_EQ(W->AmplitudeSlider->Position(), 427);
    EXPECT_NEAR(D(W->Settings->Amplitude()), 0.0500390625, 1e-12);
    W->AttMin20Button->SetDown(true);
    W->AttMin20Button->Click();
    EXPECT_NEAR(D(W->Settings->Amplitude()), 0.500390625, 1e-12);
    // -20 dB to 0 dB: times 10 first, so the slider stays where it is.
    W->Att0Button->SetDown(true);
    W->Att0Button->Click();
    EXPECT_EQ(W->AmplitudeSlider->Position(), 427);
    EXPECT_NEAR(D(W->Settings->Amplitude()), 5.00390625, 1e-12);
    // Multiplier, reset and switch buttons.
    W->MulButtons[2]->SetDown(true);
    W->MulButtons[2]->Click();
    EXPECT_EQ(W->MultiplierIndex(), 2);
    EXPECT_EQ(W->Settings->Frequency(), 100) << "same position, 100 Hz multiplier";
    W->DCOffsetSlider->SetPosition(300);
    W->ResetOffset->Click();
    EXPECT_EQ(W->Settings->DCOffset(), 0);
    W->DutyCycleSlider->SetPosition(555);
    EXPECT_NEAR(D(W->Settings->DutyCycle()), 55.5, 1e-12) << "the slider keeps its tenths";
    W->ResetDutyCycle->Click();
    EXPECT_EQ(W->Settings->DutyCycle(), 50);
    W->TwoStateSwitch1On(W->TwoStateSwitch1);
    EXPECT_TRUE(W->Settings->Output());
    W->TwoStateSwitch1Off(W->TwoStateSwitch1);
    EXPECT_FALSE(W->Settings->Output());
}

TEST_F(GeneratorEntry, KeyboardAndWhenKeysAreIgnored) {
    W->ApplyLanguageTexts();
    ASSERT_EQ(W->SelectFreqBtn->Caption(), "&Frequency");
    // The select buttons' accelerators; Shift with period and comma widen
    // and narrow the window.
    uint16_t key = 'F';
    W->FormKeyDown(W, key, {});
    EXPECT_EQ(W->EntryState(), kEntryFrequency);
    key = 'S';
    W->FormKeyDown(W, key, {});
    EXPECT_EQ(W->EntryState(), kEntrySymmetry);
    // A small accelerator letter stands for its key, not for the code of
    // the small letter (numeric-pad 6 for "f").
    W->SelectFreqBtn->SetCaption("&frequency");
    key = 102;
    W->FormKeyDown(W, key, {});
    EXPECT_EQ(W->EntryState(), kEntrySymmetry);
    EXPECT_EQ(W->EntryText(), "6");
    key = kEntryKeyEsc;
    W->FormKeyDown(W, key, {});
    key = 'F';
    W->FormKeyDown(W, key, {});
    EXPECT_EQ(W->EntryState(), kEntryFrequency);
    key = kEntryKeyEsc;
    W->FormKeyDown(W, key, {});
    key = 190;
    W->FormKeyDown(W, key, ssShift);
    EXPECT_EQ(W->Width(), 684);
    EXPECT_EQ(W->ExpandButton->Caption(), "<");
    key = 188;
    W->FormKeyDown(W, key, ssShift);
    EXPECT_EQ(W->Width(), 501);
    EXPECT_EQ(W->ExpandButton->Caption(), ">");

    // Disabled controls: no key does anything.
    W->DisableControls();
    for (uint16_t k : {uint16_t('S'), uint16_t(190)}) {
        key = k;
        W->FormKeyDown(W, key, ssShift);
    }
    EXPECT_EQ(W->EntryState(), kEntryIdle);
    EXPECT_EQ(W->Width(), 501);
    // Enabled again, the keypad waits for a select button or its key.
    W->EnableControls();
    EXPECT_FALSE(W->KeypadButtons[5]->Enabled());
    key = 'A';
    W->FormKeyDown(W, key, {});
    EXPECT_TRUE(W->KeypadButtons[5]->Enabled());
    W->HandleEntryKey(kEntryKeyEsc, 0);
    // A select button enables it as well, and the keypad buttons type.
    W->SelectOffsetBtn->SetDown(true);
    W->SelectOffsetBtn->Click();
    EXPECT_EQ(W->EntryState(), kEntryOffset);
    EXPECT_TRUE(W->KeypadButtons[5]->Enabled());
    W->KeypadButtons[5]->Click();
    EXPECT_EQ(W->EntryText(), "5");
    EXPECT_FALSE(W->KeypadButtons[5]->Down());
    W->Button_Esc->Click();
    EXPECT_EQ(W->EntryState(), kEntryIdle);
    EXPECT_FALSE(W->KeypadButtons[5]->Enabled());
}

// The keyboard types a value as the keypad does, its minus key included:
// real key events through the window.
TEST_F(GeneratorEntry, TheKeyboardTypesAValueWithItsMinus) {
    W->Show();
    Application.ProcessMessages();
    W->SelectOffsetBtn->SetDown(true);
    W->SelectOffsetBtn->Click();
    ASSERT_EQ(W->EntryState(), kEntryOffset);
    const struct {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Typed;
        const char* Text;
    } keys[] = {
        {Qt::Key_1, {}, "1", "1"},
        {Qt::Key_Period, {}, ".", "1."},
        {Qt::Key_5, {}, "5", "1.5"},
        {Qt::Key_Minus, {}, "-", "-1.5"},                // the keyboard's minus
        {Qt::Key_Minus, Qt::KeypadModifier, "-", "1.5"}, // the numeric pad's
        {Qt::Key_Minus, {}, "-", "-1.5"},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.Text);
        PressKey(W->WidgetIfMade(), k.Key, k.Modifiers, QString::fromLatin1(k.Typed));
        EXPECT_EQ(W->EntryText(), k.Text);
    }
    PressKey(W->WidgetIfMade(), Qt::Key_Return, {}, "\r");
    EXPECT_EQ(W->EntryState(), kEntryIdle);
    EXPECT_NEAR(D(W->Settings->DCOffset()), -1.5, 0.01);
}

TEST_F(GeneratorEntry, SquareOnlyLayoutIgnoresEveryKey) {
    W->SetSquareOnly();
    const Extended f = W->Settings->Frequency();
    const int width = W->Width();
    for (uint16_t k : {uint16_t(kEntryKeyFrequency), uint16_t(101), uint16_t(kEntryKeyEnter)})
        W->HandleEntryKey(k, 0);
    W->HandleEntryKey(190, 1);
    EXPECT_EQ(W->EntryState(), kEntryIdle);
    EXPECT_FALSE(W->SelectFreqBtn->Down());
    EXPECT_EQ(W->Settings->Frequency(), f);
    EXPECT_EQ(W->Width(), width);
}

} // namespace
