/*
 * Pairs each hardware calibration word with a gain or offset table position and moves values both
 * ways between them. VisitCompact and VisitSecond hold that pairing, one for each instrument
 * generation, and both conversion directions run through it, so a changed pairing applies to
 * saving and loading alike. ApplyCalibration turns the edited tables into CalWords.
 * ReadHardwareCalibration fills CalWords from MemoryImage, derives the tables from it and keeps a
 * second copy, which RestoreFactoryCalibration later puts back and applies.
 */
#include "driver/calibration.h"

#include "driver/adkx520.h"
#include "driver/eeprom.h"

#include <limits>
#include <type_traits>

namespace kardeno {

namespace {

// Where one table position goes.
struct TCalPosition {
    bool Gain; // GainTable, else OffsetTable
    int Row, Entry, Value;
};

// Calls visit(position, word) for every word the tables feed, in the order
// of the conversion. The word's type is its check: int16_t signed, uint16_t
// unsigned, uint8_t byte, int32_t none.
template <typename Words, typename Visit> void VisitCompact(Words& w, Visit&& visit) {
    for (int r = 1; r <= 2; ++r)
        for (int e = 1; e <= 12; ++e) {
            // Table positions count from 1 and the word arrays from 0, so row 2, entry 12 goes to
            // Channel[1][11].
            auto& ch = w.Compact.Channel[r - 1][e - 1];
            visit(TCalPosition{true, r, e, 1}, ch.DacWord);
            visit(TCalPosition{false, r, e, 1}, ch.Adjust[0]);
            visit(TCalPosition{false, r, e, 2}, ch.Adjust[1]);
        }
    auto& c = w.Compact;
    // In row 3 the entry is the channel, not a range: entry 2 feeds LevelWord[1] with gain 1,
    // DoubleRate[1][0] with gain 2 and DoubleRate[1][1] with offset 1.
    visit(TCalPosition{true, 3, 1, 1}, c.LevelWord[0]);
    visit(TCalPosition{true, 3, 2, 1}, c.LevelWord[1]);
    visit(TCalPosition{true, 3, 1, 2}, c.DoubleRate[0][0]);
    visit(TCalPosition{true, 3, 2, 2}, c.DoubleRate[1][0]);
    visit(TCalPosition{false, 3, 1, 1}, c.DoubleRate[0][1]);
    visit(TCalPosition{false, 3, 2, 1}, c.DoubleRate[1][1]);
    for (int e = 1; e <= 12; ++e)
        visit(TCalPosition{false, 4, e, 1}, c.TriggerOffset[e - 1]);
    for (int e = 1; e <= 12; ++e) {
        visit(TCalPosition{true, 5, e, 1}, c.Volt[e - 1].Word1);
        visit(TCalPosition{true, 5, e, 2}, c.Volt[e - 1].Word2);
        visit(TCalPosition{false, 5, e, 1}, c.Volt[e - 1].Word3);
    }
    for (int e = 1; e <= 9; ++e) {
        visit(TCalPosition{true, 6, e, 1}, c.Ohm[e - 1].Gain[0]);
        visit(TCalPosition{true, 6, e, 2}, c.Ohm[e - 1].Gain[1]);
        visit(TCalPosition{false, 6, e, 1}, c.Ohm[e - 1].Offset);
    }
    for (int e = 1; e <= 3; ++e) {
        visit(TCalPosition{true, 7, e, 1}, c.Amp[e - 1].Gain[0]);
        visit(TCalPosition{true, 7, e, 2}, c.Amp[e - 1].Gain[1]);
        visit(TCalPosition{false, 7, e, 1}, c.Amp[e - 1].Offset[0]);
        visit(TCalPosition{false, 7, e, 2}, c.Amp[e - 1].Offset[1]);
    }
    for (int e = 1; e <= 3; ++e) {
        visit(TCalPosition{true, 15, e, 1}, c.GeneratorBand[e - 1].GainCode);
        visit(TCalPosition{true, 15, e, 2}, c.GeneratorBand[e - 1].OffsetGainCode);
        visit(TCalPosition{false, 15, e, 1}, c.GeneratorBand[e - 1].ZeroCode);
    }
}

// Entries of the second generation's per-range rows.
constexpr int kSecondEntries = 10;

// Only ten of the twelve ranges have a table position here. Ranges 11 and 12, Words[3], Words[4]
// and VoltLevel are not visited, so a conversion leaves them as they were.
template <typename Words, typename Visit> void VisitSecond(Words& w, Visit&& visit) {
    auto& s = w.Second;
    for (int r = 1; r <= 2; ++r)
        for (int e = 1; e <= kSecondEntries; ++e) {
            auto& ch = s.Channel[r - 1][e - 1];
            visit(TCalPosition{true, r, e, 1}, ch.Level[0]);
            visit(TCalPosition{true, r, e, 2}, ch.Level[1]);
            visit(TCalPosition{false, r, e, 1}, ch.Words[1]);
            visit(TCalPosition{false, r, e, 2}, ch.Words[2]);
        }
    for (int e = 1; e <= kSecondEntries; ++e) {
        // Row 3 is turned round compared with the compact generation: the entry is the range and
        // the value number is the channel. Entry 4, value 2 is therefore Channel[1][3].Words[0].
        visit(TCalPosition{false, 3, e, 1}, s.Channel[0][e - 1].Words[0]);
        visit(TCalPosition{false, 3, e, 2}, s.Channel[1][e - 1].Words[0]);
    }
    for (int e = 1; e <= kSecondEntries; ++e) {
        visit(TCalPosition{true, 4, e, 1}, s.TriggerGain[e - 1]);
        visit(TCalPosition{false, 4, e, 1}, s.TriggerOffset[e - 1]);
    }
    for (int e = 1; e <= kSecondEntries; ++e) {
        visit(TCalPosition{true, 5, e, 1}, s.Volt[e - 1].Word1);
        visit(TCalPosition{true, 5, e, 2}, s.Volt[e - 1].Word2);
        visit(TCalPosition{false, 5, e, 1}, s.Volt[e - 1].Base);
    }
    for (int e = 1; e <= 9; ++e) {
        visit(TCalPosition{true, 6, e, 1}, s.Ohm[e - 1].Gain[0]);
        visit(TCalPosition{true, 6, e, 2}, s.Ohm[e - 1].Gain[1]);
        visit(TCalPosition{false, 6, e, 1}, s.Ohm[e - 1].Offset);
    }
    for (int e = 1; e <= 3; ++e) {
        visit(TCalPosition{true, 7, e, 1}, s.Amp[e - 1].Gain[0]);
        visit(TCalPosition{true, 7, e, 2}, s.Amp[e - 1].Gain[1]);
        visit(TCalPosition{false, 7, e, 1}, s.Amp[e - 1].Offset[0]);
        visit(TCalPosition{false, 7, e, 2}, s.Amp[e - 1].Offset[1]);
    }
    // Steps 1..10 are entries 1..10 of value 1, the rest entries 1.. of value 2.
    for (int row = 8; row <= 14; ++row)
        for (int gain = 1; gain >= 0; --gain)
            for (int step = 1; step <= 15; ++step) {
                // Fifteen steps do not fit into one value column of ten entries, so the rest wrap
                // into the second: step 10 is entry 10, value 1, step 11 is entry 1, value 2, and
                // step 15 is entry 5, value 2.
                const int entry = step <= kSecondEntries ? step : step - kSecondEntries;
                const int value = step <= kSecondEntries ? 1 : 2;
                auto& steps = gain ? s.GainSteps : s.OffsetSteps;
                visit(TCalPosition{gain == 1, row, entry, value}, steps[row - 8][step - 1]);
            }
    for (int e = 1; e <= 3; ++e) {
        visit(TCalPosition{true, 15, e, 1}, s.GeneratorGain[e - 1]);
        visit(TCalPosition{false, 15, e, 1}, s.GeneratorZero[e - 1]);
    }
    // The single correction word uses the free second value of band 1's gain entry. Entries 2 and
    // 3 have no second value in this row.
    visit(TCalPosition{true, 15, 1, 2}, s.GeneratorCorrection);
}

// Words is deduced as const or non-const, which lets the same pairing serve for writing the words
// and for reading them.
template <typename Words, typename Visit> void VisitWords(bool compact, Words& w, Visit&& visit) {
    if (compact)
        VisitCompact(w, visit);
    else
        VisitSecond(w, visit);
}

// The type of the target word sets the allowed range, so changing a field's type in the header
// also changes what is accepted. For uint16_t, 65535 passes and -1 raises; for int16_t, 32767
// passes and 32768 raises. For int32_t the test can't fail.
template <typename T> void CheckedStore(const TCalPosition& p, int32_t value, T& word) {
    constexpr int64_t low = std::numeric_limits<T>::min();
    constexpr int64_t high = std::numeric_limits<T>::max();
    if (value < low || value > high)
        throw ERangeError(std::string(p.Gain ? "Calibration gain" : "Calibration offset") +
                          " row " + IntToStr(p.Row) + ", entry " + IntToStr(p.Entry) + ", value " +
                          IntToStr(p.Value) + ": " + IntToStr(value) + " is outside " +
                          IntToStr(low) + " .. " + IntToStr(high));
    word = static_cast<T>(value);
}

} // namespace

void ConvertCalibration(bool compact, const TCalibrationTable& gains,
                        const TCalibrationTable& offsets, TCalWords& words) {
    // Converted into a copy so that a value that does not fit changes nothing.
    TCalWords next = words;
    VisitWords(compact, next, [&](const TCalPosition& p, auto& word) {
        const TCalibrationTable& table = p.Gain ? gains : offsets;
        CheckedStore(p, table[p.Row][p.Entry][p.Value], word);
    });
    // Words without a table position come through from the copy, as does the whole set of the
    // other generation. Starting from an empty TCalWords instead would lose Words[3] and Words[4],
    // which only the memory supplies.
    words = next;
}

void CalibrationFromWords(bool compact, const TCalWords& words, TCalibrationTable& gains,
                          TCalibrationTable& offsets) {
    for (int row = 1; row <= kCalStoredRows; ++row) {
        gains[row] = TCalRow{};
        offsets[row] = TCalRow{};
    }
    // Widening to int32_t keeps the value of both signed and unsigned words: an int16_t of -1
    // stays -1 and a uint16_t of 65535 stays 65535.
    VisitWords(compact, words, [&](const TCalPosition& p, const auto& word) {
        TCalibrationTable& table = p.Gain ? gains : offsets;
        table[p.Row][p.Entry][p.Value] = static_cast<int32_t>(word);
    });
}

// ----------------------------------------------------------------- TKX520

void TKX520::ApplyCalibration() {
    // Conversion comes first because it may raise ERangeError. In that case CalWords, the
    // double-rate correction and the two flags below all keep their former values.
    ConvertCalibration(bCompactEeprom, GainTable, OffsetTable, CalWords);
    UseDoubleRateCorrection();
    FnCalculations = 1;
    bApplySettings = true;
}

void TKX520::RestoreFactoryCalibration() {
    // Edits in rows 1 to 16 are overwritten. The stored tables have no row 17, so that row of the
    // working tables stays as it is.
    for (int row = 1; row <= kCalStoredRows; ++row) {
        GainTable[row] = StoredGains[row];
        OffsetTable[row] = StoredOffsets[row];
    }
    ApplyCalibration();
}

void TKX520::ReadHardwareCalibration() {
    // The readers fill a local and raise ERangeError for a position outside the image, so a
    // failure here leaves the driver's words and tables unchanged.
    TMemoryCalWords memory;
    ReadFrontEndEntries(MemoryImage, bCompactEeprom, 1, memory);
    ReadFrontEndEntries(MemoryImage, bCompactEeprom, 2, memory);
    ReadGeneratorEntries(MemoryImage, bCompactEeprom, memory);
    ReadAnalogTriggerWords(MemoryImage, bCompactEeprom, memory);
    ReadLevelWords(MemoryImage, bCompactEeprom, memory);
    ReadDoubleRateCorrection(MemoryImage, bCompactEeprom, memory);

    // The memory holds no words for the volt, ohm and ampere functions.
    TCalWords words;
    if (bCompactEeprom) {
        TCompactCalWords& c = words.Compact;
        for (int ch = 0; ch < 2; ++ch) {
            for (int r = 0; r < 12; ++r) {
                const TMemoryCalWords::TFrontEnd& m = memory.FrontEnd[ch][r];
                // The image delivers this word unsigned, and the cast keeps its 16 bits: 40000
                // becomes -25536. The level words below are treated the same way.
                c.Channel[ch][r].DacWord = static_cast<int16_t>(m.DacWord);
                c.Channel[ch][r].Adjust[0] = m.Adjust[0];
                c.Channel[ch][r].Adjust[1] = m.Adjust[1];
            }
            c.LevelWord[ch] = static_cast<int16_t>(memory.LevelWord[ch]);
            c.DoubleRate[ch][0] = memory.DoubleRate[ch][0];
            c.DoubleRate[ch][1] = memory.DoubleRate[ch][1];
        }
        for (int r = 0; r < 12; ++r)
            c.TriggerOffset[r] = memory.TriggerOffset[r];
        // The braces fill GainCode, OffsetGainCode and ZeroCode in the order they are declared, so
        // reordering those fields would mix up the codes.
        for (int i = 0; i < 3; ++i)
            c.GeneratorBand[i] = {memory.Generator[i].A, memory.Generator[i].B,
                                  memory.Generator[i].C};
    } else {
        TSecondCalWords& s = words.Second;
        for (int ch = 0; ch < 2; ++ch)
            for (int r = 0; r < 12; ++r) {
                const TMemoryCalWords::TFrontEnd& m = memory.FrontEnd[ch][r];
                s.Channel[ch][r].Level[0] = m.Level[0];
                s.Channel[ch][r].Level[1] = m.Level[1];
                // All five words are taken over although the tables show only the first three. The
                // last two then stay in CalWords through later conversions.
                for (int w = 0; w < 5; ++w)
                    s.Channel[ch][r].Words[w] = m.Words[w];
            }
        for (int r = 0; r < 12; ++r) {
            s.TriggerGain[r] = memory.TriggerGain[r];
            s.TriggerOffset[r] = memory.TriggerOffset[r];
        }
        for (int k = 0; k < 7; ++k)
            for (int a = 0; a < 15; ++a) {
                // The first index of GenTable separates gain steps (0) from offset steps (1).
                s.GainSteps[k][a] = memory.GenTable[0][k][a];
                s.OffsetSteps[k][a] = memory.GenTable[1][k][a];
            }
        for (int i = 0; i < 3; ++i) {
            s.GeneratorGain[i] = memory.GenTripleA[i];
            s.GeneratorZero[i] = memory.GenTripleB[i];
        }
        s.GeneratorCorrection = memory.GenSingle;
    }
    // This replaces everything, including words applied earlier. The volt, ohm and ampere words
    // and the other generation's set become 0, and rows 5 to 7 of the tables follow below.
    CalWords = words;
    UseDoubleRateCorrection();

    CalibrationFromWords(bCompactEeprom, CalWords, GainTable, OffsetTable);
    // The copy is taken from the fresh tables, before any edit, so it holds the memory's values
    // for RestoreFactoryCalibration.
    for (int row = 1; row <= kCalStoredRows; ++row) {
        StoredGains[row] = GainTable[row];
        StoredOffsets[row] = OffsetTable[row];
    }
}

void TKX520::UseDoubleRateCorrection() {
    // The second generation has no such words, so its wDoubleRateCorrection is left alone. For the
    // compact one this must follow each change of CalWords, or the correction would keep the old
    // values.
    if (!bCompactEeprom) return;
    for (int ch = 1; ch <= 2; ++ch)
        wDoubleRateCorrection[ch] = CalWords.Compact.DoubleRate[ch - 1][0];
}

// SetMemoryLayout supplies the four limits. They are one range for a whole table, so a value
// inside them can still be refused by CheckedStore, such as -1 for an unsigned word.
int32_t TKX520::GetGainMinimum() const {
    return lGainMinimum;
}
int32_t TKX520::GetGainMaximum() const {
    return lGainMaximum;
}
int32_t TKX520::GetOffsetMinimum() const {
    return lOffsetMinimum;
}
int32_t TKX520::GetOffsetMaximum() const {
    return lOffsetMaximum;
}

} // namespace kardeno
