// The spectrum engine's transforms, and FFTW on the same split-array
// transform for comparison (FFTW is linked by this benchmark only).
//
//   build/bench/bench_fft --benchmark_filter='FFT|ChirpZ|Spectra'
#include "core/settings.h"
#include "instruments/shared/fft.h"
#include "instruments/shared/fftcore.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

using namespace kardeno;

namespace {

// Re and Im are the working arrays that a transform overwrites in place; Re0 and Im0 keep the
// untouched input. The generator has a fixed seed, so every run and both libraries transform the
// same numbers.
struct TSplitSignal {
    explicit TSplitSignal(int32_t n) : Re(n), Im(n), Re0(n), Im0(n) {
        std::mt19937 gen(1);
        std::uniform_real_distribution<double> u(-1, 1);
        for (int32_t i = 0; i < n; ++i) {
            Re0[i] = u(gen);
            Im0[i] = u(gen);
        }
        Reset();
    }
    // Copies into the existing storage, so the array addresses stay the same. The FFTW plan is
    // made for those addresses and relies on this.
    void Reset() {
        std::memcpy(Re.data(), Re0.data(), Re0.size() * sizeof(double));
        std::memcpy(Im.data(), Im0.data(), Im0.size() * sizeof(double));
    }
    TAlignedDoubles Re, Im, Re0, Im0;
};

// The kernel choice outlives this call, so the previous one is saved and put back at the end.
// Otherwise BM_FFT, which asks for the active kernel, could measure the one left by
// BM_FFT_Portable.
void FFTWith(benchmark::State& state, TFFTKernel kernel) {
    const TFFTKernel saved = ActiveFFTKernel();
    if (!SelectFFTKernel(kernel)) {
        state.SkipWithError("kernel not available on this processor");
        return;
    }
    const int32_t n = static_cast<int32_t>(state.range(0));
    TSplitSignal s(n);
    for (auto _ : state) {
        state.PauseTiming();
        s.Reset();
        state.ResumeTiming();
        // Reordering and butterflies together make one transform, so both are inside the timed
        // part.
        BitReverseArrays(s.Re.data(), s.Im.data(), n);
        TransformBitReversed(s.Re.data(), s.Im.data(), n);
        benchmark::DoNotOptimize(s.Re.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
    SelectFFTKernel(saved);
}

void BM_FFT(benchmark::State& state) {
    FFTWith(state, ActiveFFTKernel());
}
void BM_FFT_Portable(benchmark::State& state) {
    FFTWith(state, TFFTKernel::Portable);
}

// FFTW_MEASURE on the same in-place split-array transform, one thread.
void BM_FFTW_Measure(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    TSplitSignal s(n);
    // One dimension of n points, with stride 1 for input and output.
    fftw_iodim dim{n, 1, 1};
    // Passing the same arrays as input and output makes the plan in-place. FFTW_MEASURE overwrites
    // them while planning, so the signal is valid only after the Reset in the loop.
    fftw_plan plan = fftw_plan_guru_split_dft(1, &dim, 0, nullptr, s.Re.data(), s.Im.data(),
                                              s.Re.data(), s.Im.data(), FFTW_MEASURE);
    for (auto _ : state) {
        state.PauseTiming();
        // FFTW does not normalise, so without this the values would grow by about the square root
        // of n per pass, 256 times at 65536 points, and soon overflow.
        s.Reset();
        state.ResumeTiming();
        fftw_execute_split_dft(plan, s.Re.data(), s.Im.data(), s.Re.data(), s.Im.data());
        benchmark::DoNotOptimize(s.Re.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftw_destroy_plan(plan);
}

// The multiplier must come before Range, which uses it at once: 1024, 4096, 16384, 65536 and the
// upper end 131072. BM_FFTW_Measure has the same sizes, so the rows can be compared in pairs.
BENCHMARK(BM_FFT)->RangeMultiplier(4)->Range(1024, 131072)->Arg(65536)->Arg(262144);
BENCHMARK(BM_FFT_Portable)->Arg(65536);
BENCHMARK(BM_FFTW_Measure)->RangeMultiplier(4)->Range(1024, 131072)->Arg(65536)->Arg(262144);

// The spectrum engine with eight sources of full-scale noise and sines.
class TEngine {
public:
    // The engine is reached through globals, which are pointed at this object's settings and
    // buffers. Only one TEngine may therefore exist at a time.
    TEngine() : Buffers(8, std::vector<uint16_t>(132001, 0x8000)) {
        SpectrumInput = {};
        SpectrumInput.Setting = &Live;
        SpectrumInput.LastMeasurementSettings = &Live;
        std::mt19937 gen(2);
        std::uniform_int_distribution<int> noise(-2000, 2000);
        // Sources 0 to 3 become channel buffers 1 to 4, and 4 to 7 become reference buffers 1 to
        // 4. The samples stay within 32768 plus or minus 27000, so they fit 16 bits.
        for (int s = 0; s < 8; ++s) {
            for (size_t i = 0; i < Buffers[s].size(); ++i)
                Buffers[s][i] = static_cast<uint16_t>(
                    32768 + 25000 * std::sin(2 * std::numbers::pi * (s + 1) * 101.3 * i / 65536) +
                    noise(gen));
            (s < 4 ? SpectrumInput.ChannelBuffer[s + 1] : SpectrumInput.ReferenceBuffer[s - 3]) =
                Buffers[s];
        }
        AllocateSpectrumBuffers();
        Live.SetrSampleFrequency(50e6);
        Live.SetlRecordLength(65520);
        Live.SetlPostSamples(65520);
        // Comes after the settings, since the call takes no arguments and can depend only on
        // shared state.
        FFTLength = GetFFTLength();
        SpectrumBins = FFTLength / 2;
    }
    // Clears SpectrumInput before the members are destroyed, so no global still refers to Live or
    // Buffers.
    ~TEngine() {
        FreeSpectrumBuffers();
        SpectrumInput = {};
    }
    TSettings Live;
    std::vector<std::vector<uint16_t>> Buffers;
};

// ComputeSpectra of eight sources at 65536 points with the given window.
void BM_ComputeSpectra8(benchmark::State& state) {
    TEngine engine;
    engine.Live.SetwtWindowtype(static_cast<TWindowType>(state.range(0)));
    for (auto _ : state) {
        // Set again on each pass, so every call starts with the same flag whatever the last one
        // left.
        bOverwriteSpectrum = true;
        ComputeSpectra(0xFF);
        benchmark::DoNotOptimize(LinSpectrum[8].data());
    }
    // Flags a result whose length is not the one the benchmark is meant to measure.
    state.SetLabel(FFTLength == 65536 ? "65536 points" : "wrong length");
}
BENCHMARK(BM_ComputeSpectra8)->Arg(wtRectangle)->Arg(wtHanning)->Unit(benchmark::kMillisecond);

// The whole-period DFT of one source of 65520 samples: window, chirp-z
// transform and maximum hold. Arg 1 alternates the length so that the
// chirp-z filter is recomputed every time (a new record).
void BM_ComputeDFT65520(benchmark::State& state) {
    TEngine engine;
    engine.Live.SetwtWindowtype(wtHanning);
    const bool fresh = state.range(0) != 0;
    int32_t end = 65520;
    for (auto _ : state) {
        // The first pass already uses 65519, the next 65520, so the length always differs from the
        // previous pass.
        if (fresh) end = end == 65520 ? 65519 : 65520;
        bOverwriteSpectrum = true;
        ComputeDFT(engine.Buffers[0], 0, end, SpectrumValues[1].data());
        benchmark::DoNotOptimize(SpectrumValues[1].data());
    }
}
BENCHMARK(BM_ComputeDFT65520)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
