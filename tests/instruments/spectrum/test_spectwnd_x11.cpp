// The spectrum values window on a real screen over a two-channel
// instrument, painted into a picture (beside the test, or in
// KARDENO_SHOT_DIR): the caption bar with the channel buttons, the
// configuration button and the two glyph buttons, and the grid.
#include "components/speedbtn.h"
#include "core/appset.h"
#include "core/global.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/scope/scope_dialog_fixture.h"
#include "instruments/spectrum/spectwnd.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/extctrls.h"
#include "platform/grids.h"
#include "platform/portaccess.h"
// Qt last: its keywords would clash with the text slots' names.
#include "platform/support_controls.h"

#include <memory>

namespace kardeno::test {
namespace {

class SpectrumValuesOnScreen : public ScopeDialogFixture {
protected:
    void SetUp() override {
        ScopeDialogFixture::SetUp();
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        Driver = std::make_unique<TKX520>();
        Driver->nChannels = 2;
        wInstrumentChannels = 2;
        W.reset(Create<TSpectrumValuesWindow>(nullptr));
        W->Sources = {&Live, &App, Driver.get(), &Texts};
        W->SetCaption(Texts.AppTextAt(6460) + " " + Texts.AppTextAt(34699));
        W->rMaxFrequency = 24000;
        W->lLeftCursorBin = 64;
        W->lRightCursorBin = 192;
    }
    void TearDown() override {
        W.reset();
        Driver.reset();
        wInstrumentChannels = 0;
        ScopeDialogFixture::TearDown();
    }
    TPoint At(TControl* control, int x, int y) {
        return W->ScreenToClient(control->ClientToScreen(TPoint{x, y}));
    }

    TSettings Live;
    TApplicationSettings App;
    std::unique_ptr<TKX520> Driver;
    std::unique_ptr<TSpectrumValuesWindow> W;
};

TEST_F(SpectrumValuesOnScreen, CaptionBarButtonsAndGrid) {
    W->Show();
    W->SetBounds(100, 100, W->Width(), W->Height());
    W->SetFocus();
    Application.ProcessMessages();
    TBitmap shot;
    PaintTo(W.get(), &shot);
    shot.SaveToFile(ShotPath("spectrum_values_window.bmp"));

    EXPECT_EQ(W->CaptionPaintBox->Height(), 14);
    EXPECT_TRUE(W->MeasureChButtons[1]->Visible());
    EXPECT_TRUE(W->MeasureChButtons[2]->Visible());
    EXPECT_FALSE(W->MeasureChButtons[3]->Visible());
    EXPECT_EQ(W->ConfigBtn->Left(), W->MeasureChButtons[2]->Left() + 13);
    EXPECT_EQ(W->StringGrid->RowCount(), 7);
    EXPECT_EQ(W->StringGrid->Cells(0, 0), "Name");
    EXPECT_EQ(W->StringGrid->Cells(2, 0), "Unit");
    EXPECT_EQ(W->StringGrid->Cells(1, 1), "6.00"); // to the tens of hertz its lines resolve
    EXPECT_EQ(W->StringGrid->Cells(2, 3), "kHz");
    // The bar in a caption colour left of the roll-up button; the glyphs in
    // the window-text colour on the button face.
    const TPoint bar =
        At(W->CaptionPaintBox, W->SizePanel->Left() - W->CaptionPaintBox->Left() - 4, 1);
    const TColor barColour = shot.Canvas->Pixels(bar.X, bar.Y);
    EXPECT_TRUE(barColour == ColorToRGB(clActiveCaption) ||
                barColour == ColorToRGB(clInactiveCaption));
    const TPoint glyph = At(W->SizePaintBox, 3, 2);
    EXPECT_EQ(shot.Canvas->Pixels(glyph.X, glyph.Y), ColorToRGB(clWindowText));
    const TPoint cross = At(W->ClosePaintBox, 1, 1);
    EXPECT_EQ(shot.Canvas->Pixels(cross.X, cross.Y), ColorToRGB(clWindowText));
}

} // namespace
} // namespace kardeno::test
