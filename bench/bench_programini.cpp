// The program ini file as the program meets it at its start and its end: the
// program's own sections followed by 1, 10 or 100 MB of junk lines (random
// words, "=" and brackets among them, so that many read as keys of sections
// the program has none of).
//
// BM_OpenProgramIni reads it once as every reader does (OpenProgramIni).
// BM_StartAndEnd does what one run of the program does with it: the
// simulator's, the USB settings', the program settings', the start-up
// file's and the presets' reads, then the program settings' write at the
// end. The time grows in proportion to the file's size: 100 MB should take
// less than 5 s for the whole start and end, and the largest resident size
// (max_rss_mb) should stay below 200 MB: what is kept, not the file.
#include <benchmark/benchmark.h>

#include "core/appset.h"
#include "platform/inifiles.h"
#include "platform/sysutils.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>

using namespace kardeno;

namespace {

std::string Dir() {
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string d = std::string(tmp && *tmp ? tmp : "/tmp") + "/kardeno-bench-ini";
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// The file of the program's sections and megabytes of junk, made once.
std::string JunkIni(int64_t megabytes) {
    const std::string name = Dir() + "/junk" + std::to_string(megabytes) + ".ini";
    if (std::filesystem::exists(name)) return name;
    std::ofstream out(name, std::ios::binary);
    out << "[Hardware]\nSimulator=On\n[MainWindow]\nLeft=0\nTop=0\n[Colors]\nGridColor=Red\n"
        << "[Common]\nInterface=LPT1\n";
    uint32_t seed = 11;
    std::string line;
    for (int64_t bytes = 0; bytes < (megabytes << 20); bytes += static_cast<int64_t>(line.size())) {
        line.clear();
        seed = seed * 1103515245u + 12345u;
        const size_t n = 5 + (seed >> 16) % 60;
        for (size_t i = 0; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            line += "abcdefghij klmnopqrs=[]; 0123456789"[(seed >> 16) % 36];
        }
        line += '\n';
        out << line;
    }
    return name;
}

void SetCounters(benchmark::State& state, int64_t megabytes) {
    state.SetBytesProcessed(state.iterations() * (megabytes << 20));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["max_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_OpenProgramIni(benchmark::State& state) {
    const std::string name = JunkIni(state.range(0));
    for (auto _ : state) {
        auto ini = OpenProgramIni(name);
        benchmark::DoNotOptimize(ini->LinesLeftOut());
    }
    SetCounters(state, state.range(0));
}
BENCHMARK(BM_OpenProgramIni)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_StartAndEnd(benchmark::State& state) {
    const std::string source = JunkIni(state.range(0));
    const std::string name = Dir() + "/Velmor.ini";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(source, name, std::filesystem::copy_options::overwrite_existing);
        state.ResumeTiming();
        // The readers of a start: the simulator choice and its loopback, the
        // USB settings, the program settings, the start-up settings file and
        // the generator's presets.
        for (int reader = 0; reader < 5; ++reader)
            benchmark::DoNotOptimize(
                OpenProgramIni(name)->ReadString("Common", "Startup settings file", ""));
        TApplicationSettings settings;
        settings.ReadProgramIni(name);
        if (!settings.WriteProgramIni(name)) state.SkipWithError("the ini could not be written");
    }
    SetCounters(state, state.range(0));
}
BENCHMARK(BM_StartAndEnd)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
