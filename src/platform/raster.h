// The raster canvas: draws at once into a QImage (RGB32).
#pragma once

#include "platform/graphics.h"

class QImage;

namespace kardeno {

class TRasterCanvas : public TCanvas {
public:
    explicit TRasterCanvas(QImage* image) : FImage(image) {}
    QImage* Image() const { return FImage; }

private:
    QImage* FImage;
};

} // namespace kardeno
