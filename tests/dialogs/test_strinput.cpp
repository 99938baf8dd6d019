// The text input dialog: fixed layout, captions, the text read back on OK.
#include "dialogs/strinput.h"

#include "dialog_fixture.h"

#include <gtest/gtest.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// The dialog is created after the base fixture is up and freed before it goes down, so it never
// outlives what the base has set up.
class StringInput : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        Dlg = Create<TStringInputDlg>(nullptr);
    }
    void TearDown() override {
        Dlg->Free();
        DialogFixture::TearDown();
    }
    TStringInputDlg* Dlg = nullptr;
};

// Read before the dialog is ever shown, so these values must hold from creation on. Bounds takes
// left, top, width and height: OK ends at 185 + 110 = 295, 5 before Cancel.
TEST_F(StringInput, HasItsFixedLayout) {
    EXPECT_EQ(Dlg->ClientWidth(), 420);
    EXPECT_EQ(Dlg->ClientHeight(), 214);
    EXPECT_EQ(Dlg->Bevel1->BoundsRect(), Bounds(8, 8, 401, 161));
    EXPECT_EQ(Dlg->OKBtn->BoundsRect(), Bounds(185, 179, 110, 27));
    EXPECT_EQ(Dlg->CancelBtn->BoundsRect(), Bounds(300, 179, 110, 27));
    EXPECT_EQ(Dlg->Label1->Left(), 20);
    EXPECT_EQ(Dlg->Label1->Top(), 60);
    EXPECT_EQ(Dlg->InputEdit->BoundsRect(), Bounds(20, 84, 378, 22));
    EXPECT_EQ(Dlg->Font()->Size(), ScaledFontSizes[9]);
}

TEST_F(StringInput, ActivationCaptionsItAndOkKeepsTheText) {
    Dlg->Label1->SetCaption("Name of the measurement");
    Dlg->InputEdit->SetText("first");
    Dlg->InputEdit->SetMaxLength(40);
    // Queued before ShowModal, which returns only once the dialog closes; the click in here is
    // what ends it.
    Later([&] {
        Dlg->SetFocus(); // the window manager activates it
        Dlg->InputEdit->SetText("second");
        Dlg->OKBtn->Click();
    });
    EXPECT_EQ(Dlg->ShowModal(), mrOk);
    // Closing does not destroy the dialog, TearDown does, so its controls can still be read here.
    EXPECT_EQ(Dlg->Caption(), "Input");
    EXPECT_EQ(Dlg->OKBtn->Caption(), "OK");
    EXPECT_EQ(Dlg->CancelBtn->Caption(), "Cancel");
    EXPECT_EQ(Dlg->Font()->Name(), "Arial");
    EXPECT_EQ(Dlg->InputEdit->Text(), "second");
}

} // namespace
