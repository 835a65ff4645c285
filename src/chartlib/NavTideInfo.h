#pragma once
// The chart core's prediction entry points that the tide and current
// information objects call: a station found by its record code in the
// tide (13) or stream (14) table of a station component, predicted on the
// caller's clock, whose offset from UTC the station context holds.
//
// Dates here are year × 10000 + month × 100 + day (2036-01-01 is
// 20360101), as the class layer packs them; each entry point converts its
// date once to the day-month-year form of the station readers. A date the
// prediction tables do not cover (before 2000-02-01, after 2050) fails.
//
// Results: 0x80000000 for success; otherwise one of the codes below or of
// the station readers. Plain functions over one caller's context.

#include <cstdint>

#include "chartlib/core/NavStationReaders.h"

namespace Orvane {

inline constexpr uint32_t kNavCodeNotInList = 0x10010017u;
inline constexpr int32_t kNavTideList = 5;
inline constexpr int32_t kNavCurrentList = 6;
inline constexpr int32_t kNavLastPredictedYear = 2050;

// Year-month-day as day-month-two-digit-year (2036-01-01 gives 10136);
// false for an impossible date or a year outside 1970 ... 2050.
bool NavCoreConvertPackedDate(int32_t yearMonthDay, int32_t& dayMonthYear);

// Stores the caller's clock offset from UTC (packed hours, minutes and
// seconds) as seconds.
uint32_t NavCoreSetUtcOffset(NavStationContext& c, int32_t packedOffset);

// spanHours × 20 / step tide samples from the date and time, 180 × step
// seconds apart; samples must hold that many.
uint32_t NavCoreTideValue(NavStationContext& c, int32_t code, int32_t date, int32_t time, int32_t spanHours,
                          int32_t step, NavTideSample* samples);
// The same for a current, into at most capacity samples; directions turned
// by the context's direction offset.
uint32_t NavCoreCurrentValues(NavStationContext& c, int32_t code, int32_t date, int32_t time,
                              int32_t spanHours, int32_t step, NavStreamSample* samples, int32_t capacity);
// NavCoreCurrentValues with every speed made non-negative.
uint32_t NavCoreCurrentSamples(NavStationContext& c, int32_t code, int32_t date, int32_t time,
                               int32_t spanHours, int32_t step, NavStreamSample* samples);
// Up to 5 high and low waters of the day; the others of kind 6.
uint32_t NavCoreTideEvents(NavStationContext& c, int32_t code, int32_t date, NavTideEvent events[5]);
// Up to 11 strongest currents and slack waters of the day; the others of
// kind 8. Speeds non-negative, directions turned by the offset.
uint32_t NavCoreCurrentEvents(NavStationContext& c, int32_t code, int32_t date, NavStreamEvent events[11]);

}  // namespace Orvane
