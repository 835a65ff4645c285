#pragma once
// The high and low waters of a tide station and the slacks and strongest
// streams of a stream station (single-axis and rotary): the prediction is
// stepped coarsely until a sign change brackets the event, which is then
// narrowed to a minute by mixed regula falsi and bisection.
//
// No event within a search's window answers the kind "none" (6 for tides,
// 8 for streams) with the time where the search stopped; so does a search
// that reaches past the nodal tables. Nothing outlives a call.

#include <cstdint>

#include "chartlib/core/NavHarmonic.h"

namespace Orvane {

inline constexpr uint8_t kNavTideHigh = 0;
inline constexpr uint8_t kNavTideLow = 1;
inline constexpr uint8_t kNavTideNone = 6;
inline constexpr uint8_t kNavStreamMaxFlood = 0;
inline constexpr uint8_t kNavStreamMaxEbb = 1;
inline constexpr uint8_t kNavSlackBeforeFlood = 2;
inline constexpr uint8_t kNavSlackBeforeEbb = 3;
inline constexpr uint8_t kNavStreamNone = 8;
inline constexpr uint8_t kNavStateFlood = 4;
inline constexpr uint8_t kNavStateEbb = 5;

struct NavEventResult {
  uint8_t Kind = kNavTideNone;
  uint32_t Time = 0;
};

struct NavRotaryEvent {
  uint8_t Kind = kNavStreamNone;
  uint32_t Time = 0;
  int32_t Direction = 0;
  int32_t Speed = 0;
};

// The working state of one search: the terms of the set (or of both rotary
// sets), their slope terms and the station time of the last refresh.
struct NavSearchContext {
  const NavConstituentSet* Set = nullptr;
  const NavRotaryStation* Rotary = nullptr;
  NavRelativeSpeedSet Speeds[2];
  NavStationTerms Terms[2];
  NavStationTerms SlopeTerms[2];
  uint32_t LastRefresh = 0;
  bool OutOfTables = false;
};

using NavRefreshFn = void (*)(NavSearchContext& context, uint32_t t);
using NavEvaluateFn = NavFixed (*)(NavSearchContext& context, uint32_t t);

uint32_t NavRefineRoot(uint32_t lo, uint32_t hi, NavFixed fl, NavFixed fh, NavRefreshFn refresh,
                       NavEvaluateFn evaluate, NavSearchContext& context);
NavEventResult NavFindTideEvent(const NavConstituentSet& set, uint32_t t, NavSearchContext& context);
NavEventResult NavFindPrevTideEvent(const NavConstituentSet& set, uint32_t t, NavSearchContext& context);
NavEventResult NavFindStreamEvent(const NavConstituentSet& set, uint32_t t, NavSearchContext& context);
NavEventResult NavFindRotaryExtreme(const NavRotaryStation& station, uint32_t t, NavSearchContext& context);
NavEventResult NavFindPrevRotaryExtreme(const NavRotaryStation& station, uint32_t t,
                                        NavSearchContext& context);
NavRotaryEvent NavNextRotaryEvent(const NavRotaryStation& station, uint32_t t, NavSearchContext& context);
NavRotaryEvent NavPrevRotaryEvent(const NavRotaryStation& station, uint32_t t, NavSearchContext& context);
uint8_t NavStateForNextEvent(uint8_t kind);

}  // namespace Orvane
