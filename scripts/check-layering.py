#!/usr/bin/env python3
"""Checks the floors of src/: every folder with a CMakeLists.txt is a library
that declares, in its fw_library() call, the folders below it that it
includes and links (BELOW) and the single headers of higher folders it calls
through (UPWARD). Fails on an include of a folder or header not declared,
on a declared header that does not exist, and on any cycle between the
BELOW declarations. src/app names every subsystem and is not checked.

  scripts/check-layering.py [--graph]   (--graph prints the floors found)
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, "src")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def library_folders():
    folders = []
    for directory, _, files in os.walk(SRC):
        if "CMakeLists.txt" in files:
            folders.append(os.path.relpath(directory, SRC).replace(os.sep, "/"))
    return sorted(f for f in folders if f != ".")


def declarations(folder):
    text = open(os.path.join(SRC, folder, "CMakeLists.txt")).read()
    text = re.sub(r"#[^\n]*", "", text)
    call = re.search(r"fw_library\s*\((.*?)\)", text, re.S)
    lists = {"BELOW": [], "UPWARD": [], "SYSTEM": [], "EXTRA": []}
    if call is None:
        return None
    current = None
    for word in call.group(1).split():
        if word in lists:
            current = word
        elif current is not None:
            lists[current].append(word)
    return lists


def owner(path, folders):
    """The library folder a source path (relative to src/) belongs to."""
    best = None
    for folder in folders:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def sources(folder, folders):
    base = os.path.join(SRC, folder)
    for directory, _, files in os.walk(base):
        rel_dir = os.path.relpath(directory, SRC).replace(os.sep, "/")
        if owner(rel_dir, folders) != folder:
            continue
        for name in files:
            if name.endswith((".h", ".cpp", ".c")):
                yield os.path.join(directory, name)


def find_cycle(graph):
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in graph.get(node, []):
            if state.get(nxt) == 1:
                return stack[stack.index(nxt):] + [nxt]
            if state.get(nxt) is None:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if state.get(node) is None:
            found = visit(node)
            if found:
                return found
    return None


def main():
    folders = library_folders()
    errors = []
    graph = {}
    for folder in folders:
        if folder == "app":
            continue
        lists = declarations(folder)
        if lists is None:
            errors.append(f"src/{folder}/CMakeLists.txt: no fw_library() call")
            continue
        below = set(lists["BELOW"])
        upward = set(lists["UPWARD"])
        graph[folder] = sorted(below)
        for name in below:
            if name not in folders:
                errors.append(f"src/{folder}: BELOW names '{name}', which is no library folder")
            if name == "app":
                errors.append(f"src/{folder}: nothing may depend on src/app")
        for header in upward:
            if not os.path.isfile(os.path.join(SRC, header)):
                errors.append(f"src/{folder}: UPWARD header '{header}' does not exist")
        for path in sources(folder, folders):
            text = open(path, errors="replace").read()
            for line_no, included in ((text.count("\n", 0, m.start()) + 1, m.group(1))
                                      for m in INCLUDE.finditer(text)):
                if "/" not in included:
                    continue
                target = owner(included, folders)
                if target is None or target == folder:
                    continue
                if target in below or included in upward:
                    continue
                rel = os.path.relpath(path, ROOT)
                errors.append(f"{rel}:{line_no}: includes \"{included}\" of src/{target}, "
                              f"which src/{folder}/CMakeLists.txt declares neither BELOW nor UPWARD")
    cycle = find_cycle(graph)
    if cycle:
        errors.append("cycle between BELOW declarations: " + " -> ".join(cycle))
    if "--graph" in sys.argv:
        for folder in sorted(graph):
            print(f"{folder}: {' '.join(graph[folder])}")
    if errors:
        print("\n".join(errors))
        print(f"layering check: {len(errors)} problem(s)")
        return 1
    print(f"layering check: {len(graph)} folders, no undeclared include, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
