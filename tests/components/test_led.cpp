// The LED and the read-out bar that carries one.
#include "support_components.h"

#include "components/led.h"
#include "components/readout.h"
#include "platform/bitmap.h"
#include "platform/menus.h"
#include "platform/recordingcanvas.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

using Lines = std::vector<std::string>;

// ------------------------------------------------------------ LED geometry

TEST(LedGeometry, DiscAndHighlightBySizeAndRing) {
    // Ring -1 derives the ring from the size, a quarter of the side: 20 gives 5, 24 gives 6 and 30
    // gives 7. With a ring the disc's side is the LED's side less two rings and one pixel, so 20
    // with ring 3 gives 13. The highlight's side is a quarter of the disc's, cut towards zero, so
    // 13 gives 3 and 3 gives 0.
    struct Case {
        int W, H, Ring;
        TRect Disc, Highlight;
    } cases[] = {
        {20, 20, -1, Bounds(5, 5, 9, 9), Bounds(7, 7, 2, 2)},
        {20, 20, 0, Bounds(0, 0, 20, 20), Bounds(4, 4, 5, 5)}, // the disc fills the LED
        {20, 20, 3, Bounds(3, 3, 13, 13), Bounds(6, 6, 3, 3)},
        {20, 20, 8, Bounds(8, 8, 3, 3), Bounds(9, 9, 0, 0)}, // no highlight left
        {24, 24, -1, Bounds(6, 6, 11, 11), Bounds(8, 8, 2, 2)},
        {30, 30, -1, Bounds(7, 7, 15, 15), Bounds(10, 10, 3, 3)},
        {8, 8, 8, Bounds(8, 8, -9, -9), Bounds(8, 8, -2, -2)}, // a ring set before shrinking
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + " ring " + std::to_string(c.Ring));
        const TLedShapes s = LedShapes(c.W, c.H, c.Ring);
        EXPECT_EQ(s.Disc, c.Disc);
        EXPECT_EQ(s.Highlight, c.Highlight);
    }
}

TEST(LedGeometry, ShadowWedgeRadials) {
    // These two points are the radial ends of the shadow wedge. The pair for 20 x 20 turns up
    // again as the last four numbers of the second Pie in the drawing test.
    EXPECT_EQ(LedShadowRadials(20, 20), (TLedRadials{TPoint(4, 1), TPoint(-1, 4)}));
    EXPECT_EQ(LedShadowRadials(24, 24), (TLedRadials{TPoint(5, 1), TPoint(-1, 5)}));
    EXPECT_EQ(LedShadowRadials(8, 8), (TLedRadials{TPoint(1, 0), TPoint(0, 1)}));
}

TEST(LedGeometry, ASizeMessageKeepsTheSmallerSideAndAtLeastEight) {
    // The smaller side is taken first and then raised to 8 if needed: 30 x 5 gives 5 and so 8,
    // while 30 x 20 stays at 20.
    struct Case {
        int W, H, Side;
    } cases[] = {
        {30, 20, 20}, {20, 30, 20}, {5, 5, 8}, {30, 5, 8}, // the last one went below 8
        {5, 30, 8},   {40, 40, 40}, {8, 9, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LedSquareSide(c.W, c.H), c.Side) << c.W << " x " << c.H;
}

// ------------------------------------------------------------ the LED

class Led : public ComponentFixture {
protected:
    // Passes the LED's own width and height back to SetBounds, so a test starts from the default
    // size and only the position is chosen here.
    TLed* Place() {
        auto* led = new TLed(Host);
        led->SetParent(Host);
        led->SetBounds(10, 10, led->Width(), led->Height());
        return led;
    }
    static std::pair<int, int> Size(TLed* led) { return {led->Width(), led->Height()}; }
};

TEST_F(Led, IsCreatedOnAndSquareWithItsDefaults) {
    TLed* led = Place();
    EXPECT_EQ(Size(led), std::make_pair(20, 20));
    EXPECT_TRUE(led->bLedOn());
    // The automatic ring reads back as -1, not as the 5 pixels it amounts to at this size. The
    // disc's bounds below show the 5.
    EXPECT_EQ(led->RingWidth(), -1);
    EXPECT_EQ(led->LedDisc->Brush()->Color, clYellow);
    EXPECT_EQ(led->LedDisc->Pen()->Color, clBlack);
    EXPECT_EQ(led->LedBlinkColor(), clSilver);
    EXPECT_EQ(led->LedDisc->BoundsRect(), Bounds(5, 5, 9, 9));
    EXPECT_EQ(led->LedHighlight->BoundsRect(), Bounds(7, 7, 2, 2));
}

TEST_F(Led, SizeSettersAndResizesKeepItSquare) {
    TLed* led = Place();
    int resizes = 0;
    led->OnResize = [&](TObject*) { ++resizes; };
    led->SetWidth(30);
    EXPECT_EQ(Size(led), std::make_pair(30, 30));
    EXPECT_EQ(led->LedDisc->BoundsRect(), Bounds(7, 7, 15, 15));
    // A setter given a side below 8 is ignored and the LED stays at 30. SetBounds in the loop
    // below behaves differently: it raises a small side to 8.
    led->SetHeight(7);
    EXPECT_EQ(Size(led), std::make_pair(30, 30));
    led->SetHeight(24);
    EXPECT_EQ(Size(led), std::make_pair(24, 24));
    struct Case {
        int W, H, Side;
    } resizesAsked[] = {{30, 20, 20}, {5, 5, 8}, {30, 5, 8}, {12, 40, 12}};
    for (const Case& c : resizesAsked) {
        led->SetBounds(10, 10, c.W, c.H);
        EXPECT_EQ(Size(led), std::make_pair(c.Side, c.Side)) << c.W << " x " << c.H;
        // The shapes must follow each resize, so the disc is compared with what LedShapes gives
        // for the new side and the automatic ring.
        EXPECT_EQ(led->LedDisc->BoundsRect(), LedShapes(c.Side, c.Side, -1).Disc);
    }
    EXPECT_EQ(resizes, 0); // the size message is not passed on
}

TEST_F(Led, RingWidthIsLimitedByTheSize) {
    TLed* led = Place();
    // For a side of 20 the widest ring accepted is 8. A value outside -1 to 8 is dropped and the
    // old ring stays; it is not cut to the nearest limit.
    led->SetRingWidth(9);
    EXPECT_EQ(led->RingWidth(), -1);
    led->SetRingWidth(-2);
    EXPECT_EQ(led->RingWidth(), -1);
    led->SetRingWidth(8);
    EXPECT_EQ(led->RingWidth(), 8);
    EXPECT_EQ(led->LedDisc->BoundsRect(), Bounds(8, 8, 3, 3));
    EXPECT_TRUE(led->LedDisc->Visible());
    EXPECT_FALSE(led->LedHighlight->Visible()); // 0 x 0
    // Shrunk below its ring, the disc is not drawn at all.
    led->SetWidth(8);
    EXPECT_EQ(Size(led), std::make_pair(8, 8));
    EXPECT_FALSE(led->LedDisc->Visible());
    // No expectation follows directly: painting has to get through while the ring of 8 gives the
    // disc a side of 8 - 16 - 1 = -9.
    led->Repaint();
    // Growing back gives the disc a positive size again, and it must reappear without a new call
    // to SetRingWidth.
    led->SetWidth(20);
    EXPECT_TRUE(led->LedDisc->Visible());
}

TEST_F(Led, TheRingIsTwoPiesAndNoneWithoutARing) {
    TLed* led = Place();
    TRecordingCanvas c;
    led->DrawTo(&c);
    // Equal radial ends make the first pie a full grey disc. The second lies one pixel further in
    // and covers the wedge between the two shadow radials. The order matters, since the wedge is
    // drawn over the disc.
    EXPECT_EQ(c.Lines(),
              (Lines{
                  "Pie(0,0,19,19,5,5,5,5) pen=clBlack/1/psSolid/pmCopy brush=clGray/bsSolid",
                  "Pie(1,1,18,18,4,1,-1,4) pen=clSilver/1/psSolid/pmCopy "
                  "brush=clSilver/bsSolid",
              }));
    led->SetBorderShadowColor(clRed);
    led->SetLedBlinkColor(clWhite); // the highlight only
    // The recorder keeps adding lines, so it is emptied before each drawing; otherwise at(1) would
    // still be the silver wedge of the first one.
    c.Clear();
    led->DrawTo(&c);
    EXPECT_EQ(c.Lines().at(1),
              "Pie(1,1,18,18,4,1,-1,4) pen=clRed/1/psSolid/pmCopy brush=clRed/bsSolid");
    EXPECT_EQ(led->LedHighlight->Brush()->Color, clWhite);
    led->SetBorderShadowColor(clNavy); // the last one set colours the highlight
    EXPECT_EQ(led->LedHighlight->Brush()->Color, clNavy);

    // Without a ring there is nothing to draw around the disc, which now fills the whole 20 x 20
    // by itself.
    led->SetRingWidth(0);
    c.Clear();
    led->DrawTo(&c);
    EXPECT_TRUE(c.Lines().empty());
    EXPECT_EQ(led->LedDisc->BoundsRect(), Bounds(0, 0, 20, 20));
}

TEST_F(Led, DisabledColorShowsOnlyOnceTheLedIsOff) {
    TLed* led = Place();
    led->SetRingWidth(0);
    Settle();
    // Repaints first so that the snapshot shows the latest colours. With no ring the highlight
    // covers pixels 4 to 8 in both directions, so (10, 10) lies on the plain disc.
    auto centre = [&] {
        led->Repaint();
        return Snapshot(led).At(10, 10);
    };
    EXPECT_EQ(centre(), ColorToRGB(clYellow));
    led->SetDisabledColor(clRed);
    // The colour for the off state is stored without touching the brush while the LED is on.
    // SetEnabledColor below is the mirror case, stored while the LED is off.
    EXPECT_EQ(led->LedDisc->Brush()->Color, clYellow);
    EXPECT_EQ(centre(), ColorToRGB(clYellow));
    led->SetbLedOn(false);
    EXPECT_EQ(centre(), ColorToRGB(clRed));
    led->SetEnabledColor(clLime);
    EXPECT_EQ(centre(), ColorToRGB(clRed));
    led->SetbLedOn(true);
    EXPECT_EQ(centre(), ColorToRGB(clLime));
}

// ------------------------------------------------------------ read-out bar

TEST(ReadoutBarLayout, CentresTheBoxesAndSharesTheExtraWidth) {
    const TReadoutBarLayout wide = ReadoutBarLayout(777, 537);
    // (537 - 395) div 3 = 47 is added to each text box: 117 + 47 = 164 and 126 + 47 = 173. The
    // lamp box keeps its 30.
    EXPECT_EQ(wide.Extra, 47);
    // The first box starts at (777 - 537) / 2 + 2 = 122. Each next one starts a pixel after the
    // end of the one before: 122 + 30 + 1 = 153.
    EXPECT_EQ(wide.Left, (std::array<int, 4>{122, 153, 318, 492}));
    EXPECT_EQ(wide.Width, (std::array<int, 4>{30, 164, 173, 164}));
    // Below the base width of 395 the text boxes shrink: (235 - 395) div 3.
    const TReadoutBarLayout narrow = ReadoutBarLayout(315, 235);
    EXPECT_EQ(narrow.Extra, -53);
    EXPECT_EQ(narrow.Left[0], 42);
    EXPECT_EQ(narrow.Width, (std::array<int, 4>{30, 64, 73, 64}));
    EXPECT_EQ(ReadoutBarLayout(400, 395).Extra, 0);
    EXPECT_EQ(ReadoutBarLayout(400, 394).Extra, 0); // truncated towards zero
    // Three pixels short of the base is the first width that takes a whole pixel from each text
    // box.
    EXPECT_EQ(ReadoutBarLayout(400, 392).Extra, -1);
}

// The pixels of the glyph of kind in an 8 x 11 box: ink where set.
std::set<std::pair<int, int>> GlyphInk(TTrigKind kind, TColor back) {
    // Draws the glyph into a bitmap of its own, so the result depends on nothing but the kind and
    // the background. The background must differ from clWindowText, or every pixel would count as
    // ink.
    TBitmap b(8, 11);
    DrawTrigKindGlyph(b.Canvas, 8, 11, kind, back);
    std::set<std::pair<int, int>> ink;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 8; ++x) {
            const TColor p = b.Canvas->Pixels(x, y);
            // A pixel that is neither ink nor background is reported at once, so a stray third
            // colour cannot hide outside the returned set.
            if (p == ColorToRGB(clWindowText))
                ink.insert({x, y});
            else
                EXPECT_EQ(p, ColorToRGB(back)) << x << "," << y;
        }
    return ink;
}

TEST(ReadoutBarGlyph, EachTriggerKindSetsExactlyItsPixels) {
    using Ink = std::set<std::pair<int, int>>;
    // Adds the full-height stem in column 4 to a copy of the given pixels. The four arrow kinds
    // share it, so their rows list the pixels beside it.
    auto stem = [](Ink s) {
        for (int y = 0; y <= 10; ++y)
            s.insert({4, y});
        return s;
    };
    // Pixels are {column, row}, with row 0 at the top. tkGlitch and tkTVLine expect an empty set:
    // for them the box shows plain background.
    struct Case {
        TTrigKind Kind;
        Ink Want;
    } cases[] = {
        {tkRising, stem({{5, 0}, {6, 0}, {2, 10}, {3, 10}, {3, 2}, {3, 3}, {5, 2}, {5, 3}})},
        {tkFalling, stem({{2, 0}, {3, 0}, {5, 10}, {6, 10}, {3, 7}, {3, 8}, {5, 7}, {5, 8}})},
        // Heads pointing inward at bars on the end rows.
        {tkInWindow, stem({{3, 1},
                           {5, 1},
                           {2, 0},
                           {3, 0},
                           {5, 0},
                           {6, 0},
                           {3, 9},
                           {5, 9},
                           {2, 10},
                           {3, 10},
                           {5, 10},
                           {6, 10}})},
        // Bars set in from the ends, heads pointing outward.
        {tkOutWindow, stem({{3, 1},
                            {5, 1},
                            {2, 2},
                            {3, 2},
                            {5, 2},
                            {6, 2},
                            {3, 9},
                            {5, 9},
                            {2, 8},
                            {3, 8},
                            {5, 8},
                            {6, 8}})},
        {tkGlitch, {}},
        {tkTVLine, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlyphInk(c.Kind, clNavy), c.Want) << "kind " << int(c.Kind);
}

class ReadoutBar : public ComponentFixture {
protected:
    TScopeReadoutBar* Place(int width) {
        auto* bar = new TScopeReadoutBar(Host);
        bar->SetParent(Host);
        bar->SetBounds(0, 0, width, 33);
        return bar;
    }
    // The last column that belongs to the control, not the one after it: left 122 and width 30
    // give 151.
    static int Right(TControl* c) { return c->Left() + c->Width() - 1; }
};

TEST_F(ReadoutBar, ArrangesBoxesLampGlyphAndLabelsOnTheDisplayWidth) {
    TScopeReadoutBar* bar = Place(777);
    // Setting a new display width arranges the bar by itself, so the positions below are checked
    // without a call to Arrange.
    bar->SetnDisplayWidth(537);
    EXPECT_EQ(std::make_pair(bar->LedBevel->Left(), Right(bar->LedBevel)),
              std::make_pair(122, 151));
    EXPECT_EQ(std::make_pair(bar->HorBevel->Left(), Right(bar->HorBevel)),
              std::make_pair(153, 316));
    EXPECT_EQ(std::make_pair(bar->TrigBevel->Left(), Right(bar->TrigBevel)),
              std::make_pair(318, 490));
    EXPECT_EQ(std::make_pair(bar->AverageBevel->Left(), Right(bar->AverageBevel)),
              std::make_pair(492, 655));
    EXPECT_EQ(bar->TrigDivider->Left(), 318);
    EXPECT_EQ(bar->TrigDivider->Width(), 173);
    // The lamp sits 3 pixels inside its box, 122 + 3 = 125. The texts keep the same inset from
    // theirs, as in 153 + 3 = 156.
    EXPECT_EQ(bar->TriggerLed->BoundsRect(), Bounds(125, 4, 24, 24));
    // The tags hold the widths before the extra is added: TrigBevel has 126 here but is 126 + 47 =
    // 173 wide. The lamp box gets no extra, so its tag equals its width.
    EXPECT_EQ(bar->LedBevel->Tag(), 30);
    EXPECT_EQ(bar->TrigBevel->Tag(), 126);

    // Slot 1 is the upper row of the first text box and slot 0 the lower. The lower row's top is
    // derived from the upper label's height, so it moves with the font.
    TLabel* upper = bar->SlotLabel(1);
    EXPECT_EQ(upper->Left(), 156);
    EXPECT_EQ(upper->Top(), 1);
    EXPECT_EQ(bar->SlotLabel(0)->Left(), 156);
    EXPECT_EQ(bar->SlotLabel(0)->Top(), 1 + upper->Height() + 1);
    EXPECT_EQ(bar->TrigKindBox->BoundsRect(), Bounds(321, 3, 8, 11));
    EXPECT_EQ(bar->SlotLabel(2)->Left(), 321);
    EXPECT_EQ(bar->SlotLabel(2)->Top(), 17);
    // The text starts after the glyph box and a gap of 3: 321 + 8 + 3 = 332.
    EXPECT_EQ(bar->SlotLabel(3)->Left(), 332);
    EXPECT_EQ(bar->SlotLabel(3)->Top(), 1);
    EXPECT_EQ(bar->SlotLabel(4)->Left(), 495);
    EXPECT_EQ(bar->SlotLabel(4)->Top(), 1);
    EXPECT_EQ(bar->SlotLabel(5)->Left(), 495);
    EXPECT_EQ(bar->SlotLabel(5)->Top(), 17);

    // A hidden glyph box gives its place to the slot 3 text.
    bar->TrigKindBox->Hide();
    bar->Arrange();
    EXPECT_EQ(bar->SlotLabel(3)->Left(), 321);
}

TEST_F(ReadoutBar, StartsNarrowAndArrangesOnlyWhenAsked) {
    TScopeReadoutBar* bar = Place(315);
    EXPECT_EQ(bar->nDisplayWidth(), 235);
    // Placing the bar has not arranged it for its start width of 235, so the widths below need
    // this call.
    bar->Arrange();
    EXPECT_EQ(bar->HorBevel->Width(), 64);
    EXPECT_EQ(bar->TrigBevel->Width(), 73);
    EXPECT_EQ(bar->AverageBevel->Width(), 64);
    EXPECT_EQ(bar->LedBevel->Left(), 42);
    EXPECT_EQ(bar->Color(), clWindowText);
    EXPECT_EQ(bar->Font()->Size(), ScaledFontSizes[8]);
    EXPECT_EQ(bar->SlotLabel(4)->Font()->Size(), ScaledFontSizes[8]);
    EXPECT_TRUE(bar->SlotLabel(4)->Transparent());

    // Resizing the bar moves nothing; an unchanged text neither; a new one
    // arranges the bar for its new width.
    bar->SetWidth(515);
    EXPECT_EQ(bar->LedBevel->Left(), 42);
    bar->SetText(1, "");
    EXPECT_EQ(bar->LedBevel->Left(), 42);
    bar->SetText(1, "50000 samples");
    // The new text arranges the bar for its width of 515: (515 - 235) / 2 + 2 = 142, where 315
    // gave 42.
    EXPECT_EQ(bar->LedBevel->Left(), 142);
    EXPECT_EQ(bar->GetText(1), "50000 samples");
    bar->SetWidth(315);
    // The text is the same as before, so the boxes stay where the width of 515 put them although
    // the bar is 315 wide again.
    bar->SetText(1, "50000 samples");
    EXPECT_EQ(bar->LedBevel->Left(), 142);
    // Slots run from 0 to 5. One step past either end throws, for writing and for reading alike.
    EXPECT_THROW(bar->SetText(6, "x"), ERangeError);
    EXPECT_THROW(bar->GetText(-1), ERangeError);
}

TEST_F(ReadoutBar, TriggeredSwitchesTheLamp) {
    TScopeReadoutBar* bar = Place(315);
    EXPECT_FALSE(bar->Triggered());
    EXPECT_EQ(bar->TriggerLed->EnabledColor(), clLime);
    EXPECT_EQ(bar->TriggerLed->DisabledColor(), clGreen);
    EXPECT_EQ(bar->TriggerLed->LedBlinkColor(), clWhite);
    bar->SetTriggered(true);
    EXPECT_TRUE(bar->TriggerLed->bLedOn());
    bar->SetTriggered(false);
    EXPECT_FALSE(bar->TriggerLed->bLedOn());
    // The recorder switches the lamp itself; an unchanged value leaves it.
    bar->TriggerLed->SetbLedOn(true);
    // The bar compares the new value with the last one it was given, not with the lamp. That value
    // is already false, so the lamp lit directly stays on.
    bar->SetTriggered(false);
    EXPECT_TRUE(bar->TriggerLed->bLedOn());
}

TEST_F(ReadoutBar, TheGlyphFollowsKindAndBackground) {
    TScopeReadoutBar* bar = Place(315);
    // Navy differs from the text colour, which GlyphInk needs to tell ink from background.
    bar->SetclBackColor(clNavy);
    EXPECT_EQ(bar->Color(), clNavy);
    bar->SettkTriggerKind(tkFalling);
    Settle();
    bar->Repaint();
    const TPixelSnapshot s = Snapshot(bar);
    const TRect box = bar->TrigKindBox->BoundsRect();
    // The expected pixels come from the same helper whose result is checked against fixed tables
    // in the glyph test, so here only the placing and the colours on the bar are in question.
    const std::set<std::pair<int, int>> ink = GlyphInk(tkFalling, clNavy);
    // Glyph pixels count from the box's corner and the snapshot from the bar's, hence the added
    // Left and Top.
    for (int y = 0; y < box.Height(); ++y)
        for (int x = 0; x < box.Width(); ++x)
            EXPECT_EQ(s.At(box.Left + x, box.Top + y),
                      ColorToRGB(ink.count({x, y}) ? clWindowText : clNavy))
                << x << "," << y;
}

TEST_F(ReadoutBar, PopupMenusGoToTheirBoxes) {
    TScopeReadoutBar* bar = Place(315);
    auto* hor = new TPopupMenu(Host);
    auto* trig = new TPopupMenu(Host);
    auto* math = new TPopupMenu(Host);
    auto* avg = new TPopupMenu(Host);
    bar->SetHorPopupMenu(hor);
    bar->SetTrigPopupMenu(trig);
    bar->SetMathPopupMenu(math);
    bar->SetAveragingPopupMenu(avg);
    // The fourth box's lower row is part of the averaging box.
    const TPopupMenu* want[] = {hor, hor, math, trig, avg, avg};
    // Slots 2 and 3 look swapped but are not: slot 3 is the upper row of the third box and has the
    // trigger menu, while slot 2 is the lower row and has the math menu.
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ(bar->SlotLabel(slot)->PopupMenu(), want[slot]) << slot;
    EXPECT_EQ(bar->TrigKindBox->PopupMenu(), trig);
    // And each box around its texts: the third box's upper row carries the
    // trigger menu, its divider (the lower row) the math menu.
    EXPECT_EQ(bar->HorBevel->PopupMenu(), hor);
    EXPECT_EQ(bar->TrigBevel->PopupMenu(), trig);
    EXPECT_EQ(bar->TrigDivider->PopupMenu(), math);
    EXPECT_EQ(bar->AverageBevel->PopupMenu(), avg);
    EXPECT_EQ(bar->LedBevel->PopupMenu(), nullptr);
    EXPECT_EQ(bar->HorPopupMenu(), hor);
    EXPECT_EQ(bar->TrigPopupMenu(), trig);
    EXPECT_EQ(bar->MathPopupMenu(), math);
    EXPECT_EQ(bar->AveragingPopupMenu(), avg);
    // The menu was handed both to the bar and to the controls in its third box. Each of them has
    // to drop its pointer when the menu is freed, or it would point at a destroyed object.
    trig->Free(); // the window's menu goes; the bar forgets it
    EXPECT_EQ(bar->TrigPopupMenu(), nullptr);
    EXPECT_EQ(bar->TrigKindBox->PopupMenu(), nullptr);
    EXPECT_EQ(bar->TrigBevel->PopupMenu(), nullptr);
    EXPECT_EQ(TScopeReadoutBar::HiddenProperty("BevelOuter"), "nvt");
    EXPECT_EQ(TScopeReadoutBar::HiddenProperty("Font"), "");
}

} // namespace
