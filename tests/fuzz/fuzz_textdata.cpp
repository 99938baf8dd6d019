// Parses arbitrary bytes as a text waveform data file of several record
// lengths; every value read converts to a sample word, whatever its scale.
#include <cstdint>
#include <limits>
#include <string_view>

#include "fuzz_support.h"
#include "instruments/files/fileio.h"

using namespace kardeno;

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::array<std::string, 3> names{"Scope", "Recorder", ""};
    const TSourceScale scales[] = {{1, 1, 0}, {1, 0, 0}, {0, 1, 0}, {1e-300L, 1e-300L, 1}};
    for (int32_t length : {0, 1, 3, 17}) {
        TTextRecord r;
        const TFileResult result = ParseTextDataFile(bytes, length, names, r);
        Check(result.Ok || !result.Cause.empty(), "a refused file without a cause");
        if (!result.Ok) continue;
        Check(r.Length == length && r.Volts.size() == size_t(length) * 8,
              "a record of the wrong length");
        for (Extended v : r.Volts)
            for (const TSourceScale& s : scales) {
                const uint16_t w = VoltsToWord(v, s);
                (void)w;
            }
    }
    return 0;
}
