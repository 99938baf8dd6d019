// The launcher as drawn on a real X server: the button glyphs.
#include "support_launcher.h"

#include "platform/bitmap.h"
#include "platform/forms.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class LauncherPicture : public LauncherFixture {};

// Pixels of the rectangle that satisfy pred.
template <class P> int Count(const QImage& image, const TRect& r, P pred) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            if (pred(QColor(image.pixel(x, y)))) ++n;
    return n;
}

} // namespace

TEST_F(LauncherPicture, ButtonsShowTheirGlyphs) {
    TInstrumentConfig c;
    c.Found = true;
    c.Serial = 12345;
    c.Generator = true;
    Start(c);
    Application.ProcessMessages();
    TBitmap picture;
    PaintTo(Main, &picture);
    if (const char* out = std::getenv("KARDENO_LAUNCHER_PICTURE")) picture.SaveToFile(out);
    const QImage& image = picture.Image();
    auto green = [](QColor p) { return p.green() > 150 && p.red() < 80 && p.blue() < 80; };
    auto red = [](QColor p) { return p.red() > 150 && p.green() < 80 && p.blue() < 80; };
    // The enabled oscilloscope button shows its up cell (a green trace), the
    // exit button its red arrow.
    EXPECT_GT(Count(image, Main->ScopeButton->BoundsRect(), green), 10);
    EXPECT_GT(Count(image, Main->ExitButton->BoundsRect(), red), 5);
    EXPECT_EQ(Count(image, Main->InfoButton->BoundsRect(), green), 0);
}
