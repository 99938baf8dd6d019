#include "instruments/shared/fftcore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <numbers>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

using namespace kardeno;

namespace {

using TLongComplex = std::complex<long double>;

// The plain transform, in long double: X[k] = sum x[j] exp(sign 2 pi i j k / n).
// Only the bins listed are computed (all when none are). Each kernel is
// checked against the same signals: a transform is computed once.
std::vector<TLongComplex> DirectDFT(const std::vector<double>& re, const std::vector<double>& im,
                                    int sign, std::vector<int64_t> bins = {}) {
    using TKey = std::tuple<std::vector<double>, std::vector<double>, int, std::vector<int64_t>>;
    static std::map<TKey, std::vector<TLongComplex>> done;
    TKey key{re, im, sign, bins};
    if (auto it = done.find(key); it != done.end()) return it->second;
    const int64_t n = static_cast<int64_t>(re.size());
    if (bins.empty())
        for (int64_t k = 0; k < n; ++k)
            bins.push_back(k);
    std::vector<long double> cosines(n), sines(n);
    for (int64_t t = 0; t < n; ++t) {
        const long double a = sign * 2 * std::numbers::pi_v<long double> * t / n;
        cosines[t] = std::cos(a);
        sines[t] = std::sin(a);
    }
    std::vector<TLongComplex> out;
    for (int64_t k : bins) {
        long double sr = 0, si = 0;
        for (int64_t j = 0, t = 0; j < n; ++j) {
            sr += re[j] * cosines[t] - im[j] * sines[t];
            si += re[j] * sines[t] + im[j] * cosines[t];
            t += k; // t = j k mod n
            if (t >= n) t -= n;
        }
        out.emplace_back(sr, si);
    }
    return done.emplace(std::move(key), std::move(out)).first->second;
}

struct TSignal {
    std::vector<double> Re, Im;
};

TSignal RandomSignal(int32_t n, unsigned seed, bool complex = true) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    TSignal s{std::vector<double>(n), std::vector<double>(n)};
    for (int32_t i = 0; i < n; ++i) {
        s.Re[i] = u(gen);
        s.Im[i] = complex ? u(gen) : 0;
    }
    return s;
}

// Both kernels where the processor has both; the choice is restored after.
class FFTCore : public ::testing::TestWithParam<TFFTKernel> {
protected:
    void SetUp() override {
        saved_ = ActiveFFTKernel();
        if (!SelectFFTKernel(GetParam())) GTEST_SKIP() << "no AVX2 and FMA here";
    }
    void TearDown() override { SelectFFTKernel(saved_); }

private:
    TFFTKernel saved_ = TFFTKernel::Portable;
};

uint32_t Reversed(uint32_t i, int bits) {
    uint32_t r = 0;
    for (int b = 0; b < bits; ++b)
        r |= ((i >> b) & 1) << (bits - 1 - b);
    return r;
}

TEST(BitReverse, LeavesOtherLengthsAlone) {
    std::vector<double> re{1, 2, 3, 4, 5, 6}, im{6, 5, 4, 3, 2, 1};
    const auto r0 = re, i0 = im;
    for (int32_t n : {0, -4, 3, 6}) {
        BitReverseArrays(re.data(), im.data(), n);
        TransformBitReversed(re.data(), im.data(), n);
    }
    EXPECT_EQ(re, r0);
    EXPECT_EQ(im, i0);
}

TEST_P(FFTCore, BitReversalMovesEveryPointToItsReversedIndex) {
    for (int bits : {0, 1, 2, 3, 5, 6, 7, 10, 13, 17}) {
        const int32_t n = 1 << bits;
        std::vector<double> re(n), im(n);
        for (int32_t i = 0; i < n; ++i) {
            re[i] = i;
            im[i] = -i;
        }
        BitReverseArrays(re.data(), im.data(), n);
        for (int32_t i = 0; i < n; ++i) {
            ASSERT_EQ(re[i], Reversed(i, bits)) << "n " << n << " at " << i;
            ASSERT_EQ(im[i], -re[i]);
        }
    }
}

TEST_P(FFTCore, EqualsTheDirectTransform) {
    for (int bits = 0; bits <= 12; ++bits) {
        const int32_t n = 1 << bits;
        TSignal s = RandomSignal(n, 100 + bits);
        const auto want = DirectDFT(s.Re, s.Im, +1);
        BitReverseArrays(s.Re.data(), s.Im.data(), n);
        TransformBitReversed(s.Re.data(), s.Im.data(), n);
        long double worst = 0;
        for (int32_t k = 0; k < n; ++k)
            worst = std::max(worst, std::abs(TLongComplex(s.Re[k], s.Im[k]) - want[k]));
        // Random unit samples: the bins are about sqrt(n); double rounding
        // stays far below 1e-13 of that.
        EXPECT_LT(worst, 1e-13L * std::sqrt(static_cast<long double>(n)) * (bits + 1)) << "n " << n;
    }
}

TEST_P(FFTCore, LongTransformsMatchSampledBins) {
    // Too long for the full direct transform: compare spread-out bins.
    for (int bits : {15, 17, 18}) {
        const int32_t n = 1 << bits;
        TSignal s = RandomSignal(n, 7 + bits);
        const std::vector<int64_t> bins{0, 1, 2, 3, 5, 777, n / 4 - 1, n / 2, n / 2 + 1, n - 1};
        const auto want = DirectDFT(s.Re, s.Im, +1, bins);
        BitReverseArrays(s.Re.data(), s.Im.data(), n);
        TransformBitReversed(s.Re.data(), s.Im.data(), n);
        for (size_t b = 0; b < bins.size(); ++b)
            EXPECT_LT(std::abs(TLongComplex(s.Re[bins[b]], s.Im[bins[b]]) - want[b]), 1e-10L)
                << "n " << n << " bin " << bins[b];
    }
}

TEST_P(FFTCore, RealValuesInPairsGiveTheDirectTransformsBins) {
    // 2n real values as n pairs: X[k] for k < n, against the direct
    // transform (all bins up to 2^11 values, spread-out ones beyond).
    for (int bits : {0, 1, 2, 3, 4, 7, 10, 16}) {
        const int32_t n = 1 << bits;
        const TSignal x = RandomSignal(2 * n, 300 + bits, false);
        std::vector<int64_t> bins;
        if (bits <= 10)
            for (int64_t k = 0; k < n; ++k)
                bins.push_back(k);
        else
            bins = {0, 1, 2, 3, 5, 777, n / 2 - 1, n / 2, n / 2 + 1, n - 1};
        const auto want = DirectDFT(x.Re, x.Im, +1, bins);
        std::vector<double> re(n), im(n);
        for (int32_t m = 0; m < n; ++m) {
            re[m] = x.Re[2 * m];
            im[m] = x.Re[2 * m + 1];
        }
        TransformRealPairs(re.data(), im.data(), n);
        long double worst = 0;
        for (size_t b = 0; b < bins.size(); ++b)
            worst = std::max(worst, std::abs(TLongComplex(re[bins[b]], im[bins[b]]) - want[b]));
        EXPECT_LT(worst, 1e-13L * std::sqrt(2.0L * n) * (bits + 2)) << "n " << n;
    }
    // Values whose transform is zero but at the DC bin give exact zeros.
    std::vector<double> re(512, 0.25), im(512, 0.25);
    TransformRealPairs(re.data(), im.data(), 512);
    EXPECT_EQ(re[0], 256);
    for (int32_t k = 1; k < 512; ++k) {
        ASSERT_EQ(re[k], 0) << k;
        ASSERT_EQ(im[k], 0) << k;
    }
}

TEST_P(FFTCore, SwappedArraysGiveTheNegativeExponent) {
    const int32_t n = 256;
    TSignal s = RandomSignal(n, 3);
    const auto want = DirectDFT(s.Re, s.Im, -1);
    BitReverseArrays(s.Re.data(), s.Im.data(), n);
    TransformBitReversed(s.Im.data(), s.Re.data(), n);
    for (int32_t k = 0; k < n; ++k)
        ASSERT_LT(std::abs(TLongComplex(s.Re[k], s.Im[k]) - want[k]), 1e-12L) << k;
}

TEST_P(FFTCore, PureToneLandsInOneBin) {
    // A unit complex exponential of frequency 37 gives n in bin 37 and ~0
    // elsewhere: also shows the exponent's sign.
    const int32_t n = 1024;
    std::vector<double> re(n), im(n);
    for (int32_t j = 0; j < n; ++j) {
        const long double a = -2 * std::numbers::pi_v<long double> * 37 * j / n;
        re[j] = static_cast<double>(std::cos(a));
        im[j] = static_cast<double>(std::sin(a));
    }
    BitReverseArrays(re.data(), im.data(), n);
    TransformBitReversed(re.data(), im.data(), n);
    for (int32_t k = 0; k < n; ++k)
        EXPECT_NEAR(std::hypot(re[k], im[k]), k == 37 ? n : 0.0, 1e-10) << k;
}

INSTANTIATE_TEST_SUITE_P(Kernels, FFTCore,
                         ::testing::Values(TFFTKernel::Portable, TFFTKernel::AVX2),
                         [](const auto& info) {
                             return info.param == TFFTKernel::AVX2 ? "AVX2" : "Portable";
                         });

// ------------------------------------------------------------ chirp-z

class ChirpZ : public ::testing::Test {
protected:
    void SetUp() override { Z.Reserve(TChirpZ::kMaxLength); }
    TChirpZ Z;
};

// |X[k]| against the long double direct transform on the listed bins (all
// when none), within tolerance of the largest.
void ExpectMagnitudes(TChirpZ& z, const std::vector<double>& x, double tolerance,
                      std::vector<int64_t> bins = {}) {
    const int32_t L = static_cast<int32_t>(x.size());
    ASSERT_TRUE(z.Run(x.data(), L));
    const auto want = DirectDFT(x, std::vector<double>(L, 0.0), -1, bins);
    if (bins.empty())
        for (int64_t k = 0; k < L; ++k)
            bins.push_back(k);
    long double largest = 0;
    for (const auto& w : want)
        largest = std::max(largest, std::abs(w));
    for (size_t b = 0; b < bins.size(); ++b)
        ASSERT_NEAR(z.Magnitudes()[bins[b]], static_cast<double>(std::abs(want[b])),
                    tolerance * static_cast<double>(largest))
            << "L " << L << " bin " << bins[b];
}

TEST_F(ChirpZ, EqualsTheDirectTransformAtAnyLength) {
    // Powers of two, even lengths and primes (997, 4093).
    for (int32_t L : {2, 3, 5, 16, 997, 1000, 2048, 4093}) {
        const TSignal s = RandomSignal(L, 50 + L, false);
        ExpectMagnitudes(Z, s.Re, 1e-9);
    }
}

TEST_F(ChirpZ, KeepsItsPhaseAtTheLongestRecord) {
    // 65520 points: a floating n^2 would lose the chirp's phase here. A sine
    // of 1234.5 cycles spreads over many bins; 256 bins around and away from
    // the peak are checked.
    const int32_t L = 65520;
    std::vector<double> x(L);
    std::mt19937 gen(9);
    std::uniform_real_distribution<double> noise(-0.01, 0.01);
    for (int32_t j = 0; j < L; ++j)
        x[j] = std::sin(2 * std::numbers::pi * 1234.5 * j / L) + noise(gen);
    std::vector<int64_t> bins;
    for (int64_t k = 1100; k < 1300; ++k)
        bins.push_back(k);
    for (int64_t k = 0; k < 56; ++k)
        bins.push_back(k * 1170 + 3);
    ExpectMagnitudes(Z, x, 1e-9, bins);
}

TEST_F(ChirpZ, ReportsEachStageAndStopsWhenAsked) {
    const TSignal s = RandomSignal(100, 1, false);
    std::vector<int> seen;
    EXPECT_TRUE(Z.Run(s.Re.data(), 100, [&](TChirpZ::TStage st) {
        seen.push_back(st);
        return true;
    }));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    seen.clear();
    EXPECT_FALSE(Z.Run(s.Re.data(), 100, [&](TChirpZ::TStage st) {
        seen.push_back(st);
        return st < TChirpZ::stSpectralProduct;
    }));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    // A stopped run leaves the next one sound.
    ExpectMagnitudes(Z, s.Re, 1e-9);
}

TEST_F(ChirpZ, RefusesLengthsOutsideItsArrays) {
    const std::vector<double> x(10, 1.0);
    EXPECT_FALSE(Z.Run(x.data(), 1));
    Z.Reserve(8);
    EXPECT_FALSE(Z.Run(x.data(), 9));
    EXPECT_TRUE(Z.Run(x.data(), 8));
    EXPECT_NEAR(Z.Magnitudes()[0], 8, 1e-12);
    Z.Release();
    EXPECT_FALSE(Z.Run(x.data(), 8));
}

} // namespace
