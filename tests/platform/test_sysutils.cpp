// Numbers and text. Every number case runs twice: in the C locale and under a
// comma-decimal locale, which must change nothing.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "platform/sysutils.h"

using namespace kardeno;

namespace {

const Extended kNaN = std::numeric_limits<Extended>::quiet_NaN();
const Extended kInf = std::numeric_limits<Extended>::infinity();

// The parameter is a locale name. The locale belongs to the whole process, so TearDown puts "C"
// back for the tests that follow.
class Numbers : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // setlocale returns null for a locale the system lacks. Skipping in SetUp keeps the test
        // body from running under the wrong locale.
        if (!std::setlocale(LC_ALL, GetParam())) GTEST_SKIP() << GetParam() << " not installed";
        if (std::strcmp(GetParam(), "C") != 0) {
            // Without a decimal comma actually in force, the second run would merely repeat the
            // first and prove nothing.
            ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        }
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

INSTANTIATE_TEST_SUITE_P(Locales, Numbers, ::testing::Values("C", "de_DE.UTF-8"),
                         [](const auto& info) {
                             // GoogleTest allows just letters, digits and underscores in these
                             // name suffixes, so "de_DE.UTF-8" cannot be used as it is.
                             return std::string(info.param[0] == 'C' ? "C" : "Comma");
                         });

struct FormatCase {
    Extended value;
    TFloatFormat format;
    // The meaning of digits depends on the format: decimals for ffFixed, the least exponent width
    // for ffExponent and ffGeneral. When ffFixed falls back to scientific form, digits becomes the
    // exponent width there too.
    int precision, digits;
    const char* expected;
};

// FloatToStr rounds to 15 significant digits and drops trailing zeros. Up to 15 integer digits are
// written out, so 999999999999999 stays plain while 1e15, with 16, turns scientific. Negative zero
// loses its sign.
TEST_P(Numbers, FloatToStrGeneral15) {
    const struct {
        Extended value;
        const char* expected;
    } cases[] = {
        {0.0L, "0"},
        {-0.0L, "0"},
        {0.2, "0.2"},
        {0.1, "0.1"}, // a double's 0.1000000000000000055 still prints short
        {-123.456L, "-123.456"},
        {50000000, "50000000"},
        {999999999999999.0L, "999999999999999"},
        {999999999999999.9L, "1E15"}, // the rounding carry adds an integer digit
        {1e15L, "1E15"},
        {1.5e300L, "1.5E300"},
        {1.0L / 3, "0.333333333333333"},
        {2.0L / 3, "0.666666666666667"},
        {0.000123L, "0.000123"},
        {0.0001L, "0.0001"},
        {0.00005L, "0.00005"},
        {0.00001L, "0.00001"},
        {0.000005L, "5E-6"}, // below 0.00001: scientific
        {2.5e-6L, "2.5E-6"},
        {-1.1E4932L, "-1.1E4932"},
        {LDBL_MAX, "1.18973149535723E4932"},
        {kNaN, "NAN"},
        {kInf, "INF"},
        {-kInf, "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value), c.expected) << c.expected;
}

TEST_P(Numbers, FloatToStrF) {
    const FormatCase cases[] = {
        // Fixed: half away from zero on the 18-digit string.
        {1000, ffFixed, 18, 5, "1000.00000"},
        {2.5, ffFixed, 18, 0, "3"},
        {-2.5, ffFixed, 18, 0, "-3"},
        {0.125, ffFixed, 18, 2, "0.13"},
        {0.5, ffFixed, 18, 0, "1"},
        {0.4, ffFixed, 18, 0, "0"},
        {-0.001, ffFixed, 18, 2, "0.00"}, // rounds to zero: no sign
        {0.00001, ffFixed, 18, 5, "0.00001"},
        {20000, ffFixed, 18, 3, "20000.000"},
        {-10000000, ffFixed, 18, 3, "-10000000.000"},
        {1e-20L, ffFixed, 18, 18, "0.000000000000000000"},
        {5e-19L, ffFixed, 18, 18, "0.000000000000000001"},
        {123.456L, ffFixed, 4, 1, "123.5"},
        {99.96L, ffFixed, 18, 1, "100.0"},
        // More integer digits than the precision: scientific, digits as the
        // exponent width.
        {1e20L, ffFixed, 18, 2, "1E20"},
        {1e20L, ffFixed, 18, 3, "1E020"},
        {123456.789L, ffFixed, 4, 2, "1.235E05"},
        // Exponent form: precision digits in all, "+" shown.
        {1234.5L, ffExponent, 6, 2, "1.23450E+03"},
        {0, ffExponent, 4, 2, "0.000E+00"},
        {-1.5e-10L, ffExponent, 3, 0, "-1.50E-10"},
        {9.9999L, ffExponent, 3, 1, "1.00E+1"},
        {-1.1E4932L, ffExponent, 3, 0, "-1.10E+4932"},
        // General: digits is the least exponent width.
        {2.5e-6L, ffGeneral, 15, 2, "2.5E-06"},
        {1e100L, ffGeneral, 15, 4, "1E0100"},
        {1e100L, ffGeneral, 15, 5, "1E100"}, // beyond 4: no padding
        {123.456L, ffGeneral, 3, 0, "123"},
        {123.456L, ffGeneral, 1, 0, "1.2E2"}, // precision is at least 2
        {0.1L, ffGeneral, 30, 0, "0.1"},      // and at most 18
        {1.0L / 3, ffGeneral, 18, 0, "0.333333333333333333"},
        {kNaN, ffFixed, 18, 2, "NAN"},
        {-kInf, ffExponent, 18, 2, "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.expected) << c.expected;
}

// Blanks around the number are accepted, and either side of the point may be empty, though not
// both. Digits and exponent are judged together: thirty decimals with e30 give exactly 1. A value
// too small to hold becomes 0 and is still accepted, whereas one too large is refused, as the next
// test shows.
TEST_P(Numbers, StrToFloatAcceptsTheGrammar) {
    const struct {
        const char* text;
        Extended value;
    } cases[] = {
        {"1.", 1},
        {".5", 0.5},
        {" -2.5E-3 ", -2.5e-3L},
        {"+7", 7},
        {"1e3", 1000},
        {"1E+2", 100},
        {"00012.50", 12.5},
        {"0.000", 0},
        {"0.1", 0.1L},
        {"123456789012345678901234567890", 123456789012345678901234567890.0L},
        {"0.000000000000000000000000000001e30", 1},
        {"1.18973149535723176502E4932", LDBL_MAX},
        {"1E-5000", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // No case expects -99, so a call that returned true without storing a result would be
        // noticed.
        Extended v = -99;
        ASSERT_TRUE(TextToFloat(c.text, v));
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(StrToFloat(c.text), c.value);
    }
    // Below the normal range the value is kept as far as it goes.
    Extended tiny = StrToFloat("1E-4940");
    EXPECT_GT(tiny, 0);
    // The factor is split because 1e4940 itself is beyond the largest Extended: the first product
    // is about 1e-940, the second about 1. The tolerance is wide because values below the normal
    // range carry fewer significant bits.
    EXPECT_NEAR(static_cast<double>(tiny * 1e4000L * 1e940L), 1.0, 1e-6);
}

TEST_P(Numbers, StrToFloatRejectsEverythingElse) {
    // The elements are std::string, not const char*, for the sake of the last one: its embedded
    // NUL would otherwise end the text at "1", which is a valid number.
    const std::string cases[] = {
        "",
        "-",
        ".",
        "1E",
        "1,5",
        "INF",
        "NAN",
        "nan",
        "0x10",
        "1E+",
        "e5",
        "--1",
        "+-1",
        "1.2.3",
        "1 2",
        "\t1",
        "1e5000",
        "-1.2E4933",
        "1.18973149535723176509E4932",
        " ",
        "1e-",
        "1..",
        std::string("1\0", 2),
    };
    for (const auto& text : cases) {
        SCOPED_TRACE("'" + text + "'");
        // A failed TextToFloat must leave the caller's variable alone, so 42 has to survive.
        Extended v = 42;
        EXPECT_FALSE(TextToFloat(text, v));
        EXPECT_EQ(v, 42);
        EXPECT_THROW(StrToFloat(text), EConvertError);
        EXPECT_EQ(StrToFloatDef(text, 7), 7);
    }
    // The loop has already shown that "1,5" throws, so this block is about the wording, which
    // quotes the input unchanged.
    try {
        StrToFloat("1,5");
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'1,5' is not a valid floating point value");
    }
}

// The texts are compared, not the values, because 15 digits may not hold the whole value. LDBL_MAX
// prints as 1.18973149535723E4932, which reads back slightly smaller yet prints the same again.
// The value itself is compared for -1.1E4932, whose two digits lose nothing.
TEST_P(Numbers, FloatTextRoundTrips) {
    const Extended values[] = {-1.1E4932L, 0.2, 2.5e-6L, 1e15L, 123.456L, -0.000123L, LDBL_MAX};
    for (Extended v : values) {
        std::string text = FloatToStr(v);
        SCOPED_TRACE(text);
        // 15 digits give the value back when it has no more.
        EXPECT_EQ(FloatToStr(StrToFloat(text)), text);
    }
    EXPECT_EQ(StrToFloat(FloatToStr(-1.1E4932L)), -1.1E4932L);
    EXPECT_EQ(StrToFloat("-1.1E4932"), -1.1E4932L);
}

// Hexadecimal input, with $ or 0x, may fill all 32 bits and is taken as a bit pattern, so
// $FFFFFFFF is -1, while decimal input must lie within the signed range. The sign goes before the
// prefix: "-$10" is -16, but "0x-1" is refused. A leading blank is accepted, a trailing one is
// not.
TEST_P(Numbers, StrToInt) {
    const struct {
        const char* text;
        int32_t value;
    } good[] = {
        {"0", 0},
        {"-2147483648", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"+12", 12},
        {" 12", 12},
        {"$10", 16},
        {"0x10", 16},
        {"0XfF", 255},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"$7fffffff", INT32_MAX},
        {"007", 7},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToInt(c.text), c.value);
        EXPECT_EQ(StrToIntDef(c.text, 99), c.value);
    }
    const char* bad[] = {
        "",    "-",   "$",     "0x",  "2147483648", "-2147483649", "$100000000",
        "1.0", "12 ", "12abc", "1e3", "--1",        "0x-1",        "9999999999999999999999"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // As with TextToFloat, a refused text must not touch the output variable.
        int32_t v = 5;
        EXPECT_FALSE(TryStrToInt(text, v));
        EXPECT_EQ(v, 5);
        EXPECT_THROW(StrToInt(text), EConvertError);
        EXPECT_EQ(StrToIntDef(text, 99), 99);
    }
    // INT64_MIN has no positive counterpart in 64 bits, so a conversion that simply negated the
    // value first would overflow here.
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(IntToStr(1234567), "1234567");
}

// A tie goes to the even neighbour, so 1.5 and 2.5 both round to 2, while 2.5000000001 is past the
// tie and gives 3. Trunc drops the fraction, so -2.9 gives -2, and Frac keeps the sign of what was
// dropped.
TEST_P(Numbers, RoundIsHalfToEvenTruncTowardZero) {
    const struct {
        Extended value;
        int64_t round, trunc;
    } cases[] = {
        {0.5, 0, 0},
        {1.5, 2, 1},
        {2.5, 2, 2},
        {-2.5, -2, -2},
        {-0.5, 0, 0},
        {-3.5, -4, -3},
        {2.5000000001L, 3, 2},
        {0.49999999999999999995L, 0, 0},
        {-2.9L, -3, -2},
        {9223372036854775807.0L, INT64_MAX, INT64_MAX},
        {-9223372036854775808.0L, INT64_MIN, INT64_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.value));
        EXPECT_EQ(Round(c.value), c.round);
        EXPECT_EQ(Trunc(c.value), c.trunc);
    }
    // NaN and the infinities have no integer value, and the other numbers lie outside the signed
    // 64-bit range. The range is lopsided: -9223372036854775808 was still accepted above, but its
    // positive twin is one too large.
    for (Extended v : {kNaN, kInf, -kInf, 9223372036854775808.0L, -9223372036854775809.0L, 1e19L}) {
        EXPECT_THROW(Round(v), ERangeError);
        EXPECT_THROW(Trunc(v), ERangeError);
    }
    // Half to even can carry beyond the range.
    EXPECT_THROW(Round(9223372036854775807.5L), ERangeError);
    EXPECT_EQ(Frac(-2.25L), -0.25L);
}

// The inline Round against the long-double reference: halves, the values
// next to them, negatives and the ends of the 64-bit range, in the default
// rounding mode and in the three others.
TEST(RoundFastPath, AgreesWithTheReference) {
    std::vector<Extended> values;
    for (Extended base : {0.0L, 1.0L, 2.0L, 3.0L, 1023.0L, 32767.0L, 1e6L, 4503599627370495.0L,
                          4611686018427387903.0L, 9223372036854775806.0L}) {
        for (Extended v : {base, base + 0.5L, base - 0.5L, base + 0.25L, base + 0.75L}) {
            // The immediate neighbours matter most around a half, where the smallest step up or
            // down changes the result. Each base yields five points, each point three values, and
            // each value both signs, thus 30 entries.
            for (Extended w : {v, std::nextafter(v, kInf), std::nextafter(v, -kInf)}) {
                values.push_back(w);
                values.push_back(-w);
            }
        }
    }
    for (Extended v : {1e-4950L, 0.1L, 0.49999999999999999995L, 2.5000000001L, 1e18L, 1e19L,
                       9223372036854775807.0L, 9223372036854775807.5L, 9223372036854775808.0L,
                       -9223372036854775808.0L, -9223372036854775809.0L, kInf, -kInf, kNaN}) {
        values.push_back(v);
        values.push_back(-v);
    }
    // Turns a range error into an empty optional, so that throwing can be compared like a result:
    // the two functions agree if they return the same number or if both throw ERangeError.
    auto outcome = [](int64_t (*round)(Extended), Extended v) -> std::optional<int64_t> {
        try {
            return round(v);
        } catch (const ERangeError&) {
            return std::nullopt;
        }
    };
    // The rounding mode is floating-point state that outlives the test, so it is saved here and
    // restored after the loop. The checks inside are EXPECT, which carry on after a failure; an
    // ASSERT would return early and skip the restore.
    const int saved = std::fegetround();
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (Extended v : values) {
            const auto fast = outcome([](Extended x) { return Round(x); }, v);
            const auto reference = outcome(RoundReference, v);
            // Hexadecimal output shows the exact bits; at the usual decimal precision a value and
            // its neighbour would look the same.
            EXPECT_EQ(fast, reference) << "mode " << mode << " value " << std::hexfloat << v;
        }
    }
    std::fesetround(saved);
    EXPECT_EQ(Round(0.5L), 0);
    EXPECT_EQ(Round(-1.5L), -2);
}

// The value is rounded or truncated first and the result is then checked against the target type.
// So 2147483647.4 still fits int32_t, but 2147483647.5 goes to the even 2147483648 and throws.
// Likewise -32768.9 truncates to a valid int16_t, and -0.4 becomes 0, which an unsigned type can
// hold.
TEST_P(Numbers, RoundToAndTruncToCheckTheTargetType) {
    EXPECT_EQ(RoundTo<int32_t>(2147483647.4L), INT32_MAX);
    EXPECT_THROW(RoundTo<int32_t>(2147483647.5L), ERangeError);
    EXPECT_EQ(TruncTo<int16_t>(-32768.9L), -32768);
    EXPECT_THROW(TruncTo<int16_t>(-32769.0L), ERangeError);
    EXPECT_EQ(RoundTo<uint8_t>(-0.4L), 0);
    EXPECT_THROW(RoundTo<uint8_t>(255.5L), ERangeError);
    EXPECT_THROW(RoundTo<uint32_t>(-1), ERangeError);
    EXPECT_EQ(TruncTo<uint64_t>(9223372036854775807.0L), 9223372036854775807ull);
    EXPECT_THROW(TruncTo<int32_t>(kNaN), ERangeError);
}

} // namespace

// ---------------------------------------------------------------------- text

TEST(Text, AsciiCaseLeavesOtherBytesAlone) {
    EXPECT_EQ(UpperCase("abz\xc3\xa4-Q"), "ABZ\xc3\xa4-Q");
    EXPECT_EQ(LowerCase("ABZ\xc3\x84-q"), "abz\xc3\x84-q");
    EXPECT_TRUE(SameText("Slow IO", "slow io"));
    EXPECT_FALSE(SameText("\xc3\xa4", "\xc3\x84")); // no case folding beyond ASCII
    EXPECT_FALSE(SameText("abc", "abcd"));
    EXPECT_FALSE(SameText("[", "{")); // 0x5B and 0x7B differ by 32 but are no letters
}

TEST(Text, TrimRemovesBlanksAndControlCharacters) {
    // Blanks inside the text stay; just the two ends are trimmed.
    EXPECT_EQ(Trim(" \t\r\n x y \x01"), "x y");
    EXPECT_EQ(TrimLeft("  x "), "x ");
    EXPECT_EQ(TrimRight("  x \n"), "  x");
    EXPECT_EQ(Trim("   "), "");
    // Where char is signed, the bytes of "ä" are negative and so compare below a blank. A trim
    // that compared plain chars would eat the letter.
    EXPECT_EQ(Trim("\xc3\xa4 "), "\xc3\xa4");
}

TEST(Text, Utf8Validity) {
    const struct {
        std::string text;
        bool valid;
        // CharLength also has an answer for malformed text: each byte that is not part of a valid
        // sequence counts as one character. The cut-off "\xe2\x82" therefore has two, and the
        // surrogate three.
        size_t chars;
    } cases[] = {
        {"", true, 0},
        {"abc", true, 3},
        {"a\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80", true, 4}, // a ä € 😀
        {"\xc0\x80", false, 2},                             // overlong NUL
        {"\xe0\x80\x80", false, 3},                         // overlong
        {"\xed\xa0\x80", false, 3},                         // surrogate
        {"\xf4\x90\x80\x80", false, 4},                     // beyond U+10FFFF
        {"\xe2\x82", false, 2},                             // cut short
        {"\x80x", false, 2},                                // stray continuation
        {"caf\xe9", false, 4},                              // Windows-1252 é
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
        EXPECT_EQ(CharLength(c.text), c.chars) << c.text;
    }
}

// Counts are in characters, not bytes: s has 5 characters in 11 bytes, so a cut after 2 keeps 3
// bytes, and the last 2 take 5 bytes. A count beyond the length returns the whole text.
TEST(Text, CutCharsKeepsWholeCharacters) {
    const std::string s = "a\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80z"; // a ä € 😀 z
    EXPECT_EQ(CutChars(s, 0), "");
    EXPECT_EQ(CutChars(s, 1), "a");
    EXPECT_EQ(CutChars(s, 2), "a\xc3\xa4");
    EXPECT_EQ(CutChars(s, 4), "a\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80");
    EXPECT_EQ(CutChars(s, 5), s);
    EXPECT_EQ(CutChars(s, 50), s);
    EXPECT_EQ(CutChars("caf\xe9!", 4), "caf\xe9"); // a stray byte is one character
    // An incomplete sequence is treated as in CharLength, as two characters of one byte each, so
    // the cut falls between them.
    EXPECT_EQ(CutChars("\xe2\x82", 1), "\xe2");
    // The end of a text, as whole characters.
    EXPECT_EQ(LastChars(s, 0), "");
    EXPECT_EQ(LastChars(s, 1), "z");
    EXPECT_EQ(LastChars(s, 2), "\xf0\x9f\x98\x80z");
    EXPECT_EQ(LastChars(s, 4), "\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80z");
    EXPECT_EQ(LastChars(s, 5), s);
    EXPECT_EQ(LastChars(s, 50), s);
}

// The check of the process's own command line has to come before SetCommandLine, which replaces it
// for later calls.
TEST(Text, CommandLine) {
    // Before the program passes it, the command line is the process's own.
    EXPECT_NE(ParamStr(0).find("platform_tests"), std::string::npos);
    const char* argv[] = {"kardeno", "-a", "file.ini"};
    SetCommandLine(3, const_cast<char**>(argv));
    // The program name is parameter 0 and is not counted, so three entries give a count of 2.
    // Indexes outside 0 to 2 yield an empty string instead of an error.
    EXPECT_EQ(ParamCount(), 2);
    EXPECT_EQ(ParamStr(0), "kardeno");
    EXPECT_EQ(ParamStr(2), "file.ini");
    EXPECT_EQ(ParamStr(3), "");
    EXPECT_EQ(ParamStr(-1), "");
}
