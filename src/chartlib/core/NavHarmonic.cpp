/*
 * Predicts heights, current speeds and current directions from sets of harmonic constituents, in
 * fixed point with angles counted in turns. A moment is first turned into a nodal array by
 * interpolating tables; that array corrects the amplitude and phase of a set's entries into
 * station terms, which are then summed as cosines. The terms serve for times near that moment, so
 * the sampling functions build them at the start and again once a sample lies more than
 * kNavRefreshInterval past the last refresh. Slopes need a second set of terms, weighted by each
 * entry's speed relative to a reference constituent.
 */
#include "chartlib/core/NavHarmonic.h"

#include <algorithm>

#include "chartlib/core/NavPackedDate.h"

namespace Orvane {

namespace {

// The reference points into static storage in both cases, so callers may hold it after the call.
const NavConstituentRow& Row(uint32_t index) {
  // An index past the table reads as the empty placeholder row.
  static constexpr NavConstituentRow kEmpty{1, 0, 0, 0, 0};
  return index < uint32_t(kNavConstituentCount) ? kNavConstituentTable[index] : kEmpty;
}

NavFixed Twice(NavFixed x) { return NavFixedMulIntSat(x, 2); }

// Each row is {target, factor, factor} in slot numbers. Rows run top to bottom and later ones read
// earlier targets: slot 15 needs slot 14, so reordering them would multiply by a slot that is
// still zero.
constexpr uint8_t kProducts[][3] = {{14, 3, 6},   {15, 14, 6},  {16, 14, 12}, {17, 15, 6},  {18, 6, 10},
                                    {19, 6, 11},  {20, 6, 12},  {21, 20, 12}, {22, 18, 12}, {25, 24, 10},
                                    {26, 24, 11}, {27, 24, 12}, {29, 24, 6},  {30, 29, 10}, {31, 29, 11},
                                    {32, 29, 12}, {34, 33, 10}, {35, 33, 11}, {36, 29, 24}};
// Each row is {target, addend, addend}, counted from slot 43. {14, 13, 4} sets slot 57 to slot 56
// plus slot 47, and slot 56 comes from the row before it, so the order matters here too.
constexpr uint8_t kPhaseSums[][3] = {
    {10, 2, 2},   {11, 6, 6},   {12, 1, 2},   {13, 8, 2},   {14, 13, 4}, {15, 13, 6},  {16, 15, 6},
    {17, 8, 8},   {18, 13, 8},  {19, 13, 13}, {20, 18, 6},  {21, 13, 7}, {22, 19, 4},  {23, 15, 13},
    {24, 7, 15},  {25, 19, 8},  {26, 19, 13}, {27, 19, 7},  {28, 26, 4}, {29, 19, 15}, {30, 26, 8},
    {31, 19, 19}, {32, 26, 14}, {33, 26, 7},  {34, 31, 13}, {35, 31, 7}};

// Engine seconds of 1 January 00:00 UTC of a year of the tables.
uint32_t YearStart(int32_t year) {
  // Whole days are summed from the first tabulated year, which itself starts at 0. If that year is
  // a leap year, the next one starts at 366 * 86400 = 31622400.
  uint32_t days = 0;
  for (int32_t y = kNavFirstTabulatedYear; y < year; ++y) days += NavIsLeapYear(y) ? 366 : 365;
  return days * 86400u;
}

// Tests whether d lies on the arc going upward from b to c, both ends included. When c < b the arc
// runs through zero: from 20000 to 1000, 21000 is on it and 5000 is not.
bool OnArc(int32_t d, int32_t b, int32_t c) { return c >= b ? (b <= d && d <= c) : !(c < d && d < b); }

// The period of a row at a common scale with another: the one with the
// larger scale is shifted down by the difference.
void CommonScale(const NavConstituentRow& a, const NavConstituentRow& b, uint32_t& pa, uint32_t& pb) {
  pa = a.Period;
  pb = b.Period;
  // At most one of the two shifts applies. With scales 5 and 3, a period of 400 in the first row
  // becomes 100.
  if (a.Scale > b.Scale) pa = NavShiftRound(pa, a.Scale - b.Scale);
  if (b.Scale > a.Scale) pb = NavShiftRound(pb, b.Scale - a.Scale);
}

// Writes count rounded samples, step seconds apart. If a refresh falls outside the nodal tables it
// stops there: samples already written stay in out, the rest are left untouched. A count of zero
// still checks the start time.
template <typename Value>
uint32_t Series(const NavConstituentSet& set, uint32_t t, uint32_t step, int32_t count, int32_t* out,
                Value value) {
  NavStationTerms terms;
  uint32_t last = t;
  if (!NavRefreshTerms(set, t, terms)) return kNavBeyondNodalTables;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t ti = t + uint32_t(i) * step;
    if (ti - last > kNavRefreshInterval) {
      if (!NavRefreshTerms(set, ti, terms)) return kNavBeyondNodalTables;
      last = ti;
    }
    out[i] = NavFixedRound(value(terms, ti));
  }
  return kNavPredictionOk;
}

}  // namespace

int32_t NavEntryCount(const NavConstituentSet& set) {
  return std::min<int32_t>(set.Count, kNavMaxConstituents);
}

bool NavComputeNodalArray(int64_t t, NavNodalArray& nodal) {
  const bool inside = t >= 0 && t < kNavNodalSpan;
  // Times outside the span use its nearest edge, so the array is filled even when the result is
  // false.
  const uint32_t at = t < 0 ? 0u : t >= kNavNodalSpan ? uint32_t(kNavNodalSpan - 1) : uint32_t(t);
  NavFixed* s = nodal.Slot;
  std::fill(s, s + kNavNodalSlots, 0);
  for (const NavNodalSeries& series : kNavNodalSeries) {
    const uint32_t shift = uint32_t(series.StepShift);
    const uint32_t i = at >> shift, r = at & ((1u << shift) - 1u);
    // Linear interpolation between two samples. With a shift of 4, at = 37 gives i = 2 and r = 5,
    // so 5/16 of the step from sample 2 to sample 3 is added. The product is 64-bit because d * r
    // can exceed 32 bits. Each table needs one sample beyond its last interval.
    const int64_t d = int64_t(series.Samples[i + 1]) - series.Samples[i];
    s[series.Slot] = NavFixedAddSat(series.Samples[i], NavShiftRoundSigned(d * r, shift));
  }
  s[0] = kNavFixedOne;
  s[2] = NavFixedMul(65007, s[7]);
  s[13] = NavFixedSquare(s[3]);
  s[24] = NavFixedSquare(s[6]);
  s[33] = NavFixedSquare(s[24]);
  for (const auto& p : kProducts) s[p[0]] = NavFixedMul(s[p[1]], s[p[2]]);
  // This and slot 28 read products, so they must follow the loop.
  s[23] = NavFixedMul(s[19], NavFixedSquare(s[11]));
  s[28] = NavFixedSquare(s[20]);
  s[43] = 0;
  s[44] = NavFixedSubSat(kNavFixedOne, Twice(s[37]));
  s[45] = NavFixedSubSat(kNavFixedOne, s[38]);
  s[46] = s[39];
  s[47] = s[40];
  s[48] = NavFixedAddSat(kNavFixedOne, s[42]);
  s[49] = NavFixedSubSat(kNavFixedOne, s[42]);
  s[50] = s[41];
  s[51] = NavFixedAddSat(kNavFixedOne, NavFixedSubSat(Twice(s[37]), s[38]));
  s[52] = NavFixedSubSat(2 * kNavFixedOne, s[51]);
  for (const auto& q : kPhaseSums) s[43 + q[0]] = NavFixedAddSat(s[43 + q[1]], s[43 + q[2]]);
  // The remaining slots build on the sums above, and slot 80 on slot 79, so they come last.
  s[79] = NavFixedSubSat(3 * kNavFixedOne, s[56]);
  s[80] = NavFixedAddSat(s[79], s[49]);
  s[81] = NavFixedAddSat(s[57], Twice(s[47]));
  s[82] = NavFixedSubSat(NavFixedAddSat(s[56], s[37]), s[38]);
  s[83] = NavFixedAddSat(2 * kNavFixedOne, NavFixedSubSat(s[62], s[47]));
  s[84] = NavFixedAddSat(kNavFixedOne, NavFixedSubSat(s[62], s[54]));
  return inside;
}

void NavApplyNodal(const NavConstituentSet& set, const NavNodalArray& nodal, NavStationTerms& terms) {
  const int32_t n = NavEntryCount(set);
  for (int32_t i = 0; i < n; ++i) {
    const NavConstituentEntry& e = set.Entries[i];
    const NavConstituentRow& row = Row(e.Index);
    // The remainders keep table values within bounds: factors come from slots 0 to 36, phases from
    // slots 43 to 84.
    terms.Amplitude[i] = NavFixedMulIntSat(nodal.Slot[row.FactorSlot % 37], e.Amplitude);
    const int32_t u = nodal.Slot[43 + row.PhaseSlot % 42];
    // The added one is a whole turn, which leaves the angle itself unchanged.
    terms.Phase[i] =
        NavFixedAddSat(kNavFixedOne, NavFixedSubSat(NavFixedAddSat(u, int32_t(row.V0)), e.Phase));
  }
}

bool NavRefreshTerms(const NavConstituentSet& set, uint32_t t, NavStationTerms& terms) {
  NavNodalArray nodal;
  // Only the nodal lookup removes the zone offset; the harmonic angles use t as given. The 64-bit
  // difference may go below zero, which the lookup clamps.
  const bool inside = NavComputeNodalArray(int64_t(t) - set.ZoneOffset, nodal);
  NavApplyNodal(set, nodal, terms);
  return inside;
}

int32_t NavConstituentAngle(uint32_t index, int32_t phase, uint32_t t) {
  const NavConstituentRow& row = Row(index);
  return NavFixedAddSat(int32_t(NavPhaseFraction(t, row.Period, row.Scale)), phase);
}

NavFixed NavHarmonicSum(const NavConstituentSet& set, const NavStationTerms& terms, uint32_t t) {
  NavFixed sum = 0;
  const int32_t n = NavEntryCount(set);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t angle = NavConstituentAngle(set.Entries[i].Index, terms.Phase[i], t);
    sum = NavFixedAddSat(sum, NavFixedMul(terms.Amplitude[i], NavFixedCos(angle)));
  }
  return sum;
}

// Expects terms from NavSlopeTerms. The minus sign of the cosine's derivative is left out, so a
// positive result means the height is falling.
NavFixed NavHarmonicSlope(const NavConstituentSet& set, const NavStationTerms& slopeTerms, uint32_t t) {
  NavFixed sum = 0;
  const int32_t n = NavEntryCount(set);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t angle = NavConstituentAngle(set.Entries[i].Index, slopeTerms.Phase[i], t);
    sum = NavFixedAddSat(sum, NavFixedMul(slopeTerms.Amplitude[i], NavFixedSin(angle)));
  }
  return sum;
}

NavFixed NavHarmonicHeight(const NavConstituentSet& set, const NavStationTerms& terms, uint32_t t) {
  return NavFixedAddSat(NavFixedFromInt(set.Z0), NavHarmonicSum(set, terms, t));
}

NavFixed NavHarmonicValue(uint32_t t, const NavStationTerms& terms, const NavConstituentSet& set) {
  const NavFixed s = NavHarmonicSum(set, terms, t);
  if (!set.SquareRoot) return NavFixedAddSat(s, NavFixedFromInt(set.Z0));
  // The root is taken of the magnitude and the sign put back. INT32_MIN has no positive
  // counterpart, so INT32_MAX stands in for it.
  const NavFixed r = s >= 0 ? NavFixedSqrt(s) : -NavFixedSqrt(s == INT32_MIN ? INT32_MAX : -s);
  // 0xA0000 is 10.0. A sum of 4.0 with Z0 = 3 gives (2 * 10 + 3) * 10 = 230.
  return NavFixedMulIntSat(NavFixedAddSat(NavFixedMul(r, 0xA0000), NavFixedFromInt(set.Z0)), 10);
}

uint32_t NavFastestConstituent(const NavConstituentSet& set) {
  const int32_t n = NavEntryCount(set);
  if (n == 0) return 0;
  uint32_t best = set.Entries[0].Index;
  for (int32_t i = 1; i < n; ++i) {
    const uint32_t next = set.Entries[i].Index;
    const NavConstituentRow &a = Row(best), &b = Row(next);
    uint32_t pa = 0, pb = 0;
    CommonScale(a, b, pa, pb);
    // The shorter period is faster. If both are equal at the common scale, the later entry wins
    // unless its own scale is smaller.
    if (pb < pa || (pb == pa && a.Scale <= b.Scale)) best = next;
  }
  return best;
}

// The ratio is reference period over entry period: an entry with twice the reference's period gets
// 0x8000, or one half.
void NavRelativeSpeeds(const NavConstituentSet& set, uint32_t reference, NavRelativeSpeedSet& speeds) {
  const NavConstituentRow& ref = Row(reference);
  const int32_t n = NavEntryCount(set);
  for (int32_t i = 0; i < n; ++i) {
    uint32_t pr = 0, pe = 0;
    CommonScale(ref, Row(set.Entries[i].Index), pr, pe);
    // Never above 1.0: an entry as fast as the reference (or faster, which a
    // well-chosen reference rules out) has the full ratio.
    speeds.Ratio[i] = pr >= pe ? 0x10000u : NavFraction16(pr, pe);
  }
}

bool NavSlopeTerms(const NavConstituentSet& set, uint32_t t, const NavRelativeSpeedSet& speeds,
                   NavStationTerms& terms, NavStationTerms& slopeTerms) {
  const bool inside = NavRefreshTerms(set, t, terms);
  const int32_t n = NavEntryCount(set);
  for (int32_t i = 0; i < n; ++i) {
    slopeTerms.Amplitude[i] = NavFixedMul(terms.Amplitude[i], int32_t(speeds.Ratio[i]));
    slopeTerms.Phase[i] = terms.Phase[i];
  }
  return inside;
}

// Directions run from 0 to 21599. The circle is split at the midpoint of flood and ebb and at the
// point opposite, and both split points count as flood. With flood 0 and ebb 10800 the splits are
// 5400 and 16200, so 10800 is ebb and 0 is not.
bool NavIsEbbDirection(int32_t d, int32_t flood, int32_t ebb) {
  const int32_t mid = (flood + ebb) >> 1;
  int32_t opposite = mid + 10800;
  if (opposite > 21599) opposite = mid - 10800;
  if (ebb >= flood) return !OnArc(d, opposite, mid);
  return !OnArc(d, mid, opposite);
}

bool NavYearNodalArray(int32_t year, NavNodalArray& nodal) {
  if (year < kNavFirstTabulatedYear || year > kNavLastTabulatedYear) return false;
  const uint32_t start = YearStart(year), end = YearStart(year + 1);
  // The middle of the year stands for all of it. A year outside the tables returned earlier, with
  // nodal untouched.
  return NavComputeNodalArray(int64_t(start) + (end - start) / 2, nodal);
}

// The factor and u belong to whatever moment nodal was computed for; year only sets how far V0 is
// advanced. The mask also brings negative angles into one turn: -0x4000 becomes 0xC000.
NavYearConstituent NavConstituentForYear(const NavNodalArray& nodal, int32_t year, uint32_t index) {
  const NavConstituentRow& row = Row(index);
  const uint32_t start = YearStart(std::clamp(year, kNavFirstTabulatedYear, kNavLastTabulatedYear + 1));
  NavYearConstituent constants;
  constants.Factor = nodal.Slot[row.FactorSlot % 37];
  // V0 moved on from 2000 to the year's start, then u; one turn dropped.
  constants.Argument =
      NavConstituentAngle(index, NavFixedAddSat(int32_t(row.V0), nodal.Slot[43 + row.PhaseSlot % 42]),
                          start) &
      0xFFFF;
  return constants;
}

// Heights ignore set.SquareRoot; NavCurrentSamples goes through NavHarmonicValue, which applies
// it.
uint32_t NavTideSamples(const NavConstituentSet& set, uint32_t t, uint32_t step, int32_t count,
                        int32_t* out) {
  return Series(set, t, step, count, out,
                [&](const NavStationTerms& terms, uint32_t ti) { return NavHarmonicHeight(set, terms, ti); });
}

uint32_t NavCurrentSamples(const NavConstituentSet& set, uint32_t t, uint32_t step, int32_t count,
                           int32_t* out) {
  return Series(set, t, step, count, out,
                [&](const NavStationTerms& terms, uint32_t ti) { return NavHarmonicValue(ti, terms, set); });
}

uint32_t NavTideValueAt(const NavConstituentSet& set, uint32_t t, int32_t& value) {
  // Set first because a failed prediction writes nothing, so the caller then reads 0.
  value = 0;
  return NavTideSamples(set, t, 0, 1, &value);
}

uint32_t NavCurrentValueAt(const NavConstituentSet& set, uint32_t t, int32_t& value) {
  value = 0;
  return NavCurrentSamples(set, t, 0, 1, &value);
}

// One nodal array serves both components, taken with the zone offset of the first set.
bool NavRotaryRefresh(const NavRotaryStation& station, uint32_t t, NavStationTerms terms[2]) {
  NavNodalArray nodal;
  const bool inside = NavComputeNodalArray(int64_t(t) - station.Sets[0].ZoneOffset, nodal);
  NavApplyNodal(station.Sets[0], nodal, terms[0]);
  NavApplyNodal(station.Sets[1], nodal, terms[1]);
  return inside;
}

void NavRotaryFromTerms(const NavRotaryStation& station, const NavStationTerms terms[2], uint32_t t,
                        int32_t& direction, int32_t& speed) {
  const NavFixed a = NavHarmonicHeight(station.Sets[0], terms[0], t);
  const NavFixed b = NavHarmonicHeight(station.Sets[1], terms[1], t);
  int32_t angle = 0;
  NavFixed magnitude = 0;
  NavFixedPolar(a, b, angle, magnitude);
  speed = NavFixedRound(magnitude);
  // A speed that rounds to zero has no meaningful direction, so 0 is reported.
  if (speed == 0) {
    direction = 0;
    return;
  }
  // A quarter turn is 5400; with an offset of 18000 the sum 23400 wraps to 1800.
  direction = int32_t(station.DirectionOffset) + NavFixedRound(NavFixedMulIntSat(angle, 21600));
  while (direction >= 21600) direction -= 21600;
}

uint32_t NavRotaryValueAt(const NavRotaryStation& station, uint32_t t, int32_t& direction, int32_t& speed) {
  int32_t pair[2] = {0, 0};
  const uint32_t result = NavRotarySamples(station, t, 0, 1, pair);
  direction = pair[0];
  speed = pair[1];
  return result;
}

// out holds direction and speed in turn, so it needs room for 2 * count values.
uint32_t NavRotarySamples(const NavRotaryStation& station, uint32_t t, uint32_t step, int32_t count,
                          int32_t* out) {
  NavStationTerms terms[2];
  uint32_t last = t;
  if (!NavRotaryRefresh(station, t, terms)) return kNavBeyondNodalTables;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t ti = t + uint32_t(i) * step;
    if (ti - last > kNavRefreshInterval) {
      if (!NavRotaryRefresh(station, ti, terms)) return kNavBeyondNodalTables;
      last = ti;
    }
    NavRotaryFromTerms(station, terms, ti, out[2 * i], out[2 * i + 1]);
  }
  return kNavPredictionOk;
}

NavFixed NavRotarySlope(const NavRotaryStation& station, const NavStationTerms terms[2],
                        const NavStationTerms slopeTerms[2], uint32_t t) {
  // Each of the four scaled down by 128 so that the products stay in range.
  const NavFixed a = NavDivRound(NavHarmonicHeight(station.Sets[0], terms[0], t), 128);
  const NavFixed b = NavDivRound(NavHarmonicHeight(station.Sets[1], terms[1], t), 128);
  const NavFixed da = NavDivRound(NavHarmonicSlope(station.Sets[0], slopeTerms[0], t), 128);
  const NavFixed db = NavDivRound(NavHarmonicSlope(station.Sets[1], slopeTerms[1], t), 128);
  // Speed squared is a² + b², so this sum is proportional to its rate of change, with the sign
  // reversed as in NavHarmonicSlope: positive while the speed drops.
  return NavFixedAddSat(NavFixedMul(da, a), NavFixedMul(db, b));
}

}  // namespace Orvane
