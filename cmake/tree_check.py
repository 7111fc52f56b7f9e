#!/usr/bin/env python3
"""Checks of the source tree as a whole, run from the test suite.

usage: tree_check.py snapshot SOURCE STATE
       tree_check.py compare SOURCE STATE
       tree_check.py names SOURCE
       tree_check.py links SOURCE
       tree_check.py files SOURCE LINES
       tree_check.py functions SOURCE FOLDER LINES
       tree_check.py calls SOURCE FOLDER ROUTINE OWNER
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

files fails naming each C++ source (.cpp, .hpp, .h, .cc) of the tree that
has more than LINES lines.

functions fails naming each function of the C++ sources under FOLDER whose
body runs over more than LINES lines (from the line of its opening brace to
that of its closing one). Comments, texts and characters are read over;
a lambda or a block counts in the function that holds it, a member
function of a class on its own.

calls fails naming each line of the C++ sources under FOLDER, their tests
aside (a folder named tests), that calls ROUTINE anywhere but in the file
OWNER: a routine that a handle calls for its owner (the close of a table)
is left to the handle. Its definition and declarations are not calls.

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


CPP_SOURCE = (".cpp", ".hpp", ".h", ".cc")


def cpp_sources(source, folder=""):
    prefix = folder.rstrip("/") + "/" if folder else ""
    return [p for p in tracked_sources(source) if p.endswith(CPP_SOURCE) and p.startswith(prefix)]


def read_text(source, path):
    try:
        with open(os.path.join(source, path), "rb") as f:
            return f.read().decode("latin-1")
    except OSError:
        return None


def files(source, limit):
    bad = 0
    for path in cpp_sources(source):
        text = read_text(source, path)
        if text is None:
            continue
        count = text.count("\n") + (0 if text.endswith("\n") or not text else 1)
        if count > limit:
            print(f"{path}: {count} lines")
            bad += 1
    if bad:
        print(f"{bad} sources pass {limit} lines: split them by what they hold")
        return 1
    print(f"no source passes {limit} lines")
    return 0


def code_only(text):
    """TEXT with its comments, texts and characters blanked (lines kept)."""
    out = []
    i, n = 0, len(text)
    raw = re.compile(r'R"([^()\\\s]{0,16})\(')
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
        elif c == "R" and (m := raw.match(text, i)) and not (i and (text[i - 1].isalnum() or text[i - 1] == "_")):
            end = ")" + m.group(1) + '"'
            j = text.find(end, m.end())
            j = n if j < 0 else j + len(end)
        elif c == "'" and 0 < i < n - 1 and text[i - 1].isalnum() and text[i + 1].isalnum():
            j = i + 1  # a digit separator
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
        else:
            out.append(c)
            i += 1
            continue
        out.append(re.sub(r"[^\n]", " ", text[i:j]))
        i = j
    return "".join(out)


# The head of a function body: a parameter list, then qualifiers or a
# trailing return type; a control statement's head is told by its word.
FUNCTION_HEAD = re.compile(r"\)\s*(?:const|override|final|noexcept|mutable|->\s*[\w:<>,\s*&]+|\s)*$")
CONTROL = ("if", "for", "while", "switch", "catch", "else", "do")


def function_spans(text):
    """(first line, last line, head) of each function body in TEXT."""
    code = code_only(text)
    spans, open_braces, start, line = [], [], 0, 1
    for i, c in enumerate(code):
        if c == "\n":
            line += 1
        elif c == "{":
            head = code[start:i].strip()
            word = re.match(r"[\w:~]+", head)
            is_function = (bool(FUNCTION_HEAD.search(head)) and word is not None and word.group(0) not in CONTROL
                           and not (open_braces and open_braces[-1][0]))
            open_braces.append((is_function, line, head))
            start = i + 1
        elif c == "}":
            if open_braces:
                is_function, first, head = open_braces.pop()
                if is_function:
                    spans.append((first, line, head))
            start = i + 1
        elif c == ";":
            start = i + 1
    return spans


def functions(source, folder, limit):
    bad = 0
    for path in cpp_sources(source, folder):
        text = read_text(source, path)
        if text is None:
            continue
        for first, last, head in function_spans(text):
            if last - first + 1 > limit:
                name = head.split("\n")[-1].strip()
                print(f"{path}:{first}: {last - first + 1} lines: {name}")
                bad += 1
    if bad:
        print(f"{bad} functions under {folder} pass {limit} lines: split them by what they do")
        return 1
    print(f"no function under {folder} passes {limit} lines")
    return 0


def calls(source, folder, routine, owner):
    bad = 0
    call = re.compile(rf"(?<![\w.>:])(?:\w+::)*{re.escape(routine)}\s*\(")
    declared = re.compile(rf"\b(?:void|int|bool|auto)\s+(?:\w+::)*{re.escape(routine)}\s*\(")
    for path in cpp_sources(source, folder):
        if path == owner or "tests" in path.split("/")[:-1]:
            continue
        text = read_text(source, path)
        if text is None:
            continue
        for number, line in enumerate(code_only(text).split("\n"), 1):
            if call.search(line) and not declared.search(line):
                print(f"{path}:{number}: {line.strip()}")
                bad += 1
    if bad:
        print(f"{bad} lines under {folder} call {routine} by hand: leave it to the handle in {owner}")
        return 1
    print(f"no source under {folder} calls {routine} but {owner}")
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
        # files and functions: a source over the limit and a function over
        # it are found; braces in comments, texts and characters, control
        # blocks and lambdas inside a function do not make or end one.
        tree = os.path.join(top, "sizes")
        body = "\n".join(["  x += 1;"] * 6)
        write(tree, "tool/a.cpp",
              "// a { in a comment\nint f(int x) {\n  if (x) {\n    x = 1;\n  }\n  auto g = [](int y) {\n"
              "    return y;\n  };\n  const char* t = \"}\";\n  char c = '{';\n  return g(x);\n}\n"
              "struct S {\n  void m() const {\n" + body + "\n  }\n};\n")
        write(tree, "tool/b.md", "\n" * 50)
        write(tree, "other/c.cpp", "void h() {\n" + body + "\n}\n")
        spans = sorted((a, b) for a, b, _ in function_spans(open(os.path.join(tree, "tool/a.cpp")).read()))
        expect("function spans", spans, [(2, 12), (14, 21)])
        cases = [(functions, (tree, "tool", 11), 0), (functions, (tree, "tool", 10), 1),
                 (functions, (tree, "other", 8), 0), (functions, (tree, "other", 7), 1),
                 (files, (tree, 22), 0), (files, (tree, 21), 1)]
        for number, (check, args, want) in enumerate(cases):
            expect(f"sizes case {number}", quiet(check, *args)[0], want)
        # calls: a call by hand is found, in the owner's file, a test, a
        # comment, a text, a definition and a member of that name it is not.
        tree = os.path.join(top, "calls")
        write(tree, "lib/handle.hpp", "void close_it(T& t);\nstruct H { ~H() { close_it(t); } };\n")
        write(tree, "lib/close.cpp", "void close_it(T& t) {\n  // close_it(t) by hand is refused\n}\n")
        write(tree, "lib/use.cpp", "void f() {\n  H h;\n  h.close_it();\n  puts(\"close_it(t)\");\n}\n")
        write(tree, "lib/tests/use_test.cpp", "void g() { close_it(t); }\n")
        expect("calls clean", quiet(calls, tree, "lib", "close_it", "lib/handle.hpp")[0], 0)
        for number, text in enumerate(["void f(T& t) { close_it(t); }\n", "void f(T& t) {\n  ns::close_it(t);\n}\n"]):
            write(tree, "lib/bad.cpp", text)
            expect(f"calls case {number}", quiet(calls, tree, "lib", "close_it", "lib/handle.hpp")[0], 1)
        os.remove(os.path.join(tree, "lib/bad.cpp"))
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
    if len(argv) == 4 and argv[1] == "files" and argv[3].isdigit():
        return files(argv[2], int(argv[3]))
    if len(argv) == 5 and argv[1] == "functions" and argv[4].isdigit():
        return functions(argv[2], argv[3], int(argv[4]))
    if len(argv) == 6 and argv[1] == "calls":
        return calls(argv[2], argv[3], argv[4], argv[5])
    if len(argv) == 2 and argv[1] == "selftest":
        return selftest()
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
