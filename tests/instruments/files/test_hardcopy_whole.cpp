// Whole hard-copy pages as the user gets them: the oscilloscope's and the
// spectrum analyzer's page with the values panel, printed on the PDF printer
// in portrait and landscape (rendered with pdftoppm) and rendered into the
// three window-image sizes. The frame is there on all four sides, near the
// page's edges, and nothing is drawn beyond its right or bottom edge.
#include "core/fake_services.h"
#include "dialogs/dialog_fixture.h"
#include "driver/adkx520.h"
#include "instruments/files/hardcopy.h"
#include "instruments/scope/scope.h"
#include "instruments/scope/scope_dialog_fixture.h"
#include "instruments/shared/valueswin.h"
#include "instruments/spectrum/spectrum.h"
#include "platform/bitmap.h"
#include "platform/grids.h"
#include "platform/portaccess.h"
#include "platform/printers.h"
#include "platform/sysutils.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// The page's frame found in an image: the outermost columns and rows that
// are dark over at least half the page, and the dark pixels right of or
// below it.
struct TFrameFound {
    int Left = -1, Right = -1, Top = -1, Bottom = -1;
    int DarkOutside = 0;
};

// The first and last of count lines, each length pixels long, that are dark
// over at least half their length (both left as they are where none is);
// dark(line, i) tells pixel i of a line.
template <typename Dark>
void FindDarkLines(int count, int length, Dark dark, int& first, int& last) {
    for (int line = 0; line < count; ++line) {
        int n = 0;
        for (int i = 0; i < length; ++i)
            n += dark(line, i);
        if (n >= length / 2) {
            if (first < 0) first = line;
            last = line;
        }
    }
}

TFrameFound FindFrame(const QImage& image) {
    const int w = image.width(), h = image.height();
    auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 160; };
    TFrameFound f;
    auto darkInRow = [&](int y, int x) { return dark(x, y); };
    FindDarkLines(w, h, dark, f.Left, f.Right);
    FindDarkLines(h, w, darkInRow, f.Top, f.Bottom);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x > f.Right || y > f.Bottom) && dark(x, y)) ++f.DarkOutside;
    return f;
}

// stray: dark pixels allowed beyond the frame (a PDF page rendered at 72 dpi
// rounds each edge of the white band that closes the page to its own pixel).
void ExpectWholePage(const QImage& image, const std::string& what, int stray = 0) {
    ASSERT_FALSE(image.isNull()) << what;
    // KARDENO_PAGE_DIR keeps the pages for a look.
    if (const char* dir = std::getenv("KARDENO_PAGE_DIR")) {
        std::string name = what;
        for (char& c : name)
            if (c == '/' || c == ' ') c = '_';
        image.save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
    }
    const int w = image.width(), h = image.height();
    const int slack = std::max(4, static_cast<int>(std::lround(0.01 * std::max(w, h))));
    const TFrameFound f = FindFrame(image);
    EXPECT_GE(f.Left, 0) << what;
    EXPECT_LE(f.Left, slack) << what;
    EXPECT_GE(f.Right, w - 1 - slack) << what << " right edge at " << f.Right << " of " << w;
    EXPECT_GT(f.Top, 0) << what;
    EXPECT_LT(f.Top, h / 4) << what;
    EXPECT_GE(f.Bottom, h - 1 - slack) << what << " bottom edge at " << f.Bottom << " of " << h;
    EXPECT_LE(f.DarkOutside, stray) << what;
}

class HardCopyWholePage : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        Kx = std::make_unique<TKX520>();
        Services.Hardware = Kx.get();
        Services.Texts = std::make_unique<TLanguageTexts>(TempDir);
        PutEnglishTexts(*Services.Texts);
        for (int ch = 1; ch <= 2; ++ch)
            for (int32_t i = 0; i < 1000; ++i)
                Kx->ChannelData[ch][i] =
                    static_cast<uint16_t>(32768 + 20000 * std::sin(0.0314 * i * ch));
        for (TSettings* s : {Services.Setting, Services.MeasurementSetting}) {
            s->SetmMeasureMode(mCh12);
            s->SetlRecordLength(1000);
            s->SetctScopeCursorType(ctLargeCursors);
            s->SetctSpectrumCursorType(ctLargeCursors);
        }
        ScopeWindow.reset(Create<TScope>(nullptr));
        ScopeWindow->Show();
        SpectrumWindow.reset(Create<TSpectrum>(nullptr));
        SpectrumWindow->Show();
        // A values panel with long names and values, as the user has it.
        TStringGrid* grid = ScopeWindow->ValuesWindow->StringGrid;
        grid->SetColCount(3);
        grid->SetRowCount(6);
        for (int r = 1; r < 6; ++r) {
            grid->SetCell(0, r, "Sample time difference");
            grid->SetCell(1, r, "-123.456");
            grid->SetCell(2, r, "ms");
        }
    }
    void TearDown() override {
        SpectrumWindow.reset();
        ScopeWindow.reset();
        Services.Hardware = nullptr;
        Kx.reset();
        CoreFixture::TearDown();
    }
    TFakeLauncherServices Services;
    std::unique_ptr<TKX520> Kx;
    std::unique_ptr<TScope> ScopeWindow;
    std::unique_ptr<TSpectrum> SpectrumWindow;
};

TEST_F(HardCopyWholePage, WindowImagesOfTheThreeSizes) {
    for (uint8_t code : {HardCopyScope, HardCopySpectrum})
        for (uint8_t kind : {1, 2, 3}) {
            const TSize size = ImageKindSize(kind);
            TBitmap bitmap;
            bitmap.SetWidth(size.cx);
            bitmap.SetHeight(size.cy);
            bitmap.Canvas->Brush->Color = clWhite;
            bitmap.Canvas->FillRect(TRect(0, 0, size.cx, size.cy));
            RenderHardCopyToBitmap(code, &bitmap, kind);
            const std::string file =
                TempDir + "/page" + std::to_string(code) + "_" + std::to_string(kind) + ".bmp";
            bitmap.SaveToFile(file);
            ExpectWholePage(QImage(QString::fromStdString(file)),
                            "code " + std::to_string(code) + " size " + std::to_string(kind));
        }
}

TEST_F(HardCopyWholePage, PdfPagesInBothOrientations) {
    if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftoppm is not installed";
    auto old = SetPrinter(std::make_unique<TPrinter>(nullptr));
    for (TPrinterOrientation orientation : {poPortrait, poLandscape})
        for (uint8_t code : {HardCopyScope, HardCopySpectrum}) {
            const std::string name = TempDir + "/page" + std::to_string(code) +
                                     (orientation == poPortrait ? "_portrait" : "_landscape");
            Printer()->SetOrientation(orientation);
            Printer()->SetPdfOutputFile(name + ".pdf");
            PrintHardCopy(code, false);
            ASSERT_EQ(Printer()->PdfFileName(), name + ".pdf");
            const std::string command = "pdftoppm -r 72 -png -singlefile -aa no -aaVector no '" +
                                        name + ".pdf' '" + name + "'";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            const QImage page(QString::fromStdString(name + ".png"));
            EXPECT_EQ(page.width() > page.height(), orientation == poLandscape) << name;
            ExpectWholePage(page, name, 10);
        }
    SetPrinter(std::move(old));
}

} // namespace
