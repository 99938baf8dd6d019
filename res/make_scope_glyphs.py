# Run in res/ to redraw the oscilloscope window's glyph PNGs and the
# spectrum window's views and window-function glyph, and the transient
# recorder's stop and erase glyphs (python3, no modules). Tool-bar glyphs are 15 x 15 cells side by side (up, disabled);
# the show buttons' glyph has four 24 x 12 cells (up, disabled, clicked,
# down) with a ring in the two down cells; "HAND" is the zoom box's pointer.
import math
from glyphlib import Cell as _Cell, disabled, save

K = (0, 0, 0, 255); W = (255, 255, 255, 255); G = (0, 150, 0, 255); Y = (230, 180, 0, 255)
R = (200, 30, 30, 255); B = (30, 60, 200, 255); GR = (110, 110, 110, 255)

def Cell(w=15, h=15):
    return _Cell(w, h)

def glyph(name, draw):
    c = Cell(); draw(c); save(name, [c, disabled(c)])

def sine(c, col, amp=4, y0=7):
    c.poly([(i, int(round(y0 - amp * math.sin(i / 14 * 2 * math.pi)))) for i in range(15)], col)

def vview(top, bottom):
    def d(c):
        c.rect(3, 0, 11, 14, GR)
        c.rect(4, top, 10, bottom, B, B)
    return d

def hview(left, right):
    def d(c):
        c.rect(0, 3, 14, 11, GR)
        c.rect(left, 4, right, 10, B, B)
    return d

glyph('FULL_BMP', vview(1, 13))
glyph('TOP_BMP', vview(1, 7))
glyph('BOT_BMP', vview(7, 13))
def user(c):
    vview(4, 10)(c); c.line(12, 2, 14, 2, R); c.line(13, 1, 13, 3, R)
glyph('USER_BMP', user)
glyph('HFULL_BMP', hview(1, 13))

# The spectrum's own vertical views: twice the gain, and the range's top.
def full2(c):
    vview(1, 13)(c); c.line(4, 7, 10, 7, W); c.line(7, 2, 7, 12, W)
glyph('FULL2_BMP', full2)
def ftop(c):
    vview(1, 10)(c); c.line(3, 0, 11, 0, R)
glyph('FTOP_BMP', ftop)
# The spectrum's window-function button: a bell over the base line.
def window_fn(c):
    c.line(0, 13, 14, 13, GR)
    c.poly([(i, int(round(12 - 10 * math.exp(-((i - 7) / 3.2) ** 2)))) for i in range(15)], B)
glyph('SPECTR_WINDOW', window_fn)
glyph('RIGHT_BMP', hview(7, 13))
glyph('HFULLR_BMP', hview(4, 10))
glyph('PLAY', lambda c: c.fill_poly([(4, 2), (12, 7), (4, 12)], G))
def pause(c):
    c.rect(3, 2, 6, 12, R, R); c.rect(9, 2, 12, 12, R, R)
glyph('PAUSE', pause)
def oneshot(c):
    c.line(0, 11, 5, 11, K); c.line(5, 11, 5, 3, K); c.line(5, 3, 9, 3, K)
    c.line(9, 3, 9, 11, K); c.line(9, 11, 14, 11, K); c.set(7, 13, R)
glyph('SCOPE_ONESHOT', oneshot)
def trigger(c):
    sine(c, G); c.line(0, 7, 14, 7, GR); c.fill_poly([(9, 3), (13, 7), (9, 11)], R)
glyph('SCOPE_TRIGGER', trigger)
def copyref(c):
    sine(c, G, 3, 4); c.line(7, 7, 7, 11, K); c.poly([(5, 9), (7, 11), (9, 9)], K)
    sine(c, B, 2, 12)
glyph('SCOPE_COPYREF', copyref)
def folder(c, arrow_up):
    c.rect(1, 5, 13, 13, K, Y); c.rect(1, 3, 6, 5, K, Y)
    if arrow_up: c.poly([(5, 3), (9, 0), (13, 3)], B)
glyph('SCOPE_READWAV', lambda c: folder(c, True))
def disk(c):
    c.rect(1, 1, 13, 13, K, B); c.rect(4, 1, 10, 5, K, W); c.rect(3, 8, 11, 13, K, W)
glyph('SCOPE_SAVEWAV', disk)
def math_(c):
    c.line(1, 4, 5, 4, K); c.line(3, 2, 3, 6, K); c.line(9, 4, 13, 4, K)
    c.line(1, 11, 5, 11, K); c.line(9, 9, 13, 13, K); c.line(13, 9, 9, 13, K)
glyph('SCOPE_MATH', math_)
def zoom(c):
    c.circle(6, 6, 4, K, W); c.line(9, 9, 14, 14, K); c.line(9, 10, 13, 14, K)
glyph('SCOPE_ZOOM', zoom)
def printer(c):
    c.rect(4, 0, 10, 5, K, W); c.rect(1, 5, 13, 10, K, GR); c.rect(3, 9, 11, 14, K, W)
glyph('SCOPE_PRINT', printer)
def envelope(c):
    sine(c, G, 5); sine(c, G, 3)
glyph('SCOPE_ENVELOPE', envelope)
def interp(c):
    pts = [(0, 10), (4, 3), (8, 11), (12, 4), (14, 6)]
    c.poly(pts, B)
    for x, y in pts[:-1]: c.rect(x - 1 if x else 0, y - 1, x + 1, y + 1, R, R)
glyph('SCOPE_INTERP', interp)
def average(c):
    for i in range(15): c.set(i, 7 + (3 if (i * 7) % 5 > 2 else -3) * (i % 2), GR)
    c.line(0, 7, 14, 7, R)
glyph('SCOPE_AVERAGE', average)
def autosetup(c):
    c.fill_poly([(1, 1), (13, 1), (13, 13), (1, 13)], (220, 220, 220, 255))
    c.line(3, 12, 7, 2, K); c.line(7, 2, 11, 12, K); c.line(5, 8, 9, 8, K)
glyph('SCOPE_AUTOSETUP', autosetup)
def comment(c):
    c.rect(1, 1, 13, 9, K, (255, 255, 200, 255)); c.line(3, 9, 3, 13, K); c.line(3, 13, 6, 9, K)
    c.line(3, 4, 11, 4, GR); c.line(3, 6, 9, 6, GR)
glyph('SCOPE_COMMENT', comment)
def invert(c):
    sine(c, G, 4); c.poly([(11, 1), (13, 3), (11, 5)], K); c.poly([(3, 9), (1, 11), (3, 13)], K)
glyph('SCOPE_INVERT', invert)
def coupling_dc(c):
    c.line(1, 5, 13, 5, K); c.line(1, 9, 3, 9, K); c.line(5, 9, 7, 9, K); c.line(9, 9, 13, 9, K)
glyph('SCOPE_DC', coupling_dc)
glyph('SCOPE_AC', lambda c: sine(c, K, 4))

# Show buttons: four 24 x 12 cells (up, disabled, clicked, down); the ring of
# the down cells is drawn in the channel colour by the window.
def show_cells():
    cells = []
    for state in range(4):
        c = Cell(24, 12)
        col = GR if state == 1 else K
        c.rect(1, 1, 22, 10, col)
        c.poly([(3 + i, int(round(6 - 3 * math.sin(i / 18 * 2 * math.pi)))) for i in range(19)],
               col if state < 2 else G)
        if state >= 2: c.rect(0, 0, 23, 11, W)
        cells.append(c)
    return cells
save('SCOPE_SHOW', show_cells())

# The zoom box's pointer: a pointing hand, hot spot at the finger tip (5, 0).
hand = Cell(16, 16)
hand.fill_poly([(4, 1), (6, 1), (6, 6), (13, 7), (13, 13), (11, 15), (5, 15), (1, 9), (2, 8), (4, 10)], W)
hand.poly([(4, 1), (6, 1), (6, 6), (13, 7), (13, 13), (11, 15), (5, 15), (1, 9), (2, 8), (4, 10), (4, 1)], K)
save('HAND', [hand])

# The transient recorder's own: stop a record, erase the record.
glyph('TRANS_STOP', lambda c: c.rect(3, 3, 11, 11, R, R))
def erase(c):
    sine(c, G, 4)
    c.fill_poly([(6, 13), (10, 5), (14, 7), (10, 14)], (240, 150, 170, 255))
    c.poly([(6, 13), (10, 5), (14, 7), (10, 14), (6, 13)], K)
glyph('TRANS_ERASE', erase)
