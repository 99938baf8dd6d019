#include "sim/codes.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kardeno::sim {

void CodesOfRunOneByOne(const TCodeRun& run, uint64_t n0, int32_t count, uint8_t* codes) {
    // Local copies: stores of single bytes would make the compiler load every
    // member again for each code.
    const TSignal signal = run.Signal;
    const double t0 = run.T0, period = run.Period, scale = run.Scale;
    const uint64_t seedMix = run.SeedMix;
    const bool noisy = run.Noisy;
    for (int32_t k = 0; k < count; ++k) {
        const double t = t0 + static_cast<double>(n0 + static_cast<uint64_t>(k)) * period;
        codes[k] = CodeOfVolts(SignalVolts(signal, t), t, scale, seedMix, noisy);
    }
}

#if defined(__x86_64__)

namespace {

#define KARDENO_AVX2 __attribute__((target("avx2")))

// 2^52: a whole number below it plus this is a double whose low mantissa
// bits are the number.
constexpr double kTwo52 = 4503599627370496.0;

KARDENO_AVX2 inline __m256d c(double v) {
    return _mm256_set1_pd(v);
}

KARDENO_AVX2 inline __m256d FloorOf(__m256d x) {
    return _mm256_round_pd(x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}

// Whole numbers 0 <= n < 2^52, exactly.
KARDENO_AVX2 inline __m256d DoublesOf(__m256i n) {
    const __m256d magic = _mm256_set1_pd(kTwo52);
    return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(n, _mm256_castpd_si256(magic))),
                         magic);
}

// Whole-numbered doubles 0 <= x < 2^52 as integers.
KARDENO_AVX2 inline __m256i IntegersOf(__m256d x) {
    const __m256d magic = _mm256_set1_pd(kTwo52);
    return _mm256_xor_si256(_mm256_castpd_si256(_mm256_add_pd(x, magic)),
                            _mm256_castpd_si256(magic));
}

// a * b modulo 2^64.
KARDENO_AVX2 inline __m256i Multiply64(__m256i a, uint64_t b) {
    const __m256i lo = _mm256_set1_epi64x(static_cast<int64_t>(b & 0xFFFFFFFF));
    const __m256i hi = _mm256_set1_epi64x(static_cast<int64_t>(b >> 32));
    const __m256i low = _mm256_mul_epu32(a, lo);
    const __m256i cross =
        _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(a, 32), lo), _mm256_mul_epu32(a, hi));
    return _mm256_add_epi64(low, _mm256_slli_epi64(cross, 32));
}

KARDENO_AVX2 inline __m256i MixOf(__m256i x) {
    x = _mm256_add_epi64(x, _mm256_set1_epi64x(static_cast<int64_t>(0x9E3779B97F4A7C15ull)));
    x = Multiply64(_mm256_xor_si256(x, _mm256_srli_epi64(x, 30)), 0xBF58476D1CE4E5B9ull);
    x = Multiply64(_mm256_xor_si256(x, _mm256_srli_epi64(x, 27)), 0x94D049BB133111EBull);
    return _mm256_xor_si256(x, _mm256_srli_epi64(x, 31));
}

// x % 3 as doubles: 256 leaves 1 modulo 3, so the sum of the bytes keeps the
// remainder (and stays below 2041). There (x + 1/2) / 3 lies at least 1/6
// from a whole number, so its product with the rounded third has the
// quotient's whole part exactly.
KARDENO_AVX2 inline __m256d RemainderOf3(__m256i x) {
    const __m256d v = DoublesOf(_mm256_sad_epu8(x, _mm256_setzero_si256()));
    const __m256d quotient = FloorOf(_mm256_mul_pd(_mm256_add_pd(v, c(0.5)), c(1.0 / 3)));
    return _mm256_sub_pd(v, _mm256_mul_pd(c(3), quotient));
}

// 1 + x2 (-1/2 + x2 (1/24 + x2 (-1/720 + x2 (1/40320 - x2 / 3628800))))
KARDENO_AVX2 inline __m256d CosinePolynomial(__m256d x2) {
    __m256d cosine = _mm256_sub_pd(c(1.0 / 40320), _mm256_mul_pd(x2, c(1.0 / 3628800)));
    cosine = _mm256_add_pd(c(-1.0 / 720), _mm256_mul_pd(x2, cosine));
    cosine = _mm256_add_pd(c(1.0 / 24), _mm256_mul_pd(x2, cosine));
    cosine = _mm256_add_pd(c(-1.0 / 2), _mm256_mul_pd(x2, cosine));
    return _mm256_add_pd(c(1), _mm256_mul_pd(x2, cosine));
}

// x (1 + x2 (-1/6 + x2 (1/120 + x2 (-1/5040 + x2 / 362880))))
KARDENO_AVX2 inline __m256d SinePolynomial(__m256d x, __m256d x2) {
    __m256d sine = _mm256_add_pd(c(-1.0 / 5040), _mm256_mul_pd(x2, c(1.0 / 362880)));
    sine = _mm256_add_pd(c(1.0 / 120), _mm256_mul_pd(x2, sine));
    sine = _mm256_add_pd(c(-1.0 / 6), _mm256_mul_pd(x2, sine));
    return _mm256_mul_pd(x, _mm256_add_pd(c(1), _mm256_mul_pd(x2, sine)));
}

KARDENO_AVX2 inline __m256d SineOf(__m256d phase) {
    const __m256d y = _mm256_mul_pd(_mm256_set1_pd(4), phase);
    const __m256d q = FloorOf(_mm256_add_pd(y, _mm256_set1_pd(0.5)));
    const __m256d x = _mm256_mul_pd(_mm256_sub_pd(y, q), _mm256_set1_pd(std::numbers::pi / 2));
    const __m256d x2 = _mm256_mul_pd(x, x);
    // The quarter: q - 4 floor(q / 4); odd quarters take the cosine.
    const __m256d quarter =
        _mm256_sub_pd(q, _mm256_mul_pd(c(4), FloorOf(_mm256_mul_pd(q, c(0.25)))));
    const __m256d odd = _mm256_or_pd(_mm256_cmp_pd(quarter, c(1), _CMP_EQ_OQ),
                                     _mm256_cmp_pd(quarter, c(3), _CMP_EQ_OQ));
    const __m256d negative = _mm256_cmp_pd(quarter, c(2), _CMP_GE_OQ);
    // Neighbouring samples mostly share their quarter: then one polynomial
    // serves all four.
    const int odds = _mm256_movemask_pd(odd);
    __m256d w;
    if (odds == 0) {
        w = SinePolynomial(x, x2);
    } else if (odds == 0xF) {
        w = CosinePolynomial(x2);
    } else {
        w = _mm256_blendv_pd(SinePolynomial(x, x2), CosinePolynomial(x2), odd);
    }
    return _mm256_xor_pd(w, _mm256_and_pd(negative, c(-0.0)));
}

// Wave(shape, cycles - floor(cycles), duty) of the shapes other than the sine.
KARDENO_AVX2 inline __m256d OtherWaveOf(TShape shape, __m256d cycles, double duty) {
    const __m256d phase = _mm256_sub_pd(cycles, FloorOf(cycles));
    switch (shape) {
    case TShape::Square:
        return _mm256_blendv_pd(_mm256_set1_pd(-1.0), _mm256_set1_pd(1.0),
                                _mm256_cmp_pd(phase, _mm256_set1_pd(duty), _CMP_LT_OQ));
    case TShape::Triangle: {
        const __m256d four = _mm256_mul_pd(_mm256_set1_pd(4), phase);
        return _mm256_blendv_pd(_mm256_sub_pd(_mm256_set1_pd(3), four),
                                _mm256_sub_pd(four, _mm256_set1_pd(1)),
                                _mm256_cmp_pd(phase, _mm256_set1_pd(0.5), _CMP_LT_OQ));
    }
    default:
        return _mm256_setzero_pd();
    }
}

// Four samples at a time; count is a multiple of four and every moment lies
// where the integer conversions are exact (checked by the caller).
KARDENO_AVX2 void CodesOfRunAvx2(const TCodeRun& run, uint64_t n0, int32_t count, uint8_t* codes) {
    const TSignal& s = run.Signal;
    const __m256d t0 = _mm256_set1_pd(run.T0), period = _mm256_set1_pd(run.Period);
    const __m256d frequency = _mm256_set1_pd(s.Frequency);
    const __m256d offset = _mm256_set1_pd(s.Offset), amplitude = _mm256_set1_pd(s.Amplitude);
    const __m256d scale = _mm256_set1_pd(run.Scale);
    const __m256i seedMix = _mm256_set1_epi64x(static_cast<int64_t>(run.SeedMix));
    __m256i n = _mm256_add_epi64(_mm256_set1_epi64x(static_cast<int64_t>(n0)),
                                 _mm256_setr_epi64x(0, 1, 2, 3));
    const __m256i step = _mm256_set1_epi64x(4);
    // The harmonics present, in order.
    double shares[kSimHarmonics], orders[kSimHarmonics];
    int harmonics = 0;
    for (int h = 2; h < 2 + kSimHarmonics; ++h)
        if (const double share = s.Harmonics[static_cast<size_t>(h - 2)]; share != 0) {
            shares[harmonics] = share;
            orders[harmonics++] = h;
        }
    for (int32_t k = 0; k < count; k += 4, n = _mm256_add_epi64(n, step)) {
        const __m256d t = _mm256_add_pd(t0, _mm256_mul_pd(DoublesOf(n), period));
        const __m256d cycles = _mm256_mul_pd(frequency, t);
        __m256d w = s.Shape == TShape::Sine ? SineOf(cycles) : OtherWaveOf(s.Shape, cycles, s.Duty);
        for (int j = 0; j < harmonics; ++j)
            w = _mm256_add_pd(
                w, _mm256_mul_pd(c(shares[j]), SineOf(_mm256_mul_pd(c(orders[j]), cycles))));
        const __m256d volts = _mm256_add_pd(offset, _mm256_mul_pd(amplitude, w));
        // The level, its whole part and the noise.
        const __m256d level = _mm256_add_pd(
            _mm256_add_pd(_mm256_set1_pd(128), _mm256_mul_pd(volts, scale)), _mm256_set1_pd(0.5));
        __m256d code = FloorOf(level);
        if (run.Noisy) {
            const __m256i nanos = IntegersOf(
                FloorOf(_mm256_add_pd(_mm256_mul_pd(t, _mm256_set1_pd(1e9)), _mm256_set1_pd(0.5))));
            const __m256d noise = _mm256_sub_pd(
                RemainderOf3(_mm256_xor_si256(seedMix, MixOf(nanos))), _mm256_set1_pd(1));
            code = _mm256_add_pd(code, noise);
        }
        code = _mm256_min_pd(_mm256_max_pd(code, _mm256_setzero_pd()), _mm256_set1_pd(255));
        // Below 0 (or not a number) 0, from 257 on 255.
        code = _mm256_and_pd(code, _mm256_cmp_pd(level, _mm256_setzero_pd(), _CMP_GE_OQ));
        code = _mm256_blendv_pd(code, _mm256_set1_pd(255),
                                _mm256_cmp_pd(level, _mm256_set1_pd(257), _CMP_GE_OQ));
        const __m128i whole = _mm256_cvttpd_epi32(code);
        const __m128i bytes = _mm_shuffle_epi8(
            whole, _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
        const int32_t four = _mm_cvtsi128_si32(bytes);
        __builtin_memcpy(codes + k, &four, 4);
    }
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

} // namespace

void CodesOfRun(const TCodeRun& run, uint64_t n0, int32_t count, uint8_t* codes) {
    // The vector conversions are exact for samples below 2^52 and moments
    // from 0 to 2^52 nanoseconds (52 days of the program's clock).
    const int32_t four = count & ~3;
    const double tLast =
        run.T0 + static_cast<double>(n0 + static_cast<uint64_t>(count)) * run.Period;
    const bool exact = n0 + static_cast<uint64_t>(count) < (uint64_t{1} << 52) && run.T0 >= 0 &&
                       run.Period >= 0 && tLast * 1e9 + 0.5 < kTwo52;
    if (four > 0 && exact && HasAvx2()) {
        CodesOfRunAvx2(run, n0, four, codes);
        CodesOfRunOneByOne(run, n0 + static_cast<uint64_t>(four), count - four, codes + four);
        return;
    }
    CodesOfRunOneByOne(run, n0, count, codes);
}

#else

void CodesOfRun(const TCodeRun& run, uint64_t n0, int32_t count, uint8_t* codes) {
    CodesOfRunOneByOne(run, n0, count, codes);
}

#endif

} // namespace kardeno::sim
