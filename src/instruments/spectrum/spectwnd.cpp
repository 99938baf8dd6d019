/*
 * Shows the frequencies, voltages and distortion at the two cursors of a spectrum in a small
 * floating window, with a separate set of rows, columns, font and background for up to four
 * channels. TSpectrumValuesGrid is the model: the window changes it first, has
 * FillSpectrumValueCells write the texts into it and then copies it to the visible StringGrid with
 * MirrorGrid, while widths changed on screen come back through PullWidths. A row or column switch
 * therefore runs in the order PullWidths, model change, MirrorGrid, then layout and values.
 * nActiveChannel and Grid.Active have to name the same channel when values are filled. Settings
 * hold on/off flags rather than row and column counts, and loading rebuilds a channel's shape by
 * replaying those flags through the menu handlers.
 */
#include "instruments/spectrum/spectwnd.h"

#include "components/speedbtn.h"
#include "core/appset.h"
#include "core/langdef.h"
#include "core/services.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/shared/fft.h"
#include "instruments/shared/peers.h"
#include "instruments/shared/valueswin.h"
#include "platform/dialogs.h"
#include "platform/extctrls.h"
#include "platform/inifiles.h"
#include "platform/scopeexit.h"

#include <algorithm>
#include <cmath>

namespace kardeno {

// ------------------------------------------------------------ the grid model

bool& TValuesChannelLayout::Shown(TSpectrumQuantity q) {
    // Returns the flag itself, so that callers can both test and set it. sqDistortion leaves the
    // switch by break and shares the final return, which keeps a defined result for a value
    // outside the enumeration as well.
    switch (q) {
    case sqFreqLeft:
        return bFreqLeft;
    case sqFreqRight:
        return bFreqRight;
    case sqFreqDifference:
        return bFreqDifference;
    case sqVoltLeft:
        return bVoltLeft;
    case sqVoltRight:
        return bVoltRight;
    case sqVoltDifference:
        return bVoltDifference;
    case sqDistortion:
        break;
    }
    return bDistortion;
}

bool TValuesChannelLayout::Shown(TSpectrumQuantity q) const {
    // The cast spares a second switch. It does no harm here because the flag is handed out by
    // value and nothing is written through the reference.
    return const_cast<TValuesChannelLayout*>(this)->Shown(q);
}

bool& TValuesChannelLayout::ColumnShown(TSpectrumValuesColumn c) {
    // Whatever is neither scName nor scValue is taken for the unit column.
    return c == scName ? bShowName : c == scValue ? bShowValue : bShowUnit;
}

int TValuesChannelLayout::ShownQuantities() const {
    int n = 0;
    for (int q = 0; q < kSpectrumQuantities; ++q)
        n += Shown(static_cast<TSpectrumQuantity>(q)) ? 1 : 0;
    return n;
}

TSpectrumValuesGrid::TSpectrumValuesGrid() {
    // Columns come first: SetRowCount sizes its new rows by the number of widths, which
    // SetColCount sets.
    SetColCount(3);
    SetRowCount(7);
}

// Keeps at least one row, so a request for 0 leaves the header row. Rows go and come at the
// bottom: those that remain keep their texts, and new ones start with one empty cell per column.
void TSpectrumValuesGrid::SetRowCount(int rows) {
    FCells.resize(static_cast<size_t>(std::max(1, rows)), std::vector<std::string>(FWidths.size()));
}

// Keeps at least one column. Columns go and come at the right, a new one with DefaultWidth, and
// each row is resized along with the widths so that the cells stay a full rectangle.
void TSpectrumValuesGrid::SetColCount(int cols) {
    FWidths.resize(static_cast<size_t>(std::max(1, cols)), DefaultWidth);
    for (auto& row : FCells)
        row.resize(FWidths.size());
}

// A position outside the grid reads as an empty text instead of failing; the static string gives
// the returned reference something lasting to refer to. A reference to a real cell holds only
// until the next change of the row or column count.
const std::string& TSpectrumValuesGrid::Cell(int col, int row) const {
    static const std::string none;
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return none;
    return FCells[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void TSpectrumValuesGrid::SetCell(int col, int row, std::string text) {
    // Writes outside the grid are dropped silently, so a caller may fill a row that the present
    // counts leave no room for.
    if (row < 0 || row >= RowCount() || col < 0 || col >= ColCount()) return;
    FCells[static_cast<size_t>(row)][static_cast<size_t>(col)] = std::move(text);
}

int TSpectrumValuesGrid::ColWidth(int col) const {
    return col >= 0 && col < ColCount() ? FWidths[static_cast<size_t>(col)] : DefaultWidth;
}

void TSpectrumValuesGrid::SetColWidth(int col, int width) {
    if (col >= 0 && col < ColCount()) FWidths[static_cast<size_t>(col)] = width;
}

void TSpectrumValuesGrid::EmptyRow(int row) {
    for (int c = 0; c < ColCount(); ++c)
        SetCell(c, row, "");
}

void TSpectrumValuesGrid::EmptyAll() {
    for (int r = 0; r < RowCount(); ++r)
        EmptyRow(r);
}

// Adds or removes one row at the bottom for a quantity; which text belongs in which row is settled
// later by the refill. The grid cannot go below one row, so switching off at one row empties that
// row and marks it spare, and the next switching on uses up the mark instead of adding a row. From
// one row: off leaves 1 and sets the mark, on leaves 1 and clears it, a further on gives 2.
void TSpectrumValuesGrid::SwitchQuantity(TSpectrumQuantity q, bool on) {
    TValuesChannelLayout& l = Layout();
    if (on) {
        // The spare row stands in for the new one; adding a row too would leave one more than the
        // quantities need.
        if (l.bSpareRow)
            l.bSpareRow = false;
        else
            SetRowCount(RowCount() + 1);
    } else if (RowCount() < 2) {
        l.bSpareRow = true;
        EmptyRow(0);
    } else {
        SetRowCount(RowCount() - 1);
    }
    l.Shown(q) = on;
}

// The grid keeps one column even with none of the three shown, so the first column switched on
// takes the existing one and later ones add to the count. Columns are added and removed at the
// right whichever one is switched, so texts and widths are out of place until AfterColumnChange
// has written and restored them.
void TSpectrumValuesGrid::SwitchColumn(TSpectrumValuesColumn c, bool on) {
    TValuesChannelLayout& l = Layout();
    if (on) {
        l.ColumnShown(c) = true;
        // Counted after the flag is set, so c is included. With the name alone the sum is 1 and
        // the single column is used; adding the unit makes it 2 and the grid gets a second column.
        const int shown = int{l.bShowName} + int{l.bShowValue} + int{l.bShowUnit};
        if (shown > 1) SetColCount(ColCount() + 1);
        return;
    }
    // Has to come before the flag is cleared, because the flags decide which width is stored and
    // from which column. Afterwards the width of the column being hidden could no longer be found.
    StoreColumnWidths();
    l.ColumnShown(c) = false;
    if (ColCount() < 2) {
        for (int r = 0; r < RowCount(); ++r)
            SetCell(0, r, "");
    } else {
        SetColCount(ColCount() - 1);
    }
}

// With calculation on there is a header and one row per shown quantity, so three quantities give 1
// + 3 = 4 rows. With it off a single row remains, which FillValuesGrid fills with the text for a
// disabled channel.
void TSpectrumValuesGrid::SwitchCalculation(bool on) {
    TValuesChannelLayout& l = Layout();
    l.bCalculateValues = on;
    if (on) {
        SetRowCount(1 + l.ShownQuantities());
        // Clears the text for a disabled channel that the cells still hold, the header included;
        // titles and values are written anew afterwards.
        EmptyAll();
    } else {
        l.lCalcOffRows = RowCount();
        SetRowCount(1);
    }
}

// Files the widths by meaning, not by position, so that a column has its own width again after
// others beside it were hidden or shown. The name is at column 0 and the unit at the last one; the
// value's column is capped at the last so that it stays within the grid. A hidden column keeps the
// width stored before.
void TSpectrumValuesGrid::StoreColumnWidths() {
    TValuesChannelLayout& l = Layout();
    const int last = ColCount() - 1;
    if (l.bShowName) l.lNameWidth = ColWidth(0);
    if (l.bShowValue) l.lValueWidth = ColWidth(std::min(l.ValueColumn(), last));
    if (l.bShowUnit) l.lUnitWidth = ColWidth(last);
}

// The reverse of StoreColumnWidths, with the same rule for positions; a change to one needs the
// same change in the other. The flags and the column count must already be those of the new shape.
void TSpectrumValuesGrid::RestoreColumnWidths() {
    const TValuesChannelLayout& l = Layout();
    const int last = ColCount() - 1;
    if (l.bShowName) SetColWidth(0, l.lNameWidth);
    if (l.bShowValue) SetColWidth(std::min(l.ValueColumn(), last), l.lValueWidth);
    if (l.bShowUnit) SetColWidth(last, l.lUnitWidth);
}

void TSpectrumValuesGrid::SaveCounts() {
    Layout().lSavedRows = RowCount();
    Layout().lSavedCols = ColCount();
}

// Exchanges the shape of the active channel for that of channel n, and ignores numbers outside 1
// to 4. Counts, widths and flags change over, but the cells do not: they keep the old channel's
// texts until the grid is filled again.
void TSpectrumValuesGrid::ShowChannel(int n) {
    if (n < 1 || n > 4) return;
    SaveCounts();
    StoreColumnWidths();
    // From here Layout() is the new channel's. The old channel's counts and widths must be stored
    // by now, or they would overwrite those of channel n.
    Active = n;
    SetRowCount(Layout().lSavedRows);
    SetColCount(Layout().lSavedCols);
    // Comes after SetColCount, since a width for a column that does not exist yet would be
    // ignored.
    RestoreColumnWidths();
}

// ------------------------------------------------------------ values

void ScaleWithPrefix(std::string& unit, Extended& x) {
    const Extended a = std::fabs(x);
    if (a == 0) return; // a zero reads "0.000 Hz", not with the smallest prefix
    if (a < 1e-6L) {
        unit = "n" + unit;
        x *= 1e9L;
    } else if (a < 1e-3L) {
        unit = MicroPrefix + unit;
        x *= 1e6L;
    } else if (a < 1) {
        unit = "m" + unit;
        x *= 1000;
    } else if (a >= 1e6L) {
        unit = "M" + unit;
        x /= 1e6L;
    } else if (a >= 1000) {
        unit = "k" + unit;
        x /= 1000;
    }
}

// Gives the frequency of line b out of N lines reaching up to F, and 0 when there are no lines. On
// the two band axes b is a band number, and N and F play no part in the result.
Extended SpectrumBinFrequency(TSpectrumAxisType axis, int32_t b, int32_t N, Extended F) {
    if (N <= 0) return 0;
    switch (axis) {
    case atLinear:
        return b * F / N;
    case atLogarithmic:
        return std::pow(static_cast<Extended>(N), static_cast<Extended>(b) / N) * F / N;
    case atOctaves:
        // A negative bin is raised to 0 before the cast, which would otherwise turn it into a huge
        // band number.
        return OctaveBandFrequency(static_cast<uint32_t>(std::max(b, 0)));
    case atThirdOctaves:
        return ThirdOctaveBandFrequency(static_cast<uint32_t>(std::max(b, 0)));
    }
    return 0;
}

// Tells how finely the axis separates frequencies near line b; SpectrumFrequencyText picks its
// decimals by it. A result of 0 means that no resolution is known.
Extended SpectrumBinResolution(TSpectrumAxisType axis, int32_t b, int32_t N, Extended F) {
    // Written as a negation so that a maximum that is not a number is caught too, which F <= 0
    // would let through.
    if (N <= 0 || !(F > 0)) return 0;
    switch (axis) {
    case atLinear:
        return F / N;
    case atLogarithmic:
        // Lines on this axis lie further apart as frequency grows, so the distance to the next
        // line is taken at b itself.
        return std::fabs(SpectrumBinFrequency(axis, b + 1, N, F) -
                         SpectrumBinFrequency(axis, b, N, F));
    case atOctaves:
    case atThirdOctaves: {
        const Extended f = SpectrumBinFrequency(axis, b, N, F);
        // A band has no line spacing, so three significant digits are allowed: 1250 has the
        // exponent 3, which gives 10 ^ (3 - 2) = 10, and 31.5 gives 10 ^ (1 - 2) = 0.1. The test
        // for f > 0 keeps zero away from the logarithm.
        return f > 0 ? std::pow(10.0L, std::floor(std::log10(f)) - 2) : 0;
    }
    }
    return 0;
}

// Splits a frequency into its digits and what follows them, with as many decimals as the
// resolution warrants. Without a usable resolution six decimals remain.
TFrequencyText SpectrumFrequencyText(double frequency, double resolution) {
    int power = 0;
    // This call is made for the power alone, which the number of decimals depends on; its text is
    // not used.
    FormatSIValue(6, frequency, power);
    int decimals = 6;
    if (resolution > 0 && std::isfinite(resolution)) {
        // The largest power of ten not above the resolution, as digits of
        // the prefix: neighbouring lines never read alike.
        const double step = std::pow(10.0, std::floor(std::log10(resolution) + 1e-9));
        // Turns decimals of the plain value into decimals of the scaled one. A resolution of 0.2
        // has the step 0.1, thus 1 decimal; with the power 3 that makes 1 + 3 = 4. A resolution of
        // 1000 gives -3 + 3 = 0, and the clamp stops coarser ones from going negative.
        decimals = std::clamp(static_cast<int>(std::lround(-std::log10(step))) + power, 0, 6);
    }
    const std::string text = FormatSIValue(decimals, frequency, power);
    // Cuts after the last digit, so a blank before the prefix goes with the prefix. In a text
    // without digits the search yields npos, adding 1 wraps to 0, and the whole text lands in the
    // prefix with an empty value.
    const size_t digits = text.find_last_of("0123456789") + 1;
    return {text.substr(0, digits), text.substr(digits)};
}

Extended SpectrumCursorLevel(bool logarithmic, Extended S, int32_t entry) {
    if (logarithmic) return AmplitudeToDecibel(entry, static_cast<double>(S));
    // Linear entries scale with the sensitivity: an entry of 131071 gives twice S. S leads the
    // product so that it is worked out in floating point and cannot overflow an integer.
    return S * 2 * entry / 131071;
}

// Returns left, right and left minus right, in this order, which FillSpectrumValueCells relies on
// by index. The offset is added to the two readings and left out of the difference, where it would
// cancel.
std::array<Extended, 3> SpectrumVoltageValues(bool logarithmic, Extended g, Extended left,
                                              Extended right, Extended o) {
    if (!logarithmic) return {o + left * g, o + right * g, (left - right) * g};
    // Applies the gain to a level by going to the plain ratio and back. With g = 10 a level of -20
    // becomes the ratio 0.1, times 10 is 1, and that is a level of 0. Multiplying the level itself
    // by g would be wrong, since a gain shifts decibels rather than scaling them.
    const auto level = [g](Extended v) {
        const double p = Power10(static_cast<double>(v) / 20);
        return static_cast<Extended>(20 * std::log10(static_cast<double>(g) * p));
    };
    const Extended L = level(left);
    const Extended R = level(right);
    return {L + o, R + o, L - R};
}

namespace {

// Writes one row's name, value and unit in the shown columns.
void WriteRow(TSpectrumValuesGrid& grid, int row, const std::string& name, const std::string& value,
              const std::string& unit) {
    const TValuesChannelLayout& l = grid.Layout();
    if (row < 0) return;
    if (l.bShowName) grid.SetCell(0, row, name);
    if (l.bShowValue) grid.SetCell(l.ValueColumn(), row, value);
    if (l.bShowUnit) grid.SetCell(grid.ColCount() - 1, row, unit);
}

} // namespace

// Fills the rows from the bottom upwards: distortion, then voltages, then frequencies, with r
// moving up one row for each quantity shown. With 1 + shown rows the filling ends at row 1 and
// leaves the header alone. Distortion and left voltage in a grid of three rows take rows 2 and 1.
// The blocks must keep this order, or names and values move to other rows.
void FillSpectrumValueCells(TSpectrumValuesGrid& grid, const TSpectrumValuesInput& in,
                            const TSpectrumValuesTexts& texts) {
    const TValuesChannelLayout& l = grid.Layout();
    const auto name = [&](TSpectrumQuantity q) { return texts.Names[static_cast<size_t>(q)]; };
    int r = grid.RowCount() - 1;
    if (l.bDistortion) {
        std::string value;
        std::string unit = texts.DistortionUnit;
        // The distortion is worked out on demand through a callback, and not at all when its row
        // or the value column is hidden. Without a callback the value stays blank while name and
        // unit are still written.
        if (l.bShowValue && in.Distortion) {
            const TDistortionReading x = in.Distortion();
            if (x.Value) {
                value = FloatToFixed(static_cast<uint8_t>(in.Decimals), *x.Value);
            } else {
                value = texts.NotComputable;
                if (x.bMoreLinesNeeded) {
                    // The explanation takes the place of the unit when that column is shown;
                    // otherwise it is appended to the value so that it is not lost.
                    if (l.bShowUnit)
                        unit = texts.MoreLinesNeeded;
                    else
                        value += " " + texts.MoreLinesNeeded;
                }
            }
        }
        WriteRow(grid, r, name(sqDistortion), value, unit);
        --r;
    }
    // Voltage rows upwards: difference, right, left.
    const std::array<Extended, 3> v = SpectrumVoltageValues(
        in.Logarithmic, in.UnitsGain, in.LeftValue, in.RightValue, in.UnitsOffset);
    // Brought into the range of uint8_t first, because a negative count would wrap to a large one
    // in the cast.
    const uint8_t decimals = static_cast<uint8_t>(std::clamp(in.Decimals, 0, 255));
    const std::pair<TSpectrumQuantity, Extended> volts[] = {
        {sqVoltDifference, v[2]}, {sqVoltRight, v[1]}, {sqVoltLeft, v[0]}};
    for (auto [q, value] : volts) {
        if (!l.Shown(q)) continue;
        // On a logarithmic scale the reference drops out of a difference of levels, so that row
        // has a unit of its own instead of the channel's.
        WriteRow(grid, r, name(q), FloatToFixed(decimals, value),
                 q == sqVoltDifference && in.Logarithmic ? texts.LevelDifferenceUnit
                                                         : texts.VoltageUnit);
        --r;
    }
    // Frequency rows upwards: difference, right, left.
    const Extended fl = SpectrumBinFrequency(in.Axis, in.LeftBin, in.Bins, in.MaxFrequency);
    const Extended fr = SpectrumBinFrequency(in.Axis, in.RightBin, in.Bins, in.MaxFrequency);
    const std::pair<TSpectrumQuantity, Extended> freqs[] = {
        {sqFreqDifference, fr - fl}, {sqFreqRight, fr}, {sqFreqLeft, fl}};
    // Each with the digits the lines resolve; a difference, those of the
    // coarser end.
    const Extended rl = SpectrumBinResolution(in.Axis, in.LeftBin, in.Bins, in.MaxFrequency);
    const Extended rr = SpectrumBinResolution(in.Axis, in.RightBin, in.Bins, in.MaxFrequency);
    // Matched to freqs by index: difference, right, left. The two lists have to be reordered
    // together, or a frequency would be shown with another one's precision.
    const Extended resolutions[] = {std::max(rl, rr), rr, rl};
    for (size_t i = 0; i < std::size(freqs); ++i) {
        const auto [q, f] = freqs[i];
        if (!l.Shown(q)) continue;
        const TFrequencyText t =
            SpectrumFrequencyText(static_cast<double>(f), static_cast<double>(resolutions[i]));
        WriteRow(grid, r, name(q), t.Value, t.Prefix + texts.FrequencyUnit);
        --r;
    }
}

// Covers the header too, as a channel without calculation shows nothing else. Cells that already
// hold the text are left alone.
void FillDisabledCells(TSpectrumValuesGrid& grid, const std::string& disabled) {
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c)
            if (grid.Cell(c, r) != disabled) grid.SetCell(c, r, disabled);
}

// ------------------------------------------------------------ settings sections

namespace {

// The names under which a channel is stored. The first seven stand in the order of
// TSpectrumQuantity, since the rows are indexed by quantity; the rest are picked by fixed index in
// both WriteSpectrumValuesChannel and ReadSpectrumValuesChannel. An insertion in the middle shifts
// those indices, and a renamed key makes files already saved fall back to the default.
constexpr std::array<std::string_view, 17> kChannelKeys{"Frequency left",
                                                        "Frequency right",
                                                        "Frequency difference",
                                                        "Voltage left",
                                                        "Voltage right",
                                                        "Voltage difference",
                                                        "Distortion",
                                                        "Show measurement name",
                                                        "Show measurement",
                                                        "Show measurement unit",
                                                        "Calculate values",
                                                        "Auto tracking cursors",
                                                        "Background color",
                                                        "Font name",
                                                        "Font color",
                                                        "Font style",
                                                        "Font size"};

// Handed to SanitiseSectionPrefix as the fallback. The blank at the end separates it from "Common"
// or "Channel 1", which are appended directly.
constexpr std::string_view kFallbackPrefix = "Spectrum values ";

bool ReadFlag(const TCustomIniFile& ini, const std::string& s, std::string_view key, bool def) {
    // Any number but 0 counts as on; a missing key takes def.
    return ini.ReadInteger(s, key, def ? 1 : 0) != 0;
}

} // namespace

std::span<const std::string_view> SpectrumValuesChannelKeys() {
    return kChannelKeys;
}

void WriteSpectrumValuesChannel(TCustomIniFile& ini, const std::string& section,
                                const TSpectrumValuesChannelSettings& s) {
    // Emptied first, so that keys left in the section from earlier do not survive beside the ones
    // written now.
    ini.EraseSection(section);
    for (size_t i = 0; i < s.Rows.size(); ++i)
        ini.WriteBool(section, kChannelKeys[i], s.Rows[i]);
    ini.WriteBool(section, kChannelKeys[7], s.bShowName);
    ini.WriteBool(section, kChannelKeys[8], s.bShowValue);
    ini.WriteBool(section, kChannelKeys[9], s.bShowUnit);
    ini.WriteBool(section, kChannelKeys[10], s.bCalculateValues);
    ini.WriteBool(section, kChannelKeys[11], s.bAutoTracking);
    ini.WriteInteger(section, kChannelKeys[12], s.clBackground);
    ini.WriteString(section, kChannelKeys[13], s.FontName);
    ini.WriteInteger(section, kChannelKeys[14], s.FontColor);
    ini.WriteString(section, kChannelKeys[15], ValuesFontStyleText(s.FontStyle));
    ini.WriteInteger(section, kChannelKeys[16], s.FontSize);
}

TSpectrumValuesChannelSettings
ReadSpectrumValuesChannel(const TCustomIniFile& ini, const std::string& section, int32_t fontSize) {
    // For a section that is missing, the defaults give a channel with no rows and no columns shown
    // but with calculation on. The default font size comes from the caller, since it depends on
    // the scaling in use.
    TSpectrumValuesChannelSettings s;
    for (size_t i = 0; i < s.Rows.size(); ++i)
        s.Rows[i] = ReadFlag(ini, section, kChannelKeys[i], false);
    s.bShowName = ReadFlag(ini, section, kChannelKeys[7], false);
    s.bShowValue = ReadFlag(ini, section, kChannelKeys[8], false);
    s.bShowUnit = ReadFlag(ini, section, kChannelKeys[9], false);
    s.bCalculateValues = ReadFlag(ini, section, kChannelKeys[10], true);
    s.bAutoTracking = ReadFlag(ini, section, kChannelKeys[11], false);
    s.clBackground = ini.ReadInteger(section, kChannelKeys[12], 16777215);
    s.FontName = ini.ReadString(section, kChannelKeys[13], "Arial");
    s.FontColor = ini.ReadInteger(section, kChannelKeys[14], static_cast<int32_t>(clWindowText));
    s.FontStyle = FontStyleOfText(ini.ReadString(section, kChannelKeys[15], ""));
    s.FontSize = ini.ReadInteger(section, kChannelKeys[16], fontSize);
    return s;
}

std::string SpectrumValuesSectionPrefix(std::string_view prefix,
                                        std::span<const std::string> taken) {
    return SanitiseSectionPrefix(prefix, kFallbackPrefix, taken);
}

// ------------------------------------------------------------ the window

TSpectrumValuesWindow::TSpectrumValuesWindow(TComponent* AOwner)
    : TFloatingValuesWindow(AOwner, "SpectrumValuesWindow", 2) {
    SetCaption("Spectrum captionless Dialog");
    SetClientWidth(300);
    SetClientHeight(99);
    // The caption bar, 14 high, the grid and the buttons (the frame's),
    // drawn and pressed here.
    CaptionPaintBox->OnPaint = [this](TObject* s) { CaptionPaintBoxPaint(s); };
    StringGrid->OnDrawCell = [this](TObject* s, int c, int r, TRect rect, TGridDrawState st) {
        StringGridDrawCell(s, c, r, rect, st);
    };
    SizePaintBox->OnPaint = [this](TObject* s) { SizePaintBoxPaint(s); };
    SizePaintBox->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        SizePanelMouseDown(s, b, sh, x, y);
    };
    SizePaintBox->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
        SizePanelMouseMove(s, sh, x, y);
    };
    SizePaintBox->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        SizePanelMouseUp(s, b, sh, x, y);
    };
    ClosePaintBox->OnPaint = [this](TObject* s) { ClosePaintBoxPaint(s); };
    ClosePaintBox->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        ClosePanelMouseDown(s, b, sh, x, y);
    };
    ClosePaintBox->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
        ClosePanelMouseMove(s, sh, x, y);
    };
    ClosePaintBox->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        ClosePanelMouseUp(s, b, sh, x, y);
    };

    // The configuration menu.
    auto add = [this](TMenuItem* parent, const char* name, const char* caption,
                      TNotifyEvent click = nullptr) {
        return AddMenuItem(parent, name, caption, std::move(click));
    };
    auto freq = [this](TObject* s) { FrequencyMenuItemClick(s); };
    auto volt = [this](TObject* s) { VoltageMenuItemClick(s); };
    TMenuItem* root = DisplayPopupMenu->Items();
    FrequencyMenuItem = add(root, "FrequencyMenuItem", "Frequency");
    FrequencyLeftCursorMenuItem =
        add(FrequencyMenuItem, "FrequencyLeftCursorMenuItem", "Left cursor", freq);
    FrequencyRightCursorMenuItem =
        add(FrequencyMenuItem, "FrequencyRightCursorMenuItem", "Right cursor", freq);
    FrequencyDifferenceMenuItem =
        add(FrequencyMenuItem, "FrequencyDifferenceMenuItem", "Difference", freq);
    VoltageMenuItem = add(root, "VoltageMenuItem", "Voltage");
    VoltageLeftCursorMenuItem =
        add(VoltageMenuItem, "VoltageLeftCursorMenuItem", "Voltage left cursor", volt);
    VoltageRightCursorMenuItem =
        add(VoltageMenuItem, "VoltageRightCursorMenuItem", "Voltage right cursor", volt);
    VoltageDifferenceMenuItem =
        add(VoltageMenuItem, "VoltageDifferenceMenuItem", "Voltage difference", volt);
    DistortionMenuItem = add(root, "DistortionMenuItem", "Distortion",
                             [this](TObject* s) { DistortionMenuItemClick(s); });
    SpecialsMenuItem = add(root, "SpecialsMenuItem", "Specials");
    SpecialsMenuItem->SetVisible(false);
    FirstSpecialMeasurement = add(SpecialsMenuItem, "FirstSpecialMeasurement", "Special",
                                  [this](TObject* s) { FirstSpecialMeasurementClick(s); });
    AutoTrackingCursorMenuItem = add(root, "AutoTrackingCursorMenuItem", "Auto-tracking cursor",
                                     [this](TObject* s) { AutoTrackingCursorMenuItemClick(s); });
    CalculateValueMenuItem = add(root, "CalculateValueMenuItem", "Calculate value",
                                 [this](TObject* s) { CalculateValueMenuItemClick(s); });
    ShowMeasurementNameMenuItem = add(root, "ShowMeasurementNameMenuItem", "Show name",
                                      [this](TObject* s) { ShowMeasurementNameMenuItemClick(s); });
    ShowMeasuredValueMenuItem = add(root, "ShowMeasuredValueMenuItem", "Show value",
                                    [this](TObject* s) { ShowMeasuredValueMenuItemClick(s); });
    ShowMeasurementUnitMenuItem = add(root, "ShowMeasurementUnitMenuItem", "Show unit",
                                      [this](TObject* s) { ShowMeasurementUnitMenuItemClick(s); });
    DisplayFontMenuItem = add(root, "DisplayFontMenuItem", "Font...",
                              [this](TObject* s) { DisplayFontMenuItemClick(s); });
    BackgroundColorMenuItem = add(root, "BackgroundColorMenuItem", "Background",
                                  [this](TObject* s) { BackgroundColorMenuItemClick(s); });

    // State.
    lDisabledChannelMask = 0;
    bAutoTracking = false;
    bLogarithmic = false;
    bLoading = false;
    nActiveChannel = 1;
    bFullWindow = true;
    // Seven rows; fonts.
    StringGrid->Font()->SetName("Arial");
    StringGrid->Font()->SetSize(ScaledFontSizes[9]);
    ConfigBtn->Font()->SetSize(ScaledFontSizes[7]);
    // Channel buttons, units and layouts.
    for (int n = 1; n <= 4; ++n) {
        sChannelUnit[n] = "V";
        const std::string name = "MeasureCh" + std::to_string(n) + "Button";
        auto* b = NewChild<TOwnSpeedButton>(this, BorderPanel, name.c_str());
        b->SetBounds(0, 0, kValuesButtonSize, kValuesButtonSize);
        b->SetCaption(std::to_string(n));
        b->SetGroupIndex(1);
        b->Font()->SetSize(ScaledFontSizes[7]);
        b->OnClick = [this](TObject* s) { MeasureChButtonClick(s); };
        MeasureChButtons[n] = b;
        rUnitsGain[n] = 1.0;
        TValuesChannelLayout& l = Grid.Layouts[n];
        l = TValuesChannelLayout{};
        // Each layout has its own font, so a change for one channel leaves the others alone. The
        // window owns these objects and deletes them in its destructor.
        l.Font = new TFont();
        l.Font->Assign(*StringGrid->Font());
        // A channel not shown before takes its shape from these fields in ShowChannel, so they
        // have to agree with the seven rows and three columns set up below.
        l.lSavedRows = 7;
        l.lSavedCols = 3;
        l.lNameWidth = l.lValueWidth = l.lUnitWidth = StringGrid->DefaultColWidth();
    }
    MeasureCh1Button = MeasureChButtons[1];
    MeasureCh1Button->SetDown(true);
    Grid.Active = 1;
    Grid.SetColCount(3);
    Grid.SetRowCount(7);
    MirrorGrid();
    // The window around the grid.
    StringGrid->SetBounds(3, kValuesStripHeight + 5,
                          StringGrid->GridWidth() + 2 * StringGrid->BorderWidth(),
                          StringGrid->GridHeight() + 2 * StringGrid->BorderWidth());
    SetClientWidth(StringGrid->Width() + 8);
    SetClientHeight(StringGrid->Top() + StringGrid->Height() + 4);
    // Cursor bins and texts until settings and a language arrive.
    lLeftCursorBin = 10;
    lRightCursorBin = 190;
    sDisabledText = "x Disabled";
    sSectionPrefix.clear();
    // Buttons by the instrument's channel count.
    const int channels = ChannelCount();
    // A lone channel leaves nothing to choose, so its button is hidden too.
    for (int n = 1; n <= 4; ++n)
        MeasureChButtons[n]->SetVisible(channels > 1 && n <= channels);
    FormResize(this);
    // Centred on the screen.
    const TRect screen = Screen.DesktopRect();
    SetBounds(screen.Left + (screen.Width() - Width()) / 2,
              screen.Top + (screen.Height() - Height()) / 2, Width(), Height());

    // Comes last, when the menu items, buttons and layouts that the handlers use exist.
    WireFormEvents();
}

TSpectrumValuesWindow::~TSpectrumValuesWindow() {
    for (int n = 1; n <= 4; ++n) {
        delete Grid.Layouts[n].Font;
        Grid.Layouts[n].Font = nullptr;
    }
}

// Sources set on the window take precedence, and the launcher's services fill just the ones left
// null. Without a launcher some can remain null, which is why callers test every pointer they use.
TSpectrumValuesSources TSpectrumValuesWindow::Src() const {
    TSpectrumValuesSources s = Sources;
    if (TLauncherServices* l = LauncherServices()) {
        if (!s.Settings) s.Settings = l->Setting;
        if (!s.AppSettings) s.AppSettings = l->asApplicationSetting;
        if (!s.Driver) s.Driver = l->Hardware;
        if (!s.Texts) s.Texts = l->Texts.get();
    }
    return s;
}

int TSpectrumValuesWindow::ChannelCount() const {
    const TSpectrumValuesSources s = Src();
    // Held within 1 to 4 because buttons, layouts and units are indexed by channel number up to 4.
    // A driver reporting 8 channels is treated as having 4, one reporting 0 as having 1.
    return std::clamp<int>(s.Driver ? s.Driver->nChannels : wInstrumentChannels, 1, 4);
}

TMenuItem* TSpectrumValuesWindow::QuantityItem(TSpectrumQuantity q) const {
    switch (q) {
    case sqFreqLeft:
        return FrequencyLeftCursorMenuItem;
    case sqFreqRight:
        return FrequencyRightCursorMenuItem;
    case sqFreqDifference:
        return FrequencyDifferenceMenuItem;
    case sqVoltLeft:
        return VoltageLeftCursorMenuItem;
    case sqVoltRight:
        return VoltageRightCursorMenuItem;
    case sqVoltDifference:
        return VoltageDifferenceMenuItem;
    case sqDistortion:
        break;
    }
    return DistortionMenuItem;
}

// Passes on the section names of the two other values windows as taken, for those of them that
// exist at the time of the call. It is worked out anew on each call and not cached.
std::string TSpectrumValuesWindow::SectionPrefix() const {
    // The values windows of the oscilloscope and the recorder keep theirs.
    std::vector<std::string> taken;
    for (TVoltmeterValuesWindow* w :
         {ScopePeerOf(ProgramScope()).ValuesWindow, RecorderPeerOf(ProgramTrans()).ValuesWindow}) {
        if (!w) continue;
        taken.push_back(w->SectionPrefix + "Common");
        for (int n = 1; n <= 4; ++n)
            taken.push_back(w->SectionPrefix + "Channel " + std::to_string(n));
    }
    return SpectrumValuesSectionPrefix(sSectionPrefix, taken);
}

// ------------------------------------------------------------ grid mirror

void TSpectrumValuesWindow::MirrorGrid() {
    // A grid needs more rows than fixed rows, so the fixed header has to go before the count drops
    // to one.
    if (Grid.RowCount() < 2) StringGrid->SetFixedRows(0);
    StringGrid->SetRowCount(Grid.RowCount());
    StringGrid->SetColCount(Grid.ColCount());
    for (int c = 0; c < Grid.ColCount(); ++c) {
        if (StringGrid->ColWidths(c) != Grid.ColWidth(c))
            StringGrid->SetColWidths(c, Grid.ColWidth(c));
        for (int r = 0; r < Grid.RowCount(); ++r)
            if (StringGrid->Cells(c, r) != Grid.Cell(c, r))
                StringGrid->SetCell(c, r, Grid.Cell(c, r));
    }
}

// Fetches the widths as they stand on screen, and has to run before the model stores or changes
// its columns. With differing column counts the positions do not correspond, so nothing is taken.
void TSpectrumValuesWindow::PullWidths() {
    if (StringGrid->ColCount() != Grid.ColCount()) return;
    for (int c = 0; c < Grid.ColCount(); ++c)
        Grid.SetColWidth(c, StringGrid->ColWidths(c));
}

// ------------------------------------------------------------ texts and values

TSpectrumValuesTexts TSpectrumValuesWindow::CellTexts() const {
    TSpectrumValuesTexts t;
    // Row names are the menu captions without their accelerator marks, so both change together
    // with the language.
    for (int q = 0; q < kSpectrumQuantities; ++q)
        t.Names[static_cast<size_t>(q)] =
            StripAmpersands(QuantityItem(static_cast<TSpectrumQuantity>(q))->Caption());
    const TSpectrumValuesSources s = Src();
    const int c = nActiveChannel;
    t.FrequencyUnit = sUnitTexts[c][8];
    // The channel's unit as its axis shows it now (V, dBV, ...).
    t.VoltageUnit = sChannelUnit[c];
    if (s.Texts) {
        t.Names[sqDistortion] = StripAmpersands(s.Texts->AppTextAt(18715));
        t.NotComputable = s.Texts->AppTextAt(28816);
        t.MoreLinesNeeded = s.Texts->AppTextAt(42791);
        // Decibels are the choice when there are no settings; the percent text is used when the
        // settings ask for another presentation.
        const bool dB = !s.Settings || s.Settings->THDPresentation() == tpdB;
        t.DistortionUnit = TrimLeft(s.Texts->AppTextAt(dB ? 6610 : 5237));
        t.LevelDifferenceUnit = TrimLeft(s.Texts->AppTextAt(6610));
    } else if (s.Settings && s.Settings->THDPresentation() == tpPercentage) {
        t.DistortionUnit = "%";
    }
    return t;
}

// Works out the active channel's cells and shows them. It may also change window state: the cursor
// bins when they are out of order, and the cursor values when tracking is on.
void TSpectrumValuesWindow::FillValuesGrid() {
    const int c = std::clamp(nActiveChannel, 1, 4);
    if (!Grid.Layout().bCalculateValues) {
        FillDisabledCells(Grid, sDisabledText);
        MirrorGrid();
        return;
    }
    // Cursors that coincide or have crossed are spread over the whole spectrum, so that the left
    // one is below the right one for the differences.
    if (lLeftCursorBin >= lRightCursorBin) {
        lLeftCursorBin = 0;
        lRightCursorBin = SpectrumBins - 1;
    }
    const TSpectrumValuesSources s = Src();
    const TSpectrumAxisType axis = s.Settings ? s.Settings->atSpectrumHorAxisType() : atLinear;
    // With tracking on, the levels are read from the spectrum at the cursor bins; otherwise the
    // cursor values stand as last set.
    if (Grid.Layout().bAutoTracking) {
        const Extended S = s.Settings ? s.Settings->GetSensitivity(c) : 1;
        // The axis decides first: a non-linear axis has its own entries, whatever the scale. The
        // choice between logarithmic and linear entries matters on the linear axis alone.
        const TSpectrumInts& entries = axis != atLinear ? AxisSpectrum[c]
                                       : bLogarithmic   ? LogSpectrum[c]
                                                        : LinSpectrum[c];
        // Only entries the spectrum holds are read.
        const auto level = [&](int32_t b, Extended& value) {
            // For a bin outside the entries the previous cursor value is kept, not set to zero.
            if (b >= 0 && static_cast<size_t>(b) < entries.size())
                value = SpectrumCursorLevel(bLogarithmic, S, entries[static_cast<size_t>(b)]);
        };
        level(lLeftCursorBin, rLeftCursorValue);
        level(lRightCursorBin, rRightCursorValue);
    }
    TSpectrumValuesInput in;
    in.Axis = axis;
    in.Bins = SpectrumBins;
    in.MaxFrequency = rMaxFrequency;
    in.Logarithmic = bLogarithmic;
    in.UnitsGain = rUnitsGain[c];
    // The dB reference (or units offset) the channel's axis labels show.
    in.UnitsOffset = s.Settings ? s.Settings->GetSpectrumUnitsOffset(c) : 0;
    in.Decimals = s.Driver ? s.Driver->GetNrSignificantFigures(c) : 3;
    in.LeftBin = lLeftCursorBin;
    in.RightBin = lRightCursorBin;
    in.LeftValue = rLeftCursorValue;
    in.RightValue = rRightCursorValue;
    // Runs inside FillSpectrumValueCells, and there only if the distortion row and the value
    // column are shown. The captured channel is the clamped one.
    in.Distortion = [c]() -> TDistortionReading {
        // The engine's arrays exist only while the spectrum window does.
        if (!SpectrumInput.Setting || LinSpectrum[c].empty()) return {};
        const double x = ComputeTHD(c, 100);
        // Looked up after ComputeTHD, so that validity and the reason for a failure belong to this
        // calculation and not to an earlier one.
        if (!THDValid[c]) return {std::nullopt, THDFailure[c] == TThdFailure::TooFewLines};
        return TDistortionReading(x);
    };
    FillSpectrumValueCells(Grid, in, CellTexts());
    MirrorGrid();
}

// Renews fonts, units, captions and header titles, then refills the cells. It is also run after a
// channel or column change, because the titles depend on which columns the active channel shows.
void TSpectrumValuesWindow::ApplyLanguageTexts() {
    const TSpectrumValuesSources s = Src();
    // The language's proportional font, over any chosen one.
    std::string fontName = "Arial";
    if (s.AppSettings) ProportionalFontName(s.AppSettings->lAppLanguage(), fontName);
    Font()->SetName(fontName);
    for (int n = 1; n <= ChannelCount(); ++n) {
        if (Grid.Layouts[n].Font) Grid.Layouts[n].Font->SetName(fontName);
        MeasureChButtons[n]->Font()->SetName(fontName);
    }
    // The units (without a language, the channel's unit and Hz).
    for (int n = 1; n <= ChannelCount(); ++n) {
        std::array<std::string, 10>& u = sUnitTexts[n];
        // The first five texts are the channel's own unit, whatever the language. The frequency
        // unit that CellTexts reads is at index 8, so that one is filled without a language too.
        for (int i = 0; i <= 4; ++i)
            u[static_cast<size_t>(i)] = sChannelUnit[n];
        if (!s.Texts) {
            u[8] = "Hz";
            continue;
        }
        const std::pair<int, int> others[] = {
            {5, 28039}, {6, 6485}, {7, 28150}, {8, 6513}, {9, 6489}};
        for (auto [i, offset] : others)
            u[static_cast<size_t>(i)] = TrimLeft(s.Texts->AppTextAt(offset)).substr(0, 5);
    }
    if (s.Texts) {
        const TLanguageTexts& t = *s.Texts;
        // The hint: the text from after its first blank, capitalised.
        std::string hint = t.AppTextAt(20158);
        const size_t blank = hint.find(' ');
        hint = blank == std::string::npos ? std::string() : hint.substr(blank + 1);
        if (!hint.empty())
            hint[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(hint[0])));
        StringGrid->SetHint(hint);
        // The text of a disabled channel.
        sDisabledText = t.AppTextAt(35032);
        // Menu captions.
        const std::pair<TMenuItem*, int> captions[] = {{CalculateValueMenuItem, 11701},
                                                       {ShowMeasurementNameMenuItem, 11752},
                                                       {ShowMeasuredValueMenuItem, 11803},
                                                       {ShowMeasurementUnitMenuItem, 11854},
                                                       {FrequencyMenuItem, 8521},
                                                       {FrequencyLeftCursorMenuItem, 10477},
                                                       {FrequencyRightCursorMenuItem, 10528},
                                                       {FrequencyDifferenceMenuItem, 10579},
                                                       {VoltageMenuItem, 10885},
                                                       {VoltageLeftCursorMenuItem, 10936},
                                                       {VoltageRightCursorMenuItem, 10987},
                                                       {VoltageDifferenceMenuItem, 11038},
                                                       {DistortionMenuItem, 10630},
                                                       {AutoTrackingCursorMenuItem, 11650},
                                                       {DisplayFontMenuItem, 11905},
                                                       {BackgroundColorMenuItem, 6232}};
        for (auto [item, offset] : captions)
            item->SetCaption(t.MenuTextAt(offset));
        // The background colour is chosen in a dialog.
        BackgroundColorMenuItem->SetCaption(t.MenuTextAt(6232) + t.MenuTextAt(5));
        ConfigBtn->SetCaption(t.AppTextAt(35254));
        // Header titles of the shown columns.
        const TValuesChannelLayout& l = Grid.Layout();
        int col = 0;
        const std::pair<bool, int> titles[] = {
            {l.bShowName, 35365}, {l.bShowValue, 35476}, {l.bShowUnit, 35587}};
        // Hidden columns do not advance col, so the titles close up to the left: with the name
        // hidden, the value's title goes to column 0.
        for (auto [shown, offset] : titles)
            if (shown && col < Grid.ColCount()) Grid.SetCell(col++, 0, t.AppTextAt(offset));
    }
    // Comes after the titles because with calculation off it replaces them with the disabled text,
    // and because it mirrors the grid to the screen.
    FillValuesGrid();
}

// ------------------------------------------------------------ channels

void TSpectrumValuesWindow::SetChannel(uint16_t index) {
    if (index == 0 || index == nActiveChannel || index > ChannelCount()) return;
    MeasureChButtons[index]->SetDown(true);
    MeasureChButtonClick(MeasureChButtons[index]);
    nActiveChannel = index;
}

// Bit n - 1 stands for channel n, so a mask of 5 disables the buttons of channels 1 and 3. The
// active channel stays active even when its own button is disabled.
void TSpectrumValuesWindow::SetDisabledChannels(int32_t mask) {
    if (mask == lDisabledChannelMask) return;
    lDisabledChannelMask = mask;
    for (int n = 1; n <= ChannelCount(); ++n)
        MeasureChButtons[n]->SetEnabled((mask & (1 << (n - 1))) == 0);
}

// Changes the channel completely: shape, texts, values and tracking. A sender that is not a
// channel button, or is the active channel's, has no effect; LoadValuesWindowSettings has to allow
// for the latter.
void TSpectrumValuesWindow::MeasureChButtonClick(TObject* Sender) {
    int channel = 0;
    for (int n = 1; n <= ChannelCount(); ++n)
        if (Sender == MeasureChButtons[n]) channel = n;
    if (channel == 0 || channel == nActiveChannel) return;
    // This channel's shape into its layout, the new one's back.
    PullWidths();
    nActiveChannel = channel;
    MeasureChButtons[channel]->SetDown(true);
    // At this moment nActiveChannel names the new channel while the grid still has the old one's
    // shape and layout, which ShowChannel exchanges next.
    if (OnChannelChange) OnChannelChange(this);
    Grid.ShowChannel(channel);
    MirrorGrid();
    FormResize(this);
    ApplyLanguageTexts();
    // The window's flag follows the active channel's layout, and is set before the listener is
    // told.
    bAutoTracking = Grid.Layout().bAutoTracking;
    if (OnAutoTrackingChange) OnAutoTrackingChange(this);
}

// ------------------------------------------------------------ menu handlers
//
// Each switch turns the active channel's state over and sets the item's mark
// to match, so that a call from code acts as the user's click on a menu whose
// marks show the channel (DisplayPopupMenuPopup).

void TSpectrumValuesWindow::RowItemClick(TMenuItem* item, TSpectrumQuantity q) {
    PullWidths();
    const bool on = !Grid.Layout().Shown(q);
    item->SetChecked(on);
    Grid.SwitchQuantity(q, on);
    MirrorGrid();
    FormResize(this);
    if (!bLoading) FillValuesGrid();
}

void TSpectrumValuesWindow::FrequencyMenuItemClick(TObject* Sender) {
    if (Sender == FrequencyLeftCursorMenuItem)
        RowItemClick(FrequencyLeftCursorMenuItem, sqFreqLeft);
    if (Sender == FrequencyRightCursorMenuItem)
        RowItemClick(FrequencyRightCursorMenuItem, sqFreqRight);
    if (Sender == FrequencyDifferenceMenuItem)
        RowItemClick(FrequencyDifferenceMenuItem, sqFreqDifference);
}

void TSpectrumValuesWindow::VoltageMenuItemClick(TObject* Sender) {
    if (Sender == VoltageLeftCursorMenuItem) RowItemClick(VoltageLeftCursorMenuItem, sqVoltLeft);
    if (Sender == VoltageRightCursorMenuItem) RowItemClick(VoltageRightCursorMenuItem, sqVoltRight);
    if (Sender == VoltageDifferenceMenuItem)
        RowItemClick(VoltageDifferenceMenuItem, sqVoltDifference);
}

void TSpectrumValuesWindow::DistortionMenuItemClick(TObject*) {
    RowItemClick(DistortionMenuItem, sqDistortion);
}

// Brings the screen in line after columns or calculation changed. The new counts are mirrored
// first, then titles and values go into their new columns; the widths are restored after the
// layout has run and need a second mirroring to show.
void TSpectrumValuesWindow::AfterColumnChange() {
    MirrorGrid();
    ApplyLanguageTexts();
    FormResize(this);
    Grid.RestoreColumnWidths();
    MirrorGrid();
    // Scrolls back to the first column, since the view may have been scrolled while there were
    // more columns.
    StringGrid->SetLeftCol(0);
    if (!bLoading) FillValuesGrid();
}

void TSpectrumValuesWindow::ColumnItemClick(TMenuItem* item, TSpectrumValuesColumn c) {
    // Needed before SwitchColumn, which stores the widths from the model when it hides a column.
    PullWidths();
    const bool on = !Grid.Layout().ColumnShown(c);
    item->SetChecked(on);
    Grid.SwitchColumn(c, on);
    AfterColumnChange();
}

void TSpectrumValuesWindow::ShowMeasurementNameMenuItemClick(TObject*) {
    ColumnItemClick(ShowMeasurementNameMenuItem, scName);
}
void TSpectrumValuesWindow::ShowMeasuredValueMenuItemClick(TObject*) {
    ColumnItemClick(ShowMeasuredValueMenuItem, scValue);
}
void TSpectrumValuesWindow::ShowMeasurementUnitMenuItemClick(TObject*) {
    ColumnItemClick(ShowMeasurementUnitMenuItem, scUnit);
}

void TSpectrumValuesWindow::CalculateValueMenuItemClick(TObject*) {
    PullWidths();
    const bool on = !Grid.Layout().bCalculateValues;
    CalculateValueMenuItem->SetChecked(on);
    Grid.SwitchCalculation(on);
    AfterColumnChange();
}

// Keeps the layout's flag and the window's copy equal. The listener is told after the values are
// filled, and also while settings load.
void TSpectrumValuesWindow::AutoTrackingCursorMenuItemClick(TObject*) {
    const bool on = !Grid.Layout().bAutoTracking;
    AutoTrackingCursorMenuItem->SetChecked(on);
    Grid.Layout().bAutoTracking = on;
    bAutoTracking = on;
    if (!bLoading) FillValuesGrid();
    if (OnAutoTrackingChange) OnAutoTrackingChange(this);
}

// The channels share one menu, so the marks are taken from the active layout just before it opens.
void TSpectrumValuesWindow::DisplayPopupMenuPopup(TObject*) {
    const TValuesChannelLayout& l = Grid.Layout();
    for (int q = 0; q < kSpectrumQuantities; ++q)
        QuantityItem(static_cast<TSpectrumQuantity>(q))
            ->SetChecked(l.Shown(static_cast<TSpectrumQuantity>(q)));
    AutoTrackingCursorMenuItem->SetChecked(l.bAutoTracking);
    CalculateValueMenuItem->SetChecked(l.bCalculateValues);
    ShowMeasurementNameMenuItem->SetChecked(l.bShowName);
    ShowMeasuredValueMenuItem->SetChecked(l.bShowValue);
    ShowMeasurementUnitMenuItem->SetChecked(l.bShowUnit);
}

void TSpectrumValuesWindow::ConfigBtnClick(TObject*) {
    const TPoint p = ConfigBtn->ClientToScreen(TPoint{0, 0});
    DisplayPopupMenu->Popup(p.X, p.Y);
    // The button is a momentary one: once Popup returns, the keyboard goes to the grid and the
    // button comes up.
    SetActiveControl(StringGrid);
    ConfigBtn->SetDown(false);
}

void TSpectrumValuesWindow::DisplayFontMenuItemClick(TObject*) {
    TFont* font = Grid.Layout().Font;
    if (!font) return;
    FontDialog->SetFont(*font);
    const bool chosen = FontDialog->Execute();
    // Done before the answer is looked at, so it happens after a cancelled dialog as well.
    TakeKeyboardBack();
    if (chosen) {
        // Copies into the layout's own font object; replacing the pointer instead would upset the
        // ownership that the destructor relies on.
        font->Assign(*FontDialog->Font());
        FormResize(this);
    }
}

void TSpectrumValuesWindow::BackgroundColorMenuItemClick(TObject*) {
    TValuesChannelLayout& l = Grid.Layout();
    BackgroundColorDialog->Color = l.clBackground;
    const bool chosen = BackgroundColorDialog->Execute();
    TakeKeyboardBack();
    if (chosen) {
        l.clBackground = BackgroundColorDialog->Color;
        FormResize(this);
    }
}

// ------------------------------------------------------------ layout and drawing

void TSpectrumValuesWindow::FormResize(TObject*) {
    const TValuesChannelLayout& l = Grid.Layout();
    ApplyValuesLayout(l.Font, l.clBackground, MeasureChButtons, ChannelCount(), ChannelCount() + 1);
}

void TSpectrumValuesWindow::CaptionPaintBoxPaint(TObject*) {
    PaintCaptionStrip(Src().AppSettings, -1);
}

void TSpectrumValuesWindow::SizePaintBoxPaint(TObject*) {
    PaintSizeGlyphBox();
}

void TSpectrumValuesWindow::ClosePaintBoxPaint(TObject*) {
    PaintCloseGlyphBox();
}

void TSpectrumValuesWindow::StringGridDrawCell(TObject*, int ACol, int ARow, TRect Rect,
                                               TGridDrawState) {
    const TValuesChannelLayout& l = Grid.Layout();
    // The value column is passed so that it can be drawn in its own way; -1 matches no column when
    // the values are hidden.
    DrawGridCell(Rect, ACol, ARow, l.Font, l.clBackground, l.bShowValue ? l.ValueColumn() : -1);
}

// ------------------------------------------------------------ pointer

void TSpectrumValuesWindow::CaptionPaintBoxMouseMove(TObject* Sender, TShiftState Shift, int X,
                                                     int Y) {
    BorderPanel->SetCursor(crDefault);
    TFloatingValuesWindow::CaptionPaintBoxMouseMove(Sender, Shift, X, Y);
}

// The size and close boxes work alike: the shared Glyph functions handle the press, and each box
// has its own pressed flag that links mouse down, move and up.
void TSpectrumValuesWindow::SizePanelMouseDown(TObject*, TMouseButton Button, TShiftState, int,
                                               int) {
    GlyphPanelDown(SizePanel, SizePaintBox, FSizePressed, Button);
}

void TSpectrumValuesWindow::SizePanelMouseMove(TObject*, TShiftState, int X, int Y) {
    GlyphPanelMove(SizePanel, SizePaintBox, FSizePressed, X, Y);
}

void TSpectrumValuesWindow::SizePanelMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    GlyphPanelUp(SizePanel, SizePaintBox, FSizePressed);
}

void TSpectrumValuesWindow::ClosePanelMouseDown(TObject*, TMouseButton Button, TShiftState, int,
                                                int) {
    GlyphPanelDown(ClosePanel, ClosePaintBox, FClosePressed, Button);
}

void TSpectrumValuesWindow::ClosePanelMouseMove(TObject*, TShiftState, int X, int Y) {
    GlyphPanelMove(ClosePanel, ClosePaintBox, FClosePressed, X, Y);
}

void TSpectrumValuesWindow::ClosePanelMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    GlyphPanelUp(ClosePanel, ClosePaintBox, FClosePressed);
}

// ------------------------------------------------------------ keys

void TSpectrumValuesWindow::FormKeyPress(TObject*, char& Key) {
    const std::string& caption = ConfigBtn->Caption();
    // The first letter of the button's caption is its key, so it changes with the language. It is
    // tested before the digits and has to match in case.
    if (!caption.empty() && Key == caption[0]) {
        Key = 0; // handled once, not again by the grid
        ConfigBtnClick(ConfigBtn);
    } else if (Key >= '1' && Key <= '0' + ChannelCount()) {
        const int n = Key - '0';
        Key = 0;
        // Also a disabled channel's button.
        MeasureChButtonClick(MeasureChButtons[n]);
    }
}

void TSpectrumValuesWindow::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    // The spectrum window's keys work here too.
    if (auto* owner = dynamic_cast<TForm*>(Owner()); owner && owner->OnKeyDown)
        owner->OnKeyDown(owner, Key, Shift);
    // Undoes sideways scrolling, so the first column stays in view.
    StringGrid->SetLeftCol(0);
}

// ------------------------------------------------------------ settings files

uint16_t TSpectrumValuesWindow::SaveValuesWindowSettings(const std::string& FileName) {
    FailedSection.clear();
    FailedKey.clear();
    try {
        TMemIniFile ini(FileName);
        if (SaveValuesWindowSettings(ini) != 0) return 1;
        // The file itself is written here; a failure names the last key.
        ini.UpdateFile();
    } catch (const std::exception&) {
        return 1;
    }
    FailedSection.clear();
    FailedKey.clear();
    return 0;
}

uint16_t TSpectrumValuesWindow::SaveValuesWindowSettings(TCustomIniFile& ini) {
    const std::string P = SectionPrefix();
    FailedSection.clear();
    FailedKey.clear();
    try {
        FailedSection = P + "Common";
        FailedKey = "Active channel";
        ini.WriteInteger(FailedSection, FailedKey, nActiveChannel);
        for (int n = 1; n <= ChannelCount(); ++n) {
            const TValuesChannelLayout& l = Grid.Layouts[n];
            TSpectrumValuesChannelSettings s;
            // Flags are enough to rebuild rows and columns on loading, so counts are not stored;
            // neither are column widths.
            for (int q = 0; q < kSpectrumQuantities; ++q)
                s.Rows[static_cast<size_t>(q)] = l.Shown(static_cast<TSpectrumQuantity>(q));
            s.bShowName = l.bShowName;
            s.bShowValue = l.bShowValue;
            s.bShowUnit = l.bShowUnit;
            s.bCalculateValues = l.bCalculateValues;
            s.bAutoTracking = l.bAutoTracking;
            s.clBackground = static_cast<int32_t>(l.clBackground);
            if (l.Font) {
                s.FontName = l.Font->Name();
                s.FontColor = static_cast<int32_t>(l.Font->Color());
                s.FontStyle = l.Font->Style();
                s.FontSize = l.Font->Size();
            }
            FailedSection = P + "Channel " + std::to_string(n);
            // An empty key means that the channel's section as a whole was being written.
            FailedKey.clear();
            WriteSpectrumValuesChannel(ini, FailedSection, s);
        }
        FailedSection = P + "Common";
        FailedKey = "Full window";
        ini.WriteBool(FailedSection, FailedKey, bFullWindow);
    } catch (const std::exception&) {
        return 1;
    }
    // FailedSection and FailedKey name the last key written until the file
    // itself is written.
    return 0;
}

// Rebuilds channel n from the file by resetting it to one row and one column with everything off,
// then clicking on what was stored. Since the handlers turn a state over, each flag has to be off,
// and calculation on, before its click. Channels must be replayed in ascending order, as each call
// stores the counts of the one before.
void TSpectrumValuesWindow::ReplayChannel(const TCustomIniFile& ini, int n) {
    const TSpectrumValuesChannelSettings s = ReadSpectrumValuesChannel(
        ini, SectionPrefix() + "Channel " + std::to_string(n), ScaledFontSizes[9]);
    // The channel's shape is set up afresh.
    Grid.EmptyRow(0);
    // Still addresses the previously replayed channel, whose counts would be lost because the
    // change of channel here does not go through ShowChannel. Channel 1 has none before it.
    if (n > 1) Grid.SaveCounts();
    nActiveChannel = n;
    Grid.Active = n;
    TValuesChannelLayout& l = Grid.Layout();
    // Rows: the header alone, then the quantities switched on.
    Grid.SetRowCount(1);
    // A leftover mark would swallow the first row switched on. With it cleared, three stored
    // quantities give 1 + 3 = 4 rows.
    l.bSpareRow = false;
    for (int q = 0; q < kSpectrumQuantities; ++q) {
        l.Shown(static_cast<TSpectrumQuantity>(q)) = false;
        QuantityItem(static_cast<TSpectrumQuantity>(q))->SetChecked(false);
    }
    // Calculation is on while the rows are built.
    l.bCalculateValues = true;
    CalculateValueMenuItem->SetChecked(true);
    MirrorGrid();
    for (int q = 0; q < kSpectrumQuantities; ++q)
        if (s.Rows[static_cast<size_t>(q)])
            RowItemClick(QuantityItem(static_cast<TSpectrumQuantity>(q)),
                         static_cast<TSpectrumQuantity>(q));
    // Columns: one, then the columns switched on.
    Grid.SetColCount(1);
    l.bShowName = l.bShowValue = l.bShowUnit = false;
    ShowMeasurementNameMenuItem->SetChecked(false);
    ShowMeasuredValueMenuItem->SetChecked(false);
    ShowMeasurementUnitMenuItem->SetChecked(false);
    MirrorGrid();
    if (s.bShowName) ShowMeasurementNameMenuItemClick(ShowMeasurementNameMenuItem);
    if (s.bShowValue) ShowMeasuredValueMenuItemClick(ShowMeasuredValueMenuItem);
    if (s.bShowUnit) ShowMeasurementUnitMenuItemClick(ShowMeasurementUnitMenuItem);
    // Calculation off when the channel had it off.
    if (!s.bCalculateValues) CalculateValueMenuItemClick(CalculateValueMenuItem);
    // Automatic tracking as the channel had it.
    l.bAutoTracking = false;
    AutoTrackingCursorMenuItem->SetChecked(false);
    if (s.bAutoTracking) AutoTrackingCursorMenuItemClick(AutoTrackingCursorMenuItem);
    // Background colour and font.
    l.clBackground = static_cast<TColor>(s.clBackground);
    // Set after the column clicks, because those run ApplyLanguageTexts, which puts the language's
    // font name into the layouts. A font that is not installed is replaced by Arial.
    if (l.Font) {
        const TStrings& fonts = Screen.Fonts();
        l.Font->SetName(fonts.IndexOf(s.FontName) >= 0 ? s.FontName : std::string("Arial"));
        l.Font->SetColor(static_cast<TColor>(s.FontColor));
        l.Font->SetStyle(s.FontStyle);
        l.Font->SetSize(s.FontSize);
    }
}

// Replays the stored channels in turn and then goes to the one that was active. Returns 1 on an
// exception, with the Failed fields naming the place; channels replayed before it keep their new
// settings.
uint16_t TSpectrumValuesWindow::LoadValuesWindowSettings(const std::string& FileName) {
    const std::string P = SectionPrefix();
    FailedSection.clear();
    FailedKey.clear();
    uint16_t result = 0;
    int32_t wanted = 1;
    bLoading = true;
    try {
        TMemIniFile ini(FileName);
        FailedSection = P + "Common";
        FailedKey = "Active channel";
        wanted = ini.ReadInteger(FailedSection, FailedKey, 1);
        for (int n = 1; n <= ChannelCount(); ++n) {
            FailedSection = P + "Channel " + std::to_string(n);
            FailedKey.clear();
            ReplayChannel(ini, n);
        }
        FailedSection = P + "Common";
        FailedKey = "Full window";
        // SizePanelClick switches between the two states, so it is called only when the stored
        // state differs from the present one.
        if ((ini.ReadInteger(FailedSection, FailedKey, 1) != 0) != bFullWindow)
            SizePanelClick(this);
    } catch (const std::exception&) {
        result = 1;
    }
    bLoading = false;
    if (result != 0) return result;
    FailedSection.clear();
    FailedKey.clear();
    // The last channel's shape is kept; then the channel asked for.
    Grid.SaveCounts();
    const int count = ChannelCount();
    // After the replay the last channel is the active one, and a click on its button would do
    // nothing. With four channels and 4 wanted, the window is therefore put on channel 1 by hand,
    // so that the click below is a real change and refreshes everything. With 2 wanted the click
    // works directly from channel 4.
    if (wanted == count) {
        PullWidths();
        // Stored while the last channel's layout is still active, as ShowChannel would do it.
        Grid.StoreColumnWidths();
        nActiveChannel = 1;
        Grid.Active = 1;
        Grid.SetRowCount(Grid.Layout().lSavedRows);
        Grid.SetColCount(Grid.Layout().lSavedCols);
        Grid.RestoreColumnWidths();
        MeasureChButtons[1]->SetDown(true);
        MirrorGrid();
    }
    // A stored number outside the channel count is ignored, which leaves the last replayed channel
    // active.
    if (wanted >= 1 && wanted <= count) MeasureChButtonClick(MeasureChButtons[wanted]);
    return 0;
}

} // namespace kardeno
