// Converts arbitrary bytes as the data file of an arbitrary waveform, binary
// and text, with several record lengths, ranges and unit conversions: a
// refusal names its cause, and a conversion gives no more codes than the
// record asks.
#include "instruments/generator/arbwave.h"

#include "fuzz_support.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

using namespace kardeno;
using kardeno::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::array<std::string, 3> names{"Scope", "Recorder", "Spectrum"};
    struct Scale {
        Extended range, max, offset, gain;
    };
    const Scale scales[] = {{1, 12, 0, 1},
                            {20, 12, 0, 1},
                            {1e-300L, 12, 1, 1e-300L},
                            {1e300L, 1e-300L, -5, 0},
                            {std::numeric_limits<Extended>::quiet_NaN(), 12, 0, 1}};
    for (bool binary : {true, false})
        for (int32_t n : {0, 1, 3, 17, 200000})
            for (const Scale& sc : scales) {
                std::vector<uint16_t> codes;
                const TFileResult r = ConvertArbitraryData(bytes, binary, n, sc.range, sc.max,
                                                           sc.offset, sc.gain, names, codes);
                Check(r.Ok || !r.Cause.empty(), "a refusal without its cause");
                if (r.Ok)
                    Check(codes.size() <= size_t(std::min(n, kArbitraryMaxSamples)),
                          "more codes than the record asks");
            }
    return 0;
}
