#!/usr/bin/env python3
"""What a route walk must report, from a route system's definition.

    route_oracle.py DEF.json seek|extent|interval|points ROUTE [FROM TO [GAP | JOIN TOL]]

DEF.json: {"arcs": {"ID": [[x, y], ...]}, "sections": [[route, arc, fmeas,
tmeas, fpos, tpos], ...]} with the sections in table order. Portions of arcs
are cut by length; measures are interpolated linearly along each section;
lines are joined where their ends meet and split after 500 points.
"""
import json
import math
import struct
import sys


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def cum(pts):
    c = [0.0]
    for a, b in zip(pts, pts[1:]):
        c.append(c[-1] + math.hypot(b[0] - a[0], b[1] - a[1]))
    return c


def point_at(pts, c, s):
    for i in range(1, len(pts)):
        if c[i] >= s or i == len(pts) - 1:
            seg = c[i] - c[i - 1]
            t = (s - c[i - 1]) / seg if seg > 0 else 0.0
            return [pts[i - 1][0] + t * (pts[i][0] - pts[i - 1][0]), pts[i - 1][1] + t * (pts[i][1] - pts[i - 1][1])]


def portion(pts, pa, pb, tpos_lt_fpos):
    c = cum(pts)
    a = min(max(min(pa, pb), 0.0), 100.0) / 100.0 * c[-1]
    b = min(max(max(pa, pb), 0.0), 100.0) / 100.0 * c[-1]
    out = [point_at(pts, c, a)] + [list(p) for p, s in zip(pts[1:-1], c[1:-1]) if a < s < b] + [point_at(pts, c, b)]
    length = sum(math.hypot(q[0] - p[0], q[1] - p[1]) for p, q in zip(out, out[1:]))
    if length == 0:
        before = max([i for i in range(len(pts)) if c[i] < a], default=0)
        after = min([i for i in range(len(pts)) if c[i] > a], default=len(pts) - 1)
        out = [list(pts[before]), out[0], list(pts[after])]
        if tpos_lt_fpos:
            out[0], out[2] = out[2], out[0]
    return out, length


def clip(sec, frm, to):
    _, _, m1, m2, p1, p2 = sec
    lo, hi = min(m1, m2), max(m1, m2)
    qlo, qhi = min(frm, to), max(frm, to)
    if not ((qlo != qhi and qlo < hi and qhi > lo) or (qlo == qhi and lo <= qlo <= hi)):
        return None
    qlo, qhi = max(qlo, lo), min(qhi, hi)
    if hi == lo:
        pa, pb = p1, p2
    else:
        fr = f32((qlo - lo) / (hi - lo))
        gr = f32((qhi - lo) / (hi - lo))
        if m2 < m1:
            fr, gr = f32(1 - fr), f32(1 - gr)
        pa, pb = f32(p1 + (p2 - p1) * fr), f32(p1 + (p2 - p1) * gr)
    if m2 < m1:
        pa, pb = pb, pa
    return pa, pb, qlo, qhi


def pieces(d, route, frm, to):
    for sec in [s for s in d["sections"] if s[0] == route]:
        if sec[2] > to:
            break
        c = clip(sec, frm, to)
        if c is None:
            continue
        pts, length = portion(d["arcs"][str(sec[1])], c[0], c[1], sec[5] < sec[4])
        yield pts, length, c[2], c[3]


def main():
    d = json.load(open(sys.argv[1]))
    d["sections"] = [[int(s[0]), int(s[1])] + [f32(v) for v in s[2:]] for s in d["sections"]]
    op, route = sys.argv[2], int(sys.argv[3])
    rest = [float(x) for x in sys.argv[4:]]
    frm, to = (rest[0], rest[1]) if len(rest) >= 2 else (-1e35, 1e35)
    frm, to = f32(frm), f32(to)
    secs = [i + 1 for i, s in enumerate(d["sections"]) if s[0] == route]
    if op == "seek":
        for r in secs:
            print(r)
    elif op == "extent":
        mine = [d["sections"][r - 1] for r in secs]
        print("%.17g %.17g" % (min([s[2] for s in mine] + [1e10]), max([s[3] for s in mine] + [-1e10])))
    elif op == "interval":
        gap = rest[2] if len(rest) > 2 else 0.0
        ranges = []
        for _, _, lo, hi in pieces(d, route, frm, to):
            if ranges and lo - ranges[-1][1] > gap:
                ranges.append([lo, hi])
            elif ranges:
                ranges[-1] = [min(ranges[-1][0], lo), max(ranges[-1][1], hi)]
            else:
                ranges.append([lo, hi])
        for lo, hi in ranges or [[f32(1e35), f32(-1e35)]]:
            print("%.17g %.17g" % (lo, hi))
    elif op == "points":
        join = int(rest[2]) if len(rest) > 2 else 0
        tol = rest[3] if len(rest) > 3 else 0.0
        lines = []  # [points, length, mlo, mhi, [(piece points, piece length, lo, hi)]]
        for pts, length, lo, hi in pieces(d, route, frm, to):
            last = lines[-1] if lines else None
            if join and last is not None and last[1] != 0 and \
                    abs(pts[0][0] - last[0][-1][0]) <= tol and abs(pts[0][1] - last[0][-1][1]) <= tol:
                last[4].append((pts[1:], length, lo, hi, len(last[0])))
                last[0] += pts[1:]
                last[1] += length
                last[3] = hi
            else:
                if join and last is not None and last[1] == 0:
                    break
                lines.append([pts, length, lo, hi, [(pts, length, lo, hi, 0)]])
        for pts, length, mlo, mhi, parts in lines:
            # Splits after 500 points: the split point opens the next line.
            start, lo = 0, mlo
            while len(pts) - start > 500:
                cut = start + 499
                # The piece holding the cut point, and the measure there.
                for ppts, plen, plo, phi, at in reversed(parts):
                    if at <= cut:
                        break
                full = ([pts[at - 1]] if at > 0 else []) + ppts
                c = cum(full)
                k = cut - at + (1 if at > 0 else 0)
                m = phi if plen == 0 else plo + (phi - plo) * c[k] / c[-1]
                seg = pts[start:cut + 1]
                print("%.17g %.17g %d %.17g" % (lo, m, len(seg), sum(cum(seg)[-1:])))
                for p in seg:
                    print("%.17g %.17g" % tuple(p))
                start, lo = cut, m
            seg = pts[start:]
            if len(seg) < 2:
                continue
            print("%.17g %.17g %d %.17g" % (lo, mhi, len(seg), length if start == 0 else cum(seg)[-1]))
            for p in seg:
                print("%.17g %.17g" % tuple(p))


main()
