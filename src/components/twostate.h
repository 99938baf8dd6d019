// TTwoStateSwitch: an on/off push switch drawn like a small rocker with an
// indicator LED, with a caption beside it (the function generator's output
// switch).
//
// The switch is two parts it owns: CaptionLabel (an auto-sized transparent
// label) and SwitchBox (a paint box, 29 x 44 at creation, on which the body
// is drawn). A press on the body or the space bar toggles pOn; a press on the
// caption only takes the focus. Every change of pOn, by the user or by
// program code, fires OnOn or OnOff once, before the body repaints; assigning
// the current value does nothing. OnMouseDown fires for presses on either
// part, after the toggle, with the part's own coordinates; OnMouseMove and
// OnMouseUp fire over the body too (with the body as Sender).
//
// The switch is never smaller than 47 x 62: Width and Height below that are
// ignored, and any resize is raised to it. The caption goes on the side
// CaptionPosition names; a caption change centres the label across and
// arranges the parts again. A caption loses its accelerator marks: counting
// the ampersands, the first, third, ... are dropped and the second,
// fourth, ... are kept as "&&", which the label shows as one "&".
//
// The body's polygons and the placing of the parts are plain functions
// (SwitchPolygons, ArrangeSwitchParts, SwitchCaptionText) so that they are
// checked without a widget.
#pragma once

#include "platform/extctrls.h"
#include "platform/stdctrls.h"

#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

enum CaptionPos { cpTop, cpRight, cpBottom, cpLeft };

// The label text of a caption (the ampersand rule above).
std::string SwitchCaptionText(std::string_view caption);

// Where the label and the body go in a W x H switch, given their sizes.
struct TSwitchParts {
    TRect Label;
    TRect Body;
    friend bool operator==(const TSwitchParts&, const TSwitchParts&) = default;
};
TSwitchParts ArrangeSwitchParts(CaptionPos position, int width, int height, TSize label,
                                TSize body);

// The colours a body polygon is filled or outlined with.
enum class TSwitchInk {
    Face,   // clWindow, clBtnFace while disabled
    Text,   // clWindowText
    Window, // clWindow
    Shadow, // clBtnShadow
    Led,    // LedColor, enabled or not: a lit LED always shows on
};
struct TSwitchPolygon {
    std::vector<TPoint> Points;
    TSwitchInk Fill = TSwitchInk::Face;
    TSwitchInk Outline = TSwitchInk::Text;
    friend bool operator==(const TSwitchPolygon&, const TSwitchPolygon&) = default;
};
// The body of a W x H box in drawing order, off (the upper half pressed in)
// or on (the lower half pressed in), with or without the LED.
std::vector<TSwitchPolygon> SwitchPolygons(int width, int height, bool on, bool displayLed);
// The colour of an ink.
TColor SwitchInkColor(TSwitchInk ink, bool enabled, TColor ledColor);
// Draws the body into canvas.
void DrawSwitchBody(TCanvas* canvas, int width, int height, bool on, bool displayLed, bool enabled,
                    TColor ledColor);

// A focusable windowed control (tab stop) with its own surface for the parts.
class TTwoStateSwitch : public TCustomControl {
public:
    static constexpr int MinWidth = 47;
    static constexpr int MinHeight = 62;

    explicit TTwoStateSwitch(TComponent* AOwner);
    const char* ClassName() const override { return "TTwoStateSwitch"; }

    // Owned parts.
    TLabel* CaptionLabel = nullptr;
    TPaintBox* SwitchBox = nullptr;

    CaptionPos CaptionPosition() const { return FCaptionPosition; }
    void SetCaptionPosition(CaptionPos value);
    // OnOn when it becomes true, OnOff when it becomes false; the body
    // repaints.
    bool pOn() const { return FOn; }
    void SetpOn(bool value);
    bool DisplayLed() const { return FDisplayLed; }
    void SetDisplayLed(bool value);
    // The label's text (the ampersand rule applied).
    std::string Caption() const { return CaptionLabel->Caption(); }
    void SetCaption(const std::string& value);
    // The lit LED's colour (default red).
    TColor LedColor() const { return FLedColor; }
    void SetLedColor(TColor value);
    // Below 62 (47) ignored.
    void SetHeight(int value);
    void SetWidth(int value);

    // Places label and body for CaptionPosition.
    void ArrangeParts();
    // Draws the body on SwitchBox.
    void PaintSwitch();

    TNotifyEvent OnOn;
    TNotifyEvent OnOff;

    void WndProc(TMessage& Message) override;

protected:
    // Takes the focus (when it lacks it), then fires OnMouseDown.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // A space toggles pOn after OnKeyPress.
    void KeyPress(char& Key) override;
    void DoEnter() override;
    void DoExit() override;
    void EnabledChanged() override;
    void FontChanged() override;
    // The face; while the focus shows, a dotted frame around the body.
    void Paint() override;

private:
    void PartMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ApplyCaptionColor();
    CaptionPos FCaptionPosition = cpTop;
    bool FOn = false;
    bool FDisplayLed = true;
    TColor FLedColor = clRed;
};

} // namespace kardeno
