// The hard-copy page drawn: frame and graticule on a recording canvas, the
// whole page on a bitmap, and the print path on the PDF printer.
#include "components/graph.h"
#include "core/fake_services.h"
#include "dialogs/dialog_fixture.h"
#include "driver/adkx520.h"
#include "instruments/files/hardcopy.h"
#include "instruments/files/printdlg.h"
#include "instruments/files/printpreview.h"
#include "instruments/scope/scope.h"
#include "instruments/spectrum/spectrum.h"
#include "platform/bitmap.h"
#include "platform/portaccess.h"
#include "platform/printers.h"
#include "platform/recordingcanvas.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class HardCopyPageTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        Services.Texts = std::make_unique<TLanguageTexts>(TempDir);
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
        const std::regex move(R"(^MoveTo\((\d+),(\d+)\))"), line(R"(^LineTo\((\d+),(\d+)\))");
        const auto& lines = c.Lines();
        for (size_t i = 1; i + 1 < lines.size(); i += 2) {
            std::smatch a, b;
            ASSERT_TRUE(std::regex_search(lines[i], a, move)) << lines[i];
            ASSERT_TRUE(std::regex_search(lines[i + 1], b, line)) << lines[i + 1];
            if (a[1] == b[1])
                ++atX[std::stoi(a[1])];
            else
                ++atY[std::stoi(a[2])];
        }
    }
    static bool Contains(const TRecordingCanvas& c, const std::string& piece) {
        for (const auto& line : c.Lines())
            if (line.find(piece) != std::string::npos) return true;
        return false;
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
    EXPECT_EQ(canvas.Lines()[0].rfind("Rectangle(1,50,999,500)", 0), 0u) << canvas.Lines()[0];
    canvas.Clear();
    DrawHardCopyGrid(&canvas);
    EXPECT_EQ(HardCopyLayout.GraticuleLeft, 70);
    EXPECT_EQ(HardCopyLayout.GraticuleTop, 113);
    EXPECT_EQ(HardCopyLayout.GraticuleWidth, 727);
    EXPECT_EQ(HardCopyLayout.GraticuleHeight, 324);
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
    EXPECT_EQ(canvas.Pen->Style, psSolid);
    // Measured in XY: eight divisions, seven vertical lines.
    Services.MeasurementSetting->SetmMeasureMode(mXY);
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
    bitmap.Canvas->Pen->Color = clRed;
    RenderHardCopyToBitmap(HardCopyScope, &bitmap, 1);
    EXPECT_EQ(HardCopyLayout.PageWidth, 656);
    EXPECT_EQ(bitmap.Canvas->Pen->Color, clRed);
    EXPECT_TRUE(HardCopyColumns().empty()); // the work buffers are freed
}

TEST_F(HardCopyPageTest, PrintsOneLandscapePageOnThePdfPrinter) {
    auto old = SetPrinter(std::make_unique<TPrinter>(nullptr));
    Printer()->SetPdfDirectory(TempDir);
    Printer()->SetOrientation(poLandscape); // as chosen in the printer set-up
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
    EXPECT_GT(Printer()->PageWidth(), Printer()->PageHeight());
    SetPrinter(std::move(old));
}

TEST_F(HardCopyPageTest, FailingDrawingAbortsTheJobAndRestoresTheCanvas) {
    auto old = SetPrinter(std::make_unique<TPrinter>(nullptr));
    Printer()->SetPdfDirectory(TempDir);
    TCanvas* canvas = Printer()->Canvas();
    canvas->Pen->Color = clBlue;
    canvas->Brush->Color = clYellow;
    canvas->Font->SetSize(11);
    const auto failing = [](TCanvas* c) {
        c->Pen->Color = clRed;
        c->Brush->Color = clGreen;
        c->Font->SetSize(30);
        throw std::runtime_error("drawing failed");
    };
    EXPECT_THROW(PrintHardCopyPage(HardCopyScope, failing), std::runtime_error);
    EXPECT_FALSE(Printer()->Printing());
    EXPECT_TRUE(Printer()->Aborted());
    EXPECT_EQ(Printer()->PdfFileName(), "");
    int pdfs = 0;
    for (const auto& e : std::filesystem::directory_iterator(TempDir))
        pdfs += e.path().extension() == ".pdf";
    EXPECT_EQ(pdfs, 0);
    canvas = Printer()->Canvas();
    EXPECT_EQ(canvas->Pen->Color, clBlue);
    EXPECT_EQ(canvas->Brush->Color, clYellow);
    EXPECT_EQ(canvas->Font->Size(), 11);
    SetPrinter(std::move(old));
}

// The page drawn from a real oscilloscope window (display, axes, symbols,
// read-out bar).
class HardCopyScopeTest : public HardCopyPageTest {
protected:
    void SetUp() override {
        HardCopyPageTest::SetUp();
        PutText(*Services.Texts, true, 6641, "AC");
        PutText(*Services.Texts, true, 6672, "DC");
        PutText(*Services.Texts, true, 31591, "Averaging");
        PutText(*Services.Texts, true, 17494, " of ");
        PutText(*Services.Texts, true, 4749, "Time/div ");
        PutText(*Services.Texts, true, 4810, "Trigger ");
        Window.reset(Create<TScope>(nullptr));
        Window->Show();
        Window->SetBounds(0, 0, 800, 500);
        Services.Setting->SetmMeasureMode(mCh1);
        Services.MeasurementSetting->SetmMeasureMode(mCh1);
        Page(1000, 500);
        TRecordingCanvas grid(1000, 500);
        DrawHardCopyGrid(&grid);
    }
    void TearDown() override {
        Window.reset();
        HardCopyPageTest::TearDown();
    }
    std::unique_ptr<TScope> Window;
};

TEST_F(HardCopyScopeTest, VerticalAxisColumnCopiesTheScreenLabels) {
    TVerticalAxis* axis = Window->Display->VerticalAxis(1);
    axis->SetVisible(true);
    Services.MeasurementSetting->SetUnits(1, "mV");
    Services.MeasurementSetting->SetCoupling(1, 1);
    TRecordingCanvas canvas(1000, 500);
    const int thX = canvas.TextHeight("X");
    DrawHardCopyVertAxis(&canvas, 1, 0.003);
    ASSERT_FALSE(canvas.Lines().empty());
    const std::string box = "Rectangle(1," + std::to_string(112 - PageRound(2.5L * thX)) + ",56," +
                            std::to_string(438 + PageRound(0.5L * thX)) + ")";
    EXPECT_EQ(canvas.Lines()[0].rfind(box, 0), 0u) << canvas.Lines()[0];
    EXPECT_NE(canvas.Lines()[0].find("$00F9F9F9"), std::string::npos) << canvas.Lines()[0];
    // Every label shown on the screen, right-aligned at x 54 at its scaled row.
    int labels = 0;
    for (int i = 4; i >= -4; --i) {
        TVertAxisLabel* label = axis->Labels(i);
        if (!label->Visible()) continue;
        ++labels;
        const std::string& text = label->Caption();
        const int x = PageRound(54.0L - canvas.TextWidth(text));
        const int y = PageRound(
            (0.14L + static_cast<long double>(label->Top()) / axis->nDisplayHeight() * 0.72L) *
                450 -
            canvas.TextHeight(text) / 2.0L + 50);
        EXPECT_TRUE(Contains(canvas, "TextOut(" + std::to_string(x) + "," + std::to_string(y) +
                                         ",\"" + text + "\")"))
            << text;
    }
    EXPECT_GT(labels, 0);
    // Units and coupling above the column.
    const int yUnits = 113 - PageRound(1.5L * canvas.TextHeight("mV"));
    EXPECT_TRUE(Contains(canvas, "TextOut(" + std::to_string(54 - canvas.TextWidth("mV")) + "," +
                                     std::to_string(yUnits) + ",\"mV\")"));
    EXPECT_TRUE(Contains(canvas, ",\"DC\")"));
    EXPECT_EQ(canvas.Brush->Color, clWhite);
    // A hidden axis draws nothing.
    axis->SetVisible(false);
    canvas.Clear();
    DrawHardCopyVertAxis(&canvas, 1, 0.003);
    EXPECT_TRUE(canvas.Lines().empty());
}

TEST_F(HardCopyScopeTest, TriggerSymbolStepByKindAndInversion) {
    TTrigSymbol* symbol = Window->Display->TrigSymbol(1);
    symbol->SetVisible(true);
    const int h = Window->Display->GraphDisplay->Height();
    ASSERT_GT(h, 0);
    const long double g = 324; // rnd(0.72 x 450)
    const int bandB = PageRound(g * (symbol->LowerRow() - symbol->UpperRow()) / h);
    auto rowY = [&](int row) {
        return PageRound(static_cast<long double>(row - h / 2) / h * g) + 275;
    };
    struct Case {
        TTrigKind kind;
        bool invert;
        bool upper;
    } const cases[] = {{tkRising, false, true},
                       {tkFalling, true, true},
                       {tkFalling, false, false},
                       {tkRising, true, false}};
    for (const auto& c : cases) {
        Services.Setting->SettkTriggerKind(c.kind);
        Services.Setting->SetInvert(1, c.invert);
        TRecordingCanvas canvas(1000, 500);
        DrawHardCopyTrigSymbol(&canvas, 1, 0.057);
        const int y = rowY(c.upper ? symbol->UpperRow() : symbol->LowerRow());
        const int y2 = c.upper ? y + bandB : y - bandB;
        ASSERT_EQ(canvas.Lines().size(), 4u);
        EXPECT_EQ(canvas.Lines()[0], "MoveTo(67," + std::to_string(y) + ")");
        EXPECT_EQ(canvas.Lines()[1].rfind("LineTo(62," + std::to_string(y) + ")", 0), 0u);
        EXPECT_EQ(canvas.Lines()[2].rfind("LineTo(62," + std::to_string(y2) + ")", 0), 0u);
        EXPECT_EQ(canvas.Lines()[3].rfind("LineTo(57," + std::to_string(y2) + ")", 0), 0u);
    }
    Services.Setting->SettkTriggerKind(tkInWindow);
    TRecordingCanvas canvas(1000, 500);
    DrawHardCopyTrigSymbol(&canvas, 1, 0.057);
    EXPECT_TRUE(canvas.Lines().empty());
}

TEST_F(HardCopyScopeTest, HeaderTexts) {
    Window->ReadoutBar->SetText(0, "1 ms");
    Window->ReadoutBar->SetText(1, "CH1");
    Services.MeasurementSetting->SetnCurrAvgNumber(3);
    Services.MeasurementSetting->SetnAveragingNumber(2);
    Services.asApplicationSetting->SetstrDefText1("Lab 4");
    Services.MeasurementSetting->sScopeComment()[1] = "first comment";
    TRecordingCanvas canvas(1000, 500);
    DrawHardCopy(&canvas);
    const int th = canvas.TextHeight("X");
    const std::string avg = "Averaging 3 of " + std::to_string(AveragingNumbers[2]);
    EXPECT_TRUE(Contains(canvas, "TextOut(70," + std::to_string(113 - PageRound(2.5L * th)) +
                                     ",\"" + avg + "\")"));
    const int y1 = 113 - PageRound(1.25L * th);
    EXPECT_TRUE(Contains(canvas, "TextOut(70," + std::to_string(y1) + ",\"Time/div 1 ms\")"));
    const int x2 = 70 + canvas.TextWidth("Time/div 1 ms") + 20;
    EXPECT_TRUE(Contains(canvas, "TextOut(" + std::to_string(x2) + "," + std::to_string(y1) +
                                     ",\"Trigger CH1\")"));
    // Default texts at 1 % of W, comments at the middle, from 54.5 units.
    EXPECT_TRUE(Contains(canvas, "TextOut(10,54,\"Lab 4\")"));
    EXPECT_TRUE(Contains(canvas, "TextOut(500,54,\"first comment\")"));
    EXPECT_FALSE(Contains(canvas, "wave.dat"));

    // A record read from a data file names it under the measuring moment.
    Services.ShownDataFiles[dtScope] = "/data/wave.dat";
    TRecordingCanvas fromFile(1000, 500);
    DrawHardCopy(&fromFile);
    const int yB = PageRound((0.86L + 0.003L) * 450 + 50);
    EXPECT_TRUE(Contains(fromFile, "TextOut(70," + std::to_string(yB + PageRound(3.0L * th)) +
                                       ",\"/data/wave.dat\")"));
}

TEST_F(HardCopyPageTest, PreviewDrawsIntoThePaintBox) {
    TPreviewForm& form = *Create<TPreviewForm>(nullptr);
    form.SetBounds(0, 0, 700, 500);
    // The paint box keeps the bounds set here: the landscape layout would fit
    // it to the form's client area.
    form.bLandscape = false;
    form.PaintBox1->SetAlign(alNone);
    form.PaintBox1->SetBounds(0, 0, 690, 460);
    Services.Setting->SetmMeasureMode(mCh12);
    PrintHardCopy(HardCopyTrans, true);
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(form.FormStyle(), fsStayOnTop);
    EXPECT_EQ(TakenHardCopyCode(), HardCopyTrans);
    // The page lies in the printable area of the sheet and leaves the
    // printer's band free at its right, as on paper.
    const THardCopySheet sheet = PrintedHardCopySheet();
    const TRect area = PreviewPageArea(PreviewSheetOf(sheet), 690, 460);
    const TRect page = PreviewPageRect(PreviewSheetOf(sheet), sheet, 690, 460);
    EXPECT_EQ(page.Width(),
              area.Width() - PageRound(sheet.BandX * static_cast<long double>(area.Width()) /
                                       (sheet.Width + sheet.BandX)));
    // The printed page's frame, scaled into it: its right line just inside.
    const int right = page.Right - 1;
    const int mid = (page.Top + page.Bottom) / 2;
    TCanvas* c = form.PaintBox1->Canvas();
    EXPECT_TRUE(c->Pixels(right, mid) == clBlack || c->Pixels(right - 1, mid) == clBlack);
    EXPECT_EQ(c->Pixels(area.Right - 1, mid), clWhite);
    form.Free();
    // 690 / 0.92 falls just short of 750 with a double p: truncated to 749.
    SetUpHardCopyPage(HardCopyLayout, HardCopyPage, HardCopyTrans, 690, 460);
    EXPECT_EQ(HardCopyLayout.PageWidth, 749);
}

TEST_F(HardCopyPageTest, TraceColumnsFromTheDriverAndTheReferences) {
    PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
    auto driver = std::make_unique<TKX520>();
    Services.Hardware = driver.get();
    // Codes a quarter of full scale above the middle: offset -gh / 4.
    std::fill_n(driver->ChannelData[1], kChannelBufferWords, uint16_t(32768 + 16384));
    std::fill_n(driver->ChannelData[2], kChannelBufferWords, uint16_t(32768 + 16384));
    std::fill(Services.Ref1.begin(), Services.Ref1.end(), uint16_t(32768 + 16384));
    Services.MeasurementSetting->SetlRecordLength(1000);
    HardCopyLayout.WindowCode = HardCopyScope;
    HardCopyLayout.GraticuleWidth = 12;
    HardCopyLayout.GraticuleHeight = 400;
    ComputeTraceColumns(1);
    EXPECT_EQ(HardCopyColumns()[1], -100);
    EXPECT_EQ(HardCopyColumns()[20], -100); // the record's last column
    EXPECT_EQ(HardCopyColumns()[21], NoTraceColumn) << "past the record";
    // Math: channel 1 minus channel 2.
    Services.Setting->SetmmMathMode(mmCh1MinCh2);
    ComputeTraceColumns(9);
    EXPECT_EQ(HardCopyColumns()[1], 0);
    // A reference recorded at twice the sensitivity, scaled to the measurement.
    Services.ReferenceSetting->SetSensitivity(1,
                                              2 * Services.MeasurementSetting->GetSensitivity(1));
    ComputeTraceColumns(5);
    EXPECT_EQ(HardCopyColumns()[1], -100);
    Services.Setting->SetbScaleReferences(true);
    ComputeTraceColumns(5);
    EXPECT_EQ(HardCopyColumns()[1], -200);
    // Channel 3 has no buffer: nothing computed.
    ComputeTraceColumns(3);
    EXPECT_EQ(HardCopyColumns()[1], -200);
    Services.Hardware = nullptr;
}

TEST_F(HardCopyPageTest, LogarithmicSpectrumGrid) {
    TSpectrum window(nullptr);
    THorizontalAxis* axis = window.Display->HorAxis;
    axis->SetrHiFreq(20000);
    axis->SetrLoFreq(10);
    Services.Setting->SetmMeasureMode(mCh1);
    Services.Setting->SetatSpectrumHorAxisType(atLogarithmic);
    Page(1000, 500, HardCopySpectrum);
    TRecordingCanvas canvas(1000, 500);
    DrawHardCopyGrid(&canvas);
    const int32_t gl = HardCopyLayout.GraticuleLeft, gw = HardCopyLayout.GraticuleWidth;
    TLogGridPositions positions{};
    LogGridPositions(static_cast<uint16_t>(gw), positions, axis->rLoFreq(), axis->rHiFreq());
    std::set<int> expected;
    for (int i = 1; i <= 70; ++i)
        if (positions[i] > 0 && positions[i] < gw) expected.insert(positions[i] + gl);
    ASSERT_FALSE(expected.empty());
    std::map<int, int> atX, atY;
    Dashes(canvas, atX, atY);
    std::set<int> drawn;
    for (auto [x, n] : atX) {
        drawn.insert(x);
        EXPECT_EQ(n, 152) << x;
    }
    EXPECT_EQ(drawn, expected);
    // Horizontal dashes of rnd(gh / 304) pixels, every other slot of gw div s.
    const int32_t dash = std::max(1, PageRound(HardCopyLayout.GraticuleHeight / 304.0L));
    EXPECT_EQ(atY.size(), 7u);
    for (auto [y, n] : atY)
        EXPECT_EQ(n, (gw / dash + 1) / 2) << y;
}

} // namespace

namespace {

// The recorder's page ends each trace at the record's last sample: a
// complete record draws no position past its end, a stopped one nothing of
// its unrecorded rest (the driver's buffers hold no sample there).
TEST_F(HardCopyPageTest, RecorderTracesEndAtTheLastSample) {
    PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
    auto driver = std::make_unique<TKX520>();
    Services.Hardware = driver.get();
    Services.asApplicationSetting->SetbSymbolsHardcopy(false);
    // 1,000 samples a quarter of full scale above the middle (offset
    // -gh / 4), no sample after them.
    std::fill_n(driver->ChannelData[1], kChannelBufferWords, kNoSample);
    std::fill_n(driver->ChannelData[1], 1000, uint16_t(32768 + 16384));
    Services.MeasurementSetting->SetlRecordLength(1000);
    HardCopyLayout.WindowCode = HardCopyTrans;
    HardCopyLayout.GraticuleLeft = 10;
    HardCopyLayout.GraticuleTop = 10;
    HardCopyLayout.GraticuleWidth = 502; // two samples a column
    HardCopyLayout.GraticuleHeight = 400;
    const std::vector<int32_t>& col = HardCopyColumns();
    for (bool linear : {false, true}) {
        SCOPED_TRACE(linear ? "fewer samples than columns, linear" : "min/max");
        const int32_t length = linear ? 100 : 1000;
        Services.Setting->SetlRecordLength(length);
        Services.MeasurementSetting->SetlRecordLength(length);
        driver->lRecordedSamples = -1; // complete
        ComputeTraceColumns(1);
        for (int x = 1; x <= 500; ++x) {
            ASSERT_EQ(col[size_t(2 * x - 1)], -100) << x;
            ASSERT_EQ(col[size_t(2 * x)], -100) << x;
        }
        // The page's last column begins with the sample after the record.
        EXPECT_EQ(col[2 * 501 - 1], NoTraceColumn);
        // Stopped at 40 %: the measurement keeps the recorded samples, the
        // time base stays the window's.
        driver->lRecordedSamples = length * 4 / 10;
        Services.MeasurementSetting->SetlRecordLength(length * 4 / 10);
        ComputeTraceColumns(1);
        EXPECT_EQ(col[1], -100);
        EXPECT_EQ(col[2 * 200], -100) << "the last column that holds samples";
        EXPECT_EQ(col[2 * 200 - 1], -100);
        for (int x = 201; x <= 501; ++x)
            ASSERT_EQ(col[size_t(2 * x - 1)], NoTraceColumn) << x;
        // Drawn: nothing right of the last sample's column; the label beside
        // the trace's end.
        TRecordingCanvas canvas(800, 600);
        EXPECT_EQ(DrawTraceColumns(&canvas, 1), 10 + 400 / 2 - 100);
        const std::regex to(R"(^(?:MoveTo|LineTo)\((\d+),)");
        int rightmost = 0;
        for (const std::string& line : canvas.Lines()) {
            std::smatch m;
            if (std::regex_search(line, m, to)) rightmost = std::max(rightmost, std::stoi(m[1]));
        }
        EXPECT_EQ(rightmost, 10 + 200 + 1);
    }
    Services.Hardware = nullptr;
}

// The oscilloscope's page ends each trace at the record's last sample, as
// the screen does: nothing of the sample or two the read-out took past the
// record, nor of the empty rest after them (read as 0 V it ended the trace
// in a line down to the centre row), nor of what an older record left.
TEST_F(HardCopyPageTest, ScopeTracesEndAtTheLastSample) {
    PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
    auto driver = std::make_unique<TKX520>();
    Services.Hardware = driver.get();
    Services.asApplicationSetting->SetbSymbolsHardcopy(false);
    Services.MeasurementSetting->SetlRecordLength(1000);
    HardCopyLayout.WindowCode = HardCopyScope;
    HardCopyLayout.GraticuleLeft = 10;
    HardCopyLayout.GraticuleTop = 10;
    HardCopyLayout.GraticuleWidth = 502; // two samples a column
    HardCopyLayout.GraticuleHeight = 400;
    const std::vector<int32_t>& col = HardCopyColumns();
    const uint16_t level = 32768 + 16384; // a quarter above the middle: -100
    for (int extra : {2, 0}) {            // samples the read-out took past the record
        SCOPED_TRACE(extra);
        std::fill_n(driver->ChannelData[1], kChannelBufferWords, uint16_t{0}); // an older record
        std::fill_n(driver->ChannelData[1], 1010, kNoSample); // the read-out's empty rest
        std::fill_n(driver->ChannelData[1], 1000 + extra, level);
        ComputeTraceColumns(1);
        for (int x = 1; x <= 500; ++x) {
            ASSERT_EQ(col[size_t(2 * x - 1)], -100) << x;
            ASSERT_EQ(col[size_t(2 * x)], -100) << x;
        }
        // The last column begins with the sample after the record.
        EXPECT_EQ(col[2 * 501 - 1], NoTraceColumn);
        // Drawn: no line to the centre row.
        TRecordingCanvas canvas(800, 600);
        DrawTraceColumns(&canvas, 1);
        const std::regex to(R"(^(?:MoveTo|LineTo)\((\d+),(\d+)\))");
        int traced = 0, centre = 0, rightmost = 0;
        for (const std::string& line : canvas.Lines()) {
            std::smatch m;
            if (!std::regex_search(line, m, to)) continue;
            ++traced;
            if (std::stoi(m[2]) == 10 + 200) ++centre;
            rightmost = std::max(rightmost, std::stoi(m[1]));
        }
        EXPECT_GT(traced, 500);
        EXPECT_EQ(centre, 0);
        EXPECT_EQ(rightmost, 10 + 500 + 1);
    }
    Services.Hardware = nullptr;
}

} // namespace
