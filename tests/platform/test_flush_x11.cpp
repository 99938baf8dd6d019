// On a real X server: canvases draw at once, their copies to the screen are
// paced to the screen's frames, and the last drawing always gets there.
#include "support_controls.h"
#include "support_core.h"

#include "platform/application.h"
#include "platform/controls.h"
#include "platform/forms.h"
#include "platform/graphics.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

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
    QRgb ScreenPixel() const {
        QImage shot = QGuiApplication::primaryScreen()
                          ->grabWindow(0, origin.x() + 50, origin.y() + 40, 1, 1)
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
    QElapsedTimer run;
    run.start();
    int records = 0;
    while (run.elapsed() < 1000) {
        Draw(records % 2 ? clRed : clBlue);
        ++records;
        RunFor(5);
    }
    const double seconds = run.elapsed() / 1000.0;
    const uint64_t flushed = panel->ScreenCopies() - copies;
    EXPECT_GE(records, 100) << "the loop itself was too slow to tell";
    EXPECT_LE(flushed, static_cast<uint64_t>(60 * seconds) + 1) << records << " records";
    EXPECT_GE(flushed, 10u) << "the screen must go on following the records";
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
    while (panel->ScreenCopies() == copies && t.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
    EXPECT_LE(t.elapsed(), 50);
    EXPECT_TRUE(test::Until([&] { return ScreenPixel() == 0x00FF00; }));
    // Repaint keeps the store current for code that reads it back.
    Draw(clRed);
    panel->Repaint();
    EXPECT_EQ(panel->Canvas()->Pixels(50, 40), ColorToRGB(panel->Color()));
}

} // namespace
