#!/usr/bin/env python3
"""Writes a capture file from its published layout and prints what a reader
must report for it, one line each: "version NN", "extent ...", "scales ...",
"state ...", then "op OPCODE NINT NREAL V ..." per record down to "op 0 0 0".

    capture_writer.py OUT VERSION [--digits NN] [--magic XXXX] [--block N]
"""
import struct
import sys


def g(x):
    return "%g" % struct.unpack(">f", struct.pack(">f", x))[0]


def main():
    out, version = sys.argv[1], int(sys.argv[2])
    opts = dict(zip(sys.argv[3::2], sys.argv[4::2]))
    digits = opts.get("--digits", "%02d" % version)
    magic = opts.get("--magic", "CAPT")
    nblock = float(opts.get("--block", "4"))
    units = {}  # position -> 2 bytes

    def put(pos, data):
        for i in range(0, len(data), 2):
            units[pos + i // 2] = data[i:i + 2]

    put(1, (magic + digits).encode())
    extent = (1.0, 2.0, 30.5, 40.25)
    scales = (2.5, 0.125)
    state = (1.0, 0.0, 0.0, 1.0, 5.0, 6.0, 0.5, 0.25)
    put(44, struct.pack(">4f", *extent))
    if version >= 4:
        put(52, struct.pack(">4f", *extent))
        put(60, struct.pack(">2f", *scales))
        put(64, struct.pack(">8f", *state))
        put(80, struct.pack(">6d", *([0.0] * 6)))
        block_at = 104
    elif version == 3:
        put(52, struct.pack(">2f", *scales))
        put(56, struct.pack(">8f", *state))
        block_at = 96
    else:
        put(52, struct.pack(">8f", *state))
        block_at = 92
    n = int(nblock) if 2 <= nblock <= 220 else 2
    block = [1.0, nblock] + [0.75] * (n - 3) + ([-9999.0] if n >= 3 else [])
    put(block_at, struct.pack(">%df" % len(block), *block))
    pos = block_at + len(block) * 2
    records = [(20, [], []), (3, [], [1.0, 2.0, 3.0, 4.0, 5.0, 6.0]), (27, [7, -8], [1.5, 2.5]),
               (110, [], []), (914, [1, 2, 3], [0.1, 0.2])]
    body = b""
    for op, ints, reals in records:
        data = struct.pack(">%di%df" % (len(ints), len(reals)), *ints, *reals)
        if version == 1:
            body += struct.pack(">4h", len(data) // 2, op, len(ints), len(reals)) + data
        elif ints or reals:
            body += struct.pack(">3h", op, len(ints), len(reals)) + data
        else:
            body += struct.pack(">h", -op)
    body += struct.pack(">4h", 0, 0, 0, 0)
    put(pos, body)
    last = max(units)
    raw = b"".join(units.get(p, b"\0\0") for p in range(1, last + 1))
    with open(out, "wb") as f:
        f.write(raw)
    print("version %s" % digits)
    print("extent " + " ".join(g(x) for x in extent))
    print("scales " + " ".join(g(x) for x in (scales if version >= 3 else (1.0, 1.0))))
    print("state " + " ".join(g(x) for x in state))
    for op, ints, reals in records:
        print(" ".join(["op %d %d %d" % (op, len(ints), len(reals))] + ["%d" % i for i in ints] +
                       [g(r) for r in reals]))
    print("op 0 0 0")


main()
