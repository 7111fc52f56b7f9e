#!/usr/bin/env python3
"""Independent check of the macro language's RANDOM generator and math
functions: the generator is written here from its steps (a multiplicative
congruence modulo 2**32 with a feedback bit), the math functions are
Python's, and both are compared with what `vokdev zep expand` prints.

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
            if want is None or math.isinf(want):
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


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    random_checks(sys.argv[1])
    math_checks(sys.argv[1])
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
