/*
 * Moves the generator's presets between memory, the program ini file and the present settings.
 * Loading and saving have two layers: the functions taking a file name open the ini and catch
 * failures, while those taking an ini object work section by section. The Used flag ties the
 * operations together: loading derives it from the signal word, storing looks for the first clear
 * one, clearing resets it and saving erases the sections without it. Storing and clearing change
 * memory only, so SavePresets has to follow for them to last.
 */
#include "instruments/generator/presets.h"

#include "core/appset.h"
#include "platform/inifiles.h"
#include "platform/sysutils.h"

#include <cmath>
#include <exception>
#include <memory>

namespace kardeno {

namespace {

Extended ReadNumber(const TCustomIniFile& ini, const std::string& section, const char* key,
                    Extended def) {
    if (!ini.ValueExists(section, key)) return def;
    return FiniteFloatOr(ini.ReadString(section, key, ""), def);
}

} // namespace

std::string PresetSection(int n) {
    return "FuncGenPreSet" + IntToStr(n);
}

void LoadPresets(const std::string& fileName, TGeneratorPresets& presets) {
    std::unique_ptr<TMemIniFile> ini;
    try {
        ini = OpenProgramIni(fileName);
    } catch (const Exception&) {
        // An unreadable program ini file: the presets keep their defaults
        // (the launcher tells the user once).
        return;
    }
    LoadPresets(*ini, presets);
}

void LoadPresets(const TCustomIniFile& ini, TGeneratorPresets& presets) {
    for (int n = 1; n <= 8; ++n) {
        const std::string sec = PresetSection(n);
        TGeneratorPreset& p = presets[n];
        const auto kind = SignalKindOfWord(ini.ReadString(sec, "Signal type", ""));
        // The signal word alone decides Used. Without a known word Kind keeps its former value,
        // yet the numbers below are still replaced.
        p.Used = kind.has_value();
        if (kind) p.Kind = *kind;
        p.Frequency = ReadNumber(ini, sec, "Frequency", 1000);
        p.Attenuator = AttenuatorOfWord(ini.ReadString(sec, "Attenuator", "Att1"));
        p.Amplitude = ReadNumber(ini, sec, "Amplitude", 1.0L);
        p.Offset = ReadNumber(ini, sec, "DC offset", 0);
        p.DutyCycle = ReadNumber(ini, sec, "Duty Cycle", 50);
    }
}

bool SavePresets(const std::string& fileName, const TGeneratorPresets& presets) {
    try {
        std::unique_ptr<TMemIniFile> ini = OpenProgramIni(fileName);
        // This changes only the ini object; UpdateFile then writes it out, and an exception from
        // either step ends as false.
        SavePresetSections(*ini, presets);
        ini->UpdateFile();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void SavePresetSections(TCustomIniFile& ini, const TGeneratorPresets& presets) {
    for (int n = 1; n <= 8; ++n) {
        const std::string sec = PresetSection(n);
        const TGeneratorPreset& p = presets[n];
        if (!p.Used) {
            // Without the erase, a cleared preset's old signal word would mark it used again at
            // the next load.
            ini.EraseSection(sec);
            continue;
        }
        if (const char* w = SignalKindWord(p.Kind)) ini.WriteString(sec, "Signal type", w);
        ini.WriteFloat(sec, "Frequency", p.Frequency);
        if (const char* w = AttenuatorWord(p.Attenuator)) ini.WriteString(sec, "Attenuator", w);
        ini.WriteFloat(sec, "Amplitude", p.Amplitude);
        ini.WriteFloat(sec, "DC offset", p.Offset);
        ini.WriteFloat(sec, "Duty Cycle", p.DutyCycle);
    }
}

// The lowest free slot wins: with 1 and 3 used, the settings go into 2. Equal settings already
// stored elsewhere are not looked for.
int StorePreset(TGeneratorPresets& presets, const TFuncGenSettings& s) {
    for (int n = 1; n <= 8; ++n) {
        TGeneratorPreset& p = presets[n];
        if (p.Used) continue;
        p.Kind = s.SignalKind();
        p.Frequency = s.Frequency();
        p.Amplitude = s.Amplitude();
        p.Attenuator = s.Attenuator();
        p.Offset = s.DCOffset();
        p.DutyCycle = s.DutyCycle();
        p.Used = true;
        return n;
    }
    return 0;
}

void ClearPresets(TGeneratorPresets& presets, TPresetFlags& down) {
    for (int n = 1; n <= 8; ++n)
        if (down[n]) {
            down[n] = false;
            presets[n].Used = false;
        }
}

bool PresetMatches(const TGeneratorPreset& p, const TFuncGenSettings& s) {
    return std::fabs(s.Amplitude() - p.Amplitude) < 0.0001L &&
           std::fabs(s.Frequency() - p.Frequency) < 0.001L &&
           std::fabs(s.DCOffset() - p.Offset) < 0.01L && s.SignalKind() == p.Kind &&
           s.DutyCycle() == p.DutyCycle && s.Attenuator() == p.Attenuator;
}

std::string PresetHint(const TGeneratorPreset& p, const TPresetHintTexts& t) {
    // The bound test keeps a kind of 5 or more from reading past the five names; the hint then
    // starts with an empty kind.
    const std::string kind = p.Kind < t.KindNames.size() ? t.KindNames[p.Kind] : std::string();
    return kind + "; " + t.Amplitude + " " + FloatToFixed(3, p.Amplitude) + " " + t.Volt + "; " +
           t.Frequency + " " + FloatToFixed(3, p.Frequency) + " " + t.Hz + "; " + t.Offset + " " +
           FloatToFixed(3, p.Offset) + " " + t.Volt + "; " + t.Symmetry + " " +
           FloatToFixed(1, p.DutyCycle) + " " + t.Percent;
}

} // namespace kardeno
