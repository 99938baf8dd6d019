/*
 * Draws a graticule with traces over it, either as one vertical segment per pixel column or as XY
 * figures. DrawTrace works in XOR by default of its copy flag being off and remembers each
 * segment, so that the next call changes only the rows that differ. Redraw fills the background
 * first and therefore marks the traces as erased. XOR pens depend on the background, so changing
 * it requests a calibration, which the next DrawTrace attempts. Setters ask for repaints through
 * RequestRepaint, which painting suppresses and a batch delays.
 */
#include "components/graph.h"

#include "components/adjust.h"
#include "platform/raster.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace kardeno {

int ScreenColorDepth = 32;

namespace {

constexpr int MinGraphWidth = 200;
constexpr int MinGraphHeight = 100;

int RoundToInt(double value) {
    return static_cast<int>(Round(value));
}

// A pixel coordinate from an int centre and an unclamped offset.
int ClampedSum(int32_t centre, int32_t offset) {
    // Added in 64 bits, because a large sample plus the centre could overflow an int.
    int64_t v = int64_t(centre) + offset;
    return static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The 40 dots of a vertical grid line.
std::vector<int> VerticalDotRows(int height) {
    // Spread evenly down to height - 2: a height of 100 gives rows 2, 5, and so on to 98.
    std::vector<int> rows;
    rows.reserve(40);
    for (int j = 1; j <= 40; ++j)
        rows.push_back(RoundToInt(j * (height - 2) / 40.0));
    return rows;
}

// The step is a whole number, so the remainder falls to the last division: a height of 100 gives
// steps of 12, lines at 12 to 84 and 15 rows below them.
std::vector<int> HorizontalLineRows(int height) {
    std::vector<int> rows;
    for (int i = 1; i <= 7; ++i)
        rows.push_back(i * ((height - 1) / 8));
    return rows;
}

} // namespace

// ------------------------------------------------------------ trace buffers

TTraceSlots::TTraceSlots() = default;

TTraceBuffer& TTraceSlots::operator[](int slot) {
    return const_cast<TTraceBuffer&>(static_cast<const TTraceSlots&>(*this)[slot]);
}

// Slots count from 1, and a number outside the range throws. A buffer is created on first access,
// even a reading one, so the returned reference is to a real buffer.
const TTraceBuffer& TTraceSlots::operator[](int slot) const {
    if (slot < 1 || slot > TraceSlotCount) throw ERangeError("Range check error");
    auto& buffer = FBuffers[static_cast<size_t>(slot - 1)];
    if (!buffer) buffer = std::make_unique<TTraceBuffer>();
    return *buffer;
}

// ------------------------------------------------------------ arithmetic

int GraphCentreRow(int height) {
    return height / 2 - 1;
}

int GraphCentreColumn(int width) {
    return width / 2 - 1;
}

// Leaves out the frame columns: at width 200 the trace uses columns 1 to 197, between the frame
// lines at 0 and 198.
int TraceColumnCount(int width) {
    return std::clamp(width - 3, 0, MaxTraceColumns);
}

// Offsets are relative to the centre row and grow downwards. At height 100 the centre is 49 and
// the limits are -48 and 48, which keeps rows 1 to 97; the pair (-10, 60) comes back as 48 and
// -10, larger first.
TColumnSegment ClampTraceColumn(int32_t a, int32_t b, int height) {
    const int32_t c = GraphCentreRow(height);
    const int32_t upper = (height - 3) - c;
    const int32_t lower = 1 - c;
    auto clamp = [&](int32_t v) { return v > upper ? upper : (v < lower ? lower : v); };
    a = clamp(a);
    b = clamp(b);
    if (b > a) std::swap(a, b);
    return {a, b};
}

std::vector<int> LogDotFactors(int spacing) {
    if (spacing < 4) return {};
    if (spacing < 10) return {4};
    if (spacing < 30) return {2, 5};
    if (spacing < 50) return {2, 4, 6, 8, 10};
    return {1, 2, 3, 4, 5, 6, 7, 8, 9};
}

TGraticuleLayout ComputeGridLayout(int width, int height, int divisions, TAxisType axisType,
                                   const TLogGridPositions& logPositions, bool showRiseTime) {
    TGraticuleLayout g;
    // At least one division, since the steps below divide by d.
    const int w = width, h = height, d = std::max(divisions, 1);
    g.HorLineRows = HorizontalLineRows(h);
    g.VerDotRows = VerticalDotRows(h);
    if (axisType == atLin) {
        // Five dots per division: at width 200 with 10 divisions, 50 dots end at column 198.
        const int dots = 5 * d;
        for (int e = 1; e <= dots; ++e)
            g.HorDotColumns.push_back(RoundToInt(double(w - 2) / dots * e));
        for (int a = 1; a <= d - 1; ++a)
            g.VerLineColumns.push_back(a * ((w - 1) / d));
    } else {
        for (int k = 1; k <= 70; ++k) {
            const int p = logPositions[k];
            if (p >= 0 && p <= w - 2) g.VerLineColumns.push_back(p);
        }
        // Stops at 69 because each pass also reads entry k + 1.
        for (int k = 1; k <= 69; ++k) {
            const int p = logPositions[k];
            const int spacing = logPositions[k + 1] - p;
            for (int m : LogDotFactors(spacing)) {
                // Treats the gap as one decade: with p = 100 and a spacing of 40, factor 2 lands
                // on 112 and factor 10 on 140, the next line.
                const int x = RoundToInt(std::log10(double(m)) * spacing + p);
                if (x >= 0 && x <= w - 2) g.HorDotColumns.push_back(x);
            }
        }
    }
    if (showRiseTime) {
        g.RiseRows = {RoundToInt((h - 2) / 8.0 * 1.5), RoundToInt((h - 2) / 8.0 * 6.5)};
        const int dots = 10 * d;
        for (int a = 1; a <= dots; ++a)
            g.RiseDotColumns.push_back(RoundToInt(double(w - 2) / dots * a));
    }
    g.RiseLabelColumn = RoundToInt(double(w) / (10.0 * d));
    return g;
}

// Centres the text on its level: height 100, 2 eighths and a text 12 high give 25 - 6 = 19.
int RiseLabelRow(int height, double eighths, int textHeight) {
    return RoundToInt(height / 8.0 * eighths - textHeight / 2.0);
}

// XOR with the background turns this pen into the wanted colour, and a second stroke restores the
// background. Lime 00FF00 on white FFFFFF needs the pen FF00FF.
TColor XorPenFor(TColor colour, TColor background) {
    return ColorToRGB(colour) ^ ColorToRGB(background);
}

// ------------------------------------------------------------ the control

TGraphDisplay::TGraphDisplay(TComponent* AOwner) : TCustomControl(AOwner) {
    nXYPoints = 100;
    bXYMode = false;
    FNumberHorDivs = 10;
    TraceErased.Fill(true);
    TraceVisible.Fill(false);
    FShowRiseTime = true;
    FCalibrateXor = true;
    FTraceColor.Fill(clBlack);
    FXorPenColor.Fill(clBlack);
    FForceColors = true;
    SetColor(clBlack);
    SetclBackColor(clWhite);
    SetclGridColor(clGray);
    SetHorAxisType(atLin);
    SetBounds(Left(), Top(), MinGraphWidth, MinGraphHeight);
    FForceColors = false;
    // Filled before the trace colours are set, because SetTraceColor looks its XOR pen up here.
    // These plain colours stand until a calibration succeeds.
    for (int p = 1; p <= 20; ++p)
        FXorPalette[p] = ProgramColors[p].Color;
    static constexpr TColor defaults[TraceSlotCount] = {
        ProgramColors[11].Color, // lime
        ProgramColors[15].Color, // aqua
        ProgramColors[17].Color, // orange
        ProgramColors[12].Color, // yellow
        ProgramColors[10].Color, // red
        ProgramColors[13].Color, // blue
        ProgramColors[3].Color,  // green
        ProgramColors[4].Color,  // olive
        ProgramColors[14].Color, // fuchsia
    };
    // No default equals clNone, so none of the calls below returns early as unchanged.
    FTraceColor.Fill(clNone);
    for (int n = 1; n <= TraceSlotCount; ++n)
        SetTraceColor(n, defaults[n - 1]);
    FLogGridPos.Fill(0);
    SetrLoFreq(10);
    SetrHiFreq(10000);
    SetbHoldUpdating(false);
}

TGraphDisplay::~TGraphDisplay() = default;

const std::vector<std::string_view>& TGraphDisplay::HiddenPanelProperties() {
    static const std::vector<std::string_view> names{
        "Alignment", "BevelInner", "BevelOuter",  "BevelWidth",  "BorderStyle", "BorderWidth",
        "Caption",   "Color",      "Ctl3D",       "Cursor",      "DragCursor",  "DragMode",
        "Font",      "Locked",     "ParentColor", "ParentCtl3D", "ParentFont"};
    return names;
}

std::string TGraphDisplay::HiddenProperty(std::string_view name) {
    return HiddenPropertyText(HiddenPanelProperties(), name);
}

UINT TGraphDisplay::ScopeResizedMessage() {
    // The system gives the same number for the same string, so one registration serves the whole
    // run.
    static const UINT message = RegisterWindowMessage("WM_SCOPERESIZED");
    return message;
}

// ------------------------------------------------------------ repainting

void TGraphDisplay::RequestRepaint() {
    // Drawing can call setters, as the calibration does; a repaint from there would start painting
    // again from within itself.
    if (FPainting) return;
    if (FBatch > 0) {
        FBatchRepaint = true;
        return;
    }
    Repaint();
}

void TGraphDisplay::EndBatch() {
    // Batches nest: only the outermost end repaints, once, however many requests came in between.
    if (--FBatch > 0 || !FBatchRepaint) return;
    FBatchRepaint = false;
    RequestRepaint();
}

// ------------------------------------------------------------ properties

void TGraphDisplay::SetBounds(int left, int top, int width, int height) {
    // Raises a size that is too small, whereas SetWidth and SetHeight ignore one: a width of 150
    // becomes 200 here but changes nothing there.
    TCustomControl::SetBounds(left, top, std::max(width, MinGraphWidth),
                              std::max(height, MinGraphHeight));
}

void TGraphDisplay::SetWidth(int value) {
    if (value >= MinGraphWidth) TCustomControl::SetWidth(value);
}

void TGraphDisplay::SetHeight(int value) {
    if (value >= MinGraphHeight) TCustomControl::SetHeight(value);
}

void TGraphDisplay::SetclGridColor(TColor value) {
    if (value == FGridColor) return;
    FGridColor = value;
    RequestRepaint();
}

// Has no test for an unchanged value, so RecalibrateColors can pass the present colour to request
// a new calibration.
void TGraphDisplay::SetclBackColor(TColor value) {
    FBackColor = value;
    SetColor(value);
    Canvas()->Brush->Color = value;
    FCalibrateXor = true;
    RequestRepaint();
}

void TGraphDisplay::SetHorAxisType(TAxisType value) {
    if (value == FHorAxisType) return;
    FHorAxisType = value;
    // The positions are kept up to date only in logarithmic mode, so they are computed on entering
    // it.
    if (value == atLog) RecomputeLogGrid();
    RequestRepaint();
}

void TGraphDisplay::SetbShowRiseTime(bool value) {
    if (value == FShowRiseTime) return;
    FShowRiseTime = value;
    RequestRepaint();
}

void TGraphDisplay::SetNumberHorDivs(int32_t value) {
    if (value < 1 || value == FNumberHorDivs) return;
    FNumberHorDivs = value;
    RequestRepaint();
}

void TGraphDisplay::SetrLoFreq(Extended value) {
    if (value == FLoFreq) return;
    FLoFreq = value;
    if (FHorAxisType == atLog) RecomputeLogGrid();
    // Holding updates lets both frequencies change with a single repaint, made when the hold is
    // released; the grid positions still follow at once.
    if (!FHoldUpdating) RequestRepaint();
}

void TGraphDisplay::SetrHiFreq(Extended value) {
    if (value == FHiFreq) return;
    FHiFreq = value;
    if (FHorAxisType == atLog) RecomputeLogGrid();
    if (!FHoldUpdating) RequestRepaint();
}

void TGraphDisplay::SetbHoldUpdating(bool value) {
    if (value == FHoldUpdating) return;
    FHoldUpdating = value;
    if (!value) RequestRepaint();
}

void TGraphDisplay::RecomputeLogGrid() {
    // Limited to the 16-bit range so that the cast cannot wrap.
    const int length = std::clamp(Width() - 2, 0, 0xFFFF);
    LogGridPositions(static_cast<uint16_t>(length), FLogGridPos, FLoFreq, FHiFreq);
}

// ------------------------------------------------------------ colours

void TGraphDisplay::SetTraceColor(int n, TColor colour) {
    // FForceColors lets an unchanged colour through, so that its XOR pen is looked up again after
    // the palette has changed.
    if (colour == FTraceColor[n] && !FForceColors) return;
    FTraceColor[n] = colour;
    if (int entry = ProgramColorIndex(colour); entry != 0) FXorPenColor[n] = FXorPalette[entry];
    RequestRepaint();
}

TColor TGraphDisplay::GetTraceColor(int n) const {
    return FTraceColor[n];
}

void TGraphDisplay::RecalibrateColors() {
    BeginBatch();
    FForceColors = true;
    SetclBackColor(FBackColor);
    for (int n = 1; n <= TraceSlotCount; ++n)
        SetTraceColor(n, FTraceColor[n]);
    FForceColors = false;
    EndBatch();
}

void TGraphDisplay::CalibrateXorPalette() {
    TCanvas* c = Canvas();
    const int w = Width(), h = Height();
    const TColor background = ColorToRGB(FBackColor);
    int x0 = -1, y0 = -1;
    // Looks for a spot of bare background for the test strokes, column by column from the left.
    for (int x = 0; x <= w - 4 && x0 < 0; ++x)
        for (int y = 1; y <= h - 3; ++y)
            if (c->Pixels(x, y) == background) {
                x0 = x;
                y0 = y;
                break;
            }
    // Without room for the strokes, FCalibrateXor stays set and the next DrawTrace tries again.
    if (x0 < 0 || y0 > h - 4 || x0 > w - 5) return;

    c->Pen->Mode = pmXor;
    c->Pen->Width = 1;
    c->Pen->Style = psSolid;
    for (int p = 1; p <= 20; ++p) {
        const TColor colour = ProgramColors[p].Color;
        // With full colour the pen is computed. At lower depths the screen may show another colour
        // than asked for, so a stroke is drawn and read back.
        if (ScreenColorDepth >= 24) {
            FXorPalette[p] = XorPenFor(colour, background);
            continue;
        }
        const TColor saved = c->Pen->Color;
        c->Pen->Color = colour;
        c->MoveTo(x0 + 1, y0);
        c->LineTo(x0 + 3, y0);
        const TColor seen = c->Pixels(x0 + 2, y0);
        // The same stroke again in XOR removes the first.
        c->MoveTo(x0 + 1, y0);
        c->LineTo(x0 + 3, y0);
        c->Pen->Color = saved;
        FXorPalette[p] = seen;
    }
    c->Pen->Mode = pmCopy;
    // Cleared before the batch ends, because the repaint it may cause runs DrawTrace, which would
    // otherwise calibrate anew.
    FCalibrateXor = false;
    BeginBatch();
    FForceColors = true;
    for (int n = 1; n <= TraceSlotCount; ++n)
        SetTraceColor(n, FTraceColor[n]);
    FForceColors = false;
    EndBatch();
}

// ------------------------------------------------------------ drawing

void TGraphDisplay::DrawTrace(int n) {
    const TTraceBuffer& data = TraceData[n];
    TTraceBuffer& prev = PrevTraceData[n];
    if (FCalibrateXor) CalibrateXorPalette();
    TCanvas* c = Canvas();
    const int h = Height();
    const int32_t centre = GraphCentreRow(h);
    FCentreRow = centre;
    c->Pen->Mode = bCopyTraces ? pmCopy : pmXor;
    c->Pen->Width = 1;
    c->Pen->Style = psSolid;
    c->Pen->Color = bCopyTraces ? FTraceColor[n] : FXorPenColor[n];
    // There is something to undo only if the trace is still on the screen and was not drawn in
    // copy mode.
    const bool erase = !TraceErased[n] && !bCopyTraces;
    const int columns = TraceColumnCount(Width());
    // Rows [top, bottom) of column x, XOR-drawn upwards as a column segment
    // is; gathered and drawn in batches where the canvas takes them.
    auto* raster = dynamic_cast<TRasterCanvas*>(c);
    std::array<TRasterCanvas::TColumnRun, 512> runs;
    size_t pending = 0;
    auto flush = [&] {
        if (pending) raster->ColumnRuns(runs.data(), static_cast<int>(pending));
        pending = 0;
    };
    // Top is included and bottom is not; an empty range draws nothing.
    auto xorRows = [&](int x, int32_t top, int32_t bottom) {
        if (top >= bottom) return;
        if (raster) {
            runs[pending++] = {x, top, bottom};
            if (pending == runs.size()) flush();
            return;
        }
        // LineTo leaves out its end point, so the stroke aims one row above top.
        c->MoveTo(x, bottom - 1);
        c->LineTo(x, top - 1);
    };
    for (int x = 1; x <= columns; ++x) {
        const bool drawn = erase && prev[2 * x - 1] != NoTraceColumn;
        // Column x uses entries 2x - 1 and 2x, with the marker in the first. A column without a
        // sample only has its old segment removed.
        if (data[2 * x - 1] == NoTraceColumn) {
            if (drawn) xorRows(x, centre + prev[2 * x], centre + prev[2 * x - 1] + 1);
            prev[2 * x - 1] = NoTraceColumn;
            continue;
        }
        const TColumnSegment s = ClampTraceColumn(data[2 * x - 1], data[2 * x], h);
        if (drawn) {
            // Erasing the old segment and drawing the new one in XOR leaves
            // the rows both cover as they were: only the two end stretches
            // between the old and the new ends change.
            const int32_t oldLow = prev[2 * x], oldHigh = prev[2 * x - 1];
            // With centre 49, old offsets -5 to 10 and new -2 to 14, this flips rows 44 to 46 off
            // and the next call rows 60 to 63 on. If the segments do not meet, the two stretches
            // overlap and the gap, flipped twice, ends unchanged.
            xorRows(x, centre + std::min(oldLow, s.Low), centre + std::max(oldLow, s.Low));
            xorRows(x, centre + std::min(oldHigh, s.High) + 1,
                    centre + std::max(oldHigh, s.High) + 1);
        } else {
            xorRows(x, centre + s.Low, centre + s.High + 1);
        }
        // The limited values are kept, since these are the rows really drawn and so the ones to
        // undo later.
        prev[2 * x - 1] = s.High;
        prev[2 * x] = s.Low;
    }
    if (raster) flush();
    // From here the next call draws differences, so code that wipes the canvas must set this flag
    // again, as Redraw does.
    TraceErased[n] = false;
    c->Pen->Mode = pmCopy;
}

// Slot n holds the x values and slot n + 1 the y values. Only n = 1 draws the grid, whose fill
// would wipe a figure already there, so figure 1 must come before figure 5.
void TGraphDisplay::DrawXY(int n) {
    if (nXYPoints < 2) return;
    const TTraceBuffer& xs = TraceData[n];
    const TTraceBuffer& ys = TraceData[n + 1];
    const TColor colour = FTraceColor[n];
    FCentreRow = GraphCentreRow(Height());
    FCentreColumn = GraphCentreColumn(Width());
    if (n == 1) DrawGrid();
    TCanvas* c = Canvas();
    c->Pen->Mode = pmCopy;
    c->Pen->Width = 1;
    c->Pen->Style = psSolid;
    c->Pen->Color = colour;
    const int points = std::min<int32_t>(nXYPoints, TraceBufferLength);
    // The figure is one line through its points; a point without a sample
    // lifts the pen.
    bool down = false;
    for (int i = 1; i <= points; ++i) {
        if (xs[i] == NoTraceColumn) {
            down = false;
            continue;
        }
        const int x = ClampedSum(FCentreColumn, xs[i]), y = ClampedSum(FCentreRow, ys[i]);
        if (!down) {
            c->MoveTo(x, y);
            down = true;
            continue;
        }
        c->LineTo(x, y);
        // LineTo omits its end point, so it is set here.
        c->SetPixels(x, y, colour);
    }
    // Points are not limited to the picture, so the frame is restored over the lines.
    DrawFrame();
}

void TGraphDisplay::DrawFrame() {
    TCanvas* c = Canvas();
    const int w = Width(), h = Height();
    c->Pen->Mode = pmCopy;
    c->Pen->Width = 1;
    c->Pen->Style = psSolid;
    // Rectangle excludes its right and bottom edges, so the last row and column are painted
    // separately in the background colour.
    c->Pen->Color = FBackColor;
    c->MoveTo(0, h - 1);
    c->LineTo(w - 1, h - 1);
    c->LineTo(w - 1, 0);
    c->Pen->Color = FGridColor;
    c->Brush->Color = FBackColor;
    // A clear brush leaves the picture inside; DrawGrid uses a solid one and wipes it.
    c->Brush->Style = bsClear;
    c->Rectangle(0, 0, w - 1, h - 1);
}

void TGraphDisplay::DrawGrid() {
    TCanvas* c = Canvas();
    const int w = Width(), h = Height();
    c->Pen->Mode = pmCopy;
    c->Pen->Width = 1;
    c->Pen->Style = psSolid;
    c->Pen->Color = FBackColor;
    c->MoveTo(0, h - 1);
    c->LineTo(w - 1, h - 1);
    c->LineTo(w - 1, 0);
    c->Pen->Color = FGridColor;
    c->Brush->Color = FBackColor;
    c->Brush->Style = bsSolid;
    c->Rectangle(0, 0, w - 1, h - 1);

    const TGraticuleLayout g =
        ComputeGridLayout(w, h, FNumberHorDivs, FHorAxisType, FLogGridPos, FShowRiseTime);
    for (int y : g.HorLineRows)
        for (int x : g.HorDotColumns)
            c->SetPixels(x, y, FGridColor);
    for (int x : g.VerLineColumns)
        for (int y : g.VerDotRows)
            c->SetPixels(x, y, FGridColor);
    if (!FShowRiseTime) return;
    for (int y : g.RiseRows)
        for (int x : g.RiseDotColumns)
            c->SetPixels(x, y, FGridColor);
    c->Font->SetName("Arial");
    c->Font->SetSize(ScaledFontSizes[7]);
    c->Font->SetStyle({});
    c->Font->SetColor(FGridColor);
    // From 100 to 0 is five eighths of the height, so a tenth is half an eighth: 90 falls on 2 and
    // 10 on 6. Those levels are near existing grid lines; only 1.5 and 6.5 need the extra dotted
    // rows.
    static constexpr struct {
        const char* Text;
        double Eighths;
    } labels[] = {{"100", 1.5}, {"90", 2}, {"10", 6}, {"0", 6.5}};
    for (const auto& label : labels)
        c->TextOut(g.RiseLabelColumn, RiseLabelRow(h, label.Eighths, c->TextHeight(label.Text)),
                   label.Text);
}

void TGraphDisplay::Redraw() {
    DrawGrid();
    // The grid fill has removed the traces; without this, DrawTrace would XOR against segments
    // that are no longer there.
    TraceErased.Fill(true);
    if (bXYMode) {
        if (TraceVisible[1]) DrawXY(1);
        if (TraceVisible[5]) DrawXY(5);
    } else {
        for (int n = 1; n <= TraceSlotCount; ++n)
            if (TraceVisible[n]) DrawTrace(n);
    }
}

void TGraphDisplay::Paint() {
    FPainting = true;
    try {
        Redraw();
    } catch (...) {
        // Reset on failure too, or later repaint requests would be dropped.
        FPainting = false;
        throw;
    }
    FPainting = false;
}

void TGraphDisplay::Resize() {
    TCustomControl::Resize();
    // The positions depend on the width, so they are renewed before the repaint.
    if (FHorAxisType == atLog) RecomputeLogGrid();
    RequestRepaint();
}

void TGraphDisplay::WndProc(TMessage& Message) {
    // The base class goes first, so that the children are told the size after its handling.
    TCustomControl::WndProc(Message);
    if (Message.Msg != WM_WINDOWPOSCHANGED) return;
    const UINT resized = ScopeResizedMessage();
    const auto w = static_cast<WPARAM>(Width());
    const auto h = static_cast<LPARAM>(Height());
    // The first child that answers with a nonzero result ends the round.
    for (int i = 0; i < ControlCount(); ++i)
        if (Controls(i)->Perform(resized, w, h) != 0) break;
}

} // namespace kardeno
