/*
 * Carries register accesses, serial device transfers and sample read-out over a PC parallel port.
 * FWriteRegister and FReadRegister turn a register access into steps on the data, status and
 * control ports; the serial writers toggle data, clock and select bits in those registers, and
 * some go a level deeper by shifting through a latch or a control word. FReadRecord finds the
 * valid stretch of sample memory and hands it to the driver, while FReadChannel calls
 * FStartReadout, clocks the samples out and places them in the buffer.
 */
#include "driver/parallelaccess.h"

#include "driver/adkx520.h"
#include "driver/checkpp.h"
#include "driver/eeprom.h"

#include <algorithm>
#include <bit>

namespace kardeno {

namespace {

// Bit 2 is set in all three control values; bit 3 is added to strobe a register number, bit 1 to
// strobe a data byte.
constexpr uint8_t kControlAddress = 12;
constexpr uint8_t kControlData = 6;
constexpr uint8_t kControlIdle = 4;
constexpr Extended kReadoutClock = 50000000;

enum TSourceColumn { scExternal, scAnalogExternal, scNone, scOther };

// Loops over blocks of a fixed length, which the compiler takes several words
// at a time.
constexpr int32_t kBlock = 64;

void FillWords(uint16_t* words, int64_t count, uint16_t value) {
    int64_t k = 0;
    for (; k + kBlock <= count; k += kBlock)
        for (int32_t j = 0; j < kBlock; ++j)
            words[k + j] = value;
    for (; k < count; ++k)
        words[k] = value;
}

// The samples of n read-out cycles: each cycle's two status bytes in one
// word, the low nibble's byte first, a nibble in bits 3..6 of each byte.
template <int32_t n>
void DecodeSamples(const uint16_t* __restrict statuses, uint16_t* __restrict samples) {
    static_assert(std::endian::native == std::endian::little ||
                  std::endian::native == std::endian::big);
    constexpr bool little = std::endian::native == std::endian::little;
    for (int32_t k = 0; k < n; ++k) {
        const uint16_t w =
            little ? statuses[k] : static_cast<uint16_t>(statuses[k] << 8 | statuses[k] >> 8);
        // The 8-bit sample ends up in the high byte. Status bytes 0x28 and 0x18 hold nibbles 5 and
        // 3: w is 0x1828, the terms give 0x0500 and 0x3000, together 0x3500.
        samples[k] = static_cast<uint16_t>(((w << 5) & 0x0F00) | ((w << 1) & 0xF000));
    }
}

TSourceColumn Column(TTrigSource source) {
    switch (source) {
    case tsExternal:
        return scExternal;
    case tsAnaExt:
        return scAnalogExternal;
    case tsNoTrig:
        return scNone;
    default:
        return scOther;
    }
}

// [generation: compact, second][start: 0, not 0][column][slow, fast]
constexpr TReadoutAlignment kAlignment[2][2][4][2] = {
    {
        {{{0, 6, 5, 11}, {0, 0, -1, 5}},
         {{0, 6, 5, 11}, {0, 1, 0, 6}},
         {{0, 3, 2, 8}, {0, 3, 2, 8}},
         {{0, 6, 5, 11}, {0, 8, 7, 13}}},
        {{{13, -9, -10, 10}, {8, -9, -10, 5}},
         {{13, -9, -10, 10}, {9, -9, -10, 6}},
         {{3, -9, -10, 0}, {3, -9, -10, 0}},
         {{14, -9, -10, 11}, {16, -9, -10, 13}}},
    },
    {
        {{{0, 2, 1, 11}, {0, -3, -4, 6}},
         {{0, 2, 1, 11}, {0, -3, -4, 6}},
         {{0, 3, 2, 9}, {0, 3, 2, 9}},
         {{0, 2, 1, 11}, {0, 4, 3, 13}}},
        {{{7, -9, -10, 12}, {2, -9, -10, 7}},
         {{7, -10, -11, 11}, {3, -10, -11, 7}},
         {{3, -10, -11, 0}, {3, -10, -11, 0}},
         {{7, -10, -11, 11}, {8, -10, -11, 12}}},
    },
};

} // namespace

// FReadChannel moves the read-out start back by c0, shifts the buffer index by c1, ends the run by
// c2 and adds c3 clock cycles after it. In every table entry c1 is c2 + 1, which puts the last
// sample at index lRecordLength.
TReadoutAlignment ParallelReadoutAlignment(bool compact, bool startZero, TTrigSource source,
                                           bool slow) {
    return kAlignment[compact ? 0 : 1][startZero ? 0 : 1][Column(source)][slow ? 0 : 1];
}

std::unique_ptr<TAccessPath> MakeParallelAccessPath(TKX520& driver) {
    return std::make_unique<TParallelAccessPath>(driver);
}

// ------------------------------------------------------------ port level

bool TParallelAccessPath::Usable() const {
    return Driver().bPortAccess;
}

int TParallelAccessPath::Repeats() const {
    return (Driver().bSlowIO() || FForceSlowIO) ? 8 : 1;
}

uint16_t TParallelAccessPath::Base() const {
    return static_cast<uint16_t>(Driver().nHardwareAddress());
}

void TParallelAccessPath::PortWrite(uint16_t port, uint8_t value) {
    if (Usable()) PortOut(port, value);
}

uint8_t TParallelAccessPath::PortRead(uint16_t port) {
    return Usable() ? PortIn(port) : 0;
}

// Two strobed transfers, the register number and then the value. The data port is set before each
// strobe and the control port returns to idle after it, so the byte is steady during the strobe.
void TParallelAccessPath::FWriteRegister(uint8_t reg, uint8_t value) {
    if (!Usable()) return;
    const uint16_t data = Base(), control = static_cast<uint16_t>(Base() + 2);
    const int n = Repeats();
    const std::pair<uint16_t, uint8_t> steps[] = {
        {data, reg},   {control, kControlAddress}, {control, kControlIdle},
        {data, value}, {control, kControlData},    {control, kControlIdle},
    };
    for (const auto& [port, v] : steps)
        for (int i = 0; i < n; ++i)
            PortWrite(port, v);
}

// Writes reg into register 60, overwriting what was there, then fetches the byte as two nibbles
// from status bits 3..6, the high one first. Status 0x28 and then 0x18 gives 0x53.
uint8_t TParallelAccessPath::FReadRegister(uint8_t reg) {
    if (!Usable()) return 0;
    const uint16_t data = Base(), status = static_cast<uint16_t>(Base() + 1),
                   control = static_cast<uint16_t>(Base() + 2);
    PortWrite(data, 60);
    PortWrite(control, kControlAddress);
    PortWrite(control, kControlIdle);
    PortWrite(data, reg);
    PortWrite(control, kControlData);
    PortWrite(control, kControlIdle);
    PortWrite(data, 0xFE);
    const uint8_t s1 = PortRead(status);
    PortWrite(data, 0xFC);
    const uint8_t s2 = PortRead(status);
    return static_cast<uint8_t>(((s1 >> 3) & 15) * 16 + ((s2 >> 3) & 15));
}

// ------------------------------------------------------------ serial devices

void TParallelAccessPath::FWriteLatch(uint16_t value, uint16_t select) {
    if (!Usable()) return;
    const bool compact = Driver().bCompactEeprom;
    const uint8_t idle = compact ? 0x36 : 0x76;
    if (!compact && Driver().wSerialNumber > 10121 && (select == 1 || select == 8)) value ^= 0x40;
    FWriteRegister(32, idle);
    // Eight bits, highest first: register 33 takes the data in bit 4, then the same data with bit
    // 5 raised as the clock.
    for (int mask = 128; mask >= 1; mask >>= 1) {
        const uint8_t d = (value & mask) ? 16 : 0;
        FWriteRegister(33, d);
        FWriteRegister(33, d + 32);
    }
    // The select bits pulse high after the shift. A bit already set in the idle value makes no
    // pulse: 64 does with 0x36 but not with 0x76.
    FWriteRegister(32, static_cast<uint8_t>(select | idle));
    FWriteRegister(32, idle);
    if (!compact) DelayMs(10);
}

void TParallelAccessPath::FWriteFrontEndDac(uint16_t value, uint8_t select) {
    if (!Usable()) return;
    FWriteRegister(33, 0);
    // Here the selected bit goes low for the length of the transfer: select 2 turns the idle 0x76
    // into 0x74.
    FWriteRegister(32, static_cast<uint8_t>((255 - select) & 0x76));
    uint8_t d = 0;
    for (int mask = 1024; mask >= 1; mask >>= 1) {
        d = (value & mask) ? 16 : 0;
        FWriteRegister(33, d);
        FWriteRegister(33, d + 32);
    }
    FWriteRegister(33, d);
    FWriteRegister(32, 0x76);
}

void TParallelAccessPath::FWriteSerial10(uint8_t select, uint16_t value, uint16_t highBit) {
    if (!Usable()) return;
    // The low byte goes out inverted, with highBit as bit 8: value 200 and highBit 1 give 55 + 256
    // = 311. Ten bits are sent, so the first is always 0.
    const int word = ((255 - static_cast<int>(value)) & 255) + (highBit == 1 ? 256 : 0);
    FWriteRegister(32, static_cast<uint8_t>((255 - select) & 0x36));
    FWriteRegister(33, 0);
    for (int mask = 512; mask >= 1; mask >>= 1) {
        const uint8_t d = (word & mask) ? 16 : 0;
        FWriteRegister(33, d);
        FWriteRegister(33, d + 32);
    }
    FWriteRegister(32, 0x36);
    FWriteRegister(33, 0);
}

void TParallelAccessPath::FWriteSerialPair(uint8_t select, uint16_t wordA, uint16_t wordB) {
    if (!Usable()) return;
    // wordB goes first as given, then wordA with bit 15 set. Each bit is put out with the clock
    // bit high and held while it falls, the reverse of the writers above.
    for (const uint16_t word : {wordB, static_cast<uint16_t>(wordA | 0x8000)}) {
        FWriteRegister(33, 32);
        FWriteRegister(32, static_cast<uint8_t>((255 - select) & 0x36));
        for (int mask = 0x8000; mask >= 1; mask >>= 1) {
            const uint8_t d = (word & mask) ? 16 : 0;
            FWriteRegister(33, d + 32);
            FWriteRegister(33, d);
        }
        FWriteRegister(33, 32);
        FWriteRegister(32, 0x36);
    }
}

void TParallelAccessPath::FShiftWord(uint16_t value) {
    if (!Usable()) return;
    // The old flag is restored rather than cleared, so a caller that already forced slow I/O keeps
    // it.
    const bool saved = FForceSlowIO;
    FForceSlowIO = true;
    if (Driver().bCompactEeprom) {
        // Register 35 does it all here: data in bit 2, clock in bit 1 and a closing pulse on bit
        // 0. The other generation shifts through register 33 and uses register 35 for the closing
        // pulse.
        uint8_t c = 0;
        for (int mask = 0x8000; mask >= 1; mask >>= 1) {
            c = (value & mask) ? 4 : 0;
            FWriteRegister(35, c + 8);
            FWriteRegister(35, c + 10);
        }
        FWriteRegister(35, c + 11);
        FWriteRegister(35, c + 10);
    } else {
        FWriteRegister(35, 8);
        for (int mask = 0x8000; mask >= 1; mask >>= 1) {
            const uint8_t d = (value & mask) ? 16 : 0;
            FWriteRegister(33, d);
            FWriteRegister(33, d + 32);
        }
        FWriteRegister(35, 9);
        FWriteRegister(35, 8);
    }
    FForceSlowIO = saved;
}

void TParallelAccessPath::FWriteChannelDac(uint16_t& control, uint16_t value, uint16_t dac) {
    if (!Usable()) return;
    // Bit 8 tells the DACs apart, for values 0..255: 100 becomes 155 (inverted) for DAC 1 and 356
    // for the other.
    const int v = dac == 1 ? 255 - static_cast<int>(value) : static_cast<int>(value) + 256;
    for (int mask = 512; mask >= 1; mask >>= 1) {
        const uint16_t b = (v & mask) ? 32 : 0;
        // Bits 4, 5 and 6 of control act as clock, data and select. Each change shifts the whole
        // word again, 21 FShiftWord calls in all; the other bits pass through, and the caller's
        // word keeps the last state sent.
        control = static_cast<uint16_t>((control & 0xFF8F) | b);
        FShiftWord(control);
        control = static_cast<uint16_t>((control & 0xFF8F) | b | 16);
        FShiftWord(control);
    }
    control |= 64;
    FShiftWord(control);
}

void TParallelAccessPath::FWriteTriggerDacs(uint8_t latchBits, int32_t wordA, int32_t wordB) {
    if (!Usable()) return;
    // Limited to twelve bits so that no level can reach bit 15, which marks the second word.
    const uint16_t a = static_cast<uint16_t>(std::clamp(wordA, 0, 4095));
    const uint16_t b = static_cast<uint16_t>(std::clamp(wordB, 0, 4095));
    uint16_t l = latchBits, e = 0;
    bool second = false;
    for (const uint16_t word : {b, static_cast<uint16_t>(a | 0x8000)}) {
        // The DAC lines are latch bits: 4 data, 5 clock, 6 select. Every line change sends the
        // full byte again, with the low nibble of latchBits repeated so that those outputs hold
        // still.
        l = static_cast<uint16_t>((l & 0x8F) | e | 32 | (second ? 64 : 0));
        FWriteLatch(l, 128);
        for (int mask = 0x8000; mask >= 1; mask >>= 1) {
            e = (word & mask) ? 16 : 0;
            l = static_cast<uint16_t>((l & 15) | e | 32);
            FWriteLatch(l, 128);
            l = static_cast<uint16_t>((l & 15) | e);
            FWriteLatch(l, 128);
        }
        l |= 32;
        FWriteLatch(l, 128);
        l |= 96;
        FWriteLatch(l, 128);
        second = true;
    }
}

void TParallelAccessPath::FWriteGeneratorDacs(uint8_t lowNibble, uint16_t wordA, uint16_t wordB) {
    if (!Usable()) return;
    // Shifting keeps the nibble written last time, so its outputs don't move while the DACs load.
    // The new nibble goes out in the closing write and is remembered for the next call.
    uint16_t l = wGenSelectNibble, e = 0;
    for (const uint16_t word : {wordB, static_cast<uint16_t>(wordA | 0x8000)}) {
        l = static_cast<uint16_t>(e | (l & 0x8F) | 48);
        FWriteLatch(l, 64);
        for (int mask = 0x8000; mask >= 1; mask >>= 1) {
            e = (word & mask) ? 64 : 0;
            FWriteLatch(static_cast<uint16_t>(e | (l & 15) | 32), 64);
            l = static_cast<uint16_t>((l & 15) | e);
            FWriteLatch(l, 64);
        }
        FWriteLatch(static_cast<uint16_t>(l | 32), 64);
        l |= 48;
        FWriteLatch(l, 64);
    }
    FWriteLatch(static_cast<uint16_t>((l & 0xF0) | (lowNibble & 15)), 64);
    wGenSelectNibble = lowNibble & 15;
}

void TParallelAccessPath::FWriteGeneratorLevelDac(uint16_t value, uint8_t select) {
    if (!Usable()) return;
    const uint8_t s = select;
    // Register 5 holds all lines: bit 0 frames the word, bit 1 is data, bit 2 the clock. select is
    // repeated in each write, so its low three bits must be clear.
    FWriteRegister(5, s | 1);
    FWriteRegister(5, s);
    uint8_t d = s;
    for (int mask = 1024; mask >= 1; mask >>= 1) {
        d = (value & mask) ? (s | 2) : s;
        FWriteRegister(5, d);
        FWriteRegister(5, d | 4);
    }
    FWriteRegister(5, d);
    FWriteRegister(5, d | 1);
}

void TParallelAccessPath::FWriteGeneratorMemory(const uint16_t* samples, int32_t count) {
    if (!Usable() || samples == nullptr) return;
    const int32_t top = MemoryLayout(Driver().bCompactEeprom).wGenMaxCode - 1;
    // The waveform memory takes 1024-sample waveforms in its short mode.
    const uint8_t m = count == 1024 ? 0 : 8;
    count = std::clamp(count, 0, 65536);
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t s = static_cast<uint16_t>(std::min<int32_t>(samples[i], top));
        FWriteRegister(0, s & 0xFF);
        FWriteRegister(1, s >> 8);
        // Both data bytes must be in place before bit 0 rises and bit 5 pulses low (113, 81, 113).
        // The mode bit m is repeated in all four writes.
        FWriteRegister(63, 112 + m);
        FWriteRegister(63, 113 + m);
        FWriteRegister(63, 81 + m);
        FWriteRegister(63, 113 + m);
    }
}

// ------------------------------------------------------------ acquisition

void TParallelAccessPath::FStartAcquisition() {
    if (!Usable()) return;
    FWriteRegister(61, 173);
    FWriteRegister(36, 126);
    FWriteRegister(36, 32);
    FWriteRegister(61, 174);
}

void TParallelAccessPath::FStartReadout(uint16_t position) {
    if (!Usable()) return;
    TKX520& d = Driver();
    d.SetReadoutPosition(position);
    // The time base is switched to the read-out clock and left there on return.
    d.ProgramTimeBase(kReadoutClock);
    if (d.bCompactEeprom) FWriteRegister(41, 3);
    FWriteRegister(61, 161);
    FWriteRegister(36, 86);
    FWriteRegister(36, 0);
    FWriteRegister(61, 163);
    const uint64_t started = GetTickCount64();
    // Waits for bit 7 of register 2 to clear, for about 10 ms at most, and then goes on either
    // way.
    while ((FReadRegister(2) & 0x80) != 0 && GetTickCount64() - started <= 10)
        DelayMs(1);
    FWriteRegister(61, 1);
}

void TParallelAccessPath::FReadChannel(int32_t channel, int32_t start, int32_t validCount,
                                       uint16_t* buffer) {
    if (!Usable() || buffer == nullptr) return;
    TKX520& d = Driver();
    const uint16_t data = Base(), status = static_cast<uint16_t>(Base() + 1);
    d.BeginRangeIndications(channel);
    FWriteRegister(61, 1);
    const int32_t pre = d.lPreSamples(), post = d.lPostSamples(), L = d.lRecordLength();
    const int32_t blankEnd = std::min<int64_t>(int64_t(pre) + post + 10, kChannelBufferWords - 1);
    // Indexes that no sample reaches keep 0x8000 instead of data from an earlier record.
    FillWords(buffer, blankEnd + 1, 0x8000);

    const TReadoutAlignment a = ParallelReadoutAlignment(
        d.bCompactEeprom, start == 0, d.tsActiveTrigger, d.rSampleFreq() <= 100000);
    if (start == 0) {
        FWriteRegister(36, 86);
        FWriteRegister(36, 2);
    }
    // The position can't go below 0: with c0 13, start 100 reads from 87 and start 5 from 0.
    FStartReadout(static_cast<uint16_t>(a.c0 < start ? start - a.c0 : 0));
    FWriteRegister(33, 255);
    // Must follow FStartReadout, whose polling through FReadRegister overwrites register 60.
    FWriteRegister(60, channel == 1 ? 1 : 0);
    d.Register37Shadow |= 64;
    FWriteRegister(37, d.Register37Shadow);
    FWriteRegister(61, 71);

    // Nothing is stored below the first sample's index.
    d.lUnfilledSamples = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t(a.c1) + L + 9 - validCount, 0, int64_t{L}));
    d.lFilledSamples = std::clamp(validCount, 0, L);
    // The samples are clocked through the port layer directly, as one run of
    // the sample cycle (the path was usable above and nothing in the run
    // changes that): low nibble, clock, high nibble, on to the next sample.
    const int32_t first = L + 10 - validCount, last = L - a.c2;
    // With L 1000, validCount 400 and alignment {0, 6, 5, 11}, first is 610 and last 995: 386
    // cycles, base 615, last sample at index 1000. Too small a validCount gives 0 cycles.
    const int32_t count = std::max(last - first + 1, 0);
    const TPortAccess::TAccess cycle[] = {{data, false, 0xFC}, {status, true, 0},
                                          {data, false, 0xFE}, {data, false, 0xFF},
                                          {status, true, 0},   {data, false, 0xFE}};
    // Each sample's two status bytes land in one word of FReadouts, the low
    // nibble's byte first: bits 3..6 of each byte hold a nibble.
    FReadouts.resize(static_cast<size_t>(count));
    PortAccess().RunCycles(cycle, count, reinterpret_cast<uint8_t*>(FReadouts.data()));
    FSamples.resize(static_cast<size_t>(count));
    int32_t done = 0;
    for (; done + kBlock <= count; done += kBlock)
        DecodeSamples<kBlock>(FReadouts.data() + done, FSamples.data() + done);
    for (; done < count; ++done)
        DecodeSamples<1>(FReadouts.data() + done, FSamples.data() + done);
    // Sample k lands at index base + k, where the buffer has it.
    const int64_t base = int64_t(a.c1) + first - 1;
    // Cuts off samples outside the buffer. A full record with c1 -10 has base -1, so sample 0 is
    // skipped and sample 1 lands at index 0.
    const int64_t from = std::clamp<int64_t>(-base, 0, count);
    const int64_t to = std::clamp<int64_t>(kChannelBufferWords - base, from, count);
    std::copy(FSamples.begin() + from, FSamples.begin() + to, buffer + base + from);
    // Gets the whole run, including samples cut off above; the last argument is the run index of
    // the sample for buffer index pre + 1.
    d.CountSamples(channel, FSamples.data(), count, int64_t{pre} - base + 1);
    for (int32_t k = 0; k < a.c3; ++k)
        for (uint8_t v : {0xFC, 0xFE, 0xFF, 0xFE})
            PortWrite(data, v);
    for (uint8_t v : {0xFF, 0xFD, 0x7D})
        PortWrite(data, v);
    FWriteRegister(61, 7);
    FWriteRegister(61, 1);
}

void TParallelAccessPath::FReadRecord() {
    if (!Usable()) return;
    TKX520& d = Driver();
    const int32_t p = d.GetWritePosition();
    const bool wrapped = d.IsMemoryWrapped();
    const int32_t L = d.lRecordLength();
    // The sample memory is a ring of 65536. With write position 1000 and L 4000, a wrapped memory
    // gives start 62536 and 4000 valid samples, an unwrapped one start 0 and 1000 valid.
    int32_t start = p - L;
    int32_t valid = L;
    if (start < 0) {
        if (wrapped) {
            start += 65536;
        } else {
            start = 0;
            valid = p;
        }
    }
    d.ProcessRecord(start, valid);
}

void TParallelAccessPath::FReadMemoryImage() {
    if (!Usable()) return;
    // The image size is defined twice; the build stops if the two differ.
    static_assert(kImageBytes == kMemoryImageBytes);
    ReadMemoryImage(*this, BlockBits, Driver().bCompactEeprom, Driver().MemoryImage);
}

} // namespace kardeno
