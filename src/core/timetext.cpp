/*
 * Turns a number of seconds into display text by scaling it to a whole count of the last digit
 * shown and splitting that count with integer division. The hours form is tried first by both
 * wider functions, and an empty result sends them to their own fallback. SecondDecimals stands
 * apart and gives a decimal count that a caller can pass in.
 */
#include "core/timetext.h"

#include "core/global.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace kardeno {

std::string HoursMinutesText(Extended seconds, int decimals) {
    if (!std::isfinite(seconds)) return "";
    decimals = std::clamp(decimals, 0, 3);
    int64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // Rounded once, as a whole count of the last digit: 3599.996 s at two
    // decimals is 1h 00m 00.00s, never 59m 60.00s.
    const Extended a = std::fabs(seconds) * scale;
    // An int64_t ends near 9.22e18 and converting a larger value to it is undefined, so the limit
    // is tested before the cast.
    if (a >= 9.0e18L) return "";
    const int64_t n = static_cast<int64_t>(std::nearbyint(a));
    if (n < 3600 * scale) return "";
    const int64_t whole = n / scale, part = n % scale;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%lldh %02lldm %02lld", seconds < 0 ? "-" : "",
                  static_cast<long long>(whole / 3600), static_cast<long long>(whole / 60 % 60),
                  static_cast<long long>(whole % 60));
    std::string text = buf;
    if (decimals > 0) {
        std::snprintf(buf, sizeof buf, ".%0*lld", decimals, static_cast<long long>(part));
        text += buf;
    }
    return text + "s";
}

std::string HoursMinutesStyleText(Extended seconds, int decimals) {
    std::string hours = HoursMinutesText(seconds, decimals);
    if (!hours.empty() || !std::isfinite(seconds)) return hours;
    decimals = std::clamp(decimals, 0, 3);
    int64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const int64_t n = static_cast<int64_t>(std::nearbyint(std::fabs(seconds) * scale));
    const int64_t whole = n / scale, part = n % scale;
    // A negative time that rounds to zero loses its sign: -0.0004 at three decimals gives n = 0
    // and reads 0.000s.
    const char* sign = seconds < 0 && n > 0 ? "-" : "";
    char buf[64];
    if (whole >= 60)
        std::snprintf(buf, sizeof buf, "%s%lldm %02lld", sign, static_cast<long long>(whole / 60),
                      static_cast<long long>(whole % 60));
    else
        std::snprintf(buf, sizeof buf, "%s%lld", sign, static_cast<long long>(whole));
    std::string text = buf;
    if (decimals > 0) {
        std::snprintf(buf, sizeof buf, ".%0*lld", decimals, static_cast<long long>(part));
        text += buf;
    }
    return text + "s";
}

std::string TimeValueText(int decimals, Extended seconds, const std::string& unit) {
    // The rounded value picks the form: 3599.996 takes the hours text at two decimals and the SI
    // text at three.
    std::string hours = HoursMinutesText(seconds, std::min(decimals, 3));
    return hours.empty() ? FormatSIValue(decimals, seconds) + unit : hours;
}

int SecondDecimals(Extended resolution) {
    if (!(resolution > 0) || !std::isfinite(resolution)) return 0;
    int decimals = 0;
    // The small tolerance keeps a product just under 1 from adding a digit. For 0.02 the products
    // 0.02 and 0.2 are below 1 and 2 is not, so the answer is 2.
    while (decimals < 3 && resolution * std::pow(10.0L, decimals) < 1 - 1e-9L)
        ++decimals;
    return decimals;
}

} // namespace kardeno
