// The word-at-a-time scans give what a plain loop over the bytes gives, for
// every byte value at every place of a word and in the tail after the words.
#include "platform/asciiscan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kardeno {
namespace {

// Checks the ascii scanning functions against simple loops that look at one byte at a time and
// supply the expected answers. One test moves a changed byte through texts of chosen lengths, the
// other gives pseudo-random texts to both sides. UpperByte folds only a to z, so bytes from 0x80
// up compare by value, and the case-insensitive checks rest on that rule.
char UpperByte(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

size_t PlainAsciiPrefix(const std::string& s) {
    // The cast below matters where char is signed: byte 0x80 would read as -128 there and never
    // reach the limit.
    for (size_t i = 0; i < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80) return i;
    return s.size();
}

bool PlainSameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperByte(a[i]) != UpperByte(b[i])) return false;
    return true;
}

size_t PlainFind(const std::string& s, char a, char b, char c) {
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == a || s[i] == b || s[i] == c) return i;
    return std::string::npos;
}

TEST(AsciiScan, EveryByteAtEveryPlaceAsThePlainLoop) {
    // The lengths lie around multiples of eight; 19, for example, is two groups of eight and a
    // tail of three.
    for (size_t length : {1u, 7u, 8u, 9u, 16u, 19u})
        for (size_t at = 0; at < length; ++at)
            for (int b = 0; b < 256; ++b) {
                std::string s(length, 'm');
                s[at] = static_cast<char>(b);
                std::string upper = s;
                for (char& c : upper)
                    c = UpperByte(c);
                SCOPED_TRACE(testing::Message()
                             << "length " << length << ", byte " << b << " at " << at);
                EXPECT_EQ(ascii::AsciiPrefix(s), PlainAsciiPrefix(s));
                EXPECT_TRUE(ascii::SameText(s, upper));
                EXPECT_EQ(ascii::NameHash(s), ascii::NameHash(upper));
                std::string other = s;
                // Flipping 0x20 turns 'a' into 'A', which must still match, but '@' into '`',
                // which must not.
                other[at] = static_cast<char>(b ^ 0x20);
                EXPECT_EQ(ascii::SameText(s, other), PlainSameText(s, other));
                EXPECT_EQ(ascii::FindByte(s, '\r', '\n', '\0'), PlainFind(s, '\r', '\n', '\0'));
            }
}

TEST(AsciiScan, RandomTextsAsThePlainLoop) {
    std::mt19937 rng(7);
    const std::string alphabet =
        std::string("aZz{@`\r\n\x7f\x80\xc3\xa9 =", 15) + std::string(1, '\0');
    for (int n = 0; n < 20000; ++n) {
        std::string a, b;
        const size_t length = rng() % 40;
        for (size_t i = 0; i < length; ++i) {
            a += alphabet[rng() % alphabet.size()];
            // Three draws in four copy a's byte in upper case, so short pairs often match and long
            // ones mostly differ somewhere.
            b += rng() % 4 ? UpperByte(a.back()) : alphabet[rng() % alphabet.size()];
        }
        ASSERT_EQ(ascii::AsciiPrefix(a), PlainAsciiPrefix(a)) << a;
        ASSERT_EQ(ascii::SameText(a, b), PlainSameText(a, b)) << a << " / " << b;
        // Different texts may share a hash, so only matching ones are held to equal hashes.
        if (PlainSameText(a, b)) {
            ASSERT_EQ(ascii::NameHash(a), ascii::NameHash(b));
        }
        ASSERT_EQ(ascii::FindByte(a, '=', '=', '\r'), PlainFind(a, '=', '=', '\r')) << a;
    }
}

} // namespace
} // namespace kardeno
