/*
 * Fills the caller's array with waypoint entries and sorts it in place. The vessel position and
 * the distance unit are read once, before the scan, so the distances in one list share one origin
 * and one unit. Each list position leads to a slot, the slot to a record, and records of the
 * listed kind are packed from the front of the array.
 */
#include "search/WaypointSorting.h"

#include <algorithm>

#include "events/PackageEventGenerator.h"
#include "format/Units.h"
#include "gps/CourseLine.h"
#include "gps/Positions.h"
#include "kernel/LatLon.h"
#include "kernel/UnitOptions.h"
#include "search/SearchRecords.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

constexpr int32_t kSortRead = 0;
constexpr int32_t kListedKind = 0;
constexpr int32_t kDistanceClass = 0;

bool ByName(const tWaypointListItem& a, const tWaypointListItem& b) {
  return CompareWaypointListNames(a.Name, b.Name) < 0;
}

bool ByDistance(const tWaypointListItem& a, const tWaypointListItem& b) {
  if (a.Distance != b.Distance) return a.Distance < b.Distance;
  return ByName(a, b);
}

}  // namespace

int32_t CompareWaypointListNames(const tString& a, const tString& b) {
  // The longer length keeps the tail in play: "Bay" against "Bay 2" is compared over 5 characters,
  // not 3.
  return a.Compare(b, std::max(a.Length(), b.Length()), false);
}

tWaypointSortCounts SortWaypointList(tWaypointListItem* entries, int32_t room, int32_t count, bool byName) {
  tWaypointSortCounts counts;
  if (count < 0) count = 0;
  counts.Scanned = int16_t(count);
  // Without an array the loop never runs; Scanned still reports the count and Filled stays 0.
  if (!entries) room = 0;
  tLatLon vessel;
  int32_t date = 0;
  tPackageEventGenerator().GetFixAndDate(vessel, date);
  tUnitOptions units;
  LoadUnitOptions(units);
  const double factor = GetUnitFactor(kDistanceClass, units.S[kDistanceSelector]);
  tInterfaceDataStorage storage;
  int32_t filled = 0;
  for (int32_t position = 0; position < count && filled < room; ++position) {
    int16_t slot = -1;
    tWaypointRecord record;
    // The order matters: the slot read by the first call is the second call's input. A skipped
    // position uses up no room.
    if (storage.GetWaypointSlot(position, slot) != kSortRead ||
        storage.GetWaypoint(slot, record) != kSortRead || record.Kind != kListedKind)
      continue;
    tWaypointListItem& item = entries[filled++];
    item.Name = record.Name;
    item.Slot = slot;
    item.Icon = record.Symbol;
    item.Position = record.Position;
    const tLatLon at = MercatorToLatLon(record.Position);
    item.Distance =
        GreatCircleDistanceNm(vessel.latitude, vessel.longitude, at.latitude, at.longitude) * factor;
  }
  counts.Filled = int16_t(filled);
  std::sort(entries, entries + filled, byName ? ByName : ByDistance);
  return counts;
}
