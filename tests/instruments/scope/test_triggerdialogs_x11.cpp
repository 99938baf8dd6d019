// The PXI trigger-line dialog and the trigger level dialog on a real screen,
// with the English texts: each is painted into a picture (bitmap files
// beside the test, or in KARDENO_SHOT_DIR) and a few pixels are checked.
#include "instruments/scope/pxiexttrigdlg.h"
#include "instruments/scope/triglevhysdlg.h"

#include "scope_dialog_fixture.h"

#include "platform/bitmap.h"

#include <gtest/gtest.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class TriggerDialogsOnScreen : public ScopeDialogFixture {};

// The dialog's picture as the screen shows it.
void Shoot(TForm* dlg, TBitmap* shot, const std::string& name) {
    dlg->Show();
    Application.ProcessMessages();
    PaintTo(dlg, shot);
    shot->SaveToFile(ShotPath(name));
}

TEST_F(TriggerDialogsOnScreen, PxiLinesWithTheirMasks) {
    auto* dlg = Create<TPxiExtTrigDlg>(&Application);
    dlg->SetTrigSwitches(5);
    dlg->SetTrigSlopes(1);
    TBitmap shot;
    Shoot(dlg, &shot, "pxi_lines.bmp");
    // Lines 0 and 2 are on: their wires dark, line 1's grey (the paint box
    // lies at 8, 39; wire n at y 32 + 30n right of its switch).
    EXPECT_EQ(shot.Canvas->Pixels(8 + 120, 39 + 32), ColorToRGB(clBtnText));
    EXPECT_EQ(shot.Canvas->Pixels(8 + 120, 39 + 62), ColorToRGB(clBtnShadow));
    EXPECT_EQ(shot.Canvas->Pixels(8 + 120, 39 + 92), ColorToRGB(clBtnText));
    dlg->Free();
}

TEST_F(TriggerDialogsOnScreen, LevelDialogAtRangeEight) {
    auto* dlg = Create<TTrigLevHysDlg>(&Application);
    dlg->ApplyLanguage(lEnglish);
    dlg->SetChannelTitle(1);
    dlg->SetChannelRange(8);
    dlg->SetTriggerKind(tkRising);
    dlg->SetLevelMode(0);
    dlg->SetLevel(2);
    TBitmap shot;
    Shoot(dlg, &shot, "trigger_level.bmp");
    EXPECT_EQ(dlg->TitleLabel->Caption(), "Trigger level of channel 1");
    EXPECT_EQ(dlg->LevManRangeLbl->Caption(), "-8.000 V .. 8.000 V");
    EXPECT_TRUE(dlg->rb_LevMan->Checked());
    EXPECT_TRUE(dlg->LevManEdit->Enabled());
    EXPECT_FALSE(dlg->LevAutoEdit->Enabled());
    dlg->Free();
}

} // namespace
