// The spectrum window's key arithmetic and its other plain rules: the
// half-octave zoom grid, scrolling, zooms that keep an edge, the list steps,
// cursor restoring, the zoom box clamp, the reference mode, the channel
// toggle, the cursor store rate and the DFT progress figures.
#include "instruments/spectrum/spectrlogic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace kardeno;

namespace {

constexpr Extended kNoLimit = std::numeric_limits<Extended>::infinity();

TEST(SpectrumKeys, ArrowTable) {
    const TShiftState none{}, shift{ssShift}, ctrl{ssCtrl}, alt{ssAlt};
    const TShiftState shiftCtrl{ssShift, ssCtrl};
    struct Case {
        uint16_t Key;
        TShiftState Shift;
        TSpectrumArrow Action;
    };
    const Case cases[] = {
        {VK_LEFT, none, TSpectrumArrow::ScrollLeft},
        {VK_LEFT, shift, TSpectrumArrow::None},
        {VK_LEFT, ctrl, TSpectrumArrow::ZoomOutRightEdge},
        {VK_LEFT, alt, TSpectrumArrow::ZoomIn},
        {VK_LEFT, shiftCtrl, TSpectrumArrow::ScrollLeft},
        {VK_RIGHT, none, TSpectrumArrow::ScrollRight},
        {VK_RIGHT, shift, TSpectrumArrow::None},
        {VK_RIGHT, ctrl, TSpectrumArrow::ZoomInRightEdge},
        {VK_RIGHT, alt, TSpectrumArrow::ZoomOut},
        {VK_UP, shiftCtrl, TSpectrumArrow::ZoomIn},
        {VK_DOWN, alt, TSpectrumArrow::ZoomOut},
        {VK_ESCAPE, none, TSpectrumArrow::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Key << " " << int(c.Shift.Bits()));
        EXPECT_EQ(SpectrumArrowAction(c.Key, c.Shift), c.Action);
    }
}

TEST(SpectrumKeys, ViewSteps) {
    const Extended r2 = std::sqrt(2.0L);
    struct Case {
        const char* Name;
        TSpectrumArrow Action;
        TSpectrumHorView Before;
        Extended MaxGain;
        bool Acts;
        TSpectrumHorView After;
    };
    const Case cases[] = {
        // The last screen stops at the end of the spectrum: 256 - 85.
        {"right clamps", TSpectrumArrow::ScrollRight, {3, 170}, kNoLimit, true, {3, 171}},
        {"left to start", TSpectrumArrow::ScrollLeft, {2, 10}, kNoLimit, true, {2, 0}},
        {"left by step", TSpectrumArrow::ScrollLeft, {2, 100}, kNoLimit, true, {2, 64}},
        // down(1) = 0.707 is raised to B / (B - O) = 1.
        {"down at 1", TSpectrumArrow::ZoomOut, {1, 0}, kNoLimit, true, {1, 0}},
        {"down bound", TSpectrumArrow::ZoomOut, {4, 200}, kNoLimit, true, {256.0L / 56, 200}},
        {"up from 1", TSpectrumArrow::ZoomIn, {1, 0}, kNoLimit, true, {r2, 0}},
        {"up from 3", TSpectrumArrow::ZoomIn, {3, 0}, kNoLimit, true, {4, 0}},
        {"up unbounded", TSpectrumArrow::ZoomIn, {1024, 0}, 2, true, {1024 * r2, 0}},
        {"ctrl right", TSpectrumArrow::ZoomInRightEdge, {1, 0}, 64, true, {r2, 75}},
        {"ctrl right over bar", TSpectrumArrow::ZoomInRightEdge, {1, 0}, 1.2L, false, {}},
        {"ctrl left", TSpectrumArrow::ZoomOutRightEdge, {4, 100}, kNoLimit, true, {2 * r2, 73}},
        // Not enough room left of the view: the gain that shows bins 0 on.
        {"ctrl left short",
         TSpectrumArrow::ZoomOutRightEdge,
         {4, 10},
         kNoLimit,
         true,
         {256.0L / 74, 0}},
        {"none", TSpectrumArrow::None, {2, 10}, kNoLimit, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto v = SpectrumArrowStep(c.Action, 256, c.Before, c.MaxGain);
        ASSERT_EQ(v.has_value(), c.Acts);
        if (!v) continue;
        EXPECT_NEAR(static_cast<double>(v->Gain), static_cast<double>(c.After.Gain), 1e-9);
        EXPECT_EQ(v->Offset, c.After.Offset);
    }
    // No bins, no gain: nothing, and no division by zero.
    EXPECT_FALSE(SpectrumArrowStep(TSpectrumArrow::ScrollLeft, 0, {1, 0}, kNoLimit));
    EXPECT_FALSE(SpectrumArrowStep(TSpectrumArrow::ScrollRight, 256, {0, 0}, kNoLimit));
    // A quarter screen below one bin does not scroll.
    EXPECT_FALSE(SpectrumArrowStep(TSpectrumArrow::ScrollRight, 256, {2048, 0}, kNoLimit));
}

TEST(SpectrumKeys, KeyChannelFromModifiers) {
    EXPECT_EQ(SpectrumKeyChannel({}), 1);
    EXPECT_EQ(SpectrumKeyChannel({ssShift}), 2);
    EXPECT_EQ(SpectrumKeyChannel({ssCtrl}), 3);
    EXPECT_EQ(SpectrumKeyChannel({ssShift, ssCtrl}), 4);
    EXPECT_EQ(SpectrumKeyChannel({ssAlt}), 1);
    EXPECT_EQ(SpectrumKeyChannel({ssShift, ssAlt}), 1);
}

// 24 rates, highest first: 200 MHz / 2^i.
std::vector<Extended> Rates() {
    std::vector<Extended> t;
    for (int i = 0; i < 24; ++i)
        t.push_back(200e6L / (1 << i));
    return t;
}

TEST(SpectrumKeys, SampleFrequencySteps) {
    const std::vector<Extended> t = Rates();
    const int n = 24;
    struct Case {
        const char* Name;
        int Index; // -1: a rate above every entry; -2: between entries 5 and 6
        bool Next;
        bool SingleTop;
        TMeasureMode Mode;
        std::optional<int> Expected;
    };
    const Case cases[] = {
        {"F3 middle", 5, true, false, mCh12, 6},
        {"F3 last selectable", 22, true, false, mCh12, std::nullopt},
        {"F4 at top", 0, false, false, mCh1, std::nullopt},
        {"F4 middle", 5, false, false, mCh12, 4},
        {"F4 to single-channel top, Ch2", 1, false, true, mCh2, 1},
        {"F4 to single-channel top, Ch1", 1, false, true, mCh1, 0},
        {"F4 top rate for all channels", 1, false, false, mCh2, 0},
        {"above every entry", -1, true, false, mCh12, 1},
        {"above every entry F4", -1, false, false, mCh12, std::nullopt},
        {"between entries", -2, true, false, mCh12, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Extended f = c.Index == -1   ? 400e6L
                           : c.Index == -2 ? (t[5] + t[6]) / 2
                                           : t[static_cast<size_t>(c.Index)];
        EXPECT_EQ(SpectrumFrequencyStep(t, n, f, c.Next, c.SingleTop, c.Mode), c.Expected);
    }
    // A rate above every entry ends at index 0.
    EXPECT_EQ(SpectrumFrequencyIndex(t, n, 400e6L), 0);
    // The last item is never a start: the search starts below n - 2 and
    // takes the first rate above.
    EXPECT_EQ(SpectrumFrequencyIndex(t, n, t[23]), 21);
    // Fewer than two items: both keys do nothing.
    EXPECT_FALSE(SpectrumFrequencyStep(t, 1, t[0], true, false, mCh1));
    EXPECT_FALSE(SpectrumFrequencyStep(t, 1, t[0], false, false, mCh1));
    EXPECT_FALSE(SpectrumFrequencyStep({}, 24, 1000, true, false, mCh1));
}

TEST(SpectrumKeys, RecordLengthSteps) {
    const std::vector<Extended> t = {65520, 32768, 16384, 8192, 4096, 2048, 1024, 512, 256};
    const int n = static_cast<int>(t.size());
    EXPECT_EQ(SpectrumRecordLengthStep(t, n, 1024, true), 7);  // 512
    EXPECT_EQ(SpectrumRecordLengthStep(t, n, 1024, false), 5); // 2048
    EXPECT_FALSE(SpectrumRecordLengthStep(t, n, 256, true));
    EXPECT_FALSE(SpectrumRecordLengthStep(t, n, 65520, false));
    EXPECT_EQ(SpectrumRecordLengthStep(t, n, 65520, true), 1);
    // Below every entry: the search ends at the last item.
    EXPECT_FALSE(SpectrumRecordLengthStep(t, n, 100, true));
    EXPECT_EQ(SpectrumRecordLengthStep(t, n, 100, false), n - 2);
    EXPECT_FALSE(SpectrumRecordLengthStep({}, 0, 1024, true));
}

// ------------------------------------------------------------ cursors, zoom, references

TEST(SpectrumCursorRestore, NeverPlacedStoredAndBeyondRecord) {
    const Extended neverPlaced = 1.5 * 20;
    // Never placed: default bins, levels from the sensitivity.
    const TSpectrumCursorPlace fresh =
        SpectrumCursorRestore({-1, -1, 40, 40}, neverPlaced, 256, 1000, 2.0);
    EXPECT_EQ(fresh, (TSpectrumCursorPlace{64, 192, 3.0, 1.0}));
    // Stored: back exactly.
    const TSpectrumCursorPlace stored{10, 90, 0.25, -0.5};
    EXPECT_EQ(SpectrumCursorRestore(stored, neverPlaced, 256, 1000, 2.0), stored);
    // A stored bin beyond the record: default bins, stored levels.
    EXPECT_EQ(SpectrumCursorRestore({10, 900, 0.25, -0.5}, neverPlaced, 256, 512, 2.0),
              (TSpectrumCursorPlace{64, 192, 0.25, -0.5}));
}

// A unit change keeps a cursor on its level: volts and dBV both ways; no
// level of 0 V or below, nor one under the scale's floor, has decibels
// beneath the floor.
TEST(SpectrumCursorLevels, IntoTheOtherUnit) {
    const double rms = 0.5 / std::sqrt(2.0);
    const struct {
        Extended Level;
        bool ToDecibels;
        double Expected;
    } cases[] = {
        {rms, true, -9.0309},   {1, true, 0},       {10, true, 20},
        {0, true, -80},         {-0.2L, true, -80}, {1e-6L, true, -80},
        {-9.0309L, false, rms}, {0, false, 1},      {-80, false, 1e-4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.Level));
        EXPECT_NEAR(static_cast<double>(SpectrumLevelInUnit(c.Level, c.ToDecibels, -80)),
                    c.Expected, 1e-4 * std::max(1.0, std::fabs(c.Expected)));
    }
}

TEST(SpectrumZoom, VerticalGainHeldAtFour) {
    const TSpectrumVertView big = SpectrumZoomVertical(8, 0.1L);
    EXPECT_DOUBLE_EQ(static_cast<double>(big.Gain), 4.0);
    EXPECT_NEAR(static_cast<double>(big.Offset), 0.05, 1e-15);
    const TSpectrumVertView ok = SpectrumZoomVertical(4, 0.1L);
    EXPECT_DOUBLE_EQ(static_cast<double>(ok.Gain), 4.0);
    EXPECT_NEAR(static_cast<double>(ok.Offset), 0.1, 1e-15);
}

TEST(SpectrumReferences, ModeFromButtons) {
    EXPECT_EQ(SpectrumReferenceMode({true, false, true, false}), 5);
    EXPECT_EQ(SpectrumReferenceMode({false, false, false, false}), 0);
    EXPECT_EQ(SpectrumReferenceMode({true, true, true, true}), 15);
    EXPECT_EQ(SpectrumReferenceMode({false, false, false, true}), 8);
}

TEST(SpectrumChannelToggle, ModesTable) {
    struct Case {
        TMeasureMode Mode;
        int Channel;
        TMeasureMode Expected;
    };
    const Case cases[] = {
        {mCh1, 1, mCh1},       {mCh2, 1, mCh12},  {mCh12, 1, mCh2}, {mXY, 1, mCh2},
        {mCh2, 2, mCh2},       {mCh1, 2, mCh12},  {mCh12, 2, mCh1}, {mXY, 2, mCh1},
        {mCh1234, 1, mCh1234}, {mCh12, 0, mCh12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpectrumToggleChannel(c.Mode, c.Channel), c.Expected)
            << static_cast<int>(c.Mode) << " ch " << c.Channel;
}

TEST(SpectrumDrag, HoldsOnlyLongFastRecords) {
    EXPECT_FALSE(SpectrumDragHolds(8192, 1000));
    EXPECT_TRUE(SpectrumDragHolds(8192, 100000));
    EXPECT_FALSE(SpectrumDragHolds(4096, 100000));
    EXPECT_FALSE(SpectrumDragHolds(8192, 8192));
}

TEST(SpectrumCursorRate, OncePer250MsOutsideHold) {
    bool any = false;
    uint64_t last = 0;
    std::vector<uint64_t> stored;
    for (uint64_t t = 0; t <= 600; t += 100)
        if (CursorStoreDue(t, false, any, last)) stored.push_back(t);
    EXPECT_EQ(stored, (std::vector<uint64_t>{0, 300, 600}));
    bool holdAny = false;
    uint64_t holdLast = 0;
    int count = 0;
    for (uint64_t t = 0; t <= 600; t += 100)
        count += CursorStoreDue(t, true, holdAny, holdLast) ? 1 : 0;
    EXPECT_EQ(count, 7);
}

TEST(DFTProgress, BarsAndRemainingTime) {
    // Two sources of 1000 bins each, the second half-way: 2.4 s remain.
    const TDFTProgressView v = DFTProgress(500, 1000, 2000, 2, 6000);
    ASSERT_TRUE(v.Valid);
    EXPECT_EQ(v.Current, 50);
    EXPECT_EQ(v.Total, 75);
    ASSERT_TRUE(v.EtaValid);
    EXPECT_NEAR(static_cast<double>(v.EtaSeconds), 3.0, 1e-9);
    // Remaining 2.4 s: 3.4 written without decimals.
    const TDFTProgressView w = DFTProgress(1000, 0, 2000, 1, 2500);
    EXPECT_NEAR(static_cast<double>(w.EtaSeconds), 3.5, 1e-9);
    // The first call has done nothing yet: no estimate.
    EXPECT_FALSE(DFTProgress(0, 0, 2000, 2, 10).EtaValid);
    // Nothing to do (record length equal to the pre-trigger count).
    EXPECT_FALSE(DFTProgress(0, 0, 0, 1, 10).Valid);
    EXPECT_FALSE(DFTProgress(0, 0, -1, 1, 10).Valid);
    EXPECT_FALSE(DFTProgress(0, 0, 100, 0, 10).Valid);
    // Bars stay in 0..100 when the work overruns the estimate.
    const TDFTProgressView over = DFTProgress(5000, 1000, 2000, 2, 10);
    EXPECT_EQ(over.Current, 100);
    EXPECT_EQ(over.Total, 100);
}

} // namespace

namespace {

TEST(SpectrumViewMenuCaption, AfterBarWithoutMarkChannelOne) {
    EXPECT_EQ(
        SpectrumViewMenuCaption("Full view Ch#|Full view of Ch# (right click)", " (right click)"),
        "Full view of Ch1");
    // Only the first occurrence of the mark goes; no bar keeps the whole text.
    EXPECT_EQ(SpectrumViewMenuCaption("a|b-x-x", "-x"), "b-x");
    EXPECT_EQ(SpectrumViewMenuCaption("no bar #", ""), "no bar 1");
    EXPECT_EQ(SpectrumViewMenuCaption("a|b|c", ""), "b|c");
}

} // namespace
