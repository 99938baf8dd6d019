// The raster canvas: draws at once into a QImage (format RGB32) with the
// program's own rasteriser. One-pixel lines and rectangles are plain integer
// code (Bresenham without the end pixel, vertical runs, clipped to the image
// and ClipRect); curves and wide pens go through an unantialiased QPainter
// coverage mask, and the pen mode is then applied to each covered pixel once.
#pragma once

#include "platform/graphics.h"

#include <functional>
#include <memory>

class QImage;

namespace kardeno {

class TFontCache;

class TRasterCanvas : public TCanvas {
public:
    // Draws into image (not owned; may be nullptr, then nothing is drawn).
    // An image of another format is converted to RGB32 in place.
    explicit TRasterCanvas(QImage* image);
    ~TRasterCanvas() override;
    const char* ClassName() const override { return "TRasterCanvas"; }

    QImage* Image() const { return FImage; }
    // Points the canvas at another image (after a resize, say); drawing state
    // (pen, brush, font, PenPos, clip, origin) stays.
    void SetImage(QImage* image);

    // One-pixel vertical runs, each the rows [Top, Bottom) of column X, for
    // callers that draw many at once (trace columns): the same pixels, pen
    // position and dash phase as MoveTo(X, Bottom - 1) and LineTo(X, Top - 1)
    // for each run in turn, and as many change notices (after the drawing);
    // runs with Top >= Bottom are left out.
    struct TColumnRun {
        int X, Top, Bottom;
    };
    void ColumnRuns(const TColumnRun* runs, int count);

    // Polygons keep the masks of their last few shapes, so that one drawn
    // again elsewhere (a digit read-out's segments) costs only the copy; off
    // for tests that compare with masks worked out afresh.
    static inline bool KeepPolygonMasks = true;

    // The union of the device areas drawn since the last ResetChangedRect,
    // for a window that blits its store after drawing.
    TRect ChangedRect() const { return FChanged; }
    void ResetChangedRect() { FChanged = TRect(); }
    // Called when a drawing makes the changed area non-empty (the first
    // drawing after a reset), after the area is recorded.
    std::function<void()> OnFirstChange;

protected:
    TRect DeviceRect() const override;
    const QImage* SourceImage() const override { return FImage; }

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
    bool Ready();
    TRect DeviceBox(const TRect& r) const;
    void Touch(const TRect& deviceArea);
    // Adds an area already within the image to the changed area.
    void MarkChanged(const TRect& deviceArea);
    enum class TShape { Ellipse, RoundRect, Arc, Pie, Chord };
    void DrawCurve(TShape shape, const TRect& r, int cornerWidth, int cornerHeight, TPoint start,
                   TPoint end);
    void DrawText(const TRect* box, int x, int y, const std::string& text);

    QImage* FImage;
    TRect FChanged;
    std::unique_ptr<TFontCache> FFonts;
};

} // namespace kardeno
