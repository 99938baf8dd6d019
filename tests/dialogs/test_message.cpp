// The message dialog: its layout, its closing rules and its reset on hide.
#include "dialogs/message.h"

#include "dialog_fixture.h"

#include "platform/keys.h"

#include <gtest/gtest.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// A visible line starts 4 pixels below the one before, and the client height is the bottom of the
// last line plus the button height plus 8. Two lines of 16 give tops 4 and 4 + 16 + 4 = 24, and a
// height of 40 + 25 + 8 = 73.
TEST(MessageLayout, LinesAndButtonsFollowWhatIsVisible) {
    struct Case {
        const char* Name;
        std::array<bool, 3> Lines;   // line 1 always counts
        std::array<bool, 3> Buttons; // OK, Cancel, Help
        std::array<int, 3> LineTop;  // 0: not placed
        int ClientHeight;
        std::array<bool, 3> Shown;
        std::array<int, 3> Left;
    };
    // The visible buttons are centred as one row with 4 pixels between them. Three of 75 take 233,
    // so the row starts at (300 - 233) / 2 = 33, rounded down, and goes on at 112 and 191. In the
    // last two cases Cancel appears although its flag is false: with OK hidden it is forced on, so
    // the user still has a button to press.
    const Case cases[] = {
        {"two lines, three buttons",
         {true, true, false},
         {true, true, true},
         {4, 24, 0},
         73,
         {true, true, true},
         {33, 112, 191}},
        {"one line",
         {true, false, false},
         {true, true, true},
         {4, 0, 0},
         53,
         {true, true, true},
         {33, 112, 191}},
        {"three lines",
         {true, true, true},
         {true, false, false},
         {4, 24, 44},
         93,
         {true, false, false},
         {112, 0, 0}},
        {"line 3 under line 1 when line 2 is hidden",
         {true, false, true},
         {true, true, false},
         {4, 0, 24},
         73,
         {true, true, false},
         {73, 152, 0}},
        {"OK hidden shows Cancel alone",
         {true, true, false},
         {false, false, false},
         {4, 24, 0},
         73,
         {false, true, false},
         {0, 112, 0}},
        {"OK hidden, Help shown",
         {true, true, false},
         {false, false, true},
         {4, 24, 0},
         73,
         {false, true, true},
         {0, 73, 152}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TMessageLayoutInput in;
        in.ClientWidth = 300;
        in.LineWidth = {100, 60, 200};
        in.LineHeight = {16, 16, 16};
        in.LineVisible = c.Lines;
        in.OkHeight = 25;
        in.ButtonWidth = {75, 75, 75};
        in.ButtonVisible = c.Buttons;
        TMessageLayout out = LayMessageDialog(in);
        for (int i = 0; i < 3; ++i) {
            // A hidden line's position is left unchecked. For the buttons the whole array is
            // compared, so a hidden button must keep Left at 0.
            if (c.LineTop[i] == 0) continue;
            EXPECT_EQ(out.Line[i].Y, c.LineTop[i]) << "line " << i + 1;
            EXPECT_EQ(out.Line[i].X, (300 - in.LineWidth[i]) / 2) << "line " << i + 1;
        }
        EXPECT_EQ(out.ClientHeight, c.ClientHeight);
        EXPECT_EQ(out.ButtonVisible, c.Shown);
        EXPECT_EQ(out.ButtonLeft, c.Left);
        EXPECT_EQ(out.ButtonTop, c.ClientHeight - 25 - 4);
    }
}

// ButtonVisible is left unset, so this also relies on all three buttons being visible by default.
// Each left edge follows from the width of the button before: 51 + 60 + 4 = 115 and 115 + 90 + 4 =
// 209.
TEST(MessageLayout, ButtonsOfDifferentWidthsStayFourPixelsApart) {
    TMessageLayoutInput in;
    in.ClientWidth = 301;
    in.LineHeight = {13, 13, 13};
    in.LineVisible = {true, false, false};
    in.OkHeight = 27;
    in.ButtonWidth = {60, 90, 40};
    TMessageLayout out = LayMessageDialog(in);
    // (301 - (190 + 8)) div 2 = 51
    EXPECT_EQ(out.ButtonLeft, (std::array<int, 3>{51, 115, 209}));
    EXPECT_EQ(out.ClientHeight, 4 + 13 + 27 + 8);
}

class MessageDialog : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        Dlg = Create<TMessageDialog>(nullptr);
        Dlg->MessageLine1->SetCaption("The first line");
        Dlg->MessageLine2->SetCaption("The second");
        Dlg->MessageLine3->SetCaption("Third");
    }
    void TearDown() override {
        Dlg->Free();
        DialogFixture::TearDown();
    }
    TMessageDialog* Dlg = nullptr;
};

// The controls are hidden before Show because the layout is worked out on showing. Positions are
// compared with the controls' measured sizes, not fixed numbers, as those depend on the font.
// Cancel was hidden too and must come back; its top is taken from the height of OK, even though OK
// is not shown.
TEST_F(MessageDialog, ShowLaysOutTheVisibleLinesAndButtons) {
    Dlg->MessageLine3->Hide();
    Dlg->OKButton->Hide();
    Dlg->HelpButton->Hide();
    Dlg->CancelButton->Hide();
    Dlg->Show();
    EXPECT_EQ(Dlg->MessageLine1->Top(), 4);
    EXPECT_EQ(Dlg->MessageLine2->Top(), Dlg->MessageLine1->Top() + Dlg->MessageLine1->Height() + 4);
    EXPECT_EQ(Dlg->MessageLine2->Left(), (Dlg->ClientWidth() - Dlg->MessageLine2->Width()) / 2);
    EXPECT_EQ(Dlg->ClientHeight(),
              Dlg->MessageLine2->Top() + Dlg->MessageLine2->Height() + Dlg->OKButton->Height() + 8);
    EXPECT_TRUE(Dlg->CancelButton->Visible());
    EXPECT_EQ(Dlg->CancelButton->Left(), (Dlg->ClientWidth() - Dlg->CancelButton->Width()) / 2);
    EXPECT_EQ(Dlg->CancelButton->Top(), Dlg->ClientHeight() - Dlg->OKButton->Height() - 4);
    Dlg->Hide();
}

TEST_F(MessageDialog, TheCloseBoxDoesNothingAndEscapeClosesWithCancel) {
    bool stillOpen = false;
    // The check waits for a second turn of the loop, so that a close wrongly accepted would have
    // taken effect by then. stillOpen starts false, so the test also fails if that turn never
    // comes.
    Later([&] {
        Dlg->Close(); // the close box
        Later([&] {
            stillOpen = Dlg->Visible() && Dlg->Modal();
            Dlg->Perform(CM_DIALOGKEY, VK_ESCAPE, 0);
        });
    });
    EXPECT_EQ(Dlg->ShowModal(), mrCancel);
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(Dlg->Visible());
}

TEST_F(MessageDialog, OkClosesWithOk) {
    Later([&] { Dlg->OKButton->Click(); });
    EXPECT_EQ(Dlg->ShowModal(), mrOk);
}

TEST_F(MessageDialog, AShowClearsTheButtonFlagSoAnOldPressDoesNotLetItClose) {
    // Pressed while the dialog is hidden, to leave the flag set from before. Show has to clear it,
    // or the first Close below would be let through. The dialog is not modal here, so after the
    // press on Cancel it takes a Close of its own to hide it.
    Dlg->ButtonClick(Dlg->OKButton);
    Dlg->Show();
    EXPECT_FALSE(Dlg->ButtonPressed());
    Dlg->Close();
    EXPECT_TRUE(Dlg->Visible());
    Dlg->CancelButton->Click();
    Dlg->Close();
    EXPECT_FALSE(Dlg->Visible());
}

// Whoever uses the dialog next finds all lines and buttons visible, no help context and the
// centred position. A caller must therefore make its settings again before every show, and cannot
// read them back after ShowModal returns.
TEST_F(MessageDialog, HidingRestoresTheDefaultsForTheNextUser) {
    Dlg->MessageLine2->Hide();
    Dlg->MessageLine3->Hide();
    Dlg->OKButton->Hide();
    Dlg->HelpButton->Hide();
    Dlg->HelpContext = 12;
    Dlg->SetPosition(poDesigned);
    Later([&] { Dlg->CancelButton->Click(); });
    EXPECT_EQ(Dlg->ShowModal(), mrCancel);
    // The casts give the braced list a single element type, which the loop needs because labels
    // and buttons are different classes.
    for (TControl* c :
         {static_cast<TControl*>(Dlg->MessageLine1), static_cast<TControl*>(Dlg->MessageLine2),
          static_cast<TControl*>(Dlg->MessageLine3), static_cast<TControl*>(Dlg->OKButton),
          static_cast<TControl*>(Dlg->CancelButton), static_cast<TControl*>(Dlg->HelpButton)})
        EXPECT_TRUE(c->Visible()) << c->Name();
    EXPECT_EQ(Dlg->HelpContext, 0);
    EXPECT_EQ(Dlg->Position(), poScreenCenter);
}

} // namespace
