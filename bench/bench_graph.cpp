// The graph display drawing a full record: nine slots of 1000 columns, each
// call erasing the slot's previous drawing and drawing the new one.
#include <benchmark/benchmark.h>

#include "components/graph.h"

#include <cmath>

using namespace kardeno;

namespace {

constexpr int Columns = 1000;

void FillSlot(TGraphDisplay& g, int n, int phase) {
    int prev = 0;
    for (int x = 1; x <= Columns; ++x) {
        const int v = static_cast<int>(150 * std::sin((x + 37 * n + phase) * 0.02 * n));
        g.TraceData[n][2 * x - 1] = prev;
        g.TraceData[n][2 * x] = v;
        prev = v;
    }
}

void BM_DrawNineSlots(benchmark::State& state) {
    auto* graph = new TGraphDisplay(nullptr);
    graph->SetBounds(0, 0, Columns + 3, 400);
    int phase = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int n = 1; n <= TraceSlotCount; ++n)
            FillSlot(*graph, n, phase);
        phase += 5;
        state.ResumeTiming();
        for (int n = 1; n <= TraceSlotCount; ++n)
            graph->DrawTrace(n);
    }
    state.SetItemsProcessed(state.iterations() * TraceSlotCount * Columns);
    graph->Free();
}
BENCHMARK(BM_DrawNineSlots);

} // namespace
