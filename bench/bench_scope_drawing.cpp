// The oscilloscope's drawing of one record: 2 channels x 65,520 samples on a
// graph 1,002 x 402 pixels (1,000 columns), step mode, both channels shown,
// math 1 + 2 and the envelope on.
//   (a) the engine alone, into trace buffers that are never shown;
//   (b) the same into a real graph, offscreen, which XOR-draws the three
//       traces.
// The counter "allocs" is the number of heap allocations per call.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "components/graph.h"
#include "core/appset.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/shared/drawing.h"
#include "platform/portaccess.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

// The replaced operators pair malloc with free; GCC cannot see that through
// the inlined calls.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<long> Allocations{0};
} // namespace

void* operator new(std::size_t size) {
    ++Allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

using namespace kardeno;

namespace {

using kardeno::bench::EnsureApplication;

// Trace buffers that are never shown.
class TNullSink final : public TTraceSink {
public:
    int Width() const override { return 1002; }
    int Height() const override { return 402; }
    TTraceBuffer& TraceData(int slot) override { return Slots[slot]; }
    void SetTraceVisible(int, bool) override {}
    void SetXYPoints(int32_t) override {}
    void DrawTrace(int) override {}
    void DrawXY(int) override {}
    void RecalibrateColors() override {}
    TTraceSlots Slots;
};

// A visible window that counts nothing.
class TQuietWindow final : public TScopeWindowPort {
public:
    bool WindowVisible() override { return true; }
    void ReleaseOneShotButton() override {}
    void ReleaseSpectrumOneShotButton() override {}
    void SetAutoSetupButtonDown(bool) override {}
    void FormKeyDown(uint16_t&, TShiftState) override {}
    void UpdateCursorValues() override {}
    void RepaintCursors() override {}
    void RepaintMemoPaintBox() override {}
    int MemoCount() override { return 0; }
    int CountSignalPeriods(int) override { return 3; }
};

class TDrawingBench {
public:
    TDrawingBench() {
        EnsureApplication();
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        Driver = std::make_unique<TKX520>();
        for (int ch = 1; ch <= 2; ++ch) {
            Live.SetSensitivity(ch, 8);
            Live.SetGain(ch, 1);
            Live.SetShowChannel(ch, true);
            for (int i = 0; i < kChannelBufferWords; ++i)
                Driver->ChannelData[ch][i] = static_cast<uint16_t>(
                    32767 + 20000 * std::sin(i * 0.0011 * ch) + (i * 7919 % 1000));
        }
        Live.SetmMeasureMode(mCh12);
        Live.SetmmMathMode(mmCh1plusCh2);
        Live.SetlRecordLength(65520);
        Live.SetrHorGain(1);
        Live.SetlHorOffset(0);
        Live.SetbEnvelopeMode(true);
        Live.SetnEnvelopeNumber(-1);
        App.SetitScopeInterpolation(itStep);
        TScopeDrawingSources& s = Engine.Sources;
        s.Settings = &Live;
        s.ReferenceSettings = &Live;
        s.AppSettings = &App;
        s.Driver = Driver.get();
        s.AutoSetup = &Auto;
        s.Window = &Window;
    }

    TSettings Live;
    TApplicationSettings App;
    std::unique_ptr<TKX520> Driver;
    TQuietWindow Window;
    TAutoSetupState Auto;
    TScopeDrawing Engine;
};

void Run(benchmark::State& state, TDrawingBench& b) {
    b.Engine.DrawMeasurement(); // the first call recalibrates
    long allocations = 0;
    for (auto _ : state) {
        const long before = Allocations.load();
        b.Engine.DrawMeasurement();
        allocations += Allocations.load() - before;
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * 2 * 65520);
}

void BM_EngineNullSink(benchmark::State& state) {
    TDrawingBench b;
    TNullSink sink;
    b.Engine.Sources.Graph = &sink;
    Run(state, b);
}
BENCHMARK(BM_EngineNullSink)->Unit(benchmark::kMicrosecond);

void BM_EngineRealGraph(benchmark::State& state) {
    TDrawingBench b;
    auto* graph = new TGraphDisplay(nullptr);
    graph->SetBounds(0, 0, 1002, 402);
    TGraphTraceSink sink(*graph);
    b.Engine.Sources.Graph = &sink;
    Run(state, b);
    graph->Free();
}
BENCHMARK(BM_EngineRealGraph)->Unit(benchmark::kMicrosecond);

} // namespace
