// A metafile: a drawing kept as the canvas calls that made it, with the pen,
// brush and font of each, to be drawn again on any canvas, as often as
// wanted and at any size, without the sources it was drawn from.
//
// Its canvas is a surface of Width x Height pixels that measures text as
// the measuring canvas given to Begin does (a printer's, say), so that a
// drawing laid out for a device is kept as that device would get it. Play
// draws the calls again through the target's own drawing: at the recorded
// size (dest as large as the surface) the target gets the very calls; scaled,
// every point, box and font height scales with dest and pens keep at least
// one pixel. Drawing beyond the surface is kept as drawn; a clip rectangle
// set while drawing is set on the target as well (and lifted afterwards).
// CopyRect from another canvas is not kept (there is no source to keep).
#pragma once

#include "platform/graphics.h"

#include <memory>
#include <string>
#include <vector>

namespace kardeno {

class TBitmap;

class TMetafile : public TObject {
public:
    TMetafile();
    ~TMetafile() override;
    const char* ClassName() const override { return "TMetafile"; }

    // Starts a new drawing on a surface of width x height pixels whose text
    // measures as on measure (nullptr: as on a printer, in the fonts' own
    // pixels); what was kept before is dropped. The canvas keeps the calls
    // until the next Begin or Clear; its font has the resolution dpi.
    TCanvas* Begin(int width, int height, int dpi, TCanvas* measure = nullptr);
    // Drops the drawing; the metafile is empty.
    void Clear();
    bool Empty() const;
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // The number of calls kept.
    size_t Count() const;

    // Draws the kept calls on canvas, the surface scaled into dest. The
    // canvas's pen, brush, font and copy mode are as before afterwards.
    void Play(TCanvas* canvas, const TRect& dest) const;

private:
    class TRecorder;
    std::unique_ptr<TRecorder> FRecorder;
    int FWidth = 0;
    int FHeight = 0;
};

} // namespace kardeno
