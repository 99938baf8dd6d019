// Times around the hour and the day, as the axes and read-outs show them.
#include "core/timetext.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kardeno;

namespace {

// Around the hour and the day: below an hour (as rounded) a time keeps its
// prefix; from an hour on it reads in hours, minutes and seconds, rounded
// once so that no field reads 60, and hours go on past a day.
TEST(TimeValueText, HoursMinutesAndSecondsFromAnHourOn) {
    const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
    const Extended inf = std::numeric_limits<Extended>::infinity();
    struct Case {
        int decimals;
        Extended seconds;
        const char* text;
    } cases[] = {
        {2, 3599.99L, "3.60ks"},
        {2, 3599.994L, "3.60ks"},
        {2, 3599.996L, "1h 00m 00.00s"},
        {0, 3599.4L, "4ks"},
        {0, 3599.5L, "1h 00m 00s"},
        {2, 3600, "1h 00m 00.00s"},
        {2, -3600, "-1h 00m 00.00s"},
        {1, 3661.25L, "1h 01m 01.2s"},
        {3, 7199.9996L, "2h 00m 00.000s"},
        {0, 6552, "1h 49m 12s"},
        {0, -6552, "-1h 49m 12s"},
        {0, 65520, "18h 12m 00s"},
        {0, 86399.4L, "23h 59m 59s"},
        {0, 86399.6L, "24h 00m 00s"},
        {2, 86400, "24h 00m 00.00s"},
        {0, 90061, "25h 01m 01s"},
        {0, 10 * 86400 + 59, "240h 00m 59s"},
        {2, 0.5L, "500.00ms"},
        {2, 0, "0s"},
        {2, nan, "0s"},
        {9, 3600, "1h 00m 00.000s"}, // at most three decimals of a second
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeValueText(c.decimals, c.seconds, "s"), c.text)
            << c.decimals << " " << (double)c.seconds;
    EXPECT_EQ(HoursMinutesText(3599, 0), "");
    // An axis past an hour reads every label in its style.
    EXPECT_EQ(HoursMinutesStyleText(0, 0), "0s");
    EXPECT_EQ(HoursMinutesStyleText(2000, 0), "33m 20s");
    EXPECT_EQ(HoursMinutesStyleText(4000, 0), "1h 06m 40s");
    EXPECT_EQ(HoursMinutesStyleText(-300.5L, 1), "-5m 00.5s");
    EXPECT_EQ(HoursMinutesStyleText(59.96L, 1), "1m 00.0s");
    EXPECT_EQ(HoursMinutesStyleText(3599.6L, 0), "1h 00m 00s");
    EXPECT_EQ(HoursMinutesStyleText(-0.01L, 0), "0s");
    EXPECT_EQ(HoursMinutesText(inf, 0), "");
    // The digits that tell times apart.
    EXPECT_EQ(SecondDecimals(6552), 0);
    EXPECT_EQ(SecondDecimals(1), 0);
    EXPECT_EQ(SecondDecimals(0.5L), 1);
    EXPECT_EQ(SecondDecimals(0.01L), 2);
    EXPECT_EQ(SecondDecimals(1e-6L), 3);
    EXPECT_EQ(SecondDecimals(0), 0);
}

} // namespace
