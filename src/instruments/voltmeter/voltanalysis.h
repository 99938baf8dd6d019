// The voltmeter's record analysis, display values and limit alarms, as a
// plain class: it reads the live settings and the driver directly, writes
// through a small view of the window and sounds its alarms through a tone
// output. The window (TVoltMeter) owns one and forwards to it; the
// measured-values windows call AnalyseChannel and GetMeasurementValue with
// their own result arrays.
//
// Samples are unsigned 16-bit codes, 32767 being 0 V; a sample s of a
// channel with input range R (volts full scale) reads
//   v = (s + DCcounts - 32767) / 32767 x R,
// DCcounts = round(DCLevel / (2 R) x 65535) (0 for a range of 0).
#pragma once

#include "core/global.h"
#include "core/langdef.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/voltmeter/subvolt.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kardeno {

// One channel's analysis result; fields 0..7 in this order, volts unless
// stated.
struct TChannelResults {
    Extended Mean = 0;
    Extended RMS = 0;
    Extended PeakPeak = 0;
    Extended Min = 0;
    Extended Max = 0;
    Extended Frequency = 0; // Hz, 0 when not measured
    Extended DutyCycle = 0; // percent, 0 when not measured
    Extended Moment = 0;    // one sample: the trigger point for the voltmeter
    // The steps the frequency (Hz) and the duty cycle (percent) resolve:
    // powers of ten, 0 while they were not measured. They follow the edges
    // of each record, keeping a step while the record's own stays within
    // half of it and twenty times it (its digits do not come and go from
    // one record to the next).
    Extended FrequencyResolution = 0;
    Extended DutyCycleResolution = 0;
};
using TResultArray = TBoundedArray<TChannelResults, 1, 4>;

// What a display shows: StatusText instead of digits when not empty, the
// no-value text when bNoValue.
struct TDisplayResult {
    Extended Value = 0;
    std::string StatusText; // at most 20 characters
    bool bNoValue = false;
};

// Why a channel's readings rest on no whole signal period, though its record
// holds samples: its read-outs show the numbers of the record as it stands
// (a frequency and a duty cycle the no-value text), and the channel's LED and
// note say why.
enum TReadingFault : uint8_t {
    rfNone,
    rfNoWholePeriod, // a signal that moves, without a whole period in the record
    rfUndersampled,  // fewer than three samples a period
    rfBelowRange,    // the automatic range's lowest sample frequency holds no two periods
    rfShortRecord,   // a followed record, flat and shorter than the lowest range's
};

// Answers of AnalyseChannel.
inline constexpr uint8_t kAnalysisDone = 0;
inline constexpr uint8_t kNoLevelCrossing = 1;
inline constexpr uint8_t kNoWholePeriod = 2;
// nNumbersPrecision of the automatic precision (last precision item).
inline constexpr int32_t kAutoPrecision = 6;
// A held-value reset: the largest Extended magnitudes.
inline constexpr Extended kHeldMaxReset = -1.1e4932L;
inline constexpr Extended kHeldMinReset = 1.1e4932L;

// The window as the analysis sees it. Channels 1..4, displays 1..3.
class TVoltView {
public:
    virtual ~TVoltView() = default;
    virtual bool WindowVisible() = 0;
    // The channel LED and its hint (no whole period in the record).
    virtual void SetChannelLed(int ch, bool on, const std::string& hint) = 0;
    // The line beside the channel's caption that says what its read-outs
    // rest on (the LED's reason, or that measuring is held without a
    // record); empty: nothing to say.
    virtual void SetChannelNote(int ch, const std::string& text) {
        (void)ch;
        (void)text;
    }
    // Shows or hides the notice that the record is too short.
    virtual void ShowSampleCountNotice(bool show) = 0;
    virtual bool DisplayVisible(int ch, int d) = 0;
    virtual bool IndicatorVisible(int ch, int d) = 0;
    virtual std::string DigitText(int ch, int d) = 0;
    virtual void SetDigitText(int ch, int d, const std::string& text) = 0;
    virtual void SetDigitValue(int ch, int d, Extended value) = 0;
    // The read-out's own digits after the separator (those its range or
    // its chosen precision gives); a reading may show others (SetReading).
    virtual int Decimals(int ch, int d) = 0;
    virtual void SetDecimals(int ch, int d, int decimals) = 0;
    // Digits of the display's read-out, decimals included.
    virtual int TotalDigits(int ch, int d) {
        (void)ch;
        (void)d;
        return 18;
    }
    virtual std::string UnitsCaption(int ch, int d) = 0;
    virtual void SetUnitsCaption(int ch, int d, const std::string& text) = 0;
    // The digits, their decimals and the unit of one reading, put up
    // together; Decimals goes on naming the read-out's own decimals.
    virtual void SetReading(int ch, int d, Extended digits, const std::string& unit, int decimals) {
        (void)decimals;
        SetUnitsCaption(ch, d, unit);
        SetDigitValue(ch, d, digits);
    }
    virtual void SetRelativeCaption(int ch, int d, const std::string& text) = 0;
    virtual void SetBarValue(int ch, int d, Extended value) = 0;
};

// The alarm tones (frequency in Hz).
class TVoltToneOutput {
public:
    virtual ~TVoltToneOutput() = default;
    virtual void StartTone(int ch, int d, uint16_t frequency) = 0;
    virtual void StopTone(int ch, int d) = 0;
    // Whether the display's own tone sounds now (on MIDI: a note of its own).
    virtual bool Sounding(int ch, int d) const {
        (void)ch;
        (void)d;
        return false;
    }
};

// Language texts the analysis shows; each cut to 20 characters where shown.
struct TVoltTexts {
    std::string NoValue = "---";
    std::string Low = "Low";
    std::string High = "High";
    std::string Pass = "Pass";
    std::string Fail = "Fail";
    std::string NoWholePeriod = "No whole signal period in the record";
    std::string Undersampled = "Sample frequency too low for the signal";
    std::string BelowRange = "Signal slower than the lowest frequency range";
    std::string ShortRecord =
        "Record too short to tell a level from a slow signal: lengthen the time base";
    // Measuring is held and the read-outs have no record to show.
    std::string Held = "Hold: no record to show";
    // A fixed range's record holds too few periods for a frequency.
    std::string FewPeriods =
        "Too few periods in the record for a frequency: choose a lower frequency range";
    // An overloaded channel ("#" its number): a larger range to choose, the
    // automatic range on its way up, or none larger.
    std::string OverloadLarger = "Ch# overload: choose a larger input range";
    std::string OverloadAutomatic = "Ch# overload: the automatic range is moving up";
    std::string OverloadLargest = "Ch# overload: the signal exceeds the largest input range";
    std::string FrequencyUnit = "Hz"; // the kilo unit is "k" + this
    // The unit texts of UnitNames 0..11 (V, A, Ohm, °C, W, %, K, Pa, bar, m,
    // g, Hz), cut to five characters.
    std::array<std::string, 12> Units{"V", "A",  "Ohm", "°C", "W", "%",
                                      "K", "Pa", "bar", "m",  "g", "Hz"};
};
// The texts of the loaded language; the frequency unit stays as passed.
TVoltTexts VoltTextsFrom(const TLanguageTexts& texts, const std::string& frequencyUnit);

// What a read-out shows of one value: its digits, its unit and the decimals
// of the digits, all from that value, in totalDigits digits. decimals are the
// read-out's own decimals (those its range gives), resolution how far the
// reading may lie off in the base unit (0: a unit of the last of those
// decimals); the last digit shown is the finest of which that is at most two.
// shownUnit is the unit the read-out shows now. A frequency unit U (shown as
// U, "k" + U or "M" + U) is U up to 1000, "k" + U up to 1,000,000 and "M" + U
// above (or the next prefix where the resolution is coarser than a unit of
// the one, 998 Hz to 10 Hz reading 1.00 kHz), with the decimals that keep
// the resolution of U as far as the read-out holds them (1000.3 reads
// 1.00030 kHz on two decimals, never 1.00). prefixUnit, when not empty, is the unit of a magnitude
// that takes an SI prefix: plain from a tenth of it up, m, µ, n, ... below (scaled into 1..1000),
// k, M, G, T when the integer digits do not fit; in each the digits down to the resolution (20.9
// mW, not 0.02 W). Any other unit shows the digits down to the resolution when one is given. A
// value that its unit cannot bring into the integer digits reads as an infinity of its sign: the
// read-out's overflow mark over blank digits, never digits cut from the
// front.
struct TVoltReadout {
    Extended Digits = 0;
    std::string Unit;
    int Decimals = 0;
    bool operator==(const TVoltReadout&) const = default;
};
TVoltReadout VoltReadout(Extended value, const std::string& shownUnit,
                         const std::string& frequencyUnit, const std::string& prefixUnit,
                         int decimals, int totalDigits = 18, Extended resolution = 0);

// How a shown unit relates to the unit the value is measured in: shown
// digits x 10^Exponent are values in BaseUnit ("kHz" is "Hz" x 10^3, "µW"
// with prefixUnit "W" is "W" x 10^-6); a unit without prefix is its own base.
struct TVoltUnitScale {
    std::string BaseUnit;
    int Exponent = 0;
};
TVoltUnitScale VoltUnitScale(const std::string& shownUnit, const std::string& frequencyUnit,
                             const std::string& prefixUnit);

// Channel n is part of measure mode mode (mXY counts channels 1 and 2).
bool ChannelMeasureFlag(TMeasureMode mode, int ch);

// One measurement kind (MeasurementNames index) of one channel's result,
// times gain; Crest is taken without gain, other kinds give 0.
Extended GetMeasurementValue(int ch, uint8_t kind, Extended gain, Extended impedance,
                             const TResultArray& results);

using TSampleFrequencyTable = TBoundedArray<TMenuItemContent, 0, 25>;

class TVoltAnalysis {
public:
    // ------------------------------------------------------------ sources
    TSettings* Settings = nullptr;
    TKX520* Driver = nullptr;
    TVoltView* View = nullptr;
    TVoltToneOutput* Tones = nullptr;
    // The main window's sample frequencies, highest first (entry 0 the top
    // in mode mCh1, entry 1 in the others).
    const TSampleFrequencyTable* FrequencyTable = nullptr;
    int UsableFrequencyCount = 0;
    TVoltTexts Texts;

    // ------------------------------------------------------------ options
    bool bMeanValues = true;
    bool bFastMeasuring = false;
    bool bNormalDutyCycle = true;
    bool bAutoFrequencyRange = true;
    // The record is the oscilloscope's (or the spectrum analyzer's), with
    // its sample frequency and length.
    bool bFollowedRecord = false;
    // The sample frequency of the slowest fixed frequency range.
    Extended SlowestRangeRate = 0;
    // A fixed frequency range is chosen.
    bool bFixedFrequencyRange = false;
    bool bHoldMode = false;    // activated while acquisition was in hold
    uint8_t LogTarget = 0;     // 0 none, 1 printer, 2 disk
    uint8_t bySoundDevice = 0; // 0 PC speaker, 1 WAV, 2 MIDI
    uint16_t wLowSound = 0, wHighSound = 0, wPassSound = 0, wFailSound = 0;

    // ------------------------------------------------------------ state
    TDisplayGrid<TVoltDisplaySettings> DisplaySettings;
    TResultArray Results{};
    TBoundedArray<TResultArray, 1, 3> ResultHistory{}; // slot 1 the newest
    uint16_t MeanCount = 0;
    bool bRestartMean = true;
    bool bEnoughSamples = true;
    Extended PendingSampleFrequency = 0;
    Extended LastSampleFrequency = 0;
    Extended LastRangeCh1 = 0;
    Extended LastRangeCh2 = 0;
    // Why each channel's readings of the record in hand rest on no whole
    // period (rfNone: they do).
    TBoundedArray<uint8_t, 1, 4> ReadingFault{};
    // What each channel's note says: the LED's reason, or that measuring is
    // held without a record to show; empty: nothing to say.
    TBoundedArray<std::string, 1, 4> ChannelNote{};
    // The channel's record, on a fixed frequency range, holds too few
    // periods for a frequency: its frequency and duty cycle show the
    // no-value text, its other readings rest on whole periods.
    TBoundedArray<bool, 1, 4> FewPeriods{};
    // The channel's read-outs show numbers of a record without a whole
    // period (its note says why; the log marks them).
    TBoundedArray<bool, 1, 4> NoWholePeriod{};
    TDisplayGrid<Extended> MeasuredValue{};
    TDisplayGrid<TDisplayResult> DisplayResult{};
    TDisplayGrid<Extended> LastShownValue{};
    TDisplayGrid<uint16_t> DisplayDecimals{};
    uint16_t AlarmChannel = 0; // the display holding the tone; 0 none
    uint16_t AlarmDisplay = 0;
    bool bNewDisplayValues = false;
    // The record in hand was measured with other settings than those now in
    // force (a settings file was read): the read-outs show the no-value text
    // until the next record arrives.
    bool bAwaitingRecord = false;

    // The creation values of the display records (display d measures kind
    // d - 1, channel c shows "Ch" c), LastShownValue 1e8, decimals 2 for
    // channels 1 and 2.
    TVoltAnalysis();

    // ------------------------------------------------------------ routines
    // One channel's record from StartIndex to EndIndex (inclusive) into
    // results[ch]; fromVoltmeter: the voltmeter's own analysis (LED, moment
    // at the trigger point, goes on after a failed period search).
    uint8_t AnalyseChannel(bool fromVoltmeter, int ch, bool measureFrequency, bool wholePeriods,
                           bool updateState, bool meanOf4, Extended range, int& startIndex,
                           int& endIndex, TResultArray& results);
    // Every measured channel of the record in hand. Only a new record moves
    // the automatic frequency range and the running mean.
    void AnalyseChannels(bool meanOf4, bool newRecord = true);
    void MeasurementReady();
    void UpdateSampleCountNotice();
    void UpdateDisplayValues();
    void CalcDisplayValue(int ch, int d);
    void WriteDisplays();
    // The unit of display (c, d) that may take an SI prefix: that of a true
    // RMS, peak-peak or power reading of a channel (shown as it is, or as a
    // held maximum or minimum) in a unit of the table that takes prefixes;
    // empty for anything else.
    std::string PrefixUnit(int c, int d) const;
    // What display (c, d) shows of its present value when its unit is unit
    // (the unit its settings record names, or the one it shows).
    TVoltReadout ReadoutFor(int c, int d, const std::string& unit) const;
    // The finest step of display (c, d)'s reading in its base unit, 0 when
    // its decimals give it: the step its edges resolve for a frequency or a
    // duty cycle (no finer than a chosen precision); for a power (in a unit
    // that takes a prefix) and a dBm reading of automatic precision, what a
    // step of the volts' last decimal makes of a full-scale sine's reading
    // on the channel's range, so that every reading on a range shows one
    // count of digits.
    Extended ReadingResolution(int c, int d) const;
    void RefreshDisplays();
    // The held maximum and minimum of the channel's three displays start
    // afresh.
    void ResetHeldValues(int ch);
    // Measuring is held (the read-outs wait for Run or One shot).
    bool Held() const;
    // The note of the channels whose readings display (c, d) shows, where
    // it shows a number of them that rests on no whole period: "Ch1: " and
    // the channel's note (two channels' joined by "; "); empty otherwise.
    std::string ReadingNote(int c, int d) const;

    // The voltmeter's records are kVoltRecordLength samples long. Where
    // the automatic frequency range finds edges that jump between samples
    // (a square's), it takes long records: kRangeRecordLength samples at
    // every sample frequency where they last no longer than its longest
    // record (kVoltRecordLength at its lowest usable entry), and at a
    // slower one as many as last that long. A long record spans the
    // periods a usual one spans at a twentieth of its sample frequency,
    // with twenty times the samples to each: the edges fall within a finer
    // part of the period. A slope (a sine's, a triangle's) is placed
    // between its samples at the usual length, and far slower than the
    // samples it would be lost in their noise and the converter's steps.
    static constexpr int32_t kVoltRecordLength = 1000;
    static constexpr int32_t kRangeRecordLength = 20000;
    // The length of the automatic range's record at rate.
    int32_t RangeRecordLength(Extended rate) const;
    // The next record's sample frequency, and with the automatic range
    // (not fast measuring) its length, all of it after the trigger.
    void SetRangeSampleFrequency(Extended rate);
    // The automatic range or a fixed one is left for another one: a record
    // length it set that is still in force gives way to the usual one.
    void LeaveRangeRecordLength();
    // A fixed frequency range measures as the automatic one does, its
    // crossings placed between samples: at its own sample frequency its
    // record lasts as long as the slowest range's usual one
    // (kVoltRecordLength samples there), at most kRangeRecordLength samples
    // and at least kVoltRecordLength, so that a fast range counts the
    // periods of a slow signal over as long a time as a slow range does
    // (fast measuring keeps its own records).
    int32_t FixedRecordLength(Extended rate) const;
    // The next record's sample frequency on a fixed range, and its length.
    void SetFixedSampleFrequency(Extended rate);
    // The automatic range takes long records.
    bool LongRecords() const { return FbLongRecords; }
    // The record in hand is one the alias check took: a look at another
    // rate, shown nowhere (the read-outs show the record before it).
    bool CheckRecordInHand() const { return FbCheckRecordInHand; }

private:
    struct TEdgeCount {
        bool bTooSmall = false;
        int First = 0, Last = 0, Count = 0;
        int64_t Period = 0;
        // The first and last counted crossings between samples.
        Extended FirstAt = 0, LastAt = 0;
        // The edges jump past the middle from one sample to the next.
        bool bJumps = false;
        // The fewest samples that placed a counted crossing on its slope.
        int SlopeSamples = 0;
        // Whole periods counted, more than two samples each: a frequency.
        bool Counted() const { return !bTooSmall && First != Last && Count > 0 && Period > 2; }
    };
    // What the step rule makes of a record's edges at the present sample
    // frequency: the next one, and whether it keeps the present one for a
    // frequency it counted (two to thirty periods in the record).
    struct TRangeStep {
        Extended Next = 0;
        bool bHolds = false;
        bool bLowest = false; // at the lowest usable sample frequency (or below)
    };
    // The look from faster sample frequencies that tells a frequency read at
    // the present one from an alias (see AdjustFrequencyRange).
    struct TAliasCheck {
        bool bActive = false;
        std::array<Extended, 4> Rates{}; // fastest first
        int Count = 0, Index = 0;
        Extended HeldRate = 0, HeldFrequency = 0;
        Extended Return = 0; // where the step rule goes when nothing is found
        Extended Rate() const { return Rates[static_cast<size_t>(Index)]; }
    };
    int ChannelCount() const;
    // The measured channel that counts edges (frequency and duty cycle): the
    // first with such a display; 0 when none has one.
    int EdgeCountingChannel() const;
    Extended SampleFrequencyAt(int i) const;
    // The smallest swing (largest less smallest sample) whose edges are
    // counted, in sample codes.
    int MinimumEdgeSwing() const;
    // The hint of channel ch's LED while it is overloaded.
    std::string OverloadHint(int ch) const;
    // Counts the periods of a record from its crossing start (rising or not;
    // -1: the first rise after startIndex) up to end, as the edge counting
    // does, and places each counted crossing, and the opposite one within
    // each period, between samples: the frequency, the duty cycle and the
    // steps they resolve into out, the edges into edges.
    void CountEdges(std::span<const uint16_t> samples, int64_t dc, int mx, int mn, int start,
                    bool rising, int startIndex, int end, int heldFirst, int heldLast,
                    TEdgeCount& edges, TChannelResults& out) const;
    // The next record's sample frequency from the edges channel ch counted.
    void AdjustFrequencyRange(int ch, const TEdgeCount& edges);
    TRangeStep StepRule(const TEdgeCount& edges) const;
    // The highest sample frequency of the measure mode.
    Extended TopSampleFrequency() const;
    // The table's index of the automatic range's slowest sample frequency:
    // the fastest whose record lasts as long as the longest (the slower
    // ones, whose records last as long with fewer samples, add nothing).
    int LowestRangeIndex() const;
    // The samples, at the live sample frequency, that last as long as the
    // usual record on the slowest range: a followed record flat that long is
    // a level; 0 where either frequency is unknown.
    Extended LevelSamples() const;
    // The table's entry nearest to rate (by ratio) among the automatic
    // range's, the top for any rate above it.
    Extended NearestRangeRate(Extended rate) const;
    // The automatic range's entries of the table, from the top of the
    // measure mode down to its slowest.
    std::vector<Extended> RangeRates() const;
    // The alias check may take records of its own now.
    bool AliasChecksAllowed() const;
    void StartAliasCheck(Extended heldFrequency, Extended returnRate);
    // A record the alias check took: looked at, never shown.
    void TakeAliasCheckRecord();
    void StoreChannelResults(int ch, bool updateState, bool meanOf4, const TChannelResults& fresh,
                             TResultArray& results);
    // The automatic input range of channel ch steps down from the voltmeter's
    // own record (extremes mx and mn, range in volts) only where the record
    // shows the whole signal (wholeSignal) or the peaks the channel showed
    // over the last seconds fit the smaller range too.
    void HoldRangeDown(int ch, int mx, int mn, Extended range, bool wholeSignal);
    // Every display's status: the no-value text without enough samples,
    // else cleared.
    void ResetDisplayResults();
    void Comparator(int ch, int d, Extended value);
    std::string RelativeCaption(int ch, int d) const;

    // The edges the last AnalyseChannel counted.
    TEdgeCount FLastEdges;
    // The acquisition the running mean of four averages records of: a new
    // sample frequency, range, record length or followed window starts it
    // again.
    struct TMeanAcquisition {
        Extended SampleFrequency = 0;
        TBoundedArray<Extended, 1, 4> Ranges{};
        int32_t RecordLength = 0, PostSamples = 0;
        bool Followed = false;
        int Device = 0;
        bool operator==(const TMeanAcquisition&) const = default;
    };
    TMeanAcquisition FMeanAcquisition;
    // The largest level (volts) each channel's records of the voltmeter's
    // own acquisition reached in the present window of seconds and in the
    // one before it.
    struct TPeakHold {
        Extended Current = 0, Previous = 0;
        uint64_t Start = 0;
        bool Any = false;
    };
    TBoundedArray<TPeakHold, 1, 4> FPeaks{};
    // The automatic range found the channel's signal below its lowest sample
    // frequency, and has not held a frequency of it since.
    TBoundedArray<bool, 1, 4> FBelowRange{};
    TAliasCheck FAliasCheck;
    // The record in hand is one the alias check took.
    bool FbCheckRecordInHand = false;
    // The range has come down from the top (or from what the alias check
    // found) without holding a frequency since: what it holds is no alias.
    bool FbFromTop = false;
    // The last record held a frequency at the present sample frequency.
    bool FbHeld = false;
    // The frequency and sample frequency the last check (or descent from
    // the top) found to be no alias, and when.
    Extended FConfirmedRate = 0, FConfirmedFrequency = 0;
    uint64_t FConfirmedTick = 0;
    // The record length the automatic range set last (0: none).
    int32_t FRangeRecordLength = 0;
    // The automatic range takes long records (edges that jump).
    bool FbLongRecords = false;
};

} // namespace kardeno
