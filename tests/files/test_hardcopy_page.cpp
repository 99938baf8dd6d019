// The hard-copy page drawn: frame and graticule on a recording canvas, the
// whole page on a bitmap, and the print path on the PDF printer.
#include "app/dialog_fixture.h"
#include "app/fake_services.h"
#include "files/hardcopy.h"
#include "platform/bitmap.h"
#include "platform/printers.h"
#include "platform/recordingcanvas.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <stdexcept>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// Draws the hard-copy page on three kinds of target and checks the geometry, the clean-up and the
// print job. Page fills the global HardCopyLayout, from which the frame and grid are then drawn,
// so it has to run before them; the whole-page and print calls are made without it. Dashes turns
// the recorded pen moves back into grid lines that can be counted. The printer tests swap in their
// own global printer and put the former one back at the end.
class HardCopyPageTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // TempDir comes from the base SetUp, so the texts can be created only after it.
        Services.Texts = std::make_unique<TLanguageTexts>(TempDir);
        // The print test looks for this text in the name of the PDF file.
        PutText(*Services.Texts, true, 4627, "Kardeno hard copy");
    }
    // Page set-up for a device and the fractions of the live mode.
    void Page(int32_t w, int32_t h, uint8_t code = HardCopyScope) {
        SetUpHardCopyPage(HardCopyLayout, HardCopyPage, code, w, h);
        SetHardCopyFractions(HardCopyLayout, Services.Setting->mMeasureMode(), code);
    }
    // The dashes after the graticule's rectangle, by their x (vertical) or
    // y (horizontal).
    static void Dashes(const TRecordingCanvas& c, std::map<int, int>& atX,
                       std::map<int, int>& atY) {
        atX.clear();
        atY.clear();
        // Anchored at the start only, so anything recorded after the coordinates is accepted.
        const std::regex move(R"(^MoveTo\((\d+),(\d+)\))"), line(R"(^LineTo\((\d+),(\d+)\))");
        const auto& lines = c.Lines();
        // Entry 0 is the rectangle; after it each dash takes two entries, a MoveTo and a LineTo. A
        // last entry without a partner is not looked at.
        for (size_t i = 1; i + 1 < lines.size(); i += 2) {
            std::smatch a, b;
            // ASSERT needs a function returning void, which is why the maps are filled through
            // references. A failure leaves this helper, not the calling test.
            ASSERT_TRUE(std::regex_search(lines[i], a, move)) << lines[i];
            ASSERT_TRUE(std::regex_search(lines[i + 1], b, line)) << lines[i + 1];
            // Equal x at both ends means a vertical dash, counted under its x; otherwise it counts
            // under its y. The map's size is thus the number of lines and each value the dashes in
            // one line.
            if (a[1] == b[1])
                ++atX[std::stoi(a[1])];
            else
                ++atY[std::stoi(a[2])];
        }
    }
    TFakeLauncherServices Services;
};

TEST_F(HardCopyPageTest, FrameAndLinearGrid) {
    Services.Setting->SetmMeasureMode(mCh1);
    Services.MeasurementSetting->SetmMeasureMode(mCh1);
    Page(1000, 500);
    TRecordingCanvas canvas(1000, 500);
    DrawHardCopyFrame(&canvas);
    ASSERT_FALSE(canvas.Lines().empty());
    // rfind from position 0 tests for a prefix, leaving whatever follows the coordinates open.
    EXPECT_EQ(canvas.Lines()[0].rfind("Rectangle(1,50,999,500)", 0), 0u) << canvas.Lines()[0];
    // Without this the frame's entries would come first, and Dashes expects the graticule's
    // rectangle at entry 0.
    canvas.Clear();
    DrawHardCopyGrid(&canvas);
    EXPECT_EQ(HardCopyLayout.GraticuleLeft, 70);
    EXPECT_EQ(HardCopyLayout.GraticuleTop, 113);
    EXPECT_EQ(HardCopyLayout.GraticuleWidth, 727);
    EXPECT_EQ(HardCopyLayout.GraticuleHeight, 324);
    // The right and bottom edges follow from the layout: 70 + 727 = 797 and 113 + 324 = 437.
    EXPECT_EQ(canvas.Lines()[0].rfind("Rectangle(70,113,797,437)", 0), 0u) << canvas.Lines()[0];
    // Nine vertical dotted lines of 152 dashes, the first at x 144; seven
    // horizontal ones of 190.
    std::map<int, int> atX, atY;
    Dashes(canvas, atX, atY);
    EXPECT_EQ(atX.size(), 9u);
    EXPECT_EQ(atY.size(), 7u);
    for (auto [x, n] : atX)
        EXPECT_EQ(n, 152) << x;
    for (auto [y, n] : atY)
        EXPECT_EQ(n, 190) << y;
    EXPECT_EQ(atX.begin()->first, 144);
    // The dotted style must not leak into what is drawn next.
    EXPECT_EQ(canvas.Pen->Style, psSolid);
    // Measured in XY: eight divisions, seven vertical lines.
    Services.MeasurementSetting->SetmMeasureMode(mXY);
    // The layout is not set up again and the live setting stays at mCh1, so the new count comes
    // from the measured mode alone.
    canvas.Clear();
    DrawHardCopyGrid(&canvas);
    Dashes(canvas, atX, atY);
    EXPECT_EQ(atX.size(), 7u);
    EXPECT_EQ(atY.size(), 7u);
}

TEST_F(HardCopyPageTest, WholePageOnABitmapRestoresTheCanvas) {
    Services.Setting->SetmMeasureMode(mCh12);
    Services.MeasurementSetting->SetmMeasureMode(mCh12);
    Services.Setting->SetmmMathMode(mmCh1MulCh2);
    Services.Setting->SetrmReferenceMode(rmRef1234);
    TBitmap bitmap;
    bitmap.SetWidth(634);
    bitmap.SetHeight(483);
    // A colour set beforehand, so that the comparison after rendering shows whether the pen was
    // restored.
    bitmap.Canvas->Pen->Color = clRed;
    RenderHardCopyToBitmap(HardCopyScope, &bitmap, 1);
    EXPECT_EQ(HardCopyLayout.PageWidth, 656);
    EXPECT_EQ(bitmap.Canvas->Pen->Color, clRed);
    EXPECT_TRUE(HardCopyColumns().empty()); // the work buffers are freed
}

TEST_F(HardCopyPageTest, PrintsOneLandscapePageOnThePdfPrinter) {
    // SetPrinter hands back the printer it replaces, which is kept to be reinstated at the end.
    auto old = SetPrinter(std::make_unique<TPrinter>(nullptr));
    Printer()->SetPdfDirectory(TempDir);
    Services.Setting->SetmMeasureMode(mCh1);
    PrintHardCopy(HardCopyScope, false);
    const std::string pdf = Printer()->PdfFileName();
    ASSERT_FALSE(pdf.empty());
    EXPECT_TRUE(std::filesystem::exists(pdf));
    EXPECT_NE(std::filesystem::path(pdf).filename().string().find("Kardeno hard copy"),
              std::string::npos)
        << pdf;
    EXPECT_EQ(Printer()->Orientation(), poLandscape);
    EXPECT_EQ(Printer()->PageNumber(), 1);
    // Checks the page's real proportions as well as the orientation flag.
    EXPECT_GT(Printer()->PageWidth(), Printer()->PageHeight());
    SetPrinter(std::move(old));
}

TEST_F(HardCopyPageTest, FailingDrawingAbortsTheJobAndRestoresTheCanvas) {
    auto old = SetPrinter(std::make_unique<TPrinter>(nullptr));
    Printer()->SetPdfDirectory(TempDir);
    TCanvas* canvas = Printer()->Canvas();
    // Distinct values for pen, brush and font, which the failing drawing overwrites before it
    // throws; finding them afterwards proves that they were restored on the error path.
    canvas->Pen->Color = clBlue;
    canvas->Brush->Color = clYellow;
    canvas->Font->SetSize(11);
    const auto failing = [](TCanvas* c) {
        c->Pen->Color = clRed;
        c->Brush->Color = clGreen;
        c->Font->SetSize(30);
        throw std::runtime_error("drawing failed");
    };
    // The job is aborted, yet the exception must still reach the caller.
    EXPECT_THROW(PrintHardCopyPage(HardCopyScope, failing), std::runtime_error);
    EXPECT_FALSE(Printer()->Printing());
    EXPECT_TRUE(Printer()->Aborted());
    EXPECT_EQ(Printer()->PdfFileName(), "");
    // Looks in the directory itself, as an empty file name alone would not rule out a partly
    // written PDF.
    int pdfs = 0;
    for (const auto& e : std::filesystem::directory_iterator(TempDir))
        pdfs += e.path().extension() == ".pdf";
    EXPECT_EQ(pdfs, 0);
    // The canvas is fetched again instead of relying on the pointer from before the job.
    canvas = Printer()->Canvas();
    EXPECT_EQ(canvas->Pen->Color, clBlue);
    EXPECT_EQ(canvas->Brush->Color, clYellow);
    EXPECT_EQ(canvas->Font->Size(), 11);
    SetPrinter(std::move(old));
}

} // namespace
