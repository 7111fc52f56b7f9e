#!/usr/bin/env python3
"""Stroke font files of the CGM interpreter from the Hershey fonts.

usage: hershey_fnt.py JHF_DIR OUT_DIR

Writes mdl00.fnt .. mdl19.fnt (the numbers of the interpreter's font name
table) and "fonts.cfg" into OUT_DIR. A font file is a sequence of 16-bit
words, most significant byte first: the header (first, last, width, flags,
body, top, cap, half, base, bottom), the left and right extent of each
character (flags bit 0), the stroke count and first stroke of each
character, the number of strokes and each stroke's point count and first
point, the number of points and each point's x and y. Glyph units are the
Hershey units with y upwards.
"""
import os
import struct
import sys

# File number: the Hershey font that stands for the name of that number.
FONTS = {
    0: "rowmans", 1: "futural", 2: "greek", 3: "rowmans", 4: "greek", 5: "scripts", 6: "timesr", 7: "greekc",
    8: "scriptc", 9: "timesi", 10: "cyrillic", 11: "rowmand", 12: "rowmant", 13: "timesib", 14: "gothicger",
    15: "gothiceng", 16: "gothicita", 17: "mathlow", 18: "symbolic", 19: "markers",
}

CONFIG = """# Metafile fonts and the stroke fonts that draw them; see the interpreter's
# font name table for the names (HERSHEY:...).
keyword bold,italic "HERSHEY:TRIPLEX_ITALIC"
keyword bold,oblique "HERSHEY:TRIPLEX_ITALIC"
keyword italic "HERSHEY:COMPLEX_ITALIC"
keyword oblique "HERSHEY:COMPLEX_ITALIC"
keyword bold "HERSHEY:TRIPLEX_ROMAN"
keyword times "HERSHEY:COMPLEX_ROMAN"
keyword script "HERSHEY:COMPLEX_SCRIPT"
keyword greek "HERSHEY:COMPLEX_GREEK"
keyword symbol "HERSHEY:SYMBOL_SET1"
default "HERSHEY:SIMPLEX_ROMAN"
"""


def glyphs(path):
    """(left, right, strokes) per glyph, strokes as lists of (x, y), y up."""
    with open(path, encoding="latin-1") as f:
        text = f.read().replace("\r", "")
    out, i = [], 0
    while i < len(text):
        if text[i] == "\n":
            i += 1
            continue
        count = int(text[i + 5:i + 8])
        i += 8
        data = ""
        while len(data) < 2 * count and i < len(text):
            if text[i] != "\n":
                data += text[i]
            i += 1
        left, right = ord(data[0]) - 82, ord(data[1]) - 82
        strokes, cur = [], []
        for k in range(2, len(data) - 1, 2):
            if data[k:k + 2] == " R":
                if cur:
                    strokes.append(cur)
                cur = []
            else:
                cur.append((ord(data[k]) - 82, -(ord(data[k + 1]) - 82)))
        if cur:
            strokes.append(cur)
        out.append((left, right, strokes))
    return out


def font_file(gl):
    first, last = 32, 32 + len(gl) - 1
    ys = [y for _, _, s in gl for st in s for _, y in st] or [0]
    top, bottom = max(ys), min(ys)

    def span(index):
        if index < len(gl) and gl[index][2]:
            v = [y for st in gl[index][2] for _, y in st]
            return max(v), min(v)
        return None

    a, x = span(ord("A") - 32), span(ord("x") - 32)
    cap, base = a if a else (top, bottom)
    half = x[0] if x else (cap + base) // 2
    width = max(r - l for l, r, _ in gl)
    words = [first, last, width, 1, top - bottom, top, cap, half, base, bottom]
    for l, r, _ in gl:
        words += [l, r]
    strokes, points = [], []
    for _, _, s in gl:
        words += [len(s), len(strokes)]
        for st in s:
            strokes.append((len(st), len(points)))
            points.extend(st)
    words.append(len(strokes))
    for n, at in strokes:
        words += [n, at]
    words.append(len(points))
    for px, py in points:
        words += [px, py]
    if max(abs(w) for w in words) > 65535 or len(strokes) > 65535 or len(points) > 65535:
        raise SystemExit("font too large for 16-bit words")
    return b"".join(struct.pack(">H", w & 0xFFFF) for w in words)


def main():
    src, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for number, name in FONTS.items():
        data = font_file(glyphs(os.path.join(src, name + ".jhf")))
        with open(os.path.join(out, "mdl%02d.fnt" % number), "wb") as f:
            f.write(data)
    with open(os.path.join(out, "fonts.cfg"), "w") as f:
        f.write(CONFIG)


if __name__ == "__main__":
    main()
