// The voltmeter's settings sections (plain routines on TVoltFileState and
// the window side that applies a file through the window's commands), the
// indicator scales and the display settings applied to the window.
#include "instruments/voltmeter/subvolt.h"

#include "components/numedit.h"
#include "core/iniconst.h"
#include "core/services.h"
#include "driver/adkx520.h"
#include "instruments/voltmeter/displset.h"
#include "instruments/voltmeter/hystdial.h"
#include "instruments/voltmeter/voltmeter.h"
#include "menucore/menucore.h"
#include "platform/inifiles.h"
#include "platform/scopeexit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

// ---------------------------------------------------------------------------
// Settings files.

namespace kardeno {

namespace {

// Holds the keys that apply to the whole voltmeter. The settings of each single display go to the
// sections named by VoltDisplaySection.
constexpr std::string_view kVoltSection = "Voltmeter";

// Takes the word column out of a name table at compile time and keeps the order. A word's index is
// therefore its table position, which is the number the settings records store and the readers
// cast back.
template <size_t N>
constexpr std::array<std::string_view, N> Words(const std::array<TVoltWord, N>& t) {
    std::array<std::string_view, N> words{};
    for (size_t i = 0; i < N; ++i)
        words[i] = t[i].Word;
    return words;
}

constexpr auto kMeasurementWords = Words(MeasurementNames);
constexpr auto kDisplayValueWords = Words(DisplayValueNames);
constexpr auto kSoundDeviceWords = Words(SoundDeviceNames);
constexpr auto kUnitWords = Words(UnitNames);

// Index of the first word equal to text without regard to case; -1 for none.
template <size_t N>
int WordIndex(const std::array<std::string_view, N>& words, std::string_view text) {
    return IndexOfName(std::span<const std::string_view>(words), 0, text);
}

// An index outside the table gives the first word, so a key is written with a word the reader
// knows even when the stored number is out of range: -1 and N both give words[0].
template <size_t N>
std::string_view WordOf(const std::array<std::string_view, N>& words, int index) {
    return index >= 0 && index < static_cast<int>(N) ? words[static_cast<size_t>(index)] : words[0];
}

// The sizes are compared first because std::equal runs over the length of a and would read past a
// shorter b. The casts to unsigned char are needed since tolower is undefined for negative char
// values.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A value outside [low, high] (or not a number) reads as fallback.
Extended Within(Extended value, Extended low, Extended high, Extended fallback) {
    // Both comparisons are false for a NaN, which is how it ends at the fallback. A value out of
    // range is replaced and not clamped: a gain of 20000 with limits of ±10000 and fallback 1
    // gives 1.
    return value >= low && value <= high ? value : fallback;
}

// Only the listed tones pass; any other number gives 0. The comparison is made on the 32-bit value
// before narrowing, because 65636 cut to 16 bits would pass as 100.
uint16_t ToneFrequency(int32_t value) {
    for (int32_t f : {0, 100, 200, 500, 1000, 2000, 5000, 10000})
        if (value == f) return static_cast<uint16_t>(f);
    return 0;
}

} // namespace

// The number is stored as text from FloatToStr; ReadFloatKey is the counterpart that parses it
// with TextToFloat.
void WriteFloatKey(TCustomIniFile& ini, std::string_view section, std::string_view key,
                   Extended value) {
    ini.WriteString(section, key, FloatToStr(value));
}

void WriteBooleanWord(TCustomIniFile& ini, std::string_view section, std::string_view key,
                      bool flag) {
    ini.WriteString(section, key, flag ? "True" : "False");
}

// The default serves twice: as the text of a missing key, and as the result when the text is there
// but is no number. No range is checked here, so callers that need limits wrap the call in Within.
Extended ReadFloatKey(const TCustomIniFile& ini, std::string_view section, std::string_view key,
                      Extended defaultValue) {
    Extended value = 0;
    const std::string text = ini.ReadString(section, key, FloatToStr(defaultValue));
    return TextToFloat(text, value) ? value : defaultValue;
}

// Only the word "False", in any case, reads as false. Any other text that is present, such as "0"
// or "no", reads as true, even where the default is false.
bool ReadBooleanWord(const TCustomIniFile& ini, std::string_view section, std::string_view key,
                     bool defaultValue) {
    return !EqualsNoCase(ini.ReadString(section, key, defaultValue ? "True" : "False"), "False");
}

// The display number stands before the channel, the reverse of the Displays[c][d] indexing:
// channel 1, display 2 is "Voltmeter display 2,1". Writer and reader both build the name here, so
// changing it would orphan the settings in saved files.
std::string VoltDisplaySection(int d, int c) {
    return "Voltmeter display " + std::to_string(d) + "," + std::to_string(c);
}

// The keys are set in the memory copy first, and UpdateFile then writes them out in one go;
// without that last call nothing would reach the file.
void WriteVoltmeterSections(const std::string& fileName, const TVoltFileState& s,
                            int channelCount) {
    TMemIniFile ini(fileName);
    WriteVoltmeterSections(ini, s, channelCount);
    ini.UpdateFile();
}

// Writes into an ini object the caller owns and does not flush it. Key names, words and section
// names must stay in step with ReadVoltmeterSections, which falls back to a default for any key it
// does not find.
void WriteVoltmeterSections(TCustomIniFile& ini, const TVoltFileState& s, int channelCount) {
    const std::string_view v = kVoltSection;
    WriteFloatKey(ini, v, "Time", s.rMeasuringTime);
    // The automatic range is tested first, so it wins if both flags are set. The rate is written
    // as a number only when neither flag is set, and the reader tells the three cases apart by the
    // text alone.
    ini.WriteString(v, "Frequency range",
                    s.bAutoFrequencyRange    ? std::string("Auto")
                    : s.bScopeFrequencyRange ? std::string("Scope")
                                             : FloatToStr(s.rSampleFrequency));
    WriteBooleanWord(ini, v, "Normal dutycycle", s.bNormalDutyCycle);
    WriteBooleanWord(ini, v, "Mean values", s.bMeanValues);
    WriteBooleanWord(ini, v, "Fast measuring", s.bFastMeasuring);
    ini.WriteInteger(v, "Low sound", s.wLowSound);
    ini.WriteInteger(v, "High sound", s.wHighSound);
    ini.WriteInteger(v, "Pass sound", s.wPassSound);
    ini.WriteInteger(v, "Fail sound", s.wFailSound);
    ini.WriteString(v, "Sound device", WordOf(kSoundDeviceWords, s.bySoundDevice));

    // The cap of 4 keeps c inside the channels the settings arrays hold. A count of 0 still writes
    // the common section above, but no display sections.
    for (int c = 1; c <= std::min(channelCount, 4); ++c)
        for (int d = 1; d <= 3; ++d) {
            const TVoltDisplaySettings& r = s.Displays[c][d];
            const std::string section = VoltDisplaySection(d, c);
            ini.WriteString(section, "Measurement", WordOf(kMeasurementWords, r.byMeasurement));
            WriteFloatKey(ini, section, "Units gain", r.rUnitsGain);
            // Word 12 stands for the user-defined unit, whose stored number is a separate
            // constant. Other numbers are capped at 11 so that none can read back as user-defined,
            // and a negative one becomes the first word through WordOf.
            ini.WriteString(section, "Units of measure",
                            WordOf(kUnitWords, r.nUnitsOfMeasure == kUserDefinedUnit
                                                   ? 12
                                                   : std::min(r.nUnitsOfMeasure, 11)));
            // An empty text has no key; one left from an earlier save would
            // read back as the text.
            if (!r.sUnitsOfMeasure.empty())
                ini.WriteString(section, "Units of measure string", r.sUnitsOfMeasure);
            else if (ini.ValueExists(section, "Units of measure string"))
                ini.DeleteKey(section, "Units of measure string");
            WriteFloatKey(ini, section, "Impedance", r.rImpedance);
            WriteBooleanWord(ini, section, "Relative measuring", r.bRelativeMeasuring);
            WriteFloatKey(ini, section, "Relative value", r.rRelativeValue);
            WriteFloatKey(ini, section, "Low value", r.rLowValue);
            WriteFloatKey(ini, section, "High value", r.rHighValue);
            ini.WriteString(section, "Display measure value",
                            WordOf(kDisplayValueWords, r.byDisplayValue));
            ini.WriteInteger(section, "Numbers precision", r.nNumbersPrecision);
            WriteBooleanWord(ini, section, "Show display", r.bShowDisplay);
            WriteBooleanWord(ini, section, "Show indicator", r.bShowIndicator);
            WriteFloatKey(ini, section, "Min value", r.rMinValue);
            WriteFloatKey(ini, section, "Max value", r.rMaxValue);
            WriteFloatKey(ini, section, "Hysteresis", r.rHysteresis);
        }
}

// Fills s in place and returns apart what must go through the window's commands: measuring time,
// frequency range, duty cycle, mean values and fast measuring. The caller must pass s already
// filled, since an unknown word for a measurement, unit, display value or sound device leaves that
// field as it was.
TVoltFileRequest ReadVoltmeterSections(const std::string& fileName, TVoltFileState& s,
                                       int channelCount, bool wavAvailable, bool midiOpen) {
    // The file read once, so that every key comes from the same content; a
    // missing or unreadable file reads as empty.
    TMemIniFile ini("");
    try {
        // If this throws, ini stays empty and the reading goes on, so a missing file sets the
        // defaults below and does not leave the current settings in place.
        ini.LoadFromBytes(ReadFileBytes(fileName));
    } catch (const EInOutError&) {
    }
    for (int c = 1; c <= std::min(channelCount, 4); ++c)
        for (int d = 1; d <= 3; ++d) {
            TVoltDisplaySettings& r = s.Displays[c][d];
            const std::string section = VoltDisplaySection(d, c);
            // A missing key and an unknown word differ here: the first reads as "True RMS", the
            // second gives -1 and keeps the measurement already in r.
            const int m =
                WordIndex(kMeasurementWords, ini.ReadString(section, "Measurement", "True RMS"));
            if (m >= 0) r.byMeasurement = static_cast<uint8_t>(m);
            r.rUnitsGain = Within(ReadFloatKey(ini, section, "Units gain", 1), -10000, 10000, 1);
            // Undoes the mapping of the writer: word 12 becomes kUserDefinedUnit, 0 to 11 are the
            // unit numbers themselves, and an unknown word changes nothing.
            const int u =
                WordIndex(kUnitWords, ini.ReadString(section, "Units of measure", "Volt"));
            if (u == 12)
                r.nUnitsOfMeasure = kUserDefinedUnit;
            else if (u >= 0)
                r.nUnitsOfMeasure = u;
            // A missing key clears the text, which is why the writer can leave the key out for an
            // empty one. The limit of 20 also holds for files edited by hand.
            r.sUnitsOfMeasure =
                VoltLimitText(ini.ReadString(section, "Units of measure string", ""), 20);
            // The lower bound above zero matters because VoltBaseRange divides by the impedance
            // for the dBm and power ranges.
            r.rImpedance =
                Within(ReadFloatKey(ini, section, "Impedance", 600), 0.00001L, 20000, 600);
            r.bRelativeMeasuring = ReadBooleanWord(ini, section, "Relative measuring", false);
            r.rRelativeValue = ReadFloatKey(ini, section, "Relative value", 0);
            r.rLowValue = ReadFloatKey(ini, section, "Low value", -20);
            r.rHighValue = ReadFloatKey(ini, section, "High value", 20);
            const int k = WordIndex(kDisplayValueWords,
                                    ini.ReadString(section, "Display measure value", "Ch1"));
            if (k >= 0) r.byDisplayValue = static_cast<uint8_t>(k);
            // Anything outside 0 to 6 becomes 6, so a stored 9 or -1 gives the same result as a
            // missing key.
            const int32_t precision = ini.ReadInteger(section, "Numbers precision", 6);
            r.nNumbersPrecision = precision >= 0 && precision <= 6 ? precision : 6;
            r.bShowDisplay = ReadBooleanWord(ini, section, "Show display", true);
            r.bShowIndicator = ReadBooleanWord(ini, section, "Show indicator", true);
            // Without a stored extreme the held values start from the reset constants.
            r.rMinValue = ReadFloatKey(ini, section, "Min value", kHeldMinReset);
            r.rMaxValue = ReadFloatKey(ini, section, "Max value", kHeldMaxReset);
            r.rHysteresis = Within(ReadFloatKey(ini, section, "Hysteresis", 3), 1, 1000, 3);
        }

    const std::string_view v = kVoltSection;
    s.wLowSound = ToneFrequency(ini.ReadInteger(v, "Low sound", 0));
    s.wHighSound = ToneFrequency(ini.ReadInteger(v, "High sound", 0));
    s.wPassSound = ToneFrequency(ini.ReadInteger(v, "Pass sound", 0));
    s.wFailSound = ToneFrequency(ini.ReadInteger(v, "Fail sound", 0));
    // A WAV or MIDI choice falls back to the speaker, number 0, when its device is not there now.
    // An unknown word reaches the default branch and leaves the device the caller passed in.
    switch (WordIndex(kSoundDeviceWords, ini.ReadString(v, "Sound device", "PC Speaker"))) {
    case 0:
        s.bySoundDevice = 0;
        break;
    case 1:
        s.bySoundDevice = wavAvailable ? 1 : 0;
        break;
    case 2:
        s.bySoundDevice = midiOpen ? 2 : 0;
        break;
    default:
        break;
    }

    TVoltFileRequest q;
    q.rMeasuringTime = ReadFloatKey(ini, v, "Time", 1);
    const std::string range = ini.ReadString(v, "Frequency range", "Auto");
    if (EqualsNoCase(range, "Scope")) {
        q.Range = TVoltFrequencyRange::Scope;
    } else if (!EqualsNoCase(range, "Auto") && TextToFloat(range, q.rFrequency)) {
        q.Range = TVoltFrequencyRange::Fixed;
    } else {
        q.Range = TVoltFrequencyRange::Auto; // also a text that is no number
        q.rFrequency = 0;
    }
    q.bNormalDutyCycle = ReadBooleanWord(ini, v, "Normal dutycycle", true);
    // These two flags are tested the other way round from ReadBooleanWord: only "True" counts as
    // true, so a text such as "yes" reads as false here.
    q.bMeanValues = EqualsNoCase(ini.ReadString(v, "Mean values", "True"), "True");
    q.bFastMeasuring = EqualsNoCase(ini.ReadString(v, "Fast measuring", "False"), "True");
    return q;
}

// Finds the entry at or below f in a table that must rise. Every limit is lowered by 1e-6 so that
// rounding in the text form does not cost a step: with 1000, 2000, 5000, both 1999.9999999 and
// 3000 give item 1. What no interval takes gives the last item, and an empty table gives -1.
int VoltFrequencyItem(Extended f, const Extended* frequencies, int count) {
    if (count <= 0) return -1;
    for (int k = 0; k <= count - 2; ++k)
        if (frequencies[k] - 1e-6L <= f && f < frequencies[k + 1] - 1e-6L) return k;
    return count - 1;
}

// ---------------------------------------------------------------------------
// Indicator scales.

Extended MinOfFour(const std::array<Extended, 4>& v) {
    // A NaN in a later place never compares smaller and is passed over, but one in the first place
    // stays as the result. MaxOfFour behaves the same way.
    Extended m = v[0];
    for (size_t i = 1; i < 4; ++i)
        if (v[i] < m) m = v[i];
    return m;
}

Extended MaxOfFour(const std::array<Extended, 4>& v) {
    Extended m = v[0];
    for (size_t i = 1; i < 4; ++i)
        if (v[i] > m) m = v[i];
    return m;
}

// Gives the scale ends of one measurement for full scale r, impedance z and sample rate fs. The
// gain is applied last to both ends, so a negative gain swaps them: ±1 with gain -2 gives Low 2
// and High -2. VoltDisplayRange puts them back in order.
TVoltRange VoltBaseRange(uint8_t measurement, Extended r, Extended gain, Extended z, Extended fs,
                         int bits) {
    TVoltRange b{0, 1};
    switch (measurement) {
    case mkTrueRms:
        b = {0, r};
        break;
    case mkPeakPeak:
        // A signal may swing from -r to r, so its peak-to-peak value can reach twice the full
        // scale.
        b = {0, 2 * r};
        break;
    case mkMean:
    case mkMax:
    case mkMin:
    case mkMoment:
        b = {-r, r};
        break;
    case mkDbm: {
        // Zero volts has no logarithm, so the low end is taken at one step of the converter. With
        // r = 1, z = 600 and 8 bits the step is 1/128, and the scale runs from about -39.9 to 2.2
        // dBm before the gain.
        const Extended step = r / std::pow(2.0L, std::clamp(bits, 1, 32) - 1);
        b = {10 * std::log10(1000 * step * step / z), 10 * std::log10(1000 * r * r / z)};
        break;
    }
    case mkPower:
        b = {0, r * r / z};
        break;
    case mkCrest:
        b = {0, 2};
        break;
    case mkFrequency:
        // Half the sample rate is the highest frequency that sampling can tell apart.
        b = {0, fs / 2};
        break;
    case mkDutyCycle:
        b = {0, 100};
        break;
    default:
        break;
    }
    return {b.Low * gain, b.High * gain};
}

namespace {

// Corners of a ratio a / b over a's and b's ranges. A divisor bound within
// 1e-6 of zero is left out: its two corners take the value of a corner of
// the other bound.
bool RatioCorners(TVoltRange a, TVoltRange b, std::array<Extended, 4>& c) {
    const bool lowSmall = std::fabs(b.Low) <= 1e-6L, highSmall = std::fabs(b.High) <= 1e-6L;
    // With both divisor bounds near zero there is nothing to divide by; c is left untouched and
    // the caller puts in a scale of 0 to 1.
    if (lowSmall && highSmall) return false;
    // For a from 0 to 10 and b from 0 to 5 the corners become 0, 0, 0 and 2, which gives a scale
    // of 0 to 2 with no division by the zero bound.
    if (lowSmall) {
        const Extended first = a.Low / b.High;
        c = {first, a.Low / b.High, first, a.High / b.High};
    } else if (highSmall) {
        const Extended first = a.Low / b.Low;
        c = {first, first, a.High / b.Low, first};
    } else {
        c = {a.Low / b.Low, a.Low / b.High, a.High / b.Low, a.High / b.High};
    }
    return true;
}

// Decibels between the larger end of m and one converter step of the other range. With both ranges
// ±1 and 8 bits, the step is 2/128 and the result 20·log10(64), about 36.1 dB. The absolute value
// keeps a negative end out of the logarithm.
Extended LogSpan(TVoltRange m, TVoltRange step, int bits) {
    const Extended top = std::fabs(m.Low) > std::fabs(m.High) ? m.Low : m.High;
    const Extended s = (step.High - step.Low) / std::pow(2.0L, bits - 1);
    return 20 * std::log10(std::fabs(top / s));
}

} // namespace

// Works out the scale a display needs by combining the range ends of both channels and taking the
// smallest and largest result. All four corners are needed because signs can put an extreme on any
// of them: ±1 times 0 to 2 has its low end, -2, at ch1.Low * ch2.High.
TVoltRange VoltDisplayRange(const TVoltDisplaySettings& r, TVoltRange own, TVoltRange ch1,
                            TVoltRange ch2, int bits) {
    // The display's own range is the starting value, so kinds without a case below keep it. It
    // still passes through the minimum and maximum, which restores the order after a negative
    // gain.
    std::array<Extended, 4> c{own.Low, own.High, own.Low, own.High};
    switch (r.byDisplayValue) {
    case dvProduct:
        c = {ch1.Low * ch2.Low, ch1.Low * ch2.High, ch1.High * ch2.Low, ch1.High * ch2.High};
        break;
    case dvRatio12:
        if (!RatioCorners(ch1, ch2, c)) c = {0, 1, 0, 1};
        break;
    case dvRatio21:
        if (!RatioCorners(ch2, ch1, c)) c = {0, 1, 0, 1};
        break;
    case dvDifference12:
        c = {ch1.Low - ch2.Low, ch1.Low - ch2.High, ch1.High - ch2.Low, ch1.High - ch2.High};
        break;
    case dvDifference21:
        c = {ch2.Low - ch1.Low, ch2.High - ch1.Low, ch2.Low - ch1.High, ch2.High - ch1.High};
        break;
    case dvSum:
        c = {ch1.Low + ch2.Low, ch1.Low + ch2.High, ch1.High + ch2.Low, ch1.High + ch2.High};
        break;
    case dvLog12: {
        const Extended t = LogSpan(ch1, ch2, bits);
        // The scale is symmetric about 0 dB. Each value is given twice only to fill the four
        // places, and the sign of t does not matter after the sorting.
        c = {t, t, -t, -t};
        break;
    }
    case dvLog21: {
        const Extended t = LogSpan(ch2, ch1, bits);
        c = {t, t, -t, -t};
        break;
    }
    default:
        break;
    }
    TVoltRange range{MinOfFour(c), MaxOfFour(c)};
    // The scale moves with the reading, which is shown less the reference: 0 to 5 with a reference
    // of 2 becomes -2 to 3. This comes after the combination, so the reference counts in the
    // combined unit.
    if (r.bRelativeMeasuring) {
        range.Low -= r.rRelativeValue;
        range.High -= r.rRelativeValue;
    }
    return range;
}

// Finds the most decimals, up to figures, at which the range still stays within a number of counts
// that doubles with each bit above 8. At 8 bits there are 800 counts: a range of 8 with 3 figures
// gives 2 decimals, since 8·100 fits and 8·1000 does not. Crest always has 2, and the other kinds
// that are no voltage take figures as it is.
int VoltAutoDecimals(uint8_t measurement, Extended range, int figures, int bits) {
    figures = std::clamp(figures, 0, 18);
    if (measurement == mkCrest) return 2;
    const bool volts = measurement == mkTrueRms || measurement == mkPeakPeak ||
                       measurement == mkMean || measurement == mkMax || measurement == mkMin ||
                       measurement == mkMoment;
    range = std::fabs(range);
    // The test is written as !(range > 0) so that a NaN is caught along with zero.
    if (!volts || !(range > 0) || !std::isfinite(range)) return figures;
    // The tiny surplus lets a range that lands exactly on the limit pass in spite of rounding,
    // such as 0.8·1000 against 800.
    const Extended counts = 800 * std::pow(2.0L, std::clamp(bits, 8, 24) - 8) * (1 + 1e-9L);
    int decimals = 0;
    while (decimals < figures && range * std::pow(10.0L, decimals + 1) <= counts)
        ++decimals;
    return decimals;
}

// Scales the value by the prefix exponent and drops needless zeros. For 2500 with exponent 3 and 2
// decimals, "2.50" becomes "2.5"; 2000 goes through "2.00" and "2." to "2".
std::string VoltScaleLabel(Extended value, const std::string& unit, int exponent, int decimals) {
    std::string text = FloatToFixed(static_cast<uint8_t>(std::clamp(decimals, 0, 18)),
                                    value / std::pow(10.0L, exponent));
    // Zeros are stripped only after a decimal point; without this test "100" would shrink to "1".
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    // A small negative value rounds to "-0.00", which the stripping turns into "-0", so this test
    // must come after it.
    if (text == "-0") text = "0";
    return unit.empty() ? text : text + " " + unit;
}

// The first call is made only for the exponent it leaves in e; its text is dropped. The second
// formats with the figures shifted by that exponent, held at 0 from below: f = 2 with e = -3 asks
// for 0.
std::string VoltRangeText(Extended v, int f, const std::string& unit) {
    int e = 0;
    FormatSIValue(f, v, e);
    return FormatSIValue(std::max(0, f + e), v) + unit;
}

} // namespace kardeno

// ---------------------------------------------------------------------------
// The window side of the settings files, the indicators and the display
// settings.

namespace kardeno {

TSettings* VoltLiveSettings() {
    TLauncherServices* s = LauncherServices();
    return s ? s->Setting : nullptr;
}

TKX520* VoltInstrument() {
    TLauncherServices* s = LauncherServices();
    return s ? s->Hardware : nullptr;
}

std::string VoltAppText(int32_t offset) {
    TLauncherServices* s = LauncherServices();
    return s && s->Texts ? s->Texts->AppTextAt(offset) : std::string();
}

namespace {

// Without an instrument the window works as for two channels. The clamp keeps the loops that use
// this count within the four channels of the arrays.
int Channels() {
    const TKX520* driver = VoltInstrument();
    return std::clamp<int>(driver ? driver->nChannels : 2, 0, 4);
}

const TLanguageTexts* Texts() {
    TLauncherServices* s = LauncherServices();
    return s && s->Texts ? s->Texts.get() : nullptr;
}

TMenuItem* MenuItem(TVoltMeter* v, int top, int item) {
    return MenuItemAt(v->MainMenu, {top, item});
}

} // namespace

// Changes of the time should go through here, since writing the field alone would leave the
// hysteresis item out of step. The item is enabled below half a second: 0.2 enables it, 0.5 does
// not.
void VoltSetMeasuringTime(TVoltMeter* v, Extended seconds) {
    v->rMeasuringTime = seconds;
    if (TMenuItem* hysteresis = MenuItem(v, 6, 1)) hysteresis->SetEnabled(seconds < 0.5);
}

// Collects a copy of the state spread over the analysis, the window and the live settings. Saving
// writes it out, and loading uses it as the base for fields the file leaves alone. Without live
// settings the sample rate keeps the default of the record.
TVoltFileState VoltFileState(TVoltMeter* v) {
    TVoltFileState s;
    const TVoltAnalysis& a = v->Analysis;
    s.Displays = a.DisplaySettings;
    s.rMeasuringTime = v->rMeasuringTime;
    s.bAutoFrequencyRange = v->bAutoFrequencyRange();
    s.bScopeFrequencyRange = v->bScopeFrequencyRange();
    if (const TSettings* live = VoltLiveSettings()) s.rSampleFrequency = live->rSampleFrequency();
    s.bNormalDutyCycle = v->bNormalDutyCycle;
    s.bMeanValues = a.bMeanValues;
    s.bFastMeasuring = a.bFastMeasuring;
    s.wLowSound = a.wLowSound;
    s.wHighSound = a.wHighSound;
    s.wPassSound = a.wPassSound;
    s.wFailSound = a.wFailSound;
    s.bySoundDevice = a.bySoundDevice;
    return s;
}

void SaveVoltmeterSettings(TVoltMeter* v, const std::string& fileName) {
    if (!v) return;
    WriteVoltmeterSections(fileName, VoltFileState(v), Channels());
}

// The caller owns ini and has to flush it; the overload with a file name does that through its own
// ini object.
void SaveVoltmeterSettings(TVoltMeter* v, TCustomIniFile& ini) {
    if (!v) return;
    WriteVoltmeterSections(ini, VoltFileState(v), Channels());
}

// Loads in two stages: plain values are copied into the analysis, then the returned request is
// carried out through the window's setters and menu commands, which keep menus and state together.
// The refreshes come last because they depend on both.
void LoadVoltmeterSettings(TVoltMeter* v, const std::string& fileName) {
    if (!v) return;
    // Starting from the current state is required, as the reader leaves fields with unknown words,
    // and channels beyond the count, unchanged.
    TVoltFileState s = VoltFileState(v);
    const int channels = Channels();
    const TVoltFileRequest q =
        ReadVoltmeterSections(fileName, s, channels, v->nWavDevice >= 0, v->hMidiOut != 0);
    TVoltAnalysis& a = v->Analysis;
    a.DisplaySettings = s.Displays;
    for (int c = 1; c <= channels; ++c)
        for (int d = 1; d <= 3; ++d) {
            const TVoltDisplaySettings& r = a.DisplaySettings[c][d];
            if (TVoltDisplay* display = v->DisplayGroups[c][d].Display)
                display->SetRelMeasCaption(r.bRelativeMeasuring ? "R" : "");
            // A display of a held extreme goes on from the stored value and not from whatever the
            // result held before the load.
            if (r.byDisplayValue == dvMin) a.DisplayResult[c][d].Value = r.rMinValue;
            if (r.byDisplayValue == dvMax) a.DisplayResult[c][d].Value = r.rMaxValue;
        }
    a.wLowSound = s.wLowSound;
    a.wHighSound = s.wHighSound;
    a.wPassSound = s.wPassSound;
    a.wFailSound = s.wFailSound;
    a.bySoundDevice = s.bySoundDevice;

    VoltSetMeasuringTime(v, q.rMeasuringTime);

    // All ticks are cleared first because VoltApplyDisplaySettings goes by the first ticked item;
    // an old tick higher up would win over the new choice.
    TMenuItem* range = v->FrequencyRangeMenu();
    for (int i = 0; i < range->Count(); ++i)
        range->Items(i)->SetChecked(false);
    int item = -1;
    if (q.Range == TVoltFrequencyRange::Fixed) {
        // The last two items of this menu are the scope and automatic ranges, so the fixed rates
        // number two fewer. The clamp to 12 matches the array and copes with a menu shorter than
        // two items.
        const int n = std::clamp(range->Count() - 2, 0, 12);
        std::array<Extended, 12> frequencies{};
        for (int k = 0; k < n; ++k)
            frequencies[static_cast<size_t>(k)] = v->SampleFrequencies[k];
        item = VoltFrequencyItem(q.rFrequency, frequencies.data(), n);
    }
    // A fixed range for which the menu has no rates leaves item at -1 and ends in the last branch,
    // the automatic range.
    if (item >= 0) {
        v->SampleFrequencyClick(range->Items(item));
    } else if (q.Range == TVoltFrequencyRange::Scope) {
        v->SetAutoFrequencyRange(false);
        v->SetScopeFrequencyRange(true);
    } else {
        v->SetAutoFrequencyRange(true);
        v->SetScopeFrequencyRange(false);
    }

    v->bNormalDutyCycle = q.bNormalDutyCycle;
    // The command is sent only where the file and the present state differ, so a setting that
    // already agrees is not touched.
    if (q.bMeanValues != a.bMeanValues) v->SettingsMenuItemClick(MenuItem(v, 7, 5));
    // Fast measuring is accepted only with a fixed range. The flags asked here are those just set
    // above, so this must stay after the range has been applied.
    const bool fast = q.bFastMeasuring && !v->bAutoFrequencyRange() && !v->bScopeFrequencyRange();
    if (fast != a.bFastMeasuring) v->SettingsMenuItemClick(MenuItem(v, 7, 4));

    v->BuildRangeMenu(3);
    v->ApplyDisplaySettingsFor(v);
    v->ApplyLanguage();
    v->ArrangeDisplays();
    // The read-outs now measure what the file asks for, and the record in
    // hand was taken with the settings before it: they show the no-value
    // text until the next record, so that no value stands under a caption
    // it does not belong to.
    v->Analysis.bAwaitingRecord = true;
    v->RefreshDisplays();
}

// Runs in three steps: the base ranges of all channels, then scale, decimals and visibility of
// each bar, and last the read-outs and bar labels, which use the decimals settled before. Without
// live settings nothing is changed.
void VoltUpdateIndicators(TVoltMeter* v) {
    TSettings* live = VoltLiveSettings();
    if (!v || !live) return;
    const TKX520* driver = VoltInstrument();
    const int channels = Channels();
    const int bits = driver ? driver->nResolution : 8;
    TVoltAnalysis& a = v->Analysis;
    // A frequency's bar spans half the rate the range may measure at: the
    // automatic range's highest, where it chooses the rate (the bar stays
    // as it is while the range looks for the signal), else the live one.
    Extended barRate = live->rSampleFrequency();
    if (const TLauncherServices* s = LauncherServices();
        s && v->bAutoFrequencyRange() && !a.bFastMeasuring)
        if (const Extended top =
                VoltAutoSampleFrequency(live->mMeasureMode(), s->MenuTables.SampleFreqMenuValues);
            top > 0)
            barRate = top;
    for (int d = 1; d <= 3; ++d) {
        TBoundedArray<TVoltRange, 1, 4> base{};
        // This loop has to finish before the next one starts, because a combined display on any
        // channel needs the base ranges of channels 1 and 2.
        for (int c = 1; c <= channels; ++c) {
            const TVoltDisplaySettings& r = a.DisplaySettings[c][d];
            base[c] = VoltBaseRange(r.byMeasurement, live->GetSensitivity(c), r.rUnitsGain,
                                    r.rImpedance, barRate, bits);
        }
        for (int c = 1; c <= channels; ++c) {
            TVoltDisplaySettings& r = a.DisplaySettings[c][d];
            const TVoltRange range = VoltDisplayRange(r, base[c], base[1], base[2], bits);
            const int n = driver ? driver->GetNrSignificantFigures(c) : 2;
            // Each kind its own digits on the range, whatever kind the
            // display showed before.
            const auto figures = static_cast<uint8_t>(
                VoltAutoDecimals(r.byMeasurement, live->GetSensitivity(c), n, bits));
            // A chosen precision holds; the automatic one follows the range.
            if (r.nNumbersPrecision != kAutoPrecision)
                a.DisplayDecimals[c][d] = static_cast<uint16_t>(std::max(r.nNumbersPrecision, 0));
            // Called only where the scale itself is changed, so the automatic decimals of a held
            // minimum or maximum stay as they are until its bar widens. With a chosen precision it
            // does nothing.
            auto decimals = [&] {
                if (r.nNumbersPrecision == kAutoPrecision)
                    a.DisplayDecimals[c][d] = static_cast<uint16_t>(figures);
            };
            const TVoltDisplayGroup& g = v->DisplayGroups[c][d];
            if (!g.Indicator || !g.LowLabel || !g.HighLabel) continue;
            // Bars of held extremes only grow: a bar of -1 to 1 ignores a new range of ±0.5 but
            // widens to ±2, so the extreme already held stays on the scale. bResetIndicatorRange
            // asks for the new range to be taken over as it is, once, and is then cleared.
            if ((r.byDisplayValue == dvMax || r.byDisplayValue == dvMin) &&
                !r.bResetIndicatorRange) {
                if (range.Low < g.Indicator->MinValue()) {
                    decimals();
                    g.Indicator->SetMinValue(range.Low);
                }
                if (range.High > g.Indicator->MaxValue()) {
                    decimals();
                    g.Indicator->SetMaxValue(range.High);
                }
            } else {
                decimals();
                r.bResetIndicatorRange = false;
                g.Indicator->SetMinValue(range.Low);
                g.Indicator->SetMaxValue(range.High);
            }
            const bool shown = r.bShowIndicator && ChannelMeasureFlag(live->mMeasureMode(), c);
            g.Indicator->SetVisible(shown);
            g.LowLabel->SetVisible(shown);
            g.HighLabel->SetVisible(shown);
        }
    }
    for (int c = 1; c <= channels; ++c)
        for (int d = 1; d <= 3; ++d)
            if (TVoltDisplay* display = v->DisplayGroups[c][d].Display) {
                // The decimals must be set before the reading is made again and before the labels
                // are drawn, since VoltLabelIndicator takes them back from these digit settings.
                display->DigitSettings()->SetNumberOfDigitsAfterSeparator(a.DisplayDecimals[c][d]);
                // The reading again with the new decimals: its unit may change
                // with them (digits that no longer fit take the next prefix).
                if (display->DigitText().empty()) {
                    const TVoltReadout shown = a.ReadoutFor(c, d, display->UnitsCaption());
                    display->SetReading(shown.Digits, shown.Unit, shown.Decimals);
                } else if (const TLauncherServices* s = LauncherServices()) {
                    // A read-out without a number keeps the unit it shows
                    // while that is one of its kind's (kHz for a frequency
                    // that read kilohertz), else it shows the unit its kind
                    // names; its bar's labels take it up.
                    const std::string unit =
                        VoltUnitsCaption(a.DisplaySettings[c][d], s->MenuTables.UnitsMenuTexts);
                    const std::string prefixUnit = a.PrefixUnit(c, d);
                    const auto baseOf = [&](const std::string& u) {
                        return VoltUnitScale(u, a.Texts.FrequencyUnit, prefixUnit).BaseUnit;
                    };
                    if (baseOf(display->UnitsCaption()) != baseOf(unit))
                        display->SetUnitsCaption(unit);
                }
                // Comes last for each display because the labels copy the unit caption, which
                // either branch above may have changed.
                VoltLabelIndicator(v, c, d);
            }
}

// Writes the ends of a bar in the unit its read-out shows at the moment. The indices are checked
// because they go straight into the group array, and a group that lacks one of its parts is
// skipped.
void VoltLabelIndicator(TVoltMeter* v, int c, int d) {
    if (!v || c < 1 || c > 4 || d < 1 || d > 3) return;
    const TVoltDisplayGroup& g = v->DisplayGroups[c][d];
    if (!g.Display || !g.Indicator || !g.LowLabel || !g.HighLabel) return;
    const TVoltAnalysis& a = v->Analysis;
    // The labels read in the read-out's unit and prefix, with or without a
    // number (a read-out without one keeps its unit: its bar stays as it is).
    const std::string unit = g.Display->UnitsCaption();
    const int decimals = g.Display->DigitSettings()->NumberOfDigitsAfterSeparator();
    const TVoltUnitScale scale = VoltUnitScale(unit, a.Texts.FrequencyUnit, a.PrefixUnit(c, d));
    // With a scale exponent of -3 and no decimals, an end of 0.2 is labelled 200 followed by the
    // unit.
    g.LowLabel->SetCaption(VoltScaleLabel(g.Indicator->MinValue(), unit, scale.Exponent, decimals));
    g.HighLabel->SetCaption(
        VoltScaleLabel(g.Indicator->MaxValue(), unit, scale.Exponent, decimals));
}

// Gives an empty text while settings or language texts are not there. Without an instrument it
// counts on 2 significant figures, as VoltUpdateIndicators does.
std::string VoltChannelRangeText(int c) {
    const TSettings* live = VoltLiveSettings();
    const TLanguageTexts* t = Texts();
    if (!live || !t) return "";
    const TKX520* driver = VoltInstrument();
    return VoltRangeText(live->GetSensitivity(c), driver ? driver->GetNrSignificantFigures(c) : 2,
                         t->AppText<6469>());
}

void VoltUpdateChannelCaptions(TVoltMeter* v) {
    const TLanguageTexts* t = Texts();
    if (!v || !t || !VoltLiveSettings()) return;
    for (int c = 1; c <= 4; ++c) {
        const std::string text =
            VoltChannelCaption(ReplaceChannelMark(t->AppText<28261>(), c), VoltChannelRangeText(c));
        TLabel* label = v->InputRangeLabels[c];
        // The caption doubles as the memory of the last range. An equal text means nothing has
        // changed, so repeated calls neither restart the mean nor blank the bars.
        if (!label || label->Caption() == text) continue;
        label->SetCaption(text);
        v->Analysis.bRestartMean = true;
        // The bars show nothing until a reading on the new range.
        for (int d = 1; d <= 3; ++d)
            if (TBitmapProgressBar* bar = v->DisplayGroups[c][d].Indicator)
                bar->SetValue(std::numeric_limits<Extended>::quiet_NaN());
    }
    // The notes follow their captions' new widths.
    VoltPlaceChannelNotes(v);
}

// Brings the whole window into line with the live settings, the measuring mode and the instrument.
// The order matters: visibility is settled before the print and save buttons are judged by it, and
// the sample rate is set before the indicators, whose frequency scale reads it. callerForm only
// decides whether the layout is done again.
void VoltApplyDisplaySettings(TVoltMeter* v, TForm* callerForm) {
    TLauncherServices* services = LauncherServices();
    TSettings* live = VoltLiveSettings();
    const TLanguageTexts* t = Texts();
    if (!v || !live || !t) return;
    const TKX520* driver = VoltInstrument();
    const TMeasureMode mode = live->mMeasureMode();
    const TAcquisitionMode acquisition = live->amAcquisitionMode();
    const bool held = acquisition == amHold || acquisition == amOneShot;
    TVoltAnalysis& a = v->Analysis;

    // While the window is being loaded or destroyed, its controls and colours are left alone; the
    // steps after this block still run.
    if ((v->ComponentState() & (csLoading | csDestroying)) == 0) {
        // A1, A3, A4, A5: the tool bar by channel.
        for (int c = 1; c <= 4; ++c) {
            const bool measured = ChannelMeasureFlag(mode, c);
            for (TControl* b :
                 std::initializer_list<TControl*>{v->InputRangeButtons[c], v->CouplingButtons[c],
                                                  v->ResetMinMaxButtons[c], v->ProbeGainButtons[c]})
                b->SetEnabled(measured);
            // The menu of channel c stands at index c + 1, so channel 1 is item 2. The count is
            // checked because the menu may have fewer channel entries than 4.
            if (c + 1 < v->MainMenu->Items()->Count())
                v->MainMenu->Items()->Items(c + 1)->SetEnabled(measured);
            TOwnSpeedButton* range = v->InputRangeButtons[c];
            range->SetDown(live->GetAutoRanging(c));
            v->CouplingButtons[c]->SetDown(live->GetCoupling(c) == 0);
            // Under automatic ranging the button shows a fixed word in place of the range. Channel
            // 2 is handled apart: its glyph is removed for that word, and its range text comes
            // from VoltUpdateRange2Caption.
            if (live->GetAutoRanging(c)) {
                const std::string automatic = t->AppText<6703>();
                if (range->Caption() != automatic) {
                    if (c == 2) range->SetGlyph(nullptr);
                    range->SetCaption(automatic);
                }
            } else if (c == 2) {
                v->VoltUpdateRange2Caption();
            } else {
                const std::string text = VoltChannelRangeText(c);
                if (range->Caption() != text) range->SetCaption(text);
            }
            TOwnSpeedButton* probe = v->ProbeGainButtons[c];
            probe->SetDown(live->GetProbeX10(c));
            probe->SetCaption(probe->Down() ? t->AppText<7509>() : t->AppText<7478>());
        }
        // A2.
        v->HoldRunBtn->SetDown(held);
        // Reads back the button state set just before, so one-shot is available only while the
        // acquisition is held or already one-shot.
        v->OneShotBtn->SetEnabled(v->HoldRunBtn->Down());
        // A6, A7.
        const bool interleaved = driver && driver->bDoubleRateActive;
        const TApplicationSettings* colours = services ? services->asApplicationSetting : nullptr;
        if (colours) {
            v->NumberOfSamplesToSmallPanel->SetColor(colours->GetclChColor(1));
            v->NumberOfSamplesToSmallPanel->Font()->SetColor(colours->clBackGroundColor());
        }
        for (int c = 1; c <= 4; ++c) {
            const bool measured = ChannelMeasureFlag(mode, c);
            for (int d = 1; d <= 3; ++d) {
                const TVoltDisplaySettings& r = a.DisplaySettings[c][d];
                const TVoltDisplayGroup& g = v->DisplayGroups[c][d];
                if (!g.Display) continue;
                // At the double sample rate the read-outs of channel 2 are hidden as well; the
                // bars below do not take part in this rule.
                g.Display->SetVisible(r.bShowDisplay && measured && !(c == 2 && interleaved));
                const bool bar = r.bShowIndicator && measured;
                g.Indicator->SetVisible(bar);
                g.LowLabel->SetVisible(bar);
                g.HighLabel->SetVisible(bar);
                if (colours) {
                    TDigitSettings* digits = g.Display->DigitSettings();
                    digits->SetEnabledColor(colours->GetclChColor(c));
                    digits->SetBackgroundColor(colours->clBackGroundColor());
                    // With the disabled colour equal to the background, unlit parts of the digits
                    // cannot be seen.
                    digits->SetDisabledColor(colours->clBackGroundColor());
                    g.Indicator->SetFillColor(digits->EnabledColor());
                    g.Indicator->SetNoFillColor(digits->BackgroundColor());
                    g.Indicator->SetBorderColor(clWindowText);
                }
            }
        }
    }

    // B1. The frequency range, while the window is (about to be) visible.
    TMenuItem* range = v->FrequencyRangeMenu();
    const int count = range->Count();
    // If no item is ticked, the scope range, last but one in the menu, is assumed.
    int s = count - 2;
    for (int i = 0; i < count; ++i)
        if (range->Items(i)->Checked()) {
            s = i;
            break;
        }
    if ((v->Visible() || v->bShowing) && count >= 2) {
        if (s == count - 1) {
            v->SetAutoFrequencyRange(true);
            v->SetScopeFrequencyRange(false);
        } else if (s == count - 2) {
            v->SetAutoFrequencyRange(false);
            v->SetScopeFrequencyRange(true);
        } else if (s >= 0 && s <= 11) {
            v->SetAutoFrequencyRange(false);
            v->SetScopeFrequencyRange(false);
            const Extended f = v->SampleFrequencies[s];
            if (std::fabs(live->rSampleFrequency() - f) > 1e-6L) live->SetrSampleFrequency(f);
        }
    }

    // B2.
    VoltUpdateChannelCaptions(v);

    // B3.
    bool anyShown = false;
    // One visible read-out or bar is enough to make printing, saving and writing data available.
    // Hidden controls do not count, which is why the visibility must be set by now.
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d) {
            const TVoltDisplayGroup& g = v->DisplayGroups[c][d];
            if ((g.Display && g.Display->Visible()) || (g.Indicator && g.Indicator->Visible()))
                anyShown = true;
        }
    TMenuItem* writeData = MenuItem(v, 6, 2);
    for (TControl* b :
         std::initializer_list<TControl*>{v->PrintAquisitionBtn, v->SaveAquisitionBtn})
        b->SetEnabled(anyShown);
    if (writeData) writeData->SetEnabled(anyShown);

    // B4.
    v->VoltUpdateIndicators();

    // B5.
    if (mode == mXY || (callerForm != v && mode != v->LaidOutMeasureMode)) v->ArrangeDisplays();

    // B6. Single-channel modes show the measured channel itself.
    int single = 0;
    switch (mode) {
    case mCh1:
        single = 1;
        break;
    case mCh2:
        single = 2;
        break;
    case mCh3:
        single = 3;
        break;
    case mCh4:
        single = 4;
        break;
    default:
        break;
    }
    if (single) {
        bool changed = false;
        for (int d = 1; d <= 3; ++d) {
            // The reference writes straight into the settings record, so a replaced kind is also
            // what a later save stores; nothing here brings the old one back.
            uint8_t& kind = a.DisplaySettings[single][d].byDisplayValue;
            const bool combines = kind <= dvSum || kind == dvLog12 || kind == dvLog21;
            const bool own = kind == dvCh3 || kind == dvCh4;
            if (combines && !own && kind != single - 1) {
                kind = static_cast<uint8_t>(single - 1);
                changed = true;
            }
        }
        // The texts are renewed once after all three displays, and only if one of them changed its
        // kind.
        if (changed) v->ApplyLanguage();
    }

    // B7, B8.
    if (acquisition != amHold) a.bHoldMode = false;
    if (TMenuItem* oneShot = MenuItem(v, 1, 7)) oneShot->SetEnabled(held);
    if (TMenuItem* stopStart = MenuItem(v, 1, 6))
        stopStart->SetCaption(held ? t->MenuText<2108>() : t->MenuText<2144>());
}

} // namespace kardeno
