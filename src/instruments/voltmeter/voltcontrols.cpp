/*
 * Turns clicks on the voltmeter window's controls and menus into changes of display settings,
 * acquisition mode and alarm tones, and works out units and sample frequencies by plain functions.
 * A right click on a display stores its channel and number in PopupChannel and PopupDisplay along
 * with the matching place in the main menu. The popup and menu handlers then edit the settings
 * record of that pair and refresh what depends on it, so the selection has to be set before they
 * run; DisplaySelected guards the grid indexes. Acquisition changes go to the live settings, which
 * may be absent. The alarm functions share AlarmChannel and AlarmDisplay, which name the display
 * that owns the tone.
 */
#include "instruments/voltmeter/voltcontrols.h"

#include "core/services.h"
#include "dialogs/numinput.h"
#include "driver/adkx520.h"
#include "instruments/voltmeter/voltmeter.h"
#include "menucore/menucore.h"
#include "platform/forms.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

namespace kardeno {

// ---------------------------------------------------------------------------
// Plain rules.

int32_t DefaultUnitOfMeasurement(uint8_t measurement) {
    switch (measurement) {
    case mkDbm:
    case mkCrest:
        return kUserDefinedUnit;
    case mkPower:
        return 4; // Watt
    case mkFrequency:
        return kHertzUnit;
    case mkDutyCycle:
        return 5; // Percent
    default:
        return 0; // Volt
    }
}

// MeasurementChangeClick asks for the slot after DefaultUnitOfMeasurement has answered
// kUserDefinedUnit, so both functions must name the same kinds. A kind made user defined there
// without a slot here would get the text of slot 0.
int32_t DefaultUnitTextSlot(uint8_t measurement) {
    return measurement == mkDbm ? 28039 : measurement == mkCrest ? 28150 : 0;
}

bool DisplayValueNeedsChannels12(int ch, uint8_t value) {
    if (value == dvCh1) return ch == 2;
    if (value == dvCh2) return ch == 1;
    // The range test relies on the order of the constants: whatever lies from dvProduct to dvSum
    // counts as a combination of both channels, so a new kind placed between them is caught here
    // too.
    return (value >= dvProduct && value <= dvSum) || value == dvLog12 || value == dvLog21;
}

bool RelativeItemsAllowed(const TDisplayGrid<TVoltDisplaySettings>& displays, int ch) {
    for (int c = 1; c <= 4; ++c) {
        // The channel's own displays don't count. With Frequency on display 2 of channel 1,
        // channel 1 keeps its relative items while channels 2 to 4 lose them.
        if (c == ch) continue;
        for (int d = 1; d <= 3; ++d) {
            const uint8_t m = displays[c][d].byMeasurement;
            if (m == mkFrequency || m == mkDutyCycle) return false;
        }
    }
    return true;
}

Extended RangeFrequencyOfCaption(std::string_view caption) {
    // Without a blank, find gives npos and the whole caption is taken as the number: "50" reads as
    // 50, while "1kHz" is refused below because the parse stops at the k.
    const std::string_view number = caption.substr(0, caption.find(' '));
    // Whole numbers only: no sign, no fraction, and small enough that no
    // range lies beyond any instrument.
    if (number.empty() || number.size() > 9) return 0;
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars stops at the first character that is no digit and still reports success, so the
    // end has to be compared as well; otherwise "1.5 kHz" would pass as 1 kHz.
    if (error != std::errc() || end != number.data() + number.size() || value == 0) return 0;
    Extended f = value;
    if (caption.find("MHz") != std::string_view::npos)
        f *= 1000000;
    else if (caption.find("kHz") != std::string_view::npos)
        f *= 1000;
    return f;
}

Extended RangeSampleFrequency(Extended max, Extended f) {
    // Written as a negated comparison so that a NaN gives 0 as well.
    if (!(f > 0)) return 0;
    const Extended target = 160 * f;
    // The default rounding mode takes halves to the even neighbour.
    const Extended rounded = std::nearbyint(max / target);
    // The limits apply before the cast, because converting a value outside int64_t's range is
    // undefined. The lower limit gives the full rate when 160 samples per period are out of reach:
    // a ratio of 0.4 rounds to 0, n becomes 1 and the result is max.
    int64_t n = rounded < 1       ? 1
                : rounded > 1e15L ? int64_t{1000000000000000}
                                  : static_cast<int64_t>(rounded);
    // For max = 50,000,000 and f = 1000 the target is 160,000 and the ratio 312.5, which rounds to
    // 312; (312 + 4) / 5 * 5 is 315 and the result about 158,730 Hz. 1 and 2 stay as they are, 3
    // becomes 5.
    if (n > 2) n = (n + 4) / 5 * 5;
    return max / static_cast<Extended>(n);
}

TBoundedArray<Extended, 0, 11>
ProbeRangeSampleFrequencies(Extended max, const std::array<std::string, 12>& captions,
                            const TSampleFrequencyAccept& accept) {
    TBoundedArray<Extended, 0, 11> table{};
    for (int i = 0; i <= 11; ++i) {
        // This is the rate that accept answered for the range before, not the one asked for, so
        // the ranges must be worked through in ascending index order.
        const Extended previous = i >= 1 ? table[i - 1] : 0;
        Extended F =
            RangeSampleFrequency(max, RangeFrequencyOfCaption(captions[static_cast<size_t>(i)]));
        if (F > max) {
            F = previous >= 1 && previous < max - 1e-20L ? max : 0;
        } else if (F < 1) {
            // A caption that gives no frequency makes the range unusable.
            F = F > 0 ? 1 : 0;
        } else if (i >= 1 && (std::fabs(F - previous) <= 1e-6L || previous < 1)) {
            // With max = 50 MHz both 500 kHz and 1 MHz end at n = 1 and ask for 50 MHz. If the
            // first is granted exactly that, the second becomes 0 here. A 0 also passes on to the
            // next range when that one asks for 1 Hz or more.
            F = 0;
        }
        // An empty accept is tested first because calling an empty std::function throws; the table
        // then holds zeros throughout.
        table[i] = std::fabs(F) > 1e-6L && accept ? accept(F) : 0;
    }
    return table;
}

// ---------------------------------------------------------------------------
// The window.

namespace {

// The first index checked in either list; -1 when none is.
int FirstChecked(const TMenuItem* a, const TMenuItem* b) {
    // The longer list sets the bound and a null list counts as empty, so each access below is
    // checked against its own list's Count.
    const int count = std::max(a ? a->Count() : 0, b ? b->Count() : 0);
    for (int i = 0; i < count; ++i)
        if ((a && i < a->Count() && a->Items(i)->Checked()) ||
            (b && i < b->Count() && b->Items(i)->Checked()))
            return i;
    return -1;
}

} // namespace

// The settings and display grids are indexed from 1, so a 0 in either field means no selection.
// Handlers test this before they index the grids with the pair.
bool TVoltMeter::DisplaySelected() const {
    return PopupChannel >= 1 && PopupChannel <= 4 && PopupDisplay >= 1 && PopupDisplay <= 3;
}

// Follows the menu position that VoltDisplayMouseDown stores: index 0 is the column's list of
// measurement kinds, index 1 its list of display values.
TMenuItem* TVoltMeter::SelectedColumnItem(int index) const {
    return MenuItemAt(MainMenu, {RangeMenuIndex, MenuColumnItem, index});
}

void TVoltMeter::VoltDisplayMouseDown(TObject* Sender, TMouseButton Button, TShiftState, int X,
                                      int Y) {
    if (Button != mbRight) return;
    auto* control = dynamic_cast<TControl*>(Sender);
    // The mouse position comes relative to the control, while the popup is placed in screen
    // coordinates.
    const TPoint p = control ? control->ClientToScreen(Point(X, Y)) : Point(X, Y);
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d) {
            const TVoltDisplayGroup& g = DisplayGroups[c][d];
            if (!control || (control != g.Display && control != g.Indicator &&
                             control != g.LowLabel && control != g.HighLabel))
                continue;
            // The selection must stand before Popup is called, since the popup's items are filled
            // from it. Display 3 of channel 2 gives RangeMenuIndex 3 and MenuColumnItem 9, within
            // the menus 2 to 5 and columns 7 to 9 that DisplaySettingsClick searches. A sender
            // that belongs to no group leaves the former selection in place.
            PopupDisplay = d;
            PopupChannel = c;
            RangeMenuIndex = c + 1;
            MenuColumnItem = d + 6;
        }
    DisplaySettingsPopup->Popup(p.X, p.Y);
}

// ------------------------------------------------------------ buttons

void TVoltMeter::HoldRunBtnClick(TObject*) {
    // Continuous acquisition goes to hold; each other mode, one shot included, goes back to
    // continuous. A pending hold of the analysis is ended before acquisition resumes.
    TSettings* live = VoltLiveSettings();
    if (!live) return;
    if (live->amAcquisitionMode() == amContinuous) {
        live->SetamAcquisitionMode(amHold);
        HoldRunBtn->SetHint(VoltAppText(24598));
    } else {
        if (Analysis.bHoldMode) {
            Analysis.bHoldMode = false;
            EmptyHook();
        }
        live->SetamAcquisitionMode(amContinuous);
        HoldRunBtn->SetHint(VoltAppText(24487));
    }
    // The mode is read back from the settings, so the buttons follow what is really stored there.
    // One shot can be pressed just while acquisition is held or already in one-shot mode.
    const TAcquisitionMode mode = live->amAcquisitionMode();
    const bool held = mode == amHold || mode == amOneShot;
    HoldRunBtn->SetDown(held);
    OneShotBtn->SetEnabled(held);
}

void TVoltMeter::OneShotBtnClick(TObject*) {
    if (Analysis.bHoldMode) {
        Analysis.bHoldMode = false;
        EmptyHook();
    }
    // The count has to be in place before the mode changes to one shot. It starts at 0 when mean
    // values are on and fast measuring is off, and at 3 otherwise.
    Analysis.MeanCount = Analysis.bFastMeasuring || !Analysis.bMeanValues ? 3 : 0;
    if (TSettings* live = VoltLiveSettings()) live->SetamAcquisitionMode(amOneShot);
    // The button is released at once, so it acts as a push button instead of staying down like the
    // hold button.
    OneShotBtn->SetDown(false);
}

void TVoltMeter::CouplingSpeedButtonClick(TObject* Sender) {
    // Serves the menu and the buttons: a menu item acts on the selected channel, a coupling button
    // on the channel in its Tag. Coupling 0 becomes 1 and everything else becomes 0.
    int ch = PopupChannel;
    for (int c = 1; c <= 4; ++c)
        if (Sender == CouplingButtons[c]) ch = static_cast<int>(CouplingButtons[c]->Tag());
    TSettings* live = VoltLiveSettings();
    if (!live || ch < 1 || ch > 4) return;
    live->SetCoupling(ch, live->GetCoupling(ch) == 0 ? 1 : 0);
}

void TVoltMeter::ProbeAttBtnClick(TObject* Sender) {
    if (auto* button = dynamic_cast<TComponent*>(Sender))
        VoltProbeAttenuation(this, static_cast<int>(button->Tag()));
}

void TVoltMeter::AVOBtnClick(TObject* Sender) {
    auto* component = dynamic_cast<TComponent*>(Sender);
    TLauncherServices* services = LauncherServices();
    if (component && services) services->AVOModeChanged(static_cast<int>(component->Tag()), 2);
}

void TVoltMeter::ChModeClick(TObject* Sender) {
    AVOBtnClick(Sender);
}

// ------------------------------------------------------------ the display popup

void TVoltMeter::DisplaySettingsPopupPopup(TObject*) {
    if (!DisplaySelected()) return;
    const TVoltDisplaySettings& r = DisplaySettings()[PopupChannel][PopupDisplay];
    TMenuItem* popup = DisplaySettingsPopup->Items();
    // The highest place used below is 12, so a popup with fewer than 13 items is left untouched.
    if (popup->Count() < 13) return;
    // A submenu item's place is the stored constant itself, here and for display value and
    // precision. The order of the menu items must therefore follow the constants;
    // MeasurementChangeClick reads the place back as the kind.
    CheckExactlyOne(popup->Items(0), r.byMeasurement);
    const bool relative = RelativeItemsAllowed(DisplaySettings(), PopupChannel);
    popup->Items(8)->SetEnabled(relative);
    popup->Items(9)->SetEnabled(relative);
    TMenuItem* units = popup->Items(2);
    // The user-defined unit is -1 and has no place of its own, so the last entry stands for it: in
    // a list of 13 units that is place 12. The Count test keeps an empty list out of this
    // calculation.
    if (units->Count() > 0)
        CheckExactlyOne(units, r.nUnitsOfMeasure == kUserDefinedUnit ? units->Count() - 1
                                                                     : r.nUnitsOfMeasure);
    popup->Items(9)->SetChecked(r.bRelativeMeasuring);
    CheckExactlyOne(popup->Items(1), r.byDisplayValue);
    CheckExactlyOne(popup->Items(3), r.nNumbersPrecision);
    popup->Items(11)->SetChecked(r.bShowDisplay);
    popup->Items(12)->SetChecked(r.bShowIndicator);
}

void TVoltMeter::DisplaySettingsClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item || !DisplaySelected()) return;
    // The item's place in the popup or in a display column of a channel menu.
    int index = -1;
    TMenuItem* parent = item->Parent();
    // The popup and the display columns of the channel menus must keep the same item order,
    // because one switch serves both. The place found selects the action alone; the display acted
    // on is the pair in PopupChannel and PopupDisplay.
    if (parent == DisplaySettingsPopup->Items()) index = item->MenuIndex();
    for (int m = 2; m <= 5 && index < 0; ++m)
        for (int column = 7; column <= 9; ++column)
            if (parent && parent == MenuItemAt(MainMenu, {m, column})) index = item->MenuIndex();
    switch (index) {
    case 4:
        EditUnitsPerVolt();
        break;
    case 5:
        EditLowValue();
        break;
    case 6:
        EditHighValue();
        break;
    case 7:
        EditImpedance();
        break;
    case 8:
        EditRelativeValue();
        break;
    case 9:
        ToggleRelativeMeasuring();
        break;
    case 11:
        ToggleShowDisplay(item);
        break;
    case 12:
        ToggleShowIndicator(item);
        break;
    default:
        break; // the submenu heads and the separator
    }
}

void TVoltMeter::MeasurementChangeClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item || !DisplaySelected()) return;
    TMenuItem* column = SelectedColumnItem(0);
    TMenuItem* popup = DisplaySettingsPopup->Items()->Count() > 0
                           ? DisplaySettingsPopup->Items()->Items(0)
                           : nullptr;
    // Both lists are cleared before the clicked item is checked, so the one mark left gives the
    // new kind, whether the click came from the channel menu or from the popup.
    CheckExactlyOne(column, -1);
    CheckExactlyOne(popup, -1);
    item->SetChecked(true);
    const int k = FirstChecked(column, popup);
    // The kind is stored in a uint8_t, hence the upper limit.
    if (k < 0 || k > 255) return; // not an item of this display's lists

    TVoltDisplaySettings& r = DisplaySettings()[PopupChannel][PopupDisplay];
    // The display's precision stays as the user chose it: a kind of
    // automatic precision shows its own digits (VoltAutoDecimals), and a
    // kind chosen after it shows its own again.
    if (k != r.byMeasurement) {
        r.bResetIndicatorRange = true;
        if (r.byDisplayValue == dvMin) r.rMinValue = kHeldMinReset;
        if (r.byDisplayValue == dvMax) r.rMaxValue = kHeldMaxReset;
    }
    r.byMeasurement = static_cast<uint8_t>(k);
    r.nUnitsOfMeasure = DefaultUnitOfMeasurement(r.byMeasurement);
    if (r.nUnitsOfMeasure == kUserDefinedUnit)
        r.sUnitsOfMeasure = VoltLimitText(VoltAppText(DefaultUnitTextSlot(r.byMeasurement)), 20);
    ApplyDisplaySettingsFor(this);
    ApplyLanguage();
    RefreshDisplays();
}

void TVoltMeter::DisplayValueChangeClicked(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item || !DisplaySelected()) return;
    const bool midi = Analysis.bySoundDevice == 2;
    // The tone of the edited display is stopped before its display value changes. With sound
    // device 2 several displays can sound at once, so AlarmDisplay then takes the number of one
    // still sounding, or stays 0 when none is.
    if (Analysis.AlarmDisplay == PopupDisplay || midi) {
        Analysis.AlarmDisplay = 0;
        if (Analysis.Tones) Analysis.Tones->StopTone(PopupChannel, PopupDisplay);
        if (midi && Analysis.Tones)
            for (int c = 1; c <= 4; ++c)
                for (int d = 1; d <= 3; ++d)
                    if (Analysis.Tones->Sounding(c, d)) {
                        Analysis.AlarmDisplay = static_cast<uint16_t>(d);
                        break;
                    }
    }

    TMenuItem* column = SelectedColumnItem(1);
    TMenuItem* popup = DisplaySettingsPopup->Items()->Count() > 1
                           ? DisplaySettingsPopup->Items()->Items(1)
                           : nullptr;
    CheckExactlyOne(column, -1);
    CheckExactlyOne(popup, -1);
    item->SetChecked(true);
    const int k = FirstChecked(column, popup);
    if (k < 0 || k > 255) return;
    TVoltDisplaySettings& r = DisplaySettings()[PopupChannel][PopupDisplay];
    r.byDisplayValue = static_cast<uint8_t>(k);
    TSettings* live = VoltLiveSettings();
    // "Ch1" chosen on channel 2 switches the instrument to mCh12, for example. The new value must
    // already be stored, as the rule reads it from the record. Choosing a value that needs one
    // channel doesn't switch the mode back.
    if (live && DisplayValueNeedsChannels12(PopupChannel, r.byDisplayValue) &&
        live->mMeasureMode() != mCh12)
        live->SetmMeasureMode(mCh12);
    UpdateIndicators();
    ApplyLanguage();
    RefreshDisplays();
}

// ------------------------------------------------------------ number inputs

bool TVoltMeter::EditDisplayNumber(int32_t promptSlot, Extended TVoltDisplaySettings::*field,
                                   Extended lower, Extended upper, bool hideCheckBox) {
    // The number to edit is passed as a pointer to a member, so one routine serves all the number
    // items. The result is true when the box was closed with OK; Cancel, a missing selection or a
    // bracket that could not be entered give false.
    if (!DisplaySelected()) return false;
    // The launcher leaves its stay-on-top style while the box is open.
    TVoltModalBracket bracket(this, false);
    if (!bracket.Entered()) return false;

    // The shared dialog is used when it exists and is not freed here; own holds a dialog just when
    // this call created one. Declared after the bracket, it is destroyed before the bracket ends.
    std::unique_ptr<TNumberInputDlg, void (*)(TNumberInputDlg*)> own(
        nullptr, [](TNumberInputDlg* d) { d->Free(); });
    TNumberInputDlg* dlg = NumberInputDlg;
    if (!dlg) {
        own.reset(Create<TNumberInputDlg>(nullptr));
        dlg = own.get();
    }
    TVoltDisplaySettings& r = DisplaySettings()[PopupChannel][PopupDisplay];
    dlg->SetCaption(VoltAppText(709));
    dlg->Label1->SetCaption(VoltAppText(promptSlot));
    dlg->InputEdit->SetTypeOfNumber(tnExtended);
    dlg->UpperBound = upper;
    dlg->LowerBound = lower;
    dlg->Value = r.*field;
    if (hideCheckBox) dlg->CheckBox1->SetVisible(false);
    CenterFormOverControl(this, dlg);
    const bool ok = dlg->ShowModal() == mrOk;
    // The window may have lost its selection's record meanwhile: read again.
    if (ok && DisplaySelected())
        DisplaySettings()[PopupChannel][PopupDisplay].*field = dlg->InputEdit->Value();
    BringToFront();
    return ok;
}

void TVoltMeter::EditUnitsPerVolt() {
    // The indicators are brought up to date as well as the displays, and before them; a cancelled
    // box changes neither.
    if (!EditDisplayNumber(9280, &TVoltDisplaySettings::rUnitsGain, -10000, 10000)) return;
    UpdateIndicators();
    RefreshDisplays();
}

void TVoltMeter::EditLowValue() {
    if (EditDisplayNumber(31147, &TVoltDisplaySettings::rLowValue, -1e7, 1e7)) RefreshDisplays();
}

void TVoltMeter::EditHighValue() {
    if (EditDisplayNumber(31258, &TVoltDisplaySettings::rHighValue, -1e7, 1e7)) RefreshDisplays();
}

void TVoltMeter::EditImpedance() {
    // The lower limit of 1e-5 keeps zero and negative impedances out of the range given to the
    // dialog. The last argument hides the dialog's check box.
    if (EditDisplayNumber(30925, &TVoltDisplaySettings::rImpedance, 1e-5, 20000, true))
        RefreshDisplays();
}

void TVoltMeter::EditRelativeValue() {
    if (bDialogBusy) return;
    if (EditDisplayNumber(31036, &TVoltDisplaySettings::rRelativeValue, -1e7, 1e7))
        RefreshDisplays();
    // Runs after Cancel too, unlike the refresh of the displays.
    UpdateIndicators();
}

// ------------------------------------------------------------ toggles

void TVoltMeter::ToggleRelativeMeasuring() {
    if (!DisplaySelected()) return;
    // The display's own flag: a channel menu's column may be opened for
    // another display than the popup last showed.
    TVoltDisplaySettings& r = DisplaySettings()[PopupChannel][PopupDisplay];
    r.bRelativeMeasuring = !r.bRelativeMeasuring;
    if (TVoltDisplay* display = DisplayGroups[PopupChannel][PopupDisplay].Display)
        display->SetRelMeasCaption(r.bRelativeMeasuring ? "R" : "");
    UpdateIndicators();
    RefreshDisplays();
}

void TVoltMeter::ToggleShowDisplay(TMenuItem* item) {
    if (!DisplaySelected() || !item) return;
    // The new state is the opposite of the clicked item's mark, not of the stored flag, so the
    // mark must match the record when the click arrives; DisplaySettingsPopupPopup sees to that
    // for the popup.
    DisplaySettings()[PopupChannel][PopupDisplay].bShowDisplay = !item->Checked();
    FormResize(this);
}

void TVoltMeter::ToggleShowIndicator(TMenuItem* item) {
    if (!DisplaySelected() || !item) return;
    const bool show = !item->Checked();
    DisplaySettings()[PopupChannel][PopupDisplay].bShowIndicator = show;
    const TVoltDisplayGroup& g = DisplayGroups[PopupChannel][PopupDisplay];
    // The bar and its two labels appear and vanish together. A group may lack some of them, hence
    // the null test.
    for (TControl* control : std::initializer_list<TControl*>{g.Indicator, g.LowLabel, g.HighLabel})
        if (control) control->SetVisible(show);
    FormResize(this);
}

// ------------------------------------------------------------ entry points

void TVoltMeter::SetAcquisitionDefaults() {
    TLauncherServices* services = LauncherServices();
    TSettings* live = services ? services->Setting : nullptr;
    // A live setting implies that services is not null, which the access to MenuTables below
    // relies on.
    if (!live) return;
    live->SetlRecordLength(1000);
    live->SetrPreTrigValue(0);
    live->SetlPostSamples(1000);
    // It measures with the automatic frequency range, which starts at the
    // top as when Auto is chosen from the menu: a rate kept from another
    // signal may see only this one's alias (a 100 kHz sine reads as a slow
    // one at 10 kHz and at every lower rate, a 10 kHz sine as a flat line).
    live->SetrSampleFrequency(
        VoltAutoSampleFrequency(live->mMeasureMode(), services->MenuTables.SampleFreqMenuValues));
}

// Tries the rate of each range on the instrument itself and keeps what it answers, so this changes
// the driver's sample frequency and leaves it at the maximum. Without a driver the whole table is
// cleared.
void TVoltMeter::ProbeSampleFrequencies() {
    TLauncherServices* services = LauncherServices();
    TKX520* driver = services ? services->Hardware : nullptr;
    if (!driver) {
        SampleFrequencies = {};
        return;
    }
    std::array<std::string, 12> captions;
    // Captions are 31 slots apart, from 8962 for range 0 to 9303 for range 11. Without texts they
    // stay empty, and an empty caption makes its range unusable.
    if (services->Texts)
        for (int i = 0; i <= 11; ++i)
            captions[static_cast<size_t>(i)] = services->Texts->MenuTextAt(8962 + 31 * i);
    const Extended max = driver->rMaxSampleFreq;
    driver->BeginUpdate();
    try {
        SampleFrequencies = ProbeRangeSampleFrequencies(max, captions, [driver](Extended f) {
            // Set and then read back, because the table must hold the rate the driver reports,
            // which may differ from the one requested.
            driver->SetrSampleFreq(f);
            return driver->rSampleFreq();
        });
        driver->SetrSampleFreq(max);
    } catch (...) {
        // EndUpdate must match BeginUpdate on the failing path as well. If a probe throws,
        // SampleFrequencies keeps its former contents, since the assignment is never reached.
        driver->EndUpdate();
        throw;
    }
    driver->EndUpdate();
}

// Returns true when the display's status is one that has a tone assigned, even if there is no
// Tones object to play it. A matching status with tone 0 stops the display's tone; a status that
// matches none of the four texts leaves the tones alone.
bool TVoltMeter::CheckAlarmTone(int ch, int d) {
    const std::string& status = Analysis.DisplayResult[ch][d].StatusText;
    const TVoltTexts& t = Analysis.Texts;
    // The texts as the comparators write them (at most 20 characters).
    const std::pair<std::string, uint16_t> states[] = {{t.Low.substr(0, 20), Analysis.wLowSound},
                                                       {t.High.substr(0, 20), Analysis.wHighSound},
                                                       {t.Fail.substr(0, 20), Analysis.wFailSound},
                                                       {t.Pass.substr(0, 20), Analysis.wPassSound}};
    // The first match decides, so if two of the texts are equal the earlier entry sets the tone.
    for (const auto& [text, tone] : states) {
        if (status != text) continue;
        if (tone != 0) {
            if (Analysis.Tones) Analysis.Tones->StartTone(ch, d, tone);
            return true;
        }
        if (Analysis.Tones) Analysis.Tones->StopTone(ch, d);
        return false;
    }
    return false;
}

void TVoltMeter::UpdateAlarmTones() {
    const bool midi = Analysis.bySoundDevice == 2;
    // With other sound devices than 2 one display owns the tone and keeps it while its status
    // calls for one: an alarm on channel 1 doesn't displace the owner on channel 3. The range test
    // comes first because the stored pair indexes the result grid.
    if (!midi && Analysis.AlarmChannel != 0 && Analysis.AlarmDisplay != 0) {
        if (Analysis.AlarmChannel <= 4 && Analysis.AlarmDisplay <= 3 &&
            CheckAlarmTone(Analysis.AlarmChannel, Analysis.AlarmDisplay))
            return;
        Analysis.AlarmChannel = 0;
        Analysis.AlarmDisplay = 0;
    }
    for (int c = 1; c <= 4; ++c)
        for (int d = 1; d <= 3; ++d)
            if (CheckAlarmTone(c, d) && !midi) {
                Analysis.AlarmChannel = static_cast<uint16_t>(c);
                Analysis.AlarmDisplay = static_cast<uint16_t>(d);
                return;
            }
}

} // namespace kardeno
