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
#include <QTimer>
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

TEST_F(FlushOnX11, RecordsAt200PerSecondReachTheScreenAtMost60TimesASecond) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    RunFor(100);
    const uint64_t copies = panel->ScreenCopies();
    // A fixed number of records, one every 5 ms; on a busy machine the loop
    // takes longer, and the bound below grows with the time it took.
    QElapsedTimer run;
    run.start();
    const int records = 200;
    for (int i = 0; i < records; ++i) {
        Draw(i % 2 ? clRed : clBlue);
        RunFor(5);
    }
    const double seconds = run.elapsed() / 1000.0;
    const uint64_t flushed = panel->ScreenCopies() - copies;
    EXPECT_LE(flushed, static_cast<uint64_t>(60 * seconds) + 1)
        << records << " records in " << seconds << " s";
    EXPECT_GE(flushed, 10u) << "the screen must go on following the records";
}

TEST_F(FlushOnX11, LiveDrawingGoesOutEverySecondFrameEveryFrameWhileTheUserWorks) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const qreal hz = QGuiApplication::primaryScreen()->refreshRate();
    const double frameMs = 1000.0 / (hz >= 20 ? std::min<qreal>(hz, 240) : 60);
    for (bool userWorks : {false, true}) {
        SCOPED_TRACE(userWorks ? "the user works the window" : "records alone");
        // A round goes out; a drawing comes a frame and a fifth later.
        uint64_t rounds = ScreenFlushRounds();
        Draw(clBlue);
        ASSERT_TRUE(test::Until([&] { return ScreenFlushRounds() != rounds; }));
        QElapsedTimer sinceRound;
        sinceRound.start();
        RunFor(static_cast<int>(frameMs * 1.2));
        if (userWorks) {
            QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(origin), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(form->Widget(), &move);
        }
        rounds = ScreenFlushRounds();
        Draw(clRed);
        RunFor(3);
        const bool went = ScreenFlushRounds() != rounds;
        if (userWorks) {
            EXPECT_TRUE(went) << "a frame has passed since the last copies";
        } else if (sinceRound.elapsed() < 2 * frameMs - 2) {
            EXPECT_FALSE(went) << "only " << sinceRound.elapsed() << " ms since the last copies";
        }
        EXPECT_TRUE(test::Until([&] { return ScreenPixel() == 0xFF0000; }));
    }
}

TEST_F(FlushOnX11, TheLastRecordIsOnTheScreenWithin50Ms) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    // A burst, then a last record of another colour, then nothing.
    for (int i = 0; i < 20; ++i) {
        Draw(clBlue);
        RunFor(5);
    }
    const uint64_t copies = panel->ScreenCopies();
    Draw(clLime);
    EXPECT_EQ(panel->Canvas()->Pixels(50, 40), clLime) << "the canvas holds it at once";
    QElapsedTimer t;
    t.start();
    // A timer due one frame later tells how late the event loop itself runs
    // (a busy machine); that lateness is not the program's.
    qint64 lateness = -1;
    QTimer::singleShot(16, Qt::PreciseTimer,
                       [&] { lateness = std::max<qint64>(t.elapsed() - 16, 0); });
    while (panel->ScreenCopies() == copies && t.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
    const qint64 took = t.elapsed();
    ASSERT_TRUE(test::Until([&] { return lateness >= 0; }));
    EXPECT_LE(took, 50 + lateness) << "the event loop ran " << lateness << " ms late";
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
    RunFor(100);
    struct TPaintCounter : QObject {
        int Paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++Paints;
            return false;
        }
    } counter;
    button->Widget()->installEventFilter(&counter);
    const uint64_t formCopies = form->ScreenCopies();
    for (int i = 0; i < 20; ++i) {
        TCanvas* c = box->Canvas();
        c->Brush->Color = i % 2 ? clYellow : clBlue;
        c->FillRect(TRect(0, 0, 80, 60));
        RunFor(5);
    }
    RunFor(50);
    button->Widget()->removeEventFilter(&counter);
    EXPECT_GT(form->ScreenCopies(), formCopies) << "the form copies the box's drawing";
    EXPECT_EQ(counter.Paints, 0) << "the button beside it is not repainted";
    const QPoint at = form->Widget()->mapToGlobal(QPoint(160, 40 + form->ClientOffset().Y));
    EXPECT_TRUE(test::Until([&] {
        QImage shot =
            QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage();
        return (shot.convertToFormat(QImage::Format_RGB32).pixel(0, 0) & 0xFFFFFF) == 0xFFFF00;
    })) << "the last colour, yellow, is on the screen";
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
    RunFor(100);
    TPaintRegions regions;
    panel->Widget()->installEventFilter(&regions);
    // A short trace stretch: the copy holds it and nothing else of the panel.
    TCanvas* c = panel->Canvas();
    c->Pen->Color = clYellow;
    c->MoveTo(10, 20);
    c->LineTo(30, 20);
    RunFor(60);
    panel->Widget()->removeEventFilter(&regions);
    ASSERT_GT(regions.Paints, 0);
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
    RunFor(100);
    // One canvas taken, drawn on, the messages handled in between (the
    // flush round runs there), drawn on again: the second drawing, with no
    // new request for the canvas, is on the screen too.
    TCanvas* c = panel->Canvas();
    c->Brush->Color = clBlue;
    c->FillRect(TRect(0, 0, panel->ClientWidth(), panel->ClientHeight()));
    RunFor(40);
    c->Brush->Color = clLime;
    c->FillRect(TRect(40, 30, 60, 50));
    RunFor(5);
    EXPECT_TRUE(test::Until([&] { return ScreenPixel() == 0x00FF00; }));
}
} // namespace
