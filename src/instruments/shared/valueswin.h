// The measured-values window of the oscilloscope (Tag 1) and of the transient
// recorder (Tag 3): a grid of the values of one channel between the owner's
// measuring cursors. The owner writes the cursor fields, calls
// CalculateValues and reads the cursor fields back. Each channel keeps its
// own choice of values, columns, font, colour and impedance (ChannelRecords);
// the set of the display mode not in use is parked in YtStore or XYStore.
// Settings files hold the window in the sections SectionPrefix + "Common" and
// SectionPrefix + "Channel n"; reading replays the menu actions, so that rows,
// columns and check marks come out as if the user had chosen them.
#pragma once

#include "core/global.h"
#include "instruments/shared/valcalc.h"
#include "platform/forms.h"
#include "platform/grids.h"
#include "platform/menus.h"

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

class TApplicationSettings;
class TCanvas;
class TColorDialog;
class TCustomIniFile;
class TFont;
class TFontDialog;
class TKX520;
class TLanguageTexts;
class TOwnSpeedButton;
class TPaintBox;
class TPanel;
class TSettings;
class TVoltMeter;

// ------------------------------------------------------------ settings sections

// The keys of the ten voltmeter-type values in the settings files.
inline constexpr std::array<std::string_view, kVoltmeterItemCount> ValuesWindowMeasurementKeys{
    "True RMS", "Peak-Peak", "Mean",  "Maximum",   "Minimum",
    "dBm",      "Power",     "Crest", "Frequency", "Duty cycle"};

// The section "Common" of a values window.
struct TValuesCommonSettings {
    int32_t ActiveChannel = 1;
    bool bFullWindow = true;
    int32_t Left = 0;
    int32_t Top = 0;
};

// What a channel section holds, as read or to be written.
struct TValuesChannelSettings {
    std::array<bool, kVoltmeterItemCount> bVoltmeter{};
    // Items 11..25 in the order of the keys: rise time left/right, sample
    // time left/right/difference, cursor frequency, voltage left/right/
    // difference, slew rate left/right, phase degrees/rad/cos, pulse count.
    std::array<bool, 15> bItems{false, false, true,  true,  true,  false, true, true,
                                true,  false, false, false, false, false, false};
    bool bShowName = true;
    bool bShowValue = true;
    bool bShowUnit = true;
    bool bCalculate = true;
    bool bAutoCorrectPoints = false;
    bool bAutoTrackingCursor = false;
    Extended rImpedance = 600;
    int32_t clBackground = 16777215;
    std::string FontName = "Arial";
    int32_t FontColor = static_cast<int32_t>(clWindowText);
    TFontStyles FontStyle;
    int32_t FontSize = 9;
};
// The items of the keys 11..25, in key order.
inline constexpr std::array<uint8_t, 15> ValuesChannelKeyItems{
    viRiseTimeLeft,         viRiseTimeRight,   viSampleTimeLeft, viSampleTimeRight,
    viSampleTimeDifference, viCursorFrequency, viVoltageLeft,    viVoltageRight,
    viVoltageDifference,    viSlewRateLeft,    viSlewRateRight,  viPhaseDegrees,
    viPhaseRadians,         viPhaseCos,        viPulseCount};

// " BOLD ITALIC" and so on; "" without styles.
std::string ValuesFontStyleText(TFontStyles style);
// The styles named in a text, in any case.
TFontStyles FontStyleOfText(std::string_view text);

void WriteValuesCommonSettings(TCustomIniFile& ini, const std::string& section,
                               const TValuesCommonSettings& common);
TValuesCommonSettings ReadValuesCommonSettings(const TCustomIniFile& ini,
                                               const std::string& section);
// Erases the section and writes its 37 keys in order.
void WriteValuesChannelSettings(TCustomIniFile& ini, const std::string& section,
                                const TValuesChannelSettings& channel);
// Missing keys take the defaults (fontSize for "Font size"); the impedance is
// kept within 1e-5..20000; an impedance that is no number raises
// EConvertError. The font name is returned as stored.
TValuesChannelSettings ReadValuesChannelSettings(const TCustomIniFile& ini,
                                                 const std::string& section, int32_t fontSize);

// The sections of a settings file that are no values window's.
std::span<const std::string_view> ReservedSettingsSections();
// A section prefix cleaned for the settings file: control characters, "[",
// "]" and "=" removed, blanks trimmed from both ends, at most 118 characters.
// When the result is empty, or one of its section names (prefix + "Common",
// prefix + "Channel 1".."Channel 4") equals a reserved section or one of
// taken (compared without regard to case), the fallback is returned.
std::string SanitiseSectionPrefix(std::string_view prefix, std::string_view fallback,
                                  std::span<const std::string> taken = {});

// ------------------------------------------------------------ presentation

// The caption strip's height, and the size of its buttons and panels.
inline constexpr int kValuesStripHeight = 14;
inline constexpr int kValuesButtonSize = 12;

// What the window's layout depends on.
struct TValuesLayoutInput {
    int ClientWidth = 0;
    int RowCount = 7;
    int HeaderFontHeight = -12; // the form's font
    int RecordFontHeight = -12; // the active channel's font
    int GridLineWidth = 1;
    int ChannelCount = 2;
    bool FullWindow = true;
    int StripLeft = 0; // the caption strip's place on the border panel
    int StripTop = 0;
};

// Where everything goes; every place is on the border panel.
struct TValuesLayout {
    bool FixedHeader = false; // row 0 is a fixed row
    int HeaderRowHeight = 0;
    int RowHeight = 0;    // rows 1 and on
    TRect Grid;           // left, top, right, bottom
    int ClientHeight = 0; // of the form
    int StripWidth = 0;
    TPoint ClosePanel;
    TPoint SizePanel;
    int ChannelButtonCount = 0; // buttons placed on the strip
    std::array<TPoint, 4> ChannelButtons{};
    TPoint ConfigBtn;
};

// The layout, with the strip 14 high and the buttons and panels 12 x 12: row
// heights from the fonts (+4), the grid below the strip, the form's client
// height (only the strip when rolled up), the close and size panels at the
// strip's right end, the channel buttons and the configuration button at its
// left end.
TValuesLayout LayValuesWindow(const TValuesLayoutInput& in);

// Widening the window by an edge of the border panel.
enum class TValuesEdge { None, Left, Right };
// The edge within reach of a pointer at x on a panel that wide.
TValuesEdge ValuesEdgeAt(int x, int panelWidth);
// The narrowest the window may become: the configuration button's right edge
// plus three times the spacing of the two panels.
int ValuesMinimumWidth(int configBtnRight, int closePanelLeft, int sizePanelLeft);

struct TValuesWidening {
    TValuesEdge Edge = TValuesEdge::None;
    int Reference = 0; // the pointer's x the last move is measured from
    int Limit = 0;     // the widest the window may become
};
struct TValuesSpan {
    int Left = 0;
    int Width = 0;
    friend bool operator==(const TValuesSpan&, const TValuesSpan&) = default;
};
// One pointer move at x while widening: the window's new left and width,
// kept within the minimum and the limit; the reference moves on.
TValuesSpan WidenValuesWindow(TValuesWidening& drag, int x, TValuesSpan window, int minimumWidth);

// The glyph pixels of the roll-up button (a triangle up while the grid
// shows, down when rolled up) and of the close button (an X two pixels
// thick), each one row lower while the button is pressed.
std::vector<TPoint> SizeGlyphPixels(bool fullWindow, bool pressed);
std::vector<TPoint> CloseGlyphPixels(bool pressed);
// Fills face with the button face colour and sets the pixels, relative to
// its top-left corner, in the window-text colour.
void PaintGlyph(TCanvas* canvas, const TRect& face, const std::vector<TPoint>& pixels);

// Where a cell's text starts: 2 pixels right of the cell's left edge, or
// right-aligned ending 2 pixels left of its right edge; 2 pixels down.
TPoint ValuesCellTextPos(const TRect& cell, int textWidth, bool rightAligned);
// The raised edge of a header cell: a light line from the top right along
// the top and down the left side (MoveTo Light[0], LineTo Light[1], LineTo
// Light[2]) and a dark line along the bottom (Dark[0] to Dark[1]).
struct TValuesHeaderEdge {
    std::array<TPoint, 3> Light{};
    std::array<TPoint, 2> Dark{};
};
TValuesHeaderEdge ValuesHeaderEdge(const TRect& cell);

struct TValuesCellStyle {
    const TFont* Font = nullptr;
    TColor Brush = clWhite;
    TColor Frame = clSilver;
    bool Header = false;       // gets the raised edge
    bool RightAligned = false; // a value cell
};
// One grid cell: the cell enlarged by 1 pixel each side filled and framed,
// the text, and the header's edge.
void DrawValuesCell(TCanvas* canvas, const TRect& cell, const std::string& text,
                    const TValuesCellStyle& style);

// ------------------------------------------------------------ the floating frame

// What the oscilloscope's and the spectrum's values windows share: a
// captionless stay-on-top form; a framed border panel that widens the window
// by its edges; a caption strip that moves it; the roll-up and close buttons
// (a paint box on a small panel each, pressed while the pointer stays on
// them); the values grid, the configuration button and menu, and the font
// and colour dialogs.
class TFloatingValuesWindow : public TForm {
public:
    ~TFloatingValuesWindow() override = default;

    virtual void ApplyLanguageTexts() {}
    virtual void ConfigBtnClick(TObject* Sender) { (void)Sender; }
    virtual void DisplayPopupMenuPopup(TObject* Sender) { (void)Sender; }
    virtual void FormResize(TObject* Sender) { (void)Sender; }
    virtual void FormKeyPress(TObject* Sender, char& Key) {
        (void)Sender;
        (void)Key;
    }
    virtual void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) {
        (void)Sender;
        (void)Key;
        (void)Shift;
    }
    void FormKeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift);
    // The channel's values are shown while OnShow runs (OnChannelChange, the
    // texts, the layout).
    void FormShow(TObject* Sender);
    virtual void FormActivate(TObject* Sender);
    void FormDeactivate(TObject* Sender);

    void CaptionPaintBoxMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                  int Y);
    virtual void CaptionPaintBoxMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void CaptionPaintBoxMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                int Y);
    // Widening by the border panel's left or right edge.
    void BorderPanelMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                              int Y);
    void BorderPanelMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void BorderPanelMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Rolls the window up or down.
    void SizePanelClick(TObject* Sender);
    // Closes the window (the owner's OnClose runs).
    void ClosePanelClick(TObject* Sender);

    TNotifyEvent OnChannelChange;
    bool bFullWindow = true;

    TPanel* BorderPanel;
    TPaintBox* CaptionPaintBox;
    // The values table: name, value and unit per row, row 0 the header.
    TStringGrid* StringGrid;
    TOwnSpeedButton* ConfigBtn;
    TPanel* SizePanel;
    TPaintBox* SizePaintBox;
    TPanel* ClosePanel;
    TPaintBox* ClosePaintBox;
    TFontDialog* FontDialog;
    TColorDialog* BackgroundColorDialog;
    TPopupMenu* DisplayPopupMenu;

protected:
    TFloatingValuesWindow(TComponent* AOwner, const char* name, int gridRows);
    // The form's events to its handlers; called at the end of the derived
    // constructor, once every component exists.
    void WireFormEvents();
    // A menu item with the name, caption and click, added to parent.
    TMenuItem* AddMenuItem(TMenuItem* parent, const char* name, const char* caption,
                           TNotifyEvent click = nullptr);
    // LayValuesWindow applied to the controls, with the active channel's font
    // and background; a resize it causes itself does not run it again.
    void ApplyValuesLayout(const TFont* recordFont, TColor background,
                           const TBoundedArray<TOwnSpeedButton*, 1, 4>& channelButtons,
                           int channelCount, int configGroup);
    // The active or inactive caption bar with the form's caption between the
    // configuration button and the roll-up button, its top at textTop
    // (kCentredCaption: centred).
    static constexpr int kCentredCaption = -1000;
    void PaintCaptionStrip(TApplicationSettings* app, int textTop);
    // One grid cell: the header in the form's font, the others in the
    // channel's font and background; valueColumn is right-aligned.
    void DrawGridCell(const TRect& cell, int col, int row, const TFont* recordFont,
                      TColor background, int valueColumn);
    // After a dialog of the window system closed: the keyboard back in this
    // window, which the window manager may leave to the instrument's window
    // it stays above.
    void TakeKeyboardBack();
    void PaintSizeGlyphBox();
    void PaintCloseGlyphBox();
    // Press tracking of the roll-up and close buttons (X, Y on the paint box).
    void GlyphPanelDown(TPanel* panel, TPaintBox* box, bool& pressed, TMouseButton button);
    void GlyphPanelMove(TPanel* panel, TPaintBox* box, bool pressed, int X, int Y);
    void GlyphPanelUp(TPanel* panel, TPaintBox* box, bool& pressed);

    bool FShowingNow = false;
    bool FSizePressed = false;
    bool FClosePressed = false;

private:
    bool FInResize = false;
    bool FCaptionDragging = false;
    TPoint FDragStart;
    bool FBorderDragging = false;
    TValuesWidening FWidening;
};

// ------------------------------------------------------------ the window

// Where the window takes the live settings, the driver's records, the texts
// and the voltmeter's analysis from; missing ones come from the launcher.
struct TValuesWindowSources {
    TSettings* Settings = nullptr;
    TApplicationSettings* AppSettings = nullptr;
    TKX520* Driver = nullptr;
    const TLanguageTexts* Texts = nullptr;
    TVoltMeter* VoltMeter = nullptr;
};

class TVoltmeterValuesWindow : public TFloatingValuesWindow {
public:
    explicit TVoltmeterValuesWindow(TComponent* AOwner);
    ~TVoltmeterValuesWindow() override;
    const char* ClassName() const override { return "TVoltmeterValuesWindow"; }

    // The refill: RebuildGrid, then ApplyLanguageTexts.
    virtual void FillGrid();

    // --- operations of the owners
    void CalculateValues();
    void ApplyLanguageTexts() override;
    uint16_t SetChannel(uint16_t Channel);
    void EnableChannelButtons(int Mask);
    void SetXYMode(uint8_t Value);
    // 0 on success, 1 when the ini access failed; the ini object is released
    // on every path.
    uint16_t WriteIniSettings(const std::string& FileName);
    // The same into a settings file being composed.
    uint16_t WriteIniSettings(TCustomIniFile& ini);
    uint16_t ReadIniSettings(const std::string& FileName);
    // Sets SectionPrefix through SanitiseSectionPrefix, with the other values
    // windows' sections as taken.
    void SetSectionPrefix(std::string_view prefix);
    // The owner's mark: Tag 1 (oscilloscope) or 3 (recorder), and the section
    // prefix of that instrument's name and the values text.
    void SetOwnerTag(int tag);

    // --- rows, columns and handlers
    void RebuildGrid();
    void StoreColumnWidths();
    void RestoreColumnWidths();
    void ClearFirstColumn();
    void MeasureChButtonClick(TObject* Sender);
    void GlobalMeasurementMenuItemClick(TObject* Sender);
    void AutoCorrectPointsMenuItemClick(TObject* Sender);
    void AutoTrackingCursorMenuItemClick(TObject* Sender);
    void CalculateValueMenuItemClick(TObject* Sender);
    void ShowMeasurementNameMenuItemClick(TObject* Sender);
    void ShowMeasuredValueMenuItemClick(TObject* Sender);
    void ShowMeasurementUnitMenuItemClick(TObject* Sender);
    void DisplayPopupMenuPopup(TObject* Sender) override;
    // Pops the configuration menu up at the button.
    void ConfigBtnClick(TObject* Sender) override;
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) override;
    void FormKeyPress(TObject* Sender, char& Key) override;
    // The window's layout (LayValuesWindow applied); also after every option
    // change. A resize it causes itself does not run it again.
    void FormResize(TObject* Sender) override;

    // --- presentation
    void CaptionPaintBoxPaint(TObject* Sender);
    void PaintSizeGlyph(TObject* Sender);
    void PaintCloseGlyph(TObject* Sender);
    // Press tracking of the roll-up and close buttons (X, Y on the paint box).
    void SizePaintBoxMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                               int Y);
    void SizePaintBoxMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void SizePaintBoxMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ClosePaintBoxMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                int Y);
    void ClosePaintBoxMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void ClosePaintBoxMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                              int Y);
    void StringGridDrawCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    // Column widths are not fitted to the texts.
    void FitColumnWidths() {}
    void ImpendanceMenuItemClick(TObject* Sender);
    void DisplayFontMenuItemClick(TObject* Sender);
    void BackgroundColorMenuItemClick(TObject* Sender);
    void SpecialsMenuItemClick(TObject* Sender) { (void)Sender; }

    // The menu item of a measurement (0..9, 11..31).
    TMenuItem* ItemOf(int item) const;

    // --- state
    uint16_t ActiveChannel = 1;
    int DisabledChannelMask = 0;
    bool bAutoTrackingCursor = false;
    TNotifyEvent OnCursorOptionsChange;
    int32_t LeftCursorIndex = 10;
    int32_t RightCursorIndex = 190;
    Extended LeftCursorVoltage = 0;
    Extended RightCursorVoltage = 0;
    Extended XCursorLeft = 0, XCursorRight = 0, YCursorLower = 0, YCursorUpper = 0;
    Extended SampleFrequency = 0;
    // The name the launcher writes the sample frequency under.
    Extended& rSampleFrequency = SampleFrequency;
    TBoundedArray<Extended, 1, 4> UnitsGain{{1, 1, 1, 1}};
    TDateTime StartMoment = -1.0;
    std::string SectionPrefix;
    uint8_t bXYMode = 0;
    bool bBusy = false;
    uint16_t Decimals = 2;
    std::string DisabledText = "x Disabled";
    std::string OverflowText = "x Overflow";
    TBoundedArray<std::array<std::string, kVoltmeterItemCount>, 1, 4> UnitTexts{};
    TAnalysisResults VoltmeterResults{};
    TValuesRows Rows;
    TBoundedArray<TValuesChannelRecord, 1, 4> ChannelRecords{};
    TBoundedArray<TValuesChannelRecord, 1, 4> YtStore{};
    TBoundedArray<TValuesChannelRecord, 1, 4> XYStore{};
    int32_t YtRowCount = 7;
    int32_t XYRowCount = 7;
    TValuesWindowSources Sources;
    // The settings the shown record was measured with (its length and
    // pre-trigger samples); unset or null: those of Sources.
    std::function<TSettings*()> RecordSettings;

    // --- components
    TOwnSpeedButton* MeasureCh1Button;
    TBoundedArray<TOwnSpeedButton*, 1, 4> ChannelButtons{};
    TMenuItem* MeasurementMenuItem;
    TMenuItem* RMSMenuItem;
    TMenuItem* TimeMenuItem;
    TMenuItem* LeftRiseTimeMenuItem;
    TMenuItem* RightRiseTimeMenuItem;
    TMenuItem* SampleTimeLeftCursorMenuItem;
    TMenuItem* SampleTimeRightCursorMenuItem;
    TMenuItem* SampleTimeDifferenceMenuItem;
    TMenuItem* FrequencyMenuItem;
    TMenuItem* VoltageMenuItem;
    TMenuItem* VoltageLeftCursorMenuItem;
    TMenuItem* VoltageRightCursorMenuItem;
    TMenuItem* VoltageDifferenceMenuItem;
    TMenuItem* XVoltageleftMenuItem;
    TMenuItem* XvoltagerightMenuItem;
    TMenuItem* XVoltagediffMenuItem;
    TMenuItem* YVoltageupperMenuItem;
    TMenuItem* YVoltagelowerMenuItem;
    TMenuItem* YvoltagediffMenuItem;
    TMenuItem* SlewRateMenuItem;
    TMenuItem* LeftSlewRateMenuItem;
    TMenuItem* RightSlewRateMenuItem;
    TMenuItem* PhasedifferenceMenuItem;
    TMenuItem* DegreesMenuItem;
    TMenuItem* RadialsMenuItem;
    TMenuItem* CosPhiMenuItem;
    TMenuItem* CountPulsesMenuItem;
    TMenuItem* SpecialsMenuItem;
    TMenuItem* ImpendanceMenuItem;
    TMenuItem* AutoCorrectPointsMenuItem;
    TMenuItem* AutoTrackingCursorMenuItem;
    TMenuItem* CalculateValueMenuItem;
    TMenuItem* ShowMeasurementNameMenuItem;
    TMenuItem* ShowMeasuredValueMenuItem;
    TMenuItem* ShowMeasurementUnitMenuItem;
    TMenuItem* DisplayFontMenuItem;
    TMenuItem* BackgroundColorMenuItem;

private:
    TValuesWindowSources Src() const;
    int ChannelCount() const;
    TValuesChannelRecord& Record() { return ChannelRecords[ActiveChannel]; }
    // The grid's counts and shown columns' widths into a channel's record.
    void SaveGridShape(int channel);
    void ReplayChannel(const TCustomIniFile& ini, int channel);
    void ColumnItemClick(TMenuItem* item, bool TValuesChannelRecord::*flag, int position);
    void AfterColumnChange();
    void SendKeyToOwner(uint16_t& Key, TShiftState Shift);
    TValuesTexts CellTexts() const;
    // The other forms' styles switched around a dialog.
    void RunWithStyle(TForm* form, TFormStyle style, const std::function<void()>& run);

    TBoundedArray<TMenuItem*, 0, kValuesItemCount - 1> FItems{};
};

} // namespace kardeno
