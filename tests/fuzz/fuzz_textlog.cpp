// Parses arbitrary bytes as a text log for the import: rows stay within the
// bound, each row has its four values, and the maxima cover every row.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "instruments/files/fileio.h"

using namespace kardeno;

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (int32_t maxRows : {1, 5, 65520}) {
        TImportParse p;
        const TFileResult result = ParseImportText(bytes, maxRows, "Display", p);
        if (!result.Ok) {
            Check(!result.Cause.empty(), "a refused file without a cause");
            continue;
        }
        Check(p.Count >= 1 && p.Count <= maxRows && p.Rows.size() == size_t(p.Count) + 1,
              "a row count out of its range");
        Check(p.P >= 0 && p.HeaderLines >= 0, "a negative position or header count");
        for (int32_t n = 0; n < p.Count; ++n)
            for (size_t k = 0; k < 4; ++k) {
                Check(std::fabs(p.Rows[size_t(n)][k]) <= p.Maxima[k],
                      "a value above its column's maximum");
                (void)VoltsToWord(p.Rows[size_t(n)][k], TSourceScale{1, 0, 0});
            }
    }
    for (const std::string& line : SplitTextLines(bytes)) {
        ParseBlankSeparatedValues(line);
        ParseCommaSeparatedValues(line);
    }
    return 0;
}
