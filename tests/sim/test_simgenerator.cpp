// The simulated generator: memory, clock and levels from what the wire
// carries.
#include "sim/generator.h"
#include "sim/instrument.h"

#include <gtest/gtest.h>

namespace kardeno::sim {
namespace {

// The register writes of one waveform upload and clock load.
void Upload(TSimInstrument& m, const std::vector<uint16_t>& codes, uint32_t w, uint8_t divider) {
    m.WriteRegister(63, 49);
    for (uint16_t c : codes) {
        m.WriteRegister(0, c & 0xFF);
        m.WriteRegister(1, c >> 8);
        for (uint8_t v : {112, 113, 81, 113})
            m.WriteRegister(63, v);
    }
    m.WriteRegister(63, 117);
    // The 24-bit value goes low byte first: 13421 = 0x346D is sent as 0x6D, 0x34, 0x00.
    m.WriteRegister(2, w & 0xFF);
    m.WriteRegister(3, (w >> 8) & 0xFF);
    m.WriteRegister(4, (w >> 16) & 0xFF);
    m.WriteRegister(62, divider);
    for (uint8_t v : {86, 86, 87})
        m.WriteRegister(63, v);
}

// The latch-64 pattern of the parallel port's generator DAC pair.
void LatchPair(TSimInstrument& m, uint8_t select, uint16_t amplitude, uint16_t offset) {
    uint16_t f = 0, e = 0;
    // The offset goes first with bit 15 clear and the amplitude second with it set, so both values
    // must stay below 0x8000.
    for (uint16_t word : {offset, static_cast<uint16_t>(amplitude | 0x8000)}) {
        f = static_cast<uint16_t>(e | (f & 0x8F) | 0x30);
        m.WriteLatch(static_cast<uint8_t>(f), 64);
        // Sixteen bits, highest first: bit 6 holds the data steady while bit 5 goes from high to
        // low.
        for (int mask = 0x8000; mask >= 1; mask >>= 1) {
            e = (word & mask) ? 64 : 0;
            m.WriteLatch(static_cast<uint8_t>(e | (f & 0x0F) | 0x20), 64);
            f = static_cast<uint16_t>((f & 0x0F) | e);
            m.WriteLatch(static_cast<uint8_t>(f), 64);
        }
        m.WriteLatch(static_cast<uint8_t>(f | 0x20), 64);
        f |= 0x30;
        m.WriteLatch(static_cast<uint8_t>(f), 64);
    }
    // The select nibble goes out only after both words; until here the low four bits stay 0.
    m.WriteLatch(static_cast<uint8_t>((f & 0xF0) | (select & 0x0F)), 64);
}

TEST(SimGenerator, WaveformClockAndCompactLevelsFromTheWire) {
    TSimInstrument m;
    std::vector<uint16_t> codes(1024, 0);
    std::fill(codes.begin() + 512, codes.end(), 4094);
    // 1000 x 2^23 / 625000 = 13421.77 is cut to 13421, which gives about 999.94 Hz, hence the 0.1
    // tolerance below.
    Upload(m, codes, 13421, 6); // 1 kHz at 625 kHz
    TSimGenerator& g = m.Generator();
    EXPECT_EQ(g.Length(), 1024u);
    EXPECT_EQ(g.Memory()[511], 0);
    EXPECT_EQ(g.Memory()[512], 4094);
    EXPECT_NEAR(g.Frequency(), 1000, 0.1);
    EXPECT_FALSE(g.OutputOn());

    // Band 2 of the memory's words: amplitude = code x gain / 1e8.
    const auto bands = GeneratorBandsOf(m.Memory().Contents(), true);
    LatchPair(m, 0xFE, 1667, static_cast<uint16_t>(2048 + bands[1].ZeroCode + 100));
    EXPECT_DOUBLE_EQ(g.Amplitude(), 1667.0 * bands[1].GainCode / 1e8);
    EXPECT_DOUBLE_EQ(g.Offset(), 100.0 * bands[1].OffsetGainCode / 4e6);
    EXPECT_TRUE(g.OutputOn());
    // One period lasts 1 ms, so 0.1 ms falls in the half with code 0 and 0.6 ms in the half with
    // code 4094. Codes are centred on 2047, which makes these minus and plus the full amplitude.
    EXPECT_NEAR(g.Volts(0.0001), -g.Amplitude() + g.Offset(), 1e-9); // first half: code 0
    EXPECT_NEAR(g.Volts(0.0006), g.Amplitude() * 2047 / 2047 + g.Offset(), 1e-3);
}

TEST(SimGenerator, SteppedLevelsRiseWithCoarseAndFallWithTheSentFine) {
    TSimGenerator g(false);
    // Bits 8 and up tell the words apart: 0 and 2 for coarse and fine amplitude, 3 and 5 for
    // offset. Each call sends both of its words, so the result does not depend on earlier calls or
    // on the order in which a comparison evaluates its sides.
    auto amplitude = [&](int coarse, int fine) {
        g.LevelWord(static_cast<uint16_t>(coarse + 1));
        g.LevelWord(static_cast<uint16_t>(fine | 2 << 8));
        return g.Amplitude();
    };
    auto offset = [&](int coarse, int fine) {
        g.LevelWord(static_cast<uint16_t>((coarse + 1) | 3 << 8));
        g.LevelWord(static_cast<uint16_t>(fine | 5 << 8));
        return g.Offset();
    };
    EXPECT_LT(amplitude(10, 0), amplitude(11, 0));
    EXPECT_LT(amplitude(10, 200), amplitude(10, 100));
    // The full fine range lowers the level by no more than one coarse step; the 1e-12 lets the two
    // ends meet.
    EXPECT_LT(amplitude(10, 0), amplitude(11, 255) + 1e-12);
    EXPECT_GT(offset(10, 0), offset(11, 0));
    EXPECT_GT(offset(10, 100), offset(10, 200));

    // The parallel port's register-5 pattern carries the same words.
    TSimGenerator p(false);
    const uint8_t s = 24;
    // Bit 0 is low for the length of a word, bit 1 carries the data and bit 2 rises once it is
    // set. Eleven bits hold the 8-bit value and its 3-bit tag.
    auto word5 = [&](uint16_t value) {
        p.Register5(s | 1);
        p.Register5(s);
        uint8_t d = s;
        for (int mask = 1024; mask >= 1; mask >>= 1) {
            d = (value & mask) ? (s | 2) : s;
            p.Register5(d);
            p.Register5(d | 4);
        }
        p.Register5(d);
        p.Register5(d | 1);
    };
    word5(11);
    word5(100 | 2 << 8);
    EXPECT_DOUBLE_EQ(p.Amplitude(), amplitude(10, 100));
}

TEST(SimGenerator, LoopbackReplacesChannel1OnlyWhileTheOutputIsOn) {
    TSimParams params;
    params.Loopback = true;
    params.Channel[0] = {TShape::Dc, 0, 0, 0.4};
    TSimInstrument m(params);
    EXPECT_NEAR(m.Code(1, 0), 128 + 64, 1) << "its own signal";
    // With amplitude 0 the output is flat, so one code can be compared whatever the sample's time.
    m.Generator().DacPair(0xFC, 0, 2048 + 3 + 50); // band 3: offset only
    EXPECT_NEAR(m.Code(1, 0), 128 + m.Generator().Offset() / 0.8 * 128, 1);
    // At exactly 0.4 V the check above would pass on the channel's own signal too.
    EXPECT_NE(m.Generator().Offset(), 0.4);
}

} // namespace
} // namespace kardeno::sim
