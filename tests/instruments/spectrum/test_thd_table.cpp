// The harmonic table and the distortion of a sine with 10 % second and 5 %
// third harmonic, 4,096 points, through the whole engine (samples, window,
// FFT, linear view, ComputeTHD), for every window function, with the
// fundamental on a bin and between bins:
// - each row is the largest bin of its tone (the fundamental's own, a
//   harmonic's the largest of the five bins around its place), checked
//   against the same rule worked out here on the engine's spectrum and
//   against a DFT of the samples summed here in long double;
// - a tone on a bin reads its true level with every window, so the
//   distortion is the signal's own;
// - at too few lines the distortion is not computable, and says so.
#include "spectrum_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

using namespace kardeno;

namespace {

constexpr int32_t kThdPoints = 4096;
constexpr double kThdAmplitude = 16000; // sample units, the fundamental's peak
constexpr double kThdSecond = 0.10;
constexpr double kThdThird = 0.05;
constexpr Extended kThdRange = 2; // V: a linear value times S / (sqrt 2 x 65535) is RMS volts

class ThdTable : public SpectrumFixture {
protected:
    void SetUp() override {
        SpectrumFixture::SetUp();
        SetRecord(kThdPoints, 0);
        Live.SetSensitivity(1, kThdRange);
        Live.SetTHDPresentation(tpdB);
    }
    // The lines hold RMS values: volts are the range times the line over 65535.
    static double Scale() { return static_cast<double>(kThdRange) / 65535; }
    // The distorted sine with its fundamental at `bin` (of N / 2 bins),
    // rounded to samples, into channel 1; its spectrum computed.
    void Measure(TWindowType window, double bin, int32_t points = kThdPoints) {
        SetRecord(points, 0);
        Live.SetwtWindowtype(window);
        Fill(1, 0, points, [&](int32_t i) {
            const double t = 2 * std::numbers::pi * bin * i / points;
            return 32768 + kThdAmplitude * (std::sin(t) + kThdSecond * std::sin(2 * t) +
                                            kThdThird * std::sin(3 * t));
        });
        bOverwriteSpectrum = true;
        AveragingCount = 0;
        ComputeSpectra(0b1);
    }
    // The window as the engine applies it: amplitude-corrected coefficients.
    static std::vector<double> Coefficients(TWindowType window, int32_t n) {
        std::vector<double> re(static_cast<size_t>(n), 1.0), im(static_cast<size_t>(n), 0.0);
        MakeWindowFunction(n, window, {re.data(), im.data()}, true);
        return re;
    }
    // Bin k of the windowed samples, summed directly, on the linear view's
    // scale (the RMS, 65535 / sqrt 2 for a full-scale sine), rounded as the
    // view rounds.
    double DirectBin(const std::vector<double>& w, int32_t k) const {
        const int32_t n = static_cast<int32_t>(w.size());
        std::complex<long double> sum = 0;
        for (int32_t i = 0; i < n; ++i) {
            const long double x = (Buffers[0][static_cast<size_t>(i)] - 32768.0L) / 32768 * w[i];
            const long double a = -2 * std::numbers::pi_v<long double> * k * i / n;
            sum += x * std::complex<long double>(std::cos(a), std::sin(a));
        }
        return std::nearbyint(static_cast<double>(std::abs(sum) * 2 / n * 65535 /
                                                  std::numbers::sqrt2_v<long double>));
    }
    // Rows 1 to `harmonics` by the rule, on the engine's linear view.
    static std::vector<double> RuleRows(int32_t harmonics) {
        const int32_t B = SpectrumBins;
        const TSpectrumInts& lin = LinSpectrum[1];
        int32_t best = lin[0], u = 1;
        for (int32_t k = 2; k <= B - 1; ++k)
            if (lin[k] > best) best = lin[k], u = k;
        const int32_t h = std::min(B / (u + 1), 9);
        int32_t q = u * h - 5;
        for (int32_t k = u * h - 5; k <= u * h + 3; ++k)
            if (lin[k] > lin[q]) q = k;
        const double d = static_cast<double>(q - u) / (h - 1);
        std::vector<double> rows{0, best * Scale()};
        double x = u + 1 + d;
        for (int32_t k = 2, p = static_cast<int32_t>(std::nearbyint(x)); p <= B && k <= harmonics;
             ++k, x += d, p = static_cast<int32_t>(std::nearbyint(x))) {
            int32_t largest = lin[p - 3];
            for (int32_t i = p - 2; i <= p + 1; ++i)
                largest = std::max(largest, lin[i]);
            rows.push_back(largest * Scale());
        }
        return rows;
    }
};

const char* WindowName(TWindowType w) {
    static const char* names[] = {"rectangle", "Blackman-Harris", "Blackman",
                                  "Hanning",   "Hamming",         "Bartlett",
                                  "Parzen",    "Welch",           "cosine taper"};
    return names[w];
}

TEST_F(ThdTable, RowsAreTheLargestBinsOfTheirTonesWithEveryWindow) {
    const double trueThd = 20 * std::log10(std::hypot(kThdSecond, kThdThird)); // -19.031 dB
    const double trueLevel =
        kThdAmplitude / 32768 * static_cast<double>(kThdRange) / std::sqrt(2.0);
    for (int type = wtRectangle; type <= wtCosineTaper; ++type) {
        const auto window = static_cast<TWindowType>(type);
        for (double bin : {100.0, 100.3, 100.5}) {
            SCOPED_TRACE(std::string(WindowName(window)) + " at bin " + std::to_string(bin));
            Measure(window, bin);
            const double thd = ComputeTHD(1, 10);
            ASSERT_TRUE(THDValid[1]);
            EXPECT_EQ(THDFailure[1], TThdFailure::None);
            // The rule, row by row, and the distortion of its rows.
            const std::vector<double> rows = RuleRows(10);
            ASSERT_EQ(rows.size(), 11u);
            double squares = 0;
            for (int k = 1; k <= 10; ++k) {
                EXPECT_DOUBLE_EQ(HarmonicTable[1][k], rows[static_cast<size_t>(k)]) << k;
                EXPECT_TRUE(HarmonicSeparable[1][k]) << k;
                if (k >= 2) squares += rows[static_cast<size_t>(k)] * rows[static_cast<size_t>(k)];
            }
            EXPECT_EQ(HarmonicTable[1][11], 0);
            EXPECT_NEAR(thd, 20 * std::log10(std::sqrt(squares) / rows[1]), 1e-9);
            const double w0 = 48000.0 / kThdPoints;
            EXPECT_LE(std::fabs(FundamentalFrequency[1] / w0 - bin), 0.5);
            // The three tones against bins summed directly: each row is one
            // of the two bins next to its tone (the larger one when the five
            // bins searched hold both).
            const std::vector<double> coefficients = Coefficients(window, kThdPoints);
            for (int k = 1; k <= 3; ++k) {
                const auto lower = static_cast<int32_t>(std::floor(k * bin));
                const double below = DirectBin(coefficients, lower) * Scale();
                const double above = DirectBin(coefficients, lower + 1) * Scale();
                const double row = HarmonicTable[1][k];
                EXPECT_LE(std::min(std::fabs(row - below), std::fabs(row - above)), 1.01 * Scale())
                    << k << ": " << row << " beside " << below << " and " << above;
                EXPECT_GE(row, std::min(below, above) - 1.01 * Scale()) << k;
            }
            // On a bin every window reads the tones' true levels, so the
            // distortion is the signal's.
            if (bin == 100.0) {
                EXPECT_NEAR(HarmonicTable[1][1], trueLevel, 1e-3 * trueLevel);
                EXPECT_NEAR(HarmonicTable[1][2], kThdSecond * trueLevel, 2e-3 * trueLevel);
                EXPECT_NEAR(HarmonicTable[1][3], kThdThird * trueLevel, 2e-3 * trueLevel);
                EXPECT_NEAR(thd, trueThd, 0.01);
            }
            // Percentages of the same rows.
            Live.SetTHDPresentation(tpPercentage);
            EXPECT_NEAR(ComputeTHD(1, 10), 100 * std::sqrt(squares) / rows[1], 1e-9);
            Live.SetTHDPresentation(tpdB);
        }
    }
}

TEST_F(ThdTable, TooFewLinesAreNotComputableAndSaySo) {
    struct Case {
        const char* Name;
        int32_t Points;
        double Bin;
        bool FundamentalApart; // its own row still measured
    } cases[] = {
        // Harmonics 6.25 bins apart: the nine bins searched for the ninth
        // hold two of them.
        {"harmonics closer than 9 bins", 256, 6.25, true},
        // The fundamental runs into the DC level.
        {"fundamental at bin 3", 256, 3.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Measure(wtHanning, c.Bin, c.Points);
        THDValid[1] = true;
        EXPECT_EQ(ComputeTHD(1, 10), 50);
        EXPECT_FALSE(THDValid[1]);
        EXPECT_EQ(THDFailure[1], TThdFailure::TooFewLines);
        EXPECT_EQ(HarmonicSeparable[1][1], c.FundamentalApart);
        for (int k = 2; k <= 10; ++k)
            EXPECT_FALSE(HarmonicSeparable[1][k]) << k;
        // The fundamental's row is its largest bin all the same.
        EXPECT_DOUBLE_EQ(HarmonicTable[1][1], RuleRows(1)[1]);
    }
    // Enough lines for the same signal give the distortion again.
    Measure(wtHanning, 100.0);
    ComputeTHD(1, 10);
    EXPECT_TRUE(THDValid[1]);
    EXPECT_EQ(THDFailure[1], TThdFailure::None);
}

TEST_F(ThdTable, NoToneAboveTheDcLevelSaysWhy) {
    struct Case {
        const char* Name;
        double Level; // a constant level, in sample units from the zero level
        TThdFailure Failure;
    } cases[] = {
        {"silent input", 0, TThdFailure::NoSignal},
        {"a constant level", 8000, TThdFailure::NoFundamental},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetRecord(kThdPoints, 0);
        Live.SetwtWindowtype(wtRectangle);
        Fill(1, 0, kThdPoints, [&](int32_t) { return 32768 + c.Level; });
        bOverwriteSpectrum = true;
        AveragingCount = 0;
        ComputeSpectra(0b1);
        EXPECT_EQ(ComputeTHD(1, 10), 50);
        EXPECT_FALSE(THDValid[1]);
        EXPECT_EQ(THDFailure[1], c.Failure);
    }
}

} // namespace
