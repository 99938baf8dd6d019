/*
 * Draws a trigger symbol on a narrow control and turns mouse drags and wheel turns on it into a
 * trigger level and a hysteresis. Free functions do the arithmetic between values and pixel rows,
 * the drag limits, the hover zones and the drawing; the control holds the state they work on.
 * Setters go from value to rows: they store the value, recalculate FRows and redraw. Gestures go
 * the other way: they move FRows first, read the value back from them, and then the rows are
 * recalculated from that value. A press drags whatever the last hover move chose, so MouseMove
 * prepares FDragKind for MouseDown.
 */
#include "components/trigsymb.h"

#include "platform/forms.h"

#include <algorithm>
#include <cmath>

namespace kardeno {

// ------------------------------------------------------------ rows and values

int32_t TrigRowOfValue(const TTrigScale& s, Extended value) {
    // Rows grow downwards, so a larger value gives a smaller row unless the scale is inverted.
    // With Height 100, Gain 2, Offset 1 and Sensitivity 5, a value of 1 gives (-2 - 1) / 5 x 50 +
    // 50 = row 20, and row 60 when inverted. Sensitivity must not be 0.
    const Extended h2 = s.Height / 2;
    const Extended sigma = s.Inverted ? -1 : 1;
    return RoundTo<int32_t>((-sigma * value * s.Gain - s.Offset) / s.Sensitivity * h2 + h2);
}

// The inverse of TrigRowOfValue, apart from the rounding to whole rows. On the same scale row 20
// gives -((20 - 50) x 5 / 50 + 1) / 2 = 1. Gain and Height must not be 0.
Extended TrigValueOfRow(const TTrigScale& s, int32_t row) {
    const Extended h2 = s.Height / 2;
    const Extended sigma = s.Inverted ? -1 : 1;
    return -sigma * ((row - h2) * s.Sensitivity / h2 + s.Offset) / s.Gain;
}

// A hysteresis is a distance, so neither Offset nor inversion enters. With Height 100, Gain 2 and
// Sensitivity 5, a hysteresis of 1 spans 1 x 2 x 100 / 10 = 20 rows.
int32_t TrigHystRows(const TTrigScale& s, Extended hysteresis) {
    return RoundTo<int32_t>(hysteresis * s.Gain * s.Height / (2 * s.Sensitivity));
}

// Takes lower minus upper, so the result is positive only while the upper row has the smaller
// number. 20 rows on the scale with Height 100, Gain 2 and Sensitivity 5 give 2 x 5 x 20 / 200 =
// 1.
Extended TrigHystOfRows(const TTrigScale& s, int32_t upper, int32_t lower) {
    return 2 * s.Sensitivity * (lower - upper) / (s.Gain * s.Height);
}

// Half the number of codes less one: 8 bits give 256 / 2 - 1 = 127.
uint16_t TrigHalfRange(uint16_t bits) {
    return RoundTo<uint16_t>(std::pow(2.0L, static_cast<Extended>(bits)) / 2 - 1);
}

// Level 0 lies at halfRange, so the steps run from 0 at -sensitivity to 2 x halfRange at
// +sensitivity. Level 1 at sensitivity 5 and halfRange 127 gives 25.4 + 127, rounded to 152.
int32_t TrigLevelSteps(Extended level, Extended sensitivity, uint16_t halfRange) {
    return RoundTo<int32_t>(level / sensitivity * halfRange + halfRange);
}

// Without the halfRange added in TrigLevelSteps, because this is a width and not a position: 1 at
// sensitivity 5 and halfRange 127 gives 25.
int32_t TrigHystSteps(Extended hysteresis, Extended sensitivity, uint16_t halfRange) {
    return RoundTo<int32_t>(hysteresis / sensitivity * halfRange);
}

// For the edge kinds only. Window and TV kinds yield false whatever the inversion, so CalcTrigRows
// decides the window's level row by itself.
bool TrigLevelOnUpperRow(TTrigKind kind, bool inverted) {
    return (kind == tkRising && !inverted) || (kind == tkFalling && inverted);
}

bool TrigEdgeKind(TTrigKind kind) {
    return kind == tkRising || kind == tkFalling;
}

bool TrigWindowKind(TTrigKind kind) {
    return kind == tkInWindow || kind == tkOutWindow;
}

bool TrigTVKind(TTrigKind kind) {
    return kind == tkTVLine || kind == tkTVFieldOdd || kind == tkTVFieldEven;
}

TTrigRows CalcTrigRows(TTrigRows r, const TTrigScale& s, TTrigKind kind, Extended level,
                       Extended hysteresis) {
    // An unusable scale hands back the rows it was given, so the symbol stays where it was.
    if (!s.Usable()) return r;
    const Extended h2 = s.Height / 2;
    const Extended g = s.Gain, o = s.Offset, sens = s.Sensitivity;
    // Top and Bottom are the rows of the values +Sensitivity and -Sensitivity, each moved one row
    // inwards. Height 100, Gain 1, Offset 0 gives 1 and 99. A larger gain puts them outside the
    // control: Gain 2, Offset 1, Sensitivity 5 gives -59 and 139.
    r.Top = RoundTo<int32_t>((-sens * g - o) / sens * h2 + h2) + 1;
    r.Bottom = RoundTo<int32_t>((sens * g - o) / sens * h2 + h2) - 1;
    const int32_t hp = TrigHystRows(s, hysteresis);
    // The level fixes one row and the hysteresis sets the other at hp rows from it. Other kinds
    // have no level row, so they keep the rows passed in and only the limits below apply.
    if (TrigEdgeKind(kind) || TrigWindowKind(kind)) {
        const int32_t levelRow = TrigRowOfValue(s, level);
        const bool upper = TrigEdgeKind(kind) ? TrigLevelOnUpperRow(kind, s.Inverted) : !s.Inverted;
        if (upper) {
            r.Upper = levelRow;
            r.Lower = r.Upper + hp;
        } else {
            r.Lower = levelRow;
            r.Upper = r.Lower - hp;
        }
    }
    if (r.Upper < r.Top) r.Upper = r.Top;
    if (r.Lower > r.Bottom) r.Lower = r.Bottom;
    return r;
}

// ------------------------------------------------------------ drag limits

namespace {

// The level on the upper row (drag 1).
int32_t UpperLevelRow(const TTrigRows& r, int32_t d) {
    // A positive d moves up. The row stops at Top and at Bottom - 5, which leaves room for the
    // band below: with Top 1, Bottom 99 and Upper 20, d = 30 stops at 1 and d = -80 at 94. Only
    // the level row moves here; the other follows when the new level recalculates the rows.
    const int32_t u = r.Upper - d;
    if (r.Top < u && u < r.Bottom - 5) return u;
    return u > r.Top ? r.Bottom - 5 : r.Top;
}

// The level on the lower row (drag 1).
int32_t LowerLevelRow(const TTrigRows& r, int32_t d) {
    // The mirror of UpperLevelRow: the row stays within Top + 5 and Bottom - 1, leaving the room
    // above it.
    const int32_t l = r.Lower - d;
    if (r.Top + 5 < l && l < r.Bottom - 1) return l;
    return l < r.Bottom - 1 ? r.Top + 5 : r.Bottom - 1;
}

// The band's lower row under a level on the upper row (drag 2, window
// drag 5 normal).
int32_t LowerBandRow(const TTrigRows& r, int32_t d) {
    // Keeps the band at least 5 rows high: the row stays within Upper + 5 and Bottom - 1. With
    // Upper 20 and Lower 30, d = 8 would give 22 and stops at 25.
    const int32_t l = r.Lower - d;
    if (r.Upper + 4 < l && l < r.Bottom) return l;
    return l < r.Bottom - 1 ? r.Upper + 5 : r.Bottom - 1;
}

// The band's upper row over a level on the lower row (drag 2, window drag 5
// inverted).
int32_t UpperBandRow(const TTrigRows& r, int32_t d) {
    // Stays within Top + 1 and Lower - 5, so the band cannot close from above either.
    const int32_t u = r.Upper - d;
    if (r.Top + 1 < u && u < r.Lower - 5) return u;
    return u > r.Top + 1 ? r.Lower - 5 : r.Top + 1;
}

// The window's upper edge (drag 3 normal).
int32_t UpperEdgeRow(const TTrigRows& r, int32_t d) {
    const int32_t u = r.Upper - d;
    if (r.Top < u && u < r.Lower - 5) return u;
    return u > r.Top ? r.Lower - 5 : r.Top;
}

// The window's lower edge (drag 3 inverted).
int32_t LowerEdgeRow(const TTrigRows& r, int32_t d) {
    const int32_t l = r.Lower - d;
    if (r.Upper + 5 < l && l < r.Bottom - 1) return l;
    return l < r.Bottom - 1 ? r.Upper + 5 : r.Bottom - 1;
}

// The whole window (drag 4): both rows move unless an edge meets a limit.
TTrigRows MovedWindow(TTrigRows r, int32_t d) {
    // The new rows are compared with the old place of the opposite edge, so a jump nearly as large
    // as the window itself leaves the first case. Upper 20 and Lower 40 with d = 5 move to 15 and
    // 35; with d = 20 the lower row would reach 20, and the third case takes over. The order of
    // the tests matters, since each later case relies on the earlier ones having failed.
    const int32_t u = r.Upper - d, l = r.Lower - d;
    if (l < r.Bottom && l > r.Upper + 4 && u > r.Top && u < r.Lower - 5) {
        r.Upper = u;
        r.Lower = l;
    } else if (l >= r.Bottom) {
        // Against the bottom the window narrows, but never beyond 5 rows: the
        // upper edge must not pass the lower one.
        r.Lower = r.Bottom;
        r.Upper = std::min(u, r.Bottom - 5);
    } else if (l <= r.Upper + 4) {
        // Lower is taken from the old Upper, so it must be set before Upper is overwritten.
        r.Lower = r.Upper + 5;
        r.Upper = u;
    } else if (u <= r.Top) {
        // The window narrows against the top. The case before has already ruled out a lower row
        // within 4 rows of the old Upper, so at least 5 rows remain as long as the old Upper was
        // not above Top.
        r.Upper = r.Top;
        r.Lower = l;
    } else {
        // Upper is taken from the old Lower, so these two lines cannot change places.
        r.Upper = r.Lower - 5;
        r.Lower = l;
    }
    return r;
}

} // namespace

// Drag kinds: 1 moves the level row, 2 the hysteresis row, 3 the window edge that carries the
// level, 4 the whole window and 5 the window's other edge. Which row 3 and 5 mean swaps with
// inversion, because an inverted window has its level on the lower row. Any other number returns
// the rows unchanged.
TTrigRows DragTrigRows(TTrigRows r, int dragKind, bool levelOnUpper, bool inverted, int32_t d) {
    switch (dragKind) {
    case 1:
        if (levelOnUpper)
            r.Upper = UpperLevelRow(r, d);
        else
            r.Lower = LowerLevelRow(r, d);
        break;
    case 2:
        if (levelOnUpper)
            r.Lower = LowerBandRow(r, d);
        else
            r.Upper = UpperBandRow(r, d);
        break;
    case 3:
        if (inverted)
            r.Lower = LowerEdgeRow(r, d);
        else
            r.Upper = UpperEdgeRow(r, d);
        break;
    case 4:
        r = MovedWindow(r, d);
        break;
    case 5:
        if (inverted)
            r.Upper = UpperBandRow(r, d);
        else
            r.Lower = LowerBandRow(r, d);
        break;
    default:
        break;
    }
    return r;
}

TTrigRows WheelTrigRows(TTrigRows r, bool levelOnUpper, bool hysteresis, int delta) {
    // A standard wheel notch of 120 moves the row by 10, upwards for a positive delta. The false
    // passed for inverted has no effect, since drags 1 and 2 do not read it.
    const int32_t n = RoundTo<int32_t>(static_cast<Extended>(delta) / 12);
    return DragTrigRows(r, hysteresis ? 2 : 1, levelOnUpper, false, n);
}

// ------------------------------------------------------------ hover and kinds

TTrigHover TrigHoverAt(TTrigKind kind, bool inverted, bool autoLevel, int32_t U, int32_t L, int y) {
    TTrigHover h;
    const TTrigHover level =
        autoLevel ? TTrigHover{} : TTrigHover{true, 1, crSizeNS, TTrigHint::Level};
    const TTrigHover hyst{true, 2, crVSplit, TTrigHint::Hyst};
    // With U = 20, L = 40 and the level on the upper row, rows 20 to 37 take the level and 38 to
    // 42 the hysteresis. With the level on the lower row, 18 to 22 take the hysteresis and 23 to
    // 40 the level. With an automatic level the level zone gives the default hover, so the level
    // cannot be picked there.
    if (TrigEdgeKind(kind)) {
        if (TrigLevelOnUpperRow(kind, inverted)) {
            if (U <= y && y < L - 2) return level;
            if (L - 2 <= y && y <= L + 2) return hyst;
        } else {
            if (U - 2 <= y && y <= U + 2) return hyst;
            if (U + 2 < y && y <= L) return level;
        }
        return h;
    }
    // With U = 20 and L = 40, rows 22 to 38 move the whole window, 19 to 21 the upper edge and 39
    // to 41 the lower one. In a window under 4 rows high there is no middle zone, and where the
    // edge zones overlap the upper edge wins because it is tested first.
    if (TrigWindowKind(kind)) {
        if (U + 2 <= y && y <= L - 2) return {true, 4, crSizeNS, TTrigHint::None};
        const uint8_t upperEdge = inverted ? 5 : 3, lowerEdge = inverted ? 3 : 5;
        if (U - 2 < y && y < U + 2) return {true, upperEdge, crVSplit, TTrigHint::None};
        if (L - 2 < y && y < L + 2) return {true, lowerEdge, crVSplit, TTrigHint::None};
        return h;
    }
    // Tells MouseMove to leave drag kind, cursor and hint as they are.
    h.Changes = false;
    return h;
}

bool TrigSamePair(TTrigKind a, TTrigKind b) {
    auto pair = [](TTrigKind k) {
        if (TrigEdgeKind(k)) return 1;
        if (TrigWindowKind(k)) return 2;
        if (k == tkTVFieldOdd || k == tkTVFieldEven) return 3;
        return 0;
    };
    // Group 0 stands for kinds without a partner. The first test keeps two such kinds from
    // counting as a pair, even when they are equal.
    return pair(a) != 0 && pair(a) == pair(b);
}

// Edge and window kinds swap with their partner, and the three TV kinds go round in a circle. Any
// other kind comes back unchanged, and SetKind then does nothing.
TTrigKind TrigDoubleClickKind(TTrigKind kind) {
    switch (kind) {
    case tkRising:
        return tkFalling;
    case tkFalling:
        return tkRising;
    case tkInWindow:
        return tkOutWindow;
    case tkOutWindow:
        return tkInWindow;
    case tkTVLine:
        return tkTVFieldOdd;
    case tkTVFieldOdd:
        return tkTVFieldEven;
    case tkTVFieldEven:
        return tkTVLine;
    default:
        return kind;
    }
}

// ------------------------------------------------------------ the glyphs

namespace {

// A line without its end point.
void Line(TCanvas* c, TColor color, int x1, int y1, int x2, int y2) {
    c->Pen->Color = color;
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
}

// Pixels of one row from x1 to x2.
void Run(TCanvas* c, TColor color, int y, int x1, int x2) {
    for (int x = x1; x <= x2; ++x)
        c->SetPixels(x, y, color);
}

// Pixels of one column from y1 to y2.
void Column(TCanvas* c, TColor color, int x, int y1, int y2) {
    for (int y = y1; y <= y2; ++y)
        c->SetPixels(x, y, color);
}

// Columns c - 2, c - 1 and c + 1, c + 2 of row y.
void Wings(TCanvas* c, TColor color, int centre, int y) {
    Run(c, color, y, centre - 2, centre - 1);
    Run(c, color, y, centre + 1, centre + 2);
}

// Columns c - 1 and c + 1 of row y.
void Beside(TCanvas* c, TColor color, int centre, int y) {
    c->SetPixels(centre - 1, y, color);
    c->SetPixels(centre + 1, y, color);
}

// A step between the upper and the lower row: where its two horizontal
// lines run (from, to) and whether the arrow stands near the upper row.
struct TEdgeShape {
    int UpperFrom, UpperTo, LowerFrom, LowerTo;
    bool ArrowAtUpper;
};

// Inversion mirrors the step, so an inverted rising edge has the shape of a falling one. The arrow
// stands at the row TrigLevelOnUpperRow names. As Line omits its end point, direction matters: at
// width 8, c is 4, and the lower line from 4 to 1 covers columns 4, 3 and 2, while from 1 to 4 it
// covers 1, 2 and 3.
TEdgeShape EdgeShape(TTrigKind kind, bool inverted, int c, int w) {
    if (kind == tkRising) {
        if (!inverted) return {c, w - 1, c, 1, true};
        return {1, c, c, w - 1, false};
    }
    if (!inverted) return {1, c, c, w - 1, false};
    return {c, w - 1, 1, c, true};
}

void EdgeArrow(TCanvas* c, TColor color, int centre, bool atUpper, int upper, int lower) {
    const int a = atUpper ? upper + 2 : lower - 2;
    const int b = atUpper ? upper + 3 : lower - 3;
    Beside(c, color, centre, a);
    Beside(c, color, centre, b);
}

// Each part is erased at its previous rows just before it is drawn at the new ones, so the new
// part wins where the two overlap. The old parts are erased in the current shape, so a change of
// kind or inversion needs a cleared background instead.
void DrawEdge(TCanvas* cv, const TTrigGlyph& g, int c) {
    const TEdgeShape e = EdgeShape(g.Kind, g.Inverted, c, g.Width);
    const int U = g.Upper, L = g.Lower, P1 = g.PrevUpper, P2 = g.PrevLower;
    Line(cv, g.Back, e.UpperFrom, P1, e.UpperTo, P1);
    Line(cv, g.Front, e.UpperFrom, U, e.UpperTo, U);
    Line(cv, g.Back, e.LowerFrom, P2, e.LowerTo, P2);
    Line(cv, g.Front, e.LowerFrom, L, e.LowerTo, L);
    Line(cv, g.Back, c, P1, c, P2);
    Line(cv, g.Front, c, U, c, L);
    EdgeArrow(cv, g.Back, c, e.ArrowAtUpper, P1, P2);
    EdgeArrow(cv, g.Front, c, e.ArrowAtUpper, U, L);
}

void DrawWindow(TCanvas* cv, const TTrigGlyph& g, int c) {
    const int U = g.Upper, L = g.Lower;
    const TColor F = g.Front, B = g.Back;
    // The previous rows are not used here. The back-coloured wings only remove the marks of the
    // other window kind at the same rows.
    for (int y = U; y < L; ++y)
        cv->SetPixels(c, y, F);
    if (g.Kind == tkInWindow) {
        // Wide at the outer row and narrow one row further in, so both arrowheads point into the
        // window. The other branch puts the wide row on the inner side, which turns them outwards.
        Beside(cv, F, c, U + 1);
        Wings(cv, B, c, U + 2);
        Wings(cv, F, c, U);
        Beside(cv, F, c, L - 2);
        Wings(cv, B, c, L - 3);
        Wings(cv, F, c, L - 1);
    } else {
        Beside(cv, F, c, U + 1);
        Wings(cv, B, c, U);
        Wings(cv, F, c, U + 2);
        Beside(cv, F, c, L - 2);
        Wings(cv, B, c, L - 1);
        Wings(cv, F, c, L - 3);
    }
}

void DrawTV(TCanvas* cv, const TTrigGlyph& g, int c) {
    // The letters stand around the middle of the control, from M - 18 to M + 18, whatever the
    // trigger rows are: at Height 100 they fill rows 32 to 68. Nothing is erased here, so
    // switching between TV kinds relies on a cleared background.
    const int M = g.Height / 2;
    const TColor F = g.Front;
    // T
    Run(cv, F, M - 18, c - 2, c + 2);
    Column(cv, F, c, M - 17, M - 12);
    // V
    Column(cv, F, c - 2, M - 9, M - 7);
    Column(cv, F, c + 2, M - 9, M - 7);
    Beside(cv, F, c, M - 6);
    Beside(cv, F, c, M - 5);
    cv->SetPixels(c, M - 4, F);
    if (g.Kind == tkTVLine) {
        Column(cv, F, c - 2, M + 1, M + 7);
        Run(cv, F, M + 7, c - 1, c + 2);
        return;
    }
    // F, then o or e
    Run(cv, F, M + 1, c - 1, c + 2);
    Run(cv, F, M + 4, c - 1, c);
    Column(cv, F, c - 2, M + 1, M + 7);
    Run(cv, F, M + 14, c - 1, c + 1);
    if (g.Kind == tkTVFieldOdd) {
        Column(cv, F, c - 2, M + 15, M + 17);
        Column(cv, F, c + 2, M + 15, M + 17);
    } else {
        cv->SetPixels(c - 2, M + 15, F);
        cv->SetPixels(c + 2, M + 15, F);
        Run(cv, F, M + 16, c - 2, c + 2);
        cv->SetPixels(c - 2, M + 17, F);
    }
    Run(cv, F, M + 18, c - 1, c + 1);
}

// The letter A with its apex at row y.
void AutoMark(TCanvas* cv, TColor color, int c, int y) {
    cv->SetPixels(c, y, color);
    Beside(cv, color, c, y + 1);
    cv->SetPixels(c - 2, y + 2, color);
    cv->SetPixels(c + 2, y + 2, color);
    Run(cv, color, y + 3, c - 2, c + 2);
    for (int row = y + 4; row <= y + 5; ++row) {
        cv->SetPixels(c - 2, row, color);
        cv->SetPixels(c + 2, row, color);
    }
}

} // namespace

void DrawTrigGlyph(TCanvas* canvas, const TTrigGlyph& g) {
    const int c = g.Width / 2;
    if (TrigEdgeKind(g.Kind))
        DrawEdge(canvas, g, c);
    else if (TrigWindowKind(g.Kind))
        DrawWindow(canvas, g, c);
    else if (TrigTVKind(g.Kind))
        DrawTV(canvas, g, c);
    if (!g.AutoLevel) return;
    // The mark is 6 rows high. Starting at Upper - 8 or Lower + 3, it leaves two free rows between
    // itself and the line. Window and TV kinds take the lower place.
    if (TrigLevelOnUpperRow(g.Kind, g.Inverted)) {
        AutoMark(canvas, g.Back, c, g.PrevUpper - 8);
        AutoMark(canvas, g.Front, c, g.Upper - 8);
    } else {
        AutoMark(canvas, g.Back, c, g.PrevLower + 3);
        AutoMark(canvas, g.Front, c, g.Lower + 3);
    }
}

// ------------------------------------------------------------ the control

TTrigSymbol::TTrigSymbol(TComponent* AOwner) : TCustomControl(AOwner) {
    // The fields are set directly rather than through the setters, so building the control neither
    // repaints nor reports a change.
    SetCreating(true);
    FDoubleClicked = false;
    FClearAll = true;
    SetBounds(Left(), Top(), 8, Height());
    FKind = tkRising;
    FFrontColor = clWhite;
    FBackColor = clBlack;
    FHoldRePaint = false;
    FScale.Sensitivity = 5;
    FScale.Gain = 2;
    FScale.Offset = 1;
    FHysteresis = 1;
    FLevel = 1;
    FResolution = 8;
    FHalfRange = TrigHalfRange(FResolution);
    lLevelSteps = FHalfRange;
    // 127 x 0.125 = 15.875, rounded to 16.
    lHystSteps = RoundTo<int32_t>(FHalfRange * 0.125L);
    FNotice.Enable(this, nullptr);
    SetCreating(false);
}

TTrigSymbol::~TTrigSymbol() = default;

const std::vector<std::string_view>& TTrigSymbol::HiddenControlProperties() {
    static const std::vector<std::string_view> names{"Align",      "Color",       "Cursor",
                                                     "DragCursor", "DragMode",    "Font",
                                                     "Hint",       "ParentColor", "ParentFont"};
    return names;
}

std::string TTrigSymbol::HiddenProperty(std::string_view name) {
    return HiddenPropertyText(HiddenControlProperties(), name);
}

UINT TTrigSymbol::TriggerResizeMessage() {
    // Windows gives the same number to everyone who registers this text, and 0 on failure, which
    // WndProc checks for. It is registered once, at the first call.
    static const UINT message = RegisterWindowMessage("WM_TRIGGERRESIZE");
    return message;
}

TTrigScale TTrigSymbol::Scale() const {
    // FScale does not follow the control's height, so code that converts rows must take its scale
    // from here and not from FScale.
    TTrigScale s = FScale;
    s.Height = Height();
    return s;
}

// ------------------------------------------------------------ properties

void TTrigSymbol::Changed() {
    FNotice.Mark(this, OnChange);
}

void TTrigSymbol::RepaintUnlessHeld() {
    if (!FHoldRePaint) Repaint();
}

void TTrigSymbol::SetKind(TTrigKind value) {
    if (value == FKind) return;
    // tkTVFieldEven counts as the last kind, so a kind added after it would not be stored.
    if (value <= tkTVFieldEven) {
        if (!TrigSamePair(FKind, value)) FClearAll = true;
        FKind = value;
    }
    CalcRows();
    Repaint();
    Changed();
}

void TTrigSymbol::SetclFrontColor(TColor value) {
    if (value == FFrontColor) return;
    FFrontColor = value;
    Repaint();
}

void TTrigSymbol::SetclBackColor(TColor value) {
    if (value == FBackColor) return;
    FBackColor = value;
    Repaint();
}

void TTrigSymbol::SetrLevel(Extended value) {
    // The step formula divides by the sensitivity, so at 0 the level cannot be set.
    if (value == FLevel || FScale.Sensitivity == 0) return;
    FLevel = value;
    // The steps and rows are brought up to date before Changed, so a handler reads values that
    // match the new level.
    lLevelSteps = TrigLevelSteps(FLevel, FScale.Sensitivity, FHalfRange);
    CalcRows();
    RepaintUnlessHeld();
    Changed();
}

void TTrigSymbol::SetrHysteresis(Extended value) {
    if (value == FHysteresis || FScale.Sensitivity == 0) return;
    FHysteresis = value;
    lHystSteps = TrigHystSteps(FHysteresis, FScale.Sensitivity, FHalfRange);
    CalcRows();
    RepaintUnlessHeld();
    Changed();
}

void TTrigSymbol::SetHintLevel(const std::string& value) {
    if (value == FHintLevel) return;
    FHintLevel = value;
    // This hint shows at once, while the hysteresis hint waits until MouseMove finds the pointer
    // over its zone.
    SetHint(value);
}

void TTrigSymbol::SetHintHyst(const std::string& value) {
    FHintHyst = value;
}

void TTrigSymbol::SetwResolution(uint16_t value) {
    if (value == FResolution) return;
    FResolution = value;
    FHalfRange = TrigHalfRange(value);
    RecalcSteps();
}

void TTrigSymbol::SetSensitivity(Extended value) {
    const Extended old = FScale.Sensitivity;
    if (value == old) return;
    // Level and hysteresis keep their share of the range: level 1 at 5 becomes 2 at 10. The step
    // counts depend only on that share, so they need no recalculation. With 0 on either side no
    // ratio exists and both values stay.
    if (old != 0 && value != 0) {
        FLevel = FLevel * value / old;
        FHysteresis = FHysteresis * value / old;
    }
    FScale.Sensitivity = value;
    CalcRows();
    RepaintUnlessHeld();
    Changed();
}

void TTrigSymbol::SetOffset(Extended value) {
    if (value == FScale.Offset) return;
    FScale.Offset = value;
    CalcRows();
    RepaintUnlessHeld();
}

void TTrigSymbol::SetGain(Extended value) {
    if (value == FScale.Gain) return;
    FScale.Gain = value;
    CalcRows();
    if (FHoldRePaint) return;
    // A visible change of gain is drawn directly, erasing the old glyph by its previous rows
    // instead of filling the background. Without a size, or while the control is being built or
    // destroyed, it only asks for a repaint.
    if (Creating() || Destroying() || Width() == 0 || Height() == 0)
        Repaint();
    else
        DrawNow();
}

void TTrigSymbol::SetInverted(bool value) {
    if (value == FScale.Inverted) return;
    FScale.Inverted = value;
    CalcRows();
    // The glyph would otherwise be erased in its new, mirrored shape, leaving parts of the old
    // one.
    FClearAll = true;
    if (value || !FHoldRePaint) Repaint();
}

void TTrigSymbol::SetAutoLevel(bool value) {
    if (value == FAutoLevel) return;
    FAutoLevel = value;
    // DrawTrigGlyph touches the A only while AutoLevel is on, so switching it off needs the whole
    // background cleared.
    FClearAll = true;
    RepaintUnlessHeld();
}

// Passes the current rows in, because CalcTrigRows returns them for an unusable scale and for
// kinds without a level row.
void TTrigSymbol::CalcRows() {
    FRows = CalcTrigRows(FRows, Scale(), FKind, FLevel, FHysteresis);
}

void TTrigSymbol::RecalcSteps() {
    if (FScale.Sensitivity != 0) {
        lLevelSteps = TrigLevelSteps(FLevel, FScale.Sensitivity, FHalfRange);
        lHystSteps = TrigHystSteps(FHysteresis, FScale.Sensitivity, FHalfRange);
    }
    RepaintUnlessHeld();
    Changed();
}

// ------------------------------------------------------------ change protocol

void TTrigSymbol::DisableOnChange() {
    FNotice.Disable();
}

void TTrigSymbol::EnableOnChange() {
    FNotice.Enable(this, OnChange);
}

void TTrigSymbol::NotifyChange() {
    FNotice.Notify(this, OnChange);
}

// ------------------------------------------------------------ drawing

void TTrigSymbol::DrawNow() {
    if (!Visible()) return;
    TCanvas* c = Canvas();
    // Without a size FClearAll stays set, so the clearing is made up for at the first drawing that
    // has one.
    if (FClearAll && Width() > 0 && Height() > 0) {
        c->Brush->Style = bsSolid;
        c->Brush->Color = FBackColor;
        c->FillRect(ClientRect());
        FClearAll = false;
        // Nothing left to erase: erasing the old rows element by element
        // would only cut pixels out of the new glyph where the two meet.
        FPrevUpper = FRows.Upper;
        FPrevLower = FRows.Lower;
    }
    TTrigGlyph g;
    g.Kind = FKind;
    g.Inverted = FScale.Inverted;
    g.AutoLevel = FAutoLevel;
    g.Width = Width();
    g.Height = Height();
    g.Upper = FRows.Upper;
    g.Lower = FRows.Lower;
    g.PrevUpper = FPrevUpper;
    g.PrevLower = FPrevLower;
    g.Front = FFrontColor;
    g.Back = FBackColor;
    DrawTrigGlyph(c, g);
    FPrevUpper = FRows.Upper;
    FPrevLower = FRows.Lower;
}

void TTrigSymbol::Paint() {
    // Every Paint starts from a filled background. Erasing by previous rows is left to the direct
    // calls of DrawNow.
    FClearAll = true;
    DrawNow();
}

void TTrigSymbol::WndProc(TMessage& Message) {
    const UINT resize = TriggerResizeMessage();
    // A failed registration gives 0, which is also the number of WM_NULL, so 0 must not match.
    if (resize != 0 && Message.Msg == resize) {
        CalcRows();
        Repaint();
    } else if (Message.Msg == WM_SIZE) {
        CalcRows();
        TCustomControl::WndProc(Message);
        DrawNow();
        Message.Result = 1;
        return;
    }
    TCustomControl::WndProc(Message);
}

// ------------------------------------------------------------ pointer

void TTrigSymbol::LevelFromRow(int32_t row) {
    SetrLevel(TrigValueOfRow(Scale(), row));
}

void TTrigSymbol::HystFromRows() {
    SetrHysteresis(TrigHystOfRows(Scale(), FRows.Upper, FRows.Lower));
}

void TTrigSymbol::WindowFromRows() {
    const TTrigScale s = Scale();
    // Both fields are written before the rows are recalculated. Going through SetrLevel would
    // rebuild the rows from the new level and the old hysteresis, and the dragged edge would be
    // lost before its distance is read.
    FLevel = TrigValueOfRow(s, s.Inverted ? FRows.Lower : FRows.Upper);
    FHysteresis = TrigHystOfRows(s, FRows.Upper, FRows.Lower);
    CalcRows();
    RecalcSteps();
}

void TTrigSymbol::DblClick() {
    TCustomControl::DblClick();
    // While this is set MouseDown starts no drag, and the next left MouseUp only clears it.
    FDoubleClicked = true;
    SetKind(TrigDoubleClickKind(FKind));
    CalcRows();
    DrawNow();
    Changed();
}

void TTrigSymbol::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || FDoubleClicked) return;
    FPopupHold.Detach(this);
    FPressed = true;
    FLastY = Y;
    FGrabOffset = 0;
    // Remembers how far from the row the pointer took hold, so that MouseUp can put it back there.
    // Upper 20 pressed at 27 gives 7; if the row ends at 50, the pointer returns at 57. The other
    // drags return it exactly onto their row.
    if (FDragKind == 4 || (FDragKind == 1 && LevelOnUpper())) FGrabOffset = Y - FRows.Upper;
    if (FDragKind == 1 && !LevelOnUpper()) FGrabOffset = FRows.Lower - Y;
    if (FDragKind != 0) Screen.SetCursor(crNone);
}

void TTrigSymbol::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    if (!FPressed) {
        const TTrigHover h =
            TrigHoverAt(FKind, FScale.Inverted, FAutoLevel, FRows.Upper, FRows.Lower, Y);
        if (!h.Changes) return;
        FDragKind = h.DragKind;
        SetCursor(h.Cursor);
        SetHint(h.Hint == TTrigHint::Level  ? FHintLevel
                : h.Hint == TTrigHint::Hyst ? FHintHyst
                                            : std::string());
        return;
    }
    // Positive when the pointer moves up. It is the distance since the last move, not since the
    // press, so movement beyond a limit is dropped and pointer and row can drift apart until
    // MouseUp.
    const int32_t d = FLastY - Y;
    if (FDragKind != 0 && Scale().Reversible()) {
        const bool upper = LevelOnUpper();
        FRows = DragTrigRows(FRows, FDragKind, upper, FScale.Inverted, d);
        switch (FDragKind) {
        case 1:
            LevelFromRow(upper ? FRows.Upper : FRows.Lower);
            break;
        case 2:
            HystFromRows();
            break;
        case 5:
            // Set directly, because SetrLevel would recalculate the dragged edge from the old
            // hysteresis before HystFromRows has read it.
            FLevel = TrigValueOfRow(Scale(), FScale.Inverted ? FRows.Lower : FRows.Upper);
            HystFromRows();
            break;
        default:
            // Drags 3 and 4 move the row that carries the level, so level and hysteresis are both
            // read anew.
            WindowFromRows();
            break;
        }
    }
    FLastY = Y;
    Repaint();
    // The correction goes into FLastY, so the next move measures its distance from the corrected
    // position.
    FLastY += KeepPointerOffScreenEdges(ClientToScreen(TPoint(X, Y)));
}

void TTrigSymbol::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    // The press of a double click returned before detaching anything or starting a drag, so there
    // is nothing to restore or place here.
    if (FDoubleClicked) {
        FDoubleClicked = false;
        return;
    }
    FPressed = false;
    Screen.SetCursor(crDefault);
    const bool upper = LevelOnUpper();
    const bool inverted = FScale.Inverted;
    int y = Y;
    // The pointer was hidden during the drag and may have left the row, so it reappears at the
    // control's middle column on the row that was dragged. FDragKind must therefore be cleared
    // only after this.
    switch (FDragKind) {
    case 1:
        y = upper ? FRows.Upper + FGrabOffset : FRows.Lower - FGrabOffset;
        break;
    case 2:
        y = upper ? FRows.Lower : FRows.Upper;
        break;
    case 3:
        y = inverted ? FRows.Lower : FRows.Upper;
        break;
    case 4:
        y = FRows.Upper + FGrabOffset;
        break;
    case 5:
        y = inverted ? FRows.Upper : FRows.Lower;
        break;
    default:
        break;
    }
    const TPoint s = ClientToScreen(TPoint(RoundTo<int>(Width() / 2.0L), y));
    SetCursorPos(s.X, s.Y);
    FDragKind = 0;
    FPopupHold.Restore(this);
}

bool TTrigSymbol::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos);
    // Rows that cannot be turned back into values are left alone, but the wheel still counts as
    // handled.
    if (!Scale().Reversible()) return true;
    const bool upper = LevelOnUpper();
    const bool hysteresis = Shift.Contains(ssShift);
    // Shift moves the hysteresis row, otherwise the level row moves. The value is then read from
    // the row that moved, as in a drag.
    FRows = WheelTrigRows(FRows, upper, hysteresis, WheelDelta);
    if (hysteresis)
        HystFromRows();
    else
        LevelFromRow(upper ? FRows.Upper : FRows.Lower);
    return true;
}

void TTrigSymbol::MouseEnter() {
    TCustomControl::MouseEnter();
    FocusOnPointerEnter(this);
}

void TTrigSymbol::MouseLeave() {
    TCustomControl::MouseLeave();
    FocusParentOnPointerLeave(this, false);
}

void TTrigSymbol::Notification(TComponent* component, TOperation operation) {
    FPopupHold.Notification(component, operation);
    TCustomControl::Notification(component, operation);
}

LRESULT TTrigSymbol::DefaultDialogCode() const {
    // Asks Windows to send the arrow keys to this control instead of using them to move between
    // dialog controls; the inherited flags stay.
    return TCustomControl::DefaultDialogCode() | DLGC_WANTARROWS;
}

} // namespace kardeno
