#!/usr/bin/env python3
"""Checks that includes between the source folders point down the layers,
and that no files include each other round a circle of more than two.

The layers, from the bottom: core (and its subfolders, in their order),
words, then the faces side by side (window, terminal, cli), then app. A file
may include from its own folder and from any layer below it; never from a
layer above, and never from a face beside its own. Includes are written by
bare file name (CMake gives each library its include folders), so a name is
looked up among the source folders to find where it lives.

Usage: check_includes.py SOURCE-DIR
"""
import collections
import os
import re
import sys

# (folder, rank): a higher rank may include a lower one. Folders of equal
# rank are side by side and may not include each other.
LAYERS = [
    ("core/files", 0),
    ("core/script", 1),
    ("core/session", 2),
    ("core", 2),
    ("words", 3),
    ("window", 4),
    ("terminal", 4),
    ("cli", 4),
    ("app", 5),
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    """The layer folder a source path lives in (the longest that holds it)."""
    best = None
    for folder, rank in LAYERS:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best[0]):
                best = (folder, rank)
    return best


def unit_of(path):
    """A class's header and sources are one unit: X.h, X.cpp and X_Part.cpp."""
    stem = os.path.splitext(path)[0]
    head, name = os.path.split(stem)
    return os.path.join(head, name.split("_")[0])


def main(root):
    by_name = collections.defaultdict(list)
    sources = []
    for folder, _ in LAYERS:
        top = os.path.join(root, folder)
        if not os.path.isdir(top):
            continue
        for dirpath, _, names in os.walk(top):
            for name in names:
                if name.endswith((".h", ".cpp")):
                    rel = os.path.relpath(os.path.join(dirpath, name), root)
                    if rel not in sources:
                        sources.append(rel)
                        by_name[name].append(rel)

    problems = []
    for name, paths in sorted(by_name.items()):
        if len(paths) > 1:
            problems.append(f"{name} is in more than one folder: {', '.join(paths)}")

    graph = collections.defaultdict(set)
    for path in sources:
        own_folder, own_rank = folder_of(path)
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = f.read()
        for included in INCLUDE.findall(text):
            targets = by_name.get(os.path.basename(included))
            if not targets:
                continue  # a generated header (ui_*.h) or one of a library
            target = targets[0]
            folder, rank = folder_of(target)
            if folder != own_folder and rank >= own_rank:
                way = "sideways" if rank == own_rank else "up"
                problems.append(f"{path} includes {target}: {way}, from {own_folder} into {folder}")
            a, b = unit_of(path), unit_of(target)
            if a != b:
                graph[a].add(b)

    # Circles: strongly connected units (Tarjan), larger than a pair.
    index, low, stack, on_stack, circles = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            circle = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                circle.append(w)
                if w == v:
                    break
            circles.append(circle)

    sys.setrecursionlimit(10000)
    for v in sorted(list(graph)):
        if v not in index:
            visit(v)
    for circle in circles:
        if len(circle) > 2:
            problems.append("a circle of includes: " + " -> ".join(sorted(circle)))

    for problem in problems:
        print(problem)
    print(f"{len(sources)} files read; {len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
