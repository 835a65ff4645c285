// The proxy's operations on the mode tree and the layer flags: each calls
// the data-storage object, which holds its lock for the whole operation, and
// writes the operation's failure value when the result is not 0.

#include "kernel/Rect.h"
#include "kernel/String.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/InterfaceDataStorageCalls.h"
#include "storage/values/DataIdent.h"

using datastorage_proxy::AsSlot;
using datastorage_proxy::Failing;

namespace {

// Resets the outputs that entry, layer and sublayer reads have in common. An entry's extra number
// is left to GetModeEntry, since layers have none.
void ClearFlags(tString& name, uint8_t& flag1, uint8_t& flag2, uint8_t& flag3) {
  name.Clear();
  flag1 = flag2 = flag3 = 0;
}

// Reads the whole entry into locals and keeps one flag, so a caller needs no name or value of its
// own. The index which must be 0, 1 or 2 and is not checked; 1 picks what the object wrote as the
// second flag. Mode and entry are copies here, so the caller's ids stay as they were.
int32_t ModeEntryFlag(int32_t mode, int32_t entry, int32_t which, uint8_t& flag) {
  tString name;
  int16_t value = 0;
  uint8_t flags[3] = {};
  const int32_t result = DataStorage.GetModeEntry(mode, entry, name, value, flags[0], flags[1], flags[2]);
  flag = result == 0 ? flags[which] : 0;
  return result;
}

}  // namespace

// Mode list and modes.

int32_t tInterfaceDataStorage::GetCurrentMode(int32_t& mode) {
  // The failure value 0 is also a valid mode number, while "none" is 1000. Only the result tells a
  // failed call from mode 0.
  return Failing<int32_t>(DataStorage.GetCurrentMode(mode), mode, 0);
}

int32_t tInterfaceDataStorage::SetCurrentMode(int32_t& mode) { return DataStorage.SetCurrentMode(mode); }
int32_t tInterfaceDataStorage::GetModeListCount(int16_t& count) {
  return DataStorage.GetModeListCount(count);
}

int32_t tInterfaceDataStorage::GetModeListEntry(int32_t position, int32_t& mode) {
  // A position of -1 arrives as 65535 and is refused as past the end instead of indexing
  // backwards; the mode then reads 0.
  return Failing<int32_t>(DataStorage.GetModeListEntry(AsSlot(position), mode), mode, 0);
}

int32_t tInterfaceDataStorage::GetModeListPosition(int32_t& mode, int16_t& position) {
  // A failed search leaves 0, which is also the first position, so check the result before using
  // it.
  return Failing<int16_t>(DataStorage.GetModeListPosition(mode, position), position, 0);
}

int32_t tInterfaceDataStorage::SetMode(int32_t& mode, const tString& name, int16_t value, uint8_t flagA,
                                       uint8_t flagB) {
  return DataStorage.SetMode(mode, name, value, flagA, flagB);
}

int32_t tInterfaceDataStorage::GetMode(int32_t& mode, tString& name, int16_t& value, uint8_t& flagA,
                                       uint8_t& flagB) {
  const int32_t result = DataStorage.GetMode(mode, name, value, flagA, flagB);
  // Failing handles one output; with four of different types the reset is written out. The name is
  // emptied too, so a reused string does not keep the previous mode's text.
  if (result != 0) {
    name.Clear();
    value = 0;
    flagA = flagB = 0;
  }
  return result;
}

int32_t tInterfaceDataStorage::GetModeCurrentEntry(int32_t& mode, int32_t& entry) {
  // As with the current mode, 0 after a failure looks like entry 0; the result has to be checked.
  return Failing<int32_t>(DataStorage.GetModeCurrentEntry(mode, entry), entry, 0);
}

int32_t tInterfaceDataStorage::SetModeCurrentEntry(int32_t& mode, int32_t& entry) {
  return DataStorage.SetModeCurrentEntry(mode, entry);
}

void tInterfaceDataStorage::DeleteMode(int32_t& mode) { DataStorage.DeleteMode(mode); }
void tInterfaceDataStorage::ClearModeTree() { DataStorage.ClearModeTree(); }

// Mode entries and windows.

int32_t tInterfaceDataStorage::GetModeEntryCount(int32_t& mode, int16_t& count) {
  // The object's code is dropped and the answer is always 0: a mode it refuses looks like a mode
  // without entries. A loop up to the count then runs zero times, but a caller cannot learn from
  // here whether the mode exists.
  const int32_t result = DataStorage.GetModeEntryCount(mode, count);
  if (result != 0) count = 0;
  return 0;
}

int32_t tInterfaceDataStorage::GetModeEntryId(int32_t& mode, int32_t position, int32_t& entry) {
  // The position counts along the mode's list and the output is the entry's id; the two need not
  // be equal. GetModeEntryPosition goes the other way.
  return Failing<int32_t>(DataStorage.GetModeEntryId(mode, AsSlot(position), entry), entry, 0);
}

int32_t tInterfaceDataStorage::GetModeEntryPosition(int32_t& mode, int32_t& entry, int16_t& position) {
  return Failing<int16_t>(DataStorage.GetModeEntryPosition(mode, entry, position), position, 0);
}

int32_t tInterfaceDataStorage::SetModeEntry(int32_t& mode, int32_t& entry, const tString& name, int16_t value,
                                            uint8_t flag1, uint8_t flag2, uint8_t flag3) {
  return DataStorage.SetModeEntry(mode, entry, name, value, flag1, flag2, flag3);
}

int32_t tInterfaceDataStorage::GetModeEntry(int32_t& mode, int32_t& entry, tString& name, int16_t& value,
                                            uint8_t& flag1, uint8_t& flag2, uint8_t& flag3) {
  const int32_t result = DataStorage.GetModeEntry(mode, entry, name, value, flag1, flag2, flag3);
  // All five outputs are reset together, so a caller that ignores the result sees an empty entry
  // and not a mix of old and new fields.
  if (result != 0) {
    ClearFlags(name, flag1, flag2, flag3);
    value = 0;
  }
  return result;
}

// Each flag has its own setter, so changing one needs no read of the entry and no rewriting of its
// name, value or other flags by the caller.
int32_t tInterfaceDataStorage::SetModeEntryFlag1(int32_t& mode, int32_t& entry, uint8_t flag) {
  return DataStorage.SetModeEntryFlag1(mode, entry, flag);
}
int32_t tInterfaceDataStorage::SetModeEntryFlag2(int32_t& mode, int32_t& entry, uint8_t flag) {
  return DataStorage.SetModeEntryFlag2(mode, entry, flag);
}
int32_t tInterfaceDataStorage::SetModeEntryFlag3(int32_t& mode, int32_t& entry, uint8_t flag) {
  return DataStorage.SetModeEntryFlag3(mode, entry, flag);
}
// The flag getters differ only in the index, which counts from 0: flag 1 is index 0 and flag 3 is
// index 2. Each costs a full entry read, so a caller that needs several flags does better with one
// GetModeEntry, which also takes them all from the same moment.
int32_t tInterfaceDataStorage::GetModeEntryFlag1(int32_t& mode, int32_t& entry, uint8_t& flag) {
  return ModeEntryFlag(mode, entry, 0, flag);
}
int32_t tInterfaceDataStorage::GetModeEntryFlag2(int32_t& mode, int32_t& entry, uint8_t& flag) {
  return ModeEntryFlag(mode, entry, 1, flag);
}
int32_t tInterfaceDataStorage::GetModeEntryFlag3(int32_t& mode, int32_t& entry, uint8_t& flag) {
  return ModeEntryFlag(mode, entry, 2, flag);
}

int32_t tInterfaceDataStorage::GetModeEntryFocus(int32_t& mode, int32_t& entry, int16_t& window) {
  // Window 0 after a failure is not proof that the first window has the focus.
  return Failing<int16_t>(DataStorage.GetModeEntryFocus(mode, entry, window), window, 0);
}

int32_t tInterfaceDataStorage::SetModeEntryFocus(int32_t& mode, int32_t& entry, int32_t window) {
  return DataStorage.SetModeEntryFocus(mode, entry, window);
}

void tInterfaceDataStorage::DeleteModeEntry(int32_t& mode, int32_t& entry) {
  DataStorage.DeleteModeEntry(mode, entry);
}

int32_t tInterfaceDataStorage::SaveModeEntry(int32_t& mode, int32_t& entry) {
  return DataStorage.SaveModeEntry(mode, entry);
}

int32_t tInterfaceDataStorage::GetModeEntryWindowCount(int32_t& mode, int32_t& entry, int16_t& count) {
  // Follows GetModeEntryCount: an unknown mode or entry counts as having no windows, and the
  // result is always 0.
  if (DataStorage.GetModeEntryWindowCount(mode, entry, count) != 0) count = 0;
  return 0;
}

int32_t tInterfaceDataStorage::GetModeEntryWindow(int32_t& mode, int32_t& entry, int32_t window,
                                                  tInt32Pair& identifier, tShortPair& position,
                                                  tShortPair& size, tDeviceDataIdent& source) {
  const int32_t result =
      DataStorage.GetModeEntryWindow(mode, entry, AsSlot(window), identifier, position, size, source);
  // Each output goes back to its default-constructed value, so the identifier and source of a
  // window read earlier cannot be mistaken for this one's.
  if (result != 0) {
    identifier = tInt32Pair();
    position = tShortPair();
    size = tShortPair();
    source = tDeviceDataIdent();
  }
  return result;
}

int32_t tInterfaceDataStorage::AddModeEntryWindow(int32_t& mode, int32_t& entry, const tInt32Pair& identifier,
                                                  const tShortPair& position, const tShortPair& size,
                                                  const tDeviceDataIdent& source, int16_t& window) {
  // On success the output is the new window's index. On failure, such as an entry that already has
  // its 30 windows, it is 0, which would name an existing window; use it only when the result is
  // 0.
  return Failing<int16_t>(
      DataStorage.AddModeEntryWindow(mode, entry, identifier, position, size, source, window), window, 0);
}

void tInterfaceDataStorage::DeleteModeEntryWindow(int32_t& mode, int32_t& entry, int32_t window) {
  // An index of -1 becomes 65535 and fails the object's range test. With no result to return, the
  // caller is not told that nothing was deleted.
  DataStorage.DeleteModeEntryWindow(mode, entry, AsSlot(window));
}

// Layer flags.

int32_t tInterfaceDataStorage::GetLayerCount(int16_t& count) { return DataStorage.GetLayerCount(count); }

int32_t tInterfaceDataStorage::GetLayerAt(int32_t position, tString& name, uint8_t& flag1, uint8_t& flag2,
                                          uint8_t& flag3) {
  const int32_t result = DataStorage.GetLayerAt(AsSlot(position), name, flag1, flag2, flag3);
  // Past the last layer the name is emptied as well, so a walk over the positions should stop on
  // the result or on GetLayerCount.
  if (result != 0) ClearFlags(name, flag1, flag2, flag3);
  return result;
}

int32_t tInterfaceDataStorage::GetLayerFlags(const tString& name, uint8_t& flag1, uint8_t& flag2,
                                             uint8_t& flag3, bool& notFound) {
  const int32_t result = DataStorage.GetLayerFlags(name, flag1, flag2, flag3, notFound);
  // Setting notFound keeps zeroed flags from passing for stored ones. When the result is 0 the
  // object's own notFound stands, so callers must test it even after a successful call.
  if (result != 0) {
    flag1 = flag2 = flag3 = 0;
    notFound = true;
  }
  return result;
}

int32_t tInterfaceDataStorage::SetLayerFlag1(const tString& name, uint8_t value) {
  return DataStorage.SetLayerFlag1(name, value);
}

int32_t tInterfaceDataStorage::SetLayerMarks(const tString& name, bool mark2, bool mark3) {
  // Both marks go in one call and so under one hold of the lock; no reader sees the second mark
  // changed and the third still old. The first flag is set separately.
  return DataStorage.SetLayerMarks(name, mark2, mark3);
}

void tInterfaceDataStorage::DeleteLayer(const tString& name) { DataStorage.DeleteLayer(name); }

int32_t tInterfaceDataStorage::GetSublayerCount(const tString& layer, int16_t& count) {
  // A layer that cannot be read counts as having no sublayers, again with the result always 0.
  if (DataStorage.GetSublayerCount(layer, count) != 0) count = 0;
  return 0;
}

int32_t tInterfaceDataStorage::GetSublayerAt(const tString& layer, int32_t position, tString& name,
                                             uint8_t& flag1, uint8_t& flag2, uint8_t& flag3) {
  // Only the position is narrowed; the layer is found by name. A failure empties the sublayer name
  // and flags but leaves the caller's layer name alone.
  const int32_t result = DataStorage.GetSublayerAt(layer, AsSlot(position), name, flag1, flag2, flag3);
  if (result != 0) ClearFlags(name, flag1, flag2, flag3);
  return result;
}

int32_t tInterfaceDataStorage::GetSublayerFlags(const tString& layer, const tString& sublayer, uint8_t& flag1,
                                                uint8_t& flag2, uint8_t& flag3, bool& notFound) {
  const int32_t result = DataStorage.GetSublayerFlags(layer, sublayer, flag1, flag2, flag3, notFound);
  // Same rule as for layers: a failure reads as not found with all flags 0.
  if (result != 0) {
    flag1 = flag2 = flag3 = 0;
    notFound = true;
  }
  return result;
}

int32_t tInterfaceDataStorage::SetSublayerFlag1(const tString& layer, const tString& sublayer,
                                                uint8_t value) {
  return DataStorage.SetSublayerFlag1(layer, sublayer, value);
}

int32_t tInterfaceDataStorage::SetSublayerMarks(const tString& layer, const tString& sublayer, bool mark2,
                                                bool mark3) {
  return DataStorage.SetSublayerMarks(layer, sublayer, mark2, mark3);
}

void tInterfaceDataStorage::DeleteSublayer(const tString& layer, const tString& sublayer) {
  DataStorage.DeleteSublayer(layer, sublayer);
}

void tInterfaceDataStorage::ClearLayerFlags() { DataStorage.ClearLayerFlags(); }
void tInterfaceDataStorage::ClearLayerMarks() { DataStorage.ClearLayerMarks(); }

// This is the lock of the whole data-storage object, so while it is held other threads wait for
// waypoints, routes and modes too; keep the hold short. The holder's own proxy calls still work,
// because the lock is recursive.
void tInterfaceDataStorage::LockLayerFlags() { DataStorage.Lock(); }

// Needs one call for each LockLayerFlags, on the same thread; other threads get in only after the
// last one.
void tInterfaceDataStorage::UnlockLayerFlags() { DataStorage.Unlock(); }
int32_t tInterfaceDataStorage::SaveLayerFlags() { return DataStorage.SaveLayerFlags(); }
