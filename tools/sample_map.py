#!/usr/bin/python3
"""Writes the demo's samples: a small map producer's workspace and a DFAD one.

    tools/sample_map.py samples      # writes samples/map.vmfix, samples/dfad.vmfix

map.vmfix holds four coverages in geographic degrees (10.0-10.6 E,
45.0-45.4 N), about 3,000 features:
  roads      a street grid: arcs with names and classes, and the route
             system "streets" (one route per street, over its arcs)
  hydro      lakes with an island each, inside one land polygon: polygons
             with holes and islands, and the region subclass "basins"
             grouping the lakes
  bldgs      buildings as points with kind, floors and height
  names      annotation: town names ("towns") and lake names ("waters")
and dfad.vmfix one pair of coverages for one DFAD manuscript: MAPL with
some of the buildings as point features and the streets as line features,
MAPP with the lakes as area features, their feature code tables and the
manuscript's description table.
The output is deterministic; the files are committed: run this again after
a change and commit both.
"""
import math
import os
import random
import sys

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
             % (r, a, f(m / total * 1000), f((m + l) / total * 1000), link, link))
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

# ---- the DFAD workspace: one manuscript of points, lines and areas -------
# FAC 1 is the manuscript's background; points, lines and areas follow.
DFAD_POINTS = 120
dfad = []


def demit(line):
    dfad.append(line)


def code_items(kind):
    head = "  item FACODE B 4 5 -1\n  item HEIGHT B 4 5 -1\n  item FICODE B 4 5 -1\n  item SMCCODE B 4 5 -1"
    return head + {"XCODE": "\n  item ORIENTATION B 2 3 -1\n  item LENGTH B 2 3 -1\n  item WIDTH B 2 3 -1",
                   "ACODE": "\n  item DIRECT I 1 1 -1\n  item WIDTH B 2 3 -1",
                   "PCODE": "\n  item NSTRUCT_PSK B 2 5 -1\n  item PCT_TREE_COV B 2 5 -1\n  item PCT_ROOF_COV B 2 5 -1"}[kind]


point_fac = list(range(2, 2 + DFAD_POINTS))
line_fac = list(range(point_fac[-1] + 1, point_fac[-1] + 1 + len(streets)))
area_fac = list(range(line_fac[-1] + 1, line_fac[-1] + 1 + len(lakes)))
# The manuscript's frame is the box of the pair's features as written (the
# streets' end arcs and some buildings lie past the map's frame), so that
# every feature is inside it.
dfad_xy = [q for s in streets for a in s["arcs"] for q in arcs[a - 1][2]]
dfad_xy += [bldgs[k * (len(bldgs) // DFAD_POINTS)][:2] for k in range(DFAD_POINTS)]
dfad_xy += [q for lake in lakes for q in lake["outer"]]
dfad_xy = [(float(f(x)), float(f(y))) for x, y in dfad_xy]
DFAD_BND = "  bnd %s %s %s %s" % (f(min(x for x, _ in dfad_xy)), f(min(y for _, y in dfad_xy)),
                                  f(max(x for x, _ in dfad_xy)), f(max(y for _, y in dfad_xy)))
demit("# One DFAD manuscript for the demo, written by tools/sample_map.py.")
demit("workspace dws")
demit("coverage dws/MAPL precision=double")
demit(DFAD_BND)
demit("  tic 1 %s %s" % (f(X0), f(Y0)))
for s_no, s in enumerate(streets):
    for a in s["arcs"]:
        fr, to, p, _, _ = arcs[a - 1]
        demit("  arc %d from=%d to=%d left=0 right=0 : %s" % (line_fac[s_no], fr, to, pts(p)))
for k in range(DFAD_POINTS):
    x, y, _, _ = bldgs[k * (len(bldgs) // DFAD_POINTS)]
    demit("  label %d poly=0 : %s %s 0 0 0 0" % (point_fac[k], f(x), f(y)))
demit("  table aat")
demit("    item FNODE# B 4 12 -1\n    item TNODE# B 4 12 -1\n    item LPOLY# B 4 12 -1\n    item RPOLY# B 4 12 -1")
demit("    item LENGTH F 8 18 5\n    item MAPL# B 4 12 -1\n    item MAPL-ID B 4 12 -1")
n = 0
for s_no, s in enumerate(streets):
    for a in s["arcs"]:
        fr, to, p, _, _ = arcs[a - 1]
        n += 1
        demit("    rec FNODE#=%d TNODE#=%d LPOLY#=0 RPOLY#=0 LENGTH=%s MAPL#=%d MAPL-ID=%d"
              % (fr, to, f(length(p)), n, line_fac[s_no]))
demit("  table pat")
demit("    item AREA F 8 24 3\n    item PERIMETER F 8 24 3\n    item MAPL# B 4 12 -1\n    item MAPL-ID B 4 12 -1")
for k in range(DFAD_POINTS):
    demit("    rec AREA=0 PERIMETER=0 MAPL#=%d MAPL-ID=%d" % (k + 1, point_fac[k]))
demit("coverage dws/MAPP precision=double")
demit(DFAD_BND)
demit("  tic 1 %s %s" % (f(X0), f(Y0)))
for k, lake in enumerate(lakes):
    demit("  arc %d from=%d to=%d left=0 right=0 : %s" % (area_fac[k], k + 1, k + 1, pts(lake["outer"])))
demit("  table aat")
demit("    item FNODE# B 4 12 -1\n    item TNODE# B 4 12 -1\n    item LPOLY# B 4 12 -1\n    item RPOLY# B 4 12 -1")
demit("    item LENGTH F 8 18 5\n    item MAPP# B 4 12 -1\n    item MAPP-ID B 4 12 -1")
for k, lake in enumerate(lakes):
    demit("    rec FNODE#=%d TNODE#=%d LPOLY#=0 RPOLY#=0 LENGTH=%s MAPP#=%d MAPP-ID=%d"
          % (k + 1, k + 1, f(length(lake["outer"])), k + 1, area_fac[k]))
FIC = {"house": 301, "shop": 302, "school": 303, "church": 304, "factory": 305}
demit("table dws!MAPL.XCODE\n" + code_items("XCODE"))
for k in range(DFAD_POINTS):
    _, _, kind, floors = bldgs[k * (len(bldgs) // DFAD_POINTS)]
    demit("  rec FACODE=%d HEIGHT=%d FICODE=%d SMCCODE=5 ORIENTATION=0 LENGTH=0 WIDTH=0"
          % (point_fac[k], floors * 3, FIC[kind]))
demit("table dws!MAPL.ACODE\n" + code_items("ACODE"))
for s_no, s in enumerate(streets):
    demit("  rec FACODE=%d HEIGHT=0 FICODE=130 SMCCODE=5 DIRECT=1 WIDTH=%d" % (line_fac[s_no], 12 if s_no % 4 == 0 else 8))
demit("table dws!MAPP.PCODE\n" + code_items("PCODE"))
demit("  rec FACODE=1 HEIGHT=0 FICODE=902 SMCCODE=10 NSTRUCT_PSK=0 PCT_TREE_COV=0 PCT_ROOF_COV=0")
for k in range(len(lakes)):
    demit("  rec FACODE=%d HEIGHT=0 FICODE=950 SMCCODE=12 NSTRUCT_PSK=0 PCT_TREE_COV=0 PCT_ROOF_COV=0" % area_fac[k])
demit("table dws!MAPL.DES\n  item IDENTIFIER C 20 20 -1\n  item VALUE C 30 30 -1")
for ident, value in (("LEVEL", "1"), ("WAGNUMBER", "321"), ("WAG200CELL", "9"), ("WAG50CELL", "12"),
                     ("SECURITY", "U"), ("SECCONTROL", "NC"), ("SECDESC", "SAMPLE DATA"), ("SERIES", "DFAD1"),
                     ("DATASETREF", "DEMO00000000001"), ("EDITION", "01"), ("MATCHMERGE", "B"),
                     ("MAINTDATE", "2612"), ("MATCHMERGEDATE", "2612"), ("MAINTDESC", "NONE"),
                     ("PRODUCER", "DEMO"), ("PRODSPECSN", "PS2000002"), ("PRODSPECAMEND", "03"),
                     ("PRODSPECDATE", "9002"), ("HDATUMCODE", "WGS84"), ("DIGCOLLECT", "SCAN-2"),
                     ("COMPDATE", "2612"), ("HDATUMSOURCE", "MAP"), ("OLDESTSOURCE", "2601"),
                     ("NEWESTSOURCE", "2612"), ("ABSHACC", "75"), ("RELHACC", "35"), ("VHEIGHTACC", "15")):
    demit('  rec IDENTIFIER="%s" VALUE="%s"' % (ident, value))

folder = sys.argv[1] if len(sys.argv) > 1 else "samples"
with open(os.path.join(folder, "map.vmfix"), "w") as o:
    o.write("\n".join(out) + "\n")
with open(os.path.join(folder, "dfad.vmfix"), "w") as o:
    o.write("\n".join(dfad) + "\n")
