// The voltmeter window's menus: its bar made and built
// (src/instruments/menus/voltmenus.h), and the menu commands on the window
// declared in src/instruments/voltmeter/subvolt.h (measure mode, input
// ranges, units, precision, measuring time, hysteresis, probe, simple mode,
// the check marks when a menu opens) with the modal bracket around its
// dialogs.
#include "instruments/voltmeter/subvolt.h"

#include "components/numedit.h"
#include "core/iniconst.h"
#include "core/services.h"
#include "driver/adkx520.h"
#include "instruments/voltmeter/displset.h"
#include "instruments/voltmeter/hystdial.h"
#include "instruments/voltmeter/voltmeter.h"
#include "menucore/menucore.h"
#include "platform/inifiles.h"
#include "platform/scopeexit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <span>
#include <vector>

#include "instruments/menus/hndlmenu.h"
#include "instruments/menus/voltmenus.h"
#include "instruments/scope/scope.h"
#include "instruments/spectrum/spectrum.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kardeno {

namespace {

// Without an instrument the commands below act as for two channels. The clamp keeps the result
// between 0 and 4, the range of the channel loops here.
int Channels() {
    const TKX520* driver = VoltInstrument();
    return std::clamp<int>(driver ? driver->nChannels : 2, 0, 4);
}

} // namespace

void TVoltMeter::CreateMenus() {
    CreateVoltMeterMenus(this);
}

// The builder works on MenuContext.VoltMeter and not on this object, so that pointer must already
// be set to this window. CreateMenus has to come first, since without a MainMenu the builder
// returns at once.
void TVoltMeter::BuildMenus() {
    BuildVoltMeterMenus();
}

void TVoltMeter::BuildRangeMenu(uint16_t menuIndex) {
    BuildVoltMeterRangeMenu(menuIndex);
}

void TVoltMeter::ApplyLanguageMenus() {
    SetVoltMeterMenuCaptions();
}

} // namespace kardeno

// ---------------------------------------------------------------------------
// Menu commands.

namespace kardeno {

// Computes the mode that follows a click in the Measure menu, without touching the settings. Items
// 0 to 3 stand for channels 1 to 4 and item 4 for channels 1 and 2 together; other items return
// the mode unchanged. With fewer than three channels, items 0 and 1 select a single channel
// instead of toggling it.
TMeasureMode VoltMeasureModeAfter(TMeasureMode mode, int item, int channelCount) {
    if (item == 4) return mCh12;
    if (item < 0 || item > 3) return mode;
    if (channelCount < 3 && item <= 1) return item == 0 ? mCh1 : mCh2;
    const unsigned bit = 1u << item;
    if (mode == mNone) return mode;
    // From XY the clicked channel is selected alone, because this mode is not handled as a set of
    // channel bits that could be toggled.
    if (mode == mXY) return static_cast<TMeasureMode>(bit);
    // The last channel that is on cannot be switched off, so a click never leads to an empty set.
    if (static_cast<unsigned>(mode) == bit) return mode;
    // Toggles the channel's bit: with mode value 3, item 1 has bit 2 and leaves 1, while item 2
    // has bit 4 and gives 7.
    return static_cast<TMeasureMode>(static_cast<unsigned>(mode) ^ bit);
}

// Item 7 asks for one shot. Item 6 switches: continuous goes to hold, and both hold and one shot
// go back to continuous. Other items keep the mode.
TAcquisitionMode VoltAcquisitionAfter(TAcquisitionMode mode, int item) {
    if (item == 7) return amOneShot;
    if (item != 6) return mode;
    if (mode == amContinuous) return amHold;
    if (mode == amHold || mode == amOneShot) return amContinuous;
    return mode;
}

// Returns the first range within 1e-6 of the sensitivity, or -1. The tolerance absorbs rounding in
// stored values, which an exact comparison would miss. A count of 0 gives -1 without reading the
// array.
int VoltMatchingRange(Extended sensitivity, const Extended* ranges, int count) {
    for (int i = 0; i < count; ++i)
        if (sensitivity >= ranges[i] - 1e-6L && sensitivity <= ranges[i] + 1e-6L) return i;
    return -1;
}

// The choice is counted from the end because the number of fixed frequencies in front may vary: of
// 14 items, 13 is automatic, 12 follows the oscilloscope, and 0 to 11 are fixed.
TVoltFrequencyChoice VoltFrequencyChoice(int item, int count) {
    if (item == count - 1) return TVoltFrequencyChoice::Auto;
    if (item == count - 2) return TVoltFrequencyChoice::Scope;
    return TVoltFrequencyChoice::Fixed;
}

// Uses the first table entry for channel 1 alone and the second for all other modes, so the table
// needs at least two entries.
Extended VoltAutoSampleFrequency(TMeasureMode mode,
                                 const TBoundedArray<TMenuItemContent, 0, 25>& table) {
    return table[mode == mCh1 ? 0 : 1].Value;
}

namespace {

// Returns null for a null menu or an index out of range, so lookups can be nested without a test
// at each level: a missing submenu makes the whole chain null.
TMenuItem* Child(TMenuItem* menu, int i) {
    return menu && i >= 0 && i < menu->Count() ? menu->Items(i) : nullptr;
}

// Reads MainMenu unchecked, so it may be used only after CreateMenus has run.
TMenuItem* Bar(TVoltMeter* v) {
    return v->MainMenu->Items();
}

TForm* LauncherWindow() {
    TLauncherServices* s = LauncherServices();
    return s ? s->LauncherForm() : nullptr;
}

void CheckIf(TMenuItem* item, bool checked) {
    if (item) item->SetChecked(checked);
}

// Unchecks items 0..n-1 of both lists, checks clicked and returns the first
// index checked in either list; -1 when none is.
int CheckOnly(TMenuItem* clicked, TMenuItem* first, TMenuItem* second, int n) {
    for (TMenuItem* list : {first, second})
        for (int i = 0; i < n; ++i)
            CheckIf(Child(list, i), false);
    // The clicked item may belong to the menu bar or to the popup. Ticking it and then searching
    // both lists turns either case into the same index. If it is among the first n items of
    // neither list, the old ticks are gone already and the caller gets -1.
    clicked->SetChecked(true);
    for (int i = 0; i < n; ++i) {
        const TMenuItem* a = Child(first, i);
        const TMenuItem* b = Child(second, i);
        if ((a && a->Checked()) || (b && b->Checked())) return i;
    }
    return -1;
}

// Guards the indexing of the display settings and display groups, which are addressed from 1 by
// channel and by display.
bool ValidDisplay(const TVoltMeter* v) {
    return v->PopupChannel >= 1 && v->PopupChannel <= 4 && v->PopupDisplay >= 1 &&
           v->PopupDisplay <= 3;
}

// Submenu item of the open display column of the open channel menu.
TMenuItem* ColumnSubmenu(TVoltMeter* v, int item) {
    return Child(Child(Child(Bar(v), v->RangeMenuIndex), v->MenuColumnItem), item);
}

// The highest range index the driver looks up.
constexpr int kHighestRangeIndex = 10;

} // namespace

// Finds the channel by comparing pointers with the range controls of the voltmeter, oscilloscope
// and spectrum windows. It returns 0 when the component is none of them, which callers take as no
// known opener.
int VoltRangeControlChannel(TVoltMeter* v, const TComponent* c) {
    if (!v || !c) return 0;
    TSpectrum* spectrum = MenuContext.Spectrum;
    const TSpeedButton* spectrumButtons[4] = {};
    if (spectrum) {
        spectrumButtons[0] = spectrum->AutoBtn1;
        spectrumButtons[1] = spectrum->AutoBtn2;
        spectrumButtons[2] = spectrum->AutoBtn3;
        spectrumButtons[3] = spectrum->AutoBtn4;
    }
    for (int ch = 1; ch <= 4; ++ch) {
        if (c == v->InputRangeButtons[ch] || c == v->InputRangeLabels[ch]) return ch;
        if (MenuContext.Scope && c == MenuContext.Scope->AutoBtns[ch]) return ch;
        if (spectrum && c == spectrumButtons[ch - 1]) return ch;
    }
    return 0;
}

void VoltMeasureMenu(TVoltMeter* v, TObject* Sender) {
    TSettings* live = VoltLiveSettings();
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!v || !live || !item) return;
    // The position in the menu selects the setting: 0 to 4 change the measure mode, the rest the
    // acquisition mode. For an item such as 5, VoltAcquisitionAfter hands back the current mode,
    // so nothing changes in value.
    const int index = item->MenuIndex();
    if (index >= 0 && index <= 4)
        live->SetmMeasureMode(VoltMeasureModeAfter(live->mMeasureMode(), index, Channels()));
    else
        live->SetamAcquisitionMode(VoltAcquisitionAfter(live->amAcquisitionMode(), index));
}

void VoltSelectInputRange(TVoltMeter* v, TObject* Sender) {
    TSettings* live = VoltLiveSettings();
    auto* clicked = dynamic_cast<TMenuItem*>(Sender);
    if (!v || !live || !clicked) return;
    // RangeMenuIndex was stored when the menu or popup opened, so this relies on one of those
    // handlers having run before the click. Index 3 means channel 2.
    const int ch = v->RangeMenuIndex - 1;
    if (ch < 1 || ch > 4) return;
    v->RangeChannel = ch;
    // Clears RangeChannel on every way out, including the early returns below.
    TAtExit done{[v] { v->RangeChannel = 0; }};

    // Both lists are walked over the submenu's items; an item a list lacks
    // is skipped.
    TMenuItem* submenu = Child(Child(Bar(v), v->RangeMenuIndex), 0);
    const int count = submenu ? submenu->Count() : 0;
    const int q = CheckOnly(clicked, submenu, v->InputRangePopup->Items(), count);
    if (q < 0) return;

    TOwnSpeedButton* button = v->InputRangeButtons[ch];
    // The last item means automatic ranging. The sensitivity is left as it is, and the function
    // returns before the driver is needed.
    if (q == count - 1) {
        live->SetAutoRanging(ch, true);
        button->SetDown(true);
        const std::string automatic = VoltAppText(6703);
        if (button->Caption() != automatic) {
            if (ch == 2) button->SetGlyph(nullptr);
            button->SetCaption(automatic);
        }
        return;
    }
    const TKX520* driver = VoltInstrument();
    // Menu items count from 0 and driver ranges from 1, so item 0 is range 1 and item 9 is range
    // 10, the highest. Beyond that, or without a driver, the settings stay unchanged although the
    // tick has moved.
    if (!driver || q + 1 > kHighestRangeIndex) return;
    live->SetAutoRanging(ch, false);
    button->SetDown(false);
    live->SetSensitivity(ch, driver->GetRangeByIndex(q + 1));
    // The button of channel 2 is captioned by its own routine, as this channel may be measuring
    // something other than voltage.
    if (ch == 2) {
        v->VoltUpdateRange2Caption();
    } else {
        const std::string text = VoltChannelRangeText(ch);
        if (button->Caption() != text) button->SetCaption(text);
    }
}

void VoltInputRangePopup(TVoltMeter* v) {
    TSettings* live = VoltLiveSettings();
    if (!v || !live) return;
    const int opener = VoltRangeControlChannel(v, v->InputRangePopup->PopupComponent());
    // Only channel 2 has input kinds of its own. Other openers count as ScopeMeasure, so going
    // from channel 2 in ohms to channel 1 changes the kind and triggers ApplyLanguage.
    const TCh2MeasureMode kind = opener == 2 ? live->AVOMeasureMode() : ScopeMeasure;
    if (kind != v->RangePopupKind) {
        v->RangePopupKind = kind;
        v->ApplyLanguage();
    }
    TMenuItem* items = v->InputRangePopup->Items();
    UncheckAll(items);
    // With an unknown opener, the RangeChannel set before the call stays in force; if that is not
    // 1 to 4 either, the popup opens without a tick.
    if (opener) v->RangeChannel = opener;
    const int ch = v->RangeChannel;
    if (ch < 1 || ch > 4) return;
    // Stored for the click that follows: VoltSelectInputRange derives its channel from this index.
    v->RangeMenuIndex = ch + 1;
    const int count = items->Count();
    if (count == 0) return;
    if (live->GetAutoRanging(ch)) {
        items->Items(count - 1)->SetChecked(true);
        return;
    }
    const TKX520* driver = VoltInstrument();
    if (!driver) return;
    std::vector<Extended> ranges;
    // The bound count - 2 leaves out the automatic item, and the second condition stops at driver
    // range 10. With 11 items, ranges 1 to 10 are collected, so a position in the vector equals
    // the position in the popup.
    for (int i = 0; i <= count - 2 && i + 1 <= kHighestRangeIndex; ++i)
        ranges.push_back(driver->GetRangeByIndex(i + 1));
    const int match =
        VoltMatchingRange(live->GetSensitivity(ch), ranges.data(), static_cast<int>(ranges.size()));
    if (match >= 0) items->Items(match)->SetChecked(true);
}

void VoltChangeUnits(TVoltMeter* v, TObject* Sender) {
    auto* clicked = dynamic_cast<TMenuItem*>(Sender);
    if (!v || !clicked || !ValidDisplay(v)) return;
    constexpr int kUserUnitItem = 12;
    // Refused before a tick or setting changes, because the unit dialog cannot open while another
    // one is busy.
    if (clicked->MenuIndex() == kUserUnitItem && v->bDialogBusy) return;
    TVoltDisplaySettings& r = v->DisplaySettings()[v->PopupChannel][v->PopupDisplay];
    const int32_t old = r.nUnitsOfMeasure;
    const int index = CheckOnly(clicked, ColumnSubmenu(v, 2),
                                Child(v->DisplaySettingsPopup->Items(), 2), kUserUnitItem + 1);
    if (index < 0) return;
    r.nUnitsOfMeasure = index;
    if (index == kUserUnitItem) {
        // The menu position is replaced by the marker for a user-defined unit. VoltInitMenuPopup
        // maps the marker back to the last item when it sets the ticks.
        r.nUnitsOfMeasure = kUserDefinedUnit;
        // Acquisition is not put on hold for this dialog. The bracket ends with this block, so the
        // launcher's style is restored before the displays are refreshed below.
        TVoltModalBracket bracket(v, false);
        if (!bracket.Entered()) {
            r.nUnitsOfMeasure = old;
            return;
        }
        TMenuDialogRequest request;
        request.Kind = TMenuDialogKind::StringInput;
        request.Prompt = VoltAppText(8836);
        request.MaxLength = 5;
        request.Text = r.sUnitsOfMeasure;
        request.CenteredOver = v;
        if (RunMenuDialog(request))
            r.sUnitsOfMeasure = VoltLimitText(request.Text, 20);
        else
            r.nUnitsOfMeasure = old;
    }
    v->ApplyDisplaySettingsFor(v);
    v->ApplyLanguage();
    v->RefreshDisplays();
}

void VoltSetPrecision(TVoltMeter* v, TObject* Sender) {
    auto* clicked = dynamic_cast<TMenuItem*>(Sender);
    if (!v || !clicked || !ValidDisplay(v)) return;
    // The position in the submenu is the number of decimals itself, and the item at kAutoPrecision
    // stands for automatic; that is why kAutoPrecision + 1 items are searched.
    const int p = CheckOnly(clicked, ColumnSubmenu(v, 3),
                            Child(v->DisplaySettingsPopup->Items(), 3), kAutoPrecision + 1);
    if (p < 0) return;
    v->DisplaySettings()[v->PopupChannel][v->PopupDisplay].nNumbersPrecision = p;
    if (p == kAutoPrecision) {
        v->UpdateIndicators();
    } else {
        // The decimals are kept both in the analysis and in the display's digit settings, and both
        // have to be set so that the next reading and the present one agree.
        v->Analysis.DisplayDecimals[v->PopupChannel][v->PopupDisplay] = static_cast<uint16_t>(p);
        if (TVoltDisplay* display = v->DisplayGroups[v->PopupChannel][v->PopupDisplay].Display) {
            display->DigitSettings()->SetNumberOfDigitsAfterSeparator(p);
            // The reading again with its new decimals (digits that no longer
            // fit take the next prefix).
            if (display->DigitText().empty()) {
                const TVoltReadout shown = v->Analysis.ReadoutFor(v->PopupChannel, v->PopupDisplay,
                                                                  display->UnitsCaption());
                display->SetReading(shown.Digits, shown.Unit, shown.Decimals);
            }
        }
    }
}

void VoltSetMeasuringTime(TVoltMeter* v) {
    if (!v) return;
    // Holds acquisition until the function ends, so the new time is stored before the former mode
    // returns.
    TVoltModalBracket bracket(v, true);
    if (!bracket.Entered()) return;
    TMenuDialogRequest request;
    request.Kind = TMenuDialogKind::NumberInput;
    request.Caption = VoltAppText(709);
    request.Prompt = VoltAppText(30814);
    request.MinValue = 0;
    request.MaxValue = 300;
    request.Value = v->rMeasuringTime;
    request.CenteredOver = v;
    if (!RunMenuDialog(request)) return;
    // The value is clamped once more although the dialog was given the same limits, so the
    // two-argument overload receives 0 to 300 whatever the dialog returns.
    VoltSetMeasuringTime(v, std::clamp<Extended>(request.Value, 0, 300));
}

void VoltSetHysteresis(TVoltMeter* v) {
    if (!v) return;
    TVoltModalBracket bracket(v, true);
    if (!bracket.Entered()) return;
    // The dialog is made on first use and kept in the window. Captions and limits are set at each
    // opening, so a change of language reaches a dialog that already exists.
    if (!v->HysteresisDialog) {
        v->HysteresisDialog = Create<THysteresisDialog>(v);
    }
    auto* dlg = dynamic_cast<THysteresisDialog*>(v->HysteresisDialog);
    if (!dlg) return;
    dlg->SetCaption(VoltAppText(30703));
    dlg->HelpButton->SetVisible(false);
    dlg->HysteresisRangeLabel->SetCaption(VoltAppText(8725) + "1" + VoltAppText(7354) + "1000");
    dlg->OKButton->SetCaption(VoltAppText(6765));
    dlg->CancelButton->SetCaption(VoltAppText(6796));
    // The edits are reached after EnsureGrid and only up to BuiltChannels, because they are
    // indexed per channel and display.
    dlg->EnsureGrid();
    for (int c = 1; c <= dlg->BuiltChannels(); ++c)
        for (int d = 1; d <= 3; ++d) {
            dlg->HysteresisEdits[c][d]->SetMaxValue(1000);
            dlg->HysteresisEdits[c][d]->SetMinValue(1);
        }
    FillHysteresisDialog(*dlg, v->DisplaySettings(), VoltAppText(30037));
    CenterFormOverControl(v, dlg);
    // Only OK copies the edits back into the display settings; closing the dialog in another way
    // leaves them as they were.
    if (dlg->ShowModal() == mrOk) StoreHysteresis(*dlg, v->DisplaySettings());
}

void VoltProbeAttenuation(TVoltMeter* v, int channel) {
    TSettings* live = VoltLiveSettings();
    if (!v || !live || channel < 1 || channel > 4) return;
    // Toggles the stored flag first; the gain is then applied through the launcher if there is
    // one. The button is updated from the stored flag, and just channels 1 and 2 have a button
    // here.
    live->SetProbeX10(channel, !live->GetProbeX10(channel));
    if (TLauncherServices* services = LauncherServices()) services->ApplyProbeGain(channel);
    if (channel <= 2) v->ProbeGainButtons[channel]->SetDown(live->GetProbeX10(channel));
}

// Switches controls between the simple and the full window: probe buttons show in simple mode,
// while the min/max, print and save buttons, the Acquisition menu and three Settings items show in
// full mode. Menu items are found by position, and a missing one is skipped.
void VoltSetSimpleMode(TVoltMeter* v, bool simpleMode) {
    if (!v) return;
    auto showChannel1 = [v](bool show) {
        for (int d = 1; d <= 3; ++d) {
            const TVoltDisplayGroup& g = v->DisplayGroups[1][d];
            if (g.Display) g.Display->SetVisible(show);
            if (g.Indicator) g.Indicator->SetVisible(show);
        }
    };
    TMenuItem* bar = Bar(v);
    for (int c = 1; c <= 2; ++c) {
        v->ProbeGainButtons[c]->SetVisible(simpleMode);
        v->ResetMinMaxButtons[c]->SetVisible(!simpleMode);
    }
    v->PrintAquisitionBtn->SetVisible(!simpleMode);
    v->SaveAquisitionBtn->SetVisible(!simpleMode);
    if (TMenuItem* acquisition = Child(bar, 6)) acquisition->SetVisible(!simpleMode);
    for (int i : {0, 1, 4})
        if (TMenuItem* item = Child(Child(bar, 7), i)) item->SetVisible(!simpleMode);
    if (simpleMode) {
        showChannel1(false);
    } else {
        v->Ch1_InputRangeLbl->SetVisible(true);
        v->ChannelLed1->SetVisible(true);
        for (int i : {0, 1, 4, 5})
            if (TMenuItem* item = Child(Child(bar, 1), i)) item->SetVisible(true);
        const TSettings* live = VoltLiveSettings();
        if (live && live->mMeasureMode() == mCh12) showChannel1(false);
    }
    // The displays are arranged last, once their visibility has been decided.
    v->ArrangeDisplays();
}

// Runs as a menu opens and compares its handle with those of the bar. Ticks are derived afresh
// from the settings, so changes made elsewhere show too. It also records the open channel and
// display column, which the click handlers for ranges, units and precision need afterwards.
void VoltInitMenuPopup(TVoltMeter* v, HMENU menu) {
    const TSettings* live = VoltLiveSettings();
    if (!v || !live) return;
    TMenuItem* bar = Bar(v);
    if (TMenuItem* measure = Child(bar, 1); measure && measure->Handle() == menu) {
        // With two channels or fewer the item for channels 1 and 2 stands
        // for mCh12 alone, so that the menu ticks one item whatever set the
        // mode (a settings file, say).
        const bool pairItem = Channels() <= 2 && live->mMeasureMode() == mCh12;
        for (int n = 1; n <= 4; ++n)
            CheckIf(Child(measure, n - 1),
                    !pairItem && ChannelMeasureFlag(live->mMeasureMode(), n));
        if (Channels() <= 2) CheckIf(Child(measure, 4), pairItem);
    }

    TLauncherServices* services = LauncherServices();
    for (int c = 1; c <= 4; ++c) {
        TMenuItem* channelMenu = Child(bar, c + 1);
        if (!channelMenu) continue;
        if (channelMenu->Handle() == menu) {
            // Input range: automatic, else the range that equals the
            // sensitivity exactly (channel 2 by its input kind).
            TMenuItem* ranges = Child(channelMenu, 0);
            const int count = ranges ? ranges->Count() : 0;
            UncheckAll(ranges);
            if (count > 0 && live->GetAutoRanging(c)) {
                ranges->Items(count - 1)->SetChecked(true);
            } else if (c == 2 && live->AVOMeasureMode() == OhmMeasure) {
                // The ohm and ampere settings count from 1: value 1 ticks item 0. A value of 0
                // gives index -1, for which Child returns null, so nothing is ticked.
                CheckIf(Child(ranges, static_cast<int>(live->OhmMeterSens()) - 1), true);
            } else if (c == 2 && live->AVOMeasureMode() == AmpMeasure) {
                CheckIf(Child(ranges, static_cast<int>(live->AmpMeterSens()) - 1), true);
            } else if (services) {
                const auto& table = services->MenuTables.SensitivityMenuValues;
                // The loop stops before the automatic item and at the end of the table, whichever
                // comes first.
                for (int i = 0; i < count - 1 && i <= table.HighIndex; ++i)
                    ranges->Items(i)->SetChecked(live->GetSensitivity(c) == table[i].Value);
            }
            // Coupling.
            TMenuItem* coupling = Child(channelMenu, 1);
            const uint8_t k = live->GetCoupling(c);
            // A coupling value above 1 has no menu item and leaves both ticks as they were.
            if (k <= 1) {
                CheckIf(Child(coupling, 0), k == 0);
                CheckIf(Child(coupling, 1), k == 1);
            }
            // Input connector (channel 2).
            if (c == 2) {
                TMenuItem* connector = Child(channelMenu, 3);
                for (int i = 0; i < 4; ++i)
                    CheckIf(Child(connector, i), false);
                // The measuring kinds and the connector items are ordered differently, so the
                // table translates: kind 1, ohm, ticks item 3, and kind 3, scope, ticks item 0.
                const int byKind[4] = {1, 3, 2, 0}; // Volt, Ohm, Amp, Scope
                const auto kind = static_cast<size_t>(live->AVOMeasureMode());
                if (kind < 4) CheckIf(Child(connector, byKind[kind]), true);
            }
            // The three display columns.
            for (int d = 1; d <= 3; ++d) {
                TMenuItem* column = Child(channelMenu, 6 + d);
                if (!column) continue;
                const TVoltDisplaySettings& r = v->DisplaySettings()[c][d];
                // A user-defined unit belongs to the last item: 13 unit items give 12. Without the
                // submenu the index is -1 and no tick is set.
                const int unit = r.nUnitsOfMeasure == kUserDefinedUnit
                                     ? Child(column, 2) ? Child(column, 2)->Count() - 1 : -1
                                     : r.nUnitsOfMeasure;
                // The order must match submenus 0 to 3 of the column: measurement, display value,
                // unit, precision.
                const int marks[4] = {r.byMeasurement, r.byDisplayValue, unit, r.nNumbersPrecision};
                for (int i = 0; i < 4; ++i) {
                    UncheckAll(Child(column, i));
                    CheckIf(Child(Child(column, i), marks[i]), true);
                }
                CheckIf(Child(column, 9), r.bRelativeMeasuring);
                CheckIf(Child(column, 11), r.bShowDisplay);
                CheckIf(Child(column, 12), r.bShowIndicator);
            }
            v->PopupChannel = c;
            v->RangeMenuIndex = c + 1;
        }
        // A display column is a submenu with its own handle and opens after its channel menu, so
        // it is tested outside the branch above. PopupChannel then still holds the channel from
        // that earlier opening.
        for (int d = 1; d <= 3; ++d)
            if (TMenuItem* column = Child(channelMenu, 6 + d); column && column->Handle() == menu) {
                v->PopupDisplay = d;
                v->MenuColumnItem = 6 + d;
            }
    }
}

// Brackets a modal dialog: it claims the busy flag, puts acquisition on hold if asked to, and sets
// the launcher to the normal form style. If the window is null or a dialog is already busy,
// Entered stays false and the destructor leaves the outer bracket's state alone.
TVoltModalBracket::TVoltModalBracket(TVoltMeter* v, bool hold, bool modeFirst)
    : FVolt(v), FHold(hold), FModeFirst(modeFirst) {
    if (!v || v->bDialogBusy) return;
    v->bDialogBusy = true;
    FEntered = true;
    try {
        TSettings* live = VoltLiveSettings();
        FHold = hold && live;
        if (FHold) {
            // The mode has to be saved before hold is set, or the destructor would restore hold.
            FMode = live->amAcquisitionMode();
            live->SetamAcquisitionMode(amHold);
        }
        FMain = LauncherWindow();
        if (FMain) {
            FStyle = FMain->FormStyle();
            FMain->SetFormStyle(fsNormal);
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so whatever was
        // changed so far is undone here before the exception goes on.
        RestoreStyle();
        RestoreMode();
        v->bDialogBusy = false;
        throw;
    }
}

TVoltModalBracket::~TVoltModalBracket() {
    if (!FEntered) return;
    // An exception leaving a destructor would end the program, so it is swallowed. The busy flag
    // is released after the try block, which keeps later dialogs possible even if restoring
    // failed.
    try {
        if (FModeFirst) RestoreMode();
        RestoreStyle();
        if (!FModeFirst) RestoreMode();
    } catch (...) {
        // Restoring is all that is left to do here; the dialog is closed.
    }
    FVolt->bDialogBusy = false;
}

void TVoltModalBracket::RestoreMode() {
    if (!FHold) return;
    // Cleared before the mode is written, so a second call does nothing. The settings are fetched
    // again because they may no longer exist once the dialog has closed.
    FHold = false;
    if (TSettings* live = VoltLiveSettings()) live->SetamAcquisitionMode(FMode);
}

void TVoltModalBracket::RestoreStyle() {
    if (!FMain) return;
    TForm* main = FMain;
    // The pointer is dropped before the style is set, so the restore is attempted once even if
    // SetFormStyle throws.
    FMain = nullptr;
    main->SetFormStyle(static_cast<TFormStyle>(FStyle));
}

} // namespace kardeno
