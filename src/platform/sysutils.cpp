// Provisional implementation: replaced piece by piece with the exact rules.
#include "platform/sysutils.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

namespace kardeno {

std::string FloatToStr(Extended value) { return FloatToStrF(value, ffGeneral, 15, 0); }

std::string FloatToStrF(Extended value, TFloatFormat format, int precision, int digits) {
    char buf[128];
    std::to_chars_result r;
    if (format == ffFixed)
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, digits);
    else
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
    return std::string(buf, r.ptr);
}

bool TextToFloat(std::string_view text, Extended& value) {
    std::string t = Trim(text);
    if (t.empty()) return false;
    const char* b = t.data();
    if (*b == '+') ++b;
    auto r = std::from_chars(b, t.data() + t.size(), value);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

Extended StrToFloat(std::string_view text) {
    Extended v;
    if (!TextToFloat(text, v))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return v;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

bool TryStrToInt(std::string_view text, int32_t& value) {
    std::string t = Trim(text);
    int base = 10;
    size_t pos = 0;
    bool neg = false;
    if (pos < t.size() && (t[pos] == '-' || t[pos] == '+')) neg = t[pos++] == '-';
    if (pos < t.size() && t[pos] == '$') base = 16, ++pos;
    else if (t.size() > pos + 1 && t[pos] == '0' && (t[pos + 1] == 'x' || t[pos + 1] == 'X'))
        base = 16, pos += 2;
    int64_t v = 0;
    auto r = std::from_chars(t.data() + pos, t.data() + t.size(), v, base);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || pos == t.size()) return false;
    if (neg) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    return true;
}

int32_t StrToInt(std::string_view text) {
    int32_t v;
    if (!TryStrToInt(text, v)) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return v;
}

int32_t StrToIntDef(std::string_view text, int32_t defaultValue) {
    int32_t v;
    return TryStrToInt(text, v) ? v : defaultValue;
}

static void CheckInt64(Extended v) {
    if (std::isnan(v) || std::isinf(v) || v >= 9223372036854775808.0L || v < -9223372036854775808.0L)
        throw ERangeError("Range check error");
}
int64_t Round(Extended value) {
    CheckInt64(value);
    return static_cast<int64_t>(std::nearbyintl(value));
}
int64_t Trunc(Extended value) {
    CheckInt64(value);
    return static_cast<int64_t>(value);
}
Extended Frac(Extended value) { return value - std::truncl(value); }

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (auto& c : r) if (c >= 'a' && c <= 'z') c = char(c - 32);
    return r;
}
std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (auto& c : r) if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return r;
}
bool SameText(std::string_view a, std::string_view b) { return UpperCase(a) == UpperCase(b); }
std::string TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    return std::string(s.substr(i));
}
std::string TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
    return std::string(s.substr(0, n));
}
std::string Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

static std::vector<std::string> g_args;
void SetCommandLine(int argc, char** argv) { g_args.assign(argv, argv + argc); }
std::string ParamStr(int index) {
    return index >= 0 && index < static_cast<int>(g_args.size()) ? g_args[index] : std::string();
}
int ParamCount() { return g_args.empty() ? 0 : static_cast<int>(g_args.size()) - 1; }

namespace {
class TSystemTimeSource : public TTimeSource {
public:
    uint64_t TickMs() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    TDateTime LocalNow() override {
        using namespace std::chrono;
        auto now = system_clock::now();
        time_t t = system_clock::to_time_t(now);
        tm lt{};
        localtime_r(&t, &lt);
        int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
        return EncodeDate(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday) +
               EncodeTime(lt.tm_hour, lt.tm_min, lt.tm_sec, ms);
    }
    void Wait(uint64_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};
TSystemTimeSource g_systemSource;
TTimeSource* g_timeSource = &g_systemSource;
} // namespace

TTimeSource& TimeSource() { return *g_timeSource; }
void SetTimeSource(TTimeSource* source) { g_timeSource = source ? source : &g_systemSource; }
uint64_t GetTickCount64() { return TimeSource().TickMs(); }
uint32_t GetTickCount() { return static_cast<uint32_t>(GetTickCount64()); }
TDateTime Now() { return TimeSource().LocalNow(); }

static bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
static int DaysInMonth(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : d[m - 1];
}
bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    int64_t days = day;
    for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
    int64_t y = year - 1;
    days += y * 365 + y / 4 - y / 100 + y / 400;
    result = static_cast<double>(days - 693594);
    return true;
}
TDateTime EncodeDate(int year, int month, int day) {
    TDateTime r;
    if (!TryEncodeDate(year, month, day, r)) throw EConvertError("Invalid argument to date encode");
    return r;
}
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
        msec > 999)
        return false;
    result = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / 86400000.0;
    return true;
}
TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    TDateTime r;
    if (!TryEncodeTime(hour, minute, second, msec, r)) throw EConvertError("Invalid argument to time encode");
    return r;
}

} // namespace kardeno
