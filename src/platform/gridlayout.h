// The geometry and cell store of a grid, without any widget: column widths
// and row heights, fixed columns and rows, scrolling (LeftCol/TopRow), cell
// rectangles, hit-testing, the grid lines the user may drag, and keyboard
// navigation. TStringGrid (grids.h) draws and routes events on top of it.
//
// Coordinates are those of the grid's cell area: (0, 0) is the top-left
// corner of the first fixed cell. Every column is followed by a vertical line
// of the effective line width (GridLineWidth when vertical lines are on, else
// 0), every row by a horizontal one; a point on a line belongs to the cell
// before it. The fixed columns and rows stay in place; the others scroll so
// that LeftCol (TopRow) is the first one shown after the fixed ones.
#pragma once

#include "platform/keys.h"
#include "platform/sysutils.h"
#include "platform/types.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kardeno {

class TObject;

KARDENO_EXCEPTION(EInvalidGridOperation, Exception)

struct TGridCoord {
    int X = 0; // column
    int Y = 0; // row
    friend constexpr bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

// A block of cells, columns Left..Right and rows Top..Bottom (inclusive).
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    constexpr bool Contains(int col, int row) const {
        return col >= Left && col <= Right && row >= Top && row <= Bottom;
    }
    friend constexpr bool operator==(const TGridRect&, const TGridRect&) = default;
};

// What a pointer over the grid would size.
struct TGridSizingHit {
    enum TKind { None, Column, Row } Kind = None;
    int Index = -1; // the column or row whose trailing line is under the pointer
    int Offset = 0; // line position minus pointer position
};

class TGridLayout {
public:
    TGridLayout();

    // Counts. ColCount and RowCount are at least 1; lowering one to or below
    // the fixed count lowers the fixed count to one less. FixedCols and
    // FixedRows must stay below ColCount and RowCount (EInvalidGridOperation).
    int ColCount() const { return static_cast<int>(FColWidths.size()); }
    int RowCount() const { return static_cast<int>(FRowHeights.size()); }
    void SetColCount(int value);
    void SetRowCount(int value);
    int FixedCols() const { return FFixedCols; }
    int FixedRows() const { return FFixedRows; }
    void SetFixedCols(int value);
    void SetFixedRows(int value);

    // Sizes. A new default size applies to every column (row); new columns
    // and rows start with it. Negative sizes count as 0.
    int DefaultColWidth() const { return FDefaultColWidth; }
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultColWidth(int value);
    void SetDefaultRowHeight(int value);
    // EInvalidGridOperation outside the columns (rows).
    int ColWidth(int col) const;
    int RowHeight(int row) const;
    void SetColWidth(int col, int value);
    void SetRowHeight(int row, int value);

    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int value);
    // Whether vertical (horizontal) lines take their width between cells.
    void SetLines(bool vertical, bool horizontal);
    int VertLineWidth() const { return FVertLines ? FGridLineWidth : 0; }
    int HorzLineWidth() const { return FHorzLines ? FGridLineWidth : 0; }

    // The area the cells are shown in.
    void SetClientSize(int width, int height);
    int ClientWidth() const { return FClientWidth; }
    int ClientHeight() const { return FClientHeight; }

    // Scrolling. Setters clamp to FixedCols..MaxLeftCol (FixedRows..
    // MaxTopRow) and return whether the value changed.
    int LeftCol() const { return FLeftCol; }
    int TopRow() const { return FTopRow; }
    bool SetLeftCol(int value);
    bool SetTopRow(int value);
    // The last scroll position that still fills the client area (the first
    // scrollable column or row when everything fits).
    int MaxLeftCol() const;
    int MaxTopRow() const;
    // Scrolls just enough to show the cell whole (as far as it fits); fixed
    // columns and rows need no scrolling. Returns whether anything moved.
    bool ScrollInView(int col, int row);
    // Clamps LeftCol and TopRow after counts, sizes or the client changed.
    bool ClampTopLeft();

    // Whole scrollable columns (rows) shown from LeftCol (TopRow), at least 1
    // when there are scrollable ones.
    int VisibleColCount() const;
    int VisibleRowCount() const;
    // Whether the scrollable columns (rows) do not all fit.
    bool NeedsHorzScroll() const { return MaxLeftCol() > FFixedCols; }
    bool NeedsVertScroll() const { return MaxTopRow() > FFixedRows; }

    // Extents including the lines after each cell.
    int FixedWidth() const;
    int FixedHeight() const;
    int TotalWidth() const;
    int TotalHeight() const;

    // Left (top) edge of a column (row) as shown; -1 when it is scrolled off
    // or lies beyond the client area.
    int ColLeft(int col) const;
    int RowTop(int row) const;
    // The cell's box without its lines (not clipped to the client area);
    // empty when the cell is not shown.
    TRect CellRect(int col, int row) const;
    // The cell under a point; (-1, -1) when there is none.
    TGridCoord MouseToCell(int x, int y) const;
    // The line a press at (x, y) would drag: column lines within the fixed
    // rows (anywhere without fixed rows), row lines within the fixed columns
    // (likewise), each within 3 pixels of a line after a shown scrollable
    // column or row.
    TGridSizingHit SizingHitAt(int x, int y, bool colSizing, bool rowSizing) const;

    // Where a key moves the current cell (VK codes): arrows by one, Page
    // Up/Down by a page, Home/End to the first/last column (with Ctrl: the
    // first/last cell), Tab/Shift+Tab to the next/previous cell, wrapping
    // around rows, when tabs is set. Other keys: no move.
    TGridCoord MoveTarget(int key, TShiftState shift, TGridCoord current, bool tabs) const;

private:
    int MaxFirst(const std::vector<int>& sizes, int fixed, int lineWidth, int client) const;
    int VisibleCount(const std::vector<int>& sizes, int fixed, int lineWidth, int client,
                     int first) const;
    int Start(const std::vector<int>& sizes, int fixed, int lineWidth, int first, int client,
              int index) const;
    int IndexAt(const std::vector<int>& sizes, int fixed, int lineWidth, int first, int client,
                int pos) const;

    std::vector<int> FColWidths;
    std::vector<int> FRowHeights;
    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    int FGridLineWidth = 1;
    bool FVertLines = true;
    bool FHorzLines = true;
    int FClientWidth = 0;
    int FClientHeight = 0;
    int FLeftCol = 1;
    int FTopRow = 1;
};

// The texts and objects of the cells, kept apart from the counts: a cell
// written outside the grid's current counts keeps its text, and changing the
// counts never loses one.
class TGridCells {
public:
    // "" and nullptr where nothing was written.
    const std::string& Get(int col, int row) const;
    TObject* Object(int col, int row) const;
    // EInvalidGridOperation for negative indices. "" (nullptr) frees the entry.
    void Set(int col, int row, const std::string& text);
    void SetObject(int col, int row, TObject* object);
    void Clear();

private:
    static uint64_t Key(int col, int row);
    std::unordered_map<uint64_t, std::string> FText;
    std::unordered_map<uint64_t, TObject*> FObjects;
};

} // namespace kardeno
