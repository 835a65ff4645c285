/*
 * Predicts tides and streams at a secondary station by mapping each requested time back to the
 * reference station's time, evaluating the reference there and correcting the result. A series
 * call initialises an event ring for its flavour, fills it with NavRingBuild and then moves it
 * with NavRingAdvance. The offset and correction functions read the ring's position and its High
 * and Low, so the ring must stand at the right moment before they are called. NavRingAdvance moves
 * only forward, so a ring is advanced in ascending time order. Slacks of a stream are found as
 * roots of the corrected curve between two maxima.
 */
#include "chartlib/core/NavSecondary.h"

#include <cstdlib>
#include <memory>

#include "chartlib/core/NavMoonPhases.h"

namespace Orvane {

namespace {

constexpr int64_t kRingLastStationTime = 0xFFFFFFFFll;
constexpr int32_t kRingTurn = 21600;  // minutes of arc

// The ring reckons in 64 bits, the searches in 32. Clamping holds a step back from an early time
// at the start: 5000 - 10800 = -5800 becomes 0, where a plain cast would wrap to a far future
// time.
uint32_t RingClamp(int64_t t) {
  return t < 0 ? 0u : t > kRingLastStationTime ? uint32_t(kRingLastStationTime) : uint32_t(t);
}

int32_t RingClamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v); }

// NavFraction16 for 0 <= a, with a >= b answering the whole.
NavFixed RingFraction(int64_t a, int64_t b) {
  if (a <= 0 || b <= 0) return 0;
  if (a >= b) return kNavFixedOne;
  if (b > 0xFFFFFFFFll) {
    // Brought into 32 bits together; the ratio keeps 16 bits.
    while (b > 0xFFFFFFFFll) {
      a >>= 1;
      b >>= 1;
    }
  }
  return NavFixed(NavFraction16(uint32_t(a), uint32_t(b)));
}

// Counts slots onward from Current. As NavRingBuild first lays them out, with Current at 6, offset
// 5 is slot 11, the latest event, and offset 6 wraps to slot 0, the earliest. Offsets must not be
// negative, so one step back is written as + 11.
int32_t RingSlot(const NavEventRing& r, int32_t offset) { return (r.Current + offset) % 12; }

// The arc runs from b through growing angles to c, ends included. With b = 21000 and c = 600 it
// passes zero, so 100 lies on it and 5000 does not.
bool RingOnArc(int32_t d, int32_t b, int32_t c) { return c >= b ? (b <= d && d <= c) : !(c < d && d < b); }

NavRingEvent RingFromTide(const NavConstituentSet& set, NavEventResult e, bool stream) {
  NavRingEvent r;
  r.Time = e.Time;
  // Starts equal to the reference time because NavRingBuild runs NavRingLevels, which reads
  // Corrected, before any correction exists.
  r.Corrected = e.Time;
  r.Kind = e.Kind;
  if (e.Kind != kNavTideNone) {
    if (stream)
      NavCurrentValueAt(set, e.Time, r.Value);
    else
      NavTideValueAt(set, e.Time, r.Value);
  }
  return r;
}

NavRingEvent RingTideNext(NavEventRing& r, int64_t t) {
  return RingFromTide(*r.Tide->Reference, NavFindTideEvent(*r.Tide->Reference, RingClamp(t), r.Search),
                      false);
}
NavRingEvent RingTidePrevious(NavEventRing& r, int64_t t) {
  return RingFromTide(*r.Tide->Reference, NavFindPrevTideEvent(*r.Tide->Reference, RingClamp(t), r.Search),
                      false);
}
NavRingEvent RingStreamNext(NavEventRing& r, int64_t t) {
  return RingFromTide(*r.Stream->Reference, NavFindTideEvent(*r.Stream->Reference, RingClamp(t), r.Search),
                      true);
}
NavRingEvent RingStreamPrevious(NavEventRing& r, int64_t t) {
  return RingFromTide(*r.Stream->Reference,
                      NavFindPrevTideEvent(*r.Stream->Reference, RingClamp(t), r.Search), true);
}
NavRingEvent RingFromRotary(NavRotaryEvent e) {
  NavRingEvent r;
  r.Time = e.Time;
  r.Corrected = e.Time;
  r.Kind = e.Kind;
  r.Value = e.Speed;
  r.Direction = e.Direction;
  return r;
}
NavRingEvent RingRotaryNext(NavEventRing& r, int64_t t) {
  return RingFromRotary(NavNextRotaryEvent(*r.Stream->Rotary, RingClamp(t), r.Search));
}
NavRingEvent RingRotaryPrevious(NavEventRing& r, int64_t t) {
  return RingFromRotary(NavPrevRotaryEvent(*r.Stream->Rotary, RingClamp(t), r.Search));
}
bool RingTideNone(int32_t kind) { return kind == kNavTideNone; }
bool RingRotaryNone(int32_t kind) { return kind == kNavStreamNone; }

// The correction reads High and Low, so NavRingLevels must have run before. An event is corrected
// once and not revisited when the levels change later.
void RingCorrect(NavEventRing& r, NavRingEvent& e) { e.Corrected = e.Time + r.Operations->Correction(r, e); }

void RingFinish(NavEventRing& r) {
  if (r.Operations->Finish != nullptr) r.Operations->Finish(r);
}

int32_t RingSlackAverage(const NavStreamCorrections& c) {
  return int32_t((int64_t(c.SlackBeforeEbbDifference) + c.SlackBeforeFloodDifference) / 2);
}

}  // namespace

const NavRingOperations kNavTideRing{RingTideNext, RingTidePrevious, RingTideNone, NavTideTimeCorrection,
                                     nullptr};
const NavRingOperations kNavStreamRing{RingStreamNext, RingStreamPrevious, RingTideNone,
                                       NavStreamTimeCorrection, NavLocateSlack};
const NavRingOperations kNavRotaryRing{RingRotaryNext, RingRotaryPrevious, RingRotaryNone,
                                       NavRotaryTimeCorrection, nullptr};

// Keeps the address of the corrections, not a copy, so they must outlive the ring. Step is how far
// beyond a found event the next search begins: three hours here, one hour for both stream
// flavours.
void NavRingInitTide(NavEventRing& r, const NavTideCorrections& c) {
  r.Operations = &kNavTideRing;
  r.Tide = &c;
  r.Stream = nullptr;
  r.Step = 10800;
}

void NavRingInitStream(NavEventRing& r, const NavStreamCorrections& c) {
  r.Operations = &kNavStreamRing;
  r.Stream = &c;
  r.Tide = nullptr;
  r.Step = 3600;
}

void NavRingInitRotary(NavEventRing& r, const NavStreamCorrections& c) {
  r.Operations = &kNavRotaryRing;
  r.Stream = &c;
  r.Tide = nullptr;
  r.Step = 3600;
}

int32_t NavLerp(int32_t x, int32_t y, NavFixed w) {
  return RingClamp32(int64_t(y) + NavFixedRound(NavFixedMulIntSat(w, RingClamp32(int64_t(x) - y))));
}

// Turns from a to c through growing angles, even where the other way round is shorter. For a =
// 21000, c = 600 and half weight, c becomes 22200 and the blend 21600, which the last step brings
// back to 0.
int32_t NavAngularBlend(int32_t a, int32_t c, NavFixed w) {
  if (c < a) c += kRingTurn;
  int32_t r = c - NavFixedRound(NavFixedMulIntSat(w, c - a));
  if (r >= kRingTurn) r -= kRingTurn;
  return r;
}

// Each side of zero is scaled by its own extreme, so uneven highs and lows both use their full
// half of the range. With High 2000 and Low -1000, a value of 1000 gives 1/2 + 1/4 = 3/4 and -500
// gives 1/2 - 1/4 = 1/4. The two early returns also keep the divisors below positive.
NavFixed NavLevelWeight(int32_t a, const NavEventRing& r) {
  if (a >= r.High) return kNavFixedOne;
  if (a <= r.Low) return 0;
  if (a >= 0) return kNavFixedOne / 2 + RingFraction(a, 2 * int64_t(r.High));
  const NavFixed w = kNavFixedOne / 2 - RingFraction(-int64_t(a), -2 * int64_t(r.Low));
  return w < 0 ? 0 : w;
}

NavFixed NavSpeedWeight(int32_t a, const NavEventRing& r) {
  if (a <= r.Low) return 0;
  if (a >= r.High) return kNavFixedOne;
  if (r.Low >= r.High) return kNavFixedOne / 2;
  return RingFraction(int64_t(a) - r.Low, int64_t(r.High) - r.Low);
}

void NavRingLevels(NavEventRing& r, int64_t t) {
  r.High = r.Low = r.Slots[RingSlot(r, 7)].Value;
  // Offsets 7 to 16 cover ten slots. The two left over, at offsets 5 and 6, count only where they
  // exceed the range of these ten, and then in a share that depends on t.
  for (int32_t i = 7; i <= 16; ++i) {
    const int32_t v = r.Slots[RingSlot(r, i)].Value;
    if (v > r.High) r.High = v;
    if (v < r.Low) r.Low = v;
  }
  const int64_t c = r.Slots[r.Current].Corrected, p = r.Slots[r.Previous].Corrected;
  const NavFixed l = c == p ? kNavFixedOne / 2 : RingFraction(c - t, c - p);
  const int32_t m = r.Slots[RingSlot(r, 6)].Value;
  if (m > r.High) r.High = NavLerp(r.High, m, l);
  if (m < r.Low) r.Low = NavLerp(r.Low, m, l);
  const int32_t w = r.Slots[RingSlot(r, 5)].Value;
  if (w > r.High) r.High = NavLerp(w, r.High, l);
  if (w < r.Low) r.Low = NavLerp(w, r.Low, l);
}

int32_t NavTideTimeCorrection(const NavEventRing& r, const NavRingEvent& e) {
  return NavLerp(r.Tide->HighTimeDifference, r.Tide->LowTimeDifference, NavLevelWeight(e.Value, r));
}

int32_t NavStreamTimeCorrection(const NavEventRing& r, const NavRingEvent& e) {
  const NavStreamCorrections& s = *r.Stream;
  const bool flood = e.Kind == kNavStreamMaxFlood;
  const int64_t a = flood ? int64_t(e.Value) : -int64_t(e.Value);
  const int32_t difference = flood ? s.FloodTimeDifference : s.EbbTimeDifference;
  const int64_t c = flood ? int64_t(r.High) : -int64_t(r.Low);
  // Returning here also covers a zero or negative c for a non-negative a, so the fraction below
  // has a positive divisor.
  if (a >= c) return difference;
  const int32_t d = RingSlackAverage(s);
  if (a < 0) return d;
  // A flood of 500 against High 2000, with 1200 s for flood and a slack average of 600 s, gives
  // 600 + 600 / 4 = 750 s.
  return NavLerp(difference, d, RingFraction(a, c));
}

int32_t NavRotaryTimeCorrection(const NavEventRing& r, const NavRingEvent& e) {
  const NavStreamCorrections& s = *r.Stream;
  const NavFixed w = NavSpeedWeight(e.Value, r);
  const int32_t d = RingSlackAverage(s);
  const int32_t mean = int32_t((int64_t(s.EbbTimeDifference) + s.FloodTimeDifference) / 2);
  // Kinds 0 and 1 move from the slack average towards the flood or ebb difference as the speed
  // rises. Kinds 2 and 3 run the other way: the slower the event, the more it takes of its own
  // slack difference, and a fast one gets the mean.
  switch (e.Kind) {
    case 0: return NavLerp(s.FloodTimeDifference, d, w);
    case 1: return NavLerp(s.EbbTimeDifference, d, w);
    case 2: return NavLerp(mean, s.SlackBeforeFloodDifference, w);
    case 3: return NavLerp(mean, s.SlackBeforeEbbDifference, w);
    default: return mean;
  }
}

// Cuts the interval between Previous and Current at the slack, so that the slack's own time
// difference can apply. Both slots must already be corrected, since the fallback averages their
// Corrected times.
void NavLocateSlack(NavEventRing& r) {
  const NavRingEvent& p = r.Slots[r.Previous];
  const NavRingEvent& c = r.Slots[r.Current];
  const NavEventResult e = NavFindStreamEvent(*r.Stream->Reference, RingClamp(p.Time + 300), r.Search);
  if (e.Kind == kNavSlackBeforeFlood || e.Kind == kNavSlackBeforeEbb) {
    r.Slack = e.Time;
    r.CorrectedSlack =
        int64_t(e.Time) + (e.Kind == kNavSlackBeforeFlood ? r.Stream->SlackBeforeFloodDifference
                                                          : r.Stream->SlackBeforeEbbDifference);
    return;
  }
  // No slack was found, so the interval is halved on both time scales: events at 0 and 20000,
  // corrected to 600 and 20200, give 10000 and 10400.
  r.Slack = (p.Time + c.Time) / 2;
  r.CorrectedSlack = (p.Corrected + c.Corrected) / 2;
}

void NavRingBuild(NavEventRing& r, int64_t t) {
  r.Current = 6;
  r.Previous = 5;
  r.Stopped = false;
  r.HasOffset = false;
  int64_t x = t;
  for (int32_t s = 5; s >= 0; --s) {
    r.Slots[s] = r.Operations->Previous(r, x);
    x = r.Slots[s].Time - r.Step;
  }
  // Continues from slot 5 rather than from t, so each forward search is chained to the event
  // before it.
  x = r.Slots[5].Time + r.Step;
  for (int32_t s = 6; s < 12; ++s) {
    r.Slots[s] = r.Operations->Next(r, x);
    x = r.Slots[s].Time + r.Step;
  }
  while (r.Slots[r.Current].Corrected < t && r.Current < 11) ++r.Current;
  r.Previous = (r.Current + 11) % 12;
  // The order matters. Corrections need High and Low, and those need a position, which so far
  // rests on uncorrected times. Once all slots are corrected that position may be wrong, so
  // Current is moved back where needed, and the closing NavRingAdvance moves it forward.
  NavRingLevels(r, t);
  for (NavRingEvent& e : r.Slots) RingCorrect(r, e);
  while (r.Current > 1 && t < r.Slots[r.Current - 1].Corrected) --r.Current;
  r.Previous = (r.Current + 11) % 12;
  // NavRingAdvance runs this step only when it moves, so a ring already in place would otherwise
  // have no slack located.
  RingFinish(r);
  NavRingAdvance(r, t);
}

void NavRingAdvance(NavEventRing& r, int64_t t) {
  while (r.Slots[r.Current].Corrected < t) {
    const NavRingEvent& newest = r.Slots[RingSlot(r, 5)];
    // With no further event to bring in, the ring stays put and its levels are not refreshed.
    // Current may then still lie before t, which is how RingNextOutput recognises the end.
    if (r.Operations->IsNone(newest.Kind)) {
      r.Stopped = true;
      return;
    }
    // The slot written here is six ahead of Current and becomes five ahead once Current moves,
    // which is why it is corrected only afterwards. From Current 6, slot 0 is written and then
    // reached as (7 + 5) % 12.
    r.Slots[RingSlot(r, 6)] = r.Operations->Next(r, newest.Time + r.Step);
    r.Previous = r.Current;
    r.Current = (r.Current + 1) % 12;
    RingCorrect(r, r.Slots[RingSlot(r, 5)]);
    RingFinish(r);
  }
  // Needed even when nothing moved, because the share of the outer slots depends on t itself.
  NavRingLevels(r, t);
}

namespace {

// t less the reference time mapped from the corrected times between two
// events. Where the corrected times meet or cross the mapping is undefined
// and the offset last found holds. The product of two time spans needs 64
// bits: a ring that stops advancing leaves t far beyond its events.
int64_t RingOffset(NavEventRing& r, int64_t t, int64_t p, int64_t cp, int64_t c, int64_t cc) {
  if (cc <= cp) {
    if (!r.HasOffset) {
      r.LastOffset = cp - p;
      r.HasOffset = true;
    }
    return r.LastOffset;
  }
  // With reference events at 0 and 20000 corrected to 600 and 21000, t = 10800 maps to 10200 *
  // 20000 / 20400 = 10000, an offset of 800.
  const __int128 product = static_cast<__int128>(t - cp) * (c - p);
  const int64_t mapped = p + int64_t(product / (cc - cp));
  r.LastOffset = t - mapped;
  r.HasOffset = true;
  return r.LastOffset;
}

}  // namespace

int64_t NavRingTimeOffset(NavEventRing& r, int64_t t) {
  const NavRingEvent &p = r.Slots[r.Previous], &c = r.Slots[r.Current];
  return RingOffset(r, t, p.Time, p.Corrected, c.Time, c.Corrected);
}

int64_t NavRingStreamTimeOffset(NavEventRing& r, int64_t t) {
  const NavRingEvent &p = r.Slots[r.Previous], &c = r.Slots[r.Current];
  // Both mappings take CorrectedSlack to Slack, so the two halves join there as long as neither
  // has collapsed.
  if (t < r.CorrectedSlack) return RingOffset(r, t, p.Time, p.Corrected, r.Slack, r.CorrectedSlack);
  return RingOffset(r, t, r.Slack, r.CorrectedSlack, c.Time, c.Corrected);
}

// The weight comes from the uncorrected reference height, because High and Low are held on that
// scale.
NavValueCorrection NavTideHeightCorrection(int32_t h, const NavEventRing& r, const NavTideCorrections& c) {
  const NavFixed w = NavLevelWeight(h, r);
  return {NavLerp(c.HighHeightDifference, c.LowHeightDifference, w),
          NavFixedAddSat(c.LowRatio, NavFixedMul(w, NavFixedSubSat(c.HighRatio, c.LowRatio)))};
}

NavValueCorrection NavStreamCorrection(int32_t v, const NavEventRing& r, const NavStreamCorrections& c) {
  const NavFixed w = NavLevelWeight(v, r);
  return {NavLerp(c.FloodSpeedDifference, c.EbbSpeedDifference, w),
          NavFixedAddSat(c.EbbRatio, NavFixedMul(w, NavFixedSubSat(c.FloodRatio, c.EbbRatio)))};
}

NavValueCorrection NavRotarySpeedCorrection(int32_t speed, const NavEventRing& r,
                                            const NavStreamCorrections& c) {
  const NavFixed w = NavSpeedWeight(speed, r);
  // The speed weight does not tell flood from ebb, so the coming event picks the side: kinds 0 and
  // 3 lean to the flood figures, 1 and 2 to the ebb. A speed weight of one half makes m 3/4 or
  // 1/4.
  const int32_t kind = r.Slots[r.Current].Kind;
  NavFixed m = kNavFixedOne / 2;
  if (kind == 1 || kind == 2) m = kNavFixedOne / 2 - NavDivRound(w, 2);
  if (kind == 0 || kind == 3) m = kNavFixedOne / 2 + NavDivRound(w, 2);
  return {NavLerp(c.FloodSpeedDifference, c.EbbSpeedDifference, m),
          NavFixedAddSat(c.EbbRatio, NavFixedMul(m, NavFixedSubSat(c.FloodRatio, c.EbbRatio)))};
}

// The ratio is applied before the difference: 2000 at a ratio of one half, plus 100, gives 1100.
int32_t NavApplyCorrection(int32_t value, NavValueCorrection c) {
  return RingClamp32(int64_t(NavFixedRound(NavFixedMulIntSat(c.Ratio, value))) + c.Difference);
}

int32_t NavRotaryDirection(const NavEventRing& r, int32_t f, int32_t e, int32_t a) {
  int32_t taken = r.Current;
  if (r.Slots[taken].Kind == 2 || r.Slots[taken].Kind == 3) taken = (taken + 1) % 12;
  const NavRingEvent &c = r.Slots[taken], &p = r.Slots[r.Previous];
  if (r.Operations->IsNone(c.Kind) || r.Operations->IsNone(p.Kind)) return 10800;
  const auto norm = [](int32_t d) { return ((d % kRingTurn) + kRingTurn) % kRingTurn; };
  a = norm(a);
  const int32_t b0 = norm(p.Direction), c0 = norm(c.Direction);
  // The two event directions cut the circle into two arcs, and lo and hi bound the one holding a.
  // For directions 20000 and 400 with a = 21000, hi becomes 22000 and g one half.
  const bool inside = RingOnArc(a, b0, c0);
  const int32_t lo = inside ? b0 : c0;
  int32_t hi = inside ? c0 : b0;
  if (lo >= hi) hi += kRingTurn;
  const int32_t a1 = a < lo ? a + kRingTurn : a;
  const NavFixed g = RingFraction(hi - a1, hi - lo);
  f = norm(f);
  e = norm(e);
  // The station direction that belongs to hi is passed second, since g is 0 there. In the example
  // above, with c of kind 0, f = 0 and e = 10800 give 21600 - 5400 = 16200.
  if ((inside && c.Kind == 0) || (!inside && c.Kind != 0)) return NavAngularBlend(e, f, g);
  return NavAngularBlend(f, e, g);
}

// ---- Series ----

namespace {

// The reference's terms at tau, refreshed when tau moved more than 1800 s.
struct RingReferenceTerms {
  NavStationTerms Terms[2];
  int64_t Last = 0;
  bool Fresh = false;
  bool Inside = true;

  // Last is the time of the last refresh, not of the last use, so small steps cannot add up
  // unnoticed. Inside stays false once cleared: one refresh outside the tables marks the whole
  // series, though its samples are still written.
  void Refresh(const NavConstituentSet& set, int64_t tau) {
    if (Fresh && std::llabs(tau - Last) <= kNavRefreshInterval) return;
    if (!NavRefreshTerms(set, RingClamp(tau), Terms[0])) Inside = false;
    Last = tau;
    Fresh = true;
  }
  void RefreshRotary(const NavRotaryStation& s, int64_t tau) {
    if (Fresh && std::llabs(tau - Last) <= kNavRefreshInterval) return;
    if (!NavRotaryRefresh(s, RingClamp(tau), Terms)) Inside = false;
    Last = tau;
    Fresh = true;
  }
};

int32_t RingTideAt(NavEventRing& ring, RingReferenceTerms& terms, const NavTideCorrections& c, int64_t t) {
  // Comes first because the time offset and the height correction both read the ring's position
  // and levels.
  NavRingAdvance(ring, t);
  const int64_t tau = t - NavRingTimeOffset(ring, t);
  terms.Refresh(*c.Reference, tau);
  const int32_t h = NavFixedRound(NavHarmonicHeight(*c.Reference, terms.Terms[0], RingClamp(tau)));
  return NavApplyCorrection(h, NavTideHeightCorrection(h, ring, c));
}

// The corrected stream at t with the ring as it stands.
int32_t RingStreamAt(NavEventRing& ring, RingReferenceTerms& terms, const NavStreamCorrections& c,
                     int64_t t) {
  const int64_t tau = t - NavRingStreamTimeOffset(ring, t);
  terms.Refresh(*c.Reference, tau);
  const int32_t v = NavFixedRound(NavHarmonicValue(RingClamp(tau), terms.Terms[0], *c.Reference));
  return NavApplyCorrection(v, NavStreamCorrection(v, ring, c));
}

}  // namespace

uint32_t NavSecondaryTideSamples(const NavTideCorrections& c, uint32_t t, uint32_t step, int32_t count,
                                 int32_t* out) {
  if (c.Reference == nullptr) return kNavValueMissing;
  auto ring = std::make_unique<NavEventRing>();
  NavRingInitTide(*ring, c);
  NavRingBuild(*ring, t);
  RingReferenceTerms terms;
  // Sample times are formed in 64 bits, so a long series does not wrap at the 32-bit limit.
  for (int32_t i = 0; i < count; ++i) out[i] = RingTideAt(*ring, terms, c, int64_t(t) + int64_t(i) * step);
  return terms.Inside ? kNavPredictionOk : kNavBeyondNodalTables;
}

uint32_t NavSecondaryStreamSamples(const NavStreamCorrections& c, uint32_t t, uint32_t step, int32_t count,
                                   int32_t* out) {
  if (c.Reference == nullptr) return kNavValueMissing;
  auto ring = std::make_unique<NavEventRing>();
  NavRingInitStream(*ring, c);
  NavRingBuild(*ring, t);
  RingReferenceTerms terms;
  for (int32_t i = 0; i < count; ++i) {
    const int64_t ti = int64_t(t) + int64_t(i) * step;
    // RingStreamAt leaves the ring where it is, so it has to be moved here for each sample.
    NavRingAdvance(*ring, ti);
    out[i] = RingStreamAt(*ring, terms, c, ti);
  }
  return terms.Inside ? kNavPredictionOk : kNavBeyondNodalTables;
}

uint32_t NavSecondaryRotarySamples(const NavStreamCorrections& c, uint32_t t, uint32_t step, int32_t count,
                                   int32_t* out) {
  if (c.Rotary == nullptr) return kNavValueMissing;
  auto ring = std::make_unique<NavEventRing>();
  NavRingInitRotary(*ring, c);
  NavRingBuild(*ring, t);
  RingReferenceTerms terms;
  for (int32_t i = 0; i < count; ++i) {
    const int64_t ti = int64_t(t) + int64_t(i) * step;
    NavRingAdvance(*ring, ti);
    const int64_t tau = ti - NavRingTimeOffset(*ring, ti);
    terms.RefreshRotary(*c.Rotary, tau);
    int32_t direction = 0, speed = 0;
    NavRotaryFromTerms(*c.Rotary, terms.Terms, RingClamp(tau), direction, speed);
    // Each sample takes three places, so out needs room for 3 * count values.
    out[3 * i] = NavRotaryDirection(*ring, c.FloodDirection, c.EbbDirection, direction);
    out[3 * i + 1] = NavApplyCorrection(speed, NavRotarySpeedCorrection(speed, *ring, c));
    out[3 * i + 2] = NavStateForNextEvent(uint8_t(ring->Slots[ring->Current].Kind));
  }
  return terms.Inside ? kNavPredictionOk : kNavBeyondNodalTables;
}

namespace {

// Steps the ring from event to event: false when the reference has no
// further event or the ring has stopped short of it.
bool RingNextOutput(NavEventRing& r, int64_t& at, NavRingEvent& e) {
  NavRingAdvance(r, at);
  e = r.Slots[r.Current];
  if (r.Operations->IsNone(e.Kind) || e.Corrected < at) return false;
  // An equal time does not move the ring off the event. This call refreshes High and Low for the
  // event's own moment, before the caller corrects its value.
  NavRingAdvance(r, e.Corrected);
  // An event whose corrected time falls less than Step after this one is passed over by the next
  // call.
  at = e.Corrected + r.Step;
  return true;
}

}  // namespace

int32_t NavSecondaryTideEvents(const NavTideCorrections& c, uint32_t t, int32_t n, NavSecondaryEvent* out) {
  if (c.Reference == nullptr) return 0;
  auto ring = std::make_unique<NavEventRing>();
  NavRingInitTide(*ring, c);
  NavRingBuild(*ring, t);
  int64_t at = t;
  int32_t found = 0;
  NavRingEvent e;
  while (found < n && RingNextOutput(*ring, at, e))
    out[found++] = {uint8_t(e.Kind), e.Corrected,
                    NavApplyCorrection(e.Value, NavTideHeightCorrection(e.Value, *ring, c)), 0};
  return found;
}

int32_t NavSecondaryRotaryEvents(const NavStreamCorrections& c, uint32_t t, int32_t n,
                                 NavSecondaryEvent* out) {
  if (c.Rotary == nullptr) return 0;
  auto ring = std::make_unique<NavEventRing>();
  NavRingInitRotary(*ring, c);
  NavRingBuild(*ring, t);
  int64_t at = t;
  int32_t found = 0;
  NavRingEvent e;
  while (found < n && RingNextOutput(*ring, at, e)) {
    out[found++] = {uint8_t(e.Kind), e.Corrected,
                    NavApplyCorrection(e.Value, NavRotarySpeedCorrection(e.Value, *ring, c)),
                    NavRotaryDirection(*ring, c.FloodDirection, c.EbbDirection, e.Direction)};
  }
  return found;
}

namespace {

// The slack search evaluates the corrected stream, every value whole (the
// bracket's ends and the points inside at one scale).
struct RingSlackSearch : NavSearchContext {
  NavEventRing* Ring = nullptr;
  const NavStreamCorrections* Corrections = nullptr;
  RingReferenceTerms* Terms = nullptr;
};

// Nothing to do here: RingStreamAt refreshes the terms itself, judged by reference time.
void RingNoRefresh(NavSearchContext&, uint32_t) {}

// Evaluates without advancing the ring, since a step forward could not be undone for a later probe
// at an earlier time.
NavFixed RingCorrectedStream(NavSearchContext& context, uint32_t t) {
  RingSlackSearch& s = static_cast<RingSlackSearch&>(context);
  return RingStreamAt(*s.Ring, *s.Terms, *s.Corrections, t);
}

}  // namespace

int32_t NavSecondaryStreamEvents(const NavStreamCorrections& c, uint32_t t, int32_t n,
                                 NavSecondaryEvent* out) {
  if (c.Reference == nullptr) return 0;
  auto ring = std::make_unique<NavEventRing>();
  NavRingInitStream(*ring, c);
  NavRingBuild(*ring, t);
  RingReferenceTerms terms;
  auto search = std::make_unique<RingSlackSearch>();
  search->Ring = ring.get();
  search->Corrections = &c;
  search->Terms = &terms;
  int64_t previousTime = t;
  // Opens the first bracket, so a slack between t and the first maximum is found too. It must be
  // taken before RingNextOutput moves the ring away from t.
  int32_t previousValue = RingStreamAt(*ring, terms, c, t);
  int64_t at = t;
  int32_t found = 0;
  NavRingEvent e;
  while (found < n && RingNextOutput(*ring, at, e)) {
    const bool maximum = e.Kind == kNavStreamMaxFlood || e.Kind == kNavStreamMaxEbb;
    const int32_t value = maximum ? NavApplyCorrection(e.Value, NavStreamCorrection(e.Value, *ring, c)) : 0;
    const NavSecondaryEvent event{maximum ? uint8_t(e.Kind) : kNavStreamNone, e.Corrected, value, 0};
    // The test uses corrected values, because a correction can change a sign: a weak flood of 50
    // with a difference of -80 at ratio 1 ends at -30, and no slack is reported between it and an
    // ebb.
    if (maximum && !NavSameSign(value, previousValue) && e.Corrected > previousTime) {
      const uint32_t slack = NavRefineRoot(RingClamp(previousTime), RingClamp(e.Corrected), previousValue,
                                           value, RingNoRefresh, RingCorrectedStream, *search);
      out[found++] = {uint8_t(e.Kind == kNavStreamMaxFlood ? kNavSlackBeforeFlood : kNavSlackBeforeEbb),
                      slack, 0, 0};
      // The slack took the last free place, so the maximum is left out instead of being written
      // past n.
      if (found == n) break;
    }
    out[found++] = event;
    previousTime = e.Corrected;
    previousValue = value;
  }
  return found;
}

}  // namespace Orvane
