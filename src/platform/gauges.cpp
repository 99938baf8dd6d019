/*
 * Draws a progress gauge and a two-part spin button on the canvas of a control library. Each gauge
 * setter compares the new value with the stored one, stores a change and ends in Changed, while
 * Paint derives the whole picture afresh from the fields through PercentDone and Text. The spin
 * button is a small state machine over FPressed, FPointerOver and one timer: a press sets all
 * three, movement toggles FPointerOver, and Release puts them back to rest. Mouse, timer and
 * keyboard all reach the event handlers through ClickPart.
 */
#include "platform/gauges.h"

#include "platform/timer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace kardeno {

namespace {

constexpr unsigned InitRepeatPause = 400; // ms before the first repeat
constexpr unsigned RepeatPause = 100;     // ms between repeats

// A raised (or, pressed, sunken) button face filling r.
void DrawFace(TCanvas* c, const TRect& r, bool down) {
    c->Brush->Style = bsSolid;
    c->Brush->Color = clBtnFace;
    c->FillRect(r);
    // Below two pixels either way there is no room for opposite edges, so only the plain face is
    // filled.
    if (r.Width() < 2 || r.Height() < 2) return;
    TColor light = down ? cl3DDkShadow : clBtnHighlight;
    TColor dark = down ? clBtnHighlight : cl3DDkShadow;
    c->Brush->Color = light;
    c->FillRect(Rect(r.Left, r.Top, r.Right - 1, r.Top + 1));
    c->FillRect(Rect(r.Left, r.Top, r.Left + 1, r.Bottom - 1));
    // Drawn after the light edges and over the full length, so the top right and bottom left
    // corners come out in this colour.
    c->Brush->Color = dark;
    c->FillRect(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
    c->FillRect(Rect(r.Right - 1, r.Top, r.Right, r.Bottom));
    if (!down && r.Width() > 3 && r.Height() > 3) {
        c->Brush->Color = clBtnShadow;
        c->FillRect(Rect(r.Left + 1, r.Bottom - 2, r.Right - 1, r.Bottom - 1));
        c->FillRect(Rect(r.Right - 2, r.Top + 1, r.Right - 1, r.Bottom - 1));
    }
}

} // namespace

// --------------------------------------------------------------------- TGauge

TGauge::TGauge(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 100, 100);
}

void TGauge::Changed() {
    Repaint();
}

void TGauge::SetKind(TGaugeKind value) {
    if (value == FKind) return;
    FKind = value;
    Changed();
}

void TGauge::SetShowText(bool value) {
    if (value == FShowText) return;
    FShowText = value;
    Changed();
}

void TGauge::SetTextFormat(const std::string& value) {
    if (value == FTextFormat) return;
    FTextFormat = value;
    Changed();
}

// Replaces every placeholder, resuming the search behind the inserted digits. With "%%1" at 100
// percent the result "%100" holds a new "%1", which is thereby not replaced again.
std::string TGauge::Text() const {
    std::string text = FTextFormat;
    const std::string percent = std::to_string(PercentDone());
    for (size_t at = text.find("%1"); at != std::string::npos;
         at = text.find("%1", at + percent.size()))
        text.replace(at, 2, percent);
    return text;
}

void TGauge::SetBorderStyle(TBorderStyle value) {
    // Any style other than bsNone counts as bsSingle, and this happens before the comparison so
    // that an equivalent style causes no repaint.
    value = value == bsNone ? bsNone : bsSingle;
    if (value == FBorderStyle) return;
    FBorderStyle = value;
    Changed();
}

void TGauge::SetForeColor(TColor value) {
    if (value == FForeColor) return;
    FForeColor = value;
    Changed();
}

void TGauge::SetBackColor(TColor value) {
    if (value == FBackColor) return;
    FBackColor = value;
    Changed();
}

void TGauge::SetMinValue(int value) {
    if (value == FMinValue) return;
    // Thrown before any field is touched, so a refused value leaves the gauge as it was.
    if (value > FMaxValue)
        throw EInvalidOperation("Gauge minimum " + std::to_string(value) + " above its maximum " +
                                std::to_string(FMaxValue));
    FMinValue = value;
    // Raising the minimum can only push the progress up; the new minimum is at most FMaxValue, so
    // the result stays within the range. SetMaxValue mirrors this with min.
    FProgress = std::max(FProgress, value);
    Changed();
}

void TGauge::SetMaxValue(int value) {
    if (value == FMaxValue) return;
    if (value < FMinValue)
        throw EInvalidOperation("Gauge maximum " + std::to_string(value) + " below its minimum " +
                                std::to_string(FMinValue));
    FMaxValue = value;
    FProgress = std::min(FProgress, value);
    Changed();
}

void TGauge::SetProgress(int value) {
    // std::clamp needs FMinValue <= FMaxValue, which the two range setters keep. Clamping before
    // the comparison means that repeated values beyond the maximum do not repaint a full gauge.
    value = std::clamp(value, FMinValue, FMaxValue);
    if (value == FProgress) return;
    FProgress = value;
    Changed();
}

int TGauge::PercentDone() const {
    // Widened to 64 bits because the span of two ints can exceed an int, as can the product with
    // 100. For a range of -50 to 150 and progress 25 this gives 75 * 100 / 200 = 37.
    int64_t range = static_cast<int64_t>(FMaxValue) - FMinValue;
    if (range <= 0) return 0;
    return static_cast<int>((static_cast<int64_t>(FProgress) - FMinValue) * 100 / range);
}

void TGauge::Paint() {
    TCanvas* c = Canvas();
    c->Font->Assign(*Font());
    TRect r = ClientRect();
    c->Pen->Style = psSolid;
    c->Pen->Mode = pmCopy;
    c->Pen->Width = 1;
    c->Brush->Style = bsSolid;
    if (FBorderStyle == bsSingle) {
        c->Brush->Color = clBlack;
        c->FrameRect(r);
        // From here on r is the area inside the frame, and both the figure and the text are laid
        // out in it. A 100 by 100 gauge leaves 98 by 98, where 37 percent fills 98 * 37 / 100 = 36
        // pixels of a bar.
        r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    }
    if (r.IsEmpty()) return;
    int pct = PercentDone();
    c->Brush->Color = FBackColor;
    switch (FKind) {
    case gkText:
        c->FillRect(r);
        break;
    case gkHorizontalBar:
    case gkVerticalBar: {
        c->FillRect(r);
        c->Brush->Color = FForeColor;
        if (FKind == gkHorizontalBar)
            c->FillRect(Rect(r.Left, r.Top, r.Left + r.Width() * pct / 100, r.Bottom));
        else
            c->FillRect(Rect(r.Left, r.Bottom - r.Height() * pct / 100, r.Right, r.Bottom));
        break;
    }
    case gkPie: {
        c->Brush->Color = Color();
        c->FillRect(r);
        c->Pen->Color = clBlack;
        c->Brush->Color = FBackColor;
        c->Ellipse(r);
        if (pct > 0) {
            c->Brush->Color = FForeColor;
            int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
            // At 100 percent the start and end directions of the sector would coincide, so the
            // full disc is drawn as an ellipse instead.
            if (pct >= 100) {
                c->Ellipse(r);
            } else {
                // Clockwise from twelve o'clock: counter-clockwise from the end.
                double a = std::numbers::pi / 2 - 2 * std::numbers::pi * pct / 100;
                // Pie uses these points only as directions from the centre; the distance of 1000
                // keeps the rounding to whole pixels from turning the angle noticeably. At 25
                // percent a is 0, so the sector starts at three o'clock and runs counter-clockwise
                // to twelve, covering the first quarter.
                int sx = cx + static_cast<int>(std::lround(1000 * std::cos(a)));
                int sy = cy - static_cast<int>(std::lround(1000 * std::sin(a)));
                c->Pie(r.Left, r.Top, r.Right, r.Bottom, sx, sy, cx, cy - 1000);
            }
        }
        break;
    }
    case gkNeedle: {
        c->Brush->Color = Color();
        c->FillRect(r);
        c->Pen->Color = clBlack;
        c->Brush->Color = FBackColor;
        int cx = (r.Left + r.Right) / 2;
        // The bounding box is twice as high as r, so the upper half of its ellipse, from the right
        // end round to the left, fills r as a dial.
        c->Pie(r.Left, r.Top, r.Right, r.Bottom + r.Height(), r.Right, r.Bottom, r.Left, r.Bottom);
        // The angle falls from pi at 0 percent (needle to the left) through pi / 2 at 50 (upright)
        // to 0 at 100 (to the right).
        double a = std::numbers::pi * (1 - pct / 100.0);
        int rx = r.Width() / 2 - 2, ry = r.Height() - 3;
        c->Pen->Color = FForeColor;
        c->MoveTo(cx, r.Bottom - 1);
        c->LineTo(cx + static_cast<int>(std::lround(rx * std::cos(a))),
                  r.Bottom - 1 - static_cast<int>(std::lround(ry * std::sin(a))));
        break;
    }
    }
    if (!FShowText) return;
    // The percentage inverts what lies under it, so it shows on the bar and
    // beside it alike.
    std::string text = Text();
    // White text on black, combined by exclusive or: black pixels leave the gauge as it is and
    // white ones invert it.
    TBitmap mask(r.Width(), r.Height());
    TCanvas* m = mask.Canvas;
    m->Brush->Style = bsSolid;
    m->Brush->Color = clBlack;
    m->FillRect(Rect(0, 0, r.Width(), r.Height()));
    m->Font->Assign(*Font());
    m->Font->SetColor(clWhite);
    m->Brush->Style = bsClear;
    TSize size = m->TextExtent(text);
    m->TextRect(Rect(0, 0, r.Width(), r.Height()), (r.Width() - size.cx) / 2,
                (r.Height() - size.cy) / 2, text);
    // The copy mode belongs to the canvas and would outlast this call, so it is put back after the
    // drawing.
    TCopyMode mode = c->CopyMode;
    c->CopyMode = cmSrcInvert;
    c->Draw(r.Left, r.Top, &mask);
    c->CopyMode = mode;
}

// ---------------------------------------------------------------- TSpinButton

TSpinButton::TSpinButton(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle(ControlStyle() & ~(csClickEvents | csDoubleClicks));
    SetTabStop(false);
    // Owned by this control, which is why the destructor does not delete it. It stays disabled
    // until a press.
    FRepeatTimer = new TTimer(this);
    FRepeatTimer->SetEnabled(false);
    FRepeatTimer->OnTimer = [this](TObject*) { TimerExpired(); };
    SetBounds(0, 0, 20, 25);
}

TSpinButton::~TSpinButton() {
    // Withdraws the registration made in SetFocusControl, so the other control is not left with a
    // pointer to a destroyed button.
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
}

void TSpinButton::SetUpGlyph(const TBitmap* value) {
    if (!value) {
        FUpGlyph.reset();
    } else {
        if (!FUpGlyph) FUpGlyph = std::make_unique<TBitmap>();
        FUpGlyph->Assign(value);
    }
    Invalidate();
}

void TSpinButton::SetDownGlyph(const TBitmap* value) {
    if (!value) {
        FDownGlyph.reset();
    } else {
        if (!FDownGlyph) FDownGlyph = std::make_unique<TBitmap>();
        FDownGlyph->Assign(value);
    }
    Invalidate();
}

void TSpinButton::SetFocusControl(TWinControl* value) {
    if (value == FFocusControl) return;
    if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
    FFocusControl = value;
    if (value) value->FreeNotification(this);
}

void TSpinButton::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    // The focus control may be destroyed first; clearing the pointer keeps MouseDown and the
    // destructor from using it afterwards.
    if (operation == opRemove && component == FFocusControl) FFocusControl = nullptr;
}

void TSpinButton::ClickPart(TPart part) {
    if (part == spUp) {
        if (OnUpClick) OnUpClick(this);
    } else if (part == spDown) {
        if (OnDownClick) OnDownClick(this);
    }
}

void TSpinButton::TimerExpired() {
    // Set on every tick, which turns the first long wait into the short one. The timer keeps
    // running while the pointer is off the button, so on return the clicks resume without another
    // 400 ms.
    FRepeatTimer->SetInterval(RepeatPause);
    if (FPressed == spNone || !FPointerOver) return;
    try {
        ClickPart(FPressed);
    } catch (...) {
        // Without this a handler that throws would be called again on the next tick.
        Release();
        throw;
    }
}

void TSpinButton::Release() {
    // The timer is stopped even when nothing is pressed, so calling this twice does no harm.
    FRepeatTimer->SetEnabled(false);
    if (FPressed == spNone) return;
    FPressed = spNone;
    FPointerOver = false;
    Invalidate();
}

void TSpinButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        if (FFocusControl && FFocusControl->CanFocus()) FFocusControl->SetFocus();
        FPressed = PartAt(Y);
        FPointerOver = true;
        Invalidate();
        // State and timer are set before the click, because the handler may disable this control:
        // EnabledChanged then calls Release, and starting the timer afterwards would undo that.
        FRepeatTimer->SetInterval(InitRepeatPause);
        FRepeatTimer->SetEnabled(true);
        ClickPart(FPressed);
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TSpinButton::MouseMove(TShiftState Shift, int X, int Y) {
    if (FPressed != spNone) {
        // PartAt looks only at the height and gives spUp even for -5, so the client rectangle must
        // be tested as well.
        bool over = ClientRect().Contains(TPoint(X, Y)) && PartAt(Y) == FPressed;
        if (over != FPointerOver) {
            FPointerOver = over;
            Invalidate();
        }
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TSpinButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) Release();
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

LRESULT TSpinButton::DefaultDialogCode() const {
    // Asks the dialog keyboard handling to pass arrow keys to this control instead of moving the
    // focus with them.
    return DLGC_WANTARROWS;
}

void TSpinButton::KeyDown(uint16_t& Key, TShiftState Shift) {
    // Key is passed by reference and tested after the inherited call, so a value changed there
    // decides what is clicked. Key clicks leave FPressed and the timer alone.
    TCustomControl::KeyDown(Key, Shift);
    if (Key == VK_UP)
        ClickPart(spUp);
    else if (Key == VK_DOWN)
        ClickPart(spDown);
}

void TSpinButton::EnabledChanged() {
    // Ends a press in progress, so a disabled button neither repeats nor stays drawn down.
    if (!Enabled()) Release();
    TCustomControl::EnabledChanged();
}

void TSpinButton::DrawButton(const TRect& r, TPart part) {
    TCanvas* c = Canvas();
    bool down = FPressed == part && FPointerOver;
    DrawFace(c, r, down);
    int shift = down ? 1 : 0;
    const TBitmap* glyph = part == spUp ? FUpGlyph.get() : FDownGlyph.get();
    if (glyph && !glyph->Empty()) {
        c->Draw(r.Left + (r.Width() - glyph->Width()) / 2 + shift,
                r.Top + (r.Height() - glyph->Height()) / 2 + shift, glyph);
        return;
    }
    // A triangle of rows 1, 3, 5 ... pixels wide.
    int rows = std::clamp(std::min(r.Width() - 6, 2 * (r.Height() - 4)) / 4, 1, 8);
    int cx = (r.Left + r.Right) / 2 + shift;
    int top = r.Top + (r.Height() - rows) / 2 + shift;
    c->Brush->Color = Enabled() ? clBtnText : clGrayText;
    for (int i = 0; i < rows; ++i) {
        // The up arrow widens downwards (0, 1, 2 for three rows), the down arrow narrows (2, 1,
        // 0).
        int half = part == spUp ? i : rows - 1 - i;
        c->FillRect(Rect(cx - half, top + i, cx + half + 1, top + i + 1));
    }
}

void TSpinButton::Paint() {
    // The same division as in PartAt, so the drawn border is also the one for clicks. With an odd
    // height the lower button gets the extra row: 25 splits into 12 and 13.
    int h = Height() / 2;
    DrawButton(Rect(0, 0, Width(), h), spUp);
    DrawButton(Rect(0, h, Width(), Height()), spDown);
}

} // namespace kardeno
