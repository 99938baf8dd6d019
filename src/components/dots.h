// TDotsSegment: a narrow cell of a segment read-out with a top and a bottom
// dot; the multi-digit read-out (digfloat.h) uses it as its decimal point.
//
// Like the segment cells (seg_7.h) it draws only on the canvas its owner
// hands it (DrawCanvas), at its own Left and Top, at once when a drawing
// property changes and when the owner paints it; the platform's own pass over
// window-less children does nothing for it. An invisible cell draws nothing
// (the owner's repaint clears it). A lit dot is filled in EnabledColor; an
// unlit one in DisabledColor, and not at all when that equals the
// background. Errors while drawing are swallowed. The least cell is 4 x 16.
#pragma once

#include "components/seg_7.h"

#include <cstdint>

namespace kardeno {

enum DotPosition { dpBoth, dpBottom, dpTop, dpNone };

// The ellipse boxes of the two dots, corner pairs as the cell gives them to
// the canvas (the bottom dot's box runs upwards). o = offset from the top
// and bottom edges, r = radius (0: sized from the width).
struct TDotBoxes {
    TRect Bottom;
    TRect Top;
};
TDotBoxes DotBoxes(int left, int top, int width, int height, int offset, int radius);
// OffSet v fits: with a radius, H >= 2v + 5r; without, H >= 2W + 2(v + 1) +
// (W + 1) div 2.
bool AcceptDotOffset(int v, int width, int height, int radius);
// DotRadius r fits: W >= 2r and H >= 2 OffSet + 5r.
bool AcceptDotRadius(int r, int width, int height, int offset);

class TDotsSegment : public TSegmentCell {
public:
    static constexpr int MinWidth = 4;
    static constexpr int MinHeight = 16;

    // The owner must be a windowed control; it becomes the parent.
    explicit TDotsSegment(TComponent* AOwner);
    const char* ClassName() const override { return "TDotsSegment"; }

    DotPosition Value() const { return FValue; }
    void SetValue(DotPosition value);
    // At least 4 wide and 16 high; they hide TControl's.
    void SetWidth(int v);
    void SetHeight(int v);
    uint16_t OffSet() const { return FOffSet; }
    void SetOffSet(uint16_t v);
    uint16_t DotRadius() const { return FDotRadius; }
    void SetDotRadius(uint16_t r);
    // Draws the cell on DrawCanvas now (Redraw and Repaint do the same).
    void DrawDots();
    // Shows the cell at left, or hides it (where it stands), drawing at once
    // as the digit cells do: the place it leaves is cleared to the
    // background and the new one drawn, so that the picture never holds the
    // point where it stood with the digits of another reading until the
    // owner's next paint.
    void Place(int left, bool visible);
    void Redraw() override { DrawDots(); }

protected:
    void EnabledChanged() override { DrawDots(); }
    void VisibleChanged() override;
    void WndProc(TMessage& Message) override;

private:
    void DrawDot(TCanvas* c, const TRect& box, bool lit);
    // Clears the cell's box at left to the background.
    void Erase(int left);
    // Fills the cell's box at left with the background on c.
    void ClearBox(TCanvas* c, int left);

    DotPosition FValue = dpBoth;
    uint16_t FOffSet = 0;
    uint16_t FDotRadius = 0;
};

} // namespace kardeno
