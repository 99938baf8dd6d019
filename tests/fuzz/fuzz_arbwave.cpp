// Converts arbitrary bytes as the data file of an arbitrary waveform, binary
// and text, with several record lengths, ranges, unit conversions and
// unfilled leading samples: a refusal names its cause; a conversion gives
// the codes of the whole record (up to the memory), from a file that holds
// every sample of it, and never from a record with a position that holds no
// measured sample.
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
            for (int32_t unfilled : {0, 1})
                for (const Scale& sc : scales) {
                    std::vector<uint16_t> codes;
                    int32_t unmeasured = -1;
                    const TFileResult r =
                        ConvertArbitraryData(bytes, binary, n, unfilled, sc.range, sc.max,
                                             sc.offset, sc.gain, names, codes, unmeasured);
                    Check(r.Ok || !r.Cause.empty(), "a refusal without its cause");
                    Check(unmeasured >= 0 && unmeasured <= std::max(n, 0),
                          "more positions without a sample than the record has");
                    if (!r.Ok) continue;
                    Check(unmeasured == 0 && unfilled == 0,
                          "a record with positions without a sample was played");
                    Check(codes.size() == size_t(std::min(n, kArbitraryMaxSamples)),
                          "not the codes of the whole record");
                    if (binary)
                        Check(bytes.size() >= size_t(n) * 8, "a truncated file was played");
                    else
                        Check(size_t(std::count(bytes.begin(), bytes.end(), '\n')) +
                                      (bytes.empty() || bytes.back() == '\n' ? 0 : 1) >
                                  size_t(n),
                              "a truncated file was played");
                }
    return 0;
}
