// Parses arbitrary bytes as an ini file, reads everything back and writes one
// key, checking that untouched content survives and the written value reads back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/inifiles.h"

using namespace kardeno;

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}

// Every section other than skip, as "name=value" lines.
std::string OtherSections(const TMemIniFile& ini, const std::string& skip) {
    TStringList sections, values;
    ini.ReadSections(&sections);
    std::string all;
    for (const auto& s : sections) {
        if (SameText(s, skip)) continue;
        ini.ReadSectionValues(s, &values);
        all += "[" + s + "]\n" + values.Text();
    }
    return all;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TMemIniFile ini("");
    ini.LoadFromBytes(bytes);
    Check(ini.ToBytes() == bytes);

    TStringList sections, keys, values;
    ini.ReadSections(&sections);
    for (const auto& s : sections) {
        Check(ini.SectionExists(s));
        ini.ReadSection(s, &keys);
        ini.ReadSectionValues(s, &values);
        Check(keys.Count() == values.Count());
        for (const auto& k : keys) {
            Check(ini.ValueExists(s, k));
            ini.ReadString(s, k, "");
            ini.ReadInteger(s, k, 0);
            ini.ReadBool(s, k, false);
            ini.ReadFloat(s, k, 0);
        }
    }

    std::string value;
    for (char c : bytes.substr(size / 2))
        if (c != '\r' && c != '\n' && c != '\0') value += c;
    std::string expected = ToUtf8Lenient(value);
    std::string section = sections.Count() > 0 ? sections[0] : "Fuzz";
    std::string others = OtherSections(ini, section);
    try {
        ini.WriteString(section, "FuzzKey", value);
    } catch (const EIniFileException&) {
        return 0; // a section name from the file that may not be written
    }
    Check(ini.ReadString(section, "FuzzKey", "") == expected);
    Check(OtherSections(ini, section) == others);

    TMemIniFile again("");
    again.LoadFromBytes(ini.ToBytes());
    Check(again.ReadString(section, "FuzzKey", "") == expected);
    Check(OtherSections(again, section) == others);

    again.EraseSection(section);
    Check(!again.SectionExists(section));
    return 0;
}
