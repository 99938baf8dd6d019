// The 16-colour grid: cells, clicks, marks; and the memo's caret and length
// limit in text characters.
#include "support_controls.h"
#include "support_core.h"

#include "platform/colorgrd.h"
#include "platform/stdctrls.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Each test starts with a shown 400x200 form that holds a 320x72 grid at (10, 10), so a cell is 40
// pixels wide and 36 high. CellRect answers in grid coordinates, while clicks and pixel reads use
// the form's, hence the 10 added throughout.
class ColorGrid : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        form = Create<TForm>(nullptr);
        form->SetBounds(100, 100, 400, 200);
        form->Show();
        grid = new TColorGrid(form);
        grid->SetParent(form);
        grid->SetBounds(10, 10, 320, 72);
    }
    void TearDown() override {
        // The form owns the grid, so freeing it takes the grid along.
        form->Free();
        CoreFixture::TearDown();
    }
    // In the form's coordinates: cell 12 is (160, 36, 200, 72), so its centre is (10 + 180, 10 +
    // 54) = (190, 64).
    TPoint CellCentre(int index) const {
        TRect r = grid->CellRect(index);
        return TPoint(10 + (r.Left + r.Right) / 2, 10 + (r.Top + r.Bottom) / 2);
    }
    TColor FormPixel(TPoint p) const {
        // The grid's pixels are read from the form's store; RGB turns Qt's channels into a TColor
        // that compares with the cl constants.
        QRgb c = form->Store()->pixel(p.X, p.Y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
    TForm* form = nullptr;
    TColorGrid* grid = nullptr;
};

TEST_F(ColorGrid, SixteenCellsInTwoRows) {
    EXPECT_EQ(TColorGrid::StandardColor(0), clBlack);
    EXPECT_EQ(TColorGrid::StandardColor(1), clMaroon);
    EXPECT_EQ(TColorGrid::StandardColor(9), clRed);
    EXPECT_EQ(TColorGrid::StandardColor(12), clBlue);
    EXPECT_EQ(TColorGrid::StandardColor(15), clWhite);
    EXPECT_EQ(TColorGrid::StandardColor(16), clNone);
    EXPECT_EQ(grid->CellRect(0), Rect(0, 0, 40, 36));
    // Eight cells to a row: 12 is row 1, column 4, so it starts at x = 4 * 40 and y = 36.
    EXPECT_EQ(grid->CellRect(12), Rect(160, 36, 200, 72));
    EXPECT_EQ(grid->IndexAt(165, 40), 12);
    EXPECT_EQ(grid->IndexAt(-1, 40), -1);
    // The right edge is exclusive: 320 is the first x past column 7 and must not wrap into another
    // cell.
    EXPECT_EQ(grid->IndexAt(320, 40), -1);
    grid->Repaint();
    // A corner of each cell shows its colour (the marks sit in the middle).
    for (int i = 0; i < 16; ++i) {
        TRect r = grid->CellRect(i);
        EXPECT_EQ(FormPixel(TPoint(10 + r.Left + 3, 10 + r.Top + 3)), TColorGrid::StandardColor(i))
            << i;
    }
}

TEST_F(ColorGrid, LeftClickForegroundRightClickBackground) {
    int changes = 0;
    grid->OnChange = [&](TObject*) { ++changes; };
    ClickAt(form, CellCentre(12));
    EXPECT_EQ(grid->ForegroundIndex(), 12);
    EXPECT_EQ(grid->ForegroundColor(), clBlue);
    ClickAt(form, CellCentre(11), Qt::RightButton);
    EXPECT_EQ(grid->BackgroundIndex(), 11);
    EXPECT_EQ(grid->BackgroundColor(), clYellow);
    // One OnChange for each click, whichever of the two colours it set.
    EXPECT_EQ(changes, 2);
    // The same cell again, and values outside 0..15, change nothing.
    ClickAt(form, CellCentre(12));
    grid->SetForegroundIndex(16);
    grid->SetBackgroundIndex(-1);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(grid->ForegroundIndex(), 12);
    EXPECT_EQ(grid->BackgroundIndex(), 11);
}

TEST_F(ColorGrid, MarksOnTheChosenCells) {
    grid->SetForegroundIndex(0);  // white mark on black
    grid->SetBackgroundIndex(15); // black mark on white
    grid->Repaint();
    // Counts the pixels of one colour in a cell, leaving out a 2-pixel rim so that borders do not
    // count.
    auto countIn = [&](int index, TColor colour) {
        TRect r = grid->CellRect(index);
        int n = 0;
        for (int y = r.Top + 2; y < r.Bottom - 2; ++y)
            for (int x = r.Left + 2; x < r.Right - 2; ++x)
                n += FormPixel(TPoint(10 + x, 10 + y)) == colour;
        return n;
    };
    EXPECT_GT(countIn(0, clWhite), 10);
    EXPECT_GT(countIn(15, clBlack), 10);
    EXPECT_EQ(countIn(5, clWhite), 0); // unmarked
}

TEST_F(ColorGrid, MemoCaretCountsLineBreaksAsTwo) {
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    memo->SetBounds(10, 100, 200, 60);
    memo->Lines()->Add("ab");
    memo->Lines()->Add("c");
    EXPECT_EQ(memo->GetTextLen(), 7); // "ab\r\nc\r\n"
    // 7 - 2 = 5 lies after "c" and before its line break, a valid caret place that is kept as it
    // is.
    memo->SetSelStart(memo->GetTextLen() - 2);
    EXPECT_EQ(memo->SelStart(), 5);
    memo->SetSelStart(3); // inside the break: before it
    EXPECT_EQ(memo->SelStart(), 2);
    // Positions past either end are clamped to 0 and the text length.
    memo->SetSelStart(100);
    EXPECT_EQ(memo->SelStart(), 7);
    memo->SetSelStart(-4);
    EXPECT_EQ(memo->SelStart(), 0);

    // Typing stops at MaxLength, the line breaks counting two.
    memo->SetMaxLength(9);
    // The keys go to the form's widget, so the memo needs the focus to receive them.
    memo->SetFocus();
    memo->SetSelStart(memo->GetTextLen());
    // The text has 7 characters and the limit is 9, so two of the four keys are dropped.
    for (int i = 0; i < 4; ++i)
        PressKey(form->Widget(), Qt::Key_X, {}, QStringLiteral("x"));
    EXPECT_EQ(memo->Text(), "ab\r\nc\r\nxx");
    EXPECT_EQ(memo->GetTextLen(), 9);
}

} // namespace
