/*
 * Answers capacity questions, settings-object calls, storage-state calls and posted requests for
 * the DataStorage package. Capacities come from constants alone. Settings and storage calls go
 * straight to the one DataStorage object on the caller's thread, with outputs and result codes
 * adjusted here where callers rely on them. The posting calls build a message and hand it to Send,
 * so their work happens later on the task's thread. The save batch ties the data-storage lock to a
 * sync batch of the store.
 */
#include "storage/datastorage/InterfaceDataStorage.h"

#include "kernel/Serialize.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/DataStorageMessages.h"
#include "storage/datastorage/InterfaceDataStorageCalls.h"
#include "storage/store/Persistant.h"

namespace {

// The send time-out of the posting operations; never counted down here.
constexpr int32_t kPostTimeout = 1000;

constexpr int16_t kMaxIcons = 0;
constexpr int16_t kMaxTrailPointsValue = 10000;
constexpr int16_t kMaxLayers = 0x7FFF;
constexpr int16_t kMaxSublayers = 0x7FFF;

// The assignment yields the stored int16_t, so output and result agree: GetMaxTrailPoints writes
// 10000 and returns 10000. A capacity result is therefore a value and not a result code; non-zero
// is no failure.
int32_t Capacity(int16_t& out, int16_t value) { return out = value; }

}  // namespace

using datastorage_proxy::AsSlot;
using datastorage_proxy::Failing;

tInterfaceDataStorage::tInterfaceDataStorage() : tPackage(kDataStoragePackage) {}

int32_t tInterfaceDataStorage::GetMaxWaypoints(int16_t& value) { return Capacity(value, kMaxWaypointSlots); }
int32_t tInterfaceDataStorage::GetMaxIcons(int16_t& value) { return Capacity(value, kMaxIcons); }
int32_t tInterfaceDataStorage::GetMaxRouteLegs(int16_t& value) { return Capacity(value, kMaxRouteLegs); }
int32_t tInterfaceDataStorage::GetMaxRoutes(int16_t& value) { return Capacity(value, kMaxRouteSlots); }
int32_t tInterfaceDataStorage::GetMaxTrails(int16_t& value) { return Capacity(value, kMaxTrailSlots); }
int32_t tInterfaceDataStorage::GetMaxTrailPoints(int16_t& value) {
  return Capacity(value, kMaxTrailPointsValue);
}
int32_t tInterfaceDataStorage::GetMaxModes(int16_t& value) { return Capacity(value, kMaxModes); }
int32_t tInterfaceDataStorage::GetMaxModeEntries(int16_t& value) { return Capacity(value, kMaxModeEntries); }
int32_t tInterfaceDataStorage::GetMaxEntryWindows(int16_t& value) {
  return Capacity(value, kMaxEntryWindows);
}
int32_t tInterfaceDataStorage::GetMaxObjects(int16_t& value) { return Capacity(value, kMaxSettingsObjects); }
int32_t tInterfaceDataStorage::GetMaxObjectSlots(int16_t& value) {
  return Capacity(value, kMaxSettingsSlots);
}
int32_t tInterfaceDataStorage::GetMaxLayers(int16_t& value) { return Capacity(value, kMaxLayers); }
int32_t tInterfaceDataStorage::GetMaxSublayers(int16_t& value) { return Capacity(value, kMaxSublayers); }

// Waits for the load before touching the object, because the task may still be filling it in
// DataStorage.Start. AsSlot turns a slot of -1 into 65535, which the object's range test refuses.
int32_t tInterfaceDataStorage::WriteObject(int32_t& id, int32_t slot, const tPackedOptions& options) {
  WaitForDataStorageLoad();
  return DataStorage.WriteObject(id, AsSlot(slot), options);
}

int32_t tInterfaceDataStorage::ReadObject(int32_t& id, int32_t slot, tPackedOptions& options) {
  WaitForDataStorageLoad();
  const int32_t result = DataStorage.ReadObject(id, AsSlot(slot), options);
  // Whatever the caller had in the options before the call must not pass for stored settings.
  if (result != 0) options.Empty();
  return result;
}

int32_t tInterfaceDataStorage::CommitObject(int32_t& id, int32_t slot) {
  return DataStorage.CommitObject(id, AsSlot(slot));
}

void tInterfaceDataStorage::DeleteObject(int32_t& id) { DataStorage.DeleteObject(id); }
void tInterfaceDataStorage::DeleteAllObjects() { DataStorage.DeleteAllObjects(); }

int32_t tInterfaceDataStorage::GetObjectCount(int16_t& count) { return DataStorage.GetObjectCount(count); }

int32_t tInterfaceDataStorage::GetObjectId(int32_t position, int32_t& id) {
  return Failing<int32_t>(DataStorage.GetObjectId(position, id), id, 0);
}

int32_t tInterfaceDataStorage::GetObjectListPosition(int32_t& id, int16_t& position) {
  // The type is spelled out because the plain 0 is an int and would clash with int16_t in template
  // deduction.
  return Failing<int16_t>(DataStorage.GetObjectListPosition(id, position), position, 0);
}

int32_t tInterfaceDataStorage::GetObjectSlotCount(int32_t& id, int16_t& count) {
  return DataStorage.GetObjectSlotCount(id, count);
}

int32_t tInterfaceDataStorage::IsStorageLow(bool& low) { return DataStorage.IsStorageLow(low); }
int32_t tInterfaceDataStorage::GetStorageUse(float& use) { return DataStorage.GetStorageUse(use); }
void tInterfaceDataStorage::CompactStore() { DataStorage.CompactNow(false); }
// Folds every failure into the single code 3 that callers are promised.
int32_t tInterfaceDataStorage::SaveAll() { return DataStorage.SaveAll() == 0 ? 0 : 3; }

void tInterfaceDataStorage::PostDeleteAllWaypointsExceptInRoute() {
  Send(tRef<tMsgDSDeleteAllWaypointsExceptInRoute>::New(), kPostTimeout);
}

void tInterfaceDataStorage::PostSaveModeTree() { Send(tRef<tMsgDSSaveModeTree>::New(), kPostTimeout); }

void tInterfaceDataStorage::PostReceiveVoxaMessage(const uint8_t (&data)[512], uint16_t length) {
  // The message copies all 512 bytes, so the caller may reuse its buffer on return; the length
  // travels beside them unchecked.
  Send(tRef<tMsgDSReceiveVoxaMessage>::New(data, length), kPostTimeout);
}

tDataStorageSaveBatch::tDataStorageSaveBatch() {
  // The lock is taken before the batch begins and, being recursive, must be given back by the same
  // thread.
  DataStorage.Lock();
  batched_ = PersistantStore.BeginSyncBatch();
}

tDataStorageSaveBatch::~tDataStorageSaveBatch() {
  // Ends only a batch this object began, and does so while still locked, so the final sync is over
  // before a compaction can get in.
  if (batched_) PersistantStore.EndSyncBatch();
  DataStorage.Unlock();
}
