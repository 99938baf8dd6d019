// The recorder's trace drawing as plain functions: the vertical mapping of a
// trace, the horizontal mapping of pixel columns to samples, the column walk
// (min/max where a column covers a sample or more; step, linear or quadratic
// interpolation where a sample spans several columns) and the math pairs.
//
// Every trace value is a pixel offset from the graph's centre row, positive
// downward: column c (1 .. W - 1) at entries 2c - 1 (the column's lowest
// code) and 2c (its highest). Codes are unsigned 16-bit, 32767 being 0 V.
//
// Values from settings files are not trusted: a mapping whose factor is 0 or
// whose offset is not finite draws at the centre row, a graph narrower than
// two pixels draws nothing, and no sample outside the buffer is read
// whatever the view offset is.
#pragma once

#include "components/graph.h"
#include "core/global.h"
#include "instruments/shared/samplespan.h"

#include <cstdint>
#include <optional>
#include <span>

namespace kardeno {

class TTraceSink;

// The most columns a trace buffer holds (2c stays inside it).
inline constexpr int32_t TransMaxColumn = TraceBufferLength / 2;

// k (pixels per code, signed), o (the offset in codes) and z (the code on
// the centre row) of one trace; a code s is drawn at (z - s) * k.
struct TTransMapping {
    Extended k = 0;
    Extended o = 0;
    Extended z = 32767;
};

// The mapping of a trace on a graph height pixels high. kScale multiplies k
// before o is taken (the reference scaling); one that is not finite counts
// as 1.
TTransMapping TransVerticalMapping(int32_t height, Extended gain, Extended offset,
                                   Extended sensitivity, bool invert, Extended kScale = 1);

// Samples per pixel column: recordLength / (width - 1) / horGain; 0 (draw
// nothing) for a graph narrower than 2 pixels. A gain that is not finite or
// not positive counts as 1.
Extended TransSamplesPerPixel(int32_t recordLength, int32_t width, Extended horGain);

// The first sample of column c: rnd((c - 1) * samplesPerPixel - 0.5) +
// horOffset.
int32_t TransColumnStart(int32_t c, Extended samplesPerPixel, int32_t horOffset);

// A trace's codes: the whole buffer, the buffer index of sample 0, and the
// last buffer index the min/max form may read (references skip indices above
// the driver's largest record length).
// MeasuredEnd: the buffer indices from here on hold no sample (the record's
// unrecorded rest, or what lies past its end): the trace ends at the last
// sample before it, and a column that begins there stays empty.
// MeasuredStart: the buffer indices before it hold no sample (a record whose
// first positions were never filled): the trace begins at it, and a column
// that ends before it stays empty. A channel without any sample has
// MeasuredEnd at or below MeasuredStart: every column stays empty.
struct TTransTraceSource {
    std::span<const uint16_t> Codes;
    int32_t IndexOffset = 0;
    int32_t LastIndex = 0x7FFFFFFF;
    TTransMapping Map;
    int64_t MeasuredEnd = INT64_MAX;
    int64_t MeasuredStart = 0;
};

// The samples 0 .. length - 1 of a record that hold samples, sample i at
// index i + indexOffset of codes (none beyond its end): none of a channel
// the record was not measured on (recordedChannel false) or without codes;
// of the ones before index recorded of a record the driver counts (recorded
// >= 0: one running, stopped or complete), or of all of them (a record
// opened from a file), all but the runs of kNoSample at the two ends and the
// first `unfilled`.
TSampleSpan TransHeldSamples(std::span<const uint16_t> codes, int32_t indexOffset, int32_t length,
                             int32_t recorded, int32_t unfilled, bool recordedChannel);

// One column's unrounded offsets of its lowest and highest code; Empty when
// the column holds no sample.
struct TTransColumn {
    Extended yLo = 0;
    Extended yHi = 0;
    bool Empty = false;
};

// Walks one trace's columns 1, 2, ... in order, keeping the state the
// interpolation forms carry from column to column.
class TTransColumnWalker {
public:
    TTransColumnWalker(const TTransTraceSource& source, Extended samplesPerPixel, int32_t horOffset,
                       TInterpolationType interpolation);
    TTransColumn Column(int32_t c);

private:
    int32_t Code(int64_t sample) const;
    // The code of a sample, the last measured one for a sample after it.
    int32_t MeasuredCode(int64_t sample) const;
    const TTransTraceSource& FSource;
    Extended FSpp;
    int32_t FHorOffset;
    TInterpolationType FInterpolation;
    bool FMinMax;
    int32_t FSteps = 1;       // trunc(1 / samples per pixel)
    int64_t FNextColumn = -1; // the column whose start is known
    int64_t FNextStart = 0;
    int64_t FFirst = -1;
    int32_t FCount = 0;
    bool FStarted = false;
    int32_t FLo = 32767;
    int32_t FHi = 32767;
    TParabolaCoefficients FParabola;
};

// The math pair (A >= B) of one column from the unrounded offsets of
// channels 1 and 2 on a graph height pixels high; none for the modes the
// recorder does not draw.
struct TTransMathPair {
    int32_t A = 0;
    int32_t B = 0;
    friend bool operator==(const TTransMathPair&, const TTransMathPair&) = default;
};
std::optional<TTransMathPair> TransMathPair(TMathMode mode, TTransColumn ch1, TTransColumn ch2,
                                            int32_t height);

// A pixel offset as stored: rounded (halves to even), limited to +-1e6.
int32_t TransPixel(Extended y);

// One filling of the trace buffers: sources for slots 1 .. 8 (null: not
// drawn) and whether slot 9 takes the math trace of slots 1 and 2.
struct TTransFill {
    int32_t Width = 0;
    int32_t Height = 0;
    Extended SamplesPerPixel = 0;
    int32_t HorOffset = 0;
    TInterpolationType Interpolation = itStep;
    TMathMode MathMode = mmNone;
    TBoundedArray<const TTransTraceSource*, 1, 8> Traces{};
};

// Fills TraceData of every slot with a source, and of slot 9 when a math
// trace is drawn; returns whether it was (both channels 1 and 2 present and
// a mode the recorder draws). Nothing is filled for a zero samples per
// pixel. The last math column takes its own pair, as does the last before
// an empty one; an empty column (NoTraceColumn) of channel 1 or 2 leaves the
// math column empty too.
bool FillTransTraces(const TTransFill& fill, TTraceSink& sink);

} // namespace kardeno
