/*
 * Keeps the switch states twice, as flags for drawing and as text for the owner, and draws the
 * bank from the flags. A new text or a mouse press updates both forms, clears what lies beyond the
 * count, redraws the switches and then notifies. A new count also resizes the bank and repaints it
 * whole.
 */
#include "components/dipswits.h"

#include "platform/forms.h"
#include "platform/sysutils.h"

#include <algorithm>

namespace kardeno {

// Slots are 16 columns apart and 12 wide: switch 1 has Left 25 and Right 37, switch 2 has 41 and
// 53.
TRect DipSwitchSlot(int k) {
    return Rect(16 * k + 9, 11, 16 * k + 21, 36);
}

TRect DipSwitchKnob(int k, bool on) {
    const TRect slot = DipSwitchSlot(k);
    return on ? Rect(slot.Left, 11, slot.Right, 24) : Rect(slot.Left, 24, slot.Right, 36);
}

// With 7 switches the strip runs from x = 25 to 133. A press at x = 39, y = 20 is inside it but
// between slots 1 and 2, so the loop finds nothing and the result is 0.
int DipSwitchAt(int x, int y, int count) {
    if (y < 9 || y > 35 || x < DipSwitchSlot(1).Left || x > DipSwitchSlot(count).Right) return -1;
    for (int k = 1; k <= count; ++k) {
        const TRect slot = DipSwitchSlot(k);
        if (x >= slot.Left && x <= slot.Right) return k;
    }
    return 0;
}

std::string DipSwitchText(std::string_view text) {
    std::string s(text.substr(0, MaxDipSwitches));
    // After the cut this can only lengthen: "101" becomes "1010000000".
    s.resize(MaxDipSwitches, '0');
    return s;
}

// ------------------------------------------------------------ the bank

TDipSwitch::TDipSwitch(TComponent* AOwner) : TPaintBox(AOwner) {
    // Switch numbers start at 1 and text positions at 0, hence k - 1.
    for (int k = 1; k <= MaxDipSwitches; ++k)
        FSwitchOn[k] = k <= FCount && FSetting[static_cast<size_t>(k - 1)] == '1';
    SetBounds(Left(), Top(), 0, 0);
}

void TDipSwitch::SetBounds(int left, int top, int, int) {
    TPaintBox::SetBounds(left, top, DipSwitchWidth(FCount), DipSwitchHeight);
}

// Switches cleared here do not come back: going from 7 to 4 and back to 7 leaves 5 to 7 off.
void TDipSwitch::ClearBeyondCount() {
    for (int k = FCount + 1; k <= MaxDipSwitches; ++k) {
        FSwitchOn[k] = false;
        FSetting[static_cast<size_t>(k - 1)] = '0';
    }
}

void TDipSwitch::Changed() {
    if (OnChange) OnChange(this);
}

void TDipSwitch::SetnNrOfSwitches(int value) {
    if (value == FCount) return;
    FCount = std::clamp(value, MinDipSwitches, MaxDipSwitches);
    ClearBeyondCount();
    SetBounds(Left(), Top(), 0, 0);
    Repaint();
    Changed();
}

void TDipSwitch::SetstrSwitchSetting(const std::string& value) {
    const std::string text = DipSwitchText(value);
    // Compared in padded form, so "101" against a stored "1010000000" is no change.
    if (text == FSetting) return;
    FSetting = text;
    for (int k = 1; k <= FCount; ++k)
        FSwitchOn[k] = FSetting[static_cast<size_t>(k - 1)] == '1';
    ClearBeyondCount();
    DrawSwitches(Canvas());
    Changed();
}

void TDipSwitch::DrawFrame(TCanvas* canvas) {
    const int w = Width(), h = Height();
    canvas->Pen->Color = clBlack;
    canvas->Pen->Style = psSolid;
    canvas->Pen->Width = 1;
    canvas->Brush->Color = clRed;
    canvas->Brush->Style = bsSolid;
    canvas->Rectangle(0, 0, w - 1, h - 1);
    canvas->MoveTo(0, 11);
    canvas->LineTo(9, 11);
    canvas->LineTo(9, 42);
    canvas->LineTo(0, 42);
    canvas->Font->SetColor(clWhite);
    canvas->Font->SetName("Arial");
    // The layout is in fixed pixels, so the point size shrinks as the resolution grows: 8 at 96
    // pixels per inch, 4 at 192.
    canvas->Font->SetSize(static_cast<int>(Round(96.0L / Screen.PixelsPerInch() * 8)));
    canvas->Brush->Color = clRed;
    canvas->TextOut(16 * FCount + 25, 9, "ON");
    for (int k = 1; k <= FCount; ++k)
        canvas->TextOut(16 * k + 13, 38, IntToStr(k));
}

void TDipSwitch::DrawSwitches(TCanvas* canvas) {
    canvas->Pen->Style = psSolid;
    canvas->Pen->Width = 1;
    canvas->Brush->Style = bsSolid;
    canvas->Pen->Color = clBlack;
    canvas->Brush->Color = clMaroon;
    // Redrawing the whole slot wipes the knob from the half it may have left.
    for (int k = 1; k <= FCount; ++k)
        canvas->Rectangle(DipSwitchSlot(k));
    for (int k = 1; k <= FCount; ++k) {
        const bool on = FSwitchOn[k];
        canvas->Pen->Color = clBlack;
        canvas->Brush->Color = clSilver;
        canvas->Rectangle(DipSwitchKnob(k, on));
        // The bevel runs one pixel inside the knob, white at the left and top, grey at the right
        // and bottom.
        const int top = on ? 12 : 25, bottom = on ? 22 : 34;
        canvas->Pen->Color = clWhite;
        canvas->MoveTo(16 * k + 10, bottom);
        canvas->LineTo(16 * k + 10, top);
        canvas->LineTo(16 * k + 20, top);
        canvas->Pen->Color = clGray;
        canvas->MoveTo(16 * k + 19, top);
        canvas->LineTo(16 * k + 19, bottom);
        canvas->LineTo(16 * k + 10, bottom);
    }
}

void TDipSwitch::Paint() {
    // The frame is drawn from Width and Height, so the size is put right first.
    SetBounds(Left(), Top(), 0, 0);
    TPaintBox::Paint();
    TCanvas* c = Canvas();
    DrawFrame(c);
    DrawSwitches(c);
}

void TDipSwitch::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TPaintBox::MouseDown(Button, Shift, X, Y);
    const int k = DipSwitchAt(X, Y, FCount);
    // Only -1 leaves here; a 0 skips the flip but still redraws and notifies.
    if (k < 0) return;
    if (k > 0) {
        FSwitchOn[k] = !FSwitchOn[k];
        FSetting[static_cast<size_t>(k - 1)] = FSwitchOn[k] ? '1' : '0';
    }
    ClearBeyondCount();
    DrawSwitches(Canvas());
    Changed();
}

void TDipSwitch::WndProc(TMessage& Message) {
    if (Message.Msg == WM_SIZE) {
        // Corrects only a wrong size, so a size message caused by the correction finds nothing
        // more to do.
        if (Width() != DipSwitchWidth(FCount) || Height() != DipSwitchHeight)
            SetBounds(Left(), Top(), 0, 0);
        Message.Result = 0;
        return;
    }
    TPaintBox::WndProc(Message);
}

std::string TDipSwitch::HiddenProperty(std::string_view name) {
    static constexpr std::string_view names[] = {
        "Align", "Color",       "Cursor",     "DragCursor",     "DragMode",  "Enabled",  "Font",
        "Hint",  "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "Tag"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names) ? "nvt" : "";
}

} // namespace kardeno
