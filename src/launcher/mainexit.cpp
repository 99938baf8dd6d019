// The launcher window's exit and its program ini file.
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

// ------------------------------------------------------------ exit

void TMainWindow::ExitButtonClick(TObject*) {
    if (!EndRecordToExit()) return;
    bExiting = true;
    if (bTransientRecording)
        Hardware->bStopTransientRecord = true;
    else
        Hardware->StopMeasuring();
    // A record already on its way is handled first.
    Application.ProcessMessages();
    if (bMeasurementBusy && !Application.Ending()) {
        // Called from inside the record's handling: the exit finishes when it
        // has returned. (Without a display nothing returns there any more.)
        FbExitAfterRecord = true;
        return;
    }
    FinishExit();
}

bool TMainWindow::EndRecordToExit() {
    if (!bTransientRecording || Application.CloseRequested() || Application.Ending()) return true;
    return Application.MessageBox(Texts->AppTextOrEnglish<1728>(), Application.Title(),
                                  MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool TMainWindow::EndRecordToClose() {
    if (!bTransientRecording || bExiting || !Hardware || Hardware->bStopTransientRecord ||
        Application.CloseRequested() || Application.Ending())
        return true;
    if (Application.MessageBox(Texts->AppTextOrEnglish<10293>(), Application.Title(),
                               MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // Asked once: the ways the window closes after this find the end asked
    // for. (The record may have ended by itself while the box was open.)
    if (bTransientRecording) Hardware->bStopTransientRecord = true;
    return true;
}

void TMainWindow::FinishExit() {
    // A running voltmeter log ends whole, its settings files written beside
    // it, however the program ends: also where its status box's loop never
    // returns (the display gone).
    if (VoltMeter) VoltMeter->EndLog();
    if (!WriteIniFile()) ShowIniWriteFailure();
    Application.Terminate();
}

void TMainWindow::ShowIniWriteFailure() {
    if (FIniWriteTroubleTold == asApplicationSetting->IniWriteFailure()) return;
    ShowFailure(FillPlaces(
        Texts->AppTextOrEnglish<19637>(),
        {ProgramIniFileName(), FailReasonText(*Texts, asApplicationSetting->IniWriteFailure())}));
}

void TMainWindow::FormClose(TObject*, TCloseAction& Action) {
    if (bExiting) return;
    Action = caNone;
    ExitButtonClick(this);
}

void TMainWindow::FormDestroy(TObject*) {
    FbDestroying = true;
    if (Hardware) {
        Hardware->StopMeasuring();
        Hardware->ReleaseInstrument();
        // The driver goes before the rest of the window; nothing reaches it
        // afterwards.
        delete Hardware;
        Hardware = nullptr;
    }
    DriverMessageHook() = nullptr;
    CalibrationDialogHooks().ScopeKeyDown = nullptr;
    CalibrationDialogHooks().ShowReportPrintDialog = nullptr;
    Application.OnHint = nullptr;
    Application.UnhookMainWindow();
    Application.OnActivate = nullptr;
    Application.OnDeactivate = nullptr;
    if (Texts) Texts->UnloadLanguageDll();
    for (TSampleBuffer* buffer : {&Ref1, &Ref2, &Ref3, &Ref4})
        TSampleBuffer().swap(*buffer);
    for (TSampleBuffer& buffer : SpareBuffers)
        TSampleBuffer().swap(buffer);
}

void TMainWindow::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
    FbKeyFlag = true;
    // The menu key (or Shift+F10) on a marked instrument button does what a
    // right press on it does: brings its window to the front, opening it
    // when it is closed, never closing it.
    const bool menuKey = (Key == VK_APPS && Shift.Empty()) ||
                         (Key == VK_F10 && Shift.Bits() == TShiftState(ssShift).Bits());
    TSpeedButton* marked = KeyMarkedButton();
    if (!menuKey || !marked || !marked->OnMouseDown) return;
    Key = 0;
    marked->OnMouseDown(marked, mbRight, TShiftState(ssRight), 0, 0);
}

void TMainWindow::FormKeyUp(TObject*, uint16_t&, TShiftState) {
    FbKeyFlag = false;
}

void TMainWindow::AppActivate(TObject*) {
    FbKeyFlag = false;
}

void TMainWindow::AppDeactivate(TObject*) {
    FbKeyFlag = false;
}

// ------------------------------------------------------------ program ini

void TMainWindow::ReadIniFile() {
    asApplicationSetting->ReadProgramIni(ProgramIniFileName());
    Setting->SetftDataFileType(asApplicationSetting->ftDataFileType());
    Hardware->SetnHardwareAddress(
        HardwareAddressOfInterface(asApplicationSetting->sHardwareAddress()));
    Hardware->SetbSlowIO(asApplicationSetting->bSlowIo());
    // What writes that were killed on the way left beside the program ini
    // file and in the data directories.
    const TApplicationSettings& as = *asApplicationSetting;
    for (const std::string& dir :
         {ExtractFilePath(ProgramIniFileName()), as.strScopeDataDir(), as.strVoltDataDir(),
          as.strTransDataDir(), as.strSpectrumDataDir(), as.strSettingsDir()})
        if (!dir.empty()) RemoveStaleTemporaryFilesOnce(dir);
}

void TMainWindow::TellProgramIniTrouble() {
    const TApplicationSettings& as = *asApplicationSetting;
    const std::string name = ProgramIniFileName();
    std::vector<std::string> told;
    if (const std::optional<TFailReason> read = as.IniReadFailure())
        told.push_back(
            FillPlaces(Texts->AppTextOrEnglish<20491>(), {name, FailReasonText(*Texts, *read)}));
    else if (as.IniLinesLeftOut() > 0)
        told.push_back(FillPlaces(Texts->AppTextOrEnglish<51000>(),
                                  {name, IntToStr(static_cast<int64_t>(as.IniLinesLeftOut()))}));
    if (const int err = FileWriteErrno(name)) {
        const TFailReason why = FailReasonOfWrite(err, name);
        told.push_back(
            FillPlaces(Texts->AppTextOrEnglish<51151>(), {name, FailReasonText(*Texts, why)}));
        FIniWriteTroubleTold = why;
    }
    if (told.empty()) return;
    std::string text = told.front();
    for (size_t i = 1; i < told.size(); ++i)
        text += "\n\n" + told[i];
    MessageDlg(text, mtWarning, TMsgDlgButtons{mbOK});
}

bool TMainWindow::WriteIniFile() {
    KeepGeneratorState();
    asApplicationSetting->SetsHardwareAddress(Hardware->sInterface);
    return asApplicationSetting->WriteProgramIni(ProgramIniFileName());
}

// Only the arbitrary-waveform generator starts from the stored state, and
// only once the start-up tick has handed it over: before that the stored
// values stay as they were read.
void TMainWindow::KeepGeneratorState() {
    if (!bStartupWindowsDone || !FunctionGenerator || !Hardware->bGeneratorPresent) return;
    KeepGeneratorSetting(*FunctionGenerator->Settings, *asApplicationSetting);
}

} // namespace kardeno
