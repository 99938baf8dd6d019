// The launcher window's shared acquisition settings and the dispatch of
// records and setting changes to the instrument windows.
#include "launcher/main.h"
#include "launcher/mainlocal.h"

#include "components/speedbtn.h"
#include "core/failtext.h"
#include "core/onceonly.h"
#include "dialogs/intro.h"
#include "dialogs/memodlg.h"
#include "dialogs/message.h"
#include "dialogs/textdlg.h"
#include "driver/adkx520.h"
#include "driver/checkpp.h"
#include "driver/routines.h"
#include "driverdlg/caldlg.h"
#include "driverdlg/missdlg.h"
#include "instruments/files/autodsk.h"
#include "instruments/files/fileio.h"
#include "instruments/files/hardcopy.h"
#include "instruments/files/printdlg.h"
#include "instruments/files/printwait.h"
#include "instruments/files/setfiles.h"
#include "instruments/generator/generator.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/shared/fft.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/voltmeter/voltmeter.h"
#include "launcher/launchbackend.h"
#include "launcher/launchtables.h"
#include "launcher/progset.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/portaccess.h"
#include "platform/printers.h"
#include "platform/scopeexit.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <optional>

namespace kardeno {

using namespace mainlocal;

// ------------------------------------------------------------ shared acquisition settings

void TMainWindow::RestoreScopeRecord() {
    // With nothing kept yet, the current settings stay as they are. Only these four values come
    // back; the separate spectrum length kept beside them is used by the spectrum branch of
    // SwitchInstrumentSettings alone.
    if (!ScopeAcquisition.bValid) return;
    Setting->SetlRecordLength(ScopeAcquisition.lRecordLength);
    Setting->SetrSampleFrequency(ScopeAcquisition.rSampleFrequency);
    Setting->SetrPreTrigValue(ScopeAcquisition.rPreTrigValue);
    Setting->SetrTrigTimeOut(ScopeAcquisition.rTrigTimeOut);
}

// Leaving keeps the live acquisition for the instrument's return; entering puts the kept one back.
// Both ways then pass the double rate check and the simple mode presets at the end, so in simple
// mode the presets have the last word over restored values.
void TMainWindow::SwitchInstrumentSettings(int instrument, bool leaving) {
    // Which instruments are open is read from the buttons, not from the windows' visibility. The
    // oscilloscope with the spectrum analyzer gives 1 + 16 = 17. The weights differ from those in
    // ApplySimpleMode, so the two masks can't be exchanged.
    int mask = (ScopeButton->Down() ? 1 : 0) + (VoltButton->Down() ? 4 : 0) +
               (SpectrumButton->Down() ? 16 : 0);
    if (leaving) {
        // A window keeps the live record only while the record is its own:
        // not once its button went up (the record may be another's by the
        // time the window system deactivates it), not while the recorder has
        // the instrument, and not for the voltmeter while it follows the
        // oscilloscope's or the spectrum's record.
        const bool scope = (mask & 1) != 0, volt = (mask & 4) != 0, spectrum = (mask & 16) != 0;
        if (!TransButton->Down()) {
            // The oscilloscope and the spectrum analyzer share one kept record, so closing either
            // one writes ScopeAcquisition; the voltmeter has its own and writes it only when it is
            // open alone.
            if ((instrument == dtScope && scope) || (instrument == dtSpectrum && spectrum))
                KeepAcquisition(*Setting, ScopeAcquisition, spectrum);
            else if (instrument == dtVolt && volt && !scope && !spectrum)
                KeepAcquisition(*Setting, VoltAcquisition);
        }
        // The recorder has no bit in the mask: polling stops here even while its button is down.
        if (mask == 0) Hardware->StopMeasuring();
    } else {
        bool scope = (mask & 1) != 0, volt = (mask & 4) != 0, spectrum = (mask & 16) != 0;
        // The voltmeter's following of the oscilloscope; unset: unchanged.
        std::optional<bool> follows;
        // An instrument whose button is up matches none of the three branches, so its activation
        // restores nothing and leaves the voltmeter's following unchanged.
        if (instrument == dtScope && scope) {
            RestoreScopeRecord();
            follows = true;
        } else if (instrument == dtVolt && volt) {
            if (!scope && !spectrum) {
                // Alone, the voltmeter takes a fixed record of 1000 samples with no pre-trigger
                // part and a zero trigger time-out. Only the sample frequency comes from its kept
                // acquisition; without one the current frequency stays.
                Setting->SetlRecordLength(1000);
                if (VoltAcquisition.bValid)
                    Setting->SetrSampleFrequency(VoltAcquisition.rSampleFrequency);
                Setting->SetrPreTrigValue(0);
                Setting->SetrTrigTimeOut(0);
            } else {
                RestoreScopeRecord();
            }
            follows = false;
        } else if (instrument == dtSpectrum && spectrum) {
            if (!scope) {
                // The lines it showed beside the oscilloscope stay: the
                // record loses only the part before the trigger.
                if (ScopeAcquisition.bValid) {
                    const int32_t own = ScopeAcquisition.lSpectrumRecordLength;
                    // A spectrum length of its own wins over the shared one: 2048 kept for the
                    // spectrum beside an oscilloscope length of 4096 gives 2048, while 0 falls
                    // back to 4096.
                    Setting->SetlRecordLength(own > 0 ? own : ScopeAcquisition.lRecordLength);
                    Setting->SetrSampleFrequency(ScopeAcquisition.rSampleFrequency);
                }
                Setting->SetrPreTrigValue(0);
                // The length is read back from the settings, so this has to follow the branch that
                // may have changed it: the whole record then lies after the trigger.
                Setting->SetlPostSamples(Setting->lRecordLength());
                Setting->SetrTrigTimeOut(0);
            } else {
                RestoreScopeRecord();
            }
            follows = true;
        }
        // This tests whether a branch chose a value, not the value itself: a chosen false still
        // reaches the voltmeter and switches its following off.
        if (follows && VoltMeter) VoltMeter->SetScopeFrequencyRange(*follows);
    }
    // The double rate serves channel 1 alone.
    if (Hardware->bDoubleRate && Setting->mMeasureMode() != mCh1 &&
        Setting->rSampleFrequency() == 2 * Hardware->rMaxSampleFreq)
        Setting->SetrSampleFrequency(Hardware->rMaxSampleFreq);
    // The stored flag is passed back in unchanged. The call is there to apply the presets for the
    // buttons that are down now.
    ApplySimpleMode(asApplicationSetting->bSimpleMode());
}

// Turning simple mode off restores no earlier lengths, gains or offsets here; it stores the flag
// and tells the windows.
void TMainWindow::ApplySimpleMode(bool simple) {
    asApplicationSetting->SetbSimpleMode(simple);
    // Here the weights are 1, 2, 4 and 8, and the recorder counts too, so any value from 8 up
    // means its button is down and no preset applies.
    int mask = (ScopeButton->Down() ? 1 : 0) + (VoltButton->Down() ? 2 : 0) +
               (SpectrumButton->Down() ? 4 : 0) + (TransButton->Down() ? 8 : 0);
    if (simple) {
        // The voltmeter open alone gets a fixed sample frequency in case 2 below, so both ways of
        // choosing its range by itself go off first. The menu is marked to match, and the count
        // check keeps index 1 within it.
        if (mask == 2 && VoltMeter) {
            VoltMeter->SetScopeFrequencyRange(false);
            VoltMeter->SetAutoFrequencyRange(false);
            TMenuItem* range = VoltMeter->FrequencyRangeMenu();
            if (range->Count() > 1) range->Items(1)->SetChecked(true);
        }
        // Measure mode and sample frequency are left as the user set them.
        auto scopePresets = [this] {
            Setting->SetlRecordLength(1000);
            Setting->SetrPreTrigValue(0);
            Setting->SetlHorOffset(0);
            Setting->SetrHorGain(1);
        };
        auto spectrumView = [this] {
            Setting->SetlSpectrumHorOffset(0);
            Setting->SetrSpectrumHorGain(1);
        };
        // Whenever the oscilloscope is open its 1000 samples win, also beside the spectrum
        // analyzer (5 and 7). The spectrum's 1024 applies only without it (4 and 6).
        switch (mask) {
        case 1:
        case 3:
            scopePresets();
            break;
        case 2:
            Setting->SetmMeasureMode(mCh2);
            Setting->SetlRecordLength(1000);
            Setting->SetrPreTrigValue(0);
            Setting->SetrSampleFrequency(6666.66);
            break;
        case 4:
        case 6:
            Setting->SetlRecordLength(1024);
            Setting->SetrPreTrigValue(0);
            spectrumView();
            break;
        case 5:
        case 7:
            scopePresets();
            spectrumView();
            break;
        default:
            break; // the recorder open, or nothing
        }
    }
    // While the launcher is being destroyed the flag and presets are still stored, but the
    // instrument windows are no longer touched.
    if (FbDestroying) return;
    if (Scope && Scope->Visible()) Scope->ApplyScopeSimpleMode(simple);
    if (VoltMeter && VoltMeter->Visible()) VoltMeter->VoltSetSimpleMode(simple);
    if (Spectrum && Spectrum->Visible()) Spectrum->ApplySpectrumSimpleMode(simple);
    // Unlike the other three, the recorder is told even while hidden.
    if (Trans) Trans->SetSimpleMode(simple);
}

void TMainWindow::ShowWhenNoInstrumentOpen() {
    if (ScopeButton->Down() || VoltButton->Down() || SpectrumButton->Down() ||
        TransButton->Down() || Visible())
        return;
    // The state is set before showing, so that the launcher appears minimized straight away. The
    // generator's button isn't consulted: an open generator alone does not prevent this.
    SetWindowState(wsMinimized);
    Show();
}

void TMainWindow::ApplyProbeGain(int ch) {
    Extended gain = Setting->GetUnitsGain(ch);
    // The gain is scaled from its present value, so this must run once for each change of the
    // probe setting. A gain of 1 becomes 10 when x10 goes on and 1 again when it goes off; a
    // second call with x10 still on would make it 100.
    gain = Setting->GetProbeX10(ch) ? gain * 10 : gain / 10;
    Setting->SetUnitsGain(ch, gain);
    // Channel 1 passes its gain on in every voltmeter mode, the other channels only in
    // ScopeMeasure.
    if (VoltMeter && (ch == 1 || Setting->AVOMeasureMode() == ScopeMeasure)) {
        for (TVoltDisplaySettings& display : VoltMeter->DisplaySettings()[ch])
            display.rUnitsGain = gain;
        VoltMeter->VoltUpdateIndicators();
    }
}

// ------------------------------------------------------------ dispatch

void TMainWindow::HardwareMeasurementReady(TObject*) {
    if (!Hardware) return;
    Setting->SetDFTMode(0);
    // A record announced while the last one is still being handled is dropped, not queued.
    if (bMeasurementBusy) return;
    bMeasurementBusy = true;
    {
        // However the handling ends, the next record is taken again.
        TAtExit done{[this] { bMeasurementBusy = false; }};
        if (bRecordFromFile || !ShownDataFiles[dtScope].empty() ||
            !ShownDataFiles[dtSpectrum].empty()) {
            // A live record replaces the opened or saved one, and its name
            // leaves the captions and the pages.
            if (Scope) Scope->UpdateCaption(true, "");
            if (Spectrum) Spectrum->UpdateSpectrumCaption(true, "");
            ShownDataFiles[dtScope].clear();
            ShownDataFiles[dtSpectrum].clear();
        }
        bRecordFromFile = false;
        if (!Setting->bFFTMaxValues()) bOverwriteSpectrum = true;
        Setting->SetnCurrAvgNumber(Hardware->nCalculations());
        bool recording = Trans && Trans->bRecording;
        // During a recording the moment of measurement is left alone, so single records arriving
        // meanwhile do not move it.
        if (!recording) Setting->SetMeasureMoment(Now());
        bMeasurementAvailable = true;

        // Cursor states are stored before any window takes up the new record.
        if (Setting->ctScopeCursorType() != ctNoCursors && Scope) Scope->StoreCursorState();
        if (Setting->ctTransCursorType() != ctNoCursors && Trans) Trans->StoreCursorState();
        if (Setting->ctSpectrumCursorType() != ctNoCursors && Spectrum)
            Spectrum->StoreCursorValues();
        // From here MeasurementSetting describes this record, whatever is changed in Setting
        // later. The ranges must follow the copy, which would otherwise overwrite them.
        Setting->CopyTo(*MeasurementSetting);
        TakeRecordRanges(*MeasurementSetting);

        if (Scope && Scope->Visible()) {
            Scope->DrawMeasurement();
            // Automatic saving hangs on the oscilloscope being visible and comes after its
            // drawing.
            if (AutoDiskDlg && AutoDiskDlg->bAutoSaveActive) AutoDiskDlg->SaveScopeRecord();
        }
        if (VoltMeter && VoltMeter->Visible()) VoltMeter->MeasurementReady();
        if (Trans && Trans->bRecording) Trans->MeasurementReady();
        if (Spectrum && Spectrum->Visible()) Spectrum->ProcessNewMeasurement();

        // Checked after the spectrum has processed the record, so the last one of the average is
        // included. Clearing the flag makes the stop happen once per request.
        if (bStopAfterSpectrumAverage &&
            AveragingNumbers[std::clamp(nSpectrumAveragingIndex, 0, 19)] == AveragingCount) {
            Setting->SetamAcquisitionMode(amHold);
            bStopAfterSpectrumAverage = false;
        }
    }
    // Handled outside the block above, so the busy flag is already down when the exit goes on.
    if (FbExitAfterRecord) {
        FbExitAfterRecord = false;
        FinishExit();
    }
}

void TMainWindow::TakeRecordRanges(TSettings& measured) const {
    // At most channels 1 and 2 are looked at. A range of zero or below leaves the sensitivity
    // copied from the settings.
    for (int ch = 1; ch <= std::min<int>(Hardware->nChannels, 2); ++ch)
        if (const Extended range = Hardware->RecordRange(ch); range > 0)
            measured.SetSensitivity(ch, range);
}

void TMainWindow::SettingSettingChanged(TObject*) {
    if (!Hardware) return;
    TKX520& hw = *Hardware;
    // While the instrument's transient update mark is set, nothing is sent to it, yet the windows
    // below are still refreshed.
    bool push = !hw.bTransientUpdateMark;
    TUpdateBracket bracket(hw, push);
    if (push) {
        hw.SetrSampleFreq(Setting->rSampleFrequency());
        hw.SetrTransSampleTime(Setting->rTransSampleTime());
        hw.SetmMeasureMode(Setting->mMeasureMode());
        hw.SetamAcquisitionMode(Setting->amAcquisitionMode());
        for (int ch = 1; ch <= std::min<int>(hw.nChannels, 4); ++ch) {
            hw.SetChannelRange(ch, Setting->GetSensitivity(ch));
            hw.SetCoupling(ch, Setting->GetCoupling(ch));
            hw.SetDcLevel(ch, Setting->GetDCLevel(ch));
            hw.SetAutoRanging(ch, Setting->GetAutoRanging(ch));
            hw.SetTriggerLevel(ch, Setting->GetTrigLevelRaw(ch));
            hw.SetTriggerHysteresis(ch, Setting->GetTrigHystRaw(ch));
            // One trigger kind serves all channels; index 0 gets the same after the loop.
            hw.SetTriggerKind(ch, Setting->tkTriggerKind());
        }
        hw.SetTriggerKind(0, Setting->tkTriggerKind());
        hw.SetlRecordLength(Setting->lRecordLength());
        hw.SetlPostSamples(Setting->lPostSamples());
        hw.SetlPreSamples(Setting->lPreSamples());
        hw.SettsTriggerSource(Setting->tsTriggerSource());
        hw.SetrTrigTimeOut(Setting->rTrigTimeOut());
        hw.byPXIExtTrigSlopes = Setting->byPXIExtTrigSlopes();
        hw.byPxiExtTrigSwitches = Setting->byPxiExtTrigSwitches();
        // The settings hold positions in the AveragingNumbers table, not counts, so both are
        // looked up. AveragingCount is what HardwareMeasurementReady compares when it stops after
        // an average.
        hw.SetnAverageNumber(AveragingNumbers[Setting->nAveragingNumber()]);
        AveragingCount = AveragingNumbers[Setting->nFFTAveragingNumber()];
    }

    if (Setting->rmReferenceMode() != rmNone && Setting->bScaleReferences()) {
        // Scaled references follow the live traces on all four channels, however many the
        // instrument has.
        for (int ch = 1; ch <= 4; ++ch) {
            ReferenceSetting->SetOffset(ch, Setting->GetOffset(ch));
            ReferenceSetting->SetSpectrumOffset(ch, Setting->GetSpectrumOffset(ch));
            ReferenceSetting->SetGain(ch, Setting->GetGain(ch));
            ReferenceSetting->SetSpectrumGain(ch, Setting->GetSpectrumGain(ch));
            ReferenceSetting->SetInvert(ch, Setting->GetInvert(ch));
        }
    }

    bool destroying = FbDestroying;
    // During start-up a window is brought up to date although it is still hidden.
    if (Scope && ((Scope->Visible() && !destroying) || bStartingUp)) {
        // The decimals of the ranges the axes show: the record's.
        const TSettings& record = Scope->RecordSettings();
        for (int ch = 1; ch <= 4; ++ch)
            Scope->Display->VerticalAxis(ch)->SetNrSignificantFigures(
                hw.GetNrSignificantFiguresFor(ch, record.GetSensitivity(ch)));
        Scope->ApplySettings();
        Scope->UpdateControls();
    }
    if (VoltMeter && VoltMeter->Visible() && !destroying) VoltMeter->ApplyDisplaySettings();
    if (Spectrum && ((Spectrum->Visible() && !destroying) || bStartingUp)) {
        Spectrum->ApplySettingsToDisplay();
        Spectrum->UpdateSpectrumControls();
    }
    if (!destroying && Scope && (Scope->ValuesWindow->Visible() || bStartingUp)) {
        TVoltmeterValuesWindow* w = Scope->ValuesWindow;
        // A held record keeps the sample frequency it was measured with.
        w->rSampleFrequency = Scope->RecordSettings().rSampleFrequency();
        w->FillGrid();
        for (int ch = 1; ch <= 4; ++ch)
            w->UnitsGain[ch] = Setting->GetUnitsGain(ch);
    }
    if (!destroying && Trans) {
        TVoltmeterValuesWindow* w = Trans->ValuesWindow;
        // The recorder gives time per sample and the values window wants a frequency: 0.5 becomes
        // 2.
        w->rSampleFrequency = 1 / Trans->ShownSampleTime();
        w->FillGrid();
        for (int ch = 1; ch <= 4; ++ch)
            w->UnitsGain[ch] = Setting->GetUnitsGain(ch);
    }
    if (!destroying && Spectrum && Spectrum->ValuesWindow->Visible()) {
        TSpectrumValuesWindow* w = Spectrum->ValuesWindow;
        Spectrum->GiveValuesWindowScale();
        w->ApplyLanguageTexts();
        for (int ch = 1; ch <= 4; ++ch)
            w->UnitsGain[ch] = Setting->GetSpectrumUnitsGain(ch);
    }
    if (Trans && ((Trans->Visible() && !destroying) || bStartingUp)) {
        Trans->ApplySettings();
        Trans->UpdateControls();
    }

    // Closed by hand only after the windows are refreshed, and only if settings were sent.
    if (push) bracket.Close();

    // Areas 3 and 4 keep their marks; the others are cleared once the windows have been updated.
    for (int area : {0, 1, 2, 5, 6})
        Setting->bAreaChanged()[area] = false;
    asApplicationSetting->SetftDataFileType(Setting->ftDataFileType());
    bOverwriteSpectrum = true;
}

// The reverse of SettingSettingChanged: what the instrument now uses is written back into the
// settings.
void TMainWindow::HardwareSettingsChanged(TObject*) {
    if (!Hardware) return;
    // Notification is off so that half-copied channels are not sent back to the instrument. The
    // catch block switches it on again before passing a failure on, since otherwise later changes
    // would go unannounced.
    Setting->DisableNotification();
    try {
        for (int ch = 1; ch <= std::min<int>(Hardware->nChannels, 4); ++ch) {
            Setting->SetSensitivity(ch, Hardware->GetChannelRange(ch));
            Setting->SetDCLevel(ch, Hardware->GetDcLevel(ch));
        }
    } catch (...) {
        Setting->EnableNotification();
        throw;
    }
    Setting->EnableNotification();
    // Set with notification on again, after all channel values are in place.
    Setting->SetrSampleFrequency(Hardware->rSampleFreq());
    Setting->SetamAcquisitionMode(Hardware->amAcquisitionMode());
}

void TMainWindow::HardwareTriggered(TObject*) {
    if (!Hardware) return;
    if (Scope) Scope->ReadoutBar->SetTriggered(Hardware->bTriggered);
}

void TMainWindow::HardwareTransientUpdate(TObject*) {
    if (!Hardware) return;
    // An update arriving while the recorder still handles one is dropped; the guard is lowered on
    // every way out.
    if (TransientUpdateGuard) return;
    TransientUpdateGuard = true;
    TAtExit done{[] { TransientUpdateGuard = false; }};
    if (Trans) Trans->TransientUpdate();
}

} // namespace kardeno
