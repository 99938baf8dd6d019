/*
 * Turns a character and the cell's bounds into filled polygons and keeps the cell near its fixed
 * proportions. StoreValue maps the character to segment bits; DrawSegments computes the polygons
 * afresh from the current bounds and line width, so no geometry is cached and a resize leaves
 * nothing stale. Setters check a value, store it and then draw, and a refused value changes
 * nothing and reports nothing. Each draw passes BeginDraw, which can drop it or, during a hold,
 * only note it. FResizing marks the cell's own bounds changes, so that a size message arriving
 * meanwhile is not fitted again.
 */
#include "components/seg_7.h"

#include "platform/messages.h"
#include "platform/sysutils.h"

#include <algorithm>

namespace kardeno {

// ------------------------------------------------------------------ geometry

int SegmentLineWidth(int width, int height, int lineWidth) {
    if (lineWidth > 0) return lineWidth;
    // The smaller quotient is the unit that fits both ways, and a bar is two units thick: 30 x 48
    // gives 4, and so does 40 x 48. The result is even, and 0 for anything below 15 x 24.
    return 2 * std::min(width / 15, height / 24);
}

// The middle bar is centred on row b + 1: H 24 gives b 10 and row 11, H 25 gives b 11 and row 12.
int SegmentHalfHeight(int height) {
    return height % 2 != 0 ? (height - 1) / 2 - 1 : height / 2 - 2;
}

int SegmentLineOffset(int lw) {
    return static_cast<int>(Round(static_cast<Extended>(lw) / 2));
}

// Neighbouring segments share no corner, so a lit one does not paint over an unlit one. For 15 x
// 24 at the origin, lw is 2, b 10 and lo 1: a runs from x 2 to 12 on row 1 and b starts at (13,
// 2); b ends on row 10, g has its tips on row 11 and c starts on row 12. Moving one offset means
// moving its neighbours too, along with the centre stroke and the arrow's erase rectangle, which
// are fitted to the same edges.
std::array<TSegmentShape, 7> SegmentShapes(int L, int T, int W, int H, int lineWidth) {
    const int lw = SegmentLineWidth(W, H, lineWidth);
    const int b = SegmentHalfHeight(H);
    const int lo = SegmentLineOffset(lw);
    std::array<TSegmentShape, 7> s;
    // a
    s[0].Add(L + 2, T + 1);
    s[0].Add(L + W - 3, T + 1);
    s[0].Add(L + W - 3 - lw, T + 1 + lw);
    s[0].Add(L + 2 + lw, T + 1 + lw);
    // b
    s[1].Add(L + W - 2, T + 2);
    s[1].Add(L + W - 2 - lw, T + 2 + lw);
    s[1].Add(L + W - 2 - lw, T + b - 1 - lo);
    s[1].Add(L + W - 3 - lo, T + b - 1 - lo);
    s[1].Add(L + W - 2, T + b);
    // c
    s[2].Add(L + W - 2, T + b + 2);
    s[2].Add(L + W - 3 - lo, T + b + 3 + lo);
    s[2].Add(L + W - 2 - lw, T + b + 3 + lo);
    s[2].Add(L + W - 2 - lw, T + H - 3 - lw);
    s[2].Add(L + W - 2, T + H - 3);
    // d
    s[3].Add(L + 2, T + H - 2);
    s[3].Add(L + W - 3, T + H - 2);
    s[3].Add(L + W - 3 - lw, T + H - 2 - lw);
    s[3].Add(L + 2 + lw, T + H - 2 - lw);
    // e
    s[4].Add(L + 1, T + b + 2);
    s[4].Add(L + 2 + lo, T + b + 3 + lo);
    s[4].Add(L + 1 + lw, T + b + 3 + lo);
    s[4].Add(L + 1 + lw, T + H - 3 - lw);
    s[4].Add(L + 1, T + H - 3);
    // f
    s[5].Add(L + 1, T + 2);
    s[5].Add(L + 1 + lw, T + 2 + lw);
    s[5].Add(L + 1 + lw, T + b - 1 - lo);
    s[5].Add(L + 2 + lo, T + b - 1 - lo);
    s[5].Add(L + 1, T + b);
    // g: a hexagon pointed at both ends
    s[6].Add(L + 2, T + b + 1);
    s[6].Add(L + 2 + lo, T + b + 1 - lo);
    s[6].Add(L + W - 3 - lo, T + b + 1 - lo);
    s[6].Add(L + W - 3, T + b + 1);
    s[6].Add(L + W - 3 - lo, T + b + 1 + lo);
    s[6].Add(L + 2 + lo, T + b + 1 + lo);
    return s;
}

// The stroke runs from y0 to y0 + b, rows 6 to 16 in a 15 x 24 cell. With the middle bar lit on
// rows 10 to 12, the upper piece stops at row 9 and the lower one starts at row 13, so the bar
// stays whole.
TCentreStroke CentreStrokeShapes(int L, int T, int W, int H, int lineWidth, bool middleLit) {
    const int lw = SegmentLineWidth(W, H, lineWidth);
    const int b = SegmentHalfHeight(H);
    const int lo = SegmentLineOffset(lw);
    const int x0 = L + W / 2;
    const int y0 = T + b / 2 + 1;
    TCentreStroke stroke;
    if (middleLit) {
        TSegmentShape& up = stroke.Pieces[0];
        up.Add(x0, y0);
        up.Add(x0 + lo, y0 + lo);
        up.Add(x0 + lo, T + b - lo);
        up.Add(x0 - lo, T + b - lo);
        up.Add(x0 - lo, y0 + lo);
        TSegmentShape& down = stroke.Pieces[1];
        down.Add(x0 + lo, T + b + 2 + lo);
        down.Add(x0 + lo, y0 + b - lo);
        down.Add(x0, y0 + b);
        down.Add(x0 - lo, y0 + b - lo);
        down.Add(x0 - lo, T + b + 2 + lo);
        stroke.Count = 2;
    } else {
        TSegmentShape& whole = stroke.Pieces[0];
        whole.Add(x0, y0);
        whole.Add(x0 + lo, y0 + lo);
        whole.Add(x0 + lo, y0 + b - lo);
        whole.Add(x0, y0 + b);
        whole.Add(x0 - lo, y0 + b - lo);
        whole.Add(x0 - lo, y0 + lo);
        stroke.Count = 1;
    }
    return stroke;
}

// The tighter of the full width and the half height decides. For 60 x 96 with lw 8, x is 17 and y
// is 11, so the height counts: (48 - 24 - 10) / 2 is 7, and p is 8. The least cell with lw 2 gives
// -1, hence no arrow.
int ArrowSize(int W, int H, int lw) {
    const Extended half = static_cast<Extended>(H) / 2;
    const Extended x = (W - 2.0L * lw - 10) / 2;
    const Extended y = (half - 2.0L * lw - 10) / 2;
    if (x < y) return static_cast<int>(Trunc((W - 3.0L * lw - 10) / 2)) + 1;
    return static_cast<int>(Trunc((half - 3.0L * lw - 10) / 2)) + 1;
}

int ArrowShaftHalf(int p) {
    // For p of 1 or 2 the division alone would give -1 and turn the shaft inside out. A p of 8
    // gives 1, a shaft from one row above the centre to one below.
    return p > 4 ? p / 3 - 1 : 0;
}

TSegmentShape ArrowShape(TArrowType arrow, int L, int T, int W, int H, int lineWidth) {
    const int lw = SegmentLineWidth(W, H, lineWidth);
    const int p = ArrowSize(W, H, lw);
    TSegmentShape s;
    if (p < 1) return s;
    if (arrow == atNone) {
        const int b = SegmentHalfHeight(H);
        const int lo = SegmentLineOffset(lw);
        // This is the area enclosed by a, b, f and g, without touching them: with lw 4 in a 30 x
        // 48 cell it covers (6, 6) to (23, 20), while a ends on row 5 and g begins on row 21.
        const int x1 = L + lw + 2, y1 = T + lw + 2, x2 = L + W - lw - 3, y2 = T + b - lo;
        s.Add(x1, y1);
        s.Add(x2, y1);
        s.Add(x2, y2);
        s.Add(x1, y2);
        return s;
    }
    const int yc = T + H / 4;
    const int sh = ArrowShaftHalf(p);
    // Left: the tip at the left, pointing left; right: mirrored, its tip one
    // pixel further in than the left arrow's shaft end.
    const int dir = arrow == atLeft ? 1 : -1;
    const int xt = arrow == atLeft ? L + lw + 4 : L + W - (lw + 5);
    const int xe = arrow == atLeft ? L + W - (lw + 4) : L + lw + 4;
    // The points go from the tip around the head and shaft and back. A left arrow in a 60 x 96
    // cell at the origin (lw 8, p 8) has its tip at (12, 24), its head corners at x 20 on rows 32
    // and 16, and its shaft end at x 48.
    s.Add(xt, yc);
    s.Add(xt + dir * p, yc + p);
    s.Add(xt + dir * p, yc + sh);
    s.Add(xe, yc + sh);
    s.Add(xe, yc - sh);
    s.Add(xt + dir * p, yc - sh);
    s.Add(xt + dir * p, yc - p);
    return s;
}

// ---------------------------------------------------------------- the glyphs

char SegmentCharacter(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

namespace {
// Letters must lie in a..h, one for each bit of the set: "bc" gives binary 110.
constexpr TSegmentSet Segs(const char* letters) {
    TSegmentSet s = 0;
    for (const char* p = letters; *p; ++p)
        s = static_cast<TSegmentSet>(s | SegmentBit(*p - 'a' + 1));
    return s;
}
} // namespace

// Characters that share a case look the same but stay different values, so replacing '0' with 'O'
// still counts as a change.
TSegmentSet SevenSegmentGlyph(char c) {
    switch (SegmentCharacter(c)) {
    case '0':
    case 'O':
        return Segs("abcdef");
    case '1':
    case 'I':
        return Segs("bc");
    case '2':
        return Segs("abdeg");
    case '3':
        return Segs("abcdg");
    case '4':
        return Segs("bcfg");
    case '5':
    case 'S':
        return Segs("acdfg");
    case '6':
        return Segs("acdefg");
    case '7':
        return Segs("abc");
    case '8':
        return Segs("abcdefg");
    case '9':
    case 'G':
        return Segs("abcdfg");
    case 'A':
        return Segs("abcefg");
    case 'B':
        return Segs("cdefg");
    case 'C':
        return Segs("adef");
    case 'D':
        return Segs("bcdeg");
    case 'E':
        return Segs("adefg");
    case 'F':
        return Segs("aefg");
    case 'H':
        return Segs("bcefg");
    case 'J':
        return Segs("bcd");
    case 'L':
        return Segs("def");
    case 'N':
        return Segs("abcef");
    case 'P':
        return Segs("abefg");
    case 'R':
        return Segs("eg");
    case 'T':
        return Segs("defg");
    case 'U':
        return Segs("bcdef");
    case 'Y':
        return Segs("bcdfg");
    default:
        return 0;
    }
}

// ---------------------------------------------------- the acceptance rules

bool AcceptEnabledColor(TColor c, TColor enabled, TColor disabled, TColor background) {
    return c != enabled && c != background && c != disabled;
}

bool AcceptDisabledColor(TColor c, TColor enabled, TColor disabled) {
    return c != disabled && c != enabled;
}

// The background is not compared with the disabled colour, since equal values are the way to hide
// unlit segments.
bool AcceptBackgroundColor(TColor c, TColor enabled, TColor background) {
    return c != background && c != enabled;
}

bool AcceptLineWidth(int v, int width, int height) {
    if (v == 0) return true;
    // v / W <= 2/15 and v / H <= 1/12, in whole numbers.
    return v >= 2 && 15 * v <= 2 * width && 12 * v <= height;
}

// The result never exceeds the raised request: 100 x 100 becomes 62 x 100, as 62.5 rounds to the
// even 62, and 30 x 100 becomes 30 x 48.
TSize FitSegmentCell(int w, int h) {
    w = std::max(w, TSevenSegment::MinWidth);
    h = std::max(h, TSevenSegment::MinHeight);
    if (w > h * 0.625L) return TSize{static_cast<int>(Round(h * 0.625L)), h};
    return TSize{w, static_cast<int>(Round(w * 1.6L))};
}

// ----------------------------------------------------------------- the cells

TSegmentCell::TSegmentCell(TComponent* AOwner, int width, int height) : TGraphicControl(AOwner) {
    TGraphicControl::SetBounds(0, 0, width, height);
    SetCaption(" ");
    // With any other kind of owner no parent is set here, and CanDraw refuses every draw while
    // that lasts.
    if (auto* parent = dynamic_cast<TWinControl*>(AOwner)) SetParent(parent);
}

void TSegmentCell::SetEnabledColor(TColor c) {
    if (!AcceptEnabledColor(c, FEnabledColor, FDisabledColor, FBackgroundColor)) return;
    FEnabledColor = c;
    Redraw();
}

void TSegmentCell::SetDisabledColor(TColor c) {
    if (!AcceptDisabledColor(c, FEnabledColor, FDisabledColor)) return;
    FDisabledColor = c;
    Redraw();
}

void TSegmentCell::SetBackgroundColor(TColor c) {
    if (!AcceptBackgroundColor(c, FEnabledColor, FBackgroundColor)) return;
    FBackgroundColor = c;
    Redraw();
}

bool TSegmentCell::CanDraw() {
    // A missing canvas ends the check before the parent is invalidated.
    if (!Parent() || !FDrawCanvas) return false;
    if (!Parent()->Showing()) {
        // The draw is lost: the owner paints everything once it shows.
        Parent()->Invalidate();
        return false;
    }
    return true;
}

TSevenSegment::TSevenSegment(TComponent* AOwner) : TSegmentCell(AOwner, MinWidth, MinHeight) {
    // The glyph has to be set here: FValue already holds '0', so a later SetValue('0') returns
    // early and would leave the segments dark.
    FSegmentOn = SevenSegmentGlyph(FValue);
}

bool TSevenSegment::StoreValue(char c) {
    if (c == FValue) return false;
    FValue = SegmentCharacter(c);
    // Bit 8 is not part of the glyph table and must survive a new character. With it set, storing
    // '1' gives 0x80 | 0x06.
    FSegmentOn = static_cast<TSegmentSet>((FSegmentOn & SegmentBit(8)) | SevenSegmentGlyph(FValue));
    return true;
}

void TSevenSegment::SetValue(char c) {
    if (StoreValue(c)) DrawSegments();
}

// A height of 100 gives width 62. A height of 10 in a 30 x 48 cell gives 30 x 24, so the
// proportions hold only for values from the minimum up.
void TSevenSegment::SetHeight(int v) {
    if (v == Height()) return;
    FResizing = true;
    if (v >= MinHeight)
        TGraphicControl::SetBounds(Left(), Top(), static_cast<int>(Round(v * 0.625L)), v);
    else
        TGraphicControl::SetBounds(Left(), Top(), Width(), MinHeight);
    FResizing = false;
}

void TSevenSegment::SetWidth(int v) {
    if (v == Width()) return;
    FResizing = true;
    if (v >= MinWidth)
        TGraphicControl::SetBounds(Left(), Top(), v, static_cast<int>(Round(v * 1.6L)));
    else
        TGraphicControl::SetBounds(Left(), Top(), MinWidth, Height());
    FResizing = false;
}

void TSevenSegment::SetLineWidth(int v) {
    if (v == FLineWidth || !AcceptLineWidth(v, Width(), Height())) return;
    FLineWidth = v;
    DrawSegments();
}

void TSevenSegment::WndProc(TMessage& Message) {
    if (Message.Msg != WM_SIZE) {
        TGraphicControl::WndProc(Message);
        return;
    }
    Message.Result = 0;
    // The bounds being set are already the wanted ones; fitting them again could replace what
    // SetWidth or SetHeight chose.
    if (FResizing) return;
    FResizing = true;
    const auto size = static_cast<uintptr_t>(Message.LParam);
    const TSize fit = FitSegmentCell(LOWORD(size), HIWORD(size));
    TGraphicControl::SetBounds(Left(), Top(), fit.cx, fit.cy);
    FResizing = false;
    // A fixed line width is replaced by the automatic one for the new size, which AcceptLineWidth
    // accepts for any fitted cell: 3 becomes 6 at 45 x 72. A width of 0 must stay 0, or the cell
    // would stop following later resizes.
    if (FLineWidth > 0) SetLineWidth(2 * std::min(Width() / 15, Height() / 24));
}

// The note is cleared along with the hold, so a caller that gets true must draw the cell itself.
bool TSevenSegment::ReleaseDrawing() {
    FHoldDrawing = false;
    const bool noted = FDrawNoted;
    FDrawNoted = false;
    return noted;
}

// CanDraw comes before the hold, so a held cell under a hidden parent invalidates that parent and
// notes nothing. Pen and brush are set up for each draw because the canvas belongs to the owner
// and may have been left in another state.
bool TSevenSegment::BeginDraw() {
    if (!CanDraw()) return false;
    if (FHoldDrawing) {
        FDrawNoted = true;
        return false;
    }
    ++FDrawCount;
    DrawCanvas()->Pen->Mode = pmCopy;
    DrawCanvas()->Pen->Style = psSolid;
    DrawCanvas()->Pen->Width = 1;
    DrawCanvas()->Brush->Style = bsSolid;
    return true;
}

void TSevenSegment::DrawInvisible(TCanvas* c) {
    c->Pen->Width = 0;
    c->Pen->Color = BackgroundColor();
    c->Brush->Color = BackgroundColor();
    c->Rectangle(Left(), Top(), Left() + Width(), Top() + Height());
    c->Pen->Width = 1;
}

// Outline and filling get the same colour, so the border pixels belong to the segment. An empty
// shape, such as an arrow in too small a cell, leaves the canvas and its colours alone.
void TSevenSegment::DrawShape(TCanvas* c, const TSegmentShape& shape, TColor color) {
    if (shape.Count == 0) return;
    c->Pen->Color = color;
    c->Brush->Color = color;
    c->Polygon(shape.Points.data(), shape.Count);
}

void TSevenSegment::DrawArrow(TCanvas* c) {
    const TSegmentShape shape = ArrowShape(FArrow, Left(), Top(), Width(), Height(), FLineWidth);
    DrawShape(c, shape, FArrow == atNone ? BackgroundColor() : EnabledColor());
}

void TSevenSegment::DrawSegments() {
    if (!BeginDraw()) return;
    TCanvas* c = DrawCanvas();
    if (!Visible()) {
        DrawInvisible(c);
        return;
    }
    const auto shapes = SegmentShapes(Left(), Top(), Width(), Height(), FLineWidth);
    // Erasing comes before DrawStrokes because the rectangle covers the space where a centre
    // stroke runs. A real arrow is drawn last, on top of the stroke.
    if (FArrow == atNone) DrawArrow(c);
    // All seven segments are painted, lit or not, and this is what removes the previous character
    // without clearing the cell.
    for (int i = 1; i <= 7; ++i)
        DrawShape(c, shapes[static_cast<size_t>(i - 1)],
                  Enabled() && SegmentOn(i) ? EnabledColor() : DisabledColor());
    DrawStrokes(c);
    if (FArrow != atNone) DrawArrow(c);
}

} // namespace kardeno
