/*
 * Stores a copy of the given record as a new waypoint, with an empty name filled from the data
 * storage, and turns the storage's answer into a new-waypoint result. A slot other than -1 is
 * answered as stored before the storage is touched.
 */
#include "userdata/WaypointEditor.h"

#include "kernel/String.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/NewWaypoint.h"

namespace {
constexpr int32_t kEditorStorageAllSlotsUsed = 3;
}  // namespace

int32_t OpenWaypointEditor(int32_t language, int16_t slot, const tWaypointRecord& record) {
  if (slot != -1) return kNewWaypointStored;
  tInterfaceDataStorage storage;
  tWaypointRecord made = record;
  if (made.Name.IsEmpty()) {
    int32_t selector = language;
    storage.GetNextWaypointName(selector, made.Name);
  }
  made.Symbol = kDefaultWaypointSymbol;
  made.Kind = 0;
  int16_t stored = -1;
  const int32_t result = storage.AddWaypoint(made, stored);
  if (result == 0) return kNewWaypointStored;
  // Storage answer 3 means that no slot is free; other failures are answered as no memory.
  return result == kEditorStorageAllSlotsUsed ? kNewWaypointNoSlot : kNewWaypointNoMemory;
}
