// The values window's calculations on synthetic records: prefixes and
// decimals, time and slew texts, edges, phase, pulses, the row placement and
// the cells one channel's calculation writes.
#include "instruments/shared/valcalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace kardeno::test {
namespace {

// Codes 0..n - 1 from a function of the index.
std::vector<uint16_t> Codes(int32_t n, const std::function<int32_t(int32_t)>& f) {
    std::vector<uint16_t> v(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<uint16_t>(f(i));
    return v;
}

// A record over all of the codes but the last (which Code(Length) may read).
TValuesRecord RecordOf(const std::vector<uint16_t>& codes, bool stats = true) {
    TValuesRecord r =
        MakeValuesRecord(codes.data(), static_cast<int32_t>(codes.size()) - 1, 65520, 0);
    if (stats) {
        for (int32_t i = 0; i < r.Length; ++i) {
            r.Minimum = std::min(r.Minimum, codes[static_cast<size_t>(i)]);
            r.Maximum = std::max(r.Maximum, codes[static_cast<size_t>(i)]);
        }
    }
    return r;
}

// High from shift on for half of every period, low before and between.
std::vector<uint16_t> Square(int32_t n, int32_t shift, int32_t period, int32_t low, int32_t high) {
    return Codes(
        n, [=](int32_t i) { return i >= shift && (i - shift) % period < period / 2 ? high : low; });
}

TEST(ValuesTexts, PrefixAndDecimals) {
    struct {
        Extended fs, x;
        const char* unit;
        const char* text;
        uint16_t decimals;
    } const cases[] = {
        {50e6, 1.5e-6, "us", "1.500", 3},
        {50e6, 2, "s", "2.000000000", 9},
        {50e6, 2.5e-10, "ps", "250", 0}, // finer than the sample period
        {1000, 2500, "ks", "2.5000000", 7},
        {1000, 0.25, "ms", "250.0", 1},
        {0, 3e6, "Ms", "3.0000000", 7}, // no sample frequency: exponent 0
        {1e3, -0.0005, "us", "-500", 0},
        {50e6, 0, "s", "0", 0}, // a zero takes no prefix (not "0 ps")
        // A value that shows as 1000 of its prefix is 1 of the next.
        {50e3, -0.001L * (1 - 1e-15L), "ms", "-1.000", 3},
        {50e3, 0.0009999L, "ms", "1.000", 3},
        {50e3, 0.00099L, "us", "990", 0},
        {1e3, 999.99999L, "ks", "1.0000000", 7},
    };
    for (const auto& c : cases) {
        std::string unit = "s";
        uint16_t decimals = 2;
        Extended x = FormatWithPrefix(unit, c.x, c.fs, decimals, "u");
        EXPECT_EQ(unit, c.unit) << c.x;
        EXPECT_EQ(decimals, c.decimals) << c.x;
        EXPECT_EQ(FloatToFixed(static_cast<uint8_t>(decimals), x), c.text) << c.x;
    }
}

TEST(ValuesTexts, ElapsedSlewAndScientific) {
    EXPECT_EQ(ElapsedTimeText(3725.25), "01h 2m 5.25s");
    EXPECT_EQ(ElapsedTimeText(90000), "1d 01h 0m 0.00s");
    EXPECT_EQ(ElapsedTimeText(59.05), "00h 0m 59.05s");
    EXPECT_EQ(SlewRateText(123.456789, 3), "1.23457E+02");
    EXPECT_EQ(SlewRateText(-0.00125, 2), "-1.250E-03");
    EXPECT_EQ(ScientificText(0, 3), "0.00000000000000000E+000");
    EXPECT_EQ(ScientificText(1.5, 0), "1.50000000000000000E+0");
}

TEST(ValuesCursors, EqualOrCrossedCursorsCoverTheRecord) {
    struct {
        int32_t left, right, length, wantLeft, wantRight;
    } const cases[] = {
        {5, 5, 1000, 1, 999},     {10, 3, 1000, 1, 999},
        {10, 190, 1000, 10, 190}, {-50, 99999, 1000, 0, 1000}, // from a settings file: kept inside
        {0, 0, 1, 0, 1},
    };
    for (const auto& c : cases) {
        int32_t l = c.left, r = c.right;
        ResetValuesCursors(l, r, c.length);
        EXPECT_EQ(l, c.wantLeft);
        EXPECT_EQ(r, c.wantRight);
    }
}

// 40000 up to sample 100, a ramp of 1000 codes per sample down to 20000 at
// 120, then 20000 (reversed for a rising edge).
std::vector<uint16_t> Ramp(bool falling) {
    return Codes(1001, [falling](int32_t i) {
        int32_t v = i < 100 ? 40000 : i < 120 ? 40000 - 1000 * (i - 100) : 20000;
        return falling ? v : 60000 - v;
    });
}

TEST(ValuesEdges, FallingAndRisingEdges) {
    for (bool falling : {true, false}) {
        auto codes = Ramp(falling);
        TValuesRecord r = RecordOf(codes);
        Extended rise = -1, slew = -1;
        MeasureEdge(r, r.Minimum, r.Maximum, 110, 1e6, 8, rise, slew);
        // 10 % to 90 %: 16 of the 20 steps, plus the sample before the start.
        EXPECT_NEAR(static_cast<double>(rise), 17e-6, 1e-12) << falling;
        const double volts = 16000.0 / 32767 * 8 * 1e-6 / 17e-6;
        EXPECT_NEAR(static_cast<double>(slew), falling ? -volts : volts, 1e-9) << falling;
    }
}

TEST(ValuesEdges, NoCompleteEdgeGivesNoValues) {
    auto flat = Codes(1001, [](int32_t) { return 30000; });
    auto falling = Ramp(true);
    // An edge that starts but leaves the record before reaching its end.
    auto runOff = Codes(1001, [](int32_t i) {
        return i < 100 ? 20000 : i < 990 ? 40000 : 40000 - 500 * (i - 990);
    });
    // A rising edge already under way at sample 0.
    auto runOn = Codes(1001, [](int32_t i) {
        return i < 10 ? 30000 + 1000 * i : i < 900 ? 40000 : 20000;
    });
    struct {
        const std::vector<uint16_t>* codes;
        bool stats;
        int32_t index;
    } const cases[] = {
        {&flat, true, 500},   {&falling, false, 110}, // the first record's statistics: 65535 and 0
        {&runOff, true, 995}, {&falling, true, 2000000}, // an index from a settings file
        {&runOn, true, 5},
    };
    for (const auto& c : cases) {
        TValuesRecord r = RecordOf(*c.codes, c.stats);
        TEdgeValues e = CalcRiseTime(r, c.index, c.index, 1e6, 8);
        EXPECT_EQ(e.RiseLeft, -1) << c.index;
        EXPECT_EQ(e.SlewLeft, -1) << c.index;
        EXPECT_EQ(e.RiseRight, -1) << c.index;
    }
}

TEST(ValuesPhase, RatioLimitsAndPhase) {
    struct {
        int32_t start1, end1, start2, end2;
        uint8_t slope2, status;
        double phase;
    } const cases[] = {
        {0, 30, 0, 31, 0, 0, 0},         {0, 30, 0, 32, 0, 2, 0},
        {0, 60, 0, 61, 0, 0, 0},         {0, 60, 0, 62, 0, 2, 0},
        {100, 200, 125, 225, 0, 0, -90}, {100, 200, 180, 280, 0, 0, -72},
        {100, 200, 125, 225, 1, 0, -90}, // opposite edge: half a period on, 270 folds to 90
        {0, 10, 0, 11, 0, 0, 0},         // short periods: 0.909 lies inside 0.9..1.111
        {0, 10, 0, 12, 0, 2, 0},
    };
    for (const auto& c : cases) {
        Extended phase = 99;
        uint8_t status = PhaseOfPeriods({0, c.start1, c.end1}, {c.slope2, c.start2, c.end2}, phase);
        EXPECT_EQ(status, c.status) << c.end2;
        EXPECT_NEAR(static_cast<double>(phase), c.phase, 1e-9) << c.end2;
    }
}

TEST(ValuesPhase, PeriodsFoundInRecords) {
    auto ch1 = Square(1001, 100, 100, 20000, 45000);
    auto ch2 = Square(1001, 125, 100, 20000, 45000);
    TSignalPeriod p;
    ASSERT_FALSE(FindSignalPeriod(RecordOf(ch1), p));
    EXPECT_EQ(p.Slope, 0);
    EXPECT_EQ(p.Start, 100);
    EXPECT_EQ(p.End, 200);
    Extended phase = 0;
    EXPECT_EQ(CalcPhaseDifference(RecordOf(ch1), RecordOf(ch2), phase), 0);
    EXPECT_NEAR(static_cast<double>(phase), -90, 1e-9);

    // A swing of 1536 codes is no signal; nor is a single edge.
    auto small = Square(1001, 100, 100, 30000, 31536);
    EXPECT_TRUE(FindSignalPeriod(RecordOf(small), p));
    EXPECT_EQ(CalcPhaseDifference(RecordOf(ch1), RecordOf(small), phase), 1);
    auto step = Codes(1001, [](int32_t i) { return i < 500 ? 20000 : 45000; });
    EXPECT_TRUE(FindSignalPeriod(RecordOf(step), p));
    TValuesRecord none; // no buffer: the empty code
    EXPECT_TRUE(FindSignalPeriod(none, p));
}

TEST(ValuesPulses, CountAtFivePercentLevels) {
    // Levels 33,267 and 32,267; five periods of 40 samples from sample 10.
    auto codes = Codes(
        1001, [](int32_t i) { return i > 10 && i <= 210 && (i - 11) % 40 >= 20 ? 42767 : 22767; });
    TValuesRecord r = RecordOf(codes);
    EXPECT_EQ(CountPulses(r, 10, 215), 5);
    EXPECT_EQ(CountPulses(r, 10, 10), 0);
    EXPECT_EQ(CountPulses(r, -100, 5000), 5); // cursors kept inside the record
    auto narrow = Codes(1001, [](int32_t i) { return (i / 20) % 2 ? 38767 : 26767; });
    EXPECT_EQ(CountPulses(RecordOf(narrow), 0, 1000), 0); // 600 codes between the levels
}

TEST(ValuesRows, PlacementOfTickedSets) {
    struct {
        const char* name;
        std::function<void(TValuesChannelRecord&)> set;
        std::map<int, int> rows;
        int rowCount;
    } const cases[] = {
        {"Yt defaults",
         [](TValuesChannelRecord&) {},
         {{viSampleTimeLeft, 1},
          {viSampleTimeRight, 2},
          {viSampleTimeDifference, 3},
          {viVoltageLeft, 4},
          {viVoltageRight, 5},
          {viVoltageDifference, 6}},
         7},
        {"XY items alone",
         [](TValuesChannelRecord& r) { r.SetXYDefaults(); },
         {{viXVoltageRight, 1},
          {viXVoltageLeft, 2},
          {viXVoltageDifference, 3},
          {viYVoltageUpper, 4},
          {viYVoltageLower, 5},
          {viYVoltageDifference, 6}},
         7},
        {"every Yt item",
         [](TValuesChannelRecord& r) {
             for (int i = 0; i <= viPulseCount; ++i)
                 if (bool* f = r.Flag(i)) *f = true;
         },
         {{0, 1},
          {9, 10},
          {viRiseTimeLeft, 11},
          {viVoltageDifference, 19},
          {viSlewRateLeft, 20},
          {viPulseCount, 25}},
         26},
        {"mixed",
         [](TValuesChannelRecord& r) {
             r.SetXYDefaults();
             r.bXVoltageRight = r.bYVoltageUpper = r.bYVoltageLower = r.bYVoltageDifference = false;
             r.bVoltmeterMeasurement[3] = r.bPhaseDegrees = r.bVoltageLeft = true;
         },
         {{3, 1},
          {viVoltageLeft, 2},
          {viXVoltageLeft, 3},
          {viXVoltageDifference, 4},
          {viPhaseDegrees, 5},
          {viXVoltageRight, 0}},
         6},
        {"nothing",
         [](TValuesChannelRecord& r) {
             for (int i = 0; i < kValuesItemCount; ++i)
                 if (bool* f = r.Flag(i)) *f = false;
         },
         {},
         1},
    };
    for (const auto& c : cases) {
        TValuesChannelRecord r;
        c.set(r);
        TValuesRows rows = PlaceValuesRows(r);
        EXPECT_EQ(rows.RowCount, c.rowCount) << c.name;
        for (auto [item, row] : c.rows)
            EXPECT_EQ(rows.Row[item], row) << c.name << " item " << item;
    }
}

// ------------------------------------------------------------ cells

class TVectorCells : public TValuesCells {
public:
    TVectorCells(int cols, int rows) : C(cols), R(rows), V(static_cast<size_t>(cols * rows)) {}
    int ColCount() const override { return C; }
    int RowCount() const override { return R; }
    std::string Cell(int c, int r) const override { return V[static_cast<size_t>(r * C + c)]; }
    void SetCell(int c, int r, const std::string& t) override {
        V[static_cast<size_t>(r * C + c)] = t;
    }
    int C, R;
    std::vector<std::string> V;
};

class TFakeAnalyser : public TValuesAnalyser {
public:
    int Analyses = 0;
    bool NoFrequency = false;      // no whole period between the cursors
    int32_t Left = -1, Right = -1; // the span last analysed
    uint8_t AnalyseChannel(int, bool, bool, Extended, Extended, int32_t& left, int32_t& right,
                           TAnalysisResults&) override {
        ++Analyses;
        Left = left;
        Right = right;
        return 0;
    }
    Extended GetMeasurementValue(int, int kind, const TAnalysisResults&, Extended,
                                 Extended factor) override {
        if (kind == 8 && NoFrequency) return 0;
        return factor * (kind + 1);
    }
};

struct CellsFixture : ::testing::Test {
    std::vector<uint16_t> Ch1 = Square(1001, 100, 100, 20000, 45000);
    std::vector<uint16_t> Ch2 = Square(1001, 125, 100, 20000, 45000);
    TValuesChannelRecord Rec;
    TValuesTexts Texts;
    TFakeAnalyser Analyser;
    TAnalysisResults Results{};
    TValuesCursors Cursors;
    uint16_t Decimals = 2;

    // Runs the calculation into a grid of the placed rows and three columns.
    TVectorCells Run(bool overflow = false, Extended unitsGain = 1) {
        TValuesRows rows = PlaceValuesRows(Rec);
        TValuesInput in;
        in.Record = &Rec;
        in.Rows = &rows;
        in.Texts = &Texts;
        in.Records[1] = RecordOf(Ch1);
        in.Records[1].Overflow = overflow;
        in.Records[2] = RecordOf(Ch2);
        in.SampleFrequency = 1e6;
        in.UnitsGain = unitsGain;
        in.Analyser = &Analyser;
        in.Results = &Results;
        TVectorCells cells(3, rows.RowCount);
        CalculateValueCells(in, Cursors, Decimals, cells);
        return cells;
    }
    void Tick(std::initializer_list<int> items) {
        for (int i = 0; i < kValuesItemCount; ++i)
            if (bool* f = Rec.Flag(i)) *f = false;
        for (int i : items)
            *Rec.Flag(i) = true;
        Rec.bAnyVoltmeterMeasurement = false;
        for (bool b : Rec.bVoltmeterMeasurement)
            Rec.bAnyVoltmeterMeasurement |= b;
    }
};

// The rows in seconds of a value column share the prefix of the largest
// of them: the cursor times around the trigger and a rise time read in ms.
TEST_F(CellsFixture, TheTimeRowsShareOnePrefix) {
    Tick({viSampleTimeLeft, viSampleTimeRight, viSampleTimeDifference, viRiseTimeLeft});
    for (int i : {viSampleTimeLeft, viSampleTimeRight, viSampleTimeDifference, viRiseTimeLeft})
        Texts.Names[i] = "n" + std::to_string(i);
    Texts.Seconds = "s";
    Texts.Micro = "u";
    Texts.Failure = "-";
    TValuesRows rows = PlaceValuesRows(Rec);
    TValuesInput in;
    in.Record = &Rec;
    in.Rows = &rows;
    in.Texts = &Texts;
    in.Records[1] = RecordOf(Ch1);
    in.Records[1].PreSamples = 500;
    in.SampleFrequency = 50e3; // 20 us a sample
    in.Analyser = &Analyser;
    in.Results = &Results;
    Cursors.Left = 450;  // -1 ms
    Cursors.Right = 950; // 9 ms
    TVectorCells cells(3, rows.RowCount);
    CalculateValueCells(in, Cursors, Decimals, cells);
    auto row = [&](int item) {
        for (int r = 0; r < cells.R; ++r)
            if (cells.Cell(0, r) == "n" + std::to_string(item))
                return cells.Cell(1, r) + " " + cells.Cell(2, r);
        return std::string("none");
    };
    EXPECT_EQ(row(viSampleTimeLeft), "-1.000 ms");
    EXPECT_EQ(row(viSampleTimeRight), "9.000 ms");
    EXPECT_EQ(row(viSampleTimeDifference), "10.000 ms");
    const std::string rise = row(viRiseTimeLeft);
    EXPECT_TRUE(rise.ends_with(" ms") || rise == "- s") << rise;
}

TEST_F(CellsFixture, PhaseRowsAndEqualCursors) {
    Tick({viPhaseDegrees, viPhaseRadians, viPhaseCos, viSampleTimeDifference});
    Texts.PhaseName = "Phase";
    Cursors.Left = Cursors.Right = 40;
    TVectorCells c = Run();
    EXPECT_EQ(c.Cell(1, 2), "-90.0");
    EXPECT_EQ(c.Cell(2, 2), "\xC2\xB0");
    EXPECT_EQ(c.Cell(1, 3), "-1.571");
    EXPECT_EQ(c.Cell(0, 4), "cos( Phase )");
    EXPECT_EQ(c.Cell(1, 4), "0.000");
    EXPECT_EQ(Cursors.Left, 1);
    EXPECT_EQ(Cursors.Right, 999);
    EXPECT_EQ(c.Cell(1, 1), "998.0"); // 998 samples at 1 MHz
    EXPECT_EQ(c.Cell(2, 1), "us");
}

TEST_F(CellsFixture, OverflowAndZeroUnitsGain) {
    Tick({0, 3, 7, 8, viRiseTimeLeft, viSlewRateRight});
    Texts.Failure = "fail";
    TVectorCells c = Run(true);
    EXPECT_EQ(c.Cell(1, 1), "x Overflow");
    EXPECT_EQ(c.Cell(1, 4), "x Overflow");
    EXPECT_EQ(c.Cell(1, 5), "fail");
    EXPECT_EQ(c.Cell(1, 6), "fail");

    TVectorCells z = Run(false, 0);
    EXPECT_EQ(z.Cell(1, 1), "fail");
    EXPECT_EQ(z.Cell(1, 3), "fail");
    EXPECT_NE(z.Cell(1, 4), "fail"); // frequency does not use the factor
    TVectorCells ok = Run(false, 2);
    EXPECT_EQ(ok.Cell(1, 2), "8.000"); // maximum: factor x 4
    EXPECT_EQ(Analyser.Analyses, 3);
}

// No frequency found reads as the not-computable text, not "0.000 pHz"; a
// cursor on the trigger point reads "0 s", not "0 ps".
TEST_F(CellsFixture, UnmeasurableFrequencyAndZeroTime) {
    Tick({8, viSampleTimeLeft});
    Texts.Failure = "---";
    Texts.Units[1][8] = "Hz";
    Analyser.NoFrequency = true;
    Cursors.Left = 0;
    Cursors.Right = 500;
    TVectorCells c = Run();
    EXPECT_EQ(c.Cell(1, 1), "---");
    EXPECT_EQ(c.Cell(2, 1), "Hz");
    EXPECT_EQ(c.Cell(1, 2), "0");
    EXPECT_EQ(c.Cell(2, 2), "s");
    Analyser.NoFrequency = false;
    EXPECT_EQ(Run().Cell(1, 1), "9.000");
}

// Channel 1's first 400 positions hold no sample (the instrument had not
// filled them): what is measured over the cursors' span is measured over its
// samples, and reads "---" where the span holds none; the cursor times stand.
TEST_F(CellsFixture, ValuesOverPositionsWithoutSamples) {
    std::fill_n(Ch1.begin(), 400, kNoSample);
    Tick({0, 8, viRiseTimeLeft, viSampleTimeDifference, viVoltageLeft, viVoltageRight,
          viVoltageDifference, viPulseCount});
    Rec.bAutoTrackingCursor = true;
    Texts.Failure = "---";
    auto value = [this](const TVectorCells& c, int item) {
        return c.Cell(1, PlaceValuesRows(Rec).Row[static_cast<size_t>(item)]);
    };
    const struct {
        const char* Name;
        int32_t Left, Right;
        bool Measured; // the span holds samples
        int32_t AnalysedLeft;
        const char* VoltageLeft;
    } cases[] = {
        {"span without samples", 100, 300, false, -1, "---"},
        {"span partly filled", 300, 700, true, 400, "---"},
        {"span filled", 450, 700, true, 450, "-0.390"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        Analyser = TFakeAnalyser{};
        Cursors = TValuesCursors{k.Left, k.Right, 0, 0};
        TVectorCells c = Run();
        const std::string none = "---";
        EXPECT_EQ(value(c, 0) == none, !k.Measured);
        EXPECT_EQ(value(c, 8) == none, !k.Measured);
        EXPECT_EQ(value(c, viPulseCount) == none, !k.Measured);
        EXPECT_EQ(Analyser.Analyses, k.Measured ? 1 : 0);
        EXPECT_EQ(Analyser.Left, k.AnalysedLeft);
        if (k.Measured) {
            EXPECT_EQ(Analyser.Right, k.Right);
        }
        // The cursors themselves do not move.
        EXPECT_EQ(Cursors.Left, k.Left);
        EXPECT_EQ(Cursors.Right, k.Right);
        EXPECT_EQ(value(c, viVoltageLeft), k.VoltageLeft);
        EXPECT_EQ(value(c, viVoltageRight) == none, k.Right < 400);
        EXPECT_EQ(value(c, viVoltageDifference) == none, std::string(k.VoltageLeft) == none);
        EXPECT_EQ(value(c, viRiseTimeLeft) == none, std::string(k.VoltageLeft) == none);
        EXPECT_NE(value(c, viSampleTimeDifference), none);
    }
}

TEST_F(CellsFixture, DisabledFillsEveryCell) {
    Rec.bCalculate = false;
    TVectorCells c = Run();
    for (const auto& t : c.V)
        EXPECT_EQ(t, "x Disabled");
    EXPECT_EQ(Analyser.Analyses, 0);
}

} // namespace
} // namespace kardeno::test
