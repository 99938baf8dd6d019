/*
 * Draws a progress bar as filled and unfilled rectangles worked out by ProgressGeometry. The
 * setters drop values that change nothing, store the rest and paint through Redraw; DrawTo then
 * paints the filled part, the unfilled parts, the border and the text, each over the one before. A
 * picture is kept in FFillBitmap, tiled to the size of the bar, so a new size or repetition count
 * must pass through Rebuild before the bar is painted.
 */
#include "components/progress.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kardeno {

namespace {

// Ranges narrower than this count as empty. ZeroLineGeometry uses the same figure to decide that a
// value is zero.
constexpr Extended EmptyRange = 0.000001L;

// A pixel position, rounded half to even; a value that cannot be worked out
// is 0, and far-off ones are held where the canvas still clips them.
int Pos(Extended v) {
    if (!std::isfinite(v)) return 0;
    // The bounds fit an int, so the cast cannot overflow.
    return static_cast<int>(Round(std::clamp(v, -1.0e9L, 1.0e9L)));
}

// f is the place of the boundary measured from the left or top, whichever end the bar starts at;
// the caller passes 1 - part for sdRightBottom. At W = 102 and a quarter filled, sdLeftTop fills 1
// to 25 and leaves 25 to 101; sdRightBottom gets f = 0.75, fills 76 to 100 and leaves 0 to 76.
TProgressGeometry FullRangeGeometry(int W, int H, Extended f, TOrientation orientation,
                                    TStartDrawing start, bool picture) {
    TProgressGeometry g;
    const bool fromStart = start == sdLeftTop;
    if (orientation == oHorizontal) {
        if (picture)
            g.Filled = fromStart ? Rect(0, 0, Pos((W - 1) * f), H - 1)
                                 : Rect(Pos(W * f - 1), 0, W - 1, H - 1);
        else
            g.Filled = fromStart ? Rect(1, 1, Pos((W - 2) * f), H - 2)
                                 : Rect(Pos((W - 2) * f) + 1, 1, W - 2, H - 2);
        const int edge = Pos((W - 1) * f);
        g.Unfilled = {fromStart ? Rect(edge, 0, W - 1, H - 1) : Rect(0, 0, edge, H - 1)};
    } else {
        if (picture)
            g.Filled = fromStart ? Rect(0, 0, W - 1, Pos((H - 1) * f))
                                 : Rect(0, Pos(H * f) + 1, W - 1, H - 1);
        else
            g.Filled = fromStart ? Rect(1, 1, W - 2, Pos((H - 2) * f))
                                 : Rect(1, Pos((H - 2) * f) + 1, W - 2, H - 2);
        const int edge = Pos((H - 1) * f);
        g.Unfilled = {fromStart ? Rect(0, edge + 1, W - 1, H - 1) : Rect(0, 0, W - 1, edge)};
    }
    return g;
}

// Fills from the zero line to the value instead of from one end. For -50 to 50 at W = 102 the zero
// line is at 50: a value of 25 fills 50 to 76, and -25 gives 25 for the other edge, which the swap
// turns into 25 to 50.
TProgressGeometry ZeroLineGeometry(int W, int H, Extended minValue, Extended range, Extended value,
                                   TOrientation orientation, TStartDrawing start) {
    TProgressGeometry g;
    const bool atZero = std::fabs(value) < EmptyRange;
    if (orientation == oHorizontal) {
        int left = Pos((W - 2) * -minValue / range);
        if (left == 0) left = 1;
        // At zero both edges must be the same number. They scale by W - 2 and W - 1, so for -80 to
        // 20 at W = 102 zero would otherwise come out as 80 and 81 and show a sliver of fill.
        int right = atZero ? left : Pos((W - 1) * (value - minValue) / range);
        // Drawing from the right mirrors both edges: 50 and 76 at W = 102 become 51 and 25, which
        // the swap below puts in order.
        if (start == sdRightBottom) {
            left = W - left - 1;
            right = W - right - 1;
        }
        if (right < left) std::swap(left, right);
        right = std::min(right, W - 1);
        g.Filled = Rect(left, 1, right, H - 1);
        // With a minimum above zero the line falls left of a bar drawn from the left. For 10 to
        // 110 at W = 102 it is at -10, and nothing is unfilled on that side.
        if (left > 0) g.Unfilled.push_back(Rect(1, 1, left, H - 1));
        if (right < W - 3) g.Unfilled.push_back(Rect(right, 1, W - 1, H - 1));
    } else {
        int top = Pos((H - 2) * -minValue / range);
        int bottom = atZero ? top : Pos((H - 2) * (value - minValue) / range);
        if (start == sdRightBottom) {
            top = H - top - 1;
            bottom = H - bottom - 1;
        }
        if (bottom < top) std::swap(top, bottom);
        bottom = std::min(bottom, H - 1);
        g.Filled = Rect(1, top, W - 2, bottom);
        if (top > 0) g.Unfilled.push_back(Rect(1, 1, W - 2, top));
        if (bottom < H - 3) g.Unfilled.push_back(Rect(1, bottom, W - 2, H - 2));
    }
    return g;
}

} // namespace

TProgressGeometry ProgressGeometry(int width, int height, Extended minValue, Extended maxValue,
                                   Extended value, bool fullRange, TOrientation orientation,
                                   TStartDrawing start, bool picture) {
    const Extended range = maxValue - minValue;
    // Written as a negation so that a NaN range, for which every comparison is false, also ends up
    // here. A reversed range passes, because only its size is tested.
    if (!(std::fabs(range) >= EmptyRange)) {
        TProgressGeometry g;
        g.NoRange = true;
        g.Filled = Rect(0, 0, width, height);
        return g;
    }
    if (!std::isfinite(value)) {
        // No value: nothing filled, not even the mark of zero.
        TProgressGeometry g;
        g.NoValue = true;
        g.Unfilled = {Rect(0, 0, width - 1, height - 1)};
        return g;
    }
    if (fullRange) {
        // The filled share of the range, 0.25 for 25 in 0 to 100.
        const Extended part = (value - minValue) / range;
        return FullRangeGeometry(width, height, start == sdLeftTop ? part : 1 - part, orientation,
                                 start, picture);
    }
    return ZeroLineGeometry(width, height, minValue, range, value, orientation, start);
}

std::string ProgressText(TProgressText kind, Extended minValue, Extended maxValue, Extended value) {
    const Extended range = maxValue - minValue;
    // The same tests as in ProgressGeometry, so a bar without a range or a value has no text
    // either.
    if (!(std::fabs(range) >= EmptyRange) || !std::isfinite(value)) return "";
    switch (kind) {
    case TProgressText::ptReal:
        return FloatToStr(value);
    case TProgressText::ptPercentage:
        // Rounds halves to even and adds no percent sign: 1 in a range of 0 to 8 is 12.5 and gives
        // "12".
        return IntToStr(Pos(100 * (value - minValue) / range));
    default:
        return "";
    }
}

void TileFillPicture(TBitmap& fill, const TBitmap& picture, int count) {
    if (count < 1) return;
    // Each tile is a whole number of pixels wide: 60 pixels and 3 repetitions give tiles at 0, 20
    // and 40. The picture is stretched to the tile's width and the full height.
    const int tile = fill.Width() / count;
    for (int i = 0; i < count; ++i)
        fill.Canvas->StretchDraw(Rect(i * tile, 0, (i + 1) * tile, fill.Height()), &picture);
}

// ------------------------------------------------------------ the bar

TBitmapProgressBar::TBitmapProgressBar(TComponent* AOwner)
    : TGraphicControl(AOwner), FTextFont(std::make_unique<TFont>()) {
    SetBounds(Left(), Top(), 60, 20);
}

TBitmapProgressBar::~TBitmapProgressBar() = default;

void TBitmapProgressBar::Redraw() {
    // Paints at once instead of asking for a later paint, so a setter's effect is drawn before it
    // returns.
    Paint();
}

void TBitmapProgressBar::SetBorderColor(TColor value) {
    if (value == FBorderColor) return;
    FBorderColor = value;
    Redraw();
}

void TBitmapProgressBar::SetDrawBorder(bool value) {
    if (value == FDrawBorder) return;
    FDrawBorder = value;
    Redraw();
}

void TBitmapProgressBar::SetFillColor(TColor value) {
    // The two colours have to differ, or the filled part could not be told from the rest. Swapping
    // them takes a third colour in between.
    if (value == FFillColor || value == FNoFillColor) return;
    FFillColor = value;
    Redraw();
}

void TBitmapProgressBar::SetNoFillColor(TColor value) {
    if (value == FNoFillColor || value == FFillColor) return;
    FNoFillColor = value;
    Redraw();
}

void TBitmapProgressBar::SetFilename(const std::string& value) {
    if (value == FFilename) return;
    if (value.empty()) {
        // FFillBitmap may stay allocated; DrawTo uses it only while there is a file name.
        FFilename.clear();
        Redraw();
        return;
    }
    TBitmap picture;
    try {
        // Loaded into a local bitmap first, so a file that fails to load leaves the old name and
        // picture in use while the caller gets the exception.
        picture.LoadFromFile(value);
    } catch (...) {
        Redraw();
        throw;
    }
    FFilename = value;
    if (!FFillBitmap) FFillBitmap = std::make_unique<TBitmap>();
    FFillBitmap->SetSize(Width(), Height());
    TileFillPicture(*FFillBitmap, picture, FRepetitions);
    Redraw();
}

// Reads the file again, because only the tiled copy is kept and stretching that would repeat the
// tiling. Unlike SetFilename it swallows a failure, since it also runs from a mere resize.
void TBitmapProgressBar::Rebuild() {
    if (FFilename.empty()) return;
    TBitmap picture;
    try {
        picture.LoadFromFile(FFilename);
        if (!FFillBitmap) FFillBitmap = std::make_unique<TBitmap>();
        FFillBitmap->SetSize(Width(), Height());
        TileFillPicture(*FFillBitmap, picture, FRepetitions);
    } catch (const std::exception&) {
        // The file is gone or spoilt: the bar goes on in colours.
        FFilename.clear();
        FFillBitmap.reset();
    }
}

void TBitmapProgressBar::SetFullRange(bool value) {
    if (value == FFullRange) return;
    FFullRange = value;
    // A percentage is offered only with the full range; SetShowProgressText turns it down
    // otherwise. The field is written directly so that the bar is painted once.
    if (!value && FShowProgressText == TProgressText::ptPercentage)
        FShowProgressText = TProgressText::ptNone;
    Redraw();
}

void TBitmapProgressBar::SetMaxValue(Extended value) {
    if (value == FMaxValue) return;
    FMaxValue = value;
    Redraw();
}

void TBitmapProgressBar::SetMinValue(Extended value) {
    if (value == FMinValue) return;
    FMinValue = value;
    Redraw();
}

void TBitmapProgressBar::SetValue(Extended value) {
    // NaN never equals itself, so without the second test setting it again would repaint each
    // time.
    if (value == FValue || (std::isnan(value) && std::isnan(FValue))) return;
    // NaN is stored as it is and means no value. Infinities fail the range test and become the
    // nearer limit.
    if (std::isnan(value) || (value >= FMinValue && value <= FMaxValue))
        FValue = value;
    else
        FValue = value < FMinValue ? FMinValue : FMaxValue;
    Redraw();
}

void TBitmapProgressBar::SetNumberOfRepetitions(uint16_t value) {
    // Staying below the width keeps each tile at least one pixel wide.
    if (value == FRepetitions || value < 1 || value >= Width()) return;
    FRepetitions = value;
    Rebuild();
    Redraw();
}

void TBitmapProgressBar::SetOrientation(TOrientation value) {
    if (value == FOrientation) return;
    FOrientation = value;
    Redraw();
}

void TBitmapProgressBar::SetShowProgressText(TProgressText value) {
    if (value == FShowProgressText) return;
    if (value != TProgressText::ptPercentage || FFullRange) FShowProgressText = value;
    Redraw();
}

void TBitmapProgressBar::SetStartDrawing(TStartDrawing value) {
    if (value == FStartDrawing) return;
    FStartDrawing = value;
    Redraw();
}

void TBitmapProgressBar::SetTextFont(const TFont& value) {
    FTextFont->Assign(value);
    if (FShowProgressText != TProgressText::ptNone) Redraw();
}

void TBitmapProgressBar::SetWidth(int value) {
    if (value == Width()) return;
    SetBounds(Left(), Top(), value, Height());
    Redraw();
}

void TBitmapProgressBar::SetHeight(int value) {
    if (value == Height()) return;
    SetBounds(Left(), Top(), Width(), value);
    Redraw();
}

void TBitmapProgressBar::BoundsChanged(bool moved, bool sized) {
    // Done before the base class call, so that a repaint from there finds a bitmap of the new
    // size. A plain move does not reload the file.
    if (sized) Rebuild();
    TGraphicControl::BoundsChanged(moved, sized);
}

void TBitmapProgressBar::DrawTo(TCanvas* canvas) {
    const int W = Width(), H = Height();
    const bool picture = !FFilename.empty() && FFillBitmap;
    const TProgressGeometry g = ProgressGeometry(W, H, FMinValue, FMaxValue, FValue, FFullRange,
                                                 FOrientation, FStartDrawing, picture);
    canvas->Pen->Style = psSolid;
    canvas->Pen->Width = 1;
    canvas->Pen->Color = FFillColor;
    canvas->Brush->Color = FFillColor;
    canvas->Brush->Style = bsSolid;
    if (g.NoRange) {
        // An empty range fills the whole bar and outlines it whatever FDrawBorder says; no text
        // follows.
        canvas->Rectangle(g.Filled);
        canvas->Pen->Color = FBorderColor;
        canvas->Brush->Style = bsClear;
        canvas->Rectangle(g.Filled);
        return;
    }
    if (g.NoValue) {
        // nothing filled
    } else if (picture) {
        // Source and target are the same rectangle, so a growing value uncovers more of a picture
        // that stays in place.
        canvas->CopyRect(g.Filled, FFillBitmap->Canvas, g.Filled);
    } else {
        canvas->Rectangle(g.Filled);
    }
    canvas->Pen->Color = FNoFillColor;
    canvas->Brush->Color = FNoFillColor;
    for (const TRect& r : g.Unfilled)
        canvas->Rectangle(r);
    if (FDrawBorder) {
        canvas->Pen->Color = FBorderColor;
        // A clear brush leaves what is already drawn inside the border.
        canvas->Brush->Style = bsClear;
        canvas->Rectangle(0, 0, W, H);
    }
    const std::string text = ProgressText(FShowProgressText, FMinValue, FMaxValue, FValue);
    if (text.empty()) return;
    canvas->Font->Assign(*FTextFont);
    const TSize size = canvas->TextExtent(text);
    // Centred both ways: a text 20 pixels wide in a bar of 60 starts at 20.
    canvas->TextOut((W - size.cx) / 2, (H - size.cy) / 2, text);
}

void TBitmapProgressBar::Paint() {
    if (Visible()) DrawTo(Canvas());
}

} // namespace kardeno
