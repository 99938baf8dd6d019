// Reads arbitrary bytes as the spectrum values window's sections of a
// settings file: every section as a channel section, and every section name
// as a section prefix. Nothing may throw while reading. What was read writes
// and reads back the same after one round, and a prefix is a clean one.
#include "fuzz_support.h"
#include "instruments/spectrum/spectwnd.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace kardeno;
using kardeno::fuzz::CheckSectionPrefix;
using kardeno::fuzz::CheckSectionSettles;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TMemIniFile ini("");
    ini.LoadFromBytes(bytes);
    TStringList sections;
    ini.ReadSections(&sections);
    const std::string section = "Spectrum values Channel 1";
    for (const std::string& s : sections) {
        CheckSectionPrefix(SpectrumValuesSectionPrefix(s));
        CheckSectionSettles(
            ReadSpectrumValuesChannel(ini, s, 9),
            [&](TMemIniFile& out, const TSpectrumValuesChannelSettings& c) {
                WriteSpectrumValuesChannel(out, section, c);
            },
            [&](const TMemIniFile& in) { return ReadSpectrumValuesChannel(in, section, 9); });
    }
    return 0;
}
