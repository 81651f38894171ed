#!/usr/bin/env python3
"""Prints the folder include graph of src/: for each folder, the folders its
files include (with the number of include lines), then every cycle.

    scripts/include_graph.py [SOURCE_ROOT]

A folder is a file's directory under src/ (platform/sdl is its own); an
include counts when it names a file under src/.
"""
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def folder_of(rel):
    return os.path.dirname(rel) or "."


def graph(src):
    edges = defaultdict(lambda: defaultdict(int))
    folders = set()
    for dirpath, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, src)
            here = folder_of(rel)
            folders.add(here)
            with open(path, encoding="utf-8", errors="replace") as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if not m or not os.path.isfile(os.path.join(src, m.group(1))):
                        continue
                    there = folder_of(m.group(1))
                    if there != here:
                        edges[here][there] += 1
    return folders, edges


def cycles(folders, edges):
    """The strongly connected components of more than one folder (Tarjan)."""
    index, low, stack, on, out = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(edges[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                out.append(sorted(comp))

    for v in sorted(folders):
        if v not in index:
            visit(v)
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    src = os.path.join(root, "src")
    if not os.path.isdir(src):
        sys.exit(f"include_graph: no src/ under {root}")
    folders, edges = graph(src)
    for here in sorted(folders):
        deps = ", ".join(f"{d} ({n})" for d, n in sorted(edges[here].items()))
        print(f"{here} -> {deps or '(nothing)'}")
    found = cycles(folders, edges)
    print()
    if not found:
        print("cycles: none")
    for comp in found:
        pairs = [f"{a}<->{b}" for a in comp for b in comp if a < b and b in edges[a] and a in edges[b]]
        print("cycle: " + " ".join(comp) + (f"  (both ways: {', '.join(pairs)})" if pairs else ""))


if __name__ == "__main__":
    main()
