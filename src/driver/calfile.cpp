/*
 * Maps calibration values to and from an ini file, with one section per row and range and one key
 * per gain or offset. Reading and writing build their names through the same section and key
 * helpers, so a change there alters both directions together. The instrument type stored in the
 * common section is checked before anything is loaded, and values read are forced into the
 * caller's limits. Separate helpers give the row counts and titles. Rows, ranges, gains and
 * offsets count from 1 throughout.
 */
#include "driver/calfile.h"

#include "core/iniconst.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

namespace kardeno {

namespace {

constexpr TByteSet kFamilyTypes{9, 10, 11, 12, 17};
// Entry 0 belongs to range 1, so range 4 has the value 2.
constexpr Extended kFamilyRangeValues[] = {0.2, 0.4, 0.8, 2, 4, 8, 20, 40, 80};
constexpr const char* kCommonSection = "Common";
constexpr const char* kTypeKey = "Instrument type";

} // namespace

bool IsCalibrationFamily(uint8_t instrumentType) {
    return kFamilyTypes.Contains(instrumentType);
}

// For family types the count is fixed, and neither channels nor mixed changes it. Other types get
// one row per channel plus one for mixed: 2 channels with mixed give 3.
int CalibrationRowCount(uint8_t instrumentType, int channels, bool mixed) {
    return IsCalibrationFamily(instrumentType) ? kCalFamilyRows : channels + (mixed ? 1 : 0);
}

// Differs from CalibrationRowCount only for a family type with mixed set, where one row more is
// shown than that function counts.
int CalibrationShownRows(uint8_t instrumentType, int channels, bool mixed) {
    return (IsCalibrationFamily(instrumentType) ? kCalFamilyRows : channels) + (mixed ? 1 : 0);
}

Extended CalibrationRangeValue(uint8_t instrumentType, int range) {
    // A range outside the bounds raises, while a valid range with no table value yields 0, which
    // CalibrationSectionName relies on to choose its text.
    if (range < 1 || range > kCalDialogRanges) throw ERangeError("Range check error");
    if (!IsCalibrationFamily(instrumentType) || range > 9) return 0;
    return kFamilyRangeValues[range - 1];
}

std::string CalibrationSectionName(int row, uint8_t instrumentType, int range) {
    // The few range values' texts, made once: a file of many sections names
    // each through them.
    static const std::array<std::string, std::size(kFamilyRangeValues) + 1> texts = [] {
        std::array<std::string, std::size(kFamilyRangeValues) + 1> made;
        // Slot 0 holds the text for the value 0 and the table values follow from slot 1, so a
        // range number indexes the array directly.
        made[0] = FloatToFixed(3, 0);
        for (size_t i = 0; i < std::size(kFamilyRangeValues); ++i)
            made[i + 1] = FloatToFixed(3, kFamilyRangeValues[i]);
        return made;
    }();
    // Raises on a range out of bounds; a value other than 0 is the table's.
    const Extended value = CalibrationRangeValue(instrumentType, range);
    // Family range 4 takes texts[4], made from the value 2. A value of 0 takes slot 0, so all
    // ranges of a type outside the family share one section name per row.
    return std::string(ChannelNames[row]) + " " +
           texts[value == 0 ? 0 : static_cast<size_t>(range)];
}

std::string CalibrationGainKey(int gain, int count) {
    // A lone gain has no number in its key; with two, the keys end in 1 and 2. The count must
    // therefore be the same when writing and reading, or the keys won't match.
    return count == 1 ? "Calibration gain" : "Calibration gain " + std::to_string(gain);
}

std::string CalibrationOffsetKey(int offset, int count) {
    return count == 1 ? "Calibration offset" : "Calibration offset " + std::to_string(offset);
}

int32_t CalibrationDefault(int32_t lower, int32_t upper) {
    // The sum is formed in 64 bits because two int32 limits can overflow: 2000000000 and
    // 2100000000 add up to 4100000000, and the half, 2050000000, fits again. Division truncates
    // toward zero, so -3 and 0 give -1.
    return static_cast<int32_t>((int64_t{lower} + upper) / 2);
}

int32_t ClampCalibration(int32_t value, int32_t lower, int32_t upper) {
    if (value < lower) return lower;
    if (value > upper) return upper;
    return value;
}

TCalibrationTitles CalibrationTitles(uint8_t instrumentType) {
    TCalibrationTitles t;
    // Types outside the family get the titles object as default-constructed.
    if (!IsCalibrationFamily(instrumentType)) return t;
    struct TRow {
        const char* Title;
        const char* Gain1;
        const char* Gain2;
        const char* Offset1;
        const char* Offset2;
    };
    // A dash stands in a column for which the row has no title.
    static const TRow rows[] = {
        {"Ch1", "Gain", "Gain 100 MHz", "Offset", "Offset 100 MHz"},
        {"Ch2", "Gain", "Gain 100 MHz", "Offset", "Offset 100 MHz"},
        {"DC Level Offset", "-", "-", "Ch1", "Ch2"},
        {"External Trigger", "Gain", "-", "Offset", "-"},
        {"Voltmeter", "Gain Course", "Gain Fine", "Offset", "-"},
        {"Ohmmeter", "Gain Course", "Gain Fine", "Offset", "-"},
        {"Amperemeter", "Gain Course", "Gain Fine", "Offset DC", "Offset AC"},
    };
    auto put = [&t](int r, const std::string& title, const char* g1, const char* g2, const char* o1,
                    const char* o2) {
        t.Rows[r] = title;
        t.Gains[r][1] = g1;
        t.Gains[r][2] = g2;
        t.Offsets[r][1] = o1;
        t.Offsets[r][2] = o2;
    };
    for (int r = 1; r <= 7; ++r) {
        const TRow& row = rows[r - 1];
        put(r, row.Title, row.Gain1, row.Gain2, row.Offset1, row.Offset2);
    }
    // Rows 8 to 14 are numbered 1 to 7 in their titles.
    for (int r = 8; r <= 14; ++r)
        put(r, ".. Coeff. Func Gen " + std::to_string(r - 7), "Gain", "Gain cont.", "Offset",
            "Offset cont.");
    put(15, "Function Generator", "Gain", "GainOffset", "Offset", "-");
    // Of the family, types 10, 11 and 12 lose the second gain and offset titles of rows 1 and 2.
    // This must follow the filling above, which would otherwise overwrite the dashes.
    if (instrumentType != 9 && instrumentType != 17) {
        for (int r = 1; r <= 2; ++r) {
            t.Gains[r][2] = "-";
            t.Offsets[r][2] = "-";
        }
    }
    return t;
}

std::string TIniCalibrationSource::ReadString(const std::string& section, const std::string& key,
                                              const std::string& defaultValue) const {
    return FIni->ReadString(section, key, defaultValue);
}

int32_t TIniCalibrationSource::ReadInteger(const std::string& section, const std::string& key,
                                           int32_t defaultValue) const {
    return FIni->ReadInteger(section, key, defaultValue);
}

// Both refusals return before the table is touched, so a rejected file leaves the caller's values
// as they were. Once the type matches, the read always succeeds, since each missing key has a
// default.
TCalibrationRead ReadCalibrationFile(const TCalibrationSource& source,
                                     const TCalibrationShape& shape,
                                     const TCalibrationLimits& limits, TCalibrationRows& table) {
    const std::string type = source.ReadString(kCommonSection, kTypeKey, "");
    if (type.empty()) return TCalibrationRead::NoCalibrationFile;
    if (type != shape.ModelName) return TCalibrationRead::OtherInstrument;
    // The cap keeps rows beyond kCalFileRows out of the file; WriteCalibrationFile applies the
    // same one.
    const int rows = std::min(shape.Rows, kCalFileRows);
    for (int r = 1; r <= rows; ++r) {
        for (int k = 1; k <= shape.Ranges; ++k) {
            const std::string section = CalibrationSectionName(r, shape.InstrumentType, k);
            TCalibrationEntry& entry = table[r][k];
            for (int i = 1; i <= shape.Gains; ++i) {
                const int32_t lower = limits.GainLowerLimit[i], upper = limits.GainUpperLimit[i];
                // A missing key gives the middle of the limits and a value outside them moves to
                // the nearer limit. With limits 0 and 4095, a missing key becomes 2047 and 5000
                // becomes 4095.
                entry.Gains[i] =
                    ClampCalibration(source.ReadInteger(section, CalibrationGainKey(i, shape.Gains),
                                                        CalibrationDefault(lower, upper)),
                                     lower, upper);
            }
            for (int m = 1; m <= shape.Offsets; ++m) {
                const int32_t lower = limits.OffsetLowerLimit[m],
                              upper = limits.OffsetUpperLimit[m];
                entry.Offsets[m] = ClampCalibration(
                    source.ReadInteger(section, CalibrationOffsetKey(m, shape.Offsets),
                                       CalibrationDefault(lower, upper)),
                    lower, upper);
            }
        }
    }
    return TCalibrationRead::Read;
}

// Writes what valueOf returns, unclamped; limits are applied on reading. The third argument of
// valueOf is true for a gain and false for an offset.
void WriteCalibrationFile(TCustomIniFile& ini, const TCalibrationShape& shape,
                          const TCalibrationValueOf& valueOf) {
    ini.WriteString(kCommonSection, kTypeKey, shape.ModelName);
    const int rows = std::min(shape.Rows, kCalFileRows);
    for (int r = 1; r <= rows; ++r) {
        for (int k = 1; k <= shape.Ranges; ++k) {
            const std::string section = CalibrationSectionName(r, shape.InstrumentType, k);
            for (int i = 1; i <= shape.Gains; ++i)
                ini.WriteInteger(section, CalibrationGainKey(i, shape.Gains),
                                 valueOf(r, k, true, i));
            for (int m = 1; m <= shape.Offsets; ++m)
                ini.WriteInteger(section, CalibrationOffsetKey(m, shape.Offsets),
                                 valueOf(r, k, false, m));
        }
    }
}

void SaveCalibrationFileAs(const std::string& fileName, const TCalibrationShape& shape,
                           const TCalibrationValueOf& valueOf) {
    TMemIniFile ini(fileName);
    WriteCalibrationFile(ini, shape, valueOf);
    // TMemIniFile holds the writes in memory, so without this call nothing would reach the disk.
    ini.UpdateFile();
}

} // namespace kardeno
