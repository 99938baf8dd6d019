// The calibration grid: an editable table of calibration numbers.
//
// One data row per input sensitivity, and per channel group a run of gain
// columns followed by offset columns, under three heading rows: row 0 the
// group's caption spread over the group's columns, row 1 a caption per
// column, row 2 the column's allowed value range. Column 0 holds the row
// labels. The grid draws every cell itself (raised-button look for the
// heading) and checks what the user types against the column's range: a
// keystroke after which the text can no longer become a value of the range
// (a letter, a digit too many) beeps and is taken back, the rest of the edit
// stays; a text that is no value of the range yet when the user is done with
// the cell (Enter, another cell, the focus elsewhere, EndEdit; an empty
// cell, "-", a value below the range) beeps and stays in the cell for the
// user to finish. Either way OnValueChecked tells the owner, which says why;
// it is told again once the edit is good. Escape while typing puts the text
// from before the edit back. Enter always moves on to the next cell (down,
// then the top of the next column), edited or not: it never reaches the
// Default button of the dialog round the grid.
//
// Shape: ColCount = (G + O) x (C, plus one group in mixed measure mode) + 1,
// RowCount = 3 + S, with G gains, O offsets per group, C channel groups and
// S sensitivities. Column c >= 1 lies in group (c - 1) div (G + O) + 1 at
// position (c - 1) mod (G + O): gains first, then offsets.
//
// The data model holds captions for 16 groups, 3 gain and 2 offset columns
// per group, and ranges for 10 gain and 10 offset columns (ValueRanges 1..10
// gains, 11..20 offsets, by position in the group). The counts may go
// beyond: such columns show no caption and no range, and accept the empty
// text or any 32-bit decimal integer.
#pragma once

#include "platform/grids.h"
#include "platform/stringlist.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

constexpr int CalMaxGroups = 16;
constexpr int CalMaxGainCaptions = 3;
constexpr int CalMaxOffsetCaptions = 2;
constexpr int CalMaxGainRanges = 10;
constexpr int CalMaxOffsetRanges = 10;
constexpr int CalValueRangeCount = CalMaxGainRanges + CalMaxOffsetRanges;
constexpr int CalChannelCaptionLength = 22;
constexpr int CalColumnCaptionLength = 14;
// Heading rows and the row-label column.
constexpr int CalHeadingRows = 3;
constexpr int CalLabelColumns = 1;
// The most columns a count change may ask for.
constexpr int64_t CalMaxColumns = 1000000;

struct TCalValueRange {
    int32_t Min = 0;
    int32_t Max = 0;
    friend bool operator==(const TCalValueRange&, const TCalValueRange&) = default;
};

// ------------------------------------------------------------ arithmetic

enum class TCalColumnKind { Labels, Gain, Offset };

// Where a column lies in the table.
struct TCalColumn {
    TCalColumnKind Kind = TCalColumnKind::Labels;
    int Group = 0;      // channel group, from 1
    int Position = 0;   // place in the group, from 0
    int Index = 0;      // gain or offset number in the group, from 1
    int RangeEntry = 0; // ValueRanges entry 1..20, 0 past the ranges
    bool FirstInGroup = false;
    bool LastInGroup = false;
    friend bool operator==(const TCalColumn&, const TCalColumn&) = default;
};

// Column col (0 is the row-label column) with gains and offsets per group
// (together at least 1).
TCalColumn CalibrationColumn(int col, int gains, int offsets);

// (gains + offsets) x (channels + 1 when mixed, else channels) + 1.
int64_t CalibrationColCount(int gains, int offsets, int channels, bool mixed);

// An optional sign and decimal digits, nothing else, within 32 bits.
bool ParseDecimalInt32(std::string_view text, int32_t& value);

// Whether an edited text may stay when the user is done with the cell: a
// decimal integer within range (both ends included); without a range any
// 32-bit one. The empty text may not.
bool CalibrationTextAccepted(std::string_view text, const TCalValueRange* range);

// Whether a text being typed can still become such a value by more digits
// typed after it: the empty text, a sign where the range has values of it,
// digits whose value or a longer one lies in the range ("2" for 5..255, not
// "256" for 0..255).
bool CalibrationTextMayBecome(std::string_view text, const TCalValueRange* range);

// The left of group g's caption, centred over the group's columns of width
// colWidth as if every column were that wide, with the table scrolled to
// leftCol.
int GroupCaptionLeft(int group, int groupColumns, int colWidth, int textWidth, int leftCol);

// "min..max".
std::string RangeText(const TCalValueRange& range);

// ------------------------------------------------------------------ grid

class TCalibrationGrid : public TStringGrid {
public:
    explicit TCalibrationGrid(TComponent* AOwner);
    ~TCalibrationGrid() override;
    const char* ClassName() const override { return "TCalibrationGrid"; }

    // --- shape: 0 or the current value is ignored; a change reshapes at
    // once. A count that would give more than CalMaxColumns columns raises
    // ERangeError and changes nothing.
    uint16_t GainsPerChannel() const { return FGains; }
    void SetGainsPerChannel(uint16_t value);
    uint16_t OffsetsPerChannel() const { return FOffsets; }
    void SetOffsetsPerChannel(uint16_t value);
    uint16_t NumberOfChannels() const { return FChannels; }
    void SetNumberOfChannels(uint16_t value);
    uint16_t NumberOfSensitivities() const { return FSensitivities; }
    void SetNumberOfSensitivities(uint16_t value);
    // One more channel group for the mixed measure mode.
    bool MixedMeasureMode() const { return FMixed; }
    void SetMixedMeasureMode(bool value);

    // --- texts (a change repaints)
    const std::string& ChannelString() const { return FChannelString; }
    void SetChannelString(const std::string& value);
    const std::string& MixedMeasureModeString() const { return FMixedString; }
    void SetMixedMeasureModeString(const std::string& value);
    // Heading of the row labels, shown in their range row.
    const std::string& SensitivityString() const { return FSensitivityString; }
    void SetSensitivityString(const std::string& value);

    // --- lists, owned: setting copies the entries (no repaint).
    // Entry i labels data row i.
    TStringList* SensitivityList() const { return FSensitivityList.get(); }
    void SetSensitivityList(const TStrings& value);
    // How many offset (gain) columns of a group show their caption.
    TStringList* OffsetList() const { return FOffsetList.get(); }
    void SetOffsetList(const TStrings& value);
    TStringList* GainList() const { return FGainList.get(); }
    void SetGainList(const TStrings& value);

    // --- captions and ranges, indices from 1; ERangeError outside the data
    // model. Captions are cut to 22 (channel) or 14 (column) characters.
    const std::string& ChannelCaptions(int group) const;
    void SetChannelCaptions(int group, const std::string& value);
    const std::string& GainCaptions(int group, int gain) const;
    void SetGainCaptions(int group, int gain, const std::string& value);
    const std::string& OffsetCaptions(int group, int offset) const;
    void SetOffsetCaptions(int group, int offset, const std::string& value);
    // 1..10 gains, 11..20 offsets; 0..255 and 0..4095 at creation.
    const TCalValueRange& ValueRanges(int entry) const;
    void SetValueRanges(int entry, const TCalValueRange& value);

    // The edited cell's text when editing in it began (Escape puts it back),
    // and the last text known to be good (a refused keystroke puts it back).
    std::string SelectedText;
    std::string LastGoodText;

    // The cells whose edit was refused and that still hold no value of their
    // column's range (neither the user nor the owner has put one in since),
    // in the order of their refusals.
    std::vector<TGridCoord> RefusedCells() const;

    // A check of what the user typed into cell (Col, Row): refused (the
    // keystroke taken back, or the text left no value of the range when the
    // edit ended) or good again after a refusal; Range is the column's (null
    // where it has none: any 32-bit integer).
    std::function<void(TObject* Sender, int Col, int Row, const TCalValueRange* Range,
                       bool Refused)>
        OnValueChecked;

    TCalColumn Column(int col) const { return CalibrationColumn(col, FGains, FOffsets); }

    // Draws one cell, as the grid paints it, on any canvas.
    void DrawCellTo(TCanvas* canvas, int ACol, int ARow, const TRect& rect);

protected:
    void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    void KeyPress(char& Key) override;
    void SetEditText(int ACol, int ARow, const std::string& Value) override;
    void CellEditDone(int ACol, int ARow) override;

    // The handlers the grid's events go to.
    void GridDrawCell(int ACol, int ARow, const TRect& Rect, TGridDrawState State);
    void GridSelectCell(int ACol, int ARow, bool& CanSelect);
    void GridKeyPress(char& Key);
    // Every change of the edited text: one that can no longer become a
    // value of the column's range beeps and the cell gets LastGoodText back.
    void GridSetEditText(int ACol, int ARow, const std::string& Value);
    // The user is done with a cell: a text that is not a decimal integer
    // within the column's range (an empty one too) beeps and stays.
    void GridEditDone(int ACol, int ARow);

private:
    void Reshape(int gains, int offsets, int channels, bool mixed);
    // Texts of heading rows 1 and 2 for a column ("" where none).
    std::string ColumnCaption(const TCalColumn& column) const;
    std::string ColumnRangeText(const TCalColumn& column) const;
    const TCalValueRange* RangeOf(const TCalColumn& column) const;
    // Starts an edit in the current cell: its text becomes the one Escape
    // and bad keys return to.
    void BeginCellEdit();

    uint16_t FGains = 1;
    uint16_t FOffsets = 1;
    uint16_t FChannels = 2;
    uint16_t FSensitivities = 9;
    bool FMixed = false;
    std::string FChannelString;
    std::string FMixedString;
    std::string FSensitivityString;
    std::unique_ptr<TStringList> FSensitivityList;
    std::unique_ptr<TStringList> FOffsetList;
    std::unique_ptr<TStringList> FGainList;
    std::array<std::string, CalMaxGroups> FChannelCaptions;
    std::array<std::array<std::string, CalMaxGainCaptions>, CalMaxGroups> FGainCaptions;
    std::array<std::array<std::string, CalMaxOffsetCaptions>, CalMaxGroups> FOffsetCaptions;
    std::array<TCalValueRange, CalValueRangeCount> FValueRanges;
    // Tells the owner; a refusal is told every time, the good edit of a
    // refused cell once.
    void ReportCheck(int ACol, int ARow, bool refused);
    bool WasRefused(int ACol, int ARow) const;

    // Whether an edit began in the current cell since it was selected.
    bool FEditing = false;
    // The cells refused and not good again since, oldest first.
    std::vector<TGridCoord> FRefusedCells;
};

} // namespace kardeno
