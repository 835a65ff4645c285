#!/usr/bin/env python3
"""Checks that each unit factor, the sonar chart's rows, the unit selectors'
indices, the key codes and the user-data pages' question phrases are written
in one home only, and that only the database takes its library lock or reads
its raw library list. Every rule below is a pattern and the files (relative
to src/, or to the root for tests/..., or a folder ending in "/") allowed to
hold it, each with why; the pattern found in code anywhere else fails the
check, so the next copy is caught when it is written. Comments and string
literals are not searched. The unit-factor and unit-selector rules also
cover tests/, bench/ and fuzz/. The call rules look inside the arguments of
the calls they name.

  scripts/check-literals.py
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FACTORS = "kernel/UnitFactors.h"
ANGLES = "kernel/Maths.h"

# (what, pattern, {allowed file: why}, folders searched). The patterns are
# written to miss the same digits inside other numbers (1852 as an id or in
# -1852, 480 as the screen's height).
# The unit factors are looked for in the tests, benchmarks and fuzz targets
# too: a test converts with the constants and functions of the homes, as
# the code does. These test files write the numbers out on purpose, as the
# independent values the code is checked against.
UNITS = ["src", "tests", "bench", "fuzz"]
TEST_VALUES = {
    "tests/kernel/UnitFactorsTest.cpp": "the units' definitions, which the constants and the table are checked against",
    "tests/format/DataCatalogueTest.cpp": "the display values the data-value table gives (the formatter's whole "
                                          "feet of a nautical mile among them), to a relative 1e-6",
}
# pi as the code writes it, for 180 / pi and pi / 180.
PI = r"(?:\bkPi|\bM_PI|\b(?:std::)?numbers::pi|(?<![\w.])3\.14\d*)(?!\w)"
RULES = [
    ("feet per metre", r"(?<![\w.])3\.2808\d*",
     {FACTORS: "the home of the unit factors",
      "chartlib/core/NavAngles.h": "the chart library's own rounding, 3.280839895",
      "tests/chartlib/OrvaneAreasTest.cpp": "the chart library's 3.280839895, which its depth colours are checked with",
      "tests/chartlib/OrvaneGeometryTest.cpp": "the chart library's 3.280839895, which its unit factors are checked "
                                              "against", **TEST_VALUES}, UNITS),
    ("metres per foot", r"(?<![\w.])0\.3048(?!\d)", {FACTORS: "the home of the unit factors", **TEST_VALUES}, UNITS),
    # 1852 as a whole number only where it multiplies, divides, is assigned
    # or has something added: elsewhere it is an id (a phrase, a maker), also
    # as a call's argument with an offset added (a phrase of a list).
    ("metres per nautical mile",
     r"(?<![\w.])1852\.\d*|(?<![\w.])0\.00053995\d*|[*/]\s*1852(?![\w.])|(?<![\w.])1852\s*[*/]"
     r"|(?<![=!<>])=\s*1852(?![\w.])|(?<![\w.(,])(?<![(,]\s)1852\s*\+",
     {FACTORS: "the home of the unit factors", **TEST_VALUES}, UNITS),
    ("kilometres per nautical mile", r"(?<![\w.])1\.852(?!\d)|(?<![\w.])0\.53995\d*",
     {FACTORS: "the home of the unit factors", **TEST_VALUES}, UNITS),
    ("feet or yards per nautical mile", r"(?<![\w.])6076(?:\.\d*)?(?![\w.])|(?<![\w.])2025\.3\d*",
     {FACTORS: "the home of the unit factors", **TEST_VALUES}, UNITS),
    ("statute mile", r"(?<![\w.])1609\.\d+|(?<![\w.])1\.15077\d*|(?<![\w.])0\.86897\d*",
     {FACTORS: "the home of the unit factors", **TEST_VALUES}, UNITS),
    ("knots per metre per second", r"(?<![\w.])0\.51444\d*|(?<![\w.])1\.94384\d*",
     {FACTORS: "the home of the unit factors", **TEST_VALUES}, UNITS),
    # Also the minutes of arc (nautical miles) per radian, and 180 / pi or
    # pi / 180 written out.
    ("degrees per radian",
     r"(?<![\w.])57\.29\d*|(?<![\w.])0\.017453\d*|(?<![\w.])3437\.7\d*"
     rf"|(?<![\w.])180(?:\.0*)?f?\s*/\s*{PI}|{PI}\s*/\s*180(?:\.0*)?f?(?![\w.])",
     {ANGLES: "the exact factor and the rounding the shown angles use",
      "chartlib/NavPositions.h": "the chart library's own rounding, 57.29577951308",
      "chartlib/core/NavRotation.cpp": "the chart library's rotation step, as its tables were made",
      "chartlib/core/NavPoints.cpp": "the chart library's light sectors and picture turns, times pi then over 180 "
                                    "(and back) in the order its drawings were made",
      "tests/chartlib/OrvaneGeometryTest.cpp": "the chart library's 57.29577951308, which its rhumb lines are "
                                              "checked with",
      "tests/chartlib/OrvaneHeadersTest.cpp": "the chart core's 57.29577951308, in the ground distance it is "
                                             "checked against",
      "tests/chartlib/OrvaneSearchTest.cpp": "the chart library's rotation step, 0.017453292520882225",
      **TEST_VALUES}, UNITS),
    # Also the fathoms of a foot, 1 / 6.
    ("fathom",
     r"(?<![\w.])1\.828\d*|(?<![\w.])0\.5468\d*|(?<![\w.])0\.54701\d*"
     r"|(?<![\w.])1(?:\.0*)?f?\s*/\s*6(?:\.0*)?f?(?![\w.])",
     {FACTORS: "the fathom of six feet",
      "chartlib/core/NavAngles.h": "the chart library's own fathoms per metre, 0.54701999",
      "tests/chartlib/OrvaneAreasTest.cpp": "the chart library's 0.54701999, which its depth colours are checked "
                                            "with",
      "tests/tides/CurrentEngineTest.cpp": "a constituent's speed of 30 1/6 degrees an hour, no fathom",
      "plotter/da5/DepthText.cpp": "1.8281 m, which agrees with the chart library's conversions",
      "database/OrvaneObjectTexts.cpp": "the stations' tide heights in fathoms of 1.828804 m", **TEST_VALUES}, UNITS),
    ("sonar chart rows", r"(?<![\w.])(?:480|471)\.\d*f?|(?<![\w.])471(?![\w.])",
     {"sonar/SonarTables.h": "the home of the sonar chart's rows"}, ["src"]),
    ("unit selector index", r"(?:\.|->)S\[\d\]", {}, ["src", "tests", "bench", "fuzz"]),
    ("key code", r"\bk\w*KeyCode\w*\s*=\s*\d+|SetKeyRepeat\(\s*\w+\s*,\s*\d",
     {"kernel/KeyCode.h": "the home of the unit's key codes"}, ["src"]),
    # The lock taken by hand, a library count beside the list's, or the
    # database's list read by name.
    ("library lock or raw library list",
     r"\bLibraryLock\s*\(|\bLibraryCount\b|\b(?:database_?|GetDatabase\(\))\s*\.\s*Libraries\b",
     {"database/": "the database and its read view (database/LibraryReadView.h)",
      "plotter/da5/ViewPreparation.cpp": "the renderer's view preparation, inside the view its job opened",
      "plotter/da5/DrawPasses.cpp": "the renderer's passes, inside the view DrawPasses opened",
      "plotter/da5/DeferredSymbols.cpp": "the renderer's deferred symbols, inside the view of the passes",
      "plotter/da5/LineFeatures.cpp": "the renderer's line features, inside the view of the passes",
      "plotter/da5/FeatureSearch.cpp": "the renderer's feature walk, inside the view its search opened"},
     ["src"]),
]

# (what, callee, argument pattern, how many make a copy, {allowed file: why},
# folders searched): a call to the callee whose arguments hold the pattern
# that many times. A key handed on by its digits (the popup box's watched
# keys, the file browser's hidden keys) is a copy of eKeyCode; a question or
# notice of the user-data pages with its title and message as bare phrase
# ids is a copy of the named phrases the pages share (one bare id, a phrase
# only that call shows, is let be).
CALL_RULES = [
    ("key code", r"\b(?:HiddenKey|WatchKey)", r"^\s*-?\d+", 1, {}, ["src"]),
    ("phrase id", r"\b(?:Ask|ShowNotice)", r"(?<![\w.])\d{3,4}(?![\w.])", 2, {}, ["src/userdata/pages"]),
]

# What to write instead, for the rules whose fact has no file of its own.
INSTEAD = {
    "unit selector index": "the selector's name (eUnitOptionSelector, kernel/UnitOptions.h)",
    "key code": "the key's eKeyCode",
    "phrase id": "the named phrases of src/userdata/pages/*Pages.h",
    "library lock or raw library list": "a tLibraryReadView (src/database/LibraryReadView.h)",
}

# Comments, string and character literals, kept as blanks so that line
# numbers hold.
NOT_CODE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def code_of(text):
    return NOT_CODE.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def sources(folder):
    base = os.path.join(ROOT, folder)
    for directory, _, files in os.walk(base):
        for name in sorted(files):
            if name.endswith((".h", ".cpp", ".c", ".cxx")):
                yield os.path.join(directory, name)


def arguments(code, start):
    """The text between the parenthesis at start and the one that closes it."""
    depth = 0
    for i in range(start, len(code)):
        if code[i] == "(":
            depth += 1
        elif code[i] == ")":
            depth -= 1
            if depth == 0:
                return code[start + 1:i]
    return code[start + 1:]


def allowed_in(rel_src, allowed):
    """Whether the file (relative to src/, or to the root outside it) is one of the allowed files or in an
    allowed folder."""
    return any(rel_src == home or (home.endswith("/") and rel_src.startswith(home)) for home in allowed)


CODE = {}


def searched(folders, allowed):
    """Each source file of the folders but the allowed ones, with its code. A file of src/ is named
    relative to src/, any other relative to the root (tests/...)."""
    for folder in folders:
        for path in sources(folder):
            rel = os.path.relpath(path, ROOT).replace(os.sep, "/")
            rel_src = rel[len("src/"):] if rel.startswith("src/") else rel
            if allowed_in(rel_src, allowed):
                continue
            if path not in CODE:
                CODE[path] = code_of(open(path, errors="replace").read())
            yield path, CODE[path]


def main():
    errors = []
    for what, callee, pattern, count, allowed, folders in CALL_RULES:
        call = re.compile(callee + r"\s*\(")
        expression = re.compile(pattern)
        for path, code in searched(folders, allowed):
            for m in call.finditer(code):
                found = expression.findall(arguments(code, m.end() - 1))
                if len(found) < count:
                    continue
                line_no = code.count("\n", 0, m.start()) + 1
                rel = os.path.relpath(path, ROOT)
                written = ", ".join(f.strip() for f in found)
                errors.append(f"{rel}:{line_no}: {what} written as '{written}'; use {INSTEAD[what]}")
    for what, pattern, allowed, folders in RULES:
        expression = re.compile(pattern)
        for path, code in searched(folders, allowed):
            for m in expression.finditer(code):
                line_no = code.count("\n", 0, m.start()) + 1
                rel = os.path.relpath(path, ROOT)
                homes = INSTEAD.get(what) or f"src/{next(iter(allowed))}"
                errors.append(f"{rel}:{line_no}: {what} written as '{m.group(0)}'; use {homes}")
    if errors:
        print("\n".join(errors))
        print(f"literals check: {len(errors)} problem(s)")
        return 1
    print(f"literals check: {len(RULES) + len(CALL_RULES)} rules, each fact in its home")
    return 0


if __name__ == "__main__":
    sys.exit(main())
