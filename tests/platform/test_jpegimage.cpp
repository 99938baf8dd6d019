// The JPEG writer, read back with libjpeg: baseline, quality 90's tables,
// one component in grey and three in colour; libjpeg's errors as exceptions.
#include "platform/bitmap.h"
#include "platform/jpegimage.h"
#include "platform/support_core.h"
#include "platform/support_jpeg.h"
#include "platform/sysutils.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

using namespace kardeno;
using namespace kardeno::test;

namespace {

// A gradient that stays within a byte: red reaches 39 * 6 = 234 and green 29 * 8 = 232.
QImage Colours() {
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, qRgb(x * 6, y * 8, 128));
    return image;
}

TEST(JpegImage, GreyHasOneComponentColourThreeBaselineAtQuality90) {
    const TJpegHeader grey = ReadJpegHeader(EncodeJpeg(Colours(), 90, true));
    EXPECT_EQ(grey.Components, 1);
    EXPECT_FALSE(grey.Progressive);
    // libjpeg scales its base tables by 200 - 2 * quality percent from quality 50 up. At 90 that
    // is 20 %, and 3.2 rounds to 3.
    EXPECT_EQ(grey.FirstLuminanceQuant, 3); // 16 x 20 %
    EXPECT_EQ(grey.Width, 40);
    EXPECT_EQ(grey.Height, 30);
    const TJpegHeader colour = ReadJpegHeader(EncodeJpeg(Colours(), 90, false));
    EXPECT_EQ(colour.Components, 3);
    EXPECT_FALSE(colour.Progressive);
    EXPECT_EQ(colour.FirstLuminanceQuant, 3);
    // At quality 50 the scale is 100 %, so the base value 16 comes through unchanged; this shows
    // that the quality argument has an effect.
    EXPECT_EQ(ReadJpegHeader(EncodeJpeg(Colours(), 50, false)).FirstLuminanceQuant, 16);
}

TEST(JpegImage, LibraryErrorsBecomeExceptions) {
    // Wider than the format allows: libjpeg refuses, the program goes on.
    QImage wide(65501, 1, QImage::Format_RGB32);
    wide.fill(0xFFFFFFFF);
    // libjpeg's limit is 65500 pixels a side, so this width is one too many.
    EXPECT_THROW(EncodeJpeg(wide, 90, false), EInvalidGraphic);
    // A null image has no pixels to encode and must raise the same exception type.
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
    // One component shows that Grayscale reaches the encoder through SaveToFile.
    EXPECT_EQ(ReadJpegHeader(ReadFileBytes(name)).Components, 1);
    const std::string missing = TempDir + "/no/such/dir/page.jpg";
    EXPECT_THROW(jpeg.SaveToFile(missing), Exception);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

} // namespace
