#!/usr/bin/env python3
"""tools/check_layers.py [ROOT] - checks that includes run down the layers.

The layers and what each stands on are read from ROOT/layers.txt, the one
place they are written. A file of a layer may include headers of its own
layer and of every layer it stands on, directly or through others. A test
in tests/<layer>/ may include what its layer may, its own folder and
tests/support; tests/support may include any layer; bench/ and fuzz/ may
include anything. Every other folder holding C or C++ sources must be a
layer.

It also checks that the layer block of docs/ARCHITECTURE.md (between the
"layers:begin" and "layers:end" marks) names the same layers in the same
order, each with the same "stands on:" list, so the picture cannot drift
from the file, and that every path the document names in backquotes exists.

And it checks that no includes run in a circle anywhere in the tree: a
header and the source file of the same name (x.h and x.cpp) are one piece,
which stands on every header either of them includes; no piece may stand on
itself through others.

Prints one line per fault (file:line: what) and exits 1 if there is any.
"""
import os
import re
import sys

SOURCE_EXT = (".h", ".hpp", ".c", ".cc", ".cpp")
FREE = ("bench", "fuzz")  # may include anything
NOT_CODE = ("docs", "tools", "build")  # never checked (build*: build trees)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
DOC = "docs/ARCHITECTURE.md"


def read_layers(root, faults):
    """The layers of layers.txt, top down: [(name, [stands on...], line)]."""
    layers = []
    path = os.path.join(root, "layers.txt")
    with open(path, encoding="utf-8") as f:
        for n, text in enumerate(f, 1):
            text = text.split("#", 1)[0].strip()
            if not text:
                continue
            m = re.fullmatch(r"([a-z0-9_]+):\s*(.*)", text)
            if not m:
                faults.append(f"layers.txt:{n}: not 'layer: layers it stands on'")
                continue
            layers.append((m.group(1), m.group(2).split(), n))
    # From the top down: a layer stands only on layers written below it,
    # which also rules out cycles.
    below = set()
    for name, deps, n in reversed(layers):
        for d in deps:
            if d not in below:
                faults.append(f"layers.txt:{n}: {name} stands on '{d}', "
                              "which is not a layer written below it")
        if not os.path.isdir(os.path.join(root, name)):
            faults.append(f"layers.txt:{n}: no folder {name}/")
        below.add(name)
    return layers


def reachable(layers):
    """For each layer: itself and every layer it stands on, transitively."""
    direct = {name: deps for name, deps, _ in layers}
    out = {}
    for name, _, _ in reversed(layers):  # bottom up: the lower ones are done
        s = {name}
        for d in direct[name]:
            s |= out.get(d, {d})
        out[name] = s
    return out


def place(rel, names):
    """What a file is, by its path: ("layer", L), ("test", L), ("support",),
    ("free",), ("skip",) or ("stray", folder)."""
    parts = rel.split("/")
    top = parts[0]
    if top in names:
        return ("layer", top)
    if top in FREE:
        return ("free",)
    if top.startswith(".") or top.startswith(NOT_CODE) or len(parts) == 1:
        return ("skip",)
    if top == "tests" and len(parts) > 2:
        if parts[1] in names:
            return ("test", parts[1])
        if parts[1] == "support":
            return ("support",)
        return ("stray", "tests/" + parts[1])
    if top == "tests":
        return ("skip",)
    return ("stray", top)


def resolve(root, rel, quote, target):
    """The file an include names, relative to root, or None (system header).
    Searched as the build does: the including file's folder (quoted form),
    the source root, then tests/."""
    bases = [os.path.dirname(rel)] if quote == '"' else []
    bases += ["", "tests"]
    for b in bases:
        cand = os.path.normpath(os.path.join(b, target))
        if not cand.startswith("..") and os.path.isfile(os.path.join(root, cand)):
            return cand.replace(os.sep, "/")
    return None


def allowed(src, dst, up):
    if src[0] == "free":
        return True
    if src[0] == "support":
        return dst[0] != "test"
    if dst[0] == "layer":
        return dst[1] in up[src[1]]
    # Only a test includes test helpers: tests/support and its own folder's.
    return src[0] == "test" and (dst[0] == "support" or dst == src)


def describe(p):
    return {"layer": lambda: f"layer {p[1]}", "test": lambda: f"tests/{p[1]}",
            "support": lambda: "tests/support", "free": lambda: p[0]}.get(
                p[0], lambda: "/".join(p))()


def check_includes(root, layers, faults):
    names = {name for name, _, _ in layers}
    up = reachable(layers)
    strays = set()
    for dirpath, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not d.startswith("build"))
        for fn in sorted(files):
            if not fn.endswith(SOURCE_EXT):
                continue
            rel = os.path.relpath(os.path.join(dirpath, fn), root).replace(os.sep, "/")
            src = place(rel, names)
            if src[0] == "skip":
                continue
            if src[0] == "stray":
                if src[1] not in strays:
                    strays.add(src[1])
                    faults.append(f"{rel}: {src[1]}/ holds sources but is not a "
                                  "layer in layers.txt")
                continue
            with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                for n, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    hit = resolve(root, rel, m.group(1), m.group(2))
                    if hit is None:
                        continue
                    dst = place(hit, names)
                    if dst[0] in ("skip", "stray") or allowed(src, dst, up):
                        continue
                    faults.append(f"{rel}:{n}: includes {hit} ({describe(dst)}), "
                                  f"above or beside {describe(src)}")


def source_files(root):
    """Every C or C++ file of the tree (build trees and dot folders aside)."""
    for dirpath, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not d.startswith("build"))
        for fn in sorted(files):
            if fn.endswith(SOURCE_EXT):
                yield os.path.relpath(os.path.join(dirpath, fn), root).replace(os.sep, "/")


def piece(rel):
    return os.path.splitext(rel)[0]


def check_cycles(root, faults):
    """Faults for every circle of includes among the tree's own pieces."""
    edges = {}  # piece -> {piece it stands on: (file, line, header)}
    for rel in source_files(root):
        out = edges.setdefault(piece(rel), {})
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for n, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                hit = m and resolve(root, rel, m.group(1), m.group(2))
                if hit and piece(hit) != piece(rel):
                    out.setdefault(piece(hit), (rel, n, hit))
    done = set()
    for start in sorted(edges):
        if start in done:
            continue
        circle = shortest_circle(edges, start)
        if circle is None:
            continue
        done.update(p for p, _ in circle)
        steps = "; ".join(f"{f}:{n} includes {h}" for _, (f, n, h) in circle)
        faults.append(f"{circle[0][1][0]}:{circle[0][1][1]}: includes run in a circle: {steps}")


def shortest_circle(edges, start):
    """The shortest way from start back to itself, as [(piece, edge)], or None."""
    back = {start: None}
    queue = [start]
    for p in queue:
        for q, edge in sorted(edges.get(p, {}).items()):
            if q == start:
                way = [(p, edge)]
                while back[p] is not None:
                    p, e = back[p]
                    way.append((p, e))
                return way[::-1]
            if q not in back:
                back[q] = (p, edge)
                queue.append(q)
    return None


def check_doc(root, layers, faults):
    """The layer block of the architecture document against layers.txt."""
    path = os.path.join(root, DOC)
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
    except OSError:
        faults.append(f"{DOC}: missing")
        return
    try:
        begin = next(i for i, l in enumerate(lines) if "layers:begin" in l)
        end = next(i for i, l in enumerate(lines) if "layers:end" in l and i > begin)
    except StopIteration:
        faults.append(f"{DOC}: no layers:begin ... layers:end block")
        return
    shown = []  # [name, stands on, line]
    for i in range(begin + 1, end):
        m = re.match(r"([a-z0-9_]+)/(\s|$)", lines[i])
        if m:
            shown.append([m.group(1), None, i + 1])
            continue
        m = re.match(r"\s+stands on:\s*(.*)$", lines[i])
        if m and shown:
            deps = m.group(1).strip()
            shown[-1][1] = [] if deps == "nothing" else deps.split()
    want = [(name, deps) for name, deps, _ in layers]
    got = [(name, deps) for name, deps, _ in shown]
    if [w[0] for w in want] != [g[0] for g in got]:
        faults.append(f"{DOC}:{begin + 1}: the layers shown ("
                      + " ".join(g[0] for g in got) + ") are not those of layers.txt ("
                      + " ".join(w[0] for w in want) + "), in that order")
        return
    for (name, deps), (_, sdeps, line) in zip(want, shown):
        if sdeps is None or sorted(sdeps) != sorted(deps):
            faults.append(f"{DOC}:{line}: {name}/ must say 'stands on: "
                          + (" ".join(deps) or "nothing") + "' as layers.txt does")
    # Every file or folder the document names in backquotes exists.
    for n, text in enumerate(lines, 1):
        for path in re.findall(r"`([a-z0-9_]+(?:/[A-Za-z0-9_.]+)+/?)`", text):
            if not os.path.exists(os.path.join(root, path)):
                faults.append(f"{DOC}:{n}: names {path}, which does not exist")


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    faults = []
    layers = read_layers(root, faults)
    check_includes(root, layers, faults)
    check_doc(root, layers, faults)
    check_cycles(root, faults)
    for f in faults:
        print(f)
    if faults:
        print(f"check_layers: {len(faults)} fault(s); the layer order is in layers.txt",
              file=sys.stderr)
        return 1
    print(f"check_layers: {len(layers)} layers, every include runs down, none in a circle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
