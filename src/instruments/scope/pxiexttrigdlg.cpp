/*
 * Paints eight trigger lines as a circuit and turns clicks on it into changes of two flag arrays.
 * A click goes from PaintBox1MouseDown through PxiHitTest to ToggleSwitch or ToggleSlope, which
 * flip one flag and invalidate the form; FormPaint then redraws the whole picture from the arrays.
 * FormCreate has to run before the masks are loaded: it computes the shift that drawing and hit
 * test share, and it sets all flags, overwriting earlier masks.
 */
#include "instruments/scope/pxiexttrigdlg.h"

#include "platform/sysutils.h"

#include <string>
#include <vector>

namespace kardeno {

int PxiPictureShift(int pixelsPerInch) {
    return static_cast<int>(Round(70.0L * pixelsPerInch / 96 - 70));
}

TPxiHit PxiHitTest(int x, int y, int shift) {
    auto lineAt = [y] {
        for (int n = 0; n < PxiLineCount; ++n)
            if (20 + 30 * n < y && y < 45 + 30 * n) return n;
        return -1;
    };
    TPxiPart part = TPxiPart::None;
    if (90 + shift < x && x < 115 + shift)
        part = TPxiPart::Switch;
    else if (130 + shift < x && x < 155 + shift)
        part = TPxiPart::Slope;
    const int line = part == TPxiPart::None ? -1 : lineAt();
    if (line < 0) return {};
    return {part, line};
}

// ------------------------------------------------------------ the picture

namespace {

// Where each line's wire turns down (a), meets the gate (g, a row) and ends
// at the gate's input side (e).
constexpr int WireTurn[PxiLineCount] = {200, 190, 180, 170, 170, 180, 190, 200};
// These rows are absolute, 5 pixels apart around the output's row 137, while the switches lie 30
// apart. The outer lines turn farther right than the inner ones, which keeps the wires from
// crossing.
constexpr int WireRow[PxiLineCount] = {119, 124, 129, 134, 139, 144, 149, 154};
constexpr int WireEnd[PxiLineCount] = {228, 229, 230, 230, 230, 230, 229, 228};

// A segment from (X1, Y1) to (X2, Y2), relative to a box's corner.
struct TSegment {
    int X1, Y1, X2, Y2;
};

constexpr TSegment SwitchCommon[] = {
    {3, 20, 9, 20}, {19, 13, 19, 21}, {20, 13, 20, 21}, {21, 19, 24, 19}, {21, 20, 24, 20}};
constexpr TSegment SwitchOpen[] = {{3, 19, 9, 19}, {9, 19, 20, 8}, {9, 18, 20, 7}};
constexpr TSegment SwitchClosed[] = {{3, 19, 12, 19},  {9, 18, 15, 18},  {12, 17, 18, 17},
                                     {15, 16, 21, 16}, {18, 15, 23, 15}, {19, 14, 23, 14}};

template <size_t N> void DrawSegments(TCanvas* c, int x, int y, const TSegment (&segments)[N]) {
    for (const TSegment& s : segments) {
        c->MoveTo(x + s.X1, y + s.Y1);
        c->LineTo(x + s.X2, y + s.Y2);
    }
}

// The canvas keeps its pen and brush between calls, so width, style and mode are set along with
// the colours and no shape depends on what was drawn before it.
void SetPenAndBrush(TCanvas* c, TColor pen, TColor brush) {
    c->Pen->Color = pen;
    c->Pen->Width = 1;
    c->Pen->Style = psSolid;
    c->Pen->Mode = pmCopy;
    c->Brush->Color = brush;
    c->Brush->Style = bsSolid;
}

void DrawSwitchBox(TCanvas* c, int x, int y, bool on) {
    SetPenAndBrush(c, clBlack, clWhite);
    c->Rectangle(x, y, x + 26, y + 24);
    DrawSegments(c, x, y, SwitchCommon);
    if (on)
        DrawSegments(c, x, y, SwitchClosed);
    else
        DrawSegments(c, x, y, SwitchOpen);
}

void DrawEdgeBox(TCanvas* c, int x, int y, bool enabled, bool rising) {
    if (enabled)
        SetPenAndBrush(c, clBtnText, clWhite);
    else
        SetPenAndBrush(c, clBtnShadow, clBtnFace);
    c->Rectangle(x, y, x + 26, y + 24);
    auto at = [x, y](int dx, int dy) { return TPoint(x + dx, y + dy); };
    if (rising) {
        c->Polyline({at(4, 20), at(13, 20), at(13, 4), at(21, 4)});
        c->Polyline({at(4, 19), at(12, 19), at(12, 3), at(21, 3)});
    } else {
        c->Polyline({at(4, 4), at(12, 4), at(12, 20), at(21, 20)});
        c->Polyline({at(4, 3), at(13, 3), at(13, 19), at(21, 19)});
    }
}

void DrawLine(TCanvas* c, int n, int d, bool enabled, bool rising) {
    const int t = 30 * n;
    // TextOut fills the background of the text with the brush colour, hence the button-face brush
    // for the label and the white one only after it.
    SetPenAndBrush(c, clBtnText, clBtnFace);
    c->Font->SetColor(clBtnText);
    c->TextOut(8, 24 + t, "PXI Trig " + std::to_string(n));
    c->Brush->Color = clWhite;
    c->Ellipse(70 + d, 29 + t, 77 + d, 36 + t);
    c->MoveTo(77 + d, 32 + t);
    c->LineTo(90 + d, 32 + t);
    DrawSwitchBox(c, 90 + d, 20 + t, enabled);
    c->Pen->Color = enabled ? clBtnText : clBtnShadow;
    c->Polyline({TPoint(116 + d, 32 + t), TPoint(WireTurn[n] + d, 32 + t),
                 TPoint(WireTurn[n] + d, WireRow[n]), TPoint(WireEnd[n] + d, WireRow[n])});
    DrawEdgeBox(c, 130 + d, 20 + t, enabled, rising);
}

void DrawOrGate(TCanvas* c, int d) {
    const int x = 223 + d, y = 107;
    SetPenAndBrush(c, clBlack, clWhite);
    // GDI draws an arc counterclockwise between the directions of its last two points, seen from
    // the ellipse's centre. The first arc is the input side, bulging right to x + 7 where the
    // middle wires end; the others are the upper and lower edges, meeting near (309, 137) at shift
    // 0, where the output wire starts.
    c->Arc(x - 93, y - 35, x + 7, y + 95, x + 57, y + 95, x + 57, y - 35);
    c->Arc(x - 113, y, x + 117, y + 190, x + 123, y, x - 1, y);
    c->Arc(x - 113, y - 130, x + 117, y + 61, x, y + 53, x + 87, y + 31);
}

void DrawSunkenFrame(TCanvas* c, int width, int height) {
    c->Pen->Color = clBtnShadow;
    c->MoveTo(0, height - 1);
    c->LineTo(0, 0);
    c->LineTo(width - 1, 0);
    c->Pen->Color = clBtnHighlight;
    c->LineTo(width - 1, height - 1);
    c->LineTo(0, height - 1);
}

} // namespace

void DrawPxiPicture(TCanvas* canvas, int width, int height, int shift, const TPxiLineFlags& enabled,
                    const TPxiLineFlags& rising) {
    canvas->Font->SetName("Arial");
    canvas->Font->SetSize(9);
    canvas->Font->SetStyle({});
    for (int n = 0; n < PxiLineCount; ++n)
        DrawLine(canvas, n, shift, enabled[static_cast<size_t>(n)], rising[static_cast<size_t>(n)]);
    DrawOrGate(canvas, shift);
    DrawSunkenFrame(canvas, width, height);
    SetPenAndBrush(canvas, clBtnText, clWhite);
    canvas->MoveTo(309 + shift, 137);
    canvas->LineTo(330 + shift, 137);
    canvas->Ellipse(330 + shift, 134, 337 + shift, 141);
}

// ------------------------------------------------------------ the dialog

namespace {

uint8_t MaskOf(const TPxiLineFlags& flags) {
    uint8_t mask = 0;
    for (int n = 0; n < PxiLineCount; ++n)
        if (flags[static_cast<size_t>(n)]) mask = static_cast<uint8_t>(mask | (1u << n));
    return mask;
}

void SetFromMask(TPxiLineFlags& flags, uint8_t mask) {
    for (int n = 0; n < PxiLineCount; ++n)
        flags[static_cast<size_t>(n)] = (mask >> n) & 1u;
}

} // namespace

TPxiExtTrigDlg::TPxiExtTrigDlg(TComponent* AOwner) : TForm(AOwner) {
    SetName("PxiExtTrigDlg");
    SetCaption("PxiExtTrigDlg");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetPosition(poScreenCenter);
    Font()->SetName("MS Sans Serif");
    Font()->SetSize(8);

    PaintBox1 = NewChild<TPaintBox>(this, this, "PaintBox1");
    PaintBox1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        PaintBox1MouseDown(s, b, sh, x, y);
    };
    Label1 = NewChild<TLabel>(this, this, "Label1");
    Label1->SetParentFont(false);
    Label1->Font()->SetName("Arial");
    Label1->Font()->SetSize(14);
    Label1->SetCaption("PXI trigger inputs");

    OKBtn = NewKindButton(this, this, "OKBtn", bkOK);
    CancelBtn = NewKindButton(this, this, "CancelBtn", bkCancel);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnPaint = [this](TObject* s) { FormPaint(s); };
}

void TPxiExtTrigDlg::FormCreate(TObject*) {
    nPictureShift = PxiPictureShift(Screen.PixelsPerInch());
    // The picture ends with the output circle at 337 + shift.
    SetClientWidth(361 + nPictureShift);
    // The client size must be final here, because all bounds below derive from it and Cancel's
    // also from OK's. At shift 0 the width is 361, which puts OK at 243 and Cancel at 125 and
    // makes the paint box 345 by 271.
    SetClientHeight(351);
    OKBtn->SetBounds(ClientWidth() - 118, ClientHeight() - 33, 110, 25);
    CancelBtn->SetBounds(OKBtn->Left() - 118, OKBtn->Top(), 110, 25);
    PaintBox1->SetBounds(8, 39, ClientWidth() - 16, ClientHeight() - 80);
    Label1->SetLeft((ClientWidth() - Label1->Width()) / 2);
    Label1->SetTop(8);
    SetTrigSwitches(255);
    SetTrigSlopes(255);
}

void TPxiExtTrigDlg::FormPaint(TObject*) {
    DrawPxiPicture(PaintBox1->Canvas(), PaintBox1->Width(), PaintBox1->Height(), nPictureShift,
                   TrigLineEnabled, TrigLineRising);
}

// Unlike the toggles, loading a mask does not invalidate the form, so on a visible dialog the
// change shows only with the next paint.
void TPxiExtTrigDlg::SetTrigSwitches(uint8_t mask) {
    SetFromMask(TrigLineEnabled, mask);
}

uint8_t TPxiExtTrigDlg::GetTrigSwitches() const {
    return MaskOf(TrigLineEnabled);
}

void TPxiExtTrigDlg::SetTrigSlopes(uint8_t mask) {
    SetFromMask(TrigLineRising, mask);
}

uint8_t TPxiExtTrigDlg::GetTrigSlopes() const {
    return MaskOf(TrigLineRising);
}

void TPxiExtTrigDlg::ToggleSwitch(int line) {
    // at() throws std::out_of_range for a line outside 0..7, before a flag changes; a negative
    // line turns into a huge index and throws too.
    bool& flag = TrigLineEnabled.at(static_cast<size_t>(line));
    flag = !flag;
    Invalidate();
}

void TPxiExtTrigDlg::ToggleSlope(int line) {
    bool& flag = TrigLineRising.at(static_cast<size_t>(line));
    flag = !flag;
    Invalidate();
}

void TPxiExtTrigDlg::PaintBox1MouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
    // The point is relative to the paint box, like the drawing, so it needs no offset. A miss has
    // Part None and reaches neither toggle, so its line -1 is not used as an index.
    TPxiHit hit = PxiHitTest(X, Y, nPictureShift);
    if (hit.Part == TPxiPart::Switch) ToggleSwitch(hit.Line);
    if (hit.Part == TPxiPart::Slope) ToggleSlope(hit.Line);
}

} // namespace kardeno
