/*
 * Keeps settings as byte strings in memory, addressed by object id and slot, and moves them to the
 * record store on request. WriteObject changes memory only and marks the slot unsaved;
 * CommitObject or SaveAll then writes a record and deletes the one it replaces. An ascending id
 * list mirrors the object table, and MemoryUsed carries a charge for each object, slot and byte,
 * so whatever adds or removes an object must update all three under the data-storage lock. Two
 * atomic flags outside that lock let readers wait until the start-up load is done.
 */
#include "storage/datastorage/DataStorage.h"

#include <atomic>
#include <cstring>

#include "kernel/Event.h"
#include "kernel/Serialize.h"
#include "kernel/StartupFlags.h"
#include "kernel/Time.h"
#include "kernel/Trace.h"
#include "platform/Clock.h"
#include "storage/datastorage/RecordPayloads.h"
#include "storage/store/Persistant.h"

tDataStorage DataStorage;

namespace {

// A slot must fit one record: its id, slot and count words and the bytes.
constexpr int32_t kMaxSlotBytes = kMaxRecordPayload - 6;
// Creating an object at slot 2 with 10 bytes charges 32 + 3 * 32 + 10 = 138, because slots 0 and 1
// come into being with it.
constexpr int32_t kObjectCharge = 32;
constexpr int32_t kSlotCharge = 32;

}  // namespace

// Built on first use, so the event exists even for a caller that runs during static
// initialisation.
tEvent& DataStorageEvent() {
  static tEvent event;
  return event;
}

namespace {
std::atomic<uint8_t> TaskRunning{0};
std::atomic<uint8_t> Loaded{0};
}  // namespace

void MarkDataStorageTaskRunning() { TaskRunning.store(1, std::memory_order_release); }
// The release store pairs with the acquire load in DataStorageLoaded: a thread that sees the flag
// also sees what was loaded before it was set.
void MarkDataStorageLoaded() { Loaded.store(1, std::memory_order_release); }

// Without a running task there is nothing to wait for, so the answer is true even though Loaded is
// still 0.
bool DataStorageLoaded() {
  return TaskRunning.load(std::memory_order_acquire) == 0 || Loaded.load(std::memory_order_acquire) != 0;
}

bool WaitForDataStorageLoad() {
  const uint32_t start = GetMilliseconds();
  while (!DataStorageLoaded()) {
    if (IsShuttingDown()) return false;
    // The unsigned difference stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32.
    if (GetMilliseconds() - start >= kDataStorageLoadWaitMs) {
      DebugPrint("DataStorage: a settings read waited %u ms for the store's load\n",
                 unsigned(kDataStorageLoadWaitMs));
      return false;
    }
    SleepMilliseconds(2);
  }
  return true;
}

tDataStorage::tDataStorage() = default;

// An offset of -1 means the item has no record. A real deletion wakes the compaction task, which
// may then reclaim the space.
void tDataStorage::DeleteStoredRecord(int32_t offset) {
  if (offset == -1) return;
  PersistantStore.DeleteRecord(offset);
  DataStorageEvent().Set();
}

// Answers 0 when stored or unchanged, 2 when the bytes are too many or memory runs out, 3 for a
// bad id and 4 for a bad slot. The unsigned casts make negative numbers fail the same range
// checks.
int32_t tDataStorage::WriteObject(int32_t id, int32_t slot, const tPackedOptions& options) {
  if (static_cast<uint32_t>(id) > 199) return 3;
  if (static_cast<uint32_t>(slot) > 35) return 4;
  const int32_t n = options.Size();
  const uint8_t* bytes = options.Bytes();
  // Bytes that can never be committed would be lost at the next start.
  if (n < 0 || n > kMaxSlotBytes) return 2;
  tDataStorageLock lock(*this);
  tSettingsObject* object = SettingsObjects[id].Get();
  int32_t m = 0;
  if (object && slot < object->SlotCount) {
    tSettingsSlot& current = object->Slots[slot];
    m = current.ByteCount;
    if (MemoryUsed + n - m > kSettingsMemoryLimit) return 2;
    // Equal bytes leave Saved alone, so rewriting the same settings causes no new record.
    if (n == m && (n == 0 || memcmp(current.Bytes.Bytes(), bytes, static_cast<size_t>(n)) == 0)) return 0;
  } else if (object) {
    const int32_t grow = kSlotCharge * (slot - object->SlotCount + 1);
    if (MemoryUsed + grow + n > kSettingsMemoryLimit) return 2;
    object->Slots.At(slot);
    if (object->Slots.GetCount() <= slot) return 2;
    MemoryUsed += grow;
    object->SlotCount = static_cast<int16_t>(slot + 1);
  } else {
    const int32_t charge = kObjectCharge + kSlotCharge * (slot + 1);
    if (MemoryUsed + charge + n > kSettingsMemoryLimit) return 2;
    tRef<tSettingsObject> created;
    if (!created.Create()) return 2;
    created->Slots.At(slot);
    if (created->Slots.GetCount() <= slot) return 2;
    created->SlotCount = static_cast<int16_t>(slot + 1);
    int32_t position = 0;
    while (position < SettingsObjectCount && SettingsIdList[position] < id) ++position;
    // Moves from the end so that no id is overwritten, and keeps each ListPosition in step: adding
    // 10 to {3, 9, 14} shifts 14 to position 3 and puts 10 at position 2.
    for (int32_t i = SettingsObjectCount; i > position; --i) {
      SettingsIdList[i] = SettingsIdList[i - 1];
      SettingsObjects[SettingsIdList[i]]->ListPosition = static_cast<int16_t>(i);
    }
    SettingsIdList[position] = id;
    created->ListPosition = static_cast<int16_t>(position);
    ++SettingsObjectCount;
    MemoryUsed += charge;
    SettingsObjects[id] = std::move(created);
    object = SettingsObjects[id].Get();
  }
  tSettingsSlot& target = object->Slots[slot];
  if (n > 0) {
    tByteBlock copy(bytes, n);
    // On failure the slot keeps its old bytes and count. Slots added above stay, already charged,
    // and DeleteObject gives that charge back.
    if (copy.Length() != n) return 2;
    target.Bytes = copy;
  } else {
    target.Bytes.Clear();
  }
  target.ByteCount = static_cast<int16_t>(n);
  // RecordOffset is left as it is, because CommitObject needs it to delete the outdated record.
  target.Saved = false;
  MemoryUsed += n - m;
  if (id == kEraseMaskId && n == 1 && bytes[0] != 0) StartupEraseMask = 0x7F;
  return 0;
}

// On any missing object or slot the options come back empty; a slot holding no bytes counts as
// missing and answers 3.
int32_t tDataStorage::ReadObject(int32_t id, int32_t slot, tPackedOptions& options) {
  tDataStorageLock lock(*this);
  tSettingsObject* object = static_cast<uint32_t>(id) <= 199 ? SettingsObjects[id].Get() : nullptr;
  if (!object) {
    options.Empty();
    return 2;
  }
  if (static_cast<uint32_t>(slot) > 35 || slot >= object->SlotCount || object->Slots[slot].ByteCount == 0) {
    options.Empty();
    return 3;
  }
  const tSettingsSlot& stored = object->Slots[slot];
  if (!options.SetContents(stored.Bytes.Bytes(), stored.ByteCount)) return 2;
  return 0;
}

// The new record is written before the old one is deleted, so a failed write leaves the old record
// and its offset in place and the slot unsaved for another try. Stopping between the two steps
// leaves both records, which LoadRecord reduces to one.
int32_t tDataStorage::CommitObject(int32_t id, int32_t slot) {
  tDataStorageLock lock(*this);
  tSettingsObject* object = static_cast<uint32_t>(id) <= 199 ? SettingsObjects[id].Get() : nullptr;
  if (!object) return 1;
  if (static_cast<uint32_t>(slot) > 35 || slot >= object->SlotCount || object->Slots[slot].ByteCount == 0)
    return 2;
  tSettingsSlot& target = object->Slots[slot];
  if (target.Saved) return 0;
  const int32_t previous = target.RecordOffset;
  int32_t offset = previous;
  if (WriteStoredObject(id, slot, target, offset) != 0) return 3;
  target.RecordOffset = offset;
  target.Saved = true;
  DeleteStoredRecord(previous);
  return 0;
}

void tDataStorage::DeleteObject(int32_t id) {
  if (static_cast<uint32_t>(id) > 199) return;
  tDataStorageLock lock(*this);
  tSettingsObject* object = SettingsObjects[id].Get();
  if (!object) return;
  // Give back exactly what the object was charged.
  MemoryUsed -= kObjectCharge + kSlotCharge * object->SlotCount;
  for (int32_t slot = 0; slot < object->SlotCount; ++slot) {
    tSettingsSlot& s = object->Slots[slot];
    if (s.ByteCount > 0) MemoryUsed -= s.ByteCount;
    DeleteStoredRecord(s.RecordOffset);
  }
  const int32_t position = object->ListPosition;
  // Closes the gap: removing 9 from {3, 9, 14} moves 14 to position 1 and updates its
  // ListPosition.
  for (int32_t i = position; i + 1 < SettingsObjectCount; ++i) {
    SettingsIdList[i] = SettingsIdList[i + 1];
    SettingsObjects[SettingsIdList[i]]->ListPosition = static_cast<int16_t>(i);
  }
  --SettingsObjectCount;
  SettingsObjects[id].Clear();
}

void tDataStorage::DeleteAllObjects() {
  tDataStorageLock lock(*this);
  // Runs backwards because DeleteObject shifts the ids behind the removed one; the positions still
  // to visit do not change.
  for (int32_t position = SettingsObjectCount - 1; position >= 0; --position) {
    const int32_t id = SettingsIdList[position];
    if (id != kEraseMaskId && id != kKeptSettingsId) DeleteObject(id);
  }
}

int32_t tDataStorage::GetObjectCount(int16_t& count) {
  tDataStorageLock lock(*this);
  count = SettingsObjectCount;
  return 0;
}

// Positions shift when objects are added or deleted, so one is reliable only while the caller
// keeps such changes out.
int32_t tDataStorage::GetObjectId(int32_t position, int32_t& id) {
  tDataStorageLock lock(*this);
  if (position < 0 || position >= SettingsObjectCount) {
    id = 0;
    return 2;
  }
  id = SettingsIdList[position];
  return 0;
}

int32_t tDataStorage::GetObjectListPosition(int32_t id, int16_t& position) {
  tDataStorageLock lock(*this);
  tSettingsObject* object = static_cast<uint32_t>(id) <= 199 ? SettingsObjects[id].Get() : nullptr;
  if (!object) {
    position = 0;
    return 2;
  }
  position = object->ListPosition;
  return 0;
}

// An unknown id is no error here: the count is 0 and the answer still 0.
int32_t tDataStorage::GetObjectSlotCount(int32_t id, int16_t& count) {
  tDataStorageLock lock(*this);
  tSettingsObject* object = static_cast<uint32_t>(id) <= 199 ? SettingsObjects[id].Get() : nullptr;
  count = object ? object->SlotCount : 0;
  return 0;
}

int32_t tDataStorage::GetTrailCount(int16_t& count) {
  tDataStorageLock lock(*this);
  count = static_cast<int16_t>(TrailList.GetCount());
  return 0;
}

int32_t tDataStorage::GetTrailSlot(int32_t position, int16_t& slot) {
  tDataStorageLock lock(*this);
  if (position < 0 || position >= TrailList.GetCount()) {
    slot = 0;
    return 2;
  }
  slot = TrailList[position];
  return 0;
}

int32_t tDataStorage::IsStorageLow(bool& low) {
  tDataStorageLock lock(*this);
  low = MemoryUsed > kMemoryLowBytes || PersistantStore.IsSpaceLow();
  return 0;
}

int32_t tDataStorage::GetStorageUse(float& use) {
  tDataStorageLock lock(*this);
  use = PersistantStore.GetUsage();
  return 0;
}

int32_t tDataStorage::SaveAll() {
  tDataStorageLock lock(*this);
  // Every item is tried even after a failure; the answer says whether
  // anything stayed unsaved.
  int32_t result = 0;
  auto note = [&result](int32_t r) {
    if (r != 0) result = 2;
  };
  // The shutdown's save: one sync for all the records, not one each (the
  // unit waits for it before it ends). The data-storage lock is held
  // throughout, so no compaction moves a record whose deletion waits.
  const bool batched = PersistantStore.BeginSyncBatch();
  for (int32_t m = 0; m < ModeListCount; ++m) {
    const int32_t mode = ModeList[m];
    if (Modes[mode]->WritePending) note(WriteMode(mode));
    for (int32_t e = 0; e < Modes[mode]->EntryCount; ++e)
      note(SaveModeEntry(mode, Modes[mode]->EntryOrder[e]));
  }
  for (int32_t position = 0; position < SettingsObjectCount; ++position) {
    const int32_t id = SettingsIdList[position];
    for (int32_t slot = 0; slot < SettingsObjects[id]->SlotCount; ++slot) {
      // Empty slots have nothing to write.
      if (SettingsObjects[id]->Slots[slot].ByteCount > 0) note(CommitObject(id, slot));
    }
  }
  note(SaveUnsavedWaypoints());
  for (int32_t position = 0; position < RouteList.GetCount(); ++position)
    note(SaveRoute(RouteList[position]));
  for (int32_t position = 0; position < TrailList.GetCount(); ++position)
    note(SaveTrail(TrailList[position]));
  note(SaveLayerFlags());
  note(SaveModeList());
  // A failed closing sync counts as a failed save, even when each record was written.
  if (batched && !PersistantStore.EndSyncBatch()) result = 2;
  return result;
}

// Takes no lock itself, so the caller must hold it. Only memory is emptied; no stored record is
// deleted.
void tDataStorage::Clear() {
  ModeListRecordOffset = -1;
  WaypointList.Release();
  for (auto& w : Waypoints) w.Clear();
  Icons.Release();
  for (auto& r : Routes) r.Clear();
  RouteList.Release();
  for (auto& t : Trails) t.Clear();
  TrailList.Release();
  Layers.Clear();
  LayerFlagsRecordOffset = -1;
  LayerFlagsSaved = true;
  CurrentMode = kNoMode;
  ModeListCount = 0;
  for (auto& m : Modes) m.Clear();
  SettingsObjectCount = 0;
  for (auto& s : SettingsObjects) s.Clear();
  MemoryUsed = 0;
  StartupEraseMask = 0;
}

void tDataStorage::ResetForTest() {
  tDataStorageLock lock(*this);
  // With both flags at 0 DataStorageLoaded answers true, so reads do not wait for a task.
  TaskRunning.store(0);
  Loaded.store(0);
  Clear();
}
