/*
 * Checks the gauge and the spin button by driving them on a shown form and reading back pixels,
 * properties and logged clicks. The fixture creates the form before each test and frees it
 * afterwards; the spin tests extend that fixture with a button whose two handlers append to a
 * shared log. Gauge pixels are read from the form's stored image, so no screen is involved. Time
 * passes only when a test advances the fixture's clock, which makes the repeat intervals exact to
 * the millisecond.
 */
#include "support_controls.h"
#include "support_core.h"

#include "platform/application.h"
#include "platform/gauges.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class Gauges : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        form = Create<TForm>(nullptr);
        form->SetBounds(100, 100, 300, 200);
        form->Show();
    }
    void TearDown() override {
        // The form goes before the base fixture is torn down, the reverse of the order in SetUp.
        form->Free();
        CoreFixture::TearDown();
    }
    QRgb FormPixel(int x, int y) const { return form->Store()->pixel(x, y); }
    TForm* form = nullptr;
};

TEST_F(Gauges, ProgressStaysInItsRange) {
    TGauge g(nullptr);
    g.SetProgress(150);
    EXPECT_EQ(g.Progress(), 100);
    g.SetMinValue(20);
    g.SetProgress(-5);
    EXPECT_EQ(g.Progress(), 20);
    // Progress goes from 20 to 40 in a range of 20 to 100, so 20 of 80 steps are done.
    g.AddProgress(20);
    EXPECT_EQ(g.PercentDone(), 25); // 20 of 80
    // Lowering the maximum pulls the progress of 40 down with it.
    g.SetMaxValue(30);
    EXPECT_EQ(g.Progress(), 30);
    // The limits may meet but not cross: 31 is above the maximum of 30, and 19 below the minimum
    // of 20.
    EXPECT_THROW(g.SetMinValue(31), EInvalidOperation);
    EXPECT_THROW(g.SetMaxValue(19), EInvalidOperation);
    g.SetMaxValue(20);
    EXPECT_EQ(g.PercentDone(), 0); // an empty range
}

TEST_F(Gauges, BarsFillTheDonePartAtOnce) {
    auto* g = new TGauge(form);
    g->SetParent(form);
    g->SetBounds(10, 10, 102, 22); // 100 x 20 inside the frame
    g->SetShowText(false);
    g->SetForeColor(clRed);
    g->SetBackColor(clBlue);
    g->SetProgress(30);                        // painted without a message loop
    EXPECT_EQ(FormPixel(10, 10), 0xFF000000u); // the frame
    // 30% of 100 columns is 30, so red fills x 11 to 40 and blue starts at 41.
    EXPECT_EQ(FormPixel(11 + 29, 20), 0xFFFF0000u);
    EXPECT_EQ(FormPixel(11 + 30, 20), 0xFF0000FFu);
    g->SetKind(gkVerticalBar);
    g->SetProgress(50);
    // A vertical bar grows from the bottom. Half of the 20 rows is 10, so y 11 to 20 stay blue and
    // 21 to 30 are red.
    EXPECT_EQ(FormPixel(50, 11 + 9), 0xFF0000FFu);
    EXPECT_EQ(FormPixel(50, 11 + 10), 0xFFFF0000u);
    g->SetBorderStyle(bsNone);
    // Row 31 held the frame's lower edge; without a frame the bar reaches it.
    EXPECT_EQ(FormPixel(10, 31), 0xFFFF0000u);
}

TEST_F(Gauges, TheTextInvertsWhatLiesUnderIt) {
    auto* g = new TGauge(form);
    g->SetParent(form);
    g->SetBounds(10, 10, 102, 42);
    g->SetForeColor(clBlack);
    g->SetBackColor(clWhite);
    g->SetProgress(100); // all bar: the text shows light on black
    int light = 0;
    for (int y = 11; y < 51; ++y)
        for (int x = 11; x < 111; ++x)
            light += qGray(FormPixel(x, y)) > 128;
    // A loose bound, so the test does not depend on the exact shape of the glyphs.
    EXPECT_GT(light, 10);
    g->SetProgress(0); // no bar: dark on white
    int dark = 0;
    for (int y = 11; y < 51; ++y)
        for (int x = 11; x < 111; ++x)
            dark += qGray(FormPixel(x, y)) < 128;
    EXPECT_GT(dark, 10);
    // A text that says what the percentage is of takes more room.
    g->SetProgress(37);
    EXPECT_EQ(g->Text(), "37%");
    // Counts dark pixels to the right of the bar. At 37% the black bar ends at x 47, so from 48 on
    // the ground is white and whatever is dark belongs to the text.
    auto inked = [&] {
        int n = 0;
        for (int y = 11; y < 51; ++y)
            for (int x = 48; x < 111; ++x)
                n += qGray(FormPixel(x, y)) < 128 && x >= 11 + 37;
        return n;
    };
    const int percentOnly = inked();
    g->SetTextFormat("%1% free");
    EXPECT_EQ(g->Text(), "37% free");
    EXPECT_GT(inked(), percentOnly);
    g->SetProgress(100);
    g->SetShowText(false);
    light = 0;
    for (int y = 11; y < 51; ++y)
        for (int x = 11; x < 111; ++x)
            light += qGray(FormPixel(x, y)) > 128;
    // With the text off the full bar has no light pixel, so the light ones counted earlier came
    // from the text.
    EXPECT_EQ(light, 0);
}

// ---------------------------------------------------------------- spin button

class Spin : public Gauges {
protected:
    void SetUp() override {
        Gauges::SetUp();
        spin = new TSpinButton(form);
        spin->SetParent(form);
        // In this 20 by 30 button, the tests use y 5 to hit the up half and y 20 or 25 to hit the
        // down half.
        spin->SetBounds(50, 50, 20, 30);
        spin->OnUpClick = [this](TObject*) { log.push_back("up"); };
        spin->OnDownClick = [this](TObject*) { log.push_back("down"); };
    }
    size_t Count(const std::string& what) const {
        return static_cast<size_t>(std::count(log.begin(), log.end(), what));
    }
    TSpinButton* spin = nullptr;
    std::vector<std::string> log;
};

TEST_F(Spin, HoldingAButtonRepeatsAfter400ThenEvery100Milliseconds) {
    MouseAt(spin, QEvent::MouseButtonPress, TPoint(10, 5));
    EXPECT_EQ(spin->Pressed(), TSpinButton::spUp);
    EXPECT_EQ(Count("up"), 1u); // at once
    Clock.Advance(399);
    EXPECT_EQ(Count("up"), 1u);
    Clock.Advance(1);
    EXPECT_EQ(Count("up"), 2u);
    Clock.Advance(99);
    EXPECT_EQ(Count("up"), 2u);
    Clock.Advance(1);
    EXPECT_EQ(Count("up"), 3u);
    // The clicks so far came at 0, 400 and 500 ms. This step runs to 750 and adds those at 600 and
    // 700, five in all.
    Clock.Advance(250);
    EXPECT_EQ(Count("up"), 5u);
    MouseAt(spin, QEvent::MouseButtonRelease, TPoint(10, 5));
    EXPECT_EQ(spin->Pressed(), TSpinButton::spNone);
    Clock.Advance(1000);
    EXPECT_EQ(log, std::vector<std::string>(5, "up"));
}

TEST_F(Spin, MovingOffTheButtonPausesTheRepeat) {
    MouseAt(spin, QEvent::MouseButtonPress, TPoint(10, 25));
    EXPECT_EQ(log, (std::vector<std::string>{"down"}));
    MoveTo(spin, TPoint(10, 5), Qt::LeftButton); // over the up button: no repeat
    // Long enough for the first delay and two further repeats, had the pointer stayed on the
    // button.
    Clock.Advance(600);
    EXPECT_EQ(log.size(), 1u);
    MoveTo(spin, TPoint(10, 20), Qt::LeftButton);
    // Back on the button, the next click comes within 100 ms; the 400 ms delay does not start
    // again.
    Clock.Advance(100);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "down"}));
    MouseAt(spin, QEvent::MouseButtonRelease, TPoint(10, 20));
}

TEST_F(Spin, NoTabStopArrowKeysAndTheFocusControl) {
    EXPECT_FALSE(spin->TabStop());
    auto* edit = new TTestEdit(form, "edit");
    spin->SetFocusControl(edit);
    MouseAt(spin, QEvent::MouseButtonPress, TPoint(10, 5));
    MouseAt(spin, QEvent::MouseButtonRelease, TPoint(10, 5));
    EXPECT_TRUE(edit->Focused());
    // The edit is freed while the spin button still refers to it, so the reference must be cleared
    // or it would dangle.
    edit->Free(); // the spin button forgets it
    EXPECT_EQ(spin->FocusControl(), nullptr);
    uint16_t key = VK_DOWN;
    spin->Perform(WM_KEYDOWN, key);
    spin->Perform(WM_KEYDOWN, VK_UP);
    // The first "up" comes from the mouse click above, the other two entries from the keys.
    EXPECT_EQ(log, (std::vector<std::string>{"up", "down", "up"}));
}

} // namespace
