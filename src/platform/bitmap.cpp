// Bitmaps, BMP files and image resources.
#include "platform/bitmap.h"

#include "platform/qtstring.h"
#include "platform/sysutils.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <istream>
#include <mutex>
#include <ostream>

// Resources live in the static platform library; registering them by hand
// keeps the linker from dropping them.
static void InitPlatformResources() {
    // The macro declares a function of Qt's generated resource code, so it has to be expanded
    // outside any namespace; that is why this wrapper stands before kardeno opens.
    Q_INIT_RESOURCE(resources);
}

namespace kardeno {

namespace {

constexpr uint64_t MaxPixelBytes = 256ull << 20; // in the file and decoded
constexpr int64_t MaxSide = 32768;
constexpr uint32_t MaxDataOffset = 16u << 20; // headers, palette, gaps
// The most of a file or stream a BMP read ever looks at.
constexpr size_t MaxBmpBytes = MaxDataOffset + MaxPixelBytes;

// Being noreturn lets DecodeBmp leave its header fields unset in the branch that calls this.
[[noreturn]] void Invalid(const std::string& why) {
    throw EInvalidGraphic("Invalid bitmap: " + why);
}

// Little-endian read without a bounds check: the caller must have checked that at + 1 is inside d.
// The casts stop a char of 0x80 or more from sign-extending into the upper bits.
uint16_t U16(std::string_view d, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(d[at]) |
                                 (static_cast<unsigned char>(d[at + 1]) << 8));
}
uint32_t U32(std::string_view d, size_t at) {
    return static_cast<uint32_t>(U16(d, at)) | (static_cast<uint32_t>(U16(d, at + 2)) << 16);
}

// Max is the component's largest value after the shift. It is 0 until MaskField fills it, and Get
// divides by it, so Get may only be called on a field that MaskField returned.
struct TMaskField {
    uint32_t Mask = 0;
    int Shift = 0;
    uint32_t Max = 0;
    // The component of a pixel value, scaled to 0..255.
    uint32_t Get(uint32_t v) const {
        // Adding Max / 2 rounds to nearest: with 5 bits (Max 31) a component of 16 gives (4080 +
        // 15) / 31 = 132, and 31 gives 255. The product is 64-bit because a mask may be up to 32
        // bits wide.
        return static_cast<uint32_t>((uint64_t((v & Mask) >> Shift) * 255 + Max / 2) / Max);
    }
};

// A colour mask must be one non-empty run of bits within the pixel.
TMaskField MaskField(uint32_t mask, int bpp) {
    // A zero mask has no lowest set bit, so the shift loop below would never find its end.
    if (mask == 0) Invalid("empty colour mask");
    // Shifting a 32-bit value by 32 is undefined, hence the bpp test first; at 32 bits no mask can
    // fall outside the pixel.
    if (bpp < 32 && (mask >> bpp) != 0) Invalid("colour mask outside the pixel");
    TMaskField f;
    f.Mask = mask;
    while (((mask >> f.Shift) & 1) == 0)
        ++f.Shift;
    uint32_t run = mask >> f.Shift;
    // A run of ones plus one shares no bit with the run: 0x1F & 0x20 is 0, while a gap as in 0x1D
    // gives 0x1D & 0x1E = 0x1C. All 32 bits set wraps to 0 and passes too.
    if ((run & (run + 1)) != 0) Invalid("colour mask not contiguous");
    f.Max = run;
    return f;
}

} // namespace

QImage DecodeBmp(std::string_view d, TPixelFormat* format) {
    const size_t size = d.size();
    // 18 bytes cover the 14-byte file header and the header size field at 14, the only fields read
    // before the size is checked again for the actual header.
    if (size < 18) Invalid("file too short");
    if (d[0] != 'B' || d[1] != 'M') Invalid("no BM signature");
    const uint32_t offBits = U32(d, 10);
    const uint32_t hdrSize = U32(d, 14);
    int64_t width, height;
    unsigned planes, bpp;
    uint32_t compression = 0, clrUsed = 0;
    size_t entrySize;
    bool topDown = false;
    // The core header holds unsigned 16-bit sides, so its rows are always bottom-up, and its
    // palette entries have three bytes instead of four.
    if (hdrSize == 12) {
        if (size < 14 + 12) Invalid("file too short");
        width = U16(d, 18);
        height = U16(d, 20);
        planes = U16(d, 22);
        bpp = U16(d, 24);
        entrySize = 3;
    } else if (hdrSize == 40 || hdrSize == 52 || hdrSize == 56 || hdrSize == 108 ||
               hdrSize == 124) {
        if (size < 14 + hdrSize) Invalid("file too short");
        // The sides are signed 32-bit values held in 64 bits, so negating even the lowest height
        // (-2147483648) is well defined; the range check below then refuses it.
        width = static_cast<int32_t>(U32(d, 18));
        height = static_cast<int32_t>(U32(d, 22));
        planes = U16(d, 26);
        bpp = U16(d, 28);
        compression = U32(d, 30);
        clrUsed = U32(d, 46);
        entrySize = 4;
        if (height < 0) {
            topDown = true;
            height = -height;
        }
    } else {
        Invalid("unsupported header size " + std::to_string(hdrSize));
    }
    if (planes != 1) Invalid("plane count not 1");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        Invalid("unsupported bit count " + std::to_string(bpp));
    if (compression != 0 && !(compression == 3 && (bpp == 16 || bpp == 32)))
        Invalid("unsupported compression " + std::to_string(compression));
    // Height is no longer negative here. A side of 0 is accepted and ends in a null image.
    if (width < 0 || width > MaxSide || height > MaxSide) Invalid("size out of range");

    // Colour masks: inside the larger headers, else right after the header.
    size_t afterHeader = 14 + hdrSize;
    TMaskField red, green, blue;
    if (compression == 3) {
        size_t at = 14 + 40;
        // The masks start at byte 54 either way. After a 40-byte header they are extra data that
        // pushes the palette and pixel limit on by 12; the larger headers already contain them.
        if (hdrSize == 40) {
            if (size < afterHeader + 12) Invalid("file too short for colour masks");
            afterHeader += 12;
        }
        red = MaskField(U32(d, at), static_cast<int>(bpp));
        green = MaskField(U32(d, at + 4), static_cast<int>(bpp));
        blue = MaskField(U32(d, at + 8), static_cast<int>(bpp));
        if ((red.Mask & green.Mask) || (red.Mask & blue.Mask) || (green.Mask & blue.Mask))
            Invalid("overlapping colour masks");
    } else if (bpp == 16) {
        // Uncompressed 16-bit pixels carry no masks and are read as 5-5-5 with the top bit
        // ignored.
        red = MaskField(0x7C00, 16), green = MaskField(0x03E0, 16), blue = MaskField(0x001F, 16);
    }

    // Palette.
    uint32_t colours[256] = {};
    size_t paletteCount = 0;
    size_t dataStart = afterHeader;
    if (bpp <= 8) {
        // A colour count of 0 means the full palette, 16 entries at 4 bits. A core-header file at
        // 4 bits with its pixels at 50 has (50 - 26) / 3 = 8 entries instead.
        uint64_t n = clrUsed ? clrUsed : (1u << bpp);
        // This also keeps the fill loop below inside colours, which has 256 entries.
        if (n > (1u << bpp)) Invalid("palette larger than the bit count allows");
        // The core header has no colour count: the palette fills the room
        // up to the pixels, at most the full count.
        if (hdrSize == 12 && offBits >= afterHeader)
            n = std::min<uint64_t>(n, (offBits - afterHeader) / entrySize);
        paletteCount = static_cast<size_t>(n);
        dataStart = afterHeader + paletteCount * entrySize;
        if (dataStart > size) Invalid("file too short for the palette");
        for (size_t i = 0; i < paletteCount; ++i) {
            size_t at = afterHeader + i * entrySize;
            auto c = [&](size_t k) {
                return static_cast<uint32_t>(static_cast<unsigned char>(d[at + k]));
            };
            // Entries are stored blue, green, red; a fourth byte, where there is one, is ignored
            // and alpha is set to 0xFF.
            colours[i] = 0xFF000000u | (c(2) << 16) | (c(1) << 8) | c(0);
        }
    }
    // A gap between the palette and the pixels is allowed, but pixels may not begin inside the
    // headers, masks or palette.
    if (offBits < dataStart || offBits > MaxDataOffset) Invalid("pixel data offset out of range");

    // Pixel data.
    const uint64_t stride = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
    const uint64_t h = static_cast<uint64_t>(height), w = static_cast<uint64_t>(width);
    // Both sizes count because they can differ widely: 32768 x 32768 at 1 bit takes 128 MB in the
    // file but 4 GB decoded. The products are 64-bit, as such values do not fit in 32.
    if (stride * h > MaxPixelBytes || w * h * 4 > MaxPixelBytes) Invalid("picture too large");
    // Rows are padded to 4 bytes (5 pixels at 24 bits take 16 bytes, not 15), and the last row's
    // padding must be present as well.
    if (offBits + stride * h > size) Invalid("file too short for its pixels");

    TPixelFormat pf = bpp == 1    ? pf1bit
                      : bpp == 4  ? pf4bit
                      : bpp == 8  ? pf8bit
                      : bpp == 16 ? (compression == 0 ? pf15bit : pf16bit)
                      : bpp == 24 ? pf24bit
                                  : pf32bit;
    QImage img;
    // With a side of 0 the image stays null; the row loop also tests w so that scanLine is not
    // called on it.
    if (w > 0 && h > 0) {
        img = QImage(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
        if (img.isNull()) Invalid("not enough memory for the picture");
    }
    const unsigned char* base = reinterpret_cast<const unsigned char*>(d.data());
    for (uint64_t r = 0; r < h && w > 0; ++r) {
        const unsigned char* src = base + offBits + r * stride;
        uint32_t* dst =
            reinterpret_cast<uint32_t*>(img.scanLine(static_cast<int>(topDown ? r : h - 1 - r)));
        switch (bpp) {
        case 1:
        case 4:
        case 8: {
            // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 gives shift 4 and x =
            // 1 gives shift 0, both from byte 0.
            const unsigned perByte = 8 / bpp, mask = (1u << bpp) - 1;
            for (uint64_t x = 0; x < w; ++x) {
                unsigned byte = src[x / perByte];
                unsigned shift = static_cast<unsigned>(8 - bpp * (x % perByte + 1));
                unsigned index = (byte >> shift) & mask;
                // A short palette leaves the rest of colours at 0, so a larger index would give a
                // pixel without the 0xFF top byte.
                if (index >= paletteCount) Invalid("palette index out of range");
                dst[x] = colours[index];
            }
            break;
        }
        case 16:
            for (uint64_t x = 0; x < w; ++x) {
                uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
                dst[x] = 0xFF000000u | (red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v);
            }
            break;
        case 24:
            for (uint64_t x = 0; x < w; ++x)
                dst[x] = 0xFF000000u | (uint32_t(src[3 * x + 2]) << 16) |
                         (uint32_t(src[3 * x + 1]) << 8) | src[3 * x];
            break;
        case 32:
            for (uint64_t x = 0; x < w; ++x) {
                const unsigned char* p = src + 4 * x;
                if (compression == 3) {
                    // The top byte is widened first, since shifting it as an int could run into
                    // the sign bit.
                    uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
                    dst[x] = 0xFF000000u | (red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v);
                } else {
                    dst[x] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
                }
            }
            break;
        }
    }
    // Written only on success; when decoding throws, the caller's variable keeps its value.
    if (format) *format = pf;
    return img;
}

// A null image gives a bare 54-byte file with both sides 0, which DecodeBmp reads back as a null
// image.
std::string EncodeBmp(const QImage& image) {
    QImage img = image.isNull() || image.format() == QImage::Format_RGB32
                     ? image
                     : image.convertToFormat(QImage::Format_RGB32);
    const uint32_t w = img.isNull() ? 0 : static_cast<uint32_t>(img.width());
    const uint32_t h = img.isNull() ? 0 : static_cast<uint32_t>(img.height());
    // Rounds the row up to a multiple of 4, as DecodeBmp expects: 5 pixels give (15 + 3) & ~3 =
    // 16.
    const uint64_t stride = (uint64_t(w) * 3 + 3) & ~uint64_t(3);
    const uint64_t dataSize = stride * h;
    // The zero fill supplies the row padding and the header fields that are not set below.
    std::string out(static_cast<size_t>(54 + dataSize), '\0');
    auto put16 = [&](size_t at, uint32_t v) {
        out[at] = static_cast<char>(v & 0xFF);
        out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<uint32_t>(54 + dataSize));
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    // A positive height marks the rows as bottom-up, which is why the loop below takes image row h
    // - 1 - y for file row y.
    put32(22, h);
    put16(26, 1);
    put16(28, 24);
    put32(30, 0);
    put32(34, static_cast<uint32_t>(dataSize));
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(img.constScanLine(int(h - 1 - y)));
        char* dst = out.data() + 54 + y * stride;
        for (uint32_t x = 0; x < w; ++x) {
            dst[3 * x] = static_cast<char>(src[x] & 0xFF);
            dst[3 * x + 1] = static_cast<char>((src[x] >> 8) & 0xFF);
            dst[3 * x + 2] = static_cast<char>((src[x] >> 16) & 0xFF);
        }
    }
    return out;
}

// ---------------------------------------------------------------- resources

namespace {
// Guards g_resRoot, which SetResourceRootForTesting may change while another thread looks up a
// resource.
std::mutex g_resMutex;
QString g_resRoot;

// Registers the compiled-in resources once, before the first lookup, and returns a copy of the
// root so that callers use it without holding the lock.
QString ResourceRoot() {
    static std::once_flag once;
    std::call_once(once, [] { InitPlatformResources(); });
    std::lock_guard<std::mutex> lock(g_resMutex);
    return g_resRoot.isEmpty() ? QStringLiteral(":/res") : g_resRoot;
}
} // namespace

void SetResourceRootForTesting(const std::string& dir) {
    std::lock_guard<std::mutex> lock(g_resMutex);
    g_resRoot = ToQString(dir);
}

// Matches the name against the directory's own entries instead of building a path from it, which
// makes the lookup case-blind on any file system.
QImage LoadResourceImage(std::string_view name) {
    QDir dir(ResourceRoot());
    QString wanted = ToQString(name).toLower();
    QString found;
    const QStringList entries = dir.entryList(QDir::Files, QDir::Name);
    // The suffix loop is the outer one, so an exact name wins over ".png", and ".png" over ".bmp",
    // wherever they stand in the listing. Among names that differ only in case, the first in
    // sorted order is taken.
    for (const QString& suffix : {QString(), QStringLiteral(".png"), QStringLiteral(".bmp")}) {
        for (const QString& e : entries)
            if (e.toLower() == wanted + suffix) {
                found = e;
                break;
            }
        if (!found.isEmpty()) break;
    }
    if (wanted.isEmpty() || found.isEmpty())
        throw EResNotFound("Resource " + std::string(name) + " not found");
    QFile file(dir.filePath(found));
    if (!file.open(QIODevice::ReadOnly))
        throw EResNotFound("Resource " + std::string(name) + " cannot be read");
    QByteArray bytes = file.readAll();
    // The content decides the decoder, not the extension: anything that does not start with "BM"
    // must be a PNG.
    if (bytes.startsWith("BM"))
        return DecodeBmp(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    QImage img;
    if (!img.loadFromData(bytes, "PNG"))
        throw EInvalidGraphic("Resource " + std::string(name) + " is not a PNG or BMP image");
    return img;
}

// ------------------------------------------------------------------ TBitmap

TBitmap::TBitmap()
    : FImage(std::make_unique<QImage>()), FCanvas(std::make_unique<TRasterCanvas>(FImage.get())),
      Canvas(FCanvas.get()) {}

// OnChange is still unset here, so the first sizing notifies nobody.
TBitmap::TBitmap(int width, int height) : TBitmap() {
    SetSize(width, height);
}

// Defined here because the header only declares QImage, and unique_ptr needs the complete type to
// delete it.
TBitmap::~TBitmap() = default;

int TBitmap::Width() const {
    return FWidth;
}
int TBitmap::Height() const {
    return FHeight;
}
// Tests the image, not the stored sides: a bitmap of 100 x 0 is empty although Width gives 100.
bool TBitmap::Empty() const {
    return FImage->isNull();
}

// On a new bitmap SetWidth(100) only stores 100 x 0; a following SetHeight(50) then allocates the
// 100 x 50 picture.
void TBitmap::SetWidth(int width) {
    SetSize(width, Height());
}
void TBitmap::SetHeight(int height) {
    SetSize(Width(), height);
}

// Builds the new picture aside and stores it only when complete, so a failed allocation leaves the
// bitmap unchanged. Setting a side to 0 drops the pixels, and growing again starts from white.
void TBitmap::SetSize(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    // An unchanged size returns early and does not fire OnChange.
    if (width == Width() && height == Height()) return;
    QImage img;
    if (width > 0 && height > 0) {
        img = QImage(width, height, QImage::Format_RGB32);
        if (img.isNull())
            throw EInvalidGraphic("Not enough memory for a bitmap of " + std::to_string(width) +
                                  " x " + std::to_string(height));
        img.fill(0xFFFFFFFFu);
        if (!FImage->isNull()) {
            // Only the area common to both sizes is copied; both images are RGB32, hence 4 bytes a
            // pixel.
            int cw = std::min(width, FImage->width()), ch = std::min(height, FImage->height());
            for (int y = 0; y < ch; ++y)
                std::memcpy(img.scanLine(y), FImage->constScanLine(y), size_t(cw) * 4);
        }
    }
    *FImage = img;
    FWidth = width;
    FHeight = height;
    // Fired last, so the handler sees the new picture and sizes.
    if (OnChange) OnChange(this);
}

void TBitmap::SetImage(const QImage& image) {
    Replace(image, pfDevice);
}

// The common path of loading, SetImage and Assign. It assigns into the existing QImage object and
// never swaps the pointer, because FCanvas was built on that address.
void TBitmap::Replace(const QImage& image, TPixelFormat format) {
    *FImage = image.isNull() || image.format() == QImage::Format_RGB32
                  ? image
                  : image.convertToFormat(QImage::Format_RGB32);
    FWidth = FImage->isNull() ? 0 : FImage->width();
    FHeight = FImage->isNull() ? 0 : FImage->height();
    FPixelFormat = format;
    if (OnChange) OnChange(this);
}

// The non-const scanLine first detaches pixels shared with another QImage, so writes through the
// pointer do not reach a copy made by Assign. The pointer does not outlast a resize or load.
uint32_t* TBitmap::ScanLine(int y) {
    if (y < 0 || y >= Height()) throw EInvalidGraphic("Scan line index out of range");
    return reinterpret_cast<uint32_t*>(FImage->scanLine(y));
}

void TBitmap::LoadFromBytes(std::string_view bytes) {
    TPixelFormat pf = pfDevice;
    QImage img = DecodeBmp(bytes, &pf); // raises before anything changes
    Replace(img, pf);
}

std::string TBitmap::SaveToBytes() const {
    return EncodeBmp(*FImage);
}

void TBitmap::LoadFromStream(std::istream& in) {
    std::string data;
    char buf[65536];
    // Stops an endless stream: the limit is checked before each block, so at most one buffer more
    // than MaxBmpBytes is read.
    while (data.size() < MaxBmpBytes) {
        in.read(buf, sizeof buf);
        // The last, partial read sets the stream's fail state but still delivers bytes, so the
        // count decides and not the state.
        if (in.gcount() <= 0) break;
        data.append(buf, static_cast<size_t>(in.gcount()));
    }
    LoadFromBytes(data);
}

void TBitmap::SaveToStream(std::ostream& out) const {
    std::string data = SaveToBytes();
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) throw EInvalidGraphic("Bitmap could not be written to the stream");
}

void TBitmap::LoadFromFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) RaiseInOutError(errno ? errno : ENOENT, fileName);
    LoadFromStream(in);
}

void TBitmap::SaveToFile(const std::string& fileName) const {
    // Encoded before the file is opened, since opening truncates it; if encoding throws, the old
    // file is still intact.
    std::string data = SaveToBytes();
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) RaiseInOutError(errno ? errno : EACCES, fileName);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Closing flushes the buffer, so the check after it also catches errors such as a full disk
    // that show only then.
    out.close();
    if (!out) RaiseInOutError(errno ? errno : EIO, fileName);
}

void TBitmap::LoadFromResourceName(const std::string& name) {
    QImage img = LoadResourceImage(name);
    if (img.hasAlphaChannel()) { // transparent parts show white
        QImage flat(img.size(), QImage::Format_RGB32);
        flat.fill(0xFFFFFFFFu);
        // ARGB32 is not premultiplied, so the colours still need the weighting by alpha that mix
        // does.
        QImage argb = img.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < flat.height(); ++y) {
            const QRgb* s = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            QRgb* t = reinterpret_cast<QRgb*>(flat.scanLine(y));
            for (int x = 0; x < flat.width(); ++x) {
                int a = qAlpha(s[x]);
                // Blends with white and rounds: black at alpha 128 gives (0 + 255 * 127 + 127) /
                // 255 = 127. Alpha 255 returns c itself and alpha 0 gives 255.
                auto mix = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
                t[x] = qRgb(mix(qRed(s[x])), mix(qGreen(s[x])), mix(qBlue(s[x])));
            }
        }
        img = flat;
    }
    // The format is recorded as 24-bit whatever depth the resource had, a BMP included.
    Replace(img, pf24bit);
}

void TBitmap::Assign(const TBitmap* source) {
    // Assigning a bitmap to itself does nothing, and OnChange does not fire; a null source does
    // fire it through Replace.
    if (source == this) return;
    if (!source) {
        Replace(QImage(), pfDevice);
        return;
    }
    Replace(*source->FImage, source->FPixelFormat);
}

} // namespace kardeno
