/*
 * Moves per-channel voltmeter settings between the live sources and a form with one tab per
 * channel. Showing the form fills the working copy through the two access interfaces; control
 * handlers then change that copy for the channel of the current tab, a tab change reloads the
 * controls from it, and OK writes it back. Filling controls can fire the same handlers a user
 * would, so three flags tell program-made changes from user ones. Resetting the held extremes and
 * choosing the input kind of channel 2 bypass the copy and act on live data straight away.
 */
#include "instruments/voltmeter/chanset.h"

#include "components/numedit.h"
#include "core/services.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/voltmeter/subvolt.h"
#include "instruments/voltmeter/voltmeter.h"
#include "platform/keys.h"
#include "platform/messages.h"

#include <algorithm>
#include <cmath>

namespace kardeno {

// Set at the end of the constructor and cleared by the destructor, so it is null until a dialog
// has been built.
TChannelSettingsDialog* ChannelSettingsDialog = nullptr;

// --------------------------------------------------------------- sources

TMeasureMode TLiveChannelSettings::MeasureMode() const {
    // These adapters forward one to one: channel numbers pass through unshifted, and range checks
    // are left to the callers.
    return FSettings.mMeasureMode();
}
void TLiveChannelSettings::SetMeasureMode(TMeasureMode mode) {
    FSettings.SetmMeasureMode(mode);
}
bool TLiveChannelSettings::ChannelMeasureFlag(int c) const {
    return FSettings.bSourceActive()[c];
}
Extended TLiveChannelSettings::GetSensitivity(int c) const {
    return FSettings.GetSensitivity(c);
}
void TLiveChannelSettings::SetSensitivity(int c, Extended volts) {
    FSettings.SetSensitivity(c, volts);
}
bool TLiveChannelSettings::GetAutoRanging(int c) const {
    return FSettings.GetAutoRanging(c);
}
void TLiveChannelSettings::SetAutoRanging(int c, bool on) {
    FSettings.SetAutoRanging(c, on);
}
uint8_t TLiveChannelSettings::GetCoupling(int c) const {
    return FSettings.GetCoupling(c);
}
void TLiveChannelSettings::SetCoupling(int c, uint8_t coupling) {
    FSettings.SetCoupling(c, coupling);
}
Extended TLiveChannelSettings::GetDCLevel(int c) const {
    return FSettings.GetDCLevel(c);
}
void TLiveChannelSettings::SetDCLevel(int c, Extended volts) {
    FSettings.SetDCLevel(c, volts);
}

int TKX520ChannelInfo::ChannelCount() const {
    // The clamp keeps the loops over channels inside the working copy's 1..4 arrays: a driver
    // reporting 0 channels counts as 1, one reporting 6 counts as 4.
    return std::clamp<int>(FDriver.nChannels, 1, 4);
}
bool TKX520ChannelInfo::HasDcLevel() const {
    return FDriver.bHasDCLevel;
}
bool TKX520ChannelInfo::GetAutoRanging(int c) const {
    return FDriver.GetAutoRanging(c);
}
Extended TKX520ChannelInfo::GetDcLevel(int c) const {
    return FDriver.GetDcLevel(c);
}
Extended TKX520ChannelInfo::GetDcLevelLimit(int c) const {
    return FDriver.GetDcLevelLimit(c);
}
uint8_t TKX520ChannelInfo::GetNrSignificantFigures(int c) const {
    return FDriver.GetNrSignificantFigures(c);
}
Extended TKX520ChannelInfo::GetRangeByIndex(int i) const {
    return FDriver.GetRangeByIndex(i);
}

// --------------------------------------------------------------- rules

namespace {

// The tolerance is absolute, not relative to the range, and absorbs rounding differences between a
// stored sensitivity and the driver's figure.
constexpr Extended RangeTolerance = 1e-5L;
// The driver knows input ranges 1..10.
constexpr int LastRangeIndex = 10;

} // namespace

// The automatic item is found by position, so the list must end with it. With 11 items, automatic
// ranging gives item 10, and a sensitivity equal to range 3 gives item 2. An empty list, or a lone
// automatic item while ranging is off, gives nothing.
std::optional<int> InputRangeItem(const TChannelDriverInfo& driver, int itemCount, bool autoRange,
                                  Extended sensitivity) {
    if (itemCount <= 0) return std::nullopt;
    if (autoRange) return itemCount - 1;
    // Two limits apply: itemCount - 2 leaves out the automatic item, and LastRangeIndex stops a
    // longer list from asking the driver for a range past 10. With 13 items the search therefore
    // ends at item 9.
    for (int k = 0; k <= itemCount - 2 && k + 1 <= LastRangeIndex; ++k) {
        const Extended range = driver.GetRangeByIndex(k + 1);
        if (range - RangeTolerance <= sensitivity && sensitivity <= range + RangeTolerance)
            return k;
    }
    return std::nullopt;
}

std::string DCLevelRangeText(Extended limit, int figures) {
    // Clamped before the narrowing, because a negative count cast straight to uint8_t would wrap
    // to a large one (-1 to 255).
    const auto decimals = static_cast<uint8_t>(std::clamp(figures, 0, 18));
    return "(" + FloatToFixed(decimals, -limit) + " .. " + FloatToFixed(decimals, limit) + ")";
}

int TabChannel(int tab) {
    // Covers a tab set with nothing selected too: index -1 gives channel 1, so callers get a valid
    // array index in every case.
    return tab >= 0 && tab <= 3 ? tab + 1 : 1;
}

void ResetHeldMinMax(TDisplayGrid<TVoltDisplaySettings>& records, int c) {
    // A channel outside the grid's 1..4 is ignored rather than indexed.
    if (c < 1 || c > 4) return;
    for (int d = 1; d <= 3; ++d) {
        // The extremes start at opposite ends, so the first reading compared with them can replace
        // both.
        records[c][d].rMaxValue = kHeldMaxReset;
        records[c][d].rMinValue = kHeldMinReset;
        records[c][d].bResetIndicatorRange = true;
    }
}

// The flags come from the low four bits, while ModeByte keeps the whole byte. Mode 5 (binary 0101)
// switches channels 1 and 3 on and 2 and 4 off.
void TChannelWorkingCopy::UnpackMeasureMode(uint8_t mode) {
    ModeByte = mode;
    for (int c = 1; c <= 4; ++c)
        ChannelEnabled[c] = ((mode >> (c - 1)) & 1u) != 0;
}

// The inverse for the low four bits: channels 1 and 3 give 1 | 4 = 5. Higher bits are never set,
// so unpacking a mode and packing it again drops them.
uint8_t TChannelWorkingCopy::PackMeasureMode() const {
    uint8_t mode = 0;
    for (int c = 1; c <= 4; ++c)
        if (ChannelEnabled[c]) mode = static_cast<uint8_t>(mode | (1u << (c - 1)));
    return mode;
}

void TChannelWorkingCopy::Take(const TChannelSettingsAccess& settings,
                               const TChannelDriverInfo& driver) {
    // Has to come before the flags are read: it derives ChannelEnabled from the mode's bits, and
    // the loop below replaces those with the settings' own flags. ModeByte keeps the raw mode
    // until a channel is switched, even where the two differ, as they can for mXY.
    UnpackMeasureMode(static_cast<uint8_t>(settings.MeasureMode()));
    for (int c = 1; c <= 4; ++c)
        ChannelEnabled[c] = settings.ChannelMeasureFlag(c);
    // Channels beyond the driver's count keep whatever the copy held before; Apply skips them by
    // the same count.
    for (int c = 1; c <= driver.ChannelCount(); ++c) {
        ChannelAutoRange[c] = driver.GetAutoRanging(c);
        ChannelSensitivity[c] = settings.GetSensitivity(c);
        ChannelDCLevel[c] = settings.GetDCLevel(c);
        ChannelCoupling[c] = settings.GetCoupling(c);
    }
}

std::optional<bool> TChannelWorkingCopy::MeasureBoxEnabled(int tab) const {
    if (tab < 0 || tab > 3) return std::nullopt;
    // A mode with just this tab's bit means that its channel is the last one measured, and a
    // disabled box keeps it from being unticked. Mode 2 disables the box on tab 1 (1 << 1 = 2) but
    // not on tab 0; mode 3 leaves both enabled.
    return ModeByte != (1u << tab);
}

void TChannelWorkingCopy::ChooseInputRange(int c, int item, int itemCount,
                                           const TChannelDriverInfo& driver) {
    // Drops index -1, which a list without a selection reports, and anything past the end.
    if (item < 0 || item >= itemCount) return;
    if (item == itemCount - 1) {
        ChannelAutoRange[c] = true;
        return;
    }
    // Items count from 0 and driver ranges from 1, so item 0 takes range 1. InputRangeItem uses
    // the same shift in the other direction; the two must stay in step.
    ChannelSensitivity[c] = driver.GetRangeByIndex(item + 1);
    ChannelAutoRange[c] = false;
}

void TChannelWorkingCopy::ChooseCoupling(int c, int item) {
    if (item == 0 || item == 1) ChannelCoupling[c] = static_cast<uint8_t>(item);
}

void TChannelWorkingCopy::EnableChannel(int c, bool measured) {
    ChannelEnabled[c] = measured;
    // Packing and unpacking again brings ModeByte back in line with the flags: with channels 1 and
    // 2 on, switching 2 off leaves ModeByte at 1.
    UnpackMeasureMode(PackMeasureMode());
}

void TChannelWorkingCopy::Apply(TChannelSettingsAccess& settings,
                                const TChannelDriverInfo& driver) const {
    for (int c = 1; c <= driver.ChannelCount(); ++c) {
        // With automatic ranging on, the copy's sensitivity is not written, so the settings keep
        // the range they had.
        if (ChannelAutoRange[c]) {
            settings.SetAutoRanging(c, true);
        } else {
            settings.SetSensitivity(c, ChannelSensitivity[c]);
            settings.SetAutoRanging(c, false);
        }
        settings.SetCoupling(c, ChannelCoupling[c]);
        settings.SetDCLevel(c, ChannelDCLevel[c]);
    }
    // Channels 1 and 2 carry the measure flags in mXY, so repacking the flags turns the copy's
    // mode into the plain two-channel one. That can happen just by showing the dialog, when
    // setting the measure box runs its click handler. Without this return, OK would then end a
    // live mXY nobody meant to leave.
    if (settings.MeasureMode() == mXY && ModeByte == mCh12) return;
    settings.SetMeasureMode(static_cast<TMeasureMode>(ModeByte));
}

// ---------------------------------------------------------------- dialog

namespace {

// The caption stays empty here; the voltmeter's language routine supplies it.
TLabel* NewLabel(TForm* form, const char* name, int left, int top) {
    auto* l = NewChild<TLabel>(form, form, name);
    l->SetLeft(left);
    l->SetTop(top);
    return l;
}

// The shared nonzero group index makes the four buttons exclusive, so pressing one releases the
// others. Tag is what Ch2InputSelectClick converts into the input kind.
TSpeedButton* NewKindSpeedButton(TForm* form, const char* name, int left, const char* caption) {
    auto* b = NewChild<TSpeedButton>(form, form, name);
    b->SetBounds(left, 104, 40, 25);
    b->SetCaption(caption);
    b->SetGroupIndex(1);
    b->SetTag(0);
    return b;
}

} // namespace

// Builds the controls and connects their handlers. Captions and list items are mostly left out,
// because the language routine fills them in; code that uses the lists has to cope with their
// being empty.
TChannelSettingsDialog::TChannelSettingsDialog(TComponent* AOwner) : TForm(AOwner) {
    SetName("ChannelSettingsDialog");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetPosition(poScreenCenter);
    // Lets the form see keys before the focused control does, which FormKeyDown needs to catch
    // Ctrl+Tab wherever the focus is.
    SetKeyPreview(true);
    SetClientWidth(300);
    SetClientHeight(262);

    InputRangeLabel = NewLabel(this, "InputRangeLabel", 8, 12);
    InputRangeComboBox = NewChild<TComboBox>(this, this, "InputRangeComboBox");
    InputRangeComboBox->SetStyle(csDropDownList);
    InputRangeComboBox->SetDropDownCount(13);
    InputRangeComboBox->SetBounds(120, 8, 172, 21);
    InputRangeComboBox->OnChange = [this](TObject* s) { InputRangeComboBoxChange(s); };

    CouplingLabel = NewLabel(this, "CouplingLabel", 8, 44);
    CouplingComboBox = NewChild<TComboBox>(this, this, "CouplingComboBox");
    CouplingComboBox->SetStyle(csDropDownList);
    CouplingComboBox->SetBounds(120, 40, 172, 21);
    CouplingComboBox->OnChange = [this](TObject* s) { CouplingComboBoxChange(s); };

    DCLevelLabel = NewLabel(this, "DCLevelLabel", 8, 76);
    DCLevelNumberEdit = NewChild<TNumberEdit>(this, this, "DCLevelNumberEdit");
    DCLevelNumberEdit->SetBounds(120, 72, 80, 21);
    DCLevelNumberEdit->SetTypeOfNumber(tnExtended);
    DCLevelNumberEdit->SetNumberOfDigits(3);
    DCLevelNumberEdit->SetWhenInvalidNumber(tnNearestRange);
    DCLevelNumberEdit->OnChange = [this](TObject* s) { DCLevelNumberEditChange(s); };
    DCLevelRangeLabel = NewLabel(this, "DCLevelRangeLabel", 206, 76);

    // The input kind of channel 2; built hidden with Tag 0 like the rest of
    // the row, Tags 1..3 give the other kinds where the row is offered.
    BncBtn = NewKindSpeedButton(this, "BncBtn", 120, "Ch2");
    BncBtn->SetDown(true);
    VoltBtn = NewKindSpeedButton(this, "VoltBtn", 160, "V");
    AmpBtn = NewKindSpeedButton(this, "AmpBtn", 200, "A");
    OhmBtn = NewKindSpeedButton(this, "OhmBtn", 240, "");
    for (TSpeedButton* b : {BncBtn, VoltBtn, AmpBtn, OhmBtn})
        b->OnClick = [this](TObject* s) { Ch2InputSelectClick(s); };

    EnableChMeasure = NewChild<TCheckBox>(this, this, "EnableChMeasure");
    EnableChMeasure->SetBounds(8, 171, 180, 17);
    EnableChMeasure->OnClick = [this](TObject* s) { EnableChMeasureClick(s); };
    ResetMinMaxButton = NewChild<TButton>(this, this, "ResetMinMaxButton");
    ResetMinMaxButton->SetBounds(8, 201, 180, 25);
    ResetMinMaxButton->OnClick = [this](TObject* s) { ResetMinMaxButtonClick(s); };

    OKBtn = NewKindButton(this, this, "OKBtn", bkOK);
    OKBtn->SetBounds(212, 136, 80, 25);
    OKBtn->OnClick = [this](TObject* s) { OKBtnClick(s); };
    CancelBtn = NewKindButton(this, this, "CancelBtn", bkCancel);
    CancelBtn->SetBounds(212, 168, 80, 25);
    CancelBtn->OnClick = [this](TObject* s) { CancelBtnClick(s); };
    HelpBtn = NewKindButton(this, this, "HelpBtn", bkHelp);
    HelpBtn->SetBounds(212, 104, 80, 25);
    HelpBtn->SetVisible(false);

    TabSet = NewChild<TTabSet>(this, this, "TabSet");
    TabSet->SetAlign(alBottom);
    TabSet->SetHeight(25);
    // The language routine puts one tab per channel.
    TabSet->Tabs()->Add("Ch1");
    // Selected before OnChange is connected, so TabSetChange does not run during construction.
    TabSet->SetTabIndex(0);
    TabSet->OnChange = [this](TObject* s, int tab, bool& allow) { TabSetChange(s, tab, allow); };

    // Connected once all the controls exist, since these handlers use the control pointers without
    // checking them.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) {
        FormKeyDown(s, key, shift);
    };
    ChannelSettingsDialog = this;
}

TChannelSettingsDialog::~TChannelSettingsDialog() {
    // A dialog built later has taken over the pointer; destroying the earlier one must not clear
    // it.
    if (ChannelSettingsDialog == this) ChannelSettingsDialog = nullptr;
}

// A source set from outside wins. Otherwise the wrapper is kept between calls and rebuilt when the
// launcher's settings object is a different one, since it holds a reference to its target. The
// dialog owns the wrapper and a rebuild destroys the old one, so callers fetch the pointer afresh
// instead of storing it.
TChannelSettingsAccess* TVoltDialogSources::Settings() {
    if (SettingsAccess) return SettingsAccess;
    TLauncherServices* services = LauncherServices();
    if (!services || !services->Setting) return nullptr;
    if (!FLiveSettings || &FLiveSettings->Target() != services->Setting)
        FLiveSettings = std::make_unique<TLiveChannelSettings>(*services->Setting);
    return FLiveSettings.get();
}

// Works like Settings(), with the wrapper tied to the launcher's current hardware object.
const TChannelDriverInfo* TVoltDialogSources::Driver() {
    if (DriverInfo) return DriverInfo;
    TLauncherServices* services = LauncherServices();
    if (!services || !services->Hardware) return nullptr;
    if (!FDriverInfo || &FDriverInfo->Target() != services->Hardware)
        FDriverInfo = std::make_unique<TKX520ChannelInfo>(*services->Hardware);
    return FDriverInfo.get();
}

TDisplayGrid<TVoltDisplaySettings>* TVoltDialogSources::Records() {
    if (DisplayRecords) return DisplayRecords;
    // Null without a voltmeter window, in which case the reset button does nothing.
    return VoltMeter ? &VoltMeter->DisplaySettings() : nullptr;
}

int TChannelSettingsDialog::CurrentChannel() const {
    return TabChannel(TabSet->TabIndex());
}

void TChannelSettingsDialog::FormCreate(TObject*) {
    // The input-kind row is not offered: the check box and the reset button
    // move up into its place.
    SetClientHeight(229);
    EnableChMeasure->SetTop(138);
    ResetMinMaxButton->SetTop(168);
    for (TSpeedButton* b : {BncBtn, VoltBtn, OhmBtn, AmpBtn})
        b->SetVisible(false);
    Font()->SetSize(ScaledFontSizes[9]);
    TabSet->Font()->SetSize(ScaledFontSizes[9]);
    const TChannelDriverInfo* driver = Driver();
    if (!driver) return;
    // Hiding the edit goes together with the check in DCLevelNumberEditChange, which then ignores
    // its values.
    if (!driver->HasDcLevel()) {
        DCLevelLabel->SetVisible(false);
        DCLevelNumberEdit->SetVisible(false);
        DCLevelRangeLabel->SetVisible(false);
    }
    if (driver->ChannelCount() == 1) {
        // Index 1 is the second tab. The count check matters because the constructor adds a single
        // tab and the language routine may not have added more.
        if (TabSet->Tabs()->Count() > 1) TabSet->Tabs()->Delete(1);
        EnableChMeasure->SetVisible(false);
    }
}

void TChannelSettingsDialog::SelectRange(bool autoRange, Extended sensitivity) {
    const TChannelDriverInfo* driver = Driver();
    if (!driver) return;
    // The list's own item count is passed on, so the automatic item is found however many ranges
    // the list holds.
    if (std::optional<int> item =
            InputRangeItem(*driver, InputRangeComboBox->Items()->Count(), autoRange, sensitivity))
        InputRangeComboBox->SetItemIndex(*item);
}

void TChannelSettingsDialog::FillDCLevel(int c, Extended value) {
    const TChannelDriverInfo* driver = Driver();
    if (!driver) return;
    const Extended limit = driver->GetDcLevelLimit(c);
    // Zero fits any range symmetric about it, so the edit never holds the previous channel's value
    // against the new bounds. Going from 3 within -4..4 to a limit of 0.4, for example, 3 would
    // lie outside as soon as the maximum changed. The real value goes in last, once both bounds
    // are right.
    DCLevelNumberEdit->SetValue(0);
    DCLevelNumberEdit->SetMaxValue(limit);
    DCLevelNumberEdit->SetMinValue(-limit);
    DCLevelNumberEdit->SetValue(value);
    DCLevelRangeLabel->SetCaption(DCLevelRangeText(limit, driver->GetNrSignificantFigures(c)));
}

// Disables the controls without touching the working copy, so a channel switched off keeps its
// values and OK still writes them.
void TChannelSettingsDialog::FollowMeasureBox() {
    const bool on = EnableChMeasure->Checked();
    InputRangeComboBox->SetEnabled(on);
    CouplingComboBox->SetEnabled(on);
    DCLevelNumberEdit->SetEnabled(on);
    ResetMinMaxButton->SetEnabled(on);
}

void TChannelSettingsDialog::FormShow(TObject*) {
    std::string name = Font()->Name();
    if (TLauncherServices* services = LauncherServices();
        services && services->asApplicationSetting)
        ProportionalFontName(services->asApplicationSetting->lAppLanguage(), name);
    Font()->SetName(name);
    TabSet->Font()->SetName(name);

    TChannelSettingsAccess* settings = Settings();
    const TChannelDriverInfo* driver = Driver();
    // Returns before bFillingControls is set; leaving with it set would block every later tab
    // change.
    if (!settings || !driver) return;
    // Makes TabSetChange return at once, so selecting tab 0 below does not fill the controls a
    // second time.
    bFillingControls = true;
    SetActiveControl(OKBtn);
    Work.Take(*settings, *driver);
    // Done before channel 1's controls are filled, because the handlers they trigger store into
    // the channel of the current tab.
    if (TabSet->Tabs()->Count() > 0) TabSet->SetTabIndex(0);

    SelectRange(settings->GetAutoRanging(1), settings->GetSensitivity(1));
    // A change of the box runs its click handler: the mode follows the flags.
    EnableChMeasure->SetChecked(Work.ChannelEnabled[1]);
    // Same rule as MeasureBoxEnabled for tab 0. It follows the setting of the box because the
    // click handler may have repacked ModeByte.
    EnableChMeasure->SetEnabled(Work.ModeByte != mCh1);
    // Every value the edit takes is recorded, so channel 1's DC level ends as
    // the driver's.
    FillDCLevel(1, driver->GetDcLevel(1));
    // Any nonzero coupling shows as item 1.
    CouplingComboBox->SetItemIndex(settings->GetCoupling(1) != 0 ? 1 : 0);
    bFillingControls = false;
}

void TChannelSettingsDialog::TabSetChange(TObject*, int NewTab, bool&) {
    if (bFillingControls) return;
    // Taken from NewTab and not from CurrentChannel(), which reads the tab set's own index:
    // Ch2InputSelectClick passes tab 1 whichever tab is showing.
    const int c = TabChannel(NewTab);
    // Keeps DCLevelNumberEditChange from recording. FillDCLevel sets 0 and then the new value, and
    // both could otherwise land in the channel CurrentChannel() names, which need not be the one
    // being loaded.
    FFillingTab = true;
    SelectRange(Work.ChannelAutoRange[c], Work.ChannelSensitivity[c]);
    CouplingComboBox->SetItemIndex(Work.ChannelCoupling[c] != 0 ? 1 : 0);
    FillDCLevel(c, Work.ChannelDCLevel[c]);
    FFillingTab = false;
    // Likewise for the box: its click handler would store this channel's flag under
    // CurrentChannel() and repack the mode.
    bSettingCheckBox = true;
    EnableChMeasure->SetChecked(Work.ChannelEnabled[c]);
    bSettingCheckBox = false;
    if (std::optional<bool> enabled = Work.MeasureBoxEnabled(NewTab))
        EnableChMeasure->SetEnabled(*enabled);
    // Called directly because the click handler that normally does this was held back above.
    FollowMeasureBox();
}

void TChannelSettingsDialog::InputRangeComboBoxChange(TObject*) {
    if (const TChannelDriverInfo* driver = Driver())
        Work.ChooseInputRange(CurrentChannel(), InputRangeComboBox->ItemIndex(),
                              InputRangeComboBox->Items()->Count(), *driver);
}

void TChannelSettingsDialog::CouplingComboBoxChange(TObject*) {
    Work.ChooseCoupling(CurrentChannel(), CouplingComboBox->ItemIndex());
}

void TChannelSettingsDialog::DCLevelNumberEditChange(TObject*) {
    if (FFillingTab) return;
    // Without the feature the edit is hidden and the settings' level stays.
    const TChannelDriverInfo* driver = Driver();
    if (!driver || !driver->HasDcLevel()) return;
    Work.ChannelDCLevel[CurrentChannel()] = DCLevelNumberEdit->Value();
}

void TChannelSettingsDialog::EnableChMeasureClick(TObject*) {
    if (bSettingCheckBox) return;
    // The box's own enabled state needs no update here: MeasureBoxEnabled is applied whenever a
    // tab is loaded, and unticking this channel cannot make it the only one measured.
    Work.EnableChannel(CurrentChannel(), EnableChMeasure->Checked());
    FollowMeasureBox();
}

void TChannelSettingsDialog::ResetMinMaxButtonClick(TObject*) {
    if (TDisplayGrid<TVoltDisplaySettings>* records = Records())
        ResetHeldMinMax(*records, CurrentChannel());
}

void TChannelSettingsDialog::OKBtnClick(TObject*) {
    // Both sources are looked up again, so the copy goes to the objects current at this moment; if
    // either is gone, nothing is written.
    TChannelSettingsAccess* settings = Settings();
    const TChannelDriverInfo* driver = Driver();
    if (settings && driver) Work.Apply(*settings, *driver);
}

void TChannelSettingsDialog::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    if (Key != VK_TAB || !Shift.Contains(ssCtrl)) return;
    const int count = TabSet->Tabs()->Count();
    if (count == 0) return;
    const int tab = TabSet->TabIndex();
    // Steps wrap at both ends. With four tabs, Ctrl+Tab on tab 3 goes to 0 and Ctrl+Shift+Tab on
    // tab 0 goes to 3. With no tab selected (-1), forward gives 0 and backward gives the last.
    const int next = Shift.Contains(ssShift) ? (tab <= 0 ? count - 1 : tab - 1)
                                             : (tab + 1 >= count ? 0 : tab + 1);
    TabSet->SetTabIndex(next);
    // Marks the key as handled, so it does not also move the focus.
    Key = 0;
}

// Writes the chosen kind straight into the live settings, so it takes effect without OK and Cancel
// does not take it back.
void TChannelSettingsDialog::Ch2InputSelectClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    TLauncherServices* services = LauncherServices();
    if (!button || !services || !services->Setting) return;
    TSettings& live = *services->Setting;
    const auto tag = button->Tag();
    // Keeps the cast below within the four kinds the Tags stand for.
    if (tag < 0 || tag > 3) return;
    const auto kind = static_cast<TCh2MeasureMode>(tag);
    live.SetAVOMeasureMode(kind);
    const bool coupling = kind != OhmMeasure;
    const bool dcLevel = kind == VoltMeasure || kind == ScopeMeasure;
    CouplingLabel->SetEnabled(coupling);
    CouplingComboBox->SetEnabled(coupling);
    DCLevelLabel->SetEnabled(dcLevel);
    DCLevelNumberEdit->SetEnabled(dcLevel);
    // Comes before an item is selected, since the voltmeter's language routine is what fills the
    // range list.
    if (VoltMeter) VoltApplyLanguage(VoltMeter);
    if (live.GetAutoRanging(2)) {
        // The sensitivity is ignored with automatic ranging, so 0 is just a filler.
        SelectRange(true, 0);
    } else if (kind == OhmMeasure) {
        // The stored ohm range counts from 1 and list items from 0: ranges 1..9 select items 0..8,
        // and any other value leaves the selection alone.
        const int item = static_cast<int>(live.OhmMeterSens()) - 1;
        if (item >= 0 && item <= 8) InputRangeComboBox->SetItemIndex(item);
    } else if (kind == AmpMeasure) {
        // Same shift for the ampere ranges, of which 1..3 select items 0..2.
        const int item = static_cast<int>(live.AmpMeterSens()) - 1;
        if (item >= 0 && item <= 2) InputRangeComboBox->SetItemIndex(item);
    } else {
        SelectRange(false, live.GetSensitivity(2));
    }
    // Needed just to fill the reference parameter; TabSetChange neither reads nor changes it.
    bool allow = true;
    TabSetChange(TabSet, 1, allow);
}

void TChannelSettingsDialog::WndProc(TMessage& Message) {
    // The base class runs first because it sets Message.Result; the flags are then added with OR,
    // which keeps the bits it returned.
    TForm::WndProc(Message);
    // The dialog takes Tab and every key itself, so Ctrl+Tab reaches the
    // key handler.
    if (Message.Msg == WM_GETDLGCODE) Message.Result |= DLGC_WANTTAB | DLGC_WANTALLKEYS;
}

} // namespace kardeno
