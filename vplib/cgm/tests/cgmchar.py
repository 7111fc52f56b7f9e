#!/usr/bin/env python3
"""Writes the character encoding (ISO 8632-2) of a clear-text metafile.

usage: cgmchar.py [--incremental] IN.txt OUT.cgm

Covers the elements a plot writer emits: delimiters, the metafile and
picture descriptors, lines, markers, polygons, rectangles, circles, arcs,
ellipses, text and the line, marker, text, fill and edge attributes.
Opcodes, basic integers, basic reals with exponents, bitstream direct colours
(colour precision 16), point lists of displacements and strings between
ESC X and ESC \\ follow the character encoding's rules. The substitution
header of the first record ends at the first string terminator, which is
written right after the first opcode. With --incremental every point list
after its first point is written as incremental codes behind a "P" byte.
"""
import math
import struct
import sys

ESC = 27

ENUMS = {
    "INTEGER": 0, "REAL": 1, "ABSTRACT": 0, "METRIC": 1, "INDEXED": 0, "DIRECT": 1, "ABS": 0, "SCALED": 1,
    "OFF": 0, "ON": 1, "NOTFINAL": 0, "FINAL": 1, "INVIS": 0, "VIS": 1, "STRING": 0, "CHAR": 1, "STROKE": 2,
    "NORMHORIZ": 0, "LEFT": 1, "CTR": 2, "RIGHT": 3, "CONTHORIZ": 4, "NORMVERT": 0, "TOP": 1, "CAP": 2,
    "HALF": 3, "BASE": 4, "BOTTOM": 5, "CONTVERT": 6, "HOLLOW": 0, "SOLID": 1, "PAT": 2, "HATCH": 3,
    "EMPTY": 4, "BASIC7BIT": 0, "BASIC8BIT": 1, "EXTD7BIT": 2, "EXTD8BIT": 3, "STD94": 0, "STD96": 1,
    "UP": 2, "DOWN": 3,
}

# name: (class, id, operands). Operand letters: s string, i integer, e enum,
# r real, v VDC, w width or size (VDC or real by its mode), c colour (direct
# or index by the colour mode), C direct colour, P absolute point, L point
# list, R the rest as strings (s*), T pairs of enum and string, X operands
# left out (the reader passes the element over).
ELEMENTS = {
    "BEGMF": (0, 1, "s"), "ENDMF": (0, 2, ""), "BEGPIC": (0, 3, "s"), "BEGPICBODY": (0, 4, ""),
    "ENDPIC": (0, 5, ""), "MFVERSION": (1, 1, "i"), "MFDESC": (1, 2, "s"), "VDCTYPE": (1, 3, "e"),
    "INTEGERPREC": (1, 4, "B"), "REALPREC": (1, 5, "Q"), "INDEXPREC": (1, 6, "B"), "COLRPREC": (1, 7, "M"),
    "COLRINDEXPREC": (1, 8, "M"), "MAXCOLRINDEX": (1, 9, "i"), "COLRVALUEEXT": (1, 10, "CC"),
    "MFELEMLIST": (1, 11, "X"), "FONTLIST": (1, 13, "R"), "CHARSETLIST": (1, 14, "T"), "CHARCODING": (1, 15, "e"),
    "SCALEMODE": (2, 1, "er"), "COLRMODE": (2, 2, "e"), "LINEWIDTHMODE": (2, 3, "e"),
    "MARKERSIZEMODE": (2, 4, "e"), "EDGEWIDTHMODE": (2, 5, "e"), "VDCEXT": (2, 6, "PP"), "BACKCOLR": (2, 7, "C"),
    "VDCINTEGERPREC": (3, 1, "B"), "CLIPRECT": (3, 5, "PP"), "CLIP": (3, 6, "e"),
    "LINE": (4, 1, "L"), "DISJTLINE": (4, 2, "L"), "MARKER": (4, 3, "L"), "TEXT": (4, 4, "Pes"),
    "RESTRTEXT": (4, 5, "vvPes"), "APNDTEXT": (4, 6, "es"), "POLYGON": (4, 7, "L"), "RECT": (4, 11, "PP"),
    "CIRCLE": (4, 12, "Pv"), "ARCCTR": (4, 15, "Pvvvvv"), "ELLIPSE": (4, 17, "PPP"), "ELLIPARC": (4, 18, "PPPvvvv"),
    "LINETYPE": (5, 2, "i"), "LINEWIDTH": (5, 3, "wl"), "LINECOLR": (5, 4, "c"), "MARKERTYPE": (5, 6, "i"),
    "MARKERSIZE": (5, 7, "wm"), "MARKERCOLR": (5, 8, "c"), "TEXTFONTINDEX": (5, 10, "i"), "TEXTPREC": (5, 11, "e"),
    "CHAREXPAN": (5, 12, "r"), "CHARSPACE": (5, 13, "r"), "TEXTCOLR": (5, 14, "c"), "CHARHEIGHT": (5, 15, "v"),
    "CHARORI": (5, 16, "vvvv"), "TEXTPATH": (5, 17, "e"), "TEXTALIGN": (5, 18, "eerr"), "CHARSETINDEX": (5, 19, "i"),
    "INTSTYLE": (5, 22, "e"), "FILLCOLR": (5, 23, "c"), "EDGETYPE": (5, 27, "i"), "EDGEWIDTH": (5, 28, "we"),
    "EDGECOLR": (5, 29, "c"), "EDGEVIS": (5, 30, "e"),
}

COLOUR_BITS = 16


def opcode(cls, ident):
    if cls == 4 and 1 <= ident <= 11:
        return bytes([0x20 + ident - 1])
    if cls in (0, 2, 3):
        return bytes([0x30 + cls, ident + 31])
    if cls == 1:
        second = 0x2C if ident == 255 else (ident + 31 if ident < 13 else ident + 32)
        return bytes([0x31, second])
    if cls == 4:
        return bytes([0x34, ident + 20])
    if cls == 5:
        if 1 <= ident <= 8:
            return bytes([0x35, ident + 31])
        if 9 <= ident <= 20:
            return bytes([0x35, ident + 39])
        if 37 <= ident <= 44:
            return bytes([0x35, ident + 3])
        if 21 <= ident <= 33:
            return bytes([0x36, ident + 11])
        if 34 <= ident <= 36:
            return bytes([0x36, ident + 14])
        return bytes([0x36, ident])
    raise ValueError("no opcode for %d/%d" % (cls, ident))


def basic_integer(value, low_bits=4, flags=0):
    """Sign and magnitude; 4 bits in the first byte, 5 in each further one."""
    m = abs(int(value))
    groups = []
    while m >= (1 << low_bits):
        groups.insert(0, m & 31)
        m >>= 5
    first = 0x40 | flags | m | (0x10 if value < 0 else 0) | (0x20 if groups else 0)
    out = [first]
    for k, g in enumerate(groups):
        out.append(0x40 | g | (0x20 if k + 1 < len(groups) else 0))
    return bytes(out)


def basic_real(value):
    """A real as mantissa x 2^exponent, exponents allowed (REAL PRECISION form 0)."""
    f = struct.unpack(">f", struct.pack(">f", value))[0]
    if f == 0:
        return bytes([0x40])
    m, e = math.frexp(abs(f))
    mant = int(m * (1 << 24))
    e -= 24
    while mant % 2 == 0:
        mant //= 2
        e += 1
    # First byte: 3 mantissa bits, the exponent flag 8.
    groups = []
    while mant >= 8:
        groups.insert(0, mant & 31)
        mant >>= 5
    first = 0x40 | 0x08 | mant | (0x10 if f < 0 else 0) | (0x20 if groups else 0)
    out = [first] + [0x40 | g | (0x20 if k + 1 < len(groups) else 0) for k, g in enumerate(groups)]
    return bytes(out) + basic_integer(e)


def direct_colour(rgb):
    bits = []
    for b in range(COLOUR_BITS - 1, -1, -1):
        for c in rgb:
            bits.append((int(c) >> b) & 1)
    while len(bits) % 6:
        bits.append(0)
    out = []
    for k in range(0, len(bits), 6):
        v = 0
        for bit in bits[k:k + 6]:
            v = (v << 1) | bit
        out.append(0x40 | v)
    return bytes(out)


def incremental_code(v):
    """The bits of one incremental code: 00 0, 01 -1, 10 +1; else j + 1 ones,
    a zero, j - 1 extra bits and a sign for magnitudes 2^(j-1)+1 .. 2^j."""
    if v == 0:
        return "00"
    if v == -1:
        return "01"
    if v == 1:
        return "10"
    m = abs(v)
    j = 1
    while m > (1 << j):
        j += 1
    extra = format(m - (1 << (j - 1)) - 1, "0%db" % (j - 1)) if j > 1 else ""
    return "1" * (j + 1) + "0" + extra + ("1" if v < 0 else "0")


def incremental_points(deltas):
    """A "P" byte and the codes of the displacements (step 1), ended by -24,
    six bits a data byte. Magnitudes 20 to 24 are control codes: larger
    displacements are coded 5 more."""
    bits = ""
    for d in deltas:
        bits += incremental_code(d if abs(d) < 20 else d + (5 if d > 0 else -5))
    bits += incremental_code(-24)
    if bits[:6] == "000000":
        bits = incremental_code(-20) + bits  # halving step 1 changes nothing
    bits += "0" * (-len(bits) % 6)
    return bytes([0x50] + [0x40 | int(bits[i:i + 6], 2) for i in range(0, len(bits), 6)])


def string(text):
    return bytes([ESC, ord("X")]) + text.encode("latin-1") + bytes([ESC, ord("\\")])


def tokens(body):
    """Operand tokens of one element: words and quoted strings."""
    out, i = [], 0
    while i < len(body):
        c = body[i]
        if c in " \t\r\n,()":
            i += 1
        elif c in "'\"":
            j, text = i + 1, ""
            while j < len(body):
                if body[j] == c:
                    if j + 1 < len(body) and body[j + 1] == c:
                        text += c
                        j += 2
                        continue
                    break
                text += body[j]
                j += 1
            out.append(("s", text))
            i = j + 1
        else:
            j = i
            while j < len(body) and body[j] not in " \t\r\n,()'\"":
                j += 1
            out.append(("w", body[i:j]))
            i = j
    return out


def elements(text):
    cur, quote = "", None
    for c in text:
        if quote:
            cur += c
            if c == quote:
                quote = None
        elif c in "'\"":
            quote = c
            cur += c
        elif c in ";/":
            if cur.strip():
                yield cur.strip()
            cur = ""
        else:
            cur += c


def bits_for(maximum):
    return max(1, int(abs(float(maximum))).bit_length())


def convert(text):
    out = bytearray()
    state = {"colour": 0, "l": 1, "m": 1, "e": 1}
    first = True
    for el in elements(text):
        name, _, rest = el.partition(" ")
        name = name.upper().replace("_", "").replace("$", "")
        if name not in ELEMENTS:
            continue  # element lists and what the table lacks
        cls, ident, ops = ELEMENTS[name]
        toks = tokens(rest)
        out += opcode(cls, ident)
        if first:
            out += bytes([ESC, ord("\\")])
            first = False
        k = 0

        def take():
            nonlocal k
            k += 1
            return toks[k - 1][1]

        j = 0
        while j < len(ops):
            op = ops[j]
            j += 1
            if op == "s":
                out += string(take())
            elif op == "i" or op == "v":
                out += basic_integer(int(float(take())))
            elif op == "e":
                word = take().upper()
                value = 0 if (name == "TEXTPATH" and word == "RIGHT") else ENUMS[word]
                out += basic_integer(value)
                if name == "COLRMODE":
                    state["colour"] = value
                elif name.endswith("WIDTHMODE") or name == "MARKERSIZEMODE":
                    state[{"LINEWIDTHMODE": "l", "MARKERSIZEMODE": "m", "EDGEWIDTHMODE": "e"}[name]] = value
            elif op == "r":
                out += basic_real(float(take()))
            elif op == "w":
                mode = state[ops[j]]
                j += 1
                v = take()
                out += basic_integer(int(float(v))) if mode == 0 else basic_real(float(v))
            elif op == "c":
                if state["colour"] == 1:
                    out += direct_colour([take(), take(), take()])
                else:
                    out += basic_integer(int(take()))
            elif op == "C":
                out += direct_colour([take(), take(), take()])
            elif op == "P":
                out += basic_integer(int(float(take()))) + basic_integer(int(float(take())))
            elif op == "L":
                last = None
                deltas = []
                while k + 1 < len(toks) + 0 and k < len(toks):
                    x, y = int(float(take())), int(float(take()))
                    if last is None:
                        out += basic_integer(x) + basic_integer(y)
                    elif INCREMENTAL:
                        deltas += [x - last[0], y - last[1]]
                    else:
                        out += basic_integer(x - last[0]) + basic_integer(y - last[1])
                    last = (x, y)
                if INCREMENTAL and deltas:
                    out += incremental_points(deltas)
            elif op == "B":
                # A range of integers: the bits of its largest magnitude and a sign.
                lo, hi = take(), take()
                out += basic_integer(max(bits_for(lo), bits_for(hi)) + 1)
            elif op == "M":
                out += basic_integer(bits_for(take()))
            elif op == "Q":
                take(), take(), take()
                # Largest and smallest real code, default exponent, exponents allowed.
                out += basic_integer(10) + basic_integer(-10) + basic_integer(-10) + basic_integer(0)
            elif op == "X":
                k = len(toks)  # passed over by the reader
            elif op == "R":
                while k < len(toks):
                    out += string(take())
            elif op == "T":
                while k + 1 < len(toks):
                    out += basic_integer(ENUMS[take().upper()]) + string(take())
    return bytes(out)


INCREMENTAL = False


def main():
    global INCREMENTAL
    args = sys.argv[1:]
    if args and args[0] == "--incremental":
        INCREMENTAL = True
        args = args[1:]
    with open(args[0], encoding="latin-1") as f:
        text = f.read()
    with open(args[1], "wb") as f:
        f.write(convert(text))


if __name__ == "__main__":
    main()
