// Bitmaps: a picture in memory with a canvas, Windows bitmap (BMP) files and
// the program's named image resources.
//
// BMP reading takes BI_RGB with 1, 4, 8, 16, 24 or 32 bits per pixel and
// BI_BITFIELDS with 16 or 32, bottom-up or top-down rows, and the old 12-byte
// core header. A file is outside input: every header field, the palette size
// and indices, the strides and the file length are checked before anything is
// read, pictures above 32768 pixels a side or with more than 256 MB of pixel
// data (in the file or decoded) are refused, and any fault raises
// EInvalidGraphic. A failed load leaves the bitmap as it was. Writing always
// gives 24 bits per pixel, bottom-up.
#pragma once

#include "platform/object.h"
#include "platform/raster.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

class QImage;

namespace kardeno {

enum TPixelFormat {
    pfDevice,
    pf1bit,
    pf4bit,
    pf8bit,
    pf15bit,
    pf16bit,
    pf24bit,
    pf32bit,
    pfCustom
};

class TBitmap : public TObject {
public:
    TBitmap();
    TBitmap(int width, int height);
    ~TBitmap() override;
    const char* ClassName() const override { return "TBitmap"; }

private:
    std::unique_ptr<QImage> FImage;
    std::unique_ptr<TRasterCanvas> FCanvas;

public:
    // The canvas on the bitmap's pixels; it stays the same object across
    // loads and resizes.
    TRasterCanvas* const Canvas;

    int Width() const;
    int Height() const;
    // Resizing keeps the picture at the top left; new pixels are white. While
    // either side is 0 the bitmap is empty.
    // EInvalidGraphic when the memory cannot be had.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetSize(int width, int height);
    bool Empty() const;
    // Kept for the program's use; the pixels are always 32-bit in memory and
    // files are always written with 24 bits.
    TPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat format) { FPixelFormat = format; }

    // The pixels (QImage::Format_RGB32).
    const QImage& Image() const { return *FImage; }
    // Replaces the picture with a copy of image converted to RGB32.
    void SetImage(const QImage& image);
    // Row y of the pixels, 0xFFRRGGBB each; EInvalidGraphic outside.
    uint32_t* ScanLine(int y);

    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;
    // Reads the rest of the stream as a BMP file.
    void LoadFromStream(std::istream& in);
    void SaveToStream(std::ostream& out) const;
    void LoadFromBytes(std::string_view bytes);
    std::string SaveToBytes() const;
    // A PNG or BMP image compiled in from res/ (see LoadResourceImage).
    void LoadFromResourceName(const std::string& name);
    // Copies the picture and pixel format; nullptr empties the bitmap.
    void Assign(const TBitmap* source);

    // Fired after the picture is replaced or resized (not for drawing).
    TNotifyEvent OnChange;

private:
    void Replace(const QImage& image, TPixelFormat format);
    TPixelFormat FPixelFormat = pfDevice;
    int FWidth = 0;  // kept apart from the image: a side may be 0 while the
    int FHeight = 0; // other is set, one property at a time
};

// Decodes a BMP file (rules above) into an RGB32 image; format (when given)
// receives the file's pixel format. EInvalidGraphic for anything unsound.
QImage DecodeBmp(std::string_view bytes, TPixelFormat* format = nullptr);
// A 24-bit bottom-up BMP file of image.
std::string EncodeBmp(const QImage& image);

// The image resource `name` from the program's res/ folder (compiled in under
// ":/res"): the name is looked up without regard to case, as given or with
// ".png" or ".bmp" added. PNG and BMP are decoded; the alpha channel of a PNG
// is kept. EResNotFound when there is no such resource, EInvalidGraphic when
// it cannot be decoded.
QImage LoadResourceImage(std::string_view name);
// Tests point the resource lookup at a directory ("" restores ":/res").
void SetResourceRootForTesting(const std::string& dir);

} // namespace kardeno
