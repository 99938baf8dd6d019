// Bitmaps, BMP files and image resources.
#include <gtest/gtest.h>

#include "platform/bitmap.h"
#include "platform/sysutils.h"

#include <QImage>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

using namespace kardeno;

namespace {

// Tests how TBitmap reads, writes, resizes and finds resources. MakeBmp lays out a file byte by
// byte from a TBmpParts, so the decoder also meets files that TBitmap did not write, and Pixels
// turns the result into a plain list to compare. Damaged files come from the same builder, through
// changed parts or through bytes overwritten afterwards. The tests that write to disk use one
// directory per process and remove it at their end.
void Put16(std::string& s, size_t at, uint32_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}
// Low half first, as BMP fields are little-endian. It overwrites in place, so the string must
// already reach at + 4 bytes.
void Put32(std::string& s, size_t at, uint32_t v) {
    Put16(s, at, v & 0xFFFF);
    Put16(s, at + 2, v >> 16);
}

// A BMP file from its parts; rows are given in file order, unpadded.
struct TBmpParts {
    // Counts the info header without the 14-byte file header before it; 12 selects the core layout
    // with 16-bit sides.
    uint32_t HeaderSize = 40;
    int32_t Width = 1;
    // Negative for rows stored from the top down; the sign goes into the file as it is.
    int32_t Height = 1;
    uint16_t Bpp = 24;
    uint32_t Compression = 0;
    // Written as given and not derived from Palette, so a case has to keep the two in step itself.
    uint32_t ClrUsed = 0;
    std::vector<uint32_t> Palette; // 0x00RRGGBB
    // Either empty or three entries, since MakeBmp reads indexes 0 to 2.
    std::vector<uint32_t> Masks;   // R, G, B for BI_BITFIELDS
    // No row may be longer than the padded stride, or the padding length in MakeBmp would wrap
    // around.
    std::vector<std::string> Rows;
};

std::string MakeBmp(const TBmpParts& b) {
    // The header starts as zeros, so fields that are not set below, such as the image size, stay
    // zero.
    std::string h(14 + b.HeaderSize, '\0');
    h[0] = 'B', h[1] = 'M';
    Put32(h, 14, b.HeaderSize);
    // The core header has no compression or colour count, and its sides take two bytes instead of
    // four.
    if (b.HeaderSize == 12) {
        Put16(h, 18, uint32_t(b.Width));
        Put16(h, 20, uint32_t(b.Height));
        Put16(h, 22, 1);
        Put16(h, 24, b.Bpp);
    } else {
        Put32(h, 18, uint32_t(b.Width));
        Put32(h, 22, uint32_t(b.Height));
        Put16(h, 26, 1);
        Put16(h, 28, b.Bpp);
        Put32(h, 30, b.Compression);
        Put32(h, 46, b.ClrUsed);
    }
    std::string masks;
    if (!b.Masks.empty()) {
        std::string m(12, '\0');
        for (int i = 0; i < 3; ++i)
            Put32(m, size_t(4 * i), b.Masks[size_t(i)]);
        // Headers of 52 bytes or more hold the masks themselves, at 14 + 40 = 54; after a 40-byte
        // header they follow as a separate block before the palette.
        if (b.HeaderSize >= 52)
            h.replace(54, 12, m);
        else
            masks = m;
    }
    std::string pal;
    for (uint32_t c : b.Palette) {
        pal += char(c & 0xFF);
        pal += char((c >> 8) & 0xFF);
        pal += char((c >> 16) & 0xFF);
        // Core palettes have three-byte entries, the others four with a zero at the end.
        if (b.HeaderSize != 12) pal += '\0';
    }
    // Rows are rounded up to whole groups of 32 bits: 3 pixels of 1 bit take 4 bytes, 2 pixels of
    // 24 bits (48 bits) take 8.
    size_t stride = ((size_t(b.Width) * b.Bpp + 31) / 32) * 4;
    std::string data;
    for (const std::string& r : b.Rows)
        data += r + std::string(stride - r.size(), '\0');
    std::string file = h + masks + pal + data;
    // The file size and the pixel offset can only be filled in here, once the lengths of masks and
    // palette are known. Two 8-bit rows with two colours give offset 14 + 40 + 8 = 62 and size 70.
    Put32(file, 2, uint32_t(file.size()));
    Put32(file, 10, uint32_t(h.size() + masks.size() + pal.size()));
    return file;
}

// The pixels of a bitmap as 0xRRGGBB, row by row from the top.
std::vector<uint32_t> Pixels(const TBitmap& b) {
    std::vector<uint32_t> v;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            v.push_back(b.Image().pixel(x, y) & 0xFFFFFF);
    return v;
}

// A 2 x 2 bitmap: red, green / blue, white.
void FillTwoByTwo(TBitmap& b) {
    // The pixel at (1, 1) is not painted below: it is the white that SetSize gives to new pixels.
    b.SetSize(2, 2);
    b.Canvas->SetPixels(0, 0, clRed);
    b.Canvas->SetPixels(1, 0, clLime);
    b.Canvas->SetPixels(0, 1, clBlue);
}

// The process id keeps test programs that run side by side apart. Within one process the path is
// the same on each call, so whoever removes it removes it for later callers too, and they create
// it again here.
std::string TempDir() {
    auto dir =
        std::filesystem::temp_directory_path() / ("kardeno_bitmap_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir.string() + "/";
}

} // namespace

TEST(Bitmap, SavesTwoByTwoAs24BitBottomUp) {
    TBitmap b;
    FillTwoByTwo(b);
    std::string f = b.SaveToBytes();
    // 14 + 40 bytes of headers and two rows of 6 bytes padded to 8 make 70.
    ASSERT_EQ(f.size(), 70u);
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, f.data() + at, 4);
        return v;
    };
    // The casts to uint8_t stop a byte of 0x80 or more from being sign-extended into the upper
    // bits.
    auto u16 = [&](size_t at) { return uint32_t(uint8_t(f[at]) | (uint8_t(f[at + 1]) << 8)); };
    EXPECT_EQ(f.substr(0, 2), "BM");
    EXPECT_EQ(u32(2), 70u);
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 2u);
    EXPECT_EQ(u32(22), 2u);
    EXPECT_EQ(u16(26), 1u);
    EXPECT_EQ(u16(28), 24u);
    EXPECT_EQ(u32(30), 0u);
    // The image size counts the padding: 2 rows of 8 bytes.
    EXPECT_EQ(u32(34), 16u);
    // Bottom row first (blue, white), then the top row (red, green); B, G, R.
    EXPECT_EQ(f.substr(54), std::string("\xFF\x00\x00\xFF\xFF\xFF\x00\x00"
                                        "\x00\x00\xFF\x00\xFF\x00\x00\x00",
                                        16));
    TBitmap c;
    c.LoadFromBytes(f);
    EXPECT_EQ(c.Width(), 2);
    EXPECT_EQ(Pixels(c), Pixels(b));
    EXPECT_EQ(c.PixelFormat(), pf24bit);
}

TEST(Bitmap, ReadsEveryDepthAndRowOrder) {
    struct Case {
        const char* Name;
        TBmpParts Parts;
        // Bottom-up files list their rows the other way round from this. In the 1 bit case 0x40
        // starts with bits 010 and is the bottom row, 0xA0 starts with 101 and is the top one, so
        // the list begins white, black, white. Narrow channels widen to the full range: 0x7C00 in
        // 5-5-5 has red 31, which is expected as 0xFF.
        std::vector<uint32_t> Expected; // top row first
    } cases[] = {
        {"1 bit",
         {40, 3, 2, 1, 0, 0, {0x000000, 0xFFFFFF}, {}, {"\x40", "\xA0"}},
         {0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000}},
        {"4 bit, 3 colours",
         {40, 3, 1, 4, 0, 3, {0x112233, 0x445566, 0x778899}, {}, {"\x01\x20"}},
         {0x112233, 0x445566, 0x778899}},
        {"8 bit top-down",
         {40, 2, -2, 8, 0, 2, {0xFF0000, 0x00FF00}, {}, {std::string("\x00\x01", 2), "\x01\x01"}},
         {0xFF0000, 0x00FF00, 0x00FF00, 0x00FF00}},
        {"16 bit 5-5-5",
         {40, 2, 1, 16, 0, 0, {}, {}, {std::string("\x00\x7C\x1F\x00", 4)}},
         {0xFF0000, 0x0000FF}},
        {"16 bit 5-6-5",
         {40, 2, 1, 16, 3, 0, {}, {0xF800, 0x07E0, 0x001F}, {std::string("\xE0\x07\x00\xF8", 4)}},
         {0x00FF00, 0xFF0000}},
        {"24 bit",
         {40, 1, 2, 24, 0, 0, {}, {}, {"\x01\x02\x03", "\x04\x05\x06"}},
         {0x060504, 0x030201}},
        {"32 bit", {40, 1, 1, 32, 0, 0, {}, {}, {"\x10\x20\x30\x99"}}, {0x302010}},
        {"32 bit fields, V4 header",
         {108, 1, 1, 32, 3, 0, {}, {0xFF, 0xFF00, 0xFF0000}, {std::string("\x10\x20\x30\x00", 4)}},
         {0x102030}},
        {"core header",
         {12, 2, 1, 8, 0, 0, std::vector<uint32_t>(256, 0x0A0B0C), {}, {std::string(2, '\0')}},
         {0x0A0B0C, 0x0A0B0C}},
    };
    for (const Case& c : cases) {
        TBitmap b;
        b.LoadFromBytes(MakeBmp(c.Parts));
        EXPECT_EQ(Pixels(b), c.Expected) << c.Name;
    }
}

TEST(Bitmap, BadFilesRaiseAndLeaveTheBitmapAlone) {
    TBmpParts good{40, 2, 2, 8, 0, 2, {0xFF0000, 0x00FF00}, {}, {"\x01\x01", std::string(2, '\0')}};
    // Changes the parts before the file is built, so sizes and offsets still agree and only the
    // changed content is bad.
    auto mutated = [&](auto change) {
        TBmpParts s = good;
        change(s);
        return MakeBmp(s);
    };
    // Overwrites one field of a finished file, so the rest still describes the good bitmap; a
    // width of -2 given to MakeBmp would upset its own stride calculation. Planes and bit depth
    // are 16-bit fields and need wide = false, or the write would run into the next field.
    auto patched = [&](size_t at, uint32_t v, bool wide = true) {
        std::string f = MakeBmp(good);
        wide ? Put32(f, at, v) : Put16(f, at, v);
        return f;
    };
    struct Case {
        const char* Name;
        std::string File;
    } cases[] = {
        {"empty", ""},
        {"no signature", "XM" + MakeBmp(good).substr(2)},
        {"100000 x 100000", patched(18, 100000).replace(22, 4, std::string("\xA0\x86\x01\x00", 4))},
        {"width 40000", patched(18, 40000)},
        {"negative width", patched(18, uint32_t(-2))},
        {"height -40000", patched(22, uint32_t(-40000))},
        {"two planes", patched(26, 2, false)},
        {"7 bits", patched(28, 7, false)},
        {"RLE8", patched(30, 1)},
        {"bit fields on 8 bits", patched(30, 3)},
        {"header size 20", patched(14, 20)},
        {"palette index beyond the palette",
         mutated([](TBmpParts& s) { s.Rows[1] = std::string("\x00\x05", 2); })},
        {"300 colours", patched(46, 300)},
        {"pixels inside the header", patched(10, 20)},
        {"pixels beyond the end", patched(10, 200)},
        {"gapped mask", MakeBmp({40, 1, 1, 16, 3, 0, {}, {0x0F0F, 0x00F0, 0x0001}, {"\0\0"}})},
        {"overlapping masks",
         MakeBmp({40, 1, 1, 32, 3, 0, {}, {0xFF00, 0xFFF0, 0xFF}, {"\0\0\0\0"}})},
        {"empty mask", MakeBmp({40, 1, 1, 32, 3, 0, {}, {0, 0xFF00, 0xFF}, {"\0\0\0\0"}})},
        {"mask outside 16 bits",
         MakeBmp({40, 1, 1, 16, 3, 0, {}, {0x10000, 0xFF00, 0xFF}, {"\0\0"}})},
        {"more than 256 MB decoded",
         patched(18, 32768).replace(22, 4, std::string("\x00\x80\x00\x00", 4))},
    };
    TBitmap b;
    FillTwoByTwo(b);
    std::vector<uint32_t> before = Pixels(b);
    int changes = 0;
    // Attached after the fill, so that only the loads below are counted.
    b.OnChange = [&](TObject*) { ++changes; };
    for (const Case& c : cases) {
        EXPECT_THROW(b.LoadFromBytes(c.File), EInvalidGraphic) << c.Name;
        EXPECT_EQ(Pixels(b), before) << c.Name;
    }
    // Every truncation of a good file.
    std::string whole = MakeBmp(good);
    // From the empty file up to one byte short. Even the last cut, which loses only a padding byte
    // of the final row, must be refused.
    for (size_t n = 0; n < whole.size(); ++n)
        EXPECT_THROW(b.LoadFromBytes(whole.substr(0, n)), EInvalidGraphic) << n;
    EXPECT_EQ(Pixels(b), before);
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(changes, 0);
    // The uncut file loads, so the refusals above came from the cuts, and one load reports one
    // change.
    b.LoadFromBytes(whole);
    EXPECT_EQ(changes, 1);
}

TEST(Bitmap, FilesAndStreams) {
    std::string dir = TempDir();
    TBitmap b;
    FillTwoByTwo(b);
    b.SaveToFile(dir + "two.bmp");
    TBitmap c;
    c.LoadFromFile(dir + "two.bmp");
    EXPECT_EQ(Pixels(c), Pixels(b));

    std::stringstream ss;
    b.SaveToStream(ss);
    TBitmap d;
    d.LoadFromStream(ss);
    EXPECT_EQ(Pixels(d), Pixels(b));

    try {
        c.LoadFromFile(dir + "missing.bmp");
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, 2);
    }
    EXPECT_EQ(Pixels(c), Pixels(b));
    // The temporary stream closes at the end of this statement, so the two bytes are on disk
    // before the load.
    std::ofstream(dir + "short.bmp") << "BM";
    EXPECT_THROW(c.LoadFromFile(dir + "short.bmp"), EInvalidGraphic);
    EXPECT_THROW(b.SaveToFile(dir + "no/such/dir.bmp"), EInOutError);
    std::filesystem::remove_all(dir);
}

TEST(Bitmap, ResizingKeepsTheTopLeftAndWhitensTheRest) {
    TBitmap b;
    EXPECT_TRUE(b.Empty());
    // With a width but no height the bitmap still counts as empty, yet the 3 must be kept until
    // the height arrives.
    b.SetWidth(3); // one side at a time, as the properties are set
    EXPECT_TRUE(b.Empty());
    b.SetHeight(2);
    EXPECT_FALSE(b.Empty());
    EXPECT_EQ(b.Width(), 3);
    b.Canvas->Brush->Color = clRed;
    b.Canvas->FillRect(Rect(0, 0, 3, 2));
    b.SetSize(4, 3);
    EXPECT_EQ(Pixels(b), (std::vector<uint32_t>{0xFF0000, 0xFF0000, 0xFF0000, 0xFFFFFF, //
                                                0xFF0000, 0xFF0000, 0xFF0000, 0xFFFFFF, //
                                                0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}));
    b.Canvas->SetPixels(3, 2, clBlue); // the canvas follows the new pixels
    EXPECT_EQ(b.Image().pixel(3, 2), 0xFF0000FFu);
    // Shrinking keeps the top left pixel, which is still red.
    b.SetSize(1, 1);
    EXPECT_EQ(Pixels(b), std::vector<uint32_t>{0xFF0000});

    TBitmap c;
    c.Assign(&b);
    EXPECT_EQ(Pixels(c), Pixels(b));
    c.Canvas->SetPixels(0, 0, clLime); // a copy, not shared
    EXPECT_EQ(Pixels(b), std::vector<uint32_t>{0xFF0000});
    c.Assign(nullptr);
    EXPECT_TRUE(c.Empty());
    EXPECT_THROW(c.ScanLine(0), EInvalidGraphic);
}

TEST(Bitmap, ResourcesByNameWithoutCase) {
    std::string dir = TempDir() + "res/";
    std::filesystem::create_directories(dir);
    // The image needs an alpha channel, since the test compares how a bitmap and a plain image
    // treat the transparent pixel.
    QImage logo(3, 2, QImage::Format_ARGB32);
    logo.fill(0xFF00FF00u);
    logo.setPixel(0, 0, 0x00000000u); // transparent: white in a bitmap
    ASSERT_TRUE(logo.save(QString::fromStdString(dir + "Logo.PNG"), "PNG"));
    TBitmap arrow(2, 1);
    arrow.SaveToFile(dir + "arrow.bmp");
    // The root stays in force beyond this bitmap, so it is set back before the directory is
    // removed.
    SetResourceRootForTesting(dir);

    TBitmap b;
    b.LoadFromResourceName("logo");
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(Pixels(b)[0], 0xFFFFFFu);
    EXPECT_EQ(Pixels(b)[1], 0x00FF00u);
    b.LoadFromResourceName("LOGO.png");
    EXPECT_EQ(b.Height(), 2);
    // The image loader keeps the transparency that LoadFromResourceName turns into white.
    EXPECT_EQ(LoadResourceImage("logo").pixel(0, 0), 0x00000000u); // alpha kept
    b.LoadFromResourceName("Arrow");
    EXPECT_EQ(b.Width(), 2);
    EXPECT_THROW(b.LoadFromResourceName("nothing"), EResNotFound);
    EXPECT_THROW(b.LoadFromResourceName(""), EResNotFound);
    // Still the arrow's width: the failed lookups did not touch the bitmap.
    EXPECT_EQ(b.Width(), 2);

    SetResourceRootForTesting("");
    EXPECT_THROW(b.LoadFromResourceName("logo"), EResNotFound);
    std::filesystem::remove_all(dir);
}

// The fuzzer's seeds are all good files.
TEST(Bitmap, SeedCorpusDecodes) {
    // Counted because an empty directory would otherwise pass without decoding anything.
    int files = 0;
    for (const auto& e :
         std::filesystem::directory_iterator(KARDENO_SOURCE_DIR "/tests/fuzz/corpus/fuzz_bmp")) {
        std::ifstream in(e.path(), std::ios::binary);
        TBitmap b;
        EXPECT_NO_THROW(b.LoadFromStream(in)) << e.path();
        EXPECT_FALSE(b.Empty()) << e.path();
        ++files;
    }
    EXPECT_GE(files, 6);
}
