// The simulated signals as sample codes: the waves, the signal of a channel
// at a moment, its code with the noise, and a whole run of consecutive
// samples at once.
//
// A code is a pure function of the signal, the moment and the channel's
// scale and noise seed, the same bit for bit however it is computed: the run
// takes four samples at a time where the processor has AVX2, with exactly
// the operations, in the same order and rounding, of the one-sample
// functions (no fused multiply-add), and falls back to them sample by sample
// elsewhere.
#pragma once

#include "sim/instrument.h"

#include <algorithm>
#include <cstdint>
#include <numbers>

namespace kardeno::sim {

inline uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// floor(x) for |x| < 2^63, without a library call.
inline double Floor(double x) {
    const double r = static_cast<double>(static_cast<int64_t>(x));
    return r > x ? r - 1 : r;
}

// The quarter (0 to 3) a whole number of quarter periods q (|q| < 2^53)
// ends in.
inline int QuarterOf(double q) {
    return static_cast<int>(q - 4 * Floor(q * 0.25));
}

// sin(2 pi phase) within 1e-9, for |phase| < 2^50: a polynomial on the
// nearest quarter period.
inline double SineOfPhase(double phase) {
    const double y = 4 * phase;
    const double q = Floor(y + 0.5);
    const double x = (y - q) * (std::numbers::pi / 2); // |x| <= pi / 4
    const double x2 = x * x;
    const int quadrant = QuarterOf(q);
    if (quadrant & 1) {
        const double c =
            1 +
            x2 * (-1.0 / 2 +
                  x2 * (1.0 / 24 + x2 * (-1.0 / 720 + x2 * (1.0 / 40320 - x2 * (1.0 / 3628800)))));
        return quadrant == 1 ? c : -c;
    }
    const double s =
        x * (1 + x2 * (-1.0 / 6 + x2 * (1.0 / 120 + x2 * (-1.0 / 5040 + x2 * (1.0 / 362880)))));
    return quadrant == 0 ? s : -s;
}

inline double Wave(TShape shape, double phase, double duty = 0.5) {
    switch (shape) {
    case TShape::Sine:
        return SineOfPhase(phase);
    case TShape::Square:
        return phase < duty ? 1.0 : -1.0;
    case TShape::Triangle:
        return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
    case TShape::Dc:
        break;
    }
    return 0;
}

// A periodic signal's volts at time t (seconds). The sine takes the cycles
// whole: its quarter-period reduction gives what the phase would.
inline double SignalVolts(const TSignal& s, double t) {
    const double cycles = s.Frequency * t;
    double w = s.Shape == TShape::Sine ? SineOfPhase(cycles)
                                       : Wave(s.Shape, cycles - Floor(cycles), s.Duty);
    for (int k = 2; k < 2 + kSimHarmonics; ++k)
        if (const double h = s.Harmonics[static_cast<size_t>(k - 2)]; h != 0)
            w += h * SineOfPhase(k * cycles);
    return s.Offset + s.Amplitude * w;
}

// The code of volts at time t: the nearest code at scale codes per volt, plus
// noise of -1, 0 or +1 code from the seed, the channel (seedMix) and the
// moment when noisy, within 0..255.
inline uint8_t CodeOfVolts(double volts, double t, double scale, uint64_t seedMix, bool noisy) {
    const uint64_t nanos = static_cast<uint64_t>(static_cast<int64_t>(t * 1e9 + 0.5));
    const int noise = noisy ? static_cast<int>((seedMix ^ Mix(nanos)) % 3) - 1 : 0;
    const double level = 128 + volts * scale + 0.5;
    if (!(level >= 0)) return 0;
    if (level >= 257) return 255;
    return static_cast<uint8_t>(std::clamp(static_cast<int>(level) + noise, 0, 255));
}

// What a run of samples shares: sample n lies at T0 + n * Period.
struct TCodeRun {
    TSignal Signal;
    double T0 = 0, Period = 0, Scale = 0;
    uint64_t SeedMix = 0;
    bool Noisy = true;
};

// The codes of samples n0 .. n0 + count - 1 into codes: what
// CodeOfVolts(SignalVolts(Signal, t), t, ...) gives for each.
void CodesOfRun(const TCodeRun& run, uint64_t n0, int32_t count, uint8_t* codes);
// The same one sample at a time (the reference the run is checked against).
void CodesOfRunOneByOne(const TCodeRun& run, uint64_t n0, int32_t count, uint8_t* codes);

} // namespace kardeno::sim
