/*
 * Turns a record's samples into pixel columns or XY points for the graph and runs the automatic
 * trigger and set-up steps around the drawing. DrawMeasurement fills one TCall with view, scales
 * and interpolation state, and the walking and filling methods work on it by reference; a code
 * becomes a pixel offset as (C - code) * S. Trace slots 1 to 4 are channels, 5 to 8 references and
 * 9 the math trace. Between calls the envelope count, its restart flag and the RecalcReference
 * flags carry over, and the traces themselves hold the envelope. Samples are read before the
 * time-base step at the end may change the settings.
 */
#include "instruments/shared/drawing.h"

#include "components/readout.h"
#include "components/trigsymb.h"
#include "core/appset.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/shared/samplespan.h"
#include "menucore/menucore.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kardeno {

int TGraphTraceSink::Width() const {
    return FGraph.Width();
}

int TGraphTraceSink::Height() const {
    return FGraph.Height();
}

// ------------------------------------------------------------ pure parts

TDrawingView DrawingView(int32_t recordLength, Extended horGain, int32_t horOffset,
                         int32_t maxRecordLength) {
    TDrawingView v;
    // Two samples past the record are read by the interpolation.
    const int32_t longest = std::clamp(maxRecordLength, 1, MaxSampleIndex - 2);
    // Each value is forced into range before the next one uses it: length, then gain, then offset.
    // A gain that is not finite or is below 1 counts as 1. With 1000 samples and gain 4 the view
    // shows 250, so the offset is held within 0..750.
    v.L = std::clamp(recordLength, 1, longest);
    v.g = std::isfinite(horGain) && horGain >= 1 ? std::min(horGain, MaxDrawingGain) : 1;
    const int32_t last = v.L - RoundTo<int32_t>(v.L / v.g);
    v.off = std::clamp(horOffset, 0, std::max(last, 0));
    return v;
}

namespace {

Extended Finite(Extended x) {
    return std::isfinite(x) ? x : 0;
}

// C from the offset in codes; 1.0 when range or scale is 0.
Extended CentreCode(Extended centre, Extended extent, Extended S, Extended range, Extended offset) {
    if (range == 0 || S == 0 || !std::isfinite(range)) return 1;
    // Dividing by S here cancels the later multiplication by S, so the offset shifts the trace by
    // offset / range * extent / 2 pixels whatever the gain or inversion. With extent 512, S =
    // 1/128, range 8 and offset 2, C is 32767 - 8192 = 24575 and the shift is 64 pixels.
    const Extended C = centre - offset / range * extent / 2 / S;
    return std::isfinite(C) ? C : 1;
}

} // namespace

TTraceScale ChannelScale(Extended extent, Extended gain, bool invert, Extended range,
                         Extended offset) {
    TTraceScale t;
    // S is pixels per code: the 65536 codes share the extent, and inversion makes S negative,
    // which mirrors the trace about its centre.
    t.S = Finite(gain * extent / 65536 * (invert ? -1 : 1));
    t.C = CentreCode(32767, extent, t.S, range, offset);
    return t;
}

TTraceScale ReferenceScale(Extended extent, Extended gain, bool invert, Extended range,
                           Extended offset, bool scaleReferences, Extended liveRange) {
    TTraceScale t;
    Extended S = gain * extent / 65536 * (invert ? -1 : 1);
    // A reference taken at 8 V is drawn twice as tall while the live range is 4 V, so both traces
    // read on the same volts scale. A live range of 0 leaves the reference at its own scale.
    if (scaleReferences && liveRange != 0) S = S * range / liveRange;
    t.S = Finite(S);
    t.C = CentreCode(32768, extent, t.S, range, offset);
    return t;
}

namespace {
// Channels X and Y of the sums and differences, by mode.
constexpr int8_t Operands[][2] = {{0, 0}, {1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4},
                                  {1, 2}, {1, 3}, {1, 4}, {2, 1}, {2, 3}, {2, 4}, {3, 1},
                                  {3, 2}, {3, 4}, {4, 1}, {4, 2}, {4, 3}};

// The two channels a math trace is made of; 0 and 0 for none.
std::pair<int, int> MathOperands(TMathMode mode) {
    if (mode >= mmCh1plusCh2 && mode <= mmCh4MinCh3) return {Operands[mode][0], Operands[mode][1]};
    if (mode == mmCh1MulCh2) return {1, 2};
    return {0, 0};
}
} // namespace

std::optional<TMathPair> MathPair(TMathMode mode, const Extended (&pA)[5], const Extended (&pB)[5],
                                  Extended h) {
    Extended a = 0, b = 0;
    if (mode >= mmCh1plusCh2 && mode <= mmCh4MinCh3) {
        const int x = Operands[mode][0], y = Operands[mode][1];
        const Extended sign = mode <= mmCh3plusCh4 ? 1 : -1;
        // The operands are pixel offsets from the centre line, already scaled and shifted per
        // channel, so the sum is one of screen positions, not of volts.
        a = pA[x] + sign * pA[y];
        b = pB[x] + sign * pB[y];
    } else if (mode == mmCh1MulCh2) {
        // Offsets are taken as fractions of the half height h. Upward offsets are negative, so the
        // product of two of them is positive and the factor -h turns it upward again: with h =
        // 100, -50 and -50 give 0.25 * -100 = -25.
        a = pA[1] / h * (pA[2] / h) * -h;
        b = pB[1] / h * (pB[2] / h) * -h;
    } else {
        return std::nullopt;
    }
    TMathPair m{PixelOffset(a), PixelOffset(b)};
    // Differences and products can reverse the ends; BridgeMathColumn relies on m1 being the
    // larger offset.
    if (m.m1 < m.m2) std::swap(m.m1, m.m2);
    return m;
}

// Stretches the previous column until it touches the current one, so the math trace has no
// vertical gaps. Previous (10, 5) and current (30, 20) give (20, 5), which meets the current
// column at 20; if the columns already overlap, the result stays within the previous one's reach.
TMathPair BridgeMathColumn(TMathPair current, TMathPair previous) {
    return {std::max(current.m2, previous.m1), std::min(current.m1, previous.m2)};
}

// ------------------------------------------------------------ one call

struct TScopeDrawing::TCall {
    TDrawingView View;
    int W = 0, H = 0;
    int Columns = 0;       // 1..Columns are walked
    Extended ppc = 1;      // samples per column
    int32_t LastIndex = 0; // the scan's bound, lMaxRecordLength
    TInterpolationType Interpolation = itStep;
    bool Interpolate = false;     // ppc < 1 with itLinear or itQuadratic
    int64_t ColumnsPerSample = 1; // Trunc(1 / ppc) while interpolating
    bool XY = false;
    // Per slot 1..9 (index 0 unused).
    TTraceScale Scale[10];
    int32_t A[10] = {}, B[10] = {};
    int64_t Last[10], Run[10] = {};
    TParabolaCoefficients P[10];
    Extended pA[5] = {}, pB[5] = {}; // channels' pixel pairs of the column
    TMathPair PrevMath;

    TCall() { std::fill(std::begin(Last), std::end(Last), -1); }
};

namespace {

uint16_t SampleAt(const uint16_t* s, int64_t i) {
    return s[std::clamp<int64_t>(i, 0, MaxSampleIndex)];
}

int32_t ClampInt32(int64_t x) {
    return static_cast<int32_t>(std::clamp<int64_t>(x, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The positions a column walk takes samples from: those of the record that
// hold samples and, when the record ends with a sample, the samples the
// read-out took past it that the last columns and the interpolation reach
// (as far as the scan's bound, and two samples), not the buffer's empty
// rest.
template <class Call>
TSampleSpan ScannedSpan(const Call& call, TSampleSpan span, const uint16_t* codes) {
    return SpanPastRecord(span, codes, call.View.L,
                          std::min(MaxSampleIndex, std::max(call.LastIndex, call.View.L + 2)));
}

// Whether column i0..i1 of a trace shows anything of a record whose samples
// are span: its scanned samples (or, interpolating, the one it starts from).
template <class Call>
bool ColumnHoldsSamples(const Call& call, const TSampleSpan& span, int64_t i0, int64_t i1) {
    // While interpolating, several columns lie between two samples, so the column counts as filled
    // when its starting sample exists; the neighbour ahead may be missing and is then clamped in
    // ColumnCodes.
    if (call.Interpolate) return span.Holds(i0);
    return !span.Within(i0, std::min<int64_t>(i1, call.LastIndex)).Empty();
}

// The codes (A lowest, B highest) of column c of slot k, from the samples of
// span only (the column holds some, ColumnHoldsSamples).
template <class Call>
void ColumnCodes(Call& call, int k, const uint16_t* s, const TSampleSpan& span, int c, int64_t i0,
                 int64_t i1) {
    // With one or more samples per column, or in step mode, the column keeps the extremes of its
    // samples, so a narrow spike remains visible at any time base. Both i0 and i1 are scanned.
    if (!call.Interpolate) {
        const TSampleSpan scan =
            span.Within(std::max<int64_t>(i0, 0), std::min<int64_t>(i1, call.LastIndex));
        int32_t lo = SampleAt(s, scan.First), hi = lo;
        for (int64_t j = scan.First; j <= scan.Last; ++j) {
            const int32_t v = s[j];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        call.A[k] = lo;
        call.B[k] = hi;
        return;
    }
    // The neighbours interpolated towards stay inside the samples.
    const int32_t s0 = SampleAt(s, span.Clamp(i0)), s1 = SampleAt(s, span.Clamp(i0 + 1));
    // Columns that start from the same sample form one run. The parabola is worked out when a run
    // begins and then reused, with Run - 1 as the column's distance from the sample.
    if (i0 == call.Last[k]) {
        ++call.Run[k];
    } else {
        call.Last[k] = i0;
        call.Run[k] = 1;
        if (call.Interpolation == itQuadratic) {
            // The three points relative to the first one's column: the same
            // parabola, and the columns stay small numbers.
            const int64_t x0 = Round(i0 / call.ppc);
            // At 0.25 samples per column and i0 = 10, x0 is 40 and the three points lie at columns
            // 0, 4 and 8, the same counting that Run - 1 uses.
            const int32_t x1 = ClampInt32(Round((i0 + 1) / call.ppc) - x0);
            const int32_t x2 = ClampInt32(Round((i0 + 2) / call.ppc) - x0);
            call.P[k] = ParabolaThroughPoints(0, s0, x1, s1, x2, SampleAt(s, span.Clamp(i0 + 2)));
        }
    }
    Extended v;
    if (call.Interpolation == itQuadratic)
        v = ParabolaValueAt(ClampInt32(call.Run[k] - 1), call.P[k]);
    else
        v = static_cast<Extended>(call.Run[k] - 1) / call.ColumnsPerSample * (s1 - s0) + s0;
    // The clamp keeps the rounded value within 32 bits, since a parabola can swing far beyond the
    // codes it passes through.
    const auto value = static_cast<int32_t>(Round(std::clamp<Extended>(v, -1e9, 1e9)));
    // The first column has no predecessor to join, so it starts as a single point; this also drops
    // what the slot held before.
    if (c == 1) call.A[k] = call.B[k] = value;
    // Each column reaches from the end of the previous one to the new value, which joins a steep
    // trace. After 100..120 a value of 150 gives 120..150 and a value of 90 gives 90..100; a value
    // inside the old span shrinks the column to one point.
    if (value > call.B[k]) {
        call.A[k] = call.B[k];
        call.B[k] = value;
    } else if (value < call.A[k]) {
        call.B[k] = call.A[k];
        call.A[k] = value;
    } else {
        call.A[k] = call.B[k] = value;
    }
}

Extended ClampPixel(Extended x) {
    return std::clamp(x, -MaxTraceOffset, MaxTraceOffset);
}

// Reads a channel's range; a failing read counts as 80 V.
Extended ChannelRange(const TSettings& s, int n) {
    try {
        return s.GetSensitivity(n);
    } catch (const std::exception&) {
        return 80;
    }
}

} // namespace

void TScopeDrawing::CalcChannelScale(TCall& call, int n) const {
    const TSettings& s = *Sources.Settings;
    // In XY mode channel 1 runs along the width. The negative extent makes S negative, so higher
    // codes get larger offsets there, while on the vertical axis they get smaller ones.
    const Extended extent = call.XY && n == 1 ? -(call.W - 2) : call.H - 2;
    call.Scale[n] =
        ChannelScale(extent, s.GetGain(n), s.GetInvert(n), ChannelRange(s, n), s.GetOffset(n));
}

// Walks the columns once for all active channels together, because the math trace needs both
// operands' pixel pairs of the same column. With accumulate set, each column is merged into what
// the trace already holds instead of replacing it. Column c occupies entries 2c - 2 and 2c - 1 of
// a trace.
void TScopeDrawing::WalkColumns(TCall& call, bool accumulate) const {
    const TSettings& s = *Sources.Settings;
    TKX520& d = *Sources.Driver;
    struct TChannel {
        int k;
        const uint16_t* data;
        int32_t* trace; // entries 1.. at trace[0]..
        bool invert;
        TSampleSpan span; // the positions that hold samples
    } channels[4];
    int count = 0;
    const int last = std::min<int>(d.nChannels, 4);
    for (int k = 1; k <= last; ++k)
        if (s.bSourceActive()[k] && d.ChannelData[k] != nullptr)
            channels[count++] = {
                k, d.ChannelData[k], Sources.Graph->TraceData(k).Items.data(), s.GetInvert(k),
                ScannedSpan(call,
                            RecordSampleSpan(d.ChannelData[k], call.View.L, d.lUnfilledSamples),
                            d.ChannelData[k])};
    const TMathMode math = s.mmMathMode();
    const auto [mathX, mathY] = MathOperands(math);
    int32_t* mathTrace = Sources.Graph->TraceData(9).Items.data();
    const Extended h = call.H / 2.0L;
    // A position that holds no sample is no measurement: a column without
    // samples stays empty, and one reaching into them takes only its
    // samples. The math trace is empty where either of its channels is.
    bool prevMath = true; // the previous column may be bridged

    // Column c starts where column c - 1 ended: i0(c) = i1(c - 1).
    int64_t i0 = Round(-0.5L) + call.View.off;
    for (int c = 1; c <= call.Columns; ++c) {
        // At 4 samples per column and offset 0, column 2 covers samples 4 to 8 and column 3
        // samples 8 to 12. The shared sample makes neighbouring columns meet, so the trace has no
        // breaks.
        const int64_t i1 = Round(c * call.ppc - 0.5L) + call.View.off;
        bool mathEmpty = false;
        for (int i = 0; i < count; ++i) {
            const TChannel& ch = channels[i];
            const int k = ch.k;
            int32_t& low = ch.trace[2 * c - 2];
            int32_t& high = ch.trace[2 * c - 1];
            if (!ColumnHoldsSamples(call, ch.span, i0, i1)) {
                // The envelope keeps what earlier records showed here.
                if (!accumulate) low = NoTraceColumn;
                // The envelope may still show older values here, but a math value needs both
                // channels' samples from this record.
                if (k == mathX || k == mathY) mathEmpty = true;
                continue;
            }
            ColumnCodes(call, k, ch.data, ch.span, c, i0, i1);
            const TTraceScale& t = call.Scale[k];
            // The limited values are kept as well, because MathPair adds or multiplies them before
            // rounding to pixels.
            call.pA[k] = ClampPixel((t.C - call.A[k]) * t.S);
            call.pB[k] = ClampPixel((t.C - call.B[k]) * t.S);
            const int32_t a = PixelOffset(call.pA[k]), b = PixelOffset(call.pB[k]);
            // An empty entry holds a marker and not an offset, so the first samples to reach it
            // replace it instead of being merged.
            if (!accumulate || low == NoTraceColumn) {
                low = ch.invert && accumulate ? b : a;
                high = ch.invert && accumulate ? a : b;
            } else if (!ch.invert) {
                // Higher codes have smaller offsets, so the lower edge keeps the maximum and the
                // upper edge the minimum: 40..-20 joined by 30..-35 becomes 40..-35.
                low = std::max(low, a);
                high = std::min(high, b);
            } else {
                low = std::max(low, b);
                high = std::min(high, a);
            }
        }
        // Must come before the continues below, or the next column would scan this one's samples
        // again.
        i0 = i1;
        if (math == mmNone) continue;
        if (mathEmpty) {
            mathTrace[2 * c - 2] = NoTraceColumn;
            // A math column is stored one step late, once its successor is known. At a gap that
            // step does not come, so the column before would keep entries from an earlier record;
            // it is emptied instead.
            if (c > 1 && prevMath) mathTrace[2 * (c - 1) - 2] = NoTraceColumn;
            prevMath = false;
            continue;
        }
        const std::optional<TMathPair> m = MathPair(math, call.pA, call.pB, h);
        if (!m) continue;
        // After a gap the pair is just remembered, because there is no previous column to stretch
        // towards it.
        if (c > 1 && prevMath) {
            const TMathPair bridge = BridgeMathColumn(*m, call.PrevMath);
            mathTrace[2 * (c - 1) - 2] = bridge.m1;
            mathTrace[2 * (c - 1) - 1] = bridge.m2;
        }
        call.PrevMath = *m;
        prevMath = true;
    }
}

// Fills one reference slot, r being 5 to 8 for channels 1 to 4, with the same column walk as the
// live channels but without envelope or math. The interpolation run is reset first so that it
// starts afresh. Without reference data the trace entries stay as they are.
void TScopeDrawing::FillReferenceTrace(TCall& call, int r) const {
    const int n = r - 4;
    const TSettings& ref = *Sources.ReferenceSettings;
    const TSettings& live = *Sources.Settings;
    call.Last[r] = -1;
    call.Run[r] = 0;
    call.Scale[r] =
        ReferenceScale(call.H - 2, ref.GetGain(n), ref.GetInvert(n), ref.GetSensitivity(n),
                       ref.GetOffset(n), live.bScaleReferences(), Record().GetSensitivity(n));
    const uint16_t* data = Sources.ReferenceData[n];
    if (data == nullptr) return;
    int32_t* trace = Sources.Graph->TraceData(r).Items.data();
    const TTraceScale& t = call.Scale[r];
    // A reference keeps the channel's positions that held no sample.
    const TSampleSpan span = ScannedSpan(call, RecordSampleSpan(data, call.View.L), data);
    int64_t i0 = Round(-0.5L) + call.View.off;
    for (int c = 1; c <= call.Columns; ++c) {
        const int64_t i1 = Round(c * call.ppc - 0.5L) + call.View.off;
        if (!ColumnHoldsSamples(call, span, i0, i1)) {
            trace[2 * c - 2] = NoTraceColumn;
            i0 = i1;
            continue;
        }
        ColumnCodes(call, r, data, span, c, i0, i1);
        trace[2 * c - 2] = PixelOffset((t.C - call.A[r]) * t.S);
        trace[2 * c - 1] = PixelOffset((t.C - call.B[r]) * t.S);
        i0 = i1;
    }
}

namespace {
// Points off + 1 .. off + N of X and Y into the entries 1..N of two slots; a
// point where X or Y holds no sample is NoTraceColumn in X (no point).
void FillXYPoints(TTraceSink& g, int xSlot, const uint16_t* x, const TTraceScale& sx,
                  const uint16_t* y, const TTraceScale& sy, const TDrawingView& v,
                  int32_t unfilled) {
    // The count is passed on even when it is too small to fill, so the graph does not go on using
    // an older number of points. With 1000 samples, gain 4 and offset 750 the points are samples
    // 751 to 1000.
    const int32_t N = std::min<int64_t>(Round(v.L / v.g), TraceBufferLength);
    g.SetXYPoints(N);
    if (N < 2 || x == nullptr || y == nullptr) return;
    int32_t* tx = g.TraceData(xSlot).Items.data();
    int32_t* ty = g.TraceData(xSlot + 1).Items.data();
    // A point needs both coordinates, so just the positions filled in both records count. Y keeps
    // its old entry where X is marked empty.
    const TSampleSpan span =
        RecordSampleSpan(x, v.L, unfilled).And(RecordSampleSpan(y, v.L, unfilled));
    for (int32_t i = 1; i <= N; ++i) {
        const int64_t j = int64_t{v.off} + i;
        if (!span.Holds(j)) {
            tx[i - 1] = NoTraceColumn;
            continue;
        }
        tx[i - 1] = PixelOffset((sx.C - SampleAt(x, j)) * sx.S);
        ty[i - 1] = PixelOffset((sy.C - SampleAt(y, j)) * sy.S);
    }
}
} // namespace

void TScopeDrawing::ComputeXYPoints(TCall& call) const {
    const TKX520& d = *Sources.Driver;
    FillXYPoints(*Sources.Graph, 1, d.ChannelData[1], call.Scale[1], d.ChannelData[2],
                 call.Scale[2], call.View, d.lUnfilledSamples);
}

// Both references are scaled and filled together, X into slot 5 and Y into slot 6, as one point
// takes an entry from each. In the column view the same slots hold the references of channels 1
// and 2, so a change between the views needs the RecalcReference flags set again.
void TScopeDrawing::FillXYReferenceTrace(TCall& call) const {
    const TSettings& ref = *Sources.ReferenceSettings;
    const TSettings& live = *Sources.Settings;
    const Extended extents[] = {-(call.W - 2.0L), call.H - 2.0L};
    for (int n = 1; n <= 2; ++n)
        call.Scale[4 + n] =
            ReferenceScale(extents[n - 1], ref.GetGain(n), ref.GetInvert(n), ref.GetSensitivity(n),
                           ref.GetOffset(n), live.bScaleReferences(), Record().GetSensitivity(n));
    FillXYPoints(*Sources.Graph, 5, Sources.ReferenceData[1], call.Scale[5],
                 Sources.ReferenceData[2], call.Scale[6], call.View, 0);
}

void TScopeDrawing::DrawTraces(TCall& call) {
    const TSettings& s = *Sources.Settings;
    TTraceSink& g = *Sources.Graph;
    if (call.XY) {
        g.DrawXY(1);
    } else {
        const int last = std::min<int>(Sources.Driver->nChannels, 4);
        for (int k = 1; k <= last; ++k)
            if (s.bSourceActive()[k] && s.GetShowChannel(k)) g.DrawTrace(k);
    }
    const TMathMode math = s.mmMathMode();
    // The two quotients have no pixel rule in MathPair, so slot 9 is hidden for them, as it is in
    // XY mode.
    const bool mathShown = !call.XY && math != mmNone && math != mmCh1DivCh2 && math != mmCh2DivCh1;
    g.SetTraceVisible(9, mathShown);
    if (mathShown) g.DrawTrace(9);
    if (!call.XY) {
        for (int n = 1; n <= 4; ++n) {
            const bool shown = s.bSourceActive()[4 + n];
            g.SetTraceVisible(4 + n, shown);
            if (!shown) continue;
            g.DrawTrace(4 + n);
            // Cleared once the reference has been drawn, so later records reuse its stored trace.
            // The flag of a hidden reference stays set, and its trace is worked out when it is
            // next shown.
            RecalcReference[n] = false;
        }
    } else {
        const bool shown = s.rmReferenceMode() != rmNone;
        g.SetTraceVisible(5, shown);
        g.SetTraceVisible(6, shown);
        if (shown) {
            g.DrawXY(5);
            RecalcReference[1] = RecalcReference[2] = false;
        }
    }
}

// ------------------------------------------------------------ automatic steps

void TScopeDrawing::TrackAutoSetup() const {
    TAutoSetupState* a = Sources.AutoSetup;
    if (a == nullptr || !a->bAutoSetupActive) return;
    const TSettings& s = *Sources.Settings;
    for (int n = 1; n <= 4; ++n) {
        // Shifting at every record makes previous and current equal after two records in a row
        // with the same ranges and frequency, which is what EndAutoSetupWhenSettled waits for.
        a->AutoSetupRange[n].rPrevious = a->AutoSetupRange[n].rCurrent;
        a->AutoSetupRange[n].rCurrent = s.GetSensitivity(n);
    }
    a->AutoSetupSampleFreq.rPrevious = a->AutoSetupSampleFreq.rCurrent;
    a->AutoSetupSampleFreq.rCurrent = s.rSampleFrequency();
    const TKX520& d = *Sources.Driver;
    const int last = std::min<int>(d.nChannels, 4);
    for (int n = 1; n <= last; ++n) {
        const Extended hyst = AutoSetupHysteresis(d.ChannelMaximum[n], d.ChannelMinimum[n],
                                                  Record().GetSensitivity(n));
        // The 5 percent threshold keeps the hysteresis from following small changes between
        // records: a present 0.8 V is replaced when the new value is more than 0.04 V away.
        if (AutomaticValueMoves(s.GetTrigHysteresis(n), hyst) && Sources.TrigSymbol[n])
            Sources.TrigSymbol[n]->SetrHysteresis(hyst);
    }
}

// Counts while the record's samples are still those to be drawn; StepAutoSetupTimebase acts on the
// result after the drawing.
int TScopeDrawing::CountAutoSetupPeriods() const {
    const TAutoSetupState* a = Sources.AutoSetup;
    if (a == nullptr || !a->bAutoSetupStepping || Sources.Window == nullptr) return 0;
    const TSettings& s = *Sources.Settings;
    const int ch = AutoSetupPeriodChannel(s.tsTriggerSource(), s.mMeasureMode());
    return ch == 0 ? 0 : Sources.Window->CountSignalPeriods(ch);
}

void TScopeDrawing::ShowAveraging() {
    if (Sources.ReadoutBar == nullptr || Sources.Texts == nullptr) return;
    // The averaging of the record shown, not the one set for the next.
    const TSettings& r = Record();
    AveragingReadoutText(*Sources.Texts, r.nCurrAvgNumber(), r.nAveragingNumber(), FReadoutText);
    Sources.ReadoutBar->SetText(4, FReadoutText);
}

void TScopeDrawing::SetAutomaticTrigger() const {
    const TSettings& s = *Sources.Settings;
    const TKX520& d = *Sources.Driver;
    const int last = std::min<int>(d.nChannels, 4);
    for (int n = 1; n <= last; ++n) {
        TTrigSymbol* symbol = Sources.TrigSymbol[n];
        // The extremes and the mean are codes of the record just taken, so they are converted with
        // the range of that record. A level of kind 0 yields no value and is left as it was set.
        const std::optional<Extended> level = AutomaticTrigLevel(
            s.GetTrigLevelKind(n), s.GetTrigLevelPercentage(n), d.ChannelMaximum[n],
            d.ChannelMinimum[n], d.ChannelMean[n], Record().GetSensitivity(n));
        if (level && AutomaticValueMoves(s.GetTrigLevel(n), *level) && symbol)
            symbol->SetrLevel(*level);
        if (s.GetTrigHystKind(n) != 0 && symbol)
            symbol->SetrHysteresis(s.GetSensitivity(n) * s.GetTrigHystPercentage(n) / 100);
    }
}

void TScopeDrawing::StepAutoSetupTimebase(int periods) const {
    const TAutoSetupState* a = Sources.AutoSetup;
    if (a == nullptr || !a->bAutoSetupStepping || Sources.Window == nullptr) return;
    uint16_t key = AutoSetupTimebaseKey(periods);
    if (key != 0) Sources.Window->FormKeyDown(key, TShiftState{});
}

void TScopeDrawing::EndAutoSetupWhenSettled() const {
    TAutoSetupState* a = Sources.AutoSetup;
    if (a == nullptr || !a->bAutoSetupActive) return;
    TSettings& s = *Sources.Settings;
    for (int n = 1; n <= 4; ++n) {
        const TAutoSetupTrack& r = a->AutoSetupRange[n];
        // The third comparison is with the settings as they are now, so a range or frequency
        // changed during this call keeps the set-up running. That is why this must run after
        // StepAutoSetupTimebase.
        if (r.rPrevious != r.rCurrent || r.rCurrent != s.GetSensitivity(n)) return;
    }
    const TAutoSetupTrack& f = a->AutoSetupSampleFreq;
    if (f.rPrevious != f.rCurrent || f.rCurrent != s.rSampleFrequency()) return;
    a->bAutoSetupStepping = false;
    a->bAutoSetupActive = false;
    if (Sources.Window) Sources.Window->SetAutoSetupButtonDown(false);
    // Channels 1 and 2 go back to a fixed trigger level, so SetAutomaticTrigger stops moving it
    // from the next record on.
    s.SetTrigLevelKind(1, 0);
    s.SetTrigLevelKind(2, 0);
    s.SetrTrigTimeOut(a->rSavedTrigTimeOut);
    RestoreAutoSetupPreTrigger(*a, s);
}

// ------------------------------------------------------------ the call

void TScopeDrawing::DrawMeasurement() {
    TScopeWindowPort* window = Sources.Window;
    // Release the one-shot buttons.
    if (window) {
        try {
            window->ReleaseOneShotButton();
        } catch (const std::exception&) {
            // A button that cannot be released stays down; the drawing goes on.
        }
        try {
            window->ReleaseSpectrumOneShotButton();
        } catch (const std::exception&) {
            // A button that cannot be released stays down; the drawing goes on.
        }
    }
    // Scales at 1.0, previous math pair (0, 0): TCall's start values.
    TCall call;
    // Automatic setup, averaging read-out and automatic trigger.
    TrackAutoSetup();
    const int periods = CountAutoSetupPeriods();
    ShowAveraging();
    SetAutomaticTrigger();
    // Envelope count.
    const TSettings& s = *Sources.Settings;
    bool accumulate = false;
    if (s.bEnvelopeMode()) {
        // An envelope number of -1 sets no limit, so the count never ends the envelope. With 10, a
        // restart sets the count to 1, nine more records raise it to 10, and the next one starts a
        // new envelope: ten records each.
        if (s.nEnvelopeNumber() != -1) {
            if (nEnvelopeCount >= s.nEnvelopeNumber())
                bRestartEnvelope = true;
            else
                ++nEnvelopeCount;
        }
        if (bRestartEnvelope)
            nEnvelopeCount = 1;
        else
            accumulate = true;
    }
    // The traces, only while the window shows.
    call.XY = s.mMeasureMode() == mXY;
    if ((window == nullptr || window->WindowVisible()) && Sources.Graph) {
        TTraceSink& g = *Sources.Graph;
        if (bFirstDraw) {
            g.RecalibrateColors();
            bFirstDraw = false;
        }
        call.W = g.Width();
        call.H = g.Height();
        // The view follows the settings the record was taken with, where they are known, so a
        // record length changed for the next record does not distort this one.
        const TSettings& record = Sources.RecordSettings ? *Sources.RecordSettings : s;
        call.View = DrawingView(record.lRecordLength(), record.rHorGain(), record.lHorOffset(),
                                Sources.Driver->lMaxRecordLength);
        call.LastIndex = std::clamp(Sources.Driver->lMaxRecordLength, 0, MaxSampleIndex);
        for (int n = 1; n <= 4; ++n)
            if (s.bSourceActive()[n]) CalcChannelScale(call, n);
        // A narrower graph would make the divisor W - 2 zero or negative; Columns then stays 0 and
        // the walks do nothing.
        if (call.W >= 3) {
            call.Columns = std::min(call.W - 1, MaxTraceColumn);
            // 1000 samples at gain 4 in a graph 502 pixels wide give 1000 / 500 / 4 = 0.5 samples
            // per column, so linear or quadratic mode interpolates with 2 columns per sample.
            // Columns may reach W - 1, one more than the record spans, so the last one can read
            // past its end.
            call.ppc = static_cast<Extended>(call.View.L) / (call.W - 2) / call.View.g;
            call.Interpolation =
                Sources.AppSettings ? Sources.AppSettings->itScopeInterpolation() : itStep;
            call.Interpolate = call.ppc < 1 && (call.Interpolation == itLinear ||
                                                call.Interpolation == itQuadratic);
            if (call.Interpolate) call.ColumnsPerSample = Trunc(1 / call.ppc);
        }
        if (call.XY)
            ComputeXYPoints(call);
        else
            WalkColumns(call, accumulate);
        if (Sources.ReferenceSettings) {
            if (call.XY) {
                if (RecalcReference[1] || RecalcReference[2]) FillXYReferenceTrace(call);
            } else {
                for (int n = 1; n <= 4; ++n)
                    if (RecalcReference[n] && s.bSourceActive()[4 + n])
                        FillReferenceTrace(call, 4 + n);
            }
        }
        DrawTraces(call);
    }
    // What follows the drawing: automatic setup, cursor values.
    bRestartEnvelope = false;
    // The key press can change the sample frequency, so it waits until the traces are drawn, and
    // the end test follows it to see such a change.
    StepAutoSetupTimebase(periods);
    if (window) window->UpdateCursorValues();
    EndAutoSetupWhenSettled();
    // XY cursors and memos are painted over the new points.
    if (call.XY && window) {
        const TCursor2Type cursors = Sources.Settings->ctScopeCursorType();
        // Cursors and memos exclude each other here: memos are repainted just when no cursor is
        // shown.
        if (cursors != ctNoCursors) window->RepaintCursors();
        if (window->MemoCount() >= 1 && cursors == ctNoCursors) window->RepaintMemoPaintBox();
    }
}

uint8_t RangeFigures(int ch, Extended range) {
    // Without a driver, three significant figures are assumed.
    const TKX520* d = MenuContext.Driver();
    return d ? d->GetNrSignificantFiguresFor(ch, range) : 3;
}

} // namespace kardeno
