// Reads arbitrary bytes as the measured-values window's sections of a settings
// file: every section as "Common" and as a channel section, and every section
// name as a section prefix. An impedance that is no number may raise
// EConvertError (the window then stops reading with result 1); nothing else
// may throw. What was read stays inside the readers' limits, and writing it
// and reading it back settles after one round (the second written section
// equals the third). A cleaned prefix is never empty, holds no control
// character, "[", "]" or "=", and its sections can be written.
#include "platform/inifiles.h"
#include "scope/valueswin.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace kardeno;

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_valuesini: %s\n", what);
    std::abort();
}

std::string Written(const TValuesChannelSettings& c) {
    TMemIniFile out("");
    WriteValuesChannelSettings(out, "Values Channel 1", c);
    return out.ToBytes();
}

TValuesChannelSettings ReadBack(const std::string& bytes) {
    TMemIniFile in("");
    in.LoadFromBytes(bytes);
    return ReadValuesChannelSettings(in, "Values Channel 1", 9);
}

void CheckPrefix(const std::string& name) {
    const std::string p = SanitiseSectionPrefix(name, "Fallback ");
    Check(!p.empty(), "empty prefix");
    for (char c : p) {
        const auto u = static_cast<unsigned char>(c);
        Check(u >= 32 && u != 127 && c != '[' && c != ']' && c != '=', "character kept");
    }
    TMemIniFile out("");
    out.WriteString(p + "Common", "Left", "0"); // must not raise
    if (p != "Fallback ")
        Check(SanitiseSectionPrefix(p, "Fallback ") == p, "cleaning twice changes the prefix");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TMemIniFile ini("");
    ini.LoadFromBytes(bytes);
    TStringList sections;
    ini.ReadSections(&sections);
    for (const std::string& s : sections) {
        TValuesCommonSettings common = ReadValuesCommonSettings(ini, s);
        (void)common;
        CheckPrefix(s);
        TValuesChannelSettings c;
        try {
            c = ReadValuesChannelSettings(ini, s, 9);
        } catch (const EConvertError&) {
            continue;
        }
        Check(c.rImpedance >= 1e-5L && c.rImpedance <= 20000, "impedance outside its limits");
        std::string first;
        try {
            first = Written(c);
        } catch (const EIniFileException&) {
            continue; // a font name the file may not hold (the window keeps only installed ones)
        }
        const std::string second = Written(ReadBack(first));
        const std::string third = Written(ReadBack(second));
        Check(second == third, "a written section reads back otherwise");
    }
    return 0;
}
