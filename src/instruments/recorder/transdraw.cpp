/*
 * Turns recorder codes into pixel offsets, two per graph column, and writes them to the trace
 * buffers of a sink. TransVerticalMapping and TransSamplesPerPixel give the two scales.
 * FillTransTraces then makes one walker for each trace and moves them together through the columns
 * from left to right. A walker carries its last codes from column to column, so its columns must
 * be asked for in ascending order. The math trace is built in the same pass from the unrounded
 * offsets of traces 1 and 2.
 */
#include "instruments/recorder/transdraw.h"

#include "instruments/recorder/transview.h"
#include "instruments/shared/drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kardeno {

namespace {

// Rounds halves to even as TransRound does, without the library's rounding
// call and without switching the FPU's rounding mode for the conversion:
// adding and taking away 1.5 x 2^(digits - 1) leaves x rounded in the
// default mode (nearest, halves to even) for |x| < 2^(digits - 2), at most
// 2^62; other values go the long way.
constexpr Extended PowerOfTwo(int n) {
    Extended p = 1;
    for (int i = 0; i < n; ++i)
        p *= 2;
    return p;
}
// With 53 digits the magic number is 3 x 2^51, where neighbouring values lie 1 apart, so 2.5 comes
// back as 2 and 3.5 as 4. The negated range test also sends a NaN to TransRound, and results
// outside 32 bits stop at the nearest end.
inline int32_t RoundEven(Extended x) {
    constexpr int digits = std::numeric_limits<Extended>::digits;
    constexpr Extended limit = PowerOfTwo(std::min(digits - 2, 62));
    constexpr Extended magic = 3 * PowerOfTwo(digits - 2);
    if (!(x > -limit && x < limit)) return TransRound(x);
    double r = static_cast<double>((x + magic) - magic); // whole: exact below 2^53
    if (r < INT32_MIN) return INT32_MIN;
    if (r > INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(r);
}

// The lowest and highest of p[0 .. n - 1], n >= 1; blocks of lanes the
// compiler keeps in vector registers.
void CodeSpan(const uint16_t* p, int64_t n, uint16_t& lo, uint16_t& hi) {
    constexpr int kLanes = 16;
    uint16_t l = 0xFFFF, h = 0;
    int64_t i = 0;
    if (n >= 2 * kLanes) {
        uint16_t ls[kLanes], hs[kLanes];
        for (int k = 0; k < kLanes; ++k)
            ls[k] = hs[k] = p[k];
        // The first 16 codes seed the lanes and only whole blocks follow, so i stops at the first
        // code not yet seen. With n = 40 the blocks cover 0 to 31 and the last loop takes 32 to
        // 39. Below 32 codes that loop does everything from 0.
        for (i = kLanes; i + kLanes <= n; i += kLanes) {
            const uint16_t* q = p + i;
            for (int k = 0; k < kLanes; ++k) {
                ls[k] = q[k] < ls[k] ? q[k] : ls[k];
                hs[k] = q[k] > hs[k] ? q[k] : hs[k];
            }
        }
        for (int k = 0; k < kLanes; ++k) {
            l = std::min(l, ls[k]);
            h = std::max(h, hs[k]);
        }
    }
    for (; i < n; ++i) {
        l = std::min(l, p[i]);
        h = std::max(h, p[i]);
    }
    lo = l;
    hi = h;
}

} // namespace

// At gain 1 the 65536 codes span height - 2 pixels. Height 258 gives k = 1/256. With offset /
// sensitivity = 0.5 the shift is 64 pixels, so o = 16384, z = 16383, and code 32767 lands at -64,
// above the centre.
TTransMapping TransVerticalMapping(int32_t height, Extended gain, Extended offset,
                                   Extended sensitivity, bool invert, Extended kScale) {
    TTransMapping m;
    Extended extent = static_cast<Extended>(height) - 2;
    m.k = gain * extent / 65536;
    if (invert) m.k = -m.k;
    if (!std::isfinite(kScale)) kScale = 1;
    m.k *= kScale;
    if (!std::isfinite(m.k)) m.k = 0;
    // Dividing by the final k, sign and scale included, keeps the shift in pixels the same for an
    // inverted or scaled trace. With k = 0 o keeps its default of 0, and a zero sensitivity ends
    // in the finite test below.
    if (m.k != 0) m.o = (extent / 2 * offset / sensitivity) / m.k;
    if (!std::isfinite(m.o)) m.o = 0;
    m.z = 32767 - m.o;
    return m;
}

// A record of 1000 samples on a graph 501 wide gives 2 at gain 1 and 0.5 at gain 4. A result that
// is not positive also becomes 0, which FillTransTraces takes as nothing to draw.
Extended TransSamplesPerPixel(int32_t recordLength, int32_t width, Extended horGain) {
    if (width < 2) return 0;
    if (!std::isfinite(horGain) || horGain <= 0) horGain = 1;
    Extended spp = static_cast<Extended>(recordLength) / (width - 1) / horGain;
    return std::isfinite(spp) && spp > 0 ? spp : 0;
}

int32_t TransColumnStart(int32_t c, Extended samplesPerPixel, int32_t horOffset) {
    int64_t a = static_cast<int64_t>(RoundEven((c - 1) * samplesPerPixel - 0.5)) + horOffset;
    return static_cast<int32_t>(std::clamp<int64_t>(a, INT32_MIN, INT32_MAX));
}

int32_t TransPixel(Extended y) {
    constexpr Extended limit = 1000000;
    if (!std::isfinite(y)) return 0;
    return RoundEven(std::clamp(y, -limit, limit));
}

TSampleSpan TransHeldSamples(std::span<const uint16_t> codes, int32_t indexOffset, int32_t length,
                             int32_t recorded, int32_t unfilled, bool recordedChannel) {
    TSampleSpan none;
    none.First = 0;
    none.Last = -1;
    const int64_t size = std::ssize(codes);
    if (!recordedChannel || length <= 0 || indexOffset < 0 || indexOffset >= size) return none;
    // Sample numbers, not buffer indices: with 100 codes, indexOffset 10 and length 200 the last
    // is 89. A count of 50 then lowers it to 39, because the count includes the positions before
    // sample 0.
    auto last = static_cast<int32_t>(std::min<int64_t>(length, size - indexOffset) - 1);
    // A record the driver counts ends at its count; its read-back may still
    // bring no sample at the last positions counted, as a file would.
    if (recorded >= 0)
        last = static_cast<int32_t>(std::min<int64_t>(last, int64_t{recorded} - indexOffset - 1));
    return RecordSampleSpan(codes.data() + indexOffset, last, unfilled);
}

TTransColumnWalker::TTransColumnWalker(const TTransTraceSource& source, Extended samplesPerPixel,
                                       int32_t horOffset, TInterpolationType interpolation)
    : FSource(source), FSpp(samplesPerPixel), FHorOffset(horOffset), FInterpolation(interpolation) {
    // Only a value between 0 and 1 reaches the division below, and only without step
    // interpolation. The walker keeps a reference to the source, which must therefore outlive it.
    FMinMax = FSpp >= 1.0 || FInterpolation == itStep || FSpp <= 0;
    if (!FMinMax) FSteps = std::max<int32_t>(1, static_cast<int32_t>(std::trunc(1 / FSpp)));
}

int32_t TTransColumnWalker::Code(int64_t sample) const {
    if (FSource.Codes.empty()) return 32767;
    int64_t last = static_cast<int64_t>(FSource.Codes.size()) - 1;
    int64_t b = std::clamp<int64_t>(sample + FSource.IndexOffset, 0, last);
    return FSource.Codes[static_cast<size_t>(b)];
}

int32_t TTransColumnWalker::MeasuredCode(int64_t sample) const {
    const int64_t lastMeasured = FSource.MeasuredEnd - 1 - FSource.IndexOffset;
    return Code(std::min(sample, lastMeasured));
}

TTransColumn TTransColumnWalker::Column(int32_t c) {
    // A column starts where the one before it ended.
    int64_t a = c == FNextColumn ? FNextStart : TransColumnStart(c, FSpp, FHorOffset);
    const bool none = FSource.MeasuredEnd <= FSource.MeasuredStart;
    bool empty = none || a + FSource.IndexOffset >= FSource.MeasuredEnd;
    if (FMinMax) {
        int64_t e = static_cast<int64_t>(RoundEven(c * FSpp - 0.5)) + FHorOffset;
        FNextColumn = c + 1;
        FNextStart = std::clamp<int64_t>(e, INT32_MIN, INT32_MAX);
        empty = empty || e + FSource.IndexOffset < FSource.MeasuredStart;
        if (empty) return {0, 0, true};
        // The buffer indices of the column, limited to the buffer (and, for
        // references, to the largest record) and to the measured samples.
        int64_t last = static_cast<int64_t>(FSource.Codes.size()) - 1;
        last = std::min<int64_t>(last, FSource.LastIndex);
        last = std::min<int64_t>(last, FSource.MeasuredEnd - 1);
        int64_t from = std::max<int64_t>(a + FSource.IndexOffset, FSource.MeasuredStart);
        from = std::max<int64_t>(from, 0);
        // The end sample is included although the next column starts with it. At 2 samples per
        // pixel the columns read 0 to 2, then 2 to 4, and the shared sample joins their vertical
        // lines.
        int64_t to = std::min<int64_t>(e + FSource.IndexOffset, last);
        // If the limits leave nothing to read, a walk that has started repeats the codes of the
        // column before.
        if (from <= to) {
            uint16_t lo, hi;
            CodeSpan(FSource.Codes.data() + from, to - from + 1, lo, hi);
            FLo = lo;
            FHi = hi;
        } else if (!FStarted && !FSource.Codes.empty()) {
            // Nothing readable in the column: the nearest sample in the buffer.
            FLo = FHi = Code(a);
        }
    } else {
        if (empty || a + FSource.IndexOffset < FSource.MeasuredStart) return {0, 0, true};
        // FCount numbers the columns that begin at the same sample, from 1. It is the position
        // between this sample and the next for both interpolations.
        if (a == FFirst) {
            ++FCount;
        } else {
            FFirst = a;
            FCount = 1;
            if (FInterpolation == itQuadratic) {
                // The parabola uses pixel positions as x and is computed once per sample. At 0.25
                // samples per pixel, sample 3 gives x = 12, 16 and 20, and its third column is
                // evaluated at 14.
                FParabola = ParabolaThroughPoints(RoundEven(a / FSpp), MeasuredCode(a),
                                                  RoundEven((a + 1) / FSpp), MeasuredCode(a + 1),
                                                  RoundEven((a + 2) / FSpp), MeasuredCode(a + 2));
            }
        }
        int32_t v;
        if (FInterpolation == itQuadratic) {
            int64_t x = static_cast<int64_t>(RoundEven(FFirst / FSpp)) + FCount - 1;
            v = RoundEven(ParabolaValueAt(
                static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)), FParabola));
        } else {
            // Codes 1000 and 1100 with FSteps = 4 give 1050 in the third column, 2/4 of the way.
            // After the last measured sample both codes are equal, so the line runs flat.
            int32_t s0 = MeasuredCode(a);
            v = s0 +
                RoundEven(static_cast<Extended>(FCount - 1) / FSteps * (MeasuredCode(a + 1) - s0));
        }
        // Each column reaches back to the nearer end of the one before, so the line has no gaps.
        // After 1000 to 1020, a value of 1040 gives 1020 to 1040. The old end must be copied
        // before it is overwritten.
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
        // Offsets count downward, so the product of two values above the centre needs the minus
        // sign to stay above it. At height 200, -50 and -50 give 0.5 x 0.5 x -100 = -25.
        a = (ch1.yLo / h) * (ch2.yLo / h) * (-h);
        b = (ch1.yHi / h) * (ch2.yHi / h) * (-h);
        break;
    }
    default:
        return std::nullopt;
    }
    TTransMathPair p{TransPixel(a), TransPixel(b)};
    // Subtraction, multiplication or an inverted channel can reverse the order, and the joining in
    // FillTransTraces relies on A >= B.
    if (p.A < p.B) std::swap(p.A, p.B);
    return p;
}

bool FillTransTraces(const TTransFill& fill, TTraceSink& sink) {
    if (fill.SamplesPerPixel <= 0 || fill.Width < 2) return false;
    int32_t columns = std::min(fill.Width - 1, TransMaxColumn);
    // Walkers live on the stack: the drawing may be re-entered.
    std::optional<TTransColumnWalker> walkers[9];
    // Entry i of a trace buffer is at [i - 1] of its items; columns stay at
    // most TransMaxColumn, so 2c is always inside.
    static_assert(TTraceBuffer::LowIndex == 1 && 2 * TransMaxColumn <= TTraceBuffer::HighIndex);
    int32_t* out[9] = {};
    for (int t = 1; t <= 8; ++t) {
        if (!fill.Traces[t]) continue;
        walkers[t].emplace(*fill.Traces[t], fill.SamplesPerPixel, fill.HorOffset,
                           fill.Interpolation);
        out[t] = sink.TraceData(t).Items.data();
    }
    // The empty columns passed here only ask whether the mode is drawn; their values are not used.
    bool math = fill.Traces[1] && fill.Traces[2] &&
                TransMathPair(fill.MathMode, {}, {}, fill.Height).has_value();
    int32_t* mathOut = math ? sink.TraceData(9).Items.data() : nullptr;
    TTransMathPair previous;
    bool previousDrawn = false; // the previous math column awaits its pair
    for (int32_t c = 1; c <= columns; ++c) {
        TTransColumn col[3];
        for (int t = 1; t <= 8; ++t) {
            if (!out[t]) continue;
            TTransColumn y = walkers[t]->Column(c);
            if (y.Empty) {
                // Only the first entry of the pair is marked; the second keeps whatever it held.
                out[t][2 * c - 2] = NoTraceColumn;
            } else {
                out[t][2 * c - 2] = TransPixel(y.yLo);
                out[t][2 * c - 1] = TransPixel(y.yHi);
            }
            if (t <= 2) col[t] = y;
        }
        if (!math) continue;
        if (col[1].Empty || col[2].Empty) {
            // No math value here; the column before keeps its own pair.
            if (previousDrawn) {
                mathOut[2 * c - 4] = previous.A;
                mathOut[2 * c - 3] = previous.B;
            }
            mathOut[2 * c - 2] = NoTraceColumn;
            previousDrawn = false;
            continue;
        }
        TTransMathPair p = *TransMathPair(fill.MathMode, col[1], col[2], fill.Height);
        if (previousDrawn) {
            // A math column is stored one step late, because it is stretched to touch its
            // successor. If the previous pair is 10, 5 and this one is 30, 20, the previous is
            // stored as 20, 5. Overlapping pairs stay as they are.
            mathOut[2 * c - 4] = std::max(p.B, previous.A);
            mathOut[2 * c - 3] = std::min(p.A, previous.B);
        }
        // No later column will store this one, so it is written at once.
        if (c == columns) {
            mathOut[2 * c - 2] = p.A;
            mathOut[2 * c - 1] = p.B;
        }
        previous = p;
        previousDrawn = true;
    }
    return math;
}

} // namespace kardeno
