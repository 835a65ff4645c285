#pragma once
// What the ".usr" file and the transfer buffer do alike. Writing, both walk
// the stored sections in one order; reading, a waypoint is stored only when
// no equal one is, a route or trail kept only when no equal one is stored,
// and a trail's points are taken in chunks. The two differ in their byte
// forms only, so each passes its own writer or reader:
// - a writer offers Int16, Text, Flag (a stored flag in its form's byte),
//   Waypoint, Icon, Chunk (a batch of trail points) and Full (true once
//   nothing more fits);
// - a reader offers Has, Int16, Int32, Byte, Text, Count and Waypoint, every
//   one refused when too few bytes are left, and LeastWaypointBytes.
//
// Runs on the "DataSearch" task.

#include <cstdint>

#include "search/ResultLists.h"
#include "search/UserDataTransfer.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/UserDataFormat.h"
#include "userdata/UserDataProgress.h"

namespace userdata_sections {

// Each point of a trail chunk: y, x and the connected flag.
inline constexpr int32_t kTrailPointBytes = 9;

// --- Writing ----------------------------------------------------------------

// The stored waypoints, each after its slot; none when not selected.
template <class tWriter>
void WriteWaypointSection(tWriter& out, const tUserDataProgress& progress) {
  int16_t count = 0;
  if (progress.Selected(kSectionWaypoints)) DataStorage.GetWaypointCount(count);
  out.Int16(count);
  tWaypointRecord record;
  for (int32_t i = 0; i < count && !out.Full(); ++i) {
    int16_t slot = 0;
    DataStorage.GetWaypointSlot(i, slot);
    DataStorage.GetWaypoint(slot, record);
    out.Int16(slot);
    out.Waypoint(record);
    progress.PostItem(kSectionWaypoints, i, count);
  }
}

// Each route's name, leg count and flag, then its legs' whole waypoints.
template <class tWriter>
void WriteRouteSection(tWriter& out, const tUserDataProgress& progress) {
  int16_t count = 0;
  if (progress.Selected(kSectionRoutes)) DataStorage.GetRouteCount(count);
  out.Int16(count);
  for (int32_t r = 0; r < count && !out.Full(); ++r) {
    int16_t slot = 0;
    tString name;
    int16_t legs = 0;
    uint8_t flag = 0;
    DataStorage.GetRouteSlot(r, slot);
    DataStorage.GetRouteName(slot, name);
    DataStorage.GetRouteLegCount(slot, legs);
    DataStorage.GetRouteFlag(slot, flag);
    out.Text(name);
    out.Int16(legs);
    out.Flag(flag);
    for (int32_t j = 0; j < legs && !out.Full(); ++j) {
      int16_t waypoint = 0;
      tWaypointRecord record;
      DataStorage.GetRouteLeg(slot, j, waypoint);
      DataStorage.GetWaypoint(waypoint, record);
      out.Waypoint(record);
      progress.PostPart(kSectionRoutes, j, legs, r, count);
    }
  }
}

template <class tWriter>
void WriteIconSection(tWriter& out, const tUserDataProgress& progress) {
  int16_t count = 0;
  if (progress.Selected(kSectionIcons)) DataStorage.GetIconCount(count);
  out.Int16(count);
  for (int32_t i = 0; i < count && !out.Full(); ++i) {
    tIconRecord icon;
    DataStorage.GetIcon(i, icon.y, icon.x, icon.Symbol);
    out.Icon(icon);
    progress.PostItem(kSectionIcons, i, count);
  }
}

// Each trail's name, flag, point count and limit, then its points in chunks
// of kTrailChunkPoints.
template <class tWriter>
void WriteTrailSection(tWriter& out, const tUserDataProgress& progress) {
  int16_t count = 0;
  if (progress.Selected(kSectionTrails)) DataStorage.GetTrailCount(count);
  out.Int16(count);
  tTrailPoints batch;
  for (int32_t t = 0; t < count && !out.Full(); ++t) {
    int16_t slot = 0;
    tString name;
    uint8_t flag = 0;
    int16_t points = 0;
    int16_t limit = 0;
    DataStorage.GetTrailSlot(t, slot);
    DataStorage.GetTrailName(slot, name);
    DataStorage.GetTrailFlag(slot, flag);
    DataStorage.GetTrailPointCount(slot, points);
    DataStorage.GetTrailPointLimit(slot, limit);
    out.Text(name);
    out.Flag(flag);
    out.Int16(points);
    out.Int16(limit);
    for (int32_t first = 0; first < points && !out.Full(); first += kTrailChunkPoints) {
      const int32_t n = points - first < kTrailChunkPoints ? points - first : kTrailChunkPoints;
      DataStorage.GetTrailPoints(slot, first, n, batch);
      out.Chunk(batch);
      progress.PostPart(kSectionTrails, first, points, t, count);
    }
  }
}

// --- Reading ----------------------------------------------------------------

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

// Reads route r of routes: name, leg count, flag and the legs' waypoints,
// stored as a new route when the section is selected. The flag byte is true
// when nonzero, whichever byte the writer used for it.
template <class tReader>
int32_t ReadRouteEntry(tReader& in, const tUserDataProgress& progress, int32_t r, int32_t routes) {
  const bool selected = progress.Selected(kSectionRoutes);
  tString name;
  int16_t legs = 0;
  uint8_t flag = 0;
  if (!in.Text(name) || !in.Count(legs, 1) || !in.Byte(flag) ||
      !in.Has(int64_t{legs} * in.LeastWaypointBytes()))
    return kUserDataDamaged;
  int16_t route = -1;
  if (selected && (DataStorage.AddRoute(0, route) != 0 || DataStorage.SetRouteName(route, name) != 0 ||
                   DataStorage.SetRouteFlag(route, flag != 0 ? 1 : 0) != 0))
    return kUserDataStorageFailed;
  tWaypointRecord record;
  for (int32_t j = 0; j < legs; ++j) {
    if (!in.Waypoint(record)) return kUserDataDamaged;
    if (!selected) continue;
    int16_t slot = 0;
    if (!StoreWaypointOnce(record, slot) || DataStorage.InsertRouteLeg(route, j, slot) != 0)
      return kUserDataStorageFailed;
    progress.PostPart(kSectionRoutes, j, legs, r, routes);
  }
  return selected ? KeepRouteOnce(route) : kUserDataDone;
}

// The least bytes of a route entry (an empty name, no legs) and of a trail
// entry (an empty name, no points), which a section's count is tested
// against.
inline constexpr int32_t kLeastRouteBytes = 7;
inline constexpr int32_t kLeastTrailBytes = 9;

// Reads trail t of trails: name, flag (true when nonzero), point count and
// limit, then its points. A selected trail is stored as a new trail, given
// the default style when importedStyle is set.
template <class tReader>
int32_t ReadTrailEntry(tReader& in, const tUserDataProgress& progress, int32_t t, int32_t trails,
                       tTrailPoints& batch, bool importedStyle) {
  const bool selected = progress.Selected(kSectionTrails);
  tString name;
  uint8_t flag = 0;
  int16_t points = 0;
  int16_t limit = 0;
  if (!in.Text(name) || !in.Byte(flag) || !in.Int16(points) || !in.Int16(limit)) return kUserDataDamaged;
  int16_t trail = -1;
  if (selected && (DataStorage.AddTrail(trail) != 0 || DataStorage.SetTrailName(trail, name) != 0 ||
                   DataStorage.SetTrailFlag(trail, flag != 0 ? 1 : 0) != 0 ||
                   DataStorage.SetTrailPointLimit(trail, limit) != 0 ||
                   (importedStyle &&
                    DataStorage.SetTrailStyle(trail, DefaultTrailStyleWord(), DefaultTrailStyleByte()) != 0)))
    return kUserDataStorageFailed;
  return ReadTrailPoints(in, progress, selected, trail, points, t, trails, batch);
}

// The route section after the waypoints, then the trail section after the
// icons.
template <class tReader>
int32_t ReadRouteSection(tReader& in, const tUserDataProgress& progress) {
  int16_t count = 0;
  if (!in.Count(count, kLeastRouteBytes)) return kUserDataDamaged;
  for (int32_t r = 0; r < count; ++r) {
    const int32_t result = ReadRouteEntry(in, progress, r, count);
    if (result != kUserDataDone) return result;
  }
  return kUserDataDone;
}

template <class tReader>
int32_t ReadTrailSection(tReader& in, const tUserDataProgress& progress, bool importedStyle) {
  int16_t count = 0;
  if (!in.Count(count, kLeastTrailBytes)) return kUserDataDamaged;
  tTrailPoints batch;
  for (int32_t t = 0; t < count; ++t) {
    const int32_t result = ReadTrailEntry(in, progress, t, count, batch, importedStyle);
    if (result != kUserDataDone) return result;
  }
  return kUserDataDone;
}

}  // namespace userdata_sections
