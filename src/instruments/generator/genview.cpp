// The generator window's arithmetic, apart from its widgets.
#include "instruments/generator/genview.h"

#include "platform/keys.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kardeno {

namespace {

// Turns the generator's settings into what its window shows: slider positions, multiplier choice,
// scale label places and the points of the waveform preview. Slider values pass through
// SliderPosition and preview values through PreviewRound, and both rest on HeldRound, so
// out-of-range settings end at a limit. The model table supplies the frequency limits
// PlaceFrequency applies. ComputePreview expects the results of PreviewOffsetParam and
// PreviewAmpParam as input. The noise source is the one thing here that changes between calls.
const std::array<TGeneratorModel, GeneratorModelKinds> Models{{
    {{1, 10, 100, 1e3L, 1e4L, 1e5L, 1e6L},
     {"1", "10", "100", "1k", "10k", "100k", "  1M"},
     true,
     3200,
     32000,
     "0.2",
     "1",
     "2",
     true,
     0.2L,
     2000000},
    {{10, 100, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L},
     {"10", "100", "1k", "10k", "100k", "1M", "10M"},
     true,
     1600,
     16000,
     "0.1",
     "0.5",
     "1",
     true,
     1,
     10000000},
    {{10, 100, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L},
     {"20", "200", "2k", "20k", "200k", "2M", "20M"},
     true,
     3200,
     32000,
     "0.2",
     "1",
     "2",
     true,
     2,
     20000000},
    {{0.01L, 0.1L, 1, 10, 100, 1e3L, 1e4L},
     {"0.01", "0.1", "1", "10", "100", "1k", "10k"},
     false,
     0,
     0,
     "",
     "",
     "",
     false,
     0,
     0},
    {{1e-4L, 1e-3L, 0.01L, 0.1L, 1, 10, 100},
     {"0.1m", "1m", "10m", "0.1", "1", "10", "100"},
     false,
     0,
     0,
     "",
     "",
     "",
     false,
     0,
     0},
}};

// 10 MHz / 2^k for k = 18, 14, 12, 10, 8, 7 .. 0, then 25 and 50 MHz.
const std::array<Extended, LongMemoryClockCount> LongMemoryClocks{
    38.14697265625L, 610.3515625L, 2441.40625L, 9765.625L, 39062.5L, 78125,    156250,  312500,
    625000,          1250000,      2500000,     5000000,   10000000, 25000000, 50000000};

// Rounded half to even after holding value to lo..hi; NaN gives lo.
int64_t HeldRound(Extended value, Extended lo, Extended hi) {
    // NaN fails both comparisons below and would reach Round unheld, so it is caught first.
    if (std::isnan(value)) return static_cast<int64_t>(lo);
    if (value < lo) value = lo;
    if (value > hi) value = hi;
    return Round(value);
}

// Preview intermediates are held well inside int32 so that absurd amplitudes
// or offsets from a settings file cannot overflow; the final ordinates are
// held to the image's limits anyway.
constexpr Extended PreviewHold = 1 << 20;
// The hold also leaves room for the integer sums made afterwards: mid + amp and 2 * amp stay
// within about 2^21.
int32_t PreviewRound(Extended value) {
    return static_cast<int32_t>(HeldRound(value, -PreviewHold, PreviewHold));
}

} // namespace

const TGeneratorModel& GeneratorModel(uint8_t kind) {
    return Models[kind < GeneratorModelKinds ? kind : 0];
}

// Recognises two models by their top frequency, within 1 Hz. Any other value, 20 MHz included,
// keeps the present kind.
uint8_t GeneratorKindFor(Extended maxFrequency, uint8_t current) {
    if (std::fabs(maxFrequency - 2000000) <= 1) return 0;
    if (std::fabs(maxFrequency - 10000000) <= 1) return 1;
    return current;
}

Extended LongMemoryClock(int index) {
    if (index < 0) index = 0;
    if (index >= LongMemoryClockCount) index = LongMemoryClockCount - 1;
    return LongMemoryClocks[static_cast<size_t>(index)];
}

// Relies on the table ascending: the first clock not below the frequency wins, so 100000 gives
// index 6 (156250). Above 50 MHz the last index is returned.
int32_t LongMemoryClockIndex(Extended frequency) {
    for (int i = 0; i < LongMemoryClockCount; ++i)
        if (LongMemoryClocks[static_cast<size_t>(i)] >= frequency) return i;
    return LongMemoryClockCount - 1;
}

// Returns a signed distance, not a position, and 0 for a key that moves nothing. A range of
// 0..1024 gives 10 for an arrow and 100 for a page key; the minimum of 1 keeps short ranges
// movable.
int32_t SliderKeyStep(int32_t min, int32_t max, uint16_t key) {
    const int32_t step = std::max<int32_t>(1, (max - min) / 100);
    switch (key) {
    case VK_RIGHT:
    case VK_UP:
        return step;
    case VK_LEFT:
    case VK_DOWN:
        return -step;
    case VK_PRIOR:
        return 10 * step;
    case VK_NEXT:
        return -10 * step;
    default:
        return 0;
    }
}

int32_t SliderPosition(Extended value, int32_t min, int32_t max) {
    // An inverted range collapses to min, so the result is never below min.
    if (max < min) max = min;
    return static_cast<int32_t>(HeldRound(value, min, max));
}

TFrequencyPlacement PlaceFrequency(Extended frequency, const std::array<Extended, 7>& multipliers,
                                   uint8_t kind, int32_t sliderMin, int32_t sliderMax,
                                   uint8_t currentIndex) {
    const TGeneratorModel& model = GeneratorModel(kind);
    // Positions are already held to the slider, so one equal to an end means at or beyond that
    // end, or within rounding of it.
    auto pos = [&](Extended f, size_t i) {
        return SliderPosition(f * FrequencySliderSteps / multipliers[i], sliderMin, sliderMax);
    };
    TFrequencyPlacement r;
    r.Frequency = frequency;
    r.Index = currentIndex < 7 ? currentIndex : 6;
    if (pos(frequency, 0) <= sliderMin) {
        if (model.HasFrequencyLimits) r.Frequency = model.LowestFrequency;
        r.Index = 0;
    } else if (pos(frequency, 6) >= sliderMax) {
        if (model.HasFrequencyLimits) r.Frequency = model.HighestFrequency;
        r.Index = 6;
    } else {
        bool inside = false;
        // There is no break, so if several multipliers place the frequency strictly inside the
        // slider, the last one wins.
        for (size_t i = 0; i < 7; ++i) {
            const int32_t p = pos(frequency, i);
            if (p > sliderMin && p < sliderMax) {
                r.Index = static_cast<uint8_t>(i);
                inside = true;
            }
        }
        if (!inside) {
            // On a decade boundary: the frequency sits at the maximum of one
            // multiplier and the minimum of the next. The present multiplier
            // stays when it holds the frequency, else the last that does.
            auto holds = [&](size_t i) {
                // Uses the unheld value, because pos would report an end position for every
                // multiplier the frequency overshoots. Half a step of tolerance matches the
                // rounding.
                const Extended raw = frequency * FrequencySliderSteps / multipliers[i];
                return raw >= sliderMin - 0.5L && raw <= sliderMax + 0.5L;
            };
            if (!holds(r.Index))
                for (size_t i = 0; i < 7; ++i)
                    if (holds(i)) r.Index = static_cast<uint8_t>(i);
        }
    }
    // Written as a negated equality so that a NaN frequency, which lands in the lowest branch,
    // also counts as clamped.
    r.Clamped = !(r.Frequency == frequency);
    r.Position = pos(r.Frequency, r.Index);
    return r;
}

// Exactly 1000 and 10000 lie on the border of two ranges and keep the present index; 5000 gives 4.
uint8_t SquareOnlyMultiplierIndex(Extended f, uint8_t current) {
    if (f >= 100 && f < 1000) return 3;
    if (f > 1000 && f < 10000) return 4;
    if (f > 10000 && f <= 100000) return 5;
    return current;
}

// The factor undoes the attenuation, so each step uses the whole slider: at 1024/12 steps per
// volt, 6 V at factor 1 and 0.6 V at factor 10 both give 512.
int32_t AmplitudeSliderPosition(int32_t attenuationFactor, Extended amplitude,
                                Extended stepsPerVolt, int32_t sliderMax) {
    return SliderPosition(attenuationFactor * amplitude * stepsPerVolt, 0, sliderMax);
}

// Zero offset sits at 0, the middle. With a half range of 2048 and a maximum of 12, 3 V at factor
// 1 gives 512. maxAmplitude must not be zero.
int32_t OffsetSliderPosition(int32_t attenuationFactor, Extended offset, int32_t halfRange,
                             Extended maxAmplitude) {
    return SliderPosition(attenuationFactor * offset * halfRange / maxAmplitude, -halfRange,
                          halfRange);
}

// The slider counts tenths of a percent: 50 % is position 500.
int32_t DutySliderPosition(Extended duty, int32_t min, int32_t max) {
    return SliderPosition(duty * 10, min, max);
}

// ------------------------------------------------------------------ preview

int32_t TPreviewNoise::Next(int32_t range) {
    // The distribution needs an upper bound of at least 0; a zero amplitude therefore yields a
    // flat line.
    if (range <= 0) return 0;
    std::uniform_int_distribution<int32_t> d(0, range - 1);
    return d(FEngine);
}

TPreviewNoise& PreviewNoise() {
    static TPreviewNoise noise{std::random_device{}()};
    return noise;
}

// Runs against the slider, since smaller ordinates lie higher in the image: with a maximum of
// 2048, position 0 gives 128 and 2048 gives 0.
Extended PreviewOffsetParam(int32_t offsetSliderMax, int32_t offsetSliderPosition) {
    return (static_cast<Extended>(offsetSliderMax) - offsetSliderPosition) / 16;
}

Extended PreviewAmpParam(Extended amplitude) {
    return amplitude * 341.3333L / 4096 * 128;
}

TPreview ComputePreview(const TPreviewInput& in, TPreviewNoise& noise) {
    struct TStep {
        Extended Divisor, Gain;
        int32_t Upper, Lower;
    };
    // Each gain is ten times the one before, to offset the attenuator: 12 V unattenuated (about
    // 128 * 0.5) and 1.2 V at the next step (about 12.8 * 5) both draw 64 high. Upper and Lower
    // are ordinates after scaling to the image.
    static const TStep Steps[3] = {{2, 0.5L, 78, 25}, {2, 5, 103, 0}, {2, 50, 103, 0}};
    TStep step = Steps[in.Attenuator < 3 ? in.Attenuator : 2];
    if (in.SquareOnly && in.Attenuator == 0) step = {2, 5, 103, 0};

    TPreview y{};
    if (in.Kind > 4) return y;

    const Extended offsetParam = in.Kind == 3 ? 0 : in.OffsetParam;
    const int32_t mid = PreviewRound((offsetParam - 150) / step.Divisor + 128);
    const int32_t amp = PreviewRound(in.AmpParam * step.Gain);
    int32_t w = PreviewRound(in.DutyCycle / 100 * PreviewPoints);
    // w is the width of the first part and r of the rest. Both divide below, so neither may reach
    // 0.
    if (w <= 1) w = 2;
    if (w >= PreviewPoints) w = PreviewPoints - 1;
    const int32_t r = PreviewPoints - w;
    constexpr Extended pi = std::numbers::pi_v<Extended>;

    switch (in.Kind) {
    case 0:
    case 1:
        for (int32_t k = 0; k < PreviewPoints; ++k) {
            // Each half-wave is stretched over its own part, w or r points, which is how symmetry
            // shows.
            if (in.Kind == 0)
                y[k] = k < w ? mid + PreviewRound(std::sin(k * pi / w) * amp)
                             : mid + PreviewRound(std::sin((k - w + r) * pi / r) * amp);
            else
                y[k] = k < w ? mid + amp - PreviewRound(static_cast<Extended>(k) * 2 * amp / w)
                             : mid - amp + PreviewRound(static_cast<Extended>(k - w) * 2 * amp / r);
        }
        {
            // Finds the point just before the curve first reaches the centre line and makes it the
            // first one drawn. A triangle with w = 100 and amp = 50 reaches mid at k = 50, so s =
            // 49; a sine starts on the line and stays put.
            int32_t s = 0;
            for (int32_t k = 0; k < PreviewPoints; ++k)
                if (y[k] <= mid) {
                    s = k > 0 ? k - 1 : 0;
                    break;
                }
            TPreview rotated{};
            for (int32_t k = 0; k < PreviewPoints; ++k)
                rotated[(k - s + PreviewPoints) % PreviewPoints] = y[k];
            y = rotated;
        }
        break;
    case 2:
        // The end points sit on the centre line so that the vertical edges there are drawn too.
        for (int32_t k = 0; k < PreviewPoints; ++k)
            y[k] = (k < 2 || k == PreviewPoints - 1) ? mid : (k >= w ? mid + amp : mid - amp);
        break;
    case 3:
        // 127 is the centre before scaling; a negative level adds, and so lies lower in the image.
        y.fill(in.NegativeDC ? amp + 127 : 127 - amp);
        break;
    case 4:
        for (int32_t k = 0; k < PreviewPoints; ++k)
            y[k] = noise.Next(2 * amp) + mid - amp;
        break;
    }

    for (int32_t& v : y) {
        // Maps 127 to half the image height less 12: at height 112 it becomes 50.
        int32_t s = PreviewRound(static_cast<Extended>(v) * (in.ImageHeight - 12) / 2 / 127);
        if (s > step.Upper) s = step.Upper;
        if (s < step.Lower) s = step.Lower;
        v = s;
    }
    return y;
}

// ------------------------------------------------------------- scale labels

Extended ScaleLabelCentre(int32_t sliderLeft, int32_t sliderWidth, int32_t sliderHeight,
                          Extended span, Extended origin, Extended value) {
    // Sets aside 1.5 slider heights at each end. Left 10, width 260, height 20 leave 200 of travel
    // from 40, so value 1 of span 2 from origin 0 is centred at 140.
    const Extended x0 = sliderLeft + 1.5L * sliderHeight;
    return x0 + (static_cast<Extended>(sliderWidth) - 3 * sliderHeight) / span * (value - origin);
}

int32_t CentredLabelLeft(Extended centre, int32_t labelWidth) {
    return static_cast<int32_t>(Round(centre)) - labelWidth / 2;
}

std::string GeneratorCaption(const std::string& title, bool usb, uint32_t serial) {
    if (!usb) return title;
    return title + "  [SN# " + std::to_string(serial) + "]";
}

} // namespace kardeno
