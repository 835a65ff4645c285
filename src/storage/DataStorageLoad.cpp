// The data-storage object's side of start-up loading and compaction: which
// object a record belongs to, and where that object's record now lies.

#include <cstring>

#include "kernel/Event.h"
#include "kernel/Serialize.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "storage/DataStorage.h"
#include "storage/Persistant.h"
#include "storage/RecordPayloads.h"
#include "storage/StoreLoader.h"
#include "storage/StoreTrace.h"

namespace {

void LoadVisitor(int32_t offset, int32_t type, const uint8_t* record) {
  (void)record;
  DataStorage.LoadRecord(offset, type);
}

bool RelinkCallback(int32_t newOffset, int32_t type, int32_t oldOffset) {
  return DataStorage.IsRecordLive(newOffset, type, oldOffset);
}

// The slot that a settings record names, or null.
tSettingsSlot* SlotOfRecord(tDataStorage& storage, const uint8_t* record) {
  const int32_t length = record[2] | record[3] << 8;
  tReadStream payload(record + 4, length);
  int16_t id = -1, slot = -1;
  payload.ReadInt16(id).ReadInt16(slot);
  if (id < 0 || id >= kMaxSettingsObjects || slot < 0 || slot >= kMaxSettingsSlots) return nullptr;
  tSettingsObject* object = storage.SettingsObjects[id].Get();
  if (!object || slot >= object->SlotCount) return nullptr;
  return &object->Slots[slot];
}

}  // namespace

// The lock is held from opening the file to the end of the scan, so no other thread that takes it
// sees a half-loaded set. LoadRecord takes it again for each record, so the lock must nest.
void tDataStorage::Start() {
  tDataStorageLock lock(*this);
  if (!PersistantStore.CreateFile()) StoreTrace("DS: Working without a store file");
  if (StartupEraseMask != 0) EraseSelected(StartupEraseMask);
  Scan(LoadVisitor);
  DataStorageEvent().Set();
}

// When two records name the same slot, the one scanned later wins: with offsets 100 and 400
// visited in that order, the slot ends at 400 and the record at 100 is deleted. This holds for
// equal bytes too, since WriteObject then answers 0.
void tDataStorage::LoadRecord(int32_t offset, int32_t type) {
  tDataStorageLock lock(*this);
  tPersistant& store = PersistantStore;
  int32_t storedType = 0, length = 0;
  uint8_t record[kRecordBufferSize];
  store.Lock();
  const bool valid = store.ReadRecord(offset, storedType, length) == 0 && storedType == type;
  if (valid) memcpy(record, store.RecordBuffer, static_cast<size_t>(length) + 6);
  store.Unlock();
  if (!valid) return;
  tReadStream payload(record + 4, length);

  switch (type) {
    case kRecordSettingsObject: {
      tStoredObject stored;
      if (!ReadStoredObject(payload, stored)) return;
      tPackedOptions options;
      if (!options.SetContents(stored.Bytes.Bytes(), stored.Bytes.Length())) return;
      if (WriteObject(stored.Id, stored.Slot, options) != 0) return;
      tSettingsSlot& slot = SettingsObjects[stored.Id]->Slots[stored.Slot];
      const int32_t previous = slot.RecordOffset;
      slot.RecordOffset = offset;
      // WriteObject leaves a changed slot unsaved, but these bytes just came from the store;
      // without this the next save would write them again.
      slot.Saved = true;
      if (previous != offset) DeleteStoredRecord(previous);
      return;
    }
    default:
      // Kinds that are not held in memory keep their records as they are.
      return;
  }
}

bool tDataStorage::IsRecordLive(int32_t newOffset, int32_t type, int32_t oldOffset) {
  tDataStorageLock lock(*this);
  switch (type) {
    case kRecordSettingsObject: {
      // Only the copy the slot holds is live: a stale duplicate must never
      // take the slot over.
      tSettingsSlot* slot = SlotOfRecord(*this, PersistantStore.RecordBuffer);
      if (!slot || slot->RecordOffset != oldOffset) return false;
      // The slot must follow the move, or a later CommitObject would delete by the old offset.
      slot->RecordOffset = newOffset;
      return true;
    }
    default:
      return true;
  }
}

// The slot's bytes stay in memory. With the offset at -1 and Saved false, the next CommitObject
// writes a fresh record and has no old one to delete.
void tDataStorage::ForgetRecord(int32_t type, int32_t oldOffset) {
  tDataStorageLock lock(*this);
  if (type != kRecordSettingsObject) return;
  tSettingsSlot* slot = SlotOfRecord(*this, PersistantStore.RecordBuffer);
  if (slot && slot->RecordOffset == oldOffset) {
    slot->RecordOffset = -1;
    slot->Saved = false;
  }
}

// Each pass takes the lock anew and drops it before the next, so other threads can get in between;
// the hook runs before this loop takes the lock.
void tDataStorage::CompactNow(bool keepAlive) {
  for (;;) {
    if (keepAlive) CallKeepAliveHook();
    tDataStorageLock lock(*this);
    if (CollectGarbage(RelinkCallback)) return;
  }
}

void CompactionTaskEntry(void* argument) {
  (void)argument;
  TaskStartedEvent.Set();
  for (;;) {
    DataStorageEvent().WaitAndReset();
    // Shutdown is looked at only after a wake-up, so an idle task ends only once the event is set
    // again.
    if (IsShuttingDown()) return;
    DataStorage.CompactNow(false);
  }
}
