// TSevenSegment: one character cell of an LED-style segment read-out, and
// TSegmentCell, what it shares with the dots cell (dots.h).
//
// A cell has no window and no paint path of its own: its owner (a windowed
// control, which the cell takes as parent) hands it a canvas in DrawCanvas,
// and the cell draws there at its own Left and Top, in the owner's
// coordinates, whenever a drawing property changes and whenever the owner
// paints it (DrawSegments). Until DrawCanvas is set, or while the owner is not
// showing, nothing is drawn. The platform's own pass over window-less
// children does nothing for a cell (Paint is empty), so the owner alone
// decides the order in which overlapping cells are drawn.
//
// Unlit segments are drawn too, in DisabledColor, so that the unlit pattern
// shows faintly; DisabledColor equal to BackgroundColor makes them vanish. A
// disabled cell draws every segment in DisabledColor, the arrow in
// EnabledColor. An invisible cell fills its rectangle with BackgroundColor.
//
// Segments: 1 top (a), 2 upper right (b), 3 lower right (c), 4 bottom (d),
// 5 lower left (e), 6 upper left (f), 7 middle (g), 8 the centre stroke of
// TEightSegment (seg_8.h). Width and height keep the ratio 15 : 24; the least
// cell is 15 x 24.
//
// The geometry (line width, half height, polygons, arrow) and the glyph
// table are plain functions below. Every "rounded" is Round, halves to even.
#pragma once

#include "platform/controls.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kardeno {

enum TArrowType { atNone, atLeft, atRight };

// A filled polygon of at most seven points, without heap storage.
struct TSegmentShape {
    std::array<TPoint, 7> Points{};
    int Count = 0;
    void Add(int x, int y) { Points[static_cast<size_t>(Count++)] = TPoint(x, y); }
    std::vector<TPoint> ToVector() const {
        return std::vector<TPoint>(Points.begin(), Points.begin() + Count);
    }
};

// ------------------------------------------------------------------ geometry

// Line width lw: lineWidth when above 0, else 2 * min(W div 15, H div 24).
int SegmentLineWidth(int width, int height, int lineWidth);
// Half height b: (H - 1) div 2 - 1 for odd H, H div 2 - 2 for even H.
int SegmentHalfHeight(int height);
// lo = lw / 2, rounded (lw 3 gives 2, lw 5 gives 2).
int SegmentLineOffset(int lw);

// The seven segment polygons a..g (index 0..6) of the cell (L, T, W, H).
std::array<TSegmentShape, 7> SegmentShapes(int left, int top, int width, int height, int lineWidth);

// The centre stroke of an eight-segment cell: two pentagons around a lit
// middle bar, one hexagon across an unlit one.
struct TCentreStroke {
    std::array<TSegmentShape, 2> Pieces;
    int Count = 0;
};
TCentreStroke CentreStrokeShapes(int left, int top, int width, int height, int lineWidth,
                                 bool middleLit);

// The arrow size p (below 1: no arrow and no erase).
int ArrowSize(int width, int height, int lw);
// The arrow's shaft half thickness: p div 3 - 1 when p is above 4, else 0.
int ArrowShaftHalf(int p);
// atLeft/atRight: the seven-point arrow in the upper half of the cell;
// atNone: the rectangle that erases an earlier arrow, as a four-point
// polygon. Count 0 when the arrow size is below 1.
TSegmentShape ArrowShape(TArrowType arrow, int left, int top, int width, int height, int lineWidth);

// ---------------------------------------------------------------- the glyphs

// Bit i - 1 stands for segment i (1..8).
using TSegmentSet = uint8_t;
constexpr TSegmentSet SegmentBit(int segment) {
    return static_cast<TSegmentSet>(1u << (segment - 1));
}
// The character as a cell stores it: a..z upper-cased, all else unchanged.
char SegmentCharacter(char c);
// The lit segments a..g of a seven-segment cell (after upper-casing); none
// for characters outside the table, the blank included.
TSegmentSet SevenSegmentGlyph(char c);

// ---------------------------------------------------- the acceptance rules

// An enabled colour differs from the current one, the background and the
// disabled colour.
bool AcceptEnabledColor(TColor c, TColor enabled, TColor disabled, TColor background);
// A disabled colour differs from the current one and the enabled colour (it
// may equal the background).
bool AcceptDisabledColor(TColor c, TColor enabled, TColor disabled);
// A background colour differs from the current one and the enabled colour.
bool AcceptBackgroundColor(TColor c, TColor enabled, TColor background);
// A line width other than 0 is at least 2, at most 2/15 of the width and
// 1/12 of the height.
bool AcceptLineWidth(int v, int width, int height);
// The size message's fit of w x h (each first raised to the least cell):
// height h and width h * 0.625 when w > h * 0.625, else width w and height
// w * 1.6, rounded.
TSize FitSegmentCell(int w, int h);

// ----------------------------------------------------------------- the cells

// What every cell of a segment read-out shares: the three colours with their
// acceptance rules (a colour that is taken redraws the cell), the canvas
// the owner hands it, and no paint path of its own.
class TSegmentCell : public TGraphicControl {
public:
    const char* ClassName() const override { return "TSegmentCell"; }

    TColor EnabledColor() const { return FEnabledColor; }
    void SetEnabledColor(TColor c);
    TColor DisabledColor() const { return FDisabledColor; }
    void SetDisabledColor(TColor c);
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor c);

    // The canvas the cell draws on, in its owner's coordinates (not owned).
    TCanvas* DrawCanvas() const { return FDrawCanvas; }
    void SetDrawCanvas(TCanvas* canvas) { FDrawCanvas = canvas; }

    // Draws the cell on DrawCanvas now.
    virtual void Redraw() = 0;
    void Repaint() override { Redraw(); }

protected:
    // The owner must be a windowed control; it becomes the parent.
    TSegmentCell(TComponent* AOwner, int width, int height);
    // Nothing: the owner draws its cells (see above).
    void Paint() override {}
    // A parent and a canvas are set and the parent shows. A draw lost while
    // the parent is hidden marks the parent for painting when it shows.
    bool CanDraw();

private:
    TColor FEnabledColor = clRed;
    TColor FDisabledColor = clMaroon;
    TColor FBackgroundColor = clBlack;
    TCanvas* FDrawCanvas = nullptr;
};

class TSevenSegment : public TSegmentCell {
public:
    static constexpr int MinWidth = 15;
    static constexpr int MinHeight = 24;

    // The owner must be a windowed control; it becomes the parent.
    explicit TSevenSegment(TComponent* AOwner);
    const char* ClassName() const override { return "TSevenSegment"; }

    // The character shown, stored upper-cased (a..z only); redraws.
    char Value() const { return FValue; }
    virtual void SetValue(char c);
    // Width and height keep 15 : 24; values below 15 (24) give 15 (24) and
    // leave the other side. They hide TControl's, whose size goes through
    // the size message instead.
    void SetWidth(int v);
    void SetHeight(int v);
    // 0: automatic. Others see AcceptLineWidth; redraws when taken.
    int LineWidth() const { return FLineWidth; }
    void SetLineWidth(int v);
    // Only stored here; TEightSegment redraws for it.
    TArrowType Arrow() const { return FArrow; }
    virtual void SetArrow(TArrowType value) { FArrow = value; }

    // Element i (1..8) of the lit-segment table.
    bool SegmentOn(int segment) const { return (FSegmentOn & SegmentBit(segment)) != 0; }

    // Draws the cell on DrawCanvas now (Redraw and Repaint do the same).
    virtual void DrawSegments();
    void Redraw() override { DrawSegments(); }
    // Counts the draws that reached the canvas (tests and benchmarks).
    uint64_t DrawCount() const { return FDrawCount; }

    // Between HoldDrawing and ReleaseDrawing the cell only notes that it needs
    // drawing; the owner then draws the noted cells in its own order.
    void HoldDrawing() { FHoldDrawing = true; }
    // Ends the hold; true when a draw was noted (the cell has not drawn it).
    bool ReleaseDrawing();

protected:
    void WndProc(TMessage& Message) override;
    // The checks of every draw: CanDraw, not held.
    bool BeginDraw();
    void DrawInvisible(TCanvas* c);
    void DrawArrow(TCanvas* c);
    // Drawn after segments a..g and before an arrow; nothing here.
    virtual void DrawStrokes(TCanvas*) {}
    void DrawShape(TCanvas* c, const TSegmentShape& shape, TColor color);
    // Stores the upper-cased character and its segments a..g; false when it
    // equals the stored one.
    bool StoreValue(char c);

    TSegmentSet FSegmentOn = 0;
    bool FResizing = false;

private:
    char FValue = '0';
    TArrowType FArrow = atNone;
    int FLineWidth = 0;
    bool FHoldDrawing = false;
    bool FDrawNoted = false;
    uint64_t FDrawCount = 0;
};

} // namespace kardeno
