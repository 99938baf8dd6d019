/*
 * Finds where a record's measured samples lie by trimming no-sample codes from both ends, then
 * lets a full span run on into the buffer behind it.
 */
#include "instruments/shared/samplespan.h"

#include "core/global.h"

namespace kardeno {

TSampleSpan RecordSampleSpan(const uint16_t* codes, int32_t last, int32_t unfilled) {
    TSampleSpan s;
    s.First = std::max(unfilled, 0);
    s.Last = last;
    if (codes == nullptr || last < 0) return {0, -1};
    // If every code is kNoSample, First stops at last + 1 and the span is empty.
    while (s.First <= s.Last && IsNoSample(codes[s.First]))
        ++s.First;
    while (s.Last >= s.First && IsNoSample(codes[s.Last]))
        --s.Last;
    return s;
}

TSampleSpan SpanPastRecord(TSampleSpan span, const uint16_t* codes, int32_t recordLast,
                           int32_t top) {
    if (codes == nullptr || span.Empty() || span.Last != recordLast) return span;
    while (span.Last < top && !IsNoSample(codes[span.Last + 1]))
        ++span.Last;
    return span;
}

} // namespace kardeno
