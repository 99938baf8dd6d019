// The recorder's key and button rules: the key table, the horizontal zoom and
// move steps, the record-length steps, the vertical view cycle, the zoom
// box's gain limit and the double-click modes.
#include "instruments/recorder/transkeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace kardeno;

namespace {

const Extended kRootTwo = std::sqrt(Extended{2});
constexpr Extended Inf = std::numeric_limits<Extended>::infinity();
constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();

const std::vector<Extended> Lengths{32768, 20000, 10000, 5000, 2000, 1000, 500, 200, 100, 50};

} // namespace

// ------------------------------------------------------------ zoom and move

TEST(TransKeyRules, ZoomStepsGoByHalfOctavesAndDownStopsAtTheRecordEnd) {
    EXPECT_NEAR(TransZoomInStep(1), kRootTwo, 1e-12);
    EXPECT_NEAR(TransZoomInStep(TransZoomInStep(1)), 2, 1e-12);
    struct Case {
        int32_t L, O;
        Extended g, expected;
    } cases[] = {
        {1000, 0, 1.5, 1.0},       {1000, 600, 2, 2.5}, // the step (√2) would show past the end
        {1000, 1000, 2, kRootTwo},                      // O = L: no division by zero, bound 1
        {1000, 1200, 2, kRootTwo},                      // O past L (a cut record length)
        {1000, 0, 1, 1.0},                              // never wider than the record
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TransZoomOutBounded(c.L, c.O, c.g), c.expected, 1e-12)
            << "L " << c.L << " O " << c.O << " g " << c.g;
}

TEST(TransKeyRules, QuarterMovesStayOnTheQuarterGridInsideTheRecord) {
    EXPECT_EQ(TransQuarterSpan(10000, 2), 1250);
    struct Case {
        int32_t L, O;
        Extended g;
        int32_t left, right;
    } cases[] = {
        {10000, 1000, 2, 0, 1250},
        {10000, 3000, 2, 1250, 3750},
        {10000, 0, 2, 0, 1250},
        {10000, 4000, 2, 2500, 5000},
        {10000, 4900, 2, 2500, 5000}, // right never past L - L / g
        {10, 5, 8, 4, 6},             // quarter span rounds to 0: one sample
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TransMoveLeft(c.L, c.O, c.g), c.left) << "O " << c.O;
        EXPECT_EQ(TransMoveRight(c.L, c.O, c.g), c.right) << "O " << c.O;
    }
}

TEST(TransKeyRules, CtrlZoomsKeepTheRightEdge) {
    // Span 5000 from 3000: right edge 8000 kept.
    TTransHorView out = TransZoomOutKeepRight(10000, {2, 3000});
    EXPECT_EQ(out.Offset, 929);
    EXPECT_NEAR(out.Gain, kRootTwo, 1e-12);
    EXPECT_EQ(out.Offset + std::lround(10000 / out.Gain), 8000);
    // Too near the start: from 0 to the old right edge 6000.
    out = TransZoomOutKeepRight(10000, {2, 1000});
    EXPECT_EQ(out.Offset, 0);
    EXPECT_NEAR(out.Gain, 10000.0 / 6000, 1e-12);
    // At the record's start already: the right edge (8333) holds the gain.
    out = TransZoomOutKeepRight(10000, {1.2, 0});
    EXPECT_EQ(out.Offset, 0);
    EXPECT_NEAR(out.Gain, 10000.0 / 8333, 1e-12);

    auto in = TransZoomInKeepRight(10000, {2, 3000}, 100);
    ASSERT_TRUE(in);
    EXPECT_NEAR(in->Gain, 2 * kRootTwo, 1e-12);
    EXPECT_EQ(in->Offset, 4464);
    EXPECT_FALSE(TransZoomInKeepRight(10000, {2, 3000}, 2.5)); // beyond the scroll bar
}

// ------------------------------------------------------------ keys

TEST(TransKeyRules, KeyTableChoosesCommandAndChannel) {
    using C = TTransKeyCommand;
    const TShiftState none{}, shift{ssShift}, ctrl{ssCtrl}, alt{ssAlt}, shiftCtrl{ssShift, ssCtrl};
    const TTransKeyState two{2, false, false}, four{4, false, false}, one{1, false, false};
    struct Case {
        uint16_t key;
        TShiftState shift;
        TTransKeyState state;
        TTransKey expected;
    } cases[] = {
        // The channel by modifiers.
        {'A', none, four, {C::CouplingAC, 1}},
        {'A', shift, four, {C::CouplingAC, 2}},
        {'D', ctrl, four, {C::CouplingDC, 3}},
        {'D', shiftCtrl, four, {C::CouplingDC, 4}},
        {'I', alt, four, {C::Invert, 1}},
        {'I', shiftCtrl, four, {C::Invert, 4}},
        {VK_F5, ctrl, four, {C::PreviousRange, 3}},
        {VK_F6, shiftCtrl, four, {C::NextRange, 4}},
        // Two channels or fewer: F5 and F6 on channel 1, F7 and F8 on 2.
        {VK_F5, ctrl, two, {C::PreviousRange, 1}},
        {VK_F6, shift, two, {C::NextRange, 1}},
        {VK_F7, none, two, {C::PreviousRange, 2}},
        {VK_F8, none, two, {C::NextRange, 2}},
        {VK_F8, shift, two, {}},
        {VK_F7, none, four, {}},
        // Arrows.
        {VK_UP, shift, two, {C::ZoomIn}},
        {VK_DOWN, none, two, {C::ZoomOut}},
        {VK_LEFT, none, two, {C::MoveLeft}},
        {VK_LEFT, shift, two, {}},
        {VK_LEFT, ctrl, two, {C::ZoomOutKeepRight}},
        {VK_LEFT, alt, two, {C::ZoomIn}},
        {VK_RIGHT, none, two, {C::MoveRight}},
        {VK_RIGHT, shift, two, {}},
        {VK_RIGHT, ctrl, two, {C::ZoomInKeepRight}},
        {VK_RIGHT, alt, two, {C::ZoomOut}},
        // References: only buttons the instrument has.
        {'1', none, one, {C::Reference, 1}},
        {'2', none, one, {}},
        {'2', none, two, {C::Reference, 2}},
        {'4', none, two, {}},
        {'3', alt, four, {}},
        {'R', none, two, {C::Reference, 1}},
        {'R', shift, two, {C::Reference, 2}},
        {'R', shift, one, {C::Reference, 0}}, // re-applies the buttons only
        {'R', alt, two, {}},
        // Print only with exactly Ctrl and a printer.
        {'P', ctrl, two, {}},
        {'P', ctrl, {2, false, true}, {C::Print}},
        {'P', shiftCtrl, {2, false, true}, {}},
        {'S', ctrl, two, {C::Start}},
        {VK_SPACE, none, two, {C::Start}},
        {'T', alt, two, {C::FullTime}},
        {VK_F1, shift, two, {C::Help}},
        {VK_F11, none, two, {C::RecordLengthDown}},
        {VK_F12, none, two, {C::RecordLengthUp}},
        {VK_F12, ctrl, two, {}},
        {'Q', none, two, {}},
        // During a record only S, which stops.
        {'S', none, {2, true, true}, {C::Stop}},
        {'S', shift, {2, true, true}, {C::Stop}},
        {VK_SPACE, none, {2, true, true}, {}},
        {'A', none, {2, true, true}, {}},
        {'P', ctrl, {2, true, true}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransKeyCommand(c.key, c.shift, c.state), c.expected)
            << "key " << c.key << " shift " << int(c.shift.Bits());
}

// ------------------------------------------------------------ record lengths

TEST(TransKeyRules, RecordLengthKeysStepThroughTheTable) {
    struct Case {
        Extended length;
        std::optional<int> down, up; // indices into Lengths
    } cases[] = {
        {1000, 6, 4},             // 500, 2000
        {50, std::nullopt, 8},    // the smallest: F11 stays
        {32768, 1, std::nullopt}, // the largest: F12 stays
        {1500, 5, 4},             // between: the nearer entries
        {40000, 0, std::nullopt}, // above every entry
        {30, 9, 9},               // below every entry: the smallest
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TransRecordLengthDown(Lengths, c.length), c.down) << c.length;
        EXPECT_EQ(TransRecordLengthUp(Lengths, 0, c.length), c.up) << c.length;
    }
    // The search for an equal entry starts at the first length shown.
    EXPECT_EQ(TransRecordLengthUp(Lengths, 2, 10000), 1);
    EXPECT_EQ(TransRecordLengthDown({}, 1000), std::nullopt);
    EXPECT_EQ(TransRecordLengthUp({}, 0, 1000), std::nullopt);
}

// ------------------------------------------------------------ vertical views

TEST(TransKeyRules, FullViewClicksCycleThroughFullTopBottomAndUser) {
    const Extended range = 2;
    // A view dragged to (0.3, 1.7): the button shows the user view (4).
    TTransVertView now{0.3, 1.7};
    TTransVertView user{0, 1};
    int32_t tag = 4;
    const TTransVertView expected[] = {{0, 1}, {1, 0.5}, {-1, 0.5}, {0.3, 1.7}, {0, 1}};
    const int32_t tags[] = {1, 2, 3, 4, 1};
    for (int i = 0; i < 5; ++i) {
        const TTransFullViewClick click = TransFullViewClick(tag, now, range, user);
        EXPECT_EQ(click.Tag, tags[i]) << "click " << i;
        EXPECT_EQ(click.View, expected[i]) << "click " << i;
        EXPECT_EQ(click.User, (TTransVertView{0.3, 1.7})) << "click " << i;
        now = click.View;
        user = click.User;
        tag = click.Tag;
    }
    // A click that changed nothing leaves Tag 0: the next click is full.
    EXPECT_EQ(TransFullViewClick(0, {0, 1}, range, user).Tag, 1);
    // The popup's wish for the full view: Tag 4 wraps to 1.
    EXPECT_EQ(TransFullViewClick(7, {1, 0.5}, range, user).View, (TTransVertView{0, 1}));
}

TEST(TransKeyRules, ZoomBoxGainIsHeldAtFourAndBadGainsKeepTheView) {
    struct Case {
        Extended offset, gain;
        std::optional<TTransVertView> expected;
    } cases[] = {
        {0.2, 8, TTransVertView{0.1, 4}},
        {0.2, 4, TTransVertView{0.2, 4}},
        {-0.5, 0.25, TTransVertView{-0.5, 0.25}},
        {0.2, 0, std::nullopt},
        {0.2, Inf, std::nullopt},
        {0.2, NaN, std::nullopt},
        {NaN, 2, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransZoomChannelView(c.offset, c.gain), c.expected) << c.gain;
}

// ------------------------------------------------------------ display clicks

TEST(TransKeyRules, DoubleClickSidesSwitchOneChannelButNeverBoth) {
    struct Case {
        TMeasureMode mode;
        int side;
        TMeasureMode expected;
    } cases[] = {
        {mCh1, 1, mCh1},       {mCh1, 2, mCh12},  {mCh2, 1, mCh12}, {mCh2, 2, mCh2},
        {mCh12, 1, mCh2},      {mCh12, 2, mCh1},  {mXY, 1, mCh2},   {mXY, 2, mCh1},
        {mCh1234, 1, mCh1234}, {mCh12, 0, mCh12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransDoubleClickMode(c.mode, c.side), c.expected)
            << int(c.mode) << " side " << c.side;
    // Graph from 40, 400 wide; trigger symbols 10 and 12 wide.
    EXPECT_EQ(TransClickZone(29, 40, 400, 10, 12), 1);
    EXPECT_EQ(TransClickZone(30, 40, 400, 10, 12), 0);
    EXPECT_EQ(TransClickZone(452, 40, 400, 10, 12), 0);
    EXPECT_EQ(TransClickZone(453, 40, 400, 10, 12), 2);
}
