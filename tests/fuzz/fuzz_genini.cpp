// Reads arbitrary bytes as a settings file into the generator's settings
// and as a program ini file into the presets. A load reports exactly once,
// never switches the output on and gives finite numbers; what was read
// writes sections that read back as they were written.
#include "instruments/generator/funcgensettings.h"
#include "instruments/generator/presets.h"

#include "platform/inifiles.h"
#include "platform/sysutils.h"

#include "fuzz_support.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

using namespace kardeno;
using kardeno::fuzz::Check;

namespace {

bool Finite(const TFuncGenSettings& s) {
    return std::isfinite(s.Frequency()) && std::isfinite(s.Amplitude()) &&
           std::isfinite(s.DCOffset()) && std::isfinite(s.DutyCycle());
}

bool Same(const TFuncGenSettings& a, const TFuncGenSettings& b) {
    return a.SignalKind() == b.SignalKind() && a.Frequency() == b.Frequency() &&
           a.Amplitude() == b.Amplitude() && a.Attenuator() == b.Attenuator() &&
           a.DCOffset() == b.DCOffset() && a.DutyCycle() == b.DutyCycle() &&
           a.Output() == b.Output();
}

// An ini document in memory, named as a file of the private folder (where a
// waveform would be looked for).
std::unique_ptr<TMemIniFile> Ini(std::string_view bytes) {
    auto ini = std::make_unique<TMemIniFile>(fuzz::TempDir() + "/in.set");
    ini->LoadFromBytes(bytes);
    return ini;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::EnsureApp();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const auto in = Ini(bytes);
        TFuncGenSettings s;
        int reports = 0;
        s.OnSettingsChanged = [&](TObject*) { ++reports; };
        s.OnLoadWaveform = [](const std::string&) {};
        s.LoadFromIni(*in);
        Check(reports == 1, "a load does not report exactly once");
        Check(!s.Output(), "a file switched the output on");
        Check(Finite(s), "a number read is not finite");

        // Numbers are written with 15 digits: from the first written section
        // on, a section reads back as it was written.
        const auto out = Ini("");
        s.WriteSection(*out);
        TFuncGenSettings back, again;
        back.LoadFromIni(*Ini(out->ToBytes()));
        Check(back.SignalKind() == s.SignalKind() && back.Attenuator() == s.Attenuator(),
              "the written words do not read back the same");
        const auto out2 = Ini("");
        back.WriteSection(*out2);
        again.LoadFromIni(*Ini(out2->ToBytes()));
        Check(Same(back, again), "the written section does not read back the same");

        TGeneratorPresets presets, first, second;
        LoadPresets(*in, presets);
        for (const TGeneratorPreset& p : presets)
            Check(std::isfinite(p.Frequency) && std::isfinite(p.Amplitude) &&
                      std::isfinite(p.Offset) && std::isfinite(p.DutyCycle),
                  "a preset number is not finite");
        // Saved into the file they came from, as the program ini is.
        const auto p1 = Ini(bytes);
        SavePresetSections(*p1, presets);
        LoadPresets(*Ini(p1->ToBytes()), first);
        const auto p2 = Ini("");
        SavePresetSections(*p2, first);
        LoadPresets(*Ini(p2->ToBytes()), second);
        for (int n = 1; n <= 8; ++n) {
            Check(first[n].Used == presets[n].Used, "a preset's use does not read back");
            Check(!first[n].Used || first[n] == second[n], "written presets do not read back");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_genini: %s\n", e.what());
        std::abort();
    }
    return 0;
}
