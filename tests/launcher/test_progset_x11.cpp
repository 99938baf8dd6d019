// The program settings dialog and the colour dialog drawn on a real screen:
// each page is painted into a picture (bitmap files beside the test, or in
// KARDENO_SHOT_DIR) and a few pixels are checked.
#include "dialogs/colsel.h"
#include "launcher/progset.h"

#include "support_launcher.h"

#include "driverdlg/caldlg.h"
#include "platform/bitmap.h"

#include <gtest/gtest.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class SettingsOnScreen : public LauncherFixture {};

TEST_F(SettingsOnScreen, PagesAndColourDialog) {
    TInstrumentConfig config;
    config.Found = true;
    Create(config);
    Hw->SearchInstrument();
    Hw->nResolutionCount = 2;
    Hw->wResolutions[0] = 8;
    Hw->wResolutions[1] = 12;
    Main->asApplicationSetting->SetclBackGroundColor(clBlack);
    Main->asApplicationSetting->SetclChColor(1, clLime);
    auto* dlg = kardeno::Create<TProgramSettingsDialog>(Main);
    dlg->OscilloscopeCheckBox->SetChecked(true);
    dlg->Show();
    for (int page = 0; page < 5; ++page) {
        dlg->TabbedNotebook->SetPageIndex(page);
        Application.ProcessMessages();
        TBitmap shot;
        PaintTo(dlg, &shot);
        shot.SaveToFile(ShotPath("progset_page" + std::to_string(page + 1) + ".bmp"));
        if (page == 0) {
            // Controls of other pages and the hidden buttons stay off the
            // screen: where page 5's white edit lies, page 1 shows none.
            TPoint edit = dlg->FileNameEditBox->ClientToScreen(TPoint(50, 10));
            TPoint origin = dlg->ClientToScreen(TPoint(0, 0));
            EXPECT_NE(shot.Canvas->Pixels(edit.X - origin.X, edit.Y - origin.Y), clWhite);
        }
        if (page == 3) {
            TPoint box = dlg->NormalDutyCyclePaintBox->ClientToScreen(TPoint(10, 28));
            TPoint origin = dlg->ClientToScreen(TPoint(0, 0));
            EXPECT_EQ(shot.Canvas->Pixels(box.X - origin.X, box.Y - origin.Y), clLime);
        }
    }

    auto* colors = kardeno::Create<TSelectColorDlg>(dlg, Main->asApplicationSetting, 2);
    colors->Show();
    colors->FormActivate(colors);
    Application.ProcessMessages();
    TBitmap shot;
    PaintTo(colors, &shot);
    shot.SaveToFile(ShotPath("colsel.bmp"));
    TPoint preview = colors->Preview->ClientToScreen(TPoint(0, 0));
    TPoint origin = colors->ClientToScreen(TPoint(0, 0));
    EXPECT_EQ(shot.Canvas->Pixels(preview.X - origin.X, preview.Y - origin.Y), clBlack);
    colors->Free();
    dlg->Free();
}

} // namespace
