// The identification memory: layouts, accessors, identification data and
// the calibration sections.
#include "driver/eeprom.h"
#include "sim/instrument.h"

#include <algorithm>

using namespace kardeno;

namespace {

// Bytes beyond the image size are dropped, and a shorter input leaves the rest of the image at
// zero.
TMemoryImage ImageOf(const std::vector<uint8_t>& bytes) {
    TMemoryImage image{};
    std::copy_n(bytes.begin(), std::min<size_t>(bytes.size(), image.size()), image.begin());
    return image;
}

TEST(Eeprom, CalibrationDate) {
    struct Case {
        // The six bytes are the year with its low byte first, then month, day, hour and minute:
        // 0xD5, 0x07 is 0x07D5 = 2005. One field out of range discards the whole date, which then
        // reads as 1 January 1980, 00:00.
        uint8_t b[6];
        int y, mo, d, h, mi;
    } cases[] = {
        {{0xD5, 0x07, 12, 31, 23, 59}, 2005, 12, 31, 23, 59},
        {{0xD5, 0x07, 13, 31, 23, 59}, 1980, 1, 1, 0, 0},
        {{0xD5, 0x07, 12, 0, 23, 59}, 1980, 1, 1, 0, 0},
        {{0xD5, 0x07, 2, 29, 0, 0}, 1980, 1, 1, 0, 0}, // 2005 is no leap year
        {{0xD5, 0x07, 6, 1, 24, 0}, 1980, 1, 1, 0, 0},
        {{0xD5, 0x07, 6, 1, 12, 60}, 1980, 1, 1, 0, 0},
        {{0x00, 0x00, 1, 1, 0, 0}, 1980, 1, 1, 0, 0}, // year 0
    };
    for (const Case& c : cases) {
        TMemoryImage image{};
        // The date occupies bytes 226 to 231 of the image.
        std::copy(std::begin(c.b), std::end(c.b), image.begin() + 226);
        const TDateTime expected = EncodeDate(c.y, c.mo, c.d) + EncodeTime(c.h, c.mi, 0, 0);
        EXPECT_DOUBLE_EQ(CalibrationDate(image), expected) << int(c.b[2]) << "/" << int(c.b[3]);
    }
}

TEST(Eeprom, AccessorsAndSerial) {
    TMemoryImage image{};
    // The serial number is stored low byte first: 0x2789 = 10121. The words read by ImageWord are
    // stored high byte first, so 0xFF, 0xFE at 10 gives 0xFFFE, or -2 when read as signed.
    image[222] = 0x89;
    image[223] = 0x27;
    image[10] = 0xFF;
    image[11] = 0xFE;
    image[4096] = 7;
    EXPECT_EQ(SerialNumberFromImage(image), 10121);
    EXPECT_EQ(ImageWord(image, 10), 0xFFFE);
    EXPECT_EQ(ImageSignedWord(image, 10), -2);
    EXPECT_EQ(ImageByte(image, 4096), 7);
    // The last valid index is 4096. A word needs two bytes, so reading one at 4096 runs past the
    // end although the byte there exists.
    EXPECT_THROW(ImageByte(image, 4097), ERangeError);
    EXPECT_THROW(ImageByte(image, -1), ERangeError);
    EXPECT_THROW(ImageWord(image, 4096), ERangeError);
    // Byte 224 works inversely: 0 means the generator is present, 1 that it is not.
    EXPECT_TRUE(GeneratorPresentInImage(image));
    image[224] = 1;
    EXPECT_FALSE(GeneratorPresentInImage(image));
}

TEST(Eeprom, LayoutsOfBothGenerations) {
    const TMemoryLayout& c = MemoryLayout(true);
    // Twelve ranges of 4 bytes fill 20 to 67, so channel 2 starts at 68. The later sections also
    // adjoin: three generator entries of 6 bytes end at 284, twelve trigger words at 308 and two
    // level words at 312.
    EXPECT_EQ(c.FrontEndStride, 4);
    EXPECT_EQ(c.FrontEndStart[0], 20);
    EXPECT_EQ(c.FrontEndStart[1], 68);
    EXPECT_EQ(
        (std::array<int, 8>{c.GeneratorStart, c.GeneratorStride, c.TriggerStart, c.TriggerStride,
                            c.LevelStart, c.LevelStride, c.DoubleRateStart, c.DoubleRateStride}),
        (std::array<int, 8>{266, 6, 284, 2, 308, 2, 312, 4}));
    EXPECT_EQ(c.GenTable1Start, 0);
    EXPECT_EQ(c.ImageLength, 503);
    EXPECT_EQ(c.wGenMaxCode, 4095);
    EXPECT_EQ(
        (std::array<int32_t, 4>{c.GainMinimum, c.GainMaximum, c.OffsetMinimum, c.OffsetMaximum}),
        (std::array<int32_t, 4>{-32768, 32767, -32768, 32767}));

    const TMemoryLayout& s = MemoryLayout(false);
    // Twelve ranges of 12 bytes from 20 end at 164, yet channel 2 starts at 176. Its start
    // therefore cannot be computed from the stride alone.
    EXPECT_EQ(s.FrontEndStride, 12);
    EXPECT_EQ(s.FrontEndStart[0], 20);
    EXPECT_EQ(s.FrontEndStart[1], 176);
    // A start of 0 marks a section this generation lacks. Each generator table has 7 rows of 30
    // bytes, 210 in all: 332 + 210 = 542 and 542 + 210 = 752, where the first of the two triples
    // begins.
    EXPECT_EQ((std::array<int, 12>{s.GeneratorStart, s.GeneratorStride, s.TriggerStart,
                                   s.TriggerStride, s.LevelStart, s.DoubleRateStart,
                                   s.GenTable1Start, s.GenTable2Start, s.GenRowStride,
                                   s.GenTripleAStart, s.GenTripleBStart, s.GenSingleWord}),
              (std::array<int, 12>{0, 0, 1010, 4, 0, 0, 332, 542, 30, 758, 752, 764}));
    EXPECT_EQ(s.ImageLength, 2003);
    EXPECT_EQ(s.wGenMaxCode, 16384);
    EXPECT_EQ(
        (std::array<int32_t, 4>{s.GainMinimum, s.GainMaximum, s.OffsetMinimum, s.OffsetMaximum}),
        (std::array<int32_t, 4>{-65535, 65535, -65535, 65535}));
    for (const TMemoryLayout* l : {&c, &s}) {
        EXPECT_EQ(l->GainsPerChannel, 2);
        EXPECT_EQ(l->OffsetsPerChannel, 2);
    }
}

TEST(Eeprom, SectionsOfTheCompactGeneration) {
    sim::TSimParams p;
    p.Compact = true;
    const TMemoryImage image = ImageOf(sim::GenerateMemoryImage(p));
    TMemoryCalWords cal;
    // The channel argument counts from 1 while the arrays count from 0, and one call fills one
    // channel only. Channel 1 therefore still holds its initial zeros below.
    ReadFrontEndEntries(image, true, 2, cal);
    ReadGeneratorEntries(image, true, cal);
    ReadAnalogTriggerWords(image, true, cal);
    ReadLevelWords(image, true, cal);
    ReadDoubleRateCorrection(image, true, cal);
    // Channel 2, range 12 at 68 + 11 × 4.
    EXPECT_EQ(cal.FrontEnd[1][11].DacWord, ImageWord(image, 68 + 44));
    EXPECT_EQ(cal.FrontEnd[1][11].Adjust[1], image[68 + 44 + 3]);
    EXPECT_EQ(cal.FrontEnd[1][11].Fixed, 2048);
    EXPECT_EQ(cal.FrontEnd[0][0].DacWord, 0); // channel 1 not read
    // Third entry of 6 bytes, third word in it: 266 + 2 × 6 + 4 = 282.
    EXPECT_EQ(cal.Generator[2].C, ImageSignedWord(image, 266 + 12 + 4));
    EXPECT_EQ(cal.TriggerOffset[0], ImageSignedWord(image, 284));
    EXPECT_EQ(cal.TriggerOffset[11], ImageSignedWord(image, 284 + 22));
    EXPECT_EQ(cal.LevelWord[1], ImageWord(image, 310));
    EXPECT_EQ(cal.DoubleRate[0][0], 10000);
    // Second channel, second word: 312 + 4 + 2 = 318.
    EXPECT_EQ(cal.DoubleRate[1][1], ImageSignedWord(image, 318));
    EXPECT_THROW(ReadFrontEndEntries(image, true, 3, cal), ERangeError);
}

TEST(Eeprom, SectionsOfTheSecondGeneration) {
    sim::TSimParams p;
    p.Compact = false;
    const TMemoryImage image = ImageOf(sim::GenerateMemoryImage(p));
    TMemoryCalWords cal;
    ReadFrontEndEntries(image, false, 1, cal);
    ReadGeneratorEntries(image, false, cal);
    ReadAnalogTriggerWords(image, false, cal);
    ReadLevelWords(image, false, cal);
    // An entry is two level bytes followed by five words, which fills the 12-byte stride.
    const auto& e = cal.FrontEnd[0][2]; // range 3 at 20 + 24
    EXPECT_EQ(e.Level[0], image[44]);
    EXPECT_EQ(e.Level[1], image[45]);
    for (int w = 0; w < 5; ++w)
        EXPECT_EQ(e.Words[w], ImageWord(image, 46 + 2 * w));
    // Row 6, column 14 is the last word of the first table, at 540, directly before the second
    // table at 542.
    EXPECT_EQ(cal.GenTable[0][6][14], ImageWord(image, 332 + 180 + 28));
    EXPECT_EQ(cal.GenTable[1][0][0], ImageWord(image, 542));
    EXPECT_EQ(cal.GenTripleA[2], ImageWord(image, 762));
    EXPECT_EQ(cal.GenTripleB[0], ImageWord(image, 752));
    EXPECT_EQ(cal.GenSingle, -12);
    // Gain and offset alternate in steps of 4 bytes, so the twelfth pair lies at 1054 and 1056.
    EXPECT_EQ(cal.TriggerGain[11], ImageSignedWord(image, 1010 + 44));
    EXPECT_EQ(cal.TriggerOffset[11], ImageSignedWord(image, 1010 + 46));
    EXPECT_EQ(cal.LevelWord[0], 0); // the compact generation's only
}

} // namespace
