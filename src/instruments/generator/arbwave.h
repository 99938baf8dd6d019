// Arbitrary waveforms: channel 1 of a stored measurement (the data file B.DAT
// with its measurement settings file B.GEG; the reference settings file is
// not needed) converted into 16-bit generator codes (32767 = 0 V, the
// record's full-scale range at +-32768 codes) and loaded into the
// instrument's waveform memory.
//
// The loader reads and checks the settings file and the whole data file
// before it changes anything: a missing or unusable file, a file shorter
// than its record and a record with positions that hold no measured sample
// put the previous signal kind back and say which file, and leave settings
// and instrument as they were.
#pragma once

#include "core/failtext.h"
#include "core/global.h"
#include "core/settings.h"
#include "instruments/files/fileio.h"
#include "instruments/generator/funcgensettings.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

class TKX520;

// Most samples a waveform file gives.
inline constexpr int32_t kArbitraryMaxSamples = 131072;

// The instrument side of a waveform load.
class TArbitraryGenerator {
public:
    virtual ~TArbitraryGenerator() = default;
    virtual uint8_t InstrumentType() const = 0;
    virtual Extended MaxAmplitude() const = 0;
    // The memory length in use.
    virtual int32_t ArbitraryLength() const = 0;
    virtual void SetArbitraryLength(int32_t n) = 0;
    virtual void SetLongMemory(bool on) = 0;
    virtual void MarkWaveformChanged() = 0;
    virtual void LoadWaveform(const uint16_t* codes, int32_t count) = 0;
};

// The driver's generator.
class TDriverArbitraryGenerator : public TArbitraryGenerator {
public:
    explicit TDriverArbitraryGenerator(TKX520& driver) : FDriver(driver) {}
    uint8_t InstrumentType() const override;
    Extended MaxAmplitude() const override;
    int32_t ArbitraryLength() const override;
    void SetArbitraryLength(int32_t n) override;
    void SetLongMemory(bool on) override;
    void MarkWaveformChanged() override;
    void LoadWaveform(const uint16_t* codes, int32_t count) override;

private:
    TKX520& FDriver;
};

// What a load works on.
struct TArbWaveContext {
    TFuncGenSettings* Settings = nullptr;
    // Takes the settings of the waveform's measurement.
    TSettings* AWGSetting = nullptr;
    TArbitraryGenerator* Generator = nullptr;
    // The kind to go back to when the file cannot be loaded.
    uint8_t PreviousKind = kKindSine;
    // The names of which a text file's instrument line holds one.
    std::array<std::string, 3> InstrumentNames;
    // The language's missing-file text (the file's name follows it).
    std::string MissingFileText;
    // The language's texts of a file that cannot be read ("%1" the file,
    // "%2" why) and of the reasons; empty, the English built into the
    // program.
    std::string ReadFailureText;
    std::function<std::string(TFailReason)> ReasonText;
    // The language's text of a record with positions without a measured
    // sample ("%1" the file, "%2" how many, "%3" the record's positions);
    // empty, the English built into the program.
    std::string UnmeasuredText;
    std::function<void(const std::string&)> ShowMessage;
};

// The file name in dir of name: exactly, else without regard to case; a
// regular file only, "" when there is none.
std::string FindTrioFile(const std::string& dir, const std::string& name);

// Channel 1 of a data file as generator codes: the first min(recordLength,
// kArbitraryMaxSamples) samples. The file must hold the whole record, as the
// oscilloscope reads it (a shorter file fails with the parser's cause), and
// every position of channel 1 must hold a measured sample: the first
// `unfilled` positions (which the record's settings name), the runs of
// kNoSample at a binary record's ends and the empty fields of a text record
// hold none, and make it fail with their number in unmeasured. Binary words
// keep their code unless range exceeds maxAmplitude (then rescaled and
// clipped); text values in the record's units are converted with
// unitsOffset, unitsGain and range.
TFileResult ConvertArbitraryData(std::string_view bytes, bool binary, int32_t recordLength,
                                 int32_t unfilled, Extended range, Extended maxAmplitude,
                                 Extended unitsOffset, Extended unitsGain,
                                 const std::array<std::string, 3>& instrumentNames,
                                 std::vector<uint16_t>& codes, int32_t& unmeasured);

// Loads name's trio as the arbitrary waveform (name may carry any
// extension). On success the settings hold kind 7, the record's channel-1
// range as amplitude with the attenuator step a typed amplitude of that
// value chooses (so the waveform plays at the voltages it was recorded
// with, whatever step was active), its sample frequency and offset 0,
// marked but not reported; notification is as the caller had it.
void LoadArbitraryWaveform(const TArbWaveContext& context, const std::string& name);

} // namespace kardeno
