// Range cursors: two vertical cursor lines, a left and a right one, drawn in
// XOR over the graph beneath a transparent layer. The left one never lies
// right of the right one: setting it beyond the right one exchanges their
// roles. The user drags them with the mouse; every change is reported with
// OnChange, but not during a drag (its release reports once) and not inside
// a DisableOnChange / EnableOnChange bracket (its end reports once).
//
// Drawing. The pen is XOR in RGB(CursorColor) xor RGB(BackgroundColor), so
// the lines show in CursorColor on the background and drawing a line twice
// removes it. A setter draws at once: the line at the old column is drawn
// again (erased) and the new one drawn. When the layer is painted after the
// graph beneath was drawn again, or after it was hidden or could not draw,
// both lines are drawn without erasing. The XOR colour is taken at the first
// full redraw that finds a pixel of BackgroundColor on the surface, searching
// one band of about Width / 300 + 1 columns per paint (ScanBandColumns);
// until one is found nothing is drawn. A full-height line at column x
// covers rows 1 .. Height - 3; a short segment (small cursors) around row y
// covers rows y - 10 .. y + 10 within 1 .. Height - 3.
//
// The layer is made invisible at creation; a window shows it.
#pragma once

#include "core/global.h"
#include "platform/extctrls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

// ------------------------------------------------------------ positions

// The columns of a cursor pair as the setters keep them, without the
// control. Redraw runs where the control draws the change at once, Changed
// where it reports it; unset, nothing happens there.
class TRangeModel {
public:
    virtual ~TRangeModel() = default;

    // The control's size.
    int Width = 0;
    int Height = 0;
    // Pixel columns.
    int LeftCursorPos = 10;
    int RightCursorPos = 20;
    // The columns at which the cursors were drawn last.
    int nPrevLeft = 10;
    int nPrevRight = 20;
    // The rows around which the short segments (small cursors) are drawn,
    // and where they were drawn last.
    int nLeftRow = 0;
    int nRightRow = 0;
    int nPrevLeftRow = 0;
    int nPrevRightRow = 0;

    std::function<void()> Redraw;
    std::function<void()> Changed;

    // Nothing for the current column. A column beyond the right cursor
    // exchanges the roles: the left cursor takes the old right column, the
    // right one v. A column equal to the right one is accepted. Then Redraw
    // and Changed.
    void SetLeftCursorPos(int v);
    // The mirror image: a column left of the left cursor makes that the
    // right one and v the left one.
    void SetRightCursorPos(int v);

protected:
    void DoRedraw() const {
        if (Redraw) Redraw();
    }
    void DoChanged() const {
        if (Changed) Changed();
    }
};

// A full-height line's rows (1 .. height - 2, the end left out) and a short
// segment's around row y (y - 10 .. y + 11, both ends within 1 .. height -
// 2). Also used across the width for the horizontal cursors.
struct TLineSpan {
    int From = 0;
    int To = 0; // left out
    friend bool operator==(const TLineSpan&, const TLineSpan&) = default;
};
TLineSpan FullLineSpan(int extent);
TLineSpan ShortLineSpan(int centre, int extent);

// The first full redraw looks for a pixel of the background colour, one
// band of columns per attempt, the bands walking across the width: band b
// (1 .. ScanBandCount) of a control width wide spans the columns
// k (b - 1) + 1 .. k b + 1 (both included), k = (width + 300) div 300.
inline constexpr int ScanBandCount = 300;
struct TScanBand {
    int First = 0;
    int Last = 0;
    friend bool operator==(const TScanBand&, const TScanBand&) = default;
};
TScanBand ScanBandColumns(int width, int band);

// ------------------------------------------------------------ the control

class TRangeCursors : public TPaintBox {
public:
    explicit TRangeCursors(TComponent* AOwner);
    ~TRangeCursors() override;
    const char* ClassName() const override { return "TRangeCursors"; }

    // The columns; see TRangeModel. Both draw at once and report.
    int LeftCursorPos() const { return FModel->LeftCursorPos; }
    void SetLeftCursorPos(int value);
    int RightCursorPos() const { return FModel->RightCursorPos; }
    void SetRightCursorPos(int value);

    // The colour in which the cursors show on BackgroundColor (the colour
    // of the surface beneath, set by the windows to the display's). A
    // different colour is stored and the cursors drawn again in it.
    TColor CursorColor() const { return FCursorColor; }
    void SetCursorColor(TColor value);
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor value);

    // Holds OnChange back; EnableOnChange allows it again and reports once.
    void DisableOnChange();
    void EnableOnChange();
    // Fires OnChange unless no handler is set, it is already running, a
    // drag is under way or a bracket holds it back.
    void DoChange();

    TNotifyEvent OnChange;

    // --- state, for inspection
    bool bOnChangeEnabled() const { return FOnChangeEnabled; }
    bool bXorColorValid() const { return FXorColorValid; }
    TColor nXorPenColor() const { return FXorPenColor; }
    // 0 no drag, 1 the left cursor, 2 the right one.
    uint8_t DragState() const { return FDragState; }
    bool bDrawWholeNext() const { return FDrawWholeNext; }
    bool bSmallCursors() const { return FSmallCursors; }
    // The band the next search for a background pixel scans (1 .. 300).
    int nScanBand() const { return FScanBand; }
    const TRangeModel& Positions() const { return *FModel; }

    // Published names of the base that must not be used read this text;
    // other names read "".
    static const std::vector<std::string_view>& HiddenCursorProperties();
    static std::string HiddenProperty(std::string_view name);

protected:
    // For the descendants: a model of their own kind.
    TRangeCursors(TComponent* AOwner, std::unique_ptr<TRangeModel> model);
    TRangeModel& Model() { return *FModel; }
    const TRangeModel& Model() const { return *FModel; }

    // Runs before drawing (as the paint box's OnPaint): an unchanged
    // picture is drawn whole, without erasing.
    virtual void PaintHandler();
    void Paint() override;
    void BoundsChanged(bool moved, bool sized) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

    // The parent shows and the form is not minimised.
    bool CanDraw() const;
    // One cursor at column x: a full-height line, or the short segment
    // around row when small cursors are on.
    void DrawCursor(int x, int row);
    void DrawFullLine(int x);
    void DrawShortLine(int x, int y);

    bool FSmallCursors = false;
    bool FDrawWholeNext = false;
    TColor FXorPenColor = 0;
    uint8_t FDragState = 0;

private:
    std::unique_ptr<TRangeModel> FModel;
    bool FOnChangeEnabled = true;
    TColor FCursorColor = clBlack;
    TColor FBackgroundColor = clBtnFace;
    bool FXorColorValid = false;
    bool FSizeCursorShown = false;
    bool FInOnChange = false;
    // The lines are not on the screen (hidden, or a paint that could not
    // draw): nothing to erase at the next paint.
    bool FLinesOffScreen = true;
    int FSavedLeft = 0;
    int FSavedRight = 0;
    int FScanBand = 1;

    // Scans the band nScanBand, each column from row 1 down to row Height -
    // 1, for the first pixel of BackgroundColor, and moves on to the next
    // band; false when the band has none.
    bool FindBackgroundPixel(int& x, int& y);
};

} // namespace kardeno
