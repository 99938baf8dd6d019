// On a real X server: what a form's canvas holds reaches the screen.
#include "support_controls.h"
#include "support_core.h"
#include "support_demo.h"

#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/forms.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace kardeno;

namespace {

class FormsOnX11 : public test::CoreFixture {};

constexpr QRgb Red = 0xFFFF0000, Blue = 0xFF0000FF;

using test::Until;

// Grabs a single pixel from the whole screen (window 0), so x and y are global coordinates. The
// conversion to RGB32 makes the alpha read as 0xFF, which lets the result compare equal to opaque
// constants such as Red.
QRgb ScreenPixel(int x, int y) {
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, x, y, 1, 1).toImage();
    return shot.convertToFormat(QImage::Format_RGB32).pixel(0, 0);
}

struct Square : TGraphicControl {
    using TGraphicControl::TGraphicControl;

protected:
    void Paint() override {
        Canvas();
        CanvasImage()->fill(Blue);
    }
};

TEST_F(FormsOnX11, WhatTheCanvasHoldsIsOnTheScreen) {
    // Other Qt platforms, such as offscreen, have no X server behind them, so the test stops here
    // on those.
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    auto* form = Create<TForm>(nullptr);
    form->SetCaption("Velmor software");
    form->SetBounds(40, 50, 200, 120);
    auto* square = new Square(form);
    square->SetParent(form);
    square->SetBounds(150, 70, 20, 20);
    form->Show();
    QWidget* w = form->Widget();
    // The server exposes a window some time after Show, so this polls. The handle is tested first
    // because it is null until the native window exists.
    ASSERT_TRUE(Until([&] { return w->windowHandle() && w->windowHandle()->isExposed(); }));
    EXPECT_EQ(w->windowTitle(), "Velmor software");

    // Drawn outside Paint, after the window is up.
    form->Canvas();
    // Writes straight into the stored image and asks for no repaint; the pixels must still reach
    // the screen.
    QImage* store = form->Store();
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 40; ++x)
            store->setPixel(x, y, Red);
    QPoint origin = w->mapToGlobal(QPoint(0, 0));
    // Only this first read polls. Once the red is up, the two reads below are taken once.
    EXPECT_TRUE(Until([&] { return ScreenPixel(origin.x() + 20, origin.y() + 20) == Red; }));
    // The square covers x 150 to 169 and y 70 to 89, so this point lies inside it.
    EXPECT_EQ(ScreenPixel(origin.x() + 160, origin.y() + 80), Blue); // the window-less child
    EXPECT_EQ(ScreenPixel(origin.x() + 100, origin.y() + 100), 0xFFF0F0F0u);
    form->Free();
}

TEST_F(FormsOnX11, SetCursorPosMovesThePointer) {
    // Two different targets are used, so a pointer that already stood on one of them cannot pass
    // the test by itself.
    ASSERT_TRUE(SetCursorPos(100, 100));
    EXPECT_TRUE(Until([] { return GetCursorPos() == TPoint(100, 100); }));
    SetCursorPos(321, 123);
    EXPECT_TRUE(Until([] { return GetCursorPos() == TPoint(321, 123); }));
}

TEST_F(FormsOnX11, ARedPanelIsCapturedRed) {
    auto* form = Create<TForm>(nullptr);
    form->SetBounds(60, 60, 120, 90);
    auto* panel = new test::TTestPanel(form, "P");
    panel->SetBounds(10, 10, 20, 20);
    panel->SetColor(clRed);
    form->Show();
    QWidget* w = form->Widget();
    ASSERT_TRUE(Until([&] { return w->windowHandle() && w->windowHandle()->isExposed(); }));
    TBitmap bitmap;
    PaintTo(form, &bitmap);
    // Pixels returns a TColor with red in the low byte, while the screen read below is a QRgb with
    // red in the high one, hence two constants for the same red.
    EXPECT_EQ(bitmap.Canvas->Pixels(20, 20), clRed);
    EXPECT_EQ(bitmap.Canvas->Pixels(5, 5), ColorToRGB(clBtnFace));
    QPoint origin = w->mapToGlobal(QPoint(0, 0));
    EXPECT_TRUE(Until([&] { return ScreenPixel(origin.x() + 20, origin.y() + 20) == Red; }));
    form->Free();
}

TEST_F(FormsOnX11, TheDemoFormOnTheScreen) {
    TForm* form = test::CreateDemoForm();
    form->SetLeft(20);
    form->SetTop(20);
    form->Show();
    QWidget* w = form->Widget();
    ASSERT_TRUE(Until([&] { return w->windowHandle() && w->windowHandle()->isExposed(); }));
    // The client area lies below the menu bar.
    TPoint client = form->ClientToScreen(TPoint(0, 0));
    QPoint o(client.X, client.Y);
    // The title strip, the side panel and the black screen are where they belong.
    ASSERT_TRUE(Until([&] { return ScreenPixel(o.x() + 470, o.y() + 3) == 0xFF000080u; }));
    EXPECT_EQ(ScreenPixel(o.x() + 5, o.y() + 200), 0xFFF0F0F0u);
    EXPECT_EQ(ScreenPixel(o.x() + 105, o.y() + 37), 0xFF000000u);
    // The grab starts at the widget's top, above the client area. With a menu bar 20 pixels high,
    // o.y() minus that top is 20, and the height grows by as much.
    QImage shot = QGuiApplication::primaryScreen()
                      ->grabWindow(0, o.x(), w->mapToGlobal(QPoint(0, 0)).y(), form->ClientWidth(),
                                   form->ClientHeight() + o.y() - w->mapToGlobal(QPoint(0, 0)).y())
                      .toImage();
    QString file = QCoreApplication::applicationDirPath() + "/demo_form.png";
    EXPECT_TRUE(shot.save(file));
    // The same picture through PaintTo.
    TBitmap bitmap;
    PaintTo(form, &bitmap);
    // The same offsets as on the screen, now counted from the bitmap's corner: it holds the client
    // area without the menu bar.
    EXPECT_EQ(bitmap.Canvas->Pixels(470, 3), RGB(0, 0, 128));
    EXPECT_EQ(bitmap.Canvas->Pixels(105, 37), clBlack);
    form->Free();
}

} // namespace
