/*
 * Checks a numeric text edit at two levels. The first tests call plain functions: a key filter
 * that takes text, selection and one character and returns the new text, caret and flags, then the
 * conversions between number and text. The later tests drive a real edit through a fixture that
 * counts change events and beeps, so both counters have to start from zero after setup. Typing
 * updates the value without a range check; Enter, leaving or an explicit check then corrects the
 * text and value.
 */
#include "support_components.h"
#include "support_numkeys.h"

#include "components/numedit.h"
#include "platform/support_controls.h"

#include <gtest/gtest.h>

#include <string>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// ------------------------------------------------------------- key filter

TEST(NumberKeyFilter, KeyTable) {
    // The filter counts the decimals already in the text, not where the new digit lands. With 19
    // of them a digit typed before the point is refused; with 18 it is taken, so "1.555..."
    // becomes "13.555...".
    const std::string long19 = "1." + std::string(19, '5');
    const std::string long18 = "1." + std::string(18, '5');
    struct Case {
        const char* Name;
        std::string Text;
        int SelStart, SelLength;
        char Key;
        TypeOfNum Type;
        std::string WantText;
        int WantCaret;
        bool WantBeep;
    } cases[] = {
        // exponent
        {"e on empty", "", 0, 0, 'e', tnExtended, "1E", 2, false},
        {"E after digits", "12", 2, 0, 'E', tnExtended, "12E", 3, false},
        {"E after one digit", "1", 1, 0, 'e', tnExtended, "1E", 2, false},
        {"E after a lone sign", "-1", 1, 0, 'e', tnExtended, "-1", 1, true},
        {"E before the point", "1.5", 1, 0, 'e', tnExtended, "1.5", 1, true},
        {"E at the front", "15", 0, 0, 'e', tnExtended, "15", 0, true},
        {"second E", "1E5", 3, 0, 'e', tnExtended, "1E5", 3, true},
        {"second E, lower case in text", "1e5", 3, 0, 'E', tnExtended, "1e5", 3, true},
        // signs
        {"sign on empty", "", 0, 0, '-', tnExtended, "-", 1, false},
        {"sign at the front", "12", 0, 0, '-', tnExtended, "-12", 1, false},
        {"second sign at the front", "-12", 0, 0, '+', tnExtended, "-12", 0, false},
        {"sign inside digits", "12", 1, 0, '-', tnExtended, "12", 1, false},
        {"sign after E", "1E", 2, 0, '-', tnExtended, "1E-", 3, false},
        {"sign after E, inside", "1E5", 2, 0, '+', tnExtended, "1E+5", 3, false},
        {"sign after E before a sign", "1E-5", 2, 0, '+', tnExtended, "1E-5", 2, false},
        {"sign after a second E", "1E2E", 4, 0, '-', tnExtended, "1E2E", 4, true},
        // point
        {"point after a digit", "1", 1, 0, '.', tnExtended, "1.", 2, false},
        {"point on empty", "", 0, 0, '.', tnExtended, "0.", 2, false},
        {"point inside", "15", 1, 0, '.', tnExtended, "1.5", 2, false},
        {"second point", "1.", 2, 0, '.', tnExtended, "1.", 2, true},
        {"point in the exponent", "1E5", 3, 0, '.', tnExtended, "1E5", 3, true},
        {"point before the exponent", "1E5", 1, 0, '.', tnExtended, "1.E5", 2, false},
        {"point for integers", "1", 1, 0, '.', tnLongInteger, "1", 1, true},
        // digits
        {"digit inside", "12", 1, 0, '7', tnExtended, "172", 2, false},
        {"eighteen decimals take one more", long18, 1, 0, '3', tnExtended, "13" + long18.substr(1),
         2, false},
        {"nineteen decimals are enough", long19, 1, 0, '3', tnExtended, long19, 1, true},
        // other keys
        {"letter", "12", 2, 0, 'x', tnExtended, "12", 2, true},
        {"letter keeps the selection", "12", 0, 2, 'x', tnExtended, "12", 0, true},
        {"Enter", "12", 2, 0, '\r', tnExtended, "12", 2, false},
        // selection and Backspace
        {"digit replaces the selection", "123", 0, 3, '5', tnExtended, "5", 1, false},
        {"E replaces everything", "50", 0, 2, 'e', tnExtended, "1E", 2, false},
        {"Backspace", "123", 2, 0, '\b', tnExtended, "13", 1, false},
        {"Backspace at the front", "123", 0, 0, '\b', tnExtended, "123", 0, false},
        {"Backspace with a selection", "1234", 1, 2, '\b', tnExtended, "4", 0, false},
    };
    // The selection is removed before the key is judged, so E over a fully selected "50" meets an
    // empty text and gives "1E". A refused key leaves the selected text in place. Backspace over
    // "23" in "1234" also takes the "1" before it and leaves "4".
    for (const Case& c : cases) {
        TNumberKeyResult r = FilterNumberKey(c.Text, c.SelStart, c.SelLength, c.Key, c.Type, false);
        EXPECT_EQ(r.Text, c.WantText) << c.Name;
        EXPECT_EQ(r.Caret, c.WantCaret) << c.Name;
        EXPECT_EQ(r.Beep, c.WantBeep) << c.Name;
        // Changed has to agree with the text itself. A misplaced sign such as '-' inside "12" is
        // swallowed with neither a change nor a beep.
        EXPECT_EQ(r.Changed, c.WantText != c.Text) << c.Name;
        // Refused keys count as consumed too, otherwise the edit control would still insert the
        // character.
        EXPECT_TRUE(r.Consumed) << c.Name;
    }
    // The edit's own shortcuts (Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z) are
    // left to the edit control, without a beep.
    for (char key : {'\x01', '\x03', '\x16', '\x18', '\x1a'}) {
        TNumberKeyResult r = FilterNumberKey("12", 1, 0, key, tnExtended, false);
        EXPECT_FALSE(r.Consumed) << int(key);
        EXPECT_FALSE(r.Beep) << int(key);
        EXPECT_FALSE(r.Changed) << int(key);
    }
}

TEST(NumberKeyFilter, ReadOnlyBeepsAndChangesNothing) {
    // A std::string is used because looping over the bare literal would also visit its terminating
    // null character. Enter is in the list: it is silent in a writable edit but beeps here.
    for (char key : std::string("5.-e\bx\r")) {
        TNumberKeyResult r = FilterNumberKey("12", 0, 2, key, tnExtended, true);
        EXPECT_EQ(r.Text, "12");
        EXPECT_FALSE(r.Changed);
        EXPECT_TRUE(r.Beep) << int(key);
    }
}

TEST(NumberKeyFilter, OutOfRangeSelectionIsClamped) {
    // Start 5 is pulled back to 2, the end of "12", which leaves nothing to select, so the digit
    // is appended and the caret ends at 3.
    TNumberKeyResult r = FilterNumberKey("12", 5, 9, '3', tnExtended, false);
    EXPECT_EQ(r.Text, "123");
    EXPECT_EQ(r.Caret, 3);
}

// ------------------------------------------------------------ number texts

TEST(NumberTexts, Formats) {
    EXPECT_EQ(NumberText(3, tnLongInteger, 0), "3");
    EXPECT_EQ(NumberText(-2147483647.0L, tnLongInteger, 0), "-2147483647");
    EXPECT_EQ(NumberText(2.5L, tnExtended, 2), "2.50");
    // Zero digits means no fixed number of decimals, not rounding to an integer.
    EXPECT_EQ(NumberText(0.1L, tnExtended, 0), "0.1");
    EXPECT_EQ(NumberText(1e20L, tnExtended, 0), "1E20");
    // More integer digits than the precision: exponent form.
    std::string big = NumberText(1e20L, tnExtended, 3);
    // The exact digits are left open here. It is enough that an exponent is used and that the text
    // parses back to the same number.
    EXPECT_NE(big.find('E'), std::string::npos) << big;
    EXPECT_EQ(ParseNumberText(big), std::optional<Extended>(1e20L)) << big;
    // The key filter lets "1E-" stand as a step towards "1E-5", so the parser must report it as no
    // number.
    EXPECT_EQ(ParseNumberText("1E-"), std::nullopt);
    EXPECT_EQ(ParseNumberText("-2.5E1"), std::optional<Extended>(-25.0L));
    // Ties go to the even neighbour, so 2.5 goes down and 3.5 goes up. The value -1e300 fits no
    // 64-bit integer and must come back unchanged.
    EXPECT_EQ(RoundHalfEven(2.5L), 2.0L);
    EXPECT_EQ(RoundHalfEven(3.5L), 4.0L);
    EXPECT_EQ(RoundHalfEven(-1e300L), -1e300L);
}

// ------------------------------------------------------------------ the edit

class NumberEditTest : public ComponentFixture {
protected:
    // The parent comes first because an edit without one does not write its value into the text.
    // The range precedes the value, so the value is checked against the final limits. The handler
    // and the cleared dialogs come last, which keeps setup out of the counts.
    TNumberEdit* MakeEdit(Extended minValue, Extended maxValue, Extended value) {
        auto* e = new TNumberEdit(Host);
        e->SetParent(Host);
        e->SetMaxValue(maxValue);
        e->SetMinValue(minValue);
        e->SetValue(value);
        e->OnChange = [this](TObject*) { ++Changes; };
        Dialogs.Clear();
        Changes = 0;
        return e;
    }
    size_t Beeps() const { return Dialogs.Beeps.size(); }
    // Focus into edit, then out to another control: the check on leaving.
    void Leave(TNumberEdit* e) {
        // Made on the first call and used again, since a test may leave the edit more than once.
        if (!Other) Other = new TTestEdit(Host, "other");
        Other->SetTop(100);
        e->SetFocus();
        // A failed ASSERT returns from this helper only; the calling test runs on.
        ASSERT_TRUE(e->Focused());
        Other->SetFocus();
        ASSERT_TRUE(Other->Focused());
    }
    // Change events since MakeEdit or since the test last set this to zero.
    int Changes = 0;
    TTestEdit* Other = nullptr;
};

TEST_F(NumberEditTest, StartsAtZero) {
    auto* e = new TNumberEdit(Host);
    EXPECT_EQ(e->Text(), "0");
    EXPECT_EQ(e->Value(), 0);
    EXPECT_EQ(e->TypeOfNumber(), tnExtended);
    EXPECT_EQ(e->WhenInvalidNumber(), tnNearestRange);
    EXPECT_EQ(e->NumberOfDigits(), 0);
}

// Typing 250 into a range of 0 to 100 gives 100 under tnNearestRange and the earlier 50 under
// tnPreviousValue, with one beep each. A value already in range stays silent. In these cases the
// text ends up fully selected, ready to be typed over.
TEST_F(NumberEditTest, EnterBringsOutOfRangeTextToTheRange) {
    struct Case {
        TypeOfInvalidNumber Policy;
        const char* Typed;
        Extended Want;
        const char* WantText;
        size_t WantBeeps;
    } cases[] = {
        {tnNearestRange, "250", 100, "100", 1},
        {tnNearestRange, "-3", 0, "0", 1},
        {tnPreviousValue, "250", 50, "50", 1},
        {tnNearestRange, "75", 75, "75", 0},
    };
    for (const Case& c : cases) {
        // A new edit per case also resets the beep count, so WantBeeps is not a running total.
        TNumberEdit* e = MakeEdit(0, 100, 50);
        e->SetWhenInvalidNumber(c.Policy);
        e->SelectAll();
        TypeKeys(e, c.Typed);
        PressEnter(e);
        EXPECT_EQ(e->Value(), c.Want) << c.Typed;
        EXPECT_EQ(e->Text(), c.WantText) << c.Typed;
        EXPECT_EQ(Beeps(), c.WantBeeps) << c.Typed;
        EXPECT_EQ(e->SelLength(), static_cast<int>(e->Text().size())) << "all selected";
        e->Free();
    }
}

// The range can't be enforced per key, because a number on its way to a valid one may lie outside
// it. The check waits until the focus moves.
TEST_F(NumberEditTest, ValueFollowsTypingAndLeavingValidates) {
    TNumberEdit* e = MakeEdit(0, 100, 50);
    e->SelectAll();
    TypeKeys(e, "500");
    EXPECT_EQ(e->Value(), 500) << "no range check while typing";
    EXPECT_EQ(Beeps(), 0u);
    Leave(e);
    EXPECT_EQ(e->Value(), 100);
    EXPECT_EQ(e->Text(), "100");
    EXPECT_EQ(Beeps(), 1u);
}

// Over the selected text, 'e' gives "1E" and '-' gives "1E-". Neither parses, so the value stays
// 50 throughout, and Enter writes that 50 back with a single beep.
TEST_F(NumberEditTest, EnterOnTextThatDoesNotParseKeepsTheValue) {
    TNumberEdit* e = MakeEdit(0, 100, 50);
    e->SelectAll();
    TypeKeys(e, "e-");
    EXPECT_EQ(e->Text(), "1E-");
    EXPECT_EQ(e->Value(), 50);
    PressEnter(e);
    EXPECT_EQ(e->Value(), 50);
    EXPECT_EQ(e->Text(), "50");
    EXPECT_EQ(Beeps(), 1u);
    EXPECT_EQ(e->PreviousValue(), 50);
}

TEST_F(NumberEditTest, LeavingWithTextThatDoesNotParseKeepsTheValue) {
    TNumberEdit* e = MakeEdit(0, 100, 50);
    e->SelectAll();
    TypeKeys(e, "-");
    Leave(e);
    EXPECT_EQ(e->Value(), 50);
    EXPECT_EQ(e->Text(), "50");
    EXPECT_EQ(Beeps(), 1u);
}

// The beep counts in this test are running totals, as nothing clears them between the steps.
TEST_F(NumberEditTest, KeysOnAnEmptyEdit) {
    TNumberEdit* e = MakeEdit(-1e9, 1e9, 0);
    e->SetText("");
    TypeKey(e, 'e');
    EXPECT_EQ(e->Text(), "1E");
    EXPECT_EQ(e->SelStart(), 2);
    TypeKey(e, '-');
    EXPECT_EQ(e->Text(), "1E-");
    // The text already holds an E, so a second one is refused with the first beep.
    TypeKey(e, 'e');
    EXPECT_EQ(e->Text(), "1E-");
    EXPECT_EQ(Beeps(), 1u);

    e->SetText("1");
    e->SetSelStart(1);
    TypeKey(e, '.');
    EXPECT_EQ(e->Text(), "1.");
    TypeKey(e, '.');
    EXPECT_EQ(e->Text(), "1.");
    EXPECT_EQ(Beeps(), 2u);
    TypeKey(e, 'x');
    EXPECT_EQ(e->Text(), "1.");
    EXPECT_EQ(Beeps(), 3u);
    TypeKey(e, '\r');
    EXPECT_EQ(Beeps(), 3u) << "Enter is swallowed without a beep";
}

// Read-only is decided before the key rules: five keys give five beeps, also for keys that a
// writable edit would accept.
TEST_F(NumberEditTest, ReadOnlyEditBeepsForEveryKey) {
    TNumberEdit* e = MakeEdit(0, 100, 50);
    e->SetReadOnly(true);
    TypeKeys(e, "1.e-x");
    EXPECT_EQ(e->Text(), "50");
    EXPECT_EQ(e->Value(), 50);
    EXPECT_EQ(Beeps(), 5u);
}

// Switching to integers affects keys, values and decimals. The point is refused, 2.6 is rounded to
// 3, the tie 2.5 goes to the even 2, and a request for three decimals has no effect.
TEST_F(NumberEditTest, IntegerEdit) {
    TNumberEdit* e = MakeEdit(-10, 10, 0);
    e->SetTypeOfNumber(tnLongInteger);
    e->SetSelStart(1);
    TypeKey(e, '.');
    EXPECT_EQ(e->Text(), "0");
    EXPECT_EQ(Beeps(), 1u);
    e->SetValue(2.6L);
    EXPECT_EQ(e->Value(), 3);
    EXPECT_EQ(e->Text(), "3");
    e->SetValue(2.5L);
    EXPECT_EQ(e->Value(), 2);
    EXPECT_EQ(e->Text(), "2");
    e->SetNumberOfDigits(3);
    EXPECT_EQ(e->NumberOfDigits(), 0) << "integers have no decimals";
}

// Limits have a tiny tolerance, between 5e-19 and 2e-18 in these cases. A value inside it is kept
// as it is, not moved to the limit. Around -1 this needs long double: a double has steps of about
// 1e-16 there and would lose the difference.
TEST_F(NumberEditTest, RangeSlack) {
    struct Case {
        Extended X;
        Extended Want;
        size_t WantBeeps;
    } cases[] = {
        {5e-19L, 5e-19L, 0}, // inside the slack above the maximum
        {2e-18L, 0, 1},      // beyond it
        {-1 - 5e-19L, -1 - 5e-19L, 0},
        {-1 - 2e-18L, -1, 1},
    };
    for (const Case& c : cases) {
        TNumberEdit* e = MakeEdit(-1, 0, -0.5L);
        e->SetValue(c.X);
        EXPECT_EQ(e->Value(), c.Want) << static_cast<double>(c.X);
        EXPECT_EQ(Beeps(), c.WantBeeps) << static_cast<double>(c.X);
        e->Free();
    }
}

// The value restored is 7, the last one accepted, and not the 4 the edit began with.
TEST_F(NumberEditTest, PreviousValuePolicyRestoresTheLastValidatedValue) {
    TNumberEdit* e = MakeEdit(0, 10, 4);
    e->SetWhenInvalidNumber(tnPreviousValue);
    e->SetValue(7);
    e->SetValue(12);
    EXPECT_EQ(e->Value(), 7);
    EXPECT_EQ(Beeps(), 1u);
}

TEST_F(NumberEditTest, DigitsAndLimits) {
    TNumberEdit* e = MakeEdit(0, 100, 2.5L);
    e->SetNumberOfDigits(2);
    EXPECT_EQ(e->Text(), "2.50");
    // Nineteen digits are refused as a whole and the old setting of 2 stays; the number is not cut
    // down to a permitted one.
    e->SetNumberOfDigits(19);
    EXPECT_EQ(e->NumberOfDigits(), 2);
    e->SetNumberOfDigits(0);
    EXPECT_EQ(e->Text(), "2.5");

    e->SetValue(80);
    // Moving a limit past the value pulls the value along, 80 down to 60 and later 20 up to 30,
    // without the beep that a bad entry gives.
    e->SetMaxValue(60);
    EXPECT_EQ(e->Value(), 60);
    EXPECT_EQ(e->Text(), "60");
    e->SetValue(20);
    e->SetMinValue(30);
    EXPECT_EQ(e->Value(), 30);
    EXPECT_EQ(Beeps(), 0u);

    // The bound for limits lies below the largest 80-bit long double, about 1.19e4932, so these
    // literals are still finite. A limit beyond it is ignored and the old one kept, while 1.1e4931
    // is accepted.
    e->SetMaxValue(2e4931L);
    EXPECT_EQ(e->MaxValue(), 60) << "beyond the floating-point limit";
    e->SetMinValue(-1.15e4932L);
    EXPECT_EQ(e->MinValue(), 30);
    e->SetMaxValue(1.1e4931L);
    EXPECT_EQ(e->MaxValue(), 1.1e4931L);
}

TEST_F(NumberEditTest, SwitchingToIntegersRoundsLimitsAndValue) {
    TNumberEdit* e = MakeEdit(-5e9L, 10.4L, 3.5L);
    e->SetNumberOfDigits(3);
    e->SetTypeOfNumber(tnLongInteger);
    EXPECT_EQ(e->NumberOfDigits(), 0);
    EXPECT_EQ(e->MinValue(), -2147483647.0L);
    EXPECT_EQ(e->MaxValue(), 10);
    EXPECT_EQ(e->Value(), 4);
    EXPECT_EQ(e->Text(), "4");

    e->SetMaxValue(3e9L);
    EXPECT_EQ(e->MaxValue(), 10) << "beyond the integer range";
    e->SetMaxValue(7.5L);
    EXPECT_EQ(e->MaxValue(), 8);

    e->SetTypeOfNumber(tnExtended);
    EXPECT_EQ(e->MaxValue(), 8);
    EXPECT_EQ(e->Value(), 4);
}

// Handlers may rely on these counts. An event does not imply a different value: setting 50 over 50
// and leaving without an edit both report once.
TEST_F(NumberEditTest, OnChangeCounts) {
    TNumberEdit* e = MakeEdit(0, 100, 50);
    e->SetValue(50);
    EXPECT_EQ(Changes, 1) << "also when the value stays";

    Changes = 0;
    Leave(e);
    EXPECT_EQ(Changes, 1) << "once on leaving, the text unchanged";

    Changes = 0;
    e->SetFocus();
    e->SetSelStart(2);
    TypeKey(e, '-'); // ignored: the text stays "50"
    EXPECT_EQ(Changes, 1) << "the key release";
    Changes = 0;
    e->SelectAll();
    // Unlike the ignored sign above, this key does alter the text, but its release adds no second
    // event because "-" is no number.
    TypeKey(e, '-'); // "-" does not parse
    EXPECT_EQ(Changes, 1) << "only the text change";
    EXPECT_EQ(e->Value(), 50);
}

// From "12" the 3 fills the last place; the 4 is refused with a beep, and the value stays in step
// with the text.
TEST_F(NumberEditTest, MaxLengthLimitsTyping) {
    TNumberEdit* e = MakeEdit(0, 1000, 12);
    e->SetMaxLength(3);
    e->SetSelStart(2);
    TypeKeys(e, "34");
    EXPECT_EQ(e->Text(), "123");
    EXPECT_EQ(e->Value(), 123);
    EXPECT_EQ(Beeps(), 1u);
}

// Sends Qt events to the host's widget instead of calling the edit directly. If the filter and the
// control both handled a key, its character would appear twice.
TEST_F(NumberEditTest, RealKeyEventsReachTheTextOnce) {
    TNumberEdit* e = MakeEdit(0, 1000, 0);
    e->SetFocus();
    ASSERT_TRUE(e->Focused());
    e->SelectAll();
    QWidget* w = Host->Widget();
    PressKey(w, Qt::Key_1, {}, "1");
    PressKey(w, Qt::Key_2, {}, "2");
    PressKey(w, Qt::Key_Period, {}, ".");
    PressKey(w, Qt::Key_X, {}, "x");
    PressKey(w, Qt::Key_5, {}, "5");
    EXPECT_EQ(e->Text(), "12.5");
    EXPECT_EQ(e->Value(), 12.5L);
    EXPECT_EQ(Beeps(), 1u);
    PressKey(w, Qt::Key_Backspace, {}, "\b");
    EXPECT_EQ(e->Text(), "12.");
    // Home and Delete carry no text, so they bypass the character filter. Removing the 1 from
    // "12." leaves "2.", which parses as 2, and Return then rewrites it as "2".
    PressKey(w, Qt::Key_Home);
    PressKey(w, Qt::Key_Delete);
    EXPECT_EQ(e->Text(), "2.") << "keys without a character stay the edit's own";
    EXPECT_EQ(e->Value(), 2);
    PressKey(w, Qt::Key_Return, {}, "\r");
    EXPECT_EQ(e->Text(), "2");
    EXPECT_EQ(Beeps(), 1u);
}

// Qt delivers Ctrl+A with character 1, which the filter leaves unconsumed so that the control can
// select the text. The 7 then replaces all of "250".
TEST_F(NumberEditTest, CtrlASelectsAllAndTypingReplacesIt) {
    TNumberEdit* e = MakeEdit(0, 1000, 0);
    e->SetValue(250);
    e->SetFocus();
    e->SetSelStart(1);
    QWidget* w = Host->Widget();
    PressKey(w, Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
    EXPECT_EQ(e->SelLength(), 3);
    PressKey(w, Qt::Key_7, {}, "7");
    EXPECT_EQ(e->Text(), "7");
    EXPECT_EQ(Beeps(), 0u);
}

// CheckText returns false when it had to correct the text. The correction is also remembered until
// TakeCorrected reads it, which clears it, so a caller can still ask after the focus has moved.
TEST_F(NumberEditTest, ACheckThatChangesTheTypedTextIsReported) {
    TNumberEdit* e = MakeEdit(0, 100, 0);
    e->SetFocus();
    e->SelectAll();
    TypeKeys(e, "150");
    EXPECT_FALSE(e->CheckText());
    EXPECT_EQ(e->Text(), "100");
    EXPECT_TRUE(e->TakeCorrected());
    EXPECT_FALSE(e->TakeCorrected()) << "read once";
    EXPECT_TRUE(e->CheckText()) << "100 stays";
    e->SelectAll();
    // The x is refused on its own, so the text is "150" when the edit is left, and leaving
    // corrects it to 100.
    TypeKeys(e, "1x50");
    Leave(e);
    EXPECT_EQ(e->Text(), "100");
    EXPECT_TRUE(e->TakeCorrected());
    e->SetFocus();
    e->SelectAll();
    TypeKeys(e, "40");
    Leave(e);
    EXPECT_FALSE(e->TakeCorrected());
}

// Before the edit has a parent, SetValue stores the number but leaves the initial "0" in the text.
TEST_F(NumberEditTest, WithoutParentTheTextIsLeftAlone) {
    auto* e = new TNumberEdit(Host);
    e->SetMaxValue(10);
    e->SetValue(5);
    EXPECT_EQ(e->Value(), 5);
    EXPECT_EQ(e->Text(), "0");
}

} // namespace
