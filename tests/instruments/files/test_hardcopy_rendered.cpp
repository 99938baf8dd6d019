// The pages of the oscilloscope, the recorder and the spectrum analyzer as
// the user gets them: printed in black and white on the PDF printer and
// rendered with pdftoppm (text read back with pdftotext), each window with a
// comment memo over its trace, a reference, one measuring cursor in the
// printed view and one outside it, and its record saved to a file, as a
// first start leaves the program settings. A memo takes no pixel of the
// trace or grid beside it; no placeholder header is printed; the page names
// the saved file and the program once; the values of the cursor outside the
// view are left out; the reference is dashed, the live trace whole; and the
// preview is the page that Print sends, whatever the records do meanwhile.
// With KARDENO_SHOT_DIR set the rendered pages and the preview are kept
// there (page_<window>.png, page_<window>_without_memo.png,
// preview_<window>.png, printed_from_preview_<window>.png).
#include "components/cmemcomp.h"
#include "components/graph.h"
#include "components/scommem.h"
#include "components/vscursor.h"
#include "core/fake_services.h"
#include "dialogs/compdisp.h"
#include "dialogs/dialog_fixture.h"
#include "driver/adkx520.h"
#include "instruments/files/fileio.h"
#include "instruments/files/hardcopy.h"
#include "instruments/files/printpreview.h"
#include "instruments/recorder/trans.h"
#include "instruments/scope/scope.h"
#include "instruments/scope/scope_dialog_fixture.h"
#include "instruments/shared/fft.h"
#include "instruments/shared/valueswin.h"
#include "instruments/spectrum/spectrum.h"
#include "instruments/spectrum/spectwnd.h"
#include "platform/grids.h"
#include "platform/painter.h"
#include "platform/portaccess.h"
#include "platform/printers.h"
#include "platform/stringlist.h"
#include "platform/sysutils.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

using namespace kardeno;
using namespace kardeno::test;

namespace {

constexpr int kDpi = 150; // the rendering of the 600 dpi PDF pages

// Sample codes of the traces: channel 1 three sixteenths of the graticule
// above its centre, the reference three sixteenths below it (both between
// grid lines), and channel 1 of a later record five sixteenths above.
constexpr uint16_t kLiveCode = 32768 + 12288;
constexpr uint16_t kRefCode = 32768 - 12288;
constexpr uint16_t kLaterCode = 32768 + 20480;

struct TWindowCase {
    const char* Name;
    uint8_t Code;
};
constexpr TWindowCase WindowCases[] = {
    {"oscilloscope", HardCopyScope}, {"recorder", HardCopyTrans}, {"spectrum", HardCopySpectrum}};

bool Dark(const QImage& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return false;
    return qGray(image.pixel(x, y)) < 160;
}

std::string FileText(const std::string& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

size_t Occurrences(const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

void Keep(const QImage& image, const std::string& name) {
    if (std::getenv("KARDENO_SHOT_DIR")) image.save(QString::fromStdString(ShotPath(name)));
}

// A row of a rendered page: the share of columns from x0 to x1 (the columns
// of skip left out) with a dark pixel within a pixel of row y, and the
// number of gaps along it.
struct TRowInk {
    double Share = 0;
    int Gaps = 0;
};
TRowInk RowInk(const QImage& image, int y, int x0, int x1, const TRect& skip) {
    int counted = 0, inked = 0, gaps = 0;
    bool before = true;
    for (int x = x0; x <= x1; ++x) {
        if (x >= skip.Left && x <= skip.Right) continue;
        const bool ink = Dark(image, x, y - 1) || Dark(image, x, y) || Dark(image, x, y + 1);
        ++counted;
        inked += ink;
        if (before && !ink) ++gaps;
        before = ink;
    }
    return {counted ? static_cast<double>(inked) / counted : 0, gaps};
}

class RenderedPages : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        if (std::system("command -v pdftoppm >/dev/null 2>&1 && command -v pdftotext "
                        ">/dev/null 2>&1") != 0)
            GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils) are not installed";
        PortAccess().SetBackend(std::make_unique<TRecordingPortBackend>());
        Kx = std::make_unique<TKX520>();
        Services.Hardware = Kx.get();
        Services.Texts = std::make_unique<TLanguageTexts>(TempDir);
        PutEnglishTexts(*Services.Texts);
        // The program settings of a first start: no default lines written.
        TApplicationSettings* app = Services.asApplicationSetting;
        app->ReadProgramIni(TempDir + "/Velmor.ini");
        app->SetbColorHardcopy(false);
        app->SetbSymbolsHardcopy(false);
        SavedBins = SpectrumBins;
        ScopeWindow.reset(Create<TScope>(nullptr));
        SpectrumWindow.reset(Create<TSpectrum>(nullptr));
        TransWindow.reset(Create<TTrans>(nullptr));
        for (TForm* w :
             {static_cast<TForm*>(ScopeWindow.get()), static_cast<TForm*>(SpectrumWindow.get()),
              static_cast<TForm*>(TransWindow.get())}) {
            w->SetBounds(0, 0, 800, 500);
            w->Show();
        }
        SpectrumBins = 512;
        Records(kLiveCode);
        for (TSettings* s : {Services.Setting, Services.MeasurementSetting}) {
            s->SetmMeasureMode(mCh1);
            s->SetrmReferenceMode(rmRef1);
            s->SetatSpectrumHorAxisType(atLinear);
            s->SetlRecordLength(1000);
            s->SetlPostSamples(500);
            s->bSourceActive()[1] = true;
            s->SetctScopeCursorType(ctLargeCursors);
            s->SetctTransCursorType(ctLargeCursors);
            s->SetctSpectrumCursorType(ctLargeCursors);
            s->SetShowChannel(1, true);
        }
        Cursors();
        Services.Setting->CopyTo(*Services.ReferenceSetting);
        Services.Ref1.assign(Services.Ref1.size(), kRefCode);
        LinSpectrum[5].assign(SpectrumBins + 2, SpectrumValue(kRefCode));
        Kx->lRecordedSamples = 1000;
        OldPrinter = SetPrinter(std::make_unique<TPrinter>(nullptr));
        Printer()->SetOrientation(poLandscape);
    }
    void TearDown() override {
        if (OldPrinter) SetPrinter(std::move(OldPrinter));
        DropTakenHardCopyPage();
        TransWindow.reset();
        SpectrumWindow.reset();
        ScopeWindow.reset();
        LinSpectrum[1].clear();
        LinSpectrum[5].clear();
        if (SavedBins) SpectrumBins = SavedBins;
        Services.Hardware = nullptr;
        Kx.reset();
        CoreFixture::TearDown();
    }

    // The spectrum value drawn at the row a sample code is drawn at.
    static int32_t SpectrumValue(uint16_t code) {
        return static_cast<int32_t>(std::lround((0.5 + (code - 32768.0) / 65536) * 131071));
    }
    // Channel 1's record (and its spectrum) at one level.
    void Records(uint16_t code) {
        std::fill(Kx->ChannelData[1], Kx->ChannelData[1] + kChannelBufferWords, code);
        LinSpectrum[1].assign(SpectrumBins + 2, SpectrumValue(code));
    }
    TCompleteDisplay* DisplayOf(uint8_t code) { return HardCopyWindowOf(code).Display; }
    // Half of each record in view: the left cursor in it, the right one
    // beyond it.
    void Cursors() {
        for (TSettings* s : {Services.Setting, Services.MeasurementSetting}) {
            s->SetrHorGain(2);
            s->SetrSpectrumHorGain(2);
            for (TCursorTable* table : {&s->ScopeCursors(), &s->TransCursors()}) {
                (*table)[1].LeftCursorSampleNr = 200;
                (*table)[1].RightCursorSampleNr = 800;
            }
            s->SpectrumCursors()[1].LeftCursorSampleNr = 100;
            s->SpectrumCursors()[1].RightCursorSampleNr = 400;
        }
    }

    // The window of code as the user has it: the horizontal cursors near the
    // graticule's top and bottom edges, and its values (the same six rows in
    // each window: each cursor's time and level and their differences).
    void Prepare(uint8_t code) {
        TCompleteDisplay* d = DisplayOf(code);
        const int h = d->GraphDisplay->Height();
        d->Cursors->SetLeftCursorPosVert(h / 20);
        d->Cursors->SetRightCursorPosVert(h - h / 20);
        const char* names[] = {"AlphaLeft", "BravoRight", "CharlieBoth",
                               "DeltaLeft", "EchoRight",  "FoxtrotBoth"};
        TStringGrid* grid = HardCopyWindowOf(code).ValuesGrid;
        ASSERT_NE(grid, nullptr);
        if (code == HardCopySpectrum) {
            TSpectrumValuesGrid& model = SpectrumWindow->ValuesWindow->Grid;
            model.SetRowCount(7);
        } else {
            TVoltmeterValuesWindow* values =
                code == HardCopyTrans ? TransWindow->ValuesWindow : ScopeWindow->ValuesWindow;
            values->Rows = PlaceValuesRows(values->ChannelRecords[1]);
            ASSERT_EQ(values->Rows.RowCount, 7);
        }
        grid->SetColCount(3);
        grid->SetRowCount(7);
        for (int r = 1; r <= 6; ++r) {
            grid->SetCell(0, r, names[r - 1]);
            grid->SetCell(1, r, std::to_string(r) + ".25");
            grid->SetCell(2, r, "V");
        }
        Cursors();
    }
    // A one-line memo across channel 1's row, a third into the graticule.
    TSampleCommentMemo* AddMemo(uint8_t code) {
        TCompleteDisplay* d = DisplayOf(code);
        TSampleCommentMemo* memo = d->MemoComponent->AddMemo(d->MemoPaintBox);
        TStringList lines;
        lines.Add("Peak");
        memo->SetCaption(lines);
        memo->SetShape(stRectangle);
        memo->SetShapeLeft(d->MemoPaintBox->Width() / 3);
        // Its middle on channel 1's row, 3/16 of the height above the centre.
        const int row = d->MemoPaintBox->Height() * 5 / 16;
        memo->SetShapeTop(row - memo->ShapeHeight() / 2);
        memo->SetLineStartPoint(spNone);
        return memo;
    }

    // The page of code printed into name.pdf and rendered; its text beside.
    struct TRendered {
        QImage Image;
        std::string Text;
    };
    TRendered Print(uint8_t code, const std::string& name, int width = 0, int height = 0) {
        const std::string base = TempDir + "/" + name;
        Printer()->SetPdfOutputFile(base + ".pdf");
        PrintHardCopy(code, false);
        EXPECT_EQ(Printer()->PdfFileName(), base + ".pdf");
        const std::string size = width > 0 ? " -scale-to-x " + std::to_string(width) +
                                                 " -scale-to-y " + std::to_string(height)
                                           : " -r " + std::to_string(kDpi);
        const std::string render = "pdftoppm -png -singlefile -aa no -aaVector no" + size + " '" +
                                   base + ".pdf' '" + base + "'";
        EXPECT_EQ(std::system(render.c_str()), 0) << render;
        const std::string text = "pdftotext -layout '" + base + ".pdf' '" + base + ".txt'";
        EXPECT_EQ(std::system(text.c_str()), 0) << text;
        TRendered r{QImage(QString::fromStdString(base + ".png")), FileText(base + ".txt")};
        Keep(r.Image, name + ".png");
        return r;
    }

    // From the printed page's pixels (600 dpi, its printable area) to those
    // of a rendering of the whole sheet, f rendered pixels per page pixel.
    struct TToRendered {
        double f = kDpi / 600.0;
        int OffsetX = 0, OffsetY = 0;
        int X(double x) const { return static_cast<int>(std::lround((x + OffsetX) * f)); }
        int Y(double y) const { return static_cast<int>(std::lround((y + OffsetY) * f)); }
    };
    static TToRendered ToRendered(double f) {
        const TPreviewSheet whole = PreviewSheetOf(PrintedHardCopySheet());
        return {f, whole.OffsetX, whole.OffsetY};
    }
    // The row of a trace kind on the page last laid out, in page pixels.
    static int TraceRow(uint8_t code, int kind) {
        if (code == HardCopySpectrum)
            ComputeSpectrumColumns(kind);
        else
            ComputeTraceColumns(kind);
        const THardCopyLayout& l = HardCopyLayout;
        return l.GraticuleTop + l.GraticuleHeight / 2 + HardCopyColumns()[1];
    }
    // The memo's box on the page last laid out, in page pixels.
    TRect MemoBox(uint8_t code, const TSampleCommentMemo* memo) {
        const THardCopyLayout& l = HardCopyLayout;
        const long double p = HardCopyPage.p;
        const TRect clip(PageRound(l.PageWidth * static_cast<long double>(l.LeftFraction) * p),
                         PageRound((l.PlotHeight * 0.14L + l.PlotTop) * p),
                         PageRound(l.PageWidth * static_cast<long double>(l.RightFraction) * p),
                         PageRound((l.PlotHeight * 0.86L + l.PlotTop) * p));
        TPaintBox* box = DisplayOf(code)->MemoPaintBox;
        const int32_t ox =
            PageRound((l.PlotWidth * static_cast<long double>(l.LeftFraction) + l.PlotLeft) * p);
        const int32_t x = PageRound(static_cast<long double>(l.GraticuleWidth) / box->Width() *
                                    memo->ShapeLeft()) +
                          ox;
        const int32_t y = PageRound(static_cast<long double>(l.GraticuleHeight) / box->Height() *
                                    memo->ShapeTop()) +
                          clip.Top;
        // The memo's text measured as the printer measures it: the page
        // font one point smaller.
        TPainterCanvas measure(nullptr);
        std::string face;
        ProportionalFontName(Services.asApplicationSetting->lAppLanguage(), face);
        measure.Font->SetName(face);
        measure.Font->SetPixelsPerInch(PrintedHardCopySheet().DpiY);
        measure.Font->SetSize(HardCopyPrintFontSize - 1);
        const TMemoBox m = MemoBoxFor(stRectangle, x, y, measure.TextWidth("Peak"),
                                      measure.TextHeight("Peak"), clip);
        return TRect(m.x, m.y, m.x + m.w, m.y + m.h);
    }

    TFakeLauncherServices Services;
    std::unique_ptr<TKX520> Kx;
    std::unique_ptr<TScope> ScopeWindow;
    std::unique_ptr<TSpectrum> SpectrumWindow;
    std::unique_ptr<TTrans> TransWindow;
    std::unique_ptr<TPrinter> OldPrinter;
    int32_t SavedBins = 0;
};

TEST_F(RenderedPages, EachWindowsPagePrintsWhatItsScreenShows) {
    for (const TWindowCase& c : WindowCases) {
        SCOPED_TRACE(c.Name);
        Prepare(c.Code);
        // Its record saved: the page names the file.
        const std::string saved = TempDir + "/Saved " + c.Name + ".dat";
        ASSERT_TRUE(SaveMeasurement(c.Code, saved));
        // (Saving took the cursors from the windows' displays.)
        Cursors();
        const TRendered plain = Print(c.Code, std::string("page_") + c.Name + "_without_memo");
        const TSampleCommentMemo* memo = AddMemo(c.Code);
        const TRendered page = Print(c.Code, std::string("page_") + c.Name);
        ASSERT_FALSE(page.Image.isNull());
        ASSERT_EQ(page.Image.size(), plain.Image.size());
        const THardCopyLayout& l = HardCopyLayout;
        const TToRendered to = ToRendered(kDpi / 600.0);
        const TRect m = MemoBox(c.Code, memo);
        const TRect memoBox(to.X(m.Left) - 2, to.Y(m.Top) - 2, to.X(m.Right) + 2,
                            to.Y(m.Bottom) + 2);

        // The memo takes its own box: no pixel of the trace or the grid
        // beside it is lost, though its rows hold both.
        int lost = 0, besideInk = 0;
        TRect lostAt;
        for (int y = 0; y < page.Image.height(); ++y)
            for (int x = 0; x < page.Image.width(); ++x) {
                const bool inBox = memoBox.Contains(TPoint(x, y));
                if (!inBox && y >= memoBox.Top && y <= memoBox.Bottom && Dark(plain.Image, x, y))
                    ++besideInk;
                if (inBox || !Dark(plain.Image, x, y) || Dark(page.Image, x, y)) continue;
                if (lost++ == 0) lostAt = TRect(x, y, x, y);
            }
        EXPECT_EQ(lost, 0) << "first at " << lostAt.Left << "," << lostAt.Top << ", the memo at "
                           << memoBox.Left << "," << memoBox.Top << " .. " << memoBox.Right << ","
                           << memoBox.Bottom;
        EXPECT_GT(besideInk, 50) << "trace and grid beside the memo";
        // Where the memo stands the page differs: it is drawn.
        int memoInk = 0;
        for (int y = memoBox.Top; y <= memoBox.Bottom; ++y)
            for (int x = memoBox.Left; x <= memoBox.Right; ++x)
                memoInk += Dark(page.Image, x, y) != Dark(plain.Image, x, y);
        EXPECT_GT(memoInk, 20);

        // The reference is dashed, the live trace whole, in black and white.
        const int x0 = to.X(l.GraticuleLeft) + 3, x1 = to.X(l.GraticuleLeft + l.GraticuleWidth) - 3;
        const TRowInk live = RowInk(page.Image, to.Y(TraceRow(c.Code, 1)), x0, x1, memoBox);
        const TRowInk ref = RowInk(page.Image, to.Y(TraceRow(c.Code, 5)), x0, x1, memoBox);
        EXPECT_GT(live.Share, 0.97);
        EXPECT_LE(live.Gaps, 2);
        EXPECT_GT(ref.Share, 0.4);
        EXPECT_LT(ref.Share, 0.85);
        EXPECT_GT(ref.Gaps, 20);

        // The texts: no placeholder header, the saved file named, the
        // program named once, and the values of the cursor in the view
        // only.
        EXPECT_EQ(page.Text.find("Company"), std::string::npos) << page.Text;
        EXPECT_NE(page.Text.find(ExtractFileName(saved)), std::string::npos) << page.Text;
        EXPECT_EQ(Occurrences(page.Text, "Kardeno"), 1u) << page.Text;
        for (const char* shown : {"AlphaLeft", "DeltaLeft"})
            EXPECT_NE(page.Text.find(shown), std::string::npos) << shown << "\n" << page.Text;
        for (const char* left : {"BravoRight", "CharlieBoth", "EchoRight", "FoxtrotBoth"})
            EXPECT_EQ(page.Text.find(left), std::string::npos) << left << "\n" << page.Text;
        // With both cursors in the view every row prints.
        Services.Setting->SetrHorGain(1);
        Services.Setting->SetrSpectrumHorGain(1);
        const TRendered whole = Print(c.Code, std::string("page_") + c.Name + "_whole_record");
        for (const char* all : {"AlphaLeft", "BravoRight", "CharlieBoth", "FoxtrotBoth"})
            EXPECT_NE(whole.Text.find(all), std::string::npos) << all << "\n" << whole.Text;
        Services.Setting->SetrHorGain(2);
        Services.Setting->SetrSpectrumHorGain(2);
    }
}

// The preview takes the page once: new records change neither its repaint
// nor the page its Print sends, which is the preview's page; without a
// preview the print draws the records of the moment.
TEST_F(RenderedPages, ThePreviewIsThePagePrintSends) {
    std::unique_ptr<TPreviewForm, void (*)(TPreviewForm*)> form(Create<TPreviewForm>(nullptr),
                                                                [](TPreviewForm* f) { f->Free(); });
    form->Show();
    form->SetClientWidth(1000);
    form->SetClientHeight(707);
    for (const TWindowCase& c : WindowCases) {
        SCOPED_TRACE(c.Name);
        Prepare(c.Code);
        AddMemo(c.Code);
        Records(kLiveCode);
        PrintHardCopy(c.Code, true);
        TPaintBox* box = form->PaintBox1;
        const int w = box->Width() - 2, h = box->Height() - 2;
        // The preview inside the paint box's black edge.
        auto shown = [&] {
            QImage image(w, h, QImage::Format_RGB32);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const TColor p = ColorToRGB(box->Canvas()->Pixels(x + 1, y + 1));
                    image.setPixel(x, y, qRgb(GetRValue(p), GetGValue(p), GetBValue(p)));
                }
            return image;
        };
        const QImage preview = shown();
        Keep(preview, std::string("preview_") + c.Name + ".png");
        const int liveRow = TraceRow(c.Code, 1);
        // A later record: the preview shows the page it took.
        Records(kLaterCode);
        form->FormPaint(form.get());
        EXPECT_TRUE(shown() == preview);
        const int laterRow = TraceRow(c.Code, 1);
        ASSERT_LT(laterRow, liveRow - 20);

        // Print sends that page, rendered here at the preview's size.
        const TPreviewSheet whole = PreviewSheetOf(PrintedHardCopySheet());
        const TToRendered to{static_cast<double>(h) / whole.Height, whole.OffsetX, whole.OffsetY};
        const TRendered printed =
            Print(c.Code, std::string("printed_from_preview_") + c.Name, w, h);
        ASSERT_EQ(printed.Image.size(), preview.size());
        const int x0 = to.X(HardCopyLayout.GraticuleLeft) + 3;
        const int x1 = to.X(HardCopyLayout.GraticuleLeft + HardCopyLayout.GraticuleWidth) - 3;
        const TRect none(-1, -1, -1, -1);
        for (const QImage* image : {&preview, &printed.Image}) {
            const bool isPreview = image == &preview;
            EXPECT_GT(RowInk(*image, to.Y(liveRow), x0, x1, none).Share, 0.95) << isPreview;
            EXPECT_LT(RowInk(*image, to.Y(laterRow), x0, x1, none).Share, 0.6) << isPreview;
        }
        // The two images alike: nearly every dark pixel of either has one of
        // the other within three pixels (dashes and letters are set by
        // each device in its own pixels).
        const auto near = [](const QImage& a, const QImage& b) {
            int dark = 0, matched = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) {
                    if (!Dark(a, x, y)) continue;
                    ++dark;
                    bool found = false;
                    for (int dy = -3; dy <= 3 && !found; ++dy)
                        for (int dx = -3; dx <= 3 && !found; ++dx)
                            found = Dark(b, x + dx, y + dy);
                    matched += found;
                }
            return dark ? static_cast<double>(matched) / dark : 0.0;
        };
        EXPECT_GT(near(preview, printed.Image), 0.97);
        EXPECT_GT(near(printed.Image, preview), 0.97);

        // Without the preview's page the print draws the later record.
        form->CancelButton->Click();
        DropTakenHardCopyPage();
        const TRendered later = Print(c.Code, std::string("printed_later_") + c.Name, w, h);
        EXPECT_GT(RowInk(later.Image, to.Y(laterRow), x0, x1, none).Share, 0.95);
        EXPECT_LT(RowInk(later.Image, to.Y(liveRow), x0, x1, none).Share, 0.6);
        DisplayOf(c.Code)->MemoComponent->DeleteMemo(1);
    }
}

} // namespace
