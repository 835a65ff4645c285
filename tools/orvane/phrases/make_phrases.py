#!/usr/bin/env python3
"""Writes src/chartlib/core/generated/NavPhraseData.cpp: for English, French,
Spanish, German and Italian, the 198 phrase rows of the object sentences
(phrases.py), the 261 attribute names (entry 0 empty, then codes 1..260) and
the 2511 value names (indexed by the core's name numbers: 0 the error text,
1 "Data not available", 2 "Unknown", then the value names), in
Windows-1252, each entry with its length.

English attribute names come from Debian's gdal-data s57attributes.csv (MIT
licence) through our catalogue's acronyms; our own lower-case attributes are
named in OWN_ATTRIBUTES below. English value names are those the chart
writer carries (tools/orvane/OrvaneNames.cpp), and NUMBERED_VALUES below
names the values that no source names but a kind text shows. The other
languages keep the English attribute and value names where we have no
translation.

    make_phrases.py [--check] [OUTPUT]
"""
import csv
import importlib.util
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
GDAL = "/usr/share/gdal/s57attributes.csv"
DEFAULT_OUT = os.path.join(ROOT, "src", "chartlib", "core", "generated", "NavPhraseData.cpp")
ATTRIBUTE_NAMES, VALUE_NAMES = 261, 2511
MOVED_FROM, SHIFT, VALUE_LAST = 1201, 1400, 2418

sys.path.insert(0, HERE)
import phrases  # noqa: E402

OWN_ATTRIBUTES = {
    "abrchr": "Abbreviated characteristic", "admnam": "Administration name", "admtyp": "Administration type",
    "avrspd": "Average speed", "catbld": "Category of building", "catman": "Category of manoeuvre",
    "catroa": "Category of road", "catrwy": "Category of railway", "catstt": "Category of state",
    "cattrn": "Category of transport", "cldend": "Closed days end", "cldstr": "Closed days start",
    "dspcnt": "Display count", "fertyp": "Ferry type", "frclas": "Functional road class",
    "fropen": "Opening time", "grnend": "Ground end", "grnmai": "Ground main", "grnstr": "Ground start",
    "istoll": "Toll road", "lftfnr": "Left first number", "lftlnr": "Left last number",
    "lfttpe": "Left numbering", "lftzip": "Left postal code", "lftzp4": "Left postal code extension",
    "negrst": "Negative restriction", "netcls": "Network class", "posrst": "Positive restriction",
    "rdopen": "Road opening", "rdunit": "Road unit", "realen": "Real length", "rghfnr": "Right first number",
    "rghlnr": "Right last number", "rghtpe": "Right numbering", "rghzip": "Right postal code",
    "rghzp4": "Right postal code extension", "sourid": "Source", "spcrst": "Special restriction",
    "spdlim": "Speed limit", "uniqid": "Identifier", "wayfrm": "Form of way", "atrb1": "Attribute 1",
    "atrb2": "Attribute 2", "gpsacc": "Position accuracy", "gpsqty": "Position quality",
    "gpssou": "Position source", "navpur": "Navigational purpose", "subcat": "Subcategory",
    "yrsunk": "Year sunk", "surnam": "Surname", "zipcde": "Postal code", "brands": "Brands",
    "catser": "Category of service", "catsub": "Subcategory of service", "celnum": "Mobile number",
    "cloday": "Closing days", "close1": "Closing time 1", "close2": "Closing time 2", "e_mail": "E-mail",
    "faxnum": "Fax number", "frenum": "Toll-free number", "imgfil": "Picture", "flpath": "File path",
    "ofsetx": "Offset x", "ofsety": "Offset y", "open_1": "Opening time 1", "open_2": "Opening time 2",
    "prclst": "Price list", "refnam": "Reference name", "telnum": "Telephone", "websit": "Web site",
    "strnam": "Street", "citynm": "City", "county": "County", "stanam": "State", "onstrn": "Street name",
    "onstrd": "Street direction", "onstdr": "Street side", "onstrt": "Street type", "onstry": "Street use",
    "onsnm2": "Second name", "onsnm3": "Third name", "onsnm4": "Fourth name", "onslng": "Name language",
    "onslg2": "Second name language", "onslg3": "Third name language", "onslg4": "Fourth name language",
    "onsexs": "Exits", "onswtc": "Water crossing", "onsuse": "Use", "rounit": "Road unit",
    "roalen": "Road length", "onsnos": "Number of lanes", "onsohc": "Route", "onstuc": "Vehicle types",
    "onswid": "Width", "onslen": "Length", "onswft": "Surface", "onsscc": "Speed category",
    "onsftc": "Features", "onsmin": "Minimum", "onsltn": "Lanes", "onsfau": "Facilities",
    "onsrtn": "Route number", "onstri": "Travel direction", "catmrk": "Category of mark",
}

# Translations of the first attribute and value names; the rest stay English.
FIRST_ATTRIBUTES = {
    "French": ["Formes des balises", "Formes des bouées"],
    "Spanish": ["Formas de balizas", "Formas de boyas"],
    "German": ["Leuchtfeuerform", "Bojenform"],
    "Italian": ["Forma della meda", "Forma della boa"],
}
FIRST_VALUES = {
    "English": ["ERROR TEXT (ENGLISH)", "Data not available", "Unknown"],
    "French": ["ERREUR DANS LE TEXTE (FRANÇAIS)", "Donnée non disponible", "Inconnu"],
    "Spanish": ["ERROR TEXTO (ESPAÑOL)", "Datos no disponibles", "Desconocido"],
    "German": ["Fehlerbeschreibung (Deutsch)", "Keine Daten verfügbar", "Unbekannt"],
    "Italian": ["ERRORE NEL TESTO (ITALIANO)", "Nessun dato disponibile", "Sconosciuto"],
}
ROUTE_ROW = 245  # the route object's heading

# Values that no source names but that the library shows as what a feature
# is (the kind text of conveyors and road edges): our own road attributes
# and the conveyor categories past the two of S-57. Each such value is
# named after its attribute and number ("Category of conveyor 4") rather
# than left to the error text. Acronym: (first value, last value).
NUMBERED_VALUES = {"CATCON": (3, 10), "catroa": (1, 10), "onstrt": (1, 21)}


def catalogue():
    spec = importlib.util.spec_from_file_location("catalogue", os.path.join(HERE, "..", "make_attribute_catalogue.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return [line.split() for line in module.ATTRIBUTES.strip().splitlines()]


def english_attributes():
    with open(GDAL, encoding="latin-1") as f:
        by_acronym = {row["Acronym"]: row["Attribute"] for row in csv.DictReader(f)}
    names = [""] * ATTRIBUTE_NAMES
    for row in catalogue():
        code, acronym = int(row[0]), row[1]
        if 0 < code < ATTRIBUTE_NAMES:
            names[code] = by_acronym.get(acronym) or OWN_ATTRIBUTES.get(acronym, acronym)
    names[ROUTE_ROW] = "Route"
    return names


def numbered_values(names, attributes):
    for row in catalogue():
        code, acronym = int(row[0]), row[1]
        if acronym not in NUMBERED_VALUES:
            continue
        first, (low, high) = int(row[5]), NUMBERED_VALUES[acronym]
        for value in range(low, high + 1):
            n = first + value - 1
            if not names[n]:
                names[n] = "%s %d" % (attributes[code], value)


def english_values(attributes):
    names = [""] * VALUE_NAMES
    names[:3] = FIRST_VALUES["English"]
    text = open(os.path.join(ROOT, "tools", "orvane", "OrvaneNames.cpp"), encoding="utf-8").read()
    for ident, value in re.findall(r'\{(\d+), "((?:[^"\\]|\\.)*)"\}', text):
        n = int(ident)
        if n >= MOVED_FROM + SHIFT:
            n -= SHIFT
        elif n >= MOVED_FROM:
            continue  # class names
        if 2 < n <= VALUE_LAST:  # gdal-data spells one value "Whity"
            names[n] = bytes(value, "utf-8").decode("unicode_escape").encode("latin-1").decode("cp1252").replace("Whity", "Withy")
    numbered_values(names, attributes)
    return names


def literal(text):
    data = text.encode("cp1252")
    assert len(data) <= 255, text
    out, hexed = [], False
    for b in data:
        c = chr(b)
        if b >= 0x80 or b < 0x20:
            out.append("\\x%02X" % b)
            hexed = True
            continue
        if hexed and c in "0123456789abcdefABCDEF":
            out.append('" "')
        hexed = False
        out.append("\\" + c if c in '"\\' else c)
    return len(data), '"' + "".join(out) + '"'


def table(name, rows):
    lines = ["const NavPhrase %s[] = {" % name]
    for row in rows:
        n, lit = literal(row)
        lines.append("    {%d, %s}," % (n, lit))
    lines.append("};")
    return lines


def generate():
    attributes = english_attributes()
    values = english_values(attributes)
    out = ["// The phrase rows, attribute names and value names of the object",
           "// descriptions in English, French, Spanish, German and Italian, in",
           "// Windows-1252. Written by tools/orvane/phrases/make_phrases.py; do not",
           "// edit by hand.", "", '#include "chartlib/core/NavDescriptions.h"', "", "namespace Orvane {", "",
           "// clang-format off"]
    for language, rows in phrases.LANGUAGES:
        out += table("k%sPhrases" % language, rows)
        names = list(attributes)
        for i, t in enumerate(FIRST_ATTRIBUTES.get(language, [])):
            names[1 + i] = t
        out += table("k%sAttributeNames" % language, names)
        vals = list(values)
        vals[:3] = FIRST_VALUES[language]
        out += table("k%sValueNames" % language, vals)
    out.append("// clang-format on")
    out.append("")
    out.append("const NavLanguageTables kNavLanguageTables[5] = {")
    for language, _ in phrases.LANGUAGES:
        out.append("    {k%sPhrases, k%sAttributeNames, k%sValueNames}," % (language, language, language))
    out += ["};", "", "}  // namespace Orvane", ""]
    return "\n".join(out)


def main(args):
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    path = args[0] if args else DEFAULT_OUT
    text = generate()
    if check:
        with open(path, encoding="utf-8") as f:
            if f.read() != text:
                print("%s is not what make_phrases.py writes" % path)
                return 1
        return 0
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
