/*
 * Builds a waypoint record from a position and the unit's current defaults, stores it through the
 * data-storage proxy, and turns clock readings into the local seconds a record carries.
 */
#include "userdata/NewWaypoint.h"

#include <cstdint>

#include "events/PackageEventGenerator.h"
#include "gps/GPSState.h"
#include "kernel/MercatorPoint.h"
#include "kernel/String.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {
// The data-storage answer when every slot is taken.
constexpr int32_t kStorageAllSlotsUsed = 3;
}  // namespace

int32_t NewWaypointSymbol() { return tPackageEventGenerator().GetNewWaypointValue(); }

int32_t WaypointCreationTimeNow() { return GetGPSState().GetTimeSeconds(); }

bool WaypointCreationTimeFromUtc(int64_t utcSeconds, int32_t& creationTime) {
  tGPSState& gps = GetGPSState();
  // utcSeconds makes the sum 64-bit, so the range test sees it unwrapped: 1800 with offsets
  // totalling -3600 gives -1800, which is refused and leaves creationTime untouched.
  const int64_t local = utcSeconds + gps.GetUtcOffset() + gps.GetDstOffset();
  if (local < 0 || local > INT32_MAX) return false;
  creationTime = static_cast<int32_t>(local);
  return true;
}

int32_t StoreNewWaypoint(int32_t language, const tMercatorPoint& position, int32_t altitude, float depth,
                         int16_t& slot, tWaypointRecord& record) {
  tInterfaceDataStorage storage;
  record = tWaypointRecord();
  record.Position = position;
  record.Elevation = altitude;
  record.Depth = depth;
  int32_t selector = language;
  storage.GetNextWaypointName(selector, record.Name);
  record.CreationTime = WaypointCreationTimeNow();
  record.Symbol = NewWaypointSymbol();
  record.Kind = 0;
  slot = -1;
  const int32_t result = storage.AddWaypoint(record, slot);
  if (result == 0) return kNewWaypointStored;
  // Any other failure is reported as a full store; record is already filled in by then, so callers
  // must go by the result.
  return result == kStorageAllSlotsUsed ? kNewWaypointNoSlot : kNewWaypointNoMemory;
}
