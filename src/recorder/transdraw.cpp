/*
 * Turns recorded sample codes into two vertical pixel positions per display column.
 * FillTransTraces gives each present trace its own walker, which picks the column's codes and maps
 * them to positions around the middle of the display. Columns must be asked for in rising order,
 * because a walker carries its last range and its place between two samples on to the next column.
 * Positions stay unrounded until TransPixel, so the math trace is worked out from the exact
 * positions of channels 1 and 2.
 */
#include "recorder/transdraw.h"

#include "recorder/transview.h"
#include "scope/drawing.h"

#include <algorithm>
#include <cmath>

namespace kardeno {

TTransMapping TransVerticalMapping(int32_t height, Extended gain, Extended offset,
                                   Extended sensitivity, bool invert, Extended kScale) {
    TTransMapping m;
    // With height 402 and gain 1 the extent is 400 and k about 0.0061, so code 0 lands near 200
    // and code 65535 near -200: higher codes have smaller positions.
    Extended extent = static_cast<Extended>(height) - 2;
    m.k = gain * extent / 65536;
    if (invert) m.k = -m.k;
    if (!std::isfinite(kScale)) kScale = 1;
    m.k *= kScale;
    if (!std::isfinite(m.k)) m.k = 0;
    // Dividing by k here cancels the later multiplication by k, so the offset moves the trace by
    // the same pixels at every gain and when inverted. An offset equal to the sensitivity shifts
    // it by half the extent.
    if (m.k != 0) m.o = (extent / 2 * offset / sensitivity) / m.k;
    if (!std::isfinite(m.o)) m.o = 0;
    m.z = 32767 - m.o;
    return m;
}

Extended TransSamplesPerPixel(int32_t recordLength, int32_t width, Extended horGain) {
    // A result of 0 tells FillTransTraces to draw nothing; here it also avoids dividing by width -
    // 1 = 0.
    if (width < 2) return 0;
    if (!std::isfinite(horGain) || horGain <= 0) horGain = 1;
    Extended spp = static_cast<Extended>(recordLength) / (width - 1) / horGain;
    return std::isfinite(spp) && spp > 0 ? spp : 0;
}

int32_t TransColumnStart(int32_t c, Extended samplesPerPixel, int32_t horOffset) {
    // Columns count from 1, and taking off 0.5 makes the rounding go down: column 3 at 2.3 samples
    // per pixel gives 4.1, so sample 4. The offset is added in 64 bits so that the sum cannot
    // overflow before the clamp.
    int64_t a = static_cast<int64_t>(TransRound((c - 1) * samplesPerPixel - 0.5)) + horOffset;
    return static_cast<int32_t>(std::clamp<int64_t>(a, INT32_MIN, INT32_MAX));
}

int32_t TransPixel(Extended y) {
    constexpr Extended limit = 1000000;
    if (!std::isfinite(y)) return 0;
    return TransRound(std::clamp(y, -limit, limit));
}

TTransColumnWalker::TTransColumnWalker(const TTransTraceSource& source, Extended samplesPerPixel,
                                       int32_t horOffset, TInterpolationType interpolation)
    : FSource(source), FSpp(samplesPerPixel), FHorOffset(horOffset), FInterpolation(interpolation) {
    // From one sample per pixel up, a column shows the lowest and highest code it covers; below
    // that, values are interpolated. The test for 0 or less also keeps 1 / FSpp from dividing by
    // zero.
    FMinMax = FSpp >= 1.0 || FInterpolation == itStep || FSpp <= 0;
    if (!FMinMax) FSteps = std::max<int32_t>(1, static_cast<int32_t>(std::trunc(1 / FSpp)));
}

int32_t TTransColumnWalker::Code(int64_t sample) const {
    if (FSource.Codes.empty()) return 32767;
    int64_t last = static_cast<int64_t>(FSource.Codes.size()) - 1;
    // Samples outside the buffer take its first or last code, so interpolation can ask for
    // neighbours past the end.
    int64_t b = std::clamp<int64_t>(sample + FSource.IndexOffset, 0, last);
    return FSource.Codes[static_cast<size_t>(b)];
}

TTransColumn TTransColumnWalker::Column(int32_t c) {
    int64_t a = TransColumnStart(c, FSpp, FHorOffset);
    if (FMinMax) {
        // The end is the first sample of the next column and is included, so neighbouring columns
        // share a sample and the trace stays joined: at 2.3 samples per pixel column 3 reads
        // samples 4 to 6.
        int64_t e = static_cast<int64_t>(TransRound(c * FSpp - 0.5)) + FHorOffset;
        // The buffer indices of the column, limited to the buffer (and, for
        // references, to the largest record).
        int64_t last = static_cast<int64_t>(FSource.Codes.size()) - 1;
        last = std::min<int64_t>(last, FSource.LastIndex);
        int64_t from = std::max<int64_t>(a + FSource.IndexOffset, 0);
        int64_t to = std::min<int64_t>(e + FSource.IndexOffset, last);
        // Once the walker has started, a column with nothing to read keeps the range of the column
        // before.
        if (from <= to) {
            uint16_t lo = 0xFFFF, hi = 0;
            const uint16_t* p = FSource.Codes.data();
            for (int64_t b = from; b <= to; ++b) {
                uint16_t s = p[b];
                lo = std::min(lo, s);
                hi = std::max(hi, s);
            }
            FLo = lo;
            FHi = hi;
        } else if (!FStarted && !FSource.Codes.empty()) {
            // Nothing readable in the column: the nearest sample in the buffer.
            FLo = FHi = Code(a);
        }
    } else {
        // Several columns fall on one sample here; FCount is this column's place among them, from
        // 1.
        if (a == FFirst) {
            ++FCount;
        } else {
            FFirst = a;
            FCount = 1;
            if (FInterpolation == itQuadratic) {
                FParabola =
                    ParabolaThroughPoints(TransRound(a / FSpp), Code(a), TransRound((a + 1) / FSpp),
                                          Code(a + 1), TransRound((a + 2) / FSpp), Code(a + 2));
            }
        }
        int32_t v;
        if (FInterpolation == itQuadratic) {
            int64_t x = static_cast<int64_t>(TransRound(FFirst / FSpp)) + FCount - 1;
            v = TransRound(ParabolaValueAt(
                static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)), FParabola));
        } else {
            int32_t s0 = Code(a);
            // At 0.25 samples per pixel FSteps is 4, so codes 100 and 200 give 100, 125, 150 and
            // 175.
            v = s0 + TransRound(static_cast<Extended>(FCount - 1) / FSteps * (Code(a + 1) - s0));
        }
        // The range runs from the near end of the last column's range to the new value, so steep
        // parts have no gaps: after 100 to 125, a value of 150 gives 125 to 150. A value inside
        // the last range already touches it and becomes a single point.
        if (!FStarted) {
            FLo = FHi = v;
        } else if (v > FHi) {
            FLo = FHi;
            FHi = v;
        } else if (v < FLo) {
            FHi = FLo;
            FLo = v;
        } else {
            FLo = FHi = v;
        }
    }
    FStarted = true;
    const TTransMapping& m = FSource.Map;
    return {(m.z - FLo) * m.k, (m.z - FHi) * m.k};
}

std::optional<TTransMathPair> TransMathPair(TMathMode mode, TTransColumn ch1, TTransColumn ch2,
                                            int32_t height) {
    Extended a = 0, b = 0;
    switch (mode) {
    case mmCh1plusCh2:
        a = ch1.yLo + ch2.yLo;
        b = ch1.yHi + ch2.yHi;
        break;
    case mmCh1MinCh2:
        a = ch1.yLo - ch2.yLo;
        b = ch1.yHi - ch2.yHi;
        break;
    case mmCh2MinCh1:
        a = ch2.yLo - ch1.yLo;
        b = ch2.yHi - ch1.yHi;
        break;
    case mmCh1MulCh2: {
        if (height == 0) break; // no half-height to work in: 0
        Extended h = static_cast<Extended>(height) / 2;
        // Positions are scaled to half-heights, and -h restores the direction, as higher codes are
        // negative: at height 400, -100 times -100 gives -50.
        a = (ch1.yLo / h) * (ch2.yLo / h) * (-h);
        b = (ch1.yHi / h) * (ch2.yHi / h) * (-h);
        break;
    }
    default:
        return std::nullopt;
    }
    TTransMathPair p{TransPixel(a), TransPixel(b)};
    if (p.A < p.B) std::swap(p.A, p.B);
    return p;
}

bool FillTransTraces(const TTransFill& fill, TTraceSink& sink) {
    if (fill.SamplesPerPixel <= 0 || fill.Width < 2) return false;
    int32_t columns = std::min(fill.Width - 1, TransMaxColumn);
    // Walkers live on the stack: the drawing may be re-entered.
    std::optional<TTransColumnWalker> walkers[9];
    TTraceBuffer* out[9] = {};
    for (int t = 1; t <= 8; ++t) {
        if (!fill.Traces[t]) continue;
        walkers[t].emplace(*fill.Traces[t], fill.SamplesPerPixel, fill.HorOffset,
                           fill.Interpolation);
        out[t] = &sink.TraceData(t);
    }
    // The empty columns only ask whether the mode has a math trace. The answer depends on the mode
    // alone, so the dereference in the loop always finds a pair.
    bool math = fill.Traces[1] && fill.Traces[2] &&
                TransMathPair(fill.MathMode, {}, {}, fill.Height).has_value();
    TTraceBuffer* mathOut = math ? &sink.TraceData(9) : nullptr;
    TTransMathPair previous;
    for (int32_t c = 1; c <= columns; ++c) {
        TTransColumn col[3];
        for (int t = 1; t <= 8; ++t) {
            if (!out[t]) continue;
            TTransColumn y = walkers[t]->Column(c);
            (*out[t])[2 * c - 1] = TransPixel(y.yLo);
            (*out[t])[2 * c] = TransPixel(y.yHi);
            if (t <= 2) col[t] = y;
        }
        if (!math) continue;
        TTransMathPair p = *TransMathPair(fill.MathMode, col[1], col[2], fill.Height);
        // The previous column is written only now, stretched to meet this one: 10 to 5 followed by
        // 20 to 12 becomes 12 to 5. Overlapping pairs stay as they were, and the last column, with
        // no successor, is written unstretched.
        if (c > 1) {
            (*mathOut)[2 * c - 3] = std::max(p.B, previous.A);
            (*mathOut)[2 * c - 2] = std::min(p.A, previous.B);
        }
        if (c == columns) {
            (*mathOut)[2 * c - 1] = p.A;
            (*mathOut)[2 * c] = p.B;
        }
        previous = p;
    }
    return math;
}

} // namespace kardeno
