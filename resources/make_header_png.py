#!/usr/bin/env python3
"""Draws Header.png, the Vellum Forge logo shown in the editor's header.

White line art on a transparent background, 416 x 149 pixels, 8-bit RGBA, not interlaced:
an anvil inside a ring at the left, the words VELLUM and FORGE in a squared stroke lettering
at the right. Every stroke is a run of straight segments of one width with round ends; each
pixel's alpha is its analytic coverage (one pixel of anti-aliasing at the stroke's edge).

Only the Python standard library is used, so the image can be remade anywhere:

    python3 resources/make_header_png.py resources/Header.png
"""

import math
import struct
import sys
import zlib

WIDTH = 416
HEIGHT = 149
STROKE = 7.0


def arc (cx, cy, r, startDegrees, endDegrees, steps=24):
    """Points along a circular arc; angles in degrees, 90 pointing down (image coordinates)."""
    points = []
    for i in range (steps + 1):
        a = math.radians (startDegrees + (endDegrees - startDegrees) * i / steps)
        points.append ((cx + r * math.cos (a), cy + r * math.sin (a)))
    return points


# Letters on a 32 x 50 cell, as lists of polylines.
LETTERS = {
    "V": [[(0, 0), (16, 50), (32, 0)]],
    "E": [[(32, 0), (0, 0), (0, 50), (32, 50)], [(0, 25), (24, 25)]],
    "L": [[(0, 0), (0, 50), (32, 50)]],
    "U": [[(0, 0), (0, 34)] + arc (16, 34, 16, 180, 0) + [(32, 0)]],
    "M": [[(0, 50), (0, 0), (16, 30), (32, 0), (32, 50)]],
    "F": [[(32, 0), (0, 0), (0, 50)], [(0, 25), (24, 25)]],
    "O": [arc (16, 16, 16, 180, 360) + arc (16, 34, 16, 0, 180) + [(0, 16)]],
    "R": [[(0, 50), (0, 0)] + arc (18, 13, 13, 270, 450) + [(0, 26)], [(14, 26), (32, 50)]],
    "G": [arc (16, 16, 16, 340, 180) + arc (16, 34, 16, 180, 0) + [(32, 26), (18, 26)]],
}

LETTER_WIDTH = 32
LETTER_GAP = 10


def word (text, left, top):
    polylines = []
    x = left
    for ch in text:
        for line in LETTERS[ch]:
            polylines.append ([(x + px, top + py) for px, py in line])
        x += LETTER_WIDTH + LETTER_GAP
    return polylines


def wordWidth (text):
    return len (text) * LETTER_WIDTH + (len (text) - 1) * LETTER_GAP


def emblem ():
    """An anvil in a ring, with three sparks above its face."""
    cx, cy, r = 74.0, 74.5, 62.0
    ring = arc (cx, cy, r, 0, 360, 96)
    # face from the horn's tip to the heel, down the waist to the foot, back up, and the
    # horn's hollow underside back to the tip
    anvil = [(32, 62), (118, 62), (118, 76), (98, 76), (90, 86), (90, 94), (104, 104),
             (104, 110), (44, 110), (44, 104), (58, 94), (58, 86), (50, 80)]
    anvil += arc (32, 80, 18, 360, 270, 12)[1:]
    sparks = [[(74, 50), (74, 34)], [(58, 52), (48, 40)], [(90, 52), (100, 40)]]
    return [ring, anvil] + sparks


def segments (polylines):
    result = []
    for line in polylines:
        for a, b in zip (line, line[1:]):
            result.append ((a, b))
    return result


def render (polylines):
    half = STROKE / 2.0
    reach = half + 1.0
    distance = [[1.0e9] * WIDTH for _ in range (HEIGHT)]

    for (ax, ay), (bx, by) in segments (polylines):
        dx, dy = bx - ax, by - ay
        lengthSquared = dx * dx + dy * dy
        x0 = max (0, int (math.floor (min (ax, bx) - reach)))
        x1 = min (WIDTH - 1, int (math.ceil (max (ax, bx) + reach)))
        y0 = max (0, int (math.floor (min (ay, by) - reach)))
        y1 = min (HEIGHT - 1, int (math.ceil (max (ay, by) + reach)))

        for y in range (y0, y1 + 1):
            py = y + 0.5
            row = distance[y]
            for x in range (x0, x1 + 1):
                px = x + 0.5
                t = 0.0 if lengthSquared == 0.0 else ((px - ax) * dx + (py - ay) * dy) / lengthSquared
                t = min (1.0, max (0.0, t))
                ex, ey = px - (ax + t * dx), py - (ay + t * dy)
                d = math.sqrt (ex * ex + ey * ey)
                if d < row[x]:
                    row[x] = d

    rows = []
    for y in range (HEIGHT):
        raw = bytearray ([0])  # filter type: none
        for x in range (WIDTH):
            coverage = min (1.0, max (0.0, half + 0.5 - distance[y][x]))
            raw += bytes ((255, 255, 255, int (round (coverage * 255.0))))
        rows.append (bytes (raw))
    return b"".join (rows)


def chunk (kind, data):
    body = kind + data
    return struct.pack (">I", len (data)) + body + struct.pack (">I", zlib.crc32 (body) & 0xFFFFFFFF)


def pngBytes (pixels):
    header = struct.pack (">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)  # 8-bit RGBA, not interlaced
    return (b"\x89PNG\r\n\x1a\n"
            + chunk (b"IHDR", header)
            + chunk (b"sRGB", b"\x00")  # sRGB colour space, perceptual intent
            + chunk (b"IDAT", zlib.compress (pixels, 9))
            + chunk (b"IEND", b""))


def main ():
    output = sys.argv[1] if len (sys.argv) > 1 else "Header.png"

    textLeft = 150
    textWidth = WIDTH - textLeft - 10
    top = word ("VELLUM", textLeft + (textWidth - wordWidth ("VELLUM")) / 2.0, 20)
    bottom = word ("FORGE", textLeft + (textWidth - wordWidth ("FORGE")) / 2.0, 84)

    pixels = render (emblem () + top + bottom)

    with open (output, "wb") as f:
        f.write (pngBytes (pixels))


if __name__ == "__main__":
    main ()
