// Dates, times and FormatDateTime.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/sysutils.h"

using namespace kardeno;

namespace {

// The defaulted comparison lets one check cover a whole date, and the stream operator further down
// prints it when the check fails.
struct Ymd {
    int y, m, d;
    bool operator==(const Ymd&) const = default;
};
struct Hmsz {
    int h, n, s, z;
    bool operator==(const Hmsz&) const = default;
};
// The fields start at zero, so nothing left from an earlier call can show up in a result.
Ymd Date(TDateTime v) {
    Ymd r{};
    DecodeDate(v, r.y, r.m, r.d);
    return r;
}
Hmsz Time(TDateTime v) {
    Hmsz r{};
    DecodeTime(v, r.h, r.n, r.s, r.z);
    return r;
}
std::ostream& operator<<(std::ostream& o, const Ymd& v) {
    return o << v.y << '-' << v.m << '-' << v.d;
}
std::ostream& operator<<(std::ostream& o, const Hmsz& v) {
    return o << v.h << ':' << v.n << ':' << v.s << '.' << v.z;
}

// Adds the time as a positive fraction of a day, which is right only from 1899-12-30 on. Noon on
// day 35450 becomes 35450.5. For an earlier date the time has to be subtracted instead, as the
// test of negative values does.
TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0, int z = 0) {
    return EncodeDate(y, m, d) + EncodeTime(h, n, s, z);
}

} // namespace

TEST(Dates, EncodeDateCountsFrom1899) {
    // Day 0 is 1899-12-30, so 1900-01-01 is 2 and the day before the start is -1. The last two
    // rows are the ends of the accepted range, years 1 and 9999. Whole days are exact in a double,
    // so plain equality will do.
    const struct {
        int y, m, d;
        double value;
    } cases[] = {
        {1899, 12, 30, 0},    {1997, 1, 20, 35450}, {1900, 1, 1, 2},         {1899, 12, 29, -1},
        {2000, 2, 29, 36585}, {1, 1, 1, -693593},   {9999, 12, 31, 2958465},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.value) << c.y << '-' << c.m << '-' << c.d;
        EXPECT_EQ(Date(c.value), (Ymd{c.y, c.m, c.d}));
    }
    // 1900 divides by 100 but not by 400, so it has no February 29, while 2000 in the table above
    // has one. The other rows step just outside a month, a day or a year limit.
    const int bad[][3] = {{1900, 2, 29}, {2001, 2, 29}, {2000, 13, 1}, {2000, 0, 1},
                          {2000, 4, 31}, {2000, 1, 0},  {0, 1, 1},     {10000, 1, 1}};
    for (const auto& b : bad) {
        // The marker value shows that a failed try leaves its output alone.
        TDateTime v = 123;
        EXPECT_FALSE(TryEncodeDate(b[0], b[1], b[2], v));
        EXPECT_EQ(v, 123);
        EXPECT_THROW(EncodeDate(b[0], b[1], b[2]), EConvertError);
    }
}

TEST(Dates, EveryDayDecodesToWhatEncodedIt) {
    // Runs on by one for each valid date, so a day skipped or counted twice puts every later
    // comparison off.
    int expected = EncodeDate(1600, 1, 1);
    // These years hold the leap centuries 1600, 2000 and 2400 as well as the common ones between
    // them, such as 1700 and 1900.
    for (int y = 1600; y <= 2400; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= 31; ++d) {
                TDateTime v;
                // Days such as April 31 are passed over without advancing the expected number; v
                // is read only after a successful encode.
                if (!TryEncodeDate(y, m, d, v)) continue;
                ASSERT_EQ(v, expected++) << y << '-' << m << '-' << d;
                // Before 1899-12-30 the time is subtracted.
                ASSERT_EQ(Date(v < 0 ? v - 0.75 : v + 0.75), (Ymd{y, m, d}));
            }
}

TEST(Dates, TimesDecodeToTheMillisecond) {
    // Every second of a day, with the values a clock and a file give.
    const TDateTime day = EncodeDate(2004, 3, 5);
    // Milliseconds 0, 1 and 999 lie next to the second's edges, where a fraction slightly off in
    // binary would decode to the neighbouring second if it were cut instead of rounded.
    for (int s = 0; s < 86400; ++s)
        for (int z : {0, 1, 999}) {
            // Second 3661 becomes 1:01:01.
            Hmsz t{s / 3600, s / 60 % 60, s % 60, z};
            TDateTime v = day + EncodeTime(t.h, t.n, t.s, t.z);
            ASSERT_EQ(Time(v), t);
            ASSERT_EQ(Date(v), (Ymd{2004, 3, 5}));
        }
    EXPECT_EQ(Time(At(2004, 3, 5, 9, 7, 3)), (Hmsz{9, 7, 3, 0}));
    // Just short of midnight rounds to the next day, date and time alike.
    TDateTime late = EncodeDate(2004, 3, 5) + (86400000 - 0.4) / 86400000;
    // The value is 0.4 ms before midnight, nearer to midnight than to 23:59:59.999. The carry has
    // to reach the date too, or the result would be March 5 at 0:00, a whole day early.
    EXPECT_EQ(Date(late), (Ymd{2004, 3, 6}));
    EXPECT_EQ(Time(late), (Hmsz{0, 0, 0, 0}));

    // Each call puts one field just outside its range; an hour of 24 is refused rather than
    // carried into the next day.
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
    EXPECT_THROW(EncodeTime(-1, 0, 0, 0), EConvertError);
}

TEST(Dates, NegativeValuesCountDaysBackAndTimeForward) {
    // The whole part, -1, picks the day and the size of the fraction, 0.25, gives the time: six in
    // the morning of December 29, not six in the evening of the day before.
    EXPECT_EQ(Date(-1.25), (Ymd{1899, 12, 29}));
    EXPECT_EQ(Time(-1.25), (Hmsz{6, 0, 0, 0}));
    // The whole part of -0.5 is 0, so -0.5 and 0.5 both mean noon on 1899-12-30.
    EXPECT_EQ(Date(-0.5), (Ymd{1899, 12, 30}));
    EXPECT_EQ(Time(-0.5), (Hmsz{12, 0, 0, 0}));
    // Day -693593 is the first valid one, and a time on it makes the number smaller without
    // leaving that day.
    EXPECT_EQ(Date(-693593.5), (Ymd{1, 1, 1}));
    const TDateTime old = EncodeDate(1800, 1, 1) - EncodeTime(9, 7, 3, 45);
    EXPECT_EQ(Date(old), (Ymd{1800, 1, 1}));
    EXPECT_EQ(Time(old), (Hmsz{9, 7, 3, 45}));
    // Before year 1, or not a number: zeros.
    EXPECT_EQ(Date(-693594), (Ymd{0, 0, 0}));
    EXPECT_EQ(Date(std::numeric_limits<double>::quiet_NaN()), (Ymd{0, 0, 0}));
    EXPECT_EQ(Time(std::numeric_limits<double>::infinity()), (Hmsz{0, 0, 0, 0}));
}

TEST(Dates, DayOfWeekStartsOnSunday) {
    EXPECT_EQ(DayOfWeek(EncodeDate(1997, 1, 20)), 2); // Monday
    // The time of day must not push the result on to Saturday.
    EXPECT_EQ(DayOfWeek(EncodeDate(2004, 3, 5) + 0.99), 6);
    EXPECT_EQ(DayOfWeek(0), 7);    // 1899-12-30, a Saturday
    // -1.5 is cut towards zero to day -1, a Friday; rounding down would give Thursday.
    EXPECT_EQ(DayOfWeek(-1.5), 6); // 1899-12-29
    EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2);
}

TEST(Dates, NowComesFromTheTimeSource) {
    struct TFixed : TTimeSource {
        uint64_t TickMs() override { return 1234; }
        TDateTime LocalNow() override { return 35450.5; }
        void Wait(uint64_t) override {}
    } fixed;
    // The source is a local object, so it has to be taken out again before the test returns.
    SetTimeSource(&fixed);
    EXPECT_EQ(Now(), 35450.5);
    EXPECT_EQ(GetTickCount64(), 1234u);
    // Null puts the real clock back, which the check against 2020 confirms.
    SetTimeSource(nullptr);
    EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}

// ----------------------------------------------------------- FormatDateTime

namespace {
// Month names, day names and the AM and PM texts keep their defaults.
TFormatSettings English() {
    TFormatSettings fs;
    fs.DateSeparator = '/';
    fs.TimeSeparator = ':';
    fs.ShortDateFormat = "d/mm/yyyy";
    fs.LongDateFormat = "dddd, d mmmm yyyy";
    fs.ShortTimeFormat = "h:nn";
    fs.LongTimeFormat = "hh:nn:ss";
    return fs;
}
} // namespace

TEST(FormatDateTime, Tokens) {
    // The 45 milliseconds tell zzz, padded to 045, from a plain z.
    const TDateTime friday = At(2004, 3, 5, 9, 7, 3, 45);
    const TDateTime afternoon = At(2004, 3, 5, 13, 5, 9);
    // Hour 0 reads as 12 on a 12-hour clock.
    const TDateTime midnight = At(2004, 3, 5, 0, 30);
    // The token m means minutes only straight after an hour token, otherwise the month. The token
    // c gives the short date and long time but drops a time of exactly midnight, and an empty
    // format acts like c.
    const struct {
        const char* format;
        TDateTime value;
        const char* expected;
    } cases[] = {
        {"dd/mm/yyyy hh:mmm:ss", At(2004, 3, 5, 9, 7, 3), "05/03/2004 09:07:03"},
        {"h:mm:ss ampm", afternoon, "1:05:09 PM"},
        {"mmm d yyy", EncodeDate(1997, 1, 20), "Jan 20 1997"},
        {"d/m/y", friday, "5/3/04"},
        {"yy yyyy", EncodeDate(2000, 1, 1), "00 2000"},
        {"yyyy", EncodeDate(5, 1, 1), "0005"},
        {"dddd, mmmm d", friday, "Friday, March 5"},
        {"ddd mmm", friday, "Fri Mar"},
        {"ddddd", friday, "5/03/2004"},
        {"dddddd", friday, "Friday, 5 March 2004"},
        {"hh:nn:ss.zzz z", friday, "09:07:03.045 45"},
        {"t|tt", friday, "9:07|09:07:03"},
        {"c", friday, "5/03/2004 09:07:03"},
        {"c", EncodeDate(2004, 3, 5), "5/03/2004"},
        {"", friday, "5/03/2004 09:07:03"},
        {"HH:MM DD.MM.YYYY", friday, "09:07 05.03.2004"}, // either case
        {"hh mm", friday, "09 07"},
        {"mm hh", friday, "03 09"},     // m before h is the month
        {"h:nn mm", friday, "9:07 03"}, // and after another token too
        {"hh:mm' h 'mm", friday, "09:07 h 03"},
        {"hhh:mmmm:sss", friday, "09:07:03"}, // time parts have two digits at most
        {"h am/pm", midnight, "12 am"},
        {"h AM/PM", afternoon, "1 PM"},
        {"h a/p", afternoon, "1 p"},
        {"hh ampm", midnight, "12 AM"},
        {"h", afternoon, "13"},
        {"h 'am/pm'", afternoon, "13 am/pm"}, // quoted: no 12-hour clock
        {"'dd' \"mm\" dd 'it''s'", friday, "dd mm 05 its"},
        {"aaaa aaa a", friday, "Friday Fri a"},
        {"yyyy-mm-dd x", friday, "2004-03-05 x"},
        {"'unterminated", friday, "unterminated"},
    };
    const TFormatSettings fs = English();
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(c.format, c.value, fs), c.expected) << c.format;
}

TEST(FormatDateTime, SeparatorsAndNamesComeFromTheSettings) {
    TFormatSettings fs = English();
    fs.DateSeparator = '.';
    fs.TimeSeparator = '-';
    fs.ShortDateFormat = "dd/mm/yyyy";
    fs.TimePMString = "nachm.";
    // Month names count from 0, so index 2 is March.
    fs.LongMonthNames[2] = "M\xc3\xa4rz";
    const TDateTime v = At(2004, 3, 5, 13, 5, 9);
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", v, fs), "05.03.2004 13-05");
    EXPECT_EQ(FormatDateTime("ddddd h ampm mmmm", v, fs), "05.03.2004 1 nachm. M\xc3\xa4rz");
    // Patterns that name themselves stop instead of recursing for ever.
    fs.ShortDateFormat = "ddddd|c";
    // The inner ddddd and c both expand to nothing, which leaves just the bar between them.
    EXPECT_EQ(FormatDateTime("ddddd", EncodeDate(2004, 3, 5), fs), "|");
}

TEST(FormatDateTime, SettingsFromTheUsersTimeLocale) {
    const char* saved = std::getenv("LC_ALL");
    // Copied because setenv may invalidate the text getenv returned; afterwards the pointer only
    // tells whether the variable was set.
    std::string savedValue = saved ? saved : "";
    if (!std::setlocale(LC_TIME, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    // The call above only probes whether the locale is installed. Going back to C shows that the
    // German names come from the environment and not from the process's current locale.
    std::setlocale(LC_TIME, "C");

    setenv("LC_ALL", "de_DE.UTF-8", 1);
    LoadFormatSettingsFromLocale();
    TFormatSettings de = FormatSettings();
    EXPECT_EQ(de.LongMonthNames[2], "M\xc3\xa4rz");
    EXPECT_EQ(de.ShortDayNames[0], "So");
    EXPECT_EQ(de.LongDayNames[6], "Samstag");
    EXPECT_EQ(de.DateSeparator, '.');
    EXPECT_EQ(de.ShortDateFormat, "dd/mm/yyyy");
    EXPECT_EQ(de.LongTimeFormat, "hh:nn:ss");
    EXPECT_EQ(de.ShortTimeFormat, "hh:nn");
    // Without a settings argument the global settings just loaded apply.
    EXPECT_EQ(FormatDateTime("ddddd t", At(2004, 3, 5, 9, 7, 3)), "05.03.2004 09:07");
    for (const auto& n : de.LongMonthNames)
        EXPECT_TRUE(IsValidUtf8(n));

    setenv("LC_ALL", "C", 1);
    LoadFormatSettingsFromLocale();
    TFormatSettings c = FormatSettings();
    TFormatSettings defaults;
    EXPECT_EQ(c.ShortDateFormat, defaults.ShortDateFormat);
    EXPECT_EQ(c.LongMonthNames[2], "March");
    EXPECT_EQ(c.TimePMString, "PM");

    // The settings are global, so the environment is restored first and then read again for the
    // tests that follow. A variable that was not set is removed, not left empty.
    if (saved)
        setenv("LC_ALL", savedValue.c_str(), 1);
    else
        unsetenv("LC_ALL");
    LoadFormatSettingsFromLocale();
}
