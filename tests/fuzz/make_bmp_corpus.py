#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_bmp: tiny valid BMP files of every depth."""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "fuzz_bmp")


def bmp(width, height, bpp, rows, palette=(), compression=0, masks=None, header=40):
    """rows: the pixel rows in file order, unpadded bytes."""
    stride = (width * bpp + 31) // 32 * 4
    data = b"".join(r + b"\0" * (stride - len(r)) for r in rows)
    if header == 12:
        info = struct.pack("<IHHHH", 12, width, height, 1, bpp)
        pal = b"".join(struct.pack("<BBB", c & 0xFF, (c >> 8) & 0xFF, c >> 16) for c in palette)
    else:
        info = struct.pack("<IiiHHIIiiII", header, width, height, 1, bpp, compression,
                           len(data), 0, 0, len(palette), 0)
        extra = b""
        if masks is not None:
            extra = struct.pack("<III", *masks)
        if header > 40:
            info += (extra or b"\0" * 12) + b"\0" * (header - 52)
            extra = b""
        info += extra
        pal = b"".join(struct.pack("<I", c) for c in palette)
    off = 14 + len(info) + len(pal)
    return struct.pack("<2sIHHI", b"BM", off + len(data), 0, 0, off) + info + pal + data


FILES = {
    "1bit.bmp": bmp(5, 2, 1, [b"\xa8", b"\x50"], palette=(0x000000, 0xFFFFFF)),
    "4bit.bmp": bmp(3, 2, 4, [b"\x01\x20", b"\x21\x00"], palette=(0xFF0000, 0x00FF00, 0x0000FF)),
    "8bit.bmp": bmp(2, 2, 8, [b"\x00\x01", b"\x01\x00"], palette=(0x123456, 0xABCDEF)),
    "16bit555.bmp": bmp(2, 1, 16, [b"\x00\x7c\x1f\x00"]),
    "16bit565.bmp": bmp(2, 1, 16, [b"\xe0\x07\x00\xf8"], compression=3,
                        masks=(0xF800, 0x07E0, 0x001F)),
    "24bit.bmp": bmp(2, 2, 24, [b"\x01\x02\x03\x04\x05\x06", b"\x07\x08\x09\x0a\x0b\x0c"]),
    "32bit.bmp": bmp(1, 2, 32, [b"\x10\x20\x30\x00", b"\x40\x50\x60\x00"]),
    "32bitv4.bmp": bmp(1, 1, 32, [b"\x10\x20\x30\x00"], compression=3,
                       masks=(0xFF0000, 0xFF00, 0xFF), header=108),
    "topdown24.bmp": bmp(2, -2, 24, [b"\xff\x00\x00\x00\xff\x00", b"\x00\x00\xff\xff\xff\xff"]),
    "core8.bmp": bmp(2, 1, 8, [b"\x00\x01"], palette=(0x000000, 0xFFFFFF), header=12),
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, content in FILES.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(content)
