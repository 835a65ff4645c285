// The mode tree: the page layouts of the group manager and the default menus
// of the window factory. Up to 15 modes, each with up to 30 entries, each
// entry with up to 30 windows. Modes are written when the caller asks,
// entries by SaveModeEntry, and the current mode, current entries and
// focused windows together as the one mode-list record.
//
// Every operation runs on the caller's thread under the data-storage lock.

#include <cstring>

#include "kernel/Rect.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/RecordPayloads.h"
#include "storage/store/Persistant.h"
#include "storage/values/DataIdent.h"

namespace {

// Fixed shares of MemoryUsed. Names are charged on top, one per unit of length, for modes and
// entries alike.
constexpr int32_t kModeCharge = 88;
constexpr int32_t kEntryCharge = 300;
constexpr int32_t kWindowCharge = 56;

// The cast makes negative numbers huge, so one comparison rejects both ends: -1 becomes
// 4294967295.
bool BadMode(int32_t mode) { return static_cast<uint32_t>(mode) >= kMaxModes; }
bool BadEntry(int32_t entry) { return static_cast<uint32_t>(entry) >= kMaxModeEntries; }

// What deleting the entry must give back: the sum of what creating it, naming it and adding its
// windows charged. Two windows and a name of five units make 2 * 56 + 5 + 300 = 417.
int32_t EntryCharge(const tModeTreeEntry& entry) {
  return kWindowCharge * entry.WindowCount + entry.Name.Length() + kEntryCharge;
}

}  // namespace

// Null for a number out of range as well as for a mode that does not exist, so most readers need
// this one test. The pointer is good only while the lock is held and the mode is not deleted.
tModeTreeMode* tDataStorage::ModeAt(int32_t mode) { return BadMode(mode) ? nullptr : Modes[mode].Get(); }

tModeTreeEntry* tDataStorage::EntryAt(int32_t mode, int32_t entry) {
  tModeTreeMode* object = ModeAt(mode);
  return object && !BadEntry(entry) ? object->Entries[entry].Get() : nullptr;
}

// Makes sure the mode exists and keeps ModeList ascending, with each mode's ListPosition equal to
// its index there. An existing mode is left untouched. The number must already be in range, since
// it is used as an index straight away.
bool tDataStorage::CreateMode(int32_t mode) {
  if (Modes[mode]) return true;
  if (MemoryUsed + kModeCharge > kModeTreeMemoryLimit) return false;
  tRef<tModeTreeMode> made;
  if (!made.Create()) return false;
  int32_t position = 0;
  while (position < ModeListCount && ModeList[position] < mode) ++position;
  // Moves from the end down so that nothing is overwritten. Adding 3 to 1, 4, 7 puts 7 at index 3
  // and 4 at index 2, each with its ListPosition corrected, and leaves index 1 free.
  for (int32_t i = ModeListCount; i > position; --i) {
    ModeList[i] = ModeList[i - 1];
    Modes[ModeList[i]]->ListPosition = static_cast<int16_t>(i);
  }
  ModeList[position] = mode;
  made->ListPosition = static_cast<int16_t>(position);
  ++ModeListCount;
  MemoryUsed += kModeCharge;
  // The move comes last, as made is empty afterwards and its position had to be set before.
  Modes[mode] = std::move(made);
  return true;
}

// Creates the mode too if needed; that mode stays even when the entry then finds no room.
bool tDataStorage::CreateModeEntry(int32_t mode, int32_t entry) {
  if (!CreateMode(mode)) return false;
  tModeTreeMode& object = *Modes[mode];
  if (object.Entries[entry]) return true;
  if (MemoryUsed + kEntryCharge > kModeTreeMemoryLimit) return false;
  tRef<tModeTreeEntry> made;
  if (!made.Create()) return false;
  int32_t position = 0;
  while (position < object.EntryCount && object.EntryOrder[position] < entry) ++position;
  // The insertion can fail, so it runs before the count, the charge and the other entries'
  // positions are changed.
  if (!object.EntryOrder.InsertOrdered(position, entry)) return false;
  // EntryCount is still the old count, so the inclusive bound reaches the last shifted entry.
  // Adding 3 to 2, 5 gives 2, 3, 5, and entry 5 moves to position 2.
  for (int32_t i = position + 1; i <= object.EntryCount; ++i)
    object.Entries[object.EntryOrder[i]]->ListPosition = static_cast<int16_t>(i);
  made->ListPosition = static_cast<int16_t>(position);
  ++object.EntryCount;
  MemoryUsed += kEntryCharge;
  object.Entries[entry] = std::move(made);
  return true;
}

int32_t tDataStorage::GetCurrentMode(int32_t& mode) {
  tDataStorageLock lock(*this);
  // 0 is also a valid mode number, so only the result 2 tells that no mode is current.
  mode = CurrentMode == kNoMode ? 0 : CurrentMode;
  return CurrentMode == kNoMode ? 2 : 0;
}

// Takes any number, even that of a mode not yet created; CheckModeTree later resets one that has
// no mode. It lasts in memory until SaveModeList writes it.
int32_t tDataStorage::SetCurrentMode(int32_t mode) {
  tDataStorageLock lock(*this);
  CurrentMode = mode;
  return 0;
}

int32_t tDataStorage::GetModeListCount(int16_t& count) {
  tDataStorageLock lock(*this);
  count = ModeListCount;
  return 0;
}

int32_t tDataStorage::GetModeListEntry(int32_t position, int32_t& mode) {
  tDataStorageLock lock(*this);
  const bool valid = position >= 0 && position < ModeListCount;
  mode = valid ? ModeList[position] : 0;
  return valid ? 0 : 2;
}

int32_t tDataStorage::GetModeListPosition(int32_t mode, int16_t& position) {
  tDataStorageLock lock(*this);
  const tModeTreeMode* object = ModeAt(mode);
  position = object ? object->ListPosition : 0;
  return object ? 0 : 2;
}

int32_t tDataStorage::GetModeCurrentEntry(int32_t mode, int32_t& entry) {
  tDataStorageLock lock(*this);
  const tModeTreeMode* object = ModeAt(mode);
  // kNoMode also serves as the mark for "no current entry" inside a mode.
  const bool valid = object && object->CurrentEntry != kNoMode;
  entry = valid ? object->CurrentEntry : 0;
  return valid ? 0 : 2;
}

// The mode must exist, or the answer is 1, but the entry is not checked here; CheckModeTree drops
// a current entry that is missing.
int32_t tDataStorage::SetModeCurrentEntry(int32_t mode, int32_t entry) {
  tDataStorageLock lock(*this);
  tModeTreeMode* object = ModeAt(mode);
  if (!object) return 1;
  object->CurrentEntry = entry;
  return 0;
}

int32_t tDataStorage::GetModeEntryCount(int32_t mode, int16_t& count) {
  tDataStorageLock lock(*this);
  const tModeTreeMode* object = ModeAt(mode);
  count = object ? object->EntryCount : 0;
  return 0;
}

// position counts through the existing entries in ascending order, while entry is the number the
// other methods take. With entries 2 and 5, position 1 gives 5.
int32_t tDataStorage::GetModeEntryId(int32_t mode, int32_t position, int32_t& entry) {
  tDataStorageLock lock(*this);
  const tModeTreeMode* object = ModeAt(mode);
  const bool valid = object && position >= 0 && position < object->EntryCount;
  entry = valid ? object->EntryOrder[position] : 0;
  return valid ? 0 : 2;
}

// Expects the lock to be held and the mode to exist. The old record is deleted only once the new
// one is written; after a failed write the mode keeps its old offset and is marked as pending.
int32_t tDataStorage::WriteMode(int32_t mode) {
  tModeTreeMode& object = *Modes[mode];
  const int32_t previous = object.RecordOffset;
  int32_t offset = previous;
  if (WriteStoredMode(mode, object, offset) != 0) {
    object.WritePending = true;
    return 2;
  }
  object.RecordOffset = offset;
  object.WritePending = false;
  DeleteStoredRecord(previous);
  return 0;
}

int32_t tDataStorage::SetMode(int32_t mode, const tString& name, int16_t value, uint8_t flagA, uint8_t flagB,
                              bool write) {
  if (BadMode(mode)) return 3;
  tDataStorageLock lock(*this);
  if (!CreateMode(mode)) return 2;
  tModeTreeMode& object = *Modes[mode];
  // Only the difference in length is charged: from "Map" to "Radar" adds 2, the other way gives 2
  // back. If there is no room, a mode just created stays, without the new values.
  const int32_t change = name.Length() - object.Name.Length();
  if (MemoryUsed + change > kModeTreeMemoryLimit) return 2;
  MemoryUsed += change;
  object.Name = name;
  object.Value = value;
  object.FlagA = flagA;
  object.FlagB = flagB;
  // Result 2 from the write does not undo the change: the new values are already in memory.
  return write ? WriteMode(mode) : 0;
}

int32_t tDataStorage::GetMode(int32_t mode, tString& name, int16_t& value, uint8_t& flagA, uint8_t& flagB) {
  tDataStorageLock lock(*this);
  const tModeTreeMode* object = ModeAt(mode);
  if (!object) {
    name.Clear();
    value = 0;
    flagA = flagB = 0;
    return 2;
  }
  name = object->Name;
  value = object->Value;
  flagA = object->FlagA;
  flagB = object->FlagB;
  return 0;
}

void tDataStorage::DeleteMode(int32_t mode) {
  tDataStorageLock lock(*this);
  tModeTreeMode* object = ModeAt(mode);
  if (!object) return;
  // Takes back all that the mode and its entries were charged, and drops their records, while the
  // objects can still be read.
  MemoryUsed -= object->Name.Length() + kModeCharge;
  DeleteStoredRecord(object->RecordOffset);
  for (int32_t i = 0; i < object->EntryCount; ++i) {
    const tModeTreeEntry& entry = *object->Entries[object->EntryOrder[i]];
    MemoryUsed -= EntryCharge(entry);
    DeleteStoredRecord(entry.RecordOffset);
  }
  const int32_t position = object->ListPosition;
  // Closes the gap and corrects the positions: removing 3 from 1, 3, 4, 7 puts 4 at index 1 and 7
  // at index 2.
  for (int32_t i = position; i + 1 < ModeListCount; ++i) {
    ModeList[i] = ModeList[i + 1];
    Modes[ModeList[i]]->ListPosition = static_cast<int16_t>(i);
  }
  --ModeListCount;
  // Releasing the mode comes last because object points into it.
  Modes[mode].Clear();
}

void tDataStorage::ClearModeTree() {
  tDataStorageLock lock(*this);
  CurrentMode = kNoMode;
  // The list record goes along with the modes. They are then deleted from the end of the list, so
  // no positions have to be shifted, and each deletion shortens the list until the loop ends.
  DeleteStoredRecord(ModeListRecordOffset);
  ModeListRecordOffset = -1;
  while (ModeListCount > 0) DeleteMode(ModeList[ModeListCount - 1]);
}

int32_t tDataStorage::SetModeEntry(int32_t mode, int32_t entry, const tString& name, int16_t value,
                                   uint8_t flag1, uint8_t flag2, uint8_t flag3) {
  if (BadMode(mode)) return 3;
  if (BadEntry(entry)) return 4;
  tDataStorageLock lock(*this);
  // An unknown entry is created on the way, and its mode too. An existing one keeps its windows
  // and its focus.
  if (!CreateModeEntry(mode, entry)) return 2;
  tModeTreeEntry& object = *Modes[mode]->Entries[entry];
  const int32_t change = name.Length() - object.Name.Length();
  if (MemoryUsed + change > kModeTreeMemoryLimit) return 2;
  MemoryUsed += change;
  object.Name = name;
  object.Value = value;
  object.Flags[0] = flag1;
  object.Flags[1] = flag2;
  object.Flags[2] = flag3;
  // Nothing is written here; this makes the next SaveModeEntry do it.
  object.Saved = false;
  return 0;
}

int32_t tDataStorage::GetModeEntry(int32_t mode, int32_t entry, tString& name, int16_t& value, uint8_t& flag1,
                                   uint8_t& flag2, uint8_t& flag3) {
  tDataStorageLock lock(*this);
  const tModeTreeEntry* object = EntryAt(mode, entry);
  if (!object) {
    name.Clear();
    value = 0;
    flag1 = flag2 = flag3 = 0;
    return 2;
  }
  name = object->Name;
  value = object->Value;
  flag1 = object->Flags[0];
  flag2 = object->Flags[1];
  flag3 = object->Flags[2];
  return 0;
}

int32_t tDataStorage::GetModeEntryPosition(int32_t mode, int32_t entry, int16_t& position) {
  tDataStorageLock lock(*this);
  const tModeTreeEntry* object = EntryAt(mode, entry);
  position = object ? object->ListPosition : 0;
  return object ? 0 : 2;
}

void tDataStorage::DeleteModeEntry(int32_t mode, int32_t entry) {
  tDataStorageLock lock(*this);
  tModeTreeEntry* object = EntryAt(mode, entry);
  if (!object) return;
  tModeTreeMode& owner = *Modes[mode];
  // The charge depends on the name and the window count, so it is taken off before the entry is
  // released.
  MemoryUsed -= EntryCharge(*object);
  DeleteStoredRecord(object->RecordOffset);
  const int32_t position = object->ListPosition;
  owner.EntryOrder.RemoveOrdered(position);
  // The count drops first, so the loop stops at the new end. Removing 3 from 2, 3, 5 leaves entry
  // 5 at position 1.
  --owner.EntryCount;
  for (int32_t i = position; i < owner.EntryCount; ++i)
    owner.Entries[owner.EntryOrder[i]]->ListPosition = static_cast<int16_t>(i);
  owner.Entries[entry].Clear();
}

int32_t tDataStorage::GetModeEntryFocus(int32_t mode, int32_t entry, int16_t& window) {
  tDataStorageLock lock(*this);
  const tModeTreeEntry* object = EntryAt(mode, entry);
  // -1 marks an entry without a focused window; the caller sees it as window 0 with result 2.
  const bool valid = object && object->FocusedWindow != -1;
  window = valid ? object->FocusedWindow : 0;
  return valid ? 0 : 2;
}

int32_t tDataStorage::SetModeEntryFocus(int32_t mode, int32_t entry, int32_t window) {
  tDataStorageLock lock(*this);
  tModeTreeEntry* object = EntryAt(mode, entry);
  if (!object) return 1;
  // Saved stays as it is: the focus belongs to the mode-list record, which SaveModeList writes,
  // and not to the entry's own record. The number is not compared with the window count here.
  object->FocusedWindow = static_cast<int16_t>(window);
  return 0;
}

int32_t tDataStorage::GetModeEntryWindowCount(int32_t mode, int32_t entry, int16_t& count) {
  tDataStorageLock lock(*this);
  const tModeTreeEntry* object = EntryAt(mode, entry);
  count = object ? object->WindowCount : 0;
  return 0;
}

int32_t tDataStorage::GetModeEntryWindow(int32_t mode, int32_t entry, int32_t n, tInt32Pair& identifier,
                                         tShortPair& first, tShortPair& second, tDeviceDataIdent& data) {
  tDataStorageLock lock(*this);
  const tModeTreeEntry* object = EntryAt(mode, entry);
  if (!object || n < 0 || n >= object->WindowCount) {
    identifier = tInt32Pair();
    first = second = tShortPair();
    // A missing window gives an identity of type kNoDataType, so the caller does not keep the one
    // from its last call.
    data = tDeviceDataIdent(kNoDataType, 0, true);
    return 2;
  }
  const tModeTreeWindow& window = *object->Windows[n];
  identifier.First = window.Identifier[0];
  identifier.Second = window.Identifier[1];
  first = {window.Position[0], window.Position[1]};
  second = {window.Size[0], window.Size[1]};
  // The identity is held in packed form and unpacked at each read, the reverse of what
  // AddModeEntryWindow does.
  tReadStream packed(window.DataIdent, kPackedDataIdentSize);
  data = tDeviceDataIdent();
  ReadDeviceDataIdent(packed, data);
  return 0;
}

int32_t tDataStorage::AddModeEntryWindow(int32_t mode, int32_t entry, const tInt32Pair& identifier,
                                         const tShortPair& first, const tShortPair& second,
                                         const tDeviceDataIdent& data, int16_t& index) {
  index = 0;
  if (BadMode(mode)) return 3;
  if (BadEntry(entry)) return 4;
  tDataStorageLock lock(*this);
  // A missing entry is created first and remains even if the window is then refused for lack of
  // room.
  if (!CreateModeEntry(mode, entry)) return 2;
  tModeTreeEntry& object = *Modes[mode]->Entries[entry];
  // Result 5 means the entry is full, 2 that memory ran out; index is 0 in both cases.
  if (object.WindowCount >= kMaxEntryWindows) return 5;
  if (MemoryUsed + kWindowCharge > kModeTreeMemoryLimit) return 2;
  tRef<tModeTreeWindow> window;
  if (!window.Create()) return 2;
  window->Identifier[0] = identifier.First;
  window->Identifier[1] = identifier.Second;
  window->Position[0] = first.first;
  window->Position[1] = first.second;
  window->Size[0] = second.first;
  window->Size[1] = second.second;
  // The stored field is 21 bytes wide; the packed identity fills its front
  // and the rest stays zero.
  tWriteStream packed;
  WriteDeviceDataIdent(packed, data);
  // The shorter of the packed length and the field width is copied, so a longer identity is cut
  // and cannot run past the field.
  memcpy(
      window->DataIdent, packed.Data,
      static_cast<size_t>(packed.WritePos < kPackedDataIdentSize ? packed.WritePos : kPackedDataIdentSize));
  index = object.WindowCount;
  // The new window takes the next free number, the old WindowCount, which index has just reported.
  object.Windows[object.WindowCount++] = std::move(window);
  MemoryUsed += kWindowCharge;
  object.Saved = false;
  return 0;
}

void tDataStorage::DeleteModeEntryWindow(int32_t mode, int32_t entry, int32_t n) {
  tDataStorageLock lock(*this);
  tModeTreeEntry* object = EntryAt(mode, entry);
  if (!object || n < 0 || n >= object->WindowCount) return;
  // The last window fills the gap instead of all later ones moving down, so window numbers are not
  // stable. Deleting 1 of four windows makes the former window 3 answer to 1. A loop that deletes
  // while counting upwards would miss it.
  --object->WindowCount;
  object->Windows[n] = std::move(object->Windows[object->WindowCount]);
  object->Windows[object->WindowCount].Clear();
  MemoryUsed -= kWindowCharge;
  object->Saved = false;
}

int32_t tDataStorage::SaveModeEntry(int32_t mode, int32_t entry) {
  tDataStorageLock lock(*this);
  tModeTreeEntry* object = EntryAt(mode, entry);
  if (!object) return 3;
  // An entry unchanged since its last save costs no write. After a failed write Saved stays false,
  // so a later call tries again.
  if (object->Saved) return 0;
  const int32_t previous = object->RecordOffset;
  int32_t offset = previous;
  if (WriteStoredModeEntry(mode, entry, *object, offset) != 0) return 2;
  object->RecordOffset = offset;
  object->Saved = true;
  DeleteStoredRecord(previous);
  return 0;
}

int32_t tDataStorage::SaveModeList() {
  tDataStorageLock lock(*this);
  tStoredModeList list;
  list.ModeCount = ModeListCount;
  list.CurrentMode = static_cast<int16_t>(CurrentMode);
  for (int32_t m = 0; m < ModeListCount; ++m) {
    const tModeTreeMode& mode = *Modes[ModeList[m]];
    tStoredModeListMode& out = list.Modes[m];
    out.Mode = static_cast<int16_t>(ModeList[m]);
    out.EntryCount = mode.EntryCount;
    // The marks for "none" are not stored: a missing current entry goes out as 0, and so does a
    // focus of -1 below. After a load both read as 0 until CheckModeTree tests them.
    out.CurrentEntry = static_cast<int16_t>(mode.CurrentEntry == kNoMode ? 0 : mode.CurrentEntry);
    for (int32_t e = 0; e < mode.EntryCount; ++e) {
      const tModeTreeEntry& entry = *mode.Entries[mode.EntryOrder[e]];
      out.Entries[e].Entry = static_cast<int16_t>(mode.EntryOrder[e]);
      out.Entries[e].FocusedWindow = entry.FocusedWindow == -1 ? 0 : entry.FocusedWindow;
    }
  }
  const int32_t previous = ModeListRecordOffset;
  int32_t offset = previous;
  if (WriteStoredModeList(list, offset) != 0) return 2;
  ModeListRecordOffset = offset;
  DeleteStoredRecord(previous);
  return 0;
}

// Adds to the tree without clearing it first. Modes and entries are created as bare nodes, with
// only the current entry and the focus filled in; those already there keep their other values.
// Whatever was read is applied even when the read failed, and false then reports it.
bool tDataStorage::LoadModeList(tSerialize& payload) {
  tDataStorageLock lock(*this);
  tStoredModeList list;
  const bool read = ReadStoredModeList(payload, list);
  CurrentMode = list.CurrentMode;
  for (int32_t m = 0; m < list.ModeCount; ++m) {
    const tStoredModeListMode& stored = list.Modes[m];
    if (!CreateMode(stored.Mode)) return false;
    tModeTreeMode& mode = *Modes[stored.Mode];
    mode.CurrentEntry = stored.CurrentEntry;
    for (int32_t e = 0; e < stored.EntryCount; ++e) {
      const tStoredModeListEntry& entry = stored.Entries[e];
      // Running out of room or a number out of range stops the load; what was created so far
      // stays.
      if (BadEntry(entry.Entry) || !CreateModeEntry(stored.Mode, entry.Entry)) return false;
      mode.Entries[entry.Entry]->FocusedWindow = entry.FocusedWindow;
    }
  }
  return read;
}

// Resets references that lead nowhere: the current mode, each mode's current entry and each
// entry's focus. It has to run once the windows are in place, because an entry still without
// windows loses its focus: 0 >= 0 sets it to -1.
void tDataStorage::CheckModeTree() {
  tDataStorageLock lock(*this);
  if (CurrentMode != kNoMode && !ModeAt(CurrentMode)) CurrentMode = kNoMode;
  for (int32_t m = 0; m < ModeListCount; ++m) {
    tModeTreeMode& mode = *Modes[ModeList[m]];
    for (int32_t e = 0; e < mode.EntryCount; ++e) {
      tModeTreeEntry& entry = *mode.Entries[mode.EntryOrder[e]];
      if (entry.FocusedWindow >= entry.WindowCount) entry.FocusedWindow = -1;
    }
    if (mode.CurrentEntry != kNoMode && (BadEntry(mode.CurrentEntry) || !mode.Entries[mode.CurrentEntry]))
      mode.CurrentEntry = kNoMode;
  }
}

// Asks for the whole entry and drops the rest. A missing entry gives flag 0 and result 2, both
// from GetModeEntry.
int32_t tDataStorage::GetModeEntryFlag1(int32_t mode, int32_t entry, uint8_t& flag) {
  tString name;
  int16_t value = 0;
  uint8_t f2 = 0, f3 = 0;
  return GetModeEntry(mode, entry, name, value, flag, f2, f3);
}

int32_t tDataStorage::GetModeEntryFlag2(int32_t mode, int32_t entry, uint8_t& flag) {
  tString name;
  int16_t value = 0;
  uint8_t f1 = 0, f3 = 0;
  return GetModeEntry(mode, entry, name, value, f1, flag, f3);
}

int32_t tDataStorage::GetModeEntryFlag3(int32_t mode, int32_t entry, uint8_t& flag) {
  tString name;
  int16_t value = 0;
  uint8_t f1 = 0, f2 = 0;
  return GetModeEntry(mode, entry, name, value, f1, f2, flag);
}

// The three setters read the entry and write it back with one flag replaced;
// a failed read answers its own result.
namespace {

template <typename Replace>
int32_t ReplaceModeEntryFlags(tDataStorage& storage, int32_t mode, int32_t entry, Replace replace) {
  // Held across the read and the write, so no other thread can change the entry in between. Both
  // calls take the lock again inside it.
  tDataStorageLock lock(storage);
  tString name;
  int16_t value = 0;
  uint8_t f[3] = {};
  const int32_t result = storage.GetModeEntry(mode, entry, name, value, f[0], f[1], f[2]);
  // Stopping here also keeps SetModeEntry from creating an entry that did not exist.
  if (result != 0) return result;
  replace(f);
  // The entry counts as unsaved afterwards even if replace changed nothing.
  return storage.SetModeEntry(mode, entry, name, value, f[0], f[1], f[2]);
}

}  // namespace

int32_t tDataStorage::SetModeEntryFlag1(int32_t mode, int32_t entry, uint8_t flag) {
  return ReplaceModeEntryFlags(*this, mode, entry, [flag](uint8_t* f) { f[0] = flag; });
}

// Changing the second flag also sets the first to the same value. From 0,1 a call with 0 gives
// 0,0; from 1,0 the same call finds the second flag already 0 and leaves the first at 1.
int32_t tDataStorage::SetModeEntryFlag2(int32_t mode, int32_t entry, uint8_t flag) {
  return ReplaceModeEntryFlags(*this, mode, entry, [flag](uint8_t* f) {
    if (flag == f[1]) return;
    f[0] = flag;
    f[1] = flag;
  });
}

// The third flag stands alone, so the first two go back as they were read.
int32_t tDataStorage::SetModeEntryFlag3(int32_t mode, int32_t entry, uint8_t flag) {
  return ReplaceModeEntryFlags(*this, mode, entry, [flag](uint8_t* f) { f[2] = flag; });
}
