// Level-crossing search on a record of raw samples: where the signal crosses
// the middle level between its extremes nearest to a given index, and whether
// it rises there. The voltmeter's analysis starts its whole periods here.
//
// From the record's largest sample max and smallest sample min (integer
// division truncating toward zero):
//   level m = (max + min) div 2, band half-width b = (max - min) div 8,
//   lower threshold L = m - b, upper threshold U = m + b.
// The searches use indices 0 .. n - 1 of the buffer only (n is cut to the
// buffer's size).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace kardeno {

// The crossing of level m nearest to start, or -1 when there is none (also
// for a start outside 0 .. n - 1 and for max <= min). A start sample equal
// to m is its own crossing. Of a crossing before and one after the start the
// nearer one wins, a tie going to the earlier. rising is set only when the
// index returned is greater than 0.
int FindLevelCrossing(std::span<const uint16_t> samples, int start, int n, int max, int min,
                      bool& rising);

// Moves p back to the crossing of m at or before p (walking over the samples
// on the side of sample p + 1, then taking the nearer of the two samples
// around the crossing). True only when the walk met a sample on the other
// side of m; a walk that runs into index 0 without one finds nothing and
// leaves p where it stopped. p <= 0 or p >= samples.size() finds nothing.
bool SearchCrossingBackward(std::span<const uint16_t> samples, int& p, int m);

// Moves p on to the crossing of m at or after p (walking over the samples on
// the side of sample p - 1). False, with p = samples.size(), when the record
// ends first; p <= 0 finds nothing and leaves p.
bool SearchCrossingForward(std::span<const uint16_t> samples, int& p, int m);

// Whether the crossing at index d rises: the first sample after d outside
// the band L < s < U lies at or above m; when the band is not left before
// the end of the record, the first sample before d outside it (or the sample
// at index 1) lies at or below m. With max = min the band is empty.
bool CrossingIsRising(std::span<const uint16_t> samples, int d, int n, int max, int min);

// Where the signal crosses a level between two samples, in samples (10.25
// lies a quarter of the way from sample 10 to sample 11), and how far that
// moment may lie off.
struct TCrossingMoment {
    double At = 0;
    double Uncertainty = 0.5;
    // The signal's slope there, in sample units a sample (its magnitude;
    // 0 for a jump between the samples), and the samples that placed it.
    double Slope = 0;
    int Samples = 2;
};
// The crossing of level between samples i - 1 and i (one below the level,
// the other at or above it), placed by the samples around it: a straight
// line through the samples on the signal's slope (those within halfBand of
// the level, as many before the crossing as after it, at most 256 a side),
// or, with fewer than two a side, the line through the two samples. Its
// uncertainty is twice the spread of the fitted line's crossing (from the
// scatter of the samples about the line, taken as at least a converter
// step, in sample units), twice a step's over the slope for the line
// through two samples, and half a sample where the signal jumps past the
// band from the one sample to the other: such an edge lies anywhere between
// them. Only samples first .. last are used.
TCrossingMoment PlaceCrossing(std::span<const uint16_t> samples, int i, int level, int halfBand,
                              int first, int last, int step);

// Where a crossing surely lies, in samples: From <= moment <= To (the two
// samples around a jump, or a placed moment within its uncertainty).
struct TCrossingSpan {
    double From = 0, To = 0;
};
// What crossings that repeat every period allow: the starts at a + k T
// (starts[k], k = 0 .. n) and the opposite crossings at b + k T
// (opposites[k], k < n, where found), every one within its span. Valid when
// some period T and offsets a, b place them all so; then the periods T they
// allow and, where opposites were found, the parts b - a (the first part of
// a period) that go with them. The pairs of starts (and of opposites) far
// apart bound T, the first and last 64 of each against each other (the
// bounds stay sure, a little wider where more were found); the offsets are
// bounded over all of them at 33 periods across T's bounds, and a part's
// bounds are widened by what the offsets may move between two of those.
// Edges that jump between samples at phases that differ from period to
// period pin T far closer than the half sample each lies within; at
// phases that repeat, only to a sample over the span.
struct TPeriodicBounds {
    bool Valid = false;
    double PeriodLow = 0, PeriodHigh = 0;
    bool HasPart = false;
    double PartLow = 0, PartHigh = 0;
};
TPeriodicBounds BoundPeriodicCrossings(std::span<const TCrossingSpan> starts,
                                       std::span<const std::optional<TCrossingSpan>> opposites);

} // namespace kardeno
