#!/usr/bin/env python3
"""Draws the program icon of QuinceWeb for the desktop: a calendar sheet with a blue head,
two rings and a grid of days, one of them marked in the quince's yellow (the colours of the
page icons Appt.GIF and Note.GIF).

The picture is a list of rounded rectangles on a 64 x 64 plane. It is written once as SVG
(the scalable icon) and, sampled 4 x 4 times a pixel, as PNG images at the sizes the icon
theme asks for, so that the small sizes are not a browser's scaling of the large one.

Run from anywhere: python3 data/tools/make-app-icon.py
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'linux', 'icons')
NAME = 'org.quinceweb.QuinceWeb'
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

DARK = (42, 42, 42)
BLUE = (30, 110, 200)
YELLOW = (230, 190, 40)
PAPER = (255, 255, 255)
CELL = (214, 221, 232)


def rounded(x0, y0, x1, y1, r, colour):
    return (x0, y0, x1, y1, r, colour)


def shapes():
    items = [
        rounded(5, 8, 59, 60, 7, DARK),        # the sheet's edge
        rounded(7, 10, 57, 58, 5, PAPER),      # the sheet
        rounded(7, 10, 57, 23, 5, BLUE),       # its head
        rounded(7, 18, 57, 23, 0, BLUE),       # the head's square lower edge
        rounded(16, 4, 22, 15, 3, DARK),       # the rings
        rounded(42, 4, 48, 15, 3, DARK),
    ]
    for row in range(3):
        for column in range(4):
            x = 12 + column * 10.5
            y = 28 + row * 9.5
            colour = YELLOW if (row, column) == (1, 2) else CELL
            items.append(rounded(x, y, x + 8, y + 7, 1.5, colour))
    return items


def inside(shape, x, y):
    x0, y0, x1, y1, r, _ = shape
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def svg():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">']
    for x0, y0, x1, y1, r, (red, green, blue) in shapes():
        lines.append('  <rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#%02x%02x%02x"/>'
                     % (x0, y0, x1 - x0, y1 - y0, r, red, green, blue))
    lines.append('</svg>')
    return '\n'.join(lines) + '\n'


def pixels(size, samples=4):
    items = shapes()
    scale = 64.0 / size
    rows = []
    for py in range(size):
        row = bytearray([0])  # the filter byte of the row
        for px in range(size):
            red = green = blue = covered = 0
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * scale
                    y = (py + (sy + 0.5) / samples) * scale
                    colour = None
                    for shape in items:
                        if inside(shape, x, y):
                            colour = shape[5]
                    if colour is not None:
                        red += colour[0]
                        green += colour[1]
                        blue += colour[2]
                        covered += 1
            n = samples * samples
            if covered:
                row += bytes((red // covered, green // covered, blue // covered, 255 * covered // n))
            else:
                row += bytes((0, 0, 0, 0))
        rows.append(bytes(row))
    return b''.join(rows)


def png(size):
    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data
                + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header)
            + chunk(b'IDAT', zlib.compress(pixels(size), 9)) + chunk(b'IEND', b''))


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, NAME + '.svg'), 'w') as out:
        out.write(svg())
    for size in SIZES:
        with open(os.path.join(OUT, '%dx%d.png' % (size, size)), 'wb') as out:
            out.write(png(size))


if __name__ == '__main__':
    main()
