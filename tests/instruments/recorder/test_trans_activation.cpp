// The recorder window's glyphs and pointer at creation, and its first
// activation: the stored placement, and the view a file being opened brings.
#include "trans_fixture.h"

#include "instruments/files/fileio.h"

#include <gtest/gtest.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class TransActivation : public RecorderFixture {
protected:
    TSettings& S() { return *Services.Setting; }
    // Show may or may not run the activation itself. FormActivate is called by hand only while
    // bFirstActivation is still set, so the first activation happens once either way.
    void ShowFirstTime() {
        W->Show();
        if (W->bFirstActivation) W->FormActivate(W);
    }
};

// A glyph of two 15-pixel cells (up, disabled).
bool HasGlyph(TSpeedButton* b) {
    return b->Glyph() && !b->Glyph()->Empty() && b->Glyph()->Width() == 30 && b->NumGlyphs() == 2;
}

} // namespace

TEST_F(TransActivation, CreationLoadsTheGlyphsAndThePointer) {
    // Clearing slot 2 first means that a pointer left there by an earlier window cannot satisfy
    // the check below.
    Screen.SetCursors(2, 0);
    Make();
    EXPECT_NE(Screen.Cursors(2), Screen.Cursors(crArrow)); // not the arrow
    for (TSpeedButton* b : {W->StartButton, W->StopButton, W->EraseButton, W->CommentButton,
                            W->TimebaseFullViewButton, W->ZoomButton, W->InvertBtns[1],
                            W->CouplingBtns[2], W->FullViewBtns[1], W->FullViewBtns[2]})
        EXPECT_TRUE(HasGlyph(b)) << b->Name();
    EXPECT_EQ(W->FullViewBtns[1]->Caption(), "");
}

TEST_F(TransActivation, FirstActivationAppliesTheStoredPlacement) {
    struct Case {
        uint8_t state;
    } cases[] = {{0}, {2}};
    for (const Case& c : cases) {
        // A reference into the settings, not a copy: the activation clears bNotApplied in the
        // stored record, and the check after it reads that same record.
        TWindowPlacementRec& rec = Services.asApplicationSetting->TransPlacement();
        rec = {};
        rec.Left = 40;
        rec.Top = 30;
        rec.Width = 700;
        rec.Height = 500;
        rec.State = c.state;
        rec.bNotApplied = true;
        Make();
        ShowFirstTime();
        TWindowPlacement p;
        ASSERT_TRUE(GetWindowPlacement(W->Handle(), p));
        EXPECT_EQ(p.State, c.state);
        EXPECT_EQ(p.NormalRect.Left, 40);
        EXPECT_EQ(p.NormalRect.Top, 30);
        EXPECT_EQ(p.NormalRect.Right - p.NormalRect.Left, 700);
        EXPECT_EQ(p.NormalRect.Bottom - p.NormalRect.Top, 500);
        EXPECT_FALSE(rec.bNotApplied);
        // The next pass makes a new window, so this one is freed and W cleared first.
        W->Free();
        W = nullptr;
    }
}

TEST_F(TransActivation, AFileBeingOpenedKeepsItsView) {
    for (bool opening : {false, true}) {
        Make();
        // A plain first activation resets this view to gain 1 and offset 0. While a TFileOperation
        // is alive, the 4.0 and 300 set here stay.
        S().SetrHorGain(4.0);
        S().SetlHorOffset(300);
        {
            // The inner block ends the operation right after the activation, before the checks and
            // before the window is freed.
            std::optional<TFileOperation> operation;
            if (opening) operation.emplace();
            ShowFirstTime();
        }
        EXPECT_DOUBLE_EQ(S().rHorGain(), opening ? 4.0 : 1.0) << opening;
        EXPECT_EQ(S().lHorOffset(), opening ? 300 : 0) << opening;
        W->Free();
        W = nullptr;
    }
}
