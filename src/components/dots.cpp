/*
 * Works out where two dots go in a cell and paints them, lit or unlit. Setters that accept a new
 * value end in DrawDots, which clears the cell before painting the bottom and then the top dot.
 * Place also clears the box that the cell leaves when it moves or is hidden.
 */
#include "components/dots.h"

#include "platform/messages.h"

#include <algorithm>
#include <exception>

namespace kardeno {

// In a 10 by 40 cell with offset 2 and radius 3, the bottom box spans rows 31 to 37 and the top
// one rows 3 to 9, both in columns 2 to 8 of the cell.
TDotBoxes DotBoxes(int L, int T, int W, int H, int o, int r) {
    if (r > 0)
        return {TRect(L + W / 2 - r, T + H - o - 2 * r - 1, L + W / 2 + r, T + H - o - 1),
                TRect(L + W / 2 - r, T + o + 2 * r + 1, L + W / 2 + r, T + o + 1)};
    // Without a radius the top dot is two pixels narrower than the bottom
    // one, and on a tall cell also two pixels shorter.
    const int size = H >= 2 * W + 2 ? W : H / 3;
    // A cell 10 wide and 22 high gets sizes 10 and 8; at 21 high both are 21 / 3 = 7.
    const int topSize = H >= 2 * W + 2 ? W - 2 : H / 3;
    return {TRect(L, T + H - o - 1, L + W, T + H - o - 1 - size),
            TRect(L + 1, T + o + 1, L + W - 1, T + o + 1 + topSize)};
}

bool AcceptDotOffset(int v, int W, int H, int r) {
    if (r > 0) return H >= 2 * v + 5 * r;
    return H >= 2 * W + 2 * (v + 1) + (W + 1) / 2;
}

bool AcceptDotRadius(int r, int W, int H, int offset) {
    return W >= 2 * r && H >= 2 * offset + 5 * r;
}

TDotsSegment::TDotsSegment(TComponent* AOwner) : TSegmentCell(AOwner, MinWidth, MinHeight) {}

void TDotsSegment::SetValue(DotPosition value) {
    if (value == FValue) return;
    FValue = value;
    DrawDots();
}

void TDotsSegment::SetWidth(int v) {
    if (v == Width()) return;
    TGraphicControl::SetBounds(Left(), Top(), std::max(v, MinWidth), Height());
    DrawDots();
}

void TDotsSegment::SetHeight(int v) {
    if (v == Height()) return;
    TGraphicControl::SetBounds(Left(), Top(), Width(), std::max(v, MinHeight));
    DrawDots();
}

void TDotsSegment::SetOffSet(uint16_t v) {
    // A value that does not fit is dropped silently. The test uses the present radius, so order
    // matters: in a cell 30 high, going from offset 10 and radius 2 to offset 0 and radius 5 needs
    // the offset set first, as radius 5 with offset 10 would ask for 45.
    if (v == FOffSet || !AcceptDotOffset(v, Width(), Height(), FDotRadius)) return;
    FOffSet = v;
    DrawDots();
}

void TDotsSegment::SetDotRadius(uint16_t r) {
    if (r == FDotRadius || !AcceptDotRadius(r, Width(), Height(), FOffSet)) return;
    FDotRadius = r;
    DrawDots();
}

void TDotsSegment::VisibleChanged() {
    TGraphicControl::VisibleChanged();
    if (Visible()) DrawDots();
}

void TDotsSegment::WndProc(TMessage& Message) {
    if (Message.Msg != WM_SIZE) {
        TGraphicControl::WndProc(Message);
        return;
    }
    Message.Result = 0;
    if (Width() < MinWidth || Height() < MinHeight)
        TGraphicControl::SetBounds(Left(), Top(), std::max(Width(), MinWidth),
                                   std::max(Height(), MinHeight));
}

// Showing a hidden cell draws it through VisibleChanged; only a move while shown needs the
// DrawDots below. That comes after Erase, because the old and new boxes may overlap and clearing
// later would cut into the new dots.
void TDotsSegment::Place(int left, bool visible) {
    const bool wasShown = Visible();
    const int wasAt = Left();
    if (visible) SetLeft(left);
    SetVisible(visible); // drawn when it shows again
    if (wasShown && (!visible || wasAt != Left())) Erase(wasAt);
    if (visible && wasShown && wasAt != Left()) DrawDots();
}

// Does not test Visible, since Place calls it after hiding the cell.
void TDotsSegment::Erase(int left) {
    if (!CanDraw()) return;
    try {
        ClearBox(DrawCanvas(), left);
    } catch (const std::exception&) {
        // The owner's next paint clears it.
    }
}

// The pen takes the background colour too, as Rectangle outlines with it. DrawDot relies on the
// modes and styles set here.
void TDotsSegment::ClearBox(TCanvas* c, int left) {
    c->Pen->Mode = pmCopy;
    c->Pen->Style = psSolid;
    c->Pen->Width = 1;
    c->Brush->Style = bsSolid;
    c->Pen->Color = BackgroundColor();
    c->Brush->Color = BackgroundColor();
    c->Rectangle(left, Top(), left + Width(), Top() + Height());
}

void TDotsSegment::DrawDot(TCanvas* c, const TRect& box, bool lit) {
    if (!lit && DisabledColor() == BackgroundColor()) return;
    c->Pen->Color = lit ? EnabledColor() : DisabledColor();
    c->Brush->Color = c->Pen->Color;
    c->Ellipse(box);
}

void TDotsSegment::DrawDots() {
    if (!Visible() || !CanDraw()) return;
    try {
        TCanvas* c = DrawCanvas();
        ClearBox(c, Left());
        const TDotBoxes boxes = DotBoxes(Left(), Top(), Width(), Height(), FOffSet, FDotRadius);
        // A disabled cell shows both dots unlit, whatever its value.
        DrawDot(c, boxes.Bottom, Enabled() && (FValue == dpBoth || FValue == dpBottom));
        DrawDot(c, boxes.Top, Enabled() && (FValue == dpBoth || FValue == dpTop));
    } catch (const std::exception&) {
        // A failed draw leaves the cell as it was; the next paint tries again.
    }
}

} // namespace kardeno
