#pragma once
// Sun and moon times for one date and one position: sunrise and sunset,
// moonrise and moonset, the moon's lit fraction and whether it waxes. The
// low-precision formulas of the unit, good to a minute or two for the sun
// and a few minutes for the moon away from the poles.
//
// Plain functions; the moon's sines and cosines go through the shared memo
// (kernel lock), the sun's do not.

#include <cstdint>

#include "kernel/DateTime.h"
#include "tides/SunMoonMessages.h"

// The sun's answer: rise and set as hours UT of the date (beyond 0..24
// allowed), and the flags of the reply.
struct tSunRiseSet {
  double Rise = 0;
  double Set = 0;
  int16_t Flags = 0;
};
// Latitude and longitude in radians (east positive); altitude in degrees.
tSunRiseSet SunRiseSet(int32_t year, int32_t month, int32_t day, double latitude, double longitude,
                       double altitude, bool upperLimb);

// The moon's answer: rise and set in radians of zone time (−1 when there is
// none), the lit fraction and the next principal phase (0 new, 1 first
// quarter, 2 full, 3 last quarter, 4 new).
struct tMoonRiseSetPhase {
  double Rise = -1;
  double Set = -1;
  double IlluminatedFraction = 0;
  int32_t Phase = 0;
};
tMoonRiseSetPhase MoonRiseSetPhase(int32_t utcOffset, int32_t year, int32_t month, int32_t day,
                                   double latitude, double longitude);

// The reply's local time of an event hours after 0 h UT of the date, to the
// minute; false when hours is not a finite number (the time is missing).
bool EventTimeFromHours(const tDateTime& date, int32_t utcOffset, double hours, tDateTime& out);

// The replies' contents for a request.
void ComputeSunInformation(const tSunMoonQuery& query, tMsgSMSunInformation& answer);
void ComputeMoonInformation(const tSunMoonQuery& query, tMsgSMMoonInformation& answer);
