#include "platform/gridlayout.h"
#include "platform/object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kardeno;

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

} // namespace
