#!/usr/bin/env python3
"""An independent rendering of a grid or image shown on the 24-bit screen.

usage: cell_render.py VALUES COLS ROWS KIND MEAN SD ZOOM START_COL START_ROW WIDTH HEIGHT OUT.ppm

VALUES holds the cell values row by row from the top (one value a cell, or
three for KIND rgb). KIND is one of
  linear-gray    LINEAR remap over mean -/+ 2 sd into the grey map (first 0,
                 last 255, entry e+1 the grey e, entry 0 black)
  stretch-gray   LINEAR over cells of 0..255 shown through the grey stretch
                 of the minimum and maximum truncated into 0..255
  wrap-nominal   IDENTITY WRAP into the nominal map (16 values from 0)
  grey           the values as grey levels
  rgb            three values a cell as red, green and blue
Output column k shows window column trunc(k / zoom + frac + 0.5) of the
display window (frac the start's offset from its first cell, as a 32-bit
float), rows alike; the window and the output size follow the display
window's rules. Writes the output rectangle as a binary PPM and prints its
width and height.
"""
import math
import struct
import sys

NOMINAL = [(0, 0, 0), (0, 0, 0), (255, 255, 255), (255, 0, 0), (0, 255, 0), (0, 0, 255), (0, 255, 255),
           (255, 0, 255), (255, 255, 0), (255, 165, 0), (152, 251, 152), (127, 255, 0), (0, 0, 128),
           (160, 32, 240), (255, 20, 147), (192, 192, 192), (105, 105, 105)]


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def trunc(x):
    return int(math.trunc(x))


def window(cells, size, zoom, start):
    """First cell, fraction, window cells and output size along one axis."""
    span = trunc(size / zoom + 0.5)
    first = max(trunc(start + 0.5), 0)
    frac = f32(start - first)
    want = first + span + 1
    last = min(cells - 1, want)
    win = last - first + 1
    out = trunc(f32(win - (frac + 0.5)) * zoom + 0.5) if cells - 1 <= want else size
    out = min(out, size)
    index = [trunc(k / zoom + frac + 0.5) for k in range(out)]
    for k in range(out - 1, -1, -1):
        if index[k] <= win - 1:
            break
        index[k] = win - 1
    return first, [first + max(i, 0) for i in index]


def colour(kind, v, mean, sd):
    if kind == "rgb":
        return tuple(v)
    v = v[0]
    if kind == "grey":
        return (v, v, v)
    if kind == "linear-gray":
        lo, hi = mean - 2 * sd, mean + 2 * sd
        f = 255.0 / (hi - lo)
        if v < lo:
            x = trunc(lo)
        elif v > hi:
            x = trunc(hi)
        else:
            x = v
        e = trunc((x - lo) * f)
        entry = e + 1 if 0 <= e <= 255 else 0
        g = entry - 1 if entry > 0 else 0
        return (g, g, g)
    if kind == "stretch-gray":
        lo = min(max(trunc(mean - 2 * sd), 0), 255)
        hi = max(lo, min(max(trunc(mean + 2 * sd), 0), 255))
        scale = 1.0 if hi == lo else f32(255.0 / (hi - lo))
        if v <= lo:
            g = 0
        elif v < hi:
            g = f32(f32(v - lo) * scale)
            g = 0 if g <= 0 else (255 if g >= 255 else trunc(g))
        else:
            g = 255
        return (g, g, g)
    if kind == "wrap-nominal":
        first, last = 0, 15
        n = last - first + 1
        if v > last:
            v = (v - first) % n + first
        elif v < first:
            v = (first - v) % n + first
        return NOMINAL[v - first + 1]
    raise SystemExit("unknown kind " + kind)


def main():
    a = sys.argv[1:]
    if len(a) != 12:
        raise SystemExit(__doc__)
    values = [int(float(w)) for w in open(a[0]).read().split()]
    cols, rows = int(a[1]), int(a[2])
    kind = a[3]
    mean, sd, zoom = float(a[4]), float(a[5]), float(a[6])
    start_col, start_row = float(a[7]), float(a[8])
    width, height = int(a[9]), int(a[10])
    per = 3 if kind == "rgb" else 1
    if len(values) != cols * rows * per:
        raise SystemExit("expected %d values, got %d" % (cols * rows * per, len(values)))
    _, col_of = window(cols, width, zoom, start_col)
    _, row_of = window(rows, height, zoom, start_row)
    out = bytearray()
    for r in row_of:
        for c in col_of:
            at = (r * cols + c) * per
            out += bytes(colour(kind, values[at:at + per], mean, sd))
    with open(a[11], "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (len(col_of), len(row_of)))
        f.write(out)
    print(len(col_of), len(row_of))


main()
