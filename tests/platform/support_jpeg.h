// What a JPEG file's header says, read back with libjpeg: component count,
// baseline or progressive, the first luminance quantiser and the size.
#pragma once

#include <string>

#include <cstdio>
#include <jpeglib.h>

namespace kardeno::test {

struct TJpegHeader {
    int Components = 0;
    bool Progressive = true;
    int FirstLuminanceQuant = 0;
    int Width = 0, Height = 0;
};

inline TJpegHeader ReadJpegHeader(const std::string& bytes) {
    TJpegHeader h;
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

} // namespace kardeno::test
