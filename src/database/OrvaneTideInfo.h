#pragma once
// The replies of the tide and current pages for a station of the card
// charts: the day's curve resampled to the number of points the page asks
// for, the day's events sorted by time and, for currents, each point marked
// with the direction the water sets in. The builders take what the chart
// library delivered for the day, so they run the same on a real station and
// on a test's made-up day.
//
// Plain functions over the caller's records; any thread.

#include <cstdint>
#include <vector>

#include "chartlib/NavDateTime.h"
#include "chartlib/NavFeatureInfo.h"

struct tTideInformation;
struct tCurrentInformation;

// The most curve points a reply carries.
inline constexpr int32_t kOrvaneReplyPointLimit = 799;

// A tide station's day as the chart library gave it.
struct tOrvaneTideDay {
  bool CurveRead = false;
  std::vector<Orvane::NavTideEntry> Curve;
  std::vector<Orvane::NavTideEntry> Lows;
  std::vector<Orvane::NavTideEntry> Highs;
};

// A current station's day: strongest floods, strongest ebbs, slack waters.
struct tOrvaneCurrentDay {
  bool CurveRead = false;
  std::vector<Orvane::NavCurrentEntry> Curve;
  std::vector<Orvane::NavCurrentEntry> Floods;
  std::vector<Orvane::NavCurrentEntry> Ebbs;
  std::vector<Orvane::NavCurrentEntry> Slacks;
};

// A UTC time (seconds since 2000) as the chart library's date-time.
Orvane::NavDateTime OrvaneLibraryMoment(int32_t utcSeconds);

// The reply time of a minute of the requested day: the request's date at
// 00:00 plus whole minutes (seconds since 2000-01-01).
int32_t OrvaneMinuteToReplyTime(int32_t requestSeconds, int32_t minutes);

// The curve stretched (each point repeated) and thinned to wanted points;
// wanted above the limit is held at the limit, below 1 gives no point, and
// an empty curve stays empty.
template <class tEntry>
void ResampleOrvaneCurve(std::vector<tEntry>& curve, int32_t wanted);

// Fill the reply records (station name left to the caller). The tide
// answers whether the curve was read.
bool FillOrvaneTideReply(const tOrvaneTideDay& day, int32_t requestSeconds, int32_t wanted,
                         tTideInformation& information);
void FillOrvaneCurrentReply(const tOrvaneCurrentDay& day, int32_t requestSeconds, int32_t wanted,
                            tCurrentInformation& information);

// Marks the current points by the sorted events (flags 1 and 2, 3 before
// any direction is known) and turns slack waters into kinds 6 and 7.
void MarkOrvaneCurrentPoints(tCurrentInformation& information);
