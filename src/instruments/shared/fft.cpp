#include "instruments/shared/fft.h"

#include "platform/sysutils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kardeno {

// ------------------------------------------------------------ unit state

TSpectrumInput SpectrumInput;

int32_t FFTLength = 512;
int32_t SpectrumBins = 256;
TSpectrumDoubles SpectrumWorkRe, SpectrumWorkIm;
TPerSource<TSpectrumDoubles> SpectrumValues;
TPerSource<TSpectrumDoubles> AverageSpectrum;
TPerSource<TSpectrumInts> LinSpectrum;
TLogSpectra LogSpectrum;
TPerSource<TSpectrumInts> AxisSpectrum;
TSpectrumDoubles WindowCoefficients;
bool bOverwriteSpectrum = false;
int32_t AveragingCount = 0;
bool bDFTAbort = false;
int32_t WindowCacheLength = -1;
TWindowType WindowCacheType = wtRectangle;
bool bWindowCacheCorrected = false;
int32_t ThirdOctaveBandCount = 31;

TPerChannel<double> THDValue{{50, 50, 0, 0}};
TPerChannel<bool> THDValid{};
TPerChannel<TBoundedArray<double, 1, kMaxHarmonicRows>> HarmonicTable{};
TPerChannel<double> FundamentalFrequency{};
TPerChannel<int32_t> HarmonicCount{};
TPerChannel<TBoundedArray<bool, 1, kMaxHarmonicRows>> HarmonicSeparable{};
TPerChannel<TThdFailure> THDFailure{};

std::function<void(int32_t k)> DFTProgressHook;

const TSettings& SpectrumRecordSettings() {
    const TSettings& live = *SpectrumInput.Setting;
    const TSettings* measured = SpectrumInput.LastMeasurementSettings;
    if (!measured) return live;
    if (live.amAcquisitionMode() == amHold) return *measured;
    return SpectrumInput.RecordAvailable && *SpectrumInput.RecordAvailable ? *measured : live;
}

namespace {

// The chirp-z transform behind ComputeDFT, with its work arrays.
TChirpZ ChirpZ;

// A reference's lines on its own spacing, before they are put on the
// spacing of the spectra on show.
TSpectrumDoubles ReferenceLines;

// Accumulators cleared by the last restart of the averaging but not yet
// written. A spectrum of weight 1 replaces every entry it reads (the old
// value counts 0 times), so clearing can wait until a source is first taken
// with a larger weight.
TPerSource<bool> AccumulatorPendingClear{};

constexpr double kFullScale = 65535; // SpectrumValues of a full-scale DC level
// A bin's value is the RMS of its sine, as the voltmeter and the distortion
// table give it: a full-scale sine's is 65535 / sqrt 2.
constexpr double kRmsFullScale = kFullScale * 0.70710678118654752440;
constexpr double kDecibelZero = 65536;    // LogSpectrum of full scale (0 dB)
constexpr double kUnitsPer20dB = 32768;   // LogSpectrum units per decade of amplitude
constexpr double kSilence = 1e-19;        // amplitudes at or below this take the floor
constexpr double kDFTScale = 131071;      // DFT magnitude to SpectrumValues
constexpr int32_t kOctavesShown = 10;     // bands 1..10: 31.25 Hz to 16 kHz
constexpr int32_t kThirdOctaveBands = 31; // 19.69 Hz to 20.16 kHz

TSettings& Live() {
    return *SpectrumInput.Setting;
}

const TSettings& RecordSettings() {
    return SpectrumRecordSettings();
}

// SpectrumBins kept inside the arrays, for loops up to it.
int32_t BinLimit() {
    return std::clamp(SpectrumBins, 0, kSpectrumEntries - 1);
}

TSampleView SourceSamples(int s) {
    return s <= 4 ? SpectrumInput.ChannelBuffer[s] : SpectrumInput.ReferenceBuffer[s - 4];
}

// The channel whose vertical axis type a source follows.
int AxisChannel(int s) {
    return s <= 4 ? s : s - 4;
}

bool IsDecibelAxis(int s) {
    return Live().GetAxisType(AxisChannel(s)) == 1;
}

} // namespace

int32_t RoundSpectrumValue(double v) {
    // The platform's Round (half to even) for a double known to fit, without
    // branches: its long double path would cost more than the FFT itself.
    const int64_t i = static_cast<int64_t>(v);      // toward zero
    const double rest = v - static_cast<double>(i); // exact below 2^52
    const int64_t odd = i & 1;
    const int64_t up = (rest > 0.5) | ((rest == 0.5) & odd);
    const int64_t down = (rest < -0.5) | ((rest == -0.5) & odd);
    return static_cast<int32_t>(i + up - down);
}

namespace {

// Rounds values[0..count-1] half to even into dest; a value outside the
// 32-bit range, NaN included, leaves its entry as it was.
void StoreRounded(const double* values, int32_t* dest, int32_t count) {
    constexpr double kLow = static_cast<double>(std::numeric_limits<int32_t>::min()) - 0.5;
    constexpr double kHigh = static_cast<double>(std::numeric_limits<int32_t>::max()) + 0.5;
#ifdef __SSE2__
    // The processor's own conversion, while it rounds to nearest with ties
    // to even (its default); two values at a time where both are in range.
    if ((_mm_getcsr() & _MM_ROUND_MASK) == _MM_ROUND_NEAREST) {
        const __m128d low = _mm_set1_pd(kLow), high = _mm_set1_pd(kHigh);
        int32_t k = 0;
        for (; k + 2 <= count; k += 2) {
            const __m128d v = _mm_loadu_pd(values + k);
            const __m128d inside = _mm_and_pd(_mm_cmpge_pd(v, low), _mm_cmplt_pd(v, high));
            if (_mm_movemask_pd(inside) == 3) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(dest + k), _mm_cvtpd_epi32(v));
                continue;
            }
            for (int32_t j = k; j < k + 2; ++j)
                if (values[j] >= kLow && values[j] < kHigh)
                    dest[j] = _mm_cvtsd_si32(_mm_set_sd(values[j]));
        }
        for (; k < count; ++k)
            if (values[k] >= kLow && values[k] < kHigh)
                dest[k] = _mm_cvtsd_si32(_mm_set_sd(values[k]));
        return;
    }
#endif
    for (int32_t k = 0; k < count; ++k)
        if (values[k] >= kLow && values[k] < kHigh) dest[k] = RoundSpectrumValue(values[k]);
}

// Loops over blocks of a fixed length, which the compiler takes several
// values at a time, then the rest one by one.
constexpr int32_t kBlock = 64;
template <typename F> void InBlocks(int32_t from, int32_t to, F&& f) {
    int32_t k = from;
    for (; k + kBlock <= to; k += kBlock)
        f.template operator()<kBlock>(k);
    for (; k < to; ++k)
        f.template operator()<1>(k);
}

// The sample at index i of a view; outside it the zero level.
int32_t SampleAt(TSampleView samples, int64_t i) {
    return i >= 0 && i < static_cast<int64_t>(samples.size()) ? samples[static_cast<size_t>(i)]
                                                              : kSampleZeroLevel;
}

// Fills out[0..count-1] with (samples[start + i] - 32768) / 32768 / divisor,
// 0 where i lies outside the view.
void ConvertInto(TSampleView samples, int64_t start, int32_t count, double divisor, double* out) {
    const int64_t size = static_cast<int64_t>(samples.size());
    const int32_t first = static_cast<int32_t>(std::clamp<int64_t>(-start, 0, count));
    const int32_t last = static_cast<int32_t>(std::clamp<int64_t>(size - start, first, count));
    std::fill(out, out + first, 0.0);
    if (last > first) {
        const uint16_t* from = samples.data() + (start + first);
        double* to = out + first;
        if (divisor == 1.0) {
            // The division by 32768 as the product with its exact reciprocal.
            InBlocks(0, last - first, [from, to]<int32_t n>(int32_t k) {
                const uint16_t* __restrict in = from + k;
                double* __restrict o = to + k;
                for (int32_t j = 0; j < n; ++j)
                    o[j] = (in[j] - 32768.0) * (1.0 / 32768.0);
            });
        } else {
            for (int32_t i = 0; i < last - first; ++i)
                to[i] = (from[i] - 32768.0) / 32768.0 / divisor;
        }
    }
    std::fill(out + last, out + count, 0.0);
}

// Fills re[0..count-1] with (samples[start + i] - 32768) / 32768 / divisor
// and im with 0.
void ConvertSamples(TSampleView samples, int64_t start, int32_t count, double divisor, double* re,
                    double* im) {
    ConvertInto(samples, start, count, divisor, re);
    std::fill(im, im + count, 0.0);
}

// x[0..2n-1] in x (which may be im) into the pairs re[m] = x[2m], im[m] =
// x[2m + 1]: each im[m] is written after x[2m] and x[2m + 1] were read.
void SplitPairs(const double* x, double* re, double* im, int32_t n) {
    int32_t m = 0;
#ifdef __SSE2__
    for (; m + 2 <= n; m += 2) {
        const __m128d a = _mm_loadu_pd(x + 2 * m), b = _mm_loadu_pd(x + 2 * m + 2);
        _mm_storeu_pd(re + m, _mm_unpacklo_pd(a, b));
        _mm_storeu_pd(im + m, _mm_unpackhi_pd(a, b));
    }
#endif
    for (; m < n; ++m) {
        const double even = x[2 * m], odd = x[2 * m + 1];
        re[m] = even;
        im[m] = odd;
    }
}

} // namespace

// ------------------------------------------------------------ buffers

void AllocateSpectrumBuffers() {
    for (TSpectrumDoubles* v :
         {&SpectrumWorkRe, &SpectrumWorkIm, &WindowCoefficients, &ReferenceLines})
        ObtainZeroed(*v, kSpectrumEntries);
    for (int s = 1; s <= kSpectrumSources; ++s) {
        ObtainZeroed(SpectrumValues[s], kSpectrumEntries);
        ObtainZeroed(AverageSpectrum[s], kSpectrumEntries);
        ObtainZeroed(LinSpectrum[s], kSpectrumEntries);
        ObtainZeroed(LogSpectrum.Storage(s), kSpectrumEntries);
        ObtainZeroed(AxisSpectrum[s], kSpectrumEntries);
    }
    ChirpZ.Reserve(kSpectrumEntries);
    AccumulatorPendingClear.Fill(false);
    WindowCacheLength = -1; // the coefficients are zero now
    if (SpectrumInput.Setting) Live().SetwtWindowtype(wtRectangle);
}

void FreeSpectrumBuffers() {
    for (TSpectrumDoubles* v :
         {&SpectrumWorkRe, &SpectrumWorkIm, &WindowCoefficients, &ReferenceLines})
        ReleaseZeroed(*v);
    for (int s = 1; s <= kSpectrumSources; ++s) {
        ReleaseZeroed(SpectrumValues[s]);
        ReleaseZeroed(AverageSpectrum[s]);
        ReleaseZeroed(LinSpectrum[s]);
        ReleaseZeroed(LogSpectrum.Storage(s));
        ReleaseZeroed(AxisSpectrum[s]);
    }
    ChirpZ.Release();
    WindowCacheLength = -1;
}

// ------------------------------------------------------------ FFT length

int32_t GetFFTLength() {
    // A held record is transformed over its own length, whatever is set
    // for the next one.
    return FFTLengthOf(RecordSettings());
}

int32_t FFTLengthOf(const TSettings& s) {
    int64_t d = int64_t{s.lRecordLength()} - s.lPreSamples();
    if (d < 16) d = 16;
    const double log2d = LogBase2(static_cast<double>(d));
    int64_t exponent;
    if (d == SpectrumInput.lMaxRecordLength) {
        exponent = Round(log2d);
    } else {
        exponent = Trunc(log2d);
        if (d >= 32760 && d <= 65534) exponent = 15;
    }
    exponent = std::min<int64_t>(exponent, 17); // 131072
    return static_cast<int32_t>(int64_t{1} << exponent);
}

void SpectrumOnLines(const double* own, int32_t ownBins, double ownWidth, double* out, int32_t bins,
                     double width) {
    if (bins < 1) return;
    out[0] = ownBins >= 1 ? own[0] : 0;
    const double ratio = width / ownWidth; // own lines per line
    for (int32_t k = 1; k < bins; ++k) {
        // The own lines whose frequency rounds to line k: from (k - 1/2) to
        // below (k + 1/2) line widths.
        const double from = std::ceil((k - 0.5) * ratio);
        const double to = std::ceil((k + 0.5) * ratio) - 1;
        double v = 0;
        if (from <= to) {
            const int64_t first = std::max<int64_t>(1, static_cast<int64_t>(from));
            const int64_t last = std::min<int64_t>(ownBins - 1, static_cast<int64_t>(to));
            for (int64_t j = first; j <= last; ++j)
                v = std::max(v, own[j]);
        } else {
            // Lines wider than this one's: the nearest holds its frequency.
            const double j = std::nearbyint(k * ratio);
            if (j >= 1 && j <= ownBins - 1) v = own[static_cast<int64_t>(j)];
        }
        out[k] = v;
    }
}

// ------------------------------------------------------------ transform

void BitReversePermute(int32_t N) {
    if (N > kSpectrumEntries) return;
    BitReverseArrays(SpectrumWorkRe.data(), SpectrumWorkIm.data(), N);
}

void ComputeFFT(int32_t N) {
    if (N > kSpectrumEntries) return;
    TransformBitReversed(SpectrumWorkRe.data(), SpectrumWorkIm.data(), N);
}

#if defined(__x86_64__)
namespace {

bool HasAvx() {
    static const bool has = __builtin_cpu_supports("avx");
    return has;
}

// The magnitudes' loop below four bins at a time, with the same operations
// (no fused ones); returns the bins done.
__attribute__((target("avx"))) int32_t AccumulateMagnitudesAvx(const double* re, const double* im,
                                                               int32_t bins, double toAmplitude,
                                                               int32_t n, double* accumulator) {
    const __m256d scale = _mm256_set1_pd(toAmplitude), w = _mm256_set1_pd(n);
    const __m256d older = _mm256_set1_pd(static_cast<double>(n) - 1);
    int32_t k = 0;
    for (; k + 4 <= bins; k += 4) {
        const __m256d r = _mm256_loadu_pd(re + k), i = _mm256_loadu_pd(im + k);
        const __m256d m = _mm256_mul_pd(
            _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(r, r), _mm256_mul_pd(i, i))), scale);
        _mm256_storeu_pd(
            accumulator + k,
            n == 1 ? m
                   : _mm256_add_pd(
                         _mm256_div_pd(m, w),
                         _mm256_div_pd(_mm256_mul_pd(older, _mm256_loadu_pd(accumulator + k)), w)));
    }
    return k;
}

// The full-scale values of bins 1 .. B - 1 four at a time, as below;
// returns the first bin not done.
__attribute__((target("avx"))) int32_t StoreFullScaleAvx(const double* accumulator, int32_t B,
                                                         bool overwrite, double* output) {
    const __m256d full = _mm256_set1_pd(kRmsFullScale);
    int32_t k = 1;
    if (overwrite) {
        for (; k + 4 <= B; k += 4)
            _mm256_storeu_pd(output + k, _mm256_mul_pd(_mm256_loadu_pd(accumulator + k), full));
    } else {
        for (; k + 4 <= B; k += 4) {
            const __m256d v = _mm256_mul_pd(_mm256_loadu_pd(accumulator + k), full);
            _mm256_storeu_pd(output + k, _mm256_max_pd(v, _mm256_loadu_pd(output + k)));
        }
    }
    return k;
}

} // namespace
#endif

namespace {

// One source's spectrum over N points into lines 0 to B - 1 (B at most N / 2
// and below kSpectrumEntries), as ComputeChannelSpectrum.
void ComputeSpectrumOf(TSampleView samples, int32_t n, int32_t start, int32_t N, int32_t B,
                       double* accumulator, double* output) {
    double* re = SpectrumWorkRe.data();
    double* im = SpectrumWorkIm.data();
    // The instrument's longest record may be shorter than the FFT (65520 of
    // 65536): the rest is zero padding.
    const int32_t count = std::clamp(SpectrumInput.lMaxRecordLength, 0, N);
    if (N >= 2 && B <= N / 2) {
        // The samples are real: their transform costs one of N / 2 points,
        // the samples taken in pairs (the bins past N / 2 are not needed).
        ConvertInto(samples, start, count, 1.0, im);
        std::fill(im + count, im + N, 0.0);
        MakeWindowFunction(N, Live().wtWindowtype(), {im, re}, true);
        SplitPairs(im, re, im, N / 2);
        TransformRealPairs(re, im, N / 2);
    } else {
        ConvertSamples(samples, start, count, 1.0, re, im);
        std::fill(re + count, re + N, 0.0);
        std::fill(im + count, im + N, 0.0);
        MakeWindowFunction(N, Live().wtWindowtype(), {re, im}, true);
        BitReversePermute(N);
        ComputeFFT(N);
    }

    const double toAmplitude = 2.0 / N;
    const double weight = n;
    // Weight 1 takes the new magnitude alone (the old value counts 0 times).
    const int32_t bins = std::max(B, 1);
    int32_t k = 0;
#if defined(__x86_64__)
    if (HasAvx()) k = AccumulateMagnitudesAvx(re, im, bins, toAmplitude, n, accumulator);
#endif
#ifdef __SSE2__
    // Two bins at a time, with the same operations.
    const __m128d scale = _mm_set1_pd(toAmplitude), w = _mm_set1_pd(weight);
    const __m128d older = _mm_set1_pd(weight - 1);
    for (; k + 2 <= bins; k += 2) {
        const __m128d r = _mm_loadu_pd(re + k), i = _mm_loadu_pd(im + k);
        const __m128d m =
            _mm_mul_pd(_mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(r, r), _mm_mul_pd(i, i))), scale);
        _mm_storeu_pd(
            accumulator + k,
            n == 1 ? m
                   : _mm_add_pd(_mm_div_pd(m, w),
                                _mm_div_pd(_mm_mul_pd(older, _mm_loadu_pd(accumulator + k)), w)));
    }
#endif
    for (; k < bins; ++k) {
        const double m = std::sqrt(re[k] * re[k] + im[k] * im[k]) * toAmplitude;
        accumulator[k] = n == 1 ? m : m / weight + (weight - 1) * accumulator[k] / weight;
    }
    const double dc = accumulator[0] * kFullScale / 2; // the DC bin is halved
    if (bOverwriteSpectrum || dc > output[0]) output[0] = dc;
    k = 1;
    const bool overwrite = bOverwriteSpectrum;
#if defined(__x86_64__)
    if (HasAvx()) k = StoreFullScaleAvx(accumulator, B, overwrite, output);
#endif
#ifdef __SSE2__
    // The larger of old and new is max(new, old), which keeps the old value
    // as the expression below does when they compare equal or unordered.
    const __m128d full = _mm_set1_pd(kRmsFullScale);
    for (; k + 2 <= B; k += 2) {
        const __m128d v = _mm_mul_pd(_mm_loadu_pd(accumulator + k), full);
        _mm_storeu_pd(output + k, overwrite ? v : _mm_max_pd(v, _mm_loadu_pd(output + k)));
    }
#endif
    for (; k < B; ++k) {
        const double v = accumulator[k] * kRmsFullScale;
        output[k] = overwrite || v > output[k] ? v : output[k];
    }
}

} // namespace

void ComputeChannelSpectrum(TSampleView samples, int32_t n, int32_t start, double* accumulator,
                            double* output) {
    ComputeSpectrumOf(samples, n, start, std::clamp(FFTLength, 0, kSpectrumEntries), BinLimit(),
                      accumulator, output);
}

namespace {

// The record of the references as the transform needs it.
struct TOwnLines {
    int32_t Length;    // FFT points
    int32_t Bins;      // lines in use
    int32_t Start;     // first sample: the first after the trigger
    size_t RecordEnd;  // samples at or past it read as the zero level
    double Width;      // line spacing, Hz
    double ShownWidth; // line spacing of the spectra on show
};

// The references' own record, when the references have settings of their
// own with a sample frequency; none where the record on show stands for
// them.
std::optional<TOwnLines> ReferenceOwnLines(const TSettings& record) {
    const TSettings* refs = SpectrumInput.ReferenceSettings;
    if (!refs) return std::nullopt;
    const double fs = static_cast<double>(refs->rSampleFrequency());
    const double shown = static_cast<double>(record.rSampleFrequency());
    const int32_t N = std::clamp(FFTLength, 0, kSpectrumEntries);
    if (!(fs > 0) || !std::isfinite(fs) || !(shown > 0) || !std::isfinite(shown) || N < 2)
        return std::nullopt;
    TOwnLines own;
    own.Length = FFTLengthOf(*refs);
    own.Bins = std::min(own.Length / 2, kSpectrumEntries - 1);
    own.Start = refs->lPreSamples();
    own.RecordEnd = static_cast<size_t>(std::max(refs->lRecordLength(), 0));
    own.Width = fs / own.Length;
    own.ShownWidth = shown / N;
    return own;
}

} // namespace

void ComputeSpectra(uint8_t mask) {
    TSettings& live = Live();
    for (int s = 1; s <= kSpectrumSources; ++s)
        if (SourceSamples(s).empty()) mask &= static_cast<uint8_t>(~(1u << (s - 1)));
    auto inMask = [mask](int s) { return (mask >> (s - 1)) & 1; };

    if (!live.byDFTMode()) {
        const TSettings& record = RecordSettings();
        const int32_t start = record.lPreSamples();
        // Samples at or past the record's end read as the zero level.
        const size_t recordEnd = static_cast<size_t>(std::max(record.lRecordLength(), 0));
        const int32_t target =
            live.amAcquisitionMode() == amContinuous && SpectrumInput.bAveragingButtonDown
                ? AveragingNumbers[std::clamp(SpectrumInput.SpectrumAveragingIndex, 0, 19)]
                : 1;
        if (AveragingCount >= target) {
            AccumulatorPendingClear.Fill(true);
            AveragingCount = 0;
        }
        const int32_t n = std::max(AveragingCount + 1, 1);
        const int32_t N = std::clamp(FFTLength, 0, kSpectrumEntries);
        const int32_t B = BinLimit();
        for (int s = 1; s <= kSpectrumSources; ++s) {
            if (!inMask(s)) continue;
            // A reference is transformed over its own record, on its own
            // line spacing, and its lines are then put at their frequencies
            // on the lines of the spectra on show.
            const std::optional<TOwnLines> own =
                s > 4 ? ReferenceOwnLines(record) : std::optional<TOwnLines>{};
            TSampleView samples = SourceSamples(s);
            samples = samples.first(std::min(samples.size(), own ? own->RecordEnd : recordEnd));
            if (AccumulatorPendingClear[s] && n > 1)
                std::fill(AverageSpectrum[s].begin(),
                          AverageSpectrum[s].begin() + std::max(N, own ? own->Length : 0), 0.0);
            AccumulatorPendingClear[s] = false;
            const bool keep = bOverwriteSpectrum;
            if (s > 4) bOverwriteSpectrum = true; // references never hold maxima
            if (own) {
                ComputeSpectrumOf(samples, n, own->Start, own->Length, own->Bins,
                                  AverageSpectrum[s].data(), ReferenceLines.data());
                SpectrumOnLines(ReferenceLines.data(), own->Bins, own->Width,
                                SpectrumValues[s].data(), B, own->ShownWidth);
            } else {
                ComputeChannelSpectrum(samples, n, start, AverageSpectrum[s].data(),
                                       SpectrumValues[s].data());
            }
            bOverwriteSpectrum = keep;
            if (B >= 1) SpectrumValues[s][B] = SpectrumValues[s][B - 1];
            SpectrumToLinValues(SpectrumValues[s].data(), LinSpectrum[s].data());
            LogSpectrum.Renew(s);
        }
        ++AveragingCount;
    }

    const TSpectrumAxisType axis = live.atSpectrumHorAxisType();
    if (axis == atLogarithmic)
        for (int s = 1; s <= kSpectrumSources; ++s)
            if (inMask(s)) SpectrumToLogFrequencyAxis(s);
    bOverwriteSpectrum = false;
    if (live.bIsolateHarmonics())
        for (int s = 1; s <= kSpectrumSources; ++s)
            if (inMask(s)) IsolateHarmonics(s, kMaxHarmonicRows);
    const Extended fs = live.rSampleFrequency();
    if (axis == atOctaves && fs >= 35919 && fs <= 57018 && SpectrumBins >= 1024) {
        for (int s = 1; s <= kSpectrumSources; ++s)
            if (inMask(s)) SpectrumToOctaveBands(s, 31.25);
    } else if (axis == atThirdOctaves && fs >= 35919 && fs <= 58000 && SpectrumBins >= 4096) {
        for (int s = 1; s <= kSpectrumSources; ++s)
            if (inMask(s)) SpectrumToThirdOctaveBands(s, 19.686266406);
    }
    live.SetnCurrFFTAvgNumber(AveragingCount);
}

// ------------------------------------------------------------ views

void SpectrumToLinValues(const double* values, int32_t* lin) {
    StoreRounded(values, lin, BinLimit() + 1);
}

int32_t DecibelFloor() {
    const int32_t bits = SpectrumInput.bRealisticLogRange ? SpectrumInput.ResolutionBits : 160;
    const double floorDecibel = -20.0 * bits * std::log10(2.0); // 20 log10(2^-E)
    return static_cast<int32_t>(Round(floorDecibel / 10 * 16383.75) + 65535);
}

namespace {

void LogValues(const double* values, int32_t* log, int32_t count, double floor) {
    const double perLn = kUnitsPer20dB / std::log(10.0);
    constexpr int32_t kChunk = 256;
    double chunk[kChunk];
    for (int32_t from = 0; from < count; from += kChunk) {
        const int32_t n = std::min(kChunk, count - from);
        for (int32_t i = 0; i < n; ++i) {
            const double x = values[from + i] / kDecibelZero;
            chunk[i] = x <= kSilence ? floor : std::max(perLn * std::log(x) + kDecibelZero, floor);
        }
        StoreRounded(chunk, log + from, n);
    }
}

} // namespace

void SpectrumToLogValues(const double* values, int32_t* log) {
    LogValues(values, log, BinLimit() + 1, DecibelFloor());
}

TSpectrumInts& TLogSpectra::operator[](int s) {
    TSpectrumInts& view = FViews[s];
    TPending& p = FPending[s];
    if (p.Waiting) {
        p.Waiting = false;
        const TSpectrumDoubles& values = SpectrumValues[s];
        const size_t count = static_cast<size_t>(std::max(p.Count, 0));
        if (view.size() >= count && values.size() >= count)
            LogValues(values.data(), view.data(), p.Count, p.Floor);
    }
    return view;
}

void TLogSpectra::Renew(int s) {
    FPending[s] = {true, BinLimit() + 1, DecibelFloor()};
}

double AmplitudeToDecibel(double a, double x) {
    return 20 * std::log10(x) + 10 * (a - kDecibelZero) / 16384;
}

// ------------------------------------------------------------ windows

namespace {

// Coefficients of window `type` for N points, times A (N / coefficient sum
// when corrected, else 1).
void ComputeWindowCoefficients(int32_t N, TWindowType type, bool correct, double* c) {
    using std::cos;
    const long double n = N;
    const long double h = 2 * std::numbers::pi_v<long double> / (n - 1);
    const long double K = n - 1, m = (n - 1) / 2, L = (n + 1) / 2;
    long double sum = n;
    switch (type) {
    case wtBlackmanHarris:
        sum = 0.3584L * n;
        break;
    case wtBlackman:
        sum = 0.42L * (n - 1);
        break;
    case wtHanning:
        sum = 0.5L * (n - 1);
        break;
    case wtHamming:
        sum = 0.54L * n - 0.46L;
        break;
    case wtBartlett:
        sum = N % 2 ? (n - 1) / 2 : n * (n - 2) / (2 * (n - 1));
        break;
    case wtParzen:
        sum = n - 2 * L * (n - L) / (n + 1);
        break;
    case wtWelch:
        sum = 2 * n * (n - 2) / (3 * (n - 1));
        break;
    case wtCosineTaper:
        sum = (n - 1) * 0.5L / 2 + n * 0.5L;
        break;
    default:
        break;
    }
    const long double A = correct ? n / sum : 1;
    auto set = [&](int32_t i, long double value) { c[i] = static_cast<double>(A * value); };
    switch (type) {
    case wtBlackmanHarris:
        for (int32_t i = 0; i < N; ++i)
            set(i, 0.35875L - 0.48829L * cos(i * h) + 0.14128L * cos(2 * i * h) -
                       0.01168L * cos(3 * i * h));
        break;
    case wtBlackman:
        for (int32_t i = 0; i < N; ++i)
            set(i, 0.42L - 0.5L * cos(i * h) + 0.08L * cos(2 * i * h));
        break;
    case wtHanning:
        for (int32_t i = 0; i < N; ++i)
            set(i, 0.5L - 0.5L * cos(i * h));
        break;
    case wtHamming:
        for (int32_t i = 0; i < N; ++i)
            set(i, 0.54L - 0.46L * cos(i * h));
        break;
    case wtBartlett:
        for (int32_t i = 0; i < N; ++i)
            set(i, i < N / 2 ? i * 2 / (n - 1) : 2 - i * 2 / (n - 1));
        break;
    case wtParzen:
        for (int32_t i = 0; i < N; ++i)
            set(i, 1 - std::fabs((i - m) / L));
        break;
    case wtWelch:
        for (int32_t i = 0; i < N; ++i) {
            const long double x = (2 * i - K) / K;
            set(i, 1 - x * x);
        }
        break;
    case wtCosineTaper: {
        // Ratio 0.5: cosine flanks over a quarter at each end, flat middle
        // written last.
        const int32_t q = static_cast<int32_t>(Round(n * 0.5L / 2));
        const long double r = 0.5L * m;
        for (int32_t i = 0; i <= q; ++i) {
            set(i, (1 + cos(std::numbers::pi_v<long double> * (i - r) / r)) / 2);
            c[N - 1 - i] = c[i];
        }
        const int32_t flatEnd =
            static_cast<int32_t>(std::min<int64_t>(Round(n - n * 0.5L / 2), N - 1));
        for (int32_t i = q; i <= flatEnd; ++i)
            set(i, 1);
        break;
    }
    default:
        break;
    }
}

} // namespace

void MakeWindowFunction(int32_t N, TWindowType type, TWorkArea work, bool correct) {
    if (type == wtRectangle || type > wtCosineTaper || N < 2 || N > kSpectrumEntries) return;
    if (N != WindowCacheLength || type != WindowCacheType || correct != bWindowCacheCorrected) {
        WindowCacheLength = N;
        WindowCacheType = type;
        bWindowCacheCorrected = correct;
        ComputeWindowCoefficients(N, type, correct, WindowCoefficients.data());
    }
    const double* c = WindowCoefficients.data();
    for (int32_t i = 0; i < N; ++i)
        work.Re[i] *= c[i];
}

// ------------------------------------------------------------ frequency axes

void SpectrumToLogFrequencyAxis(int s) {
    const int32_t B = BinLimit();
    if (B < 1) return;
    const bool decibel = IsDecibelAxis(s);
    const int32_t* in = decibel ? LogSpectrum[s].data() : LinSpectrum[s].data();
    int32_t* out = AxisSpectrum[s].data();
    const int32_t start = decibel ? DecibelFloor() : 0;
    const double lnB = std::log(static_cast<double>(B));
    int32_t prev = 1; // the DC bin 0 is never used
    for (int32_t j = 1; j <= B; ++j) {
        int32_t k = static_cast<int32_t>(
            std::min<int64_t>(Round(std::exp(static_cast<double>(j) / B * lnB)), B));
        const bool lowered = k > prev;
        if (lowered) --k;
        int32_t point = start;
        for (int32_t i = prev; i <= k; ++i)
            point = std::max(point, in[i]);
        out[j - 1] = point;
        // Linear: each bin counts once. Decibel: each range starts at the
        // last bin of the one before.
        prev = lowered && !decibel ? k + 1 : k;
    }
    out[B] = out[B - 1];
}

namespace {

// A band edge: round(x) as an unsigned index, lowered to B when above it.
int32_t BandEdge(double x, int32_t B) {
    if (!(x < B)) return B;
    const int64_t r = Round(x);
    return r < 0 || r > B ? B : static_cast<int32_t>(r);
}

// Levels of bands 1..shown with centres f1, f1 * step, ... and edges at
// centre / edge and centre * edge, each spread over an equal share of the
// axis.
void SpectrumToBands(int s, double f1, double step, double edge, int32_t shown) {
    const int32_t B = BinLimit();
    const bool decibel = IsDecibelAxis(s);
    const int32_t* in = decibel ? LogSpectrum[s].data() : LinSpectrum[s].data();
    int32_t* out = AxisSpectrum[s].data();
    const double w = static_cast<double>(Live().rSampleFrequency()) / 2 / B;
    double f = f1;
    for (int32_t b = 1; b <= shown; ++b, f *= step) {
        const int32_t low = BandEdge(f / edge / w + 0.5, B);
        const int32_t high = BandEdge(f * edge / w + 0.5, B);
        double level = decibel ? -65535.0 : 0.0;
        for (int32_t i = std::max(low, 1) - 1; i <= high - 1; ++i)
            level = std::max(level, static_cast<double>(in[i]));
        const int32_t value = static_cast<int32_t>(Round(level));
        const int64_t from = Round(static_cast<double>(b - 1) * B / shown);
        const int64_t to = Round(static_cast<double>(b) * B / shown);
        for (int64_t i = std::max<int64_t>(from, 1); i <= to; ++i)
            out[i - 1] = value;
    }
}

} // namespace

void SpectrumToOctaveBands(int s, double firstCentre) {
    SpectrumToBands(s, firstCentre, 2.0, std::sqrt(2.0), kOctavesShown);
}

void SpectrumToThirdOctaveBands(int s, double firstCentre) {
    ThirdOctaveBandCount = kThirdOctaveBands;
    const double r = std::exp2(1.0 / 6);
    SpectrumToBands(s, firstCentre, r * r, r, kThirdOctaveBands);
}

double OctaveBandFrequency(uint32_t j) {
    return 31.25 / std::sqrt(2.0) * std::exp2(j / (SpectrumBins / 10.0));
}

double ThirdOctaveBandFrequency(uint32_t j) {
    return 19.686266406 / std::exp2(1.0 / 6) *
           std::pow(std::exp2(1.0 / 3),
                    j / (SpectrumBins / static_cast<double>(kThirdOctaveBands)));
}

// ------------------------------------------------------------ harmonics

namespace {

// The largest bin from bin 2 up to B - 1 above the DC level (the lowest on
// ties); u = 1 and best = the DC level when there is none.
void FindFundamental(const int32_t* lin, int32_t B, int32_t& u, int32_t& best) {
    best = lin[0];
    u = 1;
    for (int32_t k = 2; k < B; ++k)
        if (lin[k] > best) {
            best = lin[k];
            u = k;
        }
}

struct TPeak {
    int32_t Bin = 0;
    int32_t Level = 0;
    bool Found = false;
};

// The first largest of bins lo..hi, kept inside 0..B.
TPeak FirstLargest(const int32_t* a, int64_t lo, int64_t hi, int32_t B) {
    lo = std::max<int64_t>(lo, 0);
    hi = std::min<int64_t>(hi, B);
    TPeak peak;
    for (int64_t i = lo; i <= hi; ++i)
        if (!peak.Found || a[i] > peak.Level) peak = {static_cast<int32_t>(i), a[i], true};
    return peak;
}

// The highest harmonic of the fundamental at bin u whose five bins lie
// inside the B bins: the fundamental's place between bins from the parabola
// through its bin and the two beside it, k times that at most B - 3.
int32_t BelowHalfSampleFrequency(const int32_t* lin, int32_t u, int32_t B) {
    if (u < 1 || u + 1 > B) return 1;
    const double a = lin[u - 1], b = lin[u], c = lin[u + 1];
    const double bend = a - 2 * b + c;
    const double shift = bend < 0 ? std::clamp(0.5 * (a - c) / bend, -0.5, 0.5) : 0.0;
    const double place = u + shift;
    return place > 0 ? static_cast<int32_t>(std::floor((B - 3) / place)) : 1;
}

} // namespace

double ComputeTHD(int c, int32_t harmonics) {
    const TSettings& live = Live();
    const int32_t B = BinLimit();
    const int32_t* lin = LinSpectrum[c].data();
    auto& table = HarmonicTable[c];
    auto& separable = HarmonicSeparable[c];
    table.Fill(0);
    separable.Fill(false);
    HarmonicCount[c] = 2;
    auto noResult = [c](TThdFailure why) {
        THDValue[c] = 50;
        THDValid[c] = false;
        THDFailure[c] = why;
        return 50.0;
    };
    // The bins hold RMS values already.
    const double scale =
        static_cast<double>(live.GetSpectrumUnitsGain(c) * live.GetSensitivity(c) / 65535);
    int32_t u, best;
    FindFundamental(lin, B, u, best);
    FundamentalFrequency[c] = static_cast<double>(live.rSampleFrequency()) / (2.0 * B) * u;
    // Each row is the largest bin of its tone: the fundamental's own, and
    // for a harmonic the largest of the five bins p - 3 .. p + 1 around its
    // bin number p.
    table[1] = best * scale;
    // The fundamental's five bins clear of the DC level's and inside the
    // spectrum; its second harmonic is checked below.
    separable[1] = best > 0 && u >= 5 && u + 2 <= B - 1;

    const int32_t h = std::min(B / (u + 1), 9); // the harmonic that measures the spacing
    if (h <= 1) return noResult(TThdFailure::FundamentalTooHigh);
    const TPeak spacing = FirstLargest(lin, int64_t{u} * h - 5, int64_t{u} * h + 3, B);
    const double d = static_cast<double>(spacing.Bin - u) / (h - 1);
    if (best <= 0) return noResult(TThdFailure::NoSignal);
    if (u <= 1) return noResult(TThdFailure::NoFundamental);

    // Bin numbers of the fundamental (row 1) and the harmonics; the DC level
    // stands before them at bin number 1. Only harmonics below half the
    // sample frequency count: those whose five bins lie inside the spectrum
    // by the fundamental's place, found between bins. Neither the spacing
    // (measured on noise where a harmonic is missing) nor the fundamental's
    // bin (a half bin off) may decide it: channels with the same fundamental
    // would list a harmonic at half the sample frequency itself (the fifth
    // of 1 kHz at 10 kHz) or not by chance.
    const int32_t last = BelowHalfSampleFrequency(lin, u, B);
    std::vector<int64_t> at{1, u + 1};
    double x = u + 1 + d;
    int64_t p = Round(x);
    int32_t k = 2;
    while (p + 1 <= B - 1 && k <= last && k <= std::max(harmonics, 2) && k <= kMaxHarmonicRows) {
        table[k] = FirstLargest(lin, p - 3, p + 1, B).Level * scale;
        at.push_back(p);
        ++k;
        x += d;
        p = Round(x);
    }
    HarmonicCount[c] = table[2] == 0 ? 2 : k;
    // A row is measured apart from its neighbours when its five bins overlap
    // neither theirs nor the DC level's, and lie inside the spectrum; the
    // harmonics also need a spacing measured on one harmonic alone, which
    // the nine bins searched for it guarantee only from 9 bins apart. At too
    // few lines for the fundamental's frequency the windows run into each
    // other, and the rows would show one peak several times or a neighbour's
    // level.
    const bool spacingClear = d >= 9;
    const size_t rows = at.size() - 1;
    at.push_back(at.back() + 5); // nothing measured after the last row
    for (size_t r = 1; r <= rows; ++r)
        separable[static_cast<int>(r)] = (r > 1 ? spacingClear : separable[1]) &&
                                         at[r] - at[r - 1] >= 5 && at[r + 1] - at[r] >= 5 &&
                                         at[r] + 1 <= B - 1;
    // The harmonics of a fundamental that cannot be told from its
    // neighbours were placed from it: none of them counts.
    if (!separable[1]) {
        separable.Fill(false);
        return noResult(TThdFailure::TooFewLines);
    }

    double sum = 0;
    int measured = 0;
    for (int row = 2; row <= kMaxHarmonicRows; ++row)
        if (separable[row]) {
            sum += table[row] * table[row];
            ++measured;
        }
    if (measured == 0)
        return noResult(spacingClear ? TThdFailure::NoHarmonics : TThdFailure::TooFewLines);
    if (std::fabs(sum) < 1e-10) return noResult(TThdFailure::NoHarmonics);
    double r = std::sqrt(sum) / table[1];
    r = live.THDPresentation() == tpdB ? 20 * std::log10(r) : 100 * r;
    THDValue[c] = r;
    THDValid[c] = true;
    THDFailure[c] = TThdFailure::None;
    return r;
}

void IsolateHarmonics(int s, int32_t harmonics) {
    const int32_t B = BinLimit();
    const int32_t* lin = LinSpectrum[s].data();
    // Bin numbers count from 1 (bin number n is bin n - 1); 0 marks an
    // empty row.
    struct TRow {
        int32_t BinNumber = 0;
        int32_t Level = 0;
    };
    TBoundedArray<TRow, 1, kMaxHarmonicRows> rows{};
    int32_t u, best;
    FindFundamental(lin, B, u, best);
    rows[1] = {u + 1, best};
    // The ninth harmonic measures the spacing; past the spectrum the
    // fundamental shows alone.
    const int64_t ninth = 9 * int64_t{u};
    if (ninth - 5 <= B) {
        const TPeak peak = FirstLargest(lin, ninth - 5, ninth + 3, B);
        rows[2] = {peak.Bin + 1, peak.Level};
        const double d = (rows[2].BinNumber - rows[1].BinNumber) / 8.0;
        if (best != 0 && rows[1].BinNumber >= 5) {
            double x = (u + 1) + d;
            int64_t p = Round(x);
            int32_t k = 2;
            do {
                const TPeak at = FirstLargest(lin, p - 3, p + 1, B);
                rows[k] = at.Found ? TRow{at.Bin + 1, at.Level} : TRow{};
                ++k;
                x += d;
                p = Round(x);
            } while (p <= B && k <= harmonics && k <= kMaxHarmonicRows);
        }
    }
    int32_t* out = AxisSpectrum[s].data();
    std::fill(out, out + B, 0);
    for (const TRow& row : rows)
        if (row.BinNumber > 1) out[row.BinNumber - 1] = row.Level;
}

// ------------------------------------------------------------ whole periods

void FindWholePeriods(int c, int32_t& left, int32_t& right) {
    const TSampleView samples = SpectrumInput.ChannelBuffer[c];
    const int32_t mid = (SpectrumInput.ChannelMaximum[c] + SpectrumInput.ChannelMinimum[c]) / 2;
    const TSettings& record = RecordSettings();
    left = record.lPreSamples();
    right = record.lRecordLength();
    if (samples.empty()) {
        right = left;
        return;
    }
    auto s = [&](int64_t i) { return SampleAt(samples, i); };
    // A crossing of the mid level, or a touch: not both below, not both above.
    auto crosses = [&](int64_t a, int64_t b) {
        return !((s(a) < mid && s(b) < mid) || (s(a) > mid && s(b) > mid));
    };
    int32_t i = left;
    while (i < right && !crosses(i, i + 1))
        ++i;
    if (i >= right) {
        left = right = i;
        return;
    }
    const bool rising = s(i) < s(i + 1);
    left = i + 1;
    // The range must fit the spectrum arrays.
    right = static_cast<int32_t>(std::min<int64_t>(right, int64_t{left} + kSpectrumEntries));
    int32_t j = right;
    while (j > left && !(crosses(j - 1, j) && (rising ? s(j - 1) < s(j) : s(j) < s(j - 1))))
        --j;
    right = j;
}

bool ComputeDFT(TSampleView samples, int32_t start, int32_t end, double* output) {
    const int64_t length = std::min<int64_t>(int64_t{end} - start, kSpectrumEntries);
    if (length < 2) return bDFTAbort;
    const int32_t L = static_cast<int32_t>(length);
    double* re = SpectrumWorkRe.data();
    ConvertSamples(samples, start, L, L, re, SpectrumWorkIm.data());
    MakeWindowFunction(L, Live().wtWindowtype(), {re, SpectrumWorkIm.data()}, true);

    auto report = [L](int stage) {
        if (DFTProgressHook) DFTProgressHook(static_cast<int32_t>(int64_t{L} * stage / 5));
        return !bDFTAbort;
    };
    if (!report(0)) return true;
    if (!ChirpZ.Run(re, L, [&](TChirpZ::TStage stage) { return report(stage); })) return bDFTAbort;

    const double* magnitude = ChirpZ.Magnitudes();
    for (int32_t k = 0; k < L; ++k) {
        // The DC bin halved, the others as RMS, before the maximum-hold
        // comparison.
        const double v = magnitude[k] * kDFTScale * (k == 0 ? 0.5 : kRmsFullScale / kFullScale);
        if (bOverwriteSpectrum || v > output[k]) output[k] = v;
    }
    return bDFTAbort;
}

} // namespace kardeno
