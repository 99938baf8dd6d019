// The output switch's lamp in the generator window, painted as the window
// paints it: lit exactly while the output is on, also while the window's
// controls are locked (a recorder record, a keypad entry).
#include "components/twostate.h"
#include "generator_fixture.h"
#include "platform/application.h"
#include "platform/bitmap.h"

#include <gtest/gtest.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class GeneratorLamp : public GeneratorFixture {
protected:
    // Lamp-coloured pixels of the output switch in the painted window.
    int LitPixels() {
        Application.ProcessMessages();
        TBitmap shot;
        PaintTo(G, &shot);
        const TTwoStateSwitch* sw = G->TwoStateSwitch1;
        const TColor lamp = ColorToRGB(sw->LedColor());
        const int left = sw->Left() + sw->SwitchBox->Left();
        const int top = sw->Top() + sw->SwitchBox->Top();
        int n = 0;
        for (int y = top; y < top + sw->SwitchBox->Height(); ++y)
            for (int x = left; x < left + sw->SwitchBox->Width(); ++x)
                n += shot.Canvas->Pixels(x, y) == lamp;
        return n;
    }
};

TEST_F(GeneratorLamp, ShowsTheOutputWhileTheControlsAreLocked) {
    TFunctionGenerator* g = Make();
    g->Show();
    g->FormActivate(g);
    g->Settings->SetOutput(true);
    const int lit = LitPixels();
    ASSERT_GT(lit, 20) << "the lamp is lit while the output is on";

    // A record of the recorder locks the window: the output stays on, and
    // so does its lamp.
    g->DisableControls();
    ASSERT_FALSE(g->TwoStateSwitch1->Enabled());
    EXPECT_TRUE(g->Settings->Output());
    EXPECT_EQ(LitPixels(), lit);
    g->EnableControls();
    EXPECT_EQ(LitPixels(), lit);

    // A keypad entry locks the switch as well.
    g->HandleEntryKey('A', 0);
    ASSERT_EQ(g->EntryState(), 3);
    ASSERT_FALSE(g->TwoStateSwitch1->Enabled());
    EXPECT_EQ(LitPixels(), lit);
    g->HandleEntryKey(27, 0);
    EXPECT_TRUE(g->TwoStateSwitch1->Enabled());

    // Off, locked or not: no lamp.
    g->Settings->SetOutput(false);
    EXPECT_EQ(LitPixels(), 0);
    g->DisableControls();
    EXPECT_EQ(LitPixels(), 0);
}

} // namespace
