/*
 * Finds where sampled signals cross a level, places such a crossing between two samples, and
 * bounds the period of crossings that repeat. FindLevelCrossing searches both ways from a start
 * index, picks the nearer hit and lets CrossingIsRising judge its direction. PlaceCrossing refines
 * a crossing to a fraction of a sample with an uncertainty, and BoundPeriodicCrossings works on
 * spans of that kind. The functions keep no state between calls; results depend on the arguments
 * alone.
 */
#include "instruments/voltmeter/measuremath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace kardeno {

namespace {

std::span<const uint16_t> Head(std::span<const uint16_t> samples, int n) {
    // A negative n gives an empty span and one too large the whole record. Comparing as int64_t
    // keeps a negative n from turning into a huge unsigned number.
    return samples.first(static_cast<size_t>(std::clamp<int64_t>(n, 0, samples.size())));
}

// Sample a lies at least as near to m as sample b.
bool AtLeastAsNear(std::span<const uint16_t> s, int a, int b, int m) {
    // The samples are promoted to int, so a difference below zero doesn't wrap. A tie counts as
    // near enough, which makes both searches settle on the sample closer to where they began.
    return std::abs(s[a] - m) <= std::abs(s[b] - m);
}

} // namespace

bool SearchCrossingBackward(std::span<const uint16_t> samples, int& p, int m) {
    const int n = static_cast<int>(samples.size());
    if (p <= 0 || p >= n) return false;
    // The side of the samples to walk over; at the record's end the start
    // sample itself gives it.
    const bool above = samples[std::min(p + 1, n - 1)] > m;
    // Both comparisons are strict, so a sample equal to m ends the walk from either side.
    auto sameSide = [&](int i) { return above ? samples[i] > m : samples[i] < m; };
    // For samples 10, 20, 60, 70 with m = 50 and p = 3 the walk passes 70 and 60 and stops at
    // index 1 (20). Sample 2 is 10 from the level against 30, so p ends at 2.
    while (p > 0 && sameSide(p))
        --p;
    if (sameSide(p)) return false; // ran into index 0 on the same side
    // The bound matters when the walk stops at once on the last sample, which happens if that
    // sample equals m.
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
    // Sample p - 1 gives the side, which is why p = 0 was turned away above.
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
    // For max = 900 and min = 100 the level is 500 and the band 400 to 600, both ends outside it.
    // Small wiggles around the level therefore don't decide the direction.
    const int lo = m - b, hi = m + b;
    auto inside = [&](int i) { return lo < s[i] && s[i] < hi; };
    int i = d + 1;
    while (i < n && inside(i))
        ++i;
    if (i < n) return s[i] >= m; // outside the band: at or beyond a threshold
    // The signal stayed in the band to the end, so the past decides: coming from at or below m
    // means rising. The walk goes no lower than index 1, but starts at 0 when d is 0 or 1.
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
        // The backward search takes its side from sample start + 1 and the forward one from sample
        // start, so a crossing between these two is found by both at once.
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
    // Both samples around the crossing have to lie in the range; otherwise the answer is i itself
    // with the default half-sample uncertainty.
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
    // Measured from halfway between the two samples, the window's x values are -0.5, 0.5, -1.5,
    // 1.5 and so on. They sum to zero, so the mean is the line's height at the centre and the
    // slope is just sumXY / sumXX.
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
        // A fit that slopes against the two middle samples, or crosses outside its window, is
        // dropped for the line through two samples. Accepted example: samples 80, 90, 100, 110 at
        // 8 to 11, i = 10 and level 97 give mean 95, slope 10, x = 0.2 and At = 9.7.
        if (slope != 0 && (slope > 0) == (a1 > a0) && std::fabs(x) <= m) {
            double squares = 0;
            for (int k = i - m; k < i + m; ++k) {
                const double r = samples[k] - (mean + slope * (k - centre));
                squares += r * r;
            }
            // Two fitted parameters leave 2m - 2 degrees of freedom, which is why m has to be at
            // least 2. The floor of one step keeps samples lying exactly on a line from claiming
            // no uncertainty.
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

TPeriodicBounds BoundPeriodicCrossings(std::span<const TCrossingSpan> starts,
                                       std::span<const std::optional<TCrossingSpan>> opposites) {
    TPeriodicBounds r;
    // Each sequence as (period number, span).
    std::vector<std::pair<int, TCrossingSpan>> rises, falls;
    for (size_t k = 0; k < starts.size(); ++k)
        rises.emplace_back(static_cast<int>(k), starts[k]);
    // The index is kept as the period number, so an opposite that wasn't found leaves a gap
    // instead of shifting the later ones.
    for (size_t k = 0; k < opposites.size(); ++k)
        if (opposites[k]) falls.emplace_back(static_cast<int>(k), *opposites[k]);
    if (rises.size() < 2) return r;
    constexpr size_t kEnds = 64;
    double low = 0, high = std::numeric_limits<double>::infinity();
    for (const auto* seq : {&rises, &falls}) {
        const size_t n = seq->size();
        for (size_t l = 0; l < std::min(n, kEnds); ++l)
            for (size_t k = std::max(l + 1, n > kEnds ? n - kEnds : 0); k < n; ++k) {
                const auto& [kl, sl] = (*seq)[l];
                const auto& [kk, sk] = (*seq)[k];
                const double apart = kk - kl;
                low = std::max(low, (sk.From - sl.To) / apart);
                high = std::min(high, (sk.To - sl.From) / apart);
            }
    }
    // Bounds that exclude each other mean no single period fits the spans; r is returned with
    // Valid still false.
    if (!(low <= high) || !std::isfinite(high) || !(high > 0)) return r;
    // The offsets a period T allows a sequence: [max(From - kT), min(To - kT)].
    auto offsets = [](const std::vector<std::pair<int, TCrossingSpan>>& seq, double T, double& lo,
                      double& hi) {
        lo = -std::numeric_limits<double>::infinity();
        hi = std::numeric_limits<double>::infinity();
        for (const auto& [k, span] : seq) {
            lo = std::max(lo, span.From - k * T);
            hi = std::min(hi, span.To - k * T);
        }
        return lo <= hi;
    };
    constexpr int kSteps = 32;
    const double step = (high - low) / kSteps;
    const int lastK = std::max(rises.back().first, falls.empty() ? 0 : falls.back().first);
    double first = 0, last = 0, partLow = std::numeric_limits<double>::infinity();
    double partHigh = -partLow;
    bool any = false;
    for (int g = 0; g <= kSteps; ++g) {
        const double T = g == kSteps ? high : low + step * g;
        double aLo, aHi, bLo, bHi;
        if (!offsets(rises, T, aLo, aHi)) continue;
        if (!falls.empty()) {
            if (!offsets(falls, T, bLo, bHi)) continue;
            // The extremes of b - a pair the smallest b with the largest a, and the other way
            // round.
            partLow = std::min(partLow, bLo - aHi);
            partHigh = std::max(partHigh, bHi - aLo);
        }
        if (!any) first = T;
        last = T;
        any = true;
    }
    if (!any) return r;
    r.Valid = true;
    // The limit of the periods that fit may lie up to one step beyond the last one tried, so the
    // range is widened by a step but kept within the pairs' bounds.
    r.PeriodLow = std::max(low, first - step);
    r.PeriodHigh = std::min(high, last + step);
    if (!falls.empty()) {
        // Between two of the periods tried the offsets move by at most
        // lastK steps each.
        const double margin = 2.0 * lastK * step;
        r.HasPart = true;
        r.PartLow = partLow - margin;
        r.PartHigh = partHigh + margin;
    }
    return r;
}

} // namespace kardeno
