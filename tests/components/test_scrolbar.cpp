#include "support_components.h"

#include "components/scrolbar.h"
#include "platform/menus.h"
#include "platform/support_controls.h"
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kardeno;

namespace {

// ------------------------------------------------------------ arithmetic

TEST(ScrollBarArithmetic, TrackSliderAndBackConversion) {
    const TScrollTrack track = ScrollTrackOf(200, 15);
    EXPECT_EQ(track, (TScrollTrack{13, 185, 172}));
    EXPECT_EQ(ScrollTrackOf(300, 20), (TScrollTrack{18, 280, 262}));

    struct Case {
        int32_t Position, Max;
        Extended Gain;
        int Left, Width;
    } cases[] = {
        {0, 512, 1, 13, 172},      // the oscilloscope's stored bar: the whole track
        {10, 100, 10, 30, 17},     // 30.2 -> 30, Trunc(17.2)
        {500, 1000, 4, 99, 43},    // 99.0
        {999, 1000, 21.5, 185, 8}, // the largest gain: the minimum width
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SliderLeftOf(c.Position, c.Max, track), c.Left) << c.Position;
        EXPECT_EQ(SliderWidthOf(c.Gain, track, -1), c.Width) << c.Gain;
    }
    // A gain near 0 leaves the width alone.
    EXPECT_EQ(SliderWidthOf(0.0001L, track, 33), 33);
    EXPECT_EQ(SliderWidthOf(-0.00005L, track, 33), 33);
    // Back: halves to even, the gain in double precision.
    EXPECT_EQ(PositionOfSlider(99, track, 1000), 500);
    EXPECT_EQ(PositionOfSlider(30, track, 100), 10);   // 9.88
    EXPECT_EQ(PositionOfSlider(13 + 43, track, 4), 1); // 0.99999..
    EXPECT_EQ(PositionOfSlider(13 + 86, track, 1), 0); // 0.5 -> 0
    EXPECT_EQ(GainOfSlider(43, track), 4);
    EXPECT_EQ(GainOfSlider(17, track), static_cast<Extended>(172.0 / 17.0));
}

TEST(ScrollBarArithmetic, DoChangeNormalisation) {
    struct Case {
        TScrollValues In, Out;
        const char* Why;
    } cases[] = {
        {{1000, 900, 4}, {1000, 900, 10}, "end 1150: cut at the record end"},
        {{1000, 0, 3}, {1000, 0, 1000.0L / 333}, "end 333: a whole number of samples"},
        {{1000, 1000, 1000}, {1000, 999, 1000}, "the position stays below nMax"},
        {{1000, 100, 2}, {1000, 100, 2}, "end 600 fits"},
        {{1000, 100, 2.1L}, {1000, 100, 1000.0L / 476}, "end 576: snapped"},
        {{1000, 0, 1}, {1000, 0, 1}, "end 1000 fits"},
        {{1000, 10, 0}, {1000, 10, 1000}, "no gain: end position + 1, one sample shown"},
        {{1000, 10, 1e-30L}, {1000, 10, 1e-30L}, "an end beyond the integers keeps the gain"},
        {{1000, 10, -2}, {1000, 10, 1000.0L / -499}, "a negative gain: end -489"},
    };
    for (const Case& c : cases) {
        TScrollValues v = c.In;
        NormaliseScrollValues(v);
        EXPECT_EQ(v.Max, c.Out.Max) << c.Why;
        EXPECT_EQ(v.Position, c.Out.Position) << c.Why;
        EXPECT_EQ(v.Gain, c.Out.Gain) << c.Why;
    }
}

TEST(ScrollBarArithmetic, PositionAndGainRules) {
    // SetnPosition against the whole width 200 with a 17-pixel slider.
    EXPECT_EQ(LimitScrollPosition(10, 100, 200, 17), 10);
    EXPECT_EQ(LimitScrollPosition(-5, 100, 200, 17), 0);
    EXPECT_EQ(LimitScrollPosition(91, 100, 200, 17), 91); // 182 + 17 = 199
    EXPECT_EQ(LimitScrollPosition(92, 100, 200, 17), 92); // Nearest(91.5) = 92
    EXPECT_EQ(LimitScrollPosition(95, 100, 200, 17), 92);
    EXPECT_EQ(LimitScrollPosition(2000000000, 100, 200, 17), 92);
    // UpdateLayout lowers to 3 samples before that.
    EXPECT_EQ(LayoutScrollPosition(91, 100, 200, 17), 91);
    EXPECT_EQ(LayoutScrollPosition(95, 100, 200, 17), 89);

    const TScrollTrack track = ScrollTrackOf(200, 15);
    struct Case {
        Extended Value;
        int SliderLeft;
        Extended Gain;
        bool Moves;
        int NewLeft;
        int32_t Position;
    } cases[] = {
        {10, 13, 10, false, 0, 0},   {30, 13, 21.5, false, 0, 0}, // 5.7 pixels: capped at rMaxGain
        {-3, 13, 21.5, false, 0, 0},                              // negative: capped as well
        {2, 150, 2, true, 86, 500}, // 86 pixels do not fit right of 150
        {1, 13, 1, false, 0, 0},    // the whole track
    };
    for (const Case& c : cases) {
        const TScrollGain g = ChooseScrollGain(c.Value, track, 8, 200, c.SliderLeft, 1000);
        EXPECT_EQ(g.Gain, c.Gain) << c.Value;
        EXPECT_EQ(g.Moves, c.Moves) << c.Value;
        if (c.Moves) {
            EXPECT_EQ(g.SliderLeft, c.NewLeft);
            EXPECT_EQ(g.Position, c.Position);
        }
    }
}

TEST(ScrollBarArithmetic, StepsStopAtTheEnds) {
    using M = TRepeatMode;
    struct Case {
        M Mode;
        int32_t Position;
        std::optional<int32_t> Want;
    } cases[] = {
        {M::Back, 5, 4},
        {M::Back, 1, 0},
        {M::Back, 0, std::nullopt},
        {M::Forward, 899, 900},
        {M::Forward, 900, std::nullopt}, // last shown start: 900
        {M::PageBack, 5, 0},
        {M::PageBack, 4, std::nullopt},
        {M::PageForward, 895, 900},
        {M::PageForward, 896, std::nullopt},
        {M::None, 50, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollStep(c.Mode, c.Position, 1000, 10, 1, 5), c.Want)
            << static_cast<int>(c.Mode) << " at " << c.Position;
    // A held ">" stops a fine step before the last start, a click only at it.
    EXPECT_EQ(ScrollStep(M::Forward, 898, 1000, 10, 5, 5), std::nullopt);
    EXPECT_EQ(ScrollClickStep(true, 898, 1000, 10, 5), 903);
    EXPECT_EQ(ScrollClickStep(true, 900, 1000, 10, 5), std::nullopt);
    EXPECT_EQ(ScrollClickStep(false, 5, 1000, 10, 5), 0);
    EXPECT_EQ(ScrollClickStep(false, 4, 1000, 10, 5), std::nullopt);
}

TEST(ScrollBarArithmetic, MarkersAndSizes) {
    const TScrollTrack track = ScrollTrackOf(200, 15);
    EXPECT_EQ(MarkerXOf(-1, track, 512), 13);  // under the "<" button
    EXPECT_EQ(MarkerXOf(-1, track, 100), 12);  // Trunc(-1.72)
    EXPECT_EQ(MarkerXOf(100, track, 512), 46); // 13 + Trunc(33.59)
    EXPECT_EQ(MarkerXOf(512, track, 512), 185);

    struct Case {
        int Width, Height, MinHeight;
        TSize Want;
    } cases[] = {
        {200, 80, 11, {200, 66}}, // height down to a third of the width
        {40, 20, 11, {55, 13}},   // height Trunc(40 / 3), then width 55
        {200, 5, 11, {200, 11}},  // height up to the least
        {200, 5, 15, {200, 15}},  // the trigger-position bar's least
        {30, 12, 11, {55, 10}},   {200, 15, 11, {200, 15}},
    };
    for (const Case& c : cases) {
        const TSize s = LimitBarSize(c.Width, c.Height, c.MinHeight);
        EXPECT_EQ(s, c.Want) << c.Width << "x" << c.Height;
        EXPECT_GE(s.cx, 3 * s.cy);
    }
    EXPECT_TRUE(BarHeightAccepted(11, 200, 11));
    EXPECT_FALSE(BarHeightAccepted(10, 200, 11));
    EXPECT_TRUE(BarHeightAccepted(66, 200, 11));
    EXPECT_FALSE(BarHeightAccepted(67, 200, 11));
    EXPECT_FALSE(BarHeightAccepted(14, 200, 15));
    EXPECT_TRUE(BarWidthAccepted(55, 15));
    EXPECT_FALSE(BarWidthAccepted(54, 15));
    EXPECT_FALSE(BarWidthAccepted(60, 20)); // not more than 3 x 20
    EXPECT_TRUE(BarWidthAccepted(61, 20));
}

// ------------------------------------------------------------ the control

class ScrollBar : public test::ComponentFixture {
protected:
    void SetUp() override {
        ComponentFixture::SetUp();
        Bar = new TSizableScrollBar(Host);
        Bar->SetParent(Host);
        Bar->SetBounds(20, 100, 200, 15);
        Bar->OnChange = [this](TObject*) { ++Changes; };
        Bar->OnStartAdjust = [this](TObject*) { Log.push_back("start"); };
        Bar->OnStopAdjust = [this](TObject*) { Log.push_back("stop"); };
        Settle();
    }
    void TearDown() override {
        Screen.SetMetricsForTesting(nullptr);
        ComponentFixture::TearDown();
    }
    // nMax 1000, rGain 4 (a 43-pixel slider), nPosition as given.
    void Record(int32_t position) {
        Bar->DisableOnChange();
        Bar->SetnMax(1000);
        Bar->SetrGain(4);
        Bar->SetnPosition(position);
        Bar->EnableOnChange();
        Settle();
        Changes = 0;
        Log.clear();
    }
    // A point of the bar's client area in the host's coordinates.
    TPoint At(int x, int y = 6) const {
        return Host->ScreenToClient(Bar->ClientToScreen(TPoint(x, y)));
    }
    void Press(int x, int y = 6) { test::MouseAt(Host, QEvent::MouseButtonPress, At(x, y)); }
    void Release(int x, int y = 6) { test::MouseAt(Host, QEvent::MouseButtonRelease, At(x, y)); }
    // A move with the left button down; the screen pointer goes there too
    // (the right edge reads it).
    void Drag(int x, int y = 6) {
        const TPoint s = Bar->ClientToScreen(TPoint(x, y));
        SetCursorPos(s.X, s.Y);
        test::MoveTo(Host, At(x, y), Qt::LeftButton);
    }
    void Tick(int ticks = 1) {
        for (int i = 0; i < ticks; ++i)
            Clock.Advance(100);
    }
    LRESULT Wheel(int delta, TShiftState shift = {}) {
        return Bar->Perform(CM_MOUSEWHEEL,
                            MAKEWPARAM(shift.Bits(), static_cast<uint16_t>(int16_t(delta))), 0);
    }
    int SliderLeft() const { return Bar->Slider()->Left(); }
    int SliderWidth() const { return Bar->Slider()->Width(); }
    // Whether any pixel of a store is red (from column x0 to x1, where
    // given: the bar's store shows only between its buttons).
    static bool AnyRed(TCustomControl* c, int x0 = 0, int x1 = -1) {
        const test::TPixelSnapshot s = test::Snapshot(c);
        if (x1 < 0) x1 = s.Width - 1;
        for (int y = 0; y < s.Height; ++y)
            for (int x = x0; x <= x1; ++x)
                if (s.At(x, y) == clRed) return true;
        return false;
    }
    bool AnyRedOnTheTrack() const { return AnyRed(Bar, 14, Bar->Track().Right - 2); }

    TSizableScrollBar* Bar = nullptr;
    int Changes = 0;
    std::vector<std::string> Log;
};

TEST_F(ScrollBar, ConstructionGeometryAndLimits) {
    auto* fresh = new TSizableScrollBar(Host);
    EXPECT_EQ(fresh->Width(), 200);
    EXPECT_EQ(fresh->Height(), 15);
    EXPECT_EQ(fresh->ClientWidth(), 198); // inside the one-pixel frame
    EXPECT_EQ(fresh->BorderStyle(), bsSingle);
    EXPECT_EQ(fresh->Color(), clBtnShadow);
    EXPECT_EQ(fresh->Caption(), " ");
    EXPECT_EQ(fresh->nMax(), 100);
    EXPECT_EQ(fresh->rGain(), 10);
    EXPECT_EQ(fresh->nFine(), 1);
    EXPECT_EQ(fresh->nCourse(), 5);
    EXPECT_EQ(fresh->rMaxGain(), 21.5L);
    // The slider still had a panel's default width when the position was
    // set, which lowered it.
    EXPECT_EQ(fresh->nPosition(), 5);
    EXPECT_EQ(fresh->Slider()->Width(), 17);
    EXPECT_EQ(fresh->Slider()->BoundsRect(), Bounds(22, -1, 17, 15));
    EXPECT_EQ(fresh->Track(), (TScrollTrack{13, 185, 172}));
    EXPECT_EQ(fresh->LeftButton()->BoundsRect(), Bounds(-1, -1, 15, 15));
    EXPECT_EQ(fresh->RightButton()->BoundsRect(), Bounds(184, -1, 15, 15));
    EXPECT_EQ(fresh->LeftButton()->Caption(), "<");
    EXPECT_EQ(fresh->Slider()->LeftEdge()->BoundsRect(), Bounds(0, 1, 2, 11));
    EXPECT_EQ(fresh->Slider()->RightEdge()->BoundsRect(), Bounds(13, 1, 2, 11));
    EXPECT_EQ(fresh->Slider()->LeftEdge()->Color(), clBtnHighlight);
    EXPECT_EQ(fresh->Slider()->RightEdge()->Color(), clBtnShadow);
    EXPECT_FALSE(fresh->RepeatTimer()->Enabled());
    EXPECT_EQ(fresh->RepeatTimer()->Interval(), 100u);
    EXPECT_TRUE(fresh->OnChangeEnabled());
    EXPECT_EQ(TSizableScrollBar::HiddenProperty("Ctl3D"), "nvt");
    EXPECT_EQ(TSizableScrollBar::HiddenProperty("Hint"), "nvt");
    EXPECT_EQ(TSizableScrollBar::HiddenProperty("nMax"), "");

    struct Case {
        int32_t Value;
        int32_t Want;
    } maxima[] = {{8, 100}, {132001, 100}, {9, 9}, {132000, 132000}};
    for (const Case& c : maxima) {
        fresh->SetnMax(100);
        fresh->SetnMax(c.Value);
        EXPECT_EQ(fresh->nMax(), c.Want) << c.Value;
    }
    fresh->SetnFine(0);
    fresh->SetnCourse(-1);
    EXPECT_EQ(fresh->nFine(), 1);
    EXPECT_EQ(fresh->nCourse(), 5);
}

TEST_F(ScrollBar, SettersLimitPositionAndGain) {
    Record(100);
    EXPECT_EQ(SliderWidth(), 43);
    EXPECT_EQ(SliderLeft(), 30);
    Bar->SetnPosition(-5);
    EXPECT_EQ(Bar->nPosition(), 0);
    EXPECT_EQ(SliderLeft(), 13);
    // A start whose slider would reach the bar's right end: Nearest(157 /
    // 200 x 1000) = 785 puts the slider's end exactly there, so the layout
    // lowers it by 3 more.
    Bar->SetnPosition(900);
    EXPECT_EQ(Bar->nPosition(), 782);
    // Narrower than 8 pixels: the largest gain, which DoChange then snaps
    // to a whole number of shown samples (Trunc(46.5 + 782.5) - 782 = 47).
    Bar->SetrGain(40);
    EXPECT_EQ(SliderWidth(), 8);
    EXPECT_EQ(Bar->rGain(), 1000.0L / 47);
    Bar->SetrGain(0); // ignored
    EXPECT_EQ(Bar->rGain(), 1000.0L / 47);
    // Where 215 / 21.5 shows 10 whole samples the gain stays rMaxGain.
    Bar->SetnMax(215);
    Bar->SetnPosition(0);
    Bar->SetrGain(1);
    Bar->SetrGain(40);
    EXPECT_EQ(Bar->rGain(), Bar->rMaxGain());
    EXPECT_EQ(Bar->rMaxGain(), 21.5L);
    EXPECT_EQ(SliderWidth(), 8);
    Bar->SetnMax(1000);
    // A gain whose slider does not fit right of its left end moves it left.
    Bar->SetnPosition(850);
    Bar->SetrGain(2);
    EXPECT_EQ(Bar->rGain(), 2);
    EXPECT_EQ(Bar->nPosition(), 500);
    EXPECT_EQ(SliderLeft(), 99);
    EXPECT_EQ(SliderWidth(), 86);
    EXPECT_EQ(SliderLeft() + SliderWidth(), Bar->Track().Right);
}

TEST_F(ScrollBar, ChangesBetweenDisableAndEnableFireOnce) {
    Bar->DisableOnChange();
    Bar->SetnMax(1000);
    Bar->SetrGain(2);
    Bar->SetnPosition(100);
    Bar->SetrGain(3);
    EXPECT_EQ(Changes, 0);
    EXPECT_TRUE(Bar->ChangePending());
    Bar->EnableOnChange();
    EXPECT_EQ(Changes, 1);
    Bar->EnableOnChange(); // nothing changed since
    EXPECT_EQ(Changes, 1);
    Bar->DisableOnChange();
    Bar->MarkChangePending();
    Bar->EnableOnChange();
    EXPECT_EQ(Changes, 2);
    // Enabled, each change fires at once; the values come normalised.
    Bar->SetnPosition(900);
    EXPECT_EQ(Changes, 3);
    EXPECT_LE(Bar->nMax() / Bar->rGain() + Bar->nPosition(), Bar->nMax() + 0.5L);
}

TEST_F(ScrollBar, HeldButtonsRepeatFromTheSixthTickAndTheTrackPagesAtOnce) {
    Record(100);
    Press(5); // "<"
    EXPECT_EQ(Bar->LeftButton()->BevelOuter(), bvLowered);
    EXPECT_EQ(Bar->RepeatMode(), TRepeatMode::Back);
    Tick(5);
    EXPECT_EQ(Bar->nPosition(), 100);
    EXPECT_EQ(Changes, 0);
    Tick();
    EXPECT_EQ(Bar->nPosition(), 99);
    Tick();
    EXPECT_EQ(Bar->nPosition(), 98);
    Release(5); // the click steps once more
    EXPECT_EQ(Bar->nPosition(), 97);
    EXPECT_EQ(Bar->LeftButton()->BevelOuter(), bvRaised);
    EXPECT_EQ(Bar->RepeatMode(), TRepeatMode::None);
    EXPECT_FALSE(Bar->RepeatTimer()->Enabled());
    EXPECT_EQ(Log, (std::vector<std::string>{"start", "stop"}));

    // ">" steps up to the last start, nMax - nMax / rGain.
    Bar->SetnPosition(749);
    Press(192);
    Release(192);
    EXPECT_EQ(Bar->nPosition(), 750);
    Press(192);
    Release(192);
    EXPECT_EQ(Bar->nPosition(), 750);

    // The track left of the slider pages by nCourse from the first tick and
    // does not stop at the pointer.
    Bar->SetnPosition(100);
    ASSERT_EQ(SliderLeft(), 30);
    Press(20);
    EXPECT_EQ(Bar->RepeatMode(), TRepeatMode::PageBack);
    Tick();
    EXPECT_EQ(Bar->nPosition(), 95);
    Tick(19);
    EXPECT_EQ(Bar->nPosition(), 0);
    // At 0 every tick still reports.
    Changes = 0;
    Tick(3);
    EXPECT_EQ(Bar->nPosition(), 0);
    EXPECT_EQ(Changes, 3);
    Release(20);
    Tick(3);
    EXPECT_EQ(Changes, 3);

    // Right of the slider: pages forward; on the slider: no paging.
    Press(150);
    EXPECT_EQ(Bar->RepeatMode(), TRepeatMode::PageForward);
    Tick();
    EXPECT_EQ(Bar->nPosition(), 5);
    Release(150);
}

TEST_F(ScrollBar, DraggingTheSliderScrolls) {
    Record(100);
    auto* menu = new TPopupMenu(Host);
    Bar->SetPopupMenu(menu);
    scrolbar::TSlider* s = Bar->Slider();
    Press(50);
    EXPECT_TRUE(s->Dragging());
    EXPECT_EQ(s->BevelOuter(), bvLowered);
    EXPECT_EQ(s->LeftEdge()->Color(), clBtnShadow); // swapped
    EXPECT_EQ(s->RightEdge()->Color(), clBtnHighlight);
    EXPECT_EQ(Bar->PopupMenu(), nullptr);
    Drag(70);
    EXPECT_EQ(SliderLeft(), 50);
    EXPECT_EQ(Bar->nPosition(), 215); // Nearest(37 / 172 x 1000)
    EXPECT_EQ(Bar->rGain(), 4);
    EXPECT_EQ(Changes, 1);
    Drag(70, 70); // too far below: ignored
    Drag(90, 70);
    EXPECT_EQ(SliderLeft(), 50);
    Drag(500); // cut at the track's right end
    EXPECT_EQ(SliderLeft() + SliderWidth(), 185);
    EXPECT_EQ(Bar->nPosition(), 750);
    Drag(-500);
    EXPECT_EQ(SliderLeft(), 13);
    EXPECT_EQ(Bar->nPosition(), 0);
    Release(-500);
    EXPECT_FALSE(s->Dragging());
    EXPECT_EQ(s->BevelOuter(), bvRaised);
    EXPECT_EQ(s->LeftEdge()->Color(), clBtnHighlight);
    EXPECT_EQ(Bar->PopupMenu(), menu);
    EXPECT_EQ(Log, (std::vector<std::string>{"start", "stop"}));
}

TEST_F(ScrollBar, DraggingTheEdgesZooms) {
    Record(100);
    scrolbar::TSlider* s = Bar->Slider();
    // The left edge: the right end stays.
    const int right = SliderLeft() + SliderWidth(); // 73
    Press(SliderLeft() + 1);
    EXPECT_EQ(s->LeftEdge()->Dragging(), 1);
    EXPECT_EQ(s->BevelOuter(), bvNone);
    EXPECT_EQ(s->LeftEdge()->Color(), s->Color());
    Drag(SliderLeft() + 1 - 10);
    EXPECT_EQ(SliderLeft(), 20);
    EXPECT_EQ(SliderLeft() + SliderWidth(), right);
    EXPECT_EQ(Bar->nPosition(), 41);        // Nearest(7 / 172 x 1000)
    EXPECT_EQ(Bar->rGain(), 1000.0L / 308); // 172 / 53 shows 308 whole samples
    Drag(SliderLeft() + 1 - 30);            // limited to the track's left end
    EXPECT_EQ(SliderLeft(), 13);
    Drag(SliderLeft() + 1 + 100); // limited to the minimum width
    EXPECT_EQ(SliderWidth(), 8);
    EXPECT_EQ(SliderLeft() + SliderWidth(), right);
    Release(SliderLeft() + 1);
    EXPECT_EQ(s->LeftEdge()->Dragging(), 0);
    EXPECT_EQ(s->BevelOuter(), bvRaised);
    EXPECT_EQ(s->LeftEdge()->Color(), clBtnHighlight);
    Settle(); // the slider's paint puts the right edge at its end
    EXPECT_EQ(s->RightEdge()->Left(), SliderWidth() - 4);

    // The right edge: the left end stays.
    Record(100);
    const int left = SliderLeft();
    int x = SliderLeft() + SliderWidth() - 3; // on the right edge
    Press(x);
    EXPECT_EQ(s->RightEdge()->Dragging(), 2);
    Drag(x + 10);
    EXPECT_EQ(SliderLeft(), left);
    EXPECT_EQ(SliderWidth(), 53);
    EXPECT_EQ(s->RightEdge()->Left(), 49);
    EXPECT_EQ(Bar->rGain(), 1000.0L / 308); // 172 / 53 shows 308 whole samples
    // A move reported without the screen pointer moving is the edge's own.
    test::MoveTo(Host, At(x + 20), Qt::LeftButton);
    EXPECT_EQ(SliderWidth(), 53);
    x = SliderLeft() + SliderWidth() - 3;
    Drag(x + 300); // limited to the track's right end
    EXPECT_EQ(SliderLeft() + SliderWidth(), 185);
    Release(x + 300);
    EXPECT_EQ(Log, (std::vector<std::string>{"start", "stop"}));
}

TEST_F(ScrollBar, ADoubleClickStopsTheDragUntilTheRelease) {
    Record(100);
    int doubles = 0;
    Bar->OnDblClick = [&](TObject*) { ++doubles; };
    Press(50);
    Release(50);
    test::MouseAt(Host, QEvent::MouseButtonDblClick, At(50));
    EXPECT_EQ(doubles, 1);
    Drag(80);
    EXPECT_EQ(SliderLeft(), 30);
    Release(80);
    Press(50);
    Drag(60);
    EXPECT_EQ(SliderLeft(), 40);
    Release(60);
    // On an edge the bar hears of it too.
    Press(SliderLeft() + 1);
    Release(SliderLeft() + 1);
    test::MouseAt(Host, QEvent::MouseButtonDblClick, At(SliderLeft() + 1));
    EXPECT_EQ(doubles, 2);
    Drag(SliderLeft() - 9);
    EXPECT_EQ(SliderLeft(), 40);
    Release(SliderLeft() - 9);
}

TEST_F(ScrollBar, TheWheelMovesAndWithCtrlWidensTheSlider) {
    Record(100);
    EXPECT_EQ(Wheel(120), 1);
    EXPECT_EQ(SliderLeft(), 40); // 2 x nCourse
    EXPECT_EQ(Bar->nPosition(), 157);
    EXPECT_EQ(Wheel(-120), 1);
    EXPECT_EQ(SliderLeft(), 30);
    EXPECT_EQ(Wheel(120, ssCtrl), 1);
    EXPECT_EQ(SliderLeft(), 30);
    EXPECT_EQ(SliderWidth(), 53);
    EXPECT_EQ(Bar->rGain(), 1000.0L / 308); // 172 / 53 shows 308 whole samples
    EXPECT_EQ(Wheel(-120, ssCtrl), 1);
    EXPECT_EQ(SliderWidth(), 43);
    // Cut at the ends.
    Bar->SetnPosition(0);
    Changes = 0;
    Wheel(-120);
    EXPECT_EQ(SliderLeft(), 13);
    EXPECT_EQ(Changes, 0);
    Bar->SetnPosition(750);
    ASSERT_EQ(SliderLeft() + SliderWidth(), 185);
    Wheel(120);
    Wheel(120, ssCtrl);
    EXPECT_EQ(SliderLeft() + SliderWidth(), 185);
    Bar->SetrGain(21); // 8 pixels
    Wheel(-120, ssCtrl);
    EXPECT_EQ(SliderWidth(), 8);
}

TEST_F(ScrollBar, MarkersGoToTheBarTheSliderOrTheEdgeThatCoversThem) {
    Record(100); // the slider covers x 30 .. 73
    scrolbar::TSlider* s = Bar->Slider();
    scrolbar::TSliderEdge* leftEdge = s->LeftEdge();
    scrolbar::TSliderEdge* rightEdge = s->RightEdge();
    EXPECT_FALSE(AnyRedOnTheTrack());
    Bar->SetCursorMarker(1, 20); // x 16: on the bar
    Settle();
    EXPECT_EQ(Bar->MarkerDrawnX(1), 16);
    EXPECT_EQ(Bar->Canvas()->Pixels(16, 5), clRed);
    Bar->SetCursorMarker(2, 300); // x 64: the slider's body
    Settle();
    EXPECT_EQ(s->DrawnMarker(2), 33);
    EXPECT_EQ(s->Canvas()->Pixels(33, 5), clRed);
    EXPECT_EQ(s->Canvas()->Pixels(33, 0), ColorToRGB(clBtnHighlight)); // not over the bevel
    // Marker 1 moves onto the left edge: the bar's line goes.
    Bar->SetCursorMarker(1, 105); // x 31: the slider's first column
    Settle();
    EXPECT_EQ(Bar->Canvas()->Pixels(16, 5), ColorToRGB(clBtnShadow));
    EXPECT_EQ(leftEdge->DrawnMarker(1), 0);
    EXPECT_EQ(leftEdge->Canvas()->Pixels(0, 4), clRed);
    EXPECT_EQ(rightEdge->DrawnMarker(1), -1);
    // And onto the right edge.
    Bar->SetCursorMarker(1, 332); // x 70
    Settle();
    EXPECT_EQ(leftEdge->DrawnMarker(1), -1);
    EXPECT_FALSE(AnyRed(leftEdge));
    EXPECT_EQ(rightEdge->DrawnMarker(1), 0);
    EXPECT_EQ(rightEdge->Canvas()->Pixels(0, 4), clRed);
    // Moving the slider hands the markers over again.
    Wheel(120); // x 40 .. 83: marker 1 now in the body
    Settle();
    EXPECT_EQ(s->DrawnMarker(1), 70 - 40 - 1);
    EXPECT_FALSE(AnyRed(rightEdge));
    // -1 shows nothing anywhere.
    Bar->SetCursorMarker(1, -1);
    Bar->SetCursorMarker(2, -1);
    Bar->SetnPosition(0);
    Settle();
    EXPECT_FALSE(AnyRedOnTheTrack());
    for (TCustomControl* c : std::vector<TCustomControl*>{s, leftEdge, rightEdge})
        EXPECT_FALSE(AnyRed(c)) << c->ClassName();
    EXPECT_EQ(Bar->GetCursorMarker(1), -1);
    EXPECT_THROW(Bar->SetCursorMarker(3, 10), ERangeError);
    EXPECT_THROW(Bar->GetCursorMarker(0), ERangeError);
}

TEST_F(ScrollBar, ResizesKeepTheLimits) {
    Bar->SetBounds(20, 100, 200, 80);
    EXPECT_EQ(Bar->Height(), 66);
    EXPECT_EQ(Bar->Width(), 200);
    EXPECT_EQ(Bar->LeftButton()->Height(), 66);
    Bar->SetBounds(20, 100, 40, 20);
    EXPECT_EQ(Bar->Height(), 13);
    EXPECT_EQ(Bar->Width(), 55);
    // The setters ignore what lies outside.
    Bar->SetHeight(10);
    EXPECT_EQ(Bar->Height(), 13);
    Bar->SetHeight(19); // more than 55 / 3
    EXPECT_EQ(Bar->Height(), 13);
    Bar->SetHeight(18);
    EXPECT_EQ(Bar->Height(), 18);
    Bar->SetWidth(39);
    EXPECT_EQ(Bar->Width(), 55);
    Bar->SetWidth(300);
    Bar->SetHeight(20);
    EXPECT_EQ(Bar->Width(), 300);
    EXPECT_EQ(Bar->Height(), 20);
    EXPECT_EQ(Bar->Track(), (TScrollTrack{18, 280, 262}));
    EXPECT_EQ(Bar->RightButton()->BoundsRect(), Bounds(279, -1, 20, 20));
    EXPECT_EQ(Bar->rMaxGain(), 21.5L); // not until the next change
    Bar->SetnPosition(Bar->nPosition() + 1);
    EXPECT_EQ(Bar->rMaxGain(), 262.0L / 8);
}

TEST_F(ScrollBar, ButtonFontsFollowTheScreenAndTheHeight) {
    TScreenMetrics m = Screen.Metrics();
    m.PixelsPerInch = 120;
    Screen.SetMetricsForTesting(&m);
    auto* bar = new TSizableScrollBar(Host);
    EXPECT_EQ(bar->LeftButton()->Font()->Size(), 6); // Nearest(96 / 120 x 8)
    EXPECT_EQ(bar->LeftButton()->Font()->Name(), "Arial");
    EXPECT_TRUE(bar->LeftButton()->Font()->Style().Contains(fsBold));
    bar->SetParent(Host);
    bar->SetBounds(0, 0, 300, 30);
    bar->Repaint();
    EXPECT_EQ(bar->RightButton()->Font()->Size(), 12); // Nearest(0.8 x 15)
    m.PixelsPerInch = 0;
    Screen.SetMetricsForTesting(&m);
    bar->SetBounds(0, 0, 300, 25);
    bar->Repaint();
    EXPECT_EQ(bar->RightButton()->Font()->Size(), 12); // Nearest(12.5)
}

TEST_F(ScrollBar, HintsFocusAndArrows) {
    Bar->SetHintTotal("record");
    Bar->SetHintSldr("slider");
    Bar->SetHintSldrEdge("edge");
    Bar->SetHintBtn("button");
    EXPECT_EQ(Bar->Hint(), "record");
    EXPECT_EQ(Bar->Slider()->Hint(), "slider");
    EXPECT_EQ(Bar->Slider()->RightEdge()->Hint(), "edge");
    EXPECT_EQ(Bar->LeftButton()->Hint(), "button");
    EXPECT_FALSE(Bar->Slider()->ShowHint());
    EXPECT_FALSE(Bar->RightButton()->ParentShowHint());
    EXPECT_NE(Bar->Perform(WM_GETDLGCODE) & DLGC_WANTARROWS, 0);

    auto* panel = new test::TTestPanel(Host, "display");
    panel->SetBounds(0, 200, 400, 100);
    Bar->SetParent(panel);
    Bar->SetBounds(10, 20, 200, 15);
    Settle();
    Host->SetActive(true);
    test::MoveTo(Host, At(100)); // over the track
    EXPECT_TRUE(Bar->Focused());
    test::MoveTo(Host, At(30)); // onto the slider: still the bar's
    EXPECT_TRUE(Bar->Focused());
    test::MoveTo(Host, At(5)); // onto a button
    EXPECT_TRUE(Bar->Focused());
    test::MoveTo(Host, TPoint(5, 5)); // away
    EXPECT_FALSE(Bar->Focused());
    EXPECT_TRUE(panel->Focused());
}

} // namespace
