/*
 * Copies the voltmeter's display records into a working copy, lets the user edit them one tab at a
 * time and puts them back on OK. FormShow takes the copy, rebuilds the tabs and loads the first
 * one. From then on a tab change stores the controls into the old tab's record before it loads the
 * new one, so the controls hold the latest edits of the shown tab only. OKBtnClick stores that
 * last tab, writes the copy back, then refreshes the display captions and the measure mode from
 * the written records. The free functions and TDisplayWorkingCopy hold the rules and touch no
 * control.
 */
#include "instruments/voltmeter/displset.h"

#include "components/numedit.h"
#include "components/voltdisp.h"
#include "core/global.h"
#include "core/services.h"
#include "instruments/voltmeter/voltmeter.h"
#include "platform/keys.h"
#include "platform/messages.h"

#include <algorithm>

namespace kardeno {

// Set at the end of the constructor and cleared by the destructor of the dialog it points to. A
// dialog created later takes the pointer over.
TDisplaySettingsDialog* DisplaySettingsDialog = nullptr;

// --------------------------------------------------------------- rules

std::string NumberRangeText(Extended minimum, Extended maximum, int minDecimals) {
    // The clamp comes before the narrowing cast: -1 cast directly to uint8_t would ask for 255
    // decimals.
    const auto decimals = static_cast<uint8_t>(std::clamp(minDecimals, 0, 18));
    return "(" + FloatToFixed(decimals, minimum) + " .. " + FloatToFixed(3, maximum) + ")";
}

// The result is never empty, so tab 0 exists after every Take. With two channels and only channel
// 2 measured it is {2,1}, {2,2}, {2,3}. A count of 0 is raised to 1, and one above 4 is cut to 4.
std::vector<TDisplayTab> DisplayTabMap(const TChannelSettingsAccess& settings, int channelCount) {
    std::vector<TDisplayTab> tabs;
    for (int c = 1; c <= std::clamp(channelCount, 1, 4); ++c)
        if (settings.ChannelMeasureFlag(c))
            for (int d = 1; d <= 3; ++d)
                tabs.push_back({c, d});
    // No channel measured: channel 1's displays, so that every tab names a
    // record.
    if (tabs.empty())
        for (int d = 1; d <= 3; ++d)
            tabs.push_back({1, d});
    return tabs;
}

// Displays count from 1 in the tab map, while VoltDisplayTabCaption is given an index from 0,
// hence the subtraction.
std::string DisplayTabText(std::string_view displayText, TDisplayTab tab) {
    return VoltDisplayTabCaption(displayText, tab.Display - 1) + "," + std::to_string(tab.Channel);
}

// An item's position in this vector is its position in the combo box, so LoadTab and StoreTab must
// both build it from the same channel count. In the fallback list, position and kind are the same
// number.
std::vector<int> DisplayValueKinds(int channelCount) {
    std::vector<int> kinds = VoltSelectableDisplayValues(channelCount);
    if (kinds.empty())
        for (int k = 0; k < static_cast<int>(DisplayValueNames.size()); ++k)
            kinds.push_back(k);
    return kinds;
}

// The inverse of DisplayValueKind. With kinds {0, 3, 5}, kind 3 gives item 1, while kind 4 gives
// -1, which leaves the combo box without a selection.
int DisplayValueItem(const std::vector<int>& kinds, int kind) {
    const auto at = std::find(kinds.begin(), kinds.end(), kind);
    return at == kinds.end() ? -1 : static_cast<int>(at - kinds.begin());
}

// Passing the record's own value as keep lets a kind that the list lacks survive a load and store:
// it is shown as item -1 and comes back unchanged.
uint8_t DisplayValueKind(const std::vector<int>& kinds, int item, uint8_t keep) {
    if (item < 0 || item >= static_cast<int>(kinds.size())) return keep;
    return static_cast<uint8_t>(kinds[static_cast<size_t>(item)]);
}

bool IsSingleChannelMeasurement(int measurement) {
    return measurement == mkFrequency || measurement == mkDutyCycle;
}

// For channel 1, dvCh1 gives false and dvCh2 gives true; for channel 2 it is the other way round.
// A kind not named in the switch counts as needing only its own channel.
bool NeedsOtherChannel(int c, int displayValue) {
    switch (displayValue) {
    case dvCh1:
        return c != 1;
    case dvCh2:
        return c != 2;
    case dvProduct:
    case dvRatio12:
    case dvRatio21:
    case dvDifference12:
    case dvDifference21:
    case dvSum:
    case dvLog12:
    case dvLog21:
        return true;
    default:
        return false;
    }
}

TMeasureMode ModeAfterDisplayChange(TMeasureMode mode,
                                    const TDisplayGrid<TVoltDisplaySettings>& records,
                                    int channelCount) {
    // A kind of two channels read from a settings file must not switch a
    // one-channel instrument to a channel it lacks.
    if (channelCount < 2) return mode;
    // c stays 0 for a mode other than mCh1 and mCh2, and such a mode is returned unchanged.
    // Otherwise only the three displays of channel c are looked at: in mCh1, a dvRatio12 on any
    // display of channel 1 gives mCh12, whatever channel 2's records hold.
    int c = 0;
    if (mode == mCh1) c = 1;
    if (mode == mCh2) c = 2;
    if (c == 0) return mode;
    for (int d = 1; d <= 3; ++d)
        if (NeedsOtherChannel(c, records[c][d].byDisplayValue)) return mCh12;
    return mode;
}

void TDisplayWorkingCopy::Take(const TChannelSettingsAccess& settings, int channelCount,
                               const TDisplayGrid<TVoltDisplaySettings>& source) {
    // The clamped count is stored first and also used for the tab map. No tab can then name a
    // channel above ChannelCount, and WriteBack covers every record that can be edited.
    ChannelCount = std::clamp(channelCount, 1, 4);
    Tabs = DisplayTabMap(settings, ChannelCount);
    Records = source;
}

// An index outside the map, such as -1 for no selected tab, falls back to the first tab. Before
// the first Take the map is empty and the default {1, 1} is returned, so At still has a valid
// record to refer to.
TDisplayTab TDisplayWorkingCopy::TabAt(int t) const {
    if (t < 0 || t >= static_cast<int>(Tabs.size())) return Tabs.empty() ? TDisplayTab{} : Tabs[0];
    return Tabs[static_cast<size_t>(t)];
}

// Returns a reference into Records, so assignments through it change the working copy at once. The
// voltmeter's records stay untouched until WriteBack.
TVoltDisplaySettings& TDisplayWorkingCopy::At(int t) {
    const TDisplayTab tab = TabAt(t);
    return Records[tab.Channel][tab.Display];
}

// If display 2 of channel 2 holds mkFrequency, mkDutyCycle is refused on each tab of channel 1 but
// allowed on the other tabs of channel 2. Channels without tabs do not block a choice, even if
// their records hold one of the two measurements. The check reads the records, so it sees edits of
// other tabs because each tab change stores them.
bool TDisplayWorkingCopy::MeasurementAllowed(int t, int measurement) const {
    if (!IsSingleChannelMeasurement(measurement)) return true;
    const int own = TabAt(t).Channel;
    for (const TDisplayTab& tab : Tabs)
        if (tab.Channel != own &&
            IsSingleChannelMeasurement(Records[tab.Channel][tab.Display].byMeasurement))
            return false;
    return true;
}

// Channels up to ChannelCount that have no tab are written too, with the values they had at Take.
// Rows of target above ChannelCount keep their contents.
void TDisplayWorkingCopy::WriteBack(TDisplayGrid<TVoltDisplaySettings>& target) const {
    for (int c = 1; c <= ChannelCount; ++c)
        for (int d = 1; d <= 3; ++d)
            target[c][d] = Records[c][d];
}

// ---------------------------------------------------------------- dialog

namespace {

// The rows of the controls and the column of the range labels.
constexpr int RowTop = 16;
constexpr int RowStep = 32;
constexpr int ControlLeft = 192;
// The controls end at 192 + 160 = 352, which leaves 7 pixels before the range labels at RangeLeft.
constexpr int ControlWidth = 160;
constexpr int ControlHeight = 21;
constexpr int RangeLeft = 359;
constexpr int ButtonLeft = 460;

// Rows count from 0: row 4 is at 16 + 4 * 32 = 144 and row 9 at 304.
int RowY(int row) {
    return RowTop + row * RowStep;
}

// Range labels are made here too and start at the left edge on top of their row's label, until
// FormCreate moves them to RangeLeft.
TLabel* NewLabel(TForm* form, const char* name, int row) {
    auto* l = NewChild<TLabel>(form, form, name);
    l->SetLeft(8);
    l->SetTop(RowY(row));
    return l;
}

TComboBox* NewList(TForm* form, const char* name, int row, TComboBoxStyle style) {
    auto* b = NewChild<TComboBox>(form, form, name);
    b->SetStyle(style);
    b->SetBounds(ControlLeft, RowY(row), ControlWidth, ControlHeight);
    return b;
}

// The limits are kept in the edit itself. FormCreate reads them back for the range label, so
// changing them here changes the text as well.
TNumberEdit* NewNumber(TForm* form, const char* name, int row, Extended minimum, Extended maximum) {
    auto* e = NewChild<TNumberEdit>(form, form, name);
    e->SetBounds(ControlLeft, RowY(row), ControlWidth, ControlHeight);
    e->SetTypeOfNumber(tnExtended);
    e->SetMaxValue(maximum);
    e->SetMinValue(minimum);
    return e;
}

TBitBtn* NewButton(TForm* form, const char* name, TBitBtnKind kind, int index) {
    auto* b = NewKindButton(form, form, name, kind);
    b->SetBounds(ButtonLeft, 12 + 36 * index, 110, 27);
    return b;
}

} // namespace

// Creates every control and connects the handlers, but sets no captions and fills no lists. The
// control pointers have no initial value in the class, so each must be assigned here before a
// handler can use it.
TDisplaySettingsDialog::TDisplaySettingsDialog(TComponent* AOwner) : TForm(AOwner) {
    SetName("DisplaySettingsDialog");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetClientWidth(579);
    SetClientHeight(383);

    // The rows in the order of the record's fields as the dialog shows them.
    MeasurementLbl = NewLabel(this, "MeasurementLbl", 0);
    cbMeasurement = NewList(this, "cbMeasurement", 0, csDropDownList);
    cbMeasurement->SetDropDownCount(11);
    cbMeasurement->OnChange = [this](TObject* s) { cbMeasurementChange(s); };
    DisplayMeasuredValLbl = NewLabel(this, "DisplayMeasuredValLbl", 1);
    cbDisplayMeasuredValue = NewList(this, "cbDisplayMeasuredValue", 1, csDropDownList);
    cbDisplayMeasuredValue->SetDropDownCount(18);
    UnitsOfMeasureLbl = NewLabel(this, "UnitsOfMeasureLbl", 2);
    // Unlike the other lists this one has an edit field, because the text of a user-defined unit
    // is typed in.
    cbUnitsOfMeasure = NewList(this, "cbUnitsOfMeasure", 2, csDropDown);
    cbUnitsOfMeasure->SetMaxLength(5);
    cbUnitsOfMeasure->SetDropDownCount(13);
    SignDigitsLbl = NewLabel(this, "SignDigitsLbl", 3);
    cbSignDigits = NewList(this, "cbSignDigits", 3, csDropDownList);

    UnitsGainLbl = NewLabel(this, "UnitsGainLbl", 4);
    neUnitsGain = NewNumber(this, "neUnitsGain", 4, -kUnitsGainLimit, kUnitsGainLimit);
    lblUnitsGainRange = NewLabel(this, "lblUnitsGainRange", 4);
    LowValueLbl = NewLabel(this, "LowValueLbl", 5);
    neLowValue = NewNumber(this, "neLowValue", 5, -kValueLimit, kValueLimit);
    lblLowRange = NewLabel(this, "lblLowRange", 5);
    HighValueLbl = NewLabel(this, "HighValueLbl", 6);
    neHighValue = NewNumber(this, "neHighValue", 6, -kValueLimit, kValueLimit);
    lblHighRange = NewLabel(this, "lblHighRange", 6);
    ImpendanceLbl = NewLabel(this, "ImpendanceLbl", 7);
    neImpedance = NewNumber(this, "neImpedance", 7, kImpedanceMin, kImpedanceMax);
    lblImpedanceRange = NewLabel(this, "lblImpedanceRange", 7);
    RelativeValueLbl = NewLabel(this, "RelativeValueLbl", 8);
    neRelativeValue = NewNumber(this, "neRelativeValue", 8, -kValueLimit, kValueLimit);
    lblRelativeRange = NewLabel(this, "lblRelativeRange", 8);

    // The switches below the rows: relative measuring beside its label, the
    // two show switches under it.
    RelativeMeasuringLbl = NewLabel(this, "RelativeMeasuringLbl", 9);
    chkRelativeMeasuring = NewChild<TCheckBox>(this, this, "chkRelativeMeasuring");
    chkRelativeMeasuring->SetBounds(ControlLeft, RowY(9), 17, 17);
    chkShowDisplay = NewChild<TCheckBox>(this, this, "chkShowDisplay");
    // Both show switches sit at 304 + 30 = 334 and end at 351. The tab set takes the bottom 21 of
    // 383 pixels and starts at 362, so another row needs a taller form.
    chkShowDisplay->SetBounds(8, RowY(9) + 30, 176, 17);
    chkShowIndicator = NewChild<TCheckBox>(this, this, "chkShowIndicator");
    chkShowIndicator->SetBounds(ControlLeft, RowY(9) + 30, 176, 17);

    OKBtn = NewButton(this, "OKBtn", bkOK, 0);
    OKBtn->OnClick = [this](TObject* s) { OKBtnClick(s); };
    // Cancel needs no handler to undo edits: they exist only in the controls and the working copy,
    // and the next show takes a fresh copy.
    CancelBtn = NewButton(this, "CancelBtn", bkCancel, 1);
    HelpBtn = NewButton(this, "HelpBtn", bkHelp, 2);
    HelpBtn->SetVisible(false);

    DisplayTabSet = NewChild<TTabSet>(this, this, "DisplayTabSet");
    DisplayTabSet->SetAlign(alBottom);
    DisplayTabSet->SetHeight(21);
    // The language routine captions these; every show rebuilds them.
    for (int d = 1; d <= 3; ++d)
        DisplayTabSet->Tabs()->Add("");
    // The first tab is selected before OnChange is connected, so nothing is stored or loaded while
    // the form is being built.
    DisplayTabSet->SetTabIndex(0);
    DisplayTabSet->OnChange = [this](TObject* s, int tab, bool& allow) {
        DisplayTabSetChange(s, tab, allow);
    };

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) {
        FormKeyDown(s, key, shift);
    };
    DisplaySettingsDialog = this;
}

TDisplaySettingsDialog::~TDisplaySettingsDialog() {
    // The test keeps the pointer intact when another dialog has replaced this one in it.
    if (DisplaySettingsDialog == this) DisplaySettingsDialog = nullptr;
}

// A grid set in DisplayControls takes precedence over the voltmeter window's. The result is null
// when there is neither, so callers must test it.
TDisplayGrid<TVoltDisplayGroup>* TDisplaySettingsDialog::Controls() {
    if (DisplayControls) return DisplayControls;
    return VoltMeter ? &VoltMeter->DisplayGroups : nullptr;
}

// Without a driver the dialog works as for one channel, and OK then leaves the measure mode alone.
int TDisplaySettingsDialog::ChannelCount() {
    const TChannelDriverInfo* driver = Driver();
    return driver ? driver->ChannelCount() : 1;
}

// Finishes the layout from the positions set in the constructor and turns on the tab change
// handler, which does nothing until then.
void TDisplaySettingsDialog::FormCreate(TObject*) {
    bTabChangeEnabled = true;
    Font()->SetSize(ScaledFontSizes[9]);
    DisplayTabSet->Font()->SetSize(ScaledFontSizes[7]);
    // Labels sit a little lower than their controls to line up the text.
    const int labelDrop = Screen.PixelsPerInch() == 96 ? 2 : 1;
    // At 96 pixels per inch, row 4 at 144 gets its label at 146 and its range label, in a smaller
    // font, at 148. At other densities the drops are half as large.
    const int rangeDrop = Screen.PixelsPerInch() == 96 ? 4 : 2;
    const struct {
        TLabel* Label;
        TControl* Control;
    } rows[] = {
        {MeasurementLbl, cbMeasurement},       {DisplayMeasuredValLbl, cbDisplayMeasuredValue},
        {UnitsOfMeasureLbl, cbUnitsOfMeasure}, {SignDigitsLbl, cbSignDigits},
        {UnitsGainLbl, neUnitsGain},           {LowValueLbl, neLowValue},
        {HighValueLbl, neHighValue},           {ImpendanceLbl, neImpedance},
        {RelativeValueLbl, neRelativeValue},   {RelativeMeasuringLbl, chkRelativeMeasuring}};
    for (const auto& row : rows)
        row.Label->SetTop(row.Control->Top() + labelDrop);
    // Impedance needs five decimals because its minimum of 0.00001 would read as 0.000 with three.
    const struct {
        TLabel* Label;
        TNumberEdit* Edit;
        int MinDecimals;
    } ranges[] = {{lblUnitsGainRange, neUnitsGain, 3},
                  {lblLowRange, neLowValue, 3},
                  {lblHighRange, neHighValue, 3},
                  {lblImpedanceRange, neImpedance, 5},
                  {lblRelativeRange, neRelativeValue, 3}};
    for (const auto& range : ranges) {
        range.Label->Font()->SetSize(ScaledFontSizes[8]);
        range.Label->SetLeft(RangeLeft);
        range.Label->SetTop(range.Edit->Top() + rangeDrop);
        range.Label->SetCaption(
            NumberRangeText(range.Edit->MinValue(), range.Edit->MaxValue(), range.MinDecimals));
    }
}

void TDisplaySettingsDialog::FormShow(TObject*) {
    // 1. Fonts of the language.
    std::string name = Font()->Name();
    TLauncherServices* services = LauncherServices();
    if (services && services->asApplicationSetting)
        ProportionalFontName(services->asApplicationSetting->lAppLanguage(), name);
    // The tab set and the range labels were given font sizes of their own in FormCreate, so the
    // name is set on each of them as well as on the form.
    Font()->SetName(name);
    DisplayTabSet->Font()->SetName(name);
    for (TLabel* l :
         {lblUnitsGainRange, lblLowRange, lblHighRange, lblImpedanceRange, lblRelativeRange})
        l->Font()->SetName(name);

    TChannelSettingsAccess* settings = Settings();
    TDisplayGrid<TVoltDisplaySettings>* records = Records();
    // With either source missing, only the fonts have changed: the tabs, the controls and the
    // working copy stay as they were.
    if (!settings || !records) return;

    // 2, 4. The working copy and its tabs.
    Work.Take(*settings, ChannelCount(), *records);
    const std::string displayText =
        services && services->Texts ? services->Texts->AppText<30037>() : std::string();
    TStrings* tabs = DisplayTabSet->Tabs();
    // One tab is left standing so that the set is never empty during the rebuild. The loop below
    // overwrites it with the first caption and adds the rest: going from six tabs to three deletes
    // five, replaces one and adds two.
    while (tabs->Count() > 1)
        tabs->Delete(tabs->Count() - 1);
    for (size_t t = 0; t < Work.Tabs.size(); ++t) {
        const std::string caption = DisplayTabText(displayText, Work.Tabs[t]);
        if (t == 0 && tabs->Count() == 1)
            tabs->Put(0, caption);
        else
            tabs->Add(caption);
    }

    // 3. The first tab, storing nothing.
    bTabChangeEnabled = false;
    // With the handler active, a change here would run StoreTab and write the controls' values
    // from the previous showing into the fresh working copy.
    DisplayTabSet->SetTabIndex(0);
    bTabChangeEnabled = true;

    // 5. Its record in the controls.
    LoadTab(0);
}

void TDisplaySettingsDialog::LoadTab(int t) {
    const TVoltDisplaySettings& r = Work.At(t);
    cbMeasurement->SetItemIndex(r.byMeasurement);
    neUnitsGain->SetValue(r.rUnitsGain);
    neLowValue->SetValue(r.rLowValue);
    neHighValue->SetValue(r.rHighValue);
    neImpedance->SetValue(r.rImpedance);
    neRelativeValue->SetValue(r.rRelativeValue);
    // The item index is set before the text, because selecting an item also changes the edit field
    // and would overwrite a user-defined unit.
    cbUnitsOfMeasure->SetItemIndex(r.nUnitsOfMeasure);
    if (r.nUnitsOfMeasure == kUserDefinedUnit) cbUnitsOfMeasure->SetText(r.sUnitsOfMeasure);
    chkRelativeMeasuring->SetChecked(r.bRelativeMeasuring);
    chkShowDisplay->SetChecked(r.bShowDisplay);
    chkShowIndicator->SetChecked(r.bShowIndicator);
    // The list may hold only some of the kinds, so the kind has to be translated into its
    // position. The measurement and precision lists use the record's number directly.
    cbDisplayMeasuredValue->SetItemIndex(
        DisplayValueItem(DisplayValueKinds(Work.ChannelCount), r.byDisplayValue));
    cbSignDigits->SetItemIndex(r.nNumbersPrecision);
}

void TDisplaySettingsDialog::StoreTab() {
    // The target is the tab set's current index, so this must run before the index moves to
    // another tab.
    TVoltDisplaySettings& r = Work.At(DisplayTabSet->TabIndex());
    r.rUnitsGain = neUnitsGain->Value();
    r.rLowValue = neLowValue->Value();
    r.rHighValue = neHighValue->Value();
    r.rImpedance = neImpedance->Value();
    r.rRelativeValue = neRelativeValue->Value();
    // An empty list keeps the record's measurement and precision.
    if (cbMeasurement->ItemIndex() >= 0)
        r.byMeasurement = static_cast<uint8_t>(cbMeasurement->ItemIndex());
    r.nUnitsOfMeasure = cbUnitsOfMeasure->ItemIndex();
    // The text is stored for every unit, but LoadTab shows it again only for kUserDefinedUnit.
    r.sUnitsOfMeasure = VoltLimitText(cbUnitsOfMeasure->Text(), 20);
    r.byDisplayValue = DisplayValueKind(DisplayValueKinds(Work.ChannelCount),
                                        cbDisplayMeasuredValue->ItemIndex(), r.byDisplayValue);
    if (cbSignDigits->ItemIndex() >= 0) r.nNumbersPrecision = cbSignDigits->ItemIndex();
    r.bRelativeMeasuring = chkRelativeMeasuring->Checked();
    r.bShowDisplay = chkShowDisplay->Checked();
    r.bShowIndicator = chkShowIndicator->Checked();
}

// Relies on the tab set calling this before TabIndex changes: StoreTab still finds the old tab
// there, while the new one arrives only as NewTab. The allow flag is left alone, so a tab change
// is never refused here.
void TDisplaySettingsDialog::DisplayTabSetChange(TObject*, int NewTab, bool&) {
    if (!bTabChangeEnabled) return;
    StoreTab();
    LoadTab(NewTab);
}

// The record is not touched by a choice in the list until StoreTab runs, so it still holds a
// measurement to return to when the new one is refused.
void TDisplaySettingsDialog::cbMeasurementChange(TObject*) {
    const int t = DisplayTabSet->TabIndex();
    if (!Work.MeasurementAllowed(t, cbMeasurement->ItemIndex()))
        cbMeasurement->SetItemIndex(Work.At(t).byMeasurement);
}

void TDisplaySettingsDialog::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    // The dialog wants every key (below), so Escape comes here: it does what
    // Cancel does.
    if (Key == VK_ESCAPE && Shift.Empty()) {
        // Clearing the key marks it as handled, so it is not processed further. Escape together
        // with a modifier key is not taken and leaves through the next test.
        Key = 0;
        CancelBtn->Click();
        return;
    }
    if (Key != VK_TAB || !Shift.Contains(ssCtrl)) return;
    const int count = DisplayTabSet->Tabs()->Count();
    if (count == 0) return;
    const int tab = DisplayTabSet->TabIndex();
    // The index wraps at both ends. With six tabs, Ctrl+Tab goes from 5 to 0 and Ctrl+Shift+Tab
    // from 0 to 5. With no tab selected (-1), forward gives 0 and backward gives 5.
    const int next = Shift.Contains(ssShift) ? (tab <= 0 ? count - 1 : tab - 1)
                                             : (tab + 1 >= count ? 0 : tab + 1);
    // Goes through DisplayTabSetChange like a mouse click on a tab, so the edits of the tab being
    // left are stored.
    DisplayTabSet->SetTabIndex(next);
    Key = 0;
}

void TDisplaySettingsDialog::WndProc(TMessage& Message) {
    // The base class runs first because it sets Result; the flags are then added to its answer and
    // not overwritten by it.
    TForm::WndProc(Message);
    // The dialog takes Tab and every key itself, so that Ctrl+Tab reaches
    // the key handler.
    if (Message.Msg == WM_GETDLGCODE) Message.Result |= DLGC_WANTTAB | DLGC_WANTALLKEYS;
}

void TDisplaySettingsDialog::OKBtnClick(TObject*) {
    // The shown tab's edits are still only in the controls, so without this call OK would lose
    // them.
    StoreTab();
    TDisplayGrid<TVoltDisplaySettings>* records = Records();
    if (!records) return;
    Work.WriteBack(*records);
    // The loop covers all four channels, including those WriteBack left alone, and takes each
    // caption from the written records. A grid position may have no display control and is then
    // passed over.
    if (TDisplayGrid<TVoltDisplayGroup>* groups = Controls())
        for (int c = 1; c <= 4; ++c)
            for (int d = 1; d <= 3; ++d)
                if (TVoltDisplay* display = (*groups)[c][d].Display)
                    display->SetRelMeasCaption((*records)[c][d].bRelativeMeasuring ? "R" : "");
    if (TChannelSettingsAccess* settings = Settings()) {
        const TMeasureMode mode = settings->MeasureMode();
        // Must follow WriteBack, since it judges the new display values: in mCh1, changing display
        // 2 of channel 1 to dvSum gives mCh12. The mode is set only if it differs, so an OK
        // without such a change does not call the setter.
        const TMeasureMode next = ModeAfterDisplayChange(mode, *records, Work.ChannelCount);
        if (next != mode) settings->SetMeasureMode(next);
    }
}

} // namespace kardeno
