// One channel's values with every Yt measurement ticked on a record of
// 65,520 samples, cursors at 1 and 65,519, the voltmeter's analysis faked:
// what the values window does on every cursor move and record.
#include "instruments/shared/valcalc.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kardeno;

namespace {

// A grid of strings in memory, stored row after row. Indices are not checked, so callers must stay
// within the columns and rows given to the constructor.
class TCells : public TValuesCells {
public:
    TCells(int cols, int rows) : C(cols), R(rows), V(static_cast<size_t>(cols * rows)) {}
    int ColCount() const override { return C; }
    int RowCount() const override { return R; }
    // With 3 columns, column 1 of row 2 is element 2 * 3 + 1 = 7.
    std::string Cell(int c, int r) const override { return V[static_cast<size_t>(r * C + c)]; }
    void SetCell(int c, int r, const std::string& t) override {
        V[static_cast<size_t>(r * C + c)] = t;
    }
    int C, R;
    std::vector<std::string> V;
};

// Stands in at constant cost: the analysis returns 0 and leaves its output arguments untouched,
// and a value depends on kind and factor alone, so kind 2 with factor 1 gives 2.5.
class TAnalyser : public TValuesAnalyser {
public:
    uint8_t AnalyseChannel(int, bool, bool, Extended, Extended, int32_t&, int32_t&,
                           TAnalysisResults&) override {
        return 0;
    }
    Extended GetMeasurementValue(int, int kind, const TAnalysisResults&, Extended,
                                 Extended factor) override {
        return factor * (kind + 0.5);
    }
};

void BM_CalculateValueCells(benchmark::State& state) {
    const int32_t length = 65520;
    std::vector<uint16_t> ch1(132001), ch2(132001);
    for (int32_t i = 0; i <= length; ++i) {
        // A period is 1,000 samples; sample 250 is the crest, 32767 + 20000 = 52767, which fits 16
        // bits.
        ch1[static_cast<size_t>(i)] =
            static_cast<uint16_t>(32767 + 20000 * std::sin(i * 2 * M_PI / 1000));
        ch2[static_cast<size_t>(i)] =
            static_cast<uint16_t>(32767 + 20000 * std::sin(i * 2 * M_PI / 1000 + 0.5));
    }
    TValuesChannelRecord rec;
    // Flag may return null for an index, which is then skipped.
    for (int i = 0; i <= viPulseCount; ++i)
        if (bool* f = rec.Flag(i)) *f = true;
    rec.bAnyVoltmeterMeasurement = true;
    // Placed after the flags are set, because the rows come from the record and their count sizes
    // the grid below.
    const TValuesRows rows = PlaceValuesRows(rec);
    TValuesTexts texts;
    TAnalyser analyser;
    TAnalysisResults results{};
    TValuesInput in;
    in.Record = &rec;
    in.Rows = &rows;
    in.Texts = &texts;
    in.Records[1] = MakeValuesRecord(ch1.data(), length, length, 0);
    in.Records[2] = MakeValuesRecord(ch2.data(), length, length, 0);
    // The extremes are entered by hand and must match the sines above: 32767 - 20000 and 32767 +
    // 20000.
    for (int n = 1; n <= 2; ++n)
        in.Records[n].Minimum = 12767, in.Records[n].Maximum = 52767;
    in.SampleFrequency = 50e6;
    in.Analyser = &analyser;
    in.Results = &results;
    TCells cells(3, rows.RowCount);
    uint16_t decimals = 2;
    for (auto _ : state) {
        // Built anew so that every iteration starts from the same cursors.
        TValuesCursors cursors{1, length - 1, 0.1L, -0.2L};
        CalculateValueCells(in, cursors, decimals, cells);
        benchmark::DoNotOptimize(cells.V.data());
    }
}
BENCHMARK(BM_CalculateValueCells)->Unit(benchmark::kMicrosecond);

} // namespace
