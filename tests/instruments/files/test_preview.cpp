// The print preview headless: its size limits, the paint box's proportions,
// the print button without a printer, and what its buttons and close box do.
#include "core/fake_services.h"
#include "dialogs/dialog_fixture.h"
#include "instruments/files/hardcopy.h"
#include "instruments/files/printdlg.h"
#include "instruments/files/printpreview.h"
#include "platform/metafile.h"
#include "platform/printers.h"
#include "platform/recordingcanvas.h"
// Qt last: its keywords would clash with the text slots' names.
#include "platform/support_controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// The hard-copy dialog's print action, written down.
class TRecordingHardcopyDlg : public THardcopyDlg {
public:
    using THardcopyDlg::THardcopyDlg;
    void PrintButtonClick(TObject* Sender) override { Senders.push_back(Sender); }
    std::vector<TObject*> Senders;
};

class PreviewTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        Services.Texts = std::make_unique<TLanguageTexts>(TempDir);
        PutText(*Services.Texts, true, 1194, "Print preview");
        PutText(*Services.Texts, true, 6858, "Print");
        PutText(*Services.Texts, true, 2176, "Cancel");
        Services.Setting->SetmMeasureMode(mCh1);
        Services.MeasurementSetting->SetmMeasureMode(mCh1);
        Form = Create<TPreviewForm>(nullptr);
        Dlg = Create<TRecordingHardcopyDlg>(nullptr);
        // The PDF printer, A4 lying.
        OldPrinter = SetPrinter(std::make_unique<TPrinter>(nullptr));
        Printer()->SetOrientation(poLandscape);
        // No page taken yet: the preview opens with the landscape sheet.
        DropTakenHardCopyPage();
    }
    void TearDown() override {
        SetPrinter(std::move(OldPrinter));
        Dlg->Free();
        Form->Free();
        CoreFixture::TearDown();
    }
    std::unique_ptr<TPrinter> OldPrinter;
    TFakeLauncherServices Services;
    TPreviewForm* Form = nullptr;
    TRecordingHardcopyDlg* Dlg = nullptr;
};

TEST_F(PreviewTest, ClientSizeLimitsAndPaintBox) {
    EXPECT_EQ(PreviewForm, Form);
    EXPECT_TRUE(Form->bLandscape);
    EXPECT_FALSE(Form->Button1->Visible());
    EXPECT_EQ(Form->Panel1->Height(), 30);
    Form->Show();
    Form->SetClientWidth(200);
    Form->SetClientHeight(100);
    EXPECT_EQ(Form->ClientWidth(), 282);
    EXPECT_EQ(Form->ClientHeight(), 230);
    Form->SetClientWidth(1000);
    Form->SetClientHeight(400);
    EXPECT_EQ(Form->PaintBox1->Left(), 20);
    EXPECT_EQ(Form->PaintBox1->Top(), 40);
    EXPECT_EQ(Form->PaintBox1->Width(), 481);
    EXPECT_EQ(Form->PaintBox1->Height(), 340);
    // A tall window: the width limits.
    Form->SetClientHeight(800);
    EXPECT_EQ(Form->PaintBox1->Width(), 960);
    EXPECT_EQ(Form->PaintBox1->Height(), 679);
}

TEST_F(PreviewTest, WithoutPrinterThePageStillShows) {
    Services.bPrinterAvailable = false;
    Form->FormActivate(Form);
    EXPECT_FALSE(Form->PrintButton->Enabled());
    EXPECT_EQ(Form->Caption(), "Print preview");
    EXPECT_EQ(Form->PrintButton->Caption(), "Print");
    EXPECT_EQ(Form->CancelButton->Caption(), "Cancel");
    int shows = 0;
    Form->OnShow = [&](TObject*) { ++shows; };
    Form->SetClientWidth(1000);
    Form->SetClientHeight(400);
    PrintHardCopy(HardCopyScope, true);
    EXPECT_TRUE(Form->Visible());
    EXPECT_EQ(Form->FormStyle(), fsStayOnTop);
    // The whole A4 sheet, lying.
    EXPECT_EQ(Form->PaintBox1->Width(), 481);
    EXPECT_EQ(Form->PaintBox1->Height(), 340);
    // The page in the printable area, a quarter inch (about 10 pixels)
    // inside the sheet's edges, less the printer's band at the right and the
    // bottom: the printed page, scaled.
    const THardCopySheet sheet = PrintedHardCopySheet();
    const TRect area = PreviewPageArea(PreviewSheetOf(sheet), 481, 340);
    EXPECT_EQ(area, TRect(10, 10, 471, 330));
    const TRect page = PreviewPageRect(PreviewSheetOf(sheet), sheet, 481, 340);
    EXPECT_NEAR(page.Width(), area.Width() - 1, 1);
    EXPECT_NEAR(page.Height(), area.Height() - 1, 1);
    EXPECT_EQ(TakenHardCopyCode(), HardCopyScope);
    EXPECT_EQ(TakenHardCopyPage().Width(), sheet.Width);
    EXPECT_EQ(TakenHardCopyPage().Height(), sheet.Height);
    // The page lies on white inside a black edge, with the graticule's frame;
    // the margins stay white.
    TCanvas* c = Form->PaintBox1->Canvas();
    EXPECT_EQ(c->Pixels(0, 0), clBlack);
    EXPECT_EQ(c->Pixels(3, 3), clWhite);
    const double sx = static_cast<double>(page.Width()) / sheet.Width;
    const double sy = static_cast<double>(page.Height()) / sheet.Height;
    const int gl = page.Left + static_cast<int>(std::lround(HardCopyLayout.GraticuleLeft * sx));
    const int gt = page.Top + static_cast<int>(std::lround(HardCopyLayout.GraticuleTop * sy));
    EXPECT_EQ(c->Pixels(gl, gt), clBlack);
    EXPECT_EQ(c->Pixels(gl + 3, gt + 3), clWhite);
    // A repaint shows the page again without showing the form again.
    Form->FormPaint(Form);
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(c->Pixels(gl, gt), clBlack);
    EXPECT_EQ(TakenHardCopyCode(), HardCopyScope);

    Services.bPrinterAvailable = true;
    Form->FormActivate(Form);
    EXPECT_TRUE(Form->PrintButton->Enabled());
}

TEST_F(PreviewTest, ButtonsAndCloseBoxLeaveANormalWindow) {
    PrintHardCopy(HardCopyScope, true);
    ASSERT_EQ(Form->FormStyle(), fsStayOnTop);
    Form->PrintButton->Click();
    EXPECT_FALSE(Form->Visible());
    EXPECT_EQ(Form->FormStyle(), fsNormal);
    ASSERT_EQ(Dlg->Senders.size(), 1u);
    EXPECT_EQ(Dlg->Senders[0], Dlg->PrintBtn);

    PrintHardCopy(HardCopyScope, true);
    Form->CancelButton->Click();
    EXPECT_FALSE(Form->Visible());
    EXPECT_EQ(Form->FormStyle(), fsNormal);
    EXPECT_EQ(Dlg->Senders.size(), 1u);

    PrintHardCopy(HardCopyScope, true);
    Form->Close();
    EXPECT_FALSE(Form->Visible());
    EXPECT_EQ(Form->FormStyle(), fsNormal);

    // Escape closes it as the close button does, whichever control has the
    // focus; nothing is printed.
    PrintHardCopy(HardCopyScope, true);
    ASSERT_TRUE(Form->Visible());
    Form->SetFocus();
    PressKey(Form->Widget(), Qt::Key_Escape, {}, QStringLiteral("\x1b"));
    EXPECT_FALSE(Form->Visible());
    EXPECT_EQ(Form->FormStyle(), fsNormal);
    EXPECT_EQ(Dlg->Senders.size(), 1u);
}

} // namespace

namespace {

// Opened by the hard-copy dialog's preview button, the preview's first page
// fills the paint box of its opening size (less the band the printer keeps
// free), not the paint box's 100 x 100 before any resize.
TEST_F(PreviewTest, OpensWithThePageAtItsFullSize) {
    THardcopyDlg* dialog = Create<THardcopyDlg>(nullptr);
    dialog->nWindowCode = HardCopyScope;
    dialog->PreviewBtnClick(dialog->PreviewBtn);
    ASSERT_TRUE(Form->Visible());
    const TPreviewSheet whole = PreviewSheetOf(PrintedHardCopySheet());
    const TRect expected =
        PreviewPaintBoxRect(Form->ClientWidth(), Form->ClientHeight(), whole.Width, whole.Height);
    EXPECT_EQ(Form->PaintBox1->Width(), expected.Width());
    EXPECT_EQ(Form->PaintBox1->Height(), expected.Height());
    const TRect page =
        PreviewPageRect(whole, PrintedHardCopySheet(), expected.Width(), expected.Height());
    EXPECT_GE(page.Width(), 500);
    EXPECT_GE(page.Height(), 350);
    // The graticule's frame drawn there, not in a 100 x 100 corner.
    const THardCopySheet sheet = PrintedHardCopySheet();
    const int gr = page.Left + static_cast<int>(std::lround(
                                   (HardCopyLayout.GraticuleLeft + HardCopyLayout.GraticuleWidth) *
                                   static_cast<double>(page.Width()) / sheet.Width));
    const int gy =
        page.Top + static_cast<int>(std::lround(
                       (HardCopyLayout.GraticuleTop + HardCopyLayout.GraticuleHeight / 2) *
                       static_cast<double>(page.Height()) / sheet.Height));
    EXPECT_GT(gr, 400);
    int dark = 0;
    for (int x = gr - 1; x <= gr + 1; ++x)
        dark += Form->PaintBox1->Canvas()->Pixels(x, gy) == clBlack;
    EXPECT_GE(dark, 1);
    dialog->Free();
}

// The preview opens nearly as large as the screen it is shown on, with a page
// large enough to read, and its page grows and shrinks with the window; a
// size the user gave it stays for the next preview.
TEST_F(PreviewTest, OpensNearlyAsLargeAsTheScreenAndThePageFollowsTheWindow) {
    TScreenMetrics screen;
    screen.Desktop = Bounds(0, 0, 1280, 1024);
    screen.WorkArea = Bounds(0, 24, 1280, 1000);
    screen.VirtualDesktop = screen.Desktop;
    Screen.SetMetricsForTesting(&screen);
    // Within the frame the window system adds.
    auto near = [](const TRect& a, const TRect& b) {
        return std::abs(a.Left - b.Left) <= 4 && std::abs(a.Top - b.Top) <= 4 &&
               std::abs(a.Width() - b.Width()) <= 8 && std::abs(a.Height() - b.Height()) <= 8;
    };
    PrintHardCopy(HardCopyScope, true);
    EXPECT_TRUE(near(Form->BoundsRect(), Bounds(64, 74, 1152, 900)));
    // A landscape sheet: the page over 1000 pixels wide, twice the old
    // 613 x 480 window's.
    EXPECT_GT(Form->PaintBox1->Width(), 1000);
    const TRect large = Form->PaintBox1->BoundsRect();
    Form->SetBounds(100, 100, 700, 500);
    const TRect given = Form->BoundsRect();
    EXPECT_LT(Form->PaintBox1->Width(), large.Width());
    EXPECT_EQ(Form->PaintBox1->BoundsRect(),
              PreviewPaintBoxRect(Form->ClientWidth(), Form->ClientHeight(),
                                  PreviewSheetOf(PrintedHardCopySheet()).Width,
                                  PreviewSheetOf(PrintedHardCopySheet()).Height));
    Form->CancelButton->Click();
    PrintHardCopy(HardCopyScope, true);
    EXPECT_TRUE(near(Form->BoundsRect(), given));
    Form->CancelButton->Click();
    Screen.SetMetricsForTesting(nullptr);
    EXPECT_EQ(PreviewOpeningBounds(Bounds(0, 0, 1024, 768)), Bounds(51, 38, 922, 692));
}

// The paint box takes the sheet's proportions in the orientation of the
// printer set-up, also when it changes between two previews.
TEST_F(PreviewTest, ThePaintBoxFollowsThePrinterSetUp) {
    // Shown once: its first showing has taken its size from the screen.
    Form->Show();
    Form->Close();
    Form->SetClientWidth(593);
    Form->SetClientHeight(440);
    PrintHardCopy(HardCopyScope, true);
    EXPECT_GT(Form->PaintBox1->Width(), Form->PaintBox1->Height());
    Form->CancelButton->Click();
    Printer()->SetOrientation(poPortrait);
    PrintHardCopy(HardCopyScope, true);
    const int w = Form->PaintBox1->Width(), h = Form->PaintBox1->Height();
    EXPECT_LT(w, h);
    EXPECT_EQ(h, 440 - 60);
    EXPECT_NEAR(static_cast<double>(w) / h, 210.0 / 297.0, 0.005);
    EXPECT_LT(HardCopyPage.DeviceWidth, HardCopyPage.DeviceHeight);
    // A resize keeps the upright sheet.
    Form->SetClientHeight(500);
    EXPECT_EQ(Form->PaintBox1->Height(), 440);
    EXPECT_LT(Form->PaintBox1->Width(), Form->PaintBox1->Height());
    Form->CancelButton->Click();
}

} // namespace

namespace {

// Whether the page kept for the preview writes text.
bool TakenPageWrites(const std::string& text) {
    const TMetafile& page = TakenHardCopyPage();
    TRecordingCanvas canvas(page.Width(), page.Height());
    page.Play(&canvas, TRect(0, 0, page.Width(), page.Height()));
    return canvas.Text().find("\"" + text + "\"") != std::string::npos;
}

// The page a preview took follows the dialog's options: changed while the
// preview shows it, it is taken anew (with the records of that moment);
// changed after the preview closed, it is dropped, so that Print draws the
// page with the options as they are. Closing the dialog closes its preview.
TEST_F(PreviewTest, ThePreviewsPageFollowsTheDialogsOptions) {
    std::unique_ptr<THardcopyDlg, void (*)(THardcopyDlg*)> dialog(
        Create<THardcopyDlg>(nullptr), [](THardcopyDlg* d) { d->Free(); });
    dialog->nWindowCode = HardCopyScope;
    dialog->bTextPrint = false;
    TCommentLines comments;
    comments[1] = "first comment";
    Services.MeasurementSetting->sScopeComment() = comments;
    dialog->PreviewBtnClick(dialog->PreviewBtn);
    ASSERT_EQ(TakenHardCopyCode(), HardCopyScope);
    EXPECT_TRUE(TakenPageWrites("first comment"));
    // A later record's comment: the shown page keeps the first one.
    comments[1] = "second comment";
    Services.MeasurementSetting->sScopeComment() = comments;
    Form->FormPaint(Form);
    EXPECT_TRUE(TakenPageWrites("first comment"));
    // Colour switched on while it shows: taken anew.
    dialog->ColorCheckBox->SetChecked(!Services.asApplicationSetting->bColorHardcopy());
    EXPECT_EQ(TakenHardCopyCode(), HardCopyScope);
    EXPECT_TRUE(TakenPageWrites("second comment"));
    EXPECT_TRUE(Form->Visible());
    // Markers switched after the preview closed: dropped.
    Form->CancelButton->Click();
    dialog->MarkersCheckBox->SetChecked(!Services.asApplicationSetting->bSymbolsHardcopy());
    EXPECT_EQ(TakenHardCopyCode(), 0);
    // The dialog closed while its preview shows: the preview goes too.
    dialog->PreviewBtnClick(dialog->PreviewBtn);
    ASSERT_TRUE(Form->Visible());
    TCloseAction action = caHide;
    dialog->FormClose(dialog.get(), action);
    EXPECT_FALSE(Form->Visible());
}

} // namespace
