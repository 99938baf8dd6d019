// On a real X server: what a form's canvas holds reaches the screen.
#include "support_core.h"

#include "platform/application.h"
#include "platform/forms.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace kardeno;

namespace {

class FormsOnX11 : public test::CoreFixture {};

constexpr QRgb Red = 0xFFFF0000, Blue = 0xFF0000FF;

// Runs the loop until done() or the X server is clearly not answering.
bool Until(const std::function<bool()>& done) {
    QElapsedTimer guard;
    guard.start();
    while (!done()) {
        if (guard.elapsed() > 10000) return false;
        Application.ProcessMessages();
        QThread::msleep(5);
    }
    return true;
}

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
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    auto* form = Create<TForm>(nullptr);
    form->SetCaption("Velmor software");
    form->SetBounds(40, 50, 200, 120);
    auto* square = new Square(form);
    square->SetParent(form);
    square->SetBounds(150, 70, 20, 20);
    form->Show();
    QWidget* w = form->Widget();
    ASSERT_TRUE(Until([&] { return w->windowHandle() && w->windowHandle()->isExposed(); }));
    EXPECT_EQ(w->windowTitle(), "Velmor software");

    // Drawn outside Paint, after the window is up.
    form->Canvas();
    QImage* store = form->Store();
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 40; ++x)
            store->setPixel(x, y, Red);
    QPoint origin = w->mapToGlobal(QPoint(0, 0));
    EXPECT_TRUE(Until([&] { return ScreenPixel(origin.x() + 20, origin.y() + 20) == Red; }));
    EXPECT_EQ(ScreenPixel(origin.x() + 160, origin.y() + 80), Blue); // the window-less child
    EXPECT_EQ(ScreenPixel(origin.x() + 100, origin.y() + 100), 0xFFF0F0F0u);
    form->Free();
}

} // namespace
