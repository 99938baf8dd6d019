// Saving a measurement of 65,520 samples on two channels (text and binary
// data file with its two settings files) and a plain settings file, through
// SaveMeasurement and SaveSettingsFile, with the sections of the voltmeter
// and the three values windows written as the program's windows write them.
// The files go to a directory on the build's disk (TMPDIR when set), so
// fsync costs what it costs there. Each save should stay under 100 ms.
//
// BM_SaveBesideFiles saves a new measurement at every iteration, as automatic
// saving does, into a folder that held 0 or 30,000 files before: the two
// should stay within 20 % of each other (a save lists no folder).
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "core/fake_services.h"
#include "core/langdef.h"
#include "driver/adkx520.h"
#include "instruments/files/fileio.h"
#include "instruments/shared/valueswin.h"
#include "instruments/spectrum/spectwnd.h"
#include "instruments/voltmeter/subvolt.h"
#include "platform/inifiles.h"
#include "platform/portaccess.h"
#include "platform/sysutils.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace kardeno;

namespace {

constexpr int32_t kSamples = 65520;

// The sections the program's voltmeter and values windows add to a settings
// file, with their default contents and two channels.
class TBenchWindows : public TFileWindows {
public:
    TBenchWindows() { RegisterFileWindows(this); }
    ~TBenchWindows() override { RegisterFileWindows(nullptr); }
    void StoreCursorState(int) override {}
    bool SaveVoltmeterSettings(TCustomIniFile& ini) override {
        WriteVoltmeterSections(ini, TVoltFileState{}, 2);
        return true;
    }
    bool SaveGeneratorSettings(TCustomIniFile&) override { return true; }
    bool WriteValuesWindow(int kind, TCustomIniFile& ini) override {
        const std::string prefix = kind == 1 ? "Scope " : kind == 3 ? "Recorder " : "Spectrum ";
        if (kind == 4) {
            ini.WriteInteger(prefix + "Common", "Active channel", 1);
            for (int n = 1; n <= 2; ++n)
                WriteSpectrumValuesChannel(ini, prefix + "Channel " + std::to_string(n), {});
            ini.WriteBool(prefix + "Common", "Full window", true);
            return true;
        }
        WriteValuesCommonSettings(ini, prefix + "Common", {});
        for (int n = 1; n <= 2; ++n)
            WriteValuesChannelSettings(ini, prefix + "Channel " + std::to_string(n), {});
        return true;
    }
    bool SaveMemos(int, TCustomIniFile&) override { return true; }
};

struct TBenchInstrument {
    bool prepared = Prepare();
    test::TFakeLauncherServices services;
    std::unique_ptr<TKX520> driver = std::make_unique<TKX520>();
    TBenchWindows windows;
    std::string dir;

    static bool Prepare() {
        bench::EnsureApplication();
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        return true;
    }
    TBenchInstrument() {
        services.Texts = std::make_unique<TLanguageTexts>("");
        services.Hardware = driver.get();
        for (int ch = 1; ch <= 2; ++ch)
            for (int32_t i = 0; i < kSamples; ++i)
                driver->ChannelData[ch][i] = static_cast<uint16_t>((i * 37 + ch * 1000) & 0xFFFF);
        for (TSettings* s : {services.Setting, services.MeasurementSetting}) {
            s->SetmMeasureMode(mCh12);
            s->SetlRecordLength(kSamples);
            s->SetlPostSamples(kSamples - 1000);
        }
        const char* tmp = std::getenv("TMPDIR");
        dir = std::string(tmp ? tmp : "/tmp") + "/kardeno_bench_save_" + std::to_string(getpid());
        std::filesystem::create_directories(dir);
    }
    ~TBenchInstrument() {
        services.Hardware = nullptr;
        std::filesystem::remove_all(dir);
    }
};

void SaveMeasurementOf(benchmark::State& state, TFileType layout) {
    TBenchInstrument b;
    b.services.asApplicationSetting->SetftDataFileType(layout);
    const std::string name = b.dir + (layout == ftBinary ? "/m.dat" : "/m.txt");
    for (auto _ : state)
        if (!SaveMeasurement(dtScope, name)) state.SkipWithError("save failed");
}

void BM_SaveMeasurementText(benchmark::State& state) {
    SaveMeasurementOf(state, ftASCII);
}
void BM_SaveMeasurementBinary(benchmark::State& state) {
    SaveMeasurementOf(state, ftBinary);
}

// A folder of n files (and n times the trio's other two), the size of a
// ten-minute automatic saving run.
void FillFolder(const std::string& dir, int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        const std::string name = dir + "/OLD_" + std::to_string(i);
        for (const char* ext : {".dat", ".geg", ".ref"})
            if (FILE* f = std::fopen((name + ext).c_str(), "w")) std::fclose(f);
    }
}

void BM_SaveBesideFiles(benchmark::State& state) {
    TBenchInstrument b;
    b.services.asApplicationSetting->SetftDataFileType(ftBinary);
    for (TSettings* s : {b.services.Setting, b.services.MeasurementSetting}) {
        s->SetlRecordLength(1000);
        s->SetlPostSamples(500);
    }
    FillFolder(b.dir, state.range(0) / 3);
    int64_t n = 0;
    for (auto _ : state)
        if (!SaveMeasurement(dtScope, b.dir + "/NEW_" + std::to_string(n++) + ".dat"))
            state.SkipWithError("save failed");
}

void BM_SaveSettingsFile(benchmark::State& state) {
    TBenchInstrument b;
    const std::string name = b.dir + "/s.set";
    for (auto _ : state)
        SaveSettingsFile(name);
    if (!FileExists(name)) state.SkipWithError("no settings file");
}

} // namespace

BENCHMARK(BM_SaveMeasurementText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveMeasurementBinary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveBesideFiles)->Arg(0)->Arg(30000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveSettingsFile)->Unit(benchmark::kMillisecond)->UseRealTime();
