#include "instruments/voltmeter/measuremath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kardeno {

namespace {

std::span<const uint16_t> Head(std::span<const uint16_t> samples, int n) {
    return samples.first(static_cast<size_t>(std::clamp<int64_t>(n, 0, samples.size())));
}

// Sample a lies at least as near to m as sample b.
bool AtLeastAsNear(std::span<const uint16_t> s, int a, int b, int m) {
    return std::abs(s[a] - m) <= std::abs(s[b] - m);
}

} // namespace

bool SearchCrossingBackward(std::span<const uint16_t> samples, int& p, int m) {
    const int n = static_cast<int>(samples.size());
    if (p <= 0 || p >= n) return false;
    // The side of the samples to walk over; at the record's end the start
    // sample itself gives it.
    const bool above = samples[std::min(p + 1, n - 1)] > m;
    auto sameSide = [&](int i) { return above ? samples[i] > m : samples[i] < m; };
    while (p > 0 && sameSide(p))
        --p;
    if (sameSide(p)) return false; // ran into index 0 on the same side
    if (p + 1 < n && AtLeastAsNear(samples, p + 1, p, m)) ++p;
    return true;
}

bool SearchCrossingForward(std::span<const uint16_t> samples, int& p, int m) {
    const int n = static_cast<int>(samples.size());
    if (p <= 0) return false;
    if (p >= n) {
        p = n;
        return false;
    }
    const bool above = samples[p - 1] > m;
    while (p < n && (above ? samples[p] > m : samples[p] < m))
        ++p;
    if (p >= n) return false;
    if (AtLeastAsNear(samples, p - 1, p, m)) --p;
    return true;
}

bool CrossingIsRising(std::span<const uint16_t> samples, int d, int n, int max, int min) {
    const auto s = Head(samples, n);
    n = static_cast<int>(s.size());
    if (d < 0 || d >= n) return false;
    const int m = (max + min) / 2;
    const int b = (max - min) / 8;
    const int lo = m - b, hi = m + b;
    auto inside = [&](int i) { return lo < s[i] && s[i] < hi; };
    int i = d + 1;
    while (i < n && inside(i))
        ++i;
    if (i < n) return s[i] >= m; // outside the band: at or beyond a threshold
    int j = std::max(d - 1, 0);
    while (j > 1 && inside(j))
        --j;
    return s[j] <= m;
}

int FindLevelCrossing(std::span<const uint16_t> samples, int start, int n, int max, int min,
                      bool& rising) {
    const auto s = Head(samples, n);
    n = static_cast<int>(s.size());
    if (start < 0 || start >= n || max <= min) return -1;
    const int m = (max + min) / 2;
    int result = start;
    if (s[start] != m) {
        int p = start, q = start + 1;
        const bool back = SearchCrossingBackward(s, p, m);
        const bool forward = SearchCrossingForward(s, q, m);
        if (!back && !forward) return -1;
        if (!forward)
            result = p;
        else if (!back)
            result = q;
        else
            result = (p + q) / 2 >= start ? p : q;
    }
    if (result > 0) rising = CrossingIsRising(s, result, n, max, min);
    return result;
}

TCrossingMoment PlaceCrossing(std::span<const uint16_t> samples, int i, int level, int halfBand,
                              int first, int last, int step) {
    constexpr int kMaxSide = 256;
    TCrossingMoment c;
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(samples.size()) - 1);
    if (i - 1 < first || i > last) {
        c.At = i;
        return c;
    }
    auto inBand = [&](int k) { return std::abs(samples[k] - level) < halfBand; };
    int before = 0, after = 0;
    while (before < kMaxSide && i - 1 - before >= first && inBand(i - 1 - before))
        ++before;
    while (after < kMaxSide && i + after <= last && inBand(i + after))
        ++after;
    const double a0 = samples[i - 1], a1 = samples[i];
    const double centre = i - 0.5;
    if (const int m = std::min(before, after); m >= 2) {
        // The line through the samples of a window centred on the crossing:
        // a slope bent alike on either side (a sine's) leaves it in place.
        double sum = 0, sumXY = 0, sumXX = 0;
        for (int k = i - m; k < i + m; ++k) {
            const double x = k - centre;
            sum += samples[k];
            sumXY += x * samples[k];
            sumXX += x * x;
        }
        const double mean = sum / (2 * m), slope = sumXY / sumXX;
        const double x = slope != 0 ? (level - mean) / slope : 0;
        if (slope != 0 && (slope > 0) == (a1 > a0) && std::fabs(x) <= m) {
            double squares = 0;
            for (int k = i - m; k < i + m; ++k) {
                const double r = samples[k] - (mean + slope * (k - centre));
                squares += r * r;
            }
            const double sigma = std::max(std::sqrt(squares / (2 * m - 2)), double(step));
            const double spread = sigma * std::sqrt(1.0 / (2 * m) + x * x / sumXX);
            c.At = centre + x;
            c.Uncertainty = std::clamp(2 * spread / std::fabs(slope), 0.01, 0.5);
            c.Slope = std::fabs(slope);
            c.Samples = 2 * m;
            return c;
        }
    }
    const double d = a1 - a0;
    c.At = i - 1 + (d != 0 ? std::clamp((level - a0) / d, 0.0, 1.0) : 0.5);
    const bool jump = !inBand(i - 1) && !inBand(i);
    c.Uncertainty = jump ? 0.5 : std::clamp(2 * step / std::fabs(d), 0.01, 0.5);
    c.Slope = jump ? 0 : std::fabs(d);
    return c;
}

} // namespace kardeno
