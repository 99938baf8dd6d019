// The simulated instrument as the program drives it, on a manual clock:
//   (a) a register write, and a status read, while an untriggered
//       acquisition at 50 MS/s has run for 10 s of simulated time;
//   (b) the record road on the parallel path at 50 MS/s: arm, trigger and
//       read 2 x 65,520 samples through the access path into the driver's
//       buffers;
//   (c) the same on the USB path.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "driver/adkx520.h"
#include "driver/checkpp.h"
#include "platform/portaccess.h"
#include "platform/timer.h"
#include "platform/usbdevice.h"
#include "sim/parallel.h"
#include "sim/usbadapter.h"

#include <memory>

using namespace kardeno;

namespace {

using kardeno::bench::EnsureApplication;

// The driver on the simulated instrument over one connection, found by the
// search, both channels measured at 50 MS/s.
class TSimBench {
public:
    explicit TSimBench(bool usb) {
        EnsureApplication();
        Clock.Install();
        Model = std::make_shared<sim::TSimInstrument>();
        if (usb) {
            PortAccess().SetBackend(std::make_unique<sim::TSimNoPortBackend>());
            UsbAccess().SetBackend(std::make_unique<sim::TSimUsbBackend>(Model, true));
        } else {
            PortAccess().SetBackend(std::make_unique<sim::TSimPortBackend>(Model));
            UsbAccess().SetBackend(std::make_unique<TModelUsbBackend>());
        }
        PortBaseAddresses() = kDefaultPortBases;
        Driver = std::make_unique<TKX520>();
        Found = Driver->SearchInstrument();
        Driver->SetmMeasureMode(mCh12);
        Driver->SetrSampleFreq(50e6);
        Driver->SetlRecordLength(65520);
        Driver->SetlPostSamples(65520 / 2);
        Driver->SetrTrigTimeOut(-1);
        Driver->SettsTriggerSource(tsCh2);
        for (int ch = 1; ch <= 2; ++ch) {
            Driver->SetAutoRanging(ch, false);
            Driver->SetTriggerLevel(ch, 250); // never met: the search runs in vain
            Driver->SetTriggerHysteresis(ch, 10);
        }
    }
    ~TSimBench() {
        Driver.reset();
        PortAccess().SetBackend(nullptr);
        UsbAccess().SetBackend(nullptr);
        SetTimeSource(nullptr);
    }
    // Arms, lets the memory fill, triggers, waits for the samples after the
    // trigger and reads both channels: 2 x 65,520 samples every time.
    bool Record() {
        Driver->StartAcquisition();
        Clock.Wait(2); // 100,000 samples
        Driver->ForceTrigger();
        Clock.Wait(1); // 50,000 samples, more than the 32,760 after the trigger
        if (!Driver->IsRecordReady()) return false;
        Driver->Path().FReadRecord();
        return true;
    }

    TManualTimeSource Clock;
    std::shared_ptr<sim::TSimInstrument> Model;
    std::unique_ptr<TKX520> Driver;
    bool Found = false;
};

// (a) The model while it waits 10 s for a trigger that never comes.
// Starts a 50 MS/s acquisition that waits for channel 1 to pass a level
// above its sine, and lets 10 s pass.
void WaitTenSeconds(sim::TSimInstrument& m, TManualTimeSource& clock) {
    m.WriteRegister(37, 15);
    m.WriteRegister(42, 1);
    m.WriteRegister(43, 150);
    m.WriteRegister(44, 240);
    m.WriteRegister(36, 126);
    m.WriteRegister(36, 32);
    clock.Wait(10000);
    m.ReadRegister(2);
}

void BM_RegisterWriteWhileWaiting(benchmark::State& state) {
    TManualTimeSource clock;
    clock.Install();
    sim::TSimInstrument m;
    WaitTenSeconds(m, clock);
    uint8_t v = 0;
    for (auto _ : state) {
        m.WriteRegister(36, v); // takes the current sample, as a start or stop does
        m.WriteRegister(33, v); // the serial lines the release writes by hundreds
        v ^= 0x30;
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["running"] = m.Running();
    SetTimeSource(nullptr);
}
BENCHMARK(BM_RegisterWriteWhileWaiting);

void BM_StatusReadWhileWaiting(benchmark::State& state) {
    TManualTimeSource clock;
    clock.Install();
    sim::TSimInstrument m;
    WaitTenSeconds(m, clock);
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.ReadRegister(2));
        clock.Wait(5);
    }
    state.counters["running"] = m.Running();
    SetTimeSource(nullptr);
}
BENCHMARK(BM_StatusReadWhileWaiting);

// (a) once more as the driver writes it: parallel path, port layer, decoder.
void BM_DriverRegisterWriteWhileWaiting(benchmark::State& state) {
    TSimBench b(false);
    b.Driver->StartAcquisition();
    b.Clock.Wait(10000);
    b.Driver->IsRecordReady();
    uint8_t v = 0;
    for (auto _ : state) {
        b.Driver->Path().FWriteRegister(33, v);
        v ^= 0x30;
    }
    state.counters["running"] = b.Model->Running();
}
BENCHMARK(BM_DriverRegisterWriteWhileWaiting);

// (b) and (c): one record of 2 x 65,520 samples.
void RecordRoad(benchmark::State& state, bool usb) {
    TSimBench b(usb);
    if (!b.Found) {
        state.SkipWithError("no instrument found");
        return;
    }
    int64_t read = 0;
    for (auto _ : state)
        read += b.Record();
    state.SetItemsProcessed(read * 2 * 65520);
    state.counters["read"] = static_cast<double>(read) / static_cast<double>(state.iterations());
    state.counters["triggered"] = b.Model->Triggered();
    state.counters["samples"] = static_cast<double>(b.Model->SamplesTaken());
}

void BM_RecordRoadParallel(benchmark::State& state) {
    RecordRoad(state, false);
}
BENCHMARK(BM_RecordRoadParallel)->Unit(benchmark::kMillisecond);

void BM_RecordRoadUsb(benchmark::State& state) {
    RecordRoad(state, true);
}
BENCHMARK(BM_RecordRoadUsb)->Unit(benchmark::kMillisecond);

} // namespace
