// Loads arbitrary bytes as a BMP file: it must either decode or raise
// EInvalidGraphic, never crash or read outside the input.
#include "platform/bitmap.h"
#include "platform/sysutils.h"

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input, so that any read past its end is caught.
    char* copy = static_cast<char*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(copy, data, size);
    kardeno::TBitmap bitmap(1, 1);
    try {
        bitmap.LoadFromBytes(std::string_view(copy, size));
        if (bitmap.Empty() != (bitmap.Width() == 0 || bitmap.Height() == 0)) std::abort();
        if (!bitmap.Empty() && bitmap.Image().format() != QImage::Format_RGB32) std::abort();
        // What was read must write and read back the same.
        kardeno::TBitmap again;
        again.LoadFromBytes(bitmap.SaveToBytes());
        if (again.Image() != bitmap.Image()) std::abort();
    } catch (const kardeno::EInvalidGraphic&) {
        if (bitmap.Width() != 1 || bitmap.Height() != 1) std::abort();
    }
    std::free(copy);
    return 0;
}
