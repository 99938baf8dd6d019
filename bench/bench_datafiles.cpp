// Writing and reading a text data file of 65,520 samples with 2 channels and
// 2 references (the largest record of a two-channel instrument): formatting
// and writing the file; reading, parsing and converting the four sources
// back to sample words. The binary layout for comparison. Each should stay
// well under a second.
#include <benchmark/benchmark.h>

#include "instruments/files/fileio.h"
#include "platform/sysutils.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace kardeno;

namespace {

constexpr int32_t kSamples = 65520;

// Content.Sources holds raw pointers into Buffers, so the buffers must not be resized after
// construction. A Record must not be copied either: the copy would point into the original's
// buffers, and both destructors would delete the same file.
struct Record {
    std::vector<uint16_t> Buffers[4];
    TDataFileContent Content;
    std::string Path;
    Record(TFileType layout) {
        Content.RecordLength = kSamples;
        Content.PreSamples = 1000;
        Content.SampleFrequency = 1e6;
        Content.HeaderLines = {"; header 1", "; header 2", "; header 3"};
        Content.InstrumentNames = {"Scope", "Recorder", "Spectrum"};
        // Slots 1 and 2 are the two channels, 5 and 6 the two references.
        const int sources[] = {1, 2, 5, 6};
        for (int k = 0; k < 4; ++k) {
            Buffers[k].resize(kSamples);
            // A ramp that wraps at 16 bits: for k = 0, sample 1772 gives 65564, stored as 28.
            for (int32_t i = 0; i < kSamples; ++i)
                Buffers[k][size_t(i)] = uint16_t((i * 37 + k * 1000) & 0xFFFF);
            Content.Sources[sources[k]] = Buffers[k].data();
        }
        for (int s = 1; s <= 8; ++s)
            Content.Scales[s] = {8, 1, 0};
        const char* tmp = std::getenv("TMPDIR");
        Path = std::string(tmp ? tmp : "/tmp") + "/kardeno_bench_data" +
               (layout == ftBinary ? ".dat" : ".txt");
    }
    // Removes the file, so the next benchmark using the same path starts without it.
    ~Record() { DeleteFile(Path); }
};

void WriteText(benchmark::State& state) {
    Record r(ftASCII);
    for (auto _ : state)
        WriteFileAtomic(r.Path, FormatTextDataFile(r.Content));
}

void ReadText(benchmark::State& state) {
    Record r(ftASCII);
    // Written once before the loop, so only reading, parsing and converting are timed.
    WriteFileAtomic(r.Path, FormatTextDataFile(r.Content));
    std::vector<uint16_t> words(size_t(kSamples) * 4);
    for (auto _ : state) {
        TTextRecord t;
        if (!ParseTextDataFile(ReadFileBytes(r.Path), kSamples, r.Content.InstrumentNames, t).Ok)
            state.SkipWithError("parse failed");
        size_t k = 0;
        // The words are interleaved by sample: sample 2 of source 5 lands at index 2 * 4 + 2 = 10.
        for (int32_t i = 0; i < kSamples; ++i)
            for (int s : {1, 2, 5, 6})
                words[k++] = VoltsToWord(t.Value(i, s), r.Content.Scales[s]);
        benchmark::DoNotOptimize(words.data());
    }
}

void WriteReadBinary(benchmark::State& state) {
    Record r(ftBinary);
    for (auto _ : state) {
        WriteFileAtomic(r.Path, FormatBinaryDataFile(r.Content));
        TBinaryRecord b;
        // Unlike ReadText, there is no conversion from volts here, as the parsed record already
        // offers its words.
        if (!ParseBinaryDataFile(ReadFileBytes(r.Path), kSamples, b).Ok)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(b.Words.data());
    }
}

} // namespace

BENCHMARK(WriteText)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadText)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteReadBinary)->Unit(benchmark::kMillisecond);
