// The recorder window's creation and first activation: the channel tables,
// the cursor table, the button bar's height, the values window and the
// reduction of menus and buttons to the instrument's channel count.
#include "trans_fixture.h"

#include "instruments/scope/scope.h"
#include "menucore/menucore.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class TransWindow : public RecorderFixture {
protected:
    // The window goes before the base fixture's own teardown, and W is nulled once freed.
    // MenuContext.Scope is cleared before Scope1 is freed, so the shared menu context is not left
    // pointing at a dead oscilloscope.
    void TearDown() override {
        if (W) W->Free();
        W = nullptr;
        if (Scope1) {
            MenuContext.Scope = nullptr;
            Scope1->Free();
        }
        RecorderFixture::TearDown();
    }
    // The window with its menus built from an oscilloscope's.
    TSinkTrans* MakeWithMenus(int channels) {
        // The channel count has to be set before Make(), since the window sizes its button bar by
        // it at creation. BuildMenus() comes last, once the context holds the services, the
        // hardware, the oscilloscope and the window itself.
        Kx->nChannels = static_cast<uint16_t>(channels);
        MenuContext.Main = &Services;
        MenuContext.Hardware = Kx.get();
        Scope1 = Create<TScope>(nullptr);
        MenuContext.Scope = Scope1;
        Make();
        MenuContext.Trans = W;
        W->BuildMenus();
        return W;
    }
    // Counted from 0 along the top level of the main menu; needs W and its built menus.
    TMenuItem* Bar(int i) { return W->MainMenu->Items()->Items(i); }
    TScope* Scope1 = nullptr;
};

} // namespace

TEST_F(TransWindow, CreationFillsTablesCursorsAndTheValuesWindow) {
    Make();
    for (int e = 1; e <= 2; ++e) {
        const TCursorPositions& c = Services.Setting->TransCursors()[e];
        EXPECT_EQ(c.LeftCursorSampleNr, 200);
        EXPECT_EQ(c.RightCursorSampleNr, 800);
        EXPECT_DOUBLE_EQ(c.LeftCursorVoltValue, 4.0);
        EXPECT_DOUBLE_EQ(c.RightCursorVoltValue, -4.0);
    }
    EXPECT_EQ(W->ValuesWindow->Tag(), 3);
    for (TMenuItem* item :
         {W->ValuesWindow->XVoltageleftMenuItem, W->ValuesWindow->XvoltagerightMenuItem,
          W->ValuesWindow->XVoltagediffMenuItem, W->ValuesWindow->YVoltageupperMenuItem,
          W->ValuesWindow->YVoltagelowerMenuItem, W->ValuesWindow->YvoltagediffMenuItem})
        EXPECT_FALSE(item->Visible());
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(W->InvertBtns[n]->Tag(), n);
        // Looking the button up by its component name proves the table order: entry 1 must be the
        // component named Ch1FullViewBtn, and so on to 4.
        EXPECT_EQ(W->FullViewBtns[n], W->FindComponent("Ch" + std::to_string(n) + "FullViewBtn"));
    }
    EXPECT_EQ(Services.Setting->afTransTimebase(), afSampleTime);
    EXPECT_FALSE(W->StopButton->Enabled());
    EXPECT_EQ(W->ZoomHistory[0].rHorGain, 1.0);
    EXPECT_EQ(W->nZoomHistoryIndex, 0);
}

TEST_F(TransWindow, HintBarTextStandsOutOnEveryBackground) {
    // Relative luminance, 0 .. 1.
    auto luminance = [](TColor c) {
        // A TColor keeps red in its lowest byte, so the masks take red, green and blue in that
        // order. The weights add up to 1, and the division by 255 brings white to 1.
        const uint32_t rgb = static_cast<uint32_t>(ColorToRGB(c));
        return (0.2126 * (rgb & 0xFF) + 0.7152 * ((rgb >> 8) & 0xFF) +
                0.0722 * ((rgb >> 16) & 0xFF)) /
               255;
    };
    Make();
    for (TColor back : {clBlack, clNavy, clWhite, clGray}) {
        Services.asApplicationSetting->SetclBackGroundColor(back);
        W->ApplyColors();
        const double text = luminance(W->HintBar->Font()->Color());
        const double bar = luminance(W->HintBar->Color());
        // Whatever the bar's level, black or white text is at least 0.5 away from it: grey 128
        // gives 0.502. So 0.4 can be met even on the middle grey.
        EXPECT_GT(std::abs(bar - text), 0.4) << std::hex << back;
    }
}

TEST_F(TransWindow, ButtonBarHeightFollowsTheChannelCount) {
    // A new window for each count, because the height is checked straight after creation. W is
    // nulled after each pass so that TearDown does not free it again.
    for (int channels : {4, 2}) {
        Kx->nChannels = static_cast<uint16_t>(channels);
        Make();
        EXPECT_EQ(W->ButtonBar->Height(), channels > 2 ? 47 : 25) << channels;
        W->Free();
        W = nullptr;
    }
}

TEST_F(TransWindow, FirstActivationReducesToOneChannel) {
    MakeWithMenus(1);
    // XY needs two channels, so activation on a one-channel instrument has to replace this mode;
    // mCh12 is expected below.
    Services.Setting->SetmMeasureMode(mXY);
    W->Show();
    W->FormActivate(W);
    for (int i : {3, 4, 5})
        EXPECT_FALSE(Bar(i)->Visible()) << i;
    EXPECT_TRUE(Bar(2)->Visible());
    EXPECT_FALSE(Bar(7)->Visible()); // no trigger
    // Fatal on failure, because the lines below index this menu up to item 9.
    ASSERT_GE(Bar(1)->Count(), 16);
    for (int i = 0; i <= 5; ++i)
        EXPECT_FALSE(Bar(1)->Items(i)->Visible()) << i;
    EXPECT_TRUE(Bar(1)->Items(9)->Visible());
    for (int n = 2; n <= 4; ++n) {
        EXPECT_FALSE(W->InvertBtns[n]->Visible());
        EXPECT_FALSE(W->RefButtons[n]->Visible());
    }
    EXPECT_EQ(Services.Setting->mMeasureMode(), mCh12);
    EXPECT_EQ(Services.Setting->dtActiveDevice(), dtTrans);
    EXPECT_FALSE(W->bFirstActivation);
}
