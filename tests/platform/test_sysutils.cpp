#include <gtest/gtest.h>

#include "platform/sysutils.h"

using namespace kardeno;

TEST(Dates, EncodeDateCountsFrom1899) {
    EXPECT_EQ(EncodeDate(1997, 1, 20), 35450);
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
}
