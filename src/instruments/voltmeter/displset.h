// The voltmeter's display settings dialog: the fields of one display record
// (measurement, display value, units, precision, units gain, alarm limits,
// impedance, relative value and the three switches) per tab, one tab per
// display of every measured channel, the tabs along the bottom. The dialog
// edits a working copy of all twelve records taken when it is shown and
// writes the whole records back into the voltmeter on OK; Cancel drops the
// copy. Records are always copied whole.
//
// Frequency and duty cycle can be measured on one channel only: choosing
// either on a channel while a display of another measured channel holds one
// of them puts the measurement list back, without a message. OK switches a
// single-channel mode (channel 1 or 2 alone) to both channels when a display
// of that channel now shows a value that needs the other channel.
//
// With no channel measured the dialog shows channel 1's three displays.
//
// The working copy, its tab map and its rules are the plain class
// TDisplayWorkingCopy over the channel dialog's sources (TChannelSettingsAccess
// for the measure mode and the measured channels, TChannelDriverInfo for the
// channel count); the form moves values between it and its controls. The
// language routine of the voltmeter captions the dialog and its labels and
// fills the measurement, display-value, unit and precision lists.
#pragma once

#include "instruments/voltmeter/chanset.h"
#include "instruments/voltmeter/subvolt.h"
#include "platform/buttons.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"
#include "platform/tabs.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kardeno {

class TNumberEdit;
struct TVoltDisplayGroup;

// --------------------------------------------------------------- rules

// The limits of the number edits and their range labels.
inline constexpr Extended kUnitsGainLimit = 10000;
inline constexpr Extended kValueLimit = 1e7L; // low, high and relative value
inline constexpr Extended kImpedanceMin = 0.00001L;
inline constexpr Extended kImpedanceMax = 20000;

// "(" + minimum + " .. " + maximum + ")": the minimum with minDecimals
// decimals, the maximum with 3: "(0.00001 .. 20000.000)".
std::string NumberRangeText(Extended minimum, Extended maximum, int minDecimals);

// The record a tab shows: channel 1..4 and display 1..3.
struct TDisplayTab {
    int Channel = 1;
    int Display = 1;
    bool operator==(const TDisplayTab&) const = default;
};

// The tabs for the measured channels among 1..channelCount in ascending
// order, displays 1, 2, 3 each; channel 1's three when none is measured.
std::vector<TDisplayTab> DisplayTabMap(const TChannelSettingsAccess& settings, int channelCount);

// The caption of a tab: the display text, a blank, the display number, ","
// and the channel ("Display 2,1" for display 2 of channel 1).
std::string DisplayTabText(std::string_view displayText, TDisplayTab tab);

// The display-value kinds the dialog's list holds for channelCount channels,
// in list order (every kind for a count the language routine knows no list
// for).
std::vector<int> DisplayValueKinds(int channelCount);
// The list item of kind; -1 when the list does not hold it.
int DisplayValueItem(const std::vector<int>& kinds, int kind);
// The kind of list item; keep (the record's kind) for no item or one
// outside the list.
uint8_t DisplayValueKind(const std::vector<int>& kinds, int item, uint8_t keep);

// Frequency and duty cycle, the measurements only one channel may take.
bool IsSingleChannelMeasurement(int measurement);

// A display value of channel c (1 or 2) that needs the other channel of the
// pair: the other channel alone, the combinations and the logarithms.
bool NeedsOtherChannel(int c, int displayValue);

// The measure mode after OK: mCh1 (or mCh2) becomes mCh12 when a display of
// channel 1 (channel 2) needs the other channel; any other mode stays, and so
// does every mode of an instrument with fewer than two channels.
TMeasureMode ModeAfterDisplayChange(TMeasureMode mode,
                                    const TDisplayGrid<TVoltDisplaySettings>& records,
                                    int channelCount);

// The dialog's working copy of the display records and its tab map.
class TDisplayWorkingCopy {
public:
    TDisplayGrid<TVoltDisplaySettings> Records{};
    std::vector<TDisplayTab> Tabs; // tab index -> (channel, display)
    int ChannelCount = 2;

    // The copy taken when the dialog shows: the tab map, and every record of
    // source (whole records).
    void Take(const TChannelSettingsAccess& settings, int channelCount,
              const TDisplayGrid<TVoltDisplaySettings>& source);

    // The record of tab t; the first tab's for t outside the map.
    TVoltDisplaySettings& At(int t);
    TDisplayTab TabAt(int t) const;

    // Whether measurement may be chosen on tab t: not frequency or duty cycle
    // while a display of another channel with tabs holds one of them.
    bool MeasurementAllowed(int t, int measurement) const;

    // Writes the records of channels 1..ChannelCount into target (whole
    // records).
    void WriteBack(TDisplayGrid<TVoltDisplaySettings>& target) const;
};

// ---------------------------------------------------------------- dialog

class TDisplaySettingsDialog : public TForm, public TVoltDialogSources {
public:
    explicit TDisplaySettingsDialog(TComponent* AOwner);
    ~TDisplaySettingsDialog() override;
    const char* ClassName() const override { return "TDisplaySettingsDialog"; }

    TLabel* MeasurementLbl;
    TComboBox* cbMeasurement;
    TLabel* DisplayMeasuredValLbl;
    TComboBox* cbDisplayMeasuredValue;
    TLabel* UnitsOfMeasureLbl;
    TComboBox* cbUnitsOfMeasure;
    TLabel* SignDigitsLbl;
    TComboBox* cbSignDigits;
    TLabel* UnitsGainLbl;
    TNumberEdit* neUnitsGain;
    TLabel* lblUnitsGainRange;
    TLabel* LowValueLbl;
    TNumberEdit* neLowValue;
    TLabel* lblLowRange;
    TLabel* HighValueLbl;
    TNumberEdit* neHighValue;
    TLabel* lblHighRange;
    TLabel* ImpendanceLbl;
    TNumberEdit* neImpedance;
    TLabel* lblImpedanceRange;
    TLabel* RelativeValueLbl;
    TNumberEdit* neRelativeValue;
    TLabel* lblRelativeRange;
    TLabel* RelativeMeasuringLbl;
    TCheckBox* chkRelativeMeasuring;
    TCheckBox* chkShowDisplay;
    TCheckBox* chkShowIndicator;
    TTabSet* DisplayTabSet;
    TBitBtn* OKBtn;
    TBitBtn* CancelBtn;
    TBitBtn* HelpBtn;

    // The working copy and the tab map.
    TDisplayWorkingCopy Work;
    // While false the tab set's change handler does nothing.
    bool bTabChangeEnabled = false;

    // The display controls the dialog's labels follow; by default the
    // voltmeter window's (the other sources: TVoltDialogSources).
    TDisplayGrid<TVoltDisplayGroup>* DisplayControls = nullptr;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void cbMeasurementChange(TObject* Sender);
    void DisplayTabSetChange(TObject* Sender, int NewTab, bool& AllowChange);
    void OKBtnClick(TObject* Sender);
    void WndProc(TMessage& Message) override;

    // The controls into the working record of the tab shown.
    void StoreTab();

private:
    TDisplayGrid<TVoltDisplayGroup>* Controls();
    int ChannelCount();
    // The controls from the working record of tab t.
    void LoadTab(int t);
};

extern TDisplaySettingsDialog* DisplaySettingsDialog;

} // namespace kardeno
