// The spectrum values window: a small floating, stay-on-top window that
// shows, for one channel at a time, the frequencies and levels at the
// spectrum's two measuring cursors, their differences and the channel's
// harmonic distortion.
//
// The grid's shape (rows, columns, widths, the spare row, each channel's
// remembered shape) lives in the plain TSpectrumValuesGrid, which the window
// mirrors into its TStringGrid after every change; the cell texts come from
// FillSpectrumValueCells. Settings files hold the window in the sections
// prefix + "Common" and prefix + "Channel n"; reading replays the menu
// switches, so that rows, columns and check marks come out as if the user had
// chosen them.
#pragma once

#include "core/global.h"
#include "instruments/shared/valueswin.h"
#include "platform/forms.h"
#include "platform/graphics.h"
#include "platform/grids.h"
#include "platform/menus.h"

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

class TApplicationSettings;
class TColorDialog;
class TCustomIniFile;
class TFontDialog;
class TKX520;
class TLanguageTexts;
class TOwnSpeedButton;
class TPaintBox;
class TPanel;
class TSettings;

// ------------------------------------------------------------ the grid model

// The quantities of the grid, in row order from top to bottom.
enum TSpectrumQuantity : uint8_t {
    sqFreqLeft,
    sqFreqRight,
    sqFreqDifference,
    sqVoltLeft,
    sqVoltRight,
    sqVoltDifference,
    sqDistortion
};
inline constexpr int kSpectrumQuantities = 7;

// The columns, in order as far as shown.
enum TSpectrumValuesColumn : uint8_t { scName, scValue, scUnit };

// One channel's choice of rows and columns, and its look.
struct TValuesChannelLayout {
    TColor clBackground = clWhite;
    TFont* Font = nullptr; // owned by the window
    int32_t lCalcOffRows = 1;
    int32_t lSavedRows = 7;
    int32_t lSavedCols = 3;
    int32_t lNameWidth = 120;
    int32_t lValueWidth = 120;
    int32_t lUnitWidth = 120;
    bool bSpareRow = false;
    bool bDistortion = false;
    bool bShowName = true;
    bool bShowValue = true;
    bool bShowUnit = true;
    bool bCalculateValues = true;
    bool bFreqLeft = true, bFreqRight = true, bFreqDifference = true;
    bool bVoltLeft = true, bVoltRight = true, bVoltDifference = true;
    bool bAutoTracking = false;

    bool& Shown(TSpectrumQuantity q);
    bool Shown(TSpectrumQuantity q) const;
    bool& ColumnShown(TSpectrumValuesColumn c);
    int ShownQuantities() const;
    // The value column: 1 when the name is shown, else 0.
    int ValueColumn() const { return bShowName ? 1 : 0; }
};

// The grid of the window as plain data: row 0 the header, the cells, the
// column widths, and each channel's layout with its remembered shape.
class TSpectrumValuesGrid {
public:
    TSpectrumValuesGrid();

    int RowCount() const { return static_cast<int>(FCells.size()); }
    int ColCount() const { return static_cast<int>(FWidths.size()); }
    void SetRowCount(int rows); // at least 1; new cells empty
    void SetColCount(int cols); // at least 1; new columns DefaultWidth wide
    const std::string& Cell(int col, int row) const;
    void SetCell(int col, int row, std::string text);
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    void EmptyRow(int row);
    void EmptyAll();

    TValuesChannelLayout& Layout() { return Layouts[Active]; }
    const TValuesChannelLayout& Layout() const { return Layouts[Active]; }

    // A row switch of the active channel with the menu item's new mark: on
    // takes the spare row or adds one; off removes one, or at a single row
    // empties it and marks it spare.
    void SwitchQuantity(TSpectrumQuantity q, bool on);
    // A column switch: on reuses the single column when the two others are
    // off, else adds one; off remembers the shown widths first and removes
    // the last column, or at a single column empties it.
    void SwitchColumn(TSpectrumValuesColumn c, bool on);
    // Calculation off keeps one row; on gives the header plus one row per
    // shown quantity, every cell empty.
    void SwitchCalculation(bool on);
    // The shown columns' widths into the active layout, and back.
    void StoreColumnWidths();
    void RestoreColumnWidths();
    // The channel switch: the active shape into its layout, then channel n's
    // counts and widths.
    void ShowChannel(int n);
    // Row and column counts into the active layout.
    void SaveCounts();

    TBoundedArray<TValuesChannelLayout, 1, 4> Layouts{};
    int Active = 1;
    static constexpr int DefaultWidth = 120;

private:
    std::vector<std::vector<std::string>> FCells; // [row][col]
    std::vector<int> FWidths;
};

// ------------------------------------------------------------ values

// Scales a value into the unit's SI range: below 1e-6 "n" (so 0 shows with
// "n"), below 1e-3 micro, below 1 "m", from 1e6 "M", from 1000 "k".
void ScaleWithPrefix(std::string& unit, Extended& x);

// The frequency of bin b of N bins up to F on the given horizontal axis.
Extended SpectrumBinFrequency(TSpectrumAxisType axis, int32_t b, int32_t N, Extended F);
// What a frequency read from the spectrum's lines resolves: the line
// spacing at bin b (between b and the next line on a logarithmic axis); a
// band's centre is nominal, three digits. 0 without lines.
Extended SpectrumBinResolution(TSpectrumAxisType axis, int32_t b, int32_t N, Extended F);
// A frequency as the spectrum's read-outs show it: the number with the SI
// prefix of its size and no digit finer than the largest power of ten not
// above the resolution, so that neighbouring lines read apart (six decimals
// of the prefix without a resolution).
struct TFrequencyText {
    std::string Value;  // "998.8", "0"
    std::string Prefix; // "", "k", "M"
};
TFrequencyText SpectrumFrequencyText(double frequency, double resolution);

// A cursor's level from a spectrum entry for sensitivity S: the decibel
// value on a logarithmic scale, else S x 2 x entry / 131071 volts.
Extended SpectrumCursorLevel(bool logarithmic, Extended S, int32_t entry);

// The three voltage cells' numbers (left, right, left - right) for the unit
// factor g and the units offset o (on a logarithmic scale the dB reference:
// 60 for dBmV, 120 for dBuV), as the channel's vertical axis labels them:
// o + g x volts, or levels in dB shifted by 20 log10 g + o; the difference
// takes no offset.
std::array<Extended, 3> SpectrumVoltageValues(bool logarithmic, Extended g, Extended left,
                                              Extended right, Extended o = 0);

// What the cells need besides the grid.
struct TSpectrumValuesTexts {
    std::array<std::string, kSpectrumQuantities> Names; // without "&"
    std::string FrequencyUnit = "Hz";
    std::string VoltageUnit = "V";
    // The unit of a difference of two levels on the decibel scale.
    std::string LevelDifferenceUnit = "dB";
    std::string NotComputable = "---";
    std::string DistortionUnit = "dB";
    // Why there is no distortion when the lines are too coarse for the
    // signal's harmonics (42791).
    std::string MoreLinesNeeded = "more lines needed";
};

// The distortion row's number; no number when none can be computed, with
// whether more lines would give one.
struct TDistortionReading {
    TDistortionReading(std::optional<double> value = std::nullopt, bool moreLinesNeeded = false)
        : Value(value), bMoreLinesNeeded(moreLinesNeeded) {}
    std::optional<double> Value;
    bool bMoreLinesNeeded;
};

struct TSpectrumValuesInput {
    TSpectrumAxisType Axis = atLinear;
    int32_t Bins = 256;
    Extended MaxFrequency = 0;
    bool Logarithmic = false;
    Extended UnitsGain = 1;
    Extended UnitsOffset = 0;
    int Decimals = 3;
    int32_t LeftBin = 10;
    int32_t RightBin = 190;
    Extended LeftValue = 0;
    Extended RightValue = 0;
    // The channel's distortion, asked only when its row and the value column
    // show. Without a number the value reads the not-computable text, and
    // the unit cell (the value cell when no unit shows) says when more lines
    // are needed.
    std::function<TDistortionReading()> Distortion;
};

// The rows of the grid, filled from the last row upwards (distortion, the
// voltage rows, then the frequency rows), each in the shown columns.
void FillSpectrumValueCells(TSpectrumValuesGrid& grid, const TSpectrumValuesInput& in,
                            const TSpectrumValuesTexts& texts);
// Every cell that does not hold it yet gets the disabled text.
void FillDisabledCells(TSpectrumValuesGrid& grid, const std::string& disabled);

// ------------------------------------------------------------ settings sections

struct TSpectrumValuesChannelSettings {
    std::array<bool, kSpectrumQuantities> Rows{};
    bool bShowName = false;
    bool bShowValue = false;
    bool bShowUnit = false;
    bool bCalculateValues = true;
    bool bAutoTracking = false;
    int32_t clBackground = 16777215;
    std::string FontName = "Arial";
    int32_t FontColor = static_cast<int32_t>(clWindowText);
    TFontStyles FontStyle;
    int32_t FontSize = 9;
};

// The keys of a channel section, in the order they are written.
std::span<const std::string_view> SpectrumValuesChannelKeys();
// Erases the section and writes its 17 keys in order.
void WriteSpectrumValuesChannel(TCustomIniFile& ini, const std::string& section,
                                const TSpectrumValuesChannelSettings& s);
// Missing keys take the defaults (fontSize for "Font size"); the font name
// is returned as stored.
TSpectrumValuesChannelSettings
ReadSpectrumValuesChannel(const TCustomIniFile& ini, const std::string& section, int32_t fontSize);

// The section prefix the window uses for a prefix from the texts: cleaned as
// every values window's, and "Spectrum values " when it is empty or its
// sections would be another values window's (taken) or another writer's.
std::string SpectrumValuesSectionPrefix(std::string_view prefix,
                                        std::span<const std::string> taken = {});

// ------------------------------------------------------------ the window

// Where the window takes the live settings, the driver and the texts from;
// missing ones come from the launcher.
struct TSpectrumValuesSources {
    TSettings* Settings = nullptr;
    TApplicationSettings* AppSettings = nullptr;
    TKX520* Driver = nullptr;
    const TLanguageTexts* Texts = nullptr;
};

class TSpectrumValuesWindow : public TFloatingValuesWindow {
public:
    explicit TSpectrumValuesWindow(TComponent* AOwner);
    ~TSpectrumValuesWindow() override;
    const char* ClassName() const override { return "TSpectrumValuesWindow"; }

    // Fonts by language, hint, units, menu captions and header titles, then
    // FillValuesGrid.
    void ApplyLanguageTexts() override;
    // The values of the active channel into the grid.
    void FillValuesGrid();
    void SetChannel(uint16_t index);
    void SetDisabledChannels(int32_t mask);
    // 0, or 1 when the ini file failed (FailedSection and FailedKey tell
    // where).
    uint16_t SaveValuesWindowSettings(const std::string& FileName);
    // The same into a settings file being composed.
    uint16_t SaveValuesWindowSettings(TCustomIniFile& ini);
    uint16_t LoadValuesWindowSettings(const std::string& FileName);
    // The section prefix in use (the set one, sanitised).
    std::string SectionPrefix() const;

    // --- handlers
    void MeasureChButtonClick(TObject* Sender);
    void FrequencyMenuItemClick(TObject* Sender);
    void VoltageMenuItemClick(TObject* Sender);
    void DistortionMenuItemClick(TObject* Sender);
    void CalculateValueMenuItemClick(TObject* Sender);
    void ShowMeasurementNameMenuItemClick(TObject* Sender);
    void ShowMeasuredValueMenuItemClick(TObject* Sender);
    void ShowMeasurementUnitMenuItemClick(TObject* Sender);
    void AutoTrackingCursorMenuItemClick(TObject* Sender);
    void DisplayPopupMenuPopup(TObject* Sender) override;
    void FirstSpecialMeasurementClick(TObject* Sender) { (void)Sender; }
    void DisplayFontMenuItemClick(TObject* Sender);
    void BackgroundColorMenuItemClick(TObject* Sender);
    void ConfigBtnClick(TObject* Sender) override;
    void FormResize(TObject* Sender) override;
    void FormKeyPress(TObject* Sender, char& Key) override;
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) override;
    void CaptionPaintBoxPaint(TObject* Sender);
    void CaptionPaintBoxMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) override;
    void SizePanelMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void SizePanelMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void SizePanelMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void SizePaintBoxPaint(TObject* Sender);
    void ClosePanelMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ClosePanelMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void ClosePanelMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ClosePaintBoxPaint(TObject* Sender);
    void StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);

    // The grid model into the string grid (counts, cells, widths).
    void MirrorGrid();
    // The menu item of a quantity.
    TMenuItem* QuantityItem(TSpectrumQuantity q) const;

    // --- state
    int nActiveChannel = 1;
    bool bAutoTracking = false;
    TNotifyEvent OnAutoTrackingChange;
    int32_t lDisabledChannelMask = 0;
    TBoundedArray<TOwnSpeedButton*, 1, 4> MeasureChButtons{};
    bool bLoading = false;
    std::string sDisabledText = "x Disabled";
    TBoundedArray<std::array<std::string, 10>, 1, 4> sUnitTexts{};
    bool bLogarithmic = false;
    TBoundedArray<Extended, 1, 4> rUnitsGain{{1, 1, 1, 1}};
    TBoundedArray<std::string, 1, 4> sChannelUnit{{"V", "V", "V", "V"}};
    int32_t lLeftCursorBin = 10;
    int32_t lRightCursorBin = 190;
    Extended rMaxFrequency = 0;
    Extended rLeftCursorValue = 0;
    Extended rRightCursorValue = 0;
    std::string sSectionPrefix;
    // Where the last failed save or load stopped.
    std::string FailedSection;
    std::string FailedKey;
    // The names the launcher writes these under.
    Extended& rHighestFrequency = rMaxFrequency;
    bool& bLogAxis = bLogarithmic;
    TBoundedArray<Extended, 1, 4>& UnitsGain = rUnitsGain;
    int& nChannel = nActiveChannel;

    TSpectrumValuesGrid Grid;
    TSpectrumValuesSources Sources;

    // --- components
    TOwnSpeedButton* MeasureCh1Button;
    TMenuItem* FrequencyMenuItem;
    TMenuItem* FrequencyLeftCursorMenuItem;
    TMenuItem* FrequencyRightCursorMenuItem;
    TMenuItem* FrequencyDifferenceMenuItem;
    TMenuItem* VoltageMenuItem;
    TMenuItem* VoltageLeftCursorMenuItem;
    TMenuItem* VoltageRightCursorMenuItem;
    TMenuItem* VoltageDifferenceMenuItem;
    TMenuItem* DistortionMenuItem;
    TMenuItem* SpecialsMenuItem;
    TMenuItem* FirstSpecialMeasurement;
    TMenuItem* AutoTrackingCursorMenuItem;
    TMenuItem* CalculateValueMenuItem;
    TMenuItem* ShowMeasurementNameMenuItem;
    TMenuItem* ShowMeasuredValueMenuItem;
    TMenuItem* ShowMeasurementUnitMenuItem;
    TMenuItem* DisplayFontMenuItem;
    TMenuItem* BackgroundColorMenuItem;

private:
    TSpectrumValuesSources Src() const;
    int ChannelCount() const;
    TValuesChannelLayout& Layout() { return Grid.Layout(); }
    // The string grid's column widths (the user may drag them) into the model.
    void PullWidths();
    void RowItemClick(TMenuItem* item, TSpectrumQuantity q);
    void ColumnItemClick(TMenuItem* item, TSpectrumValuesColumn c);
    void AfterColumnChange();
    void ReplayChannel(const TCustomIniFile& ini, int n);
    TSpectrumValuesTexts CellTexts() const;
};

} // namespace kardeno
