// The confirmation dialog: layout from the client size, texts, lifetime.
#include "dialogs/confirm.h"

#include "dialog_fixture.h"

#include "platform/application.h"

#include <gtest/gtest.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Every gap is 8 pixels and both buttons are 110 wide. For 400 x 150 with 27 pixel buttons, Cancel
// starts at 400 - 110 - 8 = 282 and 150 - 27 - 8 = 115, and OK at 282 - 110 - 8 = 164. The bevel
// ends 8 above the buttons, 115 - 16 = 99 high, and the label lies 8 inside it on each side.
TEST(ConfirmLayout, FollowsTheClientSize) {
    struct Case {
        int W, H, ButtonH;
        TRect Cancel, OK, Bevel, Label;
    };
    const Case cases[] = {
        {400, 150, 27, Bounds(282, 115, 110, 27), Bounds(164, 115, 110, 27), Bounds(8, 8, 384, 99),
         Bounds(16, 16, 368, 83)},
        {300, 120, 25, Bounds(182, 87, 110, 25), Bounds(64, 87, 110, 25), Bounds(8, 8, 284, 71),
         Bounds(16, 16, 268, 55)},
    };
    for (const Case& c : cases) {
        TConfirmLayout l = LayConfirmDialog(c.W, c.H, c.ButtonH);
        EXPECT_EQ(l.Cancel, c.Cancel) << c.W;
        EXPECT_EQ(l.OK, c.OK) << c.W;
        EXPECT_EQ(l.Bevel, c.Bevel) << c.W;
        EXPECT_EQ(l.Label, c.Label) << c.W;
    }
}

class ConfirmDialog : public DialogFixture {
protected:
    // Confirm keeps its dialog in a global after it returns, so it is freed here, and set to null,
    // before the base fixture is taken down.
    void TearDown() override {
        FreeAndNil(ConfirmDlg);
        DialogFixture::TearDown();
    }
};

TEST_F(ConfirmDialog, IsMadeOnFirstUseKeptAndCaptionedOnActivation) {
    ASSERT_EQ(ConfirmDlg, nullptr);
    // Queued first, because Confirm does not return until the dialog is answered. ConfirmDlg is
    // still null at this point; the lambda reads the global only when it runs.
    Later([] {
        ConfirmDlg->SetFocus(); // the window manager activates it
        ConfirmDlg->OKBtn->Click();
    });
    EXPECT_TRUE(Confirm(nullptr, "Overwrite the file?"));
    ASSERT_NE(ConfirmDlg, nullptr);
    TConfirmDlg* first = ConfirmDlg;
    EXPECT_EQ(first->ClientWidth(), 400);
    EXPECT_EQ(first->ClientHeight(), 150);
    EXPECT_EQ(first->CancelBtn->BoundsRect(), Bounds(282, 115, 110, 27));
    EXPECT_EQ(first->OKBtn->BoundsRect(), Bounds(164, 115, 110, 27));
    EXPECT_EQ(first->Bevel1->BoundsRect(), Bounds(8, 8, 384, 99));
    EXPECT_EQ(first->Label1->BoundsRect(), Bounds(16, 16, 368, 83));
    EXPECT_EQ(first->Caption(), "Confirm");
    EXPECT_EQ(first->Label1->Caption(), "Overwrite the file?");
    EXPECT_EQ(first->OKBtn->Caption(), "OK");
    EXPECT_EQ(first->CancelBtn->Caption(), "Cancel");
    EXPECT_EQ(first->Font()->Name(), "Arial");
    EXPECT_EQ(first->Font()->Color(), clBlack);

    Later([] { ConfirmDlg->CancelBtn->Click(); });
    EXPECT_FALSE(Confirm(nullptr, "Again?"));
    // The same pointer as after the first call, so the second question reused the dialog.
    EXPECT_EQ(ConfirmDlg, first);
}

} // namespace
