#!/usr/bin/env python3
"""Independent check of the macro language's RANDOM generator and math
functions: the generator is written here from its steps (a multiplicative
congruence modulo 2**32 with a feedback bit), the math functions are
Python's, and both are compared with what `vokdev zep expand` prints.
Python also computes CALC of random arithmetic expressions, MOD, ROUND,
TRUNCATE, MIN, MAX, ATAN2 and INVDISTANCE; coreutils `date` gives the clock
for the DATE forms and `realpath` the full paths of PATHNAME.

Usage: functions_oracle.py VOKDEV
Exit 0 when everything agrees; the differences are printed otherwise."""
import math
import random
import subprocess
import sys

MASK32 = 0xFFFFFFFF


def step(state):
    state = (state * 663608921 + 1) & MASK32
    b = state
    p = b % 17 + 15
    q = b % 16
    if ((b >> p) & 1) != ((b >> q) & 1):
        state ^= 1
    state &= 0x7FFFFFFF
    return state, state / 2147483648.0


def seed_start(s):
    state = (abs(s) * 8) & MASK32
    state, _ = step(state)
    return state


def draw(state, begin, end):
    if end < begin:
        begin, end = end, begin
    state, r = step(state)
    return state, int(math.trunc((end + 1 - begin) * r + begin))


def expand(vokdev, line):
    r = subprocess.run([vokdev, "zep", "expand", line], stdin=subprocess.DEVNULL,
                       capture_output=True, text=True)
    return r.returncode, r.stdout


failures = []


def check(what, got, want):
    if got != want:
        failures.append("%s: got %r, want %r" % (what, got, want))


def random_checks(vokdev):
    rng = random.Random(20261227)
    seeds = [0, 1, 2, 7, 12345, 536870911, 536870912, 2147483647]
    seeds += [rng.randrange(0, 2147483648) for _ in range(40)]
    for s in seeds:
        b = rng.randrange(0, 1000)
        e = rng.choice([b, b + rng.randrange(1, 10**6), max(0, b - 17), 2147483647])
        # A seeded draw, then unseeded draws that go on from the stored state.
        line = "[RANDOM %d %d %d] [RANDOM %d %d] [RANDOM] [RANDOM %d]" % (s, b, e, e, b, s)
        code, out = expand(vokdev, line)
        st = seed_start(s)
        st, v1 = draw(st, b, e)
        st, v2 = draw(st, e, b)
        st, v3 = draw(st, 0, 2147483647)
        st, v4 = draw(seed_start(s), 0, 2147483647)
        check(line, (code, out), (0, "%d %d %d %d\n" % (v1, v2, v3, v4)))


MATH = {
    "SIN": math.sin, "COS": math.cos, "TAN": math.tan, "ASIN": math.asin,
    "ACOS": math.acos, "ATAN": math.atan, "SQRT": math.sqrt, "ABS": abs,
    "EXP": math.exp, "LOG": math.log, "LOG10": math.log10,
}
DOMAIN = {"ASIN": lambda x: abs(x) <= 1, "ACOS": lambda x: abs(x) <= 1,
          "SQRT": lambda x: x >= 0, "LOG": lambda x: x >= 0, "LOG10": lambda x: x >= 0}


def math_checks(vokdev):
    rng = random.Random(7)
    values = ["0", "1", "-1", "0.5", "-0.5", "2", "10", "1e-300", "123.456", "-7.25",
              "1D3", "2.5d-1", "3Q0", "709", "710", "-745.2"]
    values += ["%.17g" % rng.uniform(-50, 50) for _ in range(20)]
    values += ["%.17g" % rng.uniform(-1, 1) for _ in range(10)]
    for name, fn in MATH.items():
        for text in values:
            x = float(text.replace("D", "E").replace("d", "E").replace("Q", "E").replace("q", "E"))
            code, out = expand(vokdev, "[%s %s]" % (name, text))
            what = "[%s %s]" % (name, text)
            ok_domain = DOMAIN.get(name, lambda _: True)(x)
            if not ok_domain:
                check(what, (code, "Argument  >> %s <<  invalid, function %s" % (text, name) in out), (1, True))
                continue
            try:
                want = fn(x)
            except (OverflowError, ValueError):
                want = None
            # A range error is the numeric overflow: too large a result, and
            # one too small to hold (EXP underflowing to 0).
            if want is None or math.isinf(want) or (name == "EXP" and want == 0.0):
                check(what, (code, "Numeric overflow occurred during evaluation of function %s" % name in out),
                      (1, True))
                continue
            if code != 0:
                check(what, out, repr(want))
                continue
            got = float(out.strip())
            if not (got == want or math.isclose(got, want, rel_tol=1e-15, abs_tol=0.0)):
                check(what, out.strip(), repr(want))
            # Whole numbers are written without a fraction.
            if want == int(want) and abs(want) < 2**53:
                check(what + " text", out.strip(), "%d" % int(want))


def batch(vokdev, calls):
    """Expands the calls in one line; their results, one per call."""
    code, out = expand(vokdev, " ".join(calls))
    return code, out.split()


def literal(rng):
    kind = rng.randrange(4)
    if kind == 0:
        return str(rng.randrange(0, 1000))
    if kind == 1:
        return "%d.%0*d" % (rng.randrange(0, 100), 3, rng.randrange(0, 1000))
    if kind == 2:
        return "%de%d" % (rng.randrange(1, 10), rng.randrange(-5, 6))
    return "0.%d" % rng.randrange(1, 10**6)


def expression(rng, depth=0):
    """An expression as the macro line writes it and as Python evaluates it
    (every literal a float, so that both compute in doubles)."""
    if depth > 2 or rng.random() < 0.3:
        lit = literal(rng)
        return lit, "float(%r)" % lit
    a, pa = expression(rng, depth + 1)
    b, pb = expression(rng, depth + 1)
    op = rng.choice("+-*/")
    text, py = "%s %s %s" % (a, op, b), "%s %s %s" % (pa, op, pb)
    if rng.random() < 0.4:
        text, py = "(%s)" % text, "(%s)" % py
    if rng.random() < 0.15:
        text, py = "-(%s)" % text, "-(%s)" % py
    return text, py


def calc_checks(vokdev):
    rng = random.Random(35)
    calls, wants = [], []
    while len(calls) < 300:
        text, py = expression(rng)
        try:
            want = eval(py)
        except ZeroDivisionError:
            continue
        if not math.isfinite(want) or abs(want) > 1e15 or (want != 0 and abs(want) < 1e-12):
            continue
        calls.append("[CALC %s]" % text)
        wants.append(want)
    for k in range(0, len(calls), 10):
        code, got = batch(vokdev, calls[k:k + 10])
        if code != 0 or len(got) != len(calls[k:k + 10]):
            check(" ".join(calls[k:k + 10]), (code, got), (0, "one value per call"))
            continue
        for call, text, want in zip(calls[k:k + 10], got, wants[k:k + 10]):
            check(call, float(text), want)


def mod(a, b):
    r = abs(a) % abs(b)
    return -r if a < 0 else r


def whole(x):
    """ROUND and TRUNCATE: the integer, or None beyond the integer range."""
    return x if abs(x) <= 2147483647 else None


def number_checks(vokdev):
    rng = random.Random(5)
    rows = []
    for _ in range(60):
        a, b = rng.randrange(-10**9, 10**9), rng.choice([1, -1]) * rng.randrange(1, 10**5)
        rows.append(("[MOD %d %d]" % (a, b), str(mod(a, b))))
    for _ in range(60):
        x = rng.uniform(-3e9, 3e9) if rng.random() < 0.3 else rng.uniform(-1000, 1000)
        text = "%.6f" % x
        v = float(text)
        r = whole(math.trunc(v + 0.5) if v >= 0 else math.trunc(v - 0.5))
        t = whole(math.trunc(v))
        rows.append(("[ROUND %s]" % text, str(r) if r is not None else None))
        rows.append(("[TRUNCATE %s]" % text, str(t) if t is not None else None))
    for _ in range(40):
        a, b = "%.9g" % rng.uniform(-1e6, 1e6), "%.9g" % rng.uniform(-1e6, 1e6)
        fa, fb = float(a), float(b)
        rows.append(("[MIN %s %s]" % (a, b), fa if fa <= fb else fb))
        rows.append(("[MAX %s %s]" % (a, b), fa if fa >= fb else fb))
        rows.append(("[ATAN2 %s %s]" % (a, b), 0.0 if fa == 0 and fb == 0 else math.atan2(fa, fb)))
        c, d = "%.9g" % rng.uniform(-1e6, 1e6), "%.9g" % rng.uniform(-1e6, 1e6)
        dx, dy = float(c) - fa, float(d) - fb
        rows.append(("[INVDISTANCE %s %s %s %s]" % (a, b, c, d), math.sqrt(dx * dx + dy * dy)))
    for call, want in rows:
        code, out = expand(vokdev, call)
        if want is None:
            name = call[1:].split()[0]
            check(call, (code, "Numeric overflow occurred during evaluation of function %s" % name in out),
                  (1, True))
        elif isinstance(want, str):
            check(call, (code, out.strip()), (0, want))
        else:
            check(call, (code, float(out.strip()) if code == 0 else out), (0, want))


MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September",
          "October", "November", "December"]
DAYS = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]


def date_forms(y, mo, d, h, mi, s, wd):
    yy, hms = "%02d" % (y % 100), "%02d:%02d:%02d" % (h, mi, s)
    month, day = MONTHS[mo - 1], DAYS[wd - 1]
    ampm = "%d:%02d %s" % (h - 12 if h > 12 else h, mi, "PM" if h >= 12 else "AM")
    return {
        "-DEFAULT": "%s-%02d-%02d" % (yy, mo, d), "-USA": "%02d/%02d/%s" % (mo, d, yy),
        "-FULL": "%s-%02d-%02d.%s.%s" % (yy, mo, d, hms, day[:3]),
        "-UFULL": "%02d/%02d/%s.%s.%s" % (mo, d, yy, hms, day[:3]),
        "-VFULL": "%02d %s %s %s %s" % (d, month[:3], yy, hms, day),
        "-DAY": "%02d" % d, "-MONTH": month, "-YEAR": "%04d" % y, "-VIS": "%02d %s %s" % (d, month[:3], yy),
        "-TIME": "%02d.%02d.%02d" % (h, mi, s), "-AMPM": ampm, "-DOW": day,
        "-CAL": "%s %02d, %04d" % (month, d, y), "-TAG": "%s%02d%02d" % (yy, mo, d),
        "-FTAG": "%s%02d%02d.%02d%02d%02d" % (yy, mo, d, h, mi, s),
        "-VMSDATE": "%02d-%s-%04d" % (d, month[:3].upper(), y), "-MERO": "%d/%d/%04d" % (mo, d, y),
    }


def clock():
    r = subprocess.run(["date", "+%Y %m %d %H %M %S %u"], capture_output=True, text=True,
                       env={"LC_ALL": "C", "TZ": "UTC0"})
    return [int(v, 10) for v in r.stdout.split()]


def date_checks(vokdev):
    for form in date_forms(2000, 1, 1, 0, 0, 0, 1):
        for _ in range(3):
            before = date_forms(*clock())[form]
            r = subprocess.run([vokdev, "zep", "expand", "[QUOTE [DATE %s]]" % form], stdin=subprocess.DEVNULL,
                               capture_output=True, text=True, env={"TZ": "UTC0", "PATH": "/usr/bin:/bin"})
            after = date_forms(*clock())[form]
            got = r.stdout.strip()[1:-1]
            if got in (before, after):
                break
        else:
            check("[DATE %s]" % form, got, before)


def pathname_checks(vokdev):
    names = ["A/./B/../C.TXT", "/X//Y/", "..", "../Up/File", "/", ".", "Deep/er/../../Top.Dat", "/a/b/c/../../d"]
    for name in names:
        want = subprocess.run(["realpath", "-m", "-s", name], capture_output=True, text=True).stdout.strip()
        code, out = expand(vokdev, "[PATHNAME %s]" % name)
        check("[PATHNAME %s]" % name, (code, out.strip()), (0, want.lower()))


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    random_checks(sys.argv[1])
    math_checks(sys.argv[1])
    calc_checks(sys.argv[1])
    number_checks(sys.argv[1])
    date_checks(sys.argv[1])
    pathname_checks(sys.argv[1])
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
