// The distortion table on the simulated instrument: a 1 kHz sine with known
// harmonics, acquired by the driver through the parallel port layer at
// 100 kHz, transformed with a Hanning window and measured at 128, 256 and
// 2048 lines. Where the harmonics stand apart each level is the largest bin
// of its tone: the signal's own, less what the Hanning window loses for a
// tone between two bins; where the lines are too coarse the table says that
// it cannot tell.
#include "driver/adkx520.h"
#include "driver/checkpp.h"
#include "driver/eeprom.h"
#include "driver/parallelaccess.h"
#include "instruments/shared/fft.h"
#include "instruments/spectrum/distdlg.h"
#include "platform/portaccess.h"
#include "platform/support_core.h"
#include "sim/instrument.h"
#include "sim/parallel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <regex>

namespace kardeno::test {
namespace {

constexpr double kAmplitude = 0.5; // V peak, on the 0.8 V range
// Harmonics 2 to 9 as shares of the fundamental; the ninth is the one the
// table measures the spacing by.
constexpr std::array<double, 8> kShares{0.1, 0.05, 0.03, 0.02, 0.02, 0.02, 0.02, 0.02};

class ThdOnTheSimulator : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        sim::TSimParams params;
        params.Channel[0] = {sim::TShape::Sine, 1000.0, kAmplitude, 0.0};
        for (size_t i = 0; i < kShares.size(); ++i)
            params.Channel[0].Harmonics[i] = kShares[i];
        Model = std::make_shared<sim::TSimInstrument>(params);
        PortAccess().SetBackend(std::make_unique<sim::TSimPortBackend>(Model));
        Driver = std::make_unique<TKX520>();
        ASSERT_TRUE(OpenLptDevice("LPT1"));
        Driver->SetnHardwareAddress(888);
        auto* path = dynamic_cast<TParallelAccessPath*>(&Driver->Path());
        ASSERT_NE(path, nullptr);
        Driver->bCompactEeprom = true;
        SetMemoryLayout(*Driver);
        path->FReadMemoryImage();
        Driver->ReadHardwareCalibration();
        Driver->bInstrumentFound = true;
        Driver->OnMeasurementReady = [this](TObject*) { ++Records; };
        Driver->SetrSampleFreq(100000);
        Driver->SetChannelRange(1, 0.8);

        SpectrumInput = {};
        SpectrumInput.Setting = &Live;
        SpectrumInput.LastMeasurementSettings = &Live;
        SpectrumInput.ChannelBuffer[1] = TSampleView(Driver->ChannelData[1], kChannelBufferWords);
        AllocateSpectrumBuffers(); // sets the rectangle
        Live.SetwtWindowtype(wtHanning);
        Live.SetrSampleFrequency(Driver->rSampleFreq());
        Live.SetSensitivity(1, 0.8);
        Live.SetTHDPresentation(tpdB);
        Live.SetnNrHarmonics(9);
    }
    void TearDown() override {
        FreeSpectrumBuffers();
        SpectrumInput = {};
        FFTLength = 512;
        SpectrumBins = 256;
        Driver.reset();
        PortAccess().SetBackend(nullptr);
        CoreFixture::TearDown();
    }
    // A record of twice the lines, transformed.
    void Measure(int32_t lines) {
        Driver->SetlRecordLength(2 * lines);
        Driver->SetlPostSamples(2 * lines);
        Live.SetlRecordLength(2 * lines);
        Live.SetlPostSamples(2 * lines);
        const int before = Records;
        for (int i = 0; i < 200 && Records == before; ++i) {
            Driver->AcquisitionStep();
            Clock.Wait(5);
        }
        ASSERT_GT(Records, before);
        FFTLength = GetFFTLength();
        SpectrumBins = FFTLength / 2;
        ASSERT_EQ(SpectrumBins, lines);
        bOverwriteSpectrum = true;
        AveragingCount = 0;
        ComputeSpectra(1);
    }
    // The RMS of harmonic k (1 the fundamental) in dBV.
    static double TrueLevel(int k) {
        const double share = k == 1 ? 1 : kShares[static_cast<size_t>(k - 2)];
        return 20 * std::log10(kAmplitude * share / std::sqrt(2.0));
    }
    // What the largest bin of harmonic k reads at `lines` lines: the Hanning
    // window's response to a tone `offset` bins from that bin.
    double LargestBinLevel(int k, int32_t lines) const {
        const double at = k * 1000.0 / (Driver->rSampleFreq() / 2 / lines);
        const double offset = std::fabs(at - std::nearbyint(at));
        if (offset == 0) return TrueLevel(k);
        const double x = std::numbers::pi * offset;
        return TrueLevel(k) + 20 * std::log10(std::sin(x) / x / (1 - offset * offset));
    }

    std::shared_ptr<sim::TSimInstrument> Model;
    std::unique_ptr<TKX520> Driver;
    int Records = 0;
    TSettings Live;
};

TEST_F(ThdOnTheSimulator, SeparableHarmonicsReadTheirLevelsOthersAreNotComputable) {
    TThdTexts texts;
    texts.NotComputable = "not computable";
    texts.DecibelUnit = " dB";
    // A number in fixed notation, never with an SI prefix.
    const std::regex plainDb2("-?[0-9]+\\.[0-9]{2} dBV");
    const std::regex plainDb3("-?[0-9]+\\.[0-9]{3} dB");
    double shares = 0;
    for (double s : kShares)
        shares += s * s;
    const double trueThd = 10 * std::log10(shares);

    struct Case {
        int32_t Lines;
        // 2.56 bins to the fundamental: it runs into the DC level. 5.12 bins
        // between harmonics: the spacing search holds two of them.
        bool Harmonics;
    } cases[] = {{128, false}, {256, false}, {2048, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Lines);
        Measure(c.Lines);
        ComputeTHD(1, Live.nNrHarmonics());
        const std::string thd = ThdDistortionText(THDValid[1], THDValue[1], tpdB, texts);
        if (c.Harmonics) {
            EXPECT_TRUE(std::regex_match(thd, plainDb3)) << thd;
            EXPECT_NEAR(THDValue[1], trueThd, 0.5);
        } else {
            EXPECT_EQ(thd, "not computable");
        }
        ASSERT_GE(HarmonicCount[1], 10);
        if (c.Lines == 128) {
            EXPECT_FALSE(HarmonicSeparable[1][1]);
        }
        for (int k = 1; k <= 9; ++k) {
            SCOPED_TRACE(k);
            const std::string cell =
                ThdHarmonicText(k, HarmonicTable[1][k], HarmonicTable[1][1], tpdB, true, "V",
                                HarmonicSeparable[1][k], texts.NotComputable);
            if (k > 1) {
                EXPECT_EQ(HarmonicSeparable[1][k], c.Harmonics);
            }
            if (!HarmonicSeparable[1][k]) {
                EXPECT_EQ(cell, "not computable");
                continue;
            }
            EXPECT_TRUE(std::regex_match(cell, plainDb2)) << cell;
            // The 2 % harmonics are a few codes of the 8-bit instrument.
            EXPECT_NEAR(20 * std::log10(HarmonicTable[1][k]), LargestBinLevel(k, c.Lines), 0.6);
        }
    }
}

} // namespace
} // namespace kardeno::test
