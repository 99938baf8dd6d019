// The comment dialog: stacked edits, the 80-character limit, the lines back.
#include "dialogs/comment.h"

#include "dialog_fixture.h"

#include "platform/support_controls.h"

#include <gtest/gtest.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Adds nothing to DialogFixture; TEST_F needs a class whose name serves as the suite name.
class Comment : public DialogFixture {};

TEST_F(Comment, ActivationStacksTheEditsAndSelectsTheFirst) {
    auto* dlg = Create<TInputCommentDlg>(nullptr);
    dlg->CommentRule1->SetText("line one");
    dlg->Show();
    dlg->SetFocus(); // the window manager activates it
    EXPECT_EQ(dlg->Caption(), "Input");
    // Neighbouring edits share one pixel row: with a top of 10 and a height of 21, the next edit
    // starts at 30, the last row of the one above.
    EXPECT_EQ(dlg->CommentRule2->Top(), dlg->CommentRule1->Top() + dlg->CommentRule1->Height() - 1);
    EXPECT_EQ(dlg->CommentRule3->Top(), dlg->CommentRule2->Top() + dlg->CommentRule2->Height() - 1);
    EXPECT_TRUE(dlg->CommentRule1->Focused());
    // "line one" has 8 characters, so a selection length of 8 means the whole text is selected.
    EXPECT_EQ(dlg->CommentRule1->SelLength(), 8);
    dlg->Free();
}

TEST_F(Comment, ALineRefusesAnEightyFirstCharacter) {
    auto* dlg = Create<TInputCommentDlg>(nullptr);
    dlg->Show();
    dlg->CommentRule2->SetFocus();
    // One key press more than the limit: the 81st must be dropped without replacing anything
    // already typed.
    for (int i = 0; i < 81; ++i)
        PressKey(dlg->Widget(), Qt::Key_X, {}, QStringLiteral("x"));
    EXPECT_EQ(dlg->CommentRule2->Text(), std::string(80, 'x'));
    dlg->Free();
}

TEST_F(Comment, AskCommentGivesTheLinesBackOnOkOnly) {
    std::array<std::string, 3> lines{"a", "b", "c"};
    // Queued before AskComment, because that call returns only after a button has closed the
    // dialog; the lambda runs while it is open.
    Later([] {
        auto* dlg = FindForm<TInputCommentDlg>();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->Label1->Caption(), "Comment");
        EXPECT_EQ(dlg->CommentRule2->Text(), "b");
        dlg->CommentRule2->SetText("changed");
        dlg->OKBtn->Click();
    });
    EXPECT_TRUE(AskComment(nullptr, "Comment", lines));
    EXPECT_EQ(lines, (std::array<std::string, 3>{"a", "changed", "c"}));

    Later([] {
        auto* dlg = FindForm<TInputCommentDlg>();
        ASSERT_NE(dlg, nullptr);
        dlg->CommentRule1->SetText("dropped");
        dlg->CancelBtn->Click();
    });
    // The edit was changed before Cancel, so an unchanged lines[0] shows that the text is copied
    // back on OK alone.
    EXPECT_FALSE(AskComment(nullptr, "Comment", lines));
    EXPECT_EQ(lines[0], "a");
}

} // namespace
