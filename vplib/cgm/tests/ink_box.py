#!/usr/bin/env python3
"""python3 ink_box.py IMAGE.png ROWS: the box of the ink (pixels darker than
mid grey) in the image's first ROWS rows, as "x0 y0 x1 y1"; "none" when
there is no ink."""
import sys

from PIL import Image


def main():
    img = Image.open(sys.argv[1]).convert('L')
    w, h = img.size
    rows = min(h, int(sys.argv[2]))
    px = img.load()
    xs, ys = [], []
    for y in range(rows):
        for x in range(w):
            if px[x, y] < 200:
                xs.append(x)
                ys.append(y)
    print('%d %d %d %d' % (min(xs), min(ys), max(xs), max(ys)) if xs else 'none')


if __name__ == '__main__':
    main()
