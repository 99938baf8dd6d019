// Reads arbitrary bytes as the spectrum values window's sections of a
// settings file: every section as a channel section, and every section name
// as a section prefix. Nothing may throw while reading. What was read writes
// and reads back the same after one round (the second written section
// equals the third). A prefix is never empty, holds no control character,
// "[", "]" or "=", and its sections can be written.
#include "platform/inifiles.h"
#include "spectrum/spectwnd.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace kardeno;

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_spectwndini: %s\n", what);
    std::abort();
}

std::string Written(const TSpectrumValuesChannelSettings& c) {
    TMemIniFile out("");
    WriteSpectrumValuesChannel(out, "Spectrum values Channel 1", c);
    return out.ToBytes();
}

TSpectrumValuesChannelSettings ReadBack(const std::string& bytes) {
    TMemIniFile in("");
    in.LoadFromBytes(bytes);
    return ReadSpectrumValuesChannel(in, "Spectrum values Channel 1", 9);
}

void CheckPrefix(const std::string& name) {
    const std::string p = SpectrumValuesSectionPrefix(name);
    Check(!p.empty(), "empty prefix");
    for (char c : p) {
        const auto u = static_cast<unsigned char>(c);
        Check(u >= 32 && u != 127 && c != '[' && c != ']' && c != '=', "character kept");
    }
    TMemIniFile out("");
    out.WriteString(p + "Common", "Active channel", "1"); // must not raise
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TMemIniFile ini("");
    ini.LoadFromBytes(bytes);
    TStringList sections;
    ini.ReadSections(&sections);
    for (const std::string& s : sections) {
        CheckPrefix(s);
        const TSpectrumValuesChannelSettings c = ReadSpectrumValuesChannel(ini, s, 9);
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
