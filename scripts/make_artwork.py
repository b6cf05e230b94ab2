#!/usr/bin/env python3
"""Draws the program's artwork and writes it in the formats the resource
compiler takes:

  resources/program.ico  a round red-and-silver emblem with the letters CF,
                         32 x 32 and 16 x 16, 24 bits with a 1-bit mask

The link's hand cursor is no resource: it is drawn in Form1's design
(app/form1_design.cpp) and made at run time.

Standard library only. The outputs are committed; run this again after
changing the drawing:

    scripts/make_artwork.py          writes resources/program.ico
    scripts/make_artwork.py --help   this text, and nothing written
"""

import math
import struct
import sys
from pathlib import Path

RESOURCES = Path(__file__).resolve().parent.parent / "resources"

# ---------------------------------------------------------------- the icon

# The letters, drawn by hand for each size: '#' is the letter, '.' is not.
GLYPHS = {
    32: (
        [
            ".#####.",
            "#######",
            "##...##",
            "##.....",
            "##.....",
            "##.....",
            "##.....",
            "##.....",
            "##...##",
            "#######",
            ".#####.",
        ],
        [
            "######",
            "######",
            "##....",
            "##....",
            "#####.",
            "#####.",
            "##....",
            "##....",
            "##....",
            "##....",
            "##....",
        ],
    ),
    16: (
        [
            "###",
            "#..",
            "#..",
            "#..",
            "###",
        ],
        [
            "###",
            "#..",
            "##.",
            "#..",
            "#..",
        ],
    ),
}

LETTER_GAP = {32: 2, 16: 2}
SUPERSAMPLING = 4


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def emblem_colour(size, x, y):
    """Colour of the emblem at a point (pixel units), or None outside it."""
    centre = size / 2
    dx, dy = x - centre, y - centre
    r = math.hypot(dx, dy)
    outer = size / 2 - 0.25
    ring = outer * (0.78 if size >= 32 else 0.76)
    if r > outer:
        return None
    # Light falls from the top left.
    light = max(0.0, min(1.0, 0.5 - (dx + dy) / (2.8 * outer)))
    if r > outer - (1.0 if size >= 32 else 0.7):
        return mix((70, 70, 78), (120, 120, 128), light)  # dark rim
    if r > ring:
        return mix((150, 152, 160), (236, 238, 242), light)  # silver ring
    if r > ring - (0.9 if size >= 32 else 0.6):
        return (90, 0, 0)  # seam between silver and red
    depth = r / ring
    return mix(mix((255, 64, 48), (150, 0, 0), depth), (110, 0, 0), 1 - light)


def draw_icon_image(size):
    """Rows of (r, g, b) or None for transparent, top row first."""
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            samples = []
            for sy in range(SUPERSAMPLING):
                for sx in range(SUPERSAMPLING):
                    c = emblem_colour(size, px + (sx + 0.5) / SUPERSAMPLING,
                                      py + (sy + 0.5) / SUPERSAMPLING)
                    if c is not None:
                        samples.append(c)
            if len(samples) * 2 < SUPERSAMPLING * SUPERSAMPLING:
                row.append(None)
            else:
                # Partly covered edge pixels darken, so the rim stays crisp on
                # light and dark backgrounds alike.
                average = tuple(sum(c[i] for c in samples) // len(samples) for i in range(3))
                coverage = len(samples) / (SUPERSAMPLING * SUPERSAMPLING)
                row.append(mix((60, 60, 66), average, coverage))
        pixels.append(row)

    letters = GLYPHS[size]
    width = sum(len(g[0]) for g in letters) + LETTER_GAP[size] * (len(letters) - 1)
    height = len(letters[0])
    left = (size - width + 1) // 2
    top = (size - height) // 2
    shadow = (80, 0, 0)
    face_top, face_bottom = (255, 255, 255), (196, 200, 210)
    for offset, colour in (((1, 1), shadow), ((0, 0), None)):
        x0 = left
        for glyph in letters:
            for gy, line in enumerate(glyph):
                for gx, cell in enumerate(line):
                    if cell != "#":
                        continue
                    x, y = x0 + gx + offset[0], top + gy + offset[1]
                    if colour is None:
                        pixels[y][x] = mix(face_top, face_bottom, gy / max(1, height - 1))
                    elif pixels[y][x] is not None:
                        pixels[y][x] = colour
            x0 += len(glyph[0]) + LETTER_GAP[size]
    return pixels


def mask_rows(pixels, transparent):
    """The 1-bit AND mask, bottom row first, rows padded to 32 bits."""
    width = len(pixels[0])
    stride = (width + 31) // 32 * 4
    out = bytearray()
    for row in reversed(pixels):
        bits = bytearray(stride)
        for x, p in enumerate(row):
            if transparent(p):
                bits[x // 8] |= 0x80 >> (x % 8)
        out += bits
    return bytes(out)


def bitmap_header(width, height, bit_count, image_size):
    # Icon images state twice their height: the colour image and the mask.
    return struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bit_count, 0, image_size, 0, 0,
                       0, 0)


def icon_image(size):
    pixels = draw_icon_image(size)
    stride = (size * 3 + 3) // 4 * 4
    colour = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for p in row:
            r, g, b = p if p is not None else (0, 0, 0)
            line += bytes((b, g, r))
        colour += line + bytes(stride - len(line))
    mask = mask_rows(pixels, lambda p: p is None)
    return bitmap_header(size, size, 24, len(colour) + len(mask)) + bytes(colour) + mask


def write_icon(path):
    images = [(32, icon_image(32)), (16, icon_image(16))]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 24, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    path.write_bytes(out)


def main(argv):
    if argv[1:] in (["-h"], ["--help"]):
        print(__doc__.strip())
        return 0
    if argv[1:]:
        sys.exit("usage: scripts/make_artwork.py (see --help)")
    write_icon(RESOURCES / "program.ico")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
