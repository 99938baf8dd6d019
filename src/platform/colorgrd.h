// TColorGrid: the 16 standard colours as a grid of 8 x 2 cells (index =
// row x 8 + column, black at 0, white at 15) with a foreground and a
// background choice. A left click chooses the foreground, a right click the
// background; either change fires OnChange. The chosen cells carry the marks
// "FG" and "BG" ("FB" when both fall on one cell) in bold, in black or white,
// whichever stands out on the cell.
#pragma once

#include "platform/controls.h"

#include <array>

namespace kardeno {

class TColorGrid : public TGraphicControl {
public:
    explicit TColorGrid(TComponent* AOwner);
    const char* ClassName() const override { return "TColorGrid"; }

    // The grid's colour of index 0..15 (outside: clNone).
    static TColor StandardColor(int index);
    // The cell index at client point (x, y), -1 outside the grid.
    int IndexAt(int x, int y) const;
    // The client rectangle of cell index.
    TRect CellRect(int index) const;

    // 0..15; other values are ignored. A change repaints and fires OnChange.
    int ForegroundIndex() const { return FForegroundIndex; }
    void SetForegroundIndex(int value);
    int BackgroundIndex() const { return FBackgroundIndex; }
    void SetBackgroundIndex(int value);
    TColor ForegroundColor() const { return StandardColor(FForegroundIndex); }
    TColor BackgroundColor() const { return StandardColor(FBackgroundIndex); }

    TNotifyEvent OnChange;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    int FForegroundIndex = 0;
    int FBackgroundIndex = 15;
};

} // namespace kardeno
