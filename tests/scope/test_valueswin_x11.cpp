// The measured-values window on a real screen: moved and widened by the
// pointer, and the oscilloscope's window painted into a picture (beside the
// test, or in KARDENO_SHOT_DIR).
#include "app/appset.h"
#include "app/global.h"
#include "app/settings.h"
#include "components/speedbtn.h"
#include "driver/adkx520.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/extctrls.h"
#include "platform/grids.h"
#include "platform/portaccess.h"
#include "scope/scope.h"
#include "scope/valueswin.h"
#include "scope_dialog_fixture.h"
// Qt last: its keywords would clash with the text slots' names.
#include "platform/support_controls.h"

#include <memory>

namespace kardeno::test {
namespace {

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
    W->SetBounds(200, 150, W->Width(), W->Height());
    Application.ProcessMessages();
    const TPoint grip = At(W->CaptionPaintBox, 80, 6);
    MouseAt(W, QEvent::MouseButtonPress, grip);
    DragOn(W->BorderPanel, TPoint(grip.X + 30, grip.Y + 20));
    MouseAt(W, QEvent::MouseButtonRelease, TPoint(grip.X + 30, grip.Y + 20));
    Application.ProcessMessages();
    EXPECT_EQ(W->Left(), 230);
    EXPECT_EQ(W->Top(), 170);
    EXPECT_EQ(W->Widget()->pos(), QPoint(230, 170)); // no frame: the window is the client

    const int width = W->Width();
    const TPoint edge = At(W->BorderPanel, W->BorderPanel->Width() - 3, 40);
    MoveTo(W, edge);
    EXPECT_EQ(W->BorderPanel->Cursor(), crSizeWE);
    MouseAt(W, QEvent::MouseButtonPress, edge);
    DragOn(W->BorderPanel, TPoint(edge.X + 40, edge.Y));
    MouseAt(W, QEvent::MouseButtonRelease, TPoint(edge.X + 40, edge.Y));
    Application.ProcessMessages();
    EXPECT_EQ(W->Width(), width + 40);
    EXPECT_EQ(W->Widget()->width(), width + 40);
    EXPECT_EQ(W->Left(), 230);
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
