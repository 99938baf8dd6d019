/*
 * Feeds command packets to a decoder and checks both ends: what changed in the simulated
 * instrument and which bytes wait to be fetched. Byte 0 picks the operation, and the bytes after
 * it carry addresses, values or counts. Reads queue their result, so the command must come before
 * the call that collects it. The second test goes through the bulk endpoints instead: 3 takes
 * commands, 2 gives answers and 1 takes generator samples.
 */
#include "sim/usbadapter.h"
#include "sim/usbdecoder.h"

#include <gtest/gtest.h>

using namespace kardeno;
using namespace kardeno::sim;

namespace {

using Packet = std::vector<uint8_t>;

TEST(SimUsbDecoder, PacketsBecomeModelOperations) {
    TSimInstrument model;
    TUsbPacketDecoder decoder(model);
    EXPECT_TRUE(decoder.Command(Packet{1, 41, 0, 7, 0, 0, 0, 0}.data(), 8));
    EXPECT_EQ(model.Register(41), 7);
    EXPECT_TRUE(decoder.Command(Packet{1, 10, 0, 0x5A, 0, 0, 0, 0}.data(), 8));
    EXPECT_TRUE(decoder.Command(Packet{2, 10, 0, 0, 0, 0, 0, 0}.data(), 8));
    uint8_t answer[8] = {};
    EXPECT_EQ(decoder.Answer(answer, 8), 8);
    EXPECT_EQ(answer[0], 0x5A);

    // Memory blocks come from the identification memory.
    EXPECT_TRUE(decoder.Command(Packet{3, 4, 0, 3, 0, 0, 0, 0}.data(), 8));
    uint8_t mem[3] = {};
    EXPECT_EQ(decoder.Answer(mem, 3), 3);
    const auto& bytes = model.Memory().Contents();
    EXPECT_EQ((std::vector<uint8_t>(mem, mem + 3)),
              (std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 7)));
    EXPECT_FALSE(decoder.Command(Packet{18, 0, 0, 65, 0, 0, 0, 0}.data(), 8)) << "count above 64";

    // Read-out position and sample blocks: one byte per sample of channel 1.
    EXPECT_TRUE(decoder.Command(Packet{1, 60, 0, 1, 0, 0, 0, 0}.data(), 8));
    EXPECT_TRUE(decoder.Command(Packet{14, 99, 0, 0, 0, 0, 0, 0}.data(), 8));
    EXPECT_EQ(model.ReadPointer(), 100) << "one past the word";
    // Two blocks of 64 samples make the 128 pending bytes and move the position from 100 to 228.
    EXPECT_TRUE(decoder.Command(Packet{12, 2, 0, 0, 0, 0, 0, 0}.data(), 8));
    EXPECT_EQ(decoder.Pending(), 128u);
    EXPECT_EQ(model.ReadPointer(), 228);
    decoder.DropAnswers();

    // Malformed packets fail.
    EXPECT_FALSE(decoder.Command(Packet{1, 1, 0, 1, 0, 0, 0}.data(), 7));
    EXPECT_FALSE(decoder.Command(Packet{99, 0, 0, 0, 0, 0, 0, 0}.data(), 8));

    // Serial words and the latch reach the model.
    EXPECT_TRUE(decoder.Command(Packet{4, 0xA5, 0, 8, 0, 0, 0, 0}.data(), 8));
    EXPECT_EQ(model.Latches[8], 0xA5);
    model.SerialWords.clear();
    // Bytes 2 to 5 hold two words, low byte first: 0x1234 and 0x5678. The second is sent first,
    // then the other with bit 15 set: 0x1234 | 0x8000 = 0x9234.
    EXPECT_TRUE(decoder.Command(Packet{6, 3, 0x34, 0x12, 0x78, 0x56, 0, 0}.data(), 8));
    ASSERT_EQ(model.SerialWords.size(), 2u);
    EXPECT_EQ(model.SerialWords[0].Bits, 0x5678u);
    EXPECT_EQ(model.SerialWords[1].Bits, 0x9234u);
}

TEST(SimUsbInstrument, ShortAnswerCutsOneRead) {
    auto model = std::make_shared<TSimInstrument>();
    TSimUsbInstrument device(model);
    Packet read{2, 10, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(device.BulkWrite(3, read.data(), 8), 8);
    // Applies to the next read only; the one after it returns all 8 bytes with no reset here.
    device.ShortAnswer = 5;
    uint8_t answer[8];
    EXPECT_EQ(device.BulkRead(2, answer, 8), 5);
    EXPECT_EQ(device.Decoder().Pending(), 0u) << "the rest of a cut answer is lost";
    ASSERT_EQ(device.BulkWrite(3, read.data(), 8), 8);
    EXPECT_EQ(device.BulkRead(2, answer, 8), 8);
    EXPECT_EQ(device.BulkWrite(2, read.data(), 8), -1);

    // Each sample is two bytes, low byte first: 0xFF, 0x3F becomes 0x3FFF.
    std::vector<uint8_t> samples{1, 0, 0xFF, 0x3F};
    EXPECT_EQ(device.BulkWrite(1, samples.data(), 4), 4);
    EXPECT_EQ(device.Decoder().GeneratorSamples, (std::vector<uint16_t>{1, 0x3FFF}));
}

} // namespace
