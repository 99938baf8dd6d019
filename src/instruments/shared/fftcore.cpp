#include "instruments/shared/fftcore.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <mutex>
#include <numbers>
#include <utility>

#include <sys/mman.h>

#if defined(__x86_64__) || defined(__i386__)
#define KARDENO_FFT_X86 1
#include <immintrin.h>
#define KARDENO_AVX2 __attribute__((target("avx2,fma")))
#endif

namespace kardeno {

namespace {

// ---------------------------------------------------------------- tables

// Stage tables by log2 of the stage's sub-transform size h, built on first
// use and kept for the run.
//   Radix-4 stage of sub-size h (blocks of 4h points): for j < h the factors
//   w^j, w^2j, w^3j with w = exp(2 pi i / 4h), in blocks of four j:
//   [w1 re x4][w1 im x4][w2 re x4][w2 im x4][w3 re x4][w3 im x4].
//   Radix-2 stage of sub-size h: w^j with w = exp(2 pi i / 2h), in blocks
//   [re x4][im x4].
//   Bit reversal of 2^m points: the reversal of the middle m - 6 index bits.
constexpr int kRadix4Block = 24;
constexpr int kRadix2Block = 8;

struct TTables {
    std::array<std::once_flag, kFFTMaxLog2 + 1> Radix4Once, Radix2Once, ReverseOnce;
    std::array<TAlignedDoubles, kFFTMaxLog2 + 1> Radix4, Radix2;
    std::array<std::vector<uint32_t>, kFFTMaxLog2 + 1> MiddleReverse;
};

TTables& Tables() {
    static TTables tables;
    return tables;
}

// exp(2 pi i k / period) from long double sine and cosine, k reduced first.
void UnitRoot(int64_t k, int64_t period, double& re, double& im) {
    k %= period;
    const long double angle = 2 * std::numbers::pi_v<long double> * k / period;
    re = static_cast<double>(std::cos(angle));
    im = static_cast<double>(std::sin(angle));
}

// Builds a stage table once: for each j < h = 2^log2h, fill(j, h, at) writes
// j's factors at `at`, lane j % 4 of the block of j / 4.
template <typename TFill>
const double* StageTable(int log2h, std::once_flag& once, TAlignedDoubles& table, int block,
                         TFill fill) {
    std::call_once(once, [&] {
        const int64_t h = int64_t{1} << log2h;
        table.assign(std::max<int64_t>(1, h / 4) * block, 0.0);
        for (int64_t j = 0; j < h; ++j)
            fill(j, h, table.data() + (j >> 2) * block + (j & 3));
    });
    return table.data();
}

const double* Radix4Twiddles(int log2h) {
    TTables& t = Tables();
    return StageTable(log2h, t.Radix4Once[log2h], t.Radix4[log2h], kRadix4Block,
                      [](int64_t j, int64_t h, double* at) {
                          for (int q = 1; q <= 3; ++q)
                              UnitRoot(q * j, 4 * h, at[8 * (q - 1)], at[8 * (q - 1) + 4]);
                      });
}

const double* Radix2Twiddles(int log2h) {
    TTables& t = Tables();
    return StageTable(log2h, t.Radix2Once[log2h], t.Radix2[log2h], kRadix2Block,
                      [](int64_t j, int64_t h, double* at) { UnitRoot(j, 2 * h, at[0], at[4]); });
}

uint32_t ReverseBits(uint32_t value, int bits) {
    uint32_t r = 0;
    for (int b = 0; b < bits; ++b, value >>= 1)
        r = (r << 1) | (value & 1);
    return r;
}

const uint32_t* MiddleReverseTable(int log2n) {
    TTables& t = Tables();
    std::call_once(t.ReverseOnce[log2n], [&] {
        const int bits = log2n - 6;
        std::vector<uint32_t>& table = t.MiddleReverse[log2n];
        table.resize(size_t{1} << bits);
        for (uint32_t i = 0; i < table.size(); ++i)
            table[i] = ReverseBits(i, bits);
    });
    return t.MiddleReverse[log2n].data();
}

// Reversal of three bits.
constexpr uint32_t kRev3[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// log2 n for a power of two n in range, else -1.
int Log2Exact(int32_t n) {
    if (n < 1 || !std::has_single_bit(static_cast<uint32_t>(n))) return -1;
    const int m = std::countr_zero(static_cast<uint32_t>(n));
    return m <= kFFTMaxLog2 ? m : -1;
}

// ---------------------------------------------------------------- portable kernel

// One radix-4 stage of sub-size h. In each block of 4h points the quarters
// hold the transforms of the samples 4m, 4m + 2, 4m + 1 and 4m + 3 (in
// bit-reversed order the second and third quarters trade places).
void Radix4StagePortable(double* re, double* im, int32_t n, int32_t h, const double* tw) {
    for (int32_t b = 0; b < n; b += 4 * h) {
        for (int32_t j = 0; j < h; ++j) {
            const double* w = tw + (j >> 2) * kRadix4Block + (j & 3);
            const int32_t p0 = b + j, p1 = p0 + h, p2 = p1 + h, p3 = p2 + h;
            const double t1r = w[0] * re[p2] - w[4] * im[p2];
            const double t1i = w[0] * im[p2] + w[4] * re[p2];
            const double t2r = w[8] * re[p1] - w[12] * im[p1];
            const double t2i = w[8] * im[p1] + w[12] * re[p1];
            const double t3r = w[16] * re[p3] - w[20] * im[p3];
            const double t3i = w[16] * im[p3] + w[20] * re[p3];
            const double s02r = re[p0] + t2r, s02i = im[p0] + t2i;
            const double d02r = re[p0] - t2r, d02i = im[p0] - t2i;
            const double s13r = t1r + t3r, s13i = t1i + t3i;
            const double d13r = t1r - t3r, d13i = t1i - t3i;
            re[p0] = s02r + s13r;
            im[p0] = s02i + s13i;
            re[p2] = s02r - s13r;
            im[p2] = s02i - s13i;
            re[p1] = d02r - d13i;
            im[p1] = d02i + d13r;
            re[p3] = d02r + d13i;
            im[p3] = d02i - d13r;
        }
    }
}

void Radix2StagePortable(double* re, double* im, int32_t n, int32_t h, const double* tw) {
    for (int32_t b = 0; b < n; b += 2 * h) {
        for (int32_t j = 0; j < h; ++j) {
            const double* w = tw + (j >> 2) * kRadix2Block + (j & 3);
            const int32_t p0 = b + j, p1 = p0 + h;
            const double tr = w[0] * re[p1] - w[4] * im[p1];
            const double ti = w[0] * im[p1] + w[4] * re[p1];
            re[p1] = re[p0] - tr;
            im[p1] = im[p0] - ti;
            re[p0] += tr;
            im[p0] += ti;
        }
    }
}

void TransformPortable(double* re, double* im, int32_t n, int log2n) {
    int32_t h = 1;
    int log2h = 0;
    for (; 4 * int64_t{h} <= n; h *= 4, log2h += 2)
        Radix4StagePortable(re, im, n, h, Radix4Twiddles(log2h));
    if (h < n) Radix2StagePortable(re, im, n, h, Radix2Twiddles(log2n - 1));
}

// One step of TransformRealPairs' split: bin k and its mirror n - k of the
// two real halves' transform, with the factors w of the radix-2 stage.
inline void SplitPair(double* re, double* im, int32_t n, int32_t k, const double* w) {
    const int32_t j = n - k;
    const double ar = re[k], ai = im[k], br = re[j], bi = im[j];
    const double er = 0.5 * (ar + br), ei = 0.5 * (ai - bi);
    const double orr = 0.5 * (ai + bi), oi = 0.5 * (br - ar);
    const double* f = w + (k >> 2) * kRadix2Block + (k & 3);
    const double pr = f[0] * orr - f[4] * oi, pi = f[0] * oi + f[4] * orr;
    re[k] = er + pr;
    im[k] = ei + pi;
    re[j] = er - pr;
    im[j] = pi - ei;
}

// ---------------------------------------------------------------- AVX2 kernel

#ifdef KARDENO_FFT_X86

// Stages up to this many points run block by block, while a block stays in
// the nearer caches; the larger ones pass over the whole array.
constexpr int32_t kCacheBlock = 4096;

struct TVec {
    __m256d Re, Im;
};

KARDENO_AVX2 inline TVec Load(const double* re, const double* im, int32_t at) {
    return {_mm256_loadu_pd(re + at), _mm256_loadu_pd(im + at)};
}

KARDENO_AVX2 inline void Store(double* re, double* im, int32_t at, TVec v) {
    _mm256_storeu_pd(re + at, v.Re);
    _mm256_storeu_pd(im + at, v.Im);
}

KARDENO_AVX2 inline TVec Multiply(const double* w, TVec x) {
    const __m256d wr = _mm256_load_pd(w), wi = _mm256_load_pd(w + 4);
    return {_mm256_fmsub_pd(wr, x.Re, _mm256_mul_pd(wi, x.Im)),
            _mm256_fmadd_pd(wr, x.Im, _mm256_mul_pd(wi, x.Re))};
}

// The radix-4 butterfly on four lanes: x0 and the products t1 (of the
// quarter holding samples 4m + 1), t2 (4m + 2) and t3 (4m + 3); results in
// natural order of the four outputs.
KARDENO_AVX2 inline void Butterfly4(TVec x0, TVec t1, TVec t2, TVec t3, TVec& y0, TVec& y1,
                                    TVec& y2, TVec& y3) {
    const __m256d s02r = _mm256_add_pd(x0.Re, t2.Re), s02i = _mm256_add_pd(x0.Im, t2.Im);
    const __m256d d02r = _mm256_sub_pd(x0.Re, t2.Re), d02i = _mm256_sub_pd(x0.Im, t2.Im);
    const __m256d s13r = _mm256_add_pd(t1.Re, t3.Re), s13i = _mm256_add_pd(t1.Im, t3.Im);
    const __m256d d13r = _mm256_sub_pd(t1.Re, t3.Re), d13i = _mm256_sub_pd(t1.Im, t3.Im);
    y0 = {_mm256_add_pd(s02r, s13r), _mm256_add_pd(s02i, s13i)};
    y2 = {_mm256_sub_pd(s02r, s13r), _mm256_sub_pd(s02i, s13i)};
    y1 = {_mm256_sub_pd(d02r, d13i), _mm256_add_pd(d02i, d13r)};
    y3 = {_mm256_add_pd(d02r, d13i), _mm256_sub_pd(d02i, d13r)};
}

KARDENO_AVX2 inline void Transpose(__m256d& a, __m256d& b, __m256d& c, __m256d& d) {
    const __m256d t0 = _mm256_unpacklo_pd(a, b), t1 = _mm256_unpackhi_pd(a, b);
    const __m256d t2 = _mm256_unpacklo_pd(c, d), t3 = _mm256_unpackhi_pd(c, d);
    a = _mm256_permute2f128_pd(t0, t2, 0x20);
    b = _mm256_permute2f128_pd(t1, t3, 0x20);
    c = _mm256_permute2f128_pd(t0, t2, 0x31);
    d = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// The first two radix-4 stages (sub-sizes 1 and 4) on each run of 16 points:
// the first on transposed quads, the second on the quads themselves.
KARDENO_AVX2 void Leaf16AVX2(double* re, double* im, int32_t n) {
    const double* tw = Radix4Twiddles(2);
    for (int32_t b = 0; b < n; b += 16) {
        TVec q0 = Load(re, im, b), q1 = Load(re, im, b + 4);
        TVec q2 = Load(re, im, b + 8), q3 = Load(re, im, b + 12);
        Transpose(q0.Re, q1.Re, q2.Re, q3.Re);
        Transpose(q0.Im, q1.Im, q2.Im, q3.Im);
        Butterfly4(q0, q2, q1, q3, q0, q1, q2, q3);
        Transpose(q0.Re, q1.Re, q2.Re, q3.Re);
        Transpose(q0.Im, q1.Im, q2.Im, q3.Im);
        const TVec t1 = Multiply(tw, q2), t2 = Multiply(tw + 8, q1), t3 = Multiply(tw + 16, q3);
        Butterfly4(q0, t1, t2, t3, q0, q1, q2, q3);
        Store(re, im, b, q0);
        Store(re, im, b + 4, q1);
        Store(re, im, b + 8, q2);
        Store(re, im, b + 12, q3);
    }
}

KARDENO_AVX2 void Radix4StageAVX2(double* re, double* im, int32_t n, int32_t h, const double* tw) {
    for (int32_t b = 0; b < n; b += 4 * h) {
        const double* w = tw;
        for (int32_t p0 = b; p0 < b + h; p0 += 4, w += kRadix4Block) {
            const int32_t p1 = p0 + h, p2 = p1 + h, p3 = p2 + h;
            const TVec x0 = Load(re, im, p0);
            const TVec t1 = Multiply(w, Load(re, im, p2));
            const TVec t2 = Multiply(w + 8, Load(re, im, p1));
            const TVec t3 = Multiply(w + 16, Load(re, im, p3));
            TVec y0, y1, y2, y3;
            Butterfly4(x0, t1, t2, t3, y0, y1, y2, y3);
            Store(re, im, p0, y0);
            Store(re, im, p1, y1);
            Store(re, im, p2, y2);
            Store(re, im, p3, y3);
        }
    }
}

KARDENO_AVX2 void Radix2StageAVX2(double* re, double* im, int32_t n, int32_t h, const double* tw) {
    for (int32_t b = 0; b < n; b += 2 * h) {
        const double* w = tw;
        for (int32_t p0 = b; p0 < b + h; p0 += 4, w += kRadix2Block) {
            const int32_t p1 = p0 + h;
            const TVec x0 = Load(re, im, p0);
            const TVec t = Multiply(w, Load(re, im, p1));
            Store(re, im, p0, {_mm256_add_pd(x0.Re, t.Re), _mm256_add_pd(x0.Im, t.Im)});
            Store(re, im, p1, {_mm256_sub_pd(x0.Re, t.Re), _mm256_sub_pd(x0.Im, t.Im)});
        }
    }
}

// Bit reversal of one array of 2^m points (m >= 6) tile by tile (see
// BitReverseArrays): tile mid, read with its rows in reversed order,
// transposed and written with its rows in reversed order, becomes tile
// reverse(mid).
KARDENO_AVX2 inline void ReadTileTransposed(const double* a, uint32_t from, int highShift,
                                            __m256d (&t)[16]) {
    __m256d r[16];
    for (uint32_t c = 0; c < 8; ++c) {
        const double* row = a + (kRev3[c] << highShift) + from;
        r[2 * c] = _mm256_loadu_pd(row);
        r[2 * c + 1] = _mm256_loadu_pd(row + 4);
    }
    // The four 4 x 4 blocks transposed; the two off the diagonal trade places.
    Transpose(r[0], r[2], r[4], r[6]);
    Transpose(r[1], r[3], r[5], r[7]);
    Transpose(r[8], r[10], r[12], r[14]);
    Transpose(r[9], r[11], r[13], r[15]);
    for (uint32_t q = 0; q < 4; ++q) {
        t[2 * q] = r[2 * q];
        t[2 * q + 1] = r[8 + 2 * q];
        t[8 + 2 * q] = r[1 + 2 * q];
        t[9 + 2 * q] = r[9 + 2 * q];
    }
}

KARDENO_AVX2 inline void WriteTile(double* a, uint32_t to, int highShift, const __m256d (&t)[16]) {
    for (uint32_t q = 0; q < 8; ++q) {
        double* row = a + (kRev3[q] << highShift) + to;
        _mm256_storeu_pd(row, t[2 * q]);
        _mm256_storeu_pd(row + 4, t[2 * q + 1]);
    }
}

KARDENO_AVX2 void BitReverseAVX2(double* a, int m, const uint32_t* middleReverse) {
    const int highShift = m - 3;
    const uint32_t middles = uint32_t{1} << (m - 6);
    for (uint32_t mid = 0; mid < middles; ++mid) {
        const uint32_t rmid = middleReverse[mid];
        if (rmid < mid) continue;
        __m256d first[16], second[16];
        ReadTileTransposed(a, mid << 3, highShift, first);
        if (rmid != mid) {
            ReadTileTransposed(a, rmid << 3, highShift, second);
            WriteTile(a, mid << 3, highShift, second);
        }
        WriteTile(a, rmid << 3, highShift, first);
    }
}

KARDENO_AVX2 void TransformAVX2(double* re, double* im, int32_t n, int log2n) {
    const int32_t block = std::min(n, kCacheBlock);
    int32_t h = 16;
    int log2h = 4;
    for (; 4 * h <= block; h *= 4, log2h += 2) {
    }
    for (int32_t b = 0; b < n; b += block) {
        Leaf16AVX2(re + b, im + b, block);
        for (int32_t g = 16, log2g = 4; g < h; g *= 4, log2g += 2)
            Radix4StageAVX2(re + b, im + b, block, g, Radix4Twiddles(log2g));
    }
    for (; 4 * int64_t{h} <= n; h *= 4, log2h += 2)
        Radix4StageAVX2(re, im, n, h, Radix4Twiddles(log2h));
    if (h < n) Radix2StageAVX2(re, im, n, h, Radix2Twiddles(log2n - 1));
}

// The split of TransformRealPairs for k = 1 .. up to where four k and their
// mirrors n - k no longer lie apart, four at a time (k in whole blocks of
// the factor table from 4 on, the mirrors read and written in reverse);
// returns the first k left.
KARDENO_AVX2 int32_t SplitPairsAVX2(double* re, double* im, int32_t n, const double* w) {
    int32_t k = 1;
    if (n < 16) return k;
    const __m256d half = _mm256_set1_pd(0.5);
    // k = 1 .. 3 one by one first, with the scalar rule of the caller.
    for (; k < 4; ++k)
        SplitPair(re, im, n, k, w);
    for (; 2 * (k + 3) < n; k += 4) {
        const int32_t j = n - k - 3; // the mirrors n - k - 3 .. n - k
        const __m256d ar = _mm256_loadu_pd(re + k), ai = _mm256_loadu_pd(im + k);
        const __m256d br = _mm256_permute4x64_pd(_mm256_loadu_pd(re + j), 0x1B);
        const __m256d bi = _mm256_permute4x64_pd(_mm256_loadu_pd(im + j), 0x1B);
        const __m256d er = _mm256_mul_pd(half, _mm256_add_pd(ar, br));
        const __m256d ei = _mm256_mul_pd(half, _mm256_sub_pd(ai, bi));
        const __m256d orr = _mm256_mul_pd(half, _mm256_add_pd(ai, bi));
        const __m256d oi = _mm256_mul_pd(half, _mm256_sub_pd(br, ar));
        const double* f = w + (k >> 2) * kRadix2Block;
        const __m256d fr = _mm256_load_pd(f), fi = _mm256_load_pd(f + 4);
        const __m256d pr = _mm256_sub_pd(_mm256_mul_pd(fr, orr), _mm256_mul_pd(fi, oi));
        const __m256d pi = _mm256_add_pd(_mm256_mul_pd(fr, oi), _mm256_mul_pd(fi, orr));
        _mm256_storeu_pd(re + k, _mm256_add_pd(er, pr));
        _mm256_storeu_pd(im + k, _mm256_add_pd(ei, pi));
        _mm256_storeu_pd(re + j, _mm256_permute4x64_pd(_mm256_sub_pd(er, pr), 0x1B));
        _mm256_storeu_pd(im + j, _mm256_permute4x64_pd(_mm256_sub_pd(pi, ei), 0x1B));
    }
    return k;
}

bool ProcessorHasAVX2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

#else

bool ProcessorHasAVX2() {
    return false;
}

#endif

std::atomic<TFFTKernel>& KernelChoice() {
    static std::atomic<TFFTKernel> choice{ProcessorHasAVX2() ? TFFTKernel::AVX2
                                                             : TFFTKernel::Portable};
    return choice;
}

} // namespace

// ---------------------------------------------------------------- interface

TFFTKernel ActiveFFTKernel() {
    return KernelChoice().load(std::memory_order_relaxed);
}

bool SelectFFTKernel(TFFTKernel kernel) {
    if (kernel == TFFTKernel::AVX2 && !ProcessorHasAVX2()) return false;
    KernelChoice().store(kernel, std::memory_order_relaxed);
    return true;
}

void BitReverseArrays(double* re, double* im, int32_t n) {
    const int m = Log2Exact(n);
    if (m < 0) return;
    if (m < 6) {
        for (uint32_t i = 0; i < static_cast<uint32_t>(n); ++i) {
            const uint32_t j = ReverseBits(i, m);
            if (i < j) {
                std::swap(re[i], re[j]);
                std::swap(im[i], im[j]);
            }
        }
        return;
    }
    // Index bits [high 3 | middle m - 6 | low 3] reverse into
    // [rev low | rev middle | rev high]: the 8 x 8 points of one middle value
    // trade places with those of its reversal, eight cache lines each.
    const uint32_t* middleReverse = MiddleReverseTable(m);
#ifdef KARDENO_FFT_X86
    if (ActiveFFTKernel() == TFFTKernel::AVX2) {
        BitReverseAVX2(re, m, middleReverse);
        BitReverseAVX2(im, m, middleReverse);
        return;
    }
#endif
    const int highShift = m - 3;
    const uint32_t middles = uint32_t{1} << (m - 6);
    for (uint32_t mid = 0; mid < middles; ++mid) {
        const uint32_t rmid = middleReverse[mid];
        if (rmid < mid) continue;
        const uint32_t from = mid << 3, to = rmid << 3;
        for (uint32_t hi = 0; hi < 8; ++hi) {
            for (uint32_t lo = 0; lo < 8; ++lo) {
                const uint32_t i = (hi << highShift) | from | lo;
                const uint32_t j = (kRev3[lo] << highShift) | to | kRev3[hi];
                if (rmid == mid && i >= j) continue;
                std::swap(re[i], re[j]);
                std::swap(im[i], im[j]);
            }
        }
    }
}

void TransformBitReversed(double* re, double* im, int32_t n) {
    const int m = Log2Exact(n);
    if (m < 1) return;
#ifdef KARDENO_FFT_X86
    if (n >= 16 && ActiveFFTKernel() == TFFTKernel::AVX2) {
        TransformAVX2(re, im, n, m);
        return;
    }
#endif
    TransformPortable(re, im, n, m);
}

void TransformRealPairs(double* re, double* im, int32_t n) {
    const int m = Log2Exact(n);
    if (m < 0 || m >= kFFTMaxLog2) return;
    BitReverseArrays(re, im, n);
    TransformBitReversed(re, im, n);
    // Z = E + i O, where E and O are the transforms of the even and the odd
    // values; E[n - k] = conj(E[k]) and O likewise, as both are real
    // sequences' transforms. X[k] = E[k] + w^k O[k] and, as w^(n - k) =
    // -conj(w^k), X[n - k] = conj(E[k] - w^k O[k]); w = exp(+2 pi i / 2n),
    // the factors of the radix-2 stage of sub-size n.
    const double* w = Radix2Twiddles(m);
    const double z0r = re[0], z0i = im[0];
    re[0] = z0r + z0i;
    im[0] = 0;
    int32_t k = 1;
#ifdef KARDENO_FFT_X86
    if (ActiveFFTKernel() == TFFTKernel::AVX2) k = SplitPairsAVX2(re, im, n, w);
#endif
    for (; k <= n / 2; ++k)
        SplitPair(re, im, n, k, w);
}

namespace {

int32_t PaddedLength(int32_t L) {
    return static_cast<int32_t>(std::bit_ceil(2u * L - 1));
}

} // namespace

// ---------------------------------------------------------------- zero pages

void* AllocateZeroPages(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
}

void ReleaseZeroPages(void* p, std::size_t bytes) noexcept {
    if (p) munmap(p, bytes == 0 ? 1 : bytes);
}

// ---------------------------------------------------------------- TChirpZ

void TChirpZ::Reserve(int32_t maxLength) {
    maxLength = std::clamp(maxLength, 0, kMaxLength);
    const int32_t padded = maxLength >= 2 ? PaddedLength(maxLength) : 0;
    ObtainZeroed(FChirpRe, static_cast<size_t>(maxLength));
    ObtainZeroed(FChirpIm, static_cast<size_t>(maxLength));
    for (TZeroPageDoubles* v : {&FFilterRe, &FFilterIm, &FWorkRe, &FWorkIm})
        ObtainZeroed(*v, static_cast<size_t>(padded));
    FMaxLength = maxLength;
    FLength = 0;
    FPadded = 0;
}

void TChirpZ::Release() {
    for (TZeroPageDoubles* v : {&FChirpRe, &FChirpIm, &FFilterRe, &FFilterIm, &FWorkRe, &FWorkIm})
        ReleaseZeroed(*v);
    FMaxLength = FLength = FPadded = 0;
}

void TChirpZ::PrepareLength(int32_t L) {
    if (L == FLength) return;
    const int32_t M = PaddedLength(L);
    const uint64_t period = 2 * static_cast<uint64_t>(L);
    for (int32_t k = 0; k < L; ++k) {
        const uint64_t r = static_cast<uint64_t>(k) * static_cast<uint64_t>(k) % period;
        const long double angle = std::numbers::pi_v<long double> * r / L;
        FChirpRe[k] = static_cast<double>(std::cos(angle));
        FChirpIm[k] = -static_cast<double>(std::sin(angle));
    }
    // The filter: the conjugate chirp, even around 0 on the circle of M.
    std::fill(FFilterRe.begin(), FFilterRe.begin() + M, 0.0);
    std::fill(FFilterIm.begin(), FFilterIm.begin() + M, 0.0);
    for (int32_t k = 0; k < L; ++k) {
        FFilterRe[k] = FChirpRe[k];
        FFilterIm[k] = -FChirpIm[k];
        if (k > 0) {
            FFilterRe[M - k] = FFilterRe[k];
            FFilterIm[M - k] = FFilterIm[k];
        }
    }
    BitReverseArrays(FFilterRe.data(), FFilterIm.data(), M);
    TransformBitReversed(FFilterRe.data(), FFilterIm.data(), M);
    const double scale = 1.0 / M; // the inverse transform's factor, once here
    for (int32_t k = 0; k < M; ++k) {
        FFilterRe[k] *= scale;
        FFilterIm[k] *= scale;
    }
    FLength = L;
    FPadded = M;
}

bool TChirpZ::Run(const double* x, int32_t L, const std::function<bool(TStage)>& afterStage) {
    if (L < 2 || L > FMaxLength) return false;
    auto go_on = [&](TStage stage) { return !afterStage || afterStage(stage); };
    PrepareLength(L);
    const int32_t M = FPadded;
    double* re = FWorkRe.data();
    double* im = FWorkIm.data();

    for (int32_t k = 0; k < L; ++k) {
        re[k] = x[k] * FChirpRe[k];
        im[k] = x[k] * FChirpIm[k];
    }
    std::fill(re + L, re + M, 0.0);
    std::fill(im + L, im + M, 0.0);
    if (!go_on(stChirpProduct)) return false;

    BitReverseArrays(re, im, M);
    TransformBitReversed(re, im, M);
    if (!go_on(stForwardFFT)) return false;

    const double* fr = FFilterRe.data();
    const double* fi = FFilterIm.data();
    for (int32_t k = 0; k < M; ++k) {
        const double r = re[k] * fr[k] - im[k] * fi[k];
        im[k] = re[k] * fi[k] + im[k] * fr[k];
        re[k] = r;
    }
    if (!go_on(stSpectralProduct)) return false;

    // Swapped arrays: the transform with the negative exponent.
    BitReverseArrays(re, im, M);
    TransformBitReversed(im, re, M);
    if (!go_on(stInverseFFT)) return false;

    // |X[k]| = |chirp[k] * convolution[k]| = |convolution[k]|.
    for (int32_t k = 0; k < L; ++k)
        re[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]);
    return go_on(stMagnitudes);
}

} // namespace kardeno
