#include "platform/gridlayout.h"

#include <algorithm>

namespace kardeno {

namespace {

int Extent(const std::vector<int>& sizes, int from, int to, int lineWidth) {
    int sum = 0;
    for (int i = from; i < to; ++i)
        sum += sizes[static_cast<size_t>(i)] + lineWidth;
    return sum;
}

} // namespace

// ---------------------------------------------------------------- TGridLayout

TGridLayout::TGridLayout() : FColWidths(5, 64), FRowHeights(5, 24) {}

void TGridLayout::SetColCount(int value) {
    value = std::max(value, 1);
    if (value <= FFixedCols) FFixedCols = value - 1;
    FColWidths.resize(static_cast<size_t>(value), FDefaultColWidth);
    ClampTopLeft();
}

void TGridLayout::SetRowCount(int value) {
    value = std::max(value, 1);
    if (value <= FFixedRows) FFixedRows = value - 1;
    FRowHeights.resize(static_cast<size_t>(value), FDefaultRowHeight);
    ClampTopLeft();
}

void TGridLayout::SetFixedCols(int value) {
    if (value < 0 || value >= ColCount())
        throw EInvalidGridOperation("Fixed column count must be less than column count");
    FFixedCols = value;
    ClampTopLeft();
}

void TGridLayout::SetFixedRows(int value) {
    if (value < 0 || value >= RowCount())
        throw EInvalidGridOperation("Fixed row count must be less than row count");
    FFixedRows = value;
    ClampTopLeft();
}

void TGridLayout::SetDefaultColWidth(int value) {
    FDefaultColWidth = std::max(value, 0);
    std::fill(FColWidths.begin(), FColWidths.end(), FDefaultColWidth);
    ClampTopLeft();
}

void TGridLayout::SetDefaultRowHeight(int value) {
    FDefaultRowHeight = std::max(value, 0);
    std::fill(FRowHeights.begin(), FRowHeights.end(), FDefaultRowHeight);
    ClampTopLeft();
}

int TGridLayout::ColWidth(int col) const {
    if (col < 0 || col >= ColCount()) throw EInvalidGridOperation("Grid index out of range");
    return FColWidths[static_cast<size_t>(col)];
}

int TGridLayout::RowHeight(int row) const {
    if (row < 0 || row >= RowCount()) throw EInvalidGridOperation("Grid index out of range");
    return FRowHeights[static_cast<size_t>(row)];
}

void TGridLayout::SetColWidth(int col, int value) {
    ColWidth(col); // checks the index
    FColWidths[static_cast<size_t>(col)] = std::max(value, 0);
    ClampTopLeft();
}

void TGridLayout::SetRowHeight(int row, int value) {
    RowHeight(row);
    FRowHeights[static_cast<size_t>(row)] = std::max(value, 0);
    ClampTopLeft();
}

void TGridLayout::SetGridLineWidth(int value) {
    FGridLineWidth = std::max(value, 0);
    ClampTopLeft();
}

void TGridLayout::SetLines(bool vertical, bool horizontal) {
    FVertLines = vertical;
    FHorzLines = horizontal;
    ClampTopLeft();
}

void TGridLayout::SetClientSize(int width, int height) {
    FClientWidth = std::max(width, 0);
    FClientHeight = std::max(height, 0);
    ClampTopLeft();
}

// ------------------------------------------------------------------ one axis

int TGridLayout::MaxFirst(const std::vector<int>& sizes, int fixed, int lineWidth,
                          int client) const {
    int n = static_cast<int>(sizes.size());
    // The last line may be cut off.
    int room = client - Extent(sizes, 0, fixed, lineWidth) + lineWidth;
    int result = n - 1;
    int used = 0;
    for (int i = n - 1; i >= fixed; --i) {
        used += sizes[static_cast<size_t>(i)] + lineWidth;
        if (used > room) break;
        result = i;
    }
    return std::max(result, fixed);
}

int TGridLayout::VisibleCount(const std::vector<int>& sizes, int fixed, int lineWidth, int client,
                              int first) const {
    int n = static_cast<int>(sizes.size());
    if (first >= n) return 0;
    int room = client - Extent(sizes, 0, fixed, lineWidth);
    int count = 0;
    int used = 0;
    for (int i = first; i < n; ++i) {
        used += sizes[static_cast<size_t>(i)];
        if (used > room) break;
        ++count;
        used += lineWidth;
    }
    return std::max(count, 1);
}

int TGridLayout::Start(const std::vector<int>& sizes, int fixed, int lineWidth, int first,
                       int client, int index) const {
    int n = static_cast<int>(sizes.size());
    if (index < 0 || index >= n) return -1;
    int pos;
    if (index < fixed)
        pos = Extent(sizes, 0, index, lineWidth);
    else if (index < first)
        return -1;
    else
        pos = Extent(sizes, 0, fixed, lineWidth) + Extent(sizes, first, index, lineWidth);
    return pos < client ? pos : -1;
}

int TGridLayout::IndexAt(const std::vector<int>& sizes, int fixed, int lineWidth, int first,
                         int client, int pos) const {
    if (pos < 0 || pos >= client) return -1;
    int n = static_cast<int>(sizes.size());
    int edge = 0;
    for (int i = 0; i < fixed; ++i) {
        edge += sizes[static_cast<size_t>(i)] + lineWidth;
        if (pos < edge) return i;
    }
    for (int i = first; i < n; ++i) {
        edge += sizes[static_cast<size_t>(i)] + lineWidth;
        if (pos < edge) return i;
    }
    return -1;
}

// ----------------------------------------------------------------- scrolling

int TGridLayout::MaxLeftCol() const {
    return MaxFirst(FColWidths, FFixedCols, VertLineWidth(), FClientWidth);
}

int TGridLayout::MaxTopRow() const {
    return MaxFirst(FRowHeights, FFixedRows, HorzLineWidth(), FClientHeight);
}

bool TGridLayout::SetLeftCol(int value) {
    value = std::clamp(value, FFixedCols, MaxLeftCol());
    if (value == FLeftCol) return false;
    FLeftCol = value;
    return true;
}

bool TGridLayout::SetTopRow(int value) {
    value = std::clamp(value, FFixedRows, MaxTopRow());
    if (value == FTopRow) return false;
    FTopRow = value;
    return true;
}

bool TGridLayout::ClampTopLeft() {
    int left = std::clamp(FLeftCol, FFixedCols, MaxLeftCol());
    int top = std::clamp(FTopRow, FFixedRows, MaxTopRow());
    bool changed = left != FLeftCol || top != FTopRow;
    FLeftCol = left;
    FTopRow = top;
    return changed;
}

namespace {

// The first index that shows target whole, starting from first.
int FirstShowing(const std::vector<int>& sizes, int fixed, int lineWidth, int client, int first,
                 int target) {
    if (target < fixed) return first;
    if (target < first) return target;
    int room = client - Extent(sizes, 0, fixed, lineWidth);
    if (Extent(sizes, first, target, lineWidth) + sizes[static_cast<size_t>(target)] <= room)
        return first;
    int used = sizes[static_cast<size_t>(target)];
    int f = target;
    while (f - 1 >= fixed && used + lineWidth + sizes[static_cast<size_t>(f - 1)] <= room) {
        used += lineWidth + sizes[static_cast<size_t>(f - 1)];
        --f;
    }
    return f;
}

} // namespace

bool TGridLayout::ScrollInView(int col, int row) {
    bool moved = false;
    if (col >= 0 && col < ColCount())
        moved |= SetLeftCol(
            FirstShowing(FColWidths, FFixedCols, VertLineWidth(), FClientWidth, FLeftCol, col));
    if (row >= 0 && row < RowCount())
        moved |= SetTopRow(
            FirstShowing(FRowHeights, FFixedRows, HorzLineWidth(), FClientHeight, FTopRow, row));
    return moved;
}

int TGridLayout::VisibleColCount() const {
    return VisibleCount(FColWidths, FFixedCols, VertLineWidth(), FClientWidth, FLeftCol);
}

int TGridLayout::VisibleRowCount() const {
    return VisibleCount(FRowHeights, FFixedRows, HorzLineWidth(), FClientHeight, FTopRow);
}

int TGridLayout::FixedWidth() const {
    return Extent(FColWidths, 0, FFixedCols, VertLineWidth());
}
int TGridLayout::FixedHeight() const {
    return Extent(FRowHeights, 0, FFixedRows, HorzLineWidth());
}
int TGridLayout::TotalWidth() const {
    return Extent(FColWidths, 0, ColCount(), VertLineWidth());
}
int TGridLayout::TotalHeight() const {
    return Extent(FRowHeights, 0, RowCount(), HorzLineWidth());
}

// ------------------------------------------------------------ cells, pointer

int TGridLayout::ColLeft(int col) const {
    return Start(FColWidths, FFixedCols, VertLineWidth(), FLeftCol, FClientWidth, col);
}

int TGridLayout::RowTop(int row) const {
    return Start(FRowHeights, FFixedRows, HorzLineWidth(), FTopRow, FClientHeight, row);
}

TRect TGridLayout::CellRect(int col, int row) const {
    int x = ColLeft(col), y = RowTop(row);
    if (x < 0 || y < 0) return TRect();
    return Bounds(x, y, FColWidths[static_cast<size_t>(col)],
                  FRowHeights[static_cast<size_t>(row)]);
}

TGridCoord TGridLayout::MouseToCell(int x, int y) const {
    int col = IndexAt(FColWidths, FFixedCols, VertLineWidth(), FLeftCol, FClientWidth, x);
    int row = IndexAt(FRowHeights, FFixedRows, HorzLineWidth(), FTopRow, FClientHeight, y);
    if (col < 0 || row < 0) return {-1, -1};
    return {col, row};
}

namespace {

// The line after a shown scrollable cell within reach of pos.
bool LineHit(const std::vector<int>& sizes, int fixedExtent, int lineWidth, int first, int client,
             int pos, int& index, int& offset) {
    int range = lineWidth, back = 0;
    if (range < 7) {
        range = 7;
        back = (range - lineWidth) / 2;
    }
    int line = fixedExtent;
    int n = static_cast<int>(sizes.size());
    for (int i = first; i < n; ++i) {
        line += sizes[static_cast<size_t>(i)];
        if (line > client) break;
        if (pos >= line - back && pos <= line - back + range) {
            index = i;
            offset = line - pos;
            return true;
        }
        line += lineWidth;
    }
    return false;
}

} // namespace

TGridSizingHit TGridLayout::SizingHitAt(int x, int y, bool colSizing, bool rowSizing) const {
    TGridSizingHit hit;
    if (x < 0 || y < 0 || x >= FClientWidth || y >= FClientHeight) return hit;
    int bandBottom = FFixedRows > 0 ? FixedHeight() : std::min(TotalHeight(), FClientHeight);
    int bandRight = FFixedCols > 0 ? FixedWidth() : std::min(TotalWidth(), FClientWidth);
    if (colSizing && y < bandBottom &&
        LineHit(FColWidths, FixedWidth(), VertLineWidth(), FLeftCol, FClientWidth, x, hit.Index,
                hit.Offset)) {
        hit.Kind = TGridSizingHit::Column;
        return hit;
    }
    if (rowSizing && x < bandRight &&
        LineHit(FRowHeights, FixedHeight(), HorzLineWidth(), FTopRow, FClientHeight, y, hit.Index,
                hit.Offset)) {
        hit.Kind = TGridSizingHit::Row;
        return hit;
    }
    return TGridSizingHit();
}

TGridCoord TGridLayout::MoveTarget(int key, TShiftState shift, TGridCoord current,
                                   bool tabs) const {
    int firstCol = FFixedCols, lastCol = ColCount() - 1;
    int firstRow = FFixedRows, lastRow = RowCount() - 1;
    TGridCoord t = current;
    bool ctrl = shift.Contains(ssCtrl);
    switch (key) {
    case VK_UP:
        --t.Y;
        break;
    case VK_DOWN:
        ++t.Y;
        break;
    case VK_LEFT:
        --t.X;
        break;
    case VK_RIGHT:
        ++t.X;
        break;
    case VK_PRIOR:
        t.Y -= VisibleRowCount();
        break;
    case VK_NEXT:
        t.Y += VisibleRowCount();
        break;
    case VK_HOME:
        t.X = firstCol;
        if (ctrl) t.Y = firstRow;
        break;
    case VK_END:
        t.X = lastCol;
        if (ctrl) t.Y = lastRow;
        break;
    case VK_TAB:
        if (!tabs || shift.Contains(ssAlt)) return current;
        if (shift.Contains(ssShift)) {
            if (--t.X < firstCol) {
                t.X = lastCol;
                if (--t.Y < firstRow) t.Y = lastRow;
            }
        } else if (++t.X > lastCol) {
            t.X = firstCol;
            if (++t.Y > lastRow) t.Y = firstRow;
        }
        break;
    default:
        return current;
    }
    t.X = std::clamp(t.X, firstCol, lastCol);
    t.Y = std::clamp(t.Y, firstRow, lastRow);
    return t;
}

// ----------------------------------------------------------------- TGridCells

uint64_t TGridCells::Key(int col, int row) {
    if (col < 0 || row < 0) throw EInvalidGridOperation("Grid index out of range");
    return static_cast<uint64_t>(col) << 32 | static_cast<uint32_t>(row);
}

const std::string& TGridCells::Get(int col, int row) const {
    static const std::string empty;
    if (col < 0 || row < 0) return empty;
    auto it = FText.find(Key(col, row));
    return it == FText.end() ? empty : it->second;
}

TObject* TGridCells::Object(int col, int row) const {
    if (col < 0 || row < 0) return nullptr;
    auto it = FObjects.find(Key(col, row));
    return it == FObjects.end() ? nullptr : it->second;
}

void TGridCells::Set(int col, int row, const std::string& text) {
    uint64_t key = Key(col, row);
    if (text.empty())
        FText.erase(key);
    else
        FText[key] = text;
}

void TGridCells::SetObject(int col, int row, TObject* object) {
    uint64_t key = Key(col, row);
    if (!object)
        FObjects.erase(key);
    else
        FObjects[key] = object;
}

void TGridCells::Clear() {
    FText.clear();
    FObjects.clear();
}

} // namespace kardeno
