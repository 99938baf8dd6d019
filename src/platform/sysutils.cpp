// Numbers, text, dates and the program's clock. Files and paths live in
// sysutils_files.cpp.
#include "platform/sysutils.h"
#include "platform/asciiscan.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <langinfo.h>
#include <locale.h>
#include <thread>

namespace kardeno {

// ------------------------------------------------------------------- numbers

namespace {

constexpr int kMaxDigits = 18; // significant digits a long double gives
// Stands for no limit on decimals: added even to the smallest long double's exponent, about -4950,
// it leaves far more than 18 digits to keep, so precision alone decides the rounding.
constexpr int kGeneralDecimals = 9999;

// A value as decimal digits: |value| = 0.d1 d2 d3 ... × 10^Exponent. A zero
// has no digits; trailing zeros are never kept.
struct TFloatRec {
    // For 123.45 the digits are 12345 and the exponent is 3; for 0.00123 they are 123 and -2.
    enum Kind { Finite, Infinite, NotANumber } kind = Finite;
    bool negative = false;
    int exponent = 0;
    // 0 means the value is zero; digits beyond count are left over from rounding and must not be
    // read.
    int count = 0;
    char digits[kMaxDigits + 1] = {};
};

// The 18 most significant digits of |value| (finite, non-zero), correctly
// rounded from the exact binary value.
void MostSignificantDigits(Extended value, TFloatRec& rec) {
    char buf[64];
    // The precision argument counts the digits after the point, and one more stands before it,
    // hence kMaxDigits - 1.
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                           kMaxDigits - 1);
    // "d.ddddddddddddddddde+x": read the digits whatever the point is.
    const char* p = buf;
    int n = 0;
    while (p < r.ptr && *p != 'e') {
        if (*p >= '0' && *p <= '9' && n < kMaxDigits) rec.digits[n++] = *p;
        ++p;
    }
    int exp10 = 0;
    if (p < r.ptr) ++p;
    // from_chars takes a minus sign but not a plus, so the plus is stepped over here.
    if (p < r.ptr && *p == '+') ++p;
    std::from_chars(p, r.ptr, exp10);
    // FloatToDecimal may look at any position below kMaxDigits, so all of them must hold a digit.
    while (n < kMaxDigits)
        rec.digits[n++] = '0';
    rec.count = n;
    // The text means d.ddd × 10^x but TFloatRec means 0.ddd, hence one more: 1234.5 is written
    // 1.2345e+03 and gets exponent 4.
    rec.exponent = exp10 + 1;
}

// The digits of value rounded half away from zero to at most precision
// significant digits and at most decimals digits after the point.
TFloatRec FloatToDecimal(Extended value, int precision, int decimals) {
    TFloatRec rec;
    if (std::isnan(value)) {
        rec.kind = TFloatRec::NotANumber;
        return rec;
    }
    if (std::isinf(value)) {
        rec.kind = TFloatRec::Infinite;
        rec.negative = std::signbit(value);
        return rec;
    }
    // Negative zero ends here too and so loses its sign.
    if (value == 0) return rec;
    rec.negative = std::signbit(value);
    MostSignificantDigits(value, rec);

    // keep is how many digits survive. With 2 decimals, 0.004 has exponent -2 and keep 0; its
    // first digit is below 5, so it becomes zero. 0.006 also has keep 0 but rounds up to digit 1
    // with exponent -1, which is 0.01.
    long keep = static_cast<long>(rec.exponent) + decimals;
    if (keep < 0) return TFloatRec{}; // rounds to zero, without a sign
    keep = std::min<long>(keep, precision);
    if (keep < kMaxDigits && rec.digits[keep] >= '5') {
        // The carry turns nines into trailing zeros, which are dropped. 9.996 at 2 decimals keeps
        // 999, carries past the front and becomes digit 1 with exponent 2, that is 10.
        int i = static_cast<int>(keep) - 1;
        while (i >= 0 && rec.digits[i] == '9')
            --i;
        if (i < 0) {
            rec.digits[0] = '1';
            rec.count = 1;
            ++rec.exponent;
        } else {
            ++rec.digits[i];
            rec.count = i + 1;
        }
    } else {
        rec.count = static_cast<int>(std::min<long>(keep, kMaxDigits));
        while (rec.count > 0 && rec.digits[rec.count - 1] == '0')
            --rec.count;
        // A fresh record rather than rec, so that a small negative value rounded away does not
        // print as "-0".
        if (rec.count == 0) return TFloatRec{};
    }
    return rec;
}

// "E", the sign ("+" only when forced) and the exponent with at least
// width digits.
void AppendExponent(std::string& out, const TFloatRec& rec, bool plusSign, int width) {
    // Scientific text has one digit before the point, so its exponent is one less than the
    // record's. Zero has no digits and is written with exponent 0.
    int e = rec.count > 0 ? rec.exponent - 1 : 0;
    out += 'E';
    if (e < 0) {
        out += '-';
        e = -e;
    } else if (plusSign) {
        out += '+';
    }
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, e);
    int len = static_cast<int>(r.ptr - buf);
    if (len < width) out.append(static_cast<size_t>(width - len), '0');
    out.append(buf, r.ptr);
}

std::string InvalidFloat(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid floating point value";
}

std::string InvalidInteger(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid integer value";
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Rounds to the nearest integer, halves to even, whatever the FPU's mode.
long double RoundHalfEven(long double v) {
    long double t = std::trunc(v);
    long double d = std::fabs(v - t); // exact
    // 2.5 truncates to 2, which is even, and stays; 3.5 truncates to 3, which is odd, and becomes
    // 4; -3.5 becomes -4 in the same way.
    if (d > 0.5L || (d == 0.5L && std::fmod(t, 2.0L) != 0)) t += v < 0 ? -1 : 1;
    return t;
}

// The condition is negated so that NaN, for which both comparisons are false, raises as well.
void CheckInt64(long double v) {
    // Both bounds are exact in a long double.
    if (!(v >= -9223372036854775808.0L && v <= 9223372036854775807.0L))
        throw ERangeError("Range check error");
}

} // namespace

std::string FloatToStr(Extended value) {
    // 15 digits hide the usual binary error: the double sum 0.1 + 0.2 comes out as 0.3. The last
    // argument, 0, leaves exponents unpadded.
    return FloatToStrF(value, ffGeneral, 15, 0);
}

// digits has two meanings: the number of decimals for ffFixed, and the least exponent width for
// scientific output, where values outside 0 to 4 mean no padding. Precision and decimals out of
// range are clamped, not refused.
std::string FloatToStrF(Extended value, TFloatFormat format, int precision, int digits) {
    precision = std::clamp(precision, 2, kMaxDigits);
    int decimals = format == ffFixed ? std::clamp(digits, 0, kMaxDigits) : kGeneralDecimals;
    const TFloatRec rec = FloatToDecimal(value, precision, decimals);
    if (rec.kind == TFloatRec::NotANumber) return "NAN";
    if (rec.kind == TFloatRec::Infinite) return rec.negative ? "-INF" : "INF";

    std::string out;
    if (rec.negative) out += '-';
    int next = 0;
    // Past the stored digits this gives '0', which brings back the trailing zeros the record
    // drops: 1200 is stored as 12 with exponent 4.
    auto digit = [&]() { return next < rec.count ? rec.digits[next++] : '0'; };
    auto rest = [&]() {
        out.append(rec.digits + next, rec.digits + rec.count);
        next = rec.count;
    };
    const int expWidth = digits >= 0 && digits <= 4 ? digits : 0;
    // Too many integer digits for the precision: scientific.
    if (format != ffExponent && rec.exponent > precision) format = ffGeneral;

    switch (format) {
    case ffGeneral:
        // At precision 15, 1e15 has exponent 16 and becomes "1E15". 0.00001 has exponent -4 and is
        // still written out, while 0.000001 has -5 and becomes "1E-6".
        if (rec.exponent > precision || rec.exponent < -4) {
            out += digit();
            if (next < rec.count) {
                out += '.';
                rest();
            }
            AppendExponent(out, rec, false, expWidth);
        } else if (rec.exponent <= 0) {
            out += '0';
            // Zero has no digits and comes out as a plain "0".
            if (rec.count > 0) {
                out += '.';
                out.append(static_cast<size_t>(-rec.exponent), '0');
                rest();
            }
        } else {
            for (int i = 0; i < rec.exponent; ++i)
                out += digit();
            if (next < rec.count) {
                out += '.';
                rest();
            }
        }
        break;
    case ffExponent:
        // Fills up to precision digits and forces the exponent's sign: 1234.5 with precision 3 and
        // digits 4 gives "1.23E+0003".
        out += digit();
        out += '.';
        for (int i = 1; i < precision; ++i)
            out += digit();
        AppendExponent(out, rec, true, expWidth);
        break;
    case ffFixed: {
        if (rec.exponent <= 0) out += '0';
        for (int i = 0; i < rec.exponent; ++i)
            out += digit();
        if (decimals > 0) {
            out += '.';
            // A negative exponent stands for zeros right after the point: 0.05 has exponent -1, so
            // one zero goes before its 5. The minimum keeps them within the decimals asked for.
            int zeros = rec.exponent < 0 ? std::min(-rec.exponent, decimals) : 0;
            out.append(static_cast<size_t>(zeros), '0');
            for (int i = zeros; i < decimals; ++i)
                out += digit();
        }
        break;
    }
    }
    return out;
}

// Scans the text into digits and a power of ten and leaves only the last conversion to from_chars.
// The point is '.' whatever the locale, and blanks may stand on both sides. "INF" and "NAN" have
// no digits and fail, so those results of FloatToStr do not read back. value is written only on
// success.
bool TextToFloat(std::string_view text, Extended& value) {
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    // value = 0.sig × 10^exp10, sig without leading zeros.
    std::string sig;
    int64_t exp10 = 0;
    bool anyDigit = false;
    for (; i < n && IsDigit(text[i]); ++i) {
        anyDigit = true;
        if (!sig.empty() || text[i] != '0') sig += text[i];
    }
    // The integer digits set the power of ten and zeros after the point lower it: "0012.5" gives
    // sig 125 and exp10 2, ".05" gives sig 5 and exp10 -1.
    exp10 = static_cast<int64_t>(sig.size());
    if (i < n && text[i] == '.') {
        for (++i; i < n && IsDigit(text[i]); ++i) {
            anyDigit = true;
            if (sig.empty() && text[i] == '0')
                --exp10;
            else
                sig += text[i];
        }
    }
    if (!anyDigit) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
        // An "e" needs at least one digit after it, so "1e" and "1e+" fail.
        if (i == n || !IsDigit(text[i])) return false;
        int64_t e = 0;
        // Once e reaches 10^9 further digits are skipped over, so a very long exponent cannot
        // overflow e.
        for (; i < n && IsDigit(text[i]); ++i)
            if (e < 1000000000) e = e * 10 + (text[i] - '0');
        exp10 += expNegative ? -e : e;
    }
    while (i < n && text[i] == ' ')
        ++i;
    if (i != n) return false;

    while (!sig.empty() && sig.back() == '0')
        sig.pop_back();
    // All digits were zeros. The sign is kept, so "-0" gives negative zero.
    if (sig.empty()) {
        value = negative ? -0.0L : 0.0L;
        return true;
    }
    // The largest long double is 1.19e4932, the smallest 3.6e-4951.
    if (exp10 > 4933) return false;
    // Stays 0 when exp10 is below -4952: a number too small to hold reads as zero, whereas one too
    // large is refused.
    Extended v = 0;
    if (exp10 >= -4952) {
        auto parse = [&](int64_t e, Extended& out) {
            std::string s = "0." + sig + "e" + std::to_string(e);
            return std::from_chars(s.data(), s.data() + s.size(), out);
        };
        auto r = parse(exp10, v);
        if (r.ec == std::errc::result_out_of_range) {
            if (exp10 > 0) return false; // overflow
            // Below the normal range: scale into it and back.
            if (parse(exp10 + 64, v).ec != std::errc()) return false;
            // Undoes the 64 powers of ten added above: 1e-4940 has exp10 -4939, is read as 1e-4876
            // and is brought back here.
            v *= 1e-64L;
        } else if (r.ec != std::errc()) {
            return false;
        }
    }
    value = negative ? -v : v;
    return true;
}

Extended StrToFloat(std::string_view text) {
    Extended v;
    if (!TextToFloat(text, v)) throw EConvertError(InvalidFloat(text));
    return v;
}

Extended StrToFloatDef(std::string_view text, Extended defaultValue) {
    // The default stands in for malformed and for too large text alike.
    Extended v;
    return TextToFloat(text, v) ? v : defaultValue;
}

std::string IntToStr(int64_t value) {
    // The longest result, -9223372036854775808, has 20 characters.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

// Takes decimal, "$" and "0x" forms, with a sign before the prefix. Leading blanks are skipped but
// a trailing one makes it fail, unlike in TextToFloat. On failure value is left as it was.
bool TryStrToInt(std::string_view text, int32_t& value) {
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    unsigned base = 10;
    if (i < n && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Catches an empty text as well as a sign, "$" or "0x" with nothing after it.
    if (i == n) return false;
    // Hexadecimal covers the 32-bit pattern; decimal the signed range.
    const uint64_t limit = base == 16 ? 0xFFFFFFFFull : negative ? 0x80000000ull : 0x7FFFFFFFull;
    uint64_t magnitude = 0;
    for (; i < n; ++i) {
        char c = text[i];
        unsigned d;
        if (c >= '0' && c <= '9')
            d = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        magnitude = magnitude * base + d;
        // Tested after every digit, so magnitude is at most limit when the next digit comes in and
        // the 64-bit product cannot wrap, however long the text.
        if (magnitude > limit) return false;
    }
    uint32_t bits = static_cast<uint32_t>(magnitude);
    // Negates modulo 2^32, which also yields the smallest int32_t from 80000000 hex. Without a
    // sign, "$FFFFFFFF" reads as -1.
    if (negative) bits = 0u - bits;
    value = static_cast<int32_t>(bits);
    return true;
}

int32_t StrToInt(std::string_view text) {
    int32_t v;
    if (!TryStrToInt(text, v)) throw EConvertError(InvalidInteger(text));
    return v;
}

int32_t StrToIntDef(std::string_view text, int32_t defaultValue) {
    int32_t v;
    return TryStrToInt(text, v) ? v : defaultValue;
}

void RaiseRangeError() {
    throw ERangeError("Range check error");
}

int64_t RoundReference(Extended value) {
    if (std::isnan(value)) throw ERangeError("Range check error");
    long double r = RoundHalfEven(value);
    // The range is tested after rounding, since rounding can leave it: 9223372036854775807.5 goes
    // to the even 9223372036854775808 and raises.
    CheckInt64(r);
    return static_cast<int64_t>(r);
}

int64_t Trunc(Extended value) {
    if (std::isnan(value)) throw ERangeError("Range check error");
    long double t = std::trunc(value);
    CheckInt64(t);
    return static_cast<int64_t>(t);
}

Extended Frac(Extended value) {
    // The result has the sign of value: -1.25 gives -0.25. An infinite value gives NaN.
    return value - std::trunc(value);
}

// ---------------------------------------------------------------------- text

std::string UpperCase(std::string_view s) {
    // Only ASCII letters change. The bytes of longer UTF-8 sequences lie outside the tested range,
    // so the sequences stay whole.
    std::string r(s);
    for (auto& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
}

bool SameText(std::string_view a, std::string_view b) {
    return ascii::SameText(a, b);
}

namespace {
bool IsBlank(char c) {
    // Control characters and NUL count as blanks too. Without the cast, UTF-8 bytes would be
    // negative where char is signed and would be trimmed.
    return static_cast<unsigned char>(c) <= ' ';
}
} // namespace

std::string TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    // Stops at b, so text of nothing but blanks gives an empty string.
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

namespace {

// Length of the well-formed UTF-8 sequence at s[i], 0 when there is none
// (stray, overlong, surrogate, beyond U+10FFFF or cut short).
size_t Utf8SequenceLength(std::string_view s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) return 1;
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
    if (c >= 0xC2 && c <= 0xDF)
        len = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        // After E0 a second byte below A0 would be overlong; after ED one above 9F would encode a
        // surrogate, U+D800 to U+DFFF.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
        // U+10FFFF.
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else
        return 0;
    // Has to come before the following bytes are read, or a sequence cut short would be read past
    // its end.
    if (i + len > s.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (size_t k = 2; k < len; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return len;
}

// Bytes of the character at s[i]: a whole sequence, or one stray byte.
size_t CharBytes(std::string_view s, size_t i) {
    size_t len = Utf8SequenceLength(s, i);
    // Taking a stray byte as one character guarantees that the loops built on this move forward.
    return len ? len : 1;
}

} // namespace

bool IsValidUtf8(std::string_view s) {
    // Utf8SequenceLength accepts an ASCII byte as length 1, so the result does not depend on
    // AsciiPrefix covering a whole run.
    for (size_t i = ascii::AsciiPrefix(s); i < s.size(); i += ascii::AsciiPrefix(s.substr(i))) {
        size_t len = Utf8SequenceLength(s, i);
        if (!len) return false;
        i += len;
    }
    return true;
}

size_t CharLength(std::string_view s) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); i += CharBytes(s, i))
        ++count;
    return count;
}

// n counts characters, not bytes, and the cut falls between sequences: "äbc" with n 2 gives "äb",
// which is three bytes. A shorter s comes back whole.
std::string CutChars(std::string_view s, size_t n) {
    size_t i = 0;
    for (size_t count = 0; count < n && i < s.size(); ++count)
        i += CharBytes(s, i);
    return std::string(s.substr(0, i));
}

std::string LastChars(std::string_view s, size_t n) {
    const size_t length = CharLength(s);
    if (length <= n) return std::string(s);
    // The length in bytes of the leading part is the place to cut: with 5 characters and n 2, the
    // first 3 are measured and skipped.
    return std::string(s.substr(CutChars(s, length - n).size()));
}

// ------------------------------------------------------------- command line

namespace {
std::vector<std::string>& Args() {
    // Filled once, at first use, and kept for the life of the program; SetCommandLine later
    // replaces its contents.
    static std::vector<std::string> args = [] {
        // Until the program passes its command line, read it from the system.
        std::vector<std::string> a;
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t start = 0;
        // A NUL ends each argument, so "prog\0-x\0" gives two entries, and an empty argument keeps
        // its place as an empty string. If the file cannot be read the list stays empty.
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == '\0') {
                a.emplace_back(all, start, i - start);
                start = i + 1;
            }
        return a;
    }();
    return args;
}
} // namespace

void SetCommandLine(int argc, char** argv) {
    Args().assign(argv, argv + argc);
}

std::string ParamStr(int index) {
    const auto& a = Args();
    // Index 0 is the program itself. An index out of range gives an empty string and no error.
    return index >= 0 && index < static_cast<int>(a.size()) ? a[static_cast<size_t>(index)]
                                                            : std::string();
}

int ParamCount() {
    const auto& a = Args();
    // The program's own entry is not counted; the test for an empty list keeps the result from
    // being -1.
    return a.empty() ? 0 : static_cast<int>(a.size()) - 1;
}

// --------------------------------------------------------------- time source

namespace {
class TSystemTimeSource : public TTimeSource {
public:
    // The steady clock does not jump when the wall clock is set, so the difference of two readings
    // is a true duration. A single reading has no meaning as a date.
    uint64_t TickMs() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    uint64_t TickNs() override {
        using namespace std::chrono;
        return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    }
    TDateTime LocalNow() override {
        using namespace std::chrono;
        auto now = system_clock::now();
        time_t t = system_clock::to_time_t(now);
        tm lt{};
        localtime_r(&t, &lt);
        // Taken from the same reading as the seconds, so both parts describe one moment.
        int ms =
            static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
        // tm counts years from 1900 and months from 0.
        return EncodeDate(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday) +
               EncodeTime(lt.tm_hour, lt.tm_min, lt.tm_sec, ms);
    }
    void Wait(uint64_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};
TSystemTimeSource g_systemSource;
// Not owned, so a source passed to SetTimeSource must live as long as it is in use. The pointer is
// not null: passing nullptr brings the system source back.
TTimeSource* g_timeSource = &g_systemSource;
} // namespace

TTimeSource& TimeSource() {
    return *g_timeSource;
}
void SetTimeSource(TTimeSource* source) {
    g_timeSource = source ? source : &g_systemSource;
}
uint64_t GetTickCount64() {
    return TimeSource().TickMs();
}
uint32_t GetTickCount() {
    // Wraps to 0 after 2^32 ms, about 49.7 days. The difference of two readings in uint32_t stays
    // right across the wrap if less time than that has passed.
    return static_cast<uint32_t>(GetTickCount64());
}
TDateTime Now() {
    return TimeSource().LocalNow();
}

// ------------------------------------------------------------ dates and times

namespace {

constexpr int64_t kMsPerDay = 86400000;
// This is also the day number of 1899-12-30, the day a TDateTime of 0 stands for.
constexpr int64_t kDateDelta = 693594; // days from 0001-01-01 to 1899-12-31

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : d[m - 1];
}

// Splits a date-time into a day number (1 = 0001-01-01) and milliseconds of
// the day. The value is first rounded to whole milliseconds. Before
// 1899-12-30 the day counts down while the fraction still counts the time
// forward: -1.25 is 1899-12-29 06:00.
bool SplitDateTime(TDateTime dt, int64_t& dayNumber, int64_t& msOfDay) {
    if (!std::isfinite(dt)) return false;
    long double ms = RoundHalfEven(static_cast<long double>(dt) * kMsPerDay);
    // Keeps the cast to int64_t in range; the limit is about 3.2 million years, so a year worked
    // out from it also fits an int.
    if (std::fabs(ms) > 1e17L) return false;
    int64_t t = static_cast<int64_t>(ms);
    // Day and time are split from the absolute value because the time runs forward on both sides
    // of zero: -1.25 is -108000000 ms, which gives day -1 and 21600000 ms.
    int64_t a = t < 0 ? -t : t;
    dayNumber = (t < 0 ? -(a / kMsPerDay) : a / kMsPerDay) + kDateDelta;
    msOfDay = a % kMsPerDay;
    return true;
}

bool DayNumberToDate(int64_t dayNumber, int& year, int& month, int& day) {
    if (dayNumber <= 0) return false;
    // Counts days from 0 and peels off blocks of 400 years (146097 days), 100 years (36524), 4
    // years (1461) and single years (365).
    int64_t d = dayNumber - 1;
    int64_t y = 1 + d / 146097 * 400;
    d %= 146097;
    int64_t i = d / 36524;
    // The last day of a 400-year block divides to 4 but belongs to the fourth century. For
    // 2000-12-31 d is 146096 here, and 146096 / 36524 is 4; without the cap the result would be
    // 2001-01-01.
    if (i == 4) i = 3;
    d -= i * 36524;
    y += i * 100;
    y += d / 1461 * 4;
    d %= 1461;
    i = d / 365;
    // The same for the last day of a 4-year block, the 366th of its leap year: 1460 / 365 is 4.
    if (i == 4) i = 3;
    d -= i * 365;
    y += i;
    year = static_cast<int>(y);
    month = 1;
    // What is left of d is less than the length of the year, so month stops at 12 at the latest.
    while (d >= DaysInMonth(year, month))
        d -= DaysInMonth(year, month++);
    day = static_cast<int>(d) + 1;
    return true;
}

} // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        return false;
    int64_t days = day;
    for (int m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    int64_t y = year - 1;
    // Adds the y full years before this one and their leap days. For 1900-01-01 y is 1899: 693135
    // + 474 - 18 + 4 makes 693595, plus 1 for the day, less kDateDelta gives 2.
    days += y * 365 + y / 4 - y / 100 + y / 400;
    result = static_cast<double>(days - kDateDelta);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime r;
    if (!TryEncodeDate(year, month, day, r)) throw EConvertError("Invalid argument to date encode");
    return r;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result) {
    // 24:00 and second 60 are refused, so the result stays below one whole day.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        msec < 0 || msec > 999)
        return false;
    // The time as a fraction of a day: 06:00 is 21600000 / 86400000, or 0.25.
    result = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / kMsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    TDateTime r;
    if (!TryEncodeTime(hour, minute, second, msec, r))
        throw EConvertError("Invalid argument to time encode");
    return r;
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) {
    // Year, month and day all become 0 for a value that is not finite, too large or before
    // 0001-01-01. MonthName relies on that month 0.
    int64_t dayNumber, ms;
    if (!SplitDateTime(date, dayNumber, ms) || !DayNumberToDate(dayNumber, year, month, day))
        year = month = day = 0;
}

void DecodeTime(TDateTime time, int& hour, int& minute, int& second, int& msec) {
    int64_t dayNumber, ms;
    // A value that cannot be split reads as midnight.
    if (!SplitDateTime(time, dayNumber, ms)) ms = 0;
    hour = static_cast<int>(ms / 3600000);
    minute = static_cast<int>(ms / 60000 % 60);
    second = static_cast<int>(ms / 1000 % 60);
    msec = static_cast<int>(ms % 1000);
}

int DayOfWeek(TDateTime date) {
    int64_t dayNumber, ms;
    if (!SplitDateTime(date, dayNumber, ms)) return 0;
    // Gives 1 for Sunday to 7 for Saturday, with 0 kept for values that cannot be split. Day
    // number 1 is a Monday and gives 2. Adding 7 before the second remainder keeps it from being
    // negative for dates before day 1.
    return static_cast<int>((dayNumber % 7 + 7) % 7) + 1;
}

// ---------------------------------------------------------- format settings

TFormatSettings::TFormatSettings() {
    // English names are the starting point; SettingsFromLocale replaces those for which the locale
    // gives usable text.
    static const char* const shortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char* const longMonths[12] = {"January",   "February", "March",    "April",
                                               "May",       "June",     "July",     "August",
                                               "September", "October",  "November", "December"};
    static const char* const shortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const longDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < 12; ++i) {
        ShortMonthNames[i] = shortMonths[i];
        LongMonthNames[i] = longMonths[i];
    }
    for (int i = 0; i < 7; ++i) {
        ShortDayNames[i] = shortDays[i];
        LongDayNames[i] = longDays[i];
    }
}

namespace {

// Locale text in UTF-8, "" when it cannot be had.
std::string LocaleText(nl_item item, locale_t loc, const std::string& codeset) {
    const char* raw = nl_langinfo_l(item, loc);
    if (!raw) return {};
    std::string text(raw);
    // Text that is already valid UTF-8 is used as it is, without asking what the codeset is
    // called.
    if (IsValidUtf8(text)) return text;
    iconv_t cd = iconv_open("UTF-8", codeset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    // A UTF-8 character takes at most four bytes. Should the room still not do, iconv reports an
    // error and the result is "".
    std::string out(text.size() * 4 + 4, '\0');
    char* in = text.data();
    size_t inLeft = text.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    // Half a name would be worse than none: on "" the caller keeps its default.
    if (r == static_cast<size_t>(-1) || inLeft != 0) return {};
    out.resize(out.size() - outLeft);
    return IsValidUtf8(out) ? out : std::string();
}

// Turns a strftime pattern into our tokens. The first punctuation between
// two fields becomes the separator, written as "/" (dates) or ":" (times).
std::string ConvertStrftime(const std::string& pattern, char sepToken, char& separator,
                            locale_t loc, int depth = 0) {
    // With separator 0 at the start, "%d.%m.%Y" gives "dd/mm/yyyy" and sets separator to '.'.
    std::string out;
    bool afterField = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c != '%') {
            bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            bool punct = c > ' ' && c < 0x7F && !letter && !IsDigit(c) && c != '\'' && c != '"';
            // The first match stays for the whole pattern. separator is a reference, so nested
            // calls for composite fields share it.
            if (afterField && punct && separator == 0) separator = c;
            afterField = false;
            // Tested before the quoting, or the "/" in "%m/%d/%y" would come out as quoted text.
            // Other letters, "/" and ":" are quoted because FormatDateTime would read them as
            // tokens, and a quote is wrapped in the other kind of quote.
            if (c == separator && separator != 0)
                out += sepToken;
            else if (letter || c == '/' || c == ':')
                out += std::string("\"") + c + "\"";
            else if (c == '"')
                out += "'\"'";
            else if (c == '\'')
                out += "\"'\"";
            else
                out += c;
            continue;
        }
        // Flags, width and the E/O modifiers do not change our tokens.
        while (i + 1 < pattern.size() && std::strchr("-_0^#EO123456789", pattern[i + 1]))
            ++i;
        // A lone "%" at the end of the pattern is dropped.
        if (++i >= pattern.size()) break;
        std::string token;
        switch (pattern[i]) {
        case 'd':
            token = "dd";
            break;
        case 'e':
            token = "d";
            break;
        case 'm':
            token = "mm";
            break;
        case 'y':
            token = "yy";
            break;
        case 'Y':
            token = "yyyy";
            break;
        case 'b':
        case 'h':
            token = "mmm";
            break;
        case 'B':
            token = "mmmm";
            break;
        case 'a':
            token = "ddd";
            break;
        case 'A':
            token = "dddd";
            break;
        // The 24-hour and 12-hour fields share a token, because FormatDateTime picks the 12-hour
        // clock when an am/pm token follows.
        case 'H':
        case 'I':
            token = "hh";
            break;
        case 'k':
        case 'l':
            token = "h";
            break;
        case 'M':
            // Minutes are written "nn", as "mm" means the month unless it comes after an hour
            // token.
            token = "nn";
            break;
        case 'S':
            token = "ss";
            break;
        case 'p':
        case 'P':
            token = "ampm";
            break;
        case '%':
            token = "%";
            break;
        case 'D':
        case 'F':
        case 'T':
        case 'R':
        case 'r': {
            // Ends the recursion if a locale's own am/pm time pattern contains %r again.
            if (depth > 2) break;
            std::string sub = pattern[i] == 'D'   ? "%m/%d/%y"
                              : pattern[i] == 'F' ? "%Y-%m-%d"
                              : pattern[i] == 'T' ? "%H:%M:%S"
                              : pattern[i] == 'R' ? "%H:%M"
                                                  : std::string(nl_langinfo_l(T_FMT_AMPM, loc));
            token = ConvertStrftime(sub, sepToken, separator, loc, depth + 1);
            break;
        }
        // A field with no token of ours, such as %Z or %j, is left out.
        default:
            break;
        }
        out += token;
        // Punctuation after a field that was left out is not taken as the separator.
        afterField = !token.empty();
    }
    return out;
}

// The locale name LC_TIME comes from, as the C library would choose it.
std::string TimeLocaleName() {
    for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* v = std::getenv(var);
        // A variable that is set but empty counts as unset, and the search goes on to the next.
        if (v && *v) return v;
    }
    return {};
}

TFormatSettings SettingsFromLocale() {
    TFormatSettings fs;
    std::string name = TimeLocaleName();
    // The plain C locales, "C.UTF-8" included, keep the built-in defaults, as does a system with
    // no locale set.
    if (name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0) return fs;
    // A separate locale object leaves the process-wide locale alone, so other C library calls do
    // not change their behaviour.
    locale_t loc = newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (!loc) return fs;
    const char* cs = nl_langinfo_l(CODESET, loc);
    std::string codeset = cs ? cs : "";
    // Empty text leaves the default in place, for instance where a locale has no am/pm strings.
    auto set = [&](std::string& field, nl_item item) {
        std::string t = LocaleText(item, loc, codeset);
        if (!t.empty()) field = t;
    };
    // Adding i relies on the constants of a group following one another, as they do in glibc.
    for (int i = 0; i < 12; ++i) {
        set(fs.ShortMonthNames[i], ABMON_1 + i);
        set(fs.LongMonthNames[i], MON_1 + i);
    }
    for (int i = 0; i < 7; ++i) {
        set(fs.ShortDayNames[i], ABDAY_1 + i);
        set(fs.LongDayNames[i], DAY_1 + i);
    }
    set(fs.TimeAMString, AM_STR);
    set(fs.TimePMString, PM_STR);

    char dateSep = 0;
    std::string date = ConvertStrftime(nl_langinfo_l(D_FMT, loc), '/', dateSep, loc);
    // A pattern without both a day and a month is not taken over, and its separator is then
    // ignored too.
    if (date.find('d') != std::string::npos && date.find('m') != std::string::npos) {
        fs.ShortDateFormat = date;
        if (dateSep) fs.DateSeparator = dateSep;
    }
    char timeSep = 0;
    std::string time = ConvertStrftime(nl_langinfo_l(T_FMT, loc), ':', timeSep, loc);
    if (time.find('h') != std::string::npos && time.find("nn") != std::string::npos) {
        fs.LongTimeFormat = time;
        // The short form leaves out the seconds.
        std::string shortTime = time;
        size_t s = shortTime.find("ss");
        if (s != std::string::npos) {
            // The separator before the seconds goes with them: "hh:nn:ss ampm" becomes "hh:nn
            // ampm".
            size_t from = s > 0 && shortTime[s - 1] == ':' ? s - 1 : s;
            shortTime.erase(from, s + 2 - from);
        }
        fs.ShortTimeFormat = shortTime;
        if (timeSep) fs.TimeSeparator = timeSep;
    }
    // The strings from nl_langinfo_l belong to loc, so this has to come after their last use.
    freelocale(loc);
    return fs;
}

} // namespace

TFormatSettings& FormatSettings() {
    // Read from the environment at first use and then shared by the whole program. The first
    // initialisation is thread-safe; later changes through the reference are not locked.
    static TFormatSettings settings = SettingsFromLocale();
    return settings;
}

void LoadFormatSettingsFromLocale() {
    // Assigns into the same object, so references already handed out stay valid, but changes the
    // program made to the settings are lost.
    FormatSettings() = SettingsFromLocale();
}

// ---------------------------------------------------------- FormatDateTime

namespace {

// Formats one value in one run. Append reads the pattern from left to right and adds to out_, and
// the date and time are each decoded once, when a token first needs them. Run moves out_ away, so
// a new object is needed for the next text.
class TDateTimeFormatter {
public:
    TDateTimeFormatter(TDateTime value, const TFormatSettings& fs) : value_(value), fs_(fs) {}

    std::string Run(std::string_view format) {
        Append(format.empty() ? std::string_view("C") : format, 0);
        return std::move(out_);
    }

private:
    TDateTime value_;
    // Held by reference, so the settings must outlive the formatter.
    const TFormatSettings& fs_;
    std::string out_;
    bool dateDecoded_ = false, timeDecoded_ = false;
    int year_ = 0, month_ = 0, day_ = 0;
    int hour_ = 0, minute_ = 0, second_ = 0, msec_ = 0;

    void GetDate() {
        if (!dateDecoded_) DecodeDate(value_, year_, month_, day_);
        dateDecoded_ = true;
    }
    void GetTime() {
        if (!timeDecoded_) DecodeTime(value_, hour_, minute_, second_, msec_);
        timeDecoded_ = true;
    }
    void Number(int value, int minDigits) {
        char buf[16];
        auto r = std::to_chars(buf, buf + sizeof buf, value);
        int len = static_cast<int>(r.ptr - buf);
        // Pads but does not cut: 7 with minDigits 2 gives "07", and 123 stays "123".
        if (len < minDigits) out_.append(static_cast<size_t>(minDigits - len), '0');
        out_.append(buf, r.ptr);
    }
    void MonthName(const std::string* names) {
        GetDate();
        // A value that decoded to no date has month 0 and adds no name.
        if (month_ >= 1 && month_ <= 12) out_ += names[month_ - 1];
    }
    void DayName(const std::string* names) {
        int dow = DayOfWeek(value_);
        if (dow >= 1 && dow <= 7) out_ += names[dow - 1];
    }
    static bool StartsWithNoCase(std::string_view s, size_t at, std::string_view prefix) {
        // at must not lie beyond the end of s, or the unsigned subtraction would wrap. Callers
        // pass the position of a character in s.
        return s.size() - at >= prefix.size() && SameText(s.substr(at, prefix.size()), prefix);
    }

    // Nested patterns (ddddd, t, c) go one level deep at most.
    void Append(std::string_view f, int level) {
        // Stops a short date format that contains "ddddd" and so refers to itself.
        if (level >= 2) return;
        char lastToken = ' ';
        // Local to one Append call, so a nested time format decides for itself which clock it
        // uses.
        bool twelveHour = false;
        size_t i = 0;
        while (i < f.size()) {
            const char starter = f[i++];
            char token =
                starter >= 'a' && starter <= 'z' ? static_cast<char>(starter - 32) : starter;
            // Punctuation and quoted text leave lastToken alone, so in "hh:mm" the H is still
            // remembered and "mm" means minutes. In "hh:mm:ss mm" the last token before the second
            // "mm" is S, and it means the month.
            if (token >= 'A' && token <= 'Z') {
                // An "m" run right after an hour token is minutes.
                if (token == 'M' && lastToken == 'H') token = 'N';
                lastToken = token;
            }
            // Measures the run of the same character, case included; one is added because the
            // first was already taken. "yyyy" gives 4, while "Dd" is two separate tokens.
            auto count = [&]() {
                size_t start = i;
                while (i < f.size() && f[i] == starter)
                    ++i;
                return static_cast<int>(i - start) + 1;
            };
            switch (token) {
            case 'Y': {
                int n = count();
                GetDate();
                // 2005 gives "05" for one or two letters and "2005" for three or more.
                if (n <= 2)
                    Number(year_ % 100, 2);
                else
                    Number(year_, 4);
                break;
            }
            case 'M': {
                int n = count();
                GetDate();
                if (n <= 2)
                    Number(month_, n);
                else
                    MonthName(n == 3 ? fs_.ShortMonthNames : fs_.LongMonthNames);
                break;
            }
            case 'D': {
                int n = count();
                if (n <= 2) {
                    GetDate();
                    Number(day_, n);
                } else if (n == 3)
                    DayName(fs_.ShortDayNames);
                else if (n == 4)
                    DayName(fs_.LongDayNames);
                else if (n == 5)
                    Append(fs_.ShortDateFormat, level + 1);
                else
                    Append(fs_.LongDateFormat, level + 1);
                break;
            }
            case 'H': {
                int n = count();
                GetTime();
                // A 12-hour clock when the next "a" of the pattern starts an
                // am/pm token (before any further hour token).
                bool quoted = false;
                for (size_t p = i; p < f.size(); ++p) {
                    char c = f[p];
                    if ((c == 'a' || c == 'A') && !quoted) {
                        if (StartsWithNoCase(f, p, "AM/PM") || StartsWithNoCase(f, p, "A/P") ||
                            StartsWithNoCase(f, p, "AMPM"))
                            twelveHour = true;
                        break;
                    }
                    if (c == 'h' || c == 'H') break;
                    if (c == '\'' || c == '"') quoted = !quoted;
                }
                int h = hour_;
                // Hour 0 shows as 12 and 13 to 23 as 1 to 11, while 12 stays 12.
                if (twelveHour) {
                    if (h == 0)
                        h = 12;
                    else if (h > 12)
                        h -= 12;
                }
                Number(h, std::min(n, 2));
                break;
            }
            case 'N': {
                int n = count();
                GetTime();
                Number(minute_, std::min(n, 2));
                break;
            }
            case 'S': {
                int n = count();
                GetTime();
                Number(second_, std::min(n, 2));
                break;
            }
            case 'Z': {
                int n = count();
                GetTime();
                // 7 ms gives "7" for "z" and "007" for "zzz"; a longer run counts as three.
                Number(msec_, std::min(n, 3));
                break;
            }
            case 'T': {
                int n = count();
                Append(n == 1 ? fs_.ShortTimeFormat : fs_.LongTimeFormat, level + 1);
                break;
            }
            case 'A': {
                GetTime();
                const size_t at = i - 1;
                if (StartsWithNoCase(f, at, "AM/PM")) {
                    // Copies the pattern's own letters and so keeps their case: at 15:00 "am/pm"
                    // gives "pm" and "AM/PM" gives "PM". The first letter is already taken, so i
                    // moves on by 4 and not 5.
                    out_ += f.substr(hour_ >= 12 ? at + 3 : at, 2);
                    i += 4;
                    twelveHour = true;
                } else if (StartsWithNoCase(f, at, "A/P")) {
                    out_ += f[hour_ >= 12 ? at + 2 : at];
                    i += 2;
                    twelveHour = true;
                } else if (StartsWithNoCase(f, at, "AMPM")) {
                    out_ += hour_ < 12 ? fs_.TimeAMString : fs_.TimePMString;
                    i += 3;
                    twelveHour = true;
                } else if (StartsWithNoCase(f, at, "AAAA")) {
                    // Tested before "AAA", or four letters would give the short name followed by a
                    // stray "a".
                    DayName(fs_.LongDayNames);
                    i += 3;
                } else if (StartsWithNoCase(f, at, "AAA")) {
                    DayName(fs_.ShortDayNames);
                    i += 2;
                } else {
                    // An "a" that starts none of these tokens is ordinary text.
                    out_ += starter;
                }
                break;
            }
            case 'C': {
                // Called to step over the rest of a run such as "ccc"; the length does not matter.
                count();
                Append(fs_.ShortDateFormat, level + 1);
                GetTime();
                // At midnight the date stands alone. Milliseconds are not looked at, so
                // 00:00:00.500 shows no time either.
                if (hour_ != 0 || minute_ != 0 || second_ != 0) {
                    out_ += ' ';
                    Append(fs_.LongTimeFormat, level + 1);
                }
                break;
            }
            case '/':
                // A separator of 0 adds nothing, which keeps a NUL out of the text.
                if (fs_.DateSeparator) out_ += fs_.DateSeparator;
                break;
            case ':':
                if (fs_.TimeSeparator) out_ += fs_.TimeSeparator;
                break;
            case '\'':
            case '"': {
                // The text runs to the next quote of the same kind, so the other kind can stand
                // inside it. Without a closing quote the rest of the pattern is literal.
                size_t end = f.find(starter, i);
                if (end == std::string_view::npos) end = f.size();
                out_ += f.substr(i, end - i);
                i = end < f.size() ? end + 1 : end;
                break;
            }
            default:
                out_ += starter;
                break;
            }
        }
    }
};

} // namespace

std::string FormatDateTime(std::string_view format, TDateTime value, const TFormatSettings& fs) {
    return TDateTimeFormatter(value, fs).Run(format);
}

std::string FormatDateTime(std::string_view format, TDateTime value) {
    // Uses the shared settings as they are at the time of the call.
    return FormatDateTime(format, value, FormatSettings());
}

} // namespace kardeno
