#include "instruments/voltmeter/voltanalysis.h"

#include "instruments/shared/samplespan.h"
#include "instruments/voltmeter/measuremath.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace kardeno {

namespace {

constexpr Extended kZeroCode = 32767;
constexpr Extended kTiny = 1e-6L;
// How long a frequency the automatic range holds goes unchecked for aliases.
constexpr uint64_t kAliasCheckMs = 2000;
// A long record of the automatic range takes this many times the samples,
// at as many times the sample frequency, of a usual one.
constexpr int kLongRecordFactor =
    TVoltAnalysis::kRangeRecordLength / TVoltAnalysis::kVoltRecordLength;

// A channel's record; reads outside the buffer give 0 (the loops that run
// up to a limit may look one or two samples past it).
struct TRecord {
    std::span<const uint16_t> S;
    int operator[](int64_t i) const {
        return i >= 0 && i < static_cast<int64_t>(S.size()) ? S[static_cast<size_t>(i)] : 0;
    }
};

std::string Cut20(const std::string& s) {
    return s.substr(0, 20);
}

// The step of the last digit a reading shows, from raw, how far it may lie
// off: the finest power of ten of which raw is at most two (the last digit
// may be out by two, no more), or held, the coarser step of the record
// before, while raw stays above a seventh of it (a reading that wavers
// about a step of ten shows the coarser digits, not now the one and now the
// other). 0 for no step.
Extended ResolutionStep(Extended raw, Extended held) {
    if (!(raw > 0) || !std::isfinite(raw)) return 0;
    const Extended step = std::pow(10.0L, std::ceil(std::log10(raw / 2) - 1e-9L));
    return held > step && raw > held / 7 ? held : step;
}

// The value rounded to the decimals shown (infinities and NaN as they are).
Extended AsShown(uint8_t decimals, Extended value) {
    return std::isfinite(value) ? StrToFloat(FloatToFixed(decimals, value)) : value;
}

} // namespace

TVoltTexts VoltTextsFrom(const TLanguageTexts& texts, const std::string& frequencyUnit) {
    TVoltTexts t;
    t.NoValue = texts.AppText<28816>();
    t.Low = texts.AppText<28372>();
    t.High = texts.AppText<28483>();
    t.Pass = texts.AppText<28594>();
    t.Fail = texts.AppText<28705>();
    t.NoWholePeriod = texts.AppText<26041>();
    t.Undersampled = texts.AppTextOrEnglish<54600>();
    t.BelowRange = texts.AppTextOrEnglish<54661>();
    t.ShortRecord = texts.AppTextOrEnglish<58241>();
    t.Held = texts.AppTextOrEnglish<44980>();
    t.FewPeriods = texts.AppTextOrEnglish<45041>();
    t.OverloadLarger = texts.AppText<17605>();
    t.OverloadAutomatic = texts.AppTextOrEnglish<7416>();
    t.OverloadLargest = texts.AppTextOrEnglish<5627>();
    t.FrequencyUnit = frequencyUnit;
    for (size_t u = 0; u < t.Units.size(); ++u)
        t.Units[u] = CutChars(texts.AppTextAt(6469 + 4 * static_cast<int32_t>(u)), 5);
    return t;
}

namespace {

// The prefixes below and above the plain unit, each a factor of 1000 further.
const char* const kSmallPrefixes[] = {"m", nullptr, "n", "p", "f", "a"}; // nullptr: micro
const char* const kLargePrefixes[] = {"k", "M", "G", "T"};

std::string SmallPrefix(int step) {
    return step == 1 ? MicroPrefix : kSmallPrefixes[step];
}

// The integer digits of the value once rounded to decimals (at least one).
int IntegerDigits(Extended value, int decimals) {
    const std::string text = FloatToFixed(static_cast<uint8_t>(decimals), std::fabs(value));
    const size_t point = text.find('.');
    return static_cast<int>(point == std::string::npos ? text.size() : point);
}

Extended Overflow(Extended value) {
    return std::signbit(value) ? -std::numeric_limits<Extended>::infinity()
                               : std::numeric_limits<Extended>::infinity();
}

// The value in the unit 10^exponent of the base unit, with the decimals that
// show its digits down to the resolution's decade (finest), as many of them
// as the read-out holds; fits is false when not even its integer digits fit.
struct TPlaced {
    Extended Digits = 0;
    int Decimals = 0;
    bool Fits = false;
};
TPlaced Place(Extended value, int exponent, int finest, int totalDigits,
              bool zerosBelowStep = false) {
    TPlaced p;
    p.Digits = value / std::pow(10.0L, exponent);
    // Integer digits below the resolution read as zeros.
    if (zerosBelowStep && finest > exponent) {
        const Extended unit = std::pow(10.0L, finest - exponent);
        p.Digits = std::round(p.Digits / unit) * unit;
    }
    p.Decimals = std::min(std::max(exponent - finest, 0), 18);
    while (p.Decimals > 0 && IntegerDigits(p.Digits, p.Decimals) + p.Decimals > totalDigits)
        --p.Decimals;
    p.Fits = IntegerDigits(p.Digits, p.Decimals) + p.Decimals <= totalDigits;
    return p;
}

} // namespace

TVoltReadout VoltReadout(Extended value, const std::string& shownUnit,
                         const std::string& frequencyUnit, const std::string& prefixUnit,
                         int decimals, int totalDigits, Extended resolution) {
    decimals = std::clamp(decimals, 0, 18);
    totalDigits = std::clamp(totalDigits, 1, 18);
    const std::string kiloUnit = "k" + frequencyUnit, megaUnit = "M" + frequencyUnit;
    TVoltReadout r{value, shownUnit, decimals};
    if (!std::isfinite(value)) return r;
    // The decade of the last digit shown, in the base unit: the finest of
    // which the resolution is at most two (the last digit may be out by two).
    const int finest = resolution > 0 && std::isfinite(resolution)
                           ? static_cast<int>(std::ceil(std::log10(resolution / 2) - 1e-9L))
                           : -decimals;
    const bool resolved = resolution > 0 && std::isfinite(resolution);
    auto put = [&](int exponent, const std::string& unit) {
        const TPlaced p =
            Place(value, exponent, finest, totalDigits, resolved && prefixUnit.empty());
        r = {p.Digits, unit, p.Decimals};
        return p.Fits;
    };
    if (shownUnit == frequencyUnit || shownUnit == kiloUnit || shownUnit == megaUnit) {
        // Hertz up to 1000, kilohertz up to a million, megahertz above, each
        // with the decimals that keep the resolution of the hertz; digits
        // the read-out cannot hold take the next prefix.
        int first = value < 1000 ? 0 : value < 1e6L ? 1 : 2;
        // A reading the last digit may put at a prefix step or above (two
        // of it below the step) reads in the larger unit (0.9999 kHz), and
        // keeps it while it wavers within six digits below the step: the
        // unit does not move with the last digit.
        if (resolved) {
            const int shown = shownUnit == megaUnit ? 2 : shownUnit == kiloUnit ? 1 : 0;
            const Extended digit = std::pow(10.0L, finest);
            const Extended step = first == 0 ? 1000 : 1e6L;
            if (first < 2 && value >= step - 2 * digit * (1 + 1e-9L)) ++first;
            const Extended kept = shown == 2 ? 1e6L : 1000;
            if (shown == first + 1 && value >= kept - 6 * digit * (1 + 1e-9L)) first = shown;
        }
        // A step coarser than a unit of the prefix shows in the next one
        // (998 Hz to ten hertz reads 1.00 kHz).
        while (first < 2 && finest > 3 * first)
            ++first;
        const std::string units[3] = {frequencyUnit, kiloUnit, megaUnit};
        bool fits = false;
        for (int k = first; k < 3 && !fits; ++k) {
            fits = put(3 * k, units[k]);
            // Digits that come to 1000 or more read in the next prefix
            // (1.0000 MHz, never 1000.0 kHz).
            if (fits && k < 2 &&
                std::fabs(AsShown(static_cast<uint8_t>(r.Decimals), r.Digits)) >= 1000)
                fits = false;
        }
        if (!fits) r = {Overflow(value), megaUnit, decimals};
        return r;
    }
    if (prefixUnit.empty()) {
        // The digits down to the resolution, when it is known.
        if (resolved) {
            if (!put(0, shownUnit)) r.Digits = Overflow(value);
            return r;
        }
        if (IntegerDigits(value, decimals) + decimals > totalDigits) r.Digits = Overflow(value);
        return r;
    }
    // A unit that takes an SI prefix: the plain unit from a tenth of it up
    // while it holds the digits down to the resolution the range gives; a
    // smaller prefix below a tenth (leading zeros would take the read-out's
    // digits and leave too few for the reading), the prefix that brings the
    // value into 1..1000 when the plain unit cannot hold the digits. The
    // plain unit is the one shown, or the unit a prefixed one stands for.
    const std::string plainUnit =
        VoltUnitScale(shownUnit, "", prefixUnit).Exponent != 0 ? prefixUnit : shownUnit;
    const Extended magnitude = std::fabs(value);
    if (magnitude != 0 && magnitude < 0.1L) {
        int step = 0;
        Extended v = magnitude * 1000;
        while (v < 1 && step < 5) {
            v *= 1000;
            ++step;
        }
        put(-3 * (step + 1), SmallPrefix(step) + prefixUnit);
        return r;
    }
    if (put(0, plainUnit) && r.Decimals >= -finest) return r;
    const TVoltReadout plain = r;
    const int step =
        magnitude > 0 ? std::min(static_cast<int>(std::floor(std::log10(magnitude) / 3)), 4) : 0;
    if (step >= 1 && put(3 * step, kLargePrefixes[step - 1] + prefixUnit)) return r;
    r = plain;
    if (IntegerDigits(r.Digits, r.Decimals) + r.Decimals > totalDigits) r.Digits = Overflow(value);
    return r;
}

TVoltUnitScale VoltUnitScale(const std::string& shownUnit, const std::string& frequencyUnit,
                             const std::string& prefixUnit) {
    if (!frequencyUnit.empty()) {
        if (shownUnit == "k" + frequencyUnit) return {frequencyUnit, 3};
        if (shownUnit == "M" + frequencyUnit) return {frequencyUnit, 6};
    }
    if (!prefixUnit.empty() && shownUnit != prefixUnit) {
        for (int step = 0; step < 6; ++step)
            if (shownUnit == SmallPrefix(step) + prefixUnit) return {prefixUnit, -3 * (step + 1)};
        for (int step = 0; step < 4; ++step)
            if (shownUnit == kLargePrefixes[step] + prefixUnit) return {prefixUnit, 3 * (step + 1)};
    }
    return {shownUnit, 0};
}

bool ChannelMeasureFlag(TMeasureMode mode, int ch) {
    if (ch < 1 || ch > 4) return false;
    if (mode == mXY) return ch <= 2;
    if (mode > mCh1234) return false;
    return (static_cast<unsigned>(mode) >> (ch - 1) & 1u) != 0;
}

Extended GetMeasurementValue(int ch, uint8_t kind, Extended gain, Extended impedance,
                             const TResultArray& results) {
    if (ch < 1 || ch > 4) return 0;
    const TChannelResults& r = results[ch];
    switch (kind) {
    case mkTrueRms:
        return r.RMS * gain;
    case mkPeakPeak:
        return r.PeakPeak * gain;
    case mkMean:
        return r.Mean * gain;
    case mkMax:
        return r.Max * gain;
    case mkMin:
        return r.Min * gain;
    case mkDbm: {
        const Extended v = r.RMS * gain;
        if (std::isnan(v)) return v;
        return std::fabs(v) > kTiny ? 10 * std::log10(v * 1000 * v / impedance) : v;
    }
    case mkPower: {
        const Extended v = r.RMS * gain;
        return v * v / impedance;
    }
    case mkCrest:
        if (std::isnan(r.RMS)) return r.RMS;
        return std::fabs(r.RMS) > kTiny ? std::max(std::fabs(r.Max), std::fabs(r.Min)) / r.RMS : 0;
    case mkFrequency:
        return r.Frequency * gain;
    case mkDutyCycle:
        return r.DutyCycle * gain;
    case mkMoment:
        return r.Moment * gain;
    default:
        return 0;
    }
}

TVoltAnalysis::TVoltAnalysis() {
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d) {
            TVoltDisplaySettings& s = DisplaySettings[c][d];
            s.byMeasurement = static_cast<uint8_t>(d - 1);
            s.byDisplayValue = static_cast<uint8_t>(c - 1);
            LastShownValue[c][d] = 1e8L;
            DisplayDecimals[c][d] = c <= 2 ? 2 : 0;
        }
}

int TVoltAnalysis::ChannelCount() const {
    return Driver ? std::clamp<int>(Driver->nChannels, 0, 4) : 0;
}

int TVoltAnalysis::MinimumEdgeSwing() const {
    // The converter's noise moves a sample a step either way: with the
    // hysteresis a fifth of the swing, a swing of fewer than a dozen steps
    // lets the noise alone make edges (a slice of a slow signal, sampled
    // far too fast, would read as a signal of megahertz).
    const int bits = Driver ? std::clamp<int>(Driver->nResolution, 8, 16) : 16;
    return 12 * (65536 >> bits);
}

Extended TVoltAnalysis::SampleFrequencyAt(int i) const {
    // Entries past the table's end read as 0.
    if (!FrequencyTable || i < 0 || i > 25) return 0;
    return (*FrequencyTable)[i].Value;
}

// ---------------------------------------------------------------- analysis

uint8_t TVoltAnalysis::AnalyseChannel(bool fromVoltmeter, int ch, bool measureFrequency,
                                      bool wholePeriods, bool updateState, bool meanOf4,
                                      Extended range, int& startIndex, int& endIndex,
                                      TResultArray& results) {
    FLastEdges = {};
    if (ch < 1 || ch > 4 || !Driver || !Settings || !Driver->ChannelData[ch])
        return kNoLevelCrossing;
    const TRecord s{std::span<const uint16_t>(Driver->ChannelData[ch], kChannelBufferWords)};
    const int32_t recordLength = Settings->lRecordLength();

    // Only positions that hold a sample are analysed: not the leading part
    // the instrument had not filled, not a slow record's rest after its
    // stop, not a buffer that holds no record at all.
    TSampleSpan held = RecordSampleSpan(
        Driver->ChannelData[ch], std::clamp<int32_t>(recordLength, 0, kChannelBufferWords - 1),
        fromVoltmeter ? Driver->lUnfilledSamples : 0);
    if (Driver->lRecordedSamples >= 0) held = held.Within(0, int64_t{Driver->lRecordedSamples} - 1);
    const TSampleSpan asked = held.Within(startIndex, endIndex);
    const bool rangeInRecord = std::max(startIndex, 0) <= std::min(endIndex, recordLength);
    if (asked.Empty() && rangeInRecord) {
        // Nothing measured: no value of any kind, and the running mean
        // starts afresh with the next record that holds samples.
        if (!fromVoltmeter) return kNoLevelCrossing;
        constexpr Extended none = std::numeric_limits<Extended>::quiet_NaN();
        TChannelResults& r = results[ch];
        r = {none, none, none, none, none, none, none, none};
        bRestartMean = true;
        ReadingFault[ch] = rfNone;
        FewPeriods[ch] = NoWholePeriod[ch] = false;
        ChannelNote[ch] = Held() ? Texts.Held : std::string();
        if (View) View->SetChannelLed(ch, false, std::string());
        return wholePeriods ? kNoLevelCrossing : kAnalysisDone;
    }
    if (!asked.Empty()) {
        startIndex = asked.First;
        endIndex = asked.Last;
    }

    // DC level in sample units; the record's extremes, level and band.
    const Extended dcExact = range != 0 ? Settings->GetDCLevel(ch) / (2 * range) * 65535 : 0;
    const int64_t dc = std::isfinite(dcExact) ? Round(dcExact) : 0;
    const int mx0 = Driver->ChannelMaximum[ch];
    const int mn0 = Driver->ChannelMinimum[ch];
    const int level = (mx0 + mn0) / 2;
    const int band = (mx0 - mn0) / 8;

    // Whole periods between level crossings with hysteresis.
    uint8_t result = kAnalysisDone;
    bool wholePeriodsAlternate = false;
    bool rising = true;
    int crossing = -1;
    int first = startIndex, last = endIndex;
    if (wholePeriods) {
        // Searched among the samples only: the no-sample code before them
        // would read as a crossing of the middle.
        crossing = FindLevelCrossing(s.S.subspan(size_t(held.First)), startIndex - held.First,
                                     endIndex - held.First, mx0, mn0, rising);
        if (crossing >= 0) crossing += held.First;
        if (crossing < 0) {
            result = kNoLevelCrossing;
        } else {
            const int hi = level + band, lo = level - band;
            const int limit = std::min<int>(recordLength - 2, held.Last);
            int lastCrossing = -1, prev = -1;
            int periods = 0;
            int64_t e = crossing + 1;
            do {
                if (rising) {
                    do
                        ++e;
                    while (!(s[e] < lo || e >= limit));
                    ++e;
                    do
                        ++e;
                    while (!(s[e] >= level || e >= limit));
                } else {
                    do
                        ++e;
                    while (!(s[e] > hi || e >= limit));
                    ++e;
                    do
                        ++e;
                    while (!(s[e] <= level || e >= limit));
                }
                if (e < limit) {
                    prev = lastCrossing;
                    lastCrossing = static_cast<int>(e);
                    ++periods;
                }
            } while (!(lastCrossing >= endIndex || e >= limit));
            if (lastCrossing < 0) {
                result = kNoWholePeriod;
            } else {
                // The search steps over at least three samples a period:
                // four or fewer tell only that the samples alternate.
                wholePeriodsAlternate =
                    static_cast<Extended>(lastCrossing - crossing) / periods <= 4;
                const int end =
                    prev != -1 && (lastCrossing + prev) / 2 > endIndex ? prev : lastCrossing;
                startIndex = first = crossing;
                endIndex = last = end;
            }
        }
        if (result != kAnalysisDone && !fromVoltmeter) return result;
        if (result == kAnalysisDone && endIndex < recordLength) {
            const int at = s[endIndex];
            if (rising ? at <= level : at >= level) ++endIndex;
        }
    }

    // The analysed range, inside the record.
    first = std::max(first, 0);
    last = std::min<int>(last, std::min<int32_t>(recordLength, kChannelBufferWords - 1));
    auto volts = [&](int64_t code) { return (code + dc - kZeroCode) / kZeroCode * range; };

    // Moment (none where the trigger point holds no sample).
    TChannelResults fresh = results[ch];
    const int64_t momentAt = fromVoltmeter ? Driver->lPreSamples() : first;
    fresh.Moment =
        held.Holds(momentAt) ? volts(s[momentAt]) : std::numeric_limits<Extended>::quiet_NaN();

    // Extremes and sums.
    int mx = 0, mn = 0xFFFF;
    Extended sum = 0, sumSquares = 0;
    for (int i = first; i <= last; ++i) {
        const int code = s[i];
        mx = std::max(mx, code);
        mn = std::min(mn, code);
        const Extended v = (code + dc - kZeroCode) / kZeroCode;
        sum += v;
        sumSquares += v * v;
    }
    if (first > last) mx = mn = static_cast<int>(kZeroCode); // empty range

    // The automatic input range's step down from the voltmeter's own
    // record, before the frequency range, which waits for a step: the
    // record shows the whole signal where it holds whole periods of one that
    // moves, or a level (a flat slice of a signal found slower than the
    // range is none).
    if (fromVoltmeter && updateState) {
        const bool moves = mx - mn >= MinimumEdgeSwing() && (mx - mn) / 5 >= 64;
        HoldRangeDown(ch, mx, mn, range,
                      moves ? wholePeriods && result == kAnalysisDone
                            : !(bAutoFrequencyRange && FBelowRange[ch]));
    }

    // Frequency and duty cycle by edge counting.
    bool undersampled = wholePeriodsAlternate;
    bool fewPeriods = false;
    if (measureFrequency) {
        TEdgeCount edges;
        TChannelResults& out = results[ch];
        const int band5 = (mx - mn) / 5;
        if (band5 < 64 || mx - mn < MinimumEdgeSwing()) {
            out.Frequency = out.DutyCycle = 0;
            out.FrequencyResolution = out.DutyCycleResolution = 0;
            edges.bTooSmall = true;
        } else {
            CountEdges(s.S, dc, mx, mn, wholePeriods && crossing >= 0 ? crossing : -1, rising,
                       startIndex, std::min<int>(endIndex, static_cast<int>(held.Last)),
                       static_cast<int>(held.First), static_cast<int>(held.Last), edges, out);
            undersampled = edges.Count > 0 && edges.LastAt - edges.FirstAt < 3 * edges.Count;
            // A fixed range gives a frequency only from a record the
            // automatic range would hold and read one from: two periods at
            // least, and ten of a slope of ten samples a period or more
            // (with fewer, a slow slope leaves the period to the converter's
            // steps and the noise, and a lower range reads it).
            if (bFixedFrequencyRange && !bAutoFrequencyRange && edges.Counted()) {
                const int64_t counted = edges.Last - edges.First + 1;
                fewPeriods = counted / 2 < edges.Period ||
                             (!edges.bJumps && edges.Period >= 10 && counted / 10 < edges.Period);
            }
        }
        FLastEdges = edges;
        if (updateState && !bFastMeasuring) AdjustFrequencyRange(ch, edges);
    }
    if (fromVoltmeter) {
        // A record without a whole period (a slice of a slow signal, an
        // edge) is read as it stands: the read-outs show the numbers of the
        // requested range, and the LED and the channel's note say what they
        // rest on. A flat record is a level (a DC voltage), unmarked where
        // the voltmeter's own range took it. The oscilloscope's record may
        // last a few microseconds: flat there, it may as well be a slice of
        // a square wave, and its level is marked so, unless it lasts as
        // long as the voltmeter's record on its slowest range (a square flat
        // that long lies far below that range's frequency).
        const bool moves = mx - mn >= MinimumEdgeSwing() && (mx - mn) / 5 >= 64;
        const bool shortRecord = last - first + 1 < LevelSamples();
        TReadingFault fault = rfNone;
        if (bAutoFrequencyRange && FBelowRange[ch])
            fault = rfBelowRange;
        else if (moves && wholePeriods && result != kAnalysisDone)
            fault = rfNoWholePeriod;
        else if (moves && undersampled)
            fault = rfUndersampled;
        else if (!moves && bFollowedRecord && !bAutoFrequencyRange && shortRecord)
            fault = rfShortRecord;
        ReadingFault[ch] = fault;
        FewPeriods[ch] = fewPeriods && fault == rfNone;
        // An overload first: the read-outs of the channel show no number
        // for it, whatever else the record tells.
        const bool overload = Driver->ChannelOverflow[ch];
        const bool noPeriod = wholePeriods && result != kAnalysisDone;
        const std::string hint = overload                  ? OverloadHint(ch)
                                 : fault == rfUndersampled ? Texts.Undersampled
                                 : fault == rfBelowRange   ? Texts.BelowRange
                                 : fault == rfShortRecord  ? Texts.ShortRecord
                                 : noPeriod                ? Texts.NoWholePeriod
                                 : FewPeriods[ch]          ? Texts.FewPeriods
                                                           : std::string();
        const bool marked = overload || noPeriod || fault != rfNone || FewPeriods[ch];
        ChannelNote[ch] = marked ? hint : std::string();
        // Readings shown of a record without a whole period: the log marks
        // them (an overload shows none).
        NoWholePeriod[ch] = !overload && (noPeriod || fault != rfNone);
        if (View) View->SetChannelLed(ch, marked, hint);
    }

    // Mean, RMS and the raw extremes.
    const int n = last - first + 1;
    fresh.Mean = n > 0 ? sum * range / n : 0;
    fresh.RMS = n > 0 ? std::sqrt(range * range * sumSquares / n) : 0;
    fresh.PeakPeak = (mx - mn) / kZeroCode * range;
    fresh.Max = (mx - kZeroCode) / kZeroCode * range;
    fresh.Min = (mn - kZeroCode) / kZeroCode * range;

    // The results, and whether whole periods were found.
    StoreChannelResults(ch, updateState, meanOf4, fresh, results);
    return wholePeriods ? result : kAnalysisDone;
}

std::string TVoltAnalysis::OverloadHint(int ch) const {
    // A larger range is advised only where there is one to choose.
    const Extended largest = Driver ? Driver->GetRangeByIndex(Driver->NumberOfRanges) : 0;
    const std::string& text = Settings && Settings->GetSensitivity(ch) >= largest
                                  ? Texts.OverloadLargest
                              : Settings && Settings->GetAutoRanging(ch) ? Texts.OverloadAutomatic
                                                                         : Texts.OverloadLarger;
    return ReplaceChannelMark(text, ch);
}

void TVoltAnalysis::HoldRangeDown(int ch, int mx, int mn, Extended range, bool wholeSignal) {
    if (ch < 1 || ch > 4 || !Driver) return;
    // The level the record reached, as a share of its range: a clipped one
    // reached the range at least.
    const Extended share =
        Driver->ChannelOverflow[ch]
            ? 1
            : std::max(std::fabs(mx - kZeroCode), std::fabs(mn - kZeroCode)) / kZeroCode;
    const Extended level = share * std::fabs(range);
    // Two windows of two seconds: the peaks of the last two to four seconds,
    // two periods of a signal of 1 Hz at least.
    constexpr uint64_t window = 2000;
    TPeakHold& p = FPeaks[ch];
    const uint64_t now = GetTickCount64();
    if (!p.Any || now - p.Start >= 2 * window) {
        p = {level, 0, now, true};
    } else {
        if (now - p.Start >= window) {
            p.Previous = p.Current;
            p.Current = 0;
            p.Start = now;
        }
        p.Current = std::max(p.Current, level);
    }
    // A record of the other window's acquisition steps as that window has
    // it; a record that shows the whole signal tells whether it fits.
    if (bFollowedRecord || wholeSignal || ch > 2 || !Driver->GetAutoRanging(ch) ||
        Driver->lRangeStep[ch] >= 0)
        return;
    const int index = Driver->wRange[ch];
    if (index <= 1) return;
    // A slice of a slow signal fits a smaller range than the signal: the
    // range steps down only where the channel's recent peaks fit it as
    // the driver asks of a record (nine tenths of the smaller range).
    const Extended smaller = Driver->rInputRanges[index - 1];
    if (std::max(p.Current, p.Previous) > 0.9L * smaller) Driver->lRangeStep[ch] = 0;
}

void TVoltAnalysis::CountEdges(std::span<const uint16_t> samples, int64_t dc, int mx, int mn,
                               int start, bool rising, int startIndex, int end, int heldFirst,
                               int heldLast, TEdgeCount& edges, TChannelResults& out) const {
    const TRecord s{samples};
    const int band5 = (mx - mn) / 5;
    const int64_t middle = ((mx - dc) + (mn - dc)) / 2;
    const int64_t low = middle - band5, high = middle + band5;
    const int bits = Driver ? std::clamp<int>(Driver->nResolution, 8, 16) : 16;
    auto place = [&](int64_t k) {
        return PlaceCrossing(samples, static_cast<int>(k), static_cast<int>(middle), band5,
                             heldFirst, heldLast, 65536 >> bits);
    };
    int64_t i;
    bool up = true;
    if (start >= 0) {
        i = start;
        up = rising;
    } else {
        i = startIndex;
        do
            ++i;
        while (!(s[i] < low || i >= end));
        do
            ++i;
        while (!(s[i] >= middle || i >= end));
    }
    // The counted crossings are the first samples at or past the middle;
    // the start crossing may lie on the sample before it (the nearer one).
    auto past = [&](int64_t k) { return up ? s[k] >= middle : s[k] <= middle; };
    int64_t k0 = i;
    for (int n = 0; n < 8 && k0 < end && !past(k0); ++n)
        ++k0;
    for (int n = 0; n < 8 && k0 - 1 > heldFirst && past(k0 - 1); ++n)
        --k0;
    edges.First = edges.Last = static_cast<int>(k0);
    // The crossings that start the periods, and the opposite one within
    // each period (none where it was not found).
    std::vector<TCrossingMoment> starts{place(k0)};
    std::vector<std::optional<TCrossingMoment>> opposites;
    // Where each surely lies: between the two samples around a jump, else
    // within its uncertainty of its placed moment.
    auto spanOf = [](int64_t k, const TCrossingMoment& c) {
        return c.Slope == 0 ? TCrossingSpan{double(k - 1), double(k)}
                            : TCrossingSpan{c.At - c.Uncertainty, c.At + c.Uncertainty};
    };
    std::vector<TCrossingSpan> startSpans{spanOf(k0, starts.front())};
    std::vector<std::optional<TCrossingSpan>> oppositeSpans;
    do {
        int64_t opposite = -1;
        const int64_t from = i;
        if (up) {
            do
                ++i;
            while (!(s[i] < low || i >= end));
            // The fall through the middle on the way: after the last sample
            // at or above it.
            for (int64_t j = i - 1; j >= from; --j)
                if (s[j] >= middle) {
                    opposite = j + 1;
                    break;
                }
            do
                ++i;
            while (!(s[i] >= middle || i >= end));
        } else {
            do
                ++i;
            while (!(s[i] > high || i >= end));
            for (int64_t j = i - 1; j >= from; --j)
                if (s[j] < middle) {
                    opposite = j + 1;
                    break;
                }
            do
                ++i;
            while (!(s[i] <= middle || i >= end));
        }
        if (i < end) {
            ++edges.Count;
            edges.Last = static_cast<int>(i);
            opposites.push_back(opposite > from ? std::optional(place(opposite)) : std::nullopt);
            oppositeSpans.push_back(opposites.back()
                                        ? std::optional(spanOf(opposite, *opposites.back()))
                                        : std::nullopt);
            starts.push_back(place(i));
            startSpans.push_back(spanOf(i, starts.back()));
        }
    } while (i < end);
    const int count = edges.Count;
    edges.FirstAt = starts.front().At;
    edges.LastAt = starts.back().At;
    const Extended span = edges.LastAt - edges.FirstAt;
    edges.Period = count > 0 ? Trunc(static_cast<Extended>(edges.Last - edges.First) / count) : 0;
    if (count <= 0 || !(span > kTiny)) {
        out.Frequency = out.DutyCycle = 0;
        out.FrequencyResolution = out.DutyCycleResolution = 0;
        return;
    }
    Extended worst = 0, sum = 0;
    int placed = 0, jumps = 0;
    edges.SlopeSamples = starts.front().Samples;
    for (const TCrossingMoment& c : starts) {
        worst = std::max<Extended>(worst, c.Uncertainty);
        sum += c.Uncertainty;
        edges.SlopeSamples = std::min(edges.SlopeSamples, c.Samples);
        ++placed;
        jumps += c.Slope == 0;
    }
    for (const auto& o : opposites)
        if (o) {
            worst = std::max<Extended>(worst, o->Uncertainty);
            sum += o->Uncertainty;
            ++placed;
            jumps += o->Slope == 0;
        }
    // Edges that jump between samples lie anywhere between them, in every
    // period alike where the period is near a whole number of samples: the
    // span between the first and the last, each within half a sample, is
    // all they tell. Crossings placed on a slope scatter about their
    // moments: a line through all of them (the starts and the opposite
    // crossings, a period apart each) gives the period.
    edges.bJumps = 2 * jumps > placed;
    Extended period = span / count, periodSpread = 0;
    // Jumps: the one period and the offsets that place every crossing
    // within its span. Their phases move from period to period wherever
    // the period is no whole number of samples, and each pins the period
    // the closer; where they repeat, the span is all they tell.
    const TPeriodicBounds bounds =
        edges.bJumps ? BoundPeriodicCrossings(startSpans, oppositeSpans) : TPeriodicBounds{};
    if (bounds.Valid) {
        period = (bounds.PeriodLow + bounds.PeriodHigh) / 2;
        periodSpread = (bounds.PeriodHigh - bounds.PeriodLow) / 2;
    } else if (!edges.bJumps) {
        Extended sumK = 0, sumT = 0, sumKK = 0, sumKT = 0, n = 0, sxx = 0, sxy = 0;
        auto fit = [&](auto&& each) {
            sumK = sumT = sumKK = sumKT = n = 0;
            each([&](Extended k, Extended t) {
                sumK += k;
                sumT += t;
                sumKK += k * k;
                sumKT += k * t;
                ++n;
            });
            if (n > 0) {
                sxx += sumKK - sumK * sumK / n;
                sxy += sumKT - sumK * sumT / n;
            }
        };
        fit([&](auto add) {
            for (size_t k = 0; k < starts.size(); ++k)
                add(static_cast<Extended>(k), starts[k].At);
        });
        fit([&](auto add) {
            for (size_t k = 0; k < opposites.size(); ++k)
                if (opposites[k]) add(static_cast<Extended>(k), opposites[k]->At);
        });
        if (sxx > 0 && sxy > 0) {
            period = sxy / sxx;
            periodSpread = sum / placed / std::sqrt(sxx);
        }
    }
    out.Frequency = Settings->rSampleFrequency() / period;
    const Extended relative = edges.bJumps && !bounds.Valid
                                  ? (starts.front().Uncertainty + starts.back().Uncertainty) / span
                                  : periodSpread / period;
    out.FrequencyResolution = ResolutionStep(out.Frequency * relative, out.FrequencyResolution);
    // The duty cycle is the share of the whole periods the signal spends at
    // or above the middle, from each period's start to its opposite
    // crossing (the high part after a rise, the low part after a fall).
    // Each part lies within the uncertainties of its two ends (jumps alike
    // in every period, scattered crossings less over many) and within what
    // the middle's own uncertainty moves them on their slopes, the one way
    // at a rise and the other at a fall: half a converter step, and half of
    // what the samples may have missed of a peak between them (a sharp
    // one's, as a triangle's, by up to half a sample's slope).
    const Extended step = 65536 >> bits;
    Extended missed = 0;
    for (int64_t k = std::max<int64_t>(startIndex, heldFirst + 1);
         k < std::min<int64_t>(end, heldLast); ++k)
        if (s[k] == mx)
            missed = std::max<Extended>(missed, (mx - std::max(s[k - 1], s[k + 1])) / 2.0L);
        else if (s[k] == mn)
            missed = std::max<Extended>(missed, (std::min(s[k - 1], s[k + 1]) - mn) / 2.0L);
    const Extended middleOff = step / 2 + missed / 2;
    Extended firstParts = 0, periods = 0, shift = 0;
    for (size_t k = 0; k < opposites.size(); ++k)
        if (opposites[k]) {
            firstParts += opposites[k]->At - starts[k].At;
            periods += starts[k + 1].At - starts[k].At;
            for (const double slope : {starts[k].Slope, opposites[k]->Slope})
                if (slope > 0) shift = std::max<Extended>(shift, middleOff / slope);
        }
    if (bounds.Valid && bounds.HasPart) {
        // The parts and periods the jumps allow, and what the middle's
        // uncertainty moves a sloped crossing among them.
        const Extended lowShare = (bounds.PartLow - 2 * shift) / bounds.PeriodHigh * 100;
        const Extended highShare = (bounds.PartHigh + 2 * shift) / bounds.PeriodLow * 100;
        const Extended firstShare = (lowShare + highShare) / 2;
        const Extended aboveShare = up ? firstShare : 100 - firstShare;
        out.DutyCycle = bNormalDutyCycle ? aboveShare : 100 - aboveShare;
        out.DutyCycleResolution =
            ResolutionStep((highShare - lowShare) / 2, out.DutyCycleResolution);
    } else if (periods > kTiny) {
        const Extended firstShare = firstParts / periods * 100;
        const Extended highShare = up ? firstShare : 100 - firstShare;
        out.DutyCycle = bNormalDutyCycle ? highShare : 100 - highShare;
        const Extended scatter = edges.bJumps ? 2 * worst : 2 * worst / std::sqrt(Extended(count));
        const Extended part = std::sqrt(scatter * scatter + 4 * shift * shift);
        out.DutyCycleResolution = ResolutionStep(100 * part / period, out.DutyCycleResolution);
    } else {
        out.DutyCycle = 0;
        out.DutyCycleResolution = 0;
    }
}

Extended TVoltAnalysis::TopSampleFrequency() const {
    return SampleFrequencyAt(Settings && Settings->mMeasureMode() == mCh1 ? 0 : 1);
}

// The longest record, at the lowest usable entry, sets how long a record
// may last.
int32_t TVoltAnalysis::RangeRecordLength(Extended rate) const {
    const Extended lowest = SampleFrequencyAt(UsableFrequencyCount);
    if (!FbLongRecords || !(lowest > 0) || !(rate > 0) || !std::isfinite(rate))
        return kVoltRecordLength;
    const Extended samples = rate * (kVoltRecordLength / lowest);
    return static_cast<int32_t>(
        std::clamp<Extended>(std::floor(samples + 0.5L), kVoltRecordLength, kRangeRecordLength));
}

Extended TVoltAnalysis::LevelSamples() const {
    const Extended f = Settings ? Settings->rSampleFrequency() : 0;
    if (!(SlowestRangeRate > 0) || !(f > 0)) return 0;
    return f * (kVoltRecordLength / SlowestRangeRate) * (1 - kTiny);
}

int TVoltAnalysis::LowestRangeIndex() const {
    const int usable = UsableFrequencyCount;
    const Extended lowest = SampleFrequencyAt(usable);
    if (!FbLongRecords || !(lowest > 0)) return usable;
    const Extended longest = kVoltRecordLength / lowest;
    for (int i = 0; i < usable; ++i)
        if (const Extended r = SampleFrequencyAt(i);
            r > 0 && r * longest <= kRangeRecordLength * (1 + kTiny))
            return i;
    return usable;
}

Extended TVoltAnalysis::NearestRangeRate(Extended rate) const {
    const Extended top = TopSampleFrequency();
    if (!(rate > 0) || rate >= top) return top;
    Extended best = top;
    for (const Extended r : RangeRates())
        if (std::fabs(std::log(r / rate)) < std::fabs(std::log(best / rate))) best = r;
    return best;
}

std::vector<Extended> TVoltAnalysis::RangeRates() const {
    std::vector<Extended> rates;
    for (int i = TopSampleFrequency() == SampleFrequencyAt(0) ? 0 : 1, lowest = LowestRangeIndex();
         i <= lowest && i <= 25; ++i)
        if (const Extended r = SampleFrequencyAt(i); r > 0) rates.push_back(r);
    return rates;
}

void TVoltAnalysis::SetRangeSampleFrequency(Extended rate) {
    if (!Settings) return;
    if (bAutoFrequencyRange && !bFastMeasuring) {
        const int32_t length = RangeRecordLength(rate);
        if (Settings->lRecordLength() != length) Settings->SetlRecordLength(length);
        if (Settings->lPostSamples() != length) Settings->SetlPostSamples(length);
        FRangeRecordLength = length;
    }
    Settings->SetrSampleFrequency(rate);
}

int32_t TVoltAnalysis::FixedRecordLength(Extended rate) const {
    if (bFastMeasuring || !(SlowestRangeRate > 0) || !(rate > 0) || !std::isfinite(rate))
        return kVoltRecordLength;
    const Extended samples = rate * (kVoltRecordLength / SlowestRangeRate);
    return static_cast<int32_t>(
        std::clamp<Extended>(std::floor(samples + 0.5L), kVoltRecordLength, kRangeRecordLength));
}

void TVoltAnalysis::SetFixedSampleFrequency(Extended rate) {
    if (!Settings) return;
    if (!bFastMeasuring) {
        const int32_t length = FixedRecordLength(rate);
        if (Settings->lRecordLength() != length) Settings->SetlRecordLength(length);
        if (Settings->lPostSamples() != length) Settings->SetlPostSamples(length);
        FRangeRecordLength = length;
    }
    Settings->SetrSampleFrequency(rate);
}

void TVoltAnalysis::LeaveRangeRecordLength() {
    const int32_t length = FRangeRecordLength;
    FRangeRecordLength = 0;
    FbLongRecords = false;
    if (!Settings || length == 0 || Settings->lRecordLength() != length) return;
    Settings->SetlRecordLength(kVoltRecordLength);
    Settings->SetlPostSamples(kVoltRecordLength);
}

TVoltAnalysis::TRangeStep TVoltAnalysis::StepRule(const TEdgeCount& edges) const {
    const Extended f = Settings->rSampleFrequency();
    const bool ch1Only = Settings->mMeasureMode() == mCh1;
    const int usable = LowestRangeIndex();
    int i = usable + 1;
    if (f >= SampleFrequencyAt(0) - kTiny) {
        i = ch1Only ? 0 : 1;
    } else {
        for (int k = 1; k <= usable; ++k)
            if (SampleFrequencyAt(k + 1) + kTiny <= f && f <= SampleFrequencyAt(k - 1) - kTiny) {
                i = k;
                break;
            }
    }
    const Extended top = TopSampleFrequency();
    // Below the lowest usable entry a signal without countable periods is
    // looked for again from the top (at the lowest, a signal of a multiple
    // of the sample frequency reads as a flat line and would keep it there).
    const bool lowest = i >= usable;
    const TRangeStep down{i < usable ? SampleFrequencyAt(i + 1) : top, false, lowest};
    const TRangeStep up{i >= 2 ? SampleFrequencyAt(i - 1) : top, false, lowest};
    if (edges.bTooSmall || edges.First == edges.Last || edges.Count <= 0) return down;
    const int64_t counted = edges.Last - edges.First + 1;
    // Edges every other sample measure no frequency. At the top they only
    // tell that the samples alternate (the two converters of the doubled
    // rate, or noise): a lower range shows the signal.
    if (edges.Period <= 2) return i <= (ch1Only ? 0 : 1) ? down : up;
    if (counted / 2 < edges.Period) return down;
    // Crossings on a slope place the period the better, the more periods
    // the record holds: fewer than ten step down where the slope still
    // holds a few samples at the next rate (it keeps them sloped there).
    if (!edges.bJumps && edges.SlopeSamples >= 10 && i < usable && counted / 10 < edges.Period)
        return down;
    // A square's duty cycle resolves a sample of its period: its edges hold
    // the fastest rate with two whole periods (a step up leaves at least
    // 2.4 of them).
    if (counted / (edges.bJumps ? 6 : 30) > edges.Period) return up;
    return {f, true, lowest};
}

bool TVoltAnalysis::AliasChecksAllowed() const {
    return Settings && bAutoFrequencyRange && !bFastMeasuring && !bHoldMode && LogTarget == 0 &&
           Settings->amAcquisitionMode() == amContinuous;
}

// The step rule keeps any sample frequency at which the record holds two to
// thirty periods. A signal above half the sample frequency shows there as
// its alias, a slower signal that may well hold two to thirty periods: after
// a change of the signal the rule would keep reading it (a sine of
// 999.99 kHz reads 12.89 Hz at 2.5 kHz and every lower rate that divides
// 1 MHz). Coming down from the top no alias arises: a rate is left only
// while the record holds fewer than two periods, so the signal lies far
// below half of the next one. So what the range holds after a descent from
// the top is taken as it is; what it comes to hold otherwise (after a
// move from a frequency it held, or as a new reading at the same rate), and
// every two seconds what it goes on holding, is checked by a quick look
// from the top: one record at the top and at a few rates down to the
// fastest at most 400 times the held one, each rate at most 250 times the
// next, shown nowhere. The
// held signal shows less than a fifth of a period at each of them; any
// signal at half the held rate or above shows two periods or more at one
// of them, truthfully, since the faster ones counted nothing. A look that
// counts a frequency goes on from there by the step rule, as a descent
// from the top would; a look that counts nothing leaves the range where the
// rule had it. Records at the top are short, and a look is a few of them.
void TVoltAnalysis::AdjustFrequencyRange(int ch, const TEdgeCount& edges) {
    if (ch >= 1 && ch <= 4 && !bAutoFrequencyRange) FBelowRange[ch] = false;
    if (!bAutoFrequencyRange || !Settings) return;
    // A record too small to count edges in (lost in a range far too large,
    // or clipped flat) tells nothing of the signal's frequency while the
    // automatic ranging takes it again on another input range: the sample
    // frequency waits for the range. Edges counted in a clipped record, or
    // in one a smaller range would show larger, are the signal's (a slice
    // of a slow signal, sampled far too fast, moves the input range up and
    // down from record to record).
    if (edges.bTooSmall && Driver && ch >= 1 && ch <= 2 && Driver->GetAutoRanging(ch) &&
        Driver->lRangeStep[ch] != 0)
        return;
    const TRangeStep step = StepRule(edges);
    PendingSampleFrequency = step.Next;
    // A signal that moves, without two periods at the lowest sample
    // frequency, lies below the range; a flat one there is a level.
    if (ch >= 1 && ch <= 4) {
        if (step.bHolds || edges.Count >= 2)
            FBelowRange[ch] = false;
        else if (step.bLowest)
            FBelowRange[ch] = !edges.bTooSmall;
    }
    // Edges that jump between the usual record's samples take long records;
    // a slope that a twentieth of the long record's samples would still
    // place (two of them on it) takes the usual ones again (an edge a few
    // long record's samples wide stays in the long ones). Either way the
    // next record spans what this one's next would have spanned, and what
    // it shows was found (or not) to be no alias as this one's was.
    if (edges.Counted()) {
        const bool longRecords = FbLongRecords
                                     ? edges.bJumps || edges.SlopeSamples < 2 * kLongRecordFactor
                                     : edges.bJumps;
        if (longRecords != FbLongRecords) {
            const Extended f = Settings->rSampleFrequency();
            FbLongRecords = longRecords;
            const Extended scale = longRecords ? kLongRecordFactor : 1.0L / kLongRecordFactor;
            PendingSampleFrequency = NearestRangeRate(step.Next * scale);
            if (FConfirmedRate == f) FConfirmedRate = NearestRangeRate(f * scale);
            FbHeld = false;
            return;
        }
    }

    const Extended f = Settings->rSampleFrequency();
    const Extended frequency =
        step.bHolds ? f * edges.Count / static_cast<Extended>(edges.Last - edges.First) : 0;
    const bool wasHeld = FbHeld;
    FbHeld = step.bHolds;
    if (f >= TopSampleFrequency() - kTiny) {
        // Nothing is faster: the top shows the truth.
        FbFromTop = !step.bHolds;
        if (step.bHolds) {
            FConfirmedRate = f;
            FConfirmedFrequency = frequency;
            FConfirmedTick = GetTickCount64();
        }
        return;
    }
    if (step.bHolds) {
        const bool confirmed =
            FConfirmedRate == f && std::fabs(frequency - FConfirmedFrequency) <= frequency * 0.02L;
        if (FbFromTop || (confirmed && GetTickCount64() - FConfirmedTick < kAliasCheckMs)) {
            if (!confirmed || FbFromTop) {
                FConfirmedRate = f;
                FConfirmedFrequency = frequency;
                FConfirmedTick = GetTickCount64();
            }
            FbFromTop = false;
            return;
        }
        if (AliasChecksAllowed()) StartAliasCheck(frequency, f);
    } else if (wasHeld && AliasChecksAllowed()) {
        // The signal changed: a slower one, or a faster one whose alias has
        // too few or too many periods here.
        StartAliasCheck(0, step.Next);
    }
}

void TVoltAnalysis::StartAliasCheck(Extended heldFrequency, Extended returnRate) {
    const Extended held = Settings->rSampleFrequency();
    const Extended top = TopSampleFrequency();
    const std::vector<Extended> table = RangeRates();
    if (table.empty()) return;
    // The fastest entry at most rate x factor (the top at least).
    auto atMost = [&](Extended rate) {
        for (const Extended r : table)
            if (r <= rate * (1 + kTiny)) return r;
        return table.back();
    };
    TAliasCheck c;
    c.bActive = true;
    c.HeldRate = held;
    c.HeldFrequency = heldFrequency;
    c.Return = returnRate;
    // From the slowest rate up, each at most 250 times the one before.
    std::array<Extended, 4> up{};
    int count = 0;
    Extended r = atMost(400 * held);
    up[static_cast<size_t>(count++)] = r;
    while (r < top - kTiny && count < 4) {
        r = atMost(250 * r);
        if (r <= up[static_cast<size_t>(count - 1)]) break;
        up[static_cast<size_t>(count++)] = r;
    }
    if (up[static_cast<size_t>(count - 1)] < top - kTiny && count < 4)
        up[static_cast<size_t>(count++)] = top;
    for (int k = 0; k < count; ++k)
        c.Rates[static_cast<size_t>(k)] = up[static_cast<size_t>(count - 1 - k)];
    c.Count = count;
    FAliasCheck = c;
    PendingSampleFrequency = c.Rate();
}

void TVoltAnalysis::TakeAliasCheckRecord() {
    FbCheckRecordInHand = true;
    const int ch = EdgeCountingChannel();
    TEdgeCount edges;
    if (ch > 0) {
        const int32_t length = Settings->lRecordLength();
        const int32_t post = Settings->lPostSamples();
        const int later = ch == 1 ? 0 : 1;
        int start = length - post + later;
        int end = length - 1 + later;
        TResultArray scratch = Results;
        AnalyseChannel(false, ch, true, true, false, false, Settings->GetSensitivity(ch), start,
                       end, scratch);
        edges = FLastEdges;
    }
    // A slice of a slow signal fits a smaller input range than the signal.
    if (Driver)
        for (int c = 1; c <= 2; ++c)
            if (Driver->lRangeStep[c] < 0) Driver->lRangeStep[c] = 0;
    TAliasCheck& c = FAliasCheck;
    Extended next = c.Return;
    if (!AliasChecksAllowed()) {
        c = {};
        SetRangeSampleFrequency(next);
        // A single record (a burst of the mean of four) was asked for: it
        // is taken again where it was meant to be.
        if (Settings->amAcquisitionMode() == amHold && !bHoldMode)
            Settings->SetamAcquisitionMode(amOneShot);
        return;
    }
    if (edges.Counted()) {
        // What the faster rates left uncounted lies below half of this one:
        // the frequency counted here is the signal's, and the step rule
        // goes on from here as from the top.
        next = StepRule(edges).Next;
        FbFromTop = true;
        FbHeld = false;
        c = {};
    } else if (c.Index + 1 < c.Count) {
        ++c.Index;
        next = c.Rate();
    } else {
        if (c.HeldFrequency > 0) {
            FConfirmedRate = c.HeldRate;
            FConfirmedFrequency = c.HeldFrequency;
            FConfirmedTick = GetTickCount64();
        }
        FbHeld = c.HeldFrequency > 0 && next == c.HeldRate;
        c = {};
    }
    SetRangeSampleFrequency(next);
}

void TVoltAnalysis::StoreChannelResults(int ch, bool updateState, bool meanOf4,
                                        const TChannelResults& fresh, TResultArray& results) {
    TChannelResults& r = results[ch];
    auto storeFresh = [&] {
        r.Mean = fresh.Mean;
        r.RMS = fresh.RMS;
        r.PeakPeak = fresh.PeakPeak;
        r.Min = fresh.Min;
        r.Max = fresh.Max;
        r.Moment = fresh.Moment;
    };
    if (meanOf4 && bRestartMean) {
        storeFresh();
        for (int slot = 1; slot <= 3; ++slot)
            ResultHistory[slot][ch] = r;
        const TMeasureMode mode = Settings->mMeasureMode();
        if (mode == mCh1 || mode == mCh2 || ((mode == mCh12 || mode == mXY) && ch == 2))
            bRestartMean = false;
    } else if (meanOf4 && updateState) {
        TChannelResults& h1 = ResultHistory[1][ch];
        const TChannelResults& h2 = ResultHistory[2][ch];
        const TChannelResults& h3 = ResultHistory[3][ch];
        TChannelResults mean = r;
        mean.Mean = (fresh.Mean + h1.Mean + h2.Mean + h3.Mean) / 4;
        mean.RMS = (fresh.RMS + h1.RMS + h2.RMS + h3.RMS) / 4;
        mean.PeakPeak = (fresh.PeakPeak + h1.PeakPeak + h2.PeakPeak + h3.PeakPeak) / 4;
        mean.Min = (fresh.Min + h1.Min + h2.Min + h3.Min) / 4;
        mean.Max = (fresh.Max + h1.Max + h2.Max + h3.Max) / 4;
        // Records of one signal average to an RMS no higher than their
        // peak level. Levels that differ from record to record (a slow
        // signal's slices, an alias, a level that was changed) would not:
        // such records are no one signal, and the mean starts again from
        // this one.
        const auto peak = [](const TChannelResults& x) {
            return std::max(std::fabs(x.Max), std::fabs(x.Min));
        };
        if (mean.RMS > peak(mean) * (1 + kTiny) && !(fresh.RMS > peak(fresh) * (1 + kTiny))) {
            storeFresh();
            for (int slot = 1; slot <= 3; ++slot)
                ResultHistory[slot][ch] = r;
            return;
        }
        r.Mean = mean.Mean;
        r.RMS = mean.RMS;
        r.PeakPeak = mean.PeakPeak;
        r.Min = mean.Min;
        r.Max = mean.Max;
        r.Moment = fresh.Moment;
        ResultHistory[3][ch] = ResultHistory[2][ch];
        ResultHistory[2][ch] = h1;
        h1.Mean = fresh.Mean;
        h1.RMS = fresh.RMS;
        h1.PeakPeak = fresh.PeakPeak;
        h1.Min = fresh.Min;
        h1.Max = fresh.Max;
    } else {
        storeFresh();
    }
}

int TVoltAnalysis::EdgeCountingChannel() const {
    // A channel that is not measured counts no edges: it would keep the one
    // measured from counting them.
    for (int c = 1; c <= 4; ++c) {
        if (!ChannelMeasureFlag(Settings->mMeasureMode(), c)) continue;
        for (int d = 1; d <= 3; ++d) {
            const uint8_t kind = DisplaySettings[c][d].byMeasurement;
            if (kind == mkFrequency || kind == mkDutyCycle) return c;
        }
    }
    // The automatic frequency range counts the edges of the first measured
    // channel when no read-out shows a frequency: without them it would
    // never leave the sample frequency it starts at.
    if (bAutoFrequencyRange)
        for (int c = 1; c <= 4; ++c)
            if (ChannelMeasureFlag(Settings->mMeasureMode(), c)) return c;
    return 0;
}

void TVoltAnalysis::AnalyseChannels(bool meanOf4, bool newRecord) {
    PendingSampleFrequency = Settings->rSampleFrequency();
    const int edgeChannel = EdgeCountingChannel();
    const int32_t length = Settings->lRecordLength();
    const int32_t post = Settings->lPostSamples();
    for (int c = 1; c <= 4; ++c) {
        if (!ChannelMeasureFlag(Settings->mMeasureMode(), c)) continue;
        // Channels 2 to 4 one sample later than channel 1.
        const int later = c == 1 ? 0 : 1;
        int start = length - post + later;
        int end = length - 1 + later;
        AnalyseChannel(true, c, c == edgeChannel, true, newRecord, meanOf4,
                       Settings->GetSensitivity(c), start, end, Results);
    }
    if (newRecord && !bFastMeasuring && !bHoldMode) SetRangeSampleFrequency(PendingSampleFrequency);
}

void TVoltAnalysis::UpdateSampleCountNotice() {
    const bool enough = Settings->lPostSamples() >= 5;
    if (enough == bEnoughSamples) return;
    bEnoughSamples = enough;
    if (View) View->ShowSampleCountNotice(!enough);
}

void TVoltAnalysis::ResetDisplayResults() {
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d) {
            DisplayResult[c][d].bNoValue = false;
            DisplayResult[c][d].StatusText = bEnoughSamples ? std::string() : Cut20(Texts.NoValue);
        }
}

void TVoltAnalysis::MeasurementReady() {
    if (!View || !View->WindowVisible()) return;
    if (FAliasCheck.bActive) {
        const Extended rate = FAliasCheck.Rate();
        if (std::fabs(Settings->rSampleFrequency() - rate) <= rate * kTiny) {
            TakeAliasCheckRecord();
            return;
        }
        FAliasCheck = {}; // the sample frequency was set elsewhere
    }
    FbCheckRecordInHand = false;
    const Extended f = Settings->rSampleFrequency();
    const Extended r1 = Settings->GetSensitivity(1), r2 = Settings->GetSensitivity(2);
    if ((MeanCount >= 4 && Settings->amAcquisitionMode() == amHold) || f != LastSampleFrequency ||
        r1 != LastRangeCh1 || r2 != LastRangeCh2) {
        MeanCount = bFastMeasuring || !bMeanValues ? 3 : 0;
        LastSampleFrequency = f;
        LastRangeCh1 = r1;
        LastRangeCh2 = r2;
    }
    // The running mean averages records of one acquisition only: a record
    // taken at another sample frequency, on another range, of another
    // length, or of another window's acquisition starts it again.
    TMeanAcquisition acquisition;
    acquisition.SampleFrequency = f;
    for (int c = 1; c <= 4; ++c)
        acquisition.Ranges[c] = Settings->GetSensitivity(c);
    acquisition.RecordLength = Settings->lRecordLength();
    acquisition.PostSamples = Settings->lPostSamples();
    acquisition.Followed = bFollowedRecord;
    acquisition.Device = bFollowedRecord ? static_cast<int>(Settings->dtActiveDevice()) : 0;
    if (!(acquisition == FMeanAcquisition)) {
        FMeanAcquisition = acquisition;
        bRestartMean = true;
    }
    bAwaitingRecord = false;
    UpdateSampleCountNotice();
    ResetDisplayResults();
    if (bEnoughSamples) {
        AnalyseChannels(bMeanValues);
        UpdateDisplayValues();
    }
    WriteDisplays();
    if (LogTarget == 0 && Settings->amAcquisitionMode() == amHold) {
        ++MeanCount;
        if (MeanCount < 4) Settings->SetamAcquisitionMode(amOneShot);
    }
}

// ---------------------------------------------------------------- displays

void TVoltAnalysis::UpdateDisplayValues() {
    // Every measured value first, so that a display combining channels
    // takes all of them from this record.
    for (int c = 1; c <= ChannelCount(); ++c)
        for (int d = 1; d <= 3; ++d) {
            const TVoltDisplaySettings& s = DisplaySettings[c][d];
            MeasuredValue[c][d] =
                GetMeasurementValue(c, s.byMeasurement, s.rUnitsGain, s.rImpedance, Results);
        }
    // Only one channel counts edges: the frequency and duty cycle of the
    // others were not measured in this record (they hold an old count or
    // none), and every display that would show them shows the no-value text.
    // Edges that gave no frequency show it too, and so do edges of a record
    // whose readings rest on no whole period (slices or aliases of the
    // signal, not its periods); its other readings are the record's.
    const int edgeChannel = EdgeCountingChannel();
    for (int c = 1; c <= ChannelCount(); ++c)
        for (int d = 1; d <= 3; ++d) {
            const uint8_t kind = DisplaySettings[c][d].byMeasurement;
            const bool edgeKind = kind == mkFrequency || kind == mkDutyCycle;
            const Extended resolution = kind == mkFrequency ? Results[c].FrequencyResolution
                                                            : Results[c].DutyCycleResolution;
            // A step coarser than the value itself tells nothing of it (a
            // duty cycle of 25 % within 100 % would read 0 %).
            const Extended measured =
                kind == mkFrequency ? Results[c].Frequency : Results[c].DutyCycle;
            if (edgeKind &&
                (c != edgeChannel || !(resolution > 0) || resolution > std::fabs(measured) ||
                 ReadingFault[c] != rfNone || FewPeriods[c]))
                MeasuredValue[c][d] = std::numeric_limits<Extended>::quiet_NaN();
        }
    for (int c = 1; c <= ChannelCount(); ++c)
        for (int d = 1; d <= 3; ++d) {
            TVoltDisplaySettings& s = DisplaySettings[c][d];
            TDisplayResult& r = DisplayResult[c][d];
            // The decimals go to the display at once and stay for the next
            // indicator update, which would otherwise bring back the old ones.
            if (s.nNumbersPrecision != kAutoPrecision && View &&
                s.nNumbersPrecision != View->Decimals(c, d)) {
                DisplayDecimals[c][d] = static_cast<uint16_t>(std::max(s.nNumbersPrecision, 0));
                View->SetDecimals(c, d, DisplayDecimals[c][d]);
            }
            // A frequency and a duty cycle show the digits their edges
            // resolve (ReadoutFor); a crest factor of automatic precision
            // shows two decimals (the indicator update gives them), without
            // taking the display's precision from the next kind chosen.
            const uint8_t kind = s.byDisplayValue;
            const bool otherChannel = kind <= dvCh4 && kind + 1 != c;
            if (Driver->ChannelOverflow[c] && kind != dvMax && kind != dvMin && !otherChannel) {
                r.bNoValue = true;
                continue;
            }
            const Extended before = r.Value;
            if (kind <= dvCh4) {
                const int k = kind + 1;
                r.Value = MeasuredValue[k][d] -
                          (s.bRelativeMeasuring ? DisplaySettings[k][d].rRelativeValue : 0);
            } else {
                CalcDisplayValue(c, d);
            }
            // A value that cannot be computed (the power at an impedance of
            // 0, say) shows the no-value text and keeps the last one.
            if (!std::isfinite(r.Value)) {
                r.Value = before;
                r.bNoValue = true;
            }
        }
}

void TVoltAnalysis::CalcDisplayValue(int c, int d) {
    const TVoltDisplaySettings& s = DisplaySettings[c][d];
    TDisplayResult& r = DisplayResult[c][d];
    const uint8_t kind = s.byDisplayValue;
    auto mv = [&](int ch) { return MeasuredValue[ch][d]; };
    const Extended relative = s.bRelativeMeasuring ? s.rRelativeValue : 0;
    switch (kind) {
    case dvAboveHigh:
    case dvBelowLow:
    case dvWindow:
    case dvOutsideWindow:
        if (!std::isfinite(mv(c))) {
            r.bNoValue = true;
            return;
        }
        Comparator(c, d, mv(c) - relative);
        return;
    case dvMax:
        if (mv(c) > DisplaySettings[c][d].rMaxValue) {
            DisplaySettings[c][d].rMaxValue = mv(c);
            r.Value = mv(c) - relative;
        }
        // Nothing held since a reset: no value yet.
        if (DisplaySettings[c][d].rMaxValue <= kHeldMaxReset) r.bNoValue = true;
        return;
    case dvMin:
        if (mv(c) < DisplaySettings[c][d].rMinValue) {
            DisplaySettings[c][d].rMinValue = mv(c);
            r.Value = mv(c) - relative;
        }
        if (DisplaySettings[c][d].rMinValue >= kHeldMinReset) r.bNoValue = true;
        return;
    default:
        break;
    }
    if (kind < dvProduct || kind > dvLog21) return;
    // Rule A pairs (c, c + 1) and rule B (c - 1, c) above channel 2.
    const bool ruleA = kind == dvProduct || kind == dvRatio21 || kind == dvDifference12 ||
                       kind == dvSum || kind == dvLog21;
    const int a = c <= 2 ? 1 : (ruleA ? c : c - 1);
    const int b = c <= 2 ? 2 : (ruleA ? c + 1 : c);
    if (b > 4) { // channel 4 under rule A names no channel
        r.bNoValue = true;
        return;
    }
    const Extended va = mv(a), vb = mv(b);
    Extended value = 0;
    bool guard = false;
    switch (kind) {
    case dvProduct:
        value = vb * va;
        break;
    case dvRatio12:
        guard = std::fabs(vb) <= kTiny;
        if (!guard) value = va / vb;
        break;
    case dvRatio21:
        guard = std::fabs(va) <= kTiny;
        if (!guard) value = vb / va;
        break;
    case dvDifference12:
        value = va - vb;
        break;
    case dvDifference21:
        value = vb - va;
        break;
    case dvSum:
        value = va + vb;
        break;
    case dvLog12:
    case dvLog21:
        guard = std::fabs(va) <= kTiny || std::fabs(vb) <= kTiny;
        if (!guard) value = 20 * std::log10(std::fabs(kind == dvLog12 ? va / vb : vb / va));
        break;
    default:
        break;
    }
    if (guard) {
        r.bNoValue = true;
        return;
    }
    r.Value = value - relative;
}

void TVoltAnalysis::Comparator(int c, int d, Extended value) {
    const TVoltDisplaySettings& s = DisplaySettings[c][d];
    TDisplayResult& r = DisplayResult[c][d];
    r.Value = value;
    enum { Low, High, Pass, Fail } state = Pass;
    switch (s.byDisplayValue) {
    case dvAboveHigh:
        state = value > s.rHighValue ? Pass : Low;
        break;
    case dvBelowLow:
        state = value < s.rLowValue ? Pass : High;
        break;
    case dvWindow:
        state = value < s.rLowValue ? Low : value > s.rHighValue ? High : Pass;
        break;
    default:
        state = value < s.rLowValue || value > s.rHighValue ? Pass : Fail;
        break;
    }
    const std::string text = Cut20(state == Low    ? Texts.Low
                                   : state == High ? Texts.High
                                   : state == Pass ? Texts.Pass
                                                   : Texts.Fail);
    const uint16_t tone = state == Low    ? wLowSound
                          : state == High ? wHighSound
                          : state == Pass ? wPassSound
                                          : wFailSound;
    if (r.StatusText != text && AlarmChannel == c && AlarmDisplay == d)
        AlarmChannel = AlarmDisplay = 0;
    r.StatusText = text;
    if ((AlarmDisplay == 0 || bySoundDevice == 2) && View && View->DisplayVisible(c, d)) {
        AlarmChannel = static_cast<uint16_t>(c);
        AlarmDisplay = static_cast<uint16_t>(d);
        if (Tones) {
            if (tone != 0)
                Tones->StartTone(c, d, tone);
            else
                Tones->StopTone(c, d);
        }
    }
}

void TVoltAnalysis::WriteDisplays() {
    if (!View) return;
    const TMeasureMode mode = Settings->mMeasureMode();
    const bool single = mode == mCh1 || mode == mCh2 || mode == mCh3 || mode == mCh4;
    const std::string unit = Texts.FrequencyUnit, kiloUnit = "k" + Texts.FrequencyUnit;
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d) {
            if (single && !View->DisplayVisible(c, d) && !View->IndicatorVisible(c, d)) continue;
            TVoltDisplaySettings& s = DisplaySettings[c][d];
            const TDisplayResult& r = DisplayResult[c][d];
            if (!r.bNoValue && r.StatusText.empty()) {
                if (!View->DigitText(c, d).empty()) {
                    View->SetDigitText(c, d, "");
                    bNewDisplayValues = true;
                }
                // Change test on the values as shown.
                const uint8_t decimals =
                    static_cast<uint8_t>(std::clamp(View->Decimals(c, d), 0, 18));
                const Extended x = AsShown(decimals, r.Value);
                const Extended y = AsShown(decimals, LastShownValue[c][d]);
                if (bNewDisplayValues || (std::fabs(y) > kTiny &&
                                          std::fabs(x - y) / std::fabs(y) * 100 > s.rHysteresis)) {
                    bNewDisplayValues = true;
                    if (std::fabs(r.Value) > kTiny) LastShownValue[c][d] = r.Value;
                }
                // Digits and unit of the one value, put up together:
                // frequencies above 1000 in the kilo unit (above a million in
                // the mega unit), magnitudes too small for the decimals or too
                // large for the digits with an SI prefix.
                const std::string caption = View->UnitsCaption(c, d);
                const TVoltReadout shown = ReadoutFor(c, d, caption);
                const bool frequency =
                    caption == unit || caption == kiloUnit || caption == "M" + Texts.FrequencyUnit;
                if (frequency && shown.Unit != caption) {
                    if (shown.Unit == unit) {
                        s.nUnitsOfMeasure = kHertzUnit;
                    } else {
                        s.nUnitsOfMeasure = kUserDefinedUnit;
                        s.sUnitsOfMeasure = Cut20(shown.Unit);
                    }
                }
                View->SetReading(c, d, shown.Digits, shown.Unit, shown.Decimals);
            } else {
                const std::string text = r.StatusText.empty() ? Cut20(Texts.NoValue) : r.StatusText;
                if (text != View->DigitText(c, d)) {
                    View->SetDigitText(c, d, text);
                    bNewDisplayValues = true;
                }
            }
            // The bar shows the number the digits show, and nothing where
            // they show none (a comparator's word stands for a number).
            const bool number = !r.bNoValue && r.StatusText != Cut20(Texts.NoValue);
            if (View->IndicatorVisible(c, d))
                View->SetBarValue(c, d,
                                  number ? r.Value : std::numeric_limits<Extended>::quiet_NaN());
        }
    if (LogTarget == 0) bNewDisplayValues = false;
    // Each channel's note beside its caption: what its read-outs rest on.
    for (int c = 1; c <= 4; ++c)
        View->SetChannelNote(c, ChannelMeasureFlag(mode, c) ? ChannelNote[c] : std::string());
}

bool TVoltAnalysis::Held() const {
    return Settings && Settings->amAcquisitionMode() == amHold;
}

std::string TVoltAnalysis::ReadingNote(int c, int d) const {
    if (c < 1 || c > 4 || d < 1 || d > 3) return "";
    const TDisplayResult& r = DisplayResult[c][d];
    if (r.bNoValue || !r.StatusText.empty()) return "";
    // The channels whose readings the display's value is made of.
    const uint8_t kind = DisplaySettings[c][d].byDisplayValue;
    std::vector<int> channels;
    if (kind <= dvCh4) {
        channels = {kind + 1};
    } else if (kind == dvMax || kind == dvMin) {
        channels = {c};
    } else {
        const bool ruleA = kind == dvProduct || kind == dvRatio21 || kind == dvDifference12 ||
                           kind == dvSum || kind == dvLog21;
        channels = {c <= 2 ? 1 : (ruleA ? c : c - 1), c <= 2 ? 2 : (ruleA ? c + 1 : c)};
    }
    std::string note;
    for (const int k : channels)
        if (k >= 1 && k <= 4 && NoWholePeriod[k] && !ChannelNote[k].empty())
            note += (note.empty() ? "" : "; ") + std::string(DisplayValueNames[k - 1].Word) + ": " +
                    ChannelNote[k];
    return note;
}

std::string TVoltAnalysis::PrefixUnit(int c, int d) const {
    const TVoltDisplaySettings& s = DisplaySettings[c][d];
    int shown = c; // the channel whose reading the display shows
    if (s.byDisplayValue <= dvCh4)
        shown = s.byDisplayValue + 1;
    else if (s.byDisplayValue != dvMax && s.byDisplayValue != dvMin)
        return "";
    const uint8_t kind = DisplaySettings[shown][d].byMeasurement;
    if (kind != mkTrueRms && kind != mkPeakPeak && kind != mkPower) return "";
    // Degrees Celsius, percent and hertz take no prefix here.
    const int32_t u = s.nUnitsOfMeasure;
    if (u < 0 || u >= static_cast<int32_t>(Texts.Units.size()) || u == 3 || u == 5 ||
        u == kHertzUnit)
        return "";
    return Texts.Units[static_cast<size_t>(u)];
}

TVoltReadout TVoltAnalysis::ReadoutFor(int c, int d, const std::string& unit) const {
    const int decimals = View ? std::clamp(View->Decimals(c, d), 0, 18) : 2;
    const int total = View ? View->TotalDigits(c, d) : 18;
    return VoltReadout(DisplayResult[c][d].Value, unit, Texts.FrequencyUnit, PrefixUnit(c, d),
                       decimals, total, ReadingResolution(c, d));
}

Extended TVoltAnalysis::ReadingResolution(int c, int d) const {
    const TVoltDisplaySettings& s = DisplaySettings[c][d];
    // The channel whose own reading the display shows.
    int shown = 0;
    if (s.byDisplayValue <= dvCh4)
        shown = s.byDisplayValue + 1;
    else if (s.byDisplayValue == dvMax || s.byDisplayValue == dvMin)
        shown = c;
    if (shown < 1 || shown > 4) return 0;
    const TVoltDisplaySettings& own = DisplaySettings[shown][d];
    const Extended gain = std::fabs(own.rUnitsGain);
    const bool automatic = s.nNumbersPrecision == kAutoPrecision;
    const int decimals = View ? std::clamp(View->Decimals(c, d), 0, 18) : 2;
    const Extended step = std::pow(10.0L, -decimals);
    switch (own.byMeasurement) {
    case mkFrequency:
    case mkDutyCycle: {
        // The step the edges resolve; a chosen precision shows no more.
        const Extended edges =
            (own.byMeasurement == mkFrequency ? Results[shown].FrequencyResolution
                                              : Results[shown].DutyCycleResolution) *
            gain;
        return edges > 0 && !automatic ? std::max(edges, step) : edges;
    }
    case mkPower:
    case mkDbm: {
        // What a step of the volts' last decimal makes of the reading at the
        // top of the range (a full-scale sine's RMS): one count of digits
        // on the range, whatever the value.
        if (!Settings) return 0;
        const Extended volts = Settings->GetSensitivity(shown) * gain / std::sqrt(2.0L);
        if (!(volts > 0) || !std::isfinite(volts)) return 0;
        if (own.byMeasurement == mkDbm)
            return automatic ? 20 * std::log10((volts + step) / volts) : 0;
        if (!(own.rImpedance > 0) || PrefixUnit(c, d).empty()) return 0;
        return (2 * volts * step + step * step) / own.rImpedance;
    }
    default:
        return 0;
    }
}

std::string TVoltAnalysis::RelativeCaption(int c, int d) const {
    const TVoltDisplaySettings& s = DisplaySettings[c][d];
    if (!s.bRelativeMeasuring) return "";
    const std::string text = ("Rel=" + FloatToFixed(2, s.rRelativeValue)).substr(0, 13);
    return text.size() > 11 ? "Rel= ..." : text;
}

void TVoltAnalysis::RefreshDisplays() {
    UpdateSampleCountNotice();
    ResetDisplayResults();
    if (bAwaitingRecord) {
        // Analysed with the settings now in force, the record in hand would
        // give wrong numbers (another sample frequency or range) or values
        // of a channel it does not hold. Held, no record comes: the notes
        // say so.
        for (int c = 1; c <= 4; ++c) {
            for (int d = 1; d <= 3; ++d)
                DisplayResult[c][d].bNoValue = true;
            ReadingFault[c] = rfNone;
            FewPeriods[c] = NoWholePeriod[c] = false;
            ChannelNote[c] = Held() ? Texts.Held : std::string();
            if (View) View->SetChannelLed(c, false, std::string());
        }
    } else if (bEnoughSamples) {
        // The record in hand once more: the automatic ranges have had it.
        // One the alias check took is a look at another rate, not a
        // reading: the readings stay those of the record before.
        if (!FbCheckRecordInHand) AnalyseChannels(false, false);
        UpdateDisplayValues();
    }
    if (View)
        for (int c = 1; c <= 4; ++c)
            for (int d = 1; d <= 3; ++d)
                View->SetRelativeCaption(c, d, RelativeCaption(c, d));
    WriteDisplays();
}

void TVoltAnalysis::ResetHeldValues(int ch) {
    if (ch < 1 || ch > 4) return;
    for (int d = 1; d <= 3; ++d) {
        DisplaySettings[ch][d].rMaxValue = kHeldMaxReset;
        DisplaySettings[ch][d].rMinValue = kHeldMinReset;
        DisplaySettings[ch][d].bResetIndicatorRange = true;
    }
}

} // namespace kardeno
