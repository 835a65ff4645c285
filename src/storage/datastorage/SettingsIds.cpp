/*
 * Finds rows of the settings table, deletes groups of settings, and carries one owner's settings
 * between its structure and a numbered slot. A codec runs over a packed buffer both ways, reading
 * on load and writing on save, so its two directions must keep the same field order. Loading turns
 * into storing when the slot could not be read in full and the store is loaded; saving commits
 * only after a write that returned 0.
 */
#include "storage/datastorage/SettingsIds.h"

#include "kernel/Serialize.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {
constexpr int32_t kChartPageSettingsId = 29;
constexpr int32_t kChartOptionsId = 32;
}  // namespace

const tSettingsId* FindSettingsId(int32_t id) {
  for (const tSettingsId& row : SettingsIds)
    if (row.Id == id) return &row;
  return nullptr;
}

bool IsKeptAtFactoryReset(int32_t id) {
  for (int16_t kept : FactoryResetKeptIds)
    if (kept == id) return true;
  return false;
}

void DeleteSettingsForFactoryReset(tInterfaceDataStorage& storage) {
  for (int32_t id = kFactoryResetFirstId; id <= kFactoryResetLastId; ++id) {
    if (IsKeptAtFactoryReset(id)) continue;
    int32_t key = id;
    storage.DeleteObject(key);
  }
}

void DeleteSettingsLeavingDemoMode(tInterfaceDataStorage& storage) {
  int32_t id = kChartPageSettingsId;
  storage.DeleteObject(id);
  id = kChartOptionsId;
  storage.DeleteObject(id);
}

void WritePackedOptions(tSerialize& stream, const tPackedOptions& options) {
  stream.WriteInt16(static_cast<int16_t>(static_cast<uint16_t>(options.Size())));
  for (int32_t i = 0; i < options.Size(); ++i) stream.WriteUInt8(options.Bytes()[i]);
}

void ReadPackedOptions(tSerialize& stream, tPackedOptions& options) {
  int16_t length = 0;
  stream.ReadInt16(length);
  // Emptied before the length is judged, so a rejected length leaves no earlier contents behind.
  options.Empty();
  if (length < 1) return;
  uint8_t bytes[tPackedOptions::kMaxSize];
  uint8_t end = 0;
  // An oversized slot is read away one byte at a time, so that the stream stands at the field
  // after it: a length of 5000 takes 5000 single reads.
  if (length > tPackedOptions::kMaxSize) {
    for (int32_t i = 0; i < length; ++i) stream.ReadBytes(bytes, 1, &end);
    return;
  }
  stream.ReadBytes(bytes, length, &end);
  options.SetContents(bytes, length);
}

bool ReadSettingsWithDefaults(int32_t id, int32_t slot, tSettingsCodec& codec) {
  tInterfaceDataStorage storage;
  bool complete = false;
  {
    tPackedOptions stored;
    if (storage.ReadObject(id, slot, stored) == 0) {
      codec.Read(stored);
      // A codec that asked for more than the slot held marks it as short, which leads to the
      // rewrite below.
      complete = stored.ReadPastEnd == 0;
    }
  }
  // A store not loaded yet (a read that gave up waiting) keeps the user's
  // record: the defaults are answered, not stored.
  if (complete || !DataStorageLoaded()) return false;
  // Missing, or written by an older and shorter layout: store the whole
  // structure, stored values where they were read and defaults for the rest.
  tPackedOptions fresh;
  codec.Write(fresh);
  storage.WriteObject(id, slot, fresh);
  return true;
}

int32_t SaveSettings(int32_t id, int32_t slot, const tSettingsCodec& codec, bool commit) {
  tInterfaceDataStorage storage;
  tPackedOptions options;
  codec.Write(options);
  const int32_t result = storage.WriteObject(id, slot, options);
  if (result != 0 || !commit) return result;
  return storage.CommitObject(id, slot);
}
