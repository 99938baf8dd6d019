// The generator window on a real screen, painted into pictures (beside the
// test, or in KARDENO_SHOT_DIR): the full window with a sine preview, the
// window widened to its keypad and presets, and the square-wave-only window.
#include "components/digfloat.h"
#include "components/speedbtn.h"
#include "generator_fixture.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/extctrls.h"
#include "platform/stdctrls.h"

#include <gtest/gtest.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class GeneratorOnScreen : public GeneratorFixture {
protected:
    // Pixels of colour inside r of the picture.
    static int Count(TBitmap& shot, const TRect& r, TColor colour) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                n += shot.Canvas->Pixels(x, y) == colour;
        return n;
    }
    TBitmap& Shoot(TFunctionGenerator* g, const char* name) {
        Application.ProcessMessages();
        PaintTo(g, &Shot);
        Shot.SaveToFile(ShotPath(name));
        return Shot;
    }
    TBitmap Shot;
};

TEST_F(GeneratorOnScreen, FullExpandedAndSquareOnly) {
    TFunctionGenerator* g = Make();
    g->Show();
    Application.ProcessMessages();
    // Without a window manager the window need not become active: its
    // activation as the window system would run it.
    g->FormActivate(g);
    g->Settings->SetSignalKind(kKindSine);
    g->Settings->SetDutyCycle(50);
    g->Settings->SetFrequency(1000);
    g->Settings->SetOutput(true);
    ASSERT_FALSE(g->SquareOnly());

    TBitmap& full = Shoot(g, "generator_full.bmp");
    EXPECT_GE(full.Width(), 480);
    const TColor ink = ColorToRGB(PanelTextColor), back = ColorToRGB(PanelBackColor);
    // The preview (inside the read-out panel): a sine in the panel's ink.
    const int px = g->DisplayPanel->Left() + g->PreviewImage->Left();
    const int py = g->DisplayPanel->Top() + g->PreviewImage->Top();
    const TRect preview = Bounds(px, py, 140, 114);
    const int curve = Count(full, preview, ink);
    EXPECT_GT(curve, 120) << "about one point per column";
    EXPECT_GT(Count(full, preview, back), 140 * 114 / 2);
    // The curve reaches above and below its middle row.
    EXPECT_GT(Count(full, Bounds(px, py, 140, 45), ink), 10);
    EXPECT_GT(Count(full, Bounds(px, py + 60, 140, 54), ink), 10);
    // The read-outs sit on the panel's colour, the digits in its ink.
    const TRect digits = Bounds(g->DisplayPanel->Left() + g->FrequencyDisplay->Left(),
                                g->DisplayPanel->Top() + g->FrequencyDisplay->Top(),
                                g->FrequencyDisplay->Width(), g->FrequencyDisplay->Height());
    EXPECT_GT(Count(full, digits, ink), 50);
    EXPECT_GT(Count(full, digits, back), 500);

    // Widened: keypad and presets.
    g->ExpandButtonClick(g->ExpandButton);
    TBitmap& wide = Shoot(g, "generator_expanded.bmp");
    EXPECT_GE(wide.Width(), 670);
    EXPECT_TRUE(g->Button_Enter->Visible());
    EXPECT_GT(wide.Width(), g->PreSetsGroup->Left() + g->PreSetsGroup->Width());
    g->Free();
    G = nullptr;

    // Without the full generator: the square wave alone.
    Kx->bGeneratorPresent = false;
    g = Make();
    g->Show();
    Application.ProcessMessages();
    g->FormActivate(g);
    ASSERT_TRUE(g->SquareOnly());
    TBitmap& square = Shoot(g, "generator_square.bmp");
    EXPECT_EQ(square.Width(), 327);
    EXPECT_EQ(square.Height(), 253);
    const TRect panel = Bounds(g->DisplayPanel->Left() + 4, g->DisplayPanel->Top() + 4,
                               g->DisplayPanel->Width() - 8, g->DisplayPanel->Height() - 8);
    EXPECT_GT(Count(square, panel, back), panel.Width() * panel.Height() / 2);
    EXPECT_GT(Count(square, panel, ink), 50) << "the digits";
}

} // namespace
