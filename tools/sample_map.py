#!/usr/bin/python3
"""Writes samples/map.vmfix: a small map producer's workspace for the demo.

    tools/sample_map.py > samples/map.vmfix

Five coverages in geographic degrees (10.0-10.6 E, 45.0-45.4 N):
  roads      a street grid: arcs with names and classes, and the route
             system "streets" (one route per street, over its arcs)
  hydro      lakes with an island each, inside one land polygon: polygons
             with holes and islands, and the region subclass "basins"
             grouping the lakes
  bldgs  points with kind, floors and height
  names      annotation: town names ("towns") and lake names ("waters")
The output is deterministic; the file is committed, run this again after a
change and commit both.
"""
import math
import random

X0, Y0 = 10.0, 45.0
NX, NY = 13, 13            # street nodes across and up
DX, DY = 0.05, 0.033       # street spacing in degrees
LAKES = 100                # lakes, each with one island
BLDGS = 2400
BASINS = 4

rng = random.Random(1)
out = []


def emit(line=""):
    out.append(line)


def f(v):
    return ("%.6f" % v).rstrip("0").rstrip(".")


def pts(points):
    return ", ".join(f(x) + " " + f(y) for x, y in points)


def length(points):
    return sum(math.dist(points[i], points[i + 1]) for i in range(len(points) - 1))


def area(ring):
    # Shoelace; positive for a counter-clockwise ring.
    return sum(ring[i][0] * ring[i + 1][1] - ring[i + 1][0] * ring[i][1] for i in range(len(ring) - 1)) / 2


def box(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def node_xy(i, j):
    return X0 + i * DX, Y0 + j * DY


XMAX, YMAX = node_xy(NX - 1, NY - 1)

emit("# A map producer's workspace for the demo, written by tools/sample_map.py.")
emit("workspace ws")

# ---- roads: arcs and the route system of the streets ----------------------
emit("coverage ws/roads precision=double")
emit("  bnd %s %s %s %s" % (f(X0), f(Y0), f(XMAX), f(YMAX)))
emit("  tic 1 %s %s" % (f(X0), f(Y0)))
emit("  tic 2 %s %s" % (f(XMAX), f(YMAX)))
arcs = []      # (from, to, points, street index, class)
streets = []   # per street: its name and arc numbers in order
for j in range(NY):
    s = {"name": "%d Avenue" % (j + 1), "arcs": []}
    for i in range(NX - 1):
        a, b = node_xy(i, j), node_xy(i + 1, j)
        mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2 + (0.004 if (i + j) % 2 else -0.004))
        arcs.append((j * NX + i + 1, j * NX + i + 2, [a, mid, b], len(streets), 1 if j % 4 == 0 else 2))
        s["arcs"].append(len(arcs))
    streets.append(s)
for i in range(NX):
    s = {"name": "%d Street" % (i + 1), "arcs": []}
    for j in range(NY - 1):
        a, b = node_xy(i, j), node_xy(i, j + 1)
        arcs.append((j * NX + i + 1, (j + 1) * NX + i + 1, [a, b], len(streets), 1 if i % 4 == 0 else 3))
        s["arcs"].append(len(arcs))
    streets.append(s)
for n, (fr, to, p, _, _) in enumerate(arcs, 1):
    emit("  arc %d from=%d to=%d left=0 right=0 : %s" % (n, fr, to, pts(p)))
emit("  table aat")
emit("    item NAME C 16 16 -1")
emit("    item CLASS I 2 2 -1")
for n, (fr, to, p, s, c) in enumerate(arcs, 1):
    emit('    rec FNODE#=%d TNODE#=%d LENGTH=%s ROADS#=%d ROADS-ID=%d NAME="%s" CLASS=%d'
         % (fr, to, f(length(p)), n, n, streets[s]["name"], c))
emit("  table rat streets")
emit("    item NAME C 16 16 -1")
for r, s in enumerate(streets, 1):
    emit('    rec STREETS#=%d STREETS-ID=%d NAME="%s"' % (r, r, s["name"]))
emit("  table sec streets")
link = 0
for r, s in enumerate(streets, 1):
    total = sum(length(arcs[a - 1][2]) for a in s["arcs"])
    m = 0.0
    for a in s["arcs"]:
        link += 1
        l = length(arcs[a - 1][2])
        emit("    rec ROUTELINK#=%d ARCLINK#=%d F-MEAS=%s T-MEAS=%s F-POS=0 T-POS=100 STREETS#=%d STREETS-ID=%d"
             % (link, a, f(m / total * 1000), f((m + l) / total * 1000), r, r))
        m += l

# ---- hydro: lakes with islands inside the land; basins over the lakes -----
# Polygon 1 is the universe, 2 the land; lake k is 3 + 2k, its island 4 + 2k.
# Every ring runs clockwise: the polygon inside lies on its right.
frame = [(X0, Y0), (X0, YMAX), (XMAX, YMAX), (XMAX, Y0), (X0, Y0)]


def octagon(cx, cy, rx, ry, turn):
    ring = [(cx + rx * math.cos(turn - k * math.pi / 4), cy + ry * math.sin(turn - k * math.pi / 4))
            for k in range(8)]
    return ring + [ring[0]]


def square(cx, cy, rx, ry):
    return [(cx - rx, cy - ry), (cx - rx, cy + ry), (cx + rx, cy + ry), (cx + rx, cy - ry), (cx - rx, cy - ry)]


cells = [(i, j) for j in range(NY - 1) for i in range(NX - 1)]
rng.shuffle(cells)
cells = sorted(cells[:LAKES], key=lambda c: (c[1], c[0]))
lakes = []
for k, (i, j) in enumerate(cells):
    cx, cy = X0 + (i + 0.5) * DX, Y0 + (j + 0.5) * DY
    outer = octagon(cx, cy, DX * rng.uniform(0.28, 0.4), DY * rng.uniform(0.28, 0.4), rng.uniform(0, 0.7))
    island = square(cx, cy, DX * 0.08, DY * 0.08)
    lakes.append({"outer": outer, "island": island, "basin": 1 + (2 if j >= (NY - 1) // 2 else 0) +
                  (1 if i >= (NX - 1) // 2 else 0), "name": "Lake %s" % (chr(65 + k % 26) + str(k // 26 + 1))})

emit("coverage ws/hydro precision=double")
emit("  bnd %s %s %s %s" % (f(X0), f(Y0), f(XMAX), f(YMAX)))
emit("  tic 1 %s %s" % (f(X0), f(Y0)))
emit("  tic 2 %s %s" % (f(XMAX), f(YMAX)))
emit("  arc 1 from=1 to=1 left=1 right=2 : %s" % pts(frame))
for k, lake in enumerate(lakes):
    emit("  arc %d from=%d to=%d left=2 right=%d : %s" % (2 + 2 * k, 2 + 2 * k, 2 + 2 * k, 3 + 2 * k, pts(lake["outer"])))
    emit("  arc %d from=%d to=%d left=%d right=%d : %s"
         % (3 + 2 * k, 3 + 2 * k, 3 + 2 * k, 3 + 2 * k, 4 + 2 * k, pts(lake["island"])))
emit("  label 1 poly=2 : %s %s 0 0 0 0" % (f(X0 + DX * 0.1), f(Y0 + DY * 0.1)))
for k, lake in enumerate(lakes):
    ox, oy = lake["outer"][0]
    cx, cy = (lake["island"][0][0] + lake["island"][2][0]) / 2, (lake["island"][0][1] + lake["island"][2][1]) / 2
    emit("  label %d poly=%d : %s %s 0 0 0 0" % (2 + 2 * k, 3 + 2 * k, f((ox + cx) / 2), f((oy + cy) / 2)))
    emit("  label %d poly=%d : %s %s 0 0 0 0" % (3 + 2 * k, 4 + 2 * k, f(cx), f(cy)))


def boxtext(points):
    return ",".join(f(v) for v in box(points))


emit("  pal box=%s : -1 1 2" % boxtext(frame))
emit("  pal box=%s : 1 1 1%s" % (boxtext(frame), "".join(", 0 0 0, -%d %d %d" % (2 + 2 * k, 2 + 2 * k, 3 + 2 * k)
                                                       for k in range(len(lakes)))))
for k, lake in enumerate(lakes):
    emit("  pal box=%s : %d %d 2, 0 0 0, -%d %d %d" % (boxtext(lake["outer"]), 2 + 2 * k, 2 + 2 * k, 3 + 2 * k,
                                                     3 + 2 * k, 4 + 2 * k))
    emit("  pal box=%s : %d %d %d" % (boxtext(lake["island"]), 3 + 2 * k, 3 + 2 * k, 3 + 2 * k))
emit("  table pat")
emit("    item KIND C 8 8 -1")
emit("    item NAME C 12 12 -1")
frame_area = -area(frame)
holes = sum(-area(l["outer"]) for l in lakes)
emit("    rec AREA=%s PERIMETER=%s HYDRO#=1 HYDRO-ID=0" % (f(-frame_area), f(length(frame))))
emit('    rec AREA=%s PERIMETER=%s HYDRO#=2 HYDRO-ID=1 KIND="land"'
     % (f(frame_area - holes), f(length(frame) + sum(length(l["outer"]) for l in lakes))))
for k, lake in enumerate(lakes):
    emit('    rec AREA=%s PERIMETER=%s HYDRO#=%d HYDRO-ID=%d KIND="lake" NAME="%s"'
         % (f(-area(lake["outer"]) + area(lake["island"])), f(length(lake["outer"]) + length(lake["island"])),
            3 + 2 * k, 2 + 2 * k, lake["name"]))
    emit('    rec AREA=%s PERIMETER=%s HYDRO#=%d HYDRO-ID=%d KIND="island"'
         % (f(-area(lake["island"])), f(length(lake["island"])), 4 + 2 * k, 3 + 2 * k))
for k, lake in enumerate(lakes):
    emit("  rxp basins %d %d" % (lake["basin"], 3 + 2 * k))
emit("  table regionpat basins")
emit("    item NAME C 12 12 -1")
for b in range(1, BASINS + 1):
    emit('    rec BASINS#=%d BASINS-ID=%d NAME="%s basin"' % (b, b, ["South", "Southeast", "North", "Northeast"][b - 1]))

# ---- bldgs: points along the streets ----------------------------------
emit("coverage ws/bldgs precision=double")
emit("  bnd %s %s %s %s" % (f(X0), f(Y0), f(XMAX), f(YMAX)))
emit("  tic 1 %s %s" % (f(X0), f(Y0)))
emit("  tic 2 %s %s" % (f(XMAX), f(YMAX)))
bldgs = []
for n in range(BLDGS):
    fr, to, p, _, _ = arcs[rng.randrange(len(arcs))]
    t = rng.uniform(0.1, 0.9)
    a, b = p[0], p[-1]
    side = rng.choice((-1, 1)) * rng.uniform(0.002, 0.004)
    horizontal = abs(a[1] - b[1]) < 1e-9
    x = a[0] + (b[0] - a[0]) * t + (0 if horizontal else side)
    y = a[1] + (b[1] - a[1]) * t + (side if horizontal else 0)
    kind = rng.choice(("house", "house", "house", "shop", "school", "church", "factory"))
    floors = {"house": rng.randint(1, 3), "shop": rng.randint(1, 4), "school": 2, "church": 1,
              "factory": rng.randint(1, 2)}[kind]
    bldgs.append((x, y, kind, floors))
for n, (x, y, _, _) in enumerate(bldgs, 1):
    emit("  label %d poly=0 : %s %s 0 0 0 0" % (n, f(x), f(y)))
emit("  table pat")
emit("    item KIND C 8 8 -1")
emit("    item FLOORS I 2 2 -1")
emit("    item HEIGHT F 8 12 2")
for n, (x, y, kind, floors) in enumerate(bldgs, 1):
    emit('    rec AREA=0 PERIMETER=0 BLDGS#=%d BLDGS-ID=%d KIND="%s" FLOORS=%d HEIGHT=%s'
         % (n, n, kind, floors, f(floors * 3.2 + (6 if kind == "church" else 0))))

# ---- names: town and lake names as annotation -----------------------------
emit("coverage ws/names precision=double")
emit("  bnd %s %s %s %s" % (f(X0), f(Y0), f(XMAX), f(YMAX)))
emit("  tic 1 %s %s" % (f(X0), f(Y0)))
emit("  tic 2 %s %s" % (f(XMAX), f(YMAX)))
towns = ["Alder", "Birch", "Cedar", "Dunmore", "Elmwood", "Fairfield", "Glenrock", "Hillcrest", "Ivybridge",
         "Juniper", "Kingsford", "Lakeside", "Millbrook", "Northgate", "Oakham", "Pinehurst"]
aid = 0
for t, name in enumerate(towns):
    i, j = 1 + (t % 4) * 3, 1 + (t // 4) * 3
    x, y = node_xy(i, j)
    aid += 1
    emit('  anno towns id=%d level=1 symbol=1 gap=-100 height=0.06 offx=0 offy=0 word=0 ppw=1 "%s" : 0 0, %s, %s'
         % (aid, name, pts([(x + 0.003, y + 0.003)]), pts([(x + 0.003 + 0.0045 * len(name), y + 0.003)])))
for lake in lakes:
    # Below the lake.
    x = (lake["island"][0][0] + lake["island"][2][0]) / 2 - 0.012
    y = min(p[1] for p in lake["outer"]) - 0.005
    aid += 1
    emit('  anno waters id=%d level=2 symbol=2 gap=-100 height=0.03 offx=0 offy=0 word=0 ppw=1 "%s" : 0 0, %s, %s'
         % (aid, lake["name"], pts([(x, y)]), pts([(x + 0.0024 * len(lake["name"]), y)])))

print("\n".join(out))
