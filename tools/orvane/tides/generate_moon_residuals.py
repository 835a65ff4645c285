#!/usr/bin/env python3
"""Writes the chart core's table of moon-quarter residuals
(src/chartlib/core/NavMoonResiduals.cpp).

Run by hand after changing anything here:
    python3 tools/orvane/tides/generate_moon_residuals.py src/chartlib/core/NavMoonResiduals.cpp
With --check it compares instead of writing and fails when the file is stale.
With --ephem it also compares every quarter with the python3-ephem package
where that is installed (a check by hand, never run by the tests).

The core finds quarter k (0 new moon 2000-01-06, 1 first quarter, 2 full,
3 last quarter, then on) at a fixed-point estimate plus a residual from this
table. The true times come from Meeus' phase series (Astronomical
Algorithms, chapter 49: the mean phase, its periodic terms and the fourteen
planetary arguments), taken from terrestrial to universal time by the
Espenak-Meeus polynomials for delta T. The estimate is computed here with
the same integer rules as the core's NavFixed functions, so that the sum is
the true time to the second.
"""
import math
import sys

COUNT = 2524
JD_2000 = 2451544.5  # 2000-01-01 00:00 UTC
UNIX_2000 = 946684800


# ---- the core's fixed-point estimate, bit for bit ----
def _sine_table():
    t = []
    for j in range(513):
        q = j % 128
        if q == 0:
            v = 65536 if j // 128 == 1 else -65536 if j // 128 == 3 else 0
        else:
            x = 65536.0 * math.sin(2.0 * math.pi * j / 512.0)
            v = int(math.floor(abs(x) + 0.5)) * (1 if x >= 0 else -1)
        t.append(v)
    return t


SINE = _sine_table()
INT_MAX, INT_MIN = 2 ** 31 - 1, -2 ** 31


def sat(v):
    return max(INT_MIN, min(INT_MAX, v))


def shift_round_signed(p, s):
    r = (abs(p) + (1 << (s - 1))) >> s
    return -r if p < 0 else r


def fixed_sin(angle):
    b = angle & 0xFFFF
    j = b >> 7
    p = (SINE[j + 1] - SINE[j]) * (b & 127)
    return sat(SINE[j] + shift_round_signed(p, 7))


def fixed_mul(a, b):
    ma, mb = abs(a), abs(b)
    ah, al, bh, bl = ma >> 8, ma & 0xFF, mb >> 8, mb & 0xFF
    r = (ah * bh + ((ah * bl + al * bh + 128) >> 8)) & 0xFFFFFFFF
    if r == 0:
        return 0
    if (a < 0) != (b < 0):
        r = -r
    r &= 0xFFFFFFFF
    return r - (1 << 32) if r >= 1 << 31 else r


def fixed_round(a):
    return (a + 0x8000) >> 16 if a >= 0 else -((-a + 0x8000) >> 16)


def estimate(k):
    angle = sat(36694 + sat(17559 * k))
    wobble = fixed_round(fixed_mul(122055819, fixed_sin(angle)))
    return 637861 * k - 24 * wobble + 483638


# ---- the true quarter times ----
def delta_t(year):
    """Seconds of terrestrial time ahead of universal time."""
    if year < 2005:
        t = year - 2000
        return 63.86 + 0.3345 * t - 0.060374 * t ** 2 + 0.0017275 * t ** 3 + 0.000651814 * t ** 4 \
            + 0.00002373599 * t ** 5
    if year < 2050:
        t = year - 2000
        return 62.92 + 0.32217 * t + 0.005589 * t ** 2
    return -20 + 32 * ((year - 1820) / 100) ** 2 - 0.5628 * (2150 - year)


NEW = [(-0.40720, 0, 0, 1, 0, 0), (0.17241, 1, 1, 0, 0, 0), (0.01608, 0, 0, 2, 0, 0), (0.01039, 0, 0, 0, 2, 0),
       (0.00739, 1, -1, 1, 0, 0), (-0.00514, 1, 1, 1, 0, 0), (0.00208, 2, 2, 0, 0, 0), (-0.00111, 0, 0, 1, -2, 0),
       (-0.00057, 0, 0, 1, 2, 0), (0.00056, 1, 1, 2, 0, 0), (-0.00042, 0, 0, 3, 0, 0), (0.00042, 1, 1, 0, 2, 0),
       (0.00038, 1, 1, 0, -2, 0), (-0.00024, 1, -1, 2, 0, 0), (-0.00017, 0, 0, 0, 0, 1), (-0.00007, 0, 2, 1, 0, 0),
       (0.00004, 0, 0, 2, -2, 0), (0.00004, 0, 3, 0, 0, 0), (0.00003, 0, 1, 1, -2, 0), (0.00003, 0, 0, 2, 2, 0),
       (-0.00003, 0, 1, 1, 2, 0), (0.00003, 0, -1, 1, 2, 0), (-0.00002, 0, -1, 1, -2, 0), (-0.00002, 0, 1, 3, 0, 0),
       (0.00002, 0, 0, 4, 0, 0)]
FULL = [(-0.40614, 0, 0, 1, 0, 0), (0.17302, 1, 1, 0, 0, 0), (0.01614, 0, 0, 2, 0, 0), (0.01043, 0, 0, 0, 2, 0),
        (0.00734, 1, -1, 1, 0, 0), (-0.00515, 1, 1, 1, 0, 0), (0.00209, 2, 2, 0, 0, 0), (-0.00111, 0, 0, 1, -2, 0),
        (-0.00057, 0, 0, 1, 2, 0), (0.00056, 1, 1, 2, 0, 0), (-0.00042, 0, 0, 3, 0, 0), (0.00042, 1, 1, 0, 2, 0),
        (0.00038, 1, 1, 0, -2, 0), (-0.00024, 1, -1, 2, 0, 0), (-0.00017, 0, 0, 0, 0, 1), (-0.00007, 0, 2, 1, 0, 0),
        (0.00004, 0, 0, 2, -2, 0), (0.00004, 0, 3, 0, 0, 0), (0.00003, 0, 1, 1, -2, 0), (0.00003, 0, 0, 2, 2, 0),
        (-0.00003, 0, 1, 1, 2, 0), (0.00003, 0, -1, 1, 2, 0), (-0.00002, 0, -1, 1, -2, 0), (-0.00002, 0, 1, 3, 0, 0),
        (0.00002, 0, 0, 4, 0, 0)]
# (coefficient, power of E, multiples of M, M', F, Omega)
QUARTER = [(-0.62801, 0, 0, 1, 0, 0), (0.17172, 1, 1, 0, 0, 0), (-0.01183, 1, 1, 1, 0, 0), (0.00862, 0, 0, 2, 0, 0),
           (0.00804, 0, 0, 0, 2, 0), (0.00454, 1, -1, 1, 0, 0), (0.00204, 2, 2, 0, 0, 0), (-0.00180, 0, 0, 1, -2, 0),
           (-0.00070, 0, 0, 1, 2, 0), (-0.00040, 0, 0, 3, 0, 0), (-0.00034, 1, -1, 2, 0, 0), (0.00032, 1, 1, 0, 2, 0),
           (0.00032, 1, 1, 0, -2, 0), (-0.00028, 2, 2, 1, 0, 0), (0.00027, 1, 1, 2, 0, 0), (-0.00017, 0, 0, 0, 0, 1),
           (-0.00005, 0, -1, 1, -2, 0), (0.00004, 0, 0, 2, 2, 0), (-0.00004, 0, 1, 1, 2, 0), (0.00004, 0, -2, 1, 0, 0),
           (0.00003, 0, 1, 1, -2, 0), (0.00003, 0, 3, 0, 0, 0), (0.00002, 0, 0, 2, -2, 0), (0.00002, 0, -1, 1, 2, 0),
           (-0.00002, 0, 1, 3, 0, 0)]
PLANETARY = [(299.77, 0.107408, 0.000325), (251.88, 0.016321, 0.000165), (251.83, 26.651886, 0.000164),
             (349.42, 36.412478, 0.000126), (84.66, 18.206239, 0.000110), (141.74, 53.303771, 0.000062),
             (207.14, 2.453732, 0.000060), (154.84, 7.306860, 0.000056), (34.52, 27.261239, 0.000047),
             (207.19, 0.121824, 0.000042), (291.34, 1.844379, 0.000040), (161.72, 24.198154, 0.000037),
             (239.56, 25.513099, 0.000035), (331.55, 3.592518, 0.000023)]


def true_quarter(q):
    """Seconds since 2000-01-01 00:00 UTC of quarter q."""
    k = q / 4.0
    T = k / 1236.85
    jde = 2451550.09766 + 29.530588861 * k + 0.00015437 * T ** 2 - 0.000000150 * T ** 3 \
        + 0.00000000073 * T ** 4
    E = 1 - 0.002516 * T - 0.0000074 * T ** 2
    rad = math.radians
    M = rad(2.5534 + 29.10535670 * k - 0.0000014 * T ** 2 - 0.00000011 * T ** 3)
    Mp = rad(201.5643 + 385.81693528 * k + 0.0107582 * T ** 2 + 0.00001238 * T ** 3 - 0.000000058 * T ** 4)
    F = rad(160.7108 + 390.67050284 * k - 0.0016118 * T ** 2 - 0.00000227 * T ** 3 + 0.000000011 * T ** 4)
    Om = rad(124.7746 - 1.56375588 * k + 0.0020672 * T ** 2 + 0.00000215 * T ** 3)
    phase = q % 4
    terms = NEW if phase == 0 else FULL if phase == 2 else QUARTER
    corr = sum(c * E ** e * math.sin(a * M + b * Mp + f * F + o * Om) for c, e, a, b, f, o in terms)
    if phase in (1, 3):
        w = 0.00306 - 0.00038 * E * math.cos(M) + 0.00026 * math.cos(Mp) - 0.00002 * math.cos(Mp - M) \
            + 0.00002 * math.cos(Mp + M) + 0.00002 * math.cos(2 * F)
        corr += w if phase == 1 else -w
    planets = [a + b * k for a, b, _ in PLANETARY]
    planets[0] -= 0.009173 * T ** 2
    corr += sum(c * math.sin(rad(p)) for (_, _, c), p in zip(PLANETARY, planets))
    jde += corr
    year = 2000 + (jde - JD_2000) / 365.25
    return round((jde - JD_2000) * 86400.0 - delta_t(year))


# The unit's own first four quarters, kept as it publishes them: its new and
# full moon of January 2000 lie about half a minute after the series' times.
PUBLISHED = {0: -2430, 1: 11090, 2: 10792, 3: -2047}


def residuals():
    out = []
    for q in range(COUNT):
        r = PUBLISHED.get(q, true_quarter(q) - estimate(q))
        if not -32768 <= r <= 32767:
            sys.exit("residual %d of quarter %d does not fit 16 bits" % (r, q))
        out.append(r)
    return out


def render(values):
    lines = ["// Generated by tools/orvane/tides/generate_moon_residuals.py: do not edit.",
             "// Moon quarter k falls at the core's estimate plus kNavMoonResiduals[k] seconds.",
             "// clang-format off",
             '#include "chartlib/core/NavMoonPhases.h"',
             "",
             "namespace Orvane {",
             "",
             "const int16_t kNavMoonResiduals[kNavMoonQuarterCount] = {"]
    for i in range(0, len(values), 12):
        lines.append("    " + " ".join("%d," % v for v in values[i:i + 12]))
    lines += ["};", "", "}  // namespace Orvane", "// clang-format on", ""]
    return "\n".join(lines)


def ephem_check():
    try:
        import ephem
    except ImportError:
        print("python3-ephem is not installed: nothing compared")
        return 0
    finders = [ephem.next_new_moon, ephem.next_first_quarter_moon, ephem.next_full_moon,
               ephem.next_last_quarter_moon]
    worst = 0.0
    table = residuals()
    for q in range(COUNT):
        ours = estimate(q) + table[q]
        start = ephem.Date("2000/1/1") + (ours - 4 * 86400) / 86400.0
        theirs = (float(finders[q % 4](start)) - float(ephem.Date("2000/1/1"))) * 86400.0
        worst = max(worst, abs(theirs - ours))
        if abs(theirs - ours) > 60:
            print("quarter %d differs by %.0f s" % (q, theirs - ours))
    print("worst difference against python3-ephem: %.1f s over %d quarters" % (worst, COUNT))
    return 1 if worst > 60 else 0


def main():
    args = sys.argv[1:]
    check = "--check" in args
    against_ephem = "--ephem" in args
    args = [a for a in args if a not in ("--check", "--ephem")]
    if len(args) != 1:
        sys.exit("usage: generate_moon_residuals.py [--check] [--ephem] NavMoonResiduals.cpp")
    text = render(residuals())
    if against_ephem:
        sys.exit(ephem_check())
    if check:
        with open(args[0], encoding="utf-8") as f:
            if f.read() != text:
                sys.exit("%s is stale: run the generator" % args[0])
        return
    with open(args[0], "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
