#include "instruments/shared/samplespan.h"

#include "core/global.h"

namespace kardeno {

TSampleSpan RecordSampleSpan(const uint16_t* codes, int32_t last, int32_t unfilled) {
    TSampleSpan s;
    s.First = std::max(unfilled, 0);
    s.Last = last;
    if (codes == nullptr || last < 0) return {0, -1};
    while (s.First <= s.Last && IsNoSample(codes[s.First]))
        ++s.First;
    while (s.Last >= s.First && IsNoSample(codes[s.Last]))
        --s.Last;
    return s;
}

} // namespace kardeno
