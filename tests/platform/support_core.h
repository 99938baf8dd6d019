// Shared set-up for the tests of the platform core: a Qt application object,
// a manual clock, a recording dialog service and a private crash log.
#pragma once

#include "platform/dialogs.h"
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Creates the Qt application object once (platform from QT_QPA_PLATFORM).
void kardeno_test_EnsureCoreApp();

namespace kardeno::test {

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The crash log's lines.
    std::vector<std::string> CrashLogLines() const;

    TManualTimeSource Clock;
    TRecordingDialogService Dialogs;
    std::string TempDir;
    std::string CrashLog;
};

// Where a screenshot test writes its picture: the folder named by
// KARDENO_SHOT_DIR, else the test program's own folder.
std::string ShotPath(const std::string& name);

} // namespace kardeno::test
