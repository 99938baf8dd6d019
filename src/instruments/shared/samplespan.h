// Which positions of a sample record hold a measured sample. A position that
// holds kNoSample (core/global.h) at either end of the record was never
// measured: the instrument's pre-trigger part that it had not filled when the
// trigger came, a slow record's rest after its stop, a record that was never
// taken. Such a position is no measurement: it is not drawn, printed,
// plotted or measured, and it never stands for 0 V.
//
// Only the runs at the two ends count. The converter's mid-scale code is the
// same 0x8000, so inside the record a code of kNoSample is a measured sample
// (a trace crossing zero); the driver's count of unfilled leading samples,
// where it is known, is no sample whatever its codes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kardeno {

// Positions First..Last hold samples; empty when First > Last.
struct TSampleSpan {
    int32_t First = 0;
    int32_t Last = std::numeric_limits<int32_t>::max();

    bool Empty() const { return First > Last; }
    bool Holds(int64_t i) const { return i >= First && i <= Last; }
    // The positions of from..to that hold samples (empty when none does).
    TSampleSpan Within(int64_t from, int64_t to) const {
        TSampleSpan s;
        s.First = static_cast<int32_t>(std::clamp<int64_t>(std::max<int64_t>(from, First),
                                                           std::numeric_limits<int32_t>::min(),
                                                           std::numeric_limits<int32_t>::max()));
        s.Last = static_cast<int32_t>(std::clamp<int64_t>(std::min<int64_t>(to, Last),
                                                          std::numeric_limits<int32_t>::min(),
                                                          std::numeric_limits<int32_t>::max()));
        return s;
    }
    // The positions both spans hold.
    TSampleSpan And(const TSampleSpan& other) const { return Within(other.First, other.Last); }
    // An index moved into the span (First when the span is empty).
    int64_t Clamp(int64_t i) const { return Empty() ? First : std::clamp<int64_t>(i, First, Last); }
};

// The span of positions 0..last of codes (last + 1 codes are read): without
// the leading and trailing runs of kNoSample and without the first `unfilled`
// positions. No codes, or a record of kNoSample alone, give an empty span.
TSampleSpan RecordSampleSpan(const uint16_t* codes, int32_t last, int32_t unfilled = 0);

// A span of a record whose positions run to recordLast, carried past the
// record through the samples that follow it in the buffer (a read-out takes
// a few more than the record), up to top: a span that ends with the
// record's last position runs on while the next code is not kNoSample. The
// buffer past those holds no sample of this record (the read-out's empty
// rest, or what an earlier, longer record left).
TSampleSpan SpanPastRecord(TSampleSpan span, const uint16_t* codes, int32_t recordLast,
                           int32_t top);

} // namespace kardeno
