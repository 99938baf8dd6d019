/*
 * Turns the driver's limits and the present settings into lists of values with captions, then uses
 * such a list, or a sampled record, for two smaller jobs. In FillMenuContents several lists get
 * their values first and their captions in a second pass, so places left at 0 can still carry a
 * caption. The range steppers look up the present sensitivity in the filled table, so
 * FillMenuContents has to run before them. CountSignalPeriods needs no table: it calls
 * FindCrossing twice on the record and compares the two positions.
 */
#include "core/menutables.h"

#include <cmath>

namespace kardeno {

namespace {

std::string IntText(Extended value) {
    return std::to_string(static_cast<int64_t>(std::llround(value)));
}

// Fills entries from..last by dividing the entry three places earlier by 10
// while the result stays at or above the threshold.
template <typename List> void ContinueByTenths(List& list, int from, int last, Extended threshold) {
    // Each group of three repeats one decade lower: 50000, 20000, 10000 gives 5000, 2000, 1000. It
    // needs from to be at least 3 and the list to be cleared beforehand. A result below the
    // threshold is not written, so its place stays 0, and so does the place three further on that
    // is derived from it.
    for (int i = from; i <= last; ++i) {
        Extended v = list[i - 3].Value / 10;
        if (v >= threshold) list[i].Value = v;
    }
}

template <typename List> void Clear(List& list) {
    for (auto& entry : list)
        entry = {};
}

} // namespace

int FillMenuContents(TMenuTables& t, const TDriverCapabilities& driver, const TSettings& settings,
                     bool simpleMode, const TLanguageTexts& texts) {
    const std::string seconds = texts.AppText<6517>();
    const std::string hertz = texts.AppText<6982>();
    const std::string samples = texts.AppText<7013>();
    const Extended recordLength = settings.lRecordLength();

    // Sample frequencies: the driver's top ones, then tenths down to 25 Hz.
    Clear(t.SampleFreqMenuValues);
    int k = 0;
    for (Extended f : driver.TopSampleFrequencies) {
        if (k > 24) break;
        t.SampleFreqMenuValues[k++].Value = f;
    }
    // The tenths need three leading values to start from; with fewer, the list holds just what the
    // driver gave.
    if (k >= 3) ContinueByTenths(t.SampleFreqMenuValues, k, 24, 25);
    int voltmeterCount = 0;
    for (int i = 0; i <= 24; ++i) {
        Extended f = t.SampleFreqMenuValues[i].Value;
        if (f == 0) continue;
        // The index only grows, so the last frequency above 500 Hz decides the count. Places
        // holding 0 were skipped above, which also keeps the divisions by f below valid.
        if (f > 500) voltmeterCount = i + 1;
        // A quantity reads with a space before its unit.
        if (simpleMode)
            t.SampleFreqMenuValues[i].Caption =
                FormatSIQuantity(2, recordLength / f / 10, seconds) + "/div";
        else
            t.SampleFreqMenuValues[i].Caption = FormatSIQuantity(2, f, hertz) + '\x08' + "max " +
                                                FormatSIQuantity(2, recordLength / f, seconds);
    }

    // Oscilloscope record lengths: M, then 1-2-5 steps below it down to 50.
    const int32_t m = driver.HighestSampleIndex;
    Clear(t.RecLenMenuValues);
    // Splits M into its leading digit and a power of ten: 65520 ends with leading 6 and decade
    // 10000.
    int64_t decade = 1;
    int64_t leading = m;
    while (leading >= 10) {
        leading /= 10;
        decade *= 10;
    }
    // The three factors are the 1-2-5 steps that follow the leading digit. For 65520 they give
    // 50000, 20000 and 10000; for 32768 (leading 3) 20000, 10000 and 5000; for 131072 (leading 1)
    // 100000, 50000 and 20000.
    Extended factors[3] = {5, 2, 1};
    if (leading == 1) {
        factors[0] = 1, factors[1] = 0.5, factors[2] = 0.2;
    } else if (leading >= 2 && leading <= 4) {
        factors[0] = 2, factors[1] = 1, factors[2] = 0.5;
    }
    t.RecLenMenuValues[0].Value = m;
    // A factor such as 0.2 has no exact binary form, so the product is rounded back to a whole
    // number before the tenths are derived from it.
    for (int i = 1; i <= 3; ++i)
        t.RecLenMenuValues[i].Value = std::round(static_cast<Extended>(decade) * factors[i - 1]);
    // With M at 65520 this fills places 4 to 10 with 5000 down to 50. Place 11 would be 20, below
    // the threshold, so it and the rest stay 0.
    ContinueByTenths(t.RecLenMenuValues, 4, 15, 50);
    for (auto& entry : t.RecLenMenuValues)
        entry.Caption = IntText(entry.Value) + samples;

    // Transient recorder record lengths.
    const bool usbRecorder = driver.InterfaceName.find("USB") != std::string::npos &&
                             TByteSet{9, 10, 11, 17}.Contains(driver.InstrumentType);
    if (usbRecorder) {
        Clear(t.TransRecLenMenuValues);
        auto& list = t.TransRecLenMenuValues;
        list[0].Value = m;
        // Above 16384 the list starts at 32768 whatever M is; otherwise M itself comes first.
        // Places 1 to 3 seed the tenths, so the first case goes on with 2000, 1000, 500 and the
        // second with 1000, 500, 200.
        if (m > 16384) {
            list[0].Value = 32768;
            list[1].Value = 20000, list[2].Value = 10000, list[3].Value = 5000;
        } else {
            list[1].Value = 10000, list[2].Value = 5000, list[3].Value = 2000;
        }
        ContinueByTenths(list, 4, 15, 50);
        for (auto& entry : list)
            entry.Caption = IntText(entry.Value) + samples;
    } else {
        t.TransRecLenMenuValues = t.RecLenMenuValues;
    }

    // Spectrum record lengths: powers of two from the largest not above M
    // down to 64.
    Clear(t.FFTLengthMenuValues);
    // Truncating the logarithm gives the exponent: 65520 has a log2 just under 16, so the list
    // starts at 2^15 = 32768. The test on m keeps log2 away from zero and negative numbers; power
    // is then 0 and the loop below does not run.
    Extended power = m > 0 ? std::pow(2.0L, std::trunc(std::log2(static_cast<Extended>(m)))) : 0;
    for (int i = 0; i <= 15 && power >= 64; ++i) {
        t.FFTLengthMenuValues[i].Value = power;
        if (power == 64) break;
        power /= 2;
    }
    const std::string lines = texts.AppText<7106>();
    // The caption shows half the record length, so 32768 samples read as 16384.
    for (auto& entry : t.FFTLengthMenuValues)
        entry.Caption = IntText(entry.Value / 2) + lines;

    // Input ranges.
    Clear(t.SensitivityMenuValues);
    for (size_t i = 0; i < driver.Ranges.size() && i <= 15; ++i)
        t.SensitivityMenuValues[static_cast<int>(i)].Value = driver.Ranges[i];
    const std::string volt = texts.MenuText<2915>();
    for (int i = 0; i <= 14; ++i)
        t.SensitivityMenuValues[i].Caption =
            FormatSIValue(2, t.SensitivityMenuValues[i].Value) + volt;

    // Pre-trigger values by the pre-trigger kind.
    Clear(t.PreTrigMenuValues);
    const TPreTrigKind kind = settings.ptPreTrigKind();
    // Places 0 to 4 stand for 0, 25, 50, 75 and 100 % of the record. In time units, 10000 samples
    // at 1 MHz last 10 ms, so place 1 becomes 2.5 ms; a sample frequency of 0 gives 0 instead of a
    // division by zero.
    for (int i = 0; i <= 4; ++i) {
        Extended fraction = i * 0.25L;
        Extended& v = t.PreTrigMenuValues[i].Value;
        if (kind == ptTime)
            v = settings.rSampleFrequency() != 0
                    ? recordLength / settings.rSampleFrequency() * fraction
                    : 0;
        else if (kind == ptPercentage)
            v = 100 * fraction;
        else
            v = recordLength * fraction;
    }
    const std::string percent = texts.AppText<5237>();
    for (auto& entry : t.PreTrigMenuValues) {
        if (kind == ptTime)
            entry.Caption = FormatSIValue(2, entry.Value) + seconds;
        else if (kind == ptPercentage)
            entry.Caption = FloatToFixed(0, entry.Value) + percent;
        else
            entry.Caption = FloatToFixed(0, entry.Value) + samples;
    }

    // Units: twelve from the texts and the user-defined one.
    for (int u = 0; u <= 11; ++u) {
        // The twelve units lie at a fixed stride, offsets 6469 to 6513 in the application record
        // and 2915 to 3311 in the menu record. AppTextAt and MenuTextAt raise ERangeError if a
        // changed slot layout breaks that stride.
        t.UnitsMenuTexts[u].Units = CutChars(texts.AppTextAt(6469 + 4 * u), 5);
        t.UnitsMenuTexts[u].Caption = texts.MenuTextAt(2915 + 36 * u);
    }
    t.UnitsMenuTexts[12] = {"", texts.AppText<11389>() + texts.MenuText<5>()};

    // Mouse sensitivities.
    const std::string pixelWord = texts.MenuText<3470>();
    const Extended mouse[6] = {4, 8, 16, 32, 64, 100};
    // Every place of this list is written here, so it needs no clearing. The caption shows a
    // quarter of the value: 4 reads as 1 and 100 as 25.
    for (int i = 0; i <= 5; ++i)
        t.MouseSensMenuValues[i] = {mouse[i], IntText(mouse[i] / 4) + pixelWord};

    // Envelope counts.
    Clear(t.EnvelopeMenuValues);
    for (int i = 0; i <= 7; ++i) {
        // Doubles from 2 at place 0 to 256 at place 7.
        int count = 2 << i;
        t.EnvelopeMenuValues[i] = {static_cast<Extended>(count), std::to_string(count)};
    }
    t.EnvelopeMenuValues[8] = {-1, texts.MenuText<662>()};
    t.EnvelopeMenuValues[9] = {0, texts.MenuText<698>()};
    t.EnvelopeMenuValues[10] = {0, ""};

    return voltmeterCount;
}

namespace {
int RangeIndex(const TMenuTables& tables, Extended sensitivity) {
    // The comparison is exact, so a sensitivity that differs from the table in its last bits
    // counts as not found. Of equal entries the lowest index wins.
    for (int i = 0; i <= 15; ++i)
        if (tables.SensitivityMenuValues[i].Value == sensitivity) return i;
    return -1;
}
} // namespace

void NextRange(const TMenuTables& tables, TSettings& settings, int ch, int sensitivityItemCount) {
    int i = RangeIndex(tables, settings.GetSensitivity(ch));
    // With an item count of 12 the last step goes from index 9 to 10, and index 10 is refused. The
    // bound of 15 keeps i + 1 inside the table however large the count is.
    if (i < 0 || i >= sensitivityItemCount - 2 || i >= 15) return;
    settings.SetAutoRanging(ch, false);
    settings.SetSensitivity(ch, tables.SensitivityMenuValues[i + 1].Value);
}

void PreviousRange(const TMenuTables& tables, TSettings& settings, int ch) {
    int i = RangeIndex(tables, settings.GetSensitivity(ch));
    // Covers both -1 for a sensitivity not in the list and 0 for the first entry.
    if (i <= 0) return;
    settings.SetAutoRanging(ch, false);
    settings.SetSensitivity(ch, tables.SensitivityMenuValues[i - 1].Value);
}

namespace {
// The next crossing at or after from, or -1.
int64_t FindCrossing(std::span<const uint16_t> s, int64_t from, int64_t end, bool rising,
                     uint32_t level, uint32_t band) {
    // A crossing must be armed first. When rising, the signal has to come down to the band, climb
    // back to it and then reach the level, so noise smaller than the hysteresis cannot count
    // twice. Falling is the mirror image.
    int64_t p = from;
    if (rising) {
        while (p < end && s[p] > band)
            ++p;
        while (p < end && s[p] < band)
            ++p;
        while (p < end && s[p] < level)
            ++p;
    } else {
        while (p < end && s[p] < band)
            ++p;
        while (p < end && s[p] > band)
            ++p;
        while (p < end && s[p] > level)
            ++p;
    }
    return p < end ? p : -1;
}
} // namespace

int CountSignalPeriods(std::span<const uint16_t> record, const TSettings& settings, int ch,
                       int sampleBits) {
    const TTrigKind kind = settings.tkTriggerKind();
    if (kind != tkRising && kind != tkFalling) return 0;
    int64_t level = 0, hysteresis = 0;
    // The 8-bit settings are scaled by 256 to compare with 16-bit samples: level 128 becomes 32768
    // and hysteresis 4 becomes 1024. For other widths both stay 0, so either no zero sample is
    // found or both searches stop on the same one, and the result is 0.
    if (sampleBits == 8) {
        level = int64_t{settings.GetTrigLevelRaw(ch)} * 256;
        hysteresis = int64_t{settings.GetTrigHystRaw(ch)} * 256;
    } else if (sampleBits == 16) {
        level = settings.GetTrigLevelRaw(ch);
        hysteresis = settings.GetTrigHystRaw(ch);
    }
    int64_t band = 0;
    if (kind == tkRising) {
        band = std::max<int64_t>(level - hysteresis, 0);
    } else {
        band = level + hysteresis;
        // 0xFF00 is 255 * 256, the top of the scaled 8-bit range; a higher band could not be
        // reached by such samples and would never arm.
        if (band > 0xFFFF) band = sampleBits == 8 ? 0xFF00 : 0xFFFF;
    }
    level = std::clamp<int64_t>(level, 0, 0xFFFF);
    // Over the samples the record holds, wherever the trigger point stands
    // (a record at 100 % pre-trigger has none after it); the positions the
    // instrument left without a sample at either end are not searched.
    int64_t start = 0;
    int64_t end = std::min<int64_t>(settings.lRecordLength(), static_cast<int64_t>(record.size()));
    while (start < end && record[start] == kNoSample)
        ++start;
    while (end > start && record[end - 1] == kNoSample)
        --end;
    const bool rising = kind == tkRising;
    int64_t first = FindCrossing(record, start, end, rising, static_cast<uint32_t>(level),
                                 static_cast<uint32_t>(band));
    if (first < 0) return 0;
    // Starting on the first crossing itself works because a sample beyond the band makes the
    // search arm again before it can report.
    int64_t second = FindCrossing(record, first, end, rising, static_cast<uint32_t>(level),
                                  static_cast<uint32_t>(band));
    if (second < 0) return 1;
    // Happens when band and level coincide, as with no hysteresis, and the sample equals both: all
    // three loops stop at once and no distance can be measured.
    if (second == first) return 0;
    // The periods the screen shows: the record's part in view (the whole
    // record at a horizontal gain of 1).
    const Extended gain = settings.rHorGain() >= 1 ? settings.rHorGain() : 1;
    // For example, 10000 samples at gain 2 show 5000; crossings 400 samples apart then give 12.5,
    // cut to 12.
    const Extended shown = static_cast<Extended>(settings.lRecordLength()) / gain;
    return std::max<int>(0, static_cast<int>(shown / static_cast<Extended>(second - first)));
}

} // namespace kardeno
