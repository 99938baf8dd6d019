/*
 * Rebuilds the generator's state from the writes it receives and computes the output voltage from
 * it. Register and LoadSamples fill the waveform memory, and Register also sets mode, phase step
 * and divider. Latch64 and Register5 gather serial bits into words that end in DacPair or
 * LevelWord, which set amplitude and offset. Volts evaluates one moment from all this, while
 * VoltsBounds covers a span through CodeRange and its table of block extremes, which must be
 * invalidated whenever the memory changes.
 */
#include "sim/generator.h"

#include <algorithm>
#include <cmath>

namespace kardeno::sim {

namespace {

constexpr double kBaseClock = 50e6;
constexpr double kPhaseScale = 8388608.0; // 2^23
constexpr int32_t kDividers[16] = {1,   2,   5,    10,   20,    40,    80,      160,
                                   320, 640, 1280, 5120, 20480, 81920, 1310720, 1};
constexpr size_t kMemoryWords = 65536;
constexpr double kBandClock[3] = {1e7, 1e8, 2e8};
constexpr uint32_t kBlockWords = 64;

} // namespace

TSimGenerator::TSimGenerator(bool compact) : FCompact(compact), FMemory(kMemoryWords, 0) {}

void TSimGenerator::Register(uint8_t reg, uint8_t value, const std::array<uint8_t, 64>& regs) {
    if (reg != 63) return;
    const bool longCodes = (value & 8) != 0;
    // Bit 3 is masked off so both forms of a control code share a case, such as 87 and 95; it
    // matters only for the clock load, where it selects the long mode.
    switch (value & ~8) {
    case 49: // memory load starts
        FAddress = 0;
        break;
    case 81: // one sample from registers 0 and 1
        // Samples past the end are dropped while the address keeps counting; the load's end clamps
        // the length to the memory size.
        if (FAddress < kMemoryWords)
            FMemory[FAddress] = static_cast<uint16_t>(regs[0] | regs[1] << 8);
        FBlocksValid = false;
        ++FAddress;
        break;
    case 117: // memory load ends
        // An end without any sample keeps the earlier length.
        if (FAddress > 0) FLength = std::min<uint32_t>(FAddress, kMemoryWords);
        break;
    case 87: // clock loaded
        FShortMode = !longCodes;
        FPhaseStep = static_cast<uint32_t>(regs[2] | regs[3] << 8 | regs[4] << 16);
        FDivider = kDividers[regs[62] & 15];
        break;
    default:
        break;
    }
}

// Words beyond the new samples keep their old contents, and an empty load leaves the length as it
// was.
void TSimGenerator::LoadSamples(const std::vector<uint16_t>& samples) {
    const size_t n = std::min(samples.size(), kMemoryWords);
    std::copy_n(samples.begin(), n, FMemory.begin());
    FBlocksValid = false;
    if (n > 0) FLength = static_cast<uint32_t>(n);
}

void TSimGenerator::Latch64(uint8_t value) {
    const bool clock = value & 32, idle = value & 16;
    const bool wasClock = FLatch & 32, wasIdle = FLatch & 16;
    // The second word is stored when its latch ends it, so the pair is applied on the following
    // call. The offset word comes first, the amplitude second with its top bit masked off.
    if (FWords.size() == 2) {
        // The latch after both words carries the select nibble.
        DacPair(static_cast<uint8_t>(value & 15), FWords[1] & 0x7FFF, FWords[0]);
        FWords.clear();
    }
    // A bit counts when clock is high and idle low, unless the previous latch was already in that
    // state, so holding the clock adds nothing.
    if (clock && !idle && !(wasClock && !wasIdle)) {
        FShift = FShift << 1 | ((value >> 6) & 1);
        ++FBits;
    }
    if (idle && !wasIdle) {
        // A word ends; its last clock repeats the last bit.
        if (FBits >= 16) FWords.push_back(static_cast<uint16_t>(FShift >> (FBits - 16)));
        FShift = 0;
        FBits = 0;
    }
    FLatch = value;
}

void TSimGenerator::DacPair(uint8_t select, uint16_t amplitude, uint16_t offset) {
    int band = 2;
    switch (select & 15) {
    case 15:
        band = 0;
        break;
    case 14:
        band = 1;
        break;
    default:
        band = 2;
        break;
    }
    const TSimGeneratorBand& b = FBands[band];
    // With amplitude code 1000 and gain code 20000, band 0 gives 2 V and band 1 gives 0.2 V.
    FAmplitude = amplitude * static_cast<double>(b.GainCode) / kBandClock[band];
    FOffset = (static_cast<double>(offset) - 2048 - b.ZeroCode) * b.OffsetGainCode / 4e6;
}

void TSimGenerator::LevelWord(uint16_t word) {
    const int sub = (word >> 8) & 7;
    // Sub-addresses 6 and 7 have no slot and are ignored.
    if (sub <= 5) FLevel[sub] = word & 0xFF;
    SteppedLevels();
}

void TSimGenerator::SteppedLevels() {
    // Sub-addresses: 0 amplitude coarse + 1, 2 amplitude fine, 3 offset
    // coarse + 1, 5 offset fine.
    const double coarseA = FLevel[0] - 1, fineA = FLevel[2];
    const double coarseO = FLevel[3] - 1, fineO = FLevel[5];
    // Coarse word 21 and fine word 127 give 0.05 × (20 + 128 / 256) = 1.025 V. A coarse word of 0
    // makes the sum negative, hence the clamp at zero.
    FAmplitude = std::max(0.0, 0.05 * (coarseA + (255 - fineA) / 256));
    // A coarse word of 0 counts as no offset; otherwise 121 with fine 0 gives 12 − 0.1 × 120 = 0
    // V.
    FOffset = FLevel[3] == 0 ? 0 : 12 - 0.1 * (coarseO + fineO / 256);
}

void TSimGenerator::Register5(uint8_t value) {
    const bool select = (value & 1) == 0, clock = value & 4;
    // Bits are taken on the clock's rising edge while select, active low, is held.
    if (select && clock && !(FPrev5 & 4)) {
        FShift5 = FShift5 << 1 | ((value >> 1) & 1);
        ++FBits5;
    }
    if (!select) {
        // Releasing select ends the word: its last 11 bits are used, and fewer than 11 are
        // dropped.
        if (FBits5 >= 11) LevelWord(static_cast<uint16_t>(FShift5 & 0x7FF));
        FShift5 = 0;
        FBits5 = 0;
    }
    FPrev5 = value;
}

double TSimGenerator::Frequency() const {
    const double clock = kBaseClock / FDivider;
    if (FShortMode) return FPhaseStep * clock / kPhaseScale;
    // With divider 10 and 5000 samples this is 5 MHz / 5000 = 1000 periods per second.
    return FLength > 0 ? clock / FLength : 0;
}

double TSimGenerator::Volts(double t) const {
    uint32_t index;
    if (FShortMode) {
        double phase = t * Frequency();
        phase -= std::floor(phase);
        // The clamp covers a phase that rounds up to exactly 1, which would give index 1024.
        index = std::min<uint32_t>(static_cast<uint32_t>(phase * 1024), 1023);
    } else {
        const double clock = kBaseClock / FDivider;
        // The conversion to unsigned needs t to be zero or later.
        const uint64_t n = static_cast<uint64_t>(std::floor(t * clock));
        index = static_cast<uint32_t>(n % std::max<uint32_t>(FLength, 1));
    }
    const double h = FCompact ? 2047 : 8192;
    double code = FMemory[index];
    // Code 0 thus gives the positive peak and 8192 the offset alone.
    if (!FCompact) code = 2 * h - code; // inverted output
    return FAmplitude * (code - h) / h + FOffset;
}

void TSimGenerator::CodeRange(uint32_t first, uint64_t count, uint32_t length, int& lo,
                              int& hi) const {
    // Rebuilt on the first query after a change, so a run of loads costs one scan.
    if (!FBlocksValid) {
        const size_t blocks = kMemoryWords / kBlockWords;
        FBlockLow.assign(blocks, 0xFFFF);
        FBlockHigh.assign(blocks, 0);
        for (size_t a = 0; a < kMemoryWords; ++a) {
            const size_t b = a / kBlockWords;
            FBlockLow[b] = std::min(FBlockLow[b], FMemory[a]);
            FBlockHigh[b] = std::max(FBlockHigh[b], FMemory[a]);
        }
        FBlocksValid = true;
    }
    lo = 0xFFFF;
    hi = 0;
    // A span of a full period or more visits every address, so one pass is enough.
    if (count >= length) {
        first = 0;
        count = length;
    }
    uint32_t a = first % length;
    for (uint64_t left = count; left > 0;) {
        // Whole blocks inside the waveform at once, else a word.
        if (a % kBlockWords == 0 && left >= kBlockWords && a + kBlockWords <= length) {
            lo = std::min<int>(lo, FBlockLow[a / kBlockWords]);
            hi = std::max<int>(hi, FBlockHigh[a / kBlockWords]);
            a += kBlockWords;
            left -= kBlockWords;
        } else {
            lo = std::min<int>(lo, FMemory[a]);
            hi = std::max<int>(hi, FMemory[a]);
            ++a;
            --left;
        }
        if (a >= length) a = 0;
    }
}

// Needs 0 <= ta <= tb, as the differences and addresses are converted to unsigned.
void TSimGenerator::VoltsBounds(double ta, double tb, double& lo, double& hi) const {
    // The addresses the moments run through, one more on either side for
    // the rounding of the moments.
    uint32_t length, first;
    uint64_t count;
    if (FShortMode) {
        length = 1024;
        const double f = Frequency(), pa = ta * f, pb = tb * f;
        const double from = std::floor(pa * 1024), to = std::floor(pb * 1024);
        // Steps 0 to 10 give first 1023 and count 13, which runs through 1023 and 0 to 11. Huge
        // spans skip the conversion and take a count that covers the whole waveform.
        count = to - from < 1e15 ? static_cast<uint64_t>(to - from) + 3 : uint64_t{1} << 62;
        first = static_cast<uint32_t>(std::fmod(from + 1023, 1024.0));
    } else {
        length = std::max<uint32_t>(FLength, 1);
        const double clock = kBaseClock / FDivider;
        const double from = std::floor(ta * clock), to = std::floor(tb * clock);
        count = to - from < 1e15 ? static_cast<uint64_t>(to - from) + 3 : uint64_t{1} << 62;
        first = static_cast<uint32_t>(std::fmod(from + length - 1, static_cast<double>(length)));
    }
    int cLo = 0, cHi = 0;
    CodeRange(first, count, length, cLo, cHi);
    // Must stay the same formula as in Volts, or the bounds no longer enclose its results.
    auto volts = [this](double code) {
        const double h = FCompact ? 2047 : 8192;
        if (!FCompact) code = 2 * h - code;
        return FAmplitude * (code - h) / h + FOffset;
    };
    // Volts are linear in the code, so the extremes lie at the two end codes; the inversion can
    // swap which is lower.
    lo = std::min(volts(cLo), volts(cHi));
    hi = std::max(volts(cLo), volts(cHi));
}

} // namespace kardeno::sim
