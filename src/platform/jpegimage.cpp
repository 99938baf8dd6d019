/*
 * Turns a QImage into the bytes of a JPEG file. EncodeJpeg packs the pixels into RGB rows, passes
 * them to Compress in a plain struct and turns a failure into EInvalidGraphic. Compress makes the
 * libjpeg calls in the order the library requires, and an error inside them leaves through
 * JumpOnError and longjmp, not as an exception. TJPEGImage keeps its own copy of a picture and
 * encodes it anew at each save.
 */
#include "platform/jpegimage.h"

#include "platform/bitmap.h"
#include "platform/sysutils.h"

#include <QImage>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace kardeno {

namespace {

// libjpeg reports errors through error_exit, which must not return: it jumps
// back into Compress, where no C++ object lives across the setjmp.
struct TJumpError {
    // Must stay the first member: libjpeg hands back only the address of Manager, and JumpOnError
    // casts that to the whole struct.
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

extern "C" void JumpOnError(j_common_ptr info) {
    auto* err = reinterpret_cast<TJumpError*>(info->err);
    (*info->err->format_message)(info, err->Message);
    std::longjmp(err->Jump, 1);
}

struct TJpegJob {
    const uint8_t* Rows = nullptr; // RGB, width x 3 bytes per row
    int Width = 0;
    int Height = 0;
    int Quality = 90;
    bool Grayscale = false;
    unsigned char* Out = nullptr;
    unsigned long OutSize = 0;
};

// Returns 0 on success, else the error text is in err.Message. Plain C state
// only between setjmp and the end.
int Compress(TJpegJob* job, TJumpError* err) {
    jpeg_compress_struct cinfo;
    cinfo.err = jpeg_std_error(&err->Manager);
    err->Manager.error_exit = JumpOnError;
    err->Message[0] = '\0';
    if (setjmp(err->Jump)) {
        jpeg_destroy_compress(&cinfo);
        return 1;
    }
    jpeg_create_compress(&cinfo);
    // As Out starts null, libjpeg allocates the output with malloc, which is why EncodeJpeg
    // releases it with free.
    jpeg_mem_dest(&cinfo, &job->Out, &job->OutSize);
    cinfo.image_width = static_cast<JDIMENSION>(job->Width);
    cinfo.image_height = static_cast<JDIMENSION>(job->Height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, job->Quality, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    // jpeg_set_defaults picks YCbCr for RGB input, so the switch to grey has to come after it.
    if (job->Grayscale) jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = static_cast<size_t>(job->Width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(job->Rows + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return 0;
}

} // namespace

std::string EncodeJpeg(const QImage& source, int quality, bool grayscale) {
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    if (image.width() <= 0 || image.height() <= 0)
        throw EInvalidGraphic("JPEG: the picture is empty");
    std::vector<uint8_t> rows(static_cast<size_t>(image.width()) * 3 *
                              static_cast<size_t>(image.height()));
    const size_t stride = static_cast<size_t>(image.width()) * 3;
    // QImage pads its scan lines to a multiple of four bytes, while Compress steps by width x 3. A
    // picture 5 pixels wide has 15 pixel bytes in a 16-byte line, so the padding is dropped row by
    // row.
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(image.constScanLine(y), stride, rows.data() + y * stride);
    TJpegJob job;
    job.Rows = rows.data();
    job.Width = image.width();
    job.Height = image.height();
    job.Quality = std::clamp(quality, 0, 100);
    job.Grayscale = grayscale;
    TJumpError err{};
    const int failed = Compress(&job, &err);
    std::string bytes;
    if (!failed && job.Out) bytes.assign(reinterpret_cast<const char*>(job.Out), job.OutSize);
    std::free(job.Out);
    if (failed) throw EInvalidGraphic(std::string("JPEG: ") + err.Message);
    return bytes;
}

struct TJPEGImage::TData {
    QImage Image;
};

TJPEGImage::TJPEGImage() : FData(new TData) {}

TJPEGImage::~TJPEGImage() {
    delete FData;
}

void TJPEGImage::Assign(const TBitmap* bitmap) {
    // copy() detaches the pixels, so later drawing on the bitmap does not show here. A null bitmap
    // empties the picture, and SaveToBytes then throws.
    FData->Image = bitmap ? bitmap->Image().copy() : QImage();
}

std::string TJPEGImage::SaveToBytes() const {
    return EncodeJpeg(FData->Image, CompressionQuality, Grayscale);
}

void TJPEGImage::SaveToFile(const std::string& fileName) const {
    WriteFileAtomic(fileName, SaveToBytes());
}

} // namespace kardeno
