// The memo colour and text dialogs, driven through Tag and MemoText as the
// display drives them, with test texts in the dialogs' language texts.
#include "dialogs/memodlg.h"

#include "dialog_fixture.h"
#include "platform/support_controls.h"

#include <gtest/gtest.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class MemoDialogs : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        PutText(Texts, true, 19714, "Memo colours");
        PutText(Texts, true, 19825, "Choose the colours");
        PutText(Texts, true, 19936, "Left click: lines and text");
        PutText(Texts, true, 20047, "Right click: fill");
        PutText(Texts, false, 7817, "&Edit text");
        PutText(Texts, false, 12400, "Comment text");
    }
};

TEST(MemoPalette, ColourIndices) {
    EXPECT_EQ(MemoColors[1], RGB(176, 0, 0));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(MemoColorIndex(MemoColors[static_cast<size_t>(i)]), i);
    // Not in the table: the nearest entry, ties to the lower index.
    EXPECT_EQ(MemoColorIndex(0x0000FE), 9);
    EXPECT_EQ(MemoColorIndex(clMaroon), 1);
    EXPECT_EQ(MemoColorIndex(RGB(0, 0, 0x40)), 0); // as near black as navy: black
    EXPECT_EQ(MemoColorIndex(RGB(250, 250, 250)), 15);
}

TEST_F(MemoDialogs, ColourDialogPreselectsPreviewsAndAnswers) {
    auto* dlg = Create<TMemoColorDlg>(nullptr);
    EXPECT_EQ(dlg->ClientWidth(), 350);
    EXPECT_EQ(dlg->ClientHeight(), 320);
    EXPECT_TRUE(dlg->CommentMemo->Visible());

    dlg->SetTag(0x9B);
    TColor outline = clNone, fill = clNone;
    Later([&] {
        dlg->SetFocus(); // the window manager activates it
        EXPECT_EQ(dlg->Caption(), "Memo colours");
        EXPECT_EQ(dlg->OKBtn->Caption(), "OK");
        EXPECT_EQ(dlg->Label1->Left(), (dlg->ClientWidth() - dlg->Label1->Width()) / 2);
        EXPECT_EQ(dlg->ColorGrid->ForegroundIndex(), 9);
        EXPECT_EQ(dlg->ColorGrid->BackgroundIndex(), 11);
        TCommentMemo* m = dlg->CommentMemo;
        EXPECT_EQ(m->ShapeLeft(), 30);
        EXPECT_EQ(m->ShapeTop(), 30);
        EXPECT_EQ(m->Caption()->Get(0), "Comment Memo");
        EXPECT_EQ(m->ShapePen()->Color, clRed);
        EXPECT_EQ(m->LinePen()->Color, clRed);
        EXPECT_EQ(m->Font()->Color(), clRed);
        EXPECT_EQ(m->ShapeBrush()->Color, clYellow);
        // On the preview: the outline's left edge and the inside.
        dlg->PaintBox->Repaint();
        QImage* img = dlg->PaintBox->CanvasImage();
        const int midY = m->ShapeTop() + m->ShapeHeight() / 2;
        outline = static_cast<TColor>(RGB(qRed(img->pixel(m->ShapeLeft(), midY)),
                                          qGreen(img->pixel(m->ShapeLeft(), midY)),
                                          qBlue(img->pixel(m->ShapeLeft(), midY))));
        const QRgb in = img->pixel(m->ShapeLeft() + 3, m->ShapeTop() + 3);
        fill = RGB(qRed(in), qGreen(in), qBlue(in));
        // A left click on cell 12 (blue) and OK.
        const TRect cell = dlg->ColorGrid->CellRect(12);
        const TPoint p = dlg->ScreenToClient(dlg->ColorGrid->ClientToScreen(
            TPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2)));
        ClickAt(dlg, p);
        EXPECT_EQ(m->ShapePen()->Color, clBlue);
        dlg->OKBtn->Click();
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_EQ(outline, clRed);
    EXPECT_EQ(fill, clYellow);
    EXPECT_EQ(dlg->Tag(), 0xCB);

    // Cancel keeps Tag; a right click chooses the fill.
    dlg->SetTag(0x9B);
    Later([&] {
        dlg->SetFocus();
        const TRect cell = dlg->ColorGrid->CellRect(0);
        const TPoint p = dlg->ScreenToClient(dlg->ColorGrid->ClientToScreen(
            TPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2)));
        ClickAt(dlg, p, Qt::RightButton);
        EXPECT_EQ(dlg->ColorGrid->BackgroundIndex(), 0);
        EXPECT_EQ(dlg->CommentMemo->ShapeBrush()->Color, clBlack);
        dlg->CancelBtn->Click();
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    EXPECT_EQ(dlg->Tag(), 0x9B);
    dlg->Free();
}

TEST_F(MemoDialogs, TextDialogTextProtocol) {
    auto* dlg = Create<TMemoTextDlg>(nullptr);
    EXPECT_EQ(dlg->Memo1->MaxLength(), 256);
    EXPECT_EQ(dlg->Memo1->ScrollBars(), ssVertical);

    struct Case {
        std::string text;
        std::vector<std::string> lines;
        int caret;
    };
    // The caret after the last line; 0 in an empty edit.
    for (const Case& c : {Case{"a|b|", {"a", "b"}, 4}, Case{"a|b", {"a"}, 1}, Case{"", {}, 0},
                          Case{"a||", {"a", ""}, 3}}) {
        dlg->MemoText = c.text;
        std::vector<std::string> lines;
        int caret = -1;
        std::string heading, title;
        Later([&] {
            dlg->SetFocus();
            for (int i = 0; i < dlg->Memo1->Lines()->Count(); ++i)
                lines.push_back(dlg->Memo1->Lines()->Get(i));
            caret = dlg->Memo1->SelStart();
            heading = dlg->Label1->Caption();
            title = dlg->Caption();
            dlg->CancelBtn->Click();
        });
        EXPECT_EQ(dlg->ShowModal(), mrCancel);
        EXPECT_EQ(lines, c.lines) << c.text;
        EXPECT_EQ(caret, c.caret) << c.text;
        EXPECT_EQ(heading, "Edit text");
        // The window title is the dialog's own, never the transported text.
        EXPECT_EQ(title, "Comment text");
        EXPECT_EQ(dlg->MemoText, c.text);
    }

    // OK writes the lines back; an empty edit gives an empty text.
    struct Back {
        std::string edit;
        std::string text;
    };
    for (const Back& b : {Back{"", ""}, Back{"a\r\n\r\n", "a||"}, Back{"x\r\ny", "x|y|"}}) {
        dlg->MemoText = "old|";
        Later([&] {
            dlg->SetFocus();
            dlg->Memo1->SetText(b.edit);
            dlg->OKBtn->Click();
        });
        EXPECT_EQ(dlg->ShowModal(), mrOk);
        EXPECT_EQ(dlg->MemoText, b.text) << b.edit;
    }
    dlg->Free();
}

} // namespace
