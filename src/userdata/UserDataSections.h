#pragma once
// What the ".usr" file's reader and the transfer buffer's merge do alike once
// a record is read: a waypoint stored only when no equal one is, a route or
// trail kept only when no equal one is stored, and a trail's points taken in
// chunks. The two readers differ in their byte forms only; each passes its
// own reader, which offers Has, Int16, Int32 and Byte, every one refused when
// too few bytes are left.
//
// Runs on the "DataSearch" task.

#include <cstdint>

#include "search/UserDataTransfer.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/UserDataFormat.h"
#include "userdata/UserDataProgress.h"

namespace userdata_sections {

// Each point of a trail chunk: y, x and the connected flag.
inline constexpr int32_t kTrailPointBytes = 9;

// Stores the waypoint unless an equal one is stored; the slot either way.
inline bool StoreWaypointOnce(const tWaypointRecord& record, int16_t& slot) {
  if (FindMatchingWaypoint(record, slot)) return true;
  return DataStorage.AddWaypoint(record, slot) == 0;
}

// A route read whole is saved unless it repeats a stored one, which leaves
// the new copy deleted.
inline int32_t KeepRouteOnce(int16_t route) {
  if (IsDuplicateRoute(route)) {
    DataStorage.DeleteRoute(route);
    return kUserDataDone;
  }
  return DataStorage.SaveRoute(route) == 0 ? kUserDataDone : kUserDataStorageFailed;
}

// The same for a trail.
inline int32_t KeepTrailOnce(int16_t trail) {
  if (IsDuplicateTrail(trail)) {
    DataStorage.DeleteTrail(trail);
    return kUserDataDone;
  }
  return DataStorage.SaveTrail(trail) == 0 ? kUserDataDone : kUserDataStorageFailed;
}

// Reads a trail's points, chunk by chunk, into the trail made for them when
// the section is selected (skipped otherwise), then keeps it; trail t of
// trails for the progress.
template <class tReader>
int32_t ReadTrailPoints(tReader& in, const tUserDataProgress& progress, bool selected, int16_t trail,
                        int16_t points, int32_t t, int32_t trails, tTrailPoints& batch) {
  for (int32_t done = 0; done < points;) {
    int16_t n = 0;
    if (!in.Int16(n) || n <= 0 || n > kMaxTrailPoints || !in.Has(int64_t{n} * kTrailPointBytes))
      return kUserDataDamaged;
    batch.SetCount(n);
    if (batch.GetCount() != n) return kUserDataStorageFailed;
    for (int32_t i = 0; i < n; ++i) {
      tMercatorPoint& point = batch.PointAt(i);
      uint8_t connected = 0;
      in.Int32(point.y);
      in.Int32(point.x);
      in.Byte(connected);
      batch.SetConnected(i, connected != 0);
    }
    done += n;
    if (!selected) continue;
    if (DataStorage.AddTrailPoints(trail, batch) != 0) return kUserDataStorageFailed;
    progress.PostPart(kSectionTrails, done, points, t, trails);
  }
  return selected ? KeepTrailOnce(trail) : kUserDataDone;
}

}  // namespace userdata_sections
