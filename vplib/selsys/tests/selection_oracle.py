#!/usr/bin/env python3
"""Independent reckoning of selections on a fixture coverage.

usage: selection_oracle.py DESCRIPTION STEPS

DESCRIPTION is the fixture text of one coverage (label and arc lines, and a
'table pat' with 'item' and 'rec' lines). STEPS holds one step a line:

  sel MODE EXPRESSION              logical selection of the labels' records
  box CLASS MODE XMIN YMIN XMAX YMAX   labels (class 1) or arcs (class 2)

Modes: 1 add, 2 keep, 3 invert, 4 drop; a negative box mode counts an arc as
inside only when it lies wholly within. Each class keeps its own set, all
features at first. Prints the count of the step's class after each step,
then the members of the last step's class.
"""
import re
import shlex
import struct
import sys


def read_description(path):
    labels, arcs, items, records = [], [], [], []
    in_pat = False
    for raw in open(path, encoding="ascii"):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        word = line.split()[0]
        if word == "label":
            xy = line.split(":", 1)[1].split()
            labels.append((float(xy[0]), float(xy[1])))
        elif word == "arc":
            pts = [tuple(float(v) for v in p.split()) for p in line.split(":", 1)[1].split(",")]
            arcs.append(pts)
        elif word == "table":
            in_pat = line.split()[1] == "pat"
        elif word == "item" and in_pat:
            f = line.split()
            items.append((f[1], f[2], int(f[3])))
        elif word == "rec" and in_pat:
            records.append(dict((k, v) for k, v in re.findall(r'([A-Z#-]+)=("(?:[^"\\]|\\.)*"|\S+)', line)))
    return labels, arcs, items, records


def decode(items, rec):
    """The values an expression sees: texts without trailing blanks, numbers
    as the items store them (4-byte floats rounded to single precision)."""
    out = {}
    for name, kind, width in items:
        raw = rec.get(name, "")
        if kind == "C":
            text = raw[1:-1].replace('\\"', '"').replace("\\\\", "\\") if raw.startswith('"') else raw
            out[name] = ("t", text[:width].rstrip(" "))
        else:
            v = float(raw) if raw else 0.0
            if kind == "F" and width == 4:
                v = struct.unpack(">f", struct.pack(">f", v))[0]
            out[name] = ("n", v)
    return out


TOKEN = re.compile(r"\s*(?:(\d+\.\d*|\.\d+|\d+)|('(?:[^']*)')|(<=|>=|<>|[=<>(){},])|([A-Za-z_$#][A-Za-z0-9_$#-]*))")


def tokens(text):
    pos, out = 0, []
    while pos < len(text):
        if text[pos:].strip() == "":
            break
        m = TOKEN.match(text, pos)
        if not m:
            raise ValueError("cannot read " + text[pos:])
        num, string, sym, ident = m.groups()
        if num is not None:
            out.append(("n", float(num)))
        elif string is not None:
            out.append(("t", string[1:-1]))
        elif sym is not None:
            out.append(("s", sym))
        else:
            out.append(("w", ident.upper()))
        pos = m.end()
    out.append(("end", None))
    return out


def like(pattern, s):
    rx = "".join(".*" if c == "*" else "." if c == "?" else re.escape(c) for c in pattern)
    return re.fullmatch(rx, s, re.S) is not None


def has_word(s, w):
    return w in [p for p in s.split(" ") if p]


def as_text(v):
    if v[0] == "t":
        return v[1]
    x = v[1]
    return str(int(x)) if x == int(x) and abs(x) < 1e15 else repr(x)


def as_num(v):
    if v[0] == "n":
        return v[1]
    t = v[1].strip()
    return float(t) if t else 0.0


def compare(a, b):
    if a[0] == "t" and b[0] == "t":
        x, y = a[1].rstrip(" "), b[1].rstrip(" ")
    else:
        x, y = as_num(a), as_num(b)
    return (x > y) - (x < y)


class Parser:
    """OR < AND < NOT < relations; operands are items, numbers and texts."""

    RELATIONS = {"=": "EQ", "<>": "NE", "<": "LT", ">": "GT", "<=": "LE", ">=": "GE"}

    def __init__(self, text):
        self.t = tokens(text)
        self.i = 0

    def peek(self):
        return self.t[self.i]

    def take(self):
        self.i += 1
        return self.t[self.i - 1]

    def is_word(self, w):
        return self.peek() == ("w", w)

    def parse(self):
        node = self.parse_or()
        if self.peek()[0] != "end":
            raise ValueError("left over: %r" % (self.peek(),))
        return node

    def parse_or(self):
        node = self.parse_and()
        while self.is_word("OR"):
            self.take()
            node = ("OR", node, self.parse_and())
        return node

    def parse_and(self):
        node = self.parse_not()
        while self.is_word("AND"):
            self.take()
            node = ("AND", node, self.parse_not())
        return node

    def parse_not(self):
        if self.is_word("NOT"):
            self.take()
            return ("NOT", self.parse_not())
        return self.parse_relation()

    def parse_relation(self):
        left = self.parse_operand()
        k, v = self.peek()
        if k == "s" and v in self.RELATIONS:
            self.take()
            return (self.RELATIONS[v], left, self.parse_operand())
        if k == "w" and v in ("EQ", "NE", "LT", "GT", "LE", "GE", "CN", "NC", "LK", "WD"):
            self.take()
            return (v, left, self.parse_operand())
        if k == "w" and v == "IN":
            self.take()
            assert self.take() == ("s", "{")
            values = [self.parse_operand()]
            while self.peek() == ("s", ","):
                self.take()
                values.append(self.parse_operand())
            assert self.take() == ("s", "}")
            return ("IN", left, values)
        return left

    def parse_operand(self):
        k, v = self.take()
        if k == "s" and v == "(":
            node = self.parse_or()
            assert self.take() == ("s", ")")
            return node
        if k == "n":
            return ("NUM", v)
        if k == "t":
            return ("TXT", v)
        if k == "w":
            return ("ITEM", v)
        raise ValueError("unexpected %r" % ((k, v),))


def evaluate(node, rec):
    op = node[0]
    if op == "NUM":
        return ("n", node[1])
    if op == "TXT":
        return ("t", node[1])
    if op == "ITEM":
        return rec[node[1]]
    if op == "NOT":
        return ("n", 1.0 if as_num(evaluate(node[1], rec)) == 0 else 0.0)
    if op in ("AND", "OR"):
        a = as_num(evaluate(node[1], rec)) != 0
        b = as_num(evaluate(node[2], rec)) != 0
        return ("n", 1.0 if (a and b if op == "AND" else a or b) else 0.0)
    if op == "IN":
        v = evaluate(node[1], rec)
        return ("n", 1.0 if any(compare(v, evaluate(x, rec)) == 0 for x in node[2]) else 0.0)
    a, b = evaluate(node[1], rec), evaluate(node[2], rec)
    if op in ("CN", "NC"):
        found = as_text(b) in as_text(a)
        return ("n", 1.0 if found == (op == "CN") else 0.0)
    if op == "LK":
        return ("n", 1.0 if like(as_text(b), as_text(a)) else 0.0)
    if op == "WD":
        return ("n", 1.0 if has_word(as_text(a), as_text(b)) else 0.0)
    c = compare(a, b)
    result = {"EQ": c == 0, "NE": c != 0, "LT": c < 0, "GT": c > 0, "LE": c <= 0, "GE": c >= 0}[op]
    return ("n", 1.0 if result else 0.0)


def segment_meets(p, q, box):
    """Liang-Barsky clipping against the closed box."""
    (x1, y1), (x2, y2) = p, q
    xmin, ymin, xmax, ymax = box
    dx, dy = x2 - x1, y2 - y1
    t0, t1 = 0.0, 1.0
    for pk, qk in ((-dx, x1 - xmin), (dx, xmax - x1), (-dy, y1 - ymin), (dy, ymax - y1)):
        if pk == 0:
            if qk < 0:
                return False
        else:
            t = qk / pk
            if pk < 0:
                t0 = max(t0, t)
            else:
                t1 = min(t1, t)
    return t0 <= t1


def point_in(p, box):
    return box[0] <= p[0] <= box[2] and box[1] <= p[1] <= box[3]


def arc_in(pts, box, within):
    if within:
        return all(point_in(p, box) for p in pts)
    if len(pts) == 1:
        return point_in(pts[0], box)
    return any(segment_meets(pts[i], pts[i + 1], box) for i in range(len(pts) - 1))


def apply(mode, current, matches):
    if mode == 1:
        return current | matches
    if mode == 2:
        return current & matches
    if mode == 4:
        return current - matches
    return current


def main():
    labels, arcs, items, records = read_description(sys.argv[1])
    values = [decode(items, r) for r in records]
    sets = {1: set(range(1, len(labels) + 1)), 2: set(range(1, len(arcs) + 1))}
    everything = {1: set(sets[1]), 2: set(sets[2])}
    last = 1
    for raw in open(sys.argv[2], encoding="ascii"):
        line = raw.rstrip("\n")
        if not line.strip():
            continue
        kind, rest = line.split(" ", 1)
        if kind == "sel":
            mode_text, expr = rest.split(" ", 1)
            mode, cls = int(mode_text), 1
            if mode == 3:
                sets[1] = everything[1] - sets[1]
            else:
                tree = Parser(expr).parse()
                matches = {i + 1 for i, rec in enumerate(values) if as_num(evaluate(tree, rec)) != 0}
                sets[1] = apply(mode, sets[1], matches)
        else:
            f = shlex.split(rest)
            cls, mode = int(f[0]), int(f[1])
            box = tuple(float(v) for v in f[2:6])
            if cls == 1:
                matches = {i + 1 for i, p in enumerate(labels) if point_in(p, box)}
            else:
                matches = {i + 1 for i, a in enumerate(arcs) if arc_in(a, box, mode < 0)}
            sets[cls] = apply(abs(mode), sets[cls], matches)
        last = cls
        print(len(sets[cls]))
    print("members", " ".join(str(f) for f in sorted(sets[last])))


if __name__ == "__main__":
    main()
