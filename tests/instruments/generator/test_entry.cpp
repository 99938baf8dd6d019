// The value entry's plain rules: the key table on the typed text, the
// timer's corrections per entry, the commit arithmetic.
#include "instruments/generator/entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kardeno;

namespace {

// Exercises the value entry as plain functions, with no window or timer, by running tables of
// cases through them. The key test carries the text returned by one call into the next, so each
// row plays a short typing session. The correction test hands a text, the state's limits and the
// amplitude to one call, then checks value, text and the replaced flag together. The commit test
// checks how an accepted value becomes a slider position, an attenuator, a whole duty cycle or a
// limited frequency.
struct KeyCase {
    const char* Start;
    // Pressed in this order, all with the same Shift state. It must hold at least one key, because
    // the trace message reads the last one.
    std::vector<uint16_t> Keys;
    bool Shift;
    const char* Text;
    TEntryAction Action; // of the last key
};

TEST(EntryKey, KeyTable) {
    using A = TEntryAction;
    const KeyCase cases[] = {
        {"7", {8}, false, "0", A::None},               // Backspace to empty
        {"12", {8}, false, "1", A::None},              //
        {"0", {48}, false, "0", A::None},              // 0 on "0"
        {"0", {96}, false, "0", A::None},              //
        {"5", {48}, false, "50", A::None},             //
        {"0", {53}, false, "5", A::None},              // a digit replaces "0"
        {"5", {46}, false, "5.", A::None},             // Delete appends "."
        {"5", {110, 110}, false, "5.", A::None},       // a second "." refused
        {"5.2", {190}, false, "5.2", A::None},         //
        {"5", {190}, false, "5.", A::None},            // period key alone
        {"12", {45}, false, "-12", A::None},           // Insert
        {"-12", {109}, false, "12", A::None},          // numeric-pad minus
        {"12", {189}, false, "-12", A::None},          // the keyboard's minus
        {"-12", {189}, false, "12", A::None},          //
        {"12", {189}, true, "12", A::None},            // Shift: not a minus
        {"0", {109, 49}, false, "-1", A::None},        // a sign, then a digit: as typed
        {"0", {189, 48, 48}, false, "-0", A::None},    // no 0 after a lone 0
        {"0", {189, 110, 53}, false, "-0.5", A::None}, //
        {"-5", {8, 52}, false, "-4", A::None},         // Backspace keeps the sign
        {"0", {103}, false, "7", A::None},             // numeric-pad 7
        {"0", {55}, false, "7", A::None},              // main-row 7
        {"1", {105, 57, 97}, false, "1991", A::None},  //
        {"0", {190}, true, "0", A::Widen},             // Shift+period
        {"0", {188}, true, "0", A::Narrow},            // Shift+comma
        {"3", {188}, false, "3", A::None},             // comma alone: nothing
        {"3", {13}, false, "3", A::Commit},            //
        {"3", {27}, false, "3", A::Cancel},            //
        {"3", {67}, false, "3", A::Cancel},            // C
        {"3", {65}, false, "3", A::StartAmplitude},    //
        {"3", {68}, false, "3", A::StartOffset},       //
        {"3", {70}, false, "3", A::StartFrequency},    //
        {"3", {83}, false, "3", A::StartSymmetry},     //
        {"3", {112}, false, "3", A::None},             // another key
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string(c.Start) + " key " + std::to_string(c.Keys.back()));
        // Only the text is seeded. The action is overwritten by each call, so after the loop it
        // belongs to the last key alone.
        TEntryKey r{c.Start};
        for (uint16_t k : c.Keys)
            r = EntryKey(r.Text, k, c.Shift);
        EXPECT_EQ(r.Text, c.Text);
        EXPECT_EQ(r.Action, c.Action);
    }
    // A start action maps to the state of its own entry, while an action that ends an entry, such
    // as Commit, maps to idle.
    EXPECT_EQ(EntryStateOf(TEntryAction::StartSymmetry), kEntrySymmetry);
    EXPECT_EQ(EntryStateOf(TEntryAction::StartFrequency), kEntryFrequency);
    EXPECT_EQ(EntryStateOf(TEntryAction::Commit), kEntryIdle);
}

TEST(EntryCorrection, PerState) {
    struct Case {
        uint8_t State;
        const char* Text;
        bool Dc;
        // Compared exactly, so the fractions in the table (1.25 and 0.5) are ones that binary
        // floating point holds without rounding.
        Extended Value;
        const char* After;
        // True when the typed text must give way to the corrected one. "5." already has the value
        // 5 and stays, so the next digit can still follow the point.
        bool Replaced;
    };
    // Matters for the DC rows only: there an offset of 1 becomes 3 and -1 becomes -3, while
    // without DC the offset is held to the limits.
    const Extended amp = 3;
    // Symmetry and frequency drop the sign before the limit applies: "-150" becomes 150, then 100.
    // Amplitude and offset keep it, so "-13.5" becomes -12. A replaced offset is written with four
    // decimals, a replaced amplitude of 12 with none.
    const Case cases[] = {
        {kEntrySymmetry, "150", false, 100, "100", true},
        {kEntrySymmetry, "-5", false, 5, "5", true},
        {kEntrySymmetry, "5.", false, 5, "5.", false}, // typing goes on
        {kEntrySymmetry, "-150", false, 100, "100", true},
        {kEntryFrequency, "-", false, 0, "-", false}, // not a number: 0
        {kEntryFrequency, "-20", false, 20, "20", true},
        {kEntryFrequency, "3000000", false, 2000000, "2000000", true},
        {kEntryAmplitude, "13", false, 12, "12", true},
        {kEntryAmplitude, "-13.5", false, -12, "-12", true},
        {kEntryAmplitude, "1.25", false, 1.25L, "1.25", false},
        {kEntryOffset, "20", false, 12, "12.0000", true},
        {kEntryOffset, "-0.5", false, -0.5L, "-0.5", false},
        {kEntryOffset, "1", true, 3, "3.0000", true}, // DC: the amplitude's magnitude
        {kEntryOffset, "-1", true, -3, "-3.0000", true},
        {kEntryOffset, "3", true, 3, "3", false},
        {kEntryIdle, "77", false, 77, "77", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.State) + " " + c.Text);
        // The idle row gets the limits 0 and 12 here, yet its 77 comes back unchanged, which shows
        // that no limit applies outside an entry.
        const Extended min = c.State == kEntryAmplitude || c.State == kEntryOffset ? -12 : 0;
        const Extended max = c.State == kEntrySymmetry    ? 100
                             : c.State == kEntryFrequency ? 2000000
                                                          : 12;
        const TEntryCorrection r = CorrectEntry(c.State, c.Text, min, max, c.Dc, amp);
        EXPECT_EQ(r.Value, c.Value);
        EXPECT_EQ(r.Text, c.After);
        EXPECT_EQ(r.Replaced, c.Replaced);
    }
    // Text that does not parse counts as 0. The decimals are those typed after the point, at most
    // 3, so "1.23456" gives 3 and a bare trailing point gives 0.
    EXPECT_EQ(EntryValue("abc"), 0);
    EXPECT_EQ(EntryDecimals("12"), 0);
    EXPECT_EQ(EntryDecimals("1."), 0);
    EXPECT_EQ(EntryDecimals("1.25"), 2);
    EXPECT_EQ(EntryDecimals("1.23456"), 3);
}

TEST(EntryCommit, AmplitudeOffsetDutyFrequency) {
    struct Case {
        Extended Value;
        uint8_t Att;
        int32_t Position;
        bool Negative;
    };
    // The strongest attenuator that still reaches the value wins, limits included: 0.12 is exactly
    // 12 / 100, so it takes attenuator 2 at full travel. 0.121 needs attenuator 1, and 0.121 * 10
    // / 12 * 1024 = 103.25 gives position 103. For -3 the magnitude sets the position, 3 / 12 *
    // 1024 = 256, and the sign is returned apart.
    for (const Case c : {Case{0.12L, 2, 1024, false}, Case{0.121L, 1, 103, false},
                         Case{1.2L, 1, 1024, false}, Case{1.21L, 0, 103, false},
                         Case{-3, 0, 256, true}, Case{0, 2, 0, false}, Case{12, 0, 1024, false}}) {
        SCOPED_TRACE(static_cast<double>(c.Value));
        const TAmplitudeCommit r = CommitAmplitude(c.Value, 12, 1024);
        EXPECT_EQ(r.Attenuator, c.Att);
        EXPECT_EQ(r.Position, c.Position);
        EXPECT_EQ(r.Negative, c.Negative);
    }
    // 1 / 12 * 2048 = 170.67, rounded to 171. The sign carries over to the position, and a value
    // far out of range ends at the slider's limit.
    EXPECT_EQ(CommitOffsetPosition(1, 12, 2048), 171);
    EXPECT_EQ(CommitOffsetPosition(-12, 12, 2048), -2048);
    EXPECT_EQ(CommitOffsetPosition(1e30L, 12, 2048), 2048);
    EXPECT_EQ(CommitDutyCycle(5.5L), 6);
    EXPECT_EQ(CommitDutyCycle(6.5L), 6); // halves to even
    EXPECT_EQ(CommitDutyCycle(33.4L), 33);
    // Values below 0.2 are raised to it and values above the second argument are lowered to that.
    // In between, the fraction is kept.
    EXPECT_EQ(CommitFrequency(0.1L, 2000000), 0.2L);
    EXPECT_EQ(CommitFrequency(3000000, 2000000), 2000000);
    EXPECT_EQ(CommitFrequency(1234.5L, 2000000), 1234.5L);
}

} // namespace
