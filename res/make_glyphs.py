# Run in res/ to redraw the launcher glyph PNGs (python3, no modules).
# Draws the launcher's button glyphs as PNG files (cells side by side: up,
# disabled).
import math
from glyphlib import Cell as _Cell, disabled as _disabled, save

S = 28  # cell size

def Cell():
    return _Cell(S)

K = (0, 0, 0, 255); W = (255, 255, 255, 255); G = (0, 200, 0, 255); DG = (0, 40, 0, 255)
Y = (240, 200, 0, 255); R = (200, 30, 30, 255); B = (30, 60, 200, 255); GR = (128, 128, 128, 255)

def screen(c):
    c.rect(2, 4, 25, 23, K, DG)
    for x in range(6, 24, 5):
        for y in range(6, 23, 2): c.set(x, y, (0, 90, 0, 255))

def scope(c):
    screen(c)
    c.poly([(3 + i, int(14 - 6 * math.sin(i / 21 * 2 * math.pi * 1.5))) for i in range(22)], G)

def volt(c):
    c.rect(2, 4, 25, 23, K, (40, 40, 40, 255))
    c.rect(4, 7, 23, 15, K, (190, 220, 170, 255))
    for x0 in (6, 12, 18):  # three digits
        c.rect(x0, 9, x0 + 3, 13, K)
    c.set(10, 13, K); c.set(16, 13, K)
    c.poly([(8, 18), (11, 21), (14, 18)], Y)
    c.rect(17, 18, 22, 21, R, R)

def trans(c):
    screen(c)
    pts = [(3, 18), (7, 18), (8, 10), (12, 12), (15, 9), (18, 16), (21, 15), (24, 13)]
    c.poly(pts, Y)

def spectrum(c):
    screen(c)
    for i, h in enumerate([15, 6, 11, 4, 8, 3, 5, 2]):
        x = 4 + i * 3
        c.rect(x, 22 - h, x + 1, 22, G, G)

def generator(c):
    c.rect(2, 4, 25, 23, K, (50, 50, 70, 255))
    c.poly([(4 + i, int(10 - 4 * math.sin(i / 20 * 2 * math.pi))) for i in range(21)], Y)
    c.poly([(4, 20), (4, 15), (9, 15), (9, 20), (14, 20), (14, 15), (19, 15), (19, 20), (24, 20)], W)

def settings(c):
    c.circle(14, 14, 7, K, GR)
    for k in range(8):
        a = k * math.pi / 4
        x, y = 14 + 10 * math.cos(a), 14 + 10 * math.sin(a)
        c.rect(int(x) - 1, int(y) - 1, int(x) + 1, int(y) + 1, K, GR)
    c.circle(14, 14, 3, K, (230, 230, 230, 255))

def info(c):
    c.circle(14, 14, 11, B, B)
    c.rect(13, 7, 15, 9, W, W)
    c.rect(13, 12, 15, 21, W, W)

def exit_(c):
    c.rect(5, 3, 16, 25, K, (150, 90, 40, 255))
    c.set(14, 14, Y)
    c.line(12, 14, 25, 14, R)
    c.poly([(21, 10), (25, 14), (21, 18)], R)
    c.line(12, 13, 24, 13, R)

def printer(c):
    c.rect(8, 3, 19, 11, K, W)          # paper going in
    c.rect(3, 10, 24, 20, K, GR)        # body
    c.rect(6, 17, 21, 25, K, W)         # page coming out
    for y in (20, 22): c.line(8, y, 19, y, K)
    c.rect(19, 12, 21, 13, G, G)        # power lamp

def write(name, draw, cells):
    up = Cell(); draw(up)
    save(name, [up] + ([_disabled(up, 2, 110)] if cells == 2 else []))

for name, f, n in [('MAIN_SCOPE', scope, 2), ('MAIN_VOLTMETER', volt, 2), ('MAIN_TRANS', trans, 2),
                   ('MAIN_SPECTRUM', spectrum, 2), ('MAIN_GENERATOR', generator, 2),
                   ('MAIN_SETTINGS', settings, 1), ('MAIN_INFO', info, 1), ('MAIN_EXIT', exit_, 1),
                   ('PREVIEW_PRINT', printer, 2)]:
    write(name, f, n)

# The hard-copy dialog's buttons: printer set-up, preview, print.
def printer_setup(c):
    printer(c)
    c.circle(21, 21, 5, K, GR)
    c.circle(21, 21, 2, K, (230, 230, 230, 255))

def preview_page(c):
    c.rect(3, 3, 18, 24, K, W)
    for y in range(7, 22, 3): c.line(6, y, 15, y, GR)
    c.circle(18, 15, 6, K, (200, 230, 255, 255))
    for d in range(4): c.line(22 + d, 19 + d, 23 + d, 19 + d, K)
    c.line(22, 20, 25, 23, K)

for name, f in [('PRINTDLG_SETUP', printer_setup), ('PRINTDLG_PREVIEW', preview_page),
                ('PRINTDLG_PRINT', printer)]:
    write(name, f, 2)
