#!/usr/bin/env python3
"""Checks of the source tree as a whole, run from the test suite.

usage: tree_check.py snapshot SOURCE STATE
       tree_check.py compare SOURCE STATE
       tree_check.py names SOURCE
       tree_check.py links SOURCE
       tree_check.py selftest

snapshot writes the checkout's status (`git status --porcelain`, every
untracked file by name) into STATE before the other tests run; compare,
after them, fails naming each entry that came or went in between, so a test
or tool that writes into the checkout (its current folder, say) is found.
When SOURCE is not a git checkout, or git is missing, snapshot writes why
and compare prints "skipped: " with that reason.

names fails naming each line of a source (every file but the *.md
documents) that calls a piece of the design documents by their own word for
their sections: a source says what the code does, not where a document asks
for it.

links reads every link list that ARCHITECTURE.md states ("`a`: `b`, `c`"
in a table, "`a` links `b` and `c`" or "`a` links nothing of ours" in the
text) and fails naming each that differs from doc/library-graph.dot, each
target it names that the graph does not hold, and each statement of links
it cannot read.

selftest runs each check on small trees made for it in a temporary folder,
with and without the fault each check is there to find.
"""
import contextlib
import io
import os
import re
import subprocess
import sys
import tempfile

SKIP = "skipped: "


def git(source, *args):
    return subprocess.run(["git", "-C", source, *args], capture_output=True, text=True, check=False)


def status(source):
    """The checkout's status lines, or (None, reason)."""
    try:
        inside = git(source, "rev-parse", "--is-inside-work-tree")
    except OSError as e:
        return None, f"git cannot be run ({e.strerror})"
    if inside.returncode != 0 or inside.stdout.strip() != "true":
        return None, f"{source} is not a git checkout"
    st = git(source, "status", "--porcelain=v1", "--untracked-files=all")
    if st.returncode != 0:
        return None, f"git status failed: {st.stderr.strip()}"
    return sorted(line for line in st.stdout.split("\n") if line), None


def snapshot(source, state):
    lines, reason = status(source)
    with open(state, "w", encoding="utf-8") as f:
        if lines is None:
            f.write(f"#none {reason}\n")
            print(f"no snapshot: {reason}")
        else:
            f.writelines(line + "\n" for line in lines)
            print(f"{len(lines)} entries in the checkout's status before the tests")
    return 0


def compare(source, state):
    try:
        with open(state, encoding="utf-8") as f:
            before = [line.rstrip("\n") for line in f if line.strip()]
    except OSError:
        print(f"no snapshot {state}: the snapshot test did not run first")
        return 1
    if before and before[0].startswith("#none "):
        print(SKIP + before[0][len("#none "):])
        return 0
    after, reason = status(source)
    if after is None:
        print(f"the checkout's status cannot be read after the tests: {reason}")
        return 1
    came = sorted(set(after) - set(before))
    went = sorted(set(before) - set(after))
    for line in came:
        print(f"changed by the tests: {line}")
    for line in went:
        print(f"gone or put back by the tests: {line}")
    if came or went:
        print("The tests must leave the checkout as they found it: write into a temporary folder.")
        return 1
    print("the checkout is as the tests found it")
    return 0


def tracked_sources(source):
    """Every file of the tree but the documents, with its path from SOURCE."""
    listed = git(source, "ls-files", "-z") if os.path.isdir(os.path.join(source, ".git")) or os.path.isfile(
        os.path.join(source, ".git")) else None
    if listed is not None and listed.returncode == 0:
        paths = [p for p in listed.stdout.split("\0") if p]
    else:
        paths = []
        for top, dirs, files in os.walk(source):
            dirs[:] = [d for d in dirs if not d.startswith(".")
                       and not os.path.exists(os.path.join(top, d, "CMakeCache.txt"))]
            paths += [os.path.relpath(os.path.join(top, f), source) for f in files]
    return sorted(p for p in paths if not p.endswith(".md"))


# The design documents' word for one of their sections, with its capital, as
# a word of its own or the first of a name in snake case; the start of a
# word in camel case ("...OfRows", "...2full") is left alone. Written so
# that this file does not name it itself.
SECTION_WORD = re.compile(r"(?<![A-Za-z])P[a]rts?(?![A-Za-z0-9])")


def names(source):
    bad = 0
    for path in tracked_sources(source):
        if SECTION_WORD.search(path):
            print(f"{path}: the file's name")
            bad += 1
        try:
            with open(os.path.join(source, path), "rb") as f:
                data = f.read()
        except OSError:
            continue
        if b"\0" in data:
            continue  # a binary file
        for number, line in enumerate(data.decode("latin-1").split("\n"), 1):
            if SECTION_WORD.search(line):
                print(f"{path}:{number}: {line.strip()}")
                bad += 1
    if bad:
        print(f"{bad} lines name the design documents' sections: say what the code does instead")
        return 1
    print("no source names the design documents' sections")
    return 0


def read_graph(path):
    nodes, edges = set(), {}
    edge = re.compile(r'^\s*"([^"]+)"\s*->\s*"([^"]+)"')
    node = re.compile(r'^\s*"([^"]+)"\s*$')
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = edge.match(line)
            if m:
                nodes.update(m.groups())
                edges.setdefault(m.group(1), set()).add(m.group(2))
                continue
            m = node.match(line)
            if m:
                nodes.add(m.group(1))
    return nodes, edges


NAME = r"`[A-Za-z0-9_]+`"
NAMES = rf"{NAME}(?:(?:, | and ){NAME})*"
# "`a`: `b`, `c`" or "`a`, `b`: -" in a table's cell.
CELL_LIST = re.compile(rf"^\s*({NAMES})\s*:\s*(.*?)\s*$")
# "`a` (what it is) links `b` and `c`", "`a` and `b` link nothing of ours".
TEXT_LIST = re.compile(rf"({NAMES})(?: \([^()]*\))? links? (nothing of ours|{NAMES})")
TEXT_LINKS = re.compile(r"\blinks?\b(?:[^.;`]*`[A-Za-z0-9_]+`| nothing)")


def names_in(text):
    return re.findall(r"`([A-Za-z0-9_]+)`", text)


def links(source):
    nodes, edges = read_graph(os.path.join(source, "doc", "library-graph.dot"))
    with open(os.path.join(source, "ARCHITECTURE.md"), encoding="utf-8") as f:
        text = f.read()
    problems = []
    stated = 0

    def check(where, targets, linked):
        nonlocal stated
        for t in targets:
            stated += 1
            if t not in nodes:
                problems.append(f"{where}: `{t}` is not in doc/library-graph.dot")
                continue
            want = edges.get(t, set())
            if set(linked) != want:
                more = sorted(set(linked) - want)
                less = sorted(want - set(linked))
                problems.append(f"{where}: `{t}` links " + (", ".join(f"`{n}`" for n in sorted(want)) or "nothing") + " in the graph" +
                                (f"; the text adds: {', '.join(more)}" if more else "") +
                                (f"; the text leaves out: {', '.join(less)}" if less else ""))

    # The tables: the column "targets" or "targets: links" of each row.
    paragraphs = []
    column = None
    for number, line in enumerate(text.split("\n"), 1):
        if not line.startswith("|"):
            column = None
            paragraphs.append((number, line))
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if column is None:
            column = next((i for i, c in enumerate(cells) if c.startswith("targets")), -1)
            continue
        if column < 0 or column >= len(cells) or set(cells[column]) <= set("-: "):
            continue
        for part in cells[column].split(";"):
            m = CELL_LIST.match(part)
            if not m:
                continue  # the folder's targets named, their links stated elsewhere
            listed, where = m.group(2), f"ARCHITECTURE.md:{number}"
            if listed == "-":
                check(where, names_in(m.group(1)), [])
            elif listed in ("see above", "see below") or listed.startswith("nearly every"):
                continue  # stated elsewhere, or not a list
            elif re.fullmatch(NAMES, listed):
                check(where, names_in(m.group(1)), names_in(listed))
            else:
                problems.append(f"{where}: cannot read the links in '{part.strip()}'")

    # The text: sentences of "links", joined over their line breaks.
    block, first = [], 0
    for number, line in paragraphs + [(0, "")]:
        if line.strip() and not line.startswith("#"):
            if not block:
                first = number
            block.append(line.strip())
            continue
        joined = " ".join(block)
        block = []
        read = 0
        for m in TEXT_LIST.finditer(joined):
            read += 1
            listed = [] if m.group(2) == "nothing of ours" else names_in(m.group(2))
            check(f"ARCHITECTURE.md:{first}", names_in(m.group(1)), listed)
        if len(TEXT_LINKS.findall(joined)) != read:
            problems.append(f"ARCHITECTURE.md:{first}: a statement of links not written as "
                            "\"`a` links `b` and `c`\" or \"`a` links nothing of ours\"")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} of the link lists ARCHITECTURE.md states differ from doc/library-graph.dot")
        return 1
    print(f"the {stated} link lists ARCHITECTURE.md states are doc/library-graph.dot's")
    return 0


def selftest():
    failures = []

    def quiet(check, *args):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            code = check(*args)
        return code, out.getvalue()

    def expect(what, got, want):
        if got != want:
            failures.append(f"{what}: {got!r}, not {want!r}")

    def write(root, path, text):
        os.makedirs(os.path.dirname(os.path.join(root, path)) or root, exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as f:
            f.write(text)

    with tempfile.TemporaryDirectory(prefix="tree-check-") as top:
        # links: a right list, a wrong one, one of a target the graph lacks,
        # and a statement not in the forms read.
        tree = os.path.join(top, "links")
        write(tree, "doc/library-graph.dot",
              'digraph vok {\n  "a"\n  "a" -> "b"\n  "a" -> "c"\n  "b"\n  "b" -> "c"\n  "c"\n}\n')
        cases = [
            ("| folder | targets: links |\n|---|---|\n| `x` | `a`: `b`, `c`; `b`: `c` |\n\n`c` links nothing of ours.\n", 0),
            ("| folder | targets: links |\n|---|---|\n| `x` | `a`: `b` |\n", 1),
            ("`b` links `c`; `c` (the base) links `a`.\n", 1),
            ("`d` links nothing of ours.\n", 1),
            ("`a` links, among others, `b`.\n", 1),
            ("`a` and `b` link `c`.\n", 1),
        ]
        for number, (text, want) in enumerate(cases):
            write(tree, "ARCHITECTURE.md", text)
            expect(f"links case {number}", quiet(links, tree)[0], want)
        # names: the section word is found in a line and in a file name, and
        # the word's other uses pass.
        tree = os.path.join(top, "names")
        write(tree, "a.cpp", "// part of the reader; the parts of a name; Partial rows\nPartsOfRows(); part2full();\n")
        write(tree, "doc.md", "P\x61rt 6 says so.\n")
        expect("names clean", quiet(names, tree)[0], 0)
        for number, (path, text) in enumerate([("b.cpp", "// as the P\x61rt says\n"),
                                               ("c.hpp", "struct P\x61rt {};\n"),
                                               ("P\x61rt_reader.cpp", "\n")]):
            write(tree, path, text)
            expect(f"names case {number}", quiet(names, tree)[0], 1)
            os.remove(os.path.join(tree, path))
        # snapshot and compare: a file that came is found; outside a git
        # checkout the comparison is skipped with the reason.
        plain = os.path.join(top, "plain")
        os.makedirs(plain)
        state = os.path.join(top, "state.txt")
        quiet(snapshot, plain, state)
        code, out = quiet(compare, plain, state)
        expect("compare outside a checkout", (code, out.startswith(SKIP)), (0, True))
        repo = os.path.join(top, "repo")
        os.makedirs(repo)
        if git(repo, "init", "-q").returncode == 0:
            write(repo, "kept.txt", "x\n")
            git(repo, "add", "kept.txt")
            write(repo, "edited.txt", "y\n")
            quiet(snapshot, repo, state)
            expect("compare unchanged", quiet(compare, repo, state)[0], 0)
            write(repo, "stray", "z\n")
            code, out = quiet(compare, repo, state)
            expect("compare with a stray", (code, "stray" in out), (1, True))
            os.remove(os.path.join(repo, "stray"))
            os.remove(os.path.join(repo, "kept.txt"))
            expect("compare with a file gone", quiet(compare, repo, state)[0], 1)
    for f in failures:
        print(f)
    if failures:
        return 1
    print("every check finds its fault and passes the tree without it")
    return 0


def main(argv):
    if len(argv) == 4 and argv[1] in ("snapshot", "compare"):
        return (snapshot if argv[1] == "snapshot" else compare)(argv[2], argv[3])
    if len(argv) == 3 and argv[1] == "names":
        return names(argv[2])
    if len(argv) == 3 and argv[1] == "links":
        return links(argv[2])
    if len(argv) == 2 and argv[1] == "selftest":
        return selftest()
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
