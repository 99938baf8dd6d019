// On a real X server: canvases draw at once, their copies to the screen are
// paced to the screen's frames, and the last drawing always gets there.
#include "support_controls.h"
#include "support_core.h"

#include "platform/application.h"
#include "platform/controls.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/graphics.h"
#include "platform/stdctrls.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kardeno;

namespace {

class FlushOnX11 : public test::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        form = Create<TForm>(nullptr);
        form->SetBounds(30, 30, 220, 160);
        panel = new test::TTestPanel(form, "Screen");
        panel->SetBounds(10, 10, 100, 80);
        form->Show();
        QWidget* w = form->Widget();
        ASSERT_TRUE(
            test::Until([&] { return w->windowHandle() && w->windowHandle()->isExposed(); }));
        origin = panel->Widget()->mapToGlobal(QPoint(0, 0));
    }
    void TearDown() override {
        form->Free();
        CoreFixture::TearDown();
    }
    // One record: the panel's canvas filled with colour, drawn at once.
    void Draw(TColor colour) {
        TCanvas* c = panel->Canvas();
        c->Brush->Color = colour;
        c->FillRect(TRect(0, 0, panel->ClientWidth(), panel->ClientHeight()));
    }
    // Runs the event loop for ms of real time.
    static void RunFor(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents,
                                            1);
    }
    // Waits until the window's first paint is on the screen and every event
    // it brought has been handled.
    void SettleFirstPaint() {
        ASSERT_TRUE(test::Until([&] { return ScreenPixel() == PanelColour(); }));
        RunFor(20);
    }
    QRgb PanelColour() const {
        const uint32_t bgr = static_cast<uint32_t>(ColorToRGB(panel->Color()));
        return (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
    }
    // The screen's pixel at (x, y) of the panel's widget.
    QRgb ScreenPixel(int x = 50, int y = 40) const {
        QImage shot = QGuiApplication::primaryScreen()
                          ->grabWindow(0, origin.x() + x, origin.y() + y, 1, 1)
                          .toImage();
        return shot.convertToFormat(QImage::Format_RGB32).pixel(0, 0) & 0xFFFFFF;
    }

    TForm* form = nullptr;
    test::TTestPanel* panel = nullptr;
    QPoint origin;
};

// The pace itself is checked on made-up times (test_flushpace.cpp) and
// measured by bench_flush; here the rounds meet a real X server.
TEST_F(FlushOnX11, RecordsAt200PerSecondReachTheScreenAndTheLastStays) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    SettleFirstPaint();
    const uint64_t copies = panel->ScreenCopies();
    const uint64_t rounds = ScreenFlushRounds();
    // 200 records, one every 5 ms or later: a second or more, so many
    // rounds of copies, but fewer than the records.
    const int records = 200;
    for (int i = 0; i < records; ++i) {
        Draw(i % 2 ? clRed : clBlue);
        RunFor(5);
    }
    EXPECT_GE(ScreenFlushRounds() - rounds, 10u) << "the screen must go on following the records";
    EXPECT_LT(ScreenFlushRounds() - rounds, static_cast<uint64_t>(records));
    EXPECT_GT(panel->ScreenCopies(), copies);
    // The last record (red) reaches the screen without another drawing.
    EXPECT_TRUE(test::Until([&] { return ScreenPixel() == 0xFF0000; }));
}

TEST_F(FlushOnX11, TheUsersInputIsNotedForThePace) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    SettleFirstPaint();
    QElapsedTimer sinceSent;
    sinceSent.start();
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(origin), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(form->Widget(), &move);
    const int64_t sinceInput = detail::MsSinceUserInput();
    EXPECT_LE(sinceInput, sinceSent.elapsed()) << "the move counts as the user's input";
    // Drawing then goes out, and the last of it stays on the screen.
    Draw(clRed);
    EXPECT_TRUE(test::Until([&] { return ScreenPixel() == 0xFF0000; }));
}

TEST_F(FlushOnX11, TheLastRecordReachesTheScreen) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    SettleFirstPaint();
    // A burst, then a last record of another colour, then nothing: the
    // flush clock's own wake-up takes it to the screen.
    for (int i = 0; i < 20; ++i) {
        Draw(clBlue);
        RunFor(5);
    }
    const uint64_t copies = panel->ScreenCopies();
    Draw(clLime);
    EXPECT_EQ(panel->Canvas()->Pixels(50, 40), clLime) << "the canvas holds it at once";
    EXPECT_TRUE(test::Until([&] { return panel->ScreenCopies() != copies; }));
    EXPECT_TRUE(test::Until([&] { return ScreenPixel() == 0x00FF00; }));
    // Repaint keeps the store current for code that reads it back.
    Draw(clRed);
    panel->Repaint();
    EXPECT_EQ(panel->Canvas()->Pixels(50, 40), ColorToRGB(panel->Color()));
}

TEST_F(FlushOnX11, AWindowlessChildsDrawingCopiesOnlyItsRectangle) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    // A paint box on the form and a button below it: the box's drawing must
    // reach the screen without the rest of the form repainting (a button,
    // unlike the store-backed panel, repaints whenever its parent's area
    // under it does).
    auto* box = new TPaintBox(form);
    box->SetParent(form);
    box->SetBounds(120, 10, 80, 60);
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(120, 80, 80, 25);
    button->SetCaption("Button");
    struct TPaintCounter : QObject {
        int Paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++Paints;
            return false;
        }
    } counter;
    button->Widget()->installEventFilter(&counter);
    // The button's own first paint, and whatever else showing it brought.
    ASSERT_TRUE(test::Until([&] { return counter.Paints > 0; }));
    SettleFirstPaint();
    counter.Paints = 0;
    const uint64_t formCopies = form->ScreenCopies();
    for (int i = 0; i < 20; ++i) {
        TCanvas* c = box->Canvas();
        c->Brush->Color = i % 2 ? clYellow : clBlue;
        c->FillRect(TRect(0, 0, 80, 60));
        RunFor(5);
    }
    const QPoint at = form->Widget()->mapToGlobal(QPoint(160, 40 + form->ClientOffset().Y));
    EXPECT_TRUE(test::Until([&] {
        QImage shot =
            QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage();
        return (shot.convertToFormat(QImage::Format_RGB32).pixel(0, 0) & 0xFFFFFF) == 0xFFFF00;
    })) << "the last colour, yellow, is on the screen";
    button->Widget()->removeEventFilter(&counter);
    EXPECT_GT(form->ScreenCopies(), formCopies) << "the form copies the box's drawing";
    EXPECT_EQ(counter.Paints, 0) << "the button beside it is not repainted";
}

// Records what Qt asks a widget to paint.
struct TPaintRegions : QObject {
    QRegion Painted;
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++Paints;
            Painted += static_cast<QPaintEvent*>(e)->region();
        }
        return false;
    }
};

TEST_F(FlushOnX11, OnlyTheAreaDrawnIsCopiedToTheScreen) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    SettleFirstPaint();
    TPaintRegions regions;
    panel->Widget()->installEventFilter(&regions);
    // A short trace stretch: the copy holds it and nothing else of the panel.
    TCanvas* c = panel->Canvas();
    c->Pen->Color = clYellow;
    c->MoveTo(10, 20);
    c->LineTo(30, 20);
    ASSERT_TRUE(test::Until([&] { return regions.Paints > 0; }));
    panel->Widget()->removeEventFilter(&regions);
    const QRect line(QPoint(panel->ClientOffset().X + 10, panel->ClientOffset().Y + 20),
                     QSize(20, 1));
    const QRect painted = regions.Painted.boundingRect();
    // The line's box, its end point included.
    EXPECT_TRUE(painted.contains(line) && line.adjusted(-1, -1, 1, 1).contains(painted))
        << "painted " << painted.x() << "," << painted.y() << " " << painted.width() << "x"
        << painted.height();
    EXPECT_TRUE(test::Until([&] { return ScreenPixel(20, 20) == 0xFFFF00; }));
}

TEST_F(FlushOnX11, DrawingAfterANestedMessageLoopStillReachesTheScreen) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    SettleFirstPaint();
    // One canvas taken, drawn on, the messages handled in between (the
    // flush round runs there), drawn on again: the second drawing, with no
    // new request for the canvas, is on the screen too.
    TCanvas* c = panel->Canvas();
    c->Brush->Color = clBlue;
    c->FillRect(TRect(0, 0, panel->ClientWidth(), panel->ClientHeight()));
    const uint64_t rounds = ScreenFlushRounds();
    ASSERT_TRUE(test::Until([&] { return ScreenFlushRounds() != rounds; }));
    c->Brush->Color = clLime;
    c->FillRect(TRect(40, 30, 60, 50));
    RunFor(5);
    EXPECT_TRUE(test::Until([&] { return ScreenPixel() == 0x00FF00; }));
}
} // namespace
