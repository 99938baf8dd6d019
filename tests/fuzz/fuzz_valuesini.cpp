// Reads arbitrary bytes as the measured-values window's sections of a settings
// file: every section as "Common" and as a channel section, and every section
// name as a section prefix. An impedance that is no number may raise
// EConvertError (the window then stops reading with result 1); nothing else
// may throw. What was read stays inside the readers' limits, and writing it
// and reading it back settles after one round. A cleaned prefix is a clean
// one, and cleaning it again keeps it.
#include "fuzz_support.h"
#include "instruments/shared/valueswin.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace kardeno;
using kardeno::fuzz::Check;
using kardeno::fuzz::CheckSectionPrefix;
using kardeno::fuzz::CheckSectionSettles;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TMemIniFile ini("");
    ini.LoadFromBytes(bytes);
    TStringList sections;
    ini.ReadSections(&sections);
    const std::string section = "Values Channel 1";
    for (const std::string& s : sections) {
        (void)ReadValuesCommonSettings(ini, s);
        const std::string p = SanitiseSectionPrefix(s, "Fallback ");
        CheckSectionPrefix(p);
        if (p != "Fallback ")
            Check(SanitiseSectionPrefix(p, "Fallback ") == p, "cleaning twice changes the prefix");
        TValuesChannelSettings c;
        try {
            c = ReadValuesChannelSettings(ini, s, 9);
        } catch (const EConvertError&) {
            continue;
        }
        Check(c.rImpedance >= 1e-5L && c.rImpedance <= 20000, "impedance outside its limits");
        CheckSectionSettles(
            c,
            [&](TMemIniFile& out, const TValuesChannelSettings& r) {
                WriteValuesChannelSettings(out, section, r);
            },
            [&](const TMemIniFile& in) { return ReadValuesChannelSettings(in, section, 9); });
    }
    return 0;
}
