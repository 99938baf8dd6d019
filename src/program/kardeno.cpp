// The program's main block: the run is set up, the splash screen shows, the
// launcher window and the long-lived forms are made, and the message loop
// runs until the program ends.
#include "core/global.h"
#include "core/onceonly.h"
#include "dialogs/intro.h"
#include "launcher/main.h"
#include "launcher/programforms.h"
#include "platform/application.h"
#include "platform/forms.h"
#include "platform/sysutils.h"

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
        CreateProgramForms(MainWindow);
        Application.Run();
    } catch (...) {
        Application.HandleException(nullptr, "start-up");
        return 1;
    }
    return 0;
}
