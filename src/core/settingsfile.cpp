// The settings file: TSettings written to and read from an ini file.
//
// The words by which every enumeration appears in the file are in the tables
// below. The first entry of a value is the word written; later entries of the
// same value are older spellings that are still read. Words compare without
// regard to case.

#include "core/iniconst.h"
#include "core/settings.h"
#include "platform/inifiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace kardeno {

namespace {

// ---------------------------------------------------------------- word tables

template <typename T> struct TWord {
    // T is an enumeration, or uint8_t where the setting is a bare number. ValueOf and WordOf
    // deduce T from the table, so the value passed along must be of exactly the table's type.
    T Value;
    // The views point at string literals, so a word handed out by WordOf stays valid for the whole
    // run.
    std::string_view Word;
};

// dtNone has no row here. The writer then puts down the key without a word, and the reader turns a
// text that is not in the table into dtNone.
constexpr TWord<TDeviceType> kDeviceWords[] = {
    {dtScope, "Oscilloscope"},
    {dtVolt, "Voltmeter"},
    {dtTrans, "Transient recorder"},
    {dtSpectrum, "Spectrum analyzer"},
};

// Only the writer uses this table. ReadAll compares the text with "ASCII" itself and takes
// everything else as binary.
constexpr TWord<TFileType> kFileTypeWords[] = {{ftASCII, "ASCII"}, {ftBinary, "Binary"}};

// Row order matters where a value stands twice: WordOf takes the first row, so mCh12 is written
// "Ch12", while ValueOf goes through all rows and still accepts "Chop". A new spelling for an
// existing value belongs above the old one, and the old row must stay for older files to be read.
constexpr TWord<TMeasureMode> kMeasureModeWords[] = {
    {mNone, "None"},   {mCh1, "Ch1"},       {mCh2, "Ch2"},     {mCh12, "Ch12"},   {mCh12, "Chop"},
    {mCh3, "Ch3"},     {mCh13, "Ch13"},     {mCh23, "Ch23"},   {mCh123, "Ch123"}, {mCh4, "Ch4"},
    {mCh14, "Ch14"},   {mCh24, "Ch24"},     {mCh124, "Ch124"}, {mCh34, "Ch34"},   {mCh134, "Ch134"},
    {mCh234, "Ch234"}, {mCh1234, "Ch1234"}, {mXY, "XY"},
};

constexpr TWord<TMathMode> kMathModeWords[] = {
    {mmNone, "None"},
    {mmCh1plusCh2, "Ch1plusCh2"},
    {mmCh1plusCh3, "Ch1plusCh3"},
    {mmCh1plusCh4, "Ch1plusCh4"},
    {mmCh2plusCh3, "Ch2plusCh3"},
    {mmCh2plusCh4, "Ch2plusCh4"},
    {mmCh3plusCh4, "Ch3plusCh4"},
    {mmCh1MinCh2, "Ch1MinCh2"},
    {mmCh1MinCh3, "Ch1MinCh3"},
    {mmCh1MinCh4, "Ch1MinCh4"},
    {mmCh2MinCh1, "Ch2MinCh1"},
    {mmCh2MinCh3, "Ch2MinCh3"},
    {mmCh2MinCh4, "Ch2MinCh4"},
    {mmCh3MinCh1, "Ch3MinCh1"},
    {mmCh3MinCh2, "Ch3MinCh2"},
    {mmCh3MinCh4, "Ch3MinCh4"},
    {mmCh4MinCh1, "Ch4MinCh1"},
    {mmCh4MinCh2, "Ch4MinCh2"},
    {mmCh4MinCh3, "Ch4MinCh3"},
    {mmCh1MulCh2, "Ch1MulCh2"},
    {mmCh1DivCh2, "Ch1DivCh2"},
    {mmCh2DivCh1, "Ch2DivCh1"},
};

constexpr TWord<TAcquisitionMode> kAcquisitionWords[] = {
    {amContinuous, "Continuous"}, {amHold, "Hold"}, {amOneShot, "OneShot"}};

// As with "Chop" above, "Both" is only read: rmRef12 is written "Ref12", since that row comes
// first.
constexpr TWord<TReferenceMode> kReferenceModeWords[] = {
    {rmNone, "None"},       {rmRef1, "Ref1"},   {rmRef2, "Ref2"},     {rmRef12, "Ref12"},
    {rmRef12, "Both"},      {rmRef3, "Ref3"},   {rmRef13, "Ref13"},   {rmRef23, "Ref23"},
    {rmRef123, "Ref123"},   {rmRef4, "Ref4"},   {rmRef14, "Ref14"},   {rmRef24, "Ref24"},
    {rmRef124, "Ref124"},   {rmRef34, "Ref34"}, {rmRef134, "Ref134"}, {rmRef234, "Ref234"},
    {rmRef1234, "Ref1234"},
};

// Channel coupling: 0 AC, 1 DC.
constexpr TWord<uint8_t> kCouplingWords[] = {{0, "AC"}, {1, "DC"}};
// Channel vertical axis: 0 linear, 1 logarithmic.
constexpr TWord<uint8_t> kChannelAxisWords[] = {{0, "Lin"}, {1, "Log"}};

// Used for writing only. ReadChannel asks for the key but stores ScopeMeasure whatever the word
// says.
constexpr TWord<TCh2MeasureMode> kCh2MeasureWords[] = {
    {VoltMeasure, "Volt"}, {OhmMeasure, "Ohm"}, {AmpMeasure, "Amp"}, {ScopeMeasure, "Scope"}};

// The ranges of the second input as the numbers of the file.
struct TRangeNumber {
    // The number as it stands in the file. It is compared for equality, so a number between two
    // ranges is not rounded to a neighbour.
    int32_t Number;
    // The range as a plain byte, so that the ohm and the amp tables can share this type;
    // ReadChannel casts it back to TOhmRanges or TAmpRanges.
    uint8_t Range;
};
// A number that is not listed reads as OhmRange2M, whereas a missing key reads as 0 and so as
// OhmRange0R.
constexpr TRangeNumber kOhmRangeNumbers[] = {
    {0, OhmRange0R},       {200, OhmRange200R},   {1000, OhmRange1K},     {2000, OhmRange2K},
    {10000, OhmRange10K},  {20000, OhmRange20K},  {100000, OhmRange100K}, {200000, OhmRange200K},
    {1000000, OhmRange1M}, {2000000, OhmRange2M},
};
// There is no row for 0, the number a missing key reads as. In that case, or for any other
// unlisted number, the reader leaves the amp range as it was, and the writer leaves out the key
// for a range that is not listed.
constexpr TRangeNumber kAmpRangeNumbers[] = {
    {20, AmpRange20m}, {200, AmpRange200m}, {400, AmpRange400m}};

constexpr TWord<TPreTrigKind> kPreTrigKindWords[] = {
    {ptTime, "Time"}, {ptPercentage, "Percentage"}, {ptSamples, "Samples"}};

// Trigger level kinds 1..3 and hysteresis kinds 1..2; kind 0 is a number.
constexpr TWord<uint8_t> kLevelKindWords[] = {
    {1, "AutoLevelPeakPeak"}, {2, "AutoLevelZeroMax"}, {3, "AutoLevelZeroMin"}, {1, "AutoLevel"}};
// These numbers are stored as the hysteresis kind. Kind 0 must not get a row, because the writer
// takes 0 to mean that a number is written in place of a word.
constexpr TWord<uint8_t> kHystKindWords[] = {{1, "AutoHystFullScale"}, {2, "AutoHystPeakPeak"}};

constexpr TWord<TCursor2Type> kCursorTypeWords[] = {
    {ctNoCursors, "NoCursors"}, {ctLargeCursors, "Large"}, {ctSmallCursors, "Small"}};

constexpr TWord<TTHDPresentationType> kTHDWords[] = {{tpdB, "dB"}, {tpPercentage, "Percentage"}};

constexpr TWord<TSpectrumAxisType> kSpectrumAxisWords[] = {{atLinear, "Lin"},
                                                           {atLogarithmic, "Log"},
                                                           {atOctaves, "Octaves"},
                                                           {atThirdOctaves, "Third octaves"}};

constexpr TWord<TWindowType> kWindowTypeWords[] = {
    {wtRectangle, "Rectangle"},     {wtBlackmanHarris, "BlackmanHarris"},
    {wtBlackman, "Blackman"},       {wtHanning, "Hanning"},
    {wtHamming, "Hamming"},         {wtBartlett, "Bartlett"},
    {wtParzen, "Parzen"},           {wtWelch, "Welch"},
    {wtCosineTaper, "CosineTaper"},
};

constexpr TWord<TTransMode> kScrollModeWords[] = {{tmScan, "Scan"}, {tmRoll, "Roll"}};

constexpr TWord<THorAxisFormat> kTimebaseWords[] = {{afSampleTime, "Sample time"},
                                                    {afRealTime, "Date Time"}};

// Gives the first row that holds the value, which makes that row's word the one written. A value
// without a row gives nothing, and the caller decides whether to leave out the key or write it
// without a word.
template <typename T, size_t N>
std::optional<std::string_view> WordOf(const TWord<T> (&table)[N], T value) {
    for (const TWord<T>& w : table)
        if (w.Value == value) return w.Word;
    return std::nullopt;
}

// The reverse of WordOf, over all rows, so older spellings are found too: "chop" gives mCh12 and
// "both" gives rmRef12. Nothing is returned for an unknown word; TSettingsReader::Word then uses
// its fallback, and the trigger rows go on to try the text as a number.
template <typename T, size_t N>
std::optional<T> ValueOf(const TWord<T> (&table)[N], std::string_view word) {
    for (const TWord<T>& w : table)
        if (SameText(w.Word, word)) return w.Value;
    return std::nullopt;
}

// ---------------------------------------------------------------- limits

// The longest record of any instrument, and the most bins of a spectrum.
constexpr int32_t kMaxRecordLength = 65520;
constexpr int32_t kMaxSpectrumBins = 65536;

// Stands in for a missing RecordLength and for a missing PostSamples as well, so a file without
// either gets 512 post samples in a record of 512.
constexpr int32_t kDefaultRecordLength = 512;
constexpr Extended kDefaultSampleFrequency = 25000000;
constexpr Extended kDefaultSensitivity = 0.2L;
constexpr uint16_t kDefaultResolution = 12;

// What the program can compute with: beyond these a number is as unusable as
// a text that is no number (the displays turn volts into pixel rows, the
// driver seconds into milliseconds, all in 32 bits). Each takes every value
// the program's own entries and views give.
struct TLimits {
    // Both ends belong to the range. The reader tests value >= Lo && value <= Hi, which also
    // refuses a NaN, since every comparison with it is false.
    Extended Lo, Hi;
};
constexpr TLimits kSensitivities{1e-6L, 1e6L}; // volts full scale
constexpr TLimits kDisplayGains{1e-3L, 1e4L};  // vertical and horizontal zoom
// A display offset, trigger level or hysteresis reaches at most this many
// full scales of its channel.
constexpr Extended kFullScales = 1e4L;
// A cursor's value, in the units shown (which the unit factors may take far
// beyond volts); the cursors place themselves within their display.
constexpr TLimits kCursorValues{-1e15L, 1e15L};
constexpr TLimits kDCLevels{-1e6L, 1e6L};           // volts
constexpr TLimits kUnitFactors{-1e9L, 1e9L};        // as the channel menu's entry takes them
constexpr TLimits kSampleFrequencies{1e-3L, 1e10L}; // hertz
constexpr TLimits kSampleTimes{1e-9L, 1e6L};        // seconds
constexpr TLimits kWaitTimes{0, 1e6L};              // trigger time-out and dip time, seconds

// Keys the writer leaves out for some values: a missing one is no gap.
constexpr std::string_view kOptionalKeys[] = {"Mode/MeasureMode", "Mode/MathMode",
                                              "Mode/ReferenceMode", "Ch2/AmpMeterSens"};

// Channel n (1..4) belongs to a measure mode used as a set of channels: bit
// n-1 of the ordinal; mXY holds none.
bool ChannelInSet(TMeasureMode set, int n) {
    // Modes above mCh1234 are no sets and must be turned away before the bits are looked at. For
    // the others take the value 5, binary 101: n = 1 and n = 3 find their bit set, n = 2 does not,
    // so the set holds channels 1 and 3. n must be at least 1, or the shift count would be
    // negative.
    if (set > mCh1234) return false;
    return (static_cast<unsigned>(set) >> (n - 1) & 1u) != 0;
}

// Gives for example "LeftCursorSampleNrCh2". WriteCursors and ReadCursors both build their keys
// here, which keeps the two sides in step.
std::string CursorKey(std::string_view name, int ch) {
    return std::string(name) + "Ch" + IntToStr(ch);
}

// The order must match the comments array in ReadAll, which pairs the two by index.
const char* const kCommentSections[] = {"Oscilloscope", "Transient Recorder", "Spectrum Analyzer"};

// ---------------------------------------------------------------- writing

void WriteOnOff(TCustomIniFile& ini, std::string_view section, std::string_view key, bool on) {
    ini.WriteString(section, key, on ? "On" : "Off");
}

// A value that has no word leaves its key out of the file altogether. The next reading then treats
// the key as missing and takes its default, and reports it as missing unless it is one of
// kOptionalKeys.
template <typename T, size_t N>
void WriteWord(TCustomIniFile& ini, std::string_view section, std::string_view key,
               const TWord<T> (&table)[N], T value) {
    if (auto word = WordOf(table, value)) ini.WriteString(section, key, *word);
}

// Writes the cursor type and four positions for each of the channels 1 to 4, whatever channels are
// being measured. The table is indexed by channel number, from 1.
void WriteCursors(TCustomIniFile& ini, std::string_view section, TCursor2Type type,
                  const TCursorTable& cursors) {
    WriteWord(ini, section, "CursorType", kCursorTypeWords, type);
    for (int ch = 1; ch <= 4; ++ch) {
        const TCursorPositions& c = cursors[ch];
        ini.WriteInteger(section, CursorKey("LeftCursorSampleNr", ch), c.LeftCursorSampleNr);
        ini.WriteInteger(section, CursorKey("RightCursorSampleNr", ch), c.RightCursorSampleNr);
        ini.WriteFloat(section, CursorKey("LeftCursorVoltValue", ch), c.LeftCursorVoltValue);
        ini.WriteFloat(section, CursorKey("RightCursorVoltValue", ch), c.RightCursorVoltValue);
    }
}

// Lines are numbered from 1 both in the keys and in TCommentLines, so lines[1] goes to Comment1.
// Used for the full settings file and by WriteComments, which replaces just these keys.
void WriteCommentLines(TCustomIniFile& ini, std::string_view section, const TCommentLines& lines) {
    for (int i = 1; i <= 3; ++i)
        ini.WriteString(section, "Comment" + IntToStr(i), lines[i]);
}

// Puts every setting under its section and key. ReadAll asks for values by name, so names, words
// and units must agree between the two functions, while the order may differ. Exceptions are not
// caught here: both WriteSettingsFile methods turn them into false.
void WriteAll(const TSettings& s, TCustomIniFile& ini) {
    ini.WriteString("Common", "Active device",
                    WordOf(kDeviceWords, s.dtActiveDevice()).value_or(""));
    WriteWord(ini, "Common", "DataFileType", kFileTypeWords, s.ftDataFileType());
    WriteOnOff(ini, "Oscilloscope", "Rise time indicators", s.bScopeShowRiseTime());
    ini.WriteInteger("Common", "HardwareResolution", s.wHardwareResolution());

    WriteWord(ini, "Mode", "MeasureMode", kMeasureModeWords, s.mMeasureMode());
    WriteWord(ini, "Mode", "MathMode", kMathModeWords, s.mmMathMode());
    WriteWord(ini, "Mode", "AcquisitionMode", kAcquisitionWords, s.amAcquisitionMode());
    WriteWord(ini, "Mode", "ReferenceMode", kReferenceModeWords, s.rmReferenceMode());
    WriteOnOff(ini, "Mode", "Scale References", s.bScaleReferences());
    // The setting is an index into AveragingNumbers, but the file gets the count found there.
    // ReadAll searches the table to turn the count back into an index.
    ini.WriteInteger("Mode", "AverageNumber", AveragingNumbers[s.nAveragingNumber()]);
    ini.WriteInteger("Mode", "Current average measurement", s.nCurrAvgNumber());

    for (int ch = 1; ch <= 4; ++ch) {
        const std::string sec = "Ch" + IntToStr(ch);
        ini.WriteBool(sec, "ShowChannel", s.GetShowChannel(ch));
        ini.WriteFloat(sec, "Sensitivity", s.GetSensitivity(ch));
        ini.WriteFloat(sec, "DCLevel", s.GetDCLevel(ch));
        WriteWord(ini, sec, "Coupling", kCouplingWords, s.GetCoupling(ch));
        ini.WriteBool(sec, "AutoRanging", s.GetAutoRanging(ch));
        ini.WriteFloat(sec, "Offset", s.GetOffset(ch));
        ini.WriteFloat(sec, "Gain", s.GetGain(ch));
        ini.WriteFloat(sec, "SpectrumOffset", s.GetSpectrumOffset(ch));
        ini.WriteFloat(sec, "SpectrumGain", s.GetSpectrumGain(ch));
        WriteOnOff(ini, sec, "Invert", s.GetInvert(ch));
        ini.WriteFloat(sec, "UnitsOffset", s.GetUnitsOffset(ch));
        ini.WriteFloat(sec, "UnitsGain", s.GetUnitsGain(ch));
        ini.WriteFloat(sec, "SpectrumUnitsOffset", s.GetSpectrumUnitsOffset(ch));
        ini.WriteFloat(sec, "SpectrumUnitsGain", s.GetSpectrumUnitsGain(ch));
        ini.WriteString(sec, "Units", s.GetUnits(ch));
        ini.WriteBool(sec, "Probe x10", s.GetProbeX10(ch));
        WriteWord(ini, sec, "Axis type", kChannelAxisWords, s.GetAxisType(ch));
        // Only the second input has a measure mode and ohm and amp ranges, so these keys appear in
        // section Ch2 alone. A range is written as the number of its table row; one without a row
        // writes no key.
        if (ch == 2) {
            WriteWord(ini, sec, "MeasureMode", kCh2MeasureWords, s.AVOMeasureMode());
            for (const TRangeNumber& r : kOhmRangeNumbers)
                if (r.Range == s.OhmMeterSens()) ini.WriteInteger(sec, "OhmMeterSens", r.Number);
            for (const TRangeNumber& r : kAmpRangeNumbers)
                if (r.Range == s.AmpMeterSens()) ini.WriteInteger(sec, "AmpMeterSens", r.Number);
        }
    }

    ini.WriteFloat("Horizontal", "Gain", s.rHorGain());
    ini.WriteInteger("Horizontal", "Offset", s.lHorOffset());
    ini.WriteInteger("Horizontal", "RecordLength", s.lRecordLength());
    ini.WriteInteger("Horizontal", "PostSamples", s.lPostSamples());
    ini.WriteFloat("Horizontal", "SampleFrequency", s.rSampleFrequency());
    WriteWord(ini, "Horizontal", "PreTrigKind", kPreTrigKindWords, s.ptPreTrigKind());
    ini.WriteFloat("Horizontal", "PreTrigValue", s.rPreTrigValue());

    ini.WriteString("Trigger", "Source", TrigSourceNames[s.tsTriggerSource()]);
    ini.WriteString("Trigger", "Kind", TrigKindNames[s.tkTriggerKind()]);
    for (int ch = 1; ch <= 4; ++ch) {
        const std::string level = ReplaceChannelMark("Ch# Level", ch);
        // One key carries either a number or a word. Kind 0 writes the level itself, any other
        // kind its word, and the reader tells them apart by looking for a word first. With an
        // automatic kind the level value held at the moment is therefore not saved.
        if (s.GetTrigLevelKind(ch) == 0)
            ini.WriteFloat("Trigger", level, s.GetTrigLevel(ch));
        else
            WriteWord(ini, "Trigger", level, kLevelKindWords, s.GetTrigLevelKind(ch));
        const std::string hyst = ReplaceChannelMark("Ch# rHysteresis", ch);
        if (s.GetTrigHystKind(ch) == 0)
            ini.WriteFloat("Trigger", hyst, s.GetTrigHysteresis(ch));
        else
            WriteWord(ini, "Trigger", hyst, kHystKindWords, s.GetTrigHystKind(ch));
        ini.WriteInteger("Trigger", ReplaceChannelMark("Ch# LevelPercentage", ch),
                         s.GetTrigLevelPercentage(ch));
        ini.WriteInteger("Trigger", ReplaceChannelMark("Ch# HystPercentage", ch),
                         s.GetTrigHystPercentage(ch));
    }
    ini.WriteFloat("Trigger", "TimeOut", s.rTrigTimeOut());
    ini.WriteFloat("Trigger", "DipTime", s.rTrigDipTime());

    WriteCommentLines(ini, "Oscilloscope", s.sScopeComment());
    WriteCommentLines(ini, "Transient Recorder", s.sTransComment());
    WriteCommentLines(ini, "Spectrum Analyzer", s.sSpectrumComment());
    // The three moments use the fixed form that TSettingsReader::Moment reads back with
    // FixedStrToDateTime, so the two conversions must change together.
    ini.WriteString("Common", "MeasureMoment", DateTimeToFixedStr(s.MeasureMoment()));
    ini.WriteString("Voltmeter", "LogStartMoment", DateTimeToFixedStr(s.VoltLogStartMoment()));
    ini.WriteString("Voltmeter", "LogStopMoment", DateTimeToFixedStr(s.VoltLogStopMoment()));

    WriteCursors(ini, "Oscilloscope", s.ctScopeCursorType(), s.ScopeCursors());
    WriteOnOff(ini, "Oscilloscope", "Envelope Mode", s.bEnvelopeMode());
    ini.WriteInteger("Oscilloscope", "Envelope Number", s.nEnvelopeNumber());
    ini.WriteBool("Oscilloscope", "AutoStart", s.bScopeAutoStart());
    ini.WriteString("Oscilloscope", "AutoDiskName", s.sScopeAutoDiskName());
    ini.WriteString("Oscilloscope", "AutoDiskDir", s.sScopeAutoDiskDir());

    ini.WriteFloat("Spectrum Analyzer", "Gain", s.rSpectrumHorGain());
    ini.WriteInteger("Spectrum Analyzer", "Offset", s.lSpectrumHorOffset());
    ini.WriteInteger("Spectrum Analyzer", "MaxNrHarmonics", s.nNrHarmonics());
    WriteWord(ini, "Spectrum Analyzer", "THDPresentation", kTHDWords, s.THDPresentation());
    WriteWord(ini, "Spectrum Analyzer", "Axis type", kSpectrumAxisWords, s.atSpectrumHorAxisType());
    WriteCursors(ini, "Spectrum Analyzer", s.ctSpectrumCursorType(), s.SpectrumCursors());
    WriteWord(ini, "Spectrum Analyzer", "FFT Window", kWindowTypeWords, s.wtWindowtype());
    WriteOnOff(ini, "Spectrum Analyzer", "MaxValues", s.bFFTMaxValues());

    ini.WriteFloat("Transient Recorder", "Sampling time", s.rTransSampleTime());
    WriteCursors(ini, "Transient Recorder", s.ctTransCursorType(), s.TransCursors());
    WriteWord(ini, "Transient Recorder", "Scroll mode", kScrollModeWords, s.tmTransScrollMode());
    ini.WriteBool("Transient Recorder", "AutoStart", s.bTransAutoStart());
    ini.WriteString("Transient Recorder", "AutoDiskName", s.sTransAutoDiskName());
    ini.WriteString("Transient Recorder", "AutoDiskDir", s.sTransAutoDiskDir());
    WriteOnOff(ini, "Transient Recorder", "Show References", s.bTransShowReferences());
    WriteWord(ini, "Transient Recorder", "Axis type", kTimebaseWords, s.afTransTimebase());
}

// ---------------------------------------------------------------- reading

// Reads values by their rows. A missing key gives the row's default and is
// named as missing (unless the writer may leave it out); a text that cannot
// be used gives the default too and names the key as faulty.
class TSettingsReader {
public:
    // Keeps references to the ini file and the faulty list, so both must outlive the reader.
    // missing may be null, in which case missing keys are not recorded. The lists are added to and
    // not cleared here.
    TSettingsReader(const TCustomIniFile& ini, std::vector<std::string>& faulty,
                    std::vector<std::string>* missing)
        : ini_(ini), faulty_(faulty), missing_(missing) {}

    // Public because ReadAll rejects some values by rules that involve other settings, such as
    // post samples beyond the record length, and has to name those keys itself.
    void Faulty(std::string_view section, std::string_view key) { Name(faulty_, section, key); }

    // The text of the key, nothing when the key is missing.
    std::optional<std::string> Raw(std::string_view section, std::string_view key) {
        // Every read goes through here, so this is the one place where a missing key is noticed.
        // Its name is formed as "Section/Key", the same form as in kOptionalKeys, and that
        // comparison does regard case.
        std::optional<std::string> text = ini_.ReadValue(section, key);
        if (!text && missing_) {
            const std::string name = std::string(section) + "/" + std::string(key);
            if (std::find(std::begin(kOptionalKeys), std::end(kOptionalKeys), name) ==
                std::end(kOptionalKeys))
                Name(*missing_, section, key);
        }
        return text;
    }

    // Any text that is present is accepted, so this never names a key as faulty; callers that need
    // a certain word or number check it themselves.
    std::string Text(std::string_view section, std::string_view key, const std::string& def) {
        return Raw(section, key).value_or(def);
    }

    // An integer within lo..hi.
    int64_t Int(std::string_view section, std::string_view key, int64_t def, int64_t lo = INT32_MIN,
                int64_t hi = INT32_MAX) {
        // A missing key gives def quietly, while a text that is no 32-bit integer or lies outside
        // lo..hi gives def and is named faulty. With limits 1..65520 and default 512, "70000"
        // gives 512. def itself is not checked against the limits. The result always fits the
        // limits' type if def does, which is what the callers' casts rely on.
        const auto text = Raw(section, key);
        if (!text) return def;
        int32_t value = 0;
        if (TryStrToInt(*text, value) && value >= lo && value <= hi) return value;
        Faulty(section, key);
        return def;
    }

    // A number within limits.
    Extended Float(std::string_view section, std::string_view key, Extended def, TLimits limits) {
        // Same scheme as Int. The limits are applied before a setter sees the number, so
        // infinities and NaN end here as faulty and def is returned unchecked.
        const auto text = Raw(section, key);
        if (!text) return def;
        Extended value = 0;
        if (TextToFloat(*text, value) && value >= limits.Lo && value <= limits.Hi) return value;
        Faulty(section, key);
        return def;
    }

    // Any integer other than 0 counts as true. A text that is no integer, such as "On", is faulty
    // here; keys that hold On and Off are read with OnOff.
    bool Bool(std::string_view section, std::string_view key, bool def) {
        const auto text = Raw(section, key);
        if (!text) return def;
        int32_t value = 0;
        if (TryStrToInt(*text, value)) return value != 0;
        Faulty(section, key);
        return def;
    }

    // Anything but "Off" is on.
    bool OnOff(std::string_view section, std::string_view key, bool def) {
        // No text is faulty here: "0" or a misspelt word reads as on. Only a missing key gives
        // def.
        const auto text = Raw(section, key);
        return text ? !SameText(*text, "Off") : def;
    }

    // The word's value, else the fallback; a missing key reads as defWord.
    template <typename T, size_t N>
    T Word(std::string_view section, std::string_view key, const TWord<T> (&table)[N],
           std::string_view defWord, T fallback) {
        // defWord goes through the table like a word from the file, so it may be a word without a
        // row: "None" for the active device finds nothing and ends in the fallback dtNone. An
        // unknown word gives the fallback too and is not named faulty.
        const std::string text = Text(section, key, std::string(defWord));
        return ValueOf(table, text).value_or(fallback);
    }

    // A moment in the fixed form; the current moment when missing or
    // unreadable.
    TDateTime Moment(std::string_view section, std::string_view key) {
        // A missing key gives the current moment without a fault, an unreadable one gives it and
        // is named. Only the library's Exception is caught; anything else goes up to
        // ReadSettingsFile.
        const auto text = Raw(section, key);
        if (text) {
            try {
                return FixedStrToDateTime(*text);
            } catch (const Exception&) {
                Faulty(section, key);
            }
        }
        return Now();
    }

    // Stores value through set; when the setter refuses it, stores def and
    // names the key.
    template <typename V, typename F>
    void Store(std::string_view section, std::string_view key, const V& value, const V& def,
               F&& set) {
        // value and def share the type V, so both arguments must have exactly the same type. That
        // is why callers write uint8_t{0} or cast instead of passing a plain 0. When the first
        // call succeeds def is never used.
        try {
            set(value);
            return;
        } catch (const std::exception&) {
            Faulty(section, key);
        }
        // The default is tried separately, since a setter may refuse that as well, and one refused
        // setting must not end the reading of all the others.
        try {
            set(def);
        } catch (const std::exception&) {
            // The key is named faulty already; the setting keeps its value.
        }
    }

private:
    static void Name(std::vector<std::string>& list, std::string_view section,
                     std::string_view key) {
        // A key is listed once however often it is named. This happens in practice: PostSamples is
        // read twice, and a value may be refused both by its limits and by its setter.
        std::string name = std::string(section) + "/" + std::string(key);
        if (std::find(list.begin(), list.end(), name) == list.end())
            list.push_back(std::move(name));
    }
    const TCustomIniFile& ini_;
    std::vector<std::string>& faulty_;
    // May be null when the caller does not want missing keys; Raw tests it before use.
    std::vector<std::string>* missing_;
};

// Values that reach limit full scales of a channel whose full scale is
// sensitivity.
TLimits FullScales(Extended sensitivity, Extended limit = kFullScales) {
    return {-limit * sensitivity, limit * sensitivity};
}

// Reads one ChN section. Each value passes two checks: the reader compares it with its limits,
// then Store hands it to the setter, which may still refuse it. ReadAll calls this only for
// channels in its set, and the others keep the settings they had.
void ReadChannel(TSettings& s, TSettingsReader& r, int ch) {
    const std::string sec = "Ch" + IntToStr(ch);
    auto storeFloat = [&](const char* key, Extended def, void (TSettings::*set)(int, Extended),
                          TLimits limits) {
        r.Store(sec, key, r.Float(sec, key, def, limits), def,
                [&](Extended v) { (s.*set)(ch, v); });
    };
    auto storeBool = [&](const char* key, bool def, void (TSettings::*set)(int, bool)) {
        r.Store(sec, key, r.Bool(sec, key, def), def, [&](bool v) { (s.*set)(ch, v); });
    };

    if (ch == 2) {
        // The word is read, but the second input always starts as a scope
        // input.
        (void)r.Text(sec, "MeasureMode", "Scope");
        r.Store(sec, "MeasureMode", ScopeMeasure, ScopeMeasure,
                [&](TCh2MeasureMode v) { s.SetAVOMeasureMode(v); });
    }
    storeBool("ShowChannel", true, &TSettings::SetShowChannel);
    storeBool("AutoRanging", true, &TSettings::SetAutoRanging);
    // Must be stored before Offset and SpectrumOffset, whose limits are worked out from the
    // sensitivity now held. A refused sensitivity is replaced by 0.2 first, so the offsets are
    // then measured against that.
    storeFloat("Sensitivity", kDefaultSensitivity, &TSettings::SetSensitivity, kSensitivities);
    storeFloat("DCLevel", 0, &TSettings::SetDCLevel, kDCLevels);
    const uint8_t coupling = r.Word(sec, "Coupling", kCouplingWords, "AC", uint8_t{0});
    r.Store(sec, "Coupling", coupling, uint8_t{0}, [&](uint8_t v) { s.SetCoupling(ch, v); });
    storeFloat("Gain", 1, &TSettings::SetGain, kDisplayGains);
    // Offsets in full scales of the channel's range as read.
    storeFloat("Offset", 0, &TSettings::SetOffset, FullScales(s.GetSensitivity(ch)));
    storeFloat("SpectrumGain", 1, &TSettings::SetSpectrumGain, kDisplayGains);
    storeFloat("SpectrumOffset", 0, &TSettings::SetSpectrumOffset,
               FullScales(s.GetSensitivity(ch)));
    r.Store(sec, "Invert", r.OnOff(sec, "Invert", false), false,
            [&](bool v) { s.SetInvert(ch, v); });
    storeFloat("UnitsOffset", 0, &TSettings::SetUnitsOffset, kUnitFactors);
    storeFloat("UnitsGain", 1, &TSettings::SetUnitsGain, kUnitFactors);
    storeFloat("SpectrumUnitsOffset", 0, &TSettings::SetSpectrumUnitsOffset, kUnitFactors);
    storeFloat("SpectrumUnitsGain", 1, &TSettings::SetSpectrumUnitsGain, kUnitFactors);
    r.Store(sec, "Units", r.Text(sec, "Units", "V"), std::string("V"),
            [&](const std::string& v) { s.SetUnits(ch, v); });
    storeBool("Probe x10", false, &TSettings::SetProbeX10);
    // Only "Lin" is linear; any other text that is present gives 1, logarithmic. No text is
    // faulty.
    const uint8_t axis = SameText(r.Text(sec, "Axis type", "Lin"), "Lin") ? 0 : 1;
    r.Store(sec, "Axis type", axis, uint8_t{0}, [&](uint8_t v) { s.SetAxisType(ch, v); });

    if (ch == 2) {
        // Starts from OhmRange2M and replaces it on an exact match: 20000 gives OhmRange20K, 300
        // matches nothing and stays OhmRange2M. A missing or faulty number is 0 and gives
        // OhmRange0R.
        const int64_t ohm = r.Int(sec, "OhmMeterSens", 0);
        uint8_t ohmRange = OhmRange2M;
        for (const TRangeNumber& n : kOhmRangeNumbers)
            if (n.Number == ohm) ohmRange = n.Range;
        r.Store(sec, "OhmMeterSens", ohmRange, uint8_t{OhmRange0R},
                [&](uint8_t v) { s.SetOhmMeterSens(static_cast<TOhmRanges>(v)); });
        // Here the store sits inside the match, so without a matching number no setter is called
        // and the range is left alone. The key is optional, and its absence is not reported.
        const int64_t amp = r.Int(sec, "AmpMeterSens", 0);
        for (const TRangeNumber& n : kAmpRangeNumbers)
            if (n.Number == amp)
                r.Store(sec, "AmpMeterSens", n.Range, n.Range,
                        [&](uint8_t v) { s.SetAmpMeterSens(static_cast<TAmpRanges>(v)); });
    }
}

// True when the pre-trigger samples that the value gives with the kind, sample
// frequency and record length now held lie within the record.
bool PreTrigFits(const TSettings& s, Extended value) {
    Extended samples;
    switch (s.ptPreTrigKind()) {
    case ptTime:
        samples = value * s.rSampleFrequency();
        break;
    case ptPercentage:
        samples = value / 100 * s.lRecordLength();
        break;
    default:
        samples = value;
        break;
    }
    // Tested before rounding, because an infinite or huge number has no valid 64-bit integer. The
    // limit of 1e12 is far above any record length, so no fitting value is lost.
    if (!std::isfinite(samples) || std::fabs(samples) > 1e12L) return false;
    const int64_t pre = Round(samples);
    return pre >= 0 && pre <= s.lRecordLength();
}

// Only the cursor type goes through a setter. The positions are written straight into the caller's
// table, so no setter can refuse them: sample numbers may be any 32-bit integer, values must lie
// within kCursorValues, and what fails becomes 0.
void ReadCursors(TSettings& s, TSettingsReader& r, const char* section,
                 void (TSettings::*setType)(TCursor2Type), TCursorTable& cursors) {
    const TCursor2Type type =
        r.Word(section, "CursorType", kCursorTypeWords, "NoCursors", ctNoCursors);
    r.Store(section, "CursorType", type, ctNoCursors, [&](TCursor2Type v) { (s.*setType)(v); });
    for (int ch = 1; ch <= 4; ++ch) {
        TCursorPositions& c = cursors[ch];
        c.LeftCursorSampleNr =
            static_cast<int32_t>(r.Int(section, CursorKey("LeftCursorSampleNr", ch), 0));
        c.RightCursorSampleNr =
            static_cast<int32_t>(r.Int(section, CursorKey("RightCursorSampleNr", ch), 0));
        c.LeftCursorVoltValue =
            r.Float(section, CursorKey("LeftCursorVoltValue", ch), 0, kCursorValues);
        c.RightCursorVoltValue =
            r.Float(section, CursorKey("RightCursorVoltValue", ch), 0, kCursorValues);
    }
}

// Some steps depend on earlier ones: the channels come before the trigger levels, the record
// length before PostSamples, and record length, sample frequency and kind before PreTrigValue.
// channelSet restricts only the ChN sections; trigger and cursor values are read for all four
// channels.
void ReadAll(TSettings& s, TSettingsReader& r, TMeasureMode channelSet) {
    using S = TSettings;
    // Setters of a whole-object value, guarded as the reader's Store.
    auto storeFloat = [&](const char* sec, const char* key, Extended def, void (S::*set)(Extended),
                          TLimits limits) {
        r.Store(sec, key, r.Float(sec, key, def, limits), def, [&](Extended v) { (s.*set)(v); });
    };
    auto storeInt = [&](const char* sec, const char* key, int32_t def, void (S::*set)(int32_t),
                        int64_t lo = INT32_MIN, int64_t hi = INT32_MAX) {
        r.Store(sec, key, static_cast<int32_t>(r.Int(sec, key, def, lo, hi)), def,
                [&](int32_t v) { (s.*set)(v); });
    };
    auto storeBool = [&](const char* sec, const char* key, bool def, void (S::*set)(bool)) {
        r.Store(sec, key, r.Bool(sec, key, def), def, [&](bool v) { (s.*set)(v); });
    };
    auto storeOnOff = [&](const char* sec, const char* key, bool def, void (S::*set)(bool)) {
        r.Store(sec, key, r.OnOff(sec, key, def), def, [&](bool v) { (s.*set)(v); });
    };
    auto storeText = [&](const char* sec, const char* key, void (S::*set)(const std::string&)) {
        r.Store(sec, key, r.Text(sec, key, ""), std::string(),
                [&](const std::string& v) { (s.*set)(v); });
    };
    // fallback does two jobs: it is the value for an unknown word and the one stored when the
    // setter refuses. It must be of the table's value type, because Word deduces T from both.
    auto storeWord = [&](const char* sec, const char* key, const auto& table,
                         std::string_view defWord, auto fallback, auto set) {
        r.Store(sec, key, r.Word(sec, key, table, defWord, fallback), fallback,
                [&](auto v) { (s.*set)(v); });
    };

    s.SetdtActiveDevice(r.Word("Common", "Active device", kDeviceWords, "None", dtNone));
    // Any other text than "ASCII" reads as binary, with no key named faulty.
    s.SetftDataFileType(SameText(r.Text("Common", "DataFileType", "ASCII"), "ASCII") ? ftASCII
                                                                                     : ftBinary);
    storeWord("Mode", "MeasureMode", kMeasureModeWords, "Ch1", mCh1, &S::SetmMeasureMode);
    storeWord("Mode", "MathMode", kMathModeWords, "None", mmNone, &S::SetmmMathMode);
    storeWord("Mode", "ReferenceMode", kReferenceModeWords, "None", rmNone, &S::SetrmReferenceMode);
    storeOnOff("Mode", "Scale References", true, &S::SetbScaleReferences);
    storeOnOff("Transient Recorder", "Show References", false, &S::SetbTransShowReferences);
    storeWord("Transient Recorder", "Scroll mode", kScrollModeWords, "Roll", tmRoll,
              &S::SettmTransScrollMode);
    storeBool("Transient Recorder", "AutoStart", false, &S::SetbTransAutoStart);
    storeText("Transient Recorder", "AutoDiskName", &S::SetsTransAutoDiskName);
    storeText("Transient Recorder", "AutoDiskDir", &S::SetsTransAutoDiskDir);
    storeBool("Oscilloscope", "AutoStart", false, &S::SetbScopeAutoStart);
    storeText("Oscilloscope", "AutoDiskName", &S::SetsScopeAutoDiskName);
    storeText("Oscilloscope", "AutoDiskDir", &S::SetsScopeAutoDiskDir);
    storeOnOff("Oscilloscope", "Envelope Mode", true, &S::SetbEnvelopeMode);
    storeInt("Oscilloscope", "Envelope Number", 0, &S::SetnEnvelopeNumber);
    storeWord("Spectrum Analyzer", "FFT Window", kWindowTypeWords, "Rectangle", wtRectangle,
              &S::SetwtWindowtype);
    storeOnOff("Spectrum Analyzer", "MaxValues", false, &S::SetbFFTMaxValues);

    // For a channel outside the set the old sensitivity stays in place, and the trigger limits
    // further down are then based on that one.
    for (int ch = 1; ch <= 4; ++ch)
        if (ChannelInSet(channelSet, ch)) ReadChannel(s, r, ch);

    // The upper limit keeps the value well within 32 bits, and the lower one excludes an empty
    // record, so the checks against the record length below always have some room.
    const int32_t length = static_cast<int32_t>(
        r.Int("Horizontal", "RecordLength", kDefaultRecordLength, 1, kMaxRecordLength));
    r.Store("Horizontal", "RecordLength", length, kDefaultRecordLength,
            [&](int32_t v) { s.SetlRecordLength(v); });
    storeFloat("Horizontal", "Gain", 1, &S::SetrHorGain, kDisplayGains);
    storeInt("Horizontal", "Offset", 0, &S::SetlHorOffset);
    // Remembers whether the file gave the number at all, since Int returns the same default for a
    // missing and for an unusable one. This decides below whether a value out of range counts as a
    // fault.
    const bool postGiven = r.Raw("Horizontal", "PostSamples").has_value();
    int64_t post = r.Int("Horizontal", "PostSamples", kDefaultRecordLength);
    // Brings the number into 0..record length. With a record of 256, a missing key gives 512 and
    // is quietly cut to 256, because a default is no mistake in the file; a given 300 is cut to
    // 256 too, but named as faulty.
    if (post < 0 || post > s.lRecordLength()) {
        post = std::clamp<int64_t>(post, 0, s.lRecordLength());
        if (postGiven) r.Faulty("Horizontal", "PostSamples");
    }
    r.Store("Horizontal", "PostSamples", static_cast<int32_t>(post), s.lRecordLength(),
            [&](int32_t v) { s.SetlPostSamples(v); });
    storeFloat("Horizontal", "SampleFrequency", kDefaultSampleFrequency, &S::SetrSampleFrequency,
               kSampleFrequencies);
    storeWord("Horizontal", "PreTrigKind", kPreTrigKindWords, "Percentage", ptPercentage,
              &S::SetptPreTrigKind);
    // The wide limits only keep absurd numbers out; the real test is PreTrigFits, since what is
    // allowed depends on the kind. A value of -5, for instance, passes here and is turned down
    // there. The default 0 gives 0 samples and always fits.
    Extended preTrig = r.Float("Horizontal", "PreTrigValue", 0, {-1e12L, 1e12L});
    if (!PreTrigFits(s, preTrig)) {
        preTrig = 0;
        r.Faulty("Horizontal", "PreTrigValue");
    }
    r.Store("Horizontal", "PreTrigValue", preTrig, Extended{0},
            [&](Extended v) { s.SetrPreTrigValue(v); });
    storeFloat("Transient Recorder", "Sampling time", 1, &S::SetrTransSampleTime, kSampleTimes);
    storeFloat("Spectrum Analyzer", "Gain", 1, &S::SetrSpectrumHorGain, kDisplayGains);
    // The first bin shown, of at most half the longest transform.
    storeInt("Spectrum Analyzer", "Offset", 0, &S::SetlSpectrumHorOffset, 0, kMaxSpectrumBins);

    // A name that is not in the list gives a negative index, and the source then stays as it was.
    // The value now held also serves as the default if the setter refuses. The trigger kind below
    // works the same way.
    const int source = IndexOfName(TrigSourceNames, r.Text("Trigger", "Source", "Ch1"));
    if (source >= 0)
        r.Store("Trigger", "Source", static_cast<TTrigSource>(source), s.tsTriggerSource(),
                [&](TTrigSource v) { s.SettsTriggerSource(v); });
    const int kind = IndexOfName(TrigKindNames, r.Text("Trigger", "Kind", "Rising"));
    if (kind >= 0)
        r.Store("Trigger", "Kind", static_cast<TTrigKind>(kind), s.tkTriggerKind(),
                [&](TTrigKind v) { s.SettkTriggerKind(v); });

    for (int ch = 1; ch <= 4; ++ch) {
        // A word gives an automatic kind, a number a fixed value.
        auto readKind = [&](const std::string& key, const auto& words, std::string_view defWord,
                            uint8_t defKind, void (S::*setKind)(int, uint8_t),
                            void (S::*setValue)(int, Extended)) {
            const std::string text = r.Text("Trigger", key, std::string(defWord));
            Extended value = 0;
            const TLimits limits = FullScales(s.GetSensitivity(ch));
            if (auto k = ValueOf(words, text)) {
                r.Store("Trigger", key, *k, defKind, [&](uint8_t v) { (s.*setKind)(ch, v); });
            } else if (TextToFloat(text, value) && value >= limits.Lo && value <= limits.Hi) {
                // Kind 0 marks a fixed value, so both kind and value have to be stored for a
                // number; with the kind left automatic the writer would put down a word and lose
                // the number.
                r.Store("Trigger", key, uint8_t{0}, defKind,
                        [&](uint8_t v) { (s.*setKind)(ch, v); });
                r.Store("Trigger", key, value, value, [&](Extended v) { (s.*setValue)(ch, v); });
            } else {
                r.Faulty("Trigger", key);
                r.Store("Trigger", key, defKind, defKind, [&](uint8_t v) { (s.*setKind)(ch, v); });
            }
        };
        readKind(ReplaceChannelMark("Ch# Level", ch), kLevelKindWords, "AutoLevelPeakPeak", 1,
                 &S::SetTrigLevelKind, &S::SetTrigLevel);
        readKind(ReplaceChannelMark("Ch# rHysteresis", ch), kHystKindWords, "AutoHystPeakPeak", 2,
                 &S::SetTrigHystKind, &S::SetTrigHysteresis);
        const std::string levelPct = ReplaceChannelMark("Ch# LevelPercentage", ch);
        // The limits 0..255 are those of uint8_t, so the cast cannot change the number: without
        // them 300 would turn into 44. Whether a value above 100 is acceptable is left to the
        // setter.
        r.Store("Trigger", levelPct, static_cast<uint8_t>(r.Int("Trigger", levelPct, 50, 0, 255)),
                uint8_t{50}, [&](uint8_t v) { s.SetTrigLevelPercentage(ch, v); });
        const std::string hystPct = ReplaceChannelMark("Ch# HystPercentage", ch);
        r.Store("Trigger", hystPct, static_cast<uint8_t>(r.Int("Trigger", hystPct, 10, 0, 255)),
                uint8_t{10}, [&](uint8_t v) { s.SetTrigHystPercentage(ch, v); });
    }
    storeFloat("Trigger", "TimeOut", 1, &S::SetrTrigTimeOut, kWaitTimes);
    storeFloat("Trigger", "DipTime", 1, &S::SetrTrigDipTime, kWaitTimes);

    s.SetnCurrAvgNumber(static_cast<int32_t>(r.Int("Mode", "Current average measurement", 0)));
    // The file holds the count: stored first as it is (the setter limits it
    // as an index), then replaced by the index of a count among the first
    // eight, else 0.
    const int32_t count = static_cast<int32_t>(r.Int("Mode", "AverageNumber", 0));
    int32_t index = 0;
    // Compares the count with entries 0 to 7 only. A count found in none of them leaves index 0,
    // without a fault.
    for (int i = 0; i <= 7; ++i)
        if (AveragingNumbers[i] == count) index = i;
    r.Store("Mode", "AverageNumber", count, 0, [&](int32_t v) { s.SetnAveragingNumber(v); });
    r.Store("Mode", "AverageNumber", index, 0, [&](int32_t v) { s.SetnAveragingNumber(v); });
    storeInt("Spectrum Analyzer", "MaxNrHarmonics", 100, &S::SetnNrHarmonics);
    storeWord("Spectrum Analyzer", "THDPresentation", kTHDWords, "dB", tpdB,
              &S::SetTHDPresentation);

    ReadCursors(s, r, "Oscilloscope", &S::SetctScopeCursorType, s.ScopeCursors());
    ReadCursors(s, r, "Transient Recorder", &S::SetctTransCursorType, s.TransCursors());
    storeWord("Spectrum Analyzer", "Axis type", kSpectrumAxisWords, "Lin", atLinear,
              &S::SetatSpectrumHorAxisType);
    ReadCursors(s, r, "Spectrum Analyzer", &S::SetctSpectrumCursorType, s.SpectrumCursors());

    s.SetMeasureMoment(r.Moment("Common", "MeasureMoment"));
    s.SetVoltLogStartMoment(r.Moment("Voltmeter", "LogStartMoment"));
    s.SetVoltLogStopMoment(r.Moment("Voltmeter", "LogStopMoment"));
    // These are references to the lines inside the settings, filled in place without setters. The
    // order must be that of kCommentSections.
    TCommentLines* comments[] = {&s.sScopeComment(), &s.sTransComment(), &s.sSpectrumComment()};
    for (int i = 0; i < 3; ++i)
        for (int line = 1; line <= 3; ++line)
            (*comments[i])[line] = r.Text(kCommentSections[i], "Comment" + IntToStr(line), "");

    storeWord("Mode", "AcquisitionMode", kAcquisitionWords, "Continuous", amContinuous,
              &S::SetamAcquisitionMode);
    // Only "On" switches the indicators on, the opposite of OnOff, where everything but "Off"
    // does.
    s.SetbScopeShowRiseTime(SameText(r.Text("Oscilloscope", "Rise time indicators", "Off"), "On"));
    storeWord("Transient Recorder", "Axis type", kTimebaseWords, "Sample time", afSampleTime,
              &S::SetafTransTimebase);
    // The limits are those of uint16_t, so the cast keeps the number as read.
    s.SetwHardwareResolution(static_cast<uint16_t>(
        r.Int("Common", "HardwareResolution", kDefaultResolution, 0, UINT16_MAX)));
}

} // namespace

// ---------------------------------------------------------------- TSettings

bool TSettings::WriteSettingsFile(const std::string& name) {
    try {
        // Built afresh: nothing of an earlier content survives (the old file
        // is not even read), and it is replaced only once the new one is
        // complete.
        TMemIniFile ini(name, TMemIniFile::StartEmpty);
        // A throw in here skips UpdateFile, so a half-filled set of values does not reach the
        // file.
        WriteAll(*this, ini);
        ini.UpdateFile();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Writes into an ini object that belongs to the caller. It is neither emptied first nor updated
// afterwards: a key that is left out keeps what the object held, saving is up to the caller, and
// after false some keys may already be changed.
bool TSettings::WriteSettingsFile(TCustomIniFile& ini) const {
    try {
        WriteAll(*this, ini);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Returns true only when no key was faulty; missing keys do not count. false does not mean that
// nothing was read: the usable values are stored, and faulty ones have in general been replaced by
// their defaults. Both lists are emptied first, so results of separate calls do not mix.
bool TSettings::ReadSettingsFile(const std::string& name, TMeasureMode channelSet,
                                 std::vector<std::string>& faultyKeys,
                                 std::vector<std::string>* missingKeys) {
    faultyKeys.clear();
    if (missingKeys) missingKeys->clear();
    // Notification stays off while the settings are only partly read. Every exception derived from
    // std::exception is caught below, so that control reaches EnableNotification.
    DisableNotification();
    try {
        std::unique_ptr<TMemIniFile> ini;
        try {
            ini = std::make_unique<TMemIniFile>(name);
        } catch (const EIniFileException&) {
            // There but unreadable: every value takes its default.
            faultyKeys.push_back(name);
            ini = std::make_unique<TMemIniFile>("");
        }
        TSettingsReader reader(*ini, faultyKeys, missingKeys);
        ReadAll(*this, reader, channelSet);
    } catch (const std::exception&) {
        // Reached when an exception gets past Store, for example from a setter called directly.
        // Reading stops there and what was already stored remains. The entry is the file's name,
        // not a "Section/Key" name, which tells a caller that the reading as a whole failed.
        faultyKeys.push_back(name);
    }
    // The areas are marked after success and failure alike, since even a failed reading may have
    // changed settings, and while notification is still off.
    for (int area : {1, 2, AreaTimeBase, AreaTrigger})
        FbAreaChanged[area] = true;
    EnableNotification();
    return faultyKeys.empty();
}

// Changes only the three comment lines of one device in a file. Unlike WriteSettingsFile it opens
// the file with its content, so the other keys are carried over when it is written back. The lines
// come from this object, not from the file.
bool TSettings::WriteComments(const std::string& name, TDeviceType device) {
    const TCommentLines* lines;
    const char* section;
    switch (device) {
    case dtScope:
        lines = &FsScopeComment;
        section = "Oscilloscope";
        break;
    case dtTrans:
        lines = &FsTransComment;
        section = "Transient Recorder";
        break;
    case dtSpectrum:
        lines = &FsSpectrumComment;
        section = "Spectrum Analyzer";
        break;
    // The remaining devices, such as the voltmeter, have no comment lines. This counts as success,
    // and the file is not touched.
    default:
        return true;
    }
    try {
        TMemIniFile ini(name);
        WriteCommentLines(ini, section, *lines);
        ini.UpdateFile();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Tells why a file cannot serve as a settings file, or gives nothing when it can. It looks only
// for the file and its main sections; single keys and values are judged by ReadSettingsFile.
std::optional<TFailReason> SettingsFileFault(const std::string& name) {
    try {
        // Asked first, so that a folder is reported as a folder, whatever FileExists would make of
        // it.
        if (DirectoryExists(name)) return TFailReason::IsFolder;
        if (!FileExists(name)) return TFailReason::NotFound;
        const TMemIniFile ini(name);
        // WriteAll puts at least one key into each of these four sections whatever the settings
        // are, so a file it wrote in full has them all. An ini file of another kind fails at the
        // first one it lacks.
        for (const char* section : {"Common", "Mode", "Horizontal", "Trigger"})
            if (!ini.SectionExists(section)) return TFailReason::Unusable;
        return std::nullopt;
    } catch (const std::exception& e) {
        return FailReasonOf(e);
    }
}

} // namespace kardeno
