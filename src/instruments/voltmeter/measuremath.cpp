#include "instruments/voltmeter/measuremath.h"

#include <algorithm>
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

} // namespace kardeno
