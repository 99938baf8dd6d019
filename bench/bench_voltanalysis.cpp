// The voltmeter's analysis of one record: channels 1 and 2 of 65,520
// post-trigger samples each (a 1 kHz sine at 1 MHz, 65 periods), channel 1
// counting edges for a frequency display, whole periods and the mean of
// four, through AnalyseChannels. Target: under 1 ms per record.
#include <benchmark/benchmark.h>

#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/voltmeter/voltanalysis.h"
#include "platform/portaccess.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

using namespace kardeno;

namespace {

void EnsureApplication() {
    static int argc = 1;
    static char arg0[] = "bench_voltanalysis";
    static char* argv[] = {arg0, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

struct TRecordSetUp {
    TRecordSetUp() {
        EnsureApplication();
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        Driver = std::make_unique<TKX520>();
        constexpr int32_t length = 65520;
        Live.SetmMeasureMode(mCh12);
        Live.SetlRecordLength(length);
        Live.SetlPostSamples(length);
        Live.SetrSampleFrequency(1e6);
        for (int ch = 1; ch <= 2; ++ch) {
            Live.SetSensitivity(ch, 0.8L);
            uint16_t mx = 0, mn = 0xFFFF;
            for (int i = 0; i < kChannelBufferWords; ++i) {
                const double v = 0.5 * std::sin(2 * std::numbers::pi * 1000 * (i - 17.3) / 1e6);
                const auto s = static_cast<uint16_t>(std::lround(v / 0.8 * 32767 + 32767));
                Driver->ChannelData[ch][i] = s;
                mx = std::max(mx, s);
                mn = std::min(mn, s);
            }
            Driver->ChannelMaximum[ch] = mx;
            Driver->ChannelMinimum[ch] = mn;
        }
        A.Settings = &Live;
        A.Driver = Driver.get();
        A.bAutoFrequencyRange = false;
        A.DisplaySettings[1][1].byMeasurement = mkFrequency;
    }
    ~TRecordSetUp() {
        Driver.reset();
        PortAccess().SetBackend(nullptr);
    }
    TSettings Live;
    std::unique_ptr<TKX520> Driver;
    TVoltAnalysis A;
};

void BM_AnalyseChannels(benchmark::State& state) {
    TRecordSetUp setUp;
    for (auto _ : state) {
        setUp.A.AnalyseChannels(true);
        benchmark::DoNotOptimize(setUp.A.Results);
    }
    state.counters["frequency"] = static_cast<double>(setUp.A.Results[1].Frequency);
}
BENCHMARK(BM_AnalyseChannels)->Unit(benchmark::kMicrosecond);

// The automatic range's long record of a square (channel 1 alone, 20,000
// samples of a 25 % square whose edges jump between samples): 4 periods of
// 5000 samples, and 200 of 100 at the top sample frequency, where every
// edge bounds the period and the high part. Target: under 1 ms per record.
void BM_AnalyseLongSquare(benchmark::State& state) {
    TRecordSetUp setUp;
    const double period = static_cast<double>(state.range(0));
    constexpr int32_t length = TVoltAnalysis::kRangeRecordLength;
    setUp.Live.SetmMeasureMode(mCh1);
    setUp.Live.SetlRecordLength(length);
    setUp.Live.SetlPostSamples(length);
    for (int i = 0; i < kChannelBufferWords; ++i) {
        const double phase = std::fmod((i + 0.37) / period, 1.0);
        setUp.Driver->ChannelData[1][i] = phase < 0.25 ? 52000 : 13000;
    }
    setUp.Driver->ChannelMaximum[1] = 52000;
    setUp.Driver->ChannelMinimum[1] = 13000;
    for (auto _ : state) {
        setUp.A.AnalyseChannels(true);
        benchmark::DoNotOptimize(setUp.A.Results);
    }
    state.counters["duty"] = static_cast<double>(setUp.A.Results[1].DutyCycle);
    state.counters["dutyStep"] = static_cast<double>(setUp.A.Results[1].DutyCycleResolution);
}
BENCHMARK(BM_AnalyseLongSquare)->Arg(5000)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
