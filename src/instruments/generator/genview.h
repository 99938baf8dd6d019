// The generator window's arithmetic, apart from its widgets: the generator
// model tables, where a frequency lands on the frequency slider (multiplier
// button and position), the long arbitrary memory's sample clocks, the
// slider positions of amplitude, offset and duty cycle, the waveform preview
// and the centres of the sliders' scale labels.
#pragma once

#include "platform/sysutils.h"

#include <array>
#include <cstdint>
#include <random>
#include <string>

namespace kardeno {

// Positions on the frequency slider per multiplier: the frequency is
// position / FrequencySliderSteps x multiplier.
inline constexpr Extended FrequencySliderSteps = 16000;

struct TGeneratorModel {
    std::array<Extended, 7> Multipliers{};
    std::array<const char*, 7> Captions{};
    bool SetsSliderRange = false; // false: the slider keeps its range and labels
    int32_t SliderMin = 0;
    int32_t SliderMax = 0;
    const char* LeftLabel = "";
    const char* MiddleLabel = "";
    const char* RightLabel = "";
    bool HasFrequencyLimits = false; // false: no lowest and highest frequency
    Extended LowestFrequency = 0;
    Extended HighestFrequency = 0;
};

inline constexpr uint8_t GeneratorModelKinds = 5;

// The model of kind 0 (2 MHz instrument), 1 (10 MHz instrument) or 2 to 4;
// any other kind gives kind 0's model.
const TGeneratorModel& GeneratorModel(uint8_t kind);

// The model kind for an instrument's maximum generator frequency: 0 within
// 1 Hz of 2 MHz, 1 within 1 Hz of 10 MHz, otherwise current.
uint8_t GeneratorKindFor(Extended maxFrequency, uint8_t current);

// The long arbitrary memory's sample clocks, slider positions 0..14.
inline constexpr int LongMemoryClockCount = 15;
Extended LongMemoryClock(int index); // index held to 0..14
// The first index whose clock is not below frequency; 14 when none is
// (a NaN frequency included).
int32_t LongMemoryClockIndex(Extended frequency);

// value rounded (halves to even) after holding it to min..max in long
// double, so values far outside any integer range are safe; NaN gives min.
int32_t SliderPosition(Extended value, int32_t min, int32_t max);

// What a key does to a slider of range min..max: Right and Up one step up,
// Left and Down one down, Page Up and Page Down ten steps; a step is a
// hundredth of the range (at least 1), so that each key shows on the slider.
// 0 for any other key.
int32_t SliderKeyStep(int32_t min, int32_t max, uint16_t key);

struct TFrequencyPlacement {
    Extended Frequency = 0; // the frequency, held to the model's limits
    bool Clamped = false;   // Frequency differs from the one asked for
    uint8_t Index = 0;      // multiplier button
    int32_t Position = 0;   // frequency slider position, within min..max
};

// Where frequency lands on a frequency slider of min..max for model kind:
// not above the slider's minimum at multiplier 0 it becomes the model's
// lowest frequency at index 0; not below the maximum at multiplier 6 the
// highest at index 6; otherwise the last multiplier whose position lies
// strictly inside the range. A frequency on a decade boundary (at the end of
// one multiplier and the start of the next) keeps currentIndex when that
// multiplier holds it at an end of the range, else takes the last that does,
// so the slider never moves it to another decade.
TFrequencyPlacement PlaceFrequency(Extended frequency, const std::array<Extended, 7>& multipliers,
                                   uint8_t kind, int32_t sliderMin, int32_t sliderMax,
                                   uint8_t currentIndex);

// The square-wave-only layout's multiplier button: 3 for 100 <= f < 1000,
// 4 for 1000 < f < 10000, 5 for 10000 < f <= 100000, else current.
uint8_t SquareOnlyMultiplierIndex(Extended frequency, uint8_t current);

// Amplitude slider: factor x amplitude x stepsPerVolt, held to 0..sliderMax.
int32_t AmplitudeSliderPosition(int32_t attenuationFactor, Extended amplitude,
                                Extended stepsPerVolt, int32_t sliderMax);
// Offset slider (not the DC kind): factor x offset x halfRange / maxAmplitude,
// held to -halfRange..halfRange.
int32_t OffsetSliderPosition(int32_t attenuationFactor, Extended offset, int32_t halfRange,
                             Extended maxAmplitude);
// Duty slider: duty x 10, held to min..max.
int32_t DutySliderPosition(Extended duty, int32_t min, int32_t max);

// ------------------------------------------------------------------ preview

inline constexpr int PreviewPoints = 130;
using TPreview = std::array<int32_t, PreviewPoints>;

// The noise preview's random source. One per run, seeded once from the
// system; tests seed it for repeatable noise.
class TPreviewNoise {
public:
    explicit TPreviewNoise(uint32_t seed) : FEngine(seed) {}
    void Seed(uint32_t seed) { FEngine.seed(seed); }
    // An integer in 0..range - 1; 0 when range is not above 0.
    int32_t Next(int32_t range);

private:
    std::mt19937 FEngine;
};
TPreviewNoise& PreviewNoise();

struct TPreviewInput {
    uint8_t Kind = 0; // 0 sine, 1 triangle, 2 square, 3 DC, 4 noise
    Extended DutyCycle = 50;
    Extended OffsetParam = 0; // (offset slider max - position) / 16
    Extended AmpParam = 0;    // amplitude x 341.3333 / 4096 x 128
    uint8_t Attenuator = 0;   // 0, 1, 2 (0, -20, -40 dB)
    bool SquareOnly = false;
    bool NegativeDC = false; // DC kind: the offset slider is not at 0
    int32_t ImageHeight = 114;
};

// The offset and amplitude parameters of the window's preview.
Extended PreviewOffsetParam(int32_t offsetSliderMax, int32_t offsetSliderPosition);
Extended PreviewAmpParam(Extended amplitude);

// The 130 ordinates of the preview image (kinds 0 to 4; other kinds give a
// flat line at 0). Noise draws from noise.
TPreview ComputePreview(const TPreviewInput& in, TPreviewNoise& noise = PreviewNoise());

// ------------------------------------------------------------- scale labels

// The centre of a slider's scale label for value: sliderLeft + 1.5 x height
// plus (width - 3 x height) / span x (value - origin).
Extended ScaleLabelCentre(int32_t sliderLeft, int32_t sliderWidth, int32_t sliderHeight,
                          Extended span, Extended origin, Extended value);
// The left edge of a label of labelWidth centred at centre.
int32_t CentredLabelLeft(Extended centre, int32_t labelWidth);

// The label values and spans of the three scales.
inline constexpr std::array<Extended, 5> FullFrequencyScale{0.2L, 0.5L, 1, 1.5L, 2};
inline constexpr Extended FullFrequencySpan = 1.8L, FullFrequencyOrigin = 0.2L;
inline constexpr std::array<Extended, 5> SquareFrequencyScale{0.1L, 0.25L, 0.5L, 0.75L, 1};
inline constexpr Extended SquareFrequencySpan = 0.9L, SquareFrequencyOrigin = 0.1L;
inline constexpr std::array<Extended, 4> AmplitudeScale{0, 5, 10, 12};

// The window's caption: the title, and on a USB connection the serial
// number of the instrument, as the other instrument windows show it
// ("Function generator  [SN# 10200]").
std::string GeneratorCaption(const std::string& title, bool usb, uint32_t serial);

} // namespace kardeno
