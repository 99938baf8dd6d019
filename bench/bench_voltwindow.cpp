// The voltmeter window's handling of one record of the simulated 2-channel
// instrument (a 1 kHz sine on channel 1, a 1 kHz square on channel 2, 1,000
// samples at 100 kHz), offscreen: analysis, display values and the writing
// of all six read-outs and bars. Two records of different amplitudes take
// turns, so that every read-out and bar changes each time. Target: under
// 2 ms per record.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "core/fake_services.h"
#include "core/langdef.h"
#include "driver/adkx520.h"
#include "driver/sim_setup.h"
#include "instruments/voltmeter/voltmeter.h"
#include "menucore/menucore.h"
#include "platform/portaccess.h"
#include "platform/timer.h"

#include <array>
#include <memory>
#include <vector>

using namespace kardeno;

namespace {

using kardeno::bench::EnsureApplication;

// One record's samples and extremes of both channels.
struct TRecord {
    std::array<std::vector<uint16_t>, 2> Samples;
    std::array<uint16_t, 2> Max{}, Min{};
};

class TWindowBench {
public:
    TWindowBench() {
        EnsureApplication();
        Clock.Install();
        Services.Texts = std::make_unique<TLanguageTexts>("/nonexistent");
        for (double amplitude : {0.5, 0.3})
            Records.push_back(Take(amplitude));
        TSettings& live = *Services.Setting;
        live.SetmMeasureMode(mCh12);
        live.SetlRecordLength(Driver->lRecordLength());
        live.SetlPostSamples(Driver->lPostSamples());
        live.SetrSampleFrequency(Driver->rSampleFreq());
        for (int ch = 1; ch <= 2; ++ch)
            live.SetSensitivity(ch, Driver->GetChannelRange(ch));
        Services.Hardware = Driver.get();
        MenuContext = TMenuContext{};
        MenuContext.Main = &Services;
        MenuContext.Hardware = Driver.get();
        Window = new TVoltMeter(nullptr);
        Window->AfterConstruction();
        Window->Show();
        Window->Analysis.bAutoFrequencyRange = false;
    }
    ~TWindowBench() {
        Window->Free();
        MenuContext = TMenuContext{};
        for (int ch = 1; ch <= 2; ++ch)
            Driver->ChannelData[ch] = Own[ch - 1];
        Driver.reset();
        PortAccess().SetBackend(nullptr);
        SetTimeSource(nullptr);
    }
    // Puts record i into the driver's buffers (pointers only).
    void Use(size_t i) {
        TRecord& r = Records[i];
        for (int ch = 1; ch <= 2; ++ch) {
            Driver->ChannelData[ch] = r.Samples[ch - 1].data();
            Driver->ChannelMaximum[ch] = r.Max[ch - 1];
            Driver->ChannelMinimum[ch] = r.Min[ch - 1];
        }
    }

    TManualTimeSource Clock;
    test::TFakeLauncherServices Services;
    std::unique_ptr<TKX520> Driver;
    std::array<uint16_t*, 2> Own{};
    std::vector<TRecord> Records;
    TVoltMeter* Window = nullptr;

private:
    // One record of the simulator, both channels' peaks times amplitude / 0.5.
    TRecord Take(double amplitude) {
        sim::TSimParams p;
        p.Channel[0].Amplitude = amplitude;
        p.Channel[1].Amplitude = amplitude / 2;
        if (Driver) {
            for (int ch = 1; ch <= 2; ++ch)
                Driver->ChannelData[ch] = Own[ch - 1];
            Driver.reset();
        }
        test::SimulatorOnPorts(std::make_shared<sim::TSimInstrument>(p));
        Driver = std::make_unique<TKX520>();
        Own = {Driver->ChannelData[1], Driver->ChannelData[2]};
        Driver->SearchInstrument();
        Driver->SetmMeasureMode(mCh12);
        Driver->SetrTrigTimeOut(-1);
        for (int ch = 1; ch <= 2; ++ch)
            test::FixChannel(*Driver, ch, 0.8L);
        test::SetChannelOneRecord(*Driver, 1e5, 1200, 1000);
        test::MeasureOneRecord(*Driver, Clock, 3000);
        TRecord r;
        for (int ch = 1; ch <= 2; ++ch) {
            r.Samples[ch - 1].assign(Driver->ChannelData[ch],
                                     Driver->ChannelData[ch] + kChannelBufferWords);
            r.Max[ch - 1] = Driver->ChannelMaximum[ch];
            r.Min[ch - 1] = Driver->ChannelMinimum[ch];
        }
        return r;
    }
};

void BM_VoltMeasurementReady(benchmark::State& state) {
    TWindowBench b;
    size_t i = 0;
    for (auto _ : state) {
        b.Use(i ^= 1);
        b.Window->MeasurementReady();
        benchmark::DoNotOptimize(b.Window->DisplayGroups[2][3].Display->DigitValue());
    }
    state.counters["rms_ch1"] =
        static_cast<double>(b.Window->DisplayGroups[1][1].Display->DigitValue());
    state.counters["rms_ch2"] =
        static_cast<double>(b.Window->DisplayGroups[2][1].Display->DigitValue());
}
BENCHMARK(BM_VoltMeasurementReady)->Unit(benchmark::kMicrosecond);

} // namespace
