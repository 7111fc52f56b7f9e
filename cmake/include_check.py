#!/usr/bin/env python3
"""Checks the include lines of the tree against its library graph.

usage: include_check.py INCLUDE-RULES LIBRARY-GRAPH

INCLUDE-RULES is the build tree's include-rules.txt (cmake/library_graph.cmake):
for each library and program its sources and the include folders it may use,
its own and those of every library it links. A quoted include that names a
header found in the folder of the including file or in one of those folders
is in order; one that is found only in the include folders of a library the
target does not link reaches past the graph, and is reported. Headers found
nowhere in the tree (system and generated headers) are not ours to check.
LIBRARY-GRAPH is library-graph.dot: it must have no cycle.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_rules(path):
    targets = {}
    current = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            word, _, value = line.rstrip("\n").partition(" ")
            if word == "target":
                current = targets.setdefault(value, {"sources": [], "dirs": []})
            elif current is not None and word in ("source", "dir"):
                current["sources" if word == "source" else "dirs"].append(value)
    return targets


def owners_of(targets):
    """Each include folder of the tree and the targets that declare it."""
    owners = {}
    for name, t in targets.items():
        for d in t["dirs"]:
            owners.setdefault(d, set())
    return owners


def files_included(source):
    try:
        with open(source, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if m:
                    yield number, m.group(1)
    except OSError:
        return


def headers_of(source, seen, allowed):
    """The source and every header of the tree it reaches through allowed folders."""
    stack = [source]
    while stack:
        f = stack.pop()
        if f in seen:
            continue
        seen.add(f)
        yield f
        for _, name in files_included(f):
            for d in [os.path.dirname(f)] + allowed:
                p = os.path.normpath(os.path.join(d, name))
                if os.path.isfile(p):
                    stack.append(p)
                    break


def cycles(graph_path):
    edges = {}
    with open(graph_path, encoding="utf-8") as f:
        for line in f:
            m = re.match(r'\s*"([^"]+)"\s*->\s*"([^"]+)"', line)
            if m:
                edges.setdefault(m.group(1), []).append(m.group(2))
    state, found = {}, []

    def visit(n, path):
        state[n] = 1
        for m in edges.get(n, []):
            if state.get(m) == 1:
                found.append(path[path.index(m):] + [m] if m in path else [n, m])
            elif m not in state:
                visit(m, path + [m])
        state[n] = 2

    for n in sorted(edges):
        if n not in state:
            visit(n, [n])
    return found


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    targets = read_rules(sys.argv[1])
    all_dirs = sorted(owners_of(targets))
    problems = []
    for name, t in sorted(targets.items()):
        allowed = t["dirs"]
        allowed_set = set(allowed)
        seen = set()
        for source in t["sources"]:
            if not source.endswith((".cpp", ".c", ".hpp", ".h")):
                continue
            for f in headers_of(source, seen, allowed):
                for number, inc in files_included(f):
                    if os.path.isfile(os.path.join(os.path.dirname(f), inc)):
                        continue
                    if any(os.path.isfile(os.path.join(d, inc)) for d in allowed):
                        continue
                    elsewhere = [d for d in all_dirs if d not in allowed_set and os.path.isfile(os.path.join(d, inc))]
                    if elsewhere:
                        problems.append(f"{f}:{number}: {name} includes \"{inc}\" of {elsewhere[0]}, "
                                        f"a folder of a library it does not link")
    for c in cycles(sys.argv[2]):
        problems.append("the library graph has a cycle: " + " -> ".join(c))
    for p in sorted(set(problems)):
        print(p)
    if problems:
        print(f"{len(set(problems))} include line(s) or cycle(s) against the library graph")
        return 1
    print(f"{len(targets)} libraries and programs: every include follows the library graph")
    return 0


if __name__ == "__main__":
    sys.exit(main())
