// The metafile.
#include "platform/metafile.h"

#include "platform/bitmap.h"
#include "platform/painter.h"

#include <algorithm>
#include <cmath>

namespace kardeno {

namespace {

// The kind of a recorded call. It decides which fields of TCall carry a meaning, and Play has a
// branch for each value, so a new kind needs an override that records it and a case that replays
// it.
enum class TOp : uint8_t {
    MoveTo,
    LineTo,
    Polyline,
    Polygon,
    Rectangle,
    FillRect,
    FrameRect,
    RoundRect,
    Ellipse,
    Arc,
    TextOut,
    TextRect,
    SetPixel,
    StretchDraw,
    Draw,
};

// The drawing state of a call.
struct TState {
    TColor PenColor = clBlack;
    int PenWidth = 1;
    TPenStyle PenStyle = psSolid;
    TPenMode PenMode = pmCopy;
    TColor BrushColor = clWhite;
    TBrushStyle BrushStyle = bsSolid;
    std::string FontName;
    // Both heights are kept because playback at the recorded size sets FontHeight unchanged, while
    // scaled playback works from FontPixels, which means the same whether the height was set
    // positive or negative.
    int FontHeight = 0; // as set (pixels; a positive one a cell height)
    int FontPixels = 0; // the character height drawn with
    TFontStyles FontStyle;
    TColor FontColor = clBlack;
    TCopyMode CopyMode = cmSrcCopy;
    bool bClipped = false; // a clip narrower than the surface
    TRect Clip;            // device pixels

    // Add uses this to detect a change of settings. Being defaulted, it covers a new field by
    // itself, but Add must also fill that field and Play must apply it.
    bool operator==(const TState&) const = default;
};

// One recorded call, with positions in the recording's device pixels. State indexes States; First
// indexes Points, Texts or Pictures depending on Op, and Count is set for polylines and polygons
// alone.
struct TCall {
    TOp Op = TOp::MoveTo;
    TArcKind Arc = TArcKind::Arc;
    uint32_t State = 0;
    TRect Box;
    TPoint A, B;
    int C1 = 0, C2 = 0;
    TColor Colour = clBlack;
    uint32_t First = 0; // points, texts or pictures
    uint32_t Count = 0;
};

} // namespace

// The canvas handed out by Begin. It paints nothing: each drawing override appends a TCall, and
// larger data goes into side lists that the call points into by index, so the lists must only grow
// while calls refer to them.
class TMetafile::TRecorder : public TCanvas {
public:
    TRecorder(int width, int height, int dpi, TCanvas* measure)
        : FWidth(width), FHeight(height), FDpi(dpi), FMeasure(measure) {
        // Text has to be measured while recording, so without a canvas from the caller the
        // recorder makes its own. A canvas passed in is not owned and must stay alive as long as
        // text may be measured here.
        if (!FMeasure) {
            FOwnMeasure = std::make_unique<TPainterCanvas>(nullptr);
            FMeasure = FOwnMeasure.get();
        }
        Font->SetPixelsPerInch(dpi);
    }
    const char* ClassName() const override { return "TMetafileCanvas"; }
    int PixelsPerInch() const override { return FDpi; }

    std::vector<TState> States;
    std::vector<TCall> Calls;
    std::vector<TPoint> Points;
    std::vector<std::string> Texts;
    std::vector<std::shared_ptr<TBitmap>> Pictures;

protected:
    TRect DeviceRect() const override { return TRect(0, 0, FWidth, FHeight); }

    void DoMoveTo(TPoint p) override {
        TCall& c = Add(TOp::MoveTo);
        c.A = ToDevice(p);
    }
    void DoLineTo(TPoint from, TPoint to) override {
        TCall& c = Add(TOp::LineTo);
        c.A = ToDevice(from);
        c.B = ToDevice(to);
    }
    void DoPolyline(const TPoint* points, int count) override {
        AddPoints(Add(TOp::Polyline), points, count);
    }
    void DoPolygon(const TPoint* points, int count) override {
        AddPoints(Add(TOp::Polygon), points, count);
    }
    void DoRectangle(const TRect& r) override { Add(TOp::Rectangle).Box = ToDevice(r); }
    void DoFillRect(const TRect& r) override { Add(TOp::FillRect).Box = ToDevice(r); }
    void DoFrameRect(const TRect& r) override { Add(TOp::FrameRect).Box = ToDevice(r); }
    void DoRoundRect(const TRect& r, int cornerWidth, int cornerHeight) override {
        TCall& c = Add(TOp::RoundRect);
        c.Box = ToDevice(r);
        c.C1 = cornerWidth;
        c.C2 = cornerHeight;
    }
    void DoEllipse(const TRect& r) override { Add(TOp::Ellipse).Box = ToDevice(r); }
    void DoArc(TArcKind kind, const TRect& r, TPoint start, TPoint end) override {
        TCall& c = Add(TOp::Arc);
        c.Arc = kind;
        c.Box = ToDevice(r);
        c.A = ToDevice(start);
        c.B = ToDevice(end);
    }
    void DoTextOut(int x, int y, const std::string& text) override {
        TCall& c = Add(TOp::TextOut);
        c.A = ToDevice(TPoint(x, y));
        AddText(c, text);
    }
    void DoTextRect(const TRect& r, int x, int y, const std::string& text) override {
        TCall& c = Add(TOp::TextRect);
        c.Box = ToDevice(r);
        c.A = ToDevice(TPoint(x, y));
        AddText(c, text);
    }
    // Measures with the recording's font and resolution rather than those of the measuring canvas,
    // whose font is overwritten and keeps the new settings afterwards.
    TSize DoTextExtent(const std::string& text) override {
        FMeasure->Font->SetPixelsPerInch(Font->PixelsPerInch());
        FMeasure->Font->Assign(*Font);
        return FMeasure->TextExtent(text);
    }
    // A recording holds calls and no pixels, so there is no colour to return.
    TColor DoGetPixel(int, int) override { return -1; }
    void DoSetPixel(int x, int y, TColor color) override {
        TCall& c = Add(TOp::SetPixel);
        c.A = ToDevice(TPoint(x, y));
        c.Colour = color;
    }
    void DoCopyRect(const TRect&, TCanvas*, const TRect&) override {}
    void DoStretchDraw(const TRect& dest, const TBitmap& bitmap) override {
        TCall& c = Add(TOp::StretchDraw);
        c.Box = ToDevice(dest);
        KeepPicture(c, bitmap);
    }
    void DoDraw(int x, int y, const TBitmap& bitmap) override {
        TCall& c = Add(TOp::Draw);
        c.A = ToDevice(TPoint(x, y));
        // The box is the bitmap at one device pixel per bitmap pixel, needed when playback scales.
        // A 16 by 16 bitmap at (10, 20) gets the box 10, 20, 26, 36.
        c.Box = TRect(c.A.X, c.A.Y, c.A.X + bitmap.Width(), c.A.Y + bitmap.Height());
        KeepPicture(c, bitmap);
    }

private:
    // Appends a call tied to the current settings. The reference points into Calls and is valid
    // only until the next Add, so callers fill it in at once.
    TCall& Add(TOp op) {
        TState s;
        s.PenColor = Pen->Color;
        s.PenWidth = Pen->Width;
        s.PenStyle = Pen->Style;
        s.PenMode = Pen->Mode;
        s.BrushColor = Brush->Color;
        s.BrushStyle = Brush->Style;
        s.FontName = Font->Name();
        s.FontHeight = Font->Height();
        s.FontPixels = Font->PixelSize();
        s.FontStyle = Font->Style();
        s.FontColor = Font->Color();
        s.CopyMode = CopyMode;
        s.Clip = DeviceClip();
        // A clip equal to the whole surface counts as none, so playback does not confine the
        // target to the recorded area for it.
        s.bClipped = s.Clip != DeviceRect();
        // Only the latest snapshot is compared. Switching from red to blue and back to red stores
        // three entries, not two.
        if (States.empty() || !(States.back() == s)) States.push_back(std::move(s));
        TCall& c = Calls.emplace_back();
        c.Op = op;
        c.State = static_cast<uint32_t>(States.size() - 1);
        return c;
    }
    // First is taken before the points are appended: with 5 points stored, a polyline of 3 gets
    // First 5 and Count 3. A negative count gives Count 0 and adds nothing.
    void AddPoints(TCall& c, const TPoint* points, int count) {
        c.First = static_cast<uint32_t>(Points.size());
        c.Count = static_cast<uint32_t>(std::max(count, 0));
        for (int i = 0; i < count; ++i)
            Points.push_back(ToDevice(points[i]));
    }
    // Stores a separate bitmap object, so playback does not depend on the caller's bitmap still
    // existing.
    void KeepPicture(TCall& c, const TBitmap& bitmap) {
        auto copy = std::make_shared<TBitmap>();
        copy->Assign(&bitmap);
        c.First = static_cast<uint32_t>(Pictures.size());
        Pictures.push_back(std::move(copy));
    }
    void AddText(TCall& c, const std::string& text) {
        c.First = static_cast<uint32_t>(Texts.size());
        Texts.push_back(text);
    }

    int FWidth;
    int FHeight;
    int FDpi;
    // Either the caller's canvas or the one held by FOwnMeasure; never deleted through this
    // pointer.
    TCanvas* FMeasure;
    std::unique_ptr<TPainterCanvas> FOwnMeasure;
};

TMetafile::TMetafile() = default;
TMetafile::~TMetafile() = default;

// Starts a new recording and discards the previous one, which makes a canvas from an earlier Begin
// invalid. The metafile owns the returned canvas. Sizes are raised to at least 1 because Play
// divides by them. No closing call is needed: Play replays whatever has been recorded so far.
TCanvas* TMetafile::Begin(int width, int height, int dpi, TCanvas* measure) {
    FWidth = std::max(width, 1);
    FHeight = std::max(height, 1);
    FRecorder = std::make_unique<TRecorder>(FWidth, FHeight, std::max(dpi, 1), measure);
    return FRecorder.get();
}

// Also destroys the canvas Begin returned. The zero sizes never reach the divisions in Play, which
// returns first when there is no recorder.
void TMetafile::Clear() {
    FRecorder.reset();
    FWidth = FHeight = 0;
}

// Changing the pen, brush or font alone records nothing, so such a recording is still empty.
bool TMetafile::Empty() const {
    return !FRecorder || FRecorder->Calls.empty();
}

size_t TMetafile::Count() const {
    return FRecorder ? FRecorder->Calls.size() : 0;
}

// Replays the calls with the recorded surface stretched onto dest. A 200 by 100 recording played
// to 10, 20, 410, 120 has sx 2 and sy 1, so point (50, 30) lands at (110, 50). The canvas must not
// be this metafile's own recorder, as that would append to the list being walked.
void TMetafile::Play(TCanvas* canvas, const TRect& dest) const {
    if (!canvas || Empty() || dest.IsEmpty()) return;
    const TRecorder& r = *FRecorder;
    const bool same = dest.Width() == FWidth && dest.Height() == FHeight;
    const double sx = static_cast<double>(dest.Width()) / FWidth;
    const double sy = static_cast<double>(dest.Height()) / FHeight;
    const auto X = [&](int x) {
        // Edges are rounded one by one, not widths, so boxes that touched still touch. At sx 1.5
        // the spans 0..1 and 1..2 become 0..2 and 2..3.
        return same ? dest.Left + x : dest.Left + static_cast<int>(std::lround(x * sx));
    };
    const auto Y = [&](int y) {
        return same ? dest.Top + y : dest.Top + static_cast<int>(std::lround(y * sy));
    };
    const auto At = [&](TPoint p) { return TPoint(X(p.X), Y(p.Y)); };
    const auto Box = [&](const TRect& b) {
        return TRect(X(b.Left), Y(b.Top), X(b.Right), Y(b.Bottom));
    };

    // The target's own state, given back at the end.
    TPen pen;
    pen.Assign(*canvas->Pen);
    TBrush brush;
    brush.Assign(*canvas->Brush);
    TFont font;
    font.SetPixelsPerInch(canvas->Font->PixelsPerInch());
    font.Assign(*canvas->Font);
    const TCopyMode copyMode = canvas->CopyMode;
    bool clipped = false;

    // Matches no index, so the first call always applies its settings.
    uint32_t applied = UINT32_MAX;
    const auto Apply = [&](uint32_t index) {
        if (index == applied) return;
        const TState& s = r.States[index];
        canvas->Pen->Color = s.PenColor;
        // Pens wider than 1 scale by the mean of both factors and stay at least 1: width 3 with sx
        // 2 and sy 1 gives 4.5, rounded to 5.
        canvas->Pen->Width =
            same || s.PenWidth <= 1
                ? s.PenWidth
                : std::max(1, static_cast<int>(std::lround(s.PenWidth * (sx + sy) / 2)));
        canvas->Pen->Style = s.PenStyle;
        canvas->Pen->Mode = s.PenMode;
        canvas->Brush->Color = s.BrushColor;
        canvas->Brush->Style = s.BrushStyle;
        canvas->Font->SetName(s.FontName);
        // The negative height asks for a character height, matching FontPixels: 13 pixels at sy
        // 1.5 become -20.
        canvas->Font->SetHeight(
            same ? s.FontHeight : -std::max(1, static_cast<int>(std::lround(s.FontPixels * sy))));
        canvas->Font->SetStyle(s.FontStyle);
        canvas->Font->SetColor(s.FontColor);
        canvas->CopyMode = s.CopyMode;
        // The clip persists on the canvas between calls, so going from a clipped to an unclipped
        // snapshot needs an explicit reset.
        if (s.bClipped) {
            canvas->SetClipRect(Box(s.Clip));
            clipped = true;
        } else if (clipped) {
            canvas->ResetClipRect();
            clipped = false;
        }
        applied = index;
    };

    std::vector<TPoint> points;
    for (const TCall& c : r.Calls) {
        Apply(c.State);
        switch (c.Op) {
        case TOp::MoveTo: {
            const TPoint p = At(c.A);
            canvas->MoveTo(p.X, p.Y);
            break;
        }
        case TOp::LineTo: {
            const TPoint from = At(c.A), to = At(c.B);
            // Moves only when the pen is elsewhere, so a chain of lines continues from point to
            // point. Both ends go through the same rounding and therefore meet exactly.
            if (canvas->PenPos() != from) canvas->MoveTo(from.X, from.Y);
            canvas->LineTo(to.X, to.Y);
            break;
        }
        case TOp::Polyline:
        case TOp::Polygon:
            points.clear();
            for (uint32_t i = 0; i < c.Count; ++i)
                points.push_back(At(r.Points[c.First + i]));
            if (c.Op == TOp::Polyline)
                canvas->Polyline(points);
            else
                canvas->Polygon(points);
            break;
        case TOp::Rectangle:
            canvas->Rectangle(Box(c.Box));
            break;
        case TOp::FillRect:
            canvas->FillRect(Box(c.Box));
            break;
        case TOp::FrameRect:
            canvas->FrameRect(Box(c.Box));
            break;
        case TOp::RoundRect: {
            const TRect b = Box(c.Box);
            // Corner measures are lengths, so they are scaled per axis without the offset of dest.
            const int cw = same ? c.C1 : static_cast<int>(std::lround(c.C1 * sx));
            const int ch = same ? c.C2 : static_cast<int>(std::lround(c.C2 * sy));
            canvas->RoundRect(b.Left, b.Top, b.Right, b.Bottom, cw, ch);
            break;
        }
        case TOp::Ellipse:
            canvas->Ellipse(Box(c.Box));
            break;
        case TOp::Arc: {
            const TRect b = Box(c.Box);
            const TPoint a = At(c.A), e = At(c.B);
            if (c.Arc == TArcKind::Arc)
                canvas->Arc(b.Left, b.Top, b.Right, b.Bottom, a.X, a.Y, e.X, e.Y);
            else if (c.Arc == TArcKind::Pie)
                canvas->Pie(b.Left, b.Top, b.Right, b.Bottom, a.X, a.Y, e.X, e.Y);
            else
                canvas->Chord(b.Left, b.Top, b.Right, b.Bottom, a.X, a.Y, e.X, e.Y);
            break;
        }
        case TOp::TextOut: {
            const TPoint p = At(c.A);
            // Only the anchor follows sx; the glyphs follow sy through the font height, so uneven
            // scaling does not stretch the text sideways.
            canvas->TextOut(p.X, p.Y, r.Texts[c.First]);
            break;
        }
        case TOp::TextRect: {
            const TPoint p = At(c.A);
            canvas->TextRect(Box(c.Box), p.X, p.Y, r.Texts[c.First]);
            break;
        }
        case TOp::SetPixel: {
            const TPoint p = At(c.A);
            canvas->SetPixels(p.X, p.Y, c.Colour);
            break;
        }
        case TOp::StretchDraw:
            canvas->StretchDraw(Box(c.Box), r.Pictures[c.First].get());
            break;
        case TOp::Draw:
            // At the recorded size the bitmap is drawn unscaled; otherwise it is stretched to the
            // box DoDraw computed.
            if (same)
                canvas->Draw(dest.Left + c.A.X, dest.Top + c.A.Y, r.Pictures[c.First].get());
            else
                canvas->StretchDraw(Box(c.Box), r.Pictures[c.First].get());
            break;
        }
    }

    // Needed only when the last snapshot applied had a clip; earlier ones were already reset in
    // Apply.
    if (clipped) canvas->ResetClipRect();
    canvas->Pen->Assign(pen);
    canvas->Brush->Assign(brush);
    canvas->Font->Assign(font);
    canvas->CopyMode = copyMode;
}

} // namespace kardeno
