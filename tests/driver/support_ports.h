// A driver over a recording port layer, with LPT1 listed at 888, and helpers
// that read the recorded port bytes back as register cycles.
#pragma once

#include "driver/adkx520.h"
#include "driver/checkpp.h"
#include "driver/parallelaccess.h"
#include "platform/portaccess.h"
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace kardeno::test {

using TPortEntry = TRecordingPortBackend::TEntry;
using TRegWrite = std::pair<int, int>; // register, value

// The register writes a port log carries (control 4 -> 12 takes the data
// byte as register, 4 -> 6 writes the data byte), in order.
std::vector<TRegWrite> RegisterWrites(const std::vector<TPortEntry>& log);
// Only the values written to register reg.
std::vector<int> ValuesOf(const std::vector<TRegWrite>& writes, int reg);

class PortFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Claims LPT1 and points the driver at 888 with port access.
    void ClaimLpt1();
    std::vector<TPortEntry> Accesses() const { return Rec->Accesses(); }
    std::vector<TRegWrite> Writes() const { return RegisterWrites(Rec->Accesses()); }
    void Clear() { Rec->Log.clear(); }

    TManualTimeSource Clock;
    TRecordingPortBackend* Rec = nullptr;
    std::unique_ptr<TKX520> Driver;
    TParallelAccessPath* Path = nullptr; // the driver's installed path
};

} // namespace kardeno::test
