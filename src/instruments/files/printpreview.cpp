/*
 * Shows the hard-copy page on the screen and lets the user print it or go back. The free functions
 * work out sizes from plain numbers and the form applies them: the first showing picks the outer
 * frame, a resize enforces the minimum client size and fits the paint box to the sheet, and
 * painting hands over to the hard-copy code. The sheet size kept by LayOutPaintBox links these
 * steps. Layout does nothing until FormCreate has run, and printing goes through HardcopyDlg after
 * the preview has closed.
 */
#include "instruments/files/printpreview.h"

#include "core/appset.h"
#include "core/global.h"
#include "core/langdef.h"
#include "core/services.h"
#include "instruments/files/hardcopy.h"
#include "instruments/files/printdlg.h"
#include "platform/bitmap.h"
#include "platform/keys.h"
#include "platform/sysutils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kardeno {

TPreviewForm* PreviewForm = nullptr;

TSize PreviewClientSize(int clientWidth, int clientHeight) {
    return TSize{std::max(clientWidth, PreviewMinClientWidth),
                 std::max(clientHeight, PreviewMinClientHeight)};
}

TRect PreviewPaintBoxRect(int cw, int ch) {
    return PreviewPaintBoxRect(cw, ch, 0, 0);
}

TRect PreviewPaintBoxRect(int cw, int ch, int pageWidth, int pageHeight) {
    // Width over height of the sheet.
    const long double ratio = pageWidth > 0 && pageHeight > 0
                                  ? static_cast<long double>(pageWidth) / pageHeight
                                  : std::sqrt(2.0L);
    // The width decides when the full height would make the sheet too wide. A client of 613 x 480
    // with ratio 1.414 would need 420 * 1.414 = 594 pixels but has 573, so the box becomes 573 x
    // 405; at the minimum of 282 x 230 the height decides and gives 240 x 170.
    if ((ch - 60) * ratio > cw - 40) return Bounds(20, 40, cw - 40, PageRound((cw - 40) / ratio));
    return Bounds(20, 40, PageRound((ch - 60) * ratio), ch - 60);
}

TRect PreviewOpeningBounds(const TRect& a) {
    // Integer division rounds the margins down: a work area of 1920 x 1040 at (0, 0) gives margins
    // of 96 and 52, so the frame runs from (96, 52) to (1824, 988).
    const int mx = a.Width() / 20, my = a.Height() / 20;
    return TRect(a.Left + mx, a.Top + my, a.Right - mx, a.Bottom - my);
}

namespace {

// The work area of the screen that shows most of r (the primary screen's
// when none does).
TRect WorkAreaUnder(const TRect& r) {
    const std::vector<TRect> areas = Screen.WorkAreas();
    if (areas.empty()) return Screen.WorkAreaRect();
    const TRect* best = &areas.front();
    int64_t most = 0;
    for (const TRect& a : areas) {
        const int64_t w = std::min(r.Right, a.Right) - std::max(r.Left, a.Left);
        const int64_t h = std::min(r.Bottom, a.Bottom) - std::max(r.Top, a.Top);
        // Both sides must be positive, since two negative ones would multiply to a positive area.
        // With equal overlaps the earlier area stays.
        if (w > 0 && h > 0 && w * h > most) {
            most = w * h;
            best = &a;
        }
    }
    return *best;
}

} // namespace

TPreviewForm::TPreviewForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("PreviewForm");
    SetBounds(0, 0, 613, 480);
    SetColor(clAppWorkSpace);

    Panel1 = NewChild<TPanel>(this, this, "Panel1");
    Panel1->SetHeight(30);
    Panel1->SetAlign(alTop);
    PrintButton = NewChild<TSpeedButton>(this, Panel1, "PrintButton");
    PrintButton->SetBounds(4, 1, 96, 28);
    PrintButton->OnClick = [this](TObject* s) { PrintButtonClick(s); };
    {
        TBitmap glyph;
        try {
            glyph.LoadFromResourceName("PREVIEW_PRINT");
            PrintButton->SetGlyph(&glyph);
            PrintButton->SetNumGlyphs(2);
        } catch (const Exception&) {
            // the button shows its caption alone
        }
    }
    CancelButton = NewChild<TSpeedButton>(this, Panel1, "CancelButton");
    CancelButton->SetBounds(104, 1, 96, 28);
    // Tab and the arrows reach both buttons, Space and Enter press them.
    PrintButton->SetTabStop(true);
    CancelButton->SetTabStop(true);
    CancelButton->OnClick = [this](TObject* s) { CancelButtonClick(s); };
    PaintBox1 = NewChild<TPaintBox>(this, this, "PaintBox1");
    PaintBox1->SetBounds(20, 40, 100, 100);
    Button1 = NewChild<TButton>(this, this, "Button1");
    Button1->SetVisible(false);

    // The handlers are attached after the children exist, because FormActivate and FormResize use
    // them, and after SetBounds, so that sizing the form above does not start a layout.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnPaint = [this](TObject* s) { FormPaint(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    // The close box leaves a normal window behind, as the buttons do.
    OnClose = [this](TObject*, TCloseAction&) { SetFormStyle(fsNormal); };
    // Escape closes the preview as its close button does.
    SetKeyPreview(true);
    OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState) {
        if (key != VK_ESCAPE) return;
        // A zero key counts as handled, so the focused control does not get the Escape as well.
        key = 0;
        CancelButtonClick(s);
    };
    PreviewForm = this;
}

TPreviewForm::~TPreviewForm() {
    // A newer preview may have taken over the global pointer, and that one must stay.
    if (PreviewForm == this) PreviewForm = nullptr;
}

void TPreviewForm::FormCreate(TObject*) {
    // Acts as the switch that lets layout start; the orientation itself follows from the sheet
    // size.
    bLandscape = true;
}

void TPreviewForm::FormShow(TObject*) {
    if (FShownBefore) return;
    FShownBefore = true;
    // Nearly the whole screen of the window printed (the active one), as
    // much of it as lies clear of the launcher, as its outer frame.
    const TForm* over = Screen.ActiveForm();
    const TRect asked =
        PreviewOpeningBounds(WorkAreaUnder(over ? over->BoundsRect() : BoundsRect()));
    SetPlacementBounds(PlaceOnScreen(this, asked));
}

// Runs at each activation, so a change of language or printer since the last one shows up here.
// Without launcher services the form stays as it is.
void TPreviewForm::FormActivate(TObject*) {
    TLauncherServices* sv = LauncherServices();
    if (!sv) return;
    if (sv->asApplicationSetting) {
        std::string face;
        ProportionalFontName(sv->asApplicationSetting->lAppLanguage(), face);
        Font()->SetName(face);
        PrintButton->Font()->SetName(face);
        CancelButton->Font()->SetName(face);
    }
    PrintButton->SetEnabled(sv->bPrinterAvailable);
    if (const TLanguageTexts* t = sv->Texts.get()) {
        SetCaption(t->AppText<1194>());
        PrintButton->SetCaption(t->AppText<6858>());
        CancelButton->SetCaption(t->AppText<2176>());
    }
}

void TPreviewForm::ClearPaintBox() {
    TCanvas* canvas = PaintBox1->Canvas();
    canvas->Pen->Color = clBlack;
    canvas->Pen->Style = psSolid;
    canvas->Brush->Color = clWhite;
    canvas->Brush->Style = bsSolid;
    canvas->Rectangle(0, 0, PaintBox1->Width(), PaintBox1->Height());
}

void TPreviewForm::FormResize(TObject*) {
    const TSize size = PreviewClientSize(ClientWidth(), ClientHeight());
    // Setting the size back resizes again at once; the layout below is the
    // same either way.
    if (size.cx != ClientWidth()) SetClientWidth(size.cx);
    if (size.cy != ClientHeight()) SetClientHeight(size.cy);
    if (!bLandscape) return;
    LayOutPaintBox();
    ClearPaintBox();
}

void TPreviewForm::LayOutPaintBox(int pageWidth, int pageHeight) {
    // Stored even when the layout below returns early, so that the next layout uses this sheet.
    FSheetWidth = pageWidth;
    FSheetHeight = pageHeight;
    LayOutPaintBox();
}

void TPreviewForm::LayOutPaintBox() {
    if (!bLandscape) return;
    const TRect r = PreviewPaintBoxRect(ClientWidth(), ClientHeight(), FSheetWidth, FSheetHeight);
    // The bounds are set only when one of the four differs, so repeated calls with the same client
    // and sheet size leave the box alone.
    if (PaintBox1->Left() != r.Left || PaintBox1->Top() != r.Top ||
        PaintBox1->Width() != r.Width() || PaintBox1->Height() != r.Height())
        PaintBox1->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TPreviewForm::FormPaint(TObject*) {
    // The page taken when the preview opened, never the window's records of
    // the moment.
    PaintTakenHardCopyPage();
}

void TPreviewForm::PrintButtonClick(TObject*) {
    SetFormStyle(fsNormal);
    // Closed before printing starts; nothing after this line uses the form's members. Without a
    // hard-copy dialog the button just closes the preview.
    Close();
    if (HardcopyDlg) HardcopyDlg->PrintButtonClick(HardcopyDlg->PrintBtn);
}

void TPreviewForm::CancelButtonClick(TObject*) {
    SetFormStyle(fsNormal);
    Close();
}

} // namespace kardeno
