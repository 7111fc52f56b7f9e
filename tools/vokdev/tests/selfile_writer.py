#!/usr/bin/env python3
"""Writes a temporary selection file: a record file whose saved set i has
its header in record 3i-2 (40 words: the cover in words 1-32, class,
selected count, largest feature number, subclass in words 36-39, context),
its bit map in record 3i-1 and a last record 3i. The words of a record are
in the machine's order; the file's header and index are big-endian.

    selfile_writer.py OUT SET... [--short I] [--deleted I] [--damaged]
    SET: COVER|CLASS|COUNT|LARGEST|SUBCLASS|CONTEXT   ("-" for an absent set)
"""
import struct
import sys


def main():
    out = sys.argv[1]
    args = sys.argv[2:]
    opts = {}
    sets = []
    i = 0
    while i < len(args):
        if args[i].startswith("--"):
            opts[args[i]] = args[i + 1] if args[i] != "--damaged" else "1"
            i += 1 if args[i] == "--damaged" else 2
        else:
            sets.append(args[i])
            i += 1
    records = []  # payload bytes, None never written, -2 deleted
    for n, s in enumerate(sets, 1):
        if s == "-":
            records += [None, None, None]
            continue
        cover, cls, count, largest, sub, ctx = s.split("|")
        head = cover.encode().ljust(128) + struct.pack("=3i", int(cls), int(count), int(largest)) + \
            sub.encode().ljust(16) + struct.pack("=i", int(ctx))
        if opts.get("--short") == str(n):
            head = head[:64]
        records += [head, struct.pack("=i", 0x5), struct.pack("=i", 0)]
        if opts.get("--deleted") == str(n):
            records[-3] = -2
    data = b""
    index = b""
    for r in records:
        if r is None or r == -2:
            index += struct.pack(">qi", 0, -1 if r is None else -2)
        else:
            index += struct.pack(">qi", 64 + len(data), len(r) // 4)
            data += r
    idx = 64 + len(data)
    header = b"VREC" + struct.pack(">ii4ii", 1, 1, 0, 0, 0, 0, 1) + struct.pack(">qii", idx, len(records), 1)
    header = header.ljust(64, b"\0")
    blob = header + data + index
    if "--damaged" in opts:
        blob = blob[:40] + struct.pack(">i", 10 ** 6) + blob[44:]
    with open(out, "wb") as f:
        f.write(blob)


main()
