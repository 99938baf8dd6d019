// The print preview: the hard-copy page of an instrument window on the
// screen, in a paint box with the proportions of the printed sheet in the
// orientation of the printer set-up (a landscape A-series sheet until the
// first page is shown). It opens nearly as large as the screen it is shown
// on, beside the launcher (which stays on top), so that the page's text can
// be read, and the page grows and shrinks with the window; a size the user
// gave it stays for the next preview.
#pragma once

#include "platform/buttons.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

namespace kardeno {

// The smallest client area the preview keeps.
constexpr int PreviewMinClientWidth = 282;
constexpr int PreviewMinClientHeight = 230;

// The client size the preview sets back: a smaller width or height becomes
// the minimum.
TSize PreviewClientSize(int clientWidth, int clientHeight);
// The paint box for a client area: at (20, 40), as large as fits with a
// height of width / sqrt 2, 40 pixels of margin across and 60 down.
TRect PreviewPaintBoxRect(int clientWidth, int clientHeight);
// The same for a sheet of pageWidth x pageHeight (any unit): as large as fits
// with the sheet's proportions; a sheet without a size is the landscape
// A-series one.
TRect PreviewPaintBoxRect(int clientWidth, int clientHeight, int pageWidth, int pageHeight);
// The preview's outer frame at its first showing: the work area of its
// screen less a twentieth of it at each side.
TRect PreviewOpeningBounds(const TRect& workArea);

class TPreviewForm : public TForm {
public:
    explicit TPreviewForm(TComponent* AOwner);
    ~TPreviewForm() override;
    const char* ClassName() const override { return "TPreviewForm"; }

    TPanel* Panel1;
    TSpeedButton* PrintButton;
    TSpeedButton* CancelButton;
    // The page is drawn here.
    TPaintBox* PaintBox1;
    TButton* Button1;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormPaint(TObject* Sender);
    void FormResize(TObject* Sender);
    void PrintButtonClick(TObject* Sender);
    void CancelButtonClick(TObject* Sender);

    // Landscape proportions; set when the form is created, never changed.
    bool bLandscape = false;

    // The paint box cleared: a black-edged white rectangle over it.
    void ClearPaintBox();
    // Places the paint box for the current client size and the sheet last
    // shown; the page is laid out this way before it is first drawn, so the
    // preview opens at its full size.
    void LayOutPaintBox();
    // The same for a sheet of pageWidth x pageHeight, kept for the next
    // resize.
    void LayOutPaintBox(int pageWidth, int pageHeight);

private:
    int FSheetWidth = 0;
    int FSheetHeight = 0;
    bool FShownBefore = false;
};

extern TPreviewForm* PreviewForm;

} // namespace kardeno
