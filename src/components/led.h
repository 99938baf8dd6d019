// TLed: a small round indicator lamp, always square. A coloured disc (the
// `LedDisc` shape, EnabledColor while on, DisabledColor while off) sits in a
// ring drawn by the LED itself, with a small highlight spot (`LedHighlight`)
// near its top left.
//
// The ring: RingWidth -1 sizes it from the LED (a quarter of each side), 0
// leaves it out (the disc fills the control), n > 0 makes it n pixels wide.
// It is drawn as two pies: the whole ellipse in BorderColor with a black
// outline, then a shadow wedge in BorderShadowColor at the upper left.
//
// Size: Width and Height each set both sides (values below 8 are ignored).
// Any other resize keeps the LED square at the smaller of the two sides asked
// for, never below 8 pixels; the LED raises no resize event.
//
// BorderShadowColor and LedBlinkColor both colour the highlight; the last one
// set shows there. A disc or highlight that would be 0 pixels or less on a
// side (a wide ring on a small LED) is not drawn.
//
// The geometry is plain functions (LedShapes, LedShadowRadials) so that it is
// checked without a widget.
#pragma once

#include "platform/controls.h"
#include "platform/extctrls.h"

namespace kardeno {

// Where the disc and the highlight lie in a W x H LED with the given ring
// width (-1 automatic, 0 none, n > 0).
struct TLedShapes {
    TRect Disc;
    TRect Highlight;
    friend bool operator==(const TLedShapes&, const TLedShapes&) = default;
};
TLedShapes LedShapes(int width, int height, int ringWidth);

// The points the shadow wedge's start and end radials go through, for a
// W x H LED.
struct TLedRadials {
    TPoint Start;
    TPoint End;
    friend bool operator==(const TLedRadials&, const TLedRadials&) = default;
};
TLedRadials LedShadowRadials(int width, int height);

// The side a size message of w x h leaves the LED: the smaller one, never
// below 8.
int LedSquareSide(int width, int height);

class TLed : public TCustomControl {
public:
    static constexpr int MinSide = 8;

    explicit TLed(TComponent* AOwner);
    const char* ClassName() const override { return "TLed"; }

    // Owned child shapes.
    TShape* LedDisc = nullptr;
    TShape* LedHighlight = nullptr;

    // Both sides take the value; below 8 or unchanged: ignored.
    void SetWidth(int value);
    void SetHeight(int value);

    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value);
    // The shadow wedge of the ring and the highlight's pen and brush.
    TColor BorderShadowColor() const { return FBorderShadowColor; }
    void SetBorderShadowColor(TColor value);
    // The disc's colour while off.
    TColor DisabledColor() const { return FDisabledColor; }
    void SetDisabledColor(TColor value);
    // The disc's colour while on.
    TColor EnabledColor() const { return FEnabledColor; }
    void SetEnabledColor(TColor value);
    bool bLedOn() const { return FLedOn; }
    void SetbLedOn(bool value);
    // The highlight's brush colour; setting it colours the highlight only.
    TColor LedBlinkColor() const;
    void SetLedBlinkColor(TColor value);
    // -1 .. (Width - 4) div 2; other values are ignored.
    int RingWidth() const { return FRingWidth; }
    void SetRingWidth(int value);

    // Places the disc and the highlight for the current size and ring.
    void ArrangeShapes();
    // Draws the ring into canvas as Paint does (nothing for RingWidth 0).
    void DrawTo(TCanvas* canvas);

    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    // The LED raises no resize event.
    void Resize() override {}

private:
    void ShowState();
    TColor FBorderColor = clGray;
    TColor FDisabledColor = clTeal;
    TColor FEnabledColor = clYellow;
    TColor FBorderShadowColor = clSilver;
    bool FLedOn = false;
    int FRingWidth = -1;
};

} // namespace kardeno
