// The launcher's services as the windows see them: one registration at a
// time, and a fake that records what it is asked.
#include "core/services.h"
#include "fake_services.h"

#include <gtest/gtest.h>

using namespace kardeno;
using kardeno::test::TFakeLauncherServices;

namespace {

// Constructing a fake registers it and destroying it clears the registration, which is why the
// pointer is null before and after the block.
TEST(LauncherServices, TheFakeIsRegisteredWhileItLives) {
    EXPECT_EQ(LauncherServices(), nullptr);
    {
        TFakeLauncherServices fake;
        ASSERT_EQ(LauncherServices(), &fake);
        EXPECT_EQ(fake.Setting->lRecordLength(), TSettings().lRecordLength());
        EXPECT_EQ(fake.Ref4.size(), static_cast<size_t>(SampleBufferWords));
        {
            TFakeLauncherServices inner;
            EXPECT_EQ(LauncherServices(), &inner);
            // Registers the outer fake again while the inner one still lives. The inner destructor
            // then finds another object registered and must not clear it.
            RegisterLauncherServices(&fake);
        }
        EXPECT_EQ(LauncherServices(), &fake) << "a fake that is not registered leaves it alone";
    }
    EXPECT_EQ(LauncherServices(), nullptr);
}

TEST(LauncherServices, OperationsReachTheRegisteredOne) {
    TFakeLauncherServices fake;
    // The fake computes nothing for this call; it hands back the number planted here.
    fake.PeriodsAnswer = 7;
    TLauncherServices& services = *LauncherServices();
    services.PrintHardcopy(1);
    services.NextRange(2, 13);
    services.OpenDataFileDialog(1, mCh12, rmNone);
    services.SwitchInstrumentSettings(4, true);
    const std::vector<uint16_t> record(100, 0x8000);
    EXPECT_EQ(services.CountSignalPeriods(record, 1), 7);
    services.TransButtonClick(nullptr);
    // The log keeps call order and writes arguments as numbers: true becomes 1, and the record
    // appears as its length, 100. The null sender of the button click is not logged.
    EXPECT_EQ(fake.Calls, (std::vector<std::string>{
                              "PrintHardcopy(1)", "NextRange(2,13)",
                              "OpenDataFileDialog(1," + std::to_string(static_cast<int>(mCh12)) +
                                  "," + std::to_string(static_cast<int>(rmNone)) + ")",
                              "SwitchInstrumentSettings(4,1)", "CountSignalPeriods(100,1)",
                              "TransButtonClick"}));
}

} // namespace
