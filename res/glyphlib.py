# Drawing helpers shared by the glyph scripts in this folder (python3, no
# modules): a cell of RGBA pixels with lines, rectangles, circles, filled
# polygons and bitmap text, a greyed copy for the disabled state, and a
# PNG writer that puts cells side by side.
import math, struct, zlib

T = (0, 0, 0, 0)


def png(path, w, h, px):
    raw = b''.join(b'\x00' + bytes(sum((px[y * w + x] for x in range(w)), ())) for y in range(h))

    def chunk(t, d):
        c = struct.pack('>I', len(d)) + t + d
        return c + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)

    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
    data += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data)


class Cell:
    def __init__(self, w, h=None):
        self.w, self.h = w, (w if h is None else h)
        self.p = [T] * (self.w * self.h)

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.p[y * self.w + x] = c

    def rect(self, x0, y0, x1, y1, c, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if x in (x0, x1) or y in (y0, y1): self.set(x, y, c)
                elif fill: self.set(x, y, fill)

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
        for a, b in zip(pts, pts[1:]): self.line(a[0], a[1], b[0], b[1], c)

    def fill_poly(self, pts, c):
        for y in range(self.h):
            xs = []
            for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
                if (y0 <= y < y1) or (y1 <= y < y0):
                    xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(int(math.ceil(a)), int(b) + 1): self.set(x, y, c)

    def circle(self, cx, cy, r, c, fill=None):
        for y in range(self.h):
            for x in range(self.w):
                d = math.hypot(x - cx, y - cy)
                if abs(d - r) < 0.6: self.set(x, y, c)
                elif fill and d < r: self.set(x, y, fill)

    def text(self, x, y, rows, c):
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch == '#': self.set(x + i, y + j, c)


def disabled(cell, divisor=3, base=140):
    """A grey copy of the cell: the grey level of each opaque pixel, lightened."""
    out = Cell(cell.w, cell.h)
    for i, (r, g, b, a) in enumerate(cell.p):
        if a:
            v = int(0.3 * r + 0.59 * g + 0.11 * b) // divisor + base
            out.p[i] = (v, v, v, a)
    return out


def save(name, cells):
    """Writes name.png with the cells side by side (all of one height)."""
    w, h = sum(c.w for c in cells), cells[0].h
    px = []
    for y in range(h):
        for c in cells: px.extend(c.p[y * c.w:(y + 1) * c.w])
    png(name + '.png', w, h, px)
