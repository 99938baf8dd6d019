#!/usr/bin/env python3
"""Prints the folder tree as the code's own includes draw it.

Every quoted include of one of our headers ("<folder>/<file>.h", sim/ as
"sim/<file>.h") in src/ and sim/ is an arrow from the including file's folder
to the header's folder. The script prints, for each pair of folders, how many
includes run between them, and marks the arrows that run upwards: from a
folder whose library sits lower in cmake/layers.txt into a folder whose
library sits higher. A folder that holds units of several libraries stands on
the floor of the lowest of them, where a reader who opens it would place it.
Then, for each library of several folders (src/instruments), the arrows
between its own folders: how many directions, the pairs of folders that
include each other both ways, and, where the table stands the folders on
floors (`floor` lines), the arrows that run upwards or sideways (into a
folder beside the includer on its floor). Last come the circles between
units (a unit is a .h/.cpp pair): units that reach each other through their
includes.

    scripts/include-map.py [--root DIR] [--upward-only]

Exits with 1 when an arrow runs upwards, between libraries or between the
floors of one, so a script can check the tree.
"""
import argparse
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read_table(path):
    """Rows in table order: (name, folders, units as "dir/unit")."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            key, rest = words[0], words[1:]
            if key in ("library", "executable"):
                rows.append({"name": rest[0], "folders": [], "units": [], "floors": []})
            elif key == "folder":
                rows[-1]["folders"] += rest
            elif key == "units":
                rows[-1]["units"] += [rest[0] + "/" + u for u in rest[1:]]
            elif key == "floor":
                rows[-1]["floors"].append(rest)
    return rows


def sources(root):
    files = []
    for top in ("src", "sim"):
        for dirpath, _, names in os.walk(os.path.join(root, top)):
            for n in names:
                if n.endswith((".h", ".cpp")):
                    files.append(os.path.relpath(os.path.join(dirpath, n), root))
    return sorted(f.replace(os.sep, "/") for f in files)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    ap.add_argument("--upward-only", action="store_true", help="list only the upward arrows")
    args = ap.parse_args()
    root = os.path.abspath(args.root)

    rows = read_table(os.path.join(root, "cmake/layers.txt"))
    floor = {r["name"]: i for i, r in enumerate(rows)}
    unit_owner = {u: r["name"] for r in rows for u in r["units"]}
    folder_owner = {d: r["name"] for r in rows for d in r["folders"]}

    def unit_of(path):
        return os.path.splitext(path)[0]

    def owner(path):
        return unit_owner.get(unit_of(path)) or folder_owner.get(os.path.dirname(path))

    files = sources(root)
    present = set(files)
    folder_libs = defaultdict(set)
    for f in files:
        lib = owner(f)
        if lib:
            folder_libs[os.path.dirname(f)].add(lib)

    def folder_floor(d):
        libs = folder_libs.get(d)
        return min((floor[l], l) for l in libs) if libs else (-1, "?")

    counts = defaultdict(int)
    unit_edges = defaultdict(set)
    for f in files:
        with open(os.path.join(root, f), encoding="utf-8", errors="replace") as h:
            text = h.read()
        for inc in INCLUDE.findall(text):
            target = inc if inc.startswith("sim/") else "src/" + inc
            if target not in present:
                continue  # not one of our headers (generated, or a test's)
            a, b = os.path.dirname(f), os.path.dirname(target)
            if unit_of(f) != unit_of(target):
                unit_edges[unit_of(f)].add(unit_of(target))
            if a != b:
                counts[(a, b)] += 1

    folders = sorted(folder_libs, key=lambda d: (folder_floor(d)[0], d))
    print("Folders, lowest library first (a folder of several libraries stands on its lowest):")
    for d in folders:
        libs = sorted(folder_libs[d], key=lambda l: floor[l])
        print(f"  {d:32} {' '.join(libs)}")
    print()
    print("Includes from folder -> folder (UP: into a higher library's folder):")
    up = 0
    for (a, b) in sorted(counts, key=lambda p: (folder_floor(p[0])[0], p[0], folder_floor(p[1])[0], p[1])):
        fa, fb = folder_floor(a), folder_floor(b)
        upward = fb[0] > fa[0]
        up += upward
        if args.upward_only and not upward:
            continue
        mark = f"UP  ({fa[1]} -> {fb[1]})" if upward else ""
        print(f"  {a:32} -> {b:32} {counts[(a, b)]:4}  {mark}")
    print()
    print(f"{len(folders)} folders on {len({folder_floor(d)[0] for d in folders})} floors; "
          f"{len(counts)} arrows between folders, {up} of them upwards.")

    # Inside a library of several folders: its own folders' arrows.
    inner_faults = 0
    for r in rows:
        if len(r["folders"]) < 2:
            continue
        own = set(r["folders"])
        floor_of = {d: i for i, fl in enumerate(r["floors"]) for d in fl}
        arrows = {p: n for p, n in counts.items() if p[0] in own and p[1] in own}
        print()
        print(f"Inside {r['name']}: its {len(own)} folders"
              + (f" on {len(r['floors'])} floors, lowest first:" if r["floors"] else
                 " (no floors in the table):"))
        if r["floors"]:
            for i, fl in enumerate(r["floors"]):
                print(f"  floor {i}: {' '.join(fl)}")
        both = sorted({tuple(sorted(p)) for p in arrows if (p[1], p[0]) in arrows})
        wrong = 0
        for (a, b) in sorted(arrows, key=lambda p: (floor_of.get(p[0], -1), p[0],
                                                    floor_of.get(p[1], -1), p[1])):
            mark = ""
            if r["floors"]:
                fa, fb = floor_of.get(a), floor_of.get(b)
                if fa is None or fb is None:
                    mark = "NO FLOOR"
                elif fb > fa:
                    mark = "UP"
                elif fb == fa:
                    mark = "BESIDE"
            wrong += bool(mark)
            if args.upward_only and not mark:
                continue
            print(f"  {a:32} -> {b:32} {arrows[(a, b)]:4}  {mark}")
        for a, b in both:
            print(f"  both ways: {a} <-> {b}")
        print(f"{len(arrows)} directions between its folders, {len(both)} pairs both ways"
              + (f", {wrong} of them upwards or sideways." if r["floors"] else "."))
        inner_faults += wrong
    print()

    # Circles between units: the strongly connected parts of the unit graph.
    index, low, stack, on, circles = {}, {}, [], set(), []
    counter = [0]
    sys.setrecursionlimit(10000)

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in unit_edges.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while True:
                w = stack.pop()
                on.discard(w)
                part.append(w)
                if w == v:
                    break
            if len(part) > 1:
                circles.append(sorted(part))

    for v in sorted({unit_of(f) for f in files}):
        if v not in index:
            visit(v)
    # A circle inside one library is that library's own business; one that
    # spans libraries would break the stack.
    if circles:
        for c in sorted(circles, key=len, reverse=True):
            dirs = sorted({os.path.dirname(u) for u in c})
            libs = sorted({owner(u + ext) or "?" for u in c for ext in (".h", ".cpp")
                           if (u + ext) in present}, key=lambda l: floor.get(l, -1))
            print(f"A circle of {len(c)} units in {', '.join(dirs)} ({' '.join(libs)}): "
                  f"{' '.join(os.path.basename(u) for u in c)}")
    else:
        print("No circle between units.")
    return 1 if up or inner_faults else 0


if __name__ == "__main__":
    sys.exit(main())
