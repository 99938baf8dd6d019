/*
 * Exercises a trigger position bar in two layers: first the pure arithmetic that turns values into
 * slider pixels and back, then the live control driven by mouse, wheel and clock. The tables fix
 * the numbers for a bar of 200 by 15 and the control tests lean on the same numbers, so a change
 * in geometry or rounding shows up in both. The fixture puts one bar into a host window, sends
 * pointer events through that host in the bar's own coordinates and counts the bar's notifications
 * in Changes, which some tests reset again after their preparations.
 */
#include "support_components.h"

#include "components/trigpos.h"
#include "platform/menus.h"
#include "platform/support_controls.h"
#include "platform/sysutils.h"
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kardeno;

namespace {

// ------------------------------------------------------------ arithmetic

const TTrigPosGeometry Default = TrigPosGeometryOf(200, 15);

TEST(TrigPosArithmetic, GeometryStepsAndRanges) {
    // The track starts at 15 - 2 = 13 and ends at 200 - 15 = 185.
    EXPECT_EQ(Default.Track, (TScrollTrack{13, 185, 172}));
    // The slider is 9 pixels wide, so its left edge can travel 172 - 9 = 163 pixels. This span,
    // not the track width, is the divisor of the conversions below.
    EXPECT_EQ(Default.Span, 163);

    struct Case {
        int32_t Steps;
        TTrigSteps Want;
    } steps[] = {
        {100, {1, 2}}, {10, {10, 20}}, {4, {25, 50}},
        {3, {33, 66}}, {150, {7, 1}}, // 100 div 150 = 0 keeps the fine step
        {300, {7, 9}},                // both 0: both kept
    };
    // The coarse step is 200 div Steps, not twice the fine one: with 150 steps the fine quotient 0
    // leaves the old 7, while the coarse 200 div 150 = 1 is taken.
    for (const Case& c : steps)
        EXPECT_EQ(PercentSteps(c.Steps, TTrigSteps{7, 9}), c.Want) << c.Steps;

    EXPECT_EQ(TrigRangeOf(ptPercentage, 0, 0), 100);
    EXPECT_EQ(TrigRangeOf(ptSamples, 1000, 0), 1000);
    EXPECT_EQ(TrigRangeOf(ptTime, 1000, 1e7L), 1000 / 1e7L);
    // No range: the value stays as it is.
    EXPECT_EQ(TrigRangeOf(ptTime, 1000, 0), std::nullopt);
    EXPECT_EQ(TrigRangeOf(ptTime, 0, 1e7L), std::nullopt);
    EXPECT_EQ(TrigRangeOf(ptSamples, 0, 1), std::nullopt);
    // A quotient that overflows is treated like a missing range instead of being returned as
    // infinity.
    EXPECT_EQ(TrigRangeOf(ptTime, 1000, 1e-4950L), std::nullopt); // beyond the floats
}

TEST(TrigPosArithmetic, ValuesOfOffsetsAndBack) {
    // Percentages are rounded to a multiple of 100 div Steps, samples and time are not. Offset 60
    // is 36.8 %, which with 10 steps becomes Nearest(3.68) x 10 = 40, while offset 41 of 1000
    // samples stays unrounded.
    struct Case {
        TPreTrigKind Kind;
        int Offset;
        Extended Range;
        int32_t Steps;
        Extended Want;
    } cases[] = {
        {ptPercentage, 82, 100, 100, 50}, // 50.3
        {ptPercentage, 60, 100, 100, 37}, // 36.8
        {ptPercentage, 60, 100, 10, 40},  // a multiple of 10
        {ptPercentage, 98, 100, 4, 50},   // 60.1 -> a multiple of 25
        {ptPercentage, 163, 100, 3, 99},  // e = 33: the largest value
        {ptPercentage, 0, 100, 3, 0},
        {ptSamples, 163, 1000, 10, 1000}, // the right end is the range
        {ptSamples, 41, 1000, 10, 41 * 1000.0L / 163},
        {ptTime, 82, 1e-4L, 10, 82 / 172.0L * 1e-4L * (172.0L / 163)},
    };
    // The comparison is exact, so the order of the floating-point operations counts: the time row
    // spells out its factors, and the shorter 82 x range / 163 could differ in the last bit.
    for (const Case& c : cases)
        EXPECT_EQ(TrigValueOfOffset(c.Kind, c.Offset, Default, c.Range, c.Steps), c.Want)
            << c.Kind << " offset " << c.Offset;
    EXPECT_EQ(TrigOffsetOfValue(50, 100, Default), 82); // 81.5: halves to even
    // 99 x 163 / 100 = 161.37, so the largest percentage of 3 steps leaves the slider short of the
    // right end at 163.
    EXPECT_EQ(TrigOffsetOfValue(99, 100, Default), 161);
    EXPECT_EQ(TrigOffsetOfValue(20e-6L, 1e-4L, Default), 33);

    struct Post {
        TPreTrigKind Kind;
        Extended Value;
        int32_t Want;
    } posts[] = {
        {ptPercentage, 30, 700}, {ptSamples, 250, 750},
        {ptTime, 20e-6L, 800}, // (100 us - 20 us) x 10 MHz
        {ptPercentage, 0, 1000}, {ptSamples, 1000, 0},
    };
    // The result is what remains of the record after the trigger, so a trigger at the right end
    // leaves 0 samples.
    for (const Post& p : posts)
        EXPECT_EQ(TrigPostSamples(p.Kind, p.Value, 1000, 1e7L), p.Want) << p.Kind;
}

TEST(TrigPosArithmetic, DragSnapsAndPagingStopsBeforeThePointer) {
    // The new left edge is snapped, not just shifted: (Left - 13 + Dx) x Steps / 163 is rounded to
    // a whole step q, which is turned back into 13 + Nearest(q x 163 / Steps). A small Dx can
    // leave the slider in place, as 29 + 3 does with 19 x 10 / 163 = 1.17.
    struct Case {
        int Left, Dx;
        int32_t Steps;
        int Want;
    } drags[] = {
        {29, 10, 10, 46},   // q = Nearest(1.6) = 2: 13 + Nearest(32.6)
        {29, 3, 10, 29},    // q = 1: stays
        {29, -20, 10, 13},  // past the left end
        {29, 500, 10, 176}, // past the right end: track right - 9
        {95, 0, 4, 95},     // q = 2 of 4: 13 + Nearest(81.5) = 95
        {95, 25, 4, 135},   // q = Nearest(2.61) = 3: 13 + Nearest(122.25)
        {50, 1, 100, 50},   // q = Nearest(23.3) = 23: 13 + Nearest(37.49)
        {50, 2, 100, 52},   // q = 24: 13 + Nearest(39.12)
    };
    for (const Case& c : drags)
        EXPECT_EQ(TrigDragLeft(c.Left, c.Dx, Default, c.Steps), c.Want)
            << c.Left << " + " << c.Dx << " in " << c.Steps;

    // A button step is taken whole or not at all: 10 - 10 reaches 0, but 9 - 10 gives no value
    // instead of stopping at 0.
    EXPECT_EQ(TrigButtonStep(false, 10, 10), 0);
    EXPECT_EQ(TrigButtonStep(false, 9, 10), std::nullopt);
    EXPECT_EQ(TrigButtonStep(true, 90, 10), 100);
    EXPECT_EQ(TrigButtonStep(true, 91, 10), std::nullopt);

    // Paging needs room for a whole coarse step of 20 within 0 to 100 and a slider that has not
    // gone by the pressed place. Forwards its right end counts, 112 + 9 = 121 against 120;
    // backwards its left edge, 39 against 40.
    struct Page {
        bool Right;
        Extended Value;
        int Left, PressX;
        bool May, Passed;
    } pages[] = {
        {true, 10, 29, 120, true, false},  {true, 81, 29, 120, false, false}, // no room for 20 more
        {true, 50, 112, 120, false, true}, // the slider's end is past the pointer
        {true, 50, 110, 120, true, false}, // the end just reaches it
        {false, 50, 95, 40, true, false},  {false, 10, 95, 40, false, false}, // no room below
        {false, 50, 39, 40, false, true},
    };
    for (const Page& p : pages) {
        EXPECT_EQ(TrigPageMayStep(p.Right, p.Value, 20, p.Left, p.PressX), p.May)
            << p.Right << " " << p.Value << " " << p.Left;
        // This is asked apart from the step, because a refused step need not mean that the pointer
        // was passed: at 81 there is no room for 20 more, yet the slider is far left of 120.
        EXPECT_EQ(TrigPagePassed(p.Right, p.Left, p.PressX), p.Passed) << p.Right << " " << p.Left;
    }
}

// ------------------------------------------------------------ the control

class TrigPos : public test::ComponentFixture {
protected:
    // The reset comes after Settle, so notifications from placing the bar do not count in the
    // tests.
    void SetUp() override {
        ComponentFixture::SetUp();
        Bar = new TTriggerPosBar(Host);
        Bar->SetParent(Host);
        Bar->SetBounds(20, 130, 200, 15);
        Bar->OnChange = [this](TObject*) { ++Changes; };
        Settle();
        Changes = 0;
    }
    // The cursor and the screen metrics are global and outlive the bar, so both are put back here
    // even when a test stops in the middle of a drag.
    void TearDown() override {
        Screen.SetCursor(crDefault);
        Screen.SetMetricsForTesting(nullptr);
        ComponentFixture::TearDown();
    }
    // The way through screen coordinates keeps this right when the bar moves or gets another
    // parent, as it does in SizesFontsAndFocus.
    TPoint At(int x, int y = 6) const {
        return Host->ScreenToClient(Bar->ClientToScreen(TPoint(x, y)));
    }
    void Press(int x) { test::MouseAt(Host, QEvent::MouseButtonPress, At(x)); }
    void Release(int x) { test::MouseAt(Host, QEvent::MouseButtonRelease, At(x)); }
    void Drag(int x) { test::MoveTo(Host, At(x), Qt::LeftButton); }
    // The clock goes forward in steps of 100, not in one jump, so that the timer can stop itself
    // between two ticks.
    void Tick(int ticks = 1) {
        for (int i = 0; i < ticks; ++i)
            Clock.Advance(100);
    }
    // The shift state goes into the low word and the signed delta into the high word. Casting
    // through uint16_t keeps the bits of a negative delta, so -120 is sent as 65416.
    LRESULT Wheel(int delta, TShiftState shift = {}) {
        return Bar->Perform(CM_MOUSEWHEEL,
                            MAKEWPARAM(shift.Bits(), static_cast<uint16_t>(int16_t(delta))), 0);
    }
    int SliderLeft() const { return Bar->Slider()->Left(); }

    TTriggerPosBar* Bar = nullptr;
    int Changes = 0;
};

TEST_F(TrigPos, Construction) {
    // No parent is set and Settle is not called, so the values must come from the constructor
    // itself.
    auto* fresh = new TTriggerPosBar(Host);
    EXPECT_EQ(fresh->Width(), 200);
    EXPECT_EQ(fresh->Height(), 15);
    EXPECT_EQ(fresh->BorderStyle(), bsSingle);
    EXPECT_EQ(fresh->ptPreTrigKind(), ptPercentage);
    EXPECT_EQ(fresh->rPreTrigValue(), 10);
    EXPECT_EQ(fresh->NumberOfSteps(), 10);
    EXPECT_EQ(fresh->Steps(), (TTrigSteps{10, 20}));
    EXPECT_EQ(fresh->Range(), 100);
    EXPECT_EQ(fresh->RecordLength(), 1);
    EXPECT_EQ(fresh->SampleFrequency(), 1);
    // 90 % of a record of one sample is 0.9, which rounds to 1.
    EXPECT_EQ(fresh->lPostSamples, 1);
    EXPECT_EQ(fresh->clFrontColor(), clWhite);
    EXPECT_EQ(fresh->clBackColor(), clBtnShadow);
    trigpos::TSlider* s = fresh->Slider();
    // 10 x 163 / 100 = 16.3 gives offset 16, and 13 + 16 = 29.
    EXPECT_EQ(s->BoundsRect(), Bounds(29, -1, 9, 15));
    EXPECT_EQ(s->Caption(), "^");
    EXPECT_EQ(s->Color(), clBtnShadow);
    EXPECT_EQ(s->Font()->Color(), clWhite);
    EXPECT_EQ(s->Cursor(), crSizeWE);
    EXPECT_EQ(fresh->SliderOffset(), 16);
    EXPECT_EQ(fresh->RightButton()->BoundsRect(), Bounds(184, -1, 15, 15));
    EXPECT_EQ(TTriggerPosBar::HiddenProperty("BorderStyle"), "nvt");
    EXPECT_EQ(TTriggerPosBar::HiddenProperty("Hint"), "");
}

// A value the window sets (the menu's 25 % and 75 % among them) is kept
// exactly at every mouse sensitivity; the slider's own places, which a drag
// takes, are multiples of the percentage step.
TEST_F(TrigPos, SetValuesStayAndDraggedValuesAreMultiplesOfTheStep) {
    struct Case {
        int32_t Steps;
        Extended Multiple, Largest;
        TTrigSteps WantSteps;
    } cases[] = {
        {100, 1, 100, {1, 2}},
        {10, 10, 100, {10, 20}},
        {4, 25, 100, {25, 50}},
        {3, 33, 99, {33, 66}},
    };
    Bar->SetRecordLength(1000);
    for (const Case& c : cases) {
        Bar->SetNumberOfSteps(c.Steps);
        EXPECT_EQ(Bar->Steps(), c.WantSteps) << c.Steps;
        // A setter that snapped would fail here: with 10 steps 25 would turn into 20 or 30.
        for (Extended v :
             {Extended(0), Extended(25), Extended(33.3L), Extended(75), Extended(100)}) {
            Bar->SetrPreTrigValue(v);
            EXPECT_EQ(Bar->rPreTrigValue(), v) << c.Steps;
            EXPECT_EQ(Bar->lPostSamples, RoundTo<int32_t>((100 - v) * 10)) << c.Steps << ": " << v;
            EXPECT_EQ(Bar->SliderOffset(), TrigOffsetOfValue(v, 100, Bar->Geometry()));
        }
        const int span = Bar->Geometry().Span;
        // Unlike the value's setter, SetSliderOffset derives the value from the pixel, so the
        // result is a snapped percentage.
        for (int offset = 0; offset <= span; ++offset) {
            Bar->SetSliderOffset(offset);
            const Extended held = Bar->rPreTrigValue();
            EXPECT_EQ(std::fmod(held, c.Multiple), 0)
                << c.Steps << ": " << offset << " -> " << held;
            EXPECT_LE(held, c.Largest);
        }
        // The loop ended at the full span, so the bar now holds the value of the right end.
        EXPECT_EQ(Bar->rPreTrigValue(), c.Largest) << c.Steps;
    }
    // A new sensitivity changes the steps, not the value.
    Bar->SetrPreTrigValue(25);
    Changes = 0;
    Bar->SetNumberOfSteps(10);
    EXPECT_EQ(Bar->rPreTrigValue(), 25);
    EXPECT_EQ(Changes, 0);
    Bar->SetNumberOfSteps(0); // ignored
    EXPECT_EQ(Bar->NumberOfSteps(), 10);
}

TEST_F(TrigPos, PostSamplesAndTheKinds) {
    Bar->SetRecordLength(1000);
    Bar->SetrPreTrigValue(30);
    EXPECT_EQ(Bar->rPreTrigValue(), 30);
    EXPECT_EQ(Bar->lPostSamples, 700);
    // The samples kind keeps the place in the record.
    Bar->SetptPreTrigKind(ptSamples);
    EXPECT_EQ(Bar->Range(), 1000);
    EXPECT_EQ(Bar->Steps(), (TTrigSteps{1, 5}));
    EXPECT_EQ(Bar->SliderOffset(), 49);
    // The value is converted from 30 %, not read back from pixel 49, which would give 49 x 1000 /
    // 163 = 300.6.
    EXPECT_NEAR(static_cast<double>(Bar->rPreTrigValue()), 300, 1e-9);
    EXPECT_EQ(Bar->lPostSamples, 700);
    // The time kind at 10 MHz: 100 us at the right end.
    Bar->SetSampleFrequency(1e7L);
    Bar->SetptPreTrigKind(ptTime);
    EXPECT_EQ(Bar->Range(), 1000 / 1e7L);
    EXPECT_NEAR(static_cast<double>(Bar->rPreTrigValue()), 30e-6, 1e-15);
    Bar->SetrPreTrigValue(20e-6L);
    EXPECT_EQ(Bar->SliderOffset(), 33);
    EXPECT_EQ(Bar->rPreTrigValue(), 20e-6L);
    EXPECT_EQ(Bar->lPostSamples, 800); // Nearest((100 us - 20 us) x 10 MHz)
    // A record twice as long keeps the trigger's place in it.
    Bar->SetRecordLength(2000);
    // The place is kept as a share of the record: 20 of 100 us become 40 of 200 us, and the
    // remaining 160 us at 10 MHz are 1600 samples.
    EXPECT_NEAR(static_cast<double>(Bar->rPreTrigValue()), 40e-6, 1e-15);
    EXPECT_EQ(Bar->lPostSamples, 1600);
    Bar->SetRecordLength(1000);
    // A sample frequency of 0 or a record length of 0 leaves the value.
    const Extended held = Bar->rPreTrigValue();
    Bar->SetSampleFrequency(0);
    Bar->SetRecordLength(0);
    EXPECT_EQ(Bar->rPreTrigValue(), held);
    // With no new range to be had, the last usable one stays in force, and the post samples with
    // it.
    EXPECT_EQ(Bar->Range(), 1000 / 1e7L);
    EXPECT_EQ(Bar->lPostSamples, 800);
    Bar->SetptPreTrigKind(ptSamples);
    EXPECT_EQ(Bar->rPreTrigValue(), held);
}

TEST_F(TrigPos, ButtonsSwitchToPercentAndRepeatFromTheSixthTick) {
    Bar->SetRecordLength(1000);
    Bar->SetSampleFrequency(1e7L);
    Bar->SetptPreTrigKind(ptTime);
    Bar->SetrPreTrigValue(40e-6L); // offset 65
    Press(5);                      // "<"
    EXPECT_EQ(Bar->LeftButton()->BevelOuter(), bvLowered);
    // Five ticks are still within the wait before repeating, so nothing may have changed yet.
    Tick(5);
    EXPECT_EQ(Bar->ptPreTrigKind(), ptTime);
    Release(5); // the click: percent (40), then one fine step
    EXPECT_EQ(Bar->ptPreTrigKind(), ptPercentage);
    EXPECT_EQ(Bar->rPreTrigValue(), 30);
    EXPECT_EQ(Bar->lPostSamples, 700);
    EXPECT_EQ(Bar->LeftButton()->BevelOuter(), bvRaised);

    Press(192); // ">" held
    Tick(5);
    EXPECT_EQ(Bar->rPreTrigValue(), 30);
    Tick();
    EXPECT_EQ(Bar->rPreTrigValue(), 40);
    // Six of the ten ticks bring 40 up to 100; the other four find no room for a whole step.
    Tick(10);
    EXPECT_EQ(Bar->rPreTrigValue(), 100);
    Release(192);
    EXPECT_EQ(Bar->rPreTrigValue(), 100);
    EXPECT_FALSE(Bar->RepeatTimer()->Enabled());
}

TEST_F(TrigPos, PagingStopsWithTheSliderBeforeThePointer) {
    ASSERT_EQ(Bar->rPreTrigValue(), 10);
    ASSERT_EQ(SliderLeft(), 29);
    Bar->SetptPreTrigKind(ptSamples); // paging works in percent
    // The press falls on the track right of the slider. Paging steps from the first tick, while a
    // held button waits for the sixth.
    Press(120);
    EXPECT_EQ(Bar->RepeatMode(), TRepeatMode::PageForward);
    Tick();
    EXPECT_EQ(Bar->ptPreTrigKind(), ptPercentage);
    EXPECT_EQ(Bar->rPreTrigValue(), 30);
    Tick();
    EXPECT_EQ(Bar->rPreTrigValue(), 50); // the slider's end at 104
    Tick();
    // There is still room below 100 and the slider ends before 120, so what refuses this step is
    // the place where it would land.
    EXPECT_EQ(Bar->rPreTrigValue(), 50); // 70 would end at 136, past 120
    EXPECT_EQ(Bar->RepeatMode(), TRepeatMode::None);
    EXPECT_FALSE(Bar->RepeatTimer()->Enabled());
    Release(120);
    // Back to the left: stops with the slider's left still right of 40.
    Press(40);
    Tick(5);
    EXPECT_EQ(Bar->rPreTrigValue(), 30); // left 62; 10 would put it at 29
    EXPECT_GT(SliderLeft(), 40);
    EXPECT_EQ(Bar->RepeatMode(), TRepeatMode::None);
    Release(40);
}

TEST_F(TrigPos, TheWheelStepsAndKeepsTheKind) {
    EXPECT_EQ(Wheel(120), 1);
    EXPECT_EQ(Bar->rPreTrigValue(), 20);
    EXPECT_EQ(Wheel(-120), 1);
    EXPECT_EQ(Bar->rPreTrigValue(), 10);
    // With Ctrl the message still counts as handled, but the value stays.
    EXPECT_EQ(Wheel(120, ssCtrl), 1);
    EXPECT_EQ(Bar->rPreTrigValue(), 10);
    Bar->SetrPreTrigValue(100);
    Changes = 0;
    Wheel(120);
    EXPECT_EQ(Bar->rPreTrigValue(), 100);
    EXPECT_EQ(Changes, 0);
    Bar->SetrPreTrigValue(0);
    Wheel(-120);
    EXPECT_EQ(Bar->rPreTrigValue(), 0);
    // Samples: steps of range / NumberOfSteps.
    Bar->SetRecordLength(1630);
    Bar->SetptPreTrigKind(ptSamples);
    Wheel(120);
    EXPECT_EQ(Bar->ptPreTrigKind(), ptSamples);
    EXPECT_NEAR(static_cast<double>(Bar->rPreTrigValue()), 160, 1e-9); // 163: pixel 16
}

TEST_F(TrigPos, DraggingSnapsAndPutsThePointerBack) {
    auto* menu = new TPopupMenu(Host);
    Bar->SetPopupMenu(menu);
    trigpos::TSlider* s = Bar->Slider();
    // 33 lies 4 pixels into the slider, whose left edge is at 29. GrabX holds that distance, and
    // the pointer is put back with it.
    Press(33);
    EXPECT_TRUE(s->Dragging());
    EXPECT_EQ(s->GrabX(), 4);
    EXPECT_EQ(Screen.Cursor(), crNone);
    EXPECT_EQ(s->Color(), clWhite); // inverted
    EXPECT_EQ(s->Font()->Color(), clBtnShadow);
    EXPECT_EQ(Bar->PopupMenu(), nullptr);
    // Ten pixels to the right give 26 x 10 / 163, which rounds to step 2, so the slider jumps 17
    // pixels to 46.
    Drag(43);
    EXPECT_EQ(SliderLeft(), 46);
    EXPECT_EQ(Bar->rPreTrigValue(), 20);
    EXPECT_GE(Changes, 1);
    Drag(500);
    EXPECT_EQ(SliderLeft(), 176);
    EXPECT_EQ(Bar->rPreTrigValue(), 100);
    Release(500);
    EXPECT_FALSE(s->Dragging());
    EXPECT_EQ(Screen.Cursor(), crDefault);
    EXPECT_EQ(s->Color(), clBtnShadow);
    EXPECT_EQ(Bar->PopupMenu(), menu);
    // The pointer was at 500, beyond the bar; it returns to the slider's stop at 176 plus the grab
    // distance 4.
    EXPECT_EQ(GetCursorPos(), Bar->ClientToScreen(TPoint(176 + 4, -1 + 8)));
    // The time kind stays while dragging.
    Bar->SetRecordLength(1000);
    Bar->SetSampleFrequency(1e6L);
    Bar->SetptPreTrigKind(ptTime);
    Press(180);
    Drag(100);
    Release(100);
    EXPECT_EQ(Bar->ptPreTrigKind(), ptTime);
    EXPECT_LT(Bar->rPreTrigValue(), 1e-3L);
}

TEST_F(TrigPos, ChangeProtocol) {
    Bar->DisableOnChange();
    Bar->SetptPreTrigKind(ptPercentage);
    Bar->SetrPreTrigValue(30);
    // Changes made while notification is off are collected into one, which EnableOnChange sends;
    // the second call finds nothing pending.
    Bar->SetRecordLength(1000);
    Bar->SetrPreTrigValue(30);
    Bar->SetSampleFrequency(1e6L);
    EXPECT_EQ(Changes, 0);
    Bar->EnableOnChange();
    EXPECT_EQ(Changes, 1);
    Bar->EnableOnChange();
    EXPECT_EQ(Changes, 1);
    // Without a handler the change waits.
    Bar->OnChange = nullptr;
    Bar->SetrPreTrigValue(50);
    EXPECT_TRUE(Bar->ChangePending());
    Bar->OnChange = [this](TObject*) { ++Changes; };
    Bar->EnableOnChange();
    // The change made without a handler is not lost: it is delivered once and takes the count from
    // 1 to 2.
    EXPECT_EQ(Changes, 2);
    EXPECT_EQ(Bar->lPostSamples, 500);
}

// A new width places the slider anew and keeps the value: the trigger stays
// where it is in the record.
TEST_F(TrigPos, ResizeKeepsTheValue) {
    Bar->SetBounds(20, 130, 200, 15);
    Bar->SetRecordLength(1000);
    Bar->SetrPreTrigValue(50);
    Settle();
    Changes = 0;
    Bar->OnChange = [this](TObject*) { ++Changes; };
    const Extended value = Bar->rPreTrigValue();
    const int32_t post = Bar->lPostSamples;
    // Ending on the first width shows that the narrower ones lost nothing. At 437 the span is 437
    // - 28 - 9 = 400 and the slider sits at 200; at 1100 the span of 1063 has no exact middle,
    // hence the tolerance of one pixel.
    for (int width : {1100, 800, 437, 1100}) {
        Bar->SetBounds(20, 130, width, 15);
        EXPECT_EQ(Bar->rPreTrigValue(), value) << width;
        EXPECT_EQ(Bar->lPostSamples, post) << width;
        const TTrigPosGeometry g = Bar->Geometry();
        EXPECT_NEAR(SliderLeft() - g.Track.Left, g.Span * 0.5, 1) << width; // the middle
    }
    EXPECT_EQ(Changes, 0);
}

TEST_F(TrigPos, SizesFontsAndFocus) {
    Bar->SetBounds(20, 130, 200, 10);
    EXPECT_EQ(Bar->Height(), 15);
    Bar->SetHeight(14);
    EXPECT_EQ(Bar->Height(), 15);
    Bar->SetHeight(20);
    EXPECT_EQ(Bar->Height(), 20);
    EXPECT_EQ(Bar->Slider()->Height(), 20);
    // A taller bar has a shorter track: 200 - 40 + 2 = 162, less 9 for the slider.
    EXPECT_EQ(Bar->Geometry().Span, 200 - 2 * 20 + 2 - 9);
    Bar->SetWidth(60); // not more than 3 x 20
    EXPECT_EQ(Bar->Width(), 200);
    Bar->SetBounds(20, 130, 40, 20);
    EXPECT_EQ(Bar->Height(), 15); // 13 first, then raised again
    EXPECT_EQ(Bar->Width(), 55);
    TScreenMetrics m = Screen.Metrics();
    // The font sizes depend on the screen's resolution, so it is pinned here. Halves go to the
    // even side, which takes 6.5 down and 7.5 up.
    m.PixelsPerInch = 96;
    Screen.SetMetricsForTesting(&m);
    Bar->SetBounds(20, 130, 200, 15);
    Bar->Repaint();
    EXPECT_EQ(Bar->LeftButton()->Font()->Size(), 6); // Nearest(6.5)
    EXPECT_EQ(Bar->Slider()->Font()->Size(), 8);     // Nearest(7.5)

    Bar->SetHintTotal("bar");
    Bar->SetHintSlider("slider");
    Bar->SetHintBtn("button");
    EXPECT_EQ(Bar->Hint(), "bar");
    EXPECT_EQ(Bar->Slider()->Hint(), "slider");
    EXPECT_EQ(Bar->RightButton()->Hint(), "button");
    EXPECT_NE(Bar->Perform(WM_GETDLGCODE) & DLGC_WANTARROWS, 0);

    // The panel is a second control that can take the focus, so the test sees where the focus goes
    // when the pointer leaves the bar.
    auto* panel = new test::TTestPanel(Host, "display");
    panel->SetBounds(0, 200, 400, 100);
    Bar->SetParent(panel);
    Bar->SetBounds(10, 20, 200, 15);
    Settle();
    Host->SetActive(true);
    test::MoveTo(Host, At(100));
    EXPECT_TRUE(Bar->Focused());
    // Entering the slider or a button, both separate controls, must leave the focus with the bar
    // itself.
    test::MoveTo(Host, At(SliderLeft() + 4));
    EXPECT_TRUE(Bar->Focused());
    test::MoveTo(Host, At(5)); // a button
    EXPECT_TRUE(Bar->Focused());
    test::MoveTo(Host, TPoint(5, 5));
    EXPECT_FALSE(Bar->Focused());
    EXPECT_TRUE(panel->Focused());
}

} // namespace
