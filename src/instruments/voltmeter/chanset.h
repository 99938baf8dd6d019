// The voltmeter's channel settings dialog: for every channel of the
// instrument whether it is measured, its input range or automatic ranging,
// its coupling and its DC level, one tab per channel at the bottom. The
// dialog edits a working copy taken when it is shown and writes it into the
// live settings on OK; Cancel drops it. Resetting the held minimum and
// maximum acts at once on the voltmeter's display records and is not undone
// by Cancel.
//
// The working copy and its rules are the plain class TChannelWorkingCopy
// over two small interfaces, the settings it reads and writes
// (TChannelSettingsAccess) and what it asks of the driver
// (TChannelDriverInfo); the form only moves values between it and its
// controls. The language routine of the voltmeter captions the dialog and
// fills its tabs (one per channel), its input-range list (one item per
// input range, then the automatic item) and its coupling list (AC, DC).
#pragma once

#include "core/global.h"
#include "instruments/voltmeter/voltanalysis.h"
#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"
#include "platform/tabs.h"

#include <memory>
#include <optional>
#include <string>

namespace kardeno {

class TNumberEdit;
class TKX520;
class TSettings;

// --------------------------------------------------------------- sources

// The measurement settings the dialog reads and writes; channels 1..4.
class TChannelSettingsAccess {
public:
    virtual ~TChannelSettingsAccess() = default;
    virtual TMeasureMode MeasureMode() const = 0;
    virtual void SetMeasureMode(TMeasureMode mode) = 0;
    // Channel c takes part in the measure mode (mXY counts channels 1 and 2).
    virtual bool ChannelMeasureFlag(int c) const = 0;
    virtual Extended GetSensitivity(int c) const = 0;
    virtual void SetSensitivity(int c, Extended volts) = 0;
    virtual bool GetAutoRanging(int c) const = 0;
    virtual void SetAutoRanging(int c, bool on) = 0;
    virtual uint8_t GetCoupling(int c) const = 0;
    virtual void SetCoupling(int c, uint8_t coupling) = 0;
    virtual Extended GetDCLevel(int c) const = 0;
    virtual void SetDCLevel(int c, Extended volts) = 0;
};

// What the dialog asks of the instrument driver.
class TChannelDriverInfo {
public:
    virtual ~TChannelDriverInfo() = default;
    virtual int ChannelCount() const = 0;
    virtual bool HasDcLevel() const = 0;
    virtual bool GetAutoRanging(int c) const = 0;
    virtual Extended GetDcLevel(int c) const = 0;
    virtual Extended GetDcLevelLimit(int c) const = 0;
    virtual uint8_t GetNrSignificantFigures(int c) const = 0;
    // Full scale of input range i (range item k is range k + 1).
    virtual Extended GetRangeByIndex(int i) const = 0;
};

// The live settings through their setters (each notifies on its own).
class TLiveChannelSettings : public TChannelSettingsAccess {
public:
    explicit TLiveChannelSettings(TSettings& settings) : FSettings(settings) {}
    const TSettings& Target() const { return FSettings; }
    TMeasureMode MeasureMode() const override;
    void SetMeasureMode(TMeasureMode mode) override;
    bool ChannelMeasureFlag(int c) const override;
    Extended GetSensitivity(int c) const override;
    void SetSensitivity(int c, Extended volts) override;
    bool GetAutoRanging(int c) const override;
    void SetAutoRanging(int c, bool on) override;
    uint8_t GetCoupling(int c) const override;
    void SetCoupling(int c, uint8_t coupling) override;
    Extended GetDCLevel(int c) const override;
    void SetDCLevel(int c, Extended volts) override;

private:
    TSettings& FSettings;
};

// The instrument driver; the channel count is kept within 1..4.
class TKX520ChannelInfo : public TChannelDriverInfo {
public:
    explicit TKX520ChannelInfo(const TKX520& driver) : FDriver(driver) {}
    const TKX520& Target() const { return FDriver; }
    int ChannelCount() const override;
    bool HasDcLevel() const override;
    bool GetAutoRanging(int c) const override;
    Extended GetDcLevel(int c) const override;
    Extended GetDcLevelLimit(int c) const override;
    uint8_t GetNrSignificantFigures(int c) const override;
    Extended GetRangeByIndex(int i) const override;

private:
    const TKX520& FDriver;
};

// --------------------------------------------------------------- rules

// The input-range item for a channel in a list of itemCount items (the
// last one automatic): the last item with automatic ranging, else the first
// item k (0 .. itemCount - 2) whose range GetRangeByIndex(k + 1) lies within
// 1e-5 of sensitivity; nothing when none does.
std::optional<int> InputRangeItem(const TChannelDriverInfo& driver, int itemCount, bool autoRange,
                                  Extended sensitivity);

// "(-limit .. limit)" with figures decimals each: "(-4.0 .. 4.0)".
std::string DCLevelRangeText(Extended limit, int figures);

// The channel a tab shows: tab + 1 for tabs 0..3, channel 1 for any other.
int TabChannel(int tab);

// Held maximum and minimum of channel c's three displays restarted: maximum
// at the most negative Extended, minimum at the most positive, and the
// indicator scale recomputed at the next update.
void ResetHeldMinMax(TDisplayGrid<TVoltDisplaySettings>& records, int c);

// The dialog's working copy of the channel settings.
class TChannelWorkingCopy {
public:
    uint8_t ModeByte = 0; // the measure mode being edited
    TBoundedArray<bool, 1, 4> ChannelEnabled{};
    TBoundedArray<Extended, 1, 4> ChannelSensitivity{};
    TBoundedArray<Extended, 1, 4> ChannelDCLevel{};
    TBoundedArray<uint8_t, 1, 4> ChannelCoupling{}; // 0 AC, 1 DC
    TBoundedArray<bool, 1, 4> ChannelAutoRange{};

    // ModeByte := mode, ChannelEnabled[c] := bit c - 1 of mode.
    void UnpackMeasureMode(uint8_t mode);
    // Bit c - 1 for every enabled channel c.
    uint8_t PackMeasureMode() const;

    // The copy taken when the dialog shows: the mode and the measure flags
    // (mXY sets those of channels 1 and 2), and for the driver's channels the
    // driver's auto-ranging flag and the settings' range, DC level and
    // coupling.
    void Take(const TChannelSettingsAccess& settings, const TChannelDriverInfo& driver);

    // Whether the measure box of tab shows enabled: not when its channel is
    // the only one measured; nothing for tabs beyond 0..3 (left as it is).
    std::optional<bool> MeasureBoxEnabled(int tab) const;

    // Input-range item chosen for channel c in a list of itemCount items:
    // the last switches on automatic ranging (the range is kept), any other
    // sets that range and switches it off.
    void ChooseInputRange(int c, int item, int itemCount, const TChannelDriverInfo& driver);
    // Coupling item 0 (AC) or 1 (DC); other items change nothing.
    void ChooseCoupling(int c, int item);
    // Channel c measured or not; the mode follows the four flags.
    void EnableChannel(int c, bool measured);

    // Writes the copy, channel by channel for the driver's channels: automatic
    // ranging, or the range and then ranging off; then coupling and DC
    // level. Then the mode: a live mXY stays when ModeByte is mCh12.
    void Apply(TChannelSettingsAccess& settings, const TChannelDriverInfo& driver) const;
};

// ---------------------------------------------------------------- dialog

// Where the voltmeter's settings dialogs read and write: the sources a test
// sets, else the launcher's live settings and driver and the voltmeter
// window's display records (null while there are none).
class TVoltDialogSources {
public:
    TChannelSettingsAccess* SettingsAccess = nullptr;
    const TChannelDriverInfo* DriverInfo = nullptr;
    TDisplayGrid<TVoltDisplaySettings>* DisplayRecords = nullptr;

protected:
    TChannelSettingsAccess* Settings();
    const TChannelDriverInfo* Driver();
    TDisplayGrid<TVoltDisplaySettings>* Records();

private:
    std::unique_ptr<TLiveChannelSettings> FLiveSettings;
    std::unique_ptr<TKX520ChannelInfo> FDriverInfo;
};

class TChannelSettingsDialog : public TForm, public TVoltDialogSources {
public:
    explicit TChannelSettingsDialog(TComponent* AOwner);
    ~TChannelSettingsDialog() override;
    const char* ClassName() const override { return "TChannelSettingsDialog"; }

    TLabel* InputRangeLabel;
    TComboBox* InputRangeComboBox;
    TLabel* CouplingLabel;
    TComboBox* CouplingComboBox;
    TLabel* DCLevelLabel;
    TNumberEdit* DCLevelNumberEdit;
    TLabel* DCLevelRangeLabel;
    TCheckBox* EnableChMeasure;
    TButton* ResetMinMaxButton;
    TTabSet* TabSet;
    TBitBtn* OKBtn;
    TBitBtn* CancelBtn;
    TBitBtn* HelpBtn;
    // The input kind of channel 2 (hidden; Tags 0 volt, 1 ohm, 2 ampere,
    // 3 the oscilloscope input).
    TSpeedButton* BncBtn;
    TSpeedButton* VoltBtn;
    TSpeedButton* AmpBtn;
    TSpeedButton* OhmBtn;

    // The working copy (ModeByte, ChannelEnabled, ...).
    TChannelWorkingCopy Work;
    bool bFillingControls = false; // FormShow fills the controls
    bool bSettingCheckBox = false; // TabSetChange sets the measure box

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void TabSetChange(TObject* Sender, int NewTab, bool& AllowChange);
    void InputRangeComboBoxChange(TObject* Sender);
    void CouplingComboBoxChange(TObject* Sender);
    void DCLevelNumberEditChange(TObject* Sender);
    void EnableChMeasureClick(TObject* Sender);
    void ResetMinMaxButtonClick(TObject* Sender);
    void OKBtnClick(TObject* Sender);
    void CancelBtnClick(TObject* Sender) { (void)Sender; }
    void Ch2InputSelectClick(TObject* Sender);
    void WndProc(TMessage& Message) override;

    void UnpackMeasureMode(uint8_t mode) { Work.UnpackMeasureMode(mode); }
    uint8_t PackMeasureMode() const { return Work.PackMeasureMode(); }

private:
    // The channel of the tab shown.
    int CurrentChannel() const;
    // The range list on item for channel c (no match: unchanged).
    void SelectRange(bool autoRange, Extended sensitivity);
    // The DC-level edit's bounds for channel c, its value and range label.
    void FillDCLevel(int c, Extended value);
    // The controls that follow the measure box.
    void FollowMeasureBox();

    bool FFillingTab = false; // TabSetChange fills the controls
};

extern TChannelSettingsDialog* ChannelSettingsDialog;

} // namespace kardeno
