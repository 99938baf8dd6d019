// The launcher window's services to the instrument windows: title and
// hints, references, the data-file dialogs and printing.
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

// ------------------------------------------------------------ services

void TMainWindow::RefreshTitle() {
    bool found = InstrumentFound(*Hardware);
    std::string title =
        LauncherTitle(Hardware->sInstrumentName, found, Hardware->sInterface,
                      Hardware->wSerialNumber, Texts->AppText<7726>(), Texts->AppText<31>());
    Application.SetTitle(title);
    if (asApplicationSetting->bCalFileRead()) {
        // The calibration file as it is named on disk.
        const std::string file = asApplicationSetting->sCalibrationFileName();
        title += "  (" + Texts->AppText<8281>() + " " + file + ")";
    }
    SetCaption(title);
}

void TMainWindow::ShowApplicationHint(TObject*) {
    TPoint p = GetCursorPos();
    const std::array<std::pair<TForm*, TPanel*>, 4> windows{{
        {Scope, Scope ? Scope->HintBar : nullptr},
        {VoltMeter, VoltMeter ? VoltMeter->HintBar : nullptr},
        {Trans, Trans ? Trans->HintBar : nullptr},
        {Spectrum, Spectrum ? Spectrum->HintBar : nullptr},
    }};
    for (const auto& [form, bar] : windows) {
        if (!form || !form->Active()) continue;
        if (!(form->Left() < p.X && p.X < form->Left() + form->Width() && form->Top() < p.Y &&
              p.Y < form->Top() + form->Height()))
            continue;
        for (const auto& [other, otherBar] : windows)
            WriteHintBar(otherBar, other == form ? " " + Application.Hint() : "");
    }
}

// ------------------------------------------------------------ references

void TMainWindow::SetReferenceButtons(int ref, bool down) {
    if (Scope) Scope->RefButtons[ref]->SetDown(down);
    if (Trans) Trans->RefButtons[ref]->SetDown(down);
    if (Spectrum) Spectrum->RefButtons[ref]->SetDown(down);
}

void TMainWindow::CopyToReference(int caller) {
    Hardware->StopMeasuring();
    for (int n = 1; n <= 4; ++n)
        bReferenceShown[n] = Setting->bSourceActive()[n + 4];
    const std::array<TSampleBuffer*, 4> refs{&Ref1, &Ref2, &Ref3, &Ref4};
    int highest = HighestSampleIndex(*Hardware);
    for (int n = 4; n >= 1; --n) {
        if (!Setting->bSourceActive()[n]) continue;
        TSampleBuffer& ref = *refs[n - 1];
        if (const uint16_t* samples = Hardware->ChannelData[n]) {
            if (ref.size() < static_cast<size_t>(highest) + 1) ref.resize(highest + 1);
            std::copy(samples, samples + highest + 1, ref.begin());
        }
        bReferenceShown[n] = true;
        SetReferenceButtons(n, true);
        // The double rate measures channel 1 alone.
        if (n == 1 && Hardware->bDoubleRateActive) {
            bReferenceShown[2] = false;
            SetReferenceButtons(2, false);
        }
    }
    Setting->CopyTo(*ReferenceSetting);
    // A held record keeps the time base it was measured with, whatever the
    // user has chosen since for the next one: the references are drawn at
    // the frequencies and times of their own samples.
    if (caller != dtTrans && Setting->amAcquisitionMode() == amHold && MeasurementSetting) {
        ReferenceSetting->SetlRecordLength(MeasurementSetting->lRecordLength());
        ReferenceSetting->SetlPostSamples(MeasurementSetting->lPostSamples());
        ReferenceSetting->SetrSampleFrequency(MeasurementSetting->rSampleFrequency());
    }
    int mode = 0;
    for (int n = 1; n <= 4; ++n)
        if (bReferenceShown[n]) mode |= 1 << (n - 1);
    Setting->SetrmReferenceMode(static_cast<TReferenceMode>(mode));
    if (caller != dtTrans) Hardware->StartMeasuring();
    bReferencesFromFile = false;
    if (Scope) Scope->bReferenceShown = bReferenceShown;
    if (Trans) Trans->bReferenceShown = bReferenceShown;
    if (Spectrum) Spectrum->bReferenceShown = bReferenceShown;
}

// ------------------------------------------------------------ file dialogs

namespace {

// The kind of the measurements of an instrument: each has a folder of its
// own.
TFileKind DataFileKind(int instrument) {
    switch (instrument) {
    case dtTrans:
        return TFileKind::TransData;
    case dtSpectrum:
        return TFileKind::SpectrumData;
    default:
        return TFileKind::ScopeData;
    }
}

} // namespace

void TMainWindow::OpenDataFileDialog(int instrument, TMeasureMode channels,
                                     TReferenceMode references) {
    OpenDialog1->DefaultExt = Texts->AppText<5420>();
    OpenDialog1->InitialDir = asApplicationSetting->StartFolder(DataFileKind(instrument));
    // The voltmeter's logs open as measurements too.
    OpenDialog1->Filter = Texts->AppText<5298>() + "|" + Texts->AppTextOrEnglish<49800>();
    OpenDialog1->Title = Texts->AppText<11056>();
    OpenDialog1->FileName.clear();
    // The instruments measure while the dialog is open; the file is read
    // with the polling stopped (the caller starts it again).
    if (!OpenDialog1->Execute()) return;
    asApplicationSetting->KeepFolderOf(DataFileKind(instrument), OpenDialog1->FileName);
    Hardware->StopMeasuring();
    OpenMeasurement(instrument, OpenDialog1->FileName, channels, references);
}

void TMainWindow::SaveDataFileDialog(int instrument) {
    // An empty recorder (nothing recorded yet, or erased) has no record to
    // save: a file of positions without samples is not written.
    if (instrument == dtTrans && Trans && !Trans->HoldsRecord()) {
        Application.MessageBox(Texts->AppText<39975>(), Application.Title(),
                               MB_OK | MB_ICONINFORMATION);
        return;
    }
    SaveDialog1->DefaultExt = Texts->AppText<5420>();
    if (instrument == dtScope || instrument == dtVolt || instrument == dtTrans ||
        instrument == dtSpectrum)
        SaveDialog1->InitialDir = asApplicationSetting->StartFolder(DataFileKind(instrument));
    SaveDialog1->Filter = Texts->AppText<5298>();
    std::string typeName = asApplicationSetting->ftDataFileType() == ftBinary
                               ? Texts->MenuText<1484>()
                               : Texts->MenuText<1448>();
    SaveDialog1->Title = Texts->AppText<10945>() + ": " + StripAmpersands(typeName);
    SaveDialog1->FileName.clear();
    // The instruments measure while the dialog is open: the record saved is
    // the last one shown. It is written with the polling stopped (the caller
    // starts it again). Before files of the measurement are replaced the
    // user is asked, each named; No goes back to the dialog.
    TTrioNames names;
    for (;;) {
        if (!SaveDialog1->Execute()) return;
        names = SavedTrioNames(SaveDialog1->FileName, ProgramFileExtensions());
        std::vector<std::string> written{names.Data, names.Measured, names.Reference};
        if (instrument == dtSpectrum) written.push_back(ChangeFileExt(names.Data, ".FFT"));
        if (ConfirmReplacing(written)) break;
    }
    asApplicationSetting->KeepFolderOf(DataFileKind(instrument), SaveDialog1->FileName);
    Hardware->StopMeasuring();
    Setting->CopyViewTo(*MeasurementSetting);
    // A save that failed was told; the export beside it is left out then.
    if (SaveMeasurement(instrument, SaveDialog1->FileName) && instrument == dtSpectrum)
        ExportSpectrumTextShown(names.Data);
}

// ------------------------------------------------------------ printing

bool TMainWindow::ConfirmPortReleased(const std::string& portName) {
    return LptPortReleased(portName);
}

TMainWindow::TWaitEnd TMainWindow::WaitPrinting(const std::function<bool()>& done, uint64_t limitMs,
                                                const std::function<void()>& poll,
                                                uint64_t intervalMs) {
    // The wait the distortion table's print shares.
    switch (WaitForPrinter(done, limitMs, poll, intervalMs,
                           [] { return TextInfoDlg && TextInfoDlg->ModalResult() == mrCancel; })) {
    case TPrintWaitEnd::Done:
        return TWaitEnd::Done;
    case TPrintWaitEnd::Cancelled:
        return TWaitEnd::Cancelled;
    case TPrintWaitEnd::TimedOut:
        break;
    }
    return TWaitEnd::TimedOut;
}

namespace {

// The information window with a caption and lines, OK and Cancel shown as
// given, placed over the hard-copy dialog.
void PrepareInfo(TTextInfoDlg* info, const std::string& caption,
                 std::initializer_list<std::string> lines, bool ok, bool cancel) {
    FillTextInfo(*info, caption, lines, ok, cancel);
    CenterFormOverControl(HardcopyDlg, info);
}

} // namespace

void TMainWindow::PrintHardcopy(int instrument) {
    THardcopyDlg* dialog = HardcopyDlg;
    if (!dialog) return;
    // An empty recorder has no record to print, as it has none to save.
    if (instrument == dtTrans && Trans && !Trans->HoldsRecord()) {
        Application.MessageBox(Texts->AppText<46200>(), Application.Title(),
                               MB_OK | MB_ICONINFORMATION);
        return;
    }
    dialog->nWindowCode = static_cast<uint8_t>(instrument);
    dialog->bTextPrint = false;
    // A page the preview takes is printed in this use of the dialog only.
    kardeno::DropTakenHardCopyPage();
    TAtExit dropTaken{[] { kardeno::DropTakenHardCopyPage(); }};
    TForm* over = instrument == dtScope      ? static_cast<TForm*>(Scope)
                  : instrument == dtTrans    ? static_cast<TForm*>(Trans)
                  : instrument == dtSpectrum ? static_cast<TForm*>(Spectrum)
                                             : nullptr;
    if (instrument != dtVolt) CenterFormOverControl(over ? over : this, dialog);
    if (dialog->ShowModal() != mrOk) return;

    Setting->CopyViewTo(*MeasurementSetting);
    int port = dialog->DeterminePrinterPort();
    {
        // However the print ends, the information window is left ready for
        // its next user.
        TAtExit reset{[] {
            Quietly([] {
                if (!TextInfoDlg) return;
                TextInfoDlg->Memo1->Lines()->Clear();
                TextInfoDlg->OKBtn->SetVisible(true);
                TextInfoDlg->CancelBtn->SetVisible(true);
            });
        }};
        if (port == Hardware->nHardwareAddress())
            PrintOnInstrumentPort(instrument);
        else
            PrintOnOtherPort(instrument);
    }
}

void TMainWindow::StopPrinting(int instrument) noexcept {
    bSpoolerBusy = false;
    Quietly([this, instrument] {
        if (TextInfoDlg) TextInfoDlg->Hide();
        if (instrument != dtTrans) Hardware->StartMeasuring();
    });
}

void TMainWindow::PrintOnInstrumentPort(int instrument) {
    TTextInfoDlg* info = TextInfoDlg;
    // The instrument is not spoken to while the printer has the port.
    Hardware->StopMeasuring();
    try {
        if (info) {
            PrepareInfo(info, Texts->AppText<3054>(), {Texts->AppText<4022>(), ""}, false, true);
            info->Show();
        }
        bSpoolerBusy = true;
        if (!kardeno::PrintHardCopyOrReport(instrument)) {
            // Told already; the instrument gets its settings again.
            bSpoolerBusy = false;
            if (info) info->Hide();
            Hardware->BeginUpdate();
            SettingSettingChanged(this);
            Hardware->EndUpdate();
            if (instrument != dtTrans) Hardware->StartMeasuring();
            return;
        }
        if (info) info->Memo1->Lines()->Add(Texts->AppText<4143>());

        TWaitEnd end = WaitPrinting([this] { return !bSpoolerBusy; }, SpoolerWaitLimitMs,
                                    [this] {
                                        const int jobs = SpoolerJobsLeft();
                                        Perform(WM_SPOOLERSTATUS, 0,
                                                MAKELPARAM(static_cast<uint16_t>(jobs), 0));
                                    },
                                    SpoolerPollIntervalMs);
        if (end == TWaitEnd::Done) {
            if (info) {
                info->Memo1->Lines()->Add("");
                info->Memo1->Lines()->Add(Texts->AppText<4264>());
            }
            const char* name = LptNameOfAddress(Hardware->nHardwareAddress());
            bool released = false;
            end = WaitPrinting(
                [&released] { return released; }, PrinterPortWaitLimitMs,
                [this, name, &released] { released = !name || ConfirmPortReleased(name); },
                PortRetryIntervalMs);
        }
        bSpoolerBusy = false;
        if (info) {
            info->Hide();
            if (end == TWaitEnd::Done)
                PrepareInfo(info, Texts->AppText<3054>(),
                            {Texts->AppText<4385>(), Texts->AppText<4506>(), ""}, true, false);
            else
                PrepareInfo(info, Texts->AppText<3054>(), {PrintNotFinishedText, ""}, true, false);
            info->ShowModal();
            info->CancelBtn->SetVisible(true);
        }
    } catch (...) {
        StopPrinting(instrument);
        throw;
    }
    // Done, timed out or cancelled: the instrument gets its settings again.
    Hardware->BeginUpdate();
    SettingSettingChanged(this);
    Hardware->EndUpdate();
    if (instrument != dtTrans) Hardware->StartMeasuring();
}

void TMainWindow::PrintOnOtherPort(int instrument) {
    TTextInfoDlg* info = TextInfoDlg;
    Hardware->StopMeasuring();
    try {
        if (info) {
            PrepareInfo(info, Texts->AppText<3175>(), {Texts->AppText<4022>(), ""}, false, false);
            info->Show();
        }
        bSpoolerBusy = true;
        kardeno::PrintHardCopyOrReport(instrument);
    } catch (...) {
        StopPrinting(instrument);
        throw;
    }
    StopPrinting(instrument);
}

} // namespace kardeno
