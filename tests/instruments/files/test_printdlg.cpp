// The hard-copy dialog headless: the port of a printer entry, the resolution
// and black-and-white printers, what Print decides on a too wide page and on
// the instrument's own port, and the boxes each window gets.
#include "printdlg_fixture.h"

#include "instruments/files/hardcopy.h"
#include "instruments/files/printpreview.h"
#include "instruments/scope/scope.h"
#include "platform/bitmap.h"
#include "platform/controls_qt.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace kardeno;
using namespace kardeno::test;

namespace {

class PrintDlg : public PrintDlgFixture {};

TEST_F(PrintDlg, PortWordsOfTheEnglishTexts) {
    ASSERT_EQ(App(7948), "LPT1");
    ASSERT_EQ(App(8059), "LPT2");
    ASSERT_EQ(App(8170), "LPT3");
    struct Case {
        const char* Caption;
        int Port;
    };
    for (Case c : {Case{"HP on LPT2:", 632},
                   {"X on lpt2:", 632},
                   {"A on LPT1:", 888},
                   {"B on LPT3:", 956},
                   {"PDF file", -1},
                   {"Printer", -1},
                   {"LPT1:", 888},
                   {"Q on CUPS:", -1},
                   {"C on LPT1: x on LPT2:", 888},
                   {"D on LPT12:", -1},
                   {"", -1}}) {
        EXPECT_EQ(PrinterPortAddress(c.Caption, App(7948), App(8059), App(8170)), c.Port)
            << c.Caption;
        Dlg->PrinterLabel->SetCaption(c.Caption);
        EXPECT_EQ(Dlg->DeterminePrinterPort(), c.Port) << c.Caption;
    }
    // The platform's entries for the parallel ports read as their ports.
    UseQueue("parallel:/dev/lp1");
    EXPECT_EQ(Dlg->PrinterLabel->Caption(), "HP on LPT2:");
    EXPECT_EQ(Dlg->DeterminePrinterPort(), 632);
}

TEST_F(PrintDlg, ResolutionAndBlackAndWhitePrinters) {
    EXPECT_EQ(PrinterResolutionText(600, 300), "600dpi x 300dpi");
    EXPECT_EQ(PrinterResolutionText(1200, 1200), "1200dpi x 1200dpi");
    for (int colours : {-1, 0, 3, 256})
        EXPECT_FALSE(PrinterIsBlackAndWhite(colours)) << colours;
    for (int colours : {1, 2})
        EXPECT_TRUE(PrinterIsBlackAndWhite(colours)) << colours;

    TApplicationSettings* app = Services.asApplicationSetting;
    app->SetbColorHardcopy(true);
    UseQueue("socket://printer", true, 300);
    EXPECT_EQ(Dlg->ResolutionLabel->Caption(), "300dpi x 300dpi");
    EXPECT_TRUE(Dlg->ColorCheckBox->Enabled());
    EXPECT_TRUE(Dlg->ColorCheckBox->Checked());
    EXPECT_TRUE(app->bColorHardcopy());
    // A monochrome printer: colour off and locked.
    UseQueue("socket://printer", false, 600);
    EXPECT_EQ(Dlg->ResolutionLabel->Caption(), "600dpi x 600dpi");
    EXPECT_FALSE(Dlg->ColorCheckBox->Enabled());
    EXPECT_FALSE(Dlg->ColorCheckBox->Checked());
    EXPECT_FALSE(app->bColorHardcopy());
    // Back on a colour printer the box may be used again.
    UseQueue("socket://printer", true, 600);
    EXPECT_TRUE(Dlg->ColorCheckBox->Enabled());
}

TEST_F(PrintDlg, TheDecisionTable) {
    using C = THardcopyCheck;
    struct Case {
        bool Text;
        int Width;
        bool OnPort;
        C Expected;
    };
    for (Case c : {Case{false, 20000, false, C::Print},
                   {false, 20001, false, C::PageTooWide},
                   {false, 20001, true, C::PageTooWide},
                   {false, 5000, true, C::AskOnInstrumentPort},
                   {true, 30000, false, C::Print},
                   {true, 30000, true, C::TextOnInstrumentPort},
                   {true, 0, true, C::TextOnInstrumentPort}})
        EXPECT_EQ(HardcopyPrintCheck(c.Text, c.Width, c.OnPort), c.Expected)
            << c.Text << " " << c.Width << " " << c.OnPort;
}

TEST_F(PrintDlg, APageTooWideIsRefusedWithTheWarning) {
    UseQueue("socket://printer", true, 2400); // A4 landscape: over 28,000 pixels
    Printer()->SetOrientation(poLandscape);
    Dlg->bTextPrint = false;
    Answer = mrOk; // the answer does not matter
    Dlg->PrintButtonClick(Dlg->PrintBtn);
    EXPECT_EQ(Dlg->ModalResult(), mrCancel);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Caption, App(2207));
    EXPECT_EQ(Shown[0].Lines,
              (std::vector<std::string>{App(2328), App(2449), App(2570), App(2691), App(2812)}));
    EXPECT_TRUE(Shown[0].Ok);
    EXPECT_TRUE(Shown[0].Cancel);
    EXPECT_EQ(Printer()->Orientation(), poLandscape);
    EXPECT_EQ(Log, (std::vector<std::string>{"info"}));
}

// The PDF printer asks for its file: a save dialog in the window's data
// directory with the measurement's name; the page goes into the chosen file
// in the orientation of the printer set-up, and the window's status line
// names it. Cancelled, nothing is printed.
TEST_F(PrintDlg, ThePdfPrinterAsksForTheFileAndTellsWhereItWrote) {
    Printer()->Refresh();
    Printer()->SetPrinterIndex(Printer()->Printers()->Count() - 1);
    ASSERT_TRUE(Printer()->PdfPrinterSelected());
    Dlg->FormActivate(Dlg);
    Services.asApplicationSetting->SetstrScopeDataDir(TempDir + "/data");
    std::filesystem::create_directory(TempDir + "/data");
    Services.ShownDataFiles[dtScope] = "/somewhere/run 7.dat";
    Services.Setting->SetmMeasureMode(mCh1);
    Services.MeasurementSetting->SetmMeasureMode(mCh1);
    Dlg->nWindowCode = 1;
    Dlg->bTextPrint = false;

    Dialogs.CancelFile();
    Dlg->PrintButtonClick(Dlg->PrintBtn);
    EXPECT_EQ(Dlg->ModalResult(), mrCancel);
    const auto asked = Dialogs.CallsOf(TRecordingDialogService::kSaveFile);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].File.InitialDir, TempDir + "/data");
    EXPECT_EQ(asked[0].File.FileName, "run 7.pdf");
    EXPECT_EQ(asked[0].File.DefaultExt, "pdf");
    // Title and filter are the language module's.
    EXPECT_EQ(asked[0].File.Title, App(42456));
    EXPECT_EQ(asked[0].File.Title, "Print to PDF file");
    EXPECT_EQ(asked[0].File.Filter, App(42497));
    EXPECT_TRUE(Printer()->PdfOutputFile().empty());

    auto* scope = Create<TScope>(nullptr);
    const std::string chosen = TempDir + "/data/page.pdf";
    for (TPrinterOrientation orientation : {poPortrait, poLandscape}) {
        Printer()->SetOrientation(orientation);
        Dialogs.AnswerFile(chosen);
        Dlg->PrintButtonClick(Dlg->PrintBtn);
        ASSERT_EQ(Dlg->ModalResult(), mrOk);
        EXPECT_EQ(Printer()->PdfOutputFile(), chosen);
        PrintHardCopy(1, false);
        EXPECT_EQ(Printer()->PdfFileName(), chosen);
        EXPECT_TRUE(Printer()->PdfOutputFile().empty()); // one job only
        EXPECT_EQ(Printer()->Orientation(), orientation);
        EXPECT_EQ(HardCopyPage.DeviceWidth > HardCopyPage.DeviceHeight, orientation == poLandscape);
        EXPECT_EQ(scope->HintBar->Caption(), " " + App(42558) + chosen);
        EXPECT_EQ(scope->HintBar->Caption(), " Hard copy written to " + chosen);
        // The window losing the focus to the printing dialogs leaves the
        // note; the next hint to read replaces it.
        scope->FormDeactivate(scope);
        EXPECT_EQ(scope->HintBar->Caption(), " Hard copy written to " + chosen);
        // Readable on the window's black background: the text's colour
        // stands on a face of another colour.
        scope->SetColor(clBlack);
        TBitmap bar;
        PaintTo(scope->HintBar, &bar);
        const TColor ink = ColorToRGB(scope->HintBar->Font()->Color());
        EXPECT_NE(bar.Canvas->Pixels(4, bar.Height() / 2), ink);
        int inked = 0;
        for (int y = 3; y < bar.Height() - 3; ++y)
            for (int x = 3; x < bar.Width() - 3; ++x)
                inked += bar.Canvas->Pixels(x, y) == ink;
        EXPECT_GT(inked, 50);
        Application.SetHint("Zoom");
        WriteHintBar(scope->HintBar, " " + Application.Hint());
        EXPECT_EQ(scope->HintBar->Caption(), " Zoom");
        scope->FormDeactivate(scope);
        EXPECT_EQ(scope->HintBar->Caption(), "");
        const std::string bytes = ReadFileBytes(chosen);
        EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
        // No temporary file is left beside it.
        int files = 0;
        for (const auto& e : std::filesystem::directory_iterator(TempDir + "/data"))
            files += e.is_regular_file();
        EXPECT_EQ(files, 1);
    }
    scope->Free();
}

TEST_F(PrintDlg, OnTheInstrumentsPortThePageIsAskedForFirst) {
    for (TModalResult answer : {mrCancel, mrOk}) {
        SCOPED_TRACE(answer);
        Shown.clear();
        Log.clear();
        UseQueue("parallel:/dev/lp0"); // LPT1, the instrument's port
        Printer()->SetOrientation(poPortrait);
        Dlg->bTextPrint = false;
        Dlg->SetModalResult(mrNone);
        Answer = answer;
        Dlg->PrintButtonClick(Dlg->PrintBtn);
        ASSERT_EQ(Shown.size(), 1u);
        EXPECT_EQ(Shown[0].Caption, App(3054));
        EXPECT_EQ(Shown[0].Lines, (std::vector<std::string>{App(3296), App(3417), App(3538),
                                                            App(3659), App(3780)}));
        EXPECT_TRUE(Shown[0].Ok);
        EXPECT_TRUE(Shown[0].Cancel);
        EXPECT_EQ(Printer()->Orientation(), poPortrait);
        if (answer == mrCancel) {
            // Declined: polling and the instrument as they were.
            EXPECT_EQ(Dlg->ModalResult(), mrCancel);
            EXPECT_EQ(Log, (std::vector<std::string>{"info"}));
        } else {
            EXPECT_EQ(Dlg->ModalResult(), mrOk);
            EXPECT_EQ(Log,
                      (std::vector<std::string>{"info", "StopMeasuring", "ReleaseInstrument"}));
        }
    }
}

TEST_F(PrintDlg, TextOnTheInstrumentsPortIsRefusedAndOtherPortsPrint) {
    UseQueue("parallel:/dev/lp0");
    Dlg->bTextPrint = true;
    Dlg->PrintButtonClick(Dlg->PrintBtn);
    EXPECT_EQ(Dlg->ModalResult(), mrCancel);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Caption, App(3054));
    EXPECT_EQ(Shown[0].Lines, (std::vector<std::string>{App(3296), App(3901)}));
    EXPECT_FALSE(Shown[0].Cancel);
    EXPECT_TRUE(TextInfoDlg->CancelBtn->Visible()); // shown again for the next user
    EXPECT_EQ(Log, (std::vector<std::string>{"info"}));

    // Another port (LPT2 while the instrument is on LPT1, or the PDF file):
    // printed without a question, text or page.
    struct Case {
        const char* Uri;
        bool Text;
    };
    for (Case c : {Case{"parallel:/dev/lp1", false},
                   {"parallel:/dev/lp1", true},
                   {"usb://HP", false},
                   {"usb://HP", true}}) {
        Shown.clear();
        Log.clear();
        UseQueue(c.Uri);
        Dlg->bTextPrint = c.Text;
        Dlg->SetModalResult(mrNone);
        Dlg->PrintButtonClick(Dlg->PrintBtn);
        EXPECT_EQ(Dlg->ModalResult(), mrOk) << c.Uri << c.Text;
        EXPECT_TRUE(Shown.empty());
        EXPECT_TRUE(Log.empty());
    }
}

TEST_F(PrintDlg, ActivationSetsTheBoxesByWindowAndCloseShowsThePreviewButton) {
    TApplicationSettings* app = Services.asApplicationSetting;
    app->SetbSymbolsHardcopy(true);
    app->SetbColorHardcopy(true);
    Dlg->bTextPrint = false;
    // The spectrum analyzer switches the markers off for good.
    Dlg->nWindowCode = 4;
    Dlg->FormActivate(Dlg);
    EXPECT_FALSE(Dlg->MarkersCheckBox->Visible());
    EXPECT_FALSE(app->bSymbolsHardcopy());
    EXPECT_TRUE(Dlg->ColorCheckBox->Visible());
    EXPECT_TRUE(Dlg->ColorCheckBox->Checked());
    EXPECT_TRUE(Dlg->PreviewBtn->Enabled());
    // The oscilloscope afterwards: the box shown, cleared.
    Dlg->nWindowCode = 1;
    Dlg->FormActivate(Dlg);
    EXPECT_TRUE(Dlg->MarkersCheckBox->Visible());
    EXPECT_FALSE(Dlg->MarkersCheckBox->Checked());
    struct Case {
        uint8_t Code;
        bool Markers;
    };
    for (Case c : {Case{2, false}, {3, true}, {0, false}, {7, false}}) {
        Dlg->nWindowCode = c.Code;
        Dlg->FormActivate(Dlg);
        EXPECT_EQ(Dlg->MarkersCheckBox->Visible(), c.Markers) << int(c.Code);
    }
    // The boxes write through at once.
    Dlg->MarkersCheckBox->SetChecked(true);
    EXPECT_TRUE(app->bSymbolsHardcopy());
    Dlg->ColorCheckBox->SetChecked(false);
    EXPECT_FALSE(app->bColorHardcopy());
    // A text printout: no boxes, no preview (the markers step still runs
    // with the last page's code; the spectrum's keeps the box hidden).
    Dlg->bTextPrint = true;
    Dlg->nWindowCode = 4;
    Dlg->FormActivate(Dlg);
    EXPECT_FALSE(Dlg->ColorCheckBox->Visible());
    EXPECT_FALSE(Dlg->MarkersCheckBox->Visible());
    EXPECT_FALSE(Dlg->PreviewBtn->Enabled());
    // The captions.
    EXPECT_EQ(Dlg->Caption(), App(832));
    EXPECT_EQ(Dlg->SetupPrnBtn->Caption(), App(6889));
    EXPECT_EQ(Dlg->PreviewBtn->Caption(), App(1158));
    EXPECT_EQ(Dlg->PrintBtn->Caption(), App(6858));
    EXPECT_EQ(Dlg->CancelBtn->Caption(), App(6796));
    EXPECT_EQ(Dlg->ColorCheckBox->Caption(), App(1230));
    EXPECT_EQ(Dlg->MarkersCheckBox->Caption(), App(1266));
    // The distortion-table print hides the preview button; closing shows it.
    Dlg->PreviewBtn->SetVisible(false);
    TCloseAction action = caHide;
    Dlg->FormClose(Dlg, action);
    EXPECT_TRUE(Dlg->PreviewBtn->Visible());
}

TEST_F(PrintDlg, LayoutOfTheForm) {
    EXPECT_EQ(Dlg->ClientWidth(), 457);
    EXPECT_EQ(Dlg->ClientHeight(), 214);
    EXPECT_EQ(Dlg->BorderStyle(), bsDialog);
    EXPECT_EQ(Dlg->Bevel1->BoundsRect(), Bounds(8, 8, 440, 161));
    EXPECT_EQ(Dlg->PrinterLabel->Left(), 32);
    EXPECT_EQ(Dlg->PrinterLabel->Top(), 36);
    EXPECT_EQ(Dlg->ResolutionLabel->Left(), 32);
    EXPECT_EQ(Dlg->ResolutionLabel->Top(), 60);
    EXPECT_EQ(Dlg->ColorCheckBox->Left(), 20);
    EXPECT_EQ(Dlg->ColorCheckBox->Top(), 120);
    EXPECT_EQ(Dlg->MarkersCheckBox->Left(), 20);
    EXPECT_EQ(Dlg->MarkersCheckBox->Top(), 140);
    int x = 9;
    for (TBitBtn* b : {Dlg->SetupPrnBtn, Dlg->PreviewBtn, Dlg->PrintBtn, Dlg->CancelBtn}) {
        EXPECT_EQ(b->BoundsRect(), Bounds(x, 180, 107, 30)) << b->Name();
        x += 110;
    }
    EXPECT_TRUE(Dlg->PrintBtn->Default());
    EXPECT_EQ(Dlg->CancelBtn->Kind(), bkCancel);
    EXPECT_FALSE(Dlg->bTextPrint);
    EXPECT_EQ(HardcopyDlg, Dlg);
    // Our glyphs on the three other buttons.
    for (TBitBtn* b : {Dlg->SetupPrnBtn, Dlg->PreviewBtn, Dlg->PrintBtn})
        EXPECT_FALSE(b->Glyph()->Empty()) << b->Name();
}

TEST_F(PrintDlg, SetupTakesTheChosenPrinter) {
    Spooler->Queues = {{"HP", "parallel:/dev/lp2", true, true}, {"Laser", "usb://L", false, false}};
    Printer()->Refresh();
    Printer()->SetPrinterIndex(0);
    Dlg->FormActivate(Dlg);
    EXPECT_EQ(Dlg->PrinterLabel->Caption(), "HP on LPT3:");
    EXPECT_EQ(Dlg->DeterminePrinterPort(), 956);
    Dialogs.PrinterAnswers.push_back(TRecordingDialogService::TPrinterAnswer{1, false});
    Dlg->SetupPrnBtnClick(Dlg->SetupPrnBtn);
    ASSERT_EQ(Dialogs.CallsOf(TRecordingDialogService::kPrinterSetup).size(), 1u);
    EXPECT_EQ(Dlg->PrinterLabel->Caption(), "Laser on CUPS:");
    EXPECT_EQ(Dlg->DeterminePrinterPort(), -1);
    EXPECT_FALSE(Dlg->ColorCheckBox->Enabled());
}

// Shown modally as the callers do: Print ends it with the decision, and the
// preview opened from it takes input and prints through it.
TEST_F(PrintDlg, ShownModallyPrintAndThePreviewsPrintEndIt) {
    UseQueue("usb://HP");
    Dlg->nWindowCode = 1;
    Later([this] { Dlg->PrintBtn->Click(); });
    EXPECT_EQ(Dlg->ShowModal(), mrOk);

    auto* preview = Create<TPreviewForm>(nullptr);
    Services.bPrinterAvailable = true;
    Services.Setting->SetmMeasureMode(mCh1);
    Services.MeasurementSetting->SetmMeasureMode(mCh1);
    Later([this, preview] {
        Dlg->PreviewBtn->Click();
        EXPECT_TRUE(preview->Visible());
        EXPECT_FALSE(detail::InputBlocked(preview));
        preview->PrintButton->Click();
    });
    EXPECT_EQ(Dlg->ShowModal(), mrOk);
    EXPECT_FALSE(preview->Visible());
    preview->Free();
}

} // namespace
