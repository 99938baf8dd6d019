/*
 * Works out which samples of a growing record are in view and at what scale. TransViewSpan gives
 * the window's sample count n, which TransViewOffset takes together with the newest index.
 * TransStartScale and OpenedRecordSampleTime stand apart from these, and no function keeps state.
 */
#include "instruments/recorder/transview.h"

#include <cmath>
#include <limits>

namespace kardeno {

int32_t TransRound(Extended x) {
    if (!std::isfinite(x)) return 0;
    constexpr Extended lo = std::numeric_limits<int32_t>::min();
    constexpr Extended hi = std::numeric_limits<int32_t>::max();
    // Rounding and limiting come before the cast, since casting a value outside int32_t is
    // undefined.
    Extended r = std::nearbyint(x); // the default rounding: halves to even
    if (r < lo) return std::numeric_limits<int32_t>::min();
    if (r > hi) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

int32_t TransViewSpan(int32_t recordLength, Extended horGain) {
    if (!std::isfinite(horGain) || horGain <= 0) horGain = 1;
    int32_t n = TransRound(static_cast<Extended>(recordLength) / horGain);
    return n < 1 ? 1 : n;
}

int32_t TransViewOffset(TTransMode mode, int32_t newest, int32_t indexOffset, int32_t n,
                        int32_t recordLength) {
    if (n < 1) n = 1;
    int64_t v = 0;
    int64_t past = static_cast<int64_t>(newest) - indexOffset;
    switch (mode) {
    case tmScan:
        // With past = 1234 and n = 250 this gives 4 * 250 = 1000; a record of 1000 samples holds
        // it at 750.
        v = (past / n) * n; // truncating toward zero
        if (v > static_cast<int64_t>(recordLength) - n) v = static_cast<int64_t>(recordLength) - n;
        break;
    case tmRoll:
        v = past - n + 3;
        break;
    default:
        v = 0;
    }
    if (v < 0) v = 0;
    if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

TTransStartScale TransStartScale(int32_t graphWidth, int32_t recordLength) {
    int32_t w = graphWidth - 2;
    TTransStartScale s;
    if (w <= 0 || w >= static_cast<int64_t>(recordLength) - 1) return s;
    // For 1001 samples on 502 pixels, w is 500 and both scales are 1000 / 500 = 2.
    s.SamplesPerPixel = static_cast<Extended>(recordLength - 1) / w;
    s.HorGain = s.SamplesPerPixel;
    return s;
}

Extended OpenedRecordSampleTime(TDeviceType device, Extended transSampleTime,
                                Extended sampleFrequency) {
    const bool otherInstrument = device == dtScope || device == dtSpectrum;
    const Extended t = otherInstrument ? 1 / sampleFrequency : transSampleTime;
    // A frequency of 0 gives infinity, which ends as 0 here.
    return std::isfinite(t) && t > 0 ? t : 0;
}

} // namespace kardeno
