# Run in res/ to redraw the voltmeter's tool-bar glyph PNGs (python3, no
# modules). One 16 x 16 cell each, transparent background.
import math
from glyphlib import Cell as _Cell, save as save_png

S = 16

K = (0, 0, 0, 255); R = (200, 30, 30, 255); B = (30, 60, 200, 255); G = (0, 150, 0, 255)
GR = (128, 128, 128, 255); W = (255, 255, 255, 255)

def Cell():
    return _Cell(S)

FONT = {
    'V': ['#...#', '#...#', '#...#', '#...#', '.#.#.', '.#.#.', '..#..'],
    'A': ['..#..', '.#.#.', '#...#', '#...#', '#####', '#...#', '#...#'],
    'O': ['.###.', '#...#', '#...#', '#...#', '.#.#.', '.#.#.', '##.##'],
    'C': ['.###.', '#...#', '#....', '#....', '#....', '#...#', '.###.'],
    'h': ['#....', '#....', '####.', '#...#', '#...#', '#...#', '#...#'],
    '2': ['.###.', '#...#', '....#', '...#.', '..#..', '.#...', '#####'],
}

def word(c, x, y, s, col):
    for ch in s:
        c.text(x, y, FONT[ch], col); x += 6

def coupling(c):  # a sine over a straight line: AC and DC
    c.poly([(1 + i, int(round(6 - 3 * math.sin(i / 13 * 2 * math.pi)))) for i in range(14)], K)
    c.line(1, 11, 14, 11, K); c.line(1, 13, 4, 13, K); c.line(6, 13, 9, 13, K); c.line(11, 13, 14, 13, K)

def reset(c):  # an arrow turning back to its start
    for a in range(40, 330, 6):
        r = math.radians(a)
        c.set(int(round(8 + 5 * math.cos(r))), int(round(8 - 5 * math.sin(r))), B)
    c.line(12, 4, 14, 1, B); c.line(12, 4, 15, 5, B)

def holdrun(c):  # run triangle and hold bars
    for y in range(3, 13):
        for x in range(1, 2 + (y - 3 if y <= 8 else 13 - y)): c.set(x, y, G)
    c.rect(9, 3, 10, 12, R, R); c.rect(13, 3, 14, 12, R, R)

def oneshot(c):  # a single pulse
    c.poly([(0, 12), (5, 12), (5, 3), (10, 3), (10, 12), (15, 12)], K)
    c.line(7, 6, 8, 6, R)

def printer(c):
    c.rect(4, 1, 11, 6, K, W); c.rect(1, 6, 14, 11, K, GR); c.rect(4, 10, 11, 14, K, W)
    c.line(6, 12, 9, 12, K)

def save(c):  # a disk
    c.rect(1, 1, 14, 14, K, B); c.rect(4, 1, 11, 5, K, W); c.rect(3, 9, 12, 14, K, W)
    c.line(9, 2, 9, 4, K)

def kind(letter):
    def draw(c):
        word(c, 5, 4, letter, K)
    return draw

def kind_ch2(c):
    word(c, 1, 4, 'C', K); c.text(7, 4, FONT['h'], K); c.text(12, 9, ['###', '..#', '###', '#..', '###'], K)

def ch2range(c):  # "Ch2" with a range bar
    word(c, 0, 1, 'C', K); c.text(6, 1, FONT['h'], K); word(c, 11, 1, '2', K)
    c.rect(1, 11, 14, 14, K, W); c.rect(2, 12, 8, 13, G, G)

for name, f in [('VOLT_COUPLING', coupling), ('VOLT_RESET', reset), ('VOLT_HOLDRUN', holdrun),
                ('VOLT_ONESHOT', oneshot), ('VOLT_PRINT', printer), ('VOLT_SAVE', save),
                ('VOLT_KIND_CH2', kind_ch2), ('VOLT_KIND_VOLT', kind('V')),
                ('VOLT_KIND_AMP', kind('A')), ('VOLT_KIND_OHM', kind('O')),
                ('VOLT_CH2RANGE', ch2range)]:
    c = Cell(); f(c); save_png(name, [c])
