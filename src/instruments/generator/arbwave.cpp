/*
 * Turns a saved measurement into a waveform for the arbitrary generator. LoadArbitraryWaveform
 * finds the data file and its settings file, reads both, lets ConvertArbitraryData make 16-bit
 * codes of channel 1, and only then changes the generator and its settings. A refusal before that
 * point puts back the previous signal kind and shows a message, though AWGSetting may already hold
 * the values of the file read. TDriverArbitraryGenerator passes the generator calls on to the
 * driver.
 */
#include "instruments/generator/arbwave.h"

#include "core/langdef.h"

#include "driver/adkx520.h"
#include "instruments/generator/entry.h"
#include "platform/inifiles.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace kardeno {

namespace {

// The code of 0 V in the middle of the range 0 to 65535; it also stands in for values that are not
// numbers and fills unused memory.
constexpr uint16_t kZeroCode = 32767;
constexpr int32_t kShortMemory = 1024;

// The keys of the measurement settings file the loader relies on.
constexpr const char* kUsedKeys[] = {"Horizontal/RecordLength", "Horizontal/SampleFrequency",
                                     "Ch1/Sensitivity", "Ch1/UnitsOffset", "Ch1/UnitsGain"};

uint16_t ClipCode(Extended x) {
    // NaN is tested first because it fails both comparisons below and would reach the conversion
    // to an integer. The limits come before rounding, so the cast gets a value that fits.
    if (std::isnan(x)) return kZeroCode;
    if (x >= 65535) return 65535;
    if (x <= 0) return 0;
    return static_cast<uint16_t>(Round(x));
}

} // namespace

// ------------------------------------------------------------ driver

uint8_t TDriverArbitraryGenerator::InstrumentType() const {
    return FDriver.byInstrumentType;
}
Extended TDriverArbitraryGenerator::MaxAmplitude() const {
    return FDriver.rGenMaxAmplitude;
}
int32_t TDriverArbitraryGenerator::ArbitraryLength() const {
    return FDriver.lArbLengthRequest;
}
void TDriverArbitraryGenerator::SetArbitraryLength(int32_t n) {
    FDriver.SetArbitraryLength(n);
}
void TDriverArbitraryGenerator::SetLongMemory(bool on) {
    FDriver.bArbLongWave = on;
}
void TDriverArbitraryGenerator::MarkWaveformChanged() {
    FDriver.bArbLoaded = true;
}
void TDriverArbitraryGenerator::LoadWaveform(const uint16_t* codes, int32_t count) {
    FDriver.LoadArbitraryWaveform(codes, count);
}

// ------------------------------------------------------------ conversion

std::string FindTrioFile(const std::string& dir, const std::string& name) {
    // An empty folder means the current one. The exact name has priority; otherwise a name that
    // differs only in case is taken, and an empty string tells the caller that neither exists.
    const std::string exact = IncludeTrailingPathDelimiter(dir.empty() ? "." : dir) + name;
    if (FileExists(exact)) return exact;
    const std::string found = FindFileNoCase(dir.empty() ? "." : dir, name);
    return !found.empty() && FileExists(found) ? found : std::string();
}

// Checks the figures, parses the whole record, refuses gaps and then converts. On failure codes is
// left untouched, and unmeasured is above 0 only when gaps were the reason, which is how the
// loader picks its message.
TFileResult ConvertArbitraryData(std::string_view bytes, bool binary, int32_t recordLength,
                                 int32_t unfilled, Extended range, Extended maxAmplitude,
                                 Extended unitsOffset, Extended unitsGain,
                                 const std::array<std::string, 3>& instrumentNames,
                                 std::vector<uint16_t>& codes, int32_t& unmeasured) {
    unmeasured = 0;
    if (recordLength < 1) return TFileResult::Fail("the record is empty");
    if (!std::isfinite(range) || range <= 0) return TFileResult::Fail("the range is not above 0");
    // Only text values are in the user's units and need gain and offset; binary words are codes
    // already, so a bad gain does not matter for them.
    if (!binary && (!std::isfinite(unitsGain) || unitsGain == 0 || !std::isfinite(unitsOffset)))
        return TFileResult::Fail("the units gain is 0");
    // The whole record, as the oscilloscope reads it: a file that holds
    // fewer samples is refused.
    TBinaryRecord words;
    TTextRecord values;
    TFileResult r = binary ? ParseBinaryDataFile(bytes, recordLength, words)
                           : ParseTextDataFile(bytes, recordLength, instrumentNames, values);
    if (!r.Ok) return r;
    // Only measured samples are played: a position of channel 1 without a
    // sample (the part the instrument had not filled, the no-sample runs at
    // the record's ends, an empty text field) would play as a flat 0 V.
    unfilled = std::clamp(unfilled, 0, recordLength);
    if (binary) {
        std::vector<uint16_t> ch1(static_cast<size_t>(recordLength));
        for (int32_t i = 0; i < recordLength; ++i)
            ch1[size_t(i)] = words.Word(i, 1);
        // First and Last both count: in a record of 1000 with samples from 100 to 899, 800 are
        // measured and 200 are not.
        const TSampleSpan held = RecordSampleSpan(ch1.data(), recordLength - 1, unfilled);
        unmeasured = held.Empty() ? recordLength : recordLength - (held.Last - held.First + 1);
    } else {
        // Each position counts once, whether it lies in the unfilled start or has no number: 10
        // unfilled positions and 3 empty fields after them give 13.
        for (int32_t i = 0; i < recordLength; ++i)
            if (i < unfilled || std::isnan(values.Value(i, 1))) ++unmeasured;
    }
    if (unmeasured > 0)
        return TFileResult::Fail(IntToStr(unmeasured) + " of " + IntToStr(recordLength) +
                                 " positions hold no measured sample");
    // A record longer than the generator's memory is cut, keeping its beginning.
    const int32_t count = std::min(recordLength, kArbitraryMaxSamples);
    codes.assign(size_t(count), kZeroCode);
    for (int32_t i = 0; i < count; ++i) {
        if (binary) {
            const uint16_t c = words.Word(i, 1);
            // Codes pass unchanged while the range is within the generator's amplitude. Otherwise
            // the distance from the zero code grows by range / maxAmplitude: with 20 V and 10 V,
            // code 40000 becomes 7233 * 2 + 32767 = 47233, and 60000 would become 87233 and is
            // clipped to 65535.
            codes[size_t(i)] = range <= maxAmplitude
                                   ? c
                                   : ClipCode((Extended(c) - 32767) * range / maxAmplitude + 32767);
        } else {
            // Takes the units back out, then scales volts to codes. With offset 0.5, gain 2 and a
            // range of 2 V, a value of 2.5 is 1 V, which gives 16384 + 32767 = 49151.
            const Extended volts = (values.Value(i, 1) - unitsOffset) / unitsGain;
            codes[size_t(i)] = ClipCode(volts / (range / 32768) + 32767);
        }
    }
    return {};
}

// ------------------------------------------------------------ the load

void LoadArbitraryWaveform(const TArbWaveContext& c, const std::string& name) {
    TFuncGenSettings& s = *c.Settings;
    // Each early return below goes through this, directly or by way of unreadable, so the signal
    // kind falls back to the one before the load.
    auto refuse = [&](const std::string& text) {
        s.SetSignalKind(c.PreviousKind);
        if (c.ShowMessage) c.ShowMessage(text);
    };
    auto unreadable = [&](const std::string& file, TFailReason why) {
        const TLanguageTexts& english = BuiltInEnglishTexts();
        const std::string text =
            c.ReadFailureText.empty() ? english.MenuText<6412>() : c.ReadFailureText;
        refuse(FillPlaces(text,
                          {file, c.ReasonText ? c.ReasonText(why) : FailReasonText(english, why)}));
    };

    // The data file and its measurement settings file, beside the chosen
    // name. The reference settings file is not needed: a measurement
    // without references plays all the same.
    const std::string dir = ExtractFilePath(name);
    // The extension is dropped, so either file of the pair can be chosen: run1.GEG leads to
    // run1.DAT and run1.GEG alike.
    const std::string base = ExtractFileName(ChangeFileExt(name, ""));
    std::string files[2];
    const char* exts[2] = {".DAT", ".GEG"};
    for (int k = 0; k < 2; ++k) {
        files[k] = FindTrioFile(dir, base + exts[k]);
        if (files[k].empty()) {
            // Named as the program writes it (any case is found).
            refuse(c.MissingFileText + dir + base + LowerCase(exts[k]));
            return;
        }
    }
    const std::string& dataFile = files[0];
    const std::string& settingsFile = files[1];

    const uint8_t type = c.Generator->InstrumentType();
    const int32_t longLength = type >= 18 && type <= 20 ? 131072 : 65536;

    // Read and check everything first.
    TSettings& w = *c.AWGSetting;
    std::vector<std::string> faulty;
    w.ReadSettingsFile(settingsFile, mCh12, faulty);
    // Only a fault in a key used here, or the file itself being listed, stops the load; a fault in
    // a key of channel 2, say, does not.
    const bool unusable = std::any_of(faulty.begin(), faulty.end(), [&](const std::string& f) {
        return f == settingsFile ||
               std::find(std::begin(kUsedKeys), std::end(kUsedKeys), f) != std::end(kUsedKeys);
    });
    const int32_t n = w.lRecordLength();
    const Extended range = w.GetSensitivity(1);
    const Extended frequency = w.rSampleFrequency();
    if (unusable || n < 1 || !std::isfinite(range) || range <= 0 || !std::isfinite(frequency)) {
        unreadable(settingsFile, TFailReason::Unusable);
        return;
    }
    std::vector<uint16_t> codes;
    {
        std::string bytes;
        TFileResult r;
        TFailReason why = TFailReason::Unusable;
        // A read error becomes a failed result with its own reason, so it takes the same path as a
        // conversion failure, which keeps the reason Unusable.
        try {
            bytes = ReadFileBytes(dataFile);
        } catch (const std::exception& e) {
            r = TFileResult::Fail(e.what());
            why = FailReasonOf(e);
        }
        int32_t unmeasured = 0;
        if (r.Ok) {
            // Any number is taken; the conversion keeps it within the record.
            const auto unfilled = static_cast<int32_t>(std::clamp<int64_t>(
                TMemIniFile(settingsFile).ReadInteger(kUnfilledSection, kUnfilledKey, 0), 0, n));
            r = ConvertArbitraryData(bytes, w.ftDataFileType() == ftBinary, n, unfilled, range,
                                     c.Generator->MaxAmplitude(), w.GetUnitsOffset(1),
                                     w.GetUnitsGain(1), c.InstrumentNames, codes, unmeasured);
        }
        // Gaps get a message of their own with the counts, so they must be tested before the
        // general failure.
        if (!r.Ok && unmeasured > 0) {
            const std::string text = c.UnmeasuredText.empty()
                                         ? BuiltInEnglishTexts().AppText<49043>()
                                         : c.UnmeasuredText;
            refuse(FillPlaces(text, {dataFile, IntToStr(unmeasured), IntToStr(n)}));
            return;
        }
        if (!r.Ok) {
            unreadable(dataFile, why);
            return;
        }
    }

    // No refusal follows from here on, so generator and settings change together.
    TNotifyPause pause(s);
    // A record of 1024 samples still fits the short memory; 1025 already take the long one.
    if (n <= kShortMemory) {
        c.Generator->SetArbitraryLength(kShortMemory);
        c.Generator->SetLongMemory(false);
    } else {
        c.Generator->SetArbitraryLength(longLength);
        c.Generator->SetLongMemory(true);
    }
    // The step a typed amplitude of the range would choose: the amplitude
    // slider then stands where the range lies within that step.
    s.SetAttenuator(CommitAmplitude(range, c.Generator->MaxAmplitude(), 1).Attenuator);
    s.SetAmplitude(range);
    // This is the sample rate of the record as it stands, not a repetition rate divided by its
    // length.
    s.SetFrequency(frequency);
    s.SetDCOffset(0);
    c.Generator->MarkWaveformChanged();

    // Room for the longest memory; what the file did not give is 0 V.
    std::vector<uint16_t> buffer(size_t(kArbitraryMaxSamples) + 16, 0);
    // Fits because the conversion returns at most kArbitraryMaxSamples codes.
    std::copy(codes.begin(), codes.end(), buffer.begin());
    // Read back from the generator rather than assumed, and clamped so that neither the fill nor
    // the load runs past the buffer.
    const int32_t length =
        std::clamp<int32_t>(c.Generator->ArbitraryLength(), 0, int32_t(buffer.size()));
    // The buffer starts with code 0, the bottom of the range, so the rest needs the zero code:
    // 1500 samples in a memory of 65536 leave positions 1500 to 65535 to fill.
    for (size_t i = codes.size(); i < size_t(length); ++i)
        buffer[i] = kZeroCode;
    c.Generator->LoadWaveform(buffer.data(), length);
    // Set last, so the waveform is loaded before the signal kind turns to arbitrary.
    s.SetSignalKind(kKindArbitrary);
}

} // namespace kardeno
