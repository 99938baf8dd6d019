// The oscilloscope's measurement drawing: the body of
// TScope::DrawMeasurement as a plain class that the window owns.
//
// One call scales the channels, walks the display column by column (the
// lowest and highest sample of every pixel column, or an interpolated value
// when a column has less than one sample), accumulates the envelope, computes
// the math trace, brings the reference traces up to date or computes the XY
// figure, and hands it all to the graph; around that it runs the automatic
// trigger level, the averaging read-out and the automatic set-up steps
// (autosetup.h), also while the window is hidden.
//
// Every trace value is a pixel offset from the graph's centre, positive
// downwards (rightwards for X). Yt: column c (1..W - 1) at entries 2c - 1
// (the lowest code's offset) and 2c. XY: point i at entry i of slots 1 (X)
// and 2 (Y), references 1 and 2 in slots 5 and 6.
//
// Values that come unchecked from settings files are limited for the drawing
// only (DrawingView, the scales): no sample index outside the channel
// buffers is read, no trace entry past the buffer is written, and every
// value written is finite. The call allocates nothing; its working values
// live on the stack, since the trigger symbols' and the keys' notifications
// can re-enter the window.
#pragma once

#include "components/graph.h"
#include "core/global.h"
#include "instruments/shared/autosetup.h"
#include "platform/keys.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace kardeno {

class TApplicationSettings;
class TKX520;
class TLanguageTexts;
class TScopeReadoutBar;
class TSettings;
class TTrigSymbol;

// Where the traces go: the graph of the composite display, or (benchmarks)
// buffers that are never shown.
class TTraceSink {
public:
    virtual ~TTraceSink() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual TTraceBuffer& TraceData(int slot) = 0;
    virtual void SetTraceVisible(int slot, bool visible) = 0;
    virtual void SetXYPoints(int32_t points) = 0;
    virtual void DrawTrace(int slot) = 0;
    virtual void DrawXY(int slot) = 0;
    virtual void RecalibrateColors() = 0;
};

// The sink of a real TGraphDisplay.
class TGraphTraceSink final : public TTraceSink {
public:
    explicit TGraphTraceSink(TGraphDisplay& graph) : FGraph(graph) {}
    int Width() const override;
    int Height() const override;
    TTraceBuffer& TraceData(int slot) override { return FGraph.TraceData[slot]; }
    void SetTraceVisible(int slot, bool visible) override { FGraph.TraceVisible[slot] = visible; }
    void SetXYPoints(int32_t points) override { FGraph.nXYPoints = points; }
    void DrawTrace(int slot) override { FGraph.DrawTrace(slot); }
    void DrawXY(int slot) override { FGraph.DrawXY(slot); }
    void RecalibrateColors() override { FGraph.RecalibrateColors(); }

private:
    TGraphDisplay& FGraph;
};

// What the engine asks of the window that owns it.
class TScopeWindowPort {
public:
    virtual ~TScopeWindowPort() = default;
    virtual bool WindowVisible() = 0;
    // Down := False of the window's and of the spectrum window's one-shot
    // buttons; errors raised here are ignored.
    virtual void ReleaseOneShotButton() = 0;
    virtual void ReleaseSpectrumOneShotButton() = 0;
    virtual void SetAutoSetupButtonDown(bool down) = 0;
    // The window's key handler (F3/F4 of the automatic set-up).
    virtual void FormKeyDown(uint16_t& key, TShiftState shift) = 0;
    virtual void UpdateCursorValues() = 0;
    virtual void RepaintCursors() = 0;
    virtual void RepaintMemoPaintBox() = 0;
    virtual int MemoCount() = 0;
    // The main window's period count of the channel's last record.
    virtual int CountSignalPeriods(int ch) = 0;
};

// The objects a drawing reads and writes; the window fills it once. Null
// parts are left out (no trigger symbol, no read-out bar, no texts).
struct TScopeDrawingSources {
    TSettings* Settings = nullptr;             // the live settings
    const TSettings* RecordSettings = nullptr; // the record's time base and ranges; null: Settings'
    const TSettings* ReferenceSettings = nullptr;      // those of the reference traces
    const TApplicationSettings* AppSettings = nullptr; // itScopeInterpolation
    TKX520* Driver = nullptr;
    TBoundedArray<const uint16_t*, 1, 4> ReferenceData{}; // null: not allocated
    TTraceSink* Graph = nullptr;
    TBoundedArray<TTrigSymbol*, 1, 4> TrigSymbol{};
    TScopeReadoutBar* ReadoutBar = nullptr;
    const TLanguageTexts* Texts = nullptr;
    TAutoSetupState* AutoSetup = nullptr; // owned by the window
    TScopeWindowPort* Window = nullptr;
};

// ------------------------------------------------------------ pure parts

// The limits every drawing works within.
inline constexpr int32_t MaxSampleIndex = 132000;   // last index of a sample buffer
inline constexpr int32_t MaxTraceColumn = 66000;    // 2c stays inside a trace buffer
inline constexpr Extended MaxTraceOffset = 1000000; // pixel values are clamped to +-this
inline constexpr Extended MaxDrawingGain = 1000000; // larger horizontal gains draw as this

// Record length, horizontal gain and offset as drawn: L in 1..maxRecordLength
// (and inside the buffers), g finite and at least 1 (else 1), off in
// 0..L - Round(L / g).
struct TDrawingView {
    int32_t L = 1;
    Extended g = 1;
    int32_t off = 0;
};
TDrawingView DrawingView(int32_t recordLength, Extended horGain, int32_t horOffset,
                         int32_t maxRecordLength);

// Scale S (pixels per code, signed) and centre code C of one trace.
struct TTraceScale {
    Extended S = 1;
    Extended C = 1;
};
// A channel: extent E (H - 2, or -(W - 2) for X in XY), gain, inversion,
// range R and offset (volts), centre code 32767. A scale that is not finite
// counts as 0; a range or scale of 0 leaves C at 1.0.
TTraceScale ChannelScale(Extended extent, Extended gain, bool invert, Extended range,
                         Extended offset);
// A reference: as a channel with the reference's values, centred on 32768;
// with scaleReferences the scale is multiplied by range / liveRange unless
// the live range is 0.
TTraceScale ReferenceScale(Extended extent, Extended gain, bool invert, Extended range,
                           Extended offset, bool scaleReferences, Extended liveRange);

// Nearest integer (halves to even) of a pixel value clamped to
// +-MaxTraceOffset (inline: it runs for both ends of every trace column).
inline int32_t PixelOffset(Extended value) {
    return static_cast<int32_t>(Round(std::clamp(value, -MaxTraceOffset, MaxTraceOffset)));
}

// One column's math pair (m1 >= m2) from the pixel pairs pA, pB of slots
// 1..4 (index 0 unused), h = H / 2; none for mmNone and the quotients.
struct TMathPair {
    int32_t m1 = 0;
    int32_t m2 = 0;
    friend bool operator==(const TMathPair&, const TMathPair&) = default;
};
std::optional<TMathPair> MathPair(TMathMode mode, const Extended (&pA)[5], const Extended (&pB)[5],
                                  Extended h);
// The entries of the previous column that bridge its pair to this one.
TMathPair BridgeMathColumn(TMathPair current, TMathPair previous);

// ------------------------------------------------------------ the engine

class TScopeDrawing {
public:
    explicit TScopeDrawing(const TScopeDrawingSources& sources = {}) : Sources(sources) {}

    TScopeDrawingSources Sources;

    // Set when the window is created: the first drawing recalibrates the
    // graph's XOR colours.
    bool bFirstDraw = true;
    // Records in the current envelope.
    int32_t nEnvelopeCount = 0;
    // The next record starts a new envelope; cleared at the end of every call.
    bool bRestartEnvelope = true;
    // Reference n must be recomputed; cleared once it was drawn.
    TBoundedArray<bool, 1, 4> RecalcReference{};

    // Steps 1 to 18 of one drawing of the driver's record.
    void DrawMeasurement();

private:
    struct TCall; // the working values of one call, on its stack

    // The settings of the record drawn: its ranges turn its codes into
    // volts (the automatic trigger level) and are the ranges the axes show
    // (the scaled references).
    const TSettings& Record() const {
        return *(Sources.RecordSettings ? Sources.RecordSettings : Sources.Settings);
    }
    void CalcChannelScale(TCall& call, int n) const;
    void WalkColumns(TCall& call, bool accumulate) const;
    void FillReferenceTrace(TCall& call, int r) const;
    void ComputeXYPoints(TCall& call) const;
    void FillXYReferenceTrace(TCall& call) const;
    void DrawTraces(TCall& call);

    // Steps of autosetup.h at their places.
    void TrackAutoSetup() const;
    int CountAutoSetupPeriods() const;
    void ShowAveraging();
    void SetAutomaticTrigger() const;
    void StepAutoSetupTimebase(int periods) const;
    void EndAutoSetupWhenSettled() const;

    std::string FReadoutText; // keeps its capacity between calls
};

// The decimals an axis of the oscilloscope or the recorder shows for a range
// of channel ch (the driver's for that range; 3 without a driver).
uint8_t RangeFigures(int ch, Extended range);

} // namespace kardeno
