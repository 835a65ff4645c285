#pragma once
// The waypoint pages' new-waypoint service: completes a waypoint record at
// a position (the next free default name, the default symbol the event
// generator keeps from record 89, the unit's local time) and stores it in
// the first free slot.
//
// Any task; every step goes through the DataStorage proxy.

#include <cstdint>

class tString;
class tWaypointRecord;
struct tMercatorPoint;

enum eNewWaypointResult : int32_t {
  kNewWaypointStored = 0,
  kNewWaypointNoMemory = 2,  // the store is full
  kNewWaypointNoSlot = 3,    // every waypoint slot is in use
};

// The default symbol of a new waypoint before the user picks another.
inline constexpr int32_t kDefaultWaypointSymbol = 10000;

// Altitude in feet, depth in feet (99999 none). On success slot and record
// hold what was stored.
int32_t StoreNewWaypoint(int32_t language, const tMercatorPoint& position, int32_t altitude, float depth,
                         int16_t& slot, tWaypointRecord& record);

// Now, as a waypoint's creation time: seconds since 2000-01-01 00:00 local.
int32_t WaypointCreationTimeNow();
// A UTC time (seconds since 2000-01-01 00:00 UTC) as a creation time, by the
// clock's present offset from UTC (time zone and daylight saving); false
// when the result falls outside what a creation time holds.
bool WaypointCreationTimeFromUtc(int64_t utcSeconds, int32_t& creationTime);

// The default symbol of the next new waypoint (record 89, as the event
// generator keeps it).
int32_t NewWaypointSymbol();
