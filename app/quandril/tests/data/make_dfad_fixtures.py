#!/usr/bin/env python3
"""Writes the DFAD fixtures of the conversion tests.

Written from the file layout alone (36-bit words, 9-byte word pairs, 600-word
checksum blocks, the DSH/DSI/ACC/feature record fields), independently of
the C++ reader, in the paired form with the writer's rules: feature 1 is the
manuscript's box as an area of its four corners, the origin lies one arc
minute south and west of the box, features come in FAC order.

    make_dfad_fixtures.py OUTDIR     writes golden.dfad and flagged.dfad
"""
import math
import os
import sys

MASK = (1 << 36) - 1
UNITS = 36000  # per degree


def field(value, first, last):
    """`value` in bits first..last of a word (bit 1 the most significant)."""
    width = last - first + 1
    assert 0 <= value < (1 << width), (value, first, last)
    return value << (36 - last)


def ones(value, first, last):
    """Ones' complement: a negative value is the complement of its magnitude."""
    width = last - first + 1
    m = abs(value)
    assert m < (1 << (width - 1))
    bits = m if value >= 0 else (~m) & ((1 << width) - 1)
    return bits << (36 - last)


def signmag(value, first, last):
    width = last - first + 1
    m = abs(value)
    assert m < (1 << (width - 1))
    bits = m | ((1 << (width - 1)) if value < 0 else 0)
    return bits << (36 - last)


def ones_add(a, b):
    s = a + b
    if s > MASK:
        s = (s & MASK) + 1
    return s


def checksum(words):
    s = 0
    for w in words:
        s = ones_add(s, w)
    return s


def pairs(words):
    assert len(words) % 2 == 0
    out = bytearray()
    for i in range(0, len(words), 2):
        out += ((words[i] << 36) | words[i + 1]).to_bytes(9, "big")
    return bytes(out)


def dms(x, lat):
    """Degrees as DDMMSS.SH (latitude) or DDDMMSS.SH (longitude)."""
    hemi = ("N" if x >= 0 else "S") if lat else ("E" if x >= 0 else "W")
    x = abs(x)
    d = int(x)
    m = int((x - d) * 60)
    s = round(((x - d) * 60 - m) * 60, 1)
    if s >= 60:
        s -= 60
        m += 1
    if m >= 60:
        m = 0
        d += 1
    return ("%02d%02d%04.1f%s" if lat else "%03d%02d%04.1f%s") % (d, m, s, hemi)


def text(value, width):
    assert len(value) <= width
    return value.ljust(width)


class Manuscript:
    def __init__(self, level, wac, c200, c50, box_units, dsi, acc, features):
        self.level, self.wac, self.c200, self.c50 = level, wac, c200, c50
        self.xmin, self.ymin, self.xmax, self.ymax = box_units  # in 1/36000 degree
        self.origin_lat = self.ymin - 600
        self.origin_lon = self.xmin - 600
        self.dsi = dsi
        self.acc = acc
        self.features = features  # (fac, type, height, fic, smc, d1, d2, d3, points) after feature 1

    def offsets(self, x, y):
        return (x - self.origin_lon, y - self.origin_lat)

    def dsh_bytes(self):
        w1 = field(self.level, 10, 12) | field(self.wac, 13, 26) | field(self.c200, 27, 31) | field(self.c50, 32, 36)
        w2 = ones(self.origin_lat, 1, 36)
        w3 = ones(self.origin_lon, 1, 36)
        w4 = field(self.ymax - self.ymin, 1, 18) | field(self.xmax - self.xmin, 19, 36)
        words = [w1, w2, w3, w4]
        return pairs(words + [checksum(words), 0])

    def dsi_bytes(self):
        d = self.dsi
        deg = lambda u: u / UNITS
        r = "DSI"
        r += text(d["SECURITY"], 1) + text(d["SECCONTROL"], 2) + text(d["SECDESC"], 27) + " " * 26
        r += text(d["SERIES"], 5) + text(d["DATASETREF"], 15) + " " * 8
        r += text(d["EDITION"], 2) + text(d["MATCHMERGE"], 1) + text(d["MAINTDATE"], 4)
        r += text(d["MATCHMERGEDATE"], 4) + text(d["MAINTDESC"], 4) + text(d["PRODUCER"], 8) + " " * 16
        r += text(d["PRODSPECSN"], 9) + text(d["PRODSPECAMEND"], 2) + text(d["PRODSPECDATE"], 4) + " " * 3
        r += text(d["HDATUMCODE"], 5) + text(d["DIGCOLLECT"], 10) + text(d["COMPDATE"], 4) + " " * 22
        r += dms(deg(self.origin_lat), True) + dms(deg(self.origin_lon), False)
        r += dms(deg(self.ymin), True) + dms(deg(self.xmin), False)
        r += dms(deg(self.ymax), True) + dms(deg(self.xmax), False)
        r += text(d["HDATUMSOURCE"], 3) + " " * 3 + text(d["OLDESTSOURCE"], 4) + " " * 3
        r += text(d["NEWESTSOURCE"], 4) + " " * 389
        assert len(r) == 648, len(r)
        return r.encode("ascii")

    def acc_bytes(self):
        a = self.acc
        r = "ACC%04d    %04d    %04d%s%02d" % (a["abs"], a["rel"], a["vert"], " " * 32, len(a["subregions"]))
        for sub in a["subregions"]:
            r += "%04d    %04d    %02d" % (sub["abs"], sub["rel"], len(sub["outline"]))
            slots = ""
            for lat, lon in sub["outline"]:
                slots += dms(lat, True) + dms(lon, False)
            r += slots.ljust(14 * 19)
        r = r.ljust(2700)
        assert len(r) == 2700
        return r.encode("ascii")

    def feature_words(self):
        corners = [(self.xmin, self.ymin), (self.xmax, self.ymin), (self.xmax, self.ymax), (self.xmin, self.ymax)]
        boundary = (1, 2, 0, 902, 10, 0, 0, 0, [self.offsets(x, y) for x, y in corners])
        words = []
        for fac, ftype, height, fic, smc, d1, d2, d3, points in [boundary] + self.features:
            words.append(field(fac, 1, 14) | field(ftype, 15, 16) | ones(height, 17, 26) | field(fic, 27, 36))
            w2 = field(smc, 1, 5)
            n = len(points)
            if ftype == 0:
                w2 |= field(d1, 6, 11) | field(d2, 12, 18) | field(d3, 19, 25) | field(n, 26, 36)
            elif ftype == 1:
                w2 |= field(d1, 6, 7) | field(d2, 8, 14) | field(n, 24, 36)
            else:
                w2 |= field(d1, 6, 9) | field(d2, 10, 13) | field(d3, 14, 17) | field(n, 24, 36)
            words.append(w2)
            for lon, lat in points:
                words.append(signmag(lat, 1, 18) | signmag(lon, 19, 36))
        return words

    def feature_area_bytes(self):
        out = []
        block = []
        for w in self.feature_words():
            block.append(w)
            if len(block) == 600:
                out += block + [checksum(block), 0]
                block = []
        # End-of-manuscript and zero words alternately, an end word first,
        # fill the last block.
        fill = [field(3, 15, 16), 0]
        k = 0
        while len(block) < 600:
            block.append(fill[k % 2])
            k += 1
        out += block + [checksum(block), 0]
        return pairs(out)

    def bytes(self):
        return self.dsh_bytes() + self.dsi_bytes() + self.acc_bytes() + self.feature_area_bytes()


def end_of_file():
    w = field(63, 1, 6)
    words = [w, w, w, w]
    return pairs(words + [checksum(words), 0])


def dsi_fields(ref, compdate):
    return {
        "SECURITY": "U", "SECCONTROL": "NC", "SECDESC": "RELEASE TO TEST ONLY", "SERIES": "DFAD1",
        "DATASETREF": ref, "EDITION": "01", "MATCHMERGE": "A", "MAINTDATE": "0000", "MATCHMERGEDATE": "0000",
        "MAINTDESC": "0000", "PRODUCER": "TESTPROD", "PRODSPECSN": "PS1000001", "PRODSPECAMEND": "02",
        "PRODSPECDATE": "8901", "HDATUMCODE": "WGS84", "DIGCOLLECT": "DIGSYS-1", "COMPDATE": compdate,
        "HDATUMSOURCE": "WGS", "OLDESTSOURCE": "8001", "NEWESTSOURCE": "8805",
    }


def ring(cx, cy, r, n):
    """A closed ring of n points (the last repeats the first), in offsets."""
    pts = [(cx + int(round(r * math.cos(2 * math.pi * i / (n - 1)))), cy + int(round(r * math.sin(2 * math.pi * i / (n - 1)))))
           for i in range(n - 1)]
    return pts + [pts[0]]


def golden():
    # Manuscript 1: 45N to 45.5N, 10E to 10.5E.
    m1 = Manuscript(
        0, 1234, 17, 3, (10 * UNITS, 45 * UNITS, 10 * UNITS + 18000, 45 * UNITS + 18000),
        dsi_fields("E12345678901234", "8812"),
        {"abs": 50, "rel": 30, "vert": 20, "subregions": [
            {"abs": 60, "rel": 40, "outline": [(45.0, 10.0), (45.0, 10.25), (45.25, 10.25), (45.0 + 7 / 60 + 5.5 / 3600, 10.0)]},
            {"abs": 70, "rel": 45, "outline": [(45.25, 10.25), (45.25, 10.5), (45.5, 10.5)]},
        ]},
        [
            (2, 2, 0, 400, 5, 3, 4, 5, ring(9600, 9600, 3000, 5)),              # a closed area
            (3, 1, -12, 301, 7, 2, 25, 0, [(1200, 1200), (4800, 3600)]),        # a line of 2 points
            (4, 1, 15, 302, 8, 1, 10, 0,                                        # a line of 1,200 points
             [(600 + 15 * i, 6000 + (i % 40) * 100 if (i // 40) % 2 == 0 else 6000 + (40 - i % 40) * 100) for i in range(1200)]),
            (5, 0, 90, 101, 3, 12, 30, 20, [(12000, 15000)]),                   # a one-point point feature
            (6, 0, -5, 102, 4, 63, 127, 127, [(13000, 2000), (13600, 2600), (14200, 3200)]),  # three points
        ])
    # Manuscript 2: 33.25S to 33S, 70.5W to 70W.
    m2 = Manuscript(
        7, 88, 2, 31, (-70 * UNITS - 18000, -33 * UNITS - 9000, -70 * UNITS, -33 * UNITS),
        dsi_fields("W00000000000002", "9001"),
        {"abs": 100, "rel": 80, "vert": 25, "subregions": []},
        [
            (2, 2, 3, 950, 12, 15, 15, 15, ring(6000, 5000, 2500, 500)),        # a ring of exactly 500 points
            (3, 1, 0, 303, 1, 3, 127, 0, [(700 + 30 * i, 1000 + (i % 7) * 40) for i in range(500)]),  # 500 points
            (7, 0, 0, 103, 2, 0, 0, 0, [(9000, 4000)]),
        ])
    return m1.bytes() + m2.bytes() + end_of_file()


def flagged():
    # One manuscript with break-flagged points: a line whose third point is
    # flagged, and an area outline with a flagged node.
    m = Manuscript(
        5, 7, 1, 1, (2 * UNITS, 3 * UNITS, 2 * UNITS + 7200, 3 * UNITS + 7200),
        dsi_fields("F00000000000001", "9102"),
        {"abs": 10, "rel": 10, "vert": 10, "subregions": []},
        [
            (2, 2, 0, 401, 1, 0, 0, 0, [(1000, 1000), (3000, 1000), (3000, -3000), (1000, 3000), (1000, 1000)]),
            (3, 1, 0, 304, 1, 0, 0, 0, [(1000, 5000), (2000, 5000), (3000, -5200), (4000, 6000), (5000, 6000)]),
        ])
    return m.bytes() + end_of_file()


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, data in (("golden.dfad", golden()), ("flagged.dfad", flagged())):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
