/*
 * Tests the spin number edit in two layers: the free functions that work out the next grid value,
 * and the control that combines an edit with a spin button. The stepping tests call the functions
 * directly with a value, a range and a step count. The control tests build a spin edit on the host
 * through MakeSpin, drive it with mouse, key and focus events, and read back value, text and
 * focus. The fixture's Dialogs records beeps, which tells a quiet stop at a limit from a rejected
 * entry.
 */
#include "support_components.h"
#include "support_numkeys.h"

#include "components/spinnume.h"
#include "platform/support_controls.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// ----------------------------------------------------------------- stepping

TEST(SpinStepping, GridTable) {
    // The grid step is (Max - Min) / Steps, and an empty Up or Down means no step is offered. For
    // -5 in -10 to 10 with 4 steps the grid step is 5, giving 0 upwards and -10 downwards. A step
    // past either end yields the end itself, as 100 stepping up to 100 shows.
    struct Case {
        Extended Value, Min, Max;
        int Steps;
        std::optional<Extended> Up, Down;
    } cases[] = {
        {50, 0, 100, 100, 51, 49},
        {47, 0, 100, 10, 60, 40}, // nearest grid point 50
        {44, 0, 100, 10, 50, 30}, // nearest 40
        {45, 0, 100, 10, 60, 40}, // a half counts to the upper point
        {100, 0, 100, 10, 100, 90},
        {0, 0, 100, 10, 10, 0},
        {-5, -10, 10, 4, 0, -10},
        {5, 5, 5, 10, std::nullopt, std::nullopt},      // no range
        {0, 0, 1e-6L, 1, 1e-6L, std::nullopt},          // step exactly 1e-6: up only
        {0, 0, 1e-5L, 100, std::nullopt, std::nullopt}, // step below 1e-6
        {0, 0, 2e-6L, 1, 2e-6L, 0},                     // step above 1e-6
        {50, 0, 100, 0, std::nullopt, std::nullopt},    // no steps
    };
    for (const Case& c : cases) {
        auto up = SpinStepUp(c.Value, c.Min, c.Max, c.Steps);
        auto down = SpinStepDown(c.Value, c.Min, c.Max, c.Steps);
        // Presence is asserted before the values are read, since an empty optional must not be
        // dereferenced. A mismatch ends the whole test, so later rows are not run.
        ASSERT_EQ(up.has_value(), c.Up.has_value()) << double(c.Value) << " " << c.Steps;
        ASSERT_EQ(down.has_value(), c.Down.has_value()) << double(c.Value) << " " << c.Steps;
        if (up) {
            // The results are compared as doubles with a small tolerance, because fractional steps
            // such as 1e-6 are not exact in binary.
            EXPECT_NEAR(double(*up), double(*c.Up), 1e-12) << double(c.Value);
        }
        if (down) {
            EXPECT_NEAR(double(*down), double(*c.Down), 1e-12) << double(c.Value);
        }
    }
}

TEST(SpinStepping, DownwardRanges) {
    // Step up is off for -1e-6 <= a < 1e-6, step down for -1e-6 <= a <= 1e-6:
    // a range running downwards still steps when the step is larger.
    EXPECT_TRUE(SpinStepUp(50, 100, 0, 10).has_value());
    // Here a = (0 - 1e-6) / 1 = -1e-6, the lower edge of both closed intervals, so neither
    // direction steps. In the call above a = (0 - 100) / 10 = -10, well outside them.
    EXPECT_FALSE(SpinStepUp(0, 1e-6L, 0, 1).has_value());
    EXPECT_FALSE(SpinStepDown(0, 1e-6L, 0, 1).has_value());
}

// -------------------------------------------------------------- the control

class SpinEditTest : public ComponentFixture {
protected:
    // The range goes in before the value, so the value meets its final limits. The recorded
    // dialogs are cleared last, so a test counts just the beeps it causes itself.
    TSpinNumberEdit* MakeSpin(Extended minValue, Extended maxValue, Extended value, int steps) {
        auto* s = new TSpinNumberEdit(Host);
        s->SetParent(Host);
        s->SetBounds(10, 10, 120, 24);
        s->SetMaxValue(maxValue);
        s->SetMinValue(minValue);
        s->SetValue(value);
        s->SetNumberOfSteps(steps);
        Settle();
        Dialogs.Clear();
        return s;
    }
    // A left click on the upper or lower half of the spin button.
    void ClickArrow(TSpinNumberEdit* s, bool up) {
        TSpinButton* b = s->SpinButton;
        // The button's position is relative to the spin edit and the spin edit's to the host, so
        // both offsets are added to reach host coordinates. The click lands 3 pixels from the top
        // or bottom edge, clear of the middle where the halves meet.
        TPoint p(s->Left() + b->Left() + b->Width() / 2,
                 s->Top() + b->Top() + (up ? 3 : b->Height() - 3));
        MouseAt(Host, QEvent::MouseButtonPress, p);
        MouseAt(Host, QEvent::MouseButtonRelease, p);
    }
    void Key(TSpinNumberEdit* s, int vk) {
        uint16_t key = static_cast<uint16_t>(vk);
        // The messages go straight to the inner edit, so this works whether or not it has the
        // focus.
        s->Edit->Perform(WM_KEYDOWN, key);
        s->Edit->Perform(WM_KEYUP, key);
    }
};

TEST_F(SpinEditTest, Construction) {
    auto* s = new TSpinNumberEdit(Host);
    EXPECT_EQ(s->Width(), 99);
    EXPECT_EQ(s->Height(), s->Edit->Height());
    EXPECT_EQ(s->Edit->Left(), 1);
    EXPECT_EQ(s->Edit->Top(), 1);
    // Before any size message the edit is one pixel wider than the arranged layout gives: 99 less
    // the button width here, against the width less button and one more pixel in the next test.
    EXPECT_EQ(s->Edit->Width(), 99 - s->SpinButton->Width());
    EXPECT_EQ(s->SpinButton->Left(), s->Edit->Width());
    EXPECT_EQ(s->SpinButton->Height(), s->Height());
    EXPECT_EQ(s->NumberOfSteps(), 1);
    EXPECT_TRUE(s->SpinnerVisible());
    EXPECT_TRUE(s->Edit->TabStop());
    EXPECT_FALSE(s->SpinButton->TabStop());
}

TEST_F(SpinEditTest, SizeMessageArrangesTheParts) {
    TSpinNumberEdit* s = MakeSpin(0, 100, 50, 10);
    s->SetBounds(5, 6, 150, 30);
    int bw = s->SpinButton->Width();
    EXPECT_EQ(s->Edit->Width(), 150 - (bw + 1));
    EXPECT_EQ(s->Edit->Height(), 30);
    EXPECT_EQ(s->SpinButton->Left(), s->Edit->Width());
    EXPECT_EQ(s->SpinButton->Top(), 0);
    EXPECT_EQ(s->SpinButton->Height(), 30);
}

TEST_F(SpinEditTest, ArrowsStepOnTheGrid) {
    TSpinNumberEdit* s = MakeSpin(0, 100, 47, 10);
    int changes = 0;
    TObject* sender = nullptr;
    s->OnChange = [&](TObject* o) {
        ++changes;
        sender = o;
    };
    ClickArrow(s, true);
    EXPECT_EQ(s->Value(), 60);
    EXPECT_EQ(s->Text(), "60");
    // At least one change event is required, not exactly one, so the number of notifications per
    // step is left open.
    EXPECT_GE(changes, 1);
    EXPECT_EQ(sender, s);
    EXPECT_TRUE(s->Edit->Focused()) << "a step focuses the edit";
    EXPECT_EQ(s->SelStart(), 0);
    EXPECT_EQ(s->SelLength(), 0);

    // The value is put back off the grid before each click, because a step leaves it on a grid
    // point and the rounding would no longer be exercised.
    s->SetValue(47);
    ClickArrow(s, false);
    EXPECT_EQ(s->Value(), 40);
    s->SetValue(44);
    ClickArrow(s, true);
    EXPECT_EQ(s->Value(), 50);
    s->SetValue(44);
    ClickArrow(s, false);
    EXPECT_EQ(s->Value(), 30);
    s->SetValue(100);
    ClickArrow(s, true);
    EXPECT_EQ(s->Value(), 100);
    s->SetValue(0);
    ClickArrow(s, false);
    EXPECT_EQ(s->Value(), 0);
    // Stepping against either limit leaves the value there without a beep, unlike an out-of-range
    // entry that is typed.
    EXPECT_TRUE(Dialogs.Beeps.empty());
}

TEST_F(SpinEditTest, ArrowKeysStepWhileTheSpinnerShows) {
    // A range of 100 in 100 steps makes each key press move the value by 1.
    TSpinNumberEdit* s = MakeSpin(0, 100, 50, 100);
    Key(s, VK_UP);
    EXPECT_EQ(s->Value(), 51);
    Key(s, VK_DOWN);
    Key(s, VK_DOWN);
    EXPECT_EQ(s->Value(), 49);

    s->SetSpinnerVisible(false);
    EXPECT_FALSE(s->SpinButton->Visible());
    Key(s, VK_UP);
    EXPECT_EQ(s->Value(), 49);
}

TEST_F(SpinEditTest, NoSteppingWithoutARangeOrWithBadStepCounts) {
    TSpinNumberEdit* s = MakeSpin(5, 5, 5, 10);
    ClickArrow(s, true);
    Key(s, VK_DOWN);
    EXPECT_EQ(s->Value(), 5);

    // Zero and negative counts are ignored rather than limited, so the earlier 10 stays.
    s->SetNumberOfSteps(0);
    EXPECT_EQ(s->NumberOfSteps(), 10);
    s->SetNumberOfSteps(-5);
    EXPECT_EQ(s->NumberOfSteps(), 10);
}

TEST_F(SpinEditTest, VisibleAndEnabledGoToTheParts) {
    TSpinNumberEdit* s = MakeSpin(0, 100, 50, 10);
    s->SetVisible(false);
    EXPECT_FALSE(s->Visible());
    EXPECT_FALSE(s->Edit->Visible());
    // Hiding reaches the inner edit alone. The container and the spin button keep their own
    // visible flags, which is why the base class's Visible is asked by its qualified name.
    EXPECT_TRUE(s->SpinButton->Visible());
    EXPECT_TRUE(s->TWinControl::Visible());
    s->SetVisible(true);
    EXPECT_TRUE(s->Edit->Visible());
    EXPECT_TRUE(s->Edit->Focused()) << "showing focuses the edit";

    s->SetEnabled(false);
    EXPECT_FALSE(s->Enabled());
    EXPECT_FALSE(s->Edit->Enabled());
    EXPECT_FALSE(s->SpinButton->Enabled());
    s->SetEnabled(true);
    EXPECT_TRUE(s->Edit->Enabled());
    EXPECT_TRUE(s->SpinButton->Enabled());
}

// Tab passes over a spin edit whose edit is disabled or hidden: the focus
// would rest on the container, showing nowhere.
TEST_F(SpinEditTest, TabPassesOverASpinEditThatShowsNoEdit) {
    auto* before = new TTestEdit(Host, "before");
    before->SetTop(60);
    TSpinNumberEdit* s = MakeSpin(0, 100, 50, 10);
    auto* after = new TTestEdit(Host, "after");
    after->SetTop(100);
    for (auto hide : {std::function<void()>([s] { s->SetEnabled(false); }),
                      std::function<void()>([s] { s->SetVisible(false); })}) {
        // Both states are restored first, so each pass tests a single reason for skipping. Showing
        // the control moves the focus to its edit, so the focus goes to the first edit afterwards.
        s->SetEnabled(true);
        s->SetVisible(true);
        hide();
        EXPECT_FALSE(s->CanFocus());
        before->SetFocus();
        PressKey(Host->Widget(), Qt::Key_Tab, {}, "\t");
        EXPECT_EQ(Host->ActiveControl(), after);
    }
    s->SetEnabled(true);
    s->SetVisible(true);
    before->SetFocus();
    PressKey(Host->Widget(), Qt::Key_Tab, {}, "\t");
    EXPECT_TRUE(s->Edit->Focused());
}

TEST_F(SpinEditTest, TypedValueCommitsWhenTheEditLosesTheFocus) {
    TSpinNumberEdit* s = MakeSpin(0, 100, 50, 10);
    auto* other = new TTestEdit(Host, "other");
    other->SetTop(100);
    s->SelectAllAndFocus();
    ASSERT_TRUE(s->Edit->Focused());
    EXPECT_EQ(s->SelLength(), 2);
    TypeKeys(s->Edit, "500");
    // The selected "50" is replaced by the typing, and 500 is held although it exceeds the
    // maximum. The limit is applied when the focus leaves, with one beep.
    EXPECT_EQ(s->Value(), 500);
    other->SetFocus();
    EXPECT_EQ(s->Value(), 100);
    EXPECT_EQ(s->Text(), "100");
    EXPECT_EQ(Dialogs.Beeps.size(), 1u);
}

TEST_F(SpinEditTest, FocusingTheControlFocusesTheEdit) {
    TSpinNumberEdit* s = MakeSpin(0, 100, 50, 10);
    s->SetFocus();
    EXPECT_TRUE(s->Edit->Focused());
}

TEST_F(SpinEditTest, IntegerBoundsClamp) {
    TSpinNumberEdit* s = MakeSpin(0, 100, 50, 10);
    // The number type is set before the new maximum, so 20.4 is stored as the whole number 20 and
    // the current value 50 is brought down to it.
    s->SetTypeOfNumber(tnLongInteger);
    s->SetWhenInvalidNumber(tnNearestRange);
    s->SetMaxValue(20.4L);
    EXPECT_EQ(s->MaxValue(), 20);
    EXPECT_EQ(s->Value(), 20);
    s->SetValue(-7);
    EXPECT_EQ(s->Value(), 0);
    EXPECT_EQ(s->Text(), "0");
}

} // namespace
