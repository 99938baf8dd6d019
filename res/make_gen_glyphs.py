# Run in res/ to redraw the generator window's glyph PNGs (python3, no
# modules): the six signal-type buttons and the sweep button, one 14 x 14
# cell each (the buttons are 18 x 18).
import math
from glyphlib import Cell as _Cell, save

S = 14

K = (0, 0, 0, 255); B = (20, 40, 170, 255); R = (190, 30, 30, 255)

def Cell():
    return _Cell(S)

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
    save(name, [cell])
