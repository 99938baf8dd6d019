// Frequency axes, harmonic distortion and harmonic isolation on spectra
// written straight into LinSpectrum / LogSpectrum.
#include "instruments/spectrum/spectrum_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace kardeno;

namespace {

class SpectrumAnalysis : public SpectrumFixture {
protected:
    // Source s's linear spectrum: zero but for the given bins.
    void Bins(int s, int32_t bins, const std::map<int32_t, int32_t>& levels) {
        SpectrumBins = bins;
        LinSpectrum[s].assign(kSpectrumEntries, 0);
        for (const auto& [k, v] : levels)
            LinSpectrum[s][k] = v;
    }
    // Non-zero entries of AxisSpectrum[s][0 .. B - 1].
    std::map<int32_t, int32_t> AxisEntries(int s) {
        std::map<int32_t, int32_t> r;
        for (int32_t k = 0; k < SpectrumBins; ++k)
            if (AxisSpectrum[s][k] != 0) r[k] = AxisSpectrum[s][k];
        return r;
    }
};

// ------------------------------------------------------------ log axis

TEST_F(SpectrumAnalysis, LogAxisRangesOf256Bins) {
    // Falling input: each point shows the first bin of its range.
    SpectrumBins = 256;
    for (int32_t k = 0; k <= 256; ++k) {
        LinSpectrum[1][k] = 1000 - k;
        LogSpectrum[1][k] = 1000 - k;
    }
    SpectrumToLogFrequencyAxis(1);
    for (int32_t j = 0; j < 18; ++j) // round(256^(j/256)) still 1
        EXPECT_EQ(AxisSpectrum[1][j], 999) << j;
    EXPECT_EQ(AxisSpectrum[1][255], 1000 - 251); // bins 251..255
    EXPECT_EQ(AxisSpectrum[1][256], AxisSpectrum[1][255]);

    Live.SetAxisType(1, 1); // decibel: each range starts at the last bin of the one before
    SpectrumToLogFrequencyAxis(1);
    EXPECT_EQ(AxisSpectrum[1][255], 1000 - 250); // bins 250..255
    EXPECT_EQ(AxisSpectrum[1][256], AxisSpectrum[1][255]);

    // Rising input: each point shows the last bin of its range, so the axis
    // never falls and ends at bin 255.
    for (int32_t k = 0; k <= 256; ++k)
        LinSpectrum[1][k] = k;
    Live.SetAxisType(1, 0);
    SpectrumToLogFrequencyAxis(1);
    for (int32_t j = 1; j < 256; ++j)
        ASSERT_GE(AxisSpectrum[1][j], AxisSpectrum[1][j - 1]) << j;
    EXPECT_EQ(AxisSpectrum[1][255], 255);
}

TEST_F(SpectrumAnalysis, LogAxisStartsEachPointAtTheScaleFloor) {
    SpectrumBins = 64;
    LinSpectrum[5].assign(kSpectrumEntries, 0);
    LogSpectrum[5].assign(kSpectrumEntries, DecibelFloor());
    Live.SetAxisType(1, 1); // references follow the channel's axis type
    SpectrumToLogFrequencyAxis(5);
    for (int32_t j = 0; j <= 64; ++j)
        ASSERT_EQ(AxisSpectrum[5][j], DecibelFloor()) << j;
    Live.SetAxisType(1, 0);
    SpectrumToLogFrequencyAxis(5);
    for (int32_t j = 0; j <= 64; ++j)
        ASSERT_EQ(AxisSpectrum[5][j], 0) << j;
}

// ------------------------------------------------------------ bands

TEST_F(SpectrumAnalysis, OctaveBandsAt48kHz) {
    // w = 23.4375 Hz: the first band takes entries 0 and 1, the second 1 to 3.
    Bins(1, 1024, {{0, 5}, {1, 7}, {2, 100}});
    SpectrumToOctaveBands(1, 31.25);
    for (int32_t i = 0; i <= 100; ++i)
        ASSERT_EQ(AxisSpectrum[1][i], 7) << i;
    EXPECT_EQ(AxisSpectrum[1][101], 100); // the shared border goes to the higher band
    EXPECT_EQ(AxisSpectrum[1][203], 100);
    EXPECT_EQ(AxisSpectrum[1][204], 0);
}

TEST_F(SpectrumAnalysis, ThirdOctaveBandsAt48kHz) {
    // 1 kHz (bin 171 of 4096) belongs to band 18 alone, shown on points
    // 2246 to 2378 (i - 1), the last shared with band 19.
    Bins(2, 4096, {{171, 1000}});
    ThirdOctaveBandCount = 0;
    SpectrumToThirdOctaveBands(2, 19.686266406);
    EXPECT_EQ(ThirdOctaveBandCount, 31);
    EXPECT_EQ(AxisSpectrum[2][2244], 0);
    EXPECT_EQ(AxisSpectrum[2][2245], 1000);
    EXPECT_EQ(AxisSpectrum[2][2376], 1000);
    EXPECT_EQ(AxisSpectrum[2][2377], 0);

    // In decibel scale an empty band starts from -65535.
    Live.SetAxisType(2, 1);
    LogSpectrum[2].assign(kSpectrumEntries, -70000);
    SpectrumToThirdOctaveBands(2, 19.686266406);
    EXPECT_EQ(AxisSpectrum[2][0], -65535);
}

TEST_F(SpectrumAnalysis, BandsOnlyInsideTheirSampleFrequencies) {
    SetRecord(2048, 0); // 1024 bins
    Live.SetatSpectrumHorAxisType(atOctaves);
    Fill(1, 0, 2048, Sine(16384, 100, 2048));
    for (double fs : {34000.0, 60000.0}) {
        Live.SetrSampleFrequency(fs);
        AxisSpectrum[1].assign(kSpectrumEntries, -1);
        ComputeSpectra(0b1);
        EXPECT_EQ(AxisSpectrum[1][0], -1) << fs;
    }
    Live.SetrSampleFrequency(48000);
    ComputeSpectra(0b1);
    EXPECT_NE(AxisSpectrum[1][0], -1);
    // Third octaves need 4096 bins.
    Live.SetatSpectrumHorAxisType(atThirdOctaves);
    AxisSpectrum[1].assign(kSpectrumEntries, -1);
    ComputeSpectra(0b1);
    EXPECT_EQ(AxisSpectrum[1][0], -1);
}

TEST_F(SpectrumAnalysis, BandAxisFrequencies) {
    SpectrumBins = 1024;
    EXPECT_NEAR(OctaveBandFrequency(0), 22.097, 0.001);
    EXPECT_NEAR(OctaveBandFrequency(1024), 22627.4, 0.1);
    EXPECT_NEAR(ThirdOctaveBandFrequency(0), 17.538, 0.001);
    EXPECT_NEAR(ThirdOctaveBandFrequency(1024), 22627.4, 0.1);
    // Each octave takes a tenth of the axis, each third octave a 31st.
    SpectrumBins = 1000;
    EXPECT_NEAR(OctaveBandFrequency(200) / OctaveBandFrequency(100), 2, 1e-12);
    SpectrumBins = 3100;
    EXPECT_NEAR(ThirdOctaveBandFrequency(300) / ThirdOctaveBandFrequency(200), std::cbrt(2.0),
                1e-12);
}

// ------------------------------------------------------------ distortion

class Distortion : public SpectrumAnalysis {
protected:
    void SetUp() override {
        SpectrumAnalysis::SetUp();
        Live.SetSensitivity(1, 2);
        Live.SetTHDPresentation(tpPercentage);
    }
    // The lines hold RMS values: volts are the range times the line over 65535.
    double Scale() const { return 1 * 2 / 65535.0; }
    // Fundamental at bin 100 of 4096, harmonic k at bin 100 k.
    std::map<int32_t, int32_t> DistortedSine() {
        std::map<int32_t, int32_t> m{{0, 20}, {100, 30000}};
        for (int32_t k = 2; k <= 9; ++k)
            m[100 * k] = 3000 / k;
        return m;
    }
};

TEST_F(Distortion, HarmonicsFoundThroughTheNinth) {
    auto bins = DistortedSine();
    bins[903] = 3000 / 9; // a tie in the spacing window: the first one counts
    Bins(1, 4096, bins);
    const double thd = ComputeTHD(1, 100);
    EXPECT_TRUE(THDValid[1]);
    EXPECT_NEAR(FundamentalFrequency[1], 100 * 48000.0 / 8192, 1e-9);
    EXPECT_NEAR(HarmonicTable[1][1], 30000 * Scale(), 1e-12);
    double sum = 0;
    for (int32_t k = 2; k <= 9; ++k) {
        EXPECT_NEAR(HarmonicTable[1][k], 3000 / k * Scale(), 1e-12) << k;
        sum += (3000 / k) * (3000 / k);
    }
    EXPECT_EQ(HarmonicTable[1][10], 0);
    EXPECT_NEAR(thd, 100 * std::sqrt(sum) / 30000, 1e-9);
    EXPECT_EQ(THDValue[1], thd);
    EXPECT_EQ(HarmonicCount[1], 41); // 4001 was the last position inside 4096 bins

    Live.SetTHDPresentation(tpdB);
    EXPECT_NEAR(ComputeTHD(1, 100), 20 * std::log10(std::sqrt(sum) / 30000), 1e-9);
}

TEST_F(Distortion, HarmonicLimitAndCount) {
    Bins(1, 4096, DistortedSine());
    ComputeTHD(1, 5);
    for (int32_t k = 2; k <= 5; ++k)
        EXPECT_GT(HarmonicTable[1][k], 0) << k;
    EXPECT_EQ(HarmonicTable[1][6], 0);
    EXPECT_EQ(HarmonicCount[1], 6); // exclusive bound: rows 1 to 5 are listed

    // An empty second row makes the count 2.
    auto bins = DistortedSine();
    bins.erase(200);
    Bins(1, 4096, bins);
    ComputeTHD(1, 5);
    EXPECT_EQ(HarmonicCount[1], 2);
}

TEST_F(Distortion, FiftyPercentIsARealResult) {
    // Third harmonic at half the fundamental; no ninth harmonic to measure
    // the spacing, which then drifts but still meets bin 300.
    Bins(1, 4096, {{100, 1000}, {300, 500}});
    EXPECT_EQ(ComputeTHD(1, 100), 50);
    EXPECT_TRUE(THDValid[1]);
}

TEST_F(Distortion, NoResultCases) {
    struct Case {
        const char* Name;
        std::map<int32_t, int32_t> Levels;
        double Fundamental; // in bins
    } cases[] = {
        {"DC above every bin", {{0, 50000}, {100, 30000}}, 1},
        {"silence", {}, 1},
        {"fundamental above B / 2", {{3000, 30000}}, 3000},
        {"no harmonics", {{100, 30000}}, 100},
    };
    for (const Case& c : cases) {
        Bins(1, 4096, c.Levels);
        THDValid[1] = true;
        EXPECT_EQ(ComputeTHD(1, 100), 50) << c.Name;
        EXPECT_EQ(THDValue[1], 50) << c.Name;
        EXPECT_FALSE(THDValid[1]) << c.Name;
        EXPECT_NEAR(FundamentalFrequency[1], c.Fundamental * 48000.0 / 8192, 1e-9) << c.Name;
    }
}

TEST_F(Distortion, HighFundamentalStaysInsideTheArrays) {
    Bins(3, 32768, {{20000, 30000}, {5, 100}});
    EXPECT_EQ(ComputeTHD(3, 100), 50);
    AxisSpectrum[3].assign(kSpectrumEntries, 9);
    IsolateHarmonics(3, 100);
    EXPECT_EQ(AxisEntries(3), (std::map<int32_t, int32_t>{{20000, 30000}}));
}

// ------------------------------------------------------------ isolation

TEST_F(SpectrumAnalysis, IsolatedHarmonicsOfASquareWave) {
    // Odd harmonics at their peaks, even ones at leakage level, noise between.
    Bins(6, 4096,
         {{0, 40},
          {100, 30000},
          {150, 50},
          {200, 4},
          {300, 10000},
          {400, 3},
          {500, 6000},
          {601, 2},
          {700, 4300},
          {900, 3300},
          {1100, 2700}});
    IsolateHarmonics(6, 100);
    const auto shown = AxisEntries(6);
    EXPECT_EQ(shown.at(100), 30000);
    EXPECT_EQ(shown.at(300), 10000);
    EXPECT_EQ(shown.at(900), 3300);
    EXPECT_EQ(shown.at(1100), 2700);
    EXPECT_EQ(shown.at(200), 4);
    EXPECT_EQ(shown.at(601), 2);
    EXPECT_EQ(shown.count(150), 0u);
    EXPECT_EQ(shown.count(0), 0u);

    // A harmonic limit of 3 keeps the fundamental, the second and the third.
    IsolateHarmonics(6, 3);
    EXPECT_EQ(AxisEntries(6), (std::map<int32_t, int32_t>{{100, 30000}, {200, 4}, {300, 10000}}));
}

TEST_F(SpectrumAnalysis, LowFundamentalShowsItsNinthHarmonic) {
    // Fundamental in bin 3 (bin number 4): only the fundamental and the
    // ninth-harmonic peak are shown.
    Bins(1, 1024, {{3, 1000}, {6, 70}, {27, 50}});
    IsolateHarmonics(1, 100);
    EXPECT_EQ(AxisEntries(1), (std::map<int32_t, int32_t>{{3, 1000}, {27, 50}}));
}

} // namespace
