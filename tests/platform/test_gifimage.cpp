// The GIF writer, read back by Qt's decoder: exact palettes come back pixel
// for pixel (2, 16 and 256 colours, odd widths, long runs through the
// 4,096-code reset); pictures of more colours dither onto the fixed palette
// and keep their local means.
#include "platform/bitmap.h"
#include "platform/gifimage.h"
#include "platform/support_core.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace kardeno;
using namespace kardeno::test;

namespace {

QImage Decode(const std::string& bytes) {
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, "gif");
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

// A picture of `colours` colours in a pattern that defeats long runs.
QImage Pattern(int w, int h, int colours, uint32_t seed = 7) {
    QImage image(w, h, QImage::Format_RGB32);
    uint32_t s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1103515245u + 12345u;
            const uint32_t i = (s >> 16) % static_cast<uint32_t>(colours);
            image.setPixel(x, y, 0xFF000000u | (i * 2654435761u & 0xFFFFFF));
        }
    return image;
}

void ExpectSamePixels(const QImage& a, const QImage& b) {
    ASSERT_EQ(a.size(), b.size());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            ASSERT_EQ(a.pixel(x, y) & 0xFFFFFF, b.pixel(x, y) & 0xFFFFFF) << x << "," << y;
}

TEST(GifImage, ExactPalettesComeBackPixelForPixel) {
    struct Case {
        int w, h, colours;
    } const cases[] = {{1, 1, 1}, {1, 7, 2}, {13, 9, 2}, {31, 17, 16}, {64, 64, 256}, {3, 200, 5}};
    for (const auto& c : cases) {
        const QImage image = Pattern(c.w, c.h, c.colours);
        const std::string gif = EncodeGif(image);
        ASSERT_EQ(gif.substr(0, 6), "GIF89a");
        EXPECT_EQ(gif.back(), ';');
        ExpectSamePixels(Decode(gif), image);
    }
}

TEST(GifImage, LongPicturesPassTheCodeTableReset) {
    // Enough varied pixels for several tables of 4,096 codes, at every
    // minimum code size from 2 to 8 bits.
    for (int colours : {3, 16, 200}) {
        const QImage image = Pattern(301, 211, colours, 99);
        ExpectSamePixels(Decode(EncodeGif(image)), image);
    }
    // One colour: very long runs.
    QImage flat(500, 400, QImage::Format_RGB32);
    flat.fill(0xFF336699);
    ExpectSamePixels(Decode(EncodeGif(flat)), flat);
}

TEST(GifImage, ManyColoursDitherOntoTheFixedPalette) {
    QImage image(96, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
            image.setPixel(x, y, qRgb(x * 255 / 95, y * 255 / 63, (x + y) * 255 / 158));
    const TIndexedPicture pic = IndexPicture(image);
    EXPECT_EQ(pic.Palette, FixedGifPalette());
    const QImage back = Decode(EncodeGif(pic));
    ASSERT_EQ(back.size(), image.size());
    const auto& palette = FixedGifPalette();
    for (int by = 0; by < 64; by += 16)
        for (int bx = 0; bx < 96; bx += 16) {
            long sum[2][3] = {};
            for (int y = by; y < by + 16; ++y)
                for (int x = bx; x < bx + 16; ++x) {
                    const QRgb a = image.pixel(x, y), b = back.pixel(x, y);
                    ASSERT_NE(std::find(palette.begin(), palette.end(), b & 0xFFFFFF),
                              palette.end());
                    sum[0][0] += qRed(a), sum[0][1] += qGreen(a), sum[0][2] += qBlue(a);
                    sum[1][0] += qRed(b), sum[1][1] += qGreen(b), sum[1][2] += qBlue(b);
                }
            for (int k = 0; k < 3; ++k)
                EXPECT_LE(std::abs(sum[0][k] - sum[1][k]) / 256, 8) << bx << "," << by << "," << k;
        }
}

class GifFile : public CoreFixture {};

TEST_F(GifFile, WrittenWholeOrNotAtAll) {
    TBitmap bitmap(20, 10);
    bitmap.Canvas->Brush->Color = clRed;
    bitmap.Canvas->FillRect(TRect(0, 0, 10, 10));
    TGIFImage gif;
    gif.Assign(&bitmap);
    const std::string name = TempDir + "/page.gif";
    gif.SaveToFile(name);
    std::ifstream in(name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, gif.SaveToBytes());
    ExpectSamePixels(Decode(bytes), bitmap.Image());
    // An unwritable place: an error, and no file left behind.
    const std::string missing = TempDir + "/no/such/dir/page.gif";
    EXPECT_THROW(gif.SaveToFile(missing), Exception);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

} // namespace
