/*
 * Runs two reusable modal dialogs for display memos: one picks a pen and fill colour pair, the
 * other edits the memo's text. Each constructor builds the controls, hooks up the handlers and
 * publishes the form in its global pointer; FormCreate then sets the sizes, and FormActivate
 * reloads fonts, captions and the caller's data whenever the form is activated. Callers must
 * therefore set Tag or MemoText before showing the form. In the colour dialog a grid change
 * recolours the sample memo and repaints the box it draws on. The OK handlers write the result
 * back to the same place.
 */
#include "dialogs/memodlg.h"

#include "core/global.h"
#include "core/services.h"
#include "dialogs/compdisp.h"
#include "dialogs/message.h"

#include <limits>

namespace kardeno {

TMemoColorDlg* MemoColorDlg = nullptr;
TMemoTextDlg* MemoTextDlg = nullptr;

// The position in this table is the index packed into Tag and used by the grid, so reordering
// entries changes the colours that an existing pair stands for.
const std::array<TColor, 16> MemoColors{clBlack, RGB(176, 0, 0), clGreen, clOlive, clNavy, clPurple,
                                        clTeal,  clSilver,       clGray,  clRed,   clLime, clYellow,
                                        clBlue,  clFuchsia,      clAqua,  clWhite};

// Tries an exact match first, then compares squared RGB distances. For RGB(128, 0, 0) entry 1 is
// 48 away in red, 48 x 48 = 2304, while black gives 16384 and clRed 16129, so the result is 1.
int MemoColorIndex(TColor colour) {
    for (int i = 0; i < 16; ++i)
        if (MemoColors[static_cast<size_t>(i)] == colour) return i;
    // A system colour holds a system index rather than red, green and blue, so it must be resolved
    // before its parts are compared.
    const TColor rgb = ColorToRGB(colour);
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (int i = 0; i < 16; ++i) {
        const TColor c = MemoColors[static_cast<size_t>(i)];
        const long dr = GetRValue(c) - GetRValue(rgb), dg = GetGValue(c) - GetGValue(rgb),
                   db = GetBValue(c) - GetBValue(rgb);
        const long d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

namespace {

// Arial with a character height of 12 pixels.
void SetArial12(TFont& font) {
    font.SetName("Arial");
    font.SetHeight(-12);
}

// Uses the label's width at the time of the call, so the font and caption must be set first. A
// label wider than the client area gets a negative left.
void CentreLabel(TForm* form, TLabel* label) {
    label->SetLeft((form->ClientWidth() - label->Width()) / 2);
}

} // namespace

// ------------------------------------------------------------ colour dialog

TMemoColorDlg::TMemoColorDlg(TComponent* AOwner) : TForm(AOwner) {
    SetName("MemoColorDlg");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetArial12(*Font());

    Bevel1 = NewChild<TBevel>(this, this, "Bevel1");
    Label1 = NewChild<TLabel>(this, this, "Label1");
    Panel1 = NewChild<TPanel>(this, this, "Panel1");
    Panel1->SetBevelOuter(bvLowered);
    PaintBox = NewChild<TPaintBox>(this, Panel1, "PaintBox");
    PaintBox->OnPaint = [this](TObject* s) { PaintBoxPaint(s); };

    // The sample memo is owned by the form but draws on PaintBox; it stays hidden until FormCreate
    // has placed the box.
    CommentMemo = new TCommentMemo(this);
    CommentMemo->SetName("CommentMemo");
    CommentMemo->SetShape(stRoundRect);
    CommentMemo->SetLineStartPoint(spRight);
    CommentMemo->SetLineWidth(50);
    CommentMemo->SetLineHeight(30);
    CommentMemo->SetEndPointShape(epsArrow);
    SetArial12(*CommentMemo->Font());
    CommentMemo->SetDrawingCanvas(PaintBox);
    CommentMemo->SetVisible(false);

    ColorGrid = NewChild<TColorGrid>(this, this, "ColorGrid");
    ColorGrid->SetForegroundIndex(9);
    ColorGrid->SetBackgroundIndex(11);
    TFontStyles bold;
    bold.Include(fsBold);
    ColorGrid->Font()->SetStyle(bold);
    ColorGrid->OnChange = [this](TObject* s) { ColorGridChange(s); };

    Label2 = NewChild<TLabel>(this, this, "Label2");
    Label3 = NewChild<TLabel>(this, this, "Label3");
    OKBtn = NewChild<TBitBtn>(this, this, "OKBtn");
    OKBtn->SetKind(bkOK);
    OKBtn->OnClick = [this](TObject* s) { OKBtnClick(s); };
    CancelBtn = NewChild<TBitBtn>(this, this, "CancelBtn");
    CancelBtn->SetKind(bkCancel);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    MemoColorDlg = this;
}

TMemoColorDlg::~TMemoColorDlg() {
    // The pointer is cleared only if it still names this form, so destroying an older instance
    // leaves a newer one's pointer intact.
    if (MemoColorDlg == this) MemoColorDlg = nullptr;
}

// Sets what does not depend on the language; font names and texts wait for FormActivate, which
// reads them afresh. Label1 gets just its top here because its left depends on the width of its
// caption.
void TMemoColorDlg::FormCreate(TObject*) {
    SetClientWidth(350);
    SetClientHeight(320);
    Font()->SetSize(ScaledFontSizes[9]);
    Label1->Font()->SetSize(ScaledFontSizes[14]);
    Bevel1->SetBounds(8, 8, 336, 271);
    Panel1->SetBounds(16, 45, 319, 105);
    PaintBox->SetBounds(3, 3, 313, 99);
    ColorGrid->SetBounds(16, 157, 319, 72);
    Label1->SetTop(18);
    Label2->SetBounds(16, 236, Label2->Width(), Label2->Height());
    Label3->SetBounds(16, 252, Label3->Width(), Label3->Height());
    OKBtn->SetBounds(118, 286, 110, 27);
    CancelBtn->SetBounds(233, 286, 110, 27);
    CommentMemo->SetVisible(true);
}

void TMemoColorDlg::FormActivate(TObject*) {
    const std::string fontName = DialogFontName();
    Font()->SetName(fontName);
    Label1->Font()->SetName(fontName);
    ColorGrid->Font()->SetName(fontName);

    const TLanguageTexts& texts = DialogTexts();
    SetCaption(texts.AppText<19714>());
    Label1->SetCaption(texts.AppText<19825>());
    Label2->SetCaption(texts.AppText<19936>());
    Label3->SetCaption(texts.AppText<20047>());
    OKBtn->SetCaption(texts.AppText<6765>());
    CancelBtn->SetCaption(texts.AppText<6796>());
    CentreLabel(this, Label1);

    // Without launcher services or settings the panel keeps the colour it has.
    if (TLauncherServices* services = LauncherServices();
        services && services->asApplicationSetting)
        Panel1->SetColor(services->asApplicationSetting->clBackGroundColor());

    // Tag packs two four-bit indices: 155 gives 155 >> 4 = 9 (clRed) for the pen and 155 & 15 = 11
    // (clYellow) for the fill. The masks keep both within 0 to 15 whatever the higher bits hold.
    ColorGrid->SetForegroundIndex(static_cast<int>((Tag() >> 4) & 15));
    ColorGrid->SetBackgroundIndex(static_cast<int>(Tag() & 15));

    // Called directly so that the preview matches the pair whether or not setting the grid's
    // indices raised OnChange.
    ColourPreview();
    TStringList line;
    line.Add("Comment Memo");
    CommentMemo->SetCaption(line);
    CommentMemo->SetShapeTop(30);
    CommentMemo->SetShapeLeft(30);
    PaintBox->Repaint();
}

// The grid's indices subscript MemoColors without a check, so they must lie within 0 to 15.
// Repainting is left to the caller.
void TMemoColorDlg::ColourPreview() {
    const TColor pen = MemoColors[static_cast<size_t>(ColorGrid->ForegroundIndex())];
    const TColor fill = MemoColors[static_cast<size_t>(ColorGrid->BackgroundIndex())];
    CommentMemo->ShapePen()->Color = pen;
    CommentMemo->LinePen()->Color = pen;
    CommentMemo->Font()->SetColor(pen);
    CommentMemo->ShapeBrush()->Color = fill;
    CommentMemo->LineBrush()->Color = fill;
}

void TMemoColorDlg::ColorGridChange(TObject*) {
    ColourPreview();
    PaintBox->Repaint();
}

// The sample's drawing does not outlast a repaint of the box, so it is drawn again from each paint
// event.
void TMemoColorDlg::PaintBoxPaint(TObject*) {
    CommentMemo->Paint();
}

// Packs the pair the way FormActivate unpacks it: pen 4 and fill 15 give 4 x 16 + 15 = 79.
void TMemoColorDlg::OKBtnClick(TObject*) {
    SetTag(((ColorGrid->ForegroundIndex() & 15) << 4) | (ColorGrid->BackgroundIndex() & 15));
}

// ------------------------------------------------------------ text dialog

TMemoTextDlg::TMemoTextDlg(TComponent* AOwner) : TForm(AOwner) {
    SetName("MemoTextDlg");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetArial12(*Font());

    OKBtn = NewChild<TBitBtn>(this, this, "OKBtn");
    OKBtn->SetKind(bkOK);
    OKBtn->OnClick = [this](TObject* s) { OKBtnClick(s); };
    CancelBtn = NewChild<TBitBtn>(this, this, "CancelBtn");
    CancelBtn->SetKind(bkCancel);
    Bevel1 = NewChild<TBevel>(this, this, "Bevel1");
    Label1 = NewChild<TLabel>(this, this, "Label1");
    Memo1 = NewChild<TMemo>(this, this, "Memo1");
    // The limit applies to the text in the edit; escaping is done later, by JoinMemoText, so
    // MemoText may be longer.
    Memo1->SetMaxLength(256);
    Memo1->SetScrollBars(ssVertical);
    Memo1->SetTabStop(true);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    MemoTextDlg = this;
}

TMemoTextDlg::~TMemoTextDlg() {
    if (MemoTextDlg == this) MemoTextDlg = nullptr;
}

void TMemoTextDlg::FormCreate(TObject*) {
    SetClientWidth(317);
    SetClientHeight(214);
    Font()->SetSize(ScaledFontSizes[9]);
    Label1->Font()->SetSize(ScaledFontSizes[14]);
    Bevel1->SetBounds(8, 8, 300, 161);
    Label1->SetTop(18);
    Memo1->SetBounds(16, 58, 282, 63);
    OKBtn->SetBounds(82, 182, 110, 27);
    CancelBtn->SetBounds(197, 182, 110, 27);
}

void TMemoTextDlg::FormActivate(TObject*) {
    const std::string fontName = DialogFontName();
    Font()->SetName(fontName);
    Label1->Font()->SetName(fontName);
    const TLanguageTexts& texts = DialogTexts();
    // The heading is the memo popup's edit-text command.
    SetCaption(texts.MenuText<12400>());
    // A menu text may mark its access key with an ampersand, which has no use in a heading.
    Label1->SetCaption(StripAmpersands(texts.MenuText<7817>()));
    OKBtn->SetCaption(texts.AppText<6765>());
    CancelBtn->SetCaption(texts.AppText<6796>());

    // The form is reused, so lines left from an earlier, perhaps cancelled, edit must go before
    // the new ones are added.
    Memo1->Clear();
    for (const std::string& line : SplitMemoText(MemoText))
        Memo1->Lines()->Add(line);
    // The caret at the end of the last line (before the break stored after
    // it), 0 for an empty edit.
    Memo1->SetSelStart(Memo1->Lines()->Count() > 0 ? Memo1->GetTextLen() - 2 : 0);
    CentreLabel(this, Label1);
    Memo1->SetFocus();
}

void TMemoTextDlg::OKBtnClick(TObject*) {
    MemoText = JoinMemoText(*Memo1->Lines());
}

} // namespace kardeno
