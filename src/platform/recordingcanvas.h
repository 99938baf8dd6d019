// A canvas that draws nothing and writes down every drawing call instead,
// with its arguments and the drawing state it would use, for tests of drawing
// code. One line per call; coordinates are the logical ones the caller gave,
// boxes as given (not normalised):
//
//   MoveTo(x,y)
//   LineTo(x,y) pen=P
//   Polyline((x,y),(x,y),...) pen=P
//   Polygon((x,y),(x,y),...) pen=P brush=B
//   Rectangle(x1,y1,x2,y2) pen=P brush=B
//   FillRect(x1,y1,x2,y2) brush=B
//   FrameRect(x1,y1,x2,y2) brush=B
//   RoundRect(x1,y1,x2,y2,x3,y3) pen=P brush=B
//   Ellipse(x1,y1,x2,y2) pen=P brush=B
//   Arc(x1,y1,x2,y2,x3,y3,x4,y4) pen=P
//   Pie(x1,y1,x2,y2,x3,y3,x4,y4) pen=P brush=B
//   Chord(x1,y1,x2,y2,x3,y3,x4,y4) pen=P brush=B
//   TextOut(x,y,"text") font=F brush=B
//   TextRect(x1,y1,x2,y2,x,y,"text") font=F brush=B
//   SetPixels(x,y,C)
//   CopyRect(x1,y1,x2,y2,SourceClass,x1,y1,x2,y2) copymode=M
//   Draw(x,y,WxH) copymode=M
//   StretchDraw(x1,y1,x2,y2,WxH) copymode=M
//   ClipRect(x1,y1,x2,y2) origin=(x,y)     (after SetClipRect, ResetClipRect, SetOrigin)
//
// where C is a colour as ColorToString writes it ("clRed", "$00123456"),
// P = C/width/style/mode ("clRed/1/psSolid/pmCopy"), B = C/style
// ("clWhite/bsSolid"), F = name/height/styles/C ("Arial/-13/BI/clBlack";
// styles are the letters B, I, U, S of the set or "-"), M the copy mode's
// name ("cmSrcCopy") or "$" and eight hex digits. Text is quoted with \" and
// \\ escaped and control characters as \n, \r, \t or \xHH.
//
// Text metrics are fixed so that layouts do not depend on installed fonts: a
// character is (PixelSize + 1) / 2 pixels wide, a line (PixelSize * 23 + 10) /
// 20 pixels high. Pixels reads back what SetPixels wrote, else -1.
#pragma once

#include "platform/graphics.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kardeno {

class TRecordingCanvas : public TCanvas {
public:
    // width x height: the pretended surface (ClipRect).
    explicit TRecordingCanvas(int width = 640, int height = 480);
    const char* ClassName() const override { return "TRecordingCanvas"; }

    const std::vector<std::string>& Lines() const { return FLines; }
    // All lines, each ended by "\n".
    std::string Text() const;
    void Clear() { FLines.clear(); }
    void SetSize(int width, int height);

protected:
    TRect DeviceRect() const override { return TRect(0, 0, FWidth, FHeight); }

    void DoMoveTo(TPoint p) override;
    void DoLineTo(TPoint from, TPoint to) override;
    void DoPolyline(const TPoint* points, int count) override;
    void DoPolygon(const TPoint* points, int count) override;
    void DoRectangle(const TRect& r) override;
    void DoFillRect(const TRect& r) override;
    void DoFrameRect(const TRect& r) override;
    void DoRoundRect(const TRect& r, int cornerWidth, int cornerHeight) override;
    void DoEllipse(const TRect& r) override;
    void DoArc(TArcKind kind, const TRect& r, TPoint start, TPoint end) override;
    void DoTextOut(int x, int y, const std::string& text) override;
    void DoTextRect(const TRect& r, int x, int y, const std::string& text) override;
    TSize DoTextExtent(const std::string& text) override;
    TColor DoGetPixel(int x, int y) override;
    void DoSetPixel(int x, int y, TColor color) override;
    void DoCopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) override;
    void DoStretchDraw(const TRect& dest, const TBitmap& bitmap) override;
    void DoDraw(int x, int y, const TBitmap& bitmap) override;
    void DoClipChanged() override;

private:
    void Log(std::string line) { FLines.push_back(std::move(line)); }
    std::string PenText() const;
    std::string BrushText() const;
    std::string FontText() const;
    std::string CopyModeText() const;

    int FWidth;
    int FHeight;
    std::vector<std::string> FLines;
    std::map<std::pair<int, int>, TColor> FPixels;
};

// Names used in the log.
const char* PenStyleName(TPenStyle style);
const char* PenModeName(TPenMode mode);
const char* BrushStyleName(TBrushStyle style);

} // namespace kardeno
