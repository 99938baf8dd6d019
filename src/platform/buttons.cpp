// Bitmap buttons and speed buttons.
#include "platform/buttons.h"

#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/stdctrls_qt.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace kardeno {

// --------------------------------------------------------------------- glyphs

namespace {

// Cuts button pictures out of glyph strips and runs the two button types that show them. GlyphCell
// supplies the picture for a state to both. TBitBtn wraps the cells in a QIcon for its Qt push
// button and refreshes it through GlyphChanged and ApplyGlyph whenever its bitmap reports a
// change. TSpeedButton has no widget: its setters and mouse handlers update FDown and FState and
// call Invalidate, and DrawTo later paints from those fields. Group changes go through SetDown,
// which lets RaiseGroup bring up the neighbours.
bool Dark(QRgb p) {
    return qAlpha(p) != 0 && qGray(p) < 0xC0;
}

// The disabled look: dark pixels of the up picture in the shadow colour, with
// a highlight one pixel down and right.
QImage Embossed(const QImage& up) {
    QImage out(up.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the background has to be cleared to transparent
    // first.
    out.fill(0);
    QRgb shadow = ColorToQRgb(clBtnShadow), light = ColorToQRgb(clBtnHighlight);
    for (int y = 0; y < up.height(); ++y)
        for (int x = 0; x < up.width(); ++x) {
            // Tests read the source picture, not the output, so a highlight can't cast another
            // one. Shadow wins where both apply: a lone dark pixel at (4, 4) gives shadow there
            // and a highlight at (5, 5).
            if (Dark(up.pixel(x, y)))
                out.setPixel(x, y, shadow);
            else if (x > 0 && y > 0 && Dark(up.pixel(x - 1, y - 1)))
                out.setPixel(x, y, light);
        }
    return out;
}

} // namespace

// The state's enum value is also its cell index, so the order of TButtonState must match the order
// of cells in the strip. A 32-pixel strip with 2 cells gives 16-pixel cells; bsDown has index 2,
// which is past the end, and so gets the up cell.
QImage GlyphCell(const TBitmap& glyph, int numGlyphs, TButtonState state) {
    if (glyph.Empty()) return QImage();
    // The lower bound also keeps the division below from dividing by zero.
    numGlyphs = std::clamp(numGlyphs, 1, 4);
    const QImage& src = glyph.Image();
    int cellWidth = std::max(src.width() / numGlyphs, 1);
    // The key comes from the bottom-left pixel of the whole strip and serves every cell. Its alpha
    // is masked off because only the colour is compared.
    QRgb key = src.pixel(0, src.height() - 1) & 0xFFFFFFu;
    auto cell = [&](int index) {
        QImage out = src.copy(index * cellWidth, 0, cellWidth, src.height())
                         .convertToFormat(QImage::Format_ARGB32);
        // Pixels become either 0 or fully opaque, whatever alpha the source had, so Dark and
        // DrawGlyph can tell transparent from drawn by testing alpha against 0.
        for (int y = 0; y < out.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x)
                row[x] = (row[x] & 0xFFFFFFu) == key ? 0u : (row[x] | 0xFF000000u);
        }
        return out;
    };
    int index = static_cast<int>(state);
    if (index < numGlyphs) return cell(index);
    if (state == bsDisabled) return Embossed(cell(0));
    return cell(0);
}

namespace {

// Skipping pixels with alpha 0 leaves the face, including the dither of a down button, visible
// around the picture.
void DrawGlyph(TCanvas* canvas, int x, int y, const QImage& cell) {
    for (int j = 0; j < cell.height(); ++j) {
        auto* row = reinterpret_cast<const QRgb*>(cell.constScanLine(j));
        for (int i = 0; i < cell.width(); ++i)
            if (qAlpha(row[i]) != 0)
                canvas->SetPixels(x + i, y + j, RGB(qRed(row[i]), qGreen(row[i]), qBlue(row[i])));
    }
}

// Places glyph (gw x gh) and text (tw x th) in a w x h face.
void PlaceGlyphAndText(TButtonLayout layout, int margin, int spacing, int w, int h, int gw, int gh,
                       int tw, int th, TPoint& glyphAt, TPoint& textAt) {
    // With only a picture or only a text there is nothing to separate, and a leftover gap would
    // push the single item off centre.
    if (gw == 0 || tw == 0) spacing = 0;
    bool across = layout == blGlyphLeft || layout == blGlyphRight;
    int total = across ? gw + spacing + tw : gh + spacing + th;
    int room = across ? w : h;
    // A negative margin centres the pair. With w 100, a 16-wide glyph, spacing 4 and a 40-wide
    // text, total is 60 and start is 20: glyph on the left puts them at 20 and 40, glyph on the
    // right puts the text at 20 and the glyph at 64.
    int start = margin < 0 ? (room - total) / 2 : margin;
    int first = start, second;
    bool glyphFirst = layout == blGlyphLeft || layout == blGlyphTop;
    // For right and bottom layouts the margin is measured from the far edge, where the glyph sits.
    // In the same example with margin 5, the text starts at 35 and the glyph at 79, ending at 95.
    if (margin >= 0 && !glyphFirst) first = room - margin - total;
    second = first + (glyphFirst ? (across ? gw : gh) : (across ? tw : th)) + spacing;
    int glyphPos = glyphFirst ? first : second;
    int textPos = glyphFirst ? second : first;
    if (across) {
        glyphAt = Point(glyphPos, (h - gh) / 2);
        textAt = Point(textPos, (h - th) / 2);
    } else {
        glyphAt = Point((w - gw) / 2, glyphPos);
        textAt = Point((w - tw) / 2, textPos);
    }
}

} // namespace

// -------------------------------------------------------------------- TBitBtn

namespace {

struct TKindInfo {
    const char* Caption;
    int ModalResult;
    QStyle::StandardPixmap Pixmap;
};

// Rows are indexed directly by TBitBtnKind, so they must stay in the enum's order, and a new kind
// needs its row at the same position.
const TKindInfo& KindInfo(TBitBtnKind kind) {
    static const TKindInfo table[] = {
        {"", mrNone, QStyle::SP_CustomBase},
        {"OK", mrOk, QStyle::SP_DialogOkButton},
        {"Cancel", mrCancel, QStyle::SP_DialogCancelButton},
        {"&Help", mrNone, QStyle::SP_DialogHelpButton},
        {"&Yes", mrYes, QStyle::SP_DialogYesButton},
        {"&No", mrNo, QStyle::SP_DialogNoButton},
        {"&Close", mrNone, QStyle::SP_DialogCloseButton},
        {"Abort", mrAbort, QStyle::SP_DialogAbortButton},
        {"&Retry", mrRetry, QStyle::SP_DialogRetryButton},
        {"&Ignore", mrIgnore, QStyle::SP_DialogIgnoreButton},
        {"&All", mrNo + 1, QStyle::SP_DialogYesToAllButton},
    };
    return table[kind];
}

// The style's picture for a kind as a two-cell glyph (up, disabled) on the
// transparent colour olive; empty without a GUI application.
void KindGlyph(TBitBtnKind kind, TBitmap& glyph) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Styles and pixmaps need a running QApplication; a plain QCoreApplication fails the cast and
    // ends up here too.
    if (!app || kind == bkCustom) {
        glyph.Assign(nullptr);
        return;
    }
    QIcon icon = QApplication::style()->standardIcon(KindInfo(kind).Pixmap);
    const int size = 16;
    QImage image(size * 2, size, QImage::Format_RGB32);
    image.fill(ColorToQRgb(clOlive));
    QPainter p(&image);
    p.drawPixmap(0, 0, icon.pixmap(size, size, QIcon::Normal));
    p.drawPixmap(size, 0, icon.pixmap(size, size, QIcon::Disabled));
    // The painter has to release the image before the pixel below is changed and the image is
    // handed on.
    p.end();
    // GlyphCell reads its key from this corner, so it must be olive even if the icon's picture
    // reaches into it.
    image.setPixel(0, size - 1, ColorToQRgb(clOlive)); // the transparent colour
    glyph.SetImage(image);
}

} // namespace

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), FGlyph(std::make_unique<TBitmap>()) {
    // Replacing the bitmap and drawing on its canvas are reported separately, so both handlers are
    // needed to catch each kind of edit.
    FGlyph->OnChange = [this](TObject*) { GlyphChanged(); };
    FGlyph->Canvas->OnChange = [this](TObject*) { GlyphChanged(); };
}

TBitBtn::~TBitBtn() {
    // FGlyph is destroyed after this body ends; clearing the handlers keeps a late notification
    // from reaching a half-destroyed button.
    FGlyph->OnChange = nullptr;
    FGlyph->Canvas->OnChange = nullptr;
}

// Compares the stored kind with the live properties on each call instead of tracking changes. A
// bkOK button whose Default is turned off reads bkCustom, and reads bkOK again once Default is
// back on. A changed glyph is remembered in FModifiedGlyph and lasts until SetKind applies a kind
// again.
TBitBtnKind TBitBtn::Kind() const {
    if (FKind == bkCustom) return bkCustom;
    bool defaultKind = FKind == bkOK || FKind == bkYes;
    bool cancelKind = FKind == bkCancel || FKind == bkNo;
    if (defaultKind != Default() || cancelKind != Cancel() ||
        ModalResult() != KindInfo(FKind).ModalResult || FModifiedGlyph)
        return bkCustom;
    return FKind;
}

TBitBtn* NewKindButton(TComponent* owner, TWinControl* parent, const char* name, TBitBtnKind kind) {
    TBitBtn* button = NewChild<TBitBtn>(owner, parent, name);
    button->SetKind(kind);
    button->SetTabStop(true);
    return button;
}

void TBitBtn::SetKind(TBitBtnKind value) {
    // Both tests are needed: a bkOK button that now reads bkCustom still has FKind bkOK, and
    // setting bkOK again must restore its properties.
    if (value == FKind && Kind() == value) return;
    // Going to bkCustom changes only FKind; caption, result and glyph stay as they are.
    if (value != bkCustom) {
        SetDefault(value == bkOK || value == bkYes);
        SetCancel(value == bkCancel || value == bkNo);
        SetCaption(KindInfo(value).Caption);
        SetModalResult(KindInfo(value).ModalResult);
        // While this is set, GlyphChanged doesn't count the kind's own picture as a user's change,
        // which would make Kind read bkCustom.
        FSettingKind = true;
        KindGlyph(value, *FGlyph);
        FNumGlyphs = 2;
        FSettingKind = false;
        FModifiedGlyph = false;
        // A refresh triggered while the glyph was being replaced still used the old cell count, so
        // the icon is built again now that FNumGlyphs is 2.
        ApplyGlyph();
    }
    FKind = value;
}

// Relies on the bitmap's OnChange to mark the glyph as modified and rebuild the icon.
void TBitBtn::SetGlyph(const TBitmap* value) {
    FGlyph->Assign(value);
}

void TBitBtn::SetNumGlyphs(int value) {
    value = std::clamp(value, 1, 4);
    if (value == FNumGlyphs) return;
    FNumGlyphs = value;
    ApplyGlyph();
}

void TBitBtn::SetLayout(TButtonLayout value) {
    if (value == FLayout) return;
    FLayout = value;
    ApplyGlyph();
}

void TBitBtn::GlyphChanged() {
    if (!FSettingKind) FModifiedGlyph = true;
    ApplyGlyph();
}

void TBitBtn::ApplyGlyph() {
    // Before the widget exists there is nothing to update; InitWidget calls this again once it
    // does, so properties may be set in any order beforehand.
    auto* b = static_cast<QPushButton*>(WidgetIfMade());
    if (!b) return;
    if (FGlyph->Empty()) {
        b->setIcon(QIcon());
        return;
    }
    QImage up = GlyphCell(*FGlyph, FNumGlyphs, bsUp);
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(up), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(GlyphCell(*FGlyph, FNumGlyphs, bsDisabled)), QIcon::Disabled);
    // The clicked cell has index 2, so it exists only from three cells up.
    if (FNumGlyphs >= 3)
        icon.addPixmap(QPixmap::fromImage(GlyphCell(*FGlyph, FNumGlyphs, bsDown)), QIcon::Active);
    b->setIcon(icon);
    // Without this Qt would use the style's own icon size instead of the cell's.
    b->setIconSize(up.size());
    // Qt's push buttons put the icon before the text; right puts it after.
    b->setLayoutDirection(FLayout == blGlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
}

void TBitBtn::InitWidget() {
    TButton::InitWidget();
    ApplyGlyph();
}

void TBitBtn::Click() {
    // Tests FKind rather than Kind(), so a bkClose button whose properties were altered still
    // closes its form. Without a parent form it acts as an ordinary button.
    if (FKind == bkClose)
        if (TForm* form = GetParentForm(this)) {
            form->Close();
            return;
        }
    TButton::Click();
}

// --------------------------------------------------------------- TSpeedButton

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
    SetControlStyle(ControlStyle() & ~csClickEvents); // the release makes the click
    FGlyph->OnChange = [this](TObject*) { Invalidate(); };
    FGlyph->Canvas->OnChange = [this](TObject*) { Invalidate(); };
    SetBounds(0, 0, 25, 25);
}

TSpeedButton::~TSpeedButton() {
    FGlyph->OnChange = nullptr;
    FGlyph->Canvas->OnChange = nullptr;
}

// Calls f for the other speed buttons with the same index on the same parent. Equal indexes on
// different parents are separate groups, and index 0 means no group.
template <class F> void TSpeedButton::ForGroup(F&& f) {
    TWinControl* parent = Parent();
    if (!parent || FGroupIndex == 0) return;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* other = dynamic_cast<TSpeedButton*>(parent->Controls(i));
        if (other && other != this && other->FGroupIndex == FGroupIndex) f(other);
    }
}

// Raises the group's other down buttons and hands on AllowAllUp.
void TSpeedButton::RaiseGroup() {
    // Writes the other button's fields directly, because its SetDown(false) would refuse to raise
    // it while AllowAllUp is off. FAllowAllUp is copied even when this button is up.
    ForGroup([this](TSpeedButton* other) {
        if (FDown && other->FDown) {
            other->FDown = false;
            other->FState = other->Enabled() ? bsUp : bsDisabled;
            other->Invalidate();
        }
        other->FAllowAllUp = FAllowAllUp;
    });
}

void TSpeedButton::SetGroupIndex(int value) {
    if (value == FGroupIndex) return;
    FGroupIndex = value;
    // Must follow the assignment, since ForGroup matches on the new index. A button that joins
    // while down raises the others, and its AllowAllUp replaces theirs.
    RaiseGroup();
}

void TSpeedButton::SetDown(bool value) {
    if (FGroupIndex == 0) value = false;
    if (value == FDown) return;
    // The value differs from FDown here, so a down button is being asked to come up.
    if (FDown && !FAllowAllUp) return;
    FDown = value;
    // A disabled button keeps its disabled face; EnabledChanged derives the face from FDown when
    // it is enabled again.
    if (Enabled()) FState = value ? bsExclusive : bsUp;
    Invalidate();
    if (value) RaiseGroup();
}

void TSpeedButton::SetAllowAllUp(bool value) {
    if (value == FAllowAllUp) return;
    FAllowAllUp = value;
    RaiseGroup();
}

void TSpeedButton::SetFlat(bool value) {
    if (value == FFlat) return;
    FFlat = value;
    Invalidate();
}

void TSpeedButton::SetGlyph(const TBitmap* value) {
    FGlyph->Assign(value);
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int value) {
    value = std::clamp(value, 1, 4);
    if (value == FNumGlyphs) return;
    FNumGlyphs = value;
    Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout value) {
    if (value == FLayout) return;
    FLayout = value;
    Invalidate();
}

void TSpeedButton::SetMargin(int value) {
    if (value == FMargin) return;
    FMargin = value;
    Invalidate();
}

void TSpeedButton::SetSpacing(int value) {
    if (value == FSpacing) return;
    FSpacing = value;
    Invalidate();
}

void TSpeedButton::EnabledChanged() {
    // Ends a press in progress, so releasing the mouse after the button was disabled makes no
    // click.
    FDragging = false;
    FState = !Enabled() ? bsDisabled : (FDown ? bsExclusive : bsUp);
    Invalidate();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) return;
    // A button that is already down keeps its dithered face during the press, but the drag still
    // starts so that the release can toggle it.
    if (!FDown) {
        FState = bsDown;
        Invalidate();
    }
    FDragging = true;
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FDragging) return;
    // The right and bottom bounds are exclusive: at width 25, X 24 is inside and 25 is outside.
    bool inside = X >= 0 && X < Width() && Y >= 0 && Y < Height();
    TButtonState state = inside ? (FDown ? bsExclusive : bsDown) : (FDown ? bsExclusive : bsUp);
    if (state == FState) return;
    FState = state;
    Invalidate();
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!FDragging || Button != mbLeft) return;
    FDragging = false;
    bool click = X >= 0 && X < Width() && Y >= 0 && Y < Height();
    if (FGroupIndex == 0) {
        FState = bsUp;
    } else if (click) {
        // SetDown settles FState as well: an up button becomes bsExclusive, while a down one
        // without AllowAllUp is refused and simply stays bsExclusive.
        SetDown(!FDown);
    } else if (FDown) {
        FState = bsExclusive;
    } else {
        FState = bsUp;
    }
    Invalidate();
    // Comes last so that OnClick sees the final Down state and a group already updated.
    if (click) Click();
}

// Right and Bottom are exclusive, hence the minus one. For r from 3 to 22 the dots fall on 3, 5
// and so on up to 21, so opposite corners are marked too.
void DrawKeyMark(TCanvas* canvas, const TRect& r, TColor ink) {
    for (int x = r.Left; x < r.Right; x += 2) {
        canvas->SetPixels(x, r.Top, ink);
        canvas->SetPixels(x, r.Bottom - 1, ink);
    }
    for (int y = r.Top; y < r.Bottom; y += 2) {
        canvas->SetPixels(r.Left, y, ink);
        canvas->SetPixels(r.Right - 1, y, ink);
    }
}

void TSpeedButton::Press() {
    if (!Enabled()) return;
    if (FGroupIndex != 0) SetDown(!FDown);
    Invalidate();
    Click();
}

void TSpeedButton::WndProc(TMessage& Message) {
    // A button that is disabled or not showing passes the character on to the base class, so it
    // never takes a mnemonic it can't act on.
    if (Message.Msg == CM_DIALOGCHAR && Enabled() && Visible() && Parent() && Parent()->Showing() &&
        IsAccel(static_cast<uint16_t>(Message.WParam), Caption())) {
        Press();
        Message.Result = 1;
        return;
    }
    TGraphicControl::WndProc(Message);
}

void TSpeedButton::DrawTo(TCanvas* canvas) {
    TButtonState state = Enabled() ? FState : bsDisabled;
    bool sunken = state == bsDown || state == bsExclusive;
    TRect r = ClientRect();
    if (!FFlat) {
        // Dark on the top and left with light on the bottom and right reads as pressed in;
        // swapping the colours reads as raised.
        if (sunken) {
            Frame3D(canvas, r, cl3DDkShadow, clBtnHighlight, 1);
            Frame3D(canvas, r, clBtnShadow, cl3DLight, 1);
        } else {
            Frame3D(canvas, r, clBtnHighlight, cl3DDkShadow, 1);
            Frame3D(canvas, r, cl3DLight, clBtnShadow, 1);
        }
    } else if (sunken) {
        Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
    }
    canvas->Brush->Style = bsSolid;
    canvas->Brush->Color = clBtnFace;
    if (FFlat && !sunken)
        canvas->FillRect(ClientRect());
    else
        canvas->FillRect(r);
    // Each row starts one pixel further along than the one before, alternately, which gives a
    // checkerboard. It is drawn before glyph and text so that they stay on top.
    if (state == bsExclusive)
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left + ((y - r.Top) & 1); x < r.Right; x += 2)
                canvas->SetPixels(x, y, clBtnHighlight);

    QImage cell = GlyphCell(*FGlyph, FNumGlyphs, state);
    canvas->Font->Assign(*Font());
    // A clear brush keeps the text from filling its background over the dither.
    canvas->Brush->Style = bsClear;
    TTextLine line;
    if (!Caption().empty()) line = SplitCaption(Caption(), true).front();
    int tw = line.empty() ? 0 : TextLineWidth(canvas, line);
    // Measuring a fixed letter makes the height depend on the font alone, so different captions
    // sit on the same line.
    int th = line.empty() ? 0 : canvas->TextHeight("W");
    TPoint glyphAt, textAt;
    PlaceGlyphAndText(FLayout, FMargin, FSpacing, Width(), Height(), cell.width(), cell.height(),
                      tw, th, glyphAt, textAt);
    int shift = sunken ? 1 : 0;
    if (!cell.isNull()) DrawGlyph(canvas, glyphAt.X + shift, glyphAt.Y + shift, cell);
    if (!line.empty()) {
        // The highlight goes down first, one pixel right and below, and the shadow text is drawn
        // over it, matching the look of Embossed.
        if (state == bsDisabled) {
            canvas->Font->SetColor(clBtnHighlight);
            DrawTextLine(canvas, textAt.X + 1, textAt.Y + 1, line);
            canvas->Font->SetColor(clBtnShadow);
        }
        DrawTextLine(canvas, textAt.X + shift, textAt.Y + shift, line);
    }
    // Undoes the colour changes made for disabled text.
    canvas->Font->Assign(*Font());
    // The keyboard's mark: every other pixel of a frame inside the edges.
    const TForm* form = GetParentForm(this);
    // The mark is inset by 3 on each side, so a 9-pixel side still leaves a frame 3 pixels long.
    if (form && form->KeyMarkedButton() == this && Width() > 8 && Height() > 8) {
        DrawKeyMark(canvas, TRect(3, 3, Width() - 3, Height() - 3), clBtnText);
    }
}

void TSpeedButton::Paint() {
    DrawTo(Canvas());
}

namespace {

// Loads into a local bitmap first, so a failed load returns before the button is touched.
template <class TButtonKind>
bool LoadGlyphInto(TButtonKind* button, const char* resource, int cells) {
    TBitmap glyph;
    try {
        glyph.LoadFromResourceName(resource);
    } catch (const std::exception&) {
        return false;
    }
    button->SetGlyph(&glyph);
    button->SetNumGlyphs(cells);
    return true;
}

} // namespace

bool LoadButtonGlyph(TSpeedButton* button, const char* resource, int cells) {
    return LoadGlyphInto(button, resource, cells);
}

bool LoadButtonGlyph(TBitBtn* button, const char* resource, int cells) {
    return LoadGlyphInto(button, resource, cells);
}

} // namespace kardeno
