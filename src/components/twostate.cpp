/*
 * Draws and runs a two-position switch with a caption. The plain functions at the top turn sizes
 * and state into text, rectangles, polygons and colours; the control's methods feed them its
 * current properties and apply the results to the two child parts. Presses on the body and the
 * space bar meet in SetpOn, which stores the state, tells the handlers and repaints. Changes of
 * size, font, caption or caption position go through ArrangeParts, which reads the parts' current
 * sizes, so a part has to have its new size before that call.
 */
#include "components/twostate.h"

#include "platform/buttons.h"

#include <algorithm>

namespace kardeno {

// Counts ampersands over the whole caption, not per adjacent pair: "&Out" gives "Out", "R&&D"
// stays "R&&D", and "a&b&c" gives "ab&&c". Applying it to its own result changes nothing.
std::string SwitchCaptionText(std::string_view caption) {
    std::string out;
    int ampersands = 0;
    for (char ch : caption) {
        if (ch != '&') {
            out += ch;
        } else if (++ampersands % 2 == 0) {
            out += "&&";
        }
    }
    return out;
}

TSwitchParts ArrangeSwitchParts(CaptionPos position, int width, int height, TSize label,
                                TSize body) {
    // The + 1 rounds an odd remainder up, so the spare pixel goes to the left or top: a part 28
    // wide in 47 starts at 10.
    auto across = [width](int w) { return (width - w + 1) / 2; };
    auto down = [height](int h) { return (height - h + 1) / 2; };
    TPoint l, b;
    int bodyHeight = body.cy;
    switch (position) {
    case cpTop:
        l = TPoint(across(label.cx), 1);
        b = TPoint(across(body.cx), l.Y + label.cy + 3);
        // Only a caption on top makes the body fill the height that is left. In a height of 62
        // with a label 13 high, the body starts at 17 and gets 62 - 17 - 3 = 42. A tall label can
        // make this negative; the caller has to clamp it. The other positions return the body
        // height they were given.
        bodyHeight = height - b.Y - 3;
        break;
    case cpRight:
        b = TPoint(1, down(body.cy));
        l = TPoint(b.X + body.cx + 3, down(label.cy));
        break;
    case cpBottom:
        b = TPoint(across(body.cx), 3);
        l = TPoint(across(label.cx), b.Y + body.cy + 3);
        break;
    case cpLeft:
        l = TPoint(1, down(label.cy));
        b = TPoint(l.X + label.cx + 3, down(body.cy));
        break;
    }
    return {Bounds(l.X, l.Y, label.cx, label.cy), Bounds(b.X, b.Y, body.cx, bodyHeight)};
}

std::vector<TSwitchPolygon> SwitchPolygons(int width, int height, bool on, bool displayLed) {
    using P = TPoint;
    using enum TSwitchInk;
    // k sets the row where the two halves of the rocker meet: k + 2 when off, k + 4 when on. For a
    // 29 x 44 box k is 19, so the halves meet at row 21 or 23.
    const int W = width, H = height, k = (H - 5) / 2;
    // The order matters, because each filled polygon covers what lies under it. The frame and the
    // dark well come first, then the faces, and the LED after the face it sits on.
    std::vector<TSwitchPolygon> p{
        {{P(3, 3), P(W - 3, 3), P(W - 3, H - 3), P(3, H - 3)}, Window, Text},
        {{P(5, 5), P(W - 5, 5), P(W - 5, H - 5), P(5, H - 5)}, Text, Text},
    };
    if (!on) {
        p.push_back({{P(5, 8), P(W - 8, 8), P(W - 6, 6), P(7, 6)}, Face, Text});
        p.push_back({{P(5, 8), P(W - 8, 8), P(W - 8, k + 2), P(5, k + 2)}, Face, Text});
        p.push_back({{P(1, k + 13), P(W - 12, k + 13), P(W - 8, k + 2), P(5, k + 2)}, Face, Text});
        // The unlit LED is filled with the face colour, so only its outline shows and the LED
        // colour plays no part.
        if (displayLed)
            p.push_back(
                {{P(8, k + 5), P(W - 12, k + 5), P(W - 15, k + 10), P(5, k + 10)}, Face, Text});
        p.push_back({{P(1, k + 13), P(W - 12, k + 13), P(W - 6, H - 6), P(7, H - 6)}, Face, Text});
        p.push_back(
            {{P(W - 5, 5), P(W - 8, 8), P(W - 8, k + 2), P(W - 12, k + 13), P(W - 5, H - 5)},
             Shadow,
             Text});
    } else {
        p.push_back({{P(7, 6), P(W - 6, 6), P(W - 12, 12), P(1, 12)}, Face, Text});
        p.push_back({{P(1, 12), P(W - 12, 12), P(W - 8, k + 4), P(5, k + 4)}, Face, Text});
        p.push_back({{P(5, H - 8), P(W - 8, H - 8), P(W - 8, k + 4), P(5, k + 4)}, Face, Text});
        p.push_back(
            {{P(W - 5, 5), P(W - 12, 12), P(W - 8, k + 4), P(W - 8, H - 8), P(W - 5, H - 5)},
             Shadow,
             Text});
        p.push_back({{P(6, H - 7), P(W - 8, H - 7), P(W - 7, H - 6), P(7, H - 6), P(6, H - 7)},
                     Shadow,
                     Shadow});
        if (displayLed)
            p.push_back(
                {{P(8, k + 7), P(W - 11, k + 7), P(W - 11, H - 11), P(8, H - 11)}, Led, Text});
    }
    return p;
}

TColor SwitchInkColor(TSwitchInk ink, bool enabled, TColor ledColor) {
    switch (ink) {
    case TSwitchInk::Face:
        return enabled ? clWindow : clBtnFace;
    case TSwitchInk::Text:
        return clWindowText;
    case TSwitchInk::Window:
        return clWindow;
    case TSwitchInk::Shadow:
        return clBtnShadow;
    case TSwitchInk::Led:
        // The lit LED shows what the switch drives, also while the switch
        // is locked: a disabled switch keeps its colour (the face and the
        // caption show that it is locked).
        return ledColor;
    }
    // Reached only by a value outside the enumeration.
    return clWindowText;
}

void DrawSwitchBody(TCanvas* canvas, int width, int height, bool on, bool displayLed, bool enabled,
                    TColor ledColor) {
    canvas->Pen->Style = psSolid;
    canvas->Pen->Width = 1;
    canvas->Brush->Style = bsSolid;
    for (const TSwitchPolygon& p : SwitchPolygons(width, height, on, displayLed)) {
        canvas->Pen->Color = SwitchInkColor(p.Outline, enabled, ledColor);
        canvas->Brush->Color = SwitchInkColor(p.Fill, enabled, ledColor);
        canvas->Polygon(p.Points);
    }
}

// ------------------------------------------------------------ the switch

TTwoStateSwitch::TTwoStateSwitch(TComponent* AOwner) : TCustomControl(AOwner) {
    CaptionLabel = new TLabel(this);
    CaptionLabel->SetParent(this);
    CaptionLabel->SetAutoSize(true);
    CaptionLabel->SetTransparent(true);
    CaptionLabel->SetParentColor(false);
    CaptionLabel->SetShowHint(false);
    CaptionLabel->SetParentShowHint(false);
    CaptionLabel->SetLeft(1);
    CaptionLabel->SetTop(1);
    SwitchBox = new TPaintBox(this);
    SwitchBox->SetParent(this);
    SwitchBox->SetShowHint(false);
    SwitchBox->SetParentShowHint(false);
    SwitchBox->SetBounds(1, CaptionLabel->Top() + CaptionLabel->Height() + 3, 29, 44);
    SetTabStop(true);
    // Both parts share one press handler, which tells them apart by Sender.
    auto partDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        PartMouseDown(Sender, Button, Shift, X, Y);
    };
    CaptionLabel->OnMouseDown = partDown;
    SwitchBox->OnMouseDown = partDown;
    // The switch's move and release events fire over the body as well.
    SwitchBox->OnMouseMove = [this](TObject* Sender, TShiftState Shift, int X, int Y) {
        if (OnMouseMove) OnMouseMove(Sender, Shift, X, Y);
    };
    SwitchBox->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                  int Y) {
        if (OnMouseUp) OnMouseUp(Sender, Button, Shift, X, Y);
    };
    SwitchBox->OnPaint = [this](TObject*) { PaintSwitch(); };
    SetBounds(Left(), Top(), MinWidth, MinHeight);
}

void TTwoStateSwitch::SetCaptionPosition(CaptionPos value) {
    if (value == FCaptionPosition) return;
    FCaptionPosition = value;
    ArrangeParts();
}

void TTwoStateSwitch::SetpOn(bool value) {
    if (value == FOn) return;
    // The state is stored before the handlers run, so they read the new value, and a handler may
    // call SetpOn again. The repaint comes last and shows whatever state the handlers left.
    FOn = value;
    if (value) {
        if (OnOn) OnOn(this);
    } else if (OnOff) {
        OnOff(this);
    }
    SwitchBox->Repaint();
}

void TTwoStateSwitch::SetDisplayLed(bool value) {
    if (value == FDisplayLed) return;
    FDisplayLed = value;
    Repaint();
}

void TTwoStateSwitch::SetCaption(const std::string& value) {
    // The label holds the filtered text. As filtering that text again leaves it unchanged, an
    // equal value can be skipped without losing an update.
    if (value == CaptionLabel->Caption()) return;
    CaptionLabel->SetCaption(SwitchCaptionText(value));
    CaptionLabel->SetLeft((Width() - CaptionLabel->Width() + 1) / 2);
    // A caption beside the body stays beside it.
    ArrangeParts();
}

void TTwoStateSwitch::SetLedColor(TColor value) {
    if (value == FLedColor) return;
    FLedColor = value;
    Repaint();
}

void TTwoStateSwitch::SetHeight(int value) {
    if (value < MinHeight) return;
    SetBounds(Left(), Top(), Width(), value);
    ArrangeParts();
    Repaint();
}

void TTwoStateSwitch::SetWidth(int value) {
    if (value < MinWidth) return;
    SetBounds(Left(), Top(), value, Height());
    ArrangeParts();
    Repaint();
}

void TTwoStateSwitch::ArrangeParts() {
    // A part can still be null while the constructor runs; such a call places nothing.
    if (!CaptionLabel || !SwitchBox) return;
    const TSwitchParts p = ArrangeSwitchParts(FCaptionPosition, Width(), Height(),
                                              {CaptionLabel->Width(), CaptionLabel->Height()},
                                              {SwitchBox->Width(), SwitchBox->Height()});
    CaptionLabel->SetBounds(p.Label.Left, p.Label.Top, CaptionLabel->Width(),
                            CaptionLabel->Height());
    // The body's height is read back from the box on the next call, so a height set under a top
    // caption carries over to the other positions. The clamp covers a label too tall for the
    // switch: 60 high in 62 would give -5.
    SwitchBox->SetBounds(p.Body.Left, p.Body.Top, p.Body.Width(), std::max(p.Body.Height(), 0));
}

void TTwoStateSwitch::PaintSwitch() {
    if (!SwitchBox) return;
    DrawSwitchBody(SwitchBox->Canvas(), SwitchBox->Width(), SwitchBox->Height(), FOn, FDisplayLed,
                   Enabled(), FLedColor);
}

void TTwoStateSwitch::PartMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                    int Y) {
    // The toggle ignores which button was pressed, and its handlers run before the switch takes
    // the focus.
    if (Sender == SwitchBox) SetpOn(!FOn);
    MouseDown(Button, Shift, X, Y);
}

void TTwoStateSwitch::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Focus is taken before the inherited call, so a press handler run from there already finds
    // the switch focused.
    if (!Focused()) SetFocus();
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TTwoStateSwitch::KeyPress(char& Key) {
    TCustomControl::KeyPress(Key);
    // Key is passed by reference and tested after the inherited call, so a key handler that
    // replaces the space prevents the toggle.
    if (Key == ' ') SetpOn(!FOn);
}

void TTwoStateSwitch::DoEnter() {
    TCustomControl::DoEnter();
    // The focus frame is drawn only in Paint, so a change of focus needs a repaint of the whole
    // switch, not just of the body.
    Repaint();
}

void TTwoStateSwitch::Paint() {
    TCustomControl::Paint();
    if (!SwitchBox || !FocusShown()) return;
    // Two pixels round the body.
    DrawKeyMark(Canvas(),
                TRect(SwitchBox->Left() - 2, SwitchBox->Top() - 2,
                      SwitchBox->Left() + SwitchBox->Width() + 2,
                      SwitchBox->Top() + SwitchBox->Height() + 2),
                clBtnText);
}

void TTwoStateSwitch::DoExit() {
    Repaint();
    TCustomControl::DoExit();
}

void TTwoStateSwitch::ApplyCaptionColor() {
    CaptionLabel->Font()->SetColor(Enabled() ? clBtnText : clGrayText);
}

void TTwoStateSwitch::EnabledChanged() {
    TCustomControl::EnabledChanged();
    if (!CaptionLabel) return;
    // The body needs no such step, since PaintSwitch reads the enabled state at each drawing.
    ApplyCaptionColor();
    Repaint();
}

void TTwoStateSwitch::FontChanged() {
    TCustomControl::FontChanged();
    if (!CaptionLabel || !SwitchBox) return;
    CaptionLabel->SetFont(*Font());
    // Must follow SetFont, which brings in the switch's own font colour in place of the enabled or
    // grey one.
    ApplyCaptionColor();
    SwitchBox->SetFont(*Font());
    SwitchBox->SetTop(CaptionLabel->Top() + CaptionLabel->Height() + 3);
    ArrangeParts();
    Repaint();
}

void TTwoStateSwitch::WndProc(TMessage& Message) {
    if (Message.Msg == WM_SIZE) {
        const int w = LOWORD(static_cast<uintptr_t>(Message.LParam));
        const int h = HIWORD(static_cast<uintptr_t>(Message.LParam));
        // A size below the minimum is raised per dimension: 30 x 100 becomes 47 x 100. A size
        // message caused by this call already meets the minimum, so the correction does not
        // repeat.
        if (w < MinWidth || h < MinHeight)
            SetBounds(Left(), Top(), std::max(w, MinWidth), std::max(h, MinHeight));
        // Works from the control's current size, not from the message's. The message ends here and
        // the inherited handler does not get it.
        ArrangeParts();
        Message.Result = 0;
        return;
    }
    TCustomControl::WndProc(Message);
}

} // namespace kardeno
