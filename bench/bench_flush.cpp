// The copy of a canvas to the screen under a stream of records: 200 records
// a second drawn into a shown control (the polling rate of a live
// instrument), each at once; the copies to the screen follow at most once a
// screen frame. Reports the copies per second and the CPU time per record.
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include "platform/controls.h"
#include "platform/forms.h"
#include "platform/graphics.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace kardeno;

namespace {

class TScreen : public TCustomControl {
public:
    explicit TScreen(TWinControl* parent) : TCustomControl(parent) { SetParent(parent); }
};

void RunFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
}

void BM_RecordsAt200PerSecond(benchmark::State& state) {
    bench::EnsureApplication();
    auto* form = Create<TForm>(nullptr);
    form->SetBounds(0, 0, 1020, 440);
    auto* screen = new TScreen(form);
    screen->SetBounds(0, 0, 1000, 400);
    form->Show();
    RunFor(50);
    const uint64_t copies = screen->ScreenCopies();
    QElapsedTimer wall;
    wall.start();
    int record = 0;
    for (auto _ : state) {
        TCanvas* c = screen->Canvas();
        c->Brush->Color = record++ % 2 ? clBlack : clNavy;
        c->FillRect(TRect(0, 0, 1000, 400));
        RunFor(5);
    }
    const double seconds = wall.elapsed() / 1000.0;
    state.counters["copies_per_s"] = static_cast<double>(screen->ScreenCopies() - copies) / seconds;
    state.counters["records_per_s"] = record / seconds;
    form->Free();
}
BENCHMARK(BM_RecordsAt200PerSecond)->Iterations(400);

} // namespace
