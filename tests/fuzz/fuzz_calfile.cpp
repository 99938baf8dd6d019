// Reads arbitrary bytes as a calibration file for instruments of several
// shapes: every value read lies within its limits, a foreign "Instrument
// type" reads nothing, and what was read, written again, reads back the same.
// What was read is applied to a driver's words of either generation as the
// calibration dialog does: a value that does not fit raises ERangeError, and
// words taken back into tables give the same words again.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "driver/calfile.h"
#include "driver/calibration.h"
#include "platform/inifiles.h"

using namespace kardeno;

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}

std::unique_ptr<TCustomIniFile> Parse(std::string_view bytes) {
    auto ini = std::make_unique<TMemIniFile>("");
    ini->LoadFromBytes(bytes);
    return ini;
}
// The dialog's table into the driver's tables (as many ranges as a driver
// has entries), then into words.
void ApplyToDriverWords(const TCalibrationRows& table) {
    auto gains = std::make_unique<TCalibrationTable>();
    auto offsets = std::make_unique<TCalibrationTable>();
    for (int r = 1; r <= kCalRows; ++r)
        for (int k = 1; k <= kCalEntries; ++k)
            for (int i = 1; i <= 2; ++i) {
                (*gains)[r][k][i] = table[r][k].Gains[i];
                (*offsets)[r][k][i] = table[r][k].Offsets[i];
            }
    for (bool compact : {true, false}) {
        TCalWords words;
        try {
            ConvertCalibration(compact, *gains, *offsets, words);
        } catch (const ERangeError&) {
            Check(words == TCalWords());
            continue;
        }
        auto backGains = std::make_unique<TCalibrationTable>();
        auto backOffsets = std::make_unique<TCalibrationTable>();
        CalibrationFromWords(compact, words, *backGains, *backOffsets);
        TCalWords again;
        ConvertCalibration(compact, *backGains, *backOffsets, again);
        Check(again == words);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const TIniCalibrationSource source(Parse(bytes));
    TCalibrationShape shapes[3];
    shapes[0].InstrumentType = 9;
    shapes[0].Rows = 15;
    shapes[0].ModelName = "KX520";
    shapes[1] = shapes[0];
    shapes[1].Gains = shapes[1].Offsets = 1;
    shapes[2].InstrumentType = 0;
    shapes[2].Rows = 3;
    shapes[2].Ranges = 1;
    shapes[2].ModelName = "KX520 AWG";
    TCalibrationLimits limits;
    for (int i = 1; i <= kCalDialogValues; ++i) {
        limits.GainLowerLimit[i] = -32768 + i;
        limits.GainUpperLimit[i] = 32767 - i;
        limits.OffsetLowerLimit[i] = -65535;
        limits.OffsetUpperLimit[i] = 65535;
    }
    for (const TCalibrationShape& shape : shapes) {
        auto table = std::make_unique<TCalibrationRows>();
        const auto before = std::make_unique<TCalibrationRows>(*table);
        const TCalibrationRead read = ReadCalibrationFile(source, shape, limits, *table);
        if (read == TCalibrationRead::NoCalibrationFile) {
            Check(*table == *before);
            Check(source.ReadString("Common", "Instrument type", "").empty());
            continue;
        }
        if (read == TCalibrationRead::OtherInstrument) {
            Check(*table == *before);
            Check(source.ReadString("Common", "Instrument type", "") != shape.ModelName);
            continue;
        }
        for (int r = 1; r <= shape.Rows; ++r)
            for (int k = 1; k <= shape.Ranges; ++k) {
                const TCalibrationEntry& e = (*table)[r][k];
                for (int i = 1; i <= shape.Gains; ++i)
                    Check(e.Gains[i] >= limits.GainLowerLimit[i] &&
                          e.Gains[i] <= limits.GainUpperLimit[i]);
                for (int m = 1; m <= shape.Offsets; ++m)
                    Check(e.Offsets[m] >= limits.OffsetLowerLimit[m] &&
                          e.Offsets[m] <= limits.OffsetUpperLimit[m]);
            }
        ApplyToDriverWords(*table);
        // Written over the same text, the values read back unchanged.
        auto again = Parse(bytes);
        WriteCalibrationFile(*again, shape, [&table](int r, int k, bool gain, int i) {
            return gain ? (*table)[r][k].Gains[i] : (*table)[r][k].Offsets[i];
        });
        const TIniCalibrationSource reread(std::move(again));
        auto second = std::make_unique<TCalibrationRows>();
        Check(ReadCalibrationFile(reread, shape, limits, *second) == TCalibrationRead::Read);
        Check(*second == *table);
    }
    return 0;
}
