#include "instruments/generator/funcgensettings.h"

#include "core/appset.h"

#include "platform/inifiles.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <cmath>

namespace kardeno {

namespace {

struct TKindWord {
    uint8_t Kind;
    const char* Word;
};
constexpr TKindWord kKindWords[] = {{kKindSine, "Sine"},     {kKindTriangle, "Triangle"},
                                    {kKindSquare, "Square"}, {kKindDC, "DC"},
                                    {kKindNoise, "Noise"},   {kKindArbitrary, "Arbitrary"}};
constexpr const char* kAttenuatorWords[] = {"Att1", "Att10", "Att100"};

Extended ReadNumber(const TCustomIniFile& ini, const char* key, Extended def) {
    if (!ini.ValueExists(TFuncGenSettings::Section, key)) return def;
    return FiniteFloatOr(ini.ReadString(TFuncGenSettings::Section, key, ""), def);
}

} // namespace

const char* SignalKindWord(uint8_t kind) {
    for (const TKindWord& w : kKindWords)
        if (w.Kind == kind) return w.Word;
    return nullptr;
}

std::optional<uint8_t> SignalKindOfWord(std::string_view word) {
    for (const TKindWord& w : kKindWords)
        if (SameText(word, w.Word)) return w.Kind;
    return std::nullopt;
}

const char* AttenuatorWord(uint8_t step) {
    return step < 3 ? kAttenuatorWords[step] : nullptr;
}

uint8_t AttenuatorOfWord(std::string_view word) {
    if (SameText(word, "Att100")) return 2;
    if (SameText(word, "Att10")) return 1;
    return 0;
}

Extended FiniteFloatOr(std::string_view text, Extended def) {
    Extended v = 0;
    return TextToFloat(text, v) && std::isfinite(v) ? v : def;
}

std::string WaveformBesideFile(const std::string& settingsFile, const std::string& name) {
    const size_t cut = name.find_last_of("/\\");
    const std::string part = cut == std::string::npos ? name : name.substr(cut + 1);
    if (part.empty() || part == "." || part == "..") return std::string();
    const std::string dir = ExtractFilePath(settingsFile);
    if (FileExists(dir + part)) return dir + part;
    const std::string found = FindFileNoCase(dir.empty() ? "." : dir, part);
    return !found.empty() && FileExists(found) ? found : std::string();
}

// ---------------------------------------------------------------- object

TFuncGenSettings::TFuncGenSettings(TComponent* AOwner) : TComponent(AOwner) {
    bChanged.Fill(true);
}

void TFuncGenSettings::Mark(int area) {
    bChanged[area] = true;
}

void TFuncGenSettings::Changed() {
    if (FNotify && OnSettingsChanged) OnSettingsChanged(this);
}

void TFuncGenSettings::SetSignalKind(uint8_t kind) {
    if (kind == FSignalKind && kind != kKindArbitrary) return;
    if (FSignalKind == kKindDC) FDCOffset = 0;
    FSignalKind = kind;
    Mark(AreaKind);
    Mark(AreaOffset);
    Changed();
}

void TFuncGenSettings::SetFrequency(Extended value) {
    if (value == FFrequency) return;
    FFrequency = value;
    Mark(AreaFrequency);
    Changed();
}

void TFuncGenSettings::SetAmplitude(Extended value) {
    if (value == FAmplitude) return;
    FAmplitude = value;
    Mark(AreaAmplitude);
    Changed();
}

void TFuncGenSettings::SetAttenuator(uint8_t step) {
    if (step == FAttenuator) return;
    FAttenuator = step;
    Mark(AreaAttenuator);
    Changed();
}

void TFuncGenSettings::SetDCOffset(Extended value) {
    if (value == FDCOffset) return;
    FDCOffset = value;
    Mark(AreaOffset);
    Changed();
}

void TFuncGenSettings::SetDutyCycle(Extended value) {
    if (value == FDutyCycle) return;
    FDutyCycle = value;
    Mark(AreaDutyCycle);
    Changed();
}

void TFuncGenSettings::SetOutput(bool on) {
    if (on == FOutput) return;
    FOutput = on;
    Mark(AreaOutput);
    Changed();
}

void TFuncGenSettings::SetWaveformName(const std::string& name) {
    if (name != FWaveformName) FWaveformName = name;
    if (FileExists(name) && OnLoadWaveform) OnLoadWaveform(name);
    Changed();
}

// ---------------------------------------------------------------- ini file

void TFuncGenSettings::SaveToIni(const std::string& fileName) {
    TMemIniFile ini(fileName);
    WriteSection(ini);
    ini.UpdateFile();
}

void TFuncGenSettings::WriteSection(TCustomIniFile& ini) const {
    if (const char* w = SignalKindWord(FSignalKind)) ini.WriteString(Section, "Signal type", w);
    ini.WriteFloat(Section, "Frequency", FFrequency);
    if (const char* w = AttenuatorWord(FAttenuator)) ini.WriteString(Section, "Attenuator", w);
    ini.WriteFloat(Section, "Amplitude", FAmplitude);
    ini.WriteFloat(Section, "DC offset", FDCOffset);
    ini.WriteFloat(Section, "Duty Cycle", FDutyCycle);
    ini.WriteString(Section, "WaveformName",
                    FSignalKind == kKindArbitrary ? FWaveformName : std::string());
    ini.WriteBool(Section, "Output", FOutput);
}

void TFuncGenSettings::LoadFromIni(const std::string& fileName) {
    const TMemIniFile ini(fileName);
    LoadFromIni(ini);
}

bool TFuncGenSettings::HoldsSetting(const TCustomIniFile& ini) {
    for (const char* key : {"Signal type", "Frequency", "Attenuator", "Amplitude", "DC offset",
                            "Duty Cycle", "WaveformName", "Output"})
        if (ini.ValueExists(Section, key)) return true;
    return false;
}

void TFuncGenSettings::LoadFromIni(const TCustomIniFile& ini) {
    // What reaches the connected circuit never changes because a file was
    // opened: while the output is on, or when the file holds no setting of
    // the generator, the generator stays as it is.
    if (FOutput || !HoldsSetting(ini)) {
        Changed();
        return;
    }
    {
        TNotifyPause pause(*this);
        SetSignalKind(
            SignalKindOfWord(ini.ReadString(Section, "Signal type", "Sine")).value_or(kKindSine));
        SetFrequency(ReadNumber(ini, "Frequency", 1000));
        SetAttenuator(AttenuatorOfWord(ini.ReadString(Section, "Attenuator", "Att1")));
        SetAmplitude(ReadNumber(ini, "Amplitude", 1.0L));
        SetDCOffset(ReadNumber(ini, "DC offset", 0));
        SetDutyCycle(ReadNumber(ini, "Duty Cycle", 50));
        // The offset as the file states it, also when it equals the one of
        // before: its slider stands for it only with the attenuator it was
        // placed with.
        Mark(AreaOffset);
        const std::string stored = CutChars(ini.ReadString(Section, "WaveformName", ""), 255);
        const std::string waveform = WaveformBesideFile(ini.FileName(), stored);
        if (!waveform.empty()) SetWaveformName(waveform);
        // Loading a waveform takes the record's sample frequency and range;
        // the stored ones hold, so that the output never comes back larger
        // than it was set.
        SetFrequency(ReadNumber(ini, "Frequency", 1000));
        if (!waveform.empty() && ini.ValueExists(Section, "Attenuator") &&
            ini.ValueExists(Section, "Amplitude")) {
            SetAttenuator(AttenuatorOfWord(ini.ReadString(Section, "Attenuator", "Att1")));
            SetAmplitude(ReadNumber(ini, "Amplitude", 1.0L));
        }
        // The output is off here, and a file never switches it on.
        if (ini.ReadBool(Section, "Output", false)) OutputOnRefused = true;
    }
    FNotify = true;
    Mark(AreaOutput);
    Changed();
}

// ---------------------------------------------------------------- program ini

void KeepGeneratorSetting(const TFuncGenSettings& s, TApplicationSettings& as) {
    as.SetGeneratorState(s.Output() ? bOn : bOff);
    as.SetGeneratorFreq(s.Frequency());
    TApplicationSettings::TGeneratorKept k;
    k.Kind = s.SignalKind();
    k.Amplitude = s.Amplitude();
    k.Attenuator = s.Attenuator();
    k.Offset = s.DCOffset();
    k.DutyCycle = s.DutyCycle();
    if (s.SignalKind() == kKindArbitrary) k.Waveform = s.WaveformName();
    k.bKept = true;
    as.SetGeneratorKept(k);
}

void RestoreGeneratorSetting(TFuncGenSettings& s, const TApplicationSettings& as,
                             Extended maxAmplitude) {
    const TApplicationSettings::TGeneratorKept& k = as.GeneratorKept();
    bool on = as.GeneratorState() == bOn && k.bKept;
    {
        TNotifyPause pause(s);
        // Never on with a part of the setting changed and the rest still old.
        s.SetOutput(false);
        if (k.bKept) {
            if (k.Kind == kKindArbitrary) {
                // Loading takes the record's amplitude and sample frequency;
                // the kept ones follow below. A waveform that does not load
                // leaves the kind it had.
                if (!k.Waveform.empty() && FileExists(k.Waveform)) s.SetWaveformName(k.Waveform);
                if (s.SignalKind() != kKindArbitrary || s.WaveformName() != k.Waveform) on = false;
            } else {
                s.SetSignalKind(k.Kind);
            }
            s.SetAttenuator(k.Attenuator);
            s.SetAmplitude(k.Amplitude);
            s.SetDCOffset(k.Offset);
            // The offset as stated, also when it equals the one of before:
            // its slider stands for it only with the attenuator it was
            // placed with.
            s.bChanged[TFuncGenSettings::AreaOffset] = true;
            s.SetDutyCycle(k.DutyCycle);
            static constexpr Extended kFactors[3] = {1, 10, 100};
            const Extended factor = kFactors[std::min<uint8_t>(k.Attenuator, 2)];
            if (k.Amplitude * factor > maxAmplitude || std::fabs(k.Offset) * factor > maxAmplitude)
                on = false;
        }
        s.SetFrequency(as.GeneratorFreq());
        s.SetOutput(on);
    }
    s.Changed();
}

} // namespace kardeno
