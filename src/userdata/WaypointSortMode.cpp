/*
 * Reads and writes the sort order through the data-storage proxy as a packed object holding one
 * integer, so the writer and the reader must agree on its layout.
 */
#include "userdata/WaypointSortMode.h"

#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {
constexpr int32_t kSortModeRecord = 152;
}  // namespace

int32_t ReadWaypointSortMode(bool forced) {
  if (forced) return kSortWaypointsByName;
  tPackedOptions options;
  int32_t id = kSortModeRecord;
  if (tInterfaceDataStorage().ReadObject(id, 0, options) != 0) return kSortWaypointsByDistance;
  int32_t mode = kSortWaypointsByDistance;
  options.ReadInt32(mode);
  // A record too short for the integer falls back to distance, as a failed read does; the stored
  // number itself is not range-checked.
  if (options.ReadPastEnd != 0) return kSortWaypointsByDistance;
  return mode;
}

void WriteWaypointSortMode(int32_t mode) {
  tPackedOptions options;
  options.WriteInt32(mode);
  int32_t id = kSortModeRecord;
  tInterfaceDataStorage().WriteObject(id, 0, options);
}
