#!/usr/bin/env python3
"""Draws the splash logo and the about box pictures with ImageMagick.

Run from anywhere: python3 res/draw_pictures.py (needs `convert`). Writes
VELMOR_LOGO.png (120 x 120) and ABOUT_*.png (250 x 184) next to this script.
"""
import math
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
FONT = "DejaVu-Sans-Bold"


def wave(x0, x1, mid, amp, period, fn=math.sin, phase=0.0):
    pts = []
    for x in range(x0, x1 + 1):
        pts.append("%d,%.1f" % (x, mid - amp * fn(2 * math.pi * (x - x0) / period + phase)))
    return " ".join(pts)


def square(t):
    return 1.0 if math.sin(t) >= 0 else -1.0


def triangle(t):
    return 2 / math.pi * math.asin(math.sin(t))


def draw(name, size, ops):
    args = ["convert", "-size", size, "xc:none"] + ops + ["-depth", "8", os.path.join(HERE, name + ".png")]
    subprocess.run(args, check=True)


def cabinet(title):
    """A grey instrument front with a screen area at (14,30)-(170,150)."""
    return [
        "-fill", "#d8dce4", "-draw", "rectangle 0,0 249,183",
        "-fill", "#b8bec8", "-stroke", "#7a808a", "-draw", "roundrectangle 4,4 245,179 10,10",
        "-stroke", "none", "-fill", "#1e2a3c", "-font", FONT, "-pointsize", "13",
        "-draw", "text 14,22 '%s'" % title,
        "-fill", "#101418", "-stroke", "#5a6068", "-draw", "rectangle 14,30 170,150",
        "-stroke", "none",
    ]


def graticule(color):
    ops = ["-stroke", color, "-strokewidth", "1"]
    for x in range(14, 171, 26):
        ops += ["-draw", "line %d,30 %d,150" % (x, x)]
    for y in range(30, 151, 20):
        ops += ["-draw", "line 14,%d 170,%d" % (y, y)]
    return ops


def knobs(count, colors):
    ops = ["-stroke", "#404650", "-strokewidth", "1"]
    for i in range(count):
        y = 44 + i * 34
        ops += ["-fill", colors[i % len(colors)], "-draw", "circle 208,%d 208,%d" % (y, y - 12)]
        ops += ["-fill", "#f0f0f0", "-draw", "line 208,%d 208,%d" % (y, y - 10)]
    return ops


def main():
    # The maker's logo: a blue rounded square, a white V and a yellow wave.
    draw("VELMOR_LOGO", "120x120", [
        "-fill", "#1b3f8f", "-draw", "roundrectangle 0,0 119,119 18,18",
        "-fill", "#2f64c8", "-draw", "roundrectangle 6,6 113,113 14,14",
        "-fill", "white", "-draw", "polygon 22,22 44,22 60,78 76,22 98,22 68,100 52,100",
        "-fill", "none", "-stroke", "#ffd21f", "-strokewidth", "5",
        "-draw", "polyline " + wave(12, 108, 62, 10, 48),
    ])

    # The maker's picture: the logo shape large with the maker's name.
    draw("ABOUT_VELMOR", "250x184", [
        "-fill", "#e8ecf4", "-draw", "rectangle 0,0 249,183",
        "-fill", "#1b3f8f", "-draw", "roundrectangle 75,10 175,110 16,16",
        "-fill", "white", "-draw", "polygon 92,26 110,26 125,74 140,26 158,26 131,96 119,96",
        "-fill", "none", "-stroke", "#ffd21f", "-strokewidth", "4",
        "-draw", "polyline " + wave(84, 166, 62, 8, 41),
        "-stroke", "none", "-fill", "#c81e1e", "-font", FONT, "-pointsize", "26",
        "-draw", "text 20,148 'Velmor'",
        "-fill", "#1e2a3c", "-pointsize", "22", "-draw", "text 128,148 'Tarvix'",
        "-fill", "#5a6070", "-pointsize", "11", "-draw", "text 52,172 'measurement instruments'",
    ])

    # Oscilloscope: two traces on a green graticule.
    draw("ABOUT_SCOPE", "250x184", cabinet("Oscilloscope") + graticule("#1f5a2a") + [
        "-fill", "none", "-strokewidth", "2",
        "-stroke", "#ffe830", "-draw", "polyline " + wave(14, 170, 70, 28, 78),
        "-stroke", "#30e0ff", "-draw", "polyline " + wave(14, 170, 115, 18, 52, square),
    ] + knobs(4, ["#d8b020", "#20a8d0", "#909090"]))

    # Spectrum analyzer: bars falling away from a fundamental.
    bars = ["-stroke", "none", "-fill", "#40d060"]
    for i in range(24):
        x = 18 + i * 6
        h = int(110 * math.exp(-0.12 * i) * (1.0 if i % 4 == 1 else 0.35)) + 4
        bars += ["-draw", "rectangle %d,%d %d,148" % (x, 148 - h, x + 3)]
    draw("ABOUT_SPECTR", "250x184",
         cabinet("Spectrum analyzer") + graticule("#1c3a4a") + bars + knobs(4, ["#40d060", "#909090"]))

    # Voltmeter: a large read-out with two small ones.
    draw("ABOUT_VOLT", "250x184", cabinet("Voltmeter") + [
        "-fill", "#ff3a2a", "-font", "DejaVu-Sans-Mono-Bold", "-pointsize", "38",
        "-draw", "text 20,86 '1.234'",
        "-fill", "#ff8a2a", "-pointsize", "16", "-draw", "text 130,86 'V'",
        "-fill", "#30e0ff", "-pointsize", "16",
        "-draw", "text 22,120 'RMS 0.873'", "-draw", "text 22,142 'f 50.00 Hz'",
    ] + knobs(4, ["#ff3a2a", "#909090"]))

    # Transient recorder: a slow trace drawn up to a moving edge.
    slow = []
    for x in range(14, 141):
        t = (x - 14) / 126
        slow.append("%d,%.1f" % (x, 95 - 35 * math.sin(3 * t) * math.exp(-t) - 10 * math.sin(19 * t)))
    draw("ABOUT_TRANS", "250x184", cabinet("Transient recorder") + graticule("#3a3a1a") + [
        "-fill", "none", "-stroke", "#ffa020", "-strokewidth", "2",
        "-draw", "polyline " + " ".join(slow),
        "-stroke", "#e0e0e0", "-strokewidth", "1", "-draw", "line 141,30 141,150",
    ] + knobs(4, ["#ffa020", "#909090"]))

    # Function generator: sine, square and triangle one above the other.
    draw("ABOUT_FUNC", "250x184", cabinet("Function generator") + [
        "-fill", "none", "-strokewidth", "2",
        "-stroke", "#ffe830", "-draw", "polyline " + wave(20, 164, 52, 14, 48),
        "-stroke", "#30e0ff", "-draw", "polyline " + wave(20, 164, 90, 14, 48, square),
        "-stroke", "#ff70d0", "-draw", "polyline " + wave(20, 164, 128, 14, 48, triangle),
    ] + knobs(4, ["#ffe830", "#30e0ff", "#ff70d0", "#909090"]))


if __name__ == "__main__":
    main()
