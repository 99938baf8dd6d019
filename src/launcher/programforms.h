#pragma once
// The program's forms in the order its main block makes them, with the menu
// context that the instrument windows' menus use. The launcher comes first:
// it is the main window, and its creation runs before any instrument window
// exists.

#include "dialogs/memodlg.h"
#include "dialogs/numinput.h"
#include "dialogs/strinput.h"
#include "dialogs/textdlg.h"
#include "driverdlg/caldlg.h"
#include "instruments/files/autodsk.h"
#include "instruments/files/printdlg.h"
#include "instruments/files/printpreview.h"
#include "instruments/generator/generator.h"
#include "instruments/generator/sweepset.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/voltmeter/chanset.h"
#include "instruments/voltmeter/displset.h"
#include "instruments/voltmeter/voltmeter.h"
#include "launcher/main.h"
#include "menucore/menucore.h"
#include "platform/application.h"

namespace kardeno {

// main: the launcher's global (MainWindow), or a test's launcher of a type
// derived from TMainWindow.
template <class TLauncher> void CreateProgramForms(TLauncher*& main) {
    Application.CreateForm(main);
    Application.CreateForm(Scope);
    Application.CreateForm(VoltMeter);
    Application.CreateForm(Spectrum);
    Application.CreateForm(FunctionGenerator);
    Application.CreateForm(Trans);
    Application.CreateForm(StringInputDlg);
    Application.CreateForm(NumberInputDlg);
    Application.CreateForm(MemoColorDlg);
    Application.CreateForm(TextInfoDlg);
    Application.CreateForm(MemoTextDlg);
    Application.CreateForm(ChannelSettingsDialog);
    Application.CreateForm(DisplaySettingsDialog);
    Application.CreateForm(PreviewForm);
    Application.CreateForm(HardcopyDlg);
    Application.CreateForm(AutoDiskDlg);
    Application.CreateForm(CalibrationDialog);
    Application.CreateForm(SweepSetDlg);
    MenuContext.Main = main;
    MenuContext.Scope = Scope;
    MenuContext.VoltMeter = VoltMeter;
    MenuContext.Spectrum = Spectrum;
    MenuContext.Trans = Trans;
}

} // namespace kardeno
