/*
 * Draws a palette of sixteen fixed colours and turns clicks into a foreground or background
 * choice. MouseDown maps the point to an index through IndexAt and passes it to a setter, which
 * stores it, asks for a repaint and fires OnChange. Paint walks the same indices through CellRect,
 * so drawing and hit testing share one row-by-column numbering.
 */
#include "platform/colorgrd.h"

namespace kardeno {

namespace {

constexpr std::array<TColor, 16> StandardColors{
    clBlack, clMaroon, clGreen, clOlive,  clNavy, clPurple,  clTeal, clSilver,
    clGray,  clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};
constexpr int Columns = 8;
constexpr int Rows = 2;

} // namespace

TColorGrid::TColorGrid(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 100, 100);
}

TColor TColorGrid::StandardColor(int index) {
    if (index < 0 || index > 15) return clNone;
    return StandardColors[static_cast<size_t>(index)];
}

TRect TColorGrid::CellRect(int index) const {
    int col = index % Columns, row = index / Columns;
    // Multiplying before dividing spreads the rounding, and neighbours share an edge: at width 100
    // column 2 spans 25 to 37 and column 3 starts at 37.
    return Rect(col * Width() / Columns, row * Height() / Rows, (col + 1) * Width() / Columns,
                (row + 1) * Height() / Rows);
}

int TColorGrid::IndexAt(int x, int y) const {
    // This also keeps the divisions below from meeting a zero width or height.
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return -1;
    return (y * Rows / Height()) * Columns + x * Columns / Width();
}

void TColorGrid::SetForegroundIndex(int value) {
    if (value < 0 || value > 15 || value == FForegroundIndex) return;
    FForegroundIndex = value;
    Invalidate();
    if (OnChange) OnChange(this);
}

void TColorGrid::SetBackgroundIndex(int value) {
    if (value < 0 || value > 15 || value == FBackgroundIndex) return;
    FBackgroundIndex = value;
    Invalidate();
    if (OnChange) OnChange(this);
}

void TColorGrid::Paint() {
    TCanvas* c = Canvas();
    c->Font->Assign(*Font());
    TFontStyles bold;
    bold.Include(fsBold);
    c->Font->SetStyle(bold);
    for (int i = 0; i < 16; ++i) {
        TRect r = CellRect(i);
        c->Brush->Style = bsSolid;
        c->Brush->Color = StandardColors[static_cast<size_t>(i)];
        c->Pen->Color = clBlack;
        c->Rectangle(r);
        std::string mark;
        if (i == FForegroundIndex && i == FBackgroundIndex)
            mark = "FB";
        else if (i == FForegroundIndex)
            mark = "FG";
        else if (i == FBackgroundIndex)
            mark = "BG";
        if (mark.empty()) continue;
        TColor cell = StandardColors[static_cast<size_t>(i)];
        // Weighted brightness, at most 2550: red gives 765 and gets white text, lime gives 1530
        // and gets black.
        int light = GetRValue(cell) * 3 + GetGValue(cell) * 6 + GetBValue(cell);
        c->Font->SetColor(light > 1000 ? clBlack : clWhite);
        // The mark is drawn without a background box; the next cell sets the brush solid again.
        c->Brush->Style = bsClear;
        TSize size = c->TextExtent(mark);
        c->TextOut(r.Left + (r.Width() - size.cx) / 2, r.Top + (r.Height() - size.cy) / 2, mark);
    }
}

void TColorGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    int index = IndexAt(X, Y);
    if (index < 0) return;
    if (Button == mbLeft)
        SetForegroundIndex(index);
    else if (Button == mbRight)
        SetBackgroundIndex(index);
}

} // namespace kardeno
