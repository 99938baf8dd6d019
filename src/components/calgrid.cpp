/*
 * A string grid for typing calibration numbers, laid out in equal groups of gain and offset
 * columns: one group per channel and one more in mixed mode. Free functions do the column
 * arithmetic and the text checks, and drawing and editing both build on them. While the user
 * types, GridSetEditText takes back a text that can no longer lead to a valid value; GridEditDone
 * then judges the finished one. SelectedText, LastGoodText and FEditing describe the current edit,
 * and FRefusedCells remembers which cells were reported as refused, so the owner can be told when
 * one is right again.
 */
#include "components/calgrid.h"

#include "platform/dialogs.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <climits>

namespace kardeno {

namespace {

// At most count characters of text (UTF-8: a character is never split).
std::string Shortened(const std::string& text, int count) {
    // Ends on the first byte of the first character that is too many, or at the end of the text.
    // With count 2, "aéb" is the bytes a, C3, A9, b: A9 is skipped as a continuation, b is the
    // third character, and the first three bytes are kept.
    size_t i = 0;
    for (int n = 0; i < text.size(); ++i) {
        auto u = static_cast<unsigned char>(text[i]);
        if ((u & 0xC0) == 0x80) continue; // inside a character
        if (n++ == count) break;
    }
    return text.substr(0, i);
}

// Indexes are counted from 1 on the outside and from 0 in the arrays. Callers run this first and
// subtract 1 only afterwards, so an index of 0 cannot wrap round in the cast to size_t.
void CheckIndex(int index, int last, const char* what) {
    if (index < 1 || index > last)
        throw ERangeError(std::string(what) + " index " + std::to_string(index) + " outside 1.." +
                          std::to_string(last));
}

// Changes the pen colour and leaves it changed, so code that draws afterwards must set its own.
void Line(TCanvas* c, TColor colour, int x1, int y1, int x2, int y2) {
    c->Pen->Color = colour;
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
}

} // namespace

// ------------------------------------------------------------ arithmetic

TCalColumn CalibrationColumn(int col, int gains, int offsets) {
    TCalColumn c;
    const int n = gains + offsets;
    // A label column, or a group without columns, keeps the defaults of TCalColumn. The test on n
    // also prevents a division by zero below.
    if (col < CalLabelColumns || n <= 0) return c;
    // With 2 gains and 3 offsets a group has 5 columns. Column 8 gives 7 / 5 + 1 = group 2 and 7 %
    // 5 = position 2, which is past the gains and so offset 1.
    c.Group = (col - 1) / n + 1;
    c.Position = (col - 1) % n;
    c.FirstInGroup = c.Position == 0;
    c.LastInGroup = c.Position == n - 1;
    if (c.Position < gains) {
        c.Kind = TCalColumnKind::Gain;
        c.Index = c.Position + 1;
        if (c.Index <= CalMaxGainRanges) c.RangeEntry = c.Index;
    } else {
        c.Kind = TCalColumnKind::Offset;
        c.Index = c.Position - gains + 1;
        // The offset entries start after the full set of gain entries, however many gains are in
        // use. An index beyond the table gets no entry, and such a column is then held to the
        // 32-bit limits only.
        if (c.Index <= CalMaxOffsetRanges) c.RangeEntry = CalMaxGainRanges + c.Index;
    }
    return c;
}

int64_t CalibrationColCount(int gains, int offsets, int channels, bool mixed) {
    // Widened before multiplying, because three 16-bit counts can give more than 8 thousand
    // million, too much for an int. Reshape needs the true number to compare with its limit. With
    // 2 gains, 3 offsets and 4 channels in mixed mode it is 5 * 5 plus the label columns.
    return (static_cast<int64_t>(gains) + offsets) *
               (static_cast<int64_t>(channels) + (mixed ? 1 : 0)) +
           CalLabelColumns;
}

bool ParseDecimalInt32(std::string_view text, int32_t& value) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Refuses an empty text as well as a sign without digits.
    if (i == text.size()) return false;
    // Checked by hand first, so that just an optional sign and decimal digits reach TryStrToInt,
    // whatever other notations that would take.
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    return TryStrToInt(text, value); // the 32-bit range
}

// The test for a finished text. A null range means that any 32-bit number will do.
bool CalibrationTextAccepted(std::string_view text, const TCalValueRange* range) {
    int32_t v;
    if (!ParseDecimalInt32(text, v)) return false;
    return !range || (v >= range->Min && v <= range->Max);
}

// The test for a text still being typed: can more digits at the end turn it into a value in the
// range? It is looser than CalibrationTextAccepted, since an empty text or a first digit below the
// minimum must be let through.
bool CalibrationTextMayBecome(std::string_view text, const TCalValueRange* range) {
    if (text.empty()) return true;
    size_t i = 0;
    const bool negative = text[0] == '-';
    if (text[0] == '+' || text[0] == '-') ++i;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    constexpr int64_t kLowest = INT32_MIN, kHighest = INT32_MAX;
    const int64_t lo = range ? range->Min : kLowest, hi = range ? range->Max : kHighest;
    // With a range of 0..255 a "-" is refused at once, while "+" may stay.
    if (i == text.size()) return negative ? lo < 0 : hi >= 0; // a sign alone
    // The digits' value; past 32 bits no more digits bring it back.
    int64_t v = 0;
    for (size_t k = i; k < text.size(); ++k) {
        v = v * 10 + (text[k] - '0');
        // One more than the highest value is let through, because -2147483648 has that magnitude;
        // without the minus the range test below refuses it. Stopping here also keeps v small
        // enough for the next multiplication.
        if (v > kHighest + 1) return false;
    }
    // With d more digits the text reads v·10^d to v·10^d + 10^d - 1 (negated
    // after "-").
    for (int64_t scale = 1; v * scale <= kHighest + 1; scale *= 10) {
        const int64_t a = v * scale, b = a + scale - 1;
        // For a range of 10..59, "5" fails as 5..5 but passes with one more digit as 50..59. "7"
        // gives 70..79, then 700..799 and so on, and never meets the range. After a minus the two
        // ends change places: "-1" with one more digit covers -19..-10.
        const int64_t from = negative ? -b : a, to = negative ? -a : b;
        if (from <= hi && to >= lo) return true;
        // For zero the loop condition holds at any scale, so the loop needs its own end. Leading
        // zeros are still given their chance: "0" can become "015".
        if (v == 0 && scale > kHighest) break;
    }
    return false;
}

// Centres a caption over its whole group, not over one column, and allows for scrolling. With
// group 2, 5 columns of 40 and a text of 60 it is 40 + 200 + 70 = 310; with leftCol 3 two columns
// are scrolled off and it is 230. The result may lie outside the cell being drawn. Relies on all
// columns having the same width.
int GroupCaptionLeft(int group, int groupColumns, int colWidth, int textWidth, int leftCol) {
    return colWidth + (group - 1) * groupColumns * colWidth +
           (groupColumns * colWidth - textWidth) / 2 - (leftCol - 1) * colWidth;
}

std::string RangeText(const TCalValueRange& range) {
    return IntToStr(range.Min) + ".." + IntToStr(range.Max);
}

// ------------------------------------------------------------------ grid

TCalibrationGrid::TCalibrationGrid(TComponent* AOwner)
    : TStringGrid(AOwner), FSensitivityList(std::make_unique<TStringList>()),
      FOffsetList(std::make_unique<TStringList>()), FGainList(std::make_unique<TStringList>()) {
    // The counts come before the fixed rows and columns, because a grid must have more rows and
    // columns than it has fixed ones.
    SetColCount(2);
    SetRowCount(4);
    SetFixedCols(CalLabelColumns);
    SetFixedRows(CalHeadingRows);
    // Called directly, since the property setters return early for a value equal to the field and
    // would never apply the initial ones.
    Reshape(FGains, FOffsets, FChannels, FMixed);
    SetRowCount(CalHeadingRows + FSensitivities);
    // The grid then paints no cell contents itself, so DrawCellTo has to fill the background of
    // each cell as well.
    SetDefaultDrawing(false);
    SetScrollBars(ssNone);
    SetOptions(
        {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing, goAlwaysShowEditor});
    // Values are typed one after the other: Enter goes to the next cell and
    // never closes the dialog round the grid.
    SetReturnMovesOn(true);
    // Entries are in the order CalibrationColumn numbers them, gains first and offsets after:
    // gains start with 0..255 and offsets with 0..4095.
    for (int i = 0; i < CalValueRangeCount; ++i)
        FValueRanges[static_cast<size_t>(i)] =
            i < CalMaxGainRanges ? TCalValueRange{0, 255} : TCalValueRange{0, 4095};
}

TCalibrationGrid::~TCalibrationGrid() = default;

void TCalibrationGrid::Reshape(int gains, int offsets, int channels, bool mixed) {
    int64_t cols = CalibrationColCount(gains, offsets, channels, mixed);
    // Checked before any field is stored, so a layout that is too wide throws and leaves the old
    // one as it was.
    if (cols > CalMaxColumns)
        throw ERangeError("The calibration table would have " + std::to_string(cols) +
                          " columns; at most " + std::to_string(CalMaxColumns) + " are allowed");
    FGains = static_cast<uint16_t>(gains);
    FOffsets = static_cast<uint16_t>(offsets);
    FChannels = static_cast<uint16_t>(channels);
    FMixed = mixed;
    SetColCount(static_cast<int>(cols));
}

void TCalibrationGrid::SetGainsPerChannel(uint16_t value) {
    // Zero is ignored, here and in the other count setters, so a group keeps at least one column
    // of each kind and the grid at least one group.
    if (value == 0 || value == FGains) return;
    Reshape(value, FOffsets, FChannels, FMixed);
}

void TCalibrationGrid::SetOffsetsPerChannel(uint16_t value) {
    if (value == 0 || value == FOffsets) return;
    Reshape(FGains, value, FChannels, FMixed);
}

void TCalibrationGrid::SetNumberOfChannels(uint16_t value) {
    if (value == 0 || value == FChannels) return;
    Reshape(FGains, FOffsets, value, FMixed);
}

void TCalibrationGrid::SetMixedMeasureMode(bool value) {
    if (value == FMixed) return;
    Reshape(FGains, FOffsets, FChannels, value);
}

void TCalibrationGrid::SetNumberOfSensitivities(uint16_t value) {
    if (value == 0 || value == FSensitivities) return;
    FSensitivities = value;
    SetRowCount(CalHeadingRows + value);
}

void TCalibrationGrid::SetChannelString(const std::string& value) {
    if (value == FChannelString) return;
    FChannelString = value;
    Invalidate();
}

void TCalibrationGrid::SetMixedMeasureModeString(const std::string& value) {
    if (value == FMixedString) return;
    FMixedString = value;
    Invalidate();
}

void TCalibrationGrid::SetSensitivityString(const std::string& value) {
    if (value == FSensitivityString) return;
    FSensitivityString = value;
    Invalidate();
}

void TCalibrationGrid::SetSensitivityList(const TStrings& value) {
    // Assigning a list to itself is skipped, because an Assign that clears its target first would
    // lose the entries.
    if (&value != FSensitivityList.get()) FSensitivityList->Assign(value);
}

void TCalibrationGrid::SetOffsetList(const TStrings& value) {
    if (&value != FOffsetList.get()) FOffsetList->Assign(value);
}

void TCalibrationGrid::SetGainList(const TStrings& value) {
    if (&value != FGainList.get()) FGainList->Assign(value);
}

const std::string& TCalibrationGrid::ChannelCaptions(int group) const {
    CheckIndex(group, CalMaxGroups, "Channel caption");
    return FChannelCaptions[static_cast<size_t>(group - 1)];
}

void TCalibrationGrid::SetChannelCaptions(int group, const std::string& value) {
    CheckIndex(group, CalMaxGroups, "Channel caption");
    // Cut when stored, so the drawing code never meets a caption longer than the limit.
    FChannelCaptions[static_cast<size_t>(group - 1)] = Shortened(value, CalChannelCaptionLength);
}

const std::string& TCalibrationGrid::GainCaptions(int group, int gain) const {
    CheckIndex(group, CalMaxGroups, "Gain caption group");
    CheckIndex(gain, CalMaxGainCaptions, "Gain caption");
    return FGainCaptions[static_cast<size_t>(group - 1)][static_cast<size_t>(gain - 1)];
}

void TCalibrationGrid::SetGainCaptions(int group, int gain, const std::string& value) {
    CheckIndex(group, CalMaxGroups, "Gain caption group");
    CheckIndex(gain, CalMaxGainCaptions, "Gain caption");
    FGainCaptions[static_cast<size_t>(group - 1)][static_cast<size_t>(gain - 1)] =
        Shortened(value, CalColumnCaptionLength);
}

const std::string& TCalibrationGrid::OffsetCaptions(int group, int offset) const {
    CheckIndex(group, CalMaxGroups, "Offset caption group");
    CheckIndex(offset, CalMaxOffsetCaptions, "Offset caption");
    return FOffsetCaptions[static_cast<size_t>(group - 1)][static_cast<size_t>(offset - 1)];
}

void TCalibrationGrid::SetOffsetCaptions(int group, int offset, const std::string& value) {
    CheckIndex(group, CalMaxGroups, "Offset caption group");
    CheckIndex(offset, CalMaxOffsetCaptions, "Offset caption");
    FOffsetCaptions[static_cast<size_t>(group - 1)][static_cast<size_t>(offset - 1)] =
        Shortened(value, CalColumnCaptionLength);
}

const TCalValueRange& TCalibrationGrid::ValueRanges(int entry) const {
    CheckIndex(entry, CalValueRangeCount, "Value range");
    return FValueRanges[static_cast<size_t>(entry - 1)];
}

// Entries for offsets start at CalMaxGainRanges + 1. Texts already in the grid are not checked
// again here; the new limits count from the next check.
void TCalibrationGrid::SetValueRanges(int entry, const TCalValueRange& value) {
    CheckIndex(entry, CalValueRangeCount, "Value range");
    FValueRanges[static_cast<size_t>(entry - 1)] = value;
}

// ------------------------------------------------------------ lookups

const TCalValueRange* TCalibrationGrid::RangeOf(const TCalColumn& column) const {
    // The pointer leads into the grid's own table, so it shows later changes by SetValueRanges and
    // must not be kept longer than the grid.
    if (column.RangeEntry < 1) return nullptr;
    return &FValueRanges[static_cast<size_t>(column.RangeEntry - 1)];
}

std::string TCalibrationGrid::ColumnCaption(const TCalColumn& column) const {
    if (column.Group < 1 || column.Group > CalMaxGroups) return std::string();
    const auto g = static_cast<size_t>(column.Group - 1);
    const auto i = static_cast<size_t>(column.Index - 1);
    if (column.Kind == TCalColumnKind::Gain) {
        // Both limits are needed: the list decides how many gains have a caption, the table how
        // many can be stored. With two entries in the list, a third gain column stays blank.
        if (column.Index > FGainList->Count() || column.Index > CalMaxGainCaptions) return {};
        return FGainCaptions[g][i];
    }
    if (column.Kind == TCalColumnKind::Offset) {
        if (column.Index > FOffsetList->Count() || column.Index > CalMaxOffsetCaptions) return {};
        return FOffsetCaptions[g][i];
    }
    return std::string();
}

std::string TCalibrationGrid::ColumnRangeText(const TCalColumn& column) const {
    const TCalValueRange* range = RangeOf(column);
    return range ? RangeText(*range) : std::string();
}

// ------------------------------------------------------------ drawing

void TCalibrationGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    GridDrawCell(ACol, ARow, ARect, AState);
}

void TCalibrationGrid::GridDrawCell(int ACol, int ARow, const TRect& Rect, TGridDrawState) {
    DrawCellTo(Canvas(), ACol, ARow, Rect);
}

void TCalibrationGrid::DrawCellTo(TCanvas* c, int ACol, int ARow, const TRect& rect) {
    const int L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
    const TRect inner(L + 2, T + 2, R - 2, B - 2);
    // The canvas is shared by all cells, so font, pen and brush are set afresh for each and
    // nothing depends on the drawing order.
    c->Font->Assign(*Font());
    c->Pen->Style = psSolid;
    c->Pen->Mode = pmCopy;
    c->Pen->Width = 1;
    c->Brush->Style = bsSolid;

    if (ACol >= CalLabelColumns && ARow >= CalHeadingRows) {
        c->Pen->Color = Color();
        c->Brush->Color = Color();
        c->Rectangle(L, T, R, B);
        c->TextRect(inner, L + 2, T + 2, Cells(ACol, ARow));
        // Only the first column and the first row of values draw the black line towards the
        // headings, one pixel outside their own cell.
        if (ACol == CalLabelColumns) Line(c, clBlack, L - 1, T - 1, L - 1, B + 1);
        if (ARow == CalHeadingRows) Line(c, clBlack, L - 1, T - 1, R + 1, T - 1);
        return;
    }

    c->Pen->Color = FixedColor();
    c->Brush->Color = FixedColor();
    // One pixel wider than the cell, over the dividing line on the right, so that neighbouring
    // headings join up.
    c->Rectangle(L, T, R + 1, B);
    const TCalColumn column = Column(ACol);
    if (ACol >= CalLabelColumns) {
        if (ARow == 0) {
            std::string caption;
            if (column.Group <= CalMaxGroups)
                caption = FChannelCaptions[static_cast<size_t>(column.Group - 1)];
            const int x = GroupCaptionLeft(column.Group, FGains + FOffsets, DefaultColWidth(),
                                           c->TextWidth(caption), LeftCol());
            // Each column of the group draws the same caption at the same place, cut off at its
            // own edges. Together the pieces read as one text, even when the first column is
            // scrolled out of sight.
            if (!caption.empty()) c->TextRect(TRect(L, T, R + 1, B), x, T + 2, caption);
        } else {
            const std::string text = ARow == 1 ? ColumnCaption(column) : ColumnRangeText(column);
            if (!text.empty()) {
                const int size = c->Font->Size();
                // The size is reduced before the width is measured, so the centring below fits the
                // smaller letters, and it is put back afterwards.
                c->Font->SetSize(size - 1);
                const int x = L + 2 + ((R - L - 4) - c->TextWidth(text)) / 2;
                c->TextRect(inner, x, T + 4, text);
                c->Font->SetSize(size);
            }
        }
    } else {
        std::string text;
        if (ARow == CalHeadingRows - 1)
            text = FSensitivityString;
        else if (ARow >= CalHeadingRows && ARow - CalHeadingRows < FSensitivityList->Count())
            text = FSensitivityList->Strings(ARow - CalHeadingRows);
        // Right-aligned, ending 4 pixels before the edge. A row without an entry in the list stays
        // blank.
        if (!text.empty()) c->TextRect(inner, R - 4 - c->TextWidth(text), T + 4, text);
    }

    // Raised edges. In row 0 a group reads as one wide cell: only its first
    // column has a left edge and only its last one a right edge.
    const bool groupHeading = ARow == 0 && ACol >= CalLabelColumns;
    const bool leftEdge = !groupHeading || column.FirstInGroup;
    const bool rightEdge = !groupHeading || column.LastInGroup;
    // The last column of a group starts its top line one pixel early, which closes the gap to the
    // column before it.
    Line(c, clWhite, groupHeading && column.LastInGroup ? L - 1 : L, T, R + 1, T);
    if (leftEdge) Line(c, clWhite, L, T, L, B);
    if (rightEdge) Line(c, clBlack, R, T, R, B);
}

// ------------------------------------------------------------ editing

bool TCalibrationGrid::SelectCell(int ACol, int ARow) {
    bool can = true;
    GridSelectCell(ACol, ARow, can);
    return can;
}

void TCalibrationGrid::GridSelectCell(int ACol, int ARow, bool& CanSelect) {
    CanSelect = true;
    // Keeps the text that Esc brings back. Clearing FEditing makes the first keystroke take a
    // fresh copy.
    SelectedText = Cells(ACol, ARow);
    LastGoodText = SelectedText;
    FEditing = false;
}

// Runs at the start of each edit and does nothing for the keystrokes that follow. It must be
// called before the new text reaches the cell, or Esc would restore the changed text.
void TCalibrationGrid::BeginCellEdit() {
    if (FEditing) return;
    FEditing = true;
    // The owner may have written the cell since it was selected (or it was
    // current from the start without being selected).
    SelectedText = Cells(Col(), Row());
    LastGoodText = SelectedText;
}

void TCalibrationGrid::KeyPress(char& Key) {
    // Goes before the inherited handling, so that BeginCellEdit still sees the cell without the
    // new character.
    GridKeyPress(Key);
    TStringGrid::KeyPress(Key);
}

void TCalibrationGrid::GridKeyPress(char& Key) {
    if (Col() < CalLabelColumns || Row() < CalHeadingRows) return;
    BeginCellEdit();
    // Esc puts back the text from before the edit and ends it.
    if (Key == 27) {
        SetCell(Col(), Row(), SelectedText);
        LastGoodText = SelectedText;
        FEditing = false;
        // The refusal is lifted only if the restored text is itself valid; a cell that was wrong
        // before the edit stays marked.
        if (WasRefused(Col(), Row()) &&
            CalibrationTextAccepted(SelectedText, RangeOf(Column(Col()))))
            ReportCheck(Col(), Row(), false);
    }
}

void TCalibrationGrid::SetEditText(int ACol, int ARow, const std::string& Value) {
    GridSetEditText(ACol, ARow, Value);
}

void TCalibrationGrid::GridSetEditText(int ACol, int ARow, const std::string& Value) {
    if (ACol < CalLabelColumns || ARow < CalHeadingRows) {
        TStringGrid::SetEditText(ACol, ARow, Value);
        return;
    }
    BeginCellEdit();
    // With a range of 100..200 a "1" is stored although it is no valid value yet. An earlier
    // refusal is therefore lifted only once the text would also pass as finished.
    if (CalibrationTextMayBecome(Value, RangeOf(Column(ACol)))) {
        TStringGrid::SetEditText(ACol, ARow, Value);
        LastGoodText = Value;
        if (WasRefused(ACol, ARow) && CalibrationTextAccepted(Value, RangeOf(Column(ACol))))
            ReportCheck(ACol, ARow, false);
        return;
    }
    // The keystroke is taken back; what was typed before it stays, in the
    // cell and in the editor.
    MessageBeep(MB_ICONEXCLAMATION);
    // With a range of 0..255, "25" is good and "256" can never be, so the cell goes back to "25".
    SetCell(ACol, ARow, LastGoodText);
    ReportCheck(ACol, ARow, true);
}

void TCalibrationGrid::CellEditDone(int ACol, int ARow) {
    GridEditDone(ACol, ARow);
}

void TCalibrationGrid::GridEditDone(int ACol, int ARow) {
    // Ended first, so the next keystroke begins a new edit even when this text is refused.
    FEditing = false;
    const std::string text = Cells(ACol, ARow);
    if (CalibrationTextAccepted(text, RangeOf(Column(ACol)))) {
        SelectedText = text;
        LastGoodText = text;
        if (WasRefused(ACol, ARow)) ReportCheck(ACol, ARow, false);
        return;
    }
    // No value of the column's range yet: it stays for the user to finish,
    // and the owner says why.
    MessageBeep(MB_ICONEXCLAMATION);
    ReportCheck(ACol, ARow, true);
}

bool TCalibrationGrid::WasRefused(int ACol, int ARow) const {
    return std::find(FRefusedCells.begin(), FRefusedCells.end(), TGridCoord{ACol, ARow}) !=
           FRefusedCells.end();
}

void TCalibrationGrid::ReportCheck(int ACol, int ARow, bool refused) {
    const TGridCoord cell{ACol, ARow};
    // Removed before it is added, so a cell is in the list once at most. The list is up to date
    // before the event fires, and the handler may rely on it. The range it receives is null for a
    // column without an entry.
    std::erase(FRefusedCells, cell);
    if (refused) FRefusedCells.push_back(cell);
    if (OnValueChecked) OnValueChecked(this, ACol, ARow, RangeOf(Column(ACol)), refused);
}

// The list alone is not enough: a refused keystroke marks a cell whose restored text may be valid,
// and texts, ranges or the grid size may have changed since. Each cell is tested again, and those
// outside the present grid are left out.
std::vector<TGridCoord> TCalibrationGrid::RefusedCells() const {
    std::vector<TGridCoord> cells;
    for (const TGridCoord& c : FRefusedCells)
        if (c.X < ColCount() && c.Y < RowCount() &&
            !CalibrationTextAccepted(Cells(c.X, c.Y), RangeOf(Column(c.X))))
            cells.push_back(c);
    return cells;
}

} // namespace kardeno
