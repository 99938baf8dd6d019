// Whole hard-copy pages as the user gets them: the oscilloscope's and the
// spectrum analyzer's page with the values panel, printed on the PDF printer
// in portrait and landscape (rendered with pdftoppm) and rendered into the
// three window-image sizes. The frame is there on all four sides, near the
// page's edges, and nothing is drawn beyond its right or bottom edge. The
// preview shows the page as it prints, on A4 and Letter in both
// orientations; every text stays inside the page and apart from the others;
// a print that cannot be written leaves no file and says so once.
#include "core/fake_services.h"
#include "dialogs/dialog_fixture.h"
#include "driver/adkx520.h"
#include "instruments/files/hardcopy.h"
#include "instruments/files/printpreview.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/scope/scope_dialog_fixture.h"
#include "instruments/shared/valueswin.h"
#include "instruments/spectrum/distdlg.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/voltmeter/voltlog.h"
#include "platform/bitmap.h"
#include "platform/grids.h"
#include "platform/metafile.h"
#include "platform/portaccess.h"
#include "platform/printers.h"
#include "platform/recordingcanvas.h"
#include "platform/support_textboxes.h"
#include "platform/sysutils.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>

#include <csignal>
#include <sys/resource.h>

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
            s->SetctTransCursorType(ctLargeCursors);
        }
        ScopeWindow.reset(Create<TScope>(nullptr));
        ScopeWindow->Show();
        SpectrumWindow.reset(Create<TSpectrum>(nullptr));
        SpectrumWindow->Show();
        TransWindow.reset(Create<TTrans>(nullptr));
        TransWindow->Show();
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
        TransWindow.reset();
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
    std::unique_ptr<TTrans> TransWindow;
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

// One moment written everywhere a person reads it, in each of the program's
// date and time styles: the recorder's read-out on screen, the page's
// measuring moment, the voltmeter log's line, the recorder's text data file
// (the fraction of the second aside, where one is written: hundredths on
// the page, milliseconds in the file, none on screen and in the log). The
// settings files keep the fixed form their readers take by position.
TEST_F(HardCopyWholePage, OneDateAndTimeFormatOnScreenPagesLogsAndFiles) {
    const TDateTime moment = EncodeDate(2026, 12, 17) + EncodeTime(14, 8, 59, 610);
    Services.Setting->SetMeasureMoment(moment);
    Services.MeasurementSetting->SetMeasureMoment(moment);
    const std::string label = MomentLabel(Services.Texts->AppText<4688>());
    ASSERT_FALSE(label.empty());
    // The text with its fraction of the second left out, and the blanks
    // that align the log's columns as one.
    const auto whole = [](const std::string& text) {
        const std::string oneBlank = std::regex_replace(text, std::regex(" +"), " ");
        return std::regex_replace(oneBlank, std::regex("(:[0-9][0-9])\\.[0-9]{2,3}"), "$1");
    };
    for (uint16_t style : {0x0000, 0x0300, 0x0701, 0x0902, 0x0C03}) {
        SCOPED_TRACE(style);
        Services.asApplicationSetting->SetwDateTimeFormatIndex(style);
        const std::string one =
            FormatDateStyled(style, moment) + " " + FormatTimeStyled(style, moment);

        TransWindow->TakeOpenedRecord();
        SetUpHardCopyPage(HardCopyLayout, HardCopyPage, HardCopyScope, 1000, 500);
        TRecordingCanvas page(1000, 500);
        DrawHardCopy(&page);
        std::string pageMoment;
        for (const TTextBox& b : RecordedTextBoxes(page))
            if (b.Text.starts_with(label + " ")) pageMoment = b.Text.substr(label.size() + 1);
        TDataFileContent recorder;
        recorder.Kind = dtTrans;
        recorder.MeasureMoment = moment;
        recorder.DateTimeStyle = style;
        const std::vector<std::string> log = LogLineColumns(style, moment, {});

        const struct {
            const char* where;
            std::string text;
        } places[] = {
            {"screen",
             TransWindow->ReadoutBar->GetText(4) + " " + TransWindow->ReadoutBar->GetText(5)},
            {"page", pageMoment},
            {"log", log[0] + " " + log[1]},
            {"log file", Trim(LogDataLine(style, moment, {}))},
            {"recorder's text file", TextTimeField(recorder, 0)},
        };
        for (const auto& p : places)
            EXPECT_EQ(whole(p.text), one) << p.where << ": " << p.text;
        EXPECT_EQ(pageMoment,
                  FormatDateStyled(style, moment) + " " + FormatTimeStyled(style, moment, 2));
        EXPECT_EQ(TextTimeField(recorder, 0),
                  FormatDateStyled(style, moment) + " " + FormatTimeStyled(style, moment, 3));
    }
    // The settings file: the fixed form, read back to the second.
    const std::string geg = TempDir + "/moment.geg";
    ASSERT_TRUE(Services.MeasurementSetting->WriteSettingsFile(geg));
    const std::string stored = TMemIniFile(geg).ReadString("Common", "MeasureMoment", "");
    EXPECT_EQ(stored, "17-12-2026 14:08:59");
    EXPECT_NEAR(FixedStrToDateTime(stored), moment, 1.0 / 86400);
}

// ------------------------------------------------------------ the sheets

// A print system with one queue of Letter paper at 600 dpi.
class TLetterSpooler : public TPrintSpooler {
public:
    std::vector<TPrinterDestination> Destinations() override {
        return {{"letter", "ipp://printer/letter", true, true}};
    }
    TPrinterPaper Paper(const std::string&) override {
        TPrinterPaper paper;
        paper.WidthMm = 215.9;
        paper.HeightMm = 279.4;
        paper.LeftMm = paper.TopMm = paper.RightMm = paper.BottomMm = 4.2;
        return paper;
    }
    int Submit(const std::string&, const std::string&, const std::string&) override {
        if (Refuse) throw EPrinter("the queue is stopped");
        return ++Submitted;
    }
    std::vector<TPrintJobStatus> Jobs(const std::string&) override { return {}; }
    bool Refuse = false;
    int Submitted = 0;
};

struct TSheetCase {
    const char* Name;
    bool Letter;
    TPrinterOrientation Orientation;
};
constexpr TSheetCase SheetCases[] = {{"A4 portrait", false, poPortrait},
                                     {"A4 landscape", false, poLandscape},
                                     {"Letter portrait", true, poPortrait},
                                     {"Letter landscape", true, poLandscape}};

// The printer of a case: the PDF printer (A4) or the Letter queue.
std::unique_ptr<TPrinter> PrinterOf(const TSheetCase& c) {
    auto printer = c.Letter ? std::make_unique<TPrinter>(std::make_unique<TLetterSpooler>())
                            : std::make_unique<TPrinter>(nullptr);
    printer->SetPrinterIndex(0);
    printer->SetOrientation(c.Orientation);
    return printer;
}

// The page of code as it prints on the sheet, recorded.
void RecordPrintedPage(TRecordingCanvas& canvas, uint8_t code, const THardCopySheet& sheet) {
    canvas.SetSize(sheet.Width, sheet.Height);
    SetUpPrintedHardCopyPage(&canvas, code, sheet);
    DrawHardCopy(&canvas);
}

class HardCopySheets : public HardCopyWholePage {
protected:
    void SetUp() override {
        HardCopyWholePage::SetUp();
        // Long texts wherever the page has them.
        Services.asApplicationSetting->SetstrDefText1(
            "Velmor Measurement Laboratories, Calibration and Test Department, Building 7");
        Services.asApplicationSetting->SetstrDefText2("Second default line");
        TCommentLines comments;
        comments[1] = "A comment line that is longer than half of the page is wide, surely";
        comments[2] = "second comment";
        Services.MeasurementSetting->sScopeComment() = comments;
        Services.MeasurementSetting->sSpectrumComment() = comments;
        // The spectrum's values with their units in dBV, as the user has them.
        TStringGrid* grid = HardCopyWindowOf(HardCopySpectrum).ValuesGrid;
        ASSERT_NE(grid, nullptr);
        grid->SetColCount(3);
        grid->SetRowCount(8);
        for (int r = 1; r < 8; ++r) {
            grid->SetCell(0, r, "Frequency difference");
            grid->SetCell(1, r, "-123.456789");
            grid->SetCell(2, r, "dBV");
        }
        OldPrinter = SetPrinter(std::make_unique<TPrinter>(nullptr));
    }
    void TearDown() override {
        SetPrinter(std::move(OldPrinter));
        HardCopyWholePage::TearDown();
    }
    std::unique_ptr<TPrinter> OldPrinter;
};

// The page the preview takes is the printed page: played on the printer it
// gives the very calls that printing the page draws, and played into the
// preview's paint box every text stands where it prints, in the same order,
// at the place of the page scaled.
TEST_F(HardCopySheets, ThePreviewsPageIsThePrintedPage) {
    for (const TSheetCase& c : SheetCases) {
        SetPrinter(PrinterOf(c));
        for (uint8_t code : {HardCopyScope, HardCopySpectrum}) {
            const std::string what = std::string(c.Name) + " code " + std::to_string(code);
            const THardCopySheet sheet = PrintedHardCopySheet();
            const int sw = sheet.Width + sheet.BandX, sh = sheet.Height + sheet.BandY;
            EXPECT_EQ(sw > sh, c.Orientation == poLandscape) << what;
            TRecordingCanvas printed;
            RecordPrintedPage(printed, code, sheet);
            // Taken as the preview takes it, measured as the test canvas measures.
            TRecordingCanvas measure;
            TMetafile taken;
            TCanvas* canvas = taken.Begin(sheet.Width, sheet.Height, sheet.DpiY, &measure);
            SetUpPrintedHardCopyPage(canvas, code, sheet);
            DrawHardCopy(canvas);
            TRecordingCanvas replayed(sheet.Width, sheet.Height);
            taken.Play(&replayed, TRect(0, 0, sheet.Width, sheet.Height));
            EXPECT_EQ(replayed.Lines(), printed.Lines()) << what;
            // Into the preview's paint box.
            const TRect box = PreviewPaintBoxRect(593, 440, sw, sh);
            EXPECT_EQ(box.Width() > box.Height(), c.Orientation == poLandscape) << what;
            EXPECT_NEAR(static_cast<double>(box.Width()) / box.Height(),
                        static_cast<double>(sw) / sh, 0.01)
                << what;
            const TRect page =
                PreviewPageRect(PreviewSheetOf(sheet), sheet, box.Width(), box.Height());
            TRecordingCanvas preview(box.Width(), box.Height());
            taken.Play(&preview, page);
            const std::vector<TTextBox> a = RecordedTextBoxes(printed);
            const std::vector<TTextBox> b = RecordedTextBoxes(preview);
            ASSERT_EQ(a.size(), b.size()) << what;
            ASSERT_GT(a.size(), 20u) << what;
            const double sx = static_cast<double>(page.Width()) / sheet.Width;
            const double sy = static_cast<double>(page.Height()) / sheet.Height;
            for (size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i].Text, b[i].Text) << what;
                EXPECT_NEAR(page.Left + a[i].X * sx, b[i].X, 1) << what << ": " << a[i].Text;
                EXPECT_NEAR(page.Top + a[i].Y * sy, b[i].Y, 1) << what << ": " << a[i].Text;
            }
        }
    }
}

// The page's dark lines found in an image: the outermost columns and rows
// dark over half of it (the frame), as fractions of its size.
struct TFrameFractions {
    double Left, Right, Top, Bottom;
};
TFrameFractions FrameFractions(const QImage& image) {
    const TFrameFound f = FindFrame(image);
    return {static_cast<double>(f.Left) / image.width(),
            static_cast<double>(f.Right) / image.width(),
            static_cast<double>(f.Top) / image.height(),
            static_cast<double>(f.Bottom) / image.height()};
}

// The preview in the window and the page printed from it, side by side:
// both the whole sheet, upright for a portrait set-up and lying for a
// landscape one, with the frame at the same places inside the margins. KARDENO_PAGE_DIR keeps the
// pairs for a look.
TEST_F(HardCopySheets, PreviewAndPrintedPdfSideBySide) {
    if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftoppm is not installed";
    std::unique_ptr<TPreviewForm, void (*)(TPreviewForm*)> form(Create<TPreviewForm>(nullptr),
                                                                [](TPreviewForm* f) { f->Free(); });
    form->SetClientWidth(593);
    form->SetClientHeight(440);
    for (TPrinterOrientation orientation : {poPortrait, poLandscape}) {
        SetPrinter(PrinterOf(SheetCases[orientation == poPortrait ? 0 : 1]));
        const std::string what = orientation == poPortrait ? "portrait" : "landscape";
        // The preview as the window shows it.
        PrintHardCopy(HardCopyScope, true);
        TPaintBox* box = form->PaintBox1;
        const int w = box->Width(), h = box->Height();
        EXPECT_EQ(w > h, orientation == poLandscape) << what;
        // Inside the paint box's black edge.
        QImage shown(w - 2, h - 2, QImage::Format_RGB32);
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) {
                const TColor c = ColorToRGB(box->Canvas()->Pixels(x, y));
                shown.setPixel(x - 1, y - 1, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
            }
        // The page printed, rendered at the preview's size.
        const std::string name = TempDir + "/sheet_" + what;
        Printer()->SetPdfOutputFile(name + ".pdf");
        PrintHardCopy(HardCopyScope, false);
        const std::string command = "pdftoppm -png -singlefile -aa no -aaVector no -scale-to-x " +
                                    std::to_string(w - 2) + " -scale-to-y " +
                                    std::to_string(h - 2) + " '" + name + ".pdf' '" + name + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const QImage printed(QString::fromStdString(name + ".png"));
        ASSERT_FALSE(printed.isNull()) << what;
        EXPECT_EQ(printed.width() > printed.height(), orientation == poLandscape) << what;
        if (const char* dir = std::getenv("KARDENO_PAGE_DIR")) {
            QImage pair(shown.width() * 2 + 20, shown.height(), QImage::Format_RGB32);
            pair.fill(Qt::gray);
            QPainter painter(&pair);
            painter.drawImage(0, 0, shown);
            painter.drawImage(shown.width() + 20, 0, printed.convertToFormat(QImage::Format_RGB32));
            painter.end();
            pair.save(
                QString::fromStdString(std::string(dir) + "/preview_and_print_" + what + ".png"));
        }
        const TFrameFractions a = FrameFractions(shown);
        const TFrameFractions b = FrameFractions(printed);
        EXPECT_NEAR(a.Left, b.Left, 0.01) << what;
        EXPECT_NEAR(a.Right, b.Right, 0.01) << what;
        EXPECT_NEAR(a.Top, b.Top, 0.01) << what;
        EXPECT_NEAR(a.Bottom, b.Bottom, 0.01) << what;
    }
}

// Every text of the oscilloscope's and the spectrum analyzer's printed page
// lies inside the page's frame and over no other text, with long default
// texts, comments and values.
TEST_F(HardCopySheets, TextsStayInsideThePageAndApart) {
    for (const TSheetCase& c : SheetCases) {
        SetPrinter(PrinterOf(c));
        const THardCopySheet sheet = PrintedHardCopySheet();
        for (uint8_t code : {HardCopyScope, HardCopySpectrum}) {
            TRecordingCanvas page;
            RecordPrintedPage(page, code, sheet);
            const int right = PageRound(HardCopyLayout.PageWidth * HardCopyPage.p) - 1;
            const int bottom = PageRound(HardCopyLayout.PageHeight * HardCopyPage.p);
            ExpectTextsInsideAndApart(RecordedTextBoxes(page), 0, 0, right, bottom,
                                      std::string(c.Name) + " code " + std::to_string(code));
        }
    }
}

// A data file five folders deep: its line on the page keeps the file name
// whole and ends before the values panel, its leading folders giving way
// behind an ellipsis; a short path prints whole.
TEST_F(HardCopySheets, ADeepDataFileKeepsItsNameWholeBeforeTheValuesPanel) {
    const std::string name = "Messung vom Dienstag, Rechteck 2.5 kHz, Tastgrad 30 %.dat";
    const std::string deep =
        "/home/laboratory of the department of electrical measurements/measurements of the "
        "year 2026, all of them/December, the last month of the year/week 51, Monday to "
        "Friday/" +
        name;
    for (const TSheetCase& c : SheetCases)
        for (const std::string& path : {deep, "/data/" + name}) {
            SetPrinter(PrinterOf(c));
            Services.ShownDataFiles[HardCopyScope] = path;
            TRecordingCanvas page;
            RecordPrintedPage(page, HardCopyScope, PrintedHardCopySheet());
            const std::string what = std::string(c.Name) + " " + path;
            const int panel = PageRound(HardCopyLayout.PageWidth * 0.82L * HardCopyPage.p);
            std::vector<TTextBox> lines;
            for (const TTextBox& b : RecordedTextBoxes(page))
                if (b.Text.ends_with(name)) lines.push_back(b);
            ASSERT_EQ(lines.size(), 1u) << what;
            EXPECT_LT(lines[0].Right, panel) << what << ": " << DescribeBox(lines[0]);
            if (path == deep) {
                EXPECT_TRUE(lines[0].Text.starts_with("\u2026/")) << lines[0].Text;
                EXPECT_TRUE(deep.ends_with(lines[0].Text.substr(3))) << lines[0].Text;
            } else {
                EXPECT_EQ(lines[0].Text, path) << what;
            }
        }
}

// The path's line by itself: whole folders give way first; a file name
// wider than the room alone loses its start as well.
TEST(HardCopyPathLine, FoldersGiveWayBeforeTheFileName) {
    const auto width = [](const std::string& text) {
        return static_cast<int32_t>(CharLength(text));
    };
    struct Case {
        const char* path;
        int32_t room;
        const char* shown;
    };
    const Case cases[] = {
        {"/a/bb/ccc/name.dat", 18, "/a/bb/ccc/name.dat"}, // fits
        {"/a/bb/ccc/name.dat", 17, "\u2026/bb/ccc/name.dat"},
        {"/a/bb/ccc/name.dat", 14, "\u2026/ccc/name.dat"},
        {"/a/bb/ccc/name.dat", 13, "\u2026/name.dat"},
        {"/a/bb/ccc/name.dat", 6, "\u2026e.dat"},
        {"/a/bb/\u00e4\u00f6\u00fc.dat", 7, "\u2026\u00f6\u00fc.dat"}, // whole letters
        {"/a/bb/\u00e4\u00f6\u00fc.dat", 6, "\u2026\u00fc.dat"},
        {"name.dat", 4, "\u2026dat"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathWithin(c.path, c.room, width), c.shown) << c.path << " in " << c.room;
}

// ------------------------------------------------------------ every page kind

// The pages a user prints: the three windows' pages, the oscilloscope's in
// XY and the distortion table.
struct TPageKind {
    const char* Name;
    uint8_t Code;
    bool XY;
    bool Thd;
};
constexpr TPageKind PageKinds[] = {{"scope", HardCopyScope, false, false},
                                   {"spectrum", HardCopySpectrum, false, false},
                                   {"recorder", HardCopyTrans, false, false},
                                   {"XY", HardCopyScope, true, false},
                                   {"THD table", HardCopySpectrum, false, true}};

// The distortion table's pages on a canvas of the printer's page size, or
// on the printer itself (canvas null).
class TThdSheet : public TThdPageSink {
public:
    explicit TThdSheet(TCanvas* canvas = nullptr) : FCanvas(canvas) {}
    TCanvas* Canvas() override { return FCanvas ? FCanvas : Printer()->Canvas(); }
    int PageWidth() override { return Printer()->PageWidth(); }
    int PageHeight() override { return Printer()->PageHeight(); }
    void BeginDoc() override {
        if (!FCanvas) Printer()->BeginDoc();
    }
    void NewPage() override {
        if (!FCanvas) Printer()->NewPage();
    }
    void EndDoc() override {
        if (!FCanvas) Printer()->EndDoc();
    }
    void Abort() override {
        if (!FCanvas && Printer()->Printing()) Printer()->Abort();
    }

private:
    TCanvas* FCanvas;
};

// A two-channel table with long texts, as the dialog hands it to the print.
void ThdPageOf(TThdPrintTexts& texts, std::vector<std::vector<std::string>>& table) {
    texts.DefTexts = {
        "Velmor Measurement Laboratories, Calibration and Test Department, Building 7",
        "Second default line", ""};
    texts.Comments = {"A comment line that is longer than half of the page is wide, surely", "",
                      ""};
    texts.Title = "Harmonic distortion";
    texts.FreqItem = "Fundamental frequency";
    texts.DistItem = "Total harmonic distortion";
    texts.ChannelText = "Ch#";
    texts.MomentText = "\"Measured:\" dd-mm-yyyy hh:nn:ss";
    texts.Moment = "16-12-2026 20:41:05.00";
    texts.Note = "The distortion is the RMS sum of the harmonics over the fundamental.";
    texts.ChannelCount = 2;
    for (int i = 1; i <= 2; ++i) {
        texts.ColumnChannel[i] = i;
        texts.FreqLabels[i] = "999.999999kHz";
        texts.DistLabels[i] = "-123.456 dB";
    }
    table.assign(60, std::vector<std::string>(3));
    for (size_t r = 0; r < table.size(); ++r) {
        table[r][0] = r == 0 ? "Harmonic" : std::to_string(r);
        for (size_t c = 1; c <= 2; ++c)
            table[r][c] = r == 0 ? "Amplitude Ch" + std::to_string(c) : "-123.45 dB";
    }
}

class HardCopyKinds : public HardCopySheets {
protected:
    void UseKind(const TPageKind& kind) {
        for (TSettings* s : {Services.Setting, Services.MeasurementSetting})
            s->SetmMeasureMode(kind.XY ? mXY : mCh12);
    }
    // The page of kind as it prints on the selected printer, recorded on a
    // canvas of its printable area.
    void RecordPage(const TPageKind& kind, TRecordingCanvas& page) {
        UseKind(kind);
        page.SetSize(Printer()->PageWidth(), Printer()->PageHeight());
        if (kind.Thd) {
            page.Font->SetPixelsPerInch(Printer()->GetDeviceCaps(LOGPIXELSY));
            TThdPrintTexts texts;
            std::vector<std::vector<std::string>> table;
            ThdPageOf(texts, table);
            TThdSheet sheet(&page);
            DrawThdPage(sheet, texts, table);
            return;
        }
        SetUpPrintedHardCopyPage(&page, kind.Code, PrintedHardCopySheet());
        DrawHardCopy(&page);
    }
    // The page of kind printed on the PDF printer into file.
    void PrintPage(const TPageKind& kind, const std::string& file) {
        UseKind(kind);
        Printer()->SetPdfOutputFile(file);
        if (kind.Thd) {
            TThdPrintTexts texts;
            std::vector<std::vector<std::string>> table;
            ThdPageOf(texts, table);
            TThdSheet sheet;
            DrawThdPage(sheet, texts, table);
        } else {
            PrintHardCopy(kind.Code, false);
        }
        ASSERT_EQ(Printer()->PdfFileName(), file);
    }
};

// On the PDF printer (A4 with a paper printer's margins) and on a Letter
// queue, upright and lying: whatever each page kind draws, lines, boxes,
// fills and texts, lies inside the printer's printable area, so that
// nothing of it is cut.
TEST_F(HardCopyKinds, EveryPageKeepsInsideThePrintableArea) {
    for (const TSheetCase& c : SheetCases) {
        SetPrinter(PrinterOf(c));
        for (const TPageKind& kind : PageKinds) {
            TRecordingCanvas page;
            RecordPage(kind, page);
            ExpectInkInside(RecordedInkBoxes(page.Lines()), 0, 0, Printer()->PageWidth(),
                            Printer()->PageHeight(), std::string(c.Name) + " " + kind.Name);
        }
    }
}

// Every page kind printed to PDF in both orientations and rendered at 72
// dpi (a quarter inch is 18 pixels): nothing dark in the margins, and a hard
// copy's frame closed on all four sides just inside them, nothing drawn
// beyond it. KARDENO_PAGE_DIR keeps the pages for a look.
TEST_F(HardCopyKinds, PdfPagesOfEveryKindLieInsideTheMargins) {
    if (std::system("command -v pdftoppm >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftoppm is not installed";
    const int margin = static_cast<int>(std::lround(PdfPrinterMarginMm / 25.4 * 72));
    ASSERT_EQ(margin, 18);
    for (TPrinterOrientation orientation : {poPortrait, poLandscape})
        for (const TPageKind& kind : PageKinds) {
            const std::string what = std::string(kind.Name) + " " +
                                     (orientation == poPortrait ? "portrait" : "landscape");
            std::string name = TempDir + "/" + what;
            for (char& ch : name)
                if (ch == ' ') ch = '_';
            Printer()->SetOrientation(orientation);
            PrintPage(kind, name + ".pdf");
            const std::string command = "pdftoppm -r 72 -png -singlefile -aa no -aaVector no '" +
                                        name + ".pdf' '" + name + "'";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            const QImage image(QString::fromStdString(name + ".png"));
            ASSERT_FALSE(image.isNull()) << what;
            if (const char* dir = std::getenv("KARDENO_PAGE_DIR"))
                image.save(QString::fromStdString(std::string(dir) + "/" + ExtractFileName(name) +
                                                  ".png"));
            const int w = image.width(), h = image.height();
            EXPECT_EQ(w > h, orientation == poLandscape) << what;
            // The margins: one pixel of rounding.
            int inMargin = 0, ink = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    if (qGray(image.pixel(x, y)) >= 160) continue;
                    ++ink;
                    if (x < margin - 1 || x > w - margin || y < margin - 1 || y > h - margin)
                        ++inMargin;
                }
            EXPECT_GT(ink, 1000) << what;
            EXPECT_EQ(inMargin, 0) << what;
            if (kind.Thd) continue;
            const TFrameFound f = FindFrame(image);
            EXPECT_NEAR(f.Left, margin, 2) << what;
            EXPECT_GE(f.Right, w - margin - 5) << what << ": the right edge at " << f.Right;
            EXPECT_LE(f.Right, w - margin) << what;
            EXPECT_GT(f.Top, margin) << what;
            EXPECT_LT(f.Top, h / 4) << what;
            EXPECT_GE(f.Bottom, h - margin - 5) << what << ": the bottom edge at " << f.Bottom;
            EXPECT_LE(f.Bottom, h - margin) << what;
            EXPECT_LE(f.DarkOutside, 10) << what;
        }
}

// The measuring moment reads alike on every page: the oscilloscope's, the
// spectrum analyzer's, the recorder's, XY and the distortion table, in the
// user's date and time style, whichever that is.
TEST_F(HardCopyKinds, EveryPagePrintsTheMomentAlike) {
    const TDateTime moment = EncodeDate(2026, 12, 16) + EncodeTime(20, 41, 5, 250);
    Services.MeasurementSetting->SetMeasureMoment(moment);
    std::unique_ptr<TTHDDlg> thd(Create<TTHDDlg>(nullptr));
    thd->MeasureMoment = moment;
    for (uint16_t style : {uint16_t(0), uint16_t(3 << 8 | 1), uint16_t(12 << 8 | 3)}) {
        Services.asApplicationSetting->SetwDateTimeFormatIndex(style);
        const std::string date = FormatDateTimeStyled(style, moment);
        for (const TPageKind& kind : PageKinds) {
            TRecordingCanvas page;
            std::vector<std::string> texts;
            if (kind.Thd) {
                UseKind(kind);
                page.SetSize(Printer()->PageWidth(), Printer()->PageHeight());
                TThdPrintTexts t = thd->PrintTexts();
                std::vector<std::vector<std::string>> table;
                TThdPrintTexts unused;
                ThdPageOf(unused, table);
                TThdSheet sheet(&page);
                DrawThdPage(sheet, t, table);
            } else {
                RecordPage(kind, page);
            }
            for (const TTextBox& b : RecordedTextBoxes(page))
                texts.push_back(b.Text);
            const std::string what = std::string(kind.Name) + " style " + std::to_string(style);
            // The hard copies write label and moment as one text, the
            // table's print in two columns.
            const bool whole =
                std::find(texts.begin(), texts.end(), "Measured: " + date) != texts.end();
            const bool apart = std::find(texts.begin(), texts.end(), "Measured:") != texts.end() &&
                               std::find(texts.begin(), texts.end(), date) != texts.end();
            EXPECT_TRUE(kind.Thd ? apart : whole) << what << ": " << date;
        }
    }
}

// A print whose file cannot be written whole (the disk runs full on the
// way) leaves no file, keeps the older one of that name, and tells it once
// in the program's words; a queue that refuses the page says so as well.
TEST_F(HardCopySheets, AFailedPrintLeavesNoFileAndSaysSoOnce) {
    const std::string dir = TempDir + "/out/";
    ASSERT_TRUE(ForceDirectories(dir));
    const auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // Writes past 16 KB fail as on a full disk.
    {
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit limit = old;
        limit.rlim_cur = 16384;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        Printer()->SetPdfOutputFile(dir + "page.pdf");
        const bool printed = PrintHardCopyOrReport(HardCopyScope);
        // An older file of the name stays as it was.
        WriteFileAtomic(dir + "older.pdf", "older");
        Printer()->SetPdfOutputFile(dir + "older.pdf");
        const bool over = PrintHardCopyOrReport(HardCopySpectrum);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
        EXPECT_FALSE(printed);
        EXPECT_FALSE(over);
    }
    ASSERT_EQ(Dialogs.Boxes.size(), 2u);
    EXPECT_EQ(Dialogs.Boxes[0].Text,
              "The file " + dir + "page.pdf could not be written: the disk is full.");
    EXPECT_EQ(Dialogs.Boxes[1].Text,
              "The file " + dir + "older.pdf could not be written: the disk is full.");
    EXPECT_EQ(listing(), std::vector<std::string>{"older.pdf"});
    EXPECT_EQ(ReadFileBytes(dir + "older.pdf"), "older");
    EXPECT_EQ(Printer()->PdfFileName(), "");
    EXPECT_FALSE(Printer()->Printing());

    // With room again the same print is written whole.
    Dialogs.Clear();
    Printer()->SetPdfOutputFile(dir + "page.pdf");
    EXPECT_TRUE(PrintHardCopyOrReport(HardCopyScope));
    EXPECT_TRUE(Dialogs.Boxes.empty());
    const std::string pdf = ReadFileBytes(dir + "page.pdf");
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);

    // A queue that refuses the page.
    auto spooler = std::make_unique<TLetterSpooler>();
    spooler->Refuse = true;
    SetPrinter(std::make_unique<TPrinter>(std::move(spooler)));
    Dialogs.Clear();
    EXPECT_FALSE(PrintHardCopyOrReport(HardCopyScope));
    ASSERT_EQ(Dialogs.Boxes.size(), 1u);
    EXPECT_EQ(Dialogs.Boxes[0].Text,
              "The page could not be printed on letter on CUPS: the system reported an error.");
    EXPECT_FALSE(Printer()->Printing());
}

} // namespace
