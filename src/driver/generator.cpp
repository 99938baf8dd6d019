/*
 * Runs the signal generator: setters store a request and, depending on the output state, send new
 * levels, a new waveform or a new frequency. RegenerateSignal is the full path, which sets the
 * levels, computes and uploads the samples and programs the frequency last. The level maths is
 * kept in functions that return DAC codes, and the WriteLevels routines send them for the
 * generation bCompactEeprom selects. lGenPoints links the steps, since upload and frequency
 * programming both choose their register values by it.
 */
#include "driver/generator.h"

#include "driver/adkx520.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>

namespace kardeno {

namespace {

constexpr Extended kPhaseScale = 8388608; // 2^23
constexpr Extended kShortTopFrequency = 5000000;
constexpr Extended kMinFrequencyCycles = 10000;

std::optional<std::mt19937>& NoiseEngine() {
    // One engine serves the whole process. It stays empty until the first draw or an explicit
    // seed.
    static std::optional<std::mt19937> engine;
    return engine;
}

std::mt19937& Noise() {
    auto& engine = NoiseEngine();
    // Seeds from the system only if SeedGeneratorNoise has not already supplied an engine.
    if (!engine) engine.emplace(std::random_device{}());
    return *engine;
}

int32_t RoundInt(Extended x) {
    // The cast does not check the range, so x must already fit 32 bits; RoundLimited takes care of
    // that for level codes.
    return static_cast<int32_t>(Round(x));
}

uint16_t ToWord(int64_t code) {
    return static_cast<uint16_t>(std::clamp<int64_t>(code, 0, 0xFFFF));
}

// Rounds a wide value into 0..top.
int32_t RoundLimited(Extended x, int32_t top) {
    // NaN would pass through std::clamp unchanged, so it is turned into 0 first. Infinities are
    // handled by the clamp.
    if (std::isnan(x)) return 0;
    return RoundInt(std::clamp<Extended>(x, 0, top));
}

std::array<TCompactGeneratorBand, 3> CompactBands(const TKX520& d) {
    std::array<TCompactGeneratorBand, 3> bands;
    for (int e = 0; e < 3; ++e) {
        const auto& w = d.CalWords.Compact.GeneratorBand[e];
        bands[e] = {w.GainCode, w.OffsetGainCode, w.ZeroCode};
    }
    return bands;
}

TSteppedGeneratorWords SteppedWords(const TKX520& d) {
    const TSecondCalWords& s = d.CalWords.Second;
    TSteppedGeneratorWords w;
    for (int r = 0; r < 7; ++r)
        for (int k = 0; k < 15; ++k) {
            w.GainSteps[r][k] = s.GainSteps[r][k];
            w.OffsetSteps[r][k] = s.OffsetSteps[r][k];
        }
    for (int e = 0; e < 3; ++e) {
        w.Gain[e] = s.GeneratorGain[e];
        w.Zero[e] = s.GeneratorZero[e];
    }
    w.Correction = s.GeneratorCorrection;
    return w;
}

} // namespace

void SeedGeneratorNoise(uint32_t seed) {
    // Replaces the engine, so the same seed starts the same noise sequence again.
    NoiseEngine().emplace(seed);
}

// ------------------------------------------------------------ level maths

TCompactLevels ComputeCompactLevels(const std::array<TCompactGeneratorBand, 3>& bands, Extended a,
                                    Extended o) {
    a = std::clamp<Extended>(a, 0, 12);
    o = std::clamp<Extended>(o, -12, 12);
    int band;
    Extended k;
    uint8_t code;
    // The smallest band that covers the amplitude is used, which gives finer steps. The bounds
    // belong to the lower band: exactly 0.9 takes band 1.
    if (a > 0.9) {
        band = 0, k = 10000000, code = 3;
    } else if (a > 0.45) {
        band = 1, k = 100000000, code = 2;
    } else {
        band = 2, k = 200000000, code = 0;
    }
    TCompactLevels r;
    r.Select = static_cast<uint8_t>(code | 0xFC);
    const TCompactGeneratorBand& b = bands[band];
    // A zero gain word would lead to a division by zero. Write stays false and WriteLevelsCompact
    // sends nothing.
    if (b.GainCode == 0 || b.OffsetGainCode == 0) return r;
    r.Write = true;
    // GainCode / k is the amplitude per DAC step. With a = 2.5 in band 0 and a GainCode of 10000
    // the step is 0.001, so the code is 2500. The offset works alike around mid-scale 2048,
    // shifted by ZeroCode.
    r.Amplitude = static_cast<uint16_t>(RoundLimited(a / (b.GainCode / k), 4095));
    r.Offset = static_cast<uint16_t>(
        RoundLimited(o / (b.OffsetGainCode / 4000000.0L) + 2048 + b.ZeroCode, 4095));
    return r;
}

int StepRow(int n) {
    // The weights repeat in groups of 16 steps, with rows of their own for remainders 15, 1 and 2.
    // Rows 12 to 14 are left for the fine part.
    switch (n % 16) {
    case 15:
        return 9;
    case 1:
        return 10;
    case 2:
        return 11;
    default:
        return 8;
    }
}

int StepSegment(int n) {
    // Steps up to 18 belong to segment 1, 19 to 34 to segment 2. The limit keeps step 255, which
    // would give 16, in segment 15.
    return std::clamp((n - 3) / 16 + 1, 1, 15);
}

TSteppedLevels ComputeSteppedLevels(const TSteppedGeneratorWords& w, Extended a, Extended o) {
    a = std::clamp<Extended>(a, 0, 12);
    o = std::clamp<Extended>(o, -12, 12);
    TSteppedLevels r;
    Extended g, z;
    // The select code, gain and zero word change together at 0.1 and 1; both bounds belong to the
    // lower range.
    if (a <= 0.1) {
        g = w.Gain[2] / 100.0L, r.Select = 0, z = w.Zero[2] / 10000.0L;
    } else if (a > 1) {
        g = 1.0, r.Select = 40, z = w.Zero[0] / 10000.0L;
    } else {
        g = w.Gain[1] / 1000.0L, r.Select = 24, z = w.Zero[1] / 10000.0L;
    }
    auto weight = [](const uint16_t table[7][15], int row, int n) -> Extended {
        // Rows are numbered 8 to 14 and segments 1 to 15, so both are shifted to index the table.
        return table[row - 8][StepSegment(n) - 1];
    };

    // Amplitude: coarse walk over the gain steps, then the fine rest.
    Extended t = g * a + w.Correction / 100000.0L;
    if (t < 0.000001) t = 0;
    int k = 1, n = 2;
    Extended sum = 0;
    // Adds step weights until the sum passes t; k is the last step that still fitted, and sum then
    // includes one step too many. With steps of 0.01 and t = 0.024, k ends at 3. Taking the last
    // step off leaves 0.004, or 102 of 255, and the inverted fine code is 153.
    for (;; ++n) {
        sum += weight(w.GainSteps, StepRow(n), n) / 400000;
        if (sum > t || n == 255) break;
        k = n;
    }
    const int fineRowA = (k + 1) % 16 == 0 ? 13 : (k % 16 != 0 ? 12 : 14);
    const Extended wa = weight(w.GainSteps, fineRowA, k);
    r.AmplitudeCoarse = k;
    // A zero weight cannot be divided by, so the amplitude is then left unwritten.
    if (wa != 0) {
        const Extended m =
            (t - (sum - weight(w.GainSteps, StepRow(n), n) / 400000)) * 255 / (wa / 400000);
        r.WriteAmplitude = true;
        r.AmplitudeFine = 255 - RoundLimited(m, 255);
    }

    // Offset: the same walk over the offset steps.
    const Extended u = z - o + 12;
    // Starts one step lower than the amplitude walk, so j may be 0. A higher offset gives a
    // smaller u and thus a lower coarse step.
    int j = 0;
    sum = 0;
    for (n = 1;; ++n) {
        sum += weight(w.OffsetSteps, StepRow(n), n) / 100000;
        if (sum > u || n > 254) break;
        j = n;
    }
    const int fineRowO = (j + 1) % 16 == 0 ? 12 : (j % 16 != 0 ? 14 : 13);
    const Extended wo = weight(w.OffsetSteps, fineRowO, j);
    r.OffsetCoarse = j;
    if (wo != 0) {
        const Extended f =
            (u - (sum - weight(w.OffsetSteps, StepRow(n), n) / 100000)) * 255 / (wo / 100000);
        r.WriteOffset = true;
        // Unlike the amplitude's, this fine code is not inverted.
        r.OffsetFine = RoundLimited(f, 255);
    }
    return r;
}

// ------------------------------------------------------------------ setters

void TKX520::SetGeneratorFrequency(Extended f) {
    if (f == rGenFrequency) return;
    // ProgramGeneratorFrequency limits f through its reference, so the value stored next is the
    // limited one. It must therefore run before the assignment.
    if (bGenOutput) ProgramGeneratorFrequency(f);
    rGenFrequency = f;
}

void TKX520::SetGeneratorAmplitude(Extended a) {
    if (a == rGenAmplitude) return;
    rGenAmplitude = a;
    if (bGenOutput) WriteGeneratorLevels(a, rGenOffset);
}

void TKX520::SetGeneratorOption(uint8_t b) {
    if (b == byGenOption) return;
    byGenOption = b;
    if (bGenOutput)
        WriteGeneratorLevels(rGenAmplitude, rGenOffset);
    else
        WriteGeneratorLevels(0, 0);
}

void TKX520::SetGeneratorSignalType(uint8_t t) {
    // Choosing the arbitrary type again is let through, which uploads its buffer anew.
    if (t == byGenSignalType && t != kGenArbitrary) return;
    byGenSignalType = t;
    if (t != kGenArbitrary) lGenPoints = kGeneratorShortLength;
    RegenerateSignal();
}

void TKX520::SetGeneratorOffset(Extended o) {
    if (o == rGenOffset) return;
    if (!bGenOutput) {
        rGenOffset = o;
        WriteGeneratorLevels(0, 0);
    } else if (byGenSignalType != kGenDc) {
        rGenOffset = o;
        WriteGeneratorLevels(rGenAmplitude, o);
    } else if ((o >= 0) != (rGenOffset >= 0)) {
        // A DC signal is a constant wave at one end of the scale, picked by the offset's sign.
        // Going from -1 to 2 needs a new upload; from 1 to 2 the levels are enough.
        rGenOffset = o;
        RegenerateSignal();
    } else {
        rGenOffset = o;
        WriteGeneratorLevels(rGenAmplitude, 0);
    }
}

void TKX520::SetGeneratorDutyCycle(Extended s) {
    if (s == rGenSymmetry) return;
    rGenSymmetry = s;
    RegenerateSignal();
}

void TKX520::SetGeneratorOutput(bool on) {
    if (on == bGenOutput) return;
    // Must be stored first, because RegenerateSignal decides by it between a full setup and zero
    // levels.
    bGenOutput = on;
    RegenerateSignal();
}

void TKX520::SetArbitraryLength(int32_t n) {
    if (n != kGeneratorShortLength && n != kGeneratorLongLength) return;
    if (n == lArbLengthRequest) return;
    lArbLengthRequest = n;
    if (byGenSignalType == kGenArbitrary) RegenerateSignal();
}

void TKX520::LoadArbitraryWaveform(const uint16_t* samples, int32_t count) {
    count = std::clamp<int32_t>(count, 0, kGeneratorLongLength);
    if (samples == nullptr) count = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t s = samples[i];
        // The compact generation keeps the top 12 bits; the other inverts the sample and keeps 14.
        // A sample of 0x8000 is stored as 0x0800 or 0x1FFF.
        ArbitraryBuffer[i] = bCompactEeprom ? static_cast<uint16_t>((s >> 4) & 0x0FFF)
                                            : static_cast<uint16_t>(((0xFFFF - s) >> 2) & 0x3FFF);
    }
    if (byGenSignalType == kGenArbitrary) {
        bArbLoaded = true;
        RegenerateSignal();
    }
}

void TKX520::PresetGenerator(Extended f) {
    // The output is switched on last, so a generator that was off starts with the whole preset in
    // place. A frequency near 0 sets the amplitude to 0.
    SetGeneratorFrequency(f);
    SetGeneratorAmplitude(std::fabs(f) > 0.00001 ? 2.5 : 0);
    SetGeneratorOption(0);
    SetGeneratorSignalType(kGenSquare);
    SetGeneratorOffset(0);
    SetGeneratorDutyCycle(0.5);
    SetGeneratorOutput(true);
}

// ---------------------------------------------------------------- waveform

void TKX520::RegenerateSignal() {
    if (bGenOutput) {
        WriteGeneratorLevels(rGenAmplitude, byGenSignalType == kGenDc ? 0 : rGenOffset);
        uint16_t* buffer;
        if (byGenSignalType == kGenArbitrary) {
            lGenPoints = lArbLengthRequest;
            buffer = ArbitraryBuffer.data();
        } else {
            lGenPoints = kGeneratorShortLength;
            buffer = WaveBuffer.data();
        }
        const int32_t h = GeneratorHalfScale(bCompactEeprom);
        // With centre and half-scale both h, samples run from 0 to 2h. For DC, c = h gives 2h and
        // c = -h gives 0; which sign takes which end depends on the generation.
        int32_t c = h;
        if (byGenSignalType == kGenDc) {
            const bool positive = rGenOffset >= 0;
            c = (positive == bCompactEeprom) ? h : -h;
        }
        // For the arbitrary type this returns without touching the buffer, so the loaded samples
        // are uploaded as they are.
        ComputeWaveform(buffer, lGenPoints, byGenSignalType, rGenSymmetry, h, c);
        UploadWaveform(buffer, lGenPoints);
    } else {
        WriteGeneratorLevels(0, 0);
    }
    // Has to follow the upload, which leaves its own values in registers 2, 3, 4, 62 and 63.
    ProgramGeneratorFrequency(rGenFrequency);
}

void TKX520::ComputeWaveform(uint16_t* buffer, int32_t n, uint8_t type, Extended symmetry,
                             int32_t a, int32_t c) const {
    if (buffer == nullptr || n <= 0) return;
    n = std::min(n, kGeneratorLongLength);
    // p is the length of the first part of the cycle and q the rest. For n = 8 and symmetry 0.25
    // the compact generation gets p = 6, the other p = 2. The limits below keep both parts from
    // being empty when n is at least 2, so the divisions hold.
    int32_t p = RoundInt(n * (bCompactEeprom ? 1 - symmetry : symmetry));
    if (p <= 0) p = 1; // a negative split (symmetry beyond 1) counts as 0
    if (p >= n) p = n - 1;
    const int32_t q = n - p;
    const Extended pi = std::numbers::pi_v<Extended>;
    for (int32_t i = 0; i < n; ++i) {
        int64_t v;
        switch (type) {
        case kGenSine:
            // Two half cosines stretched to p and q samples: the first falls from c + a, the
            // second starts at c - a and climbs back. With p = 6 and q = 2, sample 3 is c and
            // sample 6 is c - a.
            v = i < p ? c + Round(a * std::cos(pi * i / p))
                      : c + Round(a * std::cos(pi * (i - p + q) / q));
            break;
        case kGenTriangle:
            v = i < p ? (c + a) - Round(static_cast<Extended>(i) * 2 * a / p)
                      : (c - a) + Round(static_cast<Extended>(i - p) * 2 * a / q);
            break;
        case kGenSquare:
            v = i < p ? c - a : c + a;
            break;
        case kGenDc:
            v = c + a;
            break;
        case kGenNoise: {
            // Draws cover c - a to c + a - 1; the max keeps the bounds in order when a is 0.
            std::uniform_int_distribution<int32_t> pick(0, std::max(0, 2 * a - 1));
            v = (c - a) + pick(Noise());
            break;
        }
        default:
            return;
        }
        buffer[i] = ToWord(v);
    }
}

void TKX520::ProgramGeneratorFrequency(Extended& f) {
    TAccessPath& p = Path();
    if (std::isnan(f) || f < 0) f = 0;
    if (lGenPoints == kGeneratorShortLength) {
        if (f > kShortTopFrequency) f = kShortTopFrequency;
        // Takes the first divider that gives a phase word of at least 10,000, for fine resolution;
        // index 14 is used untested. With a divided clock of 8,388,608 Hz, 12 kHz would pass with
        // the word 12,000.
        int i = 1;
        for (; i < 14; ++i)
            if (f >=
                (kGeneratorBaseClock / GeneratorDividers[i]) * kMinFrequencyCycles / kPhaseScale)
                break;
        const Extended w = f * kPhaseScale / (kGeneratorBaseClock / GeneratorDividers[i]);
        const int64_t words = Trunc(w);
        p.FWriteRegister(2, static_cast<uint8_t>(words & 0xFF));
        p.FWriteRegister(3, static_cast<uint8_t>((words >> 8) & 0xFF));
        p.FWriteRegister(4, static_cast<uint8_t>((words >> 16) & 0xFF));
        p.FWriteRegister(62, static_cast<uint8_t>(i));
        for (uint8_t v : {86, 86, 87})
            p.FWriteRegister(63, v);
    } else {
        // Here the phase word is fixed at 128 and only the divider changes. The search goes down
        // from index 14 until the divided clock is at least f, or stops at 0.
        int i = 14;
        while (i > 0 && f > kGeneratorBaseClock / GeneratorDividers[i])
            --i;
        p.FWriteRegister(2, 128);
        p.FWriteRegister(3, 0);
        p.FWriteRegister(4, 0);
        p.FWriteRegister(62, static_cast<uint8_t>(i));
        for (uint8_t v : {86, 94, 95})
            p.FWriteRegister(63, v);
    }
}

void TKX520::UploadWaveform(const uint16_t* buffer, int32_t n) {
    TAccessPath& p = Path();
    const bool shortMode = lGenPoints == kGeneratorShortLength;
    // In units of 2^23 per cycle, 0x2000 makes 1,024 steps and 0x80 makes 65,536. lGenPoints
    // decides this, not n, so it must be set before the call.
    const uint16_t s = shortMode ? 0x2000 : 0x80;
    const uint8_t b = shortMode ? 0 : 8;
    p.FWriteRegister(2, static_cast<uint8_t>(s & 0xFF));
    p.FWriteRegister(3, static_cast<uint8_t>(s >> 8));
    p.FWriteRegister(4, 0);
    p.FWriteRegister(62, 15);
    p.FWriteRegister(63, 49 + b);
    // Register 63 takes two values before the memory transfer and one after it; keep that order.
    // The 8 added for the long length is the same bit that ProgramGeneratorFrequency sets in 94
    // and 95.
    p.FWriteRegister(63, 113 + b);
    p.FWriteGeneratorMemory(buffer, std::clamp<int32_t>(n, 0, kGeneratorLongLength));
    p.FWriteRegister(63, 117 + b);
}

// ------------------------------------------------------------------ levels

void TKX520::WriteGeneratorLevels(Extended a, Extended o) {
    // For DC the level comes from the amplitude and the sign from the waveform, so an offset would
    // be counted twice.
    if (byGenSignalType == kGenDc) o = 0;
    if (bCompactEeprom)
        WriteLevelsCompact(a, o);
    else
        WriteLevelsStepped(a, o);
}

void TKX520::WriteLevelsCompact(Extended a, Extended o) {
    const TCompactLevels l = ComputeCompactLevels(CompactBands(*this), a, o);
    if (l.Write) Path().FWriteGeneratorDacs(l.Select, l.Amplitude, l.Offset);
}

void TKX520::WriteLevelsStepped(Extended a, Extended o) {
    const TSteppedLevels l = ComputeSteppedLevels(SteppedWords(*this), a, o);
    if (l.WriteAmplitude) WriteAmplitudeLevel(l.AmplitudeFine, l.AmplitudeCoarse, l.Select);
    if (l.WriteOffset) WriteOffsetLevel(l.OffsetFine, l.OffsetCoarse, l.Select);
}

namespace {
void WriteLevelWords(TAccessPath& p, int32_t fine, int32_t coarse, uint8_t select,
                     const int (&sub)[3]) {
    // Coarse 1 to 254 keeps both neighbours inside the low byte, clear of the sub-address above
    // it. Coarse 50 and fine 153 with sub-addresses 0, 4, 2 send 0x0033, 0x0431 and 0x0299.
    coarse = std::clamp(coarse, 1, 254);
    fine = std::clamp(fine, 0, 255);
    p.FWriteGeneratorLevelDac(static_cast<uint16_t>((coarse + 1) | sub[0] << 8), select);
    p.FWriteGeneratorLevelDac(static_cast<uint16_t>((coarse - 1) | sub[1] << 8), select);
    p.FWriteGeneratorLevelDac(static_cast<uint16_t>(fine | sub[2] << 8), select);
}
} // namespace

void TKX520::WriteAmplitudeLevel(int32_t fine, int32_t coarse, uint8_t select) {
    WriteLevelWords(Path(), fine, coarse, select, {0, 4, 2});
}

void TKX520::WriteOffsetLevel(int32_t fine, int32_t coarse, uint8_t select) {
    // Uses the three sub-addresses the amplitude leaves free, so either level can be written
    // without disturbing the other.
    WriteLevelWords(Path(), fine, coarse, select, {3, 1, 5});
}

} // namespace kardeno
