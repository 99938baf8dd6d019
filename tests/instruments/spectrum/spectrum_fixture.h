// A spectrum engine with its arrays, live and last-measurement settings and
// eight sample buffers of the instrument's size, without any window.
#pragma once

#include "core/settings.h"
#include "instruments/shared/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace kardeno {

// A sine's line holds its RMS value, the DC line the level itself.
inline constexpr double kSineRms = std::numbers::sqrt2 / 2;

class SpectrumFixture : public ::testing::Test {
protected:
    static constexpr size_t kBufferWords = 132001;

    void SetUp() override {
        for (auto& b : Buffers)
            b.assign(kBufferWords, 0x8000);
        SpectrumInput = {};
        SpectrumInput.Setting = &Live;
        SpectrumInput.LastMeasurementSettings = &Last;
        for (int c = 1; c <= 4; ++c) {
            SpectrumInput.ChannelBuffer[c] = Buffers[c - 1];
            SpectrumInput.ReferenceBuffer[c] = Buffers[c + 3];
        }
        AllocateSpectrumBuffers();
        AveragingCount = 0;
        bOverwriteSpectrum = true;
        bDFTAbort = false;
        DFTProgressHook = nullptr;
        Live.SetrSampleFrequency(48000);
        SetRecord(1024, 0);
    }
    void TearDown() override {
        FreeSpectrumBuffers();
        SpectrumInput = {};
        DFTProgressHook = nullptr;
        FFTLength = 512;
        SpectrumBins = 256;
    }

    // Record length and pre-trigger samples of the live settings; the FFT
    // length follows as the spectrum window stores it.
    void SetRecord(int32_t length, int32_t pre) {
        Live.SetlRecordLength(length);
        Live.SetlPostSamples(length - pre);
        FFTLength = GetFFTLength();
        SpectrumBins = FFTLength / 2;
    }

    // Source s's samples (1..4 channels, 5..8 references).
    std::vector<uint16_t>& Samples(int s) { return Buffers[s - 1]; }

    // Fills indices from..to-1 of source s with f(i - from), rounded.
    void Fill(int s, int32_t from, int32_t to, const std::function<double(int32_t)>& f) {
        for (int32_t i = from; i < to; ++i)
            Samples(s)[i] = static_cast<uint16_t>(std::lround(f(i - from)));
    }

    // 32768 + amplitude * sin(2 pi cycles i / n)
    static std::function<double(int32_t)> Sine(double amplitude, double cycles, int32_t n) {
        return [=](int32_t i) {
            return 32768 + amplitude * std::sin(2 * std::numbers::pi * cycles * i / n);
        };
    }

    // Index of the largest of entries from..to of a.
    template <typename T> static int32_t Peak(const T& a, int32_t from, int32_t to) {
        int32_t at = from;
        for (int32_t k = from; k <= to; ++k)
            if (a[k] > a[at]) at = k;
        return at;
    }

    TSettings Live;
    TSettings Last;
    std::vector<uint16_t> Buffers[8];
};

} // namespace kardeno
