// The voltmeter window's menu, range-popup and range-button handlers. The
// bodies of the measure, range, unit, precision and dialog commands live in
// subvolt; the frequency-range operations are in voltmeter.cpp.
#include "core/services.h"
#include "instruments/files/hardcopy.h"
#include "instruments/menus/hndlmenu.h"
#include "instruments/menus/refmenu.h"
#include "instruments/voltmeter/chanset.h"
#include "instruments/voltmeter/displset.h"
#include "instruments/voltmeter/subvolt.h"
#include "instruments/voltmeter/voltmeter.h"
#include "instruments/voltmeter/volttones.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/scopeexit.h"

namespace kardeno {

namespace {

// A Sender that is not a menu item gives -1, which matches no case in the callers' switches.
int ItemIndex(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    return item ? item->MenuIndex() : -1;
}

} // namespace

void TVoltMeter::FileMenuItemClick(TObject* Sender) {
    // The file commands open modal dialogs of their own: not while one of the
    // window's dialogs is open.
    if (bDialogBusy) return;
    bDialogBusy = true;
    // The flag is reset when done leaves scope, so an exception from a file command cannot leave
    // it set and block later ones.
    TAtExit done{[this] { bDialogBusy = false; }};
    switch (ItemIndex(Sender)) {
    case 0:
    case 1:
        FileMenuItemClickHandler(Sender);
        break;
    case 3:
        SaveWindowAsImage(2);
        break;
    case 5:
        ShowLauncherWindow();
        break;
    default:
        break;
    }
}

void TVoltMeter::MeasureMenuItemClick(TObject* Sender) {
    VoltMeasureMenu(this, Sender);
}

void TVoltMeter::AcqMenuItemClick(TObject* Sender) {
    switch (ItemIndex(Sender)) {
    case 0:
        VoltSetMeasuringTime(this);
        break;
    case 1:
        VoltSetHysteresis(this);
        break;
    default:
        return;
    }
    BringToFront();
}

void TVoltMeter::SettingsMenuItemClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item) return;
    switch (item->MenuIndex()) {
    case 0: {
        {
            // The inner block ends the bracket before the settings are applied and the window is
            // raised. If it was not entered, nothing is applied; after ShowModal they are applied
            // whatever its result.
            TVoltModalBracket bracket(this, true);
            if (!bracket.Entered()) return;
            if (ChannelSettingsDialog) {
                CenterFormOverControl(this, ChannelSettingsDialog);
                ChannelSettingsDialog->ShowModal();
            }
        }
        ApplyDisplaySettingsFor(this);
        ApplyLanguage();
        BringToFront();
        break;
    }
    case 1: {
        {
            TVoltModalBracket bracket(this, true);
            if (!bracket.Entered()) return;
            if (DisplaySettingsDialog) {
                CenterFormOverControl(this, DisplaySettingsDialog);
                DisplaySettingsDialog->ShowModal();
            }
        }
        FormHide(this);
        ApplyDisplaySettingsFor(this);
        FormShow(this);
        RefreshDisplays();
        BringToFront();
        break;
    }
    case 2: {
        {
            TVoltModalBracket bracket(this, true);
            if (!bracket.Entered()) return;
            VoltSoundSettings(this);
        }
        UpdateAlarmTones();
        BringToFront();
        break;
    }
    case 4: {
        const bool fast = !item->Checked();
        item->SetChecked(fast);
        TMenuItem* mean = MeanValuesItem();
        if (fast) {
            // The item is disabled but keeps its check mark, so the choice survives fast
            // measuring: switching fast off restores bMeanValues from the mark.
            mean->SetEnabled(false);
            Analysis.bMeanValues = false;
            if (TSettings* live = VoltLiveSettings()) {
                // These five values belong together, so notification is held off until the last
                // one is written.
                live->DisableNotification();
                live->SetlRecordLength(kFastRecordLength);
                live->SetptPreTrigKind(ptSamples);
                live->SetrPreTrigValue(0);
                live->SetrTrigTimeOut(0);
                live->SetlPostSamples(kFastRecordLength);
                live->EnableNotification();
            }
        } else {
            if (mean->Checked()) SeedRunningMean();
            Analysis.bMeanValues = mean->Checked();
            mean->SetEnabled(true);
        }
        Analysis.bFastMeasuring = fast;
        // A fixed range takes its own records again.
        if (!fast && !bAutoFrequencyRange() && !bScopeFrequencyRange() && BindAnalysis())
            Analysis.SetFixedSampleFrequency(Analysis.Settings->rSampleFrequency());
        break;
    }
    case 5: {
        const bool on = !item->Checked();
        item->SetChecked(on);
        if (on) SeedRunningMean();
        Analysis.bMeanValues = on;
        break;
    }
    case 6:
        EmptySettingsMenuAction(2);
        break;
    default:
        break;
    }
}

// Overwrites slots 1 to 3 with the present results just before the mean is switched on, so with a
// reading of 5 all three start at 5 and older history is gone. Slot 0 is left alone.
void TVoltMeter::SeedRunningMean() {
    for (int slot = 1; slot <= 3; ++slot)
        Analysis.ResultHistory[slot] = Analysis.Results;
}

void TVoltMeter::SampleFrequencyClick(TObject* Sender) {
    auto* clicked = dynamic_cast<TMenuItem*>(Sender);
    TMenuItem* range = FrequencyRangeMenu();
    // The parent test ensures that the clicked item is among those searched below, so the scan
    // ends with i < count.
    if (!clicked || clicked->Parent() != range) return;
    // Older marks are cleared because the scan stops at the first checked item, and i must be the
    // clicked position.
    for (int i = 0; i < range->Count(); ++i)
        range->Items(i)->SetChecked(false);
    clicked->SetChecked(true);
    const int count = range->Count();
    int i = 0;
    while (i < count && !range->Items(i)->Checked())
        ++i;
    TSettings* live = VoltLiveSettings();
    TMenuItem* fast = FastMeasuringItem();
    switch (VoltFrequencyChoice(i, count)) {
    case TVoltFrequencyChoice::Auto:
        SetAutoFrequencyRange(true);
        SetScopeFrequencyRange(false);
        if (live) {
            if (TLauncherServices* s = LauncherServices()) {
                const Extended top = VoltAutoSampleFrequency(live->mMeasureMode(),
                                                             s->MenuTables.SampleFreqMenuValues);
                // The frequency goes through Analysis when it can be bound, otherwise straight
                // into the live settings.
                if (BindAnalysis())
                    Analysis.SetRangeSampleFrequency(top);
                else
                    live->SetrSampleFrequency(top);
            }
        }
        // SettingsMenuItemClick toggles, so it is called only for a checked item. The range flags
        // must be set before it: its branch that restores a fixed range's frequency tests them and
        // is skipped here.
        if (fast->Checked()) SettingsMenuItemClick(fast);
        fast->SetEnabled(false);
        break;
    case TVoltFrequencyChoice::Scope:
        Analysis.LeaveRangeRecordLength();
        SetAutoFrequencyRange(false);
        SetScopeFrequencyRange(true);
        if (fast->Checked()) SettingsMenuItemClick(fast);
        fast->SetEnabled(false);
        break;
    case TVoltFrequencyChoice::Fixed:
        Analysis.LeaveRangeRecordLength();
        SetAutoFrequencyRange(false);
        SetScopeFrequencyRange(false);
        // The menu position is also the table index, so the fixed items must stand in the order of
        // SampleFrequencies; a position past HighIndex sets no frequency.
        if (live && i <= SampleFrequencies.HighIndex) {
            if (BindAnalysis())
                Analysis.SetFixedSampleFrequency(SampleFrequencies[i]);
            else
                live->SetrSampleFrequency(SampleFrequencies[i]);
        }
        // Of the three choices only a fixed range allows fast measuring; the other two switch it
        // off and disable its item.
        fast->SetEnabled(true);
        break;
    }
    CheckedFrequencyItem = clicked;
}

void TVoltMeter::HelpMenuItemClick(TObject* Sender) {
    switch (ItemIndex(Sender)) {
    case 0:
        Application.HelpJump("VoltmeterTag");
        break;
    case 2: {
        // The bracket lasts to the end of this block and so spans the whole run of the box; if it
        // is not entered, no box is shown.
        TVoltModalBracket bracket(this, true, true);
        if (!bracket.Entered()) return;
        TMenuDialogRequest request;
        request.Kind = TMenuDialogKind::AboutBox;
        request.CenteredOver = this;
        RunMenuDialog(request);
        break;
    }
    default:
        break;
    }
}

void TVoltMeter::InputRangeSpeedButtonClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    TSettings* live = VoltLiveSettings();
    if (!button || !live) return;
    const int ch = static_cast<int>(button->Tag());
    // The button's Tag is the channel; a value outside 1 to 4 is dropped before it reaches the
    // settings.
    if (ch < 1 || ch > 4) return;
    live->SetAutoRanging(ch, !live->GetAutoRanging(ch));
}

void TVoltMeter::InputRangePopupPopup(TObject*) {
    VoltInputRangePopup(this);
}

void TVoltMeter::InputRangePopupClicked(TObject* Sender) {
    VoltSelectInputRange(this, Sender);
}

void TVoltMeter::UnitsOfMeasureChangeClick(TObject* Sender) {
    VoltChangeUnits(this, Sender);
    BringToFront();
}

void TVoltMeter::NumbersPrecisionChangedClick(TObject* Sender) {
    VoltSetPrecision(this, Sender);
}

void TVoltMeter::VoltSetSimpleMode(bool simple) {
    // The qualification is needed: the member of the same name hides the free function, and an
    // unqualified call would find the member, which takes one argument.
    kardeno::VoltSetSimpleMode(this, simple);
}

void TVoltMeter::WndProc(TMessage& Message) {
    // WParam of WM_INITMENUPOPUP is the handle of the menu about to open, so VoltInitMenuPopup
    // gets it before it is shown. The message still goes on to TForm::WndProc.
    if (Message.Msg == WM_INITMENUPOPUP)
        VoltInitMenuPopup(this, static_cast<HMENU>(Message.WParam));
    TForm::WndProc(Message);
}

} // namespace kardeno
