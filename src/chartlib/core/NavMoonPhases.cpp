/*
 * Times of the moon's quarter phases, and the two tide lookups built on them. A quarter is a
 * number k counted from the first tabulated one; its time is an even step per quarter, a sine
 * correction and a residual from a table, in seconds from kNavEngineEpoch. The searches estimate k
 * by division, start a little to one side and walk to the exact quarter. The tide functions turn
 * packed dates into seconds, run these searches and report a result code, so a time outside the
 * table comes back as a code.
 */
#include "chartlib/core/NavMoonPhases.h"

#include <cmath>
#include <cstdlib>

#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavFixed.h"
#include "chartlib/core/NavPackedDate.h"

namespace Orvane {

namespace {

constexpr int64_t kMoonFirstEstimate = 483638;
constexpr int64_t kMoonQuarterSeconds = 637861;
// 2000-02-01 00:00 in engine seconds: the earliest date the tide services take.
constexpr int64_t kMoonFirstServiceDay = 31 * 86400;

// Whole quarters since the first estimate: s = 1759360 gives (1759360 - 483638) / 637861 = 2.
// Earlier times give 0, never a negative index.
int64_t MoonFirstEstimate(int64_t s) {
  return s >= kMoonFirstEstimate ? (s - kMoonFirstEstimate) / kMoonQuarterSeconds : 0;
}

NavMoonPhase MoonPhase(int32_t k) { return {true, NavMoonQuarterTime(k) + kNavEngineEpoch, k % 4}; }

}  // namespace

// k indexes kNavMoonResiduals unchecked, so both searches keep it within 0 to kNavMoonQuarterCount
// - 1 before calling.
int64_t NavMoonQuarterTime(int32_t k) {
  const int32_t angle = NavFixedAddSat(36694, NavFixedMulIntSat(17559, k));
  const int32_t wobble = NavFixedRound(NavFixedMul(122055819, NavFixedSin(angle)));
  return int64_t(637861) * k - 24 * int64_t(wobble) + kMoonFirstEstimate + kNavMoonResiduals[k];
}

NavMoonPhase NavNextMoonPhase(int64_t t) {
  const int64_t s = t - kNavEngineEpoch;
  const int64_t k0 = MoonFirstEstimate(s);
  // Compared while still 64 bits wide, so that a far date cannot wrap in the narrowing below.
  if (k0 >= kNavMoonQuarterCount) return {};
  // Starts one quarter early because the correction moves real times off the even step. The walk
  // stops at the first time strictly after s, so a phase's own time yields the following phase,
  // which MoonSpring relies on.
  int32_t k = int32_t(k0 == 0 ? 0 : k0 - 1);
  while (k < kNavMoonQuarterCount && NavMoonQuarterTime(k) <= s) ++k;
  // Past the last quarter nothing is tabulated.
  if (k >= kNavMoonQuarterCount) return {};
  return MoonPhase(k);
}

NavMoonPhase NavPrevMoonPhase(int64_t t) {
  const int64_t s = t - kNavEngineEpoch;
  int64_t k = MoonFirstEstimate(s) + 2;
  // A time past the table still finds the last tabulated quarter; only a time at or before the
  // first one finds nothing.
  if (k > kNavMoonQuarterCount - 1) k = kNavMoonQuarterCount - 1;
  while (k >= 0 && NavMoonQuarterTime(int32_t(k)) >= s) --k;
  if (k < 0) return {};
  return MoonPhase(int32_t(k));
}

uint32_t NavMoonPhaseNear(int32_t zone, int32_t date, int32_t time, int32_t direction, int32_t& phaseDate,
                          int32_t& phaseTime, int32_t& phase) {
  NavDateTimePair pair;
  if (!NavCheckDateTimePair(date, time, pair)) return kNavDateConversionFailed;
  int64_t seconds = 0;
  if (NavPackedToSeconds(zone, date, time, seconds) != 0) return kNavDateConversionFailed;
  if (seconds + zone - kNavEngineEpoch < kMoonFirstServiceDay) return kNavDateBeforeTables;
  // A direction of zero searches forward, like a positive one.
  const NavMoonPhase p = direction >= 0 ? NavNextMoonPhase(seconds) : NavPrevMoonPhase(seconds);
  if (!p.Found) return kNavBeyondNodalTables;
  if (NavSecondsToPacked(zone, p.Time, phaseDate, phaseTime) != 0) return kNavDateConversionFailed;
  phase = p.Phase;
  return kNavPredictionOk;
}

namespace {

// The new or full moon at or beyond a phase, stepping one quarter on.
NavMoonPhase MoonSpring(NavMoonPhase p, bool forward) {
  // Phases count 0 to 3 in turn, so one step from an odd one lands on an even one: 1 goes forward
  // to 2 or back to 0.
  if (!p.Found || p.Phase % 2 == 0) return p;
  return forward ? NavNextMoonPhase(p.Time) : NavPrevMoonPhase(p.Time);
}

// Rounds up to whole days: 1 and 86400 seconds give 1, 86401 gives 2. The negative branch
// truncates toward zero, which is also up.
int64_t MoonCeilDays(int64_t seconds) {
  return seconds >= 0 ? (seconds + 86399) / 86400 : -((-seconds) / 86400);
}

}  // namespace

// values[0] holds the age in days and the slots from 1 on hold the candidates; value is written
// only on success.
uint32_t NavAgeOfTideValue(int32_t zone, int32_t date, int32_t time, const float* values, int32_t count,
                           float& value) {
  int64_t s = 0;
  if (NavPackedToSeconds(zone, date, time, s) != 0) return kNavDateConversionFailed;
  const NavMoonPhase p = MoonSpring(NavPrevMoonPhase(s), false);
  const NavMoonPhase n = MoonSpring(NavNextMoonPhase(s), true);
  if (!p.Found || !n.Found) return kNavBeyondNodalTables;
  if (count < 1 || !std::isfinite(values[0])) return kNavValueMissing;
  const int64_t d1 = MoonCeilDays(s - p.Time), d2 = MoonCeilDays(n.Time - s);
  // The age is a few days; anything beyond a year selects nothing sensible.
  const float ageDays = values[0];
  if (std::fabs(ageDays) > 366.0f) return kNavValueMissing;
  const int64_t a = int64_t(ageDays);
  // Distance in days from the aged spring, taking the nearer of the two. With d1 = 5, d2 = 10 and
  // an age of 2 it is min(3, 12) = 3, so slot 5 is read; distances above 7 share slot 1.
  int64_t i = std::llabs(d1 - a);
  if (d2 + a < i) i = d2 + a;
  // A negative index (a negative age larger than the days to the next
  // spring) would read before the values: it counts as missing.
  const int64_t slot = i > 7 ? 1 : i + 2;
  if (i < 0 || slot >= count) return kNavValueMissing;
  value = values[slot];
  return kNavPredictionOk;
}

}  // namespace Orvane
