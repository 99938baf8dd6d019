// The spectrum window's column planning: four channels and four references
// at 32,768 bins into a 1,000-column graph (the arithmetic of one redraw of
// the spectra; the XOR drawing of the columns is bench_graph's).
#include "instruments/spectrum/spectrlogic.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace kardeno;

void BM_PlanEightSpectra(benchmark::State& state) {
    constexpr int32_t bins = 32768;
    std::vector<std::vector<int32_t>> sources(8, std::vector<int32_t>(131072));
    for (size_t s = 0; s < sources.size(); ++s)
        for (size_t i = 0; i < sources[s].size(); ++i)
            sources[s][i] = static_cast<int32_t>(65535 * std::fabs(std::sin(0.01 * i + s)));
    std::vector<int32_t> pairs(2 * 1000);
    const bool interpolate = state.range(0) != 0;
    for (auto _ : state) {
        for (const auto& a : sources) {
            TSpectrumPlotInput in;
            in.Values = a;
            in.Bins = bins;
            in.W = 1002;
            in.H = 400;
            in.Interpolate = interpolate;
            in.Scale = SpectrumTraceScale(400, 0, 1, 2);
            benchmark::DoNotOptimize(PlanSpectrumColumns(in, pairs.data()));
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlanEightSpectra)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Zoomed in below one bin per column, where interpolation applies.
void BM_PlanZoomedSpectrum(benchmark::State& state) {
    std::vector<int32_t> a(131072);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<int32_t>(i % 65536);
    std::vector<int32_t> pairs(2 * 1000);
    for (auto _ : state) {
        TSpectrumPlotInput in;
        in.Values = a;
        in.Bins = 32768;
        in.W = 1002;
        in.H = 400;
        in.HorGain = 100;
        in.HorOffset = 1000;
        in.Interpolate = true;
        in.Scale = SpectrumTraceScale(400, 0, 1, 2);
        benchmark::DoNotOptimize(PlanSpectrumColumns(in, pairs.data()));
    }
}
BENCHMARK(BM_PlanZoomedSpectrum)->Unit(benchmark::kMicrosecond);

} // namespace
