#!/usr/bin/env python3
"""Writes tools/orvane/OrvaneNames.cpp: the English texts that the chart
writer puts into a chart's text table so that the core's name numbers find
them: attribute value names at the entries the attribute catalogue points at
(first value name f: value v at name number f + v - 1, moved 1400 entries on
from name number 1201, as the core's name table does), the class names at
1201-1360 (codes 0-159) and the shared class entry 1376.

English names come from Debian's gdal-data S-57 tables (MIT licence):
s57attributes.csv gives an attribute's code by its acronym,
s57expectedinput.csv its values' meanings, s57objectclasses.csv the class
names; our catalogue's acronyms (make_attribute_catalogue.py) match them.
Our own lower-case attributes and classes have no entry there and get none.

    make_names.py [--check] [OUTPUT]
"""
import csv
import importlib.util
import os
import sys

GDAL = "/usr/share/gdal"
HERE = os.path.dirname(os.path.abspath(__file__))
MOVED_FROM, SHIFT = 1201, 1400
CLASS_FIRST_ENTRY, SHARED_CLASS_ENTRY = 1201, 1376


def catalogue():
    spec = importlib.util.spec_from_file_location("catalogue", os.path.join(HERE, "..", "make_attribute_catalogue.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    attributes = [line.split() for line in module.ATTRIBUTES.strip().splitlines()]
    classes = [line.split() for line in module.CLASSES.strip().splitlines()]
    return attributes, classes


def rows(name):
    with open(os.path.join(GDAL, name), encoding="latin-1") as f:
        return list(csv.DictReader(f))


def entry(number):
    return number if number < MOVED_FROM else number + SHIFT


def c_string(text):
    out = []
    for ch in text:
        b = ch.encode("cp1252", errors="replace")[0]
        if ch in '"\\':
            out.append("\\" + ch)
        elif 32 <= b < 127:
            out.append(ch)
        else:
            out.append('\\%03o' % b)
    return '"' + "".join(out) + '"'


def generate():
    attributes, classes = catalogue()
    codes = {r["Acronym"]: int(r["Code"]) for r in rows("s57attributes.csv")}
    meanings = {}
    for r in rows("s57expectedinput.csv"):
        meanings.setdefault(int(r["Code"]), []).append((int(r["ID"]), r["Meaning"].strip()))
    class_names = {r["Acronym"]: r["ObjectClass"].strip() for r in rows("s57objectclasses.csv")}
    texts = {}
    for code, acronym, kind, _unit, _decimals, first in attributes:
        first = int(first)
        if kind not in "EL" or first <= 0 or acronym not in codes:
            continue
        for value, meaning in meanings.get(codes[acronym], []):
            if 1 <= value < 254 and meaning:
                texts[entry(first + value - 1)] = meaning[0].upper() + meaning[1:]
    for code, acronym in ((int(c), a) for c, a in classes):
        if 0 <= code < 160 and acronym in class_names:
            texts[CLASS_FIRST_ENTRY + code] = class_names[acronym]
    texts[SHARED_CLASS_ENTRY] = "Object"
    lines = ["// The English texts a chart's text table carries for the core's name",
             "// numbers: attribute value names and class names, from Debian's gdal-data",
             "// S-57 tables (MIT licence), in Windows-1252.",
             "// Written by tools/orvane/names/make_names.py; do not edit by hand.", "",
             '#include "orvane/OrvaneNames.h"', "", "namespace orvane {", "", "// clang-format off",
             "const tStandardText kStandardTexts[] = {"]
    for number in sorted(texts):
        lines.append("    {%d, %s}," % (number, c_string(texts[number])))
    lines += ["};", "const size_t kStandardTextCount = sizeof kStandardTexts / sizeof kStandardTexts[0];",
              "// clang-format on", "", "}  // namespace orvane", ""]
    return "\n".join(lines)


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    path = args[0] if args else os.path.join(HERE, "..", "OrvaneNames.cpp")
    text = generate()
    if check:
        with open(path) as f:
            if f.read() != text:
                print("%s is not what make_names.py writes" % path)
                return 1
        return 0
    with open(path, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
