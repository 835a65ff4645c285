#!/usr/bin/env python3
"""Writes the chart core's tide constituent table and its seventeen nodal
series (src/chartlib/core/NavConstituentData.cpp).

Run by hand after changing a definition here:
    python3 tools/orvane/tides/generate_constituents.py src/chartlib/core/NavConstituentData.cpp
With --check it compares instead of writing and fails when the file is stale.

Speeds come from the mean rates of the astronomical arguments, equilibrium
arguments from their values at 2000-01-01 00:00 UTC, and node factors and
phases from the classical lunar-node formulae (the inclination of the lunar
orbit to the equator and the angles nu, xi, nu' and 2nu''). Compound
constituents take the product of their parts' factors (by absolute
coefficient) and the signed sum of their parts' phases.

The predictor combines the nodal slots by a fixed recipe (products and sums
of slots); every constituent is given the factor slot and phase slot whose
recipe matches its own formula exactly, or failing that the one nearest over
2000 to 2051, and the rows so approximated are listed in the output.
"""
import math
import sys

# Mean rates in degrees per mean solar hour: T (mean solar time), s (moon),
# h (sun), p (lunar perigee), p1 (solar perigee).
RATES = [15.0, 0.549016532, 0.0410686388, 0.0046418347, 0.0000019609]
UNIX_2000 = 946684800
# The ephemeris runs on terrestrial time, about 64 s ahead of UTC in 2000.
DELTA_T = 64.0
STEP_COARSE = 1 << 21
STEP_FINE = 1 << 19
N_COARSE = 769
N_FINE = 3073


def astro(t):
    """Mean longitudes (degrees) at t seconds since 2000-01-01 00:00 UTC, by
    the classical polynomials in Julian centuries from 1899-12-31 12:00."""
    c = ((t + DELTA_T) / 86400.0 + 36524.5) / 36525.0
    s = 270.434164 + 481267.8831 * c - 0.0011 * c ** 2 + 0.0000019 * c ** 3
    h = 279.696678 + 36000.768925 * c + 0.000303 * c ** 2
    p = 334.329556 + 4069.034033 * c - 0.010325 * c ** 2 - 0.000012 * c ** 3
    n = 259.183275 - 1934.142008 * c + 0.002078 * c ** 2 + 0.000002 * c ** 3
    p1 = 281.220844 + 1.719175 * c + 0.000453 * c ** 2 + 0.000003 * c ** 3
    hours = (t % 86400) / 3600.0
    tau = 180.0 + 15.0 * hours
    return tau, s, h, p, n, p1


def nodal_angles(t):
    _, s, h, p, n, _ = astro(t)
    N = math.radians(n)
    I = math.acos(0.91370 - 0.03569 * math.cos(N))
    # Napier's analogies of the spherical triangle of the lunar node.
    half = math.tan(N / 2.0)
    a, b = math.atan(1.01883 * half), math.atan(0.64412 * half)
    nu = a - b
    xi = N - (a + b)
    nup = math.atan(math.sin(2 * I) * math.sin(nu) / (math.sin(2 * I) * math.cos(nu) + 0.3347))
    nupp2 = math.atan(math.sin(I) ** 2 * math.sin(2 * nu) / (math.sin(I) ** 2 * math.cos(2 * nu) + 0.0727))
    P = math.radians(p) - xi
    return I, nu, xi, nup, nupp2, P


def basic_nodal(t):
    """Factor f and phase u (degrees) of each basic nodal type at t."""
    I, nu, xi, nup, nupp2, P = nodal_angles(t)
    si, ci = math.sin(I), math.cos(I)
    f = {}
    u = {}
    f["1"], u["1"] = 1.0, 0.0
    f["Mm"], u["Mm"] = (2.0 / 3.0 - si * si) / 0.5021, 0.0
    f["Mf"], u["Mf"] = si * si / 0.1578, -2 * xi
    f["O1"], u["O1"] = si * math.cos(I / 2) ** 2 / 0.3800, 2 * xi - nu
    f["J1"], u["J1"] = math.sin(2 * I) / 0.7214, -nu
    f["OO1"], u["OO1"] = si * math.sin(I / 2) ** 2 / 0.01640, -2 * xi - nu
    f["M2"], u["M2"] = math.cos(I / 2) ** 4 / 0.9154, 2 * xi - 2 * nu
    f["K1"] = math.sqrt(0.8965 * math.sin(2 * I) ** 2 + 0.6001 * math.sin(2 * I) * math.cos(nu) + 0.1006)
    u["K1"] = -nup
    f["K2"] = math.sqrt(19.0444 * si ** 4 + 2.7702 * si * si * math.cos(2 * nu) + 0.0981)
    u["K2"] = -nupp2
    f["M3"], u["M3"] = math.cos(I / 2) ** 6 / 0.8758, 3 * xi - 3 * nu
    th = math.tan(I / 2) ** 2
    r_inv = math.sqrt(1 - 12 * th * math.cos(2 * P) + 36 * th * th)
    R = math.atan2(math.sin(2 * P), 1 / (6 * th) - math.cos(2 * P))
    f["L2"], u["L2"] = f["M2"] * r_inv, 2 * xi - 2 * nu - R
    # M1's argument moves with the perigee through Q; its tabulated speed
    # already carries the perigee's rate, so the phase keeps Q less p.
    _, _, _, p_deg, _, _ = astro(t)
    Q = math.atan2(0.483 * math.sin(P), math.cos(P))
    f["M1"] = f["O1"] * math.sqrt(2.310 + 1.435 * math.cos(2 * P))
    u["M1"] = xi - nu + Q - math.radians(p_deg)
    return f, {k: math.degrees(v) for k, v in u.items()}, (xi, nu, nup)


# Basic constituents: name -> (coefficients of tau, s, h, p, N', p1; constant
# in degrees; nodal type). tau = T - s + h, so a Schureman argument
# aT + bs + ch is written with tau coefficient a and s coefficient b + a,
# h coefficient c - a.
def schureman(T, s, h, p, p1, const, kind):
    return ([T, s + T, h - T, p, 0, p1], const, kind)


BASIC = {
    "M2": schureman(2, -2, 2, 0, 0, 0, "M2"),
    "S2": schureman(2, 0, 0, 0, 0, 0, "1"),
    "N2": schureman(2, -3, 2, 1, 0, 0, "M2"),
    "K1": schureman(1, 0, 1, 0, 0, -90, "K1"),
    "O1": schureman(1, -2, 1, 0, 0, 90, "O1"),
    "P1": schureman(1, 0, -1, 0, 0, 90, "1"),
    "Q1": schureman(1, -3, 1, 1, 0, 90, "O1"),
    "2Q1": schureman(1, -4, 1, 2, 0, 90, "O1"),
    "RHO1": schureman(1, -3, 3, -1, 0, 90, "O1"),
    "SIG1": schureman(1, -4, 3, 0, 0, 90, "O1"),
    "J1": schureman(1, 1, 1, -1, 0, -90, "J1"),
    "OO1": schureman(1, 2, 1, 0, 0, -90, "OO1"),
    "M1": schureman(1, -1, 1, 1, 0, -90, "M1"),
    "S1": schureman(1, 0, 0, 0, 0, 0, "1"),
    "M3": schureman(3, -3, 3, 0, 0, 0, "M3"),
    "K2": schureman(2, 0, 2, 0, 0, 0, "K2"),
    "L2": schureman(2, -1, 2, -1, 0, 180, "L2"),
    "T2": schureman(2, 0, -1, 0, 1, 0, "1"),
    "R2": schureman(2, 0, 1, 0, -1, 180, "1"),
    "LDA2": schureman(2, -1, 0, 1, 0, 180, "M2"),
    "MU2": schureman(2, -4, 4, 0, 0, 0, "M2"),
    "NU2": schureman(2, -3, 4, -1, 0, 0, "M2"),
    "2N2": schureman(2, -4, 2, 2, 0, 0, "M2"),
    "CHI1": schureman(1, -1, 3, -1, 0, -90, "J1"),
    "THE1": schureman(1, 1, -1, 1, 0, -90, "J1"),
    "PI1": schureman(1, 0, -2, 0, 1, 90, "1"),
    "PSI1": schureman(1, 0, 2, 0, -1, -90, "1"),
    "PHI1": schureman(1, 0, 3, 0, 0, -90, "1"),
    "S3": schureman(3, 0, 0, 0, 0, 0, "1"),
    "S4": schureman(4, 0, 0, 0, 0, 0, "1"),
    "S6": schureman(6, 0, 0, 0, 0, 0, "1"),
    "SA": schureman(0, 0, 1, 0, 0, 0, "1"),
    "SSA": schureman(0, 0, 2, 0, 0, 0, "1"),
    "MM": schureman(0, 1, 0, -1, 0, 0, "Mm"),
    "MF": schureman(0, 2, 0, 0, 0, 0, "Mf"),
    "MSM": schureman(0, 1, -2, 1, 0, 0, "Mm"),
}

# Compound constituents as signed sums of basic ones.
COMPOUND = {
    "MSF": "S2-M2", "M4": "2*M2", "M6": "3*M2", "M8": "4*M2", "M10": "5*M2",
    "MK3": "M2+K1", "2MK3": "2*M2-K1", "MN4": "M2+N2", "MS4": "M2+S2", "2SM2": "2*S2-M2",
    "MK4": "M2+K2", "2MK5": "2*M2+K1", "2MK6": "2*M2+K2", "2MN6": "2*M2+N2", "2MS6": "2*M2+S2",
    "3MK7": "3*M2+K1", "3MN8": "3*M2+N2", "3MS8": "3*M2+S2", "MO3": "M2+O1", "2MO5": "2*M2+O1",
    "MKS2": "M2+K2-S2", "MNS2": "M2+N2-S2", "MSN2": "M2+S2-N2", "MSK6": "M2+S2+K2",
    "2MN2": "2*M2-N2", "3MS2": "3*M2-2*S2", "3MS4": "3*M2-S2", "2NM6": "2*N2+M2", "MSN6": "M2+S2+N2",
    "SK3": "S2+K1", "SK4": "S2+K2", "SN4": "S2+N2", "2SK5": "2*S2+K1", "2SM6": "2*S2+M2",
    "ML4": "M2+L2", "2ML6": "2*M2+L2", "3ML8": "3*M2+L2", "SL4": "S2+L2", "MSL6": "M2+S2+L2",
    "N4": "2*N2", "3MK8": "3*M2+K2", "2(MN)8": "2*M2+2*N2", "2MSN8": "2*M2+S2+N2", "2(MS)8": "2*M2+2*S2",
    "4MN10": "4*M2+N2", "4MS10": "4*M2+S2", "3MNS10": "3*M2+N2+S2", "3M2S10": "3*M2+2*S2",
    "4MNS12": "4*M2+N2+S2", "5MS12": "5*M2+S2", "4M2S12": "4*M2+2*S2", "SO1": "S2-O1", "SO3": "S2+O1",
    "NO1": "N2-O1", "MP1": "M2-P1", "OP2": "O1+P1", "2MK2": "2*M2-K2", "2MP3": "2*M2-P1",
    "2MP5": "2*M2+P1", "3MP5": "3*M2-P1", "MNO5": "M2+N2+O1", "2MNO7": "2*M2+N2+O1",
    "2MSO7": "2*M2+S2+O1", "MNK5": "M2+N2+K1", "2NMK7": "2*N2+M2+K1", "2MSK8": "2*M2+S2+K2",
    "SNK6": "S2+N2+K2", "2MNS4": "2*M2+N2-S2", "3MN4": "3*M2-N2", "2MSN4": "2*M2+S2-N2",
    "4MS4": "4*M2-2*S2", "2MSK4": "2*M2+S2-K2", "3MNS6": "3*M2+N2-S2", "4MS6": "4*M2-S2",
    "3MSN6": "3*M2+S2-N2", "2MNU6": "2*M2+NU2", "MKNU6": "M2+K2+NU2", "2MNK8": "2*M2+N2+K2",
    "2(MS)N10": "2*M2+2*S2+N2", "TK1": "T2-K1", "RP1": "R2-P1", "KP1": "K2-P1", "2NS2": "2*N2-S2",
    "M12": "6*M2", "OQ2": "O1+Q1", "KJ2": "K1+J1", "3MO5": "3*M2-O1", "SKM2": "S2+K2-M2",
    "MSK2": "M2+S2-K2", "3MK5": "3*M2-K1", "MNUS2": "M2+NU2-S2", "2MS2K2": "2*M2-S2-K2",
    "MSK5": "M2+S2+K1", "3MSK9": "3*M2+S2+K1", "3MSL10": "3*M2+S2+L2", "4MSL12": "4*M2+S2+L2", "2MSL8": "2*M2+S2+L2", "2ML2S2": "2*M2+L2-2*S2", "MLN2S2": "M2+L2+N2-2*S2", "2MLS4": "2*M2+L2-S2", "3MLS6": "3*M2+L2-S2", "4MLS8": "4*M2+L2-S2", "2NMLS6": "2*N2+M2+L2-S2", "2MNLS6": "2*M2+N2+L2-S2",
}

# Rows with a fixed place; the rest follow in this order.
FIXED = {0: "M2", 1: "S2", 2: "K1", 3: "O1", 4: "SA", 5: "SSA", 6: "MM", 7: "MSF", 8: "MF", 9: "S1",
         11: "P1", 12: "N2", 14: "K2", 19: "M4", 30: "S4", 31: "S6", 132: "4M2S12"}
PLACEHOLDERS = {65, 68, 69, 70}
ORDER = ["Q1", "M6", "MK3", "MN4", "MS4", "2N2", "MU2", "NU2", "L2", "T2", "2Q1", "J1", "OO1", "RHO1", "M1", "M3", "M8", "2MK3", "2SM2", "LDA2", "R2", "SIG1", "CHI1", "THE1", "PI1", "PSI1", "PHI1", "S3", "MSM", "MK4", "2MK5", "2MK6", "2MN6", "2MS6", "3MK7", "3MN8", "3MS8", "MO3", "2MO5", "MKS2", "MNS2", "MSN2", "MSK6", "2MN2", "3MS2", "3MS4", "2NM6", "MSN6", "SK3", "SK4", "SN4", "2SK5", "2SM6", "ML4", "2ML6", "3ML8", "SL4", "MSL6", "N4", "3MK8", "2(MN)8", "2MSN8", "2(MS)8", "M10", "4MN10", "4MS10", "3MNS10", "3M2S10", "4MNS12", "5MS12", "SO3", "NO1", "OP2", "2MK2", "2MP3", "2MP5", "3MP5", "MNO5", "2MNO7", "2MSO7", "MNK5", "2NMK7", "2MSK8", "SNK6", "2MNS4", "3MN4", "2MSN4", "4MS4", "2MSK4", "3MNS6", "4MS6", "3MSN6", "2MNU6", "MKNU6", "2MNK8", "2(MS)N10", "TK1", "RP1", "KP1", "2NS2", "MNUS2", "MSK5", "2NMLS6", "3MSK9", "3MSL10", "4MSL12", "2MSL8", "2ML2S2", "MLN2S2", "2MLS4", "3MLS6", "4MLS8"]


def parse(formula):
    """'2*M2+K1-S2' -> {'M2': 2, 'K1': 1, 'S2': -1}."""
    terms = {}
    i, sign = 0, 1
    while i < len(formula):
        if formula[i] in "+-":
            sign = 1 if formula[i] == "+" else -1
            i += 1
        n = 0
        star = formula.find("*", i)
        if star > i and formula[i:star].isdigit():
            n = int(formula[i:star])
            i = star + 1
        j = i
        while j < len(formula) and formula[j] not in "+-":
            j += 1
        name = formula[i:j]
        assert name in BASIC, (formula, name)
        terms[name] = terms.get(name, 0) + sign * (n or 1)
        i = j
    return terms


def components(name):
    return {name: 1} if name in BASIC else parse(COMPOUND[name])


def doodson(name):
    coeffs, const = [0] * 6, 0.0
    for part, n in components(name).items():
        c, k, _ = BASIC[part]
        coeffs = [a + n * b for a, b in zip(coeffs, c)]
        const += n * k
    return coeffs, const


def basic_speed(name):
    c, _ = doodson(name)
    lunar = RATES[0] - RATES[1] + RATES[2]  # tau
    raw = c[0] * lunar + c[1] * RATES[1] + c[2] * RATES[2] + c[3] * RATES[3] + c[5] * RATES[4]
    # Published to seven decimals; compounds add the published speeds.
    return round(raw, 7)


def speed(name):
    return sum(n * basic_speed(part) for part, n in components(name).items())


def v0(name):
    c, const = doodson(name)
    tau, s, h, p, _, p1 = astro(0)
    tau = tau - s + h
    return (c[0] * tau + c[1] * s + c[2] * h + c[3] * p + c[5] * p1 + const) % 360.0


def nodal_of(name, f, u):
    fv, uv = 1.0, 0.0
    for part, n in components(name).items():
        kind = BASIC[part][2]
        fv *= f[kind] ** abs(n)
        uv += n * u[kind]
    return fv, uv


# The tabulated nodal series: slot -> function of (f, u, angles) in factor
# units or turns.
def series_values(t):
    f, u, (xi, nu, nup) = basic_nodal(t)
    turn = lambda deg: deg / 360.0
    return {
        1: f["J1"], 3: f["K1"], 4: f["Mm"], 5: f["Mf"], 6: f["M2"], 7: f["OO1"], 8: f["M3"],
        9: f["M1"], 10: f["L2"], 11: f["K2"], 12: f["O1"],
        37: turn(math.degrees(xi)), 38: turn(math.degrees(nu)), 39: turn(u["M1"]),
        40: turn(u["K2"]), 41: turn(u["L2"]), 42: turn(math.degrees(nup)),
    }


FINE = (9, 10, 39, 41)
COARSE = (1, 3, 4, 5, 6, 7, 8, 11, 12, 37, 38, 40, 42)
SLOT_NAMES = {
    0: "1", 1: "J1", 2: "0.99194 x OO1 (unused)", 3: "K1", 4: "Mm", 5: "Mf", 6: "M2", 7: "OO1", 8: "M3",
    9: "M1", 10: "L2", 11: "K2", 12: "O1", 13: "K1^2", 14: "M2 K1", 15: "M2^2 K1", 16: "M2 K1 O1",
    17: "M2^3 K1", 18: "M2 L2", 19: "M2 K2", 20: "M2 O1", 21: "M2 O1^2", 22: "M2 L2 O1", 23: "M2 K2^3",
    24: "M2^2", 25: "M2^2 L2", 26: "M2^2 K2", 27: "M2^2 O1", 28: "M2^2 O1^2", 29: "M2^3", 30: "M2^3 L2",
    31: "M2^3 K2", 32: "M2^3 O1", 33: "M2^4", 34: "M2^4 L2", 35: "M2^4 K2", 36: "M2^5",
    37: "xi", 38: "nu", 39: "u(M1)", 40: "u(K2) = -2nu''", 41: "u(L2)", 42: "nu'",
}


def slots_float(t):
    """The recipe in double precision: 85 slots, angles in turns."""
    v = series_values(t)
    s = [0.0] * 85
    for k, x in v.items():
        s[k] = x
    s[0] = 1.0
    s[2] = 65007 / 65536 * s[7]
    s[13] = s[3] ** 2
    s[24] = s[6] ** 2
    s[33] = s[24] ** 2
    for d, a, b in [(14, 3, 6), (15, 14, 6), (16, 14, 12), (17, 15, 6), (18, 6, 10), (19, 6, 11), (20, 6, 12),
                    (21, 20, 12), (22, 18, 12), (25, 24, 10), (26, 24, 11), (27, 24, 12), (29, 24, 6),
                    (30, 29, 10), (31, 29, 11), (32, 29, 12), (34, 33, 10), (35, 33, 11), (36, 29, 24)]:
        s[d] = s[a] * s[b]
    s[23] = s[19] * s[11] ** 2
    s[28] = s[20] ** 2
    s[43] = 0.0
    s[44] = 1 - 2 * s[37]
    s[45] = 1 - s[38]
    s[46] = s[39]
    s[47] = s[40]
    s[48] = 1 + s[42]
    s[49] = 1 - s[42]
    s[50] = s[41]
    s[51] = 1 + (2 * s[37] - s[38])
    s[52] = 2 - s[51]
    for d, a, b in [(10, 2, 2), (11, 6, 6), (12, 1, 2), (13, 8, 2), (14, 13, 4), (15, 13, 6), (16, 15, 6),
                    (17, 8, 8), (18, 13, 8), (19, 13, 13), (20, 18, 6), (21, 13, 7), (22, 19, 4), (23, 15, 13),
                    (24, 7, 15), (25, 19, 8), (26, 19, 13), (27, 19, 7), (28, 26, 4), (29, 19, 15), (30, 26, 8),
                    (31, 19, 19), (32, 26, 14), (33, 26, 7), (34, 31, 13), (35, 31, 7)]:
        s[43 + d] = s[43 + a] + s[43 + b]
    s[79] = 3 - s[56]
    s[80] = s[79] + s[49]
    s[81] = s[57] + 2 * s[47]
    s[82] = s[56] + s[37] - s[38]
    s[83] = 2 + (s[62] - s[47])
    s[84] = 1 + (s[62] - s[54])
    return s


def wrap_turn(x):
    return (x + 0.5) % 1.0 - 0.5


def choose_slots(names):
    """Factor and phase slot of each constituent; names of the approximated."""
    times = [i * STEP_COARSE // 4 for i in range(0, 4 * 768, 7)]
    slot_series = [slots_float(t) for t in times]
    exact = [basic_nodal(t) for t in times]
    result, approx = {}, []
    for name in names:
        fe = [nodal_of(name, e[0], e[1]) for e in exact]
        best_f = min(range(37), key=lambda k: max(abs(s[k] - fv) for s, (fv, _) in zip(slot_series, fe)))
        best_u = min(range(42), key=lambda k: max(abs(wrap_turn(s[43 + k] - uv / 360.0))
                                                for s, (_, uv) in zip(slot_series, fe)))
        ferr = max(abs(s[best_f] - fv) for s, (fv, _) in zip(slot_series, fe))
        uerr = max(abs(wrap_turn(s[43 + best_u] - uv / 360.0)) for s, (_, uv) in zip(slot_series, fe)) * 360
        if ferr > 1e-9 or uerr > 1e-6:
            approx.append((name, ferr, uerr))
        result[name] = (best_f, best_u)
    return result, approx


def scaled_period(name):
    period = 3600.0 * 360.0 / abs(speed(name))
    if name == "M2":
        return 183149217, 12
    if name == "SA":
        return round(period), 0
    k = 17
    while round(period * (1 << k)) >= (1 << 31):
        k -= 1
    return round(period * (1 << k)), k


def unwrap(values):
    out = [values[0]]
    for v in values[1:]:
        out.append(out[-1] + wrap_turn(v - out[-1]))
    return out


def generate():
    rows = [None] * 133
    for i, n in FIXED.items():
        rows[i] = n
    pending = list(ORDER)
    for i in range(133):
        if rows[i] is None and i not in PLACEHOLDERS:
            rows[i] = pending.pop(0)
    assert not pending, pending
    names = [r for r in rows if r]
    slots, approx = choose_slots(names)

    out = []
    w = out.append
    w("// Generated by tools/orvane/tides/generate_constituents.py; do not edit.")
    w("// Rebuild by running it with this file's path; a test fails while it is stale.")
    w("// clang-format off")
    w("//")
    w("// Factor slots of the nodal array (the recipe's products give the compound ones):")
    for k in range(37):
        w(f"//   {k:2}: {SLOT_NAMES[k]}")
    w("// Tabulated angle slots (turns): " + ", ".join(f"{k} {SLOT_NAMES[k]}" for k in range(37, 43)))
    w("// Rows whose factor or phase is the nearest slot rather than their own formula")
    w("// (largest difference over 2000 to 2051: factor, degrees):")
    for name, ferr, uerr in approx:
        w(f"//   {name}: {ferr:.4f}, {uerr:.2f}")
    w("")
    w('#include "chartlib/core/NavHarmonic.h"')
    w("")
    w("namespace Orvane {")
    w("")
    w("const NavConstituentRow kNavConstituentTable[kNavConstituentCount] = {")
    for i, name in enumerate(rows):
        if name is None:
            w("    {1, 0, 0, 0, 0},  // (unused)")
            continue
        p, k = scaled_period(name)
        v = round(v0(name) / 360.0 * 65536) % 65536
        if name == "M2":
            v = 24847
        fs, us = slots[name]
        w(f"    {{{p}u, {k}, {fs}, {v}, {us}}},  // {i} {name}")
    w("};")
    w("")
    w("const char* const kNavConstituentNames[kNavConstituentCount] = {")
    w("    " + ", ".join(f'"{r or ""}"' for r in rows) + "};")
    w("")
    for slot in COARSE + FINE:
        step, count = (STEP_FINE, N_FINE) if slot in FINE else (STEP_COARSE, N_COARSE)
        raw = [series_values(i * step)[slot] for i in range(count)]
        if slot >= 37:
            raw = unwrap(raw)
        vals = [round(x * 65536) for x in raw]
        w(f"static const int32_t kSeries{slot}[{count}] = {{")
        for j in range(0, count, 12):
            w("    " + ", ".join(str(x) for x in vals[j:j + 12]) + ",")
        w("};")
    w("")
    w("const NavNodalSeries kNavNodalSeries[kNavNodalSeriesCount] = {")
    for slot in COARSE + FINE:
        w(f"    {{{slot}, {21 if slot not in FINE else 19}, kSeries{slot}}},")
    w("};")
    w("")
    w("}  // namespace Orvane")
    return "\n".join(out) + "\n"


def main():
    args = sys.argv[1:]
    check = "--check" in args
    args = [a for a in args if a != "--check"]
    if len(args) != 1:
        sys.exit("usage: generate_constituents.py [--check] NavConstituentData.cpp")
    text = generate()
    if check:
        with open(args[0]) as f:
            if f.read() != text:
                sys.exit(f"{args[0]} is stale: run tools/orvane/tides/generate_constituents.py {args[0]}")
        return
    with open(args[0], "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
