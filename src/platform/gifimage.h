// GIF files of bitmaps (GIF89a, one image, a global colour table).
//
// A picture of at most 256 distinct colours gets exactly those colours as its
// palette, so it comes back pixel for pixel; a picture of more colours is
// mapped to a fixed palette (the 6 x 6 x 6 colour cube and 40 greys) with
// Floyd-Steinberg error diffusion (7/16, 3/16, 5/16, 1/16). The pixels are LZW
// coded: minimum code size the palette's bits (at least 2), a clear code
// first, the code width growing as the table reaches 2^width, a clear and a
// fresh table at 4,096 codes, data in sub-blocks of at most 255 bytes.
#pragma once

#include "platform/object.h"

#include <cstdint>
#include <string>
#include <vector>

class QImage;

namespace kardeno {

class TBitmap;

// The palette and the pixels as palette indices.
struct TIndexedPicture {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Palette; // 0xRRGGBB, at most 256
    std::vector<uint8_t> Indices;  // Width x Height, row by row
};

// Exact palette for at most 256 colours, else the fixed palette dithered.
TIndexedPicture IndexPicture(const QImage& image);
// The fixed palette: the cube, then the greys.
const std::vector<uint32_t>& FixedGifPalette();
// LZW code of the indices with the given minimum code size (2..8), as the
// data sub-blocks of an image (without the minimum-code-size byte, with the
// block terminator).
std::string LzwEncode(const std::vector<uint8_t>& indices, int minCodeSize);
// The whole GIF file of an indexed picture / of an image.
std::string EncodeGif(const TIndexedPicture& picture);
std::string EncodeGif(const QImage& image);

class TGIFImage : public TObject {
public:
    const char* ClassName() const override { return "TGIFImage"; }
    // Takes the bitmap's picture.
    void Assign(const TBitmap* bitmap);
    std::string SaveToBytes() const;
    // Written beside the target and renamed into place: a failure leaves no
    // partial file (EInOutError).
    void SaveToFile(const std::string& fileName) const;

private:
    TIndexedPicture FPicture;
};

} // namespace kardeno
