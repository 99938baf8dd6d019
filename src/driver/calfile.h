// The calibration file (".CAL") and the calibration dialog's table, without a
// window: the table types, the row counts by instrument type, the range names,
// the titles of rows and columns, and reading and writing the file.
//
// A calibration file is an ini file: section "Common" with "Instrument type"
// (the model name, compared whole and case-sensitively), then one section per
// calibration row r (1..R) and calibrated range k (1..NumberOfRanges), named
// ChannelNames[r] + " " + the range's full-scale value with three decimals
// ("Ch1 0.200" .. "Ch15 0.000"), holding the gains before the offsets under
// "Calibration gain" / "Calibration offset" (one value) or "Calibration gain
// 1".."Calibration gain G" (several). Values are signed decimal integers.
//
// Reading is all or nothing: the values go into a table of the caller's that
// it copies into its own only when the whole file was read. Writing fills one
// in-memory ini (the existing file's other contents kept) and saves it once,
// atomically: a failing save leaves the previous file as it was.
#pragma once

#include "core/global.h"
#include "platform/inifiles.h"
#include "platform/sysutils.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kardeno {

// Gains and offsets of one entry, the ranges of a row, the rows of the
// working table and of its backup.
inline constexpr int kCalDialogValues = 10;
inline constexpr int kCalDialogRanges = 21;
inline constexpr int kCalDialogRows = 17;
inline constexpr int kCalDialogBackupRows = 16;
// The rows the file vocabulary names (ChannelNames).
inline constexpr int kCalFileRows = 15;
// The rows of the family instruments.
inline constexpr int kCalFamilyRows = 15;

struct TCalibrationEntry {
    TBoundedArray<int32_t, 1, kCalDialogValues> Gains{};
    TBoundedArray<int32_t, 1, kCalDialogValues> Offsets{};
    friend bool operator==(const TCalibrationEntry&, const TCalibrationEntry&) = default;
};
using TCalibrationRow = TBoundedArray<TCalibrationEntry, 1, kCalDialogRanges>;
using TCalibrationRows = TBoundedArray<TCalibrationRow, 1, kCalDialogRows>;
using TCalibrationBackupRows = TBoundedArray<TCalibrationRow, 1, kCalDialogBackupRows>;

// The allowed values of every gain and offset column (1..10).
struct TCalibrationLimits {
    TBoundedArray<int32_t, 1, kCalDialogValues> GainLowerLimit{};
    TBoundedArray<int32_t, 1, kCalDialogValues> GainUpperLimit{};
    TBoundedArray<int32_t, 1, kCalDialogValues> OffsetLowerLimit{};
    TBoundedArray<int32_t, 1, kCalDialogValues> OffsetUpperLimit{};
};

// What a file holds for one instrument: G gains and O offsets (1..10) per
// entry, Ranges calibrated ranges, Rows calibration rows (1..15), the
// instrument type naming the ranges and the model name in "Common".
struct TCalibrationShape {
    int Gains = 2;
    int Offsets = 2;
    int Ranges = 10;
    int Rows = 2;
    uint8_t InstrumentType = 0;
    std::string ModelName;
};

// The instrument types of the family: 9, 10, 11, 12 and 17.
bool IsCalibrationFamily(uint8_t instrumentType);
// R, the rows loaded, saved and applied: 15 for the family, else the channel
// count plus one in mixed measure mode.
int CalibrationRowCount(uint8_t instrumentType, int channels, bool mixed);
// S, the rows shown: 15 for the family, else the channel count; plus one in
// mixed measure mode (so 16 for the family, whose sixteenth row has no file
// name and is never loaded, saved or applied).
int CalibrationShownRows(uint8_t instrumentType, int channels, bool mixed);

// CalibrationRangeValues[type][k], k 1..21: the family's 0.2, 0.4, 0.8, 2, 4,
// 8, 20, 40, 80 for k 1..9, else 0.
Extended CalibrationRangeValue(uint8_t instrumentType, int range);
// "Ch<r> <value with 3 decimals>"; row 1..15.
std::string CalibrationSectionName(int row, uint8_t instrumentType, int range);
// "Calibration gain" when count is 1, else "Calibration gain <i>"; the same
// for offsets.
std::string CalibrationGainKey(int gain, int count);
std::string CalibrationOffsetKey(int offset, int count);
// The value of a missing key: (lower + upper) div 2, truncated toward zero.
int32_t CalibrationDefault(int32_t lower, int32_t upper);
int32_t ClampCalibration(int32_t value, int32_t lower, int32_t upper);

// Titles of the rows (1..16) and of their gain (1..3) and offset (1..2)
// columns for an instrument type; empty for type 0 and for unknown types.
struct TCalibrationTitles {
    TBoundedArray<std::string, 1, 16> Rows;
    TBoundedArray<TBoundedArray<std::string, 1, 3>, 1, 16> Gains;
    TBoundedArray<TBoundedArray<std::string, 1, 2>, 1, 16> Offsets;
};
TCalibrationTitles CalibrationTitles(uint8_t instrumentType);

// Where the reader takes a file's values from. The platform's ini file is the
// only one the program uses; tests give one that fails part-way.
class TCalibrationSource {
public:
    virtual ~TCalibrationSource() = default;
    virtual std::string ReadString(const std::string& section, const std::string& key,
                                   const std::string& defaultValue) const = 0;
    // A value that is missing or not an integer reads as defaultValue.
    virtual int32_t ReadInteger(const std::string& section, const std::string& key,
                                int32_t defaultValue) const = 0;
};

class TIniCalibrationSource : public TCalibrationSource {
public:
    explicit TIniCalibrationSource(std::unique_ptr<TCustomIniFile> ini) : FIni(std::move(ini)) {}
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const override;
    int32_t ReadInteger(const std::string& section, const std::string& key,
                        int32_t defaultValue) const override;

private:
    std::unique_ptr<TCustomIniFile> FIni;
};

enum class TCalibrationRead { Read, OtherInstrument, NoCalibrationFile };

// Reads rows 1..shape.Rows (at most 15), ranges 1..shape.Ranges, gains
// 1..shape.Gains and offsets 1..shape.Offsets into table, each value clamped
// to its limits. NoCalibrationFile (table untouched) when the source names
// no instrument type at all (any other file: every calibration file names
// one); OtherInstrument (table untouched) when "Instrument type" differs
// from shape.ModelName. Whatever the source raises passes on, with
// table partly written: the caller reads into a table of its own.
TCalibrationRead ReadCalibrationFile(const TCalibrationSource& source,
                                     const TCalibrationShape& shape,
                                     const TCalibrationLimits& limits, TCalibrationRows& table);

// The value written for gain (isGain) or offset number index of row, range.
using TCalibrationValueOf = std::function<int32_t(int row, int range, bool isGain, int index)>;

// Writes "Instrument type" and then every section, row by row, range by
// range, gains before offsets, into ini (other contents stay).
void WriteCalibrationFile(TCustomIniFile& ini, const TCalibrationShape& shape,
                          const TCalibrationValueOf& valueOf);
// The same into the file fileName, saved once; EIniFileException (or what
// valueOf raises) on failure, the file then untouched.
void SaveCalibrationFileAs(const std::string& fileName, const TCalibrationShape& shape,
                           const TCalibrationValueOf& valueOf);

} // namespace kardeno
