// Colours, pens, brushes, fonts and the canvas front end.
#include "platform/graphics.h"

#include "platform/bitmap.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace kardeno {

// ------------------------------------------------------------------ colours

namespace {

struct TColorName {
    TColor Color;
    const char* Name;
};

// Searched from the top in both directions, by value in ColorToString and by name in IdentToColor.
// A colour missing here can still be written and read as a number.
constexpr TColorName ColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
};

constexpr TColor Grey(int n) {
    return RGB(n, n, n);
}

} // namespace

TColor ColorToRGB(TColor color) {
    // Also lets clNone and clDefault through unchanged, since their high bit is clear.
    if (color >= 0) return color;
    // clBtnFace is 0xFF00000F, so its low byte 15 selects Grey(240).
    switch (color & 0xFF) {
    case 0:
        return Grey(200); // scroll bar
    case 2:
        return RGB(153, 180, 209); // active caption
    case 3:
        return RGB(191, 205, 219); // inactive caption
    case 4:
        return Grey(240); // menu
    case 5:
        return clWhite; // window
    case 12:
        return Grey(171); // application work space
    case 13:
        return RGB(51, 153, 255); // highlight
    case 14:
        return clWhite; // highlight text
    case 15:
        return Grey(240); // button face
    case 16:
        return Grey(160); // button shadow
    case 17:
        return Grey(109); // grey text
    case 19:
        return RGB(67, 78, 84); // inactive caption text
    case 20:
        return clWhite; // button highlight
    case 21:
        return Grey(105); // 3-D dark shadow
    case 22:
        return Grey(227); // 3-D light
    case 24:
        return RGB(255, 255, 225); // info background
    default:
        // The named indices 1, 6 to 11, 18 and 23 end here too, so the background and both border
        // colours come out black.
        return clBlack; // text colours, unknown indices
    }
}

std::string ColorToString(TColor color) {
    for (const auto& n : ColorNames)
        if (n.Color == color) return n.Name;
    static const char hex[] = "0123456789ABCDEF";
    std::string s = "$";
    uint32_t v = static_cast<uint32_t>(color);
    // Eight digits, highest first: RGB(0x56, 0x34, 0x12) gives "$00123456".
    for (int shift = 28; shift >= 0; shift -= 4)
        s += hex[(v >> shift) & 0xF];
    return s;
}

// Names are tried before numbers, ignoring case and surrounding blanks. On failure color keeps its
// old value, because the number is parsed into a local first.
bool IdentToColor(std::string_view text, TColor& color) {
    std::string t = Trim(text);
    for (const auto& n : ColorNames)
        if (SameText(t, n.Name)) {
            color = n.Color;
            return true;
        }
    int32_t v;
    if (!TryStrToInt(t, v)) return false;
    color = v;
    return true;
}

TColor StringToColor(std::string_view text) {
    TColor c;
    if (!IdentToColor(text, c))
        throw EConvertError("'" + std::string(text) + "' is not a valid colour");
    return c;
}

// ------------------------------------------------------------ pens, brushes

void TPen::Assign(const TPen& source) {
    Color = source.Color;
    Width = source.Width;
    Style = source.Style;
    Mode = source.Mode;
}

void TBrush::Assign(const TBrush& source) {
    Color = source.Color;
    Style = source.Style;
}

// --------------------------------------------------------------------- fonts

namespace {
// Read when a font is constructed; a later change does not reach fonts that already exist.
int g_screenDpi = 96;

// Rounds a * b / c to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    long long n = static_cast<long long>(a) * b;
    // Computes floor(|n| / |c| + 1/2) in whole numbers and puts the sign back afterwards.
    // MulDiv(8, 96, 72) is (1536 + 72) / 144 = 11. The 64-bit product keeps a * b from
    // overflowing.
    long long q = (2 * std::llabs(n) + std::llabs(c)) / (2 * std::llabs(static_cast<long long>(c)));
    return static_cast<int>(((n < 0) != (c < 0)) ? -q : q);
}
} // namespace

int ScreenPixelsPerInch() {
    return g_screenDpi;
}
void SetScreenPixelsPerInch(int dpi) {
    // Values of zero or less are ignored, as fonts later divide by this number.
    if (dpi > 0) g_screenDpi = dpi;
}

TFont::TFont() : FPixelsPerInch(g_screenDpi) {
    // Eight points at the screen's resolution, -11 at 96 dpi. The field is set directly, so a new
    // font starts at generation 0.
    FHeight = -MulDiv(8, FPixelsPerInch, 72);
}

void TFont::Changed() {
    // Counted before the handler runs, so a handler that compares generations already sees the new
    // one.
    ++FGeneration;
    if (OnChange) OnChange(this);
}

void TFont::SetName(const std::string& name) {
    // An empty name is ignored, and setting the same name again fires nothing.
    if (name.empty() || name == FName) return;
    FName = name;
    Changed();
}

int TFont::Size() const {
    // The minus sign turns the usual negative height into a positive size: -11 at 96 dpi gives 8.
    // A positive cell height gives a negative size, 16 giving -12.
    return -MulDiv(FHeight, 72, FPixelsPerInch);
}

void TFont::SetSize(int points) {
    // Points are rounded to whole pixels, 10 at 96 dpi becoming -13. A size that rounds to the
    // present height therefore fires no change.
    SetHeight(-MulDiv(points, FPixelsPerInch, 72));
}

void TFont::SetHeight(int height) {
    if (height == FHeight) return;
    FHeight = height;
    Changed();
}

void TFont::SetStyle(TFontStyles style) {
    if (style == FStyle) return;
    FStyle = style;
    Changed();
}

void TFont::SetColor(TColor color) {
    if (color == FColor) return;
    FColor = color;
    Changed();
}

void TFont::SetCharset(int charset) {
    if (charset == FCharset) return;
    FCharset = charset;
    Changed();
}

void TFont::SetPixelsPerInch(int dpi) {
    if (dpi <= 0 || dpi == FPixelsPerInch) return;
    // FHeight stays, so Size() changes instead: -11 is 8 points at 96 dpi and 4 at 192.
    FPixelsPerInch = dpi;
    Changed();
}

int TFont::PixelSize() const {
    if (FHeight < 0) return -FHeight;
    // Height 0 stands for the default of 8 points.
    if (FHeight == 0) return MulDiv(8, FPixelsPerInch, 72);
    // A positive height is the cell (ascent + descent); the mapped families
    // have 2288 (sans) and 2320 (mono) units of cell per 2048 of em.
    int cell = MapFontName(FName) == "Liberation Mono" ? 2320 : 2288;
    // A cell height of 16 in a sans font gives 16 * 2048 / 2288, rounded to 14. Any family other
    // than the mono one uses the sans proportion.
    return std::max(1, MulDiv(FHeight, 2048, cell));
}

// Changes are collected so that OnChange fires at most once, after all fields are in place. This
// font keeps its own resolution and its own handler.
void TFont::Assign(const TFont& source) {
    if (&source == this) return;
    bool changed = false;
    auto set = [&](auto& field, const auto& value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    set(FName, source.FName);
    set(FStyle, source.FStyle);
    set(FColor, source.FColor);
    set(FCharset, source.FCharset);
    // At equal resolutions the height is copied as it is, sign included. Otherwise it passes
    // through whole points: -13 at 96 dpi is 10 points, which becomes -27 at 192 dpi.
    int height = FPixelsPerInch == source.FPixelsPerInch
                     ? source.FHeight
                     : -MulDiv(source.Size(), FPixelsPerInch, 72);
    set(FHeight, height);
    if (changed) Changed();
}

std::string MapFontName(std::string_view name) {
    static const char* const sans[] = {"Arial", "Arial Cyr", "MS Sans Serif", "System"};
    static const char* const mono[] = {"Courier New", "Courier New Cyr"};
    std::string n = Trim(name);
    for (const char* s : sans)
        if (SameText(n, s)) return "Liberation Sans";
    for (const char* s : mono)
        if (SameText(n, s)) return "Liberation Mono";
    // Other names come back trimmed but otherwise as given.
    return n;
}

// ---------------------------------------------------------------- rectangles

TRect NormalizeRect(const TRect& r) {
    return TRect(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                 std::max(r.Top, r.Bottom));
}

TRect IntersectRect(const TRect& a, const TRect& b) {
    TRect r(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom));
    // Boxes that do not meet would leave crossed edges, such as Left 20 and Right 10 for 0..10 and
    // 20..30, so a default box is returned instead.
    if (r.IsEmpty()) return TRect();
    return r;
}

TRect UnionRect(const TRect& a, const TRect& b) {
    // An empty box must not stretch the result towards its own position. If both are empty, b is
    // returned.
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return TRect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                 std::max(a.Bottom, b.Bottom));
}

// ---------------------------------------------------------------- the canvas

TCanvas::TCanvas()
    : FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()),
      FFont(std::make_unique<TFont>()), Pen(FPen.get()), Brush(FBrush.get()), Font(FFont.get()) {}

TCanvas::~TCanvas() = default;

int TCanvas::PixelsPerInch() const {
    return Font->PixelsPerInch();
}

void TCanvas::Changed() {
    if (OnChange) OnChange(this);
}

void TCanvas::SetPenPos(TPoint p) {
    // Goes through MoveTo so that the dash pattern restarts and the back end is told.
    MoveTo(p.X, p.Y);
}

namespace {
int AddClamped(int a, int b) {
    // The sum is formed in 64 bits because an int overflow would be undefined. INT32_MAX + 10
    // stays at INT32_MAX.
    int64_t v = int64_t(a) + b;
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
} // namespace

TPoint TCanvas::ToDevice(TPoint p) const {
    return TPoint(AddClamped(p.X, FOrigin.X), AddClamped(p.Y, FOrigin.Y));
}

TRect TCanvas::ToDevice(const TRect& r) const {
    return TRect(AddClamped(r.Left, FOrigin.X), AddClamped(r.Top, FOrigin.Y),
                 AddClamped(r.Right, FOrigin.X), AddClamped(r.Bottom, FOrigin.Y));
}

TRect TCanvas::DeviceClip() const {
    TRect dev = DeviceRect();
    if (!FClipSet) return dev;
    // FClip is kept in logical coordinates and shifted here, so a set clip moves along with the
    // origin. The surface always bounds the result.
    return IntersectRect(ToDevice(FClip), dev);
}

TRect TCanvas::ClipRect() const {
    TRect c = DeviceClip();
    if (c.IsEmpty()) return TRect();
    // Undoes the origin shift. With origin (10, 10), no clip set and a surface 100 wide, the
    // horizontal range is -10..90. Negating the origin cannot overflow, since SetOrigin holds it
    // within 2^30.
    return TRect(AddClamped(c.Left, -FOrigin.X), AddClamped(c.Top, -FOrigin.Y),
                 AddClamped(c.Right, -FOrigin.X), AddClamped(c.Bottom, -FOrigin.Y));
}

void TCanvas::SetClipRect(const TRect& r) {
    FClip = NormalizeRect(r);
    // A separate flag records that a clip is set, so an empty r does not count as having no clip.
    FClipSet = true;
    DoClipChanged();
}

void TCanvas::ResetClipRect() {
    FClipSet = false;
    DoClipChanged();
}

void TCanvas::SetOrigin(TPoint origin) {
    constexpr int limit = 1 << 30;
    FOrigin = TPoint(std::clamp(origin.X, -limit, limit), std::clamp(origin.Y, -limit, limit));
    // The clip's device position depends on the origin, so the back end must be told here as well.
    DoClipChanged();
}

void TCanvas::MoveTo(int x, int y) {
    FPenPos = TPoint(x, y);
    // A move starts a new path, so the dash pattern begins again. Both fields are set before
    // DoMoveTo, which can rely on them.
    FDashPhase = 0;
    DoMoveTo(FPenPos);
}

void TCanvas::LineTo(int x, int y) {
    TPoint from = FPenPos;
    // PenPos is already the end point when the back end draws, which is why the start is passed
    // along. The dash phase is left alone here so that the pattern runs on over successive lines.
    FPenPos = TPoint(x, y);
    DoLineTo(from, FPenPos);
    Changed();
}

void TCanvas::Polyline(const TPoint* points, int count) {
    // With nothing to draw, neither the back end nor OnChange is called. An empty vector arrives
    // here with a count of 0. PenPos is not moved by this method.
    if (!points || count < 1) return;
    DoPolyline(points, count);
    Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
    Polyline(points.data(), static_cast<int>(points.size()));
}

void TCanvas::Polygon(const TPoint* points, int count) {
    if (!points || count < 1) return;
    DoPolygon(points, count);
    Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    Polygon(points.data(), static_cast<int>(points.size()));
}

// Follows the pattern of the drawing methods: the public one packs the arguments, the virtual Do
// method of the back end draws, and Changed() reports afterwards. The box goes on unnormalised, so
// the back end has to put it right.
void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    DoRectangle(TRect(x1, y1, x2, y2));
    Changed();
}

void TCanvas::Rectangle(const TRect& r) {
    Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

void TCanvas::FillRect(const TRect& r) {
    DoFillRect(r);
    Changed();
}

void TCanvas::FrameRect(const TRect& r) {
    DoFrameRect(r);
    Changed();
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
    DoRoundRect(TRect(x1, y1, x2, y2), x3, y3);
    Changed();
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    DoEllipse(TRect(x1, y1, x2, y2));
    Changed();
}

void TCanvas::Ellipse(const TRect& r) {
    Ellipse(r.Left, r.Top, r.Right, r.Bottom);
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    // Arc, Pie and Chord share one back-end operation and differ in the kind passed. The third
    // pair of coordinates is the start radial, the fourth the end.
    DoArc(TArcKind::Arc, TRect(x1, y1, x2, y2), TPoint(x3, y3), TPoint(x4, y4));
    Changed();
}

void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    DoArc(TArcKind::Pie, TRect(x1, y1, x2, y2), TPoint(x3, y3), TPoint(x4, y4));
    Changed();
}

void TCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    DoArc(TArcKind::Chord, TRect(x1, y1, x2, y2), TPoint(x3, y3), TPoint(x4, y4));
    Changed();
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    DoTextOut(x, y, text);
    TSize ext = DoTextExtent(text);
    // The pen position is set directly, without DoMoveTo, so a back end that tracks the position
    // gets no call for this move. The dash pattern restarts as after MoveTo.
    FPenPos = TPoint(x + ext.cx, y);
    FDashPhase = 0;
    Changed();
}

void TCanvas::TextRect(const TRect& r, int x, int y, const std::string& text) {
    // Unlike TextOut, leaves PenPos and the dash phase as they are.
    DoTextRect(r, x, y, text);
    Changed();
}

int TCanvas::TextWidth(const std::string& text) {
    return DoTextExtent(text).cx;
}
int TCanvas::TextHeight(const std::string& text) {
    return DoTextExtent(text).cy;
}
TSize TCanvas::TextExtent(const std::string& text) {
    return DoTextExtent(text);
}

TColor TCanvas::Pixels(int x, int y) {
    // Only reads, so OnChange is not fired.
    return DoGetPixel(x, y);
}

void TCanvas::SetPixels(int x, int y, TColor color) {
    DoSetPixel(x, y, color);
    Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) {
    if (!source) return;
    DoCopyRect(dest, source, sourceRect);
    Changed();
}

void TCanvas::Draw(int x, int y, const TBitmap* bitmap) {
    // A null or empty bitmap draws nothing and fires no OnChange.
    if (!bitmap || bitmap->Empty()) return;
    DoDraw(x, y, *bitmap);
    Changed();
}

void TCanvas::StretchDraw(const TRect& r, const TBitmap* bitmap) {
    if (!bitmap || bitmap->Empty()) return;
    DoStretchDraw(r, *bitmap);
    Changed();
}

void TCanvas::DoDraw(int x, int y, const TBitmap& bitmap) {
    // Default for back ends without a drawing path of their own: a stretch to a box of the
    // bitmap's own size, so the scale is 1.
    DoStretchDraw(TRect(x, y, x + bitmap.Width(), y + bitmap.Height()), bitmap);
}

} // namespace kardeno
