/*
 * Turns the driver's stored ranges, couplings, DC levels, trigger choice and requested clock
 * frequency into register, latch and DAC writes sent through Path(). The flag bCompactEeprom
 * splits the work between two hardware generations, which have their own calibration words and
 * write sequences. ApplyFrontEnd programs both channels and, on the compact one, then register 34
 * from the codes the channel routines leave in RangeCode34. For the trigger, ComputeTriggerLevels
 * has to fill TriggerEntries before ProgramTrigger or ProgramStreamingTrigger sends them. In
 * double-rate mode one channel may take over the other's range and DC level.
 */
#include "driver/frontend.h"

#include "driver/adkx520.h"

#include <algorithm>
#include <cmath>

namespace kardeno {

// Channel 1 codes are 0 or 1 and channel 2 codes 0 or 2, so their sum in register 34 keeps the two
// apart: both channels at range 3 give 1 + 2 = 3.
const TFrontEndRangeTable kCompactRangeCode1{{0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
const TFrontEndRangeTable kCompactRangeCode2{{0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}};
// Bits 0 and 3 are clear in each word, which lets ProgramChannel add 1 and 8 as flags without a
// carry.
const TFrontEndRangeTable kCompactRelayLatch{
    {0x24, 0x24, 0x24, 0x04, 0x04, 0xA0, 0x80, 0x80, 0x60, 0x40, 0x40, 0x40}};
// Bits 0 and 5 stay clear here, for the DC flag and the double-rate flag 0x20.
const TFrontEndRangeTable kSecondRelayLatch{
    {0x42, 0x42, 0x42, 0x52, 0x12, 0x82, 0x54, 0x14, 0x84, 0x58, 0x18, 0x88}};
const TFrontEndRangeTable kAnalogTriggerAttenuator{{8, 8, 8, 8, 8, 8, 4, 4, 4, 2, 2, 2}};
const TFrontEndRangeTable kAnalogTriggerSpan{
    {255, 255, 511, 1023, 2047, 4095, 1023, 2047, 4095, 1023, 2047, 4095}};
// From range 2 on, (span + 1) * divisor is 4096, for example 512 * 8 at range 3. Change both
// tables together.
const TFrontEndRangeTable kAnalogTriggerDivisor{{32, 16, 8, 4, 2, 1, 4, 2, 1, 4, 2, 1}};
const TFrontEndRangeTable kVoltControlWord{{0x2000, 0x2000, 0x2000, 0x2000, 0x2000, 0x2000, 0x4000,
                                            0x4000, 0x4000, 0x8000, 0x8000, 0x8000}};
const TFrontEndRangeTable kVoltRangeCode{{0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2}};
const TBoundedArray<uint32_t, 1, 15> kTimeBasePrescaler{
    {5, 10, 20, 40, 80, 160, 320, 640, 1280, 5120, 20480, 81920, 1310720, 20971520, 335544320}};

namespace {

constexpr uint8_t kByteMax = 255;

// Limits instead of wrapping: 256 becomes 255, where a plain cast would give 0.
uint8_t ByteOf(int64_t value) {
    return static_cast<uint8_t>(std::clamp<int64_t>(value, 0, kByteMax));
}

// An 8-bit value for the front end's level DAC at sub-address address.
uint16_t DacWord(int address, int64_t value) {
    return static_cast<uint16_t>((address << 8) | ByteOf(value));
}

uint8_t FrontEndSelect(int ch) {
    return ch == 1 ? 2 : 16;
}

// Offset word of the compact serial pair, kept inside the word.
uint16_t OffsetWord(Extended dcLevel, int32_t levelWord, Extended fullScale, int32_t base) {
    // A level word of 10000 stands for a factor of 1, and a DC level equal to fullScale then moves
    // the word by 1024. With dcLevel 1, fullScale 2 and base 2048 the result is 512 + 2048 = 2560.
    const int64_t word = Round(dcLevel * (levelWord / 10000.0L * 1024) / fullScale) + base;
    return static_cast<uint16_t>(std::clamp<int64_t>(word, 0, 65535));
}

bool DcCoupled(uint8_t coupling) {
    return coupling == 1;
}

} // namespace

// The hysteresis b lies above the level for a falling trigger and below it otherwise. For a = 100
// and b = 10 the pair is 110, 100 when falling, 100, 90 in the window kind and 90, 100 for the
// rest.
void ComparatorLevels(uint8_t kind, int32_t a, int32_t b, int32_t& first, int32_t& second) {
    switch (kind) {
    case tkFalling:
        first = a + b;
        second = a;
        break;
    case tkInWindow:
        first = a;
        second = a - b;
        break;
    default: // tkRising and every other kind
        first = a - b;
        second = a;
        break;
    }
    // The limit comes after the sum, so near the ends the band narrows: falling with a = 250 and b
    // = 10 gives 255 and 250.
    first = std::clamp(first, 0, 255);
    second = std::clamp(second, 0, 255);
}

TTimeBaseSetting ComputeTimeBase(Extended f, uint8_t source) {
    constexpr Extended F = kTimeBaseClock;
    TTimeBaseSetting s;
    s.Source = source;
    // The four undivided rates are 50, 25, 10 and 5 MHz. They are chosen by threshold, not by the
    // nearest value: 30 MHz gives 50 MHz and 12 MHz gives 10 MHz.
    if (f > F / 2) {
        s.Frequency = F;
        s.Code = 15;
    } else if (f > F / 4) {
        s.Frequency = F / 2;
        s.Code = 16;
    } else if (f >= F / 5) {
        s.Frequency = F / 5;
        s.Code = 17;
    } else if (f >= F / 10) {
        s.Frequency = F / 10;
        s.Code = 18;
    } else {
        int p = 15;
        // Takes the first prescaler that brings the divider down to 16,384 or less, which keeps
        // the rounding error of n small. For 100 Hz that is index 3 (prescaler 20): a clock of
        // 1.25 MHz and n = 12,500. If none fits, index 15 stays.
        for (int i = 1; i <= 15; ++i)
            if (f / 2 >= F / 65536 / kTimeBasePrescaler[i]) {
                p = i;
                break;
            }
        const Extended clock = F / 2 / kTimeBasePrescaler[p];
        const Extended ideal = clock / f;
        // The divider register holds 65,537 - n; n stays inside 2 .. 65,535.
        int32_t n;
        // The negated test also catches NaN, and a request of 0 makes ideal infinite; both end at
        // the largest divider instead of reaching Round.
        if (!(ideal < 65535))
            n = 65535;
        else if (ideal < 2)
            n = 2;
        else
            n = static_cast<int32_t>(Round(ideal));
        n = std::clamp(n, 2, 65535);
        // Reports the rate the divider really gives. The fastest divided clock is 5 MHz and n is
        // at least 2, so a request of 4 MHz yields 2.5 MHz.
        s.Frequency = clock / n;
        s.Divided = true;
        s.Prescaler = p;
        s.Divider = n;
        // The choice rests on the rate reached, not the one asked for. Both branches replace the
        // caller's source; 1000 Hz, with index 1, gets code 49 and source 255.
        if (s.Frequency > 100000) {
            s.Code = static_cast<uint8_t>(p + 32);
            s.Source = 6;
        } else {
            s.Code = static_cast<uint8_t>(p + 48);
            s.Source = 255;
        }
    }
    return s;
}

// ------------------------------------------------------------- time base

Extended TKX520::ProgramTimeBase(Extended frequency) {
    // A measure mode without a branch below keeps the source stored by the previous call. For
    // divided rates ComputeTimeBase overrides whatever is chosen here.
    uint8_t source = Register40Shadow;
    if (bCompactEeprom)
        source = bDoubleRateActive ? 2 : 6;
    else if (FmMeasureMode == mCh1)
        source = 4;
    else if (FmMeasureMode == mCh2)
        source = 2;
    else if (FmMeasureMode == mCh12)
        source = 6;

    const TTimeBaseSetting s = ComputeTimeBase(frequency, source);
    // The shadows take the source ComputeTimeBase returned, so they match what is sent to
    // registers 37 and 40.
    Register37Shadow = s.Code;
    Register40Shadow = s.Source;
    if (!s.Divided) {
        Path().FWriteRegister(40, s.Source);
        Path().FWriteRegister(37, s.Code);
    } else {
        // n from 2 to 65,535 maps to 65,535 down to 2, so the load value always fits 16 bits. For
        // n = 5000 it is 60,537 (0xEC79): 0x79 goes to register 38 and 0xEC to 39.
        const uint16_t load = static_cast<uint16_t>(65537 - s.Divider);
        Path().FWriteRegister(37, s.Code);
        Path().FWriteRegister(38, static_cast<uint8_t>(load & 0xFF));
        Path().FWriteRegister(39, static_cast<uint8_t>(load >> 8));
        // The 1 then 0 pulse loads the divider, so registers 38 and 39 must be written first. The
        // source follows last, once the new divider is in place.
        Path().FWriteRegister(36, 1);
        Path().FWriteRegister(36, 0);
        Path().FWriteRegister(40, s.Source);
    }
    return s.Frequency;
}

// ------------------------------------------------------------- front end

void TKX520::ApplyFrontEnd() {
    // The channel routines run first because they fill RangeCode34, which the compact generation
    // sends at the end as one sum.
    ProgramChannel(1);
    if (byCh2Function == VoltMeasure)
        ProgramChannelTwoVolt();
    else
        ProgramChannel(2);
    if (bCompactEeprom)
        Path().FWriteRegister(34, static_cast<uint8_t>(RangeCode34[1] + RangeCode34[2]));
}

// Sends the relay latch, offsets and levels of one channel from its stored range, coupling and DC
// level. wRange[ch] must be 1 to 12, since r - 1 indexes the calibration rows. A bad channel
// throws before anything is stored or written.
void TKX520::ProgramChannel(int ch) {
    if (ch < 1 || ch > 2) throw ERangeError("Range check error");
    const int r = wRange[ch];
    const uint16_t select = ch == 1 ? 1 : 8;
    const bool dc = DcCoupled(byCoupling[ch]);
    // Records the range being sent, separately from wRange, which holds the requested one.
    wProgrammedRange[ch] = static_cast<uint16_t>(r);
    if (bCompactEeprom) {
        const TCompactCalWords& cw = CalWords.Compact;
        RangeCode34[ch] =
            static_cast<uint8_t>((ch == 1 ? kCompactRangeCode1 : kCompactRangeCode2)[r]);
        uint16_t latch = kCompactRelayLatch[r];
        if (dc) latch += 8;
        if (ch == 2 && bDoubleRateActive) latch += 1;
        Path().FWriteLatch(latch, select);

        const auto& entry = cw.Channel[ch - 1][r - 1];
        const uint8_t a = ch == 1 ? 2 : 16;
        // The final argument runs against the index: Adjust[0] goes out with 1 and Adjust[1] with
        // 0.
        Path().FWriteSerial10(a, static_cast<uint16_t>(entry.Adjust[0]), 1);
        Path().FWriteSerial10(a, static_cast<uint16_t>(entry.Adjust[1]), 0);

        const uint8_t b = ch == 1 ? 4 : 32;
        // In double-rate mode channel 2 follows channel 1's range and DC level but keeps its own
        // calibration words, hence LevelWord[1] and Channel[1]. DoubleRate[1][0] is a further
        // correction of the base.
        if (ch == 2 && bDoubleRateActive) {
            const int r1 = wRange[1];
            const uint16_t offset = OffsetWord(rDcLevel[1], cw.LevelWord[1], rInputRanges[r1],
                                               kCompactOffsetBase + cw.DoubleRate[1][0]);
            Path().FWriteSerialPair(b, offset,
                                    static_cast<uint16_t>(cw.Channel[1][r1 - 1].DacWord));
        } else {
            const uint16_t offset =
                OffsetWord(rDcLevel[ch], cw.LevelWord[ch - 1], rInputRanges[r], kCompactOffsetBase);
            Path().FWriteSerialPair(b, offset, static_cast<uint16_t>(entry.DacWord));
        }
    } else {
        // This generation sets its offset and reference DACs before the relay latch switches.
        WriteDcOffset(ch);
        WriteReferenceLevels(ch);
        uint16_t latch = kSecondRelayLatch[r];
        if (dc) latch += 1;
        // Marks the channel that is not being measured: channel 2 in mCh1, channel 1 in mCh2.
        // mCh12 leaves the bit clear.
        if (bDoubleRateActive &&
            ((FmMeasureMode == mCh1 && ch == 2) || (FmMeasureMode == mCh2 && ch == 1)))
            latch += 0x20;
        Path().FWriteLatch(latch, select);
    }
    // Relay contacts need time to settle after a latch change. ApplyFrontEnd passes here once per
    // ProgramChannel call, so setting both channels costs at least 10 ms.
    DelayMs(5);
}

void TKX520::WriteReferenceLevels(int ch) {
    const TSecondCalWords& sw = CalWords.Second;
    int range = wRange[ch];
    int level = 0; // reference byte 0 or 1
    // Both channels use the measured channel's range here. The measured one takes reference byte 0
    // and the other byte 1, each from its own calibration rows.
    if (bDoubleRateActive) {
        if (FmMeasureMode == mCh1) {
            range = wRange[1];
            level = ch == 1 ? 0 : 1;
        } else if (FmMeasureMode == mCh2) {
            range = wRange[2];
            level = ch == 1 ? 1 : 0;
        } else {
            // Double rate in any other mode sends nothing, so the level DACs keep their last
            // values.
            return;
        }
    }
    WriteLevelPair(ch, sw.Channel[ch - 1][range - 1].Level[level]);
}

void TKX520::WriteLevelPair(int ch, int32_t level) {
    // The two DACs get complementary bytes: level 200 is sent as 55 to sub-address 0 and 200 to
    // sub-address 2. Their sum stays 255.
    const int32_t b = std::clamp(level, 0, 255);
    Path().FWriteFrontEndDac(DacWord(0, 255 - b), FrontEndSelect(ch));
    Path().FWriteFrontEndDac(DacWord(2, b), FrontEndSelect(ch));
}

void TKX520::WriteDcOffset(int ch) {
    if (ch < 1 || ch > 2) throw ERangeError("Range check error");
    const TSecondCalWords& sw = CalWords.Second;
    int range = wRange[ch];
    Extended level = rDcLevel[ch];
    int word = 1; // base word at 4; 2 is the one at 6
    // As with the reference levels, the measured channel supplies range and DC level for both
    // channels. The other channel reads the second base word, Words[2], from its own calibration
    // row.
    if (bDoubleRateActive && FmMeasureMode == mCh1) {
        range = wRange[1];
        level = rDcLevel[1];
        word = ch == 1 ? 1 : 2;
    } else if (bDoubleRateActive && FmMeasureMode == mCh2) {
        range = wRange[2];
        level = rDcLevel[2];
        word = ch == 1 ? 2 : 1;
    }
    ComputeDcOffset(ch, range, sw.Channel[ch - 1][range - 1].Words[word], level);
}

void TKX520::ComputeDcOffset(int ch, int rangeIndex, Extended base, Extended dcLevel) {
    if (ch < 1 || ch > 2 || rangeIndex < 1 || rangeIndex > 12)
        throw ERangeError("Range check error");
    const auto& entry = CalWords.Second.Channel[ch - 1][rangeIndex - 1];
    const Extended R = rInputRanges[wRange[ch]];
    // A DC level of a quarter of the input range moves the target down by Words[0]; a negative
    // level moves it up.
    const Extended k = dcLevel / (R / 4) * -static_cast<Extended>(entry.Words[0]);
    const Extended h = entry.Words[3] / 100.0L;
    const Extended g = entry.Words[4] / 50.0L;
    const Extended target = base + k;
    // Finds the largest coarse step whose value i * h does not pass the target, up to 254. With h
    // = 2 and a target of 101, i is 50; with g = 40 the fine part is (101 + 10 - 100) * 256 / 40,
    // rounded to 70.
    int i = 0;
    while (i < 254 && !((i + 1) * h > target))
        ++i;
    // A zero fine scale divides by zero and raises the range error here.
    const int32_t fine = RoundTo<int32_t>((target + 10 - i * h) * 256 / g);
    WriteDcOffsetDacs(ch, fine, i);
}

void TKX520::WriteDcOffsetDacs(int ch, int64_t fine, int64_t coarse) {
    // Keeping the coarse step in 1 to 254 holds c - 1 and c + 1 inside a byte. Coarse 50 and fine
    // 70 send 204 to sub-address 5, 49 to sub-address 1 and 185 to sub-address 4.
    const int64_t c = std::clamp<int64_t>(coarse, 1, 254);
    const int64_t f = std::clamp<int64_t>(fine, 0, 255);
    Path().FWriteFrontEndDac(DacWord(5, 255 - (c + 1)), FrontEndSelect(ch));
    Path().FWriteFrontEndDac(DacWord(1, c - 1), FrontEndSelect(ch));
    Path().FWriteFrontEndDac(DacWord(4, 255 - f), FrontEndSelect(ch));
}

Extended TKX520::VoltFunctionRange() const {
    // Volt range 1 uses input range 3, and 10 uses 12. Volt ranges 11 and 12 also stop at input
    // range 12, the last one.
    return wVoltRange > 10 ? rInputRanges[12] : rInputRanges[wVoltRange + 2];
}

void TKX520::ProgramChannelTwoVolt() {
    // The limit keeps both the table lookups and the calibration index i - 1 in bounds.
    const int i = std::clamp<int>(wVoltRange, 1, 12);
    uint16_t control = kVoltControlWord[i];
    if (DcCoupled(byCoupling[2])) control |= 0x1000;
    control &= static_cast<uint16_t>(~0x0C00);
    if (bCompactEeprom) {
        const TCompactCalWords& cw = CalWords.Compact;
        const auto& volt = cw.Volt[i - 1];
        RangeCode34[2] = static_cast<uint8_t>(kVoltRangeCode[i]);
        Path().FWriteChannelDac(control, static_cast<uint16_t>(volt.Word1), 1);
        Path().FWriteChannelDac(control, static_cast<uint16_t>(volt.Word2), 2);
        const uint16_t offset =
            OffsetWord(rDcLevel[2], cw.LevelWord[1], VoltFunctionRange(), volt.Word3);
        // The second word is fixed at 4095 here, while ProgramChannel sends a calibrated DacWord
        // in its place.
        Path().FWriteSerialPair(32, offset, 4095);
        Path().FWriteLatch(1, 62);
    } else {
        const TSecondCalWords& sw = CalWords.Second;
        const auto& volt = sw.Volt[i - 1];
        // Channel 2's own level and offset DACs are rewritten for the volt function. The
        // calibration row is fixed at range 7; only the base word follows the volt range.
        WriteLevelPair(2, sw.VoltLevel);
        ComputeDcOffset(2, 7, volt.Base, rDcLevel[2]);
        Path().FWriteLatch(40, 8);
        Path().FWriteChannelDac(control, static_cast<uint16_t>(volt.Word1), 1);
        Path().FWriteChannelDac(control, static_cast<uint16_t>(volt.Word2), 2);
    }
}

// --------------------------------------------------------------- trigger

void TKX520::ComputeTriggerLevels() {
    // Entries 1 and 3 come from channel 1 and entry 2 from channel 2. The slopes are refreshed
    // afterwards, so one call brings the entries in line with the current kind.
    for (int e = 1; e <= 3; ++e) {
        const int ch = e == 2 ? 2 : 1;
        TTriggerEntry& entry = TriggerEntries[e];
        ComparatorLevels(tkTriggerKind, lTrigLevel[ch], lTrigHysteresis[ch], entry.Levels[0],
                         entry.Levels[1]);
        entry.Levels[2] = 0;
        entry.Levels[3] = 0;
    }
    ComputeTriggerSlopes();
}

void TKX520::ComputeTriggerSlopes() {
    // Sets the slope flags in each entry. A kind without a case leaves them as they were, and the
    // net bytes change only for tkNet.
    for (TTriggerEntry& entry : TriggerEntries) {
        switch (tkTriggerKind) {
        case tkRising:
        case tkOutWindow:
            entry.Above = 1;
            entry.Below = 0;
            break;
        case tkFalling:
            entry.Above = 0;
            entry.Below = 1;
            break;
        case tkNet:
            entry.Above = 0;
            entry.Below = 1;
            entry.Net[0] = 0;
            entry.Net[1] = 1;
            break;
        default:
            break;
        }
    }
}

// Maps source and kind to six parameters, which are written at the end on every call. The shadows
// persist between calls: a parameter that a branch does not set is sent again with its earlier
// value, as P47 and P48 are for tsCh2.
void TKX520::ProgramTrigger() {
    TTriggerShadows& t = TriggerShadows;
    const uint8_t kind = tkTriggerKind;
    const bool compact = bCompactEeprom;
    // Levels wider than a byte are limited, not cut: 2302 goes out as 255.
    auto write = [this](uint8_t reg, int32_t value) { Path().FWriteRegister(reg, ByteOf(value)); };
    auto writeEntry1 = [&](int count) {
        for (int i = 0; i < count; ++i)
            write(static_cast<uint8_t>(43 + i), TriggerEntries[1].Levels[i]);
    };
    auto writeEntry2 = [&] {
        write(54, TriggerEntries[2].Levels[0]);
        write(55, TriggerEntries[2].Levels[1]);
    };

    switch (FtsTriggerSource) {
    case tsCh1:
        t.Combination = compact ? 1 : 0;
        switch (kind) {
        case tkRising:
        case tkInWindow:
            t.Source = 1, t.P47 = 5, t.P48 = 1;
            break;
        case tkFalling:
            // The falling code differs by generation, 2 on the compact one and 10 on the other.
            t.Source = 1, t.P47 = 5, t.P48 = compact ? 2 : 10;
            break;
        case tkOutWindow:
            t.Source = 1, t.P47 = 4, t.P48 = 1;
            break;
        case tkTVLine:
        case tkTVFieldOdd:
        case tkTVFieldEven:
            t.Source = 4, t.P47 = 0, t.P48 = 0;
            t.P56 = kind == tkTVLine ? 41 : kind == tkTVFieldOdd ? 25 : 24;
            break;
        case tkNet:
            t.Source = 1, t.P47 = 2, t.P48 = 0;
            break;
        case tkGlitch:
            t.Source = 1, t.P47 = 1, t.P48 = 0;
            // Register 49 has no shadow, so it is written at once, and no other branch here
            // touches it.
            write(49, 140);
            break;
        default:
            break;
        }
        // Entry 1 goes to registers 43 to 46 for any kind, including those the switch above
        // ignores.
        writeEntry1(4);
        break;
    case tsCh2:
        t.Combination = compact ? 1 : 0;
        switch (kind) {
        case tkRising:
        case tkInWindow:
            t.Source = 2, t.P57 = 1;
            break;
        case tkFalling:
            t.Source = 2, t.P57 = 2;
            break;
        case tkOutWindow:
            t.Source = 2, t.P57 = 5;
            break;
        case tkTVLine:
        case tkTVFieldOdd:
        case tkTVFieldEven:
            t.Source = 4;
            // These are channel 1's three video codes plus 32: 41, 25 and 24 become 73, 57 and 56.
            t.P56 = kind == tkTVLine ? 73 : kind == tkTVFieldOdd ? 57 : 56;
            break;
        default:
            break;
        }
        writeEntry2();
        break;
    case tsExternal:
        if (kind == tkRising || kind == tkFalling) {
            t.Source = 4, t.Combination = 0;
            // The polarity code is swapped between the generations: rising is 9 on the compact one
            // and 8 on the other, falling the reverse.
            t.P56 = (kind == tkRising) == compact ? 9 : 8;
        }
        break;
    case tsAnaExt:
        if (kind == tkRising || kind == tkFalling || kind == tkInWindow || kind == tkOutWindow) {
            t.Source = 4, t.Combination = compact ? 1 : 0;
            // This value reaches register 56 at the end of the method and replaces the one
            // ProgramAnalogTrigger writes there first.
            t.P56 = kind == tkFalling ? 2 : kind == tkOutWindow ? 6 : 1;
            ProgramAnalogTrigger();
        }
        break;
    case tsAnd:
    case tsOr:
    case tsXor:
        if (kind == tkRising || kind == tkInWindow || kind == tkFalling || kind == tkOutWindow) {
            t.Source = 3;
            // Combining both channels needs levels from entries 1 and 2; of entry 1 only the first
            // two are sent.
            t.Combination = FtsTriggerSource == tsAnd ? 0 : FtsTriggerSource == tsOr ? 1 : 2;
            if (kind == tkFalling)
                t.P47 = 5, t.P48 = 2, t.P57 = 2;
            else if (kind == tkOutWindow)
                t.P47 = 4, t.P48 = 1, t.P57 = 5;
            else
                t.P47 = 5, t.P48 = 1, t.P57 = 1;
            writeEntry1(2);
            writeEntry2();
        }
        break;
    case tsNoTrig:
        t.Combination = 3;
        break;
    default:
        break;
    }
    write(42, t.Source);
    write(41, t.Combination);
    write(47, t.P47);
    write(48, t.P48);
    write(57, t.P57);
    write(56, t.P56);
}

void TKX520::ProgramAnalogTrigger() {
    WriteAnalogTriggerDacs();
    TTriggerEntry& e3 = TriggerEntries[3];
    // Entry 3 copies the slope flags of entry 1, so these must be computed first. A rising trigger
    // (1, 0) gives 2 in register 56, a falling one (0, 1) gives 3.
    e3.Above = TriggerEntries[1].Above;
    e3.Below = TriggerEntries[1].Below;
    Path().FWriteRegister(56, static_cast<uint8_t>(e3.Above + 2 * e3.Below + 1));
}

void TKX520::WriteAnalogTriggerDacs() {
    const int r = wRange[1];
    const int32_t a = lTrigLevel[1];
    const int32_t b = lTrigHysteresis[1];
    const uint8_t latch =
        static_cast<uint8_t>(kAnalogTriggerAttenuator[r] + (DcCoupled(byCoupling[1]) ? 1 : 0));
    const int32_t span = kAnalogTriggerSpan[r];
    const int32_t g = kAnalogTriggerDivisor[r];
    int32_t l;
    int32_t v;
    if (bCompactEeprom) {
        // Level 127 is the centre and the sense is inverted. On the compact generation at range 3
        // (divisor 8), level 227 gives l = -1600, and l / g + 2047 = 1847.
        l = -(a - 127) * 16;
        v = CalWords.Compact.TriggerOffset[r - 1];
    } else {
        // The second generation scales the level by a gain word, where 10000 means 1, and rounds
        // before multiplying by 16.
        l = -RoundTo<int32_t>((a - 127) *
                              static_cast<Extended>(CalWords.Second.TriggerGain[r - 1]) / 10000) *
            16;
        v = CalWords.Second.TriggerOffset[r - 1];
    }
    const int32_t e = b * 16;
    // The upper bound follows the range's span: 2302 at range 1 and 6142 at range 6.
    auto clamp = [span](int32_t x) { return std::clamp(x, 0, 2047 + span); };
    int32_t t, u;
    switch (tkTriggerKind) {
    case tkFalling:
        t = clamp((l - e) / g + 2047);
        u = clamp(l / g + 2047);
        break;
    case tkInWindow:
    case tkOutWindow:
        t = clamp(l / g + 2047);
        u = clamp((l + e) / g + 2047);
        break;
    default:
        t = clamp((l + e) / g + 2047);
        u = clamp(l / g + 2047);
        break;
    }
    if (tkTriggerKind == tkFalling) v = -v;
    // Entry 1 now holds DAC codes without the offset v, not comparator bytes. Run
    // ComputeTriggerLevels again before a digital trigger uses this entry.
    TriggerEntries[1].Levels[0] = t;
    TriggerEntries[1].Levels[1] = u;
    TriggerEntries[1].Levels[2] = 0;
    TriggerEntries[1].Levels[3] = 0;
    Path().FWriteTriggerDacs(latch, u + v, t + v);
}

void TKX520::ProgramStreamingTrigger() {
    const TTriggerEntry& e1 = TriggerEntries[1];
    const TTriggerEntry& e2 = TriggerEntries[2];
    // Builds the slope codes straight from the entries, 1 for rising and 2 for falling, and leaves
    // TriggerShadows alone. A later ProgramTrigger rewrites registers 41, 42, 47, 48 and 57 from
    // those shadows.
    Path().FWriteRegister(48, static_cast<uint8_t>(e1.Above + 2 * e1.Below));
    for (int i = 0; i < 4; ++i)
        Path().FWriteRegister(static_cast<uint8_t>(43 + i), ByteOf(e1.Levels[i]));
    Path().FWriteRegister(47, 5);
    Path().FWriteRegister(57, static_cast<uint8_t>(e2.Above + 2 * e2.Below));
    Path().FWriteRegister(54, ByteOf(e2.Levels[0]));
    Path().FWriteRegister(55, ByteOf(e2.Levels[1]));
    WriteTriggerSelection(4, tsNoTrig);
}

void TKX520::WriteTriggerSelection(int combination, int source) {
    // Register 41 takes the combination code, register 42 the source select;
    // sources without a select code (and those past the table) send 0.
    const uint8_t code = static_cast<uint8_t>(TriggerModeCodes[combination]);
    const uint8_t select =
        source >= 0 && source <= 11 ? static_cast<uint8_t>(TriggerSourceCodes[source]) : 0;
    Path().FWriteRegister(41, code);
    Path().FWriteRegister(42, select);
}

} // namespace kardeno
