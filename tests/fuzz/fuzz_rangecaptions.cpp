// Reads arbitrary bytes as the twelve frequency-range captions of a language
// (one per line) and probes their sample frequencies on instruments of 50 and
// 100 MHz. Nothing may throw; a caption gives a whole, positive frequency or
// 0; each probed frequency is 0 or lies between 1 Hz and the maximum, differs
// from the one before, was written to the instrument, and after an unusable
// range every later one is unusable.
#include "fuzz_support.h"
#include "instruments/voltmeter/voltcontrols.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

using namespace kardeno;
using kardeno::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::array<std::string, 12> captions;
    size_t start = 0;
    for (std::string& caption : captions) {
        if (start > text.size()) break;
        const size_t end = std::min(text.find('\n', start), text.size());
        caption = text.substr(start, end - start);
        start = end + 1;
    }
    for (const std::string& caption : captions) {
        const Extended f = RangeFrequencyOfCaption(caption);
        Check(f == 0 || (f >= 1 && f == std::floor(f) && f < 1e16L), "caption frequency");
    }
    for (Extended max : {50e6L, 100e6L}) {
        int accepted = 0;
        const auto table = ProbeRangeSampleFrequencies(max, captions, [&](Extended f) {
            ++accepted;
            Check(f >= 1 && f <= max, "frequency written");
            return f;
        });
        bool unusable = false;
        int usable = 0;
        for (int i = 0; i <= 11; ++i) {
            const Extended f = table[i];
            if (f == 0) {
                unusable = true;
                continue;
            }
            Check(!unusable, "usable after an unusable range");
            Check(f >= 1 && f <= max, "probed frequency");
            if (i > 0) Check(std::fabs(f - table[i - 1]) > 1e-6L, "a repeated frequency");
            ++usable;
        }
        Check(usable == accepted, "every usable range was written");
    }
    return 0;
}
