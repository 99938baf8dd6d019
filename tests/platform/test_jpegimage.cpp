// The JPEG writer, read back with libjpeg: baseline, quality 90's tables,
// one component in grey and three in colour; libjpeg's errors as exceptions.
#include "platform/bitmap.h"
#include "platform/jpegimage.h"
#include "platform/support_core.h"
#include "platform/sysutils.h"

#include <QImage>

#include <gtest/gtest.h>

#include <csetjmp>
#include <filesystem>

#include <jpeglib.h>

using namespace kardeno;
using namespace kardeno::test;

namespace {

struct THeader {
    int Components = 0;
    bool Progressive = true;
    int FirstLuminanceQuant = 0;
    int Width = 0, Height = 0;
};

THeader ReadHeader(const std::string& bytes) {
    THeader h;
    jpeg_decompress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    h.Components = info.num_components;
    h.Progressive = info.progressive_mode;
    h.FirstLuminanceQuant = info.quant_tbl_ptrs[0] ? info.quant_tbl_ptrs[0]->quantval[0] : 0;
    h.Width = static_cast<int>(info.image_width);
    h.Height = static_cast<int>(info.image_height);
    jpeg_destroy_decompress(&info);
    return h;
}

QImage Colours() {
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, qRgb(x * 6, y * 8, 128));
    return image;
}

TEST(JpegImage, GreyHasOneComponentColourThreeBaselineAtQuality90) {
    const THeader grey = ReadHeader(EncodeJpeg(Colours(), 90, true));
    EXPECT_EQ(grey.Components, 1);
    EXPECT_FALSE(grey.Progressive);
    EXPECT_EQ(grey.FirstLuminanceQuant, 3); // 16 x 20 %
    EXPECT_EQ(grey.Width, 40);
    EXPECT_EQ(grey.Height, 30);
    const THeader colour = ReadHeader(EncodeJpeg(Colours(), 90, false));
    EXPECT_EQ(colour.Components, 3);
    EXPECT_FALSE(colour.Progressive);
    EXPECT_EQ(colour.FirstLuminanceQuant, 3);
    EXPECT_EQ(ReadHeader(EncodeJpeg(Colours(), 50, false)).FirstLuminanceQuant, 16);
}

TEST(JpegImage, LibraryErrorsBecomeExceptions) {
    // Wider than the format allows: libjpeg refuses, the program goes on.
    QImage wide(65501, 1, QImage::Format_RGB32);
    wide.fill(0xFFFFFFFF);
    EXPECT_THROW(EncodeJpeg(wide, 90, false), EInvalidGraphic);
    EXPECT_THROW(EncodeJpeg(QImage(), 90, false), EInvalidGraphic);
}

class JpegFile : public CoreFixture {};

TEST_F(JpegFile, SavedThroughATemporaryFile) {
    TBitmap bitmap(16, 8);
    TJPEGImage jpeg;
    jpeg.Grayscale = true;
    jpeg.Assign(&bitmap);
    const std::string name = TempDir + "/page.jpg";
    jpeg.SaveToFile(name);
    EXPECT_EQ(ReadHeader(ReadFileBytes(name)).Components, 1);
    const std::string missing = TempDir + "/no/such/dir/page.jpg";
    EXPECT_THROW(jpeg.SaveToFile(missing), Exception);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

} // namespace
