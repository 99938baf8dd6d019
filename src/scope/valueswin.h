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

#include "app/global.h"
#include "platform/forms.h"
#include "platform/menus.h"
#include "scope/valcalc.h"

#include <span>
#include <string>
#include <string_view>

namespace kardeno {

class TApplicationSettings;
class TCustomIniFile;
class TKX520;
class TLanguageTexts;
class TOwnSpeedButton;
class TSettings;
class TStringGrid;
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

class TVoltmeterValuesWindow : public TForm {
public:
    explicit TVoltmeterValuesWindow(TComponent* AOwner);
    ~TVoltmeterValuesWindow() override;
    const char* ClassName() const override { return "TVoltmeterValuesWindow"; }

    // The refill: RebuildGrid, then ApplyLanguageTexts.
    virtual void FillGrid();

    // --- operations of the owners
    void CalculateValues();
    void ApplyLanguageTexts();
    uint16_t SetChannel(uint16_t Channel);
    void EnableChannelButtons(int Mask);
    void SetXYMode(uint8_t Value);
    // 0 on success, 1 when the ini access failed; the ini object is released
    // on every path.
    uint16_t WriteIniSettings(const std::string& FileName);
    uint16_t ReadIniSettings(const std::string& FileName);
    // Sets SectionPrefix through SanitiseSectionPrefix, with the other values
    // windows' sections as taken.
    void SetSectionPrefix(std::string_view prefix);
    // The owner's mark: Tag 1 (oscilloscope) or 3 (recorder), and the section
    // prefix of that instrument's name and the values text.
    void SetOwnerTag(int tag);
    virtual void FormActivate(TObject* Sender);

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
    void DisplayPopupMenuPopup(TObject* Sender);
    // Pops the configuration menu up at the button.
    virtual void ConfigBtnClick(TObject* Sender);
    // Rolls the window up or down.
    void SizePanelClick(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormKeyUp(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormKeyPress(TObject* Sender, char& Key);
    // The window's layout; drawn by the presentation, nothing until then.
    virtual void FormResize(TObject* Sender) { (void)Sender; }

    // The menu item of a measurement (0..9, 11..31).
    TMenuItem* ItemOf(int item) const;

    // --- state
    uint16_t ActiveChannel = 1;
    int DisabledChannelMask = 0;
    bool bAutoTrackingCursor = false;
    TNotifyEvent OnChannelChange;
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
    bool bFullWindow = true;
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

    // --- components
    TStringGrid* StringGrid;
    TOwnSpeedButton* MeasureCh1Button;
    TBoundedArray<TOwnSpeedButton*, 1, 4> ChannelButtons{};
    TOwnSpeedButton* ConfigBtn;
    TPopupMenu* DisplayPopupMenu;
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

    TBoundedArray<TMenuItem*, 0, kValuesItemCount - 1> FItems{};
    bool FShowingNow = false;
};

} // namespace kardeno
