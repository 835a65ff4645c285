// The data-storage object's side of start-up loading and compaction: which
// object a record belongs to, and where that object's record now lies.

#include <cstring>

#include "kernel/Event.h"
#include "kernel/Rect.h"
#include "kernel/Serialize.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/RecordPayloads.h"
#include "storage/store/Persistant.h"
#include "storage/store/StoreLoader.h"
#include "storage/store/StoreTrace.h"
#include "storage/values/DataIdent.h"

namespace {

void LoadVisitor(int32_t offset, int32_t type, const uint8_t* record) {
  DataStorage.LoadRecord(offset, type, record);
}

// The answer has a side effect: a yes has already moved the owner's offset to the record's new
// place, so it must be asked once for each record moved.
bool RelinkCallback(int32_t newOffset, int32_t type, int32_t oldOffset) {
  return DataStorage.IsRecordLive(newOffset, type, oldOffset);
}

// The length is 16 bits with the low byte first, so bytes 0x2C 0x01 at positions 2 and 3 give 300.
// It counts the payload alone, which starts at byte 4.
int32_t RecordLength(const uint8_t* record) { return record[2] | record[3] << 8; }

}  // namespace

// Brings the store into memory under one hold of the lock, so no other task sees a half-loaded
// state. The erase comes before the scan so that erased records are not loaded, and the trail and
// mode checks come after it because they need the records in place.
void tDataStorage::Start() {
  tDataStorageLock lock(*this);
  if (!PersistantStore.CreateFile()) StoreTrace("DS: Working without a store file");
  if (StartupEraseMask != 0) EraseSelected(StartupEraseMask);
  Scan(LoadVisitor);
  RebuildTrails();
  CheckModeTree();
  // Loading may have deleted superseded records, so the compaction task is woken for a first pass.
  DataStorageEvent().Set();
}

// Copies the record out of the shared store buffer and gives the store lock back before placing
// it, since placing may call the store again and reuse that buffer. A failed read or a type other
// than the one expected drops the request silently.
void tDataStorage::LoadRecord(int32_t offset, int32_t type) {
  tPersistant& store = PersistantStore;
  int32_t storedType = 0, length = 0;
  uint8_t record[kRecordBufferSize];
  tDataStorageLock lock(*this);
  store.Lock();
  const bool valid = store.ReadRecord(offset, storedType, length) == 0 && storedType == type;
  // Six bytes go with the payload, four of them ahead of it: a payload of 300 bytes copies 306.
  if (valid) memcpy(record, store.RecordBuffer, static_cast<size_t>(length) + 6);
  store.Unlock();
  if (valid) LoadRecord(offset, type, record);
}

void tDataStorage::LoadRecord(int32_t offset, int32_t type, const uint8_t* record) {
  tDataStorageLock lock(*this);
  tReadStream payload(record + 4, RecordLength(record));
  switch (type) {
    case kRecordWaypoint: LoadWaypointRecord(offset, payload); return;
    case kRecordIcon: {
      // The icon list holds no icons in this unit, so AddIcon refuses and
      // the record is left to the compactor.
      tIconRecord icon;
      if (!ReadStoredIcon(payload, icon)) return;
      // Runs from the last icon down, so that deleting one does not shift an entry still to be
      // looked at.
      for (int32_t i = Icons.GetCount() - 1; i >= 0; --i)
        if (Icons[i].y == icon.y && Icons[i].x == icon.x && Icons[i].Symbol == icon.Symbol) DeleteIcon(i);
      int16_t position = 0;
      if (AddIcon(icon, position, false) == 0) Icons[position].RecordOffset = offset;
      return;
    }
    case kRecordRoute: LoadRouteRecord(offset, payload); return;
    case kRecordTrailHeader: LoadTrailHeaderRecord(offset, payload); return;
    case kRecordTrailPoints: LoadTrailPointsRecord(offset, payload); return;
    case kRecordMode: LoadModeRecord(offset, payload); return;
    case kRecordModeEntry: LoadModeEntryRecord(offset, payload); return;
    case kRecordSettingsObject: {
      tStoredObject stored;
      if (!ReadStoredObject(payload, stored)) return;
      tPackedOptions options;
      if (!options.SetContents(stored.Bytes.Bytes(), stored.Bytes.Length())) return;
      if (WriteObject(stored.Id, stored.Slot, options) != 0) return;
      tSettingsSlot& slot = SettingsObjects[stored.Id]->Slots[stored.Slot];
      // The old offset is kept until the slot points at the new record. If the slot held 400 and
      // the record at 900 loads, the slot ends at 900 and 400 is deleted. Loading the same record
      // again finds equal offsets and must not delete it. On a first load the old offset is -1, so
      // DeleteStoredRecord has to accept that value.
      const int32_t previous = slot.RecordOffset;
      slot.RecordOffset = offset;
      slot.Saved = true;
      if (previous != offset) DeleteStoredRecord(previous);
      return;
    }
    case kRecordModeList:
      // The previous list record is deleted only once the new one was taken whole, so a damaged
      // copy cannot displace a good one.
      if (LoadModeList(payload)) {
        if (ModeListRecordOffset != offset) DeleteStoredRecord(ModeListRecordOffset);
        ModeListRecordOffset = offset;
      }
      return;
    case kRecordLayerFlags:
      LoadLayerFlags(payload);
      if (LayerFlagsRecordOffset != offset) DeleteStoredRecord(LayerFlagsRecordOffset);
      LayerFlagsRecordOffset = offset;
      return;
    default: return;
  }
}

// A later copy of a waypoint's slot supersedes the earlier one, which is
// deleted so that the compactor can never hand the stale copy back to it.
void tDataStorage::LoadWaypointRecord(int32_t offset, tSerialize& payload) {
  tStoredWaypoint stored;
  if (!ReadStoredWaypoint(payload, stored)) return;
  // Writing is off because the record is already in the store; writing here would add another copy
  // at each start.
  if (StoreWaypoint(stored.Slot, stored.Record, false) != 0) return;
  tWaypointEntry& entry = *Waypoints[stored.Slot];
  const int32_t previous = entry.RecordOffset;
  entry.RecordOffset = offset;
  entry.Saved = true;
  if (previous != offset) DeleteStoredRecord(previous);
}

void tDataStorage::LoadRouteRecord(int32_t offset, tSerialize& payload) {
  tStoredRoute stored;
  if (!ReadStoredRoute(payload, stored)) return;
  // Slot and LegCount index fixed arrays below without a further check, so ReadStoredRoute must
  // accept only values within their bounds.
  if (!Routes[stored.Slot] && !CreateRoute(stored.Slot)) return;
  tRouteEntry& route = *Routes[stored.Slot];
  const int32_t change = stored.Route.Name.Length() - route.Name.Length();
  // Only the difference in name length is charged: going from 5 to 12 characters adds 7, and a
  // shorter name gives memory back. The test stands before the deletion, so a refused record
  // leaves the earlier copy and its fields as they were.
  if (MemoryUsed + change > kUserDataMemoryLimit) return;
  if (route.RecordOffset != offset) DeleteStoredRecord(route.RecordOffset);
  MemoryUsed += change;
  route.Name = stored.Route.Name;
  route.Reversed = stored.Route.Reversed;
  route.ShowOnChart = stored.Route.ShowOnChart;
  route.LegCount = stored.Route.LegCount;
  for (int32_t i = 0; i < stored.Route.LegCount; ++i) route.Legs[i] = stored.Route.Legs[i];
  // The option word is written with the route, so it is read back with it.
  route.OptionWord = stored.Route.OptionWord;
  route.RecordOffset = offset;
  route.Saved = true;
}

// Header and point records are separate and may be met in either order, so whichever comes first
// creates the trail. This one sets header fields only and leaves the segments alone.
void tDataStorage::LoadTrailHeaderRecord(int32_t offset, tSerialize& payload) {
  tStoredTrailHeader stored;
  if (!ReadStoredTrailHeader(payload, stored)) return;
  if (!Trails[stored.Slot] && !CreateTrail(stored.Slot)) return;
  tTrail& trail = *Trails[stored.Slot];
  const tTrailHeader& header = stored.Header;
  const int32_t change = header.Name.Length() - trail.Name.Length();
  if (MemoryUsed + change > kUserDataMemoryLimit) return;
  if (trail.HeaderRecordOffset != offset) DeleteStoredRecord(trail.HeaderRecordOffset);
  MemoryUsed += change;
  trail.Name = header.Name;
  trail.StyleWord = header.StyleWord;
  trail.StyleByte = header.StyleByte;
  // A trail never holds more than its segments can: a larger stored limit
  // is taken as the largest allowed.
  trail.PointLimit = header.PointLimit > kMaxTrailPoints ? kMaxTrailPoints : header.PointLimit;
  trail.Flag = header.Flag;
  trail.HeaderRecordOffset = offset;
  trail.Saved = 1;
}

void tDataStorage::LoadTrailPointsRecord(int32_t offset, tSerialize& payload) {
  tStoredTrailPoints stored;
  if (!ReadStoredTrailPoints(payload, stored)) return;
  if (!Trails[stored.Slot] && !CreateTrail(stored.Slot)) return;
  tTrail& trail = *Trails[stored.Slot];
  // The serial number identifies a segment across its rewrites, so a later record with the same
  // serial refills the existing segment and is not charged again.
  const int32_t index = FindTrailSegment(stored.Slot, stored.Serial);
  tRef<tTrailSegment> segment;
  if (index >= 0) {
    segment = trail.Segments[index];
    if (segment->RecordOffset != offset) DeleteStoredRecord(segment->RecordOffset);
  } else {
    // The charge is flat, whatever the number of points. With a limit of 1081344, a new segment
    // still fits at 1079685 bytes used and is refused at one byte more.
    if (MemoryUsed + kTrailSegmentCharge > kUserDataMemoryLimit) return;
    if (trail.SegmentCount >= kMaxTrailSegments) {
      // A segment beyond the 51 a trail can hold has no place in memory, so its record is deleted,
      // whereas one refused for lack of budget stays in the store.
      DeleteStoredRecord(offset);
      return;
    }
    if (!segment.Create()) return;
    segment->Points.Resize(kMaxSegmentPoints);
    // Checks that the full room was really obtained. The segment is attached and charged only
    // after this, so giving up here leaves the trail and the budget unchanged.
    if (segment->Points.GetRoom() < kMaxSegmentPoints) return;
    trail.Segments[trail.SegmentCount++] = segment;
    MemoryUsed += kTrailSegmentCharge;
  }
  segment->Points.CopyPoints(0, stored.Points, 0, stored.Points.GetCount());
  // The count is set after the copy and may be below the room: a record of 37 points leaves 163
  // free in the segment.
  segment->Points.SetCountInRoom(stored.Points.GetCount());
  segment->Serial = static_cast<int32_t>(stored.Serial);
  segment->RecordOffset = offset;
  segment->Saved = 1;
}

void tDataStorage::LoadModeRecord(int32_t offset, tSerialize& payload) {
  tStoredMode stored;
  if (!ReadStoredMode(payload, stored)) return;
  if (SetMode(stored.Mode, stored.Name, stored.Value, stored.FlagA, stored.FlagB, false) != 0) return;
  tModeTreeMode& mode = *Modes[stored.Mode];
  const int32_t previous = mode.RecordOffset;
  mode.RecordOffset = offset;
  mode.WritePending = false;
  if (previous != offset) DeleteStoredRecord(previous);
}

// Rebuilds the entry from nothing instead of merging, because windows are added one by one and
// those of an earlier copy would otherwise remain. The mode's current entry and the entry's focus
// are not taken from the record, so they are carried across the rebuild.
void tDataStorage::LoadModeEntryRecord(int32_t offset, tSerialize& payload) {
  tStoredModeEntry stored;
  if (!ReadStoredModeEntry(payload, stored)) return;
  const int32_t mode = stored.Mode, entry = stored.Entry;
  int32_t currentEntry = kNoMode;
  int16_t focus = -1;
  if (Modes[mode]) currentEntry = Modes[mode]->CurrentEntry;
  if (tModeTreeEntry* old = EntryAt(mode, entry)) focus = old->FocusedWindow;
  DeleteModeEntry(mode, entry);
  if (SetModeEntry(mode, entry, stored.Name, stored.Value, stored.Flags[0], stored.Flags[1],
                   stored.Flags[2]) != 0)
    return;
  tModeTreeEntry& object = *Modes[mode]->Entries[entry];
  for (int32_t i = 0; i < stored.WindowCount; ++i) {
    const tModeTreeWindow& window = stored.Windows[i];
    int16_t index = 0;
    // An empty data identity is passed only to get the window created; the 21 stored bytes then
    // overwrite it at the index returned.
    if (AddModeEntryWindow(mode, entry, tInt32Pair{window.Identifier[0], window.Identifier[1]},
                           tShortPair{window.Position[0], window.Position[1]},
                           tShortPair{window.Size[0], window.Size[1]}, tDeviceDataIdent(), index) != 0)
      break;
    // The stored bytes of the data source are kept as they are.
    memcpy(object.Windows[index]->DataIdent, window.DataIdent, sizeof window.DataIdent);
  }
  Modes[mode]->CurrentEntry = currentEntry;
  object.FocusedWindow = focus;
  object.RecordOffset = offset;
  // Marked saved last, after the calls that build the entry, since its content now matches the
  // record at this offset.
  object.Saved = true;
}

// Finds the owner in two steps: the payload names the object, then that object's held offset must
// equal the given one. The result points into live objects, so it may be used only while the lock
// is held. An owner without Offset means none.
tDataStorage::tRecordOwner tDataStorage::OwnerOfRecord(int32_t type, int32_t offset, const uint8_t* record) {
  tRecordOwner owner;
  tReadStream payload(record + 4, RecordLength(record));
  // Objects without a record hold -1, so without the second test an offset of -1 would match each
  // of them.
  auto matches = [offset](int32_t held) { return held == offset && offset != -1; };
  switch (type) {
    case kRecordWaypoint: {
      tStoredWaypoint stored;
      if (!ReadStoredWaypoint(payload, stored) || !Waypoints[stored.Slot]) break;
      tWaypointEntry& entry = *Waypoints[stored.Slot];
      if (matches(entry.RecordOffset)) owner = {&entry.RecordOffset, &entry.Saved, nullptr, nullptr};
      break;
    }
    case kRecordIcon:
      // An icon has no slot number, so its offset is the only thing to search by.
      for (int32_t i = 0; i < Icons.GetCount(); ++i)
        if (matches(Icons[i].RecordOffset)) owner.Offset = &Icons[i].RecordOffset;
      break;
    case kRecordRoute: {
      tStoredRoute stored;
      if (!ReadStoredRoute(payload, stored) || !Routes[stored.Slot]) break;
      tRouteEntry& route = *Routes[stored.Slot];
      if (matches(route.RecordOffset)) owner = {&route.RecordOffset, &route.Saved, nullptr, nullptr};
      break;
    }
    case kRecordTrailHeader: {
      tStoredTrailHeader stored;
      if (!ReadStoredTrailHeader(payload, stored) || !Trails[stored.Slot]) break;
      tTrail& trail = *Trails[stored.Slot];
      if (matches(trail.HeaderRecordOffset))
        owner = {&trail.HeaderRecordOffset, nullptr, &trail.Saved, nullptr};
      break;
    }
    case kRecordTrailPoints: {
      int16_t slot = -1;
      uint32_t serial = 0;
      payload.ReadInt16(slot).ReadUInt32(serial);
      const int32_t index = FindTrailSegment(slot, serial);
      if (index < 0) break;
      // The slot is used here without a range check, so FindTrailSegment must return a negative
      // index for a slot that is out of range or empty.
      tTrailSegment& segment = *Trails[slot]->Segments[index];
      if (matches(segment.RecordOffset)) owner = {&segment.RecordOffset, nullptr, &segment.Saved, nullptr};
      break;
    }
    case kRecordMode: {
      int16_t mode = -1;
      payload.ReadInt16(mode);
      tModeTreeMode* object = ModeAt(mode);
      if (object && matches(object->RecordOffset))
        owner = {&object->RecordOffset, nullptr, nullptr, &object->WritePending};
      break;
    }
    case kRecordModeEntry: {
      int16_t mode = -1, entry = -1;
      payload.ReadInt16(mode).ReadInt16(entry);
      tModeTreeEntry* object = EntryAt(mode, entry);
      if (object && matches(object->RecordOffset))
        owner = {&object->RecordOffset, &object->Saved, nullptr, nullptr};
      break;
    }
    case kRecordSettingsObject: {
      int16_t id = -1, slot = -1;
      payload.ReadInt16(id).ReadInt16(slot);
      if (id < 0 || id >= kMaxSettingsObjects || slot < 0 || slot >= kMaxSettingsSlots) break;
      tSettingsObject* object = SettingsObjects[id].Get();
      // Slots has grown only as far as it was written: a SlotCount of 3 allows slots 0 to 2,
      // though the store format permits up to 35.
      if (!object || slot >= object->SlotCount) break;
      tSettingsSlot& s = object->Slots[slot];
      if (matches(s.RecordOffset)) owner = {&s.RecordOffset, &s.Saved, nullptr, nullptr};
      break;
    }
    case kRecordModeList:
      if (matches(ModeListRecordOffset)) owner.Offset = &ModeListRecordOffset;
      break;
    case kRecordLayerFlags:
      if (matches(LayerFlagsRecordOffset))
        owner = {&LayerFlagsRecordOffset, &LayerFlagsSaved, nullptr, nullptr};
      break;
    default: break;
  }
  return owner;
}

// Only the copy its owner holds is live: a stale duplicate must never take
// the owner over (it would bring back old content at the next start).
bool tDataStorage::IsRecordLive(int32_t newOffset, int32_t type, int32_t oldOffset) {
  tDataStorageLock lock(*this);
  // These two types have no owner in memory to ask, so they are reported live and survive
  // compaction.
  if (type == kRecordUnused9 || type == kRecordUnused11) return true;
  // The payload is taken from the store's shared buffer, so the caller must have this very record
  // in it. The lookup uses the old offset, because that is what memory still holds: an owner at
  // 400 accepts the record from 400 and is moved, while a duplicate from 700 is refused.
  const tRecordOwner owner = OwnerOfRecord(type, oldOffset, PersistantStore.RecordBuffer);
  if (!owner.Offset) return false;
  *owner.Offset = newOffset;
  return true;
}

void tDataStorage::ForgetRecord(int32_t type, int32_t oldOffset) {
  tDataStorageLock lock(*this);
  const tRecordOwner owner = OwnerOfRecord(type, oldOffset, PersistantStore.RecordBuffer);
  if (!owner.Offset) return;
  *owner.Offset = -1;
  // Owners mark unsaved data in different ways: a cleared flag, a cleared byte, or for modes a
  // raised pending mark. Icons and the mode list have none, so only their offset is reset.
  if (owner.Saved) *owner.Saved = false;
  if (owner.SavedByte) *owner.SavedByte = 0;
  if (owner.Pending) *owner.Pending = true;
}

// Repeats passes until CollectGarbage reports that it is done. The lock belongs to the loop body,
// so it is released between passes and other tasks can get in. The keep-alive hook runs before the
// lock is taken.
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
    // The event is reset before the pass starts, so a deletion made while compaction runs sets it
    // again and brings another pass.
    DataStorageEvent().WaitAndReset();
    // Tested after the wait and before any work, so a wake during shutdown ends the task without
    // touching the store.
    if (IsShuttingDown()) return;
    DataStorage.CompactNow(false);
  }
}
