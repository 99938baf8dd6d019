// Writes the seeds of fuzz_measurement with the program's own writers: a
// measurement saved in each layout and channel count, its measurement
// settings file and its data file joined by the separator line.
//
//     fuzz_make_measurement_corpus <tests/fuzz/corpus>
// Before Qt's headers, whose "slots" macro the language tables would meet.
#include "measurement_support.h"

#include "fuzz_support.h"

#include "platform/sysutils.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace kardeno;
using namespace kardeno::fuzz;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_measurement_corpus <corpus folder>\n");
        return 2;
    }
    EnsureApp();
    TMeasurementWorld& w = World();
    TLauncherServices& s = *w.Services;
    const std::filesystem::path out = std::filesystem::path(argv[1]) / "fuzz_measurement";
    std::filesystem::create_directories(out);
    struct Seed {
        const char* name;
        TFileType layout;
        TMeasureMode mode;
        TReferenceMode refs;
        int32_t length;
        int32_t unfilled; // leading samples the instrument had not filled
    };
    const Seed seeds[] = {{"binary-ch12", ftBinary, mCh12, rmRef1, 16, 0},
                          {"binary-ch2", ftBinary, mCh2, rmNone, 5, 0},
                          {"text-ch1", ftASCII, mCh1, rmRef12, 8, 0},
                          {"binary-unfilled", ftBinary, mCh12, rmNone, 12, 5},
                          {"text-unfilled", ftASCII, mCh1, rmRef1, 10, 4}};
    for (const Seed& seed : seeds) {
        for (TSettings* t : {s.Setting, s.MeasurementSetting, s.ReferenceSetting}) {
            t->SetlRecordLength(seed.length);
            t->SetlPostSamples(seed.length);
            t->SetmMeasureMode(seed.mode);
            t->SetrmReferenceMode(seed.refs);
        }
        for (int32_t i = 0; i < seed.length; ++i) {
            const bool unfilled = i < seed.unfilled;
            w.Driver->ChannelData[1][i] =
                unfilled ? kNoSample : static_cast<uint16_t>(30000 + 100 * i);
            w.Driver->ChannelData[2][i] =
                unfilled ? kNoSample : static_cast<uint16_t>(35000 - 50 * i);
            s.Ref1[size_t(i)] = static_cast<uint16_t>(32767 + i);
        }
        w.Driver->lUnfilledSamples = seed.unfilled;
        s.asApplicationSetting->SetftDataFileType(seed.layout);
        const std::string name = TempDir() + "/seed.dat";
        if (!SaveMeasurement(dtScope, name)) return 1;
        std::ofstream file(out / seed.name, std::ios::binary | std::ios::trunc);
        file << ReadFileBytes(TempDir() + "/seed.geg") << kDataSeparator << ReadFileBytes(name);
    }
    return 0;
}
