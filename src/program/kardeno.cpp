// The program's main block: the run is set up, the splash screen shows, the
// launcher window and the long-lived forms are made, and the message loop
// runs until the program ends.
#include "core/global.h"
#include "dialogs/intro.h"
#include "launcher/main.h"
#include "dialogs/numinput.h"
#include "core/onceonly.h"
#include "dialogs/strinput.h"
#include "dialogs/textdlg.h"
#include "dialogs/memodlg.h"
#include "driverdlg/caldlg.h"
#include "instruments/files/autodsk.h"
#include "instruments/files/printdlg.h"
#include "instruments/files/printpreview.h"
#include "instruments/generator/generator.h"
#include "menucore/menucore.h"
#include "platform/application.h"
#include "platform/forms.h"
#include "platform/sysutils.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/voltmeter/chanset.h"
#include "instruments/voltmeter/displset.h"
#include "instruments/voltmeter/voltmeter.h"

using namespace kardeno;

int main(int argc, char** argv) {
    SetCommandLine(argc, argv);
    auto scope = InitApplication(argc, argv);
    try {
        InitGlobal(PlatformScreen());
        // Other processes of this user may ask for this instance from now on;
        // when another instance answers already, this one goes without.
        TInstanceListener listener;
        listener.Start();
        CreateIntroScreen();
        IntroScreen->Show();
        IntroScreen->Repaint();
        Application.SetTitle("Velmor software");
        // The launcher first: it is the main window, and its creation runs
        // before any instrument window exists.
        Application.CreateForm(MainWindow);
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
        MenuContext.Main = MainWindow;
        MenuContext.Scope = Scope;
        MenuContext.VoltMeter = VoltMeter;
        MenuContext.Spectrum = Spectrum;
        MenuContext.Trans = Trans;
        Application.Run();
    } catch (...) {
        Application.HandleException(nullptr, "start-up");
        return 1;
    }
    return 0;
}
