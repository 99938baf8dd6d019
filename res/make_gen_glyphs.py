# Run in res/ to redraw the generator window's glyph PNGs (python3, no
# modules): the six signal-type buttons and the sweep button, one 14 x 14
# cell each (the buttons are 18 x 18).
import math, struct, zlib

S = 14

def png(path, w, h, px):
    raw = b''.join(b'\x00' + bytes(sum((px[y * w + x] for x in range(w)), ())) for y in range(h))
    def chunk(t, d):
        c = struct.pack('>I', len(d)) + t + d
        return c + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
    data += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data)

K = (0, 0, 0, 255); B = (20, 40, 170, 255); R = (190, 30, 30, 255)

class Cell:
    def __init__(self):
        self.p = [(0, 0, 0, 0)] * (S * S)
    def set(self, x, y, c):
        if 0 <= x < S and 0 <= y < S:
            self.p[y * S + x] = c
    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1: break
            e2 = 2 * err
            if e2 >= dy: err += dy; x0 += sx
            if e2 <= dx: err += dx; y0 += sy
    def poly(self, pts, c):
        for a, b in zip(pts, pts[1:]):
            self.line(a[0], a[1], b[0], b[1], c)

def axis(c):
    c.line(0, 7, 13, 7, (150, 150, 150, 255))

def sine(c):
    axis(c)
    c.poly([(x, int(round(7 - 5 * math.sin(x / 13 * 2 * math.pi)))) for x in range(14)], B)

def triangle(c):
    axis(c)
    c.poly([(0, 7), (3, 2), (10, 12), (13, 7)], B)

def square(c):
    axis(c)
    c.poly([(0, 12), (0, 2), (6, 2), (6, 12), (13, 12), (13, 2)], B)

def dc(c):
    axis(c)
    c.line(0, 3, 13, 3, B)
    c.line(0, 4, 13, 4, B)

def noise(c):
    axis(c)
    ys = [7, 3, 9, 5, 11, 2, 8, 10, 4, 12, 6, 3, 9, 7]
    c.poly(list(enumerate(ys)), B)

def file_(c):
    c.poly([(2, 0), (9, 0), (12, 3), (12, 13), (2, 13), (2, 0)], K)
    c.poly([(9, 0), (9, 3), (12, 3)], K)
    c.poly([(4, 9), (6, 5), (8, 10), (10, 6)], B)

def sweep(c):
    # A chirp: periods that shorten to the right.
    pts, phase = [], 0.0
    for x in range(14):
        pts.append((x, int(round(7 - 5 * math.sin(phase)))))
        phase += 0.25 + x * 0.09
    c.poly(pts, R)

for name, draw in [('GEN_SINE', sine), ('GEN_TRIANGLE', triangle), ('GEN_SQUARE', square),
                   ('GEN_DC', dc), ('GEN_NOISE', noise), ('GEN_FILE', file_), ('GEN_SWEEP', sweep)]:
    cell = Cell()
    draw(cell)
    png(name + '.png', S, S, cell.p)
