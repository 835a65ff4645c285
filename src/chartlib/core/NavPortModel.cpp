/*
 * Turns a port's monthly or constant tide values into an integer model of amplitude and phase
 * pairs, then predicts heights and turning points from it. NavBuildPortModel makes the model, and
 * NavExpandPortModel spreads its main pairs over three constituent sets by fixed ratios. An
 * evaluator holds those sets with their nodal terms and must be initialised before any height is
 * asked of it; the terms are refreshed as the requested time moves away. Every height goes through
 * PortHeightFixed, and the event search samples that same function, brackets a turn and narrows it
 * down.
 */
#include "chartlib/core/NavPortModel.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavMoonPhases.h"
#include "chartlib/core/NavPackedDate.h"

namespace Orvane {

namespace {

// Phase offsets of -30, -15 and +15 degrees in units of 65536 to the turn, the negative ones
// raised by a whole turn: 330 / 360 * 65536 = 60074.7, held as 60075.
constexpr int32_t kPortMinus30 = 60075, kPortMinus15 = 62805, kPortPlus15 = 2731;

}  // namespace

// Rows are this core's constituent rows, named by the constituent each
// inference stands for (2N2, MU2, N2, NU2, LDA2, L2; T2, K2; PI1, P1, PHI1,
// J1; 2Q1, SIG1, Q1, RHO1).
const NavPortInference kNavPortInference[kNavPortInferenceRows] = {{kNavPortM2, 0, 0, 65536},
                                                                   {kNavPortM2, 18, kPortMinus30, 1661},
                                                                   {kNavPortM2, 20, kPortMinus30, 2003},
                                                                   {kNavPortM2, 12, kPortMinus15, 12548},
                                                                   {kNavPortM2, 21, kPortMinus15, 2383},
                                                                   {kNavPortM2, 35, kPortPlus15, 484},
                                                                   {kNavPortM2, 22, kPortPlus15, 1853},
                                                                   {kNavPortS2, 1, 0, 65536},
                                                                   {kNavPortS2, 23, 0, 3841},
                                                                   {kNavPortS2, 14, 0, 17836},
                                                                   {kNavPortK1, 2, 0, 65536},
                                                                   {kNavPortK1, 40, 0, 1271},
                                                                   {kNavPortK1, 11, 0, 21688},
                                                                   {kNavPortK1, 42, 0, 933},
                                                                   {kNavPortK1, 25, 0, 3664},
                                                                   {kNavPortO1, 3, 0, 65536},
                                                                   {kNavPortO1, 24, 0, 1661},
                                                                   {kNavPortO1, 37, 0, 2003},
                                                                   {kNavPortO1, 10, 0, 12548},
                                                                   {kNavPortO1, 27, 0, 2384}};

namespace {

// Float to a 32-bit integer by truncation; NaN reads 0 and values beyond
// the range hold at its ends (the record's floats are outside input).
int32_t PortTruncate(double v) {
  if (!std::isfinite(v)) return std::isnan(v) ? 0 : v > 0 ? INT32_MAX : INT32_MIN;
  // The range is tested before the cast because converting a double that does not fit into int32_t
  // is undefined in C++.
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return int32_t(v);
}

// Drops the fraction of a millimetre and keeps the low 16 bits, so 1.2349 m gives 1234. A value
// keeps its meaning only within the int16_t range, about 32.7 m either way.
int16_t PortMillimetres(double metres) { return int16_t(uint16_t(uint32_t(PortTruncate(metres * 1000.0)))); }

// Month m's value when the group varies, else the constant; groups 9 ... 13
// read 0 when absent.
bool PortGroupValue(const NavPortStation& s, int32_t group, int32_t month, float& v) {
  // The mask bit with the group's number marks a monthly group: with bit 4 set, month 3 reads slot
  // 2 of group 4; with it clear, slot 0. A slot at or past the group's count is absent, which for
  // groups 0 ... 8 returns false.
  const int32_t slot = (s.VariationMask >> group) & 1u ? month - 1 : 0;
  if (slot < s.Count[group] && slot < kNavPortGroupValues) {
    v = s.Values[group][slot];
    return true;
  }
  v = 0;
  return group >= 9;
}

}  // namespace

// The result is gathered in a local and copied to model at the end, so a failed build leaves model
// untouched. On success the station keeps a pointer to the caller's model, which must outlive any
// use of station.Model.
uint32_t NavBuildPortModel(NavPortStation& station, int32_t date, int32_t time, int32_t callerOffset,
                           NavPortModel& model) {
  if (!NavIsValidDate(date)) return kNavDateConversionFailed;
  const int32_t month = NavMonthOfPacked(date);
  NavPortModel m;
  float mean = 0;
  // A varying mean level is not looked up by month like the other groups; it is worked out from
  // the date and time.
  if (station.VariationMask & 1u) {
    const uint32_t r =
        NavAgeOfTideValue(station.ZoneOffset, date, time, station.Values[0], station.Count[0], mean);
    if (r != kNavPredictionOk) return r;
  } else if (!PortGroupValue(station, 0, month, mean)) {
    return kNavValueMissing;
  }
  m.MeanLevel = PortMillimetres(mean);
  for (int32_t p = 0; p < 6; ++p) {
    float amplitude = 0, phase = 0;
    // Pair p has its phase in group 2p + 1 and its amplitude in group 2p + 2: p = 0 reads groups 1
    // and 2, p = 5 reads 11 and 12. Pairs 4 and 5 thus lie wholly in the groups that may be
    // absent.
    if (!PortGroupValue(station, 2 * p + 2, month, amplitude)) return kNavValueMissing;
    m.Amplitude[p] = PortMillimetres(amplitude);
    m.Phase[p] = 0;
    // Without an amplitude the phase has no effect, so it is not read and its absence is no error.
    // The test is on whole millimetres, so 0.0004 m counts as zero too.
    if (m.Amplitude[p] == 0) continue;
    if (!PortGroupValue(station, 2 * p + 1, month, phase)) return kNavValueMissing;
    // Degrees become parts of 65536, so 90 gives 16384. The half is added away from zero because
    // PortTruncate drops the fraction.
    const double f = double(phase) / 360.0 * 65536.0;
    m.Phase[p] = PortTruncate(f >= 0 ? f + 0.5 : f - 0.5);
  }
  float correction = 0;
  PortGroupValue(station, 13, month, correction);
  m.MeanLevelCorrection = PortMillimetres(correction);
  // A negative amplitude (as a month's value may be) leaves its pair out.
  for (int32_t p = 0; p < 6; ++p) {
    if (m.Amplitude[p] < 0) {
      m.Amplitude[p] = 0;
      m.Phase[p] = 0;
    }
  }
  m.ZoneOffset = station.ZoneOffset;
  m.ZoneDifference = callerOffset - station.ZoneOffset;
  model = m;
  station.Model = &model;
  return kNavPredictionOk;
}

// Rows of M2 go to set 0, rows of S2 to set 1, and those of K1 and O1 together to set 2. Each set
// is reset first, since the entries are appended through Count.
void NavExpandPortModel(const NavPortModel& model, NavPortSets& sets) {
  for (NavConstituentSet& s : sets.Sets) {
    s = NavConstituentSet{};
    s.ZoneOffset = model.ZoneOffset;
    s.ZoneDifference = model.ZoneDifference;
  }
  // The mean level goes into this set alone. PortSums adds Z0 to the cosine sums of sets 0 and 1,
  // where it would distort the angle and radius PortHeightFixed derives from them.
  sets.Sets[2].Z0 = int16_t(int32_t(model.MeanLevel) + model.MeanLevelCorrection);
  for (const NavPortInference& row : kNavPortInference) {
    NavConstituentSet& s = sets.Sets[row.Source == kNavPortM2 ? 0 : row.Source == kNavPortS2 ? 1 : 2];
    NavConstituentEntry& e = s.Entries[s.Count++];
    e.Index = row.Index;
    e.Phase = NavFixedAddSat(row.PhaseOffset, model.Phase[row.Source]);
    // Factor is a ratio scaled by 65536: 12548 on a source amplitude of 1000 mm gives 191.47,
    // stored as 191.
    e.Amplitude = int16_t(NavFixedRound(NavFixedMulIntSat(row.Factor, model.Amplitude[row.Source])));
  }
}

// The evaluator keeps a pointer to the model, which must outlive it. Clearing Fresh forces the
// nodal terms to be computed at the first height; OutOfTables, once set, is cleared only here.
void NavPortEvaluatorInit(NavPortEvaluator& ev, const NavPortModel& model) {
  ev.Model = &model;
  NavExpandPortModel(model, ev.Sets);
  ev.Fresh = false;
  ev.OutOfTables = false;
}

namespace {

void PortRefresh(NavPortEvaluator& ev, uint32_t t) {
  // The distance is taken both ways, so stepping back in time refreshes as well. Between refreshes
  // the terms belong to the last refresh time, so a height can depend slightly on the calls before
  // it.
  if (ev.Fresh && uint32_t(std::llabs(int64_t(t) - ev.LastRefresh)) <= kNavRefreshInterval) return;
  NavNodalArray nodal;
  // The subtraction is done in 64 bits so that a small t less the zone offset cannot wrap round.
  if (!NavComputeNodalArray(int64_t(t) - ev.Model->ZoneOffset, nodal)) ev.OutOfTables = true;
  for (int32_t k = 0; k < 3; ++k) NavApplyNodal(ev.Sets.Sets[k], nodal, ev.Terms[k]);
  ev.LastRefresh = t;
  ev.Fresh = true;
}

// P = sum of A sin(angle), Q = mean level + sum of A cos(angle).
void PortSums(const NavConstituentSet& set, const NavStationTerms& terms, uint32_t t, NavFixed& p,
              NavFixed& q) {
  p = 0;
  q = NavFixedFromInt(set.Z0);
  for (int32_t i = 0; i < set.Count; ++i) {
    const int32_t angle = NavConstituentAngle(set.Entries[i].Index, terms.Phase[i], t);
    p = NavFixedAddSat(p, NavFixedMul(NavFixedSin(angle), terms.Amplitude[i]));
    q = NavFixedAddSat(q, NavFixedMul(NavFixedCos(angle), terms.Amplitude[i]));
  }
}

}  // namespace

namespace {

// The height before rounding to millimetres.
NavFixed PortHeightFixed(NavPortEvaluator& ev, uint32_t t) {
  PortRefresh(ev, t);
  // This 0 is not a height; callers tell the two apart by OutOfTables.
  if (ev.OutOfTables) return 0;
  const NavPortModel& m = *ev.Model;
  NavFixed pa = 0, qa = 0, pb = 0, qb = 0;
  PortSums(ev.Sets.Sets[0], ev.Terms[0], t, pa, qa);
  PortSums(ev.Sets.Sets[1], ev.Terms[1], t, pb, qb);
  const NavFixed c0 = NavFixedAddSat(qa, qb);
  int32_t theta = 0;
  NavFixed r = 0;
  // Sets 0 and 1 are joined into one wave with angle theta and radius r. The quarter and sixth
  // terms follow from it at twice and three times theta.
  NavFixedPolar(c0, NavFixedSubSat(0, NavFixedAddSat(pa, pb)), theta, r);
  // From millimetres to metres, as the quarter term grows with the square of the radius and the
  // sixth with its cube. For r = 2000, r1 is 2, so a quarter amplitude of 10 mm swings 40 mm and a
  // sixth amplitude of 5 mm also 40 mm.
  const NavFixed r1 = NavDivRound(r, 1000);
  const NavFixed r2 = NavFixedSquare(r1);
  const NavFixed quarter =
      NavFixedMul(NavFixedMulIntSat(r2, m.Amplitude[kNavPortQuarter]),
                  NavFixedCos(NavFixedAddSat(NavFixedMulIntSat(theta, 2), m.Phase[kNavPortQuarter])));
  const NavFixed sixth =
      NavFixedMul(NavFixedMulIntSat(NavFixedMul(r1, r2), m.Amplitude[kNavPortSixth]),
                  NavFixedCos(NavFixedAddSat(NavFixedMulIntSat(theta, 3), m.Phase[kNavPortSixth])));
  const NavFixed h = NavFixedAddSat(
      NavFixedAddSat(NavFixedAddSat(c0, NavHarmonicHeight(ev.Sets.Sets[2], ev.Terms[2], t)), quarter), sixth);
  return h;
}

}  // namespace

int32_t NavPortHeightWith(NavPortEvaluator& ev, uint32_t t) { return NavFixedRound(PortHeightFixed(ev, t)); }

// Expands the model anew for this one height; for a series NavPortHeights shares one evaluator.
int32_t NavPortHeight(const NavPortModel& model, uint32_t t) {
  NavPortEvaluator ev;
  NavPortEvaluatorInit(ev, model);
  return NavPortHeightWith(ev, t);
}

uint32_t NavPortHeights(const NavPortModel& model, uint32_t t, uint32_t step, int32_t count, int32_t* out) {
  NavPortEvaluator ev;
  NavPortEvaluatorInit(ev, model);
  for (int32_t i = 0; i < count; ++i) {
    out[i] = NavPortHeightWith(ev, t + uint32_t(i) * step);
    // Checked after the write: the entry that failed holds 0 and those after it are left as they
    // were.
    if (ev.OutOfTables) return kNavBeyondNodalTables;
  }
  return kNavPredictionOk;
}

namespace {

constexpr int64_t kPortWindow = 144000;
constexpr int kPortNarrowRounds = 64;

// Finds the first turn after t0: kind 0 is a high, 1 a low, and 6 means none within the window or
// the nodal tables, with the window's end as its time.
NavPortEvent PortFindWith(NavPortEvaluator& ev, uint32_t t0) {
  const int64_t limit = int64_t(t0) + kPortWindow;
  const NavPortEvent none{6, uint32_t(limit > 0xFFFFFFFFll ? 0xFFFFFFFFll : limit), 0};
  if (limit > 0xFFFFFFFFll) return none;
  // Heights are compared before rounding to millimetres, since near a turn neighbouring samples
  // would often round to the same value.
  const int32_t h0 = PortHeightFixed(ev, t0);
  int64_t t = int64_t(t0) + 600;
  int32_t h = PortHeightFixed(ev, uint32_t(t));
  // Steps over a flat start, as the direction can only be told from two differing heights.
  while (h == h0 && t < limit && !ev.OutOfTables) {
    t += 600;
    h = PortHeightFixed(ev, uint32_t(t));
  }
  if (t >= limit || ev.OutOfTables) return none;
  const bool falling = h0 >= h;
  // The last three points; the newest step must keep the direction.
  int64_t lo = t0, mid = t;
  int32_t hlo = h0, hmid = h;
  int64_t hi = 0;
  int32_t hhi = 0;
  // Strides on until the height stops moving in the first direction. From t0 = 0 the points are 0,
  // 600, 11400, then 600, 11400, 22200. On leaving, mid is at least as extreme as lo and hi, so
  // the turn lies between them.
  for (;;) {
    hi = mid + 10800;
    if (hi >= limit) return none;
    hhi = PortHeightFixed(ev, uint32_t(hi));
    if (ev.OutOfTables) return none;
    const bool stepFalls = hhi < hmid;
    if (hhi == hmid || stepFalls != falling) break;
    lo = mid;
    hlo = hmid;
    mid = hi;
    hmid = hhi;
  }
  // Narrow by comparing midpoints with their neighbours.
  const auto better = [falling](int32_t x, int32_t a, int32_t b) {
    return falling ? (x <= a && x <= b) : (x >= a && x >= b);
  };
  // Each round keeps mid the most extreme of the three. With 600, 11400, 22200, the midpoints 6000
  // and 16800 are tried; if neither beats mid they become the new ends, halving the span.
  for (int round = 0; round < kPortNarrowRounds && uint32_t(hi - lo) > 180; ++round) {
    const int64_t x = lo + ((mid - lo) >> 1);
    const int32_t hx = PortHeightFixed(ev, uint32_t(x));
    if (better(hx, hlo, hmid)) {
      hi = mid;
      hhi = hmid;
      mid = x;
      hmid = hx;
      continue;
    }
    lo = x;
    hlo = hx;
    const int64_t y = mid + ((hi - mid) >> 1);
    const int32_t hy = PortHeightFixed(ev, uint32_t(y));
    if (better(hy, hmid, hhi)) {
      lo = mid;
      hlo = hmid;
      mid = y;
      hmid = hy;
    } else {
      hi = y;
      hhi = hy;
    }
  }
  if (ev.OutOfTables) return none;
  // Summed in 64 bits, as the three heights together can exceed int32_t.
  const int64_t den64 = int64_t(hlo) + hhi - 2 * int64_t(hmid);
  const NavFixed den = NavFixed(den64 > INT32_MAX ? INT32_MAX : den64 < INT32_MIN ? INT32_MIN : den64);
  int64_t at = mid;
  if (den != 0) {
    // Vertex of a parabola through the three points, taking both gaps as mid - lo. Heights 5, 1, 3
    // with a gap of 80 give a ratio of 2 / 6 and a shift of 40 / 3, so 13 past mid. A zero den
    // means three equal heights, and mid stands.
    const NavFixed ratio = NavFixedDiv(NavFixedSubSat(hlo, hhi), den);
    at = mid + NavFixedRound(NavFixedMulIntSat(ratio, int32_t((mid - lo) >> 1)));
  }
  if (at < 0) at = 0;
  const uint32_t time = uint32_t(at);
  return {uint8_t(falling ? 1 : 0), time, NavPortHeightWith(ev, time)};
}

}  // namespace

NavPortEvent NavFindPortEvent(const NavPortModel& model, uint32_t t) {
  NavPortEvaluator ev;
  NavPortEvaluatorInit(ev, model);
  return PortFindWith(ev, t);
}

// Returns the number of events found. When the search ends early, the kind 6 entry is still
// written at out[found] but not counted.
int32_t NavPortEvents(const NavPortModel& model, uint32_t t, int32_t n, NavPortEvent* out) {
  NavPortEvaluator ev;
  NavPortEvaluatorInit(ev, model);
  int32_t found = 0;
  for (; found < n; ++found) {
    out[found] = PortFindWith(ev, t);
    if (out[found].Kind == 6) break;
    // The next search starts well past this turn, so that it is not found again and the new
    // direction is clear.
    t = out[found].Time + 10800u;
  }
  return found;
}

}  // namespace Orvane
