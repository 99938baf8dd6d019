// Display values, comparator alarms, held extremes and the writing of the
// displays (kilo switch, hysteresis, relative captions), with a fake window
// and a recording tone output.
#include "volt_fixture.h"

namespace kardeno::test {
namespace {

class Displays : public VoltFixture {
protected:
    void SetUp() override {
        VoltFixture::SetUp();
        A.wLowSound = 100;
        A.wHighSound = 200;
        A.wPassSound = 300;
        A.wFailSound = 400;
    }
    // The RMS of channel ch, which every display measures by default on
    // display 1; statuses cleared as before every analysis.
    void Rms(int ch, Extended v) { A.Results[ch].RMS = v; }
    void Update() {
        for (int c = 1; c <= 4; ++c)
            for (int d = 1; d <= 3; ++d)
                R(c, d) = {R(c, d).Value, "", false};
        A.UpdateDisplayValues();
    }
};

TEST_F(Displays, Comparators) {
    struct {
        uint8_t kind;
        double value;
        const char* text;
        int tone;
    } const cases[] = {
        {dvWindow, 0.5, "Low", 100},         {dvWindow, 1, "Pass", 300},
        {dvWindow, 2, "Pass", 300},          {dvWindow, 2.5, "High", 200},
        {dvAboveHigh, 2, "Low", 100},        {dvAboveHigh, 2.1, "Pass", 300},
        {dvBelowLow, 1, "High", 200},        {dvBelowLow, 0.9, "Pass", 300},
        {dvOutsideWindow, 1.5, "Fail", 400}, {dvOutsideWindow, 0.5, "Pass", 300},
    };
    S(1, 1).rLowValue = 1;
    S(1, 1).rHighValue = 2;
    for (const auto& c : cases) {
        S(1, 1).byDisplayValue = c.kind;
        Rms(1, c.value);
        Tones.Calls.clear();
        Update();
        EXPECT_EQ(R(1, 1).StatusText, c.text) << int(c.kind) << " " << c.value;
        EXPECT_EQ(D(R(1, 1).Value), c.value);
        EXPECT_EQ(Tones.Calls, std::vector<std::string>{"Start 1,1 " + std::to_string(c.tone)})
            << int(c.kind) << " " << c.value;
        EXPECT_EQ(A.AlarmChannel, 1);
        EXPECT_EQ(A.AlarmDisplay, 1);
    }
    // A silent state stops the tone; relative measuring compares the shift.
    A.wPassSound = 0;
    S(1, 1).byDisplayValue = dvWindow;
    S(1, 1).bRelativeMeasuring = true;
    S(1, 1).rRelativeValue = 1;
    Rms(1, 2.5);
    Tones.Calls.clear();
    Update();
    EXPECT_EQ(R(1, 1).StatusText, "Pass");
    EXPECT_EQ(Tones.Calls, std::vector<std::string>{"Stop 1,1"});
}

TEST_F(Displays, OneToneHolderUnlessMidiAndHiddenDisplaysNeverTakeIt) {
    S(1, 1).byDisplayValue = S(2, 1).byDisplayValue = dvWindow;
    for (int c : {1, 2}) {
        S(c, 1).rLowValue = 1;
        S(c, 1).rHighValue = 2;
    }
    Rms(1, 0.5);
    Rms(2, 3);
    Update();
    EXPECT_EQ(Tones.Calls, std::vector<std::string>{"Start 1,1 100"});

    A.bySoundDevice = 2; // MIDI: every display its own tone
    Tones.Calls.clear();
    Update();
    EXPECT_EQ(Tones.Calls, (std::vector<std::string>{"Start 1,1 100", "Start 1,2 200"}));

    A.bySoundDevice = 0;
    A.AlarmChannel = A.AlarmDisplay = 0;
    View.HiddenDisplays[{1, 1}] = true;
    Tones.Calls.clear();
    Update();
    EXPECT_EQ(Tones.Calls, std::vector<std::string>{"Start 1,2 200"});
    EXPECT_EQ(A.AlarmChannel, 2);
}

TEST_F(Displays, ChannelPairsAndGuards) {
    Driver->nChannels = 4;
    Rms(1, 1);
    Rms(2, 2);
    Rms(3, 4);
    Rms(4, 0);
    // The first case runs on the first update: channel 1's display already
    // sees channel 2's value of the same record.
    struct {
        int ch;
        uint8_t kind;
        double want; // NaN: the no-value text
    } const cases[] = {
        {1, dvLog21, 6.0205999}, {1, dvLog12, -6.0205999},
        {2, dvRatio12, 0.5},     {1, dvProduct, 2},
        {3, dvProduct, 0},       {3, dvRatio12, 0.5},
        {3, dvDifference21, 2},  {3, dvSum, 4},
        {4, dvDifference21, -4}, {4, dvRatio12, NAN},
        {4, dvProduct, NAN},     {4, dvLog21, NAN},
        {3, dvRatio21, 0},       {2, dvCh3, 4},
        {1, dvCh2, 2},
    };
    for (const auto& c : cases) {
        S(c.ch, 1).byDisplayValue = c.kind;
        R(c.ch, 1).Value = 123;
        Update();
        if (std::isnan(c.want)) {
            EXPECT_TRUE(R(c.ch, 1).bNoValue) << c.ch << " " << int(c.kind);
            EXPECT_EQ(D(R(c.ch, 1).Value), 123) << "the previous value stays";
        } else {
            EXPECT_FALSE(R(c.ch, 1).bNoValue) << c.ch << " " << int(c.kind);
            EXPECT_NEAR(D(R(c.ch, 1).Value), c.want, 1e-6) << c.ch << " " << int(c.kind);
        }
        S(c.ch, 1).byDisplayValue = static_cast<uint8_t>(c.ch - 1);
    }
    // "Ch1 / Ch2" on channel 2 with channel 2 at 0.
    Rms(2, 0);
    S(2, 1).byDisplayValue = dvRatio12;
    Update();
    EXPECT_TRUE(R(2, 1).bNoValue);
}

TEST_F(Displays, OverRangeAndHeldExtremes) {
    A.ResetHeldValues(1);
    for (int d = 1; d <= 3; ++d) {
        EXPECT_EQ(S(1, d).rMaxValue, kHeldMaxReset);
        EXPECT_EQ(S(1, d).rMinValue, kHeldMinReset);
        EXPECT_TRUE(S(1, d).bResetIndicatorRange);
    }
    S(1, 1).byDisplayValue = dvMax;
    S(1, 2).byDisplayValue = dvMin;
    S(1, 2).byMeasurement = mkTrueRms;
    S(1, 3).byDisplayValue = dvCh2;
    S(2, 3).byMeasurement = mkTrueRms; // what "Ch2" on display 3 shows
    S(1, 1).bRelativeMeasuring = true;
    S(1, 1).rRelativeValue = 0.1L;
    Rms(2, 2);
    Rms(1, 0.3L); // the first value after a reset is taken by both
    Update();
    EXPECT_NEAR(D(R(1, 1).Value), 0.2, 1e-12); // shifted, compared unshifted
    EXPECT_NEAR(D(S(1, 1).rMaxValue), 0.3, 1e-12);
    EXPECT_NEAR(D(R(1, 2).Value), 0.3, 1e-12);
    Rms(1, 0.25L);
    Update();
    EXPECT_NEAR(D(S(1, 1).rMaxValue), 0.3, 1e-12);
    EXPECT_NEAR(D(R(1, 1).Value), 0.2, 1e-12);
    EXPECT_NEAR(D(R(1, 2).Value), 0.25, 1e-12);

    // Channel 1 over range: Max, Min and "Ch2" go on.
    Driver->ChannelOverflow[1] = true;
    Rms(1, 0.5L);
    Update();
    EXPECT_FALSE(R(1, 1).bNoValue);
    EXPECT_NEAR(D(R(1, 1).Value), 0.4, 1e-12);
    EXPECT_FALSE(R(1, 2).bNoValue);
    EXPECT_FALSE(R(1, 3).bNoValue);
    EXPECT_NEAR(D(R(1, 3).Value), 2, 1e-12);
    for (uint8_t kind : {dvCh1, dvRatio12, dvProduct, dvWindow}) {
        S(1, 3).byDisplayValue = kind;
        Update();
        EXPECT_TRUE(R(1, 3).bNoValue) << int(kind);
    }
    // Only the display's own channel's over-range counts.
    S(2, 1).byDisplayValue = dvCh1;
    Update();
    EXPECT_FALSE(R(2, 1).bNoValue);
}

// Showing a crest factor, a frequency or a duty cycle leaves the display's
// automatic precision as it is (the indicator update gives a crest factor
// its two decimals); a chosen precision goes to the display at once.
TEST_F(Displays, AutomaticPrecisionStaysWithTheKind) {
    S(1, 1).byMeasurement = mkCrest;
    S(1, 2).nNumbersPrecision = 4;
    S(1, 3).byMeasurement = mkFrequency;
    S(2, 1).byMeasurement = mkDutyCycle;
    Update();
    EXPECT_EQ(S(1, 1).nNumbersPrecision, kAutoPrecision);
    EXPECT_EQ(A.DisplayDecimals[1][2], 4);
    EXPECT_EQ((View.Digits[{1, 2}]), 4);
    EXPECT_EQ(S(1, 3).nNumbersPrecision, kAutoPrecision);
    EXPECT_EQ(S(2, 1).nNumbersPrecision, kAutoPrecision);
}

class Writing : public Displays {
protected:
    void SetUp() override {
        Displays::SetUp();
        // No display counts a change by itself.
        for (int c = 1; c <= 4; ++c)
            for (int d = 1; d <= 3; ++d)
                A.LastShownValue[c][d] = 0;
        A.LogTarget = 2;
    }
};

TEST_F(Writing, KiloSwitch) {
    View.Units[{1, 1}] = "Hz";
    R(1, 1).Value = 1500;
    A.WriteDisplays();
    EXPECT_EQ((View.Units[{1, 1}]), "kHz");
    EXPECT_EQ(D((View.Values[{1, 1}])), 1.5);
    EXPECT_EQ(S(1, 1).nUnitsOfMeasure, kUserDefinedUnit);
    EXPECT_EQ(S(1, 1).sUnitsOfMeasure, "kHz");
    R(1, 1).Value = 2500;
    A.WriteDisplays();
    EXPECT_EQ(D((View.Values[{1, 1}])), 2.5);
    // 1000 itself reads in the kilo unit: digits never come to 1000.
    R(1, 1).Value = 1000;
    A.WriteDisplays();
    EXPECT_EQ((View.Units[{1, 1}]), "kHz");
    EXPECT_EQ(D((View.Values[{1, 1}])), 1);
    R(1, 1).Value = 999;
    A.WriteDisplays();
    EXPECT_EQ((View.Units[{1, 1}]), "Hz");
    EXPECT_EQ(D((View.Values[{1, 1}])), 999);
    EXPECT_EQ(S(1, 1).nUnitsOfMeasure, kHertzUnit);
    // Other units are left alone.
    View.Units[{1, 2}] = "V";
    R(1, 2).Value = 1500;
    A.WriteDisplays();
    EXPECT_EQ((View.Units[{1, 2}]), "V");
    EXPECT_EQ(D((View.Values[{1, 2}])), 1500);
}

// The digits, their decimals and the unit of a read-out come from one
// value (six digits): across the kilo boundary of the frequency unit from
// either unit, keeping the resolution of the hertz; for magnitudes below a
// tenth of their unit, which take an SI prefix and show the digits down to
// the resolution instead of leading zeros (a power of 20.9 mW resolved to
// 0.1 mW, not 0.02 W).
TEST(VoltReadoutTexts, DigitsAndUnitOfOneValue) {
    const std::string micro = MicroPrefix;
    struct Case {
        Extended value;
        const char* shown;
        const char* prefixUnit;
        int decimals;
        Extended resolution;
        std::string text, unit;
    } const cases[] = {
        {999.99L, "Hz", "", 2, 0, "999.99", "Hz"},
        {1000, "Hz", "", 2, 0, "1.00000", "kHz"},
        {999.996L, "Hz", "", 2, 0, "1.00000", "kHz"}, // digits that would read 1000.00
        {1000.01L, "Hz", "", 2, 0, "1.00001", "kHz"},
        {999.99L, "kHz", "", 2, 0, "999.99", "Hz"},
        {1000, "kHz", "", 2, 0, "1.00000", "kHz"},
        {1000.01L, "kHz", "", 2, 0, "1.00001", "kHz"},
        {999990, "Hz", "", 2, 0, "999.990", "kHz"},
        // Resolved to 100 Hz: never "1000.0 kHz"; within two digits below
        // the step the larger unit, kept within six.
        {999980, "kHz", "", 2, 100, "1.0000", "MHz"},
        {999860, "kHz", "", 2, 100, "0.9999", "MHz"},
        {999700, "kHz", "", 2, 100, "999.7", "kHz"},
        {999500, "MHz", "", 2, 100, "0.9995", "MHz"},
        {999300, "MHz", "", 2, 100, "999.3", "kHz"},
        {0.0002L, "W", "W", 3, 0, "200", micro + "W"},
        {0.00021L, "mW", "W", 3, 0, "210", micro + "W"},
        {0.0209L, "W", "W", 2, 1.18e-4L, "20.9", "mW"},
        {0.2L, "mW", "W", 3, 0, "0.200", "W"},
        {0, "W", "W", 3, 0, "0.000", "W"},
        {0, "V", "V", 2, 1e-4L, "0.0000", "V"}, // no magnitude to take a prefix from
        {0.0354L, "V", "V", 4, 0, "35.4", "mV"},
        {0.0004L, "V", "V", 2, 0, "400", micro + "V"},
        {0.004L, "V", "V", 2, 0, "4", "mV"},
        {-0.004L, "V", "V", 2, 0, "-4", "mV"},
        {0.0004L, "V", "", 2, 0, "0.00", "V"}, // a unit without prefixes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(double(c.value)) + " " + c.shown);
        const TVoltReadout r =
            VoltReadout(c.value, c.shown, "Hz", c.prefixUnit, c.decimals, 6, c.resolution);
        EXPECT_EQ(FloatToFixed(static_cast<uint8_t>(r.Decimals), r.Digits), c.text);
        EXPECT_EQ(r.Unit, c.unit);
    }
}

// A power display of channel 1 in watts puts up 0.2 mW as 200 µW, and its
// plain unit again for a larger reading.
TEST_F(Writing, SmallPowerTakesAPrefix) {
    S(1, 1).byMeasurement = mkPower;
    S(1, 1).nUnitsOfMeasure = 4; // W
    View.Units[{1, 1}] = "W";
    View.Digits[{1, 1}] = 3;
    R(1, 1).Value = 0.0002L;
    A.WriteDisplays();
    EXPECT_EQ((View.Units[{1, 1}]), MicroPrefix + "W");
    EXPECT_NEAR(D((View.Values[{1, 1}])), 200, 1e-9);
    R(1, 1).Value = 0.5L;
    A.WriteDisplays();
    EXPECT_EQ((View.Units[{1, 1}]), "W");
    EXPECT_NEAR(D((View.Values[{1, 1}])), 0.5, 1e-12);
    EXPECT_EQ(S(1, 1).nUnitsOfMeasure, 4) << "the setting keeps its unit";
}

TEST_F(Writing, HysteresisOnTheShownDigits) {
    struct {
        double last, value, hysteresis;
        int decimals;
        bool change;
    } const cases[] = {
        {10, 10.4, 5, 2, false}, {10, 10.6, 5, 2, true},
        {10, 9.4, 5, 2, true},   {10, 10.504, 5, 2, false}, // 10.50: exactly 5 %, not above
        {0, 50, 5, 2, false}, // a last value of 0 never starts a change
        {1e8, 3, 3, 2, true}, // the first value after the window opened
    };
    for (const auto& c : cases) {
        A.LastShownValue[1][1] = c.last;
        S(1, 1).rHysteresis = c.hysteresis;
        View.Digits[{1, 1}] = c.decimals;
        R(1, 1).Value = c.value;
        A.bNewDisplayValues = false;
        A.WriteDisplays();
        EXPECT_EQ(A.bNewDisplayValues, c.change) << c.last << " -> " << c.value;
        EXPECT_EQ(D(A.LastShownValue[1][1]), c.change ? c.value : c.last);
    }
    // Without a log the flag does not outlive the pass.
    A.LogTarget = 0;
    R(1, 1).Value = 20;
    A.WriteDisplays();
    EXPECT_FALSE(A.bNewDisplayValues);
}

TEST_F(Writing, TextsBarsAndSkippedDisplays) {
    R(1, 1).StatusText = "Pass";
    R(1, 2).bNoValue = true;
    R(1, 3).Value = 0.5L;
    View.Texts[{1, 3}] = "---";
    A.WriteDisplays();
    EXPECT_EQ(View.Text(1, 1), "Pass");
    EXPECT_EQ(View.Text(1, 2), A.Texts.NoValue);
    EXPECT_EQ(View.Text(1, 3), "");
    EXPECT_EQ(D((View.Bars[{1, 3}])), 0.5);
    EXPECT_TRUE(A.bNewDisplayValues);

    // Single-channel modes skip a display with neither digits nor bar.
    Live.SetmMeasureMode(mCh1);
    View.HiddenDisplays[{2, 1}] = View.HiddenBars[{2, 1}] = true;
    R(2, 1).StatusText = "Low";
    A.WriteDisplays();
    EXPECT_EQ(View.Text(2, 1), "");
    Live.SetmMeasureMode(mCh12);
    A.WriteDisplays();
    EXPECT_EQ(View.Text(2, 1), "Low");
}

TEST_F(Writing, RelativeCaptions) {
    struct {
        bool on;
        Extended value;
        const char* caption;
    } const cases[] = {
        {true, 12345.67L, "Rel= ..."},
        {true, 123.45L, "Rel=123.45"},
        {true, -123.4L, "Rel=-123.40"}, // 11 characters
        {false, 5, ""},
    };
    for (const auto& c : cases) {
        S(1, 1).bRelativeMeasuring = c.on;
        S(1, 1).rRelativeValue = c.value;
        A.RefreshDisplays();
        EXPECT_EQ((View.RelCaptions[{1, 1}]), c.caption) << D(c.value);
    }
}

} // namespace
} // namespace kardeno::test

namespace kardeno::test {
namespace {

// Readings with the step they resolve: a frequency whose step is coarser
// than a hertz reads in kilohertz, and so does one that its last digit,
// out by two, could put at 1000; integer digits below a step read as
// zeros, a dBm reading of the range's resolution shows two decimals.
TEST(VoltReadoutTexts, DigitsDownToTheResolution) {
    struct Case {
        Extended value;
        const char* shown;
        Extended resolution;
        std::string text, unit;
    } const cases[] = {
        {998, "Hz", 10, "1.00", "kHz"},
        {997, "Hz", 1, "997", "Hz"},
        {998, "Hz", 1, "0.998", "kHz"},
        {999.7L, "Hz", 0.1L, "999.7", "Hz"},
        {999.94L, "Hz", 0.1L, "0.9999", "kHz"},
        {1234.5678L, "Hz", 0.01L, "1.23457", "kHz"},
        {25.2L, "%", 1, "25", "%"},
        {51.986L, "%", 10, "50", "%"},
        {49.98L, "%", 0.1L, "50.0", "%"},
        {-12.3456L, "dBm", 0.0123L, "-12.35", "dBm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(double(c.value)) + " " + c.shown);
        const TVoltReadout r = VoltReadout(c.value, c.shown, "Hz", "", 4, 6, c.resolution);
        EXPECT_EQ(FloatToFixed(static_cast<uint8_t>(r.Decimals), r.Digits), c.text);
        EXPECT_EQ(r.Unit, c.unit);
    }
}

// Power and dBm read-outs of automatic precision keep one count of digits on
// a range, whatever the value: what a step of the volts' last decimal makes
// of a full-scale sine's reading on it.
TEST_F(Writing, PowerAndDbmKeepOneCountOnARange) {
    const std::string micro = MicroPrefix;
    S(1, 1).byMeasurement = mkPower;
    S(1, 1).nUnitsOfMeasure = 4; // W
    S(1, 2).byMeasurement = mkDbm;
    for (int d = 1; d <= 2; ++d) {
        S(1, d).nNumbersPrecision = kAutoPrecision;
        S(1, d).rImpedance = 600;
    }
    View.Units[{1, 1}] = "W";
    View.Units[{1, 2}] = "dBm";
    struct Case {
        Extended range;
        int figures; // the volts' decimals on the range
        Extended watts, dbm;
        std::string power, level;
    } const cases[] = {
        {0.8L, 3, 138.8e-6L, -8.576L, "139 " + micro + "W", "-8.58"},
        {0.8L, 3, 416e-6L, -3.809L, "416 " + micro + "W", "-3.81"},
        {0.1L, 4, 4.1e-6L, -23.8765L, "4.1 " + micro + "W", "-23.88"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.power);
        Live.SetSensitivity(1, c.range);
        View.Digits[{1, 1}] = View.Digits[{1, 2}] = c.figures;
        R(1, 1).Value = c.watts;
        R(1, 2).Value = c.dbm;
        A.WriteDisplays();
        auto shown = [&](int d) {
            const int decimals = View.ReadingDecimals[std::make_pair(1, d)];
            return FloatToFixed(static_cast<uint8_t>(decimals), View.Values[std::make_pair(1, d)]);
        };
        EXPECT_EQ(shown(1) + " " + View.Units[std::make_pair(1, 1)], c.power);
        EXPECT_EQ(shown(2), c.level);
    }
}

// Scale labels in the unit a read-out shows, its prefix applied, without
// zeros at the end of their decimals.
// The decimals of automatic precision, by kind and range (8 bits, the
// driver's figures 4 on the smallest ranges, 3 from 0.2 V, 2 from 2 V, 1
// from 20 V): a voltage no finer than the range resolves (the 100 mV range
// in millivolts, as 200 mV and 400 mV), a crest factor two, other kinds the
// figures; a converter of more bits resolves what the figures give.
TEST(VoltAutoDecimalsOfKinds, EachKindItsOwnOnEachRange) {
    struct {
        uint8_t kind;
        double range;
        int figures, bits, want;
    } const cases[] = {
        {mkTrueRms, 0.02, 4, 8, 4},  {mkPeakPeak, 0.1, 4, 8, 3}, {mkMean, 0.1, 4, 8, 3},
        {mkMoment, 0.2, 3, 8, 3},    {mkMax, 0.8, 3, 8, 3},      {mkMin, 8, 2, 8, 2},
        {mkTrueRms, 20, 1, 8, 1},    {mkTrueRms, 80, 1, 8, 1},   {mkTrueRms, 0.1, 4, 12, 4},
        {mkCrest, 0.1, 4, 8, 2},     {mkCrest, 20, 1, 8, 2},     {mkDbm, 0.1, 4, 8, 4},
        {mkFrequency, 0.8, 3, 8, 3}, {mkPower, 0.1, 4, 8, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoltAutoDecimals(c.kind, c.range, c.figures, c.bits), c.want)
            << MeasurementNames[c.kind].Word << " on " << c.range << " V, " << c.bits << " bits";
}

TEST(VoltScaleLabels, InTheUnitOfTheDigits) {
    const std::string micro = MicroPrefix;
    struct Case {
        Extended value;
        std::string unit;
        int exponent, decimals;
        std::string want;
    } const cases[] = {
        {125000, "kHz", 3, 5, "125 kHz"},
        {0, "kHz", 3, 5, "0 kHz"},
        {-0.8L, "V", 0, 3, "-0.8 V"},
        {8, "V", 0, 2, "8 V"},
        {1.0666667e-3L, micro + "W", -6, 0, "1067 " + micro + "W"},
        {-500, "dBm", 0, 2, "-500 dBm"},
        {0.2824L, "dBm", 0, 2, "0.28 dBm"},
        {-0.0001L, "V", 0, 2, "0 V"},
        {2, "", 0, 2, "2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VoltScaleLabel(c.value, c.unit, c.exponent, c.decimals), c.want);
}

// A held maximum or minimum with nothing held since its reset shows no
// value (not the overflow mark of the reset value).
TEST_F(Displays, HeldValueWithNothingHeldShowsNoValue) {
    S(1, 1).byDisplayValue = dvMax;
    S(1, 2).byDisplayValue = dvMin;
    A.ResetHeldValues(1);
    // No sample in this record: no value of any kind.
    const TChannelResults measured = A.Results[1];
    const Extended none = std::numeric_limits<Extended>::quiet_NaN();
    A.Results[1] = {none, none, none, none, none, none, none, none};
    Update();
    EXPECT_TRUE(R(1, 1).bNoValue);
    EXPECT_TRUE(R(1, 2).bNoValue);
    A.Results[1] = measured;
    R(1, 1) = R(1, 2) = {};
    Update();
    EXPECT_FALSE(R(1, 1).bNoValue);
    EXPECT_FALSE(R(1, 2).bNoValue);
}

} // namespace
} // namespace kardeno::test
