#include "sim/instrument.h"

#include "sim/frontend.h"

#include "platform/sysutils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kardeno::sim {

namespace {

void PutWord(std::vector<uint8_t>& image, int pos, int value) {
    image[pos] = static_cast<uint8_t>((value >> 8) & 0xFF); // most significant first
    image[pos + 1] = static_cast<uint8_t>(value & 0xFF);
}

uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

constexpr double kMaxRate = 50e6;
constexpr uint32_t kPrescaler[16] = {0,   5,    10,   20,    40,    80,      160,      320,
                                     640, 1280, 5120, 20480, 81920, 1310720, 20971520, 335544320};
// Samples scanned for a trigger before the rest of a long stretch of
// simulated time is skipped.
constexpr uint64_t kScanLimit = 1u << 20;

} // namespace

std::vector<uint8_t> GenerateMemoryImage(const TSimParams& p) {
    std::vector<uint8_t> image(p.Compact ? 512 : 4096, 0xFF);
    image[0] = 0;
    if (p.Compact) {
        for (int c = 0; c < 2; ++c)
            for (int r = 0; r < 12; ++r) {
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

void TSimInstrument::SetParams(const TSimParams& params) {
    FParams = params;
    const std::vector<uint8_t> image = GenerateMemoryImage(params);
    FMemory = std::make_unique<TTwoWireMemory>(params.Compact, image);
    FFrontEnd = std::make_unique<TSimFrontEnd>(params, image);
    FFrontEnd->OnLog = [this](const std::string& text) { LogOperation(text); };
    FGenerator.SetCompact(params.Compact);
    FGenerator.SetBands(GeneratorBandsOf(image, params.Compact));
}

void TSimInstrument::LogOperation(const std::string& text) {
    if (LogOperations) Operations.push_back(text);
}

double TSimInstrument::DecodeSampleRate(uint8_t r37, uint8_t r38, uint8_t r39) {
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
    if (p == 0) return kMaxRate;
    int n = 65537 - (r39 * 256 + r38);
    if (n < 2) n = 2;
    return kMaxRate / 2 / kPrescaler[p] / n;
}

uint8_t TSimInstrument::Code(int channel, uint64_t n) const {
    const TSignal& s = FParams.Channel[channel == 1 ? 0 : 1];
    const double t = FStartTick / 1000.0 + n / FRate;
    double phase = s.Frequency * t;
    phase -= std::floor(phase);
    double w = 0;
    switch (s.Shape) {
    case TShape::Sine:
        w = std::sin(2 * std::numbers::pi * phase);
        break;
    case TShape::Square:
        w = phase < 0.5 ? 1.0 : -1.0;
        break;
    case TShape::Triangle:
        w = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
        break;
    case TShape::Dc:
        w = 0;
        break;
    }
    double volts = s.Offset + s.Amplitude * w;
    if (channel == 1 && FParams.Loopback && FGenerator.OutputOn()) volts = FGenerator.Volts(t);
    // Noise of -1, 0 or +1 code from the seed, the channel and the moment.
    const uint64_t nanos = static_cast<uint64_t>(std::llround(t * 1e9));
    const int noise = static_cast<int>((Mix(FParams.Seed * 3 + channel) ^ Mix(nanos)) % 3) - 1;
    const long code = std::lround(128 + volts / FFrontEnd->FullScale(channel) * 128) + noise;
    return static_cast<uint8_t>(std::clamp<long>(code, 0, 255));
}

void TSimInstrument::StartAcquisition() {
    FRunning = true;
    FTriggered = false;
    FStartTick = TimeSource().TickMs();
    FRate = DecodeSampleRate(FReg[37], FReg[38], FReg[39]);
    FDone = 0;
    FStreaming = FReg[61] == 12;
    FCounter = FReg[58] | (FReg[59] << 8);
    FArmed[0] = FArmed[1] = false;
    FChannelFired[0] = FChannelFired[1] = false;
    if (FReg[41] == 3) Fire(0);
}

void TSimInstrument::Fire(uint64_t n) {
    if (FTriggered) return;
    FTriggered = true;
    FTriggerSample = n;
}

bool TSimInstrument::ChannelEvent(int channel, uint8_t code) {
    const int i = channel - 1;
    const uint8_t first = FReg[channel == 1 ? 43 : 54];
    const uint8_t second = FReg[channel == 1 ? 44 : 55];
    const bool falling = channel == 1 ? (FReg[48] == 2 || FReg[48] == 10) : FReg[57] == 2;
    if (falling ? code >= first : code <= first) FArmed[i] = true;
    if (FArmed[i] && (falling ? code <= second : code >= second)) {
        FArmed[i] = false;
        FChannelFired[i] = true;
        return true;
    }
    return false;
}

void TSimInstrument::Advance() {
    if (!FRunning) return;
    const uint64_t now = TimeSource().TickMs();
    const double elapsed = now >= FStartTick ? static_cast<double>(now - FStartTick) : 0.0;
    uint64_t target = static_cast<uint64_t>(elapsed * FRate / 1000.0);
    if (FStreaming) {
        ++target;
        if (target - FDone > kRingSamples) FDone = target - kRingSamples; // only the ring's worth
        for (; FDone < target; ++FDone) {
            FRing[0][FDone & 0xFFFF] = Code(1, FDone);
            FRing[1][FDone & 0xFFFF] = Code(2, FDone);
        }
        return;
    }
    while (FDone < target) {
        if (FTriggered && FDone >= FTriggerSample + FCounter) break;
        if (!FTriggered && FDone >= kScanLimit && target - FDone > kScanLimit) {
            // Long without a trigger: only the last stretch matters.
            FDone = target - kScanLimit;
        }
        const uint64_t n = FDone;
        const uint8_t c1 = Code(1, n), c2 = Code(2, n);
        FRing[0][n & 0xFFFF] = c1;
        FRing[1][n & 0xFFFF] = c2;
        ++FDone;
        if (FTriggered) continue;
        const bool e1 = ChannelEvent(1, c1), e2 = ChannelEvent(2, c2);
        bool fire = false;
        switch (FReg[42]) {
        case 1:
            fire = e1;
            break;
        case 2:
            fire = e2;
            break;
        case 3:
            switch (FReg[41]) {
            case 0:
                fire = (e1 || e2) && FChannelFired[0] && FChannelFired[1];
                break;
            case 1:
                fire = e1 || e2;
                break;
            case 2:
                fire = e1 != e2;
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
        if (fire) Fire(n);
    }
    if (FTriggered && FDone >= FTriggerSample + FCounter) FRunning = false;
}

void TSimInstrument::WriteRegister(uint8_t reg, uint8_t value) {
    reg &= 63;
    Advance();
    const uint8_t before = FReg[reg];
    FReg[reg] = value;
    if (reg != 32 && reg != 33)
        LogOperation("Register " + std::to_string(reg) + " " + std::to_string(value));
    switch (reg) {
    case 32:
        Register32(value);
        break;
    case 33:
        Register33(value);
        break;
    case 36:
        if (FPrev36 == 126 && value == 32) StartAcquisition();
        if (value == 4 && FStreaming) {
            FRunning = false;
            FReadPointer = 0;
        }
        if (FPrev36 == 86 && (value == 0 || value == 2))
            FReadPointer = static_cast<uint16_t>(FReg[58] | (FReg[59] << 8));
        FPrev36 = value;
        break;
    case 41:
        if (value == 3 && FRunning) Fire(FDone);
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
        break;
    }
    (void)before;
}

uint8_t TSimInstrument::ReadRegister(uint8_t reg) {
    reg &= 63;
    Advance();
    switch (reg) {
    case 2: {
        uint8_t s = 0;
        // Read-out preparation (61 = 163) reports the memory ready at once.
        if (FRunning && FReg[61] != 163) s |= 0x80;
        if (Wrapped()) s |= 0x40;
        if (FMemory->Sda()) s |= 0x10;
        if (FChannelFired[0]) s |= 0x01;
        if (FChannelFired[1]) s |= 0x02;
        return s;
    }
    case 3:
        return static_cast<uint8_t>(WritePosition() >> 8);
    case 4:
        return static_cast<uint8_t>(WritePosition() & 0xFF);
    default:
        return FReg[reg];
    }
}

uint8_t TSimInstrument::ReadoutSample() const {
    return FRing[FReg[60] == 1 ? 0 : 1][FReadPointer];
}

void TSimInstrument::ReadoutStep() {
    ++FReadPointer; // wraps at 65,536
}

void TSimInstrument::WriteLatch(uint8_t value, uint8_t select) {
    if (select & 64) FGenerator.Latch64(value);
    for (int bit = 0; bit < 8; ++bit)
        if (select & (1 << bit)) Latches[1 << bit] = value;
    LogOperation("Latch " + std::to_string(select) + " " + std::to_string(value));
    FFrontEnd->Latch(value, select);
}

void TSimInstrument::WriteSerial(const TSerialWord& word) {
    SerialWords.push_back(word);
    LogOperation("Serial " + std::to_string(word.Select) + " " + std::to_string(word.Bits) + " " +
                 std::to_string(word.Count));
    FFrontEnd->Serial(word);
}

void TSimInstrument::Register32(uint8_t value) {
    // Chip selects (active low): 0x36, plus 0x40 on the second generation.
    const uint8_t selects = FParams.Compact ? 0x36 : 0x76;
    const uint8_t strobes = value & ~selects & ~FPrev32;
    if (strobes) {
        WriteLatch(static_cast<uint8_t>(FShift & 0xFF), strobes);
        FShift = 0;
        FShiftCount = 0;
    }
    const uint8_t activeBefore = ~FPrev32 & selects;
    const uint8_t activeNow = ~value & selects;
    if (const uint8_t ended = activeBefore & ~activeNow) {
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
        FShift = (FShift << 1) | ((value >> 4) & 1);
        ++FShiftCount;
    }
    FPrev33 = value;
    // Two-wire lines: bit 0 clock, bit 1 data, bit 2 drives the data line.
    const bool scl = value & 1;
    const bool sda = (value & 4) ? (value & 2) != 0 : true;
    FMemory->Drive(scl, sda);
}

} // namespace kardeno::sim
