// Number text conversion, as ini files and number edits use it.
#include <benchmark/benchmark.h>

#include "platform/sysutils.h"

using namespace kardeno;

static void BM_FloatToStr(benchmark::State& state) {
    Extended v = 0.123456789;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloatToStr(v));
        // The step changes the value, so each pass formats a different number.
        v += 1.25;
    }
}
BENCHMARK(BM_FloatToStr);

static void BM_FloatToStrFFixed(benchmark::State& state) {
    Extended v = 1000.5;
    for (auto _ : state)
        benchmark::DoNotOptimize(FloatToStrF(v, ffFixed, 18, 5));
}
BENCHMARK(BM_FloatToStrFFixed);

// The text has blanks at both ends, a sign, a fraction and an exponent, so one call meets all of
// them; it reads as -0.0025.
static void BM_StrToFloat(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(StrToFloat(" -2.5E-3 "));
}
BENCHMARK(BM_StrToFloat);
