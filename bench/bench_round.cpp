// Round (halves to even, range-checked) as the drawing engines call it for
// every sample, against the long-double reference form it replaced.
#include <benchmark/benchmark.h>

#include "platform/sysutils.h"

#include <vector>

using namespace kardeno;

namespace {

std::vector<Extended> Values() {
    std::vector<Extended> v;
    for (int i = 0; i < 4096; ++i)
        v.push_back((i - 2048) * 0.37L + (i % 8) * 0.125L);
    return v;
}

void BM_Round(benchmark::State& state) {
    const std::vector<Extended> values = Values();
    for (auto _ : state) {
        int64_t sum = 0;
        for (Extended x : values)
            sum += Round(x);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_Round);

void BM_RoundReference(benchmark::State& state) {
    const std::vector<Extended> values = Values();
    for (auto _ : state) {
        int64_t sum = 0;
        for (Extended x : values)
            sum += RoundReference(x);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_RoundReference);

void BM_RoundToInt32(benchmark::State& state) {
    const std::vector<Extended> values = Values();
    for (auto _ : state) {
        int64_t sum = 0;
        for (Extended x : values)
            sum += RoundTo<int32_t>(x);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_RoundToInt32);

} // namespace
