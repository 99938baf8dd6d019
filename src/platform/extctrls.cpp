// Panels, bevels, shapes, images, paint boxes and radio groups.
#include "platform/extctrls.h"

#include "platform/fonts.h"
#include "platform/stdctrls_qt.h"
#include "platform/sysutils.h"

#include <QImage>

#include <algorithm>
#include <cstdint>

namespace kardeno {

// Draws width nested one-pixel frames and leaves rect as the area inside them, so calls can be
// chained. With width 2 a rect of (0, 0, 10, 10) comes back as (2, 2, 8, 8); with width 0 it comes
// back unchanged.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width) {
    canvas->Pen->Width = 1;
    canvas->Pen->Style = psSolid;
    canvas->Pen->Mode = pmCopy;
    // Right and bottom lie just outside the rectangle, while the lines need the last pixels inside
    // it. The two increments at the end undo this for the caller.
    --rect.Bottom;
    --rect.Right;
    for (; width > 0; --width) {
        TPoint topLeft(rect.Left, rect.Top), topRight(rect.Right, rect.Top);
        TPoint bottomRight(rect.Right, rect.Bottom), bottomLeft(rect.Left, rect.Bottom);
        canvas->Pen->Color = topColor;
        canvas->Polyline({bottomLeft, topLeft, topRight});
        canvas->Pen->Color = bottomColor;
        --bottomLeft.X;
        canvas->Polyline({topRight, bottomRight, bottomLeft});
        rect = Rect(rect.Left + 1, rect.Top + 1, rect.Right - 1, rect.Bottom - 1);
    }
    ++rect.Bottom;
    ++rect.Right;
}

// Copies a part of source into target, scaled by picking one source pixel for each target pixel
// without blending. Both images must hold 32-bit pixels, since their lines are read and written as
// QRgb.
void DrawKeyed(QImage* target, const TRect& to, const QImage& source, const TRect& from,
               bool useKey, QRgb key) {
    if (!target || to.IsEmpty() || from.IsEmpty() || source.isNull()) return;
    // The 64-bit sizes keep the products of offset and size below from overflowing an int.
    int64_t tw = to.Width(), th = to.Height(), fw = from.Width(), fh = from.Height();
    // Only the loop bounds are clipped to the target. The source position is still counted from
    // the unclipped edge, so a picture partly outside keeps its scale and place.
    int x0 = std::max(to.Left, 0), x1 = std::min(to.Right, target->width());
    int y0 = std::max(to.Top, 0), y1 = std::min(to.Bottom, target->height());
    for (int y = y0; y < y1; ++y) {
        int sy = from.Top + static_cast<int>((y - to.Top) * fh / th);
        // The source rectangle may reach beyond the image; such target pixels keep their old
        // value.
        if (sy < 0 || sy >= source.height()) continue;
        auto* src = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
        auto* dst = reinterpret_cast<QRgb*>(target->scanLine(y));
        for (int x = x0; x < x1; ++x) {
            // Going from 2 source pixels to 4 target pixels, offsets 0, 1, 2, 3 give 0*2/4, 1*2/4,
            // 2*2/4, 3*2/4, that is 0, 0, 1, 1.
            int sx = from.Left + static_cast<int>((x - to.Left) * fw / tw);
            if (sx < 0 || sx >= source.width()) continue;
            // Copied pixels are made opaque, and the key is compared by its color bits alone, so
            // alpha in the source or the key plays no part.
            QRgb p = src[sx] | 0xFF000000u;
            if (useKey && (p & 0xFFFFFFu) == (key & 0xFFFFFFu)) continue;
            dst[x] = p;
        }
    }
}

// ---------------------------------------------------------------- TCustomPanel

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    // Adds the flag to those the base class has set instead of replacing them.
    SetControlStyle(ControlStyle() | csAcceptsControls);
    SetBounds(0, 0, 185, 41);
}

// Takes off the same widths that DrawTo uses for its frames, so the client area starts inside
// them; the two must change together. With an outer bevel of width 1, no inner bevel and a border
// of 2, each side loses 3 pixels.
void TCustomPanel::AdjustClientRect(TRect& rect) const {
    TCustomControl::AdjustClientRect(rect);
    int inset = FBorderWidth;
    if (FBevelOuter != bvNone) inset += FBevelWidth;
    if (FBevelInner != bvNone) inset += FBevelWidth;
    rect = Rect(rect.Left + inset, rect.Top + inset, rect.Right - inset, rect.Bottom - inset);
}

void TCustomPanel::SetBevelOuter(TBevelCut value) {
    if (value == FBevelOuter) return;
    FBevelOuter = value;
    // The bevel changes the client area, so the child controls have to be laid out again as well
    // as the panel repainted.
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut value) {
    if (value == FBevelInner) return;
    FBevelInner = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int value) {
    // Clamped before the comparison, so setting 0 on a width of 1 counts as no change.
    value = std::max(value, 1);
    if (value == FBevelWidth) return;
    FBevelWidth = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderWidth(int value) {
    value = std::max(value, 0);
    if (value == FBorderWidth) return;
    FBorderWidth = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment value) {
    if (value == FAlignment) return;
    // Alignment moves only the caption, not the client area, so no Realign is needed.
    FAlignment = value;
    Invalidate();
}

namespace {
// Expects a cut other than bvNone, which would get the raised colors; DrawTo tests for it first.
// With bvSpace both sides take the face color, so the bevel uses its width without showing an
// edge.
void BevelColors(TBevelCut cut, TColor& top, TColor& bottom) {
    top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
    bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
    if (cut == bvSpace) top = bottom = clBtnFace;
}
} // namespace

// Works from the outside in: each Frame3D call shrinks r, the fill covers what is left, and the
// caption is placed in that same rest.
void TCustomPanel::DrawTo(TCanvas* canvas) {
    TRect r = ClientRect();
    TColor top, bottom;
    if (FBevelOuter != bvNone) {
        BevelColors(FBevelOuter, top, bottom);
        Frame3D(canvas, r, top, bottom, FBevelWidth);
    }
    // The border is a frame in the panel's own color on both sides; a width of 0 draws nothing.
    Frame3D(canvas, r, Color(), Color(), FBorderWidth);
    if (FBevelInner != bvNone) {
        BevelColors(FBevelInner, top, bottom);
        Frame3D(canvas, r, top, bottom, FBevelWidth);
    }
    canvas->Brush->Style = bsSolid;
    canvas->Brush->Color = Color();
    canvas->FillRect(r);
    if (Caption().empty()) return;
    canvas->Brush->Style = bsClear;
    canvas->Font->Assign(*Font());
    // Only the first line of the split caption is drawn.
    TTextLine line = SplitCaption(Caption(), true).front();
    // Measured on a fixed letter, so the caption's height does not depend on its text. In a rest
    // from 1 to 40 a height of 13 puts the text at (1 + 40 - 13) / 2 = 14.
    int height = canvas->TextHeight("W");
    int width = TextLineWidth(canvas, line);
    int y = (r.Top + r.Bottom - height) / 2;
    int x = FAlignment == taLeftJustify    ? r.Left
            : FAlignment == taRightJustify ? r.Right - width
                                           : (r.Left + r.Right - width) / 2;
    // A centered caption wider than r starts left of it, and the clip keeps such text off the
    // bevels. It is lifted again so that later drawing on this canvas is not cut.
    canvas->SetClipRect(r);
    DrawTextLine(canvas, x, y, line);
    canvas->ResetClipRect();
}

void TCustomPanel::Paint() {
    DrawTo(Canvas());
}

// --------------------------------------------------------------------- TBevel

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape value) {
    if (value == FShape) return;
    FShape = value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle value) {
    if (value == FStyle) return;
    FStyle = value;
    Invalidate();
}

void TBevel::DrawTo(TCanvas* canvas) {
    canvas->Pen->Width = 1;
    canvas->Pen->Style = psSolid;
    canvas->Pen->Mode = pmCopy;
    // Both styles share the same shapes and differ only in which color comes first.
    TColor color1 = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor color2 = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
    int w = Width(), h = Height();
    // The corners are pixels to be drawn, not outer edges, which is why the box passes w - 1 and h
    // - 1.
    auto rect = [&](int l, int t, int r, int b, TColor c1, TColor c2) {
        canvas->Pen->Color = c1;
        canvas->Polyline({Point(l, b), Point(l, t), Point(r, t)});
        canvas->Pen->Color = c2;
        canvas->Polyline({Point(r, t), Point(r, b), Point(l, b)});
    };
    auto line = [&](TColor c, int x1, int y1, int x2, int y2) {
        canvas->Pen->Color = c;
        canvas->MoveTo(x1, y1);
        canvas->LineTo(x2, y2);
    };
    switch (FShape) {
    case bsBox:
        rect(0, 0, w - 1, h - 1, color1, color2);
        break;
    case bsFrame:
        // Two frames one pixel apart give the grooved look. The color1 frame must come second, so
        // that it covers the other where they cross. At a width of 50 they span columns 1 to 49
        // and 0 to 48.
        rect(1, 1, w - 1, h - 1, color2, color2);
        rect(0, 0, w - 2, h - 2, color1, color1);
        break;
    case bsTopLine:
        // The lines aim at w, one past the last column, so that column is covered whether or not
        // LineTo paints its end point.
        line(color1, 0, 0, w, 0);
        line(color2, 0, 1, w, 1);
        break;
    case bsBottomLine:
        // Uses the last two rows: 48 and 49 at a height of 50.
        line(color1, 0, h - 2, w, h - 2);
        line(color2, 0, h - 1, w, h - 1);
        break;
    case bsLeftLine:
        line(color1, 0, 0, 0, h);
        line(color2, 1, 0, 1, h);
        break;
    case bsRightLine:
        line(color1, w - 2, 0, w - 2, h);
        line(color2, w - 1, 0, w - 1, h);
        break;
    // Draws nothing; the control only takes up room.
    case bsSpacer:
        break;
    }
}

void TBevel::Paint() {
    DrawTo(Canvas());
}

// --------------------------------------------------------------------- TShape

TShape::TShape(TComponent* AOwner)
    : TGraphicControl(AOwner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
    SetBounds(0, 0, 65, 65);
}

TShape::~TShape() = default;

void TShape::SetShape(TShapeType value) {
    if (value == FShape) return;
    FShape = value;
    Invalidate();
}

// Assigns into the shape's own pen, so the FPen object stays the same one. There is no test for
// equality, so each call repaints.
void TShape::SetPen(const TPen& value) {
    FPen->Assign(value);
    Invalidate();
}

void TShape::SetBrush(const TBrush& value) {
    FBrush->Assign(value);
    Invalidate();
}

void TShape::DrawTo(TCanvas* canvas) {
    canvas->Pen->Assign(*FPen);
    canvas->Brush->Assign(*FBrush);
    int pw = FPen->Width;
    // Moves the outline inward by half the pen, so that a thick line stays within the control. At
    // a width of 65 a pen of 1 gives x = 0 and w = 65, and a pen of 3 gives x = 1 and w = 63.
    int x = pw / 2, y = x;
    int w = Width() - pw + 1, h = Height() - pw + 1;
    // For a pen of 0 the formula gives one pixel too many (66 at a width of 65); this brings it
    // back to the result for a pen of 1.
    if (pw == 0) {
        --w;
        --h;
    }
    int s = std::min(w, h);
    // The equal-sided shapes use the shorter side and are centered along the longer one: 100 by 60
    // becomes 60 by 60, moved right by 20.
    if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
        x += (w - s) / 2;
        y += (h - s) / 2;
        w = h = s;
    }
    switch (FShape) {
    case stRectangle:
    case stSquare:
        canvas->Rectangle(x, y, x + w, y + h);
        break;
    case stRoundRect:
    case stRoundSquare:
        canvas->RoundRect(x, y, x + w, y + h, s / 4, s / 4);
        break;
    case stEllipse:
    case stCircle:
        canvas->Ellipse(x, y, x + w, y + h);
        break;
    }
}

void TShape::Paint() {
    DrawTo(Canvas());
}

// ------------------------------------------------------------------- TPicture

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
    if (OnChange) OnChange(this);
}

// Creates the bitmap on first use and hooks both it and its canvas, so drawing on the canvas is
// reported through OnChange as well. The pointer stays owned by the picture.
TBitmap* TPicture::Bitmap() {
    if (!FBitmap) {
        FBitmap = std::make_unique<TBitmap>();
        FBitmap->OnChange = [this](TObject*) { Changed(); };
        FBitmap->Canvas->OnChange = [this](TObject*) { Changed(); };
    }
    return FBitmap.get();
}

// Unlike the other overload this creates nothing and returns nullptr until a bitmap exists.
const TBitmap* TPicture::Bitmap() const {
    return FBitmap.get();
}

void TPicture::SetBitmap(const TBitmap* value) {
    Bitmap()->Assign(value);
    // Called here directly, so listeners hear of the new content even if Assign reports nothing;
    // they must cope with being told twice.
    Changed();
}

bool TPicture::Empty() const {
    return !FBitmap || FBitmap->Empty();
}

int TPicture::Width() const {
    return FBitmap ? FBitmap->Width() : 0;
}

int TPicture::Height() const {
    return FBitmap ? FBitmap->Height() : 0;
}

void TPicture::LoadFromFile(const std::string& fileName) {
    // Loads into a separate bitmap first, so the current picture is kept if loading throws.
    TBitmap fresh;
    fresh.LoadFromFile(fileName);
    SetBitmap(&fresh);
}

void TPicture::SaveToFile(const std::string& fileName) const {
    // Without a bitmap no file is written.
    if (FBitmap) FBitmap->SaveToFile(fileName);
}

void TPicture::Assign(const TPicture* source) {
    // source is const, so this picks the overload that creates no bitmap in it; a source without
    // one passes nullptr on.
    SetBitmap(source ? source->Bitmap() : nullptr);
}

// --------------------------------------------------------------------- TImage

TImage::TImage(TComponent* AOwner)
    : TGraphicControl(AOwner), FPicture(std::make_unique<TPicture>()) {
    FPicture->OnChange = [this](TObject*) { PictureChanged(); };
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage() {
    // The handler holds this, so it is removed before the image's members are destroyed.
    FPicture->OnChange = nullptr;
}

// Gives the canvas of the stored picture, not of the control on screen. An empty bitmap first gets
// the control's current size; once it has one, resizing the control no longer changes it here.
TCanvas* TImage::Canvas() {
    TBitmap* b = FPicture->Bitmap();
    if (b->Empty()) b->SetSize(Width(), Height());
    return b->Canvas;
}

void TImage::PictureChanged() {
    // An empty picture is left out, as it would shrink the control to 0 by 0.
    if (FAutoSize && !FPicture->Empty())
        SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
    Invalidate();
}

void TImage::SetStretch(bool value) {
    if (value == FStretch) return;
    FStretch = value;
    Invalidate();
}

void TImage::SetCenter(bool value) {
    if (value == FCenter) return;
    FCenter = value;
    Invalidate();
}

void TImage::SetTransparent(bool value) {
    if (value == FTransparent) return;
    FTransparent = value;
    Invalidate();
}

void TImage::SetAutoSize(bool value) {
    // Switching this off keeps the present size. Setting true again fits the control to the
    // picture once more, as there is no test for equality.
    FAutoSize = value;
    if (value) PictureChanged();
}

TRect TImage::DestRect() const {
    // Stretching wins over centering and does not keep the picture's proportions.
    if (FStretch) return ClientRect();
    int w = FPicture->Width(), h = FPicture->Height();
    // A picture larger than the control gets a negative offset, (100 - 200) / 2 = -50, and
    // DrawKeyed clips what falls outside.
    if (FCenter) return Bounds((Width() - w) / 2, (Height() - h) / 2, w, h);
    return Rect(0, 0, w, h);
}

void TImage::Paint() {
    // The cast selects the const overload, so painting does not create a bitmap or trigger a
    // change.
    const TBitmap* b = static_cast<const TPicture*>(FPicture.get())->Bitmap();
    if (!b || b->Empty()) return;
    TGraphicControl::Canvas(); // binds the view of the store
    const QImage& src = b->Image();
    // The transparent color is the leftmost pixel of the bottom line. It exists because an empty
    // bitmap has already returned.
    QRgb key = reinterpret_cast<const QRgb*>(src.constScanLine(src.height() - 1))[0];
    DrawKeyed(CanvasImage(), DestRect(), src, Rect(0, 0, src.width(), src.height()), FTransparent,
              key);
}

// ------------------------------------------------------------------ TPaintBox

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 105, 105);
}

void TPaintBox::Paint() {
    TCanvas* c = Canvas();
    // Font and brush are set again before each OnPaint, so what a handler did to them last time
    // does not carry over. The pen is not reset here.
    c->Font->Assign(*Font());
    c->Brush->Style = bsSolid;
    c->Brush->Color = Color();
    if (OnPaint) OnPaint(this);
}

// ---------------------------------------------------------- TCustomRadioGroup

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner)
    : TCustomGroupBox(AOwner),
      FItems(std::make_unique<TControlStrings>(
          [this](TItemsChange change, int index) { ItemsChanged(change, index); })) {}

TCustomRadioGroup::~TCustomRadioGroup() = default;

TRadioButton* TCustomRadioGroup::Buttons(int index) const {
    if (index < 0 || index >= static_cast<int>(FButtons.size()))
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return FButtons[static_cast<size_t>(index)];
}

void TCustomRadioGroup::ButtonClicked(TRadioButton* button) {
    // UpdateButtons sets this flag while it changes the checks itself, and those changes must not
    // count as user clicks.
    if (FUpdating) return;
    auto it = std::find(FButtons.begin(), FButtons.end(), button);
    // A button no longer in the list is ignored.
    if (it == FButtons.end()) return;
    FItemIndex = static_cast<int>(it - FButtons.begin());
    Click();
}

void TCustomRadioGroup::SetItemIndex(int value) {
    int count = static_cast<int>(FButtons.size());
    // With 3 buttons 5 becomes 2; with none, both limits are -1, which stands for no choice.
    value = std::clamp(value, -1, count - 1);
    if (value == FItemIndex) return;
    if (FItemIndex >= 0) FButtons[static_cast<size_t>(FItemIndex)]->SetChecked(false);
    // Stored before the new button is checked, so code run by that check already sees the new
    // index.
    FItemIndex = value;
    if (value >= 0) FButtons[static_cast<size_t>(value)]->SetChecked(true);
}

void TCustomRadioGroup::SetColumns(int value) {
    // At least 1, because ArrangeButtons divides by it.
    value = std::clamp(value, 1, 16);
    if (value == FColumns) return;
    FColumns = value;
    ArrangeButtons();
}

// Ignores which item changed: buttons are added or removed at the end until the counts match, then
// UpdateButtons rewrites all captions. Buttons and FItemIndex therefore belong to positions, not
// to texts.
void TCustomRadioGroup::ItemsChanged(TItemsChange, int) {
    int count = FItems->Count();
    while (static_cast<int>(FButtons.size()) < count) {
        auto* b = new TRadioButton(this);
        b->OnClick = [this, b](TObject*) { ButtonClicked(b); };
        b->SetParent(this);
        FButtons.push_back(b);
    }
    while (static_cast<int>(FButtons.size()) > count) {
        TRadioButton* b = FButtons.back();
        // Taken off the list before Free, so the list does not hold a destroyed button at any
        // point.
        FButtons.pop_back();
        b->Free();
    }
    // Must precede UpdateButtons, which uses FItemIndex to index FButtons. Removing the last of 3
    // items moves a choice of 2 to 1, and removing all gives -1.
    if (FItemIndex >= count) FItemIndex = count - 1;
    UpdateButtons();
}

void TCustomRadioGroup::UpdateButtons() {
    FUpdating = true;
    for (size_t i = 0; i < FButtons.size(); ++i) {
        TRadioButton* b = FButtons[i];
        b->SetCaption(FItems->Get(static_cast<int>(i)));
        if (static_cast<int>(i) != FItemIndex) b->SetChecked(false);
    }
    if (FItemIndex >= 0) FButtons[static_cast<size_t>(FItemIndex)]->SetChecked(true);
    FUpdating = false;
    ArrangeButtons();
}

void TCustomRadioGroup::ArrangeButtons() {
    if (FButtons.empty()) return;
    int textHeight;
    try {
        TFontCache metrics;
        // Only the line height matters, so an empty text is measured.
        textHeight = metrics.Extent(*Font(), QString()).cy;
    } catch (const EInvalidOperation&) {
        // Approximates the height as 1.15 times the font size, rounded: 13 gives (299 + 10) / 20 =
        // 15.
        textHeight = (Font()->PixelSize() * 23 + 10) / 20; // no GUI application
    }
    int count = static_cast<int>(FButtons.size());
    // Rounded up: 5 buttons in 2 columns need 3 rows. The buttons run down each column first, so
    // index 3 starts the second one.
    int perColumn = (count + FColumns - 1) / FColumns;
    int buttonWidth = (Width() - 10) / FColumns;
    int space = Height() - textHeight - 5;
    int buttonHeight = space / perColumn;
    // Pixels left over by the division are split above and below. At height 100 and text height
    // 15, space is 80; 3 rows get 26 each, 2 remain, and the margin is 16 + 1 = 17.
    int topMargin = textHeight + 1 + (space % perColumn) / 2;
    for (int i = 0; i < count; ++i)
        FButtons[static_cast<size_t>(i)]->SetBounds((i / perColumn) * buttonWidth + 8,
                                                    (i % perColumn) * buttonHeight + topMargin,
                                                    buttonWidth, buttonHeight);
}

void TCustomRadioGroup::Resize() {
    // Comes first, so whatever the base class does on a resize finds the buttons already in place.
    ArrangeButtons();
    TCustomGroupBox::Resize();
}

void TCustomRadioGroup::FontChanged() {
    TCustomGroupBox::FontChanged();
    // The row height and top margin derive from the font's height.
    ArrangeButtons();
}

void TCustomRadioGroup::Notification(TComponent* component, TOperation operation) {
    TCustomGroupBox::Notification(component, operation);
    // Drops a button that is removed by other means, so FButtons keeps no pointer to it. Other
    // components match nothing.
    if (operation == opRemove)
        FButtons.erase(std::remove(FButtons.begin(), FButtons.end(), component), FButtons.end());
}

} // namespace kardeno
