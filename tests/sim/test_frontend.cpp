// The simulated front end: ranges learned from the logical operations, the
// serial-pair words on the lines, and the full scale the signals use.
#include "platform/timer.h"
#include "sim/frontend.h"
#include "sim/instrument.h"

#include <gtest/gtest.h>

namespace kardeno::sim {
namespace {

constexpr uint8_t kCompactRelay[12] = {0x24, 0x24, 0x24, 0x04, 0x04, 0xA0,
                                       0x80, 0x80, 0x60, 0x40, 0x40, 0x40};
constexpr uint8_t kSecondRelay[12] = {0x42, 0x42, 0x42, 0x52, 0x12, 0x82,
                                      0x54, 0x14, 0x84, 0x58, 0x18, 0x88};

TSimParams Params(bool compact, uint16_t serial = 10000) {
    TSimParams p;
    p.Compact = compact;
    p.Serial = serial;
    return p;
}

// The serial pair as the parallel port sends it: data changes with the
// clock high, the device takes it on the falling clock.
void SendSerialPair(TSimInstrument& m, uint8_t select, uint16_t wordA, uint16_t wordB) {
    for (uint16_t word : {wordB, static_cast<uint16_t>(wordA | 0x8000)}) {
        m.WriteRegister(33, 32);
        m.WriteRegister(32, (255 - select) & 0x36);
        for (int bit = 15; bit >= 0; --bit) {
            const uint8_t d = (word >> bit) & 1 ? 16 : 0;
            m.WriteRegister(33, d + 32);
            m.WriteRegister(33, d);
        }
        m.WriteRegister(33, 32);
        m.WriteRegister(32, 0x36);
    }
}

TEST(SimFrontEnd, CompactRangesFromCodeLatchAndDacWord) {
    TSimInstrument m(Params(true));
    EXPECT_EQ(m.FrontEnd().Range(1), 0);
    EXPECT_EQ(m.FrontEnd().FullScale(1), 0.8); // the parameters' until programmed
    for (int r = 1; r <= 12; ++r)
        for (int ch : {1, 2}) {
            SCOPED_TRACE(std::to_string(r) + " " + std::to_string(ch));
            m.WriteLatch(static_cast<uint8_t>(kCompactRelay[r - 1] + 8), ch == 1 ? 1 : 8);
            SendSerialPair(m, ch == 1 ? 4 : 32, 2048, static_cast<uint16_t>(2048 + 16 * (r - 1)));
            m.WriteRegister(34, r >= 3 ? 3 : 0);
            EXPECT_EQ(m.FrontEnd().Range(ch), r);
            EXPECT_EQ(m.FrontEnd().FullScale(ch), kRangeFullScale[r - 1]);
            EXPECT_TRUE(m.FrontEnd().DcCoupled(ch));
        }
    // The words arrive whole: DAC word, then the offset word with bit 15.
    EXPECT_EQ(m.SerialWords.back(), (TSerialWord{32, 0x8000 | 2048, 16}));
    // An unknown latch word leaves the range.
    m.WriteLatch(0x01, 8);
    EXPECT_EQ(m.FrontEnd().Range(2), 12);
}

TEST(SimFrontEnd, SecondGenerationRangesFromLatchAndReferenceByte) {
    for (uint16_t serial : {10121, 10122}) {
        TSimInstrument m(Params(false, serial));
        m.LogOperations = true;
        const uint8_t invert = serial > 10121 ? 0x40 : 0;
        for (int r = 1; r <= 12; ++r) {
            SCOPED_TRACE(std::to_string(serial) + " " + std::to_string(r));
            // The reference byte of the range (120 + r - 1 in the image).
            m.WriteSerial({16, static_cast<uint32_t>(0x200 | (119 + r)), 11});
            m.WriteLatch(static_cast<uint8_t>((kSecondRelay[r - 1] | 0x20) ^ invert), 8);
            EXPECT_EQ(m.FrontEnd().Range(2), r);
            EXPECT_FALSE(m.FrontEnd().DcCoupled(2));
        }
        EXPECT_EQ(m.Operations[0], "Serial 16 632 11");
        EXPECT_EQ(m.Operations[2], "Range 2 1");
    }
}

TEST(SimFrontEnd, SignalsUseTheProgrammedFullScale) {
    TManualTimeSource clock;
    clock.Install();
    TSimParams p = Params(true);
    p.Channel[0] = {TShape::Dc, 0, 0, 1.0};
    TSimInstrument m(p);
    auto code = [&] {
        m.WriteRegister(41, 3);
        m.WriteRegister(58, 0);
        m.WriteRegister(59, 1);
        m.WriteRegister(36, 126);
        m.WriteRegister(36, 32);
        return m.Code(1, 10);
    };
    EXPECT_EQ(code(), 255); // 1 V in 0.8 V
    m.WriteLatch(0x80, 1);  // range 7 or 8: the first without a DAC word
    m.WriteRegister(34, 1);
    EXPECT_NEAR(code(), 128 + 64, 1);
    SendSerialPair(m, 4, 2048, 2048 + 16 * 7); // range 8, 4 V
    EXPECT_NEAR(code(), 128 + 32, 1);
}

} // namespace
} // namespace kardeno::sim
