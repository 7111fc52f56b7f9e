#!/usr/bin/env python3
"""python3 compare_ink.py A.png B.png [RADIUS]: for each image, the share of
its ink pixels (any pixel that is not white) that lie within RADIUS pixels
(2 unless given) of an ink pixel of the other. Prints both shares and the
ink counts on one line."""
import sys

from PIL import Image


def ink(path):
    img = Image.open(path).convert('RGB')
    w, h = img.size
    px = img.load()
    return w, h, {(x, y) for y in range(h) for x in range(w) if px[x, y] != (255, 255, 255)}


def near_share(a, b, r):
    if not a:
        return 1.0
    offsets = [(dx, dy) for dx in range(-r, r + 1) for dy in range(-r, r + 1) if dx * dx + dy * dy <= r * r]
    hit = sum(1 for (x, y) in a if any((x + dx, y + dy) in b for dx, dy in offsets))
    return hit / len(a)


def main():
    r = int(sys.argv[3]) if len(sys.argv) > 3 else 2
    wa, ha, a = ink(sys.argv[1])
    wb, hb, b = ink(sys.argv[2])
    if (wa, ha) != (wb, hb):
        print('sizes differ %dx%d %dx%d' % (wa, ha, wb, hb))
        sys.exit(1)
    print('%.5f %.5f %d %d' % (near_share(a, b, r), near_share(b, a, r), len(a), len(b)))


if __name__ == '__main__':
    main()
