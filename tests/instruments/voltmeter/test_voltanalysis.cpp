// The voltmeter's record analysis on synthetic records: whole periods,
// statistics, edge counting, the automatic frequency range, the mean of four
// and the measurement cycle.
#include "volt_fixture.h"

#include <functional>
#include <string>

namespace kardeno::test {
namespace {

constexpr double kSqrtHalf = 0.70710678118654752;

using Analysis = VoltFixture;

TEST_F(Analysis, SineOverWholePeriods) {
    Fill(1, Sine(0.5, 1000, 25));
    ASSERT_EQ(Analyse(1), kAnalysisDone);
    const TChannelResults& r = A.Results[1];
    EXPECT_NEAR(D(r.RMS), 0.5 * kSqrtHalf, 0.005 * 0.5 * kSqrtHalf);
    EXPECT_NEAR(D(r.Frequency), 1000, 1);
    EXPECT_NEAR(D(r.PeakPeak), 1.0, 0.02);
    EXPECT_NEAR(D(GetMeasurementValue(1, mkCrest, 1, 600, A.Results)), 1.41421, 0.028);
    EXPECT_LT(std::fabs(D(r.Mean)), 0.01);
    // The share above the middle, whichever edge the record starts on.
    EXPECT_NEAR(D(r.DutyCycle), 50, 0.5);
    EXPECT_FALSE(View.Leds[1].first);

    Fill(1, [s = Sine(0.5, 1000, 25)](int i) { return -s(i); }); // falling first
    ASSERT_EQ(Analyse(1), kAnalysisDone);
    EXPECT_NEAR(D(A.Results[1].DutyCycle), 50, 0.5);
    EXPECT_NEAR(D(A.Results[1].Frequency), 1000, 1);
}

TEST_F(Analysis, SquareDutyCycleOnChannelTwo) {
    struct {
        double duty;
        bool normal;
        double want;
    } const cases[] = {{0.25, true, 25}, {0.25, false, 75}, {0.5, true, 50}};
    for (const auto& c : cases) {
        A.bNormalDutyCycle = c.normal;
        Fill(2, Square(0.25, 1000, c.duty, 10));
        ASSERT_EQ(Analyse(2), kAnalysisDone) << c.duty;
        EXPECT_NEAR(D(A.Results[2].DutyCycle), c.want, 1) << c.duty << " " << c.normal;
        // The start crossing is the sample before the edge (the forward
        // search gives ties to the earlier sample); the span starts after it.
        EXPECT_NEAR(D(A.Results[2].Frequency), 1000, 1) << c.duty;
    }
}

TEST_F(Analysis, TinySignalHasNoFrequencyAndStepsTheRangeDown) {
    // 0.006 V peak-peak on 0.8 V: 245 sample units.
    A.bAutoFrequencyRange = true;
    Fill(1, Sine(0.5, 1000, 25));
    Fill(2, Sine(0.003, 1000, 25));
    S(2, 1).byMeasurement = mkFrequency;
    A.AnalyseChannels(false);
    EXPECT_EQ(A.Results[2].Frequency, 0);
    EXPECT_EQ(A.Results[2].DutyCycle, 0);
    EXPECT_EQ(D(A.PendingSampleFrequency), 5e4);
    EXPECT_EQ(D(Live.rSampleFrequency()), 5e4);
}

TEST_F(Analysis, AutomaticFrequencyRange) {
    A.bAutoFrequencyRange = true;
    struct {
        TMeasureMode mode;
        double fs, signal;
        double want;
    } const cases[] = {
        {mCh12, 1e5, 5000, 2e5}, // 50 periods: one entry up
        {mCh12, 1e5, 250, 5e4},  // one period counted of 2.5: one entry down
        {mCh12, 1e5, 100, 5e4},  // no period counted: one entry down
        // 5 periods of a sine at the top: crossings on slopes of many
        // samples step down to hold ten periods or more.
        {mCh12, 1e6, 5000, 2e5},
        {mCh12, 2e3, 5, 5e5}, // at the usable count: the top of mCh12
        {mCh1, 2e3, 5, 1e6},  // the top of mCh1
    };
    for (const auto& c : cases) {
        Live.SetmMeasureMode(c.mode);
        Live.SetrSampleFrequency(c.fs);
        Fill(1, Sine(0.5, c.signal, 17.3));
        Fill(2, Sine(0.5, c.signal, 17.3));
        S(1, 1).byMeasurement = mkFrequency;
        A.AnalyseChannels(false);
        EXPECT_EQ(D(Live.rSampleFrequency()), c.want) << c.fs << " " << c.signal;
    }
    // Held on activation or fast measuring: the frequency stays.
    A.bHoldMode = true;
    Live.SetrSampleFrequency(1e5);
    Fill(1, Sine(0.5, 5000, 17));
    A.AnalyseChannels(false);
    EXPECT_EQ(D(A.PendingSampleFrequency), 2e5);
    EXPECT_EQ(D(Live.rSampleFrequency()), 1e5);
}

// Records that hold no measurable frequency at the top sample frequency: a
// level with a converter step of noise either way, and samples that
// alternate by a few steps (the two converters of the doubled rate). Both
// step down instead of keeping the top.
TEST_F(Analysis, NoiseAndAlternationAtTheTopStepDown) {
    A.bAutoFrequencyRange = true;
    Live.SetmMeasureMode(mCh1);
    S(1, 1).byMeasurement = mkFrequency;
    const double step = 1.6 / 256; // one step of the 8-bit converter on 0.8 V
    struct {
        const char* name;
        std::function<double(int)> volts;
    } const cases[] = {
        {"noise", [=](int i) { return 0.3 + step * ((i * 7919 % 3) - 1); }},
        {"alternation", [=](int i) { return 0.01 * i / 1000 + (i % 2 ? 40 * step : 0); }},
    };
    for (const auto& c : cases) {
        Live.SetrSampleFrequency(1e6);
        Fill(1, c.volts);
        A.AnalyseChannels(false);
        EXPECT_EQ(D(Live.rSampleFrequency()), 5e5) << c.name;
        if (std::string(c.name) == "noise") {
            EXPECT_EQ(D(A.Results[1].Frequency), 0);
        }
    }
}

TEST_F(Analysis, NoCrossingLightsTheLedAndAnalysesTheRequestedRange) {
    Fill(1, [](int) { return 0.2; });
    EXPECT_EQ(Analyse(1), kNoLevelCrossing);
    EXPECT_TRUE(View.Leds[1].first);
    EXPECT_EQ(View.Leds[1].second, A.Texts.NoWholePeriod);
    EXPECT_NEAR(D(A.Results[1].Mean), 0.2, 1e-4);
    // Another window gets the failure and no values.
    A.Results[1] = {};
    int start = 0, end = 999;
    EXPECT_EQ(A.AnalyseChannel(false, 1, true, true, false, false, 0.8L, start, end, A.Results),
              kNoLevelCrossing);
    EXPECT_EQ(A.Results[1].Mean, 0);
    // A range of 0 reads every sample as 0 V, without a DC level overflow.
    Live.SetDCLevel(1, 0.1L);
    EXPECT_EQ(A.AnalyseChannel(false, 1, true, false, false, false, 0, start, end, A.Results),
              kAnalysisDone);
    EXPECT_EQ(A.Results[1].RMS, 0);
}

TEST_F(Analysis, RangesAreKeptInsideTheRecord) {
    Fill(1, Sine(0.5, 1000, 25));
    struct {
        int start, end;
        bool empty;
    } const cases[] = {{-500, 999, false}, {0, 200000, false}, {600, 500, true}};
    for (const auto& c : cases) {
        int start = c.start, end = c.end;
        A.Results[1] = {};
        EXPECT_EQ(
            A.AnalyseChannel(false, 1, true, false, false, false, 0.8L, start, end, A.Results),
            kAnalysisDone);
        if (c.empty) {
            EXPECT_EQ(A.Results[1].Mean, 0);
            EXPECT_EQ(A.Results[1].RMS, 0);
        } else {
            EXPECT_NEAR(D(A.Results[1].RMS), 0.5 * kSqrtHalf, 0.01) << c.start << " " << c.end;
        }
    }
}

// Positions that hold no sample are no values: a record measured in part is
// analysed over its samples (the no-sample code would pull it toward 0 V), a
// record without any leaves every read-out with no value.
TEST_F(Analysis, PositionsWithoutSamplesAreNotAnalysed) {
    Live.SetmMeasureMode(mCh1);
    S(1, 3).byMeasurement = mkFrequency;
    struct {
        const char* what;
        int32_t unfilled, recorded; // the driver's counts
        int32_t from, to;           // the positions that hold samples
    } const cases[] = {
        {"the instrument had not filled the first 400", 400, -1, 400, 999},
        {"a slow record stopped after 500", 0, 500, 0, 499},
        {"a slow record cleared, nothing recorded", 0, 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(1, Sine(0.5, 1000, 25));
        for (int i = 0; i < 1001; ++i)
            if (i < c.from || i > c.to) Driver->ChannelData[1][i] = kNoSample;
        Driver->lUnfilledSamples = c.unfilled;
        Driver->lRecordedSamples = c.recorded;
        A.bRestartMean = true;
        A.MeasurementReady();
        if (c.to < 0) {
            for (int d = 1; d <= 3; ++d) {
                EXPECT_TRUE(R(1, d).bNoValue) << d;
                EXPECT_EQ(View.Text(1, d), A.Texts.NoValue) << d;
            }
            EXPECT_TRUE(A.bRestartMean) << "the mean of four starts afresh";
            continue;
        }
        EXPECT_NEAR(D(A.Results[1].RMS), 0.5 * kSqrtHalf, 0.01);
        EXPECT_NEAR(D(A.Results[1].PeakPeak), 1.0, 0.02);
        EXPECT_NEAR(D(A.Results[1].Frequency), 1000, 2);
        // The trigger point (position 0) holds a sample or no moment value.
        EXPECT_EQ(std::isnan(A.Results[1].Moment), c.from > 0);
        for (int d = 1; d <= 3; ++d)
            EXPECT_FALSE(R(1, d).bNoValue) << d;
    }
    Driver->lUnfilledSamples = 0;
    Driver->lRecordedSamples = -1;
}

TEST_F(Analysis, MeanOfFourSeedsThenAverages) {
    Live.SetmMeasureMode(mCh1);
    const double levels[] = {0.1, 0.2, 0.3, 0.4, 0.5};
    // Seed: history 0.1 x3. Then (0.2 + 0.1 x3) / 4 = 0.125, (0.3 + 0.2 + 0.1 + 0.1) / 4,
    // (0.4 + 0.3 + 0.2 + 0.1) / 4, (0.5 + 0.4 + 0.3 + 0.2) / 4.
    const double averaged[] = {0.1, 0.125, 0.175, 0.25, 0.35};
    for (int k = 0; k < 5; ++k) {
        Fill(1, [v = levels[k]](int) { return v; });
        A.AnalyseChannels(true);
        EXPECT_NEAR(D(A.Results[1].Mean), averaged[k], 1e-4) << k;
    }
    EXPECT_FALSE(A.bRestartMean);
}

// The running mean averages records of one acquisition only: each change
// of the sample frequency, a channel's range, the record's length or part
// after the trigger, or the window whose record it follows, starts it again
// with the next record (which reads as it is); the same acquisition averages.
TEST_F(Analysis, MeanOfFourStartsAgainWithEachAcquisition) {
    Live.SetmMeasureMode(mCh1);
    Live.SetamAcquisitionMode(amContinuous);
    A.bMeanValues = true;
    struct Case {
        const char* what;
        std::function<void()> change;
        bool restarts;
    } const cases[] = {
        {"the same acquisition", [] {}, false},
        {"the sample frequency", [&] { Live.SetrSampleFrequency(50000); }, true},
        {"channel 1's range", [&] { Live.SetSensitivity(1, 2); }, true},
        {"channel 3's range", [&] { Live.SetSensitivity(3, 2); }, true},
        {"the record length", [&] { Live.SetlRecordLength(900); }, true},
        {"the part after the trigger", [&] { Live.SetlPostSamples(800); }, true},
        {"the oscilloscope's record followed", [&] { A.bFollowedRecord = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Live.SetrSampleFrequency(100000);
        Live.SetlRecordLength(1000);
        Live.SetlPostSamples(1000);
        for (int ch = 1; ch <= 4; ++ch)
            Live.SetSensitivity(ch, 0.8L);
        A.bFollowedRecord = false;
        for (int k = 0; k < 4; ++k) {
            Fill(1, [](int) { return 0.1; });
            A.MeasurementReady();
        }
        ASSERT_NEAR(D(A.Results[1].Mean), 0.1, 1e-4);
        c.change();
        Fill(1, [](int) { return 0.5; });
        A.MeasurementReady();
        EXPECT_NEAR(D(A.Results[1].Mean), c.restarts ? 0.5 : 0.2, 1e-3);
    }
}

// Records whose levels differ in sign (slices of a slow signal, an alias)
// never average to an RMS above their peak level: the mean starts again
// from the record that would make it so.
TEST_F(Analysis, MeanOfFourNeverShowsAnRmsAboveItsPeak) {
    Live.SetmMeasureMode(mCh1);
    Live.SetamAcquisitionMode(amContinuous);
    A.bMeanValues = true;
    const double levels[] = {0.3, -0.3, 0.3, 0.29, -0.1, 0.2};
    for (const double level : levels) {
        Fill(1, [level](int) { return level; });
        A.MeasurementReady();
        const TChannelResults& r = A.Results[1];
        EXPECT_LE(D(r.RMS), std::max(std::fabs(D(r.Max)), std::fabs(D(r.Min))) + 1e-9)
            << level << ": " << D(r.RMS) << " over " << D(r.Min) << " .. " << D(r.Max);
        EXPECT_GE(D(GetMeasurementValue(1, mkCrest, 1, 600, A.Results)), 1 - 1e-9) << level;
    }
    // The last record (0.2 after -0.1) started the mean again; records of
    // one sign average.
    EXPECT_NEAR(D(A.Results[1].Mean), 0.2, 1e-3);
    Fill(1, [](int) { return 0.25; });
    A.MeasurementReady();
    EXPECT_NEAR(D(A.Results[1].Mean), (0.25 + 3 * 0.2) / 4, 1e-3);
}

// The automatic input range steps down from a record that fits a smaller
// range only where the record shows the whole signal, or the channel's
// peaks of the last seconds fit the smaller range too: a slice near the
// zero crossing of a slow 5 V sine does not take the 8 V range to 4 V.
TEST_F(Analysis, SlicesOfASlowSignalKeepTheInputRange) {
    Live.SetmMeasureMode(mCh1);
    A.bAutoFrequencyRange = true;
    Driver->bAutoRanging[1] = true;
    Driver->wRange[1] = 9; // 8 V
    ASSERT_EQ(D(Driver->rInputRanges[9]), 8);
    Live.SetSensitivity(1, 8);
    Live.SetrSampleFrequency(1e6);
    const auto slice = [&](double from, double to) {
        Fill(1, [=](int i) { return from + (to - from) * i / 999.0; });
        A.AnalyseChannels(false);
    };
    slice(4.2, 5);              // near the peak: nothing smaller fits
    Driver->lRangeStep[1] = -1; // the driver finds the next slice fits 4 V
    slice(-0.5, 0.5);
    EXPECT_EQ(Driver->lRangeStep[1], 0) << "the peak of a moment ago does not fit 4 V";
    // Whole periods show the whole signal: a sine of 1 V steps down at once.
    Driver->lRangeStep[1] = -1;
    Live.SetrSampleFrequency(100000);
    Fill(1, Sine(1, 1000, 25));
    A.AnalyseChannels(false);
    EXPECT_EQ(Driver->lRangeStep[1], -1);
    // Seconds later the old peak is gone: a slice may step down too.
    Clock.Advance(4100);
    Live.SetrSampleFrequency(1e6);
    slice(-0.5, 0.5);
    Driver->lRangeStep[1] = -1;
    slice(-0.5, 0.5);
    EXPECT_EQ(Driver->lRangeStep[1], -1);
    // The other window's record: its range steps as that window has it.
    A.bFollowedRecord = true;
    slice(4.2, 5);
    Driver->lRangeStep[1] = -1;
    slice(-0.5, 0.5);
    EXPECT_EQ(Driver->lRangeStep[1], -1);
}

TEST_F(Analysis, HoldBurstAndSampleCountNotice) {
    for (bool mean : {true, false}) {
        A.bMeanValues = mean;
        A.MeanCount = 4;
        Live.SetamAcquisitionMode(amHold);
        Fill(1, Sine(0.5, 1000, 25));
        Fill(2, Sine(0.5, 1000, 25));
        int records = 0;
        do {
            Live.SetamAcquisitionMode(amHold); // the one-shot record has come
            A.MeasurementReady();
            ++records;
        } while (Live.amAcquisitionMode() == amOneShot && records < 10);
        EXPECT_EQ(records, mean ? 4 : 1);
    }

    Live.SetamAcquisitionMode(amContinuous);
    Live.SetlPostSamples(4);
    A.MeasurementReady();
    EXPECT_EQ(View.NoticeShown, 1);
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d) {
            EXPECT_EQ(R(c, d).StatusText, A.Texts.NoValue);
            EXPECT_EQ(View.Text(c, d), A.Texts.NoValue);
        }
    Live.SetlPostSamples(5);
    A.MeasurementReady();
    EXPECT_EQ(View.NoticeShown, 0);
    EXPECT_EQ(R(1, 1).StatusText, "");
    EXPECT_EQ(View.Text(1, 1), "");

    View.Visible = false; // a hidden window does nothing
    Live.SetlPostSamples(4);
    A.MeasurementReady();
    EXPECT_EQ(View.NoticeShown, 0);
}

TEST(MeasurementValue, Kinds) {
    TResultArray r{};
    r[1] = {0.1L, 1, 2, -0.5L, 0.8L, 1000, 50, 0.3L};
    struct {
        uint8_t kind;
        Extended gain, z;
        double want;
    } const cases[] = {
        {mkTrueRms, 1, 600, 1},
        {mkDbm, 1, 600, 2.2184874961635637}, // 10 log10(1000 / 600)
        {mkPower, 1, 600, 1.0 / 600},
        {mkCrest, 1, 600, 0.8},
        {mkCrest, 2, 600, 0.8}, // without gain
        {mkTrueRms, 2, 600, 2},
        {mkPeakPeak, 2, 600, 4},
        {mkMean, 2, 600, 0.2},
        {mkMax, 2, 600, 1.6},
        {mkMin, 2, 600, -1},
        {mkFrequency, 2, 600, 2000},
        {mkDutyCycle, 2, 600, 100},
        {mkMoment, 2, 600, 0.6},
        {11, 1, 600, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(D(GetMeasurementValue(1, c.kind, c.gain, c.z, r)), c.want, 1e-9)
            << int(c.kind) << " gain " << D(c.gain);
    r[1].RMS = 0;
    EXPECT_EQ(GetMeasurementValue(1, mkDbm, 1, 600, r), 0);
    EXPECT_EQ(GetMeasurementValue(1, mkCrest, 1, 600, r), 0);
}

} // namespace
} // namespace kardeno::test

namespace kardeno::test {
namespace {

// A signal as the 8-bit converter gives it on the 0.8 V range: the nearest
// of its codes, with a code of noise either way by the sample's index.
std::function<double(int)> Converted(std::function<double(int)> volts) {
    return [volts](int i) {
        const int noise = static_cast<int>((static_cast<uint32_t>(i) * 2654435761u) >> 7) % 3 - 1;
        return (std::round(volts(i) / 0.8 * 128) + noise) * 0.8 / 128;
    };
}

// Frequencies and duty cycles from crossings placed between samples: a sine
// and a triangle within 0.01 % (the whole-sample count read a 1 kHz sine of
// 100 samples a period as 1001.34 Hz), and every reading within the step
// its edges claim; a square's edges, anywhere between two samples, claim no
// finer step than half a sample at either end of the periods counted.
TEST_F(Analysis, CrossingsBetweenSamplesGiveWhatTheEdgesResolve) {
    const double fs = 1e5;
    struct Case {
        const char* what;
        double period; // samples
        double duty;   // of the square; 0 for a sine, -1 for a triangle
        double at;
    } const cases[] = {
        {"sine of 100 samples", 100, 0, 17.3},
        {"sine of 49.37", 49.37, 0, 3.1},
        {"sine of 333.3", 333.3, 0, 40.6},
        {"triangle of 100.7", 100.7, -1, 12.2},
        {"square of 250.015, 25 %", 250.015, 0.25, 9.5},
        {"square of 100, 50 %", 100, 0.5, 31.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double f = fs / c.period;
        std::function<double(int)> volts;
        if (c.duty > 0) {
            volts = Square(0.5, f, c.duty, c.at);
        } else if (c.duty < 0) {
            volts = [=](int i) {
                const double phase = std::fmod((i - c.at) / c.period + 100.25, 1.0);
                return 0.5 * (phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase);
            };
        } else {
            volts = Sine(0.5, f, c.at);
        }
        Fill(1, Converted(volts));
        A.Results[1] = {};
        ASSERT_EQ(Analyse(1), kAnalysisDone);
        const TChannelResults& r = A.Results[1];
        const double step = D(r.FrequencyResolution), dutyStep = D(r.DutyCycleResolution);
        ASSERT_GT(step, 0);
        ASSERT_GT(dutyStep, 0);
        EXPECT_LE(std::fabs(D(r.Frequency) - f), 2 * step) << D(r.Frequency) << " to " << step;
        const double duty = c.duty > 0 ? c.duty * 100 : 50;
        EXPECT_LE(std::fabs(D(r.DutyCycle) - duty), 2 * dutyStep) << D(r.DutyCycle);
        if (c.duty > 0) {
            EXPECT_GE(step, f / 2000);
        } else {
            EXPECT_LE(std::fabs(D(r.Frequency) - f), f * 1e-4) << D(r.Frequency);
        }
    }
}

// The statistics of channel 1's samples from..to, in volts on its range.
struct TSpanStats {
    double Rms = 0, Mean = 0;
};
TSpanStats SpanStats(const TKX520& driver, double range, int from, int to) {
    double sum = 0, squares = 0;
    for (int i = from; i <= to; ++i) {
        const double v = (driver.ChannelData[1][i] - 32767.0) / 32767 * range;
        sum += v;
        squares += v * v;
    }
    const int n = to - from + 1;
    return {std::sqrt(squares / n), sum / n};
}

// A record without a whole period is read as it stands: every read-out of
// the channel shows the numbers of the requested range (the whole record),
// its LED and note say why and the log marks them; only its frequency and
// duty cycle show the no-value text. A level is a DC voltage, unmarked,
// without a frequency.
TEST_F(Analysis, RecordsWithoutAWholePeriodReadAsTheyStandMarked) {
    S(1, 1).byMeasurement = mkTrueRms;
    S(1, 2).byMeasurement = mkFrequency;
    S(1, 3).byMeasurement = mkMean;
    Live.SetmMeasureMode(mCh1);
    struct Case {
        const char* what;
        std::function<double(int)> volts;
        uint8_t fault;
        bool frequency;
        std::string TVoltTexts::*hint; // nullptr: none
    } const cases[] = {
        {"a slice of a slow sine", Converted(Sine(0.5, 10, -300)), rfNoWholePeriod, false,
         &TVoltTexts::NoWholePeriod},
        {"a level", Converted([](int) { return 0.3; }), rfNone, false, nullptr},
        // Not a single crossing: the level marked, without a frequency.
        {"a level without noise", [](int) { return 0.3; }, rfNone, false,
         &TVoltTexts::NoWholePeriod},
        {"two and a half samples a period", Converted(Sine(0.5, 4e4, 0.3)), rfUndersampled, false,
         &TVoltTexts::Undersampled},
        {"twenty periods", Converted(Sine(0.5, 2000, 0.3)), rfNone, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(1, c.volts);
        A.AnalyseChannels(false);
        for (int d = 1; d <= 3; ++d)
            R(1, d) = {};
        A.UpdateDisplayValues();
        A.WriteDisplays();
        EXPECT_EQ(A.ReadingFault[1], c.fault);
        EXPECT_FALSE(R(1, 1).bNoValue);
        EXPECT_EQ(R(1, 2).bNoValue, !c.frequency);
        EXPECT_FALSE(R(1, 3).bNoValue);
        const std::string hint = c.hint ? A.Texts.*c.hint : std::string();
        EXPECT_EQ(View.Leds[1], std::make_pair(c.hint != nullptr, hint));
        EXPECT_EQ(View.Notes[1], hint);
        EXPECT_EQ(A.ReadingNote(1, 1), hint.empty() ? "" : "Ch1: " + hint);
        EXPECT_EQ(A.ReadingNote(1, 2), "") << "no number, no mark";
        if (c.hint != &TVoltTexts::NoWholePeriod) continue;
        // The numbers of the requested range, the record's all.
        const TSpanStats all = SpanStats(*Driver, 0.8, 0, 999);
        EXPECT_NEAR(D(R(1, 1).Value), all.Rms, 1e-9);
        EXPECT_NEAR(D(R(1, 3).Value), all.Mean, 1e-9);
    }
}

// An overloaded channel shows no number (but its held extremes) and its LED
// says so, advising a larger range only where there is one to choose; the
// LED goes out with the overload.
TEST_F(Analysis, AnOverloadedChannelsLedSaysSo) {
    Live.SetmMeasureMode(mCh1);
    S(1, 1).byMeasurement = mkTrueRms;
    S(1, 2).byMeasurement = mkFrequency;
    const Extended largest = Driver->GetRangeByIndex(Driver->NumberOfRanges);
    ASSERT_GT(largest, 0.8L);
    struct Case {
        bool automatic;
        Extended range;
        std::string TVoltTexts::*hint;
    } const cases[] = {
        {false, 0.8L, &TVoltTexts::OverloadLarger},
        {true, 0.8L, &TVoltTexts::OverloadAutomatic},
        {false, largest, &TVoltTexts::OverloadLargest},
        {true, largest, &TVoltTexts::OverloadLargest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<double>(c.range)) +
                     (c.automatic ? " V auto" : " V"));
        Live.SetAutoRanging(1, c.automatic);
        Live.SetSensitivity(1, c.range);
        Fill(1, Sine(static_cast<double>(c.range) * 0.5, 2000, 0.3));
        for (const bool overload : {true, false}) {
            Driver->ChannelOverflow[1] = overload;
            A.AnalyseChannels(false);
            for (int d = 1; d <= 2; ++d)
                R(1, d) = {};
            A.UpdateDisplayValues();
            EXPECT_EQ(R(1, 1).bNoValue, overload);
            EXPECT_EQ(R(1, 2).bNoValue, overload);
            const std::string hint = ReplaceChannelMark(A.Texts.*c.hint, 1);
            EXPECT_EQ(View.Leds[1], std::make_pair(overload, overload ? hint : std::string()));
            EXPECT_EQ(hint.find('#'), std::string::npos);
        }
    }
}

// A signal slower than the automatic range's lowest sample frequency (fewer
// than two periods there) reads as its records stand, marked, also in the
// flat slices the range sees of it on its way down from the top again, until
// a record holds its periods; its frequency shows no value. A level at the
// lowest frequency is a DC voltage.
TEST_F(Analysis, BelowTheLowestFrequencySlicesReadMarked) {
    A.bAutoFrequencyRange = true;
    Live.SetmMeasureMode(mCh1);
    S(1, 1).byMeasurement = mkTrueRms;
    S(1, 2).byMeasurement = mkFrequency;
    auto record = [&](double fs, const std::function<double(int)>& volts) {
        Live.SetrSampleFrequency(fs);
        Fill(1, Converted(volts));
        A.AnalyseChannels(false);
        R(1, 1) = R(1, 2) = {};
        A.UpdateDisplayValues();
    };
    // 1.2 periods at 2 kHz, the lowest usable frequency: the top next.
    record(2e3, [](int i) { return 0.5 * std::sin(2 * std::numbers::pi * 1.2 * i / 1000); });
    EXPECT_FALSE(R(1, 1).bNoValue);
    EXPECT_TRUE(R(1, 2).bNoValue);
    EXPECT_EQ(D(Live.rSampleFrequency()), 1e6);
    record(1e6, [](int) { return 0.31; }); // a slice of it
    EXPECT_EQ(A.ReadingFault[1], rfBelowRange);
    EXPECT_NEAR(D(R(1, 1).Value), 0.31, 0.8 / 128);
    EXPECT_TRUE(R(1, 2).bNoValue);
    EXPECT_EQ(View.Leds[1], std::make_pair(true, A.Texts.BelowRange));
    EXPECT_EQ(A.ChannelNote[1], A.Texts.BelowRange);
    // A signal with its periods clears it.
    record(1e5, [](int i) { return 0.5 * std::sin(2 * std::numbers::pi * (i - 3.3) / 100); });
    EXPECT_EQ(A.ReadingFault[1], rfNone);
    EXPECT_FALSE(R(1, 1).bNoValue);
    EXPECT_FALSE(R(1, 2).bNoValue);
    EXPECT_EQ(A.ChannelNote[1], "");
    // So does a level at the lowest frequency.
    record(2e3, [](int i) { return 0.5 * std::sin(2 * std::numbers::pi * 1.2 * i / 1000); });
    record(2e3, [](int) { return 0.31; });
    EXPECT_EQ(A.ReadingFault[1], rfNone);
    EXPECT_FALSE(R(1, 1).bNoValue);
}

} // namespace
} // namespace kardeno::test
