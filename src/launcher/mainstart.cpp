// The launcher window's start-up tick: the instrument search, the settings
// files, the start-up windows, the first push and the calibration file.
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

// ------------------------------------------------------------ start-up tick

void TMainWindow::StartupTimerTick(TObject*) {
    // The flag is set before TickBody runs, because a modal dialog in there handles messages and
    // could let a second tick in. A later tick skips the body and the generator push and repeats
    // just the small steps around them.
    const bool first = !FbFirstTickDone;
    if (first) {
        FbFirstTickDone = true;
        TickBody();
    }
    RefreshTitle();
    // Each display belongs to its instrument window, so a window that does not exist contributes a
    // null pointer and is passed over. The two memo dialogs are handed over here rather than when
    // the windows are made.
    for (TCompleteDisplay* display :
         {Scope ? Scope->Display : nullptr, Trans ? Trans->Display : nullptr,
          Spectrum ? Spectrum->Display : nullptr}) {
        if (!display) continue;
        display->MemoColorDlg = MemoColorDlg;
        display->MemoTextDlg = MemoTextDlg;
    }
    // Cleared only after TickBody has returned, so code called during the start can still tell it
    // from normal use. OpenStartupWindows clears it earlier in one case, a recorder that starts by
    // itself.
    bStartingUp = false;
    // The generator's setting, restored during the start, reaches the
    // instrument now that it may be sent.
    if (first && FunctionGenerator && Hardware->bGeneratorPresent)
        FunctionGenerator->SettingsChanged(FunctionGenerator->Settings);
    // These menu items are found by position alone. An item inserted before one of them in its
    // window's menu makes this hide the wrong entry.
    if (Scope) Scope->MainMenu->Items()->Items(11)->Items(4)->SetVisible(false);
    if (Trans) Trans->MainMenu->Items()->Items(11)->Items(5)->SetVisible(false);
    if (Spectrum) Spectrum->MainMenu->Items()->Items(9)->Items(5)->SetVisible(false);
    if (VoltMeter) VoltMeter->MainMenu->Items()->Items(7)->Items(6)->SetVisible(false);
}

// Publishes the dialog in MissingInstrumentDlg while it is open. The exit action clears that
// pointer before releasing the dialog, also when ShowModal throws, so nobody finds a released form
// through it. TickBody ignores the result and asks InstrumentFound again instead.
int TMainWindow::RunMissingInstrumentDialog() {
    auto* dialog = Create<TMissingInstrumentDlg>(this, Hardware, Texts.get());
    MissingInstrumentDlg = dialog;
    TAtExit done{[&] {
        MissingInstrumentDlg = nullptr;
        dialog->Release();
    }};
    CenterFormOverControl(this, dialog);
    return dialog->ShowModal();
}

// Runs once, from the first tick. The order matters: the instrument must be settled before the
// menus are built from its abilities, the settings files are read before the windows open, and the
// full push comes after both, so it carries the final values.
void TMainWindow::TickBody() {
    // Stopped first and freed further down, so that it does not fire again while the search or the
    // missing-instrument dialog is running.
    if (StartupTimer) StartupTimer->SetEnabled(false);
    ReleaseIntroScreen();
    Hardware->StopMeasuring();

    if (!KnownInstrumentTypes.Contains(Hardware->byInstrumentType)) SearchInstrument();
    if (!InstrumentFound(*Hardware)) {
        RunMissingInstrumentDialog();
        if (InstrumentFound(*Hardware)) ApplyInstrumentLimits();
    }
    // Taken after the dialog had its chance, and kept for the rest of the body: the serial number,
    // the start-up windows and the start of measuring all depend on this one answer.
    bool found = InstrumentFound(*Hardware);
    if (found && !Hardware->bDipSwitchAddress)
        asApplicationSetting->SetSerialNumber(Hardware->wSerialNumber);

    RefreshTitle();
    if (StartupTimer) {
        StartupTimer->Free();
        StartupTimer = nullptr;
    }
    // Closed by the full push below, whatever happens in between.
    TUpdateBracket bracket(*Hardware, true);

    // The probing has to come before BuildSampleFrequencyMenu below, which makes the menu of those
    // frequencies.
    if (VoltMeter) VoltMeter->ProbeSampleFrequencies();
    FillMenuContents();
    if (Scope) Scope->FillMenus();
    if (VoltMeter) VoltMeter->BuildSampleFrequencyMenu();

    if (Scope) {
        TMenuItem* sources = Scope->TriggerMenu->Items()->Items(0);
        TMenuItem* kinds = Scope->TriggerMenu->Items()->Items(1);
        const TKX520& caps = *Hardware;
        if (caps.bHasTVFieldTrigger) {
            SetItemShown(kinds->Items(tkTVFieldOdd), true);
            SetItemShown(kinds->Items(tkTVFieldEven), true);
        }
        SetItemShown(kinds->Items(tkTVLine), caps.bHasTVLineTrigger);
        // Sources in menu order: 5 external, 6 analog external.
        SetItemShown(sources->Items(5), caps.bHasExternalTrigger);
        SetItemShown(sources->Items(6), caps.bHasAnalogExternalTrigger);
        // This test follows the general one for item 5 on purpose: placed before it, the
        // capability flag would show the item again for this model.
        if (Hardware->sInstrumentName == "Model 7340") SetItemShown(sources->Items(5), false);
    }

    if (Scope) {
        Scope->BuildMenus();
        Scope->ApplyLanguageMenus();
    }
    if (Trans) {
        Trans->BuildMenus();
        Trans->ApplyLanguageMenus();
    }
    if (Spectrum) {
        Spectrum->BuildSpectrumPopupMenus();
        Spectrum->RefreshSpectrumPopupMenus();
    }
    if (VoltMeter) VoltMeter->ApplyLanguage();
    if (Scope) Scope->ValuesWindow->FillGrid();

    // The highest index itself is included, so an index of 9 fills 10 words. A null buffer is
    // skipped, which lets the calls below name channels without testing each pointer.
    int highest = HighestSampleIndex(*Hardware);
    auto clear = [highest](uint16_t* buffer) {
        if (buffer) std::fill(buffer, buffer + highest + 1, uint16_t{0x8000});
    };
    clear(Hardware->ChannelData[1]);
    clear(Ref1.data());
    if (Hardware->nChannels > 1) {
        clear(Hardware->ChannelData[2]);
        clear(Ref2.data());
    }
    if (Hardware->nChannels > 2) {
        clear(Hardware->ChannelData[3]);
        clear(Hardware->ChannelData[4]);
        clear(Ref3.data());
        clear(Ref4.data());
    }
    for (TSampleBuffer& buffer : SpareBuffers)
        clear(buffer.data());

    // Written before any settings file is read; placed after the loading, it would overwrite the
    // sample frequency that a file had brought.
    ScopeAcquisition.rSampleFrequency = Hardware->rMaxSampleFreq;
    Setting->SetrSampleFrequency(Hardware->rMaxSampleFreq);

    for (TSpeedButton* b :
         {ScopeButton, VoltButton, GeneratorButton, TransButton, SpectrumButton, SettingsButton})
        b->SetEnabled(true);
    for (TSpeedButton* b : {ScopeButton, VoltButton, GeneratorButton, TransButton, SpectrumButton})
        b->SetDown(false);

    // Tells OpenStartupWindows whether a file has set the instruments, in which case it leaves out
    // its own defaults for the spectrum and the timebase.
    bool settingsLoaded = false;
    {
        std::string name;
        try {
            name = OpenProgramIni(ProgramIniFileName())
                       ->ReadString("Common", "Startup settings file", "");
        } catch (const std::exception&) {
            // Told with the rest of the program ini's trouble below.
        }
        // A bare name is looked for in the user's data folder: "my.set" becomes UserDataDir() +
        // "my.set", while "/tmp/my.set" stays as it is.
        if (!name.empty() && name.find('/') == std::string::npos) name = UserDataDir() + name;
        // A name that is a folder is refused with a message, as a file
        // that cannot be read is; one that names nothing is passed over.
        if (!name.empty() && (FileExists(name) || DirectoryExists(name))) {
            settingsLoaded = LoadSettingsFile(name);
        }
    }
    if (ParamCount() == 1) {
        OpenStartupFile(ParamStr(1));
        settingsLoaded = true;
    } else if (ParamCount() > 1) {
        // Several parameters are put together again as one file name, as when a path with spaces
        // arrives unquoted in pieces. If no such file exists they are ignored and the start goes
        // on.
        std::vector<std::string> params;
        for (int i = 1; i <= ParamCount(); ++i)
            params.push_back(ParamStr(i));
        std::string name = JoinCommandLine(params);
        if (FileExists(name)) {
            OpenStartupFile(name);
            settingsLoaded = true;
        }
    }

    // A settings file saved on hold finds no record to hold at start-up (the
    // buffers hold no sample): the instruments start measuring instead.
    if (settingsLoaded && !bMeasurementAvailable && Setting->amAcquisitionMode() == amHold)
        Setting->SetamAcquisitionMode(amContinuous);

    // Done after the loading, since a file may come from an instrument with more channels. With
    // two channels this switches off sources 3 and 4; with four the loop does nothing.
    for (int ch = Hardware->nChannels + 1; ch <= 4; ++ch)
        Setting->bSourceActive()[ch] = false;

    SetFormStyle(asApplicationSetting->bTaskbarOnTop() ? fsStayOnTop : fsNormal);

    // OpenStartupWindows adds its bits to this mask with plain addition, so it has to start from
    // zero. It also stays zero when no windows are opened.
    asApplicationSetting->SetbyStartupWindows(0);
    // A start that is already ending (the program was asked to quit) opens no
    // windows and does not poll.
    bool ending = Application.Terminated();
    if (found && !ending) OpenStartupWindows(settingsLoaded);
    bStartupWindowsDone = true;

    // Only the arbitrary-waveform generator starts as the program left it.
    if (Hardware->bGeneratorPresent && FunctionGenerator)
        RestoreGeneratorSetting(*FunctionGenerator->Settings, *asApplicationSetting,
                                FunctionGenerator->MaxAmplitude());

    // Every area is marked, not just those a file has touched, so that the push that follows
    // treats the whole setting as changed.
    for (bool& mark : Setting->bAreaChanged())
        mark = true;
    SettingSettingChanged(this); // closes the bracket
    bracket.Dismiss();

    // The buttons were all released earlier and pressed again by OpenStartupWindows, so they tell
    // which windows are open. The recorder's button is left out of the test: it does not start
    // measuring here.
    if (found && !ending && (ScopeButton->Down() || VoltButton->Down() || SpectrumButton->Down()))
        Hardware->StartMeasuring();
    else
        Hardware->StopMeasuring();

    LoadCalibration();
    // A file that was not read, for whatever reason, is also no longer marked for use, so both
    // flags agree from here on.
    if (!asApplicationSetting->bCalFileRead()) asApplicationSetting->SetbUseCalFile(false);

    TellProgramIniTrouble();
}

// Opens the windows marked for start-up and records them in a mask: 1 scope, 2 voltmeter, 4
// recorder, 8 spectrum, so scope and spectrum together give 9. The voltmeter's automatic frequency
// range is set by several branches, and the last one to run decides.
void TMainWindow::OpenStartupWindows(bool settingsLoaded) {
    TApplicationSettings& as = *asApplicationSetting;
    auto add = [&as](uint8_t bit) {
        as.SetbyStartupWindows(static_cast<uint8_t>(as.byStartupWindows() + bit));
    };
    if (as.SpectrumPlacement().bStartup && Spectrum) {
        bStartupWindowOpened = true;
        add(8);
        SpectrumButton->SetDown(true);
        Spectrum->Show();
        if (!settingsLoaded) {
            Setting->SetrSpectrumHorGain(1);
            Setting->SetlHorOffset(0);
        }
        Spectrum->UpdateSpectrumControls();
        if (VoltMeter) VoltMeter->SetAutoFrequencyRange(false);
    }
    if (as.VoltmeterPlacement().bStartup && VoltMeter) {
        bStartupWindowOpened = true;
        add(2);
        VoltButton->SetDown(true);
        VoltMeter->Show();
        if (!as.ScopePlacement().bStartup) {
            VoltMeter->SetAcquisitionDefaults();
            VoltMeter->SetAutoFrequencyRange(true);
        }
    }
    if (as.ScopePlacement().bStartup && Scope) {
        bStartupWindowOpened = true;
        add(1);
        ScopeButton->SetDown(true);
        Scope->Show();
        if (!settingsLoaded) {
            Scope->TimebaseFullViewButton->SetTag(5);
            Scope->TimebaseFullViewButtonClick(Scope->TimebaseFullViewButton);
        }
        Scope->UpdateControls();
        if (VoltMeter) VoltMeter->SetAutoFrequencyRange(false);
    }
    // The recorder starts only when none of the other three did. If one did, the recorder's own
    // mark is taken away in the settings too, the same exclusion that StartupBoxCascade applies to
    // the check boxes.
    if (as.byStartupWindows() != 0) {
        as.TransPlacement().bStartup = false;
    } else if (as.TransPlacement().bStartup) {
        bStartupWindowOpened = true;
        // Cleared ahead of the click below, so that a recorder set to start by itself does not
        // find the program still starting up.
        if (Setting->bTransAutoStart()) bStartingUp = false;
        add(4);
        TransButton->SetDown(true);
        TransButtonClick(TransButton);
    }
}

// Leaves its outcome in bCalFileRead, which TickBody reads next. Without an instrument or a
// calibration dialog the flag becomes false; when no file is to be used it keeps its value;
// otherwise it tells whether the file was loaded.
void TMainWindow::LoadCalibration() {
    TApplicationSettings& as = *asApplicationSetting;
    if (!InstrumentFound(*Hardware)) {
        as.SetbCalFileRead(false);
        return;
    }
    if (!as.bUseCalFile()) return;
    if (!CalibrationDialog) {
        as.SetbCalFileRead(false);
        return;
    }
    CalibrationDialog->SetTexts(Texts->AppText<38579>(), Texts->AppText<38994>(),
                                Texts->AppText<38660>());
    CalibrationDialog->CalibrationGrid->SetMixedMeasureMode((Hardware->wFeatures & 4) != 0);
    if (CalibrationDialog->LoadCalibrationFile(as.sCalibrationFileName())) {
        // The rows of the channels and the one after them; the trigger,
        // voltmeter and generator rows keep what the instrument holds.
        CalibrationDialog->CopyRowsTo(*Hardware, Hardware->nChannels + 1);
        as.SetbCalFileRead(true);
    } else {
        as.SetbCalFileRead(false);
    }
}

// Makes the acquisition records agree with the setting just loaded, as if they had been measured
// with it. The scope's record is marked valid, so a later change of resolution updates its
// frequency too. Windows that are not visible are left alone.
void TMainWindow::SettingsLoaded() {
    ScopeAcquisition.rTrigTimeOut = Setting->rTrigTimeOut();
    ScopeAcquisition.rPreTrigValue = Setting->rPreTrigValue();
    ScopeAcquisition.rSampleFrequency = Setting->rSampleFrequency();
    ScopeAcquisition.lRecordLength = Setting->lRecordLength();
    ScopeAcquisition.lSpectrumRecordLength = 0;
    ScopeAcquisition.bValid = true;
    VoltAcquisition.rSampleFrequency = Setting->rSampleFrequency();
    if (Scope && Scope->Visible()) {
        Scope->ApplySettings();
        Scope->UpdateControls();
    }
    for (TForm* f : std::initializer_list<TForm*>{Scope, Trans, Spectrum})
        if (f && f->Visible()) f->Invalidate();
}

} // namespace kardeno
