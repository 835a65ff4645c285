#pragma once
// Harmonic prediction of a tide or stream station in the chart core's 16.16
// fixed point: the constituent table, the nodal array rebuilt from its
// seventeen tabulated series, the sum and its slope, plain, square-root and
// rotary streams, and evenly spaced sample series.
//
// Two clocks, both whole seconds since 2000-01-01 00:00: station time (the
// station's own zone) for constituent angles, nodal time (UTC) for node
// factors. The terms are refreshed whenever the evaluation time has moved
// more than 1800 s since the last refresh.
//
// The nodal series end 768 steps of 2^21 s after 2000 (mid-January 2051):
// a later (or negative) nodal time answers kNavBeyondNodalTables and never
// reads past the tables. Pure functions over caller-owned records.

#include <cstdint>

#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavFixed.h"

namespace Orvane {

inline constexpr int32_t kNavConstituentCount = 133;
inline constexpr int32_t kNavNodalSlots = 85;
inline constexpr int32_t kNavNodalSeriesCount = 17;
inline constexpr int32_t kNavMaxConstituents = 150;
inline constexpr int64_t kNavNodalSpan = int64_t(768) << 21;
inline constexpr uint32_t kNavRefreshInterval = 1800;

struct NavConstituentRow {
  uint32_t Period;  // seconds × 2^Scale
  uint32_t Scale;
  uint32_t FactorSlot;  // 0 ... 36
  uint32_t V0;          // fraction of a turn at 2000-01-01 00:00 UTC
  uint32_t PhaseSlot;   // 0 ... 41, slot 43 + PhaseSlot
};
extern const NavConstituentRow kNavConstituentTable[kNavConstituentCount];
extern const char* const kNavConstituentNames[kNavConstituentCount];

struct NavNodalSeries {
  int32_t Slot;
  int32_t StepShift;  // 21 (769 samples) or 19 (3073 samples)
  const int32_t* Samples;
};
extern const NavNodalSeries kNavNodalSeries[kNavNodalSeriesCount];

struct NavNodalArray {
  NavFixed Slot[kNavNodalSlots];
};

struct NavConstituentEntry {
  int32_t Phase = 0;      // g, fraction of a turn
  int16_t Amplitude = 0;  // H, the set's unit
  uint16_t Index = 0;     // row of the constituent table
};

struct NavConstituentSet {
  int16_t Z0 = 0;
  uint16_t Count = 0;  // at most kNavMaxConstituents are used
  NavConstituentEntry Entries[kNavMaxConstituents];
  int32_t ZoneOffset = 0;       // station's offset from UTC, seconds
  int32_t ZoneDifference = 0;   // caller's UTC offset less the station's
  uint16_t FloodDirection = 0;  // minutes of arc
  uint16_t EbbDirection = 0;
  bool SquareRoot = false;
};

struct NavRotaryStation {
  NavConstituentSet Sets[2];     // along the reference direction, 90° clockwise from it
  uint16_t DirectionOffset = 0;  // minutes of arc
  uint16_t FloodDirection = 0;
  uint16_t EbbDirection = 0;
};

struct NavStationTerms {
  NavFixed Amplitude[kNavMaxConstituents];
  int32_t Phase[kNavMaxConstituents];
};

// Ratios of each entry's speed to the reference speed (16-bit fractions).
struct NavRelativeSpeedSet {
  uint32_t Ratio[kNavMaxConstituents];
};

int32_t NavEntryCount(const NavConstituentSet& set);
// Fills the array at nodal time t; false (the array taken at the nearest
// end of the tables) when t lies outside them.
bool NavComputeNodalArray(int64_t t, NavNodalArray& nodal);
void NavApplyNodal(const NavConstituentSet& set, const NavNodalArray& nodal, NavStationTerms& terms);
// Nodal array at t - zone offset, applied; false outside the tables.
bool NavRefreshTerms(const NavConstituentSet& set, uint32_t t, NavStationTerms& terms);
int32_t NavConstituentAngle(uint32_t index, int32_t phase, uint32_t t);
NavFixed NavHarmonicSum(const NavConstituentSet& set, const NavStationTerms& terms, uint32_t t);
NavFixed NavHarmonicSlope(const NavConstituentSet& set, const NavStationTerms& slopeTerms, uint32_t t);
NavFixed NavHarmonicHeight(const NavConstituentSet& set, const NavStationTerms& terms, uint32_t t);
NavFixed NavHarmonicValue(uint32_t t, const NavStationTerms& terms, const NavConstituentSet& set);
// Constituent index of the entry of shortest period (a set without entries answers row 0).
uint32_t NavFastestConstituent(const NavConstituentSet& set);
void NavRelativeSpeeds(const NavConstituentSet& set, uint32_t reference, NavRelativeSpeedSet& speeds);
// Refreshes terms at t and builds the slope terms; false outside the tables.
bool NavSlopeTerms(const NavConstituentSet& set, uint32_t t, const NavRelativeSpeedSet& speeds,
                   NavStationTerms& terms, NavStationTerms& slopeTerms);
bool NavIsEbbDirection(int32_t direction, int32_t flood, int32_t ebb);

// A constituent's node factor and equilibrium argument held for a whole
// calendar year, the way published year tables (and the year records of
// other chart formats) take them: V0 at 1 January 00:00 UTC, f and u at
// the middle of the year. The one astronomy of the system: the DA5 tide
// engine takes a year its chart carries no record for from here.
struct NavYearConstituent {
  NavFixed Factor = kNavFixedOne;
  int32_t Argument = 0;  // V0 + u, fraction of a turn, 0 ... 0xFFFF
};
inline constexpr int32_t kNavFirstTabulatedYear = 2000;
inline constexpr int32_t kNavLastTabulatedYear = 2050;
// The nodal array at the middle of a year; false (nothing filled) for a
// year whose middle lies outside the nodal tables.
bool NavYearNodalArray(int32_t year, NavNodalArray& nodal);
// A row's constants for the year of that nodal array.
NavYearConstituent NavConstituentForYear(const NavNodalArray& nodal, int32_t year, uint32_t index);

// Series of count samples from station time t every step seconds.
uint32_t NavTideSamples(const NavConstituentSet& set, uint32_t t, uint32_t step, int32_t count, int32_t* out);
uint32_t NavCurrentSamples(const NavConstituentSet& set, uint32_t t, uint32_t step, int32_t count,
                           int32_t* out);
// Two integers per sample: direction (minutes of arc), speed.
uint32_t NavRotarySamples(const NavRotaryStation& station, uint32_t t, uint32_t step, int32_t count,
                          int32_t* out);
uint32_t NavTideValueAt(const NavConstituentSet& set, uint32_t t, int32_t& value);
uint32_t NavCurrentValueAt(const NavConstituentSet& set, uint32_t t, int32_t& value);
uint32_t NavRotaryValueAt(const NavRotaryStation& station, uint32_t t, int32_t& direction, int32_t& speed);

// The rotary pieces the event search shares.
void NavRotaryFromTerms(const NavRotaryStation& station, const NavStationTerms terms[2], uint32_t t,
                        int32_t& direction, int32_t& speed);
bool NavRotaryRefresh(const NavRotaryStation& station, uint32_t t, NavStationTerms terms[2]);
NavFixed NavRotarySlope(const NavRotaryStation& station, const NavStationTerms terms[2],
                        const NavStationTerms slopeTerms[2], uint32_t t);

}  // namespace Orvane
