// The measured values of the values window as plain functions: the channel
// record of choices, the grid rows of the ticked measurements, the edge,
// phase and pulse measurements on a record of codes, the texts of times,
// slew rates and prefixed values, and CalculateValueCells, which writes every
// value cell of one channel into a grid of texts.
#pragma once

#include "core/global.h"
#include "instruments/shared/samplespan.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kardeno {

class TFont;

// The measurement items by number: 0..9 the voltmeter-type values (true RMS,
// peak-peak, mean, maximum, minimum, dBm, power, crest factor, frequency,
// duty cycle), 11..25 the cursor items, 26..31 the X and Y voltages.
enum TValuesItem : uint8_t {
    viRiseTimeLeft = 11,
    viRiseTimeRight,
    viSampleTimeLeft,
    viSampleTimeRight,
    viSampleTimeDifference,
    viCursorFrequency,
    viVoltageLeft,
    viVoltageRight,
    viVoltageDifference,
    viSlewRateLeft,
    viSlewRateRight,
    viPhaseDegrees,
    viPhaseRadians,
    viPhaseCos,
    viPulseCount,
    viXVoltageLeft,
    viXVoltageRight,
    viXVoltageDifference,
    viYVoltageUpper,
    viYVoltageLower,
    viYVoltageDifference,
};
inline constexpr int kValuesItemCount = 32;
inline constexpr int kVoltmeterItemCount = 10;

// One channel's measurement choice and display options.
struct TValuesChannelRecord {
    std::array<bool, kVoltmeterItemCount> bVoltmeterMeasurement{};
    TColor clBackground = 16777215;
    TFont* Font = nullptr; // owned by the window
    Extended rImpedance = 600;
    int32_t nRowCount = 7;
    int32_t nColCount = 3;
    int32_t nNameColWidth = 120;
    int32_t nValueColWidth = 120;
    int32_t nUnitColWidth = 120;
    bool bGridEmpty = false;
    bool bShowName = true;
    bool bShowValue = true;
    bool bShowUnit = true;
    bool bCalculate = true;
    bool bAutoCorrectPoints = false;
    bool bRiseTimeLeft = false;
    bool bRiseTimeRight = false;
    bool bSlewRateLeft = false;
    bool bSlewRateRight = false;
    bool bSampleTimeLeft = true;
    bool bSampleTimeRight = true;
    bool bSampleTimeDifference = true;
    bool bVoltageLeft = true;
    bool bVoltageRight = true;
    bool bVoltageDifference = true;
    bool bXVoltageLeft = false;
    bool bXVoltageRight = false;
    bool bXVoltageDifference = false;
    bool bYVoltageUpper = false;
    bool bYVoltageLower = false;
    bool bYVoltageDifference = false;
    bool bCursorFrequency = false;
    bool bAutoTrackingCursor = false;
    bool bAnyVoltmeterMeasurement = false;
    bool bPhaseDegrees = false;
    bool bPhaseRadians = false;
    bool bPhaseCos = false;
    bool bPulseCount = false;

    // The flag of an item (0..9, 11..31); nullptr for 10 and outside.
    bool* Flag(int item);
    const bool* Flag(int item) const;
    bool Ticked(int item) const {
        const bool* f = Flag(item);
        return f && *f;
    }
    // The XY set: the Yt cursor items off, the six X and Y items on.
    void SetXYDefaults();
};

// The grid row of every item (0 for items not ticked) and the row count
// (header plus one row per ticked item). The rows follow the order V0..V9,
// 11..19, X right, X left, X difference, Y upper, Y lower, Y difference,
// 20..25: for a set of Yt items only that is the order of the items, for the
// X and Y items alone X right comes first.
struct TValuesRows {
    std::array<int, kValuesItemCount> Row{};
    int RowCount = 1;
};
TValuesRows PlaceValuesRows(const TValuesChannelRecord& record);

// One channel's record as the calculations read it. Code(i) reads only
// indexes 0..Length (a missing buffer reads as the empty code 0x8000). The
// values are measured only where Span holds samples.
struct TValuesRecord {
    const uint16_t* Codes = nullptr;
    int32_t Length = 1;     // record length, 1..lMaxRecordLength
    int32_t PreSamples = 0; // 0..Length
    uint16_t Minimum = 0xFFFF;
    uint16_t Maximum = 0;
    bool Overflow = false;
    TSampleSpan Span; // the positions that hold samples

    uint16_t Code(int32_t i) const {
        if (!Codes) return 0x8000;
        return Codes[i < 0 ? 0 : (i > Length ? Length : i)];
    }
};
// A record over codes (at least maxLength + 1 of them) with the length and
// pre-trigger count from the settings kept inside 1..maxLength and 0..length;
// its span leaves out the `unfilled` leading positions the driver knows of and
// the runs of kNoSample at the record's ends (samplespan.h).
TValuesRecord MakeValuesRecord(const uint16_t* codes, int32_t recordLength, int32_t maxLength,
                               int32_t preSamples, int32_t unfilled = 0);

// Equal or crossed cursors become 1 and length - 1; both are then kept inside
// 0..length with the right one after the left one.
void ResetValuesCursors(int32_t& left, int32_t& right, int32_t length);

// Scales x to an SI prefix (p n micro m - k M) put in front of unit and
// returns the scaled value; decimals become as many as the sample period
// resolves (0 when it resolves none). A value that rounds to 1000 at those
// decimals takes the next prefix ("1.000 ms", not "1000 us").
Extended FormatWithPrefix(std::string& unit, Extended x, Extended sampleFrequency,
                          uint16_t& decimals, std::string_view micro);
// The same with the prefix (and the decimals) that the value of chooses:
// the rows of one unit in a value column share the prefix of the largest.
Extended FormatInPrefixOf(std::string& unit, Extended x, Extended of, Extended sampleFrequency,
                          uint16_t& decimals, std::string_view micro);

// Rise time (seconds, positive) and slew rate (volts per microsecond,
// negative on a falling edge) of the edge through index, between the levels
// 10 % and 90 % of min..max. Both stay -1 when there is no complete edge
// among the record's samples (also when index holds none).
void MeasureEdge(const TValuesRecord& record, uint16_t min, uint16_t max, int32_t index,
                 Extended sampleFrequency, Extended sensitivity, Extended& rise, Extended& slew);
struct TEdgeValues {
    Extended RiseLeft = -1, RiseRight = -1, SlewLeft = -1, SlewRight = -1;
};
TEdgeValues CalcRiseTime(const TValuesRecord& record, int32_t left, int32_t right,
                         Extended sampleFrequency, Extended sensitivity);

// One period of a signal behind the trigger point: its first edge (0 rising,
// 1 falling) and the samples of that edge and the same edge a period on.
struct TSignalPeriod {
    uint8_t Slope = 0;
    int32_t Start = 0;
    int32_t End = 0;
};
// True when there is no signal: a swing of 1536 codes or less, or no
// complete period among the samples behind the trigger point.
bool FindSignalPeriod(const TValuesRecord& record, TSignalPeriod& period);
// Status 0 with the phase of channel 2 against channel 1 in degrees
// (negated), 2 when the periods differ beyond the limits; phase 0 then.
uint8_t PhaseOfPeriods(const TSignalPeriod& p1, const TSignalPeriod& p2, Extended& phase);
// As PhaseOfPeriods over the records; status 1 when either has no signal.
uint8_t CalcPhaseDifference(const TValuesRecord& ch1, const TValuesRecord& ch2, Extended& phase);

// Pulses between the cursors, counted at levels 5 % of the swing above and
// below its middle over the samples there; 0 when those levels lie 650 codes
// apart or less.
uint16_t CountPulses(const TValuesRecord& record, int32_t left, int32_t right);

// "01h 2m 5.25s", with "1d " in front from one day on.
std::string ElapsedTimeText(Extended seconds);
// One digit, ".", 2 x sig - 1 digits, "E", sign and at least two exponent
// digits.
std::string SlewRateText(Extended value, int sig);
// The value with 18 significant digits and at least expDigits exponent digits.
std::string ScientificText(Extended value, int expDigits);

// ------------------------------------------------------------ one channel's cells

// The voltmeter's analysis (mean, true RMS, peak-peak, minimum, maximum,
// frequency, duty cycle, moment per channel) as the values window uses it.
using TAnalysisResults = TBoundedArray<std::array<Extended, 8>, 1, 4>;
class TValuesAnalyser {
public:
    virtual ~TValuesAnalyser() = default;
    virtual uint8_t AnalyseChannel(int channel, bool wantFrequency, bool autoCorrect,
                                   Extended sensitivity, Extended offset, int32_t& left,
                                   int32_t& right, TAnalysisResults& results) = 0;
    virtual Extended GetMeasurementValue(int channel, int kind, const TAnalysisResults& results,
                                         Extended impedance, Extended factor) = 0;
};

// The grid the values go into; writes outside it are dropped.
class TValuesCells {
public:
    virtual ~TValuesCells() = default;
    virtual int ColCount() const = 0;
    virtual int RowCount() const = 0;
    virtual std::string Cell(int col, int row) const = 0;
    virtual void SetCell(int col, int row, const std::string& text) = 0;
};

// A channel's settings the values depend on.
struct TValuesChannelScale {
    Extended Sensitivity = 1;
    Extended Offset = 0;
    Extended DCLevel = 0;
    Extended Gain = 1;
    Extended UnitsGain = 1;
    Extended UnitsOffset = 0;
    bool Invert = false;
};

struct TValuesTexts {
    std::string Failure = "Error";
    std::string Seconds = "s";
    std::string Disabled = "x Disabled";
    std::string Overflow = "x Overflow";
    std::string Micro = "u";
    std::string SlewUnit = "V/us";
    std::string PhaseName = "Phase difference";
    std::string PulseName = "Nr. pulses";
    // The names of the items (menu captions without "&").
    std::array<std::string, kValuesItemCount> Names{};
    // UnitTexts[channel][index]: the unit of each voltmeter-type value.
    TBoundedArray<std::array<std::string, kVoltmeterItemCount>, 1, 4> Units{};
};

// Everything CalculateValueCells reads besides the cells.
struct TValuesInput {
    int Channel = 1;
    const TValuesChannelRecord* Record = nullptr;
    const TValuesRows* Rows = nullptr;
    const TValuesTexts* Texts = nullptr;
    TBoundedArray<TValuesRecord, 1, 4> Records{};
    TBoundedArray<TValuesChannelScale, 1, 4> Scales{};
    Extended SampleFrequency = 0;
    Extended UnitsGain = 1; // the window's factor of the channel
    TDateTime StartMoment = -1;
    uint16_t DateTimeStyle = 0;
    int Sig = 3;
    int VoltmeterItems = kVoltmeterItemCount;
    Extended XCursorLeft = 0, XCursorRight = 0, YCursorLower = 0, YCursorUpper = 0;
    TValuesAnalyser* Analyser = nullptr;
    TAnalysisResults* Results = nullptr;
};

// The cursor fields the calculation may move.
struct TValuesCursors {
    int32_t Left = 10;
    int32_t Right = 190;
    Extended LeftVoltage = 0;
    Extended RightVoltage = 0;
};

// Writes every shown value of the channel (the steps of CalculateValues after
// the window's showing test). Decimals is the window's, set by the last
// prefixed value. A value measured over the cursors' span reads the failure
// text when no position there holds a sample, and is otherwise measured over
// the positions that do; a tracking cursor's voltage reads it where the
// cursor meets no sample. The times of the cursors stand as they are.
void CalculateValueCells(const TValuesInput& in, TValuesCursors& cursors, uint16_t& decimals,
                         TValuesCells& cells);

} // namespace kardeno
