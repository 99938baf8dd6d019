// The generator's eight presets: their sections "FuncGenPreSet1" to
// "FuncGenPreSet8" of the program ini file, store and clear, the match with
// the present settings and the hint of a preset's button.
#pragma once

#include "core/global.h"
#include "instruments/generator/funcgensettings.h"

#include <array>
#include <string>

namespace kardeno {

struct TGeneratorPreset {
    uint8_t Kind = kKindSine;
    Extended Frequency = 1000;
    Extended Amplitude = 1.0L;
    uint8_t Attenuator = 0;
    Extended Offset = 0;
    Extended DutyCycle = 50;
    bool Used = false;
    friend bool operator==(const TGeneratorPreset&, const TGeneratorPreset&) = default;
};

using TGeneratorPresets = TBoundedArray<TGeneratorPreset, 1, 8>;
// Preset buttons held down, one per preset.
using TPresetFlags = TBoundedArray<bool, 1, 8>;

// "FuncGenPreSet" + n.
std::string PresetSection(int n);

// Reads the eight sections of the program ini file (OpenProgramIni): a
// preset is used when its "Signal type" is a kind word; the numbers are read
// in any case (default when missing, not a number or not finite). A file that
// cannot be read leaves the presets as they were (nothing raises).
void LoadPresets(const std::string& fileName, TGeneratorPresets& presets);
// Writes the used presets and erases the sections of the others, in the
// program ini file as OpenProgramIni keeps it. False when the file could not
// be written (nothing raises).
bool SavePresets(const std::string& fileName, const TGeneratorPresets& presets);
// The same on an ini object (SavePresetSections does not write the file).
void LoadPresets(const TCustomIniFile& ini, TGeneratorPresets& presets);
void SavePresetSections(TCustomIniFile& ini, const TGeneratorPresets& presets);

// The settings into the first preset not used; its number, 0 when all are.
int StorePreset(TGeneratorPresets& presets, const TFuncGenSettings& settings);
// Frees every preset whose button is down and releases the buttons.
void ClearPresets(TGeneratorPresets& presets, TPresetFlags& down);

// The settings match the preset: amplitude within 0.0001, frequency within
// 0.001, offset within 0.01, the same kind, attenuator and duty cycle.
bool PresetMatches(const TGeneratorPreset& preset, const TFuncGenSettings& settings);

// The language texts a hint is made of.
struct TPresetHintTexts {
    std::array<std::string, 5> KindNames; // kinds 0..4; other kinds have none
    std::string Amplitude, Frequency, Offset, Symmetry;
    std::string Volt, Hz, Percent;
};
// "kind; amplitude-caption a V; frequency-caption f Hz; offset-caption o V;
// symmetry-caption d %" with 3, 3, 3 and 1 decimals.
std::string PresetHint(const TGeneratorPreset& preset, const TPresetHintTexts& texts);

} // namespace kardeno
