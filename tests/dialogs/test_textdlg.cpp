// The information box: its caption on every activation, the progress gauge.
#include "dialogs/textdlg.h"

#include "dialog_fixture.h"

#include <gtest/gtest.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class TextInfo : public DialogFixture {};

// Two rounds on one dialog: a caption set just once, at creation or first activation, would fail
// the second.
TEST_F(TextInfo, EveryActivationReplacesTheCaption) {
    auto* dlg = Create<TTextInfoDlg>(nullptr);
    EXPECT_FALSE(dlg->Gauge1->Visible());
    EXPECT_EQ(dlg->Gauge1->ForeColor(), clRed);
    EXPECT_FALSE(dlg->Gauge1->ShowText());
    EXPECT_TRUE(dlg->Memo1->ReadOnly());
    for (int i = 0; i < 2; ++i) {
        // Set anew in each round, so "Information" cannot be left over from the round before.
        dlg->SetCaption("set by the caller");
        dlg->Memo1->Lines()->Add("line");
        Later([dlg] {
            dlg->SetFocus(); // the window manager activates it
            dlg->OKBtn->Click();
        });
        EXPECT_EQ(dlg->ShowModal(), mrOk);
        EXPECT_EQ(dlg->Caption(), "Information");
        EXPECT_EQ(dlg->CancelBtn->Caption(), "Cancel");
    }
    // The fixture keeps no pointer to this dialog, so the test frees it.
    dlg->Free();
}

} // namespace
