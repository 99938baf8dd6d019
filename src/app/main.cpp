// Program entry.
#include "app/global.h"
#include "platform/application.h"
#include "platform/forms.h"
#include "platform/sysutils.h"

using namespace kardeno;

int main(int argc, char** argv) {
    SetCommandLine(argc, argv);
    auto scope = InitApplication(argc, argv);
    try {
        InitGlobal(PlatformScreen());
        Application.SetTitle("Velmor software");
        TForm* mainWindow = nullptr;
        Application.CreateForm(mainWindow);
        mainWindow->SetCaption("Velmor software");
        mainWindow->SetBounds(100, 100, 640, 400);
        Application.Run();
    } catch (...) {
        Application.HandleException(nullptr, "start-up");
        return 1;
    }
    return 0;
}
