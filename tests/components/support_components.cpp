#include "support_components.h"

#include "platform/application.h"

#include <string>

namespace kardeno::test {

void ComponentFixture::SetUp() {
    CoreFixture::SetUp();
    Host = Create<TForm>(nullptr);
    Host->SetBounds(20, 20, 800, 500);
    Host->Show();
    Settle();
}

void ComponentFixture::TearDown() {
    Settle();
    FreeAndNil(Host);
    Settle();
    CoreFixture::TearDown();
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
