// JPEG files of bitmaps through libjpeg: baseline (not progressive), the
// slow exact integer DCT, quality 0..100, colour (three components) or
// grayscale (one, libjpeg's own grey conversion). A libjpeg error comes back
// as EInvalidGraphic instead of ending the process.
#pragma once

#include "platform/object.h"

#include <string>

class QImage;

namespace kardeno {

class TBitmap;

// The JPEG file of an image.
std::string EncodeJpeg(const QImage& image, int quality, bool grayscale);

class TJPEGImage : public TObject {
public:
    TJPEGImage();
    ~TJPEGImage() override;
    const char* ClassName() const override { return "TJPEGImage"; }

    int CompressionQuality = 90;
    bool Grayscale = false;

    // Takes a copy of the bitmap's picture.
    void Assign(const TBitmap* bitmap);
    std::string SaveToBytes() const;
    // Written beside the target and renamed into place: a failure leaves no
    // partial file (EInOutError).
    void SaveToFile(const std::string& fileName) const;

private:
    struct TData;
    TData* FData;
};

} // namespace kardeno
