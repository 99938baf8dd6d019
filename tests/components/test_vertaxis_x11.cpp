// On a real X server: the vertical axis and the trigger symbol move the real
// pointer, back onto what was dragged and off the top edge of the screen.
#include "support_components.h"

#include "components/trigsymb.h"
#include "components/vertaxis.h"
#include "platform/application.h"
#include "platform/support_controls.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace kardeno;

namespace {

using test::Until;

// The real pointer reaches p (false when it does not within the wait).
bool PointerAt(TPoint p) {
    return Until([&] { return QCursor::pos() == QPoint(p.X, p.Y); });
}

class PointerOnX11 : public test::ComponentFixture {
protected:
    void SetUp() override {
        test::ComponentFixture::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        QWidget* w = Host->Widget();
        ASSERT_TRUE(Until([&] { return w->windowHandle() && w->windowHandle()->isExposed(); }));
    }
    void TearDown() override {
        Screen.SetCursor(crDefault);
        test::ComponentFixture::TearDown();
    }
    TPoint At(TControl* c, int x, int y) const {
        return Host->ScreenToClient(c->ClientToScreen(TPoint(x, y)));
    }
};

TEST_F(PointerOnX11, TheAxisPutsThePointerBackOnTheDraggedHandle) {
    auto* axis = new TVerticalAxis(Host);
    axis->SetParent(Host);
    axis->SetBounds(100, 40, 45, 300);
    axis->SetCreating(false);
    axis->UpdateLayout();
    Settle();
    const int y = axis->Labels(-4)->Top() + 5;
    test::MouseAt(Host, QEvent::MouseButtonPress, At(axis, 20, y));
    ASSERT_EQ(axis->DragKind(), 2);
    test::MoveTo(Host, At(axis, 20, y + 8), Qt::LeftButton);
    test::MoveTo(Host, At(axis, 20, y + 16), Qt::LeftButton); // gain 1.02
    // At the top of the screen the pointer is put at y 3 (the label passes
    // its own x on: 19 on the axis).
    const TPoint top = axis->ScreenToClient(TPoint(axis->ClientToScreen(TPoint(20, 0)).X, 0));
    test::MoveTo(Host, At(axis, 20, top.Y), Qt::LeftButton);
    EXPECT_TRUE(PointerAt(TPoint(axis->ClientToScreen(TPoint(19, 0)).X, 3)));
    test::MouseAt(Host, QEvent::MouseButtonRelease, At(axis, 20, top.Y));
    TVertAxisLabel* lower = axis->Labels(axis->LowerHandle());
    EXPECT_TRUE(PointerAt(axis->ClientToScreen(TPoint(19, lower->Top() + lower->Height() / 2))));
    EXPECT_GT(axis->rGain(), 1);
}

TEST_F(PointerOnX11, TheSymbolPutsThePointerOnTheLevelItDragged) {
    auto* s = new TTrigSymbol(Host);
    s->SetParent(Host);
    s->SetBounds(300, 40, 8, 200);
    s->SetSensitivity(4);
    s->SetGain(1);
    s->SetOffset(0);
    s->SetrLevel(1);
    s->SetrHysteresis(0.2L);
    Settle();
    test::MoveTo(Host, At(s, 2, 77));
    ASSERT_EQ(s->DragKind(), 1);
    test::MouseAt(Host, QEvent::MouseButtonPress, At(s, 2, 77));
    test::MoveTo(Host, At(s, 2, 57), Qt::LeftButton);
    test::MouseAt(Host, QEvent::MouseButtonRelease, At(s, 2, 57));
    EXPECT_EQ(s->UpperRow(), 55);
    // The middle of the strip, at the grab point on the level.
    EXPECT_TRUE(PointerAt(s->ClientToScreen(TPoint(4, 57))));
}

} // namespace
