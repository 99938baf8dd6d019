/*
 * Checks the identity, channel count, sample rate and resolution that a newly constructed TKX520
 * holds before anything configures it.
 */
#include "driver/adkx520.h"

#include <gtest/gtest.h>

namespace kardeno {
namespace {

TEST(DriverConstruction, Defaults) {
    TKX520 driver;
    EXPECT_EQ(driver.byInstrumentType, 9);
    EXPECT_EQ(driver.sInstrumentName, "KX520");
    EXPECT_EQ(driver.nChannels, 2);
    EXPECT_EQ(driver.rSampleFreq(), 25000000);
    EXPECT_EQ(driver.nResolution, 8);
}

} // namespace
} // namespace kardeno
