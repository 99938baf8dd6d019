#include "support_controls.h"
#include "support_core.h"

#include "platform/application.h"
#include "platform/gridlayout.h"
#include "platform/grids.h"
#include "platform/object.h"

#include <QImage>
#include <QLineEdit>
#include <QScrollBar>

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// ------------------------------------------------------------ the geometry

// 6 columns of 50 and 6 rows of 20 (one fixed each) in a 200 x 100 area,
// lines of 1: every cell takes 51 x 21.
TGridLayout SmallGrid() {
    TGridLayout g;
    g.SetColCount(6);
    g.SetRowCount(6);
    g.SetDefaultColWidth(50);
    g.SetDefaultRowHeight(20);
    g.SetClientSize(200, 100);
    return g;
}

TEST(GridLayout, CountsKeepFixedBelowTotal) {
    TGridLayout g;
    g.SetRowCount(4);
    g.SetFixedRows(3);
    EXPECT_THROW(g.SetFixedRows(4), EInvalidGridOperation);
    EXPECT_THROW(g.SetFixedCols(-1), EInvalidGridOperation);
    g.SetRowCount(2); // lowers the fixed rows with it
    EXPECT_EQ(g.FixedRows(), 1);
    g.SetRowCount(0);
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_EQ(g.FixedRows(), 0);
    EXPECT_EQ(g.TopRow(), 0);
}

TEST(GridLayout, SizesFollowDefaultsAndSurviveCountChanges) {
    TGridLayout g;
    g.SetColCount(3);
    g.SetDefaultColWidth(70);
    g.SetColWidth(1, 100);
    g.SetColCount(5);
    std::vector<int> widths;
    for (int c = 0; c < g.ColCount(); ++c)
        widths.push_back(g.ColWidth(c));
    EXPECT_EQ(widths, (std::vector<int>{70, 100, 70, 70, 70}));
    g.SetDefaultColWidth(40); // resets every column
    EXPECT_EQ(g.ColWidth(1), 40);
    EXPECT_THROW(g.ColWidth(5), EInvalidGridOperation);
    g.SetRowHeight(0, -5);
    EXPECT_EQ(g.RowHeight(0), 0);
}

TEST(GridLayout, CellRectsAndHitTestingFollowScrolling) {
    TGridLayout g = SmallGrid();
    EXPECT_EQ(g.CellRect(0, 0), Rect(0, 0, 50, 20));
    EXPECT_EQ(g.CellRect(2, 1), Rect(102, 21, 152, 41));
    EXPECT_EQ(g.CellRect(3, 1), Rect(153, 21, 203, 41)); // partly shown: whole box
    EXPECT_TRUE(g.CellRect(4, 1).IsEmpty());             // beyond the client
    EXPECT_EQ(g.MouseToCell(50, 0), (TGridCoord{0, 0})); // the line belongs to the cell
    EXPECT_EQ(g.MouseToCell(51, 21), (TGridCoord{1, 1}));
    EXPECT_EQ(g.MouseToCell(-1, 5), (TGridCoord{-1, -1}));

    ASSERT_TRUE(g.SetLeftCol(3));
    EXPECT_TRUE(g.CellRect(1, 1).IsEmpty()); // scrolled off
    EXPECT_EQ(g.CellRect(0, 1), Rect(0, 21, 50, 41));
    EXPECT_EQ(g.CellRect(3, 1), Rect(51, 21, 101, 41));
    EXPECT_EQ(g.MouseToCell(60, 30), (TGridCoord{3, 1}));
}

TEST(GridLayout, ScrollLimitsAndScrollInView) {
    TGridLayout g = SmallGrid();
    // 200 - 51 fixed leaves room for 2 whole columns plus a line: 4 and 5 at most.
    EXPECT_EQ(g.MaxLeftCol(), 4);
    EXPECT_EQ(g.VisibleColCount(), 2);
    EXPECT_TRUE(g.NeedsHorzScroll());
    EXPECT_FALSE(g.SetLeftCol(1));
    EXPECT_TRUE(g.SetLeftCol(99));
    EXPECT_EQ(g.LeftCol(), 4);
    g.SetLeftCol(1);
    EXPECT_TRUE(g.ScrollInView(5, 1)); // column 5 becomes the last whole one
    EXPECT_EQ(g.LeftCol(), 4);
    EXPECT_TRUE(g.ScrollInView(2, 1)); // back to the left: it becomes the first
    EXPECT_EQ(g.LeftCol(), 2);
    EXPECT_FALSE(g.ScrollInView(0, 0)); // fixed cells need no scrolling
    g.SetClientSize(400, 200);          // everything fits: back to the start
    EXPECT_EQ(g.LeftCol(), 1);
    EXPECT_FALSE(g.NeedsHorzScroll());
    EXPECT_FALSE(g.NeedsVertScroll());
}

TEST(GridLayout, LinesOffTakeNoRoom) {
    TGridLayout g = SmallGrid();
    g.SetLines(false, true);
    EXPECT_EQ(g.CellRect(2, 2), Rect(100, 42, 150, 62));
    g.SetGridLineWidth(3);
    EXPECT_EQ(g.CellRect(2, 2), Rect(100, 46, 150, 66));
    EXPECT_EQ(g.TotalHeight(), 6 * 23);
}

TEST(GridLayout, SizingHitsLinesInTheFixedBand) {
    TGridLayout g = SmallGrid(); // the line after column 1 is at x = 101
    struct Case {
        int x, y;
        bool cols, rows;
        TGridSizingHit::TKind kind;
        int index;
    } cases[] = {
        {101, 5, true, false, TGridSizingHit::Column, 1},
        {98, 5, true, false, TGridSizingHit::Column, 1}, // within 3 pixels
        {105, 5, true, false, TGridSizingHit::Column, 1},
        {106, 5, true, false, TGridSizingHit::None, -1},
        {101, 30, true, false, TGridSizingHit::None, -1}, // below the fixed row
        {101, 5, false, false, TGridSizingHit::None, -1}, // not allowed
        {50, 5, true, false, TGridSizingHit::None, -1},   // fixed columns keep their size
        {10, 41, false, true, TGridSizingHit::Row, 1},
        {60, 41, false, true, TGridSizingHit::None, -1},
    };
    for (const auto& c : cases) {
        TGridSizingHit hit = g.SizingHitAt(c.x, c.y, c.cols, c.rows);
        EXPECT_EQ(hit.Kind, c.kind) << c.x << "," << c.y;
        if (c.kind != TGridSizingHit::None) {
            EXPECT_EQ(hit.Index, c.index) << c.x << "," << c.y;
        }
    }
    g.SetFixedRows(0); // without fixed rows every row is the band
    EXPECT_EQ(g.SizingHitAt(101, 90, true, false).Kind, TGridSizingHit::Column);
}

TEST(GridLayout, KeyboardTargets) {
    TGridLayout g = SmallGrid(); // scrollable cells 1..5 x 1..5, 3 whole rows shown
    struct Case {
        int key;
        TShiftState shift;
        TGridCoord from;
        bool tabs;
        TGridCoord to;
    } cases[] = {
        {VK_RIGHT, {}, {2, 2}, false, {3, 2}},
        {VK_LEFT, {}, {1, 2}, false, {1, 2}}, // fixed column is not entered
        {VK_UP, {}, {2, 1}, false, {2, 1}},
        {VK_DOWN, {}, {2, 5}, false, {2, 5}},
        {VK_NEXT, {}, {2, 1}, false, {2, 4}},
        {VK_PRIOR, {}, {2, 2}, false, {2, 1}},
        {VK_HOME, {}, {4, 3}, false, {1, 3}},
        {VK_END, ssCtrl, {2, 2}, false, {5, 5}},
        {VK_TAB, {}, {5, 2}, true, {1, 3}},      // wraps to the next row
        {VK_TAB, ssShift, {1, 1}, true, {5, 5}}, // and around the grid
        {VK_TAB, {}, {2, 2}, false, {2, 2}},     // without goTabs no move
        {'A', {}, {2, 2}, true, {2, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.MoveTarget(c.key, c.shift, c.from, c.tabs), c.to) << c.key;
}

TEST(GridCells, KeptApartFromTheCounts) {
    TGridCells cells;
    cells.Set(2, 2, "corner");
    cells.Set(700, 90000, "far out");
    EXPECT_EQ(cells.Get(2, 2), "corner");
    EXPECT_EQ(cells.Get(700, 90000), "far out");
    EXPECT_EQ(cells.Get(3, 2), "");
    EXPECT_EQ(cells.Get(-1, 0), "");
    EXPECT_THROW(cells.Set(-1, 0, "x"), EInvalidGridOperation);
    cells.Set(2, 2, "");
    EXPECT_EQ(cells.Get(2, 2), "");
    TObject marker;
    cells.SetObject(1, 1, &marker);
    EXPECT_EQ(cells.Object(1, 1), &marker);
    EXPECT_EQ(cells.Object(1, 2), nullptr);
}

// ------------------------------------------------------------- the control

// A shown form holding a 5 x 6 grid of 50 x 20 cells, one fixed row and
// column; its cell area (inside a one-pixel border) shows 3 whole scrollable
// columns and 4 whole rows.
class Grid : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        form = Create<TForm>(nullptr);
        form->SetBounds(100, 100, 400, 300);
        grid = new TStringGrid(form);
        grid->SetParent(form);
        grid->SetBounds(10, 10, 2 + 4 * 51, 2 + 5 * 21);
        grid->SetScrollBars(ssNone);
        grid->SetColCount(5);
        grid->SetRowCount(6);
        grid->SetDefaultColWidth(50);
        grid->SetDefaultRowHeight(20);
        form->Show();
    }
    void TearDown() override {
        form->Free();
        CoreFixture::TearDown();
    }
    // A point of the cell area in the grid's own coordinates.
    TPoint At(int x, int y) const { return TPoint(x + 1, y + 1); }
    // Types text into the control that has the focus.
    void Type(const std::string& text) {
        for (char c : text) {
            int key = c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a') : static_cast<int>(c);
            PressKey(form->Widget(), key, {}, QString(QChar(c)));
        }
    }
    TForm* form = nullptr;
    TStringGrid* grid = nullptr;
};

TEST_F(Grid, CountsChangedAtRunTimeKeepCellsAndFixedRowsStayBelow) {
    grid->SetCell(4, 5, "last");
    grid->SetCell(1, 1, "first");
    grid->SetRowCount(2);
    grid->SetColCount(2);
    EXPECT_EQ(grid->Cells(1, 1), "first");
    grid->SetRowCount(7);
    grid->SetColCount(6);
    EXPECT_EQ(grid->Cells(4, 5), "last"); // came back with the rows
    EXPECT_EQ(grid->Cells(5, 6), "");

    EXPECT_THROW(grid->SetFixedRows(7), EInvalidGridOperation);
    grid->SetRow(6);
    grid->SetRowCount(1); // takes the fixed row with it
    EXPECT_EQ(grid->FixedRows(), 0);
    EXPECT_EQ(grid->Row(), 0);
    grid->SetRowCount(3);
    grid->SetFixedRows(2);
    EXPECT_EQ(grid->Row(), 2); // the current cell leaves the fixed rows
    EXPECT_EQ(grid->TopRow(), 2);
}

TEST_F(Grid, SelectCellMayRefuseMovesByCodeMouseAndKeys) {
    std::vector<std::pair<int, int>> asked;
    grid->OnSelectCell = [&](TObject*, int c, int r, bool& can) {
        asked.push_back({c, r});
        can = c != 3;
    };
    int clicks = 0;
    grid->OnClick = [&](TObject*) { ++clicks; };
    grid->SetCol(3); // refused
    EXPECT_EQ(grid->Col(), 1);
    ClickAt(grid, At(2 * 51 + 5, 2 * 21 + 5)); // cell (2, 2)
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 2);
    TPoint down;
    grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) { down = {x, y}; };
    ClickAt(grid, At(0, 21)); // the handler sees cell-area coordinates
    EXPECT_EQ(down, TPoint(0, 21));
    EXPECT_EQ(grid->MouseCoord(down.X, down.Y), (TGridCoord{0, 1}));
    grid->SetFocus();
    PressKey(form->Widget(), Qt::Key_Right); // to (3, 2): refused
    EXPECT_EQ(grid->Col(), 2);
    PressKey(form->Widget(), Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{3, 1}, {2, 2}, {3, 2}, {2, 3}}));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(grid->Selection(), (TGridRect{2, 3, 2, 3}));
}

// Tab leaves a grid without goTabs for the next control, and the focused
// cell's frame goes with the focus.
TEST_F(Grid, TabLeavesTheGridAndItsFocusFrameGoes) {
    auto* next = new TTestEdit(form, "next");
    next->SetTop(200);
    grid->SetFocus();
    grid->Repaint();
    const QImage focused = grid->Store()->copy();
    PressKey(form->Widget(), Qt::Key_Tab, {}, "\t");
    EXPECT_TRUE(next->Focused());
    QApplication::processEvents();
    const QImage left = grid->Store()->copy();
    grid->Repaint();
    EXPECT_NE(left, focused) << "the frame stays";
    EXPECT_EQ(left, *grid->Store());
}

TEST_F(Grid, RangesByDragAndShiftAndWholeRows) {
    MouseAt(grid, QEvent::MouseButtonPress, At(51 + 5, 21 + 5)); // cell (1, 1)
    MoveTo(grid, At(3 * 51 + 5, 3 * 21 + 5), Qt::LeftButton);    // to (3, 3)
    MouseAt(grid, QEvent::MouseButtonRelease, At(3 * 51 + 5, 3 * 21 + 5));
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 1, 3, 3}));
    EXPECT_EQ(grid->Col(), 1); // the press cell stays current
    grid->SetFocus();
    PressKey(form->Widget(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 1, 3, 4}));
    PressKey(form->Widget(), Qt::Key_Down); // without Shift the range collapses
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 2, 1, 2}));

    grid->SetOptions(grid->Options().Include(goRowSelect));
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 2, 4, 2}));
    grid->SetColCount(9);
    PressKey(form->Widget(), Qt::Key_Right); // scrolls instead of moving
    EXPECT_EQ(grid->LeftCol(), 2);
    EXPECT_EQ(grid->Col(), 1);
    SendWheel(form->Widget(), QPoint(60, 60), QPoint(0, -120)); // one notch down
    EXPECT_EQ(grid->Row(), 3);
}

TEST_F(Grid, ScrollingFiresTopLeftChangedFromCodeKeysAndBars) {
    grid->SetScrollBars(ssBoth);
    grid->SetRowCount(20);
    EXPECT_TRUE(grid->VertScrollBarVisible());
    EXPECT_TRUE(grid->HorzScrollBarVisible()); // the columns no longer fit beside it
    EXPECT_EQ(grid->VisibleRowCount(), 3);
    std::vector<int> tops;
    grid->OnTopLeftChanged = [&](TObject*) { tops.push_back(grid->TopRow()); };
    grid->SetTopRow(5);
    grid->SetTopRow(5); // no move, no event
    grid->SetFocus();
    grid->SetRow(5);
    for (int i = 0; i < 4; ++i) // down to row 9: rows 8 and 9 scroll in
        PressKey(form->Widget(), Qt::Key_Down);
    QScrollBar* bar = nullptr;
    for (auto* b : grid->WidgetIfMade()->findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Vertical) bar = b;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), 7);
    bar->setValue(2);
    EXPECT_EQ(tops, (std::vector<int>{5, 6, 7, 2}));
    EXPECT_EQ(grid->TopRow(), 2);

    // A handler that keeps the columns in place (never scrolling sideways).
    grid->SetColCount(12);
    tops.clear();
    grid->OnTopLeftChanged = [&](TObject*) { grid->SetLeftCol(1); };
    grid->SetLeftCol(4);
    EXPECT_EQ(grid->LeftCol(), 1);
}

TEST_F(Grid, DraggingALineInTheFixedRowSizesTheColumn) {
    grid->SetOptions(grid->Options().Include(goColSizing));
    int line = 2 * 51 - 1; // after column 1
    MouseAt(grid, QEvent::MouseButtonPress, At(line + 1, 8));
    MoveTo(grid, At(line + 21, 8), Qt::LeftButton);
    EXPECT_EQ(grid->ColWidths(1), 70); // follows at once
    MoveTo(grid, At(line - 80, 8), Qt::LeftButton);
    EXPECT_EQ(grid->ColWidths(1), 0);
    MoveTo(grid, At(line + 11, 8), Qt::LeftButton);
    MouseAt(grid, QEvent::MouseButtonRelease, At(line + 11, 8));
    EXPECT_EQ(grid->ColWidths(1), 60);
    MoveTo(grid, At(line + 40, 8));
    EXPECT_EQ(grid->ColWidths(1), 60); // released: moves size nothing
    EXPECT_EQ(grid->Col(), 1);         // and the press selected nothing

    MouseAt(grid, QEvent::MouseButtonPress, At(line + 11, 30)); // below the fixed row
    MouseAt(grid, QEvent::MouseButtonRelease, At(line + 31, 30));
    EXPECT_EQ(grid->ColWidths(1), 60);
}

class EditingGrid : public Grid {
protected:
    void SetUp() override {
        Grid::SetUp();
        grid->SetCell(1, 1, "7");
        grid->SetOptions(grid->Options().Include(goEditing).Include(goAlwaysShowEditor));
        grid->SetFocus();
    }
    QLineEdit* Line() const {
        return static_cast<QLineEdit*>(grid->InplaceEditor()->WidgetIfMade());
    }
};

TEST_F(EditingGrid, TheEditorShowsOverTheCurrentCellWithItsText) {
    TInplaceEdit* editor = grid->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->Visible());
    EXPECT_TRUE(editor->Focused());
    EXPECT_EQ(editor->BoundsRect(), Bounds(1 + 51, 1 + 21, 50, 20));
    EXPECT_EQ(Line()->text(), "7");
    grid->SetCol(2);
    EXPECT_EQ(editor->Left(), 1 + 2 * 51);
    EXPECT_EQ(editor->Text(), "");
    EXPECT_TRUE(editor->Focused());
    grid->SetOptions(grid->Options().Include(goRowSelect));
    EXPECT_FALSE(editor->Visible());
}

TEST_F(EditingGrid, EveryKeystrokeWritesTheCellAndFiresSetEditText) {
    std::vector<std::string> edits;
    std::string keys;
    grid->OnSetEditText = [&](TObject*, int c, int r, const std::string& v) {
        EXPECT_EQ(c, 1);
        EXPECT_EQ(r, 1);
        EXPECT_EQ(grid->Cells(1, 1), v); // written before the event
        edits.push_back(v);
    };
    grid->OnKeyPress = [&](TObject*, char& key) {
        keys += key;
        if (key == 'x') key = 0; // dropped
    };
    Type("25x6");
    EXPECT_EQ(edits, (std::vector<std::string>{"2", "25", "256"})); // "7" was selected
    EXPECT_EQ(keys, "25x6");
    EXPECT_EQ(grid->Cells(1, 1), "256");
    PressKey(form->Widget(), Qt::Key_Backspace, {}, QString(QChar(8)));
    EXPECT_EQ(edits.back(), "25");
}

TEST_F(EditingGrid, ACellWrittenWhileEditedUpdatesTheEditor) {
    // A handler that refuses values above 255 by writing the last good text back.
    std::string good = grid->Cells(1, 1);
    grid->OnSetEditText = [&](TObject* sender, int c, int r, const std::string& v) {
        auto* g = static_cast<TStringGrid*>(sender);
        if (!v.empty() && std::stoi(v) > 255)
            g->SetCell(c, r, good);
        else
            good = v;
    };
    Type("256");
    EXPECT_EQ(grid->Cells(1, 1), "25");
    EXPECT_EQ(Line()->text(), "25");
    Type("0");
    EXPECT_EQ(Line()->text(), "250");
    grid->SetCell(1, 1, "from code");
    EXPECT_EQ(Line()->text(), "from code");
    grid->SetCell(2, 1, "elsewhere");
    EXPECT_EQ(Line()->text(), "from code");
}

TEST_F(EditingGrid, ArrowsAndTabsLeaveTheEditorForTheNextCell) {
    grid->SetOptions(grid->Options().Include(goTabs));
    PressKey(form->Widget(), Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2);
    PressKey(form->Widget(), Qt::Key_Tab);
    EXPECT_EQ(grid->Col(), 2);
    Type("4");
    EXPECT_EQ(grid->Cells(2, 2), "4");
    PressKey(form->Widget(), Qt::Key_Left); // the caret is not at the start
    EXPECT_EQ(grid->Col(), 2);
    PressKey(form->Widget(), Qt::Key_Left);
    PressKey(form->Widget(), Qt::Key_Left);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_TRUE(grid->InplaceEditor()->Focused());
}

TEST_F(Grid, DefaultDrawingAndOwnerDrawing) {
    grid->SetCell(1, 1, "A");
    grid->SetFixedColor(clRed);
    grid->SetColor(clWhite);
    grid->SetCol(2);
    grid->Repaint();
    const QImage* store = grid->Store();
    EXPECT_EQ(store->pixel(1 + 10, 1 + 30), 0xFFFF0000u);           // fixed column
    EXPECT_EQ(store->pixel(1 + 51 + 40, 1 + 21 + 15), 0xFFFFFFFFu); // plain cell
    EXPECT_EQ(store->pixel(1 + 102 + 40, 1 + 21 + 15),
              ColorToQRgb(clHighlight));                  // selected, not focused
    EXPECT_EQ(store->pixel(1 + 50, 1 + 30), 0xFF000000u); // line between fixed cells

    std::vector<std::string> drawn;
    grid->SetDefaultDrawing(false);
    grid->OnDrawCell = [&](TObject*, int c, int r, TRect rect, TGridDrawState state) {
        EXPECT_EQ(rect, grid->CellRect(c, r));
        EXPECT_EQ(state.Contains(gdFixed), c == 0 || r == 0);
        EXPECT_EQ(state.Contains(gdSelected), c == 2 && r == 1);
        drawn.push_back(std::to_string(c) + std::to_string(r));
    };
    grid->SetLeftCol(2);
    grid->Repaint();
    // Columns 0, 2, 3, 4 by rows 0..4 (row 5 lies beyond the area).
    EXPECT_EQ(drawn.size(), 20u);
    EXPECT_EQ(drawn.front(), "00");
    EXPECT_EQ(drawn.back(), "44");
}

} // namespace
