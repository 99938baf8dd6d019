// The launcher window's messages: other instances, files handed over,
// instrument arrival and removal, language texts.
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

// ------------------------------------------------------------ messages

uint32_t TMainWindow::InstanceSignature() const {
    // The answer is the base plus the instrument's type, so a type of 3 gives
    // InstanceSignatureBase + 3. FormDestroy deletes the driver and sets Hardware to nullptr, and
    // from then on the base alone is returned.
    return InstanceSignatureBase + (Hardware ? Hardware->byInstrumentType : 0);
}

bool TMainWindow::MainWindowHook(TMessage& Message) {
    return Message.Msg == CM_APPKEYDOWN || Message.Msg == CM_APPSYSCOMMAND;
}

void TMainWindow::OpenStartupFile(const std::string& name) {
    // The kardeno:: prefix picks the free function; without it this member would call itself
    // without end.
    kardeno::OpenStartupFile(name);
}

void TMainWindow::OpenInstanceLine(const std::string& line, int number) {
    // ActivateInstance passes every line it collected, with its number; only the one numbered 1 is
    // taken as a file name, the others are dropped here.
    if (number == 1) OpenStartupFile(line);
}

void TMainWindow::WndProc(TMessage& Message) {
    // A case that returns has dealt with its message completely; one that breaks still goes on to
    // TForm::WndProc.
    switch (Message.Msg) {
    case WM_SPOOLERSTATUS:
        // The low word of LParam is the number of print jobs left: 2 sets the flag, 0 clears it.
        // PrintOnInstrumentPort sends itself this message while it polls, and its wait ends when
        // the flag is clear.
        bSpoolerBusy = LOWORD(static_cast<uintptr_t>(Message.LParam)) != 0;
        break; // and the default handling
    case WM_DEVICECHANGE:
        return; // the driver's own window handles device changes
    case WM_TRANSIENTUPDATE:
        HardwareTransientUpdate(this);
        return;
    case WM_TRANSIENTFINISHED:
        if (Trans) Trans->RecordStopped(Message);
        // The recorder was closed while it recorded: the windows it hid come
        // back now that the record has ended.
        if (FbHandBackAfterRecord && !bTransientRecording) HandRecorderBack();
        return;
    case WM_INSTRUMENTCONNECTED:
        InstrumentConnected();
        return;
    case WM_INSTRUMENTREMOVED:
        InstrumentRemoved();
        return;
    case WM_ACTIVATEINSTANCE:
        ActivateInstance(Message);
        return;
    default:
        break;
    }
    TForm::WndProc(Message);
}

void TMainWindow::DefaultHandler(TMessage& Message) {
    if (Message.Msg == FindInstanceMessage()) {
        Message.Result = static_cast<LRESULT>(InstanceSignature());
        return;
    }
    if (Message.Msg == WM_OPENFILEATOM) {
        OpenFileAtom(Message);
        return;
    }
    TForm::DefaultHandler(Message);
}

void TMainWindow::OpenFileAtom(TMessage& Message) {
    std::string name;
    // The atom stays with its sender.
    if (!GetInstanceAtomName(LOWORD(Message.WParam), OpenFileAtomLimit, name)) return;
    // The name is captured by value because the request may be held and run long after this method
    // and its local variables are gone.
    auto open = [this, name] {
        try {
            OpenStartupFile(name);
        } catch (const Exception& e) {
            // The file name is put in front of the reason here, as whoever reports the failure,
            // possibly much later, sees just the exception.
            throw Exception("Error opening " + name + " : " + e.Message);
        }
    };
    // True means that a copy is queued and will run from the timer; running it here as well would
    // open the file twice.
    if (HoldInstanceRequest(open)) return;
    open();
}

void TMainWindow::ActivateInstance(TMessage& Message) {
    std::vector<std::pair<std::string, int>> lines;
    // The lines are copied out while the message is still valid; the activation itself may run
    // later, when Message no longer exists.
    HandleInstanceAtom(Message, [&lines](const std::string& line, int number) {
        lines.emplace_back(line, number);
    });
    auto activate = [this, lines] {
        if (WindowState() == wsMinimized) {
            Application.Restore();
            // Restoring the application may leave this window minimized, so its state is checked
            // again before it is brought to the front.
            if (WindowState() == wsMinimized) SetWindowState(wsNormal);
        }
        BringToFront();
        for (const auto& [line, number] : lines)
            OpenInstanceLine(line, number);
        // The application handles an activation.
        PostMessage(Handle(), WM_ACTIVATEAPP, 1, 0);
    };
    if (HoldInstanceRequest(activate)) return;
    activate();
}

bool TMainWindow::HoldInstanceRequest(std::function<void()> request) {
    // A request also waits when others are already held, which keeps the order of arrival: if A
    // was held during a transform and B comes after its end but before the next tick, B queues
    // behind A. A missing spectrum window counts as no transform running.
    if (!(Spectrum && Spectrum->bDFTRunning) && FHeldRequests.empty()) return false;
    FHeldRequests.push_back(std::move(request));
    // The timer is made once, at the first held request, and afterwards just switched on and off.
    if (!FHeldRequestTimer) {
        FHeldRequestTimer = new TTimer(this);
        FHeldRequestTimer->SetInterval(100);
        FHeldRequestTimer->OnTimer = [this](TObject* s) { HeldRequestTimerTimer(s); };
    }
    FHeldRequestTimer->SetEnabled(true);
    return true;
}

void TMainWindow::HeldRequestTimerTimer(TObject*) {
    // The timer stays on, so the next tick, 100 ms later, looks again.
    if (Spectrum && Spectrum->bDFTRunning) return;
    // The timer goes off before the requests run: one of them may cause a new request to be held,
    // which switches it on again, and that must not be undone afterwards.
    FHeldRequestTimer->SetEnabled(false);
    std::vector<std::function<void()>> held;
    // The loop runs over a local list, so a request added to FHeldRequests meanwhile cannot
    // invalidate it.
    held.swap(FHeldRequests);
    // Each in turn; a failed one is reported and the others still run.
    for (const std::function<void()>& request : held)
        Guarded(this, "instance request", request);
}

void TMainWindow::InstrumentConnected() {
    if (MissingInstrumentDlg) MissingInstrumentDlg->SetModalResult(mrCancel);
    // While the recorder window is visible the polling is left stopped, as it is after printing
    // for the recorder.
    if (!Trans || !Trans->Visible()) Hardware->StartMeasuring();
    RefreshTitle();
    // An instrument that returns after a removal is given everything again: all areas and
    // generator settings are marked as changed before their handlers are called. The flag is
    // cleared last, so if a handler throws, the next arrival repeats the whole step.
    if (Hardware->bRemoved) {
        for (bool& mark : Setting->bAreaChanged())
            mark = true;
        SettingSettingChanged(this);
        if (FunctionGenerator) {
            FunctionGenerator->Settings->bChanged.Fill(true);
            FunctionGenerator->SettingsChanged(FunctionGenerator->Settings);
        }
        Hardware->bRemoved = false;
    }
}

void TMainWindow::InstrumentRemoved() {
    Hardware->StopMeasuring();
    if (bTransientRecording) {
        Hardware->bStopTransientRecord = true;
        if (Trans) {
            // The recorder is told directly with a message made up here, so it closes the record
            // without waiting for a WM_TRANSIENTFINISHED to arrive.
            TMessage stopped{WM_TRANSIENTFINISHED, 0, 0, 0};
            Trans->RecordStopped(stopped);
        }
    }
    RefreshTitle();
}

void TMainWindow::ScanLanguageDlls() {
    Texts->ScanLanguageDlls(Hardware->nChannels);
}

TLanguageLoad TMainWindow::LoadLanguageStrings() {
    TLanguageLoad result = Texts->LoadLanguageStrings(*asApplicationSetting);
    // The general dialogs read their texts from the loaded language, and so
    // do the message boxes their captions and buttons.
    SetDialogTexts(Texts.get(), asApplicationSetting->lAppLanguage());
    const TLanguageTexts& t = *Texts;
    // The words are told apart by their place in the list alone, so their order must not change.
    // They are handed over whatever the load's result, which is left to the caller to judge.
    SetMessageBoxWords({t.MenuText<12457>(), t.MenuText<12436>(), t.AppText<873>(),
                        t.AppText<41545>(), t.AppText<6765>(), t.AppText<6796>(),
                        t.MenuText<12478>(), t.MenuText<12494>()});
    return result;
}

void TMainWindow::ApplyLanguageDateNames() {
    Texts->ApplyLanguageDateNames();
}

void TMainWindow::FillMenuContents() {
    // The capabilities are read from the driver anew at each call. With NumberOfRanges at 8, for
    // example, the ranges offered are those at indices 3 to 10.
    int usable = kardeno::FillMenuContents(MenuTables, Capabilities(*Hardware), *Setting,
                                           asApplicationSetting->bSimpleMode(), *Texts);
    // The voltmeter keeps its own copy of the count, so it has to be set again whenever the menus
    // are refilled.
    if (VoltMeter) VoltMeter->nUsableSampleFrequencies = usable;
}

void TMainWindow::NextRange(int ch, int sensitivityItemCount) {
    kardeno::NextRange(MenuTables, *Setting, ch, sensitivityItemCount);
}

void TMainWindow::PreviousRange(int ch) {
    kardeno::PreviousRange(MenuTables, *Setting, ch);
}

int TMainWindow::CountSignalPeriods(std::span<const uint16_t> record, int ch) {
    // The record is read with the live Setting, not with MeasurementSetting, and at the driver's
    // resolution; Hardware must therefore still exist.
    return kardeno::CountSignalPeriods(record, *Setting, ch, Hardware->nResolution);
}

} // namespace kardeno
