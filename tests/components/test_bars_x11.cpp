// On a real X server: the record scroll bar and the trigger-position bar as
// the oscilloscope places them, on the screen and under the real pointer.
#include "support_components.h"

#include "components/scrolbar.h"
#include "components/trigpos.h"
#include "platform/support_controls.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace kardeno;

namespace {

class BarsOnX11 : public test::ComponentFixture {
protected:
    void SetUp() override {
        test::ComponentFixture::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        QWidget* w = Host->Widget();
        ASSERT_TRUE(
            test::Until([&] { return w->windowHandle() && w->windowHandle()->isExposed(); }));
        TScreenMetrics m = Screen.Metrics();
        m.PixelsPerInch = 96; // the fonts as designed
        Screen.SetMetricsForTesting(&m);
        Scroll = new TSizableScrollBar(Host);
        Scroll->SetParent(Host);
        Scroll->SetBounds(10, 10, 300, 15);
        // As the oscilloscope pushes its stored settings.
        Scroll->DisableOnChange();
        Scroll->SetnMax(512);
        Scroll->SetrGain(1);
        Scroll->SetnPosition(0);
        Scroll->SetrGain(1);
        Scroll->EnableOnChange();
        Trigger = new TTriggerPosBar(Host);
        Trigger->SetParent(Host);
        Trigger->SetBounds(10, 25, 300, 15);
        Trigger->SetNumberOfSteps(100);
        Trigger->SetrPreTrigValue(50);
        Settle();
    }
    void TearDown() override {
        Screen.SetCursor(crDefault);
        Screen.SetMetricsForTesting(nullptr);
        test::ComponentFixture::TearDown();
    }
    TSizableScrollBar* Scroll = nullptr;
    TTriggerPosBar* Trigger = nullptr;
};

TEST_F(BarsOnX11, TheStoredBarsWithTwoMarkersMatchTheReference) {
    ASSERT_EQ(Scroll->Slider()->Width(), Scroll->Track().Width); // the whole record
    Scroll->SetCursorMarker(1, 100);
    Scroll->SetCursorMarker(2, 400);
    Settle();
    ASSERT_EQ(Trigger->rPreTrigValue(), 50);
    const QImage actual = test::GrabClient(Host, Bounds(0, 0, 320, 50));
    ASSERT_FALSE(actual.isNull());
    // The frames, the two red lines on the slider (track left 13 +
    // Trunc(100 x 272 / 512) = 66 on the bar, 66 - 13 - 1 on the slider),
    // and the trigger slider's "^" panel in the track colour.
    auto at = [&](int x, int y) { return actual.pixel(x, y) & 0xFFFFFFu; };
    EXPECT_EQ(at(10, 10), 0x000000u);
    EXPECT_EQ(at(309, 24), 0x000000u);
    EXPECT_EQ(at(10 + 1 + 66, 17), 0xFF0000u);
    EXPECT_EQ(at(10 + 1 + 225, 17), 0xFF0000u); // 13 + Trunc(400 x 272 / 512)
    EXPECT_EQ(test::DifferencesFromReference(actual, "scroll_and_trigger_bars.png"), 0);
}

TEST_F(BarsOnX11, TheRealPointerDrivesTheEdgeAndComesBackToTheTriggerSlider) {
    // The right edge steps only when the screen pointer has moved.
    Scroll->SetrGain(4);
    Settle();
    const int width = Scroll->Slider()->Width();
    const int x = Scroll->Slider()->Left() + width - 3;
    const TPoint grab = Host->ScreenToClient(Scroll->ClientToScreen(TPoint(x, 6)));
    test::MouseAt(Host, QEvent::MouseButtonPress, grab);
    const TPoint to = Scroll->ClientToScreen(TPoint(x + 10, 6));
    SetCursorPos(to.X, to.Y);
    ASSERT_TRUE(test::Until([&] { return QCursor::pos() == QPoint(to.X, to.Y); }));
    test::MoveTo(Host, TPoint(grab.X + 10, grab.Y), Qt::LeftButton);
    EXPECT_EQ(Scroll->Slider()->Width(), width + 10);
    test::MoveTo(Host, TPoint(grab.X + 15, grab.Y), Qt::LeftButton); // the pointer stayed
    EXPECT_EQ(Scroll->Slider()->Width(), width + 10);
    test::MouseAt(Host, QEvent::MouseButtonRelease, TPoint(grab.X + 10, grab.Y));

    // The trigger slider hides the pointer while dragged and puts it on its
    // centre at the release.
    const int left = Trigger->Slider()->Left();
    const TPoint press = Host->ScreenToClient(Trigger->ClientToScreen(TPoint(left + 4, 6)));
    test::MouseAt(Host, QEvent::MouseButtonPress, press);
    EXPECT_EQ(Screen.Cursor(), crNone);
    test::MoveTo(Host, TPoint(press.X + 40, press.Y), Qt::LeftButton);
    test::MouseAt(Host, QEvent::MouseButtonRelease, TPoint(press.X + 40, press.Y));
    EXPECT_EQ(Screen.Cursor(), crDefault);
    trigpos::TSlider* s = Trigger->Slider();
    EXPECT_GT(s->Left(), left);
    const TPoint centre = Trigger->ClientToScreen(TPoint(s->Left() + 4, s->Top() + 8));
    EXPECT_TRUE(test::Until([&] { return QCursor::pos() == QPoint(centre.X, centre.Y); }))
        << QCursor::pos().x() << "," << QCursor::pos().y();
}

} // namespace
