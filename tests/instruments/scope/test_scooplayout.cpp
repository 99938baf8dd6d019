// The oscilloscope window's geometry, simple-mode rules, menu items hidden by
// the channel count and the caption, as plain functions.
#include "instruments/scope/scooplayout.h"

#include "core/langdef.h"

#include <gtest/gtest.h>

namespace kardeno::test {
namespace {

// A display whose graph stands at 60..560 with axis 1 left of it and the
// other axes right of it (all visible).
TScopeDisplayGeometry TwoSidedGeometry() {
    // The edges meet without gaps: axis 1 covers 10..60 and ends where the graph starts, the graph
    // ends at 60 + 500 = 560, and axes 2, 3 and 4 follow at 560, 610 and 660. The unit labels and
    // show buttons expected further down are worked out from these edges, so moving one of them
    // breaks several tests.
    TScopeDisplayGeometry g;
    g.GraphLeft = 60;
    g.GraphWidth = 500;
    g.VertAxis[1] = {10, 50, true};
    for (int n = 2; n <= 4; ++n)
        g.VertAxis[n] = {560 + 50 * (n - 2), 50, true};
    return g;
}

// Sets the members the tests share and leaves the rest at their defaults; a test changes what it
// is about afterwards. The bar is 47 high with a second row of channel groups and 25 without, and
// the difference of 22 is the distance between the group rows at 2 and 24. ReadoutTop gets the
// same height, as if the read-out already stood right under the bar.
TScopeLayoutInput Input(int channels, TMeasureMode mode) {
    TScopeLayoutInput in;
    in.ClientWidth = 800;
    in.ClientHeight = 600;
    in.ChannelCount = channels;
    in.Mode = mode;
    in.ButtonBarHeight = channels > 2 ? 47 : 25;
    in.ReadoutTop = in.ButtonBarHeight;
    return in;
}

// LayoutScope asks its second argument for the display's geometry, handing it the rectangle meant
// for the display. The lambda ignores that rectangle and answers with its own copy of g, so the
// expected numbers rest on the fixed axes and not on how a real display would arrange itself.
TScopeLayout Lay(const TScopeLayoutInput& in, TScopeDisplayGeometry g = TwoSidedGeometry()) {
    return LayoutScope(in, [g](const TRect&) { return g; });
}

TEST(ScopeLayout, TwoChannelToolBarWithChannelTwoOnTheRight) {
    TScopeLayoutInput in = Input(2, mCh12);
    in.ChannelActive = {{true, true, false, false}};
    const TScopeLayout l = Lay(in);

    ASSERT_TRUE(l.ToolBarArranged);
    const TScopeChannelGroup& g1 = l.Groups[1];
    const TScopeChannelGroup& g2 = l.Groups[2];
    // Group 1 runs rightwards from 2 in steps of 47, 20 and 20. Group 2 is its mirror image from
    // the right edge: 800 - 48 - 3 = 749, then 20 less for the next three buttons.
    EXPECT_FALSE(g1.RightAligned);
    EXPECT_EQ((std::array{g1.AutoLeft, g1.InvertLeft, g1.CouplingLeft, g1.FullViewLeft}),
              (std::array{2, 49, 69, 89}));
    EXPECT_TRUE(g2.RightAligned);
    EXPECT_EQ((std::array{g2.AutoLeft, g2.InvertLeft, g2.CouplingLeft, g2.FullViewLeft}),
              (std::array{749, 729, 709, 689}));
    EXPECT_EQ(g1.Top, 2);
    EXPECT_EQ(g2.Top, 2);
    EXPECT_FALSE(l.Groups[3].Placed);
    // The limits enclose the room left for the middle buttons: 89 + 24 = 113 after the left group
    // and 689 - 3 = 686 before the right one. The full chain is 415 wide; references 3 and 4 are
    // missing with two channels and take 20 each, which leaves 375.
    EXPECT_EQ(l.LeftLimit, 113);
    EXPECT_EQ(l.RightLimit, 686);
    EXPECT_EQ(l.MiddleWidth, 375);

    // The chain is centred between the limits in whole numbers: (113 + 686) / 2 = 399, less 375 /
    // 2 = 187, gives 212 for the first button. The later places follow by fixed steps of 18 to 24,
    // so a changed step moves every button after it.
    const std::pair<TScopeMiddleButton, int> middle[] = {
        {smbComment, 212},       {smbHoldRun, 236},
        {smbOneShot, 256},       {smbTimebaseFullView, 280},
        {smbTrigger, 304},       {smbCopyToRef, 326},
        {smbRef1, 346},          {smbRef2, 364},
        {smbReadWav, 382},       {smbSaveWav, 402},
        {smbMath, 426},          {smbZoom, 450},
        {smbPrint, 474},         {smbEnvelope, 498},
        {smbInterpolation, 518}, {smbAverage, 538},
        {smbAutoSetup, 562},
    };
    for (auto [button, left] : middle)
        EXPECT_EQ(l.MiddleLeft[button], left) << int(button);
    // The places are optional values. An empty one means the layout has no place to give for that
    // button, which is different from a place at 0, so code that uses them has to test for a value
    // first.
    EXPECT_FALSE(l.MiddleLeft[smbRef3]);
    EXPECT_FALSE(l.MiddleLeft[smbRef4]);

    // Menus of channels 3 and 4 hidden, the others shown.
    for (int i = 0; i <= 12; ++i)
        EXPECT_EQ(l.MenuVisible[i], i != 4 && i != 5) << i;
    EXPECT_TRUE(l.ButtonBarVisible);
    EXPECT_FALSE(l.MRVBtnBarVisible);

    // The read-out spans the graph under the tool bar; unit labels in its
    // band; the display between read-out and scroll-bar panel.
    EXPECT_EQ(l.ButtonBar, Bounds(0, 0, 800, 25));
    // The vertical chain closes on the client height: bar 0..25, read-out 25..58, display 58..546,
    // scroll-bar panel 546..581, hint bar 581..600. A change to one height has to be taken up by
    // the display, which gets what the others leave. The read-out's inner display is 4 narrower
    // than the read-out.
    EXPECT_EQ(l.Readout, Bounds(60, 25, 500, 33));
    EXPECT_EQ(l.ReadoutDisplayWidth, 496);
    EXPECT_EQ(l.UnitLabels[1], Bounds(10, 25, 50, 33));
    EXPECT_EQ(l.UnitLabels[2], Bounds(560, 25, 50, 33));
    EXPECT_EQ(l.Display, Bounds(0, 58, 800, 488));
    EXPECT_EQ(l.HintBar, Bounds(0, 581, 800, 19));
    EXPECT_EQ(l.ScrollBarPanel, Bounds(0, 546, 800, 35));

    // Both hint-bar buttons at its right end.
    EXPECT_EQ(l.ExtTrigLeft, 714);
    // Both buttons step left by 86 from the client's right edge: 800 - 86 = 714, then 714 - 86 =
    // 628.
    EXPECT_EQ(l.DigOutLeft, 628);
    // The input-mode buttons chained leftwards from channel 2's full view.
    EXPECT_EQ(l.OhmLeft, 669);
    // The chain starts at channel 2's full-view button: 689 - 20 = 669 for the ohm button, then
    // 669 - 60 = 609 here.
    EXPECT_EQ(l.Ch2Left, 609);
}

// Both bars reach past the graph on either side. The scroll bar starts 15 left of the graph and is
// 31 wider, rounded up to an even width; the trigger bar starts another 2 to the left and is 3
// wider than the scroll bar. With the graph at 60 and 500 wide that gives 45, 531 made 532, 43 and
// 535.
TEST(ScopeLayout, ScrollAndTriggerBarsSpanTheGraph) {
    struct {
        int graphLeft, graphWidth;
        int sbLeft, sbWidth, tpLeft, tpWidth;
    } const cases[] = {
        {60, 500, 45, 532, 43, 535}, // 531 is odd: one more
        {60, 501, 45, 532, 43, 535}, // 532 already even
        {0, 200, -15, 232, -17, 235},
    };
    for (const auto& c : cases) {
        TScopeDisplayGeometry g = TwoSidedGeometry();
        // Only the graph moves while the axes stay where they were. The third case puts it at 0,
        // which shows that negative lefts are passed through and not clamped: 0 - 15 = -15.
        g.GraphLeft = c.graphLeft;
        g.GraphWidth = c.graphWidth;
        const TScopeLayout l = Lay(Input(2, mCh12), g);
        EXPECT_EQ(l.ScrollBarLeft, c.sbLeft) << c.graphWidth;
        EXPECT_EQ(l.ScrollBarWidth, c.sbWidth) << c.graphWidth;
        EXPECT_EQ(l.TrigPosBarLeft, c.tpLeft) << c.graphWidth;
        EXPECT_EQ(l.TrigPosBarWidth, c.tpWidth) << c.graphWidth;
    }
}

// The minimum depends on the channel count, the DPI flag and the two simple modes. At standard DPI
// the channel count sets the width, as in 452, 641 and 666 for 1, 2 and 4 channels. Without it the
// rows for 2 and 4 channels both give 724, simple mode or not, and the height rises from 247 to
// 300. The edition's mode has widths of its own, 913 and 868, and the greater height at either
// DPI.
TEST(ScopeLayout, MinimumClientSize) {
    struct {
        int channels;
        bool standardDpi, simple, mrv;
        int width, height;
    } const cases[] = {
        {1, true, false, false, 452, 247}, {2, true, false, false, 641, 247},
        {4, true, false, false, 666, 247}, {2, false, false, false, 724, 300},
        {4, false, true, false, 724, 300}, {2, true, false, true, 913, 300},
        {2, false, false, true, 868, 300}, {1, true, true, false, 452, 247},
        {3, true, false, false, 646, 247}, // one row of the tool bar
        {3, true, true, false, 390, 247},  // the simple mode's row
    };
    for (const auto& c : cases) {
        TScopeLayoutInput in = Input(c.channels, mCh1);
        in.bStandardDpi = c.standardDpi;
        in.bSimpleMode = c.simple;
        in.bMRVSimpleMode = c.mrv;
        const TScopeLayout l = Lay(in);
        EXPECT_EQ(l.MinClientWidth, c.width) << c.channels << c.standardDpi << c.simple << c.mrv;
        EXPECT_EQ(l.MinClientHeight, c.height) << c.channels << c.standardDpi << c.simple << c.mrv;
        // ScopeMinClientSize has to give the same pair without running a layout, so a caller can
        // set a window's limits before any geometry is known. Checking both against one table
        // keeps the two from drifting apart.
        const TSize s = ScopeMinClientSize(in);
        EXPECT_EQ(s.cx, c.width);
        EXPECT_EQ(s.cy, c.height);
    }
}

// The display's top and height come from different inputs. The top is ReadoutTop + 33, the height
// of the read-out; the height is 600 less hint bar 19, panel 35, read-out 33 and the bar in use.
// With the 25 bar that is 488, with the 47 bar 466. The edition's bar counts 39, hence 474, and
// simple mode gains the panel's 35, hence 523.
TEST(ScopeLayout, DisplayHeightByMode) {
    struct {
        int channels;
        bool simple, mrv;
        int readoutTop, top, height;
    } const cases[] = {
        {2, false, false, 25, 58, 488},
        {2, true, false, 25, 58, 523}, // no scroll-bar panel: down to the hint bar
        {2, false, true, 25, 58, 474}, // the edition's bar instead of the tool bar
        {4, false, false, 47, 80, 466},
        {2, false, false, 0, 33, 488}, // the read-out's top before the layout
    };
    for (const auto& c : cases) {
        TScopeLayoutInput in = Input(c.channels, mCh12);
        in.bSimpleMode = c.simple;
        in.bMRVSimpleMode = c.mrv;
        in.ReadoutTop = c.readoutTop;
        // Keeps the rectangle the layout passes to its callback. It must equal the final display
        // bounds, because the axes and the graph are measured for that rectangle and everything
        // placed after them relies on it.
        TRect asked;
        const TScopeLayout l = LayoutScope(in, [&](const TRect& r) {
            asked = r;
            return TwoSidedGeometry();
        });
        EXPECT_EQ(l.Display, Bounds(0, c.top, 800, c.height)) << c.simple << c.mrv;
        EXPECT_EQ(asked, l.Display);
    }
}

// A group's top is 2 in the first row and 24 in the second. Two groups share a row, one at either
// end, so the second row is needed once more than two channels are measured: with mCh1234 channels
// 2 and 4 move down, with mCh134 it is channel 3. In mXY channels 3 and 4 stand in the second row.
TEST(ScopeLayout, GroupRowsByMeasureMode) {
    struct {
        TMeasureMode mode;
        std::array<int, 4> rows;
    } const cases[] = {
        {mCh12, {2, 2, 2, 2}},     {mCh34, {2, 2, 2, 2}},   {mCh123, {2, 24, 2, 2}},
        {mCh124, {2, 24, 2, 2}},   {mCh134, {2, 2, 24, 2}}, {mCh234, {2, 2, 24, 2}},
        {mCh1234, {2, 24, 2, 24}}, {mXY, {2, 2, 24, 24}},   {mNone, {2, 2, 2, 2}},
    };
    for (const auto& c : cases)
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(ScopeGroupRow(c.mode, n), c.rows[n - 1]) << int(c.mode) << " ch" << n;

    // The same rows have to arrive in the complete layout. Groups counts channels from 1, whereas
    // the rows of the table above count from 0, hence the n - 1 there.
    const TScopeLayout l = Lay(Input(4, mCh1234));
    EXPECT_EQ(l.Groups[2].Top, 24);
    EXPECT_EQ(l.Groups[4].Top, 24);
    EXPECT_EQ(l.Groups[1].Top, 2);
    EXPECT_EQ(l.Groups[3].Top, 2);
    // MenuVisible is three-valued: show, hide, or no value for leaving the item alone. Comparing
    // with true or false tells hide from no value, which a plain truth test on the optional would
    // not do.
    for (int i = 3; i <= 5; ++i)
        EXPECT_EQ(l.MenuVisible[i], true);
    // Four channels: every reference button in the chain.
    EXPECT_EQ(l.MiddleLeft[smbRef4], *l.MiddleLeft[smbRef3] + 18);
    EXPECT_EQ(l.MiddleLeft[smbReadWav], *l.MiddleLeft[smbRef4] + 18);
}

// With one channel there is no group on the right to centre against, so the chain starts 6 after
// the left limit: 113 + 6 = 119. Buttons without a place close up, so their neighbours move next
// to each other and leave no gap.
TEST(ScopeLayout, OneChannelMiddleGroupAtTheLeftLimit) {
    TScopeLayoutInput in = Input(1, mCh1);
    const TScopeLayout l = Lay(in);
    EXPECT_EQ(l.LeftLimit, 113);
    EXPECT_EQ(l.MiddleLeft[smbComment], 119);
    EXPECT_FALSE(l.MiddleLeft[smbMath]);
    EXPECT_FALSE(l.MiddleLeft[smbRef2]);
    // Read after reference 1, zoom straight after save.
    EXPECT_EQ(l.MiddleLeft[smbReadWav], *l.MiddleLeft[smbRef1] + 18);
    EXPECT_EQ(l.MiddleLeft[smbZoom], *l.MiddleLeft[smbSaveWav] + 24);
    // The full width of 415 loses 23 for the math button and 3 times 20 for references 2 to 4,
    // which leaves 332.
    EXPECT_EQ(l.MiddleWidth, 415 - 23 - 60); // no math, references 2..4
    for (int i = 3; i <= 5; ++i)
        EXPECT_EQ(l.MenuVisible[i], false);
    EXPECT_FALSE(l.Groups[2].Placed);
}

// Three channels match neither the rules for up to two channels nor those for four, so several
// results stay empty and the window keeps what it has. The save button is still chained to the
// read button, so the read button's present place has to come in as input: 400 + 20 = 420.
TEST(ScopeLayout, ThreeChannelsLeaveUndefinedPlacesAlone) {
    TScopeLayoutInput in = Input(3, mCh123);
    in.ReadWavLeftBefore = 400;
    const TScopeLayout l = Lay(in);
    // Channel menus 2..4 untouched, reference buttons 2..4 and the read
    // button where they were.
    for (int i = 3; i <= 5; ++i)
        EXPECT_FALSE(l.MenuVisible[i].has_value());
    EXPECT_FALSE(l.MiddleLeft[smbRef2]);
    EXPECT_FALSE(l.MiddleLeft[smbReadWav]);
    EXPECT_EQ(l.MiddleLeft[smbSaveWav], 420);
}

TEST(ScopeLayout, SimpleModeToolBar) {
    TScopeLayoutInput in = Input(2, mCh12);
    in.bSimpleMode = true;
    const TScopeLayout l = Lay(in);
    // In simple mode a probe button stands beside each full-view button, and the limits move in
    // with it. On the left 89 + 20 = 109 and 109 + 26 = 135; on the right 689 - 22 = 667 and 667 -
    // 3 = 664. The ohm button now hangs on the probe button, 667 - 20 = 647.
    EXPECT_EQ(l.ProbeGain1Left, 109); // full view 1 at 89
    EXPECT_EQ(l.ProbeGain2Left, 667); // full view 2 at 689
    EXPECT_EQ(l.LeftLimit, 135);
    EXPECT_EQ(l.RightLimit, 664);
    EXPECT_EQ(l.OhmLeft, 647);
    // The five buttons (112) less references 3 and 4, as in the full bar.
    EXPECT_EQ(l.MiddleWidth, 72);
    EXPECT_EQ(l.MiddleLeft[smbComment], 363); // 399 - 36
    EXPECT_EQ(l.MiddleLeft[smbHoldRun], 387);
    EXPECT_EQ(l.MiddleLeft[smbOneShot], 407);
    EXPECT_EQ(l.MiddleLeft[smbMath], 431);
    EXPECT_EQ(l.MiddleLeft[smbAutoSetup], 455);
    // These buttons belong to the full bar only. They must come back without a place, so the
    // window does not move controls that simple mode hides.
    for (TScopeMiddleButton b : {smbTimebaseFullView, smbTrigger, smbCopyToRef, smbRef1, smbReadWav,
                                 smbZoom, smbPrint, smbAverage})
        EXPECT_FALSE(l.MiddleLeft[b]) << int(b);

    // The input still has simple mode on; only the channel count drops to one. The math button
    // then falls out of the chain and automatic setup takes its place, 24 after one shot.
    in.ChannelCount = 1;
    const TScopeLayout one = Lay(in);
    EXPECT_EQ(one.MiddleLeft[smbAutoSetup], *one.MiddleLeft[smbOneShot] + 24);
    EXPECT_FALSE(one.MiddleLeft[smbMath]);
}

// In this mode the tool bar is hidden and the edition's own bar is shown, so the layout arranges
// nothing on the tool bar: its bounds, the read-out's bounds and the button places stay empty. The
// menu items are hidden explicitly, with false and not with an empty value.
TEST(ScopeLayout, EditionSimpleModeLeavesTheToolBar) {
    TScopeLayoutInput in = Input(2, mCh12);
    in.bMRVSimpleMode = true;
    in.ReadoutTop = 39;
    const TScopeLayout l = Lay(in);
    for (int i = 0; i <= 12; ++i)
        EXPECT_EQ(l.MenuVisible[i], false) << i;
    EXPECT_FALSE(l.ButtonBarVisible);
    EXPECT_TRUE(l.MRVBtnBarVisible);
    EXPECT_FALSE(l.ToolBarArranged);
    EXPECT_FALSE(l.ButtonBar);
    EXPECT_FALSE(l.Readout);
    EXPECT_FALSE(l.MiddleLeft[smbComment]);
    // The unit labels still follow the read-out where it stands.
    EXPECT_EQ(l.UnitLabels[1].Top, 39);
}

// A group follows the visibility of its channel's axis, and XY mode overrides that. Enabled is an
// optional value: it is set for two channels and left empty for four, so with four channels the
// window must not touch the enabled state.
TEST(ScopeLayout, ChannelGroupVisibility) {
    TScopeDisplayGeometry g = TwoSidedGeometry();
    g.VertAxis[2].Visible = false;
    // Up to two channels the group also loses its enabled state.
    TScopeLayout two = Lay(Input(2, mCh1), g);
    EXPECT_EQ(two.Groups[1].Visible, true);
    EXPECT_EQ(two.Groups[2].Visible, false);
    EXPECT_EQ(two.Groups[2].Enabled, false);
    // More channels: visibility only.
    TScopeLayout four = Lay(Input(4, mCh1), g);
    EXPECT_EQ(four.Groups[2].Visible, false);
    EXPECT_FALSE(four.Groups[2].Enabled.has_value());
    // XY shows the groups of channels 1 and 2 whatever the axes.
    g.VertAxis[1].Visible = false;
    // Axis 2 is still hidden from above and axis 1 is hidden now as well. XY makes both groups
    // visible all the same, yet group 2 stays disabled, so the enabled state still comes from the
    // axis and not from the visibility.
    TScopeLayout xy = Lay(Input(2, mXY), g);
    EXPECT_EQ(xy.Groups[1].Visible, true);
    EXPECT_EQ(xy.Groups[2].Visible, true);
    EXPECT_EQ(xy.Groups[2].Enabled, false);
}

TEST(ScopeLayout, ShowButtonsUnderTheirAxes) {
    TScopeLayoutInput in = Input(4, mCh1234);
    // Channels 2 and 4 are active. They alone appear in ShowButtonsToFront, in channel order,
    // while the buttons of inactive channels still get their bounds.
    in.ChannelActive = {{false, true, false, true}};
    const TScopeLayout l = Lay(in);
    // Bottom of the trigger bar 35, current height 28: top 7, height 23.
    EXPECT_EQ(l.ShowButtons[1], Bounds(10, 7, 34, 23));
    EXPECT_FALSE(l.UnitLabel1RightJustified);
    EXPECT_EQ(l.ShowButtons[2], Bounds(560 + 50 - 34, 7, 34, 23));
    EXPECT_EQ(l.ShowButtons[4], Bounds(660 + 50 - 34, 7, 34, 23));
    EXPECT_EQ(l.ShowButtonsToFront, (std::vector<int>{2, 4}));

    TScopeDisplayGeometry g = TwoSidedGeometry();
    // Axis 1 now stands right of the graph, at 700..740. Its button is then aligned to the axis's
    // right edge like those of the other axes, 740 - 34 = 706, and its unit label turns
    // right-justified. Left of the graph the button started at the axis's left edge, 10.
    g.VertAxis[1] = {700, 40, true};
    const TScopeLayout right = Lay(in, g);
    EXPECT_TRUE(right.UnitLabel1RightJustified);
    EXPECT_EQ(right.ShowButtons[1].Left, 706);
}

TEST(ScopeLayout, RedrawAndPollingAfterTheLayout) {
    // In these four cases a true first argument rules the redraw out. Otherwise a redraw follows
    // when the second argument is true or the third is false. Polling restarts only when the first
    // argument is true and the second is false.
    EXPECT_TRUE(ScopeLayoutRedraws(false, true, true));
    EXPECT_TRUE(ScopeLayoutRedraws(false, false, false));
    EXPECT_FALSE(ScopeLayoutRedraws(false, false, true));
    EXPECT_FALSE(ScopeLayoutRedraws(true, true, false));
    EXPECT_TRUE(ScopeLayoutRestartsPolling(true, false));
    EXPECT_FALSE(ScopeLayoutRestartsPolling(true, true)); // the recorder runs the driver
    EXPECT_FALSE(ScopeLayoutRestartsPolling(false, false));
}

// ------------------------------------------------------------ menus

TEST(ScopeMenuRules, ItemsHiddenByChannelCount) {
    using P = TScopeMenuPath;
    // A path names a menu root and the indexes to walk down from it, so {7, 0, 2} is three levels
    // deep. Entries of bar menus 7 and 10 that also exist in the trigger and reference popups come
    // in pairs, the popup path being the bar path without its first index. Hiding one of a pair
    // alone would leave the command reachable in the other menu. The vectors are compared with
    // their order.
    const std::vector<P> one = ScopeMenuItemsHiddenByChannels(1);
    const std::vector<P> wantOne = {
        {smrBar, {0, 4}},        {smrBar, {1, 0}},  {smrBar, {1, 1}},        {smrBar, {1, 2}},
        {smrBar, {1, 3}},        {smrBar, {1, 4}},  {smrBar, {1, 5}},        {smrBar, {1, 6}},
        {smrBar, {3}},           {smrBar, {4}},     {smrBar, {5}},           {smrBar, {7, 0}},
        {smrTriggerMenu, {0}},   {smrBar, {7, 3}},  {smrTriggerMenu, {3}},   {smrBar, {7, 4}},
        {smrTriggerMenu, {4}},   {smrBar, {7, 5}},  {smrTriggerMenu, {5}},   {smrBar, {10, 3}},
        {smrReferenceMenu, {3}}, {smrBar, {10, 4}}, {smrReferenceMenu, {4}}, {smrBar, {10, 5}},
        {smrReferenceMenu, {5}}, {smrBar, {9}},
    };
    EXPECT_EQ(one, wantOne);

    const std::vector<P> wantTwo = {
        {smrBar, {1, 2}},        {smrBar, {1, 3}},         {smrBar, {4}},
        {smrBar, {5}},           {smrBar, {7, 0, 2}},      {smrTriggerMenu, {0, 2}},
        {smrBar, {7, 0, 3}},     {smrTriggerMenu, {0, 3}}, {smrBar, {7, 4}},
        {smrTriggerMenu, {4}},   {smrBar, {7, 5}},         {smrTriggerMenu, {5}},
        {smrBar, {10, 4}},       {smrReferenceMenu, {4}},  {smrBar, {10, 5}},
        {smrReferenceMenu, {5}},
    };
    EXPECT_EQ(ScopeMenuItemsHiddenByChannels(2), wantTwo);
    // The lists do not simply shrink as channels are added: four channels hide an item that three
    // leave alone, and three hide nothing.
    EXPECT_EQ(ScopeMenuItemsHiddenByChannels(4), (std::vector<P>{{smrBar, {1, 4}}}));
    EXPECT_TRUE(ScopeMenuItemsHiddenByChannels(3).empty());
}

TEST(ScopeMenuRules, SimpleModeVisibility) {
    // Two channels switching on: probe buttons 1 and 2, references 3 and 4
    // hidden in any case.
    TScopeSimpleMode on = ScopeSimpleModeRules(true, false, 2, true);
    // The last argument is the state the window shows now. In the four combinations tested here
    // Changed is true when the first and the last argument agree: simple mode wanted while the
    // extras are still visible, or full mode wanted while they are hidden.
    EXPECT_TRUE(on.Changed);
    EXPECT_EQ(on.ProbeGainVisible, (TBoundedArray<bool, 1, 4>{{true, true, false, false}}));
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(on.RefVisible[n], false) << n;
    EXPECT_FALSE(on.ExtrasVisible);
    // The same value again changes nothing.
    EXPECT_FALSE(ScopeSimpleModeRules(true, false, 2, false).Changed);
    EXPECT_FALSE(ScopeSimpleModeRules(false, false, 2, true).Changed);

    // Leaving simple mode brings back references 1 and 2 only, because a two-channel instrument
    // has no use for 3 and 4. The value-initialised array below means that all four probe buttons
    // are hidden.
    TScopeSimpleMode off = ScopeSimpleModeRules(false, false, 2, false);
    EXPECT_TRUE(off.Changed);
    EXPECT_EQ(off.RefVisible,
              (TBoundedArray<std::optional<bool>, 1, 4>{{true, true, false, false}}));
    EXPECT_EQ(off.ProbeGainVisible, (TBoundedArray<bool, 1, 4>{}));

    // Three channels: the third probe button stays hidden, references left.
    TScopeSimpleMode three = ScopeSimpleModeRules(true, false, 3, true);
    EXPECT_EQ(three.ProbeGainVisible, (TBoundedArray<bool, 1, 4>{{true, true, false, false}}));
    for (int n = 1; n <= 4; ++n)
        EXPECT_FALSE(three.RefVisible[n].has_value());
    EXPECT_EQ(ScopeSimpleModeRules(true, false, 4, true).ProbeGainVisible,
              (TBoundedArray<bool, 1, 4>{{true, true, true, true}}));

    // The menu items: measure 10..13, time base 1..5 and 9, settings 2, the
    // horizontal popup's 1..5 and 9, the reference menu.
    std::vector<TScopeMenuPath> items;
    for (const auto& m : on.Menus) {
        items.push_back(m.Item);
        // The reference menu is left out of this check because the edition's simple mode has a say
        // in it too; it is tested separately below.
        if (m.Item.Path != std::vector<int>{smReference}) {
            EXPECT_FALSE(m.Visible);
        }
    }
    const std::vector<TScopeMenuPath> want = {
        {smrBar, {1, 10}},        {smrBar, {1, 11}},        {smrBar, {1, 12}},
        {smrBar, {1, 13}},        {smrBar, {6, 1}},         {smrBar, {6, 2}},
        {smrBar, {6, 3}},         {smrBar, {6, 4}},         {smrBar, {6, 5}},
        {smrBar, {6, 9}},         {smrBar, {11, 2}},        {smrHorizontalMenu, {1}},
        {smrHorizontalMenu, {2}}, {smrHorizontalMenu, {3}}, {smrHorizontalMenu, {4}},
        {smrHorizontalMenu, {5}}, {smrHorizontalMenu, {9}}, {smrBar, {10}},
    };
    // The order counts here as well: the reference menu has to stay last, because the lambda below
    // reads its visibility with Menus.back(). An entry added after it would make those checks look
    // at the wrong item.
    EXPECT_EQ(items, want);

    // The reference menu: hidden in the edition's simple mode whatever the
    // other mode says.
    auto referenceVisible = [](const TScopeSimpleMode& r) { return r.Menus.back().Visible; };
    EXPECT_FALSE(referenceVisible(on));
    EXPECT_TRUE(referenceVisible(off));
    EXPECT_FALSE(referenceVisible(ScopeSimpleModeRules(false, true, 2, true)));
    EXPECT_FALSE(referenceVisible(ScopeSimpleModeRules(true, true, 2, true)));
}

// ------------------------------------------------------------ caption

TEST(ScopeCaptionRules, Table) {
    const std::string T = "Oscilloscope";
    const std::string file = "/tmp/Documents/Run 1.DAT";
    // With bWithFile the file part is built from name, an empty name gives none, and the current
    // caption is ignored, as "x (y)" shows. Without it the part is taken from the current caption,
    // from the first parenthesis on, so an old serial number in square brackets is dropped and not
    // doubled. Two spaces stand before the serial number and before a new file part, one before a
    // kept part without USB.
    struct {
        bool withFile;
        std::string name;
        bool usb;
        std::string current;
        std::string want;
    } const cases[] = {
        {true, file, true, "", T + "  [SN# 1234]  (/tmp/Documents/Run 1.DAT)"},
        {true, file, false, "", T + "  (/tmp/Documents/Run 1.DAT)"},
        {true, "", true, "x (y)", T + "  [SN# 1234]"},
        {true, "", false, "x (y)", T},
        // A refresh keeps the file part of the caption.
        {false, "", false, T + "  (/tmp/Documents/Run 1.DAT)", T + " (/tmp/Documents/Run 1.DAT)"},
        {false, "", false, T + " (/tmp/Documents/Run 1.DAT)", T + " (/tmp/Documents/Run 1.DAT)"},
        {false, "", true, T + " (/tmp/Documents/Run 1.DAT)",
         T + "  [SN# 1234]  (/tmp/Documents/Run 1.DAT)"},
        {false, "", false, T + "  [SN# 1234]", T},
        {false, "", true, T, T + "  [SN# 1234]  "},
        // The part from the first parenthesis on, whatever it holds.
        {false, "", false, "a (b) (c)", T + " (b) (c)"},
    };
    for (const auto& c : cases) {
        TScopeCaptionInput in;
        in.Title = T;
        in.SerialNumber = 1234;
        in.bUsb = c.usb;
        in.bWithFile = c.withFile;
        in.FileName = c.name;
        in.Current = c.current;
        EXPECT_EQ(ScopeCaption(in), c.want) << c.withFile << c.usb << " " << c.current;
    }
}

TEST(ScopeCaptionRules, LongTitlesAreCutBeforeTheAddedParts) {
    const std::string t40(40, 't'), t41(41, 't'), t45(45, 't');
    // The title and its spaces are cut together, before anything is added. Two spaces go with a
    // limit of 42 characters: 40 letters keep both, 41 keep one, and 45 are cut to 42 with no
    // space left. A part kept from the current caption has one space and a limit of 41, so 45
    // letters become 41 and 40 letters keep their space.
    struct {
        std::string title;
        bool withFile, usb;
        std::string name, current, want;
    } const cases[] = {
        {t40, true, true, "F", "", t40 + "  [SN# 7]  (F)"},
        {t41, true, true, "F", "", t41 + " [SN# 7]  (F)"},
        {t45, true, true, "F", "", t45.substr(0, 42) + "[SN# 7]  (F)"},
        {t45, true, false, "F", "", t45.substr(0, 42) + "(F)"},
        {t41, true, false, "F", "", t41 + " (F)"},
        {t45, false, false, "", "(x)", t45.substr(0, 41) + "(x)"},
        {t40, false, false, "", "(x)", t40 + " (x)"},
        {t45, true, false, "", "", t45.substr(0, 42)},
        {t45, false, false, "", "", t45.substr(0, 42)},
    };
    for (const auto& c : cases) {
        TScopeCaptionInput in;
        in.Title = c.title;
        in.SerialNumber = 7;
        in.bUsb = c.usb;
        in.bWithFile = c.withFile;
        in.FileName = c.name;
        in.Current = c.current;
        EXPECT_EQ(ScopeCaption(in), c.want) << c.title.size() << c.withFile << c.usb;
    }
}

TEST(ScopeCaptionRules, CutsCountCharactersNotBytes) {
    // 40 two-byte characters leave room for both spaces.
    std::string title;
    // The title is 80 bytes but 40 characters, and 40 + 2 just fits the limit of 42. A cut that
    // counted bytes would stop after 42 of them, which is 21 letters, and lose the rest along with
    // both spaces.
    for (int i = 0; i < 40; ++i)
        title += "\xD0\x96"; // Cyrillic Zhe
    TScopeCaptionInput in;
    in.Title = title;
    in.bWithFile = true;
    in.FileName = "A.DAT";
    EXPECT_EQ(ScopeCaption(in), title + "  (A.DAT)");
}

// ------------------------------------------------------------ hints

class MarkTexts : public TTestTextSource {
public:
    // Returns the offset itself as text, so an assertion shows which text a hint was built from.
    // The # at the end is the mark to be replaced by a number. Two offsets get long texts instead,
    // 200 and 50 characters, to reach the length limit of the averaging hint.
    std::string AppText(int32_t offset) const override {
        if (offset == 27151) return std::string(200, 'x');
        if (offset == 20158) return std::string(50, 'y');
        return "a" + std::to_string(offset) + "#";
    }
    std::string MenuText(int32_t offset) const override { return "m" + std::to_string(offset); }
};

TEST(ScopeHintRules, ChannelAndReferenceMarksAndTheAveragingHint) {
    MarkTexts marks;
    // The text source is installed as a pointer to a local object, so it has to be removed again
    // before the test ends. The hints are built in between; the checks below run after the removal
    // and depend on finished strings.
    InstallTestTextSource(&marks);
    const TLanguageTexts texts{"/nonexistent"};
    const TScopeHints h = ScopeHintTexts(texts);
    InstallTestTextSource(nullptr);

    // The hint joins two texts and is cut at 220 characters: all 200 of the first, then 20 of the
    // 50 of the second.
    EXPECT_EQ(h.Average, std::string(200, 'x') + std::string(20, 'y'));
    // The text is "a24376#" with the mark replaced by 3, so the last digit is the number and the
    // digits before it are the offset. The per-channel hints below read the same way: "a212682" is
    // offset 21268 for channel 2.
    EXPECT_EQ(h.Ref[3], "a243763");
    EXPECT_EQ(h.Ref[1], "a243761");
    EXPECT_EQ(h.FullView[2], "a212682");
    EXPECT_EQ(h.Auto[4], "a209354");
    EXPECT_EQ(h.AxisOffsetAdjust[1], "a208241");
    EXPECT_EQ(h.AxisGainAdjust[3], "a207133");
    EXPECT_EQ(h.TrigHyst[2], "a203802");
    // Single controls keep the mark as the text has it.
    EXPECT_EQ(h.Comment, "a26263#");
    EXPECT_EQ(h.ScrollBarSliderEdge, "a23266#");
    EXPECT_EQ(h.TrigPosButton, "a24043#");
    EXPECT_EQ(h.ZoomSecondCorner, "a25597#");
}

} // namespace
} // namespace kardeno::test
