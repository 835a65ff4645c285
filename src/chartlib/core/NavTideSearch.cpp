/*
 * Finds the times of tide and stream events by stepping from a start time until a harmonic
 * function changes sign, then narrowing that bracket to a root. Each search first resets the
 * caller's NavSearchContext, which holds the station, the relative speeds and the terms that At
 * and NavRefineRoot renew as the time moves away from the last refresh. A search that runs out of
 * its window, the time range or the tables returns a "none" kind with the time it had reached. The
 * rotary event functions run the extreme searches repeatedly, keep the strongest of neighbouring
 * extremes and then assign it to flood or ebb. A context therefore serves one search at a time.
 */
#include "chartlib/core/NavTideSearch.h"

#include <cstdlib>

namespace Orvane {

namespace {

// In seconds: windows of 40 and 30 hours, a settling step of 10 minutes, and bracket steps of 3
// hours for tides and 1 hour for streams.
constexpr int64_t kTideWindow = 144000;
constexpr int64_t kStreamWindow = 108000;
constexpr uint32_t kSettleStep = 600;
constexpr uint32_t kTideStep = 10800;
constexpr uint32_t kStreamStep = 3600;
constexpr int64_t kLastTime = 0xFFFFFFFFll;
// Rotary events look for a stronger extreme a limited number of times.
constexpr int kRotaryRounds = 64;

// Station times are unsigned; windows are worked out in 64 bits and held to
// the unsigned range.
uint32_t Clamp(int64_t t) { return t < 0 ? 0u : t > kLastTime ? uint32_t(kLastTime) : uint32_t(t); }

void RefreshSingle(NavSearchContext& c, uint32_t t) {
  // OutOfTables is only ever set here and stays set until the next Start call, so a search can
  // test it after several evaluations.
  if (!NavSlopeTerms(*c.Set, t, c.Speeds[0], c.Terms[0], c.SlopeTerms[0])) c.OutOfTables = true;
}

void RefreshRotary(NavSearchContext& c, uint32_t t) {
  const NavRotaryStation& r = *c.Rotary;
  for (int k = 0; k < 2; ++k)
    if (!NavSlopeTerms(r.Sets[k], t, c.Speeds[k], c.Terms[k], c.SlopeTerms[k])) c.OutOfTables = true;
}

NavFixed Slope(NavSearchContext& c, uint32_t t) { return NavHarmonicSlope(*c.Set, c.SlopeTerms[0], t); }
NavFixed Value(NavSearchContext& c, uint32_t t) { return NavHarmonicValue(t, c.Terms[0], *c.Set); }
NavFixed RotarySlope(NavSearchContext& c, uint32_t t) {
  return NavRotarySlope(*c.Rotary, c.Terms, c.SlopeTerms, t);
}

// Evaluates f at t after refreshing when t is more than 1800 s from the
// last refresh.
NavFixed At(NavSearchContext& c, NavRefreshFn refresh, NavEvaluateFn f, uint32_t t) {
  // The difference is taken in 64 bits, since unsigned times would wrap when a search runs
  // backward.
  if (std::llabs(int64_t(t) - c.LastRefresh) > kNavRefreshInterval) {
    refresh(c, t);
    c.LastRefresh = t;
  }
  return f(c, t);
}

// Offset from the low end at which a straight line from fl to fh crosses zero: for 30, -10 and d =
// 60 it is 30 / 40 * 60 = 45. The two values must differ in sign, or the divisor can be zero.
uint32_t RegulaFalsi(NavFixed fl, NavFixed fh, uint32_t d) {
  return uint32_t(NavFixedRound(NavFixedMulIntSat(NavFixedDiv(fl, NavFixedSubSat(fl, fh)), int32_t(d))));
}

void StartSingle(NavSearchContext& c, const NavConstituentSet& set, uint32_t t) {
  c.Set = &set;
  c.Rotary = nullptr;
  c.OutOfTables = false;
  // The speeds must be set before the refresh, which takes them as input. Refreshing at t then
  // gives the first evaluation valid terms.
  NavRelativeSpeeds(set, NavFastestConstituent(set), c.Speeds[0]);
  RefreshSingle(c, t);
  c.LastRefresh = t;
}

void StartRotary(NavSearchContext& c, const NavRotaryStation& station, uint32_t t) {
  c.Rotary = &station;
  c.Set = nullptr;
  c.OutOfTables = false;
  // The reference is the faster of the two sets' fastest constituents.
  const uint32_t a = NavFastestConstituent(station.Sets[0]), b = NavFastestConstituent(station.Sets[1]);
  // A made-up set of the two winners lets NavFastestConstituent compare them. An empty set has no
  // winner, so the other set's one is then used directly.
  NavConstituentSet pair;
  pair.Count = 2;
  pair.Entries[0].Index = uint16_t(a);
  pair.Entries[1].Index = uint16_t(b);
  const uint32_t reference = station.Sets[1].Count == 0   ? a
                             : station.Sets[0].Count == 0 ? b
                                                          : NavFastestConstituent(pair);
  NavRelativeSpeeds(station.Sets[0], reference, c.Speeds[0]);
  NavRelativeSpeeds(station.Sets[1], reference, c.Speeds[1]);
  RefreshRotary(c, t);
  c.LastRefresh = t;
}

NavEventResult None(uint8_t kind, uint32_t t) { return {kind, t}; }

int32_t RotarySpeed(const NavRotaryStation& s, uint32_t t, int32_t& direction) {
  int32_t speed = 0;
  NavRotaryValueAt(s, t, direction, speed);
  return speed;
}

}  // namespace

// With the kinds that Classify gives, 0 is a maximum on the flood side, 1 one on the ebb side, 2 a
// minimum before flood and 3 a minimum before ebb. The stream running up to 0 or 3 is thus flood,
// and up to 1 or 2 ebb.
uint8_t NavStateForNextEvent(uint8_t kind) {
  if (kind == 0 || kind == 3) return kNavStateFlood;
  if (kind == 1 || kind == 2) return kNavStateEbb;
  return kNavStreamNone;
}

// Needs lo < hi with fl and fh, the values there, of opposite sign. The bracket keeps that sign
// change while it shrinks to 60 s or less, and a last interpolation gives the time. The caller
// must check OutOfTables afterwards, as a refresh in here can set it.
uint32_t NavRefineRoot(uint32_t lo, uint32_t hi, NavFixed fl, NavFixed fh, NavRefreshFn refresh,
                       NavEvaluateFn evaluate, NavSearchContext& c) {
  while (hi - lo > 60 && hi > lo) {
    const uint32_t d = hi - lo;
    const uint32_t x = RegulaFalsi(fl, fh, d);
    // One third midpoint and two thirds interpolation: d = 3600 and x = 900 give (1800 + 1800) / 3
    // = 1200. The midpoint's share keeps one end from standing still when the curve is far from
    // straight.
    uint32_t mid = lo + uint32_t((uint64_t(d >> 1) + 2ull * x) / 3);
    // Rounding or saturation may put the point on or outside an end; halving instead makes every
    // pass shrink the bracket.
    if (mid <= lo || mid >= hi) mid = lo + ((hi - lo) >> 1);
    if (std::llabs(int64_t(mid) - c.LastRefresh) > kNavRefreshInterval) {
      refresh(c, mid);
      c.LastRefresh = mid;
    }
    const NavFixed e = evaluate(c, mid);
    if (e == 0) return mid;
    if (NavSameSign(e, fl)) {
      lo = mid;
      fl = e;
    } else {
      hi = mid;
      fh = e;
    }
  }
  return lo + RegulaFalsi(fl, fh, hi - lo);
}

// The sign convention matters here: a positive slope value before the crossing leads to a low
// water, a negative one to a high. The backward search sees the slope after the event, so its test
// is the other way round.
NavEventResult NavFindTideEvent(const NavConstituentSet& set, uint32_t t0, NavSearchContext& c) {
  StartSingle(c, set, t0);
  const int64_t limit = int64_t(t0) + kTideWindow;
  int64_t t = t0;
  NavFixed ft = At(c, RefreshSingle, Slope, uint32_t(t));
  // A start right on an extreme has no sign to compare with, so the search moves on in 10-minute
  // steps until it has one.
  while (ft == 0 && t < limit) {
    t += kSettleStep;
    ft = At(c, RefreshSingle, Slope, Clamp(t));
  }
  int64_t next = t;
  NavFixed v = 0;
  while (t < limit && !c.OutOfTables) {
    // Two sign changes within one step would cancel out and be passed over. The limit applies to
    // the bracket's start: the last one can begin 39 hours after t0 and end at 42.
    next = t + kTideStep;
    if (next > kLastTime) return None(kNavTideNone, Clamp(t));
    v = At(c, RefreshSingle, Slope, uint32_t(next));
    if (v == 0) return {uint8_t(ft > 0 ? kNavTideLow : kNavTideHigh), uint32_t(next)};
    if (!NavSameSign(v, ft)) break;
    t = next;
    ft = v;
  }
  if (t >= limit || c.OutOfTables) return None(kNavTideNone, Clamp(t));
  const uint32_t root = NavRefineRoot(uint32_t(t), uint32_t(next), ft, v, RefreshSingle, Slope, c);
  if (c.OutOfTables) return None(kNavTideNone, Clamp(t));
  return {uint8_t(ft > 0 ? kNavTideLow : kNavTideHigh), root};
}

NavEventResult NavFindPrevTideEvent(const NavConstituentSet& set, uint32_t t0, NavSearchContext& c) {
  StartSingle(c, set, t0);
  const int64_t limit = int64_t(t0) - kTideWindow;
  int64_t t = t0;
  NavFixed ft = At(c, RefreshSingle, Slope, uint32_t(t));
  // The lower bound on t keeps the subtraction from going below zero.
  while (ft == 0 && t > limit && t >= kSettleStep) {
    t -= kSettleStep;
    ft = At(c, RefreshSingle, Slope, uint32_t(t));
  }
  int64_t prev = t;
  NavFixed v = 0;
  while (t > limit && !c.OutOfTables) {
    prev = t - kTideStep;
    if (prev < 0) return None(kNavTideNone, Clamp(t));
    v = At(c, RefreshSingle, Slope, uint32_t(prev));
    if (v == 0) return {uint8_t(ft <= 0 ? kNavTideLow : kNavTideHigh), uint32_t(prev)};
    if (!NavSameSign(v, ft)) break;
    t = prev;
    ft = v;
  }
  if (t <= limit || c.OutOfTables) return None(kNavTideNone, Clamp(t));
  // The bracket runs forward in time although the search runs back, so prev and its value go in as
  // the low end.
  const uint32_t root = NavRefineRoot(uint32_t(prev), uint32_t(t), v, ft, RefreshSingle, Slope, c);
  if (c.OutOfTables) return None(kNavTideNone, Clamp(t));
  return {uint8_t(ft <= 0 ? kNavTideLow : kNavTideHigh), root};
}

// Looks for whichever comes first in the hourly steps: a zero of the value, which is slack water,
// or a zero of the slope, which is a maximum stream.
NavEventResult NavFindStreamEvent(const NavConstituentSet& set, uint32_t t0, NavSearchContext& c) {
  StartSingle(c, set, t0);
  const int64_t limit30 = int64_t(t0) + kStreamWindow, limit40 = int64_t(t0) + kTideWindow;
  int64_t t = t0;
  // Slope needs no refresh check of its own, because At has just made the terms fit the same time.
  NavFixed vt = At(c, RefreshSingle, Value, uint32_t(t)), st = Slope(c, uint32_t(t));
  while ((vt == 0 || st == 0) && t < limit30) {
    t += kSettleStep;
    vt = At(c, RefreshSingle, Value, Clamp(t));
    st = Slope(c, Clamp(t));
  }
  int64_t next = t;
  bool valueChanged = false;
  NavFixed vn = 0, sn = 0;
  for (;;) {
    next = t + kStreamStep;
    if (next >= limit40 || next > kLastTime || c.OutOfTables) break;
    vn = At(c, RefreshSingle, Value, uint32_t(next));
    sn = Slope(c, uint32_t(next));
    if (vn == 0) return {uint8_t(kNavSlackBeforeFlood + (vt > 0 ? 1 : 0)), uint32_t(next)};
    // The value is tested before the slope, so when both change sign within the same hour the
    // slack is reported.
    if (!NavSameSign(vn, vt)) {
      valueChanged = true;
      break;
    }
    if (sn == 0) return {uint8_t(st > 0 ? kNavStreamMaxEbb : kNavStreamMaxFlood), uint32_t(next)};
    if (!NavSameSign(sn, st)) break;
    t = next;
    vt = vn;
    st = sn;
  }
  // A bracket found only after 30 hours is not used.
  if (t >= limit30 || next >= limit40 || next > kLastTime || c.OutOfTables)
    return None(kNavStreamNone, Clamp(t));
  if (!valueChanged) {
    const uint32_t root = NavRefineRoot(uint32_t(t), uint32_t(next), st, sn, RefreshSingle, Slope, c);
    if (c.OutOfTables) return None(kNavStreamNone, Clamp(t));
    return {uint8_t(st > 0 ? kNavStreamMaxEbb : kNavStreamMaxFlood), root};
  }
  const uint32_t root = NavRefineRoot(uint32_t(t), uint32_t(next), vt, vn, RefreshSingle, Value, c);
  if (c.OutOfTables) return None(kNavStreamNone, Clamp(t));
  return {uint8_t(kNavSlackBeforeFlood + (vt > 0 ? 1 : 0)), root};
}

// Returns kind 0 for a maximum of speed and 2 for a minimum; the flood or ebb side is left to
// Classify. A slope value at or below zero before the crossing means a maximum.
NavEventResult NavFindRotaryExtreme(const NavRotaryStation& station, uint32_t t0, NavSearchContext& c) {
  StartRotary(c, station, t0);
  const int64_t limit = int64_t(t0) + kStreamWindow;
  int64_t t = t0;
  NavFixed gt = At(c, RefreshRotary, RotarySlope, uint32_t(t));
  while (gt == 0 && t < limit) {
    t += kSettleStep;
    gt = At(c, RefreshRotary, RotarySlope, Clamp(t));
  }
  int64_t next = t;
  NavFixed gn = 0;
  while (t < limit && !c.OutOfTables) {
    next = t + kStreamStep;
    if (next > kLastTime) return None(kNavStreamNone, Clamp(t));
    gn = At(c, RefreshRotary, RotarySlope, uint32_t(next));
    if (gn == 0) return {uint8_t(gt <= 0 ? 0 : 2), uint32_t(next)};
    if (!NavSameSign(gn, gt)) break;
    t = next;
    gt = gn;
  }
  if (t >= limit || c.OutOfTables) return None(kNavStreamNone, Clamp(t));
  const uint32_t root = NavRefineRoot(uint32_t(t), uint32_t(next), gt, gn, RefreshRotary, RotarySlope, c);
  if (c.OutOfTables) return None(kNavStreamNone, Clamp(t));
  return {uint8_t(gt <= 0 ? 0 : 2), root};
}

NavEventResult NavFindPrevRotaryExtreme(const NavRotaryStation& station, uint32_t t0, NavSearchContext& c) {
  StartRotary(c, station, t0);
  const int64_t settle = int64_t(t0) - kStreamWindow, limit = int64_t(t0) - kTideWindow;
  int64_t t = t0;
  NavFixed gt = At(c, RefreshRotary, RotarySlope, uint32_t(t));
  // Settling may go back the full 30 hours, so it is done only where that cannot pass below time
  // 0.
  if (t0 >= kStreamWindow) {
    while (gt == 0 && t > settle) {
      t -= kSettleStep;
      gt = At(c, RefreshRotary, RotarySlope, uint32_t(t));
    }
  }
  int64_t prev = t;
  NavFixed gp = 0;
  while (t > limit && !c.OutOfTables) {
    prev = t - kStreamStep;
    if (prev < 0) return None(kNavStreamNone, Clamp(t));
    gp = At(c, RefreshRotary, RotarySlope, uint32_t(prev));
    // gt belongs to the later side of the event, so the kinds are swapped against the forward
    // search.
    if (gp == 0) return {uint8_t(gt <= 0 ? 2 : 0), uint32_t(prev)};
    if (!NavSameSign(gp, gt)) break;
    t = prev;
    gt = gp;
  }
  if (t <= limit || c.OutOfTables) return None(kNavStreamNone, Clamp(t));
  const uint32_t root = NavRefineRoot(uint32_t(prev), uint32_t(t), gp, gt, RefreshRotary, RotarySlope, c);
  if (c.OutOfTables) return None(kNavStreamNone, Clamp(t));
  return {uint8_t(gt <= 0 ? 2 : 0), root};
}

namespace {

// Turns kind 0 into 1, or 2 into 3, when the direction is on the ebb side. It reuses c for new
// searches, so the terms held for the event are lost.
NavRotaryEvent Classify(const NavRotaryStation& s, NavRotaryEvent e, NavSearchContext& c) {
  if (e.Kind == 0) {
    if (NavIsEbbDirection(e.Direction, s.FloodDirection, s.EbbDirection)) e.Kind = 1;
    return e;
  }
  // A minimum turns toward the side of the next maximum.
  uint32_t from = e.Time + kStreamStep;
  for (int round = 0; round < kRotaryRounds; ++round) {
    const NavEventResult next = NavFindRotaryExtreme(s, from, c);
    if (next.Kind == kNavStreamNone) break;
    // Further minima are skipped, since only a maximum has a direction to go by. If none is found,
    // the minimum keeps kind 2.
    if (next.Kind == 0) {
      int32_t direction = 0;
      RotarySpeed(s, next.Time, direction);
      if (NavIsEbbDirection(direction, s.FloodDirection, s.EbbDirection)) e.Kind = 3;
      break;
    }
    from = next.Time + kSettleStep;
  }
  return e;
}

// Extremes compete only within their own kind: a maximum must be faster and a minimum slower. On
// equal speeds the one found first stays.
bool Replaces(const NavRotaryEvent& candidate, uint8_t kind, int32_t speed) {
  return kind == candidate.Kind && (kind == 0 ? speed > candidate.Speed : speed < candidate.Speed);
}

}  // namespace

NavRotaryEvent NavNextRotaryEvent(const NavRotaryStation& s, uint32_t t, NavSearchContext& c) {
  // 11400 s is 3 hours plus one settling step, so the first search begins 3 hours before t: for t
  // = 20000, start is 8600 and the search starts at 9200. An extreme shortly before t can then
  // absorb a weaker one after it.
  uint32_t start = t >= 11400 ? t - 11400 : 0;
  for (int round = 0; round < kRotaryRounds; ++round) {
    const NavEventResult first = NavFindRotaryExtreme(s, start + kSettleStep, c);
    if (first.Kind == kNavStreamNone) return {kNavStreamNone, first.Time, 0, 0};
    NavRotaryEvent candidate{first.Kind, first.Time, 0, 0};
    candidate.Speed = RotarySpeed(s, candidate.Time, candidate.Direction);
    uint32_t from = candidate.Time + kSettleStep;
    for (int scan = 0; scan < kRotaryRounds; ++scan) {
      const NavEventResult e = NavFindRotaryExtreme(s, from, c);
      // The 3 hours count from the current candidate, so each replacement moves the window on.
      if (e.Kind == kNavStreamNone || int64_t(e.Time) > int64_t(candidate.Time) + kTideStep) break;
      int32_t direction = 0;
      const int32_t speed = RotarySpeed(s, e.Time, direction);
      if (Replaces(candidate, e.Kind, speed)) candidate = {e.Kind, e.Time, direction, speed};
      from = e.Time + kSettleStep;
    }
    // A candidate at or before t is not the next event; the following round starts from it.
    if (candidate.Time > t) return Classify(s, candidate, c);
    // Without progress the rounds would repeat the same search, so it ends here.
    if (candidate.Time <= start) return {kNavStreamNone, candidate.Time, 0, 0};
    start = candidate.Time;
  }
  return {kNavStreamNone, start, 0, 0};
}

NavRotaryEvent NavPrevRotaryEvent(const NavRotaryStation& s, uint32_t t, NavSearchContext& c) {
  // Mirror of the forward case: the first search begins 3 hours after t and works back.
  uint32_t start = Clamp(int64_t(t) + 11400);
  for (int round = 0; round < kRotaryRounds; ++round) {
    // Checked before the unsigned subtraction below, which would otherwise wrap to a far later
    // time.
    if (start < kSettleStep) return {kNavStreamNone, start, 0, 0};
    const NavEventResult first = NavFindPrevRotaryExtreme(s, start - kSettleStep, c);
    if (first.Kind == kNavStreamNone) return {kNavStreamNone, first.Time, 0, 0};
    NavRotaryEvent candidate{first.Kind, first.Time, 0, 0};
    candidate.Speed = RotarySpeed(s, candidate.Time, candidate.Direction);
    uint32_t from = candidate.Time;
    for (int scan = 0; scan < kRotaryRounds && from >= kSettleStep; ++scan) {
      const NavEventResult e = NavFindPrevRotaryExtreme(s, from - kSettleStep, c);
      if (e.Kind == kNavStreamNone || int64_t(e.Time) < int64_t(candidate.Time) - kTideStep) break;
      int32_t direction = 0;
      const int32_t speed = RotarySpeed(s, e.Time, direction);
      if (Replaces(candidate, e.Kind, speed)) candidate = {e.Kind, e.Time, direction, speed};
      from = e.Time;
    }
    // Only an event strictly before t counts; one at t itself becomes the start of the next round.
    if (candidate.Time < t) return Classify(s, candidate, c);
    if (candidate.Time >= start) return {kNavStreamNone, candidate.Time, 0, 0};
    start = candidate.Time;
  }
  return {kNavStreamNone, start, 0, 0};
}

}  // namespace Orvane
