#include "support_components.h"

#include "platform/application.h"

#include <QApplication>

#include <cstdlib>
#include <string>

namespace kardeno::test {

void EnsureQtApp() {
    if (QCoreApplication::instance()) return;
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 0);
    static int argc = 1;
    static char name[] = "kardeno-test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv); // lives for the process
    QApplication::setQuitOnLastWindowClosed(false);
    (void)app;
}

void ComponentFixture::SetUp() {
    EnsureQtApp();
    Host = Create<TForm>(nullptr);
    Host->SetBounds(20, 20, 800, 500);
    Host->Show();
    Settle();
}

void ComponentFixture::TearDown() {
    Settle();
    FreeAndNil(Host);
    Settle();
}

void ComponentFixture::Settle() {
    Application.ProcessMessages();
}

TPixelSnapshot Snapshot(TCustomControl* control) {
    TPixelSnapshot s;
    s.Width = control->ClientWidth();
    s.Height = control->ClientHeight();
    TCanvas* c = control->Canvas();
    s.Pixels.reserve(static_cast<size_t>(s.Width * s.Height));
    for (int y = 0; y < s.Height; ++y)
        for (int x = 0; x < s.Width; ++x)
            s.Pixels.push_back(c->Pixels(x, y));
    return s;
}

std::vector<std::string> Differences(const TPixelSnapshot& a, const TPixelSnapshot& b,
                                     size_t limit) {
    std::vector<std::string> out;
    if (a.Width != b.Width || a.Height != b.Height) return {"sizes differ"};
    for (int y = 0; y < a.Height && out.size() < limit; ++y)
        for (int x = 0; x < a.Width && out.size() < limit; ++x)
            if (a.At(x, y) != b.At(x, y))
                out.push_back("(" + std::to_string(x) + "," + std::to_string(y) + ")");
    return out;
}

} // namespace kardeno::test
