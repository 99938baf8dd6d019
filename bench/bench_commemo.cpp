// Comment memos: a mouse move over a display with five memos (each tested, as
// the display does, from the last to the first), with and without the hit
// box in front of the drawing; and re-anchoring many memos on a zoom step.
#include <benchmark/benchmark.h>

#include "components/cmemcomp.h"

#include <QGuiApplication>

using namespace kardeno;

namespace {

// QGuiApplication keeps references to argc and argv, so they are static and outlive this call. The
// static pointer is initialised once, so repeated benchmark runs share one application.
void EnsureApp() {
    static int argc = 1;
    static char name[] = "bench_commemo";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv); // fonts
    (void)app;
}

// Five memos on one box, all given the same HitBitmap. Their lefts run from 150 to 750 in steps of
// 150.
struct TDisplay {
    TPaintBox Box{nullptr};
    TBitmap HitBitmap;
    TCommentMemoComponent Memos{nullptr};
    TDisplay() {
        Box.SetBounds(0, 0, 1000, 400);
        for (int k = 1; k <= 5; ++k) {
            TSampleCommentMemo* m = Memos.AddMemo(&Box);
            m->SetDrawingCanvas(&Box);
            m->SetHitBitmap(&HitBitmap);
            m->SetShape(stRoundRect);
            m->SetLineStartPoint(spBottom);
            m->SetEndPointShape(epsArrow);
            m->Caption()->Add("Memo " + std::to_string(k));
            m->SetShapeLeft(150 * k);
            m->SetShapeTop(50);
            m->SetLineHeight(60);
            m->SetVisible(true);
        }
    }
    // Clears the memos while Box and HitBitmap, whose addresses they were given, still exist.
    ~TDisplay() { Memos.Clear(); }
};

template <bool Prefilter> void BM_MouseMove(benchmark::State& state) {
    EnsureApp();
    TDisplay d;
    int x = 0;
    for (auto _ : state) {
        // 37 and 1000 share no factor, so x visits all 1000 columns before repeating: 37, 74, up
        // to 999, then 36.
        x = (x + 37) % 1000;
        // Memo numbers run from 1, so the unsigned k ends at 0 and does not wrap.
        for (size_t k = d.Memos.MemoCount(); k >= 1; --k) {
            TSampleCommentMemo* m = d.Memos.GetMemo(k);
            const int hit = Prefilter ? m->HitTest(x, 300) : m->HitTestByDrawing(x, 300);
            benchmark::DoNotOptimize(hit);
            if (hit) break;
        }
    }
}
BENCHMARK(BM_MouseMove<true>)->Name("MouseMove/HitBox");
BENCHMARK(BM_MouseMove<false>)->Name("MouseMove/DrawingOnly");

void BM_ReanchorZoomStep(benchmark::State& state) {
    TCommentMemoComponent memos(nullptr);
    memos.SetHorizontalOffset(0);
    memos.SetHorizontalGain(1);
    memos.SetTotalSamples(100000);
    memos.SetScreenWidth(1002);
    for (int k = 0; k < state.range(0); ++k) {
        TSampleCommentMemo* m = memos.AddMemo(nullptr);
        m->SetLineStartPoint(spBottom);
        // Positions repeat after 1000 memos, so with 10000 memos ten share each place.
        m->SetPreciseShapeLeft(k % 1000);
        m->SetPreciseLineWidth(25);
    }
    bool in = true;
    for (auto _ : state) {
        // The gain starts at 1 and the first pass sets 2, so each pass is a real change.
        memos.SetHorizontalGain(in ? 2 : 1);
        in = !in;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReanchorZoomStep)->Arg(10)->Arg(10000);

} // namespace
