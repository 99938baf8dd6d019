/*
 * Lays out and paints a round lamp from two child shapes and a ring that the control draws itself.
 * The setters take a colour, a state or a ring width and repaint; state and disc colours reach the
 * disc through ShowState, while size and ring width reach both shapes through ArrangeShapes.
 * WndProc catches size messages, squares the control and arranges the shapes again.
 */
#include "components/led.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kardeno {

// A 20 x 20 LED with ring -1 gets left = top = 5 and a disc of 20 - 11 = 9 pixels a side; the
// highlight starts at 5 + 9/6 + 1 = 7 and is 9/4 = 2 pixels wide. Sizes can come out zero or
// negative here; PlaceShape deals with those.
TLedShapes LedShapes(int width, int height, int ringWidth) {
    TLedShapes s;
    int left = 0, top = 0, w = width, h = height;
    if (ringWidth < 0) {
        left = height / 4;
        top = width / 4;
        h = height - (2 * top + 1);
        w = width - (2 * left + 1);
    } else if (ringWidth > 0) {
        left = top = ringWidth;
        h = height - (2 * ringWidth + 1);
        w = width - (2 * ringWidth + 1);
    }
    s.Disc = Bounds(left, top, w, h);
    s.Highlight = Bounds(left + w / 6 + 1, top + h / 6 + 1, w / 4, h / 4);
    return s;
}

// Turns the angles of 120 and 150 degrees into pixel points, cut toward zero. At 20 x 20 both
// radii are 9 and Start is (4, 1), from 4.5 and 1.2.
TLedRadials LedShadowRadials(int width, int height) {
    const double rx = (width - 2) / 2.0;
    const double ry = (height - 2) / 2.0;
    const double a1 = 2 * std::numbers::pi / 3;
    const double a2 = 5 * std::numbers::pi / 6;
    auto trunc = [](double v) { return static_cast<int>(std::trunc(v)); };
    return {TPoint(trunc(rx * -std::cos(a1)), trunc(ry * (1 - std::sin(a1)))),
            TPoint(trunc(rx * (-1 - std::cos(a2))), trunc(ry * (1 - std::sin(a2))))};
}

int LedSquareSide(int width, int height) {
    return std::max(TLed::MinSide, std::min(width, height));
}

namespace {

// Gives a shape its rectangle; one with no area is hidden.
void PlaceShape(TShape* shape, const TRect& r) {
    const bool drawn = r.Width() > 0 && r.Height() > 0;
    shape->SetBounds(r.Left, r.Top, std::max(r.Width(), 0), std::max(r.Height(), 0));
    shape->SetVisible(drawn);
}

} // namespace

TLed::TLed(TComponent* AOwner) : TCustomControl(AOwner) {
    LedDisc = new TShape(this);
    LedDisc->SetParent(this);
    LedDisc->SetShape(stCircle);
    LedDisc->Brush()->Color = clYellow;
    LedDisc->Pen()->Color = clBlack;
    LedDisc->SetShowHint(false);
    LedDisc->SetParentShowHint(false);
    LedHighlight = new TShape(this);
    LedHighlight->SetParent(this);
    LedHighlight->SetShape(stCircle);
    LedHighlight->Brush()->Color = clSilver;
    LedHighlight->Pen()->Color = clSilver;
    LedHighlight->SetShowHint(false);
    LedHighlight->SetParentShowHint(false);
    // FLedOn starts false, so this counts as a change and ShowState colours the disc; LedDisc must
    // exist by now.
    SetbLedOn(true);
    SetBounds(Left(), Top(), 20, 20);
    ArrangeShapes();
}

void TLed::SetWidth(int value) {
    if (value == Width() || value < MinSide) return;
    SetBounds(Left(), Top(), value, value);
}

void TLed::SetHeight(int value) {
    if (value == Height() || value < MinSide) return;
    SetBounds(Left(), Top(), value, value);
    Repaint();
}

void TLed::SetBorderColor(TColor value) {
    if (value == FBorderColor) return;
    FBorderColor = value;
    Repaint();
}

void TLed::SetBorderShadowColor(TColor value) {
    if (value == FBorderShadowColor) return;
    FBorderShadowColor = value;
    LedHighlight->Pen()->Color = value;
    LedHighlight->Brush()->Color = value;
    Repaint();
}

void TLed::SetDisabledColor(TColor value) {
    if (value == FDisabledColor) return;
    FDisabledColor = value;
    ShowState();
}

void TLed::SetEnabledColor(TColor value) {
    if (value == FEnabledColor) return;
    FEnabledColor = value;
    ShowState();
}

void TLed::SetbLedOn(bool value) {
    if (value == FLedOn) return;
    FLedOn = value;
    ShowState();
}

void TLed::ShowState() {
    LedDisc->Brush()->Color = FLedOn ? FEnabledColor : FDisabledColor;
    Repaint();
}

// The highlight's brush is the only store of this colour, so a new BorderShadowColor shows up here
// too.
TColor TLed::LedBlinkColor() const {
    return static_cast<const TShape*>(LedHighlight)->Brush()->Color;
}

void TLed::SetLedBlinkColor(TColor value) {
    if (value == LedBlinkColor()) return;
    LedHighlight->Pen()->Color = value;
    LedHighlight->Brush()->Color = value;
    LedHighlight->Repaint();
}

void TLed::SetRingWidth(int value) {
    // At 20 pixels the widest ring is 8, which leaves a disc of 20 - 17 = 3. A later shrink can
    // leave no room at all; PlaceShape then hides the disc.
    if (value == FRingWidth || value < -1 || value > (Width() - 4) / 2) return;
    FRingWidth = value;
    ArrangeShapes();
    Repaint();
}

void TLed::ArrangeShapes() {
    const TLedShapes s = LedShapes(Width(), Height(), FRingWidth);
    PlaceShape(LedDisc, s.Disc);
    PlaceShape(LedHighlight, s.Highlight);
}

void TLed::DrawTo(TCanvas* canvas) {
    if (FRingWidth == 0) return;
    const int w = Width(), h = Height();
    canvas->Pen->Color = clBlack;
    canvas->Brush->Color = FBorderColor;
    canvas->Brush->Style = bsSolid;
    // Both radials go through the same point, which makes the pie a full ellipse. The wedge below
    // lies one pixel further in, so the black outline stays visible.
    canvas->Pie(0, 0, w - 1, h - 1, w / 4, h / 4, w / 4, h / 4);
    const TLedRadials r = LedShadowRadials(w, h);
    canvas->Pen->Color = FBorderShadowColor;
    canvas->Brush->Color = FBorderShadowColor;
    canvas->Pie(1, 1, w - 2, h - 2, r.Start.X, r.Start.Y, r.End.X, r.End.Y);
}

void TLed::Paint() {
    if (Showing()) DrawTo(Canvas());
}

void TLed::WndProc(TMessage& Message) {
    if (Message.Msg == WM_SIZE) {
        // Kept square; not passed on.
        const int side = LedSquareSide(LOWORD(static_cast<uintptr_t>(Message.LParam)),
                                       HIWORD(static_cast<uintptr_t>(Message.LParam)));
        // The test also ends the chain: a size message for the squared size finds nothing left to
        // change.
        if (side != Width() || side != Height()) SetBounds(Left(), Top(), side, side);
        // Needed even when the size already fits, because SetWidth and SetHeight leave the
        // arranging to this message.
        ArrangeShapes();
        Message.Result = 0;
        return;
    }
    TCustomControl::WndProc(Message);
}

} // namespace kardeno
