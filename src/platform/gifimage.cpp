/*
 * Turns a picture into the bytes of a GIF file in two stages. IndexPicture reduces the image to a
 * palette plus one byte per pixel, and EncodeGif writes the header, the colour table and the LZW
 * data around that result. IndexPicture first tries an exact palette and falls back to dithering
 * onto the fixed one, whose index layout FixedGifPalette and NearestFixed must share. LzwEncode
 * chooses the codes and their widths, while TCodeWriter packs the bits and cuts them into blocks.
 * TGIFImage keeps just the indexed picture and encodes it afresh at each save.
 */
#include "platform/gifimage.h"

#include "platform/bitmap.h"
#include "platform/sysutils.h"

#include <QImage>

#include <algorithm>
#include <unordered_map>

namespace kardeno {

namespace {

constexpr int CubeLevels = 6;
constexpr int Greys = 40;

int CubeLevel(int v) {
    return (v * (CubeLevels - 1) + 127) / 255; // nearest of 0, 51, ..., 255
}

// Runs from 6 (i = 0) to 248 (i = 39). Black and white are left out because the cube already holds
// them.
int GreyValue(int i) {
    return (i + 1) * 255 / (Greys + 1);
}

// Per-channel tables of the nearest cube level and, by the mean of the
// channels, of the nearest grey: the same choices as computing them for
// every pixel, without the divisions.
struct TFixedTables {
    uint8_t Cube[256];
    uint8_t Grey[256];
    int GreyLevel[Greys];
    TFixedTables() {
        for (int v = 0; v < 256; ++v)
            Cube[v] = static_cast<uint8_t>(CubeLevel(v));
        for (int i = 0; i < Greys; ++i)
            GreyLevel[i] = GreyValue(i);
        for (int mean = 0; mean < 256; ++mean) {
            // The division gives a first guess that can be one step off, so the loop compares its
            // neighbours. For a mean of 10 the guess is grey 0 (value 6, 4 away), and grey 1
            // (value 12, 2 away) replaces it.
            int grey = std::clamp(mean * (Greys + 1) / 255 - 1, 0, Greys - 1);
            for (int i = std::max(0, grey - 1); i <= std::min(Greys - 1, grey + 1); ++i)
                if (std::abs(GreyValue(i) - mean) < std::abs(GreyValue(grey) - mean)) grey = i;
            Grey[mean] = static_cast<uint8_t>(grey);
        }
    }
};

const TFixedTables& FixedTables() {
    static const TFixedTables tables;
    return tables;
}

// The nearest colour of the fixed palette: the nearest cube colour or the
// nearest grey, whichever lies closer.
uint8_t NearestFixed(const TFixedTables& t, int r, int g, int b) {
    const int cr = t.Cube[r], cg = t.Cube[g], cb = t.Cube[b];
    const int cube = cr * 36 + cg * 6 + cb;
    const int grey = t.Grey[(r + g + b) / 3];
    const int gv = t.GreyLevel[grey];
    const int dr = cr * 51 - r, dg = cg * 51 - g, db = cb * 51 - b;
    const int cubeDistance = dr * dr + dg * dg + db * db;
    const int greyDistance = (gv - r) * (gv - r) + (gv - g) * (gv - g) + (gv - b) * (gv - b);
    return static_cast<uint8_t>(
        greyDistance < cubeDistance ? CubeLevels * CubeLevels * CubeLevels + grey : cube);
}

// Smallest width whose table holds the colours, never below 1: 2 colours give 1, 3 give 2, 256
// give 8.
int PaletteBits(size_t colours) {
    int bits = 1;
    while ((size_t{1} << bits) < colours)
        ++bits;
    return bits;
}

// Codes packed least significant bit first into 255-byte sub-blocks.
class TCodeWriter {
public:
    void Put(int code, int width) {
        // Fewer than 8 bits wait between calls, so even a 12-bit code brings the total to at most
        // 19 and fits the 32-bit buffer.
        FBits |= static_cast<uint32_t>(code) << FCount;
        FCount += width;
        while (FCount >= 8) {
            Byte(static_cast<uint8_t>(FBits & 0xFF));
            FBits >>= 8;
            FCount -= 8;
        }
    }
    std::string Finish() {
        // The last byte is filled up with zero bits.
        if (FCount > 0) Byte(static_cast<uint8_t>(FBits & 0xFF));
        FBits = 0;
        FCount = 0;
        // An empty block is not written, since its length byte of zero would read as the
        // terminator that follows. FOut is then moved out, so a writer serves for one stream.
        if (!FBlock.empty()) Flush();
        FOut.push_back('\0');
        return std::move(FOut);
    }

private:
    void Byte(uint8_t b) {
        FBlock.push_back(static_cast<char>(b));
        // The length goes in front of the data as a single byte, so a block must be flushed at
        // 255.
        if (FBlock.size() == 255) Flush();
    }
    void Flush() {
        FOut.push_back(static_cast<char>(FBlock.size()));
        FOut += FBlock;
        FBlock.clear();
    }
    uint32_t FBits = 0;
    int FCount = 0;
    std::string FBlock;
    std::string FOut;
};

} // namespace

const std::vector<uint32_t>& FixedGifPalette() {
    static const std::vector<uint32_t> palette = [] {
        std::vector<uint32_t> p;
        // Blue runs fastest, which makes the position r * 36 + g * 6 + b; the greys follow from
        // 216. NearestFixed computes its indices from this order, so the two must change together.
        for (int r = 0; r < CubeLevels; ++r)
            for (int g = 0; g < CubeLevels; ++g)
                for (int b = 0; b < CubeLevels; ++b)
                    p.push_back(static_cast<uint32_t>(r * 51) << 16 |
                                static_cast<uint32_t>(g * 51) << 8 | static_cast<uint32_t>(b * 51));
        for (int i = 0; i < Greys; ++i) {
            const uint32_t v = static_cast<uint32_t>(GreyValue(i));
            p.push_back(v << 16 | v << 8 | v);
        }
        return p;
    }();
    return palette;
}

TIndexedPicture IndexPicture(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    TIndexedPicture pic;
    pic.Width = image.width();
    pic.Height = image.height();
    const size_t count = static_cast<size_t>(pic.Width) * static_cast<size_t>(pic.Height);
    pic.Indices.resize(count);
    // Exact: every colour of the picture, by first appearance.
    std::unordered_map<uint32_t, uint8_t> seen;
    bool exact = true;
    for (int y = 0; y < pic.Height && exact; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < pic.Width; ++x) {
            // The top byte is dropped so that colours compare by RGB alone.
            const uint32_t c = row[x] & 0xFFFFFF;
            auto it = seen.find(c);
            if (it == seen.end()) {
                // Indices are bytes, so a 257th colour ends the exact attempt. What it left behind
                // does no harm: the palette is replaced and every index is rewritten below.
                if (seen.size() == 256) {
                    exact = false;
                    break;
                }
                it = seen.emplace(c, static_cast<uint8_t>(seen.size())).first;
                pic.Palette.push_back(c);
            }
            pic.Indices[static_cast<size_t>(y) * pic.Width + x] = it->second;
        }
    }
    if (exact) {
        // A picture without pixels still gets one palette entry, black.
        if (pic.Palette.empty()) pic.Palette.push_back(0);
        return pic;
    }
    // Dithered onto the fixed palette; the errors of a row go to the next.
    pic.Palette = FixedGifPalette();
    const TFixedTables& tables = FixedTables();
    const int w = pic.Width;
    // One spare pixel at each end lets the first and last columns spread errors sideways without a
    // bounds test, hence x + 1 in the offset. Errors are kept in sixteenths and divided only when
    // used.
    std::vector<int> err(static_cast<size_t>(w + 2) * 3, 0), next(err.size(), 0);
    for (int y = 0; y < pic.Height; ++y) {
        std::fill(next.begin(), next.end(), 0);
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t c = row[x];
            int v[3] = {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                        static_cast<int>(c & 0xFF)};
            const size_t e = static_cast<size_t>(x + 1) * 3;
            for (int k = 0; k < 3; ++k)
                v[k] = std::clamp(v[k] + err[e + k] / 16, 0, 255);
            const uint8_t index = NearestFixed(tables, v[0], v[1], v[2]);
            pic.Indices[static_cast<size_t>(y) * w + x] = index;
            const uint32_t p = pic.Palette[index];
            const int q[3] = {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                              static_cast<int>(p & 0xFF)};
            for (int k = 0; k < 3; ++k) {
                // The error is taken from the clamped value, so whatever the clamp cut off is not
                // passed on. A difference of 10 sends 70, 30, 50 and 10 sixteenths, 10 in total.
                const int d = v[k] - q[k];
                err[e + 3 + k] += d * 7;
                next[e - 3 + k] += d * 3;
                next[e + k] += d * 5;
                next[e + 3 + k] += d;
            }
        }
        std::swap(err, next);
    }
    return pic;
}

// Indices must be below 2^minCodeSize. For {1, 1, 1, 1} with size 2 the codes are 4 (clear), 1, 6,
// 1 and 5 (end): 6 stands for the pair 1, 1, and the end code takes 4 bits.
std::string LzwEncode(const std::vector<uint8_t>& indices, int minCodeSize) {
    const int clear = 1 << minCodeSize;
    const int eoi = clear + 1;
    TCodeWriter out;
    int width = minCodeSize + 1;
    int maxCode = eoi;
    // (prefix code << 8 | next index) -> code
    std::unordered_map<uint32_t, uint16_t> table;
    table.reserve(8192);
    out.Put(clear, width);
    if (indices.empty()) {
        out.Put(eoi, width);
        return out.Finish();
    }
    int current = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
        const uint8_t k = indices[i];
        const uint32_t key = static_cast<uint32_t>(current) << 8 | k;
        const auto it = table.find(key);
        if (it != table.end()) {
            current = it->second;
            continue;
        }
        out.Put(current, width);
        table.emplace(key, static_cast<uint16_t>(++maxCode));
        // The decoder makes each entry one code later than this loop, so the width grows when
        // maxCode reaches 2^width, not one entry earlier.
        if (maxCode >= (1 << width) && width < 12) ++width;
        if (maxCode == 4095) {
            // The clear code still goes out at the old width; only the codes after it start again
            // at the small one.
            out.Put(clear, width);
            table.clear();
            width = minCodeSize + 1;
            maxCode = eoi;
        }
        current = k;
    }
    out.Put(current, width);
    // The decoder adds one more entry on the last code before it reads the
    // end code.
    if (maxCode + 1 >= (1 << width) && width < 12) ++width;
    out.Put(eoi, width);
    return out.Finish();
}

std::string EncodeGif(const TIndexedPicture& pic) {
    const int bits = PaletteBits(pic.Palette.size());
    const int minCode = std::max(2, bits);
    std::string out = "GIF89a";
    auto word = [&out](int v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    word(pic.Width);
    word(pic.Height);
    // Global table flag, colour resolution and table size, the last two stored as bits - 1. With
    // 256 colours the byte is 0xF7.
    out.push_back(static_cast<char>(0x80 | (bits - 1) << 4 | (bits - 1)));
    out.push_back('\0'); // background
    out.push_back('\0'); // aspect
    // The table size is always a power of two, so unused places are filled with black.
    for (size_t i = 0; i < (size_t{1} << bits); ++i) {
        const uint32_t c = i < pic.Palette.size() ? pic.Palette[i] : 0;
        out.push_back(static_cast<char>((c >> 16) & 0xFF));
        out.push_back(static_cast<char>((c >> 8) & 0xFF));
        out.push_back(static_cast<char>(c & 0xFF));
    }
    out.push_back(',');
    word(0);
    word(0);
    word(pic.Width);
    word(pic.Height);
    // No local colour table and no interlacing.
    out.push_back('\0');
    out.push_back(static_cast<char>(minCode));
    out += LzwEncode(pic.Indices, minCode);
    out.push_back(';');
    return out;
}

std::string EncodeGif(const QImage& image) {
    return EncodeGif(IndexPicture(image));
}

void TGIFImage::Assign(const TBitmap* bitmap) {
    // A null bitmap empties the picture.
    FPicture = bitmap ? IndexPicture(bitmap->Image()) : TIndexedPicture{};
}

std::string TGIFImage::SaveToBytes() const {
    return EncodeGif(FPicture);
}

void TGIFImage::SaveToFile(const std::string& fileName) const {
    WriteFileAtomic(fileName, SaveToBytes());
}

} // namespace kardeno
