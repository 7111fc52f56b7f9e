#!/usr/bin/env python3
"""Plays a digitizer tablet at the far end of a pseudo-terminal.

Reads a JSON scenario from the file named by its argument:
  {"program": [argv...], "config": [lines], "port": "options after the device",
   "reports": ["report line", ...], "deadline": seconds}
writes the configuration (its port line naming the pseudo-terminal), starts
the program with "--config FILE" appended, waits until it has made the line
raw, reads back the line's speed, raw mode and exclusive flag, answers every
prompt ("P" line) it sends with the next report, and prints a JSON result.
Every wait is bounded: past the deadline the line is hung up and the program
killed.
"""
import fcntl
import json
import os
import pty
import select
import struct
import subprocess
import sys
import tempfile
import termios
import time

TIOCGEXCL = 0x80045440  # _IOR('T', 0x40, int)


def main():
    with open(sys.argv[1]) as f:
        spec = json.load(f)
    deadline = time.monotonic() + float(spec.get("deadline", 10))
    master, slave = pty.openpty()
    name = os.ttyname(slave)
    work = tempfile.mkdtemp(prefix="tablet-")
    cfg = os.path.join(work, "tablet.cfg")
    with open(cfg, "w") as f:
        f.write("port %s%s\n" % (name, spec.get("port", "")))
        for line in spec["config"]:
            f.write(line + "\n")
    out_path = os.path.join(work, "out")
    err_path = os.path.join(work, "err")
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        proc = subprocess.Popen(spec["program"] + ["--config", cfg], stdout=out, stderr=err,
                                stdin=subprocess.DEVNULL)
    result = {"raw": False, "ispeed": None, "excl": None, "prompts": 0, "sent": 0, "written": ""}
    # Wait until the program has made the line raw.
    while time.monotonic() < deadline and proc.poll() is None:
        a = termios.tcgetattr(slave)
        if not (a[3] & (termios.ICANON | termios.ECHO)):
            result["raw"] = not (a[3] & (termios.ICANON | termios.ECHO | termios.ISIG)) and \
                not (a[0] & (termios.IXON | termios.ICRNL)) and not (a[1] & termios.OPOST)
            result["ispeed"] = a[4]
            result["ospeed"] = a[5]
            result["b4800"] = termios.B4800
            result["b9600"] = termios.B9600
            buf = fcntl.ioctl(slave, TIOCGEXCL, struct.pack("i", 0))
            result["excl"] = struct.unpack("i", buf)[0]
            break
        time.sleep(0.01)
    reports = [r.encode("latin-1") for r in spec.get("reports", [])]
    pending = b""
    while time.monotonic() < deadline and proc.poll() is None:
        r, _, _ = select.select([master], [], [], 0.05)
        if not r:
            continue
        try:
            data = os.read(master, 4096)
        except OSError:
            break
        result["written"] += data.decode("latin-1")
        pending += data
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            if line.strip(b"\r") == b"P":
                result["prompts"] += 1
                if reports:
                    os.write(master, reports.pop(0) + b"\r\n")
                    result["sent"] += 1
    timed_out = proc.poll() is None
    os.close(master)  # hang up: a program still waiting sees its line go
    try:
        proc.wait(timeout=max(1.0, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    os.close(slave)
    result["timed_out"] = timed_out
    result["code"] = proc.returncode
    with open(out_path, "rb") as f:
        result["stdout"] = f.read().decode("latin-1")
    with open(err_path, "rb") as f:
        result["stderr"] = f.read().decode("latin-1")
    for p in (cfg, out_path, err_path):
        os.unlink(p)
    os.rmdir(work)
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
