// The painter canvas: draws through a QPainter on any paint device, for
// printers, PDF files and previews. The geometry is that of the raster canvas
// (boxes cover x1..x2-1, shapes are built through the pixel centres, the same
// arcs and dash lengths), handed to Qt as vector shapes without antialiasing;
// pen modes other than pmCopy draw as pmCopy, and CopyRect, Draw and
// StretchDraw always copy. Pixels cannot be read (-1).
#pragma once

#include "platform/graphics.h"

#include <memory>

class QPainter;
class QPainterPath;

namespace kardeno {

class TFontCache;

class TPainterCanvas : public TCanvas {
public:
    // Draws with painter (not owned; active on its device, or nullptr, then
    // nothing is drawn). The canvas font takes the device's resolution.
    explicit TPainterCanvas(QPainter* painter);
    ~TPainterCanvas() override;
    const char* ClassName() const override { return "TPainterCanvas"; }

    QPainter* Painter() const { return FPainter; }
    // Another painter (a new page or document); drawing state stays, the font
    // takes the new device's resolution.
    void SetPainter(QPainter* painter);
    int PixelsPerInch() const override;

protected:
    TRect DeviceRect() const override;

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

private:
    bool Begin(); // saves the painter state and sets clip and origin
    void End();
    void ApplyPen(bool closedShape, int dashOffset);
    void ApplyBrush();
    void DrawShape(const QPainterPath& path, bool closed);
    void DrawText(const TRect* box, int x, int y, const std::string& text);

    QPainter* FPainter;
    std::unique_ptr<TFontCache> FFonts;
    int FDpi = 96;
};

} // namespace kardeno
