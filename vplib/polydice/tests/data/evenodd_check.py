"""Checks polygon pieces against the geometry engine.

Reads blocks from the file named on the command line:
    case NAME clip|dice
    input WKT           (read by the even-odd rule over all its rings)
    box XMIN YMIN XMAX YMAX   (clip cases)
    result WKT | null   (clip cases)
    piece WKT           (dice cases, any number)
    end
and prints "NAME ok" or "NAME bad ..." for each case.
"""
import sys

from shapely import wkt
from shapely.geometry import LineString, Polygon, box as make_box
from shapely.ops import polygonize, unary_union


def rings_of(geom):
    polys = [geom] if geom.geom_type == "Polygon" else list(geom.geoms)
    for p in polys:
        if p.is_empty:
            continue
        yield list(p.exterior.coords)
        for h in p.interiors:
            yield list(h.coords)


def odd(pt, coords):
    x, y = pt.x, pt.y
    inside = False
    for (ax, ay), (bx, by) in zip(coords, coords[1:]):
        if (ay > y) != (by > y):
            if ax + (y - ay) * (bx - ax) / (by - ay) > x:
                inside = not inside
    return inside


def ring_region(coords):
    if len(coords) < 4:
        return Polygon()
    p = Polygon(coords)
    if p.is_valid:
        return p
    faces = list(polygonize(unary_union(LineString(coords))))
    keep = [f for f in faces if odd(f.representative_point(), coords)]
    return unary_union(keep) if keep else Polygon()


def evenodd(text):
    geom = wkt.loads(text)
    region = Polygon()
    for r in rings_of(geom):
        region = region.symmetric_difference(ring_region(r))
    return region


def tolerance(region, extra=0.0):
    if region.is_empty:
        return 1e-9 + extra
    x0, y0, x1, y1 = region.bounds
    big = max(abs(x0), abs(y0), abs(x1), abs(y1), 1e-30)
    return 1e-6 * (x1 - x0) * (y1 - y0) + 8 * region.length * big * 2.0 ** -23 + extra


def check(name, kind, lines):
    src = evenodd(lines["input"][0])
    if kind == "clip":
        b = [float(v) for v in lines["box"][0].split()]
        want = src.intersection(make_box(*b))
        res = lines["result"][0]
        if res == "null":
            return "bad null"
        got = evenodd(res)
        diff = got.symmetric_difference(want).area
        tol = tolerance(want)
        return "ok" if diff <= tol else "bad symdiff %g tol %g want %g got %g" % (diff, tol, want.area, got.area)
    regions = [evenodd(p) for p in lines.get("piece", [])]
    union = unary_union(regions) if regions else Polygon()
    diff = union.symmetric_difference(src).area
    tol = tolerance(src, 1e-9 * len(regions))
    overlap = sum(r.area for r in regions) - union.area
    if diff > tol:
        return "bad symdiff %g tol %g area %g union %g" % (diff, tol, src.area, union.area)
    if "valid" in lines and overlap > tol:
        return "bad overlap %g tol %g" % (overlap, tol)
    return "ok"


def main():
    name = kind = None
    lines = {}
    with open(sys.argv[1]) as f:
        for raw in f:
            raw = raw.rstrip("\n")
            key, _, rest = raw.partition(" ")
            if key == "case":
                name, kind = rest.split()
                lines = {}
            elif key == "end":
                try:
                    print(name, check(name, kind, lines))
                except Exception as e:  # a malformed piece is a failure
                    print(name, "bad exception", e)
            else:
                lines.setdefault(key, []).append(rest)


main()
