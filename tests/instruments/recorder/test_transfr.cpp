// The measuring-time arithmetic: typing in each mode (the computed quantity,
// red, the result line, entries that compute nothing), leaving either edit,
// the limits OK applies, and the points' limit text.
#include "instruments/recorder/transfr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace kardeno;

namespace {

std::string Text(int32_t offset) {
    return "t" + std::to_string(offset);
}

TEST(TransFreqCalculator, TypingComputesTheThirdQuantity) {
    struct Case {
        uint8_t Mode;
        Extended Edit1, Edit2;
        Extended Interval, Total;
        int64_t TypedPoints;
        int32_t Points; // as stored: limited
        bool Red;
        std::string Line;
    };
    const std::vector<Case> cases = {
        {tfPointsAndInterval, 0.1L, 1000, 0.1L, 100, 1000, 1000, false, "t15607 100.00 t7044"},
        {tfPointsAndTotal, 1, 1000, 0.001L, 1, 1000, 1000, true, "t15829 0.00 t7044"},
        {tfPointsAndTotal, 10, 1000, 0.01L, 10, 1000, 1000, false, "t15829 0.01 t7044"},
        {tfTotalAndInterval, 0.04L, 10, 0.04L, 10, 250, 250, false, "t15718 250 t7075"},
        // Points above the longest record: red, stored limited.
        {tfPointsAndInterval, 0.1L, 70000, 0.1L, 7000, 70000, 65520, true, "t15496 1h 56m 40.00s"},
        // The largest total at the smallest interval needs more than 32 bits.
        {tfTotalAndInterval, 0.01L, 32760000, 0.01L, 32760000, 3276000000LL, 65520, true,
         "t15718 3276000000 t7075"},
        {tfPointsAndInterval, 600, 10, 600, 6000, 10, 10, true, "t15496 1h 40m 00.00s"},
        // From an hour on the total reads in hours, minutes and seconds.
        {tfPointsAndInterval, 1, 65520, 1, 65520, 65520, 65520, false, "t15496 18h 12m 00.00s"},
        {tfPointsAndInterval, 0.5L, 7199, 0.5L, 3599.5L, 7199, 7199, false, "t15607 3599.50 t7044"},
        // Halves go to the even neighbour.
        {tfPointsAndInterval, 1, 2.5L, 1, 2, 2, 2, false, "t15607 2.00 t7044"},
        // Fewer than 1 point: red, the result line follows, stored as 1.
        {tfPointsAndInterval, 0.1L, 0, 0.1L, 0, 0, 1, true, "t15607 0.00 t7044"},
        {tfPointsAndInterval, 0.1L, -3, 0.1L, -0.3L, -3, 1, true, "t15607 -0.30 t7044"},
        {tfTotalAndInterval, 0.01L, 0.001L, 0.01L, 0.001L, 0, 1, true, "t15718 0 t7075"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        TTransFreqCalculator calc;
        calc.Mode = c.Mode;
        ASSERT_TRUE(calc.Typed(c.Edit1, c.Edit2));
        EXPECT_NEAR(double(calc.Interval), double(c.Interval), 1e-12);
        EXPECT_NEAR(double(calc.Total), double(c.Total), 1e-9);
        EXPECT_EQ(calc.TypedPoints, c.TypedPoints);
        EXPECT_EQ(calc.Points, c.Points);
        EXPECT_EQ(calc.bOutOfRange, c.Red);
        EXPECT_EQ(calc.ResultLine(Text), c.Line);
    }
}

TEST(TransFreqCalculator, EntriesWithoutAResultChangeNothing) {
    const Extended inf = std::numeric_limits<Extended>::infinity();
    struct Case {
        uint8_t Mode;
        Extended Edit1, Edit2;
    };
    const std::vector<Case> cases = {
        {tfPointsAndTotal, 5, 0},    // 0 points typed
        {tfPointsAndTotal, 5, 0.4L}, // rounds to 0
        {tfTotalAndInterval, 0, 10}, // division by zero
        {tfTotalAndInterval, 0, 0},  // 0 / 0
        {tfPointsAndTotal, inf, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.Mode) << " " << double(c.Edit1) << " " << double(c.Edit2));
        TTransFreqCalculator calc;
        calc.Mode = c.Mode;
        ASSERT_TRUE(calc.Typed(0.5L, 20));
        const std::string line = calc.ResultLine(Text);
        EXPECT_FALSE(calc.Typed(c.Edit1, c.Edit2));
        EXPECT_EQ(calc.ResultLine(Text), line);
        EXPECT_EQ(calc.Interval, c.Mode == tfPointsAndTotal ? 0.5L / 20 : 0.5L);
    }
}

TEST(TransFreqCalculator, LeavingAnEditAdjustsTheOtherEntry) {
    struct Case {
        uint8_t Mode;
        bool LeaveEdit1;
        Extended Edit1, Edit2;
        Extended Other; // the other edit's new value
        Extended Interval, Total;
        int32_t Points;
    };
    const std::vector<Case> cases = {
        // Total left (mode 0): the interval kept at least 0.01 s, the points follow.
        {tfPointsAndTotal, true, 1, 1000, 100, 0.01L, 1, 100},
        // and at most 500 s.
        {tfPointsAndTotal, true, 100000, 10, 200, 500, 100000, 200},
        // Points left (mode 0): the total follows.
        {tfPointsAndTotal, false, 1, 1000, 10, 0.01L, 10, 1000},
        {tfPointsAndTotal, false, 1, 0, 1, 1, 1, 1}, // 0 points count as 1
        // Mode 2: both ways keep 10 s and 0.04 s at 250 points.
        {tfTotalAndInterval, true, 0.04L, 10, 10, 0.04L, 10, 250},
        {tfTotalAndInterval, false, 0.04L, 10, 0.04L, 0.04L, 10, 250},
        // More points than a record holds: limited.
        {tfTotalAndInterval, false, 0.01L, 1e6L, 1e6L / 65520, 1e6L / 65520, 1e6L, 65520},
        {tfTotalAndInterval, true, 0.01L, 1e6L, 655.2L, 0.01L, 655.2L, 65520},
        {tfTotalAndInterval, false, 0.01L, 32760000, 500, 500, 32760000, 65520},
        // Fewer than one point: 1.
        {tfTotalAndInterval, true, 10, 1, 10, 10, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Mode) << (c.LeaveEdit1 ? " edit 1 " : " edit 2 ")
                                        << double(c.Edit1) << " " << double(c.Edit2));
        TTransFreqCalculator calc;
        calc.Mode = c.Mode;
        auto other =
            c.LeaveEdit1 ? calc.LeaveEdit1(c.Edit1, c.Edit2) : calc.LeaveEdit2(c.Edit1, c.Edit2);
        ASSERT_TRUE(other.has_value());
        EXPECT_NEAR(double(*other), double(c.Other), 1e-9);
        EXPECT_NEAR(double(calc.Interval), double(c.Interval), 1e-12);
        EXPECT_NEAR(double(calc.Total), double(c.Total), 1e-9);
        EXPECT_EQ(calc.Points, c.Points);
    }
    // Mode 1: both entries are independent.
    TTransFreqCalculator calc;
    calc.Mode = tfPointsAndInterval;
    EXPECT_FALSE(calc.LeaveEdit1(0.001L, 70000));
    EXPECT_FALSE(calc.LeaveEdit2(0.001L, 70000));
    EXPECT_EQ(calc.Points, 1000);
}

TEST(TransFreqCalculator, OkKeepsIntervalAndPointsInsideTheirLimits) {
    TTransFreqCalculator calc(1000);
    calc.Interval = 0.001L;
    calc.Points = 5000;
    calc.LimitForOk();
    EXPECT_EQ(calc.Interval, 0.01L);
    EXPECT_EQ(calc.Points, 1000);
    EXPECT_EQ(calc.Total, 1000 * 0.01L);
    calc.Interval = 600;
    calc.Points = -4;
    calc.LimitForOk();
    EXPECT_EQ(calc.Interval, 500);
    EXPECT_EQ(calc.Points, 1);
    calc.Interval = std::numeric_limits<Extended>::quiet_NaN();
    calc.LimitForOk();
    EXPECT_EQ(calc.Interval, 0.01L);

    EXPECT_EQ(calc.LimitPoints(std::numeric_limits<Extended>::quiet_NaN()), 1);
    EXPECT_EQ(calc.LimitPoints(1e300L), 1000);
    EXPECT_EQ(calc.LimitPoints(-1e300L), 1);
    EXPECT_EQ(calc.LimitPoints(3.5L), 4);
    EXPECT_EQ(TTransFreqCalculator(0).MaxPoints(), 1);
}

TEST(TransFreqCalculator, PointsLimitText) {
    struct Case {
        bool Usb;
        uint8_t Type;
        std::string Want;
    };
    const std::vector<Case> cases = {
        {true, 9, "own"},        {true, 7, "own"},         {true, 17, "own"},
        {true, 15, "own"},       {false, 9, "1 .. 65520"}, {true, 12, "1 .. 65520"},
        {true, 8, "1 .. 65520"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransFreqPointsLimitText(c.Usb, c.Type, 65520, "own"), c.Want)
            << c.Usb << " " << int(c.Type);
    EXPECT_EQ(TransFreqPointsLimitText(false, 9, 32000, "own"), "1 .. 32000");
}

} // namespace
