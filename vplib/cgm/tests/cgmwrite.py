#!/usr/bin/env python3
"""Writes small binary metafiles (ISO 8632-3 encoding) for the interpreter's
tests: python3 cgmwrite.py OUTDIR writes one NAME.cgm per case of the table
at the end of this file."""
import os
import struct
import sys


class Bits:
    def __init__(self):
        self.bits = []

    def put(self, value, width):
        value &= (1 << width) - 1
        for k in range(width - 1, -1, -1):
            self.bits.append((value >> k) & 1)

    def data(self):
        out = bytearray()
        bits = self.bits + [0] * (-len(self.bits) % 8)
        for i in range(0, len(bits), 8):
            b = 0
            for bit in bits[i:i + 8]:
                b = (b << 1) | bit
            out.append(b)
        return bytes(out)


class Writer:
    """Keeps the precisions a metafile has declared and encodes operands."""

    def __init__(self):
        self.out = bytearray()
        self.int_prec = 16
        self.index_prec = 16
        self.colour_prec = 8
        self.ci_prec = 8
        self.name_prec = 16
        self.real = ('fixed', 16)
        self.vdc_real = ('fixed', 16)
        self.vdc_int = 16
        self.vdc_is_real = False
        self.direct = False

    # operands -------------------------------------------------------------
    def signed(self, b, v, w):
        b.put(v, w)

    def i(self, b, v):
        self.signed(b, v, self.int_prec)

    def ix(self, b, v):
        self.signed(b, v, self.index_prec)

    def e(self, b, v):
        self.signed(b, v, 16)

    def ci(self, b, v):
        b.put(v, self.ci_prec)

    def cd(self, b, rgb):
        for c in rgb:
            b.put(c, self.colour_prec)

    def colour(self, b, c):
        if self.direct:
            self.cd(b, c)
        else:
            self.ci(b, c)

    def fixed(self, b, v, whole):
        import math
        w = math.floor(v)
        f = int(round((v - w) * (1 << whole)))
        b.put(w, whole)
        b.put(f, whole)

    def floating(self, b, v, width):
        if width == 32:
            b.put(struct.unpack('>I', struct.pack('>f', v))[0], 32)
        else:
            b.put(struct.unpack('>Q', struct.pack('>d', v))[0], 64)

    def r(self, b, v):
        kind, w = self.real
        if kind == 'fixed':
            self.fixed(b, v, w)
        else:
            self.floating(b, v, w)

    def vdc(self, b, v):
        if not self.vdc_is_real:
            self.signed(b, int(v), self.vdc_int)
            return
        kind, w = self.vdc_real
        if kind == 'fixed':
            self.fixed(b, v, w)
        else:
            self.floating(b, v, w)

    def p(self, b, x, y):
        self.vdc(b, x)
        self.vdc(b, y)

    def s(self, b, text):
        data = text.encode('latin-1') if isinstance(text, str) else text
        if len(data) < 255:
            b.put(len(data), 8)
        else:
            # Long form: chunks of at most 32767 with a continuation flag.
            b.put(255, 8)
            chunks = [data[i:i + 32767] for i in range(0, len(data), 32767)] or [b'']
            for k, c in enumerate(chunks):
                b.put(1 if k + 1 < len(chunks) else 0, 1)
                b.put(len(c), 15)
                for ch in c:
                    b.put(ch, 8)
            return
        for ch in data:
            b.put(ch, 8)

    # elements -------------------------------------------------------------
    def element(self, cls, eid, params=b'', partitions=None):
        """One element; partitions gives the byte sizes of a long form."""
        if isinstance(params, Bits):
            params = params.data()
        n = len(params)
        if partitions is None and n < 31:
            self.out += struct.pack('>H', (cls << 12) | (eid << 5) | n)
        else:
            self.out += struct.pack('>H', (cls << 12) | (eid << 5) | 31)
            sizes = partitions or [n]
            pos = 0
            for k, size in enumerate(sizes):
                more = 1 if k + 1 < len(sizes) else 0
                self.out += struct.pack('>H', (more << 15) | size)
                self.out += params[pos:pos + size]
                pos += size
            if len(self.out) % 2:
                self.out += b'\0'
            return
        self.out += params
        if n % 2:
            self.out += b'\0'

    def raw(self, data):
        self.out += data

    def b(self):
        return Bits()

    # common sequences
    def begin(self, name='test', version=1):
        b = self.b()
        self.s(b, name)
        self.element(0, 1, b)
        if version is not None:
            b = self.b()
            self.i(b, version)
            self.element(1, 1, b)

    def picture(self, pid='pic'):
        b = self.b()
        self.s(b, pid)
        self.element(0, 3, b)

    def body(self):
        self.element(0, 4)

    def end_picture(self):
        self.element(0, 5)

    def end(self):
        self.element(0, 2)


def el(w, cls, eid, *ops):
    """An element from operand pairs (kind, value) encoded at the writer's
    current precisions."""
    b = w.b()
    for kind, v in ops:
        if kind == 'p':
            w.p(b, *v)
        else:
            getattr(w, kind)(b, v)
    w.element(cls, eid, b)


CASES = {}


def case(fn):
    CASES[fn.__name__] = fn
    return fn


def picture_with(w, body_elements, descriptor=(), pid='pic'):
    w.picture(pid)
    for f in descriptor:
        f()
    w.body()
    for f in body_elements:
        f()
    w.end_picture()


# --- delimiters and descriptors ------------------------------------------
@case
def minimal(w):
    w.begin('minimal metafile')
    picture_with(w, [])
    w.end()


@case
def two_pictures(w):
    w.begin()
    picture_with(w, [], pid='first')
    picture_with(w, [], pid='second')
    w.end()


@case
def no_version(w):
    w.begin(version=None)
    picture_with(w, [])
    w.end()


@case
def version_4(w):
    w.begin(version=4)
    w.end()


@case
def descriptors(w):
    w.begin()
    b = w.b(); w.s(b, 'a description'); w.element(1, 2, b)
    el(w, 1, 9, ('ci', 200))
    b = w.b(); w.cd(b, (0, 0, 0)); w.cd(b, (100, 200, 250)); w.element(1, 10, b)
    w.element(1, 11, b'\x00\x01\xff\xff\x00\x00')
    b = w.b(); w.s(b, 'HERSHEY:CARTOGRAPHIC_ROMAN'); w.s(b, 'Helvetica'); w.element(1, 13, b)
    b = w.b(); w.e(b, 0); w.s(b, 'B'); w.element(1, 14, b)
    el(w, 1, 15, ('e', 1))
    el(w, 1, 18)
    w.element(0, 0, b'\x00\x00\x00\x00')
    picture_with(w, [])
    w.end()


@case
def bad_colour_extent(w):
    w.begin()
    b = w.b(); w.cd(b, (10, 0, 0)); w.cd(b, (10, 255, 255)); w.element(1, 10, b)
    w.end()


def precision_case(int_prec):
    def f(w):
        w.begin()
        el(w, 1, 4, ('i', int_prec))
        w.int_prec = int_prec
        el(w, 1, 6, ('i', int_prec))
        w.index_prec = int_prec
        el(w, 1, 7, ('i', int_prec))
        w.colour_prec = int_prec
        el(w, 1, 8, ('i', int_prec))
        w.ci_prec = int_prec
        top = (1 << int_prec) - 1
        b = w.b(); w.cd(b, (0, 0, 0)); w.cd(b, (top, top, top)); w.element(1, 10, b)
        # The largest index a 32-bit float carries exactly at each width.
        el(w, 1, 9, ('ci', top - (top >> 8)))
        picture_with(w, [lambda: el(w, 5, 2, ('ix', -3 if int_prec > 8 else 3)),
                         lambda: el(w, 5, 4, ('ci', top // 2)),
                         lambda: el(w, 5, 34, ('ci', 4), ('cd', (top, 0, top // 2)), ('cd', (0, top, 0)))],
                     descriptor=[lambda: el(w, 2, 7, ('cd', (top, 0, 0)))])
        w.end()
    return f


for prec in (8, 16, 24, 32):
    CASES['precision_%d' % prec] = precision_case(prec)


def real_case(kind, width):
    def f(w):
        w.begin()
        b = w.b()
        w.e(b, 0 if kind == 'float' else 1)
        if kind == 'float':
            w.i(b, 9 if width == 32 else 12); w.i(b, 23 if width == 32 else 52)
        else:
            w.i(b, width); w.i(b, width)
        w.element(1, 5, b)
        w.real = (kind, width)
        picture_with(w, [lambda: el(w, 5, 3, ('r', 2.5)),
                         lambda: el(w, 5, 12, ('r', 0.75)),
                         lambda: el(w, 5, 13, ('r', -0.25))])
        w.end()
    return f


for kind, width in (('fixed', 16), ('fixed', 32), ('float', 32), ('float', 64)):
    CASES['real_%s_%d' % (kind, width)] = real_case(kind, width)


def vdc_case(real, kind, width):
    def f(w):
        w.begin()
        el(w, 1, 3, ('e', 1 if real else 0))
        w.vdc_is_real = real
        b = w.b()
        # VDC precision goes in the defaults replacement, so that the
        # picture's own VDC EXTENT is read at it.
        if real:
            w.e(b, 0 if kind == 'float' else 1)
            if kind == 'float':
                w.i(b, 9 if width == 32 else 12); w.i(b, 23 if width == 32 else 52)
            else:
                w.i(b, width); w.i(b, width)
            inner = b.data()
            mdr = struct.pack('>H', (3 << 12) | (2 << 5) | len(inner)) + inner
            w.element(1, 12, mdr)
            w.vdc_real = (kind, width)
            ext = (-1.5, 0.25, 100.75, 50.5)
        else:
            w.i(b, width)
            inner = b.data()
            mdr = struct.pack('>H', (3 << 12) | (1 << 5) | len(inner)) + inner
            if len(mdr) % 2:
                mdr += b'\0'
            w.element(1, 12, mdr)
            w.vdc_int = width
            big = (1 << (width - 1)) - 1
            ext = (-100, -200, big, 1000)
        picture_with(w, [lambda: el(w, 3, 5, ('p', (ext[0], ext[1])), ('p', (ext[2], ext[3]))),
                         lambda: el(w, 5, 15, ('vdc', ext[2]))],
                     descriptor=[lambda: el(w, 2, 6, ('p', (ext[0], ext[1])), ('p', (ext[2], ext[3])))])
        w.end()
    return f


for width in (16, 24, 32):
    CASES['vdc_int_%d' % width] = vdc_case(False, 'int', width)
for kind, width in (('fixed', 16), ('fixed', 32), ('float', 32), ('float', 64)):
    CASES['vdc_real_%s_%d' % (kind, width)] = vdc_case(True, kind, width)


# --- picture descriptor and control ---------------------------------------
@case
def picture_descriptor(w):
    w.begin()

    def desc():
        b = w.b(); w.e(b, 1); w.floating(b, 0.5, 32); w.element(2, 1, b)
        el(w, 2, 2, ('e', 1))
        w.direct = True
        el(w, 2, 3, ('e', 0))
        el(w, 2, 4, ('e', 0))
        el(w, 2, 5, ('e', 0))
        el(w, 2, 6, ('p', (0, 0)), ('p', (1000, 500)))
        el(w, 2, 7, ('cd', (255, 128, 0)))
        b = w.b(); w.ix(b, 7); w.vdc(b, 20); w.i(b, 4); w.i(b, 2); w.i(b, 1); w.element(2, 17, b)

    def ctl():
        el(w, 3, 3, ('cd', (0, 255, 0)))
        el(w, 3, 4, ('e', 0))
        el(w, 3, 5, ('p', (10, 20)), ('p', (300, 400)))
        el(w, 3, 6, ('e', 0))
        el(w, 5, 3, ('vdc', 12))
        el(w, 5, 4, ('cd', (0, 0, 255)))
    picture_with(w, [ctl], descriptor=[desc])
    w.end()


@case
def metric_without_factor(w):
    w.begin()

    def desc():
        b = w.b(); w.e(b, 1); w.floating(b, 0.0, 32); w.element(2, 1, b)
    picture_with(w, [], descriptor=[desc])
    w.end()


@case
def degenerate_vdc(w):
    w.begin()
    picture_with(w, [], descriptor=[lambda: el(w, 2, 6, ('p', (0, 0)), ('p', (0, 100)))])
    w.end()


# --- attributes -----------------------------------------------------------
@case
def attributes(w):
    w.begin()

    def body():
        for eid, ops in (
                (1, [('ix', 2)]), (2, [('ix', 3)]), (3, [('r', 1.5)]), (4, [('ci', 5)]), (38, [('ix', 2)]),
                (5, [('ix', 3)]), (6, [('ix', 4)]), (7, [('r', 2.0)]), (8, [('ci', 6)]),
                (9, [('ix', 2)]), (10, [('ix', 3)]), (11, [('e', 2)]), (12, [('r', 0.5)]),
                (13, [('r', 0.25)]), (14, [('ci', 7)]), (15, [('vdc', 300)]),
                (16, [('vdc', 0), ('vdc', 5), ('vdc', 10), ('vdc', 0)]), (17, [('e', 2)]),
                (18, [('e', 2), ('e', 3), ('r', 0.0), ('r', 0.0)]), (19, [('ix', 2)]), (20, [('ix', 3)]),
                (21, [('ix', 4)]), (22, [('e', 1)]), (23, [('ci', 8)]), (24, [('ix', 5)]), (25, [('ix', 2)]),
                (31, [('p', (100, 200))]), (33, [('vdc', 0), ('vdc', 10), ('vdc', 20), ('vdc', 0)]),
                (26, [('ix', 2)]), (27, [('ix', 3)]), (28, [('r', 3.0)]), (29, [('ci', 9)]), (30, [('e', 1)]),
                (45, [('ix', 1)]), (35, [('e', 511), ('e', 1), ('e', 2), ('e', 0)])):
            el(w, 5, eid, *ops)
    picture_with(w, [body], descriptor=[lambda: el(w, 2, 6, ('p', (0, 0)), ('p', (32767, 10000)))])
    w.end()


@case
def asf_odd(w):
    w.begin()
    picture_with(w, [lambda: el(w, 5, 35, ('e', 506), ('e', 1), ('e', 3))])
    w.end()


@case
def asf_bad_type(w):
    w.begin()
    picture_with(w, [lambda: el(w, 5, 35, ('e', 18), ('e', 1))])
    w.end()


@case
def colour_table_grows(w):
    w.begin()
    b = w.b(); w.ci(b, 250)
    for k in range(50):
        w.cd(b, (k, 255 - k, 128))
    picture_with(w, [lambda: w.element(5, 34, b)])
    w.end()


@case
def pattern_table(w):
    w.begin()

    def body():
        b = w.b(); w.ix(b, 3); w.i(b, 2); w.i(b, 2); w.i(b, 4)
        for c in (1, 2, 3, 15):
            b.put(c, 4)
        w.element(5, 32, b)
    picture_with(w, [body])
    w.end()


@case
def pattern_too_many(w):
    w.begin()

    def body():
        b = w.b(); w.ix(b, 3); w.i(b, 2000); w.i(b, 2000); w.i(b, 8)
        for c in range(4):
            b.put(c, 8)
        w.element(5, 32, b)
    picture_with(w, [body])
    w.end()


@case
def pattern_five_colours(w):
    w.begin()

    def body():
        b = w.b(); w.ix(b, 3); w.i(b, 2); w.i(b, 2); w.i(b, 8)
        for c in range(5):
            b.put(c, 8)
        w.element(5, 32, b)
    picture_with(w, [body])
    w.end()


@case
def mdr_defaults(w):
    w.begin()
    inner = Writer()
    el(inner, 5, 2, ('ix', 4))
    el(inner, 5, 4, ('ci', 3))
    el(inner, 4, 1, ('p', (0, 0)), ('p', (1, 1)))
    el(inner, 2, 6, ('p', (0, 0)), ('p', (2000, 1000)))
    el(inner, 6, 3, ('i', 7), ('i', 11))  # DOMAIN RING, an escape element
    w.element(1, 12, bytes(inner.out))
    picture_with(w, [])
    picture_with(w, [lambda: el(w, 5, 2, ('ix', 2))], pid='second')
    w.end()


@case
def mdr_bad_class(w):
    w.begin()
    inner = Writer()
    inner.element(9, 1, b'\x00\x00')
    w.element(1, 12, bytes(inner.out))
    w.end()


# --- states and faults ------------------------------------------------------
@case
def out_of_state(w):
    w.begin()
    w.picture()
    el(w, 5, 2, ('ix', 2))  # an attribute before the picture body
    w.body()
    w.end_picture()
    w.end()


@case
def unknown_element(w):
    w.begin()
    w.picture()
    w.body()
    w.element(9, 1)
    w.end_picture()
    w.end()


@case
def cut_file(w):
    w.begin()
    w.picture()
    w.body()
    el(w, 5, 2, ('ix', 2))
    w.out = w.out[:-1]


@case
def extra_data(w):
    w.begin()
    picture_with(w, [lambda: w.element(5, 2, b'\x00\x02\x00\x00')])
    w.end()


@case
def long_form_element(w):
    w.begin()
    # A LINE TYPE of 2 in a long-form header (length word 2).
    picture_with(w, [lambda: w.element(5, 2, struct.pack('>h', 2), partitions=[2])])
    w.end()


@case
def partitioned_integer(w):
    # INTEGER PRECISION 32 and a LINE TYPE whose 32-bit index is split by
    # a partition boundary after its first 8 bits.
    w.begin()
    el(w, 1, 6, ('i', 32))
    w.index_prec = 32
    picture_with(w, [lambda: w.element(5, 2, struct.pack('>i', 70000), partitions=[2, 2])])
    w.end()


@case
def long_string(w):
    w.begin('L' * 1500)
    b = w.b()
    w.s(b, 'D' * 40000)
    w.element(1, 2, b.data(), partitions=[32766, len(b.data()) - 32766])
    picture_with(w, [])
    w.end()


@case
def string_too_long(w):
    w.begin()
    w.element(1, 2, b'\x20abc')
    w.end()


@case
def negative_zero(w):
    w.begin()
    b = w.b(); w.e(b, 0); w.i(b, 9); w.i(b, 23); w.element(1, 5, b)
    w.real = ('float', 32)
    picture_with(w, [lambda: w.element(5, 3, struct.pack('>I', 0x80000000))])
    w.end()


@case
def denormal(w):
    w.begin()
    b = w.b(); w.e(b, 0); w.i(b, 9); w.i(b, 23); w.element(1, 5, b)
    w.real = ('float', 32)
    picture_with(w, [lambda: w.element(5, 3, struct.pack('>I', 0x00000001))])
    w.end()


@case
def segments(w):
    w.begin()
    picture_with(w, [lambda: el(w, 0, 6, ('i', 5)), lambda: w.element(0, 7)])
    w.element(0, 7)
    w.end()


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, fn in CASES.items():
        w = Writer()
        fn(w)
        with open(os.path.join(out, name + '.cgm'), 'wb') as f:
            f.write(bytes(w.out))


if __name__ == '__main__':
    main()
