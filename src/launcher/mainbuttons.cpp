// The launcher window's buttons: the instrument windows, settings and help.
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

// ------------------------------------------------------------ buttons

// Polling runs while the oscilloscope, voltmeter or spectrum window is open
// and the transient recorder is not in use.

void TMainWindow::ScopeButtonClick(TObject*) {
    if (FbScopeButtonBusy || !Scope) return;
    FbScopeButtonBusy = true;
    TAtExit done{[this] { FbScopeButtonBusy = false; }};
    if (ScopeButton->Down()) {
        Hardware->StartMeasuring();
        Scope->Show();
        if (bScopeFirstShow && !asApplicationSetting->bSimpleMode()) {
            // Beside the spectrum analyzer the record stays the one it
            // transforms: a pre-trigger part of the first view would take
            // half the lines the user chose there. The view shows that
            // record whole.
            if (!bStartupWindowOpened && !SpectrumButton->Down()) {
                Scope->TimebaseFullViewButton->SetTag(5);
                Scope->TimebaseFullViewButtonClick(Scope->TimebaseFullViewButton);
            } else if (!bStartupWindowOpened) {
                Setting->SetlHorOffset(0);
                Setting->SetrHorGain(1);
            }
            Scope->UpdateControls();
            bScopeFirstShow = false;
        }
    } else {
        CloseRecordWindow(Scope);
    }
}

// The oscilloscope and the spectrum analyzer leave the same way, whichever
// closes and however (InstrumentWindowClosed brings the other ways here).
void TMainWindow::CloseRecordWindow(TForm* window) {
    // The record is still the oscilloscope's (the spectrum's is kept there
    // too): kept for its next opening.
    KeepAcquisition(*Setting, ScopeAcquisition, SpectrumButton->Down());
    if (!ScopeButton->Down() && !VoltButton->Down() && !SpectrumButton->Down())
        Hardware->StopMeasuring();
    Quietly([this, window] {
        window->Hide();
        SwitchInstrumentSettings(0, true);
    });
    GiveVoltmeterItsAcquisition();
}

void TMainWindow::GiveVoltmeterItsAcquisition() {
    if (!VoltMeter || !VoltButton->Down() || ScopeButton->Down() || SpectrumButton->Down()) return;
    VoltMeter->SetAcquisitionDefaults();
    // The range is switched off first: a measurement opened meanwhile read
    // the voltmeter's sections, which clear the range menu's marks and leave
    // an automatic range on unmarked, and the marks are what the window
    // reads back.
    VoltMeter->SetAutoFrequencyRange(false);
    VoltMeter->SetAutoFrequencyRange(true);
}

void TMainWindow::InstrumentWindowClosed(int instrument) {
    const std::array<std::pair<TSpeedButton*, void (TMainWindow::*)(TObject*)>, 5> buttons{{
        {ScopeButton, &TMainWindow::ScopeButtonClick},
        {VoltButton, &TMainWindow::VoltButtonClick},
        {TransButton, &TMainWindow::TransButtonClick},
        {SpectrumButton, &TMainWindow::SpectrumButtonClick},
        {GeneratorButton, &TMainWindow::GeneratorButtonClick},
    }};
    if (instrument < dtScope || instrument > dtGenerator) return;
    const auto& [button, click] = buttons[static_cast<size_t>(instrument - dtScope)];
    if (!button || !button->Down()) return;
    button->SetDown(false);
    (this->*click)(button);
}

void TMainWindow::VoltButtonClick(TObject*) {
    if (!VoltMeter) return;
    if (VoltButton->Down()) {
        Hardware->StartMeasuring();
        VoltMeter->Show();
        // Beside the oscilloscope or the spectrum analyzer it reads their
        // record, as it is.
        if ((!Scope || !Scope->Visible()) && (!Spectrum || !Spectrum->Visible())) {
            VoltMeter->SetAcquisitionDefaults();
            VoltMeter->SetAutoFrequencyRange(true);
        }
    } else {
        if (!ScopeButton->Down() && !SpectrumButton->Down()) Hardware->StopMeasuring();
        VoltMeter->Hide();
        SwitchInstrumentSettings(0, true);
    }
}

void TMainWindow::SpectrumButtonClick(TObject*) {
    if (FbSpectrumButtonBusy || !Spectrum) return;
    FbSpectrumButtonBusy = true;
    TAtExit done{[this] { FbSpectrumButtonBusy = false; }};
    if (SpectrumButton->Down()) {
        Hardware->StartMeasuring();
        Spectrum->Show();
        if (bSpectrumFirstShow) {
            Spectrum->TimebaseFullViewButtonClick(Spectrum);
            Spectrum->UpdateSpectrumControls();
            bSpectrumFirstShow = false;
        }
    } else {
        CloseRecordWindow(Spectrum);
    }
}

void TMainWindow::TransButtonClick(TObject*) {
    // Nothing is reopened while the program ends.
    if (FbDestroying || !Trans || Application.Ending()) return;
    TApplicationSettings& as = *asApplicationSetting;
    if (TransButton->Down()) {
        // Opened again before the record it was closed in had ended: the
        // windows are still hidden and their record kept.
        if (FbHandBackAfterRecord) {
            FbHandBackAfterRecord = false;
            Trans->Show();
            return;
        }
        // What the windows measured is kept for their return.
        if (ScopeButton->Down() || SpectrumButton->Down())
            KeepAcquisition(*Setting, ScopeAcquisition, SpectrumButton->Down());
        else if (VoltButton->Down())
            KeepAcquisition(*Setting, VoltAcquisition);
        FHandBack.HorGain = Setting->rHorGain();
        FHandBack.HorOffset = Setting->lHorOffset();
        FHandBack.RecordLength = Setting->lRecordLength();
        FHandBack.Scope = ScopeAcquisition;
        KeepAcquisition(*Setting, FHandBack.Live);
        FHandBack.Mode = Setting->amAcquisitionMode();
        FHandBack.MeasureMode = Setting->mMeasureMode();
        FHandBack.PreTrigKind = Setting->ptPreTrigKind();
        FHandBack.ScopeCursorType = Setting->ctScopeCursorType();
        FHandBack.ScopeCursors = Setting->ScopeCursors();
        Hardware->StopMeasuring();
        KeepSharedRecord(FHandBack.Record);
        as.SetbyActiveInstruments(static_cast<uint8_t>((ScopeButton->Down() ? 1 : 0) +
                                                       (VoltButton->Down() ? 2 : 0) +
                                                       (SpectrumButton->Down() ? 4 : 0)));
        for (TForm* f : std::initializer_list<TForm*>{Scope, VoltMeter, Spectrum})
            if (f) f->Hide();
        for (TSpeedButton* b : {ScopeButton, VoltButton, SpectrumButton})
            b->SetEnabled(false);
        // The recorder's records are not longer than the longest spectrum.
        auto longest = static_cast<int32_t>(MenuTables.FFTLengthMenuValues[0].Value);
        if (longest > 0 && Setting->lRecordLength() > longest) Setting->SetlRecordLength(longest);
        Setting->SetptPreTrigKind(ptPercentage);
        Setting->SetrPreTrigValue(0);
        Setting->SetlPostSamples(Setting->lRecordLength());
        Hardware->StopMeasuring();
        Trans->Show();
    } else {
        // The button raised while a record runs: the record is not ended
        // unasked.
        if (!EndRecordToClose()) {
            TransButton->SetDown(true);
            return;
        }
        if (bTransientRecording) Hardware->bStopTransientRecord = true;
        Trans->Hide();
        // A record still running ends first (its loop is on the stack below
        // this click): the windows come back when it has ended, so that its
        // last samples and settings reach none of them.
        if (bTransientRecording) {
            FbHandBackAfterRecord = true;
            return;
        }
        HandRecorderBack();
    }
}

void TMainWindow::HandRecorderBack() {
    FbHandBackAfterRecord = false;
    TApplicationSettings& as = *asApplicationSetting;
    for (TSpeedButton* b : {ScopeButton, VoltButton, SpectrumButton}) {
        b->SetEnabled(true);
        b->SetDown(false);
    }
    Application.ProcessMessages();
    if (FbDestroying || Application.Ending()) return;
    // The record the windows showed, whatever the recorder recorded or
    // opened since. A measurement opened meanwhile left the voltmeter
    // waiting for a record of its settings: the one in hand is that again.
    GiveSharedRecordBack(FHandBack.Record);
    if (VoltMeter) VoltMeter->Analysis.bAwaitingRecord = false;
    // Measuring as before the recorder came, whatever it set for its own
    // records (a length, no pre-trigger part, no XY mode) or a measurement it opened
    // left (the settings held, its acquisition in the oscilloscope's
    // record); the oscilloscope's view as it was.
    ScopeAcquisition = FHandBack.Scope;
    const TAcquisitionRecord& was = FHandBack.Live;
    Setting->DisableNotification();
    {
        TAtExit notify{[this] { Setting->EnableNotification(); }};
        Setting->SetptPreTrigKind(FHandBack.PreTrigKind);
        Setting->SetlRecordLength(was.lRecordLength);
        Setting->SetrSampleFrequency(was.rSampleFrequency);
        Setting->SetrPreTrigValue(was.rPreTrigValue);
        Setting->SetrTrigTimeOut(was.rTrigTimeOut);
        Setting->SetrHorGain(FHandBack.HorGain);
        Setting->SetlHorOffset(FHandBack.HorOffset);
        Setting->SetamAcquisitionMode(FHandBack.Mode);
        Setting->SetmMeasureMode(FHandBack.MeasureMode);
        Setting->SetctScopeCursorType(FHandBack.ScopeCursorType);
        Setting->ScopeCursors() = FHandBack.ScopeCursors;
    }
    uint8_t active = as.byActiveInstruments();
    const std::array<std::pair<TSpeedButton*, TForm*>, 4> windows{{{ScopeButton, Scope},
                                                                   {VoltButton, VoltMeter},
                                                                   {SpectrumButton, Spectrum},
                                                                   {TransButton, Trans}}};
    for (size_t i = 0; i < windows.size(); ++i) {
        if ((active & (1u << i)) == 0) continue;
        windows[i].first->SetDown(true);
        if (windows[i].second) windows[i].second->Show();
    }
    // The settings came back while the oscilloscope was hidden: its cursors'
    // values window comes back now, in the mode the oscilloscope shows.
    if (Scope && Scope->Visible()) {
        Scope->ApplySettings();
        Scope->UpdateControls();
    }
    // The graphs were drawn on while hidden (the recorder's channel commands
    // refresh every display): painted afresh, they show their own traces
    // and nothing left over.
    for (TCompleteDisplay* d : {Scope && Scope->Visible() ? Scope->Display : nullptr,
                                Spectrum && Spectrum->Visible() ? Spectrum->Display : nullptr})
        if (d && d->GraphDisplay) d->GraphDisplay->Repaint();
    // The voltmeter alone measures with its own acquisition and finds its
    // frequency range, as when it is opened from its button.
    GiveVoltmeterItsAcquisition();
    if (ScopeButton->Down() || VoltButton->Down() || SpectrumButton->Down())
        Hardware->StartMeasuring();
}

void TMainWindow::KeepSharedRecord(TSharedRecord& kept) const {
    const TKX520& hw = *Hardware;
    kept.bValid = true;
    // Nothing measured yet: the windows get buffers without samples back,
    // with their settings as the record's.
    kept.bNone = !bMeasurementAvailable;
    for (int ch = 1; ch <= 2; ++ch) {
        std::vector<uint16_t>& samples = kept.Samples[static_cast<size_t>(ch - 1)];
        const uint16_t* data = hw.ChannelData[ch];
        if (data && !kept.bNone)
            samples.assign(data, data + kChannelBufferWords);
        else
            samples.clear();
    }
    kept.RecordRange = hw.wRecordRange;
    kept.Maximum = hw.ChannelMaximum;
    kept.Minimum = hw.ChannelMinimum;
    kept.Mean = hw.ChannelMean;
    kept.Overflow = hw.ChannelOverflow;
    kept.UnfilledSamples = hw.lUnfilledSamples;
    kept.RecordedSamples = hw.lRecordedSamples;
    kept.FilledSamples = hw.lFilledSamples;
    if (!kept.Measured) kept.Measured = std::make_unique<TSettings>(nullptr);
    (kept.bNone ? *Setting : *MeasurementSetting).CopyTo(*kept.Measured);
    kept.bFromFile = bRecordFromFile;
    kept.FileName = sShownDataFileName;
    kept.ScopeFile = ShownDataFiles[dtScope];
    kept.SpectrumFile = ShownDataFiles[dtSpectrum];
}

void TMainWindow::GiveSharedRecordBack(TSharedRecord& kept) {
    if (!kept.bValid) return;
    kept.bValid = false;
    TKX520& hw = *Hardware;
    for (int ch = 1; ch <= 2; ++ch) {
        std::vector<uint16_t>& samples = kept.Samples[static_cast<size_t>(ch - 1)];
        if (uint16_t* data = hw.ChannelData[ch]) {
            if (kept.bNone)
                std::fill(data, data + kChannelBufferWords, uint16_t{0x8000});
            else if (samples.size() == kChannelBufferWords)
                std::copy(samples.begin(), samples.end(), data);
        }
        // Not kept for the next time: a record's buffers are large.
        std::vector<uint16_t>().swap(samples);
    }
    if (kept.bNone) {
        hw.ChannelMaximum.Fill(0);
        hw.ChannelMinimum.Fill(0xFFFF);
        hw.ChannelMean.Fill(0);
        hw.ChannelOverflow.Fill(false);
        hw.lUnfilledSamples = 0;
        hw.lRecordedSamples = 0;
    } else {
        hw.wRecordRange = kept.RecordRange;
        hw.ChannelMaximum = kept.Maximum;
        hw.ChannelMinimum = kept.Minimum;
        hw.ChannelMean = kept.Mean;
        hw.ChannelOverflow = kept.Overflow;
        hw.lUnfilledSamples = kept.UnfilledSamples;
        hw.lRecordedSamples = kept.RecordedSamples;
        hw.lFilledSamples = kept.FilledSamples;
    }
    if (kept.Measured) kept.Measured->CopyTo(*MeasurementSetting);
    bRecordFromFile = kept.bFromFile;
    sShownDataFileName = kept.FileName;
    ShownDataFiles[dtScope] = kept.ScopeFile;
    ShownDataFiles[dtSpectrum] = kept.SpectrumFile;
}

void TMainWindow::GeneratorButtonClick(TObject*) {
    if (!FunctionGenerator) return;
    if (GeneratorButton->Down()) {
        FunctionGenerator->Show();
        FunctionGenerator->SetWindowState(wsNormal);
    } else {
        FunctionGenerator->Hide();
    }
}

void TMainWindow::RightPress(TSpeedButton* button, TForm* window, TMouseButton mouse,
                             void (TMainWindow::*click)(TObject*)) {
    if (!window) return;
    if (mouse == mbRight) {
        if (window->Visible()) {
            window->Show();
            window->BringToFront();
        } else {
            button->SetDown(true);
            (this->*click)(button);
        }
    }
    if (window->Visible() && window->WindowState() == wsMinimized) window->SetWindowState(wsNormal);
}

void TMainWindow::ScopeButtonMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    RightPress(ScopeButton, Scope, Button, &TMainWindow::ScopeButtonClick);
}

void TMainWindow::VoltButtonMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    RightPress(VoltButton, VoltMeter, Button, &TMainWindow::VoltButtonClick);
}

void TMainWindow::TransButtonMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    RightPress(TransButton, Trans, Button, &TMainWindow::TransButtonClick);
}

void TMainWindow::SpectrumButtonMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    RightPress(SpectrumButton, Spectrum, Button, &TMainWindow::SpectrumButtonClick);
}

void TMainWindow::GeneratorButtonMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    RightPress(GeneratorButton, FunctionGenerator, Button, &TMainWindow::GeneratorButtonClick);
}

void TMainWindow::SettingsButtonClick(TObject*) {
    SettingsButton->SetDown(false);
    KeepGeneratorState();
    TApplicationSettings& as = *asApplicationSetting;
    TAcquisitionMode mode = Setting->amAcquisitionMode();
    {
        auto* dialog = kardeno::Create<TProgramSettingsDialog>(this);
        TAtExit release{[dialog] { dialog->Release(); }};
        const std::array<std::pair<TCheckBox*, uint8_t>, 4> boxes{{
            {dialog->OscilloscopeCheckBox, 1},
            {dialog->VoltmeterCheckBox, 2},
            {dialog->TransientRecorderCheckBox, 4},
            {dialog->SpectrumAnalyserCheckBox, 8},
        }};
        for (const auto& [box, bit] : boxes)
            box->SetChecked((as.byStartupWindows() & bit) != 0);
        dialog->TaskbarOnTopCheckBox->SetChecked(FormStyle() == fsStayOnTop);
        dialog->CalibrateInstrumentBtn->SetVisible((Hardware->wFeatures & 2) == 0);
        const bool wasOnTop = FormStyle() == fsStayOnTop;
        if (wasOnTop) SetFormStyle(fsNormal);
        CenterFormOverControl(this, dialog);
        if (dialog->ShowModal() == mrOk) {
            bool onTop = dialog->TaskbarOnTopCheckBox->Checked();
            SetFormStyle(onTop ? fsStayOnTop : fsNormal);
            as.SetbTaskbarOnTop(onTop);
            uint8_t selection = 0;
            for (const auto& [box, bit] : boxes)
                if (box->Checked()) selection = static_cast<uint8_t>(selection | bit);
            as.SetbyStartupWindows(selection);
            as.ScopePlacement().bStartup = dialog->OscilloscopeCheckBox->Checked();
            as.VoltmeterPlacement().bStartup = dialog->VoltmeterCheckBox->Checked();
            as.TransPlacement().bStartup = dialog->TransientRecorderCheckBox->Checked();
            as.SpectrumPlacement().bStartup = dialog->SpectrumAnalyserCheckBox->Checked();
        } else if (wasOnTop) {
            SetFormStyle(fsStayOnTop); // closed without OK: on top as before
        }
    }
    RefreshTitle();
    if (FunctionGenerator) {
        if (Hardware->bGeneratorPresent) {
            FunctionGenerator->Settings->SetOutput(as.GeneratorState() == bOn);
            FunctionGenerator->Settings->SetFrequency(as.GeneratorFreq());
        }
        // The dialog may have searched for the instrument again, which
        // leaves its generator off: the instrument gets all of the window's
        // settings again, changed or not.
        if (Hardware->bGeneratorPresent || Hardware->bGeneratorEnabled)
            FunctionGenerator->SettingsChanged(FunctionGenerator->Settings);
    }
    if (!WriteIniFile()) ShowIniWriteFailure();
    Setting->SetamAcquisitionMode(mode);
}

void TMainWindow::InfoButtonClick(TObject*) {
    if (Application.HelpFile().empty()) return;
    Application.HelpJump("ContentsTag");
}

} // namespace kardeno
