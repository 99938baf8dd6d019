// The function generator window's commands (members of TFunctionGenerator,
// declared in generator.h): the signal-type, multiplier, attenuator and reset
// buttons, the presets, the sweep and burst, and the keypad and keyboard
// entry.
#include "instruments/generator/generator.h"
#include "instruments/generator/genlocal.h"

#include "components/digfloat.h"
#include "components/speedbtn.h"
#include "components/sweep.h"
#include "components/twostate.h"
#include "core/langdef.h"
#include "core/services.h"
#include "core/settings.h"
#include "driver/adkx520.h"
#include "instruments/generator/arbwave.h"
#include "instruments/generator/entry.h"
#include "instruments/generator/sweepmath.h"
#include "instruments/shared/fft.h"
#include "instruments/shared/peers.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/dialogs.h"
#include "platform/extctrls.h"
#include "platform/messages.h"
#include "platform/stdctrls.h"
#include "platform/sysutils.h"
#include "platform/timer.h"

#include <algorithm>
#include <cmath>

namespace kardeno {

using namespace genlocal;

// ------------------------------------------------------------ buttons

void TFunctionGenerator::FreqMulButtonClick(TObject* Sender) {
    // The multiplier buttons share this handler, and the tag of the clicked one is its index in
    // the multiplier table. A sender that is no control is ignored.
    auto* button = dynamic_cast<TControl*>(Sender);
    if (!button) return;
    // The clamp keeps the index inside the seven entries that MulButtons and the multiplier
    // captions have: a tag of 9 would end at 6.
    FMultiplierIndex = static_cast<uint8_t>(std::clamp<int64_t>(button->Tag(), 0, 6));
    // The slider stays where it is and its handler multiplies the same position by the new factor,
    // so going one decade up turns 1.5 kHz into 15 kHz without moving the slider.
    FrequencySliderChange(FrequencySlider);
}

void TFunctionGenerator::VoltageAttButtonClick(TObject* Sender) {
    auto* button = dynamic_cast<TControl*>(Sender);
    if (!button) return;
    // The tag is the attenuator step: 0 for 0 dB, 1 for -20 dB, 2 for -40 dB. Both the new and the
    // old step are held to 2, since they also index a table of three factors.
    const int t = static_cast<int>(std::clamp<int64_t>(button->Tag(), 0, 2));
    const int a = std::min<int>(Settings->Attenuator(), 2);
    {
        // The amplitude is rescaled by ten per step before the attenuator changes: from 0 dB to
        // -20 dB 5 V becomes 0.5 V, from -40 dB to 0 dB 0.05 V becomes 5 V. The pause keeps a
        // refresh from running with the new amplitude beside the old attenuator. When the
        // attenuator is then set, ShowAmplitudeChange works out the same slider position as
        // before.
        TNotifyPause pause(*Settings);
        Settings->SetAmplitude(Settings->Amplitude() * std::pow(10.0L, a - t));
    }
    Settings->SetAttenuator(static_cast<uint8_t>(t));
    // Amplitude and offset from the unchanged slider positions with the new
    // factor.
    AmplitudeSliderChange(AmplitudeSlider);
    DCOffsetSliderChange(DCOffsetSlider);
}

void TFunctionGenerator::SignalTypeClick(TObject* Sender) {
    auto* button = dynamic_cast<TControl*>(Sender);
    if (!button) return;
    // Kept before the kind changes, because LoadWaveform hands it to the loader as the kind that
    // was there before the file.
    FPreviousKind = Settings->SignalKind();
    const int64_t tag = button->Tag();
    if (tag >= 0 && tag <= 4) {
        Settings->SetSignalKind(static_cast<uint8_t>(tag));
        // A computed kind has no file. The name is dropped here and in the settings, so that no
        // waveform of before stays attached to them.
        FFileName.clear();
        Settings->SetWaveformName("");
        return;
    }
    if (tag != kKindArbitrary) return;
    // The file button holds itself down as one of the group: after the
    // dialog, whatever its end, one refresh puts the button of the kind
    // that plays down again.
    TLauncherServices* s = LauncherServices();
    TOpenDialog* dialog = s ? s->OpenDialog1 : nullptr;
    if (dialog) {
        dialog->DefaultExt = AppT<5420>();
        // The generator's waveforms are the oscilloscope's measurements.
        if (s->asApplicationSetting)
            dialog->InitialDir = s->asApplicationSetting->StartFolder(TFileKind::ScopeData);
        dialog->Filter = AppT<5298>();
        dialog->Title = AppT<11056>();
        dialog->FileName.clear();
        if (dialog->Execute()) {
            if (s->asApplicationSetting)
                s->asApplicationSetting->KeepFolderOf(TFileKind::ScopeData, dialog->FileName);
            // FFileName is what DrawPreview writes into the preview, so it has to be in place
            // before the refresh below. After a cancelled dialog both this name and the one in the
            // settings stay as they were.
            FFileName = dialog->FileName;
            TNotifyPause pause(*Settings);
            Settings->SetWaveformName(FFileName);
        }
    }
    // The mark makes the refresh run ConfigureKind, which presses the button of the current kind.
    // Without it the file button would stay down after a cancelled dialog.
    Settings->bChanged[TFuncGenSettings::AreaKind] = true;
    SettingsChanged(this);
}

// Wired to the settings' OnLoadWaveform in the constructor. It gathers what the loader needs into
// one context and leaves reading and sending to LoadArbitraryWaveform. Without a driver nothing is
// loaded and FFileName keeps its old value.
void TFunctionGenerator::LoadWaveform(const std::string& name) {
    TKX520* hw = Driver();
    if (!hw) return;
    // The adapter lives on this stack frame and the context holds its address, so the context must
    // not outlive the call.
    TDriverArbitraryGenerator generator(*hw);
    TArbWaveContext c;
    c.Settings = Settings;
    c.AWGSetting = AWGSetting;
    c.Generator = &generator;
    c.PreviousKind = FPreviousKind;
    c.InstrumentNames = {AppT<6442>(), AppT<6451>(), AppT<6460>()};
    c.MissingFileText = AppT<322>();
    // The texts are optional: without them these fields keep the values a new context has.
    // ReasonText refers to the language texts by reference, which is enough as the context ends
    // with this method.
    if (TLauncherServices* services = LauncherServices(); services && services->Texts) {
        const TLanguageTexts& t = *services->Texts;
        c.ReadFailureText = t.MenuTextOrEnglish<6412>();
        c.UnmeasuredText = t.AppTextOrEnglish<49043>();
        c.ReasonText = [&t](TFailReason why) { return FailReasonText(t, why); };
    }
    c.ShowMessage = [](const std::string& text) {
        Application.MessageBox(text, Application.Title(), MB_OK | MB_ICONWARNING);
    };
    LoadArbitraryWaveform(c, name);
    FFileName = name;
}

void TFunctionGenerator::ResetOffsetClick(TObject*) {
    // The slider is moved, not the setting: its change handler works out the offset and writes it,
    // so the slider and the setting can't part.
    DCOffsetSlider->SetPosition(0);
}

void TFunctionGenerator::ResetDutyCycleClick(TObject*) {
    // The slider counts tenths of a percent, so 500 is a duty cycle of 50.0 %.
    DutyCycleSlider->SetPosition(500);
}

void TFunctionGenerator::TwoStateSwitch1On(TObject*) {
    // Also reached from the refresh, which sets the switch from the settings. The value written
    // then equals the one already there.
    Settings->SetOutput(true);
}

void TFunctionGenerator::TwoStateSwitch1Off(TObject*) {
    Settings->SetOutput(false);
}

// ------------------------------------------------------------ presets

void TFunctionGenerator::PreSetBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TSpeedButton*>(Sender);
    if (!button) return;
    // The preset buttons may all be up, so a click on the one that is down would release it.
    // Pressing it again here keeps it down while its values are applied.
    button->SetDown(true);
    const int64_t n = button->Tag();
    // FPresets and FPresetButtons are used from 1 to 8, matching the tags given in FormCreate.
    // Another tag must not reach the array.
    if (n < 1 || n > 8) return;
    const TGeneratorPreset p = FPresets[static_cast<int>(n)];
    // Twice: the first refresh may move the frequency onto another
    // multiplier, which the second places again.
    for (int pass = 0; pass < 2; ++pass) {
        {
            // The six values belong together. With notification paused they are written as one
            // set, and the single refresh below sees them complete instead of a mixture of old and
            // new ones.
            TNotifyPause pause(*Settings);
            Settings->SetSignalKind(p.Kind);
            Settings->SetFrequency(p.Frequency);
            Settings->SetAmplitude(p.Amplitude);
            Settings->SetAttenuator(p.Attenuator);
            Settings->SetDCOffset(p.Offset);
            Settings->SetDutyCycle(p.DutyCycle);
        }
        SettingsChanged(this);
    }
}

void TFunctionGenerator::StoreButtonClick(TObject*) {
    StorePreset(FPresets, *Settings);
    // The hints are built from the stored values, so they are renewed before the refresh updates
    // the buttons.
    UpdatePresetHints();
    SettingsChanged(this);
}

void TFunctionGenerator::ClearButtonClick(TObject*) {
    // The down state has to be noted before the presets are cleared: it is what tells ClearPresets
    // which ones are meant.
    TPresetFlags down{};
    for (int n = 1; n <= 8; ++n)
        down[n] = FPresetButtons[n] && FPresetButtons[n]->Down();
    ClearPresets(FPresets, down);
    for (int n = 1; n <= 8; ++n)
        if (FPresetButtons[n] && !down[n]) FPresetButtons[n]->SetDown(false);
    // The refresh below sets the down state of presets in use and leaves the others alone, which
    // is why the loop above releases buttons itself.
    UpdatePresetHints();
    SettingsChanged(this);
}

// ------------------------------------------------------------ sweep

void TFunctionGenerator::SweepStep() {
    if (!SweepSetting || !SweepSetting->bActive) return;
    TKX520* hw = Driver();
    const TLauncherServices* s = LauncherServices();
    // Half the sample rate divided by the number of bins is the width of one bin: 100 kHz and 1000
    // bins give 50 Hz. Without settings or without bins the width is 0, and the test on
    // SpectrumBins also prevents a division by zero.
    const Extended fs = s && s->Setting ? s->Setting->rSampleFrequency() : 0;
    const Extended b = SpectrumBins > 0 ? fs / (2 * Extended(SpectrumBins)) : 0;
    const TSweepStepResult r = SweepStepFrequency(
        SweepSetting->rStartFrequency, SweepSetting->rStopFrequency, SweepSetting->rFrequencyStep,
        SweepSetting->smStepSize == smSpectrum, b, FSweepStepIndex);
    // The returned index is where the next call goes on. SweepStartBtnClick puts it back to 0, so
    // a new sweep begins at its start.
    FSweepStepIndex = r.Index;
    // The step goes straight to the driver and the settings keep the frequency chosen in the
    // window. That is what allows the sweep to end on the old frequency. ShowFrequency reads the
    // driver's value while the sweep is active.
    if (hw) hw->SetGeneratorFrequency(r.Frequency);
    ShowFrequency();
    UpdateSweepNotice();
}

void TFunctionGenerator::UpdateSweepNotice() {
    if (!SweepNotice) return;
    // The sweep advances with the spectra, so the notice appears while a sweep is active and the
    // spectrum window is not visible.
    const bool show =
        SweepSetting && SweepSetting->bActive && !SpectrumPeerOf(ProgramSpectrum()).Visible;
    if (show) {
        // The line along the window's foot, under the groups.
        SweepNotice->SetCaption(AppT<10202>());
        SweepNotice->SetAutoSize(false);
        // The place is worked out anew whenever the notice is shown, because the window can have
        // been widened or narrowed since.
        SweepNotice->SetBounds(8, ClientHeight() - 22, ClientWidth() - 16, 18);
    }
    SweepNotice->SetVisible(show);
}

void TFunctionGenerator::SweepStartBtnClick(TObject*) {
    FSweepStepIndex = 0;
    // The setting is toggled and the button's caption and down state then follow it. The button is
    // not the source, so the two agree even when the click came with the button in another state.
    SweepSetting->bActive = !SweepSetting->bActive;
    SweepStartButton->SetCaption(SweepSetting->bActive ? MenuT<806>() : MenuT<842>());
    SweepStartButton->SetDown(SweepSetting->bActive);
    if (SweepSetting->bActive) {
        // From now on the read-out shows the frequency the instrument makes,
        // which each spectrum steps on.
        ShowFrequency();
    } else {
        // The instrument goes back to the frequency the window shows, and the
        // read-out to that frequency.
        Settings->bChanged[TFuncGenSettings::AreaFrequency] = true;
        SettingsChanged(this);
    }
    UpdateSweepNotice();
}

void TFunctionGenerator::SweepButtonClick(TObject*) {
    TSweepSetDlg* dlg = SweepSetDlg;
    if (!dlg) return;
    CenterFormOverControl(this, dlg);
    // The dialog works on its own copies. They are filled before it opens and taken back after OK,
    // so leaving it in another way changes nothing, not even FSweepConfigured.
    dlg->DlgStartFrequency = SweepSetting->rStartFrequency;
    dlg->DlgStopFrequency = SweepSetting->rStopFrequency;
    dlg->DlgFrequencyStep = SweepSetting->rFrequencyStep;
    dlg->DlgStepTime = SweepSetting->rStepTime;
    dlg->DlgSweepMode = SweepSetting->smSweepMode == smSpectrum ? 0 : 1;
    if (dlg->ShowModal() != mrOk) return;
    SweepSetting->rStartFrequency = dlg->DlgStartFrequency;
    SweepSetting->rStopFrequency = dlg->DlgStopFrequency;
    SweepSetting->rFrequencyStep = dlg->DlgFrequencyStep;
    SweepSetting->rStepTime = dlg->DlgStepTime;
    SweepSetting->smSweepMode = dlg->DlgSweepMode == 0 ? smSpectrum : smManual;
    // From now on SetLockable may enable the start button after an entry or a lock. Until the
    // dialog has been confirmed once, unlocking leaves that button off.
    FSweepConfigured = true;
    SweepStartButton->SetEnabled(true);
}

// ------------------------------------------------------------ burst

void TFunctionGenerator::BurstBtnClick(TObject*) {
    TKX520* hw = Driver();
    // The state after the click decides. Down means bursts are started by hand: the start flag is
    // withdrawn and the count and start button become usable. Up puts the count to 0 before
    // raising the flag again.
    const bool down = BurstButton->Down();
    if (down) {
        if (hw) hw->bBurstStart = false;
        BurstButton->SetCaption(MenuT<806>());
    } else {
        if (hw) {
            hw->lBurstCount = 0;
            hw->bBurstStart = true;
        }
        BurstButton->SetCaption(MenuT<842>());
    }
    BurstStartButton->SetEnabled(down);
    BurstCountEdit->SetEnabled(down);
}

void TFunctionGenerator::BurstStartBtnClick(TObject*) {
    TKX520* hw = Driver();
    if (!hw) return;
    // The count edit allows 1..65535.
    const Extended count = std::clamp<Extended>(StrToFloatDef(BurstCountEdit->Text(), 1), 1, 65535);
    hw->lBurstCount = Round(count);
    hw->bBurstStart = true;
}

void TFunctionGenerator::cbTriggeredGenClick(TObject*) {
    if (TKX520* hw = Driver()) hw->bTriggeredGeneratorStart = TriggeredBox->Checked();
}

void TFunctionGenerator::SpeedButton1Click(TObject*) {
    BurstTImer->SetEnabled(SpeedButton1->Down());
}

void TFunctionGenerator::BurstTImerTimer(TObject* Sender) {
    // A tick does the same as a click on the burst start button, so the count is read again from
    // the edit each time and a change there takes effect with the next burst.
    BurstStartBtnClick(Sender);
}

// ------------------------------------------------------------ keys

void TFunctionGenerator::SetKeypadEnabled(bool on) {
    for (TOwnSpeedButton* b : KeypadButtons)
        b->SetEnabled(on);
}

// The counterpart of an entry state among the select buttons. An idle or unknown state gives null,
// so callers that use the result directly must pass a state of a running or starting entry.
TOwnSpeedButton* TFunctionGenerator::SelectButtonOf(uint8_t state) const {
    switch (state) {
    case kEntrySymmetry:
        return SelectSymBtn;
    case kEntryOffset:
        return SelectOffsetBtn;
    case kEntryAmplitude:
        return SelectAmpBtn;
    case kEntryFrequency:
        return SelectFreqBtn;
    default:
        return nullptr;
    }
}

void TFunctionGenerator::SelectBtnClick(TObject* Sender) {
    auto* button = dynamic_cast<TOwnSpeedButton*>(Sender);
    if (!button) return;
    // The tag is a key code, which lets the mouse and the keyboard share one path: a click on
    // digit 7 arrives as code 103, like the key itself.
    HandleEntryKey(static_cast<uint16_t>(button->Tag()), 0);
    if (std::find(KeypadButtons.begin(), KeypadButtons.end(), button) != KeypadButtons.end()) {
        // Keypad buttons are plain keys and come up again at once. A select button stays down for
        // the length of its entry, and whether it is down after the key was handled decides if the
        // keypad is usable.
        button->SetDown(false);
    } else {
        SetKeypadEnabled(button->Down());
    }
}

void TFunctionGenerator::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    if (!FControlsEnabled) return;
    // The arrows and their like go to a focused slider first, without a shift key. A key used
    // there is set to 0, so it goes no further and isn't typed into an entry as well.
    if (Shift.Bits() == 0 && SliderKey(Key)) {
        Key = 0;
        return;
    }
    const TLanguage language = ProgramLanguage();
    // The character after a select button's leading "&", as a key code.
    auto accelerator = [&](const TOwnSpeedButton* b) -> uint16_t {
        const std::string& caption = b->Caption();
        const size_t amp = caption.find('&');
        if (amp == std::string::npos || amp + 1 >= caption.size()) return 0;
        // Letter keys have the codes of the capitals.
        const auto c = static_cast<unsigned char>(caption[amp + 1]);
        return KeyCodeOfChar(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c, language);
    };
    uint16_t key = Key;
    // The captions are translated, so the accelerator keys change with the language, and they are
    // mapped here onto the fixed codes that EntryKey knows. When two captions share a letter, the
    // first match in this order wins.
    if (key == accelerator(SelectSymBtn))
        key = kEntryKeySymmetry;
    else if (key == accelerator(SelectOffsetBtn))
        key = kEntryKeyOffset;
    else if (key == accelerator(SelectFreqBtn))
        key = kEntryKeyFrequency;
    else if (key == accelerator(SelectAmpBtn))
        key = kEntryKeyAmplitude;
    HandleEntryKey(key, Shift.Bits());
}

bool TFunctionGenerator::SliderKey(uint16_t key) {
    auto* slider = dynamic_cast<TScrollBar*>(ActiveControl());
    if (!slider || !slider->Enabled()) return false;
    const int step = SliderKeyStep(slider->Min(), slider->Max(), key);
    if (step == 0) return false;
    // A step past the end stops at the limit and still counts as handled: from 995 of 999 a step
    // of 10 ends at 999. A step of 0 means that the key is none of the slider's, and it goes on to
    // the entry.
    slider->SetPosition(std::clamp(slider->Position() + step, slider->Min(), slider->Max()));
    return true;
}

// The one way into the numeric entry, for clicks, keys and the refresh's cancel. EntryKey decides
// from the present text and the key what is to happen, and this method carries it out, then stores
// the text and shows it. The square wave layout has no entry, so it leaves at once.
void TFunctionGenerator::HandleEntryKey(uint16_t key, uint8_t shift) {
    if (FSquareOnly) return;
    TEntryKey r = EntryKey(FEntryText, key, (shift & 1) != 0);
    switch (r.Action) {
    case TEntryAction::Commit:
        CommitEntry();
        r.Text = "0";
        break;
    case TEntryAction::Cancel:
        CancelEntry();
        r.Text = "0";
        break;
    case TEntryAction::StartSymmetry:
    case TEntryAction::StartOffset:
    case TEntryAction::StartAmplitude:
    case TEntryAction::StartFrequency: {
        const uint8_t state = EntryStateOf(r.Action);
        // A group that the signal kind does without has its select button disabled, which keeps
        // the keyboard from starting that entry too. A running entry then goes on unchanged.
        if (SelectButtonOf(state)->Enabled()) {
            StartEntry(state);
            // A new entry starts from "0".
            r.Text = "0";
        }
        break;
    }
    case TEntryAction::Widen:
        SetExpanded(true);
        break;
    case TEntryAction::Narrow:
        SetExpanded(false);
        break;
    case TEntryAction::None:
        break;
    }
    // Stored last, because starting, committing and cancelling reset FEntryText on their way. With
    // no entry running the text goes back to "0", whatever the key produced.
    FEntryText = FEntryState != kEntryIdle ? r.Text : "0";
    if (FEntryState != kEntryFrequency) ShowFrequency();
    // Called directly so that the key shows at once and the value is checked against its limits,
    // instead of up to 333 ms later with the next tick.
    Timer1Timer(Timer1);
}

void TFunctionGenerator::StartEntry(uint8_t state) {
    // The refresh cancels an entry in progress.
    SettingsChanged(this);
    // The button and the state are set after the refresh: set before it, the refresh would take
    // the new entry for a running one and cancel it.
    SelectButtonOf(state)->SetDown(true);
    Timer1->SetEnabled(true);
    FEntryState = state;
    switch (state) {
    case kEntrySymmetry:
        FEntryMin = 0;
        FEntryMax = 100;
        break;
    case kEntryOffset:
    case kEntryAmplitude:
        // Negative values are allowed for the amplitude too: in the DC kind the sign chooses the
        // polarity, see CommitEntry.
        FEntryMin = -FMaxAmplitude;
        FEntryMax = FMaxAmplitude;
        break;
    default:
        FEntryMin = 0;
        FEntryMax = FMaxFrequency;
        // A frequency is typed in plain Hz, so the prefix and the decimals that ShowFrequency may
        // have put there are removed.
        FrequencyDisplay->SetNumberOfDigitsAfterSeparator(0);
        FrequencyUnit->SetCaption(HzText());
        break;
    }
    LockForEntry();
    // The keypad serves the entry, however it was started.
    SetKeypadEnabled(true);
}

void TFunctionGenerator::CommitEntry() {
    // State and value are copied first, since both are reset further down and the writes in
    // between run refreshes.
    const uint8_t state = FEntryState;
    const Extended value = FEntryValue;
    // The keypad goes quiet while the value is written.
    Timer1->SetEnabled(false);
    FAmplitudeFromSlider = false;
    if (state != kEntryIdle) SetKeypadEnabled(false);
    // The writes below refresh: with the entry ended first, that refresh
    // has no entry to cancel.
    FEntryState = kEntryIdle;
    const bool dc = Settings->SignalKind() == kKindDC;
    // The value entered goes to the quantity it was entered for.
    switch (state) {
    case kEntrySymmetry:
        Settings->SetDutyCycle(CommitDutyCycle(value));
        DutyReadout->Font()->SetColor(PanelTextColor);
        SelectSymBtn->SetDown(false);
        break;
    case kEntryOffset:
        if (dc)
            DCOffsetSlider->SetPosition(value == -Settings->Amplitude() ? -1 : 0);
        else
            DCOffsetSlider->SetPosition(
                CommitOffsetPosition(value, FMaxAmplitude, DCOffsetSlider->Max()));
        OffsetReadout->Font()->SetColor(PanelTextColor);
        SelectOffsetBtn->SetDown(false);
        break;
    case kEntryAmplitude: {
        const TAmplitudeCommit c = CommitAmplitude(value, FMaxAmplitude, AmplitudeSlider->Max());
        {
            // Attenuator and slider position form one amplitude. Paused, they change together, and
            // no refresh moves the slider while just one of them is new.
            TNotifyPause pause(*Settings);
            Settings->SetAttenuator(c.Attenuator);
            AmplitudeSlider->SetPosition(c.Position);
        }
        AmplitudeDisplay->SetEnabledColor(PanelTextColor);
        AmplitudeDisplay->SetNumberOfDigitsAfterSeparator(3);
        SelectAmpBtn->SetDown(false);
        // Tells ShowAmplitudeChange to take the amplitude from the slider just placed instead of
        // placing the slider from the settings.
        FAmplitudeFromSlider = true;
        if (dc) DCOffsetSlider->SetPosition(c.Negative ? -1 : 0);
        break;
    }
    case kEntryFrequency:
        Settings->SetFrequency(CommitFrequency(value, FMaxFrequency));
        SettingsChanged(this);
        SelectFreqBtn->SetDown(false);
        FrequencyDisplay->SetEnabledColor(PanelTextColor);
        FrequencyDisplay->SetNumberOfDigitsAfterSeparator(3);
        break;
    default:
        break;
    }
    // The entry is done: the keypad free again, the change applied.
    FEntryText = "0";
    FEntryValue = 0;
    UnlockAfterEntry();
    // Unlocking enables the groups regardless of the signal kind. The mark has ConfigureKind run
    // again and switch off those the kind does without, for instance the frequency group in DC.
    Settings->bChanged[TFuncGenSettings::AreaKind] = true;
    SettingsChanged(this);
}

// Ends an entry without writing its value. It also runs from inside a refresh, and the refresh at
// its end is then nested in that one.
void TFunctionGenerator::CancelEntry() {
    const uint8_t state = FEntryState;
    // Nothing blinks any more: the read-outs are rewritten below.
    Timer1->SetEnabled(false);
    if (state != kEntryIdle) SetKeypadEnabled(false);
    switch (state) {
    case kEntrySymmetry:
        SelectSymBtn->SetDown(false);
        DutyReadout->Font()->SetColor(PanelTextColor);
        break;
    case kEntryOffset:
        SelectOffsetBtn->SetDown(false);
        OffsetReadout->Font()->SetColor(PanelTextColor);
        break;
    case kEntryAmplitude:
        SelectAmpBtn->SetDown(false);
        AmplitudeDisplay->SetEnabledColor(PanelTextColor);
        break;
    case kEntryFrequency:
        SelectFreqBtn->SetDown(false);
        FrequencyDisplay->SetEnabledColor(PanelTextColor);
        break;
    default:
        break;
    }
    // The state must be idle before the refresh below, since a refresh that finds an entry cancels
    // it and would come back here without end.
    FEntryState = kEntryIdle;
    FEntryText = "0";
    UnlockAfterEntry();
    Settings->bChanged[TFuncGenSettings::AreaKind] = true;
    SettingsChanged(this);
}

// Swaps the two read-out colours, so calling it with the present colour on each tick makes the
// read-out blink.
TColor TFunctionGenerator::Blink(TColor present) const {
    return present == PanelTextColor ? PanelAltTextColor : PanelTextColor;
}

// Runs on the timer and after each handled key. It checks the typed text, shows it in the read-out
// being entered with the other colour, and rewrites the remaining read-outs from the settings, so
// that a change of field leaves nothing behind.
void TFunctionGenerator::Timer1Timer(TObject*) {
    const bool dc = Settings->SignalKind() == kKindDC;
    const TEntryCorrection c =
        CorrectEntry(FEntryState, FEntryText, FEntryMin, FEntryMax, dc, Settings->Amplitude());
    // The checked number is kept apart from the text and is what CommitEntry writes. The text
    // itself is replaced just when the check asks for it, so half-typed input stays as it was
    // typed.
    FEntryValue = c.Value;
    if (c.Replaced) FEntryText = c.Text;
    switch (FEntryState) {
    case kEntrySymmetry:
        DutyReadout->SetCaption(FEntryText + "%");
        DutyReadout->Font()->SetColor(Blink(DutyReadout->Font()->Color()));
        OffsetReadout->Font()->SetColor(PanelTextColor);
        AmplitudeDisplay->SetEnabledColor(PanelTextColor);
        FrequencyDisplay->SetEnabledColor(PanelTextColor);
        ShowAmplitude();
        ShowFrequency();
        ShowOffset();
        break;
    case kEntryOffset:
        OffsetReadout->SetCaption(FEntryText + " " + VoltText());
        OffsetReadout->Font()->SetColor(Blink(OffsetReadout->Font()->Color()));
        DutyReadout->Font()->SetColor(PanelTextColor);
        AmplitudeDisplay->SetEnabledColor(PanelTextColor);
        FrequencyDisplay->SetEnabledColor(PanelTextColor);
        ShowAmplitude();
        ShowFrequency();
        ShowDutyCycle();
        break;
    case kEntryAmplitude:
        // The display takes as many decimals as have been typed, so it follows the text instead of
        // filling up with zeros.
        AmplitudeDisplay->SetNumberOfDigitsAfterSeparator(EntryDecimals(FEntryText));
        AmplitudeDisplay->SetValue(FEntryValue);
        AmplitudeUnit->SetCaption(AmplitudeVoltText());
        AmplitudeDisplay->SetEnabledColor(Blink(AmplitudeDisplay->EnabledColor()));
        // In the DC kind ConfigureKind has dimmed these three read-outs, and they must keep that
        // colour during the entry.
        if (!dc) {
            DutyReadout->Font()->SetColor(PanelTextColor);
            OffsetReadout->Font()->SetColor(PanelTextColor);
            FrequencyDisplay->SetEnabledColor(PanelTextColor);
        }
        ShowFrequency();
        ShowOffset();
        ShowDutyCycle();
        break;
    case kEntryFrequency:
        FrequencyDisplay->SetNumberOfDigitsAfterSeparator(EntryDecimals(FEntryText));
        FrequencyDisplay->SetValue(FEntryValue);
        FrequencyDisplay->SetEnabledColor(Blink(FrequencyDisplay->EnabledColor()));
        DutyReadout->Font()->SetColor(PanelTextColor);
        OffsetReadout->Font()->SetColor(PanelTextColor);
        AmplitudeDisplay->SetEnabledColor(PanelTextColor);
        ShowAmplitude();
        ShowOffset();
        ShowDutyCycle();
        break;
    default:
        ShowAmplitude();
        ShowFrequency();
        ShowOffset();
        ShowDutyCycle();
        break;
    }
}

} // namespace kardeno
