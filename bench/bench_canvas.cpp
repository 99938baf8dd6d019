// The raster canvas drawing a full record of traces: 9 traces of 1000
// columns, each column one short vertical XOR segment, as the graph display
// draws them (and erases them again with the same calls).
#include <benchmark/benchmark.h>

#include "platform/raster.h"

#include <QImage>

#include <cmath>
#include <vector>

using namespace kardeno;

namespace {

constexpr int Width = 1000, Height = 400, Traces = 9;

// Per trace and column the two ends of its segment, as offsets from the
// centre row: a sine with some noise, mostly short segments.
std::vector<std::vector<int>> MakeTraces() {
    std::vector<std::vector<int>> t(Traces, std::vector<int>(2 * Width));
    for (int n = 0; n < Traces; ++n) {
        int prev = 0;
        for (int x = 0; x < Width; ++x) {
            int v = static_cast<int>(150 * std::sin((x + 37 * n) * 0.02 * (n + 1)) +
                                     ((x * 7919 + n * 104729) % 9) - 4);
            t[n][2 * x] = prev;
            t[n][2 * x + 1] = v;
            prev = v;
        }
    }
    return t;
}

void BM_TraceColumns(benchmark::State& state) {
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    TRasterCanvas canvas(&image);
    canvas.Pen->Mode = pmXor;
    const auto traces = MakeTraces();
    const int c = Height / 2 - 1;
    for (auto _ : state) {
        for (int n = 0; n < Traces; ++n) {
            canvas.Pen->Color = static_cast<TColor>(0x00FF00 ^ (n * 0x101010));
            for (int x = 0; x < Width; ++x) {
                int a = traces[n][2 * x], b = traces[n][2 * x + 1];
                if (a < b) std::swap(a, b);
                canvas.MoveTo(x, c + a);
                canvas.LineTo(x, c + b - 1);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * Traces * Width);
}
BENCHMARK(BM_TraceColumns);

void BM_TracePolyline(benchmark::State& state) {
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    TRasterCanvas canvas(&image);
    canvas.Pen->Mode = pmXor;
    const auto traces = MakeTraces();
    std::vector<std::vector<TPoint>> lines(Traces);
    for (int n = 0; n < Traces; ++n)
        for (int x = 0; x < Width; ++x)
            lines[n].push_back(TPoint(x, Height / 2 - 1 + traces[n][2 * x + 1]));
    for (auto _ : state)
        for (int n = 0; n < Traces; ++n)
            canvas.Polyline(lines[n]);
    state.SetItemsProcessed(state.iterations() * Traces * Width);
}
BENCHMARK(BM_TracePolyline);

} // namespace
