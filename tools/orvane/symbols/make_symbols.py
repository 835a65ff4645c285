#!/usr/bin/env python3
"""Draws the chart core's own symbology and writes
src/chartlib/core/generated/NavSymbolData.cpp: the sixteen symbol sets (50 and
52 to 66) at 4 bits a pixel with their hot spots, and the six pattern sets (15
dashes in set 0, fills and hatches in sets 1 to 5).

Pixels are indices into the draw options' palette (0 black, 1 maroon, 3 green,
5 orange, 6 yellow, 8 blue, 9 magenta, 13 white, 14 grey, 15 red); index 7 is
the transparent colour. Each symbol is drawn from what its rule says it shows:
buoys by shape and colour bands with cardinal, isolated-danger and safe-water
topmarks, beacons by structure, flares by light colour, topmarks by shape;
landmarks, stations and facilities; obstructions, rocks and wrecks by water
level; calling-in points by direction; photo points; services and the road
map's signs. Indices of sets 50 and 57 that no rule names, and the sets no
rule draws from (64 to 66), get a framed mark with their index, so a wrong
choice shows on the chart; other unnamed indices stay transparent.

    make_symbols.py [--check] [OUTPUT]
"""
import math
import os
import sys

T = 7
BLACK, MAROON, GREEN, ORANGE, YELLOW, BLUE, MAGENTA, WHITE, GREY, RED = 0, 1, 3, 5, 6, 8, 9, 13, 14, 15
S57 = {1: WHITE, 2: BLACK, 3: RED, 4: GREEN, 6: YELLOW, 7: GREY, 8: MAROON, 11: ORANGE}

SETS = {  # set: (width, height, bytes per symbol)
    50: (32, 28, 448), 52: (29, 33, 528), 53: (14, 12, 96), 54: (18, 18, 216), 55: (28, 21, 336),
    56: (30, 29, 464), 57: (24, 15, 180), 58: (21, 33, 396), 59: (23, 23, 276), 60: (20, 20, 240),
    61: (15, 15, 120), 62: (27, 15, 240), 63: (21, 21, 252), 64: (18, 18, 216), 65: (23, 23, 276),
    66: (49, 49, 1372),
}
# How many symbols of each set are drawn (the rest stay transparent).
COUNTS = {50: 179, 52: 54, 53: 16, 54: 25, 55: 16, 56: 26, 57: 159, 58: 25, 59: 16, 60: 29, 61: 90,
          62: 3, 63: 7, 64: 16, 65: 16, 66: 4}
# Sets whose every index has a meaning only as a marker: no rule draws from
# them, so they keep framed numbers and a wrong choice shows on the chart.
MARKED = (64, 65, 66)


class Canvas:
    """y grows downward while drawing; rows are written bottom-up."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.p = [[T] * w for _ in range(h)]

    def put(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.p[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(int(y0), int(y1) + 1):
            for x in range(int(x0), int(x1) + 1):
                self.put(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(n + 1):
            t = i / n
            self.put(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, c)

    def poly(self, pts, c, outline=None):
        for y in range(self.h):
            for x in range(self.w):
                if inside(pts, x + 0.5, y + 0.5):
                    self.p[y][x] = c
        if outline is not None:
            for i in range(len(pts)):
                self.line(*pts[i], *pts[(i + 1) % len(pts)], outline)

    def disc(self, cx, cy, r, c, outline=None):
        for y in range(self.h):
            for x in range(self.w):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if d <= r:
                    self.p[y][x] = outline if outline is not None and d > r - 1 else c

    def bands(self, pts, colours, outline=BLACK):
        """Fills a polygon in horizontal bands of the colours, top first."""
        ys = [p[1] for p in pts]
        top, bottom = min(ys), max(ys)
        n = max(len(colours), 1)
        for y in range(self.h):
            for x in range(self.w):
                if inside(pts, x + 0.5, y + 0.5):
                    k = min(int((y + 0.5 - top) / max(bottom - top, 1) * n), n - 1)
                    self.p[y][x] = colours[k] if colours else WHITE
        for i in range(len(pts)):
            self.line(*pts[i], *pts[(i + 1) % len(pts)], outline)


def inside(pts, x, y):
    c = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            c = not c
        j = i
    return c


DIGITS = ["111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
          "111100111001111", "111100111101111", "111001010010010", "111101111101111", "111101111001111"]


def number(cv, n, cx, cy, c=BLACK):
    text = str(n)
    x = cx - (len(text) * 4 - 1) // 2
    for ch in text:
        bits = DIGITS[int(ch)]
        for i, b in enumerate(bits):
            if b == "1":
                cv.put(x + i % 3, cy - 2 + i // 3, c)
        x += 4


def marked(w, h, index):
    cv = Canvas(w, h)
    cv.rect(1, 1, w - 2, h - 2, WHITE)
    for x in range(1, w - 1):
        cv.put(x, 1, MAGENTA), cv.put(x, h - 2, MAGENTA)
    for y in range(1, h - 1):
        cv.put(1, y, MAGENTA), cv.put(w - 2, y, MAGENTA)
    number(cv, index, w // 2, h // 2)
    return cv


# Topmarks, drawn in a box (x0, y0) .. (x1, y1).
def cone(cv, x0, y0, x1, y1, up, c=BLACK):
    cx = (x0 + x1) / 2
    cv.poly([(cx, y0), (x1, y1), (x0, y1)] if up else [(x0, y0), (x1, y0), (cx, y1)], c)


def topmark(cv, kind, cx, top, size, colour=BLACK):
    s = size
    h = s * 0.8
    if kind == "north":
        cone(cv, cx - s / 2, top, cx + s / 2, top + h, True), cone(cv, cx - s / 2, top + h + 1, cx + s / 2, top + 2 * h + 1, True)
    elif kind == "south":
        cone(cv, cx - s / 2, top, cx + s / 2, top + h, False), cone(cv, cx - s / 2, top + h + 1, cx + s / 2, top + 2 * h + 1, False)
    elif kind == "east":
        cone(cv, cx - s / 2, top, cx + s / 2, top + h, True), cone(cv, cx - s / 2, top + h + 1, cx + s / 2, top + 2 * h + 1, False)
    elif kind == "west":
        cone(cv, cx - s / 2, top, cx + s / 2, top + h, False), cone(cv, cx - s / 2, top + h + 1, cx + s / 2, top + 2 * h + 1, True)
    elif kind == "isolated":
        r = s / 3
        cv.disc(cx, top + r, r, BLACK), cv.disc(cx, top + 3 * r + 1, r, BLACK)
    elif kind == "safe":
        cv.disc(cx, top + s / 2.5, s / 2.5, RED, BLACK)
    elif kind == "can":
        cv.rect(cx - s / 3, top, cx + s / 3, top + h, colour)
    elif kind == "cone":
        cone(cv, cx - s / 2, top, cx + s / 2, top + h, True, colour)


def buoy(w, h, shape, colours, mark=None):
    """A buoy standing on the hot spot at the bottom middle."""
    cv = Canvas(w, h)
    cx, base = w / 2, h - 3
    bw = w * 0.42
    bh = h * (0.45 if mark else 0.6)
    top = base - bh
    if shape == "conical":
        pts = [(cx, top), (cx + bw / 2, base), (cx - bw / 2, base)]
    elif shape == "can":
        pts = [(cx - bw / 2.6, top), (cx + bw / 2.6, top), (cx + bw / 2.6, base), (cx - bw / 2.6, base)]
    elif shape == "spherical":
        pts = [(cx + bw / 2 * math.cos(a / 12 * math.pi), base - bh * math.sin(a / 12 * math.pi)) for a in range(13)]
    elif shape == "pillar":
        pts = [(cx - bw / 6, top), (cx + bw / 6, top), (cx + bw / 2.4, base), (cx - bw / 2.4, base)]
    elif shape in ("spar", "ice"):
        pts = [(cx - 1.5, top - 2), (cx + 1.5, top - 2), (cx + 1.5, base), (cx - 1.5, base)]
    elif shape == "barrel":
        pts = [(cx - bw / 2, base - bh / 2), (cx - bw / 3, base - bh / 1.3), (cx + bw / 3, base - bh / 1.3),
               (cx + bw / 2, base - bh / 2), (cx + bw / 3, base), (cx - bw / 3, base)]
    else:  # super-buoy
        pts = [(cx - bw / 1.6, base - bh / 3), (cx - bw / 4, top), (cx + bw / 4, top), (cx + bw / 1.6, base - bh / 3),
               (cx + bw / 2, base), (cx - bw / 2, base)]
    cv.bands(pts, colours)
    if shape == "ice":
        cv.line(cx - 3, top + 2, cx + 3, top + 2, BLACK)
    if mark:
        cv.line(cx, top - 1, cx, top - 3, BLACK)
        topmark(cv, mark, cx, 1, min(w * 0.28, (top - 4) / 1.8))
    # the waterline and the position
    cv.line(cx - bw / 2 - 2, base + 1, cx + bw / 2 + 2, base + 1, BLACK)
    cv.put(cx, base + 2, BLACK)
    return cv


def beacon(w, h, kind, colours, mark=None):
    cv = Canvas(w, h)
    cx, base = w / 2, h - 2
    if kind == "stake":
        cv.line(cx, base, cx, base - h * 0.7, BLACK)
    elif kind == "tower":
        cv.bands([(cx - 2, base - h * 0.65), (cx + 2, base - h * 0.65), (cx + 4, base), (cx - 4, base)], colours or [WHITE])
    elif kind == "lattice":
        top = base - h * 0.7
        cv.line(cx - 4, base, cx, top, BLACK), cv.line(cx + 4, base, cx, top, BLACK)
        for k in range(1, 4):
            y = base - (base - top) * k / 4
            d = 4 * (1 - k / 4)
            cv.line(cx - d, y, cx + d, y, BLACK)
    elif kind == "cairn":
        r = w / 10
        for i, (dx, dy) in enumerate([(-2 * r, 0), (0, 0), (2 * r, 0), (-r, -1.7 * r), (r, -1.7 * r), (0, -3.4 * r)]):
            cv.disc(cx + dx, base - r + dy, r, GREY, BLACK)
    else:  # a pole beacon with a painted board
        top = base - h * 0.55
        cv.line(cx, base, cx, top, BLACK)
        cv.bands([(cx - 3, top), (cx + 3, top), (cx + 3, top + h * 0.35), (cx - 3, top + h * 0.35)], colours or [WHITE])
    if mark:
        topmark(cv, mark, cx, 1, min(w * 0.3, h * 0.22))
    cv.line(cx - 5, base + 1, cx + 5, base + 1, BLACK)
    return cv


def flare(w, h, colour, long_=False):
    """A light flare leaning away from its hot spot at the bottom left."""
    cv = Canvas(w, h)
    ox, oy = 2, h - 3
    length = min(w, h) * (0.95 if long_ else 0.8) if w < h * 0.8 else min(w, h) * 0.9
    ang = math.radians(60 if h > w * 1.3 else 45)
    tip = (ox + length * math.cos(ang), oy - length * math.sin(ang))
    side = (math.sin(ang) * length * 0.2, math.cos(ang) * length * 0.2)
    mid = (ox + 0.75 * (tip[0] - ox), oy + 0.75 * (tip[1] - oy))
    pts = [(ox, oy), (mid[0] + side[0], mid[1] + side[1]), tip, (mid[0] - side[0], mid[1] - side[1])]
    cv.poly(pts, colour, BLACK)
    cv.put(ox, oy, BLACK)
    return cv


def boat(w, h, lit_vessel):
    cv = Canvas(w, h)
    base = h - 3
    cv.poly([(2, base - h * 0.25), (w - 3, base - h * 0.25), (w - 6, base), (5, base)], RED, BLACK)
    cv.line(w / 2, base - h * 0.25, w / 2, 2, BLACK)
    cv.disc(w / 2, 4, 2.5, YELLOW, BLACK)
    if lit_vessel:
        cv.line(w / 4, base - h * 0.25, w / 4, h * 0.35, BLACK)
    return cv


def misc(w, h, kind):
    cv = Canvas(w, h)
    cx, cy = w / 2, h / 2
    r = min(w, h) / 2 - 2
    if kind == "fog":
        for k in range(3):
            rr = r * (0.5 + 0.25 * k)
            for a in range(-40, 41, 4):
                t = math.radians(a + 90)
                cv.put(cx + rr * math.cos(t) - r / 2, cy - rr * math.sin(t) + r / 2, MAGENTA)
    elif kind == "radar":
        cv.disc(cx, cy, r * 0.7, MAGENTA), cv.disc(cx, cy, r * 0.7 - 2, T)
    elif kind == "reflector":
        cv.poly([(cx, cy - r), (cx + r * 0.6, cy), (cx, cy + r), (cx - r * 0.6, cy)], T, BLACK)
        cv.line(cx - r * 0.6, cy, cx + r * 0.6, cy, BLACK)
    elif kind == "radio":
        cv.disc(cx, cy, r * 0.7, T, MAGENTA), cv.disc(cx, cy, 2, MAGENTA)
    elif kind == "racon":
        cv.disc(cx, cy, r * 0.8, T, MAGENTA), cv.disc(cx, cy, r * 0.8 - 3, T, MAGENTA)
    elif kind == "retro":
        cv.rect(cx - 3, cy - 3, cx + 3, cy + 3, RED), cv.rect(cx - 1, cy - 1, cx + 1, cy + 1, WHITE)
    elif kind.startswith("daymark"):
        if kind == "daymark-triangle":
            cv.poly([(cx, cy - r), (cx + r, cy + r / 2), (cx - r, cy + r / 2)], RED, BLACK)
        else:
            cv.rect(cx - r * 0.6, cy - r * 0.6, cx + r * 0.6, cy + r * 0.6, GREEN)
        cv.line(cx, cy + r * 0.6, cx, h - 2, BLACK)
    return cv


def top_shape(w, h, shape, colour):
    cv = Canvas(w, h)
    cx, s = w / 2, min(w * 0.5, h * 0.4)
    top = h - 3 - 2 * s
    cv.line(cx, h - 2, cx, h - 2 - s * 0.4, BLACK)
    y0, y1 = top + s * 0.2, h - 2 - s * 0.4
    if shape == "cone-up":
        cone(cv, cx - s / 2, y0, cx + s / 2, y1, True, colour)
    elif shape == "cone-down":
        cone(cv, cx - s / 2, y0, cx + s / 2, y1, False, colour)
    elif shape == "sphere":
        cv.disc(cx, (y0 + y1) / 2, s / 2.2, colour)
    elif shape == "two-spheres":
        cv.disc(cx, y0 + s / 4, s / 4, colour), cv.disc(cx, y1 - s / 4, s / 4, colour)
    elif shape == "cylinder":
        cv.rect(cx - s / 3, y0, cx + s / 3, y1, colour)
    elif shape == "board":
        cv.rect(cx - s / 2, y0 + s / 4, cx + s / 2, y1 - s / 4, colour)
    elif shape == "x":
        cv.line(cx - s / 2, y0, cx + s / 2, y1, colour), cv.line(cx + s / 2, y0, cx - s / 2, y1, colour)
    else:
        topmark(cv, shape, cx, top, s)
    return cv


# Pictograms for the point symbols of the chart core (sets 52, 53, 55, 56,
# 59, 60 and 61), drawn on a w x h canvas around its centre.
def ring(cv, cx, cy, r, c):
    for a in range(0, 360, 3):
        t = math.radians(a)
        cv.put(cx + r * math.cos(t), cy + r * math.sin(t), c)


def dotted_ring(cv, cx, cy, r, c):
    for a in range(0, 360, 30):
        t = math.radians(a)
        cv.put(cx + r * math.cos(t), cy + r * math.sin(t), c)


def arrow(cv, cx, cy, bearing, length, c, two_way=False, head=4):
    """An arrow through (cx, cy) pointing at a bearing (degrees from north,
    clockwise)."""
    t = math.radians(bearing)
    dx, dy = math.sin(t), -math.cos(t)
    x0, y0 = cx - dx * length / 2, cy - dy * length / 2
    x1, y1 = cx + dx * length / 2, cy + dy * length / 2
    cv.line(x0, y0, x1, y1, c)
    ends = [(x1, y1, dx, dy)] + ([(x0, y0, -dx, -dy)] if two_way else [])
    for ex, ey, ux, uy in ends:
        cv.poly([(ex + ux, ey + uy), (ex - ux * head - uy * head * 0.6, ey - uy * head + ux * head * 0.6),
                 (ex - ux * head + uy * head * 0.6, ey - uy * head - ux * head * 0.6)], c)


def badge(w, h, colour, n, text=WHITE, round_=False):
    """A filled sign with a number: a map badge for an amenity or route."""
    cv = Canvas(w, h)
    if round_:
        cv.disc(w / 2, h / 2, min(w, h) / 2 - 0.5, colour, BLACK)
    else:
        cv.rect(1, 1, w - 2, h - 2, colour)
        for x in range(1, w - 1):
            cv.put(x, 0, BLACK), cv.put(x, h - 1, BLACK)
        for y in range(1, h - 1):
            cv.put(0, y, BLACK), cv.put(w - 1, y, BLACK)
    number(cv, n, w // 2, h // 2, text)
    return cv


def landmark(w, h, kind):
    """Set 52: landmarks, stations, facilities and plain points."""
    cv = Canvas(w, h)
    cx, cy = w // 2, h // 2
    base = cy + 6

    def position_circle():
        ring(cv, cx, base, 3, BLACK), cv.put(cx, base, BLACK)

    if kind == "anchor":
        cv.line(cx, cy - 8, cx, cy + 7, MAGENTA), ring(cv, cx, cy - 10, 2, MAGENTA)
        cv.line(cx - 5, cy - 5, cx + 5, cy - 5, MAGENTA)
        for a in range(20, 161, 5):
            t = math.radians(a)
            cv.put(cx + 7 * math.cos(t), cy + 7 * math.sin(t) - 1, MAGENTA)
    elif kind == "point":
        cv.disc(cx + 0.5, cy + 0.5, 1.6, BLACK)
    elif kind == "building":
        cv.rect(cx - 5, cy - 4, cx + 5, cy + 4, GREY), cv.poly([(cx - 6, cy - 4), (cx, cy - 9), (cx + 6, cy - 4)], BLACK)
    elif kind == "church":
        cv.line(cx, cy - 10, cx, base - 3, BLACK), cv.line(cx - 3, cy - 7, cx + 3, cy - 7, BLACK)
        position_circle()
    elif kind == "chimney":
        cv.rect(cx - 1, cy - 8, cx + 1, base - 3, BLACK)
        for k in range(4):
            cv.put(cx + 2 + k, cy - 10 - k, GREY)
        position_circle()
    elif kind == "cemetery":
        for ox in (-5, 0, 5):
            cv.line(cx + ox, cy - 3, cx + ox, cy + 4, BLACK), cv.line(cx + ox - 2, cy - 1, cx + ox + 2, cy - 1, BLACK)
    elif kind == "dish":
        for a in range(200, 341, 6):
            t = math.radians(a)
            cv.put(cx + 6 * math.cos(t), cy + 6 * math.sin(t) + 2, BLACK)
        cv.line(cx, cy - 1, cx, base - 3, BLACK)
        position_circle()
    elif kind == "flare stack":
        cv.line(cx, cy - 4, cx, base - 3, BLACK)
        cv.poly([(cx, cy - 11), (cx + 3, cy - 5), (cx - 3, cy - 5)], ORANGE)
        position_circle()
    elif kind == "flagstaff":
        cv.line(cx, cy - 10, cx, base - 3, BLACK), cv.poly([(cx, cy - 10), (cx + 7, cy - 7), (cx, cy - 4)], BLACK)
        position_circle()
    elif kind == "fort":
        cv.rect(cx - 7, cy - 3, cx + 7, cy + 5, BLACK)
        for ox in (-7, -3, 1, 5):
            cv.rect(cx + ox, cy - 6, cx + ox + 2, cy - 4, BLACK)
    elif kind == "landmark":
        position_circle()
        cv.line(cx, base - 4, cx, cy - 6, BLACK)
    elif kind in ("mast", "radio mast"):
        cv.line(cx, cy - 11, cx, base - 3, BLACK)
        cv.line(cx, cy - 6, cx - 5, base - 3, BLACK), cv.line(cx, cy - 6, cx + 5, base - 3, BLACK)
        if kind == "radio mast":
            ring(cv, cx, cy - 11, 3, MAGENTA)
        position_circle()
    elif kind == "monument":
        cv.poly([(cx, cy - 10), (cx + 3, base - 3), (cx - 3, base - 3)], BLACK)
        position_circle()
    elif kind in ("tower", "church tower"):
        cv.rect(cx - 2, cy - 8, cx + 2, base - 3, BLACK)
        if kind == "church tower":
            cv.line(cx, cy - 13, cx, cy - 9, BLACK), cv.line(cx - 2, cy - 11, cx + 2, cy - 11, BLACK)
        position_circle()
    elif kind == "windmill":
        cv.line(cx - 6, cy - 10, cx + 6, cy + 2, BLACK), cv.line(cx + 6, cy - 10, cx - 6, cy + 2, BLACK)
        position_circle()
    elif kind == "windmotor":
        hub = (cx, cy - 5)
        for a in (0, 120, 240):
            t = math.radians(a - 90)
            cv.line(hub[0], hub[1], hub[0] + 6 * math.cos(t), hub[1] + 6 * math.sin(t), BLACK)
        cv.line(cx, cy - 5, cx, base - 3, BLACK)
        position_circle()
    elif kind in ("tank", "silo", "water tower", "elevator"):
        if kind == "water tower":
            cv.rect(cx - 4, cy - 8, cx + 4, cy - 3, BLACK), cv.line(cx - 2, cy - 3, cx - 3, base - 3, BLACK)
            cv.line(cx + 2, cy - 3, cx + 3, base - 3, BLACK)
        elif kind == "elevator":
            cv.rect(cx - 3, cy - 10, cx + 3, base - 3, BLACK), cv.rect(cx - 1, cy - 8, cx + 1, cy - 2, WHITE)
        else:
            r = 5 if kind == "tank" else 3
            cv.rect(cx - r, cy - 3, cx + r, base - 3, BLACK), cv.disc(cx + 0.5, cy - 3, r + 0.5, BLACK)
        position_circle()
    elif kind == "production":
        cv.rect(cx - 7, cy - 2, cx + 7, cy + 5, GREY, ), cv.rect(cx + 3, cy - 9, cx + 5, cy - 2, GREY)
        cv.line(cx - 7, cy + 5, cx + 7, cy + 5, BLACK)
    elif kind == "quarry":
        for a in range(180, 361, 6):
            t = math.radians(a)
            cv.put(cx + 7 * math.cos(t), cy + 2 + 7 * math.sin(t), BLACK)
        cv.line(cx - 7, cy + 2, cx + 7, cy + 2, BLACK)
    elif kind == "hall":
        cv.rect(cx - 6, cy - 3, cx + 6, cy + 5, BLACK), cv.disc(cx + 0.5, cy - 3, 4, BLACK)
    elif kind == "temple":
        cv.rect(cx - 6, cy, cx + 6, cy + 5, BLACK), cv.poly([(cx - 8, cy), (cx, cy - 7), (cx + 8, cy)], BLACK)
    elif kind == "control":
        cv.poly([(cx, cy - 6), (cx + 6, cy + 4), (cx - 6, cy + 4)], T, BLACK), cv.put(cx, cy, BLACK)
    elif kind == "infrastructure":
        cv.poly([(cx - 4, cy - 4), (cx + 5, cy - 4), (cx + 5, cy + 5), (cx - 4, cy + 5)], T, BLACK)
    elif kind == "fishing":
        for ox in (-6, -2, 2, 6):
            cv.line(cx + ox, cy - 5, cx + ox, cy + 5, BLACK)
        cv.line(cx - 6, cy + 5, cx + 6, cy + 5, BLACK)
    elif kind == "marine farm":
        cv.poly([(cx - 7, cy), (cx - 1, cy - 4), (cx + 4, cy), (cx - 1, cy + 4)], T, BLACK)
        cv.poly([(cx + 4, cy), (cx + 8, cy - 3), (cx + 8, cy + 3)], T, BLACK)
        dotted_ring(cv, cx, cy, 10, BLACK)
    elif kind == "land":
        cv.line(cx - 3, cy - 3, cx + 3, cy + 3, BLACK), cv.line(cx + 3, cy - 3, cx - 3, cy + 3, BLACK)
    elif kind == "hill":
        cv.poly([(cx - 7, cy + 4), (cx, cy - 5), (cx + 7, cy + 4)], T, BLACK)
    elif kind == "magnetic":
        ring(cv, cx, cy, 6, MAGENTA), cv.line(cx, cy - 9, cx, cy + 9, MAGENTA)
        cv.poly([(cx, cy - 10), (cx + 2, cy - 6), (cx - 2, cy - 6)], MAGENTA)
    elif kind == "military":
        cv.poly([(cx, cy - 7), (cx + 7, cy), (cx, cy + 7), (cx - 7, cy)], T, MAGENTA)
        cv.line(cx - 3, cy, cx + 3, cy, MAGENTA), cv.line(cx, cy - 3, cx, cy + 3, MAGENTA)
    elif kind == "seabed":
        for ox, oy in ((-5, -2), (0, 2), (5, -2), (-2, 5), (3, -5)):
            cv.put(cx + ox, cy + oy, BLACK)
    elif kind == "light":
        cv.disc(cx + 0.5, cy + 0.5, 2, BLACK)
        cv.poly([(cx + 1, cy - 1), (cx + 10, cy - 9), (cx + 5, cy - 11)], MAGENTA)
    elif kind == "offshore":
        cv.rect(cx - 6, cy - 6, cx + 6, cy + 6, T), cv.poly([(cx - 6, cy - 6), (cx + 7, cy - 6), (cx + 7, cy + 7), (cx - 6, cy + 7)], T, BLACK)
        cv.disc(cx + 0.5, cy + 0.5, 1.5, BLACK)
    elif kind == "signal":
        position_circle()
        cv.line(cx, base - 4, cx, cy - 9, BLACK), cv.line(cx - 5, cy - 6, cx + 5, cy - 6, BLACK)
        cv.rect(cx - 6, cy - 5, cx - 4, cy - 3, RED), cv.rect(cx + 4, cy - 5, cx + 6, cy - 3, RED)
    elif kind == "coastguard":
        cv.disc(cx + 0.5, cy + 0.5, 8, BLUE, BLACK), cv.rect(cx - 1, cy - 5, cx + 1, cy + 5, WHITE)
        cv.rect(cx - 4, cy - 1, cx + 4, cy + 1, WHITE)
    elif kind == "rescue":
        cv.disc(cx + 0.5, cy + 0.5, 8, WHITE, RED), cv.rect(cx - 1, cy - 5, cx + 1, cy + 5, RED)
        cv.rect(cx - 5, cy - 1, cx + 5, cy + 1, RED)
    elif kind == "pilot":
        cv.disc(cx + 0.5, cy + 0.5, 7, T, MAGENTA)
        cv.poly([(cx, cy - 4), (cx + 4, cy), (cx, cy + 4), (cx - 4, cy)], MAGENTA)
    elif kind in ("shoreline", "jetty"):
        cv.rect(cx - 8, cy + 2, cx + 8, cy + 4, BLACK)
        for ox in range(-8, 9, 4):
            cv.line(cx + ox, cy + 4, cx + ox, cy + 8, BLACK)
        if kind == "jetty":
            cv.rect(cx - 2, cy - 6, cx + 2, cy + 2, BLACK)
    elif kind == "triangulation":
        cv.poly([(cx, cy - 7), (cx + 7, cy + 5), (cx - 7, cy + 5)], T, BLACK), cv.disc(cx + 0.5, cy + 1.5, 1.2, BLACK)
    elif kind == "observation":
        ring(cv, cx, cy, 4, BLACK), cv.disc(cx + 0.5, cy + 0.5, 1.2, BLACK)
    elif kind == "fixed":
        ring(cv, cx, cy, 2, BLACK)
    elif kind == "benchmark":
        ring(cv, cx, cy, 4, BLACK), cv.line(cx - 6, cy, cx + 6, cy, BLACK), cv.line(cx, cy - 6, cx, cy + 6, BLACK)
    elif kind == "current":
        arrow(cv, cx, cy, 60, 18, MAGENTA)
        for k in range(3):
            cv.put(cx - 7 + k * 2, cy + 3 + (k % 2), MAGENTA)
    elif kind == "distance":
        ring(cv, cx, cy, 3, MAGENTA)
    elif kind == "water":
        for oy in (-3, 1, 5):
            for x in range(cx - 7, cx + 8):
                cv.put(x, cy + oy + round(math.sin((x - cx) * 0.9)), BLUE)
    elif kind == "mooring":
        cv.disc(cx + 0.5, cy + 2.5, 5, BLACK), cv.disc(cx + 0.5, cy + 2.5, 3, WHITE)
        ring(cv, cx, cy - 6, 2, BLACK)
    elif kind == "sector light":
        cv.disc(cx + 0.5, cy + 0.5, 2, BLACK)
        for a in range(-70, -19, 4):
            t = math.radians(a)
            cv.put(cx + 9 * math.cos(t), cy + 9 * math.sin(t), MAGENTA)
        cv.poly([(cx + 1, cy - 1), (cx + 8, cy - 9), (cx + 3, cy - 10)], MAGENTA)
    elif kind == "aid light":
        cv.poly([(cx, cy), (cx + 9, cy - 10), (cx + 4, cy - 12)], MAGENTA)
    elif kind.startswith("note"):
        shape = kind.split()[1]
        if shape == "circle":
            ring(cv, cx, cy, 5, BLACK), cv.disc(cx + 0.5, cy + 0.5, 1.5, BLACK)
        elif shape == "square":
            cv.poly([(cx - 4, cy - 4), (cx + 5, cy - 4), (cx + 5, cy + 5), (cx - 4, cy + 5)], YELLOW, BLACK)
        elif shape == "diamond":
            cv.poly([(cx, cy - 6), (cx + 6, cy), (cx, cy + 6), (cx - 6, cy)], YELLOW, BLACK)
        else:
            cv.poly([(cx, cy - 6), (cx + 6, cy + 5), (cx - 6, cy + 5)], YELLOW, BLACK)
    return cv


SET52 = {0: "anchor", 1: "benchmark", 2: "building", 3: "coastguard", 4: "church", 5: "chimney", 6: "note triangle",
         7: "cemetery", 8: "control", 9: "infrastructure", 10: "point", 11: "dish", 12: "water", 13: "flare stack",
         14: "flagstaff", 15: "fort", 16: "fishing", 17: "fixed", 18: "military", 19: "distance", 20: "land",
         21: "landmark", 22: "magnetic", 23: "marine farm", 24: "quarry", 25: "monument", 26: "mooring",
         27: "shoreline", 28: "temple", 29: "radio mast", 30: "mast", 31: "observation", 32: "offshore",
         33: "pilot", 34: "jetty", 35: "note diamond", 36: "rescue", 37: "seabed", 38: "signal", 39: "note square",
         40: "note circle", 41: "production", 42: "hall", 43: "tank", 44: "silo", 45: "triangulation",
         46: "church tower", 47: "elevator", 48: "water tower", 49: "current", 50: "windmotor", 51: "windmill",
         52: "sector light", 53: "aid light"}


def hazard(w, h, kind, night):
    """Sets 53 and 55: obstructions, rocks and wrecks by water level and
    category, in the day and the night colours."""
    cv = Canvas(w, h)
    ink = GREY if night else BLACK
    cx, cy = w / 2 - 0.5, h / 2 - 0.5
    s = min(w, h) / 12
    if kind == "obstruction":
        dotted_ring(cv, cx, cy, 5 * s, ink), cv.disc(cx + 0.5, cy + 0.5, 1.2 * s, ink)
    elif kind == "rock":  # the plain rock: a cross
        cv.line(cx - 4 * s, cy, cx + 4 * s, cy, ink), cv.line(cx, cy - 4 * s, cx, cy + 4 * s, ink)
    elif kind == "rock under water":
        cv.line(cx - 4 * s, cy, cx + 4 * s, cy, ink), cv.line(cx, cy - 4 * s, cx, cy + 4 * s, ink)
        dotted_ring(cv, cx, cy, 5 * s, ink)
    elif kind == "rock covers":  # an asterisk
        for a in (0, 60, 120):
            t = math.radians(a)
            cv.line(cx - 4 * s * math.cos(t), cy - 4 * s * math.sin(t), cx + 4 * s * math.cos(t),
                    cy + 4 * s * math.sin(t), ink)
    elif kind == "rock awash":  # a cross with a dot in each quarter
        cv.line(cx - 4 * s, cy, cx + 4 * s, cy, ink), cv.line(cx, cy - 4 * s, cx, cy + 4 * s, ink)
        for ox, oy in ((1, 1), (1, -1), (-1, 1), (-1, -1)):
            cv.put(cx + ox * 2.2 * s, cy + oy * 2.2 * s, ink)
    elif kind in ("wreck", "dangerous wreck"):
        cv.line(cx - 5 * s, cy, cx + 5 * s, cy, ink)
        for ox in (-2.5, 0, 2.5):
            cv.line(cx + ox * s, cy - 2 * s, cx + ox * s, cy + 2 * s, ink)
        if kind == "dangerous wreck":
            dotted_ring(cv, cx, cy, 5.5 * s, ink)
    elif kind == "hull":
        cv.poly([(cx - 5 * s, cy - s), (cx + 5 * s, cy - s), (cx + 3 * s, cy + 2 * s), (cx - 3 * s, cy + 2 * s)], ink)
        cv.line(cx, cy - s, cx, cy - 4 * s, ink)
    return cv


SET53 = {0: ("obstruction", 0), 1: ("rock", 0), 2: ("rock under water", 0), 3: ("rock covers", 0),
         4: ("rock awash", 0), 5: ("wreck", 0), 6: ("dangerous wreck", 0), 7: ("hull", 0), 8: ("obstruction", 1),
         9: ("rock under water", 1), 10: ("rock awash", 1), 11: ("dangerous wreck", 1)}
SET55 = {0: ("obstruction", 0), 2: ("rock", 0), 3: ("rock under water", 0), 4: ("rock covers", 0),
         5: ("rock awash", 0), 6: ("wreck", 0), 7: ("dangerous wreck", 0), 8: ("hull", 0), 9: ("obstruction", 1),
         10: ("rock under water", 1), 11: ("rock awash", 1), 12: ("dangerous wreck", 1)}


def calling_point(w, h, index):
    """Set 56: radio calling-in points; 1..16 one way by 22.5-degree sector,
    17..24 both ways, 0 without a direction, 25 another routing point."""
    cv = Canvas(w, h)
    cx, cy = w / 2 - 0.5, h / 2 - 0.5
    ring(cv, cx, cy, 5, MAGENTA)
    if 1 <= index <= 16:
        arrow(cv, cx, cy, (index - 1) * 22.5 + 11.25, 24, MAGENTA)
    elif 17 <= index <= 24:
        arrow(cv, cx, cy, (index - 17) * 22.5 + 11.25, 24, MAGENTA, two_way=True)
    elif index == 25:
        cv.disc(cx + 0.5, cy + 0.5, 2, MAGENTA)
    return cv


def camera(w, h, index):
    """Set 59: a photo point seen towards index x 22.5 degrees."""
    cv = Canvas(w, h)
    cx, cy = w / 2 - 0.5, h / 2 - 0.5
    t = math.radians(index * 22.5)
    dx, dy = math.sin(t), -math.cos(t)
    for k in (-1, 1):  # the field of view, 40 degrees wide
        u = math.radians(index * 22.5 + k * 20)
        cv.line(cx, cy, cx + 10 * math.sin(u), cy - 10 * math.cos(u), BLUE)
    cv.rect(cx - 3, cy - 2, cx + 3, cy + 2, BLACK), cv.disc(cx + 0.5, cy + 0.5, 1.5, WHITE)
    cv.put(cx + dx * 4, cy + dy * 4, BLACK)
    return cv


def road_map(w, h, index):
    """Set 61: the road map's symbols."""
    cx, cy = w // 2, h // 2
    cv = Canvas(w, h)
    if index == 80:  # airport: an aeroplane
        cv.line(cx, 1, cx, h - 2, BLACK), cv.line(cx - 6, cy - 1, cx + 6, cy - 1, BLACK)
        cv.line(cx - 5, cy, cx + 5, cy, BLACK), cv.line(cx - 3, h - 3, cx + 3, h - 3, BLACK)
    elif index == 81:  # bridge
        cv.rect(2, cy - 1, w - 3, cy + 1, BLACK)
        for x in (2, w - 3):
            cv.line(x - 2, cy - 4, x, cy - 1, BLACK), cv.line(x - 2, cy + 4, x, cy + 1, BLACK)
    elif index in (82, 83, 84):  # land regions: marsh tufts, heath, forest
        c = {82: BLUE, 83: MAROON, 84: GREEN}[index]
        for ox in (-4, 0, 4):
            cv.line(cx + ox, cy + 4, cx + ox - 2, cy - 2, c), cv.line(cx + ox, cy + 4, cx + ox, cy - 3, c)
            cv.line(cx + ox, cy + 4, cx + ox + 2, cy - 2, c)
        cv.line(2, cy + 4, w - 3, cy + 4, c)
    elif index == 85:  # restricted: a barred red circle
        cv.disc(cx + 0.5, cy + 0.5, 6, WHITE, RED), cv.line(cx - 4, cy + 4, cx + 4, cy - 4, RED)
    elif index == 86:  # rapids
        for oy in (-3, 0, 3):
            for x in range(2, w - 2):
                cv.put(x, cy + oy + (1 if x % 4 < 2 else 0), BLUE)
    elif index == 87:  # dam
        cv.rect(2, cy - 2, w - 3, cy + 2, GREY), cv.line(2, cy + 4, w - 3, cy + 4, BLUE)
    elif index == 88:  # spring
        ring(cv, cx, cy + 2, 4, BLUE), cv.poly([(cx, cy - 6), (cx + 2, cy - 2), (cx - 2, cy - 2)], BLUE)
    elif index == 89:  # waterfall
        cv.line(2, 3, w - 3, 3, BLUE)
        for x in (4, 7, 10):
            cv.line(x, 3, x, h - 3, BLUE)
    elif index == 79:  # valley bottom
        cv.line(2, 3, cx, h - 3, MAROON), cv.line(w - 3, 3, cx, h - 3, MAROON)
    elif index == 72:  # a marked point
        cv.disc(cx + 0.5, cy + 0.5, 3, RED, BLACK)
    elif 0 <= index <= 4:  # conveyors (the line rules' 0..4): a cable or a belt between two wheels
        ring(cv, 3, cy, 2, BLACK), ring(cv, w - 4, cy, 2, BLACK)
        cv.line(3, cy - 2, w - 4, cy - 2, BLACK)
        if index == 0:  # aerial cableway: a cabin hanging from the cable
            cv.line(cx, cy - 2, cx, cy + 1, BLACK), cv.rect(cx - 2, cy + 1, cx + 2, cy + 4, BLACK)
        else:  # belts: the loop closed below, its kind marked by as many ticks
            cv.line(3, cy + 2, w - 4, cy + 2, BLACK)
            for k in range(index):
                cv.put(cx - index + 1 + 2 * k, cy - 4, BLACK)
    elif index == 16:  # a fishing or hunting ground: a fish
        cv.poly([(2, cy), (cx, cy - 4), (w - 5, cy), (cx, cy + 4)], BLUE), cv.poly([(w - 5, cy), (w - 2, cy - 3), (w - 2, cy + 3)], BLUE)
    elif 74 <= index <= 78:  # route groups: a coloured shield
        colour = {74: RED, 75: BLUE, 76: GREEN, 77: ORANGE, 78: MAROON}[index]
        cv.poly([(1, 1), (w - 2, 1), (w - 2, cy + 2), (cx, h - 1), (1, cy + 2)], colour, BLACK)
    elif 56 <= index <= 71:  # route marks by kind: numbered shields
        return badge(w, h, GREEN, index - 54)
    elif 38 <= index <= 55:  # road services: round signs
        return badge(w, h, BLUE, index - 37, round_=True)
    elif 5 <= index <= 37:  # points of interest
        return badge(w, h, MAROON, index)
    else:
        return None
    return cv


def sets_with_pictures():
    """{set: {index: (canvas builder taking (w, h))}}"""
    a, b = {}, {}  # variant A (set 50) and B (set 57)

    def both(ia, ib, fn):
        if ia is not None:
            a[ia] = fn
        if ib is not None:
            b[ib] = fn

    shapes = ["conical", "can", "spherical", "pillar", "spar"]
    rows = [
        ((2, 6), "north", [(69, 65), (46, 42), (103, 99), (86, 82), (120, 116)]),
        ((2, 6, 2), "east", [(71, 67), (48, 44), (105, 101), (88, 84), (122, 118)]),
        ((6, 2), "south", [(70, 66), (47, 43), (104, 100), (87, 83), (121, 117)]),
        ((6, 2, 6), "west", [(72, 68), (49, 45), (106, 102), (89, 85), (123, 119)]),
        ((2, 3, 2), "isolated", [(73, 69), (50, 46), (107, 103), (90, 86), (124, 120)]),
        ((3, 1), "safe", [(74, 70), (51, 47), (108, 104), (91, 87), (125, 121)]),
        ((3,), None, [(61, 57), (38, 34), (95, 91), (78, 74), (112, 108)]),
        ((4,), None, [(62, 58), (39, 35), (96, 92), (79, 75), (113, 109)]),
        ((3, 4), None, [(75, 71), (52, 48), (109, 105), (92, 88), (126, 122)]),
        ((4, 3), None, [(76, 72), (53, 49), (110, 106), (93, 89), (127, 123)]),
        ((3, 4, 3), None, [(67, 63), (44, 40), (101, 97), (84, 80), (118, 114)]),
        ((4, 3, 4), None, [(68, 64), (45, 41), (102, 98), (85, 81), (119, 115)]),
    ]
    for colours, mark, pairs in rows:
        for shape, (ia, ib) in zip(shapes, pairs):
            both(ia, ib, lambda w, h, s=shape, c=colours, m=mark: buoy(w, h, s, [S57[k] for k in c], m))
    plain = {"conical": (60, 56), "can": (37, 33), "spherical": (94, 90), "pillar": (77, 73), "spar": (111, 107),
             "barrel": (24, 20), "super": (128, 124)}
    for shape, (ia, ib) in plain.items():
        both(ia, ib, lambda w, h, s=shape: buoy(w, h, s, []))
    singles = [2, 3, 4, 6, 7, 8]
    spp = {"conical": [(64, 60), (61, 57), (62, 58), (63, 59), (66, 62), (65, 61)],
           "can": [(41, 37), (38, 34), (39, 35), (40, 36), (43, 39), (42, 38)],
           "spherical": [(98, 94), (95, 91), (96, 92), (97, 93), (100, 96), (99, 95)],
           "pillar": [(81, 77), (78, 74), (79, 75), (80, 76), (83, 79), (82, 78)],
           "spar": [(115, 111), (112, 108), (113, 109), (114, 110), (117, 113), (116, 112)],
           "barrel": [(28, 24), (25, 21), (26, 22), (27, 23), (30, 26), (29, 25)],
           "super": [(132, 128), (129, 125), (130, 126), (131, 127), (134, 130), (133, 129)]}
    inb = {"can": [(57, 53), (54, 50), (55, 51), (56, 52), (59, 55), (58, 54)],
           "barrel": [(34, 30), (31, 27), (32, 28), (33, 29), (36, 32), (35, 31)],
           "super": [(138, 134), (135, 131), (136, 132), (137, 133), (140, 136), (139, 135)]}
    for table in (spp, inb):
        for shape, pairs in table.items():
            for colour, (ia, ib) in zip(singles, pairs):
                both(ia, ib, lambda w, h, s=shape, c=colour: buoy(w, h, s, [S57[c]]))
    beacons = {1: ("board", [3], "can"), 2: ("board", [4], "cone"), 3: ("board", [6], None),
               4: ("board", [], None), 5: ("board", [8], None), 6: ("board", [7], None),
               7: ("board", [3, 4, 3], "can"), 8: ("board", [4, 3, 4], "cone"), 9: ("board", [2, 6], "north"),
               10: ("board", [6, 2], "south"), 11: ("board", [2, 6, 2], "east"), 12: ("board", [6, 2, 6], "west"),
               13: ("board", [2, 3, 2], "isolated"), 14: ("board", [3, 1], "safe"), 15: ("board", [3, 4], "can"),
               16: ("board", [4, 3], "cone"), 17: ("lattice", [], None), 18: ("stake", [], None)}
    for i, (kind, colours, mark) in beacons.items():
        both(i, i, lambda w, h, k=kind, c=colours, m=mark: beacon(w, h, k, [S57[x] for x in c], m))
    both(23, 19, lambda w, h: beacon(w, h, "tower", []))
    both(152, 137, lambda w, h: beacon(w, h, "cairn", []))
    # simplified lateral beacons by buoyage region
    a[19] = lambda w, h: beacon(w, h, "board", [RED], "can")
    a[22] = lambda w, h: beacon(w, h, "board", [GREEN], "cone")
    a[21] = lambda w, h: beacon(w, h, "board", [RED], "cone")
    a[20] = lambda w, h: beacon(w, h, "board", [GREEN], "can")
    a[153] = lambda w, h: misc(w, h, "daymark-square")
    a[154] = lambda w, h: misc(w, h, "daymark-triangle")
    a[155] = lambda w, h: misc(w, h, "daymark-triangle")
    a[156] = lambda w, h: misc(w, h, "fog")
    both(157, 138, lambda w, h: boat(w, h, False))
    both(158, 139, lambda w, h: boat(w, h, True))
    a[159] = lambda w, h: misc(w, h, "reflector")
    a[160] = lambda w, h: misc(w, h, "radio")
    a[161] = lambda w, h: misc(w, h, "racon")
    a[162] = lambda w, h: misc(w, h, "retro")
    a[151] = lambda w, h: misc(w, h, "radar")
    tops = [((176, 153), "cone-up", RED), ((177, 154), "cone-up", GREEN), ((163, 140), "cone-up", BLACK),
            ((164, 141), "cone-down", BLACK), ((178, 155), "sphere", RED), ((169, 146), "sphere", BLACK),
            ((170, 147), "two-spheres", BLACK), ((174, 151), "cylinder", RED), ((175, 152), "cylinder", GREEN),
            ((171, 148), "cylinder", BLACK), ((172, 149), "board", BLACK), ((173, 150), "x", YELLOW),
            ((168, 145), "west", BLACK), ((167, 144), "east", BLACK), ((165, 142), "north", BLACK),
            ((166, 143), "south", BLACK)]
    for (ia, ib), shape, colour in tops:
        both(ia, ib, lambda w, h, s=shape, c=colour: top_shape(w, h, s, c))
    flares = {}
    kinds = {0: WHITE, 1: RED, 2: GREEN, 3: YELLOW, 4: YELLOW, 5: WHITE, 6: RED, 7: GREEN, 8: YELLOW, 9: WHITE,
             10: WHITE, 11: RED, 12: GREEN, 13: WHITE, 14: RED, 15: GREEN, 16: YELLOW, 17: WHITE, 18: RED,
             19: GREEN, 20: YELLOW, 21: WHITE, 22: RED, 23: GREEN, 24: YELLOW}
    for i, colour in kinds.items():
        flares[i] = lambda w, h, c=colour, i=i: flare(w, h, c, i in (9, 13, 14, 15, 16, 17, 18, 19, 20))
    items = {0: "dot", 1: "circle", 2: "triangle", 3: "square", 4: "diamond", 5: "cross", 6: "flag"}

    def item(w, h, kind, hot):
        cv = Canvas(w, h)
        cx, cy = hot[0], h - 1 - hot[1]
        r = 6
        if kind == "dot":
            cv.disc(cx + 0.5, cy + 0.5, 3, BLACK)
        elif kind == "circle":
            cv.disc(cx + 0.5, cy + 0.5, r, T, BLACK), cv.put(cx, cy, BLACK)
        elif kind == "triangle":
            cv.poly([(cx + 0.5, cy - r), (cx + r, cy + r * 0.7), (cx - r + 1, cy + r * 0.7)], T, BLACK)
        elif kind == "square":
            cv.poly([(cx - r + 1, cy - r + 1), (cx + r, cy - r + 1), (cx + r, cy + r), (cx - r + 1, cy + r)], T, BLACK)
        elif kind == "diamond":
            cv.poly([(cx + 0.5, cy - r), (cx + r, cy + 0.5), (cx + 0.5, cy + r), (cx - r + 1, cy + 0.5)], T, BLACK)
        elif kind == "cross":
            cv.line(cx - r, cy - r, cx + r, cy + r, BLACK), cv.line(cx + r, cy - r, cx - r, cy + r, BLACK)
        else:
            cv.line(cx, cy, cx, cy - 2 * r + 2, BLACK)
            cv.poly([(cx, cy - 2 * r + 2), (cx + r, cy - 1.5 * r + 2), (cx, cy - r + 2)], RED, BLACK)
        return cv
    item_hot = [(10, 10), (10, 10), (9, 11), (9, 10), (9, 10), (8, 11), (8, 11)]
    set63 = {i: (lambda w, h, k=k, i=i: item(w, h, k, item_hot[i])) for i, k in items.items()}

    def end_symbol(w, h, i):
        cv = Canvas(w, h)
        cy = h // 2
        if i == 0:
            cv.rect(4, cy - 4, w - 5, cy + 4, RED), cv.rect(6, cy - 1, w - 7, cy + 1, WHITE)
        elif i == 1:
            cv.disc(w / 2, cy + 0.5, 6, BLUE, BLACK), cv.line(w / 2 - 3, cy, w / 2 + 3, cy, WHITE)
        else:
            cv.poly([(w / 2, cy - 6), (w / 2 + 7, cy + 6), (w / 2 - 7, cy + 6)], YELLOW, BLACK)
        return cv
    set62 = {i: (lambda w, h, i=i: end_symbol(w, h, i)) for i in range(3)}
    set52 = {i: (lambda w, h, k=k: landmark(w, h, k)) for i, k in SET52.items()}
    set53 = {i: (lambda w, h, k=k: hazard(w, h, *k)) for i, k in SET53.items()}
    set55 = {i: (lambda w, h, k=k: hazard(w, h, *k)) for i, k in SET55.items()}
    set56 = {i: (lambda w, h, i=i: calling_point(w, h, i)) for i in range(26)}
    set59 = {i: (lambda w, h, i=i: camera(w, h, i)) for i in range(16)}
    set60 = {i: (lambda w, h, i=i: badge(w, h, BLUE, i)) for i in range(29)}
    set61 = {i: (lambda w, h, i=i: road_map(w, h, i)) for i in range(90) if road_map(15, 15, i) is not None}
    return {50: a, 57: b, 54: flares, 58: flares, 62: set62, 63: set63, 52: set52, 53: set53, 55: set55,
            56: set56, 59: set59, 60: set60, 61: set61}


def hot_spot(set_no, index, w, h):
    if set_no in (50, 57):
        return (w // 2, 1)
    if set_no in (54, 58):
        return (2, 2)
    if set_no == 63:
        return [(10, 10), (10, 10), (9, 11), (9, 10), (9, 10), (8, 11), (8, 11)][index]
    if set_no == 62:
        return (13, 7)
    if set_no == 61:
        return {8: (7, 12), 26: (7, 12), 31: (7, 13), 37: (7, 0)}.get(index, (7, 7))
    return (w // 2, h // 2)


def pack(cv, row_bytes):
    """4-bit pixels, rows bottom-up, high nibble first, each row padded with
    the transparent index to the set's row length (bytes per symbol / height)."""
    out = []
    for y in range(cv.h - 1, -1, -1):
        row = cv.p[y] + [T] * (2 * row_bytes - cv.w)
        out.append("".join("%X" % v for v in row))
    return out


def patterns():
    """Six pattern sets: (width, height, bytes per pattern, [pattern bytes])."""
    dashes = [
        [1] * 64,
        ([1] * 4 + [0] * 4) * 8, ([1] * 8 + [0] * 4) * 5 + [1] * 4, ([1] * 2 + [0] * 2) * 16,
        ([1] * 6 + [0] * 3) * 7 + [1], ([1] * 12 + [0] * 4) * 4, ([1] * 8 + [0] * 2 + [1] * 2 + [0] * 2) * 4 + [1] * 8,
        ([1] + [0] * 3) * 16, ([1] * 16 + [0] * 8) * 2 + [1] * 16, ([1] * 3 + [0] * 5) * 8, ([1] * 10 + [0] * 6) * 4,
        ([1] * 20 + [0] * 4 + [1] * 4 + [0] * 4) * 2, ([1] * 5 + [0] * 2 + [1] + [0] * 2) * 6 + [1] * 4,
        ([1] * 32 + [0] * 8) + [1] * 24, ([1] * 2 + [0] * 6) * 8,
    ]

    def bits_to_bytes(bits):
        out = []
        for i in range(0, len(bits), 8):
            out.append(sum(b << k for k, b in enumerate(bits[i:i + 8])))
        return out

    set0 = (8, 8, 8, [bits_to_bytes(d[:64]) for d in dashes])

    def area(w, h, size, fn):
        row_bytes = (w + 7) // 8
        out = []
        for y in range(h):
            bits = [1 if fn(x, y) else 0 for x in range(w)]
            # a width that is not a multiple of 8 starts that many bits into its row
            bits = [0] * ((8 - w % 8) % 8) + bits
            out += bits_to_bytes(bits + [0] * (row_bytes * 8 - len(bits)))
        return out[:size] + [0] * (size - len(out))

    def hatch(kind, step):
        return {
            "diag": lambda x, y: (x + y) % step == 0,
            "back": lambda x, y: (x - y) % step == 0,
            "cross": lambda x, y: (x + y) % step == 0 or (x - y) % step == 0,
            "horizontal": lambda x, y: y % step == 0,
            "vertical": lambda x, y: x % step == 0,
            "grid": lambda x, y: x % step == 0 or y % step == 0,
            "dots": lambda x, y: x % step == 0 and y % step == 0,
            "checker": lambda x, y: (x // step + y // step) % 2 == 0,
        }[kind]

    set1 = (16, 16, 32, [area(16, 16, 32, hatch(k, s)) for k, s in
                         [("dots", 4), ("diag", 8), ("back", 8), ("cross", 8), ("horizontal", 4), ("dots", 2),
                          ("grid", 8), ("checker", 2)]])
    set2 = (16, 20, 40, [area(16, 20, 40, hatch(k, s)) for k, s in
                         [("diag", 5), ("back", 5), ("horizontal", 5), ("dots", 5)]])
    set3 = (64, 64, 512, [area(64, 64, 512, hatch(k, s)) for k, s in
                          [("dots", 8), ("diag", 16), ("back", 16), ("cross", 16)]])
    set4 = (104, 104, 1352, [area(104, 104, 1352, hatch(k, s)) for k, s in [("dots", 13), ("cross", 26)]])
    kinds5 = ["diag", "back", "cross", "horizontal", "vertical", "grid", "dots", "checker"]
    set5 = (105, 105, 1470, [area(105, 105, 1470, hatch(kinds5[i % 8], 7 + 7 * (i // 8) if kinds5[i % 8] != "checker" else 7 + i // 8))
                             for i in range(28)])
    return [set0, set1, set2, set3, set4, set5]


def generate():
    pictures = sets_with_pictures()
    lines = ["// The chart core's own symbology: symbol sets 50 and 52 to 66 as 4-bit",
             "// palette pixels (one hex digit a pixel, rows from the bottom up, 7 the",
             "// transparent index) with their hot spots, and the six pattern sets.",
             "// Written by tools/orvane/symbols/make_symbols.py; do not edit by hand.", "",
             '#include "chartlib/core/NavSymbols.h"', "", "namespace Orvane {", "", "// clang-format off"]
    index_lines = []
    for set_no in sorted(SETS):
        w, h, size = SETS[set_no]
        drawn = pictures.get(set_no, {})
        count = COUNTS[set_no]
        lines.append("static const NavSymbolArt kSet%d[] = {" % set_no)
        emitted = 0
        for i in range(count):
            if i not in drawn and set_no not in MARKED and set_no not in (50, 57):
                continue  # no rule draws it: it stays transparent
            cv = drawn[i](w, h) if i in drawn else marked(w, h, i)
            emitted += 1
            hx, hy = hot_spot(set_no, i, w, h)
            rows = pack(cv, size // h)
            lines.append("  {%d, %d, %d," % (i, hx, hy))
            lines += ['   "%s"' % r for r in rows]
            lines[-1] += "},"
        lines.append("};")
        index_lines.append("  {%d, %d, %d, %d, kSet%d, %d}," % (set_no, w, h, size, set_no, emitted))
    lines.append("")
    lines.append("const NavSymbolSetArt kNavSymbolSetArt[kNavBuiltInSymbolSets] = {")
    lines += index_lines
    lines.append("};")
    lines.append("")
    for n, (w, h, size, pats) in enumerate(patterns()):
        lines.append("static const uint8_t kPatterns%d[] = {" % n)
        for p in pats:
            for i in range(0, len(p), 24):
                lines.append("  " + "".join("0x%02x," % v for v in p[i:i + 24]))
        lines.append("};")
    lines.append("const NavPatternSetData kNavPatternSetData[kNavBuiltInPatternSets] = {")
    for n, (w, h, size, pats) in enumerate(patterns()):
        lines.append("  {%d, %d, %d, %d, kPatterns%d}," % (w, h, size, len(pats), n))
    lines.append("};")
    lines += ["// clang-format on", "", "}  // namespace Orvane", ""]
    return "\n".join(lines)


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
    path = args[0] if args else os.path.join(root, "src/chartlib/core/generated/NavSymbolData.cpp")
    text = generate()
    if check:
        with open(path) as f:
            if f.read() != text:
                print("%s is not what make_symbols.py writes" % path)
                return 1
        return 0
    with open(path, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
