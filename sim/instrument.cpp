/*
 * Computes a sampling instrument's codes, trigger and status on demand from register writes and
 * the clock. StartAcquisition() copies the settings into FCur and moves the last record to FPrev;
 * Advance() turns elapsed time into a count of samples taken, after SearchTrigger() has worked out
 * the trigger, possibly ahead of the clock. MemoryCode() and CodesAt() then find which sample an
 * address holds and compute its code. Register32() and Register33() assemble serial bits into
 * latch values and words for the front end, whose full scales set the codes per volt.
 */
#include "sim/instrument.h"

#include "sim/codes.h"
#include "sim/frontend.h"

#include "platform/sysutils.h"

#include <algorithm>
#include <cmath>

namespace kardeno::sim {

namespace {

// Negative values are stored as two's complement: -5 becomes FF FB, which GeneratorBandsOf() turns
// back into -5. The caller must leave room for two bytes at pos.
void PutWord(std::vector<uint8_t>& image, int pos, int value) {
    image[pos] = static_cast<uint8_t>((value >> 8) & 0xFF); // most significant first
    image[pos + 1] = static_cast<uint8_t>(value & 0xFF);
}

constexpr double kMaxRate = 50e6;
// Indexed by the p that DecodeSampleRate() derives, 1 to 15; entry 0 is never used as a divider,
// because p = 0 returns the full rate first.
constexpr uint32_t kPrescaler[16] = {0,   5,    10,   20,    40,    80,      160,      320,
                                     640, 1280, 5120, 20480, 81920, 1310720, 20971520, 335544320};
// Stretches of the trigger search this short are evaluated sample by sample.
constexpr uint64_t kLeafSamples = 32;
// The search never looks further than this many samples past the arming one.
constexpr uint64_t kMaxSearch = uint64_t{1} << 40;
// Rates up to this one count as slow for the trigger delay.
constexpr double kSlowRateLimit = 100000.5;

// The most the harmonics add to or take from the wave (shares of Amplitude).
double HarmonicsReach(const TSignal& s) {
    // The sum assumes that all harmonics peak together, so it may exceed the true peak but never
    // falls below it. CodeBounds() needs just such an outer limit.
    double reach = 0;
    for (double h : s.Harmonics)
        reach += std::fabs(h);
    return reach;
}

// Whether [p0, p1] (p1 - p0 < 1) holds x plus a whole number.
bool Holds(double p0, double p1, double x) {
    // k is the smallest whole number that brings x up to p0 or beyond. For 0.9..1.3 and x = 0.25,
    // k is 1 and 1.25 lies inside; for x = 0.5, k is also 1 but 1.5 lies past the end.
    const double k = std::ceil(p0 - x);
    return x + k <= p1;
}

// The range [lo, hi] of Wave(shape, phase) for the phases p0..p1 (< 1 apart).
void WaveBounds(TShape shape, double duty, double p0, double p1, double& lo, double& hi) {
    // The two ends give the range as long as the wave only rises or only falls between them. The
    // switch then widens it for each peak, trough or jump that lies inside the stretch.
    auto at = [shape, duty](double p) { return Wave(shape, p - std::floor(p), duty); };
    lo = std::min(at(p0), at(p1));
    hi = std::max(at(p0), at(p1));
    switch (shape) {
    case TShape::Sine:
        if (Holds(p0, p1, 0.25)) hi = 1;
        if (Holds(p0, p1, 0.75)) lo = -1;
        break;
    case TShape::Square:
        // A jump inside the stretch means both levels occur, even where the two ends show the same
        // one.
        if (Holds(p0, p1, 0) || Holds(p0, p1, duty)) lo = -1, hi = 1;
        break;
    case TShape::Triangle:
        if (Holds(p0, p1, 0.5)) hi = 1;
        if (Holds(p0, p1, 0)) lo = -1;
        break;
    case TShape::Dc:
        lo = hi = 0;
        break;
    }
}

} // namespace

int TriggerDelay(bool compact, double rate) {
    // The limit lies half a hertz above 100 kHz, so a rate of 100 kHz counts as slow even when its
    // computation is rounded slightly upwards.
    const bool slow = rate < kSlowRateLimit;
    if (compact) return slow ? 4 : 6;
    return slow ? -4 : -3;
}

std::vector<uint8_t> GenerateMemoryImage(const TSimParams& p) {
    // Bytes that nothing below writes stay 0xFF.
    std::vector<uint8_t> image(p.Compact ? 512 : 4096, 0xFF);
    image[0] = 0;
    if (p.Compact) {
        for (int c = 0; c < 2; ++c)
            for (int r = 0; r < 12; ++r) {
                // Four bytes per range: channel 1 fills 20 to 67 and channel 2 follows at 68 to
                // 115.
                int at = (c == 0 ? 20 : 68) + r * 4;
                PutWord(image, at, 2048 + 16 * r); // range DAC word
                image[at + 2] = 128;               // adjustment bytes
                image[at + 3] = 127;
            }
        for (int i = 0; i < 3; ++i) {
            PutWord(image, 266 + i * 6, 30000 + i); // generator bands: 12 V fit the codes
            PutWord(image, 266 + i * 6 + 2, 24000 + i);
            PutWord(image, 266 + i * 6 + 4, -5 + i);
        }
        for (int r = 0; r < 12; ++r)
            PutWord(image, 284 + r * 2, r - 6);
        PutWord(image, 308, 10000);
        PutWord(image, 310, 10000);
        PutWord(image, 312, 10000); // double-rate gain 1.0
        PutWord(image, 314, 0);
        PutWord(image, 316, 0);
        PutWord(image, 318, 0);
    } else {
        for (int c = 0; c < 2; ++c)
            for (int r = 0; r < 12; ++r) {
                // Twelve bytes per range: channel 1 fills 20 to 163, channel 2 fills 176 to 319.
                int at = (c == 0 ? 20 : 176) + r * 12;
                image[at] = static_cast<uint8_t>(120 + r); // reference bytes, one per range
                image[at + 1] = 127;
                PutWord(image, at + 2, 1000);
                PutWord(image, at + 4, 2000 + r);
                PutWord(image, at + 6, 2100 + r);
                PutWord(image, at + 8, 500);
                PutWord(image, at + 10, 2500);
            }
        for (int k = 0; k < 7; ++k)
            for (int a = 0; a < 15; ++a) {
                // Each row k holds 15 words, 30 bytes. Seven rows take 210 bytes, so the first
                // table ends where the second starts (332 + 210 = 542) and the second ends at 752,
                // where the next words begin.
                PutWord(image, 332 + 30 * k + 2 * a, 1000 + 100 * a + k);
                PutWord(image, 542 + 30 * k + 2 * a, 900 + 100 * a + k);
            }
        for (int i = 0; i < 3; ++i) {
            PutWord(image, 758 + 2 * i, 3000 + i);
            PutWord(image, 752 + 2 * i, 4000 + i);
        }
        PutWord(image, 764, -12);
        for (int r = 0; r < 12; ++r) {
            PutWord(image, 1010 + 4 * r, 10000);
            PutWord(image, 1010 + 4 * r + 2, r - 6);
        }
    }
    // The identification bytes of both generations come last.
    image[1] = 170;
    image[5] = p.ModelCode;
    // On the second generation, bytes 222 to 231 lie inside channel 2's records for ranges 3 and 4
    // (212 to 235). Written any earlier, they would be overwritten by the loop above. The serial
    // is stored low byte first, unlike PutWord(): 10200 gives 216, then 39.
    image[222] = static_cast<uint8_t>(p.Serial & 0xFF);
    image[223] = static_cast<uint8_t>(p.Serial >> 8);
    image[224] = p.GeneratorByte;
    image[225] = 0;
    image[226] = 2004 & 0xFF;
    image[227] = 2004 >> 8;
    image[228] = 3;
    image[229] = 5;
    image[230] = 12;
    image[231] = 0;
    return image;
}

std::array<TSimGeneratorBand, 3> GeneratorBandsOf(const std::vector<uint8_t>& image, bool compact) {
    std::array<TSimGeneratorBand, 3> bands{};
    // The third band ends at byte 283 (266 + 3 * 6 = 284), so a shorter image cannot be read.
    if (!compact || image.size() < 284) return bands;
    auto word = [&](int at) { return static_cast<uint16_t>(image[at] << 8 | image[at + 1]); };
    for (int i = 0; i < 3; ++i)
        bands[i] = {word(266 + 6 * i), word(268 + 6 * i), static_cast<int16_t>(word(270 + 6 * i))};
    return bands;
}

TSimInstrument::TSimInstrument(const TSimParams& params) {
    SetParams(params);
}

TSimInstrument::~TSimInstrument() = default;

// One image feeds the two-wire memory, the front end and the generator bands, so the three agree.
// The registers and the record in FCur are kept: a running acquisition goes on, with its scales
// refreshed below.
void TSimInstrument::SetParams(const TSimParams& params) {
    FParams = params;
    FBlockChannel = -1;
    const std::vector<uint8_t> image = GenerateMemoryImage(params);
    FMemory = std::make_unique<TTwoWireMemory>(params.Compact, image);
    FFrontEnd = std::make_unique<TSimFrontEnd>(params, image);
    FFrontEnd->OnLog = [this](const std::string& text) { LogOperation(text); };
    FGenerator.SetCompact(params.Compact);
    FGenerator.SetBands(GeneratorBandsOf(image, params.Compact));
    for (int i = 0; i < 2; ++i) {
        // Channel and seed both enter the mix, so the two converters get different noise: seed 1
        // mixes 4 and 5, seed 2 mixes 7 and 8.
        FSeedMix[i] = Mix(params.Seed * 3 + static_cast<uint64_t>(i + 1));
        // Serial 0 belongs to no acquisition, so clearing these marks every address as not
        // computed and MemoryCode() works out its code again under the new parameters.
        FHeldSerial[i].assign(kRingSamples, 0);
        FHeldSample[i].assign(kRingSamples, 0);
        FCur.Scale[i] = 128 / FFrontEnd->FullScale(i + 1);
    }
}

void TSimInstrument::LogOperation(const std::string& text) {
    if (LogOperations) Operations.push_back(text);
}

double TSimInstrument::DecodeSampleRate(uint8_t r37, uint8_t r38, uint8_t r39) {
    // Bit 6 has no part in the rate, so codes that differ only in it decode alike.
    int code = r37 & ~0x40;
    switch (code) {
    case 15:
        return kMaxRate;
    case 16:
        return kMaxRate / 2;
    case 17:
        return kMaxRate / 5;
    case 18:
        return kMaxRate / 10;
    default:
        break;
    }
    int p = 0;
    if (code >= 33 && code <= 47)
        p = code - 32;
    else if (code >= 49 && code <= 63)
        p = code - 48;
    // A code outside the known groups gives the full rate instead of failing.
    if (p == 0) return kMaxRate;
    // n runs from 65537 down to 2 as the register pair goes from 0 to 65535. Code 33 (p = 1,
    // prescaler 5) with 65532 in the pair gives n = 5, so 50 MHz / 2 / 5 / 5 = 1 MHz.
    int n = 65537 - (r39 * 256 + r38);
    if (n < 2) n = 2;
    return kMaxRate / 2 / kPrescaler[p] / n;
}

// ------------------------------------------------------------ samples

bool TSimInstrument::LoopedBack(int i) const {
    return i == 0 && FParams.Loopback && FGenerator.OutputOn();
}

bool TSimInstrument::DoubleRateConverter(int i) const {
    return FFrontEnd->DoubleRate(i + 1);
}

uint8_t TSimInstrument::CodeOf(const TAcquisition& acq, int channel, uint64_t n) const {
    // The counter is mutable and is the only state touched here; the code itself depends on the
    // record, channel, index and current settings, so a sample can be computed again at any time.
    ++FCodesComputed;
    const int i = channel == 1 ? 0 : 1;
    double t = acq.T0 + static_cast<double>(n) * acq.Period;
    // At the doubled rate this converter takes the other channel's input
    // through that channel's front end, half a sample after the other's
    // (compact generation) or before them (second generation).
    const bool other = DoubleRateConverter(i);
    const int input = other ? 1 - i : i;
    if (other) t += FParams.Compact ? acq.Period / 2 : -acq.Period / 2;
    const double volts = LoopedBack(input) ? FGenerator.Volts(t) : SignalVolts(SignalOf(input), t);
    // The scale belongs to the input being sampled, the noise seed to the converter that samples
    // it. At the doubled rate these are different channels.
    return CodeOfVolts(volts, t, acq.Scale[input], FSeedMix[i], FParams.Noise);
}

TSignal TSimInstrument::SignalOf(int i) const {
    if (i == 0 || FParams.Ch2Input == TCh2Input::Bnc) return FParams.Channel[i];
    if (FParams.Ch2Input == TCh2Input::Volt) return FParams.VoltInput;
    // The reading becomes a share of channel 2's full scale: 0.01 A of 0.02 A is 0.5, which at a
    // full scale of 0.8 V is shown as 0.4 V.
    const double share = FParams.Ch2Input == TCh2Input::Ampere
                             ? FParams.Current / FParams.CurrentFullScale
                             : FParams.Resistance / FParams.ResistanceFullScale;
    return {TShape::Dc, 0.0, 0.0, share * FFrontEnd->FullScale(2)};
}

uint8_t TSimInstrument::Code(int channel, uint64_t n) const {
    return CodeOf(FCur, channel, n);
}

// Codes channel shows over samples a..b of the running acquisition, noise
// included, with room for rounding: every code lies in [lo, hi].
void TSimInstrument::CodeBounds(int channel, uint64_t a, uint64_t b, int& lo, int& hi) const {
    const int i = channel == 1 ? 0 : 1;
    // The input this converter samples, and when (as CodeOf has them).
    const bool other = DoubleRateConverter(i);
    const int input = other ? 1 - i : i;
    const double shift = !other ? 0 : FParams.Compact ? FCur.Period / 2 : -FCur.Period / 2;
    // The widest range is set first, so the early return for values that are not finite still
    // leaves bounds that hold every code.
    lo = 0;
    hi = 255;
    double v1, v2;
    if (LoopedBack(input)) {
        // The generator's output over the waveform codes it plays then.
        FGenerator.VoltsBounds(FCur.T0 + static_cast<double>(a) * FCur.Period + shift,
                               FCur.T0 + static_cast<double>(b) * FCur.Period + shift, v1, v2);
    } else {
        const TSignal s = SignalOf(input);
        const double ta = FCur.T0 + static_cast<double>(a) * FCur.Period + shift;
        const double tb = FCur.T0 + static_cast<double>(b) * FCur.Period + shift;
        // The full swing stands whenever the stretch spans a whole period or more, since
        // WaveBounds() only accepts phases less than one apart.
        double wlo = -1, whi = 1;
        if (s.Shape == TShape::Dc || s.Frequency == 0) {
            wlo = whi = Wave(s.Shape, 0);
        } else if (s.Frequency > 0) {
            // Phases of single samples carry the rounding of frequency × time.
            const double margin = 1e-6 + std::fabs(s.Frequency * tb) * 1e-14;
            const double pa = s.Frequency * ta;
            // Only the fraction of the starting phase is kept, and the stretch is widened by the
            // margin at both ends. A peak just outside the computed phases is then still counted.
            const double p0 = pa - std::floor(pa) - margin;
            const double p1 = p0 + s.Frequency * (tb - ta) + 2 * margin;
            if (p1 - p0 < 1) WaveBounds(s.Shape, s.Duty, p0, p1, wlo, whi);
            const double reach = HarmonicsReach(s);
            wlo -= reach;
            whi += reach;
        }
        v1 = s.Offset + s.Amplitude * wlo;
        v2 = s.Offset + s.Amplitude * whi;
    }
    const double scale = FCur.Scale[input];
    // A negative amplitude swaps v1 and v2, so they are put in order here.
    const double c1 = 128 + std::min(v1, v2) * scale, c2 = 128 + std::max(v1, v2) * scale;
    if (!std::isfinite(c1) || !std::isfinite(c2)) return;
    // Two codes of room on each side cover the noise of one code and the rounding: 128.4 to 200.3
    // becomes 126 to 203. Too narrow a range would let NextEvent() skip a real trigger.
    lo = static_cast<int>(std::clamp(std::floor(c1) - 2, 0.0, 255.0));
    hi = static_cast<int>(std::clamp(std::ceil(c2) + 2, 0.0, 255.0));
}

uint8_t TSimInstrument::MemoryCode(int channel, uint16_t address) {
    const int i = channel == 1 ? 0 : 1;
    // The running acquisition wrote the address, else perhaps the one before.
    for (const TAcquisition* acq : {&FCur, &FPrev}) {
        const uint64_t taken = acq->Taken;
        if (acq->Serial == 0 || taken == 0) continue;
        // The distance from the newest sample back to the last one written at this address. With
        // 70000 taken, address 100 gives 69899 & 0xFFFF = 4363, so n = 69999 - 4363 = 65636, which
        // is 100 after one wrap.
        const uint64_t back = (taken - 1 - address) & 0xFFFF;
        // The address would lie before sample 0, so this acquisition has not written it. With 10
        // samples taken, address 20 gives 65525, more than 9.
        if (back > taken - 1) continue;
        const uint64_t n = taken - 1 - back;
        // Both serial and index must match, or the held code belongs to an older record or an
        // earlier lap of the ring. The index is stored plus one, so 0 means nothing held.
        if (FHeldSerial[i][address] != acq->Serial || FHeldSample[i][address] != n + 1) {
            FRing[i][address] = CodeOf(*acq, channel, n);
            FHeldSerial[i][address] = acq->Serial;
            FHeldSample[i][address] = n + 1;
        }
        // The newest acquisition that wrote the address decides; the older one is then not looked
        // at. If neither wrote it, the ring's present content is returned.
        break;
    }
    return FRing[i][address];
}

const std::array<uint8_t, kRingSamples>& TSimInstrument::ChannelMemory(int channel) {
    for (int a = 0; a < kRingSamples; ++a)
        MemoryCode(channel, static_cast<uint16_t>(a));
    return FRing[channel == 1 ? 0 : 1];
}

// ------------------------------------------------------------ acquisition

uint64_t TSimInstrument::TAcquisition::End() const {
    if (Streaming) return Stop;
    if (Trigger == kNever) return kNever;
    if (Forced) return Trigger + Counter;
    // The delay can be negative, and a small counter must not end the record before its trigger
    // sample: counter 1000 with delay -4 ends 996 samples after the trigger, counter 2 with -3 is
    // held at 1.
    const int64_t after = std::max<int64_t>(1, int64_t{Counter} + Delay);
    return Trigger + static_cast<uint64_t>(after);
}

void TSimInstrument::StartAcquisition() {
    // The last acquisition keeps what it took; one whose trigger was never
    // searched counts as untriggered (no search for an abandoned record).
    if (FRunning && !FCur.Streaming && !FCur.Searched) {
        FDone = DueSamples();
        FCur.Taken = FDone;
        FBlockChannel = -1;
    } else {
        Advance();
    }
    // The old record must be brought up to date before this copy, because FPrev.Taken decides
    // which addresses MemoryCode() still credits to it.
    FPrev = FCur;
    TAcquisition& a = FCur;
    a = TAcquisition{};
    a.Serial = ++FSerial;
    FBlockChannel = -1;
    a.Streaming = FReg[61] == 12;
    a.Rate = DecodeSampleRate(FReg[37], FReg[38], FReg[39]);
    a.StartNs = TimeSource().TickNs();
    // The phase offset: under a second, from the seed and the start.
    const double offset = static_cast<double>(Mix(FParams.Seed ^ Mix(a.StartNs)) >> 11) * 0x1p-53;
    a.T0 = static_cast<double>(a.StartNs) / 1e9 + offset;
    a.Period = 1 / a.Rate;
    // The scales are fixed for the record here, so a range change written later does not alter
    // FCur's scales.
    a.Scale[0] = 128 / FFrontEnd->FullScale(1);
    a.Scale[1] = 128 / FFrontEnd->FullScale(2);
    a.Counter = FReg[58] | (FReg[59] << 8);
    a.Delay = TriggerDelay(FParams.Compact, a.Rate);
    FRunning = true;
    FTriggered = false;
    FDone = 0;
    if (FReg[41] == 3) {
        a.Trigger = 0;
        a.Forced = true;
        // Marking the search as done keeps Advance() from running it and replacing the forced
        // trigger at sample 0.
        a.Searched = true;
        FTriggered = true;
    }
}

uint64_t TSimInstrument::DueSamples() const {
    const uint64_t now = TimeSource().TickNs();
    const double elapsedMs =
        now > FCur.StartNs ? static_cast<double>(now - FCur.StartNs) / 1e6 : 0.0;
    const uint64_t due = static_cast<uint64_t>(elapsedMs * FCur.Rate / 1000.0);
    // Streaming counts sample 0 as taken at the start; otherwise a sample counts once its whole
    // period has passed.
    return FCur.Streaming ? due + 1 : due;
}

void TSimInstrument::Advance() {
    if (!FRunning) return;
    // The search must come before End(), which depends on the trigger it finds.
    if (!FCur.Streaming && !FCur.Searched) SearchTrigger();
    const uint64_t end = FCur.End();
    FDone = std::min(DueSamples(), end);
    if (FCur.Taken != FDone) FBlockChannel = -1;
    FCur.Taken = FDone;
    // An untriggered record has End() = kNever, so it runs on until it is forced, triggered after
    // a setting change or replaced by a new start.
    if (FDone >= end) FRunning = false;
    // The search looks ahead of the clock, so a known trigger counts only once its sample has been
    // taken: index n needs FDone of at least n + 1.
    FTriggered = FCur.Forced || (FCur.Trigger != kNever && FCur.Trigger < FDone);
}

TComparator TSimInstrument::Comparator(int channel) const {
    if (channel == 1) return {FReg[43], FReg[44], FReg[48] == 2 || FReg[48] == 10};
    return {FReg[54], FReg[55], FReg[57] == 2};
}

// One period of the slower signal past the ring's length: a periodic signal
// that has not met the levels by then never will.
uint64_t TSimInstrument::SearchLimit() const {
    double period = 0;
    for (int i = 0; i < 2; ++i) {
        const TSignal s = SignalOf(i);
        double f = s.Shape == TShape::Dc ? 0 : s.Frequency;
        if (i == 0 && FParams.Loopback && FGenerator.OutputOn()) f = FGenerator.Frequency();
        if (f > 0) period = std::max(period, FCur.Rate / f);
    }
    // The limit is applied while the value is still a double, since converting one too large for
    // the integer is undefined. At 1 MHz a 10 Hz signal adds 100000 samples to the ring's 65536.
    return kRingSamples + static_cast<uint64_t>(std::min(std::ceil(period), double(kMaxSearch)));
}

// The first sample in [from, to) where channel's comparator fires, or kNever;
// armed carries the comparator's state in and out. Stretches whose codes
// cannot change the state are passed over whole.
uint64_t TSimInstrument::NextEvent(int channel, const TComparator& c, uint64_t from, uint64_t to,
                                   bool& armed) const {
    if (from >= to) return kNever;
    if (to - from <= kLeafSamples) {
        for (uint64_t n = from; n < to; ++n) {
            const uint8_t code = CodeOf(FCur, channel, n);
            // Arming is tested before firing, so one code can do both. Rising with First = 120 and
            // Second = 130, codes 118, 125, 131 arm at the first and fire at the third.
            if (c.Falling ? code >= c.First : code <= c.First) armed = true;
            if (armed && (c.Falling ? code <= c.Second : code >= c.Second)) {
                // The comparator must be armed afresh before its next event.
                armed = false;
                return n;
            }
        }
        return kNever;
    }
    int lo = 0, hi = 255;
    CodeBounds(channel, from, to - 1, lo, hi);
    // The bounds may be wider than the real codes, so "can" means not ruled out, while "all" is
    // certain for every sample in the stretch.
    const bool canArm = c.Falling ? hi >= c.First : lo <= c.First;
    const bool allArm = c.Falling ? lo >= c.First : hi <= c.First;
    const bool canFire = c.Falling ? lo <= c.Second : hi >= c.Second;
    // Nothing can fire here, so only the arming matters. If the state is or becomes armed, or
    // cannot change, the stretch is passed over; if arming is merely possible, it must be split to
    // find out.
    if (!canFire) {
        if (allArm) armed = true;
        if (armed || !canArm) return kNever;
    } else if (!armed && !canArm) {
        return kNever;
    }
    const uint64_t mid = from + (to - from) / 2;
    // The earlier half goes first and hands its armed state to the later one. That keeps the
    // result the first event and lets a signal arm in one half and fire in the other.
    const uint64_t n = NextEvent(channel, c, from, mid, armed);
    return n != kNever ? n : NextEvent(channel, c, mid, to, armed);
}

// Register 42 selects channel 1 (1), channel 2 (2) or both (3) combined by
// register 41: 0 fires once both channels have fired, 1 at either one's
// event, 2 where exactly one of them has an event.
void TSimInstrument::SearchTrigger() {
    TAcquisition& a = FCur;
    a.Searched = true;
    const uint64_t from = a.SearchFrom, to = from + SearchLimit();
    const TComparator c[2] = {Comparator(1), Comparator(2)};
    // Each search starts disarmed, so a signal already beyond the second level must go back past
    // the first before it can fire.
    bool armed[2] = {false, false};
    uint64_t next[2];
    for (int i = 0; i < 2; ++i) {
        next[i] = NextEvent(i + 1, c[i], from, to, armed[i]);
        // An event kept from before a restarted search stays as the channel's first; next[] holds
        // only what this search found.
        if (a.Event[i] == kNever) a.Event[i] = next[i];
    }
    uint64_t fire = kNever;
    switch (FReg[42]) {
    case 1:
        fire = next[0];
        break;
    case 2:
        fire = next[1];
        break;
    case 3:
        switch (FReg[41]) {
        case 0: {
            // kNever is the largest value, so the maximum is kNever as long as either channel has
            // no event.
            const uint64_t both = std::max(a.Event[0], a.Event[1]);
            // If both channels fired before the search restarted, that moment is past, and the
            // next event of either channel triggers instead.
            fire = both == kNever || both >= from ? both : std::min(next[0], next[1]);
            break;
        }
        case 1:
            fire = std::min(next[0], next[1]);
            break;
        case 2: {
            uint64_t x = next[0], y = next[1];
            // Events at the same sample cancel out. Both searches go on one sample later with
            // their armed states kept, until the events differ or both run out.
            while (x == y && x != kNever) {
                x = NextEvent(1, c[0], x + 1, to, armed[0]);
                y = NextEvent(2, c[1], y + 1, to, armed[1]);
            }
            fire = std::min(x, y);
            break;
        }
        default:
            break;
        }
        break;
    default:
        break;
    }
    a.Trigger = fire;
}

void TSimInstrument::ForceTrigger() {
    if (!FRunning) return;
    // A trigger found ahead of the clock has not happened yet, so the forced one replaces it.
    // FDone is the index of the next sample to be taken.
    if (FCur.Trigger == kNever || FCur.Trigger >= FDone) {
        FCur.Trigger = FDone;
        FCur.Forced = true;
    }
    FTriggered = true;
}

// A trigger register written while an acquisition waits for its trigger:
// the search starts again from the current sample.
void TSimInstrument::TriggerSettingChanged() {
    // Before the first search nothing needs resetting, as the search reads the registers when it
    // runs. After the trigger a new setting no longer matters for this record.
    if (!FRunning || FCur.Streaming || FTriggered || !FCur.Searched) return;
    FCur.Searched = false;
    FCur.SearchFrom = FDone;
    FCur.Trigger = kNever;
    // Events not yet reached were predicted from the old settings and are dropped; those already
    // taken stay, as status reads and the "and" combination use them.
    for (uint64_t& e : FCur.Event)
        if (e >= FDone) e = kNever;
}

// ------------------------------------------------------------ registers

namespace {
bool IsTriggerRegister(uint8_t reg) {
    switch (reg) {
    case 41:
    case 42:
    case 43:
    case 44:
    case 48:
    case 54:
    case 55:
    case 57:
        return true;
    default:
        return false;
    }
}
} // namespace

void TSimInstrument::WriteRegister(uint8_t reg, uint8_t value) {
    reg &= 63;
    // Writes that act at the current sample see the acquisition up to now.
    if (reg == 36 || IsTriggerRegister(reg)) Advance();
    // Stored only after Advance(), so the samples up to now are judged by the old trigger
    // settings.
    FReg[reg] = value;
    if (LogOperations && reg != 32 && reg != 33)
        LogOperation("Register " + std::to_string(reg) + " " + std::to_string(value));
    switch (reg) {
    case 32:
        Register32(value);
        break;
    case 33:
        Register33(value);
        break;
    case 36:
        // The two values must be successive writes to register 36: 126, 0, 32 starts nothing.
        if (FPrev36 == 126 && value == 32) StartAcquisition();
        if (value == 4 && FCur.Streaming) {
            // Stop is set only while running, so a second write of 4 does not move the end of a
            // finished stream.
            if (FRunning) FCur.Stop = FDone;
            FRunning = false;
            FReadPointer = 0;
        }
        if (FPrev36 == 86 && (value == 0 || value == 2))
            FReadPointer = static_cast<uint16_t>(FReg[58] | (FReg[59] << 8));
        FPrev36 = value;
        break;
    case 41:
        if (value == 3)
            ForceTrigger();
        else
            TriggerSettingChanged();
        break;
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 62:
    case 63:
        FGenerator.Register(reg, value, FReg);
        break;
    case 5:
        FGenerator.Register5(value);
        break;
    case 34:
        FFrontEnd->Register34(value);
        break;
    default:
        if (IsTriggerRegister(reg)) TriggerSettingChanged();
        break;
    }
}

uint8_t TSimInstrument::ReadRegister(uint8_t reg) {
    reg &= 63;
    if (reg < 2 || reg > 4) return FReg[reg];
    Advance();
    if (reg == 3) return static_cast<uint8_t>(WritePosition() >> 8);
    if (reg == 4) return static_cast<uint8_t>(WritePosition() & 0xFF);
    uint8_t s = 0;
    // Read-out preparation (61 = 163) reports the memory ready at once.
    if (FRunning && FReg[61] != 163) s |= 0x80;
    if (Wrapped()) s |= 0x40;
    if (FMemory->Sda()) s |= 0x10;
    // The channels that fired in this record, up to its trigger.
    for (int i = 0; i < 2; ++i) {
        const uint64_t e = FCur.Event[i];
        bool fired = e != kNever && e < FDone;
        if (fired && FCur.Trigger != kNever)
            fired = FCur.Forced ? e < FCur.Trigger : e <= FCur.Trigger;
        if (fired) s |= static_cast<uint8_t>(1 << i);
    }
    return s;
}

void TSimInstrument::CodesAt(int i, uint16_t start, int32_t count, uint8_t* codes) {
    const uint64_t taken = FCur.Taken;
    // A run describes one plain signal at even spacing, so the generator's output and the shifted
    // samples of the doubled rate go through MemoryCode() one by one.
    const bool direct = FCur.Serial != 0 && taken > 0 && !LoopedBack(i) && !DoubleRateConverter(i);
    TCodeRun run;
    if (direct)
        run = {SignalOf(i), FCur.T0, FCur.Period, FCur.Scale[i], FSeedMix[i], FParams.Noise};
    for (int32_t k = 0; k < count;) {
        const uint16_t address = static_cast<uint16_t>(start + k);
        // The same address arithmetic as in MemoryCode(). With 1000 taken, reading 256 codes from
        // address 900 gives back = 99: one run of 100 codes, then the other 156 one at a time.
        const uint64_t back = (taken - 1 - address) & 0xFFFF;
        if (direct && back <= taken - 1) {
            // CodeOf(FCur, i + 1, n) up to the newest sample, in one run.
            const int32_t n =
                static_cast<int32_t>(std::min<uint64_t>(back + 1, uint64_t(count - k)));
            CodesOfRun(run, taken - 1 - back, n, codes + k);
            FCodesComputed += static_cast<uint64_t>(n);
            k += n;
        } else {
            codes[k++] = MemoryCode(i + 1, address);
        }
    }
}

uint8_t TSimInstrument::FillReadoutBlock(int i, uint16_t start) {
    FBlockChannel = i;
    FBlockStart = start;
    // ReadoutSample() serves later reads from this block until the channel or offset no longer
    // fits, or a change sets FBlockChannel to -1.
    CodesAt(i, start, kReadoutBlock, FBlock.data());
    return FBlock[0];
}

void TSimInstrument::ReadoutRun(int32_t count, uint8_t* codes) {
    const int i = FReg[60] == 1 ? 0 : 1;
    CodesAt(i, FReadPointer, count, codes);
    FReadPointer = static_cast<uint16_t>(FReadPointer + count);
}

void TSimInstrument::WriteLatch(uint8_t value, uint8_t select) {
    if (select & 64) FGenerator.Latch64(value);
    for (int bit = 0; bit < 8; ++bit)
        if (select & (1 << bit)) Latches[1 << bit] = value;
    LogOperation("Latch " + std::to_string(select) + " " + std::to_string(value));
    FFrontEnd->Latch(value, select);
}

void TSimInstrument::WriteSerial(const TSerialWord& word) {
    constexpr size_t kSerialWordsKept = 4096;
    // Dropping the oldest half at once means the costly erase comes only once in 2048 words.
    if (SerialWords.size() >= kSerialWordsKept)
        SerialWords.erase(SerialWords.begin(), SerialWords.begin() + kSerialWordsKept / 2);
    SerialWords.push_back(word);
    LogOperation("Serial " + std::to_string(word.Select) + " " + std::to_string(word.Bits) + " " +
                 std::to_string(word.Count));
    FFrontEnd->Serial(word);
}

void TSimInstrument::Register32(uint8_t value) {
    // Chip selects (active low): 0x36, plus 0x40 on the second generation.
    const uint8_t selects = FParams.Compact ? 0x36 : 0x76;
    // A strobe acts only on the write where its bit goes from 0 to 1; holding it high does not
    // latch again.
    const uint8_t strobes = value & ~selects & ~FPrev32;
    if (strobes) {
        WriteLatch(static_cast<uint8_t>(FShift & 0xFF), strobes);
        FShift = 0;
        FShiftCount = 0;
    }
    const uint8_t activeBefore = ~FPrev32 & selects;
    const uint8_t activeNow = ~value & selects;
    // Going from 0x72 back to 0x76 ends select 4. An end is handled before a new selection, and
    // clearing the shift register serves both when they come in one write.
    if (const uint8_t ended = activeBefore & ~activeNow) {
        // A select that went active and inactive without a clock delivers no word.
        if (FShiftCount > 0) WriteSerial({ended, FShift, FShiftCount});
        FShift = 0;
        FShiftCount = 0;
    } else if (activeNow & ~activeBefore) {
        FShift = 0;
        FShiftCount = 0;
    }
    FPrev32 = value;
}

void TSimInstrument::Register33(uint8_t value) {
    // The serial-pair devices (chip selects 4 and 32) take their bit on the
    // falling clock, every other serial device on the rising one.
    const uint8_t selects = FParams.Compact ? 0x36 : 0x76;
    const bool fallingEdge = (~FPrev32 & selects & (4 | 32)) != 0;
    const bool rose = (value & 0x20) && !(FPrev33 & 0x20);
    const bool fell = !(value & 0x20) && (FPrev33 & 0x20);
    if (fallingEdge ? fell : rose) {
        // The first bit ends up most significant: 1, 0, 1 gives 5 with a count of 3.
        FShift = (FShift << 1) | ((value >> 4) & 1);
        ++FShiftCount;
    }
    FPrev33 = value;
    // Two-wire lines: bit 0 clock, bit 1 data, bit 2 drives the data line.
    const bool scl = value & 1;
    // A data line that is not driven reads high, which leaves the memory free to pull it low.
    // Value 5 means clock high and data driven low.
    const bool sda = (value & 4) ? (value & 2) != 0 : true;
    FMemory->Drive(scl, sda);
}

} // namespace kardeno::sim
