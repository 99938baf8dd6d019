// Byte scans of text eight bytes at a time: ASCII runs, ASCII case folding
// and the search for a few single bytes. Each gives what the plain loop over
// the bytes gives; the text layer's hot paths (ini files, names, UTF-8
// checks) use them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kardeno::ascii {

// The first byte of a loaded word is its lowest.
static_assert(std::endian::native == std::endian::little);

inline constexpr uint64_t kOnes = 0x0101010101010101ull;
inline constexpr uint64_t kHighs = 0x8080808080808080ull;

// The eight bytes at p as one word, the first byte lowest.
inline uint64_t Load8(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The high bit of every byte of w that is 0, and of no other byte (no carry
// crosses a byte).
inline uint64_t ZeroBytes(uint64_t w) {
    const uint64_t low7 = ~kHighs;
    return ~(((w & low7) + low7) | w | low7);
}

// The high bit of every byte of w that equals c.
inline uint64_t BytesEqual(uint64_t w, unsigned char c) {
    return ZeroBytes(w ^ (kOnes * c));
}

// w with the bytes 'a'..'z' made 'A'..'Z'; every other byte unchanged.
inline uint64_t UpperCase8(uint64_t w) {
    const uint64_t low7 = w & ~kHighs;
    const uint64_t fromA = low7 + kOnes * (0x80 - 'a');     // high bit: byte >= 'a'
    const uint64_t pastZ = low7 + kOnes * (0x80 - 'z' - 1); // high bit: byte > 'z'
    const uint64_t lower = fromA & ~pastZ & ~w & kHighs;
    return w - (lower >> 2); // 0x80 >> 2 is the 0x20 between the cases
}

inline char UpperCase1(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// The number of bytes before the first byte of 0x80 or more.
inline size_t AsciiPrefix(std::string_view s) {
    const char* p = s.data();
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        const uint64_t high = Load8(p + i) & kHighs;
        if (high) return i + static_cast<size_t>(__builtin_ctzll(high) / 8);
    }
    for (; i < s.size(); ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80) return i;
    return s.size();
}

inline bool IsAscii(std::string_view s) {
    return AsciiPrefix(s) == s.size();
}

// Equal without regard to ASCII case (SameText's rule).
inline bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const size_t n = a.size();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t x = Load8(a.data() + i), y = Load8(b.data() + i);
        if (x != y && UpperCase8(x) != UpperCase8(y)) return false;
    }
    for (; i < n; ++i)
        if (a[i] != b[i] && UpperCase1(a[i]) != UpperCase1(b[i])) return false;
    return true;
}

// The position of the first byte of s that is one of c1, c2 and c3 (give a
// byte twice to look for fewer); npos when there is none.
inline size_t FindByte(std::string_view s, unsigned char c1, unsigned char c2, unsigned char c3) {
    const char* p = s.data();
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        const uint64_t w = Load8(p + i);
        const uint64_t hit = BytesEqual(w, c1) | BytesEqual(w, c2) | BytesEqual(w, c3);
        if (hit) return i + static_cast<size_t>(__builtin_ctzll(hit) / 8);
    }
    for (; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        if (b == c1 || b == c2 || b == c3) return i;
    }
    return std::string_view::npos;
}

// A hash of the name without regard to ASCII case: names that SameText finds
// equal hash alike.
inline size_t NameHash(std::string_view name) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ name.size();
    const char* p = name.data();
    size_t i = 0;
    auto mix = [&h](uint64_t w) {
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    };
    for (; i + 8 <= name.size(); i += 8)
        mix(UpperCase8(Load8(p + i)));
    if (i < name.size()) {
        uint64_t tail = 0;
        std::memcpy(&tail, p + i, name.size() - i);
        mix(UpperCase8(tail));
    }
    return static_cast<size_t>(h);
}

} // namespace kardeno::ascii
