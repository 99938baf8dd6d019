// The transient recorder's trace drawing.
//   (a) the column walk alone: 4 channels and the math trace, a graph of
//       1,001 pixels (1,000 columns), the full view of 65,520 samples, into
//       trace buffers that are never shown (target: under 1 ms);
//   (b) one redraw as a stored sample makes it during a record: 2 channels
//       at about one sample per column into a real graph of 1,000 x 400
//       pixels, offscreen, which XOR-draws both traces (target: under 2 ms).
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "components/graph.h"
#include "instruments/recorder/transdraw.h"
#include "instruments/recorder/transview.h"
#include "instruments/shared/drawing.h"

#include <cmath>
#include <vector>

using namespace kardeno;

namespace {

using kardeno::bench::EnsureApplication;

class TNullSink final : public TTraceSink {
public:
    int W = 1001, H = 401;
    TTraceSlots Slots;
    int Width() const override { return W; }
    int Height() const override { return H; }
    TTraceBuffer& TraceData(int slot) override { return Slots[slot]; }
    void SetTraceVisible(int, bool) override {}
    void SetXYPoints(int32_t) override {}
    void DrawTrace(int) override {}
    void DrawXY(int) override {}
    void RecalibrateColors() override {}
};

std::vector<uint16_t> Signal(Extended period) {
    std::vector<uint16_t> b(132001);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint16_t>(32767 + 20000 * std::sin(2 * M_PI * i / period));
    return b;
}

void BM_FillFourChannelsAndMath(benchmark::State& state) {
    TNullSink sink;
    std::vector<uint16_t> data[5] = {{}, Signal(997), Signal(531), Signal(2011), Signal(89)};
    TTransTraceSource src[5];
    TTransFill fill;
    fill.Width = sink.W;
    fill.Height = sink.H;
    fill.SamplesPerPixel = TransSamplesPerPixel(65520, sink.W, 1);
    fill.Interpolation = itLinear;
    fill.MathMode = mmCh1plusCh2;
    for (int n = 1; n <= 4; ++n) {
        src[n].Codes = data[n];
        src[n].Map = TransVerticalMapping(sink.H, 1, 0, 1, false);
        fill.Traces[n] = &src[n];
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(FillTransTraces(fill, sink));
}
BENCHMARK(BM_FillFourChannelsAndMath)->Unit(benchmark::kMicrosecond);

void BM_RedrawOnAGraph(benchmark::State& state) {
    EnsureApplication();
    auto* graph = new TGraphDisplay(nullptr);
    graph->SetBounds(0, 0, 1000, 400);
    TGraphTraceSink sink(*graph);
    std::vector<uint16_t> data[3] = {{}, Signal(97), Signal(53)};
    TTransTraceSource src[3];
    TTransFill fill;
    fill.Width = sink.Width();
    fill.Height = sink.Height();
    TTransStartScale scale = TransStartScale(sink.Width(), 2000);
    fill.SamplesPerPixel = TransSamplesPerPixel(2000, sink.Width(), scale.HorGain);
    fill.Interpolation = itStep;
    for (int n = 1; n <= 2; ++n) {
        src[n].Codes = data[n];
        src[n].IndexOffset = 1;
        src[n].Map = TransVerticalMapping(sink.Height(), 1, 0, 1, false);
        fill.Traces[n] = &src[n];
        graph->TraceVisible[n] = true;
    }
    int32_t offset = 0;
    for (auto _ : state) {
        fill.HorOffset = offset++ % 1000; // rolling one sample per update
        FillTransTraces(fill, sink);
        sink.DrawTrace(1);
        sink.DrawTrace(2);
    }
    graph->Free();
}
BENCHMARK(BM_RedrawOnAGraph)->Unit(benchmark::kMicrosecond);

} // namespace
