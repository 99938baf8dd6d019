// The graph display: the graticule panel in the middle of every measurement
// display. It draws the frame and the dotted grid (linear divisions, or a
// logarithmic frequency grid, with optional rise-time marks) and up to nine
// traces, column by column in XOR mode, so that a new record replaces the old
// one without repainting the grid.
//
// Trace slots 1..4 are channels 1..4, 5..8 references 1..4, 9 the math
// trace; in XY mode the pairs 1/2 and 5/6 carry X and Y.
//
// The trace buffer format is the contract with the instrument windows:
// - Trace mode: for pixel column x (1 .. Width - 3) the entries 2x - 1 and 2x
//   hold the two ends of the vertical segment of that column, as offsets from
//   the centre row c = Height div 2 - 1, positive downwards, in either order.
//   Offsets are clamped so that every drawn row lies in 1 .. Height - 3. At
//   most 32,767 columns are drawn. A column whose first entry is
//   NoTraceColumn shows nothing of that slot (no sample was measured there).
// - XY mode: entry i (1 .. nXYPoints, at most 132,000) of the X slot is the
//   horizontal offset from the centre column Width div 2 - 1, positive to the
//   right; entry i of the Y slot the vertical offset from the centre row.
//   A point whose X entry is NoTraceColumn is left out, and the line through
//   the points resumes at the next one.
//
// Drawing lands at once in the control's backing store (also outside Paint).
// A DrawTrace of a slot first erases what that slot drew last (from
// PrevTraceData) unless TraceErased says the background was repainted since;
// Paint repaints the grid, marks every slot erased and draws the visible
// slots again from the current TraceData.
//
// After every move or resize the graph sends the registered message
// "WM_SCOPERESIZED" (WParam Width, LParam Height) to its child controls in
// Controls() order until one answers with a non-zero result.
#pragma once

#include "core/global.h"
#include "platform/controls.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

// ------------------------------------------------------------ trace buffers

constexpr int TraceBufferLength = 132000;
constexpr int TraceSlotCount = 9;
// Trace mode addresses its entries with 16-bit indices.
constexpr int MaxTraceColumns = 32767;
// The first entry of a trace column that is left empty.
constexpr int32_t NoTraceColumn = INT32_MIN;

// Pixel offsets, indexed from 1; ERangeError outside 1..132,000.
using TTraceBuffer = TBoundedArray<int32_t, 1, TraceBufferLength>;

// Nine zeroed buffers reached as Slots[N] (N = 1..9; else ERangeError), each
// allocated when first reached (half a megabyte each, and most windows use
// few of their slots); the buffers themselves cannot be replaced.
class TTraceSlots {
public:
    TTraceSlots();
    TTraceBuffer& operator[](int slot);
    const TTraceBuffer& operator[](int slot) const;

private:
    mutable std::array<std::unique_ptr<TTraceBuffer>, TraceSlotCount> FBuffers;
};

// The colour depth of the screen in bits, taken as the screen's when the
// program starts (32 here). Below 24 the XOR palette is measured on the
// canvas instead of computed; tests may set it.
extern int ScreenColorDepth;

// ------------------------------------------------------------ arithmetic

// The centre row (Height div 2 - 1) and centre column (Width div 2 - 1).
int GraphCentreRow(int height);
int GraphCentreColumn(int width);
// The columns DrawTrace draws: 1 .. this (Width - 3, at least 0, at most
// MaxTraceColumns).
int TraceColumnCount(int width);

// One column's segment as offsets from the centre row, High >= Low.
struct TColumnSegment {
    int32_t High = 0; // the lower end on the screen (larger row)
    int32_t Low = 0;
    friend bool operator==(const TColumnSegment&, const TColumnSegment&) = default;
};
// Clamps both ends into the drawable rows 1 .. height - 3 (as offsets from
// the centre row) and orders them.
TColumnSegment ClampTraceColumn(int32_t a, int32_t b, int height);

// The spacing classes of the logarithmic grid's horizontal dots: the factors
// m whose log10(m) x spacing lies on a dot between two neighbouring lines
// that are spacing pixels apart (none below 4).
std::vector<int> LogDotFactors(int spacing);

// Where DrawGrid puts its dots. Every coordinate is one pixel in the grid
// colour.
struct TGraticuleLayout {
    std::vector<int> HorLineRows;    // the seven horizontal dotted lines
    std::vector<int> HorDotColumns;  // the x of their dots
    std::vector<int> VerLineColumns; // the vertical dotted lines
    std::vector<int> VerDotRows;     // the y of their 40 dots
    std::vector<int> RiseRows;       // 100 % and 0 % rows; empty without rise time
    std::vector<int> RiseDotColumns; // the x of their dots
    int RiseLabelColumn = 0;         // the x of the four rise-time labels
};
// divisions >= 1; logPositions is used for atLog only.
TGraticuleLayout ComputeGridLayout(int width, int height, int divisions, TAxisType axisType,
                                   const TLogGridPositions& logPositions, bool showRiseTime);
// The top of a rise-time label whose middle sits at eighths / 8 of the
// height.
int RiseLabelRow(int height, double eighths, int textHeight);

// The XOR pen that shows colour on background (24-bit and deeper screens).
TColor XorPenFor(TColor colour, TColor background);

// ------------------------------------------------------------ the control

class TGraphDisplay : public TCustomControl {
public:
    explicit TGraphDisplay(TComponent* AOwner);
    ~TGraphDisplay() override;
    const char* ClassName() const override { return "TGraphDisplay"; }

    // Filled by the windows; see the buffer format above.
    TTraceSlots TraceData;
    // Per slot, the segments last drawn (trace-mode layout, High first).
    TTraceSlots PrevTraceData;
    // Paint draws only visible slots.
    TBoundedArray<bool, 1, TraceSlotCount> TraceVisible;
    // True: the slot's last drawing is already gone; DrawTrace erases nothing.
    TBoundedArray<bool, 1, TraceSlotCount> TraceErased;
    int32_t nXYPoints = 100;
    // Paint draws the XY figures of slots 1/2 and 5/6 instead of traces.
    bool bXYMode = false;

    // Traces in their own colours, each drawn over the ones before it,
    // instead of XOR-drawn: where XOR-drawn traces cross or lie on one
    // another their colours mix. Such a display draws a new picture whole
    // (Redraw).
    bool bCopyTraces = false;

    // XOR-draws slot n (1..9) from TraceData[n], erasing its last drawing
    // (with bCopyTraces: draws it over what is there).
    void DrawTrace(int n);
    // The grid and every visible slot, drawn anew.
    void Redraw();
    // Draws the XY figure of slots n/n + 1 (n = 1 or 5) in copy mode; n = 1
    // first repaints the grid, which clears the display.
    void DrawXY(int n);
    // Background, frame and grid.
    void DrawGrid();
    // The frame lines only.
    void DrawFrame();
    // The trace colour of slot n and its XOR pen (from the palette; a colour
    // outside it keeps the previous pen); repaints.
    void SetTraceColor(int n, TColor colour);
    TColor GetTraceColor(int n) const;
    // Asks for a new XOR calibration and sets every trace colour again.
    void RecalibrateColors();

    // --- properties
    // Sizes below 200 x 100 are raised to it; SetWidth and SetHeight ignore
    // values below it.
    void SetBounds(int left, int top, int width, int height) override;
    void SetWidth(int value);
    void SetHeight(int value);
    TColor clGridColor() const { return FGridColor; }
    void SetclGridColor(TColor value);
    TColor clBackColor() const { return FBackColor; }
    // Always recalibrates and repaints, also for the current value.
    void SetclBackColor(TColor value);
    TAxisType HorAxisType() const { return FHorAxisType; }
    void SetHorAxisType(TAxisType value);
    bool bShowRiseTime() const { return FShowRiseTime; }
    void SetbShowRiseTime(bool value);
    int32_t NumberHorDivs() const { return FNumberHorDivs; }
    // Values below 1 are ignored.
    void SetNumberHorDivs(int32_t value);
    Extended rLoFreq() const { return FLoFreq; }
    void SetrLoFreq(Extended value);
    Extended rHiFreq() const { return FHiFreq; }
    void SetrHiFreq(Extended value);
    // While True, the frequency setters do not repaint; False repaints.
    bool bHoldUpdating() const { return FHoldUpdating; }
    void SetbHoldUpdating(bool value);
    // Published for the owner; the graph never fires it.
    TNotifyEvent OnChange;

    // --- state, for the windows and for inspection
    const TLogGridPositions& LogGridPos() const { return FLogGridPos; }
    TColor XorPalette(int entry) const { return FXorPalette[entry]; }
    TColor XorPenColor(int n) const { return FXorPenColor[n]; }
    bool bCalibrateXor() const { return FCalibrateXor; }
    bool bForceColors() const { return FForceColors; }

    // The panel properties hidden from the designer read "nvt"; other names
    // read "".
    static const std::vector<std::string_view>& HiddenPanelProperties();
    static std::string HiddenProperty(std::string_view name);

    // The registered number of "WM_SCOPERESIZED".
    static UINT ScopeResizedMessage();

    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    void Resize() override;

private:
    void CalibrateXorPalette();
    void RecomputeLogGrid();
    // Repaints now, or once at the end of a batch (BeginBatch/EndBatch);
    // nothing while Paint runs.
    void RequestRepaint();
    void BeginBatch() { ++FBatch; }
    void EndBatch();

    TColor FGridColor = clGray;
    TColor FBackColor = clWhite;
    TBoundedArray<TColor, 1, TraceSlotCount> FTraceColor;
    TAxisType FHorAxisType = atLin;
    bool FShowRiseTime = true;
    int32_t FNumberHorDivs = 10;
    Extended FLoFreq = 10;
    Extended FHiFreq = 10000;
    TLogGridPositions FLogGridPos;
    bool FHoldUpdating = false;
    TBoundedArray<TColor, 1, 20> FXorPalette;
    TBoundedArray<TColor, 1, TraceSlotCount> FXorPenColor;
    bool FForceColors = false;
    bool FCalibrateXor = true;
    int32_t FCentreRow = 0;
    int32_t FCentreColumn = 0;
    int FBatch = 0;
    bool FBatchRepaint = false;
    bool FPainting = false;
};

} // namespace kardeno
