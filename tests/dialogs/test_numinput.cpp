// The number input dialog: the order of setting range and value, the range
// text, the remembered value and committing on OK.
#include "dialogs/numinput.h"

#include "dialog_fixture.h"

#include "platform/support_controls.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// An edit whose bounds and value clamp as the spin edit's do, counting every
// value it had to move.
struct ClampingEdit {
    Extended Min = 0, Max = 0, Value = 0;
    int Clamps = 0;
    void Hold() {
        Extended held = std::clamp(Value, Min, Max);
        if (held != Value) ++Clamps;
        Value = held;
    }
    void SetMin(Extended v) {
        Min = v;
        if (Max < Min) Max = Min;
        Hold();
    }
    void SetMax(Extended v) {
        Max = v;
        if (Min > Max) Min = Max;
        Hold();
    }
    void SetValue(Extended v) {
        Value = v;
        Hold();
    }
};

TEST(NumberInputRange, TheOrderNeverClampsAgainstTheOldRange) {
    struct Case {
        Extended OldMin, OldMax, OldValue, Lower, Value, Upper;
    };
    const Case cases[] = {
        {100, 200, 150, -10, 5, 10}, // new range below
        {-10, 10, 5, 100, 150, 200}, // new range above
        {0, 10, 5, -5, 7, 20},       // old minimum inside the new range
        {0, 10, 5, -5, -5, 0},       // upper bound at the old minimum
        {0, 10, 5, 0, 10, 10},       // lower bound at the old minimum
        {0.001, 2, 1, 0.5, 0.75, 1}, // floating point, old minimum below
        {3, 3, 3, 3, 3, 3},          // nothing changes
    };
    for (const Case& c : cases) {
        ClampingEdit e{c.OldMin, c.OldMax, c.OldValue};
        Extended point = e.Min;
        e.SetMax(point);
        e.SetValue(point);
        e.Clamps = 0;
        for (TRangeStep step : InputRangeOrder(point, c.Lower, c.Upper)) {
            if (step == TRangeStep::Min) e.SetMin(c.Lower);
            if (step == TRangeStep::Max) e.SetMax(c.Upper);
            if (step == TRangeStep::Value) e.SetValue(c.Value);
        }
        EXPECT_EQ(e.Clamps, 0) << c.OldMin << " -> " << c.Lower;
        EXPECT_EQ(e.Min, c.Lower);
        EXPECT_EQ(e.Max, c.Upper);
        EXPECT_EQ(e.Value, c.Value);
    }
}

TEST(NumberInputRange, OrderFollowsWhereTheOldMinimumLies) {
    using enum TRangeStep;
    EXPECT_EQ(InputRangeOrder(100, -10, 10), (TRangeOrder{Min, Value, Max}));
    EXPECT_EQ(InputRangeOrder(10, -10, 10), (TRangeOrder{Min, Value, Max}));
    EXPECT_EQ(InputRangeOrder(-10, -10, 10), (TRangeOrder{Max, Min, Value}));
    EXPECT_EQ(InputRangeOrder(0, -10, 10), (TRangeOrder{Max, Min, Value}));
    EXPECT_EQ(InputRangeOrder(-20, -10, 10), (TRangeOrder{Max, Value, Min}));
}

TEST(NumberInputRange, RangeText) {
    EXPECT_EQ(InputRangeText("From ", " to ", -10, 10, true), "From -10 to 10");
    EXPECT_EQ(InputRangeText("From ", " to ", 0.5, 2.5, true), "From 0 to 2"); // half to even
    // As the edit shows a number: no prefix without a unit ("250.00m").
    EXPECT_EQ(InputRangeText("From ", " to ", 0.25, 4, false), "From 0.25 to 4");
    EXPECT_EQ(InputRangeText("From ", " to ", 0.001, 2, false), "From 0.001 to 2");
    EXPECT_EQ(InputRangeText("", "-", 1500, 2e6, false), "1500-2000000");
    EXPECT_EQ(InputRangeText("", " .. ", -12, 12.5, false), "-12 .. 12.5");
}

class NumberInput : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        Dlg = Create<TNumberInputDlg>(nullptr);
    }
    void TearDown() override {
        Dlg->Free();
        DialogFixture::TearDown();
    }
    // Shows and activates the dialog (the window manager activates it).
    void Open() {
        Dlg->Show();
        Dlg->SetFocus();
    }
    TNumberInputDlg* Dlg = nullptr;
};

TEST_F(NumberInput, StartsWithFloatingPointInputAndNoSpinner) {
    EXPECT_EQ(Dlg->InputEdit->TypeOfNumber(), tnExtended);
    EXPECT_FALSE(Dlg->InputEdit->SpinnerVisible());
    EXPECT_EQ(Dlg->InputEdit->WhenInvalidNumber(), tnNearestRange);
    EXPECT_FALSE(Dlg->CheckBox1->Visible());
    EXPECT_FALSE(Dlg->RememberValue);
    EXPECT_EQ(Dlg->RememberedValue, 1.0);
}

TEST_F(NumberInput, ANewRangeBelowTheOldOneKeepsItsValue) {
    Dlg->InputEdit->SetTypeOfNumber(tnLongInteger);
    Dlg->LowerBound = 100;
    Dlg->Value = 150;
    Dlg->UpperBound = 200;
    Open();
    EXPECT_EQ(Dlg->InputEdit->Value(), 150);
    Dlg->Hide();

    Dlg->LowerBound = -10;
    Dlg->Value = 5;
    Dlg->UpperBound = 10;
    Open();
    EXPECT_EQ(Dlg->InputEdit->Value(), 5);
    EXPECT_EQ(Dlg->InputEdit->MinValue(), -10);
    EXPECT_EQ(Dlg->InputEdit->MaxValue(), 10);
    EXPECT_EQ(Dlg->Caption(), "Enter a value");
    EXPECT_EQ(Dlg->Label2->Caption(), "Between -10 and 10");
    EXPECT_TRUE(Dlg->InputEdit->Edit->Focused());
    Dlg->Hide();

    Dlg->InputEdit->SetTypeOfNumber(tnExtended);
    Dlg->LowerBound = 0.001;
    Dlg->Value = 1;
    Dlg->UpperBound = 2;
    Open();
    EXPECT_EQ(Dlg->Label2->Caption(), "Between 0.001 and 2");
    Dlg->Hide();
}

TEST_F(NumberInput, TheCheckBoxRemembersTheValue) {
    Dlg->LowerBound = 0;
    Dlg->Value = 3;
    Dlg->UpperBound = 10;
    Dlg->CheckBox1->SetCaption("Automatic");
    Dlg->CheckBox1->SetChecked(false);
    Dlg->CheckBox1->Show();
    Dlg->RememberValue = true;
    Open();
    EXPECT_EQ(Dlg->InputEdit->Value(), 3);

    Dlg->InputEdit->SetValue(7); // typed and committed
    Dlg->CheckBox1->SetChecked(true);
    EXPECT_EQ(Dlg->RememberedValue, 7);
    EXPECT_FALSE(Dlg->InputEdit->Enabled());
    EXPECT_EQ(Dlg->InputEdit->SelLength(), 0);

    Dlg->InputEdit->SetValue(2); // the program shows another value meanwhile
    Dlg->CheckBox1->SetChecked(false);
    EXPECT_TRUE(Dlg->InputEdit->Enabled());
    EXPECT_EQ(Dlg->InputEdit->Value(), 7);

    Dlg->Hide();
    EXPECT_FALSE(Dlg->RememberValue);
    EXPECT_FALSE(Dlg->CheckBox1->Visible());
    EXPECT_TRUE(Dlg->InputEdit->Enabled());
}

TEST_F(NumberInput, AShownCheckedBoxTakesTheFocusAndTheRememberedValue) {
    Dlg->LowerBound = 0;
    Dlg->Value = 3;
    Dlg->UpperBound = 10;
    Dlg->CheckBox1->SetChecked(true);
    Dlg->CheckBox1->Show();
    Dlg->RememberValue = true;
    Dlg->RememberedValue = 4;
    Open();
    EXPECT_TRUE(Dlg->CheckBox1->Focused());
    EXPECT_FALSE(Dlg->InputEdit->Enabled());
    EXPECT_EQ(Dlg->InputEdit->Value(), 4);
    Dlg->Hide();
}

TEST_F(NumberInput, OkTakesAValueTypedButNotYetCommitted) {
    Dlg->InputEdit->SetTypeOfNumber(tnLongInteger);
    Dlg->InputEdit->SetSpinnerVisible(true);
    Dlg->LowerBound = 0;
    Dlg->Value = 3;
    Dlg->UpperBound = 100;
    Later([&] {
        Dlg->SetFocus();
        ASSERT_TRUE(Dlg->InputEdit->Edit->Focused());
        PressKey(Dlg->Widget(), Qt::Key_4, {}, QStringLiteral("4"));
        PressKey(Dlg->Widget(), Qt::Key_2, {}, QStringLiteral("2"));
        PressKey(Dlg->Widget(), Qt::Key_0, {}, QStringLiteral("0"));
        EXPECT_EQ(Dlg->InputEdit->Value(), 420); // typed, not checked against the range yet
        Dlg->OKBtn->Click();
        EXPECT_EQ(Dlg->InputEdit->Value(), 100); // committed before the dialog closes ...
        // The loop has run the close (refused) before this turn.
        Later([&] {
            Later([&] {
                // ... and shown: the dialog stays open until OK is pressed again.
                EXPECT_TRUE(Dlg->Visible());
                EXPECT_EQ(Dlg->InputEdit->Edit->Text(), "100");
                EXPECT_EQ(Dlg->Label2->Font()->Color(), clRed);
                Dlg->OKBtn->Click();
            });
        });
    });
    EXPECT_EQ(Dlg->ShowModal(), mrOk);
    EXPECT_EQ(Dlg->InputEdit->Value(), 100);        // committed: the nearest value of the range
    EXPECT_FALSE(Dlg->InputEdit->SpinnerVisible()); // hidden again for the next user
}

// The trigger time-out's question (0 to 10000 s, with its "no time-out"
// box): letters are refused where the user sees it, and 99999 becomes the
// largest time-out, shown before the dialog closes; a value in the range
// closes at once with the range in its own colour.
TEST_F(NumberInput, RefusedInputIsSeenAndTheNearestLimitShownBeforeClosing) {
    Dlg->LowerBound = 0;
    Dlg->Value = 1;
    Dlg->UpperBound = 10000;
    Dlg->InputEdit->SetSpinnerVisible(true);
    Dlg->CheckBox1->SetCaption("No time-out");
    Dlg->CheckBox1->SetChecked(false);
    Dlg->CheckBox1->Show();
    Dlg->RememberValue = true;
    const TColor own = Dlg->Label2->Font()->Color();
    ASSERT_NE(own, clRed);
    int pressed = 0;
    auto type = [&](const QString& text) {
        for (QChar c : text)
            PressKey(Dlg->Widget(),
                     c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.unicode() - 'a'), {},
                     QString(c));
    };
    Later([&] {
        Dlg->SetFocus();
        ASSERT_TRUE(Dlg->InputEdit->Edit->Focused());
        EXPECT_EQ(Dlg->Label2->Font()->Color(), own);
        type("abc");
        EXPECT_EQ(Dlg->InputEdit->Edit->Text(), "1") << "no letter reaches the number";
        EXPECT_EQ(Dlg->Label2->Font()->Color(), clRed);
        EXPECT_EQ(Dialogs.Beeps.size(), 3u);
        Dlg->InputEdit->Edit->SelectAll();
        type("99999");
        Dlg->OKBtn->Click();
        Later([&] {
            Later([&] {
                ++pressed;
                EXPECT_TRUE(Dlg->Visible());
                EXPECT_EQ(Dlg->InputEdit->Edit->Text(), "10000");
                EXPECT_EQ(Dlg->Label2->Caption(), "Between 0 and 10000");
                EXPECT_EQ(Dlg->Label2->Font()->Color(), clRed);
                Dlg->OKBtn->Click();
            });
        });
    });
    EXPECT_EQ(Dlg->ShowModal(), mrOk);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(Dlg->InputEdit->Value(), 10000);

    // A value in the range: one OK, and the range back in its own colour.
    Dlg->Value = 5;
    Later([&] {
        Dlg->SetFocus();
        EXPECT_EQ(Dlg->Label2->Font()->Color(), own);
        Dlg->InputEdit->Edit->SelectAll();
        type("20");
        Dlg->OKBtn->Click();
    });
    EXPECT_EQ(Dlg->ShowModal(), mrOk);
    EXPECT_EQ(Dlg->InputEdit->Value(), 20);
    EXPECT_EQ(Dlg->Label2->Font()->Color(), own);
}

} // namespace
