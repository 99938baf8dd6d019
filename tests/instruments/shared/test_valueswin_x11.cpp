// The measured-values window on a real screen: moved and widened by the
// pointer, and the oscilloscope's window painted into a picture (beside the
// test, or in KARDENO_SHOT_DIR).
#include "components/speedbtn.h"
#include "core/appset.h"
#include "core/global.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/scope/scope.h"
#include "instruments/scope/scope_dialog_fixture.h"
#include "instruments/shared/valueswin.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/extctrls.h"
#include "platform/grids.h"
#include "platform/portaccess.h"
// Qt last: its keywords would clash with the text slots' names.
#include "platform/support_controls.h"

#include <memory>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <functional>

namespace kardeno::test {
namespace {

// A pixel of the screen as a colour (0x00BBGGRR).
TColor ScreenColor(int x, int y) {
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, x, y, 1, 1).toImage();
    const QRgb p = shot.convertToFormat(QImage::Format_RGB32).pixel(0, 0);
    return static_cast<TColor>((qBlue(p) << 16) | (qGreen(p) << 8) | qRed(p));
}

class ValuesWindowOnScreen : public ScopeDialogFixture {
protected:
    void SetUp() override {
        ScopeDialogFixture::SetUp();
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        Driver = std::make_unique<TKX520>();
        Driver->nChannels = 2;
        wInstrumentChannels = 2;
        Owner = std::make_unique<TScope>(nullptr);
        W = Owner->ValuesWindow;
        W->Sources = {&Live, &App, Driver.get(), &Texts, nullptr};
        W->SampleFrequency = 1e6;
        W->SetCaption(Texts.AppTextAt(627) + Texts.AppTextAt(34810));
    }
    void TearDown() override {
        Owner.reset();
        Driver.reset();
        wInstrumentChannels = 0;
        ScopeDialogFixture::TearDown();
    }
    // A move with the left button held, to the pressed control's widget (as
    // the window system sends it); p in the form's client coordinates.
    void DragOn(TWinControl* pressed, TPoint p) {
        QWidget* w = pressed->Widget();
        const QPoint local = w->mapFrom(W->Widget(), QPoint(p.X, p.Y));
        SendMouse(w, QEvent::MouseMove, local, Qt::NoButton, Qt::LeftButton);
    }
    // The form and its window on the X server both at (left, top), width
    // wide.
    bool PlacedAt(int left, int top, int width) {
        const QWindow* h = W->Widget()->windowHandle();
        return W->Left() == left && W->Top() == top && W->Width() == width &&
               h->geometry() == QRect(left, top, width, W->Height());
    }
    TPoint At(TControl* control, int x, int y) {
        return W->ScreenToClient(control->ClientToScreen(TPoint{x, y}));
    }

    TSettings Live;
    TApplicationSettings App;
    std::unique_ptr<TKX520> Driver;
    std::unique_ptr<TScope> Owner;
    TVoltmeterValuesWindow* W = nullptr;
};

TEST_F(ValuesWindowOnScreen, MovedAndWidenedByThePointer) {
    W->Show();
    ASSERT_TRUE(Until([&] { return W->Widget()->windowHandle()->isExposed(); }));
    W->SetBounds(200, 150, W->Width(), W->Height());
    ASSERT_TRUE(Until([&] { return PlacedAt(200, 150, W->Width()); }));
    const TPoint grip = At(W->CaptionPaintBox, 80, 6);
    MouseAt(W, QEvent::MouseButtonPress, grip);
    DragOn(W->BorderPanel, TPoint(grip.X + 30, grip.Y + 20));
    MouseAt(W, QEvent::MouseButtonRelease, TPoint(grip.X + 30, grip.Y + 20));
    // No frame: the window's place is the client's. The strip shows there.
    EXPECT_TRUE(Until([&] { return PlacedAt(230, 170, W->Width()); }));
    const TPoint strip = W->ClientToScreen(At(W->CaptionPaintBox, 60, 7));
    EXPECT_TRUE(Until([&] {
        const TColor c = ScreenColor(strip.X, strip.Y);
        return c == ColorToRGB(clActiveCaption) || c == ColorToRGB(clInactiveCaption);
    }));

    const int width = W->Width();
    const TPoint edge = At(W->BorderPanel, W->BorderPanel->Width() - 3, 40);
    MoveTo(W, edge);
    EXPECT_EQ(W->BorderPanel->Cursor(), crSizeWE);
    MouseAt(W, QEvent::MouseButtonPress, edge);
    DragOn(W->BorderPanel, TPoint(edge.X + 40, edge.Y));
    MouseAt(W, QEvent::MouseButtonRelease, TPoint(edge.X + 40, edge.Y));
    EXPECT_TRUE(Until([&] { return PlacedAt(230, 170, width + 40); }));
    EXPECT_EQ(W->StringGrid->Width(), W->ClientWidth() - 8);
}

TEST_F(ValuesWindowOnScreen, OscilloscopeWindowWithTheYtDefaults) {
    W->Show();
    W->SetBounds(100, 100, W->Width(), W->Height());
    W->SetFocus();
    Application.ProcessMessages();
    TBitmap shot;
    PaintTo(W, &shot);
    shot.SaveToFile(ShotPath("values_window.bmp"));

    EXPECT_TRUE(W->ChannelButtons[1]->Visible());
    EXPECT_TRUE(W->ChannelButtons[2]->Visible());
    EXPECT_FALSE(W->ChannelButtons[3]->Visible());
    EXPECT_EQ(W->StringGrid->RowCount(), 7);
    EXPECT_EQ(W->StringGrid->Cells(0, 0), "Name");
    EXPECT_EQ(W->StringGrid->Cells(1, 0), "Value");
    EXPECT_EQ(W->StringGrid->Cells(2, 0), "Unit");
    // The strip in a caption colour between the buttons and the panels, the
    // value rows on white.
    const TPoint strip = At(W->CaptionPaintBox, W->ConfigBtn->Left() + 14, 1);
    const TColor stripColour = shot.Canvas->Pixels(strip.X, strip.Y);
    EXPECT_TRUE(stripColour == ColorToRGB(clActiveCaption) ||
                stripColour == ColorToRGB(clInactiveCaption));
    const TRect cell = W->StringGrid->CellRect(0, 3);
    const int b = W->StringGrid->BorderWidth(); // cells lie inside the border
    const TPoint inCell = At(W->StringGrid, cell.Right - 3 + b, cell.Bottom - 2 + b);
    EXPECT_EQ(shot.Canvas->Pixels(inCell.X, inCell.Y), ColorToRGB(clWhite));
}

} // namespace
} // namespace kardeno::test
