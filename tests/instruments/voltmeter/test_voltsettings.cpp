// The voltmeter's settings sections on a plain state (writing, reading,
// round trip), the frequency item a stored frequency selects, and the
// indicator ranges.
#include "instruments/voltmeter/subvolt.h"
#include "instruments/voltmeter/voltanalysis.h"
#include "platform/support_core.h"

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

namespace kardeno::test {
namespace {

// Tests the voltmeter's section writer and reader through one INI file in the temporary directory,
// and then the helpers that choose a frequency item, derive indicator ranges and print them. The
// fixture gives each display a distinct measurement and source, so a mixed-up index shows in the
// file text. Tests either write the state and compare the text, or put hand-made lines in the file
// and read them into the same state. What the reader doesn't store in the state it returns as a
// request. The state lives for a whole test, so values from one read are still there at the next
// unless the reader replaces them.
class VoltSettingsFile : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        Name = TempDir + "/volt.ini";
        for (int c = 1; c <= 4; ++c)
            for (int d = 1; d <= 3; ++d) {
                // The first index is the channel and the second the display, both from 1, while
                // the stored codes start at 0. Channel 2, display 3 gets measurement 2 ("Mean")
                // and source 1 ("Ch2").
                State.Displays[c][d].byMeasurement = static_cast<uint8_t>(d - 1);
                State.Displays[c][d].byDisplayValue = static_cast<uint8_t>(c - 1);
            }
    }
    std::string Text() const {
        // Binary mode keeps the CR LF pairs as they are on disk; text mode could translate them
        // and hide a wrong line ending.
        std::ifstream in(Name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The unnamed stream is destroyed at the end of the statement, which closes the file, so its
    // content is complete before a read follows. Earlier content is replaced.
    void Put(const std::string& text) const { std::ofstream(Name, std::ios::binary) << text; }
    // Reads a file of one display section (1,1) and the given section
    // "Voltmeter" lines.
    TVoltFileRequest Read(const std::string& display, const std::string& volt = "",
                          bool wav = false) {
        // The lines passed in must each end in a newline, or the next header would stick to the
        // last one. These files use a bare LF, while the writer produces CR LF.
        Put("[Voltmeter display 1,1]\n" + display + "[Voltmeter]\n" + volt);
        // Only channel 1 is read. The last two arguments tell whether a WAV and a MIDI device are
        // available; here MIDI never is.
        return ReadVoltmeterSections(Name, State, 1, wav, false);
    }
    const TVoltDisplaySettings& R() const { return State.Displays[1][1]; }

    std::string Name;
    TVoltFileState State;
};

// The display number comes before the channel number in the section header, the reverse of the
// order in Displays[c][d].
std::string DisplaySectionText(int d, int c, const std::string& measurement,
                               const std::string& shown) {
    // The held values stand at their reset state, with the minimum far above the maximum. Numbers
    // of this size need the range of Extended; a double ends near 1.8E308.
    return "[Voltmeter display " + std::to_string(d) + "," + std::to_string(c) +
           "]\r\nMeasurement=" + measurement +
           "\r\nUnits gain=1\r\nUnits of measure=Volt\r\nImpedance=600\r\n"
           "Relative measuring=False\r\nRelative value=0\r\nLow value=-20\r\n"
           "High value=20\r\nDisplay measure value=" +
           shown +
           "\r\nNumbers precision=6\r\nShow display=True\r\nShow indicator=True\r\n"
           "Min value=1.1E4932\r\nMax value=-1.1E4932\r\nHysteresis=3\r\n";
}

TEST_F(VoltSettingsFile, TwoChannelFileIsByteExactAndKeepsForeignSections) {
    // The odd spacing, the semicolon and the blank line would change if the writer parsed and
    // reformatted sections that are not its own.
    const std::string foreign = "[Oscilloscope]\r\nKeep = this ; as it is\r\n\r\n";
    Put(foreign);
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d) {
            State.Displays[c][d].rMinValue = kHeldMinReset; // after a reset
            State.Displays[c][d].rMaxValue = kHeldMaxReset;
        }
    // With a count of 2, channels 3 and 4 must leave no section, although the state holds values
    // for them.
    WriteVoltmeterSections(Name, State, 2);
    const char* names[3] = {"True RMS", "Peak-Peak", "Mean"};
    std::string expected = foreign + "[Voltmeter]\r\nTime=1\r\nFrequency range=Auto\r\n"
                                     "Normal dutycycle=True\r\nMean values=True\r\n"
                                     "Fast measuring=False\r\nLow sound=0\r\nHigh sound=0\r\n"
                                     "Pass sound=0\r\nFail sound=0\r\nSound device=PC Speaker\r\n";
    // Sections are grouped by channel: 1,1 then 2,1 then 3,1, and only then 1,2. The exact
    // comparison also fixes this order.
    for (int c = 1; c <= 2; ++c)
        for (int d = 1; d <= 3; ++d)
            expected += DisplaySectionText(d, c, names[d - 1], "Ch" + std::to_string(c));
    EXPECT_EQ(Text(), expected);
}

TEST_F(VoltSettingsFile, WritesFrequencyChoiceUserUnitAndDeviceWords) {
    // Channel 1, display 2, which the file calls "2,1".
    TVoltDisplaySettings& r = State.Displays[1][2];
    r.nUnitsOfMeasure = kUserDefinedUnit;
    r.sUnitsOfMeasure = "rpm";
    // With the automatic range off and the scope flag not set, the frequency itself is written.
    State.bAutoFrequencyRange = false;
    State.rSampleFrequency = 2000;
    State.bySoundDevice = 2;
    WriteVoltmeterSections(Name, State, 1);
    const std::string text = Text();
    EXPECT_NE(text.find("Frequency range=2000\r\n"), std::string::npos);
    EXPECT_NE(text.find("Sound device=MIDI Device\r\n"), std::string::npos);
    EXPECT_NE(text.find("[Voltmeter display 2,1]\r\nMeasurement=Peak-Peak\r\nUnits gain=1\r\n"
                        "Units of measure=User defined\r\nUnits of measure string=rpm\r\n"
                        "Impedance=600\r\n"),
              std::string::npos);
    // This name would appear if the writer swapped the two indices, since channel 2 is not written
    // with a count of 1.
    EXPECT_EQ(text.find("Voltmeter display 1,2"), std::string::npos);
    // The frequency of 2000 is still set, so this shows that the scope flag wins over the number.
    State.bScopeFrequencyRange = true;
    WriteVoltmeterSections(Name, State, 1);
    EXPECT_NE(Text().find("Frequency range=Scope\r\n"), std::string::npos);

    TVoltFileState back;
    ReadVoltmeterSections(Name, back, 1, false, false);
    EXPECT_EQ(back.Displays[1][2].nUnitsOfMeasure, kUserDefinedUnit);
    EXPECT_EQ(back.Displays[1][2].sUnitsOfMeasure, "rpm");
    EXPECT_EQ(back.bySoundDevice, 0); // no MIDI output open

    // Saved again without the text: the key goes, and nothing comes back.
    r.sUnitsOfMeasure.clear();
    WriteVoltmeterSections(Name, State, 1);
    EXPECT_EQ(Text().find("Units of measure string"), std::string::npos);
    // The record still holds "rpm" from the read above, so an empty result proves that a missing
    // key clears the text instead of leaving it.
    ReadVoltmeterSections(Name, back, 1, false, false);
    EXPECT_EQ(back.Displays[1][2].sUnitsOfMeasure, "");
}

TEST_F(VoltSettingsFile, WordsAndBooleans) {
    struct Case {
        const char* line;
        int measurement, displayValue, units;
        bool show;
    };
    // Start: kind 4 (Min), "Ch4", Ampere, shown.
    const Case cases[] = {
        {"Measurement=dbm\n", 5, 3, 1, true},
        {"Measurement=RMS\n", 4, 3, 1, true}, // no match: unchanged
        {"Display measure value=ch1 / CH2\n", 4, 5, 1, true},
        {"Display measure value=Ch5\n", 4, 3, 1, true},
        {"Units of measure=user DEFINED\n", 4, 3, -1, true},
        {"Units of measure=Hertz\n", 4, 3, 11, true},
        {"Units of measure=Parsec\n", 4, 3, 1, true},
        {"Show display=no\n", 4, 3, 1, true},
        {"Show display=FALSE\n", 4, 3, 1, false},
        {"Show display=\n", 4, 3, 1, true},
    };
    // Words match regardless of case. One that matches no entry leaves the field at its start
    // value, and so does a boolean that is neither true nor false: "no" keeps the display shown.
    // In the units column, -1 is the user-defined unit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The record is rebuilt for each case because unmatched words leave fields alone; a result
        // of the previous case would otherwise leak in.
        State.Displays[1][1] = {};
        State.Displays[1][1].byMeasurement = 4;
        State.Displays[1][1].byDisplayValue = 3;
        State.Displays[1][1].nUnitsOfMeasure = 1;
        // The first of two equal keys counts.
        Read(c.line +
             std::string("Measurement=Min\nDisplay measure value=Ch4\nUnits of measure=Ampere\n"));
        EXPECT_EQ(R().byMeasurement, c.measurement);
        EXPECT_EQ(R().byDisplayValue, c.displayValue);
        EXPECT_EQ(R().nUnitsOfMeasure, c.units);
        EXPECT_EQ(R().bShowDisplay, c.show);
    }
}

TEST_F(VoltSettingsFile, NumbersThatCannotBeUsedReadAsTheirDefaults) {
    struct Case {
        const char* lines;
        Extended gain, impedance, hysteresis;
        int precision;
    };
    // A value outside its limits is replaced by the default, not clamped: a gain of 10001 gives 1,
    // not 10000. The limits themselves are accepted, as -10000 shows. A gain of 0 is valid but an
    // impedance of 0 is not, and a decimal comma makes the text no number.
    const Case cases[] = {
        {"Impedance=abc\n", 1, 600, 3, 6},        {"Impedance=0\n", 1, 600, 3, 6},
        {"Impedance=-5\n", 1, 600, 3, 6},         {"Impedance=20001\n", 1, 600, 3, 6},
        {"Impedance=50\n", 1, 50, 3, 6},          {"Numbers precision=9\n", 1, 600, 3, 6},
        {"Numbers precision=-1\n", 1, 600, 3, 6}, {"Numbers precision=0\n", 1, 600, 3, 0},
        {"Units gain=0\n", 0, 600, 3, 6},         {"Units gain=-10000\n", -10000, 600, 3, 6},
        {"Units gain=10001\n", 1, 600, 3, 6},     {"Units gain=1,5\n", 1, 600, 3, 6},
        {"Hysteresis=0.5\n", 1, 600, 3, 6},       {"Hysteresis=1000\n", 1, 600, 1000, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // The state is not reset between cases. The impedance of 50 must be back at 600 in the
        // next case, where the key is missing.
        Read(c.lines);
        EXPECT_EQ(R().rUnitsGain, c.gain);
        EXPECT_EQ(R().rImpedance, c.impedance);
        EXPECT_EQ(R().rHysteresis, c.hysteresis);
        EXPECT_EQ(R().nNumbersPrecision, c.precision);
    }
    // 25 letters go in and the first 20 come back; longer text is cut, not rejected.
    Read("Units of measure string=abcdefghijklmnopqrstuvwxy\n");
    EXPECT_EQ(R().sUnitsOfMeasure, "abcdefghijklmnopqrst");
    Read(""); // a missing key reads its default, the held values reset
    EXPECT_EQ(R().rMinValue, kHeldMinReset);
    EXPECT_EQ(R().rMaxValue, kHeldMaxReset);
    EXPECT_EQ(R().rLowValue, -20);
}

TEST_F(VoltSettingsFile, SoundsAndDevice) {
    State.bySoundDevice = 2;
    // 123 fits the field but is not one of the tones, and 70000 exceeds 16 bits; both read as 0,
    // which is no sound.
    Read("", "Low sound=123\nHigh sound=1000\nPass sound=10000\nFail sound=70000\n"
             "Sound device=Loudspeaker\n");
    EXPECT_EQ(State.wLowSound, 0);
    EXPECT_EQ(State.wHighSound, 1000);
    EXPECT_EQ(State.wPassSound, 10000);
    EXPECT_EQ(State.wFailSound, 0);
    EXPECT_EQ(State.bySoundDevice, 2); // a word of no entry leaves it
    // A known word whose device is not available falls back to entry 0, the PC speaker, unlike the
    // unknown word above, which changes nothing.
    Read("", "Sound device=WAV Device\n", false);
    EXPECT_EQ(State.bySoundDevice, 0);
    Read("", "Sound device=wav device\n", true);
    EXPECT_EQ(State.bySoundDevice, 1);
}

TEST_F(VoltSettingsFile, VoltmeterSectionRequest) {
    struct Case {
        const char* lines;
        TVoltFrequencyRange range;
        Extended frequency;
        bool mean, fast, duty;
    };
    // For Auto and Scope the frequency in the request is 0, so it has meaning only with Fixed.
    // "Mean values=yes" turns the option off, whereas "Show display=no" leaves its display on: an
    // unknown word is not treated alike in the two kinds of section.
    const Case cases[] = {
        {"", TVoltFrequencyRange::Auto, 0, true, false, true},
        {"Frequency range=SCOPE\n", TVoltFrequencyRange::Scope, 0, true, false, true},
        {"Frequency range=1999.9999995\n", TVoltFrequencyRange::Fixed, 1999.9999995L, true, false,
         true},
        // A text that is no number reads as Auto, and the rest still applies.
        {"Frequency range=12.5x\nMean values=yes\nFast measuring=TRUE\nNormal dutycycle=false\n",
         TVoltFrequencyRange::Auto, 0, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const TVoltFileRequest q = Read("", std::string("Time=0.3\n") + c.lines);
        EXPECT_EQ(q.Range, c.range);
        EXPECT_EQ(q.rFrequency, c.frequency);
        EXPECT_EQ(q.bMeanValues, c.mean);
        EXPECT_EQ(q.bFastMeasuring, c.fast);
        EXPECT_EQ(q.bNormalDutyCycle, c.duty);
        // The comparison is exact, so the text must be converted in Extended precision; 0.3
        // rounded to a double first would differ from 0.3L.
        EXPECT_EQ(q.rMeasuringTime, 0.3L);
    }
}

TEST_F(VoltSettingsFile, RoundTripOfRandomState) {
    // The fixed seed and the standard generator give the same sequence of raw numbers on every
    // run.
    std::mt19937 rng(53);
    // Gives 0 to n - 1. The remainder is used because the results of the standard distributions
    // differ between libraries.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Up to seven digits times 10^e, |e| <= maxExp: what a file can hold.
    auto real = [&](int maxExp = 10) {
        // The number is built as text and then converted, so it starts as a value that a short
        // decimal can express. A pick of 1500000 with exponent -3 becomes "500000E-3", which is
        // 500.
        return StrToFloat(std::to_string(pick(2000001) - 1000000) + "E" +
                          std::to_string(pick(2 * maxExp + 1) - maxExp));
    };
    // Only these tones survive a read; any other number would come back as 0 and fail the
    // comparison.
    const uint16_t tones[] = {0, 100, 200, 500, 1000, 2000, 5000, 10000};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TVoltFileState s;
        for (int c = 1; c <= 4; ++c)
            for (int d = 1; d <= 3; ++d) {
                TVoltDisplaySettings& r = s.Displays[c][d];
                // This and the picks below stay inside the limits the reader accepts, since a
                // value outside them would return as its default. Examples are precision 0 to 6,
                // impedance 1 to 19000 and hysteresis 1 to 999.
                r.byMeasurement = static_cast<uint8_t>(pick(11));
                // The exponent is always 0 here, so the gain lies between -1000 and 1000 in steps
                // of 0.001.
                r.rUnitsGain = real(0) / 1000;
                r.nUnitsOfMeasure = pick(13) - 1;
                // The text is chosen independently of the unit, so it must be stored even when the
                // unit is not the user-defined one. Its length stays within the 20 characters that
                // are kept.
                r.sUnitsOfMeasure =
                    pick(2) ? "" : std::string(static_cast<size_t>(pick(20) + 1), 'u');
                r.rImpedance = 1 + pick(19000);
                r.bRelativeMeasuring = pick(2);
                r.rRelativeValue = real();
                r.rLowValue = real();
                r.rHighValue = real();
                r.byDisplayValue = static_cast<uint8_t>(pick(18));
                r.nNumbersPrecision = pick(7);
                r.bShowDisplay = pick(2);
                r.bShowIndicator = pick(2);
                // About half the records carry the reset marks, so these extreme numbers must also
                // survive the way through text.
                r.rMinValue = pick(2) ? kHeldMinReset : real();
                r.rMaxValue = pick(2) ? kHeldMaxReset : real();
                r.rHysteresis = 1 + pick(999);
                r.bResetIndicatorRange = pick(2);
            }
        s.rMeasuringTime = real(2);
        // With Auto off the file holds either "Scope" or the number, the two outcomes checked
        // below.
        s.bAutoFrequencyRange = false;
        s.bScopeFrequencyRange = pick(2);
        s.rSampleFrequency = 12345.678L;
        s.bNormalDutyCycle = pick(2);
        s.bMeanValues = pick(2);
        s.bFastMeasuring = pick(2);
        s.wLowSound = tones[pick(8)];
        s.wHighSound = tones[pick(8)];
        s.wPassSound = tones[pick(8)];
        s.wFailSound = tones[pick(8)];
        s.bySoundDevice = static_cast<uint8_t>(pick(3));
        // Each round writes over the file of the round before, so a unit text left from then must
        // be removed when the new one is empty.
        WriteVoltmeterSections(Name, s, 4);

        TVoltFileState back; // fresh records; the flag not stored stays its own
        // The flag is copied beforehand so that the later comparison shows the reader leaves it
        // alone, whether it is set or not.
        for (int c = 1; c <= 4; ++c)
            for (int d = 1; d <= 3; ++d)
                back.Displays[c][d].bResetIndicatorRange = s.Displays[c][d].bResetIndicatorRange;
        // Both devices are reported as available; otherwise entries 1 and 2 would come back as 0.
        const TVoltFileRequest q = ReadVoltmeterSections(Name, back, 4, true, true);
        for (int c = 1; c <= 4; ++c)
            for (int d = 1; d <= 3; ++d) {
                SCOPED_TRACE(std::to_string(c) + "," + std::to_string(d));
                const TVoltDisplaySettings &a = s.Displays[c][d], &b = back.Displays[c][d];
                EXPECT_EQ(a.byMeasurement, b.byMeasurement);
                EXPECT_EQ(a.rUnitsGain, b.rUnitsGain);
                EXPECT_EQ(a.nUnitsOfMeasure, b.nUnitsOfMeasure);
                EXPECT_EQ(a.sUnitsOfMeasure, b.sUnitsOfMeasure);
                EXPECT_EQ(a.rImpedance, b.rImpedance);
                EXPECT_EQ(a.bRelativeMeasuring, b.bRelativeMeasuring);
                EXPECT_EQ(a.rRelativeValue, b.rRelativeValue);
                EXPECT_EQ(a.rLowValue, b.rLowValue);
                EXPECT_EQ(a.rHighValue, b.rHighValue);
                EXPECT_EQ(a.byDisplayValue, b.byDisplayValue);
                EXPECT_EQ(a.nNumbersPrecision, b.nNumbersPrecision);
                EXPECT_EQ(a.bResetIndicatorRange, b.bResetIndicatorRange);
                EXPECT_EQ(a.bShowDisplay, b.bShowDisplay);
                EXPECT_EQ(a.bShowIndicator, b.bShowIndicator);
                EXPECT_EQ(a.rMinValue, b.rMinValue);
                EXPECT_EQ(a.rMaxValue, b.rMaxValue);
                EXPECT_EQ(a.rHysteresis, b.rHysteresis);
            }
        EXPECT_EQ(q.rMeasuringTime, s.rMeasuringTime);
        EXPECT_EQ(q.Range,
                  s.bScopeFrequencyRange ? TVoltFrequencyRange::Scope : TVoltFrequencyRange::Fixed);
        // In the scope case the word takes the place of the number in the file, so the frequency
        // cannot come back.
        if (!s.bScopeFrequencyRange) {
            EXPECT_EQ(q.rFrequency, s.rSampleFrequency);
        }
        EXPECT_EQ(q.bNormalDutyCycle, s.bNormalDutyCycle);
        EXPECT_EQ(q.bMeanValues, s.bMeanValues);
        EXPECT_EQ(q.bFastMeasuring, s.bFastMeasuring);
        EXPECT_EQ(back.wLowSound, s.wLowSound);
        EXPECT_EQ(back.wHighSound, s.wHighSound);
        EXPECT_EQ(back.wPassSound, s.wPassSound);
        EXPECT_EQ(back.wFailSound, s.wFailSound);
        EXPECT_EQ(back.bySoundDevice, s.bySoundDevice);
    }
}

TEST(VoltFrequencyItem, SelectsTheItemBelowTheStoredFrequency) {
    const Extended three[] = {1000, 2000, 5000};
    struct Case {
        Extended f;
        int item;
    };
    // The result is the highest entry not above the frequency, with a small tolerance:
    // 1999.9999995 still selects 2000, while 4999 stays at 2000. A frequency below all entries,
    // such as 900, selects the last one.
    for (const Case& c : {Case{2000, 1}, Case{1999.9999995L, 1}, Case{4999, 1}, Case{5000, 2},
                          Case{900, 2}, Case{1000, 0}, Case{1e9, 2}}) {
        SCOPED_TRACE(static_cast<double>(c.f));
        EXPECT_EQ(VoltFrequencyItem(c.f, three, 3), c.item);
    }
    // Only the first n entries count. The fallback to the last entry gives n - 1, hence 0 for one
    // entry and -1 for an empty list.
    EXPECT_EQ(VoltFrequencyItem(123, three, 1), 0);
    EXPECT_EQ(VoltFrequencyItem(123, three, 0), -1);
}

// ---------------------------------------------------------------------------
// Indicator ranges.

TEST(VoltIndicatorRange, MeasurementKindRelativeAndGainSign) {
    struct Case {
        uint8_t measurement;
        Extended gain;
        bool relative;
        Extended low, high;
    };
    // 20 V range, 600 ohm, 100 kHz; relative value 5. dBm reaches down to
    // one step of the 8-bit converter, 42.1 dB below the full scale.
    const Extended dbm = 10 * std::log10(400000.0L / 600);
    // The full scale of 20 V spans 128 steps, so one step is 0.15625 V. 20 * log10(128) is 42.144
    // dB, and 28.239 - 42.144 gives -13.905 dBm. A lower end at 0 V would have no finite
    // logarithm.
    const Extended step = dbm - 20 * std::log10(128.0L);
    // Peak-peak spans twice the 20 V, and frequency ends at half the sample rate. Kind 11 has no
    // range of its own and gets 0 to 1. Gain applies before the relative value: peak-peak 0 to 40
    // times -2 is -80 to 0, less 5 is -85 to -5. A negative gain also swaps the ends, so that Low
    // stays below High.
    const Case cases[] = {
        {mkTrueRms, 1, false, 0, 20},    {mkPeakPeak, 1, false, 0, 40},
        {mkMean, 1, false, -20, 20},     {mkMoment, 1, false, -20, 20},
        {mkDbm, 1, false, step, dbm},    {mkPower, 1, false, 0, 400.0L / 600},
        {mkCrest, 1, false, 0, 2},       {mkFrequency, 1, false, 0, 50000},
        {mkDutyCycle, 1, false, 0, 100}, {11, 1, false, 0, 1},
        {mkTrueRms, 1, true, -5, 15},    {mkTrueRms, -1, false, -20, 0},
        {mkPeakPeak, -2, true, -85, -5}, {mkDbm, -1, false, -dbm, -step},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.measurement) + " gain " + std::to_string(double(c.gain)));
        TVoltDisplaySettings r;
        r.byMeasurement = c.measurement;
        r.rUnitsGain = c.gain;
        r.bRelativeMeasuring = c.relative;
        r.rRelativeValue = 5;
        const TVoltRange own = VoltBaseRange(c.measurement, 20, c.gain, 600, 100000);
        // The display's own range is passed a second time as channel 1's. Channel 2's can stay
        // empty because the default source does not use it.
        const TVoltRange range = VoltDisplayRange(r, own, own, {}, 8);
        EXPECT_NEAR(static_cast<double>(range.Low), static_cast<double>(c.low), 1e-9);
        EXPECT_NEAR(static_cast<double>(range.High), static_cast<double>(c.high), 1e-9);
    }
    // The table's expected values come from the same formulas as these two constants, so they are
    // pinned to plain figures here.
    EXPECT_NEAR(static_cast<double>(dbm), 28.24, 0.005);
    EXPECT_NEAR(static_cast<double>(step), -13.905, 0.0005);
}

TEST(VoltIndicatorRange, TwoChannelKinds) {
    const TVoltRange rms{0, 20}, mean{-20, 20}, small{0, 1e-7L}, mean10{-10, 10};
    struct Case {
        uint8_t kind;
        TVoltRange ch1, ch2;
        Extended low, high;
    };
    // The range comes from combining the ends of both channels. For the product, 0 and 20 times
    // -20 and 20 give -400 to 400; for the difference, 0 - 10 and 20 - (-10) give -10 to 30. In a
    // ratio, a divisor at or near 0 is skipped, even 1e-7; with no divisor left the range is 0 to
    // 1.
    const Case cases[] = {
        {dvProduct, rms, mean, -400, 400},
        {dvRatio12, rms, rms, 0, 1},                // lo2 = 0 left out
        {dvRatio12, rms, mean10, -2, 2},            // all four corners
        {dvRatio12, mean10, {-20, 0}, -0.5L, 0.5L}, // hi2 = 0 left out
        {dvRatio12, rms, small, 0, 1},              // nothing to divide by
        {dvRatio21, mean10, rms, -2, 2},
        {dvRatio21, rms, mean10, -0.5L, 0.5L}, // lo1 = 0 left out
        {dvDifference12, rms, mean10, -10, 30},
        {dvDifference21, rms, mean10, -30, 10},
        {dvSum, rms, mean10, -10, 30},
        {dvCh2, rms, mean, 0, 20}, // the display's own channel, whatever it names
        {dvMax, rms, mean, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        TVoltDisplaySettings r;
        r.byDisplayValue = c.kind;
        // The first range is the display's own and the second channel 1's; they are the same here,
        // as the display belongs to channel 1.
        const TVoltRange range = VoltDisplayRange(r, c.ch1, c.ch1, c.ch2, 8);
        EXPECT_NEAR(static_cast<double>(range.Low), static_cast<double>(c.low), 1e-9);
        EXPECT_NEAR(static_cast<double>(range.High), static_cast<double>(c.high), 1e-9);
        EXPECT_TRUE(std::isfinite(range.Low) && std::isfinite(range.High));
    }
    // log(1/2): channel 1's largest magnitude over one step of channel 2.
    TVoltDisplaySettings r;
    r.byDisplayValue = dvLog12;
    const TVoltRange log = VoltDisplayRange(r, rms, rms, mean, 8);
    // One step is 40 / 128 = 0.3125 V and 20 / 0.3125 is 64, so the limit is 20 * log10(64), about
    // 36.12 dB. The lower end is simply its negative.
    const double t = 20 * std::log10(20 / (40.0 / 128));
    EXPECT_NEAR(static_cast<double>(log.Low), -t, 1e-9);
    EXPECT_NEAR(static_cast<double>(log.High), t, 1e-9);
    // The extreme value occurs twice in each list, so ties are covered too.
    EXPECT_EQ(MinOfFour({3, -1, -1, 2}), -1);
    EXPECT_EQ(MaxOfFour({3, -1, 7, 7}), 7);
}

TEST(VoltRangeTextTest, SignificantFiguresAndPrefix) {
    // Values below 1 V move to the milli prefix, 0.2 becoming 200. The decimal place depends on
    // the prefix as well: 20 V prints as "20.0V" but 0.02 V as "20mV".
    EXPECT_EQ(VoltRangeText(80, 1, "V"), "80.0V");
    EXPECT_EQ(VoltRangeText(0.2L, 1, "V"), "200mV");
    EXPECT_EQ(VoltRangeText(0.02L, 1, "V"), "20mV");
    EXPECT_EQ(VoltRangeText(20, 1, "V"), "20.0V");
}

} // namespace
} // namespace kardeno::test
