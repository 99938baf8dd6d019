// A driver on a recording access path, with a manual clock: the cycle runs
// only when a test calls PollTimerTick (or advances the clock), and every
// instrument access lands in Rec->Calls.
#pragma once

#include "driver/accesspath.h"
#include "driver/adkx520.h"
#include "platform/portaccess.h"
#include "platform/support_core.h"
#include "platform/timer.h"

#include <memory>
#include <string>
#include <vector>

namespace kardeno::test {

// Records the front-end, trigger and time-base programming in the path's log.
class TTestDriver : public TKX520 {
public:
    using TKX520::TKX520;
    TRecordingAccessPath* Rec = nullptr;
    Extended TimeBaseAnswer = 0; // 0: the frequency asked for
    // Arming raises ERangeError this many more times (negative: always).
    int ArmFailures = 0;

    Extended ProgramTimeBase(Extended frequency) override {
        if (Rec) Rec->Calls.push_back("ProgramTimeBase");
        return TimeBaseAnswer != 0 ? TimeBaseAnswer : frequency;
    }
    void ApplyFrontEnd() override {
        if (Rec) Rec->Calls.push_back("ApplyFrontEnd");
    }
    void ComputeTriggerLevels() override {
        if (Rec) Rec->Calls.push_back("ComputeTriggerLevels");
        if (ArmFailures == 0) return;
        if (ArmFailures > 0) --ArmFailures;
        throw ERangeError("Range check error");
    }
    void ProgramTrigger() override {
        if (Rec) Rec->Calls.push_back("ProgramTrigger");
    }
};

class DriverFixture : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        SettingsChanged = 0;
        MeasurementsReady = 0;
        // No port listed and none simulated, whatever the machine has.
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        Driver = std::make_unique<TTestDriver>();
        auto path = std::make_unique<TRecordingAccessPath>(*Driver);
        Rec = path.get();
        Driver->Rec = Rec;
        Driver->InstallAccessPath(std::move(path));
        // Records that fit their range: no range step.
        Rec->Samples[1] = Rec->Samples[2] = {32768, 50000, 20000};
        Driver->OnSettingsChanged = [this](TObject* sender) {
            EXPECT_EQ(sender, Driver.get());
            ++SettingsChanged;
        };
        Driver->OnMeasurementReady = [this](TObject* sender) {
            EXPECT_EQ(sender, Driver.get());
            ++MeasurementsReady;
        };
    }
    void TearDown() override {
        Driver.reset();
        PortAccess().SetBackend(nullptr);
        CoreFixture::TearDown();
    }

    // An instrument that is present, with the register-2 status given.
    void Present(uint8_t status) {
        Driver->bInstrumentFound = true;
        Rec->Registers[2] = status;
    }
    // Moves the clock by ms without firing timers, then runs one tick.
    void TickAfter(uint64_t ms) {
        Clock.Wait(ms);
        Driver->PollTimerTick();
    }
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : Rec->Calls)
            n += c == call;
        return n;
    }

    std::unique_ptr<TTestDriver> Driver;
    TRecordingAccessPath* Rec = nullptr;
    int SettingsChanged = 0;
    int MeasurementsReady = 0;
};

// Register-2 states: bit 7 clear = record complete.
inline constexpr uint8_t kPending = 0x80;
inline constexpr uint8_t kComplete = 0x00;

} // namespace kardeno::test
