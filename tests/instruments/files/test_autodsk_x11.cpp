// The automatic-saving dialog on a real screen: sizes and places of its
// controls, and its picture (autodsk.bmp beside the test, or in
// KARDENO_SHOT_DIR).
#include "autodsk_fixture.h"
#include "platform/application.h"
#include "platform/bitmap.h"

#include <gtest/gtest.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class AutoDiskOnScreen : public AutoDiskFixture {};

// The rectangle is relative to the control's parent, so it compares directly with places on the
// dialog.
TRect BoundsOf(const TControl* c) {
    return Bounds(c->Left(), c->Top(), c->Width(), c->Height());
}

TEST_F(AutoDiskOnScreen, SizesAndPlaces) {
    Dlg->Show();
    Dlg->FormActivate(Dlg);
    // Handles the messages still queued after showing, before any size is read or the picture is
    // taken.
    Application.ProcessMessages();
    EXPECT_EQ(Dlg->ClientWidth(), 400);
    EXPECT_EQ(Dlg->ClientHeight(), 293);
    EXPECT_EQ(BoundsOf(Dlg->Bevel1), Bounds(8, 8, 384, 246));
    EXPECT_EQ(Dlg->DriveComboBox1->Left(), 16);
    EXPECT_EQ(Dlg->DriveComboBox1->Width(), 176);
    EXPECT_EQ(Dlg->DriveComboBox1->Height(), 21);
    EXPECT_EQ(Dlg->DirectoryListBox1->Left(), 208);
    EXPECT_EQ(Dlg->DirectoryListBox1->Top(), Dlg->DriveComboBox1->Top());
    EXPECT_EQ(Dlg->DirectoryListBox1->Width(), 176);
    EXPECT_EQ(Dlg->DirectoryListBox1->Height(), 98);
    EXPECT_EQ(Dlg->Edit1->Top(), Dlg->DirectoryListBox1->Top() + 98 + 4);
    EXPECT_EQ(Dlg->Gauge1->Width(), 368);
    EXPECT_EQ(Dlg->Gauge1->Height(), 15);
    EXPECT_LE(Dlg->Gauge1->Top() + 15, 8 + 246);
    // The buttons end flush with the bevel: 302 + 90 = 392 = 8 + 384. The gap between them is 302
    // - 294 = 8, and 8 pixels stay free below, 293 - (258 + 27).
    EXPECT_EQ(BoundsOf(Dlg->OKBtn), Bounds(204, 258, 90, 27));
    EXPECT_EQ(BoundsOf(Dlg->CancelBtn), Bounds(302, 258, 90, 27));

    TBitmap shot;
    PaintTo(Dlg, &shot);
    shot.SaveToFile(ShotPath("autodsk.bmp"));
    // The gauge shows half the disk free in lime.
    const TPoint gauge = Dlg->Gauge1->ClientToScreen(TPoint(0, 0));
    // Subtracting the two screen positions gives the gauge's place in the picture. The point 40
    // right and 7 down is the middle row of 15 and well inside the filled half of 368.
    const TPoint origin = Dlg->ClientToScreen(TPoint(0, 0));
    EXPECT_EQ(shot.Canvas->Pixels(gauge.X - origin.X + 40, gauge.Y - origin.Y + 7), clLime);
    Dlg->Hide();
}

} // namespace
