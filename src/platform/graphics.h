// Colours, pens, brushes, fonts and the canvas.
//
// TCanvas follows the GDI rules the program's drawing code was written for:
//
// - A box (x1, y1, x2, y2) covers the pixels x1..x2-1 and y1..y2-1. This holds
//   for Rectangle, FillRect, FrameRect, RoundRect, Ellipse, the bounding boxes of
//   Arc, Pie and Chord, CopyRect, TextRect and StretchDraw. Rectangle,
//   RoundRect, Ellipse, Arc, Pie and Chord put a box given the wrong way
//   round right first; FillRect, FrameRect and TextRect draw nothing for it;
//   CopyRect, Draw and StretchDraw mirror the picture. With a psClear pen the
//   brush fills the whole box.
// - LineTo draws from PenPos up to, but not including, its end point and moves
//   PenPos there. MoveTo(5, 7), LineTo(5, 6) sets (5, 7) only. Polyline draws
//   every joint once and leaves out the last point. Outlines of closed shapes
//   touch every pixel once, the corners too, so a shape drawn twice under
//   pmXor leaves the picture as it was.
// - The pen mode applies to lines, outlines and the brush fill of closed
//   shapes (a black brush under pmXor keeps the inside), not to FillRect,
//   FrameRect, text, Pixels, CopyRect, Draw or StretchDraw. XOR works on the
//   colour bits only: pixel ^= the pen colour's RGB.
// - Dashed styles apply to one-pixel pens and continue along a path (from
//   MoveTo over successive LineTo calls, around an outline): psDot 3 on 3 off,
//   psDash 18/6, psDashDot 9/6/3/6, psDashDotDot 9/3/3/3/3/3. The off pixels
//   stay untouched. Hatched brushes draw their lines and leave the gaps.
// - Arc, Pie and Chord run counter-clockwise from the radial through the start
//   point to the radial through the end point; equal radials give the whole
//   ellipse.
// - TextOut puts the top-left corner of the text cell at (x, y), fills the
//   text extent with the brush colour under a solid brush and moves PenPos to
//   (x + text width, y). TextRect clips the text to its box and fills the whole
//   box under a solid brush.
// - Pixels reads -1 outside the surface or the clip rectangle.
// - CopyRect, Draw and StretchDraw scale to nearest neighbour and combine
//   through CopyMode.
//
// Text needs a QGuiApplication (fonts); everything else works without one.
//
// Use: pens and brushes are plain fields (Canvas->Pen->Color = clRed); the
// font goes through accessors (Canvas->Font->SetSize(10)) because it reports
// its changes through OnChange.
#pragma once

#include "platform/object.h"
#include "platform/types.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QImage;

namespace kardeno {

class TBitmap;

// ------------------------------------------------------------------ colours

// 0x00BBGGRR. With the high bit set, the low byte is a system colour index.
using TColor = int32_t;

constexpr TColor RGB(int r, int g, int b) {
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(TColor c) {
    return c & 0xFF;
}
constexpr int GetGValue(TColor c) {
    return (c >> 8) & 0xFF;
}
constexpr int GetBValue(TColor c) {
    return (c >> 16) & 0xFF;
}

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor SystemColor(int index) {
    return static_cast<TColor>(0xFF000000u | static_cast<uint32_t>(index & 0xFF));
}
constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);

// A system colour (high bit set) resolves by its low byte through the
// program's fixed table; unknown indices and all text colours are black.
// Other values come back unchanged.
TColor ColorToRGB(TColor color);
// "clRed", "clBtnFace", ... for named colours, else "$00BBGGRR".
std::string ColorToString(TColor color);
// The reverse of ColorToString; also takes decimal and "$"/"0x" hex numbers.
bool IdentToColor(std::string_view text, TColor& color);
// EConvertError when the text is neither a colour name nor a number.
TColor StringToColor(std::string_view text);

// ------------------------------------------------------------ pens, brushes

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

// The sixteen binary raster operations of the pen (P) on the pixel (D).
enum TPenMode {
    pmBlack,       // 0
    pmWhite,       // 1
    pmNop,         // D
    pmNot,         // ~D
    pmCopy,        // P
    pmNotCopy,     // ~P
    pmMergePenNot, // P | ~D
    pmMaskPenNot,  // P & ~D
    pmMergeNotPen, // ~P | D
    pmMaskNotPen,  // ~P & D
    pmMerge,       // P | D
    pmNotMerge,    // ~(P | D)
    pmMask,        // P & D
    pmNotMask,     // ~(P & D)
    pmXor,         // P ^ D
    pmNotXor       // ~(P ^ D)
};

enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

class TPen : public TObject {
public:
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
    void Assign(const TPen& source);
    const char* ClassName() const override { return "TPen"; }
};

class TBrush : public TObject {
public:
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    void Assign(const TBrush& source);
    const char* ClassName() const override { return "TBrush"; }
};

// --------------------------------------------------------------------- fonts

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

class TFontStyles {
public:
    constexpr TFontStyles() = default;
    constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
        for (TFontStyle s : styles)
            FBits |= Bit(s);
    }
    constexpr bool Contains(TFontStyle s) const { return (FBits & Bit(s)) != 0; }
    constexpr TFontStyles& Include(TFontStyle s) {
        FBits |= Bit(s);
        return *this;
    }
    constexpr TFontStyles& Exclude(TFontStyle s) {
        FBits &= static_cast<uint8_t>(~Bit(s));
        return *this;
    }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr uint8_t Bits() const { return FBits; }
    friend constexpr bool operator==(TFontStyles, TFontStyles) = default;

private:
    static constexpr uint8_t Bit(TFontStyle s) { return static_cast<uint8_t>(1u << s); }
    uint8_t FBits = 0;
};

// The screen's pixels per inch (96 unless set); new fonts start with it.
int ScreenPixelsPerInch();
void SetScreenPixelsPerInch(int dpi);

// A font. Height < 0 is the character height in pixels (the em size), Height
// > 0 the cell height; Size is in points at PixelsPerInch, kept consistent
// with Height: Height = -round(Size * PixelsPerInch / 72). Every change fires
// OnChange. The name maps to an installed family through MapFontName.
class TFont : public TObject {
public:
    TFont();
    const char* ClassName() const override { return "TFont"; }

    const std::string& Name() const { return FName; }
    void SetName(const std::string& name);
    int Size() const;
    void SetSize(int points);
    int Height() const { return FHeight; }
    void SetHeight(int height);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles style);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    int Charset() const { return FCharset; } // kept, not used
    void SetCharset(int charset);
    // Changing the resolution keeps Height (the pixels), as the framework does.
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int dpi);
    // The character height in pixels that text is drawn with (-Height when
    // negative; for a positive cell height the font's own proportion decides).
    int PixelSize() const;

    // Copies name, style, colour, charset and height; when the resolutions
    // differ, the point size is kept instead of the pixels.
    void Assign(const TFont& source);
    // Counts changes, so that users can cache what they derive from the font.
    uint64_t Generation() const { return FGeneration; }

    TNotifyEvent OnChange;

private:
    void Changed();
    std::string FName = "MS Sans Serif";
    int FHeight = -11;
    TFontStyles FStyle;
    TColor FColor = clWindowText;
    int FCharset = 1;
    int FPixelsPerInch = 96;
    uint64_t FGeneration = 0;
};

// "Arial", "Arial Cyr", "MS Sans Serif", "System" give "Liberation Sans";
// "Courier New", "Courier New Cyr" give "Liberation Mono" (without regard to
// case); any other name is passed on unchanged.
std::string MapFontName(std::string_view name);

// ---------------------------------------------------------------- the canvas

// Raster operation codes of CopyRect, Draw and StretchDraw (S source, D
// destination). Others than these act as cmSrcCopy.
using TCopyMode = int32_t;
constexpr TCopyMode cmBlackness = 0x00000042;
constexpr TCopyMode cmDstInvert = 0x00550009;   // ~D
constexpr TCopyMode cmMergePaint = 0x00BB0226;  // ~S | D
constexpr TCopyMode cmNotSrcCopy = 0x00330008;  // ~S
constexpr TCopyMode cmNotSrcErase = 0x001100A6; // ~(S | D)
constexpr TCopyMode cmSrcAnd = 0x008800C6;      // S & D
constexpr TCopyMode cmSrcCopy = 0x00CC0020;     // S
constexpr TCopyMode cmSrcErase = 0x00440328;    // S & ~D
constexpr TCopyMode cmSrcInvert = 0x00660046;   // S ^ D
constexpr TCopyMode cmSrcPaint = 0x00EE0086;    // S | D
constexpr TCopyMode cmWhiteness = 0x00FF0062;

enum class TArcKind { Arc, Pie, Chord };

// The canvas: drawing state and the drawing operations. Coordinates are
// logical; Origin() is the device position of logical (0, 0). The back ends
// are TRasterCanvas (raster.h), TPainterCanvas (painter.h) and
// TRecordingCanvas (recordingcanvas.h).
class TCanvas : public TObject {
public:
    TCanvas();
    ~TCanvas() override;
    const char* ClassName() const override { return "TCanvas"; }

private:
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
    std::unique_ptr<TFont> FFont;

public:
    TPen* const Pen;
    TBrush* const Brush;
    TFont* const Font;
    TCopyMode CopyMode = cmSrcCopy;
    // Fired after every operation that may have changed pixels.
    TNotifyEvent OnChange;

    TPoint PenPos() const { return FPenPos; }
    void SetPenPos(TPoint p);
    // The clip rectangle in logical coordinates, within the surface.
    TRect ClipRect() const;
    // Limits drawing to r (logical coordinates); ResetClipRect lifts it.
    void SetClipRect(const TRect& r);
    void ResetClipRect();
    TPoint Origin() const { return FOrigin; }
    void SetOrigin(TPoint origin);
    // The surface's pixels per inch (the canvas font's resolution).
    virtual int PixelsPerInch() const;

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(const TPoint* points, int count);
    void Polyline(const std::vector<TPoint>& points);
    void Polygon(const TPoint* points, int count);
    void Polygon(const std::vector<TPoint>& points);
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r);
    void FillRect(const TRect& r);
    // A one-pixel frame in the brush colour.
    void FrameRect(const TRect& r);
    // x3, y3: width and height of the corner ellipses.
    void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& r);
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void TextOut(int x, int y, const std::string& text);
    void TextRect(const TRect& r, int x, int y, const std::string& text);
    int TextWidth(const std::string& text);
    int TextHeight(const std::string& text);
    TSize TextExtent(const std::string& text);
    TColor Pixels(int x, int y);
    void SetPixels(int x, int y, TColor color);
    void CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect);
    void Draw(int x, int y, const TBitmap* bitmap);
    void StretchDraw(const TRect& r, const TBitmap* bitmap);

protected:
    // The surface in device pixels (0, 0, width, height).
    virtual TRect DeviceRect() const = 0;
    // The clip rectangle in device coordinates, within DeviceRect().
    TRect DeviceClip() const;
    // Device coordinates of a logical point.
    // (Sums beyond the int range are held at its ends.)
    TPoint ToDevice(TPoint p) const;
    // A box in device coordinates, as given (not normalised).
    TRect ToDevice(const TRect& r) const;
    // The surface's pixels when they can be read (raster canvases), else
    // nullptr; used as a CopyRect source.
    virtual const QImage* SourceImage() const { return nullptr; }
    // Where the dash pattern stands on the current path.
    int DashPhase() const { return FDashPhase; }
    void SetDashPhase(int phase) { FDashPhase = phase; }
    void Changed();

    // The back end's operations, with the arguments as the caller gave them
    // (logical coordinates, boxes not yet normalised).
    virtual void DoMoveTo(TPoint) {}
    virtual void DoLineTo(TPoint from, TPoint to) = 0;
    virtual void DoPolyline(const TPoint* points, int count) = 0;
    virtual void DoPolygon(const TPoint* points, int count) = 0;
    virtual void DoRectangle(const TRect& r) = 0;
    virtual void DoFillRect(const TRect& r) = 0;
    virtual void DoFrameRect(const TRect& r) = 0;
    virtual void DoRoundRect(const TRect& r, int cornerWidth, int cornerHeight) = 0;
    virtual void DoEllipse(const TRect& r) = 0;
    virtual void DoArc(TArcKind kind, const TRect& r, TPoint start, TPoint end) = 0;
    virtual void DoTextOut(int x, int y, const std::string& text) = 0;
    virtual void DoTextRect(const TRect& r, int x, int y, const std::string& text) = 0;
    virtual TSize DoTextExtent(const std::string& text) = 0;
    virtual TColor DoGetPixel(int x, int y) = 0;
    virtual void DoSetPixel(int x, int y, TColor color) = 0;
    // A box the wrong way round mirrors the picture.
    virtual void DoCopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) = 0;
    virtual void DoStretchDraw(const TRect& dest, const TBitmap& bitmap) = 0;
    virtual void DoDraw(int x, int y, const TBitmap& bitmap);
    virtual void DoClipChanged() {}

    friend class TRasterCanvas;
    friend class TPainterCanvas;
    friend class TRecordingCanvas;

private:
    TPoint FPenPos;
    TPoint FOrigin;
    TRect FClip;
    bool FClipSet = false;
    int FDashPhase = 0;
};

// Normalises a box so that Left <= Right and Top <= Bottom.
TRect NormalizeRect(const TRect& r);
TRect IntersectRect(const TRect& a, const TRect& b);
TRect UnionRect(const TRect& a, const TRect& b);

} // namespace kardeno
