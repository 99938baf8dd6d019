// The multi-digit read-out as the voltmeter and the generator feed it: one
// new value per measurement. An update draws only the cells whose character
// changed; a full repaint draws every cell. A 7-digit read-out with two
// decimals, 40 pixels high, on a shown form of the offscreen platform.
#include <benchmark/benchmark.h>

#include "components/digfloat.h"
#include "platform/application.h"
#include "platform/forms.h"

#include <QApplication>

#include <cstdlib>

using namespace kardeno;

namespace {

void EnsureApp() {
    if (QCoreApplication::instance()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "bench_readout";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv); // lives for the process
    (void)app;
}

struct TShownReadOut {
    TShownReadOut() {
        EnsureApp();
        Form = Create<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 100);
        ReadOut = new TDigitFloat(Form);
        ReadOut->SetParent(Form);
        ReadOut->SetTotalNumberOfDigits(7);
        ReadOut->SetNumberOfDigitsAfterSeparator(2);
        ReadOut->SetHeight(40);
        Form->Show();
        Application.ProcessMessages();
    }
    ~TShownReadOut() { Form->Free(); }
    TForm* Form;
    TDigitFloat* ReadOut;
};

// Values a and b in turn: every update redraws the cells whose character
// differs between them.
void BM_AlternateValues(benchmark::State& state, Extended a, Extended b) {
    TShownReadOut r;
    int i = 0;
    for (auto _ : state)
        r.ReadOut->SetValue(++i % 2 ? a : b);
    state.SetItemsProcessed(state.iterations());
}
// The last digit changes: one cell drawn.
BENCHMARK_CAPTURE(BM_AlternateValues, OneDigitChanges, 12.34L, 12.35L);
// Every digit changes: seven cells drawn.
BENCHMARK_CAPTURE(BM_AlternateValues, EveryDigitChanges, 12345.67L, 76543.21L);
// A change below the redraw step: no cell drawn.
BENCHMARK_CAPTURE(BM_AlternateValues, BelowTheRedrawStep, 12.3401L, 12.3402L);

// The full repaint (background, eight cells and the point).
void BM_FullRepaint(benchmark::State& state) {
    TShownReadOut r;
    r.ReadOut->SetValue(-1234.56L);
    for (auto _ : state)
        r.ReadOut->Repaint();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullRepaint);

void BM_PlanNumber(benchmark::State& state) {
    Extended x = 1.0L;
    for (auto _ : state) {
        x += 0.37L;
        benchmark::DoNotOptimize(PlanNumber(x, 7, 2, true, false));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlanNumber);

} // namespace
