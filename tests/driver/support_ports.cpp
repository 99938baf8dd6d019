/*
 * Puts a driver on a recording port backend and turns the raw port log back into register writes.
 * The backend goes in before the driver is built.
 */
#include "support_ports.h"

namespace kardeno::test {

std::vector<TRegWrite> RegisterWrites(const std::vector<TPortEntry>& log) {
    std::vector<TRegWrite> out;
    int data = 0, control = 4, reg = -1;
    for (const TPortEntry& e : log) {
        if (e.Kind != 'W') continue;
        const int offset = e.Address & 3; // bases are multiples of 4
        if (offset == 0) data = e.Value;
        if (offset != 2) continue;
        // Only steps away from control 4 count: data 2, control 12, control 4, data 85, control 6
        // gives {2, 85}, and a repeated 6 adds nothing. Register -1 means none was selected yet.
        if (control == 4 && e.Value == 12) reg = data;
        if (control == 4 && e.Value == 6) out.push_back({reg, data});
        control = e.Value;
    }
    return out;
}

std::vector<int> ValuesOf(const std::vector<TRegWrite>& writes, int reg) {
    std::vector<int> out;
    for (const auto& [r, v] : writes)
        if (r == reg) out.push_back(v);
    return out;
}

void PortFixture::SetUp() {
    Clock.Install();
    auto backend = std::make_unique<TRecordingPortBackend>();
    backend->Listed = {{0, "/dev/parport0", 888}, {1, "/dev/parport1", 632}};
    Rec = backend.get();
    PortAccess().SetBackend(std::move(backend));
    Driver = std::make_unique<TKX520>();
    Path = dynamic_cast<TParallelAccessPath*>(&Driver->Path());
    ASSERT_NE(Path, nullptr);
}

void PortFixture::TearDown() {
    // The driver goes before its backend; Path points into it and is dead from here.
    Driver.reset();
    PortAccess().SetBackend(nullptr);
}

void PortFixture::ClaimLpt1() {
    ASSERT_TRUE(OpenLptDevice("LPT1"));
    Driver->bPortAccess = true;
    Driver->SetnHardwareAddress(888);
    // Drops the accesses made while claiming.
    Clear();
}

} // namespace kardeno::test
