// The spectrum pipeline: FFT length, conversion and padding, averaging,
// maximum hold, the linear and decibel views and the window functions.
#include "instruments/spectrum/spectrum_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace kardeno;

namespace {

class SpectrumPipeline : public SpectrumFixture {};

TEST_F(SpectrumPipeline, FFTLengthFollowsThePostTriggerRecord) {
    struct Case {
        int32_t Length, Pre, Want;
    } cases[] = {
        {65520, 0, 65536}, // the instrument's longest record rounds up
        {32760, 0, 32768},    {32767, 0, 32768},
        {32759, 0, 16384},    {65535, 0, 32768}, // not the longest record: rounds down
        {1024, 0, 1024},      {1000, 0, 512},
        {10, 0, 16},          {2048, 1024, 1024}, // only the part after the trigger counts
        {40000, 30000, 8192}, {132000, 0, 131072},
        {70000, 4480, 65536}, // 65520 after the trigger, whatever the length
    };
    for (const Case& c : cases) {
        Live.SetlRecordLength(c.Length);
        Live.SetlPostSamples(c.Length - c.Pre);
        EXPECT_EQ(GetFFTLength(), c.Want) << c.Length << " - " << c.Pre;
    }
}

TEST_F(SpectrumPipeline, ConstantLevelsOnTheRectangle) {
    Fill(1, 0, 1024, [](int32_t) { return 49152; }); // half scale above zero
    Fill(2, 0, 1024, [](int32_t) { return 16384; }); // and below
    ComputeSpectra(0b11);
    EXPECT_EQ(SpectrumValues[1][0], 32767.5);
    EXPECT_EQ(LinSpectrum[1][0], 32768); // ties to even
    EXPECT_EQ(SpectrumValues[2][0], 32767.5);
    for (int32_t k = 1; k <= 512; ++k)
        ASSERT_EQ(SpectrumValues[1][k], 0) << k;

    // The zero level gives nothing, and the floor in the decibel view.
    ComputeSpectra(0b100);
    for (int32_t k = 0; k <= 512; ++k) {
        ASSERT_EQ(SpectrumValues[3][k], 0) << k;
        ASSERT_EQ(LogSpectrum[3][k], DecibelFloor()) << k;
    }
}

TEST_F(SpectrumPipeline, FullScaleSineOnABin) {
    Fill(1, 0, 1024, Sine(32767, 64, 1024));
    ComputeSpectra(0b1);
    // The samples' rounding adds coherently: a quarter unit above 65533.
    EXPECT_NEAR(SpectrumValues[1][64], 65533.0 * kSineRms, 0.3);
    EXPECT_EQ(LinSpectrum[1][64], 46339); // RMS: 65533.25 / sqrt 2
    EXPECT_EQ(Peak(SpectrumValues[1], 0, 512), 64);
    // The entry past the last bin repeats it.
    EXPECT_EQ(SpectrumValues[1][512], SpectrumValues[1][511]);
    EXPECT_EQ(LinSpectrum[1][512], LinSpectrum[1][511]);

    // Amplitude-corrected windows keep the level within 0.1 %.
    for (int w = wtBlackmanHarris; w <= wtCosineTaper; ++w) {
        Live.SetwtWindowtype(static_cast<TWindowType>(w));
        bOverwriteSpectrum = true;
        ComputeSpectra(0b1);
        EXPECT_NEAR(SpectrumValues[1][64], 65533.0 * kSineRms, 65.5) << "window " << w;
    }
    Live.SetwtWindowtype(wtCosineTaper);
    bOverwriteSpectrum = true;
    ComputeSpectra(0b1);
    EXPECT_NEAR(SpectrumValues[1][64] / (65533.0 * kSineRms), 0.9993, 0.0002);
}

TEST_F(SpectrumPipeline, FFTPastTheLongestRecordIsZeroPadded) {
    // A 65536-point FFT takes the instrument's 65520 samples and 16 zeros,
    // even where the record holds more.
    for (int32_t length : {65520, 65536}) {
        SetRecord(length, 0);
        ASSERT_EQ(FFTLength, 65536);
        Fill(1, 0, 65520, [](int32_t) { return 49152; });
        Fill(1, 65520, 132001, [](int32_t) { return 0; });
        bOverwriteSpectrum = true;
        ComputeSpectra(0b1);
        EXPECT_NEAR(SpectrumValues[1][0], 32767.5 * 65520 / 65536, 1e-6) << length;
    }
}

TEST_F(SpectrumPipeline, SamplesPastTheRecordReadAsZeroLevel) {
    // 32760 samples after the trigger take a 32768-point FFT; the eight
    // buffer entries behind the record hold stale values.
    SetRecord(32760, 0);
    ASSERT_EQ(FFTLength, 32768);
    Fill(1, 0, 32760, [](int32_t) { return 49152; });
    Fill(1, 32760, 32768, [](int32_t) { return 0; });
    ComputeSpectra(0b1);
    EXPECT_NEAR(SpectrumValues[1][0], 32767.5 * 32760 / 32768, 1e-6);

    // On hold the record and its start come from the last measurement.
    Last.SetlRecordLength(32860);
    Last.SetlPostSamples(32760);
    Live.SetamAcquisitionMode(amHold);
    Fill(1, 0, 132001, [](int32_t) { return 0; });
    Fill(1, 100, 32860, [](int32_t) { return 49152; });
    bOverwriteSpectrum = true;
    ComputeSpectra(0b1);
    EXPECT_NEAR(SpectrumValues[1][0], 32767.5 * 32760 / 32768, 1e-6);
}

TEST_F(SpectrumPipeline, AveragingRunsToItsTargetAndRestarts) {
    Live.SetamAcquisitionMode(amContinuous);
    SpectrumInput.bAveragingButtonDown = true;
    SpectrumInput.SpectrumAveragingIndex = 3; // 16
    Fill(1, 0, 1024, Sine(16384, 64, 1024));
    for (int32_t run = 1; run <= 16; ++run) {
        bOverwriteSpectrum = true; // as every new measurement without maximum hold
        ComputeSpectra(0b1);
        EXPECT_EQ(Live.nCurrFFTAvgNumber(), run);
        if (run == 1) Fill(1, 0, 1024, [](int32_t) { return 32768; });
        // One spectrum of the sine, run - 1 of silence.
        EXPECT_NEAR(SpectrumValues[1][64], 32767.5 / run * kSineRms, 0.05) << run;
    }
    Fill(1, 0, 1024, Sine(8192, 64, 1024));
    bOverwriteSpectrum = true;
    ComputeSpectra(0b1);
    EXPECT_EQ(Live.nCurrFFTAvgNumber(), 1);
    EXPECT_NEAR(SpectrumValues[1][64], 16383.75 * kSineRms, 0.3); // cleared accumulator

    // Without the button, or not running continuously, each spectrum stands alone.
    SpectrumInput.bAveragingButtonDown = false;
    ComputeSpectra(0b1);
    EXPECT_EQ(Live.nCurrFFTAvgNumber(), 1);
}

TEST_F(SpectrumPipeline, ReferenceJoiningARunCountsWithItsWeight) {
    // A reference not computed since the last restart has a cleared
    // accumulator: taken third, it shows a third of its amplitude.
    Live.SetamAcquisitionMode(amContinuous);
    SpectrumInput.bAveragingButtonDown = true;
    SpectrumInput.SpectrumAveragingIndex = 3; // 16
    Fill(1, 0, 1024, Sine(16384, 64, 1024));
    Fill(5, 0, 1024, Sine(16384, 64, 1024));
    ComputeSpectra(0b10001);
    EXPECT_NEAR(SpectrumValues[5][64], 32767.5 * kSineRms, 1);
    AveragingCount = AveragingNumbers[3]; // a settings change restarts the run
    ComputeSpectra(0b1);
    ComputeSpectra(0b1);
    ComputeSpectra(0b10001);
    EXPECT_EQ(Live.nCurrFFTAvgNumber(), 3);
    EXPECT_NEAR(SpectrumValues[5][64], 32767.5 / 3 * kSineRms, 1);
    EXPECT_NEAR(AverageSpectrum[1][64], 0.5, 1e-4);
}

TEST_F(SpectrumPipeline, MaximumHoldKeepsChannelsNotReferences) {
    Fill(1, 0, 1024, Sine(16384, 64, 1024));
    Fill(5, 0, 1024, Sine(16384, 64, 1024));
    ComputeSpectra(0b10001);
    EXPECT_FALSE(bOverwriteSpectrum);
    Fill(1, 0, 1024, Sine(4096, 64, 1024));
    Fill(5, 0, 1024, Sine(4096, 64, 1024));
    ComputeSpectra(0b10001);
    EXPECT_NEAR(SpectrumValues[1][64], 32767.5 * kSineRms, 1);
    EXPECT_NEAR(SpectrumValues[5][64], 8191.9 * kSineRms, 1);
    EXPECT_FALSE(bOverwriteSpectrum);
}

TEST_F(SpectrumPipeline, ReferenceLinesStayAtTheirFrequencies) {
    // A 1 kHz sine of 0.5 full scale recorded with the references' own
    // sample frequency and length: on the lines of the spectra on show its
    // line stands at 1 kHz at its level, whatever their spacing; past the
    // references' own last line nothing is measured.
    TSettings refs;
    SpectrumInput.ReferenceSettings = &refs;
    const struct {
        double RefFs;
        int32_t RefLength;
        double Fs;
        int32_t Length;
    } cases[] = {
        {25600, 1024, 25600, 1024}, // the same lines
        {25600, 1024, 10000, 512},  // lines 19.5 Hz wide, the reference's 25 Hz
        {10240, 8192, 51200, 4096}, // the reference's 1.25 Hz lines under 12.5 Hz ones
        {51200, 512, 48000, 16384}, // the reference's 100 Hz lines over 2.9 Hz ones
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.RefFs);
        refs.SetrSampleFrequency(c.RefFs);
        refs.SetlRecordLength(c.RefLength);
        refs.SetlPostSamples(c.RefLength);
        Live.SetrSampleFrequency(c.Fs);
        SetRecord(c.Length, 0);
        Samples(5).assign(kBufferWords, 0x8000);
        Fill(5, 0, c.RefLength, [&c](int32_t i) {
            return 32768 + 16384 * std::sin(2 * std::numbers::pi * 1000 * i / c.RefFs);
        });
        ComputeSpectra(0b10000);
        const double w = c.Fs / FFTLength;
        const int32_t at = Peak(SpectrumValues[5], 1, SpectrumBins - 1);
        EXPECT_NEAR(at * w, 1000, std::max(w, c.RefFs / c.RefLength) / 2 + 1e-9);
        // 1 kHz lies on one of the reference's own lines in each case.
        EXPECT_NEAR(SpectrumValues[5][at], 16384 * 2 * kSineRms, 2);
        const int32_t last = static_cast<int32_t>(c.RefFs / 2 / w);
        if (last + 1 < SpectrumBins) {
            EXPECT_EQ(SpectrumValues[5][last + 2], 0);
        }
    }
}

TEST_F(SpectrumPipeline, SourcesWithoutBufferAreSkipped) {
    SpectrumInput.ChannelBuffer[3] = {};
    SpectrumValues[3][0] = 7;
    LinSpectrum[3][0] = 7;
    Fill(1, 0, 1024, [](int32_t) { return 49152; });
    ComputeSpectra(0b101);
    EXPECT_EQ(SpectrumValues[3][0], 7);
    EXPECT_EQ(LinSpectrum[3][0], 7);
    EXPECT_EQ(SpectrumValues[1][0], 32767.5);
}

TEST_F(SpectrumPipeline, DFTModeOnlyPostProcesses) {
    Fill(1, 0, 1024, Sine(16384, 64, 1024));
    ComputeSpectra(0b1);
    const double held = SpectrumValues[1][64];
    Live.SetDFTMode(1);
    Live.SetatSpectrumHorAxisType(atLogarithmic);
    SpectrumToLogFrequencyAxis(1);
    const TSpectrumInts axis = AxisSpectrum[1];
    Fill(1, 0, 1024, [](int32_t) { return 32768; });
    AxisSpectrum[1].assign(kSpectrumEntries, -1);
    const int32_t count = AveragingCount;
    ComputeSpectra(0b1);
    EXPECT_EQ(SpectrumValues[1][64], held);
    EXPECT_EQ(AveragingCount, count);
    // The axis is drawn again from the held spectrum.
    for (int32_t j = 0; j <= 512; ++j)
        ASSERT_EQ(AxisSpectrum[1][j], axis[j]) << j;
}

// ------------------------------------------------------------ views

TEST_F(SpectrumPipeline, DecibelFloorByResolution) {
    struct Case {
        bool Realistic;
        int32_t Bits, Want;
    } cases[] = {
        {false, 8, -1512705}, {true, 8, -13377},  {true, 12, -52833},
        {true, 14, -72561},   {true, 16, -92289},
    };
    for (const Case& c : cases) {
        SpectrumInput.bRealisticLogRange = c.Realistic;
        SpectrumInput.ResolutionBits = c.Bits;
        EXPECT_EQ(DecibelFloor(), c.Want) << c.Bits;
    }
}

TEST_F(SpectrumPipeline, LinearAndDecibelViews) {
    SpectrumBins = 8;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> v{65536, 6553.6, 0, 65536e-15, 2.5, 3e9, nan, -3e9, 1};
    std::vector<int32_t> lin(9, -5), log(9, -5);
    SpectrumInput.bRealisticLogRange = true;
    SpectrumInput.ResolutionBits = 8;
    SpectrumToLinValues(v.data(), lin.data());
    SpectrumToLogValues(v.data(), log.data());
    // Outside the 32-bit range, NaN included: the entry stays.
    EXPECT_EQ(lin, (std::vector<int32_t>{65536, 6554, 0, 0, 2, -5, -5, -5, 1}));
    EXPECT_EQ(log[0], 65536);
    EXPECT_EQ(log[1], 32768);  // -20 dB
    EXPECT_EQ(log[2], -13377); // silence: the floor
    EXPECT_EQ(log[3], -13377); // -300 dB raised to the floor
    EXPECT_EQ(log[5], std::lround(65536 + 32768 * std::log10(3e9 / 65536))); // +93.2 dB
    EXPECT_EQ(log[6], -5);                                                   // NaN: unchanged
    EXPECT_EQ(log[7], -13377);                                               // negative: silence
    SpectrumInput.bRealisticLogRange = false;
    SpectrumToLogValues(v.data(), log.data());
    EXPECT_EQ(log[3], 65536 - 32768 * 15); // -300 dB above the 160-bit floor

    // The views round like the platform's Round, halves to even.
    for (double x : {0.5, 1.5, 2.5, -0.5, -1.5, -2.5, 2.4999999999999996, 3.5000000000000004,
                     -65536.5, 2147483647.25, -2147483648.5, 1e-300, -0.0}) {
        EXPECT_EQ(RoundSpectrumValue(x), Round(x)) << x;
    }

    EXPECT_NEAR(AmplitudeToDecibel(65536, 1), 0, 1e-12);
    EXPECT_NEAR(AmplitudeToDecibel(65536 + 16384, 0.1), -10, 1e-12);
}

TEST_F(SpectrumPipeline, TheDecibelViewIsItsSpectrumsWhenFirstRead) {
    // Worked out when read, it is what it was when the spectrum came: the
    // bins and the floor of then, whatever the options are by now.
    Fill(1, 0, 1024, Sine(16000, 64, 1024));
    SpectrumInput.bRealisticLogRange = true;
    ComputeSpectra(0b1);
    std::vector<int32_t> want(513, -5);
    SpectrumToLogValues(SpectrumValues[1].data(), want.data());
    SpectrumInput.bRealisticLogRange = false;
    SpectrumBins = 128;
    EXPECT_EQ(std::vector<int32_t>(LogSpectrum[1].begin(), LogSpectrum[1].begin() + 513), want);
    // Written after reading, the view keeps what was written until the next
    // spectrum.
    LogSpectrum[1][64] = 7;
    EXPECT_EQ(LogSpectrum[1][64], 7);
}

// ------------------------------------------------------------ windows

class WindowFunctions : public SpectrumFixture {
protected:
    // The window of N points applied to ones.
    std::vector<double> Window(int32_t N, TWindowType type, bool correct) {
        std::vector<double> re(N, 1.0), im(N, 0.0);
        MakeWindowFunction(N, type, {re.data(), im.data()}, correct);
        return re;
    }
};

TEST_F(WindowFunctions, CoefficientsAndTheirCorrection) {
    struct Case {
        TWindowType Type;
        int32_t N, I;
        double Want; // uncorrected
        double Sum;  // the coefficient sum the correction divides by
    } cases[] = {
        {wtHanning, 201, 0, 0, 100},
        {wtHanning, 201, 100, 1, 100},
        {wtHanning, 201, 200, 0, 100},
        {wtBartlett, 8, 3, 6.0 / 7, 24.0 / 7},
        {wtBartlett, 8, 4, 6.0 / 7, 24.0 / 7},
        {wtBartlett, 8, 0, 0, 24.0 / 7},
        {wtBartlett, 9, 4, 1, 4},
        {wtBlackman, 201, 0, 0, 84},
        {wtBlackman, 201, 100, 1, 84},
        {wtBlackmanHarris, 201, 100, 1, 0.3584 * 201},
        {wtBlackmanHarris, 201, 0, 0.00006, 0.3584 * 201},
        {wtHamming, 201, 0, 0.08, 108.08},
        {wtHamming, 201, 100, 1, 108.08},
        {wtParzen, 201, 0, 1 - 100.0 / 101, 101},
        {wtParzen, 201, 100, 1, 101},
        {wtWelch, 201, 50, 0.75, 2.0 * 201 * 199 / 600},
        {wtWelch, 201, 200, 0, 2.0 * 201 * 199 / 600},
        {wtCosineTaper, 201, 0, 0, 150.5},
        {wtCosineTaper, 201, 25, 0.5, 150.5},
        {wtCosineTaper, 201, 100, 1, 150.5},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Window(c.N, c.Type, false)[c.I], c.Want, 1e-12)
            << "type " << int(c.Type) << " N " << c.N << " at " << c.I;
        EXPECT_NEAR(Window(c.N, c.Type, true)[c.I], c.Want * c.N / c.Sum, 1e-12)
            << "corrected type " << int(c.Type) << " N " << c.N << " at " << c.I;
    }
}

TEST_F(WindowFunctions, CorrectionIsPartOfTheCacheKey) {
    // The FFT-window dialog draws uncorrected; a 201-point DFT right after
    // must still get the corrected window.
    EXPECT_DOUBLE_EQ(Window(201, wtHanning, false)[100], 1.0);
    EXPECT_DOUBLE_EQ(Window(201, wtHanning, true)[100], 2.01);
    EXPECT_DOUBLE_EQ(Window(201, wtHanning, true)[100], 2.01);
    EXPECT_TRUE(bWindowCacheCorrected);
    EXPECT_EQ(WindowCacheLength, 201);
    EXPECT_EQ(WindowCacheType, wtHanning);
}

TEST_F(WindowFunctions, CosineTaperShape) {
    const std::vector<double> c = Window(201, wtCosineTaper, false);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(c[200], 0);
    for (int i = 50; i <= 151; ++i)
        EXPECT_EQ(c[i], 1) << i;
    for (int i = 0; i <= 48; ++i)
        EXPECT_EQ(c[200 - i], c[i]) << i;
    for (int i = 1; i <= 50; ++i)
        EXPECT_GT(c[i], c[i - 1]) << i;
}

TEST_F(WindowFunctions, RectangleAndUnknownTypesTouchNothing) {
    Window(512, wtBlackman, true);
    for (TWindowType t : {wtRectangle, static_cast<TWindowType>(9)}) {
        EXPECT_EQ(Window(64, t, true), std::vector<double>(64, 1.0));
        EXPECT_EQ(WindowCacheLength, 512);
        EXPECT_EQ(WindowCacheType, wtBlackman);
    }
    // Lengths outside the coefficient array are left alone as well.
    EXPECT_EQ(Window(1, wtHanning, true), std::vector<double>(1, 1.0));
    EXPECT_EQ(WindowCacheLength, 512);
}

} // namespace
