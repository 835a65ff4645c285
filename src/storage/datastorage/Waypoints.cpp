// The waypoint store: 3000 numbered slots and the ascending list of the used
// ones, each waypoint written to the store file as soon as it changes; and
// the icon list, which in this unit holds no icons.
//
// Every operation runs on the caller's thread under the data-storage lock.

#include "kernel/String.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/RecordPayloads.h"
#include "storage/store/Persistant.h"
#include "storage/store/StoreLoader.h"

namespace {

// Charged for each waypoint on top of its name's length in bytes; the comment text is not counted.
// Whatever is added to MemoryUsed on storing must be subtracted in the same way on removal.
constexpr int32_t kWaypointCharge = 88;
constexpr int32_t kIconCharge = 24;
constexpr int32_t kMaxIcons = 0;

// The cast turns a negative slot into a huge number (-1 becomes 4294967295), so one comparison
// covers both ends of the range.
bool BadWaypointSlot(int32_t slot) { return static_cast<uint32_t>(slot) >= kMaxWaypointSlots; }

}  // namespace

int32_t tDataStorage::GetWaypointCount(int16_t& count) {
  tDataStorageLock lock(*this);
  count = static_cast<int16_t>(WaypointList.GetCount());
  return 0;
}

int32_t tDataStorage::GetWaypointSlot(int32_t position, int16_t& slot) {
  tDataStorageLock lock(*this);
  if (position < 0 || position >= WaypointList.GetCount()) {
    // 0 is also a valid slot, so callers must look at the result to tell a failure from slot 0.
    slot = 0;
    return 2;
  }
  slot = WaypointList[position];
  return 0;
}

int32_t tDataStorage::GetWaypointNumber(int32_t slot, int16_t& position) {
  tDataStorageLock lock(*this);
  if (BadWaypointSlot(slot) || !Waypoints[slot]) {
    position = 0;
    return 2;
  }
  // The entry remembers its own place in the list, which saves a search; every insertion and
  // removal must therefore renumber the entries behind it.
  position = Waypoints[slot]->ListPosition;
  return 0;
}

int32_t tDataStorage::GetWaypoint(int32_t slot, tWaypointRecord& record) {
  tDataStorageLock lock(*this);
  if (BadWaypointSlot(slot) || !Waypoints[slot]) {
    record.Position = tMercatorPoint();
    record.Elevation = 0;
    record.Depth = 0.0f;
    record.Name.Clear();
    record.CreationTime = 0;
    record.Symbol = 0;
    record.Kind = 0;
    return 2;
  }
  record = Waypoints[slot]->Record;
  return 0;
}

// Writes the entry's record, collecting the store's garbage once when it has
// no room. On success the previous record is deleted.
int32_t tDataStorage::WriteWaypoint(int32_t slot, tWaypointEntry& entry) {
  int32_t offset = -1;
  if (WriteStoredWaypoint(slot, entry.Record, offset) != 0) {
    CompactNow(false);
    if (WriteStoredWaypoint(slot, entry.Record, offset) != 0) return 2;
  }
  // Taken after the collection, which may have moved the previous record.
  const int32_t previous = entry.RecordOffset;
  entry.RecordOffset = offset;
  entry.Saved = true;
  // The old record goes last, so a failed write still leaves the previous version in the store.
  DeleteStoredRecord(previous);
  return 0;
}

// Returns 3 for a bad slot and 2 when memory or store room runs out. With write false only the
// memory copy changes. AddWaypoint calls this with the lock already held, so the lock must allow
// nested use by one thread.
int32_t tDataStorage::StoreWaypoint(int32_t slot, const tWaypointRecord& record, bool write) {
  if (BadWaypointSlot(slot)) return 3;
  tDataStorageLock lock(*this);
  // Cut here, whichever path the name came by: the store file keeps no more.
  const tString name = LimitWaypointName(record.Name);
  const int32_t k = name.Length();
  tWaypointEntry* entry = Waypoints[slot].Get();
  const bool created = entry == nullptr;
  if (entry) {
    const int32_t m = entry->Record.Name.Length();
    // Only the difference is charged: renaming from 10 to 14 bytes adds 4. A refusal leaves the
    // entry untouched.
    if (MemoryUsed + (k - m) > kUserDataMemoryLimit) return 2;
    MemoryUsed += k - m;
  } else {
    if (MemoryUsed + k + kWaypointCharge > kUserDataMemoryLimit) return 2;
    // The entry is made before the list is changed, and the charge follows both, so a failure up
    // to that point leaves nothing to undo.
    tRef<tWaypointEntry> made;
    if (!made.Create()) return 2;
    int32_t position = 0;
    while (position < WaypointList.GetCount() && WaypointList[position] < slot) ++position;
    if (!WaypointList.InsertOrdered(position, static_cast<int16_t>(slot))) return 2;
    // Starts behind the new place because Waypoints[slot] is still empty here. Adding slot 3 to
    // the list 0, 2, 5 puts it at position 2 and renumbers slot 5 from 2 to 3.
    for (int32_t i = position + 1; i < WaypointList.GetCount(); ++i)
      Waypoints[WaypointList[i]]->ListPosition = static_cast<int16_t>(i);
    made->ListPosition = static_cast<int16_t>(position);
    MemoryUsed += k + kWaypointCharge;
    Waypoints[slot] = std::move(made);
    entry = Waypoints[slot].Get();
  }
  entry->Record = record;
  entry->Record.Name = name;
  if (!write) return 0;
  if (WriteWaypoint(slot, *entry) == 0) return 0;
  if (created) {
    // Takes back the charge, the list place and the entry, so a failed addition leaves no waypoint
    // behind.
    RemoveWaypoint(slot);
  } else {
    // The slot keeps its new content and the store its old record until a
    // later save finds room.
    entry->Saved = false;
  }
  return 2;
}

int32_t tDataStorage::AddWaypoint(const tWaypointRecord& record, int16_t& slot) {
  // Held across the search and the store, so no other thread can take the free slot in between.
  tDataStorageLock lock(*this);
  slot = 0;
  int32_t free = 0;
  while (free < kMaxWaypointSlots && Waypoints[free]) ++free;
  if (free == kMaxWaypointSlots) return 3;
  const int32_t result = StoreWaypoint(free, record, true);
  if (result == 0) slot = static_cast<int16_t>(free);
  return result;
}

// The caller holds the lock and has checked that the slot is in use; nothing is checked here.
void tDataStorage::RemoveWaypoint(int32_t slot) {
  tWaypointEntry* entry = Waypoints[slot].Get();
  MemoryUsed -= entry->Record.Name.Length() + kWaypointCharge;
  DeleteStoredRecord(entry->RecordOffset);
  // Read before the entry is cleared below, which ends the entry's life.
  const int32_t position = entry->ListPosition;
  WaypointList.RemoveOrdered(position);
  for (int32_t i = position; i < WaypointList.GetCount(); ++i)
    Waypoints[WaypointList[i]]->ListPosition = static_cast<int16_t>(i);
  Waypoints[slot].Clear();
}

void tDataStorage::DeleteWaypoint(int32_t slot) {
  if (BadWaypointSlot(slot)) return;
  tDataStorageLock lock(*this);
  if (Waypoints[slot]) RemoveWaypoint(slot);
}

void tDataStorage::DeleteAllWaypoints() {
  tDataStorageLock lock(*this);
  for (int32_t position = 0; position < WaypointList.GetCount(); ++position) {
    tWaypointEntry* entry = Waypoints[WaypointList[position]].Get();
    MemoryUsed -= entry->Record.Name.Length() + kWaypointCharge;
    DeleteStoredRecord(entry->RecordOffset);
    // The list stays as it is until the loop ends, since the loop walks it, and no renumbering is
    // needed when all entries go. The hook called next must therefore not read waypoints through
    // the list.
    Waypoints[WaypointList[position]].Clear();
    CallKeepAliveHook();
  }
  WaypointList.Release();
}

// Takes no lock itself, so the caller must hold it. A failed write does not stop the loop: the
// other entries still get their chance, and the result is 2 if any failed.
int32_t tDataStorage::SaveUnsavedWaypoints() {
  int32_t result = 0;
  for (int32_t position = 0; position < WaypointList.GetCount(); ++position) {
    const int32_t slot = WaypointList[position];
    tWaypointEntry& entry = *Waypoints[slot];
    if (!entry.Saved && WriteWaypoint(slot, entry) != 0) result = 2;
  }
  return result;
}

int32_t tDataStorage::GetNextWaypointName(int32_t ignored, tString& name) {
  (void)ignored;
  name = tString("Error");
  tDataStorageLock lock(*this);
  const int32_t n = WaypointList.GetCount();
  // n waypoints can use at most n numbers, so one of 1 to n + 1 is free and larger numbers need no
  // tracking. With "001", "002" and "004", n is 3, bits 0 and 1 are set, 4 is ignored and the name
  // becomes "003". When all n bits are set, the search has to return n.
  tBitSet used(n);
  for (int32_t position = 0; position < n; ++position) {
    const tString& text = Waypoints[WaypointList[position]]->Record.Name;
    if (text.Length() != 3 && text.Length() != 4) continue;
    const int32_t v = text.ParseInteger() - 1;
    if (v >= 0 && v < kMaxWaypointSlots && v < n) used.Set(v);
  }
  const int32_t number = used.FindFirstClearBit() + 1;
  name = tString(number, number < 1000 ? 3 : 4, MakeUnit('0'));
  return 0;
}

int32_t tDataStorage::GetIconCount(int16_t& count) {
  tDataStorageLock lock(*this);
  count = static_cast<int16_t>(Icons.GetCount());
  return 0;
}

int32_t tDataStorage::GetIcon(int32_t position, int32_t& y, int32_t& x, int32_t& symbol) {
  tDataStorageLock lock(*this);
  if (position < 0 || position >= Icons.GetCount()) {
    y = x = symbol = 0;
    return 2;
  }
  const tIconEntry& icon = Icons[position];
  y = icon.y;
  x = icon.x;
  symbol = icon.Symbol;
  return 0;
}

int32_t tDataStorage::AddIcon(const tIconRecord& icon, int16_t& position, bool write) {
  tDataStorageLock lock(*this);
  position = 0;
  if (Icons.GetCount() >= kMaxIcons) return 3;
  if (MemoryUsed + kIconCharge > kUserDataMemoryLimit) return 2;
  tIconEntry entry{icon.y, icon.x, icon.Symbol, -1};
  // The store is written first because the list entry needs the record's offset; if the list then
  // fails to grow, the stored record is deleted again.
  if (write && WriteStoredIcon(icon, entry.RecordOffset) != 0) return 2;
  const int32_t at = Icons.GetCount();
  Icons.At(at);
  if (Icons.GetCount() <= at) {
    DeleteStoredRecord(entry.RecordOffset);
    return 2;
  }
  Icons[at] = entry;
  MemoryUsed += kIconCharge;
  position = static_cast<int16_t>(at);
  return 0;
}

void tDataStorage::DeleteIcon(int32_t position) {
  tDataStorageLock lock(*this);
  if (position < 0 || position >= Icons.GetCount()) return;
  MemoryUsed -= kIconCharge;
  // The offset must be read before the entry leaves the list, or the stored record could no longer
  // be found.
  DeleteStoredRecord(Icons[position].RecordOffset);
  Icons.RemoveUnordered(position);
}

void tDataStorage::DeleteAllIcons() {
  tDataStorageLock lock(*this);
  MemoryUsed -= kIconCharge * Icons.GetCount();
  for (int32_t i = 0; i < Icons.GetCount(); ++i) DeleteStoredRecord(Icons[i].RecordOffset);
  Icons.Release();
}
