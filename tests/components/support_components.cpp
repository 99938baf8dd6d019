/*
 * Gives component tests a visible host form and ways to compare what is drawn. Snapshot and
 * Differences compare the pixels of control canvases in memory, while GrabClient takes the pixels
 * from the screen and DifferencesFromReference counts how far such an image departs from a stored
 * PNG.
 */
#include "support_components.h"

#include "platform/application.h"
#include "platform/bitmap.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kardeno::test {

void ComponentFixture::SetUp() {
    CoreFixture::SetUp();
    Host = Create<TForm>(nullptr);
    Host->SetBounds(20, 20, 800, 500);
    Host->Show();
    Settle();
}

// Undoes SetUp in reverse: the form goes while the core fixture is still up, and messages are
// processed before and after it is freed.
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

// Lists differing pixels row by row and stops at limit: with limit 3 and ten differences, the
// first three come back. Different sizes give a single entry, whatever the limit.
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

// The form is painted once into stores, and the screen is grabbed again until it shows the same
// pixels, so the form must not change meanwhile. The result is a null image if Until gives up.
QImage GrabClient(TForm* host, const TRect& r) {
    const QPoint origin = host->Widget()->mapToGlobal(QPoint(r.Left, r.Top));
    TBitmap stores, shot;
    PaintTo(host, &stores);
    auto grab = [&] {
        shot.SetImage(QGuiApplication::primaryScreen()
                          ->grabWindow(0, origin.x(), origin.y(), r.Width(), r.Height())
                          .toImage());
        // The size comes first because the loop below reads shot at each point of r.
        if (shot.Width() != r.Width() || shot.Height() != r.Height()) return false;
        for (int y = 0; y < r.Height(); ++y)
            for (int x = 0; x < r.Width(); ++x)
                if (shot.Canvas->Pixels(x, y) != stores.Canvas->Pixels(x + r.Left, y + r.Top))
                    return false;
        return true;
    };
    if (!Until(grab)) return QImage();
    return shot.Image().convertToFormat(QImage::Format_RGB32);
}

int DifferencesFromReference(const QImage& actual, const std::string& name) {
    const std::string folder = KARDENO_SOURCE_DIR "/tests/components/reference";
    const QString reference = QString::fromStdString(folder + "/" + name);
    // The variable only has to exist, its value is not read. The image just written is then loaded
    // and compared like any other reference.
    if (getenv("KARDENO_WRITE_REFERENCE")) {
        std::filesystem::create_directories(folder);
        if (!actual.save(reference, "PNG")) return -1;
    }
    QImage want(reference, "PNG");
    if (want.isNull()) return -1;
    // RGB32 has no alpha, so transparency stored in the PNG does not count as a difference from a
    // GrabClient image.
    want = want.convertToFormat(QImage::Format_RGB32);
    if (want.size() != actual.size()) return actual.width() * actual.height();
    int differing = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            differing += actual.pixel(x, y) != want.pixel(x, y);
    if (differing != 0) actual.save(QDir::tempPath() + "/" + QString::fromStdString(name), "PNG");
    return differing;
}

} // namespace kardeno::test
