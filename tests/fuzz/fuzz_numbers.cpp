// Number parsing: any text either parses or is refused, and what parses
// prints back to text that parses to the same printed value.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/sysutils.h"

using namespace kardeno;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    Extended v;
    if (TextToFloat(text, v)) {
        if (!std::isfinite(v)) std::abort();
        const std::string printed = FloatToStr(v);
        Extended back;
        if (!TextToFloat(printed, back)) std::abort();
        // Fifteen digits survive a round trip (denormals have fewer bits).
        if (std::fabs(v) >= LDBL_MIN && FloatToStr(back) != printed) std::abort();
        // Eighteen digits may round the very largest values beyond the range.
        if (std::fabs(v) < 1e4932L)
            for (TFloatFormat f : {ffGeneral, ffExponent, ffFixed})
                if (!TextToFloat(FloatToStrF(v, f, 18, 4), back)) std::abort();
    }

    int32_t i;
    if (TryStrToInt(text, i) && StrToInt(IntToStr(i)) != i) std::abort();
    return 0;
}
