/*
 * Pins down the shared helpers of the program by tables of inputs and expected results: fixed
 * tables and ordinals, number and date texts, window placement, logarithmic grids, fonts and keys,
 * lines and parabolas. Much of this depends on global state that InitGlobal, FormatSettings,
 * MicroPrefix, byWindowsVersion and SetTimeSource change for the whole process. Tests that touch
 * such state put it back, by a fixture or by hand, so that the result of a test does not depend on
 * which ones ran before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/global.h"
#include "core/iniconst.h"

using namespace kardeno;

namespace {
// NaN and infinity in the Extended type, for the checks that odd input neither hangs nor throws.
constexpr Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();
constexpr Extended kInf = std::numeric_limits<Extended>::infinity();
} // namespace

// ------------------------------------------------------------ enumerations and tables

TEST(GlobalTypes, OrdinalsAndSizes) {
    // Checked at compile time: each of these enumerations must fit in one byte.
    static_assert(sizeof(TMeasureMode) == 1 && sizeof(TMathMode) == 1 && sizeof(TLanguage) == 1);
    EXPECT_EQ(mCh1234, 15);
    EXPECT_EQ(mXY, 16);
    EXPECT_EQ(rmRef1234, 15);
    // Channel sets are bit sets of the ordinal.
    EXPECT_EQ(mCh134, (1 << 0) | (1 << 2) | (1 << 3));
    EXPECT_EQ(rmRef24, (1 << 1) | (1 << 3));
    EXPECT_EQ(mmCh2DivCh1, 21);
    EXPECT_EQ(tsUnknown, 15);
    EXPECT_EQ(tkGlitch, 11);
    EXPECT_EQ(wtCosineTaper, 8);
    EXPECT_EQ(lBahasa, 14);
    EXPECT_EQ(lLastLanguage, 15);
    EXPECT_EQ(dtGenerator, 5);
    EXPECT_EQ(OhmRange2M, 9);
}

// Entry i holds 2 to the power i + 1, except at two places: entry 0 is 1, and entry 15 is 65535 in
// place of 65536. The number therefore has to be looked up and cannot be computed from the index.
TEST(GlobalTables, AveragingNumbersAndGroups) {
    EXPECT_EQ(AveragingNumbers[0], 1);
    EXPECT_EQ(AveragingNumbers[1], 4); // no 2
    EXPECT_EQ(AveragingNumbers[14], 32768);
    EXPECT_EQ(AveragingNumbers[15], 65535);
    EXPECT_EQ(AveragingNumbers[19], 1048576);
    EXPECT_THROW(AveragingNumbers[20], ERangeError);
    EXPECT_THROW(AveragingNumbers[-1], ERangeError);

    for (int code : {9, 10, 11, 12, 17})
        EXPECT_TRUE(KnownInstrumentTypes.Contains(code)) << code;
    // 256 and -1 lie outside a byte; Contains answers false for them and does not throw.
    for (int code : {0, 5, 13, 16, 18, 255, 256, -1})
        EXPECT_FALSE(KnownInstrumentTypes.Contains(code)) << code;
    EXPECT_TRUE(InstrumentGroupB.Contains(14));
    EXPECT_TRUE(InstrumentGroupC.Contains(21));
    EXPECT_TRUE(InstrumentGroupD.Contains(23));
    EXPECT_FALSE(InstrumentGroupD.Contains(21));
    EXPECT_TRUE(InstrumentGroupE.Empty());
    EXPECT_EQ(MaxDisplayGain, 4.0L);
    EXPECT_EQ(MinDisplayGain, 0.25L);
}

TEST(GlobalTables, ProgramColors) {
    // The lowest byte of a TColor is red, so 0x0000B0 is a pure red of 176.
    EXPECT_EQ(ProgramColors[2].Color, 0x0000B0); // maroon is red 176
    EXPECT_EQ(ProgramColorIndex(0x0000B0), 2);
    // Index 0 means not found; the entries start at 1 and run to 20.
    EXPECT_EQ(ProgramColorIndex(0x000080), 0); // the usual maroon is not one of them
    EXPECT_EQ(ProgramColorIndex(0x400098), 20);
    EXPECT_EQ(ProgramColorOfWord("darkpink"), 0x400098);
    EXPECT_EQ(ProgramColorOfWord("ORANGE"), 0x0080FF);
    EXPECT_EQ(ProgramColorOfWord("Brown"), 0x004080);
    EXPECT_EQ(ProgramColorOfWord("Pink"), 0x8000FF);
    EXPECT_FALSE(ProgramColorOfWord("Mauve").has_value());
    EXPECT_EQ(ProgramColorWord(0xC0C0C0), "Silver");
    EXPECT_EQ(ProgramColorWord(0x123456), "");
    // Every word and every colour occurs once.
    for (const TProgramColor& c : ProgramColors) {
        // A lookup returns one entry. If a word or colour stood twice, one of the two entries
        // would get the other's partner back and fail here.
        EXPECT_EQ(ProgramColorOfWord(c.Word), c.Color);
        EXPECT_EQ(ProgramColorWord(c.Color), c.Word);
    }
}

// Names are matched in any case but in full length: "Analog" does not find "Analog external".
TEST(IniVocabulary, WordsAndLookup) {
    EXPECT_EQ(TrigSourceNames[tsAnaExt], "Analog external");
    EXPECT_EQ(TrigSourceNames[tsUnknown], "Unknown");
    EXPECT_EQ(TrigKindNames[tkPulseSmallerM], "PulseSmallerM");
    EXPECT_EQ(ChannelNames[1], "Ch1");
    EXPECT_EQ(ChannelNames[15], "Ch15");
    EXPECT_THROW(ChannelNames[0], ERangeError);

    EXPECT_EQ(IndexOfName(TrigSourceNames, "cH2"), tsCh2);
    EXPECT_EQ(IndexOfName(TrigSourceNames, "ANALOG EXTERNAL"), tsAnaExt);
    EXPECT_EQ(IndexOfName(TrigSourceNames, "Analog"), -1);
    EXPECT_EQ(IndexOfName(TrigKindNames, "glitch"), tkGlitch);
    EXPECT_EQ(IndexOfName(ChannelNames, "ch12"), 12);
    // Not found is one below the first index of the table: 0 here, because the channel names start
    // at 1, but -1 for the trigger sources, which start at 0. A caller has to test against the
    // bound of its own table.
    EXPECT_EQ(IndexOfName(ChannelNames, "Ch16"), 0);
}

// ------------------------------------------------------------ initialization

class GlobalInit : public ::testing::Test {
protected:
    // InitGlobal writes global variables, so after each test a plain screen is set again: 96 dpi,
    // 24 bits of colour and a clip of 1920 by 1080.
    void TearDown() override { InitGlobal(TGlobalScreen{96, 24, TRect(0, 0, 1920, 1080)}); }
};

TEST_F(GlobalInit, ScaledFontSizes) {
    InitGlobal(TGlobalScreen{96, 24, TRect(0, 0, 1920, 1080)});
    EXPECT_TRUE(bStandardDpi);
    for (int n = 1; n <= 72; ++n)
        EXPECT_EQ(ScaledFontSizes[n], n);
    EXPECT_EQ(ScreenClipRect, TRect(0, 0, 1920, 1080));
    EXPECT_THROW(ScaledFontSizes[73], ERangeError);

    // Sizes are scaled by 96 / dpi, here 0.8: 9 gives 7.2 and so 7, 8 gives 6.4 and so 6.
    InitGlobal(TGlobalScreen{120, 24, TRect(-1280, 0, 1920, 1200)});
    EXPECT_FALSE(bStandardDpi);
    EXPECT_EQ(ScaledFontSizes[9], 7);
    EXPECT_EQ(ScaledFontSizes[8], 6);
    EXPECT_EQ(ScaledFontSizes[72], 58); // 57.6
    EXPECT_EQ(ScreenClipRect, TRect(-1280, 0, 1920, 1200));

    // Halves go to the even neighbour; 0 becomes 1.
    InitGlobal(TGlobalScreen{192, 24, TRect()});
    // At 192 dpi each size is halved: 1 gives 0.5, which rounds to 0 and is raised to 1; 3 gives
    // 1.5 and so 2; 5 gives 2.5 and also 2; 9 gives 4.5 and so 4.
    EXPECT_EQ(ScaledFontSizes[1], 1);
    EXPECT_EQ(ScaledFontSizes[3], 2);
    EXPECT_EQ(ScaledFontSizes[5], 2);
    EXPECT_EQ(ScaledFontSizes[9], 4);
    EXPECT_EQ(ScaledFontSizes[2], 1);
}

// The depths stand on both sides of the steps: up to 4 bits, 5 to 8 bits, and 16 bits or more. The
// background alone changes at the first step; at 16 bits all three colours do.
TEST_F(GlobalInit, PanelColorsByDepth) {
    struct Case {
        int depth;
        TColor text, back, alt;
    } cases[] = {
        {1, 0x000000, 0x008080, 0x808080},  {4, 0x000000, 0x008080, 0x808080},
        {5, 0x000000, 0x408080, 0x808080},  {8, 0x000000, 0x408080, 0x808080},
        {16, 0x22332B, 0x77A48E, 0x598871}, {24, 0x22332B, 0x77A48E, 0x598871},
        {32, 0x22332B, 0x77A48E, 0x598871},
    };
    for (const Case& c : cases) {
        InitGlobal(TGlobalScreen{96, c.depth, TRect()});
        EXPECT_EQ(PanelTextColor, c.text) << c.depth;
        EXPECT_EQ(PanelBackColor, c.back) << c.depth;
        EXPECT_EQ(PanelAltTextColor, c.alt) << c.depth;
    }
}

// InitGlobal discards a micro prefix and a version set earlier, so both have to be set after it,
// not before.
TEST_F(GlobalInit, ResetsMicroPrefixAndVersion) {
    MicroPrefix = "u";
    byWindowsVersion = 10;
    InitGlobal(TGlobalScreen{});
    EXPECT_EQ(MicroPrefix, "\u00B5");
    EXPECT_EQ(byWindowsVersion, 0);
}

// ------------------------------------------------------------ numbers and texts

TEST(FormatSIValue, Values) {
    // The value is brought to a number below 1000 with a prefix, and power returns the exponent of
    // that prefix: 12340 gives 12.34, k and 3. The prefixes run from a for 1e-18 to T for 1e12.
    // Beyond them the text is "0", but power still tells the decade, as with 1e-21 and 5e15. The
    // prefix is chosen before rounding, which is why 999.996 becomes 1000.00 and not 1.00k.
    struct Case {
        int decimals;
        Extended value;
        const char* text;
        int power;
    } cases[] = {
        {2, 0.0012, "1.20m", -3},
        {2, 12340, "12.34k", 3},
        {2, -0.5, "-500.00m", -3},
        {2, 0, "0", 0},
        {2, 1e-21, "0", -21},
        {2, 5e15, "0", 15},
        {2, 999.996, "1000.00", 0}, // keeps its prefix
        {1, 47e-6, "47.0\u00B5", -6},
        {0, 1, "1", 0},
        {0, 1000, "1k", 3},
        {-3, 2.5, "2", 0}, // negative decimals count as 0; halves to even
        {3, 1, "1.000", 0},
        {2, 5e12, "5.00T", 12},
        {2, 999e12, "999.00T", 12},
        {2, 1e-18, "1.00a", -18},
        {2, 4.7e-9, "4.70n", -9},
        {2, 2.2e-12, "2.20p", -12},
        {2, 3.3e-15, "3.30f", -15},
        {2, 1.5e6, "1.50M", 6},
        {2, -2.5e9, "-2.50G", 9},
        {15, 999.5, "999.500000000000000", 0},
    };
    for (const Case& c : cases) {
        // A value that no case expects, so a call that leaves power unset is noticed.
        int power = 99;
        EXPECT_EQ(FormatSIValue(c.decimals, c.value, power), c.text)
            << c.decimals << " " << (double)c.value;
        EXPECT_EQ(power, c.power) << (double)c.value;
    }
}

// A quantity: the number, a space, then the prefix and the unit.
TEST(FormatSIQuantity, ASpaceStandsBeforeThePrefixAndUnit) {
    // Taken from the global at run time, so the expected text follows whatever prefix is in force.
    const std::string micro = MicroPrefix;
    struct Case {
        int decimals;
        Extended value;
        const char* unit;
        std::string text;
    } const cases[] = {
        {2, 25641.03L, "Hz", "25.64 kHz"},
        {2, 2.5e6L, "Hz", "2.50 MHz"},
        {2, 0, "Hz", "0 Hz"},
        {2, 999.5L, "Hz", "999.50 Hz"},
        {2, 0.0012L, "s", "1.20 ms"},
        {1, 47e-6L, "V", "47.0 " + micro + "V"},
        {2, -500, "Hz", "-500.00 Hz"},
        {2, 1000, " Hz", "1.00 kHz"}, // the unit's blank dropped
        {30, 123, "Hz", ""},          // no conversion: no text
    };
    // If the number cannot be converted, the result is empty as a whole; a unit standing alone
    // would look like a reading.
    for (const Case& c : cases)
        EXPECT_EQ(FormatSIQuantity(c.decimals, c.value, c.unit), c.text)
            << static_cast<double>(c.value) << c.unit;
}

TEST(FormatSIValue, NonFiniteAndOverlongNeverHangOrThrow) {
    // Dividing infinity by 1000 never makes it smaller, so a scaling loop without a check for such
    // values would not end.
    for (Extended v : {kNaN, kInf, -kInf}) {
        int power = 99;
        EXPECT_EQ(FormatSIValue(2, v, power), "0");
        EXPECT_EQ(power, 0);
    }
    // More decimals than a 64-bit integer holds: the conversion gives up.
    int power = 0;
    EXPECT_EQ(FormatSIValue(30, 123.0, power), "");
    EXPECT_EQ(power, 0);
    // The power is found before the conversion gives up: 0.05 is 50 thousandths, hence -3.
    EXPECT_EQ(FormatSIValue(std::numeric_limits<int>::max(), 0.05, power), "");
    EXPECT_EQ(power, -3);
    // Zero gives "0" whatever the number of decimals, even where another value fails.
    EXPECT_EQ(FormatSIValue(std::numeric_limits<int>::max(), 0), "0");
    // The extremes of the range still end.
    EXPECT_EQ(FormatSIValue(2, std::numeric_limits<Extended>::max()), "0");
    EXPECT_EQ(FormatSIValue(2, std::numeric_limits<Extended>::denorm_min()), "0");
}

TEST(FormatSIValue, MicroPrefixFollowsLanguage) {
    // The prefix is global and is put back at the end. EXPECT does not leave the test on a
    // failure, so the line that restores it is still reached.
    const std::string saved = MicroPrefix;
    MicroPrefix = "mk";
    EXPECT_EQ(FormatSIValue(1, 47e-6), "47.0mk");
    MicroPrefix = saved;
}

TEST(FormatInteger, Styles) {
    // Style 0 ignores the width, 1 fills with blanks, 2 with zeros and 3 writes binary digits;
    // other styles give an empty text. A width that is too small does not cut the number, and a
    // minus sign counts toward it: -42 in five places is -0042. In binary the width counts digits
    // only, and a blank stands before each full group of four: 5 in eight places is " 0000 0101",
    // while 101 without a width has no full group and no blank.
    struct Case {
        int32_t value;
        uint8_t style;
        int32_t width;
        const char* text;
    } cases[] = {
        {5, 3, 0, "101"},
        {5, 3, 8, " 0000 0101"},
        {1, 3, 4, " 0001"},
        {0, 3, 0, "0"},
        {15, 3, 0, " 1111"},
        {16, 3, 0, "1 0000"},
        {-1, 3, 0, " 1111 1111 1111 1111 1111 1111 1111 1111"}, // unsigned
        {42, 0, 5, "42"},
        {-42, 0, 0, "-42"},
        {42, 1, 5, "   42"},
        {42, 1, 1, "42"},
        {-42, 1, 5, "  -42"},
        {42, 2, 5, "00042"},
        {-42, 2, 5, "-0042"},
        {123456, 2, 3, "123456"},
        {42, 7, 5, ""},
        {42, 4, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatInteger(c.value, c.style, c.width), c.text)
            << c.value << " style " << int(c.style) << " width " << c.width;
}

TEST(FloatToFixed, Decimals) {
    EXPECT_EQ(FloatToFixed(2, 3.14159), "3.14");
    // FormatSIValue rounds halves to even and makes 2.5 a 2, so the two routines are not
    // interchangeable.
    EXPECT_EQ(FloatToFixed(0, -2.5), "-3"); // half away from zero
    EXPECT_EQ(FloatToFixed(3, -0.5), "-0.500");
    EXPECT_EQ(FloatToFixed(40, 1), "1.000000000000000000"); // at most 18
}

TEST(GlobalTexts, AmpersandsAndMarks) {
    // Each ampersand goes, a doubled one too, so "&&" leaves two blanks in a row and no literal
    // ampersand.
    EXPECT_EQ(StripAmpersands("&File && E&xit"), "File  Exit");
    EXPECT_EQ(StripAmpersands(""), "");
    EXPECT_EQ(ReplaceChannelMark("Ch# Level", 3), "Ch3 Level");
    EXPECT_EQ(ReplaceChannelMark("Ch# and Ch#", 12), "Ch12 and Ch12");
    EXPECT_EQ(ReplaceChannelMark("none", 2), "none");
    // References are numbered on from the four channels, so the mark shows the index less 4: 6
    // becomes Ref2.
    EXPECT_EQ(ReplaceRefMark("Ref#", 6), "Ref2");
    EXPECT_EQ(ReplaceRefMark("Ref# Color", 8), "Ref4 Color");
}

// ------------------------------------------------------------ dates

class StyledDates : public ::testing::Test {
protected:
    // The format settings are global. They are set to their defaults, so that the system's own
    // separators do not reach the expected texts, and put back afterwards.
    void SetUp() override {
        saved = FormatSettings();
        FormatSettings() = TFormatSettings(); // "/", ":", "AM", "PM", English names
    }
    void TearDown() override { FormatSettings() = saved; }
    static TDateTime At(int h, int n, int s, int ms) {
        // In 5 March the day and the month differ and both have one digit, so their order and a
        // leading zero can be seen in the text.
        return EncodeDate(2004, 3, 5) + EncodeTime(h, n, s, ms);
    }
    TFormatSettings saved;
};

TEST_F(StyledDates, Styles) {
    // The high byte of the style picks the date and the low byte the time: 768 is 0x0300, date 3
    // with time 0. The hundredths are rounded on their own: 994 ms gives 99, while 995 and 996 ms
    // round to 100 and are shown as 00 with the second unchanged.
    struct Case {
        uint16_t style;
        TDateTime moment;
        const char* text;
    } cases[] = {
        {768, At(14, 5, 9, 370), "05/03/2004 14:05:09.37"},
        {769, At(14, 5, 9, 370), "05/03/2004 14:05:09.37"}, // "mmm" after the hour: minutes
        {770, At(14, 5, 9, 370), "05/03/2004 2:05:09.37 PM"},
        {771, At(9, 5, 9, 30), "05/03/2004 09:05:09.03 AM"},
        {768, At(14, 5, 9, 996), "05/03/2004 14:05:09.00"}, // no carry into the seconds
        {768, At(14, 5, 9, 995), "05/03/2004 14:05:09.00"},
        {768, At(14, 5, 9, 994), "05/03/2004 14:05:09.99"},
        {0x0000, At(14, 5, 9, 0), "5/3/04 14:05:09.00"},
        {0x0400, At(14, 5, 9, 0), "3/5/04 14:05:09.00"},
        {0x0800, At(14, 5, 9, 0), "5 Mar 04 14:05:09.00"},
        {0x0B00, At(14, 5, 9, 0), "Mar 5 2004 14:05:09.00"}, // "yyy": four digits
        {0x0C00, At(14, 5, 9, 0), "2004/03/05 14:05:09.00"},
        {0x0D00, At(14, 5, 9, 0), "5/3/04 14:05:09.00"}, // out of range: style 0
        {0x0007, At(14, 5, 9, 0), "5/3/04 14:05:09.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTimeStyled(c.style, c.moment), c.text) << c.style;
}

// The date and the time apart, as the read-outs and the log write them,
// and the time with the milliseconds a file's sample times need.
TEST_F(StyledDates, DateAndTimeApartAndMilliseconds) {
    // Unlike FormatDateTimeStyled, these routines round the moment as a whole. 23:59:59.999 plus
    // 0.6 ms, where a day has 86400000 ms, passes midnight: the time becomes 0:00:00.000 and the
    // date moves on to 6 March, so the two texts still fit together.
    struct Case {
        uint16_t style;
        TDateTime moment;
        int fraction;
        const char* date;
        const char* time;
    } cases[] = {
        {0x0300, At(14, 5, 9, 370), 0, "05/03/2004", "14:05:09"},
        {0x0300, At(14, 5, 9, 611), 3, "05/03/2004", "14:05:09.611"},
        {0x0302, At(14, 5, 9, 611), 3, "05/03/2004", "2:05:09.611 PM"},
        {0x0900, At(23, 59, 59, 999) + 0.6 / 86400000, 3, "6 Mar 2004", "0:00:00.000"}, // rounded
        {0x0C03, At(9, 5, 9, 30), 2, "2004/03/05", "09:05:09.03 AM"},
        {0x0D04, At(9, 5, 9, 30), 0, "5/3/04", "9:05:09"}, // out of range: style 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDateStyled(c.style, c.moment), c.date) << c.style;
        EXPECT_EQ(FormatTimeStyled(c.style, c.moment, c.fraction), c.time) << c.style;
    }
}

// The separators and the texts for the halves of the day come from the system and may have any
// length, so no fixed width can be assumed.
TEST_F(StyledDates, SystemSeparatorsAndAmPmTexts) {
    FormatSettings().DateSeparator = '.';
    FormatSettings().TimeSeparator = '-';
    FormatSettings().TimePMString = "nachm.";
    EXPECT_EQ(FormatDateTimeStyled(0x0302, At(14, 5, 9, 370)), "05.03.2004 2-05-09.37 nachm.");
    FormatSettings().TimeAMString = "";
    FormatSettings().TimePMString = "";
    // With both texts empty the blank meant for them remains and stands before the hundredths.
    EXPECT_EQ(FormatDateTimeStyled(0x0302, At(14, 5, 9, 370)), "05.03.2004 2-05-09 .37");
}

TEST(FixedDates, RoundTrip) {
    // This form is fixed at day-month-year, independent of FormatSettings, so a text written under
    // one system can be read under another.
    const TDateTime moment = EncodeDate(2004, 3, 5) + EncodeTime(9, 7, 3, 0);
    EXPECT_EQ(DateTimeToFixedStr(moment), "05-03-2004 09:07:03");
    EXPECT_DOUBLE_EQ(FixedStrToDateTime("05-03-2004 09:07:03"), moment);
    // Separators are not checked; text after the seconds is ignored.
    EXPECT_DOUBLE_EQ(FixedStrToDateTime("05/03/2004T09.07.03 extra"), moment);
    // 400 ms are dropped; the form has no place for parts of a second.
    EXPECT_EQ(DateTimeToFixedStr(EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 59, 400)),
              "31-12-1999 23:59:59");
    // Before 1899-12-30 the time still counts forward.
    const TDateTime old = FixedStrToDateTime("29-12-1899 06:00:00");
    // Before the zero date the whole part is negative, but the fraction still counts forward from
    // midnight: day -1 and a quarter of a day are stored as -1.25, not -0.75.
    EXPECT_DOUBLE_EQ(old, -1.25);
    EXPECT_EQ(DateTimeToFixedStr(old), "29-12-1899 06:00:00");
}

// Every moment the reader takes, from its first to its last second, is
// written as the text it came from: years with four digits, also before 1000.
TEST(FixedDates, EveryReadableYearWritesBackAsRead) {
    // The list holds the first and last readable seconds, the years around 1000, the zero date
    // itself and a leap day: 996 is divisible by 4 and not by 100.
    for (const char* text : {"01-01-0001 00:00:00", "31-12-0001 23:59:59", "01-03-0099 12:00:00",
                             "30-12-0899 00:00:00", "29-02-0996 23:59:59", "31-12-0999 23:59:59",
                             "01-01-1000 00:00:00", "30-12-1899 00:00:00", "01-07-2026 08:30:15",
                             "31-12-9999 23:59:59"}) {
        SCOPED_TRACE(text);
        const TDateTime moment = FixedStrToDateTime(text);
        EXPECT_EQ(DateTimeToFixedStr(moment), text);
        EXPECT_DOUBLE_EQ(FixedStrToDateTime(DateTimeToFixedStr(moment)), moment);
    }
}

TEST(FixedDates, BadTextsRaise) {
    // Each text has one fault. A sign or a blank in a digit's place must be refused even though a
    // common number parser would accept it, and fields need their full width, so 9:7 and the year
    // 899 fail. February 29 of 900 does not exist, since 900 is divisible by 100 but not by 400.
    for (const char* text : {"31-02-2004 00:00:00", "05-03-2004 09:7:03", "05-03-2004 24:00:00",
                             "05-03-2004 09:07", "", "05-13-2004 09:07:03", "+5-03-2004 09:07:03",
                             " 5-03-2004 09:07:03", "05-03-2004 09:07:60", "31-12-0000 00:00:00",
                             "30-12-899 00:00:00", "29-02-0900 00:00:00"})
        EXPECT_THROW(FixedStrToDateTime(text), EConvertError) << text;
}

// ------------------------------------------------------------ time and drives

namespace {
// A clock that does not sleep: Wait notes the time asked for and moves now forward by it, so a
// test on delays ends at once and can check both.
class RecordingTimeSource : public TTimeSource {
public:
    uint64_t TickMs() override { return now; }
    TDateTime LocalNow() override { return 0; }
    void Wait(uint64_t ms) override {
        waits.push_back(ms);
        now += ms;
    }
    uint64_t now = 1000;
    std::vector<uint64_t> waits;
};
} // namespace

TEST(DelayMs, WaitsOnTheTimeSource) {
    RecordingTimeSource source;
    // The source is installed globally by its address. It has to be taken out again before this
    // local object ends, which is why the expectations come after the reset.
    SetTimeSource(&source);
    DelayMs(25);
    DelayMs(0);
    DelayMs(-5);
    SetTimeSource(nullptr);
    // One entry only: 0 and the negative time must not reach Wait, whose unsigned parameter would
    // turn -5 into a huge delay.
    EXPECT_EQ(source.waits, std::vector<uint64_t>{25});
    EXPECT_EQ(source.now, 1025u);
}

TEST(Drives, ReadyAndOptical) {
    // C and E share the root directory, which exists, so they differ only in the optical flag. The
    // mount point of D does not exist.
    std::vector<TDrive> drives(3);
    drives[0].Letter = 'C';
    drives[0].MountPoint = "/";
    drives[1].Letter = 'D';
    drives[1].MountPoint = "/nonexistent-kardeno-mount";
    drives[2].Letter = 'E';
    drives[2].MountPoint = "/";
    drives[2].Optical = true;
    EXPECT_TRUE(DriveReady('C', drives));
    EXPECT_TRUE(DriveReady('c', drives));
    EXPECT_FALSE(DriveReady('D', drives)); // listed, but its size cannot be read
    EXPECT_FALSE(DriveReady('F', drives));
    EXPECT_FALSE(DriveReady('1', drives));
    EXPECT_FALSE(IsCDRomDrive('C', drives));
    EXPECT_TRUE(IsCDRomDrive('e', drives));
    EXPECT_FALSE(IsCDRomDrive('Z', drives));
    // Called without a list; "?" is no drive letter, so the result does not depend on the drives
    // of the machine.
    EXPECT_FALSE(DriveReady('?'));
}

// ------------------------------------------------------------ placement

TEST(CenterRectOverControl, KeepsTheFormInsideTheClip) {
    // Each expected corner is the control's corner plus half the difference in size, then moved
    // into the clip. Bounds(100, 100, 200, 100) gives 100 + (200 - 300) / 2 = 50 both ways. At
    // 1800 the centred left of 1700 would overrun the right edge and is moved back to 1920 - 300 =
    // 1620. Without a control the form is centred in the clip itself.
    const TRect clip(0, 0, 1920, 1080);
    const TSize form{300, 200};
    struct Case {
        std::optional<TRect> control;
        TPoint at;
    } cases[] = {
        {Bounds(100, 100, 200, 100), {50, 50}},     {Bounds(0, 0, 100, 50), {0, 0}},
        {Bounds(1800, 1000, 100, 50), {1620, 880}}, {std::nullopt, {810, 440}},
        {Bounds(800, 400, 301, 201), {800, 400}},   // 1 div 2 = 0
        {Bounds(800, 400, 297, 197), {799, 399}},   // -3 div 2 = -1: toward zero
        {Bounds(1620, 880, 300, 200), {1620, 880}}, // exactly at the edges
        {Bounds(1621, 881, 300, 200), {1620, 880}},
    };
    for (const Case& c : cases) {
        const TRect r = CenterRectOverControl(form, c.control, clip);
        EXPECT_EQ(TPoint(r.Left, r.Top), c.at) << (c.control ? c.control->Left : -1);
        EXPECT_EQ(r.Width(), 300);
        EXPECT_EQ(r.Height(), 200);
    }
    // A clip that does not start at the origin.
    EXPECT_EQ(
        CenterRectOverControl(form, Bounds(-1300, 10, 10, 10), TRect(-1280, 0, 1920, 1080)).Left,
        -1280);
}

// A box beside a window with read-outs: below it, else above, right or left,
// else the clear place nearest the window's centre, never over a read-out.
TEST(RectClearOf, BesideTheWindowAndClearOfTheReadOuts) {
    // Beside the window the box is centred along the shared side: below a window 520 wide it
    // starts at (520 - 300) / 2 = 110, and right of one 1200 high at (1200 - 120) / 2 = 540. In
    // the gap case the centred top of 540 would reach 660 and cover the read-out that starts at
    // 640, so 520 is the lowest top that fits. The left of 648 is two pixels off the exact centre:
    // the place is near the centre, not exactly on it.
    const TRect clip(0, 0, 1600, 1200);
    const TSize box{300, 120};
    const TRect readOuts = Bounds(10, 40, 500, 600);
    struct Case {
        const char* Name;
        TRect Window;
        std::vector<TRect> Clear;
        std::optional<TPoint> At;
    } const cases[] = {
        {"below", Bounds(0, 0, 520, 700), {readOuts}, TPoint(110, 700)},
        {"above: no room below",
         Bounds(0, 500, 520, 700),
         {Bounds(10, 540, 500, 600)},
         TPoint(110, 380)},
        {"right: the window as high as the screen",
         Bounds(0, 0, 520, 1200),
         {Bounds(10, 40, 500, 1100)},
         TPoint(520, 540)},
        {"left: the window at the right edge",
         Bounds(1080, 0, 520, 1200),
         {Bounds(1090, 40, 500, 1100)},
         TPoint(780, 540)},
        {"a gap between read-outs when the window fills the screen",
         Bounds(0, 0, 1600, 1200),
         {Bounds(0, 0, 1600, 500), Bounds(0, 640, 1600, 560)},
         TPoint(648, 520)},
        {"nowhere", Bounds(0, 0, 1600, 1200), {clip}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::optional<TRect> r = RectClearOf(box, c.Window, c.Clear, clip);
        // ASSERT leaves the test if one side has a place and the other has none, so after the next
        // line both can be read.
        ASSERT_EQ(r.has_value(), c.At.has_value());
        if (!r) continue;
        EXPECT_EQ(TPoint(r->Left, r->Top), *c.At);
        EXPECT_EQ(r->Width(), 300);
        EXPECT_EQ(r->Height(), 120);
    }
}

// ------------------------------------------------------------ maths

TEST(GlobalMaths, Powers) {
    EXPECT_DOUBLE_EQ(Power10(3), 1000.0);
    EXPECT_DOUBLE_EQ(Power10(-2), 0.01);
    EXPECT_DOUBLE_EQ(Power2(10), 1024.0);
    EXPECT_DOUBLE_EQ(Power2(-1), 0.5);
    EXPECT_DOUBLE_EQ(LogBase2(1024), 10.0);
    EXPECT_DOUBLE_EQ(LogBase2(1), 0.0);
}

// The result is the power of ten at or below the value, between 1e-6 and 1e9. Values of 1e10 and
// more do not stop at 1e9 but give 1e-6, just as zero, negative and non-finite ones do. The result
// is therefore positive for all these inputs.
TEST(GlobalMaths, DecadeOf) {
    struct Case {
        Extended value, decade;
    } cases[] = {
        {5e10, 1e-6L}, {1e10, 1e-6L}, {9.99e9, 1e9L}, {1e9, 1e9L},    {0.05, 0.01L},
        {1e-5, 1e-5L}, {9e-6, 1e-6L}, {0, 1e-6L},     {-3, 1e-6L},    {1, 1},
        {999, 100},    {kNaN, 1e-6L}, {kInf, 1e-6L},  {-kInf, 1e-6L}, {20, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecadeOf(c.value), c.decade) << (double)c.value;
}

TEST(GlobalMaths, LogGridPositions) {
    TLogGridPositions p;
    // Filled with 7 first, so that entries set to 0 can be told from entries left alone.
    p.Fill(7);
    // The lines start in the decade at or below the low value, so the first one, at 10, lies left
    // of the origin. Each decade takes nine entries: 10 to 90 fill 1 to 9, 100 to 900 fill 10 to
    // 18, and the last decade ends at entry 36.
    LogGridPositions(300, p, 20, 20000);
    // g = 100 pixels per decade; line v lies at Round(100 log10(v / 20) + 0.5).
    EXPECT_EQ(p[1], -30);  // 10: Round(-29.6)
    EXPECT_EQ(p[2], 0);    // 20: Round(0.5)
    EXPECT_EQ(p[3], 18);   // 30: Round(18.1)
    EXPECT_EQ(p[9], 66);   // 90: Round(65.8)
    EXPECT_EQ(p[10], 70);  // 100: Round(70.4)
    EXPECT_EQ(p[11], 100); // 200: Round(100.5) halves to even
    EXPECT_EQ(p[28], 270); // 10000: Round(270.4)
    EXPECT_EQ(p[29], 300); // 20000: Round(300.5)
    EXPECT_EQ(p[36], 366); // 90000
    for (int i = 37; i <= 70; ++i)
        EXPECT_EQ(p[i], 0) << i;

    // Equal ends leave the array alone.
    TLogGridPositions untouched;
    untouched.Fill(7);
    // A difference of 5e-6 counts as equal. The width is divided by the logarithm of the ratio,
    // which would be almost 0 here.
    LogGridPositions(300, untouched, 20, 20 + 5e-6);
    EXPECT_EQ(untouched[1], 7);
    EXPECT_EQ(untouched[70], 7);

    // At most 70 lines: 1e-5 .. 1e9 has more decades than fit.
    TLogGridPositions wide;
    // 1400 pixels over 14 decades are 100 per decade. Entry 64 is 1 + 7 * 9, the start of the
    // eighth decade, and the 70 entries run out shortly after it.
    LogGridPositions(1400, wide, 1e-5, 1e9);
    EXPECT_EQ(wide[1], 0);         // the line at 1e-5
    EXPECT_NEAR(wide[10], 100, 1); // 100.5 give or take rounding of the logarithm
    EXPECT_NEAR(wide[64], 700, 1); // 1e2: 7 decades up
    EXPECT_GT(wide[70], wide[69]);

    // A high value below the low decade: zeros.
    TLogGridPositions down;
    down.Fill(7);
    LogGridPositions(300, down, 200, 20);
    for (int i = 1; i <= 70; ++i)
        EXPECT_EQ(down[i], 0);

    // Values that are not positive give zeros, no failure.
    TLogGridPositions bad;
    bad.Fill(7);
    EXPECT_NO_THROW(LogGridPositions(300, bad, 0, 100));
    EXPECT_EQ(bad[1], 0);
    EXPECT_NO_THROW(LogGridPositions(300, bad, -5, 100));
    // The ends are just far enough apart not to count as equal, which gives about 1.5e18 pixels
    // per decade. Such positions do not fit in 32 bits, and the call must still not throw.
    EXPECT_NO_THROW(LogGridPositions(65535, bad, 1e8, 1e8 + 1e-5));
}

// ------------------------------------------------------------ fonts and keys

TEST(GlobalFonts, ByLanguage) {
    // The routines write through their second argument and leave it alone when they have no font
    // to offer, so a caller has to preset it. Japanese depends on the Windows version, which is 0
    // here.
    struct Case {
        TLanguage language;
        const char* proportional;
        const char* fixed;
    } cases[] = {
        {lRussian, "Arial Cyr", "Courier New Cyr"},
        {lChinese, "KaiTi_GB2312", "Courier New"},
        {lEnglish, "Arial", "Courier New"},
        {lCzech, "Arial", "Courier New"},
        {lJapanese, "keep", "keep"}, // no Windows version here
    };
    for (const Case& c : cases) {
        std::string p = "keep", f = "keep";
        ProportionalFontName(c.language, p);
        FixedFontName(c.language, f);
        EXPECT_EQ(p, c.proportional) << int(c.language);
        EXPECT_EQ(f, c.fixed) << int(c.language);
    }
    const uint8_t saved = byWindowsVersion;
    for (auto [version, name] :
         {std::pair<uint8_t, const char*>{4, "MS-PRGothic"}, {10, "MS Gothic"}}) {
        // Version 4 gets MS-PRGothic and version 10 MS Gothic, each for both kinds of font.
        byWindowsVersion = version;
        std::string p, f;
        ProportionalFontName(lJapanese, p);
        FixedFontName(lJapanese, f);
        EXPECT_EQ(p, name);
        EXPECT_EQ(f, name);
    }
    byWindowsVersion = saved;
    EXPECT_EQ(WindowsVersionCode(), 0);
}

TEST(KeyCodeOfChar, RussianKeyboard) {
    // Under Russian a capital may come as its Windows-1251 code, 192 to 223, or as Unicode; 193
    // and U+0411 are the same letter and give the same key. Codes just outside that range, 191 and
    // 224, pass unchanged, and so do all codes tested under English that fit in 16 bits. A
    // character beyond 16 bits gives 0.
    struct Case {
        char32_t c;
        TLanguage language;
        uint16_t key;
    } cases[] = {
        {193, lRussian, 188},         {193, lEnglish, 193},     {218, lRussian, 218},
        {220, lRussian, 220},         {192, lRussian, 70},      {223, lRussian, 90},
        {213, lRussian, 219},         {221, lRussian, 222},     {222, lRussian, 190},
        {U'Б', lRussian, 188},        {U'Я', lRussian, 90},     {U'А', lRussian, 70},
        {U'Б', lEnglish, 0x0411},     {U'б', lRussian, 0x0431}, // capitals only
        {191, lRussian, 191},         {224, lRussian, 224},     {'A', lRussian, 'A'},
        {U'\U0001F600', lEnglish, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyCodeOfChar(c.c, c.language), c.key) << uint32_t(c.c) << " " << int(c.language);
}

// ------------------------------------------------------------ lines and parabolas

TEST(Lines, ThroughPointsAndValues) {
    const TLineCoefficients l = LineThroughPoints(0, 1, 2, 5);
    EXPECT_FALSE(l.bVertical);
    EXPECT_EQ(l.Slope, 2);
    EXPECT_EQ(l.Offset, 1);
    EXPECT_EQ(LineValueAt(l, 3), 7);

    const TLineCoefficients v = LineThroughPoints(3, 0, 3, 10);
    EXPECT_TRUE(v.bVertical);
    // For a vertical line Slope holds the x of the line and Offset is 0. LineValueAt then has no y
    // to compute and returns its argument, so callers must look at bVertical first.
    EXPECT_EQ(v.Slope, 3);
    EXPECT_EQ(v.Offset, 0);
    EXPECT_EQ(LineValueAt(v, 42.5L), 42.5L);

    // Large coordinates do not overflow.
    const TLineCoefficients big =
        LineThroughPoints(-2000000000, -2000000000, 2000000000, 2000000000);
    // The difference of the ends is 4000000000, too much for a signed 32-bit integer, so it has to
    // be taken in a wider type.
    EXPECT_EQ(big.Slope, 1);
}

TEST(Lines, Intersections) {
    // y = x and y = 4 - x meet at (2, 2), and the vertical at 3 meets the second line at y = 4 - 3
    // = 1. A vertical line is tried as the first and as the second argument, since its slope
    // cannot go into the usual formula.
    const TLineCoefficients diag = LineThroughPoints(0, 0, 1, 1);
    const TLineCoefficients above = LineThroughPoints(0, 1, 1, 2);
    const TLineCoefficients anti = LineThroughPoints(0, 4, 4, 0);
    const TLineCoefficients v3 = LineThroughPoints(3, 0, 3, 1);
    const TLineCoefficients v3b = LineThroughPoints(3, 5, 3, 9);
    const TLineCoefficients v4 = LineThroughPoints(4, 0, 4, 1);

    TLineIntersection r = IntersectLines(diag, above); // parallel
    EXPECT_FALSE(r.bFound);
    EXPECT_EQ(r.X, 0);
    EXPECT_EQ(r.Y, 0);

    r = IntersectLines(diag, anti);
    EXPECT_TRUE(r.bFound);
    EXPECT_EQ(r.X, 2);
    EXPECT_EQ(r.Y, 2);

    r = IntersectLines(v3, anti);
    EXPECT_TRUE(r.bFound);
    EXPECT_EQ(r.X, 3);
    EXPECT_EQ(r.Y, 1);
    r = IntersectLines(anti, v4);
    EXPECT_TRUE(r.bFound);
    EXPECT_EQ(r.X, 4);
    EXPECT_EQ(r.Y, 0);

    // Two verticals at the same x count as meeting. Y is 3 because LineValueAt hands the x back,
    // so it is no point the lines single out.
    r = IntersectLines(v3, v3b);
    EXPECT_TRUE(r.bFound);
    EXPECT_EQ(r.X, 3);
    EXPECT_EQ(r.Y, 3);
    EXPECT_FALSE(IntersectLines(v3, v4).bFound);
}

TEST(Lines, PointOnSegment) {
    EXPECT_TRUE(PointOnSegment(0, 0, 4, 2, 2, 1));
    EXPECT_TRUE(PointOnSegment(0, 0, 4, 2, 0, 0));  // ends included
    EXPECT_TRUE(PointOnSegment(4, 2, 0, 0, 4, 2));  // either direction
    EXPECT_FALSE(PointOnSegment(0, 0, 4, 2, 6, 3)); // on the line, past the end
    // The comparison has no tolerance: a point one ten-millionth off the line is refused, so
    // computed coordinates may miss a segment they should lie on.
    EXPECT_FALSE(PointOnSegment(0, 0, 4, 2, 2, 1.0000001L));
    // Vertical segments: on it when x matches and y lies between the ends.
    EXPECT_TRUE(PointOnSegment(3, 0, 3, 10, 3, 5));
    EXPECT_TRUE(PointOnSegment(3, 10, 3, 0, 3, 0));
    EXPECT_FALSE(PointOnSegment(3, 0, 3, 10, 3, 11));
    EXPECT_FALSE(PointOnSegment(3, 0, 3, 10, 4, 5));
}

TEST(Parabolas, ThroughPointsAndValues) {
    TParabolaCoefficients p = ParabolaThroughPoints(0, 0, 1, 1, 2, 4);
    EXPECT_EQ(p.A, 1);
    EXPECT_EQ(p.B, 0);
    EXPECT_EQ(p.C, 0);
    EXPECT_EQ(ParabolaValueAt(3, p), 9);

    // The points satisfy the formula: at -1 it gives 2 + 3 + 1 = 6, at 2 it gives 8 - 6 + 1 = 3,
    // at 4 it gives 32 - 12 + 1 = 21. The value at 10 is 200 - 30 + 1 = 171.
    p = ParabolaThroughPoints(-1, 6, 2, 3, 4, 21); // 2x² - 3x + 1
    EXPECT_NEAR(static_cast<double>(p.A), 2, 1e-12);
    EXPECT_NEAR(static_cast<double>(p.B), -3, 1e-12);
    EXPECT_NEAR(static_cast<double>(p.C), 1, 1e-12);
    EXPECT_NEAR(static_cast<double>(ParabolaValueAt(10, p)), 171, 1e-9);

    // Two points with the same x define no parabola, whichever pair it is. All coefficients are
    // then 0, with no separate sign of failure, so a caller cannot tell this from a flat line at
    // 0.
    for (auto q : {ParabolaThroughPoints(1, 1, 1, 2, 3, 4), ParabolaThroughPoints(1, 1, 2, 2, 2, 4),
                   ParabolaThroughPoints(5, 1, 2, 2, 5, 4)}) {
        EXPECT_EQ(q.A, 0);
        EXPECT_EQ(q.B, 0);
        EXPECT_EQ(q.C, 0);
    }
    // Extreme coordinates are computed in floating point, without overflow.
    p = ParabolaThroughPoints(-2000000000, 0, 0, 0, 2000000000, 0);
    EXPECT_EQ(p.A, 0);
}
