// The function generator's settings: signal kind, frequency, amplitude,
// attenuator step, DC offset, duty cycle, output switch and the file of an
// arbitrary waveform, each with a change mark, and the section "Function
// generator" of the measurement settings files.
//
// Every setter that changes a value marks its area in bChanged and reports
// through OnSettingsChanged while notification is on; a bulk change pauses
// notification with TNotifyPause and reports once at its end.
#pragma once

#include "core/global.h"
#include "platform/classes.h"
#include "platform/inifiles.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kardeno {

class TApplicationSettings;

// Signal kinds (passed unchanged to the driver as its signal type).
inline constexpr uint8_t kKindSine = 0;
inline constexpr uint8_t kKindTriangle = 1;
inline constexpr uint8_t kKindSquare = 2;
inline constexpr uint8_t kKindDC = 3;
inline constexpr uint8_t kKindNoise = 4;
inline constexpr uint8_t kKindArbitrary = 7;

// The words of kinds and attenuator steps in settings files and presets:
// nullptr for a value without a word; a word is matched without regard to
// case (nothing when it is none of them).
const char* SignalKindWord(uint8_t kind);
std::optional<uint8_t> SignalKindOfWord(std::string_view word);
const char* AttenuatorWord(uint8_t step);
// "Att100" 2, "Att10" 1, anything else 0.
uint8_t AttenuatorOfWord(std::string_view word);

// A finite number from the text, else def.
Extended FiniteFloatOr(std::string_view text, Extended def);

class TFuncGenSettings : public TComponent {
public:
    // The change areas of bChanged.
    static constexpr int AreaFrequency = 1;
    static constexpr int AreaKind = 2;
    static constexpr int AreaAmplitude = 3;
    static constexpr int AreaAttenuator = 4;
    static constexpr int AreaOffset = 5;
    static constexpr int AreaDutyCycle = 6;
    static constexpr int AreaOutput = 7;

    static constexpr const char* Section = "Function generator";

    explicit TFuncGenSettings(TComponent* AOwner = nullptr);
    const char* ClassName() const override { return "TFuncGenSettings"; }

    uint8_t SignalKind() const { return FSignalKind; }
    Extended Frequency() const { return FFrequency; }
    Extended Amplitude() const { return FAmplitude; }
    uint8_t Attenuator() const { return FAttenuator; }
    Extended DCOffset() const { return FDCOffset; }
    Extended DutyCycle() const { return FDutyCycle; }
    bool Output() const { return FOutput; }
    const std::string& WaveformName() const { return FWaveformName; }

    // Kind 7 always reports, also when it is the kind already; leaving the DC
    // kind zeroes the offset (which held the DC level). Marks kind and offset.
    void SetSignalKind(uint8_t kind);
    // A different value (exact comparison) is stored, marks its area and
    // reports; an equal one does nothing.
    void SetFrequency(Extended value);
    void SetAmplitude(Extended value);
    void SetAttenuator(uint8_t step);
    void SetDCOffset(Extended value);
    void SetDutyCycle(Extended value);
    void SetOutput(bool on);
    // Stores a differing name; loads the file through OnLoadWaveform whenever
    // it exists (the same file again reloads); always reports.
    void SetWaveformName(const std::string& name);

    // Reports to OnSettingsChanged while notification is on.
    void Changed();
    bool Notify() const { return FNotify; }
    void SetNotify(bool on) { FNotify = on; }

    // Writes the section into the ini file of that name (created when
    // missing; other sections stay). Errors raise.
    void SaveToIni(const std::string& fileName);
    // Reads the section (defaults for what is missing or unreadable) and
    // reports once at the end. A waveform is looked for beside the file; the
    // output is never switched on by a file (OutputOnRefused is set instead).
    // While the output is on, or when the file holds none of the section's
    // keys, nothing is taken (still one report): opening a file never
    // changes what the generator puts out.
    void LoadFromIni(const std::string& fileName);
    // The same on an ini object (LoadFromIni looks for the waveform beside
    // its FileName()); WriteSection leaves writing the file to the caller.
    void WriteSection(TCustomIniFile& ini) const;
    void LoadFromIni(const TCustomIniFile& ini);
    // The file holds at least one key of the section.
    static bool HoldsSetting(const TCustomIniFile& ini);

    // The change marks, one per area, all set at creation.
    TBoundedArray<bool, 1, 7> bChanged{};
    // A loaded file asked for the output on while it was off; the window
    // reads, clears and reports it.
    bool OutputOnRefused = false;
    TNotifyEvent OnSettingsChanged;
    // Loads the named waveform file (the window's waveform loader).
    std::function<void(const std::string&)> OnLoadWaveform;

private:
    uint8_t FSignalKind = kKindSine;
    Extended FFrequency = 10000;
    Extended FAmplitude = 5.0L;
    uint8_t FAttenuator = 0;
    Extended FDCOffset = 0;
    Extended FDutyCycle = 50;
    bool FOutput = false;
    std::string FWaveformName;
    bool FNotify = true;

    void Mark(int area);
};

// Pauses notification for a scope and restores the state it found, also on
// an exception.
class TNotifyPause {
public:
    explicit TNotifyPause(TFuncGenSettings& s) : FSettings(s), FWas(s.Notify()) {
        s.SetNotify(false);
    }
    ~TNotifyPause() { FSettings.SetNotify(FWas); }
    TNotifyPause(const TNotifyPause&) = delete;
    TNotifyPause& operator=(const TNotifyPause&) = delete;

private:
    TFuncGenSettings& FSettings;
    bool FWas;
};

// The whole setting with the output state into the program settings, as the
// program ini keeps it over Exit and start (a waveform by its full name).
void KeepGeneratorSetting(const TFuncGenSettings& s, TApplicationSettings& as);
// The kept setting back as one change (one report at the end): frequency,
// and when the whole setting was kept kind (with its waveform loaded again),
// attenuator step, amplitude, offset and symmetry. The output comes on only
// when it was on and all of that came back as kept within maxAmplitude (a
// waveform that cannot be loaded, a setting kept only in part, as an
// earlier version wrote it, leave it off): it never gives more than was set.
void RestoreGeneratorSetting(TFuncGenSettings& s, const TApplicationSettings& as,
                             Extended maxAmplitude);

// The file of a stored waveform name beside the settings file settingsFile:
// the part after the last "/" or "\" of name, found in the settings file's
// directory (exactly, else without regard to case) as a regular file; ""
// when there is none or the part is "", "." or "..".
std::string WaveformBesideFile(const std::string& settingsFile, const std::string& name);

} // namespace kardeno
