// The voltmeter's display layout on a plain model of its controls: slots,
// tool-bar minimum, window width rules, rows, labels, LEDs and buttons.
#include "instruments/voltmeter/subvolt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

namespace kardeno {
namespace {

constexpr int kCaptionHeight = 16;
constexpr int kHintHeight = 19;
constexpr int kLedWidth = 13;

// The controls with the sizes the window gives them at creation.
TVoltLayout CreatedLayout() {
    TVoltLayout l;
    for (int c = 0; c < 4; ++c) {
        l.RangeButtons[c].Width = 52;
        l.ProbeButtons[c].Width = 23;
        l.CouplingButtons[c].Width = 21;
        l.ResetButtons[c].Width = 21;
        l.Captions[c].Height = kCaptionHeight;
        l.Leds[c].Width = kLedWidth;
        for (auto& g : l.Groups[c]) {
            g.Indicator.Height = 8;
            g.LowLabel.Width = 90;
            g.HighLabel.Width = 90;
        }
    }
    for (TLayoutBox* b : {&l.HoldRunBtn, &l.OneShotBtn, &l.PrintBtn, &l.SaveBtn, &l.VoltBtn,
                          &l.AmpBtn, &l.OhmBtn, &l.Ch2Btn})
        b->Width = 21;
    l.Panel.Height = 25;
    l.HintBar.Height = kHintHeight;
    return l;
}

TVoltLayoutInput Input(TMeasureMode mode, int channels) {
    TVoltLayoutInput in;
    in.Mode = mode;
    in.ChannelCount = channels;
    unsigned bits = mode == mXY ? 3u : static_cast<unsigned>(mode);
    for (int c = 0; c < 4; ++c) {
        in.ChannelInMode[c] = (bits >> c) & 1u;
        in.ShowDisplay[c].fill(true);
        in.ShowIndicator[c].fill(true);
    }
    return in;
}

// The window's part: the width decision, a synchronous resize when the
// minimum or the client width changes, then the placing.
struct Window {
    TVoltLayout L = CreatedLayout();
    TMeasureMode LaidOutMode = mCh12;
    int LaidOutCount = 0;
    int ClientWidth = 570;
    int NC = 8;
    int NCH = 30;
    bool Maximized = false;
    int MinWidth = 0;
    int MinHeight = 0;
    int Runs = 0;
    std::vector<TMeasureMode> NestedModes; // LaidOutMode seen by nested runs

    void SetMinWidth(int w) {
        MinWidth = w;
        if (ClientWidth + NC < w) Resize(w - NC);
    }
    void Resize(int cw) {
        if (cw == ClientWidth) return;
        ClientWidth = cw;
        NestedModes.push_back(LaidOutMode);
        Arrange(Current);
    }
    TVoltLayoutInput Current;
    void Arrange(const TVoltLayoutInput& in) {
        Current = in;
        ++Runs;
        std::array<bool, 4> shows = VoltLayoutVisibility(in, L);
        int shown = static_cast<int>(std::count(shows.begin(), shows.end(), true));
        TVoltWidthDecision d =
            VoltDecideWidth(in, L, shown, LaidOutMode, LaidOutCount, Maximized, NC);
        if (d.ModeChanged) {
            LaidOutCount = shown;
            LaidOutMode = in.Mode;
        }
        if (d.MinWidthAtOnce > 0) SetMinWidth(d.MinWidthAtOnce);
        SetMinWidth(d.MinWidth);
        if (d.SetClientWidth) Resize(d.MinWidth - NC);
        MinHeight = VoltPlaceControls(in, shows, ClientWidth, L) + NCH;
    }
};

TEST(VoltLayoutSlots, TableOfModes) {
    struct Row {
        TMeasureMode mode;
        std::array<int, 4> order;
        std::array<bool, 4> second;
    };
    const Row rows[] = {
        {mCh1, {1, 2, 3, 4}, {}},
        {mCh12, {1, 2, 3, 4}, {}},
        {mCh2, {2, 1, 3, 4}, {}},
        {mCh3, {3, 1, 2, 4}, {}},
        {mCh13, {1, 3, 2, 4}, {}},
        {mCh23, {2, 3, 1, 4}, {}},
        {mCh123, {1, 2, 3, 4}, {false, false, true, false}},
        {mCh4, {4, 1, 2, 3}, {}},
        {mCh14, {1, 4, 2, 3}, {}},
        {mCh24, {2, 4, 1, 3}, {}},
        {mCh124, {1, 2, 4, 3}, {false, false, false, true}},
        {mCh34, {3, 4, 1, 2}, {}},
        {mCh134, {1, 3, 4, 2}, {false, false, false, true}},
        {mCh234, {2, 3, 4, 1}, {false, false, false, true}},
        {mCh1234, {1, 2, 3, 4}, {false, false, true, true}},
        {mXY, {1, 2, 3, 4}, {false, false, true, true}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.mode));
        EXPECT_EQ(VoltSlotChannels(r.mode), r.order);
        EXPECT_EQ(VoltSecondRowChannels(r.mode), r.second);
    }
}

TEST(VoltLayoutWidth, ToolbarMinimumOfTheFourButtonLists) {
    TVoltLayout l = CreatedLayout();
    EXPECT_EQ(VoltToolbarMin(l, false, false), 283);
    EXPECT_EQ(VoltToolbarMin(l, false, true), 371);
    EXPECT_EQ(VoltToolbarMin(l, true, false), 331);
    EXPECT_EQ(VoltToolbarMin(l, true, true), 331);
}

// The read-outs grow taller with the width: the widest window is the last
// width a walk from the narrowest finds fitting the room on the screen.
TEST(VoltLayoutWidth, WidestWindowWhoseReadoutsFitTheRoomOnTheScreen) {
    constexpr int kNarrowest = 300, kScreen = 1272, kNC = 8, kNCH = 50;
    struct Case {
        const char* What;
        TMeasureMode Mode;
        std::function<int(int)> Room;
        bool WholeScreen; // the screen's width fits
    };
    const Case cases[] = {
        {"one column on a tall screen", mCh1, [](int) { return 5000; }, true},
        {"one column below a launcher on 1280 x 800", mCh1, [](int) { return 711; }, false},
        {"two columns in the same room", mCh12, [](int) { return 711; }, true},
        {"less room for a window wider than the launcher's side", mCh1,
         [](int w) { return w > 763 ? 711 : 800; }, false},
        {"no room even at the narrowest", mCh1, [](int) { return 100; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const TVoltLayoutInput in = Input(c.Mode, 2);
        TVoltLayout l = CreatedLayout();
        const std::array<bool, 4> shows = VoltLayoutVisibility(in, l);
        int walked = kNarrowest;
        for (int cw = kNarrowest; cw <= kScreen; ++cw) {
            TVoltLayout probe = l;
            if (VoltPlaceControls(in, shows, cw, probe) + kNCH <= c.Room(cw + kNC)) walked = cw;
        }
        const int widest = VoltWidestFitting(in, shows, l, kNarrowest, kScreen, kNC, kNCH, c.Room);
        EXPECT_EQ(widest, walked);
        EXPECT_EQ(widest == kScreen, c.WholeScreen) << widest;
    }
}

TEST(VoltLayoutWidth, ReadoutSizesFollowTheClientWidth) {
    struct Case {
        TMeasureMode mode;
        int cw, width, height;
    };
    // Too narrow a window is widened by the minimum first: two read-outs of
    // 241 at NC + 490, one of 271 at the tool bar's 283.
    for (const Case& c :
         {Case{mCh1, 570, 566, 91}, Case{mCh12, 570, 281, 45}, Case{mCh12, 252, 241, 38},
          Case{mCh1, 100, 271, 43}, Case{mCh1, 314, 310, 50}}) {
        SCOPED_TRACE(c.cw);
        Window w;
        w.LaidOutMode = c.mode; // a resize, not a mode change
        w.ClientWidth = c.cw;
        w.Arrange(Input(c.mode, 2));
        for (int d = 0; d < 3; ++d) {
            EXPECT_EQ(w.L.Groups[0][d].Display.Width, c.width);
            EXPECT_EQ(w.L.Groups[0][d].Display.Height, c.height);
            EXPECT_EQ(w.L.Groups[0][d].Display.Left, 2);
        }
        if (c.mode == mCh12) {
            EXPECT_EQ(w.L.Groups[1][0].Display.Width, c.width);
            EXPECT_EQ(w.L.Groups[1][0].Display.Left, w.ClientWidth / 2 + 2);
        }
    }
}

TEST(VoltLayoutWidth, ResizeMinimumNeverBelowTheToolBar) {
    struct Case {
        TMeasureMode mode;
        bool simple;
        int nc, minWidth;
    };
    const Case cases[] = {
        {mCh12, false, 8, 8 + 490}, {mCh1, false, 50, 50 + 244},
        {mCh1, false, 0, 283},  // 244 < the tool bar
        {mCh1, true, 60, 331},  // simple mode's tool bar
        {mCh1, true, 100, 344}, // NC + 244 again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minWidth);
        Window w;
        w.NC = c.nc;
        w.LaidOutMode = c.mode;
        TVoltLayoutInput in = Input(c.mode, 2);
        in.SimpleMode = c.simple;
        w.Arrange(in);
        EXPECT_EQ(w.MinWidth, c.minWidth);
        EXPECT_EQ(w.ClientWidth, 570); // a resize run sets no width
    }
}

TEST(VoltLayoutWidth, NothingShownLeavesTheToolBarMinimum) {
    Window w;
    w.LaidOutMode = mCh12;
    TVoltLayoutInput in = Input(mCh12, 2);
    for (int c = 0; c < 4; ++c) {
        in.ShowDisplay[c].fill(false);
        in.ShowIndicator[c].fill(false);
    }
    w.Arrange(in);
    EXPECT_EQ(w.MinWidth, 283);
    EXPECT_EQ(w.MinHeight, 0 + 25 + kHintHeight + 6 + w.NCH);
    for (int c = 0; c < 4; ++c) {
        EXPECT_FALSE(w.L.Captions[c].Visible);
        EXPECT_FALSE(w.L.Leds[c].Visible);
        for (const auto& g : w.L.Groups[c]) {
            EXPECT_FALSE(g.Display.Visible);
            EXPECT_FALSE(g.Indicator.Visible);
        }
    }
}

TEST(VoltLayoutModeChange, OneChannelLeftNarrowsTheWindowToOneReadout) {
    Window w;
    w.LaidOutMode = mCh12;
    w.Arrange(Input(mCh12, 2)); // two columns of 281
    ASSERT_EQ(w.L.Groups[0][0].Display.Width, 281);
    w.LaidOutCount = 2;
    const int runs = w.Runs;
    w.NestedModes.clear();

    w.Arrange(Input(mCh1, 2));
    // Room for one read-out of the former width; the window as wide as its
    // minimum.
    EXPECT_EQ(w.ClientWidth, std::max(283 - w.NC, 281 + 4));
    EXPECT_EQ(w.L.Groups[0][0].Display.Width, 281);
    // The nested run leaves the resize minimum in force.
    EXPECT_EQ(w.MinWidth, std::max(283, w.NC + 244));
    EXPECT_EQ(w.LaidOutMode, mCh1);
    EXPECT_EQ(w.LaidOutCount, 1);
    // Exactly one nested run, which already sees the new mode.
    EXPECT_EQ(w.Runs, runs + 2);
    ASSERT_EQ(w.NestedModes.size(), 1u);
    EXPECT_EQ(w.NestedModes[0], mCh1);
    EXPECT_EQ(w.L.Groups[0][0].Display.Width, w.ClientWidth - 4);
}

// Switching between one and two channels again and again leaves the window
// as it was after the first round: it does not grow by its frame each time.
TEST(VoltLayoutModeChange, BackAndForthKeepsTheWidth) {
    for (int nc : {0, 8}) {
        SCOPED_TRACE(nc);
        Window w;
        w.NC = nc;
        w.LaidOutMode = mCh1;
        w.Arrange(Input(mCh1, 2));
        w.LaidOutCount = 1;
        std::vector<int> widths;
        for (int round = 0; round < 4; ++round) {
            w.Arrange(Input(mCh12, 2));
            widths.push_back(w.ClientWidth);
            w.Arrange(Input(mCh1, 2));
            widths.push_back(w.ClientWidth);
        }
        EXPECT_EQ(widths, (std::vector<int>{1140, 570, 1140, 570, 1140, 570, 1140, 570}));
    }
}

// The ini keeps one column's width. The window's frame is not known yet when
// the window is placed at its first showing in a run, and known when the ini
// is written at the end, so what is kept leaves the frame out of the sum: a
// width kept and given back for the same columns comes back whole (an
// untouched window would otherwise grow by its frame at every start); kept
// of two columns and shown with one, it is half, and twice the other way.
TEST(VoltLayoutWidth, KeptWidthComesBackWhole) {
    struct Case {
        int Width, KeptColumns, ShownColumns, Opens;
    };
    // The odd pixel of two columns is lost: the layout's minimum gives it back
    // to a window at its minimum.
    const Case cases[] = {{640, 1, 1, 640},   {641, 1, 1, 641},  {1140, 2, 2, 1140},
                          {1142, 2, 2, 1142}, {1140, 2, 1, 570}, {570, 1, 2, 1140},
                          {1141, 2, 2, 1140}};
    for (const Case& c : cases)
        EXPECT_EQ(VoltWidthFromKept(VoltKeptWidth(c.Width, c.KeptColumns), c.ShownColumns), c.Opens)
            << c.Width << " kept of " << c.KeptColumns << " shown with " << c.ShownColumns;
    // Beyond any screen stays beyond it, without overflow: placing brings it inside.
    EXPECT_EQ(VoltWidthFromKept(std::numeric_limits<int>::max(), 2), 1 << 24);
}

TEST(VoltLayoutModeChange, MaximisedWindowKeepsItsWidth) {
    Window w;
    w.LaidOutMode = mCh12;
    w.Arrange(Input(mCh12, 2));
    w.LaidOutCount = 2;
    w.Maximized = true;
    w.Arrange(Input(mCh1, 2));
    EXPECT_EQ(w.ClientWidth, 570);
    EXPECT_EQ(w.L.Groups[0][0].Display.Width, 566);
}

TEST(VoltLayoutModeChange, SecondChannelGivesRoomForTwoReadoutsOfTheFormerWidth) {
    Window w;
    w.LaidOutMode = mCh1;
    w.ClientWidth = 400;
    w.Arrange(Input(mCh1, 2)); // one column of 396
    w.LaidOutCount = 1;
    w.Arrange(Input(mCh12, 2));
    EXPECT_EQ(w.ClientWidth, 2 * 396 + 8); // raised by the minimum
    EXPECT_EQ(w.MinWidth, w.NC + 490);     // then the resize minimum
    EXPECT_EQ(w.NestedModes.size(), 1u);
    EXPECT_EQ(w.L.Groups[1][0].Display.Width, 396);
}

TEST(VoltLayoutPlaces, SecondChannelAloneOnATwoChannelInstrument) {
    Window w;
    w.LaidOutMode = mCh2;
    w.Arrange(Input(mCh2, 2));
    const int cw = 570;
    for (const auto& g : w.L.Groups[1]) {
        EXPECT_EQ(g.Display.Left, 2);
        EXPECT_EQ(g.Display.Width, cw - 4);
        EXPECT_TRUE(g.Display.Visible);
    }
    EXPECT_FALSE(w.L.Captions[0].Visible);
    EXPECT_FALSE(w.L.Leds[0].Visible);
    EXPECT_TRUE(w.L.Captions[1].Visible);
    EXPECT_TRUE(w.L.Leds[1].Visible);
    EXPECT_EQ(w.L.Leds[1].Left, cw / 2 + 2);
    EXPECT_EQ(w.L.Captions[1].Left, cw / 2 + 2 + kLedWidth + 4);
    EXPECT_GT(w.L.RangeButtons[1].Left, cw / 2);
    EXPECT_GT(w.L.ResetButtons[1].Left, cw / 2);
    EXPECT_EQ(w.L.RangeButtons[1].Left + 52, cw - 2);
    // Channel 1's buttons stay, but disabled.
    EXPECT_TRUE(w.L.RangeButtons[0].Visible);
    EXPECT_FALSE(w.L.RangeButtons[0].Enabled);
    EXPECT_TRUE(w.L.RangeButtons[1].Enabled);
    EXPECT_FALSE(w.L.RangeButtons[2].Visible);
    EXPECT_FALSE(w.L.ProbeButtons[1].Visible); // not simple mode
}

TEST(VoltLayoutPlaces, SecondButtonRowOnFourChannels) {
    struct Case {
        TMeasureMode mode;
        std::array<int, 4> tops;
    };
    for (const Case& c :
         {Case{mCh234, {2, 2, 2, 24}}, Case{mCh1234, {2, 2, 24, 24}}, Case{mCh12, {2, 2, 2, 2}}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Window w;
        w.LaidOutMode = c.mode;
        w.Arrange(Input(c.mode, 4));
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(w.L.RangeButtons[n].Top, c.tops[n]);
            EXPECT_EQ(w.L.ProbeButtons[n].Top, c.tops[n]);
            EXPECT_EQ(w.L.RangeButtons[n].Visible, w.Current.ChannelInMode[n]);
        }
    }
}

TEST(VoltLayoutPlaces, FourChannelSlotsAndButtonSides) {
    Window w;
    w.LaidOutMode = mCh234;
    w.Arrange(Input(mCh234, 4));
    // 2 | 3 over 4 | 1: channel 4 bottom-left, under channel 2.
    EXPECT_EQ(w.L.Groups[1][0].Display.Left, 2);
    EXPECT_EQ(w.L.Groups[2][0].Display.Left, 570 / 2 + 2);
    EXPECT_EQ(w.L.Groups[3][0].Display.Left, 2);
    EXPECT_GT(w.L.Groups[3][0].Display.Top, w.L.Groups[1][2].Display.Top);
    EXPECT_EQ(w.L.Groups[3][0].Display.Top, w.L.Groups[0][0].Display.Top);
    // Buttons follow their read-outs' side.
    EXPECT_EQ(w.L.RangeButtons[1].Left, 2);
    EXPECT_EQ(w.L.RangeButtons[2].Left, 570 - 52 - 2);
    EXPECT_EQ(w.L.RangeButtons[3].Left, 2);
    EXPECT_FALSE(w.L.RangeButtons[0].Visible);
    EXPECT_FALSE(w.L.Captions[0].Visible);
    EXPECT_TRUE(w.L.Captions[3].Visible);
}

TEST(VoltLayoutRows, RowsStackBelowCaptionsAndIndicators) {
    Window w;
    w.LaidOutMode = mCh1234;
    w.Arrange(Input(mCh1234, 4));
    const int capTop = 25 + 2;
    EXPECT_EQ(w.L.Captions[0].Top, capTop);
    EXPECT_EQ(w.L.Captions[1].Top, capTop);
    const auto& g = w.L.Groups[0];
    EXPECT_EQ(g[0].Display.Top, capTop + kCaptionHeight + 2);
    // Labels overlap the read-out's bottom by 2, the bar 3 below them.
    EXPECT_EQ(g[0].LowLabel.Top, g[0].Display.Top + 45 - 2);
    EXPECT_EQ(g[0].Indicator.Top, g[0].LowLabel.Top + 3);
    EXPECT_EQ(g[0].Indicator.Left, 2 + 90 + 1);
    EXPECT_EQ(g[0].HighLabel.Left, 2 + 281 - 90);
    EXPECT_EQ(g[0].Indicator.Width, g[0].HighLabel.Left - g[0].Indicator.Left - 1);
    EXPECT_EQ(g[1].Display.Top, g[0].Indicator.Top + 8 + 2);
    // The bottom slots: caption 10 below row 3's bar, read-out 2 below it.
    const int row3 = g[2].Indicator.Top + 8;
    EXPECT_EQ(w.L.Captions[2].Top, row3 + 10);
    EXPECT_EQ(w.L.Captions[3].Top, row3 + 10);
    EXPECT_EQ(w.L.Leds[2].Top, row3 + 10 - 1);
    EXPECT_EQ(w.L.Groups[2][0].Display.Top, row3 + 10 + kCaptionHeight + 2);
    const int bottom = w.L.Groups[2][2].Indicator.Top + 8;
    EXPECT_EQ(w.MinHeight, bottom + kHintHeight + 9 + w.NCH);
}

TEST(VoltLayoutRows, EmptyRowTakesNoHeight) {
    Window w;
    w.LaidOutMode = mCh1234;
    TVoltLayoutInput in = Input(mCh1234, 4);
    // Row 2 empty in both columns; row 3 empty in both columns.
    for (int c = 0; c < 2; ++c) {
        in.ShowDisplay[c][1] = in.ShowIndicator[c][1] = false;
        in.ShowDisplay[c][2] = in.ShowIndicator[c][2] = false;
    }
    w.Arrange(in);
    const auto& g = w.L.Groups[0];
    EXPECT_EQ(g[1].Display.Top, g[0].Indicator.Top + 8 + 2);
    EXPECT_EQ(g[2].Display.Top, g[1].Display.Top);
    EXPECT_EQ(w.L.Captions[2].Top, g[2].Display.Top + 10);
    // Hidden read-outs with a hidden neighbour keep their labels at the top.
    EXPECT_EQ(g[2].LowLabel.Top, g[2].Display.Top);
}

TEST(VoltLayoutRows, IndicatorWithoutReadout) {
    Window w;
    w.LaidOutMode = mCh12;
    TVoltLayoutInput in = Input(mCh12, 2);
    in.ShowDisplay[0][0] = false; // channel 1 display 1: bar only
    in.ShowDisplay[0][1] = false; // display 2: bar only, and
    in.ShowDisplay[1][1] = false; // channel 2's read-out off too
    in.ShowIndicator[1][1] = false;
    w.Arrange(in);
    const auto& g = w.L.Groups[0];
    EXPECT_EQ(g[0].LowLabel.Top, g[0].Display.Top + 45 - 2);
    EXPECT_EQ(g[1].LowLabel.Top, g[1].Display.Top);
    EXPECT_EQ(g[1].Indicator.Top, g[1].Display.Top + 3);
}

TEST(VoltLayoutPlaces, AcquisitionButtonsAboutTheCentre) {
    Window w;
    w.LaidOutMode = mCh12;
    w.Arrange(Input(mCh12, 2));
    EXPECT_EQ(w.L.OneShotBtn.Left, 285 - 21 - 1);
    EXPECT_EQ(w.L.HoldRunBtn.Left, w.L.OneShotBtn.Left - 20);
    EXPECT_EQ(w.L.PrintBtn.Left, 286);
    EXPECT_EQ(w.L.SaveBtn.Left, 306);
    EXPECT_EQ(w.L.Notice.Width, 560);
    EXPECT_EQ(w.L.Notice.Left, 5);
    EXPECT_EQ(w.L.Notice.Top, w.L.Groups[0][0].Display.Top + 45 / 2);

    TVoltLayoutInput simple = Input(mCh1, 2);
    simple.SimpleMode = true;
    simple.InputKindButtons = true;
    w.LaidOutMode = mCh1;
    w.Arrange(simple);
    EXPECT_EQ(w.L.HoldRunBtn.Left, 285 - 45 - 21 + 1);
    EXPECT_EQ(w.L.OneShotBtn.Left, w.L.HoldRunBtn.Left + 20);
    EXPECT_TRUE(w.L.ProbeButtons[0].Visible);
}

} // namespace
} // namespace kardeno
