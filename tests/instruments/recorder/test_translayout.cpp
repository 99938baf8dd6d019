// The recorder window's plain rules: button-bar layout, channel views,
// caption, cursor restore and read-out texts.
#include "instruments/recorder/translayout.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kardeno;

namespace {

// Sets only the width, channel count and mode. All other input fields keep their struct defaults,
// so the literal positions below also depend on those defaults: changing a default button width
// moves them.
TTransLayoutInput Input(int channels, int width, bool simple = false) {
    TTransLayoutInput in;
    in.ButtonBarWidth = width;
    in.Channels = channels;
    in.SimpleMode = simple;
    return in;
}

} // namespace

// Neighbours in the left group share a one-pixel border: with 21-pixel buttons, 2 + 21 - 1 = 22,
// then 42, then 62.
TEST(TransLayout, OneChannelLeftAxisPlacesEveryButton) {
    TTransLayout l = LayTransButtons(Input(1, 835));
    EXPECT_EQ(l.InvertLeft[1], 2);
    EXPECT_EQ(l.CouplingLeft[1], 22);
    EXPECT_EQ(l.FullViewLeft[1], 42);
    EXPECT_EQ(l.ProbeLeft[1], 62);
    // L is measured from the end of the full-view button, not from the probe button: 42 + 21 + 3 =
    // 66.
    EXPECT_EQ(l.L, 66);
    // The row starts 6 past L. Buttons of one group overlap by a pixel, and a new group starts
    // after a gap of 2: 72 + 21 + 2 = 95 for Stop, then 95 + 21 - 1 = 115 for Start.
    EXPECT_EQ(l.Comment, 72);
    EXPECT_EQ(l.Stop, 95);
    EXPECT_EQ(l.Start, 115);
    EXPECT_EQ(l.TimebaseFullView, 138);
    EXPECT_EQ(l.CopyToRef, 161);
    EXPECT_EQ(l.Ref[1], 181);
    // One channel: only the first reference button is placed.
    EXPECT_EQ(l.Ref[2], -1);
    EXPECT_EQ(l.Ref[3], -1);
    EXPECT_EQ(l.ReadWav, 202);
    EXPECT_EQ(l.SaveWav, 222);
    EXPECT_EQ(l.Zoom, 245);
    EXPECT_EQ(l.Interpolation, 265);
    EXPECT_EQ(l.Print, 288);
    EXPECT_EQ(l.Erase, 311);
    // Channels the instrument lacks are not placed.
    EXPECT_EQ(l.InvertLeft[2], -1);
}

// Start comes before Stop here, the reverse of the full layout. Buttons left out must report -1
// rather than a stale or zero position.
TEST(TransLayout, SimpleModeIsCommentStartStopErase) {
    TTransLayout l = LayTransButtons(Input(1, 835, true));
    EXPECT_EQ(l.Comment, 94);
    EXPECT_EQ(l.Start, 117);
    EXPECT_EQ(l.Stop, 137);
    EXPECT_EQ(l.Erase, 160);
    // The sum is 87, the same as the span from Comment at 94 to the end of Erase at 160 + 21 =
    // 181.
    EXPECT_EQ(l.W, 21 + 2 + 21 - 1 + 21 + 2 + 21);
    for (int place : {l.TimebaseFullView, l.CopyToRef, l.Ref[1], l.ReadWav, l.SaveWav, l.Zoom,
                      l.Interpolation, l.Print})
        EXPECT_EQ(place, -1);
}

// The right group starts 3 pixels inside the bar's end, 600 - 21 - 3 = 576, and each further
// button goes one width less the shared pixel to the left.
TEST(TransLayout, RightAxisGroupIsBuiltLeftwardsAndTheMiddleCentred) {
    TTransLayoutInput in = Input(2, 600);
    in.AxisRight[2] = true;
    TTransLayout l = LayTransButtons(in);
    EXPECT_EQ(l.InvertLeft[2], 576);
    EXPECT_EQ(l.CouplingLeft[2], 556);
    EXPECT_EQ(l.FullViewLeft[2], 536);
    EXPECT_EQ(l.ProbeLeft[2], 514);
    EXPECT_EQ(l.R, 533);
    EXPECT_EQ(l.L, 66);
    EXPECT_EQ(l.W, 314);
    // Both halves are integer divisions done separately: (66 + 533) / 2 = 299 and 314 / 2 = 157,
    // which gives 142. Halving the combined difference could land a pixel off.
    EXPECT_EQ(l.Comment, 142);
    EXPECT_EQ(l.Stop, 165);
    EXPECT_EQ(l.Start, 185);
    EXPECT_EQ(l.Ref[2], l.Ref[1] + 19 - 1);
    EXPECT_EQ(l.Ref[3], -1);
    EXPECT_EQ(l.ReadWav, l.Ref[2] + 19 + 2);
}

// In simple mode the limits come from the probe buttons, 23 wide, instead of the full-view
// buttons, so L is 88 here and not 66.
TEST(TransLayout, SimpleModeCentresBetweenTheProbeButtons) {
    TTransLayoutInput in = Input(2, 600, true);
    in.AxisRight[2] = true;
    TTransLayout l = LayTransButtons(in);
    EXPECT_EQ(l.ProbeLeft[2], 514);
    EXPECT_EQ(l.L, 62 + 23 + 3);
    EXPECT_EQ(l.R, 514 - 3);
    EXPECT_EQ(l.Comment, (88 + 511) / 2 - l.W / 2);
    // Both axes left: channel 2's probe button still goes left of its
    // full-view button, and R follows it.
    TTransLayoutInput left = Input(2, 600, true);
    TTransLayout m = LayTransButtons(left);
    EXPECT_EQ(m.ProbeLeft[2], 42 - 23 + 1);
    EXPECT_EQ(m.R, 20 - 3);
}

TEST(TransLayout, LastChannelOnASideGivesItsEnd) {
    // Four channels, 1 and 2 left, 3 and 4 right: L from channel 2, R from
    // channel 4; all four reference buttons are placed.
    TTransLayoutInput in = Input(4, 835);
    // A width of its own shows which channel sets L: channel 2 gives 75, while channel 1 with its
    // 21-pixel button would give 66.
    in.FullViewWidth[2] = 30;
    in.AxisRight[3] = in.AxisRight[4] = true;
    // The wider button shifts channel 4's whole group left, so R can be told apart from the one
    // channel 3 would give.
    in.InvertWidth[4] = 25;
    TTransLayout l = LayTransButtons(in);
    EXPECT_EQ(l.L, 42 + 30 + 3);
    EXPECT_EQ(l.InvertLeft[4], 835 - 25 - 3);
    EXPECT_EQ(l.R, l.FullViewLeft[4] - 3);
    EXPECT_EQ(l.Ref[4], l.Ref[3] + 19 - 1);
    EXPECT_EQ(l.ReadWav, l.Ref[4] + 19 + 2);
    // Odd sums truncate toward zero.
    EXPECT_EQ(l.Comment, (l.L + l.R) / 2 - l.W / 2);
}

// Only the mode changes between cases and no axis is moved to the right, so the rows must follow
// from the mode alone.
TEST(TransLayout, RowsByMeasureMode) {
    struct Case {
        TMeasureMode mode;
        int rows[4];
    } cases[] = {
        {mCh123, {2, 24, 2, 2}}, {mCh124, {2, 24, 2, 2}},   {mCh134, {2, 2, 24, 2}},
        {mCh234, {2, 2, 24, 2}}, {mCh1234, {2, 24, 2, 24}}, {mXY, {2, 2, 24, 24}},
        {mCh12, {2, 2, 2, 2}},   {mCh34, {2, 2, 2, 2}},     {mNone, {2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        TTransLayoutInput in = Input(4, 835);
        in.Mode = c.mode;
        TTransLayout l = LayTransButtons(in);
        // The layout arrays are indexed by channel number from 1, the table from 0.
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(l.Row[n], c.rows[n - 1]) << int(c.mode) << " ch " << n;
    }
}

TEST(TransLayout, MinimumClientSizeByDensity) {
    TTransLayoutInput in = Input(2, 600);
    EXPECT_EQ(LayTransButtons(in).MinClientWidth, 477);
    in.StandardDpi = false;
    EXPECT_EQ(LayTransButtons(in).MinClientWidth, 497);
    EXPECT_EQ(LayTransButtons(in).MinClientHeight, 300);
}

// With a range of 2 the top and bottom views need offset +1 or -1 together with gain 0.5, and the
// full view needs offset 0 with gain 1. A pair that matches in only one value, such as 1.0 with
// gain 1, is the user view.
TEST(TransViews, ExactComparesPickTheView) {
    const Extended sens = 2;
    // The next representable value above 1. A compare with a tolerance would take it for the top
    // view and fail the fourth case.
    const Extended above = std::nextafter(1.0L, 2.0L);
    struct Case {
        Extended offset, gain;
        int view;
        const char* glyph;
        int32_t hint;
    } cases[] = {
        {0, 1, 1, "FULL_BMP", 21157},     {1.0, 0.5, 2, "TOP_BMP", 21268},
        {-1.0, 0.5, 3, "BOT_BMP", 21379}, {above, 0.5, 4, "USER_BMP", 21490},
        {0, 0.5, 4, "USER_BMP", 21490},   {1.0, 1, 4, "USER_BMP", 21490},
    };
    for (const Case& c : cases) {
        int view = TransChannelView(c.offset, c.gain, sens);
        EXPECT_EQ(view, c.view) << double(c.offset) << " " << double(c.gain);
        EXPECT_STREQ(TransViewGlyph(view), c.glyph);
        EXPECT_EQ(TransViewHintSlot(view), c.hint);
    }
    // Before the first refresh (Tag 0) a button shows the full view.
    EXPECT_STREQ(TransViewGlyph(0), "FULL_BMP");
    EXPECT_EQ(TransViewHintSlot(0), 21157);
}

// With withName set, the caption is built from the file argument and the current caption is
// ignored; an empty file leaves out the brackets. Otherwise the file part is taken from the first
// opening bracket of the current caption, so nested brackets survive.
TEST(TransCaptionRule, TableOfCaptions) {
    struct Case {
        const char* title;
        const char* current;
        bool withName;
        const char* file;
        bool usb;
        const char* caption;
    } cases[] = {
        {"Trans", "", true, "/d/RecText 1.DAT", true, "Trans  [SN# 12345]  (/d/RecText 1.DAT)"},
        {"Trans", "", true, "/d/RecText 1.DAT", false, "Trans  (/d/RecText 1.DAT)"},
        {"Trans", "x", true, "", true, "Trans  [SN# 12345]"},
        {"Trans", "x", true, "", false, "Trans"},
        {"Rec", "Trans  [SN# 12345]  (/d/RecText 1.DAT)", false, "", true,
         "Rec  [SN# 12345]  (/d/RecText 1.DAT)"},
        {"Rec", "Trans  (/d/RecText 1.DAT)", false, "", false, "Rec (/d/RecText 1.DAT)"},
        {"Rec", "Trans", false, "", false, "Rec"},
        // The file part is kept as it stands, and a name given is ignored.
        {"Rec", "Trans (A(B))", false, "/X.DAT", false, "Rec (A(B))"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransCaption(c.title, c.current, c.withName, c.file, c.usb, 12345), c.caption)
            << c.current;
}

TEST(TransCursorRule, RestoreFromTheStoredEntry) {
    const int32_t L = 1000;
    // These give a voltage limit of 1.5 x 80 = 120, which is itself still accepted, and fallback
    // voltages of 8 / 2 = 4 and -4.
    const Extended largest = 80, sens = 8;
    struct Case {
        TCursorPositions stored;
        TCursorPositions restored;
        bool quarter;
    } cases[] = {
        // Within the record and the voltage limit: as stored.
        {{100, 900, 2.5, -1.5}, {100, 900, 2.5, -1.5}, false},
        {{100, 1000, 120, -1.5}, {100, 1000, 120, -1.5}, false},
        // Left voltage above 1.5 x the largest range: quarters, +-sens/2.
        {{100, 900, 120.5, -1.5}, {250, 750, 4, -4}, true},
        // Sample numbers beyond the record: quarters, stored voltages.
        {{100, 1001, 2.5, -1.5}, {250, 750, 2.5, -1.5}, true},
        {{5000, 900, 2.5, -1.5}, {250, 750, 2.5, -1.5}, true},
        // No voltage stored (NaN): quarters at +-sens/2.
        {{100, 900, NAN, 0}, {250, 750, 4, -4}, true},
    };
    // Bad sample numbers replace only the places, while a bad voltage replaces places and voltages
    // together. NaN makes every ordered compare false, so a plain "greater than the limit" check
    // would let it through.
    for (const Case& c : cases) {
        TTransCursorRestore r = TransRestoreCursors(c.stored, L, largest, sens);
        EXPECT_EQ(r.Cursors, c.restored) << c.stored.LeftCursorSampleNr;
        EXPECT_EQ(r.bQuarterPlaces, c.quarter);
    }
}

// The bit count is appended for types 18 and 23 but not for 9 or 24, so the last two type cases
// fix the upper edge of that range.
TEST(TransTexts, ReadOutAndUnitLabels) {
    EXPECT_EQ(TransSampleTimeText(0.1, " /S", 9, 12, " bit"), "100.00m /S");
    EXPECT_EQ(TransSampleTimeText(0.1, " /S", 18, 12, " bit"), "100.00m /S @ 12 bit");
    EXPECT_EQ(TransSampleTimeText(2, "s", 23, 16, "b"), "2.00s @ 16b");
    EXPECT_EQ(TransSampleTimeText(2, "s", 24, 16, "b"), "2.00s");
    EXPECT_EQ(TransRecordLengthText(1000, " samples"), "1000 samples");
    EXPECT_EQ(TransMathLabelSlot(mmNone), 5228);
    EXPECT_EQ(TransMathLabelSlot(mmCh1plusCh2), 5264);
    EXPECT_EQ(TransMathLabelSlot(mmCh1MinCh2), 5300);
    EXPECT_EQ(TransMathLabelSlot(mmCh2MinCh1), 5336);
    // The product has no label slot of its own and yields 0, unlike mmNone, which has a real slot.
    EXPECT_EQ(TransMathLabelSlot(mmCh1MulCh2), 0);
    EXPECT_EQ(TransUnitLabelText("V"), " V");
    EXPECT_EQ(TransUnitLabelText("kOhms"), " kOhms");
    // The unit is cut to five characters after the leading space: "kOhms" just fits, and the sixth
    // character here is dropped.
    EXPECT_EQ(TransUnitLabelText("Volts!"), " Volts");
    EXPECT_EQ(TransChannelUnitLabelText("Ch 2", "mV"), " Ch 2\n mV ");
}
