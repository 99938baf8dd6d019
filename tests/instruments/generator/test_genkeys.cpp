// The generator window from the keyboard, headless: Tab goes round its
// controls in reading order (each button group that chooses one a single
// stop), and each kind of control does its work by its keys, with what the
// window shows following.
#include "components/speedbtn.h"
#include "components/twostate.h"
#include "generator_fixture.h"
#include "instruments/generator/entry.h"
#include "instruments/generator/genview.h"
#include "platform/keys.h"
#include "platform/stdctrls.h"
#include "platform/support_controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class GeneratorKeys : public GeneratorFixture {
protected:
    TFunctionGenerator* W = nullptr;
    void SetUp() override {
        GeneratorFixture::SetUp();
        W = Make();
        W->Show();
        Application.ProcessMessages();
    }
    void Key(int key, Qt::KeyboardModifiers mods = {}, const QString& text = {}) {
        PressKey(W->WidgetIfMade(), key, mods, text);
    }
    void Tab() { Key(Qt::Key_Tab, {}, "\t"); }
    void Space() { Key(Qt::Key_Space, {}, " "); }
    // The marked button or the focused control.
    std::string Where() const {
        if (W->KeyMarkedButton()) return W->KeyMarkedButton()->Name();
        return W->ActiveControl() ? W->ActiveControl()->Name() : "none";
    }
    // Tab until target has the keyboard.
    void TabTo(const std::string& target) {
        for (int i = 0; i < 60 && Where() != target; ++i)
            Tab();
        ASSERT_EQ(Where(), target);
    }
    // The stops Tab reaches from the signal group round to it again (at
    // its chosen button).
    std::vector<std::string> Round() {
        W->SetKeyMarkedButton(W->rbSine);
        std::vector<std::string> stops;
        do {
            Tab();
            stops.push_back(Where());
        } while (stops.back().rfind("rb", 0) != 0 && stops.size() < 60);
        return stops;
    }
    static double D(Extended v) { return static_cast<double>(v); }
};

TEST_F(GeneratorKeys, TabGoesRoundTheWindowInReadingOrder) {
    // A group is entered at its chosen button.
    ASSERT_EQ(W->MultiplierIndex(), 4);
    EXPECT_EQ(Round(), (std::vector<std::string>{"SweepButton", "Mul10kButton", "FrequencySlider",
                                                 "Att0Button", "AmplitudeSlider", "DutyCycleSlider",
                                                 "ResetDutyCycle", "DCOffsetSlider", "ResetOffset",
                                                 "TwoStateSwitch1", "ExpandButton", "rbSine"}));
    // Shift+Tab goes back the same way.
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Where(), "ExpandButton");
    // Widened: the select buttons and the presets follow (the keypad is off
    // until an entry starts, the presets while they hold nothing, "clear"
    // while none is down).
    Key(Qt::Key_Return, {}, "\r");
    ASSERT_TRUE(W->Expanded());
    std::vector<std::string> wide = Round();
    const std::vector<std::string> tail = {"ExpandButton", "SelectSymBtn",  "SelectOffsetBtn",
                                           "SelectAmpBtn", "SelectFreqBtn", "StoreButton",
                                           "rbSine"};
    ASSERT_GE(wide.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(wide.end() - static_cast<long>(tail.size()), wide.end()),
              tail);
    // A preset stored: its button is a stop. In the DC kind the frequency's,
    // the symmetry's and the offset entry's stops are passed, and the signal
    // group is entered at the DC button.
    W->StoreButton->Click();
    W->Settings->SetSignalKind(kKindDC);
    EXPECT_EQ(Round(),
              (std::vector<std::string>{"SweepButton", "Att0Button", "AmplitudeSlider",
                                        "DCOffsetSlider", "TwoStateSwitch1", "ExpandButton",
                                        "SelectAmpBtn", "PreSetBtn1", "StoreButton", "rbDC"}));
}

TEST_F(GeneratorKeys, EachKindOfControlWorksByItsKeys) {
    // The signal group: the arrows choose the kind.
    TabTo("rbSine");
    Key(Qt::Key_Down);
    EXPECT_EQ(W->Settings->SignalKind(), kKindTriangle);
    EXPECT_TRUE(W->rbTriangle->Down());
    EXPECT_EQ(Where(), "rbTriangle");
    Key(Qt::Key_Up);
    EXPECT_EQ(W->Settings->SignalKind(), kKindSine);
    // The decades: Right takes the next one, the frequency ten times.
    TabTo("Mul10kButton");
    const Extended f = W->Settings->Frequency();
    Key(Qt::Key_Right);
    EXPECT_EQ(W->MultiplierIndex(), 5);
    EXPECT_TRUE(W->MulButtons[5]->Down());
    EXPECT_NEAR(D(W->Settings->Frequency()), D(f * 10), 1e-6);
    // A slider: each key moves the slider by a step that shows, and the
    // value with it.
    Tab();
    ASSERT_EQ(Where(), "FrequencySlider");
    const int at = W->FrequencySlider->Position();
    Key(Qt::Key_Right);
    EXPECT_EQ(W->FrequencySlider->Position(), at + 288);
    EXPECT_NEAR(D(W->Settings->Frequency()), (at + 288) / 16000.0 * 100000, 1e-6);
    // The attenuator: -20 dB.
    TabTo("Att0Button");
    Key(Qt::Key_Right);
    EXPECT_EQ(W->Settings->Attenuator(), 1);
    EXPECT_TRUE(W->AttMin20Button->Down());
    // The offset: a step, ten steps, and back to 0 by its button.
    TabTo("DCOffsetSlider");
    ASSERT_EQ(W->DCOffsetSlider->Position(), 0);
    Key(Qt::Key_Right);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(W->DCOffsetSlider->Position(), 440);
    const double offset = 440.0 / W->OffsetHalfRange() * D(W->MaxAmplitude()) / 10;
    EXPECT_NEAR(D(W->Settings->DCOffset()), offset, 1e-9);
    EXPECT_NE(W->OffsetReadout->Caption().find(FloatToFixed(4, W->Settings->DCOffset())),
              std::string::npos)
        << W->OffsetReadout->Caption();
    Tab();
    ASSERT_EQ(Where(), "ResetOffset");
    Space();
    EXPECT_EQ(W->DCOffsetSlider->Position(), 0);
    EXPECT_EQ(W->Settings->DCOffset(), 0);
    // The output: Space switches it on and off.
    Tab();
    ASSERT_EQ(Where(), "TwoStateSwitch1");
    EXPECT_TRUE(W->TwoStateSwitch1->FocusShown());
    Space();
    EXPECT_TRUE(W->Settings->Output());
    EXPECT_TRUE(W->TwoStateSwitch1->pOn());
    Space();
    EXPECT_FALSE(W->Settings->Output());
    // A select button starts an entry, Enter commits it, though the mark is
    // on the select button.
    Tab();
    Key(Qt::Key_Return, {}, "\r");
    ASSERT_TRUE(W->Expanded());
    TabTo("SelectAmpBtn");
    Space();
    ASSERT_EQ(W->EntryState(), kEntryAmplitude);
    Key(Qt::Key_2, {}, "2");
    Key(Qt::Key_Return, {}, "\r");
    EXPECT_EQ(W->EntryState(), kEntryIdle);
    EXPECT_NEAR(D(W->Settings->Amplitude()), 2, 0.02);
    // A slider clicked with the mouse takes the keyboard from the mark: the
    // arrows then move it, not the mark's group.
    TabTo("rbSine");
    const TPoint p = W->ScreenToClient(W->DutyCycleSlider->ClientToScreen(TPoint(40, 5)));
    ClickAt(W, p);
    EXPECT_EQ(Where(), "DutyCycleSlider");
    const int duty = W->DutyCycleSlider->Position();
    Key(Qt::Key_Left);
    EXPECT_EQ(W->DutyCycleSlider->Position(), duty - 9);
    EXPECT_EQ(W->Settings->SignalKind(), kKindSine);
}

// The slider's key steps: a hundredth of the range, at least 1.
TEST(GeneratorSliderKeys, StepsShowOnEveryRange) {
    const struct {
        int32_t Min, Max;
        uint16_t Key;
        int32_t Step;
    } cases[] = {
        {-2048, 2048, VK_RIGHT, 40}, {-2048, 2048, VK_LEFT, -40},
        {3200, 32000, VK_UP, 288},   {3200, 32000, VK_DOWN, -288},
        {1, 999, VK_PRIOR, 90},      {1, 999, VK_NEXT, -90},
        {-1, 0, VK_RIGHT, 1},        {0, 14, VK_PRIOR, 10},
        {0, 1024, VK_HOME, 0},       {0, 1024, 'A', 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SliderKeyStep(c.Min, c.Max, c.Key), c.Step)
            << c.Min << ".." << c.Max << " key " << c.Key;
}

} // namespace
