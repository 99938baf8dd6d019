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

// Rounds every value per iteration and sums the results, as a drawing loop
// uses them.
template <typename Rounder> void RoundAll(benchmark::State& state, Rounder round) {
    const std::vector<Extended> values = Values();
    for (auto _ : state) {
        int64_t sum = 0;
        for (Extended x : values)
            sum += round(x);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

void BM_Round(benchmark::State& state) {
    RoundAll(state, [](Extended x) { return Round(x); });
}
BENCHMARK(BM_Round);

void BM_RoundReference(benchmark::State& state) {
    RoundAll(state, [](Extended x) { return RoundReference(x); });
}
BENCHMARK(BM_RoundReference);

void BM_RoundToInt32(benchmark::State& state) {
    RoundAll(state, [](Extended x) { return RoundTo<int32_t>(x); });
}
BENCHMARK(BM_RoundToInt32);

} // namespace
