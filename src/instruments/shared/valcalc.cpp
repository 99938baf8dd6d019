/*
 * Measures one channel's record around two cursors and writes the results as texts into a grid of
 * cells. CalculateValueCells leads: it puts the cursors in order, takes the samples between them,
 * lets the analyser work on those, and then calls the edge, phase and pulse routines for the
 * ticked rows. The row numbers it writes to have the form that PlaceValuesRows builds from the
 * same record of choices. Samples are 16-bit codes in which 32767 stands for zero volts. Cursors,
 * cursor voltages and the number of decimals are shared with the caller and may be changed by a
 * calculation.
 */
#include "instruments/shared/valcalc.h"

#include "core/timetext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kardeno {

namespace {

// This is 180 divided by pi; dividing degrees by it gives radians, so 90 becomes about 1.571.
constexpr Extended kDegreesPerRadian = 57.29577951308232;

// [x]: nearest integer, halves to even.
int64_t RoundEven(Extended x) {
    // nearbyint follows the current rounding mode; in the default one 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int64_t>(std::nearbyint(x));
}

} // namespace

// ------------------------------------------------------------ record of choices

bool* TValuesChannelRecord::Flag(int item) {
    // Low item numbers index the voltmeter array directly, and the rest have a named field each. A
    // number without a field gives nullptr, so a caller has to test the result before using it.
    if (item >= 0 && item < kVoltmeterItemCount) return &bVoltmeterMeasurement[item];
    switch (item) {
    case viRiseTimeLeft:
        return &bRiseTimeLeft;
    case viRiseTimeRight:
        return &bRiseTimeRight;
    case viSampleTimeLeft:
        return &bSampleTimeLeft;
    case viSampleTimeRight:
        return &bSampleTimeRight;
    case viSampleTimeDifference:
        return &bSampleTimeDifference;
    case viCursorFrequency:
        return &bCursorFrequency;
    case viVoltageLeft:
        return &bVoltageLeft;
    case viVoltageRight:
        return &bVoltageRight;
    case viVoltageDifference:
        return &bVoltageDifference;
    case viSlewRateLeft:
        return &bSlewRateLeft;
    case viSlewRateRight:
        return &bSlewRateRight;
    case viPhaseDegrees:
        return &bPhaseDegrees;
    case viPhaseRadians:
        return &bPhaseRadians;
    case viPhaseCos:
        return &bPhaseCos;
    case viPulseCount:
        return &bPulseCount;
    case viXVoltageLeft:
        return &bXVoltageLeft;
    case viXVoltageRight:
        return &bXVoltageRight;
    case viXVoltageDifference:
        return &bXVoltageDifference;
    case viYVoltageUpper:
        return &bYVoltageUpper;
    case viYVoltageLower:
        return &bYVoltageLower;
    case viYVoltageDifference:
        return &bYVoltageDifference;
    default:
        return nullptr;
    }
}

const bool* TValuesChannelRecord::Flag(int item) const {
    // The cast only lets both overloads share one body, which takes addresses and writes nothing;
    // the result is const again.
    return const_cast<TValuesChannelRecord*>(this)->Flag(item);
}

void TValuesChannelRecord::SetXYDefaults() {
    // One comparison both ticks and clears: items from viXVoltageLeft upwards go on and the lower
    // ones go off. An item added with a higher number would therefore be on by default too.
    for (int item = 0; item < kValuesItemCount; ++item)
        if (bool* f = Flag(item)) *f = item >= viXVoltageLeft;
    bAnyVoltmeterMeasurement = false;
}

TValuesRows PlaceValuesRows(const TValuesChannelRecord& record) {
    // The position in this table, not the item number, decides the order of the rows, so item 27
    // stands above item 26 and items 20 to 25 come last. Item 10 is not listed and gets no row.
    static constexpr std::array<uint8_t, 31> order{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11,
                                                   12, 13, 14, 15, 16, 17, 18, 19, 27, 26, 28,
                                                   29, 30, 31, 20, 21, 22, 23, 24, 25};
    TValuesRows rows;
    // A row number is handed out only to a ticked item, so the rows close up without gaps.
    for (uint8_t item : order)
        if (record.Ticked(item)) rows.Row[item] = rows.RowCount++;
    return rows;
}

// ------------------------------------------------------------ records and cursors

TValuesRecord MakeValuesRecord(const uint16_t* codes, int32_t recordLength, int32_t maxLength,
                               int32_t preSamples, int32_t unfilled) {
    // Minimum, Maximum and Overflow are not filled here, although the edge, pulse and cell
    // routines read them.
    TValuesRecord r;
    r.Codes = codes;
    // The inner max keeps the upper bound at 1 or more, since std::clamp needs its bounds in
    // order. A record length of 0 becomes 1, and the two lines below rely on the corrected length.
    r.Length = std::clamp(recordLength, 1, std::max(1, maxLength));
    r.PreSamples = std::clamp(preSamples, 0, r.Length);
    r.Span = RecordSampleSpan(codes, r.Length, unfilled);
    return r;
}

void ResetValuesCursors(int32_t& left, int32_t& right, int32_t length) {
    // On return 0 <= left < right <= length holds for a length of at least 1, and later divisions
    // by right - left depend on it. Cursors at 50 and 50 in a length of 100 go to 1 and 99.
    // Cursors at 150 and 200 are both cut to 100 and then parted to 99 and 100.
    if (left >= right) {
        left = 1;
        right = length - 1;
    }
    left = std::clamp(left, 0, length);
    right = std::clamp(right, 0, length);
    if (right <= left) {
        left = std::max(0, std::min(left, length - 1));
        right = left + 1;
    }
}

// ------------------------------------------------------------ texts

namespace {

// The exponent of the sample period's first digit (-5 for 20 us).
int SamplePeriodExponent(Extended sampleFrequency) {
    // A zero, negative or tiny frequency would give no usable period, so the exponent falls back
    // to 0.
    if (sampleFrequency <= 1e-9) return 0;
    std::string text = FloatToStrF(1 / sampleFrequency, ffExponent, 18, 0);
    size_t pos = text.find('E');
    return pos == std::string::npos ? 0 : std::atoi(text.c_str() + pos + 1);
}

struct TPrefixStep {
    Extended Factor;
    int Exponent; // the factor's power of ten
};
// p n micro m (none) k M, the smallest first.
constexpr TPrefixStep kPrefixSteps[] = {{1e12L, 12}, {1e9L, 9},   {1e6L, 6},  {1e3L, 3},
                                        {1, 0},      {1e-3L, -3}, {1e-6L, -6}};

std::string_view PrefixOf(size_t step, std::string_view micro) {
    // The names run in step with kPrefixSteps and must keep its order. Slot 2 is empty because the
    // caller supplies the micro sign.
    static constexpr std::string_view names[] = {"p", "n", "", "m", "", "k", "M"};
    return step == 2 ? micro : names[step];
}

} // namespace

Extended FormatInPrefixOf(std::string& unit, Extended x, Extended of, Extended sampleFrequency,
                          uint16_t& decimals, std::string_view micro) {
    // The prefix is chosen from the size of of and applied to x, so several values can share one
    // prefix. With a 20 us sample period, of 0.009 picks m and 3 decimals, and x -0.001 comes back
    // as -1, to be shown as -1.000. The returned value, the unit and decimals belong together.
    const int e = SamplePeriodExponent(sampleFrequency);
    const Extended a = std::fabs(of);
    if (a == 0 || !std::isfinite(a)) {
        // A zero is a zero in any unit: no prefix and no decimals ("0 s").
        decimals = 0;
        return x;
    }
    const Extended limits[] = {1e-9L, 1e-6L, 1e-3L, 1, 1e3L, 1e6L};
    size_t step = 0;
    // Each limit passed moves one prefix up; 0.009 passes three of them and lands on m, while
    // values of 1e6 and more stay at M.
    while (step < std::size(limits) && a >= limits[step])
        ++step;
    // The decimals reach one place past the first digit of the sample period. A 20 us period is
    // 0.020 in ms, which gives 3 decimals; in us its first digit stands before the point, which
    // gives none.
    auto decimalsAt = [&](size_t s) {
        const int shown = e + kPrefixSteps[s].Exponent;
        return static_cast<uint16_t>(shown > 0 ? 0 : std::min(1 - shown, 18));
    };
    // Shown at its decimals, the value may round up to 1000 of its prefix:
    // then it is 1 of the next.
    while (step + 1 < std::size(kPrefixSteps)) {
        // With a 20 us period, 999.6 us has no decimals and would round to 1000, so it moves on to
        // m and reads 1.000.
        const Extended shown = a * kPrefixSteps[step].Factor;
        const Extended scale = std::pow(10.0L, decimalsAt(step));
        if (std::nearbyint(shown * scale) / scale < 1000) break;
        ++step;
    }
    // The prefix goes into the caller's string, so each formatting needs a fresh copy of the unit
    // or the prefixes would pile up.
    unit.insert(0, PrefixOf(step, micro));
    decimals = decimalsAt(step);
    return x * kPrefixSteps[step].Factor;
}

Extended FormatWithPrefix(std::string& unit, Extended x, Extended sampleFrequency,
                          uint16_t& decimals, std::string_view micro) {
    return FormatInPrefixOf(unit, x, x, sampleFrequency, decimals, micro);
}

std::string ScientificText(Extended value, int expDigits) {
    return FloatToStrF(value, ffExponent, 18, std::clamp(expDigits, 0, 4));
}

std::string SlewRateText(Extended value, int sig) {
    // The digit count is twice sig, held within 1 to 18.
    return FloatToStrF(value, ffExponent, std::clamp(2 * sig, 1, 18), 2);
}

std::string ElapsedTimeText(Extended seconds) {
    // Infinite, undefined and negative times read as zero, which also keeps the conversion to an
    // integer defined for them.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    const Extended whole = std::floor(seconds);
    const int64_t total = static_cast<int64_t>(whole);
    // For 93784.5 seconds this gives 1 day and 7384 seconds of the day, which reads "1d 02h 3m
    // 4.50s".
    const int64_t days = total / 86400;
    const int64_t ofDay = total % 86400;
    const int64_t hundredths = RoundEven((seconds - whole) * 100) % 100;
    char buf[96];
    std::string text;
    if (days >= 1) text = std::to_string(days) + "d ";
    std::snprintf(buf, sizeof buf, "%02lldh %lldm %lld.%02llds",
                  static_cast<long long>(ofDay / 3600), static_cast<long long>(ofDay % 3600 / 60),
                  static_cast<long long>(ofDay % 60), static_cast<long long>(hundredths));
    return text + buf;
}

// ------------------------------------------------------------ edges

void MeasureEdge(const TValuesRecord& record, uint16_t min, uint16_t max, int32_t index,
                 Extended sampleFrequency, Extended sensitivity, Extended& rise, Extended& slew) {
    // rise and slew are written only at the very end, so on every early return they keep what the
    // caller put there. CalculateValueCells takes a negative rise as a failed edge.
    const int32_t d = static_cast<int32_t>(max) - static_cast<int32_t>(min);
    if (d <= 0 || !(sampleFrequency > 0)) return;
    // With min 1000 and max 11000 the four levels are 10900, 1100, 2000 and 10000. The 1 and 99
    // percent levels find the edge, the 10 and 90 percent levels time it.
    const int32_t l99 = max - static_cast<int32_t>(RoundEven(0.01 * d));
    const int32_t l01 = min + static_cast<int32_t>(RoundEven(0.01 * d));
    const int32_t l10 = min + static_cast<int32_t>(RoundEven(0.1 * d));
    const int32_t l90 = max - static_cast<int32_t>(RoundEven(0.1 * d));
    // The edge is searched among the record's samples only.
    const TSampleSpan span = record.Span.Within(0, record.Length);
    index = std::clamp(index, 0, record.Length);
    if (!span.Holds(index)) return;
    // span.Last is itself a readable sample, so the loops below may stop on it and still read its
    // code.
    const int32_t first = span.First, length = span.Last;
    auto code = [&](int32_t i) { return static_cast<int32_t>(record.Code(i)); };

    int32_t high = index, low = index;
    int32_t i = index;
    // Walks left from the cursor until the trace has settled low or high; that side tells whether
    // the edge falls or rises.
    while (i > first && l01 < code(i) && code(i) < l99)
        --i;
    if (l01 < code(i) && code(i) < l99) return; // the edge began before the record
    const bool falling = code(i) >= l99;
    if (falling)
        high = i;
    else
        low = i;

    i = index;
    // Walks right from the cursor to the opposite level, or to the last sample if that level is
    // not reached.
    if (falling) {
        while (i < length && code(i) > l01)
            ++i;
    } else {
        while (i < length && code(i) < l99)
            ++i;
    }
    const bool endHigh = code(i) >= l99;
    // No edge ends inside the record.
    if (endHigh == falling || (falling && code(i) > l01)) return;
    if (endHigh)
        high = i;
    else
        low = i;

    int32_t start, end;
    // For the codes 1000, 4000, 8000, 11000 with the levels above, start is 0, the last sample
    // below 10 percent, and end is 2, the last one not above 90 percent.
    if (high > low) {
        int32_t j = low;
        while (j < high && code(j) < l10)
            ++j;
        start = j - 1;
        int32_t k = high;
        while (k > low && code(k) > l90)
            --k;
        end = k;
    } else {
        // This is the mirror image, searched from the low side backwards. The codes 11000, 8000,
        // 4000, 1000 give start 3 and end 1, hence a negative time.
        int32_t j = low;
        while (j > high && code(j) < l10)
            --j;
        start = j + 1;
        int32_t k = high;
        while (k < low && code(k) > l90)
            ++k;
        end = k;
    }
    // An edge within one sample counts as one sample interval, which also avoids dividing by zero
    // below.
    Extended r = end == start ? 1 / sampleFrequency : (end - start) / sampleFrequency;
    // The code difference becomes a share of the sensitivity, and 1e-6 makes the rate one per
    // microsecond. slew keeps the sign of r, so the falling example above gets a negative rate,
    // while rise is made positive.
    slew = std::fabs((l90 - l10) / 32767.0L) * sensitivity * 1e-6 / r;
    rise = std::fabs(r);
}

TEdgeValues CalcRiseTime(const TValuesRecord& record, int32_t left, int32_t right,
                         Extended sampleFrequency, Extended sensitivity) {
    TEdgeValues v;
    // Both cursors use the extremes of the whole record, so their edges are timed between the same
    // levels.
    MeasureEdge(record, record.Minimum, record.Maximum, left, sampleFrequency, sensitivity,
                v.RiseLeft, v.SlewLeft);
    MeasureEdge(record, record.Minimum, record.Maximum, right, sampleFrequency, sensitivity,
                v.RiseRight, v.SlewRight);
    return v;
}

// ------------------------------------------------------------ phase

bool FindSignalPeriod(const TValuesRecord& record, TSignalPeriod& period) {
    // From the trigger point on, among the record's samples.
    const TSampleSpan span = record.Span.Within(record.PreSamples, record.Length);
    // The result reads the other way round from the name: true means that no period was found,
    // false that period is filled. After true, Slope and Start may already have been overwritten.
    if (span.Empty()) return true;
    const int32_t length = span.Last;
    auto code = [&](int32_t i) { return static_cast<int32_t>(record.Code(i)); };
    int32_t min = 65535, max = 0;
    for (int32_t i = span.First; i < length; ++i) {
        int32_t c = code(i);
        if (c < min)
            min = c;
        else if (c > max)
            max = c;
    }
    // The band around the middle is 1536 codes wide, so a smaller swing could not leave it on both
    // sides. With 20000 and 40000 the band runs from 29232 to 30768. Noise within the band is not
    // taken for a crossing.
    if (max - min <= 1536) return true;
    const int32_t mid = (max + min) / 2;
    const int32_t lo = mid - 768, hi = mid + 768;

    int32_t i = span.First;
    // The first sample outside the band decides the direction. code(i) is read before i is
    // compared, which works because span.Last is a readable index.
    while (lo < code(i) && code(i) < hi && i < length)
        ++i;
    if (i >= length) return true;
    // From below, Start becomes the first sample above the band and Slope 0; from above, the first
    // sample below the band and Slope 1.
    if (code(i) < lo) {
        while (i < length && code(i) < lo)
            ++i;
        while (i < length && code(i) <= hi)
            ++i;
        period.Slope = 0;
    } else {
        while (i < length && code(i) > hi)
            ++i;
        while (i < length && code(i) >= lo)
            ++i;
        period.Slope = 1;
    }
    period.Start = i;
    if (i >= length) return true;
    // Follows the trace out through the far side of the band and back again, so End lies on a
    // crossing in the same direction as Start.
    if (period.Slope == 0) {
        while (i < length && code(i) >= lo)
            ++i;
        if (i >= length) return true;
        while (i < length && code(i) < lo)
            ++i;
        if (i >= length) return true;
        while (i < length && code(i) < hi)
            ++i;
    } else {
        while (i < length && code(i) <= hi)
            ++i;
        if (i >= length) return true;
        while (i < length && code(i) > hi)
            ++i;
        if (i >= length) return true;
        while (i < length && code(i) > lo)
            ++i;
    }
    period.End = i;
    return false;
}

uint8_t PhaseOfPeriods(const TSignalPeriod& p1, const TSignalPeriod& p2, Extended& phase) {
    phase = 0;
    const int32_t period1 = p1.End - p1.Start;
    const int32_t period2 = p2.End - p2.Start;
    // One sample weighs more in a short period, so the tolerance widens there. Periods of 10 and
    // 11 samples have ratio 0.909 and pass; 100 and 105 have 0.952 and count as different
    // frequencies, status 2.
    Extended low = 0.98, high = 1.02;
    if (period1 < 20)
        low = 0.9, high = 1.111;
    else if (period1 < 50)
        low = 0.95, high = 1.052;
    if (period1 <= 0 || period2 <= 0) return 2;
    const Extended r = static_cast<Extended>(period1) / period2;
    if (!(r > low && r < high)) return 2;
    int32_t start2 = p2.Start;
    // Starts found on opposite slopes lie half a period apart, so half of the second period is
    // added before they are compared.
    if (p1.Slope != p2.Slope) start2 += period2 / 2;
    // The shift is taken as a share of the first period: 50 samples later in a period of 200 is 90
    // degrees, reported as -90.
    phase = static_cast<Extended>(start2 - p1.Start) / period1 * 360;
    if (phase > 180) phase = 360 - phase;
    phase = -phase;
    return 0;
}

uint8_t CalcPhaseDifference(const TValuesRecord& ch1, const TValuesRecord& ch2, Extended& phase) {
    phase = 0;
    TSignalPeriod p1, p2;
    // Status 1 means that a channel has no full period; the second channel is not searched once
    // the first has failed.
    if (FindSignalPeriod(ch1, p1) || FindSignalPeriod(ch2, p2)) return 1;
    return PhaseOfPeriods(p1, p2, phase);
}

// ------------------------------------------------------------ pulses

uint16_t CountPulses(const TValuesRecord& record, int32_t left, int32_t right) {
    const int32_t min = record.Minimum, max = record.Maximum;
    const int32_t mid = (min + max) >> 1;
    // The two levels lie a twentieth of each half swing from the middle: 10000 and 50000 give
    // 31000 and 29000. Their distance must exceed 650, so a swing of about 13000 codes or less
    // counts as no pulses.
    const int32_t upper = mid + (max - mid) / 20;
    const int32_t lower = mid - (mid - min) / 20;
    if (upper - lower <= 650) return 0;
    const TSampleSpan span = record.Span.Within(left, right).Within(0, record.Length);
    if (span.Empty()) return 0;
    left = span.First;
    right = span.Last;
    int32_t count = 0;
    int32_t previous = record.Code(left);
    for (int32_t i = left + 1; i <= right; ++i) {
        int32_t c = record.Code(i);
        // Rises to the upper level and falls to the lower one both count, so a full pulse adds
        // two.
        if ((previous < upper && upper <= c) || (previous > lower && lower >= c)) ++count;
        previous = c;
    }
    // A trace that is already high at the left cursor gets the rise it had before; its fall then
    // completes a pulse. A rise without a fall is dropped by the halving.
    if (record.Code(left) >= upper) ++count;
    return static_cast<uint16_t>(std::min(count / 2, 65535));
}

// ------------------------------------------------------------ the cells

namespace {

// Places texts by item number in the columns the user has chosen. It holds references only, so the
// input and the cells must outlive it.
class TCellWriter {
public:
    TCellWriter(const TValuesInput& in, TValuesCells& cells)
        : FRecord(*in.Record), FCells(cells), FRows(*in.Rows) {}

    int ValueCol() const { return FRecord.bShowName ? 1 : 0; }
    int UnitCol() const { return FCells.ColCount() - 1; }
    int Row(int item) const { return FRows.Row[item]; }

    void Set(int col, int row, const std::string& text) {
        // A position outside the grid is dropped silently, so callers need not check whether a row
        // or column exists.
        if (col < 0 || row < 0 || col >= FCells.ColCount() || row >= FCells.RowCount()) return;
        if (FCells.Cell(col, row) != text) FCells.SetCell(col, row, text);
    }
    // Name, value and unit of an item's row, each only in a shown column.
    void Put(int item, const std::string& name, const std::string& value, const std::string& unit) {
        int row = Row(item);
        if (FRecord.bShowName) Set(0, row, name);
        if (FRecord.bShowValue) Set(ValueCol(), row, value);
        if (FRecord.bShowUnit) Set(UnitCol(), row, unit);
    }

private:
    const TValuesChannelRecord& FRecord;
    TValuesCells& FCells;
    const TValuesRows& FRows;
};

} // namespace

void CalculateValueCells(const TValuesInput& in, TValuesCursors& cursors, uint16_t& decimals,
                         TValuesCells& cells) {
    // Record, Texts and Rows are used without a test and must be set, while Results and Analyser
    // may be null. The channel number is held within 1 to 4 because it indexes Records and Scales.
    const TValuesChannelRecord& rec = *in.Record;
    const TValuesTexts& tx = *in.Texts;
    const int ch = std::clamp(in.Channel, 1, 4);
    const TValuesRecord& data = in.Records[ch];
    const TValuesChannelScale& scale = in.Scales[ch];
    const Extended fs = in.SampleFrequency;
    const bool overflow = data.Overflow;

    // With calculation off the whole grid reads the disabled text, and the cursors stay untouched.
    if (!rec.bCalculate) {
        for (int r = 0; r < cells.RowCount(); ++r)
            for (int c = 0; c < cells.ColCount(); ++c)
                if (cells.Cell(c, r) != tx.Disabled) cells.SetCell(c, r, tx.Disabled);
        return;
    }
    // This has to come before the cursors are used: it makes their distance at least 1, which the
    // cursor frequency divides by.
    ResetValuesCursors(cursors.Left, cursors.Right, data.Length);

    // The analyser needs somewhere to write even when the caller keeps no results.
    TAnalysisResults scratch{};
    TAnalysisResults& results = in.Results ? *in.Results : scratch;
    // The samples between the cursors: the values over the span are measured
    // over them, and read the failure text when there is none.
    const TSampleSpan measured = data.Span.Within(cursors.Left, cursors.Right);
    const bool noSamples = measured.Empty();
    if (in.Analyser && !noSamples) {
        int32_t left = measured.First, right = measured.Last;
        in.Analyser->AnalyseChannel(
            ch, rec.bVoltmeterMeasurement[8] || rec.bVoltmeterMeasurement[9],
            rec.bAutoCorrectPoints, scale.Sensitivity, scale.Offset, left, right, results);
        // A pair corrected to whole periods moves the cursors, inside the
        // record.
        if (left != measured.First || right != measured.Last) {
            cursors.Left = left, cursors.Right = right;
            ResetValuesCursors(cursors.Left, cursors.Right, data.Length);
        }
    }

    TCellWriter w(in, cells);
    const Extended ug = in.UnitsGain;

    // Voltmeter-type rows.
    if (rec.bAnyVoltmeterMeasurement) {
        // These rows are counted here and not read from in.Rows, so the voltmeter items have to
        // stay first in the order of PlaceValuesRows.
        int row = 1;
        const int items = std::min(in.VoltmeterItems, kVoltmeterItemCount);
        for (int i = 0; i < items; ++i) {
            if (!rec.bVoltmeterMeasurement[i]) continue;
            int col = 0;
            bool wrote = false;
            if (rec.bShowName) {
                w.Set(col++, row, tx.Names[i]);
                wrote = true;
            }
            if (rec.bShowValue) {
                std::string value;
                const std::string& unit = tx.Units[ch][i];
                // The order of the cases matters: missing samples and overflow outrank any number,
                // items 8 and 9 do not use the units gain, and the zero test protects the division
                // in the last case.
                if (noSamples) {
                    value = tx.Failure;
                    if (i == 8 && rec.bShowUnit) w.Set(col + 1, row, unit);
                } else if (overflow) {
                    value = tx.Overflow;
                    if (i == 8) w.Set(col + 1, row, unit);
                } else if (i == 8) {
                    std::string u = unit;
                    Extended m = in.Analyser ? in.Analyser->GetMeasurementValue(ch, 8, results,
                                                                                rec.rImpedance, 1.0)
                                             : 0;
                    // The analysis gives no frequency (0) when it finds no
                    // whole period between the cursors.
                    if (m > 0 && std::isfinite(m)) {
                        Extended x = FormatWithPrefix(u, m, fs, decimals, tx.Micro);
                        value = FloatToFixed(3, x);
                    } else {
                        value = tx.Failure;
                    }
                    if (rec.bShowUnit) w.Set(col + 1, row, u);
                } else if (i == 9) {
                    Extended m = in.Analyser ? in.Analyser->GetMeasurementValue(ch, 9, results,
                                                                                rec.rImpedance, 1.0)
                                             : 0;
                    value = FloatToFixed(2, m);
                } else if (ug == 0) {
                    value = tx.Failure;
                } else {
                    Extended m = in.Analyser ? in.Analyser->GetMeasurementValue(ch, i, results,
                                                                                rec.rImpedance, ug)
                                             : 0;
                    // The DC level is taken out before the units gain and added back unscaled.
                    // With m 30, gain 10, level 1 and units offset 2 this is (3 - 1) * 10 + 1 + 2
                    // = 23.
                    Extended v = (m / ug - scale.DCLevel) * ug + scale.DCLevel + scale.UnitsOffset;
                    value = FloatToFixed(static_cast<uint8_t>(in.Sig), v);
                }
                w.Set(col++, row, value);
                wrote = true;
            }
            // Item 8 is left out because its unit may carry a prefix and has been written with its
            // value.
            if (rec.bShowUnit && rec.bShowValue && i != 8) {
                w.Set(col, row, tx.Units[ch][i]);
                wrote = true;
            }
            if (wrote) ++row;
        }
    }

    // The rows in seconds share one prefix, the largest value's: a column
    // that reads -1.000 ms, 9.000 ms and 0.0020 ms, not -1000 us beside ms.
    const bool edges =
        rec.bRiseTimeLeft || rec.bRiseTimeRight || rec.bSlewRateLeft || rec.bSlewRateRight;
    const TEdgeValues e =
        edges ? CalcRiseTime(data, cursors.Left, cursors.Right, fs, scale.Sensitivity)
              : TEdgeValues{};
    const int32_t n = cursors.Right - cursors.Left;
    // Cursor times need a sample frequency to divide by, and they read as dates when the record
    // has a start moment; in both other cases they take no part in the shared prefix.
    const bool timed = std::fabs(fs) >= 1e-20 && !(in.StartMoment > 0);
    Extended seconds = 0;
    // From an hour on a time reads in hours, minutes and seconds, with the
    // digits of a second the sample interval tells apart; the prefix is the
    // largest shorter time's.
    const int hourDecimals = timed ? SecondDecimals(1 / std::fabs(fs)) : 0;
    auto hours = [&](Extended value) { return HoursMinutesText(value, hourDecimals); };
    // Only shown, finite values below the hour form count, so a hidden row cannot change the
    // prefix of the visible ones.
    auto inSeconds = [&](bool shown, Extended value) {
        if (shown && std::isfinite(value) && hours(value).empty())
            seconds = std::max(seconds, std::fabs(value));
    };
    inSeconds(rec.bRiseTimeLeft && e.RiseLeft >= 0 && !overflow, e.RiseLeft);
    inSeconds(rec.bRiseTimeRight && e.RiseRight >= 0 && !overflow, e.RiseRight);
    if (timed) {
        inSeconds(rec.bSampleTimeDifference, n / fs);
        inSeconds(rec.bSampleTimeLeft, (cursors.Left - data.PreSamples) / fs);
        inSeconds(rec.bSampleTimeRight, (cursors.Right - data.PreSamples) / fs);
    }

    // Rise times and slew rates, right cursor first.
    if (edges) {
        auto edge = [&](int riseItem, int slewItem, Extended rise, Extended slew) {
            // A negative rise is the sign that MeasureEdge found no edge.
            const bool failed = rise < 0 || overflow;
            if (rec.Ticked(slewItem))
                w.Put(slewItem, tx.Names[slewItem],
                      failed ? tx.Failure : SlewRateText(slew * ug, in.Sig), tx.SlewUnit);
            if (rec.Ticked(riseItem)) {
                std::string u = tx.Seconds;
                // A failed rise took no part in seconds, so its unit is chosen from its own value.
                // decimals is overwritten by each such call, so the text must be made before the
                // next one.
                Extended x =
                    FormatInPrefixOf(u, rise, failed ? rise : seconds, fs, decimals, tx.Micro);
                w.Put(riseItem, tx.Names[riseItem],
                      failed ? tx.Failure : FloatToFixed(static_cast<uint8_t>(decimals), x), u);
            }
        };
        edge(viRiseTimeRight, viSlewRateRight, e.RiseRight, e.SlewRight);
        edge(viRiseTimeLeft, viSlewRateLeft, e.RiseLeft, e.SlewLeft);
    }

    // Cursor frequency and cursor times.
    if (rec.bCursorFrequency) {
        std::string u = tx.Units[ch][8];
        // One period is taken to span the cursors: 100 samples at 1 MHz give 10 kHz.
        Extended x = FormatWithPrefix(u, fs / n, fs, decimals, tx.Micro);
        w.Put(viCursorFrequency, tx.Names[viCursorFrequency], FloatToFixed(3, x), u);
    }
    // Stands in when the sample frequency is practically zero and a time would divide by it. The
    // zero leaves the unit without a prefix and sets decimals to 0.
    auto zeroTime = [&](int item) {
        std::string u = tx.Seconds;
        FormatWithPrefix(u, 0, fs, decimals, tx.Micro);
        w.Put(item, tx.Names[item], ScientificText(0, decimals), u);
    };
    if (rec.bSampleTimeDifference) {
        if (std::fabs(fs) < 1e-20) {
            zeroTime(viSampleTimeDifference);
        } else if (in.StartMoment > 0) {
            w.Put(viSampleTimeDifference, tx.Names[viSampleTimeDifference], ElapsedTimeText(n / fs),
                  "");
        } else if (std::string h = hours(n / fs); !h.empty()) {
            w.Put(viSampleTimeDifference, tx.Names[viSampleTimeDifference], h, "");
        } else {
            std::string u = tx.Seconds;
            Extended x = FormatInPrefixOf(u, n / fs, seconds, fs, decimals, tx.Micro);
            w.Put(viSampleTimeDifference, tx.Names[viSampleTimeDifference],
                  FloatToFixed(static_cast<uint8_t>(decimals), x), u);
        }
    }
    auto cursorTime = [&](int item, int32_t index) {
        if (!rec.Ticked(item)) return;
        if (std::fabs(fs) < 1e-20) return zeroTime(item);
        // Times count from the trigger, so samples before it are negative: index 400 with 500
        // pre-trigger samples at 100 kHz is -1 ms.
        const Extended t = (index - data.PreSamples) / fs;
        if (in.StartMoment > 0) {
            // Date values count in days, hence the division by 86400 seconds.
            w.Put(item, tx.Names[item],
                  FormatDateTimeStyled(in.DateTimeStyle, in.StartMoment + t / 86400), "");
            return;
        }
        if (std::string h = hours(t); !h.empty()) return w.Put(item, tx.Names[item], h, "");
        std::string u = tx.Seconds;
        Extended x = FormatInPrefixOf(u, t, seconds, fs, decimals, tx.Micro);
        w.Put(item, tx.Names[item], FloatToFixed(static_cast<uint8_t>(decimals), x), u);
    };
    cursorTime(viSampleTimeRight, cursors.Right);
    cursorTime(viSampleTimeLeft, cursors.Left);

    // Automatic tracking: the cursor voltages follow the trace where it has
    // a sample.
    const bool leftMissing = rec.bAutoTrackingCursor && !data.Span.Holds(cursors.Left);
    const bool rightMissing = rec.bAutoTrackingCursor && !data.Span.Holds(cursors.Right);
    // Must run before the voltages are turned into texts below. Code 65534 gives plus the
    // sensitivity, 32767 zero and 0 minus the sensitivity. Without a sample the old voltage stays
    // and the row reads the failure text.
    if (rec.bAutoTrackingCursor) {
        if (!leftMissing)
            cursors.LeftVoltage = scale.Sensitivity * (data.Code(cursors.Left) - 32767.0L) / 32767;
        if (!rightMissing)
            cursors.RightVoltage =
                scale.Sensitivity * (data.Code(cursors.Right) - 32767.0L) / 32767;
    }

    // X, Y and cursor voltages.
    const uint8_t sig = static_cast<uint8_t>(in.Sig);
    // Finds a and b so that a * divisions + b is the value at a cursor 4 divisions either side of
    // the centre. Sensitivity 8, both gains 1 and offset 2 give a 2 and b -2 before levels, so
    // division 1 reads 0. Inverting turns a first, so the offset term turns with it. Without gain
    // or sensitivity the divisions pass unchanged.
    auto display = [&](int n2, Extended& a, Extended& b) {
        const TValuesChannelScale& s = in.Scales[n2];
        a = 1, b = 0;
        if (s.Gain != 0 && s.Sensitivity != 0) {
            a = s.UnitsGain * s.Sensitivity / 4 / s.Gain;
            if (s.Invert) a = -a;
            b = s.DCLevel + s.UnitsOffset - 4 * a * s.Offset / s.Sensitivity;
        }
    };
    Extended a1, b1, a2, b2;
    display(1, a1, b1);
    display(2, a2, b2);
    // X values use the scale of channel 1 and Y values that of channel 2, whichever channel is
    // being shown.
    const Extended xl = a1 * in.XCursorLeft + b1, xr = a1 * in.XCursorRight + b1;
    const Extended yu = a2 * in.YCursorUpper + b2, yl = a2 * in.YCursorLower + b2;
    const Extended vl = scale.DCLevel + cursors.LeftVoltage * ug + scale.UnitsOffset;
    const Extended vr = scale.DCLevel + cursors.RightVoltage * ug + scale.UnitsOffset;
    // The differences run in different directions: right minus left for X, upper minus lower for
    // Y, and left minus right for the voltages. The last leaves out DC level and units offset
    // because they cancel.
    const struct {
        int Item;
        Extended Value;
        int UnitChannel;
        bool Missing;
    } volts[] = {{viXVoltageLeft, xl, 1, false},
                 {viXVoltageRight, xr, 1, false},
                 {viXVoltageDifference, xr - xl, 1, false},
                 {viYVoltageUpper, yu, 2, false},
                 {viYVoltageLower, yl, 2, false},
                 {viYVoltageDifference, yu - yl, 2, false},
                 {viVoltageLeft, vl, ch, leftMissing},
                 {viVoltageRight, vr, ch, rightMissing},
                 {viVoltageDifference, (cursors.LeftVoltage - cursors.RightVoltage) * ug, ch,
                  leftMissing || rightMissing}};
    for (const auto& v : volts)
        if (rec.Ticked(v.Item))
            w.Put(v.Item, tx.Names[v.Item], v.Missing ? tx.Failure : FloatToFixed(sig, v.Value),
                  tx.Units[v.UnitChannel][0]);

    // Phase difference of channels 1 and 2.
    if (rec.bPhaseDegrees || rec.bPhaseRadians || rec.bPhaseCos) {
        Extended phase = 0;
        uint8_t status = CalcPhaseDifference(in.Records[1], in.Records[2], phase);
        // Status 1 reads as a failure and status 2 as unequal frequencies. The number is formatted
        // before the status is tested, so phase needs a value even then; CalcPhaseDifference sets
        // it to 0 first.
        auto text = [&](std::string ok) {
            return status == 0 ? ok : status == 1 ? tx.Failure : std::string("f1 <> f2");
        };
        if (rec.bPhaseCos)
            w.Put(viPhaseCos, "cos( " + tx.PhaseName + " )",
                  text(FloatToFixed(3, std::cos(phase / kDegreesPerRadian))), "");
        if (rec.bPhaseRadians)
            w.Put(viPhaseRadians, tx.PhaseName, text(FloatToFixed(3, phase / kDegreesPerRadian)),
                  "rad");
        if (rec.bPhaseDegrees)
            w.Put(viPhaseDegrees, tx.PhaseName, text(FloatToFixed(1, phase)), "\xC2\xB0");
    }

    // Counts between the cursors as they stand now, after a possible correction to whole periods.
    if (rec.bPulseCount)
        w.Put(viPulseCount, tx.PulseName,
              noSamples ? tx.Failure
                        : std::to_string(CountPulses(data, cursors.Left, cursors.Right)),
              "");
}

} // namespace kardeno
