#!/usr/bin/env python3
"""Checks [SORT ... -NUMERIC], LISTUNIQUE and RADANG of `vokdev zep run`
against values computed here from random input.

usage: choosers_oracle.py VOKDEV DIR   (DIR: a scratch directory; VOKDEV's
sibling vmfix builds the table)
"""
import math
import os
import random
import subprocess
import sys

VOKDEV, DIR = sys.argv[1], sys.argv[2]
VMFIX = os.path.join(os.path.dirname(VOKDEV), "vmfix")
rng = random.Random(20261227)
failures = []


def run(lines):
    path = os.path.join(DIR, "oracle.zep")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    r = subprocess.run([VOKDEV, "zep", "run", path], cwd=DIR, capture_output=True, text=True,
                       stdin=subprocess.DEVNULL)
    got = [l[len("command: "):].rstrip() for l in r.stdout.splitlines() if l.startswith("command: ")]
    if len(got) != len(lines):
        failures.append("expected %d answers, got:\n%s%s" % (len(lines), r.stdout, r.stderr))
    return got


# ---- SORT -NUMERIC ------------------------------------------------------------

def number():
    k = rng.randrange(4)
    if k == 0:
        return str(rng.randint(-1000, 1000))
    if k == 1:
        return "%.3f" % rng.uniform(-50, 50)
    if k == 2:
        return "%d.%d" % (rng.randint(0, 9), rng.randint(0, 99))
    return rng.choice(["0", "-0.5", "7", "7", "1e3", "2.5e-1"])


lists = []
for _ in range(25):
    values = [number() for _ in range(rng.randint(2, 60))]
    order = rng.choice(["", "-ASCEND", "-DESCEND"])
    lists.append((values, order))
got = run(["[SORT %s -NUMERIC %s]" % (" ".join(v), o) for v, o in lists])
for (values, order), answer in zip(lists, got):
    ranked = sorted(values, key=float)  # stable, as the values came
    if order == "-DESCEND":
        ranked.reverse()
    want = ",".join(ranked)
    if answer != want:
        failures.append("SORT %s %s\n  got  %s\n  want %s" % (values, order, answer, want))

# ---- LISTUNIQUE -----------------------------------------------------------------

letters = "abcXYZ _"
records = []
for _ in range(300):
    records.append((rng.randint(-500, 500), rng.randint(-99999, 99999) / 1000.0,
                    "".join(rng.choice(letters) for _ in range(rng.randint(1, 6))).strip() or "q"))
desc = ["workspace uq", "table uq!R", "  item I I 6 6 -1", "  item N N 10 10 3", "  item C C 8 8 -1"]
for i, n, c in records:
    desc.append('  rec I=%d N=%.3f C="%s"' % (i, n, c))
with open(os.path.join(DIR, "uq.desc"), "w") as f:
    f.write("\n".join(desc) + "\n")
subprocess.run([VMFIX, "build", os.path.join(DIR, "uq.desc"), DIR], check=True)
got = run(["[LISTUNIQUE uq!R -MERO I i.txt]", "[LISTUNIQUE uq!R -MERO N n.txt]", "[LISTUNIQUE uq!R -MERO C c.txt]"])
wants = {
    "i.txt": [str(v) for v in sorted({i for i, _, _ in records})],
    "n.txt": ["%.3f" % v for v in sorted({round(n, 3) for _, n, _ in records})],
    "c.txt": sorted({c for _, _, c in records}, key=lambda s: s.encode()),
}
for (name, want), answer in zip(wants.items(), got):
    with open(os.path.join(DIR, name)) as f:
        lines = f.read().splitlines()
    if answer != str(len(want)) or lines != want:
        failures.append("LISTUNIQUE %s: count %s, want %d\n  got  %s\n  want %s" % (name, answer, len(want),
                                                                                lines[:20], want[:20]))

# ---- RADANG ----------------------------------------------------------------------
# The constants of the system, to 14 significant digits.
PI, HALF, THREE_HALF, TWO = 3.1415926535898, 1.5707963267949, 4.7123889803847, 6.2831853071796
DEG, GRAD = 57.2957795130822, 63.661977236758


def cround(x):
    return int(math.floor(abs(x) + 0.5)) * (1 if x >= 0 else -1)


def radang(a, unit, form):
    while a >= TWO:
        a -= TWO
    while a < 0:
        a += TWO
    q = 0
    if form in (1, 2):
        if a <= HALF:
            a, q = HALF - a, 1
        elif a <= PI:
            a, q = a - HALF, 2
        elif a <= THREE_HALF:
            a, q = THREE_HALF - a, 3
        else:
            a, q = a - THREE_HALF, 4
        if form == 2 and q >= 3:
            q -= 2
    elif form == 3:
        a = HALF - a
        a += TWO if a < 0 else 0
        q = 5
    elif form == 4:
        a = THREE_HALF - a
        a += TWO if a < 0 else 0
        q = 6
    v = a * (DEG if unit in (1, 2) else GRAD)
    if unit == 2:
        s = cround(v * 3600)
        text = ("%03d" if form else "%3d") % (s // 3600) + "-%02d-%02d" % (s // 60 % 60, s % 60)
        if not form:
            text = text.strip()
    elif unit == 4:
        c = cround(v * 10000)
        text = "%03dg%02dc%02dcc" % (c // 10000, c // 100 % 100, c % 100)
    else:
        text = None  # the number, compared by value
    if form:
        prefix = "N" if q in (1, 2, 5) else "S"
        suffix = "E" if q in (1, 4) else "W" if q in (2, 3) else ""
        if q >= 5:
            text = prefix + text if text is not None else (prefix, v, "")
        elif unit == 2:
            text = prefix + text[1:9] + suffix
        else:
            text = prefix + text + suffix if text is not None else (prefix, v, suffix)
    elif text is None:
        text = ("", v, "")
    return text


units = ["-DD", "-DMS", "-GRAD", "-GCC"]
forms = ["", "-BEARING", "-NBEARING", "-AZIMUTH", "-SAZIMUTH"]
cases = []
for _ in range(120):
    angle = "%.6f" % rng.uniform(-20, 20)
    unit, form = rng.randint(1, 4), rng.randint(0, 4)
    cases.append((angle, unit, form))
got = run(["[RADANG %s %s %s]" % (a, units[u - 1], forms[f]) for a, u, f in cases])
for (angle, unit, form), answer in zip(cases, got):
    want = radang(float(angle), unit, form)
    if isinstance(want, tuple):
        prefix, v, suffix = want
        ok = answer.startswith(prefix) and answer.endswith(suffix)
        body = answer[len(prefix):len(answer) - len(suffix)] if ok else ""
        try:
            ok = ok and abs(float(body) - v) < 1e-8
        except ValueError:
            ok = False
        want = "%s%r%s" % want
    else:
        ok = answer == want
    if not ok:
        failures.append("RADANG %s %s %s\n  got  %s\n  want %s" % (angle, units[unit - 1], forms[form], answer, want))

if failures:
    print("\n".join(failures[:30]))
    sys.exit(1)
print("ok")
