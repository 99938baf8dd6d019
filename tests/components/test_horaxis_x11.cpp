// On a real X server: the axis moves the real pointer, and a graph with a
// trace and its axis look on the screen as they always did.
#include "support_components.h"

#include "components/graph.h"
#include "components/horaxis.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/support_controls.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

using namespace kardeno;

namespace {

using test::Until;

// Holds what both tests need before they touch the real pointer or read pixels: the xcb platform,
// a clip rectangle taken from the live screen, and a window that is exposed. ScreenClipRect is
// global, so it is saved here and put back after each test.
class DisplayOnX11 : public test::ComponentFixture {
protected:
    void SetUp() override {
        test::ComponentFixture::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        SavedClip = ScreenClipRect;
        ScreenClipRect = GetClipCursor();
        QWidget* w = Host->Widget();
        // The window handle can still be null at first, so it is tested before isExposed. A failed
        // assertion here keeps the test body from running.
        ASSERT_TRUE(Until([&] { return w->windowHandle() && w->windowHandle()->isExposed(); }));
    }
    void TearDown() override {
        ScreenClipRect = SavedClip;
        Screen.SetCursor(crDefault);
        test::ComponentFixture::TearDown();
    }
    TRect SavedClip;
};

TEST_F(DisplayOnX11, ADragEndsWithThePointerOnTheDraggedLabel) {
    auto* axis = new THorizontalAxis(Host);
    axis->SetParent(Host);
    axis->SetBounds(20, 300, 420, 14);
    axis->SetdisplayMode(dmXY);
    Settle();
    THorAxisLabel* right = axis->Labels(axis->RightEndLabel());
    // Label positions are relative to the axis, so the axis's own place is added to get a point in
    // Host.
    const TPoint grab(axis->Left() + right->Left() + 3, axis->Top() + 5);
    test::MouseAt(Host, QEvent::MouseButtonPress, grab);
    ASSERT_EQ(axis->DragKind(), 1);
    test::MoveTo(Host, TPoint(grab.X + 10, grab.Y), Qt::LeftButton);
    // At the edge of the screen the pointer is put back inside.
    const TRect clip = ScreenClipRect;
    // The move that follows repeats the earlier Host point, so the correction to clip.Left + 3 has
    // to come from the real pointer position set here.
    ASSERT_TRUE(SetCursorPos(clip.Left, clip.Top + 200));
    test::MoveTo(Host, TPoint(grab.X + 10, grab.Y), Qt::LeftButton);
    EXPECT_TRUE(Until([&] { return QCursor::pos() == QPoint(clip.Left + 3, clip.Top + 200); }));
    test::MouseAt(Host, QEvent::MouseButtonRelease, TPoint(grab.X + 10, grab.Y));
    EXPECT_EQ(axis->DragKind(), 0);
    // The end label is looked up again, because the drag changes the scale and the earlier pointer
    // may no longer name the label at the right end.
    right = axis->Labels(axis->RightEndLabel());
    const TPoint want = axis->ClientToScreen(
        TPoint(right->Left() + right->Width() / 2, right->Top() + right->Height() / 2));
    EXPECT_TRUE(Until([&] { return QCursor::pos() == QPoint(want.X, want.Y); }))
        << QCursor::pos().x() << "," << QCursor::pos().y() << " wanted " << want.X << "," << want.Y;
    EXPECT_GT(axis->rGain(), 1);
}

TEST_F(DisplayOnX11, GraphWithASineAndItsAxisMatchTheReference) {
    auto* axis = new THorizontalAxis(Host);
    axis->SetParent(Host);
    axis->SetSampleFrequency(1000);
    axis->SetRecordLength(1000);
    axis->SetPostSamples(500);
    axis->SetHorGain(1);
    axis->SetHorOffset(0);
    axis->SetsUnit("s");
    axis->SetBounds(10, 260, 402 + axis->TimeTemplateWidth(), 14);
    auto* graph = new TGraphDisplay(Host);
    graph->SetParent(Host);
    // The graph takes its width from the axis's label span, so the axis must have its bounds
    // first: 402 plus the template width leaves 402.
    graph->SetBounds(10, 10, axis->nLabelSpan, 250);
    ASSERT_EQ(graph->Width(), 402);
    int previous = 0;
    for (int x = 1; x <= 399; ++x) {
        const int v = static_cast<int>(std::lround(-90 * std::sin(2 * M_PI * x / 200.0)));
        // Each column x has two entries, the previous value at 2x-1 and its own at 2x, which joins
        // it to its neighbour. Column 1 has no predecessor and uses its own value twice.
        graph->TraceData[1][2 * x - 1] = x == 1 ? v : previous;
        graph->TraceData[1][2 * x] = v;
        previous = v;
    }
    graph->TraceVisible[1] = true;
    graph->Repaint();
    Settle();

    // The height is the graph's 250 rows plus the axis's 14. The axis starts at 260, directly
    // below the graph's 10 + 250.
    const int width = axis->Width(), height = 264;
    const QPoint origin = Host->Widget()->mapToGlobal(QPoint(10, 10));
    TBitmap shot;
    // The screen shows what the stores hold once the blits are through.
    TBitmap stores;
    PaintTo(Host, &stores);
    // Takes a fresh picture on every try and compares a sparse grid of pixels with the painted
    // bitmap, whose coordinates are shifted by 10. The last picture stays in shot for the checks
    // below.
    auto grab = [&] {
        shot.SetImage(QGuiApplication::primaryScreen()
                          ->grabWindow(0, origin.x(), origin.y(), width, height)
                          .toImage());
        for (int y = 0; y < height; y += 7)
            for (int x = 0; x < width; x += 3)
                if (shot.Canvas->Pixels(x, y) != stores.Canvas->Pixels(x + 10, y + 10))
                    return false;
        return true;
    };
    ASSERT_TRUE(Until(grab));
    // The crest of the lime sine (offset -90 from the centre row 124), the
    // frame, and the axis's black strip under the graph.
    EXPECT_EQ(shot.Canvas->Pixels(50, 34), clLime);
    // Column 150 is three quarters of the 200-column period, where the value is +90, hence row 124
    // + 90 = 214.
    EXPECT_EQ(shot.Canvas->Pixels(150, 214), clLime);
    EXPECT_EQ(shot.Canvas->Pixels(0, 100), clGray);
    EXPECT_EQ(shot.Canvas->Pixels(width - 1, 262), clBlack);

    // KARDENO_WRITE_REFERENCE=1 writes the picture anew (after a deliberate
    // change of the looks).
    const QImage actual = shot.Image().convertToFormat(QImage::Format_RGB32);
    const QString reference =
        QString(KARDENO_SOURCE_DIR) + "/tests/components/reference/graph_and_axis.png";
    // A run that writes the picture goes on to load and compare it, so saving and reading back are
    // tested too.
    if (getenv("KARDENO_WRITE_REFERENCE")) {
        std::filesystem::create_directories(KARDENO_SOURCE_DIR "/tests/components/reference");
        ASSERT_TRUE(actual.save(reference, "PNG"));
    }
    QImage want(reference, "PNG");
    ASSERT_FALSE(want.isNull()) << reference.toStdString();
    want = want.convertToFormat(QImage::Format_RGB32);
    // The sizes must agree before the loop, which reads both images at the same coordinates.
    ASSERT_EQ(want.size(), actual.size());
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            differing += actual.pixel(x, y) != want.pixel(x, y);
    if (differing != 0) actual.save(QDir::tempPath() + "/graph_and_axis.png", "PNG");
    EXPECT_EQ(differing, 0);
}

} // namespace
