// TPxiExtTrigDlg: the eight PXI trigger lines (trigger source tsPxiExt)
// drawn as a small circuit: each line runs from its connector through a
// switch and an edge selector into an OR gate whose output is the trigger.
// Clicking a switch turns its line on or off; clicking an edge selector
// flips it between the rising and the falling edge.
//
// The caller (the trigger-source item of the oscilloscope) loads both masks
// before every showing, places and shows the dialog modally and, after OK,
// selects the PXI source and stores GetTrigSwitches and GetTrigSlopes. In
// both masks bit n (value 2^n) stands for line n, 0..7. One instance lives
// for the whole run.
//
// The picture is drawn in pixels of the paint box with the canvas's GDI
// rules. Its labels grow with the screen's pixels per inch while the rest
// does not, so everything right of them moves right by nPictureShift. The
// drawing and the hit test are plain functions of that shift.
#pragma once

#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

#include <array>
#include <cstdint>

namespace kardeno {

inline constexpr int PxiLineCount = 8;
using TPxiLineFlags = std::array<bool, PxiLineCount>;

// Nearest(70 x pixelsPerInch / 96 - 70), halves to even: 0 at 96, 18 at
// 120, 35 at 144.
int PxiPictureShift(int pixelsPerInch);

// What a click at a point of the paint box hits: the inside of line n's
// switch box or edge-selector box (their border pixels are outside).
enum class TPxiPart { None, Switch, Slope };
struct TPxiHit {
    TPxiPart Part = TPxiPart::None;
    int Line = -1;
    friend bool operator==(const TPxiHit&, const TPxiHit&) = default;
};
TPxiHit PxiHitTest(int x, int y, int shift);

// The whole picture on canvas, a paint box of width x height: per line its
// label, connector, stub, switch, wire (button-text colour when enabled,
// button-shadow when not) and edge selector; the OR gate; the sunken frame
// around the box; the output.
void DrawPxiPicture(TCanvas* canvas, int width, int height, int shift, const TPxiLineFlags& enabled,
                    const TPxiLineFlags& rising);

class TPxiExtTrigDlg : public TForm {
public:
    explicit TPxiExtTrigDlg(TComponent* AOwner);
    const char* ClassName() const override { return "TPxiExtTrigDlg"; }

    TPaintBox* PaintBox1; // the picture
    TLabel* Label1;       // the title
    TBitBtn* OKBtn;
    TBitBtn* CancelBtn;

    TPxiLineFlags TrigLineEnabled{}; // the line takes part in the trigger
    TPxiLineFlags TrigLineRising{};  // on its rising edge, else the falling one
    int nPictureShift = 0;

    void SetTrigSwitches(uint8_t mask);
    uint8_t GetTrigSwitches() const;
    void SetTrigSlopes(uint8_t mask);
    uint8_t GetTrigSlopes() const;
    // Invert the line's flag and repaint.
    void ToggleSwitch(int line);
    void ToggleSlope(int line);

    // Shift, sizes and places; every line enabled and rising.
    void FormCreate(TObject* Sender);
    // The picture on the paint box's canvas.
    void FormPaint(TObject* Sender);
    // Any button: toggles the switch or edge selector under the point.
    void PaintBox1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
};

} // namespace kardeno
